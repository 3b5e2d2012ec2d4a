// sim_faults.cpp - fault injection rules: from the command line (--fault)
// and from a control file that is re-read whenever it changes.
#include "sim/sim_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <fstream>

#include <net-snmp/library/snmp.h>

namespace {

// Bit mask of the request kinds a rule applies to. ON_ANY is 1 + 2 + 4, so "on=get,set" gives 5
// and one & with the request's bit decides.
enum { ON_GET = 1, ON_GETNEXT = 2, ON_SET = 4, ON_ANY = 7 };

struct FaultRule {
    int kind = FAULT_NONE;
    SimOid prefix;
    int status = 0;
    SimValue value;
    // Values above zero are counted down by consume. At 0 the rule stays in its list but find_rule
    // passes over it, so a later rule for the same OID gets its turn.
    long count = -1;  // matches left; -1 unlimited
    long keep = 0;    // FAULT_TRUNCATE: varbinds the answer keeps
    SimOid target;    // FAULT_RENAME: the name put in the place of prefix
    int on = ON_ANY;
    std::string text;
};

std::vector<std::string> command_line_texts;
// Filled by faults_resolve and kept for the whole run, while file_rules is thrown away and rebuilt
// at each re-read of the control file.
std::vector<FaultRule> command_line_rules;
std::vector<FaultRule> file_rules;
std::string control_path;
// The stat result that belongs to the current file_rules; it means something only while
// control_present is 1.
struct stat control_seen;
int control_present = 0;

struct StatusName {
    const char *name;
    int status;
};

const StatusName status_names[] = {
    {"tooBig", 1},           {"noSuchName", 2},       {"badValue", 3},
    {"readOnly", 4},         {"genErr", 5},           {"noAccess", 6},
    {"wrongType", 7},        {"wrongLength", 8},      {"wrongEncoding", 9},
    {"wrongValue", 10},      {"noCreation", 11},      {"inconsistentValue", 12},
    {"resourceUnavailable", 13}, {"commitFailed", 14}, {"undoFailed", 15},
    {"authorizationError", 16}, {"notWritable", 17},  {"inconsistentName", 18},
    {nullptr, 0},
};

// Takes a name in any letter case or a decimal number: "genErr", "GENERR" and "5" all give 5. An
// empty word parses as 0 and fails the range check. On failure *out is left alone.
int parse_status(const std::string &w, int *out)
{
    for (const StatusName *s = status_names; s->name; s++)
        if (strcasecmp(s->name, w.c_str()) == 0) {
            *out = s->status;
            return 0;
        }
    char *end;
    long v = strtol(w.c_str(), &end, 10);
    if (*end || v < 1 || v > 18)
        return 1;
    *out = (int)v;
    return 0;
}

int parse_on(const std::string &w, int *out)
{
    int on = 0;
    size_t i = 0;
    // The bound includes w.size() so that an empty last item is still looked at: for "get," the
    // size is 4, i becomes 4, the item is "" and the whole list is rejected.
    while (i <= w.size()) {
        size_t comma = w.find(',', i);
        std::string t = w.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
        if (t == "get")
            on |= ON_GET;
        else if (t == "getnext")
            on |= ON_GETNEXT;
        else if (t == "set")
            on |= ON_SET;
        else if (t == "read")
            on |= ON_GET | ON_GETNEXT;
        else if (t == "any")
            on |= ON_ANY;
        else
            return 1;
        if (comma == std::string::npos)
            break;
        i = comma + 1;
    }
    *out = on;
    return 0;
}

// Parses one rule; 0 ok (or a "silent" rule applied at once, *rule kind
// NONE), 1 bad rule with *why set.
int parse_rule(const std::string &text, FaultRule *rule, std::string *why)
{
    std::vector<std::string> w = split_words(text);
    // The rule is built in r and copied to *rule on success only, so a rejected text leaves the
    // caller's rule as it was.
    FaultRule r;
    r.text = text;
    // Blank and comment lines give no words; they succeed with kind FAULT_NONE, which both callers
    // drop instead of storing.
    if (w.empty()) {
        *rule = r;
        return 0;
    }
    if (w[0] == "silent") {
        char *end;
        long ms = w.size() == 2 ? strtol(w[1].c_str(), &end, 10) : -1;
        if (ms < 0 || *end) {
            *why = "silent needs milliseconds";
            return 1;
        }
        // Takes effect during parsing and is not stored. A control file that holds such a line
        // therefore starts the silence again at every re-read.
        sim_go_silent((unsigned)ms);
        *rule = r;
        return 0;
    }
    if (w.size() < 2) {
        *why = "a rule needs a kind and an OID";
        return 1;
    }
    r.prefix = sim_oid_parse(w[1].c_str());
    if (r.prefix.empty()) {
        *why = "bad OID \"" + w[1] + "\"";
        return 1;
    }
    // Index of the first optional word; kinds with arguments of their own move it past them. In
    // "value P.1 INTEGER 5 3" it becomes 4, so word 4, the "3", can be the bare count.
    size_t next = 2;
    if (w[0] == "drop") {
        r.kind = FAULT_DROP;
    } else if (w[0] == "error") {
        r.kind = FAULT_ERROR;
        if (w.size() < 3 || parse_status(w[2], &r.status)) {
            *why = "error needs a status (1..18 or a name such as genErr)";
            return 1;
        }
        next = 3;
    } else if (w[0] == "wrongtype") {
        r.kind = FAULT_WRONGTYPE;
        // Kinds that alter what a read returns default to reads, while drop, error and missing
        // keep ON_ANY. A later on= word replaces this default and does not add to it.
        r.on = ON_GET | ON_GETNEXT;
    } else if (w[0] == "missing") {
        r.kind = FAULT_MISSING;
    } else if (w[0] == "truncate") {
        r.kind = FAULT_TRUNCATE;
        r.on = ON_GET | ON_GETNEXT;
        char *end = nullptr;
        r.keep = w.size() >= 3 ? strtol(w[2].c_str(), &end, 10) : -1;
        // The size test must come first: without a third word strtol has not run and end is still
        // null. Keeping 0 varbinds is allowed.
        if (w.size() < 3 || *end || r.keep < 0) {
            *why = "truncate needs the number of varbinds to keep";
            return 1;
        }
        next = 3;
    } else if (w[0] == "rename") {
        r.kind = FAULT_RENAME;
        r.on = ON_GET | ON_GETNEXT;
        if (w.size() < 3 || (r.target = sim_oid_parse(w[2].c_str())).empty()) {
            *why = "rename needs the OID that takes the place of the rule's";
            return 1;
        }
        next = 3;
    } else if (w[0] == "value") {
        r.kind = FAULT_VALUE;
        r.on = ON_GET | ON_GETNEXT;
        if (w.size() < 4 || sim_value_parse(w[2].c_str(), w[3].c_str(), &r.value)) {
            *why = "value needs TYPE VALUE";
            return 1;
        }
        next = 4;
    } else {
        *why = "unknown rule kind \"" + w[0] + "\"";
        return 1;
    }
    for (size_t i = next; i < w.size(); i++) {
        if (w[i].compare(0, 6, "count=") == 0) {
            char *end;
            r.count = strtol(w[i].c_str() + 6, &end, 10);
            if (*end || r.count < 0) {
                *why = "bad count";
                return 1;
            }
        } else if (w[i].compare(0, 3, "on=") == 0) {
            if (parse_on(w[i].substr(3), &r.on)) {
                *why = "on= takes get, getnext, set, read, any (comma separated)";
                return 1;
            }
        } else if (r.kind == FAULT_VALUE && i == next) {
            // "value OID TYPE VALUE N": the count of reads, bare.
            char *end;
            // Accepted directly after VALUE only; behind another option, as in "value P.1 INTEGER
            // 5 on=get 3", the bare number is an unknown word.
            r.count = strtol(w[i].c_str(), &end, 10);
            if (*end || r.count < 0) {
                *why = "bad count";
                return 1;
            }
        } else {
            *why = "unknown word \"" + w[i] + "\"";
            return 1;
        }
    }
    *rule = r;
    return 0;
}

// GETBULK obeys the on=getnext rules. Other PDU types give 0, which matches no rule's mask, so
// they pass without a fault.
int pdu_bit(int pdu_type)
{
    switch (pdu_type) {
    case SNMP_MSG_GET:
        return ON_GET;
    case SNMP_MSG_GETNEXT:
    case SNMP_MSG_GETBULK:
        return ON_GETNEXT;
    case SNMP_MSG_SET:
        return ON_SET;
    default:
        return 0;
    }
}

// Rules on a whole PDU (drop, truncate) are looked up apart from those on
// one varbind.
bool pdu_rule(int kind) { return kind == FAULT_DROP || kind == FAULT_TRUNCATE; }

// pdu_kind: the PDU rule wanted, or 0 for a varbind rule.
FaultRule *find_rule(std::vector<FaultRule> &rules, int bit, const SimOid &o, int pdu_kind)
{
    // The first match in list order wins, not the longest prefix, so a narrow rule must stand
    // before a broad one. With "value P.1 INTEGER 5 2" followed by "error P.1 genErr", two reads
    // get 5 and later ones get genErr.
    for (auto &r : rules) {
        if (r.kind == FAULT_NONE || r.count == 0 || !(r.on & bit))
            continue;
        if (pdu_kind ? r.kind != pdu_kind : pdu_rule(r.kind))
            continue;
        if (sim_oid_has_prefix(o, r.prefix))
            return &r;
    }
    return nullptr;
}

// Control-file rules first: a test's latest wish wins over the command line.
FaultRule *find_any(int bit, const SimOid &o, int pdu_kind)
{
    // The pointer leads into the rule vector itself so that consume can count it down; it must not
    // be kept across a poll, which may rebuild file_rules.
    FaultRule *r = find_rule(file_rules, bit, o, pdu_kind);
    return r ? r : find_rule(command_line_rules, bit, o, pdu_kind);
}

void consume(FaultRule *r)
{
    if (r->count > 0)
        r->count--;
}

}  // namespace

