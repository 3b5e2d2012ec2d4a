// The O9550R card support against tarvo-sim over UDP: the card modules'
// trees of the profile's I/O cards from the family's table, a two-way DS0
// map between a Q-E1 port and an sDTE card read back by the family's DS0 reader
// on both sides (port byte 254 in the rows), the CC4A AUG probes with an
// absent AUG, and a path map from a CC4A TU12 onto a DS1_View leaf read back
// by the path reader on both sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "backends/families.h"
#include "backends/o9550/o9550.h"
#include "backends/o9550/o9550_cards.h"
#include "core/box.h"
#include "core/models.h"
#include "core/tests/snmp_test_support.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"
#include "backends/tests/sim_family_fixture.h"

namespace {

class O9550CardsSim : public SimFamilyTest {
protected:
    // controllers false: a test of the mapper alone, whose message buffer
    // may be too small for the controllers' read.
    void open(std::vector<std::string> args = {}, bool controllers = true)
    {
        open_sim("o9550r", args);
        if (HasFatalFailure())
            return;
        if (controllers)
            ASSERT_EQ(0, o9550_get_controllers(box)) << ui_messages();
        sim_clear_log(&sim);
    }
    // The device closed and the simulator stopped, for another open.
    void close_sim() { TearDown(); }
    Card *card(unsigned type, uint8_t slot, uint8_t unit)
    {
        Card *c = new_card(box);
        c->slot = slot;
        c->unit = unit;
        c->position = (uint8_t)(slot + 4);
        c->type = (uint8_t)type;
        c->card_type = find_card_type(o9550_card_types, type);
        c->registered = (uint8_t)c->card_type->group;
        o9550_set_card_display_name(box, c);
        return c;
    }
    // Reads every unread leaf below list through its card's reader.
    void read_all(HsEntry *list)
    {
        for (HsEntry *e = list; e; e = e->next) {
            if (e->child) {
                read_all(e->child);
            } else if (!e->xc_read && e->card->card_type->xc_reader) {
                ASSERT_EQ(0, e->card->card_type->xc_reader(box, e)) << e->label << ui_messages();
            }
        }
    }
};

HsEntry *nth(HsEntry *list, int index)
{
    while (list && index-- > 0)
        list = list->next;
    return list;
}

// "P." of the open box as numeric text.
std::string box_oid_text_prefix(const Box *box)
{
    std::string s;
    for (int i = 0; i < box->oid_base_len; i++)
        s += std::to_string(box->oid[i]) + ".";
    return s;
}

int count(const HsEntry *list)
{
    int n = 0;
    for (; list; list = list->next)
        n++;
    return n;
}

}  // namespace

// The sizes of the frame-setup GETs the build sent, in order.
std::vector<int> O9550CardsSimFrameGets(SimProcess *sim, const Box *box)
{
    std::vector<int> sizes;
    long seq = -1;
    const std::string prefix = box_oid_text_prefix(box) + "1.3.3.1.";
    for (const SimLogEntry &e : sim_log(sim)) {
        if (e.oid.find(prefix) != 0)
            continue;
        if (e.seq != seq)
            sizes.push_back(0);
        seq = e.seq;
        sizes.back()++;
    }
    return sizes;
}

