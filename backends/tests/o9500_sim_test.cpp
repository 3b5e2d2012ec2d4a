// The O9500R backend against tarvo-sim over UDP: the scan with its pseudo
// cards and unit map, Get Controllers, every tree built and every
// cross-connect read, a DS0 map between an I/O card and the E1 card of
// slot 11 and a path map onto the DS1 view with the exact varbinds in the
// request log, unmap, clear and activate, the mapper modes of the two
// views, the timeslot-0 peer rule, a scan whose slot 4 is unreadable, and
// the family's tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "backends/families.h"
#include "backends/o9500/o9500.h"
#include "cards/card_modules.h"
#include "cards/data_port_cards.h"
#include "cards/voice_cards.h"
#include "core/box.h"
#include "core/models.h"
#include "core/tests/snmp_test_support.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"
#include "backends/tests/sim_family_fixture.h"

namespace {

// Fixture for the tests that need a live simulator. Its lookups return null for a missing card or
// entry instead of failing, so a test must ASSERT on the result before it follows the pointer.
class O9500Sim : public SimFamilyTest {
protected:
    // The arguments are flag and value pairs handed to the simulator, such as "--param" then
    // "naming=1". The profile picks the card mix: "o9500r" is the default and "o9500r-b" is the
    // one with the T3 cards.
    void open(std::vector<std::string> args = {}, const char *profile = "o9500r") { open_sim(profile, args); }
    // Renders the card list in list order as name@slot/unit/position, so one comparison checks the
    // order and all three numbers. "E1-NP@2/4/4" is slot 2, unit 4, position 4.
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (Card *c = box->cards; c; c = c->next)
            out.push_back(std::string(c->name) + "@" + std::to_string(c->slot) + "/" + std::to_string(c->unit) + "/" +
                          std::to_string(c->position));
        return out;
    }
    // The DS0 entry of a card at port and channel bytes.
    HsEntry *ds0(const char *name, int port, int channel)
    {
        // An unknown card name leaves the list of leaves empty, so the search falls through to the
        // null return like a port or channel that does not exist.
        Card *c = card(name);
        std::vector<HsEntry *> all;
        if (c)
            leaves(c->entries, &all);
        for (HsEntry *e : all)
            if (!e->is_path && e->port == port && e->channel == channel)
                return e;
        return nullptr;
    }
    // The path counterpart of ds0(): the first path leaf whose four address bytes all match. A
    // level that does not apply is asked for as 100, so a DS1 view port is port, 100, 100, 100.
    HsEntry *path(const char *name, int port, int aug, int au, int ch)
    {
        Card *c = card(name);
        std::vector<HsEntry *> all;
        if (c)
            leaves(c->entries, &all);
        for (HsEntry *e : all)
            if (e->is_path && e->port == port && e->aug == aug && e->au == au && e->channel == ch)
                return e;
        return nullptr;
    }
    // Shows peer bytes 0, 1 and 5 plus the kind, so "13.2.5 kind 1" is slot 13, port 2, timeslot
    // 5. An entry whose cross-connect was not read gets the prefix "unread " and therefore cannot
    // pass for one that was read and found idle, which shows 255.255.255.
    static std::string ds0_peer(const HsEntry *e)
    {
        if (!e)
            return "no entry";
        char t[64];
        snprintf(t, sizeof t, "%s%d.%d.%d kind %d", e->xc_read ? "" : "unread ", e->peer[0], e->peer[1], e->peer[5],
                 e->ds0_kind);
        return t;
    }
    // Builds the expected SETs of the DS0 command group, one per column and value: {2, 11} becomes
    // object 1.102.13.2.0 set to 11. The order of the pairs counts, because the result is compared
    // with the log as a sequence.
    std::vector<std::string> ds0_group(std::vector<std::pair<int, long>> columns)
    {
        std::vector<std::string> out;
        for (auto &c : columns)
            out.push_back(set_line("1.102.13." + std::to_string(c.first) + ".0", c.second));
        return out;
    }
};

