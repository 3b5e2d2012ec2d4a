// The map, reset and chooser dialogs, the chassis window and the console
// dialogs driven under wine against tarvo-sim (am3440-reset: a system reset
// silences the device for 1.5 s, a card reset keeps the card initialising
// for 0.7 s); then the same device opened by the main window, whose map,
// reset and view commands and transfer follow-ups are sent to its window
// procedure and checked by the request log, its flags, menu and texts.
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
#include "shell/main_commands_win.h"
#include "shell/main_logic.h"
#include "shell/map_dialogs_win.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "shell/startup_win.h"
#include "tests/wine_support/sim_drive.h"
#include "cards/wine_tests/card_popup_drive_win.h"
#include "tests/wine_support/wine_check.h"
#include "transfer/console.h"
#include "transfer/console_win.h"

namespace {

// Wine shows the Unix root as drive Z:, so an absolute path such as "/tmp/a.lcf" becomes
// "Z:\tmp\a.lcf". A relative path would not gain the backslash that must follow the drive.
std::string windows_path(const char *unix_path)
{
    std::string path = std::string("Z:") + unix_path;
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// Reads the whole log afresh at each call, so a result covers everything since the log was last
// truncated. A log that cannot be opened reads as empty. WinMain checks that the variable is set
// before anything calls this.
std::string sim_log()
{
    std::ifstream in(getenv("TARVO_SIM_LOG"));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Text longer than 1023 characters is cut, and a control id the dialog does not have gives an
// empty string.
std::string text_of(HWND dialog, int id)
{
    char buffer[1024] = "";
    GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
    return buffer;
}

// Posts the click instead of sending it: the caller gets to finish its own setup, such as its
// watcher state and timer, before the dialog handles the button and opens a nested confirmation.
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
    // Radios 1037 to 1040 stand for maps 1 to 4, so 1038 picks Map2. The value returned by a
    // callback like this one is the button that closes the dialog.
    CheckRadioButton(dialog, 1037, 1040, 1038);
    return IDOK;
}

int clear_displayed(HWND dialog, void *)
{
    wine_check_text("Clear All Map: displayed label", text_of(dialog, 1038).c_str(), "Map2  (displayed)");
    wine_check(IsDlgButtonChecked(dialog, IDC_MAP_NONE) == BST_CHECKED, "\"none\" checked at start");
    // The range reaches 1041, the "none" radio, so that checking 1038 also unchecks "none", which
    // was on when the dialog opened.
    CheckRadioButton(dialog, 1037, 1041, 1038);
    return IDOK;
}

int choose_vc4(HWND dialog, void *)
{
    wine_check_text("chooser caption", [&] {
        // The buffer is static because the lambda returns a pointer to it, which must still be
        // valid when wine_check_text reads it.
        static char c[100];
        GetWindowTextA(dialog, c, sizeof c);
        return c;
    }(), "Granularity of AUG 1");
    wine_check(!IsWindowVisible(GetDlgItem(dialog, 1039)), "SONET naming hides AU4-TUG3");
    wine_check(IsDlgButtonChecked(dialog, 1038) == BST_CHECKED, "code 3 checks STS3");
    // Code 3 came in with radio 1038 checked; moving to 1037 makes the chooser hand back code 2,
    // which WinMain checks in code_out.
    CheckRadioButton(dialog, 1037, 1040, 1037);
    return IDOK;
}

// --- Resets: the dialog runs on its timers; a watcher closes it at the end ---

struct Watch {
    HWND dialog;
    std::string message, status;
    // Counts the ticks on which the reset was still incomplete, as the limit for watch_tick.
    int ticks;
    int done;
};
Watch watch;

// A thread timer callback: it is called while the dialog's own modal loop dispatches messages, so
// the reset is observed without a second thread. It copies the texts at each tick because the
// controls are gone once the dialog closes.
void CALLBACK watch_tick(HWND, UINT, UINT_PTR timer, DWORD)
{
    // If the dialog has closed by itself, the timer must still be stopped, or it would go on
    // firing into later dialogs.
    if (!watch.dialog || !IsWindow(watch.dialog)) {
        KillTimer(nullptr, timer);
        watch.done = 1;
        return;
    }
    watch.message = text_of(watch.dialog, IDC_RESET_MESSAGE);
    watch.status = text_of(watch.dialog, IDC_RESET_STATUS);
    bool complete = watch.status.find("complete.") != std::string::npos;
    // At 100 ms a tick, 600 ticks are about 60 seconds. After that the dialog is cancelled even if
    // incomplete, so a reset that hangs shows up as a wrong status text instead of blocking the
    // run.
    if (complete || ++watch.ticks > 600) {
        KillTimer(nullptr, timer);
        watch.done = 1;
        click(watch.dialog, IDCANCEL);
    }
}

// What the latest reset confirmation showed. Both reset starters write here, so a test has to read
// it before starting the next reset.
SeenDialog confirm;

// The context carries the radio id as a number, not a pointer. The checks in WinMain and
// reset_commands tie the ids to the codes written: 1037 sends 6, 1038 sends 4 and 1039 sends 1.
int start_system_reset(HWND dialog, void *context)
{
    int radio = (int)(INT_PTR)context;
    wine_check(IsWindowEnabled(GetDlgItem(dialog, 1041)), "standby radios enabled (the profile has a standby)");
    wine_check(!IsWindowEnabled(GetDlgItem(dialog, IDOK)), "RESET disabled until a radio is chosen");
    CheckRadioButton(dialog, 1037, 1042, radio);
    // CheckRadioButton changes the marks without notifying the dialog, so the click notification
    // is sent by hand; without it RESET would stay disabled.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED), (LPARAM)GetDlgItem(dialog, radio));
    wine_check(IsWindowEnabled(GetDlgItem(dialog, IDOK)), "a radio enables RESET");
    // Armed before the click, because the confirmation opens while the dialog is handling the
    // RESET button.
    drive_next_dialog(IDOK, &confirm);
    click(dialog, IDOK);
    watch = Watch{dialog, "", "", 0, 0};
    // With no window given, Windows ignores the id 0 and makes a new one. That id arrives as the
    // timer argument of watch_tick, which uses it to stop the timer.
    SetTimer(nullptr, 0, 100, watch_tick);
    // 0 presses no button: the dialog stays open, runs on its own timers and is closed later by
    // watch_tick.
    return 0;
}

struct CardWatch {
    HWND dialog;
    std::string status;
    // Latched once a card state other than working has been seen, since the final status no longer
    // shows that the card was ever down.
    int saw_initialising;
};
CardWatch card_watch;

// Unlike watch_tick, this one presses nothing: Card Reset is expected to close by itself. The
// timer ends at the first tick that finds the dialog gone.
void CALLBACK card_watch_tick(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (!card_watch.dialog || !IsWindow(card_watch.dialog)) {
        KillTimer(nullptr, timer);
        return;
    }
    std::string status = text_of(card_watch.dialog, IDC_RESET_STATUS);
    // Both parts are needed: without the "card state: " test, a status shown before the first poll
    // would already count as a card that is not working.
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
    // Sampling every 50 ms is finer than the 200 ms card poll set in WinMain, so a state shown
    // from one poll to the next is not missed.
    SetTimer(nullptr, 0, 50, card_watch_tick);
    return 0;
}

// --- Consoles ---

std::string started_line;
int record_terminal(const char *line)
{
    // Keeps the command line in place of starting a process; returning 0 reports success to the
    // console code.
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
    // The dialog's return value: 1 after OK, 2 after Cancel.
    int result;
    std::vector<std::string> sets;
};
// Checks both radios of each pair, so that a pair with both marks or with none is caught too. The
// comparison gives 0 or 1, which matches the shown fields directly.
int drive_switches(HWND dialog, void *context)
{
    const SwitchCase *c = static_cast<const SwitchCase *>(context);
    wine_check_int(c->what, IsDlgButtonChecked(dialog, IDC_TELNET_ON) == BST_CHECKED, c->shown_telnet);
    wine_check_int(c->what, IsDlgButtonChecked(dialog, IDC_TELNET_OFF) == BST_CHECKED, !c->shown_telnet);
    wine_check_int(c->what, IsDlgButtonChecked(dialog, IDC_SSH_ON) == BST_CHECKED, c->shown_ssh);
    wine_check_int(c->what, IsDlgButtonChecked(dialog, IDC_SSH_OFF) == BST_CHECKED, !c->shown_ssh);
    // BM_CLICK acts as a real press and notifies the dialog, which CheckRadioButton would not do.
    // A value of -1 leaves the pair alone, to show that an untouched switch is not written.
    if (c->click_telnet >= 0)
        SendDlgItemMessageA(dialog, c->click_telnet ? IDC_TELNET_ON : IDC_TELNET_OFF, BM_CLICK, 0, 0);
    if (c->click_ssh >= 0)
        SendDlgItemMessageA(dialog, c->click_ssh ? IDC_SSH_ON : IDC_SSH_OFF, BM_CLICK, 0, 0);
    return c->press;
}

// Presses OK without touching a radio. WinMain counts the SET lines in the log before and after,
// to show that an unchanged dialog writes nothing.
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
    // A list of names each ended by a null. The last written null together with the literal's own
    // makes the double null that closes the list, and sizeof includes both.
    static const WCHAR names[] = L"AUX\0COM5\0LPT1\0COM6\0com7\0COM12\0";
    // Refuses fewer than 8192 characters (16384 bytes), so the caller must enlarge its buffer and
    // ask again; WinMain then checks that the buffer ended at exactly 16384 bytes.
    if (chars * sizeof(WCHAR) < 16384)
        return ERROR_INSUFFICIENT_BUFFER;
    memcpy(buffer, names, sizeof names);
    return 0;
}
// Nonzero means the port can be offered.
int fake_probe(const WCHAR *name) { return lstrcmpW(name, L"COM6") != 0; }  // COM6 is held open elsewhere

int serial_dialog_check(HWND dialog, void *)
{
    HWND combo = GetDlgItem(dialog, IDC_COM_PORT);
    // Of the six names given, AUX and LPT1 are no COM ports, COM6 is refused by the probe, and the
    // next check expects COM7 to be absent, which leaves COM5 and COM12.
    wine_check_int("COM list", SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
    wine_check_text("stored COM7 absent: the first port shown", text_of(dialog, IDC_COM_PORT).c_str(), "COM5");
    // A rate of 115200 falls back to 9600 here, and since the dialog is left with OK, WinMain
    // expects 9600 to be stored as well.
    wine_check(IsDlgButtonChecked(dialog, 1039) == BST_CHECKED, "a stored 115200 shows 9600");
    return IDOK;
}

// --- The same commands through the main window ---

const char am3440_prefix[] = "1.3.6.1.4.1.823.3448";

// Reads the state from the live menu of the main window, so it needs that window to exist.
bool grayed(int id) { return (GetMenuState(GetMenu((HWND)main_window), id, MF_BYCOMMAND) & MF_GRAYED) != 0; }
bool checked(int id) { return (GetMenuState(GetMenu((HWND)main_window), id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
std::string sets() { return joined(log_sets(getenv("TARVO_SIM_LOG"), am3440_prefix)); }
std::string window_text(HWND window) { return text_of(window); }

// Runs the message loop until the device chain that the last command
// started has finished with a map view (or time runs out).
bool pump_until_chain_done(int limit_ms = 60000)
{
    // The elapsed time comes from an unsigned difference, which stays right when the tick counter
    // wraps to 0.
    DWORD start = GetTickCount();
    while ((int)(GetTickCount() - start) < limit_ms) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Tested after the queue is drained, since the chain may advance through messages. If a
        // command started no chain, the old view satisfies this at once, so callers also check
        // that the view they saved is gone.
        if (!chain_is_running && current_box && map_view_window)
            return true;
        Sleep(10);
    }
    return false;
}

// Returns when the window procedure has handled the command, including the dialogs it runs, so any
// answer has to be armed before the call.
void command(int id) { SendMessageA((HWND)main_window, WM_COMMAND, id, 0); }

// A map dialog answered with map n (0: Cancel); the label of radio 1037 + n - 1 is kept.
struct MapAnswer {
    // 1 to 4 choose a map, 5 chooses "none" where the dialog has it, and 0 cancels.
    int n;
    std::string label;
    int cancel_shown;
};
int answer_map_dialog(HWND dialog, void *context)
{
    auto *a = (MapAnswer *)context;
    // Recorded before the answer is chosen, so that a cancelled dialog reports it too.
    a->cancel_shown = IsWindowVisible(GetDlgItem(dialog, IDCANCEL)) != 0;
    if (!a->n)
        return IDCANCEL;
    // The map number added to 1036 gives its radio: n = 2 reads and checks 1038, and n = 5 gives
    // 1041, "none".
    a->label = text_of(dialog, 1036 + a->n);
    CheckRadioButton(dialog, 1037, 1041, 1036 + a->n);
    return IDOK;
}

// What Card Reset showed when it opened; it is left with Cancel.
struct CardResetSeen {
    int found;
    std::string prompt;
    int warm_enabled;
    int cold_enabled;
};
int read_card_reset(HWND dialog, void *context)
{
    auto *seen = (CardResetSeen *)context;
    // Stays 0 if the dialog does not open, which tells that case apart from a dialog with both
    // buttons disabled.
    seen->found = 1;
    seen->prompt = text_of(dialog, IDC_RESET_MESSAGE);
    seen->warm_enabled = IsWindowEnabled(GetDlgItem(dialog, IDC_WARM_RESET)) != 0;
    seen->cold_enabled = IsWindowEnabled(GetDlgItem(dialog, IDC_COLD_RESET)) != 0;
    return IDCANCEL;
}
// Choose Card: the line of slot A chosen, Card Reset read next.
int choose_slot_a(HWND dialog, void *context)
{
    HWND list = GetDlgItem(dialog, IDC_CARD_LIST);
    int count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; i++) {
        char line[256] = "";
        SendMessageA(list, LB_GETTEXT, i, (LPARAM)line);
        // Lines begin with the slot letter, so three characters are enough to find slot A wherever
        // it stands in the list.
        if (strncmp(line, "A: ", 3) == 0) {
            SendMessageA(list, LB_SETCURSEL, i, 0);
            // Card Reset opens after this dialog closes, so its reader is armed before IDOK is
            // returned. The context passes through untouched: it is the CardResetSeen of the
            // caller.
            drive_next_dialog_with(read_card_reset, context);
            return IDOK;
        }
    }
    // Cancelling here keeps the run going; Card Reset does not open, so the caller's found field
    // stays 0 and its check fails too.
    wine_check(false, "Choose Card lists the card of slot A");
    return IDCANCEL;
}

// The progress popup of Read All Cross-Connects, seen from a thread timer
// while the reading pumps messages.
struct ReadingSeen {
    int popup_seen;
    int main_disabled;
    std::string caption;
};
ReadingSeen reading;
// Records the popup at its first sighting only, so the caption and the disabled state belong to
// the same moment. It can run only because the reading dispatches messages while it works.
void CALLBACK watch_reading(HWND, UINT, UINT_PTR, DWORD)
{
    HWND popup = FindWindowA("export_status_win", nullptr);
    if (popup && IsWindowVisible(popup) && !reading.popup_seen) {
        reading.popup_seen = 1;
        reading.caption = window_text(popup);
        reading.main_disabled = !IsWindowEnabled((HWND)main_window);
    }
}

// Endpoints (leaves) of the open device whose cross-connect is unread.
int unread_endpoints(const HsEntry *e)
{
    // Walks siblings in the loop and children by recursion. A null list counts 0, and a node
    // marked inner_node that has no children counts 0 as well, so only true leaves are added.
    int n = 0;
    for (; e; e = e->next)
        n += e->child ? unread_endpoints(e->child) : (!e->inner_node && !e->xc_read);
    return n;
}
int unread_endpoints()
{
    // Sums the entry trees of all cards of the open device; current_box must not be null.
    int n = 0;
    for (Card *c = current_box->cards; c; c = c->next)
        n += unread_endpoints(c->entries);
    return n;
}

// The paints of the map view's graph, and the Simple View setting the last
// one drew by.
struct GraphPaints {
    int count;
    int simple;
};
GraphPaints graph_paints;
WNDPROC graph_proc;
// Stands in front of the graph's own window procedure and passes on each message. WM_PAINT must go
// through too: unless the original validates the window, Windows keeps asking for the same paint.
LRESULT CALLBACK count_graph_paints(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_PAINT) {
        graph_paints.count++;
        // Taken just before the original procedure draws, so it is the setting that this paint
        // uses.
        graph_paints.simple = simple_view;
    }
    return CallWindowProcA(graph_proc, window, message, wparam, lparam);
}

// A card transfer's follow-up: what Card Reset shows after it.
struct CardFollowUp {
    const char *what;
    UINT message;
    // 0 is a finished transfer; the nonzero values in the table stand for failed ones.
    int state;
    int dialog;        // Card Reset opens
    const char *prompt;
    int warm_offered;  // on a model with the warm-reset rule, for a card of type 21
};
const char firmware_prompt[] =
    "A card reset is required to switch banks to the new firmware.\r\nSend reset command now?\r\n\r\n\r\nNote: While a "
    "card reset is in progress the o95xx may return SNMP\r\nerrors to Tarvo.  If this occurs, exit Tarvo and use the "
    "CLI to\r\nverify initialization is complete.";
const char fpga_prompt[] =
    "A card cold reset is required to activate the new FPGA code.\r\nSend reset command now?\r\n\r\n\r\nNote: While a "
    "card reset is in progress the o95xx may return SNMP\r\nerrors to Tarvo.  If this occurs, exit Tarvo and use the "
    "CLI to\r\nverify initialization is complete.";
const char rtb_prompt[] = "\r\n\r\nA card reset is required to switch the RTB card to the downloaded\r\nconfiguration.  "
                          "Send card reset command now?\r\n";
// reset_commands runs these with rule 1 and type 21, where a plain Card Reset would offer warm.
// The 0 for FPGA and RTB therefore shows that the kind of transfer, not the card, rules warm reset
// out.
const CardFollowUp card_follow_ups[] = {
    {"card firmware", WM_USER + 5, 0, 1, firmware_prompt, 1},
    {"card FPGA", WM_USER + 8, 0, 1, fpga_prompt, 0},
    {"RTB configuration", WM_USER + 6, 0, 1, rtb_prompt, 0},
    {"failed card firmware", WM_USER + 5, 3, 0, nullptr, 0},
    {"failed card FPGA", WM_USER + 8, 1, 0, nullptr, 0},
    {"failed RTB configuration", WM_USER + 6, 1, 0, nullptr, 0},
};

// Cancels whatever dialog appears, so one that should not open is closed and leaves its caption in
// answered_captions instead of blocking the run.
int cancel_any(HWND, const char *, void *) { return IDCANCEL; }

// The controller firmware notice of a finished mainboard firmware transfer.
const char firmware_notice_body[] =
    "\n\r\nNew controller firmware is installed to an >inactive< firmware boot bank on the controller card.  Once the "
    "firmware installation\r\nprocess is complete, the controller(s) need to be switched to the firmware boot bank "
    "containing the new controller firmware.\r\n\r\nA SYSTEM reset (reset all controllers at the same time) or XCU "
    "reset (reset only one controller) is required to initiate the\r\ncontroller firmware boot bank switching.\r\n\r\n"
    "For dual-controller units, this can be accomplished by issuing a SYSTEM reset >or< by issuing an XCU reset on "
    "each controller\r\nseparately.\r\n\r\nFor single-controller units, the SYSTEM reset and the XCU reset are "
    "functionally the same.\r\n\r\nCold Reset: System/controller is powered-down and then powered-up again.  Temporary "
    "memory on the controller is cleared, but the\r\nconfiguration file is re-read and re-loaded to restore normal "
    "operation.  This type of reset is required for FPGA updates to be applied.\r\nConsult the firmware release notes "
    "to determine if an FPGA update is included in the firmware.\r\n\r\nWarm Reset: System/controller remains active "
    "during the reset process. Unlike a cold reset, power is never removed from the\r\ncontroller, thus the hardware "
    "is reset but temporary (cached) memory remains.\r\n\r\nIf there have been no FPGA updates, issuing a SYSTEM warm "
    "reset or issuing an XCU warm reset on each XCU separately is\r\nacceptable. This applies to dual-controller and "
    "single-controller units.\r\n\r\nIf there have been FPGA updates, a way to minimize downtime for dual-controller "
    "units is to issue an XCU cold reset on the standby\r\ncontroller first. Once the standby controller has finished "
    "rebooting and synchronizing with the primary controller, next issue an XCU\r\ncold reset on the primary "
    "controller.\r\n\r\nIf there have been FPGA updates and the unit only has a single controller, the required cold "
    "reset would cause an interruption\r\nto service.\r\n\r\n";

// Runs the map commands in sequence on one open device. Each part relies on the map and flags left
// by the one before: Map2 is first displayed, then made active, then cleared.
void map_commands(HWND window, const char *log)
{
    char title[100];
    // Select Displayed Map, cancelled: nothing read, nothing pending.
    MapAnswer answer = {0, "", 0};
    // An empty log afterwards proves more than that nothing was written: reads would show up in it
    // as well.
    truncate_log(log);
    drive_next_dialog_with(answer_map_dialog, &answer);
    command(32792);
    wine_check(answer.cancel_shown, "Select Displayed Map offers Cancel");
    pump_messages();
    wine_check(sim_log().empty(), "a cancelled Select Displayed Map sends nothing");
    wine_check(!chain_is_running && activation_pending == 0 && grayed(32811), "cancelled: nothing pending");

    // Map2 chosen: the map is read again and its activation is pending.
    answer = {2, "", 0};
    // The old handle is kept to prove that the view was replaced: after the re-read it must no
    // longer be a window, while map_view_window is set again.
    HWND view = (HWND)map_view_window;
    drive_next_dialog_with(answer_map_dialog, &answer);
    command(32792);
    // Checked before any message is pumped, so the flag has to be set by the command itself and
    // not by the re-read that follows.
    wine_check(activation_pending == 1 && map_modified == 0, "Select Displayed Map: activation pending only");
    wine_check(pump_until_chain_done(), "Select Displayed Map re-reads the map");
    wine_check(!IsWindow(view) && map_view_window, "the map view was made anew");
    wine_check(!grayed(32811) && grayed(32794), "Activate enabled, Store greyed");
    GetWindowTextA(window, title, sizeof title);
    wine_check(strstr(title, " - Map2 (inactive)") != nullptr, "the re-read title shows Map2 inactive: %s", title);

    // Active Map Change, cancelled: nothing written.
    truncate_log(log);
    answer = {0, "", 0};
    drive_next_dialog_with(answer_map_dialog, &answer);
    command(32793);
    // Only writes are compared here, so this check would not notice a plain read.
    wine_check_text("a cancelled Active Map Change sends nothing", sets().c_str(), "");
    wine_check(map_modified == 0, "cancelled: nothing modified");
    // Map2 made active: the device is told, Store is offered, the title follows.
    answer = {2, "", 0};
    drive_next_dialog_with(answer_map_dialog, &answer);
    command(32793);
    wine_check_text("Active Map Change writes the active map", sets().c_str(), "1.8.1.0=2 ");
    wine_check(map_modified == 1 && !grayed(32794), "Active Map Change: map modified, Store enabled");
    GetWindowTextA(window, title, sizeof title);
    wine_check(strstr(title, " - Map2 (active)") != nullptr, "the title shows Map2 active: %s", title);

    // Clear All Map with "none": nothing cleared; with the displayed map:
    // cleared, re-read, both flags set.
    map_modified = 0;
    // The flags are plain variables, so the menu has to be brought into line by hand; otherwise
    // Store and Activate would still show the state of the previous step.
    activation_pending = 0;
    update_store_activate_menu();
    truncate_log(log);
    answer = {5, "", 0};  // "none"
    drive_next_dialog_with(answer_map_dialog, &answer);
    command(32813);
    pump_messages();
    wine_check(sim_log().empty() && !chain_is_running, "Clear All Map with \"none\" sends nothing");
    wine_check(map_modified == 0 && activation_pending == 0, "\"none\": flags kept");
    answer = {0, "", 0};
    drive_next_dialog_with(answer_map_dialog, &answer);
    command(32813);
    wine_check(sim_log().empty() && map_modified == 0, "a cancelled Clear All Map sends nothing");
    answer = {2, "", 0};
    view = (HWND)map_view_window;
    drive_next_dialog_with(answer_map_dialog, &answer);
    command(32813);
    // The log was last truncated before the "none" and cancelled rounds, so this single write also
    // shows that neither of them changed the device.
    wine_check_text("Clear All Map clears map 2", sets().c_str(), "1.8.5.5.0=2 ");
    wine_check(map_modified == 1 && activation_pending == 1, "Clear All Map: both flags set");
    wine_check(pump_until_chain_done(), "Clear All Map re-reads the map");
    wine_check(!IsWindow(view) && map_view_window, "the map view was made anew after the clear");
    wine_check(!grayed(32794) && !grayed(32811), "Store and Activate enabled");

    // Read All Cross-Connects: the progress popup over a disabled main
    // window, then every endpoint read.
    wine_check(unread_endpoints() > 0, "endpoints unread before Read All (%d)", unread_endpoints());
    // Reset first, because watch_reading records only while popup_seen is 0.
    reading = {};
    UINT_PTR timer = SetTimer(nullptr, 0, 10, watch_reading);
    // The command returns when the whole reading is over. The timer ticks during it, which is why
    // the popup is judged from the recorded values: by now it has gone.
    command(32809);
    KillTimer(nullptr, timer);
    wine_check(reading.popup_seen && reading.main_disabled, "the progress popup over a disabled main window");
    wine_check_text("progress caption", reading.caption.c_str(), "Reading Map...");
    wine_check_int("every endpoint read", unread_endpoints(), 0);
    wine_check(IsWindowEnabled(window) && !FindWindowA("export_status_win", nullptr), "main enabled, popup gone");
}

void reset_commands(HWND window, const char *log)
{
    // Reset Card: the prompt and the cold-only rule; Cancel sends nothing.
    Card *card = card_at(1);
    // Later steps change this card and read its reset type, so without a resettable card in slot A
    // the rest of the function has nothing to work on.
    if (!wine_check(card && card->card_type && card->card_type->reset, "the Q-E1 of slot A"))
        return;
    // The rule is varied in a local copy of the model, so the shared one stays as it is. The
    // pointer, type and registered value must be put back before this function returns, or the box
    // would point into a dead stack frame.
    const DeviceModel *real_model = current_box->model;
    const uint8_t real_type = card->type, real_registered = card->registered;
    DeviceModel model = *real_model;
    // The cases pin down when warm reset is offered: rule 1 is required, type 100 rules it out,
    // and so do registered values 10, 12, 25 and 26, while 11, 21 and 27 allow it. Type 21 with
    // registered 21 is offered under rule 1 but not under 0 or 2. Cold reset is expected in each
    // case.
    struct RuleCase {
        uint32_t rule;
        uint8_t type, registered;
        int warm_offered;
    } cases[] = {
        {1, 21, 21, 1}, {1, 99, 11, 1}, {1, 100, 21, 0}, {1, 21, 10, 0}, {1, 21, 12, 0},
        {1, 21, 25, 0}, {1, 21, 26, 0}, {1, 21, 27, 1},  {0, 21, 21, 0}, {2, 21, 21, 0},
    };
    truncate_log(log);
    for (const RuleCase &c : cases) {
        model.warm_reset_rule = c.rule;
        current_box->model = &model;
        card->type = c.type;
        card->registered = c.registered;
        // A fresh record for each case, so a dialog that fails to open cannot pass on the values
        // of the one before.
        CardResetSeen seen = {};
        drive_next_dialog_with(choose_slot_a, &seen);
        command(32819);
        wine_check(seen.found, "rule %u, type %d, registered %d: Card Reset opened", c.rule, c.type, c.registered);
        wine_check_text("Card Reset prompt", seen.prompt.c_str(),
                        "\r\n\r\n\r\n\t\tA: Q-E1\r\n\r\n\t\tSend card reset command now?");
        wine_check(seen.warm_enabled == c.warm_offered && seen.cold_enabled,
                   "rule %u, type %d, registered %d: warm reset %s", c.rule, c.type, c.registered,
                   c.warm_offered ? "offered" : "not offered");
    }
    wine_check_text("Reset Card cancelled: nothing sent", sets().c_str(), "");

    // A finished card transfer: Card Reset with its own prompt, by the rule
    // for firmware, cold only for FPGA and RTB; a failed one opens nothing.
    model.warm_reset_rule = 1;
    card->type = 21;
    card->registered = 21;
    // The follow-up message names the card by its index in the box plus one.
    const LPARAM token = card_index(current_box, card) + 1;
    for (const CardFollowUp &f : card_follow_ups) {
        CardResetSeen seen = {};
        // Remembers how long the caption list is now; cutting that much off later leaves only the
        // captions answered during this case.
        size_t answered = answered_captions().size();
        if (f.dialog)
            drive_next_dialog_with(read_card_reset, &seen);
        else
            start_dialog_answerer(cancel_any, nullptr);
        SendMessageA(window, f.message, f.state, token);
        if (!f.dialog) {
            // A dialog could also come from a posted command, so the queue is drained while the
            // answerer is still active; stopping it first could miss such a dialog.
            pump_messages();
            stop_dialog_answerer();
            wine_check_text(f.what, answered_captions().substr(answered).c_str(), "");
            continue;
        }
        wine_check(seen.found, "%s: Card Reset opened", f.what);
        wine_check_text(f.what, seen.prompt.c_str(), f.prompt);
        wine_check(seen.warm_enabled == f.warm_offered, "%s: warm reset %s", f.what,
                   f.warm_offered ? "offered" : "not offered");
    }
    // The test values are taken back before the system reset below, which must run with the
    // device's real model and card.
    current_box->model = real_model;
    card->type = real_type;
    card->registered = real_registered;
    wine_check_text("card follow-ups cancelled: nothing sent", sets().c_str(), "");

    // Mainboard firmware sent: the notice, then Reset System (cancelled here).
    SeenDialog notice = {};
    drive_next_dialog(IDOK, &notice);
    SendMessageA(window, WM_USER + 4, 0, 0);
    wine_check_text("firmware notice caption", notice.caption, "Controller Firmware Upgrade Notice\r");
    wine_check_text("firmware notice", notice.body, firmware_notice_body);
    SeenDialog reset_dialog = {};
    // The notice is answered inside SendMessageA, but Reset System comes from a posted command. It
    // opens in pump_messages, so there is still time to arm its answer here.
    drive_next_dialog(IDCANCEL, &reset_dialog);
    pump_messages();
    wine_check_text("Reset System follows the notice", reset_dialog.caption, "System Reset");
    SendMessageA(window, WM_USER + 4, 2, 0);  // a failed one: nothing
    MSG posted;
    // Looks without removing. The failed transfer must not have queued the command that opened
    // Reset System after the successful one.
    wine_check(!PeekMessageA(&posted, window, WM_COMMAND, WM_COMMAND, PM_NOREMOVE), "a failed firmware: nothing posted");

    // Reset System, cancelled: nothing sent, the flags stay.
    map_modified = 1;
    // Both flags are set by hand so that the cancelled reset can be seen to keep them and the real
    // one to clear them.
    activation_pending = 1;
    drive_next_dialog(IDCANCEL, nullptr);
    command(32810);
    wine_check_text("a cancelled Reset System sends nothing", sets().c_str(), "");
    wine_check(map_modified == 1 && activation_pending == 1, "cancelled: flags kept");
    // A system warm reset: both flags cleared, then the device is rescanned.
    drive_next_dialog_with(start_system_reset, (void *)(INT_PTR)1038);
    command(32810);
    wine_check_text("Reset System sends the warm reset", sets().c_str(), "1.3.5.0=4 ");
    wine_check(map_modified == 0 && activation_pending == 0 && grayed(32794) && grayed(32811),
               "Reset System clears both flags");
    // Saved before the queue is pumped, because the rescan runs from there and is expected to
    // replace this view.
    HWND view = (HWND)map_view_window;
    truncate_log(log);
    // Stands by during the rescan, so a dialog that appears on the way is answered and does not
    // hold up the chain.
    start_dialog_answerer(nullptr, nullptr);
    pump_messages();
    bool reopened = pump_until_chain_done();
    stop_dialog_answerer();
    wine_check(reopened && !IsWindow(view), "Reset System is followed by a rescan");
    // This is the standard sysObjectID, which names the kind of device. The log was truncated
    // after the reset, so a hit must come from the rescan.
    wine_check(sim_log().find("1.3.6.1.2.1.1.2.0") != std::string::npos, "the rescan identified the device");
}

void view_commands(HWND window)
{
    // ULSR Mapping without 1:N multicast: the error, no window.
    SeenDialog refused = {};
    drive_next_dialog(IDOK, &refused);
    command(32782);
    wine_check_text("ULSR error caption", refused.caption, "Error\r");
    wine_check_text("ULSR error", refused.body, "\n\r\n\r\n\r\n1:N Multicast mode must be enabled for ULSR");
    wine_check(ring_window == nullptr, "no ULSR Tool without multicast");
    // In 1:N multicast mode: the tool, placed on the main window; a second
    // command restores it.
    current_box->multicast_1n = 1;
    command(32782);
    HWND ring = (HWND)ring_window;
    if (wine_check(ring && IsWindowVisible(ring), "ULSR Tool opened")) {
        char cls[32] = "";
        GetClassNameA(ring, cls, sizeof cls);
        wine_check_text("ULSR Tool class", cls, "ring_ctrl");
        wine_check_text("ULSR Tool caption", window_text(ring).c_str(), "ULSR Tool");
        RECT r, m;
        GetWindowRect(ring, &r);
        GetWindowRect(window, &m);
        // The tool's corner is offset from the main window by 5 and 60 pixels: with the main
        // window at (100, 100), it would span (105, 160) to (915, 640).
        wine_check(r.left == m.left + 5 && r.top == m.top + 60 && r.right - r.left == 810 && r.bottom - r.top == 480,
                   "ULSR Tool at (%ld, %ld) %ld by %ld", (long)(r.left - m.left), (long)(r.top - m.top),
                   (long)(r.right - r.left), (long)(r.bottom - r.top));
        wine_check(GetWindow(ring, GW_OWNER) == window, "owned by the main window");
        ShowWindow(ring, SW_MINIMIZE);
        command(32782);
        // Comparing the handle shows that the minimised tool was restored and not replaced by a
        // new one.
        wine_check(ring_window == ring && !IsIconic(ring), "a second ULSR Mapping restores the same tool");
        DestroyWindow(ring);
    }
    current_box->multicast_1n = 0;

    // Show Chassis off and on.
    int chassis_on = show_chassis;
    command(32789);
    wine_check(show_chassis == !chassis_on && checked(32789) == (bool)show_chassis, "Show Chassis toggled");
    if (show_chassis) {
        wine_check(chassis_window != nullptr, "the chassis window shown");
        command(32789);
    }
    wine_check(!show_chassis && !checked(32789) && chassis_window == nullptr, "Show Chassis off: no chassis window");
    command(32789);
    wine_check(show_chassis && checked(32789) && chassis_window != nullptr, "Show Chassis on: the chassis window");
    command(32789);
    pump_messages();

    // SNCP View: the view made anew as the three-list view and back.
    HWND view = (HWND)map_view_window;
    char cls[32] = "";
    command(32790);
    // The window class tells which kind of view was built: "sncp_win" for the three lists,
    // "map_win" for the ordinary one.
    GetClassNameA((HWND)map_view_window, cls, sizeof cls);
    wine_check(sncp_view == 1 && checked(32790) && !IsWindow(view), "SNCP View on: checked, view made anew");
    wine_check_text("SNCP View class", cls, "sncp_win");
    view = (HWND)map_view_window;
    command(32790);
    GetClassNameA((HWND)map_view_window, cls, sizeof cls);
    wine_check(sncp_view == 0 && !checked(32790) && !IsWindow(view), "SNCP View off: unchecked, view made anew");
    wine_check_text("ordinary view class", cls, "map_win");

    // Large Font: checked and unchecked, the view made anew each time.
    int font = large_font;
    view = (HWND)map_view_window;
    command(32812);
    wine_check(large_font == !font && checked(32812) == (bool)large_font && !IsWindow(view), "Large Font toggled");
    view = (HWND)map_view_window;
    command(32812);
    wine_check(large_font == font && checked(32812) == (bool)font && !IsWindow(view), "Large Font back");

    // Simple View: the same view, its graph drawn again under the new
    // setting (stubs or full lines for the endpoints of collapsed cards).
    view = (HWND)map_view_window;
    HWND graph = FindWindowExA(view, nullptr, "graph_win", nullptr);
    if (!wine_check(graph != nullptr, "the view's graph"))
        return;
    // Puts count_graph_paints in front and keeps the previous procedure for forwarding. It is
    // taken out again after the loop, and this works because Simple View keeps the same view and
    // so the same graph.
    graph_proc = (WNDPROC)SetWindowLongPtrA(graph, GWLP_WNDPROC, (LONG_PTR)count_graph_paints);
    // Off comes before on, so Simple View has to be on at the start, and the loop leaves it on
    // again.
    for (int on : {0, 1}) {
        // Flushes paints that are already due, so the count after the command does not include
        // them.
        UpdateWindow(window);
        pump_messages();
        graph_paints = {};
        command(32788);
        wine_check(simple_view == on && checked(32788) == (bool)on && IsWindow(view),
                   "Simple View %s: %s, the same view", on ? "on" : "off", on ? "checked" : "unchecked");
        // No messages are pumped after the command, so the repaint must happen within the command
        // itself to be counted.
        wine_check(graph_paints.count > 0 && graph_paints.simple == on, "Simple View %s: the graph drawn again (%d)",
                   on ? "on" : "off", graph_paints.count);
    }
    SetWindowLongPtrA(graph, GWLP_WNDPROC, (LONG_PTR)graph_proc);
}

// The finished configuration transfers and the exit after a failed
// network-settings transfer (the last thing: it ends the program).
void transfer_follow_ups(HWND window)
{
    // The second row has a failed state and still expects the re-read: a failed send of the
    // current configuration is treated like a finished one here, unlike the failed card transfers.
    struct Reread {
        const char *what;
        UINT message;
        int state;
    } rereads[] = {{"Send Current XCU Configuration", WM_USER + 3, 0},
                   {"a failed Send Current XCU Configuration", WM_USER + 3, 4},
                   {"Send ... with Network Settings", WM_USER + 9, 0}};
    for (const Reread &r : rereads) {
        // Cleared and shown in the menu before each row, so that the flag and the enabled Store
        // item can only come from this message.
        map_modified = 0;
        update_store_activate_menu();
        HWND view = (HWND)map_view_window;
        SendMessageA(window, r.message, r.state, 0);
        wine_check(map_modified == 1, "%s: map modified", r.what);
        wine_check(pump_until_chain_done() && !IsWindow(view), "%s: the map re-read", r.what);
        wine_check(!grayed(32794), "%s: Store enabled", r.what);
    }
    SeenDialog exiting = {};
    drive_next_dialog(IDOK, &exiting);
    // The same message as the last row above, but with a nonzero state: the error is shown and,
    // once it is answered, the main window is destroyed before SendMessageA returns.
    SendMessageA(window, WM_USER + 9, 1, 0);
    wine_check_text("network settings failed: caption", exiting.caption, "Error\r");
    wine_check_text("network settings failed", exiting.body,
                    "\n\r\n\r\nThe network config may have changed.\r\nExiting Tarvo.");
    wine_check(main_window == nullptr && !IsWindow(window), "the main window is gone");
}

// The main window opens the simulated device through its chain, then its
// map, reset, view and transfer commands run through its procedure.
void main_window_commands(HINSTANCE instance, const char *lcf, const char *log)
{
    if (!wine_check(program_startup(instance, SW_SHOWNORMAL, windows_path(lcf).c_str()) == 0, "program started"))
        return;
    HWND window = (HWND)main_window;
    // Answers dialogs that come up while the device is being opened; it is stopped before the
    // command tests, which arm their own answers.
    start_dialog_answerer(nullptr, nullptr);
    bool opened = pump_until_chain_done();
    stop_dialog_answerer();
    if (!wine_check(opened && window, "the device opens through the main window"))
        return;
    map_commands(window, log);
    reset_commands(window, log);
    view_commands(window);
    // Has to come last, because it destroys the main window that the other groups send their
    // commands to.
    transfer_follow_ups(window);
    MSG msg;
    // Empties what the closing window left in the queue before shutdown. PeekMessageA hands out
    // WM_QUIT like any other message, so it does not end this loop early.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    program_shutdown();
}

}  // namespace

// Works in two stages. First the dialogs are called directly on a box opened here, without a main
// window; then that box is freed and main_window_commands opens the same device as the program
// does. Both stages use the shortened times set at the start.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    const char *lcf = getenv("TARVO_SIM_LCF");
    if (!wine_check(lcf && getenv("TARVO_SIM_LOG"), "run by with_sim.sh"))
        return wine_check_finish();
    tarvo_snmp_startup();
    bind_device_families();  // the model table reaches the families as in the program
    // 0.7 seconds with no retries, so a request to the silent device gives up quickly.
    snmp_timing().work_timeout_us = 700000;
    snmp_timing().work_retries = 0;
    // A reference to the shared settings, so the short times also apply to the resets run later
    // through the main window. A reset poll gives up after 0.3 seconds without a retry, well
    // inside the simulator's 1.5 seconds of silence, so the dialog can notice the device going
    // away and coming back.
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
    // The card list has to be filled before the dialogs below: the search for the Q-E1 walks
    // box->cards.
    wine_check(ops->get_controllers(box) == 0 && ops->rescan_cards(box) == 0, "controllers and cards read");

