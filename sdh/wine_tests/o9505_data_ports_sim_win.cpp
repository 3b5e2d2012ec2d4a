// The R9500I-VOD's data port popups as a user drives them, against tarvo-sim
// serving r9500i-vod (scripts/with_sim.sh): the OCU/DP port's menu opens
// dialog 214 and the LS-Optical port opens dialog 174 from the real
// templates, one control is clicked, OK is pressed, and the simulator's log
// must show exactly the changed column written on the family's rows.
#include <windows.h>

#include "cards/card_modules.h"
#include "cards/data_port_cards.h"
#include "sdh/wine_tests/sdh_wine_device_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    if (open_sim_sdh_device(instance))
        return wine_check_finish();
    Card *ocudp = card_at(13), *ls = card_at(14);
    if (!wine_check(ocudp && ocudp->entries && ls && ls->entries, "data port cards built"))
        return wine_check_finish();
    wine_check(sdh_popup_of(ocudp->entries) == ocudp_port_popup, "OCU/DP ports carry their popup");
    wine_check(sdh_popup_of(ls->entries) == ls_optical_port_popup, "LS-Optical ports carry their popup");
    port_case("OCU/DP port", ocudp_port_popup, ocudp->entries, 1, card_radio_id(4, 2), "OCUDP8 - T",
              {"118.1.1.4.13.1 2"});
    port_case("LS-Optical port", ls_optical_port_popup, ls->entries, -1, card_radio_id(6, 2), "LS-Optical - T",
              {"131.1.1.6.14.1 2"});

    close_sdh_device();
    return wine_check_finish();
}
