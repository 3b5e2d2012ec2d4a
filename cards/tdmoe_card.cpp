// The TDMoE card module: builder by transport mode, the transport-mode,
// miscellaneous and port dialogs as rows of the column-dialog engine, and
// the card-level rebuild after a mode change.
#include "cards/tdmoe_card.h"

#include "cards/card_framework.h"
#include "cards/card_modules.h"
#include "core/box.h"
#include "core/snmp_access.h"

namespace {

// Needs a true array: given a pointer, it would divide the pointer's own size and yield a wrong
// row count.
#define COUNT(a) static_cast<int>(sizeof(a) / sizeof(a[0]))

const BindingChoice mode_radios[] = {{IDC_TDMOE_E1, 1, nullptr}, {IDC_TDMOE_T1, 2, nullptr}};
const ColumnBinding mode_bindings[] = {{BIND_RADIO, 2, 0, mode_radios, 2, 0, 0, 0, 0, nullptr, nullptr}};

// Column 2 must stay the first row: the O9500R dialog passes this same table with a count of 1 and
// so takes that row alone.
const ColumnBinding misc_bindings[] = {
    {BIND_DECIMAL, 2, IDC_TDMOE_BUNDLE_TIMER, nullptr, 0, 1, 99999999, 0, 0,
     "Active Bundle Timer invalid.  Please correct or cancel.", "%d"},
    {BIND_DECIMAL, 3, IDC_TDMOE_ALARM_FILTER, nullptr, 0, 0, 180, 0, 0,
     "Alarm Filter invalid.  Please correct or cancel.", "%d"},
    {BIND_DECIMAL, 4, IDC_TDMOE_DELAY_SWITCH, nullptr, 0, 0, 180, 0, 0,
     "Delay Switch invalid.  Please correct or cancel.", "%d"},
    {BIND_DECIMAL, 5, IDC_TDMOE_RECOVERY_DELAY, nullptr, 0, 0, 180, 0, 0,
     "Recovery Delay invalid.  Please correct or cancel.", "%d"},
};

// The order matters: port_enable_rule takes the first two entries as E1 and the other four as T1,
// by index and not by value.
const BindingChoice framing_radios[] = {{1037, 1, nullptr}, {1038, 2, nullptr}, {1039, 3, nullptr},
                                        {1040, 4, nullptr}, {1041, 5, nullptr}, {1042, 6, nullptr}};
const BindingChoice cas_radios[] = {{1043, 1, nullptr}, {1044, 2, nullptr}};
const BindingChoice remote_loss_radios[] = {{1045, 1, nullptr}, {1046, 2, nullptr}};
const ColumnBinding port_bindings[] = {
    {BIND_RADIO, 3, 0, framing_radios, 6, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 4, 0, cas_radios, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 5, 0, remote_loss_radios, 2, 0, 0, 0, 0, nullptr, nullptr},
};

// The framing family read decides which radios may be chosen.
void port_enable_rule(ColumnDialogRun *run, const DialogView *view)
{
    // Column 3 is 1 or 2 for E1 and 3 to 6 for T1. A value of 2 enables radios 0 and 1 and
    // disables the other four; a value of 4 does the reverse.
    int e1 = run->values[3] < 3;
    for (int i = 0; i < 6; ++i)
        view->enable(view->handle, framing_radios[i].ctrl, (i < 2) == (e1 != 0));
}

// The O9500R families carry no delays: their fields stay disabled and empty.
void misc_o9500_rule(ColumnDialogRun *, const DialogView *view)
{
    // Counts through the control ids, so the three delay fields must keep consecutive ids, 1023 to
    // 1025.
    for (int ctrl = IDC_TDMOE_ALARM_FILTER; ctrl <= IDC_TDMOE_RECOVERY_DELAY; ++ctrl) {
        view->set_text(view->handle, ctrl, "");
        view->enable(view->handle, ctrl, 0);
    }
}

int trib_mode_open(ColumnDialogRun *run, const DialogView *view)
{
    // The values are indexed by column number, so the mode of column 2 lands in values[2]. After a
    // failed read the dialog is not filled and 1 is returned.
    if (get_tdmoe_trib_mode(run->box, run->card, &run->values[2]))
        return 1;
    column_dialog_show(run, view);
    return 0;
}

// T1 checked gives 2, anything else E1.
int trib_mode_validate(ColumnDialogRun *, const DialogView *view, int32_t *new_values)
{
    new_values[2] = view->get_check(view->handle, IDC_TDMOE_T1) ? 2 : 1;
    return 0;
}

// Goes through set_tdmoe_trib_mode and not a plain column write, because the mode also decides how
// many timeslots each port has and the entries must follow it.
void trib_mode_write(ColumnDialogRun *run, const int32_t *new_values)
{
    set_tdmoe_trib_mode(run->box, run->card, new_values[2]);
}

int trib_mode_ok(ColumnDialogRun *run, const DialogView *view)
{
    return take_and_write(run, view, trib_mode_write);
}

}  // namespace

