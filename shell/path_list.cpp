// The endpoint tree list's logic: numbering, selection, expansion,
// scrolling, the tree searches, the "nothing mapped below" tests and the
// rows of a page with their lazy cross-connect reads (see path_list.h).
#include "shell/path_list.h"

#include <cstdio>
#include <cstring>

#include "core/box.h"
#include "core/models.h"

// Runs a tree of cards and entries as a numbered, scrollable list and leaves the drawing to a
// callback. Cards and entries carry a row number and an expanded flag for each side, so lists of
// different sides share one tree; on an endpoint the flag means selected. number_rows turns the
// flags into row numbers, and clicks, selection, searches and painting go by those numbers, so a
// change of expansion has to be followed by renumbering. visible_rows emits one page and reads
// cross-connects as endpoints come into view, until a read fails and latches the box.
EndpointIdentifierLookup endpoint_identifier_lookup;
PathRowPopup path_row_popup_handler;

void init_path_list(PathList *list, int side)
{
    memset(list, 0, sizeof *list);
    list->side = side;
    list->first_row = 1;
    list->page_rows = PATH_PAGE_ROWS;
    list->top_row = 1;
    list->selection_colour = rgb(159, 159, 159);
    slot_palette(SLOT_KIND_NONE, list->row_colours);
}

// Either of the two none values in the slot field means no peer; both are tested whatever kind of
// endpoint it is.
int endpoint_mapped(const HsEntry *e)
{
    return e->peer[EP_SLOT] != EP_PATH_NONE && e->peer[EP_SLOT] != EP_DS0_NONE;
}

// --- Numbering, selection, expansion -------------------------------------------

void reset_subtree_rows(HsEntry *first, int side, int row)
{
    for (HsEntry *e = first; e; e = e->next) {
        e->expanded[side] = 0;
        e->row[side] = row;
        reset_subtree_rows(e->child, side, row);
    }
}

// Starts the list fully collapsed: three cards get rows 1, 2 and 3, and the entries below a card
// share its row. Clearing the flags also drops the selection, hence the zeroed count.
void set_list_cards(PathList *list, Card *cards)
{
    list->cards = cards;
    int n = 0;
    for (Card *c = cards; c; c = c->next) {
        n++;
        c->expanded[list->side] = 0;
        c->row[list->side] = n;
        reset_subtree_rows(c->entries, list->side, n);
    }
    list->top_row = 1;
    list->last_row = n;
    list->selected_count = 0;
    list->selecting = 0;
    list->dragging = 0;
}

// Numbers entries in display order and returns the last row used. A hidden entry takes no row of
// its own but repeats that of its collapsed ancestor: below an expanded card at row 1, a collapsed
// group gets 2, its children also 2, and the next group 3. Selection and clicks rely on this.
int number_subtree_rows(HsEntry *first, int side, int visible, int row)
{
    for (HsEntry *e = first; e; e = e->next) {
        if (visible)
            row++;
        e->row[side] = row;
        row = number_subtree_rows(e->child, side, visible && e->expanded[side], row);
    }
    return row;
}

void number_rows(PathList *list)
{
    int row = 0;
    for (Card *c = list->cards; c; c = c->next) {
        row++;
        c->row[list->side] = row;
        row = number_subtree_rows(c->entries, list->side, c->expanded[list->side], row);
    }
    list->last_row = row;
}

// Sets or clears the flag of every endpoint below first, so a new range replaces the old
// selection. Endpoints in a collapsed group carry the row of its header, so a range across that
// header selects them all.
static int select_subtree(HsEntry *first, int side, int low, int high)
{
    int count = 0;
    for (HsEntry *e = first; e; e = e->next) {
        if (is_endpoint(e)) {
            int on = e->row[side] >= low && e->row[side] <= high;
            e->expanded[side] = on;
            count += on;
        } else {
            count += select_subtree(e->child, side, low, high);
        }
    }
    return count;
}

