// The access layer through the exchange seam: typed GET decoding, the INTEGER
// SET, masked columns with answers no agent would send, and the reporters'
// texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/box.h"
#include "core/snmp_access.h"
#include "core/snmp_exchange.h"
#include "core/tests/snmp_test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Drives the SNMP access functions against canned answers, so no agent or network is needed. A
// test installs a scripted answer, calls a get, set, masked-column or reporter function, then
// compares the result code, the output buffer, the recorded requests in exchange_script() and the
// recorded messages in ui_records(). The script, the fake port and the message log are shared
// between tests, so they are reset or replaced before a new check counts them. A result code
// carries exchange failures as 1 or 2 and an SNMP error-status shifted left by 16 bits. The pure
// text formatters are called directly, with a plain host string instead of a session.
const char *const HOST = "127.0.0.1:16161";

// Fixture that gives a test a zeroed Box with an open fake session and the base OID P already in
// place. The answer is not set here, so a test installs its own script before it calls anything
// that performs an exchange.
class Access : public ::testing::Test {
protected:
    void SetUp() override
    {
        core_test_snmp_startup();
        // The fake port has to be installed before snmp_port_open below, so that the handle comes
        // from the fake.
        use_fake_port();
        ui_records_clear();
        // Box is cleared as raw bytes first, so fields that the setup does not fill start at zero;
        // the session handles and the OID must be written after this.
        memset(&box, 0, sizeof box);
        netsnmp_session t;
        snmp_sess_init(&t);
        // peername is a non-const char pointer in net-snmp, hence the cast. This host is the text
        // that the communication error messages are expected to show.
        t.peername = (char *)HOST;
        box.get_session = snmp_port_open(&t);
        // Reads and writes share one handle by default. A test that has to tell them apart puts
        // another fake handle into set_session.
        box.set_session = box.get_session;
        // P = 1.3.6.1.4.1.823.3448
        const unsigned long p[] = {1, 3, 6, 1, 4, 1, 823, 3448};
        // This is a byte copy, so it relies on the elements of box.oid being as wide as unsigned
        // long.
        memcpy(box.oid, p, sizeof p);
        // Eight arcs are fixed; box_oid appends its five arguments behind them, which gives the
        // 13-long names used by the column tests.
        box.oid_base_len = 8;
    }
    void TearDown() override
    {
        // The hook and the port are set through free functions and are not owned by the fixture,
        // so they would outlast the test if they were not cleared here.
        set_snmp_exchange_hook(nullptr);
        set_snmp_port(nullptr);
    }
    Box box;
};

// Builds a full OID by putting the eight arcs of the base in front of suffix. For example, P({1,
// 4, 3, 0}) has 12 arcs and ends in 1.4.3.0.
std::vector<oid> P(std::initializer_list<oid> suffix)
{
    std::vector<oid> v = {1, 3, 6, 1, 4, 1, 823, 3448};
    v.insert(v.end(), suffix);
    return v;
}

// Answers every request with one variable built by add.
ScriptedAnswer answer_with(std::function<void(netsnmp_pdu *, const std::vector<oid> &)> add, long errstat = 0)
{
    // Both values are captured by copy because the returned function is called after answer_with
    // has ended.
    return [add, errstat](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
        netsnmp_pdu *r = make_response(errstat);
        // The name is taken from the first requested variable, so the request must hold at least
        // one, even when add is empty.
        std::vector<oid> name(request->variables->name, request->variables->name + request->variables->name_length);
        // An empty add leaves the response without variables. That serves error-status answers,
        // plain SET replies and the empty variable list case.
        if (add)
            add(r, name);
        *response = r;
        return STAT_SUCCESS;
    };
}

// --- my_snmp_get ---------------------------------------------------------------

TEST_F(Access, OctetStringOfExactlyTheCapacityIsCutToCapacityMinusOne)
{
    // capacity is what len holds on entry and length is what it must hold afterwards. The stored
    // length leaves out the NUL: a 30-character value with capacity 22 stores 21 characters and
    // reports 21.
    struct Case {
        std::string value;
        int capacity;
        std::string stored;
        int length;
    } cases[] = {
        {"ABCDEFGH", 8, "ABCDEFG", 7},   // exactly the capacity: cut
        {"ABCDEFG", 8, "ABCDEFG", 7},    // one shorter: whole
        {"", 8, "", 0},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 22, "ABCDEFGHIJKLMNOPQRSTU", 21},
        {"AB", 1, "", 0},                // room for the NUL only
    };
    for (const Case &c : cases) {
        std::string v = c.value;
        use_scripted_exchange(answer_with([v](netsnmp_pdu *r, const std::vector<oid> &n) { add_string(r, n, v); }));
        char buf[64];
        // Filling with a visible byte makes an overrun detectable: whatever the case, the byte at
        // index capacity must still be x.
        memset(buf, 'x', sizeof buf);
        int len = c.capacity;
        std::vector<oid> name = P({1, 4, 3, 0});
        // A cut string still returns 0, so a caller can't tell from the result alone that the
        // value was shortened.
        EXPECT_EQ(0u, my_snmp_get(box.get_session, name.data(), (int)name.size(), SNMP_TYPE_OCTET_STRING, buf, &len))
            << c.value;
        EXPECT_EQ(c.length, len) << c.value;
        EXPECT_EQ(c.stored, std::string(buf)) << c.value;
        EXPECT_EQ('x', buf[c.capacity]) << "wrote past the capacity for " << c.value;
    }
}

