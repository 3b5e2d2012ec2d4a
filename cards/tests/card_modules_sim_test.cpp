// The T1/E1, TDMoE, ECA/ABRA and 6UDTEA card modules against tarvo-sim over
// UDP (profile am3440-cards): the builders' shapes, each dialog's read and
// write masks and order in the request log, the framing and mode rebuilds,
// the validators' messages, the readers' failures and the reset senders.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "backends/am3440/am3440.h"
#include "cards/card_modules.h"
#include "cards/eca_abra_cards.h"
#include "cards/t1e1_cards.h"
#include "cards/tdmoe_card.h"
#include "cards/udtea6_card.h"
#include "core/box.h"
#include "core/card.h"
#include "core/clock.h"
#include "core/models.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"

namespace {

// Stands in for a dialog window: each map is keyed by control id, and the object's address is the
// handle the DialogView callbacks receive. The callbacks read most maps with operator[], so an id
// no one has set reads as unchecked or as empty text instead of failing.
struct FakeControls {
    std::map<int, int> checks;
    std::map<int, std::string> texts;
    std::map<int, int> enabled;
    std::map<int, std::vector<BindingChoice>> lists;
    std::map<int, int> list_index;
};
FakeControls &fc(void *h) { return *static_cast<FakeControls *>(h); }
int get_check(void *h, int ctrl) { return fc(h).checks[ctrl]; }
void set_check(void *h, int ctrl, int on) { fc(h).checks[ctrl] = on; }
// A refill copies the choices and drops the selection to -1, so a dialog that refills a list has
// to select an item again before the index is read.
void fill_list(void *h, int ctrl, const BindingChoice *c, int n) { fc(h).lists[ctrl].assign(c, c + n); fc(h).list_index[ctrl] = -1; }
// Asks count() first, because operator[] would create a 0 for a list that was never filled, and 0
// is a valid index, the first item.
int get_list_index(void *h, int ctrl) { return fc(h).list_index.count(ctrl) ? fc(h).list_index[ctrl] : -1; }
void set_list_index(void *h, int ctrl, int i) { fc(h).list_index[ctrl] = i; }
// snprintf cuts the text to size - 1 characters and always ends it with a zero byte, so a long
// text cannot run past the dialog's buffer.
void get_text(void *h, int ctrl, char *b, int size) { snprintf(b, static_cast<size_t>(size), "%s", fc(h).texts[ctrl].c_str()); }
void set_text(void *h, int ctrl, const char *t) { fc(h).texts[ctrl] = t; }
void enable(void *h, int ctrl, int on) { fc(h).enabled[ctrl] = on; }

// Selects radio value v of a group given by its choices.
void choose(FakeControls &c, std::initializer_list<int> group, int chosen)
{
    // Only the ids listed are touched. The button that is checked now must be in the group along
    // with the chosen one, or two buttons of one radio group stay checked. For column 3, listing
    // values 1 and 4 with 4 chosen clears 1 and sets 4.
    for (int ctrl : group)
        c.checks[ctrl] = ctrl == chosen;
}

// This prefix belongs to the am3440-cards profile and is used for expected log lines. The "P."
// inside fault rules and --object arguments is plain text handed to the simulator and follows the
// running profile: in the Tri-T1 case below it stands for another prefix, so the expected line
// there is spelled out in full.
std::string P = "1.3.6.1.4.1.823.3448";
std::string oid(const std::string &suffix) { return P + "." + suffix; }

// Each case gets its own simulator process, box and fully built card tree, so values written or
// faults set in one case cannot reach the next.
class CardModules : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui_records_clear();
        // The timing is a shared setting, so TearDown puts the defaults back. 300000 microseconds
        // is 0.3 seconds; with no retries, a request that gets no answer fails once and quickly
        // instead of slowing the run.
        snmp_timing().work_timeout_us = 300000;
        snmp_timing().work_retries = 0;
        ASSERT_EQ(sim_start(&sim, "am3440-cards", {}), 0);
        DeviceConfig config = test_v1_config(sim.host);
        box = AM_New_Box(nullptr, &config);
        ASSERT_NE(box, nullptr);
        current_box = box;
        ASSERT_EQ(am3440_rescan_cards(box), 0);
        // A card type without a builder counts as built. The first builder that returns anything
        // but 0 ends the setup, with the type's name in the failure.
        for (Card *c = box->cards; c; c = c->next)
            ASSERT_EQ(c->card_type->builder ? c->card_type->builder(box, c) : 0, 0) << c->card_type->name;
        // Cases below expect exactly one recorded message after a fault, which only holds if the
        // scan and the builders have recorded none.
        ASSERT_TRUE(ui_records().empty()) << ui_messages();
        // The members are matched by position: the handle first, then the callbacks in their
        // declared order, with the last one left null. The handle must point to FakeControls,
        // since fc() casts it back without a check.
        view = {&controls, get_check, set_check, fill_list, get_list_index, set_list_index, get_text, set_text,
                enable, nullptr};
        // Drops the requests of the scan and the builders, so that a case sees only its own
        // traffic in the log.
        sim_clear_log(&sim);
    }
    void TearDown() override
    {
        // Cleared before the box is freed, so the global never points to a freed box.
        current_box = nullptr;
        free_box(box);
        sim_stop(&sim);
        snmp_timing_defaults();
    }
    Card *card(int slot)
    {
        for (Card *c = box->cards; c; c = c->next)
            if (c->slot == slot)
                return c;
        return nullptr;
    }
    // The index is the place in the list counted from 0, not the port number: entry(1, 0) is
    // Port-01. An index past the end gives null, but the slot must hold a card, as card()'s result
    // is used unchecked.
    HsEntry *entry(int slot, int index)
    {
        HsEntry *e = card(slot)->entries;
        for (int i = 0; e && i < index; ++i)
            e = e->next;
        return e;
    }
    SimProcess sim;
    Box *box = nullptr;
    FakeControls controls;
    DialogView view;
};

std::vector<std::string> labels(const HsEntry *first)
{
    std::vector<std::string> out;
    for (const HsEntry *e = first; e; e = e->next)
        out.push_back(e->label);
    return out;
}
// Follows only the next links. On a card's entries it counts ports (or timeslots where they hang
// directly under the card), and on an entry's child it counts that port's timeslots; it does not
// descend.
int count(const HsEntry *first)
{
    int n = 0;
    for (const HsEntry *e = first; e; e = e->next)
        ++n;
    return n;
}

