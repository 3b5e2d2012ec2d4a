// The card framework against tarvo-sim over UDP: a column dialog, a port
// range, a cell array and a reset sender, each checked in the simulator's
// request log.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "cards/card_dialog.h"
#include "core/box.h"
#include "core/card.h"
#include "core/clock.h"
#include "core/models.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"

namespace {

// Drives card dialogs with no window on screen: the view callbacks below read and write two maps
// keyed by control id, while the box sends SNMP requests to a simulator process over UDP. A test
// opens a dialog, edits the maps as a user would, presses OK through column_dialog_ok and compares
// the simulator's request log with the expected GET and SET lines. Messages meant for the user
// land in ui_records. The fixture starts the simulator before it makes the box, and clears the log
// afterwards, so only the test's own requests count.
struct FakeControls {
    std::map<int, int> checks;
    std::map<int, std::string> texts;
};
int get_check(void *h, int ctrl) { return static_cast<FakeControls *>(h)->checks[ctrl]; }
void set_check(void *h, int ctrl, int on) { static_cast<FakeControls *>(h)->checks[ctrl] = on; }
void fill_list(void *, int, const BindingChoice *, int) {}
int get_list_index(void *, int) { return -1; }
void set_list_index(void *, int, int) {}
void get_text(void *h, int ctrl, char *buffer, int size)
{
    snprintf(buffer, static_cast<size_t>(size), "%s", static_cast<FakeControls *>(h)->texts[ctrl].c_str());
}
void set_text(void *h, int ctrl, const char *text) { static_cast<FakeControls *>(h)->texts[ctrl] = text; }
void enable(void *, int, int) {}

const char *const P = "1.3.6.1.4.1.823.3448";

std::string sim_oid(const std::string &suffix)
{
    return std::string(P) + "." + suffix;
}

// The simulator's objects: card table P.13.5.1.c.6 (column 7 read-only),
// port table P.17.3.1.3.6.p, a signaling row P.13.2.1.4.6.1.k and the
// FXO reset object of slot 4.
std::vector<std::string> sim_objects()
{
    std::vector<std::string> args;
    auto add = [&](const std::string &line) {
        args.push_back("--object");
        args.push_back(line);
    };
    add("P.13.5.1.2.6 integer 1 rw");
    add("P.13.5.1.3.6 integer 1 rw");
    add("P.13.5.1.6.6 integer 7 rw");
    add("P.13.5.1.7.6 integer 2");
    for (int p = 1; p <= 6; ++p)
        add("P.17.3.1.3.6." + std::to_string(p) + " integer 1 rw");
    for (int k = 1; k <= 4; ++k)
        add("P.13.2.1.4.6.1." + std::to_string(k) + " integer " + std::to_string(k % 2) + " rw");
    add("P.16.6.1.3.4 integer 0 rw");
    return args;
}

enum { IDC_A = 1001, IDC_B = 1002, IDC_LEVEL = 1005, IDC_FROM = 2010, IDC_THROUGH = 2011 };
// A radio button stands for one column value: column 2 holding 1 checks IDC_A, and checking IDC_B
// instead makes OK write 2.
const BindingChoice radios[] = {{IDC_A, 1, nullptr}, {IDC_B, 2, nullptr}};
const ColumnBinding bindings[] = {
    {BIND_RADIO, 2, 0, radios, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_DECIMAL, 6, IDC_LEVEL, nullptr, 0, 0, 20, 0, 0, "Level invalid.", nullptr},
};
// Bit n of the two masks stands for column n + 1: the first gives the columns to read, 2, 3, 6 and
// 7, the second leaves out column 7, which the simulator holds without rw.
const ColumnDialog card_dialog = {
    301, "Test Card", CONTEXT_CARD, {13, 1, {5}, 1, INDEX_CARD_SLOT, {}, 0},
    (1u << 1) | (1u << 2) | (1u << 5) | (1u << 6), (1u << 1) | (1u << 2) | (1u << 5),
    "Test", bindings, 2, nullptr, nullptr, nullptr, nullptr,
};
const ColumnBinding port_bindings[] = {{BIND_RADIO, 3, 0, radios, 2, 0, 0, 0, 0, nullptr, nullptr}};
const RangeSpec port_range = {RANGE_PORT, IDC_FROM, IDC_THROUGH, nullptr, nullptr, nullptr};
// Bit 2 selects column 3 alone, and the index is slot, then port, so port 2 of slot 6 is read at
// P.17.3.1.3.6.2.
const ColumnDialog port_dialog = {
    184, "Magneto Port", CONTEXT_PORT, {17, 1, {3}, 1, INDEX_ENTRY_PORT, {}, 0}, 1u << 2, 1u << 2,
    "Mag Card", port_bindings, 1, nullptr, nullptr, nullptr, &port_range,
};
const CardType mag_row = {16, 16, "Magneto", 1, 12, 0, 0, 0, build_port_entries, nullptr, 0, 2, 0, 0, nullptr};

class CardSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui_records_clear();
        // The timing is one global record, which is why TearDown restores it. With no retries a
        // request appears once in the log even when its answer is late.
        snmp_timing().work_timeout_us = 300000;
        snmp_timing().work_retries = 0;
        ASSERT_EQ(sim_start(&sim, "columns", sim_objects()), 0);
        DeviceConfig config = test_v1_config(sim.host);
        box = AM_New_Box(nullptr, &config);
        ASSERT_NE(box, nullptr);
        card.slot = card.unit = 6;
        card.position = 6;
        card.card_type = &mag_row;
        view = {&controls, get_check, set_check, fill_list, get_list_index, set_list_index, get_text, set_text,
                enable};
        sim_clear_log(&sim);
    }
    void TearDown() override
    {
        free_box(box);
        sim_stop(&sim);
        snmp_timing_defaults();
    }
    SimProcess sim;
    Box *box = nullptr;
    Card card = {};
    FakeControls controls;
    DialogView view;
};

