// The "Active Alarm Summary" dialog with a fake get_alarm_summary (Refresh,
// Auto Refresh with the delay field, Close during auto refresh, the delay
// handed back), append_edit_text on an edit field with a selection, and the
// printing steps through a fake printer port: the print dialog's Cancel and
// failure, a failed StartDoc cleaned up, Cancel in "Printing" aborting the
// document, and one page placed by the page geometry.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/box.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "resources/resource.h"
#include "shell/alarm_summary_win.h"
#include "shell/printing_win.h"
#include "tests/wine_support/wine_check.h"

namespace {
int summary_calls;
// The number is padded to three columns, so 1 comes out as "  1" and 12 as " 12"; the expected
// text in WinMain depends on that.
int fake_summary(Box *, UiWindow edit)
{
    summary_calls++;
    append_edit_text(edit, "=== %d active alarms ===\r\n", 2);
    append_edit_text(edit, "%3d: %s, %s %s %s \r\n", 1, "LOS", "XCU-A", "Major", "2026-12-19");
    append_edit_text(edit, "%3d: %s, %s %s %s \r\n", 12, "AIS", "Slot 3", "Minor", "2026-12-19");
    return 0;
}

// --- Fake printer port ---
std::vector<std::string> calls;
// Answers for the next job. dialog_result 0 with error code 0 stands for the user's Cancel, 0 with
// a nonzero code for a dialog that failed; start_doc_result 0 makes StartDoc fail.
int dialog_result = 1, dialog_error_code = 0, start_doc_result = 1;
HDC fake_dc;
// Logs "default" for a silent query of the default printer and "dialog" for a dialog shown to the
// user. A refused call returns before a device context is made, so there is none to delete on
// those paths.
BOOL fake_print_dialog(PRINTDLGA *pd)
{
    calls.push_back(pd->Flags & PD_RETURNDEFAULT ? "default" : "dialog");
    if (!dialog_result)
        return FALSE;
    // The context is a real memory DC, because fake_delete_dc passes it to DeleteDC.
    if (pd->Flags & PD_RETURNDC)
        pd->hDC = fake_dc = CreateCompatibleDC(nullptr);
    return TRUE;
}
DWORD fake_dialog_error() { return (DWORD)dialog_error_code; }
// The comma operator logs the call and then yields 1, which GDI callers read as success; the page
// and document functions below do the same.
int fake_set_abort(HDC, ABORTPROC) { return calls.push_back("abortproc"), 1; }
int fake_start_doc(HDC, const DOCINFOA *d)
{
    calls.push_back(std::string("startdoc ") + d->lpszDocName);
    return start_doc_result;
}
int fake_start_page(HDC) { return calls.push_back("startpage"), 1; }
int fake_end_page(HDC) { return calls.push_back("endpage"), 1; }
int fake_end_doc(HDC) { return calls.push_back("enddoc"), 1; }
int fake_abort_doc(HDC) { return calls.push_back("abortdoc"), 1; }
// Describes a sheet of 5100 x 3300 pixels at 600 x 300 dpi, which is 8.5 x 11 inches. The two
// resolutions differ on purpose of the check: a width scaled with the vertical dpi, or the
// reverse, gives a different blit entry.
int fake_caps(HDC, int index)
{
    switch (index) {
    case LOGPIXELSX: return 600;
    case LOGPIXELSY: return 300;
    case HORZRES: return 4800;
    case VERTRES: return 3150;
    case PHYSICALWIDTH: return 5100;
    case PHYSICALHEIGHT: return 3300;
    }
    return 0;
}
// Logs the target rectangle and the source size instead of drawing. It returns the source height,
// as StretchDIBits returns the number of scan lines copied.
int fake_stretch(HDC, int x, int y, int w, int h, int sw, int sh, const void *, const BITMAPINFO *)
{
    char t[96];
    snprintf(t, sizeof t, "blit %d,%d %dx%d from %dx%d", x, y, w, h, sw, sh);
    calls.push_back(t);
    return sh;
}
BOOL fake_delete_dc(HDC dc)
{
    calls.push_back("deletedc");
    return DeleteDC(dc);
}
// Message boxes become list entries, so no modal box halts the test, and their place among the
// printer calls can be compared too.
int fake_box(HWND, const char *text, const char *caption, UINT)
{
    calls.push_back(std::string("box ") + caption + ": " + text);
    return IDOK;
}
std::string joined()
{
    std::string s;
    for (const std::string &c : calls)
        s += c + "; ";
    return s;
}

LRESULT CALLBACK plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    WNDCLASSA c = {};
    c.lpfnWndProc = plain_proc;
    c.hInstance = instance;
    c.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    c.lpszClassName = "alarm_print_owner";
    RegisterClassA(&c);
    HWND owner = CreateWindowExA(0, "alarm_print_owner", "owner", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 420,
                                 230, nullptr, nullptr, instance, nullptr);
    RECT client;
    // The client size is used again in the printing part, where the expected blit is computed from
    // it.
    GetClientRect(owner, &client);

