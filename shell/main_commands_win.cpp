// The main window's menu commands (main_commands_win.h).
#include "shell/main_commands_win.h"

#include <cstdio>

#include "core/box.h"
#include "core/card.h"
#include "core/models.h"
#include "core/ui.h"
#include "resources/resource.h"
#include "shell/device_config.h"
#include "shell/chassis_win.h"
#include "shell/comments_win.h"
#include "shell/csv_map_win.h"
#include "shell/device_select_win.h"
#include "shell/map_dialogs.h"
#include "shell/map_dialogs_win.h"
#include "shell/path_list.h"
#include "backends/o9550/o9550_cards.h"
#include "sdh/sdh_config.h"
#include "shell/map_view.h"
#include "shell/map_view_win.h"
#include "transfer/console.h"
#include "transfer/console_win.h"
#include "shell/main_logic.h"
#include "shell/main_window_win.h"
#include "shell/message_win.h"
#include "shell/settings.h"
#include "shell/alarm_summary_win.h"
#include "shell/printing_win.h"
#include "shell/ring_tool_win.h"
#include "shell/shell_state.h"
#include "shell/transfer_menu_win.h"

// Turns menu ids into calls through the main_hooks table and keeps the menu's greying in step with
// what those calls accept. update_command_states and run_main_command both rest on
// command_available, is_device_command and chain_is_running, so a greyed item and a posted command
// follow the same rule. Commands that leave the device different from what was read start a chain
// to read it again. They also set the shared flags map_modified and activation_pending where
// needed, then call update_store_activate_menu. transfer_finished is the second entry point and
// picks the next step once a file transfer has ended.
int chain_is_running;

namespace {
// The hook table deals in HWND while the view takes a UiWindow, so this only converts the handle.
void create_map_view_adapter(HWND main) { create_map_view((UiWindow)main); }
void create_chassis_adapter(HWND main, Box *box)
{
    // The window shows the cards of the latest scan: made anew each time.
    destroy_chassis_window();
    // The live menu flag is copied into the settings before the window is created, so both agree
    // by the time create_chassis_window runs.
    settings.show_chassis = show_chassis;
    create_chassis_window(main, box);
}
// Both parameters are ignored: the host comes from the global device_config, so no open Box is
// needed. The SSH adapter uses the same host but also hands the Box on.
void telnet_adapter(HWND, Box *) { start_telnet_console(device_config.host); }
void ssh_adapter(HWND, Box *box) { start_ssh_console(box, device_config.host); }
void serial_adapter(HWND owner)
{
    // The dialog edits the port name and baud rate directly in settings, so these fields are both
    // its starting values and its result. The console is launched from them only when the dialog
    // ends with 1.
    if (serial_console_dialog(owner, settings.com_name, sizeof settings.com_name, &settings.com_baud) == 1)
        launch_serial_console(settings.com_name, settings.com_baud);
}
}

// A member left out of this initializer is null. command_available greys the commands whose hook
// is null, and the remaining optional hooks are tested where they are called. Calls without a test
// of their own, such as export_map, rely on command_available having run first.
const MainHooks main_hooks = {
    .select_device_dialog = select_device_dialog,
    .register_view_classes = register_map_view_classes,
    .register_chassis_class = register_chassis_class,
    .create_map_view = create_map_view_adapter,
    .destroy_map_view = destroy_map_view,
    .create_chassis = create_chassis_adapter,
    .destroy_chassis = destroy_chassis_window,
    .open_ring_window = open_ring_window,
    .destroy_ring = destroy_ring_window,
    .load_comment_file = load_comment_file_hook,
    .save_comment_file = save_comment_file_hook,
    .export_map = export_map,
    .import_map = import_map,
    .read_all_cross_connects = read_all_cross_connects_command,
    .select_displayed_map = select_map_dialog,
    .active_map_change_dialog = active_map_change_dialog,
    .clear_all_map_dialog = clear_all_map_dialog,
    .reset_system_dialog = reset_system_dialog,
    .reset_card_command = reset_card_command,
    .card_reset_dialog = card_reset_dialog,
    .start_telnet_console = telnet_adapter,
    .start_ssh_console = ssh_adapter,
    .serial_console = serial_adapter,
    .telnet_ssh_dialog = telnet_ssh_dialog,
    .transfer_command = run_transfer_command,
    .update_transfer_menu = update_transfer_items,
    .release_tftp_server = release_transfer_server,
    .print_screen = print_window,
    .alarm_summary_dialog = alarm_summary_dialog,
};

