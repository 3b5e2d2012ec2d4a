// The Transfer menu through the main window against tarvo-sim, whose
// simulated AM3440-A fetches and sends files with its own TFTP client
// (scripts/with_sim.sh with TARVO_SIM_TFTP=1): the items follow what the
// family offers; "Get Current XCU Configuration" brings the device's file
// into the chosen file through the built-in server and its status window;
// "Send Current XCU Configuration" sends it back, and its finish re-reads
// the device and marks the map modified; the server is released after each.
//
// Run with TARVO_TRANSFER_DEVICE=r9500i against a simulated R9500I-VOD of
// some firmware (TARVO_EXPECT_SFTP and TARVO_EXPECT_NETWORK say what that
// firmware offers), the commands' dialogs are driven one by one: the
// network-settings item follows the firmware; dialog 283 refuses with its
// texts and keeps what Continue stored; dialog 284 proposes the name, does
// nothing on an empty one and sends the typed one; the firmware commands
// show what the device reports and send nothing on Cancel; the protocol is
// written before every transfer exactly when the firmware has SFTP.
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
#include <vector>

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
#include "resources/transfer_ids.h"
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

// --- The R9500I-VOD run: dialogs driven one by one -------------------------

const char *const P = "1.3.6.1.4.1.3399.9505";

// The request log's SETs from line `from` on, each "OID VALUE" with the
// device's P cut to "P".
std::vector<std::string> sets_from(size_t from)
{
    std::ifstream in(getenv("TARVO_SIM_LOG"));
    std::string line;
    std::vector<std::string> out;
    for (size_t n = 0; std::getline(in, line); n++) {
        if (n < from)
            continue;
        std::istringstream fields(line);
        std::string seq, pdu, id, version, security, context, oid;
        fields >> seq >> pdu >> id >> version >> security >> context >> oid;
        if (pdu != "SET")
            continue;
        if (oid.rfind(P, 0) == 0)
            oid = "P" + oid.substr(strlen(P));
        std::string value;
        std::getline(fields, value);
        out.push_back(oid + value);
    }
    return out;
}

size_t log_lines()
{
    std::ifstream in(getenv("TARVO_SIM_LOG"));
    std::string line;
    size_t n = 0;
    while (std::getline(in, line))
        n++;
    return n;
}

int index_of(const std::vector<std::string> &sets, const std::string &prefix)
{
    for (size_t i = 0; i < sets.size(); i++)
        if (sets[i].rfind(prefix, 0) == 0)
            return (int)i;
    return -1;
}

int count_of(const std::vector<std::string> &sets, const std::string &prefix)
{
    int n = 0;
    for (const std::string &s : sets)
        n += s.rfind(prefix, 0) == 0;
    return n;
}

std::string joined(const std::vector<std::string> &sets)
{
    std::string out;
    for (const std::string &s : sets)
        out += s + "; ";
    return out;
}

// One dialog of a command: what to set in it, what to press, and what was
// seen when it showed.
struct Step {
    const char *caption;  // expected caption (its beginning)
    int mode = -1;        // dialog 283: the radio to check
    const char *host = nullptr, *user = nullptr, *password = nullptr;  // dialog 283's edits
    const char *name = nullptr;                                       // dialog 284's edit
    int press = IDOK;
    const char *expect = nullptr;  // a text dialog's whole text
    std::string seen_caption, body, title, edit;
    bool sftp_radios = false;  // dialog 283: both SFTP radios enabled
};

struct Script {
    std::vector<Step> steps;
    size_t at = 0;
};

std::string item_text(HWND dialog, int id) { return text_of(GetDlgItem(dialog, id)); }

int script_action(HWND dialog, void *context)
{
    Script *s = (Script *)context;
    Step &step = s->steps[s->at++];
    step.seen_caption = text_of(dialog);
    step.body = item_text(dialog, 1022);
    if (GetDlgItem(dialog, IDC_FTC_MODE_LOCAL_SFTP)) {
        step.sftp_radios = IsWindowEnabled(GetDlgItem(dialog, IDC_FTC_MODE_LOCAL_SFTP)) &&
                           IsWindowEnabled(GetDlgItem(dialog, IDC_FTC_MODE_REMOTE_SFTP));
        if (step.mode >= 0)
            CheckRadioButton(dialog, IDC_FTC_MODE_EMBEDDED, IDC_FTC_MODE_REMOTE_SFTP, IDC_FTC_MODE_EMBEDDED + step.mode);
        if (step.host)
            SetDlgItemTextA(dialog, IDC_FTC_HOST, step.host);
        if (step.user)
            SetDlgItemTextA(dialog, IDC_FTC_USER, step.user);
        if (step.password)
            SetDlgItemTextA(dialog, IDC_FTC_PASSWORD, step.password);
    }
    if (GetDlgItem(dialog, IDC_RFN_NAME)) {
        step.title = item_text(dialog, IDC_RFN_TITLE);
        step.edit = item_text(dialog, IDC_RFN_NAME);
        if (step.name)
            SetDlgItemTextA(dialog, IDC_RFN_NAME, step.name);
    }
    if (HWND list = GetDlgItem(dialog, 1018)) {  // Choose Card: its first line
        char line[256] = "";
        if (SendMessageA(list, LB_GETTEXT, 0, (LPARAM)line) != LB_ERR)
            step.body = line;
    }
    if (s->at < s->steps.size())
        drive_next_dialog_with(script_action, s);
    return step.press;
}

