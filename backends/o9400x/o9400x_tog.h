// The TOG card of the Z9400E-VIR16 and D9400U-ZOZ (rows TOG-NP 46 and
// TOG-PRTD 47): its endpoint tree of up to four HO positions, the
// granularity probe and setters that reshape it, the cross-connect reader
// and the reset sender. All its objects lie under the fixed branch 10.
// Free of net-snmp and windows.h.
#pragma once

#include <cstdint>

#include "core/card.h"

struct Box;

enum { TOG_POSITIONS = 4 };

int build_tog_entries(Box *box, Card *card);
// Builds nothing on an even Card.slot: the pair is built once, on its odd slot.
int build_tog_prtd_entries(Box *box, Card *card);

// One GET of P.10.2.1.{3..6}.s.pos: HO and three LO granularities (all 0
// first). A position that does not exist (noSuchName) gives 0 with zeros;
// other failures are reported and give 1.
int tog_granularity_probe(Box *box, int slot, int position, uint8_t *ho, uint8_t lo[3]);
// One SET of the four columns of the node's position; on success the
// node's subtree is built again from the given values (0), else the
// failure is reported and the tree stays (1).
int set_tog_granularity(Box *box, HsEntry *node, uint8_t ho, const uint8_t lo[3]);
// One SET of column au + 3 of the AU3/TUG3 node's position; on success its
// leaves are built again (0), else reported and unchanged (1).
int set_tog_lo_granularity(Box *box, HsEntry *node, uint8_t lo);
// The subtree of an HO node (VC4 leaf or three AU3/AU4 nodes) and the
// leaves of an AU3/TUG3 node by its type.
int build_tog_aug_entries(Box *box, Card *card, HsEntry *node, const uint8_t lo[3]);
int build_tog_lo_entries(Box *box, Card *card, HsEntry *node);

// The HO nodes of a card in tree order (at most TOG_POSITIONS): how many.
int tog_ho_nodes(Card *card, HsEntry **nodes);

// The card type's cross-connect reader over P.10.11.1.
int read_tog_xc(Box *box, HsEntry *first);
// P.10.14.1.2.s := 2 for warm and cold resets alike.
int reset_tog_card(Box *box, int slot, int cold);