// One long session on a single device. Later steps rely on the maps, clears and tree left by
// earlier ones, so blocks cannot be moved freely; the log is cleared before each step whose
// requests are compared.
TEST_F(O9500Sim, ScanBuildReadDs0AndPathMapsClearActivate)
{
    open({"--param", "transfer_ms=60000"});
    ASSERT_EQ(&o9500_ops, box->model->ops);
    ASSERT_EQ(0, box->model->ops->get_controllers(box));
    // The eight objects in the order they must be requested; the comparison is on the sequence,
    // not on a set.
    std::vector<std::string> gets;
    for (const char *s : {"1.2.1.0", "1.2.4.0", "1.22.1.2.1", "1.22.1.2.2", "1.102.1.0", "1.42.1.0", "1.101.1.0", "1.2.3.0"})
        gets.push_back("GET " + P + "." + s);
    EXPECT_EQ(gets, sim_log_brief(&sim, "GET"));
    EXPECT_STREQ("AC/DC", box->psu1_text);
    EXPECT_STREQ(" ", box->psu2_text);  // 7 is outside this family's power texts
    EXPECT_EQ(1, box->displayed_map);
    EXPECT_EQ(0, box->multicast_1n);
    EXPECT_STREQ("V2.4.1", box->version_text);
    EXPECT_EQ(2, box->fw_major);
    EXPECT_EQ(4, box->fw_minor);
    EXPECT_EQ(1, box->fw_patch);

    sim_clear_log(&sim);
    ASSERT_EQ(0, box->model->ops->rescan_cards(box)) << ui_messages();
    std::vector<std::string> scan_gets = sim_log_brief(&sim, "GET");
    // Ten slots with three objects each: slots 1 to 4 take the first 12 GETs, indexes 0 to 11, and
    // slots 11 to 16 the other 18, indexes 12 to 29.
    ASSERT_EQ(30u, scan_gets.size());
    EXPECT_EQ("GET " + P + ".1.1.1.4.1", scan_gets[0]);
    EXPECT_EQ("GET " + P + ".1.1.1.5.4", scan_gets[11]);
    EXPECT_EQ("GET " + P + ".1.1.1.4.11", scan_gets[12]);
    EXPECT_EQ("GET " + P + ".1.1.1.5.16", scan_gets[29]);
    // The list order is not the position order. The two views come right after the controllers but
    // hold positions 13 and 14, behind the cards of slots 11 to 16 with 7 to 12. DS1_View also has
    // slot 26 but unit 11, a difference the path map and the row reads below depend on.
    EXPECT_EQ((std::vector<std::string>{"STM1-NP@1/3/3", "E1-NP@2/4/4", "E3-NP@3/5/5", "T1-NP@4/6/6", "XCU@1/1/1",
                                        "XCU@2/2/2", "DS1_View@26/11/13", "DS0_View@23/23/14", "Q-E1@11/11/7",
                                        "8-EM@12/12/8", "V.35-A@13/13/9", "LS-Optical@14/14/10", "OCU/DP@15/15/11",
                                        "Magneto@16/16/12", "IB@21/21/15"}),
              names());
    EXPECT_TRUE(ui_records().empty()) << ui_messages();

    build();
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    // XCU: two ports of four AUG positions, the ports path nodes of the unit.
    HsEntry *xport = card("XCU")->entries;
    ASSERT_NE(nullptr, xport);
    EXPECT_EQ(1, xport->is_path);
    EXPECT_EQ(1, xport->slot);
    EXPECT_EQ(4, xport->child_count);
    // LS-Optical reports 4 ports of 12 timeslots; OCU/DP is 8 port-only entries.
    EXPECT_EQ(4, (int)[&] { int n = 0; for (HsEntry *e = card("LS-Optical")->entries; e; e = e->next) n++; return n; }());
    // These lookups take the highest port and channel expected of each card, and the last one a
    // port just past the end of the DS0 view, so a tree that is too short or too long is noticed.
    EXPECT_NE(nullptr, ds0("LS-Optical", 4, 12));
    EXPECT_NE(nullptr, ds0("OCU/DP", 8, 8));
    EXPECT_NE(nullptr, ds0("IB", 1, 32));
    EXPECT_NE(nullptr, ds0("DS0_View", 21, 31));
    EXPECT_EQ(nullptr, ds0("DS0_View", 22, 1));

    EXPECT_GT(read_all(), 20);
    // Nothing is mapped yet. This is the baseline that lets the count of 16 further down be put
    // down to the two maps made here.
    EXPECT_EQ(0, mapped_count());
    EXPECT_TRUE(ui_records().empty()) << ui_messages();

    // DS0: five timeslots from V.35-A port 2 ts1 to Q-E1 port 1 ts7.
    sim_clear_log(&sim);
    // The source comes first, slot 13 port 2 timeslot 1, then the destination, slot 11 port 1
    // timeslot 7, and the count of 5. On the wire the destination goes in columns 2 to 4, the
    // count in 5, the source in 7 to 9 and the command, 3, last in column 10. The result is then
    // fetched from column 11.
    ASSERT_EQ(0, box->model->ops->set_map_entry_raw(box, 13, 2, 1, 11, 1, 7, CHANNEL_DATA, 5, 0)) << ui_messages();
    EXPECT_EQ(ds0_group({{1, 1}, {2, 11}, {3, 1}, {4, 7}, {5, 5}, {6, 1}, {7, 13}, {8, 2}, {9, 1}, {10, 3}}), sets());
    EXPECT_EQ(std::vector<std::string>{"GET " + P + ".1.102.13.11.0"}, sim_log_brief(&sim, "GET"));

    // A path map: three TU12 of XCU1 port 1 AUG 1 AU3 1 two-way onto the DS1 view's ports 1..3.
    HsEntry *tu12 = path("XCU", 1, 1, 1, 1), *ds1 = path("DS1_View", 1, 100, 100, 100);
    ASSERT_NE(nullptr, tu12);
    ASSERT_NE(nullptr, ds1);
    EXPECT_EQ(11, ds1->slot);
    sim_clear_log(&sim);
    // The destination is the first entry and the source the second, the reverse of the raw DS0
    // call above.
    ASSERT_EQ(0, box->model->ops->set_map_entries(box, ds1, tu12, XC_BIDIRECTIONAL, 3)) << ui_messages();
    std::vector<std::string> want;
    // Columns 3 to 8 address the source: slot 1, port 1, a fixed 100, AUG 1, AU 1, channel 1.
    // Columns 9 to 14 do the same for the destination, slot 11 port 1 with 100 for the levels it
    // lacks. Column 15 is the direction, 2 for two-way, and 16 the count of 3.
    const long v[16] = {5, 1, 1, 1, 100, 1, 1, 1, 11, 1, 100, 100, 100, 100, 2, 3};
    for (int c = 0; c < 16; c++)
        want.push_back(set_line("1.9.1." + std::to_string(c + 1) + ".0", v[c]));
    // The command has to be the last SET, after the columns that describe the map are in place.
    want.push_back(set_line("1.9.1.17.0", 2));
    EXPECT_EQ(want, sets());

    // The entries are marked unread so that read_all() asks the device again; the peers checked
    // below must come from its answers, and the GETNEXT lines must appear in the log just cleared.
    unread_all();
    sim_clear_log(&sim);
    read_all();
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    EXPECT_EQ("13.2.1 kind 1", ds0_peer(ds0("Q-E1", 1, 7)));
    // The fifth and last timeslot of the run: 7 + 4 = 11 on the Q-E1 faces 1 + 4 = 5 on the
    // V.35-A. Timeslot 12 is the first one past the run and must still be idle.
    EXPECT_EQ("13.2.5 kind 1", ds0_peer(ds0("Q-E1", 1, 11)));
    EXPECT_EQ("11.1.7 kind 1", ds0_peer(ds0("V.35-A", 2, 1)));
    EXPECT_EQ("255.255.255 kind 1", ds0_peer(ds0("Q-E1", 1, 12)));
    EXPECT_EQ(1, ds1->peer[EP_SLOT]);
    EXPECT_EQ(1, ds1->peer[EP_CHANNEL]);
    EXPECT_EQ(11, tu12->peer[EP_SLOT]);
    EXPECT_EQ(1, tu12->peer[EP_PORT]);
    EXPECT_EQ(2, tu12->xc_mode);
    // Each connection is counted at both of its ends: five timeslots give 10 and three two-way
    // paths give 6, together 16.
    EXPECT_EQ(5 * 2 + 3 * 2, mapped_count());
    // The DS1 view's rows are read with its OID slot, the DS0 rows with the unit.
    bool ds1_read = false, ds0_read = false;
    // Only the presence of the two requests is checked, not their place in the log. Each GETNEXT
    // names the index just below the wanted row, 99 for channel 100 and 0 for timeslot 1, so that
    // the answer is the row itself.
    for (const std::string &l : sim_log_brief(&sim, "GETNEXT")) {
        ds1_read |= l == "GETNEXT " + P + ".1.101.22.1.7.1.26.1.100.100.99";
        ds0_read |= l == "GETNEXT " + P + ".1.102.12.1.5.1.13.1.0";
    }
    EXPECT_TRUE(ds1_read);
    EXPECT_TRUE(ds0_read);

    // Unmap sends the five columns and command 1; both directions go.
    sim_clear_log(&sim);
    // Only the Q-E1 end is named. Column 6 and the source columns 7 to 9 are not sent, so the
    // device has to find the other end by itself.
    ASSERT_EQ(0, box->model->ops->clear_map_entry_raw(box, 11, 1, 7, 5)) << ui_messages();
    EXPECT_EQ(ds0_group({{1, 1}, {2, 11}, {3, 1}, {4, 7}, {5, 5}, {10, 1}}), sets());
    ASSERT_EQ(0, box->model->ops->clear_map_entries(box, ds1, 3)) << ui_messages();
    unread_all();
    read_all();
    EXPECT_EQ(0, mapped_count());

    // A refusal: the same timeslot twice.
    ASSERT_EQ(0, box->model->ops->set_map_entry_raw(box, 13, 2, 1, 11, 1, 7, CHANNEL_DATA, 1, 0));
    // Dropping earlier messages makes the count of one below belong to the refused map alone. That
    // map aims at the timeslot just taken, from port 3 instead of port 2.
    ui_records_clear();
    EXPECT_EQ(1, box->model->ops->set_map_entry_raw(box, 13, 3, 1, 11, 1, 7, CHANNEL_DATA, 1, 0));
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_NE(std::string::npos, ui_records()[0].text.find("\"Time slot is not IDLE!\"")) << ui_messages();

    sim_clear_log(&sim);
    ASSERT_EQ(0, box->model->ops->clear_map(box, 2));
    // activate_map() takes no map number, so the box field must hold the wanted map before the
    // call. The second expected SET carries this 2.
    box->active_map = 2;
    ASSERT_EQ(0, box->model->ops->activate_map(box));
    EXPECT_EQ((std::vector<std::string>{set_line("1.102.2.0", 2), set_line("1.102.1.0", 2)}), sets());

    const char *text = nullptr;
    // The return value separates three cases: 1 for a working card, 0 for one that is unplugged or
    // restarting, and -1 for no response. The text is filled in for each of them.
    EXPECT_EQ(1, box->model->ops->get_card_state(box, 11, &text));
    EXPECT_STREQ("working", text);
    EXPECT_EQ(-1, box->model->ops->get_card_state(box, 9, &text));
    EXPECT_STREQ("no response", text);

    // Before any transfer the device reads status 20, which this family takes as running.
    int state = -1, percent = -1;
    EXPECT_STREQ("O9500 Status: none", box->model->ops->poll_file_transfer(box, &state, &percent));
    EXPECT_EQ(TRANSFER_RUNNING, state);

    // The Magneto reset writes 1 whatever the kind.
    sim_clear_log(&sim);
    EXPECT_EQ(0, reset_mag_card(box, 16, 0));
    EXPECT_EQ(0, reset_mag_card(box, 16, 1));
    EXPECT_EQ((std::vector<std::string>{set_line("117.6.1.3.16", 1), set_line("117.6.1.3.16", 1)}), sets());
    // The card restarts: its state leaves "working" for a while.
    EXPECT_EQ(0, box->model->ops->get_card_state(box, 16, &text));
    EXPECT_STREQ("unplugged", text);
}

