// The R9500I-VOD's card-type table: every card code the device reports,
// with its builder, cross-connect reader, file codes and reset sender; and
// the DS1_View builder by the mapper mode.
#include "backends/o9505/o9505.h"
#include "backends/families.h"
#include "backends/o9505/o9505_cards.h"

#include "backends/o9400/o9400.h"
#include "backends/o9500/o9500.h"
#include "cards/card_framework.h"
#include "cards/data_port_cards.h"
#include "cards/t1e1_cards.h"
#include "cards/tdmoe_card.h"
#include "cards/udtea6_card.h"

// Turns one row's arguments into a CardType. The initializer is positional and its order differs
// from the argument order: kind is written before the builder but stored after wide, and wide is
// written last but stored right after the reader. ROW(125, ...) with kind 1, reset_v35a_card, 185,
// 0, 1 is therefore stored as wide 1, kind 1, 185, 0, reset_v35a_card. A member added to or moved
// within CardType must be matched here, because swapped small integers still compile. Each row
// also gets the address of o9505_description, through which a card type leads to its family's
// operations.
#define ROW(code, group, name, fp, lp, ft, lt, only, kind, builder, reader, reset, fw, fpga, wide)               \
    {code, group, name, fp, lp, ft, lt, only, builder, reader, wide, kind, fw, fpga, reset, &o9505_description}
// Two shorthands that live only as long as the table, being undefined right after it together with
// ROW. LS is the shared DS0 reader; the SDH rows and DS1_View name readers of their own instead.
// PORTS is this family's port builder and must not be confused with the plain build_port_entries:
// 8-EM, 12FXS, 12FXO, Magneto and RS232-8 name the latter, and they are also the rows that pair a
// port range with the timeslot range 0..0. OCU/DP has ports and timeslots 1..8 and uses PORTS.
#define LS o9505_LS_get_xc
#define PORTS o9505_build_port_entries

