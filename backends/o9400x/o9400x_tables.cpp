// The Z9400E-VIR16/D9400U-ZOZ family's data: card-type rows, power-supply
// texts, cross-connect result texts, transfer status texts, sync texts, and
// the family description that drives the shared SDH library.
#include "backends/o9400x/o9400x.h"
#include "backends/families.h"
#include "backends/o9400x/o9400x_tog.h"

// Same field order as the O9400R's macro of this name, but each row points to o9400x_description.
// Rows copied from the other table therefore join this family without edits to the pointer, though
// their codes must be changed to this family's numbers. The macro is undefined after the table so
// that the short name does not leak further.
#define ROW(code, group, name, fp, lp, ft, lt, kind, builder, reader, reset, fw)                                  \
    {code, group, name, fp, lp, ft, lt, 0, builder, reader, 0, kind, fw, 0, reset, &o9400x_description}

// The rows are grouped by card kind and not sorted by code: 64 stands between 11 and 13, and 65
// between 17 and 19, so a lookup cannot rely on ascending codes. The VERTP rows use the plain STM
// builder, not the MSP one, and are listed again in o9400x_one_port_codes. The ETH rows use the
// O9400R's builders, while TOG and PTN10G have builders, readers and resets that the O9400R's
// table does not use.
const CardType o9400x_card_types[O9400X_CARD_TYPE_ROWS] = {
    ROW(1, 1, "empty", 0, 0, 0, 0, 1, nullptr, nullptr, nullptr, 0),
    ROW(2, 2, "E1-NP", 1, 63, 1, 1, 0, sdh_row_build_e1, sdh_row_read_e1_xc, reset_e1_card, 12),
    ROW(3, 2, "E1-PRTD", 1, 63, 1, 1, 0, sdh_row_build_e1_prtd, sdh_row_read_e1_xc, reset_e1_card, 12),
    ROW(4, 2, "T1-NP", 1, 63, 1, 1, 1, sdh_row_build_t1, sdh_row_read_t1_xc, reset_t1_card, 12),
    ROW(5, 2, "T1-PRTD", 1, 63, 1, 1, 1, sdh_row_build_t1_prtd, sdh_row_read_t1_xc, reset_t1_card, 12),
    ROW(6, 4, "E3-NP", 1, 3, 1, 1, 1, sdh_row_build_e3, sdh_row_read_e3_xc, reset_e3_card, 13),
    ROW(7, 4, "E3-PRTD", 1, 3, 1, 1, 0, sdh_row_build_e3_prtd, sdh_row_read_e3_xc, reset_e3_card, 13),
    ROW(8, 4, "T3-NP", 1, 3, 1, 1, 1, sdh_row_build_t3, sdh_row_read_t3_xc, reset_t3_card, 13),
    ROW(9, 4, "T3-PRTD", 1, 3, 1, 1, 0, sdh_row_build_t3_prtd, sdh_row_read_t3_xc, reset_t3_card, 13),
    ROW(10, 6, "STM4-NP", 1, 1, 1, 1, 0, sdh_row_build_stm, sdh_row_read_stm_xc, reset_stm_card, 11),
    ROW(11, 6, "STM4-MSP(1+1)", 1, 1, 1, 1, 0, sdh_row_build_stm_msp, sdh_row_read_stm_xc, reset_stm_card, 11),
    ROW(64, 6, "STM4-VERTP", 1, 1, 1, 1, 0, sdh_row_build_stm, sdh_row_read_stm_xc, reset_stm_card, 11),
    ROW(13, 6, "STM1-NP", 1, 2, 1, 1, 0, sdh_row_build_stm, sdh_row_read_stm_xc, reset_stm_card, 11),
    ROW(15, 6, "STM1-MSP(1+1)", 1, 2, 1, 1, 0, sdh_row_build_stm_msp, sdh_row_read_stm_xc, reset_stm_card, 11),
    ROW(16, 6, "OC12-NP", 1, 1, 1, 1, 0, sdh_row_build_stm, sdh_row_read_stm_xc, reset_stm_card, 11),
    ROW(17, 6, "OC12-MSP(1+1)", 1, 1, 1, 1, 0, sdh_row_build_stm_msp, sdh_row_read_stm_xc, reset_stm_card, 11),
    ROW(65, 6, "OC12-VERTP", 1, 1, 1, 1, 0, sdh_row_build_stm, sdh_row_read_stm_xc, reset_stm_card, 11),
    ROW(19, 6, "OC3-NP", 1, 2, 1, 1, 0, sdh_row_build_stm, sdh_row_read_stm_xc, reset_stm_card, 11),
    ROW(21, 6, "OC3-MSP(1+1)", 1, 2, 1, 1, 0, sdh_row_build_stm_msp, sdh_row_read_stm_xc, reset_stm_card, 11),
    ROW(23, 10, "ETH-SW-NP2", 0, 0, 1, 1, 0, o9400_build_eth_entries, sdh_row_read_eth_xc, reset_eth_card, 14),
    ROW(24, 10, "ETH-SW-NP4", 0, 0, 1, 1, 0, o9400_build_eth_entries, sdh_row_read_eth_xc, reset_eth_card, 14),
    ROW(27, 10, "ETH-SW-PRTD", 0, 0, 1, 1, 0, o9400_build_eth_prtd_entries, sdh_row_read_eth_xc, reset_eth_card, 14),
    ROW(29, 12, "ETH-NP2", 0, 0, 1, 1, 0, o9400_build_eth_entries, sdh_row_read_eth_xc, reset_eth_card, 14),
    ROW(30, 12, "ETH-NP4", 0, 0, 1, 1, 0, o9400_build_eth_entries, sdh_row_read_eth_xc, reset_eth_card, 14),
    ROW(33, 12, "ETH-PRTD", 0, 0, 1, 1, 0, o9400_build_eth_prtd_entries, sdh_row_read_eth_xc, reset_eth_card, 14),
    ROW(34, 13, "E1-75ohm-NP", 0, 0, 1, 1, 0, report_unsupported_card, nullptr, reset_e1_card, 12),
    ROW(35, 13, "E1-75ohm-PRTD", 0, 0, 1, 1, 0, report_unsupported_card, nullptr, reset_e1_card, 12),
    ROW(36, 14, "FOM7-NP", 0, 0, 1, 1, 0, sdh_row_build_fom7, sdh_row_read_fom7_xc, reset_fom7_card, 15),
    ROW(37, 14, "FOM7-PRTD", 0, 0, 1, 1, 0, sdh_row_build_fom7_prtd, sdh_row_read_fom7_xc, reset_fom7_card, 15),
    ROW(38, 15, "T3-M13-NP", 1, 3, 1, 1, 0, sdh_row_build_t3m13, sdh_row_read_t3_xc, reset_t3_card, 13),
    ROW(39, 15, "T3-M13-PRTD", 1, 3, 1, 1, 0, sdh_row_build_t3m13_prtd, sdh_row_read_t3_xc, reset_t3_card, 13),
    ROW(46, 17, "TOG-NP", 0, 0, 1, 1, 0, build_tog_entries, read_tog_xc, reset_tog_card, 18),
    ROW(47, 17, "TOG-PRTD", 0, 0, 1, 1, 0, build_tog_prtd_entries, read_tog_xc, reset_tog_card, 18),
    ROW(52, 24, "PTN10G-NP", 1, 1, 1, 1, 0, build_ptn10g_np_entries, read_ptn10g_xc, reset_ptn10g_card, 21),
    ROW(53, 24, "PTN10G-PRTD", 1, 1, 1, 1, 0, build_ptn10g_entries, read_ptn10g_xc, reset_ptn10g_card, 21),
    ROW(252, 252, "XCU", 1, 28, 1, 31, 0, sdh_row_build_xcu, sdh_row_read_xcu_xc, nullptr, 0),
    ROW(255, 255, "unknown", 0, 12, 1, 32, 0, report_unsupported_card, nullptr, nullptr, 0),
};
#undef ROW

