// The TOG card against tarvo-sim over UDP (profile z9400e-tog): the tree the
// builders make from the probed positions (v1 and v3), the card mode, HO and
// LO granularity changes with their traps (nothing written on an unchanged
// OK, after a failed probe or for TU3), and the path dialogs' reads on
// opening, changed-only writes in ascending order and refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/o9400x/o9400x.h"
#include "backends/o9400x/o9400x_tog.h"
#include "backends/sdh/sdh.h"
#include "sdh/sdh_tog.h"
#include "sdh/tests/sdh_sim_fixture.h"

namespace {

using namespace sdh_test;

std::string labels(HsEntry *first)
{
    std::string out;
    for (HsEntry *e = first; e; e = e->next)
        out += (out.empty() ? "" : " ") + std::string(e->label);
    return out;
}
int count(HsEntry *e)
{
    int n = 0;
    for (; e; e = e->next)
        n++;
    return n;
}
HsEntry *nth(HsEntry *first, int n)
{
    while (first && --n > 0)
        first = first->next;
    return first;
}

class TogSim : public SdhSimTest {
protected:
    void open(int version = 1, const char *profile = "z9400e-tog") { SdhSimTest::open(profile, version); }
    ColumnDialogRun port_run(const ColumnDialog *d, HsEntry *e) { return SdhSimTest::port_run(d, e, "Trib3 AUG1-01"); }
    ColumnDialogRun card_run(const ColumnDialog *d, Card *c) { return SdhSimTest::card_run(d, c, "Trib5"); }
};

// Slot 3: positions 1 and 2, position 3 answers noSuchName (v1) or
// noSuchInstance (v3) and ends the building quietly. Slots 5/6: the PRTD
// pair is built once, from slot 5.
TEST_F(TogSim, TreeFromTheProbedPositions)
{
    for (int version : {1, 3}) {
        SCOPED_TRACE(version);
        open(version);
        Card *np = slot(3);
        ASSERT_STREQ("TOG-NP", np->name);
        EXPECT_EQ("AUG1-01 AUG1-02", labels(np->entries));
        EXPECT_EQ(tog_card_popup, sdh_popup_of(np));
        EXPECT_EQ(0, np->popup_unchecked);
        HsEntry *aug = np->entries;
        EXPECT_EQ(HO_AU3, aug->type);
        EXPECT_EQ(100, aug->port);
        EXPECT_EQ("AU3-01 AU3-02 AU3-03", labels(aug->child));
        HsEntry *tu12 = aug->child, *tu11 = tu12->next, *whole = tu11->next;
        EXPECT_EQ(21, count(tu12->child));
        EXPECT_EQ(28, count(tu11->child));
        EXPECT_EQ("AU3", labels(whole->child));
        HsEntry *leaf = nth(tu11->child, 28);
        EXPECT_STREQ("TU11-28", leaf->label);
        EXPECT_EQ(1, leaf->is_path);
        EXPECT_EQ(np->unit, leaf->slot);
        EXPECT_EQ(100, leaf->port);
        EXPECT_EQ(100, leaf->sub);
        EXPECT_EQ(1, leaf->aug);
        EXPECT_EQ(2, leaf->au);
        EXPECT_EQ(28, leaf->channel);
        EXPECT_EQ(ENDPOINT_TU11, leaf->type);
        EXPECT_EQ(tog_lo_path_popup, sdh_popup_of(leaf));
        EXPECT_EQ(1, leaf->popup_unchecked);
        EXPECT_EQ(100, whole->child->channel);

        Card *prtd = slot(5);
        EXPECT_EQ("AUG1-01 AUG1-02 AUG1-03 AUG1-04", labels(prtd->entries));
        EXPECT_STREQ("VC4", prtd->entries->child->label);
        EXPECT_EQ(ENDPOINT_VC4, prtd->entries->child->type);
        EXPECT_EQ("AU4-01 AU4-02 AU4-03", labels(prtd->entries->next->child));
        EXPECT_EQ(nullptr, slot(6)->entries);
        EXPECT_TRUE(ui_records().empty()) << ui_messages();
        close();
    }
}

TEST_F(TogSim, SonetNamesAndNoCardPopup)
{
    open(1, "d9400u-zoz");
    Card *tog = slot(4);
    ASSERT_STREQ("TOG-NP", tog->name);
    EXPECT_EQ(nullptr, sdh_popup_of(tog));
    EXPECT_EQ("STS3-01 STS3-02 STS3-03 STS3-04", labels(tog->entries));
    EXPECT_EQ("STS1-01 STS1-02 STS1-03", labels(tog->entries->child));
    EXPECT_STREQ("VT2-01", tog->entries->child->child->label);
    EXPECT_STREQ("VT15-01", tog->entries->child->next->child->label);
    // Dialog 220 under SONET: STS3C and STS3 only.
    ColumnDialogRun run = port_run(&tog_ho_granularity_dialog, tog->entries);
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ("STS3C", controls.texts[sdh_radio_id(3, 2)]);
    EXPECT_EQ("STS3", controls.texts[sdh_radio_id(3, 3)]);
    EXPECT_EQ(0, controls.shown[sdh_radio_id(3, 4)]);
    EXPECT_EQ(1, controls.checks[sdh_radio_id(3, 3)]);
    EXPECT_EQ(1, controls.enabled[sdh_radio_id(3, 2)]);
}

TEST_F(TogSim, HoButtonRules)
{
    struct Case {
        int sdh, current, button, shown, enabled;
    } cases[] = {
        {1, HO_AU3, 0, 1, 0}, {1, HO_AU3, 1, 1, 1},    {1, HO_AU3, 2, 1, 0},    {1, HO_VC4, 0, 1, 1},
        {1, HO_VC4, 1, 1, 0}, {1, HO_AU4_TUG3, 2, 1, 1}, {0, HO_AU3, 0, 1, 1}, {0, HO_AU3, 2, 0, 0},
    };
    for (const Case &c : cases) {
        int shown = -1, enabled = -1;
        tog_ho_button_state(c.sdh, c.current, c.button, &shown, &enabled);
        EXPECT_EQ(c.shown, shown) << c.sdh << " " << c.current << " " << c.button;
        EXPECT_EQ(c.enabled, enabled) << c.sdh << " " << c.current << " " << c.button;
    }
    // The LO chooser's third button is a whole AU3 only under AU3-3.
    EXPECT_EQ(LO_AU3, tog_lo_from_chooser(HO_AU3, LO_AU3));
    EXPECT_EQ(0, tog_lo_from_chooser(HO_AU4_TUG3, LO_TU3));
    EXPECT_EQ(0, tog_lo_from_chooser(HO_AU4_TUG3, LO_AU3));
    EXPECT_EQ(LO_TU11, tog_lo_from_chooser(HO_AU4_TUG3, LO_TU11));
}

// Card mode: OK unchanged writes nothing (also on the VC4 card), a failed
// probe opens nothing; AU3 -> AU4/VC4 writes 4, 5, 5, 5 to every position in
// order and rebuilds three AU4 nodes of 21 TU12 each.
TEST_F(TogSim, CardModeWritesOnlyARealChange)
{
    open();
    Card *prtd = slot(5);
    ColumnDialogRun run = card_run(&tog_mode_dialog, prtd);
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ(1, controls.checks[sdh_radio_id(3, 4)]);  // position 1 is VC4
    EXPECT_EQ(2, column_dialog_ok(&run, &view));
    EXPECT_TRUE(sets().empty());

    sim_set_faults(&sim, {"error P.10.2.1.3.5.1 genErr count=1"});
    ColumnDialogRun failed = card_run(&tog_mode_dialog, prtd);
    EXPECT_EQ(1, column_dialog_open(&failed, &view));
    EXPECT_EQ(1u, ui_records().size()) << ui_messages();
    ui_records_clear();
    sim_set_faults(&sim, {});

    Card *np = slot(3);
    controls = {};
    ColumnDialogRun au3 = card_run(&tog_mode_dialog, np);
    ASSERT_EQ(0, column_dialog_open(&au3, &view));
    EXPECT_EQ(1, controls.checks[sdh_radio_id(3, 3)]);
    controls.checks[sdh_radio_id(3, 3)] = 0;
    controls.checks[sdh_radio_id(3, 4)] = 1;
    sim_clear_log(&sim);
    EXPECT_EQ(1, column_dialog_ok(&au3, &view));
    std::vector<std::string> expect;
    for (int pos : {1, 2})
        for (int c = 3; c <= 6; c++)
            expect.push_back(set_line("10.2.1." + std::to_string(c) + ".3." + std::to_string(pos), c == 3 ? 4 : 5));
    EXPECT_EQ(expect, sets());
    EXPECT_EQ("AU4-01 AU4-02 AU4-03", labels(np->entries->child));
    EXPECT_EQ(21, count(np->entries->next->child->next->child));
    EXPECT_EQ(std::vector<Card *>{np}, replaced);
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

// HO position: mapped -> notice 147, no dialog; under AU3 mode only AU3-3 is
// usable; on an AU4-TUG3 position VC4 writes 2, 6, 6, 6 and leaves one VC4.
TEST_F(TogSim, HoGranularityChange)
{
    open();
    HsEntry *aug = slot(5)->entries->next;  // AU4-TUG3
    tree_clear = 0;
    static const CardUi first_item = {[](UiWindow, const char *const *, int, int, int) { return POPUP_FIRST_COMMAND; },
                                      nullptr, nullptr, nullptr, nullptr};
    set_card_ui(&first_item);
    EXPECT_EQ(0, tog_aug_popup(nullptr, aug, "Trib5 AUG1-02", 0, 0));
    set_card_ui(nullptr);
    EXPECT_EQ(std::vector<std::string>{"147 Trib5 AUG1-02"}, notices);
    tree_clear = 1;

    ColumnDialogRun au3 = port_run(&tog_ho_granularity_dialog, slot(3)->entries);
    ASSERT_EQ(0, column_dialog_open(&au3, &view));
    EXPECT_EQ(0, controls.enabled[sdh_radio_id(3, 2)]);
    EXPECT_EQ(1, controls.enabled[sdh_radio_id(3, 3)]);
    EXPECT_NE(std::string::npos, controls.texts[IDC_SDH_NOTE].find("right clicking on the card"));
    controls.checks[sdh_radio_id(3, 3)] = 0;
    controls.checks[sdh_radio_id(3, 2)] = 1;  // disabled: no choice
    EXPECT_EQ(2, column_dialog_ok(&au3, &view));
    EXPECT_TRUE(sets().empty());

    controls = {};
    ColumnDialogRun run = port_run(&tog_ho_granularity_dialog, aug);
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ(1, controls.checks[sdh_radio_id(3, 4)]);
    EXPECT_EQ("AU4-TUG3", controls.texts[sdh_radio_id(3, 4)]);
    EXPECT_EQ(2, column_dialog_ok(&run, &view));  // unchanged
    controls.checks[sdh_radio_id(3, 4)] = 0;
    controls.checks[sdh_radio_id(3, 2)] = 1;
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    EXPECT_EQ((std::vector<std::string>{set_line("10.2.1.3.5.2", 2), set_line("10.2.1.4.5.2", 6),
                                        set_line("10.2.1.5.5.2", 6), set_line("10.2.1.6.5.2", 6)}),
              sets());
    EXPECT_EQ("VC4", labels(aug->child));
    EXPECT_EQ(HO_VC4, aug->type);
}

// LO change through chooser 149: column au + 3 only; TU3 under AU4-TUG3 and
// an unchanged answer write nothing; a refused SET leaves the subtree.
TEST_F(TogSim, LoGranularityChange)
{
    open();
    HsEntry *au4 = slot(5)->entries->next->child->next->next;  // AU4-03, whole AU3 (3) on the device
    chooser_code = LO_TU3;  // the chooser's third button under AU4-TUG3
    EXPECT_EQ(0, tog_lo_granularity_change(box, nullptr, au4, "t"));
    ASSERT_EQ(1u, choosers.size());
    EXPECT_EQ(HO_AU4_TUG3, choosers[0].mode_out);
    EXPECT_EQ(1u, choosers[0].option);  // the TOG carries no TU3: the chooser shows it disabled
    EXPECT_EQ(LO_AU3, choosers[0].code_in);
    EXPECT_TRUE(sets().empty());

    HsEntry *au3 = slot(3)->entries->next->child;  // AU3-01 of position 2, TU12
    chooser_code = LO_TU12;
    EXPECT_EQ(0, tog_lo_granularity_change(box, nullptr, au3, "t"));
    EXPECT_TRUE(sets().empty());

    chooser_code = LO_TU11;
    EXPECT_EQ(1, tog_lo_granularity_change(box, nullptr, au3, "t"));
    EXPECT_EQ(std::vector<std::string>{set_line("10.2.1.4.3.2", 4)}, sets());
    EXPECT_EQ(28, count(au3->child));
    EXPECT_STREQ("TU11-01", au3->child->label);

    // The LO overhead dialog of the rebuilt node is bounded by 28.
    ColumnDialogRun lo = port_run(&tog_lo_overhead_dialog, nth(au3->child, 5));
    ASSERT_EQ(0, column_dialog_open(&lo, &view));
    EXPECT_EQ("TU11-", controls.texts[IDC_TOG_KIND]);
    controls.texts[IDC_SDH_THROUGH] = "29";
    EXPECT_EQ(DIALOG_STAY_OPEN, column_dialog_ok(&lo, &view));
    EXPECT_NE(std::string::npos, ui_messages().find("Invalid copy range.  Limit is 1 - 28."));
    ui_records_clear();

    sim_clear_log(&sim);
    sim_set_faults(&sim, {"error P.10.2.1.4.3.2 genErr on=set"});
    chooser_code = LO_AU3;
    EXPECT_EQ(1, tog_lo_granularity_change(box, nullptr, au3, "t"));
    EXPECT_EQ(28, count(au3->child));
    EXPECT_EQ(LO_TU11, au3->type);
    EXPECT_EQ(1u, ui_records().size()) << ui_messages();
}

// 235 on TU12-05: range 5..5 after "TU12-", 1..21 accepted, 22 refused;
// expected and tx labels written over the range, changed columns only, in
// ascending order; the received label shown.
TEST_F(TogSim, LoOverheadCopyRange)
{
    open();
    HsEntry *tu12 = slot(3)->entries->child;
    HsEntry *leaf = nth(tu12->child, 5);
    ColumnDialogRun run = port_run(&tog_lo_overhead_dialog, leaf);
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ("TU12-", controls.texts[IDC_TOG_KIND]);
    EXPECT_EQ("5", controls.texts[IDC_SDH_FROM]);
    EXPECT_EQ("5", controls.texts[IDC_SDH_THROUGH]);
    EXPECT_EQ("5 (Extended Signal Label)", controls.texts[IDC_TRACE_RX_LABEL]);
    EXPECT_EQ(8u, controls.lists[IDC_TRACE_EXP_LABEL].size());
    EXPECT_EQ(2, controls.list_index[IDC_TRACE_EXP_LABEL]);
    controls.texts[IDC_SDH_THROUGH] = "22";
    EXPECT_EQ(DIALOG_STAY_OPEN, column_dialog_ok(&run, &view));
    EXPECT_NE(std::string::npos, ui_messages().find("Invalid copy range.  Limit is 1 - 21."));
    EXPECT_TRUE(sets().empty());
    ui_records_clear();

    // Channel 2 already carries the new expected label: only its tx label.
    ASSERT_EQ(0, my_snmp_set_int(box->set_session, box->oid,
                                 box_oid(box, 10, 10, 2, 1, 5, 3, 1, 1, 2), 4));
    sim_clear_log(&sim);
    controls.texts[IDC_SDH_FROM] = "1";
    controls.texts[IDC_SDH_THROUGH] = "3";
    controls.list_index[IDC_TRACE_EXP_LABEL] = 4;
    controls.list_index[IDC_TRACE_TX_LABEL] = 6;
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    EXPECT_EQ((std::vector<std::string>{set_line("10.10.2.1.5.3.1.1.1", 4), set_line("10.10.2.1.6.3.1.1.1", 6),
                                        set_line("10.10.2.1.6.3.1.1.2", 6), set_line("10.10.2.1.5.3.1.1.3", 4),
                                        set_line("10.10.2.1.6.3.1.1.3", 6)}),
              sets());
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

// 234 on AU3-02: range 1..3 over the three AU3 paths; a refused path stops
// the loop with the sts1 message.
TEST_F(TogSim, HoOverheadCopyRange)
{
    open();
    HsEntry *au3 = slot(3)->entries->child->next;
    ColumnDialogRun run = port_run(&tog_ho_overhead_dialog, au3);
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ("AU3", controls.texts[IDC_TOG_KIND]);
    EXPECT_EQ("2", controls.texts[IDC_SDH_FROM]);
    EXPECT_EQ(256u, controls.lists[IDC_TRACE_TX_LABEL].size());
    EXPECT_EQ("FE (Test signal)", controls.texts[IDC_TRACE_RX_LABEL]);
    controls.texts[IDC_SDH_FROM] = "1";
    controls.texts[IDC_SDH_THROUGH] = "3";
    controls.list_index[IDC_TRACE_EXP_LABEL] = 4;
    sim_set_faults(&sim, {"error P.10.10.1.1.4.3.1.3 genErr on=set"});
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    EXPECT_EQ((std::vector<std::string>{set_line("10.10.1.1.4.3.1.1", 4), set_line("10.10.1.1.4.3.1.2", 4),
                                        set_line("10.10.1.1.4.3.1.3", 4)}),
              sets());
    EXPECT_NE(std::string::npos, ui_messages().find("Failure applying settings to sts1-3.  Aborting."));
}

// E1 frame Off writes only the frame column; the dependent controls disable
// the other pairs; T1 frame 2 checks nothing and OK keeps it.
TEST_F(TogSim, TributaryConfig)
{
    open();
    HsEntry *e1 = slot(3)->entries->child->child;  // TU12-01
    ColumnDialogRun run = port_run(&tog_e1_config_dialog, e1);
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ("01", controls.texts[IDC_SDH_FROM]);
    EXPECT_EQ("TU12-", controls.texts[IDC_TOG_KIND]);
    EXPECT_EQ(1, controls.checks[sdh_radio_id(5, 2)]);
    EXPECT_EQ(1, controls.enabled[sdh_radio_id(6, 1)]);
    controls.checks[sdh_radio_id(5, 2)] = 0;
    controls.checks[sdh_radio_id(5, 1)] = 1;
    controls.checks[sdh_radio_id(8, 1)] = 0;
    controls.checks[sdh_radio_id(8, 2)] = 1;  // changed too, but frame Off writes the frame only
    tog_e1_update_controls(&run, &view);
    EXPECT_EQ(0, controls.enabled[sdh_radio_id(6, 1)]);
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    EXPECT_EQ(std::vector<std::string>{set_line("10.5.2.1.5.3.1.1.1", 1)}, sets());

    controls = {};
    sim_clear_log(&sim);
    HsEntry *t1 = slot(3)->entries->child->next->child;  // TU11-01, frame 2 on the device
    ColumnDialogRun t = port_run(&tog_t1_config_dialog, t1);
    ASSERT_EQ(0, column_dialog_open(&t, &view));
    EXPECT_EQ(0, controls.checks[sdh_radio_id(5, 1)] + controls.checks[sdh_radio_id(5, 3)] +
                     controls.checks[sdh_radio_id(5, 4)]);
    controls.checks[sdh_radio_id(9, 1)] = 0;
    controls.checks[sdh_radio_id(9, 2)] = 1;
    EXPECT_EQ(1, column_dialog_ok(&t, &view));
    EXPECT_EQ(std::vector<std::string>{set_line("10.5.2.1.9.3.1.2.1", 2)}, sets());
}

// 236 stays open after a failed SET and writes nothing when unchanged; 237
// writes one SET per changed group in order and names the path on failure.
TEST_F(TogSim, Ds3E3AndPdhEnable)
{
    open();
    HsEntry *whole = slot(3)->entries->child->next->next->child;  // the AU3 leaf of AU3-03
    ColumnDialogRun run = port_run(&tog_ds3e3_enable_dialog, whole);
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    EXPECT_EQ(1, controls.checks[sdh_radio_id(4, 1)]);
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    EXPECT_TRUE(sets().empty());
    controls.checks[sdh_radio_id(4, 1)] = 0;
    controls.checks[sdh_radio_id(4, 3)] = 1;
    sim_set_faults(&sim, {"error P.10.9.1.4 genErr on=set count=1"});
    EXPECT_EQ(DIALOG_STAY_OPEN, column_dialog_ok(&run, &view));
    EXPECT_NE(std::string::npos, ui_messages().find("Failure applying settings to STS1/AU3-3."));
    ui_records_clear();
    EXPECT_EQ(1, column_dialog_ok(&run, &view));
    EXPECT_EQ(set_line("10.9.1.4.3.1.3", 3), sets().back());

    controls = {};
    sim_clear_log(&sim);
    HsEntry *tu12 = slot(3)->entries->child;
    ColumnDialogRun pdh = port_run(&tog_pdh_enable_dialog, tu12);
    ASSERT_EQ(0, column_dialog_open(&pdh, &view));
    EXPECT_EQ("TUG2", controls.texts[IDC_TOG_GROUP]);
    for (int g : {2, 5, 6}) {
        controls.checks[sdh_radio_id(g, 1)] = 0;
        controls.checks[sdh_radio_id(g, 2)] = 1;
    }
    sim_set_faults(&sim, {"error P.10.5.1.1.5.3.1.1.6 genErr on=set"});
    EXPECT_EQ(1, column_dialog_ok(&pdh, &view));
    EXPECT_EQ((std::vector<std::string>{set_line("10.5.1.1.5.3.1.1.2", 2), set_line("10.5.1.1.5.3.1.1.5", 2),
                                        set_line("10.5.1.1.5.3.1.1.6", 2)}),
              sets());
    EXPECT_NE(std::string::npos, ui_messages().find("Failure applying settings to AU3-01."));
}

// The popups' items by node type; the reset sender and the reader of P.10.11.1.
TEST_F(TogSim, PopupsResetAndCrossConnects)
{
    open();
    static std::vector<std::vector<std::string>> menus;
    menus.clear();
    static const CardUi ui = {[](UiWindow, const char *const *items, int n, int, int) {
                                  menus.emplace_back(items, items + n);
                                  return 0;
                              },
                              nullptr, nullptr, [](UiWindow, const char *, HsEntry *) { return 2; }, nullptr};
    set_card_ui(&ui);
    HsEntry *aug = slot(3)->entries;
    tog_au3_popup(nullptr, aug->child, "t", 0, 0);
    tog_au3_popup(nullptr, aug->child->next->next, "t", 0, 0);
    tog_lo_path_popup(nullptr, aug->child->child, "t", 0, 0);
    tog_lo_path_popup(nullptr, aug->child->next->next->child, "t", 0, 0);
    // The HO position's single item comes as a menu too; nothing chosen, nothing opens.
    EXPECT_EQ(0, tog_aug_popup(nullptr, aug, "t", 0, 0));
    set_card_ui(nullptr);
    ASSERT_EQ(5u, menus.size());
    EXPECT_EQ((std::vector<std::string>{"HO-Path Granularity Setup"}), menus[4]);
    EXPECT_EQ((std::vector<std::string>{"LO-Path Granularity Setup", "HO-Path/STS-Path Overhead Setup",
                                        "E1/T1 Enable Setup"}),
              menus[0]);
    EXPECT_EQ((std::vector<std::string>{"LO-Path Granularity Setup", "HO-Path/STS-Path Overhead Setup"}), menus[1]);
    EXPECT_EQ((std::vector<std::string>{"LO-Path/VT-Path Overhead Setup", "E1/T1 Config Setup",
                                        "Set Endpoint Information"}),
              menus[2]);
    EXPECT_EQ((std::vector<std::string>{"DS3/E3 Enable Setup", "Set Endpoint Information"}), menus[3]);

    ASSERT_EQ(0, slot(3)->card_type->reset(box, 3, 1));
    ASSERT_EQ(0, slot(3)->card_type->reset(box, 3, 0));
    EXPECT_EQ((std::vector<std::string>{set_line("10.14.1.2.3", 2), set_line("10.14.1.2.3", 2)}), sets());

    // A cross-connect between two TU12 paths of the card, read back by its reader.
    HsEntry *a = aug->child->child, *b = aug->next->child->child;
    ASSERT_EQ(0, box->model->ops->set_map_entries(box, b, a, XC_BIDIRECTIONAL, 1)) << ui_messages();
    a->xc_read = 0;
    EXPECT_EQ(SDH_XC_READ_OK, slot(3)->card_type->xc_reader(box, a));
    EXPECT_EQ(1, a->xc_read);
    EXPECT_EQ(1, hs_entry_mapped(a));
    EXPECT_EQ(slot(3)->unit, a->peer[0]);
    EXPECT_EQ(2, a->peer[3]);

    // A granularity write drops the position's cross-connects on the device.
    chooser_code = LO_TU11;
    tree_clear = 1;
    ASSERT_EQ(1, tog_lo_granularity_change(box, nullptr, aug->child, "t"));
    HsEntry *b2 = aug->next->child->child;
    b2->xc_read = 0;
    EXPECT_EQ(SDH_XC_READ_OK, slot(3)->card_type->xc_reader(box, b2));
    EXPECT_EQ(0, hs_entry_mapped(b2));
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

}  // namespace