// With no room even for the NUL, the read fails instead of storing an empty string, which is what
// capacity 1 gives.
TEST_F(Access, OctetStringIntoZeroCapacityWritesNothing)
{
    use_scripted_exchange(answer_with([](netsnmp_pdu *r, const std::vector<oid> &n) { add_string(r, n, "abc"); }));
    char buf[4] = {'x', 'x', 'x', 'x'};
    int len = 0;
    std::vector<oid> name = P({1, 0});
    EXPECT_EQ(SNMP_RESULT_BAD_TYPE,
              my_snmp_get(box.get_session, name.data(), (int)name.size(), SNMP_TYPE_OCTET_STRING, buf + 1, &len));
    // The length is given explicitly because the untouched array has no NUL to end it.
    EXPECT_EQ(std::string("xxxx"), std::string(buf, 4));
}

// An INTEGER is stored whole or not at all. Unlike a string, it is not cut to fit a smaller
// buffer.
TEST_F(Access, IntegerIsStoredAsFourBytesAndNeedsRoomForThem)
{
    use_scripted_exchange(answer_with([](netsnmp_pdu *r, const std::vector<oid> &n) { add_integer(r, n, -7); }));
    std::vector<oid> name = P({1, 7, 3, 0});
    // The second element is a guard: storing a wider integer than four bytes would overwrite 0x55.
    int32_t value[2] = {0, 0x55};
    int len = (int)sizeof(int32_t);
    EXPECT_EQ(0u, my_snmp_get(box.get_session, name.data(), (int)name.size(), SNMP_TYPE_INTEGER, value, &len));
    EXPECT_EQ(-7, value[0]);
    EXPECT_EQ(4, len);
    EXPECT_EQ(0x55, value[1]);

    unsigned char small[3] = {1, 2, 3};
    // Three bytes is one short of an int32_t, so the call must fail and leave both the buffer and
    // len as they were.
    len = 3;
    EXPECT_EQ(SNMP_RESULT_BAD_TYPE,
              my_snmp_get(box.get_session, name.data(), (int)name.size(), SNMP_TYPE_INTEGER, small, &len));
    EXPECT_EQ(1, small[0]);
    EXPECT_EQ(3, len);
}

// A result of 0 does not mean the OID was stored. The caller has to compare the returned len with
// its own buffer size before using the contents.
TEST_F(Access, ObjectIdLargerThanTheBufferIsNotCopiedButItsSizeIsReturned)
{
    std::vector<oid> value = {1, 3, 6, 1, 4, 1, 4249, 1, 2, 9500};
    use_scripted_exchange(answer_with([value](netsnmp_pdu *r, const std::vector<oid> &n) { add_objid(r, n, value); }));
    // This name is sysObjectID.0 from the standard system group, so it lies outside the P subtree.
    std::vector<oid> name = oid_of(".1.3.6.1.2.1.1.2.0");
    oid buf[12];
    for (oid &o : buf)
        o = 77;
    // len counts bytes, not arcs. There is room for 4 arcs and the value has 10, so len comes back
    // as 10 * sizeof(oid) while the buffer stays untouched.
    int len = (int)(4 * sizeof(oid));
    EXPECT_EQ(0u, my_snmp_get(box.get_session, name.data(), (int)name.size(), SNMP_TYPE_OID, buf, &len));
    EXPECT_EQ((int)(10 * sizeof(oid)), len);
    // The whole array is checked, not just the first four arcs, to rule out a partial copy as well
    // as an overrun.
    for (oid o : buf)
        EXPECT_EQ(77u, o);

    // len has to be set again because the previous call replaced the capacity with the size of the
    // value.
    len = (int)sizeof buf;
    EXPECT_EQ(0u, my_snmp_get(box.get_session, name.data(), (int)name.size(), SNMP_TYPE_OID, buf, &len));
    EXPECT_EQ((int)(10 * sizeof(oid)), len);
    EXPECT_EQ(value, std::vector<oid>(buf, buf + 10));
    // The buffer has room for 12 arcs, and the first one behind the 10 copied arcs must keep its
    // filler.
    EXPECT_EQ(77u, buf[10]);
}

