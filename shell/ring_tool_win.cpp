// The "ULSR Tool" window and its timeslot strips (ring_tool_win.h). Device
// reads happen when the tool refreshes (after a change of card or port, an
// action or the map view's MSG_RING_REFRESH), never while painting; each of
// these but a failed action forgets an earlier failed read.
#include "shell/ring_tool_win.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/box.h"
#include "core/card.h"
#include "resources/resource.h"
#include "shell/path_list.h"
#include "shell/main_window_win.h"
#include "shell/printing_win.h"
#include "shell/ring_tool.h"
#include "shell/shell_state.h"

namespace {
// Builds the tool window with its East, West and Drop choices, two timeslot strips and action
// buttons, and turns input there into calls on the ring logic. tsi_proc lets the user drag out a
// cell range and notifies its parent when the drag ends; ring_proc passes commands to on_command,
// which updates a choice or runs an action. refresh_tool gives the strips their ports, reads the
// device, requests a repaint and updates the controls. Selections live in the controls themselves,
// and current_action collects them when needed. register_ring_classes must run before
// open_ring_window.
HINSTANCE ring_instance;
// The channel choice lasts for the program's run: 0 data, 1 voice.
int voice_choice;

struct TsiStrip {
    // Cell numbers, both -1 when nothing is selected. anchor stays where the drag began and
    // current follows the mouse, so either may be the larger; tsi_range_word sorts them.
    int anchor, current;
    int dragging;
    // First timeslot of the list shown, borrowed and not freed by the strip; null draws an empty
    // strip.
    HsEntry *port;
    int cell_w, cell_h;
};

struct RingTool {
    // Indexed by EAST, WEST and DROP below.
    HWND card[3], port[3];  // East, West, Drop
    HWND ring_strip, drop_strip;
    HWND unmap_drop, unmap_ring, bypass, drop, data, voice, print;
    int cell_w, cell_h;
};
// The order is tied to the card combos' ids, from which on_command computes the side.
enum { EAST = 0, WEST = 1, DROP = 2 };

// --- Drawing objects -------------------------------------------------------------

HPEN fallback_pens[9];
HFONT fallback_font;

HPEN ring_pen(int i)
{
    // The shared pen wins. A fallback is created on first need and kept for reuse, so callers must
    // not delete the pen they get.
    if (ring_pens[i])
        return ring_pens[i];
    // Entries 0 to 7 colour the connections, which pick n % 8; entry 8 repeats the green of entry
    // 2 for the circles.
    static const COLORREF colours[9] = {RGB(0, 0, 0),     RGB(255, 0, 0), RGB(0, 128, 0),
                                        RGB(0, 0, 255),   RGB(112, 112, 112), RGB(128, 0, 0),
                                        RGB(0, 255, 0),   RGB(0, 0, 128), RGB(0, 128, 0)};
    if (!fallback_pens[i])
        fallback_pens[i] = CreatePen(PS_SOLID, 0, colours[i]);
    return fallback_pens[i];
}
HPEN green_pen() { return ring_pen(8); }

HFONT strip_font()
{
    if (vertical_font)
        return vertical_font;
    // 900 tenths of a degree turn the text by 90 degrees, so that it reads upwards.
    if (!fallback_font)
        fallback_font = CreateFontA(0, 0, 900, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    return fallback_font;
}

// The extent of "TS00" in the strip font: the cell width is the text's
// height, since the text stands turned.
void cell_size(HWND window, int *w, int *h)
{
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, strip_font());
    // GetTextExtentPoint32A measures as if the text were horizontal, so cx is its length and cy
    // its height even for the turned font. If the sizes stay zero, the 16 by 30 pixel defaults
    // below apply.
    SIZE s = {0, 0};
    GetTextExtentPoint32A(dc, "TS00", 4, &s);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    *w = s.cy > 0 ? (int)s.cy : 16;
    *h = s.cx > 0 ? (int)s.cx : 30;
}

void polyline(HDC dc, const POINT *p, int n) { Polyline(dc, p, n); }

// --- tsi_ctrl ----------------------------------------------------------------------

void paint_tsi_cells(HWND window, HDC dc, TsiStrip *s)
{
    RECT client;
    GetClientRect(window, &client);
    HBRUSH light = CreateSolidBrush(RGB(192, 192, 192)), dark = CreateSolidBrush(RGB(128, 128, 128));
    // The strip's class has no background brush, so this fill does the erasing and must cover the
    // whole client area.
    FillRect(dc, &client, light);
    int low, high;
    // No selection comes back as -1..-1, which darkens no cell.
    tsi_range_split(tsi_range_word(s->anchor, s->current), &low, &high);
    HGDIOBJ old_font = SelectObject(dc, strip_font());
    SetBkMode(dc, TRANSPARENT);
    for (HsEntry *e = s->port; e; e = e->next) {
        int n = e->channel;
        // Cells are placed by channel number, not by position in the list, so missing numbers
        // leave gaps. With 16-pixel cells channel 3 covers x 52 to 68, and tsi_cell_at(52, 16)
        // gives 3 back; drawing and hit test must keep the same offset and width.
        RECT r = {n * s->cell_w + RING_CELL_OFFSET, 2, (n + 1) * s->cell_w + RING_CELL_OFFSET, s->cell_h + 2};
        FillRect(dc, &r, n >= low && n <= high ? dark : light);
        char text[8];
        snprintf(text, sizeof text, "ts%02d", n);
        // The turned text grows upwards, hence a start near the bottom of the cell.
        TextOutA(dc, n * s->cell_w + RING_CELL_OFFSET, s->cell_h - 2, text, (int)strlen(text));
    }
    SelectObject(dc, old_font);
    DeleteObject(light);
    DeleteObject(dark);
}

LRESULT CALLBACK tsi_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null before WM_CREATE has stored it and again after WM_DESTROY, so the messages outside that
    // span must cope without it.
    TsiStrip *s = (TsiStrip *)GetWindowLongPtrA(window, GWLP_USERDATA);
    switch (message) {
    case WM_CREATE:
        s = (TsiStrip *)calloc(1, sizeof(TsiStrip));
        // -1 makes the CreateWindowExA call fail, which create_tool then notices.
        if (!s)
            return -1;
        s->anchor = s->current = -1;
        cell_size(window, &s->cell_w, &s->cell_h);
        SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)s);
        return 0;
    case WM_DESTROY:
        free(s);
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        return 0;
    case MSG_TSI_SET_PORT:
        // A refresh with the same port keeps the selection, so it survives an action. Another port
        // drops it, because the cells now stand for other timeslots.
        if (s && (HsEntry *)lparam != s->port) {
            s->port = (HsEntry *)lparam;
            s->anchor = s->current = -1;
        }
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case MSG_TSI_GET_RANGE:
        // 0xffff is the word tsi_range_word gives for an empty selection.
        return s ? (LRESULT)tsi_range_word(s->anchor, s->current) : (LRESULT)0xffff;
    case MSG_TSI_GET_CELL:
        return s ? s->cell_w : 0;
    case WM_PAINT: {
        // BeginPaint and EndPaint run even without a state; otherwise the area would stay invalid
        // and WM_PAINT would keep coming.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (s)
            paint_tsi_cells(window, dc, s);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (!s)
            break;
        s->dragging = 1;
        s->anchor = s->current = tsi_cell_at((short)LOWORD(lparam), s->cell_w);
        InvalidateRect(window, nullptr, FALSE);
        // Capture keeps the moves and the button release coming here when the mouse leaves the
        // strip.
        SetCapture(window);
        return 0;
    case WM_MOUSEMOVE:
        if (s && s->dragging) {
            // The cast to short keeps the sign: left of the strip x is negative and gives cell 0,
            // while an unsigned -1 would read as 65535 and give the last cell.
            s->current = tsi_cell_at((short)LOWORD(lparam), s->cell_w);
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s && s->dragging) {
            // Cleared before the capture goes, so a message set off by ReleaseCapture finds the
            // drag over.
            s->dragging = 0;
            ReleaseCapture();
            // Posted, so the strip finishes this message first. on_command does not use the range
            // passed along; update_controls asks both strips again.
            PostMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), 1),
                         (LPARAM)tsi_range_word(s->anchor, s->current));
        }
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// --- ring_ctrl: state --------------------------------------------------------------

