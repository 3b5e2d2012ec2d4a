// The map view end to end against tarvo-sim (scripts/with_sim.sh serves
// am3440-a): open the device, build its cards, create the map view in a test
// window, expand cards and drag-select a run of timeslots in each list with
// real mouse messages, press "<-Map->" and "UnMap", and check the simulator's
// request log (the exact command group), what the lists read back and the
// lines the graph draws. Screenshots before and after go to the test's
// screenshot folder.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "backends/families.h"
#include "core/box.h"
#include "core/device_ops.h"
#include "backends/families.h"
#include "core/models.h"
#include "backends/families.h"
#include "core/ui.h"
#include "shell/map_view.h"
#include "shell/map_view_win.h"
#include "shell/shell_state.h"
#include "tests/support/test_configs.h"
#include "tests/wine_support/wine_check.h"

void tarvo_snmp_startup();

namespace {
const char P[] = "1.3.6.1.4.1.823.3448";

Card *card_in(int slot)
{
    for (Card *c = current_box ? current_box->cards : nullptr; c; c = c->next)
        if (c->slot == slot)
            return c;
    return nullptr;
}

HsEntry *timeslot(int slot, int port, int ts)
{
    Card *c = card_in(slot);
    for (HsEntry *p = c ? c->entries : nullptr; p; p = p->next)
        for (HsEntry *e = p->child; e; e = e->next)
            if (e->port == port && e->channel == ts)
                return e;
    return nullptr;
}

HsEntry *port_node(int slot, int port)
{
    Card *c = card_in(slot);
    for (HsEntry *p = c ? c->entries : nullptr; p; p = p->next)
        if (p->port == port)
            return p;
    return nullptr;
}

PathList *list_record(HWND list) { return (PathList *)GetWindowLongPtrA(list, GWLP_USERDATA); }

LPARAM at_row(PathList *list, int row)
{
    int y = (row - list->top_row) * list->row_height + list->row_height / 2;
    return MAKELPARAM(20, y);
}

void press(HWND text, PathList *list, int row)
{
    SendMessageA(text, WM_LBUTTONDOWN, MK_LBUTTON, at_row(list, row));
    SendMessageA(text, WM_LBUTTONUP, 0, at_row(list, row));
    pump_messages();
}

void drag(HWND text, PathList *list, int from, int to)
{
    SendMessageA(text, WM_LBUTTONDOWN, MK_LBUTTON, at_row(list, from));
    for (int r = from + 1; r <= to; r++)
        SendMessageA(text, WM_MOUSEMOVE, MK_LBUTTON, at_row(list, r));
    SendMessageA(text, WM_LBUTTONUP, 0, at_row(list, to));
    pump_messages();
}

std::vector<std::string> log_sets(const char *path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // SEQ PDU REQID VERSION SECURITY CONTEXT OID [TYPE VALUE]
        char pdu[16], oid[128], type[16], value[64];
        long seq, id;
        char version[8], security[32], context[32];
        if (sscanf(line.c_str(), "%ld %15s %ld %7s %31s %31s %127s %15s %63s", &seq, pdu, &id, version, security,
                   context, oid, type, value) == 9 &&
            strcmp(pdu, "SET") == 0)
            out.push_back(std::string(oid + strlen(P) + 1) + "=" + value);
    }
    return out;
}

void truncate_log(const char *path) { std::ofstream(path, std::ios::trunc); }

struct LineCount {
    int lines;
    int from_row_of;  // lines whose left row is the watched row
    int watched;
};
void count_line(const GraphLine *l, void *c)
{
    LineCount *n = (LineCount *)c;
    n->lines++;
    if (l->left_row == n->watched)
        n->from_row_of++;
}

// The scan and the builders report what the profile puts in on purpose (a
// registered-code mismatch, unsupported cards): close every such message.
int messages_closed;
BOOL CALLBACK close_dialog(HWND window, LPARAM)
{
    char cls[16] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (strcmp(cls, "#32770") == 0 && IsWindowVisible(window) && IsWindowEnabled(window)) {
        PostMessageA(window, WM_COMMAND, IDOK, 0);
        messages_closed++;
    }
    return TRUE;
}
void CALLBACK close_messages(HWND, UINT, UINT_PTR, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), close_dialog, 0);
}

