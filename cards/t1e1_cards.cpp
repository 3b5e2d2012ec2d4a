// The T1 and E1 card modules: Q-E1, Q-T1, Tri-T1, mT1/FT1 and mE1/FE1.
// Each dialog is a row of the column-dialog engine; own code only for the
// Q-T1 reader and writer, the Idle and SNCP Delay texts and the framing
// rebuilds.
#include "cards/t1e1_cards.h"

#include <cstring>

#include "cards/card_framework.h"
#include "cards/card_modules.h"
#include "core/box.h"
#include "core/snmp_access.h"
#include "core/snmp_exchange.h"

#define R(c, v) {card_radio_id(c, v), v, nullptr}

namespace {

const char IDLE_INVALID[] = "Idle invalid.  Range is 0 - FF.  Please correct or cancel.";
const char SNCP_INVALID[] = "SNCP delay invalid.  Range is -3 to 99.  Please correct or cancel.";

// --- Shared radio groups -----------------------------------------------------------


const BindingChoice protected_texts[] = {{0, 1, "disable"}, {0, 2, "circuit"}, {0, 3, "line"}};
const BindingChoice master_texts[] = {{0, 1, "xxxx"}, {0, 2, "slave"}, {0, 3, "master"}};

#define RADIO_BIND(c, choices) {BIND_RADIO, c, 0, choices, sizeof(choices) / sizeof(choices[0]), 0, 0, 0, 0, nullptr, nullptr}
#define DISPLAY_BIND(c, choices, n, format) {BIND_DISPLAY, c, card_text_id(c), choices, n, 0, 0, 0, 0, nullptr, format}

// Q-E1 port, columns 3..17.
const BindingChoice qe1_3[] = {R(3, 1), R(3, 2)};
const BindingChoice qe1_4[] = {R(4, 1), R(4, 2)};
const BindingChoice qe1_5[] = {R(5, 1), R(5, 2)};
const BindingChoice qe1_6[] = {R(6, 1), R(6, 2), R(6, 3), R(6, 4)};
const BindingChoice qe1_7[] = {R(7, 1), R(7, 2), R(7, 3), R(7, 4), R(7, 5), R(7, 6)};
const BindingChoice qe1_8[] = {R(8, 1), R(8, 3)};
const BindingChoice qe1_9[] = {R(9, 1), R(9, 2)};
const BindingChoice qe1_10[] = {R(10, 1), R(10, 2)};
const BindingChoice qe1_12[] = {R(12, 1), R(12, 2)};
const BindingChoice qe1_13[] = {R(13, 1), R(13, 2)};
const BindingChoice qe1_14[] = {R(14, 1)};
const BindingChoice qe1_15[] = {R(15, 1), R(15, 2), R(15, 3)};
const ColumnBinding qe1_bindings[] = {
    RADIO_BIND(3, qe1_3),   RADIO_BIND(4, qe1_4),   RADIO_BIND(5, qe1_5),
    RADIO_BIND(6, qe1_6),   RADIO_BIND(7, qe1_7),   RADIO_BIND(8, qe1_8),
    RADIO_BIND(9, qe1_9),   RADIO_BIND(10, qe1_10), DISPLAY_BIND(11, nullptr, 0, "%02x"),
    RADIO_BIND(12, qe1_12), RADIO_BIND(13, qe1_13), RADIO_BIND(14, qe1_14),
    RADIO_BIND(15, qe1_15), DISPLAY_BIND(16, protected_texts, 3, ""), DISPLAY_BIND(17, master_texts, 3, ""),
};

// Q-T1 and Tri-T1 ports, columns 3..18.
const BindingChoice t1_3[] = {R(3, 1), R(3, 2), R(3, 3), R(3, 4)};
const BindingChoice t1_4[] = {R(4, 1), R(4, 2)};
const BindingChoice t1_5[] = {R(5, 1), R(5, 2)};
const BindingChoice t1_6[] = {R(6, 1), R(6, 2), R(6, 3)};
const BindingChoice t1_7[] = {R(7, 1), R(7, 2), R(7, 3), R(7, 4), R(7, 5), R(7, 6)};
const BindingChoice t1_8[] = {R(8, 1), R(8, 3)};
const BindingChoice t1_9[] = {R(9, 1), R(9, 2)};
const BindingChoice t1_10[] = {R(10, 1), R(10, 2)};
const BindingChoice t1_12[] = {R(12, 1), R(12, 2)};
const BindingChoice t1_13[] = {R(13, 1)};
const BindingChoice t1_14[] = {R(14, 1)};
const BindingChoice t1_15[] = {R(15, 1), R(15, 2), R(15, 3)};
const BindingChoice t1_16[] = {R(16, 1), R(16, 2)};
const BindingChoice t1_18[] = {R(18, 1), R(18, 2)};
#define T1_COMMON_BINDINGS                                                                               \
    RADIO_BIND(3, t1_3), RADIO_BIND(4, t1_4), RADIO_BIND(5, t1_5), RADIO_BIND(6, t1_6), RADIO_BIND(7, t1_7), \
        RADIO_BIND(8, t1_8), RADIO_BIND(9, t1_9), RADIO_BIND(10, t1_10), DISPLAY_BIND(11, nullptr, 0, "%02x"), \
        RADIO_BIND(12, t1_12), RADIO_BIND(13, t1_13), RADIO_BIND(14, t1_14), RADIO_BIND(15, t1_15),          \
        RADIO_BIND(16, t1_16)
const ColumnBinding qt1_bindings[] = {
    T1_COMMON_BINDINGS,
    DISPLAY_BIND(17, protected_texts, 3, ""),
    DISPLAY_BIND(18, master_texts, 3, ""),
};
const ColumnBinding tri_t1_bindings[] = {
    T1_COMMON_BINDINGS,
    DISPLAY_BIND(17, nullptr, 0, "%02d"),
    RADIO_BIND(18, t1_18),
};

// mT1/FT1 card, columns 2..14.
const BindingChoice mt1_2[] = {R(2, 1), R(2, 2), R(2, 3)};
const BindingChoice mt1_3[] = {R(3, 1), R(3, 2)};
const BindingChoice mt1_4[] = {R(4, 1), R(4, 2)};
const BindingChoice mt1_5[] = {R(5, 1), R(5, 2), R(5, 3)};
const BindingChoice mt1_6[] = {R(6, 1), R(6, 2), R(6, 3), R(6, 4), R(6, 5)};
const BindingChoice mt1_7[] = {R(7, 1), R(7, 3)};
const BindingChoice mt1_8[] = {R(8, 1), R(8, 2)};
const BindingChoice mt1_9[] = {R(9, 1), R(9, 2)};
const BindingChoice mt1_11[] = {R(11, 1), R(11, 2)};
const BindingChoice mt1_12[] = {R(12, 1)};
const BindingChoice mt1_13[] = {R(13, 1)};
const BindingChoice mt1_14[] = {R(14, 1), R(14, 2)};
const ColumnBinding mt1_bindings[] = {
    RADIO_BIND(2, mt1_2),   RADIO_BIND(3, mt1_3),   RADIO_BIND(4, mt1_4),   RADIO_BIND(5, mt1_5),
    RADIO_BIND(6, mt1_6),   RADIO_BIND(7, mt1_7),   RADIO_BIND(8, mt1_8),   RADIO_BIND(9, mt1_9),
    DISPLAY_BIND(10, nullptr, 0, "%02x"), RADIO_BIND(11, mt1_11), RADIO_BIND(12, mt1_12), RADIO_BIND(13, mt1_13),
    RADIO_BIND(14, mt1_14),
};

// mE1/FE1 card, columns 2..14.
const BindingChoice me1_2[] = {R(2, 1), R(2, 2)};
const BindingChoice me1_3[] = {R(3, 1), R(3, 2)};
const BindingChoice me1_4[] = {R(4, 1), R(4, 2)};
const BindingChoice me1_5[] = {R(5, 1), R(5, 2)};
const BindingChoice me1_6[] = {R(6, 1), R(6, 2), R(6, 3), R(6, 4), R(6, 5), R(6, 6)};
const BindingChoice me1_7[] = {R(7, 1), R(7, 3)};
const BindingChoice me1_8[] = {R(8, 1), R(8, 2)};
const BindingChoice me1_9[] = {R(9, 1), R(9, 2)};
const BindingChoice me1_11[] = {R(11, 1), R(11, 2)};
const BindingChoice me1_12[] = {R(12, 1), R(12, 2)};
const BindingChoice me1_13[] = {R(13, 1), R(13, 2)};
const BindingChoice me1_14[] = {R(14, 1), R(14, 2)};
const ColumnBinding me1_bindings[] = {
    RADIO_BIND(2, me1_2),   RADIO_BIND(3, me1_3),   RADIO_BIND(4, me1_4),   RADIO_BIND(5, me1_5),
    RADIO_BIND(6, me1_6),   RADIO_BIND(7, me1_7),   RADIO_BIND(8, me1_8),   RADIO_BIND(9, me1_9),
    DISPLAY_BIND(10, nullptr, 0, "%02x"), RADIO_BIND(11, me1_11), RADIO_BIND(12, me1_12), RADIO_BIND(13, me1_13),
    RADIO_BIND(14, me1_14),
};

#define COUNT(a) static_cast<int>(sizeof(a) / sizeof(a[0]))

// --- Hooks ---------------------------------------------------------------------------

int last_ts_of(const Card *card)
{
    return (card && card->card_type) ? card->card_type->last_ts : 0;
}

void qe1_after_write(ColumnDialogRun *run, const int32_t *device_values, const int32_t *new_values)
{
    if (run->entry && new_values[3] != device_values[3])
        rebuild_port_timeslots(run->entry, qe1_ts0_usable(new_values[3]), last_ts_of(run->card));
}

void tri_t1_after_write(ColumnDialogRun *run, const int32_t *device_values, const int32_t *new_values)
{
    if (run->entry && new_values[3] != device_values[3])
        rebuild_port_timeslots(run->entry, t1_ts0_usable(new_values[3]), last_ts_of(run->card));
}

// The Idle edit can be changed only on the O9500R families.
void idle_enable_rule(ColumnDialogRun *run, const DialogView *view)
{
    view->enable(view->handle, card_text_id(11), card_o9500_io_rules(run->box));
}

int take_idle(ColumnDialogRun *run, const DialogView *view, int32_t *new_values)
{
    if (!card_o9500_io_rules(run->box))
        return 0;
    char text[64];
    dialog_text(view, card_text_id(11), text, sizeof text);
    if (parse_hex_or_empty(text, 0, 255, &new_values[11])) {
        show_message("%s", IDLE_INVALID);
        return 1;
    }
    return 0;
}

int tri_t1_validate(ColumnDialogRun *run, const DialogView *view, int32_t *new_values)
{
    if (take_idle(run, view, new_values))
        return 1;
    char text[64];
    dialog_text(view, card_text_id(17), text, sizeof text);
    if (parse_decimal_or_empty(text, -3, 99, &new_values[17])) {
        show_message("%s", SNCP_INVALID);
        return 1;
    }
    return 0;
}

int qt1_open(ColumnDialogRun *run, const DialogView *view)
{
    Qt1PortConfig config = {};
    if (!run->entry || get_qt1_config(run->box, run->entry->slot, run->entry->port, &config))
        return 1;
    for (int c = 3; c <= 18; ++c)
        run->values[c] = config.values[c];
    column_dialog_show(run, view);
    return 0;
}

void qt1_write(ColumnDialogRun *run, const int32_t *new_values)
{
    Qt1PortConfig config = {};
    for (int c = 3; c <= 18; ++c)
        config.values[c] = new_values[c];
    config.title = run->caption_suffix;
    config.entry = run->entry;
    set_qt1_config(run->box, run->entry, &config);
}

int qt1_ok(ColumnDialogRun *run, const DialogView *view)
{
    return take_and_write(run, view, qt1_write);
}

void me1_write(ColumnDialogRun *run, const int32_t *new_values)
{
    set_me1_config(run->box, run->card, new_values);
}

int me1_ok(ColumnDialogRun *run, const DialogView *view)
{
    return take_and_write(run, view, me1_write);
}

int qt1_validate(ColumnDialogRun *run, const DialogView *view, int32_t *new_values)
{
    return take_idle(run, view, new_values);
}

}  // namespace

