// Chassis layouts, window geometry, the picture's slots and texts, and the
// hit test, per model.
#include <gtest/gtest.h>

#include <string>

#include "core/box.h"
#include "core/card.h"
#include "core/models.h"
#include "shell/chassis.h"

namespace {

// Card rows for the tests, filled in by position, so a new CardType field in the middle would
// shift the values after it.
const CardType qe1 = {21, 21, "Q-E1", 1, 4, 1, 31, 0, nullptr, nullptr, 0, 0, 0, 0, nullptr};
// The tests expect a card with this row to take two slots; the 11th value is 1 here and 0 in the
// other three rows.
const CardType v35a = {25, 25, "V.35-A", 1, 6, 1, 32, 0, nullptr, nullptr, 1, 0, 0, 0, nullptr};
const CardType empty_row = {1, 1, "empty", 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0, 0, nullptr};
// Paired below with types 99 and 200, so a card's own type differs from the code in its row.
const CardType unknown_row = {255, 255, "unknown", 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0, 0, nullptr};

// Holds the Box as a plain member, so the destructor frees just the cards hung on it. The supply
// texts are set for whatever model is asked for, which lets the Am3440 test notice if they turn up
// on a picture that should not have them.
struct ChassisBox {
    Box box = {};
    explicit ChassisBox(uint32_t model_id)
    {
        box.model = find_device_model(model_id);
        box.psu1_text = "PSU-A";
        box.psu2_text = "PSU-B";
    }
    ~ChassisBox() { free_cards(&box); }
    // The card comes from new_card on this box and is released by the destructor, so callers must
    // not free the result. Type and row are set independently of each other.
    Card *card(uint8_t position, uint8_t type, const CardType *row, const char *name)
    {
        Card *c = new_card(&box);
        c->position = position;
        c->type = type;
        c->card_type = row;
        c->name = name;
        return c;
    }
    ChassisPicture picture()
    {
        ChassisPicture p;
        chassis_picture(&box, &p);
        return p;
    }
};

// Searches by position because the index in items is no guide to it: covered or undrawn slots are
// left out. Null means the slot is not drawn. The result points into p, so p must outlive it.
const ChassisItem *item_at(const ChassisPicture &p, int position)
{
    for (int i = 0; i < p.count; i++)
        if (p.items[i].position == position)
            return &p.items[i];
    return nullptr;
}

TEST(Chassis, LayoutAndWindowSizePerModel)
{
    struct Case {
        uint32_t id;
        // Picture size, plus 20 of margin, two borders of 3 and, for the height, the caption:
        // model 9500 gives 327 + 20 + 6 = 353 by 101 + 20 + 6 + 18 = 145.
        int width, height;   // with borders 3 and caption 18
        int drawn;           // slots on the picture
        // Positions of the two power supplies; 0 is expected for the 344x models.
        int psu1, psu2;
    } cases[] = {
        {9400, 338 + 20 + 6, 101 + 20 + 6 + 18, 13, 13, 14},
        {9404, 338 + 20 + 6, 101 + 20 + 6 + 18, 13, 13, 14},
        {9500, 327 + 20 + 6, 101 + 20 + 6 + 18, 14, 16, 17},
        {9505, 327 + 20 + 6, 101 + 20 + 6 + 18, 14, 17, 18},
        {9550, 349 + 20 + 6, 152 + 20 + 6 + 18, 20, 22, 23},
        {9551, 349 + 20 + 6, 152 + 20 + 6 + 18, 13, 15, 16},
        {9552, 425 + 20 + 6, 81 + 20 + 6 + 18, 13, 15, 16},
        {3448, 331 + 20 + 6, 101 + 20 + 6 + 18, 16, 0, 0},
        {3442, 331 + 20 + 6, 101 + 20 + 6 + 18, 7, 0, 0},
        {3444, 331 + 20 + 6, 101 + 20 + 6 + 18, 9, 0, 0},
    };
    for (const Case &c : cases) {
        int w = 0, h = 0;
        chassis_window_size(chassis_layout(find_device_model(c.id)), 3, 3, 18, &w, &h);
        EXPECT_EQ(w, c.width) << c.id;
        EXPECT_EQ(h, c.height) << c.id;
        // No cards are added, so the count is that of the model's slots with nothing covered.
        ChassisBox b(c.id);
        EXPECT_EQ(b.picture().count, c.drawn) << c.id;
        int p1, p2;
        chassis_psu_positions(c.id, &p1, &p2);
        EXPECT_EQ(p1, c.psu1) << c.id;
        EXPECT_EQ(p2, c.psu2) << c.id;
    }
}

TEST(Chassis, SlotsOfTheLastTable)
{
    ChassisBox b(9500);
    b.card(1, 10, &qe1, "XCU");
    b.card(3, 25, &v35a, "V.35-A");  // double width in a tall slot: covers 3 and 4
    b.card(7, 1, &empty_row, "empty");
    b.card(8, 99, &unknown_row, "unknown");
    b.card(9, 200, &unknown_row, "unknown");
    ChassisPicture p = b.picture();
    EXPECT_EQ(p.frame.left, 10);
    // 10 of margin plus the 327 of this model's width; the same 10 on both sides makes up the 20
    // in the window width.
    EXPECT_EQ(p.frame.right, 337);

    const ChassisItem *x1 = item_at(p, 1);
    ASSERT_TRUE(x1);
    EXPECT_EQ(x1->rect.left, 173);
    // 97, which is why HitTest expects a miss at y = 98.
    EXPECT_EQ(x1->rect.bottom, 12 + 87 - 2);
    EXPECT_EQ(x1->led.left, 172);
    EXPECT_EQ(x1->led.top, 3);
    EXPECT_EQ(x1->led.bottom, 8);
    EXPECT_EQ(x1->led_colour, chassis_rgb(34, 139, 34));
    EXPECT_STREQ(x1->label, "X1");
    EXPECT_STREQ(x1->text, "XCU");
    EXPECT_TRUE(x1->occupied);
    EXPECT_EQ(x1->fill, CHASSIS_OCCUPIED);
    EXPECT_FALSE(x1->upright);

    const ChassisItem *wide = item_at(p, 3);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->rect.left, 73);
    // 118, so the rectangle runs from 73 across the second slot, and x = 110 in HitTest still
    // belongs to position 3.
    EXPECT_EQ(wide->rect.right, 98 + 22 - 2);
    EXPECT_EQ(item_at(p, 4), nullptr) << "the covered slot is not drawn";

