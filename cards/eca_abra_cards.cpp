// The ECA and ABRA card modules. ECA: ports EP-01, EP-02, CP-01, CP-02 of
// 32 timeslots, the EP law and the per-timeslot cancellation mode over a
// timeslot range. ABRA: groups by the card's group format, the card law,
// silence detection, group function and mode, and the group members.
#include "cards/eca_abra_cards.h"

#include <cstdio>

#include "cards/card_framework.h"
#include "cards/card_modules.h"
#include "core/box.h"
#include "core/models.h"
#include "core/snmp_access.h"

namespace {

#define COUNT(a) static_cast<int>(sizeof(a) / sizeof(a[0]))

const int ECA_PORT_BASE = 100;
const int ABRA_GROUP_BASE = 120;

// --- Single objects ----------------------------------------------------------------

int group_number(const HsEntry *entry)
{
    return entry->port - ABRA_GROUP_BASE;
}

// --- ECA ------------------------------------------------------------------------------

int eca_port_index(const ColumnDialogRun *run, int, unsigned long *index)
{
    if (!run->entry)
        return 0;
    index[0] = run->entry->slot;
    index[1] = static_cast<unsigned long>(run->entry->port - ECA_PORT_BASE);
    return 2;
}

int eca_timeslot_index(const ColumnDialogRun *run, int unit, unsigned long *index)
{
    if (!run->entry)
        return 0;
    index[0] = run->entry->slot;
    index[1] = static_cast<unsigned long>(run->entry->port - ECA_PORT_BASE);
    index[2] = static_cast<unsigned long>(unit > 0 ? unit : run->entry->channel);
    return 3;
}

const BindingChoice law_radios[] = {{1037, 1, nullptr}, {1038, 2, nullptr}};
const ColumnBinding eca_mode_bindings[] = {{BIND_RADIO, 3, 0, law_radios, 2, 0, 0, 0, 0, nullptr, nullptr}};
const ColumnBinding abra_law_bindings[] = {{BIND_RADIO, 2, 0, law_radios, 2, 0, 0, 0, 0, nullptr, nullptr}};

const BindingChoice cancel_radios[] = {{1037, 1, nullptr}, {1038, 2, nullptr}, {1039, 3, nullptr}, {1040, 4, nullptr}};
const ColumnBinding eca_cancel_bindings[] = {{BIND_RADIO, 4, 0, cancel_radios, 4, 0, 0, 0, 0, nullptr, nullptr}};

void eca_range_bounds(const ColumnDialogRun *run, int *first, int *last)
{
    const CardType *row = run->card ? run->card->card_type : nullptr;
    *first = row ? row->first_ts : 1;
    *last = row ? row->last_ts : 0;
}

const RangeSpec eca_range = {RANGE_TSI, 1022, 1023, eca_range_bounds,
                             "Invalid tsi range %d through %d.  Please correct or cancel.", nullptr};

// The detections of the clicked timeslot, read only.
const CardTable eca_detection_table = {56, 0, {3}, 1, INDEX_GIVEN, {}, 0, 0};

const char *detected_text(int32_t value)
{
    return value == 1 ? "no" : value == 2 ? "yes" : "";
}

int eca_cancellation_open(ColumnDialogRun *run, const DialogView *view)
{
    if (column_dialog_read(run, 0, run->values))
        return 1;
    unsigned long index[3];
    eca_timeslot_index(run, 0, index);
    int column_index = 0;
    int length = card_table_oid(run->box, &eca_detection_table, index, 3, &column_index);
    if (!length || column_io()->read(run->box, length, column_index, column_range(4, 5), run->aux, "ecaCard"))
        return 1;
    column_dialog_show(run, view);
    view->set_text(view->handle, 1024, detected_text(run->aux[4]));
    view->set_text(view->handle, 1025, detected_text(run->aux[5]));
    return 0;
}

// --- ABRA: silence ---------------------------------------------------------------------

const BindingChoice silence_radios[] = {{1037, 1, nullptr}, {1038, 2, nullptr}};
const ColumnBinding silence_bindings[] = {
    {BIND_RADIO, 2, 0, silence_radios, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_DISPLAY, 3, 1022, nullptr, 0, 0, 0, 0, 0, nullptr, "%d"},
    {BIND_DISPLAY, 4, 1023, nullptr, 0, 0, 0, 0, 0, nullptr, "%d"},
};

const int AUX_LARGEST = 0;  // aux[0]: the largest threshold; aux[2]: the card law

void silence_enable_rule(ColumnDialogRun *, const DialogView *view)
{
    int enabled = view->get_check(view->handle, 1038);
    view->enable(view->handle, 1022, enabled);
    view->enable(view->handle, 1023, enabled);
}

void fill_if_out_of_range(const DialogView *view, int ctrl, int32_t largest)
{
    char text[64];
    int32_t value = 0;
    dialog_text(view, ctrl, text, sizeof text);
    if (parse_decimal_text(text, 1, largest, &value))
        view->set_text(view->handle, ctrl, "1");
}

void silence_command(ColumnDialogRun *run, const DialogView *view, int ctrl, int)
{
    if (ctrl != 1038 || !view->get_check(view->handle, 1038))
        return;
    fill_if_out_of_range(view, 1022, run->aux[AUX_LARGEST]);
    fill_if_out_of_range(view, 1023, 50);
}

int silence_validate(ColumnDialogRun *run, const DialogView *view, int32_t *new_values)
{
    if (new_values[2] == 2) {
        char text[64];
        dialog_text(view, 1022, text, sizeof text);
        if (parse_decimal_text(text, 1, run->aux[AUX_LARGEST], &new_values[3])) {
            show_message("Threshold invalid.  Please correct or cancel.");
            return 1;
        }
        dialog_text(view, 1023, text, sizeof text);
        if (parse_decimal_text(text, 1, 50, &new_values[4])) {
            show_message("Det. Period invalid.  Please correct or cancel.");
            return 1;
        }
    } else if (new_values[2] == 1) {
        new_values[3] = 0;
        new_values[4] = 0;
    }
    return 0;
}

int silence_open(ColumnDialogRun *run, const DialogView *view)
{
    if (column_dialog_read(run, 0, run->values))
        return 1;
    if (read_dialog_row_of_card(run->box, &abra_format_dialog, run->card, run->aux))
        return 1;
    int32_t law = run->aux[2];
    run->aux[AUX_LARGEST] = abra_largest_threshold(law);
    column_dialog_show(run, view);
    char text[32] = "";
    if (run->aux[AUX_LARGEST])
        snprintf(text, sizeof text, "1 - %d", run->aux[AUX_LARGEST]);
    view->set_text(view->handle, 1024, text);
    return 0;
}

// --- ABRA: group function -------------------------------------------------------------------

int abra_group_index(const ColumnDialogRun *run, int, unsigned long *index)
{
    if (!run->entry)
        return 0;
    index[0] = run->entry->slot;
    index[1] = static_cast<unsigned long>(group_number(run->entry));
    return 2;
}

const BindingChoice function_radios[] = {{1037, 1, nullptr}, {1038, 2, nullptr}, {1039, 3, nullptr}};
const BindingChoice rate_radios[] = {{1040, 1, nullptr}, {1041, 2, nullptr}};
const ColumnBinding function_bindings[] = {
    {BIND_RADIO, 3, 0, function_radios, 3, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 4, 0, rate_radios, 2, 0, 0, 0, 0, nullptr, nullptr},
};
const int IDC_MASTER_SLAVE = 1042, IDC_CONFERENCE = 1043;
const int AUX_MODE_READ = 3, AUX_MODE_NEW = 4;

void function_enable_rule(ColumnDialogRun *, const DialogView *view)
{
    int mju = view->get_check(view->handle, 1039);
    view->enable(view->handle, 1040, mju);
    view->enable(view->handle, 1041, mju);
    view->enable(view->handle, IDC_CONFERENCE, view->get_check(view->handle, 1037));
}

void function_command(ColumnDialogRun *, const DialogView *view, int ctrl, int)
{
    if (ctrl < 1037 || ctrl > 1039)
        return;
    if (view->get_check(view->handle, 1039) && !view->get_check(view->handle, 1040) &&
        !view->get_check(view->handle, 1041))
        view->set_check(view->handle, 1041, 1);
    if (!view->get_check(view->handle, 1037)) {
        view->set_check(view->handle, IDC_MASTER_SLAVE, 1);
        view->set_check(view->handle, IDC_CONFERENCE, 0);
    }
    function_enable_rule(nullptr, view);
}

int function_open(ColumnDialogRun *run, const DialogView *view)
{
    if (column_dialog_read(run, 0, run->values))
        return 1;
    if (!run->entry || get_abra_group_function(run->box, run->entry, &run->aux[AUX_MODE_READ]))
        return 1;
    column_dialog_show(run, view);
    view->set_check(view->handle, IDC_MASTER_SLAVE, run->aux[AUX_MODE_READ] == 1);
    view->set_check(view->handle, IDC_CONFERENCE, run->aux[AUX_MODE_READ] == 2);
    function_enable_rule(run, view);
    return 0;
}

// Analog keeps the chosen mode; Digital and MJU work as master/slave only.
int function_validate(ColumnDialogRun *run, const DialogView *view, int32_t *new_values)
{
    int32_t mode = run->aux[AUX_MODE_READ];
    if (view->get_check(view->handle, 1037)) {
        new_values[3] = 1;
        new_values[4] = run->values[4];
        if (view->get_check(view->handle, IDC_MASTER_SLAVE))
            mode = 1;
        else if (view->get_check(view->handle, IDC_CONFERENCE))
            mode = 2;
    } else if (view->get_check(view->handle, 1038)) {
        new_values[3] = 2;
        new_values[4] = run->values[4];
        mode = 1;
    } else if (view->get_check(view->handle, 1039)) {
        new_values[3] = 3;
        mode = 1;
    } else {
        new_values[3] = run->values[3];
        new_values[4] = run->values[4];
    }
    run->aux[AUX_MODE_NEW] = mode;
    return 0;
}

int group_mode_oid(Box *box, const HsEntry *group)
{
    return box_oid(box, 58, 6, 1, 3, group->slot, group_number(group));
}

void function_after_write(ColumnDialogRun *run, const int32_t *, const int32_t *)
{
    int32_t mode = 1;
    if (get_abra_group_function(run->box, run->entry, &mode) || mode == run->aux[AUX_MODE_NEW])
        return;
    int length = group_mode_oid(run->box, run->entry);
    SnmpResult result = my_snmp_set_int(run->box->set_session, run->box->oid, length, run->aux[AUX_MODE_NEW]);
    if (result)
        show_snmp_error(run->box, result, "setting configuration", "Retry Operation");
}

// --- ABRA: members ----------------------------------------------------------------------------

int member_oid(Box *box, const void *context, int cell)
{
    const HsEntry *group = static_cast<const HsEntry *>(context);
    return box_oid(box, 58, 2, 1, 4, group->slot, group_number(group), cell + 1);
}

const CellArray member_cells = {16, member_oid, -1, 1};

#define MEMBER(ch) {BIND_CHECK, ch, IDC_ABRA_MEMBER_BASE + ch, nullptr, 0, 0, 0, 2, 1, nullptr, nullptr}
const ColumnBinding member_bindings[] = {
    MEMBER(1), MEMBER(2),  MEMBER(3),  MEMBER(4),  MEMBER(5),  MEMBER(6),  MEMBER(7),  MEMBER(8),
    MEMBER(9), MEMBER(10), MEMBER(11), MEMBER(12), MEMBER(13), MEMBER(14), MEMBER(15), MEMBER(16),
};

int members_open(ColumnDialogRun *run, const DialogView *view)
{
    if (!run->entry || get_abra_group_config(run->box, run->entry, &run->values[1]))
        return 1;
    column_dialog_show(run, view);
    char text[32];
    snprintf(text, sizeof text, "Group %d", group_number(run->entry));
    view->set_text(view->handle, 1022, text);
    return 0;
}

void members_write(ColumnDialogRun *run, const int32_t *new_values)
{
    int32_t device_values[16];
    if (get_abra_group_config(run->box, run->entry, device_values) == 0)
        write_cell_array(run->box, &member_cells, run->entry, &new_values[1], device_values);
}

int members_ok(ColumnDialogRun *run, const DialogView *view)
{
    return take_and_write(run, view, members_write);
}

}  // namespace

