// Win32 half of the card popups and dialogs: the popup menu, the dialog
// procedure that binds a column dialog's table to the controls of its
// template, and the table of card dialogs with procedures of their own.
#pragma once

#include <windows.h>

#include "cards/card_dialog.h"

// Popup menu of the items with commands 1025, 1026 ... at (x, y) relative to
// the owner's window rectangle; the chosen command or 0.
int card_track_menu(HWND owner, const char *const *items, int count, int x, int y);
// The same with the items whose enabled[i] is 0 greyed (enabled may be null).
int card_track_menu_enabled(HWND owner, const char *const *items, const int *enabled, int count, int x, int y);

// The dialog procedure of every column dialog; the creation parameter is its
// ColumnDialogRun. Without one the dialog ends with 2 at once.
INT_PTR CALLBACK column_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The DialogView over a dialog window's controls.
DialogView win_dialog_view(HWND dialog);

// Card dialogs with a procedure of their own, run by template id with the
// popup's record as the creation parameter. Returns 0, or 1 when the table
// is full.
int register_card_dialog(int template_id, DLGPROC proc);

// Gives the card dialog logic its Win32 menus and dialogs (set_card_ui);
// made by the shell's start-up before any popup opens.
void install_card_ui_win();
