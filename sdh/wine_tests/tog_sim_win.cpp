// The TOG card's popups and dialogs as a user drives them, against tarvo-sim
// serving the z9400e-tog profile (scripts/with_sim.sh): the card mode dialog
// 219, the HO granularity dialog 220, the E1 tributary dialog 238 and the
// DS3/E3 dialog 236 open from the real templates, one control is clicked,
// OK is pressed, and the simulator's log must show exactly the change
// written; the granularity changes rebuild the subtree and tell the views.
// The HO position popup comes as a menu of its one item.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "backends/o9400x/o9400x_tog.h"
#include "cards/wine_tests/card_popup_drive_win.h"
#include "sdh/sdh_tog.h"
#include "sdh/wine_tests/sdh_wine_device_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    const char *port = getenv("TARVO_SIM_PORT");
    log_path = getenv("TARVO_SIM_LOG");
    if (!wine_check(port && log_path, "run by with_sim.sh"))
        return wine_check_finish();
    if (open_sdh_device(instance, port))
        return wine_check_finish();
    Card *np = trib_card_at(3), *prtd = trib_card_at(5);
    if (!wine_check(np && np->entries && prtd && prtd->entries, "TOG cards built"))
        return wine_check_finish();
    wine_check(sdh_popup_of(np) == tog_card_popup, "the TOG card carries its card popup");

    // AU3 mode -> AU4/VC4 mode: both positions get 4 with TU12 throughout.
    const std::string mode_caption = card_slot_name(current_box, np);
    card_case("TOG card mode", tog_card_popup, np, -1, sdh_radio_id(3, 4), mode_caption.c_str(),
              {"10.2.1.3.3.1 4", "10.2.1.4.3.1 5", "10.2.1.5.3.1 5", "10.2.1.6.3.1 5", "10.2.1.3.3.2 4",
               "10.2.1.4.3.2 5", "10.2.1.5.3.2 5", "10.2.1.6.3.2 5"});
    wine_check_text("rebuilt as AU4", np->entries->child->label, "AU4-01");
    wine_check_int("21 TU12", count(np->entries->next->child->child), 21);
    wine_check_int("views told once", replaced_calls, 1);

    // CRC Off on the first TU12 of position 2: only that column.
    HsEntry *tu12 = np->entries->next->child->child;
    port_case("TOG E1 config", tog_lo_path_popup, tu12, 2, sdh_radio_id(6, 1), "TOG E1 Config - T",
              {"10.5.2.1.6.3.2.1.1 1"});

    // The whole AU3 of the PRTD card's AU4-03 at position 2: DS3.
    HsEntry *whole = nth(prtd->entries->next->child, 2)->child;
    if (wine_check(whole && whole->type == LO_AU3, "a whole AU3 path"))
        port_case("TOG DS3/E3", tog_lo_path_popup, whole, 1, sdh_radio_id(4, 3), "DS3-E3 Enable - T",
                  {"10.9.1.4.5.2.3 3"});

    // AU4-TUG3 -> VC4 on that position through dialog 220.
    HsEntry *aug = prtd->entries->next;
    port_case("TOG HO granularity", tog_aug_popup, aug, 1, sdh_radio_id(3, 2), "T",
              {"10.2.1.3.5.2 2", "10.2.1.4.5.2 6", "10.2.1.5.5.2 6", "10.2.1.6.5.2 6"});
    wine_check_text("one VC4 leaf", aug->child ? aug->child->label : "", "VC4");
    wine_check_int("views told again", replaced_calls, 2);

    close_sdh_device();
    return wine_check_finish();
}