TEST_F(CardModules, BuildersShapeEveryCard)
{
    // index is the place in the list, port is the number stored in the entry, and the two differ
    // by card. EP and CP entries count from 101, so index 3 is port 104; GP entries are 120 plus
    // the group number, so GP8 is 128 and GP42 is 162. In these rows a first child ts00 has type
    // 101, a first child ts01 type 0.
    struct PortShape {
        int slot, index;
        const char *label;
        int port, children, first_type;
        const char *first_child;
    } shapes[] = {
        {1, 0, "Port-01", 1, 31, 0, "ts01"},   {1, 1, "Port-02", 2, 32, 101, "ts00"},  // Q-E1 Frame Off
        {2, 2, "Port-03", 3, 25, 101, "ts00"}, {2, 3, "Port-04", 4, 24, 0, "ts01"},   // Q-T1 Frame None
        {5, 0, "Port-01", 1, 24, 0, "ts01"},   {5, 1, "Port-02", 2, 25, 101, "ts00"},  // TDMoE T1
        {11, 3, "Port-04", 4, 31, 0, "ts01"},                                          // TDMoE E1
        {6, 0, "EP-01", 101, 32, 0, "ts01"},   {6, 3, "CP-02", 104, 32, 0, "ts01"},
        {7, 7, "GP8", 128, 16, 0, "ts01"},     {9, 41, "GP42", 162, 3, 0, "ts01"},
        {8, 3, "Port-04", 4, 20, 0, "ts01"},   {8, 5, "Port-06", 6, 6, 0, "ts01"},    // 6UDTEA mode 3
        {10, 5, "Port-06", 6, 0, 0, nullptr},                                          // 6UDTEA V.110
    };
    for (const PortShape &s : shapes) {
        HsEntry *e = entry(s.slot, s.index);
        ASSERT_NE(e, nullptr) << s.slot << " " << s.label;
        EXPECT_STREQ(e->label, s.label);
        EXPECT_EQ(e->port, s.port);
        EXPECT_EQ(e->slot, s.slot);
        EXPECT_EQ(count(e->child), s.children) << s.slot << " " << s.label;
        // The stored count is kept apart from the linked list, so both are compared with the same
        // number.
        EXPECT_EQ(e->child_count, s.children);
        // A null first_child marks a port without timeslots, where e->child must not be followed.
        if (s.first_child) {
            EXPECT_STREQ(e->child->label, s.first_child);
            EXPECT_EQ(e->child->type, s.first_type);
            EXPECT_EQ(e->child->port, s.port);
        }
    }
    EXPECT_EQ(count(card(1)->entries), 4);
    EXPECT_EQ(count(card(7)->entries), 8);
    EXPECT_EQ(count(card(9)->entries), 42);
    EXPECT_EQ(count(card(8)->entries), 6);
    // mE1 Frame Off: ts00..ts31 under the card, port byte 254, all type 101.
    EXPECT_EQ(count(card(3)->entries), 32);
    EXPECT_STREQ(card(3)->entries->label, "ts00");
    EXPECT_EQ(card(3)->entries->port, 254);
    EXPECT_EQ(card(3)->entries->type, 101);
    EXPECT_EQ(labels(card(4)->entries).front(), "ts01");
    EXPECT_EQ(count(card(4)->entries), 24);
    // Popups: EP ports and timeslots, never CP; V.110 ports are whole ports.
    EXPECT_EQ(entry(6, 1)->popup, eca_port_popup);
    EXPECT_EQ(entry(6, 1)->child->popup, eca_timeslot_popup);
    EXPECT_EQ(entry(6, 2)->popup, nullptr);
    EXPECT_EQ(entry(6, 2)->child->popup, nullptr);
    EXPECT_EQ(entry(1, 0)->popup, qe1_port_popup);
    EXPECT_EQ(entry(1, 0)->popup_unchecked, 1);
    EXPECT_EQ(entry(10, 2)->channel, 3);
    EXPECT_EQ(entry(10, 2)->popup_unchecked, 0);
    EXPECT_EQ(entry(8, 0)->popup_unchecked, 1);
    EXPECT_EQ(card(8)->popup, udtea6_card_popup);
    EXPECT_EQ(entry(10, 0)->popup, udtea6_port_popup);
    EXPECT_EQ(entry(8, 0)->popup, udtea6_m2_port_popup);
    EXPECT_EQ(card(3)->popup, me1_card_popup);
    EXPECT_EQ(card(7)->popup, abra_card_popup);
    EXPECT_EQ(card(7)->popup_unchecked, 1);
}

