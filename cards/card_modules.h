// What the card modules of the T1/E1, TDMoE, ECA/ABRA and 6UDTEA cards
// share on top of the framework: column masks, the control numbering of
// their dialog templates, the port entries their builders make and the
// model tests their dialogs need.
// Free of windows.h and net-snmp.
#pragma once

#include <cstdint>

#include "cards/card_dialog.h"

struct Box;
struct FamilyDesc;

constexpr uint32_t column_bit(int column)
{
    return 1u << (column - 1);
}

constexpr uint32_t column_range(int first, int last)
{
    uint32_t mask = 0;
    for (int c = first; c <= last; ++c)
        mask |= column_bit(c);
    return mask;
}

// Controls of the column dialogs whose identifiers the card modules choose:
// the radio button of value v of column c, and the text or edit of column c
// (resources/cards_ids.h lists the same numbering).
constexpr int card_radio_id(int column, int value)
{
    return 1100 + column * 10 + value;
}
constexpr int card_text_id(int column)
{
    return 1400 + column;
}

// The open device's family description, or null.
const FamilyDesc *card_family(const Box *box);
// 1 where the family's I/O cards follow the O9500R's rules (card tables
// under their own branch, the O9500R's dialog layouts).
int card_o9500_io_rules(const Box *box);

// A "Port-%02d" entry (or the label format given) at the end of
// card->entries: slot Card.unit, the port byte, the popup and
// popup_unchecked; every other byte 0 but the peer slot bytes (100). Null
// after the allocation message.
HsEntry *add_card_port_entry(Card *card, int port, const char *label_format, int label_number, EntryPopup popup,
                             int popup_unchecked);

// The masked read of a dialog's row for an entry (builders read a port as
// its dialog would) or for a card: 0, or 1 after the failure was reported.
int read_dialog_row_of_entry(Box *box, const ColumnDialog *dialog, HsEntry *entry, int32_t *values);
int read_dialog_row_of_card(Box *box, const ColumnDialog *dialog, Card *card, int32_t *values);

// A number text of the Idle and SNCP Delay fields: blanks only read as 0,
// otherwise as parse_decimal_text / parse_hex_text.
int parse_decimal_or_empty(const char *text, int32_t min, int32_t max, int32_t *value);
int parse_hex_or_empty(const char *text, int32_t min, int32_t max, int32_t *value);
// The 1FOM idle code: a sign may come before the digits.
int parse_signed_hex_or_empty(const char *text, int32_t min, int32_t max, int32_t *value);

// One GET of the INTEGER object whose OID (length) is in box->oid; a
// failure is reported ("reading configuration", advice) and gives 1.
int get_card_int_object(Box *box, int length, int32_t *value, const char *advice);
// A card-level mode that decides the card's entries (TDMoE transport mode,
// 6UDTEA card mode), object(box, card) writing its OID into box->oid: read
// ("Rescan device" on failure, *mode then 1), or set when it differs and
// rebuild the card. 0, or 1 after a reported failure.
int get_card_mode(Box *box, Card *card, int (*object)(Box *box, const Card *card), int32_t *mode);
int set_card_mode(Box *box, Card *card, int (*object)(Box *box, const Card *card), int32_t mode);

// An OK of a dialog whose values go to a writer of its own: take the
// controls (DIALOG_STAY_OPEN after a check's message), then write under the
// wait cursor; 1 whatever the writer's result.
int take_and_write(ColumnDialogRun *run, const DialogView *view,
                   void (*write)(ColumnDialogRun *run, const int32_t *new_values));

// The text of a control read into buffer (empty when the view has none).
void dialog_text(const DialogView *view, int ctrl, char *buffer, int size);
