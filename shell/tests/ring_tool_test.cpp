// The ring tool's logic against hand-built cards and fake device
// operations: the enable rules, the one-way map sequences of Bypass and
// Drop, UnMap, the missing channel type, a failed leg, the loopback
// question, port-only cards, the strip's hit test and range word, the
// classification of ring timeslots and the latched painting reads.
#include <gtest/gtest.h>

#include "shell/map_edit.h"
#include "shell/path_list.h"
#include "shell/printing.h"
#include "shell/alarm_summary.h"
#include "shell/ring_tool.h"
#include "shell/shell_state.h"
#include "shell/tests/map_fixture.h"

// Defined outside the unnamed namespace so that other translation units can refer to them. The
// bypass test expects to find 1 in map_modified after a write.
int map_modified;
int activation_pending;

namespace {

// East in slot 1 and West in slot 2 have two ports of 8 timeslots, Drop in slot 3 has one.
// Recorded calls name endpoints as slot.port.timeslot, so 3.1.5 is timeslot 5 of the drop card.
struct RingFixture : MapFixture {
    Card *east_card, *west_card, *drop_card;
    RingFixture(int drop_kind = CARD_CHANNEL_ANY)
    {
        box->multicast_1n = 1;
        // confirm_loopback is a global that the loopback test sets to its own function, so each
        // fixture starts by removing it.
        confirm_loopback = nullptr;
        east_card = e1_card(1, 2, 8);
        west_card = e1_card(2, 2, 8);
        drop_card = e1_card(3, 1, 8, drop_kind);
        // Needed because an unread endpoint counts as mapped: without this, the runs would be
        // reported as taken.
        mark_read(box->cards);
        ring_clear_read_latch();
    }
    // Marks the given card and all cards after it in the list, not just the one passed in. Tests
    // that add a card later call it again for that card.
    void mark_read(Card *c)
    {
        for (; c; c = c->next)
            for (HsEntry *p = c->entries; p; p = p->next) {
                // The port itself is marked too, because on a card without timeslots the port is
                // the endpoint.
                p->xc_read = 1;
                for (HsEntry *e = p->child; e; e = e->next)
                    e->xc_read = 1;
            }
    }
    // Port and timeslot are numbered from 1 here, while child_at counts from 0.
    HsEntry *ts(Card *c, int port, int n)
    {
        HsEntry *p = child_at(c->entries, port - 1);
        return child_at(p->child, n - 1);
    }
    // Ranges are timeslot numbers with both ends included, and -1, -1 stands for no selection. The
    // run starts are the first timeslots of each card's first port; tests that need another side
    // overwrite the field afterwards.
    RingAction action(int low, int high, int dlow, int dhigh, int data = 1, int voice = 0)
    {
        // Filled by position. The struct ends with voice and then data, the reverse of this
        // function's last two parameters.
        RingAction a = {box->cards,
                        ring_first_timeslot(east_card->entries),
                        ring_first_timeslot(west_card->entries),
                        ring_first_timeslot(drop_card->entries),
                        low,
                        high,
                        dlow,
                        dhigh,
                        voice,
                        data};
        return a;
    }
};

TEST(ring_tool, controls_follow_ranges_mapping_and_the_drop_card)
{
    // A RingRun holds its first endpoint, the count and the mapped flag. The first endpoint is
    // left null because the enable rules are tested on count and flag alone.
    RingRun none = {nullptr, 0, 0}, five = {nullptr, 5, 0}, five_mapped = {nullptr, 5, 1}, four = {nullptr, 4, 0};
    struct Case {
        // The first three fields say whether a side is present. A voice drop card turns voice on
        // although the choice is data, and locks the radios. In the last row no drop side is
        // present, so the card kind has no effect and the choice stands.
        int east, west, drop, drop_kind, voice_choice;
        RingRun e, w, d;
        int data_on, voice_on, radios, bypass, drop_on;
    } cases[] = {
        // Bypass needs both sides, equal non-zero counts, nothing mapped.
        {1, 1, 0, 0, 0, five, five, none, 1, 0, 1, 1, 0},
        {1, 0, 0, 0, 0, five, five, none, 1, 0, 1, 0, 0},
        {1, 1, 0, 0, 0, none, none, none, 1, 0, 1, 0, 0},
        {1, 1, 0, 0, 0, five, four, none, 1, 0, 1, 0, 0},
        {1, 1, 0, 0, 0, five, five_mapped, none, 1, 0, 1, 0, 0},
        // Drop also needs the drop run of the same count, unmapped.
        {1, 1, 1, 0, 0, five, five, four, 1, 0, 1, 1, 0},
        {1, 1, 1, 0, 0, five, five, five_mapped, 1, 0, 1, 1, 0},
        {1, 1, 1, 0, 1, five, five, five, 0, 1, 1, 1, 1},
        // A drop card of one channel kind forces its radio.
        {1, 1, 1, CARD_CHANNEL_VOICE, 0, five, five, five, 0, 1, 0, 1, 1},
        {1, 1, 1, CARD_CHANNEL_DATA, 1, five, five, five, 1, 0, 0, 1, 1},
        {1, 1, 0, CARD_CHANNEL_VOICE, 0, five, five, none, 1, 0, 1, 1, 0},
    };
    // A drop run of 4 against ring runs of 5 disables Drop but leaves Bypass enabled, since Bypass
    // looks at the two ring sides alone.
    for (const Case &c : cases) {
        RingControlsInput in = {c.east, c.west, c.drop, c.drop_kind, c.voice_choice, c.e, c.w, c.d};
        RingControls r = ring_controls(in);
        // The trace lasts until the end of the loop body, so every check below it is reported with
        // the inputs of its row.
        SCOPED_TRACE(testing::Message() << "east " << c.east << " west " << c.west << " drop " << c.drop
                                        << " kind " << c.drop_kind << " counts " << c.e.count << "/" << c.w.count
                                        << "/" << c.d.count);
        EXPECT_EQ(r.data_on, c.data_on);
        EXPECT_EQ(r.voice_on, c.voice_on);
        EXPECT_EQ(r.radios_enabled, c.radios);
        EXPECT_EQ(r.bypass, c.bypass);
        EXPECT_EQ(r.drop, c.drop_on);
    }
}

TEST(ring_tool, runs_count_by_timeslot_number_and_unknown_counts_as_mapped)
{
    RingFixture f;
    HsEntry *first = ring_first_timeslot(f.east_card->entries);
    RingRun r = ring_run_in_range(first, 1, 5);
    EXPECT_EQ(r.first, f.ts(f.east_card, 1, 1));
    EXPECT_EQ(r.count, 5);
    EXPECT_EQ(r.mapped, 0);
    // The range may go past the end of the port: 7 to 20 on 8 timeslots gives the run 7, 8.
    r = ring_run_in_range(first, 7, 20);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.first->channel, 7);
    EXPECT_EQ(ring_run_in_range(first, -1, -1).count, 0);
    // One mapped timeslot marks the whole run as mapped. Timeslot 3 lies in 1 to 5 but not in 4 to
    // 5, so the shorter run is still free.
    set_ds0_peer(f.ts(f.east_card, 1, 3), f.ts(f.west_card, 1, 3));
    EXPECT_EQ(ring_run_in_range(first, 1, 5).mapped, 1);
    EXPECT_EQ(ring_run_in_range(first, 4, 5).mapped, 0);
    // Timeslot 4 has no peer, but with its mapping unread the run must not be offered as free.
    f.ts(f.east_card, 1, 4)->xc_read = 0;
    EXPECT_EQ(ring_run_in_range(first, 4, 5).mapped, 1);
}

