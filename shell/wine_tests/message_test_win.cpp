// Message boxes, text dialogs, confirmations and dialog placement, driven
// as a user would: each dialog is found when it shows, its caption and
// texts are read back and a button press is posted to it.
// Winsock's header (through the transfer commands) must come before windows.h.
#define NOMINMAX
#include <winsock2.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "core/ui.h"
#include "resources/resource.h"
#include "resources/transfer_ids.h"
#include "shell/message_text.h"
#include "shell/map_edit.h"
#include "shell/main_commands_win.h"
#include "shell/message_win.h"
#include "transfer/transfer_commands_win.h"
#include "transfer/transfer_logic.h"
#include "tests/wine_support/wine_check.h"

namespace {

// Most dialogs here are opened over this window. WinMain creates it and also stores it in
// main_window, so functions that take no owner, such as show_error, are expected to land on the
// same window.
HWND owner_window;

// Uses the class tarvo_test_window, so WinMain must have registered it first. Returns null when
// creation fails, and the caller owns the window and destroys it.
HWND make_window(const char *title, DWORD style, int x, int y, int w, int h, HWND owner)
{
    HWND window = CreateWindowExA(0, "tarvo_test_window", title, style, x, y, w, h, owner, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (window) {
        // Shown without activation, so a helper window does not take the focus. UpdateWindow then
        // paints it at once, without waiting for a message loop.
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
    }
    return window;
}

// Picks the function that run_text_case calls. The two TEXT_DIALOG values go straight to
// run_text_dialog with a template, the second one with a null text.
enum Call { ERROR_DIALOG, MAIN_ERROR_DIALOG, CONTINUE_CANCEL, TEXT_DIALOG_279, TEXT_DIALOG_NULL };

// One dialog run and what must be read back. The text is split at its first line feed:
// "!!Word\r\nline2" gives the caption "Word\r" and the body "\nline2", so the carriage return
// stays with the caption and the line feed opens the body.
struct TextCase {
    const char *name;
    Call call;
    const char *text;
    int press;
    int result;              // continue_cancel_dialog / run_text_dialog only
    const char *caption;
    const char *body;
    // True when the text starts with a marker. The icon is then compared with the one marker_icon
    // gives for the first character.
    bool icon;
};

// The standard icon each marker stands for.
LPCSTR marker_icon(char marker)
{
    switch (marker) {
    case '!':
        return IDI_EXCLAMATION;
    case '*':
        return IDI_ASTERISK;
    case '?':
        return IDI_QUESTION;
    // Any other marker ends here. The table uses this for the text that starts with "||".
    default:
        return IDI_HAND;
    }
}

// Opens one dialog through the function the case names and compares what the driver recorded with
// the row.
void run_text_case(const TextCase &c)
{
    SeenDialog seen;
    // The driver has to be armed before the call below, because a modal dialog does not return
    // until something presses a button.
    drive_next_dialog(c.press, &seen);
    // Starts as the expected value because error_dialog and main_error_dialog give nothing back
    // here. Their result check then holds by itself, and the other calls overwrite it.
    int result = c.result;
    switch (c.call) {
    case ERROR_DIALOG:
        error_dialog(owner_window, "%s", c.text);
        break;
    case MAIN_ERROR_DIALOG:
        main_error_dialog("%s", c.text);
        break;
    case CONTINUE_CANCEL:
        result = continue_cancel_dialog(owner_window, "%s", c.text);
        break;
    case TEXT_DIALOG_279:
        result = run_text_dialog(owner_window, IDD_FIRMWARE_NOTICE, c.text);
        break;
    case TEXT_DIALOG_NULL:
        // With a null text the dialog is expected to show the caption "Error" and an empty body.
        result = run_text_dialog(owner_window, IDD_ERROR, nullptr);
        break;
    }
    std::string n = c.name;
    // Without a dialog there are no recorded texts, icon or owner to compare, so the case stops
    // after this one failure.
    if (!wine_check(seen.found == 1, "%s: dialog shown", c.name))
        return;
    wine_check_text((n + ": caption").c_str(), seen.caption, c.caption);
    wine_check_text((n + ": body").c_str(), seen.body, c.body);
    wine_check(c.icon == (seen.small_icon != nullptr), "%s: small icon %s", c.name, c.icon ? "set" : "absent");
    // Rows with a null text have icon false, so c.text[0] is not read for them. System icons
    // loaded with a null instance are shared, which is why comparing the handles is enough.
    if (c.icon && seen.small_icon)
        wine_check(seen.small_icon == LoadIconA(nullptr, marker_icon(c.text[0])), "%s: the marker's own icon",
                   c.name);
    wine_check_int((n + ": result").c_str(), result, c.result);
    HWND expected_owner = c.call == MAIN_ERROR_DIALOG ? (HWND)main_window : owner_window;
    wine_check(seen.owner == expected_owner, "%s: owned by the right window", c.name);
    wine_check_placed(c.name, seen.rect, seen.owner);
}

void test_text_dialogs()
{
    // A marker is dropped once or as a doubled pair of the same character. "!*x" therefore loses
    // only the exclamation mark and keeps "*x" as its caption. A text that starts with a line feed
    // has an empty caption.
    const TextCase cases[] = {
        {"doubled exclamation", ERROR_DIALOG, "!!Word\r\nline2", IDOK, 1, "Word\r", "\nline2", true},
        {"single asterisk", ERROR_DIALOG, "*Word\nsecond line", IDOK, 1, "Word", "\nsecond line", true},
        {"no marker", ERROR_DIALOG, "Plain caption\r\nbody text", IDOK, 1, "Plain caption\r", "\nbody text", false},
        {"no line feed", ERROR_DIALOG, "?Only a caption", IDOK, 1, "Only a caption", "", true},
        {"leading line feed", ERROR_DIALOG, "\nbody only", IDOK, 1, "", "\nbody only", false},
        {"exclamation then asterisk", ERROR_DIALOG, "!*x\ny", IDOK, 1, "*x", "\ny", true},
        {"main_error_dialog", MAIN_ERROR_DIALOG, "||SNMP Error\r\n\r\n\r\nA SNMP error occurred.", IDOK, 1,
         "SNMP Error\r", "\n\r\n\r\nA SNMP error occurred.", true},
        {"continue pressed", CONTINUE_CANCEL, "?Continue?\r\nProceed with it", IDOK, 1, "Continue?\r",
         "\nProceed with it", true},
        {"cancel pressed", CONTINUE_CANCEL, "Continue?\r\nProceed with it", IDCANCEL, 2, "Continue?\r",
         "\nProceed with it", false},
        {"firmware notice template", TEXT_DIALOG_279, "**Controller Firmware Upgrade Notice\r\n\r\nNew firmware.",
         IDOK, 1, "Controller Firmware Upgrade Notice\r", "\n\r\nNew firmware.", true},
        {"no text", TEXT_DIALOG_NULL, nullptr, IDOK, 1, "Error", "", false},
        {"text dialog cancelled", TEXT_DIALOG_NULL, nullptr, IDCANCEL, 2, "Error", "", false},
    };
    for (const TextCase &c : cases)
        run_text_case(c);

    // A 100-character first line keeps 79 characters; the body still starts
    // at the line feed.
    std::string line(100, 'c');
    SeenDialog seen;
    drive_next_dialog(IDOK, &seen);
    error_dialog(owner_window, "%s\nrest", line.c_str());
    // 100 characters go in and 79 are kept. The 21 that are cut must not turn up in the body,
    // which the next check reads as "\nrest".
    wine_check_text("long caption cut to 79", seen.caption, line.substr(0, 79).c_str());
    wine_check_text("long caption: body", seen.body, "\nrest");

    // 2000 characters formatted: the dialog holds the first 1,023.
    std::string big = "Cap\n" + std::string(1996, 'x');
    drive_next_dialog(IDOK, &seen);
    error_dialog(owner_window, "%s", big.c_str());
    wine_check_text("2000 characters: caption", seen.caption, "Cap");
    // "Cap\n" and 1996 letters make 2000 characters, of which 1,023 are kept. The caption takes 3,
    // which leaves 1,020 for the body with its line feed counted.
    wine_check_int("2000 characters: body holds 1,023 - 3 characters", (long long)strlen(seen.body), 1020);

    // Outside text passed as an argument is shown as it is.
    drive_next_dialog(IDOK, &seen);
    // The argument would be expanded if the finished text were used as a format a second time.
    // Seeing "%s%n%p" unchanged shows that it is formatted once.
    error_dialog(owner_window, "Device\r\nsysName %s", "%s%n%p");
    wine_check_text("conversions in an argument are shown", seen.body, "\nsysName %s%n%p");

    // Without an owner the dialog centres on the work area.
    drive_next_dialog(IDOK, &seen);
    error_dialog(nullptr, "Ownerless\nbody");
    wine_check(seen.found && seen.owner == nullptr, "ownerless dialog has no owner");
    wine_check_placed("ownerless dialog", seen.rect, nullptr);
}

// A long body loses no line: what a text dialog shows of it, read inside
// its modal loop. The last character is visible once the text is scrolled
// to its end (as far as the text control lets the user scroll).
struct BodyView {
    // Zero until view_body has run, so a dialog that did not open fails the check on this field.
    int found;
    int last_visible;     // without scrolling
    int last_reachable;   // after scrolling to the end
    int scroll_bar;       // the text control has a vertical scroll bar
    // In screen coordinates, to be compared with the work area and with the height of the short
    // dialog.
    RECT dialog;
};

// Returns 1 when the line holding the last character other than a line break lies wholly inside
// the text area. A text with no such character counts as visible.
int last_char_visible(HWND edit)
{
    // The length indexes the buffer below, so a body must stay under 2048 characters. The longest
    // one used here has a little over 800.
    int length = GetWindowTextLengthW(edit);
    // the last character that is not a line break
    WCHAR text[2048] = {};
    GetWindowTextW(edit, text, 2048);
    while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n'))
        length--;
    if (length == 0)
        return 1;
    // The answer packs the client position of the character, x in the low word and y in the high
    // word. -1 means there is no position, which counts as not visible.
    LRESULT pos = SendMessageW(edit, EM_POSFROMCHAR, (WPARAM)(length - 1), 0);
    if (pos == -1)
        return 0;
    // The cast to short keeps the sign: a line scrolled above the top has a negative y, which
    // would otherwise read as a large positive one.
    int y = (short)HIWORD(pos);
    RECT r = {};
    SendMessageW(edit, EM_GETRECT, 0, (LPARAM)&r);
    TEXTMETRICW tm = {};
    HDC dc = GetDC(edit);
    // The metrics must come from the control's own font, not from the default font of the device
    // context. The old font is selected back before the context is released.
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageW(edit, WM_GETFONT, 0, 0));
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    // Both edges are tested, so a line cut through at the bottom does not count as visible.
    return y >= r.top && y + tm.tmHeight <= r.bottom;
}

// Runs while the dialog is open and fills the BodyView given as context. The IDOK it returns is
// the button that lets the modal call end.
int view_body(HWND dialog, void *context)
{
    BodyView *v = (BodyView *)context;
    HWND edit = GetDlgItem(dialog, IDC_MESSAGE_TEXT);
    v->found = edit != nullptr;
    GetWindowRect(dialog, &v->dialog);
    // Must be read before the scroll below, which moves the text to its end and would hide the
    // difference between the two answers.
    v->last_visible = last_char_visible(edit);
    v->scroll_bar = (GetWindowLongW(edit, GWL_STYLE) & WS_VSCROLL) != 0;
    SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0);
    v->last_reachable = last_char_visible(edit);
    return IDOK;
}

