// The core layer linked alone, with no device family, card module or shell:
// a device is identified over SNMP and its card list kept, and the model
// table offers no operations until a family binds them.
#include <gtest/gtest.h>

#include "core/box.h"
#include "core/card.h"
#include "core/models.h"
#include "core/snmp_access.h"
#include "core/tests/snmp_test_support.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"

TEST(core_alone, identifies_a_device_without_any_family)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "am3440-a"));
    core_test_snmp_startup();
    ui_records_clear();
    DeviceConfig config = test_v1_config(sim.host);
    Box *box = AM_New_Box(nullptr, &config);
    ASSERT_NE(nullptr, box) << ui_messages();
    ASSERT_NE(nullptr, box->model);
    EXPECT_STREQ("AM3440-A", box->model->name);
    EXPECT_EQ((uint32_t)FAMILY_AM3440, box->model->family);
    EXPECT_EQ(nullptr, box->model->ops);

    Card *card = new_card(box);
    ASSERT_NE(nullptr, card);
    ASSERT_NE(nullptr, NewHsEntry(card, nullptr));
    free_box(box);
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}
