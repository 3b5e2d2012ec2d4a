// The map dialogs' choices, the choosers' tables and the System Reset and
// Card Reset sequences against a scripted family (fake DeviceOps); delays
// are read from the step results, so no test waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/box.h"
#include "core/card.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "shell/map_dialogs.h"
#include "tests/support/ui_recorder.h"

namespace {

// What the fake family answers and what it was asked.
struct Script {
    // Zero stands for success in the result fields, so a default Script is a family where each
    // write works. A test sets one field to 1 to make that one operation fail.
    int clear_result = 0;
    int activate_result = 0;
    int reset_result = 0;
    int standby = 1;
    std::vector<int> working;       // answers of get_working_controller in turn (last repeats)
    std::vector<int> sync;          // answers of get_sync_status in turn (last repeats)
    std::vector<int> card_states;   // answers of get_card_state in turn (last repeats)
    int reset_sender_result = 0;
    // Read cursors for the three answer lists. They keep counting past the end of a list, and a
    // test can set one back to 0 to replay its list from the start.
    size_t working_at = 0, sync_at = 0, card_at = 0;
    std::vector<std::string> calls;
};
// The fakes are plain functions with no context pointer, so their answers and the call log have to
// live in a global. Each fixture test starts by replacing it with a fresh Script.
Script script;

// Gives the next scripted answer and advances the cursor. An empty list gives the fallback and
// leaves the cursor alone. With {1, 1, 1, 2} the first four calls give 1, 1, 1, 2 and later ones
// go on giving 2, so a list only has to reach the state that should last.
int next_of(const std::vector<int> &v, size_t &at, int fallback)
{
    if (v.empty())
        return fallback;
    int value = v[at < v.size() ? at : v.size() - 1];
    at++;
    return value;
}

int fake_clear_map(Box *, int map)
{
    script.calls.push_back("clear_map " + std::to_string(map));
    return script.clear_result;
}
// Logs the active map found in the box at the moment of the call, which shows that the chosen map
// was stored before the device was asked to activate it.
int fake_activate(Box *box)
{
    script.calls.push_back("activate_map " + std::to_string(box->active_map));
    return script.activate_result;
}
int fake_reset_system(Box *, int kind)
{
    script.calls.push_back("reset_system " + std::to_string(kind));
    return script.reset_result;
}
// Both the return value and the text come from one scripted answer: 1 is synchronized, 0 is not,
// and other values read as no response. With no script it reports sync.
int fake_sync(Box *, const char **text)
{
    int v = next_of(script.sync, script.sync_at, 1);
    *text = v == 1 ? "sync" : v == 0 ? "notSync" : "no response";
    script.calls.push_back("get_sync_status");
    return v;
}
int fake_working(Box *)
{
    script.calls.push_back("get_working_controller");
    return next_of(script.working, script.working_at, 1);
}
// This read is left out of the call log, as is the card state below, so polling does not disturb
// the tests that compare the whole log with the expected writes.
int fake_redundant(Box *) { return script.standby; }
int fake_card_state(Box *, uint8_t slot, const char **text)
{
    int v = next_of(script.card_states, script.card_at, 1);
    *text = v == 1 ? "working" : v == 0 ? "initializing" : "no response";
    return v;
}
int fake_firmware(Box *, uint8_t slot, char *buffer, int capacity)
{
    // Slot 9 is the card whose firmware read fails. The buffer is left unwritten then, so the
    // caller must go by the return value and not by the buffer.
    if (slot == 9)
        return 1;
    snprintf(buffer, (size_t)capacity, "FW-%d", slot);
    return 0;
}
// The sender hangs on the card type, not on the DeviceOps table. It logs the slot and whether cold
// or warm was finally used, which can differ from what the test asked for.
int fake_sender(Box *, int slot, int cold)
{
    script.calls.push_back("reset_card " + std::to_string(slot) + (cold ? " cold" : " warm"));
    return script.reset_sender_result;
}

// Members not named here are null. Designated initializers must follow the declaration order of
// DeviceOps, so a new entry has to go in its proper place.
const DeviceOps fake_ops = {
    .clear_map = fake_clear_map,
    .activate_map = fake_activate,
    .reset_system = fake_reset_system,
    .get_card_firmware_info = fake_firmware,
    .get_sync_status = fake_sync,
    .get_working_controller = fake_working,
    .get_redundant_controller = fake_redundant,
    .get_card_state = fake_card_state,
};
// All operations are null. It plays a family that supports none of them, for testing the paths
// where there is nothing to call.
const DeviceOps empty_ops = {};

// Builds the model by position, so the values must match the member order of DeviceModel. The
// number of maps, the operations table and the warm reset rule are what callers may vary.
DeviceModel model_of(uint32_t maps, const DeviceOps *ops, uint32_t warm_rule = 1)
{
    return DeviceModel{3448, "Fake", 16, am3440_slot_names, am3440_slot_kinds, maps, 1, ops, warm_rule, 0};
}

// The last member is the reset sender. This type has one and plain_type below has null there,
// which is what decides whether a card is offered for reset and whether a reset can be sent.
const CardType resettable = {21, 21, "Q-E1", 1, 4, 1, 31, 0, nullptr, nullptr, 0, 0, 0, 0, fake_sender};
const CardType plain_type = {5, 5, "X.50", 1, 4, 1, 31, 0, nullptr, nullptr, 0, 0, 0, 0, nullptr};

// Each test gets its own model and box. The box points at the fixture's model, so a test that
// changes model.map_count or model.ops changes what the box sees at once.
struct Fixture : ::testing::Test {
    DeviceModel model = model_of(4, &fake_ops);
    Box box = {};
    void SetUp() override
    {
        // The script, the recorded messages and the reset timings are global and outlive a test.
        // They are put back here, before each test, so the order of tests does not matter and a
        // test that shortens the timings need not restore them.
        script = Script();
        box.model = &model;
        box.displayed_map = 1;
        box.active_map = 1;
        ui_records_clear();
        reset_timing_defaults();
    }
    void TearDown() override { free_cards(&box); }
    // Adds a card to the fixture's box, which owns it; free_cards releases it. The defaults give
    // type and registered the same code, 21, which allows a warm reset under rule 1.
    Card *add_card(uint8_t position, uint8_t slot, const CardType *type, const char *name, uint8_t code = 21,
                   uint8_t registered = 21)
    {
        Card *c = new_card(&box);
        c->position = position;
        c->slot = slot;
        c->card_type = type;
        c->name = name;
        c->type = code;
        c->registered = registered;
        return c;
    }
};

// Three names for one fixture class, so that the tests are reported as separate suites while
// sharing the same setup.
typedef Fixture MapDialogs;
typedef Fixture SystemReset;
typedef Fixture CardReset;

TEST_F(MapDialogs, LabelsEnablesAndInitialRadio)
{
    struct Case {
        int kind, maps, displayed, active;
        const char *labels[4];
        int enabled, checked;
    } cases[] = {
        {MAP_DIALOG_SELECT, 4, 2, 3, {"Map1", "Map2", "Map3  (active)", "Map4"}, 4, 2},
        {MAP_DIALOG_SELECT, 2, 4, 1, {"Map1  (active)", "Map2", "Map3", "Map4"}, 2, 1},
        {MAP_DIALOG_ACTIVE, 4, 2, 3, {"Map1", "Map2", "Map3  (currently active)", "Map4"}, 4, 3},
        {MAP_DIALOG_ACTIVE, 2, 1, 0, {"Map1", "Map2", "Map3", "Map4"}, 2, 0},
        {MAP_DIALOG_CLEAR, 4, 2, 3, {"Map1", "Map2  (displayed)", "Map3  (active)", "Map4"}, 4, 0},
        {MAP_DIALOG_CLEAR, 2, 1, 1, {"Map1  (active)", "Map2", "Map3", "Map4"}, 2, 0},
    };
    // All four labels are filled even on a two-map model; enabled says how many of them can be
    // used. Select starts on the displayed map, but displayed map 4 with two maps falls back to
    // radio 1. Clear starts on 0, its "none" choice, and a map that is both displayed and active
    // is marked only as active.
    for (const Case &c : cases) {
        model.map_count = (uint32_t)c.maps;
        box.displayed_map = c.displayed;
        box.active_map = c.active;
        MapRadios r;
        map_dialog_radios(&box, c.kind, &r);
        for (int i = 0; i < 4; i++)
            EXPECT_STREQ(r.labels[i], c.labels[i]) << c.kind << " radio " << i + 1;
        EXPECT_EQ(r.enabled, c.enabled) << c.kind;
        EXPECT_EQ(r.checked, c.checked) << c.kind;
    }
}

TEST_F(MapDialogs, SelectAndActiveChangeOnlyOnANewEnabledMap)
{
    model.map_count = 2;
    // A choice returns 1 when it changed the map and 2 when nothing changed. With two maps, 0 and
    // 3 are out of range and leave the displayed map at 1.
    EXPECT_EQ(select_map_choose(&box, 1), 2);  // already displayed
    EXPECT_EQ(select_map_choose(&box, 3), 2);  // disabled on this model
    EXPECT_EQ(select_map_choose(&box, 0), 2);
    EXPECT_EQ(box.displayed_map, 1);
    EXPECT_EQ(select_map_choose(&box, 2), 1);
    EXPECT_EQ(box.displayed_map, 2);

    EXPECT_EQ(active_map_choose(&box, 1), 2);
    EXPECT_EQ(active_map_choose(&box, 2), 1);
    EXPECT_EQ(box.active_map, 2);
    EXPECT_TRUE(script.calls.empty()) << "the dialogs themselves do not write the device";
}

TEST_F(MapDialogs, FailedActivationRestoresTheActiveMap)
{
    // Choosing stores map 3 in the box first; activation then sends it. The second argument of
    // activate_chosen_map is the map that was active before, and on failure it is put back so that
    // the box does not claim a map the device refused.
    ASSERT_EQ(active_map_choose(&box, 3), 1);
    script.activate_result = 1;
    EXPECT_EQ(activate_chosen_map(&box, 1), 1);
    EXPECT_EQ(box.active_map, 1);
    EXPECT_EQ(script.calls, std::vector<std::string>{"activate_map 3"});

    // This choice counts as a change only because the failed attempt above put the active map back
    // to 1.
    ASSERT_EQ(active_map_choose(&box, 3), 1);
    script.activate_result = 0;
    EXPECT_EQ(activate_chosen_map(&box, 1), 0);
    EXPECT_EQ(box.active_map, 3);

    // Without an activate operation the call fails like a refused one: map 2 was chosen, 1 is
    // returned and the box goes back to map 3.
    model.ops = &empty_ops;
    ASSERT_EQ(active_map_choose(&box, 2), 1);
    EXPECT_EQ(activate_chosen_map(&box, 3), 1);
    EXPECT_EQ(box.active_map, 3);
}

TEST_F(MapDialogs, ClearAllMap)
{
    struct Case {
        int n, clear_result, expected;
        const char *call;
    } cases[] = {
        {0, 0, 2, nullptr},           // "none"
        {1, 0, 1, "clear_map 1"},     // the displayed map
        {2, 0, 2, "clear_map 2"},     // another map: nothing to re-read
        {1, 1, 2, "clear_map 1"},     // failed (reported by the family)
    };
    // The return value tells the caller whether to read the displayed map again: 1 only when that
    // map was really cleared, else 2. Map 1 is displayed here, so clearing map 2 gives 2 although
    // the device did it.
    for (const Case &c : cases) {
        script.calls.clear();
        script.clear_result = c.clear_result;
        EXPECT_EQ(clear_map_choose(&box, c.n), c.expected) << c.n;
        if (c.call)
            EXPECT_EQ(script.calls, std::vector<std::string>{c.call});
        else
            EXPECT_TRUE(script.calls.empty());
        // The wait cursor must be back at depth 0 after a failed clear too, otherwise it would
        // stay on after the dialog.
        EXPECT_EQ(ui_wait_cursor_depth(), 0);
    }
    model.ops = &empty_ops;
    EXPECT_EQ(clear_map_choose(&box, 1), 2) << "a family without the operation clears nothing";
}

// --- Choosers ---------------------------------------------------------------------

std::string visible_labels(const ChooserLayout &l)
{
    std::string out;
    for (int i = 0; i < l.count; i++) {
        if (!l.radios[i].visible)
            continue;
        out += out.empty() ? "" : ",";
        out += l.radios[i].label;
        if (!l.radios[i].enabled)
            out += "(off)";
    }
    return out;
}

// The initial radio follows the device's code even when that radio is
// hidden or disabled; OK then gives no code for the group, so the caller's
// value stands (callers pass the current code as code_out) and an unchanged
// OK changes nothing. Codes no radio stands for start on the group's
// default radio.
TEST(Choosers, RadiosInitialRadioAndResult)
{
    struct Case {
        int id, sdh, option, option_enabled, mode_in, mode_out, code_in;
        const char *labels;
        int initial;        // index of the checked radio in group 0
        int code_out;       // after OK with the initial radio
    } cases[] = {
        {148, 1, 1, 1, 0, 0, 5, "VC4,AU3-3,AU4-TUG3,VC4-4C", 3, 5},
        {148, 0, 0, 0, 0, 0, 2, "STS3C,STS3", 0, 2},
        {148, 1, 0, 0, 0, 0, 4, "VC4,AU3-3,AU4-TUG3", 2, 4},
        {148, 0, 0, 0, 0, 0, 4, "STS3C,STS3", 2, 4},            // AU4-TUG3 hidden in SONET naming
        {148, 1, 0, 0, 0, 0, 5, "VC4,AU3-3,AU4-TUG3", 3, 5},    // VC4-4C not offered
        {148, 1, 1, 0, 0, 0, 5, "VC4,AU3-3,AU4-TUG3,VC4-4C(off)", 3, 5},
        {148, 1, 0, 0, 0, 0, 9, "VC4,AU3-3,AU4-TUG3", 1, 3},
        {149, 0, 0, 0, 0, 3, 3, "VT15,VT2,STS1", 2, 3},
        {149, 1, 0, 0, 0, 4, 2, "TU11,TU12,TU3", 2, 2},         // a TU3 under AU4-TUG3
        {149, 1, 0, 0, 0, 4, 5, "TU11,TU12,TU3", 1, 5},
        {149, 1, 1, 0, 0, 4, 2, "TU11,TU12,TU3(off)", 2, 2},    // the TOG: no TU3 to choose
        {149, 1, 1, 0, 0, 4, 5, "TU11,TU12,TU3(off)", 1, 5},
        {149, 1, 1, 0, 0, 4, 4, "TU11,TU12,TU3(off)", 0, 4},
        {149, 1, 1, 0, 0, 3, 3, "TU11,TU12,AU3", 2, 3},
        {149, 1, 0, 0, 0, 3, 5, "TU11,TU12,AU3", 1, 5},
        {149, 1, 0, 0, 0, 3, 3, "TU11,TU12,AU3", 2, 3},
        {149, 0, 0, 0, 0, 3, 7, "VT15,VT2,STS1", 0, 4},
        {153, 1, 0, 0, 0, 0, 1, "AU4/C4,AU3/C3,TU12(off),TU11,TU3", 4, 1},
        {153, 0, 0, 0, 1, 0, 3, "STS3C,STS1,VT2,VT1.5(off)", 3, 3},  // mode 1: VT1.5 disabled
        {153, 0, 0, 0, 2, 0, 3, "STS3C,STS1,VT2(off),VT1.5", 3, 3},
        {153, 0, 0, 0, 1, 0, 4, "STS3C,STS1,VT2,VT1.5(off)", 2, 4},
        {153, 0, 0, 0, 2, 0, 4, "STS3C,STS1,VT2(off),VT1.5", 2, 4},
        {153, 0, 0, 0, 2, 0, 1, "STS3C,STS1,VT2(off),VT1.5", 4, 1},  // TU3 hidden
        {153, 0, 0, 0, 2, 0, 5, "STS3C,STS1,VT2(off),VT1.5", 0, 5},
        {155, 0, 0, 0, 0, 0, 2, "AU3,AU4", 1, 2},
        {155, 0, 0, 0, 0, 0, 1, "AU3,AU4", 0, 1},
        {155, 0, 0, 0, 0, 0, 0, "AU3,AU4", 0, 1},
        {156, 0, 0, 0, 0, 0, 4, "Unframe,C-bit Parity,M13-T1,M13-E1", 3, 4},
        {156, 0, 0, 0, 0, 0, 2, "Unframe,C-bit Parity,M13-T1,M13-E1", 1, 2},
        {156, 0, 0, 0, 0, 0, 9, "Unframe,C-bit Parity,M13-T1,M13-E1", 0, 1},
    };
    // For chooser 149 the mode_out column is an input as well: in SDH naming 4 makes the third
    // radio TU3 and 3 makes it AU3. A code without a radio ends as the default radio's code, so 9
    // on chooser 148 starts on radio 1 and gives 3.
    for (const Case &c : cases) {
        // code_in is passed twice, the second time as code_out. That is what lets the rows with a
        // hidden or disabled initial radio expect their own code back, since apply then leaves
        // code_out as it was.
        ChooserParams p = {"caption", (uint8_t)c.mode_in, (uint8_t)c.mode_out, (uint8_t)c.code_in,
                           (uint8_t)c.code_in, (uint32_t)c.option, (uint32_t)c.option_enabled};
        ChooserLayout l;
        ASSERT_EQ(chooser_layout(c.id, c.sdh, &p, &l), 0);
        std::string what = std::to_string(c.id) + " code " + std::to_string(c.code_in);
        EXPECT_EQ(visible_labels(l), c.labels) << what;
        EXPECT_EQ(l.checked[0], c.initial) << what;
        chooser_apply(c.id, &l, l.checked, &p);
        EXPECT_EQ(p.code_out, c.code_out) << what;
    }
}

TEST(Choosers, HiddenOrDisabledRadiosNeverGiveTheirCode)
{
    ChooserParams p = {"c", 0, 0, 3, 0, 0, 0};
    ChooserLayout l;
    chooser_layout(148, 0, &p, &l);
    int checked[2] = {2, -1};  // AU4-TUG3, hidden in SONET naming
    // A value that differs from code_in shows that apply leaves code_out untouched and does not
    // copy the device's code into it.
    p.code_out = 7;
    chooser_apply(148, &l, checked, &p);
    EXPECT_EQ(p.code_out, 7) << "148 with nothing usable checked keeps code_out";
    // -1 means that no radio of the group is checked, which must end the same way as a checked
    // radio that cannot be used.
    checked[0] = -1;
    chooser_apply(148, &l, checked, &p);
    EXPECT_EQ(p.code_out, 7);
    // An id with no chooser behind it is refused with 1; a known one gives 0.
    EXPECT_EQ(chooser_layout(150, 0, &p, &l), 1);
}

// Under an AU4-TUG3 position the TU3 radio gives 2 to an STM/OC or
// controller TUG-3; the TOG (option set) shows it disabled and gets nothing.
TEST(Choosers, LoGranularityTu3UnderAu4Tug3)
{
    // Radio 2 is TU3 and the device's code is 5. With option 0 the radio is enabled and its code 2
    // replaces 5; with option 1 it is disabled, so 5 stays.
    for (uint32_t tog = 0; tog <= 1; tog++) {
        ChooserParams p = {"c", 0, 4, 5, 5, tog, 0};
        ChooserLayout l;
        ASSERT_EQ(chooser_layout(149, 1, &p, &l), 0);
        const int checked[2] = {2, -1};
        chooser_apply(149, &l, checked, &p);
        EXPECT_EQ(p.code_out, tog ? 5 : 2) << "option " << tog;
    }
}

// The device's disabled radio stays checked when the user clicks another
// (auto radios skip disabled ones): the user's radio is the choice.
TEST(Choosers, ACheckedUsableRadioWinsOverTheDevicesDisabledOne)
{
    ChooserParams p = {"c", 4, 4, 2, 2, 1, 0};  // ETH-NP4 in e-lan (1GE): e-line only
    ChooserLayout l;
    ASSERT_EQ(chooser_layout(152, 0, &p, &l), 0);
    // Radios 0 to 5 form the mode group and give modes 1 to 6; radios 6 and 7 form the payload
    // group and give codes 1 and 2. Mode 4 therefore starts on radio 3 and code 2 on radio 7.
    EXPECT_EQ(3, l.checked[0]);
    EXPECT_EQ(7, l.checked[1]);
    struct Case {
        std::vector<int> states;
        int group0, group1, mode_out, code_out;
    } cases[] = {
        {{0, 0, 0, 1, 0, 0, 0, 1}, 3, 7, 4, 2},  // as opened: nothing changes
        {{0, 1, 0, 1, 0, 0, 0, 1}, 1, 7, 2, 2},  // "e-line (1GE)" clicked
        {{1, 0, 0, 1, 0, 0, 1, 0}, 0, 6, 1, 1},
        {{0, 0, 0, 0, 0, 0, 0, 0}, -1, -1, 4, 2},
    };
    // In the second row radios 1 and 3 are both on. Radio 3 is disabled by the option, so radio 1
    // is taken and the mode becomes 2. In the first row only radio 3 is on: it is reported as
    // checked but gives no mode, so 4 stays.
    for (const Case &c : cases) {
        int checked[2];
        // The states array is indexed by radio across both groups, so it needs one entry for each
        // of the eight radios.
        chooser_checked_radios(&l, c.states.data(), checked);
        EXPECT_EQ(c.group0, checked[0]);
        EXPECT_EQ(c.group1, checked[1]);
        // A fresh copy for each row, because apply writes its result into the parameters and the
        // next row must start from mode 4 and code 2 again.
        ChooserParams q = p;
        chooser_apply(152, &l, checked, &q);
        EXPECT_EQ(c.mode_out, q.mode_out);
        EXPECT_EQ(c.code_out, q.code_out);
    }
}

TEST(Choosers, EthernetModeAndPayload)
{
    struct Case {
        int sdh, option, mode_in, code_in, mode_out, code_out;
        const char *labels;
    } cases[] = {
        {0, 0, 4, 2, 4, 2,
         "e-line (8FE),e-line (1GE),e-lan (8FE),e-lan (1GE),portmap (8FE),portmap (1GE),Mode 1 (STS3C, STS1, VT2),"
         "Mode 2 (STS3C, STS1, VT1.5)"},
        {1, 0, 9, 1, 1, 1,
         "e-line (8FE),e-line (1GE),e-lan (8FE),e-lan (1GE),portmap (8FE),portmap (1GE),Mode 1 (AU4/C4, AU3/C3, "
         "TU3, TU12),Mode 2 (AU4/C4, AU3/C3, TU11)"},
        {0, 1, 5, 3, 5, 1,  // e-line only: the device's portmap stays, shown on its disabled radio
         "e-line (8FE),e-line (1GE),e-lan (8FE)(off),e-lan (1GE)(off),portmap (8FE)(off),portmap (1GE)(off),Mode "
         "1 (STS3C, STS1, VT2),Mode 2 (STS3C, STS1, VT1.5)"},
        {0, 1, 4, 2, 4, 2,
         "e-line (8FE),e-line (1GE),e-lan (8FE)(off),e-lan (1GE)(off),portmap (8FE)(off),portmap (1GE)(off),Mode "
         "1 (STS3C, STS1, VT2),Mode 2 (STS3C, STS1, VT1.5)"},
        {0, 1, 2, 2, 2, 2,
         "e-line (8FE),e-line (1GE),e-lan (8FE)(off),e-lan (1GE)(off),portmap (8FE)(off),portmap (1GE)(off),Mode "
         "1 (STS3C, STS1, VT2),Mode 2 (STS3C, STS1, VT1.5)"},
    };
    for (const Case &c : cases) {
        ChooserParams p = {"c", (uint8_t)c.mode_in, (uint8_t)c.mode_in, (uint8_t)c.code_in, (uint8_t)c.code_in,
                           (uint32_t)c.option, 0};
        ChooserLayout l;
        chooser_layout(152, c.sdh, &p, &l);
        EXPECT_EQ(visible_labels(l), c.labels);
        // Modes 2 to 6 start on the radio one below their number, enabled or not. Other values
        // start on radio 0: mode 9 does so, and OK then gives mode 1.
        EXPECT_EQ(l.checked[0], c.mode_in >= 2 && c.mode_in <= 6 ? c.mode_in - 1 : 0) << c.mode_in;
        chooser_apply(152, &l, l.checked, &p);
        EXPECT_EQ(p.mode_out, c.mode_out) << c.mode_in;
        EXPECT_EQ(p.code_out, c.code_out) << c.code_in;
    }
}

// --- System Reset -------------------------------------------------------------------

struct Step {
    unsigned delay;
    std::string message, status;
};

// Drives the reset to its end without waiting and keeps what each tick showed. The texts are
// copied because the next tick writes over them. The tick that returns 0 is recorded too, so the
// expected sizes include the final step. The limit matters because a silent device is retried
// without end.
std::vector<Step> run_reset(SystemResetParams *p, int max_ticks = 20)
{
    std::vector<Step> steps;
    for (int i = 0; i < max_ticks; i++) {
        unsigned delay = system_reset_tick(p);
        steps.push_back({delay, p->message, p->status});
        if (delay == 0)
            break;
    }
    return steps;
}

TEST_F(SystemReset, OpeningTextsByStandby)
{
    struct Case {
        int standby;
        const char *status;
        int standby_radios;
    } cases[] = {
        {1, "XCU Sync Status: sync", 1},
        {0, "XCU Sync Status: no standby controller detected.", 0},
        {-1, "XCU Sync Status: sync", 0},  // no answer: the flow counts it, the radios do not
    };
    // The sync list stays empty here, so the fake answers "sync". Standby -1 still shows that
    // status, as if a standby were there, but the radios for a standby reset stay off.
    for (const Case &c : cases) {
        script.standby = c.standby;
        SystemResetParams p;
        system_reset_open(&p, &box);
        EXPECT_STREQ(p.status, c.status);
        EXPECT_STREQ(p.message, "\r\nSelect the reset type.\r\n\r\nPress the RESET button to start the process.\r\n");
        EXPECT_EQ(p.type, RESET_TYPE_NONE);
        EXPECT_EQ(p.result, 2);
        // The second argument says whether a reset type is picked. The reset button stays off
        // until one is, and also while a reset is running.
        SystemResetControls k = system_reset_controls(&p, 0);
        EXPECT_EQ(k.main_radios, 1);
        EXPECT_EQ(k.standby_radios, c.standby_radios);
        EXPECT_EQ(k.reset_button, 0);
        EXPECT_EQ(system_reset_controls(&p, 1).reset_button, 1);
    }
    // With no operation to ask for a standby controller, the dialog counts as having none.
    model.ops = &empty_ops;
    SystemResetParams p;
    system_reset_open(&p, &box);
    EXPECT_EQ(p.standby, 0);
}

TEST_F(SystemReset, ConfirmAndCancelTexts)
{
    char text[1024];
    ASSERT_EQ(system_reset_confirm_text(3, text, sizeof text), 0);
    EXPECT_STREQ(text, "Confirm Reset\r\n\r\n\r\nWorking XCU cold reset\r\n\r\nProceed with reset?\r\n");
    // 7 is not a reset type, so no text is offered and the call fails.
    EXPECT_EQ(system_reset_confirm_text(7, text, sizeof text), 1);
    SystemResetParams p;
    system_reset_open(&p, &box);
    // Starting only returns the delay before the first tick, 250 by default. The command is sent
    // by that first tick, so the dialog is already busy before the device has heard anything.
    EXPECT_EQ(system_reset_start(&p, 6), 250u);
    EXPECT_TRUE(system_reset_busy(&p));
    EXPECT_EQ(system_reset_controls(&p, 1).reset_button, 0);
    system_reset_cancel_text(&p, text, sizeof text);
    // rfind with position 0 tests for a prefix, so the wording of the long warning after it can
    // change without breaking the test.
    EXPECT_EQ(std::string(text).rfind("Warning\r\nStandby XCU warm reset is in progress.\r\nLong delays", 0), 0u);
    EXPECT_NE(std::string(text).find("\r\n\r\nExit the reset dialog?\r\n"), std::string::npos);
}

TEST_F(SystemReset, StandbyResetWaitsForSync)
{
    script.sync = {0, -1, 1};
    SystemResetParams p;
    system_reset_open(&p, &box);
    system_reset_start(&p, 5);
    // Opening the dialog has already used the first sync answer for its status line. Setting the
    // cursor back makes the polls see 0, -1 and 1 from the start.
    script.sync_at = 0;
    std::vector<Step> s = run_reset(&p);
    // One step sends the reset and three poll the sync status. Neither "not synchronized" nor "no
    // response" ends the wait; only the answer 1 does.
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].delay, 10000u);
    EXPECT_EQ(s[0].message, "\r\nStandby XCU reset is in progress.\r\nWaiting for XCU synchronization...");
    EXPECT_EQ(s[0].status, "reset delay...");
    EXPECT_EQ(s[1].delay, 2000u);
    EXPECT_EQ(s[1].status, "Sync Status: notSync");
    EXPECT_EQ(s[2].status, "Sync Status: no response");
    EXPECT_EQ(s[3].delay, 0u);
    EXPECT_EQ(s[3].message, "\r\nReset complete.\r\n\r\nAnother reset may be performed\r\nor press cancel to exit.");
    EXPECT_EQ(s[3].status, "Standby XCU cold reset complete.  XCUs synchronized.");
    // The type is cleared when the reset ends so that another can be chosen in the same dialog,
    // while result 1 records that a reset was really sent.
    EXPECT_EQ(p.type, RESET_TYPE_NONE);
    EXPECT_EQ(p.result, 1);
    EXPECT_NE(std::find(script.calls.begin(), script.calls.end(), "reset_system 5"), script.calls.end());
}

