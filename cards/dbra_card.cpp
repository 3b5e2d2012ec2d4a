// The 8DBRA card module: the port-map difference and its commands, the
// map, baud and loopback readers (every value starts idle or 0 and only
// answers matched by OID count), the grid editing rules, the data mode's
// wait for the card, and the five dialogs on the column engine.
#include "cards/dbra_card.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "cards/card_framework.h"
#include "cards/card_modules.h"
#include "core/box.h"
#include "core/clock.h"
#include "core/models.h"
#include "core/snmp_access.h"

// Reads the card's port map, baud rates and loopbacks cell by cell, lets dialogs edit them and
// writes the changes back. The port map is edited in one shared context; on OK the card is read
// again, the difference becomes runs of clear and assign commands, and these are sent in order
// until one fails. Baud rates and loopbacks share one set of hooks, told apart by template id.
// Mode and backup settings are ordinary table rows handled by the column engine with a few hooks,
// and a changed mode is followed by a wait until the card answers.
#define COUNT(a) static_cast<int>(sizeof(a) / sizeof(a[0]))

// --- The difference ----------------------------------------------------------------------------

int dbra_port_map_commands(int32_t device[DBRA_VPORTS][DBRA_CHANNELS],
                           const int32_t edited[DBRA_VPORTS][DBRA_CHANNELS], DbraCommand *out, int max)
{
    // Works in two passes: the first clears changed channels that are in use, the second assigns
    // the ports wanted. The device array is changed on the way, since the second pass compares
    // against the state the clears will leave.
    int n = 0;
    auto emit = [&](int v, int first, int count, int port, int action) {
        // Turns zero-based rows and channels into the numbers from 1 that the commands carry.
        // Commands beyond max are counted but not stored.
        if (n < max)
            out[n] = {v + 1, first + 1, count, port, action};
        ++n;
    };
    for (int v = 0; v < DBRA_VPORTS; ++v) {
        int first = -1, length = 0;
        for (int ch = 0; ch < DBRA_CHANNELS; ++ch) {
            if (device[v][ch] == edited[v][ch]) {
                if (first >= 0)
                    emit(v, first, length, 1, DBRA_CLEAR);
                first = -1;
                continue;
            }
            // A clear run has to start at a channel in use, but once open it may run over changed
            // idle channels. With device 3, idle, 4 and edited 5, 5, 5, one clear of channels 1-3
            // is enough instead of two.
            if (first < 0 && device[v][ch] == DBRA_IDLE)
                continue;
            // Records the effect of the clear. A channel going from 3 to idle now matches and
            // needs nothing more; one going from 3 to 5 still differs and is picked up by the
            // assign pass.
            device[v][ch] = DBRA_IDLE;
            if (first < 0) {
                first = ch;
                length = 0;
            }
            // A clear covers at most DBRA_PORT_LIMIT channels. After a cut, the next changed
            // channel still in use opens a new run.
            if (++length == DBRA_PORT_LIMIT) {
                emit(v, first, length, 1, DBRA_CLEAR);
                first = -1;
            }
        }
        if (first >= 0)
            emit(v, first, length, 1, DBRA_CLEAR);
    }
    for (int v = 0; v < DBRA_VPORTS; ++v) {
        int first = -1, length = 0, value = 0;
        for (int ch = 0; ch < DBRA_CHANNELS;) {
            if (first < 0) {
                // After the clears, a channel that still differs is idle in device and has a port
                // in edited, so value is never DBRA_IDLE here.
                if (device[v][ch] != edited[v][ch]) {
                    first = ch;
                    length = 1;
                    value = edited[v][ch];
                }
                ++ch;
                continue;
            }
            // A run ends at a channel that already matches or wants another port. The index stays
            // put so that this channel can start the next run: idle channels that want 2, 2, 5
            // give port 2 for channels 1-2 and then port 5 for channel 3.
            if (device[v][ch] == edited[v][ch] || edited[v][ch] != value) {
                emit(v, first, length, value, DBRA_ASSIGN);
                first = -1;
                continue;  // the same channel again
            }
            ++length;
            ++ch;
        }
        if (first >= 0)
            emit(v, first, length, value, DBRA_ASSIGN);
    }
    // The result is capped at max, so a caller looping up to it stays within the commands stored.
    return n < max ? n : max;
}

