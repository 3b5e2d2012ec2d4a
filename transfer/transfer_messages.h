// The completion messages of the Transfer commands: the status window posts
// its command's message to the window that opened it (the main window) when
// the user closes it. Free of windows.h so the shell's logic tests them.
#pragma once

// WM_USER is 0x400 on every Windows target. The main window's own messages
// take WM_USER + 1 and + 2 (shell/shell_state.h).
enum {
    TRANSFER_WM_USER = 0x400,
    MSG_XFER_DONE_SEND_CONFIG = TRANSFER_WM_USER + 3,    // wParam final transfer state (0 done)
    MSG_XFER_DONE_FIRMWARE = TRANSFER_WM_USER + 4,
    MSG_XFER_DONE_CARD_FIRMWARE = TRANSFER_WM_USER + 5,  // lParam card index + 1 (0 none)
    MSG_XFER_DONE_RTB_CONFIG = TRANSFER_WM_USER + 6,     // lParam card index + 1
    MSG_XFER_DONE_GET = TRANSFER_WM_USER + 7,
    MSG_XFER_DONE_FPGA = TRANSFER_WM_USER + 8,           // lParam card index + 1
    MSG_XFER_DONE_NETWORK_CONFIG = TRANSFER_WM_USER + 9,
};