TEST_F(SystemReset, WorkingColdResetWithStandbyFollowsTheSwitchOver)
{
    script.working = {1, 1, 1, 2};  // before the reset, then two polls before the switch
    script.sync = {1, 0, 1};        // opening, then sync polling
    SystemResetParams p;
    system_reset_open(&p, &box);
    system_reset_start(&p, 3);
    std::vector<Step> s = run_reset(&p);
    // The steps are the send, two polls that still see controller 1, the poll that sees controller
    // 2, then sync answers 0 and 1. The switch is recognized by the working controller's number
    // differing from the one read before the reset.
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0].delay, 2500u);
    EXPECT_EQ(s[0].message, "\r\nWorking XCU cold reset is in progress.\r\nWaiting for switch to Standby XCU...");
    EXPECT_EQ(s[1].delay, 2000u);
    EXPECT_EQ(s[1].message, s[0].message);
    EXPECT_EQ(s[3].message, "\r\nStandby XCU is now working XCU.\r\nWaiting for XCU synchronization...");
    EXPECT_EQ(s[3].status, "");
    EXPECT_EQ(s[4].status, "Sync Status: notSync");
    EXPECT_EQ(s[5].status, "Working XCU cold reset complete.  XCUs synchronized.");
}

TEST_F(SystemReset, SilentDeviceRetriesWithoutLimit)
{
    script.standby = 0;
    // The first answer is used before the reset and the four -1 answers become retries 1 to 4. The
    // final 2 only has to be a controller number; with no standby no sync wait follows, so it
    // completes the reset at once.
    script.working = {1, -1, -1, -1, -1, 2};
    SystemResetParams p;
    system_reset_open(&p, &box);
    system_reset_start(&p, 3);  // no standby: straight to waiting for communication
    std::vector<Step> s = run_reset(&p);
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0].delay, 45000u);
    EXPECT_EQ(s[0].status, "waiting...this may take several minutes");
    EXPECT_EQ(s[0].message, "\r\nReset is in progress.\r\nWaiting for SNMP communication to resume...");
    EXPECT_EQ(s[1].status, "communication retry 1...");
    // The first retry comes back after 500 but the second waits 15000, so the delay depends on the
    // retry count and is not a single fixed interval.
    EXPECT_EQ(s[1].delay, 500u);
    EXPECT_EQ(s[2].status, "communication retry 2...");
    EXPECT_EQ(s[2].delay, 15000u);
    EXPECT_EQ(s[4].status, "communication retry 4...");
    EXPECT_EQ(s[5].delay, 0u);
    EXPECT_EQ(s[5].status, "Working XCU cold reset complete.  XCU responding.");
}

