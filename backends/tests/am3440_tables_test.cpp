// The AM3440 family's tables: card-type rows, text tables and their
// lookups, reset codes, and which DeviceOps slots the family fills.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "backends/am3440/am3440.h"
#include "cards/card_framework.h"
#include "backends/families.h"
#include "cards/eca_abra_cards.h"
#include "cards/tdmoe_card.h"
#include "cards/t1e1_cards.h"
#include "cards/udtea6_card.h"
#include "core/models.h"

// Compares the AM3440 lookup tables with expected values written out again here, so a changed row
// fails until both places agree. Card codes go through am3440_card_type, and numeric device
// answers go through the text, class, percent and reset functions. Several tests also probe codes
// in the gaps and beyond the ends of a table, because the fallback answer is part of the contract.
// The last test looks at the ops table that the family's models point to. The tests share no
// fixture and exchange nothing with a device, so they do not depend on their order.
TEST(Am3440Tables, CardTypeRowsEndWithUnknownAndGroupEqualsCode)
{
    // The row with code 255 is the one am3440_card_type hands out for codes without a row of their
    // own, so it needs a builder that can be called, here report_unsupported_card.
    const CardType &last = am3440_card_types[AM3440_CARD_TYPE_ROWS - 1];
    EXPECT_EQ(255u, last.code);
    EXPECT_STREQ("unknown", last.name);
    EXPECT_EQ(report_unsupported_card, last.builder);
    EXPECT_EQ(nullptr, last.xc_reader);
    // The lookup is by code, so two rows with one code would leave one of them unreachable.
    // insert().second is false when the code is already in the set, which is how a repeat is
    // caught.
    std::set<uint32_t> codes;
    for (const CardType &row : am3440_card_types) {
        EXPECT_EQ(row.code, row.group) << row.name;
        EXPECT_EQ(0u, row.port_only) << row.name;
        EXPECT_TRUE(codes.insert(row.code).second) << "duplicate code " << row.code;
        // Codes 1 (empty) and 255 (unknown) have no cross-connects to read, so their reader is
        // null and a caller has to check it before calling. The other rows share LS_get_xc.
        if (row.code == 1 || row.code == 255)
            EXPECT_EQ(nullptr, row.xc_reader) << row.name;
        else
            EXPECT_EQ(LS_get_xc, row.xc_reader) << row.name;
    }
}

