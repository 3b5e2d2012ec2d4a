// The O9550R device operations against tarvo-sim over UDP: Get Controllers
// and its 13 fields, the DS0 map group and the path, clear and SNCP groups
// with their exact varbinds in the request log (the two direction codings
// side by side), their result codes and reasons, the genErr-tolerant SNCP
// group, the map-number check after a failed Get Controllers, store,
// activate, reset and the SSH switch, the file-transfer start and the poll's
// state classification and progress text, and the state and information
// reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unistd.h>
#include <string>
#include <vector>

#include "backends/families.h"
#include "backends/o9550/o9550.h"
#include "core/box.h"
#include "core/box_io.h"
#include "core/models.h"
#include "core/tests/snmp_test_support.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"
#include "backends/tests/sim_family_fixture.h"

namespace {

// Tests drive the device operations through `box` and then compare what they left behind: the
// request log of the simulator, the recorded UI messages and the fields of `box`. `open()` has to
// come first, since it brings up the simulator, and `controllers()` has to come before the map
// commands, since they check the map numbers it reads. Log and messages pile up until cleared, so
// a test clears them before a step it wants to see alone. A new fault list takes the place of the
// one before, and an empty list ends the faults.
class O9550Ops : public SimFamilyTest {
protected:
    void open(const char *profile = "o9550r", std::vector<std::string> args = {}) { open_sim(profile, args, 300000); }
    // The SET lines of a group P.1.5.branch.group.c.0 for (column, value) pairs.
    std::vector<std::string> group(const std::string &prefix, std::vector<std::pair<int, long>> columns)
    {
        std::vector<std::string> out;
        for (auto &c : columns)
            out.push_back(set_line(prefix + "." + std::to_string(c.first) + ".0", c.second));
        return out;
    }
    std::vector<std::string> gets() { return sim_log_brief(&sim, "GET"); }
    // Asks the simulator directly, past the operations under test, so a test can see what a
    // command really changed. A failed GET gives -999, which the tests use as the sign that a map
    // row does not exist.
    long read(const std::string &suffix)
    {
        std::string full = P + "." + suffix;
        unsigned long parts[64];
        int n = 0;
        // Cuts the dotted text into numbers. For "1.5.2" the dots at 1 and 3 give 1 and 5; then no
        // dot is found, the last piece runs to the end of the text as 2, and setting pos to the
        // size ends the loop. An empty piece, as from a leading dot, would make stoul throw. Parts
        // beyond the 64th are dropped, which keeps the writes inside the array.
        for (size_t pos = 0; pos < full.size() && n < 64;) {
            size_t dot = full.find('.', pos);
            parts[n++] = std::stoul(full.substr(pos, dot - pos));
            pos = dot == std::string::npos ? full.size() : dot + 1;
        }
        int32_t value = -999;
        // Goes in by address with the size of the buffer, so it must be set again before another
        // GET.
        int length = sizeof value;
        if (my_snmp_get(box->get_session, parts, n, SNMP_TYPE_INTEGER, &value, &length) != 0)
            return -999;
        return value;
    }
    // ASSERT needs a void function and leaves just this helper: after a failure here the calling
    // test is marked as failed but still runs on.
    void controllers() { ASSERT_EQ(0, o9550_get_controllers(box)) << ui_messages(); }
    static HsEntry path(uint8_t type, uint8_t slot, uint8_t port, uint8_t aug, uint8_t au, uint8_t channel)
    {
        // Zeroes whatever the helper does not set, so the entries hold no stray values.
        HsEntry e{};
        e.is_path = 1;
        e.type = type;
        e.slot = slot;
        e.port = port;
        // A nonzero value makes a mistake visible: if this field found its way into a command
        // group, the exact comparison of the varbinds would fail.
        e.sub = 7;  // never sent
        e.aug = aug;
        e.au = au;
        e.channel = channel;
        return e;
    }
};

TEST_F(O9550Ops, GetControllersReadsThirteenFieldsInOrder)
{
    open();
    ASSERT_EQ(&o9550_ops, box->model->ops);
    controllers();
    // The thirteen instances in the order the log must show them. The last run skips a number:
    // 1.2.1.7.0 is followed by 1.2.1.9.0.
    std::vector<std::string> want;
    for (const char *s : {"1.7.1.1.0", "1.7.1.4.0", "1.7.3.3.0", "1.7.3.4.0", "1.5.3.1.0", "1.2.1.1.0", "1.2.1.2.0",
                          "1.2.1.3.0", "1.2.1.4.0", "1.2.1.5.0", "1.2.1.6.0", "1.2.1.7.0", "1.2.1.9.0"})
        want.push_back("GET " + P + "." + s);
    EXPECT_EQ(want, gets());
    EXPECT_EQ(1u, box->controller1);
    EXPECT_EQ(1u, box->controller2);
    EXPECT_STREQ("AC", box->psu1_text);
    EXPECT_STREQ("DC-150W", box->psu2_text);
    EXPECT_EQ(1, box->displayed_map);
    EXPECT_EQ(1, box->active_map);
    EXPECT_EQ(1, box->sdh_naming);
    EXPECT_EQ(1, box->multicast_1n);
    const uint32_t words[7] = {0, 0, 2, 1, 1, 1, 0};
    for (int k = 0; k < 7; k++)
        EXPECT_EQ(words[k], box->ctrl_words[k]) << k;
    EXPECT_TRUE(ui_records().empty()) << ui_messages();

    // A short answer keeps the values it brought and says how many.
    sim_set_faults(&sim, {"truncate P.1.7.1.1.0 12", "value P.1.2.1.1.0 integer 2", "value P.1.7.3.3.0 integer 8",
                          "value P.1.7.3.4.0 integer -1"});
    // The return is 1 although the values are taken over. The active map is the fifth field and so
    // lies within the twelve that arrive. The injected 2 turns sdh_naming from 1 to 0, and the
    // power codes 8 and -1 have no text, so both supplies show a single space. The field cut off
    // is the last one, 1.2.1.9.0.
    EXPECT_EQ(1, o9550_get_controllers(box));
    EXPECT_EQ((std::vector<std::string>{"Get Controllers, device returned 12 fields, expected 13."}), texts());
    EXPECT_EQ(1, box->displayed_map);
    EXPECT_EQ(0, box->sdh_naming);
    EXPECT_STREQ(" ", box->psu1_text);
    EXPECT_STREQ(" ", box->psu2_text);
    EXPECT_EQ(1u, box->ctrl_words[5]);
}

TEST_F(O9550Ops, FailedGetControllersLeavesNoMapToWrite)
{
    open();
    sim_set_faults(&sim, {"drop P.1.7.1.1.0"});
    EXPECT_EQ(1, o9550_get_controllers(box));
    // Fatal, because the next check indexes the first record.
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("A communication error occured with " + std::string(box_host(box)) +
                  " while reading configuration.\n-Verify network connection.\n-Rescan device\n",
              ui_records()[0].text);
    // Both map numbers must be 0 after the failure, as the refusals below depend on that: 0 lies
    // outside the range 1 to 2 that the write commands accept.
    EXPECT_EQ(0, box->displayed_map);
    EXPECT_EQ(0, box->active_map);
    EXPECT_EQ(0u, box->controller1);
    EXPECT_STREQ(" ", box->psu1_text);
    sim_set_faults(&sim, {});
    // The faults are gone and the log is emptied, so an empty log further down can come neither
    // from dropped requests nor from the failed read above; it shows that the commands stopped
    // before sending.
    sim_clear_log(&sim);
    ui_records_clear();
    // Map 0 is no map of the device: refused here, nothing sent.
    EXPECT_EQ(1, o9550_activate_map(box));
    EXPECT_EQ(1, o9550_set_map_entry_raw(box, 1, 1, 1, 2, 1, 1, CHANNEL_DATA, 1, 0));
    HsEntry a = path(ENDPOINT_VC4, 1, 1, 1, 100, 100);
    EXPECT_EQ(1, o9550_clear_map_entries(box, &a, 1));
    EXPECT_TRUE(sim_log_lines(&sim).empty());
    // One message for each of the three refused calls, in call order, so the first belongs to the
    // activation.
    ASSERT_EQ(3u, ui_records().size());
    EXPECT_EQ("The map number 0 is not a map of the O9550R at " + std::string(box_host(box)) +
                  " (1 to 2) while activating map.\n-Rescan device",
              ui_records()[0].text);
}

// Every command group's varbinds, the DS0 and path direction codings side
// by side: DS0 column 2 is 1 for two-way and 2 for one-way, path column 13
// the other way round.
TEST_F(O9550Ops, CommandGroupEncodings)
{
    open();
    controllers();
    // Several entries carry values their type does not use, to show that these are replaced by
    // 100. The VC4 has au 3 and channel 4 but goes out as 100 and 100; the TU3 and the AU3 keep
    // their au and lose channel 9. A TU12 uses the whole address, and the two DS1 entries are TU12
    // entries whose last three parts are already 100.
    HsEntry vc4 = path(ENDPOINT_VC4, 1, 1, 2, 3, 4);
    HsEntry tu3 = path(ENDPOINT_TU3, 2, 1, 1, 2, 9);
    HsEntry au3 = path(ENDPOINT_AU3, 1, 2, 1, 3, 9);
    HsEntry tu12 = path(ENDPOINT_TU12, 1, 1, 1, 2, 5);
    HsEntry ds1 = path(ENDPOINT_TU12, 4, 7, 100, 100, 100);
    HsEntry ds1b = path(ENDPOINT_TU12, 14, 3, 100, 100, 100);
    HsEntry tu12b = path(ENDPOINT_TU12, 2, 2, 1, 3, 1);
    HsEntry tu12c = path(ENDPOINT_TU12, 1, 1, 2, 1, 5);
    // The columns of a group are written first, and the result is then read from the column right
    // after the last one: 12 after 11 for DS0, 16 after 15 for the path group, 9 after 8 for clear
    // and 21 after 20 for SNCP.
    const std::string DS0 = "1.5.2.2", SET = "1.5.1.1", CLEAR = "1.5.1.2", SNCP = "1.5.1.4";
    struct Case {
        const char *name;
        std::function<int()> call;
        std::vector<std::string> want;
        std::string result_get;
    };
    // The order of arguments is not that of the columns. A DS0 call names first the end that goes
    // to columns 8 to 10 and then the one for 3 to 5: 3, 254, 0, 1, 2, 5 puts 1, 2, 5 in front.
    // The path call likewise sends its second entry in columns 3 to 7 and its first in 8 to 12.
    // The SNCP call sends its second entry, its third and then its first. A DS0 unmap leaves out
    // columns 7 to 10 and puts 1 instead of 3 in column 11.
    const std::vector<Case> cases = {
        {"DS0 one-way", [&] { return o9550_set_map_entry_raw(box, 3, 254, 0, 1, 2, 5, CHANNEL_VOICE, 3, 1); },
         group(DS0, {{1, 1}, {2, 2}, {3, 1}, {4, 2}, {5, 5}, {6, 3}, {7, 2}, {8, 3}, {9, 254}, {10, 0}, {11, 3}}),
         DS0 + ".12.0"},
        {"DS0 two-way, one command",
         [&] { return o9550_set_map_entry_raw(box, 18, 1, 1, 8, 2, 1, CHANNEL_DATA, 2, 0); },
         group(DS0, {{1, 1}, {2, 1}, {3, 8}, {4, 2}, {5, 1}, {6, 2}, {7, 1}, {8, 18}, {9, 1}, {10, 1}, {11, 3}}),
         DS0 + ".12.0"},
        {"DS0 unmap", [&] { return o9550_clear_map_entry_raw(box, 8, 2, 1, 2); },
         group(DS0, {{1, 1}, {2, 1}, {3, 8}, {4, 2}, {5, 1}, {6, 2}, {11, 1}}), DS0 + ".12.0"},
        {"path one-way, VC4 from the second entry",
         [&] { return o9550_set_map_entries(box, &tu3, &vc4, XC_UNIDIRECTIONAL, 1); },
         group(SET, {{1, 6}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 100}, {7, 100}, {8, 2}, {9, 1}, {10, 1}, {11, 2},
                     {12, 100}, {13, 1}, {14, 1}, {15, 2}}),
         SET + ".16.0"},
        {"path two-way, TU12 run onto the DS1 view",
         [&] { return o9550_set_map_entries(box, &ds1, &tu12, XC_BIDIRECTIONAL, 3); },
         group(SET, {{1, 5}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 5}, {8, 4}, {9, 7}, {10, 100}, {11, 100},
                     {12, 100}, {13, 2}, {14, 3}, {15, 2}}),
         SET + ".16.0"},
        {"clear AU3", [&] { return o9550_clear_map_entries(box, &au3, 1); },
         group(CLEAR, {{1, 1}, {2, 1}, {3, 2}, {4, 1}, {5, 3}, {6, 100}, {7, 1}, {8, 2}}), CLEAR + ".9.0"},
        {"SNCP primary, secondary, protected",
         [&] { return o9550_set_sncp_map_entries(box, &ds1b, &tu12c, &tu12b, 1); },
         group(SNCP, {{1, 5}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 1}, {7, 5}, {8, 2}, {9, 2}, {10, 1}, {11, 3},
                      {12, 1}, {13, 14}, {14, 3}, {15, 100}, {16, 100}, {17, 100}, {18, 1}, {19, 1}, {20, 2}}),
         SNCP + ".21.0"},
    };
    // The order of the cases matters: they work on the same simulated map, the unmap removes what
    // the two-way case before it made, and the reads after the loop look at the sum of them all.
    for (const Case &c : cases) {
        sim_clear_log(&sim);
        ui_records_clear();
        EXPECT_EQ(0, c.call()) << c.name << "\n" << ui_messages();
        EXPECT_EQ(c.want, sets()) << c.name;
        EXPECT_EQ((std::vector<std::string>{"GET " + P + "." + c.result_get}), gets()) << c.name;
    }
    // What the device made of them: the two-way DS0 map has both ends, the
    // one-way one only its destination.
    EXPECT_EQ(3, read("1.5.2.3.1.6.1.1.2.5"));
    // The one-way run has three time slots, so 5, 6, 7 of 1/2 take 0, 1, 2 of 3/254. The last pair
    // is checked: slot 7 must point to port 254 and time slot 2.
    EXPECT_EQ(254, read("1.5.2.3.1.7.1.1.2.7"));
    EXPECT_EQ(2, read("1.5.2.3.1.8.1.1.2.7"));
    // No row exists for the source end of the one-way map.
    EXPECT_EQ(-999, read("1.5.2.3.1.6.1.3.254.0"));
    EXPECT_EQ(-999, read("1.5.2.3.1.6.1.8.2.1"));  // unmapped again
    // The unmap named 8/2/1, yet the row of the other end, 18/1/1, must be gone as well.
    EXPECT_EQ(-999, read("1.5.2.3.1.6.1.18.1.1"));
    EXPECT_EQ(1, read("1.5.1.3.1.8.1.4.9.100.100.100"));  // DS1 view port 9 <- TU12 1.1.1.2.7
    EXPECT_EQ(7, read("1.5.1.3.1.12.1.4.9.100.100.100"));
    // The same link seen from the other end. The run of three pairs DS1 ports 7, 8, 9 with TU12
    // channels 5, 6, 7, so channel 7 points back to port 9.
    EXPECT_EQ(9, read("1.5.1.3.1.9.1.1.1.1.2.7"));
    EXPECT_EQ(5, read("1.5.1.3.1.20.1.14.3.100.100.100"));
    EXPECT_EQ(2, read("1.5.1.3.1.14.1.14.3.100.100.100"));
}

