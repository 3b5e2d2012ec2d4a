// The O9400R family's data: card-type rows, power-supply texts, cross-connect
// result texts, transfer status texts, sync texts, and the family
// description that drives the shared SDH library.
#include "backends/o9400/o9400.h"
#include "backends/families.h"

// Builds one CardType from positional values, so the order must match the struct. The argument
// kind is given before builder but is stored after reader, and the three literal zeros fill fields
// that no row here sets. Each row ends with the address of o9400_description, which in turn points
// back to the card table, so a row leads to the family's operations and SDH rules. The address may
// be taken before the definition because families.h declares the object extern.
#define ROW(code, group, name, fp, lp, ft, lt, kind, builder, reader, reset, fw)                                  \
    {code, group, name, fp, lp, ft, lt, 0, builder, reader, 0, kind, fw, 0, reset, &o9400_description}

// Codes belong to this family: 4 is E1-NP here but T1-NP in the O9400X table, so a code means
// nothing without its table. NP and PRTD rows of one card kind share reader and reset and differ
// in the builder. The E1-75ohm rows keep a reset and a firmware number but have a null reader, and
// their builder is report_unsupported_card. With the bound fixed at 27, an extra row fails to
// compile, while a missing one leaves a zero-filled row with null pointers.
const CardType o9400_card_types[O9400_CARD_TYPE_ROWS] = {
    ROW(1, 1, "empty", 0, 0, 0, 0, 1, nullptr, nullptr, nullptr, 0),
    ROW(4, 2, "E1-NP", 1, 63, 1, 1, 0, sdh_row_build_e1, sdh_row_read_e1_xc, reset_e1_card, 12),
    ROW(5, 2, "E1-PRTD", 1, 63, 1, 1, 0, sdh_row_build_e1_prtd, sdh_row_read_e1_xc, reset_e1_card, 12),
    ROW(7, 2, "T1-NP", 1, 63, 1, 1, 1, sdh_row_build_t1, sdh_row_read_t1_xc, reset_t1_card, 12),
    ROW(8, 2, "T1-PRTD", 1, 63, 1, 1, 1, sdh_row_build_t1_prtd, sdh_row_read_t1_xc, reset_t1_card, 12),
    ROW(10, 4, "E3-NP", 1, 3, 1, 1, 1, sdh_row_build_e3, sdh_row_read_e3_xc, reset_e3_card, 13),
    ROW(11, 4, "E3-PRTD", 1, 3, 1, 1, 0, sdh_row_build_e3_prtd, sdh_row_read_e3_xc, reset_e3_card, 13),
    ROW(13, 4, "T3-NP", 1, 3, 1, 1, 1, sdh_row_build_t3, sdh_row_read_t3_xc, reset_t3_card, 13),
    ROW(14, 4, "T3-PRTD", 1, 3, 1, 1, 0, sdh_row_build_t3_prtd, sdh_row_read_t3_xc, reset_t3_card, 13),
    ROW(17, 6, "STM4-MSP(1+1)", 1, 1, 1, 1, 0, sdh_row_build_stm_msp, sdh_row_read_stm_xc, reset_stm_card, 11),
    ROW(19, 6, "STM1-NP", 1, 2, 1, 1, 0, sdh_row_build_stm, sdh_row_read_stm_xc, reset_stm_card, 11),
    ROW(20, 6, "STM1-MSP(1+1)", 1, 2, 1, 1, 0, sdh_row_build_stm_msp, sdh_row_read_stm_xc, reset_stm_card, 11),
    ROW(23, 6, "OC12-MSP(1+1)", 1, 1, 1, 1, 0, sdh_row_build_stm_msp, sdh_row_read_stm_xc, reset_stm_card, 11),
    ROW(25, 6, "OC3-NP", 1, 2, 1, 1, 0, sdh_row_build_stm, sdh_row_read_stm_xc, reset_stm_card, 11),
    ROW(26, 6, "OC3-MSP(1+1)", 1, 2, 1, 1, 0, sdh_row_build_stm_msp, sdh_row_read_stm_xc, reset_stm_card, 11),
    ROW(28, 10, "ETH-SW-NP", 0, 0, 1, 1, 0, o9400_build_eth_entries, sdh_row_read_eth_xc, reset_eth_card, 14),
    ROW(29, 10, "ETH-SW-PRTD", 0, 0, 1, 1, 0, o9400_build_eth_prtd_entries, sdh_row_read_eth_xc, reset_eth_card, 14),
    ROW(34, 12, "ETH-NP4", 0, 0, 1, 1, 0, o9400_build_eth_entries, sdh_row_read_eth_xc, reset_eth_card, 14),
    ROW(35, 12, "ETH-PRTD", 0, 0, 1, 1, 0, o9400_build_eth_prtd_entries, sdh_row_read_eth_xc, reset_eth_card, 14),
    ROW(37, 13, "E1-75ohm-NP", 0, 0, 1, 1, 0, report_unsupported_card, nullptr, reset_e1_card, 12),
    ROW(38, 13, "E1-75ohm-PRTD", 0, 0, 1, 1, 0, report_unsupported_card, nullptr, reset_e1_card, 12),
    ROW(40, 14, "FOM7-NP", 0, 0, 1, 1, 0, sdh_row_build_fom7, sdh_row_read_fom7_xc, reset_fom7_card, 15),
    ROW(41, 14, "FOM7-PRTD", 0, 0, 1, 1, 0, sdh_row_build_fom7_prtd, sdh_row_read_fom7_xc, reset_fom7_card, 15),
    ROW(43, 15, "T3-M13-NP", 1, 3, 1, 1, 0, sdh_row_build_t3m13, sdh_row_read_t3_xc, reset_t3_card, 13),
    ROW(44, 15, "T3-M13-PRTD", 1, 3, 1, 1, 0, sdh_row_build_t3m13_prtd, sdh_row_read_t3_xc, reset_t3_card, 13),
    ROW(252, 252, "XCU", 1, 28, 1, 31, 0, sdh_row_build_xcu, sdh_row_read_xcu_xc, nullptr, 0),
    ROW(255, 255, "unknown", 0, 12, 1, 32, 0, report_unsupported_card, nullptr, nullptr, 0),
};
#undef ROW