// --- The dialogs -----------------------------------------------------------------------

const ColumnDialog qe1_config_dialog = {
    IDD_QE1_CONFIG, "E1 Configuration", CONTEXT_PORT, {21, 1, {1}, 1, INDEX_ENTRY_PORT, {}, 0, 0},
    column_range(3, 17),
    column_bit(3) | column_bit(4) | column_range(6, 10) | column_range(12, 15),
    "qe1Card", qe1_bindings, COUNT(qe1_bindings), nullptr, qe1_after_write, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr,
};

const ColumnDialog qt1_config_dialog = {
    IDD_QT1_CONFIG, "T1 Configuration", CONTEXT_PORT, {22, 1, {1}, 1, INDEX_ENTRY_PORT, {}, 0, 0},
    column_range(3, 18), column_range(3, 16), "qt1Card", qt1_bindings, COUNT(qt1_bindings), qt1_validate,
    nullptr, idle_enable_rule, nullptr, nullptr, qt1_open, qt1_ok, nullptr,
};

const ColumnDialog tri_t1_config_dialog = {
    IDD_TRI_T1_CONFIG, "tri-T1 Configuration", CONTEXT_PORT, {40, 1, {1}, 1, INDEX_ENTRY_PORT, {}, 0, 0},
    column_range(3, 18), column_range(3, 18), "triT1Card", tri_t1_bindings, COUNT(tri_t1_bindings),
    tri_t1_validate, tri_t1_after_write, idle_enable_rule, nullptr, nullptr, nullptr, nullptr, nullptr,
};

