// The O9500R family's data: card-type rows, path and DS0 result texts,
// transfer status texts, card-state words, the pseudo cards of the scan,
// the family description that drives the shared SDH library, and the DS0
// layout of the shared DS0 reader and command group.
#include "backends/o9500/o9500.h"
#include "backends/families.h"
#include "backends/o9400x/o9400x.h"

#include "cards/card_framework.h"
#include "cards/data_port_cards.h"
#include "cards/dbra_card.h"
#include "cards/t1e1_cards.h"
#include "cards/tdmoe_card.h"
#include "cards/udtea6_card.h"
#include "cards/voice_cards.h"

// Constant data through which shared code serves this family. A card row supplies the builder,
// reader and reset functions for one card code and points back to o9500_description. That
// description leads to the operations table, the card rows and o9500_family, which in turn gathers
// the OID branches, popup handlers, text tables and slot lists defined here. The slot,
// running-state, pseudo-card and popup lists carry no length and end with a zero or SDH_POPUP_NONE
// entry, so new entries go before it. ROW reorders its arguments into the member order of
// CardType.
#define ROW(code, group, name, fp, lp, ft, lt, only, kind, builder, reader, reset, fw, fpga, wide)               \
    {code, group, name, fp, lp, ft, lt, only, builder, reader, wide, kind, fw, fpga, reset, &o9500_description}
// Shorthand for the DS0 reader that the IB, the I/O cards and DS0_View share. It is undefined
// after the table so that the short name doesn't leak further.
#define LS o9500_LS_get_xc

