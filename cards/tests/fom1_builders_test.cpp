// The 1FOM and 1FOMB builders of the O9500R and R9500I-VOD card tables over a
// recording agent: the port entries with their popups and addresses, the
// "fom1Card" read of each 1FOM port that decides whether ts0 is built, the
// 1FOMB that reads nothing, the stop at a port that cannot be read, and the
// 1FOM dialog's frame change that rebuilds the port's timeslots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/o9500/o9500.h"
#include "backends/o9505/o9505_cards.h"
#include "cards/card_framework.h"
#include "cards/card_modules.h"
#include "cards/data_port_cards.h"
#include "cards/tests/fake_agent.h"
#include "cards/tests/fake_dialog_view.h"
#include "core/box.h"
#include "core/card.h"
#include "core/models.h"
#include "tests/support/ui_recorder.h"

namespace {

const uint8_t UNIT = 14;  // Card.unit; the OID slot differs on purpose

class Fom1 : public ::testing::Test {
protected:
    void SetUp() override { fake_box(&box, 9500); }
    void TearDown() override
    {
        free_cards(&box);
        stop_fake_agent();
    }
    Card *card_of(uint32_t model, const CardType *table, unsigned code)
    {
        use_fake_agent();
        ui_records_clear();
        free_cards(&box);
        fake_box(&box, model);
        Card *card = new_card(&box);
        card->card_type = find_card_type(table, code);
        card->type = static_cast<uint8_t>(code);
        card->slot = 4;
        card->unit = UNIT;
        return card;
    }
    // The framing column of a port; the other eight columns of its row too.
    void port_row(uint32_t model, int port, long frame)
    {
        for (oid c = 3; c <= 11; ++c)
            fake_agent().objects[p_oid(model, {129, 1, 1, c, UNIT, static_cast<oid>(port)})] = c == 3 ? frame : 1;
    }
    Box box;
};

// "ts%02d" from..to under the port, with the port's address and the
// generic DS0 fields; type 101 on every one when ts0 is usable.
void expect_timeslots(const HsEntry *port, int from, int to)
{
    ASSERT_EQ(port->child_count, to - from + 1) << port->label;
    int ts = from;
    for (const HsEntry *e = port->child; e; e = e->next, ++ts) {
        char label[8];
        snprintf(label, sizeof label, "ts%02d", ts);
        EXPECT_STREQ(e->label, label);
        EXPECT_EQ(e->parent, port);
        EXPECT_EQ(e->card, port->card);
        EXPECT_EQ(e->slot, UNIT);
        EXPECT_EQ(e->port, port->port);
        EXPECT_EQ(e->channel, ts);
        EXPECT_EQ(e->sub, 0xff);
        EXPECT_EQ(e->aug, 0xff);
        EXPECT_EQ(e->au, 0xff);
        EXPECT_EQ(e->is_path, 0);
        EXPECT_EQ(e->ds0_kind, 1);
        EXPECT_EQ(e->type, from == 0 ? 101 : 0);
        EXPECT_EQ(e->popup, nullptr);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(e->peer[i], 0xff);
    }
    EXPECT_EQ(ts, to + 1) << port->label;
}

// Ports 1..4 at the top level: "Port-%02d", slot byte Card.unit, port byte
// the port; 1FOM ports carry fom1_port_popup, 1FOMB none; both unchecked.
void expect_ports(const Card *card, EntryPopup popup, const std::vector<int> &first_ts)
{
    int n = 1;
    for (const HsEntry *p = card->entries; p; p = p->next, ++n) {
        char label[16];
        snprintf(label, sizeof label, "Port-%02d", n);
        EXPECT_STREQ(p->label, label);
        EXPECT_EQ(p->parent, nullptr);
        EXPECT_EQ(p->slot, UNIT);
        EXPECT_EQ(p->port, n);
        EXPECT_EQ(p->popup, popup) << label;
        EXPECT_EQ(p->popup_unchecked, 1) << label;
        ASSERT_LE(static_cast<size_t>(n), first_ts.size());
        expect_timeslots(p, first_ts[static_cast<size_t>(n - 1)], 31);
    }
    EXPECT_EQ(n - 1, static_cast<int>(first_ts.size()));
}

struct FamilyRows {
    uint32_t model;
    const CardType *table;
};
const FamilyRows families[] = {{9500, o9500_card_types}, {9505, o9505_card_types}};

TEST_F(Fom1, PortsReadTheirFramingAndBuildTs0OnlyWithFrameOff)
{
    for (const FamilyRows &f : families) {
        SCOPED_TRACE(f.model);
        Card *card = card_of(f.model, f.table, 129);
        const long frames[4] = {1, 2, 1, 2};  // On, Off, On, Off
        for (int p = 1; p <= 4; ++p)
            port_row(f.model, p, frames[p - 1]);
        ASSERT_EQ(card->card_type->builder, build_fom1_entries);
        ASSERT_EQ(card->card_type->builder(&box, card), 0) << ui_messages();
        EXPECT_TRUE(ui_records().empty()) << ui_messages();
        expect_ports(card, fom1_port_popup, {1, 0, 1, 0});
        // One GET of the nine "fom1Card" columns per port, P.129.1.1.c.unit.port.
        const std::vector<AgentRequest> &seen = fake_agent().seen;
        ASSERT_EQ(seen.size(), 4u);
        for (int p = 1; p <= 4; ++p) {
            const AgentRequest &r = seen[static_cast<size_t>(p - 1)];
            EXPECT_EQ(r.command, SNMP_MSG_GET);
            ASSERT_EQ(r.vars.size(), 9u);
            for (oid c = 3; c <= 11; ++c)
                EXPECT_EQ(oid_string(r.vars[c - 3].name),
                          oid_string(p_oid(f.model, {129, 1, 1, c, UNIT, static_cast<oid>(p)})));
        }
    }
}

TEST_F(Fom1, FombPortsReadNothingAndStartAtTs1)
{
    for (const FamilyRows &f : families) {
        SCOPED_TRACE(f.model);
        Card *card = card_of(f.model, f.table, 135);
        ASSERT_EQ(card->card_type->builder, build_fom1b_entries);
        ASSERT_EQ(card->card_type->builder(&box, card), 0) << ui_messages();
        EXPECT_TRUE(fake_agent().seen.empty());
        expect_ports(card, nullptr, {1, 1, 1, 1});
    }
}

// Port 3 does not answer: its entry stays without timeslots, port 4 is never
// made, and the one failure is reported once.
TEST_F(Fom1, StopsAtThePortThatCannotBeRead)
{
    Card *card = card_of(9500, o9500_card_types, 129);
    port_row(9500, 1, 2);
    port_row(9500, 2, 1);
    port_row(9500, 4, 1);
    EXPECT_EQ(build_fom1_entries(&box, card), 1);
    EXPECT_EQ(ui_records().size(), 1u) << ui_messages();
    EXPECT_EQ(fake_agent().seen.size(), 3u);
    std::vector<std::string> labels;
    for (const HsEntry *p = card->entries; p; p = p->next)
        labels.push_back(std::string(p->label) + "/" + std::to_string(p->child_count));
    EXPECT_EQ(labels, (std::vector<std::string>{"Port-01/32", "Port-02/31", "Port-03/0"}));
}

// OK with a new frame writes it and rebuilds the port's timeslots by the new
// rule, as fresh (unread) entries; a write that changes another column keeps
// the entries as they were.
TEST_F(Fom1, FrameChangeRebuildsThePortTimeslots)
{
    struct Case {
        long device_frame;
        int click_frame;  // the Frame radio the user checks, 0 for none
        int click_crc;
        std::vector<std::string> sets;
        int first_ts;
        int rebuilt;
    } cases[] = {
        {1, 2, 0, {"129.1.1.3.14.1=2"}, 0, 1},  // On -> Off: ts00..ts31
        {2, 1, 0, {"129.1.1.3.14.1=1"}, 1, 1},  // Off -> On: ts01..ts31
        {2, 0, 2, {"129.1.1.4.14.1=2"}, 0, 0},  // CRC only: the entries stay
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device_frame * 10 + c.click_frame);
        Card *card = card_of(9500, o9500_card_types, 129);
        for (int p = 1; p <= 4; ++p)
            port_row(9500, p, c.device_frame);
        ASSERT_EQ(build_fom1_entries(&box, card), 0) << ui_messages();
        HsEntry *port = card->entries;
        FakeControls controls;
        DialogView view = fake_dialog_view(&controls);
        PortDialogContext context = {};
        context.entry = port;
        ColumnDialogRun run = column_dialog_port_run(&fom1_port_dialog, &box, &context);
        ASSERT_EQ(column_dialog_open(&run, &view), 0) << ui_messages();
        if (c.click_frame) {
            controls.checks[card_radio_id(3, 1)] = c.click_frame == 1;
            controls.checks[card_radio_id(3, 2)] = c.click_frame == 2;
        }
        if (c.click_crc) {
            controls.checks[card_radio_id(4, 1)] = c.click_crc == 1;
            controls.checks[card_radio_id(4, 2)] = c.click_crc == 2;
        }
        for (HsEntry *e = port->child; e; e = e->next)
            e->xc_read = 1;  // as read by the lists
        fake_agent().seen.clear();
        EXPECT_EQ(column_dialog_ok(&run, &view), 1) << ui_messages();
        std::vector<std::string> sets;
        for (const AgentRequest &r : fake_agent().seen)
            if (r.command == SNMP_MSG_SET)
                for (const AgentVar &v : r.vars)
                    sets.push_back(oid_string(v.name).substr(oid_string(p_oid(9500, {})).size() + 1) + "=" +
                                   std::to_string(v.value));
        EXPECT_EQ(sets, c.sets);
        expect_timeslots(port, c.first_ts, 31);
        for (HsEntry *e = port->child; e; e = e->next)
            EXPECT_EQ(e->xc_read, !c.rebuilt) << e->label;
    }
}

}  // namespace