LRESULT CALLBACK parent_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    const char *port = getenv("TARVO_SIM_PORT");
    const char *log = getenv("TARVO_SIM_LOG");
    if (!wine_check(port && log, "run by with_sim.sh"))
        return wine_check_finish();
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    tarvo_snmp_startup();
    bind_device_families();  // the model table reaches the families as in the program
    wine_check_int("classes registered", register_map_view_classes(instance), 0);

    WNDCLASSA c = {};
    c.lpfnWndProc = parent_proc;
    c.hInstance = instance;
    c.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    c.lpszClassName = "map_view_test_parent";
    RegisterClassA(&c);
    HWND parent = CreateWindowExA(0, "map_view_test_parent", "Tarvo map view", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                                  0, 0, 722, 634, nullptr, nullptr, instance, nullptr);
    main_window = parent;

    DeviceConfig config = test_v1_config(std::string("127.0.0.1:") + port);
    bind_device_families();
    current_box = AM_New_Box(parent, &config);
    if (!wine_check(current_box != nullptr, "the simulated AM3440-A opens"))
        return wine_check_finish();
    UINT_PTR closer = SetTimer(nullptr, 0, 200, close_messages);
    const DeviceOps *ops = current_box->model->ops;
    wine_check_int("controllers", ops->get_controllers(current_box), 0);
    wine_check_int("cards", ops->rescan_cards(current_box), 0);
    for (Card *k = current_box->cards; k; k = k->next)
        if (k->card_type && k->card_type->builder)
            k->card_type->builder(current_box, k);

    KillTimer(nullptr, closer);
    wine_check(messages_closed > 0, "the scan's messages were closed (%d)", messages_closed);
    wine_check_int("create_map_view", create_map_view(parent), 0);
    HWND view = (HWND)map_view_window;
    wine_check(view != nullptr, "the view is the current map view");
    HWND left = GetDlgItem(view, IDC_LIST_LEFT), right = GetDlgItem(view, IDC_LIST_RIGHT);
    HWND left_text = GetDlgItem(left, 2104), right_text = GetDlgItem(right, 2104);
    PathList *l = list_record(left), *r = list_record(right);
    wine_check(l && r && left_text && right_text, "two lists with their text windows");
    if (!l || !r)
        return wine_check_finish();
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
    SendMessageA(view, WM_COMMAND, MAKEWPARAM(IDC_MAP_BOTH, BN_CLICKED), (LPARAM)GetDlgItem(view, IDC_MAP_BOTH));
    pump_messages();
    std::vector<std::string> sets = log_sets(log);
    std::vector<std::string> expected = {"1.8.4.1.0=1", "1.8.4.2.0=2", "1.8.4.3.0=2", "1.8.4.4.0=1",
                                         "1.8.4.5.0=3", "1.8.4.6.0=1", "1.8.4.7.0=10", "1.8.4.8.0=1",
                                         "1.8.4.9.0=1", "1.8.4.10.0=3"};
    std::string got;
    for (const std::string &s : sets)
        got += s + " ";
    wine_check(sets == expected, "Map sends one command group: %s", got.c_str());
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
    SendMessageA(view, WM_COMMAND, MAKEWPARAM(IDC_UNMAP_LEFT, BN_CLICKED), (LPARAM)GetDlgItem(view, IDC_UNMAP_LEFT));
    pump_messages();
    sets = log_sets(log);
    expected = {"1.8.4.1.0=1", "1.8.4.2.0=2", "1.8.4.3.0=2", "1.8.4.4.0=1", "1.8.4.5.0=3", "1.8.4.10.0=1"};
    got.clear();
    for (const std::string &s : sets)
        got += s + " ";
    wine_check(sets == expected, "UnMap sends one clear command group: %s", got.c_str());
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
    free_box(current_box);
    current_box = nullptr;
    DestroyWindow(parent);
    main_window = nullptr;
    return wine_check_finish();
}
