// A new device from nothing, through the real windows, against tarvo-sim
// (scripts/with_sim.sh serves am3440-a): the program starts without a file,
// "Select Device Configuration" -> New Device -> an SNMPv3 configuration
// filled in -> Save As refused for a weak password, then saved enciphered ->
// Connect -> the file password prompt -> the device opens over SNMPv3; the
// title and the Store/Activate items read back from the window; Store
// confirmed reaches the device.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/box.h"
#include "core/models.h"
#include "core/ui.h"
#include "resources/resource.h"
#include "shell/device_config.h"
#include "shell/device_select_win.h"
#include "shell/main_commands_win.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "shell/startup_win.h"
#include "tests/wine_support/wine_check.h"

namespace {
const char PASSWORD[] = "Abcdefg1!";
std::string saved_path;  // Windows path the stand-in save dialog chose
std::string port;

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

// The stand-in save-file dialog: "chooses" saved_path.
BOOL WINAPI choose_saved_path(OPENFILENAMEW *ofn)
{
    MultiByteToWideChar(CP_UTF8, 0, saved_path.c_str(), -1, ofn->lpstrFile, ofn->nMaxFile);
    return TRUE;
}

// Answers the program's dialogs by caption as a user would: fields set,
// buttons pressed by posted clicks (a sent click would wait for the nested
// dialog it opens).
int select_seen = 0, edit_seen = 0, refusals = 0, prompts = 0;
std::string bodies;

void set_text(HWND dialog, int id, const char *text) { SetDlgItemTextA(dialog, id, text); }
void check(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, BM_SETCHECK, BST_CHECKED, 0); }
void uncheck(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, BM_SETCHECK, BST_UNCHECKED, 0); }

void fill_v3(HWND d, const char *password)
{
    uncheck(d, IDC_EDIT_SNMPV1);
    check(d, IDC_EDIT_SNMPV3);
    uncheck(d, IDC_EDIT_AUTH_NONE);
    uncheck(d, IDC_EDIT_AUTH_MD5);
    check(d, IDC_EDIT_AUTH_SHA);
    uncheck(d, IDC_EDIT_PRIV_NONE);
    uncheck(d, IDC_EDIT_PRIV_DES);
    check(d, IDC_EDIT_PRIV_AES);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_EDIT_SNMPV3, BN_CLICKED), (LPARAM)GetDlgItem(d, IDC_EDIT_SNMPV3));
    set_text(d, IDC_EDIT_HOST, ("127.0.0.1:" + port).c_str());
    set_text(d, IDC_EDIT_USER_NAME, "tarvo");
    set_text(d, IDC_EDIT_AUTH_PASS, "tarvoauth");
    set_text(d, IDC_EDIT_PRIV_PASS, "tarvopriv");
    set_text(d, IDC_EDIT_PASSWORD, password);
    set_text(d, IDC_EDIT_VERIFY_PASSWORD, password);
}

int answer_dialog(HWND d, const char *caption, void *)
{
    if (strcmp(caption, "Select Device Configuration") == 0)
        // First: a new device; then, with the saved file in the field, Connect.
        return select_seen++ == 0 ? IDC_SELECT_NEW_DEVICE : IDOK;
    if (strcmp(caption, "Edit Device Configuration") == 0) {
        // First a weak password, which the policy refuses; then a strong one.
        fill_v3(d, edit_seen++ == 0 ? "abc" : PASSWORD);
        return IDOK;
    }
    if (strcmp(caption, "Enter Configuration File Password") == 0) {
        prompts++;
        set_text(d, IDC_PASSWORD_FIELD, PASSWORD);
        return IDOK;
    }
    if (strcmp(caption, "Password Mismatch") == 0)
        refusals++;
    char body[300] = "";
    if (!GetDlgItemTextA(d, IDC_MESSAGE_TEXT, body, sizeof body))
        GetDlgItemTextA(d, 0xFFFF, body, sizeof body);
    bodies += std::string(caption) + ": " + body + ";";
    return IDOK;
}

bool all_of_zero(const char *bytes, size_t size)
{
    for (size_t i = 0; i < size; i++)
        if (bytes[i])
            return false;
    return true;
}

bool grayed(HMENU menu, int id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    const char *p = getenv("TARVO_SIM_PORT");
    const char *log = getenv("TARVO_SIM_LOG");
    if (!wine_check(p && log, "run by with_sim.sh"))
        return wine_check_finish();
    port = p;
    std::string unix_dir(log);
    unix_dir = unix_dir.substr(0, unix_dir.rfind('/'));
    saved_path = "Z:" + unix_dir + "/new-device.lcf";
    for (char &c : saved_path)
        if (c == '/')
            c = '\\';
    device_save_file_dialog = choose_saved_path;

    start_dialog_answerer(answer_dialog, nullptr);
    wine_check_int("start-up without a file", program_startup(instance, SW_SHOWNORMAL, ""), 0);
    HWND window = (HWND)main_window;

    DWORD start = GetTickCount();
    while (GetTickCount() - start < 90000 && !(current_box && !chain_is_running && current_box->cards)) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
    stop_dialog_answerer();
    printf("dialogs answered: %s\nnotices: %s\n", answered_captions().c_str(), bodies.c_str());

    wine_check(refusals >= 1, "the weak password was refused (\"Password Mismatch\")");
    wine_check(edit_seen >= 2, "Save As was tried again with a strong password");
    wine_check(prompts == 1, "Connect asked for the file password once (%d)", prompts);
    std::string unix_file = unix_dir + "/new-device.lcf";
    std::ifstream saved(unix_file, std::ios::binary);
    int first = saved.get();
    wine_check(saved.good() && (first & 0x80), "the new file was saved enciphered");
    wine_check(all_of_zero(device_config.password, sizeof device_config.password),
               "the file password is wiped after Connect");
    if (!wine_check(current_box && current_box->model, "the device opened"))
        return wine_check_finish();
    wine_check_text("model", current_box->model->name, "AM3440-A");
    wine_check(count_in_log(" v3 tarvo ") > 0, "the device was reached over SNMPv3 as tarvo");

    char title[100] = "";
    GetWindowTextA(window, title, sizeof title);
    std::string expected = "Tarvo v3.02: 127.0.0.1:" + port + " - " + current_box->sys_name + " - Map" +
                           std::to_string(current_box->displayed_map) + " (active)";
    wine_check_text("window title", title, expected.c_str());
    HMENU menu = GetMenu(window);
    wine_check(grayed(menu, 32794) && grayed(menu, 32811), "Store and Activate greyed after opening");
    map_modified = 1;
    update_store_activate_menu();
    wine_check(!grayed(menu, 32794), "Store enabled once the map changed");
    wine_screenshot("main_window_v3");

    int sets = count_in_log("SET ");
    SeenDialog seen;
    drive_next_dialog(IDOK, &seen);
    SendMessageA(window, WM_COMMAND, 32794, 0);
    wine_check_text("Store asks first", seen.caption, "Confirm Store");
    wine_check(count_in_log("SET ") > sets, "the store reached the device");
    wine_check(map_modified == 0 && grayed(menu, 32794), "Store done: greyed again");

    PostMessageA(window, WM_CLOSE, 0, 0);
    program_message_loop();
    program_shutdown();
    return wine_check_finish();
}
