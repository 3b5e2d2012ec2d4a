// Map editing against tarvo-sim over UDP when a command fails although the
// device may have applied it: a SET the library resent after a late answer
// (run twice, the second run refused), a result answer lost, a SET lost.
// After each the program's view of the touched endpoints equals the
// device's table, read afresh, and one message says what the device holds.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "backends/tests/sim_family_fixture.h"
#include "shell/map_edit.h"
#include "shell/path_list.h"
#include "shell/shell_state.h"
#include "tests/support/core_hooks_env.h"

void update_store_activate_menu() {}

namespace {

struct Ds0Run {
    HsEntry *first;
    int count;
};

class MapCommandSim : public SimFamilyTest {
protected:
    void open_am3440()
    {
        open_sim("am3440-a");
        scan();
        build();
        read_all();
        map_modified = activation_pending = 0;
    }
    // ts01.. of a port of the card in a slot.
    HsEntry *timeslots(int slot, int port)
    {
        for (Card *c = box->cards; c; c = c->next)
            if (c->slot == slot)
                for (HsEntry *p = c->entries; p; p = p->next)
                    if (p->port == port)
                        return p->child;
        return nullptr;
    }
    // What the view holds for a run: "slot.port.ch -> peer slot.port.ch"
    // (or "unread"), keyed by the endpoint.
    static void view_of(HsEntry *first, int count, std::map<std::string, std::string> *out)
    {
        int k = 0;
        for (HsEntry *e = first; e && k < count; e = e->next, k++) {
            std::string key = std::to_string(e->slot) + "." + std::to_string(e->port) + "." + std::to_string(e->channel);
            (*out)[key] = !e->xc_read ? "unread"
                                      : std::to_string(e->peer[EP_SLOT]) + "." + std::to_string(e->peer[EP_PORT]) +
                                            "." + std::to_string(e->peer[EP_CHANNEL]);
        }
    }
    // The device's table for the same endpoints: a fresh scan, trees and reads.
    std::map<std::string, std::string> device_table(int s1, int p1, int s2, int p2, int count)
    {
        free_cards(box);
        std::map<std::string, std::string> out;
        EXPECT_EQ(0, box->model->ops->rescan_cards(box)) << ui_messages();
        build();
        read_all();
        view_of(timeslots(s1, p1), count, &out);
        view_of(timeslots(s2, p2), count, &out);
        return out;
    }
    static int contains(const std::vector<std::string> &texts, const std::string &part)
    {
        for (const std::string &t : texts)
            if (t.find(part) != std::string::npos)
                return 1;
        return 0;
    }
};

// Q-E1 (slot 1) port 3 and Tri-E1 (slot 2) port 3, ts01..ts12, both free
// in the profile: mapped two-way, then (for the unmap rows) cleared.
TEST_F(MapCommandSim, after_a_failed_ds0_command_the_view_equals_the_device)
{
    struct Case {
        const char *name;
        int unmap;  // the command under the fault: 0 the map, 1 the unmap
        std::vector<std::string> faults;
        const char *failure;  // part of the failure's report
        const char *outcome;  // the message that follows it
        int mapped;           // the device holds the 12 two-way rows afterwards
    } cases[] = {
        {"SET resent after a late answer: run twice, the second run refused",
         0,
         {"value P.1.8.4.11.0 integer 11 1"},
         "Time slot is not IDLE!",
         "After the failed command the device reports the map applied.",
         1},
        {"the result's answer lost", 0, {"drop P.1.8.4.11.0 on=get count=1"}, "setting map entries",
         "After the failed command the device reports the map applied.", 1},
        {"the SET lost", 0, {"drop P.1.8.4 on=set count=1"}, "setting map entries",
         "After the failed command the device reports that nothing was changed.", 0},
        {"unmap: the result's answer lost", 1, {"drop P.1.8.4.11.0 on=get count=1"}, "clearing map entries",
         "After the failed command the device reports the map entries cleared.", 0},
        {"unmap: the SET lost", 1, {"drop P.1.8.4 on=set count=1"}, "clearing map entries",
         "After the failed command the device reports that nothing was changed.", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open_am3440();
        HsEntry *q = timeslots(1, 3), *t = timeslots(2, 3);
        ASSERT_TRUE(q && t);
        if (c.unmap) {
            ASSERT_EQ(0, map_runs(q, t, 12, CHANNEL_DATA, XC_BIDIRECTIONAL)) << ui_messages();
            read_all();
            map_modified = 0;
        }
        sim_set_faults(&sim, c.faults);
        ui_records_clear();
        int result = c.unmap ? unmap_run(box->cards, q, 12) : map_runs(q, t, 12, CHANNEL_DATA, XC_BIDIRECTIONAL);
        EXPECT_EQ(1, result);
        std::vector<std::string> shown = texts();
        EXPECT_TRUE(contains(shown, c.failure)) << ui_messages();
        EXPECT_TRUE(contains(shown, c.outcome)) << ui_messages();
        EXPECT_EQ(2u, shown.size()) << ui_messages();
        // a changed map may be stored; an unchanged one is as it was
        EXPECT_EQ(c.mapped != c.unmap, map_modified);

        std::map<std::string, std::string> view;
        view_of(q, 12, &view);
        view_of(t, 12, &view);
        sim_set_faults(&sim, {});
        std::map<std::string, std::string> device = device_table(1, 3, 2, 3, 12);
        EXPECT_EQ(device, view);
        EXPECT_EQ(c.mapped ? "2.3.1" : "255.255.255", device["1.3.1"]);
        EXPECT_EQ(c.mapped ? "1.3.12" : "255.255.255", device["2.3.12"]);
        TearDown();
    }
}

// A device that answers nothing: the first command's read-back finds it
// silent, and neither the next command of the same action (the ULSR Tool's
// Bypass sends two) nor the view's paints ask it again; one report of the
// silent read, not one per command and paint.
TEST_F(MapCommandSim, a_silent_device_is_read_back_once)
{
    open_am3440();
    HsEntry *q = timeslots(1, 3), *t = timeslots(2, 3);
    ASSERT_TRUE(q && t);
    sim_set_faults(&sim, {"drop P.1.8"});
    ui_records_clear();
    EXPECT_EQ(1, map_runs(q, t, 4, CHANNEL_DATA, XC_UNIDIRECTIONAL));
    EXPECT_EQ(2u, ui_records().size()) << "the command and its read-back: " << ui_messages();
    EXPECT_EQ(1, map_runs(t, q, 4, CHANNEL_DATA, XC_UNIDIRECTIONAL));
    int k = 0;
    for (HsEntry *a = q, *b = t; a && b && k < 4; a = a->next, b = b->next, k++) {
        paint_read_endpoint(box->cards, a);
        paint_read_endpoint(box->cards, b);
    }
    EXPECT_EQ(3u, ui_records().size()) << "the second command's own report only: " << ui_messages();
    clear_xc_read_latch();
}

}  // namespace
