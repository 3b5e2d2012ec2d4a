// The SDH configuration dialogs against tarvo-sim over UDP (profile
// o9400r): each dialog's read on opening, changed-only writes in ascending
// port order, refusals with their texts, the trace writers' varbind lists,
// the mapping-mode and granularity structure changes with the views told,
// all through the card-module engine with a fake set of controls.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "backends/o9400/o9400.h"
#include "core/clock.h"
#include "sdh/tests/sdh_sim_fixture.h"
#include "shell/device_config.h"

namespace {

using namespace sdh_test;

// Walks a sibling list and adds up its leaves recursively. A node with children counts only
// through them; a childless node counts 1 if is_path is set and 0 otherwise. Passing an entry
// therefore also counts the siblings after it, and null gives 0.
int leaf_count(HsEntry *e)
{
    int n = 0;
    for (; e; e = e->next)
        n += e->child ? leaf_count(e->child) : (e->is_path ? 1 : 0);
    return n;
}

// Starts the simulator on one profile for each test. SetUp calls profile() after construction,
// when virtual dispatch reaches the derived class, so a subclass changes the device simply by
// overriding it.
class SdhConfigSim : public SdhSimTest {
protected:
    virtual const char *profile() { return "o9400r"; }
    void SetUp() override { open(profile()); }
    // The XCU in OID slot 1 (card code 252), or null.
    Card *xcu1()
    {
        Card *xcu = nullptr;
        for (Card *c = box->cards; c; c = c->next)
            if (c->registered == 252 && c->slot == 1)
                xcu = c;
        return xcu;
    }
    // Looks at the card's top-level entries alone and returns the first with this port number, or
    // null. Paths and channels below a port are reached from the result through child.
    HsEntry *port_entry(Card *card, int port)
    {
        for (HsEntry *e = card->entries; e; e = e->next)
            if (e->port == port)
                return e;
        return nullptr;
    }
    // The E3/T3 and FOM7 trace dialogs serve J1 and J2 paths with one text
    // each for a bad expected and a bad transmitted message; nothing is sent.
    void expect_j1_j2_length_messages(const ColumnDialog *dialog, HsEntry *path)
    {
        // Callers run this helper twice in one test, so it starts from empty controls; texts and
        // checks of the previous dialog would otherwise carry over.
        controls = FakeControls();
        ColumnDialogRun run = port_run(dialog, path);
        ASSERT_EQ(0, column_dialog_open(&run, &view));
        // Mode 2 is forced because its limit is 15 characters, which makes both the empty and the
        // 16-character text wrong. The path's own mode may be the NULL mode, where the limit is 0.
        for (int m : {1, 2, 4})
            controls.checks[IDC_TRACE_MODE_N(m)] = m == 2;
        struct Case {
            const char *expected, *tx, *message;
        } cases[] = {
            {"", "TX", "Exp J1/J2 Msg invalid size.  Should be 1 to 15 characters.  Please correct or cancel."},
            {"0123456789abcdef", "TX",
             "Exp J1/J2 Msg invalid size.  Should be 1 to 15 characters.  Please correct or cancel."},
            {"EXP", "", "Tx J1/J2 Msg invalid size.  Should be 1 to 15 characters.  Please correct or cancel."},
            {"EXP", "0123456789abcdef",
             "Tx J1/J2 Msg invalid size.  Should be 1 to 15 characters.  Please correct or cancel."},
        };
        sim_clear_log(&sim);
        for (const Case &c : cases) {
            // The comparison below is for the exact text, so the message of the previous case must
            // be gone first.
            ui_records_clear();
            controls.texts[IDC_TRACE_EXP] = c.expected;
            controls.texts[IDC_TRACE_TX] = c.tx;
            // The expected text is good in the last two cases, so the refusal there can come only
            // from the transmitted text. A refused OK leaves the dialog open, which lets the same
            // run be used for every case.
            EXPECT_EQ(DIALOG_STAY_OPEN, column_dialog_ok(&run, &view)) << path->label;
            EXPECT_EQ("show_message: " + std::string(c.message) + "\n", ui_messages()) << path->label;
        }
        EXPECT_TRUE(sets().empty());
    }
};

TEST_F(SdhConfigSim, E1TraceWriterSendsFiveVarbindsInOrder)
{
    E1T1TraceRecord r = {};
    r.trace_mode = 1;
    snprintf(r.expected, sizeof r.expected, "abc");
    snprintf(r.tx, sizeof r.tx, "def");
    // The writer sends label codes exactly as the record holds them: 2 goes out as 2 and 8 as 8.
    // The offset of 1 between label and code belongs to the dialog, where label 7 becomes code 8.
    r.expected_label = 2;
    r.tx_label = 8;
    ASSERT_EQ(0, set_hde1t1_siglabel(box, 3, 3, 2, &r));
    // Both texts are sent although mode 1 has a text limit of 0. Column 8 is absent because it
    // holds the received label, which is read and never written here.
    std::vector<std::string> expect = {
        "SET " + o("3.1.2.1.3.3.2") + " INTEGER 1",     "SET " + o("3.1.2.1.4.3.2") + " STRING \"abc\"",
        "SET " + o("3.1.2.1.5.3.2") + " STRING \"def\"", "SET " + o("3.1.2.1.7.3.2") + " INTEGER 2",
        "SET " + o("3.1.2.1.9.3.2") + " INTEGER 8"};
    EXPECT_EQ(expect, sets());
}

TEST_F(SdhConfigSim, TraceReaderWantsEveryColumn)
{
    E1T1TraceRecord r = {};
    ASSERT_EQ(0, get_hde1t1_siglabel(box, 3, 3, 1, &r));
    EXPECT_EQ(2, r.trace_mode);
    EXPECT_STREQ("EXP-1", r.expected);
    EXPECT_STREQ("RX-1", r.rx);
    // This is the raw code. The trace dialog shows code 6 as label 5, one lower.
    EXPECT_EQ(6, r.rx_label);
    // Under SNMPv1 a missing instance is the agent's noSuchName: reported once.
    sim_set_faults(&sim, {"missing P.3.1.2.1.8.3.1"});
    EXPECT_EQ(1, get_hde1t1_siglabel(box, 3, 3, 1, &r));
    EXPECT_EQ(1u, ui_records().size()) << ui_messages();
    ui_records_clear();
    // Here the column does come back, but with a type other than the string that is wanted. The
    // reader fails just as for a missing column, with a message about the incomplete parameters.
    sim_set_faults(&sim, {"wrongtype P.3.1.2.1.4.3.1"});
    EXPECT_EQ(1, get_hde1t1_siglabel(box, 3, 3, 1, &r));
    EXPECT_NE(std::string::npos, ui_messages().find("did not return all parameters"));
}

// Line interface over ports 1..3, port 2 refused: port 1 written, the
// message names port 2, port 3 is never touched; ports left unchanged send
// nothing.
TEST_F(SdhConfigSim, LineInterfaceRangeStopsAtTheFirstFailure)
{
    Card *e1 = slot(3);
    ASSERT_NE(nullptr, e1);
    ColumnDialogRun run = port_run(&e1_line_interface_dialog, port_entry(e1, 1));
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ(1, controls.checks[sdh_radio_id(3, 1)]);
    // The range starts out as the clicked port, in two digits. Typing 03 in the other field is
    // then enough to cover ports 1 to 3.
    EXPECT_EQ("01", controls.texts[IDC_SDH_FROM]);
    sim_clear_log(&sim);
    // The fault applies to SET requests only, so reading port 2 still works and its change is
    // detected before the write is refused.
    sim_set_faults(&sim, {"error P.3.1.1.1.3.3.2 wrongValue on=set"});
    // The fake controls do not behave as a radio group, so the old choice has to be unchecked by
    // hand along with checking the new one.
    controls.checks[sdh_radio_id(3, 1)] = 0;
    controls.checks[sdh_radio_id(3, 2)] = 1;
    controls.texts[IDC_SDH_THROUGH] = "03";
    // A refused write does not keep the dialog open: OK returns 1 here, whereas invalid input
    // returns DIALOG_STAY_OPEN. Port 1 keeps its new value, as nothing is sent to restore it.
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    // The refused request for port 2 appears in the log too. What proves the stop is that port 3
    // is absent.
    std::vector<std::string> expect = {"SET " + o("3.1.1.1.3.3.1") + " INTEGER 2",
                                       "SET " + o("3.1.1.1.3.3.2") + " INTEGER 2"};
    EXPECT_EQ(expect, sets());
    EXPECT_NE(std::string::npos, ui_messages().find("Failure applying settings to port 2.  Aborting."));
}

TEST_F(SdhConfigSim, RangeRefusalNamesTheLimitsAndWritesNothing)
{
    Card *e1 = slot(3);
    ColumnDialogRun run = port_run(&rdi_mode_dialog[0], port_entry(e1, 1));
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    // A different radio is chosen so that there is something to write. With an unchanged dialog
    // the empty SET list at the end would prove nothing about the range check.
    controls.checks[sdh_radio_id(3, 1)] = 0;
    controls.checks[sdh_radio_id(3, 2)] = 1;
    // One range starts below the first port, one ends above the last, and one is reversed. The
    // reversed range gets the same message naming the limits.
    for (auto range : {std::make_pair("0", "3"), std::make_pair("1", "22"), std::make_pair("5", "3")}) {
        ui_records_clear();
        controls.texts[IDC_SDH_FROM] = range.first;
        controls.texts[IDC_SDH_THROUGH] = range.second;
        EXPECT_EQ(DIALOG_STAY_OPEN, column_dialog_ok(&run, &view));
        EXPECT_NE(std::string::npos, ui_messages().find("Invalid port range.  Limit is 1 - 21.")) << ui_messages();
    }
    EXPECT_TRUE(sets().empty());
}

TEST_F(SdhConfigSim, TraceDialogChecksLengthsAndWritesTheRange)
{
    Card *e1 = slot(3);
    ColumnDialogRun run = port_run(&e1t1_trace_dialog[0], port_entry(e1, 2));
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ(1, controls.checks[IDC_TRACE_MODE_N(2)]);
    EXPECT_EQ("1 - 15 chars", controls.texts[IDC_TRACE_HINT]);
    EXPECT_EQ(15, controls.limits[IDC_TRACE_EXP]);
    EXPECT_EQ(8u, controls.lists[IDC_TRACE_EXP_LABEL].size());
    EXPECT_EQ(2, controls.list_index[IDC_TRACE_EXP_LABEL]);  // code 3 = label 2
    EXPECT_EQ("5 (Extended Signal Label)", controls.texts[IDC_TRACE_RX_LABEL]);  // code 6
    sim_clear_log(&sim);
    // Setting the fake text directly bypasses the edit limit of 15, so the length check made by OK
    // itself is what refuses these 16 characters.
    controls.texts[IDC_TRACE_EXP] = std::string(16, 'a');
    EXPECT_EQ(DIALOG_STAY_OPEN, column_dialog_ok(&run, &view));
    EXPECT_NE(std::string::npos,
              ui_messages().find("Expected J2 Msg invalid size.  Should be 1 to 15 characters.  Please correct or cancel."));
    controls.texts[IDC_TRACE_EXP] = "";
    EXPECT_EQ(DIALOG_STAY_OPEN, column_dialog_ok(&run, &view));
    EXPECT_TRUE(sets().empty());
    controls.texts[IDC_TRACE_EXP] = "NEW";
    controls.list_index[IDC_TRACE_TX_LABEL] = 7;  // label 7, code 8
    controls.texts[IDC_SDH_THROUGH] = "03";
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    std::vector<std::string> s = sets();
    // Each port gets five varbinds, in column order 3, 4, 5, 7, 9. Ports 2 and 3 make ten: entries
    // 0 to 4 belong to port 2 and entry 5 is the mode of port 3.
    ASSERT_EQ(10u, s.size());
    EXPECT_EQ("SET " + o("3.1.2.1.4.3.2") + " STRING \"NEW\"", s[1]);
    EXPECT_EQ("SET " + o("3.1.2.1.9.3.2") + " INTEGER 8", s[4]);
    EXPECT_EQ("SET " + o("3.1.2.1.3.3.3") + " INTEGER 2", s[5]);
}

TEST_F(SdhConfigSim, TpsgCardBaseWritesTheTypeOnly)
{
    Card *e1 = slot(3);
    ColumnDialogRun run = card_run(&e1t1_tpsg_mode_dialog[0][0], e1);
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ(1, controls.checks[sdh_radio_id(4, 3)]);
    EXPECT_EQ("working", controls.texts[IDC_SDH_ACTIVE]);
    EXPECT_EQ("sync-ok", controls.texts[IDC_SDH_STATUS]);
    controls.checks[sdh_radio_id(4, 3)] = 0;
    controls.checks[sdh_radio_id(4, 2)] = 1;
    // The second group is changed as well, yet only the type in column 4 is expected below. This
    // is what tells a card-based setup from one that also writes the other group.
    controls.checks[sdh_radio_id(5, 1)] = 0;
    controls.checks[sdh_radio_id(5, 2)] = 1;
    sim_clear_log(&sim);
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    std::vector<std::string> expect = {"SET " + o("3.1.4.1.4.3") + " INTEGER 2"};
    EXPECT_EQ(expect, sets());
}

TEST_F(SdhConfigSim, LiuWritesBothEvenWhenTheFirstFails)
{
    Card *e1 = slot(3);
    // No radio is touched before OK, and still two SETs are expected. This dialog writes both LIU
    // settings each time instead of comparing them with what was read.
    ColumnDialogRun run = card_run(&liu_highz_dialog[0], e1);
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    sim_set_faults(&sim, {"error P.3.1.8.1.3.3 wrongValue on=set"});
    sim_clear_log(&sim);
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    EXPECT_EQ(2u, sets().size());
    EXPECT_NE(std::string::npos, ui_messages().find("Failure applying settings to card 3, LIU#1."));
    // The second message shows that LIU 2 is still attempted after LIU 1 is refused. That differs
    // from the port ranges, which stop at the first failure.
    EXPECT_NE(std::string::npos, ui_messages().find("Failure applying settings to card 3, LIU#2."));
}

TEST_F(SdhConfigSim, CustomerInfoLimitAndRange)
{
    Card *e1 = slot(3);
    ColumnDialogRun run = port_run(&customer_info_dialog[0][0], port_entry(e1, 4));
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ("19 Characters Max", controls.texts[IDC_SDH_LIMIT]);
    EXPECT_EQ(19, controls.limits[IDC_SDH_TEXT]);
    // The dialog was opened on port 4, so entering 05 as the end makes the range 4 to 5 and gives
    // one SET for each port.
    controls.texts[IDC_SDH_TEXT] = "Customer A";
    controls.texts[IDC_SDH_THROUGH] = "05";
    sim_clear_log(&sim);
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    std::vector<std::string> expect = {"SET " + o("3.1.3.1.3.3.4") + " STRING \"Customer A\"",
                                       "SET " + o("3.1.3.1.3.3.5") + " STRING \"Customer A\""};
    EXPECT_EQ(expect, sets());
}

// The overhead writers per mode: NULL mode writes the mode only on the line
// overhead, and the mode and both C2 labels on the path overhead; the
// single-byte mode writes the bytes.
TEST_F(SdhConfigSim, OverheadWritersPerMode)
{
    Card *stm = slot(1);
    ASSERT_NE(nullptr, stm);
    LineOverheadRecord line = {};
    ASSERT_EQ(0, get_line_overhead(box, stm, 1, &line));
    EXPECT_EQ(0x1c, line.rx_byte);
    // Only the mode is changed in the record that was read, so the bytes sent for mode 6 further
    // down are still the device's own: 26 is 0x1a and 27 is 0x1b.
    line.trace_mode = 1;
    sim_clear_log(&sim);
    ASSERT_EQ(0, set_line_overhead(box, stm, 1, &line));
    EXPECT_EQ(std::vector<std::string>{"SET " + o("2.2.1.1.3.1.1") + " INTEGER 1"}, sets());
    line.trace_mode = 6;
    sim_clear_log(&sim);
    ASSERT_EQ(0, set_line_overhead(box, stm, 1, &line));
    std::vector<std::string> expect = {"SET " + o("2.2.1.1.3.1.1") + " INTEGER 6",
                                       "SET " + o("2.2.1.1.7.1.1") + " INTEGER 26",
                                       "SET " + o("2.2.1.1.8.1.1") + " INTEGER 27"};
    EXPECT_EQ(expect, sets());
    HoPathOverheadRecord ho = {};
    ASSERT_EQ(0, get_ho_overhead(box, stm, 1, 1, 0, &ho));
    EXPECT_EQ(0x37, ho.rx_label);
    sim_clear_log(&sim);
    // The record is written back exactly as read and three SETs still go out. The writer does not
    // compare with the device; leaving out unchanged values is up to its caller.
    ASSERT_EQ(0, set_ho_overhead(box, stm, 1, 1, 0, &ho));
    expect = {"SET " + o("2.2.2.1.5.1.1.1.0") + " INTEGER 1", "SET " + o("2.2.2.1.9.1.1.1.0") + " INTEGER 2",
              "SET " + o("2.2.2.1.13.1.1.1.0") + " INTEGER 2"};
    EXPECT_EQ(expect, sets());
}

TEST_F(SdhConfigSim, LineOverheadDialogByteModeAndRadioReshow)
{
    Card *stm = slot(1);
    ColumnDialogRun run = port_run(&line_overhead_dialog[0], port_entry(stm, 1));
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ("EXP-J0", controls.texts[IDC_TRACE_EXP]);
    controls.texts[IDC_TRACE_EXP] = "typed";
    controls.checks[IDC_TRACE_MODE_N(2)] = 0;
    controls.checks[IDC_TRACE_MODE_N(6)] = 1;
    // Changing a fake check notifies nobody, so the command handler must be called by hand after
    // the checks are set. It reads them to learn the new mode.
    run.dialog->command(&run, &view, IDC_TRACE_MODE_N(6), 0);
    // Switching to the byte mode replaces the typed text with the device's byte in hex, 0x1a. The
    // E1 trace dialog differs: there a mode click leaves typed text alone.
    EXPECT_EQ("1a", controls.texts[IDC_TRACE_EXP]);
    EXPECT_EQ("0 - FF", controls.texts[IDC_TRACE_HINT2]);
    // Hex 100 is 256, one above the range. The expected field still holds a valid 1a, so the
    // message names the Tx field.
    controls.texts[IDC_TRACE_TX] = "100";
    sim_clear_log(&sim);
    EXPECT_EQ(DIALOG_STAY_OPEN, column_dialog_ok(&run, &view));
    EXPECT_NE(std::string::npos, ui_messages().find("Tx J0 Msg invalid.  Range is 0 - FF.  Please correct or cancel."));
    // The byte parser accepts the leading blank and the 0x prefix, so this is 255. The expected
    // byte, 26, is sent with it although it did not change.
    controls.texts[IDC_TRACE_TX] = " 0xFF";
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    std::vector<std::string> expect = {"SET " + o("2.2.1.1.3.1.1") + " INTEGER 6",
                                       "SET " + o("2.2.1.1.7.1.1") + " INTEGER 26",
                                       "SET " + o("2.2.1.1.8.1.1") + " INTEGER 255"};
    EXPECT_EQ(expect, sets());
}

// The card popup's UI: chooses one item and runs its dialog on the fake
// controls, checking the radio given.
int menu_choice = 0;
// Which radio fake_run checks before OK: 1 for the first, 2 for the second, and any other number
// leaves both unchecked.
int mapping_radio = 0;
// Collects the menu items shown and then one line for each dialog run, so a single comparison
// covers both. It is a global and must be cleared between two popups of one test.
std::vector<std::string> dialog_texts;
// The UI callbacks are plain functions without access to the fixture. A test must point this at
// its own view before it opens a popup.
const DialogView *ui_view = nullptr;
// Records each item offered and answers with the command in menu_choice. The commands count up
// from POPUP_FIRST_COMMAND, so adding 1 picks the second item.
int fake_menu(UiWindow, const char *const *items, int count, int, int)
{
    for (int i = 0; i < count; ++i)
        dialog_texts.push_back(items[i]);
    return menu_choice;
}
// Opens the dialog, notes the two radio texts with their checks, then replaces the checks and
// presses OK. "TU11/TU12 01" means that the second radio was checked on opening. The note must be
// taken before the checks are overwritten. A failed open returns 2, apart from the results of OK.
int fake_run(UiWindow, ColumnDialogRun *run)
{
    if (column_dialog_open(run, ui_view))
        return 2;
    FakeControls &c = fake_view::fc(ui_view->handle);
    dialog_texts.push_back(c.texts[sdh_radio_id(1, 1)] + "/" + c.texts[sdh_radio_id(1, 2)] + " " +
                           std::to_string(c.checks[sdh_radio_id(1, 1)]) + std::to_string(c.checks[sdh_radio_id(1, 2)]));
    c.checks[sdh_radio_id(1, 1)] = mapping_radio == 1;
    c.checks[sdh_radio_id(1, 2)] = mapping_radio == 2;
    return column_dialog_ok(run, ui_view);
}
// Installed with set_card_ui and taken out again with nullptr before the test ends, because the
// callbacks work on a view that belongs to the running test.
const CardUi fake_ui = {fake_menu, fake_run, nullptr, nullptr, nullptr};

// The same tests' helpers on a profile with a T1 card, whose paths can be either TU11 or TU12.
class SdhConfigT1Sim : public SdhConfigSim {
protected:
    const char *profile() override { return "o9400r-t1"; }
};

// The first radio is TU11 (value 2), the second TU12 (value 1). A mapped
// card shows notice 147 and writes nothing; an unmapped one is rebuilt with
// TU11 paths and the views are told.
TEST_F(SdhConfigT1Sim, MappingModeRadiosAndRebuild)
{
    Card *t1 = slot(5);
    ASSERT_NE(nullptr, t1);
    ASSERT_EQ(t1_card_popup, sdh_popup_of(t1));
    ui_view = &view;
    set_card_ui(&fake_ui);
    menu_choice = POPUP_FIRST_COMMAND + 1;
    EXPECT_EQ(4, leaf_count(t1->entries));
    EXPECT_EQ(ENDPOINT_TU12, t1->entries->type);
    // Makes the scripted tree report the card as mapped. The popup then ends with the notice and
    // returns 0, meaning that nothing was changed.
    tree_clear = 0;
    EXPECT_EQ(0, sdh_popup_of(t1)(nullptr, t1, 0, 0));
    EXPECT_EQ(1u, notices.size());
    EXPECT_TRUE(sets().empty());
    tree_clear = 1;
    // The refused attempt above has already recorded its menu, so the list is emptied to hold the
    // second popup alone.
    dialog_texts.clear();
    mapping_radio = 1;
    EXPECT_EQ(1, sdh_popup_of(t1)(nullptr, t1, 0, 0));
    set_card_ui(nullptr);
    std::vector<std::string> menu = {"LIU HighZ Setup", "Mapping Mode Setup", "TU11/TU12 01"};
    EXPECT_EQ(menu, dialog_texts);
    EXPECT_EQ(std::vector<std::string>{"SET " + o("4.1.5.1.2.5") + " INTEGER 2"}, sets());
    // The card has four paths in both modes, so the count cannot reveal the rebuild. The type
    // changing from TU12 to TU11 does.
    EXPECT_EQ(4, leaf_count(t1->entries));
    EXPECT_EQ(ENDPOINT_TU11, t1->entries->type);
    EXPECT_EQ(std::vector<Card *>{t1}, replaced);
}

TEST_F(SdhConfigSim, HoGranularityChangeOnAnStmAug)
{
    Card *stm = slot(1);
    HsEntry *port = port_entry(stm, 1);
    ASSERT_NE(nullptr, port);
    HsEntry *aug = port->child;
    ASSERT_NE(nullptr, aug);
    const int old = aug->type;
    tree_clear = 0;
    // A different mode is prepared, but the chooser must never open while the AUG is mapped. The
    // notice comes first and carries the title passed in.
    chooser_code = 4;
    EXPECT_EQ(0, sdh_ho_granularity_change(box, nullptr, aug, "Trib1 Port-01 AUG1-01"));
    EXPECT_EQ(std::vector<std::string>{"147 Trib1 Port-01 AUG1-01"}, notices);
    EXPECT_TRUE(choosers_opened.empty());
    tree_clear = 1;
    // Choosing the mode that the AUG already has counts as no change: the function returns 0 and
    // sends nothing.
    chooser_code = old;
    EXPECT_EQ(0, sdh_ho_granularity_change(box, nullptr, aug, "t"));
    EXPECT_TRUE(sets().empty());
    // Picks whichever of modes 2 and 4 the AUG does not have now, so the test holds for either
    // starting state.
    chooser_code = old == 4 ? 2 : 4;
    EXPECT_EQ(1, sdh_ho_granularity_change(box, nullptr, port->child, "t"));
    std::vector<std::string> s = sets();
    ASSERT_EQ(4u, s.size());
    // A new high-order mode also resets the low-order columns of the three paths, 5 to 7, to its
    // default: 6 for mode 2 and 5 for mode 4. Together with the mode in column 4 this makes four
    // varbinds.
    const std::string lo = chooser_code == 2 ? "6" : "5";
    EXPECT_EQ("SET " + o("2.1.1.4.1.1.1") + " INTEGER " + std::to_string(chooser_code), s[0]);
    EXPECT_EQ("SET " + o("2.1.1.5.1.1.1") + " INTEGER " + lo, s[1]);
    EXPECT_EQ("SET " + o("2.1.1.7.1.1.1") + " INTEGER " + lo, s[3]);
    EXPECT_EQ(std::vector<Card *>{stm}, replaced);
    EXPECT_EQ(chooser_code, port->child->type);
}

}  // namespace