// Covers the failing outcomes of a GET. A mismatched type, an exception value, an empty list and
// an absent PDU all give 0x20000, the same code as error-status 2.
TEST_F(Access, WrongOrMissingAnswersGiveUnknownObjectName)
{
    std::vector<oid> name = P({1, 1, 0});
    struct Case {
        const char *what;
        ScriptedAnswer answer;
        int type;
        // An error-status that fits is moved to the high half: 5 becomes 0x50000 and 16 becomes
        // 0x100000. In 32 bits, 65536 << 16 would be 0 and 65538 << 16 would be 0x20000, so values
        // outside the 16-bit range are reported as 0x50000 instead.
        SnmpResult result;
    } cases[] = {
        {"string for integer",
         answer_with([](netsnmp_pdu *r, const std::vector<oid> &n) { add_string(r, n, "7"); }), SNMP_TYPE_INTEGER,
         0x20000},
        {"integer for string",
         answer_with([](netsnmp_pdu *r, const std::vector<oid> &n) { add_integer(r, n, 7); }),
         SNMP_TYPE_OCTET_STRING, 0x20000},
        {"noSuchInstance", answer_with([](netsnmp_pdu *r, const std::vector<oid> &n) {
             add_exception(r, n, SNMP_NOSUCHINSTANCE);
         }),
         SNMP_TYPE_INTEGER, 0x20000},
        {"empty variable list", answer_with(nullptr), SNMP_TYPE_INTEGER, 0x20000},
        {"no answer pdu", [](void *, netsnmp_pdu *, netsnmp_pdu **) { return STAT_SUCCESS; }, SNMP_TYPE_OID,
         0x20000},
        {"timeout", [](void *, netsnmp_pdu *, netsnmp_pdu **) { return STAT_TIMEOUT; }, SNMP_TYPE_INTEGER, 2},
        {"error", [](void *, netsnmp_pdu *, netsnmp_pdu **) { return STAT_ERROR; }, SNMP_TYPE_INTEGER, 1},
        {"noSuchName", answer_with(nullptr, 2), SNMP_TYPE_INTEGER, 0x20000},
        {"authorizationError", answer_with(nullptr, 16), SNMP_TYPE_INTEGER, 0x100000},
        {"genErr", answer_with(nullptr, 5), SNMP_TYPE_INTEGER, 0x50000},
        {"errstat 65535", answer_with(nullptr, 65535), SNMP_TYPE_INTEGER, 0xFFFF0000u},
        // Error-statuses that do not fit the high half must not read as
        // success or as another code.
        {"errstat 65536", answer_with(nullptr, 65536), SNMP_TYPE_INTEGER, 0x50000},
        {"errstat 65538", answer_with(nullptr, 65538), SNMP_TYPE_INTEGER, 0x50000},
        {"errstat -1", answer_with(nullptr, -1), SNMP_TYPE_INTEGER, 0x50000},
    };
    for (const Case &c : cases) {
        use_scripted_exchange(c.answer);
        // The same four-byte buffer serves the string and OID cases too, because a failed read
        // must write nothing into it.
        int32_t buf = 0x1234;
        int len = 4;
        EXPECT_EQ(c.result, my_snmp_get(box.get_session, name.data(), (int)name.size(), c.type, &buf, &len))
            << c.what;
        EXPECT_EQ(0x1234, buf) << c.what;
        // Exactly one request is expected on every pass, also after a timeout, so my_snmp_get does
        // not repeat the exchange. It also means that installing a script starts with an empty
        // list of seen requests.
        ASSERT_EQ(1u, exchange_script().seen.size()) << c.what;
        EXPECT_EQ(SNMP_MSG_GET, exchange_script().seen[0].command);
        ASSERT_EQ(1u, exchange_script().seen[0].vars.size());
        // A GET carries a NULL value as placeholder; the type the caller asked for is applied to
        // the answer and is not sent.
        EXPECT_EQ(ASN_NULL, exchange_script().seen[0].vars[0].type);
        EXPECT_EQ(name, exchange_script().seen[0].vars[0].name);
    }
    // These failures are returned silently. Telling the user is left to the caller, through the
    // reporters tested further down.
    EXPECT_TRUE(ui_records().empty());
}

// The requested type and the answered type agree here, so the failure comes from the type having
// no decoder and not from a mismatch.
TEST_F(Access, UnsupportedTypeIsShownWithItsNumber)
{
    use_scripted_exchange([](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
        netsnmp_pdu *r = make_response();
        // Address bytes travel in network order, hence htonl.
        in_addr_t a = htonl(0x7f000001);
        snmp_pdu_add_variable(r, request->variables->name, request->variables->name_length, ASN_IPADDRESS, &a,
                              sizeof a);
        *response = r;
        return STAT_SUCCESS;
    });
    char buf[16];
    int len = sizeof buf;
    std::vector<oid> name = P({1, 40, 1, 0});
    EXPECT_EQ(SNMP_RESULT_BAD_TYPE, my_snmp_get(box.get_session, name.data(), (int)name.size(), ASN_IPADDRESS, buf, &len));
    // This read failure does produce a message by itself, unlike the ones in the previous test.
    // The number in it is ASN_IPADDRESS, which is 0x40, or 64 in decimal.
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("show_error", ui_records()[0].kind);
    EXPECT_EQ("my_snmp_get() add support for variable type 64\n", ui_records()[0].text);
}

// --- my_snmp_set_int -------------------------------------------------------------

