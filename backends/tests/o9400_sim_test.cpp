// The O9400R and Z9400E-VIR16/D9400U-ZOZ backends end to end against
// tarvo-sim over UDP: open each profile, scan, build every tree, read every
// cross-connect, write a path map, an SNCP map and a clear and read both ends
// back, change a granularity (VC4-4C included) and see the rebuilt tree,
// refusals with the device's reasons, store and activate, the transfer
// group's running states, with the request log checked for the exact
// varbinds; Debian's snmpwalk over each profile as an outside check.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "backends/families.h"
#include "backends//o9400x/o9400x.h"
#include "core/box.h"
#include "core/clock.h"
#include "core/models.h"
#include "core/tests/snmp_test_support.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"
#include "backends/tests/sim_family_fixture.h"

namespace {

// Adds to the shared fixture what the end-to-end tests need: finding a leaf by its address,
// printing a leaf's peers as one comparable string, and building the list of sets a map operation
// must send. The usual order is open, scan_and_build, then operations, with leaves marked unread
// before they are read again.
class SdhSim : public SimFamilyTest {
protected:
    SdhSim() { leaf_kind = PATH_LEAVES; }
    void open(const char *profile, std::vector<std::string> args = {}) { open_sim(profile, args); }
    void TearDown() override
    {
        // The chooser is process-wide, so it is taken out before the base class closes down;
        // otherwise it would still be installed for the next test.
        set_ho_granularity_chooser(nullptr);
        SimFamilyTest::TearDown();
    }
    // Reads the controllers before the cards, then builds the trees. The controller read also
    // brings in the displayed map, which later cross-connect reads and writes depend on.
    void scan_and_build()
    {
        ASSERT_EQ(0, box->model->ops->get_controllers(box));
        ASSERT_EQ(0, box->model->ops->rescan_cards(box));
        build();
    }
    // The leaf of a card at the address bytes given.
    HsEntry *at(int u, int port, int sub, int aug, int au, int ch)
    {
        // A unit without a card gives an empty list and so a null result, the same as an address
        // that matches no leaf. An XCU path carries 100 as its sub byte, and an E1 port carries
        // 100 in each byte after the port.
        Card *c = unit(u);
        std::vector<HsEntry *> all;
        if (c)
            leaves(c->entries, &all);
        for (HsEntry *e : all)
            if (e->port == port && e->sub == sub && e->aug == aug && e->au == au && e->channel == ch)
                return e;
        return nullptr;
    }
    // Prints both peers and the mode as "type a.b.c.d.e.f / type a.b.c.d.e.f mode m". A leaf not
    // read yet gets the prefix "unread ", so it cannot pass for one with the expected peers.
    static std::string peer(const HsEntry *e)
    {
        if (!e)
            return "no entry";
        char text[96];
        snprintf(text, sizeof text, "%s%d %d.%d.%d.%d.%d.%d / %d %d.%d.%d.%d.%d.%d mode %d", e->xc_read ? "" : "unread ",
                 e->peer_type, e->peer[0], e->peer[1], e->peer[2], e->peer[3], e->peer[4], e->peer[5], e->peer2_type,
                 e->peer2[0], e->peer2[1], e->peer2[2], e->peer2[3], e->peer2[4], e->peer2[5], e->xc_mode);
        return text;
    }
    // Builds the exact sets of one map command in group g: the values go to columns 1, 2, 3 and so
    // on, the extras to the columns they name, and the execute column comes last with the value 2.
    // With g = 2, eight values and execute 9, that is 1.9.2.1.0 to 1.9.2.8.0 and then 1.9.2.9.0 =
    // 2.
    std::vector<std::string> group(oid g, std::vector<long> values, std::vector<std::pair<int, long>> extras, int execute)
    {
        std::vector<std::string> out;
        for (size_t c = 0; c < values.size(); c++)
            out.push_back(set_line("1.9." + std::to_string(g) + "." + std::to_string(c + 1) + ".0", values[c]));
        for (auto &e : extras)
            out.push_back(set_line("1.9." + std::to_string(g) + "." + std::to_string(e.first) + ".0", e.second));
        // Callers compare whole lists, so the order is checked too: the execute column must follow
        // all the parameters it acts on.
        out.push_back(set_line("1.9." + std::to_string(g) + "." + std::to_string(execute) + ".0", 2));
        return out;
    }
};

// One long session on a single device. Each stage starts from the state the previous one left, so
// the mapped counts hold only in this order: two maps written, refusals, both cleared, a
// granularity change, a VC4 map, then the switch between maps 1 and 2.
TEST_F(SdhSim, O9400rScanBuildReadMapSncpClearGranularityStoreActivate)
{
    // A transfer lasting a minute is still under way when the end of the test polls it.
    open("o9400r", {"--param", "transfer_ms=60000"});
    ASSERT_EQ(&o9400_ops, box->model->ops);
    scan_and_build();
    EXPECT_EQ(1u, box->controller1);
    EXPECT_STREQ("AC/DC", box->psu1_text);
    EXPECT_STREQ("DC-125v", box->psu2_text);
    EXPECT_EQ(1, box->sdh_naming);
    EXPECT_EQ(1, box->displayed_map);
    std::vector<std::string> names;
    for (Card *c = box->cards; c; c = c->next)
        names.push_back(std::string(c->name) + "@" + std::to_string(c->unit));
    // The list order is not the unit order: the two XCUs, units 1 and 2, come after the first four
    // cards.
    EXPECT_EQ((std::vector<std::string>{"STM1-NP@3", "OC3-NP@4", "E1-PRTD@5", "E1-PRTD@6", "XCU@1", "XCU@2",
                                        "FOM7-NP@7", "E3-NP@8", "ETH-NP4@9", "T3-M13-NP@10"}),
              names);
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    EXPECT_EQ(nullptr, unit(6)->entries);  // the PRTD pair's even card

    // Nothing is mapped yet, but each leaf still has to be read without a message. The returned
    // count shows that requests were really made.
    int calls = read_all();
    EXPECT_GT(calls, 10);
    EXPECT_EQ(0, mapped_count());
    EXPECT_TRUE(ui_records().empty()) << ui_messages();

    // 21 TU12 of XCU1 port 1 AU3-01 two-way onto E1 ports 1..21.
    HsEntry *tu12 = at(1, 1, 100, 1, 1, 1), *e1 = at(5, 1, 100, 100, 100, 100);
    ASSERT_NE(nullptr, tu12);
    ASSERT_NE(nullptr, e1);
    sim_clear_log(&sim);
    ASSERT_EQ(0, box->model->ops->set_map_entries(box, e1, tu12, XC_BIDIRECTIONAL, 21)) << ui_messages();
    // The destination is the first entry argument, yet it is sent second: type 5 and a 1, then the
    // six bytes of tu12, the six of e1, mode 2 and the count 21. That fills columns 1 to 16, and
    // 17 executes.
    EXPECT_EQ(group(1, {5, 1, 1, 1, 100, 1, 1, 1, 5, 1, 100, 100, 100, 100, 2, 21}, {}, 17), sets());
    EXPECT_EQ(std::vector<std::string>{"GET " + P + ".1.9.1.18.0"}, sim_log_brief(&sim, "GET"));

    // SNCP: FOM7 port 1 path 1 protected from XCU1 and XCU2.
    HsEntry *fom = at(7, 1, 1, 100, 100, 100), *p1 = at(1, 2, 100, 1, 1, 1), *p2 = at(2, 1, 100, 1, 1, 1);
    sim_clear_log(&sim);
    ASSERT_EQ(0, box->model->ops->set_sncp_map_entries(box, fom, p1, p2, 1)) << ui_messages();
    // Three addresses this time, in the order first source, second source, destination. Columns 1
    // to 22 are filled and 23 executes.
    EXPECT_EQ(group(6, {5, 1, 1, 2, 100, 1, 1, 1, 2, 1, 100, 1, 1, 1, 7, 1, 1, 100, 100, 100, 1, 1}, {}, 23), sets());

    // Marks the leaves unread first, so the peers checked below come from the device and not from
    // what the writes left in the tree.
    unread_all();
    read_all();
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    EXPECT_EQ("5 5.1.100.100.100.100 / 100 100.100.100.100.100.100 mode 2", peer(tu12));
    EXPECT_EQ("5 1.1.100.1.1.1 / 100 100.100.100.100.100.100 mode 2", peer(e1));
    // The run advances both ends in step: the 21st E1 port faces channel 21 of the same AU-3.
    EXPECT_EQ("5 1.1.100.1.1.21 / 100 100.100.100.100.100.100 mode 2", peer(at(5, 21, 100, 100, 100, 100)));
    EXPECT_EQ("5 1.2.100.1.1.1 / 5 2.1.100.1.1.1 mode 5", peer(fom));
    // A FOM7 peer is reported by its own peer type, which keeps its sub byte.
    EXPECT_EQ("13 7.1.1.100.100.100 / 100 100.100.100.100.100.100 mode 5", peer(p1));
    // 21 two-way connections count at both ends, 42 leaves; the protected path adds its
    // destination and its two sources, which makes 45.
    EXPECT_EQ(21 * 2 + 3, mapped_count());

    // Refusals: an endpoint already mapped, a type against the granularity.
    ui_records_clear();
    EXPECT_EQ(1, box->model->ops->set_map_entries(box, at(5, 1, 100, 100, 100, 100), at(1, 1, 100, 1, 1, 2),
                                                  XC_UNIDIRECTIONAL, 1));
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_NE(std::string::npos, ui_records()[0].text.find("\"not enough free channel or mismatched granularity\""));
    ui_records_clear();
    HsEntry *tu11 = at(1, 1, 100, 1, 2, 1);  // AU3-02 is TU11
    ASSERT_NE(nullptr, tu11);
    // The FOM7 path was mapped as type 5 and this leaf is a TU11, so the device refuses on
    // granularity. The quoted reason has to reach the message.
    EXPECT_EQ(1, box->model->ops->set_map_entries(box, fom, tu11, XC_UNIDIRECTIONAL, 1));
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_NE(std::string::npos, ui_records()[0].text.find("\"mismatched granularity\"")) << ui_records()[0].text;

    // Clear the E1 run: both ends go; clearing a source of the SNCP takes it all.
    ui_records_clear();
    sim_clear_log(&sim);
    // One end is enough to name the run: only e1's address and the count are sent.
    ASSERT_EQ(0, box->model->ops->clear_map_entries(box, e1, 21));
    EXPECT_EQ(group(2, {1, 5, 1, 100, 100, 100, 100, 21}, {}, 9), sets());
    ASSERT_EQ(0, box->model->ops->clear_map_entries(box, p2, 1));
    unread_all();
    read_all();
    EXPECT_EQ(0, mapped_count());

    // Granularity: STM1 port 1 AUG 1 from three AU-3 to one VC4, then a VC4 map.
    HsEntry *aug = unit(3)->entries->child;
    ASSERT_EQ(HO_AU3, aug->type);
    sim_clear_log(&sim);
    // Calls the shared routine directly, so no chooser is involved. The last four arguments land
    // unchanged in columns 4 to 7, and the entries below the AUG are rebuilt.
    ASSERT_EQ(0, sdh_set_granularity(&o9400_family, box, 0, aug, 2, 6, 6, 6));
    EXPECT_EQ((std::vector<std::string>{set_line("2.1.1.4.1.1.1", 2), set_line("2.1.1.5.1.1.1", 6),
                                        set_line("2.1.1.6.1.1.1", 6), set_line("2.1.1.7.1.1.1", 6)}),
              sets());
    ASSERT_EQ(1, aug->child_count);
    // Fetched only after the change, because the three AU-3 entries that were there have been
    // replaced by one VC4. The AUG entry itself stays in use.
    HsEntry *vc4 = aug->child, *xcu_vc4 = at(2, 1, 100, 2, 100, 100);
    ASSERT_NE(nullptr, xcu_vc4);
    ASSERT_EQ(0, box->model->ops->set_map_entries(box, vc4, xcu_vc4, XC_BIDIRECTIONAL, 1)) << ui_messages();
    // Only the two ends of the new map are marked unread.
    vc4->xc_read = xcu_vc4->xc_read = 0;
    read_all();
    EXPECT_EQ("6 2.1.100.2.100.100 / 100 100.100.100.100.100.100 mode 2", peer(vc4));
    EXPECT_EQ("6 3.1.100.1.100.100 / 100 100.100.100.100.100.100 mode 2", peer(xcu_vc4));

    // Store, activate map 2, and the displayed map follows.
    sim_clear_log(&sim);
    ASSERT_EQ(0, box->model->ops->store_map(box, 1));
    // Set by hand as the number to activate; the displayed map changes only once get_controllers
    // has read the device again.
    box->active_map = 2;
    ASSERT_EQ(0, box->model->ops->activate_map(box));
    EXPECT_EQ((std::vector<std::string>{set_line("1.10.1.0", 1), set_line("1.9.4.1.0", 2)}), sets());
    ASSERT_EQ(0, box->model->ops->get_controllers(box));
    EXPECT_EQ(2, box->displayed_map);
    // Map 2 is empty; its rows are kept apart from map 1's.
    unread_all();
    read_all();
    EXPECT_EQ(0, mapped_count());
    // Changing the displayed map in the box alone, without activating anything, selects whose rows
    // the next reads return. Map 1 still holds the VC4 map, hence two mapped leaves.
    box->displayed_map = 1;
    unread_all();
    read_all();
    EXPECT_EQ(2, mapped_count());
    EXPECT_TRUE(ui_records().empty()) << ui_messages();

    // State queries, SSH, transfer start (running while the device works).
    const char *text = nullptr;
    EXPECT_EQ(1, box->model->ops->get_card_state(box, 1, &text));
    EXPECT_STREQ("working", text);
    // A card reset takes the card out of service for a while.
    sim_clear_log(&sim);
    // Unit and slot numbers differ: unit 3 is the card in slot 1. That is why the state query for
    // 1 below turns from "working" to "unplugged".
    ASSERT_EQ(0, unit(3)->card_type->reset(box, unit(3)->slot, 1));
    EXPECT_EQ(std::vector<std::string>{set_line("2.16.1.2.1", 3)}, sets());
    EXPECT_EQ(0, box->model->ops->get_card_state(box, 1, &text));
    EXPECT_STREQ("unplugged", text);
    EXPECT_EQ(1, box->model->ops->get_sync_status(box, &text));
    uint8_t on = 0;
    ASSERT_EQ(0, box->model->ops->get_ssh_enabled(box, &on));
    EXPECT_EQ(1, on);
    sim_clear_log(&sim);
    ASSERT_EQ(0, box->model->ops->start_file_transfer(box, 2, "127.0.0.1", "cfg.txt", 3, 0));
    int state = -1, percent = -1;
    EXPECT_STREQ("O9400 Status: in-transmit", box->model->ops->poll_file_transfer(box, &state, &percent));
    EXPECT_EQ(TRANSFER_RUNNING, state);
}

// The chooser is a plain function pointer and cannot carry state, so a test leaves the answer here
// before it calls a granularity change.
int chooser_answer = 0;
int chooser(UiWindow, const HoChooserRequest *) { return chooser_answer; }

// Covers what sets this family apart from the O9400R: single-port and protected cards, two extra
// columns in a map command, VC4-4C, and the transfer texts. Later stages reuse the trees that the
// granularity changes have rebuilt.
TEST_F(SdhSim, Z9400eExtrasVertpVc44cAndTransferStates)
{
    open("z9400e-vir16", {"--param", "transfer_ms=60000"});
    ASSERT_EQ(&o9400x_ops, box->model->ops);
    scan_and_build();
    EXPECT_STREQ("DC-20v-60v", box->psu1_text);
    EXPECT_EQ(1, unit(4)->port_count);  // STM4-VERTP reporting 4 ports
    // Although the card reports four ports, just one port entry is built.
    EXPECT_EQ(nullptr, unit(4)->entries->next);
    EXPECT_EQ(1, unit(9)->protected_pair);  // FOM7-PRTD in slot 7
    // Six steps along the list from the first port must land on port 7. A card without entries
    // gives 0 and fails the comparison instead of crashing.
    EXPECT_EQ(7, unit(9)->entries ? unit(9)->entries->next->next->next->next->next->next->port : 0);
    read_all();
    EXPECT_EQ(0, mapped_count());
    EXPECT_TRUE(ui_records().empty()) << ui_messages();

    // The set group carries c19 = c20 = 17 before the execute column.
    HsEntry *t1 = at(5, 1, 100, 100, 100, 100);
    ASSERT_NE(nullptr, t1);
    HsEntry *tu11 = at(1, 1, 100, 1, 2, 1);
    sim_clear_log(&sim);
    ASSERT_EQ(0, box->model->ops->set_map_entries(box, t1, tu11, XC_BIDIRECTIONAL, 28)) << ui_messages();
    // Columns 19 and 20 are sent after column 16 but before 17, so they are in place when the
    // command executes. The 28 is the number of TU11 leaves in the run.
    EXPECT_EQ(group(1, {4, 1, 1, 1, 100, 1, 2, 1, 5, 1, 100, 100, 100, 100, 2, 28}, {{19, 17}, {20, 17}}, 17), sets());
    t1->xc_read = 0;
    read_all();
    EXPECT_EQ("4 1.1.100.1.2.1 / 100 100.100.100.100.100.100 mode 2", peer(t1));

    // VC4-4C on XCU1 port 2 position 1 and on the STM4-NP, then a VC4-4C map.
    set_ho_granularity_chooser(chooser);
    chooser_answer = 5;
    HsEntry *xport = unit(1)->entries->next;
    // A return of 1 means the change was made, unlike the map operations, where 1 is a refusal.
    ASSERT_EQ(1, o9400x_change_xcu_granularity(box, nullptr, xport->child, "HO")) << ui_messages();
    std::vector<int> augs;
    for (HsEntry *a = xport->child; a; a = a->next)
        augs.push_back(a->aug);
    // The VC4-4C at position 1 takes up positions 1 to 4, so those become one entry and the port
    // goes on with 5 to 8.
    EXPECT_EQ((std::vector<int>{1, 5, 6, 7, 8}), augs);
    HsEntry *stm_aug = unit(3)->entries->child;
    ASSERT_EQ(1, o9400x_change_b155_granularity(box, nullptr, stm_aug, "HO")) << ui_messages();
    EXPECT_EQ(1, unit(3)->entries->child_count);
    // Taken after both changes, since each change rebuilds what hangs below the AUG.
    HsEntry *a = xport->child->child, *b = stm_aug->child;
    ASSERT_EQ(ENDPOINT_VC4_4C, a->type);
    ASSERT_EQ(ENDPOINT_VC4_4C, b->type);
    sim_clear_log(&sim);
    ASSERT_EQ(0, box->model->ops->set_map_entries(box, b, a, XC_BIDIRECTIONAL, 1)) << ui_messages();
    // Checks only the type column: 7 is also the peer type both ends show after the read below.
    EXPECT_EQ(set_line("1.9.1.1.0", 7), sets().at(0));
    a->xc_read = b->xc_read = 0;
    read_all();
    EXPECT_EQ("7 3.1.100.1.100.100 / 100 100.100.100.100.100.100 mode 2", peer(a));
    EXPECT_EQ("7 1.2.100.1.100.100 / 100 100.100.100.100.100.100 mode 2", peer(b));

    // Back from VC4-4C: the device's covered positions come back.
    chooser_answer = 2;
    ASSERT_EQ(1, o9400x_change_b155_granularity(box, nullptr, stm_aug, "HO"));
    EXPECT_EQ(4, unit(3)->entries->child_count);

    int state = -1, percent = -1;
    ASSERT_EQ(0, box->model->ops->start_file_transfer(box, 2, "127.0.0.1", "fw.bin", 1, 0));
    // A poll right after the start answers "none", and that still has to count as running;
    // treating it as finished would end the transfer at once.
    EXPECT_STREQ("O9400 Status: none", box->model->ops->poll_file_transfer(box, &state, &percent));
    EXPECT_EQ(TRANSFER_RUNNING, state);
    const char *text = nullptr;
    EXPECT_EQ(1, box->model->ops->get_card_state(box, 1, &text));
    // The card state comes from column 8 of the card table, indexed by slot.
    EXPECT_EQ(std::string("GET ") + P + ".1.1.1.8.1", sim_log_brief(&sim, "GET").back());
}

// The simulated device refuses the protected map with genErr, and the message must still give the
// specific reason and not just the bare error.
TEST_F(SdhSim, Z9400eSncpGenErrAndForcedReason)
{
    open("z9400e-vir16", {"--param", "sncp_generr=20"});
    scan_and_build();
    HsEntry *d = at(9, 1, 1, 100, 100, 100), *p1 = at(1, 1, 100, 1, 1, 1), *p2 = at(2, 1, 100, 1, 1, 1);
    ASSERT_NE(nullptr, d);
    ui_records_clear();
    EXPECT_EQ(1, box->model->ops->set_sncp_map_entries(box, d, p1, p2, 1));
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_NE(std::string::npos, ui_records()[0].text.find("\"sncp Not Allow For XCU in Msspring\""));
    // This family writes protected maps through group 3. After 22 sets comes column 25 with 17, at
    // index 22, and the execute column 23 closes the list at index 23.
    std::vector<std::string> s = sets();
    ASSERT_EQ(24u, s.size());
    EXPECT_EQ(set_line("1.9.3.25.0", 17), s[22]);
    EXPECT_EQ(set_line("1.9.3.23.0", 2), s[23]);
}

// The SONET device: with sdh_naming at 0 the same tree levels are labelled STS3, STS1 and VT2.
TEST_F(SdhSim, D9400uSonetNamesAndNoSecondController)
{
    open("d9400u-zoz");
    scan_and_build();
    EXPECT_EQ(0, box->sdh_naming);
    EXPECT_EQ(0u, box->controller2);
    // The missing second controller still has a unit in the card list, named "empty", and the
    // redundant controller query below answers 0.
    EXPECT_STREQ("empty", unit(2)->name);
    EXPECT_STREQ("STS3-01", unit(1)->entries->child->label);
    EXPECT_STREQ("STS1-01", unit(1)->entries->child->child->label);
    EXPECT_STREQ("VT2-01", unit(1)->entries->child->child->child->label);
    read_all();
    EXPECT_EQ(0, mapped_count());
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    EXPECT_EQ(0, box->model->ops->get_redundant_controller(box));
}

// Runs a shell command and returns its output with the error stream mixed in. If the command
// cannot be started, status is left untouched, so a caller should preset it to a failing value, as
// walk does with -1.
std::string run_command(const std::string &command, int *status)
{
    std::string out;
    FILE *f = popen((command + " 2>&1").c_str(), "r");
    if (!f)
        return out;
    char buf[4096];
    size_t n;
    // Reads to the end before closing, so the command is not cut off while it still has output to
    // write.
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    *status = pclose(f);
    return out;
}

// Lets an independent SNMP client read the whole device, so the simulator's tables are not judged
// only by the code under test.
class SdhSimWalk : public SdhSim {
protected:
    void walk(const char *profile)
    {
        open(profile);
        scan_and_build();
        HsEntry *x = at(1, 1, 100, 1, 1, 1), *y = at(1, 2, 100, 1, 1, 1);
        ASSERT_NE(nullptr, x);
        // Three two-way paths are mapped first, so the cross-connect table has rows for the walk
        // to show.
        ASSERT_EQ(0, box->model->ops->set_map_entries(box, y, x, XC_BIDIRECTIONAL, 3)) << profile << ui_messages();
        int status = -1;
        // -On prints numeric object names, which the searches below rely on. With -r 0 nothing is
        // sent twice, so one unanswered request ends the walk with a failing status.
        std::string out = run_command("snmpwalk -On -Cc -v1 -c public -r 0 -t 2 " + sim.host + " ." + P, &status);
        EXPECT_EQ(0, status) << out.substr(0, 2000);
        EXPECT_EQ(std::string::npos, out.find("not increasing")) << profile;
        // The O9400 keeps the XCU cross-connect table at a different place from the other two
        // profiles.
        std::string xcu_table = box->model->ops == &o9400_ops ? ".1.9.8.1" : ".1.9.5.1";
        EXPECT_NE(std::string::npos, out.find("." + P + xcu_table + ".22.1.1.1.1.1.1 = INTEGER: 2")) << profile;
        EXPECT_NE(std::string::npos, out.find("." + P + ".1.1.1.4.8 = INTEGER: ")) << profile;
    }
};

TEST_F(SdhSimWalk, O9400r) { walk("o9400r"); }
TEST_F(SdhSimWalk, Z9400eVir16) { walk("z9400e-vir16"); }
TEST_F(SdhSimWalk, D9400uZoz) { walk("d9400u-zoz"); }

}  // namespace

