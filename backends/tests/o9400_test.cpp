// The O9400R and Z9400E-VIR16/D9400U-ZOZ backends against scripted answers:
// the families' text tables and transfer classes, the exact varbinds of the
// command groups and their result handling, the card scan, the
// cross-connect walkers and get_xc_parse, the tree builders, the
// granularity probes, setters and the VC4-4C surgery, the reset senders.
#include "backends/am3440/am3440_request.h"
#include "backends/families.h"
#include "backends//tests/am3440_test_support.h"
#include "backends/tests/sdh_family_fixture.h"

#include "backends/o9400/o9400.h"
#include "backends/o9400x/o9400x.h"

namespace {

// Builds the full object name that the scripted device is keyed by. The prefix depends on the
// model of the box, not on the family passed to a call: the tests that run o9400x_family on a 9400
// box keep the default, while those on a 9404 box must pass 9404, or the planted objects would not
// be found.
Oid P(std::initializer_list<oid> suffix, uint32_t model = 9400) { return p_oid(suffix, model); }

// The table row gives the card its name, group and builder, and the type byte is then overwritten
// with the requested code. find_card_type answers an unlisted code with the "unknown" row, so this
// helper works for such codes too. The code must fit in a byte.
Card *add_card(Box *box, uint8_t slot, uint8_t unit, const CardType *table, unsigned code, int ports = 0)
{
    Card *c = add_test_card(box, slot, unit, find_card_type(table, code), ports);
    c->type = (uint8_t)code;  // the code asked for, also one the table does not know
    return c;
}

// --- Tables --------------------------------------------------------------------------

TEST(O9400Tables, ResultTextsByLowByteWithFamilyExtras)
{
    // Only the low byte of the result selects the text: 258 is 0x102, its low byte is 2, and so it
    // reads "fail" just as 2 does. Codes 19 to 21 have texts in the o9400x table alone; the other
    // family answers them with the same fallback as code 0.
    struct Case {
        long code;
        const char *o9400, *o9400x;
    } cases[] = {
        {2, "fail", "fail"},
        {258, "fail", "fail"},
        {9, "mismatched granularity", "mismatched granularity"},
        {16, "must select not available for all unused parameters", "must select not available for all unused parameters"},
        {18, "e1 to t1 XC not allowed", "e1 to t1 XC not allowed"},
        {19, "Unknown mapping error response from device.", "identical Primary Secondary Protected TP not Allowed"},
        {20, "Unknown mapping error response from device.", "sncp Not Allow For XCU in Msspring"},
        {21, "Unknown mapping error response from device.", "incorrect Mssp Id Value"},
        {0, "Unknown mapping error response from device.", "Unknown mapping error response from device."},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(c.o9400, sdh_xc_error_text(&o9400_family, c.code)) << c.code;
        EXPECT_STREQ(c.o9400x, sdh_xc_error_text(&o9400x_family, c.code)) << c.code;
    }
}

TEST(O9400Tables, TransferClassesSideBySide)
{
    // The same status number can fall into opposite classes. 16, 17 and 22 mean a running transfer
    // for o9400 but are unknown to o9400x, and an unknown status counts as failed, which ends a
    // poll. 20 goes the other way: its text is the same in both families, yet it is failed in one
    // and running in the other.
    struct Case {
        long status;
        int o9400;
        const char *o9400_text;
        int o9400x;
        const char *o9400x_text;
    } cases[] = {
        {1, TRANSFER_DONE, "O9400 Status: ok", TRANSFER_DONE, "O9400 Status: ok"},
        {11, TRANSFER_RUNNING, "O9400 processing: activating-current-config", TRANSFER_RUNNING,
         "O9400 processing: activating-current-config"},
        {14, TRANSFER_FAILED, "O9500 Status: unknown response", TRANSFER_FAILED, "O9400 Status: fail-to-verify-signature"},
        {16, TRANSFER_RUNNING, "O9400 Status: in-prepare-config-data", TRANSFER_FAILED, "O9500 Status: unknown response"},
        {17, TRANSFER_RUNNING, "O9400 Status: in-transmit", TRANSFER_FAILED, "O9500 Status: unknown response"},
        {20, TRANSFER_FAILED, "O9400 Status: none", TRANSFER_RUNNING, "O9400 Status: none"},
        {21, TRANSFER_FAILED, "O9400 Status: prepare-config-data-fail", TRANSFER_FAILED, "O9500 Status: unknown response"},
        {22, TRANSFER_RUNNING, "O9400 Status: in-copy-to-redundant-card", TRANSFER_FAILED, "O9500 Status: unknown response"},
        {5, TRANSFER_FAILED, "O9400 Status: file-not-found", TRANSFER_FAILED, "O9400 Status: file-not-found"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.o9400, sdh_transfer_state_class(&o9400_family, c.status)) << c.status;
        EXPECT_EQ(c.o9400x, sdh_transfer_state_class(&o9400x_family, c.status)) << c.status;
        EXPECT_STREQ(c.o9400_text, sdh_transfer_status_text(&o9400_family, c.status)) << c.status;
        EXPECT_STREQ(c.o9400x_text, sdh_transfer_status_text(&o9400x_family, c.status)) << c.status;
    }
}

TEST(O9400Tables, PowerTextsAndProgress)
{
    // The array index is the value the device reports. A value without a text yields a single
    // space rather than a null or an empty string, and the negative value below gets the same
    // answer. Values 7 and 8 are the ones on which the two families differ.
    const char *o9400[] = {" ", " ", "DC-48v", "DC-24v", "AC/DC", "DC-20v-60v", " ", "DC-125v", "DC-250v", " "};
    const char *o9400x[] = {" ", " ", "DC-48v", "DC-24v", "AC/DC", "DC-20v-60v", " ", " ", " ", " "};
    for (int v = 0; v <= 9; v++) {
        EXPECT_STREQ(o9400[v], sdh_power_text(&o9400_family, v)) << v;
        EXPECT_STREQ(o9400x[v], sdh_power_text(&o9400x_family, v)) << v;
    }
    EXPECT_STREQ(" ", sdh_power_text(&o9400_family, -3));
    // The progress parser skips leading blanks, takes the digits and stops at the first other
    // character, so " 45%" gives 45. Text without a leading number gives 0, which cannot be told
    // apart from a real 0 percent.
    EXPECT_EQ(45, transfer_progress_number(" 45%"));
    EXPECT_EQ(0, transfer_progress_number("abc"));
    EXPECT_EQ(100, transfer_progress_number("100% done"));
}

TEST(O9400Tables, CardRows)
{
    // Card codes have a meaning only together with their table: code 2 is unlisted in
    // o9400_card_types and gives the "unknown" row with group 255, but is an E1 card in
    // o9400x_card_types. A lookup in the wrong family's table can therefore return a valid but
    // wrong row.
    struct Case {
        const CardType *table;
        unsigned code;
        const char *name;
        unsigned group;
        int channel_kind, firmware;
    } cases[] = {
        {o9400_card_types, 5, "E1-PRTD", 2, 0, 12},      {o9400_card_types, 13, "T3-NP", 4, 1, 13},
        {o9400_card_types, 23, "OC12-MSP(1+1)", 6, 0, 11}, {o9400_card_types, 41, "FOM7-PRTD", 14, 0, 15},
        {o9400_card_types, 252, "XCU", 252, 0, 0},         {o9400_card_types, 2, "unknown", 255, 0, 0},
        {o9400x_card_types, 64, "STM4-VERTP", 6, 0, 11},   {o9400x_card_types, 2, "E1-NP", 2, 0, 12},
        {o9400x_card_types, 52, "PTN10G-NP", 24, 0, 21},   {o9400x_card_types, 46, "TOG-NP", 17, 0, 18},
        {o9400x_card_types, 4, "T1-NP", 2, 1, 12},
    };
    for (const Case &c : cases) {
        const CardType *row = find_card_type(c.table, c.code);
        EXPECT_STREQ(c.name, row->name) << c.code;
        EXPECT_EQ(c.group, row->group) << c.code;
        EXPECT_EQ(c.channel_kind, row->channel_kind) << c.code;
        EXPECT_EQ(c.firmware, row->firmware_code) << c.code;
    }
    EXPECT_EQ(&o9400_ops, find_device_model(9400)->ops);
    EXPECT_EQ(&o9400x_ops, find_device_model(9405)->ops);
    // An operation that a model leaves out is a null pointer in its ops table, so a caller has to
    // test the entry before calling it. store_map, by contrast, is one function shared by both
    // tables, and a change to it reaches both families.
    EXPECT_EQ(nullptr, o9400_ops.set_map_entry_raw);
    EXPECT_EQ(nullptr, o9400_ops.get_telnet_enabled);
    EXPECT_EQ(o9400_store_map, o9400x_ops.store_map);
}

// --- Command groups --------------------------------------------------------------------

struct GroupFixture : ::testing::Test {
    // The e1 card has slot 3 but unit 5, and the xcu has 1 for both. The difference matters: the
    // command groups address a card by its unit, while the cross-connect tables further down are
    // indexed by slot.
    TestBox tb{9400};
    ScriptedDevice device;
    Card *xcu = nullptr, *e1 = nullptr;
    void SetUp() override
    {
        use_device(&device);
        xcu = add_card(tb.box, 1, 1, o9400_card_types, 252);
        e1 = add_card(tb.box, 3, 5, o9400_card_types, 4, 21);
    }
    // Plants the result scalar that a command group reads after its SET. Group and column vary by
    // command: 1/18 for a plain mapping, 2/10 for a clear, and 6/24 or 3/24 for SNCP depending on
    // the family. A value of 1 means the device accepted the command.
    void result(oid group, oid column, long value, uint32_t model = 9400)
    {
        device.objects[P({1, 9, group, column, 0}, model)] = value;
    }
};

TEST_F(GroupFixture, SetGroupVarbindsWithNaSubstitution)
{
    result(1, 18, 1);
    HsEntry *vc4 = path(xcu, ENDPOINT_VC4, 2, 100, 3, 7, 9);   // au and channel are forced to 100
    HsEntry *tu3 = path(xcu, ENDPOINT_TU3, 1, 100, 2, 1, 5);   // channel forced to 100
    HsEntry *tu12 = path(xcu, ENDPOINT_TU12, 1, 100, 1, 2, 7);
    HsEntry *port = path(e1, ENDPOINT_TU12, 4, 100, 100, 100, 100);
    // The endpoints are written in reverse: the second argument fills columns 1 to 8, type
    // included, and the first fills columns 9 to 14. Here the TU3 supplies 1.9.1.1.0=2, and the
    // VC4 supplies unit 1, port 2 and aug 3 in columns 9, 10 and 12, its au 7 and channel 9 both
    // replaced by 100.
    ASSERT_EQ(0, sdh_set_map_entries(&o9400_family, tb.box, vc4, tu3, XC_BIDIRECTIONAL, 1));
    ASSERT_EQ(0, sdh_set_map_entries(&o9400_family, tb.box, port, tu12, XC_UNIDIRECTIONAL, 21));
    // Each mapping costs two requests, the SET and then a GET of the result column. The SETs are
    // therefore at indexes 0 and 2 and the GETs at 1 and 3.
    ASSERT_EQ(4u, seen_requests().size());
    EXPECT_EQ("1.9.1.1.0=2 1.9.1.2.0=1 1.9.1.3.0=1 1.9.1.4.0=1 1.9.1.5.0=100 1.9.1.6.0=2 1.9.1.7.0=1 "
              "1.9.1.8.0=100 1.9.1.9.0=1 1.9.1.10.0=2 1.9.1.11.0=100 1.9.1.12.0=3 1.9.1.13.0=100 "
              "1.9.1.14.0=100 1.9.1.15.0=2 1.9.1.16.0=1 1.9.1.17.0=2 ",
              seen_text(seen_requests()[0]));
    EXPECT_EQ("1.9.1.18.0 ", seen_text(seen_requests()[1]));
    // Column 9 holds 5, the unit of the e1 card, not its slot 3. Column 15 carries the direction,
    // 1 here for unidirectional against 2 in the first request, and column 16 passes the last
    // argument, 21, through unchanged.
    EXPECT_EQ("1.9.1.1.0=5 1.9.1.2.0=1 1.9.1.3.0=1 1.9.1.4.0=1 1.9.1.5.0=100 1.9.1.6.0=1 1.9.1.7.0=2 "
              "1.9.1.8.0=7 1.9.1.9.0=5 1.9.1.10.0=4 1.9.1.11.0=100 1.9.1.12.0=100 1.9.1.13.0=100 "
              "1.9.1.14.0=100 1.9.1.15.0=1 1.9.1.16.0=21 1.9.1.17.0=2 ",
              seen_text(seen_requests()[2]));
    // Reads and writes travel on separate sessions: the result GET uses the get session and the
    // SET uses the set session. Swapping them would send a write with the record meant for
    // reading.
    EXPECT_EQ(&tb.get_session_record, seen_requests()[1].session);
    EXPECT_EQ(&tb.set_session_record, seen_requests()[0].session);
    EXPECT_TRUE(shown().empty());
}

TEST_F(GroupFixture, ClearAndSncpGroupsOfBothFamilies)
{
    result(2, 10, 1);
    result(6, 24, 1);
    HsEntry *a = path(xcu, ENDPOINT_TU12, 1, 100, 1, 1, 1), *b = path(xcu, ENDPOINT_TU12, 2, 100, 1, 1, 1);
    HsEntry *d = path(e1, ENDPOINT_TU12, 1, 100, 100, 100, 100);
    ASSERT_EQ(0, sdh_clear_map_entries(&o9400_family, tb.box, d, 3));
    // A clear names one endpoint by unit, port and path, without its type. Column 8 takes the last
    // argument, 3, and column 9 comes last with the value 2, the same closing value that the
    // mapping groups use.
    EXPECT_EQ("1.9.2.1.0=1 1.9.2.2.0=5 1.9.2.3.0=1 1.9.2.4.0=100 1.9.2.5.0=100 1.9.2.6.0=100 1.9.2.7.0=100 "
              "1.9.2.8.0=3 1.9.2.9.0=2 ",
              seen_text(seen_requests()[0]));
    ASSERT_EQ(0, sdh_set_sncp_map_entries(&o9400_family, tb.box, d, a, b, 1));
    // The two paths come first although they are the later arguments: a fills columns 1 to 8 with
    // the type in front, b follows in 9 to 14 without a type of its own, and the e1 endpoint ends
    // up in 15 to 20. Column 10=2 is the port of b, the only byte in which the two paths differ.
    EXPECT_EQ("1.9.6.1.0=5 1.9.6.2.0=1 1.9.6.3.0=1 1.9.6.4.0=1 1.9.6.5.0=100 1.9.6.6.0=1 1.9.6.7.0=1 "
              "1.9.6.8.0=1 1.9.6.9.0=1 1.9.6.10.0=2 1.9.6.11.0=100 1.9.6.12.0=1 1.9.6.13.0=1 1.9.6.14.0=1 "
              "1.9.6.15.0=5 1.9.6.16.0=1 1.9.6.17.0=100 1.9.6.18.0=100 1.9.6.19.0=100 1.9.6.20.0=100 "
              "1.9.6.21.0=1 1.9.6.22.0=1 1.9.6.23.0=2 ",
              seen_text(seen_requests()[2]));
    EXPECT_EQ("1.9.6.24.0 ", seen_text(seen_requests()[3]));

    // The Z9400E: extra columns of 17 before the execute column, SNCP at P.1.9.3.
    result(1, 18, 1);
    result(3, 24, 1);
    // Dropping the earlier requests restarts the numbering, so the mapping SET is again at index 0
    // and the SNCP SET at index 2.
    seen_requests().clear();
    ASSERT_EQ(0, sdh_set_map_entries(&o9400x_family, tb.box, d, a, XC_BIDIRECTIONAL, 1));
    std::string set = seen_text(seen_requests()[0]);
    EXPECT_NE(std::string::npos, set.find("1.9.1.16.0=1 1.9.1.19.0=17 1.9.1.20.0=17 1.9.1.17.0=2 ")) << set;
    ASSERT_EQ(0, sdh_set_sncp_map_entries(&o9400x_family, tb.box, d, a, b, 1));
    std::string sncp = seen_text(seen_requests()[2]);
    EXPECT_EQ(0u, sncp.find("1.9.3.1.0=5 ")) << sncp;
    EXPECT_NE(std::string::npos, sncp.find("1.9.3.22.0=1 1.9.3.25.0=17 1.9.3.23.0=2 ")) << sncp;
    EXPECT_EQ("1.9.3.24.0 ", seen_text(seen_requests()[3]));
}

TEST_F(GroupFixture, ResultHandling)
{
    HsEntry *a = path(xcu, ENDPOINT_TU12, 1, 100, 1, 1, 1), *d = path(e1, ENDPOINT_TU12, 1, 100, 100, 100, 100);
    // The result column is read even when the SET itself fails, because it may hold the reason:
    // with a general error, code 9 shows its own text. If the result then says 1, SNCP reports
    // that no reason was given, while a plain mapping falls back to a message about setting map
    // entries. Each failure returns 1 and shows one message.
    struct Case {
        long set_errstat;
        long result;  // -1: the result read fails
        bool sncp, z9400e;
        int rc;
        std::string message;
    } cases[] = {
        {0, 1, false, false, 0, ""},
        {0, 258, false, false, 1,
         "show_error: The O9400R at 127.0.0.1 reported an error for the current\n  cross-connect operation: \"fail\""},
        {0, 19, false, false, 1, "Unknown mapping error response from device."},
        {0, 20, true, true, 1, "sncp Not Allow For XCU in Msspring"},
        {SNMP_ERR_GENERR, 9, true, false, 1, "mismatched granularity"},
        {SNMP_ERR_GENERR, 1, true, false, 1, "The O95xx did not report a reason for the mapping error."},
        {SNMP_ERR_GENERR, 1, false, false, 1, "setting map entries"},
        {0, -1, false, false, 1, "A SNMP error occurred while setting map entries."},
    };
    for (const Case &c : cases) {
        ui_records_clear();
        // The device keeps its objects between rounds. Without this clearing, the case with result
        // -1 would find a result planted by an earlier round, and its read would not fail.
        device.objects.clear();
        device.set_errstat = c.set_errstat;
        // The group must match the one the chosen function will read: 3 for SNCP on o9400x, 6 for
        // SNCP on o9400, and 1 for a plain mapping. The z9400e flag has no effect unless sncp is
        // set.
        oid group = c.sncp ? (c.z9400e ? 3 : 6) : 1;
        if (c.result >= 0)
            result(group, c.sncp ? 24 : 18, c.result);
        int rc = c.sncp ? (c.z9400e ? sdh_set_sncp_map_entries(&o9400x_family, tb.box, d, a, a, 1)
                                    : sdh_set_sncp_map_entries(&o9400_family, tb.box, d, a, a, 1))
                        : sdh_set_map_entries(&o9400_family, tb.box, d, a, XC_BIDIRECTIONAL, 1);
        EXPECT_EQ(c.rc, rc) << c.message;
        if (c.message.empty()) {
            EXPECT_TRUE(shown().empty());
        } else {
            ASSERT_EQ(1u, shown().size()) << c.message;
            EXPECT_NE(std::string::npos, shown()[0].find(c.message)) << shown()[0];
        }
    }
}

TEST_F(GroupFixture, TransferStartAndPoll)
{
    device.objects[P({1, 40, 6, 0})] = 0;
    ASSERT_EQ(0, o9400_start_file_transfer(tb.box, 2, "10.0.0.5", "cfg.bin", 3, 0));
    EXPECT_EQ("1.40.1.0 1.40.2.0 1.40.3.0=3 1.40.4.0=1 ", seen_text(seen_requests()[0]));
    EXPECT_EQ(ASN_IPADDRESS, seen_requests()[0].vars[0].type);
    ASSERT_EQ(0, o9400_start_file_transfer(tb.box, 0x00170000 | 23, "fe80::1", "fw.bin", 11, 6));
    // An IPv6 address uses column 8 instead of column 1 and is sent as an octet string. The text
    // form of a request prints values for integers only, which is why the type of the address
    // variable is checked separately.
    EXPECT_EQ("1.40.8.0 1.40.2.0 1.40.3.0=11 1.40.7.0=6 1.40.4.0=1 ", seen_text(seen_requests()[1]));
    EXPECT_EQ(ASN_OCTET_STR, seen_requests()[1].vars[0].type);
    // The address is parsed before anything is sent, so a malformed one returns 1 and leaves the
    // device untouched.
    EXPECT_EQ(1, o9400_start_file_transfer(tb.box, 2, "not-an-address", "x", 3, 0));
    EXPECT_EQ(2u, seen_requests().size());  // nothing sent

    // Poll: status first, then the progress text.
    use_scripted_exchange([](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
        *response = make_response();
        add_integer(*response, P({1, 40, 6, 0}), 22);
        add_string(*response, P({1, 40, 5, 0}), " 45% copying");
        (void)request;
        return STAT_SUCCESS;
    });
    int state = -1, percent = -1;
    // One poll asks for the status and the progress together, and fills state and percent through
    // the pointers while returning the status text. Status 22 counts as running for o9400, and "
    // 45% copying" becomes 45.
    EXPECT_STREQ("O9400 Status: in-copy-to-redundant-card", sdh_poll_file_transfer(&o9400_family, tb.box, &state, &percent));
    EXPECT_EQ(TRANSFER_RUNNING, state);
    EXPECT_EQ(45, percent);
    EXPECT_EQ("1.40.6.0 1.40.5.0 ", seen_text(seen_requests()[0]));
    EXPECT_EQ(nullptr, sdh_poll_file_transfer(&o9400x_family, tb.box, &state, &percent) == nullptr ? nullptr : (const char *)nullptr);
    EXPECT_EQ(TRANSFER_FAILED, state);  // 22 fails on the Z9400E

    // This answer lacks the progress text. Although 17 alone would be a running status for o9400,
    // the poll treats the incomplete answer as a failure: null text, TRANSFER_FAILED and one
    // message.
    use_scripted_exchange([](void *, netsnmp_pdu *, netsnmp_pdu **response) {
        *response = make_response();
        add_integer(*response, P({1, 40, 6, 0}), 17);
        return STAT_SUCCESS;
    });
    ui_records_clear();
    EXPECT_EQ(nullptr, sdh_poll_file_transfer(&o9400_family, tb.box, &state, &percent));
    EXPECT_EQ(TRANSFER_FAILED, state);
    EXPECT_EQ(1u, shown().size());
}

// --- Card scan ---------------------------------------------------------------------------

TEST(O9400Scan, OrderControllersMismatchesAndWalkEnd)
{
    TestBox tb(9400);
    // The controllers are not among the eight scanned slots; these two box fields decide their
    // entries. The one set to 1 becomes an XCU card and the one set to 0 an empty card, both
    // listed after slot 4 and before slot 5.
    tb.box->controller1 = 1;
    tb.box->controller2 = 0;
    ScriptedDevice device;
    use_device(&device);
    // type, registered, state, ports per slot.
    const long slots[8][4] = {{19, 6, 1, 2}, {1, 1, 2, 0}, {4, 2, 1, 63}, {1, 1, 4, 0},
                              {25, 6, 3, 2}, {40, 14, 1, 0}, {300, 2, 1, 0}, {13, 4, 1, 3}};
    for (int s = 1; s <= 8; s++) {
        // The four columns of a slot are planted in the order in which the scan asks for them:
        // type, registered, state, ports.
        device.objects[P({1, 1, 1, 4, (oid)s})] = slots[s - 1][0];
        device.objects[P({1, 1, 1, 2, (oid)s})] = slots[s - 1][1];
        device.objects[P({1, 1, 1, 9, (oid)s})] = slots[s - 1][2];
        device.objects[P({1, 1, 1, 5, (oid)s})] = slots[s - 1][3];
    }
    ASSERT_EQ(0, sdh_rescan_cards(&o9400_family, tb.box));
    ASSERT_EQ(1u, seen_requests().size());
    // The whole scan is a single request: eight slots with four columns each make 32 variables,
    // and slot s starts at index 4 * (s - 1).
    ASSERT_EQ(32u, seen_requests()[0].vars.size());
    EXPECT_EQ("1.1.1.4.1 1.1.1.2.1 1.1.1.9.1 1.1.1.5.1 ",
              seen_text(SeenRequest{nullptr, 0, {seen_requests()[0].vars.begin(), seen_requests()[0].vars.begin() + 4}}));
    std::vector<std::string> cards;
    for (Card *c = tb.box->cards; c; c = c->next)
        cards.push_back(std::to_string(c->slot) + "/" + std::to_string(c->unit) + " " + c->name + " " +
                        std::to_string(c->registered));
    // Each text is slot/unit, name and registered code. A slot card has its slot number plus 2 as
    // its unit, because units 1 and 2 belong to the controllers. Slot 7 reports type 300, which no
    // row lists, and still gets a card named "unknown"; being in state 1, it is not reported as a
    // mismatch.
    EXPECT_EQ((std::vector<std::string>{"1/3 STM1-NP 6", "2/4 empty 1", "3/5 E1-NP 2", "4/6 empty 1", "1/1 XCU 252",
                                        "2/2 empty 1", "5/7 OC3-NP 6", "6/8 FOM7-NP 14", "7/9 unknown 2",
                                        "8/10 T3-NP 4"}),
              cards);
    // Slot 2 (state 2 on an empty slot) and slot 5 (not working) are listed; slot 4 (empty, unplugged) is not.
    ASSERT_EQ(1u, shown().size());
    EXPECT_EQ("show_error: Installed cards do not match registered cards in slot:\nTrib2, Trib5, \nPlease exit and "
              "correct this mismatch using the O9400R\nterminal/telnet console.",
              shown()[0]);
}

TEST(O9400Scan, AnswerWithAnotherNameOrTypeFailsTheScan)
{
    // 0: slot 4's type has a longer OID; 1: slot 5's does; 2: slot 4's type
    // is not an INTEGER. None says which card is where: no cards, one message.
    struct Case {
        int mode;
        const char *message;
    } cases[] = {{0, "show_message: vars->name_length wrong size"},
                 {1, "show_message: vars->name_length wrong size"},
                 {2, nullptr}};
    for (const Case &c : cases) {
        TestBox tb(9400);
        tb.box->controller1 = tb.box->controller2 = 1;
        int mode = c.mode;
        // The handler echoes the requested names with made-up values. With four variables per
        // slot, n = 12 is the type of slot 4 and n = 16 the type of slot 5; every fourth value is
        // the type 4 and the others are 1. The appended arc leaves the prefix equal, so only a
        // check of the length can notice it.
        use_scripted_exchange([mode](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
            *response = make_response();
            int n = 0;
            for (netsnmp_variable_list *v = request->variables; v; v = v->next_variable, n++) {
                Oid name(v->name, v->name + v->name_length);
                if ((mode == 0 && n == 12) || (mode == 1 && n == 16))
                    name.push_back(0);
                if (mode == 2 && n == 12)
                    add_string(*response, name, "x");
                else
                    add_integer(*response, name, n % 4 == 0 ? 4 : 1);
            }
            return STAT_SUCCESS;
        });
        EXPECT_EQ(1, sdh_rescan_cards(&o9400_family, tb.box)) << c.mode;
        // A scan that fails midway leaves no partial list, even though the answers for slots 1 to
        // 3 were good.
        EXPECT_EQ(nullptr, tb.box->cards) << c.mode;
        ASSERT_EQ(1u, shown().size()) << c.mode;
        if (c.message)
            EXPECT_EQ(c.message, shown()[0]);
        else
            EXPECT_NE(std::string::npos, shown()[0].find("SNMP Error: Unknown object name")) << shown()[0];
    }
}

// --- Cross-connect reading ----------------------------------------------------------------

struct XcFixture : ::testing::Test {
    // Leaf i stands for port i + 1 of the card in slot 3. The leaves are siblings, which is what
    // lets one answer settle several of them.
    TestBox tb{9400};
    ScriptedDevice device;
    Card *e1 = nullptr;
    std::vector<HsEntry *> leaves;
    void SetUp() override
    {
        use_device(&device);
        e1 = add_card(tb.box, 3, 5, o9400_card_types, 4, 20);
        for (int p = 1; p <= 20; p++)
            leaves.push_back(path(e1, ENDPOINT_TU12, (uint8_t)p, 100, 100, 100, 100));
    }
    // Plants one cross-connect row. values is in role order and must have 15 entries: role 0 is
    // the peer type, 1 to 6 the peer address, 8 to 13 the second peer's address and 14 the
    // direction. The layout table maps each role to its real column, and omit_role drops one of
    // them.
    void row(int port, std::vector<long> values, int omit_role = -1)
    {
        const uint8_t *cols = sdh_xc_layouts[SDH_XC_E1].columns;
        for (int k = 0; k < 15; k++)
            if (k != omit_role)
                device.objects[P({3, 10, 1, cols[k], 1, 3, (oid)port})] = values[k];
    }
};

TEST_F(XcFixture, OneRequestSettlesUnmappedSiblingsAndTheFirstMapped)
{
    row(7, {5, 1, 1, 9, 1, 2, 3, 100, 100, 100, 100, 100, 100, 100, 2});
    // The read is a GETNEXT from just before port 1, and the device answers with its next row,
    // port 7. That proves ports 1 to 6 have no row, so they are marked read with their peer left
    // at 100, port 7 is filled in, and port 8 stays unread because nothing is known about it yet.
    EXPECT_EQ(0, sdh_read_xc(&o9400_family, SDH_XC_E1, tb.box, leaves[0]));
    ASSERT_EQ(1u, seen_requests().size());
    EXPECT_EQ(SNMP_MSG_GETNEXT, seen_requests()[0].command);
    EXPECT_EQ("3.10.1.4.1.3 ", seen_text(SeenRequest{nullptr, 0, {seen_requests()[0].vars[0]}}));
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(1, leaves[i]->xc_read) << i;
        EXPECT_EQ(100, leaves[i]->peer[EP_SLOT]) << i;
    }
    EXPECT_EQ(1, leaves[6]->xc_read);
    EXPECT_EQ(5, leaves[6]->peer_type);
    // The peer's sub byte reads n/a for a TU12 peer; its aug, au, channel stay.
    EXPECT_EQ((std::vector<int>{1, 1, 100, 1, 2, 3}),
              std::vector<int>(leaves[6]->peer, leaves[6]->peer + 6));
    EXPECT_EQ(XC_BIDIRECTIONAL, leaves[6]->xc_mode);
    EXPECT_EQ(0, leaves[7]->xc_read);