void test_long_bodies()
{
    // Fourteen report lines with the advice last: the dialog grows to them.
    std::string report = "|SNMP Error\r\n";
    // Thirteen lines here and "Rescan device" below make the 14 lines of the case names. The first
    // line becomes the caption and is not counted.
    for (int k = 1; k <= 13; k++)
        report += "Line " + std::to_string(k) + " of a long report.\r\n";
    report += "Rescan device\r\n";
    // More lines than the screen holds: a scroll bar reaches the last one.
    std::string flood = "Many lines\r\n";
    // The caption line, these 90 lines and the closing question make the 92 of the case names.
    for (int k = 1; k <= 90; k++)
        flood += "line " + std::to_string(k) + "\r\n";
    flood += "Exit the reset dialog?";
    RECT wa;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0);
    // The short dialog gives the height to beat: each long text below must open a taller one.
    BodyView brief = {};
    drive_next_dialog_with(view_body, &brief);
    error_dialog(owner_window, "Short\r\nOne line");
    wine_check(brief.found && brief.last_visible && !brief.scroll_bar, "a short body: shown whole, no scroll bar");
    // Both texts go through both functions, since the error and the Continue/Cancel dialog use
    // different templates and must both grow. The pointers refer to the strings above, which
    // outlive the loop.
    const struct {
        const char *name;
        int continue_cancel;
        const std::string *text;
        int scroll_bar;
    } cases[] = {
        {"error dialog, 14 lines", 0, &report, 0},
        {"Continue/Cancel, 14 lines", 1, &report, 0},
        {"error dialog, 92 lines", 0, &flood, 1},
        {"Continue/Cancel, 92 lines", 1, &flood, 1},
    };
    for (const auto &c : cases) {
        BodyView v = {};
        drive_next_dialog_with(view_body, &v);
        if (c.continue_cancel)
            continue_cancel_dialog(owner_window, "%s", c.text->c_str());
        else
            error_dialog(owner_window, "%s", c.text->c_str());
        if (!wine_check(v.found, "%s: shown", c.name))
            continue;
        // With a scroll bar the last line may start out of view, so those cases are held only to
        // reaching it after scrolling.
        if (!c.scroll_bar)
            wine_check(v.last_visible && !v.scroll_bar, "%s: the last line shown without scrolling", c.name);
        wine_check(v.last_reachable, "%s: the last line can be brought into view", c.name);
        wine_check(v.scroll_bar == c.scroll_bar, "%s: scroll bar %d", c.name, v.scroll_bar);
        wine_check(v.dialog.top >= wa.top && v.dialog.bottom <= wa.bottom, "%s: inside the work area (%ld..%ld)",
                   c.name, v.dialog.top, v.dialog.bottom);
        wine_check(v.dialog.bottom - v.dialog.top > brief.dialog.bottom - brief.dialog.top,
                   "%s: taller than the template", c.name);
    }
}

