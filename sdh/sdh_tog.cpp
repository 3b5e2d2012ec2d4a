// The TOG card's popups, its three granularity changes and its path
// dialogs as rows of the card-module column-dialog engine: the copy-range
// dialogs use the engine's range loop with the parent's child count as
// bound, the PDH enable its cell array, and the granularity dialogs open
// and end through their own hooks so that only a change the user made is
// ever written.
#include "sdh/sdh_tog.h"

#include <cstdio>
#include <cstring>

#include "backends/am3440/am3440_request.h"
#include "backends/o9400x/o9400x_tog.h"
#include "backends/sdh/sdh.h"
#include "cards/card_modules.h"
#include "core/box.h"
#include "core/snmp_access.h"
#include "core/ui.h"
#include "sdh/sdh_config.h"

// Takes a real array. Given a pointer it would still compile and divide the pointer's size
// instead, so the choice and binding tables must stay arrays at the point of use.
#define COUNT(a) static_cast<int>(sizeof(a) / sizeof(a[0]))
// Ties a button to its meaning through one pair: R(5, 3) is the control sdh_radio_id(5, 3)
// standing for value 3 in column 5. Hooks that test buttons directly rebuild the same id from the
// same pair.
#define R(c, v) {sdh_radio_id(c, v), v, nullptr}
#define RADIO(c, choices) {BIND_RADIO, c, 0, choices, COUNT(choices), 0, 0, 0, 0, nullptr, nullptr}

