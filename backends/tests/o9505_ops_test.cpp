// The R9500I-VOD backend against a scripted device: the "processing"
// re-read of the path command groups on the fake clock, the firmware
// capabilities by version text, the exact varbinds of the transfer-protocol
// write (plain and enciphered password, a failed cipher sending nothing),
// the scan's registered-code aliases and card order, the transfer poll
// states, the walkers' noSuchName and b2g5 genErr rules, get_xc_parse's
// peer types and early stop, the OH, data-port and DS0_View builders, and
// the active alarm summary's states, lines and bounds.
#include "backends/families.h"
#include "backends/tests/am3440_test_support.h"
#include "backends/tests/sdh_family_fixture.h"

#include "backends/o9400x/o9400x.h"
#include "backends/o9505/o9505.h"
#include "core/clock.h"
#include "core/transfer_cipher.h"
#include "transfer/transfer_logic.h"

#include <functional>

namespace {

// The model number goes both into the OID builder and into the TestBox, so that the OIDs a test
// expects and those the backend builds come from the same model.
const uint32_t MODEL = 9505;
// The suffix lands behind a model prefix of eight sub-identifiers, which is why the SET comparison
// further down skips begin() + 8 to get the suffix back.
Oid P(std::initializer_list<oid> suffix) { return p_oid(suffix, MODEL); }

// The type selects the field that counts: integer for ASN_INTEGER, text for every other type.
// Device::answer makes the same split when it encodes a reply.
struct Value {
    int type = ASN_INTEGER;
    long integer = 0;
    std::string text;
};

// A device of typed objects in SNMP order. GET answers each object
// (noSuchName for a missing one), GETNEXT the next object, SET stores the
// values (strings as bytes). on_get may answer an object itself; on_set sees
// every SET before it is stored and may refuse it with an error-status.
struct Device {
    // The order of the keys is what makes GETNEXT work: the successor of a name is the next key of
    // the map, whether or not the name itself is an object.
    std::map<Oid, Value> objects;
    // Consulted for GET alone. Returning true means the Value was filled in; returning false falls
    // back to the objects map, so a hook can decline a name and still get noSuchName when the map
    // has no such object.
    std::function<bool(const Oid &, Value *)> on_get;
    std::function<long(netsnmp_pdu *)> on_set;
    std::function<long(netsnmp_pdu *)> on_getnext;  // error-status to answer instead, 0 for none
    // One inner list for each SET request, in the order of arrival and of the varbinds. Refused
    // requests are recorded as well, so the size counts the attempts, not the successes.
    std::vector<std::vector<std::pair<Oid, Value>>> sets;

    // Plays the agent for one request. SNMP errors travel in errstat and errindex of the reply
    // while the return value stays STAT_SUCCESS, so the backend sees a device that answered with
    // an error and not a failed transport.
    int answer(netsnmp_pdu *request, netsnmp_pdu **response)
    {
        netsnmp_pdu *pdu = make_response();
        long index = 1;
        if (request->command == SNMP_MSG_SET) {
            long err = on_set ? on_set(request) : 0;
            std::vector<std::pair<Oid, Value>> written;
            for (netsnmp_variable_list *v = request->variables; v; v = v->next_variable) {
                Value value;
                value.type = v->type;
                if (v->type == ASN_INTEGER)
                    value.integer = *v->val.integer;
                else
                    value.text.assign((const char *)v->val.string, v->val_len);
                // Copied out of the request, because the recorded list is inspected by the tests
                // long after the exchange is over.
                written.push_back({Oid(v->name, v->name + v->name_length), value});
                add_integer(pdu, Oid(v->name, v->name + v->name_length), 0);
            }
            // Recorded before the error is looked at, so a test can count a refused SET; the
            // objects below change only when on_set gave 0, and then for all varbinds together.
            sets.push_back(written);
            if (err) {
                pdu->errstat = err;
                pdu->errindex = 1;
            } else {
                for (auto &w : written)
                    objects[w.first] = w.second;
            }
            *response = pdu;
            return STAT_SUCCESS;
        }
        if (request->command == SNMP_MSG_GETNEXT && on_getnext) {
            // A status of 0 from the hook means "no objection" and lets the ordinary lookup below
            // answer, so one hook can fail some GETNEXTs and pass others.
            if (long err = on_getnext(request)) {
                pdu->errstat = err;
                pdu->errindex = 1;
                *response = pdu;
                return STAT_SUCCESS;
            }
        }
        for (netsnmp_variable_list *v = request->variables; v; v = v->next_variable, index++) {
            Oid name(v->name, v->name + v->name_length);
            Value value;
            Oid found = name;
            bool have = false;
            if (request->command == SNMP_MSG_GETNEXT) {
                // upper_bound gives the first key strictly greater than the name. A request for a
                // bare column therefore finds its first row, and a request for the last object
                // finds nothing and ends as noSuchName.
                auto it = objects.upper_bound(name);
                if (it != objects.end())
                    found = it->first, value = it->second, have = true;
            } else if (on_get && on_get(name, &value)) {
                have = true;
            } else {
                auto it = objects.find(name);
                if (it != objects.end())
                    value = it->second, have = true;
            }
            if (!have) {
                pdu->errstat = SNMP_ERR_NOSUCHNAME;
                // SNMP counts varbinds from 1, so index starts at 1 and points at the first
                // varbind that could not be answered. The loop stops there, as a request has a
                // single error-status.
                pdu->errindex = index;
                break;
            }
            if (value.type == ASN_INTEGER)
                add_integer(pdu, found, value.integer);
            else
                add_string(pdu, found, value.text);
        }
        *response = pdu;
        return STAT_SUCCESS;
    }
    void use()
    {
        // The lambda keeps the address of this Device, so the object must stay in place and alive
        // for as long as requests can still arrive.
        use_scripted_exchange([this](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
            return answer(request, response);
        });
    }
    void set_int(const Oid &o, long v) { objects[o] = Value{ASN_INTEGER, v, ""}; }
    void set_text(const Oid &o, const std::string &t) { objects[o] = Value{ASN_OCTET_STR, 0, t}; }
};

// At namespace scope because the hook is a free function without access to the fixture. SetUp
// empties it, otherwise the waits of an earlier test would be counted.
std::vector<unsigned> sleeps;
void record_sleep(unsigned ms) { sleeps.push_back(ms); }

// Each test gets a fresh box and an empty device. With the sleep hook in place a wait of 199
// seconds costs no time and is merely listed in milliseconds.
struct O9505Test : ::testing::Test {
    TestBox tb{MODEL};
    // Initialised from tb, so tb has to stay declared before it.
    Box *box = tb.box;
    Device device;
    void SetUp() override
    {
        sleeps.clear();
        set_sleep_hook(record_sleep);
        device.use();
        box->use_putty2014 = 1;
    }
    void TearDown() override { set_sleep_hook(nullptr); }

