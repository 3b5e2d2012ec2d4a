// The chassis window (class "chassis_ctrl"): an owned window that paints
// the open device's chassis from chassis_picture and remembers its place.
#pragma once

#include <windows.h>

struct Box;

// WM_USER + 1, lParam the Box to show.
enum { MSG_CHASSIS_SET_BOX = WM_USER + 1 };

// Registers "chassis_ctrl"; 0, or 1 when it could not be registered.
int register_chassis_class(HINSTANCE instance);
// Creates the window for the box over owner when "Show Chassis" is on and a
// box is given (nothing otherwise), at the remembered ChassisX/ChassisY or
// the system's default place; it becomes chassis_window. Returns it or null.
HWND create_chassis_window(HWND owner, Box *box);
// Destroys chassis_window (its position is remembered) and clears it.
void destroy_chassis_window();
// Paints the box's chassis into a device context.
void paint_chassis(HDC dc, const Box *box);
