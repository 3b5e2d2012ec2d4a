// Message boxes, text dialogs, dialog placement and the wait cursor: the
// Win32 implementation of the user-interface sink (core/ui.h). Text
// splitting, truncation and centring arithmetic live in message_text.cpp.
#include "shell/message_win.h"

#include <cstring>
#include <vector>

#include "core/ui.h"
#include "resources/resource.h"
#include "shell/message_text.h"

UiWindow main_window = nullptr;

namespace {

HWND main_hwnd() { return (HWND)main_window; }

// Standard icon and system sound of each marker, by TextMarker.
struct MarkerLook {
    LPCSTR icon;
    UINT sound;
};
const MarkerLook marker_looks[] = {
    {nullptr, 0},                             // MARKER_NONE
    {IDI_EXCLAMATION, MB_ICONEXCLAMATION},    // '!'
    {IDI_ASTERISK, MB_ICONASTERISK},          // '*'
    {IDI_QUESTION, MB_ICONQUESTION},          // '?'
    {IDI_HAND, MB_ICONHAND},                  // '|'
};

// Native code keeps texts as UTF-8 (file paths among them); bytes that are
// not UTF-8, such as a device's own strings, are shown in the ANSI code page.
void to_wide(const char *text, WCHAR *out, int capacity)
{
    if (!MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out, capacity) &&
        !MultiByteToWideChar(CP_ACP, 0, text, -1, out, capacity))
        out[0] = 0;
    out[capacity - 1] = 0;
}

void message_box(const char *text, const WCHAR *caption, UINT style)
{
    WCHAR wide[MESSAGE_BOX_BUFFER];
    to_wide(text, wide, MESSAGE_BOX_BUFFER);
    MessageBoxW(main_hwnd(), wide, caption, style);
}

// OK and Cancel end the text and confirmation dialogs with their own ids.
INT_PTR end_on_ok_or_cancel(HWND dialog, WPARAM wparam)
{
    if (LOWORD(wparam) != IDOK && LOWORD(wparam) != IDCANCEL)
        return FALSE;
    EndDialog(dialog, LOWORD(wparam));
    return TRUE;
}

// A dialog that could not be opened must not read as "continue".
int ok_or_cancel(INT_PTR result) { return result == IDOK ? IDOK : IDCANCEL; }

// The lines of its text a text control needs (the empty line after a
// closing line break not counted) and the lines its rectangle shows.
void body_lines(HWND edit, int *needed, int *shown, int *line_height)
{
    RECT r = {};
    SendMessageW(edit, EM_GETRECT, 0, (LPARAM)&r);
    HDC dc = GetDC(edit);
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageW(edit, WM_GETFONT, 0, 0));
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    int lines = (int)SendMessageW(edit, EM_GETLINECOUNT, 0, 0);
    if (lines > 0 && SendMessageW(edit, EM_LINELENGTH, SendMessageW(edit, EM_LINEINDEX, lines - 1, 0), 0) == 0)
        lines--;
    *line_height = tm.tmHeight > 0 ? tm.tmHeight : 1;
    *needed = lines;
    *shown = (r.bottom - r.top) / *line_height;
}

