// The 6UDTEA card module: the card mode with its rebuild, the builder by
// mode, the mode-1, mode-2/3 and mode-4 port dialogs as rows of the
// column-dialog engine, the rate-dependent position list and the reset.
#include "cards/udtea6_card.h"

#include <cstdio>
#include <initializer_list>

#include "cards/card_framework.h"
#include "cards/card_modules.h"
#include "core/box.h"
#include "core/snmp_access.h"

// Describes the 6UDTEA dialogs as tables for the column-dialog engine and adds the hooks that
// plain bindings cannot express. The card mode steers the rest: build_udtea6_entries reads it from
// the device and gives each port the popup, and so the dialog, that fits the mode. Hooks share the
// run, where values[c] holds column c as read and aux keeps the step of the position list. In mode
// 1 the columns are read first, then shown, then the position list and the sync rule are applied,
// since both work from what was read or shown.
#define R(c, v) {card_radio_id(c, v), v, nullptr}
#define COUNT(a) static_cast<int>(sizeof(a) / sizeof(a[0]))
#define RADIO_BIND(c, choices) {BIND_RADIO, c, 0, choices, COUNT(choices), 0, 0, 0, 0, nullptr, nullptr}

namespace {

// Value of the column 5 radio that sync_rule tests; it must stay one of the values in m1_5.
const int SYNC = 6;
const int IDC_RATE = card_text_id(6), IDC_POSITION = card_text_id(7);
const int AUX_STEP = 7;  // aux[7]: the step the position list holds

// R ties a control id to a value: R(2, 3) is the button card_radio_id(2, 3) and stands for mode 3.
// Its text is null because the button carries its own label.
const BindingChoice mode_radios[] = {R(2, 1), R(2, 2), R(2, 3), R(2, 4)};
const ColumnBinding mode_bindings[] = {RADIO_BIND(2, mode_radios)};

// Mode 1 ("dte6Card").
const BindingChoice m1_3[] = {R(3, 1), R(3, 2), R(3, 3)};
const BindingChoice m1_4[] = {R(4, 1), R(4, 2)};
const BindingChoice m1_5[] = {R(5, 6), R(5, 1), R(5, 2), R(5, 3), R(5, 4), R(5, 5)};
// The data must run 1, 2, 3 and so on in list order, because m1_command turns the selected index
// back into a rate as index + 1: index 4 is rate 5, "9.6K".
const BindingChoice rate_items[] = {{0, 1, "0.6K"}, {0, 2, "1.2K"}, {0, 3, "2.4K"}, {0, 4, "4.8K"}, {0, 5, "9.6K"},
                                    {0, 6, "19.2K"}, {0, 7, "38.4K"}, {0, 8, "48K"}, {0, 9, "64K"}};
const BindingChoice pair_8[] = {R(8, 1), R(8, 2)};
const BindingChoice pair_9[] = {R(9, 1), R(9, 2)};
const BindingChoice pair_10[] = {R(10, 1), R(10, 2)};
const BindingChoice pair_11[] = {R(11, 1), R(11, 2)};
// Column 7 has no binding here, as the choices for the position change with the rate.
// fill_positions fills that list and m1_validate collects it.
const ColumnBinding m1_bindings[] = {
    RADIO_BIND(3, m1_3),   RADIO_BIND(4, m1_4),   RADIO_BIND(5, m1_5),
    {BIND_LIST, 6, IDC_RATE, rate_items, 9, 0, 0, 0, 0, nullptr, nullptr},
    RADIO_BIND(8, pair_8), RADIO_BIND(9, pair_9), RADIO_BIND(10, pair_10), RADIO_BIND(11, pair_11),
};

// Modes 2 and 3 ("dte6m2Card").
const BindingChoice interface6[] = {R(3, 1), R(3, 2), R(3, 3), R(3, 4), R(3, 5), R(3, 6)};
const BindingChoice pair_5[] = {R(5, 1), R(5, 2)};
const BindingChoice pair_6[] = {R(6, 1), R(6, 2)};
const BindingChoice pair_7[] = {R(7, 1), R(7, 2)};
// Columns 4 and 11 are only displayed, which is why the second column set of udtea6_m2_port_dialog
// leaves both out.
const ColumnBinding m2_bindings[] = {
    RADIO_BIND(3, interface6), {BIND_DISPLAY, 4, card_text_id(4), nullptr, 0, 0, 0, 0, 0, nullptr, "%d"},
    RADIO_BIND(5, pair_5),     RADIO_BIND(6, pair_6),  RADIO_BIND(7, pair_7),  RADIO_BIND(8, pair_8),
    RADIO_BIND(9, pair_9),     RADIO_BIND(10, pair_10),
    {BIND_DISPLAY, 11, card_text_id(11), nullptr, 0, 0, 0, 0, 0, nullptr, "%d"},
};
// The oversampling rate's label and unit, shown with its value.
const int IDC_OVERSAMPLING_LABEL = card_text_id(11) + 100, IDC_OVERSAMPLING_UNIT = card_text_id(11) + 101;

// Mode 4 ("dte6m4Card"): the radios are taken before the baud rate.
const ColumnBinding m4_bindings[] = {
    RADIO_BIND(3, interface6), RADIO_BIND(5, pair_5), RADIO_BIND(6, pair_6), RADIO_BIND(7, pair_7),
    {BIND_DECIMAL, 4, card_text_id(4), nullptr, 0, 1, 38400, 0, 0,
     "Baud rate range is 1 - 38400.  Please correct or cancel.", "%d"},
};

// --- Mode dialog -------------------------------------------------------------------

int mode_open(ColumnDialogRun *run, const DialogView *view)
{
    // The mode goes into values[2] because the radios are bound to column 2. On a failed read the
    // hook returns 1 before anything is shown.
    if (get_udtea6_mode(run->box, run->card, &run->values[2]))
        return 1;
    column_dialog_show(run, view);
    return 0;
}

// Goes through set_udtea6_mode instead of a plain column write, so that a changed mode also
// rebuilds the card's entries.
void mode_write(ColumnDialogRun *run, const int32_t *new_values)
{
    set_udtea6_mode(run->box, run->card, new_values[2]);
}

// Ends with 1 whatever happened, so the views redraw the rebuilt card.
int mode_ok(ColumnDialogRun *run, const DialogView *view)
{
    return take_and_write(run, view, mode_write);
}

// --- Mode-1 port dialog ------------------------------------------------------------

const char *const position_texts[8] = {"Position 0", "Position 1", "Position 2", "Position 3",
                                       "Position 4", "Position 5", "Position 6", "Position 7"};

// Refills the position list for a rate and selects the stored position. Rate 6 has step 4, so the
// list is Position 0 (data 1) and Position 4 (data 5), and data 5 selects index 1.
void fill_positions(ColumnDialogRun *run, const DialogView *view, int32_t rate, int32_t position_data)
{
    // Eight items are the largest case: step 1 gives positions 0 to 7.
    BindingChoice items[8];
    int selected = 0;
    int count = udtea6_position_list(rate, position_data, items, &selected);
    // The step must be stored together with each refill, since list_data can only decode an index
    // with the step of the list now in the control.
    run->aux[AUX_STEP] = udtea6_position_step(rate);
    view->fill_list(view->handle, IDC_POSITION, items, count);
    view->set_list_index(view->handle, IDC_POSITION, selected);
}

// Clock polarity, data polarity and TTM mode follow SYNC.
void sync_rule(ColumnDialogRun *run, const DialogView *view)
{
    int sync = view->get_check(view->handle, card_radio_id(5, SYNC));
    for (int c : {8, 9, 11}) {
        // Anything other than 2 counts as 1, so with SYNC on one button of the pair is checked
        // whatever the device returned.
        int32_t value = run->values[c] == 2 ? 2 : 1;
        for (int v = 1; v <= 2; ++v) {
            view->enable(view->handle, card_radio_id(c, v), sync);
            // Without SYNC both buttons end up disabled and unchecked. With it the check comes
            // from run->values, not from the button's state before the call.
            view->set_check(view->handle, card_radio_id(c, v), sync && v == value);
        }
    }
}

// Turns a list index into item data: index 1 with step 4 is data 5. With nothing selected the
// result is 1, the first item.
int32_t list_data(const DialogView *view, int ctrl, int32_t step)
{
    int index = view->get_list_index(view->handle, ctrl);
    return index < 0 ? 1 : index * step + 1;
}

void m1_command(ColumnDialogRun *run, const DialogView *view, int ctrl, int)
{
    if (ctrl == IDC_RATE) {
        int32_t rate = list_data(view, IDC_RATE, 1);
        // The position is decoded with the old step before fill_positions stores the new one.
        // Going from rate 5 (step 2) with index 2 gives data 5, which rate 6 (step 4) shows at
        // index 1, still Position 4. Rate 7 lists only Position 0 and falls back to it.
        fill_positions(run, view, rate, list_data(view, IDC_POSITION, run->aux[AUX_STEP] ? run->aux[AUX_STEP] : 1));
        return;
    }
    for (const BindingChoice &choice : m1_4)
        if (choice.ctrl == ctrl)
            sync_rule(run, view);
    for (const BindingChoice &choice : m1_5)
        if (choice.ctrl == ctrl)
            sync_rule(run, view);
}

int m1_open(ColumnDialogRun *run, const DialogView *view)
{
    if (column_dialog_read(run, 0, run->values))
        return 1;
    // Must come before sync_rule, which asks the column 5 button whether SYNC is checked and then
    // has the last word on columns 8, 9 and 11.
    column_dialog_show(run, view);
    fill_positions(run, view, run->values[6], run->values[7]);
    sync_rule(run, view);
    return 0;
}

int m1_validate(ColumnDialogRun *run, const DialogView *view, int32_t *new_values)
{
    // Adds the column that has no binding. Without a selection new_values[7] stays as it was
    // passed in.
    if (view->get_list_index(view->handle, IDC_POSITION) >= 0)
        new_values[7] = list_data(view, IDC_POSITION, run->aux[AUX_STEP] ? run->aux[AUX_STEP] : 1);
    return 0;
}

// --- Mode-2/3 port dialog ----------------------------------------------------------

// Ports 5 and 6 are the oversampling ports: RS232 only, no clock or data
// polarity, no TTM; they show their oversampling rate.
void m2_rule(ColumnDialogRun *run, const DialogView *view)
{
    // A run without an entry is treated as an ordinary port. The builder creates ports 5 and 6 in
    // mode 3 but not in mode 2, so the rule has no effect for mode 2.
    int oversampling = run->entry && run->entry->port >= 5;
    // Starts at 2, so the first interface button stays enabled on the oversampling ports.
    for (int v = 2; v <= 6; ++v)
        view->enable(view->handle, card_radio_id(3, v), !oversampling);
    for (int c : {6, 7, 8})
        for (int v = 1; v <= 2; ++v)
            view->enable(view->handle, card_radio_id(c, v), !oversampling);
    // The show callback is optional; a view without it keeps the rate, label and unit as they are.
    if (view->show)
        for (int ctrl : {card_text_id(11), IDC_OVERSAMPLING_LABEL, IDC_OVERSAMPLING_UNIT})
            view->show(view->handle, ctrl, oversampling);
}

}  // namespace