TEST_F(O9500Sim, MapperModesShapeBothViews)
{
    // What one mapper mode must produce: ports and timeslots of the DS0 view, then number, type
    // and first label of the DS1 view's leaves. Mode 1 gives 21 ports of 31 timeslots, mode 2
    // gives 28 of 24.
    struct Case {
        const char *mode;
        int ds0_ports, ds0_ts, ds1_leaves, ds1_type;
        const char *ds1_label;
        bool message;
    };
    const Case cases[] = {
        {"1", 21, 31, 21, ENDPOINT_TU12, "TU12-Port-01", false},
        {"2", 28, 24, 28, ENDPOINT_TU11, "TU11-Port-01", false},
        {"3", 0, 0, 21, ENDPOINT_TU12, "TU12-Port-01", false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.mode);
        open({"--param", std::string("mapper_mode=") + k.mode});
        scan();
        build();
        // Mode 3 (a configuration, not a fault) empties the DS0 view without a
        // message, and the cards after it are still built.
        EXPECT_EQ(k.message ? 1u : 0u, ui_records().size()) << ui_messages();
        // last_ts ends up with the child count of the last port and stays 0 when the view has no
        // ports, which is what the mode 3 row expects.
        int ports = 0, last_ts = 0;
        for (HsEntry *p = card("DS0_View")->entries; p; p = p->next, ports++)
            last_ts = p->child_count;
        EXPECT_EQ(k.ds0_ports, ports);
        EXPECT_EQ(k.ds0_ts, last_ts);
        int leaves_n = 0;
        for (HsEntry *e = card("DS1_View")->entries; e; e = e->next, leaves_n++)
            EXPECT_EQ(k.ds1_type, e->type);
        EXPECT_EQ(k.ds1_leaves, leaves_n);
        EXPECT_STREQ(k.ds1_label, card("DS1_View")->entries->label);
        EXPECT_NE(nullptr, card("IB")->entries);
        EXPECT_NE(nullptr, card("8-EM")->entries);
        // Each case needs a device started with its own parameter, so this one is closed by hand
        // before the next open(). The framework calls TearDown() once more after the test body,
        // and box is null by then.
        TearDown();
        box = nullptr;
    }
}