// What the scan finds for each card code the device reports: looked up by
// code as the scan looks it up, never by the table's order.
TEST(Am3440Tables, EveryCardTypeRow)
{
    // One expected row, with the columns of CardType that vary by card. A port range of 0, 0
    // beside a timeslot range belongs to cards without real ports: the cross-connect tests see
    // port 254 on the entries of codes 0 and 4. A timeslot range of 0, 0 beside real ports, as in
    // X.50 with ports 1 to 8, goes with build_port_entries.
    struct Row {
        unsigned code;
        const char *name;
        int first_port, last_port, first_ts, last_ts;
        CardBuilder builder;
        CardResetSender reset;
        int wide, ch, fw, fpga;
    } rows[] = {
        {0, "IB", 0, 0, 1, 1, build_timeslot_entries, nullptr, 0, 1, 0, 0},
        {1, "empty", 0, 0, 0, 0, nullptr, nullptr, 0, 1, 0, 0},
        {2, "mE1", 0, 0, 1, 31, build_me1_entries, reset_me1_card, 0, 0, 102, 0},
        {3, "mT1", 0, 0, 1, 24, build_timeslot_entries, reset_mt1_card, 0, 0, 103, 0},
        {4, "V.35", 0, 0, 1, 32, am3440_build_port_entries, nullptr, 0, 1, 0, 0},
        {5, "X.50", 1, 8, 0, 0, build_port_entries, reset_x50_card, 0, 1, 87, 0},
        {8, "E&M", 1, 8, 0, 0, build_port_entries, reset_em_card, 0, 0, 116, 121},
        {10, "RTR", 0, 0, 1, 32, build_timeslot_entries, nullptr, 0, 0, 0, 0},
        {11, "FXS", 1, 12, 0, 0, build_port_entries, reset_fxs_card, 0, 2, 113, 0},
        {12, "FXO", 1, 12, 0, 0, build_port_entries, reset_fxo_card, 0, 2, 114, 117},
        {16, "Magneto", 1, 12, 0, 0, build_port_entries, nullptr, 0, 2, 0, 0},
        {21, "Q-E1", 1, 4, 1, 31, build_qe1_entries, reset_qe1_card, 0, 0, 81, 0},
        {22, "Q-T1", 1, 4, 1, 24, build_qt1_entries, reset_qt1_card, 0, 0, 81, 0},
        {25, "V.35-A", 1, 6, 1, 32, am3440_build_port_entries, reset_v35a_card, 1, 1, 85, 0},
        {26, "X.21-A", 1, 6, 1, 32, am3440_build_port_entries, reset_v35a_card, 1, 1, 85, 0},
        {27, "V.36-A", 1, 6, 1, 32, am3440_build_port_entries, reset_v35a_card, 1, 1, 85, 0},
        {28, "G.703", 1, 8, 0, 0, build_port_entries, nullptr, 0, 1, 0, 0},
        {29, "mQ-E1", 1, 4, 1, 31, am3440_build_port_entries, reset_mqe1_card, 0, 0, 82, 0},
        {31, "GSHDSL-2", 1, 3, 1, 32, am3440_build_port_entries, reset_gshdsl2_card, 0, 0, 83, 0},
        {32, "GSHDSL-4", 1, 4, 1, 32, am3440_build_port_entries, reset_gshdsl4_card, 0, 0, 83, 0},
        {34, "Dry-Contact", 0, 0, 1, 16, build_timeslot_entries, nullptr, 0, 1, 0, 0},
        {35, "FOM", 1, 4, 1, 31, am3440_build_port_entries, nullptr, 0, 0, 0, 0},
        {36, "RTR-A", 1, 2, 1, 32, am3440_build_port_entries, reset_rtr_a_card, 0, 1, 96, 0},
        {37, "EIA530-A", 1, 6, 1, 32, am3440_build_port_entries, reset_v35a_card, 1, 1, 85, 0},
        {38, "LS-Optical", 1, 4, 1, 12, am3440_build_port_entries, nullptr, 0, 1, 0, 0},
        {40, "8RT-B", 1, 4, 1, 32, am3440_build_port_entries, reset_rtb8_card, 0, 1, 100, 0},
        {42, "RS232-8", 1, 8, 0, 0, build_port_entries, reset_x50_card, 0, 1, 88, 0},
        {43, "qFXO", 1, 4, 0, 0, build_port_entries, reset_fxo_card, 0, 2, 114, 117},
        {44, "qFXS", 1, 4, 0, 0, build_port_entries, reset_fxs_card, 0, 2, 113, 0},
        {45, "q2wE&M", 1, 4, 0, 0, build_port_entries, reset_em_card, 0, 0, 116, 0},
        {46, "q4wE&M", 1, 4, 0, 0, build_port_entries, reset_em_card, 0, 0, 116, 0},
        {47, "Conference", 1, 2, 1, 15, am3440_build_port_entries, nullptr, 0, 1, 0, 0},
        {48, "Tri-E1", 1, 3, 1, 31, am3440_build_port_entries, reset_tri_e1_card, 0, 0, 90, 0},
        {50, "sDTE", 0, 0, 1, 32, build_timeslot_entries, nullptr, 0, 1, 0, 0},
        {51, "TDMoE", 1, 4, 1, 31, build_tdmoe_entries, reset_tdmoe_card, 0, 0, 91, 0},
        {52, "8DBRA", 1, 4, 1, 32, am3440_build_port_entries, reset_dbra_card, 0, 1, 94, 0},
        {56, "ECA", 101, 104, 1, 32, build_eca_entries, reset_eca_card, 0, 0, 129, 0},
        {58, "ABRA", 121, 128, 1, 16, build_abra_entries, reset_abra_card, 0, 0, 131, 0},
        {61, "6UDTEA", 0, 0, 0, 0, build_udtea6_entries, reset_udtea6_card, 0, 1, 138, 0},
        {255, "unknown", 0, 12, 1, 32, report_unsupported_card, nullptr, 0, 0, 0, 0},
    };
    // Gathers the codes that have a row, so that the loop at the end can demand the unknown row
    // for the remaining codes below 255.
    std::set<unsigned> listed;
    for (const Row &want : rows) {
        listed.insert(want.code);
        // The result is used without a null check because a code without a row yields row 255 and
        // not null.
        const CardType *row = am3440_card_type(want.code);
        // A missing row stops the test here. Otherwise the lookup would return row 255 and each
        // later comparison would report a misleading difference.
        ASSERT_EQ(want.code, row->code) << want.name;
        EXPECT_STREQ(want.name, row->name) << want.code;
        // Row has no group column, since the group is expected to equal the code for each card.
        EXPECT_EQ(want.code, row->group) << want.name;
        EXPECT_EQ(want.first_port, row->first_port) << want.name;
        EXPECT_EQ(want.last_port, row->last_port) << want.name;
        EXPECT_EQ(want.first_ts, row->first_ts) << want.name;
        EXPECT_EQ(want.last_ts, row->last_ts) << want.name;
        EXPECT_EQ(want.wide, row->wide) << want.name;
        EXPECT_EQ(want.ch, row->channel_kind) << want.name;
        EXPECT_EQ(want.fw, row->firmware_code) << want.name;
        EXPECT_EQ(want.fpga, row->fpga_code) << want.name;
        // Builders and reset senders are compared by address, so a row must name exactly this
        // function. V.35, for example, needs am3440_build_port_entries and not the similar
        // build_port_entries.
        EXPECT_EQ(want.builder, row->builder) << want.name;
        EXPECT_EQ(want.reset, row->reset) << want.name;
    }
    // Every other code is a card the program does not know.
    for (unsigned code = 0; code < 255; code++)
        if (!listed.count(code))
            EXPECT_EQ(255u, am3440_card_type(code)->code) << code;
}