TEST_F(Access, SetIntSendsOneIntegerOnTheGivenSession)
{
    use_scripted_exchange(answer_with(nullptr));
    std::vector<oid> name = P({1, 8, 1, 0});
    // The handle is taken straight from the fake port, so the session check below proves that the
    // argument is passed on unchanged.
    void *set_session = &fake_port().handles[5];
    // The smallest int32_t is written as a subtraction because 2147483648 does not fit an int
    // before the minus sign is applied.
    EXPECT_EQ(0u, my_snmp_set_int(set_session, name.data(), (int)name.size(), -2147483647 - 1));
    ASSERT_EQ(1u, exchange_script().seen.size());
    const SeenRequest &r = exchange_script().seen[0];
    EXPECT_EQ(set_session, r.session);
    EXPECT_EQ(SNMP_MSG_SET, r.command);
    ASSERT_EQ(1u, r.vars.size());
    EXPECT_EQ(name, r.vars[0].name);
    EXPECT_EQ(ASN_INTEGER, r.vars[0].type);
    EXPECT_EQ(-2147483647L - 1, r.vars[0].integer);

    // SET uses the same encoding as GET: error-status 17 is 0x11, which gives 0x110000, and a
    // timeout gives 2.
    use_scripted_exchange(answer_with(nullptr, 17));
    EXPECT_EQ(0x110000u, my_snmp_set_int(set_session, name.data(), (int)name.size(), 1));
    use_scripted_exchange([](void *, netsnmp_pdu *, netsnmp_pdu **) { return STAT_TIMEOUT; });
    EXPECT_EQ(2u, my_snmp_set_int(set_session, name.data(), (int)name.size(), 1));
    EXPECT_TRUE(ui_records().empty());
}

// When the variable can't be added to the PDU, the function must stop before the exchange, so that
// no SET without variables goes out.
TEST_F(Access, SetIntWithAnOidTheLibraryRefusesSendsNothing)
{
    use_scripted_exchange(answer_with(nullptr));
    // One arc more than net-snmp's limit makes the name invalid by its length alone; the elements
    // after 1.3 are zero.
    oid too_long[MAX_OID_LEN + 1] = {1, 3};
    EXPECT_EQ(SNMP_RESULT_BAD_TYPE, my_snmp_set_int(box.set_session, too_long, MAX_OID_LEN + 1, 1));
    EXPECT_TRUE(exchange_script().seen.empty());
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("show_error", ui_records()[0].kind);
    EXPECT_EQ("invalid object ID in my_snmp_set_int()", ui_records()[0].text);
}

// --- masked columns through the seam --------------------------------------------

// Answers each requested variable with INTEGER column * 10 unless skip says
// otherwise.
ScriptedAnswer column_answer(int column_index, std::function<bool(netsnmp_pdu *, const std::vector<oid> &, int)> custom =
                                                   nullptr)
{
    // The column is read from position column_index of each requested name. Captures are by copy
    // because the function outlives this call.
    return [column_index, custom](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
        netsnmp_pdu *r = make_response();
        for (netsnmp_variable_list *v = request->variables; v; v = v->next_variable) {
            std::vector<oid> n(v->name, v->name + v->name_length);
            int col = (int)n[column_index];
            // custom returns true when it has dealt with the column, either by adding its own
            // variable or by leaving it out, and the default integer is then not added.
            if (custom && custom(r, n, col))
                continue;
            add_integer(r, n, col * 10);
        }
        *response = r;
        return STAT_SUCCESS;
    };
}

// Bit b of the mask stands for column b + 1, so bits 0, 4, 12 and 31 select columns 1, 5, 13 and
// 32.
TEST_F(Access, MaskedReadAsksInAscendingColumnOrderAndStoresByColumn)
{
    // P.1.9.1.c.5: column index 11 in a 13-long OID.
    int len = box_oid(&box, 1, 9, 1, 0, 5);
    // The base has 8 arcs and 5 are appended. The zero argument lands at index 8 + 3 = 11 and is
    // the slot that get_config_columns fills with the column number. That function receives just
    // the box and the length, so box_oid has to run first to put the name into the box.
    ASSERT_EQ(13, len);
    use_scripted_exchange(column_answer(11));
    // Values are indexed by column number, so 33 elements are needed for column 32, and element 0
    // stays unused.
    int32_t values[33];
    for (int32_t &v : values)
        v = -1;
    uint32_t mask = (1u << 0) | (1u << 4) | (1u << 12) | (1u << 31);
    EXPECT_EQ(0, get_config_columns(&box, len, 11, mask, values, "card"));
    ASSERT_EQ(1u, exchange_script().seen.size());
    const SeenRequest &r = exchange_script().seen[0];
    EXPECT_EQ(box.get_session, r.session);
    EXPECT_EQ(SNMP_MSG_GET, r.command);
    ASSERT_EQ(4u, r.vars.size());
    const int cols[] = {1, 5, 13, 32};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(P({1, 9, 1, (oid)cols[i], 5}), r.vars[i].name);
    // The -1 filler shows that neither element 0 nor an unmasked column is written.
    for (int k = 0; k <= 32; k++) {
        bool masked = k == 1 || k == 5 || k == 13 || k == 32;
        EXPECT_EQ(masked ? k * 10 : -1, values[k]) << k;
    }
    EXPECT_TRUE(ui_records().empty());
}

