// Support for wine test programs: counted checks with a closing
// "N passed, N failed" line, a driver that reads and closes the next modal
// dialog or message box of the thread, and screenshots of the Xvfb screen.
// Linked into every wine test program; never into tarvo.exe.
#pragma once

#include <string>

#include <windows.h>

// Call first in WinMain. With the argument "--exit-with N" the program ends
// at once with exit code N, which lets the harness prove that a failing
// program fails its test.
void wine_check_start();

// Counts one check and prints it; returns ok.
bool wine_check(bool ok, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Compares two texts (null reads as "") and prints both on a mismatch.
bool wine_check_text(const char *what, const char *got, const char *expected);
bool wine_check_int(const char *what, long long got, long long expected);

// Prints "N passed, N failed" and gives the exit code: 0 only when every
// check passed and there was at least one.
int wine_check_finish();

// What the driver saw of a dialog before closing it.
struct SeenDialog {
    int found;              // 1 once the dialog was read
    HWND window;
    HWND owner;             // GetWindow(GW_OWNER)
    char class_name[64];
    char caption[512];      // GetWindowText
    char body[4096];        // edit 1022 of the text dialogs, or the static
                            // text 0xFFFF of a message box
    char statics[1024];     // all static-control texts, joined by '|'
    HICON small_icon;       // WM_GETICON ICON_SMALL
    RECT rect;              // window rectangle when it was read
};

// Arms a one-shot driver: the next enabled, visible dialog window of this
// thread (class "#32770") is read into *seen and closed by posting the
// command `press` (IDOK, IDCANCEL ...). With a screenshot name the screen
// is captured first (see wine_screenshot). The driver runs from a thread
// timer, so it works inside any modal loop of the thread. If no dialog shows
// within a few seconds it closes every dialog of the thread with IDCANCEL
// and counts a failure, so a broken dialog cannot hang the test.
void drive_next_dialog(int press, SeenDialog *seen, const char *screenshot = nullptr);

// The general form: when the next dialog shows, action(dialog, context)
// runs inside the dialog's modal loop; it may read and set controls and
// returns the command to post to the dialog (IDOK, IDCANCEL ...), or 0 when
// it closed the dialog itself or wants it to stay open. The screenshot, when
// named, is taken before the action runs.
typedef int (*DialogAction)(HWND dialog, void *context);
void drive_next_dialog_with(DialogAction action, void *context, const char *screenshot = nullptr);

// Captures the whole X screen into DIR/NAME.png with ImageMagick's import;
// DIR is $TARVO_SCREENSHOT_DIR, else $TARVO_BINARY_DIR/screenshots.
// Returns 0 on success, 1 otherwise.
int wine_screenshot(const char *name);

// Checks that a window of rectangle r stands where center_on_owner puts it
// over an owner of rectangle o (null: no owner), or over the window owner.
void wine_check_placed_on(const char *what, const RECT &r, const RECT *o);
void wine_check_placed(const char *what, const RECT &r, HWND owner);

// Lets the thread handle its pending messages (painting included).
void pump_messages();

// Answers the dialogs the calling (user-interface) thread opens, from a
// second thread, while the program runs its own modal loops: every visible,
// enabled dialog is handed to answer (its caption given), which may set
// fields and returns the command to post to it (0: none). A null answer
// posts IDOK to every dialog. The captions seen are kept, ";"-separated.
typedef int (*DialogAnswer)(HWND dialog, const char *caption, void *context);
void start_dialog_answerer(DialogAnswer answer, void *context);
void stop_dialog_answerer();
const std::string &answered_captions();

// A window's whole text (GetWindowText), "" for none.
std::string text_of(HWND window);
