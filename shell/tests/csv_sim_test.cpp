// CSV round trip against tarvo-sim over UDP with the real AM3440 backend:
// export the map, clear it in the device, import the file back. The device
// then holds the original map (a second export is byte-identical), the
// request log shows the runs merged into single map requests, and
// importing the same file again sends no SET at all. The same round trip
// from a real file saved with lone CR line ends and a byte-order mark; and
// on an O9500R, rows the Map buttons refuse (TU12 against TU3, AU3 against
// TU12, DS0 against a path, a declined loopback) reach the device not at
// all while the good row among them goes as the one command it is. Map
// editing over the same backend sends a run of a 6UDTEA's V.110 ports as
// one request.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/box.h"
#include "core/card.h"
#include "core/clock.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "core/snmp_access.h"
#include "shell/csv_map.h"
#include "shell/map_edit.h"
#include "shell/path_list.h"
#include "shell/tests/csv_file.h"
#include "shell/tests/ds0_commands.h"
#include "tests/support/core_hooks_env.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"

void update_store_activate_menu() {}

namespace {

struct SimBox {
    SimProcess sim;
    Box *box = nullptr;
    Box *saved = current_box;
    explicit SimBox(const char *profile)
    {
        ui_records_clear();
        snmp_timing().work_timeout_us = 500000;
        snmp_timing().work_retries = 0;
        if (sim_start(&sim, profile))
            return;
        DeviceConfig config = test_v1_config(sim.host, "public", "private");
        box = AM_New_Box(nullptr, &config);
        current_box = box;
    }
    ~SimBox()
    {
        current_box = saved;
        free_box(box);
        sim_stop(&sim);
        snmp_timing_defaults();
    }
    // A fresh scan and trees, as the re-read chain makes them.
    void rebuild()
    {
        free_cards(box);
        const DeviceOps *ops = box->model->ops;
        ASSERT_EQ(0, ops->rescan_cards(box)) << ui_messages();
        if (ops->get_controllers)
            ops->get_controllers(box);
        for (Card *c = box->cards; c; c = c->next)
            if (c->card_type && c->card_type->builder)
                c->card_type->builder(box, c);
    }
    std::vector<std::string> sets() { return sim_log_brief(&sim, "SET"); }
};

std::string exported(Box *box)
{
    csv_options = {1, 1, 0, ""};
    std::string out;
    EXPECT_EQ(WALK_DONE, build_export(box, out, nullptr)) << ui_messages();
    return out;
}

TEST(csv_sim, am3440_round_trip_merges_runs_and_a_second_import_sends_nothing)
{
    SimBox s("am3440-a");
    ASSERT_NE(nullptr, s.box) << ui_messages();
    s.rebuild();
    std::string first = exported(s.box);
    // the profile's FXS run of four ports is mapped both ways
    ASSERT_NE(std::string::npos, first.find("bidirectional")) << first;
    ASSERT_EQ(0, s.box->model->ops->clear_map(s.box, 1)) << ui_messages();
    s.rebuild();
    std::string cleared = exported(s.box);
    EXPECT_EQ(std::string::npos, cleared.find("bidirectional"));
    sim_clear_log(&s.sim);

    ImportResult r = import_text(s.box, first.data(), first.size(), nullptr);
    EXPECT_EQ(0, r.errors) << ui_messages();
    std::vector<std::string> sets = s.sets();
    // runs of consecutive rows went as single map commands (column 10 = 3)
    int commands = 0, rows = 0;
    for (const std::string &line : sets)
        commands += line.find(".1.8.4.10.0 INTEGER 3") != std::string::npos;
    for (size_t at = first.find("bidirectional"); at != std::string::npos; at = first.find("bidirectional", at + 1))
        ++rows;
    EXPECT_GE(commands, 1);
    EXPECT_LT(commands, rows / 2) << testing::PrintToString(sets);

    s.rebuild();
    EXPECT_EQ(first, exported(s.box));
    sim_clear_log(&s.sim);
    ui_records_clear();
    r = import_text(s.box, first.data(), first.size(), nullptr);
    EXPECT_EQ(0, r.errors);
    EXPECT_TRUE(s.sets().empty()) << testing::PrintToString(s.sets());
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

// The text as a file saved by an editor that ends lines with a lone CR and
// starts with a byte-order mark, read back as Import Map reads it.
std::string as_cr_file_with_mark(const std::string &text)
{
    std::string cr = "\xEF\xBB\xBF";
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            cr += text[i] == '\n' ? '\r' : text[i];
    return through_a_file(cr);
}

TEST(csv_sim, am3440_round_trip_from_a_file_with_cr_line_ends_and_a_byte_order_mark)
{
    SimBox s("am3440-a");
    ASSERT_NE(nullptr, s.box) << ui_messages();
    s.rebuild();
    std::string first = exported(s.box);
    ASSERT_NE(std::string::npos, first.find("bidirectional")) << first;
    std::string file = as_cr_file_with_mark(first);
    ASSERT_EQ(std::string::npos, file.find('\n'));
    ASSERT_EQ(0, s.box->model->ops->clear_map(s.box, 1)) << ui_messages();
    s.rebuild();
    ui_records_clear();
    ImportResult r = import_text(s.box, file.data(), file.size(), nullptr);
    EXPECT_EQ(0, r.errors) << ui_messages();
    s.rebuild();
    EXPECT_EQ(first, exported(s.box));
}

// The six fields of an endpoint's group, as an export names it.
std::string group_of(Box *box, const HsEntry *e)
{
    std::string row;
    write_export_row(row, box, e, nullptr, nullptr);
    size_t from = strlen("unmapped, , "), to = from;
    for (int i = 0; i < 6; ++i)
        to = row.find(", ", to) + 2;
    return row.substr(from, to - from);
}

// The first unmapped endpoint of a kind and type below first, in tree order.
HsEntry *first_of(HsEntry *first, int is_path, int type)
{
    for (HsEntry *e = first; e; e = e->next) {
        if (e->child) {
            if (HsEntry *found = first_of(e->child, is_path, type))
                return found;
            continue;
        }
        if (!e->inner_node && e->is_path == is_path && (!is_path || e->type == type) && !endpoint_mapped(e))
            return e;
    }
    return nullptr;
}
HsEntry *on_card(Box *box, const char *name, int is_path, int type)
{
    for (Card *c = box->cards; c; c = c->next)
        if (c->name && !strcmp(c->name, name))
            if (HsEntry *e = first_of(c->entries, is_path, type))
                return e;
    return nullptr;
}

int loopback_asked;
int decline_loopback() { return ++loopback_asked, 0; }

TEST(csv_sim, o9500r_rows_the_map_buttons_refuse_are_not_sent)
{
    SimBox s("o9500r");
    ASSERT_NE(nullptr, s.box) << ui_messages();
    s.rebuild();
    exported(s.box);  // reads every endpoint
    HsEntry *tu12 = on_card(s.box, "STM1-NP", 1, ENDPOINT_TU12), *tu3 = on_card(s.box, "E3-NP", 1, ENDPOINT_TU3);
    HsEntry *au3 = on_card(s.box, "STM1-NP", 1, ENDPOINT_AU3), *ts = on_card(s.box, "Q-E1", 0, 0);
    HsEntry *e1 = on_card(s.box, "E1-NP", 1, ENDPOINT_TU12);
    ASSERT_TRUE(tu12 && tu3 && au3 && ts && e1 && tu12->next) << exported(s.box);
    HsEntry *b = tu12->next, *c = e1;
    auto line = [&](const char *type, const char *kind, const HsEntry *d, const HsEntry *src) {
        return std::string(type) + ", " + kind + ", " + group_of(s.box, d) + group_of(s.box, src) +
               ", , , , , , # \r\n";
    };
    std::string text = std::string(csv_header) + line("bidirectional", "", tu12, tu3) +
                       line("unidirectional", "", au3, tu12) + line("bidirectional", "data", ts, tu12) +
                       line("bidirectional", "", tu12, tu12) + line("bidirectional", "", b, c);
    loopback_asked = 0;
    confirm_loopback = decline_loopback;
    sim_clear_log(&s.sim);
    ui_records_clear();
    std::vector<std::string> messages;
    ImportHooks hooks = {nullptr,
                         [](void *context, const char *message) {
                             ((std::vector<std::string> *)context)->push_back(message);
                             return 1;
                         },
                         &messages};
    ImportResult r = import_text(s.box, text.data(), text.size(), &hooks);
    confirm_loopback = nullptr;
    std::vector<std::string> sent = s.sets();
    EXPECT_EQ((std::vector<std::string>{"Import file line 2, mapping error.", "Import file line 3, mapping error.",
                                        "Import file line 4, mapping error."}),
              messages);
    EXPECT_EQ(3, r.errors);
    EXPECT_EQ(1, loopback_asked);
    // no refusal came back from the device: nothing refused was sent
    EXPECT_TRUE(ui_records().empty()) << ui_messages();

    // What went is exactly the good row's one command.
    ASSERT_EQ(0, s.box->model->ops->clear_map(s.box, 1)) << ui_messages();
    s.rebuild();
    HsEntry *b2 = on_card(s.box, "STM1-NP", 1, ENDPOINT_TU12)->next, *c2 = on_card(s.box, "E1-NP", 1, ENDPOINT_TU12);
    sim_clear_log(&s.sim);
    ASSERT_EQ(0, map_runs(b2, c2, 1, CHANNEL_DATA, XC_BIDIRECTIONAL)) << ui_messages();
    EXPECT_EQ(s.sets(), sent);
    EXPECT_FALSE(sent.empty());
}

// The card of the am3440-cards profile in an OID slot, or null.
Card *card_in_slot(Box *box, int slot)
{
    for (Card *c = box->cards; c; c = c->next)
        if (c->slot == slot)
            return c;
    return nullptr;
}

// A 6UDTEA in V.110 mode has six whole ports and no timeslots, but its card
// type is not port-only: a run of three of them maps and unmaps as one
// request of count 3 from the first port, as a run of voice ports does.
TEST(csv_sim, a_run_of_v110_ports_maps_and_unmaps_as_one_request)
{
    SimBox s("am3440-cards");
    ASSERT_NE(nullptr, s.box) << ui_messages();
    s.rebuild();
    Card *qe1 = card_in_slot(s.box, 1), *udtea6 = card_in_slot(s.box, 10);
    ASSERT_TRUE(qe1 && qe1->entries && qe1->entries->child);
    ASSERT_TRUE(udtea6 && udtea6->entries && !udtea6->entries->child) << "slot 10 is the V.110 6UDTEA";
    HsEntry *ts01 = qe1->entries->child, *port1 = udtea6->entries;
    ASSERT_STREQ("ts01", ts01->label);
    ASSERT_STREQ("Port-01", port1->label);
    sim_clear_log(&s.sim);
    EXPECT_EQ(0, map_runs(ts01, port1, 3, 1, 1)) << ui_messages();
    std::vector<std::string> want = {"2=1 3=1 4=1 5=3 6=1 7=10 8=1 9=1 10=3"};
    EXPECT_EQ(want, ds0_commands(s.sets())) << testing::PrintToString(s.sets());

    sim_clear_log(&s.sim);
    EXPECT_EQ(0, unmap_run(s.box->cards, port1, 3)) << ui_messages();
    want = {"2=10 3=1 4=1 5=3 10=1"};
    EXPECT_EQ(want, ds0_commands(s.sets())) << testing::PrintToString(s.sets());
}

// The V.110 ports carry their port number in the channel byte, so a run
// from any port maps, and each port reads back its own peer: Port-02..04
// onto Q-E1 ts05..07 is one request from 10.2.2, and the three ports and
// the three timeslots then read as mapped to each other.
TEST(csv_sim, a_run_of_v110_ports_from_port_2_maps_and_reads_back)
{
    SimBox s("am3440-cards");
    ASSERT_NE(nullptr, s.box) << ui_messages();
    s.rebuild();
    Card *qe1 = card_in_slot(s.box, 1), *udtea6 = card_in_slot(s.box, 10);
    ASSERT_TRUE(qe1 && qe1->entries && qe1->entries->child);
    ASSERT_TRUE(udtea6 && udtea6->entries && udtea6->entries->next);
    HsEntry *ts05 = qe1->entries->child;
    while (ts05 && ts05->channel != 5)
        ts05 = ts05->next;
    HsEntry *port2 = udtea6->entries->next;
    ASSERT_TRUE(ts05);
    ASSERT_STREQ("Port-02", port2->label);
    ASSERT_EQ(2, port2->channel);
    sim_clear_log(&s.sim);
    EXPECT_EQ(0, map_runs(ts05, port2, 3, 1, 1)) << ui_messages();
    std::vector<std::string> want = {"2=1 3=1 4=5 5=3 6=1 7=10 8=2 9=2 10=3"};
    EXPECT_EQ(want, ds0_commands(s.sets())) << testing::PrintToString(s.sets());
    EXPECT_TRUE(ui_records().empty()) << ui_messages();

    HsEntry *port = port2, *ts = ts05;
    for (int i = 0; i < 3; ++i, port = port->next, ts = ts->next) {
        ASSERT_TRUE(port && ts);
        ASSERT_EQ(0, udtea6->card_type->xc_reader(s.box, port)) << ui_messages();
        ASSERT_EQ(0, qe1->card_type->xc_reader(s.box, ts)) << ui_messages();
        EXPECT_EQ(1, port->peer[EP_SLOT]) << port->label;
        EXPECT_EQ(1, port->peer[EP_PORT]) << port->label;
        EXPECT_EQ(5 + i, port->peer[EP_CHANNEL]) << port->label;
        EXPECT_EQ(10, ts->peer[EP_SLOT]) << ts->label;
        EXPECT_EQ(2 + i, ts->peer[EP_PORT]) << ts->label;
        EXPECT_EQ(2 + i, ts->peer[EP_CHANNEL]) << ts->label;
    }
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

}  // namespace
