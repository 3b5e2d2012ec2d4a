// The "Active Alarm Summary" dialog against a simulated R9500I-VOD: the
// family's get_alarm_summary writes the device's rows into the dialog's
// field through the edit-text sink on opening and again on Refresh, each
// time after starting a new collection (the start SET in the request log).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "backends/families.h"
#include "core/box.h"
#include "core/models.h"
#include "resources/resource.h"
#include "shell/alarm_summary_win.h"
#include "tests/support/test_configs.h"
#include "tests/wine_support/sim_drive.h"
#include "tests/wine_support/wine_check.h"

namespace {
// Opens the alarm summary on a box served by a simulator and checks both ends: the text that
// reaches the dialog and the requests that reach the device. start_sim_test supplies the owner
// window, the current box and the path of the request log. The log grows through the whole run, so
// the number of lines containing the start object's id rises from 1 after opening to 2 after
// Refresh. A line counts once however often it contains the text, and a log that cannot be opened
// counts as 0.
int count_in_log(const char *log, const std::string &what)
{
    std::ifstream in(log);
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        n += line.find(what) != std::string::npos;
    return n;
}
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    SimRun run;
    // A null owner means the simulation did not come up, and the test ends there.
    HWND owner = start_sim_test(instance, &run, {"alarm_sim_owner", "Tarvo", 640, 480, COLOR_WINDOW + 1}, "R9500I-VOD");
    if (!owner)
        return wine_check_finish();
    const char *log = run.log;
    wine_check(current_box->model->ops->get_alarm_summary != nullptr, "the family fills slot 18");

    HFONT font = CreateFontA(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier");
    // Auto refresh is off, so the reads come from opening and from the Refresh button alone.
    AlarmSummaryParams p = {current_box, font, 0, 30};
    HWND dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_ALARM_SUMMARY), owner, alarm_summary_dlg_proc,
                                     (LPARAM)&p);
    if (!wine_check(dialog != nullptr, "the Active Alarm Summary dialog opens"))
        return wine_check_finish();
    HWND text = GetDlgItem(dialog, IDC_ALARM_TEXT);
    const char *want = "=== 3 active alarms ===\r\n"
                       "  1: Trib1, LOS 2026-12-19 05:00:01 critical \r\n"
                       "  2: Trib2, AIS 2026-12-19 05:00:02 major \r\n"
                       "  3: Slot11, LOF 2026-12-19 05:00:03 minor \r\n";
    wine_check_text("the device's alarms", text_of(text).c_str(), want);
    wine_check_int("one collection started", count_in_log(log, "1.6.12.1.1.0"), 1);
    wine_screenshot("alarm_summary_r9500i_vod");

    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    wine_check_text("Refresh shows them again", text_of(text).c_str(), want);
    // The count includes the collection started on opening, hence 2.
    wine_check_int("a second collection started", count_in_log(log, "1.6.12.1.1.0"), 2);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // The dialog goes first, since it uses the font and the box that are released after it.
    DestroyWindow(dialog);
    DeleteObject(font);
    close_sim_box(owner);
    return wine_check_finish();
}