namespace {

SdhChooserParams last_params;
// Copies the parameters before the scripted answer is filled in, so last_params shows what the
// caller passed to the chooser and not what came back.
int record_chooser(UiWindow owner, int id, SdhChooserParams *p)
{
    last_params = *p;
    return script_chooser(owner, id, p);
}
const SdhShellHooks recording_hooks = {record_chooser, record_notice, scripted_tree};

// The LO change writes the one column a+4 of the AUG's row and rebuilds the
// path's children; Cancel writes nothing.
TEST_F(SdhConfigSim, LoGranularityWritesOneColumn)
{
    Card *stm = slot(1);
    HsEntry *aug = stm->entries->child;
    ASSERT_NE(nullptr, aug);
    HsEntry *path = aug->child;
    // Skips nodes whose au is outside 1 to 3. The column to write is computed from that number, so
    // another node would address a column that belongs to no path.
    while (path && !(path->au >= 1 && path->au <= 3))
        path = path->next;
    ASSERT_NE(nullptr, path) << "no AU-3/TUG-3 node below " << aug->label;
    install_sdh_config(&recording_hooks);
    // Code 0 stands for Cancel in the scripted chooser. The popup still has to pass in the current
    // values, which the next lines check.
    chooser_code = 0;
    EXPECT_EQ(0, sdh_lo_granularity_change(box, nullptr, path, "t"));
    // Despite its name, mode_out carries a value into this chooser: the mode of the AUG that the
    // path belongs to.
    EXPECT_EQ(aug->type, last_params.mode_out);
    EXPECT_EQ(path->type, last_params.code_in);
    EXPECT_TRUE(sets().empty());
    // Switches between 4 and 5, taking 5 when the path has another type, so the choice always
    // differs from the present type.
    const int next = path->type == 5 ? 4 : 5;
    chooser_code = next;
    EXPECT_EQ(1, sdh_lo_granularity_change(box, nullptr, path, "t"));
    // Path 1 uses column 5, path 2 column 6 and path 3 column 7. The row is slot 1, port 1 and the
    // path's AUG.
    EXPECT_EQ(std::vector<std::string>{"SET " + o("2.1.1." + std::to_string(path->au + 4) + ".1.1." +
                                                  std::to_string(path->aug)) +
                                       " INTEGER " + std::to_string(next)},
              sets());
    EXPECT_EQ(next, path->type);
    // Type 5 gives 21 leaves below the path and type 4 gives 28, so the count confirms that the
    // children were really rebuilt.
    EXPECT_EQ(next == 5 ? 21 : 28, leaf_count(path->child));
    EXPECT_EQ(std::vector<Card *>{stm}, replaced);
}

// After a failed read the chooser starts from defined values; a payload
// change sends ENET mode and payload mode in one SET, in that order.
TEST_F(SdhConfigSim, EthernetModeAfterAFailedReadAndTheTwoVarbindSet)
{
    Card *eth = slot(7);
    ASSERT_NE(nullptr, eth);
    install_sdh_config(&recording_hooks);
    // With count=1 each fault is used up by the first popup. The second popup below reads the
    // device normally.
    sim_set_faults(&sim, {"error P.5.1.1.2.7 genErr count=1", "error P.5.2.8.1.2.7 genErr count=1"});
    chooser_code = 0;
    last_params = {};
    // The marker survives only if the chooser is never called, since the recording hook overwrites
    // the whole structure. The two checks below therefore also prove that the chooser opened after
    // the failed reads.
    last_params.mode_in = last_params.code_in = 0xaa;
    EXPECT_EQ(0, eth_card_popup(nullptr, eth, 0, 0));
    EXPECT_EQ(2u, ui_records().size()) << ui_messages();
    EXPECT_NE(0xaa, last_params.mode_in);
    EXPECT_NE(0xaa, last_params.code_in);
    EXPECT_EQ(1u, last_params.option);  // ETH-NP4: registered 12
    EXPECT_TRUE(sets().empty());
    chooser_code = 2;
    EXPECT_EQ(1, eth_card_popup(nullptr, eth, 0, 0));
    // The user chose only the payload mode, 2. The ENET mode is sent with it at its present value,
    // 4, and comes first in the request.
    std::vector<std::string> expect = {"SET " + o("5.1.1.2.7") + " INTEGER 4", "SET " + o("5.2.8.1.2.7") + " INTEGER 2"};
    EXPECT_EQ(expect, sets());
    EXPECT_EQ(std::vector<Card *>{eth}, replaced);
}

}  // namespace

