// The AM3440 family's data: card-type rows, card popups by type, power-supply
// texts, DS0 map result texts, file-transfer state texts and system-reset
// codes, with their lookups.
#include "backends/am3440/am3440.h"
#include "backends/families.h"

#include "cards/card_framework.h"
#include "cards/dbra_card.h"
#include "cards/eca_abra_cards.h"
#include "cards/t1e1_cards.h"
#include "cards/tdmoe_card.h"
#include "cards/udtea6_card.h"
#include "cards/voice_cards.h"

namespace {
// Holds the constant data that tells the rest of the backend how to treat a code from the device,
// and the lookups that read it. The scan turns a slot's type code into a card-type row and, where
// one exists, a popup row; each card-type row points to the family description, which leads on to
// the operations table. Result, power and transfer codes become display texts, and transfer states
// also get a class that tells a poller whether to go on. Every lookup has an answer for codes it
// does not list, and nothing here changes at run time.
const uint8_t NO_PORT = 0;
}

// Builders, popups and reset senders of card modules that are not part of
// the program yet stay null: such a card shows as a header without endpoints
// and offers no reset.
#define XC LS_get_xc
// The paired columns are first and last numbers: Q-E1 has ports 1 to 4 with timeslots 1 to 31, and
// ECA numbers its ports 101 to 104. Rows with NO_PORT have no port range. The scan compares a
// slot's registered code with the group column; it first turns the device's 99 into 1, the group
// of "empty", so an empty slot registered as empty is no mismatch. Row 0 serves the in-band pseudo
// card. A new row needs AM3440_CARD_TYPE_ROWS raised with it, as a larger constant alone would
// leave zeroed rows at the end.
const CardType am3440_card_types[AM3440_CARD_TYPE_ROWS] = {
    // code grp name           ports      ts      po builder                    xc  wide ch fw  fpga reset
    {0, 0, "IB", NO_PORT, 0, 1, 1, 0, build_timeslot_entries, XC, 0, 1, 0, 0, nullptr, &am3440_description},
    {1, 1, "empty", NO_PORT, 0, 0, 0, 0, nullptr, nullptr, 0, 1, 0, 0, nullptr, &am3440_description},
    {2, 2, "mE1", NO_PORT, 0, 1, 31, 0, build_me1_entries, XC, 0, 0, 102, 0, reset_me1_card, &am3440_description},
    {3, 3, "mT1", NO_PORT, 0, 1, 24, 0, build_timeslot_entries, XC, 0, 0, 103, 0, reset_mt1_card, &am3440_description},
    {4, 4, "V.35", NO_PORT, 0, 1, 32, 0, am3440_build_port_entries, XC, 0, 1, 0, 0, nullptr, &am3440_description},
    {5, 5, "X.50", 1, 8, 0, 0, 0, build_port_entries, XC, 0, 1, 87, 0, reset_x50_card, &am3440_description},
    {8, 8, "E&M", 1, 8, 0, 0, 0, build_port_entries, XC, 0, 0, 116, 121, reset_em_card, &am3440_description},
    {10, 10, "RTR", NO_PORT, 0, 1, 32, 0, build_timeslot_entries, XC, 0, 0, 0, 0, nullptr, &am3440_description},
    {11, 11, "FXS", 1, 12, 0, 0, 0, build_port_entries, XC, 0, 2, 113, 0, reset_fxs_card, &am3440_description},
    {12, 12, "FXO", 1, 12, 0, 0, 0, build_port_entries, XC, 0, 2, 114, 117, reset_fxo_card, &am3440_description},
    {16, 16, "Magneto", 1, 12, 0, 0, 0, build_port_entries, XC, 0, 2, 0, 0, nullptr, &am3440_description},
    {21, 21, "Q-E1", 1, 4, 1, 31, 0, build_qe1_entries, XC, 0, 0, 81, 0, reset_qe1_card, &am3440_description},
    {22, 22, "Q-T1", 1, 4, 1, 24, 0, build_qt1_entries, XC, 0, 0, 81, 0, reset_qt1_card, &am3440_description},
    {25, 25, "V.35-A", 1, 6, 1, 32, 0, am3440_build_port_entries, XC, 1, 1, 85, 0, reset_v35a_card, &am3440_description},
    {26, 26, "X.21-A", 1, 6, 1, 32, 0, am3440_build_port_entries, XC, 1, 1, 85, 0, reset_v35a_card, &am3440_description},
    {27, 27, "V.36-A", 1, 6, 1, 32, 0, am3440_build_port_entries, XC, 1, 1, 85, 0, reset_v35a_card, &am3440_description},
    {28, 28, "G.703", 1, 8, 0, 0, 0, build_port_entries, XC, 0, 1, 0, 0, nullptr, &am3440_description},
    {29, 29, "mQ-E1", 1, 4, 1, 31, 0, am3440_build_port_entries, XC, 0, 0, 82, 0, reset_mqe1_card, &am3440_description},
    {31, 31, "GSHDSL-2", 1, 3, 1, 32, 0, am3440_build_port_entries, XC, 0, 0, 83, 0, reset_gshdsl2_card, &am3440_description},
    {32, 32, "GSHDSL-4", 1, 4, 1, 32, 0, am3440_build_port_entries, XC, 0, 0, 83, 0, reset_gshdsl4_card, &am3440_description},
    {34, 34, "Dry-Contact", NO_PORT, 0, 1, 16, 0, build_timeslot_entries, XC, 0, 1, 0, 0, nullptr, &am3440_description},
    {35, 35, "FOM", 1, 4, 1, 31, 0, am3440_build_port_entries, XC, 0, 0, 0, 0, nullptr, &am3440_description},
    {36, 36, "RTR-A", 1, 2, 1, 32, 0, am3440_build_port_entries, XC, 0, 1, 96, 0, reset_rtr_a_card, &am3440_description},
    {37, 37, "EIA530-A", 1, 6, 1, 32, 0, am3440_build_port_entries, XC, 1, 1, 85, 0, reset_v35a_card, &am3440_description},
    {38, 38, "LS-Optical", 1, 4, 1, 12, 0, am3440_build_port_entries, XC, 0, 1, 0, 0, nullptr, &am3440_description},
    {40, 40, "8RT-B", 1, 4, 1, 32, 0, am3440_build_port_entries, XC, 0, 1, 100, 0, reset_rtb8_card, &am3440_description},
    {42, 42, "RS232-8", 1, 8, 0, 0, 0, build_port_entries, XC, 0, 1, 88, 0, reset_x50_card, &am3440_description},
    {43, 43, "qFXO", 1, 4, 0, 0, 0, build_port_entries, XC, 0, 2, 114, 117, reset_fxo_card, &am3440_description},
    {44, 44, "qFXS", 1, 4, 0, 0, 0, build_port_entries, XC, 0, 2, 113, 0, reset_fxs_card, &am3440_description},
    {45, 45, "q2wE&M", 1, 4, 0, 0, 0, build_port_entries, XC, 0, 0, 116, 0, reset_em_card, &am3440_description},
    {46, 46, "q4wE&M", 1, 4, 0, 0, 0, build_port_entries, XC, 0, 0, 116, 0, reset_em_card, &am3440_description},
    {47, 47, "Conference", 1, 2, 1, 15, 0, am3440_build_port_entries, XC, 0, 1, 0, 0, nullptr, &am3440_description},
    {48, 48, "Tri-E1", 1, 3, 1, 31, 0, am3440_build_port_entries, XC, 0, 0, 90, 0, reset_tri_e1_card, &am3440_description},
    {50, 50, "sDTE", NO_PORT, 0, 1, 32, 0, build_timeslot_entries, XC, 0, 1, 0, 0, nullptr, &am3440_description},
    {51, 51, "TDMoE", 1, 4, 1, 31, 0, build_tdmoe_entries, XC, 0, 0, 91, 0, reset_tdmoe_card, &am3440_description},
    {52, 52, "8DBRA", 1, 4, 1, 32, 0, am3440_build_port_entries, XC, 0, 1, 94, 0, reset_dbra_card, &am3440_description},
    {56, 56, "ECA", 101, 104, 1, 32, 0, build_eca_entries, XC, 0, 0, 129, 0, reset_eca_card, &am3440_description},
    {58, 58, "ABRA", 121, 128, 1, 16, 0, build_abra_entries, XC, 0, 0, 131, 0, reset_abra_card, &am3440_description},
    {61, 61, "6UDTEA", NO_PORT, 0, 0, 0, 0, build_udtea6_entries, XC, 0, 1, 138, 0, reset_udtea6_card, &am3440_description},
    {255, 255, "unknown", 0, 12, 1, 32, 0, report_unsupported_card, nullptr, 0, 0, 0, 0, nullptr, &am3440_description},
};
#undef XC

