// The R9500I-VOD family's data: path and DS0 result texts, transfer status
// texts, card-state and sync words, the objects of its renumbered private
// MIB, the pseudo cards of the scan, the family description that drives
// the shared SDH library, and the DS0 layout of the shared DS0 reader and
// command group.
#include "backends/o9505/o9505.h"
#include "backends/am3440/am3440.h"
#include "backends/o9400/o9400.h"
#include "backends/o9400x/o9400x.h"
#include "backends/o9500/o9500.h"

// The reasons beyond the O9400R's (o9400_xc_error_texts), which the family
// shares.
const CodeText o9505_xc_error_texts[O9505_XC_ERROR_ROWS] = {
    {19, "identical Primary Secondary Protected TP not Allowed"},
    {20, "sncp Not Allow For XCU in Msspring"},
    {21, "incorrect Mssp Id Value"},
    {22, "incorrect Existed Xc Condition"},
    {23, "incorrect Non Clear APS command"},
    {24, "incorrect XC count Or Protected TP"},
    {99, "processing"},
    {0, "Unknown mapping error response from device."},
};

// The DS0 map reasons that differ from the AM3440's (am3440_map_error_texts),
// which are the family's for every other code.
const CodeText o9505_map_error_texts[O9505_MAP_ERROR_ROWS] = {
    {30, "Unframed E1 must map from TS0 and have 32 TS!"},
    {31, "Unframed T1 must map from TS1 and have 25 TS!"},
    {0, "Unknown mapping error response from device."},
};

const CodeText o9505_transfer_status_texts[O9505_TRANSFER_STATUS_ROWS] = {
    {1, "O9500ptn Status: ok"},
    {2, "O9500ptn Status: checksum-error"},
    {3, "O9500ptn Status: timeout"},
    {4, "O9500ptn Status: unknown-tftp-error"},
    {5, "O9500ptn Status: file-not-found"},
    {6, "O9500ptn Status: file-already-exists"},
    {7, "O9500ptn Status: fail-to-read-flash"},
    {8, "O9500ptn Status: fail-to-program-flash"},
    {9, "O9500ptn Status: unmatch-firmware"},
    {10, "O9500ptn Status: unmatch-config"},
    {11, "O9500ptn processing: activating-current-config"},
    {12, "O9500ptn Status: copy-to-redundant-fail"},
    {13, "O9500ptn Status: send-firmware-to-card-fail"},
    {14, "O9500ptn Status: fail-to-verify-signature"},
    {16, "O9500ptn processing: in-prepare-config-data"},
    {17, "O9500ptn processing: in-transmit"},
    {18, "O9500ptn processing: in-send-to-card"},
    {19, "O9500ptn processing: in-write-flash"},
    {20, "O9500ptn Status: none"},
    {21, "O9500ptn Status: prepare-config-data-fail"},
    {22, "O9500ptn processing: in-copy-to-redundant-card"},
    {23, "O9500ptn processing: another-operation-in-progress"},
    {24, "O9500ptn processing: in-retrieve-config-data"},
    {25, "O9500ptn processing: unable-to-reach-server"},
    {0, "O9500ptn Status: unknown response"},
};

const CodeText o9505_card_state_texts[O9505_CARD_STATE_ROWS] = {
    {1, "empty"},           {2, "initializing"},      {3, "working"},          {4, "unplugged"},
    {5, "failed"},          {6, "unknownCard"},       {7, "unregisterCard"},   {11, "brandMismatch"},
    {12, "systemMismatch"}, {13, "cardTypeMismatch"}, {14, "portNumMismatch"}, {15, "initialFail"},
    {0, "unknownState"},
};

const CodeText o9505_sync_texts[O9505_SYNC_ROWS] = {
    {1, "unSync"},          {2, "sync"},             {3, "waitToSync"},        {4, "duringSync"},
    {5, "versionMismatch"}, {6, "framePulseUnsync"}, {7, "redundantSyncFail"}, {0, "unknownState"},
};