namespace {

// E3 line interface: the card type's ports bound the range whatever the
// device reports; "G.751" writes 3 to c4 and the coding is never written.
TEST_F(SdhConfigSim, E3LineInterfaceRangeAndColumns)
{
    Card *e3 = slot(6);
    ASSERT_NE(nullptr, e3);
    ColumnDialogRun run = port_run(&e3_line_interface_dialog, port_entry(e3, 1));
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ(1, controls.checks[sdh_radio_id(3, 1)]);
    EXPECT_EQ(1, controls.checks[sdh_radio_id(4, 1)]);
    controls.checks[sdh_radio_id(4, 1)] = 0;
    controls.checks[sdh_radio_id(4, 3)] = 1;
    // Port 4 lies beyond the three ports of this card type and is refused. Ending at 02 instead
    // gives one SET for port 1 and one for port 2, both to column 4.
    controls.texts[IDC_SDH_THROUGH] = "04";
    EXPECT_EQ(DIALOG_STAY_OPEN, column_dialog_ok(&run, &view));
    EXPECT_NE(std::string::npos, ui_messages().find("Invalid port range.  Limit is 1 - 3."));
    controls.texts[IDC_SDH_THROUGH] = "02";
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    std::vector<std::string> expect = {"SET " + o("6.1.1.1.4.6.1") + " INTEGER 3",
                                       "SET " + o("6.1.1.1.4.6.2") + " INTEGER 3"};
    EXPECT_EQ(expect, sets());
}

// The trace dialog picks its table and labels by the entry's type.
TEST_F(SdhConfigSim, E3T3TracePicksTableAndLabels)
{
    Card *e3 = slot(6);
    // The path is the port's first child. Its type, TU3 here and TU12 on slot 8 below, decides
    // which table and label set the dialog uses.
    HsEntry *path = port_entry(e3, 1)->child;
    ASSERT_NE(nullptr, path);
    ASSERT_EQ(ENDPOINT_TU3, path->type);
    ColumnDialogRun run = port_run(&e3t3_trace_dialog[0], path);
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ("J1 Length", controls.texts[IDC_TRACE_NAME_LENGTH]);
    // A TU3 uses the C2 labels, one for each of the 256 byte values, where 5 shows as plain "05".
    // The V5 list used for a TU12 has eight entries, and its label 5 has a description.
    EXPECT_EQ(256u, controls.lists[IDC_TRACE_EXP_LABEL].size());
    EXPECT_EQ("05", controls.texts[IDC_TRACE_RX_LABEL]);
    sim_clear_log(&sim);
    // Nothing changed: nothing is written.
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    EXPECT_TRUE(sets().empty());
    // The same run is used again without reopening. Changing the transmitted label alone makes the
    // dialog send the mode and both labels as one set.
    controls.list_index[IDC_TRACE_TX_LABEL] = 3;
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    std::vector<std::string> s = sets();
    // NULL mode: the mode and both labels.
    ASSERT_EQ(3u, s.size());
    EXPECT_EQ("SET " + o("6.1.2.2.1.4.6.1.100") + " INTEGER 1", s[0]);
    EXPECT_EQ("SET " + o("6.1.2.2.1.8.6.1.100") + " INTEGER 2", s[1]);
    EXPECT_EQ("SET " + o("6.1.2.2.1.9.6.1.100") + " INTEGER 3", s[2]);

    Card *t3m13 = slot(8);
    HsEntry *channel = port_entry(t3m13, 1)->child;
    ASSERT_NE(nullptr, channel);
    ASSERT_EQ(ENDPOINT_TU12, channel->type);
    controls = FakeControls();
    ColumnDialogRun lo = port_run(&e3t3_trace_dialog[1], channel);
    ASSERT_EQ(0, column_dialog_open(&lo, &view));
    EXPECT_EQ("J2 Length", controls.texts[IDC_TRACE_NAME_LENGTH]);
    EXPECT_EQ(8u, controls.lists[IDC_TRACE_EXP_LABEL].size());
    EXPECT_EQ("5 (Extended Signal Label)", controls.texts[IDC_TRACE_RX_LABEL]);
    EXPECT_EQ(2, controls.list_index[IDC_TRACE_EXP_LABEL]);
}

TEST_F(SdhConfigSim, E3T3TraceLengthMessagesNameJ1J2)
{
    HsEntry *tu3 = port_entry(slot(6), 1)->child;  // J1 and C2
    ASSERT_NE(nullptr, tu3);
    expect_j1_j2_length_messages(&e3t3_trace_dialog[0], tu3);
    HsEntry *tu12 = port_entry(slot(8), 1)->child;  // J2 and V5
    ASSERT_NE(nullptr, tu12);
    expect_j1_j2_length_messages(&e3t3_trace_dialog[1], tu12);
}

// T3-M13 line type: a length change alone rebuilds nothing; a line type
// change rebuilds the port's channels; with a mapped channel the item is
// refused before anything is read or written.
TEST_F(SdhConfigSim, T3m13LineTypeRebuildsThePort)
{
    Card *t3m13 = slot(8);
    HsEntry *port = port_entry(t3m13, 2);
    ASSERT_NE(nullptr, port);
    // The count taken before any change is the reference: the length change must leave the
    // channels alone.
    const int before = leaf_count(port->child);
    ColumnDialogRun run = port_run(&t3m13_line_interface_dialog, port);
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ(1, controls.checks[sdh_radio_id(4, 1)]);
    // Group 5 is the length and goes to column 5; group 4 is the line type and goes to column 4.
    // They are changed one at a time to see which one triggers the rebuild.
    controls.checks[sdh_radio_id(5, 1)] = 0;
    controls.checks[sdh_radio_id(5, 2)] = 1;
    sim_clear_log(&sim);
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    EXPECT_EQ(std::vector<std::string>{"SET " + o("7.1.1.1.5.8.2") + " INTEGER 2"}, sets());
    EXPECT_TRUE(replaced.empty());
    EXPECT_EQ(before, leaf_count(port->child));
    controls.checks[sdh_radio_id(4, 1)] = 0;
    controls.checks[sdh_radio_id(4, 3)] = 1;
    sim_clear_log(&sim);
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    // The length is not sent again. After the first OK the run takes the written length as its
    // present value, so only the line type differs.
    EXPECT_EQ(std::vector<std::string>{"SET " + o("7.1.1.1.4.8.2") + " INTEGER 3"}, sets());
    EXPECT_EQ(28, leaf_count(port->child));
    EXPECT_EQ(std::vector<Card *>{t3m13}, replaced);

    // The port now counts as mapped. The log is emptied here and must stay empty, so the refusal
    // comes before even the read that opens the dialog.
    tree_clear = 0;
    sim_clear_log(&sim);
    ui_view = &view;
    set_card_ui(&fake_ui);
    menu_choice = POPUP_FIRST_COMMAND;
    EXPECT_EQ(0, t3m13_port_popup(nullptr, port, "Trib8 Port-02", 0, 0));
    set_card_ui(nullptr);
    EXPECT_EQ(std::vector<std::string>{"147 Trib8 Port-02"}, notices);
    EXPECT_TRUE(sim_log_brief(&sim).empty());
}

TEST_F(SdhConfigSim, E3T3SwitchWritesOnlyAChange)
{
    Card *e3 = slot(6);
    ColumnDialogRun run = port_run(&e3t3_tpsg_switch_dialog[0], port_entry(e3, 1));
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ(1, controls.checks[sdh_radio_id(3, 1)]);
    sim_clear_log(&sim);
    // OK without a change returns 1 and sends nothing. The same run then gets a new choice, and
    // exactly one SET follows.
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    EXPECT_TRUE(sets().empty());
    controls.checks[sdh_radio_id(3, 1)] = 0;
    controls.checks[sdh_radio_id(3, 2)] = 1;
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    EXPECT_EQ(std::vector<std::string>{"SET " + o("6.1.6.1.3.6.1") + " INTEGER 2"}, sets());
}

}  // namespace

