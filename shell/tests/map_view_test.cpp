// The connection graphs' decisions on hand-built trees: two-way and one-way
// lines, stubs of collapsed endpoints in Simple View, SNCP working and
// protection legs in both views, the secondary graph's protection lines and
// X marks, pen parity, and the polylines of a line.
#include <gtest/gtest.h>

#include "shell/map_view.h"
#include "shell/tests/map_fixture.h"

namespace {

struct Lines {
    std::vector<GraphLine> lines;
    std::vector<GraphMark> marks;
};
void on_line(const GraphLine *l, void *c) { static_cast<Lines *>(c)->lines.push_back(*l); }
void on_mark(const GraphMark *m, void *c) { static_cast<Lines *>(c)->marks.push_back(*m); }

std::string describe(const GraphLine &l)
{
    char t[96];
    snprintf(t, sizeof t, "%d-%d %s%s%s%s%s", l.left_row, l.right_row, l.from_left ? "ltr" : "rtl",
             l.protection ? " prot" : "", l.one_way ? " bar" : "", l.stub ? " stub" : "", l.odd ? " odd" : "");
    return t;
}
std::vector<std::string> describe_all(const Lines &g)
{
    std::vector<std::string> out;
    for (const GraphLine &l : g.lines)
        out.push_back(describe(l));
    return out;
}

struct GraphFixture : MapFixture {
    Card *e1, *fxs;
    PathList lists[3];
    int tops[3] = {1, 1, 1};
    GraphFixture()
    {
        e1 = e1_card(1, 1, 4);  // rows 1 card, 2 port, 3..6 ts
        fxs = voice_card(5, 4); // rows 7 card, 8..11 ports
        for (int s = 0; s < 3; s++) {
            init_path_list(&lists[s], s);
            set_list_cards(&lists[s], box->cards);
            expand_all(&lists[s], 1);
        }
    }
    HsEntry *ts(int t) { return child_at(e1->entries->child, t - 1); }
    HsEntry *port(int p) { return child_at(fxs->entries, p - 1); }
    Lines primary(int simple = 1, int sncp = 0)
    {
        Lines g;
        walk_primary_graph(box->cards, tops, simple, sncp, on_line, &g);
        return g;
    }
};

TEST(map_graph, two_way_pair_gives_the_line_and_its_mirror_from_both_ends)
{
    GraphFixture f;
    set_ds0_peer(f.ts(1), f.port(2), CHANNEL_VOICE);
    set_ds0_peer(f.port(2), f.ts(1), CHANNEL_VOICE);
    Lines g = f.primary();
    // ts01 is row 3 (list-relative 2), Port-02 row 9 (8).
    EXPECT_EQ((std::vector<std::string>{"2-8 ltr odd", "8-2 ltr odd", "8-2 rtl odd", "2-8 rtl odd"}), describe_all(g));
    EXPECT_EQ(1, g.lines[0].voice_left);
    EXPECT_EQ(1, g.lines[0].voice_right);
}

TEST(map_graph, one_way_bar_and_parity_from_the_left_row)
{
    GraphFixture f;
    set_ds0_peer(f.port(1), f.ts(2));  // Port-01 (row 8) fed by ts02 (row 4), which names nobody
    set_ds0_peer(f.port(2), f.ts(3));  // row 9 fed by row 5
    Lines g = f.primary();
    EXPECT_EQ((std::vector<std::string>{"7-3 ltr bar", "8-4 ltr bar odd", "3-7 rtl bar", "4-8 rtl bar odd"}),
              describe_all(g));
}

TEST(map_graph, collapsed_endpoints_draw_stubs_in_simple_view_only)
{
    GraphFixture f;
    set_ds0_peer(f.ts(4), f.port(4));
    set_ds0_peer(f.port(4), f.ts(4));
    f.e1->entries->expanded[0] = 0;  // Port-01 collapsed on the left: its timeslots at row 2
    number_rows(&f.lists[0]);
    Lines g = f.primary(1);
    ASSERT_EQ(4u, g.lines.size());
    EXPECT_EQ("1-10 ltr stub", describe(g.lines[0]));
    g = f.primary(0);
    EXPECT_EQ("1-10 ltr", describe(g.lines[0]));
    // A peer outside the other list's page gives a line off the edge.
    f.tops[1] = 12;
    g = f.primary(0);
    EXPECT_EQ(-1, g.lines[0].right_row);
}

TEST(map_graph, sncp_working_and_protection_legs)
{
    MapFixture f;
    Card *p = f.path_card(7, 3);  // rows 1 card, 2 STM-1, 3..5 VC4-1..3
    PathList lists[3];
    for (int s = 0; s < 3; s++) {
        init_path_list(&lists[s], s);
        set_list_cards(&lists[s], f.box->cards);
        expand_all(&lists[s], 1);
    }
    int tops[3] = {1, 1, 1};
    HsEntry *e = child_at(p->entries->child, 0), *r = child_at(p->entries->child, 1),
            *q = child_at(p->entries->child, 2);
    // e: add/drop endpoint with working peer r and protection peer q.
    set_path_peer(e, r, XC_ADD_DROP);
    set_path_peer2(e, q);
    Lines g;
    walk_primary_graph(f.box->cards, tops, 1, 0, on_line, &g);
    EXPECT_EQ((std::vector<std::string>{"2-3 ltr odd", "2-4 ltr prot odd", "3-2 rtl", "4-2 rtl prot odd"}), describe_all(g));
    g = Lines();
    walk_primary_graph(f.box->cards, tops, 1, 1, on_line, &g);
    EXPECT_EQ((std::vector<std::string>{"2-3 ltr odd", "3-2 rtl"}), describe_all(g)) << "SNCP View hides protection";

    // r and q name e back; q is e's protection peer, so q's own line is a
    // protection line normally and nothing in the SNCP View; r's is working.
    set_path_peer(r, e, XC_ADD_DROP);
    set_path_peer(q, e, XC_ADD_DROP);
    g = Lines();
    walk_primary_graph(f.box->cards, tops, 1, 0, on_line, &g);
    EXPECT_EQ((std::vector<std::string>{"2-3 ltr odd", "2-4 ltr prot odd", "3-2 ltr", "4-2 ltr prot odd",
                                        "3-2 rtl", "4-2 rtl prot odd", "2-3 rtl odd", "2-4 rtl prot odd"}),
              describe_all(g));
    g = Lines();
    walk_primary_graph(f.box->cards, tops, 1, 1, on_line, &g);
    EXPECT_EQ((std::vector<std::string>{"2-3 ltr odd", "3-2 ltr", "3-2 rtl", "2-3 rtl odd"}), describe_all(g));

    // Secondary graph: e's protection leg from the Protected list, and from
    // the Secondary side q draws it back.
    g = Lines();
    walk_secondary_graph(f.box->cards, tops, 1, on_line, on_mark, &g);
    EXPECT_EQ((std::vector<std::string>{"2-4 ltr prot odd", "2-4 rtl prot odd"}), describe_all(g));
    // e and r in the Secondary list are taken by other connections: X marks.
    ASSERT_EQ(2u, g.marks.size());
    EXPECT_EQ(2, g.marks[0].row);
    EXPECT_EQ(3, g.marks[1].row);
}

TEST(map_graph, polylines_of_a_line)
{
    GraphLine l = {};
    l.left_row = 2, l.right_row = 5, l.from_left = 1, l.one_way = 1, l.voice_right = 1;
    GraphPolyline out[3];
    ASSERT_EQ(3, line_polylines(&l, 100, 16, 8, out));
    int ya = 2 * 16 + 8 - 1, yb = 5 * 16 + 8 - 1;
    EXPECT_EQ(2 + 4, out[0].points[0].x);
    EXPECT_EQ(ya, out[0].points[1].y);
    EXPECT_EQ(2, out[1].points[0].x);
    EXPECT_EQ(ya - 3, out[1].points[0].y);
    ASSERT_EQ(8, out[2].count);  // start, x0+20, x1-20, zig-zag (4), end
    EXPECT_EQ(98, out[2].points[7].x);
    EXPECT_EQ(yb, out[2].points[7].y);
    EXPECT_EQ(98 - 16, out[2].points[3].x);

    GraphLine p = {};
    p.left_row = 0, p.right_row = 0, p.protection = 1, p.stub = 1;
    ASSERT_EQ(2, line_polylines(&p, 100, 16, 8, out));
    EXPECT_EQ(93, out[0].points[1].x);
    EXPECT_EQ(8 + 2, out[0].points[1].y);
    EXPECT_EQ(86, out[1].points[0].x);
    EXPECT_EQ(93, out[1].points[1].x);

    EXPECT_EQ(rgb(153, 51, 255), graph_pen_colour(0, 0));
    EXPECT_EQ(rgb(0, 0, 0), graph_pen_colour(0, 1));
    EXPECT_EQ(rgb(204, 102, 51), graph_pen_colour(1, 0));
    EXPECT_EQ(rgb(153, 51, 0), graph_pen_colour(1, 1));
}
}

