// The AM3440 backend end to end against tarvo-sim over UDP: open the device,
// read controllers and cards, build every tree, read the whole DS0 map, map
// and unmap a run of voice ports onto E1 timeslots and read both ends back,
// store and activate, with the simulator's request log checked for the
// exact varbinds of each command group. Also the 1:N multicast legs, device
// refusals, file transfer, resets, and Debian's snmpwalk as an outside check.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "backends/am3440/am3440.h"
#include "cards/card_framework.h"
#include "backends/families.h"
#include "core/box.h"
#include "core/clock.h"
#include "core/models.h"
#include "core/tests/snmp_test_support.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"
#include "backends/tests/sim_family_fixture.h"

namespace {

// Both are written without a leading dot, as the simulator's request log prints names. The
// snmpwalk checks add the dot themselves, because -On prints one.
const char P_A[] = "1.3.6.1.4.1.823.3448";
const char P_C[] = "1.3.6.1.4.1.4249.1.2.3443";

// Every test opens a simulated device first and then works on the inherited box and sim.
// Expectations are made on three records: the entries held in the box, the simulator's request log
// and the recorded UI messages. The last two keep growing, so a test clears them before any step
// whose exact requests or messages it counts.
class Am3440Sim : public SimFamilyTest {
protected:
    void open(const char *profile, std::vector<std::string> args = {})
    {
        open_sim(profile, args);
        // A fatal assertion inside a called function ends that function alone, so without this
        // check the next line would go on to use box after a failed open.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(&am3440_ops, box->model->ops);
    }
    // The device-open chain's steps that reach the device.
    void scan_and_build()
    {
        // The controllers are read first because that sets box->displayed_map, the map number the
        // DS0 reads depend on; with it at 0 a read is refused before any request is sent. The
        // trees come last since they hang on the cards the scan lists.
        ASSERT_EQ(0, box->model->ops->get_controllers(box));
        ASSERT_EQ(0, box->model->ops->rescan_cards(box));
        build();
    }
    // Returns null when the list has no such slot. Most callers dereference the result at once, so
    // they must ask for slots the opened profile has, after a successful scan.
    Card *card_in(int slot)
    {
        for (Card *c = box->cards; c; c = c->next)
            if (c->slot == slot)
                return c;
        return nullptr;
    }
    // Finds one DS0 endpoint in a tree that is one or two levels deep. A top entry without
    // children is itself the endpoint; one with children is just a port, so its timeslots are
    // compared instead. A missing card gives an empty walk and null.
    HsEntry *entry(int slot, int port, int ts)
    {
        Card *c = card_in(slot);
        for (HsEntry *top = c ? c->entries : nullptr; top; top = top->next) {
            if (!top->child && top->port == port && top->channel == ts)
                return top;
            for (HsEntry *e = top->child; e; e = e->next)
                if (e->port == port && e->channel == ts)
                    return e;
        }
        return nullptr;
    }
    // Reads every unread DS0 endpoint as the lists do; the number of requests.
    int read_all()
    {
        // Entries with xc_read set are skipped, so a second call costs nothing unless a test has
        // set the flag back to 0. A failed read is reported and still counted, and the walk goes
        // on to the next entry.
        int requests = 0;
        for (Card *c = box->cards; c; c = c->next) {
            if (!c->card_type->xc_reader)
                continue;
            for (HsEntry *top = c->entries; top; top = top->next) {
                // One loop serves both tree shapes: with children it walks the siblings, without
                // them it visits the top entry once and the step expression then ends it with
                // null.
                for (HsEntry *e = top->child ? top->child : top; e; e = top->child ? e->next : nullptr) {
                    if (!e->xc_read) {
                        EXPECT_EQ(0, c->card_type->xc_reader(box, e)) << c->name << " " << e->label;
                        requests++;
                    }
                }
            }
        }
        return requests;
    }
    // Gives an endpoint's stored far end as "kind slot.port.channel", so one string comparison
    // covers all four values. "2 5.1.1" is kind 2 with its peer at slot 5, port 1, channel 1, and
    // "1 255.255.255" is an unmapped endpoint. An entry not yet read gets the prefix "unread ", so
    // stale values cannot match an expectation by accident.
    std::string peer(int slot, int port, int ts)
    {
        HsEntry *e = entry(slot, port, ts);
        if (!e)
            return "no entry";
        char text[64];
        snprintf(text, sizeof text, "%s%d %d.%d.%d", e->xc_read ? "" : "unread ", e->ds0_kind, e->peer[EP_SLOT],
                 e->peer[EP_PORT], e->peer[EP_CHANNEL]);
        return text;
    }
};

// Builds the text the log gives for one SET in the map command group: group_set(P_A, 4, 1) is "SET
// 1.3.6.1.4.1.823.3448.1.8.4.4.0 INTEGER 1". It is compared as plain text, so the spacing and the
// type word have to match the log's.
std::string group_set(const char *p, int column, long value)
{
    return std::string("SET ") + p + ".1.8.4." + std::to_string(column) + ".0 INTEGER " + std::to_string(value);
}

// One long scenario in which each stage builds on the one before: the unmap removes what the map
// stage wrote, and the last check for no messages needs the mismatch message cleared after the
// scan.
TEST_F(Am3440Sim, OpenScanBuildReadMapUnmapStoreActivate)
{
    // Keeping the store busy for 900 ms is what makes the later check for at least two status
    // reads meaningful.
    open("am3440-a", {"--param", "store_busy_ms=900"});
    scan_and_build();
    EXPECT_EQ(1u, box->controller1);
    EXPECT_EQ(2u, box->controller2);
    EXPECT_STREQ("AC", box->psu1_text);
    EXPECT_STREQ("DC-100w", box->psu2_text);
    EXPECT_EQ(0, box->multicast_1n);
    EXPECT_EQ(1, box->displayed_map);

    // 16 slots and the in-band card; the qFXS registered as qFXO is listed.
    int cards = 0;
    for (Card *c = box->cards; c; c = c->next)
        cards++;
    EXPECT_EQ(17, cards);
    EXPECT_STREQ("Tri-E1", card_in(2)->name);
    EXPECT_STREQ("empty", card_in(4)->name);
    EXPECT_STREQ("IB", card_in(17)->name);
    EXPECT_STREQ("X.21", card_in(13)->name);  // sDTE with interface 3
    EXPECT_EQ(17, card_in(17)->position);
    // Asserted rather than expected, because the next line indexes the first record and an empty
    // list must stop the test here.
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("Installed cards do not match registered cards in slot:\n11, \nPlease exit and correct this "
              "mismatch using the AM3440-A\nterminal/telnet console.",
              ui_records()[0].text);
    ui_records_clear();
    // The lambda runs on the spot and counts the top entries, which are the card's ports. A card
    // without a tree counts as 0 and fails the comparison.
    EXPECT_EQ(4, card_in(11)->entries ? [&] {
        int n = 0;
        for (HsEntry *p = card_in(11)->entries; p; p = p->next)
            n++;
        return n;
    }() : 0);  // LS-Optical reports 4 ports

    // The whole DS0 map as the device holds it.
    int requests = read_all();
    // A floor rather than an exact count: it shows the walk found real endpoints, so that the
    // checks below do not rest on an empty tree.
    EXPECT_GT(requests, 50);
    EXPECT_TRUE(ui_records().empty());
    // Each mapping is checked from both ends. For i = 3, timeslot 3 of Tri-E1 port 1 must name
    // 5.3.1, and FXS port 3 must name 2.1.3.
    for (int i = 1; i <= 4; i++) {
        EXPECT_EQ("2 5." + std::to_string(i) + ".1", peer(2, 1, i));
        EXPECT_EQ("2 2.1." + std::to_string(i), peer(5, i, 1));
    }
    EXPECT_EQ("1 255.255.255", peer(2, 1, 5));
    EXPECT_EQ("1 1.4.1", peer(17, 254, 1));  // the in-band channel, asked for at port 254
    for (int t = 1; t <= 6; t++)
        EXPECT_EQ("1 1.1." + std::to_string(t), peer(3, 254, t));  // mT1 has no port level
    EXPECT_EQ("1 255.255.255", peer(3, 254, 7));
    EXPECT_EQ("1 1.2.8", peer(8, 1, 8));
    EXPECT_EQ("1 255.255.255", peer(8, 1, 9));

    // Map FXS ports 5..8 onto Tri-E1 port 3 timeslots 1..4, two-way: what the
    // map editor sends for a run of 4 (the E1 run is the target).
    sim_clear_log(&sim);
    // The source 5.5.1 is passed before the target 2.3.1, the opposite of the order in which the
    // request below carries them.
    ASSERT_EQ(0, box->model->ops->set_map_entry_raw(box, 5, 5, 1, 2, 3, 1, CHANNEL_VOICE, 4, 0));
    // Columns 2 to 4 hold the target 2.3.1, column 5 the run length 4 and columns 7 to 9 the
    // source 5.5.1. Column 10 comes last and is 3 here, while the unmap below sends 1. The vectors
    // are compared in order, so a reordered request fails too.
    std::vector<std::string> want = {group_set(P_A, 1, 1), group_set(P_A, 2, 2), group_set(P_A, 3, 3),
                                     group_set(P_A, 4, 1), group_set(P_A, 5, 4), group_set(P_A, 6, 2),
                                     group_set(P_A, 7, 5), group_set(P_A, 8, 5), group_set(P_A, 9, 1),
                                     group_set(P_A, 10, 3)};
    EXPECT_EQ(want, sets());
    EXPECT_EQ(std::vector<std::string>{std::string("GET ") + P_A + ".1.8.4.11.0"}, sim_log_brief(&sim, "GET"));
    std::vector<SimLogEntry> log = sim_log(&sim);
    // The log has one entry per varbind, not per packet: ten SETs and the single GET of column 11
    // that follows them. Entries that travelled in the same PDU share a seq.
    ASSERT_EQ(11u, log.size());
    for (int i = 1; i < 10; i++)
        EXPECT_EQ(log[0].seq, log[i].seq);  // one PDU
    EXPECT_EQ("private", log[0].security);

    // Both ends read back.
    for (int i = 0; i < 4; i++) {
        // Both ends must be marked unread, since read_all skips entries whose flag is set and the
        // comparison has to rest on fresh answers from the device.
        entry(2, 3, 1 + i)->xc_read = 0;
        entry(5, 5 + i, 1)->xc_read = 0;
    }
    read_all();
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ("2 5." + std::to_string(5 + i) + ".1", peer(2, 3, 1 + i));
        EXPECT_EQ("2 2.3." + std::to_string(1 + i), peer(5, 5 + i, 1));
    }
    // The neighbours just past the run, timeslot 5 and FXS port 9, must stay unmapped; a run one
    // too long would show here.
    EXPECT_EQ("1 255.255.255", peer(2, 3, 5));
    EXPECT_EQ("1 255.255.255", peer(5, 9, 1));

