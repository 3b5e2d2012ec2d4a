// Driving a wine test against tarvo-sim: start-up, parent window, the device
// opened and built, and the request log read (see sim_drive.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tests/wine_support/sim_drive.h"

#include "backends/families.h"
#include "core/box.h"
#include "core/card.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "core/snmp_access.h"
#include "shell/shell_state.h"
#include "tests/support/test_configs.h"
#include "tests/wine_support/wine_check.h"

namespace {
// Takes a test from the environment variables to an open simulated device: the port goes into a v1
// configuration, AM_New_Box gives current_box, and the card lookups walk that box's list. A thread
// timer closes message boxes from inside whatever modal loop the thread is running. The request
// log is reread from its file at each call. sim_run_start must come before the device is opened,
// and close_sim_box comes last.
LRESULT CALLBACK plain_parent_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

int messages_closed;
UINT_PTR closer;
// Sees one top-level window of the thread; "#32770" is the class Windows gives to dialogs and
// message boxes. The command is posted rather than sent, so the box handles it in its own modal
// loop after the timer callback has returned.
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

// Returns the first match in list order, so a repeated slot number gives the earlier card, and
// null without a box or a match. The lambdas passed as match capture nothing, which lets them
// convert to a plain function pointer; key carries the number instead.
Card *first_card(bool (*match)(const Card *, long), long key)
{
    for (Card *c = current_box ? current_box->cards : nullptr; c; c = c->next)
        if (match(c, key))
            return c;
    return nullptr;
}
}

int sim_run_start(SimRun *run)
{
    run->port = getenv("TARVO_SIM_PORT");
    run->log = getenv("TARVO_SIM_LOG");
    if (!wine_check(run->port && run->log, "run by with_sim.sh"))
        return 1;
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    tarvo_snmp_startup();
    bind_device_families();
    return 0;
}

HWND sim_test_parent(HINSTANCE instance, const char *class_name, const char *caption, int width, int height,
                     int brush)
{
    WNDCLASSA c = {};
    c.lpfnWndProc = plain_parent_proc;
    c.hInstance = instance;
    // A window class accepts a system colour index plus one in place of a brush handle; the cast
    // through INT_PTR widens it to pointer size.
    c.hbrBackground = (HBRUSH)(INT_PTR)brush;
    c.lpszClassName = class_name;
    RegisterClassA(&c);
    HWND parent = CreateWindowExA(0, class_name, caption, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, width, height,
                                  nullptr, nullptr, instance, nullptr);
    main_window = parent;
    return parent;
}

Box *open_sim_box(HWND parent, const SimRun &run, const char *what)
{
    DeviceConfig config = test_v1_config(std::string("127.0.0.1:") + run.port);
    current_box = AM_New_Box(parent, &config);
    wine_check(current_box != nullptr, "the simulated %s opens", what);
    return current_box;
}

HWND start_sim_test(HINSTANCE instance, SimRun *run, const SimTestWindow &window, const char *what,
                    int (*register_classes)(HINSTANCE), const char *register_check)
{
    if (sim_run_start(run))
        return nullptr;
    // A failed registration is counted but does not end the start; only sim_run_start or the
    // opening of the device does that.
    if (register_classes)
        wine_check_int(register_check, register_classes(instance), 0);
    HWND parent = sim_test_parent(instance, window.class_name, window.caption, window.width, window.height,
                                  window.brush ? window.brush : COLOR_BTNFACE + 1);
    return open_sim_box(parent, *run, what) ? parent : nullptr;
}

void start_closing_messages()
{
    messages_closed = 0;
    // Without a window the timer gets a new id from SetTimer, and KillTimer needs that id later.
    closer = SetTimer(nullptr, 0, 200, close_messages);
}

int stop_closing_messages()
{
    KillTimer(nullptr, closer);
    closer = 0;
    return messages_closed;
}

BuildCount scan_and_build(Box *box, bool check_each)
{
    const DeviceOps *ops = box->model->ops;
    // Both results are counted checks only: the builders below run even when one of them fails.
    wine_check_int("controllers", ops->get_controllers(box), 0);
    wine_check_int("cards", ops->rescan_cards(box), 0);
    BuildCount n = {0, 0};
    for (Card *k = box->cards; k; k = k->next) {
        // A card without a type or a builder counts neither as built nor as failed.
        if (!k->card_type || !k->card_type->builder)
            continue;
        int rc = k->card_type->builder(box, k);
        if (check_each)
            wine_check_int(k->name, rc, 0);
        (rc == 0 ? n.built : n.failed)++;
    }
    return n;
}

Card *card_named(const char *name)
{
    for (Card *c = current_box ? current_box->cards : nullptr; c; c = c->next)
        if (strcmp(c->name, name) == 0)
            return c;
    return nullptr;
}

Card *card_in(int slot)
{
    return first_card([](const Card *c, long k) { return c->slot == k; }, slot);
}

Card *card_at(int position)
{
    return first_card([](const Card *c, long k) { return c->position == k; }, position);
}

std::vector<LoggedSet> logged_sets(const char *log)
{
    std::vector<LoggedSet> out;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        char pdu[16], oid[128], type[16], value[64], version[8], security[32], context[32];
        long seq, id;
        // Each width is its buffer's size less one, to leave room for the terminator. All nine
        // fields must be present, so a line without type and value is dropped. %s ends at white
        // space, so a value with blanks is kept only up to the first one.
        if (sscanf(line.c_str(), "%ld %15s %ld %7s %31s %31s %127s %15s %63s", &seq, pdu, &id, version, security,
                   context, oid, type, value) == 9 &&
            strcmp(pdu, "SET") == 0)
            out.push_back({oid, value});
    }
    return out;
}

std::vector<std::string> log_sets(const char *log, const char *prefix)
{
    std::vector<std::string> out;
    size_t n = strlen(prefix);
    for (const LoggedSet &s : logged_sets(log))
        out.push_back((s.oid.size() > n ? s.oid.substr(n + 1) : s.oid) + "=" + s.value);
    return out;
}

// The unnamed stream closes at the end of the statement, so the truncation is done on return.
void truncate_log(const char *log) { std::ofstream(log, std::ios::trunc); }

std::string joined(const std::vector<std::string> &texts, const char *separator)
{
    std::string out;
    for (const std::string &s : texts)
        out += s + separator;
    return out;
}

void close_sim_box(HWND parent)
{
    // The box was opened with parent as its owner, so it goes before the window. With current_box
    // null, the card lookups return null instead of walking freed cards.
    free_box(current_box);
    current_box = nullptr;
    DestroyWindow(parent);
    main_window = nullptr;
}
