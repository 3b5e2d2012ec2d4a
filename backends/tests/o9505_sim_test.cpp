// The R9500I-VOD backend against tarvo-sim over UDP: an open at each
// controller firmware (V2.4.1, V2.7.1, V2.8.1) with Get Controllers' exact
// requests, the capabilities, the scan's card list, every tree built and
// every cross-connect read; a path map through the "processing" answer
// (3 x 99 then done; 200 x 99 refused as "processing") on the fake clock
// with the exact varbinds in the request log; a DS0 map onto the overhead
// card read back from its row; the SFTP protocol write checked by the
// device's own decipherment; the active alarm summary; and the I/O cards'
// card and port popups, the data ports' popups opening their dialogs on
// the family's rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "backends/families.h"
#include "backends/o9505/o9505.h"
#include "cards/card_modules.h"
#include "cards/data_port_cards.h"
#include "cards/dbra_card.h"
#include "cards/tdmoe_card.h"
#include "cards/tests/fake_dialog_view.h"
#include "cards/voice_cards.h"
#include "core/box.h"
#include "core/clock.h"
#include "core/models.h"
#include "core/tests/snmp_test_support.h"
#include "core/transfer_cipher.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"
#include "transfer/transfer_logic.h"

namespace {

// Delays requested through the sleep hook, in call order. record_sleep returns at once, so polling
// loops run without real waiting and a test can check both the number and the length of the waits.
std::vector<unsigned> slept;
void record_sleep(unsigned ms) { slept.push_back(ms); }
// Everything written through edit_text_writer since the last open(). Pieces are appended, so tests
// compare the whole output in one string however many calls produced it.
std::string edit_text;
void record_edit(UiWindow, const char *text) { edit_text += text; }

// Holds one simulator process and one box at a time. A test that calls open() again must first
// clear current_box, free the box, null it and stop the simulator, since open() overwrites both;
// TearDown does the same for the last pair.
class O9505Sim : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros need it; a failed one leaves only this helper. The
    // per-run recordings are cleared here, so each open() in a test starts its counts from
    // nothing.
    void open(const char *profile, std::vector<std::string> args = {})
    {
        core_test_snmp_startup();
        ui_records_clear();
        // With no retries a request is sent once, which lets tests compare the simulator's log
        // exactly, and a missing answer fails after 400 ms.
        snmp_timing().work_timeout_us = 400000;
        snmp_timing().work_retries = 0;
        snmp_timing().probe_timeout_us = 400000;
        snmp_timing().probe_retries = 0;
        slept.clear();
        set_sleep_hook(record_sleep);
        edit_text.clear();
        edit_text_writer = record_edit;
        transfer_password_cipher = encrypt_transfer_password;
        // The simulator has to be running before the config is made, because sim.host is taken
        // from it.
        ASSERT_EQ(0, sim_start(&sim, profile, args));
        DeviceConfig config = test_v1_config(sim.host);
        box = AM_New_Box(nullptr, &config);
        ASSERT_NE(nullptr, box);
        current_box = box;
        // Joins the box's base OID with dots and no leading dot, so 1, 3, 6 would give "1.3.6";
        // tests add "." and a suffix. Cleared first because a test may open several boxes.
        P.clear();
        for (int i = 0; i < box->oid_base_len; i++)
            P += (i ? "." : "") + std::to_string(box->oid[i]);
        // Drops whatever was logged while the box was created, so the log starts with the test's
        // own requests.
        sim_clear_log(&sim);
    }
    // current_box is cleared before the box it points to is freed. After a test that closed its
    // box by hand, this runs with a null box and an already stopped simulator, so free_box and
    // sim_stop must both accept that.
    void TearDown() override
    {
        current_box = nullptr;
        free_box(box);
        sim_stop(&sim);
        snmp_timing_defaults();
        set_sleep_hook(nullptr);
        edit_text_writer = nullptr;
    }
    // The order matters: controllers first, then the card scan, then each card's tree from the
    // scanned list. Card types with no builder are passed over and keep no tree from here.
    void scan_and_build()
    {
        ASSERT_EQ(0, box->model->ops->get_controllers(box)) << ui_messages();
        ASSERT_EQ(0, box->model->ops->rescan_cards(box)) << ui_messages();
        for (Card *c = box->cards; c; c = c->next)
            if (c->card_type->builder)
                ASSERT_EQ(0, c->card_type->builder(box, c)) << c->name << ui_messages();
    }
    // Walks siblings by next and goes down through child, depth first. An entry with children is
    // not itself collected: A with children B and C, followed by sibling D, gives B, C, D.
    static void leaves(HsEntry *e, std::vector<HsEntry *> *out)
    {
        for (; e; e = e->next) {
            if (e->child)
                leaves(e->child, out);
            else
                out->push_back(e);
        }
    }
    // Returns how many reader calls were made, so a caller can tell that something was read at
    // all.
    int read_all()
    {
        int calls = 0;
        for (Card *c = box->cards; c; c = c->next) {
            if (!c->card_type->xc_reader)
                continue;
            std::vector<HsEntry *> all;
            leaves(c->entries, &all);
            // The flag is tested just before each call, not when the leaves are gathered, so an
            // entry marked as read by an earlier call is not requested again.
            for (HsEntry *e : all)
                if (!e->xc_read) {
                    EXPECT_EQ(0, c->card_type->xc_reader(box, e)) << c->name << " " << e->label;
                    calls++;
                }
        }
        return calls;
    }
    // Gives the first match in scan order, which matters for names that occur more than once, such
    // as XCU or empty; null when there is none.
    Card *card(const char *name)
    {
        for (Card *c = box->cards; c; c = c->next)
            if (std::string(c->name) == name)
                return c;
        return nullptr;
    }
    // Only leaves flagged is_path are considered. Null covers both a missing card and a card with
    // no such path, so callers assert on the result.
    HsEntry *leaf_of_type(const char *name, int type)
    {
        std::vector<HsEntry *> all;
        if (Card *c = card(name))
            leaves(c->entries, &all);
        for (HsEntry *e : all)
            if (e->is_path && e->type == type)
                return e;
        return nullptr;
    }
    // Formats each card as name@slot/unit in list order: "STM1-NP@1/3" is slot 1, unit 3.
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (Card *c = box->cards; c; c = c->next)
            out.push_back(std::string(c->name) + "@" + std::to_string(c->slot) + "/" + std::to_string(c->unit));
        return out;
    }

    SimProcess sim;
    Box *box = nullptr;
    std::string P;
};