// Inside an open text dialog: a command other than OK or Cancel leaves it
// open, and a dialog opened over it is centred on it.
struct NestedSeen {
    bool open_after_other_command;
    SeenDialog inner;
    HWND outer;
    RECT outer_rect;
};

// Runs inside the outer dialog's modal loop and opens a second modal dialog from there. The inner
// one is closed with Cancel first, then the returned IDOK closes the outer one.
int nested_action(HWND dialog, void *context)
{
    NestedSeen *n = (NestedSeen *)context;
    n->outer = dialog;
    // Taken while the outer dialog is open. Its window is gone by the time the placement of the
    // inner one is checked.
    GetWindowRect(dialog, &n->outer_rect);
    // SendMessage returns after the dialog has handled the command, so the next line can tell at
    // once whether the dialog closed on it.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_MESSAGE_TEXT, EN_SETFOCUS),
                 (LPARAM)GetDlgItem(dialog, IDC_MESSAGE_TEXT));
    n->open_after_other_command = IsWindow(dialog) && IsWindowVisible(dialog);
    // Arms the driver again from within its own callback, this time for the dialog opened on the
    // next line.
    drive_next_dialog(IDCANCEL, &n->inner);
    int r = continue_cancel_dialog(dialog, "Inner\r\nover the outer dialog");
    wine_check_int("inner dialog cancelled", r, 2);
    return IDOK;
}

