// Dialog 253 "VCG Config" of the R9500I-VOD's 8GESW cards as a user drives
// it, against tarvo-sim serving the r9500i-vod-b2g5 profile
// (scripts/with_sim.sh): the VCG popup's one item opens the real template,
// one radio is clicked, OK is pressed, and the simulator's log must show
// exactly the changed column written; a granularity change rebuilds the
// members; a range over a VCG with a mapped member is refused with its
// message, nothing is written and the dialog stays open.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "backends/o9505/o9505.h"
#include "cards/wine_tests/card_popup_drive_win.h"
#include "resources/sdh_ids.h"
#include "sdh/sdh_card_popups.h"
#include "sdh/wine_tests/sdh_wine_device_win.h"

// The message boxes' owner (shell/message_win.cpp).
extern UiWindow main_window;

namespace {

struct RefusedRange {
    SeenDialog message;
    bool stayed_open;
    char caption[128];
};

// Types the range 01..03, clicks LAPS and presses OK itself: the refusal's
// message box is read and closed, then the dialog, still open, is cancelled.
int refuse_range(HWND dialog, void *context)
{
    RefusedRange *r = static_cast<RefusedRange *>(context);
    GetWindowTextA(dialog, r->caption, sizeof r->caption);
    SetDlgItemTextA(dialog, IDC_VCG_FROM, "01");
    SetDlgItemTextA(dialog, IDC_VCG_THROUGH, "03");
    SendDlgItemMessageA(dialog, IDC_VCG_LAPS, BM_CLICK, 0, 0);
    // Owned by the dialog, the message box is the one enabled dialog the
    // driver can find while it shows.
    UiWindow saved = main_window;
    main_window = dialog;
    drive_next_dialog(IDOK, &r->message);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK));
    main_window = saved;
    r->stayed_open = IsWindow(dialog) && IsWindowVisible(dialog);
    return IDCANCEL;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    const char *port = getenv("TARVO_SIM_PORT");
    log_path = getenv("TARVO_SIM_LOG");
    if (!wine_check(port && log_path, "run by with_sim.sh"))
        return wine_check_finish();
    if (open_sdh_device(instance, port))
        return wine_check_finish();
    Card *gesw = trib_card_at(2), *e1 = trib_card_at(3);
    if (!wine_check(gesw && count(gesw->entries) == 4 && e1 && e1->entries, "8GESW and E1 cards built"))
        return wine_check_finish();
    HsEntry *vcg1 = gesw->entries, *vcg2 = vcg1->next, *vcg3 = vcg2->next;
    wine_check(sdh_popup_of(vcg2) == o9505_vcg_popup, "a VCG carries the VCG popup");

    // LCAS on VCG-02: column 4 alone.
    port_case("VCG LCAS", o9505_vcg_popup, vcg2, 1, IDC_VCG_LCAS, "VCG Config - T", {"13.3.1.4.2.2 2"});
    // VT1.5/TU11 members on VCG-02: column 3, and 63 TU11 members rebuilt.
    port_case("VCG granularity", o9505_vcg_popup, vcg2, 1, IDC_VCG_VT15, "VCG Config - T", {"13.3.1.3.2.2 3"});
    wine_check_int("VCG-02 members rebuilt", vcg2->child_count, 63);
    wine_check_int("VCG-02 member type", vcg2->type, 3);

    // A member of VCG-01 mapped to E1 port 1; then a range from VCG-03's
    // popup that takes VCG-01 in is refused before anything is written.
    wine_check_int("VCG-01 member 1 mapped",
                   o9505_set_map_entries(current_box, vcg1->child, e1->entries, XC_BIDIRECTIONAL, 1), 0);
    for (HsEntry *m = vcg1->child; m; m = m->next)
        m->xc_read = 0;
    new_sets();
    RefusedRange refused = {};
    drive_next_dialog_with(refuse_range, &refused, nullptr);
    arm_menu(1);
    wine_check_int("refused range: the dialog was cancelled", o9505_vcg_popup(owner, vcg3, "T", 10, 10), 0);
    wine_check_text("refused range: its dialog", refused.caption, "VCG Config - T");
    wine_check(refused.message.found != 0, "refused range: a message shown");
    wine_check_text("refused range: the message", refused.message.body,
                    "VCG-01 has mapped members.  Unmap them or narrow the range, then try again.");
    wine_check(refused.stayed_open, "refused range: the dialog stayed open");
    std::vector<std::string> sets = new_sets();
    wine_check(sets.empty(), "refused range: nothing written (%zu SETs)", sets.size());
    wine_check_int("VCG-03 untouched", vcg3->child_count, 63);

    // Over an owner hanging off the work area's bottom right corner the
    // dialog is pulled back inside the area, as every dialog is.
    RECT wa, before;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0);
    GetWindowRect(owner, &before);
    SetWindowPos(owner, nullptr, wa.right - 120, wa.bottom - 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SeenDialog placed;
    drive_next_dialog(IDCANCEL, &placed);
    arm_menu(1);
    o9505_vcg_popup(owner, vcg3, "T", 10, 10);
    wine_check(placed.found && placed.owner == owner, "VCG Config shown over its owner");
    wine_check_placed("VCG Config (253)", placed.rect, owner);
    SetWindowPos(owner, nullptr, before.left, before.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    close_sdh_device();
    return wine_check_finish();
}