Card *chosen_card(RingTool *t, int side)
{
    LRESULT k = SendMessageA(t->card[side], CB_GETCURSEL, 0, 0);
    // Item 0 is the blank entry of fill_card_combo and means no card. This holds because the
    // combos are created without sorting.
    if (k == CB_ERR || k == 0)
        return nullptr;
    return (Card *)SendMessageA(t->card[side], CB_GETITEMDATA, (WPARAM)k, 0);
}

// The first timeslot of the side's port in use: the chosen port, or the
// card's first node when its ports carry no timeslots.
HsEntry *side_timeslots(RingTool *t, int side)
{
    Card *c = chosen_card(t, side);
    if (!c)
        return nullptr;
    HsEntry *port = c->entries;
    // A card without timeslots leaves the port combo empty; CB_GETCURSEL then returns CB_ERR and
    // the card's first entry stands.
    LRESULT k = SendMessageA(t->port[side], CB_GETCURSEL, 0, 0);
    if (k != CB_ERR)
        port = (HsEntry *)SendMessageA(t->port[side], CB_GETITEMDATA, (WPARAM)k, 0);
    return ring_first_timeslot(port);
}

void strip_range(HWND strip, int *low, int *high)
{
    tsi_range_split((unsigned)SendMessageA(strip, MSG_TSI_GET_RANGE, 0, 0), low, high);
}

