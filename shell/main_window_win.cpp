// The main window: strings, class registration, creation, the menu
// commands, the device-open and re-read chains (run by device_chain.cpp,
// posted and dispatched here), the follow-ups of finished transfers, and
// shutdown of the window.
#include "shell/main_window_win.h"

#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/box.h"
#include "core/card.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "core/snmp_access.h"
#include "core/ui.h"
#include "resources/resource.h"
#include "shell/device_chain.h"
#include "shell/device_config.h"
#include "shell/main_commands_win.h"
#include "shell/main_logic.h"
#include "shell/message_win.h"
#include "shell/prng.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "shell/transfer_settings.h"

// Runs the main window and the device chain behind it. A chain reaches the views through
// win32_world, whose callbacks call main_hooks; each step hands back a ChainPost, post_chain
// queues it as a window message, and main_wnd_proc runs the next step when that message arrives.
// load_main_strings has to run before register_window_classes, and both before create_main_window,
// which uses the class and caption. The open box, the map flags and chain_is_running together
// decide the title and which commands are enabled.
char window_title[100];
char main_class_name[100];
char command_line_file[260 * 3 + 1];

HPEN graph_pens[2];
HPEN protection_pens[2];
HPEN ring_pens[9];
HFONT list_font_bold;
HFONT list_font_normal;
HFONT vertical_font;

namespace {
enum { MAIN_WINDOW_WIDTH = 722, MAIN_WINDOW_HEIGHT = 634 };

// True only after a successful CoInitializeEx, because only a successful call may be balanced by
// CoUninitialize.
bool com_started = false;
// Opening and re-reading share this one state, so a single chain_cancel covers whichever of the
// two is running.
DeviceChain chain;

HWND main_hwnd() { return (HWND)main_window; }

// --- Chain world --------------------------------------------------------------

Box *world_open_box(void *)
{
    return AM_New_Box(main_window, &device_config);
}

void world_select_displayed_map(void *, Box *box)
{
    if (main_hooks.select_displayed_map)
        main_hooks.select_displayed_map(main_hwnd(), box, 0);
}

void fill_client_white()
{
    HWND window = main_hwnd();
    if (!window)
        return;
    // TRUE asks for an erase, which the white class brush carries out in BeginPaint. UpdateWindow
    // sends WM_PAINT at once, so the area is white before the caller goes on.
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}

// close_open_device calls this before free_box, so the windows that were handed the box are told
// to close while it still exists.
void world_close_views(void *)
{
    if (main_hooks.destroy_map_view)
        main_hooks.destroy_map_view();
    fill_client_white();
    if (main_hooks.destroy_chassis)
        main_hooks.destroy_chassis();
    if (main_hooks.destroy_ring)
        main_hooks.destroy_ring();
}

// Reads the box without a null check, so a caller needs an open device; set_main_title tests
// current_box for that reason.
void world_set_title(void *, Box *box)
{
    char title[WINDOW_TITLE_CHARS + 1];
    format_window_title(title, sizeof title, window_title, box_host(box), box->sys_name, box->displayed_map,
                        box->active_map);
    SetWindowTextA(main_hwnd(), title);
}

void world_set_activate_item(void *, Box *box)
{
    HMENU menu = GetMenu(main_hwnd());
    if (!menu)
        return;
    // A model without activation gets an empty, greyed item. ModifyMenuA replaces the whole item,
    // so text and state have to be given together.
    bool has = box && box->model && box->model->has_activate;
    ModifyMenuA(menu, IDM_ACTIVATE, MF_BYCOMMAND | MF_STRING | (has && activation_pending ? MF_ENABLED : MF_GRAYED),
                IDM_ACTIVATE, has ? "Activate" : "");
    DrawMenuBar(main_hwnd());
}

void world_create_chassis(void *, Box *box)
{
    if (main_hooks.create_chassis)
        main_hooks.create_chassis(main_hwnd(), box);
}

// The hook receives the global device_config and not the box.
void world_save_comments(void *, Box *box)
{
    if (main_hooks.save_comment_file)
        main_hooks.save_comment_file(main_hwnd(), &device_config);
}

void world_load_comments(void *, Box *box)
{
    if (main_hooks.load_comment_file)
        main_hooks.load_comment_file(main_hwnd(), &device_config);
}

void world_create_map_view(void *, Box *)
{
    if (main_hooks.create_map_view)
        main_hooks.create_map_view(main_hwnd());
}

void world_update_transfer_menu(void *, Box *box)
{
    HMENU menu = GetMenu(main_hwnd());
    if (menu && main_hooks.update_transfer_menu)
        main_hooks.update_transfer_menu(menu, box);
    // Runs after the hook and also when the hook is null, so the greying takes account of whatever
    // the hook did to the menu.
    update_command_states();
}

void world_chain_running(void *, int running)
{
    // The flag is set first because update_command_states greys the menu by it.
    chain_is_running = running;
    update_command_states();
}

// The entries are matched to the members of ChainWorld by position. Several callbacks share one
// signature, so two swapped entries would still compile and the chain would call the wrong one.
const ChainWorld win32_world = {
    nullptr,
    world_open_box,
    world_select_displayed_map,
    world_close_views,
    world_set_title,
    world_set_activate_item,
    world_create_chassis,
    world_save_comments,
    world_load_comments,
    world_create_map_view,
    world_update_transfer_menu,
    world_chain_running,
};

// Posting lets the current step return before the next one starts, so the message loop can handle
// painting and input in between. A message of 0 posts nothing, which ends the chain;
// CHAIN_POST_SELECT_DEVICE becomes the same command as the menu item.
void post_chain(const ChainPost &next)
{
    if (next.message == CHAIN_POST_SELECT_DEVICE)
        PostMessageA(main_hwnd(), WM_COMMAND, IDM_SELECT_DEVICE, 0);
    else if (next.message)
        PostMessageA(main_hwnd(), (UINT)next.message, (WPARAM)next.wparam, (LPARAM)next.lparam);
}
}

