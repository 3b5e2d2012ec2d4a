// The column-dialog and range engines and the card and port popups: the
// rules every card dialog follows, kept in one place and driven by each
// dialog's table.
#include "cards/card_dialog.h"

#include <cstdio>
#include <cstring>

#include "core/box.h"
#include "core/snmp_access.h"

// --- Engine I/O ------------------------------------------------------------------

static const ColumnIo access_layer_io = {get_config_columns, set_config_columns};
// Column reads and writes of the engine go through this pointer, which is never null:
// set_column_io puts the access layer back when given null.
static const ColumnIo *current_io = &access_layer_io;

const ColumnIo *column_io()
{
    return current_io;
}

// Keeps the pointer and makes no copy, so the table passed in must outlive its use here.
void set_column_io(const ColumnIo *io)
{
    current_io = io ? io : &access_layer_io;
}

// --- Records and addressing ------------------------------------------------------

ColumnDialogRun column_dialog_card_run(const ColumnDialog *dialog, Box *box, CardDialogContext *context)
{
    ColumnDialogRun run = {};
    run.dialog = dialog;
    run.box = box;
    run.values = context->values;
    run.caption_suffix = context->slot_name;
    run.card = context->card;
    // The run only borrows the context, which must therefore live as long as the run.
    run.context = context;
    return run;
}

// As the card run, but addressed by an entry. The card is taken from that entry, and both are null
// when the context has none.
ColumnDialogRun column_dialog_port_run(const ColumnDialog *dialog, Box *box, PortDialogContext *context)
{
    ColumnDialogRun run = {};
    run.dialog = dialog;
    run.box = box;
    run.values = context->values;
    run.caption_suffix = context->title;
    run.entry = context->entry;
    run.card = context->entry ? context->entry->card : nullptr;
    run.context = context;
    return run;
}

// An empty caption gives the suffix alone, while a null caption still gets the separator: "" with
// "Port-01" gives "Port-01", null gives " - Port-01".
void format_dialog_caption(char *out, int size, const char *caption, const char *suffix)
{
    // Captions hold at most 99 characters; longer text is cut.
    char text[100];
    if (caption && !caption[0])
        snprintf(text, sizeof(text), "%s", suffix ? suffix : "");
    else
        snprintf(text, sizeof(text), "%s - %s", caption ? caption : "", suffix ? suffix : "");
    snprintf(out, static_cast<size_t>(size), "%s", text);
}

// Leaves the row's OID for the caller to use through run->box and returns its length, or 0 when
// the row cannot be addressed. Unit 0 stands for the dialog's own row; a positive unit names
// another one, as a range does.
int column_dialog_oid(ColumnDialogRun *run, int unit, int *column_index)
{
    const CardTable *table = &run->dialog->table;
    unsigned long index[8];
    int n = 0;
    if (run->dialog->row_index) {
        n = run->dialog->row_index(run, unit, index);
        // Only one to four index parts are accepted; any other count makes the row unaddressable.
        if (n <= 0 || n > 4)
            return 0;
    } else {
        n = card_table_index(table, run->card, run->entry, index);
        // The range's unit takes the place of the second index part: {3, 1} with unit 5 addresses
        // {3, 5}. Tables with another index rule ignore the unit here and need row_index to follow
        // a range.
        if (unit > 0 && table->index_rule == INDEX_ENTRY_PORT && n == 2)
            index[1] = static_cast<unsigned long>(unit);
    }
    return card_table_oid(run->box, table, index, n, column_index);
}

// A row that cannot be addressed is reported as the read would be.
int column_dialog_read(ColumnDialogRun *run, int unit, int32_t *values)
{
    int column_index = 0;
    int length = column_dialog_oid(run, unit, &column_index);
    if (!length) {
        show_error("get %s config, device did not return all parameters", run->dialog->reader_name);
        return 1;
    }
    return column_io()->read(run->box, length, column_index, run->dialog->read_mask, values,
                             run->dialog->reader_name);
}

// An unaddressable row fails without a message here, because the engine reads the same unit first
// and that read has already reported it.
int column_dialog_write(ColumnDialogRun *run, int unit, const int32_t *new_values, const int32_t *device_values)
{
    int column_index = 0;
    int length = column_dialog_oid(run, unit, &column_index);
    if (!length)
        return 1;
    return column_io()->write(run->box, length, column_index, run->dialog->write_mask, new_values,
                              device_values);
}

// --- Controls ------------------------------------------------------------------------

