// The O9550R family's text tables: the reasons of the path, clear and SNCP
// command groups and of the DS0 map group, the file-transfer states, the
// power-supply, card-state and sync words, the card popups of the scan, and
// their lookups. The texts are the device's own words, kept as they are.
#include "backends/o9550/o9550.h"

#include "cards/dbra_card.h"
#include "cards/eca_abra_cards.h"
#include "cards/t1e1_cards.h"
#include "cards/tdmoe_card.h"
#include "cards/voice_cards.h"
#include "core/box.h"
#include "core/models.h"

const CodeText o9550_xc_error_texts[O9550_XC_ERROR_ROWS] = {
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

const char *o9550_code_text(const CodeText *table, long value)
{
    const CodeText *row = table;
    while (row->code != 0 && (row->code & 0xff) != ((unsigned long)value & 0xff))
        ++row;
    return row->text;
}

const char *o9550_power_text(long value)
{
    return value >= 0 && value < O9550_POWER_TEXTS ? o9550_power_texts[value] : o9550_power_texts[0];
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