    // append_edit_text appends at the end and keeps the selection.
    HWND edit = CreateWindowExA(0, "EDIT", "abcdef", WS_CHILD | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 0, 0, 100, 50, owner, nullptr, instance,
                                nullptr);
    // Characters 1 to 3 are selected, away from the end, so text that replaced the selection or
    // went in at the caret would show in the comparison.
    SendMessageA(edit, EM_SETSEL, 1, 3);
    append_edit_text(edit, "+%d", 42);
    DWORD s = 0, e = 0;
    SendMessageA(edit, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    wine_check_text("appended", text_of(edit).c_str(), "abcdef+42");
    wine_check(s == 1 && e == 3, "the selection stays (%u..%u)", (unsigned)s, (unsigned)e);
    std::string long_text(400, 'x');
    append_edit_text(edit, "%s", long_text.c_str());
    // 9 characters are already there ("abcdef+42"); of the 400 new ones 253 are taken, which makes
    // 262.
    wine_check_int("a piece is cut at 253 characters", GetWindowTextLengthA(edit), 9 + 253);
    DestroyWindow(edit);

    // The alarm summary over a fake family.
    DeviceOps ops = {};
    ops.get_alarm_summary = fake_summary;
    // The model is copied so that its ops can be replaced without touching the entry
    // find_device_model returned.
    DeviceModel model = *find_device_model(3448);
    model.ops = &ops;
    Box box = {};
    box.model = &model;
    // The dialog works on this structure while it is open and the checks below read it directly,
    // so it must outlive the dialog. Auto refresh goes in as 1 and is expected to be 0 after
    // opening.
    AlarmSummaryParams p = {&box, GetStockObject(ANSI_FIXED_FONT), 1, 30};
    HWND dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_ALARM_SUMMARY), owner, alarm_summary_dlg_proc,
                                     (LPARAM)&p);
    if (!wine_check(dialog != nullptr, "the Active Alarm Summary dialog opens"))
        return wine_check_finish();
    HWND text = GetDlgItem(dialog, IDC_ALARM_TEXT);
    std::string want = "=== 2 active alarms ===\r\n  1: LOS, XCU-A Major 2026-12-19 \r\n 12: AIS, Slot 3 Minor "
                       "2026-12-19 \r\n";
    wine_check_int("read once on opening", summary_calls, 1);
    wine_check_text("summary text", text_of(text).c_str(), want.c_str());
    // Both ends start at 1, so a query that wrote nothing could not pass for a caret at 0.
    DWORD sel_start = 1, sel_end = 1;
    SendMessageA(text, EM_GETSEL, (WPARAM)&sel_start, (LPARAM)&sel_end);
    wine_check(GetFocus() == text && sel_start == 0 && sel_end == 0,
               "the summary opens focused with the caret at the start, nothing selected (%lu..%lu)",
               (unsigned long)sel_start, (unsigned long)sel_end);
    wine_check_int("auto refresh off at opening", p.auto_refresh, 0);
    char delay[16] = "";
    GetDlgItemTextA(dialog, IDC_ALARM_DELAY, delay, sizeof delay);
    wine_check_text("delay field", delay, "30");
    wine_check(SendMessageA(text, EM_GETLIMITTEXT, 0, 0) >= ALARM_TEXT_LIMIT, "the text limit is raised");
    // SendMessage returns after the dialog has handled the click, so the new count can be checked
    // at once.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    wine_check_int("Refresh reads again", summary_calls, 2);
    wine_check_text("and replaces the text", text_of(text).c_str(), want.c_str());
    wine_check(IsWindowEnabled(GetDlgItem(dialog, IDOK)), "Refresh enabled again");
    wine_screenshot("alarm_summary");

    struct DelayCase {
        const char *field;
        int delay;
    } delays[] = {{"0", 1}, {"90000", 86400}, {"abc", 86400}, {"7", 7}};
    // Each pass starts and stops auto refresh. The field is brought into 1 to 86400 seconds: "0"
    // gives 1, "90000" gives 86400, and "abc", which is no number, also 86400. "7" is kept as it
    // is and comes last, because the Close check further down expects a delay of 7.
    for (const DelayCase &d : delays) {
        SetDlgItemTextA(dialog, IDC_ALARM_DELAY, d.field);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_ALARM_AUTO, BN_CLICKED), 0);
        wine_check(p.auto_refresh == 1 && p.delay == d.delay, "Auto Refresh with \"%s\" runs every %d s (%d)", d.field,
                   d.delay, p.delay);
        char label[32] = "";
        GetDlgItemTextA(dialog, IDC_ALARM_AUTO, label, sizeof label);
        wine_check_text("the button", label, "Stop Refresh");
        wine_check(!IsWindowEnabled(GetDlgItem(dialog, IDOK)) && !IsWindowEnabled(GetDlgItem(dialog, IDC_ALARM_DELAY)),
                   "Refresh and the delay are disabled");
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_ALARM_AUTO, BN_CLICKED), 0);
        GetDlgItemTextA(dialog, IDC_ALARM_AUTO, label, sizeof label);
        wine_check(p.auto_refresh == 0 && strcmp(label, "Auto Refresh") == 0 &&
                       IsWindowEnabled(GetDlgItem(dialog, IDOK)),
                   "stopping restores the button and Refresh");
    }
    // A timer tick presses Refresh and starts the next one-shot timer.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_ALARM_AUTO, BN_CLICKED), 0);
    int before = summary_calls;
    // The tick is sent by hand, which spares the test a wait of 7 seconds. The count is compared
    // with the value taken just before, since the restart of auto refresh may itself have read the
    // summary.
    SendMessageA(dialog, WM_TIMER, 1, 0);
    wine_check_int("the tick read the summary", summary_calls, before + 1);
    wine_check(!IsWindowEnabled(GetDlgItem(dialog, IDOK)), "Refresh stays disabled while auto refresh runs");
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    wine_check(p.auto_refresh == 0 && p.delay == 7, "Close stops the refresh and hands back the delay (%d)", p.delay);
    MSG m;
    int ticks = 0;
    while (PeekMessageA(&m, dialog, WM_TIMER, WM_TIMER, PM_REMOVE))
        ticks++;
    wine_check_int("no timer tick is left", ticks, 0);
    DestroyWindow(dialog);

    // Printing through the fake port.
    PrinterPort real = printer_port;
    // The initializers are positional and must follow the member order of PrinterPort. The real
    // port was saved above and is put back at the end.
    printer_port = {fake_print_dialog, fake_dialog_error, fake_set_abort, fake_start_doc, fake_start_page,
                    fake_end_page,     fake_end_doc,      fake_abort_doc, fake_caps,      fake_stretch,
                    fake_delete_dc,    fake_box};
    // The query for the default printer fails here, so the job stops with a message before any
    // dialog is shown.
    dialog_result = 0, dialog_error_code = 0;
    print_window(owner);
    wine_check_text("the default printer cannot be had", joined().c_str(),
                    "default; box Printing error: Print request failed; ");
    calls.clear();
    dialog_result = 1;
    // The default printer is asked for once more because the last query failed. This job then runs
    // through; with a client area of 400 x 200, for instance, the blit would be 3600 wide (6
    // inches at 600 dpi) and 200 * 6 * 300 / 400 = 900 high.
    print_window(owner);
    char blit[96];
    // 600 x 300 dpi: 6 inches across, the client's proportions kept; 1 inch
    // and 3/4 inch from the paper's edges with 150-pixel margins.
    snprintf(blit, sizeof blit, "blit 450,150 3600x%ld from %ldx%ld", client.bottom * 6 * 300 / client.right,
             client.right, client.bottom);
    wine_check_text("one page", joined().c_str(),
                    (std::string("default; dialog; abortproc; startdoc Tarvo_Print; startpage; ") + blit +
                     "; endpage; enddoc; deletedc; ")
                        .c_str());
    wine_check(IsWindowEnabled(owner) && printing_dialog == nullptr, "the owner is enabled and Printing closed");
    calls.clear();
    // From here on the list begins with "dialog": the default printer was obtained by the job
    // before and is not queried again.
    dialog_result = 0;
    print_window(owner);
    wine_check_text("Cancel in the print dialog is silent", joined().c_str(), "dialog; ");
    calls.clear();
    // Any nonzero code will do; it is what separates a failure, which is reported, from a silent
    // Cancel.
    dialog_error_code = 0x1007;
    print_window(owner);
    wine_check_text("a print dialog failure", joined().c_str(), "dialog; box Printing error: Print request failed; ");
    calls.clear();
    // No document was started, so neither "enddoc" nor "abortdoc" may appear, but the device
    // context still has to be deleted, and that happens before the message.
    dialog_result = 1, dialog_error_code = 0, start_doc_result = 0;
    print_window(owner);
    wine_check_text("a failed StartDoc is reported and cleaned up", joined().c_str(),
                    "dialog; abortproc; startdoc Tarvo_Print; deletedc; box startPrintJob(): StartDoc failed.; ");
    wine_check(IsWindowEnabled(owner) && printing_dialog == nullptr, "nothing of the job is left");
    calls.clear();
    start_doc_result = 1;
    // The steps are called one by one here so that Cancel can be pressed while the document is
    // open. startPrintJob runs just when print_setup succeeded.
    if (print_setup() && startPrintJob(owner)) {
        wine_check(printing_dialog != nullptr && !IsWindowEnabled(owner), "Printing shows, the owner is disabled");
        SendMessageA(printing_dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        // GDI cancels a job when the abort procedure returns 0, so that is the value expected
        // after Cancel; finish_print_job then ends with "abortdoc" in place of "enddoc".
        wine_check(!print_abort_proc(fake_dc, 0), "after Cancel the abort procedure stops the job");
        finish_print_job(owner);
    }
    wine_check_text("Cancel in Printing aborts the document", joined().c_str(),
                    "dialog; abortproc; startdoc Tarvo_Print; abortdoc; deletedc; ");
    printer_port = real;
    DestroyWindow(owner);
    return wine_check_finish();
}
