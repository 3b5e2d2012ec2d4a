// The map view against a simulated R9500I-VOD whose path commands answer
// "processing" twice: every tree built, a TU12 of the E1 card and a TU12 of
// the STM-1 card selected with the mouse, <-Map-> sending the one path
// command group on P.1.5.1.1 and waiting through the 99s, the repaint
// reading both ends back, then UnMap on P.1.5.1.2.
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
const char P[] = "1.3.6.1.4.1.3399.9505";

Card *card_named(const char *name)
{
    for (Card *c = current_box ? current_box->cards : nullptr; c; c = c->next)
        if (strcmp(c->name, name) == 0)
            return c;
    return nullptr;
}

HsEntry *first_leaf_of_type(HsEntry *e, int type)
{
    for (; e; e = e->next) {
        if (e->child) {
            if (HsEntry *f = first_leaf_of_type(e->child, type))
                return f;
        } else if (e->is_path && e->type == type) {
            return e;
        }
    }
    return nullptr;
}

PathList *list_record(HWND list) { return (PathList *)GetWindowLongPtrA(list, GWLP_USERDATA); }

void press(HWND text, PathList *list, int row)
{
    LPARAM at = MAKELPARAM(20, (row - list->top_row) * list->row_height + list->row_height / 2);
    SendMessageA(text, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(text, WM_LBUTTONUP, 0, at);
    pump_messages();
}

// Opens the card row and every node above leaf in list k, top down.
void open_to(HWND text, PathList *list, int k, Card *card, HsEntry *leaf)
{
    press(text, list, card->row[k]);
    std::vector<HsEntry *> chain;
    for (HsEntry *n = leaf->parent; n; n = n->parent)
        chain.insert(chain.begin(), n);
    for (HsEntry *n : chain)
        press(text, list, n->row[k]);
}

std::vector<std::string> log_sets(const char *path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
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

// A message box during the open would block the run: close it and count it.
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
    c.lpszClassName = "map_view_r9500i_parent";
    RegisterClassA(&c);
    HWND parent = CreateWindowExA(0, "map_view_r9500i_parent", "Tarvo map view", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                                  0, 0, 722, 634, nullptr, nullptr, instance, nullptr);
    main_window = parent;
    DeviceConfig config = test_v1_config(std::string("127.0.0.1:") + port);
    current_box = AM_New_Box(parent, &config);
    if (!wine_check(current_box != nullptr, "the simulated R9500I-VOD opens"))
        return wine_check_finish();
    UINT_PTR closer = SetTimer(nullptr, 0, 200, close_messages);
    const DeviceOps *ops = current_box->model->ops;
    wine_check_int("controllers", ops->get_controllers(current_box), 0);
    wine_check_int("cards", ops->rescan_cards(current_box), 0);
    int built = 0;
    for (Card *k = current_box->cards; k; k = k->next)
        if (k->card_type && k->card_type->builder)
            built += k->card_type->builder(current_box, k) == 0;
    KillTimer(nullptr, closer);
    wine_check_int("no message during the open", messages_closed, 0);
    Card *e1 = card_named("E1-NP"), *stm = card_named("STM1-NP");
    if (!wine_check(e1 && stm && built > 0, "the E1 and STM-1 cards are built (%d trees)", built))
        return wine_check_finish();
    HsEntry *a = first_leaf_of_type(e1->entries, 5), *b = first_leaf_of_type(stm->entries, 5);
    if (!wine_check(a && b, "a TU12 on each card"))
        return wine_check_finish();

    wine_check_int("create_map_view", create_map_view(parent), 0);
    HWND view = (HWND)map_view_window;
    HWND left = GetDlgItem(view, IDC_LIST_LEFT), right = GetDlgItem(view, IDC_LIST_RIGHT);
    HWND left_text = GetDlgItem(left, 2104), right_text = GetDlgItem(right, 2104);
    PathList *l = list_record(left), *r = list_record(right);
    if (!wine_check(l && r && left_text && right_text, "two lists with their text windows"))
        return wine_check_finish();
    open_to(left_text, l, 0, e1, a);
    open_to(right_text, r, 1, stm, b);
    press(left_text, l, a->row[0]);
    press(right_text, r, b->row[1]);
    wine_check(a->xc_read && b->xc_read, "painting read both TU12s");
    wine_check(IsWindowEnabled(GetDlgItem(view, IDC_MAP_BOTH)), "<-Map-> enabled for two free TU12s");
    wine_screenshot("map_view_r9500i_before");

    truncate_log(log);
    SendMessageA(view, WM_COMMAND, MAKEWPARAM(IDC_MAP_BOTH, BN_CLICKED), (LPARAM)GetDlgItem(view, IDC_MAP_BOTH));
    pump_messages();
    std::vector<std::string> sets = log_sets(log);
    std::string got;
    for (const std::string &s : sets)
        got += s + " ";
    wine_check(sets.size() == 17 && sets[0].rfind("1.5.1.1.1.0=5", 0) == 0 && sets[16] == "1.5.1.1.17.0=2",
               "Map sends the path set group: %s", got.c_str());
    wine_check(a->xc_read && a->peer[EP_SLOT] == b->slot && b->xc_read && b->peer[EP_SLOT] == a->slot,
               "after the processing answers the repaint read both ends mapped (%d, %d)", a->peer[EP_SLOT],
               b->peer[EP_SLOT]);
    wine_screenshot("map_view_r9500i_after_map");

    truncate_log(log);
    SendMessageA(view, WM_COMMAND, MAKEWPARAM(IDC_UNMAP_LEFT, BN_CLICKED), (LPARAM)GetDlgItem(view, IDC_UNMAP_LEFT));
    pump_messages();
    sets = log_sets(log);
    got.clear();
    for (const std::string &s : sets)
        got += s + " ";
    wine_check(!sets.empty() && sets[0].rfind("1.5.1.2.", 0) == 0, "UnMap sends the path clear group: %s",
               got.c_str());
    wine_check(a->xc_read && a->peer[EP_SLOT] == 100, "the E1 end reads unmapped again (%d)", a->peer[EP_SLOT]);

    destroy_map_view();
    free_box(current_box);
    current_box = nullptr;
    DestroyWindow(parent);
    main_window = nullptr;
    return wine_check_finish();
}