namespace {

std::vector<std::pair<int, int>> points(const GraphPolyline &p)
{
    std::vector<std::pair<int, int>> out;
    for (int k = 0; k < p.count; k++)
        out.push_back({p.points[k].x, p.points[k].y});
    return out;
}
typedef std::vector<std::pair<int, int>> Points;

// The three lists of a view over the fixture's cards, all expanded.
void open_lists(MapFixture &f, PathList lists[3])
{
    for (int s = 0; s < 3; s++) {
        init_path_list(&lists[s], s);
        set_list_cards(&lists[s], f.box->cards);
        expand_all(&lists[s], 1);
    }
}

// An X mark: two strokes at the right edge around y = row * pitch + half
// (no working or protection offset).
TEST(map_graph, x_mark_strokes)
{
    struct Case {
        int row, w, pitch, half;
        Points down, up;
    } cases[] = {
        {0, 100, 16, 8, {{93, 5}, {98, 12}}, {{93, 11}, {98, 4}}},
        {3, 57, 12, 6, {{50, 39}, {55, 46}}, {{50, 45}, {55, 38}}},
        {34, 80, 10, 5, {{73, 342}, {78, 349}}, {{73, 348}, {78, 341}}},
    };
    for (const Case &c : cases) {
        GraphMark m = {c.row};
        GraphPolyline out[2];
        mark_polylines(&m, c.w, c.pitch, c.half, out);
        EXPECT_EQ(c.down, points(out[0])) << c.row;
        EXPECT_EQ(c.up, points(out[1])) << c.row;
    }
}

// The full line's points with and without the voice zig-zags, on the
// working and the protection inset; w 100, pitch 16, half 8, rows 1 and 3.
TEST(map_graph, voice_zig_zags_at_their_own_end)
{
    struct Case {
        int voice_left, voice_right, protection;
        Points line;
    } cases[] = {
        {0, 0, 0, {{2, 23}, {22, 23}, {78, 55}, {98, 55}}},
        {1, 0, 0, {{2, 23}, {12, 23}, {14, 20}, {16, 26}, {18, 23}, {22, 23}, {78, 55}, {98, 55}}},
        {0, 1, 0, {{2, 23}, {22, 23}, {78, 55}, {82, 55}, {84, 58}, {86, 52}, {88, 55}, {98, 55}}},
        {1, 1, 1,
         {{7, 26}, {17, 26}, {19, 23}, {21, 29}, {23, 26}, {27, 26}, {73, 58}, {77, 58}, {79, 61}, {81, 55},
          {83, 58}, {93, 58}}},
    };
    for (const Case &c : cases) {
        for (int from_left = 0; from_left < 2; from_left++) {
            GraphLine l = {};
            l.left_row = 1, l.right_row = 3, l.from_left = from_left;
            l.voice_left = c.voice_left, l.voice_right = c.voice_right, l.protection = c.protection;
            GraphPolyline out[3];
            ASSERT_EQ(2, line_polylines(&l, 100, 16, 8, out));
            EXPECT_EQ(c.line, points(out[1])) << c.voice_left << c.voice_right << c.protection << from_left;
        }
    }
    // The walker takes each end's kind from that end's endpoint.
    GraphFixture f;
    set_ds0_peer(f.ts(2), f.port(3), CHANNEL_DATA);
    set_ds0_peer(f.port(3), f.ts(2), CHANNEL_VOICE);
    Lines g = f.primary();
    ASSERT_EQ((std::vector<std::string>{"3-9 ltr", "9-3 ltr", "9-3 rtl", "3-9 rtl"}), describe_all(g));
    int want[4][2] = {{0, 1}, {1, 0}, {1, 0}, {0, 1}};  // {voice_left, voice_right}
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(want[k][0], g.lines[k].voice_left) << k;
        EXPECT_EQ(want[k][1], g.lines[k].voice_right) << k;
    }
}

