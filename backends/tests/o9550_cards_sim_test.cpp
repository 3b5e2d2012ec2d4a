// The O9550R card support against tarvo-sim over UDP: the card modules'
// trees of the profile's I/O cards from the family's table, a two-way DS0
// map between a Q-E1 port and an sDTE card read back by the family's DS0 reader
// on both sides (port byte 254 in the rows), the CC4A AUG probes with an
// absent AUG, and a path map from a CC4A TU12 onto a DS1_View leaf read back
// by the path reader on both sides.
#include <gtest/gtest.h>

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
    void open(std::vector<std::string> args = {})
    {
        open_sim("o9550r", args);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(0, o9550_get_controllers(box)) << ui_messages();
        sim_clear_log(&sim);
    }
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
    std::vector<std::string> args = {"--object", "P.1.3.1.1.2.1 integer 1 rw"};
    const char *const aug1[] = {"4 integer 3", "5 integer 5", "6 integer 5", "7 integer 5"};
    for (const char *a : aug1) {
        std::string text = std::string("P.1.2.6.1.") + a;
        text.insert(text.find(' '), ".1.1.1");
        args.push_back("--object");
        args.push_back(text + " rw");
    }
    open(args);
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
    // Every frame-setup read of the mapper fails: three requests, their
    // three reports and one naming the ports left unread, and all 252
    // ports laid out as frame type 0 (ts01..ts31).
    open({"--object", "P.1.3.1.1.2.1 integer 1 rw", "--fault", "error P.1.3.3.1 genErr"});
    Card *ds0 = card(O9550_CODE_DS0_VIEW, 18, 18);
    ASSERT_EQ(0, ds0->card_type->builder(box, ds0));
    ASSERT_EQ(4u, ui_records().size()) << ui_messages();
    for (int i = 0; i < 3; i++)
        EXPECT_NE(std::string::npos, ui_records()[i].text.find("A SNMP error occured with"));
    EXPECT_EQ("DS0_View: the frame setup of these ports could not be read; they show the timeslots of frame type "
              "0:\nVS-01 Port-01, VS-01 Port-02, VS-01 Port-03, VS-01 Port-04 to the last port (not asked)",
              ui_records()[3].text);
    int frame_reads = 0;
    for (const SimLogEntry &e : sim_log(&sim))
        frame_reads += e.oid.find(box_oid_text_prefix(box) + "1.3.3.1.3.") == 0;
    EXPECT_EQ(3, frame_reads);
    ASSERT_EQ(12, count(ds0->entries));
    for (HsEntry *vs = ds0->entries; vs; vs = vs->next) {
        ASSERT_EQ(21, count(vs->child));
        for (HsEntry *port = vs->child; port; port = port->next) {
            ASSERT_EQ(31, count(port->child));
            EXPECT_EQ(1, port->child->channel);
        }
    }
}