// Ties the family code to the operations, the card rows and the SDH description;
// bind_device_families passes it to bind_family under that code. The extern declaration in
// families.h also matters for linking, since a const object at namespace scope would otherwise be
// private to its source.
const FamilyDesc o9400_description = {FAMILY_O9400, &o9400_ops, o9400_card_types, &o9400_family, 0, 0, 0, 0};

// The position is the code, so blank entries must stay: 0, 1 and 6 hold a space, and dropping one
// would shift the later texts. Code 7, for example, gives "DC-125v". The length is repeated as
// power_text_count in o9400_family, because a pointer carries no length; change both together.
const char *const o9400_power_texts[9] = {" ", " ", "DC-48v", "DC-24v", "AC/DC", "DC-20v-60v", " ", "DC-125v", "DC-250v"};

const CodeText o9400_xc_error_texts[O9400_XC_ERROR_ROWS] = {
    {2, "fail"},
    {3, "please select index or number within range"},
    {4, "source must be ADM mode"},
    {5, "destination must be non ADM mode"},
    {6, "used for protection already"},
    {7, "please register card first"},
    {8, "ethernet to PDH XC not allowed"},
    {9, "mismatched granularity"},
    {10, "not enough free channel or mismatched granularity"},
    {11, "channel count over range"},
    {12, "function not supported"},
    {13, "mapping not allowed"},
    {14, "exceed backplane bandwidth"},
    {15, "please wait till card registration completed"},
    {16, "must select not available for all unused parameters"},
    {17, "uni directional XC not allowed in LCAS mode"},
    {18, "e1 to t1 XC not allowed"},
    {0, "Unknown mapping error response from device."},
};

// The states beyond the ones every family shares (sdh_transfer_status_texts).
const CodeText o9400_transfer_status_texts[O9400_TRANSFER_STATUS_ROWS] = {
    {16, "O9400 Status: in-prepare-config-data"},
    {17, "O9400 Status: in-transmit"},
    {18, "O9400 Status: in-send-to-card"},
    {19, "O9400 Status: in-write-flash"},
    {20, "O9400 Status: none"},
    {21, "O9400 Status: prepare-config-data-fail"},
    {22, "O9400 Status: in-copy-to-redundant-card"},
    {0, "O9500 Status: unknown response"},
};

// The header declares this array without a size, so other sources can find its end just by the row
// with code 0. That row must stay last, and its "unknownState" is the text left for a code with no
// row.
const CodeText o9400_sync_texts[] = {
    {1, "un-sync"},    {2, "sync"},         {3, "waitToSync"},       {4, "duringSync"},
    {5, "versionMismatch"}, {6, "framePulseUnsync"}, {7, "redundantSyncFail"}, {0, "unknownState"},
};

namespace {
// Status codes of a transfer that is still going on, ended by 0. Codes 20 ("none") and 21
// ("prepare-config-data-fail") have texts above but are left out here. Code 11 has no row in
// o9400_transfer_status_texts, so its text has to come from the shared table. A new in-progress
// state needs an entry here as well as a text.
const uint8_t o9400_transfer_running[] = {11, 16, 17, 18, 19, 22, 0};
}

// The handlers of the card modules (E1/T1, SDH port and path, E3/T3) are
// filled in as those modules become part of the program.

const SdhFamily o9400_family = {
    .name = "O9400R",
    .card_types = o9400_card_types,
    .own_popups = nullptr,
    .card_state_column = 9,
    .hardware_text_column = 10,
    .map_branch = 4,
    .naming_branch = 42,
    .set_group = {1, 17, 18, 0, {}, 0},
    .clear_group = {2, 9, 10, 0, {}, 0},
    .sncp_group = {6, 23, 24, 0, {}, 0},
    .xc_prefix = {{1, 9, 8, 1}, {2, 27, 1}, {3, 10, 1}, {4, 10, 1}, {5, 17, 1}, {6, 9, 1}, {7, 9, 1}, {8, 11, 1}},
    .power_texts = o9400_power_texts,
    .power_text_count = 9,
    .xc_error_texts = o9400_xc_error_texts,
    .xc_error_more = nullptr,
    .transfer_status_texts = o9400_transfer_status_texts,
    .transfer_running = o9400_transfer_running,
    .sync_texts = o9400_sync_texts,
    .vc4_4c = 0,
    .peer_type_16 = 0,
    .fom7_handlers = 0,
    .one_port_codes = nullptr,
};
