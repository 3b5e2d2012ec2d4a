// The PTN10G card of the Z9400E-VIR16 against tarvo-sim over UDP: the
// positions probed up to the first absent one (never a 17th), the PRTD pair
// built from its odd slot, the HO and LO changes with their exact SETs and
// rebuilt subtrees, a path map read back through the card's reader, and
// the reset values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/families.h"
#include "backends/o9400x/o9400x.h"
#include "core/box.h"
#include "core/models.h"
#include "core/tests/snmp_test_support.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"
#include "backends/tests/sim_family_fixture.h"

namespace {

int chosen = 0;
int chooser(UiWindow, const HoChooserRequest *r)
{
    EXPECT_EQ(0, r->option);  // no VC4-4C on this card
    return chosen;
}

class Ptn10gSim : public SimFamilyTest {
protected:
    void SetUp() override
    {
        open_sim("z9400e-ptn10g");
        if (HasFatalFailure())
            return;
        ASSERT_EQ(0, box->model->ops->get_controllers(box));
        ASSERT_EQ(0, box->model->ops->rescan_cards(box));
        build();
        if (HasFatalFailure())
            return;
        sim_clear_log(&sim);
    }
    void TearDown() override
    {
        set_ho_granularity_chooser(nullptr);
        SimFamilyTest::TearDown();
    }
    Card *slot(int s)
    {
        for (Card *c = box->cards; c; c = c->next)
            if (c->slot == s && c->unit == s + 2)
                return c;
        return nullptr;
    }
    static std::vector<int> augs(const HsEntry *port)
    {
        std::vector<int> out;
        for (const HsEntry *a = port ? port->child : nullptr; a; a = a->next)
            out.push_back(a->aug * 10 + a->type);
        return out;
    }
};

TEST_F(Ptn10gSim, SixteenPositionsNoSeventeenthAndThePrtdPair)
{
    Card *np = slot(3);
    ASSERT_NE(nullptr, np);
    EXPECT_STREQ("PTN10G-NP", np->card_type->name);
    ASSERT_NE(nullptr, np->entries);
    EXPECT_EQ(nullptr, np->entries->next);  // one port
    EXPECT_STREQ("Port-01", np->entries->label);
    EXPECT_EQ(0, np->entries->port);  // the port entry carries its label only
    EXPECT_EQ(16, np->entries->child_count);
    HsEntry *first = np->entries->child;
    EXPECT_STREQ("AUG1-01", first->label);
    EXPECT_EQ(0, first->popup_unchecked);
    EXPECT_EQ(3, first->child_count);
    EXPECT_STREQ("AU3-01", first->child->label);
    EXPECT_EQ(21, first->child->child_count);  // TU12

    // A rebuild probes positions 1..16 and never a 17th.
    sim_clear_log(&sim);
    ASSERT_EQ(0, np->card_type->builder(box, np));
    std::vector<std::string> gets = sim_log_brief(&sim, "GET");
    EXPECT_EQ(16u * 4, gets.size());
    for (const std::string &g : gets)
        EXPECT_EQ(std::string::npos, g.find(P + ".12.2.1.4.3.1.17")) << g;

    // The pair in 7/8 is built from slot 7 only: positions 1 AU3, 2 VC4, 3 AU4-TUG3.
    Card *odd = slot(7), *even = slot(8);
    ASSERT_NE(nullptr, odd);
    ASSERT_NE(nullptr, even);
    EXPECT_EQ(nullptr, even->entries);
    EXPECT_EQ((std::vector<int>{13, 22, 34}), augs(odd->entries));
    HsEntry *au4 = odd->entries->child->next->next->child;
    EXPECT_STREQ("AU4-01", au4->label);
    EXPECT_EQ(ENDPOINT_AU3, au4->type);
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

TEST_F(Ptn10gSim, HoAndLoChangesMapAndReset)
{
    Card *np = slot(3);
    HsEntry *position = np->entries->child->next;  // AUG1-02, AU3-3 with TU12
    set_ho_granularity_chooser(chooser);
    chosen = 2;
    sim_clear_log(&sim);
    ASSERT_EQ(1, sdh_change_ptn10g_granularity(box, nullptr, position, "PTN")) << ui_messages();
    const std::string row = ".3.1.2";
    EXPECT_EQ((std::vector<std::string>{"SET " + P + ".12.2.1.4" + row + " INTEGER 2",
                                        "SET " + P + ".12.2.1.5" + row + " INTEGER 6",
                                        "SET " + P + ".12.2.1.6" + row + " INTEGER 6",
                                        "SET " + P + ".12.2.1.7" + row + " INTEGER 6"}),
              sim_log_brief(&sim, "SET"));
    ASSERT_EQ(1, position->child_count);
    HsEntry *vc4 = position->child;
    EXPECT_STREQ("VC4", vc4->label);
    EXPECT_EQ(ENDPOINT_VC4, vc4->type);
    EXPECT_EQ(5, vc4->slot);  // the card's unit
    EXPECT_EQ(1, vc4->port);
    EXPECT_EQ(2, vc4->aug);
    EXPECT_EQ(100, vc4->au);
    EXPECT_EQ(100, vc4->channel);

    // Unchanged choice: nothing written.
    sim_clear_log(&sim);
    EXPECT_EQ(0, sdh_change_ptn10g_granularity(box, nullptr, position, "PTN"));
    EXPECT_TRUE(sim_log_brief(&sim, "SET").empty());

    // LO change of AU3-01 of position 1 to VT1.5: column 5, 28 leaves.
    HsEntry *au = np->entries->child->child;
    sim_clear_log(&sim);
    ASSERT_EQ(0, sdh_change_ptn10g_lo_granularity(box, au, LO_TU11)) << ui_messages();
    EXPECT_EQ((std::vector<std::string>{"SET " + P + ".12.2.1.5.3.1.1 INTEGER 4"}), sim_log_brief(&sim, "SET"));
    EXPECT_EQ(28, au->child_count);

    // A VC4 map between the PTN10G and the STM1 card, read back through the PTN10G's reader.
    Card *stm = slot(1);
    HsEntry *stm_vc4 = nullptr;
    for (HsEntry *a = stm->entries->child; a; a = a->next)
        if (a->type == HO_VC4)
            stm_vc4 = a->child;
    ASSERT_NE(nullptr, stm_vc4);
    ASSERT_EQ(0, box->model->ops->set_map_entries(box, vc4, stm_vc4, XC_BIDIRECTIONAL, 1)) << ui_messages();
    vc4->xc_read = 0;
    ASSERT_EQ(0, np->card_type->xc_reader(box, vc4)) << ui_messages();
    EXPECT_EQ(1, vc4->xc_read);
    EXPECT_EQ(ENDPOINT_VC4, vc4->peer_type);
    EXPECT_EQ(stm_vc4->slot, vc4->peer[0]);
    EXPECT_EQ(stm_vc4->aug, vc4->peer[3]);
    // Its unmapped neighbour position reads as unmapped.
    HsEntry *other = np->entries->child->next->next->child->child;
    ASSERT_EQ(0, np->card_type->xc_reader(box, other));
    EXPECT_EQ(1, other->xc_read);
    EXPECT_EQ(0, hs_entry_mapped(other));

    sim_clear_log(&sim);
    ASSERT_EQ(0, np->card_type->reset(box, 3, 0));
    ASSERT_EQ(0, np->card_type->reset(box, 3, 1));
    EXPECT_EQ((std::vector<std::string>{"SET " + P + ".12.5.1.2.3 INTEGER 1", "SET " + P + ".12.5.1.2.3 INTEGER 2"}),
              sim_log_brief(&sim, "SET"));
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

}  // namespace
