// The main window's window-free decisions: title, saved position, card
// reset rule, the Store/Activate state of the map commands, transfer
// follow-ups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/box.h"
#include "core/card.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "shell/main_logic.h"
#include "shell/shell_state.h"
#include "tests/support/ui_recorder.h"

// The map number shown comes first and the active one second: 2, 1 gives "Map2 (inactive)", while
// 1, 1 gives "Map1 (active)".
TEST(main_logic, window_title)
{
    char out[100];
    format_window_title(out, sizeof out, "Tarvo v3.02", "10.0.0.1", "north", 2, 1);
    EXPECT_STREQ("Tarvo v3.02: 10.0.0.1 - north - Map2 (inactive)", out);
    format_window_title(out, sizeof out, "Tarvo v3.02", "10.0.0.1", "north", 1, 1);
    EXPECT_STREQ("Tarvo v3.02: 10.0.0.1 - north - Map1 (active)", out);

    std::string host(255, 'h');
    std::string name(21, 'n');
    // Far larger than the title may get, so the cut at 79 characters comes from the function's own
    // limit and not from the buffer size.
    char big[400];
    memset(big, 'x', sizeof big);
    format_window_title(big, sizeof big, "Tarvo v3.02", host.c_str(), name.c_str(), 1, 1);
    EXPECT_EQ(79u, strlen(big));
    EXPECT_EQ(0, strncmp(big, "Tarvo v3.02: hhh", 16));
    // 79 characters and the terminator fill indexes 0 to 79, which makes index 80 the first byte
    // that must keep its 'x'.
    EXPECT_EQ('x', big[80]) << "nothing written past the cut text";

    char small[10];
    format_window_title(small, sizeof small, "Tarvo v3.02", "h", "n", 1, 1);
    // With 10 bytes the buffer is the tighter limit: 9 characters and the terminator.
    EXPECT_STREQ("Tarvo v3.", small);
}

