// Map editing against fake device operations: the button decision table,
// the request sequences of DS0, whole-port and path runs (one-way, two-way,
// 1:N multicast, O9550R), the read flags and shell flags they leave, the
// loopback question, the channel refusal, absent slots, and the runs with
// endpoints the lists never read.
#include <gtest/gtest.h>

#include "shell/map_edit.h"
#include "shell/path_list.h"
#include "shell/shell_state.h"
#include "shell/tests/map_fixture.h"

// The shell's flags, defined here as the main window defines them.
int map_modified;
int activation_pending;

namespace {

// Adds to MapFixture the shell state that map editing changes. The flags and the loopback callback
// are globals that outlive a test, so the constructor resets them. Tests that loop over cases
// build a new fixture for each case and so start from zero flags and an empty request log.
struct EditFixture : MapFixture {
    explicit EditFixture(uint32_t model = 3448) : MapFixture(model)
    {
        map_modified = activation_pending = 0;
        confirm_loopback = nullptr;
    }
    // Selects count endpoints from first (its siblings) on a side, nothing else.
    void select(int side, HsEntry *first, int count)
    {
        // Only the given side is cleared, so a selection made earlier on another side survives and
        // tests can build up the sides one after another. A count of 0 leaves the side with
        // nothing selected.
        for (Card *c = box->cards; c; c = c->next)
            clear(c->entries, side);
        HsEntry *e = first;
        for (int k = 0; k < count && e; k++, e = e->next)
            e->expanded[side] = 1;
    }
    // Recurses into children because the selected endpoints can be timeslots or paths below a port
    // as well as the ports themselves.
    void clear(HsEntry *first, int side)
    {
        for (HsEntry *e = first; e; e = e->next) {
            e->expanded[side] = 0;
            clear(e->child, side);
        }
    }
    // Only raises the flags. It does not call the reader, so peers stay as the builders or
    // set_ds0_peer and set_path_peer left them. A flag found at 0 later was therefore dropped by
    // the code under test.
    void read_all(HsEntry *first)
    {
        for (HsEntry *e = first; e; e = e->next) {
            e->xc_read = 1;
            read_all(e->child);
        }
    }
    // Two whole-port voice cards in slots 5 and 6, everything read.
    void voice_pair(int ports, Card **a, Card **b)
    {
        *a = voice_card(5, ports);
        *b = voice_card(6, ports);
        read_all((*a)->entries);
        read_all((*b)->entries);
    }
};

TEST(map_edit, channel_radios_follow_the_card_kinds)
{
    // k0 and k1 are the channel kinds of the left and right card, the rest is the expected radio
    // state. With 0 on both sides the user's choice stands and the radios are enabled. A 1 forces
    // data and a 2 forces voice whatever was chosen: row {0, 1, 1, 1, 0, 0} has voice chosen but
    // expects data on and the radios disabled. Kinds 1 and 2 against each other leave neither
    // radio on.
    struct Case {
        int k0, k1, voice_chosen, data, voice, enabled;
    } cases[] = {
        {0, 0, 0, 1, 0, 1}, {0, 0, 1, 0, 1, 1}, {1, 1, 0, 1, 0, 0}, {2, 2, 0, 0, 1, 0}, {0, 1, 1, 1, 0, 0},
        {0, 2, 0, 0, 1, 0}, {1, 0, 0, 1, 0, 0}, {2, 0, 0, 0, 1, 0}, {1, 2, 0, 0, 0, 0}, {2, 1, 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        EditFixture f;
        Card *a = f.e1_card(1, 1, 4, c.k0);
        Card *b = f.e1_card(2, 1, 4, c.k1);
        f.select(0, a->entries->child, 2);
        HsEntry *first = b->entries->child;
        // The right side is selected by hand, two timeslots to match the two on the left, so that
        // the run lengths do not influence the result.
        for (int k = 0; k < 2; k++, first = first->next)
            first->expanded[1] = 1;
        MapButtonStates s = map_button_states(f.box->cards, 0, c.voice_chosen, 0);
        EXPECT_EQ(c.data, s.data_on) << c.k0 << "," << c.k1;
        EXPECT_EQ(c.voice, s.voice_on) << c.k0 << "," << c.k1;
        EXPECT_EQ(c.enabled, s.radios_enabled) << c.k0 << "," << c.k1;
    }
}

// Works on one tree and changes one condition at a time, so each block of expectations depends on
// the selection and peers left by the blocks before it.
TEST(map_edit, map_buttons_by_runs_mapped_state_and_multicast)
{
    EditFixture f;
    Card *a = f.e1_card(1, 1, 4);
    Card *b = f.e1_card(2, 1, 4);
    HsEntry *a1 = a->entries->child, *b1 = b->entries->child;
    f.select(0, a1, 2);
    MapButtonStates s = map_button_states(f.box->cards, 0, 0, 0);
    EXPECT_EQ(1, s.unmap_left);
    EXPECT_EQ(0, s.unmap_right);
    EXPECT_EQ(0, s.map_both);
    b1->expanded[1] = b1->next->expanded[1] = 1;
    s = map_button_states(f.box->cards, 0, 0, 0);
    EXPECT_EQ(1, s.map_both);
    EXPECT_EQ(0, s.map_left) << "DS0 one-way maps need 1:N multicast";
    EXPECT_EQ(0, s.map_right);
    s = map_button_states(f.box->cards, 0, 0, 1);
    EXPECT_EQ(1, s.map_left);
    EXPECT_EQ(1, s.map_right);
    // Slot 2 ts02 now has slot 1 ts03 as its peer, so the right run is no longer free. That rules
    // out the two-way map and the map that writes to the right run. The map to the left still
    // stands, because its target run is unmapped and the source may already be in use.
    set_ds0_peer(b1->next, a->entries->child->next->next);
    s = map_button_states(f.box->cards, 0, 0, 1);
    EXPECT_EQ(0, s.map_both);
    EXPECT_EQ(1, s.map_left);
    EXPECT_EQ(0, s.map_right);
    b1->next->expanded[1] = 0;  // lengths differ
    s = map_button_states(f.box->cards, 0, 0, 1);
    EXPECT_EQ(0, s.map_both + s.map_left + s.map_right);

    // SNCP: three equal unmapped path runs.
    EditFixture g;
    // Six paths give three runs of two: VC4-1 and VC4-2 on side 0, VC4-3 and VC4-4 on side 1,
    // VC4-5 and VC4-6 on side 2.
    Card *p = g.path_card(7, 6);
    HsEntry *v = p->entries->child;
    g.select(0, v, 2);
    child_at(v, 2)->expanded[1] = child_at(v, 3)->expanded[1] = 1;
    child_at(v, 4)->expanded[2] = child_at(v, 5)->expanded[2] = 1;
    s = map_button_states(g.box->cards, 1, 0, 0);
    EXPECT_EQ(1, s.pp);
    EXPECT_EQ(1, s.map_left) << "path one-way maps need no multicast";
    EXPECT_EQ(0, s.radios_enabled);
    // A peer slot on VC4-6 alone is enough to make the third run count as mapped, which withdraws
    // the protected map although the run lengths still agree.
    child_at(v, 5)->peer[EP_SLOT] = 9;
    s = map_button_states(g.box->cards, 1, 0, 0);
    EXPECT_EQ(0, s.pp);
    EXPECT_EQ(0, map_button_states(g.box->cards, 0, 0, 0).pp);
}

// The expected text reads source, then target: the left run in slot 1 is the target, so its
// address comes after the arrow. On a multicast device a two-way map adds a second request with
// the ends swapped and the one-way mark o1. Model 9550 sends only the first, and a one-way map is
// a single o1 request.
TEST(map_edit, ds0_runs_send_one_request_and_the_multicast_reverse_leg)
{
    struct Case {
        uint32_t model;
        int multicast, kind;
        std::vector<std::string> calls;
    } cases[] = {
        {3448, 0, 2, {"raw 2.1.1->1.1.1 k2 n3 o0"}},
        {3443, 1, 2, {"raw 2.1.1->1.1.1 k2 n3 o0", "raw 1.1.1->2.1.1 k2 n3 o1"}},
        {9550, 1, 2, {"raw 2.1.1->1.1.1 k2 n3 o0"}},
        {3443, 1, 1, {"raw 2.1.1->1.1.1 k2 n3 o1"}},
    };
    for (const Case &c : cases) {
        EditFixture f(c.model);
        f.box->multicast_1n = c.multicast;
        Card *a = f.e1_card(1, 1, 4);
        Card *b = f.e1_card(2, 1, 4);
        // Both runs are marked read beforehand, otherwise the button would first read them from
        // the fake device. It also gives the checks below a 1 that can turn into 0.
        f.read_all(a->entries);
        f.read_all(b->entries);
        f.select(0, a->entries->child, 3);
        // Selects ts01 to ts03 on the right: child_at counts from 0, so index 3 is ts04, the first
        // one left out.
        for (HsEntry *e = b->entries->child; e != child_at(b->entries->child, 3); e = e->next)
            e->expanded[1] = 1;
        EXPECT_EQ(0, on_map_button(f.box->cards, 1, 0, 0, c.kind));
        EXPECT_EQ(c.calls, op_calls()) << c.model;
        // Three timeslots were mapped, so ts01 and ts03 must be unread, while ts04 just past the
        // run keeps its flag.
        EXPECT_EQ(0, a->entries->child->xc_read);
        EXPECT_EQ(0, child_at(a->entries->child, 2)->xc_read);
        EXPECT_EQ(1, child_at(a->entries->child, 3)->xc_read);
        EXPECT_EQ(c.kind == 2 ? 0 : 1, b->entries->child->xc_read) << "the other run only on two-way maps";
        EXPECT_EQ(1, map_modified);
        EXPECT_EQ(1, activation_pending);
    }
}

// Each whole port is its own request with count 1. The third of four fails, so the fourth is not
// sent, but the two pairs already written still count as a change to the map.
TEST(map_edit, whole_port_runs_go_pair_by_pair_and_stop_at_a_failure)
{
    EditFixture f;
    Card *a = f.voice_card(5, 4);
    Card *b = f.voice_card(6, 4);
    f.read_all(a->entries);
    f.read_all(b->entries);
    op_fail_at() = 3;
    EXPECT_EQ(1, map_runs(a->entries, b->entries, 4, CHANNEL_VOICE, 2));
    EXPECT_EQ((std::vector<std::string>{"raw 6.1.1->5.1.1 k2 n1 o0", "raw 6.2.1->5.2.1 k2 n1 o0",
                                        "raw 6.3.1->5.3.1 k2 n1 o0"}),
              op_calls());
    EXPECT_EQ(0, child_at(a->entries, 0)->xc_read);
    EXPECT_EQ(0, child_at(a->entries, 1)->xc_read);
    EXPECT_EQ(1, child_at(a->entries, 2)->xc_read) << "the failed pair is not marked";
    EXPECT_EQ(0, child_at(b->entries, 1)->xc_read);
    EXPECT_EQ(1, map_modified);
}

// Unlike DS0 ports, a path run goes out as one request that names the first path of each run and
// the count. The target run loses its read flags even when that request fails. The source run
// loses them only on the two-way map.
TEST(map_edit, path_maps_clear_the_target_and_on_two_way_the_other)
{
    EditFixture f;
    Card *p = f.path_card(7, 4);
    HsEntry *v = p->entries->child;
    op_fail_at() = 1;
    EXPECT_EQ(1, map_runs(v, child_at(v, 2), 2, CHANNEL_DATA, 1));
    EXPECT_EQ((std::vector<std::string>{"paths VC4-3->VC4-1 d1 n2"}), op_calls());
    EXPECT_EQ(0, v->xc_read);
    EXPECT_EQ(0, v->next->xc_read);
    EXPECT_EQ(1, child_at(v, 2)->xc_read);
    EXPECT_EQ(1, map_modified) << "a path map marks whatever the result";
    op_fail_at() = 0;
    EXPECT_EQ(0, map_runs(v, child_at(v, 2), 2, CHANNEL_DATA, 2));
    EXPECT_EQ(0, child_at(v, 2)->xc_read);
    EXPECT_EQ(0, child_at(v, 3)->xc_read);
}

TEST(map_edit, unmapping_path_runs_clears_the_peers_the_rules_name)
{
    EditFixture f;
    Card *p = f.path_card(7, 6);
    HsEntry *v = p->entries->child;
    // By label: e is VC4-1, r is VC4-2, q is VC4-3, w is VC4-4 and x is VC4-5.
    HsEntry *e = v, *r = child_at(v, 1), *q = child_at(v, 2), *w = child_at(v, 3), *x = child_at(v, 4);
    // e: SNCP with protection; w: two-way with x.
    set_path_peer(e, r, XC_ADD_DROP);
    set_path_peer2(e, q);
    set_path_peer(w, x, XC_BIDIRECTIONAL);
    set_path_peer(x, w, XC_BIDIRECTIONAL);
    r->xc_read = q->xc_read = 1;
    // Unmapping e must also make its two peers unread, r from the working peer and q from the
    // protection peer, since the request names only VC4-1.
    EXPECT_EQ(0, unmap_run(f.box->cards, e, 1));
    EXPECT_EQ((std::vector<std::string>{"clear paths VC4-1 n1"}), op_calls());
    EXPECT_EQ(0, e->xc_read);
    EXPECT_EQ(0, r->xc_read);
    EXPECT_EQ(0, q->xc_read);
    EXPECT_EQ(0, unmap_run(f.box->cards, w, 1));
    EXPECT_EQ(0, x->xc_read);
    // r (SNCP without its own protection peer) names e, whose protection peer
    // is q: e and q are cleared.
    f.read_all(p->entries);
    // The fake operations only record calls and read_all only raises flags, so e still holds q as
    // its protection peer from the setup above. The rule under test follows that second step, from
    // r to e and then to q.
    set_path_peer(r, e, XC_ADD_DROP);
    EXPECT_EQ(0, unmap_run(f.box->cards, r, 1));
    EXPECT_EQ(0, e->xc_read);
    EXPECT_EQ(0, q->xc_read);
    EXPECT_EQ(1, w->xc_read);
    // A one-way run leaves its peer alone.
    f.read_all(p->entries);
    // Only the mode of x changes. w still names x as its peer, yet it keeps its flag because the
    // run being unmapped is one-way.
    set_path_peer(x, w, XC_UNIDIRECTIONAL);
    EXPECT_EQ(0, unmap_run(f.box->cards, x, 1));
    EXPECT_EQ(1, w->xc_read);
    EXPECT_EQ(0, x->xc_read);
}

// Timeslots under one port are cleared by one request with a count, whole ports by one request
// each. The peer of a cleared timeslot becomes unread as well, here port 1 of the voice card.
TEST(map_edit, unmapping_ds0_runs)
{
    EditFixture f;
    Card *a = f.e1_card(1, 1, 4);
    Card *b = f.voice_card(5, 4);
    f.read_all(a->entries);
    f.read_all(b->entries);
    HsEntry *ts1 = a->entries->child;
    set_ds0_peer(ts1, b->entries);
    f.select(0, ts1, 2);
    EXPECT_EQ(0, unmap_selected_run(f.box->cards, 0));
    EXPECT_EQ((std::vector<std::string>{"clear 1.1.1 n2"}), op_calls());
    EXPECT_EQ(0, b->entries->xc_read);
    EXPECT_EQ(0, ts1->next->xc_read);
    // op_fail_at counts from the start of the log, so emptying it here makes the 2 set below mean
    // the second port of the next unmap. That port fails and the third is not sent.
    op_calls().clear();
    f.read_all(a->entries);
    f.select(0, b->entries, 3);
    op_fail_at() = 2;
    EXPECT_EQ(1, unmap_selected_run(f.box->cards, 0));
    EXPECT_EQ((std::vector<std::string>{"clear 5.1.1 n1", "clear 5.2.1 n1"}), op_calls());
    // A count of 0 deselects everything on the left. Unmapping an empty selection returns 0 and
    // sends nothing.
    f.select(0, ts1, 0);
    op_calls().clear();
    EXPECT_EQ(0, unmap_selected_run(f.box->cards, 0));
    EXPECT_TRUE(op_calls().empty());
}

// The same timeslot is selected on both sides, which is what raises the question. Declining it
// returns 0, as a cancel is not a failure. Accepting it sends one request that maps the timeslot
// to itself.
TEST(map_edit, loopback_asks_and_cancel_sends_nothing)
{
    EditFixture f;
    Card *a = f.e1_card(1, 1, 4);
    f.read_all(a->entries);
    HsEntry *ts = a->entries->child;
    ts->expanded[0] = ts->expanded[1] = 1;
    // Static so that the lambdas can count without a capture. It is set to 0 separately because a
    // static keeps its value if the test is repeated in one process.
    static int asked;
    asked = 0;
    confirm_loopback = [] { return asked++, 0; };
    EXPECT_EQ(0, on_map_button(f.box->cards, 0, 1, 0, 2));
    EXPECT_EQ(1, asked);
    EXPECT_TRUE(op_calls().empty());
    confirm_loopback = [] { return asked++, 1; };
    EXPECT_EQ(0, on_map_button(f.box->cards, 0, 1, 0, 2));
    EXPECT_EQ((std::vector<std::string>{"raw 1.1.1->1.1.1 k1 n1 o0"}), op_calls());
    confirm_loopback = nullptr;
}

TEST(map_edit, data_against_voice_is_refused_with_the_channel_error)
{
    EditFixture f;
    Card *a = f.e1_card(1, 1, 4, CARD_CHANNEL_DATA);
    Card *b = f.voice_card(5, 4);
    f.select(0, a->entries->child, 1);
    b->entries->expanded[1] = 1;
    MapButtonStates s = map_button_states(f.box->cards, 0, 0, 0);
    // The card kinds conflict, so both radio states are 0 and are passed on as they are. With no
    // channel type to send, the button stops with one error before any request.
    EXPECT_EQ(1, on_map_button(f.box->cards, s.voice_on, s.data_on, 0, 2));
    EXPECT_TRUE(op_calls().empty());
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("Error\r\n\r\n\r\nUnable to map. Channel type not selected", ui_records()[0].text);
}

// The button states may be judged on builder values, but the map itself must not be. The button
// reads unread endpoints first and refuses when the device turns out to hold a map.
TEST(map_edit, a_run_the_device_reports_mapped_is_read_first_and_not_sent)
{
    EditFixture f;
    Card *a = f.e1_card(1, 1, 4);
    Card *b = f.e1_card(2, 1, 4);
    // Never painted: unread, builder values say "no peer"; the device has ts03.
    fake_xc().peers[{2, 1, 3}] = {1, 1, 4, CHANNEL_DATA};
    f.select(0, a->entries->child, 3);
    for (HsEntry *e = b->entries->child; e != child_at(b->entries->child, 3); e = e->next)
        e->expanded[1] = 1;
    EXPECT_EQ(1, map_button_states(f.box->cards, 0, 0, 0).map_both) << "judged on what was read";
    // Three endpoints on each side are unread, which gives the six reads. The one for 2.1.3 brings
    // back the peer 1.1.4, so the run is refused with one report and the map is not flagged as
    // changed.
    EXPECT_EQ(1, on_map_button(f.box->cards, 0, 1, 0, 2));
    EXPECT_TRUE(op_calls().empty());
    EXPECT_EQ(6u, fake_xc().reads.size());
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ(0, map_modified);
    // A failed read stops too, with its one report.
    ui_records_clear();
    // Only the right run is made unread again; the left keeps the flags from the first attempt.
    // The fake reader reports each failure itself, so a single record means that reading stopped
    // at the first one.
    for (HsEntry *e = b->entries->child; e; e = e->next)
        e->xc_read = 0;
    fake_xc().fail = 1;
    EXPECT_EQ(1, on_map_button(f.box->cards, 0, 1, 0, 2));
    EXPECT_TRUE(op_calls().empty());
    EXPECT_EQ(1u, ui_records().size());
}

TEST(map_edit, absent_slots)
{
    EditFixture f;
    // The model points at this ops object, so clearing a slot after construction takes effect at
    // once. A missing path operation counts as success: it returns 0, reports nothing and still
    // flags the map as modified. A missing DS0 operation returns 1 with a report, hence two
    // records.
    f.ops.set_map_entries = nullptr;
    f.ops.clear_map_entries = nullptr;
    f.ops.set_sncp_map_entries = nullptr;
    f.ops.set_map_entry_raw = nullptr;
    f.ops.clear_map_entry_raw = nullptr;
    Card *p = f.path_card(7, 3);
    HsEntry *v = p->entries->child;
    EXPECT_EQ(0, map_runs(v, v->next, 1, CHANNEL_DATA, 2));
    EXPECT_EQ(0, unmap_run(f.box->cards, v, 1));
    EXPECT_EQ(0, map_sncp_protected(v, v->next, v->next->next, 1));
    EXPECT_EQ(1, map_modified);
    Card *a = f.e1_card(1, 1, 2);
    EXPECT_EQ(1, map_runs(a->entries->child, a->entries->child->next, 1, CHANNEL_DATA, 2));
    EXPECT_EQ(1, unmap_run(f.box->cards, a->entries->child, 1));
    EXPECT_EQ(2u, ui_records().size());
    EXPECT_TRUE(op_calls().empty());
}

// Side 1 is the target and sides 0 and 2 are its two sources, so VC4-1 and VC4-5 feed VC4-3. The
// three runs must be equally long: with one path on side 2 against two on the others, the button
// returns 0 without a request.
TEST(map_edit, sncp_protected_add_drop)
{
    EditFixture f;
    Card *p = f.path_card(7, 6);
    HsEntry *v = p->entries->child;
    f.select(0, v, 2);
    child_at(v, 2)->expanded[1] = child_at(v, 3)->expanded[1] = 1;
    child_at(v, 4)->expanded[2] = 1;
    EXPECT_EQ(0, on_sncp_button(f.box->cards));
    EXPECT_TRUE(op_calls().empty()) << "counts differ: nothing happens";
    child_at(v, 5)->expanded[2] = 1;
    EXPECT_EQ(0, on_sncp_button(f.box->cards));
    EXPECT_EQ((std::vector<std::string>{"sncp VC4-1,VC4-5->VC4-3 n2"}), op_calls());
    // One protected map touches three runs of two, so all six paths must be read again.
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(0, child_at(v, k)->xc_read);
    f.read_all(p->entries);
    // The log still holds the successful request from above, so the next one is call 2 and is the
    // one that fails.
    op_fail_at() = 2;
    ui_records_clear();
    EXPECT_EQ(1, map_sncp_protected(child_at(v, 2), v, child_at(v, 4), 2));
    // A failed command is read back and says what the device holds; the
    // three runs are then unread, as every path run after a command.
    std::vector<std::string> texts;
    for (const UiRecord &r : ui_records())
        texts.push_back(r.text);
    // Guards the call to back() below, which is undefined on an empty vector.
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(0u, texts.back().find("After the failed command the device reports ")) << testing::PrintToString(texts);
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(0, child_at(v, k)->xc_read) << "path " << k;
}
}

namespace {

// Whole-port runs on a 1:N multicast device: a two-way map writes each pair
// and then its reverse leg (target first, one-way), except on the O9550R
// family (model ids 9550 to 9552), which takes the pair's one request as
// both directions. Either way both ends of every pair are left unread.
TEST(map_edit, whole_port_two_way_runs_on_multicast_devices)
{
    // The runs start at the second port, so the addresses also show that pairs are counted from
    // the given entry and not from the first port of the card. Each reverse leg directly follows
    // its own pair.
    const std::vector<std::string> with_reverse = {
        "raw 6.2.1->5.2.1 k2 n1 o0", "raw 5.2.1->6.2.1 k2 n1 o1", "raw 6.3.1->5.3.1 k2 n1 o0",
        "raw 5.3.1->6.3.1 k2 n1 o1", "raw 6.4.1->5.4.1 k2 n1 o0", "raw 5.4.1->6.4.1 k2 n1 o1"};
    const std::vector<std::string> pairs_only = {"raw 6.2.1->5.2.1 k2 n1 o0", "raw 6.3.1->5.3.1 k2 n1 o0",
                                                 "raw 6.4.1->5.4.1 k2 n1 o0"};
    struct Case {
        // Models 9549 and 9553 lie just outside the 9550 to 9552 range and must send the reverse
        // legs. The last row has multicast off, where one request per pair is enough on an
        // ordinary model too.
        uint32_t model;
        int multicast;
        std::vector<std::string> calls;
    } cases[] = {
        {3443, 1, with_reverse}, {3448, 1, with_reverse}, {9549, 1, with_reverse}, {9553, 1, with_reverse},
        {9550, 1, pairs_only},   {9551, 1, pairs_only},   {9552, 1, pairs_only},   {3443, 0, pairs_only},
    };
    for (const Case &c : cases) {
        EditFixture f(c.model);
        f.box->multicast_1n = c.multicast;
        Card *a, *b;
        f.voice_pair(5, &a, &b);
        EXPECT_EQ(0, map_runs(child_at(a->entries, 1), child_at(b->entries, 1), 3, CHANNEL_VOICE, 2)) << c.model;
        EXPECT_EQ(c.calls, op_calls()) << c.model << " multicast " << c.multicast;
        for (int k = 0; k < 5; k++) {
            // Ports 2 to 4 are in the run. Ports 1 and 5 on either side of it must keep their read
            // flags.
            int touched = k >= 1 && k <= 3;
            EXPECT_EQ(!touched, child_at(a->entries, k)->xc_read) << c.model << " target port " << k + 1;
            EXPECT_EQ(!touched, child_at(b->entries, k)->xc_read) << c.model << " other port " << k + 1;
        }
        EXPECT_EQ(1, map_modified);
        EXPECT_EQ(1, activation_pending);
    }
}

// A failed reverse leg ends the run: the first pair is unread, the failed
// pair is read back, the later pairs are not touched.
TEST(map_edit, whole_port_run_stops_at_a_failed_reverse_leg)
{
    EditFixture f(3443);
    f.box->multicast_1n = 1;
    Card *a, *b;
    f.voice_pair(4, &a, &b);
    op_fail_at() = 4;  // the second pair's reverse leg
    EXPECT_EQ(1, map_runs(a->entries, b->entries, 3, CHANNEL_VOICE, 2));
    EXPECT_EQ((std::vector<std::string>{"raw 6.1.1->5.1.1 k2 n1 o0", "raw 5.1.1->6.1.1 k2 n1 o1",
                                        "raw 6.2.1->5.2.1 k2 n1 o0", "raw 5.2.1->6.2.1 k2 n1 o1"}),
              op_calls());
    // The first pair is unread (both legs went); the failed pair is read
    // back from the device, so both its ends hold what the device reports.
    int want_a[4] = {0, 1, 1, 1}, want_b[4] = {0, 1, 1, 1};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(want_a[k], child_at(a->entries, k)->xc_read) << "target port " << k + 1;
        EXPECT_EQ(want_b[k], child_at(b->entries, k)->xc_read) << "other port " << k + 1;
    }
}

// A DS0 request the device refuses marks nothing and sets no flag, on every
// kind of run (timeslots, whole ports; one-way, two-way, multicast).
TEST(map_edit, a_failed_ds0_request_marks_nothing)
{
    // kind is the map direction passed to map_runs, 2 for two-way and 1 for one-way.
    struct Case {
        const char *name;
        int whole_ports, multicast, kind;
    } cases[] = {
        {"timeslots two-way", 0, 0, 2}, {"timeslots two-way multicast", 0, 1, 2},
        {"timeslots one-way", 0, 1, 1}, {"whole ports two-way multicast", 1, 1, 2},
        {"whole ports one-way", 1, 0, 1},
    };
    for (const Case &c : cases) {
        EditFixture f(3443);
        f.box->multicast_1n = c.multicast;
        Card *a = c.whole_ports ? f.voice_card(5, 4) : f.e1_card(1, 1, 4);
        Card *b = c.whole_ports ? f.voice_card(6, 4) : f.e1_card(2, 1, 4);
        f.read_all(a->entries);
        f.read_all(b->entries);
        // On a voice card the ports themselves form the run; on an E1 card it is the timeslots
        // below the first port.
        HsEntry *ta = c.whole_ports ? a->entries : a->entries->child;
        HsEntry *tb = c.whole_ports ? b->entries : b->entries->child;
        op_fail_at() = 1;
        EXPECT_EQ(1, map_runs(ta, tb, 3, CHANNEL_DATA, c.kind)) << c.name;
        // One call even for the multicast rows: when the first leg fails, its reverse leg must not
        // follow.
        EXPECT_EQ(1u, op_calls().size()) << c.name;
        // Goes one entry past the run of three, so a mark set beyond the end would show as well.
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(1, child_at(ta, k)->xc_read) << c.name << " " << k;
            EXPECT_EQ(1, child_at(tb, k)->xc_read) << c.name << " " << k;
        }
        EXPECT_EQ(0, map_modified) << c.name;
        EXPECT_EQ(0, activation_pending) << c.name;
    }
}