    // Unmap the E1 run: both ends go.
    sim_clear_log(&sim);
    // Only the E1 end is named, and the request therefore has no columns 6 to 9. The device frees
    // the FXS ends itself, which the read-back below confirms.
    ASSERT_EQ(0, box->model->ops->clear_map_entry_raw(box, 2, 3, 1, 4));
    want = {group_set(P_A, 1, 1), group_set(P_A, 2, 2), group_set(P_A, 3, 3),
            group_set(P_A, 4, 1), group_set(P_A, 5, 4), group_set(P_A, 10, 1)};
    EXPECT_EQ(want, sets());
    for (int i = 0; i < 4; i++) {
        entry(2, 3, 1 + i)->xc_read = 0;
        entry(5, 5 + i, 1)->xc_read = 0;
    }
    read_all();
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ("1 255.255.255", peer(2, 3, 1 + i));
        EXPECT_EQ("1 255.255.255", peer(5, 5 + i, 1));
    }

    // Store: the device is busy a while, then done.
    sim_clear_log(&sim);
    ASSERT_EQ(0, box->model->ops->store_map(box, 1));
    EXPECT_EQ(std::vector<std::string>{std::string("SET ") + P_A + ".1.3.1.0 INTEGER 1"}, sets());
    EXPECT_GE(sim_log_brief(&sim, "GET").size(), 2u);  // at least one busy answer

    // Activate map 2; the device then reports it as the active map.
    sim_clear_log(&sim);
    // activate_map takes its map number from this field, not from an argument.
    box->active_map = 2;
    ASSERT_EQ(0, box->model->ops->activate_map(box));
    EXPECT_EQ(std::vector<std::string>{std::string("SET ") + P_A + ".1.8.1.0 INTEGER 2"}, sets());
    // displayed_map follows what the device reports, so the controllers have to be read again
    // before it can show 2.
    ASSERT_EQ(0, box->model->ops->get_controllers(box));
    EXPECT_EQ(2, box->displayed_map);
    EXPECT_TRUE(ui_records().empty());
}

