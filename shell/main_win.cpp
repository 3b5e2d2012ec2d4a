// Program entry point: reads the command line, brings up the main window
// and runs the message loop.
#include <windows.h>
#include <shellapi.h>

#include <cstring>

#include "shell/shell_state.h"
#include "shell/startup_win.h"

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
    // The program's folder: the program path up to its last backslash.
    char path[sizeof program_folder];
    if (argc > 0 && WideCharToMultiByte(CP_UTF8, 0, argv[0], -1, path, sizeof path, nullptr, nullptr)) {
        char *cut = strrchr(path, '\\');
        if (cut) {
            cut[1] = '\0';
            memcpy(program_folder, path, (size_t)(cut - path) + 2);
        }
    }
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
    int result = 1;
    if (program_startup(instance, show, device_file_argument) == 0)
        result = program_message_loop();
    program_shutdown();
    return result;
}
