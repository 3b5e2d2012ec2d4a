// The "Active Alarm Summary" dialog (template 274): the device's active
// alarm list, read by the family's get_alarm_summary, on demand or on a
// timer. The parameter record is in alarm_summary.h.
#pragma once

#include <windows.h>

#include "shell/alarm_summary.h"

// The edit field's text limit: a long summary is never cut silently.
const int ALARM_TEXT_LIMIT = 4 * 1024 * 1024;

INT_PTR CALLBACK alarm_summary_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Runs the dialog modally with the "Courier" -15 font; *refresh_delay goes
// in and comes back as the delay chosen last. Returns the dialog's result.
int alarm_summary_dialog(HWND owner, Box *box, unsigned *refresh_delay);