// The card-type rows hold the address of this description and it holds the address of their table.
// Both are plain addresses, so neither has to be set up before the other.
const FamilyDesc am3440_description = {FAMILY_AM3440, &am3440_ops, am3440_card_types, nullptr, 0, 0, 1, 0};

// Card popups by type code; the modules that provide them fill the pointers.
const Am3440CardPopupRow am3440_card_popups[AM3440_CARD_POPUP_ROWS] = {
    {2, me1_card_popup, 0},   {3, mt1_card_popup, 0},
    {8, em_card_popup, 0},    {11, fxs_card_popup, 0},
    {12, fxo_card_popup, 0},  {16, mag_card_popup, 0},
    {51, tdmoe_card_popup, 0}, {52, dbra_card_popup, 0},
    {58, abra_card_popup, 1},
};

// The position is the device's value, so the order must not change: 3 gives "DC-150w" and 4 gives
// "fail". Values 0, 1 and 6 show as a blank, the same text am3440_power_text gives for a value
// outside the table.
const char *const am3440_power_texts[8] = {" ", " ", "DC-100w", "DC-150w", "fail", "AC", " ", "DC-125v"};

// The row with code 0 ends the table and supplies the text for any code not listed, so new rows go
// above it. Some codes share a wording, such as 12 and 17, yet keep rows of their own.
const CodeText am3440_map_error_texts[AM3440_MAP_ERROR_ROWS] = {
    {8, "Somebody is in programming!"},
    {9, "No channel is assigned to DTE port!"},
    {10, "Incorrect total selected channels!"},
    {11, "Time slot is not IDLE!"},
    {12, "Time slot (TARGET slot/port) is out of range!"},
    {13, "Time slot (SOURCE slot/port) is out of range!"},
    {14, "TARGET slot/port is in CAS mode, Time slot 16 is for signaling!"},
    {15, "SOURCE slot/port is in CAS mode, Time slot 16 is for signaling!"},
    {16, "Time slot (TARGET slot/port) conflict!"},
    {17, "Time slot (TARGET slot/port) is out of range!"},
    {18, "Time slot (SOURCE. slot/port) is out of range!"},
    {19, "Port N must be equal Time slot N(TARGET slot)!"},
    {20, "Port N must be equal Time slot N(SOURCE slot)!"},
    {21, "Only 1 time slot can be mapped to IN-BAND!"},
    {22, "DTE only can map to 1 port!"},
    {23, "Slot D Port 4 TS1 reserved for In-Band Channel!"},
    {24, "SOURCE slot/port is unframed mode, TARGET slot/port must have full time slot!"},
    {25, "TARGET slot/port is unframed mode, SOURCE slot/port must have full time slot!"},
    {26, "TARGET TS should be same as TARGET port number!"},
    {27, "SOURCE TS should be same as SOURCE port number!"},
    {28, "TARGET port not exist!"},
    {29, "SOURCE port not exist!"},
    {30, "Slot 12 Port 4 TS1 reserved for In-Band Channel!"},
    {31, "Slot 12 Port 4 can not map 32 TS!"},
    {32, "Map can not set on 1+1 protection slave side!"},
    {0, "Unknown mapping error response from device."},
};

