// The RS232-8 (X.50) and LS-Optical port dialogs against tarvo-sim over UDP
// (profile am3440-voice: slot 6 RS232-8 with ASYNC-9 ports, slot 7
// LS-Optical), and the 1FOM idle-code check and framing rebuild natively.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "backends/am3440/am3440.h"
#include "cards/card_modules.h"
#include "cards/tests/fake_dialog_view.h"
#include "cards/data_port_cards.h"
#include "core/box.h"
#include "core/card.h"
#include "core/clock.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"

namespace {


// Checks port dialogs in two ways: the idle code rules run on column_dialog_show and
// column_dialog_take alone, with a hand-made run and no box, while the other tests go through a
// simulated device and judge the dialogs by the SET lines it logged. For those the fixture scans
// the cards and runs the card types' builders, and first_port then finds the entry a dialog opens
// on. A test changes the fake controls, calls the dialog's own handler where controls depend on
// one another, and presses OK.
std::string P = "1.3.6.1.4.1.823.3448";
std::string set_int(const std::string &suffix, int v) { return "SET " + P + "." + suffix + " INTEGER " + std::to_string(v); }

TEST(Fom1, IdleCodeIsTwoHexDigitsAndRaiCasSsmAreInverted)
{
    FakeControls controls;
    DialogView view = fake_dialog_view(&controls);
    int32_t values[CARD_COLUMN_VALUES] = {};
    values[5] = 2;  // RAI On
    ColumnDialogRun run = {};
    run.dialog = &fom1_port_dialog;
    run.values = values;
    column_dialog_show(&run, &view);
    EXPECT_EQ(controls.checks[card_radio_id(5, 2)], 1);  // the On button is value 2
    // The text is read as hex, with blanks around it and one sign allowed. Empty text gives 0, 7f
    // gives 127, 100 is 256 and so above FF, and a minus passes with 0 but not with 1. A sign
    // alone, two signs or a blank after the sign is refused.
    struct Idle {
        const char *text;
        int ok;
        int32_t value;
    } cases[] = {{"7f", 1, 0x7f}, {"FF", 1, 255}, {" 0a", 1, 10}, {"", 1, 0},       {"100", 0, 0},
                 {"1G", 0, 0},    {"+7f", 1, 0x7f}, {"  -0", 1, 0},  {" +ff ", 1, 255}, {"-1", 0, 0},
                 {"+", 0, 0},     {"+-1", 0, 0},    {"- 1", 0, 0}};
    for (const Idle &c : cases) {
        // Cleared for each case, so that at(0) below is this case's message.
        ui_records_clear();
        controls.texts[card_text_id(8)] = c.text;
        int32_t out[CARD_COLUMN_VALUES];
        EXPECT_EQ(column_dialog_take(&run, &view, out), c.ok ? 0 : 1) << c.text;
        if (c.ok)
            EXPECT_EQ(out[8], c.value) << c.text;
        else
            EXPECT_EQ(ui_records().at(0).text, "Idle code invalid.  Range is 0 - FF.  Please correct or cancel.");
    }
}

class DataPorts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui_records_clear();
        snmp_timing().work_timeout_us = 300000;
        snmp_timing().work_retries = 0;
        ASSERT_EQ(sim_start(&sim, "am3440-voice", {}), 0);
        DeviceConfig config = test_v1_config(sim.host);
        box = AM_New_Box(nullptr, &config);
        ASSERT_NE(box, nullptr);
        current_box = box;
        ASSERT_EQ(am3440_rescan_cards(box), 0);
        // The builders make the port entries that first_port returns, so they have to run after
        // the scan; a card type with no builder counts as success.
        for (Card *c = box->cards; c; c = c->next)
            ASSERT_EQ(c->card_type->builder ? c->card_type->builder(box, c) : 0, 0) << c->card_type->name;
        view = fake_dialog_view(&controls);
        sim_clear_log(&sim);
    }
    void TearDown() override
    {
        current_box = nullptr;
        free_box(box);
        sim_stop(&sim);
        snmp_timing_defaults();
    }
    HsEntry *first_port(int slot)
    {
        // Gives the head of the entry list of the card in that slot, or null when no card is
        // there.
        for (Card *c = box->cards; c; c = c->next)
            if (c->slot == slot)
                return c->entries;
        return nullptr;
    }
    SimProcess sim;
    Box *box = nullptr;
    FakeControls controls;
    DialogView view;
};