TEST_F(O9550CardsSim, IoCardTreesAndATwoWayDs0MapReadBackOnBothSides)
{
    open();
    Card *qe1 = card(21, 8, 8);
    Card *ib = card(O9550_CODE_IB, 17, 17);
    Card *sdte = card(O9550_CODE_SDTE, 11, 11);
    for (Card *c : {qe1, ib, sdte})
        ASSERT_EQ(0, c->card_type->builder(box, c)) << c->name << ui_messages();
    ASSERT_EQ(4, count(qe1->entries));
    EXPECT_EQ(32, count(ib->entries));

    // Q-E1 port 1 ts1..3 <-> the sDTE's ts5..7, one command for both ways.
    ASSERT_EQ(0, o9550_set_map_entry_raw(box, 8, 1, 1, 11, EP_NO_PORT, 5, CHANNEL_DATA, 3, 0)) << ui_messages();
    read_all(sdte->entries);
    read_all(qe1->entries);
    read_all(ib->entries);
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    for (HsEntry *e = ib->entries; e; e = e->next)
        EXPECT_EQ(EP_DS0_NONE, e->peer[EP_SLOT]) << e->label;
    for (int t = 0; t < 32; t++) {
        HsEntry *e = nth(sdte->entries, t);
        ASSERT_EQ(1, e->xc_read);
        if (e->channel >= 5 && e->channel <= 7) {
            EXPECT_EQ(8, e->peer[EP_SLOT]) << e->label;
            EXPECT_EQ(1, e->peer[EP_PORT]);
            EXPECT_EQ(e->channel - 4, e->peer[EP_CHANNEL]);
        } else {
            EXPECT_EQ(EP_DS0_NONE, e->peer[EP_SLOT]) << e->label;
        }
    }
    HsEntry *q_ts1 = qe1->entries->child;
    EXPECT_EQ(11, q_ts1->peer[EP_SLOT]);
    EXPECT_EQ(EP_NO_PORT, q_ts1->peer[EP_PORT]);
    EXPECT_EQ(5, q_ts1->peer[EP_CHANNEL]);
    EXPECT_EQ(EP_DS0_NONE, nth(qe1->entries->child, 3)->peer[EP_SLOT]);
}

TEST_F(O9550CardsSim, Cc4aAugProbesAndAPathMapOntoTheDs1View)
{
    // CTRL1 port 1 carries four AUGs (the profile's word3 2): AUG 1 is AU3
    // with TU12s, AUG 2 is absent; the mapper is E1.
    open(o9550_e1_tu12_aug_args());
    Card *ctrl1 = card(O9550_CODE_CC4A, 1, 1);
    Card *ds1 = card(O9550_CODE_DS1_VIEW, 3, 3);
    ASSERT_EQ(0, ctrl1->card_type->builder(box, ctrl1)) << ui_messages();
    ASSERT_EQ(0, ds1->card_type->builder(box, ds1)) << ui_messages();
    HsEntry *port1 = ctrl1->entries;
    ASSERT_NE(nullptr, port1->child);
    EXPECT_STREQ("AUG1-01", port1->child->label);
    EXPECT_EQ(nullptr, port1->child->next) << "absent AUGs are not shown";
    HsEntry *tu12 = port1->child->child->child;  // AU3-01 TU12-01
    ASSERT_NE(nullptr, tu12);
    EXPECT_STREQ("TU12-01", tu12->label);
    EXPECT_TRUE(ui_records().empty()) << ui_messages();

    HsEntry *vs1_port3 = nth(ds1->entries->child, 2);
    ASSERT_EQ(0, o9550_set_map_entries(box, vs1_port3, tu12, XC_BIDIRECTIONAL, 1)) << ui_messages();
    read_all(ds1->entries);
    read_all(ctrl1->entries);
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    EXPECT_EQ(ENDPOINT_TU12, vs1_port3->peer_type);
    EXPECT_EQ(1, vs1_port3->peer[EP_SLOT]);
    EXPECT_EQ(1, vs1_port3->peer[EP_PORT]);
    EXPECT_EQ(1, vs1_port3->peer[EP_AUG]);
    EXPECT_EQ(1, vs1_port3->peer[EP_AU]);
    EXPECT_EQ(1, vs1_port3->peer[EP_CHANNEL]);
    EXPECT_EQ(EP_PATH_NONE, nth(ds1->entries->child, 1)->peer_type);
    EXPECT_EQ(3, tu12->peer[EP_SLOT]) << "VS 1 is SDH slot 3";
    EXPECT_EQ(3, tu12->peer[EP_PORT]);
    EXPECT_EQ(XC_BIDIRECTIONAL, tu12->xc_mode);
    EXPECT_EQ(EP_PATH_NONE, tu12->next->peer_type);
}