namespace {
// The notice shown after new controller firmware was sent.
const char firmware_notice[] =
    "**Controller Firmware Upgrade Notice\r\n\r\nNew controller firmware is installed to an >inactive< firmware boot "
    "bank on the controller card.  Once the firmware installation\r\nprocess is complete, the controller(s) need to "
    "be switched to the firmware boot bank containing the new controller firmware.\r\n\r\nA SYSTEM reset (reset all "
    "controllers at the same time) or XCU reset (reset only one controller) is required to initiate the\r\ncontroller "
    "firmware boot bank switching.\r\n\r\nFor dual-controller units, this can be accomplished by issuing a SYSTEM "
    "reset >or< by issuing an XCU reset on each controller\r\nseparately.\r\n\r\nFor single-controller units, the "
    "SYSTEM reset and the XCU reset are functionally the same.\r\n\r\nCold Reset: System/controller is powered-down "
    "and then powered-up again.  Temporary memory on the controller is cleared, but the\r\nconfiguration file is "
    "re-read and re-loaded to restore normal operation.  This type of reset is required for FPGA updates to be "
    "applied.\r\nConsult the firmware release notes to determine if an FPGA update is included in the firmware."
    "\r\n\r\nWarm Reset: System/controller remains active during the reset process. Unlike a cold reset, power is "
    "never removed from the\r\ncontroller, thus the hardware is reset but temporary (cached) memory remains.\r\n\r\n"
    "If there have been no FPGA updates, issuing a SYSTEM warm reset or issuing an XCU warm reset on each XCU "
    "separately is\r\nacceptable. This applies to dual-controller and single-controller units.\r\n\r\nIf there have "
    "been FPGA updates, a way to minimize downtime for dual-controller units is to issue an XCU cold reset on the "
    "standby\r\ncontroller first. Once the standby controller has finished rebooting and synchronizing with the "
    "primary controller, next issue an XCU\r\ncold reset on the primary controller.\r\n\r\nIf there have been FPGA "
    "updates and the unit only has a single controller, the required cold reset would cause an interruption\r\nto "
    "service.\r\n\r\n";

// This one list decides three things: which ids is_transfer_command recognises, which items are
// greyed together, and which ids run_main_command sends to the transfer_command hook. An id added
// here is caught before the switch, so a case for it there would not be reached.
const int transfer_commands[] = {
    IDM_GET_CURRENT_CONFIG, IDM_GET_BACKUP_CONFIG, IDM_SEND_CURRENT_CONFIG, IDM_SEND_BACKUP_CONFIG,
    IDM_SEND_CONFIG_NETWORK, IDM_GET_RTB_STARTUP,  IDM_GET_RTB_WORKING,     IDM_SEND_RTB_CONFIG,
    IDM_SEND_MAINBOARD_FW,  IDM_SEND_CARD_FW,      IDM_SEND_CARD_FPGA,      IDM_GET_FAE_INFO,
};

bool is_transfer_command(int id)
{
    for (int t : transfer_commands)
        if (t == id)
            return true;
    return false;
}

// Whether the module a command needs is part of the program.
bool command_available(int id)
{
    const MainHooks &h = main_hooks;
    switch (id) {
    case IDM_EXPORT_MAP: return h.export_map != nullptr;
    case IDM_IMPORT_MAP: return h.import_map != nullptr;
    case IDM_PRINT_SCREEN: return h.print_screen != nullptr;
    case IDM_SHOW_CHASSIS: return h.create_chassis != nullptr;
    case IDM_SNCP_VIEW:
    case IDM_SIMPLE_VIEW:
    case IDM_LARGE_FONT: return h.create_map_view != nullptr;
    case IDM_ALARM_SUMMARY: return h.alarm_summary_dialog != nullptr;
    case IDM_TELNET_CONSOLE: return h.start_telnet_console != nullptr;
    case IDM_SSH_CONSOLE: return h.start_ssh_console != nullptr;
    case IDM_SERIAL_CONSOLE: return h.serial_console != nullptr;
    // The only case that looks beyond the hook: the console switches also depend on current_box,
    // so the answer can change when another device is opened.
    case IDM_ENABLE_TELNET_SSH: return h.telnet_ssh_dialog != nullptr && console_switches_available(current_box);
    case IDM_RESET_SYSTEM: return h.reset_system_dialog != nullptr;
    case IDM_RESET_CARD: return h.reset_card_command != nullptr;
    case IDM_ULSR_MAPPING: return h.open_ring_window != nullptr;
    case IDM_SELECT_DISPLAYED_MAP: return h.select_displayed_map != nullptr;
    case IDM_ACTIVE_MAP_CHANGE: return h.active_map_change_dialog != nullptr;
    case IDM_READ_ALL_XC: return h.read_all_cross_connects != nullptr;
    case IDM_CLEAR_ALL_MAP: return h.clear_all_map_dialog != nullptr;
    }
    // The transfer ids share a single hook, so they are available or unavailable as a group.
    if (is_transfer_command(id))
        return h.transfer_command != nullptr;
    // Ids without a case, such as IDM_RESCAN, IDM_STORE and IDM_ABOUT, count as available. A new
    // command backed by an optional hook needs its own case above, or it would be called through a
    // null pointer when the hook is missing.
    return true;
}

// Commands that work on the open device; greyed while a chain runs, since
// a chain's later steps need the device as the chain left it.
bool is_device_command(int id)
{
    // Lists the exceptions, so an id not named here, transfers included, is treated as working on
    // the device and is blocked during a chain. That makes blocking the default for a new command.
    switch (id) {
    case IDM_SELECT_DEVICE:
    case IDM_EXIT:
    case IDM_ABOUT:
    case IDM_SHOW_CHASSIS:
    case IDM_SNCP_VIEW:
    case IDM_SIMPLE_VIEW:
    case IDM_LARGE_FONT:
    case IDM_SERIAL_CONSOLE:
        return false;
    }
    return true;
}

// The ids update_command_states sets one by one. IDM_SELECT_DEVICE, IDM_EXIT and IDM_ABOUT are
// absent, so that loop leaves them alone. IDM_STORE and IDM_ACTIVATE are absent too, and their
// state is left to update_store_activate_menu.
const int all_commands[] = {
    IDM_EXPORT_MAP,     IDM_IMPORT_MAP,        IDM_PRINT_SCREEN,      IDM_SHOW_CHASSIS,       IDM_SNCP_VIEW,
    IDM_SIMPLE_VIEW,    IDM_LARGE_FONT,        IDM_ALARM_SUMMARY,     IDM_RETRIEVE_BACKUP,    IDM_STORE_CONFIG,
    IDM_RESCAN,         IDM_TELNET_CONSOLE,    IDM_SERIAL_CONSOLE,    IDM_SSH_CONSOLE,        IDM_ENABLE_TELNET_SSH,
    IDM_RESET_SYSTEM,   IDM_RESET_CARD,        IDM_ULSR_MAPPING,      IDM_SELECT_DISPLAYED_MAP,
    IDM_ACTIVE_MAP_CHANGE, IDM_READ_ALL_XC,    IDM_CLEAR_ALL_MAP,
};

HWND main_hwnd() { return (HWND)main_window; }

void send_view_scrolled()
{
    // Does nothing without a map view. SendMessageA returns only after the view has handled the
    // message, so callers continue with the view already informed.
    if (map_view_window)
        SendMessageA((HWND)map_view_window, MSG_VIEW_SCROLLED, 0, 0);
}

// The variable behind flag is the real state and the check mark is drawn from it, not read back
// from the menu. After the call the flag holds exactly 0 or 1, and callers that branch on it see
// the new value.
void toggle_check(HWND window, int id, int *flag)
{
    *flag = !*flag;
    CheckMenuItem(GetMenu(window), id, MF_BYCOMMAND | (*flag ? MF_CHECKED : MF_UNCHECKED));
}

void rebuild_map_view(HWND window)
{
    // Returns before destroying anything unless both hooks exist, since a view that could be
    // removed but not created again would leave the window empty.
    if (!map_view_window || !main_hooks.destroy_map_view || !main_hooks.create_map_view)
        return;
    // The order matters: the old view goes first, then UpdateWindow makes the main window repaint
    // the uncovered area at once, and only then is the new view created on top of it.
    main_hooks.destroy_map_view();
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    main_hooks.create_map_view(window);
}

void select_device(HWND window)
{
    // The next device starts without the closed one's unstored changes and
    // pending activation, also when a rescan that could not open the device
    // again brought this dialog back. A rescan alone keeps them: the device
    // still holds what was not stored or activated.
    forget_map_changes();
    // The device is closed and the menu refreshed before the modal dialog opens, so no item still
    // reflects the old device while the user is choosing. A result other than 1 destroys the main
    // window, so leaving this dialog does not bring the previous device back.
    close_open_device();
    update_store_activate_menu();
    if (main_hooks.select_device_dialog(window) == 1)
        start_open_chain();
    else
        DestroyWindow(window);
}

// what is 1 to store the configuration and 2 to retrieve the backup, and confirm_template is the
// question asked first. Without an open device, or when the answer is not IDOK, nothing is sent.
// For example, IDM_RETRIEVE_BACKUP passes 2: after a successful run the device is read again,
// because its contents may no longer match what is displayed.
void store(HWND window, int what, int confirm_template)
{
    if (!current_box)
        return;
    if (run_confirm_dialog(window, confirm_template) != IDOK)
        return;
    begin_wait_cursor();
    // The result is kept and tested only after end_wait_cursor, so the wait cursor is ended on the
    // failure path too. A failure returns without a reread and without touching the menu.
    int failed = run_store_map(current_box, what);
    end_wait_cursor();
    if (failed)
        return;
    if (what == 2)
        start_reread_chain();
    update_store_activate_menu();
}

void read_all_cross_connects(HWND window)
{
    if (!current_box)
        show_error("Please select a device.");
    else
        main_hooks.read_all_cross_connects(window, current_box);
    // Sent in both cases, also after the error message when no device is open.
    send_view_scrolled();
}
}