// The texts are only for display; whether a state ends the transfer is decided in
// am3440_transfer_state_class. A state added here counts as failed until it is added there too.
// The row with code 255 must stay last, as it is the end code the lookup is given and its text is
// the default.
const CodeText am3440_transfer_status_texts[AM3440_TRANSFER_STATE_ROWS] = {
    {0, "AM3440 Status: N/A"},
    {1, "AM3440 Status: ok"},
    {2, "AM3440 processing: transmitting-data"},
    {3, "AM3440 processing : verifying-checksum"},
    {4, "AM3440 processing: writing-to-flash"},
    {5, "AM3440 processing: sending-to-card"},
    {6, "AM3440 processing: preparing-config-data"},
    {7, "AM3440 processing: enabling-config"},
    {8, "AM3440 processing: synchronizing-config"},
    {9, "AM3440 Status: other-see-message"},
    {11, "AM3440 Status: redundant-not-exist-or-sync"},
    {12, "AM3440 Status: redundant-no-response"},
    {13, "AM3440 Status: transmit-abort"},
    {14, "AM3440 Status: redundant-firmware-checksum-error"},
    {15, "AM3440 Status: other-transmit-in-progress"},
    {16, "AM3440 Status: program-flash-fail"},
    {17, "AM3440 Status: unmatched-version-or-structure"},
    {18, "AM3440 Status: fail-to-send-card"},
    {19, "AM3440 Status: redundant-model-not-correct"},
    {21, "AM3440 Status: image-too-large"},
    {22, "AM3440 Status: failed-to-erase-FLASH-memory"},
    {23, "AM3440 Status: failed-to-program-FLASH-memory"},
    {24, "AM3440 Status: unknow-TFTP-server-error"},
    {25, "AM3440 Status: checksum-error"},
    {26, "AM3440 Status: failed-to-read-data-in-FLASH-memory"},
    {27, "AM3440 Status: unable-to-download-configuration"},
    {28, "AM3440 Status: unmatch-firmware"},
    {29, "AM3440 Status: prepare-config-data-fail"},
    {30, "AM3440 Status: file-does-not-support-this-HW-version"},
    {31, "AM3440 Status: file-not-found"},
    {32, "AM3440 Status: access-violation"},
    {33, "AM3440 Status: disk-full-or-allocation-exceeded"},
    {34, "AM3440 Status: illegal-TFTP-operation"},
    {35, "AM3440 Status: unknown-transfer-ID"},
    {36, "AM3440 Status: file-already-exists"},
    {37, "AM3440 Status: no-such-user"},
    {38, "AM3440 Status: resources-not-available"},
    {39, "AM3440 Status: aborted-by-client-request"},
    {40, "AM3440 Status: timed-out"},
    {41, "AM3440 Status: connect-fail"},
    {42, "AM3440 Status: firmware-not-allow-copy-to-redundant"},
    {43, "AM3440 Status: firmware-serial-no-mismatch"},
    {51, "AM3440 Status: card-type-mismatch"},
    {52, "AM3440 Status: card-version-does-not-support-firmware-upgrade"},
    {101, "AM3440 Status: ok-need-cold-reset"},
    {254, "AM3440 Status: ftpLocked"},
    {255, "AM3440 Status: unknown-problem"},
};