    // From leaf 8 the answer is another card's row: everything after is unmapped.
    const uint8_t *cols = sdh_xc_layouts[SDH_XC_E1].columns;
    for (int k = 0; k < 15; k++)
        device.objects[P({3, 10, 1, cols[k], 1, 4, 1})] = 5;
    // Leaf 7 is port 8, so the request names index 7, one less, and the next row in order is slot
    // 4, port 1. As that lies beyond this card, ports 8 to 20 are all settled as unmapped by this
    // one request.
    EXPECT_EQ(0, sdh_read_xc(&o9400_family, SDH_XC_E1, tb.box, leaves[7]));
    EXPECT_EQ("3.10.1.4.1.3.7 ", seen_text(SeenRequest{nullptr, 0, {seen_requests()[1].vars[0]}}));
    for (int i = 7; i < 20; i++)
        EXPECT_EQ(1, leaves[i]->xc_read) << i;
    EXPECT_TRUE(shown().empty());
}

TEST_F(XcFixture, NoSuchNameMarksOnlyTheLeaf)
{
    // An error answer carries no next row, so it says nothing about the siblings. Only the
    // requested leaf is marked as read, and leaf 4 still needs a request of its own.
    EXPECT_EQ(0, sdh_read_xc(&o9400_family, SDH_XC_E1, tb.box, leaves[3]));  // nothing in the device: noSuchName
    EXPECT_EQ(1, leaves[3]->xc_read);
    EXPECT_EQ(0, leaves[4]->xc_read);
}

