// The device operations interface: one table of optional operations per
// device family, in a fixed slot order. An empty slot means the family lacks
// the operation; callers test the slot and grey the command or skip the step.
// Every operation takes the Box first; results are 0 success, 1 failed and
// already reported, unless a slot's comment says otherwise.
#pragma once

#include <cstdint>

#include "core/card.h"
#include "core/ui.h"

struct Box;

// The transfers the Transfer menu offers.
enum FileKind : int {
    FILE_GET_CURRENT_CONFIG = 0,
    FILE_GET_BACKUP_CONFIG = 1,
    FILE_SEND_CURRENT_CONFIG = 2,
    FILE_SEND_BACKUP_CONFIG = 3,
    FILE_SEND_CURRENT_CONFIG_WITH_NETWORK = 4,
    FILE_GET_RTB_STARTUP_CONFIG = 5,
    FILE_GET_RTB_WORKING_CONFIG = 6,
    FILE_SEND_RTB_CONFIG = 7,
    FILE_SEND_MAINBOARD_FIRMWARE = 8,
    FILE_GET_FAE_INFO = 9,
    FILE_KIND_COUNT = 10,
};

enum { DEVICE_OPS_SLOTS = 28 };

// Transfer states of poll_file_transfer.
enum { TRANSFER_DONE = 0, TRANSFER_FAILED = 1, TRANSFER_RUNNING = 2 };

struct DeviceOps {
    // 0: reads the cards and builds the card list.
    int (*rescan_cards)(Box *box);
    // 1: reads controllers, maps, power texts and flags into the Box.
    int (*get_controllers)(Box *box);
    // 2: DS0 map; the destination's cross-connect entry receives the source.
    int (*set_map_entry_raw)(Box *box, uint8_t src_slot, uint8_t src_port, uint8_t src_ts, uint8_t dst_slot,
                             uint8_t dst_port, uint8_t dst_ts, ChannelType channel_kind, uint8_t count,
                             int one_way);
    // 3
    int (*clear_map_entry_raw)(Box *box, uint8_t slot, uint8_t port, uint8_t ts, uint8_t count);
    // 4
    int (*clear_map)(Box *box, int map);
    // 5: path map of count endpoints from src to dst.
    int (*set_map_entries)(Box *box, HsEntry *dst, HsEntry *src, CrossConnectType direction, uint8_t count);
    // 6
    int (*clear_map_entries)(Box *box, HsEntry *first, uint8_t count);
    // 7: dst is the protected add/drop endpoint, src the primary, src2 the
    // secondary; the device receives src, src2, dst in that order.
    int (*set_sncp_map_entries)(Box *box, HsEntry *dst, HsEntry *src, HsEntry *src2, uint8_t count);
    // 8: what 1 store, 2 retrieve the backup.
    int (*store_map)(Box *box, int what);
    // 9: makes box->active_map the active map.
    int (*activate_map)(Box *box);
    // 10: family_word is the first 32-bit word of the server's Windows
    // socket address (address family in the low half, 23 = IPv6); slot 0 none.
    int (*start_file_transfer)(Box *box, uint32_t family_word, const char *server, const char *file_name,
                               uint8_t file_type, uint8_t slot);
    // 11: *state TRANSFER_DONE / _FAILED / _RUNNING → status text, NULL after
    // a reported failure.
    const char *(*poll_file_transfer)(Box *box, int *state, int *percent);
    // 12: sftp 1 SFTP, 0 TFTP.
    int (*set_transfer_protocol)(Box *box, int sftp, const char *user, const char *password);
    // 13: kind 1..6.
    int (*reset_system)(Box *box, int kind);
    // 14
    int (*get_mainboard_firmware_info)(Box *box, char *buffer, int capacity);
    // 15
    int (*get_card_firmware_info)(Box *box, uint8_t slot, char *buffer, int capacity);
    // 16
    int (*get_card_hardware_info)(Box *box, uint8_t slot, char *buffer, int capacity);
    // 17: → file-type code, 0 = the family does not offer the transfer.
    uint8_t (*file_kind_code)(Box *box, FileKind kind);
    // 18: writes the active alarm summary into an edit window.
    int (*get_alarm_summary)(Box *box, UiWindow edit);
    // 19: → 1 in sync, 0 not, -1 no response (text "no response").
    int (*get_sync_status)(Box *box, const char **text);
    // 20: → number of the working controller, -1 no response.
    int (*get_working_controller)(Box *box);
    // 21: → 1 a redundant controller is present, 0 not, -1 no response.
    int (*get_redundant_controller)(Box *box);
    // 22: → 1 working, 0 any other state, -1 no response (text "no response").
    int (*get_card_state)(Box *box, uint8_t slot, const char **text);
    // 23: → 0, or 1 when the read failed (reported, *on 0).
    int (*get_telnet_enabled)(Box *box, uint8_t *on);
    // 24: the device value written is on + 1 (1 off, 2 on).
    int (*set_telnet_enabled)(Box *box, uint8_t on);
    // 25, 26: as 23, 24.
    int (*get_ssh_enabled)(Box *box, uint8_t *on);
    int (*set_ssh_enabled)(Box *box, uint8_t on);
    // 27: never filled, never called.
    void (*reserved)(void);
};

static_assert(sizeof(DeviceOps) == DEVICE_OPS_SLOTS * sizeof(void (*)(void)), "DeviceOps has 28 slots");