// The SDH configuration module reaches the choosers, notices and the
// path-clear test through these.
static int sdh_chooser_adapter(UiWindow owner, int template_id, SdhChooserParams *p)
{
    // Filled by position, so the order must follow the members of ChooserParams. Inserting or
    // moving a member there would shift values here, possibly without a compile error.
    ChooserParams params = {p->caption, p->mode_in, p->mode_out, p->code_in, p->code_out, p->option, p->option_enabled};
    int result = chooser_dialog(static_cast<HWND>(owner), template_id, &params);
    // Both output codes are copied back whatever the dialog returned, so the caller has to look at
    // the result before using them.
    p->mode_out = params.mode_out;
    p->code_out = params.code_out;
    return result;
}
static int sdh_notice_adapter(UiWindow owner, int template_id, const char *caption)
{
    return notice_dialog(static_cast<HWND>(owner), template_id, caption);
}
// Static storage keeps the table valid for the whole run, since install_sdh_config is given its
// address.
static const SdhShellHooks sdh_shell = {sdh_chooser_adapter, sdh_notice_adapter, subtree_unmapped};

// A mapper-type change reshapes the whole device: read it again and offer
// Store for the changed map.
static void mapper_type_changed(Box *)
{
    map_modified = 1;
    update_store_activate_menu();
    start_reread_chain();
}