const ColumnDialog mt1_config_dialog = {
    IDD_MT1_CONFIG, "T1 Configuration", CONTEXT_CARD, {3, 0, {1}, 1, INDEX_CARD_SLOT, {}, 0, 0},
    column_range(2, 14), column_range(2, 9) | column_range(11, 14), "t1Card", mt1_bindings,
    COUNT(mt1_bindings), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

const ColumnDialog me1_config_dialog = {
    IDD_ME1_CONFIG, "E1 Configuration", CONTEXT_CARD, {2, 0, {1}, 1, INDEX_CARD_SLOT, {}, 0, 0},
    column_range(2, 14), column_range(2, 3) | column_range(5, 9) | column_range(11, 14), "e1Card", me1_bindings,
    COUNT(me1_bindings), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, me1_ok, nullptr,
};

// --- ts0 rules ---------------------------------------------------------------------------

int qe1_ts0_usable(int32_t frame) { return frame == 2; }
int t1_ts0_usable(int32_t frame) { return frame == 4; }
int me1_ts0_usable(int32_t frame) { return frame == 2; }

// --- Builders ------------------------------------------------------------------------------

// Ports first_port..last_port, each read by reader and given its timeslots
// by the ts0 rule; a failed read ends the build with 1 (the port stays).
static int build_framed_ports(Box *box, Card *card, EntryPopup popup,
                              int (*read_frame)(Box *box, HsEntry *port, int32_t *frame),
                              int (*ts0_usable)(int32_t frame))
{
    const CardType *row = card->card_type;
    for (int p = row->first_port; p <= row->last_port; ++p) {
        HsEntry *port = add_card_port_entry(card, p, "Port-%02d", p, popup, 1);
        if (!port)
            return 1;
        int32_t frame = 0;
        if (read_frame(box, port, &frame))
            return 1;
        if (add_timeslot_entries(port, ts0_usable(frame), row->last_ts))
            return 1;
    }
    return 0;
}

static int read_qe1_frame(Box *box, HsEntry *port, int32_t *frame)
{
    int32_t values[CARD_COLUMN_VALUES] = {};
    if (read_dialog_row_of_entry(box, &qe1_config_dialog, port, values))
        return 1;
    *frame = values[3];
    return 0;
}

static int read_tri_t1_frame(Box *box, HsEntry *port, int32_t *frame)
{
    int32_t values[CARD_COLUMN_VALUES] = {};
    if (read_dialog_row_of_entry(box, &tri_t1_config_dialog, port, values))
        return 1;
    *frame = values[3];
    return 0;
}

static int read_qt1_frame(Box *box, HsEntry *port, int32_t *frame)
{
    Qt1PortConfig config = {};
    if (get_qt1_config(box, port->slot, port->port, &config))
        return 1;
    *frame = config.values[3];
    return 0;
}

int build_qe1_entries(Box *box, Card *card)
{
    return build_framed_ports(box, card, qe1_port_popup, read_qe1_frame, qe1_ts0_usable);
}

int build_qt1_entries(Box *box, Card *card)
{
    return build_framed_ports(box, card, qt1_port_popup, read_qt1_frame, t1_ts0_usable);
}

int build_tri_t1_entries(Box *box, Card *card)
{
    return build_framed_ports(box, card, tri_t1_port_popup, read_tri_t1_frame, t1_ts0_usable);
}

int build_me1_entries(Box *box, Card *card)
{
    int32_t values[CARD_COLUMN_VALUES] = {};
    // A failed read leaves the card without entries; the open chain goes on.
    if (read_dialog_row_of_card(box, &me1_config_dialog, card, values))
        return 0;
    return rebuild_card_timeslots(card, me1_ts0_usable(values[2]), last_ts_of(card));
}

// --- Q-T1 reader and writer ------------------------------------------------------------------

int get_qt1_config(Box *box, uint8_t slot, uint8_t port, Qt1PortConfig *out)
{
    for (int c = 0; c < 19; ++c)
        out->values[c] = 0;
    unsigned long index[2] = {slot, port};
    int column_index = 0;
    int length = card_table_oid(box, &qt1_config_dialog.table, index, 2, &column_index);
    if (!length) {
        show_error("get_qt1_config(), device did not return all parameters");
        return 1;
    }
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    for (int c = 3; c <= 18; ++c) {
        box->oid[column_index] = static_cast<unsigned long>(c);
        snmp_add_null_var(request, box->oid, static_cast<size_t>(length));
    }
    netsnmp_pdu *response = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &response);
    if (result) {
        show_snmp_error(box, result, "reading configuration", "Retry Operation");
        return 1;
    }
    uint32_t arrived = 0;
    int taken = 0;
    for (netsnmp_variable_list *var = response ? response->variables : nullptr; var && taken < 16;
         var = var->next_variable, ++taken) {
        if (var->type != ASN_INTEGER || !var->val.integer || var->name_length != static_cast<size_t>(length))
            continue;
        box->oid[column_index] = 0;
        unsigned long column = var->name[column_index];
        if (column < 3 || column > 18)
            continue;
        box->oid[column_index] = column;
        if (memcmp(var->name, box->oid, sizeof(oid) * static_cast<size_t>(length)) != 0)
            continue;
        out->values[column] = static_cast<int32_t>(*var->val.integer);
        arrived |= column_bit(static_cast<int>(column));
    }
    if (response)
        snmp_free_pdu(response);
    if (arrived != column_range(3, 18)) {
        show_error("get_qt1_config(), device did not return all parameters");
        return 1;
    }
    return 0;
}