int faults_add_rule_text(const char *rule)
{
    command_line_texts.push_back(rule);
    return 0;
}

// Has to run after profile_load, which sets P, and once only, since a second call would append the
// rules again. The first bad rule fails the start, whereas a bad control-file line is just
// skipped.
int faults_resolve()
{
    for (auto &t : command_line_texts) {
        FaultRule r;
        std::string why;
        if (parse_rule(t, &r, &why)) {
            fprintf(stderr, "tarvo-sim: --fault \"%s\": %s\n", t.c_str(), why.c_str());
            return 1;
        }
        if (r.kind != FAULT_NONE)
            command_line_rules.push_back(r);
    }
    return 0;
}

void faults_set_control_file(const char *path)
{
    control_path = path ? path : "";
}

void faults_poll_control_file()
{
    if (control_path.empty())
        return;
    struct stat st;
    // Any stat failure counts as "no file", so deleting the control file is a way to clear its
    // rules.
    if (stat(control_path.c_str(), &st) != 0) {
        if (control_present) {
            control_present = 0;
            file_rules.clear();
        }
        return;
    }
    // The inode catches a file replaced by a rename even if size and time agree; the nanoseconds
    // catch quick edits in place that keep the size.
    if (control_present && st.st_ino == control_seen.st_ino && st.st_size == control_seen.st_size &&
        st.st_mtim.tv_sec == control_seen.st_mtim.tv_sec &&
        st.st_mtim.tv_nsec == control_seen.st_mtim.tv_nsec)
        return;
    control_present = 1;
    // The stat from before the read is the one kept, so a write during the read that changes size
    // or time is noticed at the next poll.
    control_seen = st;
    // Counts start afresh with the list: a "count=3" rule that has one match left has three again
    // after any change to the file.
    file_rules.clear();
    std::ifstream in(control_path);
    std::string line;
    int lineno = 0;
    while (std::getline(in, line)) {
        lineno++;
        FaultRule r;
        std::string why;
        if (parse_rule(line, &r, &why)) {
            fprintf(stderr, "tarvo-sim: %s:%d: %s (rule ignored)\n", control_path.c_str(), lineno,
                    why.c_str());
            continue;
        }
        if (r.kind != FAULT_NONE)
            file_rules.push_back(r);
    }
}