TEST_F(CardModules, Qe1DialogWritesOnlyChangedWriteColumnsAndRebuildsOnFraming)
{
    HsEntry *port = entry(1, 0);
    PortDialogContext context = {};
    context.title = "A, Port-01";
    context.entry = port;
    // A run ties the dialog description to a box and a context. The order is open, edit, ok: open
    // reads the row and fills the controls, then ok reads the controls back, checks them and
    // writes the differences.
    ColumnDialogRun run = column_dialog_port_run(&qe1_config_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    // card_radio_id takes a column and a value, card_text_id a column alone. The button for value
    // 1 of column 3 is checked because the card answered 1 there.
    EXPECT_EQ(controls.checks[card_radio_id(3, 1)], 1);
    EXPECT_EQ(controls.texts[card_text_id(11)], "d5");
    EXPECT_EQ(controls.texts[card_text_id(17)], "master");
    std::vector<std::string> want;
    // One GET per column from 3 to 17 in rising order, 15 in all. The two last numbers of the OID
    // are the slot and the port.
    for (int c = 3; c <= 17; ++c)
        want.push_back("GET " + oid("21.1.1." + std::to_string(c) + ".1.1"));
    EXPECT_EQ(sim_log_brief(&sim), want);

    // Frame Off, CRC Off, and the read-only Interface clicked: only 3 and 10 go out, in order.
    choose(controls, {card_radio_id(3, 1), card_radio_id(3, 2)}, card_radio_id(3, 2));
    choose(controls, {card_radio_id(10, 1), card_radio_id(10, 2)}, card_radio_id(10, 2));
    choose(controls, {card_radio_id(5, 1), card_radio_id(5, 2)}, card_radio_id(5, 2));
    // Column 11 showed d5 at open, so this is a real difference, and still no SET for it is
    // expected below.
    controls.texts[card_text_id(11)] = "00";
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(sim_log_brief(&sim, "SET"),
              (std::vector<std::string>{"SET " + oid("21.1.1.3.1.1") + " INTEGER 2",
                                        "SET " + oid("21.1.1.10.1.1") + " INTEGER 2"}));
    // The port had 31 timeslots, ts01 to ts31. Value 2 in column 3 adds ts00 in front, which gives
    // 32.
    EXPECT_EQ(count(port->child), 32);
    EXPECT_STREQ(port->child->label, "ts00");
    EXPECT_EQ(port->child_count, 32);
    EXPECT_EQ(count(entry(1, 1)->child), 32);  // the other ports untouched
    EXPECT_TRUE(ui_records().empty()) << ui_messages();

    // Unchanged: no SET, no rebuild.
    HsEntry *first = port->child;
    // The address of the first child is kept because a rebuild would make new entries, even with
    // the same labels. The run is used again without a new open, so the absence of SETs also shows
    // that the controls are not compared with the values from that open: against those, columns 3
    // and 10 would still differ.
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_TRUE(sim_log_brief(&sim, "SET").empty());
    EXPECT_EQ(port->child, first);
}

TEST_F(CardModules, Qt1ReaderNeedsAllSixteenIntegersAndKeepsWholeValues)
{
    // values is indexed by the column number itself, so values[3] is column 3. Columns 3 to 18
    // give the 16 requests counted below.
    Qt1PortConfig config = {};
    ASSERT_EQ(get_qt1_config(box, 2, 1, &config), 0);
    EXPECT_EQ(config.values[3], 2);
    EXPECT_EQ(config.values[18], 3);
    EXPECT_EQ(sim_log_brief(&sim).size(), 16u);

    // Under SNMPv1 a missing column is an error-status, reported as such; an
    // answer of another type is a short answer.
    struct Fault {
        const char *rule, *text;
    } faults[] = {{"missing P.22.1.1.18.2.1", "A SNMP error occurred while reading configuration."},
                  {"wrongtype P.22.1.1.9.2.1", "get_qt1_config(), device did not return all parameters"}};
    for (const Fault &f : faults) {
        ui_records_clear();
        // Each call replaces the whole set of rules, so the second round runs without the first
        // rule. An empty list removes them all.
        ASSERT_EQ(sim_set_faults(&sim, {f.rule}), 0);
        EXPECT_EQ(get_qt1_config(box, 2, 1, &config), 1) << f.rule;
        // Exactly one message is expected although sixteen columns are read: the reader reports
        // the failure once, not per column.
        ASSERT_EQ(ui_records().size(), 1u) << f.rule;
        EXPECT_NE(ui_records().back().text.find(f.text), std::string::npos) << ui_records().back().text;
    }
    ASSERT_EQ(sim_set_faults(&sim, {}), 0);

    // A value beyond a byte is kept whole and, untouched, never written.
    ASSERT_EQ(sim_set_faults(&sim, {"value P.22.1.1.11.2.1 integer 300"}), 0);
    ASSERT_EQ(get_qt1_config(box, 2, 1, &config), 0);
    EXPECT_EQ(config.values[11], 300);
    // The wanted row starts as a copy of the one just read, so column 4 is the only difference.
    // set_qt1_config is given no old values and has to find out by itself what has changed.
    Qt1PortConfig wanted = config;
    wanted.values[4] = 1;
    sim_clear_log(&sim);
    ui_records_clear();
    EXPECT_EQ(set_qt1_config(box, entry(2, 0), &wanted), 0);
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{"SET " + oid("22.1.1.4.2.1") + " INTEGER 1"}));
    EXPECT_EQ(count(entry(2, 0)->child), 24);  // no framing change, no rebuild
    ASSERT_EQ(sim_set_faults(&sim, {}), 0);

    // A Frame change to None rebuilds that port with ts0; a refused write rebuilds nothing.
    wanted.values[3] = 4;
    // Column 3 going to 4 brings ts00 back in front of the 24 timeslots, which makes 25.
    EXPECT_EQ(set_qt1_config(box, entry(2, 0), &wanted), 0);
    EXPECT_EQ(count(entry(2, 0)->child), 25);
    wanted.values[3] = 1;
    // on=set leaves reading intact, so the change is found and its SET is the request that gets
    // refused. The card now holds 4; had the refused change to 1 still led to a rebuild, the count
    // would fall from 25 to 24.
    ASSERT_EQ(sim_set_faults(&sim, {"error P.22.1.1.3 genErr on=set"}), 0);
    EXPECT_EQ(set_qt1_config(box, entry(2, 0), &wanted), 1);
    EXPECT_EQ(count(entry(2, 0)->child), 25);
}

TEST_F(CardModules, Qt1IdleIsNeitherEditableNorCheckedOnAm3440)
{
    PortDialogContext context = {};
    context.title = "B, Port-01";
    context.entry = entry(2, 0);
    ColumnDialogRun run = column_dialog_port_run(&qt1_config_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(controls.enabled[card_text_id(11)], 0);
    EXPECT_EQ(controls.texts[card_text_id(11)], "7f");
    // "zz" is not hex. If the field were checked here, ok would keep the dialog open with a
    // message; the Tri-T1 case at the end shows the same column being checked on another model.
    controls.texts[card_text_id(11)] = "zz";
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_TRUE(sim_log_brief(&sim, "SET").empty());
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

TEST_F(CardModules, Me1FramingChangeRebuildsTheCard)
{
    Card *me1 = card(3);
    int32_t values[CARD_COLUMN_VALUES] = {};
    // The row is read first so that the columns left alone equal the card's own values. This row
    // belongs to the whole card, so its OIDs end in the slot with no port number.
    ASSERT_EQ(read_dialog_row_of_card(box, &me1_config_dialog, me1, values), 0);
    values[2] = 1;  // Frame On
    values[4] = 2;  // Interface is never written
    values[10] = 1; // nor Idle
    sim_clear_log(&sim);
    EXPECT_EQ(set_me1_config(box, me1, values), 0);
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{"SET " + oid("2.1.1.2.3") + " INTEGER 1"}));
    // With the frame off the card had 32 entries, ts00 to ts31, directly under it. Turning it on
    // drops ts00, and the type goes from 101 to 0. The list head is taken from the card again, as
    // the old entries do not survive the rebuild.
    EXPECT_EQ(count(me1->entries), 31);
    EXPECT_STREQ(me1->entries->label, "ts01");
    EXPECT_EQ(me1->entries->type, 0);
}

TEST_F(CardModules, Mt1WriteMaskLeavesIdle)
{
    CardDialogContext context = {};
    context.slot_name = "D";
    context.card = card(4);
    ColumnDialogRun run = column_dialog_card_run(&mt1_config_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    // Set after open on purpose: from here the card answers 1 for column 10 while the dialog still
    // holds what it read at open. If that column were in the write mask, a difference there would
    // appear as an extra SET.
    ASSERT_EQ(sim_set_faults(&sim, {"value P.3.1.1.10.4 integer 1"}), 0);
    choose(controls, {card_radio_id(14, 1), card_radio_id(14, 2)}, card_radio_id(14, 2));
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{"SET " + oid("3.1.1.14.4") + " INTEGER 2"}));
}