int set_qt1_config(Box *box, HsEntry *port, const Qt1PortConfig *new_config)
{
    Qt1PortConfig device = {};
    if (get_qt1_config(box, port->slot, port->port, &device))
        return 1;
    unsigned long index[2] = {port->slot, port->port};
    int column_index = 0;
    int length = card_table_oid(box, &qt1_config_dialog.table, index, 2, &column_index);
    if (!length)
        return 1;
    int32_t old_values[CARD_COLUMN_VALUES] = {};
    int32_t new_values[CARD_COLUMN_VALUES] = {};
    for (int c = 3; c <= 18; ++c) {
        old_values[c] = device.values[c];
        new_values[c] = new_config->values[c];
    }
    if (column_io()->write(box, length, column_index, qt1_config_dialog.write_mask, new_values, old_values))
        return 1;
    if (new_values[3] != old_values[3])
        rebuild_port_timeslots(port, t1_ts0_usable(new_values[3]), last_ts_of(port->card));
    return 0;
}

// --- mE1 writer --------------------------------------------------------------------------------

int set_me1_config(Box *box, Card *card, const int32_t *new_values)
{
    CardDialogContext context = {};
    context.card = card;
    ColumnDialogRun run = column_dialog_card_run(&me1_config_dialog, box, &context);
    int32_t device_values[CARD_COLUMN_VALUES] = {};
    if (column_dialog_read(&run, 0, device_values))
        return 1;
    int result = column_dialog_write(&run, 0, new_values, device_values);
    if (result || new_values[2] == device_values[2])
        return result;
    // The card's timeslots follow the framing the device now reports; when
    // that read fails the card stays without entries until a rescan.
    free_hs_entries(card->entries);
    card->entries = nullptr;
    int32_t values[CARD_COLUMN_VALUES] = {};
    if (column_dialog_read(&run, 0, values) == 0)
        rebuild_card_timeslots(card, me1_ts0_usable(values[2]), last_ts_of(card));
    return result;
}

