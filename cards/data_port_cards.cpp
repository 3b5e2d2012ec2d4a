// The RS232-8 (X.50), LS-Optical, 1FOM and OCU/DP port dialogs with their
// enable rules, the 1FOM builders and framing rebuild, and the popups.
#include "cards/data_port_cards.h"

#include "cards/card_framework.h"
#include "cards/card_modules.h"
#include "core/box.h"
#include "core/models.h"

// Describes four port dialogs as constant tables for the column-dialog engine and adds the
// behaviour the tables can't express. A binding ties a table column to controls, and the dialog
// record joins the bindings to the table address, the column masks and optional hooks. The hooks
// work on the run's values, indexed by column number, and reach the controls through the view. The
// 1FOM builders create port entries with their timeslots, and a framing change written from the
// 1FOM dialog rebuilds those timeslots by the same rule. The popups hand their item lists to a
// shared runner.
#define COUNT(a) static_cast<int>(sizeof(a) / sizeof(a[0]))

namespace {

// Makes a radio choice whose control id comes from the column and the value. The enable rules work
// out ids with the same card_radio_id call, so tables and rules must go on using the same column
// and value numbers.
#define R(c, v) {card_radio_id(c, v), v, nullptr}

// --- X.50 ------------------------------------------------------------------------------------

const BindingChoice x50_mux[] = {R(4, 1), R(4, 2)};
const BindingChoice x50_sync[] = {R(5, 1), R(5, 2), R(5, 3), R(5, 4), R(5, 5), R(5, 6)};
const BindingChoice x50_rates[] = {{0, 0, "0.6K"}, {0, 1, "1.2K"},  {0, 2, "2.4K"}, {0, 3, "4.8K"}, {0, 4, "9.6K"},
                                   {0, 5, "19.2K"}, {0, 6, "38.4K"}, {0, 7, "48K"},  {0, 8, "64K"}};
const BindingChoice x50_phases[] = {{0, 1, "phase 1"}, {0, 2, "phase 2"}, {0, 3, "phase 3"}, {0, 4, "phase 4"},
                                    {0, 5, "phase 5"}};
const BindingChoice x50_map[] = {R(8, 1), R(8, 2), R(8, 3), R(8, 4)};
const BindingChoice x50_clock[] = {R(9, 1), R(9, 2)};
const BindingChoice x50_data[] = {R(10, 1), R(10, 2)};
const BindingChoice x50_rts[] = {R(11, 1), R(11, 2)};
const BindingChoice x50_ttm[] = {R(12, 1), R(12, 2)};
const BindingChoice x50_dcd[] = {R(15, 1), R(15, 2), R(15, 3)};
const BindingChoice x50_interfaces[] = {{0, 1, "v35"}, {0, 2, "RS449/EIA530"}, {0, 3, "x21"}, {0, 4, "RS232"},
                                        {0, 24, "RS232-x50"}, {0, 41, "2DB + 2RJ"}, {0, 42, "RJ"}};
const ColumnBinding x50_bindings[] = {
    {BIND_RADIO, 4, 0, x50_mux, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 5, 0, x50_sync, 6, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_LIST, 6, card_text_id(6), x50_rates, 9, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_LIST, 7, card_text_id(7), x50_phases, 5, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 8, 0, x50_map, 4, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 9, 0, x50_clock, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 10, 0, x50_data, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 11, 0, x50_rts, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 12, 0, x50_ttm, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 15, 0, x50_dcd, 3, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_DISPLAY, 13, card_text_id(13), x50_interfaces, 7, 0, 0, 0, 0, nullptr, ""},
};

// A dependent group: enabled, it checks the value read at opening (when it
// is one of its buttons) or its first button; disabled, none.
void dependent_group(ColumnDialogRun *run, const DialogView *view, int column, int values, int enabled)
{
    // The buttons of a group are numbered from 1 without gaps. With four buttons a read value of 3
    // selects button 3, while 0 or 5 falls back to button 1.
    int32_t read = run->values[column];
    int chosen = read >= 1 && read <= values ? read : 1;
    for (int v = 1; v <= values; ++v) {
        view->enable(view->handle, card_radio_id(column, v), enabled);
        // The check is set or cleared on each button in turn, so a disabled group ends with none
        // checked and an enabled one with exactly one.
        view->set_check(view->handle, card_radio_id(column, v), enabled && v == chosen);
    }
}

void x50_controls(ColumnDialogRun *run, const DialogView *view)
{
    // Column 8 follows the second Mux button; columns 9, 10 and 12 follow the first Sync Mode
    // button. Columns 11 and 15 depend on neither and are left alone.
    dependent_group(run, view, 8, 4, view->get_check(view->handle, card_radio_id(4, 2)));
    int sync = view->get_check(view->handle, card_radio_id(5, 1));
    dependent_group(run, view, 9, 2, sync);
    dependent_group(run, view, 10, 2, sync);
    dependent_group(run, view, 12, 2, sync);
    // These tests use the value read at opening, not the present selection. A value with no row in
    // the list's table leaves the list disabled: 0 is a valid rate (0.6K), but phases start at 1.
    view->enable(view->handle, card_text_id(6), run->values[6] >= 0 && run->values[6] <= 8);
    view->enable(view->handle, card_text_id(7), run->values[7] >= 1 && run->values[7] <= 5);
}

// The dependent groups follow only the Mux and Sync Mode buttons, so a
// click elsewhere keeps what the user chose in them.
void x50_command(ColumnDialogRun *run, const DialogView *view, int ctrl, int)
{
    // The range tests rely on card_radio_id giving consecutive ids within a column. A click in
    // either group runs both rules again, so clicking a Mux button also puts columns 9, 10 and 12
    // back to their opening choice.
    if ((ctrl >= card_radio_id(4, 1) && ctrl <= card_radio_id(4, 2)) ||
        (ctrl >= card_radio_id(5, 1) && ctrl <= card_radio_id(5, 6)))
        x50_controls(run, view);
}

int x50_open(ColumnDialogRun *run, const DialogView *view)
{
    // The order matters: the read fills run->values, showing them sets the Mux and Sync Mode
    // buttons, and x50_controls then looks at those buttons to set the dependent groups. A failed
    // read returns 1 before any control is touched.
    if (column_dialog_read(run, 0, run->values))
        return 1;
    column_dialog_show(run, view);
    x50_controls(run, view);
    return 0;
}

// --- LS-Optical -----------------------------------------------------------------------------------

const BindingChoice ls_mode[] = {R(3, 1), R(3, 2)};
const BindingChoice ls_als[] = {R(6, 1), R(6, 2)};
const BindingChoice ls_bw[] = {{0, 0, "00 TS"}, {0, 1, "01 TS"}, {0, 2, "02 TS"},   {0, 3, "03 TS"}, {0, 4, "04 TS"},
                               {0, 5, "05 TS"}, {0, 6, "06 TS"}, {0, 7, "07 TS"},   {0, 8, "08 TS"}, {0, 9, "09 TS"},
                               {0, 10, "10 TS"}, {0, 11, "11 TS"}, {0, 12, "12 TS"}};
// Column 4 is for display: it is read and shown through its format, but the dialog's second mask
// leaves it out.
const ColumnBinding ls_bindings[] = {
    {BIND_RADIO, 3, 0, ls_mode, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_DISPLAY, 4, card_text_id(4), nullptr, 0, 0, 0, 0, 0, nullptr, "%02d TS"},
    {BIND_LIST, 5, card_text_id(5), ls_bw, 13, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 6, 0, ls_als, 2, 0, 0, 0, 0, nullptr, nullptr},
};

void ls_controls(ColumnDialogRun *, const DialogView *view)
{
    // The list for column 5 can be used while the first button of column 3 is checked. Its
    // selection isn't changed here, so it survives switching the mode back and forth.
    view->enable(view->handle, card_text_id(5), view->get_check(view->handle, card_radio_id(3, 1)));
}

// --- 1FOM ---------------------------------------------------------------------------------------------

// RAI, CAS and SSM hold 2 for On: their On button is the second value.
const BindingChoice fom_frame[] = {R(3, 1), R(3, 2)};
const BindingChoice fom_crc[] = {R(4, 1), R(4, 2)};
const BindingChoice fom_rai[] = {R(5, 2), R(5, 1)};
const BindingChoice fom_cas[] = {R(6, 2), R(6, 1)};
const BindingChoice fom_ais[] = {R(7, 1), R(7, 2)};
const BindingChoice fom_sa[] = {R(9, 4), R(9, 5), R(9, 6), R(9, 7), R(9, 8)};
const BindingChoice fom_ssm[] = {R(10, 2), R(10, 1)};
const BindingChoice fom_oos[] = {{0, 1, "0001 (1)"},  {0, 2, "0010 (2)"},  {0, 3, "0011 (3)"},  {0, 4, "0100 (4)"},
                                 {0, 5, "0101 (5)"},  {0, 6, "0110 (6)"},  {0, 7, "0111 (7)"},  {0, 8, "1000 (8)"},
                                 {0, 9, "1001 (9)"},  {0, 10, "1010 (10)"}, {0, 11, "1011 (11)"}, {0, 12, "1100 (12)"},
                                 {0, 13, "1101 (13)"}, {0, 14, "1110 (14)"}, {0, 15, "1111 (15)"}};
// Column 8 is bound for display, yet it is part of the dialog's second mask. Its edited value
// comes from fom_validate, which parses the text, so the binding and that hook belong together.
const ColumnBinding fom_bindings[] = {
    {BIND_RADIO, 3, 0, fom_frame, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 4, 0, fom_crc, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 5, 0, fom_rai, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 6, 0, fom_cas, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 7, 0, fom_ais, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_DISPLAY, 8, card_text_id(8), nullptr, 0, 0, 0, 0, 0, nullptr, "%02x"},
    {BIND_RADIO, 9, 0, fom_sa, 5, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 10, 0, fom_ssm, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_LIST, 11, card_text_id(11), fom_oos, 15, 0, 0, 0, 0, nullptr, nullptr},
};

// The idle code: two hexadecimal digits after optional blanks and a sign,
// an empty text being 0.
int fom_validate(ColumnDialogRun *, const DialogView *view, int32_t *new_values)
{
    char text[64];
    dialog_text(view, card_text_id(8), text, sizeof text);
    // The parsed number goes straight into the slot for column 8. "1F" gives 31, while "100" would
    // be 256 and is refused; returning 1 then reports the input as invalid.
    if (parse_signed_hex_or_empty(text, 0, 255, &new_values[8])) {
        show_message("Idle code invalid.  Range is 0 - FF.  Please correct or cancel.");
        return 1;
    }
    return 0;
}

// A new frame rebuilds the port's timeslots: ts0 is usable with frame Off.
void fom_after_write(ColumnDialogRun *run, const int32_t *device_values, const int32_t *new_values)
{
    // Without an entry or card there is nothing to rebuild, and with column 3 unchanged the
    // existing timeslot entries stay as they are.
    if (!run->entry || device_values[3] == new_values[3] || !run->card)
        return;
    // The flag uses the same test as build_fom1_entries, so changing column 3 from 1 to 2 gives
    // the port the same timeslots a new build would. Keep the two tests alike.
    rebuild_port_timeslots(run->entry, new_values[3] == 2, run->card->card_type->last_ts);
}

// --- OCU/DP -------------------------------------------------------------------------------------------------

const BindingChoice ocudp_rates[] = {{0, 1, "64K"},  {0, 2, "56K"},  {0, 3, "19.2K"}, {0, 4, "9.6K"},
                                     {0, 5, "4.8K"}, {0, 6, "2.4K"}, {0, 7, "38.4K"}};
const BindingChoice ocudp_transparent[] = {R(4, 1), R(4, 2)};
const ColumnBinding ocudp_bindings[] = {
    {BIND_LIST, 3, card_text_id(3), ocudp_rates, 7, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 4, 0, ocudp_transparent, 2, 0, 0, 0, 0, nullptr, nullptr},
};
#undef R

}  // namespace

