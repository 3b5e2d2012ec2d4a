// The R9500I-VOD's own card and node handlers, over UDP against tarvo-sim:
// each E3/T3 card, T3-M13 port and XCU / STM / b2g5 AUG and AU node opens
// the family's handler of that name (none for the E3/T3 cards under SONET
// naming), whether its tree was built before or after the SDH configuration
// was installed, and the E3 and T3
// card handlers open the mapping-mode chooser on the card's slot name and
// mode and write the card kind's own mapping-mode object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/families.h"
#include "backends/o9505/o9505.h"
#include "backends/tests/sim_family_fixture.h"
#include "sdh/sdh_card_popups.h"
#include "sdh/sdh_config.h"

namespace {

std::vector<int> opened;
SdhChooserParams seen;
int answer_code = 0;
int chooser(UiWindow, int id, SdhChooserParams *p)
{
    opened.push_back(id);
    seen = *p;
    if (!answer_code)
        return 2;
    p->code_out = (uint8_t)answer_code;
    return 1;
}
int notice(UiWindow, int, const char *) { return 1; }
int tree_clear(HsEntry *) { return 1; }
const SdhShellHooks hooks = {chooser, notice, tree_clear};

using CardPopup = int (*)(UiWindow, Card *, int, int);
using NodePopup = int (*)(UiWindow, HsEntry *, const char *, int, int);

class O9505Popups : public SimFamilyTest {
protected:
    void open(const char *profile, std::vector<std::string> args = {}, bool install = true)
    {
        if (install)
            install_sdh_config(&hooks);
        opened.clear(), answer_code = 0;
        open_sim(profile, args);
        scan();
        build();
        ASSERT_TRUE(ui_records().empty()) << ui_messages();
    }
    void TearDown() override
    {
        install_sdh_config(nullptr);
        SimFamilyTest::TearDown();
    }
    // The first AUG node of the card's first port that has AU children.
    void expect_family_handlers(bool install);
    static HsEntry *aug_with_aus(Card *c)
    {
        for (HsEntry *port = c ? c->entries : nullptr; port; port = port->next)
            for (HsEntry *aug = port->child; aug; aug = aug->next)
                if (aug->child && aug->child->child)
                    return aug;
        return nullptr;
    }
};

// The profiles' cards and nodes open the family's handlers of their names;
// install: the SDH configuration is installed before the trees are built.
void O9505Popups::expect_family_handlers(bool install)
{
    struct CardCase {
        const char *card;
        CardPopup popup;
    };
    struct NodeCase {
        const char *card;
        NodePopup aug, au;
    };
    struct Profile {
        const char *name;
        std::vector<CardCase> cards;
        std::vector<NodeCase> nodes;
    };
    const Profile profiles[] = {
        {"r9500i-vod-pdh",
         {{"E3-NP", o9505_e3_card_popup}, {"T3-NP", o9505_t3_card_popup}, {"T3-M13-NP", o9505_t3_card_popup}},
         {{"XCU", o9505_xcu_aug_popup, o9505_xcu_au_popup}, {"STM1-NP", o9505_b155_aug_popup, o9505_b155_au_popup}}},
        {"r9500i-vod-b2g5", {}, {{"STM1-b2g5-NP", o9505_b2g5_aug_popup, o9505_b2g5_au_popup}}},
    };
    for (const Profile &p : profiles) {
        SCOPED_TRACE(p.name);
        open(p.name, {}, install);
        for (const CardCase &c : p.cards) {
            SCOPED_TRACE(c.card);
            ASSERT_NE(nullptr, card(c.card));
            EXPECT_EQ(c.popup, sdh_popup_of(card(c.card)));
        }
        for (const NodeCase &n : p.nodes) {
            SCOPED_TRACE(n.card);
            HsEntry *aug = aug_with_aus(card(n.card));
            ASSERT_NE(nullptr, aug);
            for (HsEntry *a = aug->parent->child; a; a = a->next)
                EXPECT_EQ(n.aug, sdh_popup_of(a)) << a->label;
            for (HsEntry *au = aug->child; au; au = au->next)
                EXPECT_EQ(n.au, sdh_popup_of(au)) << au->label;
        }
        if (Card *m13 = card("T3-M13-NP"))
            for (HsEntry *port = m13->entries; port; port = port->next)
                EXPECT_EQ(o9505_t3m13_port_popup, sdh_popup_of(port)) << port->label;
        TearDown();
    }

    // Under SONET naming the E3 and T3 cards get no popup.
    open("r9500i-vod-pdh", {"--param", "naming=2"}, install);
    ASSERT_EQ(0, box->sdh_naming);
    for (const char *name : {"E3-NP", "T3-NP", "T3-M13-NP"})
        EXPECT_EQ(nullptr, sdh_popup_of(card(name))) << name;
}

// First in this program, so that no earlier test has installed anything: a
// tree built before the SDH configuration opens the same handlers, and the
// E3 card's then opens the mapping-mode chooser once the hooks are there.
TEST_F(O9505Popups, TreeBuiltBeforeTheInstallOpensTheSameHandlers)
{
    expect_family_handlers(false);
    TearDown();
    open("r9500i-vod-pdh", {}, false);
    install_sdh_config(&hooks);
    const CardPopup popup = sdh_popup_of(card("E3-NP"));
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(0, popup(nullptr, card("E3-NP"), 0, 0));
    EXPECT_EQ(std::vector<int>{155}, opened);
}

TEST_F(O9505Popups, BuildersInstallTheFamilysHandlersByName) { expect_family_handlers(true); }

TEST_F(O9505Popups, MappingModeChooserWritesTheCardKindsObject)
{
    open("r9500i-vod-pdh");
    struct Case {
        const char *card, *caption;
        int group, mode, other_type;  // the card's mode; the path type after the change
    };
    const Case cases[] = {{"E3-NP", "Trib1", 6, 2, 3}, {"T3-NP", "Trib2", 7, 1, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.card);
        Card *k = card(c.card);
        ASSERT_NE(nullptr, k);
        opened.clear(), answer_code = 0;
        sim_clear_log(&sim);
        EXPECT_EQ(0, sdh_popup_of(k)(nullptr, k, 0, 0));
        ASSERT_EQ(std::vector<int>{155}, opened);
        EXPECT_STREQ(c.caption, seen.caption);
        EXPECT_EQ(c.mode, seen.code_in);
        EXPECT_TRUE(sets().empty());

        answer_code = 3 - c.mode;
        EXPECT_EQ(1, sdh_popup_of(k)(nullptr, k, 0, 0)) << ui_messages();
        EXPECT_EQ(std::vector<std::string>{set_line(std::to_string(c.group) + ".1.5.1.2." + std::to_string(k->slot),
                                                    answer_code)},
                  sets());
        ASSERT_NE(nullptr, k->entries);
        ASSERT_NE(nullptr, k->entries->child);
        EXPECT_EQ(c.other_type, k->entries->child->type);
    }
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

}  // namespace
