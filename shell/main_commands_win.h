// The main window's menu commands: the dispatch of every command to the
// module that does the work, the greying of commands, and the follow-up of
// finished transfers. Modules are reached through main_hooks, so a command
// whose module is absent is greyed rather than a dead click.
#pragma once

#include <windows.h>

struct Box;
struct Card;
struct DeviceConfig;

// The entry points of the views, dialogs and tools the menu opens. A null
// member greys the commands that need it.
struct MainHooks {
    // Device selection: 1 after Connect read the configuration, 2 Exit.
    int (*select_device_dialog)(HWND owner);
    // Map views.
    int (*register_view_classes)(HINSTANCE instance);
    int (*register_chassis_class)(HINSTANCE instance);
    void (*create_map_view)(HWND main);
    void (*destroy_map_view)();
    // Chassis and ring windows.
    void (*create_chassis)(HWND main, Box *box);
    void (*destroy_chassis)();
    void (*open_ring_window)(HWND main, Box *box);
    void (*destroy_ring)();
    // Endpoint comment file.
    void (*load_comment_file)(HWND main, DeviceConfig *config);
    void (*save_comment_file)(HWND main, DeviceConfig *config);
    // Map exchange and reading.
    int (*export_map)(HWND main);
    int (*import_map)(HWND main);
    int (*read_all_cross_connects)(HWND main, Box *box);
    // Map and reset dialogs (1: the dialog made its change).
    int (*select_displayed_map)(HWND owner, Box *box, int with_cancel);
    int (*active_map_change_dialog)(HWND owner, Box *box, int *previous_active);
    int (*clear_all_map_dialog)(HWND owner, Box *box);
    int (*reset_system_dialog)(HWND owner, Box *box);
    int (*reset_card_command)(HWND owner, Box *box);
    int (*card_reset_dialog)(HWND owner, Box *box, Card *card, const char *text, int cold_only);
    // Consoles.
    void (*start_telnet_console)(HWND owner, Box *box);
    void (*start_ssh_console)(HWND owner, Box *box);
    void (*serial_console)(HWND owner);
    int (*telnet_ssh_dialog)(HWND owner, Box *box);
    // Transfer menu: one command of the Transfer menu by its id.
    int (*transfer_command)(HWND main, Box *box, int command);
    void (*update_transfer_menu)(HMENU menu, Box *box);
    void (*release_tftp_server)();
    // Printing and alarms.
    void (*print_screen)(HWND main);
    int (*alarm_summary_dialog)(HWND owner, Box *box, unsigned *refresh_delay);
};
extern const MainHooks main_hooks;

// Set while a device chain runs: device commands are greyed.
extern int chain_is_running;

// The SDH choosers and the mapper-type follow-up: run by install_win_hooks at
// start-up.
void install_main_command_hooks();
// Registers the classes of the program's other windows (views, chassis,
// status and transfer windows, ring tool); 0, or 1 at the first failure.
int register_other_window_classes(HINSTANCE instance);
// Runs menu command id; 0 when the id is not a menu command.
int run_main_command(HWND window, int id);
// Greys and enables the menu by the modules present, the open device and
// the running chain.
void update_command_states();
// The follow-up of a finished transfer (MSG_XFER_DONE_*); card_token is the
// card's list index + 1, 0 for none.
void transfer_finished(HWND window, int message, int state, int card_token);

// The chains and the device's life, in main_window_win.cpp.
void start_open_chain();
void start_reread_chain();
void close_open_device();
void set_main_title();