TEST_F(O9505Sim, OpenAtEachFirmwareBuildsEveryTreeAndReadsEveryCrossConnect)
{
    // Expected results per firmware. Only V2.8.1 has the encrypted password and the network
    // setting, and only V2.4.1 keeps use_putty2014 at the 1 that every box starts with.
    struct Case {
        const char *profile, *version;
        int sftp, encrypted, network, putty2014;
    };
    const Case cases[] = {{"r9500i-vod-v241", "V2.4.1", 1, 0, 0, 1},
                          {"r9500i-vod-v271", "V2.7.1", 1, 0, 0, 0},
                          {"r9500i-vod", "V2.8.1", 1, 1, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.profile);
        open(c.profile);
        ASSERT_EQ(&o9505_ops, box->model->ops);
        EXPECT_EQ(1, box->use_putty2014);  // until the version is read
        ASSERT_EQ(0, box->model->ops->get_controllers(box)) << ui_messages();
        std::vector<std::string> gets;
        // The whole list is compared in order, so an extra, missing or reordered GET fails the
        // test.
        for (const char *s : {"1.7.1.1.0", "1.7.1.4.0", "1.7.3.1.2.1", "1.7.3.1.2.2", "1.5.2.1.0", "1.2.1.1.0",
                              "1.3.1.0", "1.7.1.3.0"})
            gets.push_back("GET " + P + "." + s);
        EXPECT_EQ(gets, sim_log_brief(&sim, "GET"));
        EXPECT_STREQ(c.version, box->version_text);
        EXPECT_EQ(c.sftp, box->cap_sftp);
        EXPECT_EQ(c.encrypted, box->cap_encrypted_password);
        EXPECT_EQ(c.network, box->cap_xcu_config_with_network);
        EXPECT_EQ(c.putty2014, box->use_putty2014);

        scan_and_build();
        // This is the scan's own order, not slot order: DS1_View in slot 26 comes before DS0_View
        // in slot 24.
        EXPECT_EQ((std::vector<std::string>{"STM1-NP@1/3", "E1-NP@2/4", "empty@3/5", "empty@4/6", "XCU@1/1",
                                            "XCU@2/2", "DS1_View@26/11", "DS0_View@24/24", "Q-E1@11/11",
                                            "GSHDSL-2@12/12", "OCU/DP@13/13", "LS-Optical@14/14", "empty@15/15",
                                            "empty@16/16", "IB@21/21", "OH@23/23"}),
                  names());
        // Guards against a pass in which no entry was offered to a reader.
        EXPECT_GT(read_all(), 0);
        EXPECT_EQ("", ui_messages());
        current_box = nullptr;
        free_box(box);
        box = nullptr;
        sim_stop(&sim);
    }
}