void select_range(PathList *list)
{
    // A drag may run upwards: anchor 9 and current 4 give the range 4 to 9.
    int low = list->anchor_row < list->current_row ? list->anchor_row : list->current_row;
    int high = list->anchor_row < list->current_row ? list->current_row : list->anchor_row;
    list->selected_count = 0;
    for (Card *c = list->cards; c; c = c->next)
        list->selected_count += select_subtree(c->entries, list->side, low, high);
    list->selection_changed = 1;
}

// Handles the click if row lies in this subtree and returns 1, even when nothing changes. A
// non-zero start begins a selection at an endpoint, zero extends a running one. Parents are tested
// before their children, so a row shared with hidden entries goes to the collapsed header.
int click_subtree_row(PathList *list, HsEntry *first, int row, int start)
{
    int side = list->side;
    for (HsEntry *e = first; e; e = e->next) {
        if (e->row[side] == row) {
            if (!is_endpoint(e)) {
                if (list->selecting)
                    list->selecting = 0;  // a drag onto a header ends the selection
                else
                    e->expanded[side] = !e->expanded[side];
            } else if (start) {
                list->selecting = 1;
                list->anchor_row = list->current_row = row;
                select_range(list);
            } else if (list->selecting) {
                list->current_row = row;
                select_range(list);
            }
            return 1;
        }
        if (e->child && click_subtree_row(list, e->child, row, start))
            return 1;
    }
    return 0;
}

void click_row(PathList *list, int row, int start)
{
    for (Card *c = list->cards; c; c = c->next) {
        if (c->row[list->side] == row) {
            if (list->selecting)
                list->selecting = 0;
            else
                c->expanded[list->side] = !c->expanded[list->side];
            break;
        }
        if (click_subtree_row(list, c->entries, row, start))
            break;
    }
    // Toggling one header shifts the rows below it, so the whole list is renumbered after the
    // click.
    number_rows(list);
}

void expand_subtree(HsEntry *first, int side, int on)
{
    for (HsEntry *e = first; e; e = e->next) {
        // Entries without children are skipped: on an endpoint the flag is the selection, which
        // expanding must not alter.
        if (e->child) {
            e->expanded[side] = on;
            expand_subtree(e->child, side, on);
        }
    }
}

void expand_all(PathList *list, int on)
{
    for (Card *c = list->cards; c; c = c->next) {
        c->expanded[list->side] = on;
        expand_subtree(c->entries, list->side, on);
    }
    // The collapsed list may end above the old top row, so the view returns to the start.
    if (!on)
        list->top_row = 1;
    number_rows(list);
}

// --- Scrolling -------------------------------------------------------------------

int scroll_top_row(int code, int t, int l, int position)
{
    const int page = PATH_PAGE_ROWS;
    // Moving down is allowed only while the last row l lies below the page that starts at t.
    bool can_go_down = l - 1 >= page && t + page - 1 < l;
    switch (code) {
    case SCROLL_LINE_UP: t = t - 1; break;
    case SCROLL_LINE_DOWN:
        if (can_go_down)
            t = t + 1;
        break;
    case SCROLL_PAGE_UP: t = t - page; break;
    case SCROLL_PAGE_DOWN:
        if (can_go_down) {
            t = t + page;
            // Pulls the last page back so that it is full: with pages of 10, t = 14 and l = 25, t
            // becomes 24 and then 16.
            if (l - t + 1 < page)
                t = l - (page - 1);
        }
        break;
    case SCROLL_TOP: t = 1; break;
    case SCROLL_BOTTOM: t = l - (page - 1); break;
    case SCROLL_THUMB_POSITION:
    case SCROLL_THUMB_TRACK:
        // With no rows (l = 0) the range is empty: stay at row 1.
        t = position > l ? l : position;
        break;
    default: break;
    }
    // Upward steps and the bottom of a short list can fall below row 1: l = 3 with pages of 10
    // gives -6, which becomes 1.
    return t < 1 ? 1 : t;
}

