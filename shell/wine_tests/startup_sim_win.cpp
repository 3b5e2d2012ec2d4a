// The program's own start-up and device chains, run against tarvo-sim
// (scripts/with_sim.sh serves am3440-a and names the device configuration
// file in TARVO_SIM_LCF): the file named on the command line opens the
// device through the posted chain, the title and menu follow the device,
// Store reaches the device, Rescan opens it again, the About keys work
// through the message loop, and closing the main window ends the loop and
// frees the device.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/box.h"
#include "core/card.h"
#include "core/models.h"
#include "core/ui.h"
#include "shell/main_commands_win.h"
#include "shell/shell_state.h"
#include "shell/startup_win.h"
#include "tests/wine_support/wine_check.h"

namespace {
// The simulator's Unix path as the program sees it on wine's Z: drive.
std::string windows_path(const char *unix_path)
{
    std::string path = std::string("Z:") + unix_path;
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}

int count_in_log(const char *needle)
{
    const char *path = getenv("TARVO_SIM_LOG");
    std::ifstream in(path ? path : "");
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        if (line.find(needle) != std::string::npos)
            n++;
    return n;
}

// Runs the message loop until the device has been identified once more than
// `identified` times and the chain has finished (or time runs out). The
// chain's steps may also run inside the modal loops of its dialogs.
bool pump_until_opened(int limit_ms, int identified)
{
    DWORD start = GetTickCount();
    while ((int)(GetTickCount() - start) < limit_ms) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (!chain_is_running && current_box && count_in_log("1.3.6.1.2.1.1.2.0") > identified)
            return true;
        Sleep(10);
    }
    return false;
}

bool grayed(HMENU menu, int id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }

// Alt+"/" and then Alt+"?" pressed on the main window as the keyboard
// delivers them: WM_SYSKEYDOWN and WM_SYSKEYUP of the "/ ?" key with Alt
// (and Shift for "?") held. Each press waits until the About dialog of the
// one before has closed; then the main window is closed. The presses come
// from a thread timer, so the program's own message loop handles the keys.
struct AboutKeys {
    HWND window;
    int pressed;  // keys posted
    int abouts;   // About dialogs seen
    int ticks;    // waiting for the About of the last key
    HWND about;
    char titles[2][100];
};
AboutKeys about_keys;

int read_about(HWND dialog, void *)
{
    AboutKeys &k = about_keys;
    k.about = dialog;
    if (k.abouts < 2)
        GetDlgItemTextA(dialog, 1007, k.titles[k.abouts], sizeof k.titles[0]);
    k.abouts++;
    return IDOK;
}

void hold_keys(bool alt, bool shift)
{
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_MENU] = state[VK_LMENU] = alt ? 0x80 : 0;
    state[VK_SHIFT] = state[VK_LSHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(state);
}