TEST_F(SystemReset, SystemResetWithStandbyWaitsForSyncAfterCommunication)
{
    // An answer of 0 counts as no communication, just like -1, and uses up one retry. The next
    // answer, 1, moves on to the sync wait because a standby is present.
    script.working = {1, 0, 1};
    script.sync = {1, 1};
    SystemResetParams p;
    system_reset_open(&p, &box);
    system_reset_start(&p, 1);
    std::vector<Step> s = run_reset(&p);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[1].status, "communication retry 1...");
    EXPECT_EQ(s[2].message, "\r\nWorking XCU is responding.\r\nWaiting for XCU synchronization...");
    EXPECT_EQ(s[2].delay, 2000u);
    EXPECT_EQ(s[3].status, "System cold reset complete.  XCUs synchronized.");
}

TEST_F(SystemReset, FailedSendIsNoSuccess)
{
    script.reset_result = 1;
    SystemResetParams p;
    system_reset_open(&p, &box);
    system_reset_start(&p, 2);
    std::vector<Step> s = run_reset(&p);
    // The send fails inside the first tick, which returns 0 at once, so there is no polling and
    // the dialog is free again.
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].message, "\r\n\r\nSystem failed to respond.");
    EXPECT_EQ(s[0].status, "");
    EXPECT_EQ(p.result, 2) << "the main window must not forget its map flags after a reset that was not sent";
    EXPECT_EQ(p.type, RESET_TYPE_NONE);
    EXPECT_EQ(ui_wait_cursor_depth(), 0);
}

