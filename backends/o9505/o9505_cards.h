// The R9500I-VOD family's cards: the card-type table o9505_card_types and
// the builders, probes, setters, expansions and reset senders of its
// DS1_View, its XCU and STM/OC line cards with their b2g5 variants, its
// 8GESW cards with their VCGs, and its PTN10G row. The trees are built by
// the shared SDH library on the builder-side description o9505_card_family
// (the PDH, XCU, STM/OC and b2g5 rows through the shared row builders); the family's scan, device
// operations and cross-connect readers (named in the table) live in
// o9505.h. Free of windows.h and net-snmp.
#pragma once

#include "backends/sdh/sdh.h"

enum { O9505_CARD_TYPE_ROWS = 86 };
extern const CardType o9505_card_types[O9505_CARD_TYPE_ROWS];

// The builders' description of the family (checked popups, bare port nodes, VC4-4C, one-port
// VERTP rows, the XCU table P.1.2.5.1 with its grouping); its nodes'
// handlers are the SDH configuration layer's, found by kind.
extern const SdhFamily o9505_card_family;

// --- DS1_View --------------------------------------------------------------------
// The DS1_View by the mapper mode: 1 or 3 21 VT2/TU12 leaves, 2 28
// VT1.5/TU11 leaves; 1 for any other mode or a failed read.
int o9505_build_ds1_view_entries(Box *box, Card *card);
// The DS1_View leaves of a mapper mode (0 built, 1 no such mode, with
// nothing shown: the caller decides what the user is told).
int o9505_build_ds1_view_leaves(Box *box, Card *card, int mode);

// --- XCU and STM/OC line cards ------------------------------------------------
void Get_XCU_Grouping(Box *box, int *g1, int *g2, int *g3);
int o9505_probe_xcu_granularity(Box *box, uint8_t slot, uint8_t port, uint8_t aug, uint8_t *ho, uint8_t *lo1,
                                uint8_t *lo2, uint8_t *lo3);
int o9505_probe_b2g5_granularity(Box *box, uint8_t slot, uint8_t port, uint8_t aug, uint8_t *ho, uint8_t *lo1,
                                 uint8_t *lo2, uint8_t *lo3);
// SET of columns 4..7 of the node's position, then its subtree rebuilt.
int o9505_set_xcu_granularity(Box *box, HsEntry *aug, uint8_t ho, uint8_t lo1, uint8_t lo2, uint8_t lo3);
int o9505_set_b155_granularity(Box *box, HsEntry *aug, uint8_t ho, uint8_t lo1, uint8_t lo2, uint8_t lo3);
int o9505_set_b2g5_granularity(Box *box, HsEntry *aug, uint8_t ho, uint8_t lo1, uint8_t lo2, uint8_t lo3);
void o9505_build_xcu_aug_entries(Box *box, Card *card, HsEntry *aug, uint8_t lo1, uint8_t lo2, uint8_t lo3);
void o9505_build_b155_aug_entries(Box *box, Card *card, HsEntry *aug, uint8_t lo1, uint8_t lo2, uint8_t lo3);
void o9505_build_b2g5_aug_entries(Box *box, Card *card, HsEntry *aug, uint8_t lo1, uint8_t lo2, uint8_t lo3);
// P.10.16.1.2.s = 3 cold, 2 warm.
int reset_b2g5_card(Box *box, int slot, int cold);

// --- 8GESW cards ---------------------------------------------------------------
int o9505_build_gesw8_entries(Box *box, Card *card);
int o9505_build_gesw8_prtd_entries(Box *box, Card *card);
// Reads the VCG's member type (P.13.3.1.3.s.v), sets the node's type and
// builds its members; a failed read or a type outside 1..5 is reported and
// leaves the VCG without members (type 0). Always 0.
int o9505_build_vcg_members(Box *box, HsEntry *vcg);
// The VCG count of a card mode (1: 4, 2: 48, 4: 8, 5: 4), 0 for any other.
int o9505_gesw8_vcg_count(int mode);
// The members of a VCG of member type 1..5 on a card of type code (0 else).
int o9505_gesw8_member_count(unsigned code, int member_type);
// P.13.11.1.2.s = 2 whatever the cold flag.
int reset_gesw8_card(Box *box, int slot, int cold);

// The VCG settings of dialog 253: member type (column 3), LCAS (4),
// encapsulation (5) and profile (6).
struct VcgSettings {
    int32_t granularity, lcas, encapsulation, profile;
};
// Columns 3..6 of a VCG's row (get_config_columns, "ge8eosCard"): 0 or 1.
int o9505_get_vcg_settings(Box *box, const HsEntry *vcg, VcgSettings *out);
// The first and last VCG numbers of the card of a VCG node.
void o9505_vcg_range(const HsEntry *vcg, int *first, int *last);
// The dialog's OK: from..to within the card's VCGs (else 1 after the range
// message, nothing written); then for every VCG node in the range, in list
// order, its columns read again and only the differing columns 3..5
// written, its members rebuilt when column 3 changed. The first failure
// ends the loop after "Failure applying settings to %s.  Aborting." (2).
// Before anything is written every VCG of the range is tested with
// unmapped (when given): a VCG with a mapped member stops it all (3, after
// its message, nothing written). 0 when all were done.
int o9505_apply_vcg_settings(Box *box, HsEntry *vcg, int from, int to, const VcgSettings *wanted,
                             int (*unmapped)(HsEntry *first));
