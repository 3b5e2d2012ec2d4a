// The R9500I-VOD's own card kinds against tarvo-sim over UDP: the XCU ports
// by the device's grouping, the PTN10G tree on this family's reader, the
// 8GESW VCGs and members by mode and member type, the PRTD pair, and the
// range apply of dialog 253 with its changed-only writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/families.h"
#include "backends/o9505/o9505.h"
#include "core/box.h"
#include "core/models.h"
#include "core/tests/snmp_test_support.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"
#include "backends/tests/sim_family_fixture.h"

namespace {

int nothing_mapped(HsEntry *) { return 1; }

class O9505CardsSim : public SimFamilyTest {
protected:
    void SetUp() override
    {
        open_sim("r9500i-vod-cards");
        scan();
        build();
    }
    Card *find(unsigned type, int slot)
    {
        for (Card *c = box->cards; c; c = c->next)
            if (c->card_type->code == type && c->slot == slot)
                return c;
        return nullptr;
    }
    static int count(const HsEntry *e)
    {
        int n = 0;
        for (; e; e = e->next)
            n++;
        return n;
    }
};

TEST_F(O9505CardsSim, GroupingPtn10gAndVcgTrees)
{
    Card *xcu1 = find(252, 1), *xcu2 = find(252, 2);
    ASSERT_NE(nullptr, xcu1);
    ASSERT_NE(nullptr, xcu2);
    EXPECT_EQ(2, count(xcu1->entries));  // g3 = 2
    EXPECT_EQ(1, count(xcu2->entries));  // g3 = 2, only g2 = 2

    Card *ptn = find(46, 1);
    ASSERT_NE(nullptr, ptn);
    ASSERT_NE(nullptr, ptn->entries);
    EXPECT_EQ(2, ptn->entries->child_count);
    HsEntry *vc4 = ptn->entries->child->next->child;
    EXPECT_STREQ("VC4", vc4->label);
    ASSERT_EQ(0, ptn->card_type->xc_reader(box, vc4)) << ui_messages();
    EXPECT_EQ(1, vc4->xc_read);
    EXPECT_EQ(0, hs_entry_mapped(vc4));

    Card *g = find(52, 2);
    ASSERT_NE(nullptr, g);
    std::vector<int> shape;
    for (HsEntry *v = g->entries; v; v = v->next)
        shape.push_back(v->child_count * 10 + v->type);
    EXPECT_EQ((std::vector<int>{85, 633, 241, 0}), shape);  // 8 VC4, 63 TU11, 24 TU3, none
    ASSERT_NE(nullptr, g->entries->child);
    ASSERT_EQ(0, g->card_type->xc_reader(box, g->entries->child)) << ui_messages();
    EXPECT_EQ(1, g->entries->child->xc_read);

    Card *odd = find(57, 3), *even = find(57, 4);
    ASSERT_NE(nullptr, odd);
    ASSERT_NE(nullptr, even);
    EXPECT_EQ(nullptr, even->entries);
    EXPECT_EQ(4, count(odd->entries));
    EXPECT_EQ(12, odd->entries->child_count);  // 8GESW-PRTD4, STS1/AU3 members
    // Only VCG-04's member type was no type (reported once).
    ASSERT_EQ(1u, ui_records().size()) << ui_messages();
}

TEST_F(O9505CardsSim, VcgRangeWritesOnlyTheChangedColumns)
{
    Card *odd = find(57, 3);
    ASSERT_NE(nullptr, odd);
    HsEntry *v1 = odd->entries;
    VcgSettings s = {};
    ASSERT_EQ(0, o9505_get_vcg_settings(box, v1, &s));
    EXPECT_EQ(2, s.granularity);
    EXPECT_EQ(2, s.lcas);
    sim_clear_log(&sim);
    VcgSettings wanted = s;
    wanted.lcas = 1;
    ASSERT_EQ(0, o9505_apply_vcg_settings(box, v1, 2, 3, &wanted, nothing_mapped)) << ui_messages();
    EXPECT_EQ((std::vector<std::string>{"SET " + P + ".13.3.1.4.3.2 INTEGER 1", "SET " + P + ".13.3.1.4.3.3 INTEGER 1"}),
              sim_log_brief(&sim, "SET"));

    // Member type to VC4 on VCG 4: one SET of column 3, the members rebuilt (4 on a PRTD4).
    sim_clear_log(&sim);
    wanted = s;
    wanted.granularity = 5;
    HsEntry *v4 = v1->next->next->next;
    ASSERT_EQ(0, o9505_apply_vcg_settings(box, v4, 4, 4, &wanted, nothing_mapped)) << ui_messages();
    EXPECT_EQ((std::vector<std::string>{"SET " + P + ".13.3.1.3.3.4 INTEGER 5"}), sim_log_brief(&sim, "SET"));
    EXPECT_EQ(4, v4->child_count);
    EXPECT_EQ(5, v4->type);

    // A value the device refuses ends the loop with the abort message.
    sim_clear_log(&sim);
    wanted.encapsulation = 3;
    ui_records_clear();
    EXPECT_EQ(2, o9505_apply_vcg_settings(box, v1, 1, 2, &wanted, nothing_mapped));
    EXPECT_NE(std::string::npos, ui_messages().find("Failure applying settings to VCG-01.  Aborting."))
        << ui_messages();

    sim_clear_log(&sim);
    ASSERT_EQ(0, odd->card_type->reset(box, 3, 1));
    EXPECT_EQ((std::vector<std::string>{"SET " + P + ".13.11.1.2.3 INTEGER 2"}), sim_log_brief(&sim, "SET"));
}

}  // namespace