// --- The dialogs ------------------------------------------------------------------------------

const ColumnDialog eca_mode_dialog = {
    IDD_ECA_MODE, "ECA Mode", CONTEXT_PORT, {56, 0, {1}, 1, INDEX_GIVEN, {}, 0, 0}, column_bit(3), column_bit(3),
    "ecaCard", eca_mode_bindings, 1, nullptr, nullptr, nullptr, nullptr, eca_port_index, nullptr, nullptr, nullptr,
};

const ColumnDialog eca_cancellation_dialog = {
    IDD_ECA_CANCELLATION, "ECA Cancellation Config", CONTEXT_PORT, {56, 0, {2}, 1, INDEX_GIVEN, {}, 0, 0},
    column_bit(4), column_bit(4), "ecaCard", eca_cancel_bindings, 1, nullptr, nullptr, nullptr, &eca_range,
    eca_timeslot_index, eca_cancellation_open, nullptr, nullptr,
};

const ColumnDialog abra_format_dialog = {
    IDD_ABRA_FORMAT, "ABRA Format", CONTEXT_CARD, {58, 0, {1}, 1, INDEX_CARD_SLOT, {}, 0, 0}, column_bit(2),
    column_bit(2), "abra-card", abra_law_bindings, 1, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr,
};

const ColumnDialog abra_silence_dialog = {
    IDD_ABRA_SILENCE, "ABRA Silence Detection", CONTEXT_CARD, {58, 0, {5}, 1, INDEX_CARD_SLOT, {}, 0, 0},
    column_range(2, 4), column_range(2, 4), "abra-card", silence_bindings, COUNT(silence_bindings),
    silence_validate, nullptr, silence_enable_rule, nullptr, nullptr, silence_open, nullptr, silence_command,
};

