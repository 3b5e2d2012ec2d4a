// The map view end to end against tarvo-sim (scripts/with_sim.sh serves
// am3440-a): open the device, build its cards, create the map view in a test
// window, expand cards and drag-select a run of timeslots in each list with
// real mouse messages, press "<-Map->" and "UnMap", and check the simulator's
// request log (the exact command group), what the lists read back and the
// lines the graph draws. Screenshots before and after go to the test's
// screenshot folder.
#include <windows.h>

#include <string>
#include <vector>

#include "core/box.h"
#include "core/card.h"
#include "shell/wine_tests/map_view_drive_win.h"
#include "tests/wine_support/sim_drive.h"
#include "tests/wine_support/wine_check.h"

namespace {
const char P[] = "1.3.6.1.4.1.823.3448";

HsEntry *timeslot(int slot, int port, int ts)
{
    Card *c = card_in(slot);
    for (HsEntry *p = c ? c->entries : nullptr; p; p = p->next)
        for (HsEntry *e = p->child; e; e = e->next)
            if (e->port == port && e->channel == ts)
                return e;
    return nullptr;
}
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    SimRun run;  // the model table reaches the families as in the program
    HWND parent = start_sim_test(instance, &run, {"map_view_test_parent", "Tarvo map view", 722, 634, 0}, "AM3440-A",
                                 register_map_view_classes, "classes registered");
    if (!parent)
        return wine_check_finish();
    const char *log = run.log;
    // The scan and the builders report what the profile puts in on purpose (a
    // registered-code mismatch, unsupported cards): close every such message.
    start_closing_messages();
    scan_and_build(current_box);
    int messages_closed = stop_closing_messages();
    wine_check(messages_closed > 0, "the scan's messages were closed (%d)", messages_closed);
    MapViewLists v;
    if (open_map_view_lists(parent, &v))
        return wine_check_finish();
    HWND view = v.view, left = v.left, left_text = v.left_text, right_text = v.right_text;
    PathList *l = v.l, *r = v.r;
    wine_check(view != nullptr, "the view is the current map view");
    RECT pr;
    GetClientRect(parent, &pr);
    RECT vr;
    GetWindowRect(view, &vr);
    wine_check(pr.right >= vr.right - vr.left && pr.bottom >= vr.bottom - vr.top,
               "the main window's client area fits the view (%ld x %ld for %ld x %ld)", pr.right, pr.bottom,
               vr.right - vr.left, vr.bottom - vr.top);
    wine_check(!IsWindowEnabled(GetDlgItem(view, IDC_MAP_BOTH)), "Map starts disabled");

    // Left: Tri-E1 (slot B) Port-01, whose timeslots 1..4 the FXS feeds, and
    // Port-02, free; right: GSHDSL-2 (slot 6) Port-01, free.
    if (!wine_check(port_node(2, 1) && port_node(2, 2) && port_node(10, 1), "the Tri-E1 and GSHDSL-2 cards"))
        return wine_check_finish();
    truncate_log(log);
    press(left_text, l, card_in(2)->row[0]);
    press(left_text, l, port_node(2, 2)->row[0]);
    press(left_text, l, port_node(2, 1)->row[0]);
    HsEntry *a1 = timeslot(2, 2, 1);
    HsEntry *mapped = timeslot(2, 1, 1);
    wine_check(a1 && mapped && mapped->xc_read && mapped->peer[EP_SLOT] == 5,
               "painting read Port-01 ts01 of the Tri-E1: mapped from the FXS (peer slot %d)",
               mapped ? mapped->peer[EP_SLOT] : -1);
    LineCount before = {0, 0, mapped ? mapped->row[0] - l->top_row : 0};
    int tops[VIEW_LISTS] = {l->top_row, r->top_row, 1};
    walk_primary_graph(current_box->cards, tops, 1, 0, count_line, &before);
    wine_check(before.from_row_of == 2, "the graph draws a line from Port-01 ts01 and a stub to it (%d lines in all)", before.lines);

    // Collapse Port-01 again so that the run is on the visible page.
    press(left_text, l, port_node(2, 1)->row[0]);
    press(right_text, r, card_in(10)->row[1]);
    press(right_text, r, port_node(10, 1)->row[1]);
    HsEntry *b1 = timeslot(10, 1, 1);
    drag(left_text, l, a1->row[0], a1->row[0] + 2);
    drag(right_text, r, b1->row[1], b1->row[1] + 2);
    wine_check_int("left counter", l->selected_count, 3);
    wine_check_int("right counter", r->selected_count, 3);
    char counter[8] = "";
    GetWindowTextA(GetDlgItem(left, 0) ? GetDlgItem(left, 0) : (HWND)l->count_label, counter, sizeof counter);
    wine_check_text("counter text", counter, "03");
    wine_check(IsWindowEnabled(GetDlgItem(view, IDC_MAP_BOTH)), "<-Map-> enabled for two free runs of 3");
    wine_check(!IsWindowEnabled(GetDlgItem(view, IDC_MAP_LEFT)), "<-Map disabled without 1:N multicast");
    wine_screenshot("map_view_before");