TEST_F(Am3440Sim, RefusalsCarryTheDevicesReason)
{
    open("am3440-a");
    scan_and_build();
    // Each case breaks one rule of the device. The second, for example, asks for 2 timeslots from
    // 31 on, so it would need timeslot 32 of an E1. The third names port 4 of a card whose ports
    // end at 3.
    struct Case {
        uint8_t src[3], dst[3], count;
        const char *reason;
    } cases[] = {
        {{5, 1, 1}, {2, 2, 1}, 1, "Time slot is not IDLE!"},           // FXS port 1 is mapped
        {{5, 9, 1}, {2, 3, 31}, 2, "Time slot (TARGET slot/port) is out of range!"},
        {{5, 9, 1}, {2, 4, 1}, 1, "TARGET port not exist!"},
        {{4, 1, 1}, {2, 3, 1}, 1, "SOURCE port not exist!"},           // an empty slot
        {{2, 3, 1}, {17, 254, 1}, 2, "Only 1 time slot can be mapped to IN-BAND!"},
    };
    for (const Case &c : cases) {
        // Clearing inside the loop drops the scan's mismatch message the first time and the
        // previous refusal after that, so exactly one record must come from the call under test.
        ui_records_clear();
        EXPECT_EQ(1, am3440_set_map_entry_raw(box, c.src[0], c.src[1], c.src[2], c.dst[0], c.dst[1], c.dst[2],
                                              CHANNEL_DATA, c.count, 0))
            << c.reason;
        ASSERT_EQ(1u, ui_records().size()) << c.reason;
        EXPECT_EQ(std::string("The AM3440-A at ") + sim.host +
                      " reported an error for the current\n  map operation: \"" + c.reason + "\"",
                  ui_records()[0].text);
    }
}

TEST_F(Am3440Sim, MulticastTwoWayIsTwoLegs)
{
    open("am3440-c");
    scan_and_build();
    EXPECT_EQ(1, box->multicast_1n);
    EXPECT_STREQ("AM3440-C", box->model->name);
    read_all();
    // One leg each way from the profile.
    EXPECT_EQ("2 3.1.1", peer(1, 1, 1));
    EXPECT_EQ("2 1.1.1", peer(3, 1, 1));

    sim_clear_log(&sim);
    // The first leg: FXS ports 3..4 feed Tri-E1 port 2 ts 1..2; only the target gets rows.
    ASSERT_EQ(0, am3440_set_map_entry_raw(box, 3, 3, 1, 1, 2, 1, CHANNEL_VOICE, 2, 0));
    // Just the first pair of the run is read again. At this point the target names its source
    // while the source still reads unmapped, unlike on the AM3440-A, where one request filled both
    // ends.
    entry(1, 2, 1)->xc_read = entry(3, 3, 1)->xc_read = 0;
    read_all();
    EXPECT_EQ("2 3.3.1", peer(1, 2, 1));
    EXPECT_EQ("1 255.255.255", peer(3, 3, 1));
    // The reverse leg, as a second request with the ends swapped.
    ASSERT_EQ(0, am3440_set_map_entry_raw(box, 1, 2, 1, 3, 3, 1, CHANNEL_VOICE, 2, 1));
    std::vector<std::string> s = sets();
    // The log was last cleared before the first leg, so it holds two groups of ten SETs, with the
    // second starting at index 10. Column 2, the target slot, sits at offsets 1 and 11, and column
    // 7, the source slot, at 6 and 16; the values 1 and 3 change places between the legs.
    ASSERT_EQ(20u, s.size());
    EXPECT_EQ(group_set(P_C, 2, 1), s[1]);
    EXPECT_EQ(group_set(P_C, 7, 3), s[6]);
    EXPECT_EQ(group_set(P_C, 2, 3), s[11]);
    EXPECT_EQ(group_set(P_C, 7, 1), s[16]);
    entry(3, 3, 1)->xc_read = entry(3, 4, 1)->xc_read = 0;
    read_all();
    EXPECT_EQ("2 1.2.1", peer(3, 3, 1));
    EXPECT_EQ("2 1.2.2", peer(3, 4, 1));
    // Unmapping one leg leaves the other.
    ASSERT_EQ(0, am3440_clear_map_entry_raw(box, 1, 2, 1, 2));
    // The unmap named the E1 end, so that row must be empty, while the FXS row written by the
    // reverse leg must still name 1.2.1.
    entry(1, 2, 1)->xc_read = entry(3, 3, 1)->xc_read = 0;
    read_all();
    EXPECT_EQ("1 255.255.255", peer(1, 2, 1));
    EXPECT_EQ("2 1.2.1", peer(3, 3, 1));
}

