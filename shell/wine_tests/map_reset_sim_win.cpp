// The map, reset and chooser dialogs, the chassis window and the console
// dialogs driven under wine against tarvo-sim (am3440-reset: a system reset
// silences the device for 1.5 s, a card reset keeps the card initialising
// for 0.7 s).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "backends/families.h"
#include "core/box.h"
#include "core/card.h"
#include "core/clock.h"
#include "core/device_ops.h"
#include "backends/families.h"
#include "core/models.h"
#include "core/snmp_access.h"
#include "resources/resource.h"
#include "shell/chassis_win.h"
#include "shell/device_config.h"
#include "shell/map_dialogs_win.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "cards/wine_tests/card_popup_drive_win.h"
#include "tests/wine_support/wine_check.h"
#include "transfer/console.h"
#include "transfer/console_win.h"

namespace {

std::string windows_path(const char *unix_path)
{
    std::string path = std::string("Z:") + unix_path;
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::string sim_log()
{
    std::ifstream in(getenv("TARVO_SIM_LOG"));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string text_of(HWND dialog, int id)
{
    char buffer[1024] = "";
    GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
    return buffer;
}

void click(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

// --- Map dialogs ---

int select_map2(HWND dialog, void *)
{
    wine_check_text("Select Map: the active map's label", text_of(dialog, 1037).c_str(), "Map1  (active)");
    wine_check(IsWindowEnabled(GetDlgItem(dialog, 1040)), "AM3440: four maps");
    wine_check(IsWindowVisible(GetDlgItem(dialog, IDCANCEL)) == FALSE, "opened without Cancel");
    CheckRadioButton(dialog, 1037, 1040, 1038);
    return IDOK;
}

int clear_displayed(HWND dialog, void *)
{
    wine_check_text("Clear All Map: displayed label", text_of(dialog, 1038).c_str(), "Map2  (displayed)");
    wine_check(IsDlgButtonChecked(dialog, IDC_MAP_NONE) == BST_CHECKED, "\"none\" checked at start");
    CheckRadioButton(dialog, 1037, 1041, 1038);
    return IDOK;
}

int choose_vc4(HWND dialog, void *)
{
    wine_check_text("chooser caption", [&] {
        static char c[100];
        GetWindowTextA(dialog, c, sizeof c);
        return c;
    }(), "Granularity of AUG 1");
    wine_check(!IsWindowVisible(GetDlgItem(dialog, 1039)), "SONET naming hides AU4-TUG3");
    wine_check(IsDlgButtonChecked(dialog, 1038) == BST_CHECKED, "code 3 checks STS3");
    CheckRadioButton(dialog, 1037, 1040, 1037);
    return IDOK;
}

// --- Resets: the dialog runs on its timers; a watcher closes it at the end ---

struct Watch {
    HWND dialog;
    std::string message, status;
    int ticks;
    int done;
};
Watch watch;

void CALLBACK watch_tick(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (!watch.dialog || !IsWindow(watch.dialog)) {
        KillTimer(nullptr, timer);
        watch.done = 1;
        return;
    }
    watch.message = text_of(watch.dialog, IDC_RESET_MESSAGE);
    watch.status = text_of(watch.dialog, IDC_RESET_STATUS);
    bool complete = watch.status.find("complete.") != std::string::npos;
    if (complete || ++watch.ticks > 600) {
        KillTimer(nullptr, timer);
        watch.done = 1;
        click(watch.dialog, IDCANCEL);
    }
}

SeenDialog confirm;

int start_system_reset(HWND dialog, void *context)
{
    int radio = (int)(INT_PTR)context;
    wine_check(IsWindowEnabled(GetDlgItem(dialog, 1041)), "standby radios enabled (the profile has a standby)");
    wine_check(!IsWindowEnabled(GetDlgItem(dialog, IDOK)), "RESET disabled until a radio is chosen");
    CheckRadioButton(dialog, 1037, 1042, radio);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED), (LPARAM)GetDlgItem(dialog, radio));
    wine_check(IsWindowEnabled(GetDlgItem(dialog, IDOK)), "a radio enables RESET");
    drive_next_dialog(IDOK, &confirm);
    click(dialog, IDOK);
    watch = Watch{dialog, "", "", 0, 0};
    SetTimer(nullptr, 0, 100, watch_tick);
    return 0;
}

struct CardWatch {
    HWND dialog;
    std::string status;
    int saw_initialising;
};
CardWatch card_watch;

void CALLBACK card_watch_tick(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (!card_watch.dialog || !IsWindow(card_watch.dialog)) {
        KillTimer(nullptr, timer);
        return;
    }
    std::string status = text_of(card_watch.dialog, IDC_RESET_STATUS);
    if (status.find("card state: ") != std::string::npos && status.find("working") == std::string::npos)
        card_watch.saw_initialising = 1;
    card_watch.status = status;
}

int start_card_cold(HWND dialog, void *)
{
    wine_check(!IsWindowEnabled(GetDlgItem(dialog, IDC_WARM_RESET)), "cold only: Warm Reset disabled");
    drive_next_dialog(IDOK, &confirm);
    click(dialog, IDC_COLD_RESET);
    card_watch = CardWatch{dialog, "", 0};
    SetTimer(nullptr, 0, 50, card_watch_tick);
    return 0;
}

// --- Consoles ---

std::string started_line;
int record_terminal(const char *line)
{
    started_line = line;
    return 0;
}

// One use of dialog 162: the radios expected at opening (1 On, 0 Off), the
// ones to click (1 On, 0 Off, -1 none), the button pressed, and what the
// device must be sent (the AM3440 writes the switch + 1: 2 on, 1 off).
struct SwitchCase {
    const char *what;
    int shown_telnet, shown_ssh;
    int click_telnet, click_ssh;
    int press;
    int result;
    std::vector<std::string> sets;
};
int drive_switches(HWND dialog, void *context)
{
    const SwitchCase *c = static_cast<const SwitchCase *>(context);
    wine_check_int(c->what, IsDlgButtonChecked(dialog, IDC_TELNET_ON) == BST_CHECKED, c->shown_telnet);
    wine_check_int(c->what, IsDlgButtonChecked(dialog, IDC_TELNET_OFF) == BST_CHECKED, !c->shown_telnet);
    wine_check_int(c->what, IsDlgButtonChecked(dialog, IDC_SSH_ON) == BST_CHECKED, c->shown_ssh);
    wine_check_int(c->what, IsDlgButtonChecked(dialog, IDC_SSH_OFF) == BST_CHECKED, !c->shown_ssh);
    if (c->click_telnet >= 0)
        SendDlgItemMessageA(dialog, c->click_telnet ? IDC_TELNET_ON : IDC_TELNET_OFF, BM_CLICK, 0, 0);
    if (c->click_ssh >= 0)
        SendDlgItemMessageA(dialog, c->click_ssh ? IDC_SSH_ON : IDC_SSH_OFF, BM_CLICK, 0, 0);
    return c->press;
}

int switch_ssh_off(HWND dialog, void *)
{
    wine_check(IsWindowEnabled(GetDlgItem(dialog, IDC_TELNET_ON)), "AM3440: Telnet group enabled");
    wine_check(IsWindowEnabled(GetDlgItem(dialog, IDC_SSH_ON)), "AM3440: SSH group enabled");
    return IDOK;  // nothing changed
}

DWORD fake_query_calls = 0;
DWORD fake_query(WCHAR *buffer, DWORD chars)
{
    fake_query_calls++;
    static const WCHAR names[] = L"AUX\0COM5\0LPT1\0COM6\0com7\0COM12\0";
    if (chars * sizeof(WCHAR) < 16384)
        return ERROR_INSUFFICIENT_BUFFER;
    memcpy(buffer, names, sizeof names);
    return 0;
}
int fake_probe(const WCHAR *name) { return lstrcmpW(name, L"COM6") != 0; }  // COM6 is held open elsewhere

int serial_dialog_check(HWND dialog, void *)
{
    HWND combo = GetDlgItem(dialog, IDC_COM_PORT);
    wine_check_int("COM list", SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
    wine_check_text("stored COM7 absent: the first port shown", text_of(dialog, IDC_COM_PORT).c_str(), "COM5");
    wine_check(IsDlgButtonChecked(dialog, 1039) == BST_CHECKED, "a stored 115200 shows 9600");
    return IDOK;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    const char *lcf = getenv("TARVO_SIM_LCF");
    if (!wine_check(lcf && getenv("TARVO_SIM_LOG"), "run by with_sim.sh"))
        return wine_check_finish();
    tarvo_snmp_startup();
    bind_device_families();  // the model table reaches the families as in the program
    snmp_timing().work_timeout_us = 700000;
    snmp_timing().work_retries = 0;
    ResetTiming &t = reset_timing();
    t.first_tick = 50, t.standby_delay = 300, t.switch_delay = 300, t.comm_delay = 300, t.poll = 200;
    t.first_retry = 200, t.later_retry = 300, t.card_first_poll = 200, t.card_poll = 200;
    t.poll_timeout_us = 300000, t.poll_retries = 0;

    snprintf(device_file_path, sizeof device_file_path, "%s", windows_path(lcf).c_str());
    if (!wine_check(read_device_config(nullptr, &device_config) == 0, "device file read"))
        return wine_check_finish();
    bind_device_families();
    current_box = AM_New_Box(nullptr, &device_config);
    if (!wine_check(current_box != nullptr, "device opened"))
        return wine_check_finish();
    Box *box = current_box;
    const DeviceOps *ops = box->model->ops;
    wine_check(ops->get_controllers(box) == 0 && ops->rescan_cards(box) == 0, "controllers and cards read");

    // Select Map without Cancel, then Clear All Map on the displayed map.
    drive_next_dialog_with(select_map2, nullptr);
    wine_check_int("Select Map: another map", select_map_dialog(nullptr, box, 0), 1);
    wine_check_int("displayed map", box->displayed_map, 2);
    drive_next_dialog_with(clear_displayed, nullptr);
    wine_check_int("Clear All Map on the displayed map", clear_all_map_dialog(nullptr, box), 1);
    wine_check(sim_log().find("1.3.6.1.4.1.823.3448.1.8.5.5.0 INTEGER 2") != std::string::npos,
               "the simulator was told to clear map 2");

    // A chooser.
    ChooserParams chooser = {"Granularity of AUG 1", 0, 0, 3, 0, 1, 1};
    drive_next_dialog_with(choose_vc4, nullptr);
    wine_check_int("chooser OK", chooser_dialog(nullptr, IDD_HO_GRANULARITY, &chooser), 1);
    wine_check_int("chooser code", chooser.code_out, 2);

    // Card Reset of the Q-E1 in slot A: initialising, then working, and the dialog closes itself.
    Card *qe1 = box->cards;
    while (qe1 && qe1->position != 1)
        qe1 = qe1->next;
    if (wine_check(qe1 && qe1->card_type && qe1->card_type->reset, "the Q-E1 can be reset")) {
        drive_next_dialog_with(start_card_cold, nullptr);
        wine_check_int("Card Reset ends with 2", card_reset_dialog(nullptr, box, qe1, "\r\n\r\nreset?", 1), 2);
        wine_check_text("Card Reset confirmation",
                        strstr(confirm.body, "A: Q-E1 - cold reset") ? "found" : confirm.body, "found");
        wine_check(card_watch.saw_initialising, "the card read non-working while it restarted");
        wine_check(sim_log().find("1.3.6.1.4.1.823.3448.21.20.1.5.1.1 INTEGER 1") != std::string::npos,
                   "the Q-E1's reset object was written");
    }

    // System cold reset: the simulator goes silent, then answers again.
    drive_next_dialog_with(start_system_reset, (void *)(INT_PTR)1037);
    int reset = reset_system_dialog(nullptr, box);
    wine_check_int("System Reset: a reset was sent", reset, 1);
    wine_check_text("System Reset: status", watch.status.c_str(), "System cold reset complete.  XCUs synchronized.");
    wine_check_text("System Reset: message", watch.message.c_str(),
                    "\r\nReset complete.\r\n\r\nAnother reset may be performed\r\nor press cancel to exit.");
    wine_check(sim_log().find("1.3.6.1.4.1.823.3448.1.3.5.0 INTEGER 6") != std::string::npos,
               "system cold reset code 6 sent");
    // Working XCU cold reset with a standby: the switch-over (seen through
    // the silence), then synchronisation.
    drive_next_dialog_with(start_system_reset, (void *)(INT_PTR)1039);
    wine_check_int("Working XCU reset: sent", reset_system_dialog(nullptr, box), 1);
    wine_check_text("Working XCU reset: status", watch.status.c_str(),
                    "Working XCU cold reset complete.  XCUs synchronized.");
    wine_check(sim_log().find("1.3.6.1.4.1.823.3448.1.3.5.0 INTEGER 1") != std::string::npos,
               "working XCU cold reset code 1 sent");

    // The chassis window over a plain owner.
    settings_defaults();
    settings.show_chassis = 1;
    register_chassis_class(instance);
    HWND owner = CreateWindowA("STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                               instance, nullptr);
    HWND chassis = create_chassis_window(owner, box);
    if (wine_check(chassis && chassis_window == (UiWindow)chassis, "chassis window created")) {
        char caption[200];
        GetWindowTextA(chassis, caption, sizeof caption);
        std::string expected = std::string(box_host(box)) + " - " + box->sys_name;
        wine_check_text("chassis caption", caption, expected.c_str());
        UpdateWindow(chassis);
        pump_messages();
        wine_check(wine_screenshot("chassis_am3440") == 0, "chassis screenshot");
        SetWindowPos(chassis, nullptr, 120, 130, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        destroy_chassis_window();
        wine_check(chassis_window == nullptr && settings.chassis_x == 120 && settings.chassis_y == 130,
                   "the position is remembered");
    }
    DestroyWindow(owner);

    // Consoles: command lines through the seam; the COM list through fake queries.
    set_terminal_starter(record_terminal);
    wine_check_int("telnet", start_telnet_console("10.1.2.3"), 0);
    wine_check_text("telnet line", started_line.c_str(), "putty -telnet \"10.1.2.3\"");
    started_line.clear();
    SeenDialog refused;
    drive_next_dialog(IDOK, &refused);
    wine_check_int("a host with an option is refused", start_ssh_console(box, "h -proxycmd x"), 1);
    wine_check(started_line.empty() && refused.found, "nothing started, the refusal shown");
    set_com_port_seams(fake_query, fake_probe);
    char com[260] = "COM7";
    uint32_t baud = 115200;
    drive_next_dialog_with(serial_dialog_check, nullptr);
    wine_check_int("serial dialog OK", serial_console_dialog(nullptr, com, sizeof com, &baud), 1);
    wine_check_text("stored port", com, "COM5");
    wine_check_int("stored baud", baud, 9600);
    wine_check_int("the query buffer doubled and stays", (long long)com_query_buffer_bytes(), 16384);
    launch_serial_console(com, baud);
    wine_check_text("serial line", started_line.c_str(), "putty -serial \"COM5\" -sercfg 9600,8,n,1,X");
    set_com_port_seams(nullptr, nullptr);
    set_terminal_starter(nullptr);
    WCHAR found[MAX_PATH];
    wine_check(find_terminal_program("tarvo-no-such-terminal", found, MAX_PATH) == 1, "a missing program is not found");
    // A terminal program planted in the current directory is never picked;
    // one in a PATH folder is, by its full path.
    {
        char temp[MAX_PATH], planted[MAX_PATH], on_path[MAX_PATH], file[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        snprintf(planted, sizeof planted, "%starvo_planted_%lu", temp, GetCurrentProcessId());
        snprintf(on_path, sizeof on_path, "%starvo_path_%lu", temp, GetCurrentProcessId());
        CreateDirectoryA(planted, nullptr);
        CreateDirectoryA(on_path, nullptr);
        snprintf(file, sizeof file, "%s\\tarvoterm.exe", planted);
        CloseHandle(CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        char old_dir[MAX_PATH];
        GetCurrentDirectoryA(sizeof old_dir, old_dir);
        SetCurrentDirectoryA(planted);
        char old_path[8192] = "";
        GetEnvironmentVariableA("PATH", old_path, sizeof old_path);
        std::string path = std::string(".;") + old_path;
        SetEnvironmentVariableA("PATH", path.c_str());
        wine_check(find_terminal_program("tarvoterm", found, MAX_PATH) == 1, "not from the current directory");
        snprintf(file, sizeof file, "%s\\tarvoterm.exe", on_path);
        CloseHandle(CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        path = std::string(on_path) + ";" + old_path;
        SetEnvironmentVariableA("PATH", path.c_str());
        char found_narrow[MAX_PATH] = "";
        int r = find_terminal_program("tarvoterm", found, MAX_PATH);
        if (r == 0)
            WideCharToMultiByte(CP_UTF8, 0, found, -1, found_narrow, sizeof found_narrow, nullptr, nullptr);
        wine_check(r == 0 && lstrcmpiA(found_narrow, file) == 0, "found in the PATH folder: %s", found_narrow);
        SetEnvironmentVariableA("PATH", old_path);
        SetCurrentDirectoryA(old_dir);
        DeleteFileA(file);
        snprintf(file, sizeof file, "%s\\tarvoterm.exe", planted);
        DeleteFileA(file);
        RemoveDirectoryA(planted);
        RemoveDirectoryA(on_path);
    }

    // Telnet/SSH Management: nothing changed, nothing written.
    size_t sets_before = 0;
    {
        std::string log = sim_log();
        for (size_t at = 0; (at = log.find(" SET ", at)) != std::string::npos; at++)
            sets_before++;
    }
    drive_next_dialog_with(switch_ssh_off, nullptr);
    wine_check_int("Telnet/SSH OK", telnet_ssh_dialog(nullptr, box), 1);
    size_t sets_after = 0;
    {
        std::string log = sim_log();
        for (size_t at = 0; (at = log.find(" SET ", at)) != std::string::npos; at++)
            sets_after++;
    }
    wine_check_int("no SET when nothing changed", (long long)sets_after, (long long)sets_before);
    // Changes are written, Telnet first, and read back at the next opening
    // (the simulator starts with Telnet on and SSH off).
    log_path = getenv("TARVO_SIM_LOG");
    new_sets();
    const SwitchCase switch_cases[] = {
        {"Telnet off, SSH on", 1, 0, 0, 1, IDOK, 1, {"1.23.4.0 1", "1.23.5.0 2"}},
        {"SSH off only", 0, 1, -1, 0, IDOK, 1, {"1.23.5.0 1"}},
        {"both on, cancelled", 0, 0, 1, 1, IDCANCEL, 2, {}},
        {"Telnet on only", 0, 0, 1, -1, IDOK, 1, {"1.23.4.0 2"}},
    };
    for (const SwitchCase &c : switch_cases) {
        drive_next_dialog_with(drive_switches, (void *)&c);
        wine_check_int(c.what, telnet_ssh_dialog(nullptr, box), c.result);
        std::vector<std::string> got = new_sets();
        std::string joined;
        for (const std::string &s : got)
            joined += s + "; ";
        wine_check(got == c.sets, "%s: writes exactly %s", c.what, joined.c_str());
    }
    wine_check_int("no device: no dialog", telnet_ssh_dialog(nullptr, nullptr), 2);

    free_box(box);
    current_box = nullptr;
    return wine_check_finish();
}