// A device value passes through card_code_from_device before the lookup. For example, 256 + 11 is
// 267, whose low byte is 11, the code of FXS. Cutting the value down to a byte would show an FXS
// card, so the conversion has to turn it into a code that ends at row 255.
TEST(Am3440Tables, UnlistedAndOutOfRangeCodesAreUnknown)
{
    // These codes lie in gaps between listed rows: 6 between 5 and 8, 9 between 8 and 10, 100
    // between 61 and 255, and 254 just before the unknown row.
    for (unsigned code : {6u, 9u, 100u, 254u})
        EXPECT_EQ(255u, am3440_card_type(code)->code) << code;
    // A device value of 256 or more must not alias to a row of its low byte.
    EXPECT_EQ(255u, am3440_card_type(card_code_from_device(256 + 11))->code);
    EXPECT_EQ(255u, am3440_card_type(card_code_from_device(-1))->code);
}

TEST(Am3440Tables, PowerTexts)
{
    // The index is the power code. Codes 0, 1 and 6 show a single space, not an empty string, and
    // EXPECT_STREQ tells the two apart.
    const char *expected[] = {" ", " ", "DC-100w", "DC-150w", "fail", "AC", " ", "DC-125v"};
    for (int v = 0; v < 8; v++)
        EXPECT_STREQ(expected[v], am3440_power_text(v));
    // Values above and below the table give the same single space, so the lookup must check both
    // ends before it indexes with a signed value.
    EXPECT_STREQ(" ", am3440_power_text(9));
    EXPECT_STREQ(" ", am3440_power_text(-1));
}

TEST(Am3440Tables, MapErrorTexts)
{
    // Codes 8 to 32 have texts of their own. Code 5 lies below that range and 33 just above it,
    // and both give the default text.
    EXPECT_STREQ("SOURCE TS should be same as SOURCE port number!", am3440_map_error_text(27));
    EXPECT_STREQ("Somebody is in programming!", am3440_map_error_text(8));
    EXPECT_STREQ("Map can not set on 1+1 protection slave side!", am3440_map_error_text(32));
    EXPECT_STREQ("Time slot (SOURCE. slot/port) is out of range!", am3440_map_error_text(18));
    EXPECT_STREQ("Unknown mapping error response from device.", am3440_map_error_text(5));
    EXPECT_STREQ("Unknown mapping error response from device.", am3440_map_error_text(33));
    // Looked up by the low byte.
    EXPECT_STREQ("Time slot is not IDLE!", am3440_map_error_text(0x100 + 11));
}

