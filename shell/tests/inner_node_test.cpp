// A group node that has lost or never had children (a port used otherwise,
// an AU without leaves) stays a group: it is no endpoint of the lists, the
// export neither reads nor writes it, and an import row never lands on it.
#include <gtest/gtest.h>

#include <string>

#include "shell/csv_map.h"
#include "shell/path_list.h"
#include "shell/tests/map_fixture.h"

TEST(InnerNode, ChildlessGroupIsNoEndpointAndIsNotExported)
{
    MapFixture f;
    Card *card = f.e1_card(5, 1, 2);
    HsEntry *group = NewHsEntry(card, nullptr);
    set_hs_label(group, "Port-02");
    group->inner_node = 1;
    EXPECT_FALSE(is_endpoint(group));
    EXPECT_TRUE(is_endpoint(card->entries->child));
    HsEntry *plain = NewHsEntry(card, nullptr);
    EXPECT_TRUE(is_endpoint(plain)) << "childless nodes not marked stay endpoints";
    free_hs_entries(plain);
    group->next = nullptr;

    fake_xc().reads.clear();
    csv_options = {1, 1, 0, ""};
    std::string out;
    EXPECT_EQ(0, build_export(f.box, out, nullptr));
    EXPECT_EQ(2u, fake_xc().reads.size()) << "only the two timeslots are read";
    EXPECT_EQ(std::string::npos, out.find("Port-02")) << out;
    EXPECT_NE(std::string::npos, out.find("ts01")) << out;
}
