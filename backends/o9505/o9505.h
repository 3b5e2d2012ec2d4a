// The R9500I-VOD family (model 9505): an O9500R on a renumbered private MIB
// with a "processing" answer of the path command groups, SFTP transfers and
// features switched by the controller firmware. Its data tables (result,
// transfer, card-state and sync texts), its family description for the
// shared SDH library, its DS0 layout, the o9505_ops fillers, the
// cross-connect readers and walkers, the data-port, DS0_View and OH
// builders, and the active alarm summary. The card table and the card
// builders are o9505_cards.h. Free of net-snmp and windows.h.
#pragma once

#include "backends/am3440/ds0_group.h"
#include "backends/o9505/o9505_cards.h"
#include "backends/sdh/sdh.h"
#include "core/card.h"

enum {
    O9505_XC_ERROR_ROWS = 8,
    O9505_MAP_ERROR_ROWS = 3,
    O9505_TRANSFER_STATUS_ROWS = 25,
    O9505_CARD_STATE_ROWS = 13,
    O9505_SYNC_ROWS = 8,
};

// The command groups' and the DS0 map group's reasons beyond the O9400R's and
// the AM3440's tables, which they extend.
extern const CodeText o9505_xc_error_texts[O9505_XC_ERROR_ROWS];
extern const CodeText o9505_map_error_texts[O9505_MAP_ERROR_ROWS];
extern const CodeText o9505_transfer_status_texts[O9505_TRANSFER_STATUS_ROWS];
extern const CodeText o9505_card_state_texts[O9505_CARD_STATE_ROWS];
extern const CodeText o9505_sync_texts[O9505_SYNC_ROWS];
extern const SdhObjects o9505_objects;
extern const SdhFamily o9505_family;
extern const Ds0Layout o9505_ds0_layout;

// The pseudo cards' addresses.
enum {
    O9505_DS1_VIEW_SLOT = 26,
    O9505_DS1_VIEW_UNIT = 11,
    O9505_DS0_VIEW_SLOT = 24,
    O9505_IB_SLOT = 21,
    O9505_OH_SLOT = 23,
};

// The number of reads of a path command group's result while the device
// answers 99 ("processing"), one second apart.
enum { O9505_PROCESSING_READS = 200 };

// Firmware releases that switch features, as (major x 100 + minor) x 100 + patch.
enum {
    O9505_FW_SFTP = 20401,
    O9505_FW_PUTTY_CURRENT = 20701,
    O9505_FW_ENCRYPTED_PASSWORD = 20801,
};
// Sets the four firmware-dependent Box fields from Box.fw_major/minor/patch.
void o9505_apply_firmware(Box *box);

// --- Device operations (o9505_ops) ------------------------------------------------
int o9505_rescan_cards(Box *box);
int o9505_get_controllers(Box *box);
int o9505_set_map_entry_raw(Box *box, uint8_t src_slot, uint8_t src_port, uint8_t src_ts, uint8_t dst_slot,
                            uint8_t dst_port, uint8_t dst_ts, ChannelType channel_kind, uint8_t count, int one_way);
int o9505_clear_map_entry_raw(Box *box, uint8_t slot, uint8_t port, uint8_t ts, uint8_t count);
int o9505_clear_map(Box *box, int map);
int o9505_set_map_entries(Box *box, HsEntry *dst, HsEntry *src, CrossConnectType direction, uint8_t count);
int o9505_clear_map_entries(Box *box, HsEntry *first, uint8_t count);
int o9505_set_sncp_map_entries(Box *box, HsEntry *dst, HsEntry *src, HsEntry *src2, uint8_t count);
int o9505_store_map(Box *box, int what);
int o9505_activate_map(Box *box);
int o9505_start_file_transfer(Box *box, uint32_t family_word, const char *server, const char *file_name,
                              uint8_t file_type, uint8_t slot);
