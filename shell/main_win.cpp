// Program entry point: reads the command line, brings up the main window
// and runs the message loop.
#include <winsock2.h>
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstring>
#include <ctime>

#include "core/box.h"
#include "core/models.h"
#include "core/snmp_access.h"
#include "core/ui.h"
#include "shell/device_config.h"
#include "shell/main_window_win.h"
#include "shell/prng.h"
#include "shell/settings.h"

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
    WSADATA wsa;
    int sockets = WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
    tarvo_snmp_startup();
    load_settings();
    if (create_main_window(instance, show))
        return 0;
    HRESULT com = CoInitialize(nullptr);

    // The generator keys every device configuration file written later: a
    // failed known-answer test ends the program (the test reported it).
    if (run_startup_self_tests())
        return 1;
    prng_start(&prng_state, settings.prng_salt, (uint64_t)time(nullptr), GetTickCount());

    // The views of an open device are not part of this build yet: read the
    // configuration file the program was given, identify the device it
    // points at, say what was found, and stop there.
    device_config_defaults(&device_config);
    if (device_file_argument[0]) {
        strncpy(device_file_path, device_file_argument, sizeof device_file_path - 1);
        device_file_path[sizeof device_file_path - 1] = '\0';
        if (read_device_config(main_window, &device_config) == 0) {
            begin_wait_cursor();
            current_box = AM_New_Box(main_window, &device_config);
            end_wait_cursor();
            if (current_box)
                main_error_dialog("*%s\n\r\n\r\nConnected to %s at %s (SNMPv%d).\r\n"
                                  "Device name: %s\r\n\r\n"
                                  "This version does not show the device's chassis and maps yet.\r\n",
                                  window_title, current_box->model->name, device_config.host,
                                  device_config.snmp_version == 3 ? 3 : 1, current_box->sys_name);
        }
    } else {
        main_error_dialog("*%s\n\r\n\r\nNo device configuration file was given.\r\n",
                          window_title);
    }

    MSG msg = {};
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        prng_advance(&prng_state);
    }
    if (current_box) {
        free_box(current_box);
        current_box = nullptr;
    }
    if (sockets)
        WSACleanup();
    if (SUCCEEDED(com))
        CoUninitialize();
    return (int)msg.wParam;
}
