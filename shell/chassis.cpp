// Chassis layouts per model and the picture and hit test computed from them.
#include "shell/chassis.h"

#include <cstddef>

#include "core/box.h"
#include "core/card.h"
#include "core/family.h"
#include "core/models.h"

namespace {

// Holds one slot table per chassis layout and turns it, together with a Box, into a list of
// rectangles, colours and texts. chassis_layout picks the table, chassis_picture walks it and
// joins each entry to the card at the same position, and chassis_hit_test rebuilds that list to
// find the slot under a point. The index of an entry in its table is the card position, so the
// order of rows carries meaning and has to agree with chassis_psu_positions. Nothing is kept
// between calls: the tables are constant and the results depend only on the arguments.
const uint32_t YELLOW_9400 = chassis_rgb(255, 255, 64);
const uint32_t GREEN_9400 = chassis_rgb(13, 183, 68);
const uint32_t PSU_BLUE = chassis_rgb(173, 216, 230);
const uint32_t GREEN_95 = chassis_rgb(34, 139, 34);
const uint32_t YELLOW_95 = chassis_rgb(226, 231, 7);
const uint32_t GREY_95 = chassis_rgb(130, 130, 130);
const uint32_t GREEN_9550 = chassis_rgb(76, 187, 23);
// Loops stop on this row, and chassis_picture also looks one entry ahead for a wide card, so a
// table that lacks it would be read past its end.
const ChassisSlot END = {-1, 0, 0, 0, nullptr, 0};

// Rows follow card positions, not places from left to right: slot "1" is position 3, although it
// is drawn left of X1, which is position 1. The two blue rows land on 13 and 14, the numbers
// chassis_psu_positions gives for these models.
const ChassisSlot layout_9400[] = {
    {10, 10, 338, 101, nullptr, 0},
    {173, 12, 22, 97, "X1", GREEN_9400}, {223, 12, 22, 97, "X2", GREEN_9400},
    {73, 12, 22, 97, "1", YELLOW_9400},  {98, 12, 22, 97, "2", YELLOW_9400},
    {123, 12, 22, 97, "3", YELLOW_9400}, {148, 12, 22, 97, "4", YELLOW_9400},
    {248, 12, 22, 97, "5", YELLOW_9400}, {273, 12, 22, 97, "6", YELLOW_9400},
    {298, 12, 22, 97, "7", YELLOW_9400}, {323, 12, 22, 97, "8", YELLOW_9400},
    {0, 0, 0, 0, "IB", 0},               {0, 0, 0, 0, "OH", 0},
    {13, 12, 27, 97, "", PSU_BLUE},      {43, 12, 27, 97, "", PSU_BLUE},
    {198, 12, 22, 97, "", chassis_rgb(204, 75, 25)},
    END,
};

// Positions 13 to 16 have no place on the picture but still need their rows: dropping one would
// move the power supplies away from 17 and 18.
const ChassisSlot layout_9505[] = {
    {10, 10, 327, 101, nullptr, 0},
    {173, 12, 22, 87, "X1", GREEN_95}, {198, 12, 22, 87, "X2", GREEN_95},
    {73, 12, 22, 97, "1", YELLOW_95},  {98, 12, 22, 97, "2", YELLOW_95},
    {123, 12, 22, 97, "3", YELLOW_95}, {148, 12, 22, 97, "4", YELLOW_95},
    {223, 12, 16, 97, "11", GREY_95},  {242, 12, 16, 97, "12", GREY_95},
    {261, 12, 16, 97, "13", GREY_95},  {280, 12, 16, 97, "14", GREY_95},
    {299, 12, 16, 97, "15", GREY_95},  {318, 12, 16, 97, "16", GREY_95},
    {0, 0, 0, 0, "VTE", 0},            {0, 0, 0, 0, "VTE", 0},
    {0, 0, 0, 0, "IB", 0},             {0, 0, 0, 0, "OH", 0},
    {13, 12, 27, 97, "", PSU_BLUE},    {43, 12, 27, 97, "", PSU_BLUE},
    END,
};

// Frame and positions 1 to 8, shared by the next two tables. A row added here shifts each later
// position in both, and the power supplies would no longer sit at 22 and 23 or at 15 and 16.
#define O9550_FRONT                                                                                          \
    {10, 10, 349, 152, nullptr, 0}, {81, 12, 22, 147, "X1", GREEN_9550}, {106, 12, 22, 147, "X2", GREEN_9550}, \
        {0, 0, 0, 0, "VTE", 0}, {0, 0, 0, 0, "VTE", 0}, {43, 12, 16, 72, "A", GREEN_9550},                    \
        {62, 12, 16, 72, "B", GREEN_9550}, {43, 87, 16, 72, "C", GREEN_9550}, {62, 87, 16, 72, "D", GREEN_9550}

const ChassisSlot layout_9550[] = {
    O9550_FRONT,
    {131, 12, 16, 147, "1", GREEN_9550},  {150, 12, 16, 147, "2", GREEN_9550},
    {169, 12, 16, 147, "3", GREEN_9550},  {188, 12, 16, 147, "4", GREEN_9550},
    {207, 12, 16, 147, "5", GREEN_9550},  {226, 12, 16, 147, "6", GREEN_9550},
    {245, 12, 16, 147, "7", GREEN_9550},  {264, 12, 16, 147, "8", GREEN_9550},
    {283, 12, 16, 147, "9", GREEN_9550},  {302, 12, 16, 147, "10", GREEN_9550},
    {321, 12, 16, 147, "11", GREEN_9550}, {340, 12, 16, 147, "12", GREEN_9550},
    {0, 0, 0, 0, "IB", 0},
    {13, 12, 27, 72, "", GREEN_9550},     {13, 87, 27, 72, "", GREEN_9550},
    END,
};

const ChassisSlot layout_9551[] = {
    O9550_FRONT,
    {131, 12, 16, 147, "1", GREEN_9550}, {150, 12, 16, 147, "2", GREEN_9550},
    {169, 12, 16, 147, "3", GREEN_9550}, {188, 12, 16, 147, "4", GREEN_9550},
    {207, 12, 16, 147, "5", GREEN_9550},
    {0, 0, 0, 0, "IB", 0},
    {13, 12, 27, 72, "", GREEN_9550},    {13, 87, 27, 72, "", GREEN_9550},
    END,
};

// X1 and X2 lie flat here, with X1 (y 39) below X2 (y 12). A wide card in X1 therefore grows
// upwards in chassis_picture, which takes the top of the next entry.
const ChassisSlot layout_9552[] = {
    {10, 10, 425, 81, nullptr, 0},
    {13, 39, 222, 24, "X1", GREEN_9550}, {13, 12, 222, 24, "X2", GREEN_9550},
    {0, 0, 0, 0, "VTE", 0},              {0, 0, 0, 0, "VTE", 0},
    {13, 66, 72, 18, "A", GREEN_9550},   {88, 66, 72, 18, "B", GREEN_9550},
    {163, 66, 72, 18, "C", GREEN_9550},
    {238, 12, 18, 72, "D", GREEN_9550},  {259, 12, 18, 72, "E", GREEN_9550},
    {280, 12, 18, 72, "F", GREEN_9550},  {301, 12, 18, 72, "H", GREEN_9550},
    {322, 12, 18, 72, "J", GREEN_9550},
    {353, 66, 72, 18, "K", GREEN_9550},
    {0, 0, 0, 0, "IB", 0},
    {343, 12, 82, 24, "", GREEN_9550},   {343, 39, 82, 24, "", GREEN_9550},
    END,
};

// The AM3440 family: positions A, B, C, D, 1..12 and the in-band channel,
// labelled by the model's own slot names (the AM3440-D names its nine
// positions A..K).
const ChassisSlot layout_am3440[] = {
    {10, 10, 331, 101, nullptr, 0},
    {13, 12, 22, 97, nullptr, GREEN_95},   {38, 12, 22, 97, nullptr, GREEN_95},
    {63, 12, 22, 97, nullptr, GREEN_95},   {88, 12, 22, 97, nullptr, GREEN_95},
    {113, 12, 16, 97, nullptr, YELLOW_95}, {132, 12, 16, 97, nullptr, YELLOW_95},
    {151, 12, 16, 97, nullptr, YELLOW_95}, {170, 12, 16, 97, nullptr, YELLOW_95},
    {189, 12, 16, 97, nullptr, YELLOW_95}, {208, 12, 16, 97, nullptr, YELLOW_95},
    {227, 12, 16, 97, nullptr, YELLOW_95}, {246, 12, 16, 97, nullptr, YELLOW_95},
    {265, 12, 16, 97, nullptr, YELLOW_95}, {284, 12, 16, 97, nullptr, YELLOW_95},
    {303, 12, 16, 97, nullptr, YELLOW_95}, {322, 12, 16, 97, nullptr, YELLOW_95},
    {0, 0, 0, 0, "IB", 0},
    END,
};

// The O9500R and every model not named above.
const ChassisSlot layout_other[] = {
    {10, 10, 327, 101, nullptr, 0},
    {173, 12, 22, 87, "X1", GREEN_95}, {198, 12, 22, 87, "X2", GREEN_95},
    {73, 12, 22, 97, "1", YELLOW_95},  {98, 12, 22, 97, "2", YELLOW_95},
    {123, 12, 22, 97, "3", YELLOW_95}, {148, 12, 22, 97, "4", YELLOW_95},
    {223, 12, 16, 97, "11", GREY_95},  {242, 12, 16, 97, "12", GREY_95},
    {261, 12, 16, 97, "13", GREY_95},  {280, 12, 16, 97, "14", GREY_95},
    {299, 12, 16, 97, "15", GREY_95},  {318, 12, 16, 97, "16", GREY_95},
    {0, 0, 0, 0, "VTE", 0},            {0, 0, 0, 0, "VTE", 0},
    {0, 0, 0, 0, "IB", 0},
    {13, 12, 27, 97, "", PSU_BLUE},    {43, 12, 27, 97, "", PSU_BLUE},
    END,
};

// Models that share one picture and differ in how many positions they have.
bool by_slot_count(const DeviceModel *model)
{
    return model && model->description && model->description->chassis_by_slot_count;
}

// Linear search of the box's linked card list; if two cards claim one position, the first in the
// list wins.
const Card *card_at(const Box *box, int position)
{
    for (const Card *card = box->cards; card; card = card->next)
        if (card->position == position)
            return card;
    return nullptr;
}

// Empty slots (type 1) and cards the program does not know (type 99, or a
// code that found only the card table's "unknown" row) are drawn grey and
// not clickable.
bool occupied(const Card *card)
{
    // A null card counts as unoccupied, so the result of card_at can be passed straight in.
    if (!card || card->type == 1 || card->type == 99)
        return false;
    return !(card->card_type && card->card_type->code == CARD_CODE_UNKNOWN);
}

bool wide_card(const Card *card) { return card && card->card_type && card->card_type->wide; }

}  // namespace

