// The endpoint tree list's window classes (path_ctrl, path_text).
#pragma once

#include <windows.h>

// Messages the list posts to its view.
enum { MSG_VIEW_SELECTION_CODE = WM_USER + 4, MSG_VIEW_REFRESH_CODE = WM_USER + 5 };

// Registers path_ctrl and path_text and loads the marker bitmaps: 0, or 1
// when a class could not be registered.
int register_path_list_classes(HINSTANCE instance);
// The small bold font of the lists' and views' buttons.
HFONT path_list_control_font();