// ROW's argument order differs from the stored order: in the row for 125 the trailing 1 is stored
// right after the reader, and kind, written before the builder, comes after that. Rows run by
// ascending code up to 255, "unknown". From 108 on the group equals the code, while lower codes
// share groups, as 4, 5, 7 and 8 share group 2. Codes 21, 27, 37, 38 and 255 pair
// report_unsupported_card with a null reader. The array size is fixed in the header, so a new row
// needs O9500_CARD_TYPE_ROWS raised, and a removed row would leave a zeroed one at the end.
const CardType o9500_card_types[O9500_CARD_TYPE_ROWS] = {
    ROW(0, 0, "IB", 1, 1, 1, 32, 0, 1, build_timeslot_entries, LS, nullptr, 0, 0, 0),
    ROW(1, 1, "empty", 0, 0, 0, 0, 0, 1, nullptr, nullptr, nullptr, 0, 0, 0),
    ROW(4, 2, "E1-NP", 1, 63, 1, 1, 0, 0, sdh_row_build_e1, sdh_row_read_e1_xc, reset_e1_card, 12, 0, 0),
    ROW(5, 2, "E1-PRTD", 1, 63, 1, 1, 0, 0, sdh_row_build_e1_prtd, sdh_row_read_e1_xc, reset_e1_card, 12, 0, 0),
    ROW(7, 2, "T1-NP", 1, 63, 1, 1, 0, 1, sdh_row_build_t1, sdh_row_read_t1_xc, reset_t1_card, 12, 0, 0),
    ROW(8, 2, "T1-PRTD", 1, 63, 1, 1, 0, 1, sdh_row_build_t1_prtd, sdh_row_read_t1_xc, reset_t1_card, 12, 0, 0),
    ROW(10, 4, "E3-NP", 0, 0, 1, 1, 0, 1, sdh_row_build_e3, sdh_row_read_e3_xc, reset_e3_card, 13, 0, 0),
    ROW(11, 4, "E3-PRTD", 0, 0, 1, 1, 0, 0, sdh_row_build_e3_prtd, sdh_row_read_e3_xc, reset_e3_card, 13, 0, 0),
    ROW(13, 4, "T3-NP", 0, 0, 1, 1, 0, 1, sdh_row_build_t3, sdh_row_read_t3_xc, reset_t3_card, 13, 0, 0),
    ROW(14, 4, "T3-PRTD", 0, 0, 1, 1, 0, 0, sdh_row_build_t3_prtd, sdh_row_read_t3_xc, reset_t3_card, 13, 0, 0),
    ROW(17, 6, "STM4-MSP(1+1)", 1, 1, 1, 1, 0, 0, sdh_row_build_stm_msp, sdh_row_read_stm_xc, reset_stm_card, 11, 0, 0),
    ROW(19, 6, "STM1-NP", 1, 2, 1, 1, 0, 0, sdh_row_build_stm, sdh_row_read_stm_xc, reset_stm_card, 11, 0, 0),
    ROW(20, 6, "STM1-MSP(1+1)", 1, 2, 1, 1, 0, 0, sdh_row_build_stm_msp, sdh_row_read_stm_xc, reset_stm_card, 11, 0, 0),
    ROW(21, 6, "STM1-SNCP", 0, 0, 1, 1, 0, 0, report_unsupported_card, nullptr, reset_stm_card, 11, 0, 0),
    ROW(23, 6, "OC12-MSP(1+1)", 1, 1, 1, 1, 0, 0, sdh_row_build_stm_msp, sdh_row_read_stm_xc, reset_stm_card, 11, 0, 0),
    ROW(25, 6, "OC3-NP", 1, 2, 1, 1, 0, 0, sdh_row_build_stm, sdh_row_read_stm_xc, reset_stm_card, 11, 0, 0),
    ROW(26, 6, "OC3-MSP(1+1)", 1, 2, 1, 1, 0, 0, sdh_row_build_stm_msp, sdh_row_read_stm_xc, reset_stm_card, 11, 0, 0),
    ROW(27, 6, "OC3-SNCP", 0, 0, 1, 1, 0, 0, report_unsupported_card, nullptr, reset_stm_card, 11, 0, 0),
    ROW(28, 10, "ETH-SW-NP", 0, 0, 1, 1, 0, 0, o9500_build_eth_entries, sdh_row_read_eth_xc, reset_eth_card, 14, 0, 0),
    ROW(29, 10, "ETH-SW-PRTD", 0, 0, 1, 1, 0, 0, o9500_build_eth_prtd_entries, sdh_row_read_eth_xc, reset_eth_card, 14, 0, 0),
    ROW(34, 12, "ETH-NP", 0, 0, 1, 1, 0, 0, o9500_build_eth_entries, sdh_row_read_eth_xc, reset_eth_card, 14, 0, 0),
    ROW(35, 12, "ETH-PRTD", 0, 0, 1, 1, 0, 0, o9500_build_eth_prtd_entries, sdh_row_read_eth_xc, reset_eth_card, 14, 0, 0),
    ROW(37, 13, "E1-75ohm-NP", 0, 0, 1, 1, 0, 0, report_unsupported_card, nullptr, reset_e1_card, 12, 0, 0),
    ROW(38, 13, "E1-75ohm-PRTD", 0, 0, 1, 1, 0, 0, report_unsupported_card, nullptr, reset_e1_card, 12, 0, 0),
    ROW(40, 14, "FOM7-NP", 0, 0, 1, 1, 0, 0, o9400_build_fom7_entries, sdh_row_read_fom7_xc, reset_fom7_card, 15, 0, 0),
    ROW(41, 14, "FOM7-PRTD", 0, 0, 1, 1, 0, 0, sdh_row_build_fom7_prtd, sdh_row_read_fom7_xc, reset_fom7_card, 15, 0, 0),
    ROW(43, 15, "T3-M13-NP", 0, 0, 1, 1, 0, 0, sdh_row_build_t3m13, sdh_row_read_t3_xc, reset_t3_card, 13, 0, 0),
    ROW(44, 15, "T3-M13-PRTD", 0, 0, 1, 1, 0, 0, sdh_row_build_t3m13_prtd, sdh_row_read_t3_xc, reset_t3_card, 13, 0, 0),
    ROW(108, 108, "8-EM", 1, 8, 0, 0, 1, 0, build_port_entries, LS, reset_em_card, 216, 217, 0),
    ROW(111, 111, "12FXS", 1, 12, 0, 0, 1, 2, build_port_entries, LS, reset_fxs_card, 213, 0, 0),
    ROW(112, 112, "12FXO", 1, 12, 0, 0, 1, 2, build_port_entries, LS, reset_fxo_card, 214, 219, 0),
    ROW(116, 116, "Magneto", 1, 12, 0, 0, 1, 2, build_port_entries, LS, reset_mag_card, 0, 0, 0),
    ROW(117, 117, "OCU/DP", 1, 8, 1, 8, 1, 1, o9500_build_port_entries, LS, nullptr, 0, 0, 0),
    ROW(121, 121, "Q-E1", 1, 4, 1, 31, 0, 0, build_qe1_entries, LS, reset_qe1_card, 181, 0, 0),
    ROW(122, 122, "Q-T1", 1, 4, 1, 24, 0, 0, build_qt1_entries, LS, reset_qt1_card, 181, 0, 0),
    ROW(125, 125, "V.35-A", 1, 6, 1, 32, 0, 1, o9500_build_port_entries, LS, reset_v35a_card, 185, 0, 1),
    ROW(126, 126, "X.21-A", 1, 6, 1, 32, 0, 1, o9500_build_port_entries, LS, reset_v35a_card, 185, 0, 1),
    ROW(127, 127, "V.36-A", 1, 6, 1, 32, 0, 1, o9500_build_port_entries, LS, reset_v35a_card, 185, 0, 1),
    ROW(129, 129, "1FOM", 1, 4, 1, 31, 0, 0, build_fom1_entries, LS, nullptr, 0, 0, 0),
    ROW(135, 135, "1FOMB", 1, 4, 1, 31, 0, 0, build_fom1b_entries, LS, nullptr, 0, 0, 0),
    ROW(137, 137, "EIA530-A", 1, 6, 1, 32, 0, 1, o9500_build_port_entries, LS, reset_v35a_card, 185, 0, 1),
    ROW(138, 138, "LS-Optical", 1, 4, 1, 12, 0, 1, o9500_build_port_entries, LS, nullptr, 0, 0, 0),
    ROW(140, 140, "8RT-B", 1, 4, 1, 32, 0, 1, o9500_build_port_entries, LS, reset_rtb8_card, 200, 0, 0),
    ROW(142, 142, "RS232-8", 1, 8, 0, 0, 1, 1, build_port_entries, LS, reset_x50_card, 188, 0, 0),
    ROW(151, 151, "TDMoE", 1, 4, 1, 31, 0, 0, build_tdmoe_entries, LS, reset_tdmoe_card, 191, 0, 0),
    ROW(152, 152, "8DBRA", 1, 4, 1, 32, 0, 1, o9500_build_port_entries, LS, reset_dbra_card, 192, 0, 0),
    ROW(160, 160, "6UDTEA", 0, 0, 0, 0, 0, 1, build_udtea6_entries, LS, reset_udtea6_card, 233, 0, 0),
    ROW(250, 250, "DS0_View", 1, 28, 1, 31, 0, 0, o9500_build_ds0_view_entries, LS, nullptr, 0, 0, 0),
    ROW(251, 251, "DS1_View", 1, 28, 1, 31, 0, 0, o9500_build_ds1_view_entries, o9500_read_ds1_view_xc, nullptr, 0, 0, 0),
    ROW(252, 252, "XCU", 1, 28, 1, 31, 0, 0, sdh_row_build_xcu, sdh_row_read_xcu_xc, nullptr, 0, 0, 0),
    ROW(255, 255, "unknown", 0, 12, 1, 32, 0, 0, report_unsupported_card, nullptr, nullptr, 0, 0, 0),
};
#undef LS
#undef ROW