TEST_F(CardModules, TdmoeModeChangeRebuildsAllPortsAndUnchangedSendsNothing)
{
    Card *tdmoe = card(11);
    sim_clear_log(&sim);
    // Slot 11 is already in mode 1, its ports having 31 timeslots, so asking for mode 1 sends
    // nothing. Mode 2 is a real change and takes every port to 24.
    EXPECT_EQ(set_tdmoe_trib_mode(box, tdmoe, 1), 0);
    EXPECT_TRUE(sim_log_brief(&sim, "SET").empty());
    EXPECT_EQ(set_tdmoe_trib_mode(box, tdmoe, 2), 0);
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{"SET " + oid("51.1.7.1.1.2.11") + " INTEGER 2"}));
    ASSERT_EQ(count(tdmoe->entries), 4);
    for (HsEntry *p = tdmoe->entries; p; p = p->next)
        EXPECT_EQ(count(p->child), 24) << p->label;
    // A failed mode read: reported with "Rescan device", builder result 1.
    ui_records_clear();
    ASSERT_EQ(sim_set_faults(&sim, {"error P.51.1.7.1.1.2.11 genErr"}), 0);
    // The old list is removed first, so a null afterwards shows that the failed builder left
    // nothing half built. free_hs_entries gets the head by value, so the card's pointer has to be
    // cleared by hand or it would point to freed entries.
    free_hs_entries(tdmoe->entries);
    tdmoe->entries = nullptr;
    EXPECT_EQ(build_tdmoe_entries(box, tdmoe), 1);
    EXPECT_EQ(tdmoe->entries, nullptr);
    ASSERT_EQ(ui_records().size(), 1u);
    EXPECT_NE(ui_records()[0].text.find("Rescan device"), std::string::npos) << ui_records()[0].text;
}

TEST_F(CardModules, TdmoeMiscChecksInOrderAndPortDialogDoesNotRebuild)
{
    CardDialogContext context = {};
    context.slot_name = "1";
    context.card = card(5);
    // The dialog is chosen by the box's model, because the set of columns read differs between
    // models, as BranchesByModel shows further down.
    ColumnDialogRun run = column_dialog_card_run(tdmoe_misc_dialog_of(box), box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(controls.texts[1022], "300");
    // The fields are checked in the order timer, filter, delay, recovery, and only the first bad
    // one is reported: with 181 in both filter and delay, the message names the filter. The timer
    // rows sit around the limits, with empty and 0 refused and 100000000 one above the top;
    // 99999999999 does not even fit in 32 bits and must not wrap into range.
    struct Case {
        const char *timer, *filter, *delay, *recovery, *message;
    } cases[] = {
        {"", "0", "0", "0", "Active Bundle Timer invalid.  Please correct or cancel."},
        {"0", "0", "0", "0", "Active Bundle Timer invalid.  Please correct or cancel."},
        {"100000000", "0", "0", "0", "Active Bundle Timer invalid.  Please correct or cancel."},
        {"99999999999", "0", "0", "0", "Active Bundle Timer invalid.  Please correct or cancel."},
        {"5", "181", "181", "0", "Alarm Filter invalid.  Please correct or cancel."},
        {"5", "0", "181", "0", "Delay Switch invalid.  Please correct or cancel."},
        {"5", "180", "0", "x", "Recovery Delay invalid.  Please correct or cancel."},
    };
    for (const Case &c : cases) {
        ui_records_clear();
        controls.texts[1022] = c.timer;
        controls.texts[1023] = c.filter;
        controls.texts[1024] = c.delay;
        controls.texts[1025] = c.recovery;
        EXPECT_EQ(column_dialog_ok(&run, &view), DIALOG_STAY_OPEN) << c.message;
        ASSERT_EQ(ui_records().size(), 1u);
        EXPECT_EQ(ui_records()[0].text, c.message);
    }
    EXPECT_TRUE(sim_log_brief(&sim, "SET").empty());
    // The largest values accepted: 99999999 for the timer and 180 for the filter. Recovery Delay
    // passes its check too, but only the other three fields are expected as SETs.
    controls.texts[1022] = "99999999";
    controls.texts[1023] = "180";
    controls.texts[1024] = "0";
    controls.texts[1025] = "30";
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(sim_log_brief(&sim, "SET"),
              (std::vector<std::string>{"SET " + oid("51.1.1.1.2.5") + " INTEGER 99999999",
                                        "SET " + oid("51.1.1.1.3.5") + " INTEGER 180",
                                        "SET " + oid("51.1.1.1.4.5") + " INTEGER 0"}));

    // Port 2 (T1 Unframed): the E1 radios are off; a framing change is written, not rebuilt.
    PortDialogContext port_context = {};
    port_context.title = "1, Port-02";
    port_context.entry = entry(5, 1);
    ColumnDialogRun port_run = column_dialog_port_run(&tdmoe_port_dialog, box, &port_context);
    ASSERT_EQ(column_dialog_open(&port_run, &view), 0);
    EXPECT_EQ(controls.enabled[1037], 0);
    EXPECT_EQ(controls.enabled[1042], 1);
    // The six radios have consecutive ids, and 1040, the fourth, is written as 4.
    choose(controls, {1037, 1038, 1039, 1040, 1041, 1042}, 1040);
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&port_run, &view), 1);
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{"SET " + oid("51.1.7.2.1.3.5.2") + " INTEGER 4"}));
    EXPECT_EQ(count(entry(5, 1)->child), 25);
}