TEST(Am3440Tables, TextShownForEveryCode)
{
    // The expected texts in full, compared character by character. Codes 13 and 18 differ only in
    // the full stop after SOURCE, while 12 and 17 have the same text. The closing row with code 0
    // holds the default text and is not looked up by the loop below, which skips code 0.
    const CodeText map_errors[] = {
        {8, "Somebody is in programming!"},
        {9, "No channel is assigned to DTE port!"},
        {10, "Incorrect total selected channels!"},
        {11, "Time slot is not IDLE!"},
        {12, "Time slot (TARGET slot/port) is out of range!"},
        {13, "Time slot (SOURCE slot/port) is out of range!"},
        {14, "TARGET slot/port is in CAS mode, Time slot 16 is for signaling!"},
        {15, "SOURCE slot/port is in CAS mode, Time slot 16 is for signaling!"},
        {16, "Time slot (TARGET slot/port) conflict!"},
        {17, "Time slot (TARGET slot/port) is out of range!"},
        {18, "Time slot (SOURCE. slot/port) is out of range!"},
        {19, "Port N must be equal Time slot N(TARGET slot)!"},
        {20, "Port N must be equal Time slot N(SOURCE slot)!"},
        {21, "Only 1 time slot can be mapped to IN-BAND!"},
        {22, "DTE only can map to 1 port!"},
        {23, "Slot D Port 4 TS1 reserved for In-Band Channel!"},
        {24, "SOURCE slot/port is unframed mode, TARGET slot/port must have full time slot!"},
        {25, "TARGET slot/port is unframed mode, SOURCE slot/port must have full time slot!"},
        {26, "TARGET TS should be same as TARGET port number!"},
        {27, "SOURCE TS should be same as SOURCE port number!"},
        {28, "TARGET port not exist!"},
        {29, "SOURCE port not exist!"},
        {30, "Slot 12 Port 4 TS1 reserved for In-Band Channel!"},
        {31, "Slot 12 Port 4 can not map 32 TS!"},
        {32, "Map can not set on 1+1 protection slave side!"},
        {0, "Unknown mapping error response from device."},
    };
    // The codes are not continuous: 10, 20, 44 to 50, 53 to 100 and 102 to 253 have no row. Code
    // 255 has a row whose text equals the default, so the two cases look the same to the user.
    const CodeText transfer_states[] = {
        {0, "AM3440 Status: N/A"},
        {1, "AM3440 Status: ok"},
        {2, "AM3440 processing: transmitting-data"},
        {3, "AM3440 processing : verifying-checksum"},
        {4, "AM3440 processing: writing-to-flash"},
        {5, "AM3440 processing: sending-to-card"},
        {6, "AM3440 processing: preparing-config-data"},
        {7, "AM3440 processing: enabling-config"},
        {8, "AM3440 processing: synchronizing-config"},
        {9, "AM3440 Status: other-see-message"},
        {11, "AM3440 Status: redundant-not-exist-or-sync"},
        {12, "AM3440 Status: redundant-no-response"},
        {13, "AM3440 Status: transmit-abort"},
        {14, "AM3440 Status: redundant-firmware-checksum-error"},
        {15, "AM3440 Status: other-transmit-in-progress"},
        {16, "AM3440 Status: program-flash-fail"},
        {17, "AM3440 Status: unmatched-version-or-structure"},
        {18, "AM3440 Status: fail-to-send-card"},
        {19, "AM3440 Status: redundant-model-not-correct"},
        {21, "AM3440 Status: image-too-large"},
        {22, "AM3440 Status: failed-to-erase-FLASH-memory"},
        {23, "AM3440 Status: failed-to-program-FLASH-memory"},
        {24, "AM3440 Status: unknow-TFTP-server-error"},
        {25, "AM3440 Status: checksum-error"},
        {26, "AM3440 Status: failed-to-read-data-in-FLASH-memory"},
        {27, "AM3440 Status: unable-to-download-configuration"},
        {28, "AM3440 Status: unmatch-firmware"},
        {29, "AM3440 Status: prepare-config-data-fail"},
        {30, "AM3440 Status: file-does-not-support-this-HW-version"},
        {31, "AM3440 Status: file-not-found"},
        {32, "AM3440 Status: access-violation"},
        {33, "AM3440 Status: disk-full-or-allocation-exceeded"},
        {34, "AM3440 Status: illegal-TFTP-operation"},
        {35, "AM3440 Status: unknown-transfer-ID"},
        {36, "AM3440 Status: file-already-exists"},
        {37, "AM3440 Status: no-such-user"},
        {38, "AM3440 Status: resources-not-available"},
        {39, "AM3440 Status: aborted-by-client-request"},
        {40, "AM3440 Status: timed-out"},
        {41, "AM3440 Status: connect-fail"},
        {42, "AM3440 Status: firmware-not-allow-copy-to-redundant"},
        {43, "AM3440 Status: firmware-serial-no-mismatch"},
        {51, "AM3440 Status: card-type-mismatch"},
        {52, "AM3440 Status: card-version-does-not-support-firmware-upgrade"},
        {101, "AM3440 Status: ok-need-cold-reset"},
        {254, "AM3440 Status: ftpLocked"},
        {255, "AM3440 Status: unknown-problem"},
    };
    // The text shown for each code the device may answer.
    for (const CodeText &row : map_errors)
        if (row.code)
            EXPECT_STREQ(row.text, am3440_map_error_text(row.code)) << row.code;
    // Probes both sides of the listed range: 7 is the last code before 8, and 33 is the first
    // after 32. Code 0 must give the default text as well.
    for (long code : {0L, 1L, 7L, 33L, 255L})
        EXPECT_STREQ("Unknown mapping error response from device.", am3440_map_error_text(code)) << code;
    // Code 0 is a real state here, shown as N/A, so unlike the mapping errors this loop leaves no
    // row out.
    for (const CodeText &row : transfer_states)
        EXPECT_STREQ(row.text, am3440_transfer_status_text(row.code)) << row.code;
    // Probes the edges of the gaps, such as 44 and 50 between 43 and 51, or 100 and 102 around
    // 101. A lookup that took the nearest row would fail here.
    for (long code : {10L, 20L, 44L, 50L, 53L, 100L, 102L, 253L})
        EXPECT_STREQ("AM3440 Status: unknown-problem", am3440_transfer_status_text(code)) << code;
}