TEST_F(O9550Ops, RefusalsAndTheirReasons)
{
    open();
    controllers();
    const std::string host = box_host(box);
    HsEntry a = path(ENDPOINT_VC4, 1, 1, 1, 100, 100);
    HsEntry b = path(ENDPOINT_VC4, 2, 1, 1, 100, 100);
    HsEntry c = path(ENDPOINT_VC4, 2, 2, 1, 100, 100);
    struct Case {
        const char *name;
        std::vector<std::string> faults;
        std::function<int()> call;
        std::string text;
    };
    // Common start of the SNCP messages for an SNMP error; each case adds the error name and the
    // advice.
    const std::string gen = "A SNMP error occured with " + host + " while setting SNCP map entries.\nSNMP error ";
    // A "value" fault leaves the SET alone and changes just the result read after it. For SNCP a
    // genErr on the SET does not end the command: the result is still read, and 7 gives the
    // device's own reason while 1 has none, so the SNMP error is shown. With badValue the SNMP
    // error is reported at once. In the last case the SET itself is not disturbed, so a return of
    // 1 does not prove that the device left its map unchanged.
    const std::vector<Case> cases = {
        {"DS0 result 33", {"value P.1.5.2.2.12.0 integer 33"},
         [&] { return o9550_set_map_entry_raw(box, 1, 1, 1, 8, 1, 1, CHANNEL_DATA, 1, 0); },
         "The O9550R at " + host + " reported an error for the current\n  map operation: \"Unknown mapping error response from device.\""},
        {"DS0 unmap result 18", {"value P.1.5.2.2.12.0 integer 18"},
         [&] { return o9550_clear_map_entry_raw(box, 1, 1, 1, 1); },
         "The O9550R at " + host + " reported an error for the current\n  unmap operation: \"Time slot (SOURCE. slot/port) is out of range!\""},
        {"path result 9", {"value P.1.5.1.1.16.0 integer 9"},
         [&] { return o9550_set_map_entries(box, &a, &b, XC_BIDIRECTIONAL, 1); },
         "The O9550R at " + host + " reported an error for the current\n  cross-connect operation: \"mismatched granularity\""},
        {"SNCP genErr and result 1", {"error P.1.5.1.4.20.0 genErr on=set", "value P.1.5.1.4.21.0 integer 1"},
         [&] { return o9550_set_sncp_map_entries(box, &a, &b, &c, 1); },
         gen + "Generic Error.\nThe O95xx did not report a reason for the mapping error."},
        {"SNCP genErr and result 7", {"error P.1.5.1.4.20.0 genErr on=set", "value P.1.5.1.4.21.0 integer 7"},
         [&] { return o9550_set_sncp_map_entries(box, &a, &b, &c, 1); },
         "The O9550R at " + host + " reported an error for the current\n  cross-connect operation: \"please register card first\""},
        {"SNCP badValue", {"error P.1.5.1.4.20.0 badValue on=set"},
         [&] { return o9550_set_sncp_map_entries(box, &a, &b, &c, 1); }, gen + "Bad value.\nRetry Operation"},
        {"SNCP no answer", {"drop P.1.5.1.4"}, [&] { return o9550_set_sncp_map_entries(box, &a, &b, &c, 1); },
         "A communication error occured with " + host +
             " while setting SNCP map entries.\n-Verify network connection.\n-Retry Operation\n"},
        {"clear result read fails", {"drop P.1.5.1.2.9.0"}, [&] { return o9550_clear_map_entries(box, &a, 1); },
         "A communication error occured with " + host +
             " while clearing map entries.\n-Verify network connection.\n-Retry Operation\n"},
    };
    for (const Case &k : cases) {
        sim_set_faults(&sim, k.faults);
        ui_records_clear();
        EXPECT_EQ(1, k.call()) << k.name;
        // Comparing with a vector of one text also demands that a failure is reported exactly
        // once.
        EXPECT_EQ(std::vector<std::string>{k.text}, texts()) << k.name;
    }
    // A refused SET of the DS0 group goes to the main error dialog, once.
    sim_set_faults(&sim, {"error P.1.5.2.2.11.0 genErr on=set"});
    ui_records_clear();
    EXPECT_EQ(1, o9550_set_map_entry_raw(box, 1, 1, 1, 8, 1, 1, CHANNEL_DATA, 1, 0));
    ASSERT_EQ(1u, ui_records().size());
    // Here the kind of the record is what counts, since this failure takes another way to the user
    // than the result codes above.
    EXPECT_EQ("main_error_dialog", ui_records()[0].kind);
}