TEST_F(XcFixture, IncompleteRowIsReportedAndLeftUnread)
{
    row(1, {5, 1, 1, 9, 1, 2, 3, 100, 100, 100, 100, 100, 100, 100, 2}, 8);  // no second-peer slot
    EXPECT_EQ(SDH_XC_READ_INCOMPLETE, sdh_read_xc(&o9400_family, SDH_XC_E1, tb.box, leaves[0]));
    ASSERT_EQ(1u, shown().size());
    // The mask has one bit for each role that arrived. All 15 give 0x7fff, and without role 8,
    // which is bit 0x100, that leaves 0x7eff. The leaf stays unread, so a later read can try
    // again.
    EXPECT_EQ("show_error: get_xc_parse, device did not return all fields 0x7eff", shown()[0]);
    EXPECT_EQ(0, leaves[0]->xc_read);
    EXPECT_EQ(100, leaves[0]->peer[EP_SLOT]);  // nothing stored
}

TEST_F(XcFixture, MaskOfAMissingSecondPeerAddress)
{
    // Peer2 address roles 8..13 missing: 0x40ff.
    const uint8_t *cols = sdh_xc_layouts[SDH_XC_E1].columns;
    netsnmp_pdu *answer = make_response();
    // Roles 0 to 7 give 0xff and role 14 gives 0x4000, together 0x40ff. If the longer name added
    // below were accepted as role 8, the mask would be 0x41ff instead.
    for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 14})
        add_integer(answer, P({3, 10, 1, cols[k], 1, 3, 1}), 5);
    // A longer OID with a matching prefix is another table's row.
    add_integer(answer, P({3, 10, 1, cols[8], 1, 3, 1, 0}), 5);
    int len = box_oid(tb.box, 3, 10, 1, 0, 1, 3, 1);
    // The parser gets the expected name length and the position of the column arc. The column is
    // the fourth arc after the base, after 3, 10 and 1, hence oid_base_len + 3 counting from zero.
    // The answer still belongs to the caller, who frees it afterwards.
    EXPECT_EQ(1, get_xc_parse(tb.box, leaves[0], answer->variables, len, tb.box->oid_base_len + 3, cols));
    snmp_free_pdu(answer);
    EXPECT_EQ("show_error: get_xc_parse, device did not return all fields 0x40ff", shown().at(0));
    EXPECT_EQ(0, leaves[0]->xc_read);
}