TEST_F(SystemReset, ShorterTimingIsUsed)
{
    // reset_timing gives access to the shared settings, so these values apply to the ticks that
    // follow: the first after 1, then 5 in place of the usual 45000 before communication is
    // checked.
    reset_timing().comm_delay = 5;
    reset_timing().first_tick = 1;
    script.standby = 0;
    SystemResetParams p;
    system_reset_open(&p, &box);
    EXPECT_EQ(system_reset_start(&p, 2), 1u);
    EXPECT_EQ(system_reset_tick(&p), 5u);
}

// --- Choose Card and Card Reset ----------------------------------------------------

TEST_F(CardReset, ColdOnlyRule)
{
    struct Case {
        uint32_t rule;
        uint8_t type, registered;
        int cold_only;
    } cases[] = {
        {1, 21, 21, 0}, {1, 99, 99, 0}, {1, 100, 21, 1}, {1, 121, 121, 1}, {1, 21, 10, 1},
        {1, 21, 12, 1}, {1, 21, 25, 1}, {1, 21, 26, 1},  {1, 21, 11, 0},   {0, 21, 21, 1},
    };
    // Rule 0 makes even a plain 21/21 card cold-only. Under rule 1 a type of 100 or 121 is
    // cold-only while 99 is not, and so are registered codes 10, 12, 25 and 26, with 11 between
    // them still allowing warm.
    for (const Case &c : cases) {
        model.warm_reset_rule = c.rule;
        Card card = {};
        card.type = c.type;
        card.registered = c.registered;
        EXPECT_EQ(card_reset_cold_only(&box, &card), c.cold_only)
            << c.rule << " " << (int)c.type << " " << (int)c.registered;
    }
}

