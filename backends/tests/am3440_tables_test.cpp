// The AM3440 family's tables: card-type rows, text tables and their
// lookups, reset codes, and which DeviceOps slots the family fills.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "backends/am3440/am3440.h"
#include "cards/card_framework.h"
#include "core/models.h"

TEST(Am3440Tables, CardTypeRowsEndWithUnknownAndGroupEqualsCode)
{
    const CardType &last = am3440_card_types[AM3440_CARD_TYPE_ROWS - 1];
    EXPECT_EQ(255u, last.code);
    EXPECT_STREQ("unknown", last.name);
    EXPECT_EQ(report_unsupported_card, last.builder);
    EXPECT_EQ(nullptr, last.xc_reader);
    std::set<uint32_t> codes;
    for (const CardType &row : am3440_card_types) {
        EXPECT_EQ(row.code, row.group) << row.name;
        EXPECT_EQ(0u, row.port_only) << row.name;
        EXPECT_TRUE(codes.insert(row.code).second) << "duplicate code " << row.code;
        if (row.code == 1 || row.code == 255)
            EXPECT_EQ(nullptr, row.xc_reader) << row.name;
        else
            EXPECT_EQ(LS_get_xc, row.xc_reader) << row.name;
    }
}

TEST(Am3440Tables, SelectedRows)
{
    struct Case {
        unsigned code;
        const char *name;
        int first_port, last_port, first_ts, last_ts, wide, ch, fw, fpga;
        CardBuilder builder;
        CardResetSender reset;
    } cases[] = {
        {0, "IB", 0, 0, 1, 1, 0, 1, 0, 0, build_timeslot_entries, nullptr},
        {4, "V.35", 0, 0, 1, 32, 0, 1, 0, 0, am3440_build_port_entries, nullptr},
        {8, "E&M", 1, 8, 0, 0, 0, 0, 116, 121, build_port_entries, reset_em_card},
        {11, "FXS", 1, 12, 0, 0, 0, 2, 113, 0, build_port_entries, reset_fxs_card},
        {21, "Q-E1", 1, 4, 1, 31, 0, 0, 81, 0, nullptr, reset_qe1_card},
        {25, "V.35-A", 1, 6, 1, 32, 1, 1, 85, 0, am3440_build_port_entries, reset_v35a_card},
        {38, "LS-Optical", 1, 4, 1, 12, 0, 1, 0, 0, am3440_build_port_entries, nullptr},
        {42, "RS232-8", 1, 8, 0, 0, 0, 1, 88, 0, build_port_entries, reset_x50_card},
        {48, "Tri-E1", 1, 3, 1, 31, 0, 0, 90, 0, am3440_build_port_entries, reset_tri_e1_card},
        {56, "ECA", 101, 104, 1, 32, 0, 0, 129, 0, nullptr, reset_eca_card},
        {58, "ABRA", 121, 128, 1, 16, 0, 0, 131, 0, nullptr, reset_abra_card},
        {61, "6UDTEA", 0, 0, 0, 0, 0, 1, 138, 0, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        const CardType *row = am3440_card_type(c.code);
        ASSERT_EQ(c.code, row->code);
        EXPECT_STREQ(c.name, row->name);
        EXPECT_EQ(c.first_port, row->first_port) << c.name;
        EXPECT_EQ(c.last_port, row->last_port) << c.name;
        EXPECT_EQ(c.first_ts, row->first_ts) << c.name;
        EXPECT_EQ(c.last_ts, row->last_ts) << c.name;
        EXPECT_EQ(c.wide, row->wide) << c.name;
        EXPECT_EQ(c.ch, row->channel_kind) << c.name;
        EXPECT_EQ(c.fw, row->firmware_code) << c.name;
        EXPECT_EQ(c.fpga, row->fpga_code) << c.name;
        EXPECT_EQ(c.builder, row->builder) << c.name;
        EXPECT_EQ(c.reset, row->reset) << c.name;
    }
}

TEST(Am3440Tables, UnlistedAndOutOfRangeCodesAreUnknown)
{
    for (unsigned code : {6u, 9u, 100u, 254u})
        EXPECT_EQ(255u, am3440_card_type(code)->code) << code;
    // A device value of 256 or more must not alias to a row of its low byte.
    EXPECT_EQ(255u, am3440_card_type(card_code_from_device(256 + 11))->code);
    EXPECT_EQ(255u, am3440_card_type(card_code_from_device(-1))->code);
}

TEST(Am3440Tables, PowerTexts)
{
    const char *expected[] = {" ", " ", "DC-100w", "DC-150w", "fail", "AC", " ", "DC-125v"};
    for (int v = 0; v < 8; v++)
        EXPECT_STREQ(expected[v], am3440_power_text(v));
    EXPECT_STREQ(" ", am3440_power_text(9));
    EXPECT_STREQ(" ", am3440_power_text(-1));
}

TEST(Am3440Tables, MapErrorTexts)
{
    EXPECT_STREQ("SOURCE TS should be same as SOURCE port number!", am3440_map_error_text(27));
    EXPECT_STREQ("Somebody is in programming!", am3440_map_error_text(8));
    EXPECT_STREQ("Map can not set on 1+1 protection slave side!", am3440_map_error_text(32));
    EXPECT_STREQ("Time slot (SOURCE. slot/port) is out of range!", am3440_map_error_text(18));
    EXPECT_STREQ("Unknown mapping error response from device.", am3440_map_error_text(5));
    EXPECT_STREQ("Unknown mapping error response from device.", am3440_map_error_text(33));
    // Looked up by the low byte.
    EXPECT_STREQ("Time slot is not IDLE!", am3440_map_error_text(0x100 + 11));
    EXPECT_EQ(0u, am3440_map_error_texts[AM3440_MAP_ERROR_ROWS - 1].code);
    for (int i = 0; i < AM3440_MAP_ERROR_ROWS - 1; i++)
        EXPECT_EQ((uint32_t)(8 + i), am3440_map_error_texts[i].code);
}

TEST(Am3440Tables, TransferStatesAndClasses)
{
    EXPECT_EQ(255u, am3440_transfer_status_texts[AM3440_TRANSFER_STATE_ROWS - 1].code);
    for (const CodeText &row : am3440_transfer_status_texts)
        ASSERT_NE(nullptr, row.text);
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
        {0x100 + 31, TRANSFER_FAILED, "AM3440 Status: file-not-found"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.cls, am3440_transfer_state_class(c.state)) << c.state;
        EXPECT_STREQ(c.text, am3440_transfer_status_text(c.state)) << c.state;
    }
}