TEST(O9400Xc, RequestIndexShapes)
{
    TestBox tb(9400);
    ScriptedDevice device;
    use_device(&device);
    Card *xcu = add_card(tb.box, 2, 2, o9400_card_types, 252);
    Card *eth = add_card(tb.box, 7, 9, o9400_card_types, 34);
    // GETNEXT returns the row after the name asked for, so the last arc is sent one lower to get
    // the wanted row itself: channel 5 asks with 4, and a value of 100 asks with 99. When the
    // result would be 0 the arc is dropped, as for channel 1. A port of 100 on the xcu has no arc
    // at all.
    struct Case {
        Card *card;
        int reader;  // 0 xcu, 1 eth
        uint8_t type, port, sub, aug, au, ch;
        const char *first;
    } cases[] = {
        {xcu, 0, ENDPOINT_TU12, 1, 100, 3, 2, 1, "1.9.8.1.7.1.2.1.3.2 "},
        {xcu, 0, ENDPOINT_TU12, 1, 100, 3, 2, 5, "1.9.8.1.7.1.2.1.3.2.4 "},
        {xcu, 0, ENDPOINT_VC4, 2, 100, 4, 100, 100, "1.9.8.1.7.1.2.2.4.100.99 "},
        {xcu, 0, ENDPOINT_TU12, 100, 100, 4, 1, 2, "1.9.8.1.7.1.2.4.1.1 "},  // no port byte
        {eth, 1, ENDPOINT_TU12, 1, 1, 100, 100, 100, "5.17.1.5.1.7.1 "},
        {eth, 1, ENDPOINT_TU12, 1, 100, 100, 100, 100, "5.17.1.5.1.7.1.99 "},
    };
    for (const Case &c : cases) {
        seen_requests().clear();
        HsEntry *e = path(c.card, c.type, c.port, c.sub, c.aug, c.au, c.ch);
        c.reader == 0 ? sdh_read_xc(&o9400_family, SDH_XC_XCU, tb.box, e) : sdh_read_xc(&o9400_family, SDH_XC_ETH, tb.box, e);
        ASSERT_EQ(1u, seen_requests().size());
        // One variable is asked for each of the 15 roles, all with the same index, so checking the
        // first one is enough to see its shape.
        EXPECT_EQ(15u, seen_requests()[0].vars.size());
        EXPECT_EQ(c.first, seen_text(SeenRequest{nullptr, 0, {seen_requests()[0].vars[0]}}));
    }
}