// On this port timeslot 0 can be mapped, and its peer timeslot is reported by a different rule
// from that of the other timeslots. Mapping 0 and 1 in one run shows both side by side.
TEST_F(O9500Sim, UnframedPortTakesItsOwnChannelOnlyForTimeslotZero)
{
    open();
    scan();
    build();
    HsEntry *ts00 = ds0("Q-E1", 1, 0), *ts01 = ds0("Q-E1", 1, 1);
    ASSERT_NE(nullptr, ts00);
    ASSERT_NE(nullptr, ts01);
    EXPECT_EQ(DS0_TYPE_TS0_USABLE, ts00->type);
    EXPECT_EQ(DS0_TYPE_TS0_USABLE, ts01->type);
    // ts0 and ts1 of the Q-E1 from V.35-A port 1 timeslots 5 and 6.
    ASSERT_EQ(0, box->model->ops->set_map_entry_raw(box, 13, 1, 5, 11, 1, 0, CHANNEL_DATA, 2, 0)) << ui_messages();
    sim_clear_log(&sim);
    EXPECT_EQ(0, o9500_LS_get_xc(box, ts00));
    // Timeslot 0 has no index below it, so the GETNEXT stops at the port, 11.1, instead of ending
    // in a timeslot. Only the first request of the log is compared.
    EXPECT_EQ(std::vector<std::string>{"GETNEXT " + P + ".1.102.12.1.5.1.11.1"},
              std::vector<std::string>{sim_log_brief(&sim, "GETNEXT").at(0)});
    // The last number is 0, the entry's own channel, although the map was made from timeslot 5.
    EXPECT_EQ("13.1.0 kind 1", ds0_peer(ts00));
    // Reading timeslot 0 may have filled its neighbour as well, so a second read is made only if
    // it is still needed.
    if (!ts01->xc_read)
        EXPECT_EQ(0, o9500_LS_get_xc(box, ts01));
    EXPECT_EQ("13.1.6 kind 1", ds0_peer(ts01));  // the device's own peer timeslot
}

TEST_F(O9500Sim, IncompleteDs0RowIsReportedOnceAndLatchable)
{
    // The simulator leaves column 7 out of its DS0 rows. The map below is still accepted, so only
    // the read back meets the gap.
    open({"--param", "ds0_omit_column=7"});
    scan();
    build();
    ASSERT_EQ(0, box->model->ops->set_map_entry_raw(box, 13, 2, 1, 11, 1, 7, CHANNEL_DATA, 1, 0));
    ui_records_clear();
    HsEntry *ts07 = ds0("Q-E1", 1, 7);
    EXPECT_EQ(SDH_XC_READ_INCOMPLETE, o9500_LS_get_xc(box, ts07));
    // The entry has to stay unread after a partial answer, so that half a row is not taken for a
    // known cross-connect.
    EXPECT_EQ(0, ts07->xc_read);
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("LS_get_xc, device did not return all requested data.", ui_records()[0].text);
}

TEST_F(O9500Sim, ScanWithSlot4LostOrRenamedFailsWithOneMessage)
{
    // A slot the answer leaves out or names otherwise does not say which
    // card is where: no card list, not one with a hole or a phantom.
    struct Case {
        const char *fault;
        bool name_length;  // "vars->name_length wrong size" rather than the SNMP report
    };
    const Case cases[] = {
        {"wrongtype P.1.1.1.4.4", false},
        {"rename P.1.1.1.4.2 P.1.1.1.4.2.1", true},
    };
    // Both faults must end the same way, with return value 1, no card list and a single message;
    // only the text tells them apart.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.fault);
        open({"--fault", k.fault});
        // The controllers are read first and must succeed, so that the one message counted below
        // can only come from the scan.
        ASSERT_EQ(0, box->model->ops->get_controllers(box)) << ui_messages();
        EXPECT_EQ(1, box->model->ops->rescan_cards(box));
        EXPECT_EQ(nullptr, box->cards);
        ASSERT_EQ(1u, ui_records().size()) << ui_messages();
        if (k.name_length)
            EXPECT_EQ("vars->name_length wrong size", ui_records()[0].text);
        else
            EXPECT_NE(std::string::npos, ui_records()[0].text.find("Unknown object name"));
        TearDown();
        box = nullptr;
    }
}

// Runs a shell command and returns its output with stderr merged in, so error texts reach the
// caller's checks. The status is the one from pclose(), where 0 means a normal exit with code 0.
// If the command cannot be started, status is not touched, so the caller should preset it to
// something other than 0.
std::string run_command(const std::string &command, int *status)
{
    std::string out;
    FILE *f = popen((command + " 2>&1").c_str(), "r");
    if (!f)
        return out;
    char buf[4096];
    size_t n;
    // A read of 0 bytes ends the loop; until then the output is appended in blocks of up to 4096
    // bytes, so its length is not limited by the buffer.
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    *status = pclose(f);
    return out;
}