const ColumnDialog abra_group_function_dialog = {
    IDD_ABRA_GROUP_FUNCTION, "ABRA Group Function", CONTEXT_PORT, {58, 0, {8}, 1, INDEX_GIVEN, {}, 0, 0},
    column_range(3, 4), column_range(3, 4), "abra-card", function_bindings, COUNT(function_bindings),
    function_validate, function_after_write, nullptr, nullptr, abra_group_index, function_open, nullptr,
    function_command,
};

const ColumnDialog abra_switch_dialog = {
    IDD_ABRA_SWITCH, "ABRA Switch Config", CONTEXT_PORT, {58, 0, {2}, 1, INDEX_GIVEN, {}, 0, 0}, 0, 0, "abra-card",
    member_bindings, COUNT(member_bindings), nullptr, nullptr, nullptr, nullptr, nullptr, members_open,
    members_ok, nullptr,
};

const ColumnDialog abra_conference_dialog = {
    IDD_ABRA_CONFERENCE, "ABRA Conference Members", CONTEXT_PORT, {58, 0, {2}, 1, INDEX_GIVEN, {}, 0, 0}, 0, 0,
    "abra-card", member_bindings, COUNT(member_bindings), nullptr, nullptr, nullptr, nullptr, nullptr,
    members_open, members_ok, nullptr,
};