RingAction current_action(RingTool *t)
{
    RingAction a = {};
    a.cards = current_box ? current_box->cards : nullptr;
    a.east = side_timeslots(t, EAST);
    a.west = side_timeslots(t, WEST);
    a.drop = side_timeslots(t, DROP);
    strip_range(t->ring_strip, &a.ring_low, &a.ring_high);
    strip_range(t->drop_strip, &a.drop_low, &a.drop_high);
    // Read as the radios stand, so a kind forced by the drop card counts for the action even when
    // voice_choice says otherwise.
    a.voice_on = SendMessageA(t->voice, BM_GETCHECK, 0, 0) == BST_CHECKED;
    a.data_on = SendMessageA(t->data, BM_GETCHECK, 0, 0) == BST_CHECKED;
    return a;
}

void update_controls(RingTool *t)
{
    RingAction a = current_action(t);
    RingControlsInput in = {};
    Card *drop = chosen_card(t, DROP);
    in.east_chosen = chosen_card(t, EAST) != nullptr;
    in.west_chosen = chosen_card(t, WEST) != nullptr;
    in.drop_chosen = drop != nullptr;
    in.drop_kind = drop ? drop->channel_kind : 0;
    // The remembered choice goes in, not the state of the radios. A drop card of a fixed kind
    // changes the radios but not voice_choice, so the user's choice returns with a card that takes
    // any kind.
    in.voice_choice = voice_choice;
    // East and West share the ring strip's range; the drop strip has its own.
    in.east = ring_run_in_range(a.east, a.ring_low, a.ring_high);
    in.west = ring_run_in_range(a.west, a.ring_low, a.ring_high);
    in.drop = ring_run_in_range(a.drop, a.drop_low, a.drop_high);
    RingControls c = ring_controls(in);
    // Plain BS_RADIOBUTTON buttons do not check themselves, so a click becomes visible only
    // through these two messages.
    SendMessageA(t->data, BM_SETCHECK, c.data_on ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageA(t->voice, BM_SETCHECK, c.voice_on ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableWindow(t->data, c.radios_enabled);
    EnableWindow(t->voice, c.radios_enabled);
    EnableWindow(t->bypass, c.bypass);
    EnableWindow(t->drop, c.drop);
}

// Gives the strips their ports, reads what the painting needs, repaints
// and updates the controls.
void refresh_tool(HWND window, RingTool *t)
{
    HsEntry *east = side_timeslots(t, EAST), *west = side_timeslots(t, WEST), *drop = side_timeslots(t, DROP);
    // The ring strip shows East's timeslots on behalf of both sides and stays empty until both are
    // chosen. A null port also drops its selection.
    SendMessageA(t->ring_strip, MSG_TSI_SET_PORT, 0, (LPARAM)(east && west ? east : nullptr));
    SendMessageA(t->drop_strip, MSG_TSI_SET_PORT, 0, (LPARAM)drop);
    // Reading comes before update_controls, because ring_run_in_range counts an unread timeslot as
    // mapped and Bypass and Drop would stay disabled.
    if (current_box)
        ring_read_endpoints(current_box->cards, east && west ? east : nullptr, east && west ? west : nullptr, drop);
    InvalidateRect(window, nullptr, FALSE);
    update_controls(t);
}

void fill_card_combo(Box *box, HWND combo, int ring)
{
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM) " ");
    SendMessageA(combo, CB_SETITEMDATA, 0, 0);
    for (Card *c = box ? box->cards : nullptr; c; c = c->next) {
        if (!ring_card_offered(c, ring))
            continue;
        char text[RING_TEXT_MAX + 1];
        ring_card_text(box, c, text);
        LRESULT k = SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)text);
        // CB_ADDSTRING returns a negative value on failure; the card pointer is attached only to
        // an item that exists.
        if (k >= 0)
            SendMessageA(combo, CB_SETITEMDATA, (WPARAM)k, (LPARAM)c);
    }
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the caller has to refill the port combo and refresh
    // the rest itself.
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
}

