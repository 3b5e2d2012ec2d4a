// The chassis picture: the slot layout of every model, the window's size and
// position rule, and the list of what is drawn (frame, LEDs, slots, labels,
// card names, power-supply texts) and where a click lands, all computed from
// the Box so the Win32 window (chassis_win.cpp) only renders the list.
// Free of windows.h.
#pragma once

#include <cstdint>

struct Box;
struct DeviceModel;

// Colours in the Win32 COLORREF byte order (red in the low byte).
constexpr uint32_t chassis_rgb(int r, int g, int b)
{
    return (uint32_t)r | ((uint32_t)g << 8) | ((uint32_t)b << 16);
}

// One entry of a layout table: entry 0 is the frame, entry i the slot of
// card position i; width 0 is a position with no place on the picture; x
// of -1 ends the table. A null label takes the model's slot name.
struct ChassisSlot {
    int x, y, w, h;
    const char *label;
    uint32_t led;
};

// The layout of a model (every model not named uses the last table; a
// family whose models differ only in their slot count has its own).
const ChassisSlot *chassis_layout(const DeviceModel *model);
// The power-supply positions of a model (0: none).
void chassis_psu_positions(uint32_t model_id, int *psu1, int *psu2);

// Outer size of the window for a layout and the system's border and caption
// metrics.
void chassis_window_size(const ChassisSlot *layout, int border_w, int border_h, int caption_h, int *width,
                         int *height);
// 1 when the remembered left and top cannot be used (negative, or within 34
// pixels of the screen's right or bottom edge): the window then opens at the
// system's default position and the remembered values are reset.
int chassis_use_default_position(int x, int y, int screen_w, int screen_h);

enum ChassisTextColour { CHASSIS_TEXT_WINDOW = 0, CHASSIS_TEXT_GREY = 1 };

struct ChassisRect {
    int left, top, right, bottom;
};

// One slot as painted.
struct ChassisItem {
    int position;
    ChassisRect led;
    uint32_t led_colour;
    ChassisRect rect;       // the filled slot rectangle
    uint32_t fill;          // occupied RGB(203,197,207), else RGB(212,208,199)
    int text_colour;        // ChassisTextColour
    int occupied;           // a card other than empty or unknown
    int upright;            // wider than tall: main text upright, else turned
    const char *label;      // null: no label
    const char *text;       // null: no main text
};

enum { CHASSIS_MAX_ITEMS = 32 };
const uint32_t CHASSIS_FRAME_FILL = chassis_rgb(237, 237, 237);
const uint32_t CHASSIS_FRAME_BORDER = chassis_rgb(132, 132, 132);
const uint32_t CHASSIS_OCCUPIED = chassis_rgb(203, 197, 207);
const uint32_t CHASSIS_EMPTY = chassis_rgb(212, 208, 199);
const uint32_t CHASSIS_SHADOW1 = chassis_rgb(12, 115, 244);
const uint32_t CHASSIS_SHADOW2 = chassis_rgb(31, 7, 243);

struct ChassisPicture {
    ChassisRect frame;
    ChassisItem items[CHASSIS_MAX_ITEMS];
    int count;
};

// What paint_chassis draws for the box (nothing without a model).
void chassis_picture(const Box *box, ChassisPicture *out);
// The position of the occupied slot under the point, 0 when the first slot
// containing it is empty, unknown or has no card, or no slot contains it.
int chassis_hit_test(const Box *box, int x, int y);