TEST_F(CardModules, EcaRangeRefusesAndStopsAtTheFailingTimeslot)
{
    // The first child is ts01, so four steps along the list reach ts05.
    HsEntry *ts5 = entry(6, 0)->child;
    for (int i = 1; i < 5; ++i)
        ts5 = ts5->next;
    PortDialogContext context = {};
    context.title = "2, EP-01, ts05";
    context.entry = ts5;
    ColumnDialogRun run = column_dialog_port_run(&eca_cancellation_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(controls.texts[1022], "05");
    EXPECT_EQ(controls.texts[1024], "no");
    // The first field was filled with 05 from the entry and the last is now 03. A range running
    // backwards is refused before any write, and the message shows the plain numbers 5 and 3.
    controls.texts[1023] = "03";
    EXPECT_EQ(column_dialog_ok(&run, &view), DIALOG_STAY_OPEN);
    ASSERT_EQ(ui_records().size(), 1u);
    EXPECT_EQ(ui_records()[0].text, "Invalid tsi range 5 through 3.  Please correct or cancel.");

    ui_records_clear();
    controls.texts[1022] = "1";
    controls.texts[1023] = "32";
    choose(controls, {1037, 1038, 1039, 1040}, 1040);
    // Only the SET for timeslot 7 fails. The range 1 to 32 is written one timeslot at a time, so
    // six succeed, the seventh is refused and 8 to 32 are never sent; the six already written are
    // not put back.
    ASSERT_EQ(sim_set_faults(&sim, {"error P.56.2.1.4.6.1.7 genErr on=set"}), 0);
    sim_clear_log(&sim);
    // ok returns 1 even though the range was cut short, so the failure shows only in the messages.
    // The last one is looked at, since the refused SET may have recorded a message of its own.
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    std::vector<std::string> sets = sim_log_brief(&sim, "SET");
    ASSERT_EQ(sets.size(), 7u);
    EXPECT_EQ(sets[6], "SET " + oid("56.2.1.4.6.1.7") + " INTEGER 4");
    ASSERT_FALSE(ui_records().empty());
    EXPECT_EQ(ui_records().back().text, "Failure applying settings to tsi7.  Aborting.");
}

TEST_F(CardModules, AbraSilenceLawLimitsAndDisableWritesZeros)
{
    CardDialogContext context = {};
    context.slot_name = "5";
    context.card = card(9);  // a-Law
    ColumnDialogRun run = column_dialog_card_run(&abra_silence_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(controls.texts[1024], "1 - 4096");
    EXPECT_EQ(controls.enabled[1022], 0);
    // choose() only changes the stored states and runs no dialog code, so the two handlers are
    // called by hand to get the effect of a click.
    choose(controls, {1037, 1038}, 1038);
    abra_silence_dialog.update_controls(&run, &view);
    abra_silence_dialog.command(&run, &view, 1038, 0);
    EXPECT_EQ(controls.texts[1022], "1");  // 0 is outside 1..4096
    EXPECT_EQ(controls.texts[1023], "1");
    // Each limit is tried one above and then on it: 4097 and 4096 for the threshold, 51 and 50 for
    // the period. The threshold is made valid before the period is tried, so the second refusal
    // can only concern the period.
    controls.texts[1022] = "4097";
    EXPECT_EQ(column_dialog_ok(&run, &view), DIALOG_STAY_OPEN);
    EXPECT_EQ(ui_records().back().text, "Threshold invalid.  Please correct or cancel.");
    controls.texts[1022] = "4096";
    controls.texts[1023] = "51";
    EXPECT_EQ(column_dialog_ok(&run, &view), DIALOG_STAY_OPEN);
    EXPECT_EQ(ui_records().back().text, "Det. Period invalid.  Please correct or cancel.");
    controls.texts[1023] = "50";
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(sim_log_brief(&sim, "SET"),
              (std::vector<std::string>{"SET " + oid("58.5.1.2.9") + " INTEGER 2",
                                        "SET " + oid("58.5.1.3.9") + " INTEGER 4096",
                                        "SET " + oid("58.5.1.4.9") + " INTEGER 50"}));
    // The two texts still hold 4096 and 50, but with the function disabled zeros are written for
    // both. That is where a 0 read from the card can come from, which enabling then lifts to 1 as
    // seen above.
    choose(controls, {1037, 1038}, 1037);
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(sim_log_brief(&sim, "SET"),
              (std::vector<std::string>{"SET " + oid("58.5.1.2.9") + " INTEGER 1",
                                        "SET " + oid("58.5.1.3.9") + " INTEGER 0",
                                        "SET " + oid("58.5.1.4.9") + " INTEGER 0"}));
}

TEST_F(CardModules, AbraGroupDigitalForcesMasterSlaveAndMembersWriteOneByOne)
{
    HsEntry *gp2 = entry(7, 1);
    // Make group 2 an analogue conference first.
    ASSERT_EQ(sim_set_faults(&sim, {}), 0);
    PortDialogContext context = {};
    context.title = "3, GP2";
    context.entry = gp2;
    ColumnDialogRun run = column_dialog_port_run(&abra_group_function_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(controls.checks[1042], 1);
    choose(controls, {1042, 1043}, 1043);
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{"SET " + oid("58.6.1.3.7.2") + " INTEGER 2"}));

    // Opened again to read back what was just written, so 1043 is now checked. The next step needs
    // this start: with 1042 already checked, the handler's forcing it would not show.
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(controls.checks[1043], 1);
    choose(controls, {1037, 1038, 1039}, 1038);
    abra_group_function_dialog.command(&run, &view, 1038, 0);
    EXPECT_EQ(controls.checks[1042], 1);
    EXPECT_EQ(controls.enabled[1043], 0);
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{"SET " + oid("58.8.1.3.7.2") + " INTEGER 2",
                                                                     "SET " + oid("58.6.1.3.7.2") + " INTEGER 1"}));
    EXPECT_TRUE(ui_records().empty()) << ui_messages();

    // Members of a format-2 group: all 16 answer; changed channels one SET each.
    PortDialogContext members = {};
    members.title = "5, GP1";
    members.entry = entry(9, 0);
    ColumnDialogRun mrun = column_dialog_port_run(&abra_switch_dialog, box, &members);
    ASSERT_EQ(column_dialog_open(&mrun, &view), 0);
    EXPECT_EQ(controls.texts[1022], "Group 1");
    // The checkbox ids are the base plus the channel number, counted from 1, so base + 16 is the
    // last channel. A checked member is written as 2.
    controls.checks[IDC_ABRA_MEMBER_BASE + 2] = 1;
    controls.checks[IDC_ABRA_MEMBER_BASE + 16] = 1;
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&mrun, &view), 1);
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{"SET " + oid("58.2.1.4.9.1.2") + " INTEGER 2",
                                                                     "SET " + oid("58.2.1.4.9.1.16") + " INTEGER 2"}));
    // One channel answered with another type: the dialog does not open.
    ASSERT_EQ(sim_set_faults(&sim, {"wrongtype P.58.2.1.4.9.1.9"}), 0);
    EXPECT_EQ(column_dialog_open(&mrun, &view), 1);
    EXPECT_EQ(ui_records().back().text, "get_abra_group_config(), device did not return all parameters");
}

// The callbacks in CardUi are plain functions without a context argument, so what they see and
// what they answer passes through these variables. They must be set afresh before each popup call.
std::vector<std::string> menu_items;
int menu_answer;
const ColumnDialog *opened_dialog;
// Copies the menu's texts and returns the command prepared in menu_answer, as if the user had
// picked it; 0 means that nothing was chosen.
int answer_menu(UiWindow, const char *const *items, int count, int, int)
{
    menu_items.assign(items, items + count);
    return menu_answer;
}
// Notes which dialog was asked for and returns without opening the run, so no dialog traffic or
// control work follows.
int note_dialog(UiWindow, ColumnDialogRun *run)
{
    opened_dialog = run->dialog;
    return 2;
}

