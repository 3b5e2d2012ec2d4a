// The real program, build/tarvo.exe.so, started as its own process under the
// test's wineserver against tarvo-sim (scripts/with_sim.sh serves am3440-a,
// names the device configuration file in TARVO_SIM_LCF and the request log
// in TARVO_SIM_LOG). The test finds the program's windows, drives them with
// posted commands and reads the registry and the request log afterwards:
//   - the file named on the command line is preselected in "Select Device
//     Configuration" and Connect opens its device;
//   - a damaged file is reported and makes no request;
//   - the window position is kept across a restart;
//   - two runs from the same PrngSalt leave different salts;
//   - a failing self test ends the program with its message
//     (TARVO_TEST_FAIL_SELF_TEST, the program's test seam, breaks one answer).
// In-process: a dialog that cannot be created reads as Cancel.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/ui.h"
#include "resources/resource.h"
#include "shell/device_select_win.h"
#include "shell/message_win.h"
#include "shell/prng.h"
#include "tests/wine_support/wine_check.h"

namespace {

const char SELECT_CAPTION[] = "Select Device Configuration";
const char IDENTIFICATION[] = "1.3.6.1.2.1.1.2.0";  // sysObjectID, the first question to a device
const WCHAR SETTINGS_KEY[] = L"Software\\Kestova\\Tarvo";
enum { WAIT_MS = 30000, SELECT_PATH_FIELD = 1022, TEXT_DIALOG_BODY = 1022, MESSAGE_BOX_TEXT = 0xFFFF };

// A Unix path as wine's Z: drive shows it.
std::string windows_path(const std::string &unix_path)
{
    std::string path = "Z:" + unix_path;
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

// --- the program's process -----------------------------------------------------

struct Tarvo {
    PROCESS_INFORMATION pi = {};
    bool started = false;
};

// Starts tarvo.exe with one argument (none when empty); fail_self_test, when
// given, goes into the program's environment only.
bool start_tarvo(Tarvo *t, const std::string &argument, const char *fail_self_test = nullptr)
{
    std::string exe = windows_path(std::string(getenv("TARVO_BINARY_DIR")) + "/tarvo.exe.so");
    std::string command = "\"" + exe + "\"";
    if (!argument.empty())
        command += " \"" + argument + "\"";
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    SetEnvironmentVariableA("TARVO_TEST_FAIL_SELF_TEST", fail_self_test);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    t->started = CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &t->pi);
    SetEnvironmentVariableA("TARVO_TEST_FAIL_SELF_TEST", nullptr);
    return wine_check(t->started, "tarvo.exe started (%s)", command.c_str());
}

// Exit code, or -1 while it still runs after ms.
long wait_exit(Tarvo *t, DWORD ms)
{
    if (!t->started || WaitForSingleObject(t->pi.hProcess, ms) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(t->pi.hProcess, &code);
    return (long)code;
}

// Ends a run that went wrong, so one failure cannot hang the rest.
void finish(Tarvo *t)
{
    if (!t->started)
        return;
    if (wait_exit(t, 0) < 0) {
        TerminateProcess(t->pi.hProcess, 99);
        WaitForSingleObject(t->pi.hProcess, 10000);
    }
    CloseHandle(t->pi.hThread);
    CloseHandle(t->pi.hProcess);
    t->started = false;
}

std::string window_text(HWND window)
{
    WCHAR wide[1024] = {0};
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 1024, (LPARAM)wide, SMTO_ABORTIFHUNG, 5000, &got))
        return "";
    wide[1023] = 0;
    char text[3072] = "";
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

std::string class_of(HWND window)
{
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

struct WindowQuery {
    DWORD pid;
    const char *class_name;  // null: any
    const char *caption;     // null: any
    const char *control_text_part;  // null: any; else text of MESSAGE_BOX_TEXT or TEXT_DIALOG_BODY
    HWND found;
};

BOOL CALLBACK match_window(HWND window, LPARAM param)
{
    WindowQuery *q = (WindowQuery *)param;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != q->pid || !IsWindowVisible(window))
        return TRUE;
    if (q->class_name && class_of(window) != q->class_name)
        return TRUE;
    if (q->caption && window_text(window) != q->caption)
        return TRUE;
    if (q->control_text_part) {
        HWND control = GetDlgItem(window, MESSAGE_BOX_TEXT);
        if (!control)
            control = GetDlgItem(window, TEXT_DIALOG_BODY);
        if (!control || window_text(control).find(q->control_text_part) == std::string::npos)
            return TRUE;
    }
    q->found = window;
    return FALSE;
}

HWND find_window(Tarvo *t, const char *class_name, const char *caption, const char *text_part = nullptr,
                 DWORD ms = WAIT_MS)
{
    DWORD start = GetTickCount();
    do {
        WindowQuery q = {t->pi.dwProcessId, class_name, caption, text_part, nullptr};
        EnumWindows(match_window, (LPARAM)&q);
        if (q.found)
            return q.found;
        if (wait_exit(t, 50) >= 0)
            return nullptr;
    } while (GetTickCount() - start < ms);
    return nullptr;
}

BOOL CALLBACK print_child(HWND control, LPARAM)
{
    printf("      control %d %s \"%s\"\n", GetDlgCtrlID(control), class_of(control).c_str(), window_text(control).c_str());
    return TRUE;
}

BOOL CALLBACK print_window(HWND window, LPARAM param)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == (DWORD)param && IsWindowVisible(window)) {
        printf("    window %s \"%s\"\n", class_of(window).c_str(), window_text(window).c_str());
        EnumChildWindows(window, print_child, 0);
    }
    return TRUE;
}