TEST(ring_tool, bypass_writes_two_one_way_maps_of_the_run)
{
    RingFixture f;
    EXPECT_EQ(ring_bypass(f.action(1, 5, -1, -1)), 0);
    // Each entry reads source->destination, then k for the channel type (1 data, 2 voice), n for
    // the count and o for one-way. The run goes out as one command per direction.
    std::vector<std::string> want = {"raw 2.1.1->1.1.1 k1 n5 o1", "raw 1.1.1->2.1.1 k1 n5 o1"};
    EXPECT_EQ(op_calls(), want);
    EXPECT_EQ(map_modified, 1);
    // Writing resets xc_read on the timeslots concerned, so their mapping is read again before it
    // is relied on. Timeslot 6 lies just outside the run and keeps its flag.
    EXPECT_EQ(f.ts(f.east_card, 1, 1)->xc_read, 0);
    EXPECT_EQ(f.ts(f.west_card, 1, 5)->xc_read, 0);
    EXPECT_EQ(f.ts(f.west_card, 1, 6)->xc_read, 1);
}

TEST(ring_tool, drop_writes_three_legs_in_order_with_voice)
{
    RingFixture f;
    // Ring timeslots 2 to 4 are paired in order with drop timeslots 5 to 7. The legs form a loop
    // of East to West, West to Drop and Drop to East, each written as one command of 3.
    EXPECT_EQ(ring_drop(f.action(2, 4, 5, 7, 0, 1)), 0);
    std::vector<std::string> want = {"raw 1.1.2->2.1.2 k2 n3 o1", "raw 2.1.2->3.1.5 k2 n3 o1",
                                     "raw 3.1.5->1.1.2 k2 n3 o1"};
    EXPECT_EQ(op_calls(), want);
}