void fill_port_combo(RingTool *t, int side)
{
    HWND combo = t->port[side];
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    Card *c = chosen_card(t, side);
    // The first entry decides for the whole card. Without children the combo stays empty and
    // disabled, and side_timeslots uses the entries themselves.
    int with_timeslots = c && c->entries && c->entries->child;
    if (with_timeslots) {
        for (HsEntry *p = c->entries; p; p = p->next) {
            LRESULT k = SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)p->label);
            if (k >= 0)
                SendMessageA(combo, CB_SETITEMDATA, (WPARAM)k, (LPARAM)p);
        }
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
    }
    EnableWindow(combo, with_timeslots);
}

// --- ring_ctrl: painting ------------------------------------------------------------

void line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    // LineTo leaves out its end point, which is why callers pass x + 6 to reach x + 5.
    LineTo(dc, x1, y1);
}

// The stub above the ring strip: a line up from 344 to 334, zig-zagged for voice.
void ring_stub(HDC dc, int x, int voice)
{
    if (voice) {
        POINT p[] = {{x, 344}, {x, 342}, {x - 2, 340}, {x + 2, 338}, {x, 336}, {x, 334}};
        polyline(dc, p, 6);
    } else {
        line(dc, x, 344, x, 334);
    }
}

void draw_tsi_connection(HDC dc, int w, int n, int m, int ring_voice, int drop_voice, int reversed)
{
    // With w = 16 and n = 3, xn is 48 + 8 + 12 = 68. That lies inside cell 3 of the strip, which
    // spans 62 to 78 in this window, since the strip starts at x 10 and its cells 4 pixels further
    // in.
    int xn = n * w + w / 2 + 12, xm = m * w + w / 2 + 12;
    HGDIOBJ old = SelectObject(dc, ring_pen(n % 8));
    // Four points are always used and each voice zigzag adds four, so 12 is the exact maximum; a
    // longer zigzag needs a larger array.
    POINT p[12];
    int k = 0;
    p[k++] = {xn, 343};
    if (ring_voice) {
        p[k++] = {xn, 334}, p[k++] = {xn - 3, 332}, p[k++] = {xn + 3, 330}, p[k++] = {xn, 328};
    }
    p[k++] = {xn, 214};
    p[k++] = {xm, 96};
    if (drop_voice) {
        p[k++] = {xm, 92}, p[k++] = {xm - 3, 90}, p[k++] = {xm + 3, 88}, p[k++] = {xm, 86};
    }
    p[k++] = {xm, 77};
    polyline(dc, p, k);
    // Each arrowhead has one 6-pixel and one 3-pixel arm. Reversed mirrors both heads, and nothing
    // else in the drawing tells the two directions apart.
    if (!reversed) {
        POINT a[] = {{xm - 6, 82}, {xm, 76}, {xm + 3, 79}};
        POINT b[] = {{xn - 3, 341}, {xn, 344}, {xn + 6, 338}};
        polyline(dc, a, 3);
        polyline(dc, b, 3);
    } else {
        POINT a[] = {{xm - 3, 79}, {xm, 76}, {xm + 6, 82}};
        POINT b[] = {{xn - 6, 338}, {xn, 344}, {xn + 3, 341}};
        polyline(dc, a, 3);
        polyline(dc, b, 3);
    }
    SelectObject(dc, old);
}