    // Returns the texts of every record since the last ui_records_clear(). Tests that loop over
    // cases have to clear between them, or the counts add up.
    std::vector<std::string> messages()
    {
        std::vector<std::string> out;
        for (const UiRecord &r : ui_records())
            out.push_back(r.text);
        return out;
    }
};

Card *add_card(Box *box, uint8_t slot, uint8_t unit, unsigned code, int ports = 0)
{
    Card *c = add_test_card(box, slot, unit, find_card_type(o9505_card_types, code), ports);
    c->type = (uint8_t)code;  // the code asked for, also one the table does not know
    return c;
}

// --- The "processing" rule -------------------------------------------------------------

struct GroupCase {
    // group and result together name the object that is polled after the SET:
    // 1.5.1.group.result.0, for example 1.5.1.3.24.0 for SNCP.
    int group;   // 1 set, 2 clear, 3 SNCP
    int result;  // result column
    const char *action;
};
const GroupCase GROUPS[] = {{1, 18, "setting map entries"}, {2, 10, "clearing map entries"},
                            {3, 24, "setting SNCP map entries"}};

// Builds the card and its three paths on the first call and finds them again on later ones, so a
// loop may call it repeatedly without adding duplicates to the box. The value 100 fills the
// address levels that a type 6 path does not use.
int run_group(Box *box, int group)
{
    Card *stm = box->cards ? box->cards : add_card(box, 1, 3, 13, 2);
    HsEntry *a = stm->entries ? stm->entries : path(stm, 6, 1, 100, 1, 100, 100);
    HsEntry *b = a->next ? a->next : path(stm, 6, 2, 100, 1, 100, 100);
    HsEntry *c = b->next ? b->next : path(stm, 6, 2, 100, 2, 100, 100);
    switch (group) {
    case 1: return o9505_set_map_entries(box, a, b, XC_BIDIRECTIONAL, 1);
    case 2: return o9505_clear_map_entries(box, a, 1);
    default: return o9505_set_sncp_map_entries(box, a, b, c, 1);
    }
}

TEST_F(O9505Test, ProcessingResultIsReadAgainEachSecondUpTo200Reads)
{
    struct Case {
        std::vector<long> answers;  // the result column's answers in order (the last repeats); -1: no such object
        int rc;
        size_t sleeps;
        const char *message;  // substring of the one message, or null for none
    };
    // The waits lie between the reads: {99, 99, 1} takes three reads and two sleeps, and an
    // endless 99 takes 200 reads and 199 sleeps before it is given up. 355 is 256 + 99: its text
    // is looked up by the low byte and says "processing", yet the value is not equal to 99 and so
    // is final at once.
    const Case cases[] = {
        {{1}, 0, 0, nullptr},
        {{99, 99, 1}, 0, 2, nullptr},
        {{99, 99, 99, 1}, 0, 3, nullptr},
        {{99}, 1, 199, "cross-connect operation: \"processing\""},
        {{99, 9}, 1, 1, "\"mismatched granularity\""},
        {{355}, 1, 0, "\"processing\""},  // only an exact 99 is waited for
        {{-1}, 1, 0, "A SNMP error occurred while "},
    };
    for (const GroupCase &g : GROUPS)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(g.group) + " " + std::to_string(c.answers[0]) + "x" +
                         std::to_string(c.answers.size()));
            ui_records_clear();
            sleeps.clear();
            size_t reads = 0;
            const Oid result_oid = P({1, 5, 1, (oid)g.group, (oid)g.result, 0});
            // The hook refers to c, reads and result_oid of this round of the loop. It must be
            // replaced before the device is used again, which the next round does before its first
            // request.
            device.on_get = [&](const Oid &o, Value *v) {
                if (o != result_oid)
                    return false;
                // Once the list is used up, min() holds the index at the last answer. With {99}
                // every read gets 99; with {99, 9} the second read and any later one get 9.
                long a = c.answers[std::min(reads, c.answers.size() - 1)];
                reads++;
                // Declining sends the lookup on to the objects map, which is empty in this test,
                // so the backend receives noSuchName for the result column.
                if (a < 0)
                    return false;
                *v = Value{ASN_INTEGER, a, ""};
                return true;
            };
            EXPECT_EQ(run_group(box, g.group), c.rc);
            EXPECT_EQ(sleeps.size(), c.sleeps);
            for (unsigned ms : sleeps)
                EXPECT_EQ(ms, 1000u);
            if (c.answers == std::vector<long>{99})
                EXPECT_EQ(reads, 200u);
            auto shown_texts = messages();
            if (!c.message) {
                EXPECT_TRUE(shown_texts.empty());
            } else {
                // Exactly one message, also after 200 reads: the intermediate "processing" answers
                // must not be reported one by one.
                ASSERT_EQ(shown_texts.size(), 1u);
                EXPECT_NE(shown_texts[0].find(c.message), std::string::npos) << shown_texts[0];
                // The name of the action belongs to the message for a failed SNMP read, so it is
                // checked for the case without a result object.
                if (c.answers[0] < 0)
                    EXPECT_NE(shown_texts[0].find(g.action), std::string::npos) << shown_texts[0];
            }
        }
}

