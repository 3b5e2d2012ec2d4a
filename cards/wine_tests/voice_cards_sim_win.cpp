// The voice, signaling, 8DBRA and data port dialogs as a user drives them, against
// tarvo-sim serving am3440-voice (scripts/with_sim.sh): each card and port
// popup opens its dialog from the real template, one control is clicked or
// one gain typed, OK is pressed, and the simulator's request log must show
// exactly the changed columns or cells written.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backends/am3440/am3440.h"
#include "cards/card_dialog.h"
#include "cards/card_modules.h"
#include "cards/data_port_cards.h"
#include "cards/dbra_card.h"
#include "cards/voice_cards.h"
#include "core/clock.h"
#include "core/box.h"
#include "core/card.h"
#include "core/models.h"
#include "shell/device_config.h"
#include "tests/support/test_configs.h"
#include "tests/wine_support/wine_check.h"
#include "cards/wine_tests/card_popup_drive_win.h"

namespace {
// The 8DBRA data-mode wait runs on the fake clock.
void no_sleep(unsigned ms)
{
    advance_fake_clock(ms);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    set_sleep_hook(no_sleep);
    const char *port = getenv("TARVO_SIM_PORT");
    log_path = getenv("TARVO_SIM_LOG");
    if (!wine_check(port && log_path, "run by with_sim.sh"))
        return wine_check_finish();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "voice_cards_owner";
    RegisterClassA(&wc);
    owner = CreateWindowA("voice_cards_owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 500, 400,
                          nullptr, nullptr, instance, nullptr);

    DeviceConfig config = test_v1_config(std::string("127.0.0.1:") + port);
    current_box = AM_New_Box(owner, &config);
    if (!wine_check(current_box != nullptr, "device opened"))
        return wine_check_finish();
    wine_check_int("card scan", am3440_rescan_cards(current_box), 0);
    for (Card *c = current_box->cards; c; c = c->next)
        if (c->card_type->builder)
            wine_check_int(c->card_type->name, c->card_type->builder(current_box, c), 0);
    new_sets();

    // 4-Wire on a 2-Wire/900 ohm card: 600 ohm first, then line and impedance.
    card_case("E&M card", em_card_popup, card_at(1), -1, card_radio_id(3, 2), "E&M - A",
              {"12.5.1.4.1 2", "12.5.1.3.1 2", "12.5.1.4.1 2"});
    port_case("E&M port", em_port_popup, card_at(1)->entries, 1, IDC_VOICE_TX_GAIN, "E&M Gain - T",
              {"12.6.1.4.1.1 \"3.0\"", "12.6.1.5.1.1 \"0.0\""}, "3");
    card_case("FXS card", fxs_card_popup, card_at(2), 1, card_radio_id(7, 4), "FXS - B", {"13.1.1.7.2 4"});
    card_case("FXS signaling", fxs_card_popup, card_at(2), 2, 1101, "FXS Signaling - B", {"13.2.1.4.2.1.1 1"});
    port_case("FXS port", fxs_port_popup, nth(card_at(2)->entries, 2), 1, card_radio_id(3, 2), "FXS Gain - T",
              {"13.3.1.3.2.3 2", "13.3.1.4.2.3 \"0.0\"", "13.3.1.5.2.3 \"-3.0\""});
    card_case("FXO card", fxo_card_popup, card_at(3), 1, card_radio_id(7, 2), "FXO - C", {"16.1.1.7.3 2"});
    card_case("FXO signaling", fxo_card_popup, card_at(3), 2, 1113, "FXO Signaling - C", {"16.2.1.4.3.6.1 1"});
    port_case("FXO port", fxo_port_popup, card_at(3)->entries, 1, IDC_VOICE_RX_GAIN, "FXO Gain - T",
              {"16.3.1.3.3.1 25", "16.3.1.5.3.1 \"0.0\"", "16.3.1.6.3.1 \"-4.5\""}, "-4.5");
    // The Magneto card writes all five columns, changed or not.
    card_case("Magneto card", mag_card_popup, card_at(4), 1, card_radio_id(7, 2), "Magneto - D",
              {"17.1.1.3.4 1", "17.1.1.4.4 2", "17.1.1.5.4 \"1.5\"", "17.1.1.6.4 \"-2.0\"", "17.1.1.7.4 2"});
    card_case("Magneto signaling", mag_card_popup, card_at(4), 2, 1140, "Magneto Signaling - D",
              {"17.2.1.4.4.10.4 0"});
    port_case("Magneto port", mag_port_popup, card_at(4)->entries, 1, card_radio_id(3, 2), "Magneto - T",
              {"17.3.1.3.4.1 2"});
    card_case("8DBRA data mode", dbra_card_popup, card_at(5), 1, 1038, "8DBRA Data Mode - 1", {"52.6.1.4.5 2"});
    card_case("8DBRA backup", dbra_card_popup, card_at(5), 2, 1038, "8DBRA Backup Configuration - 1",
              {"52.1.1.2.5 2"});
    // Channel 5 of virtual port 1 taken by RS-232 port 1: one assign.
    card_case("8DBRA port map", dbra_card_popup, card_at(5), 3, IDC_DBRA_CELL_FIRST + 4, "DBRA Port Map - 1",
              {"52.2.1.2.5 1", "52.2.1.3.5 5", "52.2.1.4.5 1", "52.2.1.5.5 1", "52.2.1.6.5 1"});
    card_case("8DBRA baud rates", dbra_card_popup, card_at(5), 4, 1037, "DBRA RS-232 Port Baud Rate - 1",
              {"52.3.1.3.5.1 1"});
    card_case("8DBRA loopback", dbra_card_popup, card_at(5), 5, 1038 + 3, "DBRA RS-232 LoopBack - 1",
              {"52.4.1.3.5.2 2"});
    port_case("X.50 port", x50_port_popup, card_at(6)->entries, 1, card_radio_id(11, 2),
              "X.50 Configuration - T", {"6.1.1.11.6.1 2"});
    port_case("LS-Optical port", ls_optical_port_popup, card_at(7)->entries, -1, card_radio_id(6, 2),
              "LS-Optical - T", {"31.1.1.6.7.1 2"});

    free_box(current_box);
    current_box = nullptr;
    DestroyWindow(owner);
    return wine_check_finish();
}