TEST(ring_tool, a_failed_leg_does_not_stop_the_others_and_is_reported)
{
    RingFixture f;
    // Makes the second device call fail. That is the leg from West to Drop, and the third leg must
    // still be sent.
    op_fail_at() = 2;
    EXPECT_EQ(ring_drop(f.action(1, 2, 1, 2)), 1);
    EXPECT_EQ(op_calls().size(), 3u);
    // ASSERT, because calling back() on an empty list below would be undefined.
    ASSERT_FALSE(ui_records().empty());
    EXPECT_EQ(ui_records().back().text,
              "Drop incomplete. Written: West from East, East from Drop. Failed: Drop from West.");
}

// Each failed leg was reported by the device operation; the "incomplete"
// message is only for a ring left half configured: some legs written and
// some failed. Every leg failed, or every leg written, adds nothing.
TEST(ring_tool, incomplete_only_when_some_legs_were_written_and_some_failed)
{
    struct Case {
        const char *name;
        int drop;  // the Drop button, else Bypass
        // Legs are numbered from 1 in the order they are sent.
        std::vector<int> fail_at;
        // The expected messages in order, without the read-back message, which the loop below adds
        // after each "map failed".
        std::vector<std::string> texts;
    } cases[] = {
        {"bypass, all written", 0, {}, {}},
        {"bypass, both failed", 0, {1, 2}, {"map failed", "map failed"}},
        {"bypass, second failed", 0, {2}, {"map failed", "Bypass incomplete. Written: East from West. Failed: West from East."}},
        {"drop, all failed", 1, {1, 2, 3}, {"map failed", "map failed", "map failed"}},
        {"drop, first failed", 1, {1},
         {"map failed", "Drop incomplete. Written: Drop from West, East from Drop. Failed: West from East."}},
        {"drop, two failed", 1, {1, 3},
         {"map failed", "map failed", "Drop incomplete. Written: Drop from West. Failed: West from East, East from Drop."}},
    };
    for (const Case &c : cases) {
        RingFixture f;
        // Static so that the lambda can use it without a capture: only a lambda that captures
        // nothing converts to a plain function pointer. It is assigned anew for each case.
        static std::vector<int> failing;
        failing = c.fail_at;
        f.ops.set_map_entry_raw = [](Box *b, uint8_t ss, uint8_t sp, uint8_t st, uint8_t ds, uint8_t dp, uint8_t dt,
                                     ChannelType kind, uint8_t count, int one_way) {
            // The call is recorded before the failure is decided, so the size of the call list is
            // the number of the current leg. On the first call it is 1.
            fake_set_raw(b, ss, sp, st, ds, dp, dt, kind, count, one_way);
            for (int n : failing)
                if ((int)op_calls().size() == n) {
                    // The failing operation shows its own message, so the ring tool need not
                    // report a single failed leg again.
                    show_error("map failed");
                    return 1;
                }
            return 0;
        };
        RingAction a = f.action(1, 2, 1, 2);
        // One failed leg is enough for a result of 1, however many others were written.
        EXPECT_EQ(c.fail_at.empty() ? 0 : 1, c.drop ? ring_drop(a) : ring_bypass(a)) << c.name;
        EXPECT_EQ(op_calls().size(), c.drop ? 3u : 2u) << c.name;
        std::vector<std::string> texts, want;
        for (const UiRecord &r : ui_records())
            texts.push_back(r.text);
        // Each failed command is read back, and the device (unchanged here)
        // is reported as such right after the failure.
        for (const std::string &t : c.texts) {
            // For "bypass, both failed" this gives four messages: failure, read-back, failure,
            // read-back. There is no "incomplete" line, as nothing was written.
            want.push_back(t);
            if (t == "map failed")
                want.push_back("After the failed command the device reports that nothing was changed.");
        }
        EXPECT_EQ(texts, want) << c.name;
    }
}

