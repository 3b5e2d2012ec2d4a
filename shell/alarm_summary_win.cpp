// The "Active Alarm Summary" dialog (alarm_summary_win.h).
#include "shell/alarm_summary_win.h"

#include <cstdarg>
#include <cstdio>

#include "core/box.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "core/ui.h"
#include "resources/resource.h"
#include "shell/message_win.h"

namespace {
// The timer fires once per round: WM_TIMER kills it and sends IDOK, refresh() reads the list, and
// only then is it armed again. The delay therefore runs from the end of one read to the next, and
// slow reads do not pile up.
const UINT_PTR REFRESH_TIMER = 1;

// The backends' edit-text sink (core/ui.h) on this window's field.
void write_edit_text(UiWindow edit, const char *text) { append_edit_text(edit, "%s", text); }

void fill_summary(HWND dialog, AlarmSummaryParams *p)
{
    HWND edit = GetDlgItem(dialog, IDC_ALARM_TEXT);
    // Set before the family is called, since its alarm lines reach the field through this shared
    // pointer.
    edit_text_writer = write_edit_text;
    begin_wait_cursor();
    SetWindowTextA(edit, "");
    // A missing box, model or operation leaves the field empty, as it has just been cleared.
    const DeviceOps *ops = p->box && p->box->model ? p->box->model->ops : nullptr;
    if (ops && ops->get_alarm_summary)
        ops->get_alarm_summary(p->box, (UiWindow)edit);
    end_wait_cursor();
}

void show_delay(HWND dialog, const AlarmSummaryParams *p) { SetDlgItemInt(dialog, IDC_ALARM_DELAY, (UINT)p->delay, FALSE); }

void refresh(HWND dialog, AlarmSummaryParams *p)
{
    HWND button = GetDlgItem(dialog, IDOK);
    // In automatic mode toggle_auto() has already disabled the button, and it stays so between
    // rounds; a manual read disables it only while it runs.
    if (!p->auto_refresh)
        EnableWindow(button, FALSE);
    fill_summary(dialog, p);
    // The longest delay, 86,400 s, gives 86,400,000 ms, which fits a UINT and is within what
    // SetTimer accepts.
    if (p->auto_refresh)
        SetTimer(dialog, REFRESH_TIMER, (UINT)p->delay * 1000u, nullptr);
    else
        EnableWindow(button, TRUE);
}

void toggle_auto(HWND dialog, AlarmSummaryParams *p)
{
    if (!p->auto_refresh) {
        char text[32] = "";
        GetDlgItemTextA(dialog, IDC_ALARM_DELAY, text, sizeof text);
        p->delay = parse_refresh_delay(text, p->delay);
        // Shows the value really used: a typed 0 turns into 1, and unreadable text into the
        // previous delay.
        show_delay(dialog, p);
        EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
        EnableWindow(GetDlgItem(dialog, IDC_ALARM_DELAY), FALSE);
        SetDlgItemTextA(dialog, IDC_ALARM_AUTO, "Stop Refresh");
        p->auto_refresh = 1;
        // The first round starts after 50 ms instead of a full delay, and from the message loop,
        // so this click is finished before the read begins.
        SetTimer(dialog, REFRESH_TIMER, 50, nullptr);
    } else {
        KillTimer(dialog, REFRESH_TIMER);
        p->auto_refresh = 0;
        SetDlgItemTextA(dialog, IDC_ALARM_AUTO, "Auto Refresh");
        EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
        EnableWindow(GetDlgItem(dialog, IDC_ALARM_DELAY), TRUE);
    }
}
}

void append_edit_text(UiWindow edit, const char *format, ...)
{
    // Room for 253 characters and the terminator that vsnprintf writes even when it cuts the text.
    char text[254];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    HWND w = (HWND)edit;
    DWORD start = 0, end = 0;
    // Appending has to move the selection to the end, so the user's is kept here and put back
    // last. Its offsets stay valid because text is only added behind the old end.
    SendMessageA(w, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    int length = GetWindowTextLengthA(w);
    SendMessageA(w, EM_SETSEL, (WPARAM)length, (LPARAM)length);
    SendMessageA(w, EM_REPLACESEL, TRUE, (LPARAM)text);
    SendMessageA(w, EM_SETSEL, (WPARAM)start, (LPARAM)end);
}

INT_PTR CALLBACK alarm_summary_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null until WM_INITDIALOG has stored the record; messages can arrive before that, hence the
    // tests of p below.
    AlarmSummaryParams *p = (AlarmSummaryParams *)GetWindowLongPtrA(dialog, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG: {
        p = (AlarmSummaryParams *)lparam;
        SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)p);
        place_dialog_on_open(dialog);
        HWND edit = GetDlgItem(dialog, IDC_ALARM_TEXT);
        // Must precede the first fill, because the limit also applies to text inserted with
        // EM_REPLACESEL.
        SendMessageA(edit, EM_SETLIMITTEXT, (WPARAM)ALARM_TEXT_LIMIT, 0);
        if (p->font)
            SendMessageA(edit, WM_SETFONT, (WPARAM)p->font, TRUE);
        p->auto_refresh = 0;
        fill_summary(dialog, p);
        show_delay(dialog, p);
        return focus_first_control(dialog);
    }
    case WM_TIMER:
        if (wparam == REFRESH_TIMER && p) {
            KillTimer(dialog, REFRESH_TIMER);
            // Sent straight to the dialog, so it works although the OK button is disabled during
            // automatic refresh.
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK));
            return TRUE;
        }
        break;
    case WM_COMMAND:
        if (!p)
            break;
        switch (LOWORD(wparam)) {
        case IDOK:
            refresh(dialog, p);
            return TRUE;
        case IDC_ALARM_AUTO:
            toggle_auto(dialog, p);
            return TRUE;
        case IDCANCEL:
            // Also reached when no timer runs; KillTimer then simply fails.
            KillTimer(dialog, REFRESH_TIMER);
            p->auto_refresh = 0;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

int alarm_summary_dialog(HWND owner, Box *box, unsigned *refresh_delay)
{
    HFONT font = CreateFontA(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier");
    AlarmSummaryParams p = {box, font, 0, 0};
    unsigned d = refresh_delay ? *refresh_delay : 0;
    // Clamped while still unsigned, so the cast cannot overflow: a null pointer or 0 gives 1, and
    // 100000 gives 86400.
    p.delay = d < ALARM_DELAY_MIN ? ALARM_DELAY_MIN : d > ALARM_DELAY_MAX ? ALARM_DELAY_MAX : (int)d;
    INT_PTR r = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ALARM_SUMMARY), owner,
                                alarm_summary_dlg_proc, (LPARAM)&p);
    // Written back however the dialog ended, so the caller's value may change by the clamping
    // alone.
    if (refresh_delay)
        *refresh_delay = (unsigned)p.delay;
    // Deleted only after the modal dialog is gone, as the edit field uses the font without owning
    // it.
    if (font)
        DeleteObject(font);
    return (int)r;
}
