// The generic builders, the tree rebuilds and the text checks of the card
// dialogs. Runs under ASan/LSan, so a rebuild that leaks fails the run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cards/card_framework.h"
#include "cards/tests/fake_agent.h"
#include "core/box.h"
#include "core/card.h"
#include "core/models.h"
#include "tests/support/ui_recorder.h"

namespace {

// Follows the sibling links only and does not descend into children; a null list counts as 0.
int count_list(const HsEntry *e)
{
    int n = 0;
    for (; e; e = e->next)
        ++n;
    return n;
}

// Each test gets an empty 3448 box and a cleared dialog record, so a later check that no dialog
// was shown speaks for that test alone.
class Builders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui_records_clear();
        fake_box(&box, 3448);
    }
    // Frees whatever tree the test left behind; otherwise the leak checker would blame the test
    // and not a builder.
    void TearDown() override { free_cards(&box); }
    // Gives the box a single card of the wanted model and row. It frees the earlier cards first,
    // so a Card or HsEntry pointer from a previous call is dead once this returns. Slot and unit
    // get the same number.
    Card *card_of(uint32_t model, const CardType *row, uint8_t unit)
    {
        free_cards(&box);
        fake_box(&box, model);
        Card *card = new_card(&box);
        card->card_type = row;
        card->type = static_cast<uint8_t>(row->code);
        card->slot = card->unit = unit;
        return card;
    }
    Box box;
};