TEST(Am3440Tables, TransferStatesAndClasses)
{
    // Pairs a state with both its class and its text. Only 1 and 101 are done, and 0 and 2 to 8
    // are running. A state without a row, such as 10, counts as failed so that a poll does not
    // wait on it. Folding to the low byte would be harmful: 0x100 would turn into 0 and count as
    // running, and 0x100 + 101 would turn into 101 and count as done. The mapping error lookup
    // does fold, so the two must not share that step.
    struct Case {
        long state;
        int cls;
        const char *text;
    } cases[] = {
        {1, TRANSFER_DONE, "AM3440 Status: ok"},
        {101, TRANSFER_DONE, "AM3440 Status: ok-need-cold-reset"},
        {0, TRANSFER_RUNNING, "AM3440 Status: N/A"},
        {2, TRANSFER_RUNNING, "AM3440 processing: transmitting-data"},
        {3, TRANSFER_RUNNING, "AM3440 processing : verifying-checksum"},
        {8, TRANSFER_RUNNING, "AM3440 processing: synchronizing-config"},
        {9, TRANSFER_FAILED, "AM3440 Status: other-see-message"},
        {10, TRANSFER_FAILED, "AM3440 Status: unknown-problem"},
        {13, TRANSFER_FAILED, "AM3440 Status: transmit-abort"},
        {24, TRANSFER_FAILED, "AM3440 Status: unknow-TFTP-server-error"},
        {254, TRANSFER_FAILED, "AM3440 Status: ftpLocked"},
        {255, TRANSFER_FAILED, "AM3440 Status: unknown-problem"},
        // Beyond a byte is beyond the table: the default text, as the class says.
        {0x100 + 31, TRANSFER_FAILED, "AM3440 Status: unknown-problem"},
        {0x100, TRANSFER_FAILED, "AM3440 Status: unknown-problem"},
        {9999, TRANSFER_FAILED, "AM3440 Status: unknown-problem"},
        {-1, TRANSFER_FAILED, "AM3440 Status: unknown-problem"},
        {0x100 + 101, TRANSFER_FAILED, "AM3440 Status: unknown-problem"},
        {2147483648L, TRANSFER_FAILED, "AM3440 Status: unknown-problem"},
    };
    for (const Case &c : cases) {
        // The state stays a long up to this call. 2147483648 is one more than a 32-bit int holds,
        // and it must still come out as failed.
        EXPECT_EQ(c.cls, am3440_transfer_state_class(c.state)) << c.state;
        EXPECT_STREQ(c.text, am3440_transfer_status_text(c.state)) << c.state;
    }
}