TEST(ring_tool, no_channel_type_maps_nothing)
{
    RingFixture f;
    // With neither data nor voice chosen the action stops before the first device call, so it
    // counts as failed and leaves the map as it was.
    EXPECT_EQ(ring_bypass(f.action(1, 5, -1, -1, 0, 0)), 1);
    EXPECT_TRUE(op_calls().empty());
    ASSERT_FALSE(ui_records().empty());
    EXPECT_EQ(ui_records()[0].text, "Unable to map. Channel type not selected");
}

TEST(ring_tool, east_and_west_on_one_port_ask_before_the_loopback)
{
    for (int answer : {0, 1}) {
        RingFixture f;
        // Static for the same reason as any variable used by a lambda without captures. Both are
        // set again on each pass.
        static int asked, given;
        asked = 0, given = answer;
        // The comma expression counts the question first and then returns the chosen answer.
        confirm_loopback = [] { return asked++, given; };
        RingAction a = f.action(1, 2, -1, -1);
        // Both sides now start at the same timeslot, so the map would loop the port back to
        // itself.
        a.west = a.east;
        ring_bypass(a);
        // The question comes once per action, not once per leg. Yes lets both legs through and no
        // sends nothing.
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(op_calls().size(), answer ? 2u : 0u);
    }
}

TEST(ring_tool, mismatched_counts_and_missing_sides_map_nothing)
{
    RingFixture f;
    RingAction a = f.action(7, 12, 1, 2);  // 2 ring timeslots (7, 8) against 2 drop ones
    // Without a drop side the two drop legs are skipped, which is not an error: the result is 0
    // and the East to West leg is still written.
    a.drop = nullptr;
    EXPECT_EQ(ring_drop(a), 0);
    std::vector<std::string> want = {"raw 1.1.7->2.1.7 k1 n2 o1"};
    EXPECT_EQ(op_calls(), want);
    // Empties the record so that the count below belongs to the second action alone.
    op_calls().clear();
    a = f.action(1, 3, 1, 2);  // 3 against 2: the drop legs do nothing
    ring_drop(a);
    EXPECT_EQ(op_calls().size(), 1u);
}

TEST(ring_tool, unmap_clears_the_runs_in_the_range)
{
    RingFixture f;
    // The peers are set in both directions, as a bypass would leave them. The first argument is
    // the endpoint that is fed, the second is its source.
    set_ds0_peer(f.ts(f.east_card, 1, 2), f.ts(f.west_card, 1, 2));
    set_ds0_peer(f.ts(f.west_card, 1, 2), f.ts(f.east_card, 1, 2));
    // The clear covers the whole range on each side, so n is 2 although timeslot 3 was not mapped.
    EXPECT_EQ(ring_unmap_ring(f.action(2, 3, -1, -1)), 0);
    EXPECT_EQ(ring_unmap_drop(f.action(2, 3, 4, 4)), 0);
    std::vector<std::string> want = {"clear 1.1.2 n2", "clear 2.1.2 n2", "clear 3.1.4 n1"};
    EXPECT_EQ(op_calls(), want);
    op_calls().clear();
    // An empty drop range is no failure: the result is 0 and no command is sent.
    EXPECT_EQ(ring_unmap_drop(f.action(2, 3, -1, -1)), 0);
    EXPECT_TRUE(op_calls().empty());
}