// Every generic DS0 entry: no sub-levels, no peer, second peer "none".
void expect_generic_ds0(const HsEntry *e, const Card *card)
{
    EXPECT_EQ(e->card, card);
    EXPECT_EQ(e->sub, 0xff);
    EXPECT_EQ(e->aug, 0xff);
    EXPECT_EQ(e->au, 0xff);
    EXPECT_EQ(e->is_path, 0);
    EXPECT_EQ(e->ds0_kind, 1);
    EXPECT_EQ(e->child, nullptr);
    EXPECT_EQ(e->xc_read, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(e->peer[i], 0xff);
    // The two peers mark "none" differently: peer is filled with 0xff, while peer2 starts with 100
    // and has zeros after it.
    const uint8_t peer2[6] = {100, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(e->peer2, peer2, 6), 0);
}

// After the name come the first and last port, the first and last timeslot, and port_only. Ports 0
// to 0 make a row portless, and timeslots 1 to 24 give 24 entries.
const CardType am3440_ib = {0, 0, "IB", 0, 0, 1, 1, 0, build_timeslot_entries, nullptr, 0, 1, 0, 0, nullptr};
const CardType o9500_ib = {100, 100, "IB", 1, 1, 1, 1, 1, build_timeslot_entries, nullptr, 0, 1, 0, 0, nullptr};
const CardType am3440_mt1 = {3, 3, "mT1", 0, 0, 1, 24, 0, build_timeslot_entries, nullptr, 0, 0, 103, 0, nullptr};

// A portless row must put 254 in the port of its entries, while the ported IB row puts its real
// port 1 there. The timeslot number appears both in the label and in the channel.
TEST_F(Builders, TimeslotEntriesOfPortlessAndPortedRows)
{
    struct Case {
        uint32_t model;
        const CardType *row;
        int count;
        uint8_t port;
    } cases[] = {{3448, &am3440_ib, 1, 254}, {9500, &o9500_ib, 1, 1}, {3448, &am3440_mt1, 24, 254}};
    for (const Case &c : cases) {
        Card *card = card_of(c.model, c.row, 17);
        ASSERT_EQ(build_timeslot_entries(&box, card), 0);
        ASSERT_EQ(count_list(card->entries), c.count);
        int ts = c.row->first_ts;
        for (HsEntry *e = card->entries; e; e = e->next, ++ts) {
            char label[16];
            snprintf(label, sizeof label, "ts%02d", ts);
            EXPECT_STREQ(e->label, label);
            EXPECT_EQ(e->parent, nullptr);
            EXPECT_EQ(e->slot, 17);
            EXPECT_EQ(e->port, c.port);
            EXPECT_EQ(e->channel, ts);
            EXPECT_EQ(e->type, 0);
            EXPECT_EQ(e->popup, nullptr);
            expect_generic_ds0(e, card);
        }
    }
    // A successful build must not raise a dialog for any of the rows.
    EXPECT_TRUE(ui_records().empty());
}

// With port_only set, the channel repeats the port number: Port-05 of the 12FXS row has channel 5,
// while Port-05 of the FXS row has channel 1.
TEST_F(Builders, PortEntriesCarryChannelOneUnlessPortOnly)
{
    const CardType fxs = {11, 11, "FXS", 1, 12, 0, 0, 0, build_port_entries, nullptr, 0, 2, 113, 0, nullptr};
    const CardType fxs12 = {111, 111, "12FXS", 1, 12, 0, 0, 1, build_port_entries, nullptr, 0, 2, 0, 0, nullptr};
    // Only the low byte of port_only counts.
    const CardType high_byte = {11, 11, "FXS", 1, 3, 0, 0, 0x100, build_port_entries, nullptr, 0, 2, 0, 0, nullptr};
    struct Case {
        uint32_t model;
        const CardType *row;
        // The expected effect, not the raw field: 0x100 has a low byte of 0, so the third row must
        // behave like port_only 0.
        int port_only;
    } cases[] = {{3448, &fxs, 0}, {9500, &fxs12, 1}, {9550, &high_byte, 0}};
    for (const Case &c : cases) {
        Card *card = card_of(c.model, c.row, 5);
        ASSERT_EQ(build_port_entries(&box, card), 0);
        ASSERT_EQ(count_list(card->entries), c.row->last_port - c.row->first_port + 1);
        int port = c.row->first_port;
        for (HsEntry *e = card->entries; e; e = e->next, ++port) {
            char label[16];
            snprintf(label, sizeof label, "Port-%02d", port);
            EXPECT_STREQ(e->label, label);
            EXPECT_EQ(e->slot, 5);
            EXPECT_EQ(e->port, port);
            EXPECT_EQ(e->channel, c.port_only ? port : 1);
            EXPECT_EQ(e->type, 0);
            expect_generic_ds0(e, card);
        }
    }
}

TEST(PortPopups, CodesWithoutAPortDialogGetNone)
{
    // 0 and 255 are the ends of the byte that Card.type holds. Such codes must give a null popup
    // and not that of some neighbouring card.
    for (unsigned code : {5u, 28u, 43u, 44u, 45u, 46u, 0u, 255u})
        EXPECT_EQ(port_popup_for_code(code), nullptr) << code;
}

TEST_F(Builders, EmptyRangesBuildNothing)
{
    // The first number lies one above the last, 5 to 4 here and 9 to 8 for the ports, which is an
    // empty range. The builders must take it as success, with a null list and no dialog.
    const CardType no_ts = {10, 10, "RTR", 0, 0, 5, 4, 0, build_timeslot_entries, nullptr, 0, 0, 0, 0, nullptr};
    const CardType no_ports = {8, 8, "E&M", 9, 8, 0, 0, 0, build_port_entries, nullptr, 0, 0, 0, 0, nullptr};
    Card *card = card_of(3448, &no_ts, 4);
    EXPECT_EQ(build_timeslot_entries(&box, card), 0);
    EXPECT_EQ(card->entries, nullptr);
    card = card_of(3448, &no_ports, 4);
    EXPECT_EQ(build_port_entries(&box, card), 0);
    EXPECT_EQ(card->entries, nullptr);
    EXPECT_TRUE(ui_records().empty());
}

TEST_F(Builders, TimeslotsUnderAPortFollowTheTs0Rule)
{
    const CardType qe1 = {21, 21, "Q-E1", 1, 4, 1, 31, 0, build_port_entries, nullptr, 0, 0, 81, 0, nullptr};
    // A usable ts0 starts the list at ts00 with type 101, so a last_ts of 31 gives 32 entries;
    // otherwise it starts at ts01 with type 0 and gives 31. The last two cases are empty ranges, 1
    // to 0 and 0 to -1.
    struct Case {
        int ts0_usable;
        int last_ts;
        int count;
        int first;
        uint8_t type;
    } cases[] = {{1, 31, 32, 0, 101}, {0, 31, 31, 1, 0}, {0, 24, 24, 1, 0}, {0, 0, 0, 1, 0}, {1, -1, 0, 0, 101}};
    for (const Case &c : cases) {
        Card *card = card_of(3448, &qe1, 6);
        ASSERT_EQ(build_port_entries(&box, card), 0);
        // Takes the second port, so that children with a fixed port 1 instead of their parent's
        // number would be noticed.
        HsEntry *port = card->entries->next;  // Port-02
        ASSERT_EQ(add_timeslot_entries(port, c.ts0_usable, c.last_ts), 0);
        // The stored count and the real list length are kept separately, so both are checked.
        EXPECT_EQ(port->child_count, c.count);
        ASSERT_EQ(count_list(port->child), c.count);
        int ts = c.first;
        for (HsEntry *e = port->child; e; e = e->next, ++ts) {
            char label[16];
            snprintf(label, sizeof label, "ts%02d", ts);
            EXPECT_STREQ(e->label, label);
            EXPECT_EQ(e->parent, port);
            EXPECT_EQ(e->slot, 6);
            EXPECT_EQ(e->port, 2);
            EXPECT_EQ(e->channel, ts);
            EXPECT_EQ(e->type, c.type);
            expect_generic_ds0(e, card);
        }
    }
}

TEST_F(Builders, PortRebuildReplacesTheChildrenAndTheirCount)
{
    const CardType qt1 = {22, 22, "Q-T1", 1, 4, 1, 24, 0, build_port_entries, nullptr, 0, 0, 81, 0, nullptr};
    Card *card = card_of(3448, &qt1, 2);
    ASSERT_EQ(build_port_entries(&box, card), 0);
    HsEntry *port = card->entries;
    ASSERT_EQ(add_timeslot_entries(port, 0, 24), 0);
    add_timeslot_entries(port->child, 0, 3);  // a deeper level is freed too
    // Goes from 24 children up to 32 and then back to 24. A rebuild that appended would show 56
    // after the first step, and one that dropped the old children without freeing them would show
    // up as a leak.
    ASSERT_EQ(rebuild_port_timeslots(port, 1, 31), 0);
    EXPECT_EQ(port->child_count, 32);
    EXPECT_EQ(count_list(port->child), 32);
    EXPECT_EQ(port->child->type, 101);
    ASSERT_EQ(rebuild_port_timeslots(port, 0, 24), 0);
    EXPECT_EQ(port->child_count, 24);
    EXPECT_EQ(count_list(port->child), 24);
    // Rebuilding one port must leave its three sibling ports in the card's list.
    EXPECT_EQ(count_list(card->entries), 4);
}

TEST_F(Builders, CardRebuildRunsTheBuilderAgain)
{
    Card *card = card_of(3448, &am3440_mt1, 3);
    ASSERT_EQ(build_timeslot_entries(&box, card), 0);
    // Hangs children under the first timeslot, so the check below can tell a fresh entry from one
    // that was kept.
    add_timeslot_entries(card->entries, 1, 5);
    ASSERT_EQ(rebuild_card_entries(&box, card), 0);
    EXPECT_EQ(count_list(card->entries), 24);
    EXPECT_EQ(card->entries->child, nullptr);

    // Here the range comes from the arguments and not from the card type: 0 to 31 gives 32 entries
    // although the row says 1 to 24. They hang directly on the card, so their port is 254.
    ASSERT_EQ(rebuild_card_timeslots(card, 1, 31), 0);
    EXPECT_EQ(count_list(card->entries), 32);
    EXPECT_STREQ(card->entries->label, "ts00");
    EXPECT_EQ(card->entries->port, 254);
    EXPECT_EQ(card->entries->type, 101);
}

// Countdown shared with failing_calloc. Set it before the allocator is installed, as each
// successful call uses up one.
int allocations_left;
void *failing_calloc(size_t count, size_t size)
{
    // Every call from the n-th on fails.
    if (allocations_left <= 0)
        return nullptr;
    --allocations_left;
    return calloc(count, size);
}

// The builders must return 1, report the failure exactly once and keep the entries already made.
// With 5 allocations allowed, the sixth fails and five timeslots stay in the list.
TEST_F(Builders, AnAllocationFailureStopsTheBuilderWithWhatItMade)
{
    const CardType fxs = {11, 11, "FXS", 1, 12, 0, 0, 0, build_port_entries, nullptr, 0, 2, 113, 0, nullptr};
    struct Case {
        const char *name;
        int which;  // 0 timeslots, 1 ports, 2 timeslots under a port
        int made;
    } cases[] = {{"timeslots", 0, 5}, {"ports", 1, 3}, {"port timeslots", 2, 7}};
    for (const Case &c : cases) {
        ui_records_clear();
        Card *card = card_of(3448, c.which == 1 ? &fxs : &am3440_mt1, 3);
        HsEntry *port = nullptr;
        // Made before the failing allocator goes in, so the parent entry doesn't use up one of the
        // 7 allocations meant for its children.
        if (c.which == 2)
            port = NewHsEntry(card, nullptr);
        allocations_left = c.made;
        set_card_allocator(failing_calloc);
        int result = c.which == 0   ? build_timeslot_entries(&box, card)
                     : c.which == 1 ? build_port_entries(&box, card)
                                    : add_timeslot_entries(port, 0, 31);
        // Put back before any check: an ASSERT that left the test early would otherwise leave the
        // failing allocator in place for the tests after it.
        set_card_allocator(nullptr);
        EXPECT_EQ(result, 1) << c.name;
        EXPECT_EQ(count_list(port ? port->child : card->entries), c.made) << c.name;
        if (port) {
            // The count must cover just the children really linked, not the 31 that were asked
            // for.
            EXPECT_EQ(port->child_count, c.made);
        }
        ASSERT_EQ(ui_records().size(), 1u) << c.name;
        EXPECT_EQ(ui_records()[0].text, "Memory allocation error in NewHsEntry");
    }
}

// Result 0 accepts and 1 refuses. Leading spaces, a lone sign and a trailing point pass, while a
// tab, trailing spaces or a point without a digit before it do not. As "+" passes, an accepted
// text need not hold a number.
TEST(TextChecks, GainTexts)
{
    struct Case {
        const char *text;
        int result;
    } cases[] = {{"+", 0},    {"-", 0},     {"-3", 0},    {"   2.5", 0}, {"-1.", 0},   {"10", 0},
                 {"+3.0", 0}, {"", 1},      {"   ", 1},   {".5", 1},    {"1.2.3", 1}, {"1.5 ", 1},
                 {"1,5", 1},  {"--1", 1},   {"1-", 1},    {"a", 1},     {"\t1", 1}};
    for (const Case &c : cases)
        EXPECT_EQ(check_gain_text(c.text), c.result) << '"' << c.text << '"';
}

// Both parsers return 0 and store the value only for a text in range. "1FF" is 511 and fails the
// limit of 255. A hex text ends at the first space, so "7f x" reads as 127, and a "0x" prefix is
// refused.
TEST(TextChecks, DecimalAndHexTexts)
{
    struct Case {
        bool hex;
        const char *text;
        int32_t min, max;
        int result;
        int32_t value;
    } cases[] = {
        {false, "12", 0, 20, 0, 12},   {false, " -5 ", -10, 10, 0, -5}, {false, "21", 0, 20, 1, 0},
        {false, "", 0, 20, 1, 0},      {false, "1x", 0, 20, 1, 0},      {false, "99999999999", 0, 20, 1, 0},
        {true, "FF", 0, 255, 0, 255},  {true, "0a ", 0, 255, 0, 10},    {true, "1FF", 0, 255, 1, 0},
        {true, "G", 0, 255, 1, 0},     {true, "0x1", 0, 255, 1, 0},     {true, "", 0, 255, 1, 0},
        {true, "7f x", 0, 255, 0, 127},
    };
    for (const Case &c : cases) {
        int32_t value = 0;
        int result = c.hex ? parse_hex_text(c.text, c.min, c.max, &value)
                           : parse_decimal_text(c.text, c.min, c.max, &value);
        EXPECT_EQ(result, c.result) << c.text;
        // The value column means something only for accepted texts; in the refused rows its 0 is a
        // filler.
        if (result == 0) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// --- Reset senders ---------------------------------------------------------------

struct ResetCase {
    // The suffix holds the arcs after the model's prefix: table number, path, column, slot and,
    // for some cards, a final 1.
    CardResetSender sender;
    const char *name;
    uint32_t model;
    std::vector<oid> suffix;
    long value;
};

// The 9500 and 9505 rows have 100 added to the table number, as in 5 and 105, while 3448 and 9550
// keep it plain. The column can change with the model too: the em reset uses 3 on a 9500 and 2 on
// a 9505. That is why each address is spelled out and not computed.
TEST(ResetSenders, EachSendsItsObjectWhateverTheColdFlag)
{
    const ResetCase cases[] = {
        {reset_me1_card, "me1", 3448, {2, 20, 1, 5, 7}, 1},
        {reset_me1_card, "me1", 9550, {2, 20, 1, 5, 7}, 1},
        {reset_mt1_card, "mt1", 3448, {3, 17, 1, 5, 7}, 1},
        {reset_v35a_card, "v35a", 3448, {5, 6, 1, 3, 7}, 1},
        {reset_v35a_card, "v35a", 9500, {105, 6, 1, 3, 7}, 1},
        {reset_x50_card, "x50", 3448, {6, 7, 1, 2, 7}, 1},
        {reset_x50_card, "x50", 9505, {106, 7, 1, 2, 7}, 1},
        {reset_em_card, "em", 3448, {12, 4, 1, 3, 7}, 1},
        {reset_em_card, "em", 9500, {112, 4, 1, 3, 7}, 1},
        {reset_em_card, "em", 9505, {112, 4, 1, 2, 7}, 1},
        {reset_fxs_card, "fxs", 9550, {13, 6, 1, 3, 7}, 1},
        {reset_fxs_card, "fxs", 9505, {113, 6, 1, 2, 7}, 1},
        {reset_fxo_card, "fxo", 3448, {16, 6, 1, 3, 7}, 1},
        {reset_fxo_card, "fxo", 9505, {116, 6, 1, 2, 7}, 1},
        {reset_qe1_card, "qe1", 3448, {21, 20, 1, 5, 7, 1}, 1},
        {reset_qe1_card, "qe1", 9500, {121, 20, 1, 6, 7, 1}, 1},
        {reset_qe1_card, "qe1", 9505, {121, 20, 1, 6, 7, 1}, 1},
        {reset_qt1_card, "qt1", 9550, {22, 17, 1, 5, 7, 1}, 1},
        {reset_qt1_card, "qt1", 9505, {122, 17, 1, 6, 7, 1}, 1},
        {reset_mqe1_card, "mqe1", 3448, {24, 20, 1, 5, 7, 1}, 1},
        {reset_gshdsl2_card, "gshdsl2", 3448, {26, 13, 1, 5, 7}, 1},
        {reset_gshdsl2_card, "gshdsl2", 9500, {126, 13, 1, 6, 7}, 1},
        {reset_gshdsl4_card, "gshdsl4", 9505, {127, 13, 1, 6, 7}, 1},
        {reset_gshdsl4_card, "gshdsl4", 3448, {27, 13, 1, 5, 7}, 1},
        {reset_rtr_a_card, "rtr_a", 3448, {30, 2, 1, 4, 7}, 1},
        {reset_rtb8_card, "rtb8", 3448, {33, 2, 1, 4, 7}, 1},
        {reset_rtb8_card, "rtb8", 9500, {133, 2, 1, 4, 7}, 1},
        {reset_tri_e1_card, "tri_e1", 9550, {39, 20, 1, 5, 7, 1}, 1},
        {reset_tri_t1_card, "tri_t1", 9505, {140, 17, 1, 6, 7, 1}, 1},
        {reset_tdmoe_card, "tdmoe", 3448, {51, 10, 1, 4, 7}, 1},
        {reset_tdmoe_card, "tdmoe", 9505, {151, 10, 1, 4, 7}, 1},
        {reset_dbra_card, "dbra", 3448, {52, 6, 1, 2, 7}, 1},
        {reset_dbra_card, "dbra", 9500, {152, 6, 1, 2, 7}, 1},
        {reset_eca_card, "eca", 3448, {56, 4, 1, 2, 7}, 2},
        {reset_eca_card, "eca", 9550, {56, 4, 1, 2, 7}, 2},
        {reset_abra_card, "abra", 3448, {58, 3, 1, 2, 7}, 2},
    };
    ui_records_clear();
    for (const ResetCase &c : cases) {
        // Both flag values are compared with the same expected request, so a sender that began to
        // act on the flag would fail here.
        for (int cold = 0; cold <= 1; ++cold) {
            // Taken anew for each pass, since the check below expects exactly one request in its
            // record.
            FakeAgent &agent = use_fake_agent();
            Box box;
            fake_box(&box, c.model);
            EXPECT_EQ(c.sender(&box, 7, cold), 0) << c.name;
            ASSERT_EQ(agent.seen.size(), 1u) << c.name;
            EXPECT_EQ(agent.seen[0].command, SNMP_MSG_SET);
            ASSERT_EQ(agent.seen[0].vars.size(), 1u);
            // With an empty list p_oid gives just the model's prefix, to which the case's own arcs
            // are added.
            std::vector<oid> want = p_oid(c.model, {});
            want.insert(want.end(), c.suffix.begin(), c.suffix.end());
            EXPECT_EQ(oid_string(agent.seen[0].vars[0].name), oid_string(want)) << c.name << " " << c.model;
            EXPECT_EQ(agent.seen[0].vars[0].value, c.value) << c.name;
        }
    }
    stop_fake_agent();
    EXPECT_TRUE(ui_records().empty());
}

// Status -2 must lead to the timeout text and 5 to the SNMP error text. In both cases the sender
// returns 1 and shows one dialog, so its caller need not report the failure again.
TEST(ResetSenders, AFailedSetIsReportedOnce)
{
    struct Case {
        long status;
        const char *text;
    } cases[] = {
        {-2, "!!Communication Error\r\n\r\n\r\nA communication timeout occurred with 127.0.0.1 while sending reset "
             "command.\r\n\r\nVerify network connection.\r\n \r\n"},
        {5, "!!SNMP Error\r\n\r\n\r\nA SNMP error occurred while sending reset command.\r\n\r\nSNMP error: Generic "
            "Error\r\n\r\nEnsure all registered cards are installed and functioning.\r\n "},
    };
    for (const Case &c : cases) {
        ui_records_clear();
        FakeAgent &agent = use_fake_agent();
        // Makes the first request fail, which is the only one a reset sends.
        agent.fail_request = 1;
        agent.fail_status = c.status;
        Box box;
        fake_box(&box, 3448);
        EXPECT_EQ(reset_fxs_card(&box, 3, 1), 1);
        ASSERT_EQ(ui_records().size(), 1u);
        EXPECT_EQ(ui_records()[0].kind, "main_error_dialog");
        EXPECT_EQ(ui_records()[0].text, c.text);
    }
    stop_fake_agent();
}

TEST(CardTables, AddressOfCardAndPortRows)
{
    Box box;
    fake_box(&box, 9500);
    // The 1 after 13 asks for the model's base, so a 9500 uses 113. The {2} near the end is a
    // fixed arc placed after the index.
    const CardTable port_table = {13, 1, {5}, 1, INDEX_ENTRY_PORT, {2}, 1};
    Card card = {};
    card.slot = 4;
    // Card and entry get different slots, 4 and 9, to show that INDEX_ENTRY_PORT takes the slot
    // from the entry.
    HsEntry entry = {};
    entry.slot = 9;
    entry.port = 3;
    unsigned long index[4];
    int n = card_table_index(&port_table, &card, &entry, index);
    // Just slot 9 and port 3; the fixed arc 2 belongs to the table and is not counted in the
    // index.
    ASSERT_EQ(n, 2);
    int column_index = 0;
    int length = card_table_oid(&box, &port_table, index, n, &column_index);
    // Eight prefix arcs plus 113, 5, 1, column, 9, 3 and 2. The column comes after three of these,
    // hence position 8 + 3.
    ASSERT_EQ(length, 8 + 7);
    EXPECT_EQ(column_index, 8 + 3);
    // The column arc is the caller's to fill, so one built address can serve several columns.
    box.oid[column_index] = 6;
    EXPECT_EQ(oid_string(std::vector<oid>(box.oid, box.oid + length)), oid_string(p_oid(9500, {113, 5, 1, 6, 9, 3, 2})));

    // A 0 in the second field leaves the table number alone: it stays 21 even on a 9500.
    // INDEX_CARD_SLOT needs no entry, so null is passed, and the index is the card's slot 4.
    const CardTable card_table = {21, 0, {1, 7, 2}, 3, INDEX_CARD_SLOT, {}, 0};
    n = card_table_index(&card_table, &card, nullptr, index);
    ASSERT_EQ(n, 1);
    length = card_table_oid(&box, &card_table, index, n, &column_index);
    box.oid[column_index] = 12;
    EXPECT_EQ(oid_string(std::vector<oid>(box.oid, box.oid + length)), oid_string(p_oid(9500, {21, 1, 7, 2, 1, 12, 4})));
}

}  // namespace
