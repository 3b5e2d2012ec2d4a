// Program entry point: reads the command line, brings up the main window
// and runs the message loop.
#include <windows.h>
#include <shellapi.h>

#include "core/ui.h"
#include "shell/main_window_win.h"

namespace {
// The device configuration file named after the program path, as UTF-8;
// empty when none was given.
char device_file_argument[260 * 3 + 1];

void read_command_line()
{
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return;
    if (argc > 1 &&
        !WideCharToMultiByte(CP_UTF8, 0, argv[1], -1, device_file_argument,
                             sizeof device_file_argument, nullptr, nullptr))
        device_file_argument[0] = '\0';
    LocalFree(argv);
}
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    read_command_line();
    load_main_strings(instance);
    register_window_classes(instance);
    if (create_main_window(instance, show))
        return 0;

    // Device access is not part of this build yet: say so, and name the
    // file the program was given.
    if (device_file_argument[0])
        main_error_dialog("*%s\r\n\r\n\r\nThis version cannot open devices yet.\r\n"
                          "Device configuration file: %s\r\n",
                          window_title, device_file_argument);
    else
        main_error_dialog("*%s\r\n\r\n\r\nThis version cannot open devices yet.\r\n"
                          "No device configuration file was given.\r\n",
                          window_title);

    MSG msg = {};
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return (int)msg.wParam;
}
