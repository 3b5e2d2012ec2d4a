// Start-up, the message loop and shutdown of the program, in the order the
// entry point runs them.
#pragma once

#include <windows.h>

// Starts sockets, the SNMP library, settings, the main window, COM and the
// generator, then opens the device of device_file (UTF-8; null or empty for
// none). 0 to go on to the message loop, 1 when the program must end.
int program_startup(HINSTANCE instance, int show, const char *device_file);
// Runs until the main window is gone; the generator advances after every message.
int program_message_loop();
// Frees the open device and releases what start-up took.
void program_shutdown();