// --- Objects ------------------------------------------------------------------------------------

namespace {

uint32_t dbra_branch(const Box *box)
{
    // The model's card_code_base shifts the branch; without a box or model it is plain 52, the
    // number the two card tables below start from.
    return 52 + (box && box->model ? box->model->card_code_base : 0);
}

// Travels as an untyped pointer through the cell-array functions to dbra_cell_oid. vport counts
// from 1 and is ignored unless table is 5, so the other tables pass 0.
struct CellsContext {
    int slot;
    int table;  // 5 port map (with vport), 3 baud, 4 loopback
    int vport;
};

int dbra_cell_oid(Box *box, const void *context, int cell)
{
    const CellsContext *c = static_cast<const CellsContext *>(context);
    // The port map has one more index than the other tables: slot, vport and channel instead of
    // slot and port. Cells count from 0 and the device from 1, so cell 0 of vport 3 ends in slot,
    // 3, 1.
    if (c->table == 5)
        return box_oid(box, dbra_branch(box), 5, 1, 4, c->slot, c->vport, cell + 1);
    return box_oid(box, dbra_branch(box), c->table, 1, 3, c->slot, cell + 1);
}

const CellArray map_cells = {DBRA_CHANNELS, dbra_cell_oid, DBRA_IDLE, 0};
const CellArray port_cells = {DBRA_RS232_PORTS, dbra_cell_oid, 0, 0};

int get_port_values(Box *box, int slot, int table, int32_t *values, const char *message)
{
    CellsContext context = {slot, table, 0};
    int matched = 0;
    if (read_cell_array_counted(box, &port_cells, &context, values, &matched))
        return 1;
    // A read can succeed and still bring too few answers. That counts as a failure, because a cell
    // without an answer would hold its starting 0 and look like a real setting.
    if (matched < DBRA_RS232_PORTS) {
        show_error("%s", message);
        return 1;
    }
    return 0;
}

// The channels of the commands from index k on, as "port v channels a-b".
std::string idle_channels(const DbraCommand *commands, int from, int count)
{
    std::string text;
    for (int i = from; i < count; ++i) {
        // Clears are skipped: just the assigns carry ports that should have reached the card. An
        // assign for vport 2 from channel 5 with count 3 reads "port 2 channels 5-7".
        if (commands[i].action != DBRA_ASSIGN)
            continue;
        char part[64];
        snprintf(part, sizeof part, "%sport %d channels %d-%d", text.empty() ? "" : ", ", commands[i].vport,
                 commands[i].first, commands[i].first + commands[i].count - 1);
        text += part;
    }
    return text;
}

}  // namespace

int get_dbra_port_map(Box *box, int slot, int32_t map[DBRA_VPORTS][DBRA_CHANNELS])
{
    // The whole map is made idle before the first request, so a failure at a later vport can't
    // leave old contents of the caller's array in the rows not reached.
    for (int v = 0; v < DBRA_VPORTS; ++v)
        for (int ch = 0; ch < DBRA_CHANNELS; ++ch)
            map[v][ch] = DBRA_IDLE;
    for (int v = 1; v <= DBRA_VPORTS; ++v) {
        CellsContext context = {slot, 5, v};
        int matched = 0;
        // The device counts vports from 1, the array from 0, hence row v - 1. Each vport is its
        // own read, and a short answer for one of them fails the whole map.
        if (read_cell_array_counted(box, &map_cells, &context, map[v - 1], &matched))
            return 1;
        if (matched < DBRA_CHANNELS) {
            show_error("get_dbra_port_map(), device did not return all parameters for port %d", v);
            return 1;
        }
    }
    return 0;
}