TEST_F(O9550CardsSim, DeadFrameTableIsAskedThreeTimesAndNamesThePortsLeftUnread)
{
    // Every frame-setup read of the mapper fails: the GET of the first
    // virtual slot, then three ports asked alone with their three reports
    // and one naming the ports left unread, and all 252 ports laid out as
    // frame type 0 (ts01..ts31).
    open({"--object", "P.1.3.1.1.2.1 integer 1 rw", "--fault", "error P.1.3.3.1 genErr"});
    Card *ds0 = card(O9550_CODE_DS0_VIEW, 18, 18);
    ASSERT_EQ(0, ds0->card_type->builder(box, ds0));
    ASSERT_EQ(4u, ui_records().size()) << ui_messages();
    for (int i = 0; i < 3; i++)
        EXPECT_NE(std::string::npos, ui_records()[i].text.find("A SNMP error occured with"));
    EXPECT_EQ("DS0_View: the frame setup of these ports could not be read; they show the timeslots of frame type "
              "0:\nVS-01 Port-01, VS-01 Port-02, VS-01 Port-03, VS-01 Port-04 to the last port (not asked)",
              ui_records()[3].text);
    EXPECT_EQ((std::vector<int>{84, 4, 4, 4}), O9550CardsSimFrameGets(&sim, box));
    ASSERT_EQ(12, count(ds0->entries));
    for (HsEntry *vs = ds0->entries; vs; vs = vs->next) {
        ASSERT_EQ(21, count(vs->child));
        for (HsEntry *port = vs->child; port; port = port->next) {
            ASSERT_EQ(31, count(port->child));
            EXPECT_EQ(1, port->child->channel);
        }
    }
}

namespace {

// Every node of a card's tree as its bytes, with the links and the card
// pointer (which differ between two builds) left out.
void tree_bytes(const HsEntry *list, std::string *out)
{
    for (const HsEntry *e = list; e; e = e->next) {
        HsEntry copy;
        memcpy(&copy, e, sizeof copy);
        copy.next = copy.child = copy.parent = nullptr;
        copy.card = nullptr;
        out->append((const char *)&copy, sizeof copy);
        out->push_back('{');
        tree_bytes(e->child, out);
        out->push_back('}');
    }
}

// Frame setups that differ from the defaults, so a port's answer going to
// another port shows in the tree.
std::vector<std::string> varied_frames()
{
    std::vector<std::string> args = {"--object", "P.1.3.1.1.2.1 integer 1 rw"};
    const char *const objects[] = {"P.1.3.3.1.3.1.5 integer 5", "P.1.3.3.1.3.1.21 integer 5",
                                   "P.1.3.3.1.3.7.11 integer 5", "P.1.3.3.1.3.12.21 integer 5",
                                   "P.1.3.3.1.3.3.1 integer 2"};
    for (const char *o : objects) {
        args.push_back("--object");
        args.push_back(o);
    }
    return args;
}

}  // namespace

TEST_F(O9550CardsSim, FrameSetupsAreReadAVirtualSlotPerGet)
{
    open(varied_frames());
    Card *ds0 = card(O9550_CODE_DS0_VIEW, 18, 18);
    ASSERT_EQ(0, ds0->card_type->builder(box, ds0)) << ui_messages();
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    EXPECT_EQ(std::vector<int>(12, 21 * 4), O9550CardsSimFrameGets(&sim, box))
        << "one GET of the four columns of all 21 ports per virtual slot";
    struct { int vs, port, first_ts, count; } cases[] = {
        {1, 4, 1, 31}, {1, 5, 0, 32}, {1, 21, 0, 32}, {3, 1, 1, 31}, {7, 11, 0, 32}, {12, 20, 1, 31}, {12, 21, 0, 32},
    };
    for (const auto &c : cases) {
        HsEntry *port = nth(nth(ds0->entries, c.vs - 1)->child, c.port - 1);
        EXPECT_EQ(c.count, count(port->child)) << c.vs << "/" << c.port;
        EXPECT_EQ(c.first_ts, port->child->channel) << c.vs << "/" << c.port;
    }
}

struct BufferCase {
    const char *max_message;
    std::vector<int> first_gets;  // the frame GETs' varbind counts, from the first on
};

