// The O9550R family's mapper dialogs and CC4A popups: the mapper setup
// dialog 168 and the per-port frame dialogs 169 (E1) and 171 (T1) as rows of
// the column-dialog engine with hooks of their own (the device read at
// opening, the changed-only writes and the copy command on OK, the copy
// radios enabling their range controls), the popups that open them
// directly, and the CC4A AUG and AU handlers over choosers 148 and 149.
#include "sdh/sdh_mapper.h"

#include <cstdio>
#include <cstdlib>

#include "backends/o9550/o9550_cards.h"
#include "core/box.h"
#include "resources/sdh_ids.h"
#include "sdh/sdh_config.h"

namespace {

// --- Dialog 168 ----------------------------------------------------------------------

BindingChoice oos_choices[16];
// Rebuilds the whole table on every call and returns file-level storage, so the pointer stays
// valid after the call. Each row pairs a 1-based code with its text: row 0 holds code 1 and row 15
// holds code 16. The control id is 0 because these rows fill a list instead of naming radio
// buttons.
const BindingChoice *oos_list()
{
    for (int i = 0; i < 16; i++)
        oos_choices[i] = {0, i + 1, mapper_oos_texts[i]};
    return oos_choices;
}

// run->aux[1..3]: the setup read at opening.
int mapper_type_open(ColumnDialogRun *run, const DialogView *view)
{
    // Without a box, or when the read fails, the function returns 1 before touching a control or
    // aux, so no zeroed setup is ever shown as if it came from the device.
    MapperSetup s = {};
    if (!run->box || get_mapper_setup(run->box, &s) != 0)
        return 1;
    // Kept so that mapper_type_ok can fall back on the read type and code when the controls give
    // no answer.
    run->aux[1] = s.type;
    run->aux[2] = s.oos_code;
    run->aux[3] = s.idle;
    view->set_check(view->handle, IDC_MAPPER_E1, s.type == MAPPER_TYPE_E1);
    view->set_check(view->handle, IDC_MAPPER_T1, s.type == MAPPER_TYPE_T1);
    view->fill_list(view->handle, IDC_MAPPER_OOS, oos_list(), 16);
    // Codes are 1-based and list rows 0-based, so code 5 selects row 4. A code outside 1 to 16
    // selects nothing here, and the OK hook then keeps the code that was read unless a row is
    // picked.
    if (s.oos_code >= 1 && s.oos_code <= 16)
        view->set_list_index(view->handle, IDC_MAPPER_OOS, s.oos_code - 1);
    char text[8];
    // Two hex digits, the same base parse_mapper_idle reads back: 126 is shown as "7e" and parses
    // to 126 again.
    snprintf(text, sizeof text, "%02x", s.idle);
    view->set_text(view->handle, IDC_MAPPER_IDLE, text);
    return 0;
}

int mapper_type_ok(ColumnDialogRun *run, const DialogView *view)
{
    char text[32] = "";
    view->get_text(view->handle, IDC_MAPPER_IDLE, text, sizeof text);
    // Starts from the values read at opening, so a type or code that the controls don't supply
    // goes back unchanged. Only the idle byte must come from the edit field.
    MapperSetup wanted = {(uint8_t)run->aux[1], (uint8_t)run->aux[2], 0};
    // Parsed before anything is written: bad text keeps the dialog open and leaves the device as
    // it was.
    if (parse_mapper_idle(text, &wanted.idle) != 0) {
        show_message("Idle data value must be in the range 0 - 0xff");
        return DIALOG_STAY_OPEN;
    }
    if (view->get_check(view->handle, IDC_MAPPER_E1))
        wanted.type = MAPPER_TYPE_E1;
    else if (view->get_check(view->handle, IDC_MAPPER_T1))
        wanted.type = MAPPER_TYPE_T1;
    // The reverse of the step in mapper_type_open: row 4 gives code 5. An index outside the 16
    // rows leaves the code read at opening in place.
    const int index = view->get_list_index(view->handle, IDC_MAPPER_OOS);
    if (index >= 0 && index < 16)
        wanted.oos_code = (uint8_t)(index + 1);
    begin_wait_cursor();
    const int failed = set_mapper_setup(run->box, &wanted);
    end_wait_cursor();
    if (failed)
        show_message("Failure applying settings.");
    return 1;
}

// --- Dialogs 169 and 171 -------------------------------------------------------------

struct FrameDialogShape {
    // Passed on to set_mapper_frame_setup; the dialog hooks themselves differ only through the
    // other fields.
    int t1;
    int ports;
    // Radio tables are given as pointer and count. The count must match the array, since
    // check_value and checked_value loop on it alone.
    const BindingChoice *frame;
    int frame_count;
    const BindingChoice *fdl;
    int fdl_count;
    const BindingChoice *ssm;  // null: none (T1)
    int ssm_count;
    int copy_ports, copy_slots, copy_all, copy_none;  // radio controls
};

// Each row is a radio's control id and the device value it stands for. The text stays null because
// the radio helpers read only those two fields.
const BindingChoice e1_frames[] = {{1037, 1, nullptr}, {1038, 2, nullptr}, {1039, 3, nullptr},
                                   {1040, 4, nullptr}, {1041, 5, nullptr}};
const BindingChoice e1_fdl[] = {{1042, 1, nullptr}, {1043, 2, nullptr}, {1044, 3, nullptr},
                                {1045, 4, nullptr}, {1046, 5, nullptr}, {1047, 6, nullptr}};
const BindingChoice e1_ssm[] = {{1048, 1, nullptr}, {1049, 2, nullptr}, {1050, 3, nullptr},
                                {1051, 4, nullptr}, {1052, 5, nullptr}, {1053, 6, nullptr}};
// Values don't follow the control ids here: 1039 means 15, not 13. The ids also overlap the E1
// tables with other meanings, 1040 being an FDL radio here but a frame radio there, so a table
// must only be used with its own dialog.
const BindingChoice t1_frames[] = {{1037, 11, nullptr}, {1038, 12, nullptr}, {1039, 15, nullptr}};
const BindingChoice t1_fdl[] = {{1040, 1, nullptr}, {1041, 11, nullptr}};

// Positional initialisers: each table is followed by its length, and the last four ids are the
// copy radios in the order ports, slots, all, none.
const FrameDialogShape e1_shape = {0, MAPPER_E1_PORTS, e1_frames, 5, e1_fdl, 6, e1_ssm, 6, 1014, 1015, 1016, 1017};
const FrameDialogShape t1_shape = {1, MAPPER_T1_PORTS, t1_frames, 3, t1_fdl, 2, nullptr, 0, 1010, 1011, 1012, 1013};

// Tells the dialogs apart by the address of their ColumnDialog object, so a run must point at
// t1_mapper_dialog itself and not at a copy. Any other dialog gets the E1 shape.
const FrameDialogShape &shape_of(const ColumnDialogRun *run)
{
    return run->dialog == &t1_mapper_dialog ? t1_shape : e1_shape;
}

// Sets or clears every radio of the group. A value missing from the table leaves them all clear,
// and checked_value then returns its keep argument, so an unknown device value survives an OK that
// doesn't touch the group.
void check_value(const DialogView *view, const BindingChoice *choices, int count, int value)
{
    for (int i = 0; i < count; i++)
        view->set_check(view->handle, choices[i].ctrl, choices[i].value == value);
}

// The checked radio's value, or keep when none is checked.
int checked_value(const DialogView *view, const BindingChoice *choices, int count, int keep)
{
    for (int i = 0; i < count; i++)
        if (view->get_check(view->handle, choices[i].ctrl))
            return choices[i].value;
    return keep;
}

// Shared by both frame dialogs and refilled at each opening. The port arrays have MAPPER_T1_PORTS
// entries, so no shape may have more ports than that. They live at file level because the choices
// point into the text arrays and frame_ok reads the values back through list_value.
BindingChoice port_choices[MAPPER_T1_PORTS];
BindingChoice slot_choices[MAPPER_VIRTUAL_SLOTS];
char port_texts[MAPPER_T1_PORTS][16];
char slot_texts[MAPPER_VIRTUAL_SLOTS][16];

// Fills both ends of each range from the same table, so equal rows mean equal numbers at either
// end.
void fill_ranges(const DialogView *view, int ports)
{
    for (int i = 0; i < ports; i++) {
        snprintf(port_texts[i], sizeof port_texts[i], "port%d", i + 1);
        port_choices[i] = {0, i + 1, port_texts[i]};
    }
    for (int i = 0; i < MAPPER_VIRTUAL_SLOTS; i++) {
        snprintf(slot_texts[i], sizeof slot_texts[i], "VS%d", i + 1);
        slot_choices[i] = {0, i + 1, slot_texts[i]};
    }
    view->fill_list(view->handle, IDC_MAPPER_FROM_PORT, port_choices, ports);
    view->fill_list(view->handle, IDC_MAPPER_THROUGH_PORT, port_choices, ports);
    view->fill_list(view->handle, IDC_MAPPER_FROM_SLOT, slot_choices, MAPPER_VIRTUAL_SLOTS);
    view->fill_list(view->handle, IDC_MAPPER_THROUGH_SLOT, slot_choices, MAPPER_VIRTUAL_SLOTS);
    // The ranges start out covering everything, from the first entry through the last, so choosing
    // a copy radio without touching the lists addresses the full range.
    view->set_list_index(view->handle, IDC_MAPPER_FROM_PORT, 0);
    view->set_list_index(view->handle, IDC_MAPPER_THROUGH_PORT, ports - 1);
    view->set_list_index(view->handle, IDC_MAPPER_FROM_SLOT, 0);
    view->set_list_index(view->handle, IDC_MAPPER_THROUGH_SLOT, MAPPER_VIRTUAL_SLOTS - 1);
}

// Derives the state of the four lists from the copy radios, so it has to run after those radios
// are set. With "all" or "none" checked, both flags are 0 and the four lists are disabled.
void enable_ranges(const FrameDialogShape &s, const DialogView *view)
{
    const int ports = view->get_check(view->handle, s.copy_ports);
    const int slots = view->get_check(view->handle, s.copy_slots);
    view->enable(view->handle, IDC_MAPPER_FROM_PORT, ports);
    view->enable(view->handle, IDC_MAPPER_THROUGH_PORT, ports);
    view->enable(view->handle, IDC_MAPPER_FROM_SLOT, slots);
    view->enable(view->handle, IDC_MAPPER_THROUGH_SLOT, slots);
}

// The cast holds only for runs prepared by run_frame_dialog, which points context at a
// MapperPortContext.
MapperPortContext *port_context(ColumnDialogRun *run) { return static_cast<MapperPortContext *>(run->context); }

int frame_open(ColumnDialogRun *run, const DialogView *view)
{
    const FrameDialogShape &s = shape_of(run);
    MapperPortContext *ctx = port_context(run);
    // The null tests come first because the read dereferences the port entry. The result lands in
    // ctx->setup, which frame_ok later edits in place.
    if (!run->box || !ctx || !ctx->port ||
        get_mapper_frame_setup(run->box, ctx->port->slot, ctx->port->port, &ctx->setup) != 0)
        return 1;
    check_value(view, s.frame, s.frame_count, ctx->setup.frame_type);
    check_value(view, s.fdl, s.fdl_count, ctx->setup.fdl);
    if (s.ssm)
        check_value(view, s.ssm, s.ssm_count, ctx->setup.ssm);
    // Every opening starts with no copy selected, so a plain OK writes just this port. This must
    // precede enable_ranges, which reads these radios.
    view->set_check(view->handle, s.copy_ports, 0);
    view->set_check(view->handle, s.copy_slots, 0);
    view->set_check(view->handle, s.copy_all, 0);
    view->set_check(view->handle, s.copy_none, 1);
    fill_ranges(view, s.ports);
    enable_ranges(s, view);
    return 0;
}

void frame_command(ColumnDialogRun *run, const DialogView *view, int ctrl, int)
{
    const FrameDialogShape &s = shape_of(run);
    const int copy[4] = {s.copy_ports, s.copy_slots, s.copy_all, s.copy_none};
    // Commands from other controls, such as the frame or FDL radios, must not disturb the copy
    // choice.
    if (ctrl != copy[0] && ctrl != copy[1] && ctrl != copy[2] && ctrl != copy[3])
        return;
    // The range boxes sit between the copy radios, which splits their
    // automatic group: the clicked one alone stays checked.
    for (int c : copy)
        view->set_check(view->handle, c, c == ctrl);
    enable_ranges(s, view);
}

// Returns the 1-based number behind the selected row, or 0 when no valid row is selected. The 0
// lies below the lower bound of 1 that frame_ok hands to check_range.
int list_value(const DialogView *view, int ctrl, const BindingChoice *choices, int count)
{
    const int i = view->get_list_index(view->handle, ctrl);
    return i >= 0 && i < count ? choices[i].value : 0;
}

// Collects the radios into ctx->setup, validates the copy range, and only then talks to the
// device. A rejected range returns with nothing written; the edited setup stays in the context,
// and the next OK reads the radios again over it.
int frame_ok(ColumnDialogRun *run, const DialogView *view)
{
    const FrameDialogShape &s = shape_of(run);
    MapperPortContext *ctx = port_context(run);
    MapperFrameSetup &w = ctx->setup;
    w.frame_type = (uint8_t)checked_value(view, s.frame, s.frame_count, w.frame_type);
    w.fdl = (uint8_t)checked_value(view, s.fdl, s.fdl_count, w.fdl);
    // T1 has no SSM table, so the value read at opening is left as it is.
    if (s.ssm)
        w.ssm = (uint8_t)checked_value(view, s.ssm, s.ssm_count, w.ssm);
    // A copy of 0 means no copy command. The "all" choice leaves first and last at 0, as its
    // command takes no range.
    int copy = 0, first = 0, last = 0;
    if (view->get_check(view->handle, s.copy_ports)) {
        copy = MAPPER_COPY_TO_PORTS;
        first = list_value(view, IDC_MAPPER_FROM_PORT, port_choices, s.ports);
        last = list_value(view, IDC_MAPPER_THROUGH_PORT, port_choices, s.ports);
        if (check_range(first, last, 1, s.ports) != 0) {
            show_message("Copy port range is invalid.  Please correct or cancel.");
            return DIALOG_STAY_OPEN;
        }
    } else if (view->get_check(view->handle, s.copy_slots)) {
        copy = MAPPER_COPY_TO_SLOTS;
        first = list_value(view, IDC_MAPPER_FROM_SLOT, slot_choices, MAPPER_VIRTUAL_SLOTS);
        last = list_value(view, IDC_MAPPER_THROUGH_SLOT, slot_choices, MAPPER_VIRTUAL_SLOTS);
        if (check_range(first, last, 1, MAPPER_VIRTUAL_SLOTS) != 0) {
            show_message("Copy slot range is invalid.  Please correct or cancel.");
            return DIALOG_STAY_OPEN;
        }
    } else if (view->get_check(view->handle, s.copy_all)) {
        copy = MAPPER_COPY_TO_ALL;
    }
    const uint8_t vs = ctx->port->slot, port = ctx->port->port;
    begin_wait_cursor();
    // A copy follows only a successful write of the port itself.
    if (set_mapper_frame_setup(run->box, vs, port, ctx, s.t1) == 0) {
        if (copy == MAPPER_COPY_TO_PORTS)
            copy_mapper_frame_to_ports(run->box, vs, port, (uint8_t)first, (uint8_t)last);
        else if (copy == MAPPER_COPY_TO_SLOTS)
            copy_mapper_frame_to_slots(run->box, vs, port, (uint8_t)first, (uint8_t)last);
        else if (copy == MAPPER_COPY_TO_ALL)
            copy_mapper_frame_to_all(run->box, vs, port);
    }
    end_wait_cursor();
    return 1;
}

// Starts from a zeroed ColumnDialog, so whatever is not set here stays zero or null. A null
// command, as the mapper type dialog passes, means the dialog has no command hook.
ColumnDialog own_dialog(int template_id, const char *caption, int context_kind,
                        int (*open)(ColumnDialogRun *, const DialogView *),
                        int (*ok)(ColumnDialogRun *, const DialogView *),
                        void (*command)(ColumnDialogRun *, const DialogView *, int, int))
{
    ColumnDialog d = {};
    d.template_id = template_id;
    d.caption = caption;
    d.context_kind = context_kind;
    d.open = open;
    d.ok = ok;
    d.command = command;
    return d;
}

// Shared by the E1 and T1 port popups. Gives 1 only when the dialog itself ends with 1, and 0 when
// the box, the port or the dialog engine is missing.
int run_frame_dialog(Box *box, UiWindow owner, const ColumnDialog *dialog, HsEntry *port, const char *title)
{
    const CardUi *ui = card_ui();
    if (!box || !port || !ui || !ui->run_column_dialog)
        return 0;
    // ctx and record are locals that the run points to, so they must outlive the dialog; nothing
    // may keep the run after this function returns.
    MapperPortContext ctx = {{}, title, port};
    PortDialogContext record = {};
    record.title = title;
    record.entry = port;
    ColumnDialogRun run = column_dialog_port_run(dialog, box, &record);
    // Must follow column_dialog_port_run, which builds the whole run; the frame hooks expect this
    // context.
    run.context = &ctx;
    return ui->run_column_dialog(owner, &run) == 1;
}

// Without a chooser hook the result is 2. The callers go on only with 1, so this case ends like a
// dismissed chooser and changes nothing.
int run_chooser(UiWindow owner, int id, SdhChooserParams *params)
{
    const SdhShellHooks *hooks = sdh_shell_hooks();
    return hooks && hooks->chooser ? hooks->chooser(owner, id, params) : 2;
}
}