int get_dbra_baud_rates(Box *box, int slot, int32_t *values)
{
    return get_port_values(box, slot, 3, values, "get_dbra_baud_rates(), device did not return all parameters for ports");
}

int get_dbra_loop_back(Box *box, int slot, int32_t *values)
{
    return get_port_values(box, slot, 4, values, "get_dbra_loop_back(), device did not return all parameters for ports");
}

int set_dbra_port_map_run(Box *box, int slot, const DbraCommand *command)
{
    // The 0 holds the place of the column number. It is the last element but one, before the slot,
    // which is why length - 2 is passed on as the column position.
    int length = box_oid(box, dbra_branch(box), 2, 1, 0, slot);
    int32_t values[CARD_COLUMN_VALUES], old[CARD_COLUMN_VALUES];
    // Every column goes, changed or not: the old record can hold no value.
    for (int k = 0; k < CARD_COLUMN_VALUES; ++k)
        old[k] = INT32_MIN;
    // Filled are just the five columns named by the mask 2 to 6; the other elements of values stay
    // unset, so widening the mask means filling more here.
    values[2] = command->vport;
    values[3] = command->first;
    values[4] = command->count;
    values[5] = command->rs232_port;
    values[6] = command->action;
    return set_config_columns(box, length, length - 2, column_range(2, 6), values, old);
}

int apply_dbra_port_map(Box *box, int slot, DbraPortMapContext *context)
{
    // The card is read again now instead of relying on the map seen at opening, so the difference
    // is taken against its present state. If this read fails, no command is sent.
    if (get_dbra_port_map(box, slot, context->device_map))
        return 1;
    DbraCommand commands[DBRA_MAX_COMMANDS];
    int count = dbra_port_map_commands(context->device_map, context->edited_map, commands, DBRA_MAX_COMMANDS);
    // The commands must go out in the order built, as an assign counts on its channels having been
    // cleared. The first failure stops the sequence.
    for (int i = 0; i < count; ++i) {
        if (set_dbra_port_map_run(box, slot, &commands[i]) == 0)
            continue;
        // The clears all ran before the assigns: what the failed and later
        // assigns should have carried is idle on the card now.
        std::string idle = idle_channels(commands, i, count);
        // A failed clear doesn't get this message, since no assign has been tried by then. After a
        // failed assign the list starts with that command, because its channels are idle as well.
        if (commands[i].action == DBRA_ASSIGN && !idle.empty())
            show_error("The 8DBRA port map was applied only in part; these channels were left idle: %s.", idle.c_str());
        return 1;
    }
    return 0;
}

// --- Grid editing ------------------------------------------------------------------------------------

void dbra_count_ports(DbraPortMapContext *context)
{
    // Recounts from the grid, so the result doesn't depend on earlier counts. Idle cells and
    // values outside the port range are left out, and port p is counted at index p - 1.
    memset(context->port_counts, 0, sizeof context->port_counts);
    for (auto &row : context->edited_map)
        for (int32_t value : row)
            if (value >= 1 && value <= DBRA_RS232_PORTS)
                ++context->port_counts[value - 1];
}

void dbra_click_cell(DbraPortMapContext *context, int vport, int channel)
{
    int port = context->selected_port;
    // Port, vport and channel all count from 1. Anything outside its range is ignored, which also
    // protects the array accesses below.
    if (port < 1 || port > DBRA_RS232_PORTS || vport < 1 || vport > DBRA_VPORTS || channel < 1 ||
        channel > DBRA_CHANNELS)
        return;
    int32_t &cell = context->edited_map[vport - 1][channel - 1];
    // A cell of the selected port is freed, and an idle cell is taken while the port is below
    // DBRA_PORT_LIMIT. A cell held by another port stays as it is: with port 2 selected, a click
    // on a 5 does nothing until that cell has been freed. The count moves with the cell, so no
    // recount is needed.
    if (cell == port) {
        cell = DBRA_IDLE;
        --context->port_counts[port - 1];
    } else if (cell == DBRA_IDLE && context->port_counts[port - 1] < DBRA_PORT_LIMIT) {
        cell = port;
        ++context->port_counts[port - 1];
    }
}