TEST_F(Am3440Sim, StrictAgentReadsPortlessTimeslotsUnmapped)
{
    // Without the device's 254 -> 1 reading, a port-less card's rows are
    // never found: the reader depends on it.
    open("am3440-a", {"--param", "strict_254=1"});
    scan_and_build();
    // The reads themselves still succeed, as read_all expects 0 from each. A wrong port index
    // therefore shows up as an unmapped timeslot and not as an error, which is why the peers have
    // to be checked.
    read_all();
    EXPECT_EQ("1 255.255.255", peer(17, 254, 1));
    EXPECT_EQ("1 255.255.255", peer(3, 254, 1));
    EXPECT_EQ("2 5.1.1", peer(2, 1, 1));  // ported cards are not affected
}

TEST_F(Am3440Sim, TransferStartAndPoll)
{
    // The 800 ms transfer spans several of the 50 ms polls below, so the running state can be
    // observed before the end.
    open("am3440-b", {"--param", "transfer_ms=800", "--param", "tftp=0"});
    ASSERT_EQ(0, am3440_start_file_transfer(box, 2, "127.0.0.1", "am3440b.cfg", 23, 0));
    // Objects 3, 4 and 5 are sent twice. The first PDU has object 3 at 1; the second adds the
    // address and file name and sets object 3 to 23, the value given in the call.
    std::vector<std::string> want = {
        "SET 1.3.6.1.4.1.823.3442.1.12.3.0 INTEGER 1",  "SET 1.3.6.1.4.1.823.3442.1.12.4.0 INTEGER 32",
        "SET 1.3.6.1.4.1.823.3442.1.12.5.0 INTEGER 2",  "SET 1.3.6.1.4.1.823.3442.1.12.1.0 IPADDRESS 127.0.0.1",
        "SET 1.3.6.1.4.1.823.3442.1.12.2.0 STRING \"am3440b.cfg\"",
        "SET 1.3.6.1.4.1.823.3442.1.12.3.0 INTEGER 23", "SET 1.3.6.1.4.1.823.3442.1.12.4.0 INTEGER 32",
        "SET 1.3.6.1.4.1.823.3442.1.12.5.0 INTEGER 2"};
    EXPECT_EQ(want, sets());
    std::vector<SimLogEntry> log = sim_log(&sim);
    ASSERT_EQ(8u, log.size());
    EXPECT_NE(log[0].seq, log[3].seq);  // two PDUs

    // The state starts as running so that the loop is entered, and the percentage starts at -1 so
    // that the final 100 must have come from a poll.
    int state = TRANSFER_RUNNING, percent = -1, polls = 0;
    const char *text = nullptr;
    bool saw_running = false;
    // At most 100 polls with 50 ms between them, about five seconds, so a transfer that never ends
    // fails the checks below instead of hanging the test.
    while (state == TRANSFER_RUNNING && polls++ < 100) {
        text = am3440_poll_file_transfer(box, &state, &percent);
        ASSERT_NE(nullptr, text);
        if (state == TRANSFER_RUNNING)
            saw_running = true;
        else
            break;
        tarvo_sleep_ms(50);
    }
    // A device that reported the end at the very first poll would otherwise pass without the
    // running branch having been exercised.
    EXPECT_TRUE(saw_running);
    EXPECT_EQ(TRANSFER_DONE, state);
    EXPECT_STREQ("AM3440 Status: ok", text);
    EXPECT_EQ(100, percent);
}