TEST_F(O9505Sim, PathMapWaitsThroughProcessingAndGivesUpAfter200Reads)
{
    // The first three status reads answer 99 and the fourth answers 1.
    open("r9500i-vod", {"--param", "xc_processing=3"});
    scan_and_build();
    HsEntry *e1 = leaf_of_type("E1-NP", 5);
    HsEntry *stm = leaf_of_type("STM1-NP", 5);
    ASSERT_NE(nullptr, e1);
    ASSERT_NE(nullptr, stm);
    sim_clear_log(&sim);
    ASSERT_EQ(0, o9505_set_map_entries(box, stm, e1, XC_BIDIRECTIONAL, 1)) << ui_messages();
    // One wait of 1000 ms follows each 99. The list is not cleared after the scan, so this also
    // requires that opening and scanning never slept.
    EXPECT_EQ((std::vector<unsigned>{1000, 1000, 1000}), slept);
    std::vector<std::string> sets = sim_log_brief(&sim, "SET");
    // Seventeen writes, of which the first and the last are pinned: column 1 gets 5 and column 17
    // gets 2.
    ASSERT_EQ(17u, sets.size());
    EXPECT_EQ("SET " + P + ".1.5.1.1.1.0 INTEGER 5", sets[0]);
    EXPECT_EQ("SET " + P + ".1.5.1.1.17.0 INTEGER 2", sets[16]);
    EXPECT_EQ(4u, sim_log_brief(&sim, "GET").size());  // 99, 99, 99, 1

    // Both ends read back as mapped to each other.
    e1->xc_read = stm->xc_read = 0;
    // The flags were cleared just above, so the 1 expected in e1 has to come from this read. Each
    // end's peer[0] must then hold the other end's slot.
    o9505_read_e1_xc(box, e1);
    o9505_read_stm_xc(box, stm);
    EXPECT_EQ(1, e1->xc_read);
    EXPECT_EQ(stm->slot, e1->peer[0]);
    EXPECT_EQ(e1->slot, stm->peer[0]);
    EXPECT_EQ("", ui_messages());
    current_box = nullptr;
    free_box(box);
    box = nullptr;
    sim_stop(&sim);

    // 100000 is far beyond the limit of 200 reads, so the operation never leaves "processing".
    open("r9500i-vod", {"--param", "xc_processing=100000"});
    scan_and_build();
    e1 = leaf_of_type("E1-NP", 5);
    stm = leaf_of_type("STM1-NP", 5);
    sim_clear_log(&sim);
    EXPECT_EQ(1, o9505_clear_map_entries(box, stm, 1));
    // One fewer than the reads, because there is no wait after the last one: 200 reads have 199
    // gaps.
    EXPECT_EQ(199u, slept.size());
    EXPECT_EQ(200u, sim_log_brief(&sim, "GET").size());
    EXPECT_NE(std::string::npos, ui_messages().find("cross-connect operation: \"processing\"")) << ui_messages();
}

TEST_F(O9505Sim, Ds0MapOntoTheOverheadCardReadsBackFromItsRow)
{
    open("r9500i-vod");
    scan_and_build();
    Card *oh = card("OH");
    ASSERT_NE(nullptr, oh);
    // Entries are reached by position, the third entry and then its fourth child; the label checks
    // show when the builder's order has changed.
    HsEntry *e2 = oh->entries->next->next;
    ASSERT_STREQ("E2", e2->label);
    HsEntry *x2p2 = e2->child->next->next->next;
    ASSERT_STREQ("X2P2", x2p2->label);
    sim_clear_log(&sim);
    // 23 is the slot the scan lists for OH and 11 that of Q-E1; the read-back below must find 11
    // in peer[0].
    ASSERT_EQ(0, o9505_set_map_entry_raw(box, 23, 35, 4, 11, 1, 1, CHANNEL_DATA, 1, 0)) << ui_messages();
    // A find() result of 0 means the text starts with this prefix, so no write may land outside
    // that table.
    for (const std::string &s : sim_log_brief(&sim, "SET"))
        EXPECT_EQ(0u, s.find("SET " + P + ".1.5.2.13.")) << s;
    x2p2->xc_read = 0;
    EXPECT_EQ(0, o9505_LS_get_xc(box, x2p2));
    EXPECT_EQ(1, x2p2->xc_read);
    EXPECT_EQ(11, x2p2->peer[0]);
    EXPECT_EQ("", ui_messages());
}

