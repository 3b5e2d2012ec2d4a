// The FXS, FXO and Magneto signaling matrices: which states each card reads
// and writes, the controls of their cells, the click rules, and the dialogs
// on the column engine with their cells kept in the run's aux bytes.
#include <cstdio>
#include <cstring>

#include "cards/card_framework.h"
#include "cards/card_modules.h"
#include "cards/voice_cards.h"
#include "core/box.h"
#include "core/models.h"

namespace {

// One state the card shows on four controls. State numbers and control numbers follow separate
// orders (FXS state 3 starts at 1121, state 5 at 1109), so the table pairs them explicitly.
struct SignalingRow {
    int state;
    int first_ctrl;  // bits A..D are first_ctrl .. first_ctrl + 3
    int click;       // SignalingClick
};

// cell_count spans states 1 upward including gaps, while rows lists just the states with controls;
// a state inside the span without a row gets no OID.
struct SignalingLayout {
    uint32_t branch;  // plus the model's card-code base
    int cell_count;
    const SignalingRow *rows;
    int row_count;
};

// FXS state 7 (OOS-ALARM) is neither read nor written and shows "?".
const SignalingRow fxs_rows[] = {
    {1, 1101, CELL_TOGGLE}, {2, 1105, CELL_TOGGLE}, {3, 1121, CELL_TOGGLE}, {4, 1022, CELL_FIXED},
    {5, 1109, CELL_CYCLE},  {6, 1113, CELL_CYCLE},  {7, 1117, CELL_UNUSED}, {8, 1125, CELL_CYCLE},
    {9, 1026, CELL_FIXED},
};
// States 4 and 5 have no row, so cells 12 to 19 stay in the array but are neither requested nor
// shown.
const SignalingRow fxo_rows[] = {
    {1, 1101, CELL_TOGGLE}, {2, 1105, CELL_TOGGLE}, {3, 1109, CELL_TOGGLE},
    {6, 1113, CELL_CYCLE},  {7, 1117, CELL_CYCLE},
};
const SignalingRow mag_rows[] = {
    {1, 1101, CELL_TOGGLE}, {2, 1105, CELL_TOGGLE}, {3, 1109, CELL_TOGGLE}, {4, 1113, CELL_TOGGLE},
    {5, 1117, CELL_TOGGLE}, {6, 1121, CELL_TOGGLE}, {7, 1125, CELL_TOGGLE}, {8, 1129, CELL_TOGGLE},
    {9, 1133, CELL_TOGGLE}, {10, 1137, CELL_TOGGLE},
};

const SignalingLayout fxs_layout = {13, 36, fxs_rows, 9};
const SignalingLayout fxo_layout = {16, 32, fxo_rows, 5};
// Ten states of four bits fill all SIGNALING_CELLS bytes; a further state would need that constant
// raised, since the local arrays and the callers' buffers are sized by it.
const SignalingLayout mag_layout = {17, 40, mag_rows, 10};

// Returns null for a gap in the table, which matrix_cell_oid turns into "no OID".
const SignalingRow *row_of_state(const SignalingLayout *layout, int state)
{
    for (int i = 0; i < layout->row_count; ++i)
        if (layout->rows[i].state == state)
            return &layout->rows[i];
    return nullptr;
}

// Travels through the cell-array engine as an untyped pointer, so whatever is passed along with
// matrix_cells must be this type.
struct MatrixContext {
    const SignalingLayout *layout;
    int slot;
};

// Inverts the cell formula: cell 22 gives state 22 / 4 + 1 = 6 and bit 22 % 4 + 1 = 3. Returns 0
// where the card has no object to ask for.
int matrix_cell_oid(Box *box, const void *context, int cell)
{
    const MatrixContext *m = static_cast<const MatrixContext *>(context);
    int state = cell / 4 + 1, bit = cell % 4 + 1;
    const SignalingRow *row = row_of_state(m->layout, state);
    // CELL_FIXED passes this test: such cells are read and shown although clicks leave them alone.
    if (!row || row->click == CELL_UNUSED)
        return 0;
    uint32_t base = box->model ? box->model->card_code_base : 0;
    return box_oid(box, m->layout->branch + base, 2, 1, 4, m->slot, state, bit);
}

const CellArray matrix_cells(const SignalingLayout *layout)
{
    return {layout->cell_count, matrix_cell_oid, SIGNALING_UNREAD, 1};
}

// Clearing all SIGNALING_CELLS bytes first leaves 255 everywhere if the read fails, and in the
// tail beyond cell_count (FXS cells 36 to 39) if it succeeds. values starts uninitialised, so the
// copy depends on read_cell_array filling each of the cell_count entries on success.
int read_matrix(Box *box, const SignalingLayout *layout, int slot, uint8_t *cells)
{
    memset(cells, SIGNALING_UNREAD, SIGNALING_CELLS);
    int32_t values[SIGNALING_CELLS];
    MatrixContext context = {layout, slot};
    CellArray array = matrix_cells(layout);
    if (read_cell_array(box, &array, &context, values))
        return 1;
    for (int i = 0; i < layout->cell_count; ++i)
        cells[i] = static_cast<uint8_t>(values[i]);
    return 0;
}

// Magneto is the fallback, so a further matrix dialog needs its own test here.
const SignalingLayout *layout_of(const ColumnDialogRun *run)
{
    int id = run->dialog->template_id;
    return id == IDD_FXS_SIGNALING ? &fxs_layout : id == IDD_FXO_SIGNALING ? &fxo_layout : &mag_layout;
}

// The cells live as raw bytes in the run, which lets opening, clicks and OK share them without a
// separate allocation.
uint8_t *run_cells(ColumnDialogRun *run)
{
    static_assert(sizeof(ColumnDialogRun::aux) >= SIGNALING_CELLS, "room for a matrix");
    return reinterpret_cast<uint8_t *>(run->aux);
}

void show_cells(ColumnDialogRun *run, const DialogView *view)
{
    const SignalingLayout *layout = layout_of(run);
    const uint8_t *cells = run_cells(run);
    for (int r = 0; r < layout->row_count; ++r) {
        const SignalingRow &row = layout->rows[r];
        for (int bit = 0; bit < 4; ++bit)
            view->set_text(view->handle, row.first_ctrl + bit, signaling_cell_text(cells[(row.state - 1) * 4 + bit]));
    }
}

// The null test must come first because the read takes the slot from the card.
int signaling_open(ColumnDialogRun *run, const DialogView *view)
{
    if (!run->card || read_matrix(run->box, layout_of(run), run->card->slot, run_cells(run)))
        return 1;
    show_cells(run, view);
    return 0;
}

// Maps a control back to its cell through the row's range: Magneto control 1119 lies in
// 1117..1120, so it is state 5 and cell 4 * 4 + 2 = 18. Ranges within a table do not overlap, so
// the first match settles it; other controls fall through without effect.
void signaling_command(ColumnDialogRun *run, const DialogView *view, int ctrl, int)
{
    const SignalingLayout *layout = layout_of(run);
    for (int r = 0; r < layout->row_count; ++r) {
        const SignalingRow &row = layout->rows[r];
        if (ctrl < row.first_ctrl || ctrl > row.first_ctrl + 3)
            continue;
        if (row.click != CELL_TOGGLE && row.click != CELL_CYCLE)
            return;
        // A reference into the run's bytes, so the new value is what signaling_ok later picks up.
        uint8_t &cell = run_cells(run)[(row.state - 1) * 4 + (ctrl - row.first_ctrl)];
        cell = signaling_click(row.click, cell);
        view->set_text(view->handle, ctrl, signaling_cell_text(cell));
        return;
    }
}

// A cell the opening read did not return keeps 255 in the dialog; it is
// never written, whatever the device answers at OK.
int signaling_ok(ColumnDialogRun *run, const DialogView *)
{
    const SignalingLayout *layout = layout_of(run);
    // Dereferences the card unchecked, relying on signaling_open having returned 1 for a null
    // card.
    MatrixContext context = {layout, run->card->slot};
    CellArray array = matrix_cells(layout);
    int32_t device[SIGNALING_CELLS], wanted[SIGNALING_CELLS];
    begin_wait_cursor();
    // Reads the device again so that the write compares against present values, not those from
    // opening. If this read fails, nothing is written.
    if (read_cell_array(run->box, &array, &context, device) == 0) {
        const uint8_t *cells = run_cells(run);
        // An unread cell takes the device's own value: with 255 in the dialog and 1 on the device,
        // wanted and device are both 1 and show no difference.
        for (int i = 0; i < layout->cell_count; ++i)
            wanted[i] = cells[i] == SIGNALING_UNREAD ? device[i] : cells[i];
        write_cell_array(run->box, &array, &context, wanted, device);
    }
    // Outside the if, so the cursor is restored after a failed read too.
    end_wait_cursor();
    return 1;
}

}  // namespace

