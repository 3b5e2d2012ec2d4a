// The SDH configuration module's plain rules: port ranges, trace lengths,
// the single-byte parser, the label and TPSG tables, customer limits, the
// controller DCC index, the LO default and the caption cut.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sdh/sdh_config.h"

TEST(SdhChecks, PortRangeAgainstFirstPortAndPortCount)
{
    // Ports 1 to 21 are accepted here. A reversed range such as 5 to 3 is refused although both
    // ends are valid ports, and 22 to 22 is refused because it lies wholly above the limit.
    struct Case { int first, last, expect; } cases[] = {
        {1, 1, 0}, {1, 21, 0}, {5, 3, 1}, {0, 3, 1}, {1, 22, 1}, {22, 22, 1}, {21, 21, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expect, check_port_range(c.first, c.last, 1, 21)) << c.first << ".." << c.last;
}

TEST(SdhChecks, TraceTextLimitsPerMode)
{
    // Indexed by mode: 2 and 4 allow 15 characters, 3 and 5 allow 62, and modes 0, 1 and 6 give 0.
    const int limits[] = {0, 0, 15, 62, 15, 62, 0};
    for (int mode = 0; mode <= 6; ++mode)
        EXPECT_EQ(limits[mode], trace_text_limit(mode)) << mode;
}

TEST(SdhChecks, SingleByteParser)
{
    // An empty text and a bare 0x both parse as 0. Reading ends at a blank after the digits, so
    // "1a b" gives 0x1a, while "1g" is refused. "100" is 256 and does not fit a byte.
    struct Case { const char *text; int ok; int value; } cases[] = {
        {"00", 1, 0}, {"ff", 1, 255}, {"FF", 1, 255}, {" 0x1a", 1, 0x1a}, {"0x", 1, 0}, {"", 1, 0},
        {"100", 0, 0}, {"-1", 0, 0}, {"zz", 0, 0}, {"1a b", 1, 0x1a}, {"1g", 0, 0},
    };
    for (const Case &c : cases) {
        // 77 is none of the expected values, so a parser that reports success without storing
        // anything fails the comparison below.
        uint8_t v = 77;
        int bad = parse_trace_byte(c.text, &v);
        EXPECT_EQ(c.ok, !bad) << "'" << c.text << "'";
        if (c.ok)
            EXPECT_EQ(c.value, v) << "'" << c.text << "'";
    }
}

TEST(SdhChecks, LabelAndTpsgTables)
{
    EXPECT_STREQ("5 (Extended Signal Label)", v5_signal_label_texts[5]);
    EXPECT_EQ(nullptr, v5_signal_label_texts[8]);
    EXPECT_STREQ("00 (Unequipped)", c2_signal_label_texts[0]);
    EXPECT_STREQ("04 (Async. mapping into Container-3)", c2_signal_label_texts[4]);
    EXPECT_STREQ("05", c2_signal_label_texts[5]);
    EXPECT_STREQ("0A", c2_signal_label_texts[10]);
    EXPECT_STREQ("37", c2_label_text(0x37));
    EXPECT_STREQ("FD", c2_signal_label_texts[253]);
    EXPECT_STREQ("FE (Test signal)", c2_label_text(0xfe));
    EXPECT_STREQ("FF (VC-AIS)", c2_signal_label_texts[255]);
    // 256 is one past the last C2 index; the accessor answers it with an empty string rather than
    // reading beyond the table.
    EXPECT_STREQ("", c2_label_text(256));
    EXPECT_STREQ("", tpsg_status_texts[6]);
    EXPECT_STREQ("unsync", o9400x_tpsg_status_texts[6]);
    EXPECT_STREQ("during-sync", tpsg_status_texts[3]);
    EXPECT_STREQ("start-sync", o9400x_tpsg_status_texts[3]);
    EXPECT_STREQ(" ", tpsg_active_texts[3]);
}

TEST(SdhChecks, CustomerLimitsAndDccIndexByFamily)
{
    EXPECT_EQ(19, customer_info_limit(&o9400_config_family, 2));
    EXPECT_EQ(20, customer_info_limit(&o9400x_config_family, 2));
    EXPECT_EQ(32, customer_info_limit(&o9400_config_family, 4));
    EXPECT_EQ(32, customer_info_limit(&o9400x_config_family, 15));
    EXPECT_EQ(20, customer_info_limit(&o9400_config_family, 14));
    // When the second argument goes from 1 to 2, the index goes from 1 to 4 in the o9400 family.
    // The same arguments give 3 in the o9400x family, so the spacing depends on the family.
    EXPECT_EQ(1, xcu_dcc_index(&o9400_config_family, 1, 1));
    EXPECT_EQ(4, xcu_dcc_index(&o9400_config_family, 2, 1));
    EXPECT_EQ(3, xcu_dcc_index(&o9400x_config_family, 2, 1));
    EXPECT_EQ(6, lo_default_for_ho(2, 1));
    EXPECT_EQ(5, lo_default_for_ho(4, 1));
    EXPECT_EQ(4, lo_default_for_ho(4, 0));
}

// "TPSG Protection Mode Setup" with " - " and a 79-character title would
// not fit a 100-character caption: it is cut, never overrun.
TEST(SdhChecks, LongCaptionsAreCut)
{
    std::string title(79, 'x');
    char out[100];
    // The whole text would be 26 + 3 + 79 = 108 characters. With no zero byte in the buffer
    // beforehand, a length of 99 proves that the terminator was written in the last place.
    memset(out, '#', sizeof out);
    format_dialog_caption(out, sizeof out, "TPSG Protection Mode Setup", title.c_str());
    EXPECT_EQ(99u, strlen(out));
    EXPECT_EQ(0, strncmp(out, "TPSG Protection Mode Setup - xxx", 32));
}

// Each trace table's descriptor: modes, columns of the fields, label offset.
TEST(SdhChecks, TraceTableDescriptors)
{
    EXPECT_EQ(3, e1t1_trace_table.column[TF_MODE]);
    EXPECT_EQ(7, e1t1_trace_table.column[TF_EXP_LABEL]);
    EXPECT_EQ(9, e1t1_trace_table.column[TF_TX_LABEL]);
    EXPECT_EQ(8, e1t1_trace_table.column[TF_RX_LABEL]);
    EXPECT_EQ(1, e1t1_trace_table.label_offset);
    // The sixth byte compared is the closing zero, so a table with another mode after 5 fails as
    // well.
    EXPECT_EQ(0, std::memcmp(e1t1_trace_table.modes, "\1\2\3\4\5\0", 6));
    EXPECT_EQ(0, std::memcmp(line_overhead_table.modes, "\1\2\4\6\0", 5));
    EXPECT_EQ(0, line_overhead_table.labels_written);
    EXPECT_EQ(9, ho_overhead_table.column[TF_EXP_LABEL]);
    EXPECT_EQ(13, ho_overhead_table.column[TF_TX_LABEL]);
    EXPECT_EQ(10, ho_overhead_table.column[TF_EXP_BYTE]);
    EXPECT_EQ(0, ho_overhead_table.label_offset);
}

TEST(SdhChecks, WtrTimerBounds)
{
    struct Case { const char *text; int ok; } cases[] = {
        {"2", 0}, {"3", 1}, {"900", 1}, {"901", 0}, {"", 0}, {"1a", 0}, {"-5", 0}, {"0300", 1},
    };
    for (const Case &c : cases) {
        int32_t v = 0;
        EXPECT_EQ(c.ok, !parse_wtr_timer(c.text, &v)) << c.text;
    }
}