TEST_F(CardReset, ChooseCardListsResettableCardsWithFirmware)
{
    add_card(1, 1, &resettable, "Q-E1");
    add_card(2, 2, &plain_type, "X.50");
    add_card(5, 9, &resettable, "Q-E1");  // firmware read fails
    std::string long_name(200, 'n');
    add_card(6, 6, &resettable, long_name.c_str());
    Card *cards[8];
    char lines[8][CARD_LINE_BYTES];
    // Four cards are added and three listed: the one without a reset sender is left out. The list
    // fills cards and lines in step, so cards[1] belongs to lines[1].
    ASSERT_EQ(reset_card_list(&box, cards, lines, 8), 3);
    EXPECT_STREQ(lines[0], "A: Q-E1 - FW-1");
    // A failed firmware read keeps the card in the list with the version left blank, because the
    // card can still be reset.
    EXPECT_STREQ(lines[1], "1: Q-E1 - ");
    // The 200-character name must be cut to fit its line, terminator included, and not run into
    // the next one.
    EXPECT_EQ(strlen(lines[2]), 119u);
    EXPECT_EQ(cards[1]->slot, 9);
    char prompt[200];
    card_reset_prompt(&box, cards[0], prompt, sizeof prompt);
    EXPECT_STREQ(prompt, "\r\n\r\n\r\n\t\tA: Q-E1\r\n\r\n\t\tSend card reset command now?");
}