TEST(O9400Xc, PeerNormalisation)
{
    // The six bytes are slot, port, sub, aug, au and channel, and the start values 1 to 6 show
    // which of them survive. The peer type decides most of it, but the own type counts too: a peer
    // of type 5 keeps its channel for own type 5 and loses it for own type 2. With pt16 set, a
    // peer of type 16 also loses its port.
    struct Case {
        uint8_t peer_type, own;
        int pt16;
        std::vector<int> expect;  // from 1.2.3.4.5.6
    } cases[] = {
        {9, 5, 0, {1, 2, 3, 100, 100, 100}},   {11, 2, 0, {1, 2, 3, 100, 100, 100}},
        {13, 6, 0, {1, 2, 3, 100, 100, 100}},  {14, 2, 0, {1, 2, 100, 100, 100, 100}},
        {14, 3, 0, {1, 2, 100, 100, 100, 100}}, {14, 5, 0, {1, 2, 3, 100, 100, 100}},
        {5, 5, 0, {1, 2, 100, 4, 5, 6}},        {5, 2, 0, {1, 2, 100, 4, 5, 100}},
        {3, 3, 0, {1, 2, 100, 4, 5, 100}},      {6, 6, 0, {1, 2, 100, 4, 100, 100}},
        {16, 6, 1, {1, 100, 100, 4, 100, 100}}, {16, 6, 0, {1, 2, 100, 4, 100, 100}},
        {16, 2, 1, {1, 100, 100, 4, 5, 100}},
    };
    for (const Case &c : cases) {
        uint8_t peer[6] = {1, 2, 3, 4, 5, 6};
        sdh_normalise_peer(peer, c.peer_type, c.own, c.pt16);
        EXPECT_EQ(c.expect, std::vector<int>(peer, peer + 6)) << (int)c.peer_type << " " << (int)c.own;
    }
}

