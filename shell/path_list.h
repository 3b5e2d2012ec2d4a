// The endpoint tree list of the map views: its record (PathList), row
// numbering, press/drag selection, expand and collapse, scroll arithmetic,
// the rows a page shows (with the lazy cross-connect reads they need), and
// the tree searches of the lists: subtree_unmapped, first_paths_unmapped,
// find_row_node and find_selected_run (the searches by address are in
// core/endpoint_tree.h).
//
// Free of windows.h: the list's window handles and fonts are opaque here;
// the window classes path_ctrl and path_text live in path_list_win.cpp.
#pragma once

#include <cstdint>

#include "core/card.h"
#include "core/endpoint_tree.h"
#include "core/ui.h"

struct Box;

enum {
    PATH_PAGE_ROWS = 35,
    PATH_LIST_WIDTH_CHARS = 24,
    PATH_HEADER_TEXT_MAX = 39,
    PATH_ROW_TEXT_MAX = 47,
    ROW_NODE_TEXT_MAX = 79,
};

// Messages of path_ctrl and path_text (WM_USER is 0x400).
enum {
    MSG_LIST_SET_CARDS = 0x400 + 1,  // lParam first card
    MSG_LIST_GET_TOP = 0x400 + 2,
    MSG_LIST_RENUMBER = 0x400 + 4,
    MSG_LIST_CLICKED = 0x400 + 5,
    MSG_LIST_SELECTED = 0x400 + 6,
    MSG_LIST_EDITED = 0x400 + 7,
    MSG_TEXT_REDRAW = 0x400 + 3,
    MSG_TEXT_RENUMBER = 0x400 + 4,
};

// Control identifiers inside a list.
enum {
    IDC_PATH_SCROLL = 2101,
    IDC_PATH_COLLAPSE = 2102,
    IDC_PATH_EXPAND = 2103,
    IDC_PATH_TEXT = 2104,
};

typedef uint32_t RgbColour;  // 0x00bbggrr, as the platform's COLORREF
inline RgbColour rgb(int r, int g, int b) { return (RgbColour)(r | (g << 8) | (b << 16)); }

struct PathList {
    void *bold_font;
    void *normal_font;
    int char_width;
    int row_height;
    UiWindow scroll_bar;
    UiWindow expand_button;
    UiWindow collapse_button;
    UiWindow text_window;
    UiWindow count_label;
    RgbColour row_colours[2];
    RgbColour selection_colour;
    int first_row;   // always 1
    int last_row;    // number of the last row; 0 without cards
    int page_rows;   // always 35
    int top_row;     // first visible row
    int anchor_row;
    int current_row;
    int selected_count;
    int dragging;
    int selecting;
    int right_pressed;
    Card *cards;
    int side;
    // Set when a press-drag made or changed a selection; the release posts
    // MSG_LIST_SELECTED whenever it is set, also after a drag that ended on
    // a header row, so the view's buttons never keep an old selection's state.
    int selection_changed;
};

// A fresh list record of one side, nothing selected, top row 1.
void init_path_list(PathList *list, int side);

// is_endpoint and the searches by address: core/endpoint_tree.h.
// 1 when the peer slot byte names a peer (neither 100 nor 0xff).
int endpoint_mapped(const HsEntry *e);
// 1 for an SNCP add/drop path endpoint.
inline int is_sncp_endpoint(const HsEntry *e) { return e->is_path && e->xc_mode == XC_ADD_DROP; }

// --- Numbering, selection, expansion -------------------------------------------

// Gives the cards their list and collapses everything (MSG_LIST_SET_CARDS).
void set_list_cards(PathList *list, Card *cards);
void number_rows(PathList *list);
// Gives each sibling from first its row; row is the last number given so
// far; returns the last number given.
int number_subtree_rows(HsEntry *first, int side, int visible, int row);
void reset_subtree_rows(HsEntry *first, int side, int row);
void click_row(PathList *list, int row, int start);
// 1 when the row was found in the subtree (and acted on).
int click_subtree_row(PathList *list, HsEntry *first, int row, int start);
void select_range(PathList *list);
void expand_subtree(HsEntry *first, int side, int on);
void expand_all(PathList *list, int on);

// --- Scrolling -------------------------------------------------------------------