// The group popup reads the mode for its menu: a mode other than 1 or 2
// leaves "Edit Group Setup" alone in the menu; the second item reads the
// mode again and opens the members dialog of the mode it finds then.
TEST_F(CardModules, AbraGroupPopupMenuFollowsTheModeReadEachTime)
{
    static const CardUi ui = {answer_menu, note_dialog, nullptr, nullptr, nullptr};
    set_card_ui(&ui);
    const std::string mode = "value P.58.6.1.3.7.2 integer ";
    // Command 1025 is the first menu item and 1026 the second. The rule "integer 2 1" answers 2 to
    // the first read and 1 to the next: the menu is built for mode 2, but the dialog opened is the
    // one for mode 1. An empty fault leaves the group in the mode the simulator starts with.
    struct Case {
        const char *name;
        std::string fault;
        int command;
        std::vector<std::string> menu;
        const ColumnDialog *dialog;
    } cases[] = {
        {"mode 3", mode + "3", 1025, {"Edit Group Setup"}, &abra_group_function_dialog},
        {"mode 3, nothing chosen", mode + "3", 0, {"Edit Group Setup"}, nullptr},
        {"mode 2 then 1", mode + "2 1", 1026, {"Edit Group Setup", "Edit Group Conference Membership"},
         &abra_switch_dialog},
        {"mode 1", "", 1026, {"Edit Group Setup", "Edit Group Bridge Switch Configuration"}, &abra_switch_dialog},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(sim_set_faults(&sim, c.fault.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.fault}),
                  0);
        menu_items.clear();
        menu_answer = c.command;
        opened_dialog = nullptr;
        EXPECT_EQ(abra_group_popup(nullptr, entry(7, 1), "3, GP2", 0, 0), 0) << c.name;
        EXPECT_EQ(menu_items, c.menu) << c.name;
        EXPECT_EQ(opened_dialog, c.dialog) << c.name;
    }
    // Taken out again so that later cases do not reach this case's callbacks.
    set_card_ui(nullptr);
    sim_set_faults(&sim, {});
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

TEST_F(CardModules, Udtea6ModeChangeRebuildsAndPortDialogs)
{
    Card *udtea6 = card(8);
    sim_clear_log(&sim);
    // Slot 8 starts in mode 3, so the first call is no change. Mode 4 takes it from six ports to
    // four, each entry with the mode 4 popup.
    EXPECT_EQ(set_udtea6_mode(box, udtea6, 3), 0);
    EXPECT_TRUE(sim_log_brief(&sim, "SET").empty());
    EXPECT_EQ(set_udtea6_mode(box, udtea6, 4), 0);
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{"SET " + oid("61.1.1.2.8") + " INTEGER 4"}));
    ASSERT_EQ(count(udtea6->entries), 4);
    EXPECT_EQ(count(udtea6->entries->child), 1);
    EXPECT_EQ(udtea6->entries->popup, udtea6_m4_port_popup);

    // Mode 4 port: the baud rate check.
    PortDialogContext context = {};
    context.title = "4, Port-01";
    // Taken from the card after the rebuild: an entry pointer kept from before the mode change
    // would no longer be valid.
    context.entry = udtea6->entries;
    ColumnDialogRun run = column_dialog_port_run(&udtea6_m4_port_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(controls.texts[card_text_id(4)], "9600");
    // The values just outside 1 to 38400, then text that is no number and an empty field; all four
    // get the same message. 38400 itself is accepted afterwards.
    for (const char *bad : {"38401", "0", "abc", ""}) {
        ui_records_clear();
        controls.texts[card_text_id(4)] = bad;
        EXPECT_EQ(column_dialog_ok(&run, &view), DIALOG_STAY_OPEN) << bad;
        EXPECT_EQ(ui_records().back().text, "Baud rate range is 1 - 38400.  Please correct or cancel.");
    }
    controls.texts[card_text_id(4)] = "38400";
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{"SET " + oid("61.12.1.4.8.1") + " INTEGER 38400"}));

    // A mode change while the card restarts: the rebuild's read fails, the card stays empty.
    ui_records_clear();
    ASSERT_EQ(sim_set_faults(&sim, {"error P.61.1.1.2.8 genErr on=get"}), 0);
    EXPECT_EQ(set_udtea6_mode(box, udtea6, 2), 1);  // the first read fails already
    ASSERT_EQ(sim_set_faults(&sim, {}), 0);

    // The V.110 card's mode-1 dialog: position list by rate, SYNC rule.
    PortDialogContext v110 = {};
    v110.title = "6, Port-01";
    v110.entry = card(10)->entries;
    ColumnDialogRun m1 = column_dialog_port_run(&udtea6_port_dialog, box, &v110);
    ASSERT_EQ(column_dialog_open(&m1, &view), 0);
    EXPECT_EQ(controls.lists[card_text_id(7)].size(), 4u);  // 9.6K: 0, 2, 4, 6
    EXPECT_EQ(controls.enabled[card_radio_id(8, 1)], 1);
    // Value 1 in column 5 rules out column 8, so the handler both greys that button and clears it.
    choose(controls, {card_radio_id(5, 6), card_radio_id(5, 1)}, card_radio_id(5, 1));
    udtea6_port_dialog.command(&m1, &view, card_radio_id(5, 1), 0);
    EXPECT_EQ(controls.enabled[card_radio_id(8, 1)], 0);
    EXPECT_EQ(controls.checks[card_radio_id(8, 1)], 0);
    // The list index counts from 0 and the written value from 1, so index 5 goes out as 6. The new
    // rate shortens the position list from four choices to two; the refill drops the selection,
    // which the handler must restore, and no SET for column 7 is expected.
    controls.list_index[card_text_id(6)] = 5;  // 19.2K
    udtea6_port_dialog.command(&m1, &view, card_text_id(6), 1);
    EXPECT_EQ(controls.lists[card_text_id(7)].size(), 2u);
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&m1, &view), 1);
    EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{"SET " + oid("61.2.1.5.10.1") + " INTEGER 1",
                                                                     "SET " + oid("61.2.1.6.10.1") + " INTEGER 6"}));
}