TEST_F(Am3440Sim, SystemResetSilenceThenCardsComeBack)
{
    open("am3440-b", {"--param", "reset_silence_ms=600", "--param", "card_reset_ms=300"});
    const char *text = nullptr;
    // The result is 1 for a working card, 0 while it is initializing and -1 when the device does
    // not answer; the text goes with it.
    ASSERT_EQ(1, am3440_get_card_state(box, 2, &text));
    EXPECT_STREQ("working", text);
    ASSERT_EQ(0, am3440_reset_system(box, 1));
    EXPECT_EQ(std::vector<std::string>{"SET 1.3.6.1.4.1.823.3442.1.3.5.0 INTEGER 6"}, sets());
    EXPECT_EQ(-1, am3440_get_card_state(box, 2, &text));
    EXPECT_STREQ("no response", text);
    // The device answers again, first with the card initializing.
    int rc = -1;
    // There is no sleep here because a request that gets no answer already waits out its own
    // timeout. The limit of 60 tries keeps a device that stays silent from blocking the test.
    for (int i = 0; i < 60 && rc == -1; i++)
        rc = am3440_get_card_state(box, 2, &text);
    ASSERT_NE(-1, rc);
    // Up to 60 waits of 50 ms allow 3 seconds for a card reset that takes 300 ms.
    for (int i = 0; i < 60 && rc != 1; i++) {
        tarvo_sleep_ms(50);
        rc = am3440_get_card_state(box, 2, &text);
    }
    EXPECT_EQ(1, rc);
    EXPECT_EQ(1, am3440_get_sync_status(box, &text));
    EXPECT_EQ(0, am3440_get_redundant_controller(box));  // the -B profile has one controller
    EXPECT_EQ(1, am3440_get_working_controller(box));
    // The silence came back as -1 and a text only; polling during a reset must not raise messages.
    EXPECT_TRUE(ui_records().empty());
}

TEST_F(Am3440Sim, CardResetAndSwitches)
{
    // Three seconds keep the card initializing long enough for the state read right after the
    // reset to see it.
    open("am3440-a", {"--param", "card_reset_ms=3000"});
    scan_and_build();
    sim_clear_log(&sim);
    for (const UiRecord &r : ui_records())
        EXPECT_NE(std::string::npos, r.text.find("Installed cards do not match")) << r.text;
    ui_records_clear();
    ASSERT_EQ(0, card_in(5)->card_type->reset(box, 5, 1));  // FXS
    // The last number of the object is the slot, 5.
    EXPECT_EQ(std::vector<std::string>{std::string("SET ") + P_A + ".13.6.1.3.5 INTEGER 1"}, sets());
    const char *text = nullptr;
    EXPECT_EQ(0, am3440_get_card_state(box, 5, &text));
    EXPECT_STREQ("initializing", text);

    // Before each read the variable holds the opposite of the expected value, here 0 against 1, so
    // a getter that returned 0 without writing it would be caught.
    uint8_t on = 0;
    ASSERT_EQ(0, am3440_get_telnet_enabled(box, &on));
    EXPECT_EQ(1, on);
    ASSERT_EQ(0, am3440_set_telnet_enabled(box, 0));
    ASSERT_EQ(0, am3440_get_telnet_enabled(box, &on));
    EXPECT_EQ(0, on);
    ASSERT_EQ(0, am3440_set_ssh_enabled(box, 1));
    ASSERT_EQ(0, am3440_get_ssh_enabled(box, &on));
    EXPECT_EQ(1, on);

    char info[64];
    ASSERT_EQ(0, am3440_get_mainboard_firmware_info(box, info, sizeof info));
    EXPECT_STREQ("V5.10.02", info);
    ASSERT_EQ(0, am3440_get_card_firmware_info(box, 2, info, sizeof info));
    EXPECT_STREQ("Tri-E1 card, firmware V1.00", info);
    EXPECT_TRUE(ui_records().empty());
}

TEST_F(Am3440Sim, EveryCardResetSenderReachesItsObject)
{
    // The reset senders' objects against the device's: a wrong branch,
    // column or index would answer noSuchName, a wrong value wrongValue.
    open("am3440-a", {"--param", "card_reset_ms=100"});
    scan_and_build();
    ui_records_clear();
    int senders = 0;
    for (Card *c = box->cards; c; c = c->next) {
        // Card types without a reset function are skipped; the floor of 10 senders below keeps the
        // loop from passing with hardly anything tested.
        if (!c->card_type->reset)
            continue;
        for (int cold = 0; cold <= 1; cold++)
            EXPECT_EQ(0, c->card_type->reset(box, c->slot, cold)) << c->name;
        senders++;
    }
    EXPECT_GE(senders, 10);
    EXPECT_TRUE(ui_records().empty()) << (ui_records().empty() ? "" : ui_records()[0].text);
}

TEST_F(Am3440Sim, StoreThatNeverFinishesIsNotReportedAsStored)
{
    // Ten simulated minutes of busy time far outlast the polls, so every status read finds the
    // store unfinished.
    open("am3440-b", {"--param", "store_busy_ms=600000"});
    set_sleep_hook([](unsigned) {});  // the 240 polls without their 500 ms waits
    // An expectation and not an assertion, so that a failure still reaches the next line: a fatal
    // return here would leave the hook in place for later tests.
    EXPECT_EQ(1, am3440_store_map(box, 1));
    set_sleep_hook(nullptr);
    // One SET to start the store and one GET for each poll. At 500 ms apart, 240 polls make the
    // 120 seconds that the message calls two minutes.
    EXPECT_EQ(1u + AM3440_STORE_POLLS, sim_log(&sim).size());
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("The AM3440-B at " + sim.host + " did not finish storing map within two minutes.\n-Retry Operation",
              ui_records()[0].text);
}

