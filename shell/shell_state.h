// The main window's state that the views, dialogs and commands share: the
// window handles of the popups and views, the map flags, the view settings
// and the main window's own messages. Free of windows.h; handles are
// UiWindow (an HWND in the shell). Owned and defined by the main window.
#pragma once

#include "core/ui.h"
#include "transfer/transfer_messages.h"

// WM_USER is 0x400 on every Windows target.
enum {
    SHELL_WM_USER = 0x400,
    MSG_OPEN_DEVICE = SHELL_WM_USER + 1,              // wParam step 0..3, lParam chain token
    MSG_REREAD_MAP = SHELL_WM_USER + 2,               // as MSG_OPEN_DEVICE
    // + 3 to + 9 are the Transfer commands' completion messages
    // (MSG_XFER_DONE_*, transfer/transfer_messages.h).
    // Sent to the map view: re-read the lists' top rows and redraw the graphs.
    MSG_VIEW_SCROLLED = SHELL_WM_USER + 3,
};

// Windows the main window keeps track of (null when absent).
extern UiWindow map_view_window;
extern UiWindow chassis_window;
extern UiWindow ring_window;

// The device holds map changes not yet stored (Store enabled).
extern int map_modified;
// The displayed map changed since the last activation (Activate enabled).
extern int activation_pending;
// View settings of the View menu.
extern int simple_view;
extern int sncp_view;
extern int show_chassis;
extern int large_font;

// Enables Store and Activate by map_modified and activation_pending and
// redraws the menu bar; does nothing before the main window exists.
void update_store_activate_menu();
