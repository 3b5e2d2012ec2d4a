// Support for wine test programs (see wine_check.h).
#include "tests/wine_support/wine_check.h"

#include <shellapi.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backends/families.h"
#include "shell/startup_win.h"
#include "shell/message_text.h"

namespace {
// Counts and prints checks, and operates dialogs in two ways. The driver is a timer on the test's
// own thread: it finds one dialog, reads it, may wait for a screenshot, then acts and is spent.
// The answerer is a second thread that keeps polling the starting thread's dialogs until it is
// stopped. Either must be set up before the call that opens a modal dialog, because that call does
// not return until the dialog closes. wine_check_finish turns the two counters into the exit code.
int passed = 0;
int failed = 0;

// There is a single driver, so arming it again replaces the earlier request. With armed set, a
// null dialog means it is still searching, and a non-null one means it is waiting to take the
// picture.
struct Driver {
    int armed;
    int press;
    SeenDialog *seen;
    DialogAction action;
    void *context;
    char screenshot[128];
    int ticks;
    HWND dialog;      // found, waiting for its picture to reach the screen
    int shot_wait;
    UINT_PTR timer;
};
Driver driver;

enum {
    DRIVER_TICK_MS = 20,
    DRIVER_GIVE_UP_TICKS = 500,   // 10 s: only a broken dialog gets here
    SHOT_SETTLE_TICKS = 15        // wine flushes window surfaces to X lazily
};

struct FindDialog {
    HWND found;
    bool any;   // also hidden or disabled ones (for the give-up)
};

// Has two modes. Normally it stores the first visible, enabled dialog and ends the enumeration by
// returning FALSE. With any set it posts IDCANCEL to every dialog it meets and leaves found null.
BOOL CALLBACK find_dialog_proc(HWND window, LPARAM param)
{
    FindDialog *f = (FindDialog *)param;
    char cls[64];
    if (!GetClassNameA(window, cls, sizeof cls) || strcmp(cls, "#32770") != 0)
        return TRUE;
    if (f->any) {
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return TRUE;
    }
    if (IsWindowVisible(window) && IsWindowEnabled(window)) {
        f->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK collect_static_proc(HWND child, LPARAM param)
{
    std::string *all = (std::string *)param;
    char cls[64];
    if (!GetClassNameA(child, cls, sizeof cls) || lstrcmpiA(cls, "Static") != 0)
        return TRUE;
    char text[512];
    GetWindowTextA(child, text, sizeof text);
    if (!text[0])
        return TRUE;
    if (!all->empty())
        *all += "|";
    *all += text;
    return TRUE;
}

void read_dialog(HWND dialog, SeenDialog *seen)
{
    // Clearing by memset requires SeenDialog to stay plain data, without members that have
    // constructors.
    memset(seen, 0, sizeof *seen);
    seen->window = dialog;
    seen->owner = GetWindow(dialog, GW_OWNER);
    GetClassNameA(dialog, seen->class_name, sizeof seen->class_name);
    GetWindowTextA(dialog, seen->caption, sizeof seen->caption);
    // Control 1022 wins when both exist; with neither, body stays empty from the memset.
    if (GetDlgItem(dialog, 1022))
        GetDlgItemTextA(dialog, 1022, seen->body, sizeof seen->body);
    else if (GetDlgItem(dialog, 0xFFFF))
        GetDlgItemTextA(dialog, 0xFFFF, seen->body, sizeof seen->body);
    std::string statics;
    EnumChildWindows(dialog, collect_static_proc, (LPARAM)&statics);
    snprintf(seen->statics, sizeof seen->statics, "%s", statics.c_str());
    seen->small_icon = (HICON)SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0);
    GetWindowRect(dialog, &seen->rect);
    seen->found = 1;
}

void stop_driver()
{
    // With no timer set this only resets fields, so arm_driver can call it unconditionally.
    if (driver.timer)
        KillTimer(nullptr, driver.timer);
    driver.timer = 0;
    driver.armed = 0;
    driver.dialog = nullptr;
}

void close_dialog(HWND dialog, int press)
{
    // Posting lets the timer callback return before the dialog starts to close. The parameters are
    // those of a real button click.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(press, BN_CLICKED), (LPARAM)GetDlgItem(dialog, press));
}

// The driver is disarmed before the action runs, so an action may open
// and drive a nested dialog itself.
void act_on(HWND dialog)
{
    // Copied out first, because the action may arm the driver again and overwrite these fields.
    DialogAction action = driver.action;
    void *context = driver.context;
    int press = driver.press;
    stop_driver();
    if (action)
        press = action(dialog, context);
    // An action's result has replaced press by now, and 0 posts nothing, which leaves the dialog
    // as the action left it.
    if (press)
        close_dialog(dialog, press);
}

void CALLBACK driver_tick(HWND, UINT, UINT_PTR, DWORD)
{
    // KillTimer does not remove a timer message that is already queued, so a tick can still arrive
    // after disarming.
    if (!driver.armed)
        return;
    if (driver.dialog) {
        // Waiting for the picture to settle before the screenshot.
        if (--driver.shot_wait > 0)
            return;
        HWND dialog = driver.dialog;
        wine_check(wine_screenshot(driver.screenshot) == 0, "screenshot %s taken", driver.screenshot);
        act_on(dialog);
        return;
    }
    FindDialog f = {nullptr, false};
    EnumThreadWindows(GetCurrentThreadId(), find_dialog_proc, (LPARAM)&f);
    if (!f.found) {
        if (++driver.ticks >= DRIVER_GIVE_UP_TICKS) {
            // Disarmed first, so the failure is counted once. The second enumeration then cancels
            // hidden and disabled dialogs too, such as an owner disabled by a nested dialog, so
            // that their modal loops can end.
            stop_driver();
            wine_check(false, "a dialog appeared within %d ms", DRIVER_TICK_MS * DRIVER_GIVE_UP_TICKS);
            FindDialog all = {nullptr, true};
            EnumThreadWindows(GetCurrentThreadId(), find_dialog_proc, (LPARAM)&all);
        }
        return;
    }
    // Read before any screenshot wait and before the action, so *seen holds the dialog as it was
    // found.
    if (driver.seen)
        read_dialog(f.found, driver.seen);
    if (driver.screenshot[0]) {
        HWND owner = GetWindow(f.found, GW_OWNER);
        // RDW_UPDATENOW paints before the call returns, without waiting for the message loop. The
        // owner is repainted as well because the picture covers the whole screen.
        if (owner)
            RedrawWindow(owner, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        RedrawWindow(f.found, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
        GdiFlush();
        driver.dialog = f.found;
        // The picture is taken on the 15th tick from here, about 15 * 20 = 300 ms later. Waiting
        // by ticks keeps the dialog's message loop running, which a Sleep would block.
        driver.shot_wait = SHOT_SETTLE_TICKS;
        return;
    }
    act_on(f.found);
}
}  // namespace

void wine_check_start()
{
    // As the program's start-up does: the model table gets the families'
    // operations, core and the Win32 halves their hooks before any device
    // is opened.
    bind_device_families();
    install_win_hooks();
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return;
    // The bound guarantees a following argument, so a final --exit-with without a number is
    // ignored.
    for (int i = 1; i + 1 < argc; ++i)
        if (lstrcmpW(argv[i], L"--exit-with") == 0) {
            int code = 0;
            // Reads leading digits only: "12" goes 0, 1, 12, while text that starts with no digit
            // gives 0.
            for (const WCHAR *d = argv[i + 1]; *d >= '0' && *d <= '9'; ++d)
                code = code * 10 + (*d - '0');
            printf("exiting with %d as asked\n", code);
            fflush(stdout);
            ExitProcess(code);
        }
    LocalFree(argv);
}

bool wine_check(bool ok, const char *format, ...)
{
    char text[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (ok)
        ++passed;
    else
        ++failed;
    printf("%s: %s\n", ok ? "ok" : "FAIL", text);
    // Flushed at each check, so the lines printed so far are not lost in a buffer if the program
    // later crashes or is killed.
    fflush(stdout);
    return ok;
}

namespace {
// Shows control characters so a mismatch in CR/LF is visible.
std::string visible(const char *s)
{
    std::string out;
    for (const char *p = s ? s : ""; *p; ++p) {
        if (*p == '\r')
            out += "\\r";
        else if (*p == '\n')
            out += "\\n";
        else if (*p == '\t')
            out += "\\t";
        else
            out += *p;
    }
    return out;
}
}

bool wine_check_text(const char *what, const char *got, const char *expected)
{
    // The raw texts are compared, with null equal to ""; control characters are made visible only
    // for the message.
    const char *g = got ? got : "";
    const char *e = expected ? expected : "";
    if (strcmp(g, e) == 0)
        return wine_check(true, "%s", what);
    std::string vg = visible(g), ve = visible(e);
    // Two texts of at most 400 characters leave room for the labels in wine_check's 1024-byte
    // buffer.
    return wine_check(false, "%s: got \"%.400s\", expected \"%.400s\"", what, vg.c_str(), ve.c_str());
}

bool wine_check_int(const char *what, long long got, long long expected)
{
    if (got == expected)
        return wine_check(true, "%s", what);
    return wine_check(false, "%s: got %lld, expected %lld", what, got, expected);
}

int wine_check_finish()
{
    printf("%d passed, %d failed\n", passed, failed);
    fflush(stdout);
    return failed == 0 && passed > 0 ? 0 : 1;
}

namespace {
void arm_driver(int press, SeenDialog *seen, DialogAction action, void *context, const char *screenshot)
{
    stop_driver();
    // Cleared when arming, so found stays 0 if no dialog comes. The driver keeps the pointer, so
    // *seen must outlive the dialog.
    if (seen)
        memset(seen, 0, sizeof *seen);
    driver.armed = 1;
    driver.press = press;
    driver.seen = seen;
    driver.action = action;
    driver.context = context;
    driver.ticks = 0;
    // The name is copied, so the caller's string need not last; an empty one means no screenshot.
    snprintf(driver.screenshot, sizeof driver.screenshot, "%s", screenshot ? screenshot : "");
    driver.timer = SetTimer(nullptr, 0, DRIVER_TICK_MS, driver_tick);
}
}

void drive_next_dialog(int press, SeenDialog *seen, const char *screenshot)
{
    arm_driver(press, seen, nullptr, nullptr, screenshot);
}

void drive_next_dialog_with(DialogAction action, void *context, const char *screenshot)
{
    arm_driver(0, nullptr, action, context, screenshot);
}

int wine_screenshot(const char *name)
{
    // Unix environment and processes: this is Winelib code, so getenv and
    // system are the C library's own.
    std::string dir;
    if (const char *d = getenv("TARVO_SCREENSHOT_DIR"))
        dir = d;
    else if (const char *b = getenv("TARVO_BINARY_DIR"))
        dir = std::string(b) + "/screenshots";
    else
        return 1;
    // import captures from the X server that DISPLAY names, so without it the call fails before
    // running anything.
    if (!getenv("DISPLAY"))
        return 1;
    // The single quotes keep blanks in the path together, so neither dir nor name may contain a
    // single quote. import runs only if mkdir succeeded.
    std::string command = "mkdir -p '" + dir + "' && import -window root '" + dir + "/" + name + ".png'";
    int rc = system(command.c_str());
    if (rc == 0)
        printf("screenshot: %s/%s.png\n", dir.c_str(), name);
    return rc == 0 ? 0 : 1;
}

void wine_check_placed_on(const char *what, const RECT &r, const RECT *o)
{
    RECT wa;
    PlaceRect owner_rect, area;
    const PlaceRect *owner_ptr = nullptr, *area_ptr = nullptr;
    if (o) {
        owner_rect = {o->left, o->top, o->right, o->bottom};
        owner_ptr = &owner_rect;
    }
    // If the work area cannot be read, area_ptr stays null and center_position gets only the
    // screen size to go by.
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0)) {
        area = {wa.left, wa.top, wa.right, wa.bottom};
        area_ptr = &area;
    }
    long x, y;
    // The expected corner comes from the program's own center_position, so a change there moves
    // the expectation too. Only the top left corner is compared.
    center_position(r.right - r.left, r.bottom - r.top, owner_ptr, area_ptr, GetSystemMetrics(SM_CXSCREEN),
                    GetSystemMetrics(SM_CYSCREEN), &x, &y);
    wine_check(r.left == x && r.top == y, "%s: placed at (%ld,%ld), computed (%ld,%ld)", what, (long)r.left,
               (long)r.top, x, y);
}

void wine_check_placed(const char *what, const RECT &r, HWND owner)
{
    RECT o;
    // The owner's rectangle is read now, so the owner must not have moved since r was taken. If it
    // cannot be read, the window is checked as one without an owner.
    wine_check_placed_on(what, r, owner && GetWindowRect(owner, &o) ? &o : nullptr);
}

void pump_messages()
{
    MSG msg;
    // Ends when the queue is empty and does not wait for more. Timer callbacks run from here too,
    // so an armed driver can act during this call.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

namespace {
volatile LONG answerer_running;
HANDLE answerer_thread;
DWORD answered_thread;
DialogAnswer answer_function;
void *answer_context;
// Written by the answerer thread, so read it after stop_dialog_answerer. Starting a new answerer
// does not clear it: captions add up over the whole program.
std::string captions_seen;

BOOL CALLBACK answer_one(HWND dialog, LPARAM)
{
    char cls[32] = "";
    GetClassNameA(dialog, cls, sizeof cls);
    if (strcmp(cls, "#32770") != 0 || !IsWindowVisible(dialog) || !IsWindowEnabled(dialog))
        return TRUE;
    char caption[128] = "";
    // This runs on the answerer thread, and reading the caption sends a message to the dialog's
    // thread, so it waits until that thread handles messages.
    GetWindowTextA(dialog, caption, sizeof caption);
    captions_seen += std::string(caption) + ";";
    int command = answer_function ? answer_function(dialog, caption, answer_context) : IDOK;
    if (command)
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), (LPARAM)GetDlgItem(dialog, command));
    return TRUE;
}

DWORD WINAPI answer_dialogs(void *)
{
    // Swapping 1 for 1 changes nothing, which makes this an atomic read: it yields 1 while running
    // and 0 once stopped.
    while (InterlockedCompareExchange(&answerer_running, 1, 1)) {
        EnumThreadWindows(answered_thread, answer_one, 0);
        Sleep(150);
    }
    return 0;
}
}

void start_dialog_answerer(DialogAnswer answer, void *context)
{
    // An earlier answerer is stopped first because its thread reads the fields set below.
    stop_dialog_answerer();
    answer_function = answer;
    answer_context = context;
    answered_thread = GetCurrentThreadId();
    InterlockedExchange(&answerer_running, 1);
    answerer_thread = CreateThread(nullptr, 0, answer_dialogs, nullptr, 0, nullptr);
}

void stop_dialog_answerer()
{
    if (!answerer_thread)
        return;
    InterlockedExchange(&answerer_running, 0);
    // The thread sees the cleared flag after its current pass and up to 150 ms of sleep. The 5 s
    // limit keeps an answer that does not return from hanging the test.
    WaitForSingleObject(answerer_thread, 5000);
    CloseHandle(answerer_thread);
    answerer_thread = nullptr;
}

const std::string &answered_captions() { return captions_seen; }

std::string text_of(HWND window)
{
    int n = GetWindowTextLengthA(window);
    // The length excludes the terminator, so one more byte is reserved and then dropped: "Open"
    // takes 5 bytes and is cut back to 4.
    std::string s(n + 1, '\0');
    GetWindowTextA(window, &s[0], n + 1);
    s.resize(n);
    return s;
}