namespace {

const char READER[] = "tog-card";
const char SETTING[] = "setting configuration";
const char RETRY[] = "Retry Operation";

// Yields exactly 0 or 1, with 0 for a null box; ho_open relies on that when it indexes
// ho_button_texts with the result.
int sdh_naming(const Box *box) { return box && box->sdh_naming == 1; }

// --- Addressing: s.aug.au[.ch] under P.10 ---------------------------------------------

// s.aug.au with the range unit in place of au.
int au_row(const ColumnDialogRun *run, int unit, unsigned long *index)
{
    // A length of 0 says that no row can be addressed; channel_row tests for it before adding its
    // own index.
    if (!run->card || !run->entry)
        return 0;
    index[0] = run->card->slot;
    index[1] = run->entry->aug;
    // Unit 0 stands for the clicked node itself. With slot 5, aug 2 and au 3, unit 0 gives 5.2.3
    // and unit 1 gives 5.2.1.
    index[2] = unit > 0 ? (unsigned long)unit : run->entry->au;
    return 3;
}

// s.aug.au.ch with the range unit in place of ch.
int channel_row(const ColumnDialogRun *run, int unit, unsigned long *index)
{
    // Passing 0 keeps the clicked node's au, because in this addressing the range runs over
    // channels and must not move to another au.
    if (au_row(run, 0, index) != 3)
        return 0;
    index[3] = unit > 0 ? (unsigned long)unit : run->entry->channel;
    return 4;
}

// The siblings of the clicked node: 1 .. the parent's child count.
void sibling_bounds(const ColumnDialogRun *run, int *first, int *last)
{
    *first = 1;
    *last = run->entry && run->entry->parent ? run->entry->parent->child_count : 0;
}

const char RANGE_MESSAGE[] = "Invalid copy range.  Limit is %d - %d.";
const char STS1_FAILURE[] = "Failure applying settings to sts1-%d.  Aborting.";
const char VTTU_FAILURE[] = "Failure applying settings to Vt/Tu-%d.  Aborting.";

// The range fields start at the node's own number; the kind text before them.
void show_copy_range(ColumnDialogRun *run, const DialogView *view, int ho_dialog, const char *format)
{
    // Sixteen bytes hold a number or the longest kind text, which is five characters, a dash and
    // the terminator.
    char text[16];
    const int own = ho_dialog ? run->entry->au : run->entry->channel;
    snprintf(text, sizeof text, format, own);
    // Both ends get the same number, so an untouched range covers just the clicked path: au 2
    // shows as 2 through 2.
    view->set_text(view->handle, IDC_SDH_FROM, text);
    view->set_text(view->handle, IDC_SDH_THROUGH, text);
    // Overwrites the buffer that held the number, so both range fields have to be set before this
    // call.
    tog_range_kind(run->box, run->entry, ho_dialog, text, sizeof text);
    view->set_text(view->handle, IDC_TOG_KIND, text);
}

// --- Label lists --------------------------------------------------------------------

BindingChoice c2_choices[256];
// Eight entries for values 0 to 7; the text table has a ninth, null entry that is left out here.
BindingChoice v5_choices[8];

// Runs on each open of a copy-range dialog and stores the same contents again, so repeating it is
// harmless. The bindings hold pointers to these arrays, which is why they can be defined before
// the arrays are filled.
void fill_label_choices()
{
    for (int v = 0; v < 256; v++)
        c2_choices[v] = {0, v, o9400x_c2_signal_label_texts[v]};
    for (int v = 0; v < 8; v++)
        v5_choices[v] = {0, v, o9400x_v5_signal_label_texts[v]};
}

// --- 234 and 235: path overheads over a copy range ------------------------------------

const ColumnBinding ho_overhead_bindings[] = {
    {BIND_LIST, 4, IDC_TRACE_EXP_LABEL, c2_choices, 256, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_LIST, 5, IDC_TRACE_TX_LABEL, c2_choices, 256, 0, 0, 0, 0, nullptr, nullptr},
    // A received value outside the table shows nothing.
    {BIND_DISPLAY, 6, IDC_TRACE_RX_LABEL, c2_choices, 256, 0, 0, 0, 0, nullptr, ""},
};
// The columns lie one higher than in the HO table: 5, 6 and 7 instead of 4, 5 and 6. The column
// ranges in tog_lo_overhead_dialog have to move along with these numbers.
const ColumnBinding lo_overhead_bindings[] = {
    {BIND_LIST, 5, IDC_TRACE_EXP_LABEL, v5_choices, 8, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_LIST, 6, IDC_TRACE_TX_LABEL, v5_choices, 8, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_DISPLAY, 7, IDC_TRACE_RX_LABEL, v5_choices, 8, 0, 0, 0, 0, nullptr, ""},
};

// The masked read of the clicked path, then the range fields.
int copy_range_open(ColumnDialogRun *run, const DialogView *view, int ho_dialog, const char *format)
{
    // Tested in this order because the read needs a clicked node. Either failure returns 1 before
    // a control has been touched.
    if (!run->entry || column_dialog_read(run, 0, run->values))
        return 1;
    // Has to come before column_dialog_show, which works from bindings that point at these arrays;
    // on the first open they would otherwise still be empty.
    fill_label_choices();
    column_dialog_show(run, view);
    show_copy_range(run, view, ho_dialog, format);
    return 0;
}
// The flag chooses both the starting number, au for HO and channel for LO, and the kind text
// beside the range.
int ho_overhead_open(ColumnDialogRun *run, const DialogView *view) { return copy_range_open(run, view, 1, "%d"); }
int lo_overhead_open(ColumnDialogRun *run, const DialogView *view) { return copy_range_open(run, view, 0, "%d"); }
// Shows the channel with two digits, so channel 3 starts as 03 in both range fields.
int e1t1_open(ColumnDialogRun *run, const DialogView *view) { return copy_range_open(run, view, 0, "%02d"); }

// No apply function is given here, unlike tributary_range, which brings apply_tributary to handle
// each unit itself.
const RangeSpec ho_overhead_range = {RANGE_PORT, IDC_SDH_FROM, IDC_SDH_THROUGH, sibling_bounds, RANGE_MESSAGE,
                                     nullptr, 1, STS1_FAILURE};
const RangeSpec lo_overhead_range = {RANGE_PORT, IDC_SDH_FROM, IDC_SDH_THROUGH, sibling_bounds, RANGE_MESSAGE,
                                     nullptr, 1, VTTU_FAILURE};

// --- 236: DS3/E3 mode ----------------------------------------------------------------

const int DS3E3_COLUMN = 4;

// Fills box->oid with 10.9.1.4.slot.aug.au below the box's prefix and returns the length, so the
// result is valid until the next OID is built in the same buffer.
int ds3e3_oid(ColumnDialogRun *run)
{
    return box_oid(run->box, 10, 9, 1, DS3E3_COLUMN, run->card->slot, run->entry->aug, run->entry->au);
}

// Reads the mode itself instead of going through column bindings, which is why the dialog's row
// has empty column masks. When the read fails, get_tog_ds3e3_mode has already reported it.
int ds3e3_open(ColumnDialogRun *run, const DialogView *view)
{
    if (!run->card || !run->entry)
        return 1;
    uint8_t mode = 2;
    if (get_tog_ds3e3_mode(run->box, run->card->slot, run->entry->aug, run->entry->au, &mode))
        return 1;
    // Sets or clears all three buttons explicitly. A mode outside 1 to 3 leaves them all clear,
    // and ds3e3_ok then writes nothing unless the user picks one.
    for (int v = 1; v <= 3; v++)
        view->set_check(view->handle, sdh_radio_id(DS3E3_COLUMN, v), v == mode);
    return 0;
}

// Stays open after a failure so that the user can retry or cancel.
int ds3e3_ok(ColumnDialogRun *run, const DialogView *view)
{
    int chosen = 0;
    for (int v = 1; v <= 3; v++)
        if (view->get_check(view->handle, sdh_radio_id(DS3E3_COLUMN, v)))
            chosen = v;
    // With no button checked there is no value to send, so the dialog finishes without a SET.
    if (!chosen)
        return 1;
    begin_wait_cursor();
    // The device is read again and the choice compared with that answer, not with the mode shown
    // at open. If the dialog opened on 1, the user picks 3 and the device has meanwhile gone to 3,
    // no SET is sent.
    uint8_t device = 2;
    int failed = get_tog_ds3e3_mode(run->box, run->card->slot, run->entry->aug, run->entry->au, &device);
    if (!failed && device != chosen) {
        // Arguments are evaluated before the call, so ds3e3_oid has put the path into box->oid by
        // the time the SET starts.
        SnmpResult result = my_snmp_set_int(run->box->set_session, run->box->oid, ds3e3_oid(run), chosen);
        if (result != 0) {
            show_snmp_error(run->box, result, SETTING, RETRY);
            failed = 1;
        }
    }
    // Reached after success and failure alike, so the wait cursor is gone before the message below
    // appears.
    end_wait_cursor();
    if (failed) {
        show_message("Failure applying settings to STS1/AU3-%d.", run->entry->au);
        return DIALOG_STAY_OPEN;
    }
    return 1;
}

// --- 237: PDH enable of the seven VT groups --------------------------------------------

const int PDH_GROUPS = 7;

// The context is the clicked node, handed over as run->entry by pdh_open and pdh_ok. Cells count
// from 0 but the last index counts from 1, so cell 6 addresses group 7.
int pdh_cell_oid(Box *box, const void *context, int cell)
{
    const HsEntry *e = static_cast<const HsEntry *>(context);
    return box_oid(box, 10, 5, 1, 1, 5, e->card->slot, e->aug, e->au, cell + 1);
}
const CellArray pdh_cells = {PDH_GROUPS, pdh_cell_oid, 0, 0};

// Leaves the seven values read from the device in run->aux, where pdh_ok picks them up for groups
// without a checked button.
int pdh_open(ColumnDialogRun *run, const DialogView *view)
{
    if (!run->entry || !run->card)
        return 1;
    if (read_cell_array(run->box, &pdh_cells, run->entry, run->aux))
        return 1;
    view->set_text(view->handle, IDC_TOG_GROUP, sdh_naming(run->box) ? "TUG2" : "VT-G");
    // The first part of the button id is the group here, not a column. If aux[2] is 2, button (3,
    // 2) is checked and (3, 1) cleared; a value other than 1 or 2 clears both.
    for (int g = 1; g <= PDH_GROUPS; g++)
        for (int v = 1; v <= 2; v++)
            view->set_check(view->handle, sdh_radio_id(g, v), run->aux[g - 1] == v);
    return 0;
}

// Gathers a complete set of seven values before anything is sent. It returns 1 even after a
// failure, whereas ds3e3_ok keeps its dialog open.
int pdh_ok(ColumnDialogRun *run, const DialogView *view)
{
    int32_t values[PDH_GROUPS];
    for (int g = 1; g <= PDH_GROUPS; g++) {
        values[g - 1] = run->aux[g - 1];  // an unchecked pair keeps its value
        for (int v = 1; v <= 2; v++)
            if (view->get_check(view->handle, sdh_radio_id(g, v)))
                values[g - 1] = v;
    }
    begin_wait_cursor();
    // Every TOG path's port byte is 100: the message names the path instead.
    if (cell_array_ok(run->box, &pdh_cells, run->entry, values))
        show_message("Failure applying settings to %s.", run->entry->label);
    end_wait_cursor();
    return 1;
}

// --- 238 and 239: E1 and T1 tributaries -------------------------------------------------

const BindingChoice e1_frames[] = {R(5, 1), R(5, 2)};
// Shares value 1 with the E1 list, the value update_tributary and set_tog_e1t1_config treat as
// Off; the framed choices differ, 2 for E1 against 3 and 4 for T1.
const BindingChoice t1_frames[] = {R(5, 1), R(5, 3), R(5, 4)};
const BindingChoice crc_pair[] = {R(6, 1), R(6, 2)};
const BindingChoice rai_pair[] = {R(7, 1), R(7, 2)};
const BindingChoice ais_pair[] = {R(8, 1), R(8, 2)};
const BindingChoice cas_pair[] = {R(9, 1), R(9, 2)};
const ColumnBinding e1_bindings[] = {RADIO(5, e1_frames), RADIO(6, crc_pair), RADIO(7, rai_pair),
                                     RADIO(8, ais_pair), RADIO(9, cas_pair)};
// Column 6 has no buttons in the T1 dialog, although the dialog's column ranges still span 5 to 9.
const ColumnBinding t1_bindings[] = {RADIO(5, t1_frames), RADIO(7, rai_pair), RADIO(8, ais_pair),
                                     RADIO(9, cas_pair)};

// Frame Off disables the other pairs; otherwise a pair without a checked
// button gets its default (pair column, default value).
void update_tributary(const DialogView *view, const int (*defaults)[2], int count)
{
    // Button (5, 1) is Frame Off in both the E1 and the T1 dialog, so one test serves both
    // callers.
    const int off = view->get_check(view->handle, sdh_radio_id(5, 1));
    for (int i = 0; i < count; i++) {
        const int c = defaults[i][0];
        // Disabling leaves the check marks alone. When the frame is switched on again, the earlier
        // choices are still there and the defaults below fill only the gaps.
        view->enable(view->handle, sdh_radio_id(c, 1), !off);
        view->enable(view->handle, sdh_radio_id(c, 2), !off);
        // For the entry {6, 2}, turning the frame on with neither (6, 1) nor (6, 2) checked checks
        // (6, 2); a pair with a checked button is not changed.
        if (!off && !view->get_check(view->handle, sdh_radio_id(c, 1)) &&
            !view->get_check(view->handle, sdh_radio_id(c, 2)))
            view->set_check(view->handle, sdh_radio_id(c, defaults[i][1]), 1);
    }
}

// The unit is the channel, while slot, aug and au stay those of the clicked node.
// set_tog_e1t1_config reads that channel first, so the new values are compared with its own
// settings and not with those of the clicked path.
int apply_tributary(ColumnDialogRun *run, int unit, const int32_t *new_values)
{
    return set_tog_e1t1_config(run->box, run->card->slot, run->entry->aug, run->entry->au, unit, new_values);
}
const RangeSpec tributary_range = {RANGE_PORT, IDC_SDH_FROM, IDC_SDH_THROUGH, sibling_bounds, RANGE_MESSAGE,
                                   apply_tributary, 1, VTTU_FAILURE};

// --- 219 and 220: card mode and HO granularity -----------------------------------------

const int MODE_COLUMN = 3;
// These values are more than button numbers: mode_ok passes the chosen one straight to
// set_tog_granularity as the HO granularity.
const BindingChoice mode_choices[] = {R(MODE_COLUMN, 3), R(MODE_COLUMN, 4)};

// aux[0]: the granularity probed at position 1.
int mode_open(ColumnDialogRun *run, const DialogView *view)
{
    if (!run->card)
        return 1;
    uint8_t ho = 0, lo[3] = {};
    // After a failed probe, or on a card without positions, there is
    // nothing the dialog could compare a choice with.
    if (tog_granularity_probe(run->box, run->card->slot, 1, &ho, lo) != 0 ||
        (ho != HO_VC4 && ho != HO_AU3 && ho != HO_AU4_TUG3))
        return 1;
    // Kept for mode_ok, which compares the choice with this value. Both HO_VC4 and HO_AU4_TUG3
    // check button 4.
    run->aux[0] = ho;
    for (const BindingChoice &c : mode_choices)
        view->set_check(view->handle, c.ctrl, c.value == (ho == HO_AU3 ? 3 : 4));
    return 0;
}

// AU3 mode against AU4/VC4 mode: a VC4 card left in "AU4/VC4 Mode" is no change.
int mode_ok(ColumnDialogRun *run, const DialogView *view)
{
    const int was_au3 = run->aux[0] == HO_AU3;
    int chosen = was_au3 ? 3 : 4;
    for (const BindingChoice &c : mode_choices)
        if (view->get_check(view->handle, c.ctrl))
            chosen = c.value;
    // Compares two states, not exact values. With HO_AU3 probed and 4 chosen, 0 differs from 1 and
    // the change goes on; with HO_VC4 probed and 4 chosen, both sides are 0 and nothing is
    // written.
    if ((chosen == 3) == was_au3)
        return 2;
    // The array has room for TOG_POSITIONS nodes, and n tells how many entries tog_ho_nodes
    // filled; the rest are uninitialized.
    HsEntry *nodes[TOG_POSITIONS];
    const int n = tog_ho_nodes(run->card, nodes);
    const uint8_t lo[3] = {LO_TU12, LO_TU12, LO_TU12};
    begin_wait_cursor();
    // A position whose SET fails keeps its subtree; its failure was reported.
    for (int i = 0; i < n; i++)
        set_tog_granularity(run->box, nodes[i], (uint8_t)chosen, lo);
    end_wait_cursor();
    // One notice after the loop covers all positions. It is sent even if some SETs failed, because
    // other positions may have got a new subtree.
    notify_subtree_replaced(run->card);
    return 1;
}

// Indexed by naming, then by button. The empty text belongs to the third button, which
// tog_ho_button_state hides without SDH naming.
const char *const ho_button_texts[2][3] = {{"STS3C", "STS3", ""}, {"VC4", "AU3-3", "AU4-TUG3"}};
// Runs parallel to the button texts: index 0 to 2 here, in ho_button_texts and in
// tog_ho_button_state must mean the same button.
const int ho_button_values[3] = {HO_VC4, HO_AU3, HO_AU4_TUG3};
const char AU3_NOTE[] =
    "AU3 granularity may only be modified at the card level.  This can be done by right clicking on the card.";

// A type that is neither HO_VC4 nor HO_AU4_TUG3 falls to button 1, so one button is checked in any
// case.
int ho_checked_button(int current) { return current == HO_VC4 ? 0 : current == HO_AU4_TUG3 ? 2 : 1; }

int ho_open(ColumnDialogRun *run, const DialogView *view)
{
    if (!run->entry)
        return 1;
    const int sdh = sdh_naming(run->box), current = run->entry->type;
    for (int b = 0; b < 3; b++) {
        const int ctrl = sdh_radio_id(MODE_COLUMN, ho_button_values[b]);
        int shown = 0, enabled = 0;
        // Under SDH naming with HO_VC4 current, buttons 0 and 2 are enabled and 1 is shown
        // disabled; with HO_AU3 only button 1 is enabled. Otherwise 0 and 1 are both enabled and 2
        // is hidden.
        tog_ho_button_state(sdh, current, b, &shown, &enabled);
        view->set_text(view->handle, ctrl, ho_button_texts[sdh][b]);
        // The show callback may be null, so it is tested before use; the set_text and enable
        // callbacks are called without a test.
        if (view->show)
            view->show(view->handle, ctrl, shown);
        view->enable(view->handle, ctrl, enabled);
        view->set_check(view->handle, ctrl, b == ho_checked_button(current));
    }
    view->set_text(view->handle, IDC_SDH_NOTE, sdh ? AU3_NOTE : "");
    if (view->show)
        view->show(view->handle, IDC_SDH_NOTE, sdh);
    return 0;
}

int ho_ok(ColumnDialogRun *run, const DialogView *view)
{
    const int sdh = sdh_naming(run->box), current = run->entry->type;
    // Starting from the current type means that without a usable checked button the result counts
    // as unchanged, and 2 is returned without a SET.
    int chosen = current;
    // Only a button the user could press counts.
    for (int b = 0; b < 3; b++) {
        int shown = 0, enabled = 0;
        tog_ho_button_state(sdh, current, b, &shown, &enabled);
        if (shown && enabled && view->get_check(view->handle, sdh_radio_id(MODE_COLUMN, ho_button_values[b])))
            chosen = ho_button_values[b];
    }
    if (chosen == current)
        return 2;
    // The LO value follows from the new HO granularity, not the old one, and fills all three
    // places alike.
    const uint8_t l = lo_default_for_ho(chosen, sdh);
    const uint8_t lo[3] = {l, l, l};
    begin_wait_cursor();
    // The notice depends on success, since a failed SET leaves the old subtree in place.
    if (set_tog_granularity(run->box, run->entry, (uint8_t)chosen, lo) == 0)
        notify_subtree_replaced(run->card);
    end_wait_cursor();
    return 1;
}

// --- Popups -------------------------------------------------------------------------------

int path_clear_before(Box *, UiWindow owner, Card *, HsEntry *entry, const char *title)
{
    // Turns the answer round: sdh_path_clear gives nonzero when the change may go on, and this
    // hook gives 0 for that case.
    return sdh_path_clear(owner, entry ? entry->child : nullptr, title) ? 0 : 1;
}

}  // namespace