// Unmapping whole ports makes each mapped port's peer unread too; an
// unmapped port has no peer to mark.
TEST(map_edit, whole_port_unmap_clears_each_peers_read_flag)
{
    EditFixture f(3443);
    f.box->multicast_1n = 1;
    Card *a, *b;
    f.voice_pair(4, &a, &b);
    // Port 1 is mapped to peer port 3 and port 3 to peer port 1, while port 2 has no peer. Peer
    // port 2 keeping its flag shows that marking follows the recorded peers and not the position
    // in the run.
    set_ds0_peer(child_at(a->entries, 0), child_at(b->entries, 2), CHANNEL_VOICE);
    set_ds0_peer(child_at(a->entries, 2), child_at(b->entries, 0), CHANNEL_VOICE);
    EXPECT_EQ(0, unmap_run(f.box->cards, a->entries, 3));
    EXPECT_EQ((std::vector<std::string>{"clear 5.1.1 n1", "clear 5.2.1 n1", "clear 5.3.1 n1"}), op_calls());
    int want_a[4] = {0, 0, 0, 1}, want_b[4] = {0, 1, 0, 1};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(want_a[k], child_at(a->entries, k)->xc_read) << "run port " << k + 1;
        EXPECT_EQ(want_b[k], child_at(b->entries, k)->xc_read) << "peer port " << k + 1;
    }
    EXPECT_EQ(1, map_modified);
}
}
