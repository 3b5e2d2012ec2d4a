// The main window: its strings, class registration, creation, the shared
// drawing objects of the views, and the window procedure with the menu
// commands and the device chains.
#pragma once

#include <windows.h>

// String 103 of the string table, the main window's caption.
extern char window_title[100];
// String 109, the main window class name.
extern char main_class_name[100];
// The device configuration file named on the command line (UTF-8), or "".
extern char command_line_file[260 * 3 + 1];

// Shared drawing objects, created with the main window.
extern HPEN graph_pens[2];        // working connections: RGB(153,51,255), black
extern HPEN protection_pens[2];   // protection connections: RGB(204,102,51), RGB(153,51,0)
extern HPEN ring_pens[9];         // black, the seven ring colours, RGB(0,128,0)
extern HFONT list_font_bold;      // "Microsoft Sans Serif" -10, weight 700
extern HFONT list_font_normal;    // the same, weight 400
extern HFONT vertical_font;       // "Arial" bold, escapement 900

// Loads window_title and main_class_name from the string table.
void load_main_strings(HINSTANCE instance);

// Registers the main class and the classes of the program's other windows;
// stops at the first failure. 0 on success, 1 when a class failed.
int register_window_classes(HINSTANCE instance);

// Creates the main window at its saved position (722 by 634 pixels, fixed
// border), the shared drawing objects and COM, runs the start-up self tests,
// keys the generator and posts "Select Device". 0, or 1 when the program
// must end (the reason has been shown).
int create_main_window(HINSTANCE instance, int show);

LRESULT CALLBACK main_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK about_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Releases COM and the shared drawing objects after the message loop.
void release_main_window_resources();
