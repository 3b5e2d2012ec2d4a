// sim_store_test.cpp - the simulator core's own logic in-process: OID and
// value texts, the store's GETNEXT merge of plain objects and subtrees, the
// SET sequence the family API promises, and fault rules.
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/sim_internal.h"

#include <net-snmp/library/snmp.h>

namespace {

// Loads a profile with P = 1.3.6.1.4.1.823.3448 once for the whole binary.
void load_profile_once()
{
    // The flag is set only on the last line, after the load has succeeded, so a failed ASSERT
    // leaves it at 0 and the next test that calls this tries again. An ASSERT returns from this
    // function only; the calling test records the failure but carries on.
    static int loaded = 0;
    if (loaded)
        return;
    // mkstemp writes the chosen name over the XXXXXX, so this has to be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/tarvo-simunit-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char text[] = "sysobjectid 1.3.6.1.4.1.823.3448\nsysname \"UNIT\"\nparam busy 250\n"
                        "slot 3 Q-E1 registered=FXS ports=4\nxc 1 2 3\n";
    // sizeof counts the terminating null as well, so 1 is taken off to keep that byte out of the
    // file.
    ASSERT_EQ((ssize_t)sizeof text - 1, write(fd, text, sizeof text - 1));
    close(fd);
    ASSERT_EQ(0, profile_load(path, "/nonexistent"));
    unlink(path);
    loaded = 1;
}

// Appends tail to the loaded profile's own prefix, so P({5, 5}) is 1.3.6.1.4.1.823.3448.5.5. It
// depends on sim_p(), so a test has to call load_profile_once() before using it.
SimOid P(std::initializer_list<oid> tail)
{
    return sim_oid_cat(sim_p(), tail);
}

TEST(sim_unit, profile_fields_cards_params_and_extra_lines)
{
    load_profile_once();
    const SimProfile &p = sim_profile();
    EXPECT_EQ("1.3.6.1.4.1.823.3448", sim_oid_text(p.sys_object_id));
    // The profile text has no model line; 3448 is the last sub-identifier of its sysobjectid.
    EXPECT_EQ(3448, p.model_id);
    EXPECT_EQ("UNIT", p.sys_name);
    EXPECT_EQ("", p.family);
    ASSERT_EQ(1u, p.cards.size());
    EXPECT_EQ(3, p.cards[0].slot);
    EXPECT_EQ("Q-E1", p.cards[0].type);
    EXPECT_STREQ("FXS", sim_card_attr(p.cards[0], "registered", "x"));
    // The stored 4 differs from the default of 1 passed here, so the check cannot pass on the
    // default. The next line asks for an absent attribute and does get the default.
    EXPECT_EQ(4, sim_card_attr_int(p.cards[0], "ports", 1));
    EXPECT_EQ(1, sim_card_attr_int(p.cards[0], "missing", 1));
    EXPECT_EQ(250, sim_profile_param_int("busy", 0));
    EXPECT_STREQ("dflt", sim_profile_param("nope", "dflt"));
    // A line whose keyword is xc is kept for other code to interpret: the keyword apart, the
    // remaining words as plain text, and the line number counted from 1.
    ASSERT_EQ(1u, p.extra.size());
    EXPECT_EQ("xc", p.extra[0].keyword);
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), p.extra[0].words);
    EXPECT_EQ(5, p.extra[0].line);
}

