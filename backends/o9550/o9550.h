// The O9550R family (models 9550 O9550R, 9551 O9550R-C, 9552 O9550R-D): its
// device-side tables (cross-connect and DS0 result texts, transfer states,
// power-supply texts, card and sync state words), its description on the
// shared SDH operations and the fillers of o9550_ops. The family speaks its
// own SNMP dialect (card table P.1.7.2.1, command groups under P.1.5,
// transfer group P.1.11), held as data in o9550_family; failures are shown
// with the family's two plain texts (show_snmp_error_box), except the SETs
// of the DS0, path, clear and transfer groups, which go through
// show_snmp_error.
// Free of net-snmp and windows.h.
#pragma once

#include <cstdint>

#include "backends/am3440/am3440.h"
#include "backends/sdh/sdh.h"
#include "core/card.h"
#include "core/code_text.h"
#include "core/device_ops.h"

struct Box;

enum {
    O9550_XC_ERROR_ROWS = 3,
    O9550_MAP_ERROR_ROWS = 26,
    O9550_TRANSFER_STATUS_ROWS = 25,
    O9550_POWER_TEXTS = 8,
    O9550_CARD_STATE_ROWS = 10,
    O9550_SYNC_ROWS = 3,
};

// The path, clear and SNCP groups' reasons beyond the O9400R's, which they
// extend (o9550_xc_error_text).
extern const CodeText o9550_xc_error_texts[O9550_XC_ERROR_ROWS];
// The DS0 map reasons are the AM3440's, word for word: one table serves both.
inline constexpr const CodeText *o9550_map_error_texts = am3440_map_error_texts;
extern const CodeText o9550_transfer_status_texts[O9550_TRANSFER_STATUS_ROWS];
extern const char *const o9550_power_texts[O9550_POWER_TEXTS];
extern const CodeText o9550_card_state_texts[O9550_CARD_STATE_ROWS];
extern const CodeText o9550_sync_texts[O9550_SYNC_ROWS];

// The reason text of a path, clear or SNCP group result (low byte).
const char *o9550_xc_error_text(long value);
// " " for any value outside 0..7.
const char *o9550_power_text(long value);
// The transfer state a status code stands for (TRANSFER_DONE / _RUNNING /
// _FAILED), judged on the same low byte the text lookup uses.
int o9550_transfer_state_class(long status);
// The text of a transfer status (low byte).
const char *o9550_transfer_status_text(long status);

// What the family's operations share with the SDH families (Get
// Controllers, the path, clear and SNCP groups, the transfer start, the
// state reads).
extern const SdhFamily o9550_family;

// The card popup the scan installs for a type code (null: none), and
// whether it opens without the "nothing mapped" test.
CardPopup o9550_card_popup(uint8_t code, int32_t *unchecked);

// The slot count the scan reads: the model row's, else 16.
int o9550_scan_slot_count(const Box *box);

// The five path address columns of an entry: slot, port, aug, au (100 for
// a VC4), channel (100 for TU3, AU3 and VC4). The sub byte is never sent.
enum { O9550_PATH_COLUMNS = 5 };
void o9550_path_address(const HsEntry *entry, long out[O9550_PATH_COLUMNS]);

// Maps are 1 .. the model's map count; a request naming another (a failed
// Get Controllers leaves 0) is refused with a message before it is sent.
bool o9550_check_map_number(Box *box, long map, const char *action);

// --- Device operations (o9550_ops) ------------------------------------------------
int o9550_rescan_cards(Box *box);
int o9550_get_controllers(Box *box);
int o9550_set_map_entry_raw(Box *box, uint8_t src_slot, uint8_t src_port, uint8_t src_ts, uint8_t dst_slot,
                            uint8_t dst_port, uint8_t dst_ts, ChannelType channel_kind, uint8_t count, int one_way);
int o9550_clear_map_entry_raw(Box *box, uint8_t slot, uint8_t port, uint8_t ts, uint8_t count);
int o9550_clear_map(Box *box, int map);
int o9550_set_map_entries(Box *box, HsEntry *first, HsEntry *second, CrossConnectType direction, uint8_t count);
int o9550_clear_map_entries(Box *box, HsEntry *first, uint8_t count);
int o9550_set_sncp_map_entries(Box *box, HsEntry *protected_entry, HsEntry *primary, HsEntry *secondary,
                               uint8_t count);
int o9550_store_map(Box *box, int what);
int o9550_activate_map(Box *box);
int o9550_start_file_transfer(Box *box, uint32_t family_word, const char *server, const char *file_name,
                              uint8_t file_type, uint8_t slot);
const char *o9550_poll_file_transfer(Box *box, int *state, int *percent);
int o9550_reset_system(Box *box, int kind);
int o9550_get_mainboard_firmware_info(Box *box, char *buffer, int capacity);
int o9550_get_card_firmware_info(Box *box, uint8_t slot, char *buffer, int capacity);
int o9550_get_card_hardware_info(Box *box, uint8_t slot, char *buffer, int capacity);
int o9550_get_sync_status(Box *box, const char **text);
int o9550_get_working_controller(Box *box);
int o9550_get_redundant_controller(Box *box);
int o9550_get_card_state(Box *box, uint8_t slot, const char **text);
int o9550_get_ssh_enabled(Box *box, uint8_t *on);
int o9550_set_ssh_enabled(Box *box, uint8_t on);