// Whatever the device reports, the text shown agrees with what the poll
// makes of the state: done texts only for done, running texts only for
// running, and a failure never reads as "ok", "processing" or "N/A".
TEST(Am3440Tables, EveryTransferStateTextAgreesWithItsClass)
{
    // The range runs below zero and past 65535, so a narrowing to 8 or 16 bits in just one of the
    // two functions shows up. State 257, for example, would then read as ok while its class says
    // failed.
    for (long state = -1000; state <= 70000; state++) {
        // Copying into a std::string makes the comparisons below compare characters and not
        // pointers.
        const std::string text = am3440_transfer_status_text(state);
        const bool ok = text == "AM3440 Status: ok" || text == "AM3440 Status: ok-need-cold-reset";
        // The prefix "AM3440 processing" is 17 characters long and stops before the colon, so it
        // also matches the text of state 3, which has a space there.
        const bool running = text == "AM3440 Status: N/A" || text.compare(0, 17, "AM3440 processing") == 0;
        // The default branch takes TRANSFER_FAILED and would also take a class value not named
        // above, which must then not read as done or running.
        switch (am3440_transfer_state_class(state)) {
        case TRANSFER_DONE: EXPECT_TRUE(ok) << state << " " << text; break;
        case TRANSFER_RUNNING: EXPECT_TRUE(running) << state << " " << text; break;
        default: EXPECT_TRUE(!ok && !running) << state << " " << text; break;
        }
        // Stops at the first state that disagrees. Without this, one mistake could print a message
        // for each of the 71001 states.
        if (HasFailure())
            return;
    }
}

TEST(Am3440Tables, TransferPercentIsKeptWithinZeroToHundred)
{
    // Each pair is the device's value and the percentage to show. 101 becomes 100 and -1 becomes
    // 0. The last pair checks that the limit is applied before any narrowing: as a 32-bit int,
    // 2147483648 would turn negative and end up as 0 instead of 100.
    const long values[][2] = {{-1, 0}, {-2147483648L, 0}, {0, 0}, {42, 42}, {100, 100}, {101, 100}, {9999, 100},
                              {2147483648L, 100}};
    for (const auto &v : values)
        EXPECT_EQ(v[1], am3440_transfer_percent(v[0])) << v[0];
}

TEST(Am3440Tables, ResetCodes)
{
    // The index is the reset kind. Different kinds may share a code: 2 and 4 both give 4, and 5
    // and 6 both give 2. Kinds 0 and 7 give 0, which is also the answer for a kind outside the
    // table such as -1.
    const int expected[] = {0, 6, 4, 1, 4, 2, 2, 0};
    for (int kind = 0; kind <= 7; kind++)
        EXPECT_EQ(expected[kind], am3440_reset_code(kind)) << kind;
    EXPECT_EQ(0, am3440_reset_code(-1));
}

TEST(Am3440Tables, CardPopupsByType)
{
    // The assertion on these codes ends the test on a null popup, which protects the two
    // dereferences that follow for codes 58 and 11.
    const unsigned codes[] = {2, 3, 8, 11, 12, 16, 51, 52, 58};
    for (unsigned code : codes)
        ASSERT_NE(nullptr, am3440_card_popup(code)) << code;
    EXPECT_EQ(1, am3440_card_popup(58)->popup_unchecked);
    EXPECT_EQ(0, am3440_card_popup(11)->popup_unchecked);
    // Q-E1 has a row in the card table but no popup, so a caller has to expect null even for a
    // known card.
    EXPECT_EQ(nullptr, am3440_card_popup(21));
}

TEST(Am3440Tables, OpsSlots)
{
    typedef void (*Slot)(void);
    // Views the ops structure as an array of function pointers so that each slot can be tested by
    // number. This holds only while its members are all function pointers and DEVICE_OPS_SLOTS
    // equals their count. The slots are compared with null and not called through this type.
    const Slot *slots = reinterpret_cast<const Slot *>(&am3440_ops);
    // Slot numbers count the members from 0 in the order they are declared. Adding or moving a
    // member shifts the numbers after it, and this set has to follow.
    const std::set<int> empty = {5, 6, 7, 12, 18, 27};
    for (int i = 0; i < DEVICE_OPS_SLOTS; i++) {
        if (empty.count(i))
            EXPECT_EQ(nullptr, slots[i]) << "slot " << i;
        else
            EXPECT_NE(nullptr, slots[i]) << "slot " << i;
    }
    // The loop shows only that a slot is filled. This line also checks by name that the right
    // function is in it.
    EXPECT_EQ(am3440_file_kind_code, am3440_ops.file_kind_code);
    // The four model numbers must lead to the same ops object, not to equal copies, because the
    // addresses are compared.
    for (uint32_t id : {3448u, 3442u, 3443u, 3444u})
        EXPECT_EQ(&am3440_ops, find_device_model(id)->ops);
}
