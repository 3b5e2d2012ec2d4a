// The main window as the program creates it: strings from the string
// table, its class and caption, its fixed 722 by 634 frame, and a screenshot
// of it with an error dialog open.
#include <windows.h>

#include "core/ui.h"
#include "shell/main_window_win.h"
#include "tests/wine_support/wine_check.h"

// Builds one real main window and reads its properties back through the Win32 API. A missing
// window ends the run early, because the later checks all work on its handle; other failed checks
// let the run go on.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    load_main_strings(instance);
    wine_check_text("string 103", window_title, "Tarvo v3.02");
    wine_check_text("string 109", main_class_name, "TARVOv3");
    wine_check_int("window classes registered", register_window_classes(instance), 0);
    wine_check_int("main window created", create_main_window(instance, SW_SHOWNORMAL), 0);
    // main_window holds the handle in the program's own window type, so it is cast before Win32
    // calls can take it.
    HWND window = (HWND)main_window;
    if (!wine_check(window != nullptr && IsWindow(window), "main_window is the new window"))
        return wine_check_finish();

    char text[256];
    GetClassNameA(window, text, sizeof text);
    wine_check_text("class name", text, "TARVOv3");
    GetWindowTextA(window, text, sizeof text);
    wine_check_text("title", text, "Tarvo v3.02");
    wine_check(FindWindowA("TARVOv3", "Tarvo v3.02") == window, "FindWindow finds it by class and title");
    RECT r;
    GetWindowRect(window, &r);
    // GetWindowRect measures the whole frame, with caption and borders, and right and bottom lie
    // just outside it, so a plain difference is the full size.
    wine_check_int("width", r.right - r.left, 722);
    wine_check_int("height", r.bottom - r.top, 634);
    LONG style = GetWindowLongA(window, GWL_STYLE);
    // WS_CAPTION is made of two style bits, so the test compares against the whole mask: a nonzero
    // result alone would accept a window with only some of these bits.
    const LONG wanted = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    wine_check((style & wanted) == wanted, "caption, system menu, minimize and maximize boxes");
    wine_check((style & WS_THICKFRAME) == 0, "no sizing border");
    wine_check(IsWindowVisible(window) != 0, "shown");
    WNDCLASSEXA wc = {};
    // The structure size has to be filled in before the call, since the API uses it to recognise
    // the structure.
    wc.cbSize = sizeof wc;
    wine_check(GetClassInfoExA(instance, "TARVOv3", &wc) != 0, "class info");
    wine_check((wc.style & (CS_HREDRAW | CS_VREDRAW)) == (CS_HREDRAW | CS_VREDRAW), "class redraws on resize");
    wine_check(wc.lpfnWndProc == main_wnd_proc, "class procedure is main_wnd_proc");
    wine_check(wc.hbrBackground == (HBRUSH)GetStockObject(WHITE_BRUSH), "white background");

    // The window asks for a device first: "Select Device" is posted.
    MSG posted;
    // PM_REMOVE matters beyond the check: left in the queue, the command would be dispatched by
    // pump_messages further down and start Select Device in the middle of this test.
    wine_check(PeekMessageA(&posted, window, WM_COMMAND, WM_COMMAND, PM_REMOVE) && posted.wParam == 32771,
               "Select Device (32771) posted");
    HMENU menu = GetMenu(window);
    wine_check(menu != nullptr, "menu 109 attached");
    wine_check_int("menu bar items", GetMenuItemCount(menu), 8);
    char item[64] = "";
    // Positions count from 0, so 6 and 7 are the last two of the eight menu bar items.
    GetMenuStringA(menu, 6, item, sizeof item, MF_BYPOSITION);
    wine_check_text("top-level Store", item, "Store");
    GetMenuStringA(menu, 7, item, sizeof item, MF_BYPOSITION);
    wine_check_text("top-level Activate", item, "Activate");
    wine_check((GetMenuState(menu, 32794, MF_BYCOMMAND) & MF_GRAYED) != 0, "Store greyed with nothing modified");
    wine_check((GetMenuState(menu, 32811, MF_BYCOMMAND) & MF_GRAYED) != 0, "Activate greyed");
    GetMenuStringA(menu, 32818, item, sizeof item, MF_BYCOMMAND);
    wine_check_text("Send Card FPGA item", item, "Send Card FPGA ");
    wine_check((GetMenuState(menu, 32788, MF_BYCOMMAND) & MF_CHECKED) != 0, "Simple View checked");
    HACCEL accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(109));
    ACCEL table[8];
    // A missing accelerator table gives a count of 0, which fails the next check and skips the
    // loop. At most 8 entries are copied, the size of the array.
    int count = accelerators ? CopyAcceleratorTableA(accelerators, table, 8) : 0;
    wine_check_int("accelerators", count, 2);
    for (int i = 0; i < count; i++)
        wine_check(table[i].cmd == 104 && (table[i].fVirt & FALT) && (table[i].key == '?' || table[i].key == '/'),
                   "accelerator %d: Alt+%c gives About", i, table[i].key);

    // The About command shows the program's title (the keys that give it are
    // pressed through the message loop in wine_startup_sim).
    drive_next_dialog_with([](HWND dialog, void *) {
        char text[100] = "";
        GetDlgItemTextA(dialog, 1007, text, sizeof text);
        wine_check_text("About shows the title", text, "Tarvo v3.02");
        return IDOK;
    }, nullptr, "about_dialog");
    // SendMessageA runs the command on this thread and returns once it is handled, so the answer
    // to the dialog had to be armed beforehand.
    SendMessageA(window, WM_COMMAND, 104, 0);

    // A picture for people to look at: the main window with an error dialog.
    pump_messages();
    SeenDialog seen;
    drive_next_dialog(IDOK, &seen, "main_window_error_dialog");
    main_error_dialog("!!Communication Error\r\n\r\n\r\nA communication timeout occurred with %s while %s.\r\n"
                      "\r\nVerify network connection.\r\n%s\r\n",
                      "127.0.0.1", "reading configuration", "Retry Operation");
    wine_check(seen.found && seen.owner == window, "error dialog over the main window");
    // The first line of the error text becomes the caption: the leading "!!" is gone and the split
    // falls at the line feed, which leaves the carriage return at the end.
    wine_check_text("error dialog caption", seen.caption, "Communication Error\r");

    // Destruction is synchronous, so main_window can be checked at once, while the quit request
    // has to be looked for in the message queue.
    DestroyWindow(window);
    wine_check(main_window == nullptr, "main_window cleared when it is destroyed");
    MSG msg;
    bool quit = false;
    // PeekMessageA returns true for WM_QUIT as well, unlike GetMessageA, so the message number is
    // compared. The messages are drained without being dispatched.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT)
            quit = true;
    wine_check(quit, "destroying the main window ends the message loop");
    return wine_check_finish();
}
