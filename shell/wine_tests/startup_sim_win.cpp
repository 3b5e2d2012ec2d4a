// The program's own start-up, run against tarvo-sim (scripts/with_sim.sh
// serves am3440-a and names the device configuration file in TARVO_SIM_LCF):
// it reads the file, identifies the device and says what it found; closing
// the main window ends the message loop and frees the device.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/box.h"
#include "core/models.h"
#include "core/ui.h"
#include "shell/startup_win.h"
#include "tests/wine_support/wine_check.h"

namespace {
// The simulator's Unix path as the program sees it on wine's Z: drive.
std::string windows_path(const char *unix_path)
{
    std::string path = std::string("Z:") + unix_path;
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    const char *lcf = getenv("TARVO_SIM_LCF");
    const char *port = getenv("TARVO_SIM_PORT");
    if (!wine_check(lcf && port, "run by with_sim.sh"))
        return wine_check_finish();

    SeenDialog seen;
    drive_next_dialog(IDOK, &seen, "startup_connected");
    wine_check_int("start-up goes on to the message loop",
                   program_startup(instance, SW_SHOWNORMAL, windows_path(lcf).c_str()), 0);
    wine_check(seen.found == 1, "a message was shown");
    wine_check(seen.owner == (HWND)main_window, "over the main window");
    wine_check_text("caption", seen.caption, "Tarvo v3.02");
    std::string expected = std::string("Connected to AM3440-A at 127.0.0.1:") + port + " (SNMPv1).";
    wine_check(strstr(seen.body, expected.c_str()) != nullptr, "body names the model and address");
    wine_check(current_box != nullptr && current_box->model && strcmp(current_box->model->name, "AM3440-A") == 0,
               "current_box is the identified AM3440-A");
    wine_check(current_box && strstr(seen.body, current_box->sys_name) != nullptr && current_box->sys_name[0],
               "body names the device");

    PostMessageA((HWND)main_window, WM_CLOSE, 0, 0);
    wine_check_int("the message loop ends when the main window closes", program_message_loop(), 0);
    wine_check(main_window == nullptr, "main window gone");
    program_shutdown();
    wine_check(current_box == nullptr, "device freed at shutdown");
    return wine_check_finish();
}