// What the program shows, for a failed check.
void print_windows(Tarvo *t)
{
    printf("  windows of tarvo.exe:\n");
    EnumWindows(print_window, (LPARAM)t->pi.dwProcessId);
}

HWND find_select_dialog(Tarvo *t) { return find_window(t, "#32770", SELECT_CAPTION); }
HWND find_main_window(Tarvo *t) { return find_window(t, "TARVOv3", nullptr); }

// Waits until `dialog` takes input again (a dialog over it has closed).
bool wait_enabled(HWND dialog)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < WAIT_MS) {
        if (!IsWindow(dialog))
            return false;
        if (IsWindowEnabled(dialog))
            return true;
        Sleep(20);
    }
    return false;
}

bool wait_for_log(const char *needle, int more_than)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < WAIT_MS) {
        if (count_in_log(needle) > more_than)
            return true;
        Sleep(50);
    }
    return false;
}

// Closes an opened device's program: OK to every dialog, then WM_CLOSE.
long close_tarvo(Tarvo *t)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < WAIT_MS) {
        HWND dialog = find_window(t, "#32770", nullptr, nullptr, 0);
        if (dialog)
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        else if (HWND main = find_window(t, "TARVOv3", nullptr, nullptr, 0))
            PostMessageA(main, WM_CLOSE, 0, 0);
        long code = wait_exit(t, 200);
        if (code >= 0)
            return code;
    }
    return -1;
}

// --- the registry ---------------------------------------------------------------

void reset_settings()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, SETTINGS_KEY);
}

void put_value(const WCHAR *name, DWORD type, const void *data, DWORD size)
{
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr))
        return;
    RegSetValueExW(key, name, 0, type, (const BYTE *)data, size);
    RegCloseKey(key);
}

void put_dword(const WCHAR *name, DWORD value) { put_value(name, REG_DWORD, &value, sizeof value); }

bool get_value(const WCHAR *name, void *data, DWORD size)
{
    DWORD got = size;
    return RegGetValueW(HKEY_CURRENT_USER, SETTINGS_KEY, name, RRF_RT_ANY, nullptr, data, &got) == ERROR_SUCCESS &&
           got == size;
}

std::string hex(const uint8_t *bytes, size_t n)
{
    std::string s;
    char b[3];
    for (size_t i = 0; i < n; i++) {
        snprintf(b, sizeof b, "%02x", bytes[i]);
        s += b;
    }
    return s;
}

// Whether salt is what a generator that was never keyed (built-in key, V 0,
// DT counted up from 0 by the messages of a run) gives as its first output.
bool unkeyed_output(const uint8_t salt[16])
{
    for (int steps = 0; steps < 5000; steps++) {
        PrngState state = {nullptr, {0}, {0}};
        uint8_t v[16] = {0}, dt[16] = {0};
        dt[15] = (uint8_t)steps;
        dt[14] = (uint8_t)(steps >> 8);
        prng_set_block(&state, v, dt);
        uint8_t out[16];
        prng_generate(&state, out);
        prng_clear(&state);
        if (memcmp(out, salt, 16) == 0)
            return true;
    }
    return false;
}

// --- the runs -------------------------------------------------------------------

// Opens and cancels "Select Device Configuration" (which ends the program),
// optionally moving the main window first; returns the window's origin as
// the program placed it.
struct PlainRun {
    bool ok;
    POINT origin;
};

