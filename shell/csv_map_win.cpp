// Win32 side of the CSV map exchange (csv_map_win.h).
#include "shell/csv_map_win.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/box.h"
#include "core/ui.h"
#include "resources/resource.h"
#include "shell/comments.h"
#include "shell/csv_map.h"
#include "shell/device_config.h"
#include "shell/device_select.h"
#include "shell/device_select_win.h"
#include "shell/main_commands_win.h"
#include "shell/message_win.h"
#include "shell/shell_state.h"

// Runs the export, import and read-all menu commands around the portable loops, which work on the
// interface thread. Each command asks for its options or file, then opens a frame that disables
// the main window and shows a progress popup, calls the loop, and closes the frame before it
// reports a result. The loop calls back at intervals; the callback posts the count to the popup,
// pumps messages so the popup can paint and take clicks, and then asks whether Cancel was pressed.
// The popup keeps its state in a heap object tied to its window. The chosen options and folder
// live in csv_options and carry over to the next command.
int csv_loop_busy;

namespace {

const WCHAR export_class[] = L"export_status_win";
const WCHAR import_class[] = L"import_status_win";
// Pairs of label and pattern, each ended by a null; the literal's own terminator adds the second
// null that ends the list.
const WCHAR csv_filter[] = L"CSV File\0*.csv\0All\0*.*\0";
// Outer size in pixels, caption included, since it goes straight to CreateWindowExW.
enum { POPUP_WIDTH = 250, POPUP_HEIGHT = 125 };

HINSTANCE instance() { return GetModuleHandleW(nullptr); }

// Multiplies in 64 bits because done * 100 would overflow an int above 21,474,836. A total of zero
// or less counts as 1, which avoids a division by zero; 50 of 200 gives 25.
int percent(int done, int total) { return (int)((long long)done * 100 / (total > 0 ? total : 1)); }

void draw_text_at(HDC dc, int x, int y, const char *text) { TextOutA(dc, x, y, text, (int)strlen(text)); }

// Window procedure of the popup used by export and read-all. The first switch handles creation and
// destruction, which manage the state object; the second runs only while that object exists.
LRESULT CALLBACK export_status_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto *s = (ExportStatus *)GetWindowLongPtrW(window, GWLP_USERDATA);
    switch (message) {
    case WM_CREATE: {
        // The total starts at 1, so a paint that comes before MSG_PROGRESS_TOTAL shows 0% instead
        // of dividing by zero.
        s = new ExportStatus{1, 0, 0, nullptr};
        SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)s);
        s->cancel_button = CreateWindowW(L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 85, 60, 80, 16,
                                         window, (HMENU)(INT_PTR)IDC_EXPORT_CANCEL, instance(), nullptr);
        return 0;
    }
    case WM_DESTROY:
        delete s;
        // Clearing the pointer sends messages that arrive after WM_DESTROY, such as WM_NCDESTROY,
        // to the default handling instead of the freed object.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return 0;
    }
    // Windows sends some messages before WM_CREATE, when no state is attached yet.
    if (!s)
        return DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
    case MSG_PROGRESS_POS:
        s->done = (int)lparam;
        // The background must be erased as well: the text is drawn transparently, so new digits
        // would otherwise land on top of the old ones.
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case MSG_PROGRESS_TOTAL:
        s->total = lparam > 0 ? (int)lparam : 1;
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    // Reading the request also clears it, so one click is reported to the loop once.
    case MSG_EXPORT_CANCELLED: {
        int r = s->cancel_requested;
        s->cancel_requested = 0;
        return r;
    }
    case WM_COMMAND:
        if (LOWORD(wparam) == IDC_EXPORT_CANCEL)
            s->cancel_requested = 1;
        return 0;
    // Closing counts as Cancel and does not reach DefWindowProcW, which would destroy the window
    // while the loop still holds its handle. end_loop destroys it.
    case WM_CLOSE:
        s->cancel_requested = 1;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        char text[64];
        snprintf(text, sizeof text, "%5d%% complete.", percent(s->done, s->total));
        SetBkMode(dc, TRANSPARENT);
        draw_text_at(dc, 65, 10, text);
        EndPaint(window, &ps);
        return 0;
    }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Works like export_status_proc, with an error count added and its own message for the total.