static int choice_index(const ColumnBinding *binding, int32_t value)
{
    // The first choice with the value wins; -1 means the value is not among the choices.
    for (int i = 0; i < binding->choice_count; ++i)
        if (binding->choices[i].value == value)
            return i;
    return -1;
}

// Puts the clicked entry's own number in both edits, so that OK without touching them applies to
// that unit alone. Port 5 shows as "05" in both.
static void range_start_text(ColumnDialogRun *run, const DialogView *view)
{
    const RangeSpec *range = run->dialog->range;
    if (!range || !run->entry)
        return;
    int unit = range->unit == RANGE_TSI ? run->entry->channel : run->entry->port;
    char text[16];
    snprintf(text, sizeof(text), "%02d", unit);
    view->set_text(view->handle, range->from_ctrl, text);
    view->set_text(view->handle, range->through_ctrl, text);
}

// Fills the controls from run->values. The order matters: update_controls runs last, so it finds
// the controls and the range edits already filled.
void column_dialog_show(ColumnDialogRun *run, const DialogView *view)
{
    const ColumnDialog *dialog = run->dialog;
    for (int b = 0; b < dialog->binding_count; ++b) {
        const ColumnBinding *binding = &dialog->bindings[b];
        int32_t value = run->values[binding->column];
        char text[64];
        switch (binding->kind) {
        case BIND_RADIO:
            // Every button is set or cleared, so a value outside the choices leaves the whole
            // group unchecked, and column_dialog_take then keeps that value.
            for (int i = 0; i < binding->choice_count; ++i)
                view->set_check(view->handle, binding->choices[i].ctrl, binding->choices[i].value == value);
            break;
        case BIND_CHECK:
            view->set_check(view->handle, binding->ctrl, value == binding->on_value);
            break;
        case BIND_LIST:
            // The list must be filled before an entry in it can be selected.
            view->fill_list(view->handle, binding->ctrl, binding->choices, binding->choice_count);
            view->set_list_index(view->handle, binding->ctrl, choice_index(binding, value));
            break;
        case BIND_DISPLAY: {
            // A value without a choice text is shown as a number, so an unexpected reading stays
            // visible.
            int i = choice_index(binding, value);
            if (i >= 0)
                snprintf(text, sizeof(text), "%s", binding->choices[i].text);
            else
                snprintf(text, sizeof(text), binding->format ? binding->format : "%d", value);
            view->set_text(view->handle, binding->ctrl, text);
            break;
        }
        case BIND_DECIMAL:
            snprintf(text, sizeof(text), binding->format ? binding->format : "%d", value);
            view->set_text(view->handle, binding->ctrl, text);
            break;
        case BIND_HEX:
            snprintf(text, sizeof(text), binding->format ? binding->format : "%02X", static_cast<unsigned>(value));
            view->set_text(view->handle, binding->ctrl, text);
            break;
        default:
            break;
        }
    }
    range_start_text(run, view);
    if (dialog->update_controls)
        dialog->update_controls(run, view);
}

// Collects the controls into new_values, which must hold CARD_COLUMN_VALUES elements, and leaves
// run->values alone. Returns 1 when a field or the validate hook refuses, and the contents of
// new_values are then not to be used.
int column_dialog_take(ColumnDialogRun *run, const DialogView *view, int32_t *new_values)
{
    const ColumnDialog *dialog = run->dialog;
    // Starting from the values read lets columns without a control pass through unchanged.
    memcpy(new_values, run->values, sizeof(int32_t) * CARD_COLUMN_VALUES);
    for (int b = 0; b < dialog->binding_count; ++b) {
        const ColumnBinding *binding = &dialog->bindings[b];
        int32_t *value = &new_values[binding->column];
        char text[64];
        switch (binding->kind) {
        case BIND_RADIO:
            // Nothing checked keeps the value read.
            for (int i = 0; i < binding->choice_count; ++i)
                if (view->get_check(view->handle, binding->choices[i].ctrl)) {
                    *value = binding->choices[i].value;
                    break;
                }
            break;
        // A check box knows two states only: with on 1 and off 2, a reading of 0 shows unchecked
        // and comes back as 2.
        case BIND_CHECK:
            *value = view->get_check(view->handle, binding->ctrl) ? binding->on_value : binding->off_value;
            break;
        case BIND_LIST: {
            // No selection, as after showing a value outside the choices, keeps the value read.
            int i = view->get_list_index(view->handle, binding->ctrl);
            if (i >= 0 && i < binding->choice_count)
                *value = binding->choices[i].value;
            break;
        }
        case BIND_DECIMAL:
        case BIND_HEX: {
            // Gives the parser an empty string if the view writes nothing.
            text[0] = 0;
            view->get_text(view->handle, binding->ctrl, text, sizeof(text));
            int bad = binding->kind == BIND_DECIMAL ? parse_decimal_text(text, binding->min, binding->max, value)
                                                    : parse_hex_text(text, binding->min, binding->max, value);
            if (bad) {
                // The first bad field ends the collection, so the user sees one message at a time.
                show_message("%s", binding->message ? binding->message : "");
                return 1;
            }
            break;
        }
        default:
            break;
        }
    }
    // Runs after all bindings, so the hook can check columns against each other.
    if (dialog->validate && dialog->validate(run, view, new_values))
        return 1;
    return 0;
}