TEST_F(O9550Ops, SingleWritesAndReads)
{
    open();
    controllers();
    // Set by hand to differ from the displayed map, which is 1. The activation takes no map
    // argument, so the 2 written to 1.5.3.1.0 below can come just from this field.
    box->active_map = 2;
    EXPECT_EQ(0, o9550_clear_map(box, 2));
    EXPECT_EQ(0, o9550_store_map(box, 1));
    EXPECT_EQ(0, o9550_store_map(box, 2));
    EXPECT_EQ(0, o9550_activate_map(box));
    EXPECT_EQ(0, o9550_set_ssh_enabled(box, 0));
    EXPECT_EQ(0, o9550_reset_system(box, 5));
    // The SETs in call order. Switching SSH off is written as 1, not 0, and the read below turns
    // it back into 0.
    EXPECT_EQ((std::vector<std::string>{set_line("1.5.3.2.0", 2), set_line("1.8.1.0", 1), set_line("1.8.1.0", 2),
                                        set_line("1.5.3.1.0", 2), set_line("1.1.8.1.0", 1), set_line("1.8.3.0", 5)}),
              sets());
    // Neither 0 nor 1, so the check shows that the call has stored a result.
    uint8_t on = 9;
    EXPECT_EQ(0, o9550_get_ssh_enabled(box, &on));
    EXPECT_EQ(0, on);
    const char *text = nullptr;
    EXPECT_EQ(0, o9550_get_sync_status(box, &text));  // unSync while the standby resets
    EXPECT_STREQ("unSync", text);
    // The return value is a verdict and not an error code: 1 here for a working card, 0 for the
    // mismatch injected for slot 16, and -1 further down when no answer comes.
    EXPECT_EQ(1, o9550_get_card_state(box, 1, &text));
    EXPECT_STREQ("working", text);
    sim_set_faults(&sim, {"value P.1.7.2.1.5.16 integer 13"});
    EXPECT_EQ(0, o9550_get_card_state(box, 16, &text));
    EXPECT_STREQ("cardTypeMismatch", text);
    sim_set_faults(&sim, {});
    EXPECT_EQ(1, o9550_get_working_controller(box));
    EXPECT_EQ(1, o9550_get_redundant_controller(box));
    char buffer[64];
    EXPECT_EQ(0, o9550_get_mainboard_firmware_info(box, buffer, sizeof buffer));
    EXPECT_STREQ("V1.00.00", buffer);
    EXPECT_EQ(0, o9550_get_card_firmware_info(box, 1, buffer, sizeof buffer));
    EXPECT_STREQ("V.35-A firmware V1.02", buffer);
    EXPECT_EQ(0, o9550_get_card_hardware_info(box, 1, buffer, sizeof buffer));
    EXPECT_STREQ("V.35-A hardware rev A", buffer);
    EXPECT_TRUE(ui_records().empty()) << ui_messages();

    // No answer: the state reads say so without a message; the others report.
    sim_set_faults(&sim, {"drop P.1"});
    EXPECT_EQ(-1, o9550_get_card_state(box, 1, &text));
    EXPECT_STREQ("no response", text);
    EXPECT_EQ(-1, o9550_get_sync_status(box, &text));
    EXPECT_EQ(-1, o9550_get_working_controller(box));
    EXPECT_EQ(-1, o9550_get_redundant_controller(box));
    // Checked before the calls that do report, or their messages would hide one from the silent
    // state reads.
    EXPECT_TRUE(ui_records().empty());
    // Starts at 1 to show that a failed read stores 0 and does not leave the old value.
    on = 1;
    EXPECT_EQ(1, o9550_get_ssh_enabled(box, &on));
    EXPECT_EQ(0, on);
    EXPECT_EQ(1, o9550_get_card_firmware_info(box, 1, buffer, sizeof buffer));
    EXPECT_EQ(1, o9550_store_map(box, 2));
    const std::string host = box_host(box);
    // Three messages for the three failed calls: SSH read, firmware read, store. The reads advise
    // a rescan, the store a retry.
    EXPECT_EQ((std::vector<std::string>{
                  "A communication error occured with " + host + " while reading configuration.\n-Verify network connection.\n-Rescan device\n",
                  "A communication error occured with " + host + " while reading configuration.\n-Verify network connection.\n-Rescan device\n",
                  "A communication error occured with " + host + " while retrieving map.\n-Verify network connection.\n-Retry Operation\n"}),
              texts());
}

