// The shared operation slots and card-row functions of the SDH families:
// one entry each, which finds its family's description and calls the shared
// algorithm with it.
#include "backends/sdh/sdh_rows.h"

#include "core/card.h"
#include "core/family.h"
#include "core/models.h"

// Reached only through a bound model's operations or a family's own card
// rows, so the description is always there.
const SdhFamily *sdh_family_of_box(const Box *box) { return box->model->description->sdh; }
// The family comes from the card's own type row, not from the open model, so the card must already
// have its card_type set; nothing here checks for null.
const SdhFamily *sdh_family_of_row(const Card *card) { return card->card_type->family->sdh; }

// The slots from here to sdh_op_get_card_state hand the shared function's result back unchanged.
// The family lookup dereferences box before that function runs, so a null box must be stopped by
// the caller.
int sdh_op_rescan_cards(Box *box) { return sdh_rescan_cards(sdh_family_of_box(box), box); }
int sdh_op_get_controllers(Box *box) { return sdh_get_controllers(sdh_family_of_box(box), box); }
int sdh_op_clear_map(Box *box, int map) { return sdh_clear_map(sdh_family_of_box(box), box, map); }
int sdh_op_set_map_entries(Box *box, HsEntry *dst, HsEntry *src, CrossConnectType direction, uint8_t count)
{
    return sdh_set_map_entries(sdh_family_of_box(box), box, dst, src, direction, count);
}
int sdh_op_clear_map_entries(Box *box, HsEntry *first, uint8_t count)
{
    return sdh_clear_map_entries(sdh_family_of_box(box), box, first, count);
}
int sdh_op_set_sncp_map_entries(Box *box, HsEntry *dst, HsEntry *src, HsEntry *src2, uint8_t count)
{
    return sdh_set_sncp_map_entries(sdh_family_of_box(box), box, dst, src, src2, count);
}
int sdh_op_activate_map(Box *box) { return sdh_activate_map(sdh_family_of_box(box), box); }
const char *sdh_op_poll_file_transfer(Box *box, int *state, int *percent)
{
    return sdh_poll_file_transfer(sdh_family_of_box(box), box, state, percent);
}
int sdh_op_get_card_hardware_info(Box *box, uint8_t slot, char *buffer, int capacity)
{
    return sdh_get_card_hardware_info(sdh_family_of_box(box), box, slot, buffer, capacity);
}
int sdh_op_get_sync_status(Box *box, const char **text) { return sdh_get_sync_status(sdh_family_of_box(box), box, text); }
int sdh_op_get_card_state(Box *box, uint8_t slot, const char **text)
{
    return sdh_get_card_state(sdh_family_of_box(box), box, slot, text);
}

namespace {
// protected_row is 0 for the plain builders below and 1 for the _prtd and _msp ones. The PTN10G
// pair is named the other way round: its plain builder passes 1 and its _np one 0.
int build(Box *box, Card *card, SdhCardKind kind, int protected_row)
{
    return sdh_build_card(sdh_family_of_row(card), kind, protected_row, box, card);
}
// The table kind indexes both the shared column layouts and the family's xc_prefix, so the enum
// and both arrays must keep one order. The walk starts at e and goes on through e->next while the
// same answer covers those rows, so one call can fill several siblings. Both e and e->card must be
// set, because the family is looked up before the walker's own null check.
int read_row(Box *box, HsEntry *e, SdhXcTableKind table) { return sdh_read_xc(sdh_family_of_row(e->card), table, box, e); }
}  // namespace

int sdh_row_build_e1(Box *box, Card *c) { return build(box, c, SDH_CARD_E1, 0); }
int sdh_row_build_e1_prtd(Box *box, Card *c) { return build(box, c, SDH_CARD_E1, 1); }
int sdh_row_build_t1(Box *box, Card *c) { return build(box, c, SDH_CARD_T1, 0); }
int sdh_row_build_t1_prtd(Box *box, Card *c) { return build(box, c, SDH_CARD_T1, 1); }
int sdh_row_build_e3(Box *box, Card *c) { return build(box, c, SDH_CARD_E3, 0); }
int sdh_row_build_e3_prtd(Box *box, Card *c) { return build(box, c, SDH_CARD_E3, 1); }
int sdh_row_build_t3(Box *box, Card *c) { return build(box, c, SDH_CARD_T3, 0); }
int sdh_row_build_t3_prtd(Box *box, Card *c) { return build(box, c, SDH_CARD_T3, 1); }
int sdh_row_build_t3m13(Box *box, Card *c) { return build(box, c, SDH_CARD_T3M13, 0); }
int sdh_row_build_t3m13_prtd(Box *box, Card *c) { return build(box, c, SDH_CARD_T3M13, 1); }
int sdh_row_build_stm(Box *box, Card *c) { return build(box, c, SDH_CARD_STM, 0); }
int sdh_row_build_stm_msp(Box *box, Card *c) { return build(box, c, SDH_CARD_STM, 1); }
int sdh_row_build_fom7(Box *box, Card *c) { return build(box, c, SDH_CARD_FOM7, 0); }
int sdh_row_build_fom7_prtd(Box *box, Card *c) { return build(box, c, SDH_CARD_FOM7, 1); }
int sdh_row_build_xcu(Box *box, Card *c) { return build(box, c, SDH_CARD_XCU, 0); }
int sdh_row_build_b2g5(Box *box, Card *c) { return build(box, c, SDH_CARD_B2G5, 0); }
int sdh_row_build_b2g5_msp(Box *box, Card *c) { return build(box, c, SDH_CARD_B2G5, 1); }
int sdh_row_read_xcu_xc(Box *box, HsEntry *e) { return read_row(box, e, SDH_XC_XCU); }
// The PTN10G reader uses this table's columns with its own prefix, so a change to the STM layout
// reaches that card too.
int sdh_row_read_stm_xc(Box *box, HsEntry *e) { return read_row(box, e, SDH_XC_STM); }
// Rows are indexed by map, slot and port. For port 3 the GETNEXT asks from port 2, so row 3 comes
// next; for port 1 the last index is left out instead of sent as 0.
int sdh_row_read_e1_xc(Box *box, HsEntry *e) { return read_row(box, e, SDH_XC_E1); }
int sdh_row_read_t1_xc(Box *box, HsEntry *e) { return read_row(box, e, SDH_XC_T1); }
// ETH, E3, T3 and FOM7 share one shape, indexed by port and then sub, and the same column numbers;
// only the family's prefix tells their tables apart.
int sdh_row_read_eth_xc(Box *box, HsEntry *e) { return read_row(box, e, SDH_XC_ETH); }
int sdh_row_read_e3_xc(Box *box, HsEntry *e) { return read_row(box, e, SDH_XC_E3); }
int sdh_row_read_t3_xc(Box *box, HsEntry *e) { return read_row(box, e, SDH_XC_T3); }
int sdh_row_read_fom7_xc(Box *box, HsEntry *e) { return read_row(box, e, SDH_XC_FOM7); }