// --- Opening and OK ------------------------------------------------------------------

int column_dialog_open(ColumnDialogRun *run, const DialogView *view)
{
    // A dialog's own open hook replaces the whole default, so it must do the reading and showing
    // itself.
    if (run->dialog->open)
        return run->dialog->open(run, view);
    // On failure the controls are left unfilled, and the caller learns of it from the result 1.
    if (column_dialog_read(run, 0, run->values))
        return 1;
    column_dialog_show(run, view);
    return 0;
}

// Without a card type the bounds are 0 to -1, which check_range refuses for every input.
static void default_range_bounds(const ColumnDialogRun *run, int *first, int *last)
{
    const CardType *row = run->card ? run->card->card_type : nullptr;
    *first = row ? row->first_port : 0;
    *last = row ? row->last_port : -1;
}

// Carries the run and the accepted values through the void pointer of apply_to_range.
struct RangeWork {
    ColumnDialogRun *run;
    const int32_t *new_values;
};

// Called once per unit of the range. An apply_unit hook takes over the unit completely; otherwise
// the unit's row is read and the same new values are written to it.
static int apply_columns_to_unit(void *context, int unit)
{
    RangeWork *work = static_cast<RangeWork *>(context);
    const RangeSpec *range = work->run->dialog->range;
    if (range->apply_unit)
        return range->apply_unit(work->run, unit, work->new_values);
    // Each unit needs its own fresh reading, because its present settings may differ from those of
    // the entry that was clicked.
    int32_t device_values[CARD_COLUMN_VALUES] = {};
    if (column_dialog_read(work->run, unit, device_values))
        return 1;
    return column_dialog_write(work->run, unit, work->new_values, device_values);
}

// Reads the range's edits and checks them: 0 and the range, or 1 after the
// card's message.
static int take_range(ColumnDialogRun *run, const DialogView *view, int *from, int *through)
{
    const RangeSpec *range = run->dialog->range;
    char text[32];
    int32_t a = 0, b = 0;
    text[0] = 0;
    view->get_text(view->handle, range->from_ctrl, text, sizeof(text));
    int bad = parse_decimal_text(text, INT32_MIN, INT32_MAX, &a);
    text[0] = 0;
    view->get_text(view->handle, range->through_ctrl, text, sizeof(text));
    // Both edits are parsed before either is judged, since the message below may quote both
    // numbers.
    bad |= parse_decimal_text(text, INT32_MIN, INT32_MAX, &b);
    int first = 0, last = -1;
    (range->bounds ? range->bounds : default_range_bounds)(run, &first, &last);
    // The bounds come from the range's own hook, or else from the ports of the card's type row.
    if (bad || check_range(a, b, first, last)) {
        // The message takes two numbers, the limits or the input. For ports 1 to 8 and an input of
        // 3 to 12 it shows 1 and 8, or 3 and 12. A custom invalid_message must fit two int
        // arguments.
        show_message(range->invalid_message ? range->invalid_message : "Invalid port range %d through %d.  Please correct or cancel.",
                     range->message_shows_limits ? first : a, range->message_shows_limits ? last : b);
        return 1;
    }
    *from = a;
    *through = b;
    return 0;
}