const ChassisSlot *chassis_layout(const DeviceModel *model)
{
    // A null model is looked up as 0, which has no case, and by_slot_count accepts null too, so it
    // ends with layout_other.
    switch (model ? model->id : 0) {
    case 9400:
    case 9404:
    case 9405:
        return layout_9400;
    case 9505:
        return layout_9505;
    case 9550:
        return layout_9550;
    case 9551:
        return layout_9551;
    case 9552:
        return layout_9552;
    default:
        return by_slot_count(model) ? layout_am3440 : layout_other;
    }
}

// The numbers are indexes into the layout tables and have to change with them; 16 and 17 are the
// two blue rows of layout_other. Other ids get 0, which matches no slot because positions start at
// 1.
void chassis_psu_positions(uint32_t id, int *psu1, int *psu2)
{
    int a = 0, b = 0;
    switch (id) {
    case 9400:
    case 9404:
    case 9405:
        a = 13, b = 14;
        break;
    case 9500:
        a = 16, b = 17;
        break;
    case 9505:
        a = 17, b = 18;
        break;
    case 9550:
        a = 22, b = 23;
        break;
    case 9551:
    case 9552:
        a = 15, b = 16;
        break;
    default:
        break;
    }
    *psu1 = a;
    *psu2 = b;
}