// Closes the circle with the card rows, which hold this object's address. Only addresses and
// constants are stored on either side, so the order of definition doesn't matter.
const FamilyDesc o9500_description = {FAMILY_O9500, &o9500_ops, o9500_card_types, &o9500_family, 1, 0, 0, 0};

// Codes 14 and 15 have no row, and the row for code 0 comes last with the "unknown response" text.
// The codes worded "processing" (11, 16 to 19 and 22) also stand in o9500_transfer_running, so a
// new running state needs an entry in both tables.
const CodeText o9500_transfer_status_texts[O9500_TRANSFER_STATUS_ROWS] = {
    {1, "O9500 Status: ok"},
    {2, "O9500 Status: checksum-error"},
    {3, "O9500 Status: timeout"},
    {4, "O9500 Status: unknown-tftp-error"},
    {5, "O9500 Status: file-not-found"},
    {6, "O9500 Status: file-already-exists"},
    {7, "O9500 Status: fail-to-read-flash"},
    {8, "O9500 Status: fail-to-program-flash"},
    {9, "O9500 Status: unmatch-firmware"},
    {10, "O9500 Status: unmatch-config"},
    {11, "O9500 processing: activating-current-config"},
    {12, "O9500 Status: copy-to-redundant-fail"},
    {13, "O9500 Status: send-firmware-to-card-fail"},
    {16, "O9500 processing: in-prepare-config-data"},
    {17, "O9500 processing: in-transmit"},
    {18, "O9500 processing: in-send-to-card"},
    {19, "O9500 processing: in-write-flash"},
    {20, "O9500 Status: none"},
    {21, "O9500 Status: prepare-config-data-fail"},
    {22, "O9500 processing: in-copy-to-redundant-card"},
    {0, "O9500 Status: unknown response"},
};