// Checks the range, then the controls, and sends nothing until both are accepted. Refused input
// gives DIALOG_STAY_OPEN; after that the result is 1 whether or not the device took the values, so
// failures show only through their messages.
int column_dialog_ok(ColumnDialogRun *run, const DialogView *view)
{
    const ColumnDialog *dialog = run->dialog;
    if (dialog->ok)
        return dialog->ok(run, view);
    int from = 0, through = 0;
    if (dialog->range && take_range(run, view, &from, &through))
        return DIALOG_STAY_OPEN;
    int32_t new_values[CARD_COLUMN_VALUES];
    if (column_dialog_take(run, view, new_values))
        return DIALOG_STAY_OPEN;
    // Stored before anything is sent, so the apply_unit and after_write hooks find the accepted
    // values in the run too.
    memcpy(run->values, new_values, sizeof(new_values));

    begin_wait_cursor();
    // A range goes unit by unit and does not call after_write; that hook belongs to the single-row
    // path.
    if (dialog->range) {
        RangeWork work = {run, new_values};
        if (dialog->range->failure_message)
            apply_to_range_reporting(dialog->range->failure_message, from, through, apply_columns_to_unit, &work);
        else
            apply_to_range(dialog->range->unit, from, through, apply_columns_to_unit, &work);
    } else {
        // The row is read again just before the write, so the write is given the device's present
        // values and not those from opening. A failed read skips the write, and a failed write
        // skips after_write.
        int32_t device_values[CARD_COLUMN_VALUES] = {};
        if (column_dialog_read(run, 0, device_values) == 0 && column_dialog_write(run, 0, new_values, device_values) == 0 &&
            dialog->after_write)
            dialog->after_write(run, device_values, new_values);
    }
    // Reached on failure as well, so the wait cursor never outlasts the call.
    end_wait_cursor();
    return 1;
}

// --- Range ------------------------------------------------------------------------------

int check_range(int from, int through, int first, int last)
{
    // Both ends are included and a range of one unit is valid. Returns 0 for a good range, so that
    // it reads as an error flag like the parsers.
    return (first <= from && from <= through && through <= last) ? 0 : 1;
}

// Picks the standard message for the unit kind; every kind but RANGE_TSI is called a port.
int apply_to_range(int unit_kind, int from, int through, int (*apply)(void *context, int unit), void *context)
{
    return apply_to_range_reporting(unit_kind == RANGE_TSI ? "Failure applying settings to tsi%d.  Aborting."
                                                           : "Failure applying settings to port %d.  Aborting.",
                                    from, through, apply, context);
}

// Stops at the first unit that fails and undoes nothing: with 3 to 6 and a failure at 5, units 3
// and 4 keep the new settings and 6 is never tried. The message is a format that receives the
// failing unit as an int.
int apply_to_range_reporting(const char *failure_message, int from, int through,
                             int (*apply)(void *context, int unit), void *context)
{
    for (int unit = from; unit <= through; ++unit) {
        if (apply(context, unit)) {
            show_message(failure_message, unit);
            return 1;
        }
    }
    return 0;
}

// --- Popups -------------------------------------------------------------------------------

static const CardUi no_card_ui = {};
// Starts as a table of null hooks, so callers test each hook but never the table pointer itself.
static const CardUi *current_ui = &no_card_ui;

const CardUi *card_ui()
{
    return current_ui;
}

// Null brings back the empty table. The pointer is kept, so the table must outlive its use.
void set_card_ui(const CardUi *ui)
{
    current_ui = ui ? ui : &no_card_ui;
}

int popup_item_available(const PopupItem *item)
{
    // "Edit Endpoint Information" waits for its dialog's hook; until then
    // the item is shown greyed.
    if (item->kind == POPUP_ENDPOINT_INFO)
        return current_ui->edit_endpoint_info != nullptr;
    return 1;
}

// Shows the menu and returns the chosen item's index from 0, or -1 when there is nothing to show
// or no usable choice.
int choose_popup_item(UiWindow owner, int x, int y, const PopupItem *items, int count)
{
    if (count <= 0)
        return -1;
    // Fixed room for the menu arrays; items past the 32nd are not offered.
    const int max_items = 32;
    const char *texts[max_items];
    int enabled[max_items];
    if (count > max_items)
        count = max_items;
    int all_enabled = 1;
    for (int i = 0; i < count; ++i) {
        texts[i] = items[i].text;
        enabled[i] = popup_item_available(&items[i]);
        all_enabled &= enabled[i];
    }
    int command = 0;
    // The menu that can grey items is used only when some item is unavailable. If that hook is
    // missing the plain menu appears instead, where an unavailable item can still be picked.
    if (!all_enabled && current_ui->track_menu_enabled)
        command = current_ui->track_menu_enabled(owner, texts, enabled, count, x, y);
    else if (current_ui->track_menu)
        command = current_ui->track_menu(owner, texts, count, x, y);
    // Turns down an unavailable item picked from the plain menu. The bounds are tested first, so
    // the command never indexes outside enabled.
    if (command >= POPUP_FIRST_COMMAND && command < POPUP_FIRST_COMMAND + count &&
        !enabled[command - POPUP_FIRST_COMMAND])
        return -1;
    if (command < POPUP_FIRST_COMMAND || command >= POPUP_FIRST_COMMAND + count)
        return -1;
    // Commands count up from POPUP_FIRST_COMMAND, so the third item's command gives index 2.
    return command - POPUP_FIRST_COMMAND;
}