// --- The dialogs -----------------------------------------------------------------------

const ColumnDialog udtea6_mode_dialog = {
    IDD_UDTEA6_MODE, "6UDTEA Mode", CONTEXT_CARD, {61, 0, {1}, 1, INDEX_CARD_SLOT, {}, 0, 160}, column_bit(2),
    column_bit(2), "dte6Card", mode_bindings, 1, nullptr, nullptr, nullptr, nullptr, nullptr, mode_open, mode_ok,
    nullptr,
};

const ColumnDialog udtea6_port_dialog = {
    IDD_UDTEA6_CONFIG, "6UDTEA Configuration", CONTEXT_PORT, {61, 0, {2}, 1, INDEX_ENTRY_PORT, {}, 0, 160},
    column_range(3, 19), column_range(3, 11), "dte6Card", m1_bindings, COUNT(m1_bindings), m1_validate, nullptr,
    nullptr, nullptr, nullptr, m1_open, nullptr, m1_command,
};

const ColumnDialog udtea6_m2_port_dialog = {
    IDD_UDTEA6_M2_PORT, "6UDTEA Port Config", CONTEXT_PORT, {61, 0, {9}, 1, INDEX_ENTRY_PORT, {}, 0, 160},
    column_range(3, 11), column_bit(3) | column_range(5, 10), "dte6m2Card", m2_bindings, COUNT(m2_bindings),
    nullptr, nullptr, m2_rule, nullptr, nullptr, nullptr, nullptr, nullptr,
};