// The scroll-bar codes (the platform's SB_* values).
enum {
    SCROLL_LINE_UP = 0,
    SCROLL_LINE_DOWN = 1,
    SCROLL_PAGE_UP = 2,
    SCROLL_PAGE_DOWN = 3,
    SCROLL_THUMB_POSITION = 4,
    SCROLL_THUMB_TRACK = 5,
    SCROLL_TOP = 6,
    SCROLL_BOTTOM = 7,
};
// The new first visible row after a scroll-bar code, from top_row t, last
// row l and the reported thumb position.
int scroll_top_row(int code, int t, int l, int position);

// --- Searches ----------------------------------------------------------------------

// The first node in tree order whose row of the list's side equals row;
// appends ", label" for each node on the way down to text from position
// length on (the whole text cut at 79 characters; text holds 80 bytes).
HsEntry *find_row_node(HsEntry *first, const PathList *list, int row, char *text, int length);
// The first selected run of a subtree; *count 0 when none.
void find_selected_run(HsEntry *first, int side, HsEntry **out_first, int *count);
// The run of a list: the first card that yields a non-zero count.
void find_list_run(Card *cards, int side, HsEntry **out_first, int *count);

// 1 when no endpoint among first, its siblings and their subtrees is mapped.
// Unread endpoints are read first through their card type's reader; a read
// that fails counts as mapped (returns 0), since the mappings are unknown.
int subtree_unmapped(HsEntry *first);
// 1 when node and its next three siblings exist and none has a mapped
// endpoint below it. Shows the wait cursor while it reads.
int first_paths_unmapped(HsEntry *node);

// --- Cross-connect reads -----------------------------------------------------------

// Reads one endpoint through its card type's reader on current_box when it
// is unread: 0 read (or nothing to read), 1 the read failed (reported).
int read_endpoint_xc(HsEntry *e);
// The lazy read made while painting: the endpoint, then its peer and its
// protection peer when unread. Does nothing while a painting read is already
// running (a report's dialog can repaint), nor after a painting read failed
// on the current session until clear_xc_read_latch; the first failure sets
// the latch, so one paint makes at most one report.
void paint_read_endpoint(Card *cards, HsEntry *e);
// Forgets a painting read failure (Rescan, a new map view).
void clear_xc_read_latch();
// Holds painting reads back as a failed painting read does, after a read
// made for the view elsewhere failed (map editing's read-back).
void latch_xc_reads();
// 1 while painting reads are held back after a failure.
int xc_read_latched();

// --- Rows of a page --------------------------------------------------------------

enum RowMarker { MARKER_NONE = 0, MARKER_EXPANDED = 1, MARKER_COLLAPSED = 2, MARKER_EMPTY = 3 };

struct PathRow {
    int row;
    int depth;
    int bold;        // card headers and empty rows
    int marker;      // RowMarker
    int selected;
    RgbColour colour;
    char text[64];
};

// The endpoint identifier the comment store shows beside a label (the
// displayed map's or the first), or null/"" for none. Set by the comment
// store; null means no comments.
typedef const char *(*EndpointIdentifierLookup)(Box *box, const HsEntry *entry);
extern EndpointIdentifierLookup endpoint_identifier_lookup;

// The row popup of the right button (the comments module's path_row_popup):
// nonzero when the device or the comments may have changed. Null: no popup.
typedef int (*PathRowPopup)(UiWindow window, PathList *list, int row, int x, int y);
extern PathRowPopup path_row_popup_handler;

// Row palettes by slot kind; the last one serves the empty rows.
void slot_palette(uint32_t slot_kind, RgbColour out[2]);
// " %s: %s" of a card header, cut at 39 characters.
void format_card_header(char *out, int capacity, const char *slot_name, const char *card_name);
// "  %-2s: %-8s" with the last two characters of the label and the
// identifier, or "  %-8s" with the label; cut at 47 characters.
void format_endpoint_text(char *out, int capacity, const char *label, const char *identifier);

// Calls emit for every row of the visible page, top to bottom (card
// headers, group and endpoint rows, then the empty rows after the last),
// doing the lazy reads of the visible endpoints. Returns the number of rows.
typedef void (*PathRowSink)(const PathRow *row, void *context);
int visible_rows(PathList *list, PathRowSink emit, void *context);