LRESULT CALLBACK import_status_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto *s = (ImportStatus *)GetWindowLongPtrW(window, GWLP_USERDATA);
    switch (message) {
    case WM_CREATE: {
        s = new ImportStatus{1, 0, 0, 0, nullptr};
        SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)s);
        s->cancel_button = CreateWindowW(L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 85, 60, 80, 16,
                                         window, (HMENU)(INT_PTR)IDC_IMPORT_CANCEL, instance(), nullptr);
        return 0;
    }
    case WM_DESTROY:
        delete s;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return 0;
    }
    if (!s)
        return DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
    case MSG_PROGRESS_POS:
        s->done = (int)lparam;
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    // Shares its number with MSG_PROGRESS_TOTAL of the export popup, so the total of an import has
    // to be sent as MSG_IMPORT_TOTAL; otherwise it would show up as errors.
    case MSG_PROGRESS_ERRORS:
        s->errors = (int)lparam;
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case MSG_IMPORT_TOTAL:
        s->total = lparam > 0 ? (int)lparam : 1;
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case MSG_IMPORT_CANCELLED: {
        int r = s->cancel_requested;
        // Cleared here so that answering No to the confirmation in import_progress lets the import
        // go on until Cancel is pressed again.
        s->cancel_requested = 0;
        return r;
    }
    case WM_COMMAND:
        if (LOWORD(wparam) == IDC_IMPORT_CANCEL)
            s->cancel_requested = 1;
        return 0;
    case WM_CLOSE:
        s->cancel_requested = 1;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        char text[64];
        SetBkMode(dc, TRANSPARENT);
        snprintf(text, sizeof text, "Importing: %5d%% complete.", percent(s->done, s->total));
        draw_text_at(dc, 10, 10, text);
        snprintf(text, sizeof text, "Errors: %5d", s->errors);
        draw_text_at(dc, 10, 26, text);
        EndPaint(window, &ps);
        return 0;
    }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Lets pending window messages run; a quit request is kept for the main loop.
void pump_messages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // PeekMessageW has removed the quit message, so it is posted again. The return is
            // needed because the next turn of this loop would just fetch it once more, without
            // end.
            PostQuitMessage((int)msg.wParam);
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The loop's frame: the popup over the main window, which is disabled with
// the other top-level windows that could start a map operation.
struct LoopFrame {
    HWND main;
    // Null when the popup could not be created; the loop then runs without progress or cancel.
    HWND popup;
    // State before the loop, so that end_loop does not enable a window that was already disabled.
    int ring_was_enabled, chassis_was_enabled;
};

// Centres the popup over the main window, sets csv_loop_busy and disables the windows. Every call
// needs a matching end_loop, or the main window stays disabled. With main spanning 100 to 900, x
// is 100 + (800 - 250) / 2 = 375.
LoopFrame begin_loop(HWND main, const WCHAR *window_class, const WCHAR *caption)
{
    LoopFrame f = {main, nullptr, 0, 0};
    RECT r = {};
    GetWindowRect(main, &r);
    int x = r.left + (r.right - r.left - POPUP_WIDTH) / 2, y = r.top + (r.bottom - r.top - POPUP_HEIGHT) / 2;
    f.popup = CreateWindowExW(0, window_class, caption, WS_POPUP | WS_CAPTION | WS_VISIBLE, x, y, POPUP_WIDTH,
                              POPUP_HEIGHT, main, nullptr, instance(), nullptr);
    csv_loop_busy = 1;
    EnableWindow(main, FALSE);
    // EnableWindow returns nonzero when the window was already disabled, hence the negation.
    if (ring_window)
        f.ring_was_enabled = !EnableWindow((HWND)ring_window, FALSE);
    if (chassis_window)
        f.chassis_was_enabled = !EnableWindow((HWND)chassis_window, FALSE);
    return f;
}