TEST_F(Am3440Sim, SlotWithoutATypeFailsTheScanAndTypesBeyondAByte)
{
    // Slot 3's type missing; slot 5 reports 267.
    for (int version : {3, 0}) {
        core_test_snmp_startup();
        ui_records_clear();
        // 267 is 256 + 11, so a type cut to a byte would turn into 11 and pass for some other
        // card. The scan must give 255, the unknown card, instead.
        ASSERT_EQ(0, sim_start(&sim, "am3440-b", {"--object", "P.1.9.1.2.5 integer 267"}));
        sim_set_faults(&sim, {"missing P.1.9.1.2.3"});
        DeviceConfig config;
        device_config_defaults(&config);
        snprintf(config.host, sizeof config.host, "%s", sim.host.c_str());
        config.snmp_version = version;
        snprintf(config.get_community, sizeof config.get_community, "public");
        snprintf(config.set_community, sizeof config.set_community, "private");
        snprintf(config.security_username, sizeof config.security_username, "tarvo");
        config.auth_protocol = 2;
        config.priv_protocol = 2;
        snprintf(config.auth_key, sizeof config.auth_key, "tarvoauth");
        snprintf(config.priv_key, sizeof config.priv_key, "tarvopriv");
        box = AM_New_Box(nullptr, &config);
        ASSERT_NE(nullptr, box);
        // One missing object fails the whole scan, alike under SNMPv1 (the
        // agent's noSuchName) and SNMPv3 (an exception in its place).
        EXPECT_EQ(1, am3440_rescan_cards(box)) << version;
        // The slots that did answer must not remain as a partial list.
        EXPECT_EQ(nullptr, box->cards);
        ASSERT_EQ(1u, ui_records().size()) << version;
        EXPECT_EQ("A SNMP error occured with " + sim.host +
                      " while reading configuration.\nSNMP error Unknown object name.\nRescan device",
                  ui_records()[0].text);
        // Without the fault the type beyond a byte reads as the unknown card.
        sim_set_faults(&sim, {});
        ui_records_clear();
        ASSERT_EQ(0, am3440_rescan_cards(box)) << version;
        EXPECT_EQ(255, card_in(5)->type);
        EXPECT_STREQ("unknown", card_in(5)->name);
        // Each round starts its own simulator and box, so both are released here, and the pointer
        // is cleared so that nothing later uses the freed box.
        free_box(box);
        box = nullptr;
        sim_stop(&sim);
    }
}

TEST_F(Am3440Sim, RetrieveBringsBackTheStoredMap)
{
    open("am3440-b", {"--param", "store_busy_ms=100"});
    scan_and_build();
    ASSERT_EQ(0, am3440_clear_map(box, 1));
    read_all();
    // No flag needs resetting before this check, as the read_all above is the first since the
    // trees were built.
    EXPECT_EQ("1 255.255.255", peer(2, 1, 1));
    // The second argument is the value written to the store object: 1 stores the map, and 2 brings
    // the stored one back.
    ASSERT_EQ(0, am3440_store_map(box, 2));
    entry(2, 1, 1)->xc_read = 0;
    read_all();
    EXPECT_EQ("2 1.1.1", peer(2, 1, 1));
    // The log is not cleared after the scan, so this exact list also shows that scanning, building
    // and reading send no SET of their own.
    EXPECT_EQ(std::vector<std::string>({"SET 1.3.6.1.4.1.823.3442.1.8.5.5.0 INTEGER 1",
                                        "SET 1.3.6.1.4.1.823.3442.1.3.1.0 INTEGER 2"}),
              sets());
}

TEST_F(Am3440Sim, EveryProfileOpensUnderSnmpV3)
{
    for (const char *profile : {"am3440-a", "am3440-b", "am3440-c", "am3440-d"}) {
        core_test_snmp_startup();
        ui_records_clear();
        ASSERT_EQ(0, sim_start(&sim, profile));
        DeviceConfig config = test_v3_config(sim.host, "tarvo", 2, 2);
        box = AM_New_Box(nullptr, &config);
        ASSERT_NE(nullptr, box) << profile;
        scan_and_build();
        // One more than the model's slots, for the in-band card that the scan adds to the list.
        EXPECT_EQ(box->model->slot_count + 1, [&] {
            int n = 0;
            for (Card *c = box->cards; c; c = c->next)
                n++;
            return n;
        }()) << profile;
        EXPECT_GT(read_all(), 0) << profile;
        ASSERT_EQ(1u, ui_records().size()) << profile;  // each profile has one mismatch
        EXPECT_NE(std::string::npos, ui_records()[0].text.find("Installed cards do not match")) << profile;
        free_box(box);
        box = nullptr;
        sim_stop(&sim);
    }
}

int card_count(const Box *box)
{
    int n = 0;
    for (const Card *c = box->cards; c; c = c->next)
        n++;
    return n;
}