// --- The rows -------------------------------------------------------------------------------

#define TOG_TABLE(t1, t2, len) {10, 0, {t1, t2}, len, INDEX_GIVEN, {}, 0, 0}

// Dialogs 219 and 220 are captioned with the slot name or endpoint title alone.
const ColumnDialog tog_mode_dialog = {
    IDD_SDH_TOG_MODE, "", CONTEXT_CARD, TOG_TABLE(2, 0, 1), 0, 0, READER, nullptr, 0,
    nullptr, nullptr, nullptr, nullptr, nullptr, mode_open, mode_ok, nullptr};

const ColumnDialog tog_ho_granularity_dialog = {
    IDD_SDH_TOG_HO_GRANULARITY, "", CONTEXT_PORT, TOG_TABLE(2, 0, 1), 0, 0, READER, nullptr, 0, nullptr,
    nullptr, nullptr, nullptr, nullptr, ho_open, ho_ok, nullptr};

// Columns 4 to 6 are read but just 4 and 5 are in the second range, as 6 is the received label and
// is bound for display.
const ColumnDialog tog_ho_overhead_dialog = {
    IDD_SDH_TOG_HO_OVERHEAD, "HO Path Overhead", CONTEXT_PORT, TOG_TABLE(10, 1, 2), column_range(4, 6),
    column_range(4, 5), READER, ho_overhead_bindings, COUNT(ho_overhead_bindings), nullptr, nullptr, nullptr,
    &ho_overhead_range, au_row, ho_overhead_open, nullptr, nullptr};