void draw_tsi_drop(HDC dc, int w, int n, const HsEntry *peer, int voice, int reversed)
{
    int x = n * w + w / 2 + 12;
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    ring_stub(dc, x, voice);
    line(dc, x - 5, 334, x + 6, 334);
    // The short upright at the end of the crossbar shows the direction: right for West into the
    // peer, left for the reversed case.
    int side = reversed ? x - 5 : x + 5;
    line(dc, side, 336, side, 331);
    char text[32];
    ring_drop_label(current_box, peer, text);
    HGDIOBJ old_font = SelectObject(dc, strip_font());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // The turned label starts just above the crossbar at y 334 and runs up from the left part of
    // the cell.
    TextOutA(dc, x - w / 2, 332, text, (int)strlen(text));
    SelectObject(dc, old_font);
    SelectObject(dc, old);
}

void circle(HDC dc, int x, int y0, int y1)
{
    HGDIOBJ old = SelectObject(dc, green_pen());
    // The null brush leaves the circle hollow. It is a stock object and the pen is shared, so
    // neither is deleted here.
    HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, x - 3, y0, x + 3, y1);
    SelectObject(dc, brush);
    SelectObject(dc, old);
}

void paint_ring_tool(HWND window, HDC dc, RingTool *t)
{
    // The field between the strips: the drop strip ends at y 73 and the ring strip begins at 346.
    // Around it the class brush supplies the background.
    RECT area = {12, 74, 642, 346};
    FillRect(dc, &area, (HBRUSH)GetStockObject(WHITE_BRUSH));
    int w = t->cell_w;
    HsEntry *east = side_timeslots(t, EAST), *west = side_timeslots(t, WEST), *drop = side_timeslots(t, DROP);
    Card *cards = current_box ? current_box->cards : nullptr;
    if (east && west) {
        // East and West are paired by position and drawn at East's channel number; surplus
        // timeslots of the longer list are not drawn.
        for (HsEntry *e = east, *x = west; e && x; e = e->next, x = x->next) {
            int n = e->channel;
            int X = n * w + w / 2 + 12;
            RingSlotView v = ring_classify(cards, e, x, drop);
            int voice = e->ds0_kind == CHANNEL_VOICE;
            switch (v.state) {
            case RING_IDLE:
                circle(dc, X, 338, 344);
                break;
            case RING_BYPASS: {
                HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
                ring_stub(dc, X, voice);
                line(dc, X - 5, 334, X + 6, 334);
                line(dc, X - 5, 331, X + 6, 331);
                SelectObject(dc, old);
                break;
            }
            case RING_DROPPED:
            case RING_DROPPED_REVERSED: {
                int reversed = v.state == RING_DROPPED_REVERSED;
                // ring_classify sets peer in both dropped states, so it needs no null test here. A
                // peer on the chosen drop port gets a line to its cell, another one a label with
                // its slot, port and channel.
                if (v.to_drop)
                    draw_tsi_connection(dc, w, n, v.peer->channel, voice, v.peer->ds0_kind == CHANNEL_VOICE,
                                        reversed);
                else
                    draw_tsi_drop(dc, w, n, v.peer, voice, reversed);
                break;
            }
            case RING_OTHER: {
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, RGB(192, 0, 0));
                // Bottom alignment makes the X stand on y 344. The old alignment must come back,
                // because draw_tsi_drop writes its labels through the same dc in later rounds.
                UINT align = SetTextAlign(dc, TA_LEFT | TA_BOTTOM);
                TextOutA(dc, n * w + 12, 344, "X", 1);
                SetTextAlign(dc, align);
                SetTextColor(dc, RGB(0, 0, 0));
                break;
            }
            case RING_UNKNOWN:
                break;  // what the device holds is not known: claim nothing
            }
        }
    }
    // A free drop timeslot gets its circle just below the drop strip; an unread one is skipped, as
    // its mapping is unknown.
    for (HsEntry *d = drop; d; d = d->next)
        if (d->xc_read && !endpoint_mapped(d))
            circle(dc, d->channel * w + w / 2 + 12, 76, 82);
    (void)window;
}