// A misbehaving agent (the simulator's fault rules): every answer that does
// not carry the slots asked for fails the scan with one message and leaves
// no card, also after a good scan had built the list.
TEST_F(Am3440Sim, ScanAnswersThatDoNotCarryTheSlotsAskedForFail)
{
    // Each case scans a good device first, then repeats the scan with the faults in force and once
    // more without them, so both the clearing of an existing list and the recovery are covered.
    struct Case {
        int version;
        std::vector<std::string> faults;
    } cases[] = {
        {0, {"wrongtype P.1.9.1.2"}},            // every type an OCTET STRING
        {3, {"wrongtype P.1.9.1.2"}},
        {3, {"missing P.1.9.1.2"}},              // an exception in every type's place
        {3, {"missing P.1.9.1.7.9"}},            // the last registered code
        {0, {"truncate P.1.9.1.2.1 0"}},         // answers cut to their first 0, 1, 3 varbinds
        {0, {"truncate P.1.9.1.2.1 1"}},
        {0, {"truncate P.1.9.1.2.1 3"}},
        {3, {"truncate P.1.9.1.2.1 3"}},
        {0, {"rename P.1.9.1.2.2 P.1.9.1.2.1"}}, // the third varbind names slot 1
        {0, {"rename P.1.9.1.2.1 P.1.9.1.3.1"}}, // slot 1's type from another column
    };
    for (const Case &c : cases) {
        std::string what = std::string(c.version == 3 ? "v3 " : "v1 ") + c.faults[0];
        core_test_snmp_startup();
        ui_records_clear();
        ASSERT_EQ(0, sim_start(&sim, "am3440-c"));
        DeviceConfig config = c.version == 3 ? test_v3_config(sim.host, "tarvo", 2, 2) : test_v1_config(sim.host);
        box = AM_New_Box(nullptr, &config);
        ASSERT_NE(nullptr, box) << what;
        ASSERT_EQ(0, am3440_rescan_cards(box)) << what;
        ASSERT_EQ(box->model->slot_count + 1, card_count(box)) << what;
        // The good scan leaves its own mismatch message, which would upset the count of one below.
        ui_records_clear();

        sim_set_faults(&sim, c.faults);
        sim_clear_log(&sim);
        EXPECT_EQ(1, am3440_rescan_cards(box)) << what;
        EXPECT_EQ(nullptr, box->cards) << what;
        ASSERT_EQ(1u, ui_records().size()) << what;
        EXPECT_EQ("show_error", ui_records()[0].kind) << what;
        EXPECT_EQ("A SNMP error occured with " + sim.host +
                      " while reading configuration.\nSNMP error Unknown object name.\nRescan device",
                  ui_records()[0].text)
            << what;
        // Each slot is asked for its type and its registered code, and the log counts varbinds, so
        // nine slots give 18 entries. More would mean that the scan had asked again after the bad
        // answer.
        EXPECT_EQ(2u * box->model->slot_count, sim_log(&sim).size()) << what;  // one GET of every slot

        // The same device without the fault scans again from an empty list.
        sim_set_faults(&sim, {});
        ui_records_clear();
        ASSERT_EQ(0, am3440_rescan_cards(box)) << what;
        EXPECT_EQ(box->model->slot_count + 1, card_count(box)) << what;
        free_box(box);
        box = nullptr;
        sim_stop(&sim);
    }
}

TEST_F(Am3440Sim, LsOpticalPortCountOnlyFromTheCardsOwnRow)
{
    // Slot 11's row missing: GETNEXT answers slot 12's (or whatever follows).
    struct Case {
        std::vector<std::string> args;
    } cases[] = {
        {{"--fault", "missing P.31.6.1.4.11", "--object", "P.31.6.1.4.12 integer 4"}},
        {{"--fault", "missing P.31.6.1.4"}},
    };
    // In the first case slot 12's row holds 4, the count slot 11 normally reports, so a reader
    // that took any GETNEXT answer would build 4 ports and look right. In the second the whole
    // column is gone.
    for (const Case &c : cases) {
        open("am3440-a", c.args);
        ASSERT_EQ(0, am3440_rescan_cards(box));
        ui_records_clear();
        Card *ls = card_in(11);
        ASSERT_STREQ("LS-Optical", ls->name);
        // The builder succeeds even though the count could not be read: it falls back to a single
        // port and shows one message.
        ASSERT_EQ(0, ls->card_type->builder(box, ls));
        int ports = 0;
        for (HsEntry *p = ls->entries; p; p = p->next)
            ports++;
        EXPECT_EQ(1, ports) << c.args[1];
        ASSERT_EQ(1u, ui_records().size()) << c.args[1];
        EXPECT_EQ("A SNMP error occured with " + sim.host +
                      " while reading configuration.\nSNMP error Unknown object name.\nRescan device",
                  ui_records()[0].text);
        free_box(box);
        box = nullptr;
        sim_stop(&sim);
    }
}

TEST_F(Am3440Sim, MapNumberBeyondTheDevicesMapsIsRefused)
{
    // The valid numbers are 1 to 4, so 0 and 5 test both edges, and 9999 and -1 lie well outside.
    for (const char *value : {"9999", "0", "-1", "5"}) {
        open("am3440-b", {"--fault", std::string("value P.1.8.1.0 integer ") + value});
        EXPECT_EQ(1, am3440_get_controllers(box)) << value;
        ASSERT_EQ(1u, ui_records().size()) << value;
        EXPECT_EQ(std::string("Get Controllers, device returned map number ") + value + ", expected 1 to 4.",
                  ui_records()[0].text);
        EXPECT_EQ(0, box->displayed_map);
        ASSERT_EQ(0, am3440_rescan_cards(box));
        // Building the trees needs no valid map number, so an endpoint exists for the refused read
        // below.
        for (Card *c = box->cards; c; c = c->next) {
            if (c->card_type->builder) {
                ASSERT_EQ(0, c->card_type->builder(box, c)) << c->name;
            }
        }
        sim_clear_log(&sim);
        ui_records_clear();
        Card *e1 = card_in(2);
        ASSERT_NE(nullptr, e1->entries);
        // The first timeslot is used if the port has children, otherwise the port entry itself.
        // This call and the activation each return 1 and show a message, which makes the two
        // records counted below.
        EXPECT_EQ(1, LS_get_xc(box, e1->entries->child ? e1->entries->child : e1->entries));
        EXPECT_EQ(1, am3440_activate_map(box));
        EXPECT_TRUE(sim_log(&sim).empty()) << value;  // no read of map 0, no activation of it
        EXPECT_EQ(2u, ui_records().size());
        free_box(box);
        box = nullptr;
        sim_stop(&sim);
    }
}