// The same text control with a vertical scroll bar, in the old one's place.
void give_scroll_bar(HWND dialog, HWND edit)
{
    RECT r;
    GetWindowRect(edit, &r);
    MapWindowPoints(nullptr, dialog, (POINT *)&r, 2);
    WCHAR text[TEXT_DIALOG_BUFFER];
    GetWindowTextW(edit, text, TEXT_DIALOG_BUFFER);
    HWND scrolled = CreateWindowExW((DWORD)GetWindowLongW(edit, GWL_EXSTYLE), L"EDIT", text,
                                    (DWORD)GetWindowLongW(edit, GWL_STYLE) | WS_VSCROLL, r.left, r.top,
                                    r.right - r.left, r.bottom - r.top, dialog, (HMENU)(INT_PTR)IDC_MESSAGE_TEXT,
                                    (HINSTANCE)GetWindowLongPtrW(dialog, GWLP_HINSTANCE), nullptr);
    if (!scrolled)
        return;
    SendMessageW(scrolled, WM_SETFONT, SendMessageW(edit, WM_GETFONT, 0, 0), FALSE);
    SetWindowPos(scrolled, edit, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    DestroyWindow(edit);
}

// A body longer than the template's text control would lose its last lines
// (often the advice, or the question to answer): the dialog grows to the
// text within the work area, the buttons moving down, and when even that is
// too short the text gets a vertical scroll bar.
void fit_body(HWND dialog)
{
    HWND edit = GetDlgItem(dialog, IDC_MESSAGE_TEXT);
    if (!edit || (GetWindowLongW(edit, GWL_STYLE) & WS_VSCROLL))
        return;
    int needed, shown, line_height;
    body_lines(edit, &needed, &shown, &line_height);
    if (needed <= shown)
        return;
    RECT dr, wa;
    GetWindowRect(dialog, &dr);
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0))
        wa = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    int room = (int)((wa.bottom - wa.top) - (dr.bottom - dr.top));
    int grow = (needed - shown) * line_height;
    if (grow > room)
        grow = room > 0 ? room : 0;
    if (grow > 0) {
        RECT er;
        GetWindowRect(edit, &er);
        MapWindowPoints(nullptr, dialog, (POINT *)&er, 2);
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (c == edit)
                continue;
            RECT cr;
            GetWindowRect(c, &cr);
            MapWindowPoints(nullptr, dialog, (POINT *)&cr, 2);
            if (cr.top >= er.bottom)
                SetWindowPos(c, nullptr, cr.left, cr.top + grow, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        SetWindowPos(edit, nullptr, 0, 0, er.right - er.left, er.bottom - er.top + grow,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(dialog, nullptr, 0, 0, dr.right - dr.left, dr.bottom - dr.top + grow,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        center_on_owner(dialog, GetWindow(dialog, GW_OWNER));
        body_lines(edit, &needed, &shown, &line_height);
    }
    if (needed > shown)
        give_scroll_bar(dialog, edit);
}

}  // namespace

void center_on_owner(HWND window, HWND owner)
{
    RECT wr;
    if (!GetWindowRect(window, &wr))
        return;
    RECT o;
    PlaceRect owner_rect;
    const PlaceRect *owner_ptr = nullptr;
    if (owner && GetWindowRect(owner, &o)) {
        owner_rect = {o.left, o.top, o.right, o.bottom};
        owner_ptr = &owner_rect;
    }
    RECT wa;
    PlaceRect area;
    const PlaceRect *area_ptr = nullptr;
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0)) {
        area = {wa.left, wa.top, wa.right, wa.bottom};
        area_ptr = &area;
    }
    long x, y;
    center_position(wr.right - wr.left, wr.bottom - wr.top, owner_ptr, area_ptr,
                    GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), &x, &y);
    SetWindowPos(window, nullptr, (int)x, (int)y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void place_dialog_on_open(UiWindow window)
{
    HWND dialog = (HWND)window;
    ShowWindow(dialog, SW_HIDE);
    center_on_owner(dialog, GetWindow(dialog, GW_OWNER));
    ShowWindow(dialog, SW_SHOW);
}

int focus_first_control(UiWindow window)
{
    HWND dialog = (HWND)window;
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    char cls[16] = "";
    if (!first || !GetClassNameA(first, cls, sizeof cls) || lstrcmpiA(cls, "Edit") != 0)
        return TRUE;
    SetFocus(first);
    SendMessageA(first, EM_SETSEL, 0, 0);
    return FALSE;
}

INT_PTR CALLBACK text_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG: {
        place_dialog_on_open(dialog);
        const char *text = (const char *)lparam;
        TextDialogParts parts;
        parse_text_dialog(text, &parts);
        const MarkerLook &look = marker_looks[parts.marker];
        if (look.icon) {
            HICON icon = LoadIconA(nullptr, look.icon);
            if (parts.beep)
                MessageBeep(look.sound);
            if (icon)
                SendMessageA(dialog, WM_SETICON, ICON_SMALL, (LPARAM)icon);
        }
        {
            WCHAR wide[TEXT_DIALOG_BUFFER];
            if (text) {
                to_wide(parts.caption, wide, TEXT_DIALOG_BUFFER);
                SetWindowTextW(dialog, wide);
            }
            // A finished text (the controller firmware notice) can be longer
            // than a formatted message: its body is converted whole.
            std::vector<WCHAR> body(strlen(parts.body) + 1);
            to_wide(parts.body, body.data(), (int)body.size());
            SetDlgItemTextW(dialog, IDC_MESSAGE_TEXT, body.data());
        }
        fit_body(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        return end_on_ok_or_cancel(dialog, wparam);
    }
    return FALSE;
}

INT_PTR CALLBACK confirm_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG:
        place_dialog_on_open(dialog);
        return TRUE;
    case WM_COMMAND:
        return end_on_ok_or_cancel(dialog, wparam);
    }
    return FALSE;
}

int run_text_dialog(HWND owner, int template_id, const char *text)
{
    INT_PTR r = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(template_id), owner,
                                text_dlg_proc, (LPARAM)text);
    return ok_or_cancel(r);
}

int run_confirm_dialog(HWND owner, int template_id)
{
    INT_PTR r = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(template_id), owner,
                                confirm_dlg_proc, 0);
    return ok_or_cancel(r);
}

// --- core/ui.h --------------------------------------------------------------

void show_error(const char *format, ...)
{
    char text[MESSAGE_BOX_BUFFER];
    va_list ap;
    va_start(ap, format);
    format_message_v(text, sizeof text, format, ap);
    va_end(ap);
    // A null caption gives the system's default one.
    message_box(text, nullptr, MB_OK | MB_ICONEXCLAMATION);
}

void show_message(const char *format, ...)
{
    char text[MESSAGE_BOX_BUFFER];
    va_list ap;
    va_start(ap, format);
    format_message_v(text, sizeof text, format, ap);
    va_end(ap);
    message_box(text, L" ", MB_OK);
}

void error_dialog(UiWindow owner, const char *format, ...)
{
    char text[TEXT_DIALOG_BUFFER];
    va_list ap;
    va_start(ap, format);
    format_message_v(text, sizeof text, format, ap);
    va_end(ap);
    run_text_dialog((HWND)owner, IDD_ERROR, text);
}

void main_error_dialog(const char *format, ...)
{
    char text[TEXT_DIALOG_BUFFER];
    va_list ap;
    va_start(ap, format);
    format_message_v(text, sizeof text, format, ap);
    va_end(ap);
    run_text_dialog(main_hwnd(), IDD_ERROR, text);
}

int continue_cancel_dialog(UiWindow owner, const char *format, ...)
{
    char text[TEXT_DIALOG_BUFFER];
    va_list ap;
    va_start(ap, format);
    format_message_v(text, sizeof text, format, ap);
    va_end(ap);
    return run_text_dialog((HWND)owner, IDD_CONTINUE_CANCEL, text);
}

namespace {
int wait_depth = 0;
HCURSOR saved_cursor = nullptr;
}

void begin_wait_cursor()
{
    if (wait_depth++ == 0)
        saved_cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

void end_wait_cursor()
{
    if (wait_depth == 0)
        return;
    if (--wait_depth == 0)
        SetCursor(saved_cursor);
}