namespace {

// Runs the shared helpers on a profile that has a FOM7 card in slot 7.
class SdhConfigXcu16Sim : public SdhConfigSim {
protected:
    const char *profile() override { return "z9400e-vir16"; }
};

// FOM7 customer information: ports 1..7 write seven SETs; the range starts
// at port 1 (the card type says 0), so "0" and "8" are refused with 1 - 7.
TEST_F(SdhConfigXcu16Sim, Fom7CustomerRangeStartsAtPortOne)
{
    Card *fom7 = slot(7);
    ASSERT_NE(nullptr, fom7);
    ASSERT_EQ(fom7_port_popup, sdh_popup_of(fom7->entries));
    ColumnDialogRun run = port_run(&fom7_customer_info_dialog, fom7->entries);
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ("64 Characters Max", controls.texts[IDC_SDH_LIMIT]);
    controls.texts[IDC_SDH_TEXT] = "C";
    for (const char *from : {"0", "01"}) {
        ui_records_clear();
        controls.texts[IDC_SDH_FROM] = from;
        // The second character tells "0" from "01". "0" is paired with 07 and "01" with 08, so
        // each round has just one bad end and both limits are tested separately.
        controls.texts[IDC_SDH_THROUGH] = from[0] == '0' && from[1] == 0 ? "07" : "08";
        EXPECT_EQ(DIALOG_STAY_OPEN, column_dialog_ok(&run, &view));
        EXPECT_NE(std::string::npos, ui_messages().find("Invalid port range.  Limit is 1 - 7.")) << ui_messages();
    }
    EXPECT_TRUE(sets().empty());
    controls.texts[IDC_SDH_FROM] = "01";
    controls.texts[IDC_SDH_THROUGH] = "07";
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    std::vector<std::string> s = sets();
    ASSERT_EQ(7u, s.size());
    EXPECT_EQ("SET " + o("8.1.2.1.3.7.1") + " STRING \"C\"", s[0]);
    EXPECT_EQ("SET " + o("8.1.2.1.3.7.7") + " STRING \"C\"", s[6]);
}

TEST_F(SdhConfigXcu16Sim, Fom7TraceLengthMessagesNameJ1J2)
{
    HsEntry *channel = slot(7)->entries->child;
    ASSERT_NE(nullptr, channel);
    expect_j1_j2_length_messages(&fom7_trace_dialog, channel);
}

TEST_F(SdhConfigXcu16Sim, Fom7TpsgAndTrace)
{
    Card *fom7 = slot(7);
    ColumnDialogRun run = card_run(&fom7_tpsg_mode_dialog, fom7);
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ(1, controls.checks[sdh_radio_id(4, 3)]);
    // The type read from the device is shown as checked but cannot be chosen: on this card the
    // radio is disabled.
    EXPECT_EQ(0, controls.enabled[sdh_radio_id(4, 3)]);
    EXPECT_EQ("unsync", controls.texts[IDC_SDH_STATUS]);

    // The trace dialog reuses the control numbers of the fixture's single set of controls, so what
    // the previous dialog left there is cleared.
    controls = FakeControls();
    HsEntry *channel = fom7->entries->child;
    ColumnDialogRun trace = port_run(&fom7_trace_dialog, channel);
    ASSERT_EQ(0, column_dialog_open(&trace, &view));
    EXPECT_EQ("J2 Length", controls.texts[IDC_TRACE_NAME_LENGTH]);
    EXPECT_EQ("5 (Extended Signal Label)", controls.texts[IDC_TRACE_RX_LABEL]);
    // The FOM7 table sends the label number as it is, 7, where the E1 table would send 8. Mode 2
    // has texts, so one changed label brings the mode, both texts and both labels along.
    controls.list_index[IDC_TRACE_TX_LABEL] = 7;
    sim_clear_log(&sim);
    EXPECT_EQ(1, column_dialog_ok(&trace, &view));
    std::vector<std::string> expect = {
        "SET " + o("8.1.1.1.4.7.1.1") + " INTEGER 2", "SET " + o("8.1.1.1.5.7.1.1") + " STRING \"EXP-J2\"",
        "SET " + o("8.1.1.1.6.7.1.1") + " STRING \"TX-J2\"", "SET " + o("8.1.1.1.8.7.1.1") + " INTEGER 2",
        "SET " + o("8.1.1.1.9.7.1.1") + " INTEGER 7"};
    EXPECT_EQ(expect, sets());
}

}  // namespace

