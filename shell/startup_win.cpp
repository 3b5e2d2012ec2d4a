// Start-up, message loop and shutdown. The entry point (main_win.cpp) only
// reads the command line and calls these, so wine tests can run the same
// start-up against the simulator.
// Winsock's header must come before windows.h.
#include <winsock2.h>

#include "shell/startup_win.h"

#include <objbase.h>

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
bool sockets_started = false;
bool com_started = false;

// The views of an open device are not part of this build yet: read the
// configuration file, identify the device it points at, say what was found.
void open_device(const char *device_file)
{
    device_config_defaults(&device_config);
    if (!device_file || !device_file[0]) {
        main_error_dialog("*%s\n\r\n\r\nNo device configuration file was given.\r\n", window_title);
        return;
    }
    strncpy(device_file_path, device_file, sizeof device_file_path - 1);
    device_file_path[sizeof device_file_path - 1] = '\0';
    if (read_device_config(main_window, &device_config))
        return;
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
}

int program_startup(HINSTANCE instance, int show, const char *device_file)
{
    load_main_strings(instance);
    register_window_classes(instance);
    WSADATA wsa;
    sockets_started = WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
    tarvo_snmp_startup();
    load_settings();
    if (create_main_window(instance, show))
        return 1;
    com_started = SUCCEEDED(CoInitialize(nullptr));

    // The generator keys every device configuration file written later: a
    // failed known-answer test ends the program (the test reported it).
    if (run_startup_self_tests())
        return 1;
    prng_start(&prng_state, settings.prng_salt, (uint64_t)time(nullptr), GetTickCount());

    open_device(device_file);
    return 0;
}

int program_message_loop()
{
    MSG msg = {};
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        prng_advance(&prng_state);
    }
    return (int)msg.wParam;
}

void program_shutdown()
{
    if (current_box) {
        free_box(current_box);
        current_box = nullptr;
    }
    if (sockets_started)
        WSACleanup();
    sockets_started = false;
    if (com_started)
        CoUninitialize();
    com_started = false;
}
