// The E&M, FXS, FXO and Magneto modules and their signaling matrices: the
// gain checks and click rules as tables, and each dialog against tarvo-sim
// over UDP (profile am3440-voice) with the request log showing exactly what
// was read and written.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "backends/am3440/am3440.h"
#include "cards/card_modules.h"
#include "cards/tests/fake_dialog_view.h"
#include "cards/voice_cards.h"
#include "core/box.h"
#include "core/card.h"
#include "core/clock.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"

namespace {

// The texts shown since the last clear, one a line.
std::string shown()
{
    // The separator goes in only once out holds text, so a single message compares equal to its
    // bare wording, and an unexpected second message makes the same comparison fail.
    std::string out;
    for (const UiRecord &r : ui_records())
        out += (out.empty() ? "" : "\n") + r.text;
    return out;
}

// One pair of typed gains with its expected outcome. A row with a message leaves both written
// texts null, because the test compares them only for accepted pairs.
struct Gain {
    const GainRange *range;
    const char *tx;
    const char *rx;
    const char *message;  // null: accepted
    const char *tx_written;
    const char *rx_written;
};

TEST(VoiceGains, ChecksAndFormatsPerCardRange)
{
    // The rows pin both edges of a range: for E&M, Tx takes 7 and -16 but refuses 7.1 and -16.1.
    // Tx is judged first, so "-16.1" with "99" gives only the Tx message. A leading space or plus
    // sign is dropped, a trailing space is refused, and a lone "-" counts as 0.0. Accepted values
    // come out with one decimal, so "007.25" becomes "7.2".
    const Gain cases[] = {
        {&em_gain_range, "7", "14", nullptr, "7.0", "14.0"},
        {&em_gain_range, "7.1", "0", "Tx Gain invalid.  Please correct or cancel.", nullptr, nullptr},
        {&em_gain_range, "-16", "14.1", "Rx Gain invalid.  Please correct or cancel.", nullptr, nullptr},
        {&em_gain_range, "-16.1", "99", "Tx Gain invalid.  Please correct or cancel.", nullptr, nullptr},
        {&fxs_gain_range, " +2.5", "-21", nullptr, "2.5", "-21.0"},
        {&fxs_gain_range, "2.5 ", "0", "Tx Gain invalid.  Please correct or cancel.", nullptr, nullptr},
        {&fxs_gain_range, "3", "3.01", "Rx Gain invalid.  Please correct or cancel.", nullptr, nullptr},
        {&fxs_gain_range, "-", "5.", "Rx Gain invalid.  Please correct or cancel.", nullptr, nullptr},
        {&fxs_gain_range, "-", "-.5", nullptr, "0.0", "-0.5"},
        {&fxo_gain_range, "10", "-21", nullptr, "10.0", "-21.0"},
        {&fxo_gain_range, "1,5", "0", "Tx Gain invalid.  Please correct or cancel.", nullptr, nullptr},
        {&mag_gain_range, "", "0", "Tx Gain invalid.  Please correct or cancel.", nullptr, nullptr},
        {&mag_gain_range, "1.2.3", "0", "Tx Gain invalid.  Please correct or cancel.", nullptr, nullptr},
        {&mag_gain_range, "007.25", "+10", nullptr, "7.2", "10.0"},
    };
    for (const Gain &c : cases) {
        // shown() returns everything since the last clear, so a message of the previous row would
        // otherwise be counted against this one.
        ui_records_clear();
        char tx[GAIN_TEXT_SIZE] = "", rx[GAIN_TEXT_SIZE] = "";
        int result = check_gains(c.range, c.tx, c.rx, tx, rx);
        if (c.message) {
            EXPECT_EQ(result, 1) << c.tx << " / " << c.rx;
            EXPECT_EQ(shown(), c.message) << c.tx << " / " << c.rx;
        } else {
            EXPECT_EQ(result, 0) << c.tx << " / " << c.rx << ": " << ui_messages();
            EXPECT_STREQ(tx, c.tx_written);
            EXPECT_STREQ(rx, c.rx_written);
        }
    }
}

TEST(VoiceSignaling, ClickRulesAndCellTexts)
{
    // A toggle turns 0 into 1 and the other listed values into 0; a cycle runs 0, 1, 2 and back to
    // 0. The unread value 255 becomes 0 under both, while fixed and unused cells keep whatever
    // they hold.
    struct Click {
        int click;
        uint8_t from, to;
    } cases[] = {
        {CELL_TOGGLE, 0, 1}, {CELL_TOGGLE, 1, 0}, {CELL_TOGGLE, 2, 0}, {CELL_TOGGLE, 255, 0},
        {CELL_CYCLE, 0, 1},  {CELL_CYCLE, 1, 2},  {CELL_CYCLE, 2, 0},  {CELL_CYCLE, 255, 0},
        {CELL_FIXED, 1, 1},  {CELL_FIXED, 255, 255}, {CELL_UNUSED, 255, 255},
    };
    for (const Click &c : cases)
        EXPECT_EQ(signaling_click(c.click, c.from), c.to) << c.click << " " << int(c.from);
    // A cycle has three values, so three clicks must end where they began: from 1 the value goes
    // 2, 0, 1.
    for (uint8_t start : {0, 1, 2}) {
        uint8_t v = start;
        for (int i = 0; i < 3; ++i)
            v = signaling_click(CELL_CYCLE, v);
        EXPECT_EQ(v, start);
    }
    EXPECT_STREQ(signaling_cell_text(0), "0");
    EXPECT_STREQ(signaling_cell_text(1), "1");
    EXPECT_STREQ(signaling_cell_text(2), "*");
    EXPECT_STREQ(signaling_cell_text(255), "?");
    // 7 is neither a bit value, the "*" value nor the unread mark, and shows "?" just as 255 does.
    EXPECT_STREQ(signaling_cell_text(7), "?");
}



// Prefix for the full OIDs that the request log holds. The fault lines handed to the simulator
// spell their own literal "P." and do not use this string.
std::string P = "1.3.6.1.4.1.823.3448";
std::string oid(const std::string &suffix) { return P + "." + suffix; }
// Builds the text the log is expected to hold: set_int("12.5.1.4.1", 2) gives "SET
// 1.3.6.1.4.1.823.3448.12.5.1.4.1 INTEGER 2". The string form below puts the value in double
// quotes.
std::string set_int(const std::string &suffix, int v) { return "SET " + oid(suffix) + " INTEGER " + std::to_string(v); }
std::string set_str(const std::string &suffix, const std::string &v) { return "SET " + oid(suffix) + " STRING \"" + v + "\""; }

// Gives each test its own simulator and a box whose cards are already scanned and whose port
// entries are built. The log is cleared as the last step, so a test sees only the requests it
// causes itself.
class VoiceCards : public ::testing::Test {
protected:
    // A failed ASSERT here returns from start() alone. Called from SetUp, it makes googletest skip
    // the test body but still run TearDown, which must therefore cope with a box that was never
    // made.
    void start(const std::vector<std::string> &args = {})
    {
        ui_records_clear();
        // 300000 microseconds is 0.3 s, which keeps an unanswered request short. Without retries a
        // request is sent once, so it cannot appear twice in the log the tests compare exactly.
        snmp_timing().work_timeout_us = 300000;
        snmp_timing().work_retries = 0;
        ASSERT_EQ(sim_start(&sim, "am3440-voice", args), 0);
        // sim.host is read only after sim_start has succeeded.
        DeviceConfig config = test_v1_config(sim.host);
        box = AM_New_Box(nullptr, &config);
        ASSERT_NE(box, nullptr);
        current_box = box;
        // The rescan has to come before the loop: it provides the cards whose builders then make
        // the port entries that entry() walks. A card type without a builder counts as success.
        ASSERT_EQ(am3440_rescan_cards(box), 0);
        for (Card *c = box->cards; c; c = c->next)
            ASSERT_EQ(c->card_type->builder ? c->card_type->builder(box, c) : 0, 0) << c->card_type->name;
        ASSERT_TRUE(ui_records().empty()) << ui_messages();
        // The view points at the fixture's controls, so dialogs opened one after another in a test
        // share the same maps, and what one leaves there is still present when the next opens.
        view = fake_dialog_view(&controls);
        sim_clear_log(&sim);
    }
    void SetUp() override { start(); }
    void TearDown() override
    {
        // The global is cleared before the box is freed, so it never points at a freed box.
        current_box = nullptr;
        if (box)
            free_box(box);
        box = nullptr;
        sim_stop(&sim);
        // The timing settings are not part of the fixture, so the short timeout would otherwise
        // carry over into later tests.
        snmp_timing_defaults();
    }
    // Finds a card by its slot number, not by its place in the list, and returns null when no card
    // has that slot.
    Card *card(int slot)
    {
        for (Card *c = box->cards; c; c = c->next)
            if (c->slot == slot)
                return c;
        return nullptr;
    }
    // The index counts from 0 while ports count from 1, so entry(2, 4) is port 5 of the card in
    // slot 2. The slot must hold a card, since the result of card() is used unchecked; an index
    // past the end gives null.
    HsEntry *entry(int slot, int index)
    {
        HsEntry *e = card(slot)->entries;
        for (int i = 0; e && i < index; ++i)
            e = e->next;
        return e;
    }
    SimProcess sim;
    Box *box = nullptr;
    FakeControls controls;
    DialogView view;
};

TEST_F(VoiceCards, PopupsAreInstalledOnCardsAndPorts)
{
    EXPECT_EQ(card(1)->popup, em_card_popup);
    EXPECT_EQ(card(2)->popup, fxs_card_popup);
    EXPECT_EQ(card(3)->popup, fxo_card_popup);
    EXPECT_EQ(card(4)->popup, mag_card_popup);
    EXPECT_EQ(entry(1, 7)->popup, em_port_popup);
    EXPECT_EQ(entry(2, 11)->popup, fxs_port_popup);
    EXPECT_EQ(entry(3, 0)->popup, fxo_port_popup);
    EXPECT_EQ(entry(4, 0)->popup, mag_port_popup);
}

// 2-Wire/900 to 4-Wire: the impedance alone first, then one SET of the
// changed columns against the device's values read before it.
TEST_F(VoiceCards, EmCardWritesImpedanceBeforeFourWire)
{
    CardDialogContext context = {};
    context.card = card(1);
    ColumnDialogRun run = column_dialog_card_run(&em_card_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    // Opening reads exactly these seven columns, in this order; column 6 is not asked for.
    EXPECT_EQ(sim_log_brief(&sim), (std::vector<std::string>{
                                       "GET " + oid("12.5.1.2.1"), "GET " + oid("12.5.1.3.1"), "GET " + oid("12.5.1.4.1"),
                                       "GET " + oid("12.5.1.5.1"), "GET " + oid("12.5.1.7.1"), "GET " + oid("12.5.1.8.1"),
                                       "GET " + oid("12.5.1.9.1")}));
    EXPECT_EQ(controls.texts[card_text_id(2)], "A");
    EXPECT_EQ(controls.texts[card_text_id(9)], "on hook");
    // The list index is one less than the column's value: choosing index 3 further down is written
    // as 4.
    EXPECT_EQ(controls.list_index[IDC_EM_SIGNALING], 1);
    EXPECT_EQ(controls.enabled[card_radio_id(4, 1)], 1);
    // The user picks 4-Wire: 600 ohm gets checked, the pair disabled.
    choose(controls, {card_radio_id(3, 1), card_radio_id(3, 2)}, card_radio_id(3, 2));
    // choose() only changes the map, so the test has to call the two hooks itself to make the
    // dialog react to the new choice.
    em_card_dialog.update_controls(&run, &view);
    em_card_dialog.command(&run, &view, card_radio_id(3, 2), 0);
    EXPECT_EQ(controls.checks[card_radio_id(4, 2)], 1);
    EXPECT_EQ(controls.enabled[card_radio_id(4, 1)], 0);
    controls.list_index[IDC_EM_SIGNALING] = 3;
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    // Column 4 appears twice with the same value: first alone, then among the changed columns 3, 4
    // and 5. The second write still includes it because its changes are measured from the values
    // read before the first.
    EXPECT_EQ(sim_log_brief(&sim, "SET"),
              (std::vector<std::string>{set_int("12.5.1.4.1", 2), set_int("12.5.1.3.1", 2), set_int("12.5.1.4.1", 2),
                                        set_int("12.5.1.5.1", 4)}));
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

// The reverse: 900 ohm on a 4-Wire card sends the line alone first; a
// failing first write ends the OK.
TEST_F(VoiceCards, EmCardWritesLineBeforeNineHundredAndStopsOnFirstFailure)
{
    CardDialogContext context = {};
    // This card is already 4-Wire, which is why the 900 ohm button starts disabled.
    context.card = card(8);
    ColumnDialogRun run = column_dialog_card_run(&em_card_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(controls.enabled[card_radio_id(4, 1)], 0);
    // Both choices go straight into the map, past the disabled state, and no hook runs in between,
    // so the OK handler sees 2-Wire and 900 ohm together.
    choose(controls, {card_radio_id(3, 1), card_radio_id(3, 2)}, card_radio_id(3, 1));
    choose(controls, {card_radio_id(4, 1), card_radio_id(4, 2)}, card_radio_id(4, 1));
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(sim_log_brief(&sim, "SET"),
              (std::vector<std::string>{set_int("12.5.1.3.8", 1), set_int("12.5.1.3.8", 1), set_int("12.5.1.4.8", 1)}));

    // The first OK left the card at 2-Wire and 900 ohm, so going back to 4-Wire must start with
    // the impedance, the very write that now fails. With on=set the fault leaves reads of that
    // column alone.
    sim_set_faults(&sim, {"error P.12.5.1.4.8 genErr on=set"});
    choose(controls, {card_radio_id(3, 1), card_radio_id(3, 2)}, card_radio_id(3, 2));
    em_card_dialog.command(&run, &view, card_radio_id(3, 2), 0);
    sim_clear_log(&sim);
    ui_records_clear();
    // The result is 1 here just as after a success; the failure shows only in the single message
    // and in the line write that was not sent.
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{set_int("12.5.1.4.8", 2)}));
    EXPECT_EQ(ui_records().size(), 1u);
}

TEST_F(VoiceCards, FxsNotAvailableGroupsStayDisabledAndUnwritten)
{
    CardDialogContext context = {};
    context.card = card(2);
    ColumnDialogRun run = column_dialog_card_run(&fxs_card_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    // Neither button of group 8 is checked, so the device's value matches neither of them.
    EXPECT_EQ(controls.checks[card_radio_id(8, 1)] + controls.checks[card_radio_id(8, 2)], 0);
    EXPECT_EQ(controls.enabled[card_radio_id(8, 1)], 0);
    EXPECT_EQ(controls.enabled[card_radio_id(8, 2)], 0);
    EXPECT_EQ(controls.enabled[card_radio_id(9, 1)], 1);
    choose(controls, {card_radio_id(7, 1), card_radio_id(7, 2), card_radio_id(7, 3), card_radio_id(7, 4)},
           card_radio_id(7, 4));
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    // Only column 7 goes out. Column 8 has no checked button, and no value is made up for it.
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{set_int("13.1.1.7.2", 4)}));
}

// Any value read that matches neither button of a metering or pulse pair
// leaves both buttons unchecked and disabled, not only 3.
TEST(VoiceCardPairs, AValueOfNeitherButtonDisablesThePair)
{
    struct Case {
        const ColumnDialog *dialog;
        std::vector<int> columns;
    } dialogs[] = {{&fxs_card_dialog, {8, 9, 10}}, {&fxo_card_dialog, {8, 9}}};
    for (const Case &d : dialogs)
        for (int32_t value : {0, 1, 2, 3, 4, 255, -1}) {
            // Fresh controls for every value keep a check or enabled state of the previous round
            // from hiding a mistake in this one.
            FakeControls controls;
            DialogView view = fake_dialog_view(&controls);
            // The array is indexed by column number, so column 8 is values[8].
            int32_t values[CARD_COLUMN_VALUES] = {};
            for (int c : d.columns)
                values[c] = value;
            // The run is filled by hand with just the dialog and its values; showing them needs no
            // box and no device.
            ColumnDialogRun run = {};
            run.dialog = d.dialog;
            run.values = values;
            column_dialog_show(&run, &view);
            // The same number serves as the expected enabled state and as the expected count of
            // checked buttons: 2 gives 1 and 1, while 3 gives 0 and 0.
            const int available = value == 1 || value == 2;
            for (int c : d.columns) {
                EXPECT_EQ(controls.enabled[card_radio_id(c, 1)], available) << d.dialog->caption << " " << c << "=" << value;
                EXPECT_EQ(controls.enabled[card_radio_id(c, 2)], available) << d.dialog->caption << " " << c << "=" << value;
                EXPECT_EQ(controls.checks[card_radio_id(c, 1)] + controls.checks[card_radio_id(c, 2)], available)
                    << d.dialog->caption << " " << c << "=" << value;
            }
        }
}

TEST_F(VoiceCards, PortRangeIsCheckedBeforeGains)
{
    PortDialogContext context = {};
    context.entry = entry(2, 4);
    ColumnDialogRun run = column_dialog_port_run(&fxs_gain_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(controls.texts[IDC_VOICE_FROM], "05");
    EXPECT_EQ(controls.texts[IDC_VOICE_RX_GAIN], "-3.0");
    // The first row also carries an invalid gain of 99, yet only the range message may appear. The
    // third starts at the valid port 12 and runs one past it. In the last row the range is good,
    // so the gain check is reached.
    struct Range {
        const char *from, *through, *tx, *message;
    } cases[] = {
        {"5", "3", "99", "Invalid port range 5 through 3.  Please correct or cancel."},
        {"0", "3", "0", "Invalid port range 0 through 3.  Please correct or cancel."},
        {"12", "13", "0", "Invalid port range 12 through 13.  Please correct or cancel."},
        {"1", "2", "3.5", "Tx Gain invalid.  Please correct or cancel."},
    };
    sim_clear_log(&sim);
    for (const Range &c : cases) {
        ui_records_clear();
        controls.texts[IDC_VOICE_FROM] = c.from;
        controls.texts[IDC_VOICE_THROUGH] = c.through;
        controls.texts[IDC_VOICE_TX_GAIN] = c.tx;
        EXPECT_EQ(column_dialog_ok(&run, &view), DIALOG_STAY_OPEN);
        EXPECT_EQ(shown(), c.message);
    }
    // The log is looked at without a filter: a refused input must cause no reads either.
    EXPECT_TRUE(sim_log_brief(&sim).empty());

    // A valid range: one SET per port of PLAR (INTEGER) and the gains (OCTET
    // STRING), without reading the ports first.
    controls.texts[IDC_VOICE_FROM] = "11";
    controls.texts[IDC_VOICE_THROUGH] = "12";
    controls.texts[IDC_VOICE_TX_GAIN] = " +2.5";
    choose(controls, {card_radio_id(3, 1), card_radio_id(3, 2)}, card_radio_id(3, 2));
    ui_records_clear();
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    // The typed " +2.5" goes out as "2.5". The Rx gain was not edited, but the "-3.0" read from
    // port 5 when the dialog opened is still written to both ports.
    EXPECT_EQ(sim_log_brief(&sim), (std::vector<std::string>{
                                       set_int("13.3.1.3.2.11", 2), set_str("13.3.1.4.2.11", "2.5"),
                                       set_str("13.3.1.5.2.11", "-3.0"), set_int("13.3.1.3.2.12", 2),
                                       set_str("13.3.1.4.2.12", "2.5"), set_str("13.3.1.5.2.12", "-3.0")}));
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

// FXO ports 4..12 of the profile have no level: the range from port 1 sends
// the level to port 4 too, which refuses it and ends the range there.
TEST_F(VoiceCards, FxoRangeStopsAtThePortWithoutLevel)
{
    PortDialogContext context = {};
    context.entry = entry(3, 0);
    ColumnDialogRun run = column_dialog_port_run(&fxo_gain_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    ASSERT_EQ(controls.lists[IDC_FXO_LEVEL].size(), 29u);
    EXPECT_STREQ(controls.lists[IDC_FXO_LEVEL][0].text, "-19dB");
    // The list begins at -19dB and the column holds the level without its sign, so index i stands
    // for 19 + i: the device's 25 selects index 6, and index 2 is written as 21.
    EXPECT_EQ(controls.list_index[IDC_FXO_LEVEL], 25 - 19);
    EXPECT_EQ(controls.texts[IDC_FXO_DETECTED], "-30dB");
    controls.list_index[IDC_FXO_LEVEL] = 2;  // -21dB
    controls.texts[IDC_VOICE_THROUGH] = "5";
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    std::vector<std::string> sets = sim_log_brief(&sim, "SET");
    // Three columns for each of ports 1 to 4 make 12 lines, so each port's level is at index 0, 3,
    // 6 or 9. The refused request to port 4 is logged as well; going on to port 5 would make 15.
    ASSERT_EQ(sets.size(), 12u);
    EXPECT_EQ(sets[0], set_int("16.3.1.3.3.1", 21));
    EXPECT_EQ(sets[9], set_int("16.3.1.3.3.4", 21));
    EXPECT_EQ(sets[6], set_int("16.3.1.3.3.3", 21));
    // Only the last message is compared, which allows for other reports of the failure before it.
    EXPECT_EQ(ui_records().back().text, "Failure applying settings to port 4.  Aborting.");

    // Opened on a port without a level: "N/A", disabled, column 3 omitted.
    PortDialogContext context2 = {};
    context2.entry = entry(3, 5);
    ColumnDialogRun run2 = column_dialog_port_run(&fxo_gain_dialog, box, &context2);
    ASSERT_EQ(column_dialog_open(&run2, &view), 0);
    ASSERT_EQ(controls.lists[IDC_FXO_LEVEL].size(), 1u);
    EXPECT_STREQ(controls.lists[IDC_FXO_LEVEL][0].text, "N/A");
    EXPECT_EQ(controls.enabled[IDC_FXO_LEVEL], 0);
    EXPECT_EQ(controls.texts[IDC_FXO_DETECTED], "N/A");
    sim_clear_log(&sim);
    ui_records_clear();
    EXPECT_EQ(column_dialog_ok(&run2, &view), 1);
    // Port 6 gets its two gains only. The lone "N/A" entry must not be taken for a level and
    // written to column 3.
    EXPECT_EQ(sim_log_brief(&sim, "SET"),
              (std::vector<std::string>{set_str("16.3.1.5.3.6", "0.0"), set_str("16.3.1.6.3.6", "0.0")}));
}

TEST_F(VoiceCards, MagnetoCardWritesAllFiveColumnsAndPortsOnlyChangedPlar)
{
    CardDialogContext context = {};
    context.card = card(4);
    ColumnDialogRun run = column_dialog_card_run(&mag_card_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(controls.texts[card_text_id(2)], "Ring Across L1 and L2");
    EXPECT_EQ(controls.texts[card_text_id(5)], "1.5");
    EXPECT_EQ(controls.texts[card_text_id(6)], "-2.0");
    controls.texts[card_text_id(5)] = "11";
    sim_clear_log(&sim);
    // The refused gain leaves the dialog open, so the same run takes the corrected text and a
    // second OK.
    EXPECT_EQ(column_dialog_ok(&run, &view), DIALOG_STAY_OPEN);
    EXPECT_EQ(shown(), "Tx Gain invalid.  Please correct or cancel.");
    controls.texts[card_text_id(5)] = "10";
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    // Just one gain was edited, yet columns 3 to 7 are all written. The unfiltered log also shows
    // that nothing is read beforehand.
    EXPECT_EQ(sim_log_brief(&sim), (std::vector<std::string>{set_int("17.1.1.3.4", 1), set_int("17.1.1.4.4", 2),
                                                             set_str("17.1.1.5.4", "10.0"),
                                                             set_str("17.1.1.6.4", "-2.0"), set_int("17.1.1.7.4", 1)}));

    PortDialogContext port_context = {};
    port_context.entry = entry(4, 0);
    ColumnDialogRun port_run = column_dialog_port_run(&mag_port_dialog, box, &port_context);
    ASSERT_EQ(column_dialog_open(&port_run, &view), 0);
    // Port 2 already has PLAR On.
    ASSERT_EQ(sim_set_faults(&sim, {"value P.17.3.1.3.4.2 integer 2"}), 0);
    // Port 2's value was changed after the dialog opened on port 1, so it can be skipped only if
    // OK reads each port's own value instead of relying on what was shown at opening.
    choose(controls, {card_radio_id(3, 1), card_radio_id(3, 2)}, card_radio_id(3, 2));
    controls.texts[IDC_VOICE_THROUGH] = "3";
    sim_clear_log(&sim);
    ui_records_clear();
    EXPECT_EQ(column_dialog_ok(&port_run, &view), 1);
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{set_int("17.3.1.3.4.1", 2), set_int("17.3.1.3.4.3", 2)}));
}

TEST_F(VoiceCards, PortReadersRefuseWrongTypes)
{
    VoicePortConfig config = {};
    // A good read comes first, so the refusals that follow can be put down to the faults.
    ASSERT_EQ(get_em_port_config(box, 1, 1, &config), 0);
    EXPECT_STREQ(config.tx_gain, "0.0");
    sim_set_faults(&sim, {"wrongtype P.12.6.1.5.1.1"});
    ui_records_clear();
    EXPECT_EQ(get_em_port_config(box, 1, 1, &config), 1);
    EXPECT_EQ(shown(), "get_em_port_config(), device did not return all parameters");
    sim_set_faults(&sim, {"wrongtype P.13.3.1.3.2.1"});
    ui_records_clear();
    EXPECT_EQ(get_fxs_port_config(box, 2, 1, &config), 1);
    EXPECT_EQ(shown(), "get_fxs_port_config(), device did not return all parameters");
    sim_set_faults(&sim, {"rename P.17.1.1.2.4 P.17.1.1.2.9"});
    MagCardConfig mag = {};
    ui_records_clear();
    EXPECT_EQ(get_mag_all_config(box, 4, &mag), 1);
    EXPECT_EQ(shown(), "get_mag_all_config(), device did not return all parameters");
}

TEST_F(VoiceCards, SignalingReadsOnlyTheStatesOfEachCard)
{
    // The counts are states times four bits: FXS reads 8 states, FXO 5 and Magneto 10. States are
    // numbered from 1, so a skipped state of 0 means that none is left out.
    struct Shape {
        int (*reader)(Box *, int, uint8_t *);
        int slot;
        const char *branch;
        size_t count;
        int skipped_state;
    } shapes[] = {
        {get_fxs_signaling, 2, "13", 32, 7},
        {get_fxo_signaling, 3, "16", 20, 4},
        {get_mag_signaling, 4, "17", 40, 0},
    };
    for (const Shape &s : shapes) {
        sim_clear_log(&sim);
        uint8_t cells[SIGNALING_CELLS];
        ASSERT_EQ(s.reader(box, s.slot, cells), 0);
        std::vector<std::string> log = sim_log_brief(&sim);
        ASSERT_EQ(log.size(), s.count) << s.branch;
        std::string prefix = "GET " + oid(std::string(s.branch) + ".2.1.4." + std::to_string(s.slot) + ".");
        EXPECT_EQ(log[0], prefix + "1.1");
        EXPECT_EQ(log[1], prefix + "1.2");
        for (const std::string &line : log)
            EXPECT_EQ(line.find(prefix + std::to_string(s.skipped_state) + "."), std::string::npos) << line;
        // Cells lie in state order with four bits each, at (state - 1) * 4 + bit - 1. State 2, bit
        // 1 is therefore cell 4, and the first bit of state 7 is cell 24.
        EXPECT_EQ(cells[4], 1);   // OFF HOOK 1111
        EXPECT_EQ(cells[0], 0);   // ON HOOK 0101
        EXPECT_EQ(cells[1], 1);
    }
    uint8_t cells[SIGNALING_CELLS];
    ASSERT_EQ(get_fxs_signaling(box, 2, cells), 0);
    EXPECT_EQ(cells[24], SIGNALING_UNREAD);  // state 7 is never read
}

TEST_F(VoiceCards, SignalingOkWritesChangedCellsInStateOrder)
{
    CardDialogContext context = {};
    context.card = card(2);
    ColumnDialogRun run = column_dialog_card_run(&fxs_signaling_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(controls.texts[1101], "0");
    EXPECT_EQ(controls.texts[1117], "?");
    EXPECT_EQ(controls.texts[1022], "0");  // fixed PLAR OFF HOOK shows its cell
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);  // nothing changed
    EXPECT_TRUE(sim_log_brief(&sim, "SET").empty());

    // Clicks on a fixed cell and on an unused one are mixed in with the real edits; neither may
    // change its text or add a SET.
    fxs_signaling_dialog.command(&run, &view, 1022, 0);  // fixed: no change
    fxs_signaling_dialog.command(&run, &view, 1117, 0);  // OOS-ALARM: no change
    fxs_signaling_dialog.command(&run, &view, 1110, 0);  // RING ON bit B 1 -> *
    fxs_signaling_dialog.command(&run, &view, 1101, 0);  // ON HOOK bit A 0 -> 1
    EXPECT_EQ(controls.texts[1110], "*");
    EXPECT_EQ(controls.texts[1101], "1");
    EXPECT_EQ(controls.texts[1117], "?");
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    // RING ON was clicked before ON HOOK, but state 1 is written before state 5: the order follows
    // the states, not the clicks. The "*" is sent as 2.
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{set_int("13.2.1.4.2.1.1", 1), set_int("13.2.1.4.2.5.2", 2)}));

    // A failure at the second SET stops there; the first stays written.
    fxs_signaling_dialog.command(&run, &view, 1105, 0);  // OFF HOOK A 1 -> 0
    fxs_signaling_dialog.command(&run, &view, 1113, 0);  // BATT-REV A 0 -> 1
    fxs_signaling_dialog.command(&run, &view, 1125, 0);  // TIP-OPEN A 0 -> 1
    // The fault names state 6 without a bit, so it covers that whole state. Of the three edits the
    // first is written, the second is refused and the third is not sent.
    sim_set_faults(&sim, {"error P.13.2.1.4.2.6 genErr on=set"});
    sim_clear_log(&sim);
    ui_records_clear();
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{set_int("13.2.1.4.2.2.1", 0), set_int("13.2.1.4.2.6.1", 1)}));
    EXPECT_EQ(ui_records().size(), 1u);
}