void test_nested_dialogs()
{
    // Starts zeroed, so if the outer dialog does not open, the first two checks below fail.
    NestedSeen n = {};
    drive_next_dialog_with(nested_action, &n);
    error_dialog(owner_window, "Outer\r\nbody");
    wine_check(n.open_after_other_command, "other commands leave the text dialog open");
    wine_check(n.inner.found && n.inner.owner == n.outer, "inner dialog owned by the outer one");
    if (n.inner.found)
        wine_check_placed_on("inner dialog over the outer one", n.inner.rect, &n.outer_rect);
    wine_check(!IsWindow(n.outer), "outer dialog closed");
}

// No text is passed to run_confirm_dialog, so the caption and the question are what the dialog
// shows for the template id alone.
struct ConfirmCase {
    int template_id;
    int press;
    int result;
    const char *caption;
    const char *text;
};

void test_confirm_dialogs()
{
    const ConfirmCase cases[] = {
        {IDD_CONFIRM_STORE, IDOK, 1, "Confirm Store", "Store Configuration?"},
        {IDD_CONFIRM_STORE, IDCANCEL, 2, "Confirm Store", "Store Configuration?"},
        {IDD_CONFIRM_RETRIEVE, IDOK, 1, "Confirm", "Retrieve stored configuration overwriting current configuration?"},
        {IDD_CONFIRM_RETRIEVE, IDCANCEL, 2, "Confirm",
         "Retrieve stored configuration overwriting current configuration?"},
    };
    // Each template is run twice, once with OK for the result 1 and once with Cancel for the
    // result 2.
    for (const ConfirmCase &c : cases) {
        SeenDialog seen;
        drive_next_dialog(c.press, &seen);
        int result = run_confirm_dialog(owner_window, c.template_id);
        std::string n = "confirm " + std::to_string(c.template_id) + (c.press == IDOK ? " OK" : " Cancel");
        if (!wine_check(seen.found == 1, "%s: dialog shown", n.c_str()))
            continue;
        wine_check_text((n + ": caption").c_str(), seen.caption, c.caption);
        wine_check_text((n + ": text").c_str(), seen.statics, c.text);
        wine_check_int((n + ": result").c_str(), result, c.result);
        wine_check_placed(n.c_str(), seen.rect, owner_window);
    }
}

