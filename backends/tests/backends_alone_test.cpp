// The device families linked with core and cards alone (every object of
// them, no SDH configuration, transfer or shell): a device identified over
// SNMP gets its family's operations, its cards are scanned and their trees
// built.
#include <gtest/gtest.h>

#include "backends/families.h"
#include "backends/tests/sim_family_fixture.h"

namespace {

class BackendsAlone : public SimFamilyTest {};

TEST_F(BackendsAlone, scans_and_builds_a_device_without_the_layers_above)
{
    open_sim("am3440-cards");
    EXPECT_EQ(&am3440_ops, box->model->ops);
    scan();
    build();
    ASSERT_NE(nullptr, box->cards);
    int trees = 0;
    for (Card *c = box->cards; c; c = c->next)
        trees += c->entries != nullptr;
    EXPECT_GT(trees, 0);
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

}  // namespace