// Gives this family its own code, card rows and SDH description, although its operations match the
// O9400R's. The rows above and this object point at each other, so both need static storage.
const FamilyDesc o9400x_description = {FAMILY_O9400X, &o9400x_ops, o9400x_card_types, &o9400x_family, 0, 0, 0, 0};

// Indexed by code like the O9400R's table, but two entries shorter: it ends at 6, so codes 7 and 8
// must not be looked up here. Its length is repeated as power_text_count, 7, in o9400x_family.
const char *const o9400x_power_texts[7] = {" ", " ", "DC-48v", "DC-24v", "AC/DC", "DC-20v-60v", " "};

// The reasons the O9400R's table does not know; the rest are the O9400R's.
const CodeText o9400x_xc_error_texts[O9400X_XC_ERROR_ROWS] = {
    {19, "identical Primary Secondary Protected TP not Allowed"},
    {20, "sncp Not Allow For XCU in Msspring"},
    {21, "incorrect Mssp Id Value"},
    {0, "Unknown mapping error response from device."},
};

// The states beyond the ones every family shares (sdh_transfer_status_texts).
const CodeText o9400x_transfer_status_texts[O9400X_TRANSFER_STATUS_ROWS] = {
    {14, "O9400 Status: fail-to-verify-signature"},
    {20, "O9400 Status: none"},
    {0, "O9500 Status: unknown response"},
};

