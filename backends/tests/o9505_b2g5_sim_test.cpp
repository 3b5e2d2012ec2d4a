// The R9500I-VOD's b2g5 line card and 8GESW cross-connects against tarvo-sim
// over UDP: the trees the builders make of the device's granularity and
// VCG objects, a path map onto a b2g5 leaf read back by its reader with
// the table's genErr past its last row taken as the end (nothing reported)
// while one with a row behind it is reported, an 8GESW VCG member mapped
// and read back, the device refusing a member type change on that VCG, a
// granularity change on a b2g5 AUG and the card's reset.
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

class O9505B2g5Sim : public SimFamilyTest {
protected:
    void SetUp() override
    {
        open_sim("r9500i-vod-b2g5");
        scan();
        build();
        b2g5 = find(68, 1);
        gesw = find(52, 2);
        e1 = find(2, 3);
        ASSERT_NE(nullptr, b2g5);
        ASSERT_NE(nullptr, gesw);
        ASSERT_NE(nullptr, e1);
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
    Card *b2g5 = nullptr, *gesw = nullptr, *e1 = nullptr;
};

TEST_F(O9505B2g5Sim, TreesFollowTheDevicesGranularityAndVcgObjects)
{
    // Two ports of one AUG each, AUG 1 three AU4s of 21 TU12s.
    ASSERT_EQ(2, count(b2g5->entries));
    for (HsEntry *port = b2g5->entries; port; port = port->next) {
        ASSERT_EQ(1, port->child_count);
        HsEntry *aug = port->child;
        ASSERT_EQ(3, aug->child_count);
        for (HsEntry *au = aug->child; au; au = au->next) {
            EXPECT_EQ(21, au->child_count);
            EXPECT_EQ(5, au->child->type);
        }
    }
    std::vector<int> shape;
    for (HsEntry *v = gesw->entries; v; v = v->next)
        shape.push_back(v->child_count * 10 + v->type);
    EXPECT_EQ((std::vector<int>{634, 634, 633, 85}), shape);  // 63 TU12, 63 TU12, 63 TU11, 8 VC4
    EXPECT_EQ("", ui_messages());
}

TEST_F(O9505B2g5Sim, PathMapOntoAB2g5LeafReadsBackAndThePastEndGenErrIsTheEnd)
{
    HsEntry *tu12 = b2g5->entries->child->child->next->child->next;  // port 1, AU 2, TU12 2
    HsEntry *e1_leaf = e1->entries->next;                          // port 2
    ASSERT_EQ(5, tu12->type);
    ASSERT_EQ(5, e1_leaf->type);
    ASSERT_EQ(0, o9505_set_map_entries(box, tu12, e1_leaf, XC_BIDIRECTIONAL, 1)) << ui_messages();

    sim_clear_log(&sim);
    tu12->xc_read = 0;
    EXPECT_EQ(SDH_XC_READ_OK, o9505_read_b2g5_xc(box, tu12));
    EXPECT_EQ(1, tu12->xc_read);
    EXPECT_EQ(1, hs_entry_mapped(tu12));
    EXPECT_EQ(e1->unit, tu12->peer[0]);
    EXPECT_EQ(2, tu12->peer[1]);
    EXPECT_EQ(15u, sim_log_brief(&sim, "GETNEXT").size());  // one row, no genErr

    // A leaf after the table's last row: the device answers genErr, the
    // one-column probe finds no row behind it, and the leaf with its later
    // siblings is settled unmapped with nothing shown. The probe is the
    // sixteenth GETNEXT varbind.
    sim_clear_log(&sim);
    HsEntry *first_of_au = b2g5->entries->next->child->child->child;
    for (HsEntry *e = first_of_au; e; e = e->next)
        e->xc_read = 0;
    EXPECT_EQ(SDH_XC_READ_OK, o9505_read_b2g5_xc(box, first_of_au));
    for (HsEntry *e = first_of_au; e; e = e->next) {
        EXPECT_EQ(1, e->xc_read);
        EXPECT_EQ(0, hs_entry_mapped(e));
    }
    std::vector<std::string> next = sim_log_brief(&sim, "GETNEXT");
    ASSERT_EQ(16u, next.size());
    EXPECT_EQ("GETNEXT " + P + ".10.19.1.7.1.1.2.1.1", next[15]);
    EXPECT_EQ("", ui_messages());

    // A genErr with a row behind it is a device fault: reported, the leaf
    // left unread.
    sim_set_faults(&sim, {"error P.10.19.1.22 genErr count=1 on=getnext"});
    tu12->xc_read = 0;
    EXPECT_EQ(SDH_XC_READ_FAILED, o9505_read_b2g5_xc(box, tu12));
    EXPECT_EQ(0, tu12->xc_read);
    EXPECT_EQ(1u, ui_records().size()) << ui_messages();
    sim_set_faults(&sim, {});
    ui_records_clear();

    // The E1 end reads back too.
    e1_leaf->xc_read = 0;
    o9505_read_e1_xc(box, e1_leaf);
    EXPECT_EQ(1, hs_entry_mapped(e1_leaf));
    EXPECT_EQ(b2g5->unit, e1_leaf->peer[0]);
}

// The genErr past the last row is confirmed by a one-column probe; how the
// probe is answered decides: genErr or noSuchName there too say no row
// follows (settled unmapped, nothing shown), a row behind it is a fault.
TEST_F(O9505B2g5Sim, TheConfirmingProbesAnswerDecidesTheTableEnd)
{
    HsEntry *first_of_au = b2g5->entries->next->child->child->child;  // port 2: no row at or after it
    // The probe asks column 7 behind the last row, so its answer comes from
    // column 8 (the fault rules match the name answered); in the read
    // itself only the column 7 variable is answered there.
    const std::string probe = "P.10.19.1.8";
    struct Case {
        const char *name;
        std::vector<std::string> faults;
        int result, read, messages;
    };
    const Case cases[] = {
        {"probe genErr", {"error " + probe + " genErr on=getnext"}, SDH_XC_READ_OK, 1, 0},
        {"probe noSuchName",
         {"error " + probe + " genErr count=1 on=getnext", "error " + probe + " noSuchName on=getnext"},
         SDH_XC_READ_OK, 1, 0},
        {"probe answered", {"error " + probe + " genErr count=1 on=getnext"}, SDH_XC_READ_OK, 1, 0},
        {"row behind", {"error P.10.19.1.22 genErr count=1 on=getnext"}, SDH_XC_READ_FAILED, 0, 1},
    };
    HsEntry *mapped_leaf = b2g5->entries->child->child->next->child->next;  // port 1, AU 2, TU12 2
    HsEntry *e1_leaf = e1->entries->next;
    ASSERT_EQ(0, o9505_set_map_entries(box, mapped_leaf, e1_leaf, XC_BIDIRECTIONAL, 1)) << ui_messages();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HsEntry *leaf = c.read ? first_of_au : mapped_leaf;
        for (HsEntry *e = leaf; e; e = e->next)
            e->xc_read = 0;
        ASSERT_EQ(0, sim_set_faults(&sim, c.faults));
        sim_clear_log(&sim);
        ui_records_clear();
        EXPECT_EQ(c.result, o9505_read_b2g5_xc(box, leaf));
        EXPECT_EQ(c.read, leaf->xc_read);
        if (c.read)
            for (HsEntry *e = leaf; e; e = e->next)
                EXPECT_EQ(0, hs_entry_mapped(e)) << e->label;
        EXPECT_EQ((size_t)c.messages, ui_records().size()) << ui_messages();
        std::vector<std::string> next = sim_log_brief(&sim, "GETNEXT");
        ASSERT_EQ(16u, next.size());
        // The probe asks column 7 at the row the read asked for.
        const std::string table = "GETNEXT " + P + ".10.19.1.";
        ASSERT_EQ(0u, next[0].find(table));
        const std::string row = next[0].substr(next[0].find('.', table.size()));
        EXPECT_EQ(table + "7" + row, next[15]);
    }
    sim_set_faults(&sim, {});
}

