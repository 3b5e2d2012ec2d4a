// The endpoint tree list's logic on hand-built card trees: numbering with
// hidden nodes, press/drag selection (into collapsed groups, onto headers),
// expand and collapse, scroll arithmetic, the list's searches, the "nothing mapped
// below" tests with a counting reader (a failed read counts as mapped), the
// lazy reads of one visible page, the read-failure latch and the row texts.
#include <gtest/gtest.h>

#include "cards/card_framework.h"
#include "shell/path_list.h"
#include "shell/tests/map_fixture.h"

namespace {

// Card A (slot 1): 2 ports x 3 timeslots; card B (slot 2): no endpoints;
// card C (slot 5): 4 whole ports.
struct ListFixture : MapFixture {
    Card *a, *b, *c;
    PathList list;
    ListFixture()
    {
        a = e1_card(1, 2, 3);
        b = card(2, &ds0_type);
        c = voice_card(5, 4);
        init_path_list(&list, 0);
        set_list_cards(&list, box->cards);
    }
    HsEntry *port(int p) { return child_at(a->entries, p - 1); }
    HsEntry *ts(int p, int t) { return child_at(port(p)->child, t - 1); }
};

TEST(path_list, numbering_hidden_nodes_carry_the_row_of_their_visible_ancestor)
{
    ListFixture f;
    EXPECT_EQ(3, f.list.last_row);
    EXPECT_EQ(1, f.ts(2, 3)->row[0]);
    click_row(&f.list, 1, 1);  // expand card A
    // 1 A, 2 Port-01 (collapsed), 3 Port-02, 4 B, 5 C
    EXPECT_EQ(2, f.port(1)->row[0]);
    EXPECT_EQ(2, f.ts(1, 3)->row[0]);
    EXPECT_EQ(3, f.port(2)->row[0]);
    EXPECT_EQ(4, f.b->row[0]);
    EXPECT_EQ(5, f.list.last_row);
    click_row(&f.list, 2, 1);  // expand Port-01
    EXPECT_EQ(3, f.ts(1, 1)->row[0]);
    EXPECT_EQ(5, f.ts(1, 3)->row[0]);
    EXPECT_EQ(6, f.port(2)->row[0]);
    EXPECT_EQ(8, f.list.last_row);
    expand_all(&f.list, 0);
    EXPECT_EQ(3, f.list.last_row);
    EXPECT_EQ(1, f.list.top_row);

    PathList empty;
    init_path_list(&empty, 1);
    set_list_cards(&empty, nullptr);
    number_rows(&empty);
    EXPECT_EQ(0, empty.last_row);
}

TEST(path_list, press_release_drag_and_header_rules)
{
    ListFixture f;
    click_row(&f.list, 1, 1);  // expand A: 2 Port-01, 3 Port-02, 4 B, 5 C
    click_row(&f.list, 2, 1);  // expand Port-01: ts 3..5, 6 Port-02 (collapsed), 7 B, 8 C
    click_row(&f.list, 8, 1);  // expand C: ports 9..12
    EXPECT_EQ(0, f.list.selecting);
    EXPECT_EQ(12, f.list.last_row);

    click_row(&f.list, 4, 1);  // press on ts02 of Port-01
    EXPECT_EQ(1, f.list.selecting);
    EXPECT_EQ(1, f.list.selected_count);
    EXPECT_EQ(1, f.ts(1, 2)->expanded[0]);

    // A drag step that jumps over the collapsed Port-02 takes in its hidden
    // timeslots; card B has none; C's ports 1 and 2 are reached.
    click_row(&f.list, 10, 0);
    EXPECT_EQ(1, f.list.selecting);
    EXPECT_EQ(2 + 3 + 2, f.list.selected_count);
    EXPECT_EQ(1, f.ts(2, 3)->expanded[0]);
    EXPECT_EQ(0, f.port(2)->expanded[0]) << "the group stays collapsed";

    // Reaching a header ends the selection where it was.
    click_row(&f.list, 7, 0);
    EXPECT_EQ(0, f.list.selecting);
    EXPECT_EQ(7, f.list.selected_count);
    EXPECT_EQ(0, f.b->expanded[0]) << "the header was not toggled by the drag";

    // A press on a header toggles it and keeps the selection.
    click_row(&f.list, 6, 1);
    EXPECT_EQ(1, f.port(2)->expanded[0]);
    EXPECT_EQ(1, f.ts(2, 1)->expanded[0]);
    EXPECT_EQ(1, f.ts(1, 2)->expanded[0]);

    // A press below the last row changes nothing.
    click_row(&f.list, 99, 1);
    EXPECT_EQ(0, f.list.selecting);
    EXPECT_EQ(1, f.ts(2, 1)->expanded[0]);

    // A new press starts a new selection.
    click_row(&f.list, 3, 1);
    EXPECT_EQ(1, f.list.selected_count);
    EXPECT_EQ(0, f.ts(2, 1)->expanded[0]);
}

TEST(path_list, selection_across_cards_counts_all_but_the_run_is_the_first_cards)
{
    ListFixture f;
    expand_all(&f.list, 1);
    // rows: 1 A, 2 P1, 3-5 ts, 6 P2, 7-9 ts, 10 B, 11 C, 12-15 ports
    f.list.anchor_row = 8;
    f.list.current_row = 13;
    select_range(&f.list);
    EXPECT_EQ(4, f.list.selected_count);
    HsEntry *first;
    int count;
    find_list_run(f.box->cards, 0, &first, &count);
    EXPECT_EQ(f.ts(2, 2), first);
    EXPECT_EQ(2, count);
    find_selected_run(f.c->entries, 0, &first, &count);
    EXPECT_EQ(f.c->entries, first);
    EXPECT_EQ(2, count);
    // A gap ends the run at the first unselected endpoint.
    f.ts(2, 3)->expanded[0] = 0;
    f.ts(2, 1)->expanded[0] = 1;
    find_selected_run(f.a->entries, 0, &first, &count);
    EXPECT_EQ(f.ts(2, 1), first);
    EXPECT_EQ(2, count);
}

// A run is one group's: a selection that goes on into the next port of the
// same card still ends at the end of the first port.
TEST(path_list, a_selected_run_stops_at_the_end_of_its_group)
{
    ListFixture f;
    f.ts(1, 2)->expanded[0] = 1;
    f.ts(1, 3)->expanded[0] = 1;
    f.ts(2, 1)->expanded[0] = 1;
    f.ts(2, 2)->expanded[0] = 1;
    HsEntry *first;
    int count;
    find_selected_run(f.a->entries, 0, &first, &count);
    EXPECT_EQ(f.ts(1, 2), first);
    EXPECT_EQ(2, count);
    find_list_run(f.box->cards, 0, &first, &count);
    EXPECT_EQ(f.ts(1, 2), first);
    EXPECT_EQ(2, count);
    // The other side's marks are not this side's run.
    find_selected_run(f.a->entries, 1, &first, &count);
    EXPECT_EQ(nullptr, first);
    EXPECT_EQ(0, count);
}

TEST(path_list, scroll_arithmetic)
{
    struct Case {
        int code, t, l, pos, expected;
    } cases[] = {
        {SCROLL_LINE_DOWN, 1, 20, 0, 1},   {SCROLL_PAGE_DOWN, 1, 20, 0, 1},  {SCROLL_LINE_DOWN, 1, 36, 0, 2},
        {SCROLL_LINE_DOWN, 2, 36, 0, 2},   {SCROLL_PAGE_DOWN, 1, 36, 0, 2},  {SCROLL_BOTTOM, 1, 100, 0, 66},
        {SCROLL_PAGE_DOWN, 50, 100, 0, 66}, {SCROLL_PAGE_DOWN, 1, 100, 0, 36}, {SCROLL_PAGE_UP, 20, 100, 0, 1},
        {SCROLL_LINE_UP, 1, 100, 0, 1},    {SCROLL_TOP, 50, 100, 0, 1},      {SCROLL_THUMB_TRACK, 1, 100, 150, 100},
        {SCROLL_THUMB_POSITION, 5, 100, 0, 1}, {SCROLL_THUMB_TRACK, 1, 0, 7, 1}, {SCROLL_BOTTOM, 1, 0, 0, 1},
        {SCROLL_BOTTOM, 1, 20, 0, 1},      {8, 7, 100, 0, 7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, scroll_top_row(c.code, c.t, c.l, c.pos))
            << "code " << c.code << " t " << c.t << " l " << c.l;
}

TEST(path_list, find_row_node_builds_the_breadcrumb)
{
    ListFixture f;
    expand_all(&f.list, 1);
    char text[ROW_NODE_TEXT_MAX + 1];
    snprintf(text, sizeof text, "%s", "A");
    HsEntry *e = find_row_node(f.a->entries, &f.list, 8, text, 1);
    EXPECT_EQ(f.ts(2, 2), e);
    EXPECT_STREQ("A, Port-02, ts02", text);
    snprintf(text, sizeof text, "%s", "A");
    EXPECT_EQ(nullptr, find_row_node(f.a->entries, &f.list, 99, text, 1));
    // A caption that already fills the text stays cut at 79 characters.
    std::string long_name(78, 'x');
    snprintf(text, sizeof text, "%s", long_name.c_str());
    e = find_row_node(f.a->entries, &f.list, 8, text, 78);
    EXPECT_EQ(f.ts(2, 2), e);
    EXPECT_EQ(79u, strlen(text));
}

TEST(path_list, subtree_unmapped_reads_unread_stops_at_mapped_and_fails_closed)
{
    ListFixture f;
    fake_xc().peers[{1, 1, 2}] = {5, 1, 1, CHANNEL_DATA};
    EXPECT_EQ(0, subtree_unmapped(f.a->entries));
    EXPECT_EQ((std::vector<std::string>{"1.1.1", "1.1.2"}), fake_xc().reads) << "stops at the first mapped";
    fake_xc().reads.clear();
    EXPECT_EQ(1, subtree_unmapped(f.port(2)->child));
    EXPECT_EQ(3u, fake_xc().reads.size());
    fake_xc().reads.clear();
    EXPECT_EQ(1, subtree_unmapped(f.port(2)->child));
    EXPECT_TRUE(fake_xc().reads.empty()) << "read endpoints are not read again";
    // Both "no peer" bytes count as unmapped.
    f.ts(2, 1)->peer[EP_SLOT] = EP_PATH_NONE;
    EXPECT_EQ(1, subtree_unmapped(f.port(2)->child));

    // A failed read leaves the mapping unknown: treated as mapped.
    f.c->entries->xc_read = 0;
    fake_xc().fail = 1;
    EXPECT_EQ(0, subtree_unmapped(f.c->entries));
    EXPECT_EQ(1u, ui_records().size());
}

TEST(path_list, first_paths_unmapped_needs_four_siblings)
{
    MapFixture f;
    Card *p = f.path_card(7, 4);
    // Groups of one path each under four AUG nodes.
    Card *g = f.card(8, &f.path_type);
    for (int k = 0; k < 4; k++) {
        HsEntry *aug = NewHsEntry(g, nullptr);
        set_hs_label(aug, "AUG-%d", k + 1);
        HsEntry *e = NewHsEntry(g, aug);
        e->is_path = 1;
        e->xc_read = 1;
    }
    EXPECT_EQ(1, first_paths_unmapped(g->entries));
    EXPECT_EQ(0, first_paths_unmapped(child_at(g->entries, 2)));
    child_at(g->entries, 3)->child->peer[EP_SLOT] = 7;
    EXPECT_EQ(0, first_paths_unmapped(g->entries));
    EXPECT_EQ(0, ui_wait_cursor_depth());
    (void)p;
}

struct Collected {
    std::vector<PathRow> rows;
};
void collect(const PathRow *row, void *context) { static_cast<Collected *>(context)->rows.push_back(*row); }

TEST(path_list, a_page_reads_only_its_visible_endpoints_and_their_peers_once)
{
    MapFixture f;
    Card *big = f.e1_card(1, 4, 24);  // 1 + 4 + 96 = 101 rows when expanded
    Card *far = f.e1_card(5, 1, 31);
    fake_xc().peers[{1, 1, 2}] = {5, 1, 30, CHANNEL_VOICE};
    PathList list;
    init_path_list(&list, 0);
    set_list_cards(&list, f.box->cards);
    expand_all(&list, 1);
    EXPECT_EQ(1 + 4 + 96 + 1 + 1 + 31, list.last_row);
    Collected got;
    EXPECT_EQ(PATH_PAGE_ROWS, visible_rows(&list, collect, &got));
    // Rows 1..35: the card, Port-01 and its 24 timeslots, Port-02 and 8 of its.
    EXPECT_EQ(24u + 8u + 1u, fake_xc().reads.size());
    EXPECT_EQ("5.1.30", fake_xc().reads[2]) << "the peer is read right after its endpoint";
    fake_xc().reads.clear();
    got.rows.clear();
    visible_rows(&list, collect, &got);
    EXPECT_TRUE(fake_xc().reads.empty()) << "nothing is read twice";
    EXPECT_STREQ(" A: QE1", got.rows[0].text);
    EXPECT_EQ(MARKER_EXPANDED, got.rows[0].marker);
    EXPECT_EQ(1, got.rows[0].bold);
    EXPECT_STREQ("  ts01    ", got.rows[2].text);
    EXPECT_EQ(2, got.rows[2].depth);
    (void)big;
    (void)far;
}

TEST(path_list, a_failed_painting_read_latches_until_cleared)
{
    ListFixture f;
    expand_all(&f.list, 1);
    fake_xc().fail = 1;
    Collected got;
    visible_rows(&f.list, collect, &got);
    EXPECT_EQ(1u, fake_xc().reads.size()) << "one failed read per paint, then the latch holds";
    EXPECT_EQ(1u, ui_records().size());
    visible_rows(&f.list, collect, &got);
    EXPECT_EQ(1u, fake_xc().reads.size());
    clear_xc_read_latch();
    fake_xc().fail = 0;
    visible_rows(&f.list, collect, &got);
    EXPECT_EQ(1u + 6u + 4u, fake_xc().reads.size());
}

TEST(path_list, empty_list_gives_a_page_of_empty_rows_and_the_x_marker)
{
    MapFixture f;
    PathList list;
    init_path_list(&list, 1);
    set_list_cards(&list, nullptr);
    Collected got;
    EXPECT_EQ(35, visible_rows(&list, collect, &got));
    EXPECT_STREQ(" ", got.rows[0].text);
    EXPECT_EQ(rgb(242, 242, 242), got.rows[0].colour) << "row 1 is odd";

    f.card(2, &f.ds0_type);
    set_list_cards(&list, f.box->cards);
    got.rows.clear();
    visible_rows(&list, collect, &got);
    EXPECT_EQ(MARKER_EMPTY, got.rows[0].marker);
    EXPECT_EQ(rgb(229, 229, 229), got.rows[0].colour) << "an I/O slot, row 1 odd";
}

TEST(path_list, row_texts)
{
    char t[64];
    format_endpoint_text(t, sizeof t, "ts05", "LINK-A");
    EXPECT_STREQ("  05: LINK-A  ", t);
    format_endpoint_text(t, sizeof t, "P", "X");
    EXPECT_STREQ("  P : X       ", t);
    format_endpoint_text(t, sizeof t, "ts05", "");
    EXPECT_STREQ("  ts05    ", t);
    format_endpoint_text(t, sizeof t, "ts05", std::string(60, 'c').c_str());
    EXPECT_EQ(47u, strlen(t));
    format_card_header(t, sizeof t, "Slot 12", std::string(50, 'n').c_str());
    EXPECT_EQ(39u, strlen(t));
}

TEST(path_list, a_rebuilt_subtree_is_renumbered_without_stale_nodes)
{
    ListFixture f;
    expand_all(&f.list, 1);
    f.list.anchor_row = f.list.current_row = f.ts(1, 2)->row[0];
    select_range(&f.list);
    static Card *told;
    told = nullptr;
    set_subtree_replaced_handler([](Card *card) { told = card; });
    // The card framework's rebuild tells the handler once the new nodes are in.
    EXPECT_EQ(0, rebuild_port_timeslots(f.port(1), 0, 5));
    set_subtree_replaced_handler(nullptr);
    EXPECT_EQ(f.a, told);
    number_rows(&f.list);
    EXPECT_EQ(1 + 1 + 5 + 1 + 3 + 1 + 1 + 4, f.list.last_row);
    HsEntry *first;
    int count;
    find_list_run(f.box->cards, 0, &first, &count);
    EXPECT_EQ(0, count) << "the selection went with the freed nodes";
    Collected got;
    visible_rows(&f.list, collect, &got);
}
}

namespace {

// Painting an SNCP add/drop path endpoint reads its unread peer and then its
// unread protection peer (named by peer2); other endpoints, or an SNCP one
// without a peer2, have no protection peer to read. The peers sit on
// collapsed cards, so only the painted endpoint's reads bring them in.
TEST(path_list, painting_an_sncp_row_reads_its_protection_peer)
{
    struct Case {
        const char *name;
        int mode;
        int has_peer, has_peer2;
        int q_read;
        std::vector<std::string> reads;
    } cases[] = {
        {"sncp", XC_ADD_DROP, 1, 1, 0, {"8.1.100", "9.1.100"}},
        {"sncp, protection peer already read", XC_ADD_DROP, 1, 1, 1, {"8.1.100"}},
        {"sncp without a peer2", XC_ADD_DROP, 1, 0, 0, {"8.1.100"}},
        {"sncp without a working peer", XC_ADD_DROP, 0, 1, 0, {"9.1.100"}},
        {"two-way with a stale peer2", XC_BIDIRECTIONAL, 1, 1, 0, {"8.1.100"}},
        {"one-way with a stale peer2", XC_UNIDIRECTIONAL, 1, 1, 0, {"8.1.100"}},
    };
    for (const Case &c : cases) {
        MapFixture f;
        Card *own = f.path_card(7, 1);
        Card *working = f.path_card(8, 1);
        Card *protection = f.path_card(9, 1);
        HsEntry *e = own->entries->child, *r = working->entries->child, *q = protection->entries->child;
        r->xc_read = 0;
        q->xc_read = c.q_read;
        if (c.has_peer)
            set_path_peer(e, r, c.mode);
        e->xc_mode = (uint8_t)c.mode;
        if (c.has_peer2)
            set_path_peer2(e, q);
        PathList list;
        init_path_list(&list, 0);
        set_list_cards(&list, f.box->cards);
        own->expanded[0] = own->entries->expanded[0] = 1;
        number_rows(&list);
        Collected got;
        visible_rows(&list, collect, &got);
        EXPECT_EQ(c.reads, fake_xc().reads) << c.name;
    }
}
}