// --- ring_ctrl: window ---------------------------------------------------------------

HWND child(HWND parent, const char *cls, const char *text, DWORD style, int x, int y, int w, int h, int id)
{
    // For a child window the menu argument carries the control id, which comes back in WM_COMMAND.
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                           (HMENU)(INT_PTR)id, ring_instance, nullptr);
}

int create_tool(HWND window, RingTool *t)
{
    HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    child(window, "STATIC", "Drop", 0, 10, 10, 630, 22, -1);
    // The height of 326 includes the opened list, not just the closed box.
    t->card[DROP] = child(window, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 70, 10, 155, 326,
                          IDC_RING_DROP_CARD);
    t->port[DROP] = child(window, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 230, 10, 84, 230,
                          IDC_RING_DROP_PORT);
    t->unmap_drop = child(window, "BUTTON", "UnMap", BS_PUSHBUTTON, 580, 10, 60, 22, IDC_RING_UNMAP_DROP);
    t->drop_strip = child(window, "tsi_ctrl", "", 0, 10, 32, 630, 41, IDC_RING_DROP_STRIP);
    t->ring_strip = child(window, "tsi_ctrl", "", 0, 10, 346, 630, 41, IDC_RING_STRIP);
    child(window, "STATIC", "East", 0, 10, 387, 60, 22, -1);
    t->card[EAST] = child(window, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 70, 387, 155, 326,
                          IDC_RING_EAST_CARD);
    t->port[EAST] = child(window, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 230, 387, 84, 230,
                          IDC_RING_EAST_PORT);
    child(window, "STATIC", "West", 0, 10, 409, 60, 22, -1);
    t->card[WEST] = child(window, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 70, 409, 155, 326,
                          IDC_RING_WEST_CARD);
    t->port[WEST] = child(window, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 230, 409, 84, 230,
                          IDC_RING_WEST_PORT);
    t->unmap_ring = child(window, "BUTTON", "UnMap", BS_PUSHBUTTON, 580, 398, 60, 22, IDC_RING_UNMAP_RING);
    t->print = child(window, "BUTTON", "Print", BS_PUSHBUTTON, 650, 10, 60, 22, IDC_RING_PRINT);
    // These four start disabled; update_controls enables them according to ring_controls.
    t->drop = child(window, "BUTTON", "Drop", BS_PUSHBUTTON | WS_DISABLED, 650, 153, 60, 22, IDC_RING_DROP);
    t->voice = child(window, "BUTTON", "voice", BS_RADIOBUTTON | WS_DISABLED, 650, 176, 60, 22, IDC_RING_VOICE);
    t->data = child(window, "BUTTON", "data", BS_RADIOBUTTON | WS_DISABLED, 650, 198, 60, 22, IDC_RING_DATA);
    t->bypass = child(window, "BUTTON", "Bypass", BS_PUSHBUTTON | WS_DISABLED, 650, 221, 60, 22, IDC_RING_BYPASS);
    // One missing control fails the creation of the whole tool: ring_proc then answers WM_CREATE
    // with -1.
    HWND all[] = {t->card[0], t->card[1], t->card[2], t->port[0], t->port[1], t->port[2], t->unmap_drop,
                  t->unmap_ring, t->print, t->drop, t->voice, t->data, t->bypass};
    for (HWND h : all) {
        if (!h)
            return 1;
        SendMessageA(h, WM_SETFONT, (WPARAM)font, FALSE);
    }
    if (!t->ring_strip || !t->drop_strip)
        return 1;
    // This pass reaches the text labels, whose handles were not kept.
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        SendMessageA(c, WM_SETFONT, (WPARAM)font, FALSE);
    // The same measurement the strips made for themselves; drawings and strip cells line up only
    // while both agree.
    cell_size(window, &t->cell_w, &t->cell_h);
    // Cards come before ports, because fill_port_combo looks at the card selected on its side.
    fill_card_combo(current_box, t->card[EAST], 1);
    fill_card_combo(current_box, t->card[WEST], 1);
    fill_card_combo(current_box, t->card[DROP], 0);
    for (int side = 0; side < 3; side++)
        fill_port_combo(t, side);
    return 0;
}