const ColumnDialog tog_lo_overhead_dialog = {
    IDD_SDH_TOG_LO_OVERHEAD, "LO-Path Overhead", CONTEXT_PORT, TOG_TABLE(10, 2, 2), column_range(5, 7),
    column_range(5, 6), READER, lo_overhead_bindings, COUNT(lo_overhead_bindings), nullptr, nullptr, nullptr,
    &lo_overhead_range, channel_row, lo_overhead_open, nullptr, nullptr};

const ColumnDialog tog_ds3e3_enable_dialog = {
    IDD_SDH_TOG_DS3E3, "DS3-E3 Enable", CONTEXT_PORT, TOG_TABLE(9, 0, 1), 0, 0, READER, nullptr, 0, nullptr,
    nullptr, nullptr, nullptr, au_row, ds3e3_open, ds3e3_ok, nullptr};

const ColumnDialog tog_pdh_enable_dialog = {
    IDD_SDH_TOG_PDH_ENABLE, "TOG E1/T1 Enable", CONTEXT_PORT, TOG_TABLE(5, 1, 2), 0, 0, READER, nullptr, 0,
    nullptr, nullptr, nullptr, nullptr, au_row, pdh_open, pdh_ok, nullptr};

// Works on channels through channel_row. The update hook enables and fills the pairs, and
// tributary_range sends each unit through apply_tributary.
const ColumnDialog tog_e1_config_dialog = {
    IDD_SDH_TOG_E1_CONFIG, "TOG E1 Config", CONTEXT_PORT, TOG_TABLE(5, 2, 2), column_range(5, 9),
    column_range(5, 9), READER, e1_bindings, COUNT(e1_bindings), nullptr, nullptr, tog_e1_update_controls,
    &tributary_range, channel_row, e1t1_open, nullptr, nullptr};