// --- Searches ----------------------------------------------------------------------

HsEntry *find_row_node(HsEntry *first, const PathList *list, int row, char *text, int length)
{
    // text holds the caller's prefix of length characters and needs room for ROW_NODE_TEXT_MAX +
    // 1. The limit keeps the size passed to snprintf at 1 or more.
    if (length > ROW_NODE_TEXT_MAX)
        length = ROW_NODE_TEXT_MAX;
    for (HsEntry *e = first; e; e = e->next) {
        int n = snprintf(text + length, ROW_NODE_TEXT_MAX + 1 - length, ", %s", e->label);
        // snprintf returns the length it wanted, not what it stored, so end is limited before it
        // serves as the offset for the children.
        int end = length + n;
        if (end > ROW_NODE_TEXT_MAX)
            end = ROW_NODE_TEXT_MAX;
        if (e->row[list->side] == row)
            return e;
        if (e->child) {
            HsEntry *found = find_row_node(e->child, list, row, text, end);
            if (found)
                return found;
        }
        // Cuts this label off again before the next sibling; on a match text keeps the labels from
        // the prefix down to the found entry.
        text[length] = 0;
    }
    return nullptr;
}

// 1 once the walk is over.
static int run_walk(HsEntry *first, int side, HsEntry **out_first, int *count)
{
    for (HsEntry *e = first; e; e = e->next) {
        if (is_endpoint(e)) {
            if (e->expanded[side]) {
                if (*count == 0)
                    *out_first = e;
                (*count)++;
            } else if (*count > 0) {
                // The first unselected endpoint after a selected one ends the run; later selected
                // ones are not counted.
                return 1;
            }
        } else {
            // The count is tested as well because a run may reach the end of its group, where the
            // inner walk returns 0. It still stops there and does not continue into the next
            // group.
            if (run_walk(e->child, side, out_first, count) || *count > 0)
                return 1;
        }
    }
    return 0;
}

void find_selected_run(HsEntry *first, int side, HsEntry **out_first, int *count)
{
    *out_first = nullptr;
    *count = 0;
    run_walk(first, side, out_first, count);
}

void find_list_run(Card *cards, int side, HsEntry **out_first, int *count)
{
    *out_first = nullptr;
    *count = 0;
    // Runs do not cross cards: the first card that has one decides.
    for (Card *c = cards; c; c = c->next) {
        find_selected_run(c->entries, side, out_first, count);
        if (*count > 0)
            return;
    }
}

// --- Cross-connect reads -----------------------------------------------------------

int read_endpoint_xc(HsEntry *e)
{
    // Returns 0 when there is nothing to read as well as when the reader returns 0; only a
    // non-zero reader result gives 1.
    if (!e || e->xc_read || !e->card || !e->card->card_type || !e->card->card_type->xc_reader)
        return 0;
    return e->card->card_type->xc_reader(current_box, e) != 0 ? 1 : 0;
}

// Reads each endpoint on demand and stops at the first mapped one. A failed read also gives 0, so
// an unknown state is not reported as unmapped. An empty subtree counts as unmapped. The paint
// latch is not consulted here.
int subtree_unmapped(HsEntry *first)
{
    for (HsEntry *e = first; e; e = e->next) {
        if (is_endpoint(e)) {
            if (read_endpoint_xc(e) != 0)
                return 0;
            if (endpoint_mapped(e))
                return 0;
        } else if (!subtree_unmapped(e->child)) {
            return 0;
        }
    }
    return 1;
}

