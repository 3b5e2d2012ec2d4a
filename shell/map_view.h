// The map views (map_win with two lists, sncp_win with three) and their
// connection graphs: the MapView record, the walkers that decide which lines
// and marks the graphs draw, the geometry of a line, and the entry points the
// main window calls. Free of windows.h: window handles are UiWindow, and the
// window classes live in map_view_win.cpp.
#pragma once

#include "core/card.h"
#include "core/ui.h"
#include "shell/path_list.h"

// Messages of the views and graphs (WM_USER is 0x400). MSG_VIEW_SCROLLED is
// the main window's too (shell_state.h).
enum {
    MSG_VIEW_SELECTION = 0x400 + 4,
    MSG_VIEW_REFRESH = 0x400 + 5,
    MSG_GRAPH_SET_CARDS = 0x400 + 1,
    MSG_GRAPH_REDRAW = 0x400 + 2,
};

// Control identifiers of the views.
enum {
    IDC_MAP_BOTH = 2150,
    IDC_VOICE_RADIO = 2155,
    IDC_DATA_RADIO = 2156,
    IDC_LIST_LEFT = 2158,
    IDC_LIST_RIGHT = 2159,
    IDC_LIST_THIRD = 2160,
    IDC_GRAPH = 2161,
    IDC_SEC_GRAPH = 2162,
    IDC_UNMAP_LEFT = 2163,
    IDC_UNMAP_RIGHT = 2164,
    IDC_MAP_LEFT = 2166,
    IDC_MAP_RIGHT = 2167,
    IDC_PP_BUTTON = 2168,
};

struct MapView {
    UiWindow lists[VIEW_LISTS];
    UiWindow graph;
    UiWindow sec_graph;
    UiWindow unmap_left, unmap_right;
    UiWindow map_both, map_left, map_right;
    UiWindow pp_button;
    UiWindow voice_radio, data_radio;
    int voice_chosen;
    int list_height, list_width;
    int graph_height, graph_width;
    int row_pitch;
    int half_pitch;
    int top_rows[VIEW_LISTS];
    Card *cards;
    int sncp;  // 1 for sncp_win
};

// --- Graph lines ---------------------------------------------------------------

// One line of a graph between row left_row of its left list and right_row of
// its right list, both relative to the lists' first visible rows.
struct GraphLine {
    int left_row;
    int right_row;
    int protection;  // protection pen and inset, else working
    int from_left;   // drawn by the left list's endpoint (arrowhead left), else by the right's
    int one_way;     // the bar beside the arrowhead
    int stub;        // only the 7-pixel segment at the arrowhead's end
    int odd;         // pen parity: the left-list row of the line is odd
    int voice_left;  // zig-zag at the left end
    int voice_right;
};

struct GraphMark {
    int row;  // relative to the right list's first visible row
};

typedef void (*GraphLineSink)(const GraphLine *line, void *context);
typedef void (*GraphMarkSink)(const GraphMark *mark, void *context);

// The lines of the primary graph (sides 0 and 1) for the cards and the
// lists' first visible rows. simple: stubs for hidden endpoints; sncp: the
// SNCP View (protection legs left to the secondary graph).
void walk_primary_graph(Card *cards, const int top_rows[VIEW_LISTS], int simple, int sncp, GraphLineSink line,
                        void *context);
// The lines and X marks of the secondary graph (sides 1 and 2).
void walk_secondary_graph(Card *cards, const int top_rows[VIEW_LISTS], int simple, GraphLineSink line,
                          GraphMarkSink mark, void *context);

struct GraphPoint {
    int x, y;
};
struct GraphPolyline {
    int count;
    GraphPoint points[12];
};
// The polylines of a line in a graph of width w with the view's pitches:
// the arrowhead, the bar when one-way, then the line or the stub. Returns
// the number of polylines written (at most 3).
int line_polylines(const GraphLine *line, int w, int row_pitch, int half_pitch, GraphPolyline out[3]);
// The two strokes of an X mark.
void mark_polylines(const GraphMark *mark, int w, int row_pitch, int half_pitch, GraphPolyline out[2]);

// Pen colours by line kind and parity.
RgbColour graph_pen_colour(int protection, int odd);

// --- Entry points of the main window (map_view_win.cpp) ------------------------

// (register_map_view_classes is in map_view_win.h: it takes the HINSTANCE.)
// Creates the view of the current SNCP View setting over current_box's cards
// as a child of owner, makes it map_view_window and resizes owner to fit;
// 0, or 1 when it could not be created.
int create_map_view(UiWindow owner);
// Destroys the current map view (nothing when there is none).
void destroy_map_view();
// Tells the current view that part of a card's tree was freed or rebuilt:
// the lists renumber, the graphs redraw and the buttons follow. Installed as
// the handler of notify_subtree_replaced (core/card.h).
void map_view_subtree_replaced(Card *card);