// Looks at varbind rules only; drop and truncate have their own calls below. The action holds
// copies, so it stays usable after the rules are re-read.
FaultAction faults_match(int pdu_type, const SimOid &o)
{
    FaultAction a;
    FaultRule *r = find_any(pdu_bit(pdu_type), o, 0);
    if (!r)
        return a;
    consume(r);
    a.kind = r->kind;
    a.status = r->status;
    a.value = r->value;
    if (r->kind == FAULT_RENAME) {
        a.from = r->prefix;
        a.to = r->target;
    }
    return a;
}

// With from 1.3.6.1.2 and to 1.3.6.1.9, the name 1.3.6.1.2.1.0 becomes 1.3.6.1.9.1.0. The size
// check keeps the copy from starting beyond the end of o.
SimOid faults_renamed(const FaultAction &a, const SimOid &o)
{
    if (a.kind != FAULT_RENAME || o.size() < a.from.size())
        return o;
    SimOid renamed = a.to;
    renamed.insert(renamed.end(), o.begin() + (long)a.from.size(), o.end());
    return renamed;
}

// One PDU uses up at most one count, however many of its varbinds match, because the loop ends at
// the first hit.
int faults_drop_pdu(int pdu_type, const std::vector<SimOid> &oids)
{
    int bit = pdu_bit(pdu_type);
    for (auto &o : oids) {
        FaultRule *r = find_any(bit, o, FAULT_DROP);
        if (r) {
            consume(r);
            return 1;
        }
    }
    return 0;
}

// Since 0 is a valid number to keep, "no rule" has to be -1.
long faults_truncate_pdu(int pdu_type, const std::vector<SimOid> &oids)
{
    int bit = pdu_bit(pdu_type);
    for (auto &o : oids) {
        FaultRule *r = find_any(bit, o, FAULT_TRUNCATE);
        if (r) {
            consume(r);
            return r->keep;
        }
    }
    return -1;
}