const ColumnDialog tog_t1_config_dialog = {
    IDD_SDH_TOG_T1_CONFIG, "TOG T1 Config", CONTEXT_PORT, TOG_TABLE(5, 2, 2), column_range(5, 9),
    column_range(5, 9), READER, t1_bindings, COUNT(t1_bindings), nullptr, nullptr, tog_t1_update_controls,
    &tributary_range, channel_row, e1t1_open, nullptr, nullptr};

// --- Named functions ------------------------------------------------------------------------

void tog_ho_button_state(int sdh, int current, int button, int *shown, int *enabled)
{
    *shown = sdh || button < 2;
    // Under SDH naming AU3 comes and goes only with the card's mode.
    *enabled = *shown && (!sdh || ((button == 1) == (current == HO_AU3)));
}

int tog_lo_from_chooser(int ho, int code)
{
    // These two codes mean the same structure under any HO granularity, so they pass through
    // unchanged.
    if (code == LO_TU11 || code == LO_TU12)
        return code;
    // The third button: a whole AU3 under AU3-3; under AU4-TUG3 it is TU3,
    // which the TOG does not carry.
    if ((code == LO_TU3 || code == LO_AU3) && ho == HO_AU3)
        return LO_AU3;
    // Zero is no LO value; tog_lo_granularity_change takes it as nothing chosen. LO_TU3 under
    // HO_AU4_TUG3 ends here.
    return 0;
}