// Column and slot follow the table's path: slot 7 on a 3448 box gives P.51.1.7.1.1.2.7. The 1
// after 51 asks for the model's base, which makes it 151 on a 9500.
const ColumnDialog tdmoe_trib_mode_dialog = {
    IDD_TDMOE_TRIB_MODE, "Transport Mode", CONTEXT_CARD, {51, 1, {1, 7, 1}, 3, INDEX_CARD_SLOT, {}, 0, 0},
    column_bit(2), column_bit(2), "tdmoeCard", mode_bindings, COUNT(mode_bindings), trib_mode_validate, nullptr, nullptr,
    nullptr, nullptr, trib_mode_open, trib_mode_ok, nullptr,
};

const ColumnDialog tdmoe_misc_dialog = {
    IDD_TDMOE_MISC, "TDMoE Misc.", CONTEXT_CARD, {51, 1, {1, 1}, 2, INDEX_CARD_SLOT, {}, 0, 0},
    column_range(2, 5), column_range(2, 5), "tdmoeCard", misc_bindings, 4, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Same template and address as the full dialog, but the column masks and the row count of 1 keep
// it to column 2, and misc_o9500_rule blanks the fields left over.
const ColumnDialog tdmoe_misc_o9500_dialog = {
    IDD_TDMOE_MISC, "TDMoE Misc.", CONTEXT_CARD, {51, 1, {1, 1}, 2, INDEX_CARD_SLOT, {}, 0, 0},
    column_bit(2), column_bit(2), "tdmoeCard", misc_bindings, 1, nullptr, nullptr, misc_o9500_rule,
    nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Indexed by slot and then port: column 4 of port 3 in slot 9 ends in 51.1.7.2.1.4.9.3 on a 3448
// box.
const ColumnDialog tdmoe_port_dialog = {
    IDD_TDMOE_PORT, "TDMoE", CONTEXT_PORT, {51, 1, {1, 7, 2}, 3, INDEX_ENTRY_PORT, {}, 0, 0},
    column_range(3, 5), column_range(3, 5), "tdmoeCard", port_bindings, COUNT(port_bindings), nullptr, nullptr,
    port_enable_rule, nullptr, nullptr, nullptr, nullptr, nullptr,
};

const ColumnDialog *tdmoe_misc_dialog_of(const Box *box)
{
    return card_o9500_io_rules(box) ? &tdmoe_misc_o9500_dialog : &tdmoe_misc_dialog;
}

// Address callback for get_card_mode and set_card_mode. It borrows the dialog's own table, so the
// dialog and the direct reads and writes can't drift apart.
static int trib_mode_oid(Box *box, const Card *card)
{
    unsigned long index[1] = {card->slot};
    int column_index = 0;
    int length = card_table_oid(box, &tdmoe_trib_mode_dialog.table, index, 1, &column_index);
    // card_table_oid leaves the column arc to its caller. A length of 0 means no address was
    // built, so nothing is filled in then.
    if (length)
        box->oid[column_index] = 2;
    return length;
}

int get_tdmoe_trib_mode(Box *box, Card *card, int32_t *mode)
{
    return get_card_mode(box, card, trib_mode_oid, mode);
}

int set_tdmoe_trib_mode(Box *box, Card *card, int32_t mode)
{
    return set_card_mode(box, card, trib_mode_oid, mode);
}

int get_tdmoe_misc_config(Box *box, Card *card, int32_t *values)
{
    return read_dialog_row_of_card(box, tdmoe_misc_dialog_of(box), card, values);
}

// The mode is read first because it sets the timeslot range of every port; each port's framing is
// read only once its entry exists, since the entry supplies the row index. Any failure returns 1
// at once and leaves the remaining ports unbuilt.
int build_tdmoe_entries(Box *box, Card *card)
{
    int32_t mode = 1;
    if (get_tdmoe_trib_mode(box, card, &mode))
        return 1;
    int last_ts = mode == 2 ? 24 : 31;
    const CardType *row = card->card_type;
    for (int p = row->first_port; p <= row->last_port; ++p) {
        HsEntry *port = add_card_port_entry(card, p, "Port-%02d", p, tdmoe_port_popup, 1);
        if (!port)
            return 1;
        int32_t values[CARD_COLUMN_VALUES] = {};
        if (read_dialog_row_of_entry(box, &tdmoe_port_dialog, port, values))
            return 1;
        // Framing 2 (E1) and 6 (T1) make ts0 usable. With framing 2 an E1 port gets ts00 to ts31,
        // 32 entries; with framing 1 it gets ts01 to ts31, 31 entries.
        if (add_timeslot_entries(port, values[3] == 2 || values[3] == 6, last_ts))
            return 1;
    }
    return 0;
}

int tdmoe_card_popup(UiWindow owner, Card *card, int x, int y)
{
    Box *box = current_box;
    // Not static, unlike the port popup's list: the first item depends on the model of the box
    // that is open now.
    const PopupItem items[] = {
        {"Edit TDMoE Misc. Configuration", POPUP_COLUMN_DIALOG, tdmoe_misc_dialog_of(box), 0, nullptr},
        {"Edit TDMoE Tributary Mode", POPUP_COLUMN_DIALOG, &tdmoe_trib_mode_dialog, 0, nullptr},
    };
    return run_card_popup(box, owner, card, x, y, items, 2);
}

int tdmoe_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    static const PopupItem items[] = {{"TDMoE", POPUP_COLUMN_DIALOG, &tdmoe_port_dialog, 0, nullptr}};
    return run_port_popup(current_box, owner, entry, title, x, y, items, 1);
}
