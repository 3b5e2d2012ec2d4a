// The operation slots and card-row functions that every family of the
// shared SDH library fills with the same entry: each finds the family's
// description through the Box's model or the card's row, so a family's
// table names these directly and carries no forwarders of its own.
#pragma once

#include "backends/sdh/sdh.h"
#include "core/box.h"

// The description of the open model's family, and of the family whose
// table holds the card's row.
const SdhFamily *sdh_family_of_box(const Box *box);
const SdhFamily *sdh_family_of_row(const Card *card);

// --- DeviceOps slots ------------------------------------------------------------
int sdh_op_rescan_cards(Box *box);
int sdh_op_get_controllers(Box *box);
int sdh_op_clear_map(Box *box, int map);
int sdh_op_set_map_entries(Box *box, HsEntry *dst, HsEntry *src, CrossConnectType direction, uint8_t count);
int sdh_op_clear_map_entries(Box *box, HsEntry *first, uint8_t count);
int sdh_op_set_sncp_map_entries(Box *box, HsEntry *dst, HsEntry *src, HsEntry *src2, uint8_t count);
int sdh_op_activate_map(Box *box);
const char *sdh_op_poll_file_transfer(Box *box, int *state, int *percent);
int sdh_op_get_card_hardware_info(Box *box, uint8_t slot, char *buffer, int capacity);
int sdh_op_get_sync_status(Box *box, const char **text);
int sdh_op_get_card_state(Box *box, uint8_t slot, const char **text);

// --- Card-type rows: builders (the _prtd and _msp ones build a protected
// pair) and cross-connect readers ---------------------------------------------
int sdh_row_build_e1(Box *box, Card *card);
int sdh_row_build_e1_prtd(Box *box, Card *card);
int sdh_row_build_t1(Box *box, Card *card);
int sdh_row_build_t1_prtd(Box *box, Card *card);
int sdh_row_build_e3(Box *box, Card *card);
int sdh_row_build_e3_prtd(Box *box, Card *card);
int sdh_row_build_t3(Box *box, Card *card);
int sdh_row_build_t3_prtd(Box *box, Card *card);
int sdh_row_build_t3m13(Box *box, Card *card);
int sdh_row_build_t3m13_prtd(Box *box, Card *card);
int sdh_row_build_stm(Box *box, Card *card);
int sdh_row_build_stm_msp(Box *box, Card *card);
int sdh_row_build_fom7(Box *box, Card *card);
int sdh_row_build_fom7_prtd(Box *box, Card *card);
int sdh_row_build_xcu(Box *box, Card *card);
int sdh_row_build_b2g5(Box *box, Card *card);
int sdh_row_build_b2g5_msp(Box *box, Card *card);
int sdh_row_read_xcu_xc(Box *box, HsEntry *first_unread);
int sdh_row_read_stm_xc(Box *box, HsEntry *first_unread);
int sdh_row_read_e1_xc(Box *box, HsEntry *first_unread);
int sdh_row_read_t1_xc(Box *box, HsEntry *first_unread);
int sdh_row_read_eth_xc(Box *box, HsEntry *first_unread);
int sdh_row_read_e3_xc(Box *box, HsEntry *first_unread);
int sdh_row_read_t3_xc(Box *box, HsEntry *first_unread);
int sdh_row_read_fom7_xc(Box *box, HsEntry *first_unread);