// --- Popups --------------------------------------------------------------------------------------

static const PopupItem qe1_items[] = {{"E1 Configuration", POPUP_COLUMN_DIALOG, &qe1_config_dialog, 0, nullptr}};
static const PopupItem qt1_items[] = {{"T1 Configuration", POPUP_COLUMN_DIALOG, &qt1_config_dialog, 0, nullptr}};
static const PopupItem tri_t1_items[] = {
    {"tri-T1 Configuration", POPUP_COLUMN_DIALOG, &tri_t1_config_dialog, 0, nullptr}};
static const PopupItem mt1_items[] = {{"T1 Configuration", POPUP_COLUMN_DIALOG, &mt1_config_dialog, 0, nullptr}};
static const PopupItem me1_items[] = {{"E1 Configuration", POPUP_COLUMN_DIALOG, &me1_config_dialog, 0, nullptr}};

int qe1_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    return run_port_popup(current_box, owner, entry, title, x, y, qe1_items, 1);
}

int qt1_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    return run_port_popup(current_box, owner, entry, title, x, y, qt1_items, 1);
}

int tri_t1_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    return run_port_popup(current_box, owner, entry, title, x, y, tri_t1_items, 1);
}

int mt1_card_popup(UiWindow owner, Card *card, int x, int y)
{
    return run_card_popup(current_box, owner, card, x, y, mt1_items, 1);
}

int me1_card_popup(UiWindow owner, Card *card, int x, int y)
{
    return run_card_popup(current_box, owner, card, x, y, me1_items, 1);
}