// Rows are not in code order (74 stands between 11 and 13, and 60..71 come before 46), so a row is
// identified by its code and not by its position. The declared size has to follow the number of
// rows: one too many does not compile, while one too few leaves a zeroed row whose code 0 equals
// IB's. Rows built by report_unsupported_card have no reader, and "empty" has neither builder nor
// reader. Where the reset sender is null, both file codes are 0. The VERTP codes 61, 64, 67, 70,
// 74 and 75 are repeated in one_port_codes in o9505_cards.cpp and must change together with it.
const CardType o9505_card_types[O9505_CARD_TYPE_ROWS] = {
    ROW(0, 0, "IB", 1, 1, 1, 32, 0, 1, build_timeslot_entries, LS, nullptr, 0, 0, 0),
    ROW(1, 1, "empty", 0, 0, 0, 0, 0, 1, nullptr, nullptr, nullptr, 0, 0, 0),
    ROW(2, 2, "E1-NP", 1, 63, 1, 1, 0, 0, sdh_row_build_e1, o9505_read_e1_xc, reset_e1_card, 12, 0, 0),
    ROW(3, 2, "E1-PRTD", 1, 63, 1, 1, 0, 0, sdh_row_build_e1_prtd, o9505_read_e1_xc, reset_e1_card, 12, 0, 0),
    ROW(4, 2, "T1-NP", 1, 63, 1, 1, 0, 1, sdh_row_build_t1, o9505_read_t1_xc, reset_t1_card, 12, 0, 0),
    ROW(5, 2, "T1-PRTD", 1, 63, 1, 1, 0, 1, sdh_row_build_t1_prtd, o9505_read_t1_xc, reset_t1_card, 12, 0, 0),
    ROW(6, 4, "E3-NP", 0, 0, 1, 1, 0, 1, sdh_row_build_e3, o9505_read_e3_xc, reset_e3_card, 13, 0, 0),
    ROW(7, 4, "E3-PRTD", 0, 0, 1, 1, 0, 0, sdh_row_build_e3_prtd, o9505_read_e3_xc, reset_e3_card, 13, 0, 0),
    ROW(8, 4, "T3-NP", 0, 0, 1, 1, 0, 1, sdh_row_build_t3, o9505_read_t3_xc, reset_t3_card, 13, 0, 0),
    ROW(9, 4, "T3-PRTD", 0, 0, 1, 1, 0, 0, sdh_row_build_t3_prtd, o9505_read_t3_xc, reset_t3_card, 13, 0, 0),
    ROW(10, 6, "STM4-NP", 1, 1, 1, 1, 0, 0, sdh_row_build_stm, o9505_read_stm_xc, reset_stm_card, 11, 0, 0),
    ROW(11, 6, "STM4-MSP(1+1)", 1, 1, 1, 1, 0, 0, sdh_row_build_stm_msp, o9505_read_stm_xc, reset_stm_card, 11, 0, 0),
    ROW(74, 6, "STM4-VERTP", 1, 1, 1, 1, 0, 0, sdh_row_build_stm, o9505_read_stm_xc, reset_stm_card, 11, 0, 0),
    ROW(13, 6, "STM1-NP", 1, 2, 1, 1, 0, 0, sdh_row_build_stm, o9505_read_stm_xc, reset_stm_card, 11, 0, 0),
    ROW(15, 6, "STM1-MSP(1+1)", 1, 2, 1, 1, 0, 0, sdh_row_build_stm_msp, o9505_read_stm_xc, reset_stm_card, 11, 0, 0),
    ROW(16, 6, "OC12-NP", 1, 1, 1, 1, 0, 0, sdh_row_build_stm, o9505_read_stm_xc, reset_stm_card, 11, 0, 0),
    ROW(17, 6, "OC12-MSP(1+1)", 1, 1, 1, 1, 0, 0, sdh_row_build_stm_msp, o9505_read_stm_xc, reset_stm_card, 11, 0, 0),
    ROW(75, 6, "OC12-VERTP", 1, 1, 1, 1, 0, 0, sdh_row_build_stm, o9505_read_stm_xc, reset_stm_card, 11, 0, 0),
    ROW(19, 6, "OC3-NP", 1, 2, 1, 1, 0, 0, sdh_row_build_stm, o9505_read_stm_xc, reset_stm_card, 11, 0, 0),
    ROW(20, 6, "OC3-MSP(1+1)", 1, 2, 1, 1, 0, 0, sdh_row_build_stm_msp, o9505_read_stm_xc, reset_stm_card, 11, 0, 0),
    ROW(23, 10, "ETH-SW-NP2", 0, 0, 1, 1, 0, 0, o9400_build_eth_entries, o9505_read_eth_xc, reset_eth_card, 14, 0, 0),
    ROW(24, 10, "ETH-SW-NP4", 0, 0, 1, 1, 0, 0, o9400_build_eth_entries, o9505_read_eth_xc, reset_eth_card, 14, 0, 0),
    ROW(27, 10, "ETH-SW-PRTD", 0, 0, 1, 1, 0, 0, o9400_build_eth_prtd_entries, o9505_read_eth_xc, reset_eth_card, 14, 0, 0),
    ROW(29, 12, "ETH-NP2", 0, 0, 1, 1, 0, 0, o9400_build_eth_entries, o9505_read_eth_xc, reset_eth_card, 14, 0, 0),
    ROW(30, 12, "ETH-NP4", 0, 0, 1, 1, 0, 0, o9400_build_eth_entries, o9505_read_eth_xc, reset_eth_card, 14, 0, 0),
    ROW(33, 12, "ETH-PRTD", 0, 0, 1, 1, 0, 0, o9400_build_eth_prtd_entries, o9505_read_eth_xc, reset_eth_card, 14, 0, 0),
    ROW(34, 13, "E1-75ohm-NP", 0, 0, 1, 1, 0, 0, report_unsupported_card, nullptr, reset_e1_card, 12, 0, 0),
    ROW(35, 13, "E1-75ohm-PRTD", 0, 0, 1, 1, 0, 0, report_unsupported_card, nullptr, reset_e1_card, 12, 0, 0),
    ROW(36, 14, "FOM7-NP", 0, 0, 1, 1, 0, 0, o9400_build_fom7_entries, o9505_read_fom7_xc, reset_fom7_card, 15, 0, 0),
    ROW(37, 14, "FOM7-PRTD", 0, 0, 1, 1, 0, 0, o9400_build_fom7_prtd_entries, o9505_read_fom7_xc, reset_fom7_card, 15, 0, 0),
    ROW(38, 15, "T3-M13-NP", 0, 0, 1, 1, 0, 0, sdh_row_build_t3m13, o9505_read_t3_xc, reset_t3_card, 13, 0, 0),
    ROW(39, 15, "T3-M13-PRTD", 0, 0, 1, 1, 0, 0, sdh_row_build_t3m13_prtd, o9505_read_t3_xc, reset_t3_card, 13, 0, 0),
    ROW(40, 16, "4GESW-NP8", 0, 0, 1, 1, 0, 0, report_unsupported_card, nullptr, nullptr, 0, 0, 0),
    ROW(41, 16, "4GESW-NP16", 0, 0, 1, 1, 0, 0, report_unsupported_card, nullptr, nullptr, 0, 0, 0),
    ROW(42, 16, "4GESW-PRTD16", 0, 0, 1, 1, 0, 0, report_unsupported_card, nullptr, nullptr, 0, 0, 0),
    ROW(43, 16, "4GESW-NP2", 0, 0, 1, 1, 0, 0, report_unsupported_card, nullptr, nullptr, 0, 0, 0),
    ROW(44, 16, "4GESW-NP4", 0, 0, 1, 1, 0, 0, report_unsupported_card, nullptr, nullptr, 0, 0, 0),
    ROW(45, 16, "4GESW-PRTD4", 0, 0, 1, 1, 0, 0, report_unsupported_card, nullptr, nullptr, 0, 0, 0),
    ROW(60, 19, "STM4-b2g5-MSP(1+1)", 1, 1, 1, 1, 0, 0, sdh_row_build_b2g5_msp, o9505_read_b2g5_xc, reset_b2g5_card, 23, 24, 0),
    ROW(61, 19, "STM4-b2g5-VERTP", 1, 1, 1, 1, 0, 0, sdh_row_build_b2g5, o9505_read_b2g5_xc, reset_b2g5_card, 23, 24, 0),
    ROW(62, 19, "STM4-b2g5-NP", 1, 1, 1, 1, 0, 0, sdh_row_build_b2g5, o9505_read_b2g5_xc, reset_b2g5_card, 23, 24, 0),
    ROW(63, 19, "OC12-b2g5-MSP(1+1)", 1, 1, 1, 1, 0, 0, sdh_row_build_b2g5_msp, o9505_read_b2g5_xc, reset_b2g5_card, 23, 24, 0),
    ROW(64, 19, "OC12-b2g5-VERTP", 1, 1, 1, 1, 0, 0, sdh_row_build_b2g5, o9505_read_b2g5_xc, reset_b2g5_card, 23, 24, 0),
    ROW(65, 19, "OC12-b2g5-NP", 1, 1, 1, 1, 0, 0, sdh_row_build_b2g5, o9505_read_b2g5_xc, reset_b2g5_card, 23, 24, 0),
    ROW(66, 19, "STM1-b2g5-MSP(1+1)", 1, 2, 1, 1, 0, 0, sdh_row_build_b2g5_msp, o9505_read_b2g5_xc, reset_b2g5_card, 23, 24, 0),
    ROW(67, 19, "STM1-b2g5-VERTP", 1, 2, 1, 1, 0, 0, sdh_row_build_b2g5, o9505_read_b2g5_xc, reset_b2g5_card, 23, 24, 0),
    ROW(68, 19, "STM1-b2g5-NP", 1, 2, 1, 1, 0, 0, sdh_row_build_b2g5, o9505_read_b2g5_xc, reset_b2g5_card, 23, 24, 0),
    ROW(69, 19, "OC3-b2g5-MSP(1+1)", 1, 2, 1, 1, 0, 0, sdh_row_build_b2g5_msp, o9505_read_b2g5_xc, reset_b2g5_card, 23, 24, 0),
    ROW(70, 19, "OC3-b2g5-VERTP", 1, 2, 1, 1, 0, 0, sdh_row_build_b2g5, o9505_read_b2g5_xc, reset_b2g5_card, 23, 24, 0),
    ROW(71, 19, "OC3-b2g5-NP", 1, 2, 1, 1, 0, 0, sdh_row_build_b2g5, o9505_read_b2g5_xc, reset_b2g5_card, 23, 24, 0),
    ROW(46, 24, "PTN10G-NP", 1, 1, 1, 1, 0, 0, build_ptn10g_np_entries, o9505_read_ptn10g_xc, nullptr, 0, 0, 0),
    ROW(52, 25, "8GESW-NP8", 0, 0, 1, 1, 0, 0, o9505_build_gesw8_entries, o9505_read_gesw8_xc, reset_gesw8_card, 21, 22, 0),
    ROW(53, 25, "8GESW-NP16", 0, 0, 1, 1, 0, 0, o9505_build_gesw8_entries, o9505_read_gesw8_xc, reset_gesw8_card, 21, 22, 0),
    ROW(54, 25, "8GESW-PRTD16", 0, 0, 1, 1, 0, 0, o9505_build_gesw8_prtd_entries, o9505_read_gesw8_xc, reset_gesw8_card, 21, 22, 0),
    ROW(55, 26, "8GESW-NP2", 0, 0, 1, 1, 0, 0, o9505_build_gesw8_entries, o9505_read_gesw8_xc, reset_gesw8_card, 21, 22, 0),
    ROW(56, 26, "8GESW-NP4", 0, 0, 1, 1, 0, 0, o9505_build_gesw8_entries, o9505_read_gesw8_xc, reset_gesw8_card, 21, 22, 0),
    ROW(57, 26, "8GESW-PRTD4", 0, 0, 1, 1, 0, 0, o9505_build_gesw8_prtd_entries, o9505_read_gesw8_xc, reset_gesw8_card, 21, 22, 0),
    ROW(108, 108, "8-EM", 1, 8, 0, 0, 1, 0, build_port_entries, LS, reset_em_card, 216, 221, 0),
    ROW(111, 111, "12FXS", 1, 12, 0, 0, 1, 2, build_port_entries, LS, reset_fxs_card, 213, 0, 0),
    ROW(112, 112, "12FXO", 1, 12, 0, 0, 1, 2, build_port_entries, LS, reset_fxo_card, 214, 219, 0),
    ROW(116, 116, "Magneto", 1, 12, 0, 0, 1, 2, build_port_entries, LS, reset_mag_card, 215, 0, 0),
    ROW(117, 117, "OCU/DP", 1, 8, 1, 8, 1, 1, PORTS, LS, nullptr, 0, 0, 0),
    ROW(121, 121, "Q-E1", 1, 4, 1, 31, 0, 0, build_qe1_entries, LS, reset_qe1_card, 181, 0, 0),
    ROW(122, 122, "Q-T1", 1, 4, 1, 24, 0, 0, build_qt1_entries, LS, reset_qt1_card, 181, 0, 0),
    ROW(125, 125, "V.35-A", 1, 6, 1, 32, 0, 1, PORTS, LS, reset_v35a_card, 185, 0, 1),
    ROW(126, 126, "X.21-A", 1, 6, 1, 32, 0, 1, PORTS, LS, reset_v35a_card, 185, 0, 1),
    ROW(127, 127, "V.36-A", 1, 6, 1, 32, 0, 1, PORTS, LS, reset_v35a_card, 185, 0, 1),
    ROW(129, 129, "1FOM", 1, 4, 1, 31, 0, 0, build_fom1_entries, LS, nullptr, 0, 0, 0),
    ROW(131, 131, "GSHDSL-2", 1, 3, 1, 32, 0, 0, PORTS, LS, reset_gshdsl2_card, 183, 0, 0),
    ROW(132, 132, "GSHDSL-4", 1, 4, 1, 32, 0, 0, PORTS, LS, reset_gshdsl4_card, 183, 0, 0),
    ROW(134, 134, "Dry-Contact", 0, 0, 1, 16, 0, 1, build_timeslot_entries, LS, nullptr, 0, 0, 0),
    ROW(135, 135, "1FOMB", 1, 4, 1, 31, 0, 0, build_fom1b_entries, LS, nullptr, 0, 0, 0),
    ROW(137, 137, "EIA530-A", 1, 6, 1, 32, 0, 1, PORTS, LS, reset_v35a_card, 185, 0, 1),
    ROW(138, 138, "LS-Optical", 1, 4, 1, 12, 0, 1, PORTS, LS, nullptr, 0, 0, 0),
    ROW(140, 140, "8RT-B", 1, 4, 1, 32, 0, 1, PORTS, LS, reset_rtb8_card, 200, 0, 0),
    ROW(142, 142, "RS232-8", 1, 8, 0, 0, 1, 1, build_port_entries, LS, reset_x50_card, 188, 0, 0),
    ROW(148, 148, "Tri-E1", 1, 3, 1, 31, 0, 0, PORTS, LS, nullptr, 0, 0, 0),
    ROW(149, 149, "Tri-T1", 1, 3, 1, 24, 0, 0, build_tri_t1_entries, LS, reset_tri_t1_card, 190, 0, 0),
    ROW(151, 151, "TDMoE", 1, 4, 1, 31, 0, 0, build_tdmoe_entries, LS, reset_tdmoe_card, 191, 0, 0),
    ROW(152, 152, "8DBRA", 1, 4, 1, 32, 0, 1, PORTS, LS, reset_dbra_card, 192, 0, 0),
    ROW(160, 160, "6UDTEA", 0, 0, 0, 0, 0, 1, build_udtea6_entries, LS, reset_udtea6_card, 233, 0, 0),
    ROW(250, 250, "DS0_View", 1, 28, 1, 31, 0, 0, o9505_build_ds0_view_entries, LS, nullptr, 0, 0, 0),
    ROW(251, 251, "DS1_View", 1, 28, 1, 31, 0, 0, o9505_build_ds1_view_entries, o9505_read_ds1_view_xc, nullptr, 0, 0, 0),
    ROW(252, 252, "XCU", 1, 28, 1, 31, 0, 0, sdh_row_build_xcu, o9505_read_xcu_xc, nullptr, 0, 0, 0),
    ROW(253, 253, "OH", 33, 35, 1, 4, 0, 0, o9505_build_oh_entries, LS, nullptr, 0, 0, 0),
    ROW(255, 255, "unknown", 0, 12, 1, 32, 0, 0, report_unsupported_card, nullptr, nullptr, 0, 0, 0),
};
#undef PORTS
#undef LS
#undef ROW