// Undoes begin_loop. The window handles are tested again because the ring or chassis window may
// have gone while messages were pumped.
void end_loop(LoopFrame &f)
{
    if (ring_window && f.ring_was_enabled)
        EnableWindow((HWND)ring_window, TRUE);
    if (chassis_window && f.chassis_was_enabled)
        EnableWindow((HWND)chassis_window, TRUE);
    // Enabled before the popup is destroyed: with its owner still disabled, Windows would activate
    // some other window, possibly of another program.
    EnableWindow(f.main, TRUE);
    if (f.popup)
        DestroyWindow(f.popup);
    f.popup = nullptr;
    csv_loop_busy = 0;
    SetForegroundWindow(f.main);
}

// Passed as the context of export_step; it lives on the command's stack, which outlasts the loop.
struct StepContext {
    HWND popup;
    UINT cancelled_message;
};

// The WalkProgress callback: returns 1 to stop the walk. Without a popup it returns 0 at once and
// pumps nothing.
int export_step(void *context, int done)
{
    auto *c = (StepContext *)context;
    if (!c->popup)
        return 0;
    // Posted first so that the pump delivers it together with any waiting click on Cancel; the
    // query that follows then sees that click.
    PostMessageW(c->popup, MSG_PROGRESS_POS, 0, done);
    pump_messages();
    return SendMessageW(c->popup, c->cancelled_message, 0, 0) == 1;
}

// Keeps the folder part of path for the next file dialog. A folder too long for the buffer is
// stored as empty rather than cut short, since a cut path would name another folder.
void remember_folder(const char *path)
{
    size_t n = device_path_folder_length(path);
    if (n >= sizeof csv_options.folder)
        n = 0;
    memcpy(csv_options.folder, path, n);
    csv_options.folder[n] = 0;
}

// A failed conversion, for instance of text too long for out, gives an empty string. The last
// element is set to zero in either case; capacity must be at least 1.
void to_wide(const char *text, WCHAR *out, int capacity)
{
    if (!MultiByteToWideChar(CP_UTF8, 0, text, -1, out, capacity))
        out[0] = 0;
    out[capacity - 1] = 0;
}

// Returns 0 on success and 1 on failure, the reverse of the Windows call it wraps.
int to_utf8(const WCHAR *wide, char *out, int size)
{
    return WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, size, nullptr, nullptr) > 0 ? 0 : 1;
}

// The proposed export name: the device configuration file's base name.
void proposed_name(char *out, size_t size)
{
    const char *path = device_file_path;
    const char *base = path + device_path_folder_length(path);
    // The last dot counts, so a base name of "a.b.cfg" gives "a.b.csv". A name that is empty or
    // begins with its only dot leaves n at 0 and falls back to export.csv.
    const char *dot = strrchr(base, '.');
    size_t n = dot ? (size_t)(dot - base) : strlen(base);
    if (!n)
        snprintf(out, size, "export.csv");
    else
        snprintf(out, size, "%.*s.csv", (int)n, base);
}

// Returns 0 with the UTF-8 path in chosen, or 1 when the user cancelled or the path does not fit
// in size bytes.
int file_dialog(HWND main, char *chosen, size_t size, int save)
{
    WCHAR file[DEVICE_CONFIG_PATH_CHARS] = L"";
    WCHAR folder[DEVICE_CONFIG_PATH_CHARS] = L"";
    if (save) {
        char name[DEVICE_CONFIG_PATH_BYTES];
        proposed_name(name, sizeof name);
        to_wide(name, file, DEVICE_CONFIG_PATH_CHARS);
    }
    to_wide(csv_options.folder, folder, DEVICE_CONFIG_PATH_CHARS);
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = main;
    ofn.lpstrFilter = csv_filter;
    ofn.nFilterIndex = 1;
    // Used both ways: the proposed name goes in when saving, and the full chosen path comes out.
    ofn.lpstrFile = file;
    ofn.nMaxFile = DEVICE_CONFIG_PATH_CHARS;
    ofn.lpstrInitialDir = folder[0] ? folder : nullptr;
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                (save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST);
    BOOL ok = save ? device_save_file_dialog(&ofn) : device_open_file_dialog(&ofn);
    return ok && !to_utf8(file, chosen, (int)size) ? 0 : 1;
}