void test_message_boxes()
{
    SeenDialog seen;
    drive_next_dialog(IDOK, &seen);
    // A message box keeps the leading marker as part of its text, where error_dialog removes it
    // and shows an icon.
    show_error("!Marker %d stays", 5);
    wine_check(seen.found == 1, "show_error: box shown");
    wine_check_text("show_error: marker shown as it is", seen.body, "!Marker 5 stays");
    wine_check_text("show_error: default caption", seen.caption, "Error");
    wine_check(seen.owner == (HWND)main_window, "show_error: owned by main_window");

    std::string big(2000, 'y');
    drive_next_dialog(IDOK, &seen);
    show_error("%s", big.c_str());
    // The message box keeps far less than the text dialogs: 253 characters of the 2000, against
    // 1,023.
    wine_check_int("show_error: 2000 characters cut to 253", (long long)strlen(seen.body), 253);

    drive_next_dialog(IDOK, &seen);
    show_message("Hello %s", "there");
    wine_check_text("show_message: text", seen.body, "Hello there");
    wine_check_text("show_message: caption is one blank", seen.caption, " ");
}

// Native texts are UTF-8 (file paths among them); bytes that are not UTF-8
// still show, in the ANSI code page.
struct WideSeen {
    WCHAR caption[100];
    WCHAR body[100];
};

// Reads through the wide calls, so letters outside ASCII are compared as UTF-16 and do not depend
// on the ANSI code page.
int read_wide_texts(HWND dialog, void *context)
{
    WideSeen *seen = (WideSeen *)context;
    GetWindowTextW(dialog, seen->caption, 100);
    // Zero characters read means that the control is absent or empty. In a message box it is
    // absent, and the text is then looked for under the box's own id.
    if (!GetDlgItemTextW(dialog, IDC_MESSAGE_TEXT, seen->body, 100)) {
        // A message box keeps its text in static 0xFFFF.
        GetDlgItemTextW(dialog, 0xFFFF, seen->body, 100);
    }
    return IDOK;
}

void test_utf8_texts()
{
    WideSeen seen = {};
    drive_next_dialog_with(read_wide_texts, &seen);
    // The caption letter comes from the format and the body letter from the argument, so both ways
    // in are covered. The bytes C3 A4 must arrive as the one character U+00E4.
    error_dialog(main_window, "*R\xc3\xa4tt\n%s", "C:\\m\xc3\xb6te.lcf");
    wine_check(lstrcmpW(seen.caption, L"R\x00e4tt") == 0, "text dialog: UTF-8 caption");
    wine_check(lstrcmpW(seen.body, L"\nC:\\m\x00f6te.lcf") == 0, "text dialog: UTF-8 body");

    WideSeen box = {};
    drive_next_dialog_with(read_wide_texts, &box);
    show_error("%s", "D\xc3\xa4mon");
    wine_check(lstrcmpW(box.body, L"D\x00e4mon") == 0, "show_error: UTF-8 text");

    WideSeen raw = {};
    drive_next_dialog_with(read_wide_texts, &raw);
    error_dialog(main_window, "x\n%s", "bad \xff byte");
    // The line feed, "bad ", one character for the byte FF and " byte" make 1 + 4 + 1 + 5 = 11.
    // Which character FF becomes depends on the ANSI code page, so only the length is checked.
    wine_check(raw.body[0] == L'\n' && lstrlenW(raw.body) == 11, "text dialog: non-UTF-8 bytes still shown");
}