const char *o9505_poll_file_transfer(Box *box, int *state, int *percent);
int o9505_set_transfer_protocol(Box *box, int sftp, const char *user, const char *password);
int o9505_reset_system(Box *box, int kind);
int o9505_get_mainboard_firmware_info(Box *box, char *buffer, int capacity);
int o9505_get_card_firmware_info(Box *box, uint8_t slot, char *buffer, int capacity);
int o9505_get_card_hardware_info(Box *box, uint8_t slot, char *buffer, int capacity);
int o9505_get_sync_status(Box *box, const char **text);
int o9505_get_working_controller(Box *box);
int o9505_get_redundant_controller(Box *box);
int o9505_get_card_state(Box *box, uint8_t slot, const char **text);
int o9505_get_telnet_enabled(Box *box, uint8_t *on);
int o9505_set_telnet_enabled(Box *box, uint8_t on);
int o9505_get_ssh_enabled(Box *box, uint8_t *on);
int o9505_set_ssh_enabled(Box *box, uint8_t on);

// --- Cross-connect readers (CardType.xc_reader) -------------------------------------
int o9505_read_xcu_xc(Box *box, HsEntry *leaf);
int o9505_read_stm_xc(Box *box, HsEntry *leaf);
int o9505_read_b2g5_xc(Box *box, HsEntry *leaf);
int o9505_read_ptn10g_xc(Box *box, HsEntry *leaf);
int o9505_read_ds1_view_xc(Box *box, HsEntry *leaf);
int o9505_read_e1_xc(Box *box, HsEntry *leaf);
int o9505_read_t1_xc(Box *box, HsEntry *leaf);
int o9505_read_eth_xc(Box *box, HsEntry *leaf);
int o9505_read_gesw8_xc(Box *box, HsEntry *leaf);
int o9505_read_fom7_xc(Box *box, HsEntry *leaf);
int o9505_read_e3_xc(Box *box, HsEntry *leaf);
int o9505_read_t3_xc(Box *box, HsEntry *leaf);
// The DS0 reader of the I/O cards, IB, DS0_View and OH (P.1.5.2.12.1).
int o9505_LS_get_xc(Box *box, HsEntry *first_unread);

// Walkers: prefix of three sub-identifiers (by path: prefix_len of them)
// and the fifteen columns in role order.
int o9505_read_xc_by_channel(Box *box, HsEntry *leaf, const unsigned long *prefix, const uint8_t *columns);
int o9505_read_xc_by_port(Box *box, HsEntry *leaf, const unsigned long *prefix, const uint8_t *columns);
int o9505_read_xc_by_path(Box *box, HsEntry *leaf, const unsigned long *prefix, int prefix_len,
                          const uint8_t *columns);
struct variable_list;
int o9505_get_xc_parse(Box *box, HsEntry *entry, const variable_list *answer, int expected_len, int column_pos,
                       const uint8_t *columns);
// The walk rules of the family's tables (b2g5: genErr past the last row is the end).
extern const SdhWalkRules o9505_walk_rules;
extern const SdhWalkRules o9505_b2g5_walk_rules;

// --- Builders ---------------------------------------------------------------------------
int o9505_build_port_entries(Box *box, Card *card);
int o9505_build_ds0_view_entries(Box *box, Card *card);
int o9505_build_oh_entries(Box *box, Card *card);
// Mapper mode P.1.3.11.0: 0 read (1..3), 1 failed and reported; *mode 0 unless read.
int o9505_get_ds0_view_mode(Box *box, uint8_t *mode);
// The last port of a card: LS-Optical reads it from the device (1 or 4).
int o9505_get_ls_optical_ports(Box *box, Card *card);

// --- Active alarm summary -----------------------------------------------------------------
enum { CAAS_COLUMNS = 24, CAAS_TEXT_BYTES = 256 };
// The alarm count read from the device is taken up to this many rows; the
// rest is named in one line (each row is one blocking request).
enum { CAAS_MAX_ROWS = 1000 };
struct CaasSummaryRow {
    int32_t integers[CAAS_COLUMNS + 1];                 // columns 1, 4..20, 22, 24
    char texts[CAAS_COLUMNS + 1][CAAS_TEXT_BYTES];      // columns 2, 3, 21, 23
    uint32_t read_mask;                                 // bit c-1 for column c
};
int get_caas_state(Box *box, int *state);
int get_caas_summary(Box *box, int n, CaasSummaryRow *row);
// Slot 18: starts a collection, waits for it and writes one line per alarm
// through the UI's text sink into edit.
int o9505_get_alarm_summary(Box *box, UiWindow edit);