// --- Chains and device life ---------------------------------------------------

void start_open_chain()
{
    post_chain(chain_start(&chain, &win32_world, CHAIN_OPEN));
}

void start_reread_chain()
{
    if (!current_box)
        return;
    post_chain(chain_start(&chain, &win32_world, CHAIN_REREAD));
}

void close_open_device()
{
    // The cancel comes before the test for a box because a chain that is opening a device can be
    // running while current_box is still null.
    chain_cancel(&chain, &win32_world);
    if (!current_box)
        return;
    // Comments are saved and views closed while the box is alive. The pointer is cleared before
    // update_command_states, which would otherwise grey the menu by a freed box.
    world_save_comments(nullptr, current_box);
    world_close_views(nullptr);
    free_box(current_box);
    current_box = nullptr;
    SetWindowTextA(main_hwnd(), window_title);
    update_command_states();
}

void set_main_title()
{
    if (current_box)
        world_set_title(nullptr, current_box);
}

// --- Window -------------------------------------------------------------------

void load_main_strings(HINSTANCE instance)
{
    // LoadStringA returns 0 for a missing string; the buffer is then made a defined empty text.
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
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN_ICON));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    // The menu belongs to the class, so CreateWindowExA can pass a null menu and GetMenu still
    // works as early as WM_CREATE.
    wc.lpszMenuName = MAKEINTRESOURCEA(IDR_MAIN_MENU);
    wc.lpszClassName = main_class_name;
    if (!RegisterClassExA(&wc))
        return 1;
    return register_other_window_classes(instance);
}