// An endpoint is handled only on its list's page: rows top to top + 34.
TEST(map_graph, the_page_is_top_to_top_plus_34)
{
    MapFixture f;
    Card *e1 = f.e1_card(1, 2, 31);  // row 1 card, 2 Port-01, 3..33 its ts, 34 Port-02, 35.. its ts
    Card *fxs = f.voice_card(5, 4);  // rows 66 card, 67..70 ports
    PathList lists[3];
    open_lists(f, lists);
    HsEntry *x = child_at(child_at(e1->entries, 1)->child, 5);  // Port-02 ts06
    ASSERT_EQ(40, x->row[0]);
    set_ds0_peer(x, fxs->entries);  // one-way; Port-01 of the FXS names nobody
    struct Case {
        int top;
        int drawn;
    } cases[] = {{6, 1}, {5, 0}, {40, 1}, {41, 0}, {1, 0}, {20, 1}};
    for (const Case &c : cases) {
        int tops[3] = {c.top, 200, 1};
        Lines g;
        walk_primary_graph(f.box->cards, tops, 1, 0, on_line, &g);
        ASSERT_EQ((size_t)c.drawn, g.lines.size()) << c.top;
        if (c.drawn)
            EXPECT_EQ(40 - c.top, g.lines[0].left_row) << c.top;
    }
    // The same bound on the secondary graph's far list.
    HsEntry *y = child_at(child_at(e1->entries, 1)->child, 6);
    set_ds0_peer(y, fxs->entries);
    for (const Case &c : cases) {
        int tops[3] = {1, 1, c.top};
        Lines g;
        walk_secondary_graph(f.box->cards, tops, 1, on_line, on_mark, &g);
        EXPECT_TRUE(g.lines.empty());
        std::vector<int> want;
        if (c.top <= 40 && 40 < c.top + 35)
            want.push_back(40 - c.top);
        if (c.top <= 41 && 41 < c.top + 35)
            want.push_back(41 - c.top);
        std::vector<int> got;
        for (const GraphMark &m : g.marks)
            got.push_back(m.row);
        EXPECT_EQ(want, got) << c.top;
    }
}