TEST(ring_tool, a_port_only_card_serves_its_ports_as_timeslots)
{
    RingFixture f;
    Card *fxs = f.voice_card(4, 6);
    f.mark_read(fxs);
    // Runs are found by channel number, so each port needs one before a range can match it.
    for (HsEntry *p = fxs->entries; p; p = p->next)
        p->channel = p->port;  // as the builder numbers whole ports
    // These ports have no children, so the search for the first timeslot returns the first port
    // itself.
    HsEntry *first = ring_first_timeslot(fxs->entries);
    EXPECT_EQ(first, fxs->entries);
    RingRun r = ring_run_in_range(first, 2, 4);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.first->port, 2);
    // Ring timeslots 1 to 3 are dropped to ports 2 to 4 as voice.
    RingAction a = f.action(1, 3, 2, 4, 0, 1);
    a.drop = first;
    ring_drop(a);
    // A block command covers consecutive timeslots of one port. Here each drop endpoint is on a
    // port of its own, so both drop legs are split into single maps, while the ring leg stays one
    // command of 3: 1 + 3 + 3 = 7 calls.
    std::vector<std::string> want = {"raw 1.1.1->2.1.1 k2 n3 o1", "raw 2.1.1->4.2.2 k2 n1 o1",
                                     "raw 2.1.2->4.3.3 k2 n1 o1", "raw 2.1.3->4.4.4 k2 n1 o1",
                                     "raw 4.2.2->1.1.1 k2 n1 o1", "raw 4.3.3->1.1.2 k2 n1 o1",
                                     "raw 4.4.4->1.1.3 k2 n1 o1"};
    EXPECT_EQ(op_calls(), want);
}

TEST(ring_tool, combos_offer_ds0_cards)
{
    RingFixture f;
    Card *fxs = f.voice_card(4, 2);
    Card *stm = f.path_card(5, 2);
    Card *empty = f.card(6, &f.ds0_type);
    EXPECT_EQ(ring_card_offered(f.east_card, 1), 1);
    // With 1 as the second argument a card whose ports have no timeslots is refused; with 0 it is
    // offered.
    EXPECT_EQ(ring_card_offered(fxs, 1), 0);
    EXPECT_EQ(ring_card_offered(fxs, 0), 1);
    EXPECT_EQ(ring_card_offered(stm, 0), 0);  // its first endpoint, below the port, is a path
    // A card without endpoints is left out even under the looser rule.
    EXPECT_EQ(ring_card_offered(empty, 0), 0);
    char text[RING_TEXT_MAX + 1];
    ring_card_text(f.box, f.east_card, text);
    EXPECT_STREQ(text, "A: QE1");
    static const char long_name[] = "A card name far longer than a combo box may show";
    f.east_card->name = long_name;
    ring_card_text(f.box, f.east_card, text);
    // Long names are cut to RING_TEXT_MAX characters. The buffer has one more for the terminator.
    EXPECT_EQ(strlen(text), (size_t)RING_TEXT_MAX);
}

