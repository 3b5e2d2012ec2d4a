// The main window: strings, class registration, creation and its window
// procedure. The program's entry point (main_win.cpp) drives these.
#include "shell/main_window_win.h"

#include "core/ui.h"
#include "resources/resource.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "core/box.h"
#include "core/models.h"

char window_title[100];
char main_class_name[100];

enum {
    MAIN_WINDOW_WIDTH = 722,
    MAIN_WINDOW_HEIGHT = 634,
    IDI_MAIN_ICON = 136
};

void load_main_strings(HINSTANCE instance)
{
    if (LoadStringA(instance, IDS_WINDOW_TITLE, window_title, sizeof window_title) <= 0)
        window_title[0] = '\0';
    if (LoadStringA(instance, IDS_MAIN_CLASS, main_class_name, sizeof main_class_name) <= 0)
        main_class_name[0] = '\0';
}

int register_window_classes(HINSTANCE instance)
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = main_wnd_proc;
    wc.hInstance = instance;
    // Null until the icon resource is added; the system default is drawn.
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN_ICON));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = main_class_name;
    if (!RegisterClassExA(&wc))
        return 1;
    return 0;
}

int create_main_window(HINSTANCE instance, int show)
{
    HWND window = CreateWindowExA(0, main_class_name, window_title,
                                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                                  settings.win_x, settings.win_y, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT,
                                  nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    main_window = window;
    ShowWindow(window, show);
    UpdateWindow(window);
    return 0;
}

LRESULT CALLBACK main_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_PAINT: {
        // The views cover the client area; the class brush does the rest.
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_DESTROY: {
        RECT rect;
        WindowOrigin origin;
        const WindowOrigin *saved = nullptr;
        if (GetWindowRect(window, &rect)) {
            origin.x = rect.left;
            origin.y = rect.top;
            saved = &origin;
        }
        save_settings(saved);
        if (main_window == window)
            main_window = nullptr;
        PostQuitMessage(0);
        return 0;
    }
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

void update_store_activate_menu()
{
    HWND window = (HWND)main_window;
    if (!window)
        return;
    HMENU menu = GetMenu(window);
    if (!menu)
        return;
    EnableMenuItem(menu, 32794, MF_BYCOMMAND | (map_modified ? MF_ENABLED : MF_GRAYED));
    if (current_box && current_box->model && current_box->model->has_activate)
        EnableMenuItem(menu, 32811, MF_BYCOMMAND | (activation_pending ? MF_ENABLED : MF_GRAYED));
    DrawMenuBar(window);
}