namespace {
// Ended by 0. Unlike the O9400R's list it holds 20 and leaves out 16 to 19 and 22, so the two
// lists cannot stand in for each other.
const uint8_t o9400x_transfer_running[] = {11, 20, 0};
// The numbering parts from the O9400R's at 6: here 6 is "redundant-sync-fail", there it is
// "framePulseUnsync" and the redundant failure is 7. Using the other family's table would name the
// wrong fault. The row with code 0 ends the table.
const CodeText o9400x_sync_texts[] = {
    {1, "un-sync"},          {2, "sync"},          {3, "wait-to-sync"}, {4, "during-sync"},
    {5, "version-mismatch"}, {6, "redundant-sync-fail"}, {0, "unknownState"},
};
// Card codes of STM4-VERTP and OC12-VERTP, ended by 0, which no card row uses as its code. A
// further card of this kind needs its code here besides its row in o9400x_card_types.
const uint8_t o9400x_one_port_codes[] = {64, 65, 0};
}


// Cross-connect reasons come from two tables with separate codes: result 19 has its text in
// xc_error_more, result 9 in the O9400R's xc_error_texts. In the three command groups the fourth
// value equals the number of values in the braces after it, as 2 with {19, 20} and 1 with {25}, so
// change them together. The columns, branches and prefixes differ from the O9400R's and cannot be
// copied across. The arrays named here lie in static storage, so the pointers stay valid for the
// whole run.
const SdhFamily o9400x_family = {
    .name = "Z9400E-VIR16",
    .card_types = o9400x_card_types,
    .own_popups = nullptr,
    .card_state_column = 8,
    .hardware_text_column = 9,
    .map_branch = 6,
    .naming_branch = 14,
    .set_group = {1, 17, 18, 2, {19, 20}, 17},
    .clear_group = {2, 9, 10, 0, {}, 0},
    .sncp_group = {3, 23, 24, 1, {25}, 17},
    .xc_prefix = {{1, 9, 5, 1}, {2, 19, 1}, {3, 8, 1}, {4, 8, 1}, {5, 11, 1}, {6, 8, 1}, {7, 8, 1}, {8, 10, 1}},
    .power_texts = o9400x_power_texts,
    .power_text_count = 7,
    .xc_error_texts = o9400_xc_error_texts,
    .xc_error_more = o9400x_xc_error_texts,
    .transfer_status_texts = o9400x_transfer_status_texts,
    .transfer_running = o9400x_transfer_running,
    .sync_texts = o9400x_sync_texts,
    .vc4_4c = 1,
    .peer_type_16 = 1,
    .fom7_handlers = 1,
    .one_port_codes = o9400x_one_port_codes,
};
