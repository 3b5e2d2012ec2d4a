// What the SDH wine tests share: the shell's choosers, notices and tree
// test lent to the SDH module as the main window lends them, the
// "subtree replaced" counter, and the owner window and device opened on the
// simulator with every card built.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// The message boxes' owner (shell/message_win.cpp).
extern UiWindow main_window;

// The simulator's fault rules (the control file with_sim.sh names); none
// removes the file.
inline void set_sim_faults(const std::vector<std::string> &rules)
{
    const char *path = getenv("TARVO_SIM_CONTROL");
    if (!path)
        return;
    if (rules.empty()) {
        remove(path);
        return;
    }
    FILE *f = fopen(path, "w");
    if (!f)
        return;
    for (const std::string &r : rules)
        fprintf(f, "%s\n", r.c_str());
    fclose(f);
}

// The controls as the user sees them, joined by blanks: a button "1" when
// checked, else "0"; any other control its text in quotes; "!" follows a
// disabled control, "^" a hidden one. A negative id gives the edit's text
// limit.
inline std::string shown_controls(HWND dialog, const std::vector<int> &ids)
{
    std::string out;
    for (int id : ids) {
        HWND control = GetDlgItem(dialog, id < 0 ? -id : id);
        if (!out.empty())
            out += " ";
        if (!control) {
            out += "?";
            continue;
        }
        char cls[32] = "";
        GetClassNameA(control, cls, sizeof cls);
        if (id < 0)
            out += std::to_string(SendMessageA(control, EM_GETLIMITTEXT, 0, 0));
        else if (lstrcmpiA(cls, "Button") == 0)
            out += IsDlgButtonChecked(dialog, id) == BST_CHECKED ? "1" : "0";
        else
            out += "\"" + text_of(control) + "\"";
        if (!IsWindowEnabled(control))
            out += "!";
        if (!IsWindowVisible(control))
            out += "^";
    }
    return out;
}

// One dialog opened from a popup as a user does it: what it shows on
// opening, the clicks and the typed text, the button pressed, then what
// reached the device (GETs and SETs, in order) and the texts of the message
// boxes raised, in order.
struct DialogCase {
    const char *what;
    PortPopup port_popup = nullptr;
    HsEntry *entry = nullptr;
    CardPopupFn card_popup = nullptr;
    Card *card = nullptr;
    int menu_item = 1;
    std::vector<int> look = {};
    std::vector<int> clicks = {};
    int text_ctrl = 0;
    const char *text = nullptr;
    int press = IDOK;
    std::vector<std::string> faults = {};
    // What must be seen.
    std::string caption = "";
    std::string shown = "";
    std::vector<std::string> requests = {};
    std::vector<std::string> messages = {};
    int result = 1;
};

struct DialogCaseRun {
    const DialogCase *c;
    char caption[128];
    std::string shown;
    std::vector<std::string> messages;
    size_t boxes_left;
};

// Reads a message box (the edit 1022 of the text dialogs, else the static
// 0xFFFF), arms the reader for the next one still expected, and closes it.
inline int read_message_box(HWND box, void *context)
{
    DialogCaseRun *run = static_cast<DialogCaseRun *>(context);
    HWND body = GetDlgItem(box, 1022);
    run->messages.push_back(text_of(body ? body : GetDlgItem(box, 0xFFFF)));
    if (--run->boxes_left > 0)
        drive_next_dialog_with(read_message_box, run, nullptr);
    return IDOK;
}

inline int run_dialog_case(HWND dialog, void *context)
{
    DialogCaseRun *run = static_cast<DialogCaseRun *>(context);
    const DialogCase &c = *run->c;
    GetWindowTextA(dialog, run->caption, sizeof run->caption);
    run->shown = shown_controls(dialog, c.look);
    for (int id : c.clicks)
        SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0);
    if (c.text)
        SetDlgItemTextA(dialog, c.text_ctrl, c.text);
    if (c.press != IDOK || c.messages.empty())
        return c.press;
    // OK pressed here, so that a dialog a refusal keeps open is cancelled.
    // Owned by the dialog, each message box is the one enabled dialog the
    // reader can find while it shows.
    UiWindow saved = main_window;
    main_window = dialog;
    run->boxes_left = c.messages.size();
    drive_next_dialog_with(read_message_box, run, nullptr);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK));
    main_window = saved;
    return IsWindow(dialog) && IsWindowVisible(dialog) ? IDCANCEL : 0;
}

typedef std::vector<std::string> Requests;

// "GET P.c.suffix" for each column c of first..last of the row prefix.
inline std::vector<std::string> column_gets(const std::string &prefix, int first, int last, const std::string &suffix)
{
    std::vector<std::string> out;
    for (int c = first; c <= last; ++c)
        out.push_back("GET " + prefix + "." + std::to_string(c) + "." + suffix);
    return out;
}

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::string joined(const std::vector<std::string> &items)
{
    std::string out;
    for (const std::string &x : items)
        out += x + "; ";
    return out;
}

// A message as expected: the same text, or, for "~a|b", one holding a and b
// (an SNMP report, whose wording around them is the reporter's).
inline bool message_matches(const std::string &got, const std::string &want)
{
    if (want.empty() || want[0] != '~')
        return got == want;
    for (size_t start = 1; start <= want.size();) {
        size_t bar = want.find('|', start);
        if (bar == std::string::npos)
            bar = want.size();
        if (got.find(want.substr(start, bar - start)) == std::string::npos)
            return false;
        start = bar + 1;
    }
    return true;
}

inline void check_dialog_case(const DialogCase &c)
{
    new_requests();
    set_sim_faults(c.faults);
    DialogCaseRun run = {&c, "", "", {}, 0};
    drive_next_dialog_with(run_dialog_case, &run, nullptr);
    if (c.menu_item > 0)
        arm_menu(c.menu_item);
    int result = c.port_popup ? c.port_popup(owner, c.entry, "T", 10, 10) : c.card_popup(owner, c.card, 10, 10);
    set_sim_faults({});
    wine_check_int(c.what, result, c.result);
    wine_check_text(c.what, run.caption, c.caption.c_str());
    if (!c.shown.empty())
        wine_check_text(c.what, run.shown.c_str(), c.shown.c_str());
    std::vector<std::string> got = new_requests();
    wine_check(got == c.requests, "%s: requests %s", c.what, joined(got).c_str());
    bool same = run.messages.size() == c.messages.size();
    for (size_t i = 0; same && i < c.messages.size(); ++i)
        same = message_matches(run.messages[i], c.messages[i]);
    wine_check(same, "%s: messages %s", c.what, joined(run.messages).c_str());
}