PlainRun plain_run(const char *what, const POINT *move_to)
{
    PlainRun r = {false, {0, 0}};
    Tarvo t;
    if (!start_tarvo(&t, ""))
        return r;
    HWND select = find_select_dialog(&t);
    HWND main = find_main_window(&t);
    if (wine_check(select && main, "%s: main window and \"%s\" shown", what, SELECT_CAPTION)) {
        RECT rect;
        GetWindowRect(main, &rect);
        r.origin = {rect.left, rect.top};
        if (move_to) {
            SetWindowPos(main, nullptr, move_to->x, move_to->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            GetWindowRect(main, &rect);
            wine_check(rect.left == move_to->x && rect.top == move_to->y, "%s: main window moved to %d,%d", what,
                       (int)rect.left, (int)rect.top);
        }
        PostMessageA(select, WM_COMMAND, IDCANCEL, 0);
        r.ok = wine_check_int("Cancel in the selection ends the program (exit code)", wait_exit(&t, WAIT_MS), 0);
    }
    finish(&t);
    return r;
}

// The window position is written at exit and restored at the next start;
// the generator is keyed from PrngSalt, the time and the tick count, so two
// runs starting from one PrngSalt leave two different salts.
void test_settings_and_salts()
{
    static const uint8_t start_salt[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                           0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xf0, 0x01};
    reset_settings();
    put_value(L"PrngSalt", REG_BINARY, start_salt, sizeof start_salt);
    put_dword(L"WinX", 40);
    put_dword(L"WinY", 50);

    POINT moved = {137, 91};
    PlainRun first = plain_run("first run", &moved);
    wine_check(first.origin.x == 40 && first.origin.y == 50, "first run: window placed at WinX/WinY (%d,%d)",
               (int)first.origin.x, (int)first.origin.y);
    DWORD x = 0, y = 0;
    bool have_xy = get_value(L"WinX", &x, sizeof x) && get_value(L"WinY", &y, sizeof y);
    wine_check(have_xy && x == 137 && y == 91,
               "WinX/WinY written at exit (%lu,%lu)", (unsigned long)x, (unsigned long)y);
    uint8_t salt1[16] = {0}, salt2[16] = {0};
    bool have1 = get_value(L"PrngSalt", salt1, sizeof salt1);

    put_value(L"PrngSalt", REG_BINARY, start_salt, sizeof start_salt);
    PlainRun second = plain_run("second run", nullptr);
    wine_check(second.ok && second.origin.x == moved.x && second.origin.y == moved.y,
               "the window position is restored after a restart (%d,%d)", (int)second.origin.x, (int)second.origin.y);
    bool have2 = get_value(L"PrngSalt", salt2, sizeof salt2);

    printf("salts: start %s, first %s, second %s\n", hex(start_salt, 16).c_str(), hex(salt1, 16).c_str(),
           hex(salt2, 16).c_str());
    wine_check(have1 && have2, "both runs wrote a 16-byte PrngSalt");
    wine_check(memcmp(salt1, start_salt, 16) && memcmp(salt2, start_salt, 16), "each run leaves a fresh salt");
    wine_check(memcmp(salt1, salt2, 16) != 0, "two runs from one PrngSalt leave different salts");
    wine_check(!unkeyed_output(salt1) && !unkeyed_output(salt2), "the salts are not an unkeyed generator's");
}

// The command line's file is preselected and Connect opens its device.
void test_command_line_file()
{
    std::string lcf = windows_path(getenv("TARVO_SIM_LCF"));
    RegDeleteKeyValueW(HKEY_CURRENT_USER, SETTINGS_KEY, L"RecentDeviceFile");
    int identified = count_in_log(IDENTIFICATION);
    Tarvo t;
    if (!start_tarvo(&t, lcf))
        return;
    HWND select = find_select_dialog(&t);
    if (wine_check(select != nullptr, "with a file on the command line \"%s\" opens", SELECT_CAPTION)) {
        wine_check_text("preselected path", window_text(GetDlgItem(select, SELECT_PATH_FIELD)).c_str(), lcf.c_str());
        PostMessageA(select, WM_COMMAND, IDOK, 0);
        wine_check(wait_for_log(IDENTIFICATION, identified), "Connect opens the command-line file's device");
        wine_check_int("the program ends when closed (exit code)", close_tarvo(&t), 0);
    }
    finish(&t);
}

// A file that does not read is reported and nothing is sent; the selection
// stays open. The damage comes after the simulator's address, so a read that
// went on to connect anyway would reach the simulator. (Up to four bad lines
// are reported and the file is still taken; the fifth ends the read.)
void test_damaged_file()
{
    std::string unix_lcf = getenv("TARVO_SIM_LCF");
    std::string damaged = unix_lcf.substr(0, unix_lcf.rfind('/')) + "/damaged.lcf";
    {
        std::ofstream out(damaged, std::ios::binary);
        out << "hostname 127.0.0.1:" << getenv("TARVO_SIM_PORT") << "\nsnmp 1\nget_community \"public\"\n"
            << "set_community \"private\"\n";
        for (int i = 0; i < 5; i++)
            out << "\x01\x7f" << i << "\xc3\x28 garbage\n";
    }
    int identified = count_in_log(IDENTIFICATION);
    Tarvo t;
    if (!start_tarvo(&t, windows_path(damaged)))
        return;
    HWND select = find_select_dialog(&t);
    if (wine_check(select != nullptr, "damaged file: \"%s\" opens", SELECT_CAPTION)) {
        PostMessageA(select, WM_COMMAND, IDOK, 0);
        // Each error dialog, answered with OK, up to the closing one. A text
        // dialog's caption keeps the carriage return of its line.
        int unknown = 0;
        bool too_many = false;
        while (!too_many) {
            HWND error = find_window(&t, "#32770", "Config File Error\r", "");
            if (!error)
                break;
            std::string body = window_text(GetDlgItem(error, TEXT_DIALOG_BODY));
            if (body.find("Unknown keyword") != std::string::npos)
                unknown++;
            too_many = body.find("Too many errors parsing file.") != std::string::npos;
            PostMessageA(error, WM_COMMAND, IDOK, 0);
            for (DWORD start = GetTickCount(); IsWindow(error) && GetTickCount() - start < WAIT_MS;)
                Sleep(20);
        }
        if (!wine_check(unknown == 5 && too_many, "the damaged file is reported (%d bad lines, then the end)",
                        unknown))
            print_windows(&t);
        wine_check(wait_enabled(select), "the selection stays open after the errors");
        PostMessageA(select, WM_COMMAND, IDCANCEL, 0);
        wine_check_int("Cancel then ends the program (exit code)", wait_exit(&t, WAIT_MS), 0);
    }
    finish(&t);
    wine_check_int("identification requests from a damaged file", count_in_log(IDENTIFICATION) - identified, 0);
}

// A failing self test shows its message and ends the program before the
// selection opens.
void test_failing_self_test(const char *which, const char *message)
{
    Tarvo t;
    if (!start_tarvo(&t, "", which))
        return;
    HWND box = find_window(&t, "#32770", nullptr, message);
    HWND select = find_window(&t, "#32770", SELECT_CAPTION, nullptr, 0);
    if (wine_check(box != nullptr && select == nullptr, "%s: \"%s\" shown, no selection", which, message)) {
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        wine_check_int("the failed self test ends the program (exit code)", wait_exit(&t, WAIT_MS), 1);
    } else {
        print_windows(&t);
    }
    finish(&t);
}

// --- in-process: dialogs that cannot be created --------------------------------

int refused = 0;

LRESULT CALLBACK refuse_dialogs(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HCBT_CREATEWND) {
        CBT_CREATEWNDA *create = (CBT_CREATEWNDA *)lparam;
        if (create->lpcs->lpszClass == MAKEINTATOM(32770) ||
            (!IS_INTRESOURCE(create->lpcs->lpszClass) && !strcmp(create->lpcs->lpszClass, "#32770"))) {
            refused++;
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

void test_dialogs_that_cannot_open(HINSTANCE instance)
{
    // An owner that is no longer a window.
    HWND gone = CreateWindowA("STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
    DestroyWindow(gone);
    wine_check_int("continue_cancel_dialog with a destroyed owner", continue_cancel_dialog((UiWindow)gone, "Go on?"),
                   IDCANCEL);
    wine_check_int("run_confirm_dialog with a destroyed owner", run_confirm_dialog(gone, IDD_CONFIRM_STORE),
                   IDCANCEL);

    // Creation refused by the system.
    HHOOK hook = SetWindowsHookExA(WH_CBT, refuse_dialogs, nullptr, GetCurrentThreadId());
    wine_check(hook != nullptr, "creation hook set");
    wine_check_int("continue_cancel_dialog that cannot be created", continue_cancel_dialog(nullptr, "Go on?"),
                   IDCANCEL);
    wine_check_int("run_confirm_dialog that cannot be created", run_confirm_dialog(nullptr, IDD_CONFIRM_STORE),
                   IDCANCEL);
    wine_check_int("select_device_dialog that cannot be created", select_device_dialog(nullptr), 2);
    UnhookWindowsHookEx(hook);
    wine_check(refused >= 3, "every dialog's creation was refused (%d)", refused);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int)
{
    wine_check_start();
    if (!wine_check(getenv("TARVO_SIM_LCF") && getenv("TARVO_SIM_PORT") && getenv("TARVO_SIM_LOG") &&
                        getenv("TARVO_BINARY_DIR"),
                    "run by with_sim.sh from CTest"))
        return wine_check_finish();

    // An argument names the one group to run (for a quick look at one).
    std::string only = command_line ? command_line : "";
    auto run = [&](const char *name) { return only.empty() || only == name; };
    if (run("dialogs"))
        test_dialogs_that_cannot_open(instance);
    if (run("self_tests")) {
        test_failing_self_test("aes", "AES PRNG test failed.");
        test_failing_self_test("hmac", "HMAC test failed.");
    }
    if (run("settings"))
        test_settings_and_salts();
    if (run("command_line"))
        test_command_line_file();
    if (run("damaged"))
        test_damaged_file();
    return wine_check_finish();
}