// A position is kept up to 35 pixels from the right and bottom edges: on this screen x = 989 and y
// = 733 stay, x = 994 and y = 734 do not. One bad coordinate resets both, as in {-5, 10}, so that
// a default is never paired with a saved value.
TEST(main_logic, saved_position_outside_the_screen_becomes_the_default)
{
    const int sw = 1024, sh = 768;
    const int32_t D = WINDOW_POSITION_DEFAULT;
    struct Case {
        int32_t x, y, want_x, want_y;
    } cases[] = {
        {-5, 10, D, D},   {sw - 30, 0, D, D},  {sw - 35, 0, sw - 35, 0}, {0, sh - 34, D, D},
        {0, sh - 35, 0, sh - 35}, {D, D, D, D}, {100, 200, 100, 200},   {0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Copies, because the function changes its arguments in place and the failure text needs
        // the original pair.
        int32_t x = c.x, y = c.y;
        clamp_window_position(&x, &y, sw, sh);
        EXPECT_EQ(c.want_x, x) << c.x << "," << c.y;
        EXPECT_EQ(c.want_y, y) << c.x << "," << c.y;
    }
}

namespace {
// What the fake slots return: 0 for success, anything else for failure.
int slot_result;
int calls;
int fake_store(Box *, int) { calls++; return slot_result; }
int fake_activate(Box *box)
{
    calls++;
    return slot_result;
}

// slot_present 0 leaves the operation null, as in a family without that command; slot_fails is
// used directly as the fake's return value.
struct FlagCase {
    const char *name;
    int slot_present;
    int slot_fails;
    int want_result, want_modified, want_pending;
};
}

// Store and Retrieve clear both flags on success and when the family has no
// store slot; a failure leaves them. Activate clears the pending activation
// and marks the map modified.
TEST(main_logic, map_command_flag_transitions)
{
    // Zeroed, so the slots are null until the loops below fill in the one under test.
    DeviceOps ops = {};
    DeviceModel model = {};
    model.ops = &ops;
    Box box = {};
    box.model = &model;
    const FlagCase store_cases[] = {
        {"store ok", 1, 0, 0, 0, 0}, {"store fails", 1, 1, 1, 1, 1}, {"no store slot", 0, 0, 0, 0, 0}};
    for (const FlagCase &c : store_cases) {
        // The two values select the two commands, which must treat the flags alike.
        for (int what : {1, 2}) {
            ops.store_map = c.slot_present ? fake_store : nullptr;
            slot_result = c.slot_fails;
            // Both start set, so that clearing them on success and leaving them on failure can be
            // told apart.
            map_modified = activation_pending = 1;
            EXPECT_EQ(c.want_result, run_store_map(&box, what)) << c.name;
            EXPECT_EQ(c.want_modified, map_modified) << c.name;
            EXPECT_EQ(c.want_pending, activation_pending) << c.name;
        }
    }
    const FlagCase activate_cases[] = {
        {"activate ok", 1, 0, 0, 1, 0}, {"activate fails", 1, 1, 1, 0, 1}, {"no activate slot", 0, 0, 0, 1, 0}};
    for (const FlagCase &c : activate_cases) {
        ops.activate_map = c.slot_present ? fake_activate : nullptr;
        slot_result = c.slot_fails;
        // The flags start as the opposite of what success leaves behind (1 and 0), so the failing
        // row proves that neither was touched. A missing slot counts as success here as well.
        map_modified = 0;
        activation_pending = 1;
        EXPECT_EQ(c.want_result, run_activate(&box)) << c.name;
        EXPECT_EQ(c.want_modified, map_modified) << c.name;
        EXPECT_EQ(c.want_pending, activation_pending) << c.name;
    }
}

TEST(main_logic, transfer_follow_ups)
{
    // The two types differ in their last member, the reset function, which is present here and
    // null in the other. That decides whether a reset is offered after card firmware or an FPGA
    // transfer.
    static const CardType with_reset = {1, 0, "r", 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0, 0,
                                        [](Box *, int, int) { return 0; }};
    static const CardType without_reset = {2, 0, "n", 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0, 0, nullptr};
    Box box = {};
    Card resettable = {};
    resettable.card_type = &with_reset;
    Card plain = {};
    plain.card_type = &without_reset;
    // State 0 is success. A sent configuration leads to a reread in state 1 too, but needs a box;
    // a network configuration ends in an exit when its state is 3. Card firmware and FPGA need a
    // card with a reset function, while an RTB configuration asks for the cold reset even on a
    // card without one.
    struct Case {
        int message, state;
        const Box *box;
        const Card *card;
        int want;
    } cases[] = {
        {MSG_XFER_DONE_SEND_CONFIG, 0, &box, nullptr, FOLLOW_REREAD},
        {MSG_XFER_DONE_SEND_CONFIG, 1, &box, nullptr, FOLLOW_REREAD},
        {MSG_XFER_DONE_SEND_CONFIG, 0, nullptr, nullptr, FOLLOW_NOTHING},
        {MSG_XFER_DONE_NETWORK_CONFIG, 0, &box, nullptr, FOLLOW_REREAD},
        {MSG_XFER_DONE_NETWORK_CONFIG, 3, &box, nullptr, FOLLOW_EXIT},
        {MSG_XFER_DONE_FIRMWARE, 0, &box, nullptr, FOLLOW_FIRMWARE_NOTICE},
        {MSG_XFER_DONE_FIRMWARE, 1, &box, nullptr, FOLLOW_NOTHING},
        {MSG_XFER_DONE_CARD_FIRMWARE, 0, &box, &resettable, FOLLOW_CARD_RESET},
        {MSG_XFER_DONE_CARD_FIRMWARE, 0, &box, &plain, FOLLOW_NOTHING},
        {MSG_XFER_DONE_CARD_FIRMWARE, 0, &box, nullptr, FOLLOW_NOTHING},
        {MSG_XFER_DONE_FPGA, 0, &box, &resettable, FOLLOW_CARD_RESET_COLD},
        {MSG_XFER_DONE_FPGA, 2, &box, &resettable, FOLLOW_NOTHING},
        {MSG_XFER_DONE_FPGA, 0, &box, &plain, FOLLOW_NOTHING},
        {MSG_XFER_DONE_RTB_CONFIG, 0, &box, &plain, FOLLOW_CARD_RESET_COLD},
        {MSG_XFER_DONE_RTB_CONFIG, 0, &box, nullptr, FOLLOW_NOTHING},
        {MSG_XFER_DONE_GET, 0, &box, nullptr, FOLLOW_NOTHING},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.want, transfer_follow_up(c.message, c.state, c.box, c.card))
            << "message " << c.message << " state " << c.state;
    EXPECT_NE(nullptr, strstr(transfer_follow_up_text(MSG_XFER_DONE_FPGA), "cold reset is required"));
    // A message without a follow-up has no text, so callers must expect null.
    EXPECT_EQ(nullptr, transfer_follow_up_text(MSG_XFER_DONE_GET));
}

// The limit counts characters, not bytes: cutting three two-byte letters to 2 keeps 4 bytes, and
// the three-byte euro sign is kept whole as the second character. A limit beyond the end leaves
// the text as it is.
TEST(main_logic, utf8_cut_keeps_whole_characters)
{
    struct Case {
        const char *text;
        size_t chars;
        const char *want;
    } cases[] = {
        {"abcdef", 3, "abc"}, {"abc", 5, "abc"}, {"\xc3\xa4\xc3\xb6\xc3\xbc", 2, "\xc3\xa4\xc3\xb6"}, {"", 0, ""},
        {"a\xe2\x82\xac" "b", 2, "a\xe2\x82\xac"},
    };
    for (const Case &c : cases) {
        // The cut is made in place, so the literal is first copied into a writable buffer, which
        // must be large enough for the longest row.
        char buffer[32];
        strcpy(buffer, c.text);
        utf8_cut_chars(buffer, c.chars);
        EXPECT_STREQ(c.want, buffer);
    }
}