TEST_F(CardModules, ResetSendersOfTheseCards)
{
    struct Row {
        int (*sender)(Box *, int, int);
        int slot;
        std::string object;
        int value;
    } rows[] = {
        {reset_qe1_card, 1, "21.20.1.5.1.1", 1}, {reset_qt1_card, 2, "22.17.1.5.2.1", 1},
        {reset_me1_card, 3, "2.20.1.5.3", 1},    {reset_mt1_card, 4, "3.17.1.5.4", 1},
        {reset_tdmoe_card, 5, "51.10.1.4.5", 1}, {reset_eca_card, 6, "56.4.1.2.6", 2},
        {reset_abra_card, 7, "58.3.1.2.7", 2},   {reset_udtea6_card, 8, "61.7.1.2.8", 2},
    };
    for (const Row &r : rows) {
        sim_clear_log(&sim);
        // The last argument, 1 or 0, makes no difference to the request: the same object and value
        // go out both times, and no message is recorded.
        EXPECT_EQ(r.sender(box, r.slot, 1), 0) << r.object;
        EXPECT_EQ(r.sender(box, r.slot, 0), 0) << r.object;
        std::string set = "SET " + oid(r.object) + " INTEGER " + std::to_string(r.value);
        EXPECT_EQ(sim_log_brief(&sim, "SET"), (std::vector<std::string>{set, set}));
    }
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

// --- Without a device --------------------------------------------------------------------

TEST(CardModuleTexts, IdleAndSncpDelayTexts)
{
    // Both parsers return 1 for a refused text. An empty text is accepted as 0 and a trailing
    // blank is ignored, while a stray letter is refused. The pairs -3 and -4, 99 and 100
    // (decimal), and FF and 100 (hex) sit on either side of the limits.
    struct Case {
        const char *text;
        int hex;  // 1 Idle, 0 SNCP Delay
        int refused;
        int32_t value;
    } cases[] = {
        {"FF", 1, 0, 255}, {"ff", 1, 0, 255}, {"7 ", 1, 0, 7},   {"", 1, 0, 0},    {"100", 1, 1, 0},
        {"g1", 1, 1, 0},   {"-1", 1, 1, 0},   {"-3", 0, 0, -3}, {"99", 0, 0, 99}, {"7 ", 0, 0, 7},
        {"", 0, 0, 0},     {"-4", 0, 1, 0},   {"100", 0, 1, 0}, {"5x", 0, 1, 0},
    };
    for (const Case &c : cases) {
        // A start value outside both ranges, so an accepted text that failed to store its result
        // would be noticed.
        int32_t value = 12345;
        int refused = c.hex ? parse_hex_or_empty(c.text, 0, 255, &value) : parse_decimal_or_empty(c.text, -3, 99, &value);
        EXPECT_EQ(refused, c.refused) << c.text;
        if (!c.refused) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(CardModuleTexts, PositionListByRate)
{
    // stored counts from 1 and positions from 0. With rate 5 and stored 5, the position is 4, the
    // third entry of 0, 2, 4, 6, so item 2 is selected. With rate 6 and stored 3, position 2 is
    // not in the list 0, 4, so the selection falls back to item 0.
    struct Case {
        int rate;
        std::vector<int> positions;
        int stored, selected;
    } cases[] = {
        {1, {0, 1, 2, 3, 4, 5, 6, 7}, 4, 3}, {4, {0, 1, 2, 3, 4, 5, 6, 7}, 8, 7}, {5, {0, 2, 4, 6}, 5, 2},
        {6, {0, 4}, 3, 0},                   {6, {0, 4}, 5, 1},                   {7, {0}, 1, 0},
        {9, {0}, 8, 0},
    };
    for (const Case &c : cases) {
        // Eight is the longest list, given by the low rates; the function fills the caller's array
        // and returns how many items it used.
        BindingChoice items[8];
        int selected = -1;
        int n = udtea6_position_list(c.rate, c.stored, items, &selected);
        std::vector<int> got;
        for (int i = 0; i < n; ++i)
            got.push_back(items[i].value - 1);
        EXPECT_EQ(got, c.positions) << c.rate;
        EXPECT_EQ(selected, c.selected) << c.rate;
    }
}

TEST(CardModuleTexts, BranchesByModel)
{
    // Only the model is set in an otherwise zeroed box, so the branch choice can depend on nothing
    // else. The same card sits under different branches by model: the Q-E1 table is 121 on 9505
    // and 21 on 3448.
    Box box = {};
    box.model = find_device_model(9505);
    EXPECT_EQ(udtea6_branch(&box), 160u);
    EXPECT_EQ(card_table_branch(&box, &tri_t1_config_dialog.table), 140u);
    EXPECT_EQ(card_table_branch(&box, &qe1_config_dialog.table), 121u);
    EXPECT_EQ(tdmoe_misc_dialog_of(&box)->read_mask, 1u << 1);
    box.model = find_device_model(3448);
    EXPECT_EQ(udtea6_branch(&box), 61u);
    EXPECT_EQ(card_table_branch(&box, &qe1_config_dialog.table), 21u);
    // 0xf << 1 sets bits 1 to 4, so four fields are read here, against the single bit 1 on model
    // 9505.
    EXPECT_EQ(tdmoe_misc_dialog_of(&box)->read_mask, 0xfu << 1);
    box.model = find_device_model(9550);
    EXPECT_EQ(udtea6_branch(&box), 61u);
}

}  // namespace

namespace {

// For cases that need their own profile or simulator arguments: the case calls start() itself
// before anything else. Unlike the first fixture it neither scans nor builds, so the card list is
// up to the case.
class CardModulesOwnSim : public ::testing::Test {
protected:
    void start(const char *profile, const std::vector<std::string> &args)
    {
        ui_records_clear();
        snmp_timing().work_timeout_us = 300000;
        snmp_timing().work_retries = 0;
        ASSERT_EQ(sim_start(&sim, profile, args), 0);
        DeviceConfig config = test_v1_config(sim.host);
        box = AM_New_Box(nullptr, &config);
        ASSERT_NE(box, nullptr);
        current_box = box;
        view = {&controls, get_check, set_check, fill_list, get_list_index, set_list_index, get_text, set_text,
                enable, nullptr};
    }
    void TearDown() override
    {
        current_box = nullptr;
        free_box(box);
        sim_stop(&sim);
        snmp_timing_defaults();
    }
    SimProcess sim;
    Box *box = nullptr;
    FakeControls controls;
    DialogView view;
};

TEST_F(CardModulesOwnSim, Udtea6ModeChangeWhileTheCardRestartsLeavesItEmpty)
{
    // A restart of 5000 ms is far longer than the 0.3 second timeout, so the reads that follow the
    // change still find the card restarting.
    start("am3440-cards", {"--param", "udtea6_reset_ms=5000", "--param", "card_error_ms=5000"});
    ASSERT_EQ(am3440_rescan_cards(box), 0);
    Card *udtea6 = nullptr;
    for (Card *c = box->cards; c; c = c->next)
        if (c->slot == 8)
            udtea6 = c;
    ASSERT_NE(udtea6, nullptr);
    ASSERT_EQ(build_udtea6_entries(box, udtea6), 0);
    // The result is 0 because the mode itself was written; only the rebuild's read failed. That
    // shows in the empty list and the single message. In the earlier case, where the read before
    // the write failed, the same function returned 1.
    EXPECT_EQ(set_udtea6_mode(box, udtea6, 2), 0);
    EXPECT_EQ(udtea6->entries, nullptr);
    ASSERT_EQ(ui_records().size(), 1u);
    EXPECT_NE(ui_records()[0].text.find("Rescan device"), std::string::npos) << ui_records()[0].text;

    // A card reset: its configuration answers an error-status meanwhile.
    ui_records_clear();
    Card *eca = nullptr;
    for (Card *c = box->cards; c; c = c->next)
        if (c->slot == 6)
            eca = c;
    // Built before the reset, as the dialog needs an entry and the card answers errors once it
    // restarts. The reset sends its SET and leaves the tree alone, so the entry is still there
    // when open fails.
    ASSERT_EQ(build_eca_entries(box, eca), 0);
    EXPECT_EQ(reset_eca_card(box, 6, 1), 0);
    PortDialogContext context = {};
    context.title = "2, EP-01";
    context.entry = eca->entries;
    ColumnDialogRun run = column_dialog_port_run(&eca_mode_dialog, box, &context);
    EXPECT_EQ(column_dialog_open(&run, &view), 1);
    ASSERT_EQ(ui_records().size(), 1u);
    EXPECT_NE(ui_records()[0].text.find("Generic Error"), std::string::npos) << ui_records()[0].text;
}

// The Tri-T1 of the R9500I-VOD (branch 140): SNCP Delay is signed, Idle is
// editable and checked.
TEST_F(CardModulesOwnSim, TriT1SignedSncpDelayAndIdleOnR9500iVod)
{
    // Provides columns 3 to 18 for slot 3, port 1. Column 17 gets -3 to try the sign, column 11
    // gets 127, shown as 7f in hex, and the rest get 1.
    std::vector<std::string> args;
    for (int c = 3; c <= 18; ++c) {
        args.push_back("--object");
        args.push_back("P.140.1.1." + std::to_string(c) + ".3.1 integer " + (c == 17 ? "-3" : c == 11 ? "127" : "1") +
                       " rw");
    }
    start("r9500i-vod", args);
    static const CardType tri_t1_row = {149, 149, "Tri-T1", 1, 3, 1, 24, 0, build_tri_t1_entries, nullptr, 0, 0, 0, 0,
                                        reset_tri_t1_card};
    // This card is made by hand and never linked into the box, so free_box does not reach its
    // entries and the case has to free them itself at the end.
    Card card = {};
    card.slot = card.unit = 3;
    card.card_type = &tri_t1_row;
    HsEntry *port = add_card_port_entry(&card, 1, "Port-%02d", 1, tri_t1_port_popup, 1);
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(add_timeslot_entries(port, 0, 24), 0);
    PortDialogContext context = {};
    context.title = "3, Port-01";
    context.entry = port;
    ColumnDialogRun run = column_dialog_port_run(&tri_t1_config_dialog, box, &context);
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(controls.texts[card_text_id(17)], "-3");
    EXPECT_EQ(controls.texts[card_text_id(11)], "7f");
    EXPECT_EQ(controls.enabled[card_text_id(11)], 1);
    controls.texts[card_text_id(11)] = "-1";
    EXPECT_EQ(column_dialog_ok(&run, &view), DIALOG_STAY_OPEN);
    EXPECT_EQ(ui_records().back().text, "Idle invalid.  Range is 0 - FF.  Please correct or cancel.");
    // Idle is put right again before the delay is spoiled, so the second refusal can only come
    // from column 17.
    controls.texts[card_text_id(11)] = "7f";
    controls.texts[card_text_id(17)] = "-4";
    EXPECT_EQ(column_dialog_ok(&run, &view), DIALOG_STAY_OPEN);
    EXPECT_EQ(ui_records().back().text, "SNCP delay invalid.  Range is -3 to 99.  Please correct or cancel.");
    // An untouched -3 stays -3; Frame None rebuilds the port with ts0.
    controls.texts[card_text_id(17)] = "-3";
    // With everything else as it was read, column 3 is the only SET. Column 17's text -3 must
    // parse back to the -3 that was read, or it would be written as well. The rebuilt port has
    // ts00 and 24 more, 25 in all.
    choose(controls, {card_radio_id(3, 1), card_radio_id(3, 4)}, card_radio_id(3, 4));
    sim_clear_log(&sim);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(sim_log_brief(&sim, "SET"),
              (std::vector<std::string>{"SET 1.3.6.1.4.1.3399.9505.140.1.1.3.3.1 INTEGER 4"}));
    EXPECT_EQ(count(port->child), 25);
    free_hs_entries(card.entries);
}

}  // namespace

namespace {

std::vector<int> seen_enabled;
int seen_menu_calls;
// Keeps the enabled flags of the latest call only, while the counter covers every call.
int record_menu(UiWindow, const char *const *, const int *enabled, int count, int, int)
{
    ++seen_menu_calls;
    seen_enabled.assign(enabled, enabled + count);
    return 1026;  // the greyed item, as a stray command would
}

// Until its dialog is wired, "Edit Endpoint Information" is greyed and
// choosing it opens nothing.
TEST(CardModulePopups, EndpointInformationItemIsGreyedUntilWired)
{
    static const CardUi ui = {nullptr, nullptr, nullptr, nullptr, record_menu};
    set_card_ui(&ui);
    // A zeroed card and entry with no box or simulator behind them are enough, because both popups
    // get to their menu and end without talking to a device.
    Card card = {};
    HsEntry ts = {};
    ts.card = &card;
    ts.port = 101;
    ts.channel = 1;
    seen_menu_calls = 0;
    EXPECT_EQ(eca_timeslot_popup(nullptr, &ts, "2, EP-01, ts01", 0, 0), 0);
    EXPECT_EQ(udtea6_port_popup(nullptr, &ts, "6, Port-01", 0, 0), 0);
    EXPECT_EQ(seen_menu_calls, 2);
    // These are the flags of the second popup, as each call overwrites them: the first item
    // enabled, the second greyed. Both popups return 0 although the menu answered with the greyed
    // item's command.
    EXPECT_EQ(seen_enabled, (std::vector<int>{1, 0}));
    set_card_ui(nullptr);
}

}  // namespace