int first_paths_unmapped(HsEntry *node)
{
    HsEntry *group[4];
    HsEntry *e = node;
    // Needs node and three following siblings; with fewer it returns 0 before the wait cursor is
    // touched, which keeps begin and end paired.
    for (int k = 0; k < 4; k++, e = e->next) {
        if (!e)
            return 0;
        group[k] = e;
    }
    begin_wait_cursor();
    int unmapped = 1;
    for (int k = 0; k < 4 && unmapped; k++)
        unmapped = subtree_unmapped(group[k]->child);
    end_wait_cursor();
    return unmapped;
}

namespace {
// Set while a paint read runs, so that a paint arriving during the read does not start another.
int painting_read_running;
// The box whose paint reads are suspended; the pointer is only compared, not followed.
const Box *latched_box;
}

void clear_xc_read_latch() { latched_box = nullptr; }

void latch_xc_reads() { latched_box = current_box; }

// The latch applies to one box: with another box current, reads go on. The null test keeps "no
// box" from counting as latched.
int xc_read_latched() { return latched_box != nullptr && latched_box == current_box; }

static void paint_read_one(HsEntry *e)
{
    // e may be null, since the peer lookups' results are passed in unchecked. Once latched, the
    // remaining rows skip their reads instead of each repeating a failing one.
    if (!e || e->xc_read || xc_read_latched())
        return;
    if (read_endpoint_xc(e) != 0)
        latched_box = current_box;
}

void paint_read_endpoint(Card *cards, HsEntry *e)
{
    if (painting_read_running || !current_box)
        return;
    painting_read_running = 1;
    paint_read_one(e);
    // The peer fields are tested after the endpoint's own read, so they reflect whatever it
    // stored.
    if (endpoint_mapped(e))
        paint_read_one(find_peer_in_cards(cards, e));
    if (e->is_path && e->xc_mode == XC_ADD_DROP && e->peer2[EP_SLOT] != EP_PATH_NONE)
        paint_read_one(find_protection_peer_in_cards(cards, e));
    painting_read_running = 0;
}

// --- Rows of a page --------------------------------------------------------------

void slot_palette(uint32_t slot_kind, RgbColour out[2])
{
    // out[0] colours even rows and out[1] odd ones, which gives the alternating stripes.
    switch (slot_kind) {
    case SLOT_KIND_CONTROLLER: out[0] = rgb(207, 255, 207); out[1] = rgb(197, 245, 197); break;
    case SLOT_KIND_TRIBUTARY: out[0] = rgb(255, 255, 207); out[1] = rgb(245, 245, 197); break;
    case SLOT_KIND_VIRTUAL: out[0] = rgb(207, 239, 255); out[1] = rgb(197, 229, 245); break;
    case SLOT_KIND_IO: out[0] = rgb(239, 239, 239); out[1] = rgb(229, 229, 229); break;
    default: out[0] = rgb(255, 255, 255); out[1] = rgb(242, 242, 242); break;
    }
}

void format_card_header(char *out, int capacity, const char *slot_name, const char *card_name)
{
    // Two cuts apply: first to the fixed row limit, however large the caller's buffer is, then to
    // capacity.
    char text[PATH_HEADER_TEXT_MAX + 1];
    snprintf(text, sizeof text, " %s: %s", slot_name ? slot_name : "", card_name ? card_name : "");
    snprintf(out, capacity, "%s", text);
}

void format_endpoint_text(char *out, int capacity, const char *label, const char *identifier)
{
    char text[PATH_ROW_TEXT_MAX + 1];
    if (identifier && identifier[0]) {
        size_t n = strlen(label);
        // Beside an identifier only the label's last two characters remain: "STS 07" with "ABC"
        // gives "  07: ABC" padded to eight characters after the colon and space.
        const char *tail = n > 2 ? label + n - 2 : label;
        snprintf(text, sizeof text, "  %-2s: %-8s", tail, identifier);
    } else {
        snprintf(text, sizeof text, "  %-8s", label);
    }
    snprintf(out, capacity, "%s", text);
}

