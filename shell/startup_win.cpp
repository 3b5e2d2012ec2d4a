// Start-up, message loop and shutdown. The entry point (main_win.cpp) only
// reads the command line and calls these, so wine tests can run the same
// start-up against the simulator.
// Winsock's header must come before windows.h.
#include <winsock2.h>

#include "shell/startup_win.h"

#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "backends/families.h"
#include "core/box.h"
#include "core/clock.h"
#include "core/models.h"
#include "core/snmp_access.h"
#include "core/ui.h"
#include "cards/card_dialog_win.h"
#include "resources/main_ids.h"
#include "sdh/o9505_vcg_dialog_win.h"
#include "shell/comments_win.h"
#include "shell/core_hooks.h"
#include "shell/device_config.h"
#include "shell/main_commands_win.h"
#include "shell/main_window_win.h"
#include "shell/device_file_win.h"
#include "shell/device_select_win.h"
#include "shell/prng.h"
#include "shell/settings.h"
#include "shell/settings_registry_win.h"

namespace {
bool sockets_started = false;
// Table 109: Alt+"?" and Alt+"/" give About.
HACCEL main_accelerators = nullptr;
}

void install_win_hooks()
{
    install_core_hooks();
    install_card_ui_win();
    install_comments_ui();
    install_password_provider();
    install_registry_store();
    install_win32_file_io();
    install_vcg_dialog();
    install_main_command_hooks();
}

int program_startup(HINSTANCE instance, int show, const char *device_file)
{
    install_win_hooks();
    snprintf(command_line_file, sizeof command_line_file, "%s", device_file ? device_file : "");
    load_main_strings(instance);
    register_window_classes(instance);  // the program goes on without a class it could not register
    WSADATA wsa;
    sockets_started = WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
    tarvo_snmp_startup();
    bind_device_families();
    // The self tests' test seam (shell/prng.h), read once here.
    DWORD seam = GetEnvironmentVariableA("TARVO_TEST_FAIL_SELF_TEST", failing_self_test, sizeof failing_self_test);
    if (seam == 0 || seam >= sizeof failing_self_test)
        failing_self_test[0] = '\0';
    // Whole-program tests shorten the SNMP waits; users never set this.
    char timing[64];
    DWORD timing_length = GetEnvironmentVariableA("TARVO_SNMP_TIMING", timing, sizeof timing);
    if (timing_length > 0 && timing_length < sizeof timing)
        snmp_timing_from_text(timing);
    // Settings, the window, COM, the self tests and the generator; the
    // window then posts itself "Select Device".
    if (create_main_window(instance, show))
        return 1;
    main_accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_MAIN_MENU));
    return 0;
}

int program_message_loop()
{
    MSG msg = {};
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        HWND window = (HWND)main_window;
        if (!window || !main_accelerators || !TranslateAcceleratorA(window, main_accelerators, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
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
    release_main_window_resources();
}