namespace {

// MSP: an unchanged timer is not written, a changed column is; a bad timer
// is refused with nothing sent.
TEST_F(SdhConfigSim, MspTimerAndColumns)
{
    Card *stm = slot(1);
    ColumnDialogRun run = port_run(&msp_dialog, port_entry(stm, 1));
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ("300", controls.texts[IDC_SDH_TIMER]);
    EXPECT_EQ(1, controls.checks[sdh_radio_id(3, 1)]);
    controls.texts[IDC_SDH_TIMER] = "901";
    sim_clear_log(&sim);
    EXPECT_EQ(DIALOG_STAY_OPEN, column_dialog_ok(&run, &view));
    EXPECT_NE(std::string::npos, ui_messages().find("WTR Timer invalid.  Please correct or cancel."));
    // With the timer back at the value read, the changed radio is the only difference, and a
    // single SET is expected.
    controls.texts[IDC_SDH_TIMER] = "300";
    controls.checks[sdh_radio_id(3, 1)] = 0;
    controls.checks[sdh_radio_id(3, 2)] = 1;
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    EXPECT_EQ(std::vector<std::string>{"SET " + o("2.4.1.3.1.1") + " INTEGER 2"}, sets());
    // Now the timer alone differs; 3 is the lowest value accepted. It is written to another table
    // than the radio's column, and the radio saved by the previous OK is not repeated.
    controls.texts[IDC_SDH_TIMER] = "3";
    sim_clear_log(&sim);
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    EXPECT_EQ(std::vector<std::string>{"SET " + o("2.24.1.3.1") + " INTEGER 3"}, sets());
}

}  // namespace