const ColumnDialog udtea6_m4_port_dialog = {
    IDD_UDTEA6_M4_PORT, "6UDTEA Port Config", CONTEXT_PORT, {61, 0, {12}, 1, INDEX_ENTRY_PORT, {}, 0, 160},
    column_range(3, 7), column_range(3, 7), "dte6m4Card", m4_bindings, COUNT(m4_bindings), nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Takes the branch from the mode dialog's own table, so mode_oid and the dialog cannot drift
// apart.
uint32_t udtea6_branch(const Box *box)
{
    return card_table_branch(box, &udtea6_mode_dialog.table);
}

// --- Position list -----------------------------------------------------------------------

int udtea6_position_step(int32_t rate)
{
    if (rate >= 1 && rate <= 4)
        return 1;
    if (rate == 5)
        return 2;
    if (rate == 6)
        return 4;
    // Any rate outside 1 to 6 ends here, 0 and negative ones too, and leaves Position 0 as the
    // single choice.
    return 8;
}

// The caller's items must have room for 8 entries. Steps 1, 2, 4 and 8 give 8, 4, 2 and 1 items.
int udtea6_position_list(int32_t rate, int32_t position_data, BindingChoice *items, int *selected)
{
    int step = udtea6_position_step(rate);
    int count = 0;
    *selected = 0;
    for (int position = 0; position <= 7; position += step) {
        items[count] = {0, position + 1, position_texts[position]};
        // A stored position that is not on the step matches nothing: data 4 is position 3, which
        // rate 5 (0, 2, 4, 6) does not offer, so index 0 stays selected.
        if (position_data - 1 == position)
            *selected = count;
        ++count;
    }
    return count;
}

// --- Mode, builder, readers -----------------------------------------------------------------

static int mode_oid(Box *box, const Card *card)
{
    // Passed as a callback to both the mode read and the mode write, so the two address the same
    // object.
    return box_oid(box, udtea6_branch(box), 1, 1, 2, card->slot);
}

int get_udtea6_mode(Box *box, Card *card, int32_t *mode)
{
    return get_card_mode(box, card, mode_oid, mode);
}

// The card resets after a mode change, so the rebuild's own mode read may
// fail; the card then stays empty until a rescan.
int set_udtea6_mode(Box *box, Card *card, int32_t mode)
{
    return set_card_mode(box, card, mode_oid, mode);
}

// Returns 1 when the mode cannot be read or an entry cannot be added; entries added before the
// failure are not removed here.
int build_udtea6_entries(Box *box, Card *card)
{
    int32_t mode = 1;
    if (get_udtea6_mode(box, card, &mode))
        return 1;
    // Set before the switch, so a card whose mode is none of 1 to 4 gets no ports but still offers
    // the mode dialog.
    card->popup = udtea6_card_popup;
    // Indexed by port - 1 in mode 3: port 4 gets 20, ports 5 and 6 get 6 each.
    static const int m3_timeslots[6] = {32, 32, 32, 20, 6, 6};
    switch (mode) {
    case 1:
        for (int p = 1; p <= 6; ++p) {
            HsEntry *port = add_card_port_entry(card, p, "Port-%02d", p, udtea6_port_popup, 0);
            if (!port)
                return 1;
            // Mode 1 ports get no timeslot entries; the port itself takes the channel number and
            // starts unmapped.
            port->sub = port->aug = port->au = EP_DS0_NONE;
            port->channel = static_cast<uint8_t>(p);
            set_ds0_unmapped(port);
        }
        return 0;
    case 2:
    case 3:
    case 4:
        // Mode 3 has six ports, modes 2 and 4 have four.
        for (int p = 1; p <= (mode == 3 ? 6 : 4); ++p) {
            EntryPopup popup = mode == 4 ? udtea6_m4_port_popup : udtea6_m2_port_popup;
            HsEntry *port = add_card_port_entry(card, p, "Port-%02d", p, popup, 1);
            int last_ts = mode == 2 ? 32 : mode == 3 ? m3_timeslots[p - 1] : 1;
            if (!port || add_timeslot_entries(port, 0, last_ts))
                return 1;
        }
        return 0;
    default:
        return 0;
    }
}

int get_udtea6_port_config(Box *box, HsEntry *port, int32_t *values)
{
    // Uses the same dialog table that the popup opens, so changing its columns changes this reader
    // as well.
    return read_dialog_row_of_entry(box, &udtea6_port_dialog, port, values);
}

int get_udtea6_m2_port_config(Box *box, HsEntry *port, int32_t *values)
{
    return read_dialog_row_of_entry(box, &udtea6_m2_port_dialog, port, values);
}

int get_udtea6_m4_port_config(Box *box, HsEntry *port, int32_t *values)
{
    return read_dialog_row_of_entry(box, &udtea6_m4_port_dialog, port, values);
}

// P.b.7.1.2.s := 2, b by the model as for the mode.
static const CardResetRow reset_udtea6_row = {61, 0, 160, 7, 2, RESET_COLUMN_FIXED, 0, 2};

int reset_udtea6_card(Box *box, int slot, int)
{
    // The third argument is ignored; the same reset is sent whatever it holds.
    return send_card_reset(box, &reset_udtea6_row, slot);
}

// --- Popups -----------------------------------------------------------------------------------

int udtea6_card_popup(UiWindow owner, Card *card, int x, int y)
{
    static const PopupItem items[] = {{"6UDTEA Mode", POPUP_COLUMN_DIALOG, &udtea6_mode_dialog, 0, nullptr}};
    return run_card_popup(current_box, owner, card, x, y, items, 1);
}

int udtea6_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    static const PopupItem items[] = {
        {"Edit Port Configuration", POPUP_COLUMN_DIALOG, &udtea6_port_dialog, 0, nullptr},
        {"Edit Endpoint Information", POPUP_ENDPOINT_INFO, nullptr, 0, nullptr},
    };
    return run_port_popup(current_box, owner, entry, title, x, y, items, 2);
}

int udtea6_m2_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    static const PopupItem items[] = {
        {"6UDTEA Port Config", POPUP_COLUMN_DIALOG, &udtea6_m2_port_dialog, 0, nullptr}};
    return run_port_popup(current_box, owner, entry, title, x, y, items, 1);
}

int udtea6_m4_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    static const PopupItem items[] = {
        {"6UDTEA Port Config", POPUP_COLUMN_DIALOG, &udtea6_m4_port_dialog, 0, nullptr}};
    return run_port_popup(current_box, owner, entry, title, x, y, items, 1);
}