// Opens the chosen export file for writing, creating it when missing but
// leaving an existing one as it is, so that a path that cannot be written
// is refused before the walk reads the whole map; the file itself is still
// replaced only once the export is complete. *created: the file is new
// (empty), to be removed when nothing is written into it.
int open_export_target(const char *path, int *created)
{
    WCHAR wide[DEVICE_CONFIG_PATH_CHARS];
    // Invalid UTF-8 is refused, since a replacement character would make the path name a different
    // file.
    if (!MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, DEVICE_CONFIG_PATH_CHARS))
        return 1;
    // OPEN_ALWAYS sets the last error to ERROR_ALREADY_EXISTS when it opens an existing file,
    // which is how created is decided; no other call may come between.
    HANDLE file = CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    *created = GetLastError() != ERROR_ALREADY_EXISTS;
    CloseHandle(file);
    return 0;
}

// Deletes the file only when open_export_target made it, so a file the user already had survives a
// failed export.
void remove_new_export_file(const char *path, int created)
{
    WCHAR wide[DEVICE_CONFIG_PATH_CHARS];
    if (created && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, DEVICE_CONFIG_PATH_CHARS))
        DeleteFileW(wide);
}

// --- Import callbacks --------------------------------------------------------

struct ImportContext {
    // Owner of the error messages, while popup takes the counts and owns the cancel question.
    HWND main;
    HWND popup;
};

// Returns 1 only when Cancel was pressed and the user then answered Yes. The import waits while
// the question is open, and No is the default button.
int import_progress(void *context, int line, int errors)
{
    auto *c = (ImportContext *)context;
    if (!c->popup)
        return 0;
    PostMessageW(c->popup, MSG_PROGRESS_POS, 0, line);
    PostMessageW(c->popup, MSG_PROGRESS_ERRORS, 0, errors);
    pump_messages();
    if (SendMessageW(c->popup, MSG_IMPORT_CANCELLED, 0, 0) != 1)
        return 0;
    return MessageBoxA(c->popup, "Cancelling the import will result in a partial map.  Cancel?", "Cancel Import",
                       MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES;
}

// OK returns 1 and the import goes on; Cancel, the default button, returns 0 and stops it.
int import_message(void *context, const char *text)
{
    auto *c = (ImportContext *)context;
    return MessageBoxA(c->main, text, "Import Error", MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONEXCLAMATION) == IDOK;
}

}  // namespace

// Must succeed before a popup of either class can be created. The same structure serves both
// registrations, with only the procedure and the name changed.
int register_csv_window_classes(HINSTANCE hinstance)
{
    WNDCLASSW wc = {};
    wc.hInstance = hinstance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpfnWndProc = export_status_proc;
    wc.lpszClassName = export_class;
    if (!RegisterClassW(&wc))
        return 1;
    wc.lpfnWndProc = import_status_proc;
    wc.lpszClassName = import_class;
    return RegisterClassW(&wc) ? 0 : 1;
}

// Ends with 1 for OK and 2 for Cancel. The options are stored on OK only, so Cancel leaves the
// earlier choice in place.
INT_PTR CALLBACK export_options_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        place_dialog_on_open(dialog);
        CheckDlgButton(dialog, IDC_EXPORT_ASSIGNED, csv_options.include_assigned ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_EXPORT_UNASSIGNED, csv_options.include_unassigned ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            csv_options.include_assigned = IsDlgButtonChecked(dialog, IDC_EXPORT_ASSIGNED) == BST_CHECKED;
            csv_options.include_unassigned = IsDlgButtonChecked(dialog, IDC_EXPORT_UNASSIGNED) == BST_CHECKED;
            EndDialog(dialog, 1);
        } else if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, 2);
        }
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK import_options_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        place_dialog_on_open(dialog);
        CheckDlgButton(dialog, IDC_IMPORT_SUPPRESS, csv_options.suppress_warnings ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            csv_options.suppress_warnings = IsDlgButtonChecked(dialog, IDC_IMPORT_SUPPRESS) == BST_CHECKED;
            EndDialog(dialog, 1);
        } else if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, 2);
        }
        return TRUE;
    }
    return FALSE;
}

