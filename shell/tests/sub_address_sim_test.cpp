// Sub-addressed path endpoints against tarvo-sim over UDP: a FOM7 TU12, an
// Ethernet WAN path, a T3-M13 channel and 8GESW VCG members, each mapped
// two-way to a line-card path of its type with the map editor. The line
// card's row names its peer by the peer's card class less one (the types
// whose sub byte the readers keep), so both ends find each other and the
// graph draws the line from either list; an unmap from the line card's
// side marks both ends unread and both read back unmapped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "backends/tests/sim_family_fixture.h"
#include "core/box.h"
#include "core/card.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "shell/map_edit.h"
#include "shell/map_view.h"
#include "shell/path_list.h"
#include "tests/support/core_hooks_env.h"

void update_store_activate_menu() {}

namespace {

// The first path leaf below first whose sub byte is set (sub) or not, of
// the given type (0: any).
HsEntry *first_leaf(HsEntry *first, bool sub, uint8_t type)
{
    for (HsEntry *e = first; e; e = e->next) {
        if (e->child) {
            if (HsEntry *found = first_leaf(e->child, sub, type))
                return found;
        } else if (e->is_path && (e->sub != EP_PATH_NONE) == sub && (type == 0 || e->type == type)) {
            return e;
        }
    }
    return nullptr;
}

// The card of that name that has a tree (the odd card of a pair).
Card *built_card(Box *box, const char *name)
{
    for (Card *c = box->cards; c; c = c->next)
        if (c->name && strcmp(c->name, name) == 0 && c->entries)
            return c;
    return nullptr;
}

struct Lines {
    int from_left = 0, from_right = 0;
};
void on_line(const GraphLine *l, void *c)
{
    Lines *g = static_cast<Lines *>(c);
    if (l->left_row == 0 && l->right_row == 0 && !l->one_way && !l->stub)
        (l->from_left ? g->from_left : g->from_right)++;
}

// Both lists show every card expanded; each list's top row is its endpoint.
Lines graph(Box *box, HsEntry *left, HsEntry *right)
{
    PathList lists[3];
    for (int s = 0; s < 3; s++) {
        init_path_list(&lists[s], s);
        set_list_cards(&lists[s], box->cards);
        expand_all(&lists[s], 1);
    }
    int tops[3] = {left->row[0], right->row[1], 1};
    Lines g;
    walk_primary_graph(box->cards, tops, 1, 0, on_line, &g);
    return g;
}

struct Case {
    const char *profile;
    const char *card;       // the sub-addressed card
    uint8_t type;           // its leaf's type, 0 any
    const char *line_card;  // the line card of the other end
    uint8_t peer_type;      // the line card's row names the peer so
};

const Case cases[] = {
    {"o9400r", "FOM7-NP", 0, "STM1-NP", 13},
    {"o9400r", "ETH-NP4", 0, "STM1-NP", 11},
    {"o9400r", "T3-M13-NP", 0, "STM1-NP", 14},
    {"z9400e-vir16", "ETH-SW-NP2", 0, "STM4-NP", 9},
    {"z9400e-vir16", "FOM7-PRTD", 0, "STM4-NP", 13},
    {"r9500i-vod-cards", "8GESW-NP8", ENDPOINT_VC4, "PTN10G-NP", 24},
    {"r9500i-vod-cards", "8GESW-PRTD4", 0, "XCU", 25},
};

class SubAddressSim : public SimFamilyTest, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        open_sim(GetParam().profile);
        ASSERT_NO_FATAL_FAILURE(scan());
        ASSERT_NO_FATAL_FAILURE(build());
        // The profiles carry cards that report on purpose (a VCG of member
        // type 6); the cards used here are checked below.
        ui_records_clear();
    }
};

TEST_P(SubAddressSim, TwoWayMapShowsFromBothEndsAndAnUnmapClearsBoth)
{
    const Case &k = GetParam();
    Card *card = built_card(box, k.card);
    Card *line = built_card(box, k.line_card);
    ASSERT_TRUE(card && line) << k.card << " / " << k.line_card;
    HsEntry *sub = first_leaf(card->entries, true, k.type);
    ASSERT_NE(nullptr, sub) << k.card;
    HsEntry *path = first_leaf(line->entries, false, sub->type);
    ASSERT_NE(nullptr, path) << k.line_card << " has no path of type " << (int)sub->type;

    ASSERT_EQ(0, map_runs(path, sub, 1, CHANNEL_DATA, XC_BIDIRECTIONAL)) << ui_messages();
    ASSERT_EQ(0, read_endpoint_xc(path));
    ASSERT_EQ(0, read_endpoint_xc(sub));
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    EXPECT_EQ(k.peer_type, path->peer_type);
    EXPECT_EQ(sub->type, sub->peer_type) << "the line card's path is named by its own type";
    EXPECT_EQ(sub, find_peer_in_cards(box->cards, path));
    EXPECT_EQ(path, find_peer_in_cards(box->cards, sub));
    Lines g = graph(box, path, sub);
    EXPECT_EQ(1, g.from_left) << "the line from the line card's list";
    EXPECT_EQ(1, g.from_right) << "the line from the sub-addressed card's list";

    ASSERT_EQ(0, unmap_run(box->cards, path, 1)) << ui_messages();
    EXPECT_EQ(0, path->xc_read);
    EXPECT_EQ(0, sub->xc_read) << "the far end is read again";
    ASSERT_EQ(0, read_endpoint_xc(path));
    ASSERT_EQ(0, read_endpoint_xc(sub));
    EXPECT_EQ(EP_PATH_NONE, path->peer[EP_SLOT]);
    EXPECT_EQ(EP_PATH_NONE, sub->peer[EP_SLOT]);
    g = graph(box, path, sub);
    EXPECT_EQ(0, g.from_left + g.from_right);
}

INSTANTIATE_TEST_SUITE_P(Cards, SubAddressSim, testing::ValuesIn(cases), [](const auto &info) {
    std::string name = std::string(info.param.profile) + "_" + info.param.card;
    for (char &c : name)
        if (!isalnum((unsigned char)c))
            c = '_';
    return name;
});

}  // namespace
