// Map editing against tarvo-sim over UDP on an O9500R in 1:N multicast mode,
// whose voice cards are whole ports: a two-way run of 12FXS ports onto
// 12FXO ports goes pair by pair, each pair followed by its reverse leg, and
// reads back mapped both ways; unmapping the 12FXS ports makes their 12FXO
// peers unread; and a map request the device refuses leaves every endpoint
// read and the Store and Activate flags alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/tests/sim_family_fixture.h"
#include "core/box.h"
#include "core/card.h"
#include "core/device_ops.h"
#include "shell/map_edit.h"
#include "shell/shell_state.h"
#include "shell/tests/ds0_commands.h"
#include "tests/support/core_hooks_env.h"

void update_store_activate_menu() {}

namespace {

class MapEditSim : public SimFamilyTest {
protected:
    Card *fxs = nullptr, *fxo = nullptr, *qt1 = nullptr, *dbra = nullptr;
    void SetUp() override
    {
        open_sim("o9500r-b", {"--param", "multicast=2"});
        ASSERT_NO_FATAL_FAILURE(scan());
        ASSERT_NO_FATAL_FAILURE(build());
        ASSERT_EQ(1, box->multicast_1n);
        fxs = card("12FXS"), fxo = card("12FXO"), qt1 = card("Q-T1"), dbra = card("8DBRA");
        ASSERT_TRUE(fxs && fxo && qt1 && dbra);
        ASSERT_TRUE(fxs->card_type->port_only & 0xff) << "12FXS ports are whole ports";
        ASSERT_TRUE(fxo->card_type->port_only & 0xff);
        read_all();
        ASSERT_TRUE(ui_records().empty()) << ui_messages();
        sim_clear_log(&sim);
        map_modified = activation_pending = 0;
    }
    static HsEntry *nth(HsEntry *e, int k)
    {
        while (e && k-- > 0)
            e = e->next;
        return e;
    }
    HsEntry *port(Card *c, int p) { return nth(c->entries, p - 1); }
    HsEntry *ts(Card *c, int p, int t) { return nth(port(c, p)->child, t - 1); }
};

TEST_F(MapEditSim, whole_port_two_way_run_writes_each_pair_and_its_reverse_leg)
{
    // 12FXS ports 5..7 receive 12FXO ports 2..4, voice, two-way.
    ASSERT_EQ(0, map_runs(port(fxs, 5), port(fxo, 2), 3, CHANNEL_VOICE, XC_BIDIRECTIONAL)) << ui_messages();
    std::vector<std::string> want = {
        "2=11 3=5 4=5 5=1 6=2 7=12 8=2 9=2 10=3", "2=12 3=2 4=2 5=1 6=2 7=11 8=5 9=5 10=3",
        "2=11 3=6 4=6 5=1 6=2 7=12 8=3 9=3 10=3", "2=12 3=3 4=3 5=1 6=2 7=11 8=6 9=6 10=3",
        "2=11 3=7 4=7 5=1 6=2 7=12 8=4 9=4 10=3", "2=12 3=4 4=4 5=1 6=2 7=11 8=7 9=7 10=3",
    };
    EXPECT_EQ(want, ds0_commands(sets(), ".1.102.13.")) << testing::PrintToString(sets());
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(0, port(fxs, 5 + k)->xc_read) << k;
        EXPECT_EQ(0, port(fxo, 2 + k)->xc_read) << k;
    }
    EXPECT_EQ(1, port(fxs, 8)->xc_read);
    EXPECT_EQ(1, port(fxo, 1)->xc_read);
    EXPECT_EQ(1, map_modified);
    EXPECT_EQ(1, activation_pending);
    // What the device now holds: each 12FXS port fed by its 12FXO port and back.
    read_all();
    for (int k = 0; k < 3; k++) {
        HsEntry *f = port(fxs, 5 + k), *q = port(fxo, 2 + k);
        EXPECT_EQ(12, f->peer[EP_SLOT]) << f->label;
        EXPECT_EQ(2 + k, f->peer[EP_PORT]) << f->label;
        EXPECT_EQ(11, q->peer[EP_SLOT]) << q->label;
        EXPECT_EQ(5 + k, q->peer[EP_PORT]) << q->label;
    }
}

TEST_F(MapEditSim, whole_port_unmap_makes_each_peer_unread)
{
    ASSERT_EQ(0, map_runs(port(fxs, 5), port(fxo, 2), 3, CHANNEL_VOICE, XC_BIDIRECTIONAL)) << ui_messages();
    read_all();
    ASSERT_EQ(12, port(fxs, 6)->peer[EP_SLOT]);
    sim_clear_log(&sim);
    // 12FXS ports 5..8: three mapped, port 8 free.
    ASSERT_EQ(0, unmap_run(box->cards, port(fxs, 5), 4)) << ui_messages();
    std::vector<std::string> want = {"2=11 3=5 4=5 5=1 10=1", "2=11 3=6 4=6 5=1 10=1", "2=11 3=7 4=7 5=1 10=1",
                                     "2=11 3=8 4=8 5=1 10=1"};
    EXPECT_EQ(want, ds0_commands(sets(), ".1.102.13.")) << testing::PrintToString(sets());
    for (int p = 1; p <= 4; p++)
        EXPECT_EQ(p == 1 ? 1 : 0, port(fxo, p)->xc_read) << "12FXO port " << p;
    for (int p = 5; p <= 8; p++)
        EXPECT_EQ(0, port(fxs, p)->xc_read) << "12FXS port " << p;
    EXPECT_EQ(1, port(fxs, 9)->xc_read);
}

TEST_F(MapEditSim, a_refused_map_request_marks_nothing)
{
    struct Case {
        const char *name;
        int whole_ports;
        int kind;
    } cases[] = {
        {"timeslots two-way", 0, XC_BIDIRECTIONAL},
        {"timeslots one-way", 0, XC_UNIDIRECTIONAL},
        {"whole ports two-way", 1, XC_BIDIRECTIONAL},
    };
    for (const Case &c : cases) {
        ui_records_clear();
        map_modified = activation_pending = 0;
        sim_set_faults(&sim, {"error P.1.102.13 genErr count=1 on=set"});
        sim_clear_log(&sim);
        HsEntry *target = c.whole_ports ? port(fxs, 5) : ts(qt1, 2, 10);
        HsEntry *other = c.whole_ports ? port(fxo, 2) : ts(dbra, 2, 10);
        EXPECT_EQ(1, map_runs(target, other, 3, c.whole_ports ? CHANNEL_VOICE : CHANNEL_DATA, c.kind)) << c.name;
        // The refusal, then what the read-back of the run found.
        ASSERT_EQ(2u, ui_records().size()) << c.name << ": " << ui_messages();
        EXPECT_EQ("After the failed command the device reports that nothing was changed.", ui_records()[1].text)
            << c.name;
        EXPECT_LE(ds0_commands(sets(), ".1.102.13.").size(), 1u) << c.name << ": no second request";
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(1, nth(target, k)->xc_read) << c.name << " target " << k;
            EXPECT_EQ(1, nth(other, k)->xc_read) << c.name << " other " << k;
        }
        EXPECT_EQ(0, map_modified) << c.name;
        EXPECT_EQ(0, activation_pending) << c.name;
        sim_set_faults(&sim, {});
        // Nothing reached the device's map.
        unread_all();
        read_all();
        for (int k = 0; k < 3; k++)
            EXPECT_FALSE(hs_entry_mapped(nth(target, k))) << c.name << " " << k;
    }
}
}