TEST_F(CardSim, ColumnDialogReadsOnOpenAndWritesOnlyWhatChanged)
{
    CardDialogContext context = {};
    context.slot_name = "2";
    context.card = &card;
    ColumnDialogRun run = column_dialog_card_run(&card_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(controls.checks[IDC_A], 1);
    EXPECT_EQ(controls.texts[IDC_LEVEL], "7");
    // Column 7 has no control, yet its value is kept; values is indexed by column number.
    EXPECT_EQ(context.values[7], 2);

    EXPECT_EQ(column_dialog_ok(&run, &view), 1);  // nothing changed
    // The maps do not link radio buttons, so a test has to uncheck the old one itself.
    controls.checks[IDC_A] = 0;
    controls.checks[IDC_B] = 1;
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    std::vector<std::string> want;
    for (int read = 0; read < 3; ++read)
        for (int c : {2, 3, 6, 7})
            want.push_back("GET " + sim_oid("13.5.1." + std::to_string(c) + ".6"));
    // Opening and the two OK calls each read four columns, 12 GETs in all. The changed column's
    // SET follows them, so it belongs at position 12: OK reads the device again before it decides
    // what to write.
    want.insert(want.begin() + 12, "SET " + sim_oid("13.5.1.2.6") + " INTEGER 2");
    EXPECT_EQ(sim_log_brief(&sim), want);
    EXPECT_TRUE(ui_records().empty());

    // A refused write is reported once and still ends the dialog with 1.
    sim_clear_log(&sim);
    // The fault is limited to SET, so the read that OK makes first still succeeds and the level, 7
    // on the device against 9 in the control, counts as changed.
    ASSERT_EQ(sim_set_faults(&sim, {"error P.13.5.1.6 readOnly on=set"}), 0);
    controls.texts[IDC_LEVEL] = "9";
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{"SET " + sim_oid("13.5.1.6.6") + " INTEGER 9"}));
    ASSERT_EQ(ui_records().size(), 1u);
    EXPECT_NE(ui_records()[0].text.find("SNMP Error: Read-only access"), std::string::npos) << ui_records()[0].text;
}

TEST_F(CardSim, RangeStopsAtTheFirstRefusedPort)
{
    HsEntry port = {};
    port.card = &card;
    port.slot = 6;
    port.port = 2;
    PortDialogContext context = {};
    context.title = "2, Port-02";
    context.entry = &port;
    ColumnDialogRun run = column_dialog_port_run(&port_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    controls.texts[IDC_FROM] = "1";
    controls.texts[IDC_THROUGH] = "5";
    controls.checks[IDC_A] = 0;
    controls.checks[IDC_B] = 1;
    ASSERT_EQ(sim_set_faults(&sim, {"error P.17.3.1.3.6.3 genErr on=set"}), 0);
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    std::vector<std::string> want;
    // Each port is read and written before the next one. Ports 1 and 2 keep their new value when
    // port 3 refuses, and ports 4 and 5 get no request at all.
    for (int p = 1; p <= 3; ++p) {
        want.push_back("GET " + sim_oid("17.3.1.3.6." + std::to_string(p)));
        want.push_back("SET " + sim_oid("17.3.1.3.6." + std::to_string(p)) + " INTEGER 2");
    }
    EXPECT_EQ(sim_log_brief(&sim), want);
    ASSERT_EQ(ui_records().size(), 2u);
    EXPECT_EQ(ui_records()[1].text, "Failure applying settings to port 3.  Aborting.");
}

int signaling_cell_oid(Box *box, const void *, int cell)
{
    // Cells count from 0 and the row's last index from 1, so cell 3 is P.13.2.1.4.6.1.4.
    return box_oid(box, 13, 2, 1, 4, 6, 1, cell + 1);
}

TEST_F(CardSim, CellArrayAndResetSender)
{
    const CellArray cells = {4, signaling_cell_oid, 255, 1};
    int32_t values[4];
    ASSERT_EQ(read_cell_array(box, &cells, nullptr, values), 0);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 1);
    EXPECT_EQ(values[3], 0);
    values[3] = 2;
    ASSERT_EQ(cell_array_ok(box, &cells, nullptr, values), 0);
    std::vector<std::string> want;
    // One pass of reads is from read_cell_array, the other from cell_array_ok, which compares the
    // device with values and sends just cell 3, changed from 0 to 2.
    for (int read = 0; read < 2; ++read)
        for (int k = 1; k <= 4; ++k)
            want.push_back("GET " + sim_oid("13.2.1.4.6.1." + std::to_string(k)));
    want.push_back("SET " + sim_oid("13.2.1.4.6.1.4") + " INTEGER 2");
    EXPECT_EQ(sim_log_brief(&sim), want);

    sim_clear_log(&sim);
    // The last argument, 1 or 0, makes no difference to what is sent: both calls set the object to
    // 1.
    EXPECT_EQ(reset_fxo_card(box, 4, 1), 0);
    EXPECT_EQ(reset_fxo_card(box, 4, 0), 0);
    EXPECT_EQ(sim_log_brief(&sim), (std::vector<std::string>{"SET " + sim_oid("16.6.1.3.4") + " INTEGER 1",
                                                             "SET " + sim_oid("16.6.1.3.4") + " INTEGER 1"}));
    EXPECT_TRUE(ui_records().empty());

    // The E&M reset object does not exist here: the refusal is reported.
    EXPECT_EQ(reset_em_card(box, 4, 1), 1);
    ASSERT_EQ(ui_records().size(), 1u);
    EXPECT_NE(ui_records()[0].text.find("sending reset command"), std::string::npos);
}

}  // namespace