// Tells apart two kinds of unexpected answer variable: one with another type is passed over, while
// one whose name has another length ends the walk.
TEST_F(Access, MaskedReadSkipsOtherTypesAndStopsAtAnotherOidLength)
{
    int len = box_oid(&box, 1, 9, 1, 0, 5);
    int32_t values[33] = {0};
    uint32_t mask = 0xF;  // columns 1..4
    // Column 2 answered as a string (skipped), column 3 with a longer OID:
    // the walk ends there, so column 4 is not looked at.
    use_scripted_exchange(column_answer(11, [](netsnmp_pdu *r, const std::vector<oid> &n, int col) {
        if (col == 2) {
            add_string(r, n, "x");
            return true;
        }
        if (col == 3) {
            std::vector<oid> longer = n;
            // The extra arc makes the name 14 long instead of 13, though the column at index 11
            // still reads 3.
            longer.push_back(0);
            add_integer(r, longer, 30);
            return true;
        }
        return false;
    }));
    // The result is 1 although column 1 was stored, so after a failure the array may be partly
    // filled and must not be taken as untouched.
    EXPECT_EQ(1, get_config_columns(&box, len, 11, mask, values, "port"));
    EXPECT_EQ(10, values[1]);
    EXPECT_EQ(0, values[2]);
    EXPECT_EQ(0, values[3]);
    EXPECT_EQ(0, values[4]);
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("show_error", ui_records()[0].kind);
    // The last argument of get_config_columns appears in this message, here as port.
    EXPECT_EQ("get port config, device did not return all parameters", ui_records()[0].text);
}

// Pins the upper bound of the answer walk from both sides: a match in position 33 is missed and
// one in position 32 is found.
TEST_F(Access, MaskedReadLooksAtNoMoreThanThirtyTwoAnswerVariables)
{
    int len = box_oid(&box, 1, 9, 1, 0, 5);
    // 32 skipped variables come first; the 33rd, which would answer the
    // column, lies beyond the walk.
    use_scripted_exchange([](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
        netsnmp_pdu *r = make_response();
        std::vector<oid> n(request->variables->name, request->variables->name + request->variables->name_length);
        // The strings use the very name that was requested, so they are passed over for their type
        // and not for their OID.
        for (int i = 0; i < 32; i++)
            add_string(r, n, "x");
        add_integer(r, n, 42);
        *response = r;
        return STAT_SUCCESS;
    });
    int32_t values[33] = {0};
    // Mask 1 asks for column 1 alone, so the answer holds far more variables than the request did.
    EXPECT_EQ(1, get_config_columns(&box, len, 11, 1, values, "card"));
    EXPECT_EQ(0, values[1]);
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("get card config, device did not return all parameters", ui_records()[0].text);

    // The same answer with 31 skipped variables is read.
    ui_records_clear();
    use_scripted_exchange([](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
        netsnmp_pdu *r = make_response();
        std::vector<oid> n(request->variables->name, request->variables->name + request->variables->name_length);
        for (int i = 0; i < 31; i++)
            add_string(r, n, "x");
        add_integer(r, n, 42);
        *response = r;
        return STAT_SUCCESS;
    });
    EXPECT_EQ(0, get_config_columns(&box, len, 11, 1, values, "card"));
    EXPECT_EQ(42, values[1]);
    EXPECT_TRUE(ui_records().empty());
}

// Values are placed by the column in the answered name, not by the position in the list.
TEST_F(Access, MaskedReadMatchesAnswersOutOfOrder)
{
    int len = box_oid(&box, 1, 9, 1, 0, 5);
    use_scripted_exchange([](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
        netsnmp_pdu *r = make_response();
        std::vector<std::vector<oid>> names;
        for (netsnmp_variable_list *v = request->variables; v; v = v->next_variable)
            names.emplace_back(v->name, v->name + v->name_length);
        // Walking the names backwards returns column 32 first. Adding 100 to the column ties each
        // value to its name, so a mix-up by position would show.
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            add_integer(r, *it, (long)(*it)[11] + 100);
        *response = r;
        return STAT_SUCCESS;
    });
    int32_t values[33] = {0};
    // 0x80000006 has bits 1, 2 and 31 set, which are columns 2, 3 and 32.
    EXPECT_EQ(0, get_config_columns(&box, len, 11, 0x80000006u, values, "x"));
    EXPECT_EQ(102, values[2]);
    EXPECT_EQ(103, values[3]);
    EXPECT_EQ(132, values[32]);
}

