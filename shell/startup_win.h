// Start-up, the message loop and shutdown of the program, in the order the
// entry point runs them.
#pragma once

#include <windows.h>

// Starts sockets, the SNMP library, settings, the main window, COM and the
// generator, then opens the device of device_file (UTF-8; null or empty for
// none). 0 to go on to the message loop, 1 when the program must end.
int program_startup(HINSTANCE instance, int show, const char *device_file);
// Core's hooks (install_core_hooks), then the Win32 halves' own: the card
// dialogs' menus and dialogs, the comment notices and endpoint information
// dialog, the password prompt, the registry settings store, the device
// file's Win32 I/O and the VCG dialog's registration. An explicit
// call, so no hook depends on whether the linker kept its module; start-up
// makes it first, and so do the wine tests.
void install_win_hooks();
// Runs until the main window is gone; the generator advances after every message.
int program_message_loop();
// Frees the open device and releases what start-up took.
void program_shutdown();