namespace {
void create_shared_drawing_objects()
{
    // Width 0 gives a pen one pixel wide under any mapping mode. A pen that could not be created
    // stays null, and delete_objects skips it.
    graph_pens[0] = CreatePen(PS_SOLID, 0, RGB(153, 51, 255));
    graph_pens[1] = CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    protection_pens[0] = CreatePen(PS_SOLID, 0, RGB(204, 102, 51));
    protection_pens[1] = CreatePen(PS_SOLID, 0, RGB(153, 51, 0));
    static const COLORREF ring_colours[9] = {
        RGB(0, 0, 0),     RGB(255, 0, 0), RGB(0, 128, 0), RGB(0, 0, 255), RGB(112, 112, 112),
        RGB(128, 0, 0),   RGB(0, 255, 0), RGB(0, 0, 128), RGB(0, 128, 0),
    };
    for (int i = 0; i < 9; i++)
        ring_pens[i] = CreatePen(PS_SOLID, 0, ring_colours[i]);
    // A negative height asks for the character height and not the cell height, which would include
    // the internal leading.
    list_font_bold = CreateFontA(-10, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Microsoft Sans Serif");
    list_font_normal = CreateFontA(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Microsoft Sans Serif");
    // Escapement counts tenths of a degree, so 900 turns the text by 90 degrees and it reads
    // upwards.
    vertical_font = CreateFontA(0, 0, 900, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
}

// Taking the array by reference lets N be deduced and the caller's entries be cleared, so a second
// call deletes nothing twice.
template <typename T, int N> void delete_objects(T (&objects)[N])
{
    for (T &o : objects) {
        if (o)
            DeleteObject(o);
        o = nullptr;
    }
}
}

void release_main_window_resources()
{
    delete_objects(graph_pens);
    delete_objects(protection_pens);
    delete_objects(ring_pens);
    // The array holds copies of the three handles. delete_objects clears only those copies, so the
    // variables themselves are cleared separately below.
    HFONT fonts[3] = {list_font_bold, list_font_normal, vertical_font};
    delete_objects(fonts);
    list_font_bold = list_font_normal = vertical_font = nullptr;
    if (com_started)
        CoUninitialize();
    com_started = false;
}

int create_main_window(HINSTANCE instance, int show)
{
    // Settings are loaded first: the transfer configuration, the view flags, the window position
    // and the generator's salt are all taken from them further down.
    load_settings();
    transfer_config_from_settings();
    show_chassis = settings.show_chassis;
    large_font = settings.large_font;
    int32_t x = settings.win_x, y = settings.win_y;
    clamp_window_position(&x, &y, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // The checked position goes back into the settings, so they no longer hold one that was
    // refused.
    settings.win_x = x;
    settings.win_y = y;

    HWND window = CreateWindowExA(0, main_class_name, window_title,
                                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, x, y,
                                  MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    // WM_CREATE has already been handled inside CreateWindowExA, before this assignment, so its
    // handler must work from its own window argument.
    main_window = window;
    create_shared_drawing_objects();
    com_started = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));

    if (command_line_file[0]) {
        // The path is kept to the 259 characters a Windows path may have.
        snprintf(device_file_path, sizeof device_file_path, "%s", command_line_file);
        utf8_cut_chars(device_file_path, DEVICE_CONFIG_PATH_CHARS - 1);
    }

    ShowWindow(window, show);
    UpdateWindow(window);

    // Every device configuration file written later is keyed by the
    // generator: a failed known-answer test ends the program after its
    // message, before anything is read or written.
    if (run_startup_self_tests())
        return 1;
    prng_start(&prng_state, settings.prng_salt, (uint64_t)time(nullptr), GetTickCount());

    update_command_states();
    // The command is only posted, so device selection starts once the message loop runs, after the
    // generator has been keyed and this function has returned.
    PostMessageA(window, WM_COMMAND, IDM_SELECT_DEVICE, 0);
    return 0;
}

INT_PTR CALLBACK about_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        center_on_owner(dialog, GetWindow(dialog, GW_OWNER));
        SetDlgItemTextA(dialog, IDC_ABOUT_TITLE, window_title);
        // TRUE lets the dialog manager set the focus to the first control.
        return TRUE;
    case WM_COMMAND:
        // Escape and the close box arrive as IDCANCEL, so the dialog ends on either id.
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wparam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}

LRESULT CALLBACK main_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE: {
        HMENU menu = GetMenu(window);
        CheckMenuItem(menu, IDM_SHOW_CHASSIS, MF_BYCOMMAND | (settings.show_chassis ? MF_CHECKED : MF_UNCHECKED));
        CheckMenuItem(menu, IDM_LARGE_FONT, MF_BYCOMMAND | (settings.large_font ? MF_CHECKED : MF_UNCHECKED));
        return 0;
    }
    case WM_PAINT: {
        // The views cover the client area; the class brush does the rest.
        PAINTSTRUCT ps;
        // BeginPaint validates the update region; without this pair Windows would keep sending
        // WM_PAINT.
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_COMMAND:
        // An id that is no menu command falls through to DefWindowProcA.
        if (run_main_command(window, LOWORD(wparam)))
            return 0;
        break;
    case MSG_OPEN_DEVICE:
    case MSG_REREAD_MAP:
        // The step gets the address of current_box, so it can put a newly opened box there.
        // Whatever it returns is posted as the next step.
        post_chain(chain_step(&chain, &win32_world, &current_box, (int)message, (uintptr_t)wparam,
                              (uintptr_t)lparam));
        return 0;
    case MSG_XFER_DONE_SEND_CONFIG:
    case MSG_XFER_DONE_FIRMWARE:
    case MSG_XFER_DONE_CARD_FIRMWARE:
    case MSG_XFER_DONE_RTB_CONFIG:
    case MSG_XFER_DONE_GET:
    case MSG_XFER_DONE_FPGA:
    case MSG_XFER_DONE_NETWORK_CONFIG:
        transfer_finished(window, (int)message, (int)wparam, (int)lparam);
        return 0;
    case WM_DESTROY: {
        // The order matters here: the chain stops first, comments are saved while the box is still
        // there, and the chassis window closes before save_settings, because closing it updates
        // the settings.
        chain_cancel(&chain, &win32_world);
        if (current_box)
            world_save_comments(nullptr, current_box);
        if (main_hooks.destroy_chassis)
            main_hooks.destroy_chassis();  // remembers its position in the settings
        RECT rect;
        WindowOrigin origin;
        // Stays null when GetWindowRect fails, so save_settings then gets no position at all and
        // not an uninitialised one.
        const WindowOrigin *saved = nullptr;
        if (GetWindowRect(window, &rect)) {
            origin.x = rect.left;
            origin.y = rect.top;
            saved = &origin;
        }
        // create_main_window copied these flags out of the settings; the current values have to
        // return before the settings are written.
        settings.show_chassis = show_chassis;
        settings.large_font = large_font;
        transfer_config_to_settings();
        save_settings(saved);
        // From here on fill_client_white and update_store_activate_menu see a null window and
        // return early.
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
    HWND window = main_hwnd();
    if (!window)
        return;
    HMENU menu = GetMenu(window);
    if (!menu)
        return;
    // Store needs a modified map and no running chain. The chain test keeps the item grey while
    // the map may still be changing underneath it.
    EnableMenuItem(menu, IDM_STORE, MF_BYCOMMAND | (map_modified && !chain_is_running ? MF_ENABLED : MF_GRAYED));
    // Without a device the item keeps its text until the next one opens,
    // but nothing can be activated.
    bool has = current_box && current_box->model && current_box->model->has_activate;
    EnableMenuItem(menu, IDM_ACTIVATE,
                   MF_BYCOMMAND | (has && activation_pending && !chain_is_running ? MF_ENABLED : MF_GRAYED));
    DrawMenuBar(window);
}