// A failed exchange or an error-status gives one dialog and no extra message about missing
// parameters, even though no column was stored.
TEST_F(Access, MaskedReadReportsExchangeFailuresAndErrorStatus)
{
    int len = box_oid(&box, 1, 9, 1, 0, 5);
    struct Case {
        ScriptedAnswer answer;
        const char *start;
    } cases[] = {
        {[](void *, netsnmp_pdu *, netsnmp_pdu **) { return STAT_TIMEOUT; },
         "!!Communication Error\r\n\r\n\r\nA communication timeout occurred with 127.0.0.1:16161 while reading "
         "configuration.\r\n\r\nVerify network connection.\r\nRetry Operation\r\n"},
        {answer_with(nullptr, 65536),
         "!!SNMP Error\r\n\r\n\r\nA SNMP error occurred while reading configuration.\r\n\r\nSNMP error: Generic "
         "Error\r\n\r\nEnsure all registered cards are installed and functioning.\r\nRetry Operation"},
    };
    for (const Case &c : cases) {
        // The log keeps growing across calls, so it is emptied on every pass for the count of one
        // to hold.
        ui_records_clear();
        use_scripted_exchange(c.answer);
        int32_t values[33] = {0};
        EXPECT_EQ(1, get_config_columns(&box, len, 11, 3, values, "x"));
        ASSERT_EQ(1u, ui_records().size());
        EXPECT_EQ("main_error_dialog", ui_records()[0].kind);
        EXPECT_EQ(c.start, ui_records()[0].text);
    }
}

// A column is sent when its mask bit is set and its new value differs from the old one. Both
// conditions are needed.
TEST_F(Access, MaskedWriteSendsOnlyChangedMaskedColumnsOnTheSetSession)
{
    // A handle of its own for writing makes the session check below fail if the read session is
    // used by mistake.
    box.set_session = &fake_port().handles[6];
    int len = box_oid(&box, 1, 9, 1, 0, 5);
    int32_t old_values[33] = {0}, new_values[33] = {0};
    new_values[3] = 7;    // masked, changed
    new_values[4] = 9;    // unmasked, changed: never sent
    new_values[20] = -5;  // masked, changed
    old_values[6] = new_values[6] = 2;  // masked, unchanged
    // Bits 2, 5 and 19 are columns 3, 6 and 20. Column 6 has 2 in both arrays and drops out, which
    // leaves two variables in the request.
    uint32_t mask = (1u << 2) | (1u << 5) | (1u << 19);
    use_scripted_exchange(answer_with(nullptr));
    EXPECT_EQ(0, set_config_columns(&box, len, 11, mask, new_values, old_values));
    ASSERT_EQ(1u, exchange_script().seen.size());
    const SeenRequest &r = exchange_script().seen[0];
    EXPECT_EQ(box.set_session, r.session);
    EXPECT_EQ(SNMP_MSG_SET, r.command);
    ASSERT_EQ(2u, r.vars.size());
    EXPECT_EQ(P({1, 9, 1, 3, 5}), r.vars[0].name);
    EXPECT_EQ(7, r.vars[0].integer);
    EXPECT_EQ(P({1, 9, 1, 20, 5}), r.vars[1].name);
    EXPECT_EQ(-5, r.vars[1].integer);

    // Nothing changed among the masked columns: nothing is sent.
    exchange_script().seen.clear();
    // Bit 5 selects column 6 alone, which is unchanged. This and the empty mask return 0, so a
    // caller sees success without any exchange.
    EXPECT_EQ(0, set_config_columns(&box, len, 11, 1u << 5, new_values, old_values));
    EXPECT_EQ(0, set_config_columns(&box, len, 11, 0, new_values, old_values));
    EXPECT_TRUE(exchange_script().seen.empty());
    EXPECT_TRUE(ui_records().empty());
}

TEST_F(Access, MaskedWriteReportsFailuresAsSettingConfiguration)
{
    int len = box_oid(&box, 1, 9, 1, 0, 5);
    int32_t old_values[33] = {0}, new_values[33] = {0};
    // Column 1 has to differ from its old value, otherwise nothing would be sent and the scripted
    // failures would never be reached.
    new_values[1] = 1;
    use_scripted_exchange(answer_with(nullptr, 10));
    EXPECT_EQ(1, set_config_columns(&box, len, 11, 1, new_values, old_values));
    ASSERT_EQ(1u, ui_records().size());
    // find returning 0 means that the message begins with this text; the rest of the advice is
    // compared in full by the reporter test.
    EXPECT_EQ(0u, ui_records()[0].text.find("!!SNMP Error\r\nA SNMP error occurred while setting configuration.\r\n\r\n"
                                            "SNMP Error: Wrong value\r\n\r\nThis error can occur when the requested "
                                            "action is invalid  or conflicts"));
    ui_records_clear();
    use_scripted_exchange([](void *, netsnmp_pdu *, netsnmp_pdu **) { return STAT_ERROR; });
    EXPECT_EQ(1, set_config_columns(&box, len, 11, 1, new_values, old_values));
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("!!Communication Error\r\n\r\n\r\nA communication error occurred with 127.0.0.1:16161 while setting "
              "configuration.\r\n\r\nVerify network connection.\r\nRetry Operation\r\n",
              ui_records()[0].text);
    // An exchange that succeeds without an answer counts as written.
    ui_records_clear();
    use_scripted_exchange([](void *, netsnmp_pdu *, netsnmp_pdu **) { return STAT_SUCCESS; });
    EXPECT_EQ(0, set_config_columns(&box, len, 11, 1, new_values, old_values));
    EXPECT_TRUE(ui_records().empty());
}

