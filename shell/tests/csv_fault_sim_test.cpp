// Map export against tarvo-sim with the simulator's fault rules: a
// cross-connect read the device answers empty, mistyped or in part stops
// the export, so no file says "unmapped" of a live connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/box.h"
#include "core/card.h"
#include "core/clock.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "shell/csv_map.h"
#include "tests/support/core_hooks_env.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"

void update_store_activate_menu() {}

namespace {

void unread_all(HsEntry *e)
{
    for (; e; e = e->next) {
        e->xc_read = 0;
        unread_all(e->child);
    }
}

TEST(csv_fault_sim, export_after_a_failed_empty_or_partial_read_stops)
{
    struct Case {
        const char *profile;
        const char *fault;
    } cases[] = {
        {"am3440-a", "truncate P.1.8.3.1 0"},          // no varbinds
        {"am3440-a", "wrongtype P.1.8.3.1"},           // every column another type
        {"am3440-a", "rename P.1.8.3.1.8 P.1.8.3.1.9"},  // a column left out: the row in part
        {"o9400r", "truncate P.1.9.8.1 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.fault);
        ui_records_clear();
        snmp_timing().work_timeout_us = 500000;
        snmp_timing().work_retries = 0;
        SimProcess sim;
        ASSERT_EQ(0, sim_start(&sim, c.profile));
        DeviceConfig config = test_v1_config(sim.host, "public", "private");
        Box *box = AM_New_Box(nullptr, &config);
        ASSERT_NE(nullptr, box);
        Box *saved = current_box;
        current_box = box;
        const DeviceOps *ops = box->model->ops;
        if (ops->get_controllers)
            ops->get_controllers(box);
        ASSERT_EQ(0, ops->rescan_cards(box)) << ui_messages();
        for (Card *k = box->cards; k; k = k->next)
            if (k->card_type && k->card_type->builder)
                k->card_type->builder(box, k);
        csv_options = {1, 1, 0, ""};
        std::string out;
        ASSERT_EQ(WALK_DONE, build_export(box, out, nullptr)) << ui_messages();
        ui_records_clear();

        for (Card *k = box->cards; k; k = k->next)
            unread_all(k->entries);
        sim_set_faults(&sim, {c.fault});
        out.clear();
        EXPECT_EQ(WALK_READ_FAILED, build_export(box, out, nullptr));
        EXPECT_EQ(1u, ui_records().size()) << ui_messages();

        current_box = saved;
        free_box(box);
        sim_stop(&sim);
        snmp_timing_defaults();
    }
}

}  // namespace
