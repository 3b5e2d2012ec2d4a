// What the SDH wine tests share: the shell's choosers, notices and tree
// test lent to the SDH module as the main window lends them, the
// "subtree replaced" counter, and the owner window and device opened on the
// simulator with every card built.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>

#include "backends/families.h"
#include "cards/wine_tests/card_popup_drive_win.h"
#include "core/box.h"
#include "core/card.h"
#include "core/models.h"
#include "sdh/sdh_config.h"
#include "shell/device_config.h"
#include "shell/map_dialogs.h"
#include "shell/map_dialogs_win.h"
#include "shell/path_list.h"
#include "tests/support/test_configs.h"
#include "tests/wine_support/wine_check.h"

// The tributary card of an OID slot (the controllers' pseudo cards, registered
// 252, share slot numbers with them).
inline Card *trib_card_at(int slot)
{
    for (Card *c = current_box->cards; c; c = c->next)
        if (c->slot == slot && c->registered != 252)
            return c;
    return nullptr;
}

// The shell's choosers, notices and tree test, as the main window lends them.
inline int chooser_adapter(UiWindow owner, int id, SdhChooserParams *p)
{
    ChooserParams params = {p->caption, p->mode_in, p->mode_out, p->code_in, p->code_out, p->option, p->option_enabled};
    int result = chooser_dialog(static_cast<HWND>(owner), id, &params);
    p->mode_out = params.mode_out;
    p->code_out = params.code_out;
    return result;
}
inline int notice_adapter(UiWindow owner, int id, const char *caption)
{
    return notice_dialog(static_cast<HWND>(owner), id, caption);
}
inline const SdhShellHooks shell_hooks = {chooser_adapter, notice_adapter, subtree_unmapped};

inline int replaced_calls;
inline void count_replaced(Card *) { ++replaced_calls; }

// The owner window, the hooks, and the device on the simulator's port with
// its cards built: 0, or 1 after the failed check.
inline int open_sdh_device(HINSTANCE instance, const char *port)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "sdh_config_owner";
    RegisterClassA(&wc);
    owner = CreateWindowA("sdh_config_owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 500, 400,
                          nullptr, nullptr, instance, nullptr);

    bind_device_families();
    install_sdh_config(&shell_hooks);
    set_subtree_replaced_handler(count_replaced);
    DeviceConfig config = test_v1_config(std::string("127.0.0.1:") + port);
    current_box = AM_New_Box(owner, &config);
    if (!wine_check(current_box != nullptr, "device opened"))
        return 1;
    prefix.clear();
    for (int i = 0; i < current_box->oid_base_len; i++)
        prefix += std::to_string(current_box->oid[i]) + ".";
    const DeviceOps *ops = current_box->model->ops;
    wine_check(ops->get_controllers(current_box) == 0 && ops->rescan_cards(current_box) == 0, "cards read");
    for (Card *c = current_box->cards; c; c = c->next)
        if (c->card_type->builder)
            wine_check_int(c->name, c->card_type->builder(current_box, c), 0);
    new_sets();
    return 0;
}

// The device of the simulator that with_sim.sh started (its port and log
// in the environment): 0, or 1 after the failed check.
inline int open_sim_sdh_device(HINSTANCE instance)
{
    const char *port = getenv("TARVO_SIM_PORT");
    log_path = getenv("TARVO_SIM_LOG");
    if (!wine_check(port && log_path, "run by with_sim.sh"))
        return 1;
    return open_sdh_device(instance, port);
}

inline void close_sdh_device()
{
    set_subtree_replaced_handler(nullptr);
    free_box(current_box);
    current_box = nullptr;
    DestroyWindow(owner);
}
