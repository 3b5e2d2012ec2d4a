// The map views' windows: map_win (two lists and a graph) and sncp_win
// (three lists, two graphs, the protected add/drop button), the graphs
// graph_win and sec_graph_win painted from the walkers of map_view.cpp, the
// buttons that hand the user's selections to map editing, the loopback
// question, and create_map_view / destroy_map_view for the main window.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/box.h"
#include "resources/mapview_ids.h"
#include "shell/map_edit.h"
#include "shell/map_view.h"
#include "shell/map_view_win.h"
#include "shell/message_win.h"
#include "shell/paint_buffer_win.h"
#include "shell/path_list_win.h"
#include "shell/shell_state.h"

namespace {
// Set by register_map_view_classes, which must therefore run before any window, class or dialog
// here is created.
HINSTANCE view_instance;
const RgbColour GRAPH_BACKGROUND = RGB(248, 248, 252);
// Posted to the ring tool after a map change.
const UINT MSG_RING_REFRESH = WM_USER + 1;

// The view window and its graphs all keep the same MapView pointer here. It is null for messages
// that arrive before WM_CREATE, so handlers test it.
MapView *view_of(HWND window) { return (MapView *)GetWindowLongPtrA(window, GWLP_USERDATA); }

// --- Graphs ---------------------------------------------------------------------

// One stroke of a graph, in its pen's colour.
struct GraphStroke {
    RgbColour colour;
    GraphPolyline line;
};

// Travels through the walkers as their void context and comes back in paint_line and paint_mark.
// It lives only for one paint.
struct GraphPaint {
    std::vector<GraphStroke> *strokes;
    MapView *view;
    int width;
};

// Polylines with fewer than two points draw nothing and are dropped. The rest are copied, since
// the callers' arrays are locals.
void add_strokes(GraphPaint *p, const GraphPolyline *lines, int n, RgbColour colour)
{
    for (int k = 0; k < n; k++)
        if (lines[k].count > 1)
            p->strokes->push_back({colour, lines[k]});
}

void paint_line(const GraphLine *line, void *context)
{
    GraphPaint *p = (GraphPaint *)context;
    GraphPolyline out[3];
    // line_polylines fills only the first n entries with points, so n, not 3, bounds what is
    // added.
    int n = line_polylines(line, p->width, p->view->row_pitch, p->view->half_pitch, out);
    add_strokes(p, out, n, graph_pen_colour(line->protection, line->odd));
}

void paint_mark(const GraphMark *mark, void *context)
{
    GraphPaint *p = (GraphPaint *)context;
    GraphPolyline out[2];
    mark_polylines(mark, p->width, p->view->row_pitch, p->view->half_pitch, out);
    add_strokes(p, out, 2, RGB(0, 0, 0));
}

// The picture of a graph is drawn from its strokes alone (and its size).
std::string graph_key(const std::vector<GraphStroke> &strokes)
{
    std::string key = "graph";
    for (const GraphStroke &s : strokes) {
        // The count goes in ahead of the points, so two different splits of the same points into
        // strokes cannot give the same key.
        paint_key_add(&key, s.colour);
        paint_key_add(&key, s.line.count);
        // Only the points in use are added. The rest of the array is never set, and its leftover
        // bytes would make equal pictures look different.
        key.append((const char *)s.line.points, sizeof s.line.points[0] * (size_t)s.line.count);
    }
    return key;
}

// Context of draw_graph. It points at the strokes of the running paint, so it must not be kept
// after paint_buffered returns.
struct GraphPicture {
    RECT area;
    const std::vector<GraphStroke> *strokes;
};

void draw_graph(HDC dc, void *context)
{
    const RECT &r = ((const GraphPicture *)context)->area;
    const std::vector<GraphStroke> &strokes = *((const GraphPicture *)context)->strokes;
    HBRUSH brush = CreateSolidBrush(GRAPH_BACKGROUND);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    // One pen for each run of strokes of one colour.
    HPEN pen = nullptr;
    // The pen the device context came with, put back at the end.
    HGDIOBJ old = nullptr;
    RgbColour colour = 0;
    for (const GraphStroke &s : strokes) {
        // colour starts at 0, which is also black, so the test of pen is what makes a first black
        // stroke create its pen. Strokes coloured A, A, B need two pens.
        if (!pen || s.colour != colour) {
            HPEN next = CreatePen(PS_SOLID, 1, s.colour);
            // The new pen is selected before the previous one is deleted, because GDI must not be
            // asked to delete a pen still selected into a device context.
            HGDIOBJ previous = SelectObject(dc, next);
            if (pen)
                DeleteObject(pen);
            else
                old = previous;
            pen = next;
            colour = s.colour;
        }
        // Same size as the points array of GraphPolyline; the two must grow together.
        POINT points[12];
        for (int i = 0; i < s.line.count; i++)
            points[i].x = s.line.points[i].x, points[i].y = s.line.points[i].y;
        Polyline(dc, points, s.line.count);
    }
    if (pen) {
        // The original pen goes back first, which frees the last created pen for deletion.
        SelectObject(dc, old);
        DeleteObject(pen);
    }
}

void paint_graph_window(HWND window, HDC dc, MapView *view, int secondary)
{
    RECT r;
    GetClientRect(window, &r);
    // The lines are walked on every paint; the picture is drawn again only
    // when they changed.
    std::vector<GraphStroke> strokes;
    // Without a view there are no strokes, and the graph is painted as plain background.
    if (view) {
        GraphPaint p = {&strokes, view, r.right};
        if (secondary)
            walk_secondary_graph(view->cards, view->top_rows, simple_view, paint_line, paint_mark, &p);
        else
            walk_primary_graph(view->cards, view->top_rows, simple_view, view->sncp, paint_line, &p);
    }
    GraphPicture picture = {r, &strokes};
    paint_buffered(window, dc, r.right, r.bottom, graph_key(strokes), draw_graph, &picture);
}

// Shared by both graph classes; secondary picks the walker. The MapView belongs to the parent view
// window, so it is used here but never freed.
LRESULT graph_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int secondary)
{
    MapView *view = view_of(window);
    switch (message) {
    case WM_CREATE: {
        view = (MapView *)((CREATESTRUCTA *)lparam)->lpCreateParams;
        SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)view);
        RECT r;
        GetClientRect(window, &r);
        // Both graphs write these shared fields. build_view gives them the same size, so the
        // second graph stores the same values as the first.
        view->graph_width = r.right;
        view->graph_height = r.bottom;
        // Integer division: pixels left over stay unused below the last row. The pitches must be
        // known before the first paint, since every line is placed by them.
        view->row_pitch = r.bottom / PATH_PAGE_ROWS;
        view->half_pitch = r.bottom / (2 * PATH_PAGE_ROWS);
        return 0;
    }
    // Claims the background as erased, because draw_graph fills the whole area itself; erasing
    // first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        paint_graph_window(window, dc, view, secondary);
        EndPaint(window, &ps);
        return 0;
    }
    case MSG_GRAPH_REDRAW:
        // UpdateWindow paints at once, so the graph is up to date when the sender's SendMessage
        // returns.
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        return 0;
    // Changes the cards of the shared view, hence for both graphs, and does not repaint;
    // MSG_GRAPH_REDRAW has to follow.
    case MSG_GRAPH_SET_CARDS:
        if (view)
            view->cards = (Card *)lparam;
        return 0;
    case WM_NCDESTROY:
        paint_buffer_release(window);
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK graph_win_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return graph_proc(w, m, wp, lp, 0); }
LRESULT CALLBACK sec_graph_win_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return graph_proc(w, m, wp, lp, 1); }

