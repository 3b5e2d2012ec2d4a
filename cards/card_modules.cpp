// Helpers the card modules share: the model test, the port entries of the
// card builders, a dialog row read outside its dialog, and the number texts
// that read empty as 0.
#include "cards/card_modules.h"

#include <cstdio>

#include "core/box.h"
#include "core/models.h"

int card_model_o9500_family(const Box *box)
{
    return box && box->model && (box->model->id == 9500 || box->model->id == 9505);
}

HsEntry *add_card_port_entry(Card *card, int port, const char *label_format, int label_number, EntryPopup popup,
                             int popup_unchecked)
{
    HsEntry *entry = NewHsEntry(card, nullptr);
    if (!entry)
        return nullptr;
    set_hs_label(entry, label_format, label_number);
    entry->slot = card->unit;
    entry->port = static_cast<uint8_t>(port);
    entry->popup = popup;
    entry->popup_unchecked = popup_unchecked;
    return entry;
}

int read_dialog_row_of_entry(Box *box, const ColumnDialog *dialog, HsEntry *entry, int32_t *values)
{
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

int parse_decimal_or_empty(const char *text, int32_t min, int32_t max, int32_t *value)
{
    if (blank_text(text)) {
        if (min > 0 || max < 0)
            return 1;
        *value = 0;
        return 0;
    }
    return parse_decimal_text(text, min, max, value);
}

int parse_hex_or_empty(const char *text, int32_t min, int32_t max, int32_t *value)
{
    if (blank_text(text)) {
        if (min > 0 || max < 0)
            return 1;
        *value = 0;
        return 0;
    }
    return parse_hex_text(text, min, max, value);
}

void dialog_text(const DialogView *view, int ctrl, char *buffer, int size)
{
    if (size <= 0)
        return;
    buffer[0] = 0;
    if (view->get_text)
        view->get_text(view->handle, ctrl, buffer, size);
    buffer[size - 1] = 0;
}