int tog_lo_granularity_change(Box *box, UiWindow owner, HsEntry *node, const char *title)
{
    // The pointer tests come first because sdh_path_clear is given node->child.
    if (!box || !node || !node->card || !sdh_path_clear(owner, node->child, title))
        return 0;
    const SdhShellHooks *hooks = sdh_shell_hooks();
    // The HO granularity belongs to the parent; the node's own type is its LO granularity. Without
    // a parent it is 0.
    const uint8_t ho = node->parent ? node->parent->type : 0;
    // The TOG carries no TU-3: under AU4-TUG3 the chooser's TU3 is no choice.
    SdhChooserParams params = {title, 0, ho, node->type, node->type, 1, 0};
    if (!hooks->chooser || hooks->chooser(owner, 149, &params) != 1)
        return 0;
    const int lo = tog_lo_from_chooser(ho, params.code_out);
    // Choosing the structure the node already has ends here, so its subtree is not rebuilt for
    // nothing.
    if (lo == 0 || lo == node->type)
        return 0;
    begin_wait_cursor();
    if (set_tog_lo_granularity(box, node, (uint8_t)lo) == 0)
        notify_subtree_replaced(node->card);
    end_wait_cursor();
    return 1;
}

int get_tog_ds3e3_mode(Box *box, int slot, int aug, int au, uint8_t *mode)
{
    *mode = 2;
    int len = box_oid(box, 10, 9, 1, DS3E3_COLUMN, slot, aug, au);
    int32_t value = 0;
    int size = sizeof value;
    SnmpResult result = my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_INTEGER, &value, &size);
    // The SNMP error is shown here and mode keeps its default of 2, so a caller has to go by the
    // return value and not by the mode.
    if (result != 0) {
        show_snmp_error(box, result, "reading configuration", RETRY);
        return 1;
    }
    *mode = (uint8_t)value;
    return 0;
}

