// What the card module wine tests share to drive a popup as a user does:
// the owner window, the simulator's request log (the SETs written since the
// last look), a dialog driver that clicks one control or types one text and
// presses OK, the popup menu keys, and the per-case checks.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cards/card_dialog.h"
#include "core/box.h"
#include "core/card.h"
#include "tests/wine_support/wine_check.h"


inline HWND owner;
inline const char *log_path;
inline std::string prefix = "1.3.6.1.4.1.823.3448.";

// "GET OID" or "SET OID VALUE" of every varbind in the log since the last
// look, the device's prefix cut off.
inline size_t log_seen;
inline std::vector<std::string> new_requests()
{
    std::vector<std::string> requests;
    FILE *f = fopen(log_path, "r");
    if (!f)
        return requests;
    char line[1024];
    size_t n = 0;
    while (fgets(line, sizeof line, f)) {
        if (n++ < log_seen)
            continue;
        char seq[32], pdu[16], reqid[32], version[8], security[64], context[64], oid[256], type[16], value[64];
        int fields = sscanf(line, "%31s %15s %31s %7s %63s %63s %255s %15s %63s", seq, pdu, reqid, version, security,
                            context, oid, type, value);
        if (fields < 7)
            continue;
        std::string o = oid;
        if (o.compare(0, prefix.size(), prefix) == 0)
            o = o.substr(prefix.size());
        requests.push_back(std::string(pdu) + " " + o + (fields == 9 ? std::string(" ") + value : ""));
    }
    log_seen = n;
    fclose(f);
    return requests;
}

// "OID VALUE" of every SET in the log since the last look.
inline std::vector<std::string> new_sets()
{
    std::vector<std::string> sets;
    for (const std::string &r : new_requests())
        if (r.compare(0, 4, "SET ") == 0)
            sets.push_back(r.substr(4));
    return sets;
}

// Clicks the control, or types text into it when text is given.
struct Click {
    int ctrl;
    char caption[128];
    const char *text;
};
inline int click_and_ok(HWND dialog, void *context)
{
    Click *click = static_cast<Click *>(context);
    GetWindowTextA(dialog, click->caption, sizeof click->caption);
    if (click->text)
        SetDlgItemTextA(dialog, click->ctrl, click->text);
    else
        SendDlgItemMessageA(dialog, click->ctrl, BM_CLICK, 0, 0);
    return IDOK;
}

// Keys for a popup menu, posted from a thread timer inside its modal loop.
inline int menu_downs;
inline void CALLBACK press_menu_keys(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    HWND menu = FindWindowA("#32768", nullptr);
    if (!menu) {
        EndMenu();
        return;
    }
    for (int i = 0; i < menu_downs; ++i) {
        PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageA(menu, WM_KEYUP, VK_DOWN, 0);
    }
    PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(menu, WM_KEYUP, VK_RETURN, 0);
}
// item: 1 for the first (the first Down highlights it).
inline void arm_menu(int item)
{
    menu_downs = item;
    SetForegroundWindow(owner);
    SetTimer(nullptr, 0, 200, press_menu_keys);
}

inline Card *card_at(int slot)
{
    for (Card *c = current_box->cards; c; c = c->next)
        if (c->slot == slot)
            return c;
    return nullptr;
}
inline HsEntry *nth(HsEntry *e, int n)
{
    for (; e && n > 0; --n)
        e = e->next;
    return e;
}

inline int count(const HsEntry *e)
{
    int n = 0;
    for (; e; e = e->next)
        ++n;
    return n;
}

inline void expect_sets(const char *what, const Click &click, const char *caption, std::vector<std::string> want)
{
    wine_check_text(what, click.caption, caption);
    std::vector<std::string> got = new_sets();
    std::string joined;
    for (const std::string &s : got)
        joined += s + "; ";
    wine_check(got == want, "%s writes exactly the change: %s", what, joined.c_str());
}

typedef int (*PortPopup)(UiWindow, HsEntry *, const char *, int, int);
typedef int (*CardPopupFn)(UiWindow, Card *, int, int);

inline void port_case(const char *what, PortPopup popup, HsEntry *entry, int menu_item, int ctrl, const char *caption,
               std::vector<std::string> want, const char *text = nullptr)
{
    Click click = {ctrl, "", text};
    drive_next_dialog_with(click_and_ok, &click, nullptr);
    if (menu_item >= 0)
        arm_menu(menu_item);
    int result = popup(owner, entry, "T", 10, 10);
    wine_check_int(what, result, 1);
    expect_sets(what, click, caption, want);
}

inline void card_case(const char *what, CardPopupFn popup, Card *card, int menu_item, int ctrl, const char *caption,
               std::vector<std::string> want)
{
    Click click = {ctrl, "", nullptr};
    drive_next_dialog_with(click_and_ok, &click, nullptr);
    if (menu_item >= 0)
        arm_menu(menu_item);
    int result = popup(owner, card, 10, 10);
    wine_check_int(what, result, 1);
    expect_sets(what, click, caption, want);
}