TEST_F(Am3440Sim, TransferStateAndPercentOutsideTheirRanges)
{
    // The percentage is held to 0 to 100, so 250 shows as 100 and -5 as 0. A state outside the
    // known ones counts as failed; 256 is tried as well because it would become 0 if cut to a
    // byte.
    struct Case {
        const char *state, *percent;
        int cls;
        const char *text;
        int shown_percent;
    } cases[] = {
        {"9999", "250", TRANSFER_FAILED, "AM3440 Status: unknown-problem", 100},
        {"256", "-5", TRANSFER_FAILED, "AM3440 Status: unknown-problem", 0},
        {"2", "42", TRANSFER_RUNNING, "AM3440 processing: transmitting-data", 42},
    };
    open("am3440-b");
    for (const Case &c : cases) {
        sim_set_faults(&sim, {std::string("value P.1.12.7.0 integer ") + c.state,
                              std::string("value P.1.12.6.0 integer ") + c.percent});
        // No case expects -7, so a match proves that the call wrote both results.
        int state = -7, percent = -7;
        const char *text = am3440_poll_file_transfer(box, &state, &percent);
        ASSERT_NE(nullptr, text) << c.state;
        EXPECT_EQ(c.cls, state) << c.state;
        EXPECT_STREQ(c.text, text) << c.state;
        EXPECT_EQ(c.shown_percent, percent) << c.state;
    }
    EXPECT_TRUE(ui_records().empty());
}

// --- Outside check: Debian's snmp tools -----------------------------------------------

std::string run(const std::string &command, int *status)
{
    std::string out;
    // Error output is merged in, so the tools' complaints can be searched for and printed along
    // with the normal lines.
    FILE *f = popen((command + " 2>&1").c_str(), "r");
    // The status is left as the caller set it, -1 in the tests, so a command that could not be
    // started fails the check for 0.
    if (!f)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    *status = pclose(f);
    return out;
}

std::vector<std::vector<oid>> walked_oids(const std::string &text)
{
    std::vector<std::vector<oid>> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // The last line may lack a newline; it then runs to the end of the text, and the next
        // statement moves pos there to end the loop.
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        // The last line of a v3 walk names the end of the MIB view, not an object.
        if (line.empty() || line[0] != '.' || line.find("No more variables") != std::string::npos)
            continue;
        // With -On a line reads ".1.3.6... = TYPE: value", so the name ends at the first space.
        // Lines that do not start with a dot were skipped above, such as the further lines of a
        // multi-line value.
        std::string name = line.substr(0, line.find(' '));
        out.push_back(oid_of(name.c_str()));
    }
    return out;
}

TEST_F(Am3440Sim, SnmpwalkSeesStrictlyIncreasingTables)
{
    open("am3440-a");
    for (const char *version : {"-v1 -c public", "-v3 -l authPriv -u tarvo -a SHA -A tarvoauth -x AES -X tarvopriv"}) {
        int status = -1;
        // -Cc turns off snmpwalk's own check for increasing names, so a wrong order does not cut
        // the walk short and the loop below judges it. -r 0 allows no retries, and -t 2 limits
        // each wait to two seconds.
        std::string out = run(std::string("snmpwalk -On -Cc ") + version + " -r 0 -t 2 " + sim.host + " ." + P_A,
                              &status);
        EXPECT_EQ(0, status) << out.substr(0, 2000);
        EXPECT_EQ(std::string::npos, out.find("not increasing")) << version;
        std::vector<std::vector<oid>> oids = walked_oids(out);
        // The pairwise check would pass on an empty or very short list, hence the floor.
        ASSERT_GT(oids.size(), 250u) << version;
        // The comparison must be below 0, so a name that is repeated fails just like one that goes
        // backwards.
        for (size_t i = 1; i < oids.size(); i++)
            ASSERT_LT(snmp_oid_compare(oids[i - 1].data(), oids[i - 1].size(), oids[i].data(), oids[i].size()), 0)
                << oid_text(oids[i - 1]) << " then " << oid_text(oids[i]);
        // Card table rows for every slot, the map tables' rows, the scalars.
        EXPECT_NE(std::string::npos, out.find(std::string(".") + P_A + ".1.9.1.2.4 = INTEGER: 1"));
        EXPECT_NE(std::string::npos, out.find(std::string(".") + P_A + ".1.8.3.1.8.1.17.1.1 = INTEGER: 1"));
        EXPECT_NE(std::string::npos, out.find(std::string(".") + P_A + ".1.12.1.0 = IpAddress: 0.0.0.0"));
    }
    // A GETNEXT from the port-254 index answers the row kept at port 1.
    int status = -1;
    // The index 17.254.0 sorts just before timeslot 1 of port 254. The answer, 17.1.1, sorts
    // before the name asked for, which plain GETNEXT order would not give; reads of port-less
    // cards rely on this.
    std::string out = run(std::string("snmpgetnext -On -v1 -c public -r 0 -t 2 ") + sim.host + " ." + P_A +
                              ".1.8.3.1.6.1.17.254.0",
                          &status);
    EXPECT_EQ(0, status);
    EXPECT_NE(std::string::npos, out.find(std::string(".") + P_A + ".1.8.3.1.6.1.17.1.1 = INTEGER: 1")) << out;
}

}  // namespace
