// The 8DBRA card: the port-map difference as a table of cases, the grid
// rules, and the dialogs against tarvo-sim over UDP (profile am3440-voice,
// slot 5: channels 1..4 of virtual port 1 on RS-232 port 3, port 8's baud
// rate 6) with the data-mode wait on the fake clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "backends/am3440/am3440.h"
#include "cards/card_modules.h"
#include "cards/tests/fake_dialog_view.h"
#include "cards/dbra_card.h"
#include "core/box.h"
#include "core/card.h"
#include "core/clock.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"

namespace {

// Tests a card's port map in layers: the list of clear and assign commands that turns one map into
// another, the click and count rules of the grid, and the dialogs that send settings to a
// simulated device. A map has one row per virtual port and one cell per channel, holding an RS-232
// port number or DBRA_IDLE. The dialog tests start the simulator, find the card in slot 5, edit
// fake controls and compare the SET lines. Pauses go through a sleep hook that records them and
// moves a fake clock, so long waits take little real time.
struct Map {
    int32_t cells[DBRA_VPORTS][DBRA_CHANNELS];
};

// Idle is a value of its own, not 0, so a zeroed map would not do: the grid test uses 0 as an odd
// value.
Map idle_map()
{
    Map m;
    for (auto &row : m.cells)
        for (int32_t &c : row)
            c = DBRA_IDLE;
    return m;
}

// Channels first..last (1-based) of virtual port v set to value.
void put(Map &m, int v, int first, int last, int32_t value)
{
    for (int ch = first; ch <= last; ++ch)
        m.cells[v - 1][ch - 1] = value;
}

std::string text(const DbraCommand &c)
{
    return std::string(c.action == DBRA_ASSIGN ? "assign" : "clear") + " v" + std::to_string(c.vport) + " " +
           std::to_string(c.first) + "+" + std::to_string(c.count) + " p" + std::to_string(c.rs232_port);
}

TEST(DbraPortMap, DifferenceSendsClearsBeforeAssigns)
{
    // device and edited each change a map that starts idle; commands is the expected list in
    // order. In the first case channels 1 to 12 hold port 3 and 13 to 22 port 5. All 22 change, so
    // they clear as one run, cut to 20 and 2, though two ports held them; then 1 to 12 are
    // assigned to port 4. Clears are expected with port 1 whichever port held the channels.
    struct Case {
        const char *name;
        void (*device)(Map &);
        void (*edited)(Map &);
        std::vector<std::string> commands;
    } cases[] = {
        {"reassign and free: the two clears, then one assign",
         [](Map &m) { put(m, 1, 1, 12, 3); put(m, 1, 13, 22, 5); },
         [](Map &m) { put(m, 1, 1, 12, 4); },
         {"clear v1 1+20 p1", "clear v1 21+2 p1", "assign v1 1+12 p4"}},
        {"idle to port: an assign only", [](Map &) {}, [](Map &m) { put(m, 2, 7, 7, 2); }, {"assign v2 7+1 p2"}},
        {"port to idle: a clear only", [](Map &m) { put(m, 3, 32, 32, 2); }, [](Map &) {}, {"clear v3 32+1 p1"}},
        {"two ports side by side: two assigns", [](Map &) {},
         [](Map &m) { put(m, 1, 5, 8, 1); put(m, 1, 9, 10, 2); }, {"assign v1 5+4 p1", "assign v1 9+2 p2"}},
        {"a clear run is cut at 20 channels", [](Map &m) { put(m, 4, 1, 32, 7); }, [](Map &) {},
         {"clear v4 1+20 p1", "clear v4 21+12 p1"}},
        {"every virtual port, clears of all before any assign",
         [](Map &m) { put(m, 1, 1, 2, 1); put(m, 4, 3, 3, 2); },
         [](Map &m) { put(m, 1, 1, 2, 6); put(m, 4, 3, 3, 5); },
         {"clear v1 1+2 p1", "clear v4 3+1 p1", "assign v1 1+2 p6", "assign v4 3+1 p5"}},
        {"a gap of unchanged channels ends a run",
         [](Map &m) { put(m, 2, 1, 5, 1); },
         [](Map &m) { put(m, 2, 1, 2, 2); put(m, 2, 3, 3, 1); put(m, 2, 4, 5, 2); },
         {"clear v2 1+2 p1", "clear v2 4+2 p1", "assign v2 1+2 p2", "assign v2 4+2 p2"}},
        {"no change: nothing", [](Map &m) { put(m, 1, 1, 4, 3); }, [](Map &m) { put(m, 1, 1, 4, 3); }, {}},
    };
    for (const Case &c : cases) {
        Map device = idle_map(), edited = idle_map();
        c.device(device);
        c.edited(edited);
        DbraCommand commands[DBRA_MAX_COMMANDS];
        int n = dbra_port_map_commands(device.cells, edited.cells, commands, DBRA_MAX_COMMANDS);
        std::vector<std::string> got;
        for (int i = 0; i < n; ++i)
            got.push_back(text(commands[i]));
        EXPECT_EQ(got, c.commands) << c.name;
    }
}

TEST(DbraPortMap, GridKeepsTwentyChannelsPerPortAndLeavesOtherPortsAlone)
{
    DbraPortMapContext grid = {};
    Map m = idle_map();
    put(m, 1, 1, 20, 2);
    put(m, 2, 1, 1, 3);
    put(m, 2, 2, 2, 0);  // an odd value read from the device
    memcpy(grid.edited_map, m.cells, sizeof m.cells);
    // The copy above fills the map but not the counts, so they have to be derived from it before
    // the first click; port 2 is at index 1.
    dbra_count_ports(&grid);
    EXPECT_EQ(grid.port_counts[1], 20);
    grid.selected_port = 2;
    // Clicks name the virtual port and channel from 1, the map indexes them from 0: virtual port
    // 3, channel 1 is edited_map[2][0].
    dbra_click_cell(&grid, 3, 1);  // a 21st channel: refused
    EXPECT_EQ(grid.edited_map[2][0], DBRA_IDLE);
    dbra_click_cell(&grid, 2, 1);  // another port's cell: unchanged
    EXPECT_EQ(grid.edited_map[1][0], 3);
    dbra_click_cell(&grid, 2, 2);  // odd value: not clickable
    EXPECT_EQ(grid.edited_map[1][1], 0);
    dbra_click_cell(&grid, 1, 20);  // frees one ...
    EXPECT_EQ(grid.port_counts[1], 19);
    dbra_click_cell(&grid, 3, 1);  // ... so this one is taken
    EXPECT_EQ(grid.edited_map[2][0], 2);
    EXPECT_EQ(grid.port_counts[1], 20);
    dbra_clear_port(&grid);
    EXPECT_EQ(grid.port_counts[1], 0);
    EXPECT_EQ(grid.port_counts[2], 1);
    dbra_clear_all(&grid);
    EXPECT_EQ(grid.port_counts[2], 0);
    EXPECT_EQ(grid.edited_map[1][1], DBRA_IDLE);
}


std::string P = "1.3.6.1.4.1.823.3448";
std::string set_int(const std::string &suffix, int v) { return "SET " + P + "." + suffix + " INTEGER " + std::to_string(v); }

// Kept at namespace scope because the hook is a plain function with no object to write to; start()
// empties it for each test.
std::vector<unsigned> sleeps;
void record_sleep(unsigned ms)
{
    sleeps.push_back(ms);
    advance_fake_clock(ms);
}

class DbraCard : public ::testing::Test {
protected:
    // Separate from SetUp so that a test can pass its own simulator arguments. The box must be
    // scanned before the search for slot 5, and the log is cleared last so that the scan's
    // requests do not count.
    void start(const std::vector<std::string> &args)
    {
        ui_records_clear();
        sleeps.clear();
        set_sleep_hook(record_sleep);
        snmp_timing().work_timeout_us = 300000;
        snmp_timing().work_retries = 0;
        ASSERT_EQ(sim_start(&sim, "am3440-voice", args), 0);
        DeviceConfig config = test_v1_config(sim.host);
        box = AM_New_Box(nullptr, &config);
        ASSERT_NE(box, nullptr);
        current_box = box;
        ASSERT_EQ(am3440_rescan_cards(box), 0);
        for (Card *c = box->cards; c; c = c->next)
            if (c->slot == 5)
                dbra = c;
        ASSERT_NE(dbra, nullptr);
        view = fake_dialog_view(&controls);
        context.card = dbra;
        sim_clear_log(&sim);
    }
    void SetUp() override { start({}); }
    void TearDown() override
    {
        set_sleep_hook(nullptr);
        current_box = nullptr;
        if (box)
            free_box(box);
        sim_stop(&sim);
        snmp_timing_defaults();
    }
    std::vector<std::string> sets() { return sim_log_brief(&sim, "SET"); }
    SimProcess sim;
    Box *box = nullptr;
    Card *dbra = nullptr;
    FakeControls controls;
    DialogView view;
    CardDialogContext context = {};
};

TEST_F(DbraCard, PopupIsInstalled)
{
    EXPECT_EQ(dbra->popup, dbra_card_popup);
}

// Through the dialog: port 3 moves off channels 3..4 and port 5 takes
// channels 1..2 of virtual port 2; the device ends with the edited map.
TEST_F(DbraCard, PortMapDialogSendsTheDifferenceAndTheDeviceFollows)
{
    ColumnDialogRun run = column_dialog_card_run(&dbra_port_map_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(sim_log_brief(&sim).size(), 128u);
    EXPECT_EQ(controls.texts[IDC_DBRA_CELL_FIRST], "3");
    EXPECT_EQ(controls.texts[IDC_DBRA_CELL_FIRST + 4], " ");
    // List positions start at 0, so 2 is port 3 and, further down, 4 is port 5.
    controls.list_index[IDC_DBRA_PORT_LIST] = 2;
    dbra_port_map_dialog.command(&run, &view, IDC_DBRA_PORT_LIST, 1);
    EXPECT_EQ(controls.texts[IDC_DBRA_COUNT], "4");
    // Cells run row by row, 32 to a virtual port: FIRST + 2 and + 3 are channels 3 and 4 of
    // virtual port 1, FIRST + 32 and + 33 channels 1 and 2 of virtual port 2.
    dbra_port_map_dialog.command(&run, &view, IDC_DBRA_CELL_FIRST + 2, 0);
    dbra_port_map_dialog.command(&run, &view, IDC_DBRA_CELL_FIRST + 3, 0);
    EXPECT_EQ(controls.texts[IDC_DBRA_COUNT], "2");
    controls.list_index[IDC_DBRA_PORT_LIST] = 4;
    dbra_port_map_dialog.command(&run, &view, IDC_DBRA_PORT_LIST, 1);
    dbra_port_map_dialog.command(&run, &view, IDC_DBRA_CELL_FIRST + 32, 0);
    dbra_port_map_dialog.command(&run, &view, IDC_DBRA_CELL_FIRST + 33, 0);
    EXPECT_EQ(controls.texts[IDC_DBRA_CELL_FIRST + 33], "5");
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    // Each command is five SETs: virtual port, first channel, count, RS-232 port and last the
    // action, 2 to clear and 1 to assign. Here channels 3 and 4 of virtual port 1 are cleared,
    // then channels 1 and 2 of virtual port 2 go to port 5.
    EXPECT_EQ(sets(), (std::vector<std::string>{set_int("52.2.1.2.5", 1), set_int("52.2.1.3.5", 3),
                                                set_int("52.2.1.4.5", 2), set_int("52.2.1.5.5", 1),
                                                set_int("52.2.1.6.5", 2), set_int("52.2.1.2.5", 2),
                                                set_int("52.2.1.3.5", 1), set_int("52.2.1.4.5", 2),
                                                set_int("52.2.1.5.5", 5), set_int("52.2.1.6.5", 1)}));
    int32_t map[DBRA_VPORTS][DBRA_CHANNELS];
    ASSERT_EQ(get_dbra_port_map(box, 5, map), 0);
    EXPECT_EQ(map[0][1], 3);
    EXPECT_EQ(map[0][2], DBRA_IDLE);
    EXPECT_EQ(map[1][0], 5);
    EXPECT_EQ(map[1][1], 5);
    EXPECT_EQ(map[1][2], DBRA_IDLE);
    EXPECT_TRUE(ui_records().empty());
}

// A refused assign after the clears (the device refuses RS-232 port 9):
// the channels it should have carried are reported as left idle.
TEST_F(DbraCard, FailedAssignReportsTheChannelsLeftIdle)
{
    DbraPortMapContext grid = {};
    ASSERT_EQ(get_dbra_port_map(box, 5, grid.edited_map), 0);
    for (int ch = 0; ch < 4; ++ch)
        grid.edited_map[0][ch] = 9;
    sim_clear_log(&sim);
    EXPECT_EQ(apply_dbra_port_map(box, 5, &grid), 1);
    std::vector<std::string> s = sets();
    // Five SETs for the clear and five for the assign: s[4] is the clear's action and s[8] the
    // assign's port. The clear has gone through by then, which is why the channels end up idle
    // instead of back on port 3.
    ASSERT_EQ(s.size(), 10u);
    EXPECT_EQ(s[4], set_int("52.2.1.6.5", 2));
    EXPECT_EQ(s[8], set_int("52.2.1.5.5", 9));
    ASSERT_EQ(ui_records().size(), 2u);
    EXPECT_EQ(ui_records()[1].text,
              "The 8DBRA port map was applied only in part; these channels were left idle: port 1 channels 1-4.");
    int32_t map[DBRA_VPORTS][DBRA_CHANNELS];
    ASSERT_EQ(get_dbra_port_map(box, 5, map), 0);
    EXPECT_EQ(map[0][0], DBRA_IDLE);
}

TEST_F(DbraCard, ReadersRefuseAnswersUnderOtherNames)
{
    int32_t map[DBRA_VPORTS][DBRA_CHANNELS];
    sim_set_faults(&sim, {"truncate P.52.5.1.4.5.3 31"});
    EXPECT_EQ(get_dbra_port_map(box, 5, map), 1);
    EXPECT_EQ(ui_records().back().text, "get_dbra_port_map(), device did not return all parameters for port 3");
    sim_set_faults(&sim, {"rename P.52.3.1.3.5.2 P.52.3.1.3.5.9"});
    // Not initialised here, so the 0 expected below for port 2 must have been stored by the
    // reader, which does not take the value that came under another name.
    int32_t values[8];
    ui_records_clear();
    EXPECT_EQ(get_dbra_baud_rates(box, 5, values), 1);
    EXPECT_EQ(ui_records().back().text, "get_dbra_baud_rates(), device did not return all parameters for ports");
    EXPECT_EQ(values[1], 0);
}

TEST_F(DbraCard, BaudRatesWriteOnlyChangedPortsAndLeaveOddValues)
{
    ColumnDialogRun run = column_dialog_card_run(&dbra_baud_rate_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    // Button ids are 1037 + 5 * (port - 1) + (value - 1): port 1 with value 4 is 1040, and port 3
    // with value 5 is 1051.
    EXPECT_EQ(controls.checks[1037 + 5 * 0 + 3], 1);  // port 1: 9600
    // The five buttons stand for values 1 to 5, so 6 checks none, and OK must not write port 8 for
    // that.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(controls.checks[1037 + 5 * 7 + i], 0);  // port 8 reads 6
    controls.checks[1037 + 5 * 2 + 3] = 0;
    controls.checks[1037 + 5 * 2 + 4] = 1;  // port 3: 19200
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(sets(), (std::vector<std::string>{set_int("52.3.1.3.5.3", 5)}));
}

TEST_F(DbraCard, LoopbackStopsAtTheFirstFailedPort)
{
    ColumnDialogRun run = column_dialog_card_run(&dbra_loop_back_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    for (int r : {2, 4, 6}) {
        controls.checks[1037 + 3 * (r - 1)] = 0;
        controls.checks[1039 + 3 * (r - 1)] = 1;
    }
    sim_set_faults(&sim, {"error P.52.4.1.3.5.4 genErr on=set"});
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    // Port 4's refused SET is in the log too; port 6 is never tried.
    EXPECT_EQ(sets(), (std::vector<std::string>{set_int("52.4.1.3.5.2", 3), set_int("52.4.1.3.5.4", 3)}));
    EXPECT_EQ(ui_records().size(), 1u);
}

TEST_F(DbraCard, BackupSiteFollowsTheBackupType)
{
    ColumnDialogRun run = column_dialog_card_run(&dbra_backup_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(controls.texts[1022], "working");
    EXPECT_EQ(controls.enabled[1041], 0);
    controls.checks[1037] = 0;
    controls.checks[1040] = 1;
    // Type 4 enables the site buttons, and the handler preselects the first of them, 1041.
    dbra_backup_dialog.command(&run, &view, 1040, 0);
    EXPECT_EQ(controls.checks[1041], 1);
    EXPECT_EQ(controls.enabled[1041], 1);
    controls.checks[1041] = 0;  // no site chosen: Primary goes
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(sets(), (std::vector<std::string>{set_int("52.1.1.2.5", 4), set_int("52.1.1.3.5", 1)}));
    controls.checks[1040] = 0;
    // No handler is called this time, so the site value 3 comes from OK itself, by the type.
    controls.checks[1038] = 1;  // Port Backup: site 3
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(sets(), (std::vector<std::string>{set_int("52.1.1.2.5", 2), set_int("52.1.1.3.5", 3)}));
}

TEST_F(DbraCard, DataModeUnchangedOrFailedWritesDoNotWait)
{
    ColumnDialogRun run = column_dialog_card_run(&dbra_data_mode_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_TRUE(sets().empty());
    sim_set_faults(&sim, {"error P.52.6.1.4.5 genErr on=set"});
    controls.checks[1037] = 0;
    controls.checks[1038] = 1;
    ui_records_clear();
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    // The wait follows a successful write only; after a refused one OK returns without a single
    // pause.
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(ui_records().size(), 1u);
}

class DbraRestart : public DbraCard {
protected:
    // Left empty so that the test can call start() with its own arguments; TearDown is inherited
    // and still runs.
    void SetUp() override {}
};

// The card answers genErr for a while after the change: the polls go 30 s,
// then 5 s each, and stop at the first answer.
TEST_F(DbraRestart, DataModeChangeWaitsForTheCard)
{
    start({"--param", "dbra_mode_reset_ms=400"});
    // A failed ASSERT inside start() returns from start() alone, so the test has to stop itself
    // before it uses a missing box.
    if (HasFatalFailure())
        return;
    ColumnDialogRun run = column_dialog_card_run(&dbra_data_mode_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    controls.checks[1037] = 0;
    controls.checks[1038] = 1;
    // Each fake pause is 100 ms of real time, so the card comes back after
    // a few polls.
    set_sleep_hook([](unsigned ms) {
        sleeps.push_back(ms);
        advance_fake_clock(ms);
        // The simulator counts its 400 ms in real time, which the fake clock does not move. The
        // first poll comes after about 100 ms and is refused, so at least two pauses are expected.
        usleep(100000);
    });
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    ASSERT_GE(sleeps.size(), 2u);
    EXPECT_LE(sleeps.size(), 18u);
    EXPECT_EQ(sleeps[0], 30000u);
    for (size_t i = 1; i < sleeps.size(); ++i)
        EXPECT_EQ(sleeps[i], 5000u);
    EXPECT_TRUE(ui_records().empty());
}

// A card that never answers again: 18 polls, then one report.
TEST_F(DbraCard, DataModeWaitEndsAfterEighteenPollsWithAReport)
{
    // A card that answers still costs the first pause, because the pause comes before the poll.
    EXPECT_EQ(dbra_wait_for_card(box, 5), 0);
    EXPECT_EQ(sleeps, (std::vector<unsigned>{30000}));
    sleeps.clear();
    sim_set_faults(&sim, {"error P.52.6.1.4.5 genErr on=get"});
    EXPECT_EQ(dbra_wait_for_card(box, 5), 1);
    // One pause of 30 s and 17 of 5 s make 115 s on the fake clock.
    ASSERT_EQ(sleeps.size(), 18u);
    EXPECT_EQ(sleeps[0], 30000u);
    EXPECT_EQ(sleeps[17], 5000u);
    EXPECT_EQ(ui_records().size(), 1u);
}

}  // namespace
