// The card modules' popups and dialogs as a user drives them, against
// tarvo-sim serving am3440-cards (scripts/with_sim.sh): for each card type
// a card and a port popup open their dialog from the real templates, one
// control is clicked, OK is pressed, and the simulator's request log must
// show exactly the changed column written; the framing and mode changes
// rebuild the tree.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backends/am3440/am3440.h"
#include "cards/card_dialog.h"
#include "cards/card_modules.h"
#include "cards/eca_abra_cards.h"
#include "cards/t1e1_cards.h"
#include "cards/tdmoe_card.h"
#include "cards/udtea6_card.h"
#include "core/box.h"
#include "core/card.h"
#include "core/models.h"
#include "shell/device_config.h"
#include "tests/support/test_configs.h"
#include "tests/wine_support/wine_check.h"
#include "cards/wine_tests/card_popup_drive_win.h"


// Opens a simulated device, scans its cards, builds their entries and then runs one popup after
// another, comparing each with the SET requests found in the simulator's log. port_case and
// card_case arm the dialog driver, and the menu keys when the item is not -1, before calling the
// popup. The expected strings are the OID without the device prefix, a space and the value. The
// cases share one device and one log position, so their order counts: a mode change rebuilds
// entries that later cases use.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    const char *port = getenv("TARVO_SIM_PORT");
    log_path = getenv("TARVO_SIM_LOG");
    // Both variables are needed: port is appended to a std::string below and log_path goes to
    // fopen, and neither accepts null.
    if (!wine_check(port && log_path, "run by with_sim.sh"))
        return wine_check_finish();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "card_modules_owner";
    RegisterClassA(&wc);
    owner = CreateWindowA("card_modules_owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 500, 400,
                          nullptr, nullptr, instance, nullptr);

    DeviceConfig config = test_v1_config(std::string("127.0.0.1:") + port);
    current_box = AM_New_Box(owner, &config);
    if (!wine_check(current_box != nullptr, "device opened"))
        return wine_check_finish();
    wine_check_int("card scan", am3440_rescan_cards(current_box), 0);
    // The builders create the port and timeslot entries that the cases below reach through entries
    // and child. Card types without a builder are skipped.
    for (Card *c = current_box->cards; c; c = c->next)
        if (c->card_type->builder)
            wine_check_int(c->card_type->name, c->card_type->builder(current_box, c), 0);
    // Drops whatever the scan and the builders logged, so the first case sees just its own SETs.
    new_sets();

    // Q-E1: Frame Off on port 1 rebuilds its timeslots with ts0.
    HsEntry *qe1_port = card_at(1)->entries;
    port_case("Q-E1 port", qe1_port_popup, qe1_port, -1, card_radio_id(3, 2), "E1 Configuration - T",
              {"21.1.1.3.1.1 2"});
    // The port entry is kept across the rebuild and its children are counted afresh: ts00 to ts31
    // make 32.
    wine_check_int("Q-E1 port rebuilt with ts00..ts31", count(qe1_port->child), 32);
    wine_check_text("first timeslot", qe1_port->child ? qe1_port->child->label : "", "ts00");
    port_case("Q-T1 port", qt1_port_popup, card_at(2)->entries, -1, card_radio_id(4, 1), "T1 Configuration - T",
              {"22.1.1.4.2.1 1"});
    // Column 9, choice 2 on the card in slot 3 is expected as 2.1.1.9.3 with value 2.
    card_case("mE1 card", me1_card_popup, card_at(3), -1, card_radio_id(9, 2), "E1 Configuration - C",
              {"2.1.1.9.3 2"});
    card_case("mT1 card", mt1_card_popup, card_at(4), -1, card_radio_id(14, 2), "T1 Configuration - D",
              {"3.1.1.14.4 2"});
    card_case("TDMoE transport mode", tdmoe_card_popup, card_at(11), 2, IDC_TDMOE_T1, "Transport Mode - 7",
              {"51.1.7.1.1.2.11 2"});
    wine_check_int("TDMoE rebuilt with 24 timeslots", count(card_at(11)->entries->child), 24);
    port_case("TDMoE port", tdmoe_port_popup, card_at(5)->entries, -1, 1044, "TDMoE - T", {"51.1.7.2.1.4.5.1 2"});
    port_case("ECA port", eca_port_popup, card_at(6)->entries, -1, 1038, "ECA Mode - T", {"56.1.1.3.6.1 2"});
    port_case("ECA timeslot", eca_timeslot_popup, card_at(6)->entries->child, 1, 1038,
              "ECA Cancellation Config - T", {"56.2.1.4.6.1.1 2"});
    card_case("ABRA format", abra_card_popup, card_at(7), 1, 1038, "ABRA Format - 3", {"58.1.1.2.7 2"});
    port_case("ABRA members", abra_group_popup, card_at(7)->entries, 2, IDC_ABRA_MEMBER_BASE + 1,
              "ABRA Switch Config - T", {"58.2.1.4.7.1.1 2"});
    card_case("6UDTEA mode", udtea6_card_popup, card_at(8), -1, card_radio_id(2, 2), "6UDTEA Mode - 4",
              {"61.1.1.2.8 2"});
    // The mode change above replaced the port entries, so they are fetched from the card again
    // here and in the next case instead of through a saved pointer.
    wine_check_int("6UDTEA rebuilt as Nx64K", count(card_at(8)->entries), 4);
    port_case("6UDTEA Nx64K port", udtea6_m2_port_popup, card_at(8)->entries, -1, card_radio_id(10, 2),
              "6UDTEA Port Config - T", {"61.9.1.10.8.1 2"});
    port_case("6UDTEA V.110 port", udtea6_port_popup, card_at(10)->entries, 1, card_radio_id(10, 2),
              "6UDTEA Configuration - T", {"61.2.1.10.10.1 2"});

    // free_box leaves current_box alone, so it is cleared by hand afterwards.
    free_box(current_box);
    current_box = nullptr;
    DestroyWindow(owner);
    return wine_check_finish();
}