// Debian's snmpwalk as an outside check of the objects and the GETNEXT order
// of the DS0 and DS1-view tables after one map of each kind.
TEST_F(O9500Sim, SnmpwalkSeesTheRowsInOrder)
{
    open();
    scan();
    build();
    ASSERT_EQ(0, box->model->ops->set_map_entry_raw(box, 21, 1, 1, 23, 1, 1, CHANNEL_DATA, 1, 0)) << ui_messages();
    HsEntry *tu12 = path("XCU", 1, 1, 1, 1), *ds1 = path("DS1_View", 1, 100, 100, 100);
    ASSERT_NE(nullptr, tu12);
    ASSERT_NE(nullptr, ds1);
    ASSERT_EQ(0, box->model->ops->set_map_entries(box, ds1, tu12, XC_UNIDIRECTIONAL, 1)) << ui_messages();
    // Preset to a failure value, since run_command() leaves it alone when the command cannot be
    // started.
    int status = -1;
    // The -On option prints numeric object names, which the searches below depend on; -r 0 and -t
    // 2 give up after a single two-second try.
    std::string out = run_command("snmpwalk -On -Cc -v1 -c public -r 0 -t 2 " + sim.host + " ." + P, &status);
    EXPECT_EQ(0, status) << out.substr(0, 2000);
    EXPECT_EQ(std::string::npos, out.find("not increasing"));
    // The DS0 map shows at both ends: the row of slot 23 names 21 as its peer, and slot 21 has a
    // row of its own. The DS1 view's row is indexed by 26, the card's slot, not by the unit 11 its
    // entries carry.
    EXPECT_NE(std::string::npos, out.find("." + P + ".1.102.12.1.6.1.23.1.1 = INTEGER: 21"));
    EXPECT_NE(std::string::npos, out.find("." + P + ".1.102.12.1.8.1.21.1.1 = INTEGER: 1"));
    EXPECT_NE(std::string::npos, out.find("." + P + ".1.101.22.1.8.1.26.1.100.100.100 = INTEGER: 1"));
    EXPECT_NE(std::string::npos, out.find("." + P + ".1.1.1.4.16 = INTEGER: 116"));
}

TEST_F(O9500Sim, MismatchListAndAbsentController)
{
    // E3 (group 4) registered as 15 is tolerated; T1 (group 2) registered as 4 is listed.
    open({"--fault", "value P.1.1.1.2.3 integer 15", "--fault", "value P.1.1.1.2.4 integer 4", "--param",
          "controller2=0"});
    scan();
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("Installed cards do not match registered cards in slot:\nTrib4, \nPlease exit and correct this "
              "mismatch using the O9500R\nterminal/telnet console.",
              ui_records()[0].text);
    // Without a second controller XCU2 is "empty".
    std::vector<std::string> got = names();
    EXPECT_EQ("XCU@1/1/1", got[4]);
    EXPECT_EQ("empty@2/2/2", got[5]);
}

// Stands in for the granularity dialog. It picks VC4 only if the dialog was opened with AU3 as the
// current value and otherwise answers 0, so a wrong current value shows up as missing SETs.
int choose_vc4(UiWindow, const HoChooserRequest *request)
{
    return request->current == HO_AU3 ? HO_VC4 : 0;
}

TEST_F(O9500Sim, AugPopupWritesTheDefaultLowOrderAndRebuilds)
{
    open();
    scan();
    build();
    HsEntry *aug = card("XCU")->entries->child;  // XCU1 port 1 AUG 1, HO 3
    ASSERT_NE(nullptr, aug);
    ASSERT_EQ(HO_AU3, aug->type);
    EXPECT_EQ(o9500_xcu_aug_popup, aug->popup);
    EXPECT_EQ(0, aug->popup_unchecked);
    set_ho_granularity_chooser(choose_vc4);
    sim_clear_log(&sim);
    EXPECT_EQ(1, aug->popup(nullptr, aug, "XCU1 Port-01 AUG1-01", 0, 0)) << ui_messages();
    // The chooser is a global hook, so it is removed again to keep it from answering in later
    // tests.
    set_ho_granularity_chooser(nullptr);
    // Column 4 takes the new high-order value and columns 5 to 7 the low-order default, one column
    // for each of the three AUs. The index 1.1.1 is XCU 1, port 1, AUG 1.
    EXPECT_EQ((std::vector<std::string>{set_line("1.13.1.4.1.1.1", 2), set_line("1.13.1.5.1.1.1", 6),
                                        set_line("1.13.1.6.1.1.1", 6), set_line("1.13.1.7.1.1.1", 6)}),
              sets());
    // The child is fetched through the AUG again because the rebuild replaced the old ones: three
    // AU-3 nodes have become a single VC4.
    ASSERT_NE(nullptr, aug->child);
    EXPECT_EQ(nullptr, aug->child->next);
    EXPECT_EQ(ENDPOINT_VC4, aug->child->type);
}

// The mode choosers as a script: the last request seen and the answer.
struct ModeScript {
    int template_id = 0;
    ModeChooserRequest request = {};
    std::string caption;
    int answer = 0;
} mode_script;
int scripted_mode(UiWindow, int template_id, const ModeChooserRequest *request)
{
    mode_script.template_id = template_id;
    mode_script.request = *request;
    mode_script.caption = request->caption ? request->caption : "";
    return mode_script.answer;
}

// Counts direct children only; a null node counts as 0.
int children(const HsEntry *node)
{
    int n = 0;
    for (const HsEntry *e = node ? node->child : nullptr; e; e = e->next)
        n++;
    return n;
}