// After an action: what it wrote is read again; after a failed one (already
// reported) a device that stopped answering is not asked again.
void after_action(HWND window, RingTool *t, int failed)
{
    if (!failed)
        ring_clear_read_latch();
    refresh_tool(window, t);
    // Sent, not posted, so the map view has handled the message before the action ends.
    if (map_view_window)
        SendMessageA((HWND)map_view_window, MSG_VIEW_SCROLLED, 0, 0);
}

void on_command(HWND window, RingTool *t, int id, int code)
{
    switch (id) {
    case IDC_RING_EAST_CARD:
    case IDC_RING_WEST_CARD:
    case IDC_RING_DROP_CARD:
        // Another card or port is the user's way to ask again after a
        // failed read.
        if (code == CBN_SELCHANGE) {
            // The division needs the card ids to lie two apart in the order East, West, Drop:
            // offsets 0, 2 and 4 give sides 0, 1 and 2. The port list is refilled before
            // refresh_tool, which takes its timeslots from the selected port.
            fill_port_combo(t, (id - IDC_RING_EAST_CARD) / 2);
            ring_clear_read_latch();
            refresh_tool(window, t);
        }
        return;
    case IDC_RING_EAST_PORT:
    case IDC_RING_WEST_PORT:
    case IDC_RING_DROP_PORT:
        if (code == CBN_SELCHANGE) {
            ring_clear_read_latch();
            refresh_tool(window, t);
        }
        return;
    case IDC_RING_STRIP:
    case IDC_RING_DROP_STRIP:
        // A new selection changes just the runs that the buttons are judged by, so nothing is read
        // from the device and the field is not repainted.
        update_controls(t);
        return;
    case IDC_RING_DATA:
    case IDC_RING_VOICE:
        // Stored first, since update_controls sets the radio marks from it.
        voice_choice = id == IDC_RING_VOICE;
        update_controls(t);
        return;
    case IDC_RING_UNMAP_DROP:
        after_action(window, t, ring_unmap_drop(current_action(t)));
        return;
    case IDC_RING_UNMAP_RING:
        after_action(window, t, ring_unmap_ring(current_action(t)));
        return;
    case IDC_RING_BYPASS:
        after_action(window, t, ring_bypass(current_action(t)));
        return;
    case IDC_RING_DROP:
        after_action(window, t, ring_drop(current_action(t)));
        return;
    case IDC_RING_PRINT:
        print_window(window);
        return;
    }
}