// The secondary graph's X mark for an endpoint of the "Secondary" list taken
// by another connection is drawn only when the endpoint's row is its own
// (card and group expanded on that side), in Simple View or not.
TEST(map_graph, x_mark_only_when_the_endpoint_is_visible)
{
    struct Case {
        int card_open, group_open, simple;
        int marks;
    } cases[] = {
        {1, 1, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        MapFixture f;
        Card *p = f.path_card(7, 3);  // rows 1 card, 2 STM-1, 3..5 VC4-1..3
        PathList lists[3];
        open_lists(f, lists);
        HsEntry *x = child_at(p->entries->child, 0), *r = child_at(p->entries->child, 1);
        set_path_peer(x, r, XC_BIDIRECTIONAL);
        set_path_peer(r, x, XC_BIDIRECTIONAL);
        p->expanded[2] = (uint8_t)c.card_open;
        p->entries->expanded[2] = (uint8_t)c.group_open;
        number_rows(&lists[2]);
        int tops[3] = {1, 1, 1};
        Lines g;
        walk_secondary_graph(f.box->cards, tops, c.simple, on_line, on_mark, &g);
        EXPECT_TRUE(g.lines.empty());
        // Visible: VC4-1 (row 3) and VC4-2 (row 4) are both taken.
        ASSERT_EQ((size_t)(2 * c.marks), g.marks.size()) << c.card_open << c.group_open << c.simple;
        if (c.marks) {
            EXPECT_EQ(2, g.marks[0].row);
            EXPECT_EQ(3, g.marks[1].row);
        }
    }
}
}
