// The user-interface sink: every message, dialog and cursor change that
// logic code asks for. Free of windows.h so native code can call it; the
// shell implements it with Win32, native tests with a recorder
// (tests/support/ui_recorder.h) that keeps every text.
#pragma once

// An opaque window handle (an HWND in the shell).
typedef void *UiWindow;

// The main window, owner of the plain message boxes; null before it exists.
extern UiWindow main_window;

// The program's folder, UTF-8, ending with a path separator (empty when
// unknown); the shell sets it at start-up from the program's path.
extern char program_folder[260 * 3];

// Plain message box with the exclamation icon and the default caption.
// Text cut to 253 characters.
void show_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Plain message box, no icon, caption " ".
void show_message(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Text dialog "Error" (marker and caption convention), text cut to 1,023.
void error_dialog(UiWindow owner, const char *format, ...) __attribute__((format(printf, 2, 3)));
// error_dialog owned by main_window.
void main_error_dialog(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Text dialog with OK and Cancel: 1 for OK, 2 for Cancel.
int continue_cancel_dialog(UiWindow owner, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Wait cursor around device exchanges; calls nest.
void begin_wait_cursor();
void end_wait_cursor();

// Dialog placement, done alike by the Win32 half of every layer (the shell
// implements it; native code never calls it). place_dialog_on_open is what
// every dialog procedure does first on WM_INITDIALOG: hide the dialog,
// centre it over its owner, show it again; fill the controls after it.
// focus_first_control ends WM_INITDIALOG for dialogs whose first control may
// be an edit field: the focus goes to the first control as the dialog
// manager would give it, but an edit field gets the caret at the start of
// its text in place of the whole text selected; it returns what
// WM_INITDIALOG returns.
void place_dialog_on_open(UiWindow dialog);
int focus_first_control(UiWindow dialog);

// Text appended at the end of an edit window (the alarm summary's field).
// The shell installs its writer; native tests install a recorder; with none
// the text is dropped.
typedef void (*EditTextWriter)(UiWindow edit, const char *text);
extern EditTextWriter edit_text_writer;
// Formats (cut at 253 characters) and hands the text to edit_text_writer.
void ui_append_edit_text(UiWindow edit, const char *format, ...) __attribute__((format(printf, 2, 3)));
