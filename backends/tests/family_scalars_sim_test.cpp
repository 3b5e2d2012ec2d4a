// The single-object operations every SDH family carries, against tarvo-sim
// over UDP, one row per family: clear, store, retrieve and activate a map,
// the system reset, the SSH switch, the information texts, the working
// controller and the sync words, each with the exact object in the request
// log, the device's state after it (a cleared map reads back empty, a
// retrieved one comes back) and the action and advice of a refused write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/families.h"
#include "backends/tests/sim_family_fixture.h"

namespace {

// One value the device can report for its sync state and the text get_sync_status must hand back
// for it.
struct SyncWord {
    long value;
    const char *text;
};

// One row per device profile. The object strings lack both P and the dot after it; get_line adds
// them when an expected GET is built. card_table stops before the column, so column 6 of slot 1 in
// "1.1.1" becomes "1.1.1.6.1".
struct Family {
    const char *profile;
    const char *map_number, *clear_map, *store, *reset, *ssh;  // P-relative
    const char *version, *card_table;                          // the card table's prefix
    int hardware_column;
    const char *sync, *working;
    const char *slot1_card;
    std::vector<SyncWord> sync_words;
};

// Two rows expect unknownState: 8 past the named states and 0 below them, so both ends of the
// range are covered.
const std::vector<SyncWord> O9400_SYNC = {{1, "un-sync"},          {2, "sync"},
                                          {3, "waitToSync"},       {4, "duringSync"},
                                          {5, "versionMismatch"},  {6, "framePulseUnsync"},
                                          {7, "redundantSyncFail"}, {8, "unknownState"},
                                          {0, "unknownState"}};
// Not the table above respelled with hyphens: there is no frame pulse state here, so 6 already
// means redundant-sync-fail and 7 is unknown. Sharing one table between the families would give
// wrong texts from 6 on.
const std::vector<SyncWord> O9400X_SYNC = {{1, "un-sync"},          {2, "sync"},
                                           {3, "wait-to-sync"},     {4, "during-sync"},
                                           {5, "version-mismatch"}, {6, "redundant-sync-fail"},
                                           {7, "unknownState"},     {0, "unknownState"}};
// The wording differs from the first table only in "unSync"; the value tried outside the named
// states is 9.
const std::vector<SyncWord> O9505_SYNC = {{1, "unSync"},           {2, "sync"},
                                          {3, "waitToSync"},       {4, "duringSync"},
                                          {5, "versionMismatch"},  {6, "framePulseUnsync"},
                                          {7, "redundantSyncFail"}, {9, "unknownState"}};

// Rows differ in more than the profile: the map objects sit in different groups, the hardware text
// is in column 9 or 10, and r9500i-vod keeps its controller objects under 1.7 instead of 1.2.
const Family FAMILIES[] = {
    {"o9400r", "1.9.4.1.0", "1.9.4.2.0", "1.10.1.0", "1.10.3.0", "1.10.10.0", "1.2.3.0", "1.1.1", 10, "1.2.8.0",
     "1.2.9.0", "STM1-NP", O9400_SYNC},
    {"z9400e-vir16", "1.9.6.1.0", "1.9.6.2.0", "1.10.1.0", "1.10.3.0", "1.10.10.0", "1.2.3.0", "1.1.1", 9,
     "1.2.8.0", "1.2.9.0", "STM4-NP", O9400X_SYNC},
    {"d9400u-zoz", "1.9.6.1.0", "1.9.6.2.0", "1.10.1.0", "1.10.3.0", "1.10.10.0", "1.2.3.0", "1.1.1", 9,
     "1.2.8.0", "1.2.9.0", "OC12-NP", O9400X_SYNC},
    {"o9500r", "1.102.1.0", "1.102.2.0", "1.10.1.0", "1.10.3.0", "1.10.10.0", "1.2.3.0", "1.1.1", 10, "1.2.8.0",
     "1.2.9.0", "STM1-NP", O9400_SYNC},
    {"r9500i-vod", "1.5.2.1.0", "1.5.2.2.0", "1.8.1.0", "1.8.3.0", "1.8.10.0", "1.7.1.3.0", "1.7.2.1", 10,
     "1.7.1.8.0", "1.7.1.9.0", "STM1-NP", O9505_SYNC},
};

// Runs each test below once per row of FAMILIES. A test reaches its row through f() and calls the
// device through box->model->ops, so the same steps exercise each family's own operations.
class FamilyScalars : public SimFamilyTest, public ::testing::WithParamInterface<Family> {
protected:
    // Chosen in the constructor, so it is in place before a test body opens a device and collects
    // leaves.
    FamilyScalars() { leaf_kind = PATH_LEAVES; }
    const Family &f() { return GetParam(); }
    std::vector<std::string> gets() { return sim_log_brief(&sim, "GET"); }
    std::string get_line(const std::string &suffix) { return "GET " + P + "." + suffix; }
    // The first path leaf of XCU1's port 1 and its like on port 2.
    void two_paths(HsEntry **a, HsEntry **b)
    {
        *a = *b = nullptr;
        // Takes the first match and ignores later ones. If port 1 has no leaf, a stays null, the
        // next loop's test on *a keeps it from being dereferenced, and both pointers come back
        // null for the caller to assert on.
        for (HsEntry *e : all_leaves(unit(1)))
            if (e->port == 1 && !*a)
                *a = e;
        // Type, AUG, AU and channel must all agree, because a map joins two ends of the same
        // granularity. Only the port differs.
        for (HsEntry *e : all_leaves(unit(1)))
            if (e->port == 2 && *a && e->type == (*a)->type && e->aug == (*a)->aug && e->au == (*a)->au &&
                e->channel == (*a)->channel && !*b)
                *b = e;
    }
    // Asks the device afresh about both leaves and tells whether both are mapped. It returns a
    // value, so it can use only EXPECT checks: a failing ASSERT macro does a bare return, which
    // does not compile here.
    bool both_mapped(HsEntry *a, HsEntry *b)
    {
        // Drops the earlier read mark, so the result rests on the reads that follow and not on
        // what a previous call left behind.
        a->xc_read = b->xc_read = 0;
        EXPECT_EQ(0, unit(1)->card_type->xc_reader(box, a)) << ui_messages();
        EXPECT_EQ(0, unit(1)->card_type->xc_reader(box, b)) << ui_messages();
        return hs_entry_mapped(a) && hs_entry_mapped(b);
    }
};

// Follows one two-way map through its life: written to map 1, stored, cleared, retrieved. The
// store has to precede the clear, since the retrieve brings back what was stored. Map 2 is then
// activated and read back as the current map.
TEST_P(FamilyScalars, MapsClearStoreRetrieveActivateOnTheFamilysObjects)
{
    open_sim(f().profile);
    scan();
    build();
    HsEntry *a, *b;
    two_paths(&a, &b);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    // The cross-connect reads follow the displayed map, so the clear of map 1 further down is
    // visible only if map 1 is the one displayed.
    ASSERT_EQ(1, box->displayed_map);
    ASSERT_EQ(0, box->model->ops->set_map_entries(box, b, a, XC_BIDIRECTIONAL, 1)) << ui_messages();
    ASSERT_TRUE(both_mapped(a, b));

    // The log is emptied before each operation, so comparing the whole list of sets proves that
    // the operation wrote this one object and nothing else.
    sim_clear_log(&sim);
    ASSERT_EQ(0, box->model->ops->store_map(box, 1)) << ui_messages();
    EXPECT_EQ(std::vector<std::string>{set_line(f().store, 1)}, sets());
    sim_clear_log(&sim);
    ASSERT_EQ(0, box->model->ops->clear_map(box, 1)) << ui_messages();
    EXPECT_EQ(std::vector<std::string>{set_line(f().clear_map, 1)}, sets());
    EXPECT_FALSE(both_mapped(a, b));
    sim_clear_log(&sim);
    // The same operation and object as the store above; the value 2 makes it a retrieve.
    ASSERT_EQ(0, box->model->ops->store_map(box, 2)) << ui_messages();
    EXPECT_EQ(std::vector<std::string>{set_line(f().store, 2)}, sets());
    EXPECT_TRUE(both_mapped(a, b));

    // Clearing map 2 leaves map 1 alone.
    ASSERT_EQ(0, box->model->ops->clear_map(box, 2)) << ui_messages();
    EXPECT_TRUE(both_mapped(a, b));

    sim_clear_log(&sim);
    // activate_map has no map argument: it sends the number held in box->active_map.
    box->active_map = 2;
    ASSERT_EQ(0, box->model->ops->activate_map(box)) << ui_messages();
    EXPECT_EQ(std::vector<std::string>{set_line(f().map_number, 2)}, sets());
    // Zeroed so that the 2s expected below can come only from get_controllers reading the device.
    box->displayed_map = box->active_map = 0;
    ASSERT_EQ(0, box->model->ops->get_controllers(box)) << ui_messages();
    EXPECT_EQ(2, box->displayed_map);
    EXPECT_EQ(2, box->active_map);
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

// Checks how the arguments become object values: a reset kind is written unchanged, the SSH switch
// is shifted by one.
TEST_P(FamilyScalars, ResetAndSshWriteTheirValues)
{
    // Both times are zero because six resets follow one another without a pause and the SSH
    // requests come straight after.
    open_sim(f().profile, {"--param", "reset_silence_ms=0", "--param", "sync_ms=0"});
    for (int kind = 1; kind <= 6; kind++) {
        sim_clear_log(&sim);
        ASSERT_EQ(0, box->model->ops->reset_system(box, kind)) << kind << ui_messages();
        EXPECT_EQ(std::vector<std::string>{set_line(f().reset, kind)}, sets());
    }
    for (int on = 0; on <= 1; on++) {
        sim_clear_log(&sim);
        ASSERT_EQ(0, box->model->ops->set_ssh_enabled(box, (uint8_t)on)) << ui_messages();
        // Off is written as 1 and on as 2, while callers use 0 and 1. The getter has to undo the
        // shift, which the read below confirms.
        EXPECT_EQ(std::vector<std::string>{set_line(f().ssh, on + 1)}, sets());
        // Neither 0 nor 1, so a getter that succeeds without filling in the result fails the
        // comparison.
        uint8_t got = 9;
        ASSERT_EQ(0, box->model->ops->get_ssh_enabled(box, &got));
        EXPECT_EQ(on, got);
    }
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

// Makes the device refuse each write in turn and checks that the operation returns 1 and leaves
// exactly one message with its own action and advice. No scan is needed, as these operations work
// on the box alone.
TEST_P(FamilyScalars, RefusedWritesNameTheirAction)
{
    open_sim(f().profile);
    struct Write {
        const char *suffix, *action, *advice;
        int (*run)(Box *);
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Write, and the
    // box arrives as an argument. The store object appears twice because the action text depends
    // on the value sent, 1 or 2.
    const Write writes[] = {
        {f().clear_map, "clearing map entries", "Retry Operation", [](Box *x) { return x->model->ops->clear_map(x, 1); }},
        {f().store, "storing map", "Retry Operation", [](Box *x) { return x->model->ops->store_map(x, 1); }},
        {f().store, "retrieving map", "Retry Operation", [](Box *x) { return x->model->ops->store_map(x, 2); }},
        {f().map_number, "activating map", "Retry Operation", [](Box *x) { return x->model->ops->activate_map(x); }},
        {f().reset, "sending reset command", " ", [](Box *x) { return x->model->ops->reset_system(x, 1); }},
        {f().ssh, "setting configuration", "Retry Operation",
         [](Box *x) { return x->model->ops->set_ssh_enabled(x, 1); }},
    };
    // Supplies the number that the "activating map" row sends.
    box->active_map = 1;
    for (const Write &w : writes) {
        SCOPED_TRACE(w.action);
        // The fault applies to sets on this one object and answers them with genErr.
        ASSERT_EQ(0, sim_set_faults(&sim, {std::string("error P.") + w.suffix + " genErr on=set"}));
        ui_records_clear();
        EXPECT_EQ(1, w.run(box));
        ASSERT_EQ(1u, ui_records().size()) << ui_messages();
        const std::string &t = ui_records()[0].text;
        EXPECT_NE(std::string::npos, t.find(std::string("while ") + w.action + ".")) << t;
        // The advice must close the message on a line of its own. For the reset the advice is a
        // single space, so that text ends in CR, LF and a space.
        const std::string tail = std::string("\r\n") + w.advice;
        EXPECT_EQ(tail, t.substr(t.size() - tail.size())) << t;
    }
}

// Covers the reads: three information texts, the working controller and the sync words, first with
// a device that answers and then with one that does not.
TEST_P(FamilyScalars, InformationTextsAndControllerQueries)
{
    open_sim(f().profile, {"--param", "working_controller=2"});
    char text[96];
    ASSERT_EQ(0, box->model->ops->get_mainboard_firmware_info(box, text, sizeof text)) << ui_messages();
    EXPECT_EQ(std::vector<std::string>{get_line(f().version)}, gets());
    // The version follows the operations table for one family but the profile name for o9500r.
    // Building a std::string makes that second test compare characters and not pointers.
    const std::string version = box->model->ops == &o9505_ops ? "V2.8.1" : f().profile == std::string("o9500r")
                                                                             ? "V2.4.1"
                                                                             : "V1.00.00";
    EXPECT_EQ(version, text);

    const std::string card = std::string(f().card_table) + ".";
    sim_clear_log(&sim);
    ASSERT_EQ(0, box->model->ops->get_card_firmware_info(box, 1, text, sizeof text)) << ui_messages();
    EXPECT_EQ(std::vector<std::string>{get_line(card + "6.1")}, gets());
    EXPECT_EQ(std::string(f().slot1_card) + " firmware V2.01", text);
    sim_clear_log(&sim);
    ASSERT_EQ(0, box->model->ops->get_card_hardware_info(box, 1, text, sizeof text)) << ui_messages();
    EXPECT_EQ(std::vector<std::string>{get_line(card + std::to_string(f().hardware_column) + ".1")}, gets());
    EXPECT_EQ(std::string(f().slot1_card) + " hardware rev B", text);
    // The caller's capacity bounds the copy.
    ASSERT_EQ(0, box->model->ops->get_card_hardware_info(box, 1, text, 5));
    // A capacity of 5 leaves four characters and the terminator: "STM1-NP" is cut to "STM1".
    EXPECT_STREQ(std::string(f().slot1_card).substr(0, 4).c_str(), text);

    sim_clear_log(&sim);
    EXPECT_EQ(2, box->model->ops->get_working_controller(box));
    EXPECT_EQ(std::vector<std::string>{get_line(f().working)}, gets());

    // Each value is forced onto the sync object in turn. Only 2 returns 1; the other values return
    // 0 but still deliver their text, and each query costs a single GET.
    for (const SyncWord &w : f().sync_words) {
        SCOPED_TRACE(w.value);
        ASSERT_EQ(0, sim_set_faults(&sim, {std::string("value P.") + f().sync + " integer " + std::to_string(w.value)}));
        sim_clear_log(&sim);
        const char *word = nullptr;
        EXPECT_EQ(w.value == 2 ? 1 : 0, box->model->ops->get_sync_status(box, &word));
        EXPECT_STREQ(w.text, word);
        EXPECT_EQ(std::vector<std::string>{get_line(f().sync)}, gets());
    }

    // No answer: the queries say so and report nothing; the texts report once.
    ASSERT_EQ(0, sim_set_faults(&sim, {"drop P.1"}));
    // Emptied here so that the counts below cover only the unanswered requests.
    ui_records_clear();
    EXPECT_EQ(-1, box->model->ops->get_working_controller(box));
    const char *word = nullptr;
    EXPECT_EQ(-1, box->model->ops->get_sync_status(box, &word));
    EXPECT_STREQ("no response", word);
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    // Unlike the two queries above, which return -1 silently, a text read returns 1 and puts up a
    // message.
    EXPECT_EQ(1, box->model->ops->get_card_hardware_info(box, 1, text, sizeof text));
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_NE(std::string::npos, ui_records()[0].text.find("reading configuration")) << ui_messages();
    EXPECT_NE(std::string::npos, ui_records()[0].text.find("Rescan device")) << ui_messages();
}

// The last argument names each instance after its profile. Test names may not contain hyphens, so
// only letters and digits are kept: "z9400e-vir16" becomes "z9400evir16".
INSTANTIATE_TEST_SUITE_P(Families, FamilyScalars, ::testing::ValuesIn(FAMILIES),
                         [](const ::testing::TestParamInfo<Family> &i) {
                             std::string n;
                             for (const char *c = i.param.profile; *c; c++)
                                 if (isalnum((unsigned char)*c))
                                     n += *c;
                             return n;
                         });

}  // namespace