LRESULT CALLBACK ring_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    RingTool *t = (RingTool *)GetWindowLongPtrA(window, GWLP_USERDATA);
    switch (message) {
    case WM_CREATE:
        t = (RingTool *)calloc(1, sizeof(RingTool));
        if (!t)
            return -1;
        // Stored before create_tool, so that WM_DESTROY can find and free it when the creation
        // fails.
        SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)t);
        if (create_tool(window, t))
            return -1;
        // The latch outlives the window; one left set by an earlier tool window would block the
        // first reads of this one.
        ring_clear_read_latch();
        refresh_tool(window, t);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (t)
            paint_ring_tool(window, dc, t);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_COMMAND:
        if (t)
            on_command(window, t, LOWORD(wparam), HIWORD(wparam));
        return 0;
    case MSG_RING_REFRESH:
        if (t) {
            ring_clear_read_latch();
            refresh_tool(window, t);
        }
        return 0;
    case WM_DESTROY:
        // The first child is fetched anew each round, because the handle just destroyed can no
        // longer lead to the next. The children go while t is still allocated, so a message they
        // send to this window finds a valid state.
        for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(window, GW_CHILD))
            DestroyWindow(c);
        free(t);
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        // When creation fails, ring_window has not been set yet, so the comparison clears it only
        // for the window it names.
        if (ring_window == (UiWindow)window)
            ring_window = nullptr;
        update_store_activate_menu();
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}
}

int register_ring_classes(HINSTANCE instance)
{
    // child and open_ring_window create their windows with this instance.
    ring_instance = instance;
    WNDCLASSA c = {};
    c.lpfnWndProc = ring_proc;
    c.hInstance = instance;
    c.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    // A system colour index plus one is the Win32 way to name a class brush without creating it.
    c.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    c.lpszClassName = "ring_ctrl";
    if (!RegisterClassA(&c))
        return 1;
    c.lpfnWndProc = tsi_proc;
    // The same structure is registered a second time with these changes. Without a brush the strip
    // is not erased before painting, which avoids flicker during a drag.
    c.hbrBackground = nullptr;
    c.lpszClassName = "tsi_ctrl";
    return RegisterClassA(&c) ? 0 : 1;
}

void open_ring_window(HWND main, Box *box)
{
    if (!box || box->multicast_1n != 1) {
        error_dialog(main, "*Error\r\n\r\n\r\n\r\n1:N Multicast mode must be enabled for ULSR");
        return;
    }
    // One tool at a time: an open window is brought back instead of creating a second.
    if (ring_window) {
        ShowWindow((HWND)ring_window, SW_RESTORE);
        return;
    }
    // Without a main window the zeros place the tool at 5, 60 on the screen.
    RECT r = {0, 0, 0, 0};
    if (main)
        GetWindowRect(main, &r);
    HWND w = CreateWindowExA(0, "ring_ctrl", "ULSR Tool", WS_POPUP | WS_CAPTION | WS_SYSMENU, r.left + 5,
                             r.top + 60, 810, 480, main, nullptr, ring_instance, nullptr);
    // WM_CREATE, with its first device reads, has already run inside CreateWindowExA by now;
    // ring_window is set only after that succeeded.
    if (!w)
        return;
    ring_window = (UiWindow)w;
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
}

void destroy_ring_window()
{
    // WM_DESTROY clears ring_window as well, so setting it to null again below changes nothing in
    // the usual case.
    if (ring_window)
        DestroyWindow((HWND)ring_window);
    ring_window = nullptr;
}
