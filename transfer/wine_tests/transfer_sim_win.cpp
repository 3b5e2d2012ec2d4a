// Transfers end to end under wine: prepare_file_transfer starts the
// built-in server and the simulated AM3440-A (scripts/with_sim.sh with
// TARVO_SIM_TFTP=1), whose own TFTP client sends its configuration or
// fetches a firmware image; the status window polls to "Done" and its button
// posts the completion message. A refused start closes the server again and
// opens no status window.
#define NOMINMAX
#include <winsock2.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "core/box.h"
#include "core/models.h"
#include "core/ui.h"
#include "shell/device_config.h"
#include "shell/shell_state.h"
#include "tests/support/test_configs.h"
#include "tests/wine_support/wine_check.h"
#include "transfer/tftp_server_win.h"
#include "transfer/transfer_commands_win.h"
#include "transfer/transfer_logic.h"

// WinMain runs three transfers in a row against one notify window: a configuration fetched from
// the device, a firmware image sent to it, and a start that is refused. The two that succeed go
// through prepare_file_transfer, open_transfer_status, finish_status and release_tftp_server in
// that order, so the next start finds no server left over. notify_proc leaves each completion
// message in the last_ globals, which WinMain checks after finish_status returns. Everything runs
// on one thread, so windows make progress only while pump dispatches their messages.
void tarvo_snmp_startup();

