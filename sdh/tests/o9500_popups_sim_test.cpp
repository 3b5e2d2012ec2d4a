// The O9500R's handlers once the SDH configuration module is installed, over
// UDP against tarvo-sim (profile o9500r-b): the mode choosers of the
// family's own handlers reach the shell's chooser hook with the values the
// dialogs start from, and the Ethernet card and WAN handlers rebuild on the
// O9500R's builders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/families.h"
#include "backends/o9500/o9500.h"
#include "core/box.h"
#include "core/models.h"
#include "core/tests/snmp_test_support.h"
#include "sdh/sdh_config.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"

namespace {

std::vector<int> opened;
SdhChooserParams seen;
int answer_code = 0, answer_mode = 0;
int chooser(UiWindow, int id, SdhChooserParams *p)
{
    opened.push_back(id);
    seen = *p;
    if (!answer_code)
        return 2;
    p->code_out = (uint8_t)answer_code;
    if (answer_mode)
        p->mode_out = (uint8_t)answer_mode;
    return 1;
}
int notice(UiWindow, int, const char *) { return 1; }
int tree_clear(HsEntry *) { return 1; }
const SdhShellHooks hooks = {chooser, notice, tree_clear};
std::vector<Card *> replaced;
void record_replaced(Card *card) { replaced.push_back(card); }

class O9500Popups : public ::testing::Test {
protected:
    void SetUp() override
    {
        core_test_snmp_startup();
        ui_records_clear();
        snmp_timing().work_timeout_us = 400000;
        snmp_timing().work_retries = 0;
        ASSERT_EQ(0, sim_start(&sim, "o9500r-b"));
        DeviceConfig config = test_v1_config(sim.host);
        box = AM_New_Box(nullptr, &config);
        ASSERT_NE(nullptr, box);
        current_box = box;
        install_sdh_config(&hooks);
        set_subtree_replaced_handler(record_replaced);
        opened.clear(), replaced.clear(), answer_code = answer_mode = 0;
        ASSERT_EQ(0, box->model->ops->get_controllers(box));
        ASSERT_EQ(0, box->model->ops->rescan_cards(box)) << ui_messages();
        for (Card *c = box->cards; c; c = c->next)
            if (c->card_type->builder)
                ASSERT_EQ(0, c->card_type->builder(box, c)) << c->name << ui_messages();
        ASSERT_TRUE(ui_records().empty()) << ui_messages();
    }
    void TearDown() override
    {
        set_subtree_replaced_handler(nullptr);
        install_sdh_config(nullptr);
        current_box = nullptr;
        free_box(box);
        sim_stop(&sim);
        snmp_timing_defaults();
    }
    Card *card(const char *name)
    {
        for (Card *c = box->cards; c; c = c->next)
            if (std::string(c->name) == name)
                return c;
        return nullptr;
    }
    SimProcess sim;
    Box *box = nullptr;
};

TEST_F(O9500Popups, ModeChoosersGoThroughTheShellHook)
{
    // Line type: chooser 156 from the port's line type 4.
    HsEntry *port = card("T3-M13-NP")->entries;
    ASSERT_NE(nullptr, port);
    EXPECT_EQ(0, sdh_popup_of(port)(nullptr, port, "Port-01", 0, 0));
    ASSERT_EQ(std::vector<int>{156}, opened);
    EXPECT_EQ(4, seen.code_in);
    EXPECT_STREQ("Port-01", seen.caption);
    answer_code = 3;
    EXPECT_EQ(1, sdh_popup_of(port)(nullptr, port, "Port-01", 0, 0)) << ui_messages();
    EXPECT_EQ(28, port->child_count);
    EXPECT_EQ(std::vector<Card *>{card("T3-M13-NP")}, replaced);

    // Mapping mode: chooser 155 from the card's mode 1.
    opened.clear(), answer_code = 0;
    Card *t3 = card("T3-NP");
    EXPECT_EQ(0, sdh_popup_of(t3)(nullptr, t3, 0, 0));
    ASSERT_EQ(std::vector<int>{155}, opened);
    EXPECT_EQ(1, seen.code_in);

    // LO granularity: chooser 149 with the AUG's HO value where the
    // dialog looks for it.
    opened.clear();
    HsEntry *aug = card("XCU")->entries->child, *au = aug->child;
    ASSERT_NE(nullptr, au);
    EXPECT_EQ(0, sdh_popup_of(au)(nullptr, au, "AU3-01", 0, 0));
    ASSERT_EQ(std::vector<int>{149}, opened);
    EXPECT_EQ(aug->type, seen.mode_out);
    EXPECT_EQ(au->type, seen.code_in);
}

TEST_F(O9500Popups, EthernetHandlersRebuildOnTheFamilysBuilders)
{
    Card *eth = card("ETH-NP");
    ASSERT_NE(nullptr, eth);
    EXPECT_EQ(o9500_eth_card_popup, sdh_popup_of(eth));
    ASSERT_NE(nullptr, eth->entries);
    EXPECT_EQ(o9500_eth_wan_popup, sdh_popup_of(eth->entries));
    EXPECT_EQ(&o9500_family, sdh_family_of_card(eth));
    // ENET mode 4 -> 3: WAN ports 2..9 instead of WAN 1, still with the family's handlers.
    answer_code = 1, answer_mode = 3;
    EXPECT_EQ(1, sdh_popup_of(eth)(nullptr, eth, 0, 0)) << ui_messages();
    int wans = 0;
    for (HsEntry *w = eth->entries; w; w = w->next, wans++)
        EXPECT_EQ(o9500_eth_wan_popup, sdh_popup_of(w));
    EXPECT_EQ(8, wans);
    EXPECT_EQ(o9500_eth_card_popup, sdh_popup_of(eth));
    EXPECT_EQ(std::vector<Card *>{eth}, replaced);
}

}  // namespace
