// Win32 side of the endpoint comments: "Set Endpoint Information" (199),
// the comment-file notices (205, 206, 207), the comment-file chooser and
// the main window's load and save entry points.
#pragma once

#include <windows.h>

#include "core/card.h"

struct DeviceConfig;

// "Set Endpoint Information" over owner for entry, caption suffix title:
// 1 after OK stored the record, 2 after Cancel.
int endpoint_info_dialog(UiWindow owner, const char *title, HsEntry *entry);
// Gives the comment logic and the card popups their Win32 notices, file
// chooser and endpoint information dialog; made by install_win_hooks.
void install_comments_ui();
INT_PTR CALLBACK endpoint_info_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// The save dialog for a new comment file: 0 when a file was chosen (then
// in config->comment_file and the recent comment-file path), 1 otherwise.
int choose_comment_file(HWND owner, DeviceConfig *config);
// The main window's hooks.
void load_comment_file_hook(HWND main, DeviceConfig *config);
void save_comment_file_hook(HWND main, DeviceConfig *config);