namespace {

// Builds the log text for one row read column by column. From 5 to 14 it gives ten entries, each
// made of verb, head, column and row and closed by a semicolon.
std::string joined(int from, int to, const std::string &head, const std::string &row, const std::string &verb = "GET ")
{
    std::string out;
    for (int c = from; c <= to; c++)
        out += verb + head + "." + std::to_string(c) + "." + row + ";";
    return out;
}
// Joins a log in the same format as the function above, so expected and actual text can be
// compared as one string and a mismatch is printed readably.
std::string joined(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &l : lines)
        out += l + ";";
    return out;
}

// HO-Path/STS-Path Overhead Setup works on the clicked node's own row: the
// AUG position is path 0, an AU-3/TUG-3 node its own number, whatever TU
// leaves are built below it.
TEST_F(SdhConfigSim, HoOverheadReadsAndWritesTheClickedNodesRow)
{
    Card *stm = slot(1);
    HsEntry *aug = port_entry(stm, 1)->child;
    ASSERT_NE(nullptr, aug);
    ASSERT_EQ(3, aug->child_count);
    // This node is the critical one: with TU leaves below it, a dialog that took its row from a
    // leaf would address the wrong path.
    ASSERT_NE(nullptr, aug->child->next->child) << "AU3-02 has its TU leaves";
    const struct {
        HsEntry *entry;
        const char *row;
    } cases[] = {{aug, "1.1.1.0"}, {aug->child, "1.1.1.1"}, {aug->child->next, "1.1.1.2"},
                 {aug->child->next->next, "1.1.1.3"}};
    for (const auto &c : cases) {
        controls = FakeControls();
        ColumnDialogRun run = port_run(&ho_overhead_dialog[0], c.entry, "t");
        sim_clear_log(&sim);
        ASSERT_EQ(0, column_dialog_open(&run, &view)) << c.entry->label;
        // Opening reads columns 5 to 14 of exactly one row. Comparing the full list catches reads
        // of a neighbouring row as well as missing columns.
        EXPECT_EQ(joined(5, 14, P + ".2.2.2.1", c.row), joined(sim_log_brief(&sim, "GET"))) << c.entry->label;
        choose(controls, {IDC_TRACE_MODE_N(1), IDC_TRACE_MODE_N(2)}, IDC_TRACE_MODE_N(2));
        controls.texts[IDC_TRACE_EXP] = "E";
        controls.texts[IDC_TRACE_TX] = "T";
        sim_clear_log(&sim);
        EXPECT_EQ(1, column_dialog_ok(&run, &view));
        const std::string r = std::string(".") + c.row;
        // The parentheses around the vector are needed: without them the preprocessor would split
        // the macro's arguments at the commas inside the braces. Mode 2 adds the two texts,
        // columns 6 and 7, between the mode and the labels.
        EXPECT_EQ((std::vector<std::string>{"SET " + o("2.2.2.1.5" + r) + " INTEGER 2",
                                            "SET " + o("2.2.2.1.6" + r) + " STRING \"E\"",
                                            "SET " + o("2.2.2.1.7" + r) + " STRING \"T\"",
                                            "SET " + o("2.2.2.1.9" + r) + " INTEGER 2",
                                            "SET " + o("2.2.2.1.13" + r) + " INTEGER 2"}),
                  sets())
            << c.entry->label;
    }
}


// The shell's chooser with the user clicking the radio of chooser_code
// (group 0), then OK: a radio the user cannot click gives nothing.
int click_code_chooser(UiWindow, int id, SdhChooserParams *p)
{
    // The parameters are recorded before anything is chosen, so tests can inspect what the popup
    // passed in.
    choosers_opened.push_back(id);
    choosers.push_back(*p);
    // The fields are filled by position, so the order here must follow the declaration of
    // ChooserParams.
    ChooserParams params = {p->caption, p->mode_in, p->mode_out, p->code_in, p->code_out, p->option, p->option_enabled};
    ChooserLayout layout;
    if (chooser_layout(id, current_box && current_box->sdh_naming == 1, &params, &layout) != 0)
        return 2;
    // In group 0 only an enabled radio with the wanted code is turned on. The other group keeps
    // the radio that the layout checked initially. A disabled choice leaves every state in group 0
    // at 0.
    int states[CHOOSER_MAX_RADIOS] = {};
    for (int i = 0; i < layout.count; i++)
        states[i] = layout.radios[i].group == 0 ? layout.radios[i].code == chooser_code && layout.radios[i].enabled
                                                : i == layout.checked[1];
    // Auto radios leave a disabled radio of the device's value checked.
    if (layout.checked[0] >= 0 && !layout.radios[layout.checked[0]].enabled)
        states[layout.checked[0]] = 1;
    int checked[2];
    // The states go through the shell's own functions for reading the radios and applying the
    // choice. The test thus covers the real chooser rules, and only the clicking is simulated.
    chooser_checked_radios(&layout, states, checked);
    chooser_apply(id, &layout, checked, &params);
    p->mode_out = params.mode_out;
    p->code_out = params.code_out;
    return 1;
}
const SdhShellHooks click_code_hooks = {click_code_chooser, record_notice, scripted_tree};

// A TUG-3 of an AU4-TUG3 position on an STM/OC card or a controller may
// carry a TU-3: chooser 149 offers it and the choice writes 2 to the
// TUG-3's low-order column (the simulator's XCU1 port 1 AUG 3 is AU4-TUG3
// with TU3, TU12, TU12).
TEST_F(SdhConfigSim, Au4Tug3PathMayBecomeTu3)
{
    Card *xcu = xcu1();
    ASSERT_NE(nullptr, xcu);
    ASSERT_NE(nullptr, xcu->entries);
    // Takes the third AUG of the port, then its second path. The assertions on the types guard
    // against a simulator profile that is laid out differently.
    HsEntry *aug3 = xcu->entries->child->next->next;
    ASSERT_EQ(HO_AU4_TUG3, aug3->type);
    HsEntry *tug3 = aug3->child->next;
    ASSERT_EQ(LO_TU12, tug3->type);
    install_sdh_config(&click_code_hooks);
    chooser_code = LO_TU3;
    sim_clear_log(&sim);
    EXPECT_EQ(1, xcu_au3_popup(nullptr, tug3, "XCU1 Port-01 AUG1-03 AU4-02", 0, 0)) << ui_messages();
    // The code is set back to 0 so that the choice does not remain for later use of the scripted
    // chooser.
    chooser_code = 0;
    ASSERT_EQ(1u, choosers.size());
    EXPECT_EQ(HO_AU4_TUG3, choosers[0].mode_out);
    // The path is number 2, so its column is 2 + 4 = 6. The row is 1, port 1, AUG 3.
    EXPECT_EQ((std::vector<std::string>{"SET " + o("1.13.1.6.1.1.3") + " INTEGER 2"}), sets());
    EXPECT_EQ(LO_TU3, tug3->type);
}