struct Poll {
    int closed;
    int timed_out;
    int polls;
};

// Sends the reset and then ticks until the dialog closes or gives up. The tick that returns 0 is
// counted, so 15 polls means 14 that asked for another 2000 and one that ended it.
Poll poll_card(CardResetParams *p, int max_ticks = 400)
{
    int polls = 0;
    unsigned delay = card_reset_tick(p);  // the send
    EXPECT_EQ(delay, 6000u);
    // The limit ends the loop if polling never finishes; the row's expected count then fails and
    // the test does not hang.
    while (delay && polls < max_ticks) {
        delay = card_reset_tick(p);
        polls++;
        if (delay)
            EXPECT_EQ(delay, 2000u);
    }
    return {p->closed, strstr(p->message, "Timeout waiting") != nullptr, polls};
}

TEST_F(CardReset, PollingTable)
{
    struct Case {
        std::vector<int> states;
        int closed, timed_out, polls;
    } cases[] = {
        {{1}, 1, 0, 15},                    // never seen down: 15 working answers
        {{0, 1}, 1, 0, 3},                  // down, then two working answers
        {{1, 1, 1, 0, 0, 1}, 1, 0, 7},
        {{-1}, 0, 1, 3},                    // silent: 61 per poll, so 3 polls reach 180
        {{-1, 0, 1}, 1, 0, 4},
        {{-1, -1, 1}, 1, 0, 17},
    };
    // Once the card was seen down, two working answers close the dialog: {0, 1} ends at 0, 1, 1.
    // Silence is not the same as down: {-1, -1, 1} spends two silent polls and then still needs
    // the full 15 working answers, 17 in all.
    for (const Case &c : cases) {
        // Clears the cursors and the call log as well as the answers; otherwise a row would begin
        // in the middle of its list and see the previous row's send.
        script = Script();
        script.card_states = c.states;
        Card *card = add_card(1, 3, &resettable, "Q-E1");
        CardResetParams p;
        card_reset_open(&p, &box, card, "prompt", 0);
        EXPECT_EQ(card_reset_start(&p, 0), 250u);
        Poll r = poll_card(&p);
        EXPECT_EQ(r.closed, c.closed) << ::testing::PrintToString(c.states);
        EXPECT_EQ(r.timed_out, c.timed_out) << ::testing::PrintToString(c.states);
        EXPECT_EQ(r.polls, c.polls) << ::testing::PrintToString(c.states);
        // Exactly one command per reset: polling must never send it again, not even when the
        // device stays silent.
        EXPECT_EQ(script.calls, std::vector<std::string>{"reset_card 3 warm"});
        // The card of this row is released here so that the next row's box again holds just one.
        free_cards(&box);
    }
}

