// The connection graphs' decisions: which lines, stubs, bars, zig-zags and
// X marks the primary and secondary graphs draw for the cards and the lists'
// visible pages, and the polylines of each line (see map_view.h).
#include "shell/map_view.h"

namespace {
// The inputs of one graph walk, handed down the recursion unchanged. The cards and top_rows are
// borrowed from the caller, and context goes back to both sinks untouched.
struct Walk {
    Card *cards;
    const int *top_rows;
    int simple;
    int sncp;
    GraphLineSink line;
    GraphMarkSink mark;
    void *context;
};

bool in_page(int row, int top) { return row >= top && row < top + PATH_PAGE_ROWS; }

int has_peer2(const HsEntry *e) { return e->peer2[EP_SLOT] != EP_PATH_NONE; }

// A line between endpoint e of list own and endpoint other of list far;
// left is the graph's left list. The parity is the left-list row's.
void emit_line(const Walk *w, const HsEntry *e, int own, const HsEntry *other, int far, int left, int visible,
               int protection, int one_way)
{
    // The ends are sorted by screen side, so a connection gets the same rows and parity from
    // whichever end it is walked; only from_left tells which end asked.
    GraphLine l;
    bool from_left = own == left;
    const HsEntry *left_e = from_left ? e : other;
    const HsEntry *right_e = from_left ? other : e;
    int left_side = from_left ? own : far;
    int right_side = from_left ? far : own;
    // Only e was tested against the page, so the other end's relative row may be negative or past
    // the last row, and the line then leaves the graph. With a top row of 4, row 7 becomes 3 and
    // row 2 becomes -2.
    l.left_row = left_e->row[left_side] - w->top_rows[left_side];
    l.right_row = right_e->row[right_side] - w->top_rows[right_side];
    l.protection = protection;
    l.from_left = from_left;
    l.one_way = one_way;
    l.stub = !visible && w->simple;
    // Parity comes from the absolute row, not left_row, so a line keeps its colour while the list
    // scrolls.
    l.odd = left_e->row[left_side] % 2 != 0;
    l.voice_left = left_e->ds0_kind == CHANNEL_VOICE;
    l.voice_right = right_e->ds0_kind == CHANNEL_VOICE;
    w->line(&l, w->context);
}

// The primary graph's decision for endpoint e of list own (the other list far).
void primary_endpoint(const Walk *w, HsEntry *e, int own, int far, int visible)
{
    HsEntry *r = find_peer_in_cards(w->cards, e);
    if (!r)
        return;
    // An ordinary endpoint has one line, marked one-way when the peer stored in r does not lead
    // back to e.
    if (!is_sncp_endpoint(e)) {
        emit_line(w, e, own, r, far, 0, visible, 0, !endpoint_has_address(e, r->peer));
        return;
    }
    // When the second peer is not found, the endpoint is not dropped: it falls through to the
    // single line at the end.
    HsEntry *q = has_peer2(e) ? find_protection_peer_in_cards(w->cards, e) : nullptr;
    if (q) {
        emit_line(w, e, own, r, far, 0, visible, 0, 0);
        if (!w->sncp)
            emit_line(w, e, own, q, far, 0, visible, 1, 0);
        return;
    }
    // The same connection seen from its other end: if r is an add/drop endpoint whose second peer
    // is e, then s == e and this line is the protection leg.
    HsEntry *s = (has_peer2(r) && r->xc_mode == XC_ADD_DROP) ? find_protection_peer_in_cards(w->cards, r) : nullptr;
    if (w->sncp && s == e)
        return;
    emit_line(w, e, own, r, far, 0, visible, s == e, 0);
}

// Runs for list 1 and draws only the leg to the second peer; the leg to the first peer belongs to
// the primary graph.
void secondary_protected(const Walk *w, HsEntry *e, int visible)
{
    if (!is_sncp_endpoint(e) || !has_peer2(e))
        return;
    HsEntry *q = find_protection_peer_in_cards(w->cards, e);
    if (q)
        emit_line(w, e, 1, q, 2, 1, visible, 1, 0);
}

void secondary_far(const Walk *w, HsEntry *x, int visible)
{
    HsEntry *r = find_peer_in_cards(w->cards, x);
    if (!r)
        return;
    // The line is drawn from this end only if x is the second peer of r. Any other mapped endpoint
    // with a peer gets an X, and only while it is unfolded.
    if (is_sncp_endpoint(x) && has_peer2(r) && endpoint_has_address(x, r->peer2)) {
        emit_line(w, x, 2, r, 1, 1, visible, 1, 0);
        return;
    }
    if (visible) {
        GraphMark m = {x->row[2] - w->top_rows[2]};
        w->mark(&m, w->context);
    }
}

enum WalkKind { PRIMARY, SECONDARY_PROTECTED, SECONDARY_FAR };

// visible stays true only while every ancestor is expanded on this side. Folded endpoints are
// still visited and tested by their row, because they may yield lines or stubs.
void walk_tree(const Walk *w, HsEntry *first, int side, int far, int visible, WalkKind kind)
{
    for (HsEntry *e = first; e; e = e->next) {
        if (!is_endpoint(e)) {
            walk_tree(w, e->child, side, far, visible && e->expanded[side], kind);
            continue;
        }
        if (!in_page(e->row[side], w->top_rows[side]) || !endpoint_mapped(e))
            continue;
        switch (kind) {
        case PRIMARY: primary_endpoint(w, e, side, far, visible); break;
        case SECONDARY_PROTECTED: secondary_protected(w, e, visible); break;
        case SECONDARY_FAR: secondary_far(w, e, visible); break;
        }
    }
}

void walk_cards(const Walk *w, int side, int far, WalkKind kind)
{
    for (Card *c = w->cards; c; c = c->next)
        walk_tree(w, c->entries, side, far, c->expanded[side], kind);
}

// Fills the mark slot for the primary graph, whose walk never calls it.
void no_mark(const GraphMark *, void *) {}
}