TEST_F(O9505Test, CommandGroupsSendTheirColumnsOnTheRenumberedBranch)
{
    // Result 1 means done, so neither command waits and each one leaves a single SET in the list.
    device.set_int(P({1, 5, 1, 1, 18, 0}), 1);
    device.set_int(P({1, 5, 1, 2, 10, 0}), 1);
    box->displayed_map = 2;
    ASSERT_EQ(run_group(box, 1), 0);
    ASSERT_EQ(run_group(box, 2), 0);
    ASSERT_EQ(device.sets.size(), 2u);
    std::string set_text, clear_text;
    for (auto &w : device.sets[0])
        set_text += oid_text(Oid(w.first.begin() + 8, w.first.end())) + "=" + std::to_string(w.second.integer) + " ";
    for (auto &w : device.sets[1])
        clear_text += oid_text(Oid(w.first.begin() + 8, w.first.end())) + "=" + std::to_string(w.second.integer) + " ";
    // Columns 3 to 8 hold the address of b, 3.2.100.1.100.100, and columns 9 to 14 that of a,
    // 3.1.100.1.100.100. The leading 3 is the unit of the card added as slot 1, unit 3. The
    // comparison also fixes the order of the varbinds.
    EXPECT_EQ(set_text, "1.5.1.1.1.0=6 1.5.1.1.2.0=2 1.5.1.1.3.0=3 1.5.1.1.4.0=2 1.5.1.1.5.0=100 1.5.1.1.6.0=1 "
                        "1.5.1.1.7.0=100 1.5.1.1.8.0=100 1.5.1.1.9.0=3 1.5.1.1.10.0=1 1.5.1.1.11.0=100 "
                        "1.5.1.1.12.0=1 1.5.1.1.13.0=100 1.5.1.1.14.0=100 1.5.1.1.15.0=2 1.5.1.1.16.0=1 "
                        "1.5.1.1.17.0=2 ");
    // The clear command carries one address, that of a, in columns 2 to 7. Its columns are
    // numbered independently of the set command, so the two groups cannot share column constants.
    EXPECT_EQ(clear_text, "1.5.1.2.1.0=2 1.5.1.2.2.0=3 1.5.1.2.3.0=1 1.5.1.2.4.0=100 1.5.1.2.5.0=1 "
                          "1.5.1.2.6.0=100 1.5.1.2.7.0=100 1.5.1.2.8.0=1 1.5.1.2.9.0=2 ");
}

TEST_F(O9505Test, SncpGenErrThenDoneStillReportsNoReason)
{
    // The SET is refused with genErr while the result column reads 1, which after an accepted SET
    // means success. The refusal has to win: the call returns 1 and, as 1 is no error reason, the
    // message says that none was reported.
    device.on_set = [](netsnmp_pdu *) { return (long)SNMP_ERR_GENERR; };
    device.set_int(P({1, 5, 1, 3, 24, 0}), 1);
    EXPECT_EQ(run_group(box, 3), 1);
    auto m = messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].find("The O95xx did not report a reason for the mapping error."), std::string::npos) << m[0];
}

// --- Firmware capabilities ---------------------------------------------------------------

void controllers(Device &d, const std::string &version)
{
    // Supplies the objects that o9505_get_controllers needs to succeed. The version is the one
    // value that varies between the cases; the rest is fixed and its effect is checked once after
    // the loop.
    d.set_int(P({1, 7, 1, 1, 0}), 7);
    d.set_int(P({1, 7, 1, 4, 0}), 0);
    d.set_int(P({1, 7, 3, 1, 2, 1}), 4);
    d.set_int(P({1, 7, 3, 1, 2, 2}), 9);
    d.set_int(P({1, 5, 2, 1, 0}), 2);
    d.set_int(P({1, 2, 1, 1, 0}), 1);
    d.set_int(P({1, 3, 1, 0}), 2);
    d.set_text(P({1, 7, 1, 3, 0}), version);
}