int set_tog_e1t1_config(Box *box, int slot, int aug, int au, int channel, const int32_t *values)
{
    int column_index = 0;
    const unsigned long index[4] = {(unsigned long)slot, (unsigned long)aug, (unsigned long)au,
                                    (unsigned long)channel};
    static const CardTable table = TOG_TABLE(5, 2, 2);
    // Delivers two things: the OID length as its result and, through column_index, the place in
    // the OID where the column number goes.
    int len = card_table_oid(box, &table, index, 4, &column_index);
    if (!len)
        return 1;
    // Indexed by column number, like values, so entries 5 to 9 are the ones in use.
    int32_t device[CARD_COLUMN_VALUES] = {};
    if (column_io()->read(box, len, column_index, column_range(5, 9), device, READER))
        return 1;
    // With frame 1 the mask holds column 5 alone and the other four are not sent; with frame 2, 3
    // or 4 it covers columns 5 to 9.
    const uint32_t mask = values[5] == 1 ? column_bit(5) : column_range(5, 9);
    // Gets the new and the device values together, so that columns already at the wanted value can
    // be left out.
    return column_io()->write(box, len, column_index, mask, values, device);
}

void tog_e1_update_controls(ColumnDialogRun *, const DialogView *view)
{
    static const int defaults[][2] = {{6, 2}, {7, 2}, {8, 1}, {9, 1}};
    update_tributary(view, defaults, COUNT(defaults));
}