namespace {
// System-reset codes by kind 1..6: the device has no separate code for a
// controller-only warm reset (kinds 2 and 4 alike) nor for the standby
// controller's cold and warm resets (5 and 6 alike).
const int reset_codes[7] = {0, 6, 4, 1, 4, 2, 2};
}

// The returned text is a literal, so the pointer stays valid for the life of the program and must
// not be freed.
const char *am3440_power_text(long value)
{
    // The value comes straight from the device's answer and is used as an index next, so negative
    // values and values above 7 have to be stopped here.
    if (value < 0 || value > 7)
        return " ";
    return am3440_power_texts[value];
}

const char *am3440_map_error_text(long result)
{
    // Higher bytes are ignored here, unlike in the transfer-state lookup: 268 is 0x10C, its low
    // byte is 12, and it gets the text of code 12.
    return code_text_low_byte(am3440_map_error_texts, result);
}

// States are looked up by their low byte; a value beyond a byte is not a
// state of the table (9999 is not 15, "other-transmit-in-progress") and
// gets the default text, which agrees with its class: failed.
const char *am3440_transfer_status_text(long state)
{
    const uint32_t end = AM3440_TRANSFER_STATE_DEFAULT;
    // The end code is passed as the code to look up too, which leads straight to the default row.
    if (state < 0 || state > 0xff)
        return code_text(am3440_transfer_status_texts, end, end);
    return code_text(am3440_transfer_status_texts, (uint32_t)state & 0xff, end);
}

// Examples: -5 gives 0, 37 stays 37 and 250 gives 100.
int am3440_transfer_percent(long value)
{
    if (value < 0)
        return 0;
    // The upper limit is tested on the long, before the cast, so a value too large for an int
    // gives 100 and not a wrapped number.
    return value > 100 ? 100 : (int)value;
}

// Works on the whole value, not its low byte: 257 has the low byte 1 but is classed as failed, in
// step with the default text it gets.
int am3440_transfer_state_class(long state)
{
    // State 101 is a success too; its text adds that a cold reset is needed.
    if (state == 1 || state == 101)
        return TRANSFER_DONE;
    // State 0, "N/A", counts as running, so a poll that meets it does not end the transfer. State
    // 9 lies just outside the range and is a failure.
    if (state == 0 || (state >= 2 && state <= 8))
        return TRANSFER_RUNNING;
    // Everything else is a failure, unlisted and negative states included, so a poller cannot wait
    // forever on a state it does not know.
    return TRANSFER_FAILED;
}

// The result 0 means "no such kind" and is not a code in the table for kinds 1..6;
// am3440_reset_system relies on this to send nothing.
int am3440_reset_code(int kind)
{
    if (kind < 1 || kind > 6)
        return 0;
    // The unused entry at position 0 lets the kind serve as the index directly: kind 1 gives 6,
    // kind 3 gives 1, and kinds 5 and 6 both give 2.
    return reset_codes[kind];
}

// The scan reads the group through the result without a null test, so the lookup depends on the
// "unknown" row being in the table.
const CardType *am3440_card_type(unsigned code) { return find_card_type(am3440_card_types, code); }

// The whole code is compared, with no cut to the low byte; the scan passes a value that is already
// a byte.
const Am3440CardPopupRow *am3440_card_popup(unsigned code)
{
    for (const Am3440CardPopupRow &row : am3440_card_popups) {
        if (row.code == code)
            return &row;
    }
    // Most card types have no row. The scan tests for null and then leaves the popup fields of the
    // new card untouched.
    return nullptr;
}