// --- The views ---------------------------------------------------------------------

HWND child(HWND parent, const char *cls, const char *text, DWORD style, int x, int y, int w, int h, int id,
           void *param = nullptr)
{
    // For a child window the menu argument is the control identifier, which comes back in
    // WM_COMMAND.
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, (HMENU)(INT_PTR)id,
                           view_instance, param);
}

// Buttons and radios start disabled and stay so until update_map_buttons applies the states that
// fit the selection.
HWND button(HWND parent, const char *text, int x, int y, int w, int h, int id, DWORD style = BS_PUSHBUTTON)
{
    HWND b = child(parent, "BUTTON", text, style | WS_DISABLED, x, y, w, h, id);
    return b;
}

// Lays out the children from the measured size of the first list, then fits the window around
// them. Returns 1 if a list cannot be created; view_proc turns that into a failed WM_CREATE.
int build_view(HWND window, MapView *view)
{
    Card *cards = current_box ? current_box->cards : nullptr;
    view->cards = cards;
    // Rows count from 1, so every list starts on its first page. The third entry is set even when
    // the view has two lists.
    for (int s = 0; s < VIEW_LISTS; s++)
        view->top_rows[s] = 1;
    int lists = view->sncp ? 3 : 2;
    int l = view->sncp ? (large_font ? 545 : 400) : (large_font ? 709 : 520);
    int third = large_font ? 1080 : 790;
    const int xs[3] = {10, l, third};
    const int ids[3] = {IDC_LIST_LEFT, IDC_LIST_RIGHT, IDC_LIST_THIRD};
    for (int s = 0; s < lists; s++) {
        // The creation parameter tells the list which side it shows. The 10 by 10 size is
        // provisional.
        view->lists[s] = child(window, "path_ctrl", "", 0, xs[s], 21, 10, 10, ids[s], (void *)(INT_PTR)s);
        if (!view->lists[s])
            return 1;
    }
    RECT r;
    // The size is read back from the created window, not taken from the request, and everything
    // below is placed from it.
    GetWindowRect((HWND)view->lists[0], &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    view->list_width = w;
    view->list_height = h;
    // The graph fills the gap between list 0, which ends at w + 10, and list 1, which starts at l.
    view->graph = child(window, "graph_win", "", 0, w + 10, 37, l - w - 10, h - 17, IDC_GRAPH, view);
    // The second gap is as wide as the first: with the small font it runs from w + 400 for 390 - w
    // pixels and ends at 790, where the third list starts.
    if (view->sncp)
        view->sec_graph = child(window, "sec_graph_win", "", 0, w + l, 37, l - w - 10, h - 17, IDC_SEC_GRAPH, view);
    for (int s = 0; s < lists; s++)
        SendMessageA((HWND)view->lists[s], MSG_LIST_SET_CARDS, 0, (LPARAM)cards);

    HFONT font = path_list_control_font();
    view->unmap_left = button(window, "UnMap", w - 50, h + 21, 60, 16, IDC_UNMAP_LEFT);
    view->unmap_right = button(window, "UnMap", l, h + 21, 60, 16, IDC_UNMAP_RIGHT);
    SendMessageA((HWND)view->unmap_left, WM_SETFONT, (WPARAM)font, 0);
    SendMessageA((HWND)view->unmap_right, WM_SETFONT, (WPARAM)font, 0);
    // Centres a 60-pixel button in the gap: the middle is (w + l + 10) / 2, less 30. The one-way
    // buttons sit 63 pixels to either side, leaving 3 pixels between neighbours.
    int mx = (w + l - 50) / 2;
    view->map_both = button(window, "<-Map->", mx, 12, 60, 22, IDC_MAP_BOTH);
    view->map_left = button(window, "<-Map", mx - 63, 12, 60, 22, IDC_MAP_LEFT);
    view->map_right = button(window, "Map->", mx + 63, 12, 60, 22, IDC_MAP_RIGHT);
    int rx = view->sncp ? (w + l + 10) / 2 - 45 : (w + l + 10) / 2;
    view->data_radio = button(window, "data", rx, h + 21, 60, 16, IDC_DATA_RADIO, BS_RADIOBUTTON);
    view->voice_radio = button(window, "voice", rx, h + 37, 60, 16, IDC_VOICE_RADIO, BS_RADIOBUTTON);
    // Matches voice_chosen, which starts at 0 in the zeroed record.
    SendMessageA((HWND)view->data_radio, BM_SETCHECK, BST_CHECKED, 0);
    if (view->sncp)
        view->pp_button = button(window, "<-PP-A&&D->", (w + l - 70) / 2 + l, 12, 80, 22, IDC_PP_BUTTON);
    // Leaves 10 pixels after the third list: 790 + w + 10 is w + 800 with the small font.
    int width = view->sncp ? w + (large_font ? 1090 : 800) : w + l + 20;
    SetWindowPos(window, nullptr, 0, 0, width, h + 57, SWP_NOMOVE | SWP_NOZORDER);
    return 0;
}

void redraw_graphs(MapView *view)
{
    // sec_graph stays null in the two-list view.
    if (view->graph)
        SendMessageA((HWND)view->graph, MSG_GRAPH_REDRAW, 0, 0);
    if (view->sec_graph)
        SendMessageA((HWND)view->sec_graph, MSG_GRAPH_REDRAW, 0, 0);
}

// The lists renumber before the graphs redraw, because the walkers place lines by the entries'
// rows; the other order would paint old positions.
void refresh(MapView *view)
{
    for (int s = 0; s < VIEW_LISTS; s++)
        if (view->lists[s])
            SendMessageA((HWND)view->lists[s], MSG_LIST_RENUMBER, 0, 0);
    redraw_graphs(view);
}

// Common end of every button that edits the map. The ring tool is told only from the two-list
// view, and by a posted message, so its refresh does not hold up this one.
void after_button(MapView *view)
{
    refresh(view);
    if (!view->sncp && ring_window)
        PostMessageA((HWND)ring_window, MSG_RING_REFRESH, 0, 0);
    update_map_buttons(view);
    update_store_activate_menu();
}

int radio_on(UiWindow radio) { return SendMessageA((HWND)radio, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void on_command(MapView *view, int id)
{
    // Every case must leave by break, not return, so that end_wait_cursor is reached.
    begin_wait_cursor();
    switch (id) {
    case IDC_UNMAP_LEFT: unmap_selected_run(view->cards, 0); after_button(view); break;
    case IDC_UNMAP_RIGHT: unmap_selected_run(view->cards, 1); after_button(view); break;
    case IDC_MAP_BOTH:
        // The radios are read from the controls rather than from voice_chosen, since
        // update_map_buttons may have checked them differently. The one-way buttons differ from
        // this one in the mode and, for Map->, in the side argument 1.
        on_map_button(view->cards, radio_on(view->voice_radio), radio_on(view->data_radio), 0, XC_BIDIRECTIONAL);
        after_button(view);
        break;
    case IDC_MAP_LEFT:
        on_map_button(view->cards, radio_on(view->voice_radio), radio_on(view->data_radio), 0, XC_UNIDIRECTIONAL);
        after_button(view);
        break;
    case IDC_MAP_RIGHT:
        on_map_button(view->cards, radio_on(view->voice_radio), radio_on(view->data_radio), 1, XC_UNIDIRECTIONAL);
        after_button(view);
        break;
    case IDC_PP_BUTTON: on_sncp_button(view->cards); after_button(view); break;
    case IDC_VOICE_RADIO:
    case IDC_DATA_RADIO:
        // Only the user's choice is recorded. No map changed, so after_button is not needed.
        // BS_RADIOBUTTON controls do not check themselves, so both are set by hand.
        view->voice_chosen = id == IDC_VOICE_RADIO;
        SendMessageA((HWND)view->voice_radio, BM_SETCHECK, view->voice_chosen ? BST_CHECKED : BST_UNCHECKED, 0);
        SendMessageA((HWND)view->data_radio, BM_SETCHECK, view->voice_chosen ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    }
    end_wait_cursor();
}

// Draws the three headings of the SNCP view on a grey ground. BeginPaint and EndPaint stay outside
// the test, so the update region is validated in either case.
void paint_headers(HWND window, MapView *view)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (view && view->sncp) {
        RECT r;
        GetClientRect(window, &r);
        HBRUSH brush = CreateSolidBrush(RGB(192, 192, 192));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        SetBkMode(dc, TRANSPARENT);
        int p = large_font ? 545 : 400;
        const char *texts[3] = {"Primary", "Protected", "Secondary"};
        for (int k = 0; k < 3; k++) {
            SIZE size;
            GetTextExtentPoint32A(dc, texts[k], (int)strlen(texts[k]), &size);
            TextOutA(dc, (view->list_width - size.cx) / 2 + 10 + k * p, 3, texts[k], (int)strlen(texts[k]));
        }
    }
    EndPaint(window, &ps);
}

LRESULT CALLBACK view_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    MapView *view = view_of(window);
    switch (message) {
    case WM_CREATE: {
        // calloc leaves every handle null, and the rest of this code relies on that to tell which
        // children exist.
        view = (MapView *)calloc(1, sizeof(MapView));
        if (!view)
            return -1;
        view->sncp = (int)(INT_PTR)((CREATESTRUCTA *)lparam)->lpCreateParams;
        // Stored before build_view, since creating children can already send messages here, and so
        // that WM_NCDESTROY finds the record to free if building fails.
        SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)view);
        return build_view(window, view) == 0 ? 0 : -1;
    }
    case WM_PAINT:
        if (view && view->sncp) {
            paint_headers(window, view);
            return 0;
        }
        // The two-list view has no headings and leaves painting to DefWindowProc.
        break;
    case WM_COMMAND:
        if (view && HIWORD(wparam) == BN_CLICKED)
            on_command(view, LOWORD(wparam));
        return 0;
    case MSG_VIEW_SCROLLED:
        if (view) {
            // The message does not say which list moved, so the top rows of all existing lists are
            // read again before the graphs redraw.
            for (int s = 0; s < VIEW_LISTS; s++)
                if (view->lists[s])
                    view->top_rows[s] = (int)SendMessageA((HWND)view->lists[s], MSG_LIST_GET_TOP, 0, 0);
            redraw_graphs(view);
        }
        return 0;
    // A selection changes neither rows nor lines, so only the buttons follow.
    case MSG_VIEW_SELECTION:
        if (view)
            update_map_buttons(view);
        return 0;
    case MSG_VIEW_REFRESH:
        if (view) {
            refresh(view);
            update_map_buttons(view);
        }
        return 0;
    // The last message of the window. Its children are already destroyed, so no graph still uses
    // the record. map_view_window is cleared only if it names this window, which leaves another
    // current view alone.
    case WM_NCDESTROY:
        if (view) {
            if (map_view_window == (UiWindow)window)
                map_view_window = nullptr;
            free(view);
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        }
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

INT_PTR CALLBACK loopback_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        place_dialog_on_open(dialog);
        return TRUE;
    }
    // Escape arrives as IDCANCEL too, so the dialog ends with one of two results.
    if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
    }
    return FALSE;
}