TEST(ring_tool, strip_hit_test_and_range_word)
{
    // The cell is (x - 4) / w, held between 0 and 254. With w = 19, x = 22 gives 18 / 19 = 0 and x
    // = 23 gives 19 / 19 = 1. A width of 0 gives cell 0 instead of a division by zero.
    struct Hit {
        int x, w, cell;
    } hits[] = {{0, 19, 0}, {-40, 19, 0}, {3, 19, 0}, {4, 19, 0}, {22, 19, 0}, {23, 19, 1},
                {4 + 19 * 31, 19, 31}, {100000, 19, 254}, {10, 0, 0}};
    for (const Hit &h : hits)
        EXPECT_EQ(tsi_cell_at(h.x, h.w), h.cell) << h.x;
    // The low byte holds the smaller cell and the next byte the larger, whichever end the drag
    // began at: 2 and 5 give 0x0502.
    EXPECT_EQ(tsi_range_word(5, 2), 2u | 5u << 8);
    EXPECT_EQ(tsi_range_word(2, 5), 2u | 5u << 8);
    // No selection sets both bytes to 0xff, which the split turns back into -1. The limit of 254
    // on cells keeps a real cell from looking like that.
    EXPECT_EQ(tsi_range_word(-1, -1), 0xffffu);
    int low, high;
    tsi_range_split(tsi_range_word(3, 9), &low, &high);
    EXPECT_EQ(low, 3);
    EXPECT_EQ(high, 9);
    tsi_range_split(tsi_range_word(-1, -1), &low, &high);
    EXPECT_EQ(low, -1);
    EXPECT_EQ(high, -1);
}

TEST(ring_tool, classification_of_ring_timeslots)
{
    RingFixture f;
    Card *third = f.e1_card(5, 1, 8);
    f.mark_read(third);
    // The classifier compares a peer with the port that this timeslot belongs to. That decides
    // to_drop, not whether the timeslot counts as dropped.
    HsEntry *drop_first = ring_first_timeslot(f.drop_card->entries);
    auto e = [&](int n) { return f.ts(f.east_card, 1, n); };
    auto w = [&](int n) { return f.ts(f.west_card, 1, n); };
    auto d = [&](int n) { return f.ts(f.drop_card, 1, n); };
    // 1 idle; 2 bypass; 3 dropped to the drop port; 4 reversed to the drop
    // port; 5 dropped to a third card; 6 East mapped elsewhere (X).
    set_ds0_peer(e(2), w(2));
    set_ds0_peer(w(2), e(2));
    // The loop for timeslot 3: West is fed from East, drop 6 from West and East from drop 6.
    // Timeslot 4 is the same loop the other way round, through drop 7.
    set_ds0_peer(w(3), e(3));
    set_ds0_peer(d(6), w(3));
    set_ds0_peer(e(3), d(6));
    set_ds0_peer(e(4), w(4));
    set_ds0_peer(d(7), e(4));
    set_ds0_peer(w(4), d(7));
    // This timeslot is on a card that is not the chosen drop card. Ring timeslot 5 therefore
    // counts as dropped, with t as its peer, but with to_drop 0.
    HsEntry *t = f.ts(third, 1, 2);
    set_ds0_peer(w(5), e(5));
    set_ds0_peer(t, w(5));
    set_ds0_peer(e(5), t);
    // East is fed from t while West has no mapping, so no loop closes and the state is RING_OTHER.
    set_ds0_peer(e(6), t);
    struct Case {
        int n;
        RingSlotState state;
        HsEntry *peer;
        int to_drop;
    } cases[] = {{1, RING_IDLE, nullptr, 0},           {2, RING_BYPASS, nullptr, 0},
                 {3, RING_DROPPED, d(6), 1},           {4, RING_DROPPED_REVERSED, d(7), 1},
                 {5, RING_DROPPED, t, 0},              {6, RING_OTHER, nullptr, 0}};
    for (const Case &c : cases) {
        RingSlotView v = ring_classify(f.box->cards, e(c.n), w(c.n), drop_first);
        EXPECT_EQ(v.state, c.state) << c.n;
        EXPECT_EQ(v.peer, c.peer) << c.n;
        EXPECT_EQ(v.to_drop, c.to_drop) << c.n;
    }
    // A single unread side is enough for RING_UNKNOWN, although both timeslots were idle before.
    e(1)->xc_read = 0;
    EXPECT_EQ(ring_classify(f.box->cards, e(1), w(1), drop_first).state, RING_UNKNOWN);
    char label[32];
    ring_drop_label(f.box, t, label);
    EXPECT_STREQ(label, "1,1,2");
    // Without a port the middle number is left out of the label, so 1,1,2 becomes 1,2.
    t->port = EP_NO_PORT;
    ring_drop_label(f.box, t, label);
    EXPECT_STREQ(label, "1,2");
}