TEST(sim_unit, oid_texts)
{
    // The cases that start with P or are relative to it need the profile's prefix to be known.
    load_profile_once();
    struct Case {
        const char *text;
        const char *expect;  // "" = refused
    } cases[] = {
        {"P.1.8.1.0", "1.3.6.1.4.1.823.3448.1.8.1.0"},
        {"P", "1.3.6.1.4.1.823.3448"},
        {"1.8.1.0", "1.3.6.1.4.1.823.3448.1.8.1.0"},
        {".1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.5.0"},
        {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.5.0"},
        {"1.3.6.1", "1.3.6.1"},
        {"P.4294967295", "1.3.6.1.4.1.823.3448.4294967295"},
        {"P.4294967296", ""},
        {"", ""},
        {".", ""},
        {"1..2", ""},
        {"1.2.", ""},
        {"P1.2", ""},
        {"1.x", ""},
        {"-1", ""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expect, sim_oid_text(sim_oid_parse(c.text)));
    }
}

TEST(sim_unit, value_texts_and_types)
{
    SimValue v;
    // The two ends of the signed 32-bit range: -2147483648 is accepted here, while 2147483648, one
    // above the maximum, is refused below.
    ASSERT_EQ(0, sim_value_parse("integer", "-2147483648", &v));
    EXPECT_EQ("INTEGER -2147483648", sim_value_text(v));
    EXPECT_EQ(1, sim_value_parse("integer", "2147483648", &v));
    EXPECT_EQ(1, sim_value_parse("integer", "12x", &v));
    // The input holds a quote, a backslash and a control byte. In the text form the first two gain
    // a backslash and the byte 1 becomes \x01, so a value stays on one line of output.
    ASSERT_EQ(0, sim_value_parse("string", "a\"b\\c\x01", &v));
    EXPECT_EQ(SIM_STRING, v.type);
    EXPECT_EQ("STRING \"a\\\"b\\\\c\\x01\"", sim_value_text(v));
    ASSERT_EQ(0, sim_value_parse("hex", "00 ff:41", &v));
    // The length 3 is given because the first byte is null and would otherwise end the string at
    // once. The literal is split after \xff because the A is a hex digit and would be read as part
    // of the escape.
    EXPECT_EQ(std::string("\0\xff" "A", 3), v.octets);
    ASSERT_EQ(0, sim_value_parse("oid", ".1.3.6.1.4", &v));
    EXPECT_EQ("OID 1.3.6.1.4", sim_value_text(v));
    ASSERT_EQ(0, sim_value_parse("ipaddress", "10.0.0.255", &v));
    EXPECT_EQ("IPADDRESS 10.0.0.255", sim_value_text(v));
    EXPECT_EQ(1, sim_value_parse("ipaddress", "10.0.0.256", &v));
    ASSERT_EQ(0, sim_value_parse("gauge", "4294967295", &v));
    EXPECT_EQ("GAUGE 4294967295", sim_value_text(v));
    EXPECT_EQ(1, sim_value_parse("float", "1", &v));
}

TEST(sim_unit, words_with_quotes)
{
    // Inside quotes, \" stands for a quote and spaces do not split. A # outside quotes ends the
    // line, so the trailing comment yields no words.
    EXPECT_EQ((std::vector<std::string>{"object", "P.1", "string", "a \"b\" c", "rw"}),
              split_words("object P.1 string \"a \\\"b\\\" c\" rw  # comment"));
    // A quoted empty word still counts as a word, so a setting can be given an empty value
    // explicitly.
    EXPECT_EQ((std::vector<std::string>{"family", ""}), split_words("family \"\""));
    EXPECT_TRUE(split_words("   # only a comment").empty());
}

// A subtree at P.5.5 whose rows are 1, 3 and 7 (value = 10 * row).
int rows_get(void *, const SimOid &o, SimValue *out)
{
    // A row is the root plus exactly one sub-identifier. A name of any other length is no object
    // at all, while the right length with an unknown row is a missing instance.
    SimOid root = P({5, 5});
    if (o.size() != root.size() + 1)
        return SIM_NO_SUCH_OBJECT;
    oid r = o.back();
    if (r != 1 && r != 3 && r != 7)
        return SIM_NO_SUCH_INSTANCE;
    *out = sim_int((long)r * 10);
    return SIM_OK;
}

int rows_get_next(void *, const SimOid &after, SimOid *next, SimValue *out)
{
    for (oid r : {1, 3, 7}) {
        SimOid o = P({5, 5, r});
        if (after < o) {
            *next = o;
            *out = sim_int((long)r * 10);
            return SIM_OK;
        }
    }
    return 1;
}

// Only the two read callbacks are given. With no SET check among them, a SET to a row is answered
// with notWritable.
const SimSubtreeOps rows_ops = {rows_get, rows_get_next, nullptr, nullptr, nullptr};

// As a read hook this makes a stored object look absent: GET reports a missing instance and
// GETNEXT steps over it.
int hide_read(void *, const SimOid &, SimValue *)
{
    return SIM_NO_SUCH_INSTANCE;
}
const SimObjectHooks hide_hooks = {hide_read, nullptr, nullptr};

// Repeats GETNEXT from start until the store has no successor or the successor lies outside
// stop_prefix. The start itself is not listed. Values are taken from the integer member, so only
// integer objects make sense here.
std::vector<std::string> walk_from(const SimOid &start, const SimOid &stop_prefix)
{
    std::vector<std::string> seen;
    SimOid cur = start, next;
    SimValue v;
    while (store_get_next(cur, &next, &v) == SIM_OK && sim_oid_has_prefix(next, stop_prefix)) {
        std::string s = sim_oid_text(next);
        // Cuts the text of P and the dot after it, so P.5.4.9 holding 1 is listed as "5.4.9=1".
        seen.push_back(s.substr(sim_oid_text(sim_p()).size() + 1) + "=" + std::to_string(v.integer));
        cur = next;
    }
    return seen;
}

TEST(sim_unit, getnext_merges_plain_objects_and_subtrees_in_oid_order)
{
    load_profile_once();
    // These objects surround the subtree at P.5.5 on both sides. P.5.5.2 falls between two of its
    // rows and P.5.5.10.1 after its last one, so both ways a plain object could leak into the walk
    // are covered.
    sim_put_int(P({5, 4, 9}), 1, SIM_READ_ONLY);
    sim_put_int(P({5, 5, 2}), 99, SIM_READ_ONLY);  // hidden by the subtree
    sim_put_int(P({5, 5, 10, 1}), 99, SIM_READ_ONLY);  // hidden too
    sim_put_int(P({5, 6}), 2, SIM_READ_ONLY);
    sim_put_int(P({5, 6, 1}), 3, SIM_READ_ONLY);
    sim_put_int(P({5, 6, 2}), 4, SIM_READ_ONLY);
    sim_hook(P({5, 6, 1}), &hide_hooks, nullptr);
    sim_register_subtree(P({5, 5}), &rows_ops, nullptr);

    // P.5.6 is an object and also the prefix of P.5.6.1 and P.5.6.2, and it sorts before them.
    // P.5.6.1 is left out because its read hook reports it missing.
    EXPECT_EQ((std::vector<std::string>{"5.4.9=1", "5.5.1=10", "5.5.3=30", "5.5.7=70", "5.6=2", "5.6.2=4"}),
              walk_from(P({5}), P({5})));
    // From inside the subtree, and from an index between its rows.
    EXPECT_EQ((std::vector<std::string>{"5.5.7=70", "5.6=2", "5.6.2=4"}), walk_from(P({5, 5, 3, 0}), P({5})));
    SimValue v;
    EXPECT_EQ(SIM_OK, store_get(P({5, 5, 3}), &v));
    EXPECT_EQ(30, v.integer);
    // A plain object with the value 99 is stored under this name, but the subtree answers for its
    // whole range and has no row 2.
    EXPECT_EQ(SIM_NO_SUCH_INSTANCE, store_get(P({5, 5, 2}), &v));
    EXPECT_EQ(SIM_NO_SUCH_INSTANCE, store_get(P({5, 6, 1}), &v));
    // P.5.4.8 is absent next to the existing P.5.4.9 and counts as a missing instance. P.5.9.9,
    // with nothing stored around it, counts as a missing object.
    EXPECT_EQ(SIM_NO_SUCH_INSTANCE, store_get(P({5, 4, 8}), &v));
    EXPECT_EQ(SIM_NO_SUCH_OBJECT, store_get(P({5, 9, 9}), &v));
    // A subtree without check refuses SETs.
    EXPECT_EQ(SNMP_ERR_NOTWRITABLE, store_set_check(P({5, 5, 1}), sim_int(1)));
}

// The callbacks below append to this in call order, so one comparison shows which of them ran,
// with what values and in what sequence.
std::vector<std::string> set_trace;

// Refuses the value 13 and accepts all others. The call is traced before the decision, so a
// refused check is recorded too.
int group_check(void *, const SimOid &, const SimValue &v)
{
    set_trace.push_back("check " + std::to_string(v.integer));
    return v.integer == 13 ? SNMP_ERR_WRONGVALUE : 0;
}

void group_after(void *, const SimOid &o, const SimValue &v)
{
    // Both parameters of the same PDU are already stored.
    set_trace.push_back("after " + std::to_string(v.integer) + " a=" +
                        std::to_string(sim_get_int(P({6, 1}), -1)) + " b=" +
                        std::to_string(sim_get_int(P({6, 2}), -1)));
}

// Runs once per committed PDU and receives all of its varbinds, including those whose objects have
// no hooks.
void group_done(void *, const std::vector<SimVarbind> &pdu)
{
    set_trace.push_back("done " + std::to_string(pdu.size()));
}

// The empty first slot is the read hook, so reads of the object return the stored value.
const SimObjectHooks group_hooks = {nullptr, group_check, group_after};

TEST(sim_unit, set_sequence_checks_all_then_stores_then_runs_after_set)
{
    load_profile_once();
    sim_put_int(P({6, 1}), 0, SIM_READ_WRITE);
    sim_put_int(P({6, 2}), 0, SIM_READ_WRITE);
    sim_put_int(P({6, 3}), 0, SIM_READ_WRITE);
    sim_put_str(P({6, 4}), "x", SIM_READ_WRITE);
    sim_put_int(P({6, 5}), 0, SIM_READ_ONLY);
    sim_hook(P({6, 3}), &group_hooks, nullptr);
    sim_on_set_done(group_done, nullptr);

    // The command column comes first in the PDU, yet sees both parameters.
    std::vector<SimVarbind> pdu = {{P({6, 3}), sim_int(1)}, {P({6, 1}), sim_int(5)}, {P({6, 2}), sim_int(6)}};
    // Each varbind is checked before the first one is stored. This order is what lets a refused
    // PDU leave the store untouched.
    for (auto &vb : pdu)
        ASSERT_EQ(0, store_set_check(vb.oid, vb.value));
    store_set_commit(pdu);
    // Only P.6.3 has hooks, so three varbinds give one check and one after call. The after line
    // shows 5 and 6, though both parameters follow the command in the PDU.
    EXPECT_EQ((std::vector<std::string>{"check 1", "after 1 a=5 b=6", "done 3"}), set_trace);

    // The type fits, so the refusal of 13 comes from group_check and not from the store's own
    // tests. The cases after it cover the store's tests: wrong type, read-only object and absent
    // object.
    EXPECT_EQ(SNMP_ERR_WRONGVALUE, store_set_check(P({6, 3}), sim_int(13)));
    EXPECT_EQ(SNMP_ERR_WRONGTYPE, store_set_check(P({6, 4}), sim_int(1)));
    EXPECT_EQ(0, store_set_check(P({6, 4}), sim_str("y")));
    EXPECT_EQ(SNMP_ERR_NOTWRITABLE, store_set_check(P({6, 5}), sim_int(1)));
    EXPECT_EQ(SNMP_ERR_NOCREATION, store_set_check(P({6, 6}), sim_int(1)));
    // Removes all objects under P.6, after which sim_get reports 1 for an absent object.
    sim_remove_subtree(P({6}));
    SimValue v;
    EXPECT_EQ(1, sim_get(P({6, 1}), &v));
}

TEST(sim_unit, timers_run_when_due_and_report_the_next)
{
    // The timer callbacks are plain functions and their lambdas cannot capture, so the counter has
    // to be static. The second timer adds 100, which would show in the count if it ran too early.
    static int fired = 0;
    sim_after_ms(0, [](void *) { fired++; }, nullptr);
    sim_after_ms(100000, [](void *) { fired += 100; }, nullptr);
    long next = store_run_timers();
    EXPECT_EQ(1, fired);
    // The result is the time in milliseconds until the next timer, slightly less than 100000. The
    // bound of 90000 leaves ten seconds for a slow machine.
    EXPECT_GT(next, 90000);
    sim_go_silent(100000);
    EXPECT_EQ(1, sim_is_silent());
    sim_go_silent(0);
    EXPECT_EQ(0, sim_is_silent());
}

TEST(sim_unit, fault_rules_match_prefixes_counts_and_pdu_types)
{
    load_profile_once();
    char path[] = "/tmp/tarvo-simctl-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The last line has an unknown keyword. The rules above it still take effect, as the matches
    // below show.
    const char text[] = "# rules\n"
                        "error P.7.1 genErr count=2\n"
                        "missing P.7.2 on=get\n"
                        "value P.7.3 integer 5 1\n"
                        "drop P.7.4\n"
                        "bogus P.7\n";
    ASSERT_EQ((ssize_t)sizeof text - 1, write(fd, text, sizeof text - 1));
    close(fd);
    faults_set_control_file(path);
    faults_poll_control_file();

    // The first of the two uses allowed by count=2. A rule matches its own name and anything below
    // it, and without on= it applies to SET as well as GET.
    EXPECT_EQ(FAULT_ERROR, faults_match(SNMP_MSG_SET, P({7, 1, 9, 0})).kind);
    FaultAction a = faults_match(SNMP_MSG_GET, P({7, 1}));
    EXPECT_EQ(FAULT_ERROR, a.kind);
    // The status name genErr in the rule becomes the numeric SNMP error status 5.
    EXPECT_EQ(5, a.status);
    EXPECT_EQ(FAULT_NONE, faults_match(SNMP_MSG_GET, P({7, 1})).kind);  // count used up
    EXPECT_EQ(FAULT_NONE, faults_match(SNMP_MSG_GET, P({7, 10})).kind);  // 7.10 is not below 7.1
    EXPECT_EQ(FAULT_MISSING, faults_match(SNMP_MSG_GET, P({7, 2, 0})).kind);
    EXPECT_EQ(FAULT_NONE, faults_match(SNMP_MSG_SET, P({7, 2, 0})).kind);
    // The rule "integer 5 1" supplies the value 5 for one read. This GETNEXT uses it up, so the
    // GET that follows finds no rule.
    a = faults_match(SNMP_MSG_GETNEXT, P({7, 3, 0}));
    EXPECT_EQ(FAULT_VALUE, a.kind);
    EXPECT_EQ(5, a.value.integer);
    EXPECT_EQ(FAULT_NONE, faults_match(SNMP_MSG_GET, P({7, 3, 0})).kind);
    EXPECT_EQ(FAULT_NONE, faults_match(SNMP_MSG_SET, P({7, 3, 0})).kind);
    // One matching name is enough to drop the whole PDU: P.1 has no rule here, but P.7.4.1 lies
    // below P.7.4.
    EXPECT_EQ(1, faults_drop_pdu(SNMP_MSG_GET, {P({1}), P({7, 4, 1})}));
    EXPECT_EQ(0, faults_drop_pdu(SNMP_MSG_GET, {P({1})}));

    // A changed file replaces the rules and starts their counts afresh.
    FILE *f = fopen(path, "w");
    ASSERT_NE(nullptr, f);
    fputs("error P.7.1 tooBig count=1\n", f);
    fclose(f);
    faults_poll_control_file();
    EXPECT_EQ(1, faults_match(SNMP_MSG_GET, P({7, 1})).status);
    EXPECT_EQ(FAULT_NONE, faults_match(SNMP_MSG_GET, P({7, 2, 0})).kind);
    EXPECT_EQ(0, faults_drop_pdu(SNMP_MSG_GET, {P({7, 4, 1})}));
    unlink(path);
    faults_poll_control_file();
    EXPECT_EQ(FAULT_NONE, faults_match(SNMP_MSG_GET, P({7, 1})).kind);
    faults_set_control_file(nullptr);
}

}  // namespace