TEST(Am3440Tables, ResetCodes)
{
    const int expected[] = {0, 6, 4, 1, 4, 2, 2, 0};
    for (int kind = 0; kind <= 7; kind++)
        EXPECT_EQ(expected[kind], am3440_reset_code(kind)) << kind;
    EXPECT_EQ(0, am3440_reset_code(-1));
}

TEST(Am3440Tables, CardPopupsByType)
{
    const unsigned codes[] = {2, 3, 8, 11, 12, 16, 51, 52, 58};
    for (unsigned code : codes)
        ASSERT_NE(nullptr, am3440_card_popup(code)) << code;
    EXPECT_EQ(1, am3440_card_popup(58)->popup_unchecked);
    EXPECT_EQ(0, am3440_card_popup(11)->popup_unchecked);
    EXPECT_EQ(nullptr, am3440_card_popup(21));
}

TEST(Am3440Tables, OpsSlots)
{
    typedef void (*Slot)(void);
    const Slot *slots = reinterpret_cast<const Slot *>(&am3440_ops);
    const std::set<int> empty = {5, 6, 7, 12, 18, 27};
    for (int i = 0; i < DEVICE_OPS_SLOTS; i++) {
        if (empty.count(i))
            EXPECT_EQ(nullptr, slots[i]) << "slot " << i;
        else
            EXPECT_NE(nullptr, slots[i]) << "slot " << i;
    }
    EXPECT_EQ(am3440_file_kind_code, am3440_ops.file_kind_code);
    for (uint32_t id : {3448u, 3442u, 3443u, 3444u})
        EXPECT_EQ(&am3440_ops, find_device_model(id)->ops);
}