// --- Builders ---------------------------------------------------------------------------------

struct BuildFixture : ::testing::Test {
    TestBox tb{9400};
    ScriptedDevice device;
    void SetUp() override
    {
        use_device(&device);
        tb.box->sdh_naming = 1;
    }
    // Plants one granularity row in columns 4 to 7, indexed by slot, port and position. The first
    // value is the high-order granularity and the other three are those of the AU positions below
    // it. v must hold four values. Table 1.13 serves the controllers, 2.1 the STM cards.
    void gran(oid branch, oid table, int slot, int port, int aug, std::vector<long> v, uint32_t model = 9400)
    {
        for (int c = 0; c < 4; c++)
            device.objects[P({branch, table, 1, (oid)(4 + c), (oid)slot, (oid)port, (oid)aug}, model)] = v[c];
    }
    // A Z9400E-VIR16 controller card in slot 1 whose port 1 has positions
    // 1..count of granularity v, built on the scripted device with SDH naming.
    Card *xcu16_controller(TestBox &xb, int count, std::vector<long> v)
    {
        use_device(&device);
        xb.box->sdh_naming = 1;
        // current_box is a global that outlives the local box, so a test that uses this helper has
        // to set it back to null before its box goes away.
        current_box = xb.box;
        for (int a = 1; a <= count; a++)
            gran(1, 13, 1, 1, a, v, 9404);
        return add_card(xb.box, 1, 1, o9400x_card_types, 252);
    }
};

TEST_F(BuildFixture, XcuAugInBothNamings)
{
    // High-order value 3 splits the position into three AU3s, with contents 5, 4 and 3: 21 TU12s,
    // 28 TU11s and one undivided AU3. Value 2 makes the next position a single VC4.
    gran(1, 13, 1, 1, 1, {3, 5, 4, 3});
    gran(1, 13, 1, 1, 2, {2, 6, 6, 6});
    gran(1, 13, 1, 1, 4, {2, 6, 6, 6});  // after the gap: not probed
    for (int naming : {1, 0}) {
        tb.box->sdh_naming = naming;
        // Labels are chosen while the tree is built, so changing the naming flag has no effect on
        // an existing tree. The card is thrown away and built anew for each naming.
        free_cards(tb.box);
        Card *xcu = add_card(tb.box, 1, 1, o9400_card_types, 252);
        ASSERT_EQ(0, xcu->card_type->builder(tb.box, xcu));
        std::vector<std::string> t = tree(xcu);
        // The terms follow the tree: port, position, first AU3 with 21 leaves, second with 28,
        // third with one, then the second position with its VC4, and port 2, which has no
        // children. The indexes below rest on this count. Structural nodes show 0 for unused
        // bytes, whereas paths show 100.
        ASSERT_EQ(1 + 1 + 1 + 21 + 1 + 28 + 1 + 1 + 1 + 1 + 1, (int)t.size()) << naming;
        EXPECT_EQ("Port-01 0 1.0.0.0.0", t[0]);
        EXPECT_EQ(naming ? "  AUG1-01 3 1.0.1.0.0" : "  STS3-01 3 1.0.1.0.0", t[1]);
        EXPECT_EQ(naming ? "    AU3-01 5 1.0.1.1.0" : "    STS1-01 5 1.0.1.1.0", t[2]);
        EXPECT_EQ(naming ? "      TU12-01 5 1.100.1.1.1" : "      VT2-01 5 1.100.1.1.1", t[3]);
        EXPECT_EQ(naming ? "      TU12-21 5 1.100.1.1.21" : "      VT2-21 5 1.100.1.1.21", t[23]);
        EXPECT_EQ(naming ? "      TU11-28 4 1.100.1.2.28" : "      VT15-28 4 1.100.1.2.28", t[52]);
        EXPECT_EQ(naming ? "      AU3 3 1.100.1.3.100" : "      STS1 3 1.100.1.3.100", t[54]);
        EXPECT_EQ(naming ? "    VC4 6 1.100.2.100.100" : "    STS3C 6 1.100.2.100.100", t[56]);
        EXPECT_EQ("Port-02 0 2.0.0.0.0", t[57]);
        EXPECT_EQ(1, xcu->entries->child->child->child->is_path);
        EXPECT_EQ(1, xcu->entries->child->child->child->slot);
    }
}

TEST_F(BuildFixture, EthernetModesT3M13AndPrtdPairs)
{
    device.objects[P({5, 1, 1, 2, 7})] = 3;
    for (int w = 1; w <= 9; w++)
        device.objects[P({5, 2, 1, 1, 3, 7, (oid)w})] = w == 2 ? 5 : 1;
    Card *eth = add_card(tb.box, 7, 9, o9400_card_types, 34);
    ASSERT_EQ(0, eth->card_type->builder(tb.box, eth));
    std::vector<std::string> t = tree(eth);
    // In mode 3 the tree starts at Wan 2. The planted 5 gives it two VC4s, and a 1 gives a Wan six
    // TU3s, so Wan 3 takes indexes 3 to 9 and Wan 9 starts seven lines from the end.
    EXPECT_EQ("Wan-02 5 2.0.0.0.0", t[0]);
    EXPECT_EQ("  VC4-01 6 2.1.100.100.100", t[1]);
    EXPECT_EQ("  VC4-02 6 2.2.100.100.100", t[2]);
    EXPECT_EQ("Wan-03 1 3.0.0.0.0", t[3]);
    EXPECT_EQ("  TU3-06 2 3.6.100.100.100", t[9]);
    EXPECT_EQ("Wan-09 1 9.0.0.0.0", t[t.size() - 7]);

    device.objects[P({5, 1, 1, 2, 7})] = 4;
    // Running the builder again on the same card replaces the old tree instead of adding to it: in
    // mode 4 just Wan 1 and its six TU3s remain.
    ASSERT_EQ(0, eth->card_type->builder(tb.box, eth));
    EXPECT_EQ("Wan-01 1 1.0.0.0.0", tree(eth)[0]);
    EXPECT_EQ(7u, tree(eth).size());

    device.objects[P({5, 1, 1, 2, 7})] = 9;  // out of range: reported, then the unknown-mode message
    ui_records_clear();
    EXPECT_EQ(1, eth->card_type->builder(tb.box, eth));
    ASSERT_EQ(2u, shown().size());
    EXPECT_EQ("show_error: Unknown ENET mode 0 for unit 7", shown()[1]);

    device.objects[P({7, 1, 5, 1, 2, 8})] = 2;
    // These port values are not endpoint types, and the builder translates them: 6 gives 21 TU12s
    // of type 5, 1 gives one TU3 of type 2, and 3 gives 28 TU11s of type 4. The third port
    // therefore ends at index 52.
    device.objects[P({7, 1, 1, 1, 4, 8, 1})] = 6;
    device.objects[P({7, 1, 1, 1, 4, 8, 2})] = 1;
    device.objects[P({7, 1, 1, 1, 4, 8, 3})] = 3;
    Card *m13 = add_card(tb.box, 8, 10, o9400_card_types, 43);
    ASSERT_EQ(0, m13->card_type->builder(tb.box, m13));
    t = tree(m13);
    EXPECT_EQ("Port-01 0 1.0.0.0.0", t[0]);
    EXPECT_EQ("  TU12-21 5 1.21.100.100.100", t[21]);
    EXPECT_EQ("Port-02 0 2.0.0.0.0", t[22]);
    EXPECT_EQ("  TU3 2 2.100.100.100.100", t[23]);
    EXPECT_EQ("  TU11-28 4 3.28.100.100.100", t[52]);

    device.objects[P({3, 1, 5, 1, 2, 3})] = 1;
    Card *odd = add_card(tb.box, 3, 5, o9400_card_types, 5, 21);
    Card *even = add_card(tb.box, 4, 6, o9400_card_types, 5, 21);
    Card *none = add_card(tb.box, 5, 7, o9400_card_types, 4, 0);
    Card *huge = add_card(tb.box, 1, 3, o9400_card_types, 4, 300);
    for (Card *c : {odd, even, none, huge})
        ASSERT_EQ(0, c->card_type->builder(tb.box, c));
    // With the pair protected, the card in slot 3 carries the 21 paths and its partner in slot 4
    // gets an empty tree. popup_unchecked tells two empty trees apart: it is 0 for the partner and
    // 1 for a card that merely has no ports.
    EXPECT_EQ(21u, tree(odd).size());
    EXPECT_EQ(1, odd->protected_pair);
    EXPECT_EQ(1, odd->popup_unchecked);
    EXPECT_TRUE(tree(even).empty());
    EXPECT_EQ(0, even->popup_unchecked);
    EXPECT_TRUE(tree(none).empty());
    EXPECT_EQ(1, none->popup_unchecked);
    // A device-reported count beyond the card's ports is clamped to them.
    EXPECT_EQ(63u, tree(huge).size());
}

