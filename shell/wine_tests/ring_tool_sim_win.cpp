// The "ULSR Tool" end to end against tarvo-sim serving am3440-c (1:N
// multicast): open the device and build its cards, open the tool, choose
// East (Tri-E1 Port-02), West (mQ-E1 Port-01) and Drop (the FXS, a voice
// card), drag timeslot runs on the strips with real mouse messages, press
// Bypass, the ring's UnMap and Drop, and check the exact one-way command
// groups in the simulator's request log and what the tool reads back.
// Screenshots after Bypass and after Drop.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/box.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "backends/families.h"
#include "core/ui.h"
#include "resources/resource.h"
#include "shell/printing_win.h"
#include "shell/ring_tool.h"
#include "shell/ring_tool_win.h"
#include "shell/shell_state.h"
#include "tests/support/test_configs.h"
#include "tests/wine_support/sim_drive.h"
#include "tests/wine_support/wine_check.h"

namespace {
// Object identifier prefix of the simulated device; log_groups extends it with ".1.8.4." to keep
// only the DS0 map commands and pass over all other logged sets.
const char P[] = "1.3.6.1.4.1.4249.1.2.3443";

// Finds a timeslot in either of two layouts: a top-level entry without children is matched itself,
// and otherwise the entry's children are searched. Gives null for an empty slot or when nothing
// matches.
HsEntry *timeslot(int slot, int port, int ts)
{
    Card *c = card_in(slot);
    for (HsEntry *p = c ? c->entries : nullptr; p; p = p->next) {
        if (!p->child && p->port == port && p->channel == ts)
            return p;
        for (HsEntry *e = p->child; e; e = e->next)
            if (e->port == port && e->channel == ts)
                return e;
    }
    return nullptr;
}

// The DS0 map command groups of the log, one text each:
// "map D.P.T<-S.P.T nC kK" or "clear D.P.T nC".
std::vector<std::string> log_groups(const char *path)
{
    // Columns pile up in c until column 10 arrives, which closes the group, so column 10 has to be
    // the last one logged. For example 2=1, 3=2, 4=3, 5=3, 6=2, 7=2, 8=1, 9=3, 10=3 becomes "map
    // 1.2.3<-2.1.3 n3 k2".
    std::vector<std::string> out;
    std::map<int, std::string> c;
    std::string prefix = std::string(P) + ".1.8.4.";
    for (const LoggedSet &s : logged_sets(path)) {
        if (s.oid.compare(0, prefix.size(), prefix) != 0)
            continue;
        // atoi stops at the first character that is not a digit, so whatever follows the column
        // number in the identifier is ignored.
        int column = atoi(s.oid.c_str() + prefix.size());
        c[column] = s.value;
        if (column != 10)
            continue;
        // Only the value 3 in column 10 counts as a map; any other value is written as a clear,
        // which has no source or k part.
        if (c[10] == "3")
            out.push_back("map " + c[2] + "." + c[3] + "." + c[4] + "<-" + c[7] + "." + c[8] + "." + c[9] + " n" +
                          c[5] + " k" + c[6]);
        else
            out.push_back("clear " + c[2] + "." + c[3] + "." + c[4] + " n" + c[5]);
        // Starting each group empty makes a column the tool did not send show up as a gap in the
        // text, not as the previous group's value.
        c.clear();
    }
    return out;
}

// Selects a combo entry by its full text and lets the tool react. A missing text fails the check,
// and the CB_ERR index then leaves the combo without a selection.
void choose(HWND tool, int id, const char *text)
{
    HWND combo = GetDlgItem(tool, id);
    LRESULT k = SendMessageA(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
    wine_check(k != CB_ERR, "combo %d offers \"%s\"", id, text);
    SendMessageA(combo, CB_SETCURSEL, (WPARAM)k, 0);
    // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand; without it
    // the tool would not learn of the choice.
    SendMessageA(tool, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)combo);
    pump_messages();
}

// Drags across the strip one cell at a time in either direction. Equal ends give just a button
// down and up.
void drag(HWND strip, int from, int to)
{
    int w = (int)SendMessageA(strip, MSG_TSI_GET_CELL, 0, 0);
    // Aims at the middle of a cell, past a 4 pixel margin: with cells 20 wide, cell 3 is hit at 3
    // * 20 + 4 + 10 = 74.
    auto at = [w](int n) { return MAKELPARAM(n * w + 4 + w / 2, 20); };
    SendMessageA(strip, WM_LBUTTONDOWN, MK_LBUTTON, at(from));
    for (int n = from; n != to;) {
        n += to > from ? 1 : -1;
        SendMessageA(strip, WM_MOUSEMOVE, MK_LBUTTON, at(n));
    }
    SendMessageA(strip, WM_LBUTTONUP, 0, at(to));
    pump_messages();
}

// The command goes straight to the tool, so it arrives even if the button is disabled. That is why
// the enabled state is checked separately before a press.
void press(HWND tool, int id)
{
    SendMessageA(tool, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(tool, id));
    pump_messages();
}

int checked(HWND tool, int id) { return SendMessageA(GetDlgItem(tool, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
int enabled(HWND tool, int id) { return IsWindowEnabled(GetDlgItem(tool, id)) ? 1 : 0; }

// A printer that records the page: no real printer is ever used.
std::string printed;
BOOL fake_print_dialog(PRINTDLGA *pd)
{
    // Answers like a confirmed dialog; a memory device context stands in for the printer's when
    // the caller asks for one.
    if (pd->Flags & PD_RETURNDC)
        pd->hDC = CreateCompatibleDC(nullptr);
    return TRUE;
}
int fake_ok(HDC) { return 1; }
int fake_abort_proc(HDC, ABORTPROC) { return 1; }
int fake_start_doc(HDC, const DOCINFOA *) { return 1; }
int fake_end_doc(HDC) { return printed += "enddoc;", 1; }
// Reports 600 dots per inch both ways, so a page image 6 inches wide must come out 3600 dots wide.
// Other capabilities read 5000.
int fake_caps(HDC, int index) { return index == LOGPIXELSX || index == LOGPIXELSY ? 600 : 5000; }
// Records the target and source sizes, then returns the source height because StretchDIBits
// reports success as the number of scan lines copied.
int fake_stretch(HDC, int, int, int w, int h, int sw, int sh, const void *, const BITMAPINFO *)
{
    char t[64];
    snprintf(t, sizeof t, "page %dx%d of %dx%d;", w, h, sw, sh);
    printed += t;
    return sh;
}
// Message text lands in the same string as the page record, so an unexpected box during printing
// makes the text comparison fail.
int fake_box(HWND, const char *text, const char *, UINT) { return printed += text, IDOK; }

// A card's cross-connect reader that fails (with a report) while asked to:
// the card is given a copy of its type row with this reader.
int fail_reads;
// Holds the genuine reader that flaky_reader forwards to; it must be set before a card is given
// the flaky type row.
CrossConnectReader real_reader;
int flaky_reader(Box *box, HsEntry *e)
{
    if (fail_reads) {
        show_error("read failed");
        return 1;
    }
    return real_reader(box, e);
}

// Marks the timeslots below each port as not read, so a later xc_read proves a new read took
// place. Top-level entries keep their mark.
void unread_ports(Card *card)
{
    for (HsEntry *p = card ? card->entries : nullptr; p; p = p->next)
        for (HsEntry *e = p->child; e; e = e->next)
            e->xc_read = 0;
}

// With reads failing, choosing a card or port reports once and latches;
// a repaint reads nothing; choosing again, once the device answers, reads.
void check_read_again_after(HWND tool, int id, const char *text, Card *card, HsEntry *probe, const char *what)
{
    unread_ports(card);
    fail_reads = 1;
    // The closer must run before the choice, since the failure report is a message box that would
    // otherwise hold up the test inside choose.
    start_closing_messages();
    choose(tool, id, text);
    wine_check_int((std::string(what) + ": one report of the failed read").c_str(), stop_closing_messages(), 1);
    wine_check(ring_read_latched(), "%s: the failure is latched", what);
    // Reads work again before the repaint, so a repaint that did ask the device would succeed and
    // set the probe's mark. The check below can therefore tell the two apart.
    fail_reads = 0;
    InvalidateRect(tool, nullptr, TRUE);
    pump_messages();
    wine_check(!probe->xc_read, "%s: a repaint does not ask again", what);
    start_closing_messages();
    choose(tool, id, text);
    wine_check_int((std::string(what) + ": no report once the device answers").c_str(), stop_closing_messages(), 0);
    wine_check(probe->xc_read && !ring_read_latched(), "%s: choosing again reads again", what);
}
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    SimRun run;
    HWND parent = start_sim_test(instance, &run, {"ring_test_parent", "Tarvo", 300, 100, 0}, "AM3440-C",
                                 register_ring_classes, "ring classes registered");
    if (!parent)
        return wine_check_finish();
    const char *log = run.log;
    start_closing_messages();
    // Boxes raised while scanning are closed but not counted here.
    scan_and_build(current_box);
    stop_closing_messages();
    wine_check_int("the device is in 1:N multicast mode", current_box->multicast_1n, 1);

    open_ring_window(parent, current_box);
    HWND tool = (HWND)ring_window;
    if (!wine_check(tool != nullptr, "the ULSR Tool opens"))
        return wine_check_finish();
    char caption[32] = "";
    GetWindowTextA(tool, caption, sizeof caption);
    wine_check_text("caption", caption, "ULSR Tool");
    RECT wr;
    GetWindowRect(tool, &wr);
    wine_check(wr.right - wr.left == 810 && wr.bottom - wr.top == 480, "810 by 480 (%ld x %ld)", wr.right - wr.left,
               wr.bottom - wr.top);
    wine_check(!enabled(tool, IDC_RING_BYPASS) && !enabled(tool, IDC_RING_DROP), "Bypass and Drop start disabled");
    wine_check(SendMessageA(GetDlgItem(tool, IDC_RING_EAST_CARD), CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "C: FXS") ==
                   CB_ERR,
               "the voice card is not offered for East");

    // East is slot 1 and West slot 2 in the expected commands. No West port is chosen, and those
    // commands show port 1 in use.
    choose(tool, IDC_RING_EAST_CARD, "A: Tri-E1");
    choose(tool, IDC_RING_EAST_PORT, "Port-02");
    choose(tool, IDC_RING_WEST_CARD, "B: mQ-E1");
    choose(tool, IDC_RING_DROP_CARD, "C: FXS");
    wine_check(!enabled(tool, IDC_RING_DROP_PORT), "the FXS has no timeslots: its port combo is disabled");
    wine_check(checked(tool, IDC_RING_VOICE) && !checked(tool, IDC_RING_DATA) && !enabled(tool, IDC_RING_VOICE) &&
                   !enabled(tool, IDC_RING_DATA),
               "the voice drop card forces voice and disables the radios");
    HWND ring = GetDlgItem(tool, IDC_RING_STRIP), drop = GetDlgItem(tool, IDC_RING_DROP_STRIP);
    drag(ring, 3, 5);
    // The range packs the first cell in the low byte and the last in the next: 3 | 5 << 8 is 1283.
    wine_check_int("ring range", SendMessageA(ring, MSG_TSI_GET_RANGE, 0, 0), 3 | 5 << 8);
    wine_check(enabled(tool, IDC_RING_BYPASS), "Bypass enabled for two free runs of 3");
    wine_check(!enabled(tool, IDC_RING_DROP), "Drop disabled without a drop run");

    // Emptying the log first leaves only the sets this press causes, so the groups can be compared
    // exactly.
    truncate_log(log);
    press(tool, IDC_RING_BYPASS);
    std::vector<std::string> got = log_groups(log);
    // The destination stands left of the arrow: East takes from West and West from East, three
    // timeslots each starting at 3.
    std::vector<std::string> want = {"map 1.2.3<-2.1.3 n3 k2", "map 2.1.3<-1.2.3 n3 k2"};
    wine_check(got == want, "Bypass sends two one-way maps: %s", joined(got, "; ").c_str());
    HsEntry *e3 = timeslot(1, 2, 3), *w3 = timeslot(2, 1, 3);
    wine_check(e3 && w3 && e3->xc_read && w3->xc_read, "the tool read the ring timeslots back");
    // With null for the drop port, the slot is classified from its East and West ends alone.
    RingSlotView v = ring_classify(current_box->cards, e3, w3, nullptr);
    wine_check_int("ts03 shows a bypass", v.state, RING_BYPASS);
    wine_check(!enabled(tool, IDC_RING_BYPASS), "Bypass disabled over the mapped run");
    wine_screenshot("ring_tool_bypass");

    truncate_log(log);
    press(tool, IDC_RING_UNMAP_RING);
    got = log_groups(log);
    want = {"clear 1.2.3 n3", "clear 2.1.3 n3"};
    wine_check(got == want, "the ring's UnMap clears East and West: %s", joined(got, "; ").c_str());
    wine_check(enabled(tool, IDC_RING_BYPASS), "Bypass enabled again");

    // The FXS numbers every port as timeslot 1: drop into the mQ-E1's
    // Port-02 timeslots 4 to 6 instead, with data.
    choose(tool, IDC_RING_DROP_CARD, "B: mQ-E1");
    choose(tool, IDC_RING_DROP_PORT, "Port-02");
    wine_check(enabled(tool, IDC_RING_DATA) && enabled(tool, IDC_RING_VOICE) && checked(tool, IDC_RING_DATA),
               "a drop card of any kind gives the radios back, data chosen");
    drag(ring, 3, 5);
    wine_check(!enabled(tool, IDC_RING_DROP), "Drop disabled before the drop run is chosen");
    // Dragged backwards on purpose: the range must still come out lowest first, 4 | 6 << 8.
    drag(drop, 6, 4);
    wine_check_int("drop range", SendMessageA(drop, MSG_TSI_GET_RANGE, 0, 0), 4 | 6 << 8);
    wine_check(enabled(tool, IDC_RING_DROP), "Drop enabled for a free drop run of 3");
    truncate_log(log);
    press(tool, IDC_RING_DROP);
    got = log_groups(log);
    // The three maps form a one-way loop, East to West to Drop and back to East. Ring timeslots 3
    // to 5 line up with drop timeslots 4 to 6.
    want = {"map 2.1.3<-1.2.3 n3 k1", "map 2.2.4<-2.1.3 n3 k1", "map 1.2.3<-2.2.4 n3 k1"};
    wine_check(got == want, "Drop sends West from East, Drop from West, East from Drop: %s",
               joined(got, "; ").c_str());
    HsEntry *d4 = timeslot(2, 2, 4);
    HsEntry *drop_port = d4 ? d4->parent : nullptr;
    // The classifier takes the first timeslot of the drop port's list, not the mapped one, so it
    // is reached through the parent.
    v = ring_classify(current_box->cards, e3, w3, drop_port ? drop_port->child : nullptr);
    wine_check(v.state == RING_DROPPED && v.peer == d4 && v.to_drop == 1,
               "ts03 shows a drop to the mQ-E1 Port-02 ts04 (state %d)", v.state);
    wine_check(!enabled(tool, IDC_RING_DROP) && !enabled(tool, IDC_RING_BYPASS), "both disabled over mapped runs");
    wine_screenshot("ring_tool_drop");

    // Print: the tool's client area on one page, 6 inches wide.
    PrinterPort real = printer_port;
    // The printing hooks are replaced for this one press and put back straight after it.
    printer_port.print_dialog = fake_print_dialog;
    printer_port.set_abort_proc = fake_abort_proc;
    printer_port.start_doc = fake_start_doc;
    printer_port.start_page = fake_ok;
    printer_port.end_page = fake_ok;
    printer_port.end_doc = fake_end_doc;
    printer_port.device_caps = fake_caps;
    printer_port.stretch_dib = fake_stretch;
    printer_port.message_box = fake_box;
    press(tool, IDC_RING_PRINT);
    printer_port = real;
    RECT tc;
    GetClientRect(tool, &tc);
    char page[96];
    // The height keeps the window's proportions, multiplying before the integer division: a client
    // area of 800 by 450 would give 3600x2025.
    snprintf(page, sizeof page, "page 3600x%ld of %ldx%ld;enddoc;", tc.bottom * 3600 / tc.right, tc.right, tc.bottom);
    wine_check_text("Print prints the tool on one page", printed.c_str(), page);
    wine_check(IsWindowEnabled(tool), "the tool is enabled again after printing");

    // After a failed read a change of port or drop card reads again.
    {
        Card *east = card_in(1), *drop_card = card_in(2);
        const CardType *east_type = east->card_type, *drop_type = drop_card->card_type;
        // Changing copies leaves the original type rows alone. The copies live only in this block,
        // so each card must get its own row back before the block ends.
        CardType flaky_east = *east_type, flaky_drop = *drop_type;
        real_reader = east_type->xc_reader;
        flaky_east.xc_reader = flaky_drop.xc_reader = flaky_reader;
        east->card_type = &flaky_east;
        // Port-02 is already selected; choosing it again still sends the change notice, which is
        // what triggers the read.
        check_read_again_after(tool, IDC_RING_EAST_PORT, "Port-02", east, timeslot(1, 2, 3), "East port");
        east->card_type = east_type;
        drop_card->card_type = &flaky_drop;
        check_read_again_after(tool, IDC_RING_DROP_CARD, "B: mQ-E1", drop_card, timeslot(2, 1, 3), "Drop card");
        drop_card->card_type = drop_type;
    }

    // The map view's notice re-reads and repaints without a device error.
    PostMessageA(tool, MSG_RING_REFRESH, 0, 0);
    // The refresh was posted, not sent, so it is handled only once the queue is pumped.
    pump_messages();
    wine_check(!ring_read_latched(), "the refresh read without a failure");

    DestroyWindow(tool);
    wine_check(ring_window == nullptr, "the tool forgets itself when destroyed");
    // Only the flag in memory is cleared, which is enough for the tool to refuse to open.
    current_box->multicast_1n = 0;
    SeenDialog seen = {};
    // Armed before the call because the refusal dialog blocks inside open_ring_window until it is
    // answered.
    drive_next_dialog(IDOK, &seen);
    open_ring_window(parent, current_box);
    wine_check(seen.found && strstr(seen.body, "1:N Multicast mode must be enabled for ULSR") != nullptr,
               "without multicast the tool does not open (\"%s\")", seen.body);
    wine_check(ring_window == nullptr, "and no window was made");

    close_sim_box(parent);
    return wine_check_finish();
}
