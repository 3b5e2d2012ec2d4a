// A provisional R9500I-VOD card table: the rows the family's operations,
// readers and views need, until the full table with the PDH, XCU, line and
// 8GESW card builders replaces this file.
#include "backends/o9505/o9505_cards.h"
#include "backends/o9505/o9505.h"

#include "cards/card_framework.h"
#include "cards/t1e1_cards.h"

#define ROW(code, group, name, fp, lp, ft, lt, only, kind, builder, reader, reset, fw, fpga, wide)               \
    {code, group, name, fp, lp, ft, lt, only, builder, reader, wide, kind, fw, fpga, reset}
#define LS o9505_LS_get_xc

SdhHandlers o9505_handlers = {};

namespace {
int build_e1(Box *box, Card *c) { return sdh_build_card(&o9505_family, SDH_CARD_E1, 0, box, c); }
int build_stm(Box *box, Card *c) { return sdh_build_card(&o9505_family, SDH_CARD_STM, 0, box, c); }
}

const CardType o9505_card_types[O9505_CARD_TYPE_ROWS] = {
    ROW(0, 0, "IB", 1, 1, 1, 32, 0, 1, build_timeslot_entries, LS, nullptr, 0, 0, 0),
    ROW(1, 1, "empty", 0, 0, 0, 0, 0, 1, nullptr, nullptr, nullptr, 0, 0, 0),
    ROW(2, 2, "E1-NP", 1, 63, 1, 1, 0, 0, build_e1, o9505_read_e1_xc, reset_e1_card, 12, 0, 0),
    ROW(13, 6, "STM1-NP", 1, 2, 1, 1, 0, 0, build_stm, o9505_read_stm_xc, reset_stm_card, 11, 0, 0),
    ROW(108, 108, "8-EM", 1, 8, 0, 0, 1, 0, build_port_entries, LS, nullptr, 216, 221, 0),
    ROW(117, 117, "OCU/DP", 1, 8, 1, 8, 1, 1, o9505_build_port_entries, LS, nullptr, 0, 0, 0),
    ROW(121, 121, "Q-E1", 1, 4, 1, 31, 0, 0, build_qe1_entries, LS, nullptr, 181, 0, 0),
    ROW(131, 131, "GSHDSL-2", 1, 3, 1, 32, 0, 0, o9505_build_port_entries, LS, nullptr, 183, 0, 0),
    ROW(134, 134, "Dry-Contact", 0, 0, 1, 16, 0, 1, build_timeslot_entries, LS, nullptr, 0, 0, 0),
    ROW(138, 138, "LS-Optical", 1, 4, 1, 12, 0, 1, o9505_build_port_entries, LS, nullptr, 0, 0, 0),
    ROW(250, 250, "DS0_View", 1, 28, 1, 31, 0, 0, o9505_build_ds0_view_entries, LS, nullptr, 0, 0, 0),
    ROW(251, 251, "DS1_View", 1, 28, 1, 31, 0, 0, nullptr, o9505_read_ds1_view_xc, nullptr, 0, 0, 0),
    ROW(252, 252, "XCU", 1, 28, 1, 31, 0, 0, nullptr, o9505_read_xcu_xc, nullptr, 0, 0, 0),
    ROW(253, 253, "OH", 33, 35, 1, 4, 0, 0, o9505_build_oh_entries, LS, nullptr, 0, 0, 0),
    ROW(255, 255, "unknown", 0, 12, 1, 32, 0, 0, report_unsupported_card, nullptr, nullptr, 0, 0, 0),
};
#undef LS
#undef ROW