TEST_F(CardReset, FailedSendEnablesTheButtonsAgain)
{
    Card *card = add_card(1, 3, &resettable, "Q-E1");
    script.reset_sender_result = 1;
    // Both rounds ask for a warm reset. In the second the card is cold-only, so the warm button is
    // off from the start and must still be off when the buttons come back.
    for (int cold_only = 0; cold_only <= 1; cold_only++) {
        CardResetParams p;
        card_reset_open(&p, &box, card, "the prompt", cold_only);
        EXPECT_STREQ(p.message, "the prompt");
        int cold = 0, warm = 0;
        card_reset_buttons(&p, &cold, &warm);
        EXPECT_EQ(cold, 1);
        EXPECT_EQ(warm, !cold_only);
        card_reset_start(&p, 0);
        EXPECT_STREQ(p.message, "\r\n\r\n\r\n\tResetting card...");
        // Both buttons are off from the start call on, before the command goes out, so a second
        // click cannot start another reset in between.
        card_reset_buttons(&p, &cold, &warm);
        EXPECT_EQ(cold + warm, 0);
        EXPECT_EQ(card_reset_tick(&p), 0u);
        EXPECT_STREQ(p.message, "\tError sending reset command.\r\n\r\n\tPlease cancel and use the CLI to reset the card.");
        // The failed send ends the sequence with delay 0 and brings back the same buttons as
        // before the start, while the message points the user to the CLI.
        card_reset_buttons(&p, &cold, &warm);
        EXPECT_EQ(cold, 1);
        EXPECT_EQ(warm, !cold_only);
    }
    // A cold-only card is reset cold whatever is asked.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"reset_card 3 warm", "reset_card 3 cold"}));
    char text[300];
    CardResetParams p;
    card_reset_open(&p, &box, card, "x", 0);
    card_reset_confirm_text(&p, 1, text, sizeof text);
    EXPECT_STREQ(text, "Confirm Card Reset\r\n\r\n\r\nA: Q-E1 - cold reset\r\n\r\nProceed with reset?\r\n");
}

TEST_F(CardReset, NoSenderIsAnError)
{
    Card *card = add_card(2, 2, &plain_type, "X.50");
    CardResetParams p;
    card_reset_open(&p, &box, card, "x", 1);
    // Starting is accepted even though the card type has no sender. The missing sender shows only
    // in the tick, which ends with the same error as a failed send.
    card_reset_start(&p, 1);
    EXPECT_EQ(card_reset_tick(&p), 0u);
    EXPECT_EQ(std::string(p.message).rfind("\tError sending reset command.", 0), 0u);
}

}  // namespace