// A short answer at opening leaves cells at "?"; when the re-read at OK
// returns them, they are not written back as 255.
TEST_F(VoiceCards, SignalingNeverWritesCellsItDidNotRead)
{
    CardDialogContext context = {};
    context.card = card(4);
    ColumnDialogRun run = column_dialog_card_run(&mag_signaling_dialog, box, &context);
    // Set before opening, the fault cuts that first answer to six cells, so controls 1101 to 1106
    // are filled and 1107 onward stay unread. With count=1 it is used up by the time OK reads
    // again.
    sim_set_faults(&sim, {"truncate P.17.2.1.4.4 6 count=1"});
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(controls.texts[1106], "1");
    EXPECT_EQ(controls.texts[1107], "?");
    EXPECT_EQ(controls.texts[1140], "?");
    mag_signaling_dialog.command(&run, &view, 1107, 0);  // "?" -> 0, a real edit
    mag_signaling_dialog.command(&run, &view, 1101, 0);  // 0 -> 1
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    // Control 1107 is cell 6, that is state 2, bit 3. It was edited and so is written; the unread
    // cells after it still hold 255, differ from the re-read values, and must be left out.
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{set_int("17.2.1.4.4.1.1", 1), set_int("17.2.1.4.4.2.3", 0)}));
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

}  // namespace
