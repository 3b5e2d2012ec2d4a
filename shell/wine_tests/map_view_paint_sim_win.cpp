// The map view's kept pictures against tarvo-sim (scripts/with_sim.sh serves
// am3440-a): the two list pages and the graph keep what they painted and
// show it again while nothing changed. Checked by their pixels, read back
// from the windows: a repaint shows the same pixels as a paint drawn afresh
// (the kept picture forgotten first), and after each change that must be
// seen (expanding a card, a selection, scrolling, a new cross-connect, the
// simple view, a collapse) the windows it touches show other pixels than
// before, and again the same as a fresh paint.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/box.h"
#include "core/card.h"
#include "shell/paint_buffer_win.h"
#include "shell/wine_tests/map_view_drive_win.h"
#include "tests/wine_support/sim_drive.h"
#include "tests/wine_support/wine_check.h"

namespace {

typedef std::vector<unsigned> Pixels;

// The window's client pixels after a repaint, read back from the window.
Pixels painted(HWND w)
{
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    GdiFlush();
    RECT r;
    GetClientRect(w, &r);
    HDC dc = GetDC(w);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, r.right, r.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = r.right;
    info.bmiHeader.biHeight = -r.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    Pixels out((size_t)r.right * (size_t)r.bottom);
    GetDIBits(memory, bitmap, 0, (UINT)r.bottom, out.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(w, dc);
    return out;
}

// The same, drawn afresh: the kept picture is forgotten first.
Pixels fresh(HWND w)
{
    paint_buffer_forget(w);
    return painted(w);
}

HsEntry *timeslot(int slot, int port, int ts)
{
    HsEntry *p = port_node(slot, port);
    for (HsEntry *e = p ? p->child : nullptr; e; e = e->next)
        if (e->channel == ts)
            return e;
    return nullptr;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    SimRun run;
    HWND parent = start_sim_test(instance, &run, {"map_view_paint_parent", "Tarvo map view", 722, 634, 0},
                                 "AM3440-A", register_map_view_classes, "classes registered");
    if (!parent)
        return wine_check_finish();
    start_closing_messages();
    scan_and_build(current_box);
    stop_closing_messages();
    MapViewLists v;
    if (open_map_view_lists(parent, &v))
        return wine_check_finish();
    MapView *mv = (MapView *)GetWindowLongPtrA(v.view, GWLP_USERDATA);
    if (!wine_check(mv && mv->graph, "the view and its graph"))
        return wine_check_finish();
    HWND graph = (HWND)mv->graph;
    const char *names[3] = {"left list", "right list", "graph"};
    HWND windows[3] = {v.left_text, v.right_text, graph};

    Pixels shown[3];
    for (int i = 0; i < 3; i++) {
        shown[i] = painted(windows[i]);
        wine_check(!shown[i].empty(), "%s: pixels read", names[i]);
        wine_check(painted(windows[i]) == shown[i], "%s: a repaint shows the same pixels", names[i]);
        wine_check(fresh(windows[i]) == shown[i], "%s: a fresh paint shows the same pixels", names[i]);
    }

    // Each change and the windows whose pixels it must change (bits 1 left,
    // 2 right, 4 graph).
    PathList *l = v.l, *r = v.r;
    struct Change {
        const char *what;
        int changes;
        std::function<void()> make;
    };
    const std::vector<Change> changes = {
        {"the left list's Tri-E1 expanded", 1, [&] { press(v.left_text, l, card_in(2)->row[0]); }},
        {"its Port-01 expanded: the FXS's lines", 1 | 4, [&] { press(v.left_text, l, port_node(2, 1)->row[0]); }},
        {"the right list's GSHDSL-2 and Port-01 expanded", 2,
         [&] {
             press(v.right_text, r, card_in(10)->row[1]);
             press(v.right_text, r, port_node(10, 1)->row[1]);
         }},
        {"a run of three selected on the left", 1,
         [&] { drag(v.left_text, l, timeslot(2, 1, 10)->row[0], timeslot(2, 1, 12)->row[0]); }},
        {"a run of three selected on the right", 2,
         [&] { drag(v.right_text, r, timeslot(10, 1, 1)->row[1], timeslot(10, 1, 3)->row[1]); }},
        {"the runs mapped: their lines", 4, [&] { click_button(v.view, IDC_MAP_BOTH); }},
        {"the simple view", 4, [&] { simple_view = !simple_view; }},
        {"the left list scrolled a line", 1 | 4,
         [&] {
             SendMessageA(v.left, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
             pump_messages();
         }},
        {"the runs unmapped", 4, [&] { click_button(v.view, IDC_UNMAP_LEFT); }},
        {"the left list collapsed", 1 | 4,
         [&] {
             SendMessageA(v.left, WM_COMMAND, MAKEWPARAM(IDC_PATH_COLLAPSE, BN_CLICKED), 0);
             pump_messages();
         }},
    };
    for (const Change &c : changes) {
        c.make();
        for (int i = 0; i < 3; i++) {
            Pixels now = painted(windows[i]);
            if (c.changes & (1 << i))
                wine_check(now != shown[i], "%s: %s shows other pixels", c.what, names[i]);
            wine_check(fresh(windows[i]) == now, "%s: %s shows what a fresh paint shows", c.what, names[i]);
            shown[i] = now;
        }
    }
    destroy_map_view();
    free_box(current_box);
    current_box = nullptr;
    DestroyWindow(parent);
    return wine_check_finish();
}