// Dropped means West into the peer and the peer into East (or, reversed,
// East into the peer and the peer into West): a drop timeslot fed from
// anywhere else, or from nowhere, leaves the ring timeslot an "other" (X).
TEST(ring_tool, a_drop_not_fed_from_the_ring_is_not_dropped)
{
    RingFixture f;
    Card *third = f.e1_card(5, 1, 8);
    f.mark_read(third);
    HsEntry *drop_first = ring_first_timeslot(f.drop_card->entries);
    HsEntry *e = f.ts(f.east_card, 1, 3), *w = f.ts(f.west_card, 1, 3), *d = f.ts(f.drop_card, 1, 6);
    HsEntry *elsewhere = f.ts(third, 1, 2);
    struct Case {
        const char *name;
        int reversed;
        // The two ring connections are the same for all cases of one direction, so this source
        // alone decides the result.
        HsEntry *drop_fed_from;  // null: the drop timeslot is unmapped
        RingSlotState state;
    } cases[] = {
        {"fed from West", 0, w, RING_DROPPED},
        {"fed from East", 0, e, RING_OTHER},
        {"fed from a third card", 0, elsewhere, RING_OTHER},
        {"fed from nothing", 0, nullptr, RING_OTHER},
        {"reversed, fed from East", 1, e, RING_DROPPED_REVERSED},
        {"reversed, fed from West", 1, w, RING_OTHER},
        {"reversed, fed from a third card", 1, elsewhere, RING_OTHER},
        {"reversed, fed from nothing", 1, nullptr, RING_OTHER},
    };
    // All cases share one fixture. Each sets the feeds of East, West and the drop timeslot again,
    // so nothing is left over from the case before.
    for (const Case &c : cases) {
        if (!c.reversed) {
            set_ds0_peer(w, e);  // West from East
            set_ds0_peer(e, d);  // East from the drop
        } else {
            set_ds0_peer(e, w);  // East from West
            set_ds0_peer(w, d);  // West from the drop
        }
        if (c.drop_fed_from)
            set_ds0_peer(d, c.drop_fed_from);
        else
            set_ds0_unmapped(d);
        RingSlotView v = ring_classify(f.box->cards, e, w, drop_first);
        EXPECT_EQ(v.state, c.state) << c.name;
        // A timeslot classed as RING_OTHER gives no peer, even though one ring side is in fact fed
        // from the drop timeslot.
        HsEntry *want_peer = c.state == RING_OTHER ? nullptr : d;
        EXPECT_EQ(v.peer, want_peer) << c.name;
        EXPECT_EQ(v.to_drop, want_peer ? 1 : 0) << c.name;
    }
}