static uint32_t card_slot_kind(const Card *card)
{
    const Box *box = current_box;
    if (!box || !box->model || !box->model->slot_kinds)
        return SLOT_KIND_NONE;
    // Guards the table index: a card beyond the model's slot entries gets the neutral colours.
    if (card->position >= model_slot_entries(box->model))
        return SLOT_KIND_NONE;
    return box->model->slot_kinds[card->position];
}

namespace {
struct RowWalk {
    PathList *list;
    PathRowSink emit;
    void *context;
    int count;
    RgbColour palette[2];
};

bool row_visible(const PathList *list, int row)
{
    return row >= list->top_row && row < list->top_row + PATH_PAGE_ROWS;
}

void emit_row(RowWalk *w, int row, int depth, int bold, int marker, int selected, const char *text)
{
    // The row exists only during the callback; a sink that needs it later must copy it.
    PathRow r;
    r.row = row;
    r.depth = depth;
    r.bold = bold;
    r.marker = marker;
    r.selected = selected;
    r.colour = w->palette[row % 2];
    snprintf(r.text, sizeof r.text, "%s", text);
    w->emit(&r, w->context);
    w->count++;
}

void draw_tree_rows(RowWalk *w, HsEntry *first, int depth)
{
    int side = w->list->side;
    for (HsEntry *e = first; e; e = e->next) {
        if (row_visible(w->list, e->row[side])) {
            char text[64];
            if (!is_endpoint(e)) {
                snprintf(text, sizeof text, " %s", e->label);
                emit_row(w, e->row[side], depth, 0, e->expanded[side] ? MARKER_EXPANDED : MARKER_COLLAPSED, 0,
                         text);
            } else {
                // Only endpoints on the page are read, and before the identifier lookup, so
                // scrolling is what drives the reads.
                paint_read_endpoint(w->list->cards, e);
                const char *identifier =
                    endpoint_identifier_lookup ? endpoint_identifier_lookup(current_box, e) : nullptr;
                format_endpoint_text(text, sizeof text, e->label, identifier);
                emit_row(w, e->row[side], depth, 0, MARKER_NONE, e->expanded[side] != 0, text);
            }
        }
        // Collapsed branches are not entered: their entries repeat the header's row and would be
        // emitted on top of it.
        if (e->child && e->expanded[side])
            draw_tree_rows(w, e->child, depth + 1);
    }
}
}

int visible_rows(PathList *list, PathRowSink emit, void *context)
{
    RowWalk w = {list, emit, context, 0, {0, 0}};
    int side = list->side;
    for (Card *c = list->cards; c; c = c->next) {
        slot_palette(card_slot_kind(c), w.palette);
        // The list's colours follow the card being walked, so a sink can read them there; after
        // the cards they return to neutral.
        list->row_colours[0] = w.palette[0];
        list->row_colours[1] = w.palette[1];
        if (row_visible(list, c->row[side])) {
            char text[64];
            format_card_header(text, sizeof text, card_slot_name(current_box, c), c->name);
            int marker = !c->entries ? MARKER_EMPTY : c->expanded[side] ? MARKER_EXPANDED : MARKER_COLLAPSED;
            emit_row(&w, c->row[side], 0, 1, marker, 0, text);
        }
        if (c->expanded[side])
            draw_tree_rows(&w, c->entries, 1);
    }
    slot_palette(SLOT_KIND_NONE, w.palette);
    list->row_colours[0] = w.palette[0];
    list->row_colours[1] = w.palette[1];
    // Fills the rest of the page with blank rows: with pages of 10, top row 1 and last row 3, rows
    // 4 to 10 are added. If the top row lies past the last one, filling starts at the top row.
    int first_empty = list->last_row + 1 > list->top_row ? list->last_row + 1 : list->top_row;
    for (int row = first_empty; row < list->top_row + PATH_PAGE_ROWS; row++)
        emit_row(&w, row, 0, 1, MARKER_NONE, 0, " ");
    return w.count;
}