    // Select Map without Cancel, then Clear All Map on the displayed map.
    drive_next_dialog_with(select_map2, nullptr);
    // The order matters: this leaves Map2 displayed, which is the label clear_displayed then
    // expects on radio 1038.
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
    // Stops at the card in position 1, slot A, or with null if there is none; the check below
    // covers that case.
    while (qe1 && qe1->position != 1)
        qe1 = qe1->next;
    if (wine_check(qe1 && qe1->card_type && qe1->card_type->reset, "the Q-E1 can be reset")) {
        drive_next_dialog_with(start_card_cold, nullptr);
        wine_check_int("Card Reset ends with 2", card_reset_dialog(nullptr, box, qe1, "\r\n\r\nreset?", 1), 2);
        // On success the text compared is simply "found"; on failure the whole confirmation is
        // passed on, so the report shows what it said.
        wine_check_text("Card Reset confirmation",
                        strstr(confirm.body, "A: Q-E1 - cold reset") ? "found" : confirm.body, "found");
        wine_check(card_watch.saw_initialising, "the card read non-working while it restarted");
        wine_check(sim_log().find("1.3.6.1.4.1.823.3448.21.20.1.5.1.1 INTEGER 1") != std::string::npos,
                   "the Q-E1's reset object was written");
    }

    // System cold reset: the simulator goes silent, then answers again.
    drive_next_dialog_with(start_system_reset, (void *)(INT_PTR)1037);
    int reset = reset_system_dialog(nullptr, box);
    // The result is 1 although watch_tick closes the dialog with Cancel: it tells that a reset was
    // sent, not which button ended the dialog.
    wine_check_int("System Reset: a reset was sent", reset, 1);
    wine_check_text("System Reset: status", watch.status.c_str(), "System cold reset complete.  XCUs synchronized.");
    wine_check_text("System Reset: message", watch.message.c_str(),
                    "\r\nReset complete.\r\n\r\nAnother reset may be performed\r\nor press cancel to exit.");
    wine_check(sim_log().find("1.3.6.1.4.1.823.3448.1.3.5.0 INTEGER 6") != std::string::npos,
               "system cold reset code 6 sent");
    // Working XCU cold reset with a standby: the switch-over (seen through
    // the silence), then synchronisation.
    drive_next_dialog_with(start_system_reset, (void *)(INT_PTR)1039);
    // The log still holds the earlier system reset, but that one wrote code 6, so the search for
    // code 1 below is not met by it.
    wine_check_int("Working XCU reset: sent", reset_system_dialog(nullptr, box), 1);
    wine_check_text("Working XCU reset: status", watch.status.c_str(),
                    "Working XCU cold reset complete.  XCUs synchronized.");
    wine_check(sim_log().find("1.3.6.1.4.1.823.3448.1.3.5.0 INTEGER 1") != std::string::npos,
               "working XCU cold reset code 1 sent");

