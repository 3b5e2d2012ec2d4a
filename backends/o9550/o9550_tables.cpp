// The O9550R family's text tables: the reasons of the path, clear and SNCP
// command groups and of the DS0 map group, the file-transfer states, the
// power-supply, card-state and sync words, the card popups of the scan, and
// their lookups. The texts are the device's own words, kept as they are.
#include "backends/o9550/o9550.h"
#include "backends/o9400/o9400.h"
#include "backends/o9550/o9550_cards.h"

#include "cards/dbra_card.h"
#include "cards/eca_abra_cards.h"
#include "cards/t1e1_cards.h"
#include "cards/tdmoe_card.h"
#include "cards/voice_cards.h"
#include "core/box.h"
#include "core/models.h"
#include "core/snmp_access.h"

// The reasons beyond the O9400R's (o9400_xc_error_texts), which are the
// family's too.
const CodeText o9550_xc_error_texts[O9550_XC_ERROR_ROWS] = {
    {19, "identical primary TP, secondary TP, or protected TP not allowed"},
    {20, "uni-directional XC not allowed for virtual slots"},
    {0, "Unknown mapping error response from device."},
};

const CodeText o9550_transfer_status_texts[O9550_TRANSFER_STATUS_ROWS] = {
    {1, "O9550 Status: OK"},
    {2, "O9550 Status: Checksum Error."},
    {3, "O9550 Status: Timeout."},
    {4, "O9550 Status: Unknown TFTP Error."},
    {5, "O9550 Status: File Not Found."},
    {6, "O9550 Status: File Already Exists."},
    {7, "O9550 Status: Fail to Read Flash."},
    {8, "O9550 Status: Fail to Program Flash."},
    {9, "O9550 Status: Firmware mismatch."},
    {10, "O9550 Status: Configuration mismatch."},
    {11, "O9550 processing: activating current config..."},
    {12, "O9550 Status: Failure coping to redundant."},
    {13, "O9550 Status: Failure sending firmware to card."},
    {14, "O9550 Status: Other in-use failure."},
    {16, "O9550 processing: preparing config data..."},
    {17, "O9550 processing: transmitting..."},
    {18, "O9550 processing: sending to card..."},
    {19, "O9550 processing: writing to flash memory..."},
    {20, "O9550 Status: none"},
    {21, "O9550 Status: Failure preparing configuration data."},
    {22, "O9550 processing: copying to redundant card..."},
    {23, "O9550 processing: copying FPGA to redundant..."},
    {24, "O9550 processing: copying config to redundant..."},
    {99, "O9550 Status: other"},
    {0, "O9550 Status: unknown response"},
};

const char *const o9550_power_texts[O9550_POWER_TEXTS] = {" ", "off", "DC-100W", "DC-150W",
                                                          "fail", "AC", "none", "DC-125v"};

const CodeText o9550_card_state_texts[O9550_CARD_STATE_ROWS] = {
    {1, "empty"},         {2, "initializing"},    {3, "working"},          {4, "unplugged"},
    {5, "failed"},        {6, "unknownCard"},     {11, "brandMismatch"},   {12, "systemMismatch"},
    {13, "cardTypeMismatch"}, {0, "unknownState"},
};

const CodeText o9550_sync_texts[O9550_SYNC_ROWS] = {{1, "unSync"}, {2, "sync"}, {0, "unknownState"}};

const char *o9550_xc_error_text(long value)
{
    return code_text_chained(o9550_xc_error_texts, o9400_xc_error_texts, value);
}

const char *o9550_power_text(long value)
{
    return value >= 0 && value < O9550_POWER_TEXTS ? o9550_power_texts[value] : o9550_power_texts[0];
}

const char *o9550_transfer_status_text(long status)
{
    return code_text_low_byte(o9550_transfer_status_texts, status);
}

int o9550_transfer_state_class(long status)
{
    // The text is found by the low byte, so the state is judged by it too:
    // a status and its text never disagree.
    switch (status & 0xff) {
    case 1:
        return TRANSFER_DONE;
    case 11: case 16: case 17: case 18: case 19: case 20: case 22: case 23: case 24:
        return TRANSFER_RUNNING;
    default:
        return TRANSFER_FAILED;
    }
}

