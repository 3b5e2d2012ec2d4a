// The O9500R's OCU/DP port dialog as a user drives it, against tarvo-sim
// serving o9500r (scripts/with_sim.sh; OCU/DP in slot 15, every port at
// rate 1 "64K", transparent 1 Disable): the port's menu opens dialog 214
// from the real template, the rate list and the Transparent radios are
// changed, and OK must write exactly the changed columns, in column order,
// on the O9500R's branch 118; Cancel and an unchanged OK write nothing.
#include <windows.h>

#include "cards/card_modules.h"
#include "cards/data_port_cards.h"
#include "sdh/wine_tests/sdh_wine_device_win.h"

namespace {

// What a case does in the dialog and what it saw there.
struct OcudpCase {
    const char *what;
    int rate_index;   // the Rate item to select, -1 to leave it
    int transparent;  // the Transparent value to click (1 Disable, 2 Enable), 0 to leave it
    int press;        // IDOK or IDCANCEL
    int shown_rate;   // the item and radio expected at opening (from the previous cases' writes)
    int shown_transparent;
    std::vector<std::string> sets;
    int result;
};

struct Seen {
    const OcudpCase *c;
    char caption[128];
    std::string items;
    int shown_rate;
    int shown_transparent;
};

int drive_ocudp(HWND dialog, void *context)
{
    Seen *seen = static_cast<Seen *>(context);
    GetWindowTextA(dialog, seen->caption, sizeof seen->caption);
    HWND rate = GetDlgItem(dialog, card_text_id(3));
    int n = (int)SendMessageA(rate, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        char text[32] = "";
        SendMessageA(rate, CB_GETLBTEXT, i, (LPARAM)text);
        seen->items += std::string(i ? "|" : "") + text;
    }
    seen->shown_rate = (int)SendMessageA(rate, CB_GETCURSEL, 0, 0);
    seen->shown_transparent = IsDlgButtonChecked(dialog, card_radio_id(4, 1)) == BST_CHECKED   ? 1
                              : IsDlgButtonChecked(dialog, card_radio_id(4, 2)) == BST_CHECKED ? 2
                                                                                             : 0;
    if (seen->c->rate_index >= 0)
        SendMessageA(rate, CB_SETCURSEL, seen->c->rate_index, 0);
    if (seen->c->transparent)
        SendDlgItemMessageA(dialog, card_radio_id(4, seen->c->transparent), BM_CLICK, 0, 0);
    return seen->c->press;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    if (open_sim_sdh_device(instance))
        return wine_check_finish();
    Card *ocudp = card_at(15);
    if (!wine_check(ocudp && ocudp->entries && ocudp->card_type->code == 117, "OCU/DP card built in slot 15"))
        return wine_check_finish();
    HsEntry *port3 = nth(ocudp->entries, 2);
    wine_check(port3 && port3->port == 3 && port3->channel == 3 && sdh_popup_of(port3) == ocudp_port_popup,
               "Port-03 is port-only (channel 3) with the OCU/DP popup");

    // Rate items in the dialog's order: 1 64K .. 7 38.4K, so index 6 writes 7.
    const OcudpCase cases[] = {
        {"rate and transparent", 6, 2, IDOK, 0, 1, {"118.1.1.3.15.3 7", "118.1.1.4.15.3 2"}, 1},
        {"rate only", 1, 0, IDOK, 6, 2, {"118.1.1.3.15.3 2"}, 1},
        {"transparent only", -1, 1, IDOK, 1, 2, {"118.1.1.4.15.3 1"}, 1},
        {"cancel after changes", 4, 2, IDCANCEL, 1, 1, {}, 0},
        {"OK without a change", -1, 0, IDOK, 1, 1, {}, 1},
    };
    for (const OcudpCase &c : cases) {
        Seen seen = {&c, "", "", -1, -1};
        drive_next_dialog_with(drive_ocudp, &seen, nullptr);
        arm_menu(1);  // "Edit Port Configuration"
        int result = ocudp_port_popup(owner, port3, "T", 10, 10);
        wine_check_int(c.what, result, c.result);
        wine_check_text(c.what, seen.caption, "OCUDP8 - T");
        wine_check_text(c.what, seen.items.c_str(), "64K|56K|19.2K|9.6K|4.8K|2.4K|38.4K");
        wine_check_int(c.what, seen.shown_rate, c.shown_rate);
        wine_check_int(c.what, seen.shown_transparent, c.shown_transparent);
        std::vector<std::string> got = new_sets();
        std::string joined;
        for (const std::string &s : got)
            joined += s + "; ";
        wine_check(got == c.sets, "%s writes exactly: %s", c.what, joined.c_str());
    }

    close_sdh_device();
    return wine_check_finish();
}