bool script_done(Script *s) { return s->at == s->steps.size(); }
Script *running_script;
bool running_done() { return script_done(running_script); }

// A text dialog's body: its text after the first line (the caption's).
std::string body_of(const char *text) { return strchr(text, '\n'); }

// Posts the menu command and drives its dialogs; each step's caption (and
// a text dialog's text) is checked.
void run_script(const char *what, int command, Script &s)
{
    running_script = &s;
    drive_next_dialog_with(script_action, &s);
    PostMessageA((HWND)main_window, WM_COMMAND, command, 0);
    wine_check(pump_until(running_done, 30000), "%s: every dialog showed", what);
    pump_for(300);
    for (size_t i = 0; i < s.at; i++) {
        const Step &step = s.steps[i];
        wine_check(step.seen_caption.rfind(step.caption, 0) == 0, "%s: dialog %zu is \"%s\" (\"%s\")", what, i + 1,
                   step.caption, step.seen_caption.c_str());
        if (step.expect)
            wine_check_text(what, step.body.c_str(), body_of(step.expect).c_str());
    }
}

Step shown(const char *caption, const char *text, int press = IDOK)
{
    Step s{caption};
    s.expect = text;
    s.press = press;
    return s;
}

Step error(const char *text) { return shown("Error", text); }