TEST_F(O9500Sim, LowOrderPopupsWriteColumnFourPlusAuAndRebuild)
{
    open();
    scan();
    build();
    set_mode_chooser(scripted_mode);
    // xcu selects which popup handler is expected, the controller's or the STM-1 card's. In both
    // rows the column is 4 + au, so 5 for AU 1.
    struct Case {
        const char *card;
        int xcu;
        const char *row;  // granularity row of port 1 AUG 1 AU-3 1
    };
    const Case cases[] = {{"XCU", 1, "1.13.1.5.1.1.1"}, {"STM1-NP", 0, "2.1.1.5.1.1.1"}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.card);
        // Each step tolerates a null parent, so one check on au covers a missing entry at any
        // level.
        HsEntry *port = card(k.card)->entries, *aug = port ? port->child : nullptr;
        HsEntry *au = aug ? aug->child : nullptr;
        ASSERT_NE(nullptr, au);
        ASSERT_EQ(1, au->au);
        ASSERT_EQ(ENDPOINT_TU12, au->type);
        EXPECT_EQ(21, children(au));
        EXPECT_EQ(k.xcu ? o9500_xcu_au_popup : o9500_b155_au_popup, au->popup);
        EXPECT_EQ(0, au->popup_unchecked);  // the lists test the paths are clear first

        // Cancel and the unchanged value write nothing.
        mode_script.answer = 0;
        sim_clear_log(&sim);
        // A return of 0 means that nothing was attempted. The request recorded by the script also
        // proves that the dialog opened with the present values.
        EXPECT_EQ(0, au->popup(nullptr, au, "AU3-01", 0, 0));
        EXPECT_EQ(149, mode_script.template_id);
        EXPECT_EQ("AU3-01", mode_script.caption);
        EXPECT_EQ(ENDPOINT_TU12, mode_script.request.current);
        EXPECT_EQ(HO_AU3, mode_script.request.ho);
        mode_script.answer = ENDPOINT_TU12;
        EXPECT_EQ(0, au->popup(nullptr, au, "AU3-01", 0, 0));
        EXPECT_TRUE(sets().empty());

        // TU12 -> TU11: one SET of column 4 + au, 28 new leaves.
        mode_script.answer = ENDPOINT_TU11;
        EXPECT_EQ(1, au->popup(nullptr, au, "AU3-01", 0, 0)) << ui_messages();
        EXPECT_EQ(std::vector<std::string>{set_line(k.row, 4)}, sets());
        // The AU node itself survives the rebuild and changes its type in place, so au stays
        // usable; only its children are new, 28 instead of 21.
        EXPECT_EQ(ENDPOINT_TU11, au->type);
        EXPECT_EQ(28, children(au));
        EXPECT_EQ(ENDPOINT_TU11, au->child->type);
        EXPECT_TRUE(ui_records().empty()) << ui_messages();

        // A refused write is reported and leaves the tree as it was.
        mode_script.answer = 8;
        // The return value is 1 here as well, so it does not tell a refused write from a
        // successful one. The message and the unchanged tree do.
        EXPECT_EQ(1, au->popup(nullptr, au, "AU3-01", 0, 0));
        ASSERT_EQ(1u, ui_records().size());
        EXPECT_NE(std::string::npos, ui_records()[0].text.find("setting granularity")) << ui_messages();
        EXPECT_EQ(ENDPOINT_TU11, au->type);
        EXPECT_EQ(28, children(au));
        // Both cards are tested on the same device, and the next pass expects no messages after
        // its own write.
        ui_records_clear();
    }
    set_mode_chooser(nullptr);
}

TEST_F(O9500Sim, MappingModePopupOnlyUnderSdhNamingAndRebuildsTheCard)
{
    for (int naming : {1, 0}) {
        SCOPED_TRACE(naming);
        open({"--param", "naming=" + std::to_string(naming)});
        scan();
        build();
        Card *e3 = card("E3-NP");
        ASSERT_NE(nullptr, e3);
        // With naming 0 the card has no popup at all, so there is nothing more to drive; the
        // device is closed here because continue skips the cleanup at the end of the loop.
        if (naming != 1) {
            EXPECT_EQ(nullptr, e3->popup);
            TearDown();
            box = nullptr;
            continue;
        }
        ASSERT_EQ(o9500_e3_card_popup, e3->popup);
        // Ports 1..3 of one leaf each; the profile's mode 2 makes them TU3.
        std::vector<HsEntry *> before;
        leaves(e3->entries, &before);
        ASSERT_EQ(3u, before.size());
        EXPECT_EQ(ENDPOINT_TU3, before[0]->type);
        set_mode_chooser(scripted_mode);
        mode_script.answer = 1;
        sim_clear_log(&sim);
        EXPECT_EQ(1, e3->popup(nullptr, e3, 0, 0)) << ui_messages();
        set_mode_chooser(nullptr);
        EXPECT_EQ(155, mode_script.template_id);
        EXPECT_EQ(2, mode_script.request.current);
        EXPECT_EQ("Trib3", mode_script.caption);
        EXPECT_EQ(std::vector<std::string>{set_line("6.1.5.1.2.3", 1)}, sets());
        // Collected anew after the popup: the rebuild makes new entries, so the pointers in before
        // may no longer be used.
        std::vector<HsEntry *> after;
        leaves(e3->entries, &after);
        ASSERT_EQ(3u, after.size());
        EXPECT_EQ(ENDPOINT_AU3, after[0]->type);
        EXPECT_EQ(o9500_e3_card_popup, e3->popup);
        EXPECT_TRUE(ui_records().empty()) << ui_messages();
        TearDown();
        box = nullptr;
    }
}

TEST_F(O9500Sim, LineTypePopupWritesTheT3M13PortAndRebuildsItsChannels)
{
    // The default profile has no T3 cards, hence the other card mix.
    open({}, "o9500r-b");
    scan();
    build();
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    Card *t3m13 = card("T3-M13-NP");
    ASSERT_NE(nullptr, t3m13);
    EXPECT_EQ(o9500_t3_card_popup, t3m13->popup);
    EXPECT_EQ(o9500_t3_card_popup, card("T3-NP")->popup);
    HsEntry *port = t3m13->entries;
    ASSERT_NE(nullptr, port);
    ASSERT_EQ(o9500_t3m13_port_popup, port->popup);
    // Line type 4 (M13-E1): TU12-01..TU12-21, sub bytes 1..21.
    ASSERT_EQ(21, children(port));
    EXPECT_STREQ("TU12-01", port->child->label);
    EXPECT_EQ(1, port->child->sub);

    set_mode_chooser(scripted_mode);
    // The line type to choose and what the port must hold afterwards: number of channels, type and
    // sub byte of the first one. An undivided port has a single AU3 leaf with sub 100.
    struct Step {
        int type, leaves, leaf_type, sub;
    };
    const Step steps[] = {{3, 28, ENDPOINT_TU11, 1}, {1, 1, ENDPOINT_AU3, 100}, {4, 21, ENDPOINT_TU12, 1}};
    // The steps form a chain 4, 3, 1, 4, and each dialog must open with the type the step before
    // left behind. Ending on 4 also restores the 21 channels that the refusal check below counts.
    int current = 4;
    for (const Step &k : steps) {
        SCOPED_TRACE(k.type);
        mode_script.answer = k.type;
        sim_clear_log(&sim);
        EXPECT_EQ(1, port->popup(nullptr, port, "Port-01", 0, 0)) << ui_messages();
        EXPECT_EQ(156, mode_script.template_id);
        EXPECT_EQ(current, mode_script.request.current);
        std::vector<std::string> s = sets();
        EXPECT_EQ(std::vector<std::string>{set_line("7.1.1.1.4.3.1", k.type)}, s);
        EXPECT_EQ(k.leaves, children(port));
        EXPECT_EQ(k.leaves, port->child_count);
        ASSERT_NE(nullptr, port->child);
        EXPECT_EQ(k.leaf_type, port->child->type);
        EXPECT_EQ(k.sub, port->child->sub);
        current = k.type;
    }
    // Outside 1..4 the device refuses: reported, the channels stay.
    mode_script.answer = 6;
    EXPECT_EQ(1, port->popup(nullptr, port, "Port-01", 0, 0));
    EXPECT_EQ(1u, ui_records().size()) << ui_messages();
    EXPECT_EQ(21, children(port));
    set_mode_chooser(nullptr);
}