const SdhObjects o9505_objects = {
    .card_table = {4, {1, 7, 2, 1}},
    .controller1 = {5, {1, 7, 1, 1, 0}},
    .controller2 = {5, {1, 7, 1, 4, 0}},
    .psu1 = {6, {1, 7, 3, 1, 2, 1}},
    .psu2 = {6, {1, 7, 3, 1, 2, 2}},
    .map_number = {5, {1, 5, 2, 1, 0}},
    .naming = {5, {1, 2, 1, 1, 0}},
    .multicast = {4, {1, 3, 1, 0}},
    .version = {5, {1, 7, 1, 3, 0}},
    .clear_map = {5, {1, 5, 2, 2, 0}},
    .sync = {5, {1, 7, 1, 8, 0}},
    .working = {5, {1, 7, 1, 9, 0}},
    .redundant = {5, {1, 7, 1, 10, 0}},
    .store = {4, {1, 8, 1, 0}},
    .reset = {4, {1, 8, 3, 0}},
    .ssh = {4, {1, 8, 10, 0}},
    .groups = {3, {1, 5, 1}},
    .transfer = {2, {1, 11}},
};

namespace {
// 20 "none" counts as running, as on the O9500R; 23 and 24 too. 21 and 25
// end the transfer as failed.
const uint8_t o9505_transfer_running[] = {11, 16, 17, 18, 19, 20, 22, 23, 24, 0};
const uint8_t o9505_scan_slots[] = {1, 2, 3, 4, 11, 12, 13, 14, 15, 16, 0};
const SdhPseudoCard o9505_views[] = {
    {O9505_DS1_VIEW_SLOT, O9505_DS1_VIEW_UNIT, 13, CARD_CLASS_DS1_VIEW},
    {O9505_DS0_VIEW_SLOT, O9505_DS0_VIEW_SLOT, 14, CARD_CLASS_DS0_VIEW},
    {0, 0, 0, 0},
};
// The overhead card is always the last of the list.
const SdhPseudoCard o9505_last[] = {
    {O9505_IB_SLOT, O9505_IB_SLOT, 15, 0},
    {O9505_OH_SLOT, O9505_OH_SLOT, 16, CARD_CLASS_OH},
    {0, 0, 0, 0},
};
// Registered 24 is an empty Trib4 (position 6) only; 25 stands for group 26.
const SdhRegisteredAlias o9505_aliases[] = {{24, 1, 6}, {25, 26, 0}, {0, 0, 0}};
}

const SdhFamily o9505_family = {
    .name = "R9500I-VOD",
    .card_types = o9505_card_types,
    .card_state_column = 9,
    .hardware_text_column = 10,
    .map_branch = 0,
    .naming_branch = 0,
    .set_group = {1, 17, 18, 0, {}, 0},
    .clear_group = {2, 9, 10, 0, {}, 0},
    .sncp_group = {3, 23, 24, 0, {}, 0},
    // The controllers' table P.1.5.1.5.1 is read by the family's own reader.
    .xc_prefix = {{0}, {2, 19, 1}, {3, 8, 1}, {4, 8, 1}, {5, 11, 1}, {6, 8, 1}, {7, 8, 1}, {8, 10, 1}},
    .power_texts = o9400x_power_texts,
    .power_text_count = 7,
    .xc_error_texts = o9400_xc_error_texts,
    .xc_error_more = o9505_xc_error_texts,
    .transfer_status_texts = o9505_transfer_status_texts,
    .transfer_running = o9505_transfer_running,
    .sync_texts = o9505_sync_texts,
    .vc4_4c = 1,
    .peer_type_16 = 0,
    .fom7_handlers = 0,
    .one_port_codes = nullptr,
    .scan_slots = o9505_scan_slots,
    .low_speed_slot = 11,
    .registered_mismatch = 1,
    .pseudo_after_xcu = o9505_views,
    .pseudo_last = o9505_last,
    .card_popups = o9500_card_popups,
    .map_group = 0,
    .controllers_extended = 1,
    .card_state_texts = o9505_card_state_texts,
    .card_working = 3,
    .xcu_aug_positions = 16,
    .t3_line_types = 4,
    .popups_checked = 1,
    .bare_line_ports = 1,
    .xcu_ports_are_paths = 1,
    .e3t3_three_ports = 1,
    .prtd_unpaired = 1,
    .walk_port_always = 1,
    .objects = &o9505_objects,
    .processing_reads = O9505_PROCESSING_READS,
    .registered_aliases = o9505_aliases,
};

// Rows of cards without a port level stay at port 254 on this family.
const Ds0Layout o9505_ds0_layout = {
    {1, 5, 2, 12, 1}, 5, {1, 5, 2, 13}, 4, am3440_map_error_texts, 0, 0, 0, 1, o9505_map_error_texts,
};