// Returns 1 only when the dialog ended with 1. A refusal by before_open, a missing hook and any
// other dialog result all give 0.
int open_card_popup_item(Box *box, UiWindow owner, Card *card, const PopupItem *item)
{
    if (item->before_open && item->before_open(box, owner, card, nullptr, nullptr))
        return 0;
    // Lives on this stack frame, so a dialog hook must be done with it before returning.
    CardDialogContext context = {};
    context.slot_name = card_slot_name(box, card);
    context.card = card;
    int result = 0;
    if (item->kind == POPUP_COLUMN_DIALOG && item->dialog && current_ui->run_column_dialog) {
        ColumnDialogRun run = column_dialog_card_run(item->dialog, box, &context);
        result = current_ui->run_column_dialog(owner, &run);
    } else if (item->kind == POPUP_DIALOG && current_ui->run_dialog) {
        // Lets the item fill in the context before the dialog starts. Column dialogs do not call
        // it.
        if (item->prepare)
            item->prepare(&context);
        result = current_ui->run_dialog(owner, item->template_id, &context);
    }
    return result == 1;
}

// The port counterpart of open_card_popup_item, with the same result rule. The title becomes the
// caption suffix, and a null entry gives before_open a null card.
int open_port_popup_item(Box *box, UiWindow owner, HsEntry *entry, const char *title, const PopupItem *item)
{
    if (item->before_open && item->before_open(box, owner, entry ? entry->card : nullptr, entry, title))
        return 0;
    PortDialogContext context = {};
    context.title = title;
    context.entry = entry;
    int result = 0;
    if (item->kind == POPUP_COLUMN_DIALOG && item->dialog && current_ui->run_column_dialog) {
        ColumnDialogRun run = column_dialog_port_run(item->dialog, box, &context);
        result = current_ui->run_column_dialog(owner, &run);
    } else if (item->kind == POPUP_DIALOG && current_ui->run_dialog) {
        if (item->prepare)
            item->prepare(&context);
        result = current_ui->run_dialog(owner, item->template_id, &context);
    } else if (item->kind == POPUP_ENDPOINT_INFO && current_ui->edit_endpoint_info) {
        // This dialog works on the entry itself and gets no context.
        result = current_ui->edit_endpoint_info(owner, title, entry);
    }
    return result == 1;
}

// A single action opens at once unless its popup is one that shows a menu.
static int chosen_index(UiWindow owner, int x, int y, const PopupItem *items, int count, int menu)
{
    // The direct way skips popup_item_available. A lone item whose hook is missing then simply
    // opens nothing, because the open functions test the hooks again.
    return count == 1 && !menu ? 0 : choose_popup_item(owner, x, y, items, count);
}

static int run_card_items(Box *box, UiWindow owner, Card *card, int x, int y, const PopupItem *items, int count,
                          int menu)
{
    int index = chosen_index(owner, x, y, items, count, menu);
    // A dismissed menu gives 0, the same as a dialog that did not end with 1.
    return index < 0 ? 0 : open_card_popup_item(box, owner, card, &items[index]);
}

static int run_port_items(Box *box, UiWindow owner, HsEntry *entry, const char *title, int x, int y,
                          const PopupItem *items, int count, int menu)
{
    int index = chosen_index(owner, x, y, items, count, menu);
    return index < 0 ? 0 : open_port_popup_item(box, owner, entry, title, &items[index]);
}

// With one item the dialog opens directly, and x and y go unused.
int run_card_popup(Box *box, UiWindow owner, Card *card, int x, int y, const PopupItem *items, int count)
{
    return run_card_items(box, owner, card, x, y, items, count, 0);
}

// Shows the menu even for a single item, so the user sees the action's name before it opens.
int run_card_popup_menu(Box *box, UiWindow owner, Card *card, int x, int y, const PopupItem *items, int count)
{
    return run_card_items(box, owner, card, x, y, items, count, 1);
}

// Follows the same single-item rule as run_card_popup, for a port entry.
int run_port_popup(Box *box, UiWindow owner, HsEntry *entry, const char *title, int x, int y, const PopupItem *items,
                   int count)
{
    return run_port_items(box, owner, entry, title, x, y, items, count, 0);
}

// The port form that shows its menu whatever the number of items.
int run_port_popup_menu(Box *box, UiWindow owner, HsEntry *entry, const char *title, int x, int y,
                        const PopupItem *items, int count)
{
    return run_port_items(box, owner, entry, title, x, y, items, count, 1);
}
