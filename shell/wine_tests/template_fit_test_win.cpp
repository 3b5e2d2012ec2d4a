// Every dialog template of the program, opened from the resources as the
// program opens it (its own font, its own size), with every static text,
// push button, check box, radio button and group box measured: the text must
// fit the part of the control that the dialog shows, so no label is clipped.
// Single-line texts are measured with GetTextExtentPoint32, word-wrapped
// statics with DrawText and DT_CALCRECT. A long text the program puts into
// a text dialog at run time is measured the same way.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/ui.h"
#include "resources/resource.h"
#include "shell/main_window_win.h"
#include "shell/message_win.h"
#include "tests/wine_support/wine_check.h"

namespace {

BOOL CALLBACK collect_template(HMODULE, LPCSTR, LPSTR name, LONG_PTR param)
{
    if (IS_INTRESOURCE(name))
        ((std::vector<int> *)param)->push_back((int)(UINT_PTR)name);
    return TRUE;
}

INT_PTR CALLBACK plain_proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The text as drawn: a single "&" marks a mnemonic and is not shown.
std::string shown_text(const char *text, bool prefix)
{
    std::string out;
    for (const char *p = text; *p; ++p) {
        if (prefix && *p == '&') {
            if (p[1] == '&')
                out += *++p;
            continue;
        }
        out += *p;
    }
    return out;
}

// What the dialog shows of a control: its client rectangle cut by the
// dialog's client area, in the control's client coordinates.
RECT visible_part(HWND dialog, HWND control)
{
    RECT client, area;
    GetClientRect(control, &client);
    GetClientRect(dialog, &area);
    MapWindowPoints(dialog, control, (POINT *)&area, 2);
    RECT shown;
    if (!IntersectRect(&shown, &client, &area))
        SetRectEmpty(&shown);
    return shown;
}

struct Measure {
    int width, height;  // the text's
    int room_w, room_h; // what the control leaves for it
};

// A word-wrapped text in a box of the given width: DrawText's own layout.
Measure wrapped(HDC dc, const char *text, UINT flags, int room_w, int room_h)
{
    RECT r = {0, 0, room_w, 0};
    DrawTextA(dc, text, -1, &r, flags | DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    return {r.right - r.left, r.bottom - r.top, room_w, room_h};
}

Measure single(HDC dc, const std::string &text, int room_w, int room_h)
{
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &size);
    return {size.cx, size.cy, room_w, room_h};
}

struct TemplateContext {
    int template_id;
    HWND dialog;
    int controls;
    int clipped;
};

// Measures one control; false when it is not a text control.
bool measure_control(HWND dialog, HWND control, Measure *m, const char **kind)
{
    char cls[32] = "";
    GetClassNameA(control, cls, sizeof cls);
    char text[512] = "";
    GetWindowTextA(control, text, sizeof text);
    if (!text[0])
        return false;
    DWORD style = (DWORD)GetWindowLongA(control, GWL_STYLE);
    RECT shown = visible_part(dialog, control);
    const int w = shown.right - shown.left, h = shown.bottom - shown.top;
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageA(control, WM_GETFONT, 0, 0));
    bool measured = true;
    if (lstrcmpiA(cls, "Static") == 0) {
        const DWORD type = style & SS_TYPEMASK;
        const UINT prefix = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        if (style & SS_ELLIPSISMASK) {
            measured = false;  // cut on purpose, with an ellipsis
        } else if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) {
            *kind = "text";
            *m = wrapped(dc, text, prefix, w, h);
        } else if (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE) {
            *kind = "single-line text";
            *m = single(dc, shown_text(text, !prefix), w, h);
        } else {
            measured = false;
        }
    } else if (lstrcmpiA(cls, "Button") == 0) {
        const DWORD type = style & BS_TYPEMASK;
        // The check box or radio circle, and the gap of half a digit that
        // the button leaves before its text.
        SIZE digit = {0, 0};
        GetTextExtentPoint32A(dc, "0", 1, &digit);
        const int box = 12 * GetDeviceCaps(dc, LOGPIXELSX) / 96 + 1 + digit.cx / 2;
        int room_w = w;
        switch (type) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            *kind = "push button";
            room_w = w - 2 * 3;  // the button's edge and focus frame
            break;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            *kind = "check box";
            room_w = w - box;
            break;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            *kind = "radio button";
            room_w = w - box;
            break;
        case BS_GROUPBOX:
            *kind = "group box";
            room_w = w - 2 * 7;  // the caption's indent from the frame
            break;
        default:
            measured = false;
        }
        if (measured)
            *m = (style & BS_MULTILINE) ? wrapped(dc, text, 0, room_w, h)
                                        : single(dc, shown_text(text, true), room_w, h);
    } else {
        measured = false;
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return measured;
}

