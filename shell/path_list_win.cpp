// The endpoint tree list's windows: path_ctrl (the container with the scroll
// bar, the Expand All and Collapse All buttons and the selection counter)
// and path_text (the rows, painted from visible_rows, and the mouse). Both
// share the container's PathList (path_list.h).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/path_list.h"
#include "shell/path_list_win.h"
#include "shell/paint_buffer_win.h"
#include "shell/shell_state.h"

namespace {
// Keeps one PathList record in step with two windows: the container allocates it in WM_CREATE and
// frees it in WM_NCDESTROY, and the text child borrows the same pointer. Input handlers change the
// record through the functions of path_list.h, then repaint, so the picture follows from the
// record. News goes upward as posted messages: the text window tells the container, which passes
// it on to the view under the view's own codes. The marker bitmaps and the control font are shared
// by all lists, and register_path_list_classes must run before a list is created.
HBITMAP marker_bitmaps[4];
HFONT control_font;

// Both window procedures keep the record's pointer in their window's user data. It is null until
// WM_CREATE has stored it, and some messages arrive before that, so handlers check it before use.
PathList *list_of(HWND window) { return (PathList *)GetWindowLongPtrA(window, GWLP_USERDATA); }

// Pads to two digits: 7 shows as "07", while 120 shows as "120".
void show_count(PathList *list)
{
    char text[16];
    snprintf(text, sizeof text, "%02d", list->selected_count);
    SetWindowTextA((HWND)list->count_label, text);
}

// Lives for one draw_page call and carries what draw_path_row needs from one row to the next.
struct PaintContext {
    HDC dc;
    HDC marker_dc;  // one memory DC for the marker bitmaps of a paint
    PathList *list;
    int width;
    HFONT font;     // the font selected into dc, so rows switch it only on a change
};

// Places a row by its distance from top_row: with top_row 5 and a row height of 15, row 7 starts
// at y = 30. Each depth level indents by two character widths, and the text starts 12 pixels
// further right to leave room for the marker.
void draw_path_row(const PathRow *row, void *context)
{
    PaintContext *p = (PaintContext *)context;
    PathList *list = p->list;
    int y = (row->row - list->top_row) * list->row_height;
    RECT r = {0, y, p->width, y + list->row_height};
    int x = row->depth * 2 * list->char_width;
    HFONT font = (HFONT)(row->bold ? list->bold_font : list->normal_font);
    if (font != p->font) {
        SelectObject(p->dc, font);
        p->font = font;
    }
    int length = (int)strlen(row->text);
    SetBkColor(p->dc, row->colour);
    if (row->selected) {
        // The selection colour lies behind the text only.
        ExtTextOutA(p->dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
        SetBkColor(p->dc, list->selection_colour);
        TextOutA(p->dc, x + 12, y, row->text, length);
    } else {
        // One call fills the row with its colour and draws its text.
        ExtTextOutA(p->dc, x + 12, y, ETO_OPAQUE, &r, row->text, (UINT)length, nullptr);
    }
    // The 9 by 9 marker at x + 2 ends before the text at x + 12. A bitmap that failed to load is
    // null and is skipped. The previous bitmap is selected back, so the shared marker is free for
    // the next row or another DC.
    if (row->marker != MARKER_NONE && marker_bitmaps[row->marker] && p->marker_dc) {
        HGDIOBJ old = SelectObject(p->marker_dc, marker_bitmaps[row->marker]);
        BitBlt(p->dc, x + 2, y + 2, 9, 9, p->marker_dc, 0, 0, SRCCOPY);
        SelectObject(p->marker_dc, old);
    }
}

// Copies the whole row, text included, so the vector does not depend on the row passed in after
// the call returns.
void collect_row(const PathRow *row, void *context) { ((std::vector<PathRow> *)context)->push_back(*row); }

// What a page's picture is drawn from: the list's geometry, fonts and
// selection colour, and every row as visible_rows gives it.
std::string page_key(const PathList *list, const std::vector<PathRow> &rows)
{
    // Whatever draw_path_row reads from the list or a row has to be added here; otherwise a change
    // in it would leave the old picture on screen. The width and height are not part of the key,
    // as paint_buffered gets them as separate arguments.
    std::string key;
    paint_key_add(&key, list->top_row);
    paint_key_add(&key, list->row_height);
    paint_key_add(&key, list->char_width);
    paint_key_add(&key, list->bold_font);
    paint_key_add(&key, list->normal_font);
    paint_key_add(&key, list->selection_colour);
    for (const PathRow &r : rows) {
        paint_key_add(&key, r.row);
        paint_key_add(&key, r.depth);
        paint_key_add(&key, r.bold);
        paint_key_add(&key, r.marker);
        paint_key_add(&key, r.selected);
        paint_key_add(&key, r.colour);
        // The text is bounded by its array, and the zero byte after it marks its end, so texts of
        // different lengths cannot run into the next row's fields.
        key.append(r.text, strnlen(r.text, sizeof r.text));
        key.push_back('\0');
    }
    return key;
}

// Borrows the list and the rows of paint_path_list, so it is valid only during that call.
struct Page {
    PathList *list;
    int width, height;
    const std::vector<PathRow> *rows;
};

void draw_page(HDC dc, void *context)
{
    const Page *page = (const Page *)context;
    // The rows cover the page only to its last whole row; what lies below
    // them is the window's white, as an erase would leave it.
    RECT all = {0, 0, page->width, page->height};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    // The font starts as null, so the first row selects its own font whatever the DC held before.
    PaintContext p = {dc, CreateCompatibleDC(dc), page->list, page->width, nullptr};
    // Restoring the saved state also takes the list's fonts out of the DC, along with the colours
    // set by the rows.
    int saved = SaveDC(dc);
    SetTextColor(dc, RGB(0, 0, 0));
    for (const PathRow &r : *page->rows)
        draw_path_row(&r, &p);
    RestoreDC(dc, saved);
    if (p.marker_dc)
        DeleteDC(p.marker_dc);
}

// Serves both WM_PAINT and the direct repaint during a drag. It also brings the scroll bar up to
// date, since last_row and top_row may have changed since the last paint.
void paint_path_list(HWND window, HDC dc, PathList *list)
{
    RECT client;
    GetClientRect(window, &client);
    // Every row of the page is drawn, the empty ones too, so the window
    // needs no erasing and does not flicker. The rows are gathered on every
    // paint (the lazy reads of the visible endpoints are made here); the
    // page is drawn again only when they or the list's look changed.
    std::vector<PathRow> rows;
    rows.reserve(PATH_PAGE_ROWS);
    visible_rows(list, collect_row, &rows);
    Page page = {list, client.right, client.bottom, &rows};
    paint_buffered(window, dc, client.right, client.bottom, page_key(list, rows), draw_page, &page);
    // The range runs from 1 to last_row, and an empty list with last_row 0 still gets the range 1
    // to 1.
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 1, list->last_row > 1 ? list->last_row : 1,
                     PATH_PAGE_ROWS, list->top_row, 0};
    // The scroll bar is redrawn only when what it shows changed.
    SCROLLINFO shown = {sizeof shown, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    if (!GetScrollInfo((HWND)list->scroll_bar, SB_CTL, &shown) || shown.nMin != si.nMin || shown.nMax != si.nMax ||
        shown.nPage != si.nPage || shown.nPos != si.nPos)
        SetScrollInfo((HWND)list->scroll_bar, SB_CTL, &si, TRUE);
}

// UpdateWindow paints before it returns, so callers that post a message afterwards do so with the
// new state already on screen.
void redraw_text(PathList *list)
{
    InvalidateRect((HWND)list->text_window, nullptr, TRUE);
    UpdateWindow((HWND)list->text_window);
}

// While the mouse is captured, y can lie above the window, so it is read as signed and divided
// rounding down. With a row height of 15 and top_row 5, y = 31 gives row 7, y = -1 gives row 4 and
// y = -16 gives row 3. Plain division would put y = -1 on row 5. The result is not limited to
// existing rows.
int pointer_row(PathList *list, LPARAM lparam)
{
    int y = (short)HIWORD(lparam);
    return (y >= 0 ? y / list->row_height : (y - list->row_height + 1) / list->row_height) + list->top_row;
}

LRESULT CALLBACK path_text_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    PathList *list = list_of(window);
    switch (message) {
    case WM_CREATE:
        // The container passes its record as the creation parameter; this window uses it but does
        // not own it.
        SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)((CREATESTRUCTA *)lparam)->lpCreateParams);
        return 0;
    case WM_ERASEBKGND: {
        // The paint covers the whole window, row by row.
        if (list)
            return 1;
        RECT r;
        GetClientRect(window, &r);
        FillRect((HDC)wparam, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (list)
            paint_path_list(window, dc, list);
        EndPaint(window, &ps);
        return 0;
    }
    case MSG_TEXT_REDRAW:
        if (list)
            redraw_text(list);
        return 0;
    // Only the kept picture belongs to this window. The record is freed by the container, whose
    // own WM_NCDESTROY comes after its children are gone.
    case WM_NCDESTROY:
        paint_buffer_release(window);
        break;
    case MSG_TEXT_RENUMBER:
        if (list) {
            number_rows(list);
            redraw_text(list);
        }
        return 0;
    // A press begins a possible drag: click_row gets start = 1 here and 0 for the moves that
    // follow. selection_changed is cleared first, so that at the release it speaks for this press
    // alone.
    case WM_LBUTTONDOWN:
        if (!list)
            return 0;
        list->dragging = 1;
        list->selection_changed = 0;
        click_row(list, pointer_row(list, lparam), 1);
        redraw_text(list);
        // With the capture, the release arrives here even outside the window; without it, dragging
        // could stay set.
        SetCapture(window);
        // A press that started no selection is reported at once as a click. One that did is
        // reported at the release.
        if (!list->selecting)
            PostMessageA(GetParent(window), MSG_LIST_CLICKED, 0, 0);
        show_count(list);
        return 0;
    case WM_MOUSEMOVE:
        if (list && list->dragging && list->selecting) {
            int row = pointer_row(list, lparam);
            // Moves within the current row cost nothing; only a change of row extends the
            // selection and repaints.
            if (row != list->current_row) {
                click_row(list, row, 0);
                // Paints straight into the window's DC instead of invalidating, so the selection
                // follows the pointer without waiting for a WM_PAINT.
                HDC dc = GetDC(window);
                paint_path_list(window, dc, list);
                ReleaseDC(window, dc);
                show_count(list);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        // A release without a press in this list is ignored. The message is posted, so the view
        // handles it after the flags below have been cleared.
        if (list && list->dragging) {
            list->dragging = 0;
            // Also after a drag that ended on a header: the view's buttons
            // must follow the selection the drag left.
            if (list->selecting || list->selection_changed)
                PostMessageA(GetParent(window), MSG_LIST_SELECTED, 0, 0);
            list->selecting = 0;
            list->selection_changed = 0;
            ReleaseCapture();
        }
        return 0;
    case WM_RBUTTONDOWN:
        if (list) {
            list->right_pressed = 1;
            SetCapture(window);
        }
        return 0;
    case WM_RBUTTONUP:
        if (list && list->right_pressed) {
            list->right_pressed = 0;
            // The capture is given up before the popup handler runs, so that the popup can receive
            // the mouse. The row and the signed client coordinates come from the release point,
            // not from the press.
            ReleaseCapture();
            if (path_row_popup_handler &&
                path_row_popup_handler(window, list, pointer_row(list, lparam), (short)LOWORD(lparam),
                                       (short)HIWORD(lparam)))
                PostMessageA(GetParent(window), MSG_LIST_EDITED, 0, 0);
        }
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// Measures the font first, because the size of every child and of the container follows from
// char_width and row_height. pointer_row also divides by row_height, so it must be set before the
// text window can get mouse input.
void make_children(HWND window, PathList *list)
{
    HINSTANCE instance = (HINSTANCE)GetWindowLongPtrA(window, GWLP_HINSTANCE);
    int height = large_font ? 15 : 11;
    list->bold_font = CreateFontA(-height, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                  "Microsoft Sans Serif");
    list->normal_font = CreateFontA(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                    "Microsoft Sans Serif");
    HDC dc = GetDC(window);
    // The bold font is the one measured, and its digit width and height serve for normal rows too.
    // The two extra pixels are spacing between rows.
    HGDIOBJ old = SelectObject(dc, (HFONT)list->bold_font);
    SIZE size;
    GetTextExtentPoint32A(dc, "0", 1, &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    list->char_width = size.cx;
    list->row_height = size.cy + 2;

    int s = GetSystemMetrics(SM_CXVSCROLL);
    int w = PATH_LIST_WIDTH_CHARS * list->char_width;
    // The two extra pixels hold the text window's border, so its client area is exactly 35 rows
    // high.
    int h = PATH_PAGE_ROWS * list->row_height + 2;
    // Side 0 has its scroll bar on the left and the other side on the right. With a bar of 17 and
    // a text width of 144, side 0 puts the text at x = 17, while the other side puts the text at 0
    // and the bar at 144. The counter sits above the bar in both.
    bool first_side = list->side == 0;
    list->text_window = CreateWindowExA(0, "path_text", "", WS_CHILD | WS_VISIBLE | WS_BORDER, first_side ? s : 0,
                                        16, w, h, window, (HMENU)(INT_PTR)IDC_PATH_TEXT, instance, list);
    list->scroll_bar = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, first_side ? 0 : w, 16,
                                       s, h, window, (HMENU)(INT_PTR)IDC_PATH_SCROLL, instance, nullptr);
    list->expand_button = CreateWindowExA(0, "BUTTON", "Expand All", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_CENTER,
                                          first_side ? s : 0, 0, w / 2, 16, window, (HMENU)(INT_PTR)IDC_PATH_EXPAND,
                                          instance, nullptr);
    list->collapse_button =
        CreateWindowExA(0, "BUTTON", "Collapse All", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_CENTER,
                        (first_side ? s : 0) + w / 2, 0, w / 2, 16, window, (HMENU)(INT_PTR)IDC_PATH_COLLAPSE,
                        instance, nullptr);
    list->count_label = CreateWindowExA(0, "STATIC", "00", WS_CHILD | WS_VISIBLE | SS_CENTER, first_side ? 0 : w, 0,
                                        s, 16, window, nullptr, instance, nullptr);
    HFONT font = path_list_control_font();
    SendMessageA((HWND)list->expand_button, WM_SETFONT, (WPARAM)font, 0);
    SendMessageA((HWND)list->collapse_button, WM_SETFONT, (WPARAM)font, 0);
    SendMessageA((HWND)list->count_label, WM_SETFONT, (WPARAM)font, 0);
    // The container sizes itself to its children and keeps the position its creator gave it.
    SetWindowPos(window, nullptr, 0, 0, s + w, PATH_PAGE_ROWS * list->row_height + 19, SWP_NOMOVE | SWP_NOZORDER);
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 1, 1, PATH_PAGE_ROWS, 1, 0};
    SetScrollInfo((HWND)list->scroll_bar, SB_CTL, &si, TRUE);
}

// Shared last step of a scroll: the rows are repainted before the thumb moves, and the view hears
// of it last.
void scrolled(HWND window, PathList *list)
{
    redraw_text(list);
    SetScrollPos((HWND)list->scroll_bar, SB_CTL, list->top_row, TRUE);
    PostMessageA(GetParent(window), MSG_VIEW_SCROLLED, 0, 0);
}

LRESULT CALLBACK path_ctrl_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    PathList *list = list_of(window);
    switch (message) {
    case WM_CREATE: {
        list = (PathList *)calloc(1, sizeof(PathList));
        // Returning -1 makes the window's creation fail, so no list window exists without a
        // record.
        if (!list)
            return -1;
        // The creation parameter is the side number itself, not a pointer to it.
        init_path_list(list, (int)(INT_PTR)((CREATESTRUCTA *)lparam)->lpCreateParams);
        SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)list);
        make_children(window, list);
        return 0;
    }
    case MSG_LIST_SET_CARDS:
        if (list) {
            set_list_cards(list, (Card *)lparam);
            redraw_text(list);
        }
        return 0;
    case MSG_LIST_GET_TOP: return list ? list->top_row : 1;
    // Sent rather than posted, so the rows are renumbered and repainted when the caller gets
    // control back.
    case MSG_LIST_RENUMBER:
        if (list)
            SendMessageA((HWND)list->text_window, MSG_TEXT_RENUMBER, 0, 0);
        return 0;
    case MSG_LIST_CLICKED: PostMessageA(GetParent(window), MSG_VIEW_SCROLLED, 0, 0); return 0;
    case MSG_LIST_SELECTED: PostMessageA(GetParent(window), MSG_VIEW_SELECTION_CODE, 0, 0); return 0;
    case MSG_LIST_EDITED: PostMessageA(GetParent(window), MSG_VIEW_REFRESH_CODE, 0, 0); return 0;
    case WM_COMMAND:
        if (list && HIWORD(wparam) == BN_CLICKED &&
            (LOWORD(wparam) == IDC_PATH_EXPAND || LOWORD(wparam) == IDC_PATH_COLLAPSE)) {
            // The two buttons share this path: the comparison yields 1 for Expand All and 0 for
            // Collapse All.
            expand_all(list, LOWORD(wparam) == IDC_PATH_EXPAND);
            redraw_text(list);
            PostMessageA(GetParent(window), MSG_VIEW_SCROLLED, 0, 0);
        }
        return 0;
    case WM_VSCROLL:
        if (list) {
            int position = HIWORD(wparam);
            // The message carries just 16 bits of thumb position, so for thumb codes the full
            // value is fetched from the scroll bar. If that fails, the 16-bit value is used.
            if (LOWORD(wparam) == SB_THUMBTRACK || LOWORD(wparam) == SB_THUMBPOSITION) {
                SCROLLINFO si = {sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
                if (GetScrollInfo((HWND)list->scroll_bar, SB_CTL, &si))
                    position = si.nTrackPos;
            }
            list->top_row = scroll_top_row(LOWORD(wparam), list->top_row, list->last_row, position);
            scrolled(window, list);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The container draws nothing itself, but BeginPaint must validate the area or WM_PAINT
        // would keep coming. The text window is then asked to repaint.
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        if (list)
            PostMessageA((HWND)list->text_window, MSG_TEXT_REDRAW, 0, 0);
        return 0;
    }
    case WM_NCDESTROY:
        // The children are gone by now; the record and fonts go last.
        if (list) {
            DeleteObject((HFONT)list->bold_font);
            DeleteObject((HFONT)list->normal_font);
            free(list);
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        }
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}
}

// Created on first use and shared by every caller, so none of them may delete it. The container's
// cleanup deletes just the two fonts of its own list.
HFONT path_list_control_font()
{
    if (!control_font)
        control_font = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    return control_font;
}

int register_path_list_classes(HINSTANCE instance)
{
    // The entry for MARKER_NONE stays null. A bitmap that cannot be loaded does not fail the
    // registration; its marker is simply not drawn.
    marker_bitmaps[MARKER_EXPANDED] = LoadBitmapA(instance, MAKEINTRESOURCEA(145));
    marker_bitmaps[MARKER_COLLAPSED] = LoadBitmapA(instance, MAKEINTRESOURCEA(146));
    marker_bitmaps[MARKER_EMPTY] = LoadBitmapA(instance, MAKEINTRESOURCEA(163));
    WNDCLASSA c = {};
    c.lpfnWndProc = path_ctrl_proc;
    c.hInstance = instance;
    c.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    c.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    c.lpszClassName = "path_ctrl";
    // A class that already exists counts as success, so calling this again does not report a
    // failure.
    if (!RegisterClassA(&c) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return 1;
    // The same structure is reused, so the cursor and instance carry over, and just the fields
    // that differ are set again.
    c.lpfnWndProc = path_text_proc;
    c.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    c.cbWndExtra = sizeof(void *);  // the page's kept picture
    c.lpszClassName = "path_text";
    if (!RegisterClassA(&c) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return 1;
    return 0;
}