// Every card with a reset sender on both card mixes: the write reaches the
// device's reset object and the card leaves "working" while it restarts.
TEST_F(O9500Sim, EveryCardKindResets)
{
    for (const char *profile : {"o9500r", "o9500r-b"}) {
        SCOPED_TRACE(profile);
        // The long restart time keeps a card from being back at "working" before its state is
        // read.
        open({"--param", "card_reset_ms=60000"}, profile);
        scan();
        int resets = 0;
        for (Card *c = box->cards; c; c = c->next) {
            // Card types without a reset function are passed over.
            if (!c->card_type->reset)
                continue;
            SCOPED_TRACE(c->name);
            sim_clear_log(&sim);
            EXPECT_EQ(0, c->card_type->reset(box, c->slot, 1)) << ui_messages();
            EXPECT_EQ(1u, sets().size());
            const char *text = nullptr;
            EXPECT_EQ(0, box->model->ops->get_card_state(box, c->slot, &text));
            EXPECT_STREQ("unplugged", text);
            resets++;
        }
        // A lower bound, so the test cannot pass merely because nearly every card was skipped.
        EXPECT_GE(resets, 8);
        EXPECT_TRUE(ui_records().empty()) << ui_messages();
        TearDown();
        box = nullptr;
    }
}

TEST_F(O9500Sim, CardModulePopupsAndBuildersAreWired)
{
    open();
    scan();
    build();
    EXPECT_EQ(em_card_popup, card("8-EM")->popup);
    EXPECT_EQ(mag_card_popup, card("Magneto")->popup);
    EXPECT_EQ(em_port_popup, card("8-EM")->entries->popup);
    // The OCU/DP entries have ports only, and port and channel carry the same number, hence 3 and
    // 3.
    EXPECT_EQ(ocudp_port_popup, ds0("OCU/DP", 3, 3)->popup);
    EXPECT_EQ(ls_optical_port_popup, card("LS-Optical")->entries->popup);
    EXPECT_EQ(nullptr, card("V.35-A")->entries->popup);
    // These two builders are looked up by type code in the family's table, without needing such a
    // card in the shelf.
    EXPECT_EQ(build_fom1_entries, find_card_type(o9500_card_types, 129)->builder);
    EXPECT_EQ(build_fom1b_entries, find_card_type(o9500_card_types, 135)->builder);

    // The data port dialogs read their rows at the O9500R's branches.
    sim_clear_log(&sim);
    // Cleared beforehand, so the nonzero values expected below must have come from the device.
    int32_t values[CARD_COLUMN_VALUES] = {};
    EXPECT_EQ(0, get_ocudp_port_config(box, ds0("OCU/DP", 3, 3), values)) << ui_messages();
    // The index of each row is slot then port: 15.3 for the OCU/DP here and 14.1 for the
    // LS-Optical further down.
    EXPECT_EQ((std::vector<std::string>{"GET " + P + ".118.1.1.3.15.3", "GET " + P + ".118.1.1.4.15.3"}),
              sim_log_brief(&sim, "GET"));
    EXPECT_EQ(1, values[3]);
    sim_clear_log(&sim);
    EXPECT_EQ(0, read_dialog_row_of_entry(box, &ls_optical_port_dialog, card("LS-Optical")->entries, values))
        << ui_messages();
    EXPECT_EQ(4u, sim_log_brief(&sim, "GET").size());
    EXPECT_EQ("GET " + P + ".131.1.1.3.14.1", sim_log_brief(&sim, "GET").at(0));
    EXPECT_EQ(6, values[5]);
}