class SdhConfigZozSim : public SdhConfigSim {
protected:
    const char *profile() override { return "d9400u-zoz"; }
};

TEST_F(SdhConfigZozSim, XcuStsPathOverheadReadsAndWritesItsOwnRow)
{
    Card *xcu = xcu1();
    ASSERT_NE(nullptr, xcu);
    ASSERT_NE(nullptr, xcu->entries);
    HsEntry *aug = xcu->entries->child;
    ASSERT_NE(nullptr, aug);
    ASSERT_EQ(HO_AU3, aug->type);
    HsEntry *sts2 = aug->child->next;
    ASSERT_EQ(2, sts2->au);
    ASSERT_NE(nullptr, sts2->child);
    // The row ends in the path's own number, 2, and not in that of a TU leaf below it. Port and
    // AUG are taken from the tree so the test does not depend on their numbers.
    const std::string row = "1." + std::to_string(sts2->port) + "." + std::to_string(aug->aug) + ".2";
    ColumnDialogRun run = port_run(&ho_overhead_dialog[1], sts2, "XCU1 STS1-02");
    sim_clear_log(&sim);
    ASSERT_EQ(0, column_dialog_open(&run, &view)) << ui_messages();
    EXPECT_EQ(joined(5, 14, P + ".1.19.2.1", row), joined(sim_log_brief(&sim, "GET")));
    // The path is in NULL mode, so a changed label sends the mode and both labels but no texts.
    // The expected label, 2, is repeated as it was read.
    controls.list_index[IDC_TRACE_TX_LABEL] = 4;
    sim_clear_log(&sim);
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    EXPECT_EQ((std::vector<std::string>{"SET " + o("1.19.2.1.5." + row) + " INTEGER 1",
                                        "SET " + o("1.19.2.1.9." + row) + " INTEGER 2",
                                        "SET " + o("1.19.2.1.13." + row) + " INTEGER 4"}),
              sets());
}

// The ETH-NP4 (e-line modes only) in ENET mode 4: the chooser opens on the
// device's disabled e-lan radio and an unchanged OK sends nothing.
TEST_F(SdhConfigSim, EthernetModeUnchangedOkOnADisabledModeSendsNothing)
{
    Card *eth = slot(7);
    ASSERT_NE(nullptr, eth);
    // These hooks press OK without changing anything. The present mode, 4, has a disabled radio on
    // this card and must still come back as the same mode, otherwise a SET would follow.
    install_sdh_config(&unchanged_ok_hooks);
    EXPECT_EQ(0, eth_card_popup(nullptr, eth, 0, 0));
    ASSERT_EQ(1u, choosers.size());
    EXPECT_EQ(4, choosers[0].mode_in);
    EXPECT_EQ(1u, choosers[0].option);
    EXPECT_TRUE(sets().empty()) << joined(sets());
    EXPECT_TRUE(replaced.empty());
}

// Customer information: the text the device holds is written whole (up to
// 64 characters), not cut to the edit's limit; a field the user left as it
// was writes nothing on the clicked port alone, and goes to every port of
// a range the user widened.
TEST_F(SdhConfigSim, CustomerInfoWritesTheWholeTextAndNothingWhenUntouched)
{
    Card *e1 = slot(3);
    // 40 characters lie between the edit's limit of 19 and the 64 that are written, so a cut at
    // the edit's limit would show.
    const std::string long_text(40, 'c');
    ColumnDialogRun run = port_run(&customer_info_dialog[0][0], port_entry(e1, 4));
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ(19, controls.limits[IDC_SDH_TEXT]);
    controls.texts[IDC_SDH_TEXT] = long_text;  // as pasted or set by another tool
    controls.texts[IDC_SDH_THROUGH] = "05";
    sim_clear_log(&sim);
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    EXPECT_EQ((std::vector<std::string>{"SET " + o("3.1.3.1.3.3.4") + " STRING \"" + long_text + "\"",
                                        "SET " + o("3.1.3.1.3.3.5") + " STRING \"" + long_text + "\""}),
              sets());

    controls = FakeControls();
    run = port_run(&customer_info_dialog[0][0], port_entry(e1, 4));
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ(long_text, controls.texts[IDC_SDH_TEXT]);
    sim_clear_log(&sim);
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    EXPECT_TRUE(sets().empty()) << joined(sets());
    // Nothing was typed, but the range now covers ports 4 to 6. The text goes to each of them,
    // including ports 4 and 5, which already hold it.
    controls.texts[IDC_SDH_THROUGH] = "06";
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    EXPECT_EQ((std::vector<std::string>{"SET " + o("3.1.3.1.3.3.4") + " STRING \"" + long_text + "\"",
                                        "SET " + o("3.1.3.1.3.3.5") + " STRING \"" + long_text + "\"",
                                        "SET " + o("3.1.3.1.3.3.6") + " STRING \"" + long_text + "\""}),
              sets());

    // The STM/OC port's dialog (230) likewise.
    controls = FakeControls();
    ColumnDialogRun stm = port_run(&stm_customer_info_dialog[0], port_entry(slot(1), 1));
    ASSERT_EQ(0, column_dialog_open(&stm, &view));
    sim_clear_log(&sim);
    EXPECT_EQ(1, column_dialog_ok(&stm, &view));
    EXPECT_TRUE(sets().empty()) << joined(sets());
    controls.texts[IDC_SDH_TEXT] = "Ring A";
    EXPECT_EQ(1, column_dialog_ok(&stm, &view));
    EXPECT_EQ((std::vector<std::string>{"SET " + o("2.25.1.3.1.1") + " STRING \"Ring A\""}), sets());
}

// Trace modes a table does not offer (3 and 5 where 1, 2, 4 and 6 or 1, 2
// and 4 are offered): no radio, the fields empty and disabled with no hint,
// an unchanged OK sends nothing and a label change sends no message.
class SdhConfigOddModesSim : public SdhConfigSim {
protected:
    // Overrides the mode of three rows in the simulator: 3 for the line overhead, 5 for path 2 of
    // the first AUG and 3 for the E3 path. SetUp is replaced as a whole because profile() alone
    // cannot pass extra objects.
    void SetUp() override
    {
        open("o9400r", 1,
             {"--object", "P.2.2.1.1.3.1.1 integer 3 rw", "--object", "P.2.2.2.1.5.1.1.1.2 integer 5 rw", "--object",
              "P.6.1.2.2.1.4.6.1.100 integer 3 rw"});
    }
};