void walk_primary_graph(Card *cards, const int top_rows[VIEW_LISTS], int simple, int sncp, GraphLineSink line,
                        void *context)
{
    Walk w = {cards, top_rows, simple, sncp, line, no_mark, context};
    // Both directions are walked, so a connection with both ends in the page is emitted twice,
    // with an arrowhead at each end, and one with a single end in the page still appears.
    walk_cards(&w, 0, 1, PRIMARY);
    walk_cards(&w, 1, 0, PRIMARY);
}

void walk_secondary_graph(Card *cards, const int top_rows[VIEW_LISTS], int simple, GraphLineSink line,
                          GraphMarkSink mark, void *context)
{
    Walk w = {cards, top_rows, simple, 1, line, mark, context};
    walk_cards(&w, 1, 2, SECONDARY_PROTECTED);
    walk_cards(&w, 2, 1, SECONDARY_FAR);
}

static void add(GraphPolyline *p, int x, int y)
{
    // The limit is the size of points. A line with both zig-zags uses it up exactly: 1 + 4 + 1 + 1
    // + 4 + 1 = 12.
    if (p->count < 12) {
        p->points[p->count].x = x;
        p->points[p->count].y = y;
        p->count++;
    }
}

int line_polylines(const GraphLine *line, int w, int row_pitch, int half_pitch, GraphPolyline out[3])
{
    // Working and protection lines of one row are kept 3 pixels apart in height. With row 3,
    // row_pitch 16 and half_pitch 8 they lie at y 55 and 58.
    int inset = line->protection ? 7 : 2;
    int dy = line->protection ? 2 : -1;
    int x0 = inset, x1 = w - inset;
    int ya = line->left_row * row_pitch + half_pitch + dy;
    int yb = line->right_row * row_pitch + half_pitch + dy;
    int n = 0;
    // add appends at count, and callers pass uninitialised arrays, so the counts must be cleared
    // first.
    for (int k = 0; k < 3; k++)
        out[k].count = 0;
    // The arrowhead and the bar sit at the owning end.
    if (line->from_left) {
        add(&out[n], x0 + 4, ya - 4), add(&out[n], x0, ya), add(&out[n], x0 + 5, ya + 5), n++;
        if (line->one_way)
            add(&out[n], x0, ya - 3), add(&out[n], x0, ya + 4), n++;
    } else {
        add(&out[n], x1 - 4, yb - 4), add(&out[n], x1, yb), add(&out[n], x1 - 5, yb + 5), n++;
        if (line->one_way)
            add(&out[n], x1, yb - 3), add(&out[n], x1, yb + 4), n++;
    }
    GraphPolyline *p = &out[n++];
    if (line->stub) {
        if (line->from_left)
            add(p, x0, ya), add(p, x0 + 7, ya);
        else
            add(p, x1 - 7, yb), add(p, x1, yb);
        return n;
    }
    add(p, x0, ya);
    // The zig-zag lies between 10 and 16 pixels from the end, inside the level 20-pixel run, so
    // the slanted part is the same with or without it.
    if (line->voice_left)
        add(p, x0 + 10, ya), add(p, x0 + 12, ya - 3), add(p, x0 + 14, ya + 3), add(p, x0 + 16, ya);
    add(p, x0 + 20, ya);
    add(p, x1 - 20, yb);
    if (line->voice_right)
        add(p, x1 - 16, yb), add(p, x1 - 14, yb + 3), add(p, x1 - 12, yb - 3), add(p, x1 - 10, yb);
    add(p, x1, yb);
    return n;
}

void mark_polylines(const GraphMark *mark, int w, int row_pitch, int half_pitch, GraphPolyline out[2])
{
    int y = mark->row * row_pitch + half_pitch;
    out[0].count = out[1].count = 0;
    add(&out[0], w - 7, y - 3), add(&out[0], w - 2, y + 4);
    add(&out[1], w - 7, y + 3), add(&out[1], w - 2, y - 4);
}

RgbColour graph_pen_colour(int protection, int odd)
{
    if (protection)
        return odd ? rgb(153, 51, 0) : rgb(204, 102, 51);
    return odd ? rgb(0, 0, 0) : rgb(153, 51, 255);
}