// --- Readers ----------------------------------------------------------------------------------

int32_t abra_largest_threshold(int32_t law)
{
    return law == 1 ? 8159 : law == 2 ? 4096 : 0;
}

int get_abra_format(Box *box, Card *card, int32_t *format)
{
    uint32_t base = box && box->model ? box->model->card_code_base : 0;
    int32_t value = 1;
    int failed = get_card_int_object(box, box_oid(box, 58 + base, 9, 1, 2, card->slot), &value, "Rescan device");
    *format = failed ? 1 : value;
    return failed;
}

int get_abra_group_function(Box *box, const HsEntry *group, int32_t *mode)
{
    int32_t value = 1;
    int failed = get_card_int_object(box, group_mode_oid(box, group), &value, "Rescan device");
    *mode = failed ? 1 : value;
    return failed;
}

int get_abra_group_config(Box *box, const HsEntry *group, int32_t *values)
{
    if (read_cell_array(box, &member_cells, group, values))
        return 1;
    for (int ch = 0; ch < 16; ++ch)
        if (values[ch] == member_cells.unread) {
            show_error("get_abra_group_config(), device did not return all parameters");
            return 1;
        }
    return 0;
}

// --- Builders ---------------------------------------------------------------------------------

int build_eca_entries(Box *, Card *card)
{
    const CardType *row = card->card_type;
    for (int n = row->first_port; n <= row->last_port; ++n) {
        int ep = n <= ECA_PORT_BASE + 2;
        HsEntry *port = add_card_port_entry(card, n, ep ? "EP-%02d" : "CP-%02d", ep ? n - 100 : n - 102,
                                            ep ? eca_port_popup : nullptr, ep);
        if (!port || add_timeslot_entries(port, 0, row->last_ts))
            return 1;
        if (!ep)
            continue;
        for (HsEntry *ts = port->child; ts; ts = ts->next) {
            ts->popup = eca_timeslot_popup;
            ts->popup_unchecked = 1;
        }
    }
    return 0;
}