TEST_F(O9505Sim, SftpPasswordReachesTheDeviceAsItsFirmwareWants)
{
    for (const char *profile : {"r9500i-vod", "r9500i-vod-v241"}) {
        for (const char *password : {"tarvo", "wrong"}) {
            SCOPED_TRACE(std::string(profile) + " " + password);
            // With no transfer time the job is already over at the first poll, so one poll gives
            // the final state.
            open(profile, {"--param", "transfer_ms=0"});
            // Must come before the protocol write: it reads the version that decides whether the
            // password is to be encrypted.
            ASSERT_EQ(0, box->model->ops->get_controllers(box));
            ASSERT_EQ(0, o9505_set_transfer_protocol(box, 1, "backup", password)) << ui_messages();
            ASSERT_EQ(0, o9505_start_file_transfer(box, 2, "127.0.0.1", "cfg.bin", 1, 0)) << ui_messages();
            int state = -1, percent = 0;
            const char *text = o9505_poll_file_transfer(box, &state, &percent);
            ASSERT_NE(nullptr, text);
            // A wrong password is not noticed by the write or the start, which both return 0; it
            // shows only in the polled state and text.
            const bool right = std::string(password) == "tarvo";
            EXPECT_EQ(right ? TRANSFER_DONE : TRANSFER_FAILED, state) << text;
            if (!right)
                EXPECT_STREQ("O9500ptn processing: unable-to-reach-server", text);
            current_box = nullptr;
            free_box(box);
            box = nullptr;
            sim_stop(&sim);
        }
    }
}

TEST_F(O9505Sim, ActiveAlarmSummary)
{
    open("r9500i-vod", {"--param", "caas_ms=0"});
    EXPECT_EQ(0, o9505_get_alarm_summary(box, nullptr)) << ui_messages();
    EXPECT_EQ("=== 3 active alarms ===\r\n"
              "  1: Trib1, LOS 2026-12-19 05:00:01 critical \r\n"
              "  2: Trib2, AIS 2026-12-19 05:00:02 major \r\n"
              "  3: Slot11, LOF 2026-12-19 05:00:03 minor \r\n",
              edit_text);
    EXPECT_EQ("", ui_messages());
    current_box = nullptr;
    free_box(box);
    box = nullptr;
    sim_stop(&sim);

    open("r9500i-vod", {"--param", "caas_stuck=1"});
    // Collection failure is reported as text in the edit window while the call still returns 0.
    // Five waits are made before it gives up.
    EXPECT_EQ(0, o9505_get_alarm_summary(box, nullptr));
    EXPECT_EQ("Active alarm collection failed (code 4).\r\n", edit_text);
    EXPECT_EQ(5u, slept.size());
    current_box = nullptr;
    free_box(box);
    box = nullptr;
    sim_stop(&sim);

    open("r9500i-vod", {"--param", "caas_ms=0", "--param", "caas_gap=2"});
    EXPECT_EQ(0, o9505_get_alarm_summary(box, nullptr));
    // The header still announces 3 alarms, but output stops after the first row because the second
    // is incomplete; the error goes to the message records instead of the edit text.
    EXPECT_EQ("=== 3 active alarms ===\r\n  1: Trib1, LOS 2026-12-19 05:00:01 critical \r\n", edit_text);
    EXPECT_EQ("show_error: get_caas_summary(), device did not return all parameters\n", ui_messages());
}