TEST_F(O9550Ops, FileTransferStartSendsThePrepareCommandFirst)
{
    open();
    EXPECT_EQ(0, o9550_start_file_transfer(box, 2, "127.0.0.1", "o9550.cfg", 3, 0));
    EXPECT_EQ((std::vector<std::string>{set_line("1.11.5.0", 3), "SET " + P + ".1.11.1.0 IPADDRESS 127.0.0.1",
                                        "SET " + P + ".1.11.2.0 STRING \"o9550.cfg\"", set_line("1.11.3.0", 3),
                                        set_line("1.11.5.0", 1)}),
              sets());
    // Each SET is a PDU of its own: the prepare command goes alone.
    std::vector<SimLogEntry> log = sim_log(&sim);
    // Fatal, because the entries are indexed below. Five entries also mean that the start sends no
    // GET.
    ASSERT_EQ(5u, log.size());
    EXPECT_NE(log[0].seq, log[1].seq);
    // The same sequence number on the second and the last entry puts the address, the file name
    // and the start command into one PDU.
    EXPECT_EQ(log[1].seq, log[4].seq);

    sim_clear_log(&sim);
    EXPECT_EQ(0, o9550_start_file_transfer(box, 23, "fe80::1", "fw.bin", 102, 4));
    EXPECT_EQ((std::vector<std::string>{set_line("1.11.5.0", 3), "SET " + P + ".1.11.8.0 STRING \"fe80::1\"",
                                        "SET " + P + ".1.11.2.0 STRING \"fw.bin\"", set_line("1.11.3.0", 102),
                                        set_line("1.11.4.0", 4), set_line("1.11.5.0", 1)}),
              sets());

    // An address that is no IPv4 text is refused before anything is sent.
    sim_clear_log(&sim);
    ui_records_clear();
    EXPECT_EQ(1, o9550_start_file_transfer(box, 2, "not-an-address", "x", 3, 0));
    // Not even the prepare command may appear, so the address has to be checked ahead of it.
    EXPECT_TRUE(sim_log_lines(&sim).empty());
    EXPECT_EQ(1u, ui_records().size());

    // The prepare command failing stops the transfer there.
    sim_clear_log(&sim);
    ui_records_clear();
    // The fault is limited to one SET, so a later start command would not be held up by it and
    // would show in the log.
    sim_set_faults(&sim, {"error P.1.11.5.0 badValue on=set count=1"});
    EXPECT_EQ(1, o9550_start_file_transfer(box, 2, "127.0.0.1", "x", 3, 0));
    EXPECT_EQ((std::vector<std::string>{set_line("1.11.5.0", 3)}), sets());
    EXPECT_EQ((std::vector<std::string>{"A SNMP error occured with " + std::string(box_host(box)) +
                                        " while performing file transfer.\nSNMP error Bad value.\n "}),
              texts());
}