void tog_t1_update_controls(ColumnDialogRun *, const DialogView *view)
{
    // No entry for column 6, as the T1 dialog has no buttons for it.
    static const int defaults[][2] = {{7, 2}, {8, 1}, {9, 1}};
    update_tributary(view, defaults, COUNT(defaults));
}

void tog_range_kind(const Box *box, const HsEntry *entry, int ho_dialog, char *out, int size)
{
    if (ho_dialog) {
        snprintf(out, (size_t)size, "%s", sdh_naming(box) ? "AU3" : "STS1");
        return;
    }
    const char *label = entry ? entry->label : "";
    const char *dash = strchr(label, '-');
    int n = dash ? (int)(dash - label) : (int)strlen(label);
    // The cap applies after the dash search: "TU12-3" gives "TU12-", while a label "Tributary"
    // without a dash gives "Tribu-". A null entry gives just "-".
    if (n > 5)
        n = 5;
    snprintf(out, (size_t)size, "%.*s-", n, label);
}

int tog_card_popup(UiWindow owner, Card *card, int x, int y)
{
    const PopupItem item = {"TOG Granularity Mode", POPUP_COLUMN_DIALOG, &tog_mode_dialog, 0, nullptr};
    return run_card_popup(current_box, owner, card, x, y, &item, 1);
}

int tog_aug_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    const PopupItem item = {"HO-Path Granularity Setup", POPUP_COLUMN_DIALOG, &tog_ho_granularity_dialog, 0,
                            nullptr, path_clear_before};
    return run_port_popup_menu(current_box, owner, entry, title, x, y, &item, 1);
}

int tog_au3_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    // The order matters: the count passed below cuts the list from the end, so the overhead dialog
    // has to stay first.
    PopupItem dialogs[2] = {{"HO-Path/STS-Path Overhead Setup", POPUP_COLUMN_DIALOG, &tog_ho_overhead_dialog, 0,
                             nullptr},
                            {"E1/T1 Enable Setup", POPUP_COLUMN_DIALOG, &tog_pdh_enable_dialog, 0, nullptr}};
    // E1/T1 enabling is offered just for nodes split into TU11 or TU12; a null entry counts as not
    // split.
    const int structured = entry && (entry->type == LO_TU11 || entry->type == LO_TU12);
    return sdh_change_popup(current_box, owner, entry, title, x, y, "LO-Path Granularity Setup",
                            tog_lo_granularity_change, dialogs, structured ? 2 : 1);
}

int tog_lo_path_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    // Three places are enough: the largest menu has two dialogs and the endpoint item.
    PopupItem items[3];
    int n = 0;
    const int type = entry ? entry->type : 0;
    if (type == LO_TU11 || type == LO_TU12) {
        items[n++] = {"LO-Path/VT-Path Overhead Setup", POPUP_COLUMN_DIALOG, &tog_lo_overhead_dialog, 0, nullptr};
        // TU12 paths open the E1 dialog and TU11 paths the T1 dialog.
        items[n++] = {"E1/T1 Config Setup", POPUP_COLUMN_DIALOG,
                      type == LO_TU12 ? &tog_e1_config_dialog : &tog_t1_config_dialog, 0, nullptr};
    } else if (type == LO_AU3) {
        items[n++] = {"DS3/E3 Enable Setup", POPUP_COLUMN_DIALOG, &tog_ds3e3_enable_dialog, 0, nullptr};
    }
    // Added for any type, so the menu is not empty even for a null entry. TU11 or TU12 gives three
    // items, LO_AU3 two and the rest one.
    items[n++] = {"Set Endpoint Information", POPUP_ENDPOINT_INFO, nullptr, 0, nullptr};
    return run_port_popup(current_box, owner, entry, title, x, y, items, n);
}