void dbra_clear_port(DbraPortMapContext *context)
{
    for (auto &row : context->edited_map)
        for (int32_t &value : row)
            if (value == context->selected_port)
                value = DBRA_IDLE;
    // Any number of cells may have changed, so the counts are rebuilt instead of being adjusted
    // one by one.
    dbra_count_ports(context);
}

void dbra_clear_all(DbraPortMapContext *context)
{
    for (auto &row : context->edited_map)
        for (int32_t &value : row)
            value = DBRA_IDLE;
    dbra_count_ports(context);
}

// --- Data mode ---------------------------------------------------------------------------------------

int dbra_wait_for_card(Box *box, int slot)
{
    for (int poll = 0; poll < 18; ++poll) {
        // Sleeps before asking, to give the card time to go down and come back. The sleeps add up
        // to 30 + 17 x 5 = 115 seconds, and the requests themselves take time on top.
        tarvo_sleep_ms(poll == 0 ? 30000 : 5000);
        int32_t mode = 0;
        int size = sizeof mode;
        int length = box_oid(box, dbra_branch(box), 6, 1, 4, slot);
        // Any successful answer ends the wait; the mode it returns is not compared with the one
        // written. Size is set anew for each poll because the call gets a pointer to it.
        if (my_snmp_get(box->get_session, box->oid, length, SNMP_TYPE_INTEGER, &mode, &size) == 0)
            return 0;
    }
    show_error("The 8DBRA card did not answer within two minutes of the data mode change.  Rescan the device when "
               "it is back.");
    return 1;
}

namespace {

const BindingChoice mode_radios[] = {{1037, 1, nullptr}, {1038, 2, nullptr}};
const ColumnBinding mode_bindings[] = {{BIND_RADIO, 4, 0, mode_radios, 2, 0, 0, 0, 0, nullptr, nullptr}};

void data_mode_after_write(ColumnDialogRun *run, const int32_t *device_values, const int32_t *new_values)
{
    // Saving without changing the mode skips the wait, which otherwise blocks until the card
    // answers or the polls run out. The result needs no handling here, as a timeout has already
    // been reported.
    if (device_values[4] != new_values[4])
        dbra_wait_for_card(run->box, run->card->slot);
}

// --- Backup -----------------------------------------------------------------------------------------------

const BindingChoice backup_radios[] = {{1037, 1, nullptr}, {1038, 2, nullptr}, {1039, 3, nullptr}, {1040, 4, nullptr}};
const BindingChoice site_radios[] = {{1041, 1, nullptr}, {1042, 2, nullptr}};
const BindingChoice status_texts[] = {{0, 1, "working"}, {0, 2, "standby"}};
// Column 6 is shown as text and kept out of the second mask of the dialog, so the status is never
// among the values to write.
const ColumnBinding backup_bindings[] = {
    {BIND_RADIO, 2, 0, backup_radios, 4, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 3, 0, site_radios, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_DISPLAY, 6, 1022, status_texts, 2, 0, 0, 0, 0, nullptr, ""},
};

void backup_controls(ColumnDialogRun *, const DialogView *view)
{
    // Button 1040 stands for value 4 of column 2. Just that choice makes the two site buttons of
    // column 3 usable.
    int dual = view->get_check(view->handle, 1040);
    view->enable(view->handle, 1041, dual);
    view->enable(view->handle, 1042, dual);
}

void backup_command(ColumnDialogRun *, const DialogView *view, int ctrl, int)
{
    // When the fourth button is chosen with no site checked, the first site is checked, so the
    // user sees the value backup_validate would use anyway.
    if (ctrl >= 1037 && ctrl <= 1040 && view->get_check(view->handle, 1040) && !view->get_check(view->handle, 1041) &&
        !view->get_check(view->handle, 1042))
        view->set_check(view->handle, 1041, 1);
    // Passing no run is fine because backup_controls doesn't use that parameter.
    backup_controls(nullptr, view);
}

int backup_validate(ColumnDialogRun *, const DialogView *view, int32_t *new_values)
{
    // Column 3 is set here whatever its buttons show. Unless column 2 is 4 it becomes 3, a value
    // without a button; with 4 it is 2 when 1042 alone is checked, and 1 otherwise, including when
    // neither is.
    if (new_values[2] != 4)
        new_values[3] = 3;
    else
        new_values[3] = view->get_check(view->handle, 1042) && !view->get_check(view->handle, 1041) ? 2 : 1;
    return 0;
}

// --- Baud rates and loopbacks -------------------------------------------------------------------------------

#define BAUD(r) {{1037 + 5 * (r - 1), 1, nullptr}, {1038 + 5 * (r - 1), 2, nullptr}, {1039 + 5 * (r - 1), 3, nullptr}, \
                 {1040 + 5 * (r - 1), 4, nullptr}, {1041 + 5 * (r - 1), 5, nullptr}}
