// The R9500I-VOD's card trees against a scripted device: the XCU port
// layout by grouping, the AUG probing with VC4-4C, the VERTP and MSP rules,
// the VC4-4C surgery and the re-probe of the same position (one
// implementation with the Z9400E's), the probe messages of every card
// kind, the PDH builders and the DS1_View, the 8GESW VCGs with their
// members and the range apply of dialog 253, and the reset senders.
#include "backends/families.h"
#include "backends//tests/am3440_test_support.h"
#include "backends/tests/sdh_family_fixture.h"

#include "backends/o9400x/o9400x.h"
#include "backends/o9505/o9505.h"
#include "backends/o9505/o9505_cards.h"
#include "backends/o9400/o9400.h"
#include "backends/o9500/o9500.h"
#include "cards/card_framework.h"

namespace {

// Each test loads a scripted SNMP device with the rows one card kind reads, builds the card
// through its CardType row, then compares the node tree, the requests sent and the messages shown.
// CardsFixture and GeswFixture hold the box and the device; their helpers write table rows by OID,
// and a builder run again on the same card sees whatever the rows say by then. The request log and
// the message list keep growing within a test, so both are cleared before a step whose traffic or
// messages are counted. The table and counting tests need no box and call the functions directly.
const uint32_t M = 9505;
// Builds an OID below this family's own node, so tests write only the tail: P({13, 1, 1, 2, 3}) is
// what the request logs print as 13.1.1.2.3.
Oid P(std::initializer_list<oid> suffix) { return p_oid(suffix, M); }

// Makes a minimal card row for the builder under test. It has no xc_reader and no reset, and
// card->card_type points at it, so the returned row has to be kept in a local that outlives the
// card's use.
CardType row(unsigned code, CardBuilder builder, uint8_t first = 1, uint8_t last = 2)
{
    // Zeroing first leaves the reader, reset and popup fields null unless a test sets them.
    CardType r = {};
    r.code = code;
    r.name = "test";
    r.first_port = first;
    r.last_port = last;
    r.builder = builder;
    r.family = &o9505_description;
    return r;
}

// Every leaf read and unmapped (the test rows have no reader).
void mark_read(HsEntry *e)
{
    for (; e; e = e->next) {
        if (e->child)
            mark_read(e->child);
        else
            sdh_mark_unmapped(e);
    }
}
// Packs each AUG of a port into one number, position times ten plus type: AUG 5 of type 2 becomes
// 52. The list keeps sibling order, so a node put back at the wrong place shows as well as a
// missing one.
std::vector<int> augs(const HsEntry *port)
{
    std::vector<int> out;
    for (const HsEntry *a = port->child; a; a = a->next)
        out.push_back(a->aug * 10 + a->type);
    return out;
}

// Shared setup: a box with SDH naming, made the current box, and a device that answers from its
// objects map. Tests that switch sdh_naming to 0 get the SONET labels.
struct CardsFixture : ::testing::Test {
    TestBox tb{M};
    ScriptedDevice device;
    void SetUp() override
    {
        use_device(&device);
        tb.box->sdh_naming = 1;
        current_box = tb.box;
    }
    void TearDown() override
    {
        // The current box and the chooser are globals that outlast the fixture. Clearing them
        // keeps the next test from using a destroyed box or answering through script_chooser.
        current_box = nullptr;
        set_ho_granularity_chooser(nullptr);
    }
    // Writes the four granularity columns 4 to 7 for one AUG, so v must hold at least four values:
    // the high order first, then the three low order ones. The slot argument is the index the
    // device uses, which is the card's unit, the second argument of add_test_card.
    void gran(oid branch, oid table, oid t3, int slot, int port, int aug, std::vector<long> v)
    {
        for (int c = 0; c < 4; c++) {
            Oid o = branch == 1 ? P({1, 2, 5, 1, (oid)(4 + c), (oid)slot, (oid)port, (oid)aug})
                                : P({branch, table, t3, (oid)(4 + c), (oid)slot, (oid)port, (oid)aug});
            device.objects[o] = v[c];
        }
    }
    // Removes all four columns of an AUG from the branch 1 table only, after which a probe of that
    // position finds no such row.
    void erase_gran(int slot, int port, int aug)
    {
        for (oid c = 4; c <= 7; c++)
            device.objects.erase(P({1, 2, 5, 1, c, (oid)slot, (oid)port, (oid)aug}));
    }
    // The three values come from separate scalars, of which the third is not next to the other two
    // (1.2.1.13.0).
    void grouping(long g1, long g2, long g3)
    {
        device.objects[P({1, 2, 1, 2, 0})] = g1;
        device.objects[P({1, 2, 1, 3, 0})] = g2;
        device.objects[P({1, 2, 1, 13, 0})] = g3;
    }
};

// --- Table ----------------------------------------------------------------------------------

TEST(O9505Table, RowsByCode)
{
    struct Case {
        unsigned code;
        const char *name;
        unsigned group;
        CardBuilder builder;
        CrossConnectReader reader;
        CardResetSender reset;
        int fw, fpga;
    } cases[] = {
        {0, "IB", 0, build_timeslot_entries, o9505_LS_get_xc, nullptr, 0, 0},
        {2, "E1-NP", 2, sdh_row_build_e1, o9505_read_e1_xc, reset_e1_card, 12, 0},
        {3, "E1-PRTD", 2, sdh_row_build_e1_prtd, o9505_read_e1_xc, reset_e1_card, 12, 0},
        {5, "T1-PRTD", 2, sdh_row_build_t1_prtd, o9505_read_t1_xc, reset_t1_card, 12, 0},
        {7, "E3-PRTD", 4, sdh_row_build_e3_prtd, o9505_read_e3_xc, reset_e3_card, 13, 0},
        {8, "T3-NP", 4, sdh_row_build_t3, o9505_read_t3_xc, reset_t3_card, 13, 0},
        {74, "STM4-VERTP", 6, sdh_row_build_stm, o9505_read_stm_xc, reset_stm_card, 11, 0},
        {20, "OC3-MSP(1+1)", 6, sdh_row_build_stm_msp, o9505_read_stm_xc, reset_stm_card, 11, 0},
        {27, "ETH-SW-PRTD", 10, o9400_build_eth_prtd_entries, o9505_read_eth_xc, reset_eth_card, 14, 0},
        {34, "E1-75ohm-NP", 13, report_unsupported_card, nullptr, reset_e1_card, 12, 0},
        {37, "FOM7-PRTD", 14, o9400_build_fom7_prtd_entries, o9505_read_fom7_xc, reset_fom7_card, 15, 0},
        {39, "T3-M13-PRTD", 15, sdh_row_build_t3m13_prtd, o9505_read_t3_xc, reset_t3_card, 13, 0},
        {42, "4GESW-PRTD16", 16, report_unsupported_card, nullptr, nullptr, 0, 0},
        {60, "STM4-b2g5-MSP(1+1)", 19, sdh_row_build_b2g5_msp, o9505_read_b2g5_xc, reset_b2g5_card, 23, 24},
        {70, "OC3-b2g5-VERTP", 19, sdh_row_build_b2g5, o9505_read_b2g5_xc, reset_b2g5_card, 23, 24},
        {46, "PTN10G-NP", 24, build_ptn10g_np_entries, o9505_read_ptn10g_xc, nullptr, 0, 0},
        {54, "8GESW-PRTD16", 25, o9505_build_gesw8_prtd_entries, o9505_read_gesw8_xc, reset_gesw8_card, 21, 22},
        {55, "8GESW-NP2", 26, o9505_build_gesw8_entries, o9505_read_gesw8_xc, reset_gesw8_card, 21, 22},
        {108, "8-EM", 108, build_port_entries, o9505_LS_get_xc, reset_em_card, 216, 221},
        {116, "Magneto", 116, build_port_entries, o9505_LS_get_xc, reset_mag_card, 215, 0},
        {131, "GSHDSL-2", 131, o9505_build_port_entries, o9505_LS_get_xc, reset_gshdsl2_card, 183, 0},
        {148, "Tri-E1", 148, o9505_build_port_entries, o9505_LS_get_xc, nullptr, 0, 0},
        {251, "DS1_View", 251, o9505_build_ds1_view_entries, o9505_read_ds1_view_xc, nullptr, 0, 0},
        {252, "XCU", 252, sdh_row_build_xcu, o9505_read_xcu_xc, nullptr, 0, 0},
        {253, "OH", 253, o9505_build_oh_entries, o9505_LS_get_xc, nullptr, 0, 0},
        {12, "unknown", 255, report_unsupported_card, nullptr, nullptr, 0, 0},
        {14, "unknown", 255, report_unsupported_card, nullptr, nullptr, 0, 0},
        {200, "unknown", 255, report_unsupported_card, nullptr, nullptr, 0, 0},
    };
    // Builders, readers and resets are compared as function pointers, so a row wired to a
    // neighbouring kind's function fails even where the two would behave alike. Codes 12, 14 and
    // 200 have no row and must land on the catch-all.
    for (const Case &c : cases) {
        const CardType *r = find_card_type(o9505_card_types, c.code);
        EXPECT_STREQ(c.name, r->name) << c.code;
        EXPECT_EQ(c.group, r->group) << c.code;
        EXPECT_EQ(c.builder, r->builder) << c.code;
        EXPECT_EQ(c.reader, r->xc_reader) << c.code;
        EXPECT_EQ(c.reset, r->reset) << c.code;
        EXPECT_EQ(c.fw, r->firmware_code) << c.code;
        EXPECT_EQ(c.fpga, r->fpga_code) << c.code;
    }
    // Every row is found by its own code, the last one is 255, and the kinds are the rows'.
    for (int i = 0; i < O9505_CARD_TYPE_ROWS; i++)
        EXPECT_EQ(&o9505_card_types[i], find_card_type(o9505_card_types, o9505_card_types[i].code)) << i;
    // The lookup falls back to the 255 row for a code it does not find, so that row has to stay
    // last when rows are added.
    EXPECT_EQ(255u, o9505_card_types[O9505_CARD_TYPE_ROWS - 1].code);
    EXPECT_EQ(1, find_card_type(o9505_card_types, 6)->channel_kind);
    EXPECT_EQ(0, find_card_type(o9505_card_types, 7)->channel_kind);
    EXPECT_EQ(2, find_card_type(o9505_card_types, 111)->channel_kind);
    EXPECT_EQ(1u, find_card_type(o9505_card_types, 142)->port_only & 0xff);
    EXPECT_EQ(1, find_card_type(o9505_card_types, 137)->wide);
    EXPECT_EQ(nullptr, o9505_family.own_popups);  // its handlers are the SDH configuration layer's
    EXPECT_EQ(o9505_card_types, o9505_family.card_types);
}

// --- XCU ------------------------------------------------------------------------------------

TEST(O9505Xcu, PortCountByGrouping)
{
    struct Case {
        int slot, g1, g2, g3, ports;
    } cases[] = {
        {1, 2, 2, 1, 2}, {1, 1, 2, 1, 1}, {1, 1, 1, 2, 2}, {2, 2, 1, 2, 1}, {2, 1, 2, 2, 1},
        {2, 2, 2, 2, 2}, {2, 1, 1, 2, 0}, {2, 2, 1, 1, 1}, {2, 2, 2, 1, 2}, {3, 1, 1, 1, 2},
    };
    // On slot 1 with g3 at 2 both ports count even with g1 and g2 at 1. On slot 2, g1 and g2 give
    // one port each when they are 2, so 2, 1 gives one and 1, 1 gives none. Slot 3 gives two ports
    // with all three at 1.
    for (const Case &c : cases)
        EXPECT_EQ(c.ports, sdh_xcu_port_count(c.slot, c.g1, c.g2, c.g3)) << c.slot << c.g1 << c.g2 << c.g3;
}

TEST_F(CardsFixture, XcuGroupingPortsAndAugProbing)
{
    // The row allows ports 1 to 28, so the number of ports built here comes from the grouping and
    // not from the row.
    CardType xcu_row = row(252, sdh_row_build_xcu, 1, 28);
    // XCU2 with g3 = 2, g1 = 2, g2 = 1: one port; its AUG 1 is VC4-4C, so the
    // next probe is AUG 5; AUG 6 is absent (noSuchName) and ends the port.
    grouping(2, 1, 2);
    // The first value, 5, makes the AUG a VC4-4C that takes up positions 1 to 4, which is why the
    // next position worth asking for is 5.
    gran(1, 2, 5, 2, 1, 1, {5, 7, 7, 7});
    gran(1, 2, 5, 2, 1, 2, {2, 6, 6, 6});  // covered: never probed
    gran(1, 2, 5, 2, 1, 5, {2, 6, 6, 6});
    Card *xcu2 = add_test_card(tb.box, 2, 2, &xcu_row);
    ASSERT_EQ(0, xcu2->card_type->builder(tb.box, xcu2));
    ASSERT_NE(nullptr, xcu2->entries);
    EXPECT_EQ(nullptr, xcu2->entries->next);
    HsEntry *port = xcu2->entries;
    EXPECT_EQ(1, port->is_path);  // an XCU port is a path node of the card's unit
    EXPECT_EQ(1, port->inner_node);    // ... and no endpoint, even without AUGs
    EXPECT_EQ(2, port->slot);
    // 15 is AUG 1 of type 5 and 52 is AUG 5 of type 2. A 22 between them would mean the covered
    // AUG 2 had been probed and built.
    EXPECT_EQ((std::vector<int>{15, 52}), augs(port));
    EXPECT_STREQ("VC4-4C", port->child->child->label);
    EXPECT_EQ(ENDPOINT_VC4_4C, port->child->child->type);
    EXPECT_EQ(0, port->child->popup_unchecked);
    // The missing AUG 6 is the normal end of a port, so it must not put up a message.
    EXPECT_TRUE(shown().empty());

    // Neither g1 nor g2 is 2: no port, no nodes.
    grouping(1, 1, 2);
    // Building again on a card that already has a tree replaces it. Having no ports counts as
    // success, and the old port must not stay behind.
    ASSERT_EQ(0, xcu2->card_type->builder(tb.box, xcu2));
    EXPECT_EQ(nullptr, xcu2->entries);

    // A grouping answer of two values keeps g3 at 1 after the message.
    device.objects.erase(P({1, 2, 1, 13, 0}));
    // The whole exchange is replaced, since the scripted device would answer a missing object in
    // its own way; here the reply is well formed but holds only the first two of the three
    // variables.
    use_scripted_exchange([](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
        *response = make_response();
        add_integer(*response, Oid(request->variables->name, request->variables->name + request->variables->name_length), 1);
        netsnmp_variable_list *second = request->variables->next_variable;
        add_integer(*response, Oid(second->name, second->name + second->name_length), 2);
        return STAT_SUCCESS;
    });
    // All three start at 0, so the 1 found in g3 afterwards was put there by Get_XCU_Grouping and
    // is not a leftover of the caller.
    int g1 = 0, g2 = 0, g3 = 0;
    Get_XCU_Grouping(tb.box, &g1, &g2, &g3);
    EXPECT_EQ(1, g1);
    EXPECT_EQ(2, g2);
    EXPECT_EQ(1, g3);
    EXPECT_EQ("show_error: Get_XCU_Grouping, device returned 2 fields, expected 3.", shown().at(0));
}

TEST_F(CardsFixture, VertpAndMspRules)
{
    // Ports 1 to 4 all have rows, so the single port built below is due to the VERTP rule and the
    // row, not to the device running out of AUGs.
    for (int port = 1; port <= 4; port++)
        gran(2, 1, 1, 3, port, 1, {2, 6, 6, 6});
    CardType vertp = row(74, sdh_row_build_stm, 1, 1);
    Card *c = add_test_card(tb.box, 3, 3, &vertp, 4);
    ASSERT_EQ(0, c->card_type->builder(tb.box, c));
    // The card is added with four ports and the builder writes back 1, so code reading port_count
    // after the build sees the protected layout.
    EXPECT_EQ(1, c->port_count);
    EXPECT_EQ((std::vector<std::string>{"Port-01 0 0.0.0.0.0", "  AUG1-01 2 1.0.1.0.0", "    VC4 6 1.100.1.100.100"}),
              tree(c));
    CardType stm1 = row(13, sdh_row_build_stm, 1, 2);
    Card *s = add_test_card(tb.box, 3, 3, &stm1, 2);
    ASSERT_EQ(0, s->card_type->builder(tb.box, s));
    // Two ports with a port node, an AUG and a VC4 each make six lines.
    EXPECT_EQ(6u, tree(s).size());
    CardType msp = row(11, sdh_row_build_stm_msp, 1, 1);
    Card *even = add_test_card(tb.box, 4, 4, &msp, 1);
    ASSERT_EQ(0, even->card_type->builder(tb.box, even));
    // The even unit of an MSP pair builds nothing and still returns 0, so callers cannot take an
    // empty tree for a failure.
    EXPECT_EQ(nullptr, even->entries);
    EXPECT_EQ(0, even->protected_pair);
    CardType b2g5 = row(67, sdh_row_build_b2g5, 1, 2);
    // High order 3 splits the AUG into three AU3s, and the values 2, 3 and 5 become the types of
    // AU3-01, AU3-02 and AU3-03 in that order.
    gran(10, 1, 1, 3, 1, 1, {3, 2, 3, 5});
    Card *b = add_test_card(tb.box, 3, 3, &b2g5, 2);
    ASSERT_EQ(0, b->card_type->builder(tb.box, b));
    EXPECT_EQ(1, b->port_count);  // STM1-b2g5-VERTP
    std::vector<std::string> t = tree(b);
    // One port and one AUG, then AU3-01 and AU3-02 with one child each and AU3-03 with 21: 1 + 1 +
    // 2 + 2 + 22 = 28 lines.
    ASSERT_EQ(1u + 1 + 1 + 1 + 1 + 1 + 1 + 21, t.size());
    EXPECT_EQ("    AU3-01 2 1.0.1.1.0", t[2]);
    EXPECT_EQ("      TU3 2 1.100.1.1.100", t[3]);
    EXPECT_EQ("    AU3-02 3 1.0.1.2.0", t[4]);
    // Distinct kinds, so a swapped or missing popup shows.
    EXPECT_EQ(SDH_POPUP_B2G5_AUG, b->entries->child->popup_kind);
    EXPECT_EQ(SDH_POPUP_B2G5_AU3, b->entries->child->child->popup_kind);
}

TEST_F(CardsFixture, ProbeMessagesPerCardKind)
{
    // Answers at most two variables of any request, while a granularity probe asks for four. Each
    // probe has to notice the short reply, return 1 and name its own kind in the message.
    use_scripted_exchange([](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
        *response = make_response();
        int n = 0;
        for (netsnmp_variable_list *v = request->variables; v && n < 2; v = v->next_variable, n++)
            add_integer(*response, Oid(v->name, v->name + v->name_length), 3);
        return STAT_SUCCESS;
    });
    uint8_t ho, l1, l2, l3;
    EXPECT_EQ(1, o9505_probe_xcu_granularity(tb.box, 1, 1, 1, &ho, &l1, &l2, &l3));
    EXPECT_EQ(1, o9505_probe_b2g5_granularity(tb.box, 3, 1, 1, &ho, &l1, &l2, &l3));
    uint8_t lo[3];
    EXPECT_EQ(1, sdh_probe_granularity(tb.box, 0, 3, 1, 1, &ho, lo));
    EXPECT_EQ(1, ptn_granularity_probe(tb.box, 3, 1, 1, &ho, &l1, &l2, &l3));
    EXPECT_EQ((std::vector<std::string>{"show_error: Granularity probe, device only returned 2 fields",
                                        "show_error: B2g5 Granularity probe, device only returned 2 fields",
                                        "show_error: B155-622 Granularity probe, device only returned 2 fields",
                                        "show_error: PTN Granularity probe, device only returned 2 fields"}),
              shown());
    std::vector<std::string> tables;
    // Only the first variable of each request is kept: it is column 4 of the first AUG, and that
    // is enough to tell which table the probe went to.
    for (const SeenRequest &r : seen_requests())
        tables.push_back(seen_text(SeenRequest{nullptr, 0, {r.vars[0]}}));
    EXPECT_EQ((std::vector<std::string>{"1.2.5.1.4.1.1.1 ", "10.1.1.4.3.1.1 ", "2.1.1.4.3.1.1 ", "12.2.1.4.3.1.1 "}),
              tables);
}

// What the chooser will answer. It keeps its value from one call to the next and between tests, so
// it is set before each change.
int chosen_ho = 0;
HoChooserRequest last_request;
// Stands in for the granularity dialog: it stores a copy of the request, which lets a test look at
// what was offered once the change has returned, and answers chosen_ho at once.
int script_chooser(UiWindow, const HoChooserRequest *r)
{
    last_request = *r;
    return chosen_ho;
}

// The change is the Z9400E's one implementation, run on this family's XCU table.
TEST_F(CardsFixture, Vc44cSurgeryAndReprobeOfTheSameAug)
{
    // The grouping gives slot 1 two ports, but only port 1 gets AUG rows, so the surgery is
    // watched on that port alone.
    grouping(2, 2, 1);
    for (int a = 1; a <= 8; a++)
        gran(1, 2, 5, 1, 1, a, {3, 5, 5, 5});
    CardType xcu_row = row(252, sdh_row_build_xcu, 1, 28);
    Card *xcu = add_test_card(tb.box, 1, 1, &xcu_row);
    ASSERT_EQ(0, xcu->card_type->builder(tb.box, xcu));
    HsEntry *port = xcu->entries;
    ASSERT_EQ(8, port->child_count);
    // Done after the build, since the builder's new leaves are unread and this row has no reader
    // that could settle whether they are mapped.
    mark_read(port);
    set_ho_granularity_chooser(script_chooser);

    // AUG 5 to VC4-4C: one SET 5,7,7,7; AUGs 6, 7, 8 go.
    HsEntry *aug5 = port->child->next->next->next->next;
    chosen_ho = 5;
    // Drops the probes sent by the builder, so that what is collected below belongs to this one
    // change.
    seen_requests().clear();
    EXPECT_EQ(1, sdh_change_granularity(&o9505_card_family, tb.box, SDH_GRAN_XCU, nullptr, aug5, "HO"));
    EXPECT_EQ(1, last_request.option);
    EXPECT_EQ(1, last_request.option_enabled);
    std::vector<std::string> sets;
    for (const SeenRequest &r : seen_requests())
        if (r.command == SNMP_MSG_SET)
            sets.push_back(seen_text(r));
    EXPECT_EQ((std::vector<std::string>{"1.2.5.1.4.1.1.5=5 1.2.5.1.5.1.1.5=7 1.2.5.1.6.1.1.5=7 1.2.5.1.7.1.1.5=7 "}),
              sets);
    // AUGs 1 to 4 keep type 3 and AUG 5 is now type 5. The three covered positions are gone from
    // the tree, though their rows are still on the device.
    EXPECT_EQ((std::vector<int>{13, 23, 33, 43, 55}), augs(port));
    EXPECT_EQ(5, port->child_count);

    // VC4-4C is not offered on AUG 2.
    HsEntry *aug2 = port->child->next;
    // The chooser answers 0, and the point here is only the request it was handed, so the return
    // value is not looked at.
    chosen_ho = 0;
    sdh_change_granularity(&o9505_card_family, tb.box, SDH_GRAN_XCU, nullptr, aug2, "HO");
    EXPECT_EQ(0, last_request.option);

    // Back to VC4 with the device reporting 6, 7, 8: exactly three probes, nodes in order.
    gran(1, 2, 5, 1, 1, 7, {2, 6, 6, 6});
    chosen_ho = 2;
    seen_requests().clear();
    EXPECT_EQ(1, sdh_change_granularity(&o9505_card_family, tb.box, SDH_GRAN_XCU, nullptr, aug5, "HO"));
    std::vector<std::string> probes;
    // A GET with four variables is a granularity probe; the filter leaves out the SET and any
    // other reads the change makes.
    for (const SeenRequest &r : seen_requests())
        if (r.command == SNMP_MSG_GET && r.vars.size() == 4)
            probes.push_back(seen_text(SeenRequest{nullptr, 0, {r.vars[0]}}));
    EXPECT_EQ((std::vector<std::string>{"1.2.5.1.4.1.1.6 ", "1.2.5.1.4.1.1.7 ", "1.2.5.1.4.1.1.8 "}), probes);
    // AUG 5 has the chosen 2, while 63, 72 and 83 come from the device's rows. They must follow
    // AUG 5 in ascending order, because later code and tests walk the siblings by position.
    EXPECT_EQ((std::vector<int>{13, 23, 33, 43, 52, 63, 72, 83}), augs(port));
    EXPECT_EQ(0, port->child->next->next->next->next->next->popup_unchecked);  // re-inserted as built

    // AUG 6 absent after another VC4-4C: every probe asks for AUG 6 again (pinned).
    mark_read(port);
    chosen_ho = 5;
    EXPECT_EQ(1, sdh_change_granularity(&o9505_card_family, tb.box, SDH_GRAN_XCU, nullptr, aug5, "HO"));
    erase_gran(1, 1, 6);
    chosen_ho = 3;
    seen_requests().clear();
    EXPECT_EQ(1, sdh_change_granularity(&o9505_card_family, tb.box, SDH_GRAN_XCU, nullptr, aug5, "HO"));
    probes.clear();
    for (const SeenRequest &r : seen_requests())
        if (r.command == SNMP_MSG_GET && r.vars.size() == 4)
            probes.push_back(seen_text(SeenRequest{nullptr, 0, {r.vars[0]}}));
    EXPECT_EQ((std::vector<std::string>(3, "1.2.5.1.4.1.1.6 ")), probes);
    EXPECT_EQ((std::vector<int>{13, 23, 33, 43, 53}), augs(port));

    // A failed write leaves the port as it was.
    std::vector<std::string> before = tree(xcu);
    device.set_errstat = SNMP_ERR_BADVALUE;
    chosen_ho = 2;
    // The call returns 1 here just as it does for the changes that went through, so the unchanged
    // tree is what proves the refused write had no effect.
    EXPECT_EQ(1, sdh_change_granularity(&o9505_card_family, tb.box, SDH_GRAN_XCU, nullptr, aug5, "HO"));
    EXPECT_EQ(before, tree(xcu));
    device.set_errstat = 0;
}

// --- PDH -------------------------------------------------------------------------------------

TEST_F(CardsFixture, PdhBuildersAndTheDs1View)
{
    // Mapping mode 2 for unit 3 turns the E1 card's leaves into TU11s. Both the plain card and the
    // odd PRTD card below are unit 3 and read this same object.
    device.objects[P({3, 1, 5, 1, 2, 3})] = 2;
    CardType e1 = row(2, sdh_row_build_e1, 1, 63);
    // With 300 ports asked for and a row ending at 63, the builder stops at 63.
    Card *c = add_test_card(tb.box, 3, 3, &e1, 300);  // a port count beyond the row is clamped
    ASSERT_EQ(0, c->card_type->builder(tb.box, c));
    std::vector<std::string> t = tree(c);
    ASSERT_EQ(63u, t.size());
    EXPECT_EQ("TU11-01 4 1.100.100.100.100", t[0]);
    EXPECT_EQ(nullptr, c->entries->popup);
    CardType e1p = row(3, sdh_row_build_e1_prtd, 1, 63);
    Card *even = add_test_card(tb.box, 4, 4, &e1p, 21);
    ASSERT_EQ(0, even->card_type->builder(tb.box, even));
    // As with the MSP cards, the even unit of a PRTD pair stays empty and reports success; the odd
    // one carries the ports.
    EXPECT_EQ(nullptr, even->entries);
    Card *odd = add_test_card(tb.box, 3, 3, &e1p, 21);
    ASSERT_EQ(0, odd->card_type->builder(tb.box, odd));
    EXPECT_EQ(21u, tree(odd).size());
    EXPECT_EQ(0, odd->protected_pair);

    // E3: SDH naming installs the card popup, SONET not; ports 1..3 whatever the row says.
    device.objects[P({6, 1, 5, 1, 2, 5})] = 2;
    CardType e3 = row(6, sdh_row_build_e3, 0, 0);
    Card *e = add_test_card(tb.box, 5, 5, &e3);
    ASSERT_EQ(0, e->card_type->builder(tb.box, e));
    EXPECT_EQ((std::vector<std::string>{"Port-01 0 0.0.0.0.0", "  TU3 2 1.100.100.100.100", "Port-02 0 0.0.0.0.0",
                                        "  TU3 2 2.100.100.100.100", "Port-03 0 0.0.0.0.0", "  TU3 2 3.100.100.100.100"}),
              tree(e));
    EXPECT_EQ(SDH_POPUP_E3_CARD, e->popup_kind);
    tb.box->sdh_naming = 0;
    // Cleared by hand so that a popup kind left from the SDH build cannot be mistaken for one the
    // SONET build installed.
    e->popup_kind = SDH_POPUP_NONE;
    ASSERT_EQ(0, e->card_type->builder(tb.box, e));
    EXPECT_EQ(SDH_POPUP_NONE, e->popup_kind);
    tb.box->sdh_naming = 1;

    // T3-M13: line types 3, 1 (mapping mode 2) and 4 on ports 1..3.
    device.objects[P({7, 1, 1, 1, 4, 6, 1})] = 3;
    device.objects[P({7, 1, 1, 1, 4, 6, 2})] = 1;
    device.objects[P({7, 1, 1, 1, 4, 6, 3})] = 4;
    device.objects[P({7, 1, 5, 1, 2, 6})] = 2;
    CardType m13 = row(38, sdh_row_build_t3m13, 0, 0);
    Card *m = add_test_card(tb.box, 6, 6, &m13);
    // Each port's children follow its own line type: 3 gives 28 TU11s, 1 with mapping mode 2 gives
    // a single TU3, and 4 gives 21 leaves.
    ASSERT_EQ(0, m->card_type->builder(tb.box, m));
    HsEntry *p1 = m->entries, *p2 = p1->next, *p3 = p2->next;
    ASSERT_NE(nullptr, p3);
    EXPECT_EQ(1, p1->port);
    EXPECT_EQ(28, p1->child_count);
    EXPECT_STREQ("TU11-28", [&] { HsEntry *x = p1->child; while (x->next) x = x->next; return x->label; }());
    EXPECT_EQ(1, p1->child->sub);
    EXPECT_EQ(1, p2->child_count);
    EXPECT_EQ("  TU3 2 2.100.100.100.100", tree(m)[30]);
    EXPECT_EQ(21, p3->child_count);
    EXPECT_EQ(0, p1->popup_unchecked);

    // DS1_View leaves by mapper mode; other modes build nothing.
    CardType ds1 = row(251, nullptr, 1, 28);
    Card *v = add_test_card(tb.box, 26, 11, &ds1);
    ASSERT_EQ(0, o9505_build_ds1_view_leaves(tb.box, v, 3));
    EXPECT_EQ(21u, tree(v).size());
    EXPECT_EQ("TU12-Port-01 5 1.100.100.100.100", tree(v)[0]);
    // The card is unit 26 in slot 11; the leaves carry the slot.
    EXPECT_EQ(11, v->entries->slot);
    // The leaf function is called on its own here, so the test frees the old leaves and clears the
    // pointer to let the next count start from an empty card.
    free_hs_entries(v->entries);
    v->entries = nullptr;
    ASSERT_EQ(0, o9505_build_ds1_view_leaves(tb.box, v, 2));
    EXPECT_EQ(28u, tree(v).size());
    free_hs_entries(v->entries);
    v->entries = nullptr;
    // An unhandled mode returns 1 but shows nothing, so reporting it is left to the caller.
    EXPECT_EQ(1, o9505_build_ds1_view_leaves(tb.box, v, 0));
    EXPECT_EQ(nullptr, v->entries);
    EXPECT_TRUE(shown().empty());
}

// --- 8GESW -----------------------------------------------------------------------------------

TEST(O9505Gesw, VcgAndMemberCounts)
{
    EXPECT_EQ(4, o9505_gesw8_vcg_count(1));
    EXPECT_EQ(48, o9505_gesw8_vcg_count(2));
    EXPECT_EQ(8, o9505_gesw8_vcg_count(4));
    EXPECT_EQ(4, o9505_gesw8_vcg_count(5));
    // Mode 3 has no VCG count. The 0 is what lets the builder tell an unknown mode from one that
    // has VCGs.
    EXPECT_EQ(0, o9505_gesw8_vcg_count(3));
    struct Case {
        unsigned code;
        int type, members;
    } cases[] = {{52, 5, 8},  {52, 3, 63}, {52, 1, 24}, {52, 2, 24}, {52, 4, 63}, {53, 5, 16}, {54, 1, 48},
                 {55, 5, 2},  {55, 1, 6},  {56, 5, 4},  {57, 2, 12}, {52, 6, 0},  {52, 0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(c.members, o9505_gesw8_member_count(c.code, c.type)) << c.code << " " << c.type;
}

// Adds the card mode and the VCG rows of branch 13. As in gran, the slot argument is the card's
// unit: the builder test places unit 3 in slot 5 and writes its rows under 3. A VCG row spans
// columns 3 to 6, and the defaults suit tests that care about the member type only.
struct GeswFixture : CardsFixture {
    void card_mode(int slot, long mode) { device.objects[P({13, 1, 1, 2, (oid)slot})] = mode; }
    void vcg(int slot, int v, long type, long lcas = 1, long encap = 1, long profile = 1)
    {
        device.objects[P({13, 3, 1, 3, (oid)slot, (oid)v})] = type;
        device.objects[P({13, 3, 1, 4, (oid)slot, (oid)v})] = lcas;
        device.objects[P({13, 3, 1, 5, (oid)slot, (oid)v})] = encap;
        device.objects[P({13, 3, 1, 6, (oid)slot, (oid)v})] = profile;
    }
};

TEST_F(GeswFixture, BuilderModesMembersAndPrtd)
{
    CardType np8 = row(52, o9505_build_gesw8_entries, 0, 0);
    card_mode(3, 1);
    vcg(3, 1, 5);
    vcg(3, 2, 3);
    vcg(3, 3, 1);
    vcg(3, 4, 6);  // outside 1..5: reported, no members
    Card *c = add_test_card(tb.box, 3, 5, &np8);
    // A dummy popup is installed first, so that the null found afterwards shows the builder clears
    // the field instead of just leaving it unset.
    c->popup = [](UiWindow, Card *, int, int) { return 0; };
    ASSERT_EQ(0, c->card_type->builder(tb.box, c));
    EXPECT_EQ(nullptr, c->popup);
    std::vector<int> counts;
    for (HsEntry *v = c->entries; v; v = v->next)
        counts.push_back(v->child_count * 10 + v->type);
    EXPECT_EQ((std::vector<int>{85, 633, 241, 0}), counts);
    EXPECT_EQ(1, c->entries->next->next->next->inner_node);  // the memberless VCG is no endpoint
    EXPECT_STREQ("VCG-01", c->entries->label);
    // The VCG has type 5 and its members type 6: a member's node type is one above the VCG's
    // member type. The same holds for type 3 and its type 4 members further down.
    EXPECT_EQ("  VC4-01 6 1.1.100.100.100", tree(c)[1]);
    EXPECT_EQ(5, c->entries->child->slot);
    EXPECT_EQ(1u, shown().size());
    ui_records_clear();
    tb.box->sdh_naming = 0;
    ASSERT_EQ(0, c->card_type->builder(tb.box, c));
    EXPECT_EQ("  STS3C-01 6 1.1.100.100.100", tree(c)[1]);
    EXPECT_EQ("  VT15-01 4 2.1.100.100.100", tree(c)[10]);

    card_mode(3, 2);
    ui_records_clear();
    // Only VCGs 1 to 4 have rows, yet all 48 nodes are made and the build returns 0: the mode sets
    // how many VCGs there are, and a VCG that cannot be read does not stop the loop.
    ASSERT_EQ(0, c->card_type->builder(tb.box, c));
    int n = 0;
    for (HsEntry *v = c->entries; v; v = v->next)
        n++;
    EXPECT_EQ(48, n);
    card_mode(3, 4);
    ASSERT_EQ(0, c->card_type->builder(tb.box, c));
    n = 0;
    for (HsEntry *v = c->entries; v; v = v->next)
        n++;
    EXPECT_EQ(8, n);

    card_mode(3, 3);
    ui_records_clear();
    EXPECT_EQ(1, c->card_type->builder(tb.box, c));
    // The tree of the earlier mode must be gone after a failed build, or the card would show VCGs
    // the device no longer has.
    EXPECT_EQ(nullptr, c->entries);
    EXPECT_EQ((std::vector<std::string>{"show_error: Unknown 8GESW mode 3 for unit 3"}), shown());
    device.objects.erase(P({13, 1, 1, 2, 3}));
    ui_records_clear();
    EXPECT_EQ(1, c->card_type->builder(tb.box, c));
    // The failed read is reported first, and the mode then still being 0 brings the second
    // message. Both are expected, so the count is checked before indexing.
    ASSERT_EQ(2u, shown().size());
    EXPECT_EQ("show_error: Unknown 8GESW mode 0 for unit 3", shown()[1]);

    CardType prtd4 = row(57, o9505_build_gesw8_prtd_entries, 0, 0);
    card_mode(4, 1);
    Card *even = add_test_card(tb.box, 4, 6, &prtd4);
    ASSERT_EQ(0, even->card_type->builder(tb.box, even));
    EXPECT_EQ(nullptr, even->entries);
    CardType np2 = row(55, o9505_build_gesw8_entries, 0, 0);
    card_mode(5, 5);
    for (int v = 1; v <= 4; v++)
        vcg(5, v, 5);
    Card *small = add_test_card(tb.box, 5, 7, &np2);
    ASSERT_EQ(0, small->card_type->builder(tb.box, small));
    // Code 55 has two members of type 5 per VCG, where code 52 has eight with the same device
    // rows.
    EXPECT_EQ(2, small->entries->child_count);
}

// The check returns nonzero when no member is mapped, so this one lets every VCG through.
int nothing_mapped(HsEntry *) { return 1; }
// Gets the first member of a VCG and finds the VCG number in the parent's port. Only VCG 2 counts
// as mapped, which puts the obstacle inside the range and not at its start.
int vcg2_mapped(HsEntry *first) { return first->parent && first->parent->port == 2 ? 0 : 1; }

TEST_F(GeswFixture, RangeApplyWritesOnlyChangesAndChecksTheRange)
{
    CardType np8 = row(52, o9505_build_gesw8_entries, 0, 0);
    card_mode(3, 1);
    for (int v = 1; v <= 4; v++)
        vcg(3, v, 4, 1, 1, 3);
    Card *c = add_test_card(tb.box, 3, 5, &np8);
    ASSERT_EQ(0, c->card_type->builder(tb.box, c));
    HsEntry *v1 = c->entries;
    VcgSettings read = {};
    ASSERT_EQ(0, o9505_get_vcg_settings(tb.box, v1, &read));
    EXPECT_EQ(4, read.granularity);
    EXPECT_EQ(3, read.profile);

    // Refused ranges write nothing and keep the dialog open.
    VcgSettings wanted = read;
    wanted.lcas = 2;
    seen_requests().clear();
    // A reversed range, a start below 1 and an end above the card's four VCGs are all turned down
    // with 1 before anything is sent, reads included.
    EXPECT_EQ(1, o9505_apply_vcg_settings(tb.box, v1, 5, 3, &wanted, nothing_mapped));
    EXPECT_EQ(1, o9505_apply_vcg_settings(tb.box, v1, 0, 2, &wanted, nothing_mapped));
    EXPECT_EQ(1, o9505_apply_vcg_settings(tb.box, v1, 1, 5, &wanted, nothing_mapped));
    EXPECT_TRUE(seen_requests().empty());
    EXPECT_EQ("show_message: Invalid VCG range.  Valid range is 1 through 4.  Please correct or cancel.", shown().at(0));

    // LCAS alone: column 4 only, members kept.
    ui_records_clear();
    // Kept as a pointer: if VCG 2's members were rebuilt, its first child would be a different
    // node even though the tree read the same.
    HsEntry *first_member = v1->next->child;
    ASSERT_EQ(0, o9505_apply_vcg_settings(tb.box, v1, 1, 2, &wanted, nothing_mapped));
    std::vector<std::string> sets;
    for (const SeenRequest &r : seen_requests())
        if (r.command == SNMP_MSG_SET)
            sets.push_back(seen_text(r));
    EXPECT_EQ((std::vector<std::string>{"13.3.1.4.3.1=2 ", "13.3.1.4.3.2=2 "}), sets);
    EXPECT_EQ(first_member, v1->next->child);
    // Nothing differs now: no SET at all.
    seen_requests().clear();
    ASSERT_EQ(0, o9505_apply_vcg_settings(tb.box, v1, 1, 2, &wanted, nothing_mapped));
    // Reads are still allowed, since the current values have to be fetched to find that nothing
    // differs; only a SET would be a failure.
    for (const SeenRequest &r : seen_requests())
        EXPECT_NE(SNMP_MSG_SET, r.command);

    // A mapped VCG inside the range stops everything before a write.
    wanted.granularity = 5;
    seen_requests().clear();
    // VCG 1 is free and comes before the mapped one, but it is not written either: the whole range
    // is checked first, so a refusal never leaves part of it changed.
    EXPECT_EQ(3, o9505_apply_vcg_settings(tb.box, v1, 1, 3, &wanted, vcg2_mapped));
    EXPECT_TRUE(seen_requests().empty());
    EXPECT_EQ("show_message: VCG-02 has mapped members.  Unmap them or narrow the range, then try again.",
              shown().back());

    // Granularity to VC4 on 1..4 with VCG 3's row gone: 1 and 2 rebuilt, then the abort.
    for (oid col = 3; col <= 6; col++)
        device.objects.erase(P({13, 3, 1, col, 3, 3}));
    ui_records_clear();
    // The result codes differ by cause: 0 applied, 1 range refused, 2 device failure on the way, 3
    // mapped members. A 2 means the VCGs before the failing one are already changed, as there is
    // no rollback.
    EXPECT_EQ(2, o9505_apply_vcg_settings(tb.box, v1, 1, 4, &wanted, nothing_mapped));
    EXPECT_EQ(8, v1->child_count);
    EXPECT_EQ(5, v1->type);
    EXPECT_EQ(8, v1->next->child_count);
    // VCG 3 failed before its rebuild, so it still has the 63 members of type 4.
    EXPECT_EQ(63, v1->next->next->child_count);
    EXPECT_EQ("show_message: Failure applying settings to VCG-03.  Aborting.", shown().back());
}

// --- Resets ----------------------------------------------------------------------------------

TEST_F(CardsFixture, ResetSenders)
{
    seen_requests().clear();
    // The last argument picks the kind of reset and each card kind has its own values for it: 1
    // and 0 send 3 and 2 to a b2g5 card and 2 and 1 to a PTN10G, while an 8GESW gets 2 for both.
    EXPECT_EQ(0, reset_b2g5_card(tb.box, 3, 1));
    EXPECT_EQ(0, reset_b2g5_card(tb.box, 3, 0));
    EXPECT_EQ(0, reset_gesw8_card(tb.box, 5, 1));
    EXPECT_EQ(0, reset_gesw8_card(tb.box, 5, 0));
    EXPECT_EQ(0, reset_ptn10g_card(tb.box, 4, 0));
    EXPECT_EQ(0, reset_ptn10g_card(tb.box, 4, 1));
    std::vector<std::string> sets;
    // No filter on the command here, so the list also proves that a reset sends one request and
    // reads nothing around it.
    for (const SeenRequest &r : seen_requests())
        sets.push_back(seen_text(r));
    EXPECT_EQ((std::vector<std::string>{"10.16.1.2.3=3 ", "10.16.1.2.3=2 ", "13.11.1.2.5=2 ", "13.11.1.2.5=2 ",
                                        "12.5.1.2.4=1 ", "12.5.1.2.4=2 "}),
              sets);
    // A refused SET makes the sender return 1 and show exactly one message; the six resets before
    // it showed none, or the count would be higher.
    device.set_errstat = SNMP_ERR_GENERR;
    EXPECT_EQ(1, reset_gesw8_card(tb.box, 5, 0));
    EXPECT_EQ(1u, shown().size());
}

}  // namespace