void chassis_window_size(const ChassisSlot *layout, int border_w, int border_h, int caption_h, int *width,
                         int *height)
{
    // The frame's offset serves as the margin on both sides. With layout_9400 that makes 338 + 2 *
    // 10 = 358 by 101 + 2 * 10 = 121 before borders and caption are added.
    const ChassisSlot &f = layout[0];
    *width = f.w + 2 * f.x + 2 * border_w;
    *height = f.h + 2 * f.y + 2 * border_h + caption_h;
}

int chassis_use_default_position(int x, int y, int screen_w, int screen_h)
{
    // On a screen 1920 pixels wide, x = 1885 is still accepted and 1886 is not.
    return x < 0 || x >= screen_w - 34 || y < 0 || y >= screen_h - 34;
}

// Starts from a zeroed picture, so a missing box or model leaves count 0 and callers can loop over
// the items without a check. Labels and texts are pointers to strings held elsewhere, so the
// picture is meant for use at once, while the box and its model exist.
void chassis_picture(const Box *box, ChassisPicture *out)
{
    *out = ChassisPicture{};
    if (!box || !box->model)
        return;
    uint32_t id = box->model->id;
    const ChassisSlot *layout = chassis_layout(box->model);
    const ChassisSlot &f = layout[0];
    out->frame = {f.x, f.y, f.x + f.w, f.y + f.h};
    int psu1 = 0, psu2 = 0;
    chassis_psu_positions(id, &psu1, &psu2);
    // Only models drawn by slot count are cut short; for the others the limit is out of reach and
    // the table's end row decides.
    int last = by_slot_count(box->model) ? box->model->slot_count : 1 << 30;
    int slot_names = model_slot_entries(box->model);
    for (int i = 1; layout[i].x != -1 && out->count < CHASSIS_MAX_ITEMS; i++) {
        const ChassisSlot &e = layout[i];
        // The index goes on counting over skipped rows, which keeps position equal to the card
        // position.
        if (e.w == 0 || i > last)
            continue;
        ChassisItem &item = out->items[out->count++];
        item.position = i;
        // The LED strip sits above the frame: with f.y = 10 it runs from y 3 to y 8.
        item.led = {e.x - 1, f.y - 7, e.x + e.w, f.y - 2};
        item.led_colour = e.led;
        const Card *card = card_at(box, i);
        item.occupied = occupied(card);
        item.fill = item.occupied ? CHASSIS_OCCUPIED : CHASSIS_EMPTY;
        item.text_colour = item.occupied ? CHASSIS_TEXT_WINDOW : CHASSIS_TEXT_GREY;
        // Two pixels stay free at the right and bottom; the painter draws its two shadow lines
        // there.
        item.rect = {e.x, e.y, e.x + e.w - 2, e.y + e.h - 2};
        item.upright = e.w > e.h;
        const ChassisSlot &next = layout[i + 1];
        // A wide card takes over the area of the next entry if that one is drawn. Tall slots grow
        // to the right: on layout_9400 a wide card at position 3 spans x 73 to 98 + 22 - 2 = 118.
        if (wide_card(card) && next.x != -1 && next.w > 0) {
            if (e.w > e.h)
                item.rect.top = next.y;
            else
                item.rect.right = next.x + next.w - 2;
            i++;  // the next position is covered
        }
        // Only a listed card gives a slot its label, and a power-supply text is used only where no
        // card is listed.
        if (card) {
            // The table's label wins even when it is empty; a null one falls back to the model's
            // slot name, looked up only within slot_names.
            item.label = e.label ? e.label
                                 : (item.position < slot_names && box->model->slot_names[item.position]
                                        ? box->model->slot_names[item.position]
                                        : "");
            // An empty slot shows no text, while an unknown card (type 99) still shows its name,
            // in grey.
            item.text = card->type == 1 ? nullptr : card->name;
        } else if (item.position == psu1) {
            item.text = box->psu1_text;
        } else if (item.position == psu2) {
            item.text = box->psu2_text;
        }
    }
}

int chassis_hit_test(const Box *box, int x, int y)
{
    // Uses the same rectangles that are painted, so a click anywhere on a wide card gives its
    // first position.
    ChassisPicture picture;
    chassis_picture(box, &picture);
    for (int k = 0; k < picture.count; k++) {
        const ChassisItem &item = picture.items[k];
        const ChassisRect &r = item.rect;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return item.occupied ? item.position : 0;
    }
    return 0;
}
