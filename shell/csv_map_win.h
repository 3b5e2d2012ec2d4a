// Win32 side of the CSV map exchange: "Export Options" (142), "Import"
// (143), the progress popups export_status_win and import_status_win, and
// the main window's Export Map, Import Map and Read All Cross-Connects.
#pragma once

#include <windows.h>

struct Box;

enum {
    MSG_PROGRESS_POS = WM_USER + 1,
    MSG_PROGRESS_TOTAL = WM_USER + 2,   // export popup
    MSG_PROGRESS_ERRORS = WM_USER + 2,  // import popup
    MSG_IMPORT_TOTAL = WM_USER + 3,
    MSG_EXPORT_CANCELLED = WM_USER + 4,
    MSG_IMPORT_CANCELLED = WM_USER + 5,
};

struct ExportStatus {
    int total, done, cancel_requested;
    HWND cancel_button;
};
struct ImportStatus {
    int total, done, errors, cancel_requested;
    HWND cancel_button;
};

// Registers export_status_win and import_status_win; 0, or 1 on failure.
int register_csv_window_classes(HINSTANCE instance);
INT_PTR CALLBACK export_options_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK import_options_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The menu commands: 0 after a written file / an import that ran, 1 otherwise.
int export_map(HWND main);
int import_map(HWND main);
// Reads every unread endpoint of every card under the "Reading Map..."
// popup; 1 when cancelled or a read failed.
int read_all_cross_connects_command(HWND main, Box *box);

// Set while an export, import or read-all loop pumps messages: windows that
// can still be reached (the ring tool, the chassis) must start no map
// operation then.
extern int csv_loop_busy;