namespace {

// Changing this string redirects the next start, because host_hook reads it at every call; the
// pointer it hands out holds only until the string changes again.
std::string device_host = "127.0.0.1";
const char *host_hook() { return device_host.c_str(); }

UINT last_message;
WPARAM last_wparam;
LPARAM last_lparam;

LRESULT CALLBACK notify_proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    // The range test relies on the completion messages having consecutive values, with
    // MSG_XFER_DONE_GET and MSG_XFER_DONE_FIRMWARE between the two ends.
    if (m >= MSG_XFER_DONE_SEND_CONFIG && m <= MSG_XFER_DONE_NETWORK_CONFIG) {
        last_message = m;
        last_wparam = wp;
        last_lparam = lp;
        return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

// Wide paths in fixed buffers: winelib's wchar_t is 2 bytes, which the C++
// library's wide strings do not expect.
struct WPath {
    wchar_t p[1024];
    const wchar_t *c_str() const { return p; }
};

WPath wide_path(const std::string &windows_path)
{
    WPath out;
    // The length of -1 converts the terminating null as well, so a path has to fit in 1024 units
    // including it.
    MultiByteToWideChar(CP_ACP, 0, windows_path.c_str(), -1, out.p, 1024);
    return out;
}

// Wine maps drive Z: to the Unix root, so "/tmp/a" becomes "Z:\tmp\a". Needed for the simulator's
// store, which the environment gives as a Unix path.
WPath wine_path(const std::string &unix_path)
{
    std::string w = "Z:" + unix_path;
    for (char &c : w)
        if (c == '/')
            c = '\\';
    return wide_path(w);
}

std::string read_file(const WPath &path)
{
    HANDLE h = CreateFileW(path.p, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // A marker rather than an empty string keeps a missing file distinct from an empty one, and it
    // matches neither expected content.
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string out;
    char buffer[65536];
    DWORD n = 0;
    // At the end of the file ReadFile succeeds with n at 0, so both conditions are needed to stop.
    while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n)
        out.append(buffer, n);
    CloseHandle(h);
    return out;
}

void write_file(const WPath &path, const std::string &bytes)
{
    HANDLE h = CreateFileW(path.p, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(h, bytes.data(), (DWORD)bytes.size(), &n, nullptr);
    CloseHandle(h);
}

void pump(int ms)
{
    DWORD end = GetTickCount() + (DWORD)ms;
    // The signed difference survives the tick counter's wrap: with end at 5 and the counter at
    // 0xFFFFFFF6, it gives 15 ms left.
    while ((int)(end - GetTickCount()) > 0) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        Sleep(10);
    }
}

// Waits until the status window's button reads "Done", presses it, and
// gives what the notify window received.
bool finish_status(const wchar_t *caption, HWND notify)
{
    // False is returned only when no status window is found; a failed check further down is
    // recorded and the result is still true.
    HWND status = FindWindowW(L"file_transfer_win", caption);
    if (!wine_check(status != nullptr, "status window open"))
        return false;
    wine_check(!IsWindowEnabled(notify), "owner disabled while the status window is open");
    HWND button = GetDlgItem(status, 1025);
    wchar_t text[32] = L"";
    // 600 rounds of 50 ms give the transfer about 30 seconds. The loop also ends on a timeout,
    // hence the second comparison after it.
    for (int i = 0; i < 600; i++) {
        pump(50);
        GetWindowTextW(button, text, 32);
        if (lstrcmpW(text, L"Done") == 0)
            break;
    }
    wine_check(lstrcmpW(text, L"Done") == 0, "button reads Done");
    // Cleared before the press, so a message left from the previous transfer cannot satisfy the
    // caller's check.
    last_message = 0;
    SendMessageW(status, WM_COMMAND, MAKEWPARAM(1025, BN_CLICKED), (LPARAM)button);
    // The completion message is posted, so it reaches notify_proc only when the queue is pumped
    // after the click.
    pump(100);
    wine_check(FindWindowW(L"file_transfer_win", nullptr) == nullptr, "status window closed");
    wine_check(IsWindowEnabled(notify), "owner enabled again");
    return true;
}

struct Dialogs {
    SeenDialog first, second;
};

int press_first(HWND dialog, void *context)
{
    Dialogs *d = (Dialogs *)context;
    GetWindowTextA(dialog, d->first.caption, sizeof d->first.caption);
    // 0xFFFF is the identifier of the text control in a standard message box.
    HWND body = GetDlgItem(dialog, 0xFFFF);
    if (body)
        GetWindowTextA(body, d->first.body, sizeof d->first.body);
    d->first.found = 1;
    // The second dialog's driver is set up before this one is dismissed, because the error naming
    // the caption follows as soon as the first box closes.
    drive_next_dialog(IDOK, &d->second);
    return IDOK;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    const char *port = getenv("TARVO_SIM_PORT");
    const char *tftp_port = getenv("TARVO_SIM_TFTP_PORT");
    const char *store = getenv("TARVO_SIM_TFTP_STORE");
    if (!wine_check(port && tftp_port && store, "run by with_sim.sh with TARVO_SIM_TFTP=1"))
        return wine_check_finish();
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    tarvo_snmp_startup();
    register_transfer_classes(instance);
    WNDCLASSW c = {};
    c.lpfnWndProc = notify_proc;
    c.hInstance = instance;
    c.lpszClassName = L"transfer_test_notify";
    RegisterClassW(&c);
    HWND notify = CreateWindowExW(0, L"transfer_test_notify", L"notify", WS_OVERLAPPEDWINDOW, 50, 50, 600, 400,
                                  nullptr, nullptr, instance, nullptr);
    main_window = notify;

    DeviceConfig config = test_v1_config(std::string("127.0.0.1:") + port);
    current_box = AM_New_Box(nullptr, &config);
    if (!wine_check(current_box != nullptr, "device opened"))
        return wine_check_finish();
    transfer_device_host_hook = host_hook;
    tftp_server_port = (uint16_t)atoi(tftp_port);
    file_transfer_config.mode = TRANSFER_EMBEDDED_TFTP;
    file_transfer_config.session = current_box;

    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // Process id and tick count keep the folder apart from those of other runs.
    std::string folder = std::string(temp) + "tarvo-xfer-" + std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(GetTickCount());
    wine_check(CreateDirectoryW(wide_path(folder).p, nullptr) != 0, "folder created");
    WPath cfg = wide_path(folder + "\\am3440-a.cfg");
    // The old content does not begin with the expected prefix, so the later check passes only if
    // the transfer really replaced it.
    write_file(cfg, "the previous configuration");

    // Get Current Configuration: the device sends, the file arrives.
    wine_check_int("get config started",
                   prepare_file_transfer(notify, current_box, cfg.c_str(), 23, 0, "Get Current Config", 1), 0);
    wine_check(FindWindowW(L"tftp_transfer_win", L"Tarvo TFTP Server") != nullptr, "server window up");
    wine_check_int("status window opens",
                   open_transfer_status(notify, current_box, MSG_XFER_DONE_GET, nullptr, notify, "Get Current Config", 15, 0), 0);
    if (finish_status(L"Get Current Config", notify)) {
        wine_check_int("completion message", last_message, MSG_XFER_DONE_GET);
        wine_check_int("final state done", (long long)last_wparam, 0);
        wine_check_int("no card", (long long)last_lparam, 0);
    }
    release_tftp_server();
    wine_check(FindWindowW(L"tftp_transfer_win", nullptr) == nullptr, "server closed after completion");
    std::string got = read_file(cfg);
    wine_check(got.rfind("AM3440 configuration of ", 0) == 0, "the simulator's configuration arrived (%zu bytes)",
               got.size());

    // Send Mainboard Firmware: the device fetches the exact bytes.
    std::string image;
    // i * 7 alone repeats every 256 bytes; i / 300 shifts the pattern, so a lost or swapped block
    // shows. Bytes 0 and 512 would both be 0 without it, but byte 512 becomes 1.
    for (int i = 0; i < 70000; i++)
        image.push_back((char)(i * 7 + i / 300));
    WPath run = wide_path(folder + "\\am3440.run");
    write_file(run, image);
    wine_check_int("firmware started",
                   prepare_file_transfer(notify, current_box, run.c_str(), 11, 0, "Sending mainboard firmware", 0), 0);
    wine_check_int("firmware status window",
                   open_transfer_status(notify, current_box, MSG_XFER_DONE_FIRMWARE, nullptr, notify,
                                        "Sending mainboard firmware", 30, 20),
                   0);
    if (finish_status(L"Sending mainboard firmware", notify)) {
        wine_check_int("firmware completion message", last_message, MSG_XFER_DONE_FIRMWARE);
        wine_check_int("firmware done", (long long)last_wparam, 0);
    }
    release_tftp_server();
    wine_check(read_file(wine_path(store)) == image, "the simulator received the exact image");

    // A refused start: the device side refuses an IPv6 server address; the
    // server closes again and no status window opens.
    device_host = "::1";
    Dialogs d = {};
    // Set up before the call, since the message boxes are modal and prepare_file_transfer returns
    // only after they are dismissed.
    drive_next_dialog_with(press_first, &d);
    wine_check_int("refused start", prepare_file_transfer(notify, current_box, run.c_str(), 11, 0, "Sending mainboard firmware", 0),
                   1);
    wine_check_text("backend's message", d.first.body, "IPv6 TFTP transfer not supported.");
    wine_check(strstr(d.second.body, "Error starting \"Sending mainboard firmware\" file transfer.") != nullptr,
               "the error names the caption");
    wine_check(FindWindowW(L"tftp_transfer_win", nullptr) == nullptr, "server closed after the refusal");
    wine_check(FindWindowW(L"file_transfer_win", nullptr) == nullptr, "no status window");

    free_box(current_box);
    current_box = nullptr;
    DeleteFileW(cfg.c_str());
    DeleteFileW(run.c_str());
    // Comes after both deletions because RemoveDirectoryW removes only an empty folder.
    RemoveDirectoryW(wide_path(folder).p);
    DestroyWindow(notify);
    WSACleanup();
    return wine_check_finish();
}