// Ids run on from port to port, five apart for baud rates and three apart for loopbacks. Port 2
// therefore starts at 1042 in the baud dialog and at 1040 here, and port 8 ends at 1076 and 1060.
// The dialog templates must keep this numbering.
#define LOOP(r) {{1037 + 3 * (r - 1), 1, nullptr}, {1038 + 3 * (r - 1), 2, nullptr}, {1039 + 3 * (r - 1), 3, nullptr}}
const BindingChoice baud_radios[8][5] = {BAUD(1), BAUD(2), BAUD(3), BAUD(4), BAUD(5), BAUD(6), BAUD(7), BAUD(8)};
const BindingChoice loop_radios[8][3] = {LOOP(1), LOOP(2), LOOP(3), LOOP(4), LOOP(5), LOOP(6), LOOP(7), LOOP(8)};
#define B(r) {BIND_RADIO, r, 0, baud_radios[r - 1], 5, 0, 0, 0, 0, nullptr, nullptr}
#define L(r) {BIND_RADIO, r, 0, loop_radios[r - 1], 3, 0, 0, 0, 0, nullptr, nullptr}
// The column number is used as the port number, so ports 1 to 8 live at indexes 1 to 8 of the
// run's values.
const ColumnBinding baud_bindings[] = {B(1), B(2), B(3), B(4), B(5), B(6), B(7), B(8)};
const ColumnBinding loop_bindings[] = {L(1), L(2), L(3), L(4), L(5), L(6), L(7), L(8)};

int is_baud(const ColumnDialogRun *run)
{
    // Both dialogs use the same open and OK hooks; the template id decides which table they work
    // on.
    return run->dialog->template_id == IDD_DBRA_BAUD_RATE;
}

int port_values_open(ColumnDialogRun *run, const DialogView *view)
{
    // The readers fill ports from index 0 while the bindings look from index 1, hence the shifted
    // pointer.
    int failed = is_baud(run) ? get_dbra_baud_rates(run->box, run->card->slot, &run->values[1])
                              : get_dbra_loop_back(run->box, run->card->slot, &run->values[1]);
    if (failed)
        return 1;
    column_dialog_show(run, view);
    return 0;
}

void port_values_write(ColumnDialogRun *run, const int32_t *new_values)
{
    int32_t device[DBRA_RS232_PORTS];
    // Reads the card again so that the new values are set against its present ones. If that fails,
    // nothing is written.
    int failed = is_baud(run) ? get_dbra_baud_rates(run->box, run->card->slot, device)
                              : get_dbra_loop_back(run->box, run->card->slot, device);
    if (failed)
        return;
    CellsContext context = {run->card->slot, is_baud(run) ? 3 : 4, 0};
    // Index 1 of the new values lines up with index 0 of device, both being port 1. The context
    // must name the same table that was just read: 3 for baud rates, 4 for loopbacks.
    write_cell_array(run->box, &port_cells, &context, &new_values[1], device);
}

int port_values_ok(ColumnDialogRun *run, const DialogView *view)
{
    return take_and_write(run, view, port_values_write);
}

// --- Port map dialog ----------------------------------------------------------------------------------------