// Ties the family together for code that holds only a card type: the row points here, and from
// here the operations, the whole table and the SDH builder settings can be reached. The table and
// this object point at each other, which works because each needs just the other's address and not
// its contents. The SDH member is the builder-side o9505_card_family, not the o9505_family
// declared in o9505.h. This initializer is positional as well, so the trailing numbers depend on
// the member order of FamilyDesc.
const FamilyDesc o9505_description = {FAMILY_O9505, &o9505_ops, o9505_card_types, &o9505_card_family, 1, 0, 0, 1};

// Builder of row 251. The leaf layout depends on a setting of the device, so the work is split:
// this function asks the device for the mapper mode, and o9505_build_ds1_view_leaves in
// o9505_cards.cpp turns the mode into leaves without any message of its own about a bad mode. The
// mode is read on each call, so a rebuilt card follows a mode changed in the meantime. A result of
// 0 therefore does not prove that the card has leaves; callers that need them must look at the
// card itself.
int o9505_build_ds1_view_entries(Box *box, Card *card)
{
    // The reader leaves 0 here unless it got a mode in 1..3, and 0 is no valid mode, so a failed
    // read cannot pass for a real layout.
    uint8_t mode = 0;
    // A mapper mode that cannot be read (or is none of 1..3) has been
    // reported by the reader: the view stays empty and the cards after it
    // (the OH card among them) are still built.
    if (o9505_get_ds0_view_mode(box, &mode) != 0)
        return 0;
    // Only modes 1..3 get this far, so the range check inside the leaf builder does not trigger on
    // this path, and a nonzero result comes from the shared SDH library's own building. The mode
    // is reduced to one question, whether it equals 2: mode 2 gives 28 VT1.5/TU11 leaves, while
    // modes 1 and 3 both give 21 VT2/TU12 leaves. Unlike a failed mode read, an error from here is
    // passed on to the caller.
    return o9505_build_ds1_view_leaves(box, card, mode);
}