// The path groups shared with the O9400R on VC4 leaves (AUG 2 of the
// controllers' ports): au and channel go as 100; the SNCP group's genErr is
// tolerated and its result read; a result 1 after it is still a failure.
TEST_F(O9500Sim, PathGroupsSendTheVc4AddressesWithTheNaBytes)
{
    for (long generr : {0L, 1L}) {
        SCOPED_TRACE(generr);
        open(generr ? std::vector<std::string>{"--param", "sncp_generr=1"} : std::vector<std::string>{});
        scan();
        build();
        // card() gives the first controller; the scan lists the second right behind it under the
        // same name.
        Card *xcu1 = card("XCU"), *xcu2 = xcu1 ? xcu1->next : nullptr;
        ASSERT_NE(nullptr, xcu2);
        // Finds the VC4 leaf under AUG 2 of the given port, or null if that AUG is built in
        // another way.
        auto vc4 = [&](Card *c, int port) -> HsEntry * {
            for (HsEntry *pn = c->entries; pn; pn = pn->next)
                if (pn->port == port)
                    for (HsEntry *a = pn->child; a; a = a->next)
                        if (a->aug == 2 && a->child && a->child->type == ENDPOINT_VC4)
                            return a->child;
            return nullptr;
        };
        HsEntry *a = vc4(xcu1, 1), *b = vc4(xcu1, 2), *c = vc4(xcu2, 1);
        ASSERT_TRUE(a && b && c);
        auto group = [&](int g, std::vector<long> values) {
            std::vector<std::string> out;
            for (size_t k = 0; k < values.size(); k++)
                out.push_back(set_line("1.9." + std::to_string(g) + "." + std::to_string(k + 1) + ".0", values[k]));
            return out;
        };
        // The plain map and unmap do not depend on the parameter, so they run in the first pass
        // only.
        if (!generr) {
            sim_clear_log(&sim);
            ASSERT_EQ(0, box->model->ops->set_map_entries(box, b, a, XC_UNIDIRECTIONAL, 1)) << ui_messages();
            // The source is slot 1 port 1 and the destination slot 1 port 2, both in AUG 2, with
            // 100 in the AU and channel columns. After direction and count comes the command in
            // column 17, and the result is read from column 18.
            EXPECT_EQ(group(1, {6, 1, 1, 1, 100, 2, 100, 100, 1, 2, 100, 2, 100, 100, 1, 1, 2}), sets());
            EXPECT_EQ(std::vector<std::string>{"GET " + P + ".1.9.1.18.0"}, sim_log_brief(&sim, "GET"));
            sim_clear_log(&sim);
            ASSERT_EQ(0, box->model->ops->clear_map_entries(box, b, 1)) << ui_messages();
            // An unmap carries a single address, in columns 2 to 7, followed by the count and the
            // command.
            EXPECT_EQ(group(2, {1, 1, 2, 100, 2, 100, 100, 1, 2}), sets());
        }
        sim_clear_log(&sim);
        const int rc = box->model->ops->set_sncp_map_entries(box, c, a, b, 1);
        // Three addresses of six columns each: the two sources a and b in columns 3 to 14, then
        // the destination c, slot 2 port 1, in 15 to 20. The command is column 23, so the result
        // is in 24, and it must be read in both passes.
        EXPECT_EQ(group(6, {6, 1, 1, 1, 100, 2, 100, 100, 1, 2, 100, 2, 100, 100, 2, 1, 100, 2, 100, 100, 1, 1, 2}),
                  sets());
        EXPECT_EQ(std::vector<std::string>{"GET " + P + ".1.9.6.24.0"}, sim_log_brief(&sim, "GET"));
        if (!generr) {
            EXPECT_EQ(0, rc) << ui_messages();
        } else {
            EXPECT_EQ(1, rc);
            ASSERT_EQ(1u, ui_records().size());
            EXPECT_NE(std::string::npos, ui_records()[0].text.find("did not report a reason")) << ui_messages();
        }
        TearDown();
        box = nullptr;
    }
}

TEST_F(O9500Sim, GetControllersCountsTheVariables)
{
    // The answer is cut after seven of the eight variables, which must be reported as a count and
    // not taken as complete.
    open({"--fault", "truncate P.1.2.1.0 7"});
    EXPECT_EQ(1, box->model->ops->get_controllers(box));
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("Get Controllers, device returned 7 fields, expected 8.", ui_records()[0].text);
    EXPECT_EQ(1u, box->controller1);  // the values that came are kept
}

// Checks lookups in the family's tables alone, so it needs no simulator and does not use the
// fixture.
TEST(O9500Tables, ResultTransferAndStateTexts)
{
    EXPECT_STREQ("Incorrect total selected channels!", ds0_map_error_text(&o9500_ds0_layout, 266));
    // 300 has no text of its own and gets the general one.
    EXPECT_STREQ("Unknown mapping error response from device.", ds0_map_error_text(&o9500_ds0_layout, 300));
    EXPECT_STREQ("Map can not set on 1+1 protection slave side!", ds0_map_error_text(&o9500_ds0_layout, 32));
    EXPECT_STREQ("e1 to t1 XC not allowed", sdh_xc_error_text(&o9500_family, 18));
    // A status with no entry, like 99, must count as failed; taken as running, it would leave a
    // caller polling without end.
    struct { long status; int state; const char *text; } transfer[] = {
        {1, TRANSFER_DONE, "O9500 Status: ok"},
        {11, TRANSFER_RUNNING, "O9500 processing: activating-current-config"},
        {16, TRANSFER_RUNNING, "O9500 processing: in-prepare-config-data"},
        {19, TRANSFER_RUNNING, "O9500 processing: in-write-flash"},
        {20, TRANSFER_RUNNING, "O9500 Status: none"},
        {22, TRANSFER_RUNNING, "O9500 processing: in-copy-to-redundant-card"},
        {21, TRANSFER_FAILED, "O9500 Status: prepare-config-data-fail"},
        {2, TRANSFER_FAILED, "O9500 Status: checksum-error"},
        {99, TRANSFER_FAILED, "O9500 Status: unknown response"},
    };
    for (auto &t : transfer) {
        EXPECT_EQ(t.state, sdh_transfer_state_class(&o9500_family, t.status)) << t.status;
        EXPECT_STREQ(t.text, sdh_transfer_status_text(&o9500_family, t.status)) << t.status;
    }
    // Values outside the power table, on either side, give a single space instead of an index out
    // of range.
    EXPECT_STREQ(" ", sdh_power_text(&o9500_family, 7));
    EXPECT_STREQ(" ", sdh_power_text(&o9500_family, -1));
    EXPECT_STREQ("DC-20v-60v", sdh_power_text(&o9500_family, 5));
    EXPECT_EQ(255u, o9500_card_types[O9500_CARD_TYPE_ROWS - 1].code);
    EXPECT_EQ(o9500_LS_get_xc, find_card_type(o9500_card_types, 250)->xc_reader);
    // An unlisted code still yields a row, named "unknown", so the result can be used here without
    // a null check.
    EXPECT_STREQ("unknown", find_card_type(o9500_card_types, 99)->name);
}

}  // namespace