// Links the SDH configuration and the o9550 card code back to the shell through function pointers,
// so neither has to call this file by name.
void install_main_command_hooks()
{
    install_sdh_config(&sdh_shell);
    o9550_mapper_type_changed = mapper_type_changed;
}

// Returns 0 when all registrations succeeded and 1 at the first failure, skipping the rest.
// Classes registered before the failure are not undone here, so the caller should treat 1 as a
// failed start.
int register_other_window_classes(HINSTANCE instance)
{
    // Set before the first registration, so the hook is in place even when one of them fails.
    serial_console_hook = main_hooks.serial_console;
    if (main_hooks.register_view_classes && main_hooks.register_view_classes(instance))
        return 1;
    if (main_hooks.register_chassis_class && main_hooks.register_chassis_class(instance))
        return 1;
    if (register_transfer_windows(instance))
        return 1;
    if (register_ring_classes(instance))
        return 1;
    if (register_csv_window_classes(instance))
        return 1;
    return 0;
}

void update_command_states()
{
    // A missing window or menu ends the call quietly, so it may be made before the main window
    // exists.
    HWND window = main_hwnd();
    HMENU menu = window ? GetMenu(window) : nullptr;
    if (!menu)
        return;
    for (int id : all_commands) {
        // While a chain runs, IDM_RESCAN is available but is a device command, so it is greyed.
        // IDM_SHOW_CHASSIS is not a device command and stays enabled.
        bool on = command_available(id) && !(chain_is_running && is_device_command(id));
        EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    }
    // Transfers are device commands without exception, so one test covers the whole list.
    bool transfers = main_hooks.transfer_command != nullptr && !chain_is_running;
    for (int id : transfer_commands)
        EnableMenuItem(menu, id, MF_BYCOMMAND | (transfers ? MF_ENABLED : MF_GRAYED));
    // Has to come after the loop, which enables the items as a block and would overwrite anything
    // the hook sets for this particular box.
    if (transfers && current_box && main_hooks.update_transfer_menu)
        main_hooks.update_transfer_menu(menu, current_box);
    update_store_activate_menu();
}