int ask_loopback()
{
    // DialogBoxParamA returns -1 when the dialog cannot be shown, which counts as a refusal here.
    return DialogBoxParamA(view_instance, MAKEINTRESOURCEA(IDD_LOOPBACK_WARNING), (HWND)main_window, loopback_proc,
                           0) == IDOK;
}

int register_class(const char *name, WNDPROC proc, HBRUSH background, int extra = 0)
{
    WNDCLASSA c = {};
    c.cbWndExtra = extra;
    c.lpfnWndProc = proc;
    c.hInstance = view_instance;
    c.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    c.hbrBackground = background;
    c.lpszClassName = name;
    // A class that already exists counts as registered, so registering twice succeeds.
    return RegisterClassA(&c) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS ? 0 : 1;
}
}

void update_map_buttons(MapView *view)
{
    // The radios set below may differ from voice_chosen, which is only an input here and keeps the
    // user's choice.
    MapButtonStates s = map_button_states(view->cards, view->sncp, view->voice_chosen,
                                          current_box ? current_box->multicast_1n : 0);
    EnableWindow((HWND)view->unmap_left, s.unmap_left);
    EnableWindow((HWND)view->unmap_right, s.unmap_right);
    EnableWindow((HWND)view->map_both, s.map_both);
    EnableWindow((HWND)view->map_left, s.map_left);
    EnableWindow((HWND)view->map_right, s.map_right);
    // Only the SNCP view has this button.
    if (view->pp_button)
        EnableWindow((HWND)view->pp_button, s.pp);
    SendMessageA((HWND)view->data_radio, BM_SETCHECK, s.data_on ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageA((HWND)view->voice_radio, BM_SETCHECK, s.voice_on ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableWindow((HWND)view->data_radio, s.radios_enabled);
    EnableWindow((HWND)view->voice_radio, s.radios_enabled);
}

int register_map_view_classes(HINSTANCE instance)
{
    // Must come first, because register_class reads view_instance.
    view_instance = instance;
    if (register_path_list_classes(instance) != 0)
        return 1;
    // Win32 takes a system colour index plus one in place of a background brush.
    HBRUSH face = (HBRUSH)(COLOR_BTNFACE + 1);
    if (register_class("map_win", view_proc, face) || register_class("sncp_win", view_proc, face) ||
        register_class("graph_win", graph_win_proc, nullptr, sizeof(void *)) ||
        register_class("sec_graph_win", sec_graph_win_proc, nullptr, sizeof(void *)))
        return 1;
    // The handlers are installed only once all classes are registered; a failure above leaves them
    // as they were.
    confirm_loopback = ask_loopback;
    set_subtree_replaced_handler(map_view_subtree_replaced);
    return 0;
}

int create_map_view(UiWindow owner)
{
    // The old view goes first, so there is never more than one and map_view_window can name it.
    destroy_map_view();
    clear_xc_read_latch();
    const char *cls = sncp_view ? "sncp_win" : "map_win";
    // The size is provisional: build_view resizes the window during WM_CREATE, before this call
    // returns. The last argument becomes the sncp field.
    HWND view = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE, 0, 0, 710, 580, (HWND)owner, nullptr,
                                view_instance, (void *)(INT_PTR)(sncp_view ? 1 : 0));
    if (!view)
        return 1;
    map_view_window = view;
    RECT r;
    GetWindowRect(view, &r);
    // The owner must hold the view plus its own frame, caption and menu. With a 3-pixel dialog
    // frame, a view 730 wide asks for 736.
    int w = r.right - r.left + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    int h = r.bottom - r.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) +
            2 * GetSystemMetrics(SM_CYEDGE) + 2 * GetSystemMetrics(SM_CYDLGFRAME) + 6;
    SetWindowPos((HWND)owner, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER);
    ShowWindow(view, SW_SHOW);
    UpdateWindow(view);
    return 0;
}

void destroy_map_view()
{
    // DestroyWindow runs WM_NCDESTROY before it returns, which frees the MapView; no pointer to it
    // may be used afterwards.
    if (map_view_window)
        DestroyWindow((HWND)map_view_window);
    map_view_window = nullptr;
}

// Which card changed does not matter, as the whole view is refreshed. The message is sent, not
// posted, so the refresh is done when this returns.
void map_view_subtree_replaced(Card *)
{
    if (map_view_window)
        SendMessageA((HWND)map_view_window, MSG_VIEW_REFRESH, 0, 0);
}