// Values outside the listed steps fall to 0, so a 255 that is toggled or cycled becomes 0.
uint8_t signaling_click(int click, uint8_t value)
{
    if (click == CELL_TOGGLE)
        return value == 0 ? 1 : 0;
    if (click == CELL_CYCLE)
        return value == 0 ? 1 : value == 1 ? 2 : 0;
    return value;
}

const char *signaling_cell_text(uint8_t value)
{
    return value == 0 ? "0" : value == 1 ? "1" : value == 2 ? "*" : "?";
}

// The buffer must hold SIGNALING_CELLS bytes, although FXS uses 36 of them, because read_matrix
// clears the full size.
int get_fxs_signaling(Box *box, int slot, uint8_t *cells)
{
    return read_matrix(box, &fxs_layout, slot, cells);
}

int get_fxo_signaling(Box *box, int slot, uint8_t *cells)
{
    return read_matrix(box, &fxo_layout, slot, cells);
}

int get_mag_signaling(Box *box, int slot, uint8_t *cells)
{
    return read_matrix(box, &mag_layout, slot, cells);
}

// The three matrix dialogs share the same open, OK and command functions; the template id is what
// leads layout_of to the right table.
const ColumnDialog fxs_signaling_dialog = {
    IDD_FXS_SIGNALING, "FXS Signaling", CONTEXT_CARD, {}, 0, 0, "FXS Card", nullptr, 0, nullptr, nullptr, nullptr,
    nullptr, nullptr, signaling_open, signaling_ok, signaling_command,
};
const ColumnDialog fxo_signaling_dialog = {
    IDD_FXO_SIGNALING, "FXO Signaling", CONTEXT_CARD, {}, 0, 0, "FXO Card", nullptr, 0, nullptr, nullptr, nullptr,
    nullptr, nullptr, signaling_open, signaling_ok, signaling_command,
};
const ColumnDialog mag_signaling_dialog = {
    IDD_MAG_SIGNALING, "Magneto Signaling", CONTEXT_CARD, {}, 0, 0, "Mag Card", nullptr, 0, nullptr, nullptr,
    nullptr, nullptr, nullptr, signaling_open, signaling_ok, signaling_command,
};
