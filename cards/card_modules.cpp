// Helpers the card modules share: the family's rules, the port entries of the
// card builders, a dialog row read outside its dialog, and the number texts
// that read empty as 0.
#include "cards/card_modules.h"

#include <cstdio>

#include "core/box.h"
#include "core/family.h"
#include "core/models.h"
#include "core/snmp_access.h"
#include "cards/card_framework.h"

// Supplies the steps card modules share between the entry tree, the dialogs and the device. The
// family lookup picks the rule set, and the row readers wrap a card or entry in a temporary
// context so a dialog's table can be read without its window. A mode change runs as read, compare,
// SET and rebuild. Requests take their address from box->oid, so the OID has to be written there
// just before the request that uses it.
const FamilyDesc *card_family(const Box *box)
{
    return box && box->model ? box->model->description : nullptr;
}

// Without an open model the answer is 0, so callers use the ordinary branches and columns.
int card_o9500_io_rules(const Box *box)
{
    const FamilyDesc *f = card_family(box);
    return f && f->o9500_io_cards;
}

HsEntry *add_card_port_entry(Card *card, int port, const char *label_format, int label_number, EntryPopup popup,
                             int popup_unchecked)
{
    HsEntry *entry = NewHsEntry(card, nullptr);
    if (!entry)
        return nullptr;
    set_hs_label(entry, label_format, label_number);
    // Unit and port form the slot.port index that card_table_index later takes from this entry
    // under INDEX_ENTRY_PORT.
    entry->slot = card->unit;
    entry->port = static_cast<uint8_t>(port);
    entry->popup = popup;
    entry->popup_unchecked = popup_unchecked;
    return entry;
}

int read_dialog_row_of_entry(Box *box, const ColumnDialog *dialog, HsEntry *entry, int32_t *values)
{
    // Everything but the entry stays zero, so the title is null and no column value is preset.
    PortDialogContext context = {};
    context.entry = entry;
    ColumnDialogRun run = column_dialog_port_run(dialog, box, &context);
    return column_dialog_read(&run, 0, values);
}

int read_dialog_row_of_card(Box *box, const ColumnDialog *dialog, Card *card, int32_t *values)
{
    CardDialogContext context = {};
    context.card = card;
    ColumnDialogRun run = column_dialog_card_run(dialog, box, &context);
    return column_dialog_read(&run, 0, values);
}

static int blank_text(const char *text)
{
    while (*text == ' ')
        ++text;
    return *text == 0;
}

static int parse_or_empty(int (*parse)(const char *, int32_t, int32_t, int32_t *), const char *text, int32_t min,
                          int32_t max, int32_t *value)
{
    // For blank text 0 must itself be in range: blanks pass with 0..255 but are refused with
    // 1..255, leaving *value as it was.
    if (!blank_text(text))
        return parse(text, min, max, value);
    if (min > 0 || max < 0)
        return 1;
    *value = 0;
    return 0;
}

int parse_decimal_or_empty(const char *text, int32_t min, int32_t max, int32_t *value)
{
    return parse_or_empty(parse_decimal_text, text, min, max, value);
}

int parse_hex_or_empty(const char *text, int32_t min, int32_t max, int32_t *value)
{
    return parse_or_empty(parse_hex_text, text, min, max, value);
}

int parse_signed_hex_or_empty(const char *text, int32_t min, int32_t max, int32_t *value)
{
    return parse_or_empty(parse_signed_hex_text, text, min, max, value);
}

int get_card_int_object(Box *box, int length, int32_t *value, const char *advice)
{
    int size = sizeof *value;
    // A length of 0 means there is no OID to ask for; no request goes out, yet the failure is
    // reported like a failed GET.
    SnmpResult result = length ? my_snmp_get(box->get_session, box->oid, length, SNMP_TYPE_INTEGER, value, &size)
                               : SNMP_RESULT_BAD_TYPE;
    if (result) {
        show_snmp_error(box, result, "reading configuration", advice);
        return 1;
    }
    return 0;
}

int get_card_mode(Box *box, Card *card, int (*object)(Box *box, const Card *card), int32_t *mode)
{
    int32_t value = 1;
    int failed = get_card_int_object(box, object(box, card), &value, "Rescan device");
    *mode = failed ? 1 : value;
    return failed;
}

int set_card_mode(Box *box, Card *card, int (*object)(Box *box, const Card *card), int32_t mode)
{
    int32_t device_mode = 1;
    // Reading first means a failed read ends here with neither SET nor rebuild, and an unchanged
    // mode keeps the existing entries.
    if (get_card_mode(box, card, object, &device_mode))
        return 1;
    if (device_mode == mode)
        return 0;
    int length = object(box, card);
    SnmpResult result = length ? my_snmp_set_int(box->set_session, box->oid, length, mode) : SNMP_RESULT_BAD_TYPE;
    if (result) {
        show_snmp_error(box, result, "setting configuration", "Retry Operation");
        return 1;
    }
    // A rebuild whose own read fails has reported it and leaves the card
    // without entries until a rescan.
    rebuild_card_entries(box, card);
    return 0;
}

void dialog_text(const DialogView *view, int ctrl, char *buffer, int size)
{
    if (size <= 0)
        return;
    // Emptied before the call and terminated after it, so the caller gets a string even when the
    // callback is null or fills the whole buffer.
    buffer[0] = 0;
    if (view->get_text)
        view->get_text(view->handle, ctrl, buffer, size);
    buffer[size - 1] = 0;
}

int take_and_write(ColumnDialogRun *run, const DialogView *view,
                   void (*write)(ColumnDialogRun *run, const int32_t *new_values))
{
    int32_t new_values[CARD_COLUMN_VALUES];
    if (column_dialog_take(run, view, new_values))
        return DIALOG_STAY_OPEN;
    begin_wait_cursor();
    write(run, new_values);
    end_wait_cursor();
    return 1;
}
