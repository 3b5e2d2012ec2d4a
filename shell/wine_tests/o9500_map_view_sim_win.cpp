// The map view with both kinds of endpoints against a simulated O9500R
// (scripts/with_sim.sh serves o9500r): open the device, build every card
// (the SDH cards, the pseudo cards of the mapper and the low-speed I/O
// cards), expand cards in the two lists with real mouse messages, map a run
// of DS0 timeslots between an I/O card and the mapper's DS0 view and a run of TU12
// paths between a controller and the DS1 view with "<-Map->", and check the
// simulator's request log (the exact command groups), what the lists read
// back and the lines the graph draws. Screenshots go to the test's folder.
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
#include "core/models.h"
#include "core/ui.h"
#include "shell/map_view.h"
#include "shell/map_view_win.h"
#include "shell/shell_state.h"
#include "tests/support/test_configs.h"
#include "tests/wine_support/wine_check.h"

void tarvo_snmp_startup();

namespace {
const char P[] = "1.3.6.1.4.1.823.9500";

Card *card_named(const char *name)
{
    for (Card *c = current_box ? current_box->cards : nullptr; c; c = c->next)
        if (strcmp(c->name, name) == 0)
            return c;
    return nullptr;
}

HsEntry *child_at(HsEntry *first, int index)
{
    for (int i = 0; first && i < index; i++)
        first = first->next;
    return first;
}

HsEntry *port_node(Card *c, int port)
{
    for (HsEntry *p = c ? c->entries : nullptr; p; p = p->next)
        if (p->port == port)
            return p;
    return nullptr;
}

HsEntry *timeslot(HsEntry *port, int ts)
{
    for (HsEntry *e = port ? port->child : nullptr; e; e = e->next)
        if (e->channel == ts)
            return e;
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

std::string joined(const std::vector<std::string> &v)
{
    std::string out;
    for (const std::string &s : v)
        out += s + " ";
    return out;
}

struct LineCount {
    int lines;
    int from_row_of;
    int watched;
};
void count_line(const GraphLine *l, void *c)
{
    LineCount *n = (LineCount *)c;
    n->lines++;
    if (l->left_row == n->watched)
        n->from_row_of++;
}

// Any message box a read or a map puts up is closed and counted.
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
void CALLBACK close_messages(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), close_dialog, 0); }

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
    bind_device_families();
    wine_check_int("classes registered", register_map_view_classes(instance), 0);

    WNDCLASSA c = {};
    c.lpfnWndProc = parent_proc;
    c.hInstance = instance;
    c.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    c.lpszClassName = "o9500_map_view_test_parent";
    RegisterClassA(&c);
    HWND parent = CreateWindowExA(0, "o9500_map_view_test_parent", "Tarvo map view (O9500R)",
                                  WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 722, 634, nullptr, nullptr, instance,
                                  nullptr);
    main_window = parent;

    DeviceConfig config = test_v1_config(std::string("127.0.0.1:") + port);
    current_box = AM_New_Box(parent, &config);
    if (!wine_check(current_box != nullptr, "the simulated O9500R opens"))
        return wine_check_finish();
    UINT_PTR closer = SetTimer(nullptr, 0, 200, close_messages);
    const DeviceOps *ops = current_box->model->ops;
    wine_check_int("controllers", ops->get_controllers(current_box), 0);
    wine_check_int("cards", ops->rescan_cards(current_box), 0);
    int failed_builders = 0;
    for (Card *k = current_box->cards; k; k = k->next)
        if (k->card_type && k->card_type->builder)
            failed_builders += k->card_type->builder(current_box, k) != 0;
    wine_check_int("every builder succeeds", failed_builders, 0);

    wine_check_int("create_map_view", create_map_view(parent), 0);
    HWND view = (HWND)map_view_window;
    HWND left = GetDlgItem(view, IDC_LIST_LEFT), right = GetDlgItem(view, IDC_LIST_RIGHT);
    HWND left_text = GetDlgItem(left, 2104), right_text = GetDlgItem(right, 2104);
    PathList *l = list_record(left), *r = list_record(right);
    if (!wine_check(l && r && left_text && right_text, "two lists with their text windows"))
        return wine_check_finish();

    Card *v35 = card_named("V.35-A"), *qe1 = card_named("DS0_View"), *xcu = card_named("XCU"),
         *ds1 = card_named("DS1_View");
    if (!wine_check(v35 && qe1 && xcu && ds1, "the V.35-A, DS0_View, XCU and DS1_View cards"))
        return wine_check_finish();

    // --- DS0: V.35-A Port-02 ts01..ts03 (left) with DS0_View Port-01 ts07..ts09 (right).
    press(left_text, l, v35->row[0]);
    press(left_text, l, port_node(v35, 2)->row[0]);
    press(right_text, r, qe1->row[1]);
    press(right_text, r, port_node(qe1, 1)->row[1]);
    HsEntry *a1 = timeslot(port_node(v35, 2), 1), *b7 = timeslot(port_node(qe1, 1), 7);
    if (!wine_check(a1 && b7 && a1->row[0] > 0 && b7->row[1] > 0, "the timeslots are listed"))
        return wine_check_finish();
    drag(left_text, l, a1->row[0], a1->row[0] + 2);
    drag(right_text, r, b7->row[1], b7->row[1] + 2);
    wine_check_int("left counter (DS0)", l->selected_count, 3);
    wine_check_int("right counter (DS0)", r->selected_count, 3);
    wine_check(IsWindowEnabled(GetDlgItem(view, IDC_MAP_BOTH)), "<-Map-> enabled for two free DS0 runs");
    truncate_log(log);
    SendMessageA(view, WM_COMMAND, MAKEWPARAM(IDC_MAP_BOTH, BN_CLICKED), (LPARAM)GetDlgItem(view, IDC_MAP_BOTH));
    pump_messages();
    std::vector<std::string> sets = log_sets(log);
    std::vector<std::string> expected = {"1.102.13.1.0=1", "1.102.13.2.0=13", "1.102.13.3.0=2", "1.102.13.4.0=1",
                                         "1.102.13.5.0=3", "1.102.13.6.0=1",  "1.102.13.7.0=23", "1.102.13.8.0=1",
                                         "1.102.13.9.0=7", "1.102.13.10.0=3"};
    wine_check(sets == expected, "the DS0 map is one command group with unit bytes: %s", joined(sets).c_str());
    wine_check(a1->xc_read && a1->peer[EP_SLOT] == 23 && a1->peer[EP_PORT] == 1 && a1->peer[EP_CHANNEL] == 7,
               "the repaint read the DS0 cross-connect back (peer %d.%d.%d)", a1->peer[0], a1->peer[1], a1->peer[5]);
    HsEntry *b9 = timeslot(port_node(qe1, 1), 9);
    wine_check(b9 && b9->xc_read && b9->peer[EP_SLOT] == 13 && b9->peer[EP_CHANNEL] == 3, "and the DS0 view's end");
    LineCount ds0_lines = {0, 0, a1->row[0] - l->top_row};
    int tops[VIEW_LISTS] = {l->top_row, r->top_row, 1};
    walk_primary_graph(current_box->cards, tops, 1, 0, count_line, &ds0_lines);
    wine_check(ds0_lines.from_row_of >= 1, "the graph draws the DS0 line from ts01 (%d lines)", ds0_lines.lines);
    wine_screenshot("o9500_map_view_ds0");

    // Collapse both cards so that the path runs are on the visible page.
    press(left_text, l, v35->row[0]);
    press(right_text, r, qe1->row[1]);

    // --- Paths: XCU1 Port-01 AUG1-01 AU-3 1 TU12 1..2 (left) with DS1_View ports 1..2 (right).
    press(left_text, l, xcu->row[0]);
    HsEntry *xport = xcu->entries;
    press(left_text, l, xport->row[0]);
    HsEntry *aug = xport->child;
    press(left_text, l, aug->row[0]);
    HsEntry *au = aug->child;
    press(left_text, l, au->row[0]);
    press(right_text, r, ds1->row[1]);
    HsEntry *tu1 = au->child, *d1 = ds1->entries;
    if (!wine_check(tu1 && d1 && tu1->row[0] > 0 && d1->row[1] > 0 && tu1->type == d1->type,
                    "a TU12 of the controller and the DS1 view's ports are listed (types %d, %d)",
                    tu1 ? tu1->type : -1, d1 ? d1->type : -1))
        return wine_check_finish();
    drag(left_text, l, tu1->row[0], tu1->row[0] + 1);
    drag(right_text, r, d1->row[1], d1->row[1] + 1);
    wine_check_int("left counter (paths)", l->selected_count, 2);
    wine_check_int("right counter (paths)", r->selected_count, 2);
    truncate_log(log);
    SendMessageA(view, WM_COMMAND, MAKEWPARAM(IDC_MAP_BOTH, BN_CLICKED), (LPARAM)GetDlgItem(view, IDC_MAP_BOTH));
    pump_messages();
    sets = log_sets(log);
    // The DS1 view's leaf as the source (slot byte 11, the bytes below it
    // 100), the controller's TU12 as the destination, two-way, count 2.
    const long values[17] = {5, 1, 11, 1, 100, 100, 100, 100, 1, 1, 100, 1, 1, 1, 2, 2, 2};
    expected.clear();
    for (int k = 0; k < 17; k++)
        expected.push_back("1.9.1." + std::to_string(k + 1) + ".0=" + std::to_string(values[k]));
    wine_check(sets == expected, "the path map is one command group: %s", joined(sets).c_str());
    HsEntry *tu2 = tu1->next, *d2 = d1->next;
    wine_check(tu1->xc_read && tu1->peer[EP_SLOT] == 11 && tu1->peer[EP_PORT] == 1,
               "the TU12 reads its DS1 view peer back (peer %d.%d)", tu1->peer[0], tu1->peer[1]);
    wine_check(tu2 && tu2->xc_read && tu2->peer[EP_PORT] == 2, "and the second TU12");
    wine_check(d2 && d2->xc_read && d2->peer[EP_SLOT] == 1 && d2->peer[EP_CHANNEL] == 2,
               "the DS1 view's port 2 reads the controller back (peer %d ch %d)", d2 ? d2->peer[0] : -1,
               d2 ? d2->peer[5] : -1);
    LineCount path_lines = {0, 0, tu1->row[0] - l->top_row};
    int path_tops[VIEW_LISTS] = {l->top_row, r->top_row, 1};
    walk_primary_graph(current_box->cards, path_tops, 1, 0, count_line, &path_lines);
    wine_check(path_lines.from_row_of >= 1, "the graph draws the path line from the TU12 (%d lines)",
               path_lines.lines);
    wine_check(map_modified == 1, "the map is marked modified");
    wine_screenshot("o9500_map_view_paths");

    KillTimer(nullptr, closer);
    wine_check_int("no message came up", messages_closed, 0);
    destroy_map_view();
    free_box(current_box);
    current_box = nullptr;
    DestroyWindow(parent);
    main_window = nullptr;
    return wine_check_finish();
}
