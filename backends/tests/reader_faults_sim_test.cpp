// Every family against tarvo-sim with the simulator's fault rules over the
// card scan, the cross-connect readers (DS0 rows and path rows) and the
// readers of mapper frames and VCG rows: an answer that does not carry what
// was asked is one message and no fact, never a device without cards, a
// phantom card or an endpoint shown unmapped.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "backends/families.h"
#include "backends/o9550/o9550_cards.h"
#include "core/box.h"
#include "core/card.h"
#include "core/models.h"
#include "core/snmp_access.h"
#include "backends/tests/sim_family_fixture.h"

namespace {

class ReaderFaults : public SimFamilyTest {
protected:
    // The report of an answer that does not carry the objects asked for, in
    // the family's reporter.
    std::string not_carried(bool plain_box)
    {
        char text[1024];
        if (plain_box)
            format_snmp_error_box(text, sizeof text, box_host(box), SNMP_RESULT_NO_SUCH_NAME,
                                  "reading configuration", "Rescan device");
        else
            format_snmp_error(text, sizeof text, box_host(box), SNMP_RESULT_NO_SUCH_NAME, "reading configuration",
                              "Rescan device");
        return text;
    }
    void close()
    {
        TearDown();
        box = nullptr;
    }
    // The first endpoint of every card with a cross-connect reader, and
    // whether it read mapped on the healthy device.
    std::vector<std::pair<HsEntry *, bool>> first_leaves()
    {
        std::vector<std::pair<HsEntry *, bool>> out;
        for (Card *c = box->cards; c; c = c->next) {
            std::vector<HsEntry *> all;
            leaves(c->entries, &all);
            if (c->card_type->xc_reader && !all.empty() && all[0]->xc_read)
                out.push_back({all[0], hs_entry_mapped(all[0]) != 0});
        }
        return out;
    }
    // The first mapped endpoint of every card with a cross-connect reader.
    std::vector<HsEntry *> first_mapped()
    {
        std::vector<HsEntry *> out;
        for (Card *c = box->cards; c; c = c->next) {
            std::vector<HsEntry *> all;
            leaves(c->entries, &all);
            for (HsEntry *e : all)
                if (c->card_type->xc_reader && e->xc_read && hs_entry_mapped(e)) {
                    out.push_back(e);
                    break;
                }
        }
        return out;
    }
};

struct Family {
    const char *profile;
    bool plain_box;  // the family reports in a plain message box
};
const Family families[] = {
    {"am3440-a", true},        {"o9400r", false},     {"z9400e-vir16", false},
    {"o9500r", false},         {"r9500i-vod", false}, {"o9550r", true},
};

// An answer to a cross-connect read that is empty, short or of another type
// leaves the mapped leaf unread with one message; only the table's end and
// a later row mean "no row".
TEST_F(ReaderFaults, CrossConnectAnswersThatDoNotCarryTheRowLeaveTheLeafUnread)
{
    const char *faults[] = {"truncate P 0", "wrongtype P"};
    for (const Family &f : families) {
        for (const char *fault : faults) {
            SCOPED_TRACE(std::string(f.profile) + " " + fault);
            open_sim(f.profile);
            leaf_kind = ENDPOINT_LEAVES;
            scan();
            build();
            read_all();
            std::vector<std::pair<HsEntry *, bool>> first = first_leaves();
            ASSERT_FALSE(first.empty());
            sim_set_faults(&sim, {fault});
            for (auto &[e, mapped] : first) {
                SCOPED_TRACE(std::string(e->card->name) + " " + e->label);
                // Past a table's end the agent answers noSuchName whatever the
                // value faults, which truly means "no row"; only an answer
                // cut to nothing fails every leaf.
                if (!mapped && std::string(fault) != "truncate P 0")
                    continue;
                e->xc_read = 0;
                ui_records_clear();
                EXPECT_NE(0, e->card->card_type->xc_reader(box, e));
                EXPECT_EQ(0, e->xc_read);
                ASSERT_EQ(1u, ui_records().size()) << ui_messages();
                EXPECT_EQ(not_carried(f.plain_box), ui_records()[0].text);
            }
            // Without the fault the same leaves read as before.
            sim_set_faults(&sim, {});
            ui_records_clear();
            for (auto &[e, mapped] : first) {
                EXPECT_EQ(0, e->card->card_type->xc_reader(box, e)) << e->card->name << " " << e->label;
                EXPECT_EQ(1, e->xc_read) << e->card->name << " " << e->label;
                EXPECT_EQ(mapped, hs_entry_mapped(e) != 0) << e->card->name << " " << e->label;
            }
            EXPECT_TRUE(ui_records().empty()) << ui_messages();
            close();
        }
    }
}

// The incomplete-row message of the reader that reads e, with the mask of
// the columns that came (path rows).
std::string incomplete_row(const std::string &profile, const HsEntry *e, unsigned mask)
{
    char text[96];
    if (!e->is_path)
        return "LS_get_xc, device did not return all requested data.";
    snprintf(text, sizeof text, "%s, device did not return all fields 0x%04x",
             profile == "o9550r" ? "XC probe" : "get_xc_parse", mask);
    return text;
}

// An answer cut short or with one column of another type that still holds
// some of a mapped leaf's row is that row in part: the reader's own
// incomplete-row message, and the leaf stays unread.
TEST_F(ReaderFaults, CrossConnectAnswersHoldingTheRowInPartGiveTheIncompleteRowMessage)
{
    struct Case {
        const char *profile;
        const char *fault;
        unsigned path_mask;  // the columns a path row keeps
        const char *card;    // only this card's first leaf (null: every card's)
    } cases[] = {
        {"am3440-a", "truncate P 2", 0x0003, nullptr},
        {"o9400r", "truncate P 2", 0x0003, nullptr},
        {"z9400e-vir16", "truncate P 2", 0x0003, nullptr},
        {"o9500r", "truncate P 2", 0x0003, nullptr},
        {"r9500i-vod", "truncate P 2", 0x0003, nullptr},
        {"o9550r", "truncate P 2", 0x0003, nullptr},
        // The peer slot of the AM3440's DS0 rows; of the O9400R's STM/OC rows.
        {"am3440-a", "wrongtype P.1.8.3.1.6", 0, nullptr},
        {"o9400r", "wrongtype P.2.27.1.8", 0x7ffd, "STM1-NP"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.fault);
        open_sim(c.profile);
        leaf_kind = ENDPOINT_LEAVES;
        scan();
        build();
        if (box->model->ops->set_map_entries) {
            // The first path to a path of its type on another port or card,
            // so that the path readers have a row to answer.
            HsEntry *x = nullptr, *y = nullptr;
            for (Card *k = box->cards; k && !x; k = k->next)
                for (HsEntry *e : all_leaves(k))
                    if (!x && e->is_path)
                        x = e;
            ASSERT_NE(nullptr, x);
            for (Card *k = box->cards; k && !y; k = k->next)
                for (HsEntry *e : all_leaves(k))
                    if (!y && e->is_path && e->type == x->type && (k != x->card || e->port != x->port))
                        y = e;
            ASSERT_NE(nullptr, y);
            ASSERT_EQ(0, box->model->ops->set_map_entries(box, y, x, XC_BIDIRECTIONAL, 1)) << ui_messages();
        }
        read_all();
        std::vector<HsEntry *> mapped = first_mapped();
        sim_set_faults(&sim, {c.fault});
        int asked = 0;
        for (HsEntry *e : mapped) {
            if (c.card && std::string(e->card->name) != c.card)
                continue;
            SCOPED_TRACE(std::string(e->card->name) + " " + e->label);
            asked++;
            e->xc_read = 0;
            ui_records_clear();
            e->card->card_type->xc_reader(box, e);
            EXPECT_EQ(0, e->xc_read);
            ASSERT_EQ(1u, ui_records().size()) << ui_messages();
            EXPECT_EQ(incomplete_row(c.profile, e, c.path_mask), ui_records()[0].text);
        }
        EXPECT_LT(0, asked);
        close();
    }
}

std::vector<std::string> card_names(const Box *box)
{
    std::vector<std::string> out;
    for (const Card *c = box->cards; c; c = c->next)
        out.push_back(c->name ? c->name : "");
    return out;
}

// The SDH card scan, every SDH family: a short, renamed or mistyped answer
// fails the scan with one message and no cards.
TEST_F(ReaderFaults, SdhScanAnswersThatDoNotCarryTheSlotsAskedForFail)
{
    struct Case {
        const char *profile;
        const char *table;  // the card table P.t.c.s
    } devices[] = {
        {"o9400r", "P.1.1.1"}, {"z9400e-vir16", "P.1.1.1"}, {"o9500r", "P.1.1.1"}, {"r9500i-vod", "P.1.7.2.1"},
    };
    for (const Case &d : devices) {
        const std::string t = d.table;
        const std::vector<std::pair<std::string, const char *>> faults = {
            {"truncate " + t + ".2 0", nullptr},
            {"truncate " + t + ".4.1 5", nullptr},
            {"wrongtype " + t + ".4", nullptr},
            {"wrongtype " + t + ".2.3", nullptr},
            {"rename " + t + ".4.1 " + t + ".4.255", nullptr},
            {"rename " + t + ".4.2 " + t + ".4.2.1", "vars->name_length wrong size"},
            {"missing " + t + ".5.3", nullptr},
        };
        for (const auto &fault : faults) {
            SCOPED_TRACE(std::string(d.profile) + " " + fault.first);
            open_sim(d.profile, {"--fault", fault.first});
            ASSERT_EQ(0, box->model->ops->get_controllers(box)) << ui_messages();
            ui_records_clear();
            EXPECT_EQ(1, box->model->ops->rescan_cards(box));
            EXPECT_EQ(std::vector<std::string>{}, card_names(box));
            ASSERT_EQ(1u, ui_records().size()) << ui_messages();
            EXPECT_EQ(fault.second ? std::string(fault.second) : not_carried(false), ui_records()[0].text);
            close();
        }
    }
}

// The O9550R's own scan: the same answers fail it with one message; only
// the controller and mapper pseudo cards it adds before asking stay.
TEST_F(ReaderFaults, O9550ScanAnswersThatDoNotCarryTheSlotsAskedForFail)
{
    const std::vector<std::pair<std::string, const char *>> faults = {
        {"truncate P.1.7.2.1.3.1 0", nullptr},
        {"truncate P.1.7.2.1.3.1 3", nullptr},
        {"wrongtype P.1.7.2.1.2", nullptr},
        {"rename P.1.7.2.1.3.2 P.1.7.2.1.3.200", nullptr},
        {"rename P.1.7.2.1.3.2 P.1.7.2.1.2.2", nullptr},
        {"rename P.1.7.2.1.3.2 P.1.7.2.1.3.2.1", "vars->name_length wrong size"},
    };
    for (const auto &fault : faults) {
        SCOPED_TRACE(fault.first);
        open_sim("o9550r", {"--fault", fault.first});
        ASSERT_EQ(0, box->model->ops->get_controllers(box)) << ui_messages();
        ui_records_clear();
        EXPECT_EQ(1, box->model->ops->rescan_cards(box));
        EXPECT_EQ((std::vector<std::string>{"CC4A", "CC4A", "DS1_View", "DS0_View"}), card_names(box));
        ASSERT_EQ(1u, ui_records().size()) << ui_messages();
        EXPECT_EQ(fault.second ? std::string(fault.second) : not_carried(true), ui_records()[0].text);
        close();
    }
}

// Get Controllers of every family takes its answer by position: one
// message with the count when variables are missing (the values that came
// kept), a variable of another type passed over but counted, and a lost
// answer reported with nothing stored.
TEST_F(ReaderFaults, GetControllersFaults)
{
    const std::string timeout_dialog = "!!Communication Error\r\n\r\n\r\nA communication timeout occurred with ";
    const std::string timeout_box = "A communication error occured with ";
    struct Case {
        const char *profile;
        std::string fault;
        int result;
        std::string message;  // the start of the one message, or none
        bool controller1_kept;  // the first value still stored
    } cases[] = {
        {"am3440-a", "truncate P.1.4.1.0 4", 1, "Get Controllers, device returned 4 fields, expected 6.", true},
        {"am3440-a", "wrongtype P.1.10.3.0", 0, "", true},
        {"am3440-a", "drop P.1.4.1.0", 1, timeout_box, false},
        {"o9400r", "truncate P.1.2.1.0 5", 1, "Get Controllers, device returned 5 fields, expected 6.", true},
        {"o9400r", "wrongtype P.1.22.1.2.1", 0, "", true},
        {"o9400r", "drop P.1.2.1.0", 1, timeout_dialog, false},
        {"o9500r", "truncate P.1.2.1.0 7", 1, "Get Controllers, device returned 7 fields, expected 8.", true},
        {"o9500r", "wrongtype P.1.22.1.2.2", 0, "", true},
        {"r9500i-vod", "truncate P.1.7.1.1.0 3", 1, "Get Controllers, device returned 3 fields, expected 8.", true},
        {"r9500i-vod", "wrongtype P.1.7.3.1.2.1", 0, "", true},
        {"o9550r", "truncate P.1.7.1.1.0 12", 1, "Get Controllers, device returned 12 fields, expected 13.", true},
        {"o9550r", "wrongtype P.1.7.3.3.0", 0, "", true},
        {"o9550r", "drop P.1.7.1.1.0", 1, timeout_box, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.fault);
        open_sim(c.profile);
        ASSERT_EQ(0, box->model->ops->get_controllers(box)) << ui_messages();
        const uint32_t controller1 = box->controller1;
        ASSERT_NE(0u, controller1);
        sim_set_faults(&sim, {c.fault});
        ui_records_clear();
        EXPECT_EQ(c.result, box->model->ops->get_controllers(box));
        if (c.message.empty()) {
            EXPECT_TRUE(ui_records().empty()) << ui_messages();
        } else {
            ASSERT_EQ(1u, ui_records().size()) << ui_messages();
            EXPECT_EQ(0u, ui_records()[0].text.find(c.message)) << ui_records()[0].text;
        }
        EXPECT_EQ(c.controller1_kept ? controller1 : 0u, box->controller1);
        close();
    }
}

// One bad column is one message that lists the slots, not a message per
// card after it.
TEST_F(ReaderFaults, OneBadColumnIsOneMessageListingTheSlots)
{
    open_sim("am3440-a", {"--fault", "value P.1.9.1.2 integer -1"});
    scan();
    build();
    ASSERT_EQ(1u, ui_records().size()) << ui_messages();
    EXPECT_EQ(0u, ui_records()[0].text.find("Installed cards do not match registered cards in slot:\n"))
        << ui_records()[0].text;
    for (Card *c = box->cards; c; c = c->next)
        if (c->slot <= box->model->slot_count && c->registered != CARD_CODE_UNKNOWN)
            EXPECT_EQ(1, c->scan_listed) << int(c->slot);
}

// A value the device sent outside the values an object takes is named with
// the object and the value.
TEST_F(ReaderFaults, ValueOutsideTheAllowedSetNamesTheObjectAndTheValue)
{
    open_sim("r9500i-vod-cards");
    scan();
    ui_records_clear();
    build();
    ASSERT_EQ(1u, ui_records().size()) << ui_messages();
    // VCG-04 of the 8GESW card in slot 2 has member type 6.
    EXPECT_NE(std::string::npos,
              ui_records()[0].text.find("SNMP error: the device answered 6 for " + P +
                                        ".13.3.1.3.2.4, a value it does not take"))
        << ui_records()[0].text;
    close();

    open_sim("o9550r", {"--fault", "value P.1.3.1.1.2.1 integer 7"});
    scan();
    ui_records_clear();
    Card *ds1 = card("DS1_View");
    ASSERT_NE(nullptr, ds1);
    EXPECT_EQ(1, ds1->card_type->builder(box, ds1));
    ASSERT_EQ(1u, ui_records().size()) << ui_messages();
    EXPECT_EQ("A SNMP error occured with " + std::string(box_host(box)) +
                  " while reading configuration.\nSNMP error the device answered 7 for " + P +
                  ".1.3.1.1.2.1, a value it does not take.\nRescan device",
              ui_records()[0].text);
}

}  // namespace