// The dialog is modal, so one grid is edited at a time.
DbraPortMapContext port_map;

void show_count(const DialogView *view)
{
    char text[16];
    int port = port_map.selected_port;
    // Shows 0 when no valid port is selected, which also keeps the index within the counts.
    snprintf(text, sizeof text, "%d", port >= 1 && port <= 8 ? port_map.port_counts[port - 1] : 0);
    view->set_text(view->handle, IDC_DBRA_COUNT, text);
}

void show_cell(const DialogView *view, int v, int ch)
{
    int32_t value = port_map.edited_map[v][ch];
    // An idle cell, or one outside the port range, is shown as a single blank.
    char text[16] = " ";
    if (value >= 1 && value <= DBRA_RS232_PORTS)
        snprintf(text, sizeof text, "%d", value);
    // Cell controls are numbered row by row without gaps; port_map_command reverses this sum to
    // find the cell that was clicked.
    view->set_text(view->handle, IDC_DBRA_CELL_FIRST + v * DBRA_CHANNELS + ch, text);
}

void show_grid(const DialogView *view)
{
    for (int v = 0; v < DBRA_VPORTS; ++v)
        for (int ch = 0; ch < DBRA_CHANNELS; ++ch)
            show_cell(view, v, ch);
    show_count(view);
}

const BindingChoice rs232_ports[] = {{0, 1, "1"}, {0, 2, "2"}, {0, 3, "3"}, {0, 4, "4"},
                                     {0, 5, "5"}, {0, 6, "6"}, {0, 7, "7"}, {0, 8, "8"}};

int port_map_open(ColumnDialogRun *run, const DialogView *view)
{
    // The context outlives the dialog, so it is emptied first; otherwise a cancelled edit would
    // show through at the next opening.
    port_map = {};
    port_map.card = run->card;
    port_map.slot_name = run->caption_suffix;
    // The card's map goes into edited_map as the starting point for editing. device_map is left
    // empty here and is filled when the map is applied.
    if (!run->card || get_dbra_port_map(run->box, run->card->slot, port_map.edited_map))
        return 1;
    view->fill_list(view->handle, IDC_DBRA_PORT_LIST, rs232_ports, 8);
    view->set_list_index(view->handle, IDC_DBRA_PORT_LIST, 0);
    // Matches list index 0 chosen just above: index i stands for port i + 1.
    port_map.selected_port = 1;
    // The counts must be ready before the grid is drawn, since show_grid also shows the selected
    // port's count, and the click rule needs them for its limit.
    dbra_count_ports(&port_map);
    show_grid(view);
    return 0;
}

void port_map_command(ColumnDialogRun *, const DialogView *view, int ctrl, int code)
{
    const int BUTTON_CLICKED = 0, LIST_SELECTION_CHANGED = 1;
    if (ctrl == IDC_DBRA_PORT_LIST && code == LIST_SELECTION_CHANGED) {
        int i = view->get_list_index(view->handle, IDC_DBRA_PORT_LIST);
        // An index outside the list, such as no selection, falls back to port 1.
        port_map.selected_port = i >= 0 && i < 8 ? i + 1 : 1;
        show_count(view);
    } else if (code != BUTTON_CLICKED) {
        // Cells and clear buttons react to clicks and nothing else. Another notification from a
        // cell would otherwise toggle it.
        return;
    } else if (ctrl >= IDC_DBRA_CELL_FIRST && ctrl < IDC_DBRA_CELL_FIRST + DBRA_VPORTS * DBRA_CHANNELS) {
        int cell = ctrl - IDC_DBRA_CELL_FIRST;
        // Division gives the row and the remainder the channel: the control at offset
        // DBRA_CHANNELS + 2 is vport 2, channel 3. The editing rule counts from 1 and the drawing
        // from 0, so only the first call adds 1.
        dbra_click_cell(&port_map, cell / DBRA_CHANNELS + 1, cell % DBRA_CHANNELS + 1);
        show_cell(view, cell / DBRA_CHANNELS, cell % DBRA_CHANNELS);
        show_count(view);
    } else if (ctrl == IDC_DBRA_CLEAR_PORT) {
        dbra_clear_port(&port_map);
        show_grid(view);
    } else if (ctrl == IDC_DBRA_CLEAR_ALL) {
        dbra_clear_all(&port_map);
        show_grid(view);
    }
}