// Codes 8 to 10 have no row, and code 0 closes the table with "unknownState". Code 3, "working",
// is the value that .card_working in o9500_family names, so the two must change together.
const CodeText o9500_card_state_texts[O9500_CARD_STATE_ROWS] = {
    {1, "empty"},          {2, "initializing"},   {3, "working"},          {4, "unplugged"},
    {5, "failed"},         {6, "unknownCard"},    {7, "unregisterCard"},   {11, "brandMismatch"},
    {12, "systemMismatch"}, {13, "cardTypeMismatch"}, {14, "portNumMismatch"}, {0, "unknownState"},
};

namespace {
// Status 20 ("none") counts as running on this family: the status window's
// Cancel ends such a wait.
const uint8_t o9500_transfer_running[] = {11, 16, 17, 18, 19, 20, 22, 0};
// Two runs of slots, 1 to 4 and 11 to 16, ended by 0; slots 5 to 10 are left out. The second run
// begins at the slot given as .low_speed_slot. The pseudo cards' slots 21, 23 and 26 are not
// listed, as they come from the two tables below.
const uint8_t o9500_scan_slots[] = {1, 2, 3, 4, 11, 12, 13, 14, 15, 16, 0};
// Slot comes first, then unit. DS1_View is the one pseudo card where they differ (slot 26, unit
// 11), so code must not swap one for the other. The zero row ends the list.
const SdhPseudoCard o9500_views[] = {
    {O9500_DS1_VIEW_SLOT, O9500_DS1_VIEW_UNIT, 13, CARD_CLASS_DS1_VIEW},
    {O9500_DS0_VIEW_SLOT, O9500_DS0_VIEW_SLOT, 14, CARD_CLASS_DS0_VIEW},
    {0, 0, 0, 0},
};
// Kept apart from the views because the family description has two lists, .pseudo_after_xcu and
// .pseudo_last. The IB uses 21 as both slot and unit.
const SdhPseudoCard o9500_in_band[] = {{O9500_IB_SLOT, O9500_IB_SLOT, 15, 0}, {0, 0, 0, 0}};
}

// The R9500I-VOD's I/O cards take the same popups.
const SdhCardPopupRow o9500_card_popups[] = {
    {108, em_card_popup}, {111, fxs_card_popup},   {112, fxo_card_popup},   {116, mag_card_popup},
    {151, tdmoe_card_popup}, {152, dbra_card_popup}, {0, nullptr},
};