// True when the command left no dialog of its own open; one that was left
// open (the check then fails) is cancelled so the next command can run.
bool no_dialog_open()
{
    bool none = true;
    for (int i = 0; i < 10; i++) {
        HWND left = FindWindowW(L"#32770", L"File Transfer Configuration");
        if (!left)
            left = FindWindowW(L"#32770", L"Enter Remote Filename");
        if (!left)
            break;
        none = false;
        PostMessageA(left, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        pump_for(300);
    }
    return none;
}

void set_mode(int mode, const char *host, const char *user, const char *password)
{
    file_transfer_config.mode = mode;
    snprintf(file_transfer_config.remote_host, sizeof file_transfer_config.remote_host, "%s", host);
    snprintf(file_transfer_config.sftp_user, sizeof file_transfer_config.sftp_user, "%s", user);
    snprintf(file_transfer_config.sftp_password, sizeof file_transfer_config.sftp_password, "%s", password);
}

const char *const host_invalid = "Error\r\n\r\n\r\nRemote Host IP Address is invalid.";
const char *const no_sftp = "Error\r\n\r\n\r\nThe current device does not support SFTP transfers.\r\nPlease choose a "
                            "TFTP transfer method.";
const char *const need_user = "Error\r\n\r\n\r\nSFTP requires a username.";
const char *const need_password = "Error\r\n\r\n\r\nSFTP requires a password.";

Step config(int mode, const char *host, const char *user, const char *password, int press = IDOK)
{
    Step s{"File Transfer Configuration"};
    s.mode = mode;
    s.host = host;
    s.user = user;
    s.password = password;
    s.press = press;
    return s;
}

Step remote_name(const char *name, int press = IDOK)
{
    Step s{"Enter Remote Filename"};
    s.name = name;
    s.press = press;
    return s;
}

Step pressing(const char *caption, int press)
{
    Step s{caption};
    s.press = press;
    return s;
}

// Dialog 283's Continue checks, in their order, each keeping the dialog
// open; Cancel then leaves what the last Continue stored.
void continue_checks(bool sftp)
{
    size_t from = log_lines();
    Script s;
    if (sftp) {
        set_mode(TRANSFER_REMOTE_TFTP, "127.0.0.1", "", "");
        s.steps = {config(TRANSFER_REMOTE_TFTP, "", nullptr, nullptr), error(host_invalid),
                   config(TRANSFER_REMOTE_SFTP, "no-such-host.invalid", "", ""), error(host_invalid),
                   config(TRANSFER_REMOTE_SFTP, "127.0.0.1", "", "x"), error(need_user),
                   config(TRANSFER_LOCAL_SFTP, "", "backup", ""), error(need_password),
                   config(TRANSFER_LOCAL_SFTP, nullptr, "", "tarvo"), error(need_user),
                   config(-1, nullptr, nullptr, nullptr, IDCANCEL)};
        run_script("dialog 283", 32796, s);
        wine_check(s.steps[0].sftp_radios, "dialog 283: the SFTP modes are offered");
        wine_check_int("dialog 283: the refused mode was stored", file_transfer_config.mode, TRANSFER_LOCAL_SFTP);
        wine_check_text("dialog 283: the refused texts were stored", file_transfer_config.sftp_password, "tarvo");
    } else {
        // A stored SFTP mode opens checked but cannot be continued.
        set_mode(TRANSFER_LOCAL_SFTP, "127.0.0.1", "backup", "tarvo");
        s.steps = {config(-1, nullptr, nullptr, nullptr), error(no_sftp),
                   config(TRANSFER_REMOTE_SFTP, "", nullptr, nullptr), error(no_sftp),
                   config(TRANSFER_REMOTE_TFTP, "", nullptr, nullptr), error(host_invalid),
                   config(-1, nullptr, nullptr, nullptr, IDCANCEL)};
        run_script("dialog 283 without SFTP", 32796, s);
        wine_check(!s.steps[0].sftp_radios, "dialog 283: the SFTP modes are disabled");
        wine_check_int("dialog 283: the refused mode was stored", file_transfer_config.mode, TRANSFER_REMOTE_TFTP);
    }
    wine_check(no_dialog_open(), "dialog 283: Cancel ended the command");
    wine_check(sets_from(from).empty(), "dialog 283: nothing was sent (%s)", joined(sets_from(from)).c_str());
}

// A remote transfer through dialog 284; the protocol objects are written
// before the start exactly when the firmware has SFTP.
void remote_transfers(bool sftp)
{
    size_t from = log_lines();
    set_mode(TRANSFER_REMOTE_TFTP, "127.0.0.1", "", "");
    Script s;
    s.steps = {config(-1, nullptr, nullptr, nullptr), remote_name(""), remote_name("cfg/remote.cfg")};
    run_script("remote TFTP", 32796, s);
    wine_check_text("dialog 284: the command's title", s.steps[1].title.c_str(), "Save Configuration File As");
    wine_check_text("dialog 284: the proposed name", s.steps[1].edit.c_str(), "device.cfg");
    wine_check_text("dialog 284: OK with no name keeps it open", s.steps[2].edit.c_str(), "");
    finish_status(L"Get Current Config");
    std::vector<std::string> sets = sets_from(from);
    int start = index_of(sets, "P.1.11.4.0 INTEGER 1");
    wine_check(start >= 0, "the transfer was started (%s)", joined(sets).c_str());
    wine_check(index_of(sets, "P.1.11.2.0 STRING \"cfg/remote.cfg\"") >= 0, "the device was sent the typed name");
    int protocol = index_of(sets, "P.1.11.11.0 INTEGER 1");
    if (sftp)
        wine_check(protocol >= 0 && protocol < start, "TFTP was chosen on the device before the start (%s)",
                   joined(sets).c_str());
    else
        wine_check(count_of(sets, "P.1.11.11.0") + count_of(sets, "P.1.11.12.0") + count_of(sets, "P.1.11.13.0") == 0,
                   "without SFTP the protocol objects are never written (%s)", joined(sets).c_str());

    // Cancel in dialog 284: the remembered folder is proposed, nothing is sent.
    from = log_lines();
    Script c;
    c.steps = {config(-1, nullptr, nullptr, nullptr), remote_name(nullptr, IDCANCEL)};
    run_script("dialog 284 cancelled", 32797, c);
    wine_check_text("dialog 284: the open command's title", c.steps[1].title.c_str(), "Open Configuration File");
    wine_check_text("dialog 284: the remembered folder", c.steps[1].edit.c_str(), "cfg/");
    wine_check(no_dialog_open(), "dialog 284: Cancel ended the command");
    wine_check(sets_from(from).empty(), "dialog 284: nothing was sent on Cancel (%s)", joined(sets_from(from)).c_str());

    if (!sftp)
        return;
    // SFTP: the protocol, the user and the password go first, every time.
    from = log_lines();
    set_mode(TRANSFER_REMOTE_SFTP, "127.0.0.1", "backup", "tarvo");
    Script f;
    f.steps = {config(-1, nullptr, nullptr, nullptr), remote_name("second.cfg")};
    run_script("remote SFTP", 32796, f);
    finish_status(L"Get Current Config");
    sets = sets_from(from);
    start = index_of(sets, "P.1.11.4.0 INTEGER 1");
    protocol = index_of(sets, "P.1.11.11.0 INTEGER 2");
    wine_check(start >= 0 && protocol >= 0 && protocol < start, "SFTP was chosen before the start (%s)",
               joined(sets).c_str());
    wine_check(index_of(sets, "P.1.11.12.0 STRING \"backup\"") >= 0, "the SFTP user was sent");
    wine_check(index_of(sets, "P.1.11.13.0") >= 0, "the SFTP password was sent");
}

// The firmware commands show what the device reports; Cancel sends nothing
// and opens nothing more, Continue goes on to dialog 283.
void firmware_confirmations()
{
    size_t from = log_lines();
    Script no;
    const char *mainboard = "*Current Mainboard Firmware\r\n\r\n\r\nV2.8.1\r\n\r\nProceed with transfer?\r\n";
    no.steps = {shown("Current Mainboard Firmware", mainboard, IDCANCEL)};
    run_script("mainboard firmware, Cancel", 32798, no);
    pump_for(500);
    wine_check(no_dialog_open(), "mainboard firmware: Cancel opens nothing more");

    Script yes;
    yes.steps = {shown("Current Mainboard Firmware", mainboard), config(-1, nullptr, nullptr, nullptr, IDCANCEL)};
    run_script("mainboard firmware, Continue", 32798, yes);

    struct Card {
        int command;
        const char *caption;
        const char *format;
    } cards[] = {
        {32799, "Current Card Firmware", "*Current Card Firmware\r\n\r\n%s\r\n\r\nProceed with transfer?\r\n"},
        {32818, "Card Hardware Info",
         "*Card Hardware Info\r\n\r\n%s\r\n\r\nNote: Unless otherwise instructed, new card firmware\r\nshould be "
         "installed before installing new FPGA code.\r\n\r\nProceed with transfer of FPGA code?\r\n"},
    };
    for (const Card &c : cards) {
        Script s;
        s.steps = {pressing("Choose Card", IDOK), pressing(c.caption, IDCANCEL)};
        run_script(c.caption, c.command, s);
        // The chooser's line ends with the text the confirmation shows.
        size_t dash = s.steps[0].body.find(" - ");
        std::string reported = dash == std::string::npos ? "<none>" : s.steps[0].body.substr(dash + 3);
        wine_check(!reported.empty() && reported != "<none>", "%s: the chooser shows the card's text (%s)", c.caption,
                   s.steps[0].body.c_str());
        char text[1024];
        snprintf(text, sizeof text, c.format, reported.c_str());
        wine_check_text(c.caption, s.steps[1].body.c_str(), body_of(text).c_str());
        pump_for(500);
        wine_check(no_dialog_open(), "%s: Cancel opens nothing more", c.caption);
    }
    wine_check(sets_from(from).empty(), "the firmware commands sent nothing (%s)", joined(sets_from(from)).c_str());
}

void r9500i_run(HMENU menu)
{
    bool sftp = atoi(getenv("TARVO_EXPECT_SFTP") ? getenv("TARVO_EXPECT_SFTP") : "0") == 1;
    bool network = atoi(getenv("TARVO_EXPECT_NETWORK") ? getenv("TARVO_EXPECT_NETWORK") : "0") == 1;
    wine_check(grayed(menu, 32822) == !network, "\"Send Current XCU Configuration with Network Settings\" %s",
               network ? "enabled" : "greyed");
    wine_check(!grayed(menu, 32796) && !grayed(menu, 32797), "the configuration items are enabled");
    const char *part = getenv("TARVO_TRANSFER_PART");
    if (part && strcmp(part, "firmware") == 0) {  // a device with cards that take FPGA images
        firmware_confirmations();
        return;
    }
    continue_checks(sftp);
    remote_transfers(sftp);
}
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    const char *lcf = getenv("TARVO_SIM_LCF");
    const char *tftp_port = getenv("TARVO_SIM_TFTP_PORT");
    const char *log = getenv("TARVO_SIM_LOG");
    const char *device = getenv("TARVO_TRANSFER_DEVICE");
    bool r9500i = device && strcmp(device, "r9500i") == 0;
    if (!wine_check(lcf && log && (tftp_port || r9500i), "run by with_sim.sh (with TARVO_SIM_TFTP=1 for the AM3440)"))
        return wine_check_finish();
    std::string dir(log);
    dir = dir.substr(0, dir.rfind('/'));
    tftp_server_port = (uint16_t)(tftp_port ? atoi(tftp_port) : 0);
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
    if (r9500i) {
        stop_dialog_answerer();
        r9500i_run(menu);
        PostMessageA(window, WM_CLOSE, 0, 0);
        program_message_loop();
        program_shutdown();
        return wine_check_finish();
    }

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