TEST_F(O9505B2g5Sim, VcgMemberMapReadsBackAndTheDeviceRefusesItsTypeChange)
{
    HsEntry *vcg1 = gesw->entries;
    HsEntry *member3 = vcg1->child->next->next;
    HsEntry *e1_leaf = e1->entries;
    ASSERT_EQ(5, member3->type);
    ASSERT_EQ(0, o9505_set_map_entries(box, member3, e1_leaf, XC_BIDIRECTIONAL, 1)) << ui_messages();
    for (HsEntry *m = vcg1->child; m; m = m->next)
        m->xc_read = 0;
    EXPECT_EQ(SDH_XC_READ_OK, o9505_read_gesw8_xc(box, vcg1->child));
    EXPECT_EQ(1, vcg1->child->xc_read);
    EXPECT_EQ(0, hs_entry_mapped(vcg1->child));
    EXPECT_EQ(1, member3->xc_read);
    EXPECT_EQ(1, hs_entry_mapped(member3));
    EXPECT_EQ(e1->unit, member3->peer[0]);
    EXPECT_EQ(1, member3->peer[1]);
    EXPECT_EQ("", ui_messages());

    // The device keeps the member type of a VCG with a mapped member.
    VcgSettings s = {};
    ASSERT_EQ(0, o9505_get_vcg_settings(box, vcg1, &s));
    VcgSettings wanted = s;
    wanted.granularity = 3;
    sim_clear_log(&sim);
    EXPECT_EQ(2, o9505_apply_vcg_settings(box, vcg1, 1, 1, &wanted, nothing_mapped));
    EXPECT_NE(std::string::npos, ui_messages().find("Failure applying settings to VCG-01.  Aborting."))
        << ui_messages();
    EXPECT_EQ((std::vector<std::string>{"SET " + P + ".13.3.1.3.2.1 INTEGER 3"}), sim_log_brief(&sim, "SET"));
    ASSERT_EQ(0, o9505_get_vcg_settings(box, vcg1, &s));
    EXPECT_EQ(4, s.granularity);

    // VCG 2 has no mapped member: its type changes and its members follow.
    ui_records_clear();
    HsEntry *vcg2 = vcg1->next;
    ASSERT_EQ(0, o9505_apply_vcg_settings(box, vcg2, 2, 2, &wanted, nothing_mapped)) << ui_messages();
    EXPECT_EQ(3, vcg2->type);
    EXPECT_EQ(63, vcg2->child_count);
}

