// The main window: its strings, class registration and creation.
#pragma once

#include <windows.h>

// String 103 of the string table, the main window's caption.
extern char window_title[100];
// String 109, the main window class name.
extern char main_class_name[100];

// Loads window_title and main_class_name from the string table.
void load_main_strings(HINSTANCE instance);

// Registers the program's window classes; stops at the first failure.
// Returns 0 on success, 1 when a class could not be registered.
int register_window_classes(HINSTANCE instance);

// Creates, shows and updates the main window (722 by 634 pixels, fixed
// border) and makes it main_window. Returns 0, or 1 when it could not be
// created.
int create_main_window(HINSTANCE instance, int show);

LRESULT CALLBACK main_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