TEST_F(O9505Test, FirmwareVersionSwitchesTheCapabilities)
{
    struct Case {
        const char *version;
        int sftp, encrypted, network, putty2014;
    };
    // The steps are 2.4.1 for SFTP, 2.7.1 for dropping use_putty2014, and 2.8.1 for the enciphered
    // password and the network option. Each step is tested on both sides. "R9500 V3.0.2" shows
    // that the number is read from behind the V and not from the first digit of the text.
    const Case cases[] = {
        {"V2.4.0", 0, 0, 0, 1}, {"V2.4.1", 1, 0, 0, 1}, {"V2.7.0", 1, 0, 0, 1}, {"V2.7.1", 1, 0, 0, 0},
        {"V2.8.0", 1, 0, 0, 0}, {"V2.8.1", 1, 1, 1, 0}, {"R9500 V3.0.2", 1, 1, 1, 0},
        // No patch number: 2.8.0, no cipher. No release after the V: nothing.
        {"V2.8", 1, 0, 0, 0},   {"Vx", 0, 0, 0, 1},
        // No "V" at all: the fields keep what they were at connect.
        {"2.8.1", 0, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // Set back to the state before a connect, because a version without a "V" leaves these
        // fields alone and would otherwise show the capabilities of the case before it.
        box->fw_major = box->fw_minor = box->fw_patch = 0;
        box->cap_sftp = box->cap_encrypted_password = box->cap_xcu_config_with_network = 0;
        box->use_putty2014 = 1;
        controllers(device, c.version);
        ASSERT_EQ(o9505_get_controllers(box), 0) << (messages().empty() ? "" : messages()[0]);
        EXPECT_EQ(box->cap_sftp, c.sftp);
        EXPECT_EQ(box->cap_encrypted_password, c.encrypted);
        EXPECT_EQ(box->cap_xcu_config_with_network, c.network);
        EXPECT_EQ(box->use_putty2014, c.putty2014);
    }
    EXPECT_EQ(box->controller1, 7u);
    EXPECT_EQ(box->active_map, 2);
    EXPECT_EQ(box->sdh_naming, 1);
    EXPECT_EQ(box->multicast_1n, 1);
    EXPECT_STREQ(box->psu2_text, o9400x_power_texts[0]);
}

// --- Transfer protocol ----------------------------------------------------------------------

std::string hex(const std::string &bytes)
{
    std::string out;
    char b[4];
    // The bytes are taken as unsigned char because a negative char would be sign-extended: 0xe2
    // would print as ffffffe2 and be cut to "fff" by the four-byte buffer.
    for (unsigned char c : bytes) {
        snprintf(b, sizeof b, "%02x", c);
        out += b;
    }
    return out;
}

// Stands in for a cipher that breaks: it leaves an empty text, reports its own error and returns
// 0, whereas a working cipher returns a positive value.
int failing_cipher(Box *, const char *, char *out)
{
    out[0] = '\0';
    show_error("OpenSSL Error");
    return 0;
}

TEST_F(O9505Test, TransferProtocolSendsTheCredentialsAsTheFirmwareWants)
{
    transfer_password_cipher = encrypt_transfer_password;
    // The cipher takes the box as an argument, so this is set before the first write and left
    // alone until the expected bytes are computed from the same box.
    box->controller1 = 0x01020304;
    // TFTP: the protocol column alone.
    ASSERT_EQ(o9505_set_transfer_protocol(box, 0, "user", "secret"), 0);
    ASSERT_EQ(device.sets.size(), 1u);
    ASSERT_EQ(device.sets[0].size(), 1u);
    EXPECT_EQ(device.sets[0][0].first, P({1, 11, 11, 0}));
    // The wire value is the argument plus one: 0 is sent as 1 here, and protocol 1 is sent as 2
    // below.
    EXPECT_EQ(device.sets[0][0].second.integer, 1);

    // Below 2.8.1 the password goes as text.
    box->cap_encrypted_password = 0;
    ASSERT_EQ(o9505_set_transfer_protocol(box, 1, "user", "secret"), 0);
    ASSERT_EQ(device.sets[1].size(), 3u);
    EXPECT_EQ(device.sets[1][0].second.integer, 2);
    EXPECT_EQ(device.sets[1][1].first, P({1, 11, 12, 0}));
    EXPECT_EQ(device.sets[1][1].second.text, "user");
    EXPECT_EQ(device.sets[1][2].first, P({1, 11, 13, 0}));
    EXPECT_EQ(device.sets[1][2].second.text, "secret");

    // From 2.8.1 the device receives the cipher bytes themselves.
    box->cap_encrypted_password = 1;
    // The third SET. Its protocol and user varbinds are built as before, so what matters is the
    // password in the third position.
    ASSERT_EQ(o9505_set_transfer_protocol(box, 1, "user", "secret"), 0);
    ASSERT_EQ(device.sets[2].size(), 3u);
    EXPECT_EQ(device.sets[2][2].second.type, ASN_OCTET_STR);
    char expected[TRANSFER_CIPHER_TEXT_BYTES];
    ASSERT_GT(encrypt_transfer_password(box, "secret", expected), 0);
    // The cipher function returns its result as hex text with blanks between the bytes, while the
    // device got raw bytes. Dropping the blanks here and printing the sent bytes through hex()
    // brings both into the same form.
    std::string compact;
    for (const char *c = expected; *c; c++)
        if (*c != ' ')
            compact += *c;
    EXPECT_EQ(hex(device.sets[2][2].second.text), compact);
    // The cipher text is as long as the password, six bytes for "secret". Sending the printed form
    // by mistake would give at least twelve.
    EXPECT_EQ(device.sets[2][2].second.text.size(), 6u);
    EXPECT_TRUE(messages().empty());

    // A cipher that fails stops the write: nothing is sent, the user is told.
    transfer_password_cipher = failing_cipher;
    EXPECT_EQ(o9505_set_transfer_protocol(box, 1, "user", "secret"), 1);
    // Still the three writes from above, so the protocol column was not changed either; a device
    // switched to SFTP without its password would be half configured.
    EXPECT_EQ(device.sets.size(), 3u);
    auto m = messages();
    // Two messages: the first from the cipher itself, the second from the write that was given up.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_NE(m[1].find("could not be encrypted"), std::string::npos);
    // Without any cipher installed the write is refused as well, this time with one message, since
    // there is no cipher to report a cause of its own.
    transfer_password_cipher = nullptr;
    ui_records_clear();
    EXPECT_EQ(o9505_set_transfer_protocol(box, 1, "user", "secret"), 1);
    EXPECT_EQ(device.sets.size(), 3u);
    EXPECT_EQ(messages().size(), 1u);
    transfer_password_cipher = encrypt_transfer_password;
}

TEST_F(O9505Test, TransferPollStates)
{
    struct Case {
        long status;
        int state;
        const char *text;
    };
    // State 1 is done, 20, 23 and 24 are still running, and the others listed are failures,
    // including a code that the table does not know. The wording does not decide it: 25 reads
    // "processing" like 23 but ends the transfer.
    const Case cases[] = {
        {1, TRANSFER_DONE, "O9500ptn Status: ok"},
        {23, TRANSFER_RUNNING, "O9500ptn processing: another-operation-in-progress"},
        {24, TRANSFER_RUNNING, "O9500ptn processing: in-retrieve-config-data"},
        {20, TRANSFER_RUNNING, "O9500ptn Status: none"},
        {14, TRANSFER_FAILED, "O9500ptn Status: fail-to-verify-signature"},
        {21, TRANSFER_FAILED, "O9500ptn Status: prepare-config-data-fail"},
        {25, TRANSFER_FAILED, "O9500ptn processing: unable-to-reach-server"},
        {77, TRANSFER_FAILED, "O9500ptn Status: unknown response"},
    };
    for (const Case &c : cases) {
        device.set_int(P({1, 11, 6, 0}), c.status);
        // The progress comes as text. " 42% done" has to give 42 despite the leading blank and the
        // words behind it, and in each state, also the failed ones.
        device.set_text(P({1, 11, 5, 0}), " 42% done");
        // Both start at -1, so an output that was not written shows up in the comparisons.
        int state = -1, percent = -1;
        const char *text = o9505_poll_file_transfer(box, &state, &percent);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(percent, 42);
    }
}

TEST_F(O9505Test, SwitchesAndStateQueries)
{
    // These switches use 2 for on and 1 for off, so 2 is reported as 1 and 1 as 0. Setting telnet
    // to 0 accordingly stores a 1.
    device.set_int(P({1, 8, 22, 0}), 2);
    device.set_int(P({1, 8, 10, 0}), 1);
    uint8_t on = 9;
    EXPECT_EQ(o9505_get_telnet_enabled(box, &on), 0);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(o9505_get_ssh_enabled(box, &on), 0);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(o9505_set_telnet_enabled(box, 0), 0);
    EXPECT_EQ(device.objects[P({1, 8, 22, 0})].integer, 1);
    device.objects.erase(P({1, 8, 22, 0}));
    // Starts as "on" to show that a failed read writes 0 and does not leave the old value
    // standing.
    on = 1;
    EXPECT_EQ(o9505_get_telnet_enabled(box, &on), 1);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(messages().size(), 1u);

    device.set_int(P({1, 7, 1, 8, 0}), 5);
    const char *text = nullptr;
    EXPECT_EQ(o9505_get_sync_status(box, &text), 0);
    EXPECT_STREQ(text, "versionMismatch");
    // The state is column 9 of the card table, indexed by the card number 12.
    device.set_int(P({1, 7, 2, 1, 9, 12}), 15);
    EXPECT_EQ(o9505_get_card_state(box, 12, &text), 0);
    EXPECT_STREQ(text, "initialFail");
    device.set_int(P({1, 7, 1, 10, 0}), 2);
    EXPECT_EQ(o9505_get_redundant_controller(box), 1);
    EXPECT_EQ(o9505_get_working_controller(box), -1);
    device.set_int(P({1, 8, 3, 0}), 0);
    // The reset code goes out unchanged, 3 as 3, unlike the on/off switches above.
    EXPECT_EQ(o9505_reset_system(box, 3), 0);
    EXPECT_EQ(device.objects[P({1, 8, 3, 0})].integer, 3);
}

// --- The scan -----------------------------------------------------------------------------

TEST_F(O9505Test, ScanAcceptsTheFamilysRegisteredAliasesAndEndsWithOh)
{
    // The card table has rows for these ten slots. The views, IB and OH in the expected list have
    // no row here; the scan adds them by itself.
    const uint8_t slots[] = {1, 2, 3, 4, 11, 12, 13, 14, 15, 16};
    for (uint8_t s : slots) {
        device.set_int(P({1, 7, 2, 1, 4, s}), 1);
        device.set_int(P({1, 7, 2, 1, 2, s}), 1);
        device.set_int(P({1, 7, 2, 1, 5, s}), 0);
    }
    // In rows 3 and 4 column 4 stays at 1 while column 2 says 24. The same disagreement is
    // reported for Trib3 and accepted for Trib4, and both cards are still listed as empty.
    device.set_int(P({1, 7, 2, 1, 2, 3}), 24);  // Trib3: not an alias
    device.set_int(P({1, 7, 2, 1, 2, 4}), 24);  // Trib4: tolerated
    device.set_int(P({1, 7, 2, 1, 4, 11}), 121);
    device.set_int(P({1, 7, 2, 1, 2, 11}), 121);
    ASSERT_EQ(o9505_rescan_cards(box), 0);
    std::vector<std::string> names;
    for (Card *c = box->cards; c; c = c->next)
        names.push_back(std::string(c->name) + "@" + std::to_string(c->slot) + "/" + std::to_string(c->unit));
    // Each entry reads name@slot/unit. The slot alone is not unique: 1/3 and 1/1 are different
    // cards that share slot 1. The comparison covers the order too, as the scan has to build the
    // list in exactly this sequence.
    const std::vector<std::string> expected = {
        "empty@1/3",  "empty@2/4",     "empty@3/5",      "empty@4/6",     "empty@1/1",   "empty@2/2",
        "DS1_View@26/11", "DS0_View@24/24", "Q-E1@11/11", "empty@12/12", "empty@13/13", "empty@14/14",
        "empty@15/15", "empty@16/16", "IB@21/21", "OH@23/23",
    };
    EXPECT_EQ(names, expected);
    auto m = messages();
    // The disagreement is a notice and no failure: the scan returned 0 and put everything into one
    // message. "Trib3, " followed directly by the line end shows that no further name was
    // collected.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].find("Trib3, \n"), std::string::npos) << m[0];
    EXPECT_EQ(m[0].find("Trib4"), std::string::npos) << m[0];
}

// --- Walkers and parse ----------------------------------------------------------------------

TEST_F(O9505Test, NoSuchNameSettlesTheLeafAndEveryLaterSibling)
{
    // Twenty leaves with the same port, aug and au that differ in the channel alone. One
    // noSuchName has to settle them all as read with peer type 100, after a single request and not
    // after twenty.
    Card *stm = add_card(box, 1, 3, 13, 2);
    std::vector<HsEntry *> leaves;
    for (int ch = 1; ch <= 20; ch++)
        leaves.push_back(path(stm, 5, 1, 100, 1, 1, (uint8_t)ch));
    // An empty table: the GETNEXT runs off the end of the device's objects.
    EXPECT_EQ(o9505_read_stm_xc(box, leaves[0]), 0);
    for (HsEntry *e : leaves) {
        EXPECT_EQ(e->xc_read, 1);
        EXPECT_EQ(e->peer_type, 100);
    }
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(seen_requests().size(), 1u);
    EXPECT_EQ(seen_requests()[0].command, SNMP_MSG_GETNEXT);
    // One varbind for each of the fifteen columns of a row.
    EXPECT_EQ(seen_requests()[0].vars.size(), 15u);
    // The row below the first leaf: m.s.port.aug.au (channel 1 dropped).
    EXPECT_EQ(oid_text(seen_requests()[0].vars[0].name), oid_text(P({2, 19, 1, 7, 1, 1, 1, 1, 1})));
}

TEST_F(O9505Test, B2g5GenErrIsTheTableEndOnlyPastTheLastRow)
{
    Card *card = add_card(box, 2, 4, 13, 2);
    HsEntry *a = path(card, 6, 1, 100, 1, 100, 100);
    HsEntry *b = path(card, 6, 1, 100, 2, 100, 100);
    // Fails a GETNEXT with several varbinds and lets one with a single varbind through to the real
    // lookup. This separates the reading of a row from the probe of the first column that decides
    // what the genErr meant.
    device.on_getnext = [](netsnmp_pdu *r) { return r->variables->next_variable ? (long)SNMP_ERR_GENERR : 0L; };
    // Nothing behind the row in the first column: the end of the table.
    device.set_int(P({10, 19, 2, 1}), 1);
    EXPECT_EQ(o9505_read_b2g5_xc(box, a), 0);
    EXPECT_EQ(a->xc_read, 1);
    EXPECT_EQ(b->xc_read, 1);
    EXPECT_TRUE(messages().empty());

    // A row behind it: a real fault, reported, the leaves stay unread.
    a->xc_read = b->xc_read = 0;
    // A row at aug 3, beyond the leaves at aug 1 and 2. The probe now finds it inside the first
    // column, so the same genErr cannot be the end of the table.
    device.set_int(P({10, 19, 1, 7, 1, 2, 1, 3, 100, 100}), 6);
    EXPECT_EQ(o9505_read_b2g5_xc(box, a), SDH_XC_READ_FAILED);
    EXPECT_EQ(a->xc_read, 0);
    EXPECT_EQ(messages().size(), 1u);

    // The STM table never takes genErr as its end.
    ui_records_clear();
    // Every GETNEXT fails here, whatever its size, and the STM reader has to report the fault and
    // leave the leaf unread.
    device.on_getnext = [](netsnmp_pdu *) { return (long)SNMP_ERR_GENERR; };
    EXPECT_EQ(o9505_read_stm_xc(box, a), SDH_XC_READ_FAILED);
    EXPECT_EQ(a->xc_read, 0);
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(O9505Test, ParseClearsAddressBytesByTheFamilysPeerTypes)
{
    struct Case {
        uint8_t peer_type, own_type;
        const char *peer;  // slot.port.sub.aug.au.channel after the parse
    };
    // The device sends 1.2.3.4.5.6 each time, so a 100 in the result marks a byte that the parse
    // cleared. Peer type 6 keeps slot, port and aug: 1.2.100.4.100.100. Type 14 depends on the
    // reading leaf as well: own type 5 keeps the 3, own types 2 and 3 lose it.
    const Case cases[] = {
        {2, 2, "1.2.100.4.5.100"},   {3, 3, "1.2.100.4.5.100"},   {4, 4, "1.2.100.4.5.6"},
        {5, 5, "1.2.100.4.5.6"},     {6, 6, "1.2.100.4.100.100"}, {7, 5, "1.2.100.4.5.6"},
        {9, 5, "1.2.3.100.100.100"}, {11, 5, "1.2.3.100.100.100"}, {13, 5, "1.2.3.100.100.100"},
        {14, 5, "1.2.3.100.100.100"}, {14, 2, "1.2.100.100.100.100"}, {14, 3, "1.2.100.100.100.100"},
        {15, 5, "1.2.3.100.100.100"}, {17, 5, "1.2.3.100.100.100"}, {24, 2, "1.2.3.100.100.100"},
        {25, 6, "1.2.3.100.100.100"}, {16, 5, "1.2.100.4.5.6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.peer_type) + "/" + std::to_string(c.own_type));
        // Each case starts from a new card and an empty device, so that neither an already read
        // leaf nor the row of the previous case can influence the result.
        free_cards(box);
        device.objects.clear();
        Card *card = add_card(box, 1, 3, 13, 2);
        HsEntry *e = path(card, c.own_type, 1, 100, 1, 1, 1);
        // Pairs with values by position: column 7 gets the peer type, columns 8 to 13 the six
        // address bytes, 16 to 22 the filler 100, and column 15, listed last, a 1. Column 14 is
        // not part of the row that is read.
        const uint8_t cols[] = {7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 22, 15};
        const long values[] = {c.peer_type, 1, 2, 3, 4, 5, 6, 100, 100, 100, 100, 100, 100, 100, 1};
        for (int k = 0; k < 15; k++)
            device.set_int(P({2, 19, 1, cols[k], 1, 1, 1, 1, 1, 1}), values[k]);
        EXPECT_EQ(o9505_read_stm_xc(box, e), 0);
        char text[40];
        snprintf(text, sizeof text, "%d.%d.%d.%d.%d.%d", e->peer[0], e->peer[1], e->peer[2], e->peer[3], e->peer[4],
                 e->peer[5]);
        EXPECT_STREQ(text, c.peer);
        EXPECT_EQ(e->xc_read, 1);
    }
}

TEST_F(O9505Test, ParseStopsAtTheFirstVariableOfAnotherLength)
{
    Card *card = add_card(box, 1, 3, 13, 2);
    HsEntry *e = path(card, 5, 1, 100, 1, 1, 1);
    // Columns 7 and 8 of the row, then column 9 only in a longer OID.
    device.set_int(P({2, 19, 1, 7, 1, 1, 1, 1, 1, 1}), 5);
    device.set_int(P({2, 19, 1, 8, 1, 1, 1, 1, 1, 1}), 1);
    // GETNEXT on column 9 returns this name, which is one sub-identifier longer than the others
    // and so does not belong to the row.
    device.set_int(P({2, 19, 1, 9, 1, 1, 1, 1, 1, 1, 0}), 2);
    for (oid c = 10; c <= 22; c++)
        device.set_int(P({2, 19, 1, c, 1, 1, 1, 1, 1, 1}), 100);
    EXPECT_EQ(o9505_read_stm_xc(box, e), SDH_XC_READ_INCOMPLETE);
    EXPECT_EQ(e->xc_read, 0);
    auto m = messages();
    ASSERT_EQ(m.size(), 1u);
    // The mask has one bit for each column accepted: columns 7 and 8 give bits 0 and 1, hence
    // 0x0003. Columns 10 and up came with the right length, but the parse had already stopped and
    // their bits stay clear.
    EXPECT_EQ(m[0], "get_xc_parse, device did not return all fields 0x0003");
}

// --- Builders -------------------------------------------------------------------------------

void dump_addresses(const HsEntry *e, int depth, std::vector<std::string> *out)
{
    // Siblings are followed in the loop and children by recursion, so each parent is written
    // directly before its children. The "%*s" with an empty string produces two blanks for each
    // level.
    for (; e; e = e->next) {
        char line[96];
        snprintf(line, sizeof line, "%*s%s %d.%d.%d.%d.%d.%d", depth * 2, "", e->label, e->slot, e->port, e->sub,
                 e->aug, e->au, e->channel);
        out->push_back(line);
        dump_addresses(e->child, depth + 1, out);
    }
}

TEST_F(O9505Test, OverheadCardShowsE1F1E2WithFourChannelsEach)
{
    Card *oh = add_card(box, 23, 23, 253);
    ASSERT_EQ(o9505_build_oh_entries(box, oh), 0);
    std::vector<std::string> tree;
    dump_addresses(oh->entries, 0, &tree);
    // Three groups of one head and four channels, 3 * (1 + 4) = 15, which puts the heads at 0, 5
    // and 10. The heads carry no address; the leaves mark the unused levels with 255.
    ASSERT_EQ(tree.size(), 15u);
    EXPECT_EQ(tree[0], "E1 0.0.0.0.0.0");
    EXPECT_EQ(tree[1], "  X1P1 23.33.255.255.255.1");
    EXPECT_EQ(tree[4], "  X2P2 23.33.255.255.255.4");
    EXPECT_EQ(tree[5], "F1 0.0.0.0.0.0");
    EXPECT_EQ(tree[10], "E2 0.0.0.0.0.0");
    EXPECT_EQ(tree[14], "  X2P2 23.35.255.255.255.4");
    const HsEntry *leaf = oh->entries->child;
    EXPECT_EQ(leaf->ds0_kind, 1);
    EXPECT_EQ(leaf->peer[0], 0xff);
    EXPECT_EQ(leaf->peer[5], 0xff);

    // The DS0 row of E2/X2P2 is m.23.35.4.
    box->displayed_map = 1;
    // Two steps from E1 lead to E2, and three steps from its first child lead to X2P2, the leaf
    // with address 23.35 and channel 4.
    HsEntry *last = oh->entries->next->next->child->next->next->next;
    device.set_int(P({1, 5, 2, 12, 1, 5, 1, 23, 35, 4}), 0);
    o9505_LS_get_xc(box, last);
    ASSERT_FALSE(seen_requests().empty());
    bool asked = false;
    // The dot appended to the prefix keeps 1.5.2.12.1 from also matching a sibling such as
    // 1.5.2.12.10, and the comparison with 0 demands the match at the very start.
    for (const SeenVar &v : seen_requests().back().vars)
        asked = asked || oid_text(v.name).find(oid_text(P({1, 5, 2, 12, 1})) + ".") == 0;
    EXPECT_TRUE(asked);
}

TEST_F(O9505Test, GshdslTwoPairCardHasPortsOneAndThree)
{
    Card *card = add_card(box, 12, 12, 131);
    ASSERT_EQ(o9505_build_port_entries(box, card), 0);
    std::vector<std::string> labels;
    for (HsEntry *p = card->entries; p; p = p->next) {
        int n = 0;
        for (HsEntry *t = p->child; t; t = t->next)
            n++;
        // Label, number of timeslots and first timeslot in one string, so that a single comparison
        // covers the gap at port 2, the count of 32 and the numbering from ts01.
        labels.push_back(std::string(p->label) + ":" + std::to_string(n) + ":" + p->child->label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Port-01:32:ts01", "Port-03:32:ts01"}));
}

TEST_F(O9505Test, Ds0ViewByMapperMode)
{
    struct Case {
        long mode;
        int rc, ports, timeslots, messages;
    };
    // Mode 3 is a configuration of the device: an empty view without a message.
    const Case cases[] = {{1, 0, 21, 31, 0}, {2, 0, 28, 24, 0}, {3, 0, 0, 0, 0}, {0, 1, 0, 0, 1}, {-1, 1, 0, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        ui_records_clear();
        free_cards(box);
        if (c.mode >= 0)
            device.set_int(P({1, 3, 11, 0}), c.mode);
        else
            device.objects.erase(P({1, 3, 11, 0}));
        Card *view = add_card(box, 24, 24, 250);
        EXPECT_EQ(o9505_build_ds0_view_entries(box, view), c.rc);
        int ports = 0, ts = 0;
        for (HsEntry *p = view->entries; p; p = p->next, ports++)
            for (HsEntry *t = p->child; t; t = t->next)
                ts++;
        EXPECT_EQ(ports, c.ports);
        EXPECT_EQ(ts, c.ports * c.timeslots);
        EXPECT_EQ((int)messages().size(), c.messages);
    }
}

// --- Active alarm summary ----------------------------------------------------------------------

std::string edit_text;
// Appends, because the summary may be written in several pieces; the tests compare the joined text
// and clear it between runs.
void record_edit(UiWindow, const char *text) { edit_text += text; }

void alarm_row(Device &d, int n, int number, const std::string &c3, const std::string &c2, const std::string &c21,
               const std::string &c23)
{
    // Fills all 24 columns, since a row with a column left out would be rejected. The row index n
    // and the shown number in column 1 are separate values. The columns that a test does not
    // choose get their own column number as an integer.
    for (int c = 1; c <= 24; c++) {
        Oid o = P({1, 6, 12, 2, 1, (oid)c, (oid)n});
        switch (c) {
        case 1: d.set_int(o, number); break;
        case 2: d.set_text(o, c2); break;
        case 3: d.set_text(o, c3); break;
        case 21: d.set_text(o, c21); break;
        case 23: d.set_text(o, c23); break;
        default: d.set_int(o, c); break;
        }
    }
}

struct AlarmTest : O9505Test {
    // Has to be filled before the first read of the state object, because the hook indexes it
    // without checking for an empty list.
    std::vector<long> states;  // answers of the state object in order (the last repeats); 0: no answer
    size_t state_reads = 0;
    void SetUp() override
    {
        // The base set-up comes first: it connects the device and clears the sleeps, and the alarm
        // hooks are then added on top.
        O9505Test::SetUp();
        edit_text.clear();
        edit_text_writer = record_edit;
        device.on_get = [this](const Oid &o, Value *v) {
            if (o != P({1, 6, 12, 1, 2, 0}))
                return false;
            long s = states[std::min(state_reads, states.size() - 1)];
            state_reads++;
            if (!s)
                return false;
            *v = Value{ASN_INTEGER, s, ""};
            return true;
        };
        device.set_int(P({1, 6, 12, 1, 1, 0}), 0);
    }
    void TearDown() override
    {
        edit_text_writer = nullptr;
        O9505Test::TearDown();
    }
    size_t starts()
    {
        size_t n = 0;
        // Counts the SETs that write a 1 to the start object and nothing else. Refused ones count
        // too, as the device records them before it decides.
        for (auto &s : device.sets)
            n += s.size() == 1 && s[0].first == P({1, 6, 12, 1, 1, 0}) && s[0].second.integer == 1;
        return n;
    }
};

TEST_F(AlarmTest, CollectionStatesOnTheFakeClock)
{
    struct Case {
        std::vector<long> states;
        int rc;
        size_t starts, sleeps;
        const char *text;
    };
    device.set_int(P({1, 6, 12, 1, 3, 0}), 0);
    // A final state read directly after the start may still belong to the previous collection, so
    // {2, 2} and {1, 3} cost one wait before the state is believed. A lasting 4 is given up after
    // five waits. A failed collection still returns 0, as its text goes to the window; an
    // unreadable or unknown first state returns 1 and starts nothing.
    const Case cases[] = {
        // Done at once after the start: one wait for the new collection.
        {{2, 2}, 0, 1, 1, "No active alarms.\r\n"},
        {{2, 4, 2}, 0, 1, 1, "No active alarms.\r\n"},
        // Already collecting: no start, wait for it.
        {{4, 4, 2}, 0, 0, 1, "No active alarms.\r\n"},
        {{1, 4, 4, 4, 4, 4, 4, 4}, 0, 1, 5, "Active alarm collection failed (code 4).\r\n"},
        {{1, 3}, 0, 1, 1, "Active alarm collection failed (code 3).\r\n"},
        {{1, 4, 3}, 0, 1, 1, "Active alarm collection failed (code 3).\r\n"},
        {{0}, 1, 0, 0, ""},
        {{9}, 1, 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.states[0]) + "+" + std::to_string(c.states.size()));
        states = c.states;
        // Rewinds the scripted states together with the new list, otherwise the case would begin
        // at its last answer.
        state_reads = 0;
        sleeps.clear();
        device.sets.clear();
        edit_text.clear();
        EXPECT_EQ(o9505_get_alarm_summary(box, nullptr), c.rc);
        EXPECT_EQ(starts(), c.starts);
        EXPECT_EQ(sleeps.size(), c.sleeps);
        EXPECT_EQ(edit_text, c.text);
    }
    // A refused start ends it with its report.
    states = {2};
    state_reads = 0;
    edit_text.clear();
    ui_records_clear();
    // The state says that a start is possible, but the device refuses the SET. Nothing may reach
    // the window then, and the one message names the step that failed.
    device.on_set = [](netsnmp_pdu *) { return (long)SNMP_ERR_READONLY; };
    EXPECT_EQ(o9505_get_alarm_summary(box, nullptr), 1);
    EXPECT_EQ(edit_text, "");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("starting CAAS summary"), std::string::npos);
}

TEST_F(AlarmTest, RowsAreWrittenOneLineEach)
{
    states = {2, 4, 2};
    device.set_int(P({1, 6, 12, 1, 3, 0}), 3);
    alarm_row(device, 1, 1, "Trib1", "LOS", "2026-12-19 05:00:01", "major");
    alarm_row(device, 2, 2, "Slot11", "AIS", "2026-12-19 05:00:02", "minor");
    // Row 3 carries the number 13, which shows that the line prints column 1 and not the row
    // index, and that the number is padded to three places.
    alarm_row(device, 3, 13, "XCU1", "SD", "2026-12-19 05:00:03", "warning");
    EXPECT_EQ(o9505_get_alarm_summary(box, nullptr), 0);
    EXPECT_EQ(edit_text, "=== 3 active alarms ===\r\n"
                         "  1: Trib1, LOS 2026-12-19 05:00:01 major \r\n"
                         "  2: Slot11, AIS 2026-12-19 05:00:02 minor \r\n"
                         " 13: XCU1, SD 2026-12-19 05:00:03 warning \r\n");
    EXPECT_TRUE(messages().empty());
    // Row 1 is asked without an index.
    bool first_without_index = false;
    // The requests of 24 varbinds are the alarm rows. A GETNEXT on the bare column returns the
    // first row, so the name of its first varbind must end at the column.
    for (const SeenRequest &r : seen_requests())
        if (r.command == SNMP_MSG_GETNEXT && r.vars.size() == 24)
            first_without_index = first_without_index || r.vars[0].name == P({1, 6, 12, 2, 1, 1});
    EXPECT_TRUE(first_without_index);
}

TEST_F(AlarmTest, AGapOrAWrongTypeEndsTheListWithTheMessage)
{
    states = {2, 2};
    device.set_int(P({1, 6, 12, 1, 3, 0}), 3);
    alarm_row(device, 1, 1, "Trib1", "LOS", "t1", "major");
    // The count says three but row 2 does not exist, so GETNEXT behind row 1 returns row 3. Its
    // index is not the one asked for: the list ends after the first line instead of showing row 3
    // in the place of row 2.
    alarm_row(device, 3, 3, "XCU1", "SD", "t3", "minor");
    EXPECT_EQ(o9505_get_alarm_summary(box, nullptr), 0);
    EXPECT_EQ(edit_text, "=== 3 active alarms ===\r\n  1: Trib1, LOS t1 major \r\n");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "get_caas_summary(), device did not return all parameters");

    // Column 21 as an INTEGER: that column is not read.
    ui_records_clear();
    edit_text.clear();
    state_reads = 0;
    alarm_row(device, 2, 2, "Slot12", "AIS", "t2", "minor");
    // Overwrites the text that alarm_row has just stored, so the order of these two lines matters.
    device.set_int(P({1, 6, 12, 2, 1, 21, 2}), 5);
    CaasSummaryRow row;
    EXPECT_EQ(get_caas_summary(box, 2, &row), 1);
    // Column c sets bit c - 1, so a full row of 24 columns is 0xffffff. Without column 21 bit 20
    // stays clear, which leaves 0xefffff: the columns after it are still read.
    EXPECT_EQ(row.read_mask, 0xffffffu & ~(1u << 20));
}

TEST_F(AlarmTest, AHugeCountIsReadOnlyUpToTheBound)
{
    states = {2, 2};
    // The count comes from the device and cannot be trusted as a loop limit. With 1000 rows shown,
    // 2000000000 - 1000 = 1999999000 are mentioned as left out, and stopping at the bound is not
    // reported as an error.
    device.set_int(P({1, 6, 12, 1, 3, 0}), 2000000000);
    for (int n = 1; n <= CAAS_MAX_ROWS; n++)
        alarm_row(device, n, n, "S", "A", "t", "x");
    EXPECT_EQ(o9505_get_alarm_summary(box, nullptr), 0);
    EXPECT_NE(edit_text.find("(1999999000 further alarms not shown)\r\n"), std::string::npos);
    EXPECT_TRUE(messages().empty());
}

}  // namespace

// The reasons of the path groups and of the DS0 map group: the family's own
// rows first, then the O9400R's and the AM3440's words for every other code.
TEST(O9505Texts, ReasonsOfTheGroupsAndOfTheDs0Map)
{
    // Selects the lookup in the loop below. The same code means different things in the two
    // tables: 18 is a refused e1 to t1 connection in one and a timeslot out of range in the other.
    enum { XC, DS0 };
    struct Case {
        int table;
        long code;
        const char *text;
    };
    // Codes are looked up by their low byte: 256 + 99 = 355 gives the text of 99, and 256 + 30 =
    // 286 that of 30. Code 1 has no reason in the path table, as it means success there, and the
    // codes just past the last rows, 25 and 33, fall to the general text.
    const Case cases[] = {
        {XC, 2, "fail"},
        {XC, 5, "destination must be non ADM mode"},
        {XC, 18, "e1 to t1 XC not allowed"},
        {XC, 19, "identical Primary Secondary Protected TP not Allowed"},
        {XC, 20, "sncp Not Allow For XCU in Msspring"},
        {XC, 21, "incorrect Mssp Id Value"},
        {XC, 22, "incorrect Existed Xc Condition"},
        {XC, 23, "incorrect Non Clear APS command"},
        {XC, 24, "incorrect XC count Or Protected TP"},
        {XC, 99, "processing"},
        {XC, 256 + 99, "processing"},
        {XC, 25, "Unknown mapping error response from device."},
        {XC, 1, "Unknown mapping error response from device."},
        {DS0, 8, "Somebody is in programming!"},
        {DS0, 18, "Time slot (SOURCE. slot/port) is out of range!"},
        {DS0, 29, "SOURCE port not exist!"},
        {DS0, 30, "Unframed E1 must map from TS0 and have 32 TS!"},
        {DS0, 31, "Unframed T1 must map from TS1 and have 25 TS!"},
        {DS0, 32, "Map can not set on 1+1 protection slave side!"},
        {DS0, 256 + 30, "Unframed E1 must map from TS0 and have 32 TS!"},
        {DS0, 33, "Unknown mapping error response from device."},
        {DS0, 2, "Unknown mapping error response from device."},
    };
    for (const Case &c : cases) {
        const char *text = c.table == XC ? sdh_xc_error_text(&o9505_family, c.code)
                                         : ds0_map_error_text(&o9505_ds0_layout, c.code);
        EXPECT_STREQ(c.text, text) << c.table << " " << c.code;
    }
}