// The order matters: the target is probed before the walk, and its contents are replaced after the
// whole text has been built in memory.
int export_map(HWND main)
{
    Box *box = current_box;
    if (!box) {
        show_error("Please select a device.");
        return 1;
    }
    // Anything but 1 stops here, which covers Cancel as well as a dialog that could not be shown.
    if (DialogBoxParamW(instance(), MAKEINTRESOURCEW(IDD_EXPORT_OPTIONS), main, export_options_dlg_proc, 0) != 1)
        return 1;
    char path[DEVICE_CONFIG_PATH_BYTES];
    if (file_dialog(main, path, sizeof path, 1))
        return 1;
    int created = 0;
    if (open_export_target(path, &created)) {
        show_error("Unable to create export file %s", path);
        return 1;
    }
    LoopFrame frame = begin_loop(main, export_class, L"Exporting...");
    if (frame.popup)
        SendMessageW(frame.popup, MSG_PROGRESS_TOTAL, 0, count_all_nodes(box));
    StepContext step = {frame.popup, MSG_EXPORT_CANCELLED};
    WalkProgress progress = {export_step, &step, 0};
    std::string text;
    int walk = build_export(box, text, &progress);
    // Closed before any message is shown, so that the main window is enabled again. A cancelled
    // walk is not an error: its rows so far are written below.
    end_loop(frame);
    if (walk == WALK_READ_FAILED) {
        // A row of an unread endpoint would say "unmapped" and unmap a live
        // connection when imported: no file rather than a wrong one.
        remove_new_export_file(path, created);
        show_error("Export stopped: a cross-connect could not be read. No file was written.");
        return 1;
    }
    char error_text[256];
    if (comment_file_ops.replace_file(path, text, error_text, sizeof error_text)) {
        remove_new_export_file(path, created);
        show_error("Error writing file %s", path);
        return 1;
    }
    remember_folder(path);
    if (map_view_window)
        SendMessageW((HWND)map_view_window, MSG_VIEW_SCROLLED, 0, 0);
    return 0;
}

int import_map(HWND main)
{
    Box *box = current_box;
    if (!box) {
        show_error("Please select a device.");
        return 1;
    }
    char path[DEVICE_CONFIG_PATH_BYTES];
    if (file_dialog(main, path, sizeof path, 0))
        return 1;
    // Asked after the file is chosen, but before it is read.
    if (DialogBoxParamW(instance(), MAKEINTRESOURCEW(IDD_IMPORT_OPTIONS), main, import_options_dlg_proc, 0) != 1)
        return 1;
    std::string text;
    char error_text[256];
    if (comment_file_ops.read_file(path, &text, error_text, sizeof error_text)) {
        show_error("Unable to open file %s", path);
        return 1;
    }
    LoopFrame frame = begin_loop(main, import_class, L"Importing...");
    if (frame.popup)
        SendMessageW(frame.popup, MSG_IMPORT_TOTAL, 0, count_text_lines(text.data(), text.size()) + 1);
    ImportContext context = {main, frame.popup};
    ImportHooks hooks = {import_progress, import_message, &context};
    ImportResult result = import_text(box, text.data(), text.size(), &hooks);
    end_loop(frame);
    report_import_summary(result);
    remember_folder(path);
    // Whatever was applied before a cancel stays on the device: the map is
    // re-read on every way out.
    map_modified = 1;
    activation_pending = 1;
    update_store_activate_menu();
    start_reread_chain();
    // Also returned when the import was cancelled or had errors; 1 is kept for commands that never
    // began importing.
    return 0;
}

// Borrows the export popup and its callback under another caption. All cards share one progress
// object, and the first card that is cancelled or fails ends the loop.
int read_all_cross_connects_command(HWND main, Box *box)
{
    if (!box)
        return 1;
    LoopFrame frame = begin_loop(main, export_class, L"Reading Map...");
    if (frame.popup)
        SendMessageW(frame.popup, MSG_PROGRESS_TOTAL, 0, count_all_nodes(box));
    StepContext step = {frame.popup, MSG_EXPORT_CANCELLED};
    WalkProgress progress = {export_step, &step, 0};
    int result = 0;
    for (Card *c = box->cards; c && !result; c = c->next)
        result = read_all_cross_connects(box, c->entries, &progress);
    end_loop(frame);
    return result ? 1 : 0;
}