BOOL CALLBACK check_control(HWND control, LPARAM param)
{
    TemplateContext *t = (TemplateContext *)param;
    if (GetParent(control) != t->dialog)
        return TRUE;
    Measure m = {};
    const char *kind = "";
    if (!measure_control(t->dialog, control, &m, &kind))
        return TRUE;
    t->controls++;
    if (m.width <= m.room_w && m.height <= m.room_h)
        return TRUE;
    t->clipped++;
    char text[512] = "";
    GetWindowTextA(control, text, sizeof text);
    wine_check(false, "dialog %d: %s %d \"%s\" needs %dx%d pixels, shows %dx%d", t->template_id, kind,
               GetDlgCtrlID(control), text, m.width, m.height, m.room_w, m.room_h);
    return TRUE;
}

void check_templates(HINSTANCE instance, HWND owner)
{
    std::vector<int> ids;
    EnumResourceNamesA(instance, (LPCSTR)RT_DIALOG, collect_template, (LONG_PTR)&ids);
    wine_check(ids.size() > 90, "the resources hold the program's dialog templates (%zu)", ids.size());
    int controls = 0;
    for (int id : ids) {
        HWND dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(id), owner, plain_proc, 0);
        if (!wine_check(dialog != nullptr, "dialog %d opens", id))
            continue;
        TemplateContext t = {id, dialog, 0, 0};
        EnumChildWindows(dialog, check_control, (LPARAM)&t);
        controls += t.controls;
        wine_check(t.clipped == 0, "dialog %d: all %d texts fit", id, t.controls);
        DestroyWindow(dialog);
    }
    printf("%d texts measured\n", controls);
}

// The System Reset's cancel question in the Continue/Cancel dialog: every
// line of it, the question last, is shown without scrolling.
struct BodyFit {
    int lines_needed, lines_shown;
};
int measure_body(HWND dialog, void *context)
{
    BodyFit *fit = (BodyFit *)context;
    HWND edit = GetDlgItem(dialog, IDC_MESSAGE_TEXT);
    RECT r = {};
    SendMessageA(edit, EM_GETRECT, 0, (LPARAM)&r);
    HDC dc = GetDC(edit);
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageA(edit, WM_GETFONT, 0, 0));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    int lines = (int)SendMessageA(edit, EM_GETLINECOUNT, 0, 0);
    // The empty line after the text's closing line feed shows nothing.
    if (lines > 0 && SendMessageA(edit, EM_LINELENGTH, SendMessageA(edit, EM_LINEINDEX, lines - 1, 0), 0) == 0)
        lines--;
    fit->lines_needed = lines;
    fit->lines_shown = tm.tmHeight > 0 ? (r.bottom - r.top) / tm.tmHeight : 0;
    return IDCANCEL;
}

void check_reset_warning(HWND owner)
{
    BodyFit fit = {};
    drive_next_dialog_with(measure_body, &fit);
    continue_cancel_dialog(owner,
                           "Warning\r\n%s is in progress.\r\nLong delays during the reset process are normal.  "
                           "Closing the reset\r\ndialog will not stop this process.  Communication with the "
                           "system\r\nwill be unreliable until the reset is complete.  If you choose\r\nto exit "
                           "the dialog, please do not perform any mapping operations.\r\nUse the CLI to verify the "
                           "operating state of the controllers.\r\n\r\nExit the reset dialog?\r\n",
                           "Warm Reset System");
    wine_check(fit.lines_needed > 8 && fit.lines_needed <= fit.lines_shown,
               "the System Reset cancel warning: %d lines, %d shown", fit.lines_needed, fit.lines_shown);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    load_main_strings(instance);
    register_window_classes(instance);
    // Any top-level window serves as the owner.
    HWND owner = CreateWindowExA(0, "Static", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 600, 500, nullptr,
                                 nullptr, instance, nullptr);
    main_window = owner;
    check_templates(instance, owner);
    check_reset_warning(owner);
    main_window = nullptr;
    DestroyWindow(owner);
    return wine_check_finish();
}