    truncate_log(log);
    click_button(view, IDC_MAP_BOTH);
    std::vector<std::string> sets = log_sets(log, P);
    std::vector<std::string> expected = {"1.8.4.1.0=1", "1.8.4.2.0=2", "1.8.4.3.0=2", "1.8.4.4.0=1",
                                         "1.8.4.5.0=3", "1.8.4.6.0=1", "1.8.4.7.0=10", "1.8.4.8.0=1",
                                         "1.8.4.9.0=1", "1.8.4.10.0=3"};
    wine_check(sets == expected, "Map sends one command group: %s", joined(sets).c_str());
    wine_check(map_modified == 1 && activation_pending == 1, "the map is marked modified");
    wine_check(a1->xc_read && a1->peer[EP_SLOT] == 10 && a1->peer[EP_PORT] == 1 && a1->peer[EP_CHANNEL] == 1,
               "the repaint read the new cross-connect back (peer %d.%d.%d)", a1->peer[0], a1->peer[1],
               a1->peer[5]);
    HsEntry *b3 = timeslot(10, 1, 3);
    wine_check(b3->xc_read && b3->peer[EP_SLOT] == 2 && b3->peer[EP_CHANNEL] == 3, "and the far end's");
    LineCount after = {0, 0, a1->row[0] - l->top_row};
    walk_primary_graph(current_box->cards, tops, 1, 0, count_line, &after);
    wine_check(after.from_row_of == 2, "the graph now draws the new line from ts01 and its mirror's owner end (%d)",
               after.from_row_of);
    wine_check(!IsWindowEnabled(GetDlgItem(view, IDC_MAP_BOTH)), "<-Map-> disabled over mapped runs");
    wine_screenshot("map_view_after_map");

    truncate_log(log);
    click_button(view, IDC_UNMAP_LEFT);
    sets = log_sets(log, P);
    expected = {"1.8.4.1.0=1", "1.8.4.2.0=2", "1.8.4.3.0=2", "1.8.4.4.0=1", "1.8.4.5.0=3", "1.8.4.10.0=1"};
    wine_check(sets == expected, "UnMap sends one clear command group: %s", joined(sets).c_str());
    wine_check(a1->xc_read && a1->peer[EP_SLOT] == EP_DS0_NONE, "ts01 reads unmapped again (read %d peer %d latched %d)",
               a1->xc_read, a1->peer[EP_SLOT], xc_read_latched());
    wine_check(b3->xc_read && b3->peer[EP_SLOT] == EP_DS0_NONE, "and so does the far end");
    wine_check(IsWindowEnabled(GetDlgItem(view, IDC_MAP_BOTH)), "<-Map-> enabled again");
    wine_screenshot("map_view_after_unmap");

    // A drag that ends on a header still updates the buttons: one timeslot
    // against the left run of three disables Map.
    SendMessageA(right_text, WM_LBUTTONDOWN, MK_LBUTTON, at_row(r, b1->row[1]));
    SendMessageA(right_text, WM_MOUSEMOVE, MK_LBUTTON, at_row(r, b1->row[1] - 1));
    SendMessageA(right_text, WM_LBUTTONUP, 0, at_row(r, b1->row[1] - 1));
    pump_messages();
    wine_check_int("the drag ended at the header with one timeslot", r->selected_count, 1);
    wine_check(!IsWindowEnabled(GetDlgItem(view, IDC_MAP_BOTH)), "<-Map-> follows the new selection");

    // A rebuilt subtree: the view renumbers and keeps no freed node.
    HsEntry *p3 = port_node(2, 2);
    free_hs_children(p3);
    notify_subtree_replaced(card_in(2));
    pump_messages();
    wine_check(l->selected_count >= 0 && p3->child == nullptr, "subtree replaced without a crash");
    SendMessageA(view, MSG_VIEW_SCROLLED, 0, 0);
    pump_messages();

    // The SNCP View: three lists headed Primary, Protected, Secondary.
    sncp_view = 1;
    wine_check_int("create_map_view in the SNCP View", create_map_view(parent), 0);
    view = (HWND)map_view_window;
    char cls[32] = "";
    GetClassNameA(view, cls, sizeof cls);
    wine_check_text("view class", cls, "sncp_win");
    wine_check(GetDlgItem(view, IDC_LIST_THIRD) && GetDlgItem(view, IDC_SEC_GRAPH) && GetDlgItem(view, IDC_PP_BUTTON),
               "third list, secondary graph and protected add/drop button");
    wine_check(!IsWindow(left), "the map view it replaced is gone");
    pump_messages();
    wine_screenshot("sncp_view");
    sncp_view = 0;

    destroy_map_view();
    wine_check(map_view_window == nullptr, "the view is gone");
    close_sim_box(parent);
    return wine_check_finish();
}