namespace {

// Two separate matters on one device: switching a card's mapping mode, and reading a cross-connect
// row that lacks a column.
TEST_F(SdhSim, MappingModeAndAnIncompleteRow)
{
    open("o9400r", {"--param", "xc_omit_column=17"});
    scan_and_build();
    Card *e3 = unit(8);
    ASSERT_STREQ("E3-NP", e3->name);
    EXPECT_EQ(ENDPOINT_TU3, e3->entries->child->type);  // mode=2 in the profile
    sim_clear_log(&sim);
    // The object index ends in the slot, 6, while the card is unit 8. The call also rebuilds the
    // card's tree, so the child is fetched again from e3 for the checks that follow.
    ASSERT_EQ(0, set_mapping_mode(box, 6, e3, 1));
    EXPECT_EQ(std::vector<std::string>{set_line("6.1.5.1.2.6", 1)}, sets());
    EXPECT_EQ(ENDPOINT_AU3, e3->entries->child->type);
    EXPECT_STREQ("AU3", e3->entries->child->label);

    // A row without column 17 (role 10, the second peer's port): the message once, the leaf left unread,
    // and a result the lists can latch.
    HsEntry *x = at(1, 1, 100, 1, 1, 1), *y = at(1, 2, 100, 1, 1, 1);
    ASSERT_EQ(0, box->model->ops->set_map_entries(box, y, x, XC_BIDIRECTIONAL, 1));
    ui_records_clear();
    // The write above succeeds because the missing column matters only when the row is read back.
    EXPECT_EQ(SDH_XC_READ_INCOMPLETE, unit(1)->card_type->xc_reader(box, x));
    EXPECT_EQ(0, x->xc_read);
    ASSERT_EQ(1u, ui_records().size());
    // The number is a mask of the fields that arrived: all 15 would be 0x7fff, and without bit 10,
    // 0x400, it is 0x7bff.
    EXPECT_EQ("get_xc_parse, device did not return all fields 0x7bff", ui_records()[0].text);
}

}  // namespace