// Columns 3 to 15 are read, while the second mask drops 3, 13 and 14; 13 is the interface name,
// which is just shown. x50_open does the reading and showing itself so that the dependent groups
// are set before use.
const ColumnDialog x50_port_dialog = {
    IDD_X50_PORT, "X.50 Configuration", CONTEXT_PORT, {6, 1, {1}, 1, INDEX_ENTRY_PORT, {}, 0, 0}, column_range(3, 15),
    column_range(4, 12) | column_bit(15), "x50Card", x50_bindings, COUNT(x50_bindings), nullptr, nullptr, nullptr,
    nullptr, nullptr, x50_open, nullptr, x50_command,
};

const ColumnDialog ls_optical_port_dialog = {
    IDD_LS_OPTICAL_PORT, "LS-Optical", CONTEXT_PORT, {31, 1, {1}, 1, INDEX_ENTRY_PORT, {}, 0, 0}, column_range(3, 6),
    column_bit(3) | column_range(5, 6), "lsOpticalCard", ls_bindings, COUNT(ls_bindings), nullptr, nullptr,
    ls_controls, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Both masks cover columns 3 to 11, and each of these has a binding. A column added to the masks
// needs one too, or a hook that supplies its value.
const ColumnDialog fom1_port_dialog = {
    IDD_FOM1_PORT, nullptr, CONTEXT_PORT, {29, 1, {1}, 1, INDEX_ENTRY_PORT, {}, 0, 0}, column_range(3, 11),
    column_range(3, 11), "fom1Card", fom_bindings, COUNT(fom_bindings), fom_validate, fom_after_write, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Branch 118 on the O9500R and R9500I-VOD (model id 9500 or 9505), else 32.
const ColumnDialog ocudp_port_dialog = {
    IDD_OCUDP_PORT, "OCUDP8", CONTEXT_PORT, {32, 0, {1}, 1, INDEX_ENTRY_PORT, {}, 0, 118}, column_range(3, 4),
    column_range(3, 4), "ocudp8", ocudp_bindings, COUNT(ocudp_bindings), nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr,
};

// Uses the dialog's own table and columns, so this reader and the dialog can't drift apart. The
// result is indexed by column number, so the caller's array must reach at least index 4.
int get_ocudp_port_config(Box *box, HsEntry *port, int32_t *values)
{
    return read_dialog_row_of_entry(box, &ocudp_port_dialog, port, values);
}

// The entry has to exist before its row can be read, and the row has to be read before the
// timeslots can be added, because column 3 decides about ts0. The first failure ends the build
// with 1; entries added before it are not removed here.
int build_fom1_entries(Box *box, Card *card)
{
    const CardType *row = card->card_type;
    for (int n = row->first_port; n <= row->last_port; ++n) {
        HsEntry *port = add_card_port_entry(card, n, "Port-%02d", n, fom1_port_popup, 1);
        if (!port)
            return 1;
        // Starting from zero keeps a column that was not filled in from passing as 2, which would
        // make ts0 usable.
        int32_t values[CARD_COLUMN_VALUES] = {};
        if (read_dialog_row_of_entry(box, &fom1_port_dialog, port, values))
            return 1;
        if (add_timeslot_entries(port, values[3] == 2, row->last_ts))
            return 1;
    }
    return 0;
}

int build_fom1b_entries(Box *, Card *card)
{
    const CardType *row = card->card_type;
    for (int n = row->first_port; n <= row->last_port; ++n) {
        HsEntry *port = add_card_port_entry(card, n, "Port-%02d", n, nullptr, 1);
        // The null test comes first, so no timeslots are added to a port that could not be
        // created. The flag 0 keeps ts0 out, whatever the port's framing.
        if (!port || add_timeslot_entries(port, 0, row->last_ts))
            return 1;
    }
    return 0;
}

int x50_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    static const PopupItem items[] = {
        {"Edit Port Configuration", POPUP_COLUMN_DIALOG, &x50_port_dialog, 0, nullptr},
        {"Edit Endpoint Information", POPUP_ENDPOINT_INFO, nullptr, 0, nullptr},
    };
    // The last argument is the number of rows in the item table and must change with it.
    return run_port_popup(current_box, owner, entry, title, x, y, items, 2);
}

int ls_optical_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    static const PopupItem items[] = {{"LS-Optical", POPUP_COLUMN_DIALOG, &ls_optical_port_dialog, 0, nullptr}};
    return run_port_popup(current_box, owner, entry, title, x, y, items, 1);
}

int fom1_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    static const PopupItem items[] = {{"1FOM", POPUP_COLUMN_DIALOG, &fom1_port_dialog, 0, nullptr}};
    return run_port_popup(current_box, owner, entry, title, x, y, items, 1);
}

int ocudp_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    static const PopupItem items[] = {
        {"Edit Port Configuration", POPUP_COLUMN_DIALOG, &ocudp_port_dialog, 0, nullptr},
        {"Edit Endpoint Information", POPUP_ENDPOINT_INFO, nullptr, 0, nullptr},
    };
    return run_port_popup(current_box, owner, entry, title, x, y, items, 2);
}
