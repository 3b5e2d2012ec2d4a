// The O9550R family end to end against tarvo-sim over UDP: open, Get
// Controllers, the scan, every card's tree built and every endpoint read,
// a two-way DS0 map (one command) between an FE1 timeslot and the mapper's
// DS0 view and a two-way path map between a CC4A TU-12 and the DS1 view,
// read back through the card types' own readers, unmapped and cleared
// again, store, activate; the T1 mapper of the O9550R-C.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/families.h"
#include "backends/o9550/o9550.h"
#include "core/box.h"
#include "core/models.h"
#include "core/tests/snmp_test_support.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"
#include "backends/tests/sim_family_fixture.h"

namespace {

class O9550Sim : public SimFamilyTest {
protected:
    O9550Sim() { leaf_kind = ENDPOINT_LEAVES; }
    void open(const char *profile, std::vector<std::string> args = {})
    {
        open_sim(profile, args);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(&o9550_ops, box->model->ops);
        scan();
        if (HasFatalFailure())
            return;
        for (Card *c = box->cards; c; c = c->next)
            if (c->card_type->builder)
            {
                ASSERT_EQ(0, c->card_type->builder(box, c)) << c->name << "\n" << ui_messages();
                EXPECT_TRUE(ui_records().empty()) << c->name << "\n" << ui_messages();
                ui_records_clear();
            }
    }
    Card *card_at(int position)
    {
        for (Card *c = box->cards; c; c = c->next)
            if (c->position == position)
                return c;
        return nullptr;
    }
    int mapped() { return mapped_count(); }
    HsEntry *find(Card *c, bool is_path, int port, int aug, int au, int channel)
    {
        for (HsEntry *e : all_leaves(c))
            if (!!e->is_path == is_path && e->port == port && (!is_path || (e->aug == aug && e->au == au)) &&
                e->channel == channel)
                return e;
        return nullptr;
    }
};

TEST_F(O9550Sim, OpenReadMapUnmapClearActivate)
{
    // Every AUG of the controllers an AU-4 with three TUG-3s of TU-12s.
    open("o9550r", {"--param", "cc4a_granularity=4:5:5:5"});
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    ASSERT_GT(read_all(), 50);
    EXPECT_EQ(0, mapped());
    EXPECT_TRUE(ui_records().empty()) << ui_messages();

    Card *fe1 = card_at(5), *ds0_view = card_at(4), *ctrl1 = card_at(1), *ds1_view = card_at(3);
    ASSERT_TRUE(fe1 && ds0_view && ctrl1 && ds1_view);
    HsEntry *ts = find(fe1, false, 1, 0, 0, 1);
    ASSERT_NE(nullptr, ts);
    std::vector<HsEntry *> ds0_leaves = all_leaves(ds0_view);
    ASSERT_FALSE(ds0_leaves.empty());
    HsEntry *vs = nullptr;
    for (HsEntry *e : ds0_leaves)
        if (e->slot == 18 && e->port == 1 && e->channel == 1)
            vs = e;
    ASSERT_NE(nullptr, vs);

    // A two-way DS0 map is one command.
    sim_clear_log(&sim);
    ASSERT_EQ(0, box->model->ops->set_map_entry_raw(box, ts->slot, ts->port, ts->channel, vs->slot, vs->port,
                                                     vs->channel, CHANNEL_DATA, 2, 0))
        << ui_messages();
    EXPECT_EQ(11u, sim_log_brief(&sim, "SET").size());

    // A two-way path map between a CC4A TU-12 and a DS1 view port.
    std::vector<HsEntry *> ctrl_leaves = all_leaves(ctrl1), ds1_leaves = all_leaves(ds1_view);
    HsEntry *tu12 = nullptr, *ds1 = nullptr;
    for (HsEntry *e : ctrl_leaves)
        if (e->is_path && e->type == ENDPOINT_TU12 && !tu12)
            tu12 = e;
    for (HsEntry *e : ds1_leaves)
        if (e->is_path && e->port == 2 && e->slot == 3)
            ds1 = e;
    ASSERT_NE(nullptr, tu12);
    ASSERT_NE(nullptr, ds1);
    ASSERT_EQ(0, box->model->ops->set_map_entries(box, ds1, tu12, XC_BIDIRECTIONAL, 1)) << ui_messages();

    unread_all();
    read_all();
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    EXPECT_EQ(6, mapped());  // 2 + 2 DS0 timeslots, 2 path ends
    EXPECT_EQ(18, ts->peer[EP_SLOT]);
    EXPECT_EQ(1, ts->peer[EP_PORT]);
    EXPECT_EQ(1, ts->peer[EP_CHANNEL]);
    EXPECT_EQ(1, vs->peer[EP_SLOT]);
    EXPECT_EQ(XC_BIDIRECTIONAL, ds1->xc_mode);
    EXPECT_EQ(tu12->slot, ds1->peer[EP_SLOT]);
    EXPECT_EQ(tu12->channel, ds1->peer[EP_CHANNEL]);
    EXPECT_EQ(3, tu12->peer[EP_SLOT]);
    EXPECT_EQ(2, tu12->peer[EP_PORT]);

    // Unmap the DS0 run at the DS0 view, clear the path at the CC4A end.
    ASSERT_EQ(0, box->model->ops->clear_map_entry_raw(box, vs->slot, vs->port, vs->channel, 2)) << ui_messages();
    ASSERT_EQ(0, box->model->ops->clear_map_entries(box, tu12, 1)) << ui_messages();
    unread_all();
    read_all();
    EXPECT_EQ(0, mapped());

    // Store and activate reach the device.
    sim_clear_log(&sim);
    ASSERT_EQ(0, box->model->ops->store_map(box, 1));
    ASSERT_EQ(0, box->model->ops->activate_map(box));
    EXPECT_EQ(2u, sim_log_brief(&sim, "SET").size());
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

TEST_F(O9550Sim, T1MapperOfTheSmallModel)
{
    open("o9550r-c");
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    Card *ds1_view = card_at(3);
    ASSERT_NE(nullptr, ds1_view);
    EXPECT_EQ(12u * 28u, all_leaves(ds1_view).size());
    read_all();
    EXPECT_EQ(0, mapped());
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

}  // namespace
