// Peers on the O9550R's mapper against tarvo-sim over UDP: a Q-E1 timeslot
// run mapped two-way onto virtual slot 5 of the DS0_View (DS0 slot 22 on the
// one card of unit 18) and a CC4A TU12 mapped two-way onto VS-05 of the
// DS1_View (SDH slot 7 on the card of unit 3). The export names both ends
// of both maps, a re-import of it sends nothing, and the connection graph
// draws the lines from either list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/o9550/o9550_cards.h"
#include "backends/tests/sim_family_fixture.h"
#include "core/box.h"
#include "core/card.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "shell/csv_map.h"
#include "shell/map_edit.h"
#include "shell/map_view.h"
#include "shell/path_list.h"
#include "tests/support/core_hooks_env.h"

void update_store_activate_menu() {}

namespace {

HsEntry *nth(HsEntry *list, int index)
{
    while (list && index-- > 0)
        list = list->next;
    return list;
}

Card *card_of_type(Box *box, unsigned type, uint8_t slot)
{
    for (Card *c = box->cards; c; c = c->next)
        if (c->type == type && (slot == 0 || c->slot == slot))
            return c;
    return nullptr;
}

// An endpoint's group of an export row: card, slot name, four labels.
std::string group(const Box *box, const Card *c, std::vector<std::string> labels)
{
    labels.resize(4);
    std::string out = std::string(c->name) + ", " + card_slot_name(box, c) + ", ";
    for (const std::string &l : labels)
        out += l + ", ";
    return out;
}

// One export row as the export writes it: the type, the channel word, and
// the destination and source groups, no secondary.
std::string row(const char *type, const char *channel, const Box *box, const Card *d,
                const std::vector<std::string> &d_labels, const Card *s, const std::vector<std::string> &s_labels)
{
    return std::string(type) + ", " + channel + ", " + group(box, d, d_labels) + group(box, s, s_labels) +
           ", , , , , , # \r\n";
}

struct Lines {
    std::vector<GraphLine> lines;
};
void on_line(const GraphLine *l, void *c) { static_cast<Lines *>(c)->lines.push_back(*l); }

class O9550PeerSim : public SimFamilyTest {
protected:
    void SetUp() override
    {
        // CTRL1 port 1 AUG 1 carries three AU3s of TU12s; the mapper is E1.
        open_sim("o9550r", o9550_e1_tu12_aug_args());
        ASSERT_NO_FATAL_FAILURE(scan());
        ASSERT_NO_FATAL_FAILURE(build());
        ASSERT_TRUE(ui_records().empty()) << ui_messages();
    }
    std::string exported()
    {
        csv_options = {1, 1, 0, ""};
        std::string out;
        EXPECT_EQ(WALK_DONE, build_export(box, out, nullptr)) << ui_messages();
        return out;
    }
};

TEST_F(O9550PeerSim, MapsOntoVirtualSlotFiveAreExportedWithBothEndsAndDrawn)
{
    Card *ds0 = card_of_type(box, O9550_CODE_DS0_VIEW, 0);
    Card *ds1 = card_of_type(box, O9550_CODE_DS1_VIEW, 0);
    Card *ctrl1 = card_of_type(box, O9550_CODE_CC4A, 1);
    Card *qe1 = card_of_type(box, 21, 8);
    ASSERT_TRUE(ds0 && ds1 && ctrl1 && qe1);
    HsEntry *vs5_port3 = nth(nth(ds0->entries, 4)->child, 2);
    ASSERT_STREQ("Port-03", vs5_port3->label);
    HsEntry *vs5_ts4 = nth(vs5_port3->child, 3);
    ASSERT_STREQ("ts04", vs5_ts4->label);
    ASSERT_EQ(22, vs5_ts4->slot) << "VS 5 is DS0 slot 17 + 5";
    HsEntry *q_ts1 = qe1->entries->child;
    HsEntry *leaf3 = nth(nth(ds1->entries, 4)->child, 2);
    ASSERT_STREQ("TU12-Port-03", leaf3->label);
    ASSERT_EQ(7, leaf3->slot) << "VS 5 is SDH slot 2 + 5";
    HsEntry *tu12 = ctrl1->entries->child->child->child;
    ASSERT_STREQ("TU12-01", tu12->label);

    ASSERT_EQ(0, map_runs(q_ts1, vs5_ts4, 2, CHANNEL_DATA, XC_BIDIRECTIONAL)) << ui_messages();
    ASSERT_EQ(0, map_runs(leaf3, tu12, 1, CHANNEL_DATA, XC_BIDIRECTIONAL)) << ui_messages();

    std::string text = exported();
    const char *bi = "bidirectional";
    // A 1:N multicast device's DS0 rows are one-way legs, one from each end.
    ASSERT_EQ(1, box->multicast_1n);
    const char *leg = "unidirectional";
    for (const std::string &expected :
         {row(leg, "data", box, qe1, {"Port-01", "ts01"}, ds0, {"VS-05", "Port-03", "ts04"}),
          row(leg, "data", box, qe1, {"Port-01", "ts02"}, ds0, {"VS-05", "Port-03", "ts05"}),
          row(leg, "data", box, ds0, {"VS-05", "Port-03", "ts04"}, qe1, {"Port-01", "ts01"}),
          row(leg, "data", box, ds0, {"VS-05", "Port-03", "ts05"}, qe1, {"Port-01", "ts02"}),
          row(bi, "", box, ds1, {"VS-05", "TU12-Port-03"}, ctrl1, {"Port-01", "AUG1-01", "AU3-01", "TU12-01"}),
          row(bi, "", box, ctrl1, {"Port-01", "AUG1-01", "AU3-01", "TU12-01"}, ds1, {"VS-05", "TU12-Port-03"})})
        EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\nin\n" << text;
    for (const std::string &end :
         {group(box, qe1, {"Port-01", "ts01"}), group(box, ds0, {"VS-05", "Port-03", "ts04"}),
          group(box, ctrl1, {"Port-01", "AUG1-01", "AU3-01", "TU12-01"}), group(box, ds1, {"VS-05", "TU12-Port-03"})})
        EXPECT_EQ(std::string::npos, text.find("unmapped, , " + end)) << end;

    // The file names the map as it stands: importing it changes nothing
    // (a row saying "unmapped" would clear a live cross-connect).
    sim_clear_log(&sim);
    ImportResult r = import_text(box, text.data(), text.size(), nullptr);
    EXPECT_EQ(0, r.errors) << ui_messages();
    EXPECT_TRUE(sim_log_brief(&sim, "SET").empty()) << testing::PrintToString(sim_log_brief(&sim, "SET"));

    // The graph: a line from each end of each map, both ends on the top row.
    PathList lists[3];
    for (int s = 0; s < 3; s++) {
        init_path_list(&lists[s], s);
        set_list_cards(&lists[s], box->cards);
        expand_all(&lists[s], 1);
    }
    struct Pair {
        HsEntry *left, *right;
    };
    for (Pair p : {Pair{q_ts1, vs5_ts4}, Pair{tu12, leaf3}}) {
        int tops[3] = {p.left->row[0], p.right->row[1], 1};
        Lines g;
        walk_primary_graph(box->cards, tops, 1, 0, on_line, &g);
        int from_left = 0, from_right = 0;
        for (const GraphLine &l : g.lines) {
            if (l.left_row == 0 && l.right_row == 0 && !l.one_way && !l.stub)
                (l.from_left ? from_left : from_right)++;
        }
        EXPECT_EQ(1, from_left) << p.left->label << " - " << p.right->label;
        EXPECT_EQ(1, from_right) << p.left->label << " - " << p.right->label;
    }
}

}  // namespace