TEST_F(O9550Ops, PollClassifiesStatesAndReadsTheProgressText)
{
    open();
    struct Case {
        long state;
        const char *progress;
        int want_state;
        int want_percent;
        const char *text;
    };
    // The state alone decides the class and the status text, and the percentage comes from the
    // progress text alone: state 1 with an empty text is done at 0 percent. Leading blanks are
    // skipped, so "  42" gives 42, and text without digits gives 0. The state is matched by its
    // low byte: 257 is 256 + 1 and reads as 1. A state without a text of its own, such as 15,
    // counts as failed, so a caller that polls until the end does not wait on it forever.
    const Case cases[] = {
        {1, "100%", TRANSFER_DONE, 100, "O9550 Status: OK"},
        {11, "  42", TRANSFER_RUNNING, 42, "O9550 processing: activating current config..."},
        {20, "", TRANSFER_RUNNING, 0, "O9550 Status: none"},
        {21, "7", TRANSFER_FAILED, 7, "O9550 Status: Failure preparing configuration data."},
        {24, "x", TRANSFER_RUNNING, 0, "O9550 processing: copying config to redundant..."},
        {99, "", TRANSFER_FAILED, 0, "O9550 Status: other"},
        {15, "", TRANSFER_FAILED, 0, "O9550 Status: unknown response"},
        {12, "", TRANSFER_FAILED, 0, "O9550 Status: Failure coping to redundant."},
        {257, "", TRANSFER_DONE, 0, "O9550 Status: OK"},
    };
    for (const Case &c : cases) {
        sim_set_faults(&sim, {"value P.1.11.7.0 integer " + std::to_string(c.state),
                              std::string("value P.1.11.6.0 string \"") + c.progress + "\""});
        // Both start at -1, a value no case expects, so an output left unwritten is noticed.
        int state = -1, percent = -1;
        const char *text = o9550_poll_file_transfer(box, &state, &percent);
        ASSERT_NE(nullptr, text) << c.state;
        EXPECT_STREQ(c.text, text) << c.state;
        EXPECT_EQ(c.want_state, state) << c.state;
        EXPECT_EQ(c.want_percent, percent) << c.state;
    }
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    // A progress text as long as the buffer and beyond, with no NUL: bounded.
    sim_set_faults(&sim, {"value P.1.11.7.0 integer 17", "value P.1.11.6.0 string \"" + std::string(200, '9') + "\""});
    int state = -1, percent = -1;
    // Just the returned text and the state are checked; the percentage made from the 200 digits is
    // left open.
    EXPECT_NE(nullptr, o9550_poll_file_transfer(box, &state, &percent));
    EXPECT_EQ(TRANSFER_RUNNING, state);
    // No OCTET STRING after the state: the poll fails with an empty status name.
    sim_set_faults(&sim, {"wrongtype P.1.11.6.0"});
    EXPECT_EQ(nullptr, o9550_poll_file_transfer(box, &state, &percent));
    // The state is set even though the text is null, so a caller can end its loop on the state,
    // but it must test the pointer before showing the text.
    EXPECT_EQ(TRANSFER_FAILED, state);
    EXPECT_EQ((std::vector<std::string>{"A SNMP error occured with " + std::string(box_host(box)) +
                                        " while performing file transfer.\nSNMP error .\n "}),
              texts());
}