namespace {
struct PopupRow {
    uint8_t code;
    CardPopup popup;
    int32_t unchecked;
};
const PopupRow o9550_card_popups[] = {
    {2, me1_card_popup, 0},    {3, mt1_card_popup, 0},    {8, em_card_popup, 0},
    {11, fxs_card_popup, 0},   {12, fxo_card_popup, 0},   {16, mag_card_popup, 0},
    {51, tdmoe_card_popup, 0}, {52, dbra_card_popup, 0},  {58, abra_card_popup, 1},
    {0, nullptr, 0},
};
}

CardPopup o9550_card_popup(uint8_t code, int32_t *unchecked)
{
    for (const PopupRow *r = o9550_card_popups; r->popup; r++)
        if (r->code == code) {
            if (unchecked)
                *unchecked = r->unchecked;
            return r->popup;
        }
    if (unchecked)
        *unchecked = 0;
    return nullptr;
}

int o9550_scan_slot_count(const Box *box)
{
    return box && box->model && box->model->scan_slots ? box->model->scan_slots : 16;
}

namespace {
// The family's private MIB: card table P.1.7.2.1, command groups P.1.5.1,
// transfer group P.1.11.
const SdhObjects o9550_objects = {
    .card_table = {4, {1, 7, 2, 1}},
    .controller1 = {5, {1, 7, 1, 1, 0}},
    .controller2 = {5, {1, 7, 1, 4, 0}},
    .psu1 = {5, {1, 7, 3, 3, 0}},
    .psu2 = {5, {1, 7, 3, 4, 0}},
    .map_number = {5, {1, 5, 3, 1, 0}},
    .naming = {5, {1, 2, 1, 1, 0}},
    .multicast = {},
    .version = {5, {1, 7, 1, 3, 0}},
    .clear_map = {5, {1, 5, 3, 2, 0}},
    .sync = {5, {1, 7, 1, 7, 0}},
    .working = {5, {1, 7, 1, 8, 0}},
    .redundant = {5, {1, 7, 1, 9, 0}},
    .store = {4, {1, 8, 1, 0}},
    .reset = {4, {1, 8, 3, 0}},
    .ssh = {5, {1, 1, 8, 1, 0}},
    .groups = {3, {1, 5, 1}},
    .transfer = {2, {1, 11}},
};
// Get Controllers' seven words after the six scalars (no P.1.2.1.8.0).
const SdhSuffix o9550_controller_words[7] = {
    {5, {1, 2, 1, 2, 0}}, {5, {1, 2, 1, 3, 0}}, {5, {1, 2, 1, 4, 0}}, {5, {1, 2, 1, 5, 0}},
    {5, {1, 2, 1, 6, 0}}, {5, {1, 2, 1, 7, 0}}, {5, {1, 2, 1, 9, 0}},
};
}

// What the family's operations share with the SDH families: Get
// Controllers, the path, clear and SNCP groups, the transfer start and the
// state reads, on the family's objects, texts and reporter.
const SdhFamily o9550_family = {
    .name = "O9550R",
    .card_types = o9550_card_types,
    .card_state_column = 5,
    .hardware_text_column = 8,
    // The path and clear groups' SET failures go through show_snmp_error,
    // the SNCP group's through the family's texts.
    .set_group = {1, 15, 16, 0, {}, 0, 0},
    .clear_group = {2, 8, 9, 0, {}, 0, 0},
    .sncp_group = {4, 20, 21, 0, {}, 0, 1},
    .power_texts = o9550_power_texts,
    .power_text_count = O9550_POWER_TEXTS,
    .xc_error_texts = o9400_xc_error_texts,
    .xc_error_more = o9550_xc_error_texts,
    .sync_texts = o9550_sync_texts,
    .card_state_texts = o9550_card_state_texts,
    .card_working = 3,
    .objects = &o9550_objects,
    .report = show_snmp_error_box,
    .group_address_no_sub = 1,
    .controller_words = o9550_controller_words,
    .controller_word_count = 7,
    .multicast_1n_default = 1,
    .controllers_counted_as_asked = 1,
    .transfer_slot_column = 4,
    .transfer_start_column = 5,
    .transfer_prepare = 3,
};