// Returns 1 when the id belongs to this dispatcher, even if it was refused or had no device to
// work on, and 0 when the caller should handle it elsewhere. A return of 1 therefore does not mean
// that the command succeeded.
int run_main_command(HWND window, int id)
{
    // The range test relies on the resource ids from IDM_SELECT_DEVICE to IDM_STORE_CONFIG lying
    // together. A command numbered outside it needs its own term here, or its case in the switch
    // is never reached.
    bool known = id == IDM_ABOUT || id == IDM_EXIT || is_transfer_command(id) ||
                 (id >= IDM_SELECT_DEVICE && id <= IDM_STORE_CONFIG);
    if (!known)
        return 0;
    // A greyed command reached through a posted message or an accelerator
    // does nothing, as its menu item would.
    if (!command_available(id) || (chain_is_running && is_device_command(id)))
        return 1;
    if (is_transfer_command(id)) {
        if (current_box)
            main_hooks.transfer_command(window, current_box, id);
        return 1;
    }
    switch (id) {
    case IDM_SELECT_DEVICE:
        select_device(window);
        return 1;
    case IDM_EXPORT_MAP:
        main_hooks.export_map(window);
        send_view_scrolled();
        return 1;
    case IDM_IMPORT_MAP:
        main_hooks.import_map(window);
        send_view_scrolled();
        return 1;
    case IDM_PRINT_SCREEN:
        main_hooks.print_screen(window);
        return 1;
    case IDM_EXIT:
        // The ring window is taken down explicitly, before the main window starts being destroyed.
        if (main_hooks.destroy_ring)
            main_hooks.destroy_ring();
        DestroyWindow(window);
        return 1;
    case IDM_SHOW_CHASSIS:
        // The flag is flipped first, so the branches test the new state: going from 1 to 0
        // destroys the window, and going from 0 to 1 creates it. Without an open device only the
        // flag and the check mark change.
        toggle_check(window, id, &show_chassis);
        if (!show_chassis) {
            if (main_hooks.destroy_chassis)
                main_hooks.destroy_chassis();
        } else if (current_box) {
            main_hooks.create_chassis(window, current_box);
        }
        return 1;
    case IDM_SNCP_VIEW:
        toggle_check(window, id, &sncp_view);
        rebuild_map_view(window);
        return 1;
    case IDM_SIMPLE_VIEW:
        toggle_check(window, id, &simple_view);
        // Unlike the SNCP and large font switches, this one keeps the existing view and just sends
        // it a message.
        send_view_scrolled();
        return 1;
    case IDM_LARGE_FONT:
        toggle_check(window, id, &large_font);
        rebuild_map_view(window);
        return 1;
    case IDM_ALARM_SUMMARY:
        if (current_box) {
            // The delay passes through a local variable because the hook takes a pointer to
            // unsigned. It is written back whatever the dialog returned.
            unsigned delay = settings.caas_refresh_delay;
            main_hooks.alarm_summary_dialog(window, current_box, &delay);
            settings.caas_refresh_delay = delay;
        }
        return 1;
    case IDM_RETRIEVE_BACKUP:
        store(window, 2, IDD_CONFIRM_RETRIEVE);
        return 1;
    case IDM_STORE_CONFIG:
    // Two menu ids share this path, but only IDM_STORE_CONFIG is in all_commands.
    case IDM_STORE:
        store(window, 1, IDD_CONFIRM_STORE);
        return 1;
    case IDM_RESCAN:
        if (!current_box)
            return 1;
        close_open_device();
        start_open_chain();
        return 1;
    case IDM_TELNET_CONSOLE:
        // current_box may be null here, since the console adapters take the host from
        // device_config.
        main_hooks.start_telnet_console(window, current_box);
        return 1;
    case IDM_SSH_CONSOLE:
        main_hooks.start_ssh_console(window, current_box);
        return 1;
    case IDM_SERIAL_CONSOLE:
        main_hooks.serial_console(window);
        return 1;
    case IDM_ENABLE_TELNET_SSH:
        if (current_box)
            main_hooks.telnet_ssh_dialog(window, current_box);
        return 1;
    case IDM_RESET_SYSTEM:
        // Only a result of 1 counts as a reset. Both flags are then cleared, so the rescan does
        // not carry over changes from before it.
        if (current_box && main_hooks.reset_system_dialog(window, current_box) == 1) {
            map_modified = 0;
            activation_pending = 0;
            update_store_activate_menu();
            // Posted instead of called, so the device is closed and opened again only after this
            // handler has returned.
            PostMessageA(window, WM_COMMAND, IDM_RESCAN, 0);
        }
        return 1;
    case IDM_RESET_CARD:
        if (current_box)
            main_hooks.reset_card_command(window, current_box);
        return 1;
    case IDM_ULSR_MAPPING:
        if (!current_box)
            return 1;
        // The ring window opens only while 1:N multicast is exactly 1; otherwise the user is told
        // why it does not.
        if (current_box->multicast_1n == 1)
            main_hooks.open_ring_window(window, current_box);
        else
            error_dialog(window, "*Error\r\n\r\n\r\n\r\n1:N Multicast mode must be enabled for ULSR");
        return 1;
    case IDM_SELECT_DISPLAYED_MAP:
        if (current_box && main_hooks.select_displayed_map(window, current_box, 1) == 1) {
            start_reread_chain();
            // Another displayed map needs activation but is not an edit, so map_modified stays as
            // it was. Clearing a map, further down, sets both flags.
            activation_pending = 1;
            update_store_activate_menu();
        }
        return 1;
    case IDM_ACTIVE_MAP_CHANGE:
        if (current_box) {
            // Starts as the present active map, so it holds a usable value to go back to even if
            // the dialog does not write to it.
            int previous = current_box->active_map;
            if (main_hooks.active_map_change_dialog(window, current_box, &previous) == 1) {
                // A failed activation puts the device's active map back.
                activate_chosen_map(current_box, previous);
                map_modified = 1;
                update_store_activate_menu();
                set_main_title();
            }
        }
        return 1;
    case IDM_READ_ALL_XC:
        read_all_cross_connects(window);
        return 1;
    case IDM_CLEAR_ALL_MAP:
        if (current_box && main_hooks.clear_all_map_dialog(window, current_box) == 1) {
            start_reread_chain();
            activation_pending = 1;
            map_modified = 1;
            update_store_activate_menu();
        }
        return 1;
    case IDM_ABOUT:
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUT), window, about_dlg_proc, 0);
        return 1;
    case IDM_ACTIVATE:
        // Greyed unless this device's displayed map changed since it was
        // activated: a posted command does nothing then, as the item would.
        if (current_box && activation_pending) {
            begin_wait_cursor();
            run_activate(current_box);
            end_wait_cursor();
            update_store_activate_menu();
        }
        return 1;
    }
    // Reached by an id that passed the range test but has no case, which is then reported as not
    // handled, like an unknown one.
    return 0;
}