TEST_F(BuildFixture, UnsupportedCardShowsItsMessageAndTheLoopGoesOn)
{
    Card *c = add_card(tb.box, 2, 4, o9400_card_types, 37);
    // The builder returns 0 although it builds nothing, so that a loop over the cards does not
    // stop here. The message is the only sign of the unsupported type.
    EXPECT_EQ(0, c->card_type->builder(tb.box, c));
    EXPECT_EQ(1u, shown().size());
}

// --- Granularity ------------------------------------------------------------------------------

TEST_F(BuildFixture, ProbeAndSetterOnAnStmPosition)
{
    gran(2, 1, 1, 1, 1, {3, 5, 5, 5});
    Card *stm = add_card(tb.box, 1, 3, o9400_card_types, 19, 1);
    ASSERT_EQ(0, stm->card_type->builder(tb.box, stm));
    HsEntry *aug = stm->entries->child;
    ASSERT_EQ(3, aug->child_count);
    seen_requests().clear();
    // The second argument selects the table: 0 writes to the STM cards' 2.1, 1 stands for the
    // controllers' 1.13. After a successful SET the subtree is rebuilt from the values just
    // passed, without another read, so three AU3s become a single VC4.
    ASSERT_EQ(0, sdh_set_granularity(&o9400_family, tb.box, 0, aug, 2, 6, 6, 6));
    EXPECT_EQ("2.1.1.4.1.1.1=2 2.1.1.5.1.1.1=6 2.1.1.6.1.1.1=6 2.1.1.7.1.1.1=6 ", seen_text(seen_requests()[0]));
    EXPECT_EQ(1u, seen_requests().size());  // nothing read back
    EXPECT_EQ((std::vector<std::string>{"Port-01 0 1.0.0.0.0", "  AUG1-01 2 1.0.1.0.0", "    VC4 6 1.100.1.100.100"}),
              tree(stm));

    // The start values of 9 prove that the probe resets its output. An absent position is not an
    // error: the call returns 0 and leaves ho at 0, which is how a caller recognises the end of
    // the positions.
    uint8_t ho = 9, lo[3] = {9, 9, 9};
    EXPECT_EQ(0, sdh_probe_granularity(tb.box, 0, 1, 1, 2, &ho, lo));  // absent: noSuchName, no message
    EXPECT_EQ(0, ho);
    EXPECT_TRUE(shown().empty());

    // A partial answer is treated differently from an absent row: three of the four columns make
    // the probe return 1 and show a message.
    use_scripted_exchange([](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
        *response = make_response();
        int n = 0;
        for (netsnmp_variable_list *v = request->variables; v && n < 3; v = v->next_variable, n++)
            add_integer(*response, Oid(v->name, v->name + v->name_length), 3);
        return STAT_SUCCESS;
    });
    EXPECT_EQ(1, sdh_probe_granularity(tb.box, 0, 1, 1, 1, &ho, lo));
    EXPECT_EQ("show_error: B155-622 Granularity probe, device only returned 3 fields", shown().at(0));
}

TEST_F(BuildFixture, MappingModeRebuildsTheCard)
{
    device.objects[P({6, 1, 5, 1, 2, 6})] = 1;
    Card *e3 = add_card(tb.box, 6, 8, o9400_card_types, 10);
    ASSERT_EQ(0, e3->card_type->builder(tb.box, e3));
    EXPECT_EQ("  AU3 3 1.100.100.100.100", tree(e3)[1]);
    // Changing the mode also replaces the card's tree, so entry pointers taken before the call
    // must not be used after it.
    ASSERT_EQ(0, set_mapping_mode(tb.box, 6, e3, 2));
    EXPECT_EQ("  TU3 2 1.100.100.100.100", tree(e3)[1]);
    EXPECT_EQ(6u, tree(e3).size());
}

int chosen_ho = 0;
HoChooserRequest last_request;
// Stands in for the dialog: it copies the request, so that a test can look at the offered options
// after the call, and returns the preset choice. A choice of 0 means cancel.
int script_chooser(UiWindow, const HoChooserRequest *r)
{
    last_request = *r;
    return chosen_ho;
}