// The granularity, mapping-mode and line-type handlers are the family's
// own; the Ethernet card and WAN port handlers are the SDH configuration
// layer's. No E1/T1, port or path handlers on this family.
const SdhKindPopup o9500_own_popups[] = {
    {SDH_POPUP_E3_CARD, o9500_e3_card_popup, nullptr},    {SDH_POPUP_T3_CARD, o9500_t3_card_popup, nullptr},
    {SDH_POPUP_T3M13_PORT, nullptr, o9500_t3m13_port_popup}, {SDH_POPUP_STM_AUG, nullptr, o9500_b155_aug_popup},
    {SDH_POPUP_STM_AU3, nullptr, o9500_b155_au_popup},    {SDH_POPUP_XCU_AUG, nullptr, o9500_xcu_aug_popup},
    {SDH_POPUP_XCU_AU3, nullptr, o9500_xcu_au_popup},     {SDH_POPUP_NONE, nullptr, nullptr},
};

// Some values are tied to code or data elsewhere. .t3_line_types = 4 matches the range 1 to 4 that
// o9500_get_t3_line_type accepts, and .map_group = 102 matches the second number in both prefixes
// of o9500_ds0_layout. o9500_read_ds1_view_xc passes .peer_type_16 and .walk_port_always on to the
// walk, so changing them alters the DS1_View reader too. The power, sync and path error texts
// belong to the O9400 families, and .power_text_count must not exceed the rows of that borrowed
// table. Members not named here are zero.
const SdhFamily o9500_family = {
    .name = "O9500R",
    .card_types = o9500_card_types,
    .own_popups = o9500_own_popups,
    .card_state_column = 9,
    .hardware_text_column = 10,
    .map_branch = 4,
    .naming_branch = 42,
    .set_group = {1, 17, 18, 0, {}, 0},
    .clear_group = {2, 9, 10, 0, {}, 0},
    .sncp_group = {6, 23, 24, 0, {}, 0},
    .xc_prefix = {{1, 9, 8, 1}, {2, 27, 1}, {3, 10, 1}, {4, 10, 1}, {5, 17, 1}, {6, 9, 1}, {7, 9, 1}, {8, 11, 1}},
    .power_texts = o9400x_power_texts,
    .power_text_count = 7,
    .xc_error_texts = o9500_xc_error_texts,
    .xc_error_more = nullptr,
    .transfer_status_texts = o9500_transfer_status_texts,
    .transfer_running = o9500_transfer_running,
    .sync_texts = o9400_sync_texts,
    .vc4_4c = 0,
    .peer_type_16 = 0,
    .fom7_handlers = 0,
    .one_port_codes = nullptr,
    .scan_slots = o9500_scan_slots,
    .low_speed_slot = 11,
    .registered_mismatch = 1,
    .pseudo_after_xcu = o9500_views,
    .pseudo_last = o9500_in_band,
    .card_popups = o9500_card_popups,
    .map_group = 102,
    .controllers_extended = 1,
    .card_state_texts = o9500_card_state_texts,
    .card_working = 3,
    .xcu_aug_positions = 4,
    .t3_line_types = 4,
    .popups_checked = 1,
    .bare_line_ports = 1,
    .xcu_ports_are_paths = 1,
    .e3t3_three_ports = 1,
    .prtd_unpaired = 1,
    .walk_port_always = 1,
};

// Each OID prefix is followed by its length, 4 for {1, 102, 12, 1} and 3 for {1, 102, 13}; change
// both together, or requests would address the wrong objects. o9500_LS_get_xc reads with this
// layout, and o9500_set_map_entry_raw and o9500_clear_map_entry_raw write with it, so an edit
// affects reading and mapping alike. The initializers are positional and must keep the member
// order of Ds0Layout.
const Ds0Layout o9500_ds0_layout = {
    {1, 102, 12, 1}, 4, {1, 102, 13}, 3, o9500_map_error_texts, 0, 0, 0, 1,
};
