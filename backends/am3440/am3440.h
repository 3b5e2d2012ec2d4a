// The AM3440-A to -D family: its device operations (the fillers of
// am3440_ops), the cross-connect reader and port builder its card-type rows
// point to, and the family's data tables (card types, power-supply texts, map
// result texts, file-transfer state texts). Free of net-snmp and windows.h.
#pragma once

#include <cstdint>

#include "core/card.h"
#include "core/code_text.h"
#include "core/device_ops.h"

struct Box;

// --- Data tables -------------------------------------------------------------

// The code-to-text tables end with the row that holds the default text
// (code 0 for the map results, 255 for the transfer states).

enum { AM3440_CARD_TYPE_ROWS = 40, AM3440_MAP_ERROR_ROWS = 26, AM3440_TRANSFER_STATE_ROWS = 47 };
// The code of the transfer-state table's end row, whose text is the default.
enum { AM3440_TRANSFER_STATE_DEFAULT = 255 };

extern const CardType am3440_card_types[AM3440_CARD_TYPE_ROWS];
// Power-supply type texts by value 0..7.
extern const char *const am3440_power_texts[8];
extern const CodeText am3440_map_error_texts[AM3440_MAP_ERROR_ROWS];
extern const CodeText am3440_transfer_status_texts[AM3440_TRANSFER_STATE_ROWS];

// The card popup the scan installs for a card type code.
struct Am3440CardPopupRow {
    uint32_t code;
    CardPopup popup;          // null until the card's module provides it
    int32_t popup_unchecked;  // the popup opens without the "nothing mapped" test
};
enum { AM3440_CARD_POPUP_ROWS = 9 };
extern const Am3440CardPopupRow am3440_card_popups[AM3440_CARD_POPUP_ROWS];

// Lookups. Codes are taken by their low byte; an unlisted code gives the
// table's default text.
const char *am3440_power_text(long value);
const char *am3440_map_error_text(long result);
const char *am3440_transfer_status_text(long state);
// The class of a transfer state: TRANSFER_DONE, TRANSFER_RUNNING or TRANSFER_FAILED.
int am3440_transfer_state_class(long state);
// The device's system-reset code of a reset kind 1..6; 0 for any other kind.
int am3440_reset_code(int kind);
// The card-type row of a device code (the "unknown" row for anything unlisted).
const CardType *am3440_card_type(unsigned code);
const Am3440CardPopupRow *am3440_card_popup(unsigned code);

// --- Card-type functions -----------------------------------------------------

// The AM3440's DS0 table P.1.8.3.1 and map group P.1.8.4 (ds0_group.h).
struct Ds0Layout;
extern const Ds0Layout am3440_ds0_layout;

// Reads the DS0 cross-connect of the first unread entry and of the siblings
// after it that the same answer covers.
int LS_get_xc(Box *box, HsEntry *first_unread);
// Port nodes "Port-%02d", each with its "ts%02d" DS0 entries.
int am3440_build_port_entries(Box *box, Card *card);

// --- Device operations (DeviceOps slots) -------------------------------------

int am3440_rescan_cards(Box *box);
int am3440_get_controllers(Box *box);
int am3440_set_map_entry_raw(Box *box, uint8_t src_slot, uint8_t src_port, uint8_t src_ts, uint8_t dst_slot,
                             uint8_t dst_port, uint8_t dst_ts, ChannelType channel_kind, uint8_t count,
                             int one_way);
int am3440_clear_map_entry_raw(Box *box, uint8_t slot, uint8_t port, uint8_t ts, uint8_t count);
int am3440_clear_map(Box *box, int map);
int am3440_store_map(Box *box, int what);
int am3440_activate_map(Box *box);
int am3440_start_file_transfer(Box *box, uint32_t family_word, const char *server, const char *file_name,
                               uint8_t file_type, uint8_t slot);
const char *am3440_poll_file_transfer(Box *box, int *state, int *percent);
int am3440_reset_system(Box *box, int kind);
int am3440_get_mainboard_firmware_info(Box *box, char *buffer, int capacity);
int am3440_get_card_firmware_info(Box *box, uint8_t slot, char *buffer, int capacity);
int am3440_get_card_hardware_info(Box *box, uint8_t slot, char *buffer, int capacity);
int am3440_get_sync_status(Box *box, const char **text);
int am3440_get_working_controller(Box *box);
int am3440_get_redundant_controller(Box *box);
int am3440_get_card_state(Box *box, uint8_t slot, const char **text);
int am3440_get_telnet_enabled(Box *box, uint8_t *on);
int am3440_set_telnet_enabled(Box *box, uint8_t on);
int am3440_get_ssh_enabled(Box *box, uint8_t *on);
int am3440_set_ssh_enabled(Box *box, uint8_t on);

// The number of maps the device holds (the model's map count, 4 on every
// AM3440), and whether a map number names one of them (1 to that count).
enum { AM3440_MAPS = 4 };
long am3440_map_count(const Box *box);
bool am3440_map_number_valid(const Box *box, long map);
// A map number outside 1..count is never sent: shows why and gives false.
bool am3440_check_map_number(Box *box, long map, const char *action);

// Transfer progress is a percentage: what the device reports is kept within 0..100.
int am3440_transfer_percent(long value);

// Busy polls of a store or retrieve before it is given up (500 ms apart).
enum { AM3440_STORE_POLLS = 240, AM3440_STORE_POLL_MS = 500 };