TEST_F(BuildFixture, Vc44cSurgeryAndTheReprobe)
{
    const uint32_t X = 9404;
    TestBox xb(X);
    Card *xcu = xcu16_controller(xb, 8, {3, 5, 5, 5});
    // This overwrites one of the eight rows planted above. The device still holds rows for 6 to 8,
    // but the builder must skip them, because the VC4-4C at 5 already covers those positions.
    gran(1, 13, 1, 1, 5, {5, 7, 7, 7}, X);  // VC4-4C at 5 covers 6..8
    ASSERT_EQ(0, xcu->card_type->builder(xb.box, xcu));
    HsEntry *port = xcu->entries;
    std::vector<int> augs;
    for (HsEntry *a = port->child; a; a = a->next)
        augs.push_back(a->aug);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), augs);
    EXPECT_EQ(ENDPOINT_VC4_4C, port->child->next->next->next->next->child->type);
    EXPECT_STREQ("VC4-4C", port->child->next->next->next->next->child->label);

    set_ho_granularity_chooser(script_chooser);
    // Position 1 to VC4-4C: SET 5,7,7,7, positions 2..4 go.
    chosen_ho = 5;
    seen_requests().clear();
    // The function returns 1 when it changed something and 0 when it did not. Positions 2 to 4 are
    // freed during this call, so pointers to them are dead afterwards, and the child count drops
    // from five to two.
    EXPECT_EQ(1, o9400x_change_xcu_granularity(xb.box, nullptr, port->child, "HO"));
    EXPECT_EQ(1, last_request.option);
    EXPECT_EQ(1, last_request.option_enabled);
    // The leaves below are read first (nothing mapped enables VC4-4C), then the one SET.
    std::vector<std::string> set_requests;
    for (const SeenRequest &r : seen_requests())
        if (r.command == SNMP_MSG_SET)
            set_requests.push_back(seen_text(r));
    EXPECT_EQ((std::vector<std::string>{"1.13.1.4.1.1.1=5 1.13.1.5.1.1.1=7 1.13.1.6.1.1.1=7 1.13.1.7.1.1.1=7 "}),
              set_requests);
    augs.clear();
    for (HsEntry *a = port->child; a; a = a->next)
        augs.push_back(a->aug);
    EXPECT_EQ((std::vector<int>{1, 5}), augs);
    EXPECT_EQ(2, port->child_count);

    // Position 2 is never offered VC4-4C; nor position 1 of a port with fewer than four positions... unless it already is.
    HsEntry fake = {};
    fake.aug = 2;
    fake.parent = port;
    int offered = 0, enabled = 0;
    sdh_vc4_4c_option(xb.box, 1, &fake, &offered, &enabled);
    EXPECT_EQ(0, offered);

    // A controller position that already is VC4-4C is offered it even with fewer than four positions left.
    fake.aug = 1;
    fake.type = HO_VC4_4C;
    HsEntry small_port = {};
    small_port.child_count = 2;
    fake.parent = &small_port;
    sdh_vc4_4c_option(xb.box, 1, &fake, &offered, &enabled);
    EXPECT_EQ(1, offered);
    EXPECT_EQ(1, enabled);
    fake.type = HO_AU3;
    sdh_vc4_4c_option(xb.box, 1, &fake, &offered, &enabled);
    EXPECT_EQ(0, offered);

    // Position 5 from VC4-4C to HO 3: three probes re-create 6, 7, 8 from the device.
    gran(1, 13, 1, 1, 7, {2, 6, 6, 6}, X);
    chosen_ho = 3;
    seen_requests().clear();
    EXPECT_EQ(1, o9400x_change_xcu_granularity(xb.box, nullptr, port->child->next, "HO"));
    augs.clear();
    // Position and type are packed into one number: 53 is position 5 with high-order value 3.
    // Position 7 comes back as 72 because its row was replaced above, while 6 and 8 still have the
    // 3 planted at the start.
    for (HsEntry *a = port->child; a; a = a->next)
        augs.push_back(a->aug * 10 + a->type);
    EXPECT_EQ((std::vector<int>{15, 53, 63, 72, 83}), augs);
    EXPECT_EQ(5, port->child_count);

    // Position 6 absent: every probe asks for 6 again and no node follows (kept as the device's tools do).
    gran(1, 13, 1, 1, 5, {5, 7, 7, 7}, X);
    chosen_ho = 5;
    // Turns position 5 back into a VC4-4C, which removes 6 to 8 again, so that the next change has
    // to probe for them.
    EXPECT_EQ(1, o9400x_change_xcu_granularity(xb.box, nullptr, port->child->next, "HO"));
    for (oid c = 4; c <= 7; c++)
        device.objects.erase(P({1, 13, 1, c, 1, 1, 6}, X));
    chosen_ho = 2;
    seen_requests().clear();
    // Each probe asks for the position after the last node present. As position 6 never appears,
    // that node remains 5 and all three probes ask for 6. Rows 7 and 8 exist on the device but are
    // not reached, leaving just positions 1 and 5.
    EXPECT_EQ(1, o9400x_change_xcu_granularity(xb.box, nullptr, port->child->next, "HO"));
    std::vector<std::string> probes;
    for (const SeenRequest &r : seen_requests())
        if (r.command == SNMP_MSG_GET && r.vars.size() == 4)
            probes.push_back(seen_text(SeenRequest{nullptr, 0, {r.vars[0]}}));
    EXPECT_EQ((std::vector<std::string>(3, "1.13.1.4.1.1.6 ")), probes);
    EXPECT_EQ(2, port->child_count);

    // Cancel does nothing.
    chosen_ho = 0;
    seen_requests().clear();
    EXPECT_EQ(0, o9400x_change_xcu_granularity(xb.box, nullptr, port->child, "HO"));
    EXPECT_TRUE(seen_requests().empty());
    set_ho_granularity_chooser(nullptr);
    current_box = nullptr;
}

// A VC4-4C takes the position and the three after it: a mapped path below
// any of the four leaves it disabled, and choosing it writes nothing.
TEST_F(BuildFixture, Vc44cNeedsAllFourPositionsUnmapped)
{
    TestBox xb(9404);
    Card *xcu = xcu16_controller(xb, 4, {2, 6, 6, 6});
    ASSERT_EQ(0, xcu->card_type->builder(xb.box, xcu));
    HsEntry *port = xcu->entries;
    ASSERT_EQ(4, port->child_count);
    for (HsEntry *a = port->child; a; a = a->next) {
        ASSERT_NE(nullptr, a->child);
        // Marking each leaf as read while its peer slot is still 100 describes a known, unmapped
        // path, so the check has an answer without asking the device.
        a->child->xc_read = 1;  // read: unmapped
    }
    set_ho_granularity_chooser(script_chooser);
    for (int mapped = 2; mapped <= 4; mapped++) {
        HsEntry *aug = port->child;
        for (int k = 1; k < mapped; k++)
            aug = aug->next;
        aug->child->peer[EP_SLOT] = 3;  // a cross-connect to slot 3
        // The chooser returns VC4-4C although that option was disabled in its request. The caller
        // must therefore check the returned choice again and not rely on the dialog to hold it
        // back.
        chosen_ho = HO_VC4_4C;
        seen_requests().clear();
        // A change would free the mapped endpoint: stop at the first sign of it.
        ASSERT_EQ(0, o9400x_change_xcu_granularity(xb.box, nullptr, port->child, "HO")) << "AUG " << mapped;
        // Offered and enabled are separate answers: the option still appears for position 1 of
        // four, but a mapped path below any of the positions tried here turns it off.
        EXPECT_EQ(1, last_request.option);
        ASSERT_EQ(0, last_request.option_enabled) << "AUG " << mapped;
        for (const SeenRequest &r : seen_requests())
            EXPECT_NE(SNMP_MSG_SET, r.command) << seen_text(r);
        EXPECT_EQ(4, port->child_count);
        // Clears the mapping again, so that the next round has exactly one mapped position and the
        // final check has none.
        aug->child->peer[EP_SLOT] = EP_PATH_NONE;
    }
    // All four clear: offered and enabled.
    chosen_ho = 0;
    EXPECT_EQ(0, o9400x_change_xcu_granularity(xb.box, nullptr, port->child, "HO"));
    EXPECT_EQ(1, last_request.option_enabled);
    set_ho_granularity_chooser(nullptr);
    current_box = nullptr;
}

TEST_F(BuildFixture, VertpCardsBuildOnePort)
{
    TestBox xb(9404);
    use_device(&device);
    gran(2, 1, 2, 1, 1, {2, 6, 6, 6}, 9404);
    // Port 2 has a valid row and the card is created with four ports, so neither the device nor
    // the card limits the tree. The builder itself sets port_count to 1, and the three lines are
    // the port, its position and the VC4.
    gran(2, 1, 2, 2, 1, {2, 6, 6, 6}, 9404);
    Card *c = add_card(xb.box, 2, 4, o9400x_card_types, 64, 4);
    ASSERT_EQ(0, c->card_type->builder(xb.box, c));
    EXPECT_EQ(1, c->port_count);
    EXPECT_EQ(3u, tree(c).size());
}

TEST(O9400Resets, SendersWriteTheirObjects)
{
    TestBox tb(9400);
    ScriptedDevice device;
    use_device(&device);
    // The index ends in the slot, 3, and the value encodes the kind of reset differently per card.
    // STM cards take 3 for cold and 2 for warm; of the others, those tested cold send 2 and those
    // tested warm send 1. The Ethernet card sends 2 in both cases, so its cold flag makes no
    // difference.
    struct Case {
        CardResetSender sender;
        int cold;
        const char *expect;
    } cases[] = {
        {reset_stm_card, 1, "2.16.1.2.3=3 "}, {reset_stm_card, 0, "2.16.1.2.3=2 "}, {reset_e1_card, 1, "3.7.1.2.3=2 "},
        {reset_t1_card, 0, "4.7.1.2.3=1 "},   {reset_eth_card, 0, "5.12.1.2.3=2 "}, {reset_eth_card, 1, "5.12.1.2.3=2 "},
        {reset_e3_card, 0, "6.7.1.2.3=1 "},   {reset_t3_card, 1, "7.7.1.2.3=2 "},   {reset_fom7_card, 0, "8.9.1.2.3=1 "},
    };
    for (const Case &c : cases) {
        seen_requests().clear();
        EXPECT_EQ(0, c.sender(tb.box, 3, c.cold));
        EXPECT_EQ(c.expect, seen_text(seen_requests().at(0)));
    }
}

}  // namespace