TEST(ring_tool, painting_reads_are_latched_after_a_failure)
{
    RingFixture f;
    // Undoes the marking done by the fixture, so that every timeslot has to be read.
    for (Card *c = f.box->cards; c; c = c->next)
        for (HsEntry *p = c->entries; p; p = p->next)
            for (HsEntry *e = p->child; e; e = e->next)
                e->xc_read = 0;
    // The key is slot, port and timeslot, and the value starts with those of the peer. These two
    // entries feed 1.1.1 and 2.1.1 from each other, which the classifier must later show as a
    // bypass.
    fake_xc().peers[{1, 1, 1}] = {2, 1, 1, 1};
    fake_xc().peers[{2, 1, 1}] = {1, 1, 1, 1};
    HsEntry *east = ring_first_timeslot(f.east_card->entries), *west = ring_first_timeslot(f.west_card->entries);
    ring_read_endpoints(f.box->cards, east, west, ring_first_timeslot(f.drop_card->entries));
    // Only the port of each given timeslot is read, 8 on each side. The second ports of East and
    // West are left alone, and peers already covered are not read twice.
    EXPECT_EQ(fake_xc().reads.size(), 8u + 8u + 8u);
    EXPECT_EQ(ring_classify(f.box->cards, east, west, nullptr).state, RING_BYPASS);

    // A second fixture starts with the latch cleared and with fresh counts of reads and messages.
    RingFixture g;
    for (Card *c = g.box->cards; c; c = c->next)
        for (HsEntry *p = c->entries; p; p = p->next)
            for (HsEntry *e = p->child; e; e = e->next)
                e->xc_read = 0;
    fake_xc().fail = 1;
    HsEntry *e2 = ring_first_timeslot(g.east_card->entries), *w2 = ring_first_timeslot(g.west_card->entries);
    // The first read fails and sets the latch, which stops the rest of this pass and the whole
    // second pass. Repeated painting thus gives one message instead of one per timeslot.
    ring_read_endpoints(g.box->cards, e2, w2, nullptr);
    ring_read_endpoints(g.box->cards, e2, w2, nullptr);
    EXPECT_EQ(fake_xc().reads.size(), 1u);
    EXPECT_EQ(ui_records().size(), 1u);
    EXPECT_EQ(ring_read_latched(), 1);
    ring_clear_read_latch();
    // Clearing the latch allows one new attempt. It fails as well, so the total becomes 2.
    ring_read_endpoints(g.box->cards, e2, w2, nullptr);
    EXPECT_EQ(fake_xc().reads.size(), 2u);
}

TEST(printing, page_rectangle)
{
    // The metrics are resolution, printable size and paper size, each across then down. In the
    // non-empty cases the picture is 6 inches wide and starts 1 inch from the left and 3/4 inch
    // from the top of the paper. Positions count from the printable area: 600 - 150 = 450 and 450
    // - 150 = 300 in the first row.
    struct Case {
        PrinterMetrics m;
        int bw, bh;
        PrintRect r;
    } cases[] = {
        // 600 dpi letter with quarter-inch margins: 2:1 prints 6 x 3 inches.
        {{600, 600, 4800, 6300, 5100, 6600}, 800, 400, {450, 300, 3600, 1800}},
        // Unequal resolutions keep the proportions on paper (6 x 3 inches).
        {{300, 600, 2400, 6300, 2550, 6600}, 800, 400, {225, 300, 1800, 1800}},
        // A tall window; large sizes do not overflow.
        {{1200, 1200, 9600, 12600, 10200, 13200}, 30000, 40000, {900, 600, 7200, 9600}},
        // No margins.
        {{72, 72, 612, 792, 612, 792}, 722, 634, {72, 54, 432, 379}},
        {{600, 600, 4800, 6300, 5100, 6600}, 0, 400, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        // The height follows the window's proportions: without margins, 432 * 634 / 722 = 379.3
        // gives 379. A window width of 0 gives an empty rectangle instead of a division by zero.
        PrintRect r = print_page_rect(c.m, c.bw, c.bh);
        EXPECT_EQ(r.left, c.r.left) << c.bw << "x" << c.bh;
        EXPECT_EQ(r.top, c.r.top);
        EXPECT_EQ(r.width, c.r.width);
        EXPECT_EQ(r.height, c.r.height);
    }
}

TEST(alarm_summary, refresh_delay_field)
{
    // A number is held between 1 and 86400, even one too long for an integer. Text that is empty,
    // null, negative or has any other character in it, such as "5x", keeps the old delay.
    struct Case {
        const char *text;
        int old_delay, delay;
    } cases[] = {{"0", 30, 1},       {"90000", 30, 86400}, {"86400", 30, 86400}, {"abc", 30, 30},
                 {"", 30, 30},       {"-5", 30, 30},       {"12", 30, 12},       {"99999999999999999999", 7, 86400},
                 {"5x", 30, 30},     {nullptr, 9, 9},      {"1", 30, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(parse_refresh_delay(c.text, c.old_delay), c.delay) << (c.text ? c.text : "(null)");
}

}  // namespace