const ColumnDialog mapper_type_dialog =
    own_dialog(IDD_MAPPER_TYPE, "Mapper Type Setup", CONTEXT_CARD, mapper_type_open, mapper_type_ok, nullptr);
// The E1 and T1 dialogs share the same three hooks; shape_of picks the ports and radio tables from
// the dialog's address.
const ColumnDialog e1_mapper_dialog =
    own_dialog(IDD_MAPPER_E1, "E1 Mapper Config", CONTEXT_PORT, frame_open, frame_ok, frame_command);
const ColumnDialog t1_mapper_dialog =
    own_dialog(IDD_MAPPER_T1, "T1 Mapper Config", CONTEXT_PORT, frame_open, frame_ok, frame_command);

// Reads hexadecimal, with or without a 0x prefix: "ff" gives 255, while "100" gives 256 and is
// refused. On refusal *idle keeps its old value. A null pointer is read as an empty string, since
// strtol must not get null.
int parse_mapper_idle(const char *text, uint8_t *idle)
{
    char *end = nullptr;
    const long value = strtol(text ? text : "", &end, 16);
    if (value < 0 || value > 0xff)
        return 1;
    *idle = (uint8_t)value;
    return 0;
}

int mapper_card_popup(UiWindow owner, Card *card, int, int)
{
    Box *box = current_box;
    const CardUi *ui = card_ui();
    if (!box || !card || !ui || !ui->run_column_dialog)
        return 0;
    CardDialogContext record = {};
    record.card = card;
    record.slot_name = card_slot_name(box, card);
    ColumnDialogRun run = column_dialog_card_run(&mapper_type_dialog, box, &record);
    return ui->run_column_dialog(owner, &run) == 1;
}