// --- error texts and reporters -----------------------------------------------------

TEST(ErrorTexts, TableHoldsCodesOneToEighteenThenTheEndRow)
{
    // The order is significant: the text at index i belongs to code i + 1.
    const char *texts[] = {"Too Big", "Unknown object name", "Bad value", "Read-only access", "Generic Error",
                           "Access violation", "Wrong type", "Wrong length", "Wrong encoding", "Wrong value",
                           "No creation", "Inconsistent value", "Resource unavailable", "Commit failed",
                           "Undo failed", "Authorization error", "Not writable", "Inconsistent name"};
    for (int i = 0; i < 18; i++) {
        EXPECT_EQ((uint32_t)i + 1, snmp_error_texts[i].code);
        EXPECT_STREQ(texts[i], snmp_error_texts[i].text);
        EXPECT_STREQ(texts[i], snmp_error_text(i + 1));
    }
    // The row with code 0 and an empty text ends the table, so it must stay behind the last real
    // code.
    EXPECT_EQ(0u, snmp_error_texts[18].code);
    EXPECT_STREQ("", snmp_error_texts[18].text);
    // Codes without a row give an empty string and not a null pointer, which lets the formatters
    // insert the text without a check.
    EXPECT_STREQ("", snmp_error_text(0));
    EXPECT_STREQ("", snmp_error_text(19));
    EXPECT_STREQ("", snmp_error_text(0xFFFF));
}

// Advice expected in the dialog for code 2, unknown object name.
const char OUT_OF_SYNC[] =
    "This error can occur when the Tarvo program is out-of-sync with the device configuration.  Ensure all "
    "registered cards are installed and functioning.  Perform a rescan operation to re-read the configuration.  "
    "This error can also occur when the Tarvo program encounters an unsupported card or feature.  Contact Prall "
    "support if the problem persists.";
// Advice expected for codes 3 and 10, bad value and wrong value. The double space after invalid
// belongs to the compared text.
const char INVALID[] =
    "This error can occur when the requested action is invalid  or conflicts with the current configuration.  "
    "Ensure all registered cards are installed and functioning.  Perform a rescan operation to re-read the "
    "configuration.  Contact Prall support if the problem persists.";
// Advice expected for codes 4, 6 and 16, the access and authorization errors, whose dialogs start
// with || instead of !!.
const char SECURITY[] =
    "Review the SNMPv3 security configuration and confirm the user's read-view and write-view allow access to the "
    "MIB sub-tree required to perform the action.";

// Runs one result through both formatters. The dialog text tells a timeout from an error and
// varies its advice by code, while the box text uses one wording for results 1 and 2 and one for
// the SNMP codes.
TEST(Reporters, EveryResultClassGetsItsText)
{
    const std::string comm = "!!Communication Error\r\n\r\n\r\nA communication ";
    struct Case {
        // The low values 1 and 2 are communication failures; the others hold the code in the high
        // half, so 0xA0000 is code 10. 0x130000 is code 19, which has no table row, and its error
        // text is therefore blank.
        SnmpResult result;
        // Lines end in CRLF here but in a bare LF in the box text. The final Retry Operation
        // argument appears for communication and general errors, and is left out where one of the
        // three long advice texts takes its place.
        std::string dialog;
        std::string box;
    } cases[] = {
        {1, comm + "error occurred with H while setting map entries.\r\n\r\nVerify network connection.\r\nRetry Operation\r\n",
         "A communication error occured with H while setting map entries.\n-Verify network connection.\n-Retry Operation\n"},
        {2, comm + "timeout occurred with H while setting map entries.\r\n\r\nVerify network connection.\r\nRetry Operation\r\n",
         "A communication error occured with H while setting map entries.\n-Verify network connection.\n-Retry Operation\n"},
        {0x10000,
         "!!SNMP Error\r\n\r\n\r\nA SNMP error occurred while setting map entries.\r\n\r\nSNMP error: Too Big\r\n\r\n"
         "Ensure all registered cards are installed and functioning.\r\nRetry Operation",
         "A SNMP error occured with H while setting map entries.\nSNMP error Too Big.\nRetry Operation"},
        {0x20000,
         std::string("!!SNMP Error\r\nA SNMP error occurred while setting map entries.\r\n\r\nSNMP Error: Unknown object name\r\n\r\n") +
             OUT_OF_SYNC,
         "A SNMP error occured with H while setting map entries.\nSNMP error Unknown object name.\nRetry Operation"},
        {0x30000,
         std::string("!!SNMP Error\r\nA SNMP error occurred while setting map entries.\r\n\r\nSNMP Error: Bad value\r\n\r\n") + INVALID,
         "A SNMP error occured with H while setting map entries.\nSNMP error Bad value.\nRetry Operation"},
        {0xA0000,
         std::string("!!SNMP Error\r\nA SNMP error occurred while setting map entries.\r\n\r\nSNMP Error: Wrong value\r\n\r\n") + INVALID,
         "A SNMP error occured with H while setting map entries.\nSNMP error Wrong value.\nRetry Operation"},
        {0x40000,
         std::string("||SNMP Error\r\n\r\n\r\nA SNMP error occurred while setting map entries.\r\n\r\nSNMP Error: Read-only access\r\n\r\n") +
             SECURITY,
         "A SNMP error occured with H while setting map entries.\nSNMP error Read-only access.\nRetry Operation"},
        {0x60000,
         std::string("||SNMP Error\r\n\r\n\r\nA SNMP error occurred while setting map entries.\r\n\r\nSNMP Error: Access violation\r\n\r\n") +
             SECURITY,
         "A SNMP error occured with H while setting map entries.\nSNMP error Access violation.\nRetry Operation"},
        {0x100000,
         std::string("||SNMP Error\r\n\r\n\r\nA SNMP error occurred while setting map entries.\r\n\r\nSNMP Error: Authorization error\r\n\r\n") +
             SECURITY,
         "A SNMP error occured with H while setting map entries.\nSNMP error Authorization error.\nRetry Operation"},
        {0x50000,
         "!!SNMP Error\r\n\r\n\r\nA SNMP error occurred while setting map entries.\r\n\r\nSNMP error: Generic Error\r\n\r\n"
         "Ensure all registered cards are installed and functioning.\r\nRetry Operation",
         "A SNMP error occured with H while setting map entries.\nSNMP error Generic Error.\nRetry Operation"},
        {0x130000,
         "!!SNMP Error\r\n\r\n\r\nA SNMP error occurred while setting map entries.\r\n\r\nSNMP error: \r\n\r\n"
         "Ensure all registered cards are installed and functioning.\r\nRetry Operation",
         "A SNMP error occured with H while setting map entries.\nSNMP error .\nRetry Operation"},
    };
    for (const Case &c : cases) {
        char text[1024];
        format_snmp_error(text, sizeof text, "H", c.result, "setting map entries", "Retry Operation");
        // The comparison must come before the next call because both formatters write into the
        // same buffer.
        EXPECT_EQ(c.dialog, text) << std::hex << c.result;
        format_snmp_error_box(text, sizeof text, "H", c.result, "setting map entries", "Retry Operation");
        EXPECT_EQ(c.box, text) << std::hex << c.result;
    }
}

