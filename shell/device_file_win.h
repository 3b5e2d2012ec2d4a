// The device file reader and replacer over Win32 files (device_file_win.cpp).
#pragma once

// Makes the Win32 calls the device file's I/O (device_file_io); made by the
// shell's start-up.
void install_win32_file_io();
