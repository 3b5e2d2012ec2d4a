// What every card module shares: the generic endpoint builders, the tree
// rebuilds after a mode or framing change, the dialog parameter records, the
// addressing of card tables below the device's own OID, the gain-text check
// and the table-driven card reset senders.
// Free of windows.h and net-snmp.
#pragma once

#include <cstdint>

#include "core/card.h"

struct Box;

// --- Dialog parameter records --------------------------------------------------

// Card-table columns 1..32 by column number; index 0 is not used.
const int CARD_COLUMN_VALUES = 33;

// Built by a card popup on its stack and handed to the card dialog.
struct CardDialogContext {
    int32_t values[CARD_COLUMN_VALUES];
    const char *slot_name;  // the model's slot name of Card.position; appended to the caption
    Card *card;
    int32_t mib_group;      // set only by the SDH card popups
};

// Built by a port (endpoint) popup on its stack and handed to the port dialog.
struct PortDialogContext {
    int32_t values[CARD_COLUMN_VALUES];
    const char *title;      // slot name and the labels down to the entry; appended to the caption
    HsEntry *entry;
    int32_t mib_group;
};

// --- Generic builders (CardType.builder contract) ------------------------------

// "ts%02d" entries first_ts..last_ts directly under the card.
int build_timeslot_entries(Box *box, Card *card);
// "Port-%02d" entries first_port..last_port without children, each with the
// port popup its card code selects.
int build_port_entries(Box *box, Card *card);
// "ts%02d" entries under port from ts0 (ts0_usable, type 101) or ts1 (type 0)
// through last_ts. 0, or 1 after the allocation message.
int add_timeslot_entries(HsEntry *port, int ts0_usable, int last_ts);

// The port popup build_port_entries installs for a common card code (the
// row's code minus the model's card-code base); null: none.
EntryPopup port_popup_for_code(unsigned common_code);

// After a card-level mode decided the card's ports or timeslots: frees the
// whole tree and runs the card type's builder again (its result).
int rebuild_card_entries(Box *box, Card *card);
// After a framing change: frees the port's children, sets its child count to
// 0 and adds the timeslots again under the new ts0 rule.
int rebuild_port_timeslots(HsEntry *port, int ts0_usable, int last_ts);
// The same for a card whose timeslots hang directly under the card.
int rebuild_card_timeslots(Card *card, int ts0_usable, int last_ts);

// --- Card tables in the device MIB: P.b.t.1.c.i --------------------------------

enum TableIndexRule {
    INDEX_CARD_SLOT = 0,   // i = Card.slot
    INDEX_ENTRY_PORT = 1,  // i = HsEntry.slot . HsEntry.port
    INDEX_GIVEN = 2,       // i as the caller gives it
};

struct CardTable {
    uint32_t branch;         // the module's branch number
    uint32_t add_code_base;  // 1: the branch moves by DeviceModel.card_code_base
    uint32_t table[4];       // the table's sub-identifiers ...
    int table_len;           // ... how many (the entry sub-identifier 1 follows)
    int index_rule;          // TableIndexRule
    uint32_t extra[3];       // further indexes after the rule's
    int extra_len;
    uint32_t branch_on_o9500;  // nonzero: the branch on O9500R and R9500I-VOD instead
};

// The branch of a card table on the open model.
uint32_t card_table_branch(const Box *box, const CardTable *table);
// Writes P.b.t.1.0.i into box->oid (column 0 standing for the column) and
// returns the length, 0 when it does not fit; *column_index is where the
// column goes. index holds the rule's indexes (slot, or slot and port),
// the table's extra indexes follow them.
int card_table_oid(Box *box, const CardTable *table, const unsigned long *index, int index_len,
                   int *column_index);
// The rule's indexes for a card or an entry: 1 or 2 of them written to index.
int card_table_index(const CardTable *table, const Card *card, const HsEntry *entry, unsigned long *index);

// --- Reset senders (CardType.reset contract) -----------------------------------

enum ResetColumnRule {
    RESET_COLUMN_FIXED = 0,
    RESET_COLUMN_6_ON_O9500 = 1,  // 6 on O9500R and R9500I-VOD, 5 elsewhere
    RESET_COLUMN_2_ON_R9505 = 2,  // 2 on R9500I-VOD, 3 elsewhere
};

// One reset object: P.(branch[+base]).table.1.column.s[.extra], := value.
struct CardResetRow {
    uint32_t branch;
    uint32_t add_code_base;
    uint32_t branch_on_o9500;  // nonzero: the branch on O9500R and R9500I-VOD instead
    uint32_t table;
    uint32_t column;           // for RESET_COLUMN_FIXED
    int column_rule;
    uint32_t extra_index;      // nonzero: appended behind the slot
    int32_t value;
};

// One SET of the row's object on the SET session; a failure is reported
// ("sending reset command", " ") and gives 1. The cold flag never changes
// the request.
int send_card_reset(Box *box, const CardResetRow *row, int slot);
// The object a row addresses on the open model, written into box->oid.
int card_reset_oid(Box *box, const CardResetRow *row, int slot);

int reset_me1_card(Box *box, int slot, int cold);
int reset_mt1_card(Box *box, int slot, int cold);
int reset_v35a_card(Box *box, int slot, int cold);
int reset_x50_card(Box *box, int slot, int cold);
int reset_em_card(Box *box, int slot, int cold);
int reset_fxs_card(Box *box, int slot, int cold);
int reset_fxo_card(Box *box, int slot, int cold);
int reset_qe1_card(Box *box, int slot, int cold);
int reset_qt1_card(Box *box, int slot, int cold);
int reset_mqe1_card(Box *box, int slot, int cold);
int reset_gshdsl2_card(Box *box, int slot, int cold);
int reset_gshdsl4_card(Box *box, int slot, int cold);
int reset_rtr_a_card(Box *box, int slot, int cold);
int reset_rtb8_card(Box *box, int slot, int cold);
int reset_tri_e1_card(Box *box, int slot, int cold);
int reset_tri_t1_card(Box *box, int slot, int cold);
int reset_tdmoe_card(Box *box, int slot, int cold);
int reset_dbra_card(Box *box, int slot, int cold);
int reset_eca_card(Box *box, int slot, int cold);
int reset_abra_card(Box *box, int slot, int cold);

// --- Text checks of the card dialogs -------------------------------------------

// Gain syntax: optional blanks, a sign or digit, then digits and at most one
// '.'. 0 valid, 1 invalid.
int check_gain_text(const char *text);
// A decimal integer (optional blanks and sign) within min..max: 0 and *value,
// or 1.
int parse_decimal_text(const char *text, int32_t min, int32_t max, int32_t *value);
// A hexadecimal number followed by nothing or a blank, within min..max.
int parse_hex_text(const char *text, int32_t min, int32_t max, int32_t *value);
// The same with an optional sign before the digits.
int parse_signed_hex_text(const char *text, int32_t min, int32_t max, int32_t *value);