int port_map_ok(ColumnDialogRun *run, const DialogView *)
{
    begin_wait_cursor();
    apply_dbra_port_map(run->box, run->card->slot, &port_map);
    end_wait_cursor();
    return 1;
}

// Subtable 6 is also the one dbra_wait_for_card polls, so the wait ends when the object just
// written can be read again.
const CardTable mode_table = {52, 1, {6}, 1, INDEX_CARD_SLOT, {}, 0, 0};
const CardTable backup_table = {52, 1, {1}, 1, INDEX_CARD_SLOT, {}, 0, 0};

}  // namespace

const ColumnDialog dbra_data_mode_dialog = {
    IDD_DBRA_DATA_MODE, "8DBRA Data Mode", CONTEXT_CARD, mode_table, column_bit(4), column_bit(4), "dbraCard",
    mode_bindings, 1, nullptr, data_mode_after_write, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

const ColumnDialog dbra_backup_dialog = {
    IDD_DBRA_BACKUP, "8DBRA Backup Configuration", CONTEXT_CARD, backup_table,
    column_range(2, 3) | column_bit(6), column_range(2, 3), "dbraCard", backup_bindings, COUNT(backup_bindings),
    backup_validate, nullptr, backup_controls, nullptr, nullptr, nullptr, nullptr, backup_command,
};

// Table, masks and bindings are empty because a grid of cells is not a row of columns. The three
// hooks do the loading, editing and writing.
const ColumnDialog dbra_port_map_dialog = {
    IDD_DBRA_PORT_MAP, "DBRA Port Map", CONTEXT_CARD, {}, 0, 0, "dbraCard", nullptr, 0, nullptr, nullptr, nullptr,
    nullptr, nullptr, port_map_open, port_map_ok, port_map_command,
};

// The rates are one cell per port, not columns of one row, so table and masks are empty and the
// hooks do the reading and writing. The bindings still serve to show the values and take them
// back.
const ColumnDialog dbra_baud_rate_dialog = {
    IDD_DBRA_BAUD_RATE, "DBRA RS-232 Port Baud Rate", CONTEXT_CARD, {}, 0, 0, "dbraCard", baud_bindings, 8, nullptr,
    nullptr, nullptr, nullptr, nullptr, port_values_open, port_values_ok, nullptr,
};

const ColumnDialog dbra_loop_back_dialog = {
    IDD_DBRA_LOOP_BACK, "DBRA RS-232 LoopBack", CONTEXT_CARD, {}, 0, 0, "dbraCard", loop_bindings, 8, nullptr,
    nullptr, nullptr, nullptr, nullptr, port_values_open, port_values_ok, nullptr,
};

int dbra_card_popup(UiWindow owner, Card *card, int x, int y)
{
    static const PopupItem items[] = {
        {"Edit 8DBRA Mode Setup", POPUP_COLUMN_DIALOG, &dbra_data_mode_dialog, 0, nullptr},
        {"Edit 8DBRA Backup Setup", POPUP_COLUMN_DIALOG, &dbra_backup_dialog, 0, nullptr},
        {"Edit 8DBRA Port Map", POPUP_COLUMN_DIALOG, &dbra_port_map_dialog, 0, nullptr},
        {"Edit 8DBRA RS-232 Port Baud Rates", POPUP_COLUMN_DIALOG, &dbra_baud_rate_dialog, 0, nullptr},
        {"Edit 8DBRA RS-232 Port LoopBack", POPUP_COLUMN_DIALOG, &dbra_loop_back_dialog, 0, nullptr},
    };
    // The count must match the rows of items above.
    return run_card_popup(current_box, owner, card, x, y, items, 5);
}
