// The device selection and configuration dialogs: "Select Device
// Configuration" (template 135), "Edit Device Configuration" (129), the
// file password prompt "Enter Configuration File Password" (280, the
// device_password_provider of the configuration reader) and the notice
// "Password Mismatch" (281). The rules they apply without windows are
// shell/device_select.h.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "shell/device_config.h"

// Runs "Select Device Configuration" modally over owner (the main window)
// on the global device_config and device_file_path. The main window calls
// it at start without a device on the command line and for "Select Device",
// after it has closed the open device.
//   1  "Connect to Device" succeeded: device_file_path names the file,
//      device_config holds what was read from it (its file password and
//      confirmation already zeroed) and the recent files were saved. The
//      caller posts MSG_OPEN_DEVICE step 0 to itself.
//   2  "Exit", the close box or Escape (or the dialog could not be opened,
//      which was reported): the caller destroys the main window, which
//      saves the settings and ends the program.
int select_device_dialog(HWND owner);

// Runs "Edit Device Configuration" modally over owner on config: 1 after a
// successful Save As (device_file_path and config->file_path then name the
// saved file), 2 on Cancel.
int edit_device_dialog(HWND owner, DeviceConfig *config);

// Dialog procedures; the creation parameter of 135 and 129 is the
// DeviceConfig to work on, that of 280 a buffer of
// CONFIG_PASSWORD_MAX_CHARS + 1 bytes that holds the starting text and
// receives the password (UTF-8).
INT_PTR CALLBACK select_device_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK edit_device_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK config_password_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Enables and disables the controls of template 129 by its version and
// protocol radios.
void update_device_config_controls(HWND dialog);
// Shows the communities and pass phrases of template 129 in clear when
// "view community and keys" is checked, as "*" characters when not.
void toggle_masked_fields(HWND dialog);

// The device_password_provider the shell installs: dialog 280 over owner.
// 0 with the password in password (at most size - 1 bytes), 1 cancelled.
int config_password_provider(UiWindow owner, void *context, char *password, size_t size);
// Makes config_password_provider the device_password_provider; made by install_win_hooks.
void install_password_provider();

// "Serial Console" of template 135: runs the serial console dialog
// (template 161) over owner and, when it ends with 1, starts the serial
// console. Null until the consoles are built in; the button is greyed then.
typedef void (*SerialConsoleHook)(HWND owner);
extern SerialConsoleHook serial_console_hook;

// "Browse" of the comment file in template 129: 0 when a file was chosen
// (its path is then in config->comment_file and in the recent comment-file
// path), 1 otherwise. Starts as a plain save-file dialog; the endpoint
// comments put their own chooser here.
typedef int (*CommentFileChooser)(HWND owner, DeviceConfig *config);
extern CommentFileChooser comment_file_chooser;

// The common file dialogs the two dialogs run, replaceable by tests:
// GetOpenFileNameW and GetSaveFileNameW unless changed.
typedef BOOL(WINAPI *FileNameDialog)(OPENFILENAMEW *ofn);
extern FileNameDialog device_open_file_dialog;
extern FileNameDialog device_save_file_dialog;
