// The O9400R family: its data tables (card types, power-supply texts,
// cross-connect result texts, transfer status texts, sync texts), its family
// description for the shared SDH library, and the entry points of its own.
// Free of net-snmp and windows.h.
#pragma once

#include "backends/sdh/sdh_rows.h"

enum { O9400_CARD_TYPE_ROWS = 27, O9400_XC_ERROR_ROWS = 18, O9400_TRANSFER_STATUS_ROWS = 8 };

extern const CardType o9400_card_types[O9400_CARD_TYPE_ROWS];
extern const char *const o9400_power_texts[9];
extern const CodeText o9400_xc_error_texts[O9400_XC_ERROR_ROWS];
// The controllers' sync words, shared with the O9500R.
extern const CodeText o9400_sync_texts[];
extern const CodeText o9400_transfer_status_texts[O9400_TRANSFER_STATUS_ROWS];
extern const SdhFamily o9400_family;

// FOM7 builders on this family's rules, for the tables that reuse them.
int o9400_build_fom7_entries(Box *box, Card *card);
int o9400_build_fom7_prtd_entries(Box *box, Card *card);
// Card hardware texts and the sync state on this family's rules, for the
// O9500R's operations.
int o9400_get_card_hardware_info(Box *box, uint8_t slot, char *buffer, int capacity);
int o9400_get_sync_status(Box *box, const char **text);

// The fillers the Z9400E-VIR16/-PTN and O9500R tables reuse unchanged.
int o9400_store_map(Box *box, int what);
int o9400_start_file_transfer(Box *box, uint32_t family_word, const char *server, const char *file_name,
                              uint8_t file_type, uint8_t slot);
int o9400_reset_system(Box *box, int kind);
int o9400_get_mainboard_firmware_info(Box *box, char *buffer, int capacity);
int o9400_get_card_firmware_info(Box *box, uint8_t slot, char *buffer, int capacity);
int o9400_get_working_controller(Box *box);
int o9400_get_redundant_controller(Box *box);
int o9400_get_ssh_enabled(Box *box, uint8_t *on);
int o9400_set_ssh_enabled(Box *box, uint8_t on);

// The Ethernet builders, shared by the Z9400E-VIR16/-PTN card table.
int o9400_build_eth_entries(Box *box, Card *card);
int o9400_build_eth_prtd_entries(Box *box, Card *card);

// The sub-builders other families and the card modules call.
int build_wan_entries(Box *box, HsEntry *wan);
int build_lo_path_entries(Box *box, Card *card, HsEntry *node);

// get_xc_parse of the O9400R (the O9500R walkers use it too).
int get_xc_parse(Box *box, HsEntry *entry, const variable_list *answer, int expected_len, int column_pos,
                 const uint8_t *columns);