void transfer_finished(HWND window, int message, int state, int card_token)
{
    // Released first and whatever the outcome, since several of the follow-ups below open dialogs
    // or destroy the window.
    if (main_hooks.release_tftp_server)
        main_hooks.release_tftp_server();
    // The token is the card index plus one, so 0 can mean that no card was involved. A token of 3
    // looks up index 2, while 0 gives a null card.
    Card *card = card_token > 0 ? card_by_index(current_box, card_token - 1) : nullptr;
    // transfer_follow_up makes the decision and this switch only carries it out. A value without a
    // case needs no further action.
    switch (transfer_follow_up(message, state, current_box, card)) {
    case FOLLOW_REREAD:
        start_reread_chain();
        map_modified = 1;
        update_store_activate_menu();
        break;
    case FOLLOW_EXIT:
        error_dialog(window, "Error\r\n\r\n\r\nThe network config may have changed.\r\nExiting %s.", "Tarvo");
        DestroyWindow(window);
        break;
    case FOLLOW_FIRMWARE_NOTICE:
        run_text_dialog(window, IDD_FIRMWARE_NOTICE, firmware_notice);
        // The reset command is posted after the notice has been run, so it is handled from the
        // message loop once this function has returned.
        PostMessageA(window, WM_COMMAND, IDM_RESET_SYSTEM, 0);
        break;
    case FOLLOW_CARD_RESET:
        if (main_hooks.card_reset_dialog)
            main_hooks.card_reset_dialog(window, current_box, card, transfer_follow_up_text(message),
                                         card_reset_cold_only(current_box, card));
        break;
    case FOLLOW_CARD_RESET_COLD:
        if (main_hooks.card_reset_dialog)
            main_hooks.card_reset_dialog(window, current_box, card, transfer_follow_up_text(message), 1);
        break;
    }
}
