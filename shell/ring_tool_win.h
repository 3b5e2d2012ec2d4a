// The ring (ULSR) mapping tool window "ULSR Tool" (class ring_ctrl) with
// its two timeslot strips (class tsi_ctrl). The logic is in ring_tool.h.
#pragma once

#include <windows.h>

struct Box;

enum {
    MSG_RING_REFRESH = WM_USER + 1,   // to ring_ctrl: the map changed
    MSG_TSI_SET_PORT = WM_USER + 1,   // to tsi_ctrl: lParam the port's first timeslot
    MSG_TSI_GET_RANGE = WM_USER + 2,  // to tsi_ctrl: low | high << 8
    MSG_TSI_GET_CELL = WM_USER + 3,   // to tsi_ctrl: the cell width in pixels
};

// Registers ring_ctrl and tsi_ctrl: 0, or 1 when a class failed.
int register_ring_classes(HINSTANCE instance);
// Opens the tool over main for the open device, or restores it when it is
// open already. The caller has checked the 1:N multicast mode.
void open_ring_window(HWND main, Box *box);
// Closes the tool when it is open.
void destroy_ring_window();