    // The chassis window over a plain owner.
    settings_defaults();
    // Turned on explicitly, so the window does not depend on what the defaults say.
    settings.show_chassis = 1;
    register_chassis_class(instance);
    // The main window does not exist at this stage, so a plain window takes its place as owner.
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
        // SWP_NOSIZE makes the two zeros for the size meaningless; only the position changes.
        // Destroying the window must then store 120 and 130 in the settings.
        SetWindowPos(chassis, nullptr, 120, 130, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        destroy_chassis_window();
        wine_check(chassis_window == nullptr && settings.chassis_x == 120 && settings.chassis_y == 130,
                   "the position is remembered");
    }
    DestroyWindow(owner);

    // Consoles: command lines through the seam; the COM list through fake queries.
    set_terminal_starter(record_terminal);
    // The host is put in quotes in the command line, and the line is only recorded, so no terminal
    // is started.
    wine_check_int("telnet", start_telnet_console("10.1.2.3"), 0);
    wine_check_text("telnet line", started_line.c_str(), "putty -telnet \"10.1.2.3\"");
    // Emptied so that the line left by the telnet test cannot hide whether the refused host
    // started something.
    started_line.clear();
    SeenDialog refused;
    drive_next_dialog(IDOK, &refused);
    // A space followed by an option in the host text could add arguments to the terminal's command
    // line, so the call returns 1 after showing an error.
    wine_check_int("a host with an option is refused", start_ssh_console(box, "h -proxycmd x"), 1);
    wine_check(started_line.empty() && refused.found, "nothing started, the refusal shown");
    set_com_port_seams(fake_query, fake_probe);
    char com[260] = "COM7";
    uint32_t baud = 115200;
    drive_next_dialog_with(serial_dialog_check, nullptr);
    wine_check_int("serial dialog OK", serial_console_dialog(nullptr, com, sizeof com, &baud), 1);
    // The same buffer carries the stored port in and the chosen one out: "COM7" goes in and, since
    // that port is not listed, "COM5" comes back.
    wine_check_text("stored port", com, "COM5");
    wine_check_int("stored baud", baud, 9600);
    wine_check_int("the query buffer doubled and stays", (long long)com_query_buffer_bytes(), 16384);
    launch_serial_console(com, baud);
    wine_check_text("serial line", started_line.c_str(), "putty -serial \"COM5\" -sercfg 9600,8,n,1,X");
    set_com_port_seams(nullptr, nullptr);
    set_terminal_starter(nullptr);
    WCHAR found[MAX_PATH];
    // 1 means not found; 0, as further down, means that the path was filled in.
    wine_check(find_terminal_program("tarvo-no-such-terminal", found, MAX_PATH) == 1, "a missing program is not found");
    // A terminal program planted in the current directory is never picked;
    // one in a PATH folder is, by its full path.
    {
        char temp[MAX_PATH], planted[MAX_PATH], on_path[MAX_PATH], file[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        // The temporary path already ends in a backslash, so none is added. The process id keeps
        // the folders of two runs apart.
        snprintf(planted, sizeof planted, "%starvo_planted_%lu", temp, GetCurrentProcessId());
        snprintf(on_path, sizeof on_path, "%starvo_path_%lu", temp, GetCurrentProcessId());
        CreateDirectoryA(planted, nullptr);
        CreateDirectoryA(on_path, nullptr);
        snprintf(file, sizeof file, "%s\\tarvoterm.exe", planted);
        // An empty file is enough, because the test searches for the program by name and does not
        // run it.
        CloseHandle(CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        char old_dir[MAX_PATH];
        GetCurrentDirectoryA(sizeof old_dir, old_dir);
        SetCurrentDirectoryA(planted);
        char old_path[8192] = "";
        GetEnvironmentVariableA("PATH", old_path, sizeof old_path);
        // The folder is now reachable both as the current directory and through the "." entry in
        // PATH, and neither may lead to the program.
        std::string path = std::string(".;") + old_path;
        SetEnvironmentVariableA("PATH", path.c_str());
        wine_check(find_terminal_program("tarvoterm", found, MAX_PATH) == 1, "not from the current directory");
        snprintf(file, sizeof file, "%s\\tarvoterm.exe", on_path);
        CloseHandle(CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        path = std::string(on_path) + ";" + old_path;
        SetEnvironmentVariableA("PATH", path.c_str());
        char found_narrow[MAX_PATH] = "";
        // The current directory still holds a file of the same name, so the path is compared in
        // full: the result must be the copy in the PATH folder.
        int r = find_terminal_program("tarvoterm", found, MAX_PATH);
        if (r == 0)
            WideCharToMultiByte(CP_UTF8, 0, found, -1, found_narrow, sizeof found_narrow, nullptr, nullptr);
        wine_check(r == 0 && lstrcmpiA(found_narrow, file) == 0, "found in the PATH folder: %s", found_narrow);
        SetEnvironmentVariableA("PATH", old_path);
        // Leaves the test folder before removing it, since Windows does not remove a directory
        // that is a process's current one. The files go first because RemoveDirectoryA needs an
        // empty folder.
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
        // Moves one character past each hit, so the search goes on behind it and ends when no
        // further SET is found.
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
    // The result is dropped on purpose: the call moves past the writes already in the log, so the
    // first case sees only its own.
    new_sets();
    // Each row starts from what the last one left. Telnet on and SSH off become off and on in the
    // first row, the second turns SSH off, the third is cancelled, and so the fourth must still
    // find both off.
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
        // The lists are compared in order, so Telnet written after SSH would fail as well as a
        // missing or extra write.
        wine_check(got == c.sets, "%s: writes exactly %s", c.what, joined.c_str());
    }
    // No answer is armed here: a dialog that opened would wait for input, so the call must return
    // 2 without showing one.
    wine_check_int("no device: no dialog", telnet_ssh_dialog(nullptr, nullptr), 2);

    free_box(box);
    // Cleared along with the freed box, because pump_until_chain_done takes a non-null current_box
    // as a sign that the main window has opened its device.
    current_box = nullptr;

    main_window_commands(instance, lcf, getenv("TARVO_SIM_LOG"));
    return wine_check_finish();
}