TEST_F(SdhConfigOddModesSim, UnofferedModesLeaveTheFieldsEmptyAndUnwritten)
{
    HsEntry *stm_port = port_entry(slot(1), 1);
    HsEntry *e3_path = port_entry(slot(6), 1)->child;
    ASSERT_NE(nullptr, e3_path);
    const struct {
        const ColumnDialog *dialog;
        HsEntry *entry;
        std::vector<std::string> label_change;  // after choosing C2 entry 4
    } cases[] = {
        {&line_overhead_dialog[0], stm_port, {}},
        {&ho_overhead_dialog[0], stm_port->child->child->next,
         {"SET " + o("2.2.2.1.5.1.1.1.2") + " INTEGER 5", "SET " + o("2.2.2.1.9.1.1.1.2") + " INTEGER 2",
          "SET " + o("2.2.2.1.13.1.1.1.2") + " INTEGER 4"}},
        {&e3t3_trace_dialog[0], e3_path,
         {"SET " + o("6.1.2.2.1.4.6.1.100") + " INTEGER 3", "SET " + o("6.1.2.2.1.8.6.1.100") + " INTEGER 2",
          "SET " + o("6.1.2.2.1.9.6.1.100") + " INTEGER 4"}},
    };
    for (const auto &c : cases) {
        controls = FakeControls();
        ColumnDialogRun run = port_run(c.dialog, c.entry, "t");
        ASSERT_EQ(0, column_dialog_open(&run, &view)) << ui_messages();
        const std::string what = c.dialog->caption;
        for (int m = 1; m <= 6; m++)
            EXPECT_EQ(0, controls.checks[IDC_TRACE_MODE_N(m)]) << what << " mode " << m;
        for (int ctrl : {IDC_TRACE_EXP, IDC_TRACE_TX, IDC_TRACE_RX}) {
            EXPECT_EQ("", controls.texts[ctrl]) << what;
            EXPECT_EQ(0, controls.enabled[ctrl]) << what;
        }
        EXPECT_EQ("", controls.texts[IDC_TRACE_HINT]) << what;
        sim_clear_log(&sim);
        EXPECT_EQ(1, column_dialog_ok(&run, &view));
        EXPECT_TRUE(sets().empty()) << what << ": " << joined(sets());
        if (c.label_change.empty())
            continue;
        controls.list_index[IDC_TRACE_TX_LABEL] = 4;
        EXPECT_EQ(1, column_dialog_ok(&run, &view));
        EXPECT_EQ(c.label_change, sets()) << what;
    }
    // The line overhead's NULL radio chosen: the mode alone.
    controls = FakeControls();
    ColumnDialogRun run = port_run(&line_overhead_dialog[0], stm_port, "t");
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    controls.checks[IDC_TRACE_MODE_N(1)] = 1;
    // Choosing an offered mode leaves the odd one behind. In NULL mode this table writes the mode
    // column and nothing else.
    run.dialog->command(&run, &view, IDC_TRACE_MODE_N(1), 0);
    sim_clear_log(&sim);
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    EXPECT_EQ((std::vector<std::string>{"SET " + o("2.2.1.1.3.1.1") + " INTEGER 1"}), sets());
}

// Dialog 223: a mode click changes the hint, the enabling and the limits;
// what the user typed stays.
TEST_F(SdhConfigSim, E1TraceModeClickKeepsTheTypedTexts)
{
    ColumnDialogRun run = port_run(&e1t1_trace_dialog[0], port_entry(slot(3), 2));
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    controls.texts[IDC_TRACE_EXP] = "typed expected";
    controls.texts[IDC_TRACE_TX] = "typed tx";
    const struct {
        int mode;
        const char *hint;
        // The limit counts only while the fields are enabled. For mode 1 they are disabled and the
        // check below is skipped, so the 62 there is never compared.
        int enabled, limit;
    } clicks[] = {{3, "1 - 62 chars", 1, 62}, {1, "", 0, 62}, {4, "1 - 15 chars", 1, 15}};
    for (const auto &k : clicks) {
        // Unchecks the other modes before the click, since a second checked radio would make the
        // mode ambiguous.
        choose(controls, {IDC_TRACE_MODE_N(1), IDC_TRACE_MODE_N(2), IDC_TRACE_MODE_N(3), IDC_TRACE_MODE_N(4),
                          IDC_TRACE_MODE_N(5)},
               IDC_TRACE_MODE_N(k.mode));
        run.dialog->command(&run, &view, IDC_TRACE_MODE_N(k.mode), 0);
        EXPECT_EQ("typed expected", controls.texts[IDC_TRACE_EXP]) << k.mode;
        EXPECT_EQ("typed tx", controls.texts[IDC_TRACE_TX]) << k.mode;
        EXPECT_EQ(k.hint, controls.texts[IDC_TRACE_HINT]) << k.mode;
        EXPECT_EQ(k.enabled, controls.enabled[IDC_TRACE_EXP]) << k.mode;
        if (k.enabled)
            EXPECT_EQ(k.limit, controls.limits[IDC_TRACE_TX]) << k.mode;
    }
    sim_clear_log(&sim);
    // The last click was mode 4 with its limit of 15. "typed expected" has 14 characters, so OK
    // accepts it and sends all five columns for port 2.
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    std::vector<std::string> s = sets();
    ASSERT_EQ(5u, s.size());
    EXPECT_EQ("SET " + o("3.1.2.1.3.3.2") + " INTEGER 4", s[0]);
    EXPECT_EQ("SET " + o("3.1.2.1.5.3.2") + " STRING \"typed tx\"", s[2]);
}

// An E3 card whose registered code is the T3-M13's (the scan lets it
// through) still works on the E3 group 6 from its e3_ popups.
class SdhConfigE3As15Sim : public SdhConfigSim {
protected:
    std::string profile_path;
    void SetUp() override
    {
        // The process number in the name keeps test programs running at the same time from sharing
        // a file. The path is a member because TearDown needs it again.
        profile_path = ::testing::TempDir() + "o9400r-e3-15-" + std::to_string(getpid());
        FILE *f = fopen(profile_path.c_str(), "w");
        ASSERT_NE(nullptr, f);
        // The profile places an E3 card in slot 6 but gives it the registered code 15, which is
        // the mismatch under test.
        fputs("model O9400R\nsysname \"E3-15\"\nfirmware \"V1.00.00\"\nslot 1 STM1-NP\n"
              "slot 6 E3-NP mode=2 registered=15\nparam naming 1\n",
              f);
        fclose(f);
        open(profile_path.c_str());
    }
    void TearDown() override
    {
        // The base class finishes first, and the profile file is removed only after that.
        SdhConfigSim::TearDown();
        unlink(profile_path.c_str());
    }
};

int e3_menu_choice = 0;
int pick_menu(UiWindow, const char *const *, int, int, int) { return e3_menu_choice; }
const DialogView *e3_view = nullptr;
// Serves both popups of the test: it sets a label and a customer text before OK, and each dialog
// takes the one control that it has. A failed open returns 2.
int open_and_ok(UiWindow, ColumnDialogRun *run)
{
    if (column_dialog_open(run, e3_view))
        return 2;
    fake_view::fc(e3_view->handle).list_index[IDC_TRACE_TX_LABEL] = 4;
    fake_view::fc(e3_view->handle).texts[IDC_SDH_TEXT] = "E3 line";
    return column_dialog_ok(run, e3_view);
}
const CardUi e3_ui = {pick_menu, open_and_ok, nullptr, nullptr, nullptr};

TEST_F(SdhConfigE3As15Sim, E3PopupsUseGroupSix)
{
    Card *e3 = slot(6);
    ASSERT_NE(nullptr, e3);
    ASSERT_EQ(15, e3->registered);
    HsEntry *port = port_entry(e3, 1);
    // The handlers are checked first. Had the code 15 selected the T3-M13 popups, the requests
    // below would go to that card's group.
    ASSERT_EQ(e3_port_popup, sdh_popup_of(port));
    ASSERT_EQ(e3_path_popup, sdh_popup_of(port->child));
    e3_view = &view;
    set_card_ui(&e3_ui);
    e3_menu_choice = POPUP_FIRST_COMMAND;  // "Trace Message & EPSL Setup"
    sim_clear_log(&sim);
    EXPECT_EQ(1, sdh_popup_of(port->child)(nullptr, port->child, "Trib6 Port-01 TU3", 0, 0));
    // Seven GETs, columns 4 to 10, all in group 6 and on row 6.1.100. The path is in NULL mode, so
    // the SETs are the mode and the two labels.
    EXPECT_EQ(joined(4, 10, P + ".6.1.2.2.1", "6.1.100"), joined(sim_log_brief(&sim, "GET")));
    EXPECT_EQ((std::vector<std::string>{"SET " + o("6.1.2.2.1.4.6.1.100") + " INTEGER 1",
                                        "SET " + o("6.1.2.2.1.8.6.1.100") + " INTEGER 2",
                                        "SET " + o("6.1.2.2.1.9.6.1.100") + " INTEGER 4"}),
              sets());
    // Both dialogs write into the same fake controls, so they are emptied before the second one
    // opens.
    controls = FakeControls();
    e3_menu_choice = POPUP_FIRST_COMMAND + 1;  // "Customer Information Setup"
    sim_clear_log(&sim);
    EXPECT_EQ(1, sdh_popup_of(port)(nullptr, port, "Trib6 Port-01", 0, 0));
    set_card_ui(nullptr);
    EXPECT_EQ(32, controls.limits[IDC_SDH_TEXT]);
    EXPECT_EQ((std::vector<std::string>{"GET " + o("6.1.3.1.3.6.1")}), sim_log_brief(&sim, "GET"));
    EXPECT_EQ((std::vector<std::string>{"SET " + o("6.1.3.1.3.6.1") + " STRING \"E3 line\""}), sets());
    // An empty record list shows that no request was refused and no message came up in either
    // dialog.
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

}  // namespace