void CALLBACK press_about_keys(HWND, UINT, UINT_PTR timer, DWORD)
{
    AboutKeys &k = about_keys;
    if (k.about && IsWindow(k.about))
        return;  // its own modal loop runs until the driver closes it
    if (k.abouts < k.pressed && ++k.ticks < 300)
        return;
    if (k.abouts == k.pressed && k.pressed < 2) {
        const bool shift = k.pressed == 1;  // "?" is Shift and the "/" key
        drive_next_dialog_with(read_about, nullptr);
        hold_keys(true, shift);
        const LPARAM down = 1 | ((LPARAM)MapVirtualKeyA(VK_OEM_2, MAPVK_VK_TO_VSC) << 16) | (1 << 29);
        PostMessageA(k.window, WM_SYSKEYDOWN, VK_OEM_2, down);
        PostMessageA(k.window, WM_SYSKEYUP, VK_OEM_2, down | (1u << 30) | (1u << 31));
        k.pressed++;
        k.ticks = 0;
        return;
    }
    hold_keys(false, false);
    KillTimer(nullptr, timer);
    PostMessageA(k.window, WM_CLOSE, 0, 0);
}
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    const char *lcf = getenv("TARVO_SIM_LCF");
    const char *port = getenv("TARVO_SIM_PORT");
    if (!wine_check(lcf && port && getenv("TARVO_SIM_LOG"), "run by with_sim.sh"))
        return wine_check_finish();

    wine_check_int("start-up goes on to the message loop",
                   program_startup(instance, SW_SHOWNORMAL, windows_path(lcf).c_str()), 0);
    HWND window = (HWND)main_window;
    wine_check(window != nullptr, "main window exists");
    // Every dialog the chain opens is answered with OK (Connect in "Select
    // Device Configuration", OK in the notices).
    start_dialog_answerer(nullptr, nullptr);
    wine_check(pump_until_opened(60000, 0), "the command-line file's device opens through the chain");
    stop_dialog_answerer();
    printf("dialogs answered: %s\n", answered_captions().c_str());
    wine_check(answered_captions().find("Select Device Configuration") == 0,
               "the selection dialog came first, with the command-line file");
    if (!wine_check(current_box && current_box->model, "current_box set"))
        return wine_check_finish();
    wine_check_text("model", current_box->model->name, "AM3440-A");
    wine_check(count_in_log("1.3.6.1.2.1.1.2.0") >= 1, "the simulator was asked for its sysObjectID");

    int cards = 0, with_tree = 0;
    for (Card *c = current_box->cards; c; c = c->next) {
        cards++;
        if (c->entries)
            with_tree++;
    }
    wine_check(cards > 1, "cards read (%d)", cards);
    wine_check(with_tree > 0, "card builders ran (%d with a tree)", with_tree);

    char title[100] = "";
    GetWindowTextA(window, title, sizeof title);
    std::string expected = std::string("Tarvo v3.02: 127.0.0.1:") + port + " - " + current_box->sys_name +
                           " - Map" + std::to_string(current_box->displayed_map) + " (active)";
    wine_check_text("window title", title, expected.c_str());

    HMENU menu = GetMenu(window);
    char item[32] = "";
    GetMenuStringA(menu, 32811, item, sizeof item, MF_BYCOMMAND);
    wine_check_text("Activate item on a model that activates", item, "Activate");
    wine_check(grayed(menu, 32811), "Activate greyed until the map changes");
    wine_check(grayed(menu, 32794), "Store greyed until the map changes");
    wine_check(!grayed(menu, 32775), "Rescan enabled once the chain is done");

    map_modified = 1;
    activation_pending = 1;
    update_store_activate_menu();
    wine_check(!grayed(menu, 32794), "Store enabled after a map change");
    wine_check(!grayed(menu, 32811), "Activate enabled after a map change");
    pump_messages();
    wine_screenshot("main_window_am3440");

    // Store, confirmed: the device is told to store, and both flags clear.
    int sets_before = count_in_log("SET ");
    SeenDialog seen;
    drive_next_dialog(IDOK, &seen, "confirm_store");
    SendMessageA(window, WM_COMMAND, 32794, 0);
    wine_check_text("confirmation caption", seen.caption, "Confirm Store");
    wine_check(count_in_log("SET ") > sets_before, "the store request reached the device");
    wine_check(map_modified == 0 && activation_pending == 0, "Store clears both flags");
    wine_check(grayed(menu, 32794), "Store greyed again");

    // Store cancelled: nothing is sent.
    sets_before = count_in_log("SET ");
    map_modified = 1;
    drive_next_dialog(IDCANCEL, &seen);
    SendMessageA(window, WM_COMMAND, 32794, 0);
    wine_check(count_in_log("SET ") == sets_before, "a cancelled Store sends nothing");
    wine_check(map_modified == 1, "a cancelled Store keeps the flag");

    // Rescan closes the device and opens it again through the chain.
    int identifications = count_in_log("1.3.6.1.2.1.1.2.0");
    start_dialog_answerer(nullptr, nullptr);
    PostMessageA(window, WM_COMMAND, 32775, 0);
    wine_check(pump_until_opened(60000, identifications), "Rescan opens the device again");
    wine_check(count_in_log("1.3.6.1.2.1.1.2.0") > identifications, "Rescan identified the device again");
    wine_check(current_box && current_box->cards, "cards read again");

    // Greyed while a chain runs: a rescan posted now is ignored.
    PostMessageA(window, WM_COMMAND, 32775, 0);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&msg);
        if (chain_is_running) {
            wine_check(grayed(menu, 32775) && grayed(menu, 32794), "device commands greyed while the chain runs");
            break;
        }
    }
    pump_until_opened(60000, count_in_log("1.3.6.1.2.1.1.2.0"));
    stop_dialog_answerer();

    // The About keys through the program's message loop; the last step
    // closes the main window.
    about_keys = {};
    about_keys.window = window;
    SetTimer(nullptr, 0, 10, press_about_keys);
    wine_check_int("the message loop ends when the main window closes", program_message_loop(), 0);
    wine_check_int("Alt+\"/\" and Alt+\"?\" each opened About", about_keys.abouts, 2);
    wine_check_text("About after Alt+\"/\" shows the title", about_keys.titles[0], "Tarvo v3.02");
    wine_check_text("About after Alt+\"?\" shows the title", about_keys.titles[1], "Tarvo v3.02");
    wine_check(main_window == nullptr, "main window gone");
    program_shutdown();
    wine_check(current_box == nullptr, "device freed at shutdown");
    return wine_check_finish();
}