TEST_F(O9550Ops, TransferRunsInTheSimulatorUntilDone)
{
    // The simulated transfer is set to 300 ms. The first poll has to fall inside that time to see
    // it running, and the sleep of 350 ms takes the second poll past its end.
    open("o9550r", {"--param", "transfer_ms=300"});
    ASSERT_EQ(0, o9550_start_file_transfer(box, 2, "127.0.0.1", "o9550.cfg", 2, 0));
    int state = -1, percent = -1;
    const char *text = o9550_poll_file_transfer(box, &state, &percent);
    EXPECT_EQ(TRANSFER_RUNNING, state);
    EXPECT_STREQ("O9550 processing: transmitting...", text);
    usleep(350000);
    text = o9550_poll_file_transfer(box, &state, &percent);
    EXPECT_EQ(TRANSFER_DONE, state);
    EXPECT_EQ(100, percent);
}

// Needs no simulator: these functions work on tables and on plain entries.
TEST(O9550Tables, TextsAndLookups)
{
    EXPECT_STREQ("Unknown mapping error response from device.", code_text_low_byte(o9550_map_error_texts, 33));
    EXPECT_STREQ("Time slot (TARGET slot/port) is out of range!", code_text_low_byte(o9550_map_error_texts, 17));
    EXPECT_STREQ("uni-directional XC not allowed for virtual slots", o9550_xc_error_text(20));
    EXPECT_STREQ("Unknown mapping error response from device.", o9550_xc_error_text(1));
    // The family's two rows after the O9400R's eighteen.
    const std::pair<long, const char *> xc[] = {
        {2, "fail"},
        {16, "must select not available for all unused parameters"},
        {18, "e1 to t1 XC not allowed"},
        {19, "identical primary TP, secondary TP, or protected TP not allowed"},
        {256 + 19, "identical primary TP, secondary TP, or protected TP not allowed"},
        {21, "Unknown mapping error response from device."},
    };
    // 275 is 256 + 19 and must give the text of 19, because the lookup uses the low byte. 19 and
    // 20 are the last codes with a text, so 21 falls back to the unknown text, as does 1 above.
    for (const auto &c : xc)
        EXPECT_STREQ(c.second, o9550_xc_error_text(c.first)) << c.first;
    // Codes on either side of the table give a single space and not a null pointer, so the result
    // can be shown as it is. 7 still has a text, 8 does not.
    EXPECT_STREQ(" ", o9550_power_text(8));
    EXPECT_STREQ(" ", o9550_power_text(-1));
    EXPECT_STREQ("DC-125v", o9550_power_text(7));
    int32_t unchecked = 0;
    EXPECT_NE(nullptr, o9550_card_popup(58, &unchecked));
    EXPECT_EQ(1, unchecked);
    // The flag is still 1 from the card before, so the 0 shows that the call also clears it. Card
    // 4 has no popup and gives null.
    EXPECT_NE(nullptr, o9550_card_popup(2, &unchecked));
    EXPECT_EQ(0, unchecked);
    EXPECT_EQ(nullptr, o9550_card_popup(4, &unchecked));
    // Three entries with the same au and channel, so a difference in the output can come just from
    // the type.
    HsEntry vc4{}, tu3{}, tu11{};
    vc4.type = ENDPOINT_VC4, vc4.au = 2, vc4.channel = 3;
    tu3.type = ENDPOINT_TU3, tu3.au = 2, tu3.channel = 3;
    tu11.type = ENDPOINT_TU11, tu11.au = 2, tu11.channel = 3;
    long out[O9550_PATH_COLUMNS];
    // Index 3 holds the au and index 4 the channel. VC4 uses neither and gets 100 twice, TU3 keeps
    // au 2, and TU11 keeps both 2 and 3.
    o9550_path_address(&vc4, out);
    EXPECT_EQ(100, out[3]);
    EXPECT_EQ(100, out[4]);
    o9550_path_address(&tu3, out);
    EXPECT_EQ(2, out[3]);
    EXPECT_EQ(100, out[4]);
    o9550_path_address(&tu11, out);
    EXPECT_EQ(2, out[3]);
    EXPECT_EQ(3, out[4]);
}

}  // namespace
