// The map view of an O9550R end to end against tarvo-sim (scripts/with_sim.sh
// serves o9550r): open the device, build its cards, create the map view,
// expand the V.35-A card and the mapper's DS0 view, drag-select three
// timeslots in each list with real mouse messages and press "<-Map->": the
// family maps a two-way DS0 run with one command (direction column 1), the
// lists read the new cross-connect back, and "UnMap" clears it again.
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
const char P[] = "1.3.6.1.4.1.4249.1.2.9550";

// The first node below parent (null: the card's top level) labelled text.
HsEntry *labelled(Card *c, HsEntry *parent, const char *text)
{
    for (HsEntry *e = parent ? parent->child : c ? c->entries : nullptr; e; e = e->next)
        if (strcmp(e->label, text) == 0)
            return e;
    return nullptr;
}

// By position: slot numbers repeat between the controllers and the I/O cards.
Card *card_at(int position)
{
    for (Card *c = current_box ? current_box->cards : nullptr; c; c = c->next)
        if (c->position == position)
            return c;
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

// A message box would block the test: any is closed and counted (the
// profile opens without one).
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
    bind_device_families();
    wine_check_int("classes registered", register_map_view_classes(instance), 0);

    WNDCLASSA c = {};
    c.lpfnWndProc = parent_proc;
    c.hInstance = instance;
    c.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    c.lpszClassName = "map_view_test_parent";
    RegisterClassA(&c);
    HWND parent = CreateWindowExA(0, "map_view_test_parent", "Tarvo O9550R map view",
                                  WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 722, 634, nullptr, nullptr, instance,
                                  nullptr);
    main_window = parent;

    DeviceConfig config = test_v1_config(std::string("127.0.0.1:") + port);
    current_box = AM_New_Box(parent, &config);
    if (!wine_check(current_box != nullptr, "the simulated O9550R opens"))
        return wine_check_finish();
    UINT_PTR closer = SetTimer(nullptr, 0, 200, close_messages);
    const DeviceOps *ops = current_box->model->ops;
    wine_check_int("controllers", ops->get_controllers(current_box), 0);
    wine_check_int("cards", ops->rescan_cards(current_box), 0);
    for (Card *k = current_box->cards; k; k = k->next)
        if (k->card_type && k->card_type->builder)
            wine_check_int(k->name, k->card_type->builder(current_box, k), 0);
    KillTimer(nullptr, closer);
    wine_check_int("no message while opening", messages_closed, 0);
    wine_check_int("1:N multicast", current_box->multicast_1n, 1);

    wine_check_int("create_map_view", create_map_view(parent), 0);
    HWND view = (HWND)map_view_window;
    HWND left = GetDlgItem(view, IDC_LIST_LEFT), right = GetDlgItem(view, IDC_LIST_RIGHT);
    HWND left_text = GetDlgItem(left, 2104), right_text = GetDlgItem(right, 2104);
    PathList *l = list_record(left), *r = list_record(right);
    if (!wine_check(l && r && left_text && right_text, "two lists with their text windows"))
        return wine_check_finish();

    // Left: V.35-A (slot A) Port-01; right: DS0_View VS-01 Port-01.
    Card *v35 = card_at(5), *ds0 = card_at(4);
    if (!wine_check(v35 && ds0 && v35->type == 25 && ds0->type == 250, "the V.35-A and the DS0 view"))
        return wine_check_finish();
    press(left_text, l, v35->row[0]);
    HsEntry *lp = labelled(v35, nullptr, "Port-01");
    if (!wine_check(lp != nullptr, "V.35-A Port-01"))
        return wine_check_finish();
    press(left_text, l, lp->row[0]);
    press(right_text, r, ds0->row[1]);
    HsEntry *vs = labelled(ds0, nullptr, "VS-01");
    if (!wine_check(vs != nullptr, "VS-01"))
        return wine_check_finish();
    press(right_text, r, vs->row[1]);
    HsEntry *rp = labelled(ds0, vs, "Port-01");
    if (!wine_check(rp != nullptr, "VS-01 Port-01"))
        return wine_check_finish();
    press(right_text, r, rp->row[1]);
    HsEntry *a1 = labelled(v35, lp, "ts01"), *b1 = labelled(ds0, rp, "ts01");
    if (!wine_check(a1 && b1, "the timeslots"))
        return wine_check_finish();
    drag(left_text, l, a1->row[0], a1->row[0] + 2);
    drag(right_text, r, b1->row[1], b1->row[1] + 2);
    wine_check_int("left counter", l->selected_count, 3);
    wine_check_int("right counter", r->selected_count, 3);
    wine_check(IsWindowEnabled(GetDlgItem(view, IDC_MAP_BOTH)), "<-Map-> enabled for two free runs of 3");
    wine_screenshot("o9550_map_view_before");

    truncate_log(log);
    SendMessageA(view, WM_COMMAND, MAKEWPARAM(IDC_MAP_BOTH, BN_CLICKED), (LPARAM)GetDlgItem(view, IDC_MAP_BOTH));
    pump_messages();
    std::vector<std::string> sets = log_sets(log);
    std::string got;
    int commands = 0, two_way = 0;
    for (const std::string &s : sets) {
        got += s + " ";
        commands += s == "1.5.2.2.11.0=3";
        two_way += s == "1.5.2.2.2.0=1";
    }
    wine_check(sets.size() == 11 && commands == 1 && two_way == 1, "<-Map-> sends one two-way command: %s",
               got.c_str());
    wine_check(a1->xc_read && a1->peer[EP_SLOT] == 18 && a1->peer[EP_PORT] == 1 && a1->peer[EP_CHANNEL] == 1,
               "the repaint read the new cross-connect back (peer %d.%d.%d)", a1->peer[0], a1->peer[1], a1->peer[5]);
    HsEntry *b3 = labelled(ds0, rp, "ts03");
    wine_check(b3 && b3->xc_read && b3->peer[EP_SLOT] == 1 && b3->peer[EP_CHANNEL] == 3, "and the far end's");
    wine_check(map_modified == 1, "the map is marked modified");
    wine_screenshot("o9550_map_view_after_map");

    truncate_log(log);
    SendMessageA(view, WM_COMMAND, MAKEWPARAM(IDC_UNMAP_LEFT, BN_CLICKED), (LPARAM)GetDlgItem(view, IDC_UNMAP_LEFT));
    pump_messages();
    sets = log_sets(log);
    got.clear();
    for (const std::string &s : sets)
        got += s + " ";
    wine_check(!sets.empty() && sets.back() == "1.5.2.2.11.0=1", "UnMap sends the unmap command: %s", got.c_str());
    wine_check(a1->xc_read && a1->peer[EP_SLOT] == EP_DS0_NONE, "ts01 reads unmapped again (peer %d)", a1->peer[0]);
    wine_check(b3 && b3->xc_read && b3->peer[EP_SLOT] == EP_DS0_NONE, "and so does the far end");
    wine_screenshot("o9550_map_view_after_unmap");

    destroy_map_view();
    free_box(current_box);
    current_box = nullptr;
    DestroyWindow(parent);
    main_window = nullptr;
    return wine_check_finish();
}