// The scan gives the family's I/O cards the card popups of the O9500R and
// the builder their port popups.
TEST_F(O9505Sim, IoCardsCarryTheirCardAndPortPopups)
{
    open("r9500i-vod-io");
    scan_and_build();
    // A null port_popup, as for 8DBRA, means the card's first entry must have no popup.
    struct Case {
        const char *name;
        CardPopup card_popup;
        EntryPopup port_popup;
    } cases[] = {
        {"8-EM", em_card_popup, em_port_popup},     {"12FXS", fxs_card_popup, fxs_port_popup},
        {"12FXO", fxo_card_popup, fxo_port_popup},  {"Magneto", mag_card_popup, mag_port_popup},
        {"8DBRA", dbra_card_popup, nullptr},
    };
    for (const Case &c : cases) {
        Card *io = card(c.name);
        ASSERT_NE(nullptr, io) << c.name;
        EXPECT_EQ(c.card_popup, io->popup) << c.name;
        ASSERT_NE(nullptr, io->entries) << c.name;
        EXPECT_EQ(c.port_popup, io->entries->popup) << c.name;
    }
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

// The TDMoE card (no simulated row) takes its popup from the same table.
TEST(O9505Family, CardPopupsAreTheO9500RSix)
{
    struct Case {
        uint8_t code;
        CardPopup popup;
    } cases[] = {{108, em_card_popup}, {111, fxs_card_popup},   {112, fxo_card_popup},
                 {116, mag_card_popup}, {151, tdmoe_card_popup}, {152, dbra_card_popup}};
    for (const Case &c : cases) {
        CardPopup found = nullptr;
        // The table ends at a row with code 0. The loop does not stop at a match, so a later row
        // with the same code would win.
        for (const SdhCardPopupRow *r = o9505_family.card_popups; r && r->code; r++)
            if (r->code == c.code)
                found = r->popup;
        // The cast prints the code as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(c.popup, found) << int(c.code);
    }
}

FakeControls popup_controls;
std::vector<std::string> popup_menu;
// Stands for the user's action in the open dialog. Each case must set it before calling the popup,
// since open_click_ok calls it without a check.
void (*popup_user)(FakeControls &) = nullptr;
int first_item(UiWindow, const char *const *items, int count, int, int)
{
    popup_menu.assign(items, items + count);
    return POPUP_FIRST_COMMAND;
}
// Plays a whole dialog session in one call: fresh controls, open, the user's change, then OK. The
// change has to come after opening, which fills the controls, and is skipped if opening fails.
int open_click_ok(UiWindow, ColumnDialogRun *run)
{
    popup_controls = {};
    DialogView view = fake_dialog_view(&popup_controls);
    if (column_dialog_open(run, &view))
        return 2;
    popup_user(popup_controls);
    return column_dialog_ok(run, &view);
}

// Right-clicking an OCU/DP or LS-Optical port opens its dialog (214 from
// the menu's first item, 174 at once) on the family's rows, and OK writes
// the one changed column.
TEST_F(O9505Sim, DataPortPopupsOpenTheirDialogs)
{
    open("r9500i-vod");
    scan_and_build();
    static const CardUi ui = {first_item, open_click_ok, nullptr, nullptr, nullptr};
    set_card_ui(&ui);
    struct Case {
        const char *card;
        EntryPopup popup;
        void (*user)(FakeControls &);
        std::vector<std::string> menu;
        std::string set;
    } cases[] = {
        {"OCU/DP", ocudp_port_popup, [](FakeControls &c) { c.list_index[card_text_id(3)] = 1; },
         {"Edit Port Configuration", "Edit Endpoint Information"}, "118.1.1.3.13.1 INTEGER 2"},
        {"LS-Optical", ls_optical_port_popup,
         [](FakeControls &c) { choose(c, {card_radio_id(6, 1), card_radio_id(6, 2)}, card_radio_id(6, 2)); },
         {}, "131.1.1.6.14.1 INTEGER 2"},
    };
    for (const Case &c : cases) {
        HsEntry *port = card(c.card) ? card(c.card)->entries : nullptr;
        ASSERT_NE(nullptr, port) << c.card;
        ASSERT_EQ(c.popup, port->popup) << c.card;
        popup_menu.clear();
        popup_user = c.user;
        sim_clear_log(&sim);
        EXPECT_EQ(1, port->popup(nullptr, port, "Slot13, Port-01", 0, 0)) << c.card << ui_messages();
        // The menu was cleared before the popup ran, so the empty list expected for LS-Optical
        // proves that no menu was shown.
        EXPECT_EQ(c.menu, popup_menu) << c.card;
        EXPECT_EQ(std::vector<std::string>{"SET " + P + "." + c.set}, sim_log_brief(&sim, "SET")) << c.card;
    }
    // Removes the fake interface so that later tests in the same process don't run with it.
    set_card_ui(nullptr);
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

}  // namespace