void test_center_on_owner()
{
    RECT wa;
    // Falls back to the whole screen when the work area cannot be read.
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0))
        SetRect(&wa, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // Frameless popups, so the window rectangle is exactly what was asked.
    struct Case {
        const char *name;
        int ox, oy, ow, oh;
        long x, y;
    };
    const int w = 300, h = 200;
    // The owner off the right edge shows the pull-back: its centre is at right - 100 + 200, so a
    // window 300 wide would start at right - 50 and is moved to right - 300. The fixed coordinates
    // need a work area that covers x 200 to 500 and y 100 to 500.
    const Case cases[] = {
        {"centred", 100, 100, 500, 401, 100 + 100, 100 + 100},  // (401 - 200) / 2 = 100
        {"owner off the right edge", (int)wa.right - 100, 100, 400, 200, wa.right - w, 100},
        {"centre above the work area", 200, (int)wa.top - 300, 300, 200, 200, wa.top},
        {"owner off the left edge", (int)wa.left - 350, 300, 300, 200, wa.left, 300},
        {"owner below the bottom", 200, (int)wa.bottom - 50, 300, 200, 200, wa.bottom - h},
    };
    for (const Case &c : cases) {
        HWND owner = make_window("owner", WS_POPUP, c.ox, c.oy, c.ow, c.oh, nullptr);
        // Starts at (5,5), away from the expected places, so a call that moves nothing fails the
        // check.
        HWND window = make_window("placed", WS_POPUP, 5, 5, w, h, owner);
        center_on_owner(window, owner);
        RECT r;
        GetWindowRect(window, &r);
        wine_check(r.left == c.x && r.top == c.y && r.right - r.left == w && r.bottom - r.top == h,
                   "center_on_owner %s: at (%ld,%ld) %ldx%ld, expected (%ld,%ld)", c.name, (long)r.left,
                   (long)r.top, (long)(r.right - r.left), (long)(r.bottom - r.top), c.x, c.y);
        // The owned window goes first. Destroying the owner would destroy it too, and this handle
        // would then be stale.
        DestroyWindow(window);
        DestroyWindow(owner);
    }
    HWND window = make_window("ownerless", WS_POPUP, 5, 5, w, h, nullptr);
    center_on_owner(window, nullptr);
    RECT r;
    GetWindowRect(window, &r);
    // On a work area of 1024 by 768 at the origin, a window of 300 by 200 goes to (362,284).
    wine_check(r.left == wa.left + (wa.right - wa.left - w) / 2 && r.top == wa.top + (wa.bottom - wa.top - h) / 2,
               "center_on_owner without owner centres on the work area");
    DestroyWindow(window);
}

// Dialogs of other modules place themselves the same way: over an owner
// that hangs off the work area's bottom right corner they are pulled back
// inside it.
void test_dialogs_placed_over_owner()
{
    RECT wa;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0))
        SetRect(&wa, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // Only 120 by 90 pixels of its 300 by 200 lie inside the work area, so a dialog centred on it
    // would hang out at the right and at the bottom.
    HWND corner = make_window("Corner owner", WS_POPUP, (int)wa.right - 120, (int)wa.bottom - 90, 300, 200, nullptr);
    UiWindow saved_main = main_window;
    // confirm_loopback takes no owner and is expected to use main_window, so the corner window
    // stands in for it until the end of this test.
    main_window = corner;
    SeenDialog seen;

    wine_check_int("window classes", register_other_window_classes(GetModuleHandleA(nullptr)), 0);
    drive_next_dialog(IDCANCEL, &seen);
    // confirm_loopback is a pointer that may be null. The -1 then fails the check instead of
    // calling through it. Cancel is reported as 0 here.
    wine_check_int("loopback warning (275) cancelled", confirm_loopback ? confirm_loopback() : -1, 0);
    wine_check(seen.found && seen.owner == corner, "275 shown over the main window");
    wine_check_placed("loopback warning (275)", seen.rect, corner);

    FileTransferConfig ftc = {};
    // Cleared before the next dialog, so that what was recorded for the previous one cannot
    // satisfy the checks below.
    seen = SeenDialog();
    drive_next_dialog(IDCANCEL, &seen);
    // The address of ftc travels in the init parameter. A local is enough because the call returns
    // after the dialog has closed.
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_TRANSFER_CONFIG), corner,
                    transfer_config_dlg_proc, (LPARAM)&ftc);
    wine_check(seen.found && seen.owner == corner, "283 shown");
    wine_check_placed("File Transfer Configuration (283)", seen.rect, corner);

    wchar_t path[260] = L"config.cfg";
    seen = SeenDialog();
    drive_next_dialog(IDCANCEL, &seen);
    // Cancel gives 1 here, unlike the 0 of the loopback warning and the 2 of the text and confirm
    // dialogs.
    wine_check_int("remote file name (284) cancelled", ask_remote_name(corner, L"Get Current Config", path), 1);
    wine_check(seen.found && seen.owner == corner, "284 shown");
    wine_check_placed("Enter Remote Filename (284)", seen.rect, corner);

    // Restored before the corner window is destroyed, so main_window does not keep a dead handle
    // for the tests that follow.
    main_window = saved_main;
    DestroyWindow(corner);
}

