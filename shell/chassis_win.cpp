// The chassis window: creation, position memory and GDI rendering of the
// picture computed by chassis.cpp.
#include "shell/chassis_win.h"

#include <cstdio>
#include <cstring>

#include "core/box.h"
#include "core/models.h"
#include "core/snmp_access.h"
#include "resources/resource.h"
#include "shell/chassis.h"
#include "shell/settings.h"
#include "shell/shell_state.h"

namespace {

// Shows the picture from chassis.cpp in an owned window and reports clicks on it.
// create_chassis_window makes the window, stores it in chassis_window and then sends it the Box;
// the window procedure keeps that pointer in a per-window record and uses it for each paint and
// click. A click on an occupied slot becomes a WM_COMMAND to the owner. The window's place travels
// through settings, read on creation and written back on WM_DESTROY. register_chassis_class has to
// succeed before a window can be created.
const char CHASSIS_CLASS[] = "chassis_ctrl";

// One per window: allocated in WM_CREATE, reached through GWLP_USERDATA and deleted in WM_DESTROY.
// The Box is borrowed, so it has to outlive the window or be replaced through MSG_CHASSIS_SET_BOX.
struct ChassisRecord {
    Box *box;
    int selected1;
    int selected2;
};

void fill(HDC dc, const ChassisRect &r, COLORREF colour)
{
    RECT rect = {r.left, r.top, r.right, r.bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void outline(HDC dc, const ChassisRect &r, COLORREF colour, int width)
{
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    // The null brush keeps Rectangle from painting over what is already inside.
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // The old objects go back first, because a pen must not be deleted while it is selected into a
    // device context.
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
}

// Draws an L along the bottom and right edges. FillRect leaves those edges out, so offset 0 lies
// just outside the filled area and offset 1 one pixel further.
void shadow(HDC dc, const ChassisRect &r, int offset, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    POINT line[3] = {{r.left + offset, r.bottom + offset},
                     {r.right + offset, r.bottom + offset},
                     {r.right + offset, r.top + offset}};
    Polyline(dc, line, 3);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The face the picture was designed with is Arial; "Ariel" only ever worked
// through the font mapper's fallback.
HFONT chassis_font(int height, int escapement)
{
    // Angles are in tenths of a degree, so 900 makes text read upwards. Escapement and orientation
    // get the same value, as GDI's compatible graphics mode requires. The caller deletes the font.
    return CreateFontA(height, 0, escapement, escapement, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
}

LRESULT CALLBACK chassis_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null for messages that arrive before WM_CREATE or after WM_DESTROY, hence the checks below.
    ChassisRecord *record = (ChassisRecord *)GetWindowLongPtrA(window, GWLP_USERDATA);
    switch (message) {
    case WM_CREATE:
        record = new ChassisRecord{nullptr, 0, 0};
        SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)record);
        return 0;
    case MSG_CHASSIS_SET_BOX:
        if (record) {
            record->box = (Box *)lparam;
            record->selected1 = record->selected2 = 0;
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even without a box, because they validate the window;
        // otherwise WM_PAINT would keep coming.
        HDC dc = BeginPaint(window, &ps);
        if (record && record->box)
            paint_chassis(dc, record->box);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        if (!record || !record->box)
            return 0;
        int x = (short)LOWORD(lparam), y = (short)HIWORD(lparam);
        int position = chassis_hit_test(record->box, x, y);
        HWND owner = GetWindow(window, GW_OWNER);
        // The owner gets the button in the high word of wparam, 1 for left and 2 for right, and
        // the card position in lparam.
        if (position && owner)
            SendMessageA(owner, WM_COMMAND, MAKEWPARAM(IDC_CHASSIS_WINDOW, message == WM_LBUTTONUP ? 1 : 2),
                         (LPARAM)position);
        return 0;
    }
    case WM_DESTROY: {
        RECT r;
        // The window still exists during WM_DESTROY, so its screen position can be read here.
        if (GetWindowRect(window, &r)) {
            settings.chassis_x = r.left;
            settings.chassis_y = r.top;
        }
        delete record;
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        // Cleared only while it names this window, so a different window stored there is kept.
        if (chassis_window == (UiWindow)window)
            chassis_window = nullptr;
        return 0;
    }
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

void paint_chassis(HDC dc, const Box *box)
{
    ChassisPicture picture;
    chassis_picture(box, &picture);
    if (!box || !box->model)
        return;
    HFONT turned = chassis_font(10, 900);
    HFONT upright = chassis_font(9, 0);
    HGDIOBJ old_font = SelectObject(dc, upright);
    fill(dc, picture.frame, CHASSIS_FRAME_FILL);
    outline(dc, picture.frame, CHASSIS_FRAME_BORDER, 2);
    for (int i = 0; i < picture.count; i++) {
        const ChassisItem &item = picture.items[i];
        fill(dc, item.led, item.led_colour);
        outline(dc, item.led, item.led_colour, 2);
        fill(dc, item.rect, item.fill);
        shadow(dc, item.rect, 0, CHASSIS_SHADOW1);
        shadow(dc, item.rect, 1, CHASSIS_SHADOW2);
        // Text is drawn on an opaque background by default, so that background takes the slot's
        // colour.
        SetBkColor(dc, item.fill);
        SetTextColor(dc, GetSysColor(item.text_colour == CHASSIS_TEXT_WINDOW ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        if (item.label && item.label[0]) {
            SelectObject(dc, upright);
            UINT align = SetTextAlign(dc, TA_LEFT | TA_BOTTOM);
            TextOutA(dc, item.rect.left + 1, item.rect.bottom - 1, item.label, (int)strlen(item.label));
            // The old alignment is put back because DrawTextA below expects left and top
            // alignment.
            SetTextAlign(dc, align);
        }
        if (!item.text || !item.text[0])
            continue;
        int length = (int)strlen(item.text);
        if (item.upright) {
            SelectObject(dc, upright);
            RECT r = {item.rect.left, item.rect.top, item.rect.right, item.rect.bottom};
            DrawTextA(dc, item.text, length, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        } else {
            SelectObject(dc, turned);
            SIZE size = {0, 0};
            // The size is measured as if the text were horizontal: size.cx is its length and
            // size.cy its height.
            GetTextExtentPoint32A(dc, item.text, length, &size);
            int cx = (item.rect.left + item.rect.right) / 2;
            int cy = (item.rect.top + item.rect.bottom) / 2;
            UINT align = SetTextAlign(dc, TA_LEFT | TA_TOP);
            // Turned text runs upwards from its starting point, so it starts half its length below
            // the centre. A text of 40 by 10 centred on (100, 60) starts at (95, 80).
            TextOutA(dc, cx - size.cy / 2, cy + size.cx / 2, item.text, length);
            SetTextAlign(dc, align);
        }
    }
    SelectObject(dc, old_font);
    DeleteObject(turned);
    DeleteObject(upright);
}

int register_chassis_class(HINSTANCE instance)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = chassis_wnd_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // The class brush takes a system colour index plus one.
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = CHASSIS_CLASS;
    if (RegisterClassA(&wc))
        return 0;
    // A class that is already registered counts as success, so a second call also returns 0.
    return GetLastError() == ERROR_CLASS_ALREADY_EXISTS ? 0 : 1;
}

HWND create_chassis_window(HWND owner, Box *box)
{
    if (!settings.show_chassis || !box || !box->model)
        return nullptr;
    int width = 0, height = 0;
    chassis_window_size(chassis_layout(box->model), GetSystemMetrics(SM_CXFIXEDFRAME),
                        GetSystemMetrics(SM_CYFIXEDFRAME), GetSystemMetrics(SM_CYCAPTION), &width, &height);
    int x = settings.chassis_x, y = settings.chassis_y;
    if (chassis_use_default_position(x, y, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))) {
        x = y = CW_USEDEFAULT;
        settings.chassis_x = settings.chassis_y = SETTINGS_DEFAULT_POSITION;
    }
    HWND window = CreateWindowExA(0, CHASSIS_CLASS, "", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, x, y, width,
                                  height, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window)
        return nullptr;
    chassis_window = (UiWindow)window;
    // CreateWindowExA has already run WM_CREATE, so the record is there to take the box.
    SendMessageA(window, MSG_CHASSIS_SET_BOX, 0, (LPARAM)box);
    char caption[300];
    snprintf(caption, sizeof caption, "%s - %s", box_host(box), box->sys_name);
    SetWindowTextA(window, caption);
    return window;
}

void destroy_chassis_window()
{
    HWND window = (HWND)chassis_window;
    // Cleared before the window goes; WM_DESTROY, which runs inside DestroyWindow, still saves the
    // position and frees the record.
    chassis_window = nullptr;
    if (window && IsWindow(window))
        DestroyWindow(window);
}