TEST_F(DataPorts, PopupsAreInstalled)
{
    EXPECT_EQ(first_port(6)->popup, x50_port_popup);
    EXPECT_EQ(first_port(7)->popup, ls_optical_port_popup);
}

// ASYNC-9: polarity and TTM disabled and unchecked, never written; Mux to
// No Mux and back re-checks the map select read at opening.
TEST_F(DataPorts, X50DependentGroupsAndWriteSet)
{
    PortDialogContext context = {};
    context.entry = first_port(6);
    ColumnDialogRun run = column_dialog_port_run(&x50_port_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(sim_log_brief(&sim).size(), 13u);
    for (int c : {9, 10, 12}) {
        EXPECT_EQ(controls.enabled[card_radio_id(c, 1)], 0) << c;
        // A sum of 0 means that neither button of the pair is checked.
        EXPECT_EQ(controls.checks[card_radio_id(c, 1)] + controls.checks[card_radio_id(c, 2)], 0) << c;
    }
    EXPECT_EQ(controls.checks[card_radio_id(8, 2)], 1);
    EXPECT_EQ(controls.texts[card_text_id(13)], "RS232-x50");
    controls.checks[card_radio_id(8, 2)] = 0;
    controls.checks[card_radio_id(8, 4)] = 1;  // the user picks Even Pair ...
    controls.checks[card_radio_id(4, 2)] = 0;
    controls.checks[card_radio_id(4, 1)] = 1;  // ... then No Mux ...
    x50_port_dialog.command(&run, &view, card_radio_id(4, 1), 0);
    EXPECT_EQ(controls.enabled[card_radio_id(8, 1)], 0);
    EXPECT_EQ(controls.checks[card_radio_id(8, 4)], 0);
    controls.checks[card_radio_id(4, 1)] = 0;
    controls.checks[card_radio_id(4, 2)] = 1;  // ... and Mux again
    x50_port_dialog.command(&run, &view, card_radio_id(4, 2), 0);
    // The handler restores value 2 as read at opening, not the Even Pair chosen before No Mux.
    EXPECT_EQ(controls.checks[card_radio_id(8, 2)], 1);
    EXPECT_EQ(controls.checks[card_radio_id(8, 4)], 0);
    controls.checks[card_radio_id(11, 1)] = 0;
    controls.checks[card_radio_id(11, 2)] = 1;
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    // Mux and map select are back at the values read, and columns 9, 10 and 12 have no checked
    // button, so column 11 of slot 6, port 1 is all that is sent.
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{set_int("6.1.1.11.6.1", 2)}));
}

TEST_F(DataPorts, LsOpticalTransmitBandwidthOnlyInManual)
{
    PortDialogContext context = {};
    context.entry = first_port(7);
    ColumnDialogRun run = column_dialog_port_run(&ls_optical_port_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(controls.texts[card_text_id(4)], "06 TS");
    EXPECT_EQ(controls.enabled[card_text_id(5)], 1);
    controls.checks[card_radio_id(3, 1)] = 0;
    controls.checks[card_radio_id(3, 2)] = 1;
    // The test changes the map directly, so the dialog has to be told to work out the enabled
    // state again.
    ls_optical_port_dialog.update_controls(&run, &view);
    EXPECT_EQ(controls.enabled[card_text_id(5)], 0);
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    // Column 5 is disabled by now and adds no SET; only column 3 goes out.
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{set_int("31.1.1.3.7.1", 2)}));
}

}  // namespace