// Shows that the reporters take the host from the box's session. It runs without the fixture, so
// it does its own startup, port and log handling.
TEST(Reporters, GoThroughTheirSinksWithTheSessionsHost)
{
    core_test_snmp_startup();
    use_fake_port();
    netsnmp_session t;
    snmp_sess_init(&t);
    t.peername = (char *)"10.9.8.7";
    Box box;
    memset(&box, 0, sizeof box);
    box.get_session = snmp_port_open(&t);
    ui_records_clear();
    // The trailing text is inserted as given: a single space yields a line holding just that
    // space.
    show_snmp_error(&box, 2, "performing file transfer", " ");
    show_snmp_error_box(&box, 2, "reading configuration", "Rescan device");
    // The port is removed before the checks because a failing ASSERT leaves the function at once
    // and would skip a later cleanup.
    set_snmp_port(nullptr);
    ASSERT_EQ(2u, ui_records().size());
    EXPECT_EQ("main_error_dialog", ui_records()[0].kind);
    EXPECT_EQ("!!Communication Error\r\n\r\n\r\nA communication timeout occurred with 10.9.8.7 while performing "
              "file transfer.\r\n\r\nVerify network connection.\r\n \r\n",
              ui_records()[0].text);
    // The two reporters have different sinks: show_snmp_error goes to main_error_dialog and
    // show_snmp_error_box to show_error.
    EXPECT_EQ("show_error", ui_records()[1].kind);
    EXPECT_EQ("A communication error occured with 10.9.8.7 while reading configuration.\n-Verify network "
              "connection.\n-Rescan device\n",
              ui_records()[1].text);
}

// Host, action and advice are inserted as plain data, and output that is too long is shortened to
// the buffer size minus one and still ends in a NUL.
TEST(Reporters, OutsideTextIsNeverAFormatAndLongTextsAreCutAndEnded)
{
    char text[64];
    memset(text, 'x', sizeof text);
    // If one of these strings were used as a format, %s and %n would read or write through
    // arguments that do not exist. They must come out literally instead.
    format_snmp_error_box(text, sizeof text, "%s%n%s", 0x50000, "%d%d", "%s");
    EXPECT_EQ(63u, strlen(text));
    // The text up to Generic is exactly 63 characters, which with the NUL fills the 64-byte
    // buffer, so the rest of the message is dropped.
    EXPECT_EQ(std::string("A SNMP error occured with %s%n%s while %d%d.\nSNMP error Generic"), text);

    std::string host(2000, 'h');
    char big[1024];
    format_snmp_error(big, sizeof big, host.c_str(), 1, "reading configuration", "Retry Operation");
    // The host alone is longer than the buffer, so the cut falls inside an inserted argument: 1024
    // bytes hold 1023 characters and the NUL.
    EXPECT_EQ(1023u, strlen(big));
}

}
