// The Transfer menu through the main window against tarvo-sim, whose
// simulated AM3440-A fetches and sends files with its own TFTP client
// (scripts/with_sim.sh with TARVO_SIM_TFTP=1): the items follow what the
// family offers; "Get Current XCU Configuration" brings the device's file
// into the chosen file through the built-in server and its status window;
// "Send Current XCU Configuration" sends it back, and its finish re-reads
// the device and marks the map modified; the server is released after each.
#define NOMINMAX
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/box.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "core/ui.h"
#include "shell/main_commands_win.h"
#include "shell/shell_state.h"
#include "shell/startup_win.h"
#include "tests/wine_support/wine_check.h"
#include "transfer/tftp_server_win.h"
#include "transfer/transfer_commands_win.h"
#include "transfer/transfer_logic.h"

namespace {
std::string chosen;  // Windows path the stand-in file dialogs choose

std::string windows_path(const std::string &unix_path)
{
    std::string path = "Z:" + unix_path;
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}

BOOL WINAPI choose_file(OPENFILENAMEW *ofn)
{
    MultiByteToWideChar(CP_UTF8, 0, chosen.c_str(), -1, ofn->lpstrFile, ofn->nMaxFile);
    return TRUE;
}

int count_in_log(const char *needle)
{
    std::ifstream in(getenv("TARVO_SIM_LOG"));
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        if (line.find(needle) != std::string::npos)
            n++;
    return n;
}

std::string file_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void pump_for(int ms)
{
    DWORD start = GetTickCount();
    while ((int)(GetTickCount() - start) < ms) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
}

bool pump_until(bool (*done)(), int ms)
{
    DWORD start = GetTickCount();
    while ((int)(GetTickCount() - start) < ms) {
        pump_for(20);
        if (done())
            return true;
    }
    return false;
}

bool opened() { return current_box && current_box->cards && !chain_is_running; }

// Waits for the status window's "Done" and presses it.
bool finish_status(const wchar_t *caption)
{
    HWND status = nullptr;
    for (int i = 0; i < 200 && !status; i++) {
        pump_for(20);
        status = FindWindowW(L"file_transfer_win", caption);
    }
    if (!wine_check(status != nullptr, "status window open"))
        return false;
    HWND button = GetDlgItem(status, 1025);
    wchar_t text[32] = L"";
    for (int i = 0; i < 600; i++) {
        pump_for(50);
        GetWindowTextW(button, text, 32);
        if (lstrcmpW(text, L"Done") == 0)
            break;
    }
    if (!wine_check(lstrcmpW(text, L"Done") == 0, "the transfer finished (Done)"))
        return false;
    PostMessageW(status, WM_COMMAND, MAKEWPARAM(1025, BN_CLICKED), (LPARAM)button);
    pump_for(300);
    return wine_check(FindWindowW(L"file_transfer_win", nullptr) == nullptr, "status window closed");
}

bool grayed(HMENU menu, int id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    const char *lcf = getenv("TARVO_SIM_LCF");
    const char *tftp_port = getenv("TARVO_SIM_TFTP_PORT");
    const char *log = getenv("TARVO_SIM_LOG");
    if (!wine_check(lcf && tftp_port && log, "run by with_sim.sh with TARVO_SIM_TFTP=1"))
        return wine_check_finish();
    std::string dir(log);
    dir = dir.substr(0, dir.rfind('/'));
    tftp_server_port = (uint16_t)atoi(tftp_port);
    transfer_open_file_dialog = choose_file;
    transfer_save_file_dialog = choose_file;

    start_dialog_answerer(nullptr, nullptr);  // OK to every dialog
    wine_check_int("start-up", program_startup(instance, SW_SHOWNORMAL, windows_path(lcf).c_str()), 0);
    wine_check(pump_until(opened, 60000), "the device opened");
    if (!wine_check(current_box != nullptr, "current_box"))
        return wine_check_finish();
    file_transfer_config.mode = TRANSFER_EMBEDDED_TFTP;
    HWND window = (HWND)main_window;
    HMENU menu = GetMenu(window);

    // The items follow the family's file codes.
    const DeviceOps *ops = current_box->model->ops;
    struct Item {
        int id;
        FileKind kind;
    } items[] = {{32796, FILE_GET_CURRENT_CONFIG}, {32801, FILE_GET_BACKUP_CONFIG},
                 {32797, FILE_SEND_CURRENT_CONFIG}, {32803, FILE_GET_RTB_STARTUP_CONFIG},
                 {32805, FILE_SEND_RTB_CONFIG},    {32798, FILE_SEND_MAINBOARD_FIRMWARE},
                 {32815, FILE_GET_FAE_INFO}};
    for (const Item &i : items) {
        bool offered = ops->file_kind_code && ops->file_kind_code(current_box, i.kind) != 0;
        wine_check(grayed(menu, i.id) == !offered, "item %d %s", i.id, offered ? "enabled" : "greyed");
    }

    // Get Current XCU Configuration into a file of our folder.
    std::string cfg_unix = dir + "/device.cfg";
    chosen = windows_path(cfg_unix);
    PostMessageA(window, WM_COMMAND, 32796, 0);
    if (finish_status(L"Get Current Config")) {
        pump_for(300);
        wine_check(FindWindowW(L"tftp_transfer_win", nullptr) == nullptr, "the built-in server was released");
        wine_check(file_text(cfg_unix).rfind("AM3440 configuration of ", 0) == 0,
                   "the device's configuration arrived in the chosen file");
    }

    // Send Current XCU Configuration: the same file back; its finish re-reads
    // the device and marks the map modified.
    map_modified = 0;
    int scans = count_in_log("1.3.6.1.4.1");
    PostMessageA(window, WM_COMMAND, 32797, 0);
    if (finish_status(L"Send Current Config")) {
        pump_until(opened, 30000);
        wine_check(FindWindowW(L"tftp_transfer_win", nullptr) == nullptr, "the server was released again");
        wine_check(map_modified == 1, "the map is marked modified after a configuration was sent");
        wine_check(count_in_log("1.3.6.1.4.1") > scans, "the device was read again");
        wine_check(!grayed(menu, 32794), "Store enabled");
    }
    stop_dialog_answerer();
    printf("dialogs answered: %s\n", answered_captions().c_str());

    PostMessageA(window, WM_CLOSE, 0, 0);
    program_message_loop();
    program_shutdown();
    return wine_check_finish();
}
