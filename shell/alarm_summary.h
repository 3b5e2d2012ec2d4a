// The "Active Alarm Summary" dialog's logic: its parameter record and the
// reading of the refresh delay field. Free of windows.h; the dialog lives in
// alarm_summary_win.cpp.
#pragma once

#include "core/ui.h"

struct Box;

enum {
    ALARM_DELAY_MIN = 1,
    ALARM_DELAY_MAX = 86400,  // seconds
};

// Built by the caller for the dialog; delay goes in and comes back out.
struct AlarmSummaryParams {
    Box *box;
    void *font;        // the text field's font (an HFONT), owned by the caller
    int auto_refresh;  // automatic refresh running
    int delay;         // seconds, ALARM_DELAY_MIN..ALARM_DELAY_MAX
};

// The delay the field's text gives: an unsigned decimal number, 0 raised to
// 1 and anything above 86,400 lowered to it; any other text (empty, a sign,
// letters) keeps old_delay.
int parse_refresh_delay(const char *text, int old_delay);

// Appends formatted text (cut at 253 characters) at the end of a multi-line
// edit field, keeping the user's selection; the device families write their
// alarm lines with it. In alarm_summary_win.cpp.
void append_edit_text(UiWindow edit, const char *format, ...) __attribute__((format(printf, 2, 3)));