int e1_mapper_port_popup(UiWindow owner, HsEntry *port, const char *title, int, int)
{
    return run_frame_dialog(current_box, owner, &e1_mapper_dialog, port, title);
}

int t1_mapper_port_popup(UiWindow owner, HsEntry *port, const char *title, int, int)
{
    return run_frame_dialog(current_box, owner, &t1_mapper_dialog, port, title);
}

// Lets the user choose a new type for the AUG, writes it, and has the card's subtree refreshed.
// Returns 0 when nothing was attempted and 1 once a write was tried, even if it failed.
int o9550_cc4a_aug_popup(UiWindow owner, HsEntry *aug, const char *title, int, int)
{
    Box *box = current_box;
    if (!box || !aug || !aug->card)
        return 0;
    // No VC4-4C on this family: the option stays off.
    SdhChooserParams params = {title, 0, 0, aug->type, aug->type, 0, 0};
    // A zero code or the type already in place counts as no change, so reopening and confirming
    // the same type sends nothing to the device.
    if (run_chooser(owner, 148, &params) != 1 || params.code_out == 0 || params.code_out == aug->type)
        return 0;
    // The new high-order type decides the low-order default, with the box's naming taken into
    // account, and the same default goes into all three low-order arguments.
    const uint8_t lo = lo_default_for_ho(params.code_out, box->sdh_naming);
    begin_wait_cursor();
    const int failed = o9550_set_cc4a_granularity(box, aug, params.code_out, lo, lo, lo);
    end_wait_cursor();
    // Refreshes from the card, not from the AUG, and only after success, so a failed write leaves
    // the displayed tree alone.
    if (!failed)
        notify_subtree_replaced(aug->card);
    return 1;
}

// Works like the AUG popup, but passes the parent's type to the chooser, or 0 when the AU has no
// parent, and sends the chosen code without low-order defaults.
int o9550_cc4a_au_popup(UiWindow owner, HsEntry *au, const char *title, int, int)
{
    Box *box = current_box;
    if (!box || !au || !au->card)
        return 0;
    SdhChooserParams params = {title, 0, (uint8_t)(au->parent ? au->parent->type : 0), au->type, au->type, 0, 0};
    if (run_chooser(owner, 149, &params) != 1 || params.code_out == 0 || params.code_out == au->type)
        return 0;
    begin_wait_cursor();
    const int failed = o9550_set_cc4a_au_granularity(box, au, params.code_out);
    end_wait_cursor();
    if (!failed)
        notify_subtree_replaced(au->card);
    return 1;
}