TEST_F(O9550CardsSim, SmallMessageBufferHalvesTheBatchAndBuildsTheSameTree)
{
    // The reference: one GET per port, a buffer too small for two ports.
    std::string reference;
    std::vector<std::string> args = varied_frames();
    std::vector<std::string> one_port = args;
    one_port.insert(one_port.end(), {"--max-message", "170"});
    open(one_port, false);
    Card *ds0 = card(O9550_CODE_DS0_VIEW, 18, 18);
    ASSERT_EQ(0, ds0->card_type->builder(box, ds0)) << ui_messages();
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    std::vector<int> gets = O9550CardsSimFrameGets(&sim, box);
    // 21 ports: tooBig at 21, 10, 5 and 2, then one port per GET.
    std::vector<int> expected = {84, 40, 20, 8};
    expected.insert(expected.end(), 12 * 21, 4);
    EXPECT_EQ(expected, gets);
    tree_bytes(ds0->entries, &reference);
    close_sim();

    const BufferCase cases[] = {
        {"65507", std::vector<int>(12, 84)},
        {"1000", {84, 40, 20, 20, 20, 20, 4, 20}},  // five ports a GET; the slot's last port alone
        {"484", {84, 40, 20, 8, 8}},                // the smallest buffer an agent may have
    };
    for (const BufferCase &c : cases) {
        std::vector<std::string> small = args;
        small.insert(small.end(), {"--max-message", c.max_message});
        open(small, false);
        Card *built = card(O9550_CODE_DS0_VIEW, 18, 18);
        ASSERT_EQ(0, built->card_type->builder(box, built)) << ui_messages();
        EXPECT_TRUE(ui_records().empty()) << ui_messages();
        std::vector<int> seen = O9550CardsSimFrameGets(&sim, box);
        seen.resize(std::min(seen.size(), c.first_gets.size()));
        EXPECT_EQ(c.first_gets, seen) << c.max_message;
        std::string bytes;
        tree_bytes(built->entries, &bytes);
        EXPECT_TRUE(bytes == reference) << "the tree differs from the one-port-per-GET read at " << c.max_message;
        close_sim();
    }
}

TEST_F(O9550CardsSim, PortWithMissingOrWrongTypedValuesInABatchGetsTheFallbackAlone)
{
    // Ports 7 and 8 of VS 2 and 3 and 4 of VS 5 are unframed (ts00..ts31).
    // Under SNMPv1 the missing value of VS 2 port 7 fails the whole GET: the
    // slot is asked again port by port, so the report is that port's own.
    // The wrong-typed value of VS 5 port 3 comes in a good answer. Each of
    // the two ports falls back to ts01..ts31; its neighbour keeps its own.
    std::vector<std::string> args = {"--object", "P.1.3.1.1.2.1 integer 1 rw", "--fault", "missing P.1.3.3.1.4.2.7",
                                     "--fault", "wrongtype P.1.3.3.1.11.5.3"};
    for (const char *o : {"P.1.3.3.1.3.2.7", "P.1.3.3.1.3.2.8", "P.1.3.3.1.3.5.3", "P.1.3.3.1.3.5.4"}) {
        args.push_back("--object");
        args.push_back(std::string(o) + " integer 5");
    }
    open(args);
    Card *ds0 = card(O9550_CODE_DS0_VIEW, 18, 18);
    ASSERT_EQ(0, ds0->card_type->builder(box, ds0)) << ui_messages();
    ASSERT_EQ(2u, ui_records().size()) << ui_messages();
    EXPECT_NE(std::string::npos, ui_records()[0].text.find("A SNMP error occured with")) << ui_messages();
    EXPECT_EQ("get_mapper_frame_setup(), device did not return all parameters", ui_records()[1].text);
    std::vector<int> expected(2, 84);
    expected.insert(expected.end(), 21, 4);  // VS 2 again port by port
    expected.insert(expected.end(), 10, 84);
    EXPECT_EQ(expected, O9550CardsSimFrameGets(&sim, box));
    for (HsEntry *vs = ds0->entries; vs; vs = vs->next)
        for (HsEntry *port = vs->child; port; port = port->next) {
            const bool own_unframed = (port->slot == 2 && port->port == 8) || (port->slot == 5 && port->port == 4);
            EXPECT_EQ(own_unframed ? 32 : 31, count(port->child)) << vs->label << " " << port->label;
            EXPECT_EQ(own_unframed ? 0 : 1, port->child->channel) << vs->label << " " << port->label;
        }
}