TEST_F(O9505B2g5Sim, GranularityChangeOnAB2g5AugWritesOnePduAndRebuildsAndTheCardResets)
{
    HsEntry *aug = b2g5->entries->next->child;  // port 2, AUG 1
    sim_clear_log(&sim);
    ASSERT_EQ(0, o9505_set_b2g5_granularity(box, aug, 2, 6, 6, 6)) << ui_messages();
    std::vector<SimLogEntry> sets;
    for (const SimLogEntry &e : sim_log(&sim))
        if (e.pdu == "SET")
            sets.push_back(e);
    ASSERT_EQ(4u, sets.size());
    EXPECT_EQ(sets[0].seq, sets[3].seq);  // one PDU
    const char *values[4] = {"2", "6", "6", "6"};
    for (int c = 0; c < 4; c++) {
        EXPECT_EQ(P + ".10.1.1." + std::to_string(4 + c) + ".1.2.1", sets[c].oid);
        EXPECT_EQ(values[c], sets[c].value);
    }
    ASSERT_EQ(1, aug->child_count);
    EXPECT_EQ(6, aug->child->type);

    // A value outside the device's set is refused and reported; the tree stays.
    ui_records_clear();
    EXPECT_EQ(1, o9505_set_b2g5_granularity(box, aug, 9, 6, 6, 6));
    EXPECT_NE("", ui_messages());
    EXPECT_EQ(6, aug->child->type);

    // The card's reset: 3 cold, 2 warm, both taken.
    sim_clear_log(&sim);
    ASSERT_EQ(0, b2g5->card_type->reset(box, 1, 1)) << ui_messages();
    ASSERT_EQ(0, b2g5->card_type->reset(box, 1, 0)) << ui_messages();
    EXPECT_EQ((std::vector<std::string>{"SET " + P + ".10.16.1.2.1 INTEGER 3", "SET " + P + ".10.16.1.2.1 INTEGER 2"}),
              sim_log_brief(&sim, "SET"));
}

}  // namespace