    const ChassisItem *empty = item_at(p, 7);
    // Labels are not position numbers: position 7 reads "11" on this model, and position 1 reads
    // "X1".
    EXPECT_STREQ(empty->label, "11");
    EXPECT_EQ(empty->text, nullptr);
    EXPECT_EQ(empty->fill, CHASSIS_EMPTY);
    EXPECT_EQ(empty->text_colour, CHASSIS_TEXT_GREY);
    const ChassisItem *unknown = item_at(p, 8);
    EXPECT_STREQ(unknown->text, "unknown");
    EXPECT_EQ(unknown->text_colour, CHASSIS_TEXT_GREY);
    EXPECT_FALSE(item_at(p, 9)->occupied) << "a code only the unknown row matched is grey too";
    // With no card the slot is still in the picture, but carries neither label nor text; a card of
    // the empty row does get its label.
    const ChassisItem *none = item_at(p, 10);
    EXPECT_EQ(none->label, nullptr);
    EXPECT_EQ(none->text, nullptr);
    // 16 and 17 are the supply positions of model 9500 in the size test's table.
    EXPECT_STREQ(item_at(p, 16)->text, "PSU-A");
    EXPECT_STREQ(item_at(p, 17)->text, "PSU-B");
    EXPECT_EQ(item_at(p, 13), nullptr);
}

TEST(Chassis, WideCardInAWideSlotGrowsUpwards)
{
    ChassisBox b(9552);
    b.card(1, 25, &v35a, "wide");
    ChassisPicture p = b.picture();
    const ChassisItem *x1 = item_at(p, 1);
    ASSERT_TRUE(x1);
    // On this model the double card spans its two slots vertically, from 12 to 39 + 24 - 2 = 61,
    // where the 9500 widens it sideways and leaves upright unset.
    EXPECT_TRUE(x1->upright);
    EXPECT_EQ(x1->rect.top, 12);
    EXPECT_EQ(x1->rect.bottom, 39 + 24 - 2);
    EXPECT_EQ(item_at(p, 2), nullptr);
}

TEST(Chassis, Am3440DrawsItsOwnPositions)
{
    ChassisBox b(3448);
    b.card(5, 21, &qe1, "Q-E1");    // card "1"
    b.card(16, 21, &qe1, "last");   // card "12"
    ChassisPicture p = b.picture();
    EXPECT_STREQ(item_at(p, 5)->label, "1");
    EXPECT_STREQ(item_at(p, 16)->label, "12");
    EXPECT_EQ(item_at(p, 17), nullptr) << "in-band has no place";
    // The fixture did set supply texts, so one drawn here would show up as a text on an unoccupied
    // item.
    for (int i = 0; i < p.count; i++)
        EXPECT_EQ(p.items[i].text == nullptr || p.items[i].occupied, true) << "no power-supply texts";
    ChassisBox d(3444);
    d.card(9, 21, &qe1, "K card");
    EXPECT_STREQ(item_at(d.picture(), 9)->label, "K");
}

TEST(Chassis, HitTest)
{
    ChassisBox b(9500);
    b.card(1, 10, &qe1, "XCU");
    b.card(3, 25, &v35a, "V.35-A");
    b.card(7, 1, &empty_row, "empty");
    b.card(8, 99, &unknown_row, "unknown");
    struct Case {
        // The expected position is 0 both for a point outside the slots and for a drawn slot whose
        // card is empty, unknown or absent.
        int x, y, position;
    } cases[] = {
        {180, 50, 1},   // occupied
        {110, 50, 3},   // second half of the double-width card
        {225, 50, 0},   // empty
        {245, 50, 0},   // unknown
        {265, 50, 0},   // no card
        {5, 5, 0},      // outside every slot
        {180, 98, 0},   // below X1's rectangle (87 high)
    };
    for (const Case &c : cases)
        EXPECT_EQ(chassis_hit_test(&b.box, c.x, c.y), c.position) << c.x << "," << c.y;
    EXPECT_EQ(chassis_hit_test(nullptr, 180, 50), 0);
}

TEST(Chassis, PositionRule)
{
    struct Case {
        // On a 1024 by 768 screen x = 990 already falls back to the default place and 989 does
        // not; y = 748 falls back too. The last row is SETTINGS_DEFAULT_POSITION, which is
        // negative as an int.
        int x, y, use_default;
    } cases[] = {
        {-10, 100, 1}, {1024 - 34, 100, 1}, {1024 - 35, 100, 0}, {100, 768 - 20, 1},
        {100, -1, 1},  {200, 300, 0},       {(int)0x80000000, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chassis_use_default_position(c.x, c.y, 1024, 768), c.use_default) << c.x << "," << c.y;
}

}  // namespace