// Begin and end calls nest: after two begins the first end must leave the wait cursor up, and the
// second brings the arrow back.
void test_wait_cursor()
{
    // Keeps the cursor that was set before the test, to be put back on the last line.
    HCURSOR before = SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    HCURSOR arrow = GetCursor();
    begin_wait_cursor();
    begin_wait_cursor();
    wine_check(GetCursor() == LoadCursorA(nullptr, IDC_WAIT), "wait cursor shown");
    end_wait_cursor();
    wine_check(GetCursor() == LoadCursorA(nullptr, IDC_WAIT), "nested wait cursor stays");
    end_wait_cursor();
    wine_check(GetCursor() == arrow, "cursor restored after the last end");
    end_wait_cursor();  // unbalanced: harmless
    wine_check(GetCursor() == arrow, "unbalanced end leaves the cursor");
    SetCursor(before);
}

// The templates' layout in dialog units: the client area, each control's
// place and size, and the edit control's styles. Read back from the opened
// dialog, so a template that drifts shows here and not only on screen.
struct LayoutControl {
    int id;
    int x, y, w, h;  // w, h 0: only the place is checked
    DWORD styles;    // edit styles that must be set
    // Left alignment has no style bit of its own in an edit control, so it can be proved only by
    // the absence of the centre and right styles.
    DWORD absent;    // edit styles that must not be set
};

struct LayoutCase {
    const char *name;
    int template_id;
    // Chooses the function that opens the template: run_text_dialog when true, run_confirm_dialog
    // when false.
    bool text_dialog;
    int w, h;
    LayoutControl controls[3];
    // How many entries of controls are in use. The rest are zeroed and must not be looked up.
    int control_count;
};

const DWORD EDIT_COMMON = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;

struct LayoutContext {
    const LayoutCase *c;
};

// Runs inside the open dialog and compares its live windows with the LayoutCase reached through
// the context.
int check_layout(HWND dialog, void *context)
{
    const LayoutCase &c = *((LayoutContext *)context)->c;
    RECT want = {0, 0, c.w, c.h};
    // The conversion uses the dialog's own font, so the expected pixels follow the font in use.
    // With left and top at 0, right and bottom become the client width and height.
    MapDialogRect(dialog, &want);
    RECT client;
    GetClientRect(dialog, &client);
    wine_check(client.right == want.right && client.bottom == want.bottom, "%s: client %ldx%ld, template %dx%d",
               c.name, (long)client.right, (long)client.bottom, c.w, c.h);
    HFONT f = (HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0);
    // Stays zeroed when the dialog reports no font, and the two font checks then fail.
    LOGFONTA lf = {};
    if (f)
        GetObjectA(f, sizeof lf, &lf);
    HDC dc = GetDC(dialog);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(dialog, dc);
    wine_check_text((std::string(c.name) + ": font").c_str(), lf.lfFaceName, "MS Shell Dlg");
    // A negative height means character height without internal leading. At 96 dpi, 8 points give
    // 8 * 96 / 72 = 10.67, rounded to 11, so -11 is expected.
    wine_check(lf.lfHeight == -MulDiv(8, dpi, 72), "%s: 8-point font (height %ld)", c.name, (long)lf.lfHeight);
    for (int i = 0; i < c.control_count; i++) {
        const LayoutControl &k = c.controls[i];
        HWND control = GetDlgItem(dialog, k.id);
        if (!wine_check(control != nullptr, "%s: control %d present", c.name, k.id))
            continue;
        RECT r;
        GetWindowRect(control, &r);
        // Maps two points, which are the two corners of the rectangle, from screen to client
        // coordinates.
        MapWindowPoints(nullptr, dialog, (POINT *)&r, 2);
        // Place and size are converted one by one, as the dialog manager does.
        RECT place = {k.x, k.y, k.w, k.h};
        // Right and bottom hold a width and a height here, not edges. Converting an edge such as x
        // + w could round to a different pixel than x and w converted apart.
        MapDialogRect(dialog, &place);
        wine_check(r.left == place.left && r.top == place.top, "%s: control %d at (%ld,%ld), template (%d,%d)",
                   c.name, k.id, (long)r.left, (long)r.top, k.x, k.y);
        if (k.w)
            wine_check(r.right - r.left == place.right && r.bottom - r.top == place.bottom,
                       "%s: control %d size %ldx%ld, template %dx%d", c.name, k.id, (long)(r.right - r.left),
                       (long)(r.bottom - r.top), k.w, k.h);
        DWORD style = (DWORD)GetWindowLongA(control, GWL_STYLE);
        wine_check((style & k.styles) == k.styles && (style & k.absent) == 0, "%s: control %d styles %#lx",
                   c.name, k.id, (unsigned long)style);
    }
    return IDOK;
}