int build_abra_entries(Box *box, Card *card)
{
    int32_t format = 1;
    if (get_abra_format(box, card, &format))
        return 1;
    int last_group = 0, last_ts = 0;
    if (format == 1) {
        last_group = ABRA_GROUP_BASE + 8;
        last_ts = 16;
    } else if (format == 2) {
        last_group = ABRA_GROUP_BASE + 42;
        last_ts = 3;
    } else {
        return 0;
    }
    for (int n = ABRA_GROUP_BASE + 1; n <= last_group; ++n) {
        HsEntry *group = add_card_port_entry(card, n, "GP%d", n - ABRA_GROUP_BASE, abra_group_popup, 1);
        if (!group || add_timeslot_entries(group, 0, last_ts))
            return 1;
    }
    return 0;
}

// --- Popups -----------------------------------------------------------------------------------

int eca_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    static const PopupItem items[] = {{"ECA Mode", POPUP_COLUMN_DIALOG, &eca_mode_dialog, 0, nullptr}};
    return run_port_popup(current_box, owner, entry, title, x, y, items, 1);
}

int eca_timeslot_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    static const PopupItem items[] = {
        {"Edit ECA Cancellation Configuration", POPUP_COLUMN_DIALOG, &eca_cancellation_dialog, 0, nullptr},
        {"Edit Endpoint Information", POPUP_ENDPOINT_INFO, nullptr, 0, nullptr},
    };
    return run_port_popup(current_box, owner, entry, title, x, y, items, 2);
}

int abra_card_popup(UiWindow owner, Card *card, int x, int y)
{
    static const PopupItem items[] = {
        {"ABRA Card Format", POPUP_COLUMN_DIALOG, &abra_format_dialog, 0, nullptr},
        {"ABRA Card Silence Detection", POPUP_COLUMN_DIALOG, &abra_silence_dialog, 0, nullptr},
    };
    return run_card_popup(current_box, owner, card, x, y, items, 2);
}

// The second item follows the group mode read when the popup opens; the
// member dialog that opens is the one of the mode the device holds when the
// item is chosen. Another mode leaves the setup item alone in the menu.
int abra_group_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    Box *box = current_box;
    int32_t mode = 1;
    get_abra_group_function(box, entry, &mode);  // a failure is reported; mode 1 then
    PopupItem items[] = {
        {"Edit Group Setup", POPUP_COLUMN_DIALOG, &abra_group_function_dialog, 0, nullptr},
        {mode == 1 ? "Edit Group Bridge Switch Configuration" : "Edit Group Conference Membership",
         POPUP_COLUMN_DIALOG, nullptr, 0, nullptr},
    };
    int index = choose_popup_item(owner, x, y, items, (mode == 1 || mode == 2) ? 2 : 1);
    if (index < 0)
        return 0;
    if (index == 1) {
        get_abra_group_function(box, entry, &mode);
        items[1].dialog = mode == 1 ? &abra_switch_dialog : &abra_conference_dialog;
    }
    return open_port_popup_item(box, owner, entry, title, &items[index]);
}
