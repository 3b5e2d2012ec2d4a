// The Transfer menu's side of the main window (transfer_menu_win.h).
#include <winsock2.h>
#include <ws2tcpip.h>

#include "shell/transfer_menu_win.h"

#include "resources/resource.h"
#include "shell/map_dialogs.h"
#include "shell/map_dialogs_win.h"
#include "transfer/tftp_server_win.h"
#include "transfer/transfer_commands_win.h"

namespace {
// Turns Transfer menu command ids into calls to the transfer functions and hands the greying of
// the menu and the release of the server on to them. Registration also stores the chooser in
// choose_card_hook, which lets the transfer code ask for a card through the shell's dialog; the
// chooser first maps the caller's CHOOSE_CARD value to the dialog's CARD_CHOICE value, with RTB
// for anything but firmware and FPGA.
Card *choose_transfer_card(HWND owner, Box *box, int which)
{
    int choice = which == CHOOSE_CARD_FIRMWARE ? CARD_CHOICE_FIRMWARE
                 : which == CHOOSE_CARD_FPGA   ? CARD_CHOICE_FPGA
                                               : CARD_CHOICE_RTB;
    return choose_card_for(owner, box, choice);
}
}

int run_transfer_command(HWND main, Box *box, int command)
{
    // The last argument picks the variant: 0 is the current configuration or the RTB startup one,
    // 1 the backup or the RTB working one.
    switch (command) {
    case IDM_GET_CURRENT_CONFIG: return get_config_file(main, box, 0);
    case IDM_GET_BACKUP_CONFIG: return get_config_file(main, box, 1);
    case IDM_SEND_CURRENT_CONFIG: return send_config_file(main, box, 0);
    case IDM_SEND_BACKUP_CONFIG: return send_config_file(main, box, 1);
    case IDM_SEND_CONFIG_NETWORK: return send_config_with_network(main, box);
    case IDM_GET_RTB_STARTUP: return get_rtb_config(main, box, 0);
    case IDM_GET_RTB_WORKING: return get_rtb_config(main, box, 1);
    case IDM_SEND_RTB_CONFIG: return send_rtb_config(main, box);
    case IDM_SEND_MAINBOARD_FW: return send_mainboard_firmware(main, box);
    case IDM_SEND_CARD_FW: return send_card_firmware(main, box);
    case IDM_SEND_CARD_FPGA: return send_card_fpga(main, box);
    case IDM_GET_FAE_INFO: return get_fae_info(main, box);
    }
    // An id without a case above ends here with 1, the value for not started.
    return 1;
}

void update_transfer_items(HMENU menu, Box *box) { update_transfer_menu(menu, box); }

void release_transfer_server() { release_tftp_server(); }

int register_transfer_windows(HINSTANCE instance)
{
    choose_card_hook = choose_transfer_card;
    register_transfer_classes(instance);
    return 0;
}