void test_template_layouts()
{
    const LayoutCase cases[] = {
        {"277", IDD_ERROR, true, 318, 103,
         {{IDC_MESSAGE_TEXT, 7, 7, 304, 74, EDIT_COMMON | ES_CENTER, 0}, {IDOK, 261, 82, 0, 0, 0, 0}}, 2},
        // 16 units taller than 277, so the longest question (the System
        // Reset's cancel warning) shows whole.
        {"278", IDD_CONTINUE_CANCEL, true, 318, 119,
         {{IDC_MESSAGE_TEXT, 7, 7, 304, 90, EDIT_COMMON | ES_CENTER, 0},
          {IDOK, 205, 98, 0, 0, 0, 0},
          {IDCANCEL, 261, 98, 0, 0, 0, 0}},
         3},
        {"279", IDD_FIRMWARE_NOTICE, true, 456, 274,
         {{IDC_MESSAGE_TEXT, 7, 7, 442, 240, EDIT_COMMON, ES_CENTER | ES_RIGHT}, {IDOK, 201, 253, 0, 0, 0, 0}}, 2},
        {"165", IDD_CONFIRM_STORE, false, 166, 79, {{IDOK, 31, 58, 0, 0, 0, 0}, {IDCANCEL, 84, 58, 0, 0, 0, 0}}, 2},
        {"167", IDD_CONFIRM_RETRIEVE, false, 211, 77, {{IDOK, 53, 56, 0, 0, 0, 0}, {IDCANCEL, 108, 56, 0, 0, 0, 0}},
         2},
    };
    for (const LayoutCase &c : cases) {
        LayoutContext context = {&c};
        drive_next_dialog_with(check_layout, &context);
        // A null text is enough, as only the layout is compared. The context is a local that
        // outlives the modal call.
        if (c.text_dialog)
            run_text_dialog(owner_window, c.template_id, nullptr);
        else
            run_confirm_dialog(owner_window, c.template_id);
    }
}

}  // namespace

// Registers the window class, creates the owner and sets main_window before the first test,
// because the tests rely on all three. The exit code is what wine_check_finish returns.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    WNDCLASSA wc = {};
    // The test windows only serve as owners and as things to place, so default handling is enough.
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "tarvo_test_window";
    RegisterClassA(&wc);
    owner_window = make_window("Owner", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 100, 100, 500, 400, nullptr);
    wine_check(owner_window != nullptr, "owner window created");
    main_window = owner_window;

    test_text_dialogs();
    test_long_bodies();
    test_nested_dialogs();
    test_confirm_dialogs();
    test_template_layouts();
    test_message_boxes();
    test_utf8_texts();
    test_center_on_owner();
    test_dialogs_placed_over_owner();
    test_wait_cursor();

    DestroyWindow(owner_window);
    // Cleared once the window is destroyed, so no dead handle remains in the shared variable.
    main_window = nullptr;
    return wine_check_finish();
}
