// The card and port dialogs of the E1/T1 tributary, STM/OC and controller
// cards as rows of the card-module column-dialog engine: the masked
// single-object dialogs are plain tables; the trace, customer-information,
// TPSG, LIU, mapping-mode and DCC dialogs add open/OK hooks over the shared
// trace record and range loop. The Z9400E-VIR16/-PTN copies differ only by
// their family description.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backends/am3440/am3440_request.h"
#include "backends/sdh/sdh.h"
#include "cards/card_modules.h"
#include "core/box.h"
#include "core/snmp_access.h"
#include "core/ui.h"
#include "sdh/sdh_config.h"

// Works on a true array only: given a pointer, sizeof would measure the pointer and the count
// would be wrong. The cast to int matches the int counts in the tables below.
#define COUNT(a) static_cast<int>(sizeof(a) / sizeof(a[0]))
// One radio choice: the control id is computed from the pair (c, v), and v is also the value
// stored for it. R(4, 3) is therefore the button that stands for value 3 of column 4, whatever its
// place in the list.
#define R(c, v) {sdh_radio_id(c, v), v, nullptr}
// Binds column c to a group of radios. The c here must be the c used in the R() entries of the
// list, as the control ids are derived from it; choices must be an array so that COUNT can size
// it.
#define RADIO(c, choices) {BIND_RADIO, c, 0, choices, COUNT(choices), 0, 0, 0, 0, nullptr, nullptr}

namespace {

const char READING[] = "reading configuration";
const char SETTING[] = "setting configuration";
const char RETRY[] = "Retry Operation";
const char RESCAN[] = "Rescan device";
const char RANGE_MESSAGE[] = "Invalid port range.  Limit is %d - %d.";

// --- Addressing ---------------------------------------------------------------------

// s.p of a port table: the card's OID slot and the unit of the range (or
// the clicked port).
int port_row(const ColumnDialogRun *run, int unit, unsigned long *index)
{
    // A return of 0 means that no index parts were filled in; otherwise the two parts are slot,
    // then port.
    if (!run->card || !run->entry)
        return 0;
    index[0] = run->card->slot;
    // Unit 0 stands for "no range given" and falls back to the clicked port. With slot 5 and
    // clicked port 3, unit 0 gives 5.3 and unit 7 gives 5.7.
    index[1] = unit > 0 ? (unsigned long)unit : run->entry->port;
    return 2;
}

// The E1/T1 ports: CardType.first_port through Card.port_count.
void e1t1_bounds(const ColumnDialogRun *run, int *first, int *last)
{
    // Without a card the bounds come out as 1 and 0, an empty range, so no port can lie inside
    // them.
    const CardType *row = run->card ? run->card->card_type : nullptr;
    *first = row ? row->first_port : 1;
    // Port 0 does not exist: a card type without a port level (FOM7 rows
    // say 0) starts at port 1.
    if (*first < 1)
        *first = 1;
    *last = run->card ? run->card->port_count : 0;
}

// The range for dialogs that the engine runs itself. Dialogs with their own OK hook go through
// take_port_range instead, which uses the same two fields, bounds and message, so the two must
// stay in step.
const RangeSpec e1t1_range = {RANGE_PORT, IDC_SDH_FROM, IDC_SDH_THROUGH, e1t1_bounds, RANGE_MESSAGE, nullptr, 1};

// The branch of the dialog's table doubles as the card group in the OIDs: 3 for E1, 4 for T1, 6
// for E3, 7 for T3 and 8 for FOM7 in the rows below. Hooks shared by several cards depend on it to
// reach the right table.
int group_of(const ColumnDialogRun *run) { return (int)run->dialog->table.branch; }

// --- Range helpers ---------------------------------------------------------------------

int take_port_range(ColumnDialogRun *run, const DialogView *view, int *from, int *through)
{
    // Both buffers start empty, so a field that yields nothing is read as 0 by atoi. As the lowest
    // first port is 1, an empty or non-numeric field can never name a real port.
    char a[32] = "", b[32] = "";
    view->get_text(view->handle, IDC_SDH_FROM, a, sizeof a);
    view->get_text(view->handle, IDC_SDH_THROUGH, b, sizeof b);
    int first = 0, last = 0;
    e1t1_bounds(run, &first, &last);
    *from = atoi(a);
    *through = atoi(b);
    // The outputs are already set when the check refuses them, so a caller must look at the return
    // value before using from and through. A caller that gets 1 keeps the dialog open for a
    // correction.
    if (check_port_range(*from, *through, first, last)) {
        show_message(RANGE_MESSAGE, first, last);
        return 1;
    }
    return 0;
}

void show_port_range(ColumnDialogRun *run, const DialogView *view)
{
    if (!run->entry)
        return;
    // Port 5 is shown as "05". Reading it back is no problem, because atoi is always decimal and
    // ignores the leading zero. Both fields start at the clicked port, so an unedited range means
    // that port alone.
    char text[16];
    snprintf(text, sizeof text, "%02d", run->entry->port);
    view->set_text(view->handle, IDC_SDH_FROM, text);
    view->set_text(view->handle, IDC_SDH_THROUGH, text);
}

void limit(const DialogView *view, int ctrl, int n)
{
    // The view may come without a limit_text function, so the call is optional. Code that reads a
    // field back must therefore not count on the typed length having been held to n.
    if (view->limit_text)
        view->limit_text(view->handle, ctrl, n);
}

// --- Line interface, RDI -------------------------------------------------------------

const BindingChoice e1_coding[] = {R(3, 1), R(3, 2)};
const BindingChoice e1_equalizer[] = {R(4, 1), R(4, 2)};
// Column 3 holds the coding and column 4 the equalizer, matching the read and write masks of
// e1_line_interface_dialog. A column added here also needs its bit in those masks.
const ColumnBinding e1_line_bindings[] = {RADIO(3, e1_coding), RADIO(4, e1_equalizer)};
const BindingChoice t1_length[] = {R(4, 1), R(4, 2), R(4, 3), R(4, 4), R(4, 5), R(4, 6)};
// Column 3 has the same ids and values on both cards, so the E1 list is reused; only column 4 has
// a different meaning and six choices instead of two.
const ColumnBinding t1_line_bindings[] = {RADIO(3, e1_coding), RADIO(4, t1_length)};
const BindingChoice rdi_modes[] = {R(3, 1), R(3, 2)};
const ColumnBinding rdi_bindings[] = {RADIO(3, rdi_modes)};

// --- Customer information (221) ------------------------------------------------------

// P.g.t1.t2.1.3.s.p of the dialog's table (P.g.1.3.1.3 on E1/T1/E3/T3,
// P.8.1.2.1.3 on FOM7).
int customer_oid(ColumnDialogRun *run, int port)
{
    // For an E1 card in slot 5 and port 2 the table {1, 3} of branch 3 gives 3.1.3.1.3.5.2 below
    // the prefix. The numbers are put in box->oid and only the length is returned, so the request
    // must be sent before anything else builds an OID on this box.
    const CardTable *t = &run->dialog->table;
    return box_oid(run->box, t->branch, t->table[0], t->table[1], 1, 3, run->card->slot, port);
}

int read_customer_text(Box *box, int length, char *text, const char *advice)
{
    // 64 characters plus the terminator. The size passed in is 64, not 65, which leaves the last
    // byte free for the zero written after the read.
    char buffer[65] = "";
    int size = 64;
    SnmpResult result = my_snmp_get(box->get_session, box->oid, length, SNMP_TYPE_OCTET_STRING, buffer, &size);
    if (result != 0) {
        show_snmp_error(box, result, READING, advice);
        return 1;
    }
    if (size < 0)
        size = 0;
    // The reply is a counted string without a terminator, so the zero is placed by the returned
    // size. The clamp keeps the index within the buffer: a size of 64 or more ends at buffer[64],
    // the last element.
    buffer[size > 64 ? 64 : size] = 0;
    // The caller's buffer must hold 65 bytes. It is written only after a successful read, so on an
    // error the text there before remains.
    snprintf(text, 65, "%s", buffer);
    return 0;
}

int set_text_object(Box *box, int length, const char *text)
{
    // The type letter 's' makes net-snmp encode the text as an octet string of its strlen. An
    // empty text is thus sent as a string of length zero, which clears the object rather than
    // skipping it.
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    snmp_add_var(request, box->oid, length, 's', text);
    return request_send_set(box, request, true, SETTING, RETRY);
}

// The customer text as the open dialog read it (the dialogs are modal, one
// at a time): a field left as it was is no text the user asked to write.
char customer_read[65];

// The field's text, up to the object's 64 characters: 0 when it differs
// from what was read, 1 when the user left it as it was.
int take_customer_text(const DialogView *view, char *text)
{
    text[0] = 0;
    view->get_text(view->handle, IDC_SDH_TEXT, text, 65);
    // The sense is the reverse of a "changed" flag: 1 means untouched. The comparison is exact, so
    // a difference in case or a trailing blank counts as an edit.
    return strcmp(text, customer_read) == 0;
}

int customer_open(ColumnDialogRun *run, const DialogView *view)
{
    if (!run->card || !run->entry)
        return 1;
    // The device's text is read straight into customer_read, which makes it the baseline that
    // take_customer_text compares with on OK. Reading into a local buffer instead would leave the
    // text of an earlier dialog as the baseline.
    char *text = customer_read;
    if (read_customer_text(run->box, customer_oid(run, run->entry->port), text, RESCAN))
        return 1;
    // Branch 8, the FOM7 table, takes the full 64 characters. For the other groups the limit
    // depends on the card's family and its registered type, and the note below shows the same
    // number that the edit is held to.
    int n = run->dialog->table.branch == 8 ? 64
                                           : customer_info_limit(sdh_config_family_of(run->card), run->card->registered);
    view->set_text(view->handle, IDC_SDH_TEXT, text);
    limit(view, IDC_SDH_TEXT, n);
    char note[32];
    snprintf(note, sizeof note, "%d Characters Max", n);
    view->set_text(view->handle, IDC_SDH_LIMIT, note);
    show_port_range(run, view);
    return 0;
}

// The edit's limit holds what the user types; a longer text the device
// holds is shown and written whole, never cut to the limit. The text left
// as read on the clicked port alone changes nothing; a wider range asks
// for the clicked port's text on every port of it.
int customer_ok(ColumnDialogRun *run, const DialogView *view)
{
    char text[65];
    // The text is taken before the range is checked, but the result is judged only afterwards,
    // since whether an untouched text must be written depends on the range.
    const int untouched = take_customer_text(view, text);
    int from = 0, through = 0;
    if (take_port_range(run, view, &from, &through))
        return DIALOG_STAY_OPEN;
    // With clicked port 3 and the text left alone, range 3-3 closes without a write, while 3-8
    // writes six ports, port 3 included. A range of 4-4 is also written, because that port may
    // hold another text.
    if (untouched && from == through && from == run->entry->port)
        return 1;
    begin_wait_cursor();
    // The loop stops at the first failed port. Ports before it keep the new text; nothing is
    // rolled back. It leaves by break rather than return so that end_wait_cursor still runs.
    for (int p = from; p <= through; ++p)
        if (set_text_object(run->box, customer_oid(run, p), text)) {
            show_message("Failure applying customer info to port %d.  Aborting.", p);
            break;
        }
    end_wait_cursor();
    return 1;
}

// --- Trace dialogs (223, 228, 229) -----------------------------------------------------

struct TraceDialogDesc {
    // Says which modes the dialog offers and which columns the record has; sdh_get_trace and
    // sdh_set_trace are driven by it too.
    const TraceTable *table;
    // Builds the row to address from the run and a port. It is a function so that the OK loop can
    // ask for a fresh row for each port of a range.
    TraceRow (*row)(const ColumnDialogRun *run, int port);
    const char *name;          // "J2", "J0", "J1"
    const char *exp_name;      // "Expected" / "Exp"
    int use_v5;                // label lists from the V5 table (else C2)
    // When set, the From/Through fields are shown and OK writes every port between them. Otherwise
    // only the clicked entry is read and written.
    int has_range;
    int two_hints;
    const char *failure;       // single-entry failure text ("": the writer's report only)
    int v5_offset;             // V5 label code = value + offset
    int named;                 // the template's captions are fields set to the J1/J2 texts
    int keeps_typed;           // a mode click keeps the typed texts (else the record's come back)
};

// The open dialog's record (the dialogs are modal, one at a time).
TraceRecord trace_record;


// Both label lists are shared by all trace dialogs and filled again on each open, because the
// values in the V5 list depend on the dialog's offset. This holds up only while one such dialog is
// open at a time.
BindingChoice v5_choices[8];
BindingChoice c2_choices[256];

// With offset 1 the first V5 text gets value 1 and the last value 8; with offset 0 the values run
// from 0 to 7. The C2 list has no offset, so there the value and the list index are the same
// number.
void fill_label_choices(int v5_offset)
{
    for (int i = 0; i < 8; ++i)
        v5_choices[i] = {0, i + v5_offset, v5_signal_label_texts[i]};
    for (int i = 0; i < 256; ++i)
        c2_choices[i] = {0, i, c2_signal_label_texts[i]};
}

// What a mode means in the dialog's table: the text limit (0 none) and
// whether the single-byte fields apply. A mode the table does not offer
// has neither: its fields stay empty, disabled and unwritten.
struct TraceModeUse {
    // At most one of limit and byte decides how the fields are handled: callers test limit first,
    // and byte matters only when limit is 0.
    int offered, limit, byte;
};
TraceModeUse trace_mode_use(const TraceDialogDesc *desc, int mode)
{
    TraceModeUse u = {trace_mode_offered(desc->table, mode), 0, 0};
    if (u.offered) {
        u.limit = trace_text_limit(mode);
        // Only mode 6 can use the single-byte fields, and only where the table has a column for
        // the expected byte. In a table without that column the mode may still be offered, but
        // byte stays 0.
        u.byte = mode == 6 && desc->table->column[TF_EXP_BYTE];
    }
    return u;
}

// The hints, enabling and limits of a mode; the fields' texts stay.
void trace_show_state(const TraceDialogDesc *desc, const DialogView *view, int mode)
{
    const TraceModeUse u = trace_mode_use(desc, mode);
    // The hint follows from the limit, so a text limit other than 15 or 62 would show no hint
    // unless it is added here.
    const char *hint = u.limit == 15 ? "1 - 15 chars" : u.limit == 62 ? "1 - 62 chars" : u.byte ? "0 - FF" : "";
    view->set_text(view->handle, IDC_TRACE_HINT, hint);
    if (desc->two_hints)
        view->set_text(view->handle, IDC_TRACE_HINT2, hint);
    // The two writable fields are open only in a mode with a text limit or a byte value. This also
    // applies to tables with texts_always: their texts stay visible in other modes but cannot be
    // edited.
    const int on = u.limit > 0 || u.byte;
    view->enable(view->handle, IDC_TRACE_EXP, on);
    view->enable(view->handle, IDC_TRACE_TX, on);
    // The received message is what the device reports, so this field stays disabled in every mode.
    view->enable(view->handle, IDC_TRACE_RX, 0);
    // Without a text limit the fields are cut to 2 characters, enough for the two hex digits of a
    // byte from 00 to FF.
    limit(view, IDC_TRACE_EXP, u.limit ? u.limit : 2);
    limit(view, IDC_TRACE_TX, u.limit ? u.limit : 2);
}

// The record's values as the mode shows them, then the mode's state.
void trace_show_fields(const TraceDialogDesc *desc, const DialogView *view, int mode)
{
    // The texts come from trace_record, not from the fields, so calling this throws away what the
    // user has typed. trace_show_state is the variant that leaves the fields alone.
    const TraceRecord *r = &trace_record;
    const TraceModeUse u = trace_mode_use(desc, mode);
    char e[65], t[65], x[65];
    if (u.limit || desc->table->texts_always) {
        // The J2 fields keep their texts in every mode; they are written unchanged.
        snprintf(e, sizeof e, "%s", r->expected);
        snprintf(t, sizeof t, "%s", r->tx);
        snprintf(x, sizeof x, "%s", r->rx);
    } else if (u.byte) {
        // A byte is shown as two hex digits, so 10 appears as "0a". take_trace_field hands the
        // same text to parse_trace_byte on OK.
        snprintf(e, sizeof e, "%02x", r->expected_byte);
        snprintf(t, sizeof t, "%02x", r->tx_byte);
        snprintf(x, sizeof x, "%02x", r->rx_byte);
    } else {
        e[0] = t[0] = x[0] = 0;
    }
    view->set_text(view->handle, IDC_TRACE_EXP, e);
    view->set_text(view->handle, IDC_TRACE_TX, t);
    view->set_text(view->handle, IDC_TRACE_RX, x);
    trace_show_state(desc, view, mode);
}

int checked_mode(const TraceDialogDesc *desc, const DialogView *view)
{
    // The modes list ends with a 0, and each radio's id is IDC_TRACE_MODE plus its mode number. A
    // return of 0 thus means that none is checked, which can happen when the device reports a mode
    // the table does not list.
    for (int i = 0; desc->table->modes[i]; ++i)
        if (view->get_check(view->handle, IDC_TRACE_MODE + desc->table->modes[i]))
            return desc->table->modes[i];
    return 0;
}

int index_of_value(const BindingChoice *c, int n, int value)
{
    for (int i = 0; i < n; ++i)
        if (c[i].value == value)
            return i;
    // -1 marks a value that the list does not hold. trace_open passes it on as the list index for
    // the editable labels and turns it into a blank text for the received one.
    return -1;
}

int trace_open(const TraceDialogDesc *desc, ColumnDialogRun *run, const DialogView *view)
{
    if (!run->card || !run->entry)
        return 1;
    // The lists must be filled before any label is looked up, since the arrays still hold the
    // values of the dialog opened last, possibly with another offset.
    fill_label_choices(desc->v5_offset);
    // The record is cleared first so that nothing of an earlier dialog survives in members that
    // this table does not read. The context is set after the clearing and before sdh_get_trace
    // receives the record.
    trace_record = {};
    trace_record.context = run->context;
    TraceRow row = desc->row(run, run->entry->port);
    if (sdh_get_trace(run->box, desc->table, &row, &trace_record))
        return 1;
    const TraceRecord *r = &trace_record;
    // One template serves both J1 and J2 paths here, so its captions are built from the name: with
    // "J2" the fields read "J2 Length", "Expected J2 Msg", "Tx J2 Msg" and "Rx J2 Msg".
    if (desc->named) {
        char text[32];
        snprintf(text, sizeof text, "%s Length", desc->name);
        view->set_text(view->handle, IDC_TRACE_NAME_LENGTH, text);
        snprintf(text, sizeof text, "Expected %s Msg", desc->name);
        view->set_text(view->handle, IDC_TRACE_NAME_EXP, text);
        snprintf(text, sizeof text, "Tx %s Msg", desc->name);
        view->set_text(view->handle, IDC_TRACE_NAME_TX, text);
        snprintf(text, sizeof text, "Rx %s Msg", desc->name);
        view->set_text(view->handle, IDC_TRACE_NAME_RX, text);
    }
    // Each radio is set or cleared explicitly. If the device's mode is not in the list, all of
    // them end up clear and trace_ok keeps the mode that was read.
    for (int i = 0; desc->table->modes[i]; ++i)
        view->set_check(view->handle, IDC_TRACE_MODE + desc->table->modes[i],
                        desc->table->modes[i] == r->trace_mode);
    trace_show_fields(desc, view, r->trace_mode);
    const BindingChoice *choices = desc->use_v5 ? v5_choices : c2_choices;
    const int n = desc->use_v5 ? 8 : 256;
    view->fill_list(view->handle, IDC_TRACE_EXP_LABEL, choices, n);
    view->fill_list(view->handle, IDC_TRACE_TX_LABEL, choices, n);
    // A label the list does not know gives -1. As trace_ok accepts an index only inside the list,
    // such a label is carried over from the record unless the user picks another.
    view->set_list_index(view->handle, IDC_TRACE_EXP_LABEL, index_of_value(choices, n, r->expected_label));
    view->set_list_index(view->handle, IDC_TRACE_TX_LABEL, index_of_value(choices, n, r->tx_label));
    int rx = index_of_value(choices, n, r->rx_label);
    view->set_text(view->handle, IDC_TRACE_RX_LABEL, rx >= 0 ? choices[rx].text : "");
    if (desc->has_range)
        show_port_range(run, view);
    return 0;
}

void trace_command(const TraceDialogDesc *desc, ColumnDialogRun *, const DialogView *view, int ctrl, int code)
{
    (void)code;
    // The mode radios occupy the ids from IDC_TRACE_MODE + 1 to + 6, and the difference is the
    // mode itself. Commands from other controls are ignored here, so typing in a field never
    // redraws it.
    if (ctrl <= IDC_TRACE_MODE || ctrl > IDC_TRACE_MODE + 6)
        return;
    // With keeps_typed only hints, limits and enabling follow the click. Otherwise the fields are
    // filled again from trace_record, so switching to another mode and back restores the device's
    // values and drops any edits.
    if (desc->keeps_typed)
        trace_show_state(desc, view, ctrl - IDC_TRACE_MODE);
    else
        trace_show_fields(desc, view, ctrl - IDC_TRACE_MODE);
}

// Checks one message field for the mode: 0, or 1 after the message.
int take_trace_field(const TraceDialogDesc *desc, const DialogView *view, int ctrl, const char *what, int mode,
                     char *text_out, uint8_t *byte_out)
{
    char text[65] = "";
    view->get_text(view->handle, ctrl, text, sizeof text);
    const TraceModeUse u = trace_mode_use(desc, mode);
    const int n = u.limit;
    // The length is checked here as well as by the edit limit, because an empty field passes the
    // limit. With n = 15, lengths 1 to 15 are accepted and 0 or 16 are refused.
    if (n) {
        int len = (int)strlen(text);
        if (len < 1 || len > n) {
            // The E3/T3 and FOM7 dialogs serve J1 and J2 paths with one text.
            show_message("%s %s Msg invalid size.  Should be 1 to %d characters.  Please correct or cancel.", what,
                         desc->named ? "J1/J2" : desc->name, n);
            return 1;
        }
        snprintf(text_out, 65, "%s", text);
    } else if (u.byte) {
        // The byte goes straight into the caller's record and text_out is not touched, so the
        // message texts that were read remain in the record and do not count as a change.
        if (parse_trace_byte(text, byte_out)) {
            show_message("%s %s Msg invalid.  Range is 0 - FF.  Please correct or cancel.", what, desc->name);
            return 1;
        }
    } else if (desc->table->texts_always) {
        // These fields cannot be edited in this mode, so their content is taken over without a
        // length check. In a mode with neither text, byte nor texts_always both outputs keep the
        // values the caller put there.
        snprintf(text_out, 65, "%s", text);
    }
    return 0;
}

int trace_unchanged(const TraceRecord *a, const TraceRecord *b)
{
    // Only what the user can edit is compared. The received text, byte and label are left out
    // because they are never written. A new editable member must be added here, or a change to it
    // alone would be dropped on OK.
    return a->trace_mode == b->trace_mode && strcmp(a->expected, b->expected) == 0 && strcmp(a->tx, b->tx) == 0 &&
           a->expected_byte == b->expected_byte && a->tx_byte == b->tx_byte &&
           a->expected_label == b->expected_label && a->tx_label == b->tx_label;
}

int trace_ok(const TraceDialogDesc *desc, ColumnDialogRun *run, const DialogView *view)
{
    // Dialogs without range fields keep the clicked port as both ends, so the loop below runs
    // exactly once for them.
    int from = run->entry->port, through = run->entry->port;
    if (desc->has_range && take_port_range(run, view, &from, &through))
        return DIALOG_STAY_OPEN;
    // The work copy starts from the record as read, so whatever the user cannot reach or left
    // alone is written with the device's own values. trace_record stays as it is, for the
    // comparison below and for another try after a refused field.
    TraceRecord r = trace_record;
    int mode = checked_mode(desc, view);
    if (mode)
        r.trace_mode = (uint8_t)mode;
    // The fields are checked for the mode now chosen, not the one that was read, which is why
    // r.trace_mode is set first. The || stops at the first bad field, so the user gets one message
    // at a time.
    if (take_trace_field(desc, view, IDC_TRACE_EXP, desc->exp_name, r.trace_mode, r.expected, &r.expected_byte) ||
        take_trace_field(desc, view, IDC_TRACE_TX, "Tx", r.trace_mode, r.tx, &r.tx_byte))
        return DIALOG_STAY_OPEN;
    const BindingChoice *choices = desc->use_v5 ? v5_choices : c2_choices;
    const int n = desc->use_v5 ? 8 : 256;
    int i = view->get_list_index(view->handle, IDC_TRACE_EXP_LABEL);
    // An index outside the list, such as with no selection, leaves the label that came with the
    // record. The stored number is the choice's value, not its index: with V5 offset 1, index 2
    // stores 3.
    if (i >= 0 && i < n)
        r.expected_label = (uint8_t)choices[i].value;
    i = view->get_list_index(view->handle, IDC_TRACE_TX_LABEL);
    if (i >= 0 && i < n)
        r.tx_label = (uint8_t)choices[i].value;
    // The clicked port's values left as they were: nothing to write.
    if (from == through && from == run->entry->port && trace_unchanged(&r, &trace_record))
        return 1;
    begin_wait_cursor();
    // The same values go to every port of the range; only the row changes. The first failure ends
    // the loop, and the ports already done keep the new settings.
    for (int p = from; p <= through; ++p) {
        TraceRow row = desc->row(run, p);
        if (sdh_set_trace(run->box, desc->table, &row, &r)) {
            // A range dialog names the port that failed, so the user knows where it stopped. A
            // single-entry dialog uses its own text, and an empty one adds nothing to what
            // sdh_set_trace reports.
            if (desc->has_range)
                show_message("Failure applying settings to %d.  Aborting", p);
            else if (desc->failure[0])
                show_message("%s", desc->failure);
            break;
        }
    }
    end_wait_cursor();
    return 1;
}

// None of these row functions checks card or entry for null. They rely on trace_open, which
// refuses to go on without both before it calls them.
TraceRow e1t1_row_of(const ColumnDialogRun *run, int port) { return e1t1_trace_row(group_of(run), run->card->slot, port); }
TraceRow line_row_of(const ColumnDialogRun *run, int port)
{
    // Registered type 252 has its overhead objects in a different place from the other cards, so
    // the comparison is passed on as a flag. stm_customer_oid makes the same distinction.
    return line_overhead_row(run->card->registered == 252, run->card->slot, port);
}
// An AU-3/TUG-3/STS-1 node keeps its own number whether or not its TU
// leaves are built below it; only the AUG position itself is path 0.
TraceRow ho_row_of(const ColumnDialogRun *run, int port)
{
    // AU numbers 1 to 3 are passed on as they are; anything else becomes path 0. An entry with au
    // 2 addresses path 2, while one with au 0 addresses the AUG itself.
    const int au = run->entry->au;
    return ho_overhead_row(run->card->registered == 252, run->card->slot, port, run->entry->aug,
                           au >= 1 && au <= 3 ? au : 0);
}

TraceRow e3t3_ho_row_of(const ColumnDialogRun *run, int port) { return e3t3_ho_row(group_of(run), run->card->slot, port); }
TraceRow e3t3_lo_row_of(const ColumnDialogRun *run, int port)
{
    return e3t3_lo_row(group_of(run), run->card->slot, port, run->entry->sub);
}

// The only description here with a port range, with kept typing and with V5 values shifted by one.
// Its failure text is empty because a range dialog uses the message with the port number.
const TraceDialogDesc e1t1_trace_desc = {&e1t1_trace_table, e1t1_row_of, "J2", "Expected", 1, 1, 0, "", 1, 0, 1};
const TraceDialogDesc line_trace_desc = {&line_overhead_table, line_row_of, "J0", "Exp", 0, 0, 1,
                                         "Failure applying line_overhead_settings.", 1, 0, 0};
const TraceDialogDesc ho_trace_desc = {&ho_overhead_table, ho_row_of, "J1", "Exp", 0, 0, 1,
                                       "Failure applying ho_overhead_settings.", 1, 0, 0};
// E3/T3 paths: the high-order table for an STS1/AU3 path, the low-order one
// otherwise, with V5 labels (the value itself) on VT/TU channels.
const TraceDialogDesc e3t3_ho_desc = {&e3t3_ho_overhead_table, e3t3_ho_row_of, "J1", "Exp", 0, 0, 1, "", 0, 1, 0};
// The two low-order descriptions read the same table through the same row function. They differ
// only in the message name and the label list, so picking the wrong one would show valid numbers
// with the wrong meaning.
const TraceDialogDesc e3t3_lo_c2_desc = {&e3t3_lo_overhead_table, e3t3_lo_row_of, "J1", "Exp", 0, 0, 1, "", 0, 1, 0};
const TraceDialogDesc e3t3_lo_v5_desc = {&e3t3_lo_overhead_table, e3t3_lo_row_of, "J2", "Exp", 1, 0, 1, "", 0, 1, 0};
// Chosen when the dialog opens and then used by its command and OK hooks, for the E3/T3 and the
// FOM7 dialogs alike. It must be set before trace_open runs, and it is valid for one open dialog
// at a time.
const TraceDialogDesc *e3t3_desc = &e3t3_ho_desc;
TraceRow fom7_row_of(const ColumnDialogRun *run, int port)
{
    // The row is 8.1.1.1.0.slot.port.sub. The 8 after the braces is its length and the 4 the
    // position of the 0, the place where the column number goes.
    return {{8, 1, 1, 1, 0, run->card->slot, (unsigned long)port, run->entry->sub}, 8, 4};
}
const TraceDialogDesc fom7_v5_desc = {&fom7_lo_overhead_table, fom7_row_of, "J2", "Exp", 1, 0, 1, "", 0, 1, 0};
const TraceDialogDesc fom7_c2_desc = {&fom7_lo_overhead_table, fom7_row_of, "J1", "Exp", 0, 0, 1, "", 0, 1, 0};

const TraceDialogDesc *e3t3_desc_of(const HsEntry *entry)
{
    // An AU-3 path has its own table. Of the rest, only TU11 and TU12 entries carry V5 labels;
    // every other type falls through to the low-order table with C2 labels.
    if (entry->type == ENDPOINT_AU3)
        return &e3t3_ho_desc;
    if (entry->type == ENDPOINT_TU11 || entry->type == ENDPOINT_TU12)
        return &e3t3_lo_v5_desc;
    return &e3t3_lo_c2_desc;
}
int e3t3_trace_open(ColumnDialogRun *run, const DialogView *view)
{
    if (!run->entry)
        return 1;
    e3t3_desc = e3t3_desc_of(run->entry);
    return trace_open(e3t3_desc, run, view);
}
int e3t3_trace_ok(ColumnDialogRun *run, const DialogView *view) { return trace_ok(e3t3_desc, run, view); }
int fom7_trace_open(ColumnDialogRun *run, const DialogView *view)
{
    if (!run->entry)
        return 1;
    // There is no high-order case for FOM7: both descriptions use the same table, and the entry
    // type decides only between V5 and C2 labels.
    e3t3_desc = run->entry->type == ENDPOINT_TU11 || run->entry->type == ENDPOINT_TU12 ? &fom7_v5_desc : &fom7_c2_desc;
    return trace_open(e3t3_desc, run, view);
}
void e3t3_trace_command(ColumnDialogRun *run, const DialogView *view, int ctrl, int code)
{
    trace_command(e3t3_desc, run, view, ctrl, code);
}

// The dialog rows take plain function pointers with no room for a description, so this makes an
// open, OK and command function for each fixed one. The E3/T3 dialogs cannot use it, as their
// description depends on the clicked entry.
#define TRACE_HOOKS(name, desc)                                                                                   \
    int name##_open(ColumnDialogRun *run, const DialogView *view) { return trace_open(&desc, run, view); }      \
    int name##_ok(ColumnDialogRun *run, const DialogView *view) { return trace_ok(&desc, run, view); }          \
    void name##_command(ColumnDialogRun *run, const DialogView *view, int ctrl, int code)                        \
    {                                                                                                           \
        trace_command(&desc, run, view, ctrl, code);                                                            \
    }
TRACE_HOOKS(e1t1_trace, e1t1_trace_desc)
TRACE_HOOKS(line_trace, line_trace_desc)
TRACE_HOOKS(ho_trace, ho_trace_desc)

// --- TPSG protection mode (246) ---------------------------------------------------------

const BindingChoice tpsg_types[] = {R(4, 3), R(4, 4), R(4, 2)};
const BindingChoice tpsg_modes[] = {R(5, 1), R(5, 2)};
const BindingChoice tpsg_active[] = {{0, 1, "standby"}, {0, 2, "working"}};
// The status numbers mean different things in the two families: 4 is "update-failed" here and
// "during-sync" in the next list. The list must therefore be chosen by family and never shared.
// Value 6 is shown as blank here.
const BindingChoice o9400_status[] = {{0, 1, "sync-failed"}, {0, 2, "sync-ok"}, {0, 3, "during-sync"},
                                      {0, 4, "update-failed"}, {0, 5, "unsync"}, {0, 6, ""}};
const BindingChoice o9400x_status[] = {{0, 1, "sync-failed"}, {0, 2, "sync-ok"}, {0, 3, "start-sync"},
                                       {0, 4, "during-sync"}, {0, 5, "update-failed"}, {0, 6, "unsync"}};
// The first index is the family, as in TPSG_MODE(fam, g). Columns 2 and 3 are display only, so
// they are in the read mask of the dialog but not in its write mask.
const ColumnBinding tpsg_bindings[2][4] = {
    {RADIO(4, tpsg_types), RADIO(5, tpsg_modes),
     {BIND_DISPLAY, 2, IDC_SDH_ACTIVE, tpsg_active, 2, 0, 0, 0, 0, nullptr, ""},
     {BIND_DISPLAY, 3, IDC_SDH_STATUS, o9400_status, 6, 0, 0, 0, 0, nullptr, ""}},
    {RADIO(4, tpsg_types), RADIO(5, tpsg_modes),
     {BIND_DISPLAY, 2, IDC_SDH_ACTIVE, tpsg_active, 2, 0, 0, 0, 0, nullptr, ""},
     {BIND_DISPLAY, 3, IDC_SDH_STATUS, o9400x_status, 6, 0, 0, 0, 0, nullptr, ""}},
};

void tpsg_mode_controls(ColumnDialogRun *, const DialogView *view)
{
    // Type 2 in column 4 makes the mode in column 5 irrelevant, so both its radios are disabled.
    // tpsg_mode_ok applies the same rule by leaving column 5 out of the write.
    const int card_base = view->get_check(view->handle, sdh_radio_id(4, 2));
    view->enable(view->handle, sdh_radio_id(5, 1), !card_base);
    view->enable(view->handle, sdh_radio_id(5, 2), !card_base);
}

int tpsg_mode_ok(ColumnDialogRun *run, const DialogView *view)
{
    int32_t values[CARD_COLUMN_VALUES];
    if (column_dialog_take(run, view, values))
        return DIALOG_STAY_OPEN;
    begin_wait_cursor();
    // The row is read again right before the write, so that the writer gets the device's present
    // values and not those from when the dialog opened. If this read fails, nothing is written.
    int32_t device[CARD_COLUMN_VALUES] = {};
    if (column_dialog_read(run, 0, device) == 0) {
        int column_index = 0;
        int length = column_dialog_oid(run, 0, &column_index);
        // Type 2 writes column 4 alone; types 3 and 4 write columns 4 and 5 together. This is why
        // the dialog has its own OK hook: a fixed write mask could not depend on the chosen type.
        uint32_t mask = values[4] == 2 ? column_bit(4) : column_bit(4) | column_bit(5);
        if (length)
            column_io()->write(run->box, length, column_index, mask, values, device);
    }
    end_wait_cursor();
    return 1;
}

// --- TPSG protection switch (247) -----------------------------------------------------

// P.g.1.6.1.3.s.p on E1/T1/E3/T3, P.8.1.4.1.3.s.p on FOM7.
int tpsg_switch_oid(ColumnDialogRun *run)
{
    // The table pair comes from the dialog row, so one function serves all cards: {1, 6} for E1,
    // T1, E3 and T3, {1, 4} for FOM7. Column 3 is both read for the present side and written to
    // switch.
    const CardTable *t = &run->dialog->table;
    return box_oid(run->box, t->branch, t->table[0], t->table[1], 1, 3, run->card->slot, run->entry->port);
}

int tpsg_switch_open(ColumnDialogRun *run, const DialogView *view)
{
    if (!run->card || !run->entry)
        return 1;
    // This is the card's protection-mode row, g.1.4.1.0.slot, not the switch object. Its column
    // place is the 0 just before the slot, hence length - 2 in the read.
    int length = box_oid(run->box, group_of(run), 1, 4, 1, 0, run->card->slot);
    int32_t state[CARD_COLUMN_VALUES] = {};
    if (column_io()->read(run->box, length, length - 2, column_range(2, 5), state, "e1t1-card"))
        return 1;
    run->aux[1] = state[4];
    view->set_check(view->handle, IDC_SDH_ALL, 0);
    // Switching is possible only with protection type 3 or 4. For any other type the dialog still
    // opens, but with the note shown and the radios, the check box and OK disabled.
    if (state[4] != 3 && state[4] != 4) {
        view->enable(view->handle, sdh_radio_id(3, 1), 0);
        view->enable(view->handle, sdh_radio_id(3, 2), 0);
        view->enable(view->handle, IDC_SDH_ALL, 0);
        view->enable(view->handle, 1 /* IDOK */, 0);
        if (view->show)
            view->show(view->handle, IDC_SDH_NOTE, 1);
        // aux[0] tells the OK hook whether a switch is allowed, so a press of Enter that reaches
        // it despite the disabled button still writes nothing.
        run->aux[0] = 0;
        return 0;
    }
    int32_t side = 0;
    int size = sizeof side;
    SnmpResult result = my_snmp_get(run->box->get_session, run->box->oid, tpsg_switch_oid(run), SNMP_TYPE_INTEGER,
                                    &side, &size);
    if (result != 0) {
        show_snmp_error(run->box, result, READING, RETRY);
        return 1;
    }
    // A side other than 1 or 2 leaves both radios clear; tpsg_switch_ok then falls back to side 1.
    view->set_check(view->handle, sdh_radio_id(3, 1), side == 1);
    view->set_check(view->handle, sdh_radio_id(3, 2), side == 2);
    run->aux[0] = 1;
    return 0;
}

int tpsg_switch_ok(ColumnDialogRun *run, const DialogView *view)
{
    if (!run->aux[0])
        return DIALOG_STAY_OPEN;  // only Cancel
    int value = view->get_check(view->handle, sdh_radio_id(3, 1)) ? 1
                : view->get_check(view->handle, sdh_radio_id(3, 2)) ? 2 : 1;
    // The check box turns the side into its card-wide form by adding 2: side 1 becomes 3 and side
    // 2 becomes 4. The write still goes to the object of the clicked port.
    if (view->get_check(view->handle, IDC_SDH_ALL))
        value += 2;
    begin_wait_cursor();
    SnmpResult result = my_snmp_set_int(run->box->set_session, run->box->oid, tpsg_switch_oid(run), value);
    end_wait_cursor();
    if (result != 0)
        show_snmp_error(run->box, result, SETTING, RETRY);
    return 1;
}

// --- LIU high impedance (225) -----------------------------------------------------------

int liu_open(ColumnDialogRun *run, const DialogView *view)
{
    if (!run->card)
        return 1;
    // The radio ids use the LIU number where other dialogs use a column: sdh_radio_id(2, 1) is the
    // first choice for LIU 2. Each LIU is read on its own, and a failure on either makes the open
    // fail.
    for (int l = 1; l <= 2; ++l) {
        uint8_t v = 1;
        if (get_liu_highz_config(run->box, group_of(run), run->card->slot, l, &v))
            return 1;
        view->set_check(view->handle, sdh_radio_id(l, 1), v == 1);
        view->set_check(view->handle, sdh_radio_id(l, 2), v == 2);
    }
    return 0;
}

int liu_ok(ColumnDialogRun *run, const DialogView *view)
{
    begin_wait_cursor();
    for (int l = 1; l <= 2; ++l) {
        // Only an explicit second choice gives 2; with neither radio checked the value is 1, the
        // same default as when reading.
        uint8_t v = view->get_check(view->handle, sdh_radio_id(l, 2)) ? 2 : 1;
        // A failure on LIU 1 does not stop the write to LIU 2, as the two are separate settings.
        // Each failure is reported with its own number.
        if (set_liu_highz_config(run->box, group_of(run), run->card->slot, l, v))
            show_message("Failure applying settings to card %d, LIU#%d.", run->card->slot, l);
    }
    end_wait_cursor();
    return 1;
}

// --- Mapping mode (227) -------------------------------------------------------------------

int mapping_open(ColumnDialogRun *run, const DialogView *view)
{
    uint8_t mode = 0;
    if (!run->card || get_e1t1_mapping_mode(run->box, group_of(run), run->card->slot, &mode))
        return 1;
    // The mode as read is kept for mapping_ok, which falls back to it when neither radio is
    // checked, for instance when the device reported something other than 1 or 2.
    run->aux[0] = mode;
    // The first radio is VT1.5/TU11 (value 2), the second VT2/TU12 (value 1).
    view->set_check(view->handle, sdh_radio_id(1, 1), mode == 2);
    view->set_check(view->handle, sdh_radio_id(1, 2), mode == 1);
    // Only the captions change with the naming; the values behind the radios stay 2 for the first
    // and 1 for the second.
    if (run->box->sdh_naming) {
        view->set_text(view->handle, sdh_radio_id(1, 1), "TU11");
        view->set_text(view->handle, sdh_radio_id(1, 2), "TU12");
    }
    return 0;
}

int mapping_ok(ColumnDialogRun *run, const DialogView *view)
{
    int mode = view->get_check(view->handle, sdh_radio_id(1, 1)) ? 2
               : view->get_check(view->handle, sdh_radio_id(1, 2)) ? 1 : run->aux[0];
    Box *box = run->box;
    Card *card = run->card;
    begin_wait_cursor();
    // The object belongs to the card, so the index ends with the slot and has no port:
    // g.1.5.1.2.slot.
    int len = box_oid(box, group_of(run), 1, 5, 1, 2, card->slot);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, mode);
    if (result != 0) {
        show_snmp_error(box, result, SETTING, RETRY);
        show_message("Failure applying settings to trib %d.", card->slot);
    } else {
        // A new mapping changes which channels exist below the ports, so the entry tree is thrown
        // away and built anew. The pointer is cleared before the builder runs so that it never
        // sees freed entries. Pointers into the old tree are dead from here on.
        free_hs_entries(card->entries);
        card->entries = nullptr;
        // A card type without a builder is left with no entries at all. The notification comes
        // last in either case, when card->entries is valid again.
        if (card->card_type && card->card_type->builder)
            card->card_type->builder(box, card);
        notify_subtree_replaced(card);
    }
    end_wait_cursor();
    return 1;
}

// --- STM/OC and controller customer information (230) ---------------------------------------

int stm_customer_oid(ColumnDialogRun *run)
{
    // The registered type decides the branch: 1.39.1.3.slot.port for type 252, 2.25.1.3.slot.port
    // for the others. The table in the dialog row plays no part here, so changing it there would
    // not move this object.
    if (run->card->registered == 252)
        return box_oid(run->box, 1, 39, 1, 3, run->card->slot, run->entry->port);
    return box_oid(run->box, 2, 25, 1, 3, run->card->slot, run->entry->port);
}

int stm_customer_open(ColumnDialogRun *run, const DialogView *view)
{
    if (!run->card || !run->entry)
        return 1;
    if (read_customer_text(run->box, stm_customer_oid(run), customer_read, RESCAN))
        return 1;
    view->set_text(view->handle, IDC_SDH_TEXT, customer_read);
    // Typing is held to 60 characters, although up to 64 are read and taken back. A longer text
    // already on the device is thus shown in full.
    limit(view, IDC_SDH_TEXT, 60);
    return 0;
}

int stm_customer_ok(ColumnDialogRun *run, const DialogView *view)
{
    char text[65];
    // There is no port range here, so an untouched text needs no further test and the dialog
    // closes without a request.
    if (take_customer_text(view, text))
        return 1;
    begin_wait_cursor();
    if (set_text_object(run->box, stm_customer_oid(run), text))
        show_message("Failure applying customer info to port %d.", run->entry->port);
    end_wait_cursor();
    return 1;
}

// --- DCC (231) ------------------------------------------------------------------------------

const BindingChoice dcc_channels[] = {R(3, 1), R(3, 2), R(3, 3), R(3, 4)};
// Shared by the STM/OC and controller dialogs. Both use column 3, so the ids from sdh_radio_id(3,
// 1) to (3, 4) and run->values[3] fit either one.
const ColumnBinding dcc_bindings[] = {RADIO(3, dcc_channels)};

int stm_dcc_ok(ColumnDialogRun *run, const DialogView *view)
{
    int32_t values[CARD_COLUMN_VALUES];
    if (column_dialog_take(run, view, values))
        return DIALOG_STAY_OPEN;
    begin_wait_cursor();
    int32_t device[CARD_COLUMN_VALUES] = {};
    // The || skips the write when the fresh read fails, so the device array passed to the writer
    // is always filled. Either failure gives the same message, and the dialog closes regardless.
    if (column_dialog_read(run, 0, device) || column_dialog_write(run, 0, values, device))
        show_message("Failure applying settings to port %d.", run->entry->port);
    end_wait_cursor();
    return 1;
}

int xcu_dcc_oid(ColumnDialogRun *run)
{
    const SdhConfigFamily *f = sdh_config_family_of(run->card);
    // This is a plain object 1.34.n.0 rather than a table row: slot and port are folded into the
    // single number n, by a rule that depends on the card's family.
    return box_oid(run->box, 1, 34, xcu_dcc_index(f, run->card->slot, run->entry->port), 0);
}

int read_xcu_dcc(ColumnDialogRun *run, int32_t *value)
{
    *value = 1;
    int size = sizeof *value;
    SnmpResult result =
        my_snmp_get(run->box->get_session, run->box->oid, xcu_dcc_oid(run), SNMP_TYPE_INTEGER, value, &size);
    // The value is set to 1 again after a failure, since the read may have written to it. Callers
    // still have to check the return value, because 1 is also a valid channel choice.
    if (result != 0) {
        *value = 1;
        show_snmp_error(run->box, result, READING, RETRY);
        return 1;
    }
    return 0;
}

int xcu_dcc_open(ColumnDialogRun *run, const DialogView *view)
{
    // The value is put in slot 3 because dcc_bindings ties the radios to column 3;
    // column_dialog_show then checks the right one as if the engine had read the column itself.
    if (!run->card || !run->entry || read_xcu_dcc(run, &run->values[3]))
        return 1;
    column_dialog_show(run, view);
    return 0;
}

int xcu_dcc_ok(ColumnDialogRun *run, const DialogView *view)
{
    int chosen = 0;
    for (int v = 1; v <= 4; ++v)
        if (view->get_check(view->handle, sdh_radio_id(3, v)))
            chosen = v;
    // With no radio checked there is nothing to write, so the dialog closes without touching the
    // device.
    if (!chosen)
        return 1;
    begin_wait_cursor();
    int32_t device = 0;
    // The object is read again and written only if it differs from the choice. When the read
    // fails, the write is skipped, and read_xcu_dcc has already shown the error.
    if (read_xcu_dcc(run, &device) == 0 && device != chosen) {
        SnmpResult result = my_snmp_set_int(run->box->set_session, run->box->oid, xcu_dcc_oid(run), chosen);
        if (result != 0)
            show_snmp_error(run->box, result, SETTING, RETRY);
    }
    end_wait_cursor();
    return 1;
}

}  // namespace

// --- The rows -------------------------------------------------------------------------------

#define TABLE(g, t1, t2, rule) {g, 0, {t1, t2}, 2, rule, {}, 0, 0}

// Both column masks are 0 and there are no bindings, because the open and OK hooks do all the
// reading and writing. What the row supplies to them is the group g and the pair 1, 3 from which
// customer_oid builds its OID.
#define CUSTOMER(g)                                                                                              \
    {IDD_SDH_CUSTOMER_INFO, "Customer Info", CONTEXT_PORT, TABLE(g, 1, 3, INDEX_GIVEN), 0, 0, "e1-card",         \
     nullptr, 0, nullptr, nullptr, nullptr, nullptr, port_row, customer_open, customer_ok, nullptr}
// The two families differ in the limit only, which customer_open takes from
// the card's family description.
const ColumnDialog customer_info_dialog[2][4] = {{CUSTOMER(3), CUSTOMER(4), CUSTOMER(6), CUSTOMER(7)},
                                                 {CUSTOMER(3), CUSTOMER(4), CUSTOMER(6), CUSTOMER(7)}};

// The first mask names the columns to read, the second those to write; here both are 3 and 4. With
// no hooks of its own this dialog is run wholly by the engine, which also applies the port range.
const ColumnDialog e1_line_interface_dialog = {
    IDD_SDH_E1_LINE, "E1 Line Interface Setup", CONTEXT_PORT, TABLE(3, 1, 1, INDEX_GIVEN),
    column_range(3, 4), column_range(3, 4), "e1-card", e1_line_bindings, COUNT(e1_line_bindings),
    nullptr, nullptr, nullptr, &e1t1_range, port_row, nullptr, nullptr, nullptr};

const ColumnDialog t1_line_interface_dialog = {
    IDD_SDH_T1_LINE, "T1 Line Interface Setup", CONTEXT_PORT, TABLE(4, 1, 1, INDEX_GIVEN),
    column_range(3, 4), column_range(3, 4), "t1-card", t1_line_bindings, COUNT(t1_line_bindings),
    nullptr, nullptr, nullptr, &e1t1_range, port_row, nullptr, nullptr, nullptr};

// A single column is read and written. The text "e1-card" is used for both groups, so it must not
// be taken as the card type; the group number g is what selects the table.
#define RDI(g)                                                                                                   \
    {IDD_SDH_RDI, "RDI Mode", CONTEXT_PORT, TABLE(g, 1, 7, INDEX_GIVEN), column_bit(3), column_bit(3), "e1-card", \
     rdi_bindings, COUNT(rdi_bindings), nullptr, nullptr, nullptr, &e1t1_range, port_row, nullptr, nullptr,      \
     nullptr}
const ColumnDialog rdi_mode_dialog[2] = {RDI(3), RDI(4)};

#define TRACE223(g)                                                                                              \
    {IDD_SDH_E1T1_TRACE, "Trace Message & EPSL Setup", CONTEXT_PORT, TABLE(g, 1, 2, INDEX_GIVEN), 0, 0,          \
     "e1-card", nullptr, 0, nullptr, nullptr, nullptr, nullptr, port_row, e1t1_trace_open, e1t1_trace_ok,        \
     e1t1_trace_command}
const ColumnDialog e1t1_trace_dialog[2] = {TRACE223(3), TRACE223(4)};

// The setting belongs to the card, so the index is the slot alone and no row function is given.
// The hooks take only the group from the table.
#define LIU(g)                                                                                                   \
    {IDD_SDH_LIU_HIGHZ, "LIU HighZ Setup", CONTEXT_CARD, TABLE(g, 1, 8, INDEX_CARD_SLOT), 0, 0, "e1-card",      \
     nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, liu_open, liu_ok, nullptr}
const ColumnDialog liu_highz_dialog[2] = {LIU(3), LIU(4)};

const ColumnDialog t1_mapping_mode_dialog = {
    IDD_SDH_T1_MAPPING, "Mapping Mode", CONTEXT_CARD, TABLE(4, 1, 5, INDEX_CARD_SLOT), 0, 0, "t1-card",
    nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, mapping_open, mapping_ok, nullptr};

// Columns 2 to 5 are read but only 4 and 5 may be written, since 2 and 3 are status values.
// tpsg_mode_ok narrows the write further by type.
#define TPSG_MODE(fam, g)                                                                                        \
    {IDD_SDH_TPSG_MODE, "TPSG Protection Mode Setup", CONTEXT_CARD, TABLE(g, 1, 4, INDEX_CARD_SLOT),             \
     column_range(2, 5), column_range(4, 5), "e1t1-card", tpsg_bindings[fam], 4, nullptr, nullptr,               \
     tpsg_mode_controls, nullptr, nullptr, nullptr, tpsg_mode_ok, nullptr}
const ColumnDialog e1t1_tpsg_mode_dialog[2][2] = {{TPSG_MODE(0, 3), TPSG_MODE(0, 4)},
                                                  {TPSG_MODE(1, 3), TPSG_MODE(1, 4)}};

#define TPSG_SWITCH(g)                                                                                           \
    {IDD_SDH_TPSG_SWITCH, "TPSG Protection Switch", CONTEXT_PORT, TABLE(g, 1, 6, INDEX_GIVEN), 0, 0,             \
     "e1t1-card", nullptr, 0, nullptr, nullptr, nullptr, nullptr, port_row, tpsg_switch_open, tpsg_switch_ok,    \
     nullptr}
const ColumnDialog e1t1_tpsg_switch_dialog[2] = {TPSG_SWITCH(3), TPSG_SWITCH(4)};

// The table 2.2.1 is the same for every dialog made with this macro, as the hooks build their own
// OIDs from the card's registered type. The row therefore contributes just the template, the
// caption and the hooks.
#define OVERHEAD(id, caption, open, ok, command)                                                                 \
    {id, caption, CONTEXT_PORT, TABLE(2, 2, 1, INDEX_GIVEN), 0, 0, "b155-622-card", nullptr, 0, nullptr,         \
     nullptr, nullptr, nullptr, port_row, open, ok, command}
const ColumnDialog line_overhead_dialog[2] = {
    OVERHEAD(IDD_SDH_LINE_OVERHEAD, "Line Overhead Setup", line_trace_open, line_trace_ok, line_trace_command),
    OVERHEAD(IDD_SDH_LINE_OVERHEAD, "Line Overhead Setup", line_trace_open, line_trace_ok, line_trace_command)};
const ColumnDialog ho_overhead_dialog[2] = {
    OVERHEAD(IDD_SDH_HO_OVERHEAD, "HO-Path Overhead Setup", ho_trace_open, ho_trace_ok, ho_trace_command),
    OVERHEAD(IDD_SDH_HO_OVERHEAD, "HO-Path Overhead Setup", ho_trace_open, ho_trace_ok, ho_trace_command)};
const ColumnDialog stm_customer_info_dialog[2] = {
    OVERHEAD(IDD_SDH_STM_CUSTOMER, "Customer Info", stm_customer_open, stm_customer_ok, nullptr),
    OVERHEAD(IDD_SDH_STM_CUSTOMER, "Customer Info", stm_customer_open, stm_customer_ok, nullptr)};

// The table path is a single number, {3} with count 1, so TABLE, which always gives a pair, does
// not fit. Opening is left to the engine; only OK has a hook, for its message with the port
// number.
const ColumnDialog stm_dcc_channel_dialog = {
    IDD_SDH_DCC, "DCC Channel Setup", CONTEXT_PORT, {2, 0, {3}, 1, INDEX_GIVEN, {}, 0, 0}, column_bit(3), column_bit(3),
    "b155-622-card", dcc_bindings, COUNT(dcc_bindings), nullptr, nullptr, nullptr, nullptr, port_row, nullptr,
    stm_dcc_ok, nullptr};

// Column 3 and the bindings let the engine show the radios, while the value itself travels through
// the hooks, because the object is not a row of a column table.
#define XCU_DCC                                                                                                  \
    {IDD_SDH_DCC, "DCC Channel Setup", CONTEXT_PORT, TABLE(1, 34, 1, INDEX_GIVEN), column_bit(3), column_bit(3), \
     "b155-622-card", dcc_bindings, COUNT(dcc_bindings), nullptr, nullptr, nullptr, nullptr, port_row,          \
     xcu_dcc_open, xcu_dcc_ok, nullptr}
const ColumnDialog xcu_dcc_channel_dialog[2] = {XCU_DCC, XCU_DCC};

// --- E3/T3 and T3-M13 ------------------------------------------------------------------------

namespace {

// There is a single coding choice, so the radio only shows the present value. The E3 and T3 line
// dialogs read column 3 but leave it out of their write masks.
const BindingChoice e3_coding[] = {R(3, 1)};
const BindingChoice e3_types[] = {R(4, 1), R(4, 3)};
const ColumnBinding e3_line_bindings[] = {RADIO(3, e3_coding), RADIO(4, e3_types)};
const BindingChoice t3_types[] = {R(4, 1), R(4, 2)};
const BindingChoice t3_lengths[] = {R(5, 1), R(5, 2)};
const ColumnBinding t3_line_bindings[] = {RADIO(3, e3_coding), RADIO(4, t3_types), RADIO(5, t3_lengths)};
// The T3-M13 card offers six types where plain T3 offers two. Coding and length use the same
// columns and values on both, so those lists are shared.
const BindingChoice t3m13_types[] = {R(4, 1), R(4, 2), R(4, 3), R(4, 4), R(4, 5), R(4, 6)};
const ColumnBinding t3m13_line_bindings[] = {RADIO(3, e3_coding), RADIO(4, t3m13_types), RADIO(5, t3_lengths)};

// The card type's ports (1..3), not the device's count.
const RangeSpec e3t3_range = {RANGE_PORT, IDC_SDH_FROM, IDC_SDH_THROUGH, nullptr, RANGE_MESSAGE, nullptr, 1};

void t3m13_after_write(ColumnDialogRun *run, const int32_t *device_values, const int32_t *new_values)
{
    // Only the type in column 4 affects what lies below the port. A change of length alone keeps
    // the tree, and with it the user's place in it.
    if (!run->entry || new_values[4] == device_values[4])
        return;
    HsEntry *port = run->entry;
    // The children are freed and the count set to 0 before the builder runs, so that it starts
    // from an empty port. Unlike in mapping_ok, only this port's branch is replaced and run->entry
    // itself stays valid.
    free_hs_children(port);
    port->child_count = 0;
    sdh_build_t3_port_entries(sdh_family_of_card(run->card), run->box, port);
    notify_subtree_replaced(run->card);
}

// Type 2 is not offered here, so the mode in column 5 always applies and no hook is needed to
// disable it or to change the write mask.
const BindingChoice e3t3_tpsg_types[] = {R(4, 3), R(4, 4)};
const ColumnBinding e3t3_tpsg_bindings[2][4] = {
    {RADIO(4, e3t3_tpsg_types), RADIO(5, tpsg_modes),
     {BIND_DISPLAY, 2, IDC_SDH_ACTIVE, tpsg_active, 2, 0, 0, 0, 0, nullptr, ""},
     {BIND_DISPLAY, 3, IDC_SDH_STATUS, o9400_status, 6, 0, 0, 0, 0, nullptr, ""}},
    {RADIO(4, e3t3_tpsg_types), RADIO(5, tpsg_modes),
     {BIND_DISPLAY, 2, IDC_SDH_ACTIVE, tpsg_active, 2, 0, 0, 0, 0, nullptr, ""},
     {BIND_DISPLAY, 3, IDC_SDH_STATUS, o9400x_status, 6, 0, 0, 0, 0, nullptr, ""}},
};

int e3t3_switch_read(ColumnDialogRun *run, int32_t *side)
{
    *side = 1;
    int size = sizeof *side;
    SnmpResult result =
        my_snmp_get(run->box->get_session, run->box->oid, tpsg_switch_oid(run), SNMP_TYPE_INTEGER, side, &size);
    // On a failure the side is reset to 1 and the error is shown here, so callers need not report
    // it again and only have to stop.
    if (result != 0) {
        show_snmp_error(run->box, result, READING, RETRY);
        return 1;
    }
    return 0;
}

int e3t3_switch_open(ColumnDialogRun *run, const DialogView *view)
{
    int32_t side = 1;
    if (!run->card || !run->entry || e3t3_switch_read(run, &side))
        return 1;
    view->set_check(view->handle, sdh_radio_id(3, 1), side == 1);
    view->set_check(view->handle, sdh_radio_id(3, 2), side == 2);
    return 0;
}

int e3t3_switch_ok(ColumnDialogRun *run, const DialogView *view)
{
    int value = view->get_check(view->handle, sdh_radio_id(3, 1)) ? 1
                : view->get_check(view->handle, sdh_radio_id(3, 2)) ? 2 : 1;
    begin_wait_cursor();
    int32_t side = 0;
    // The side is read again so that a switch is sent only when it changes something. If side 2 is
    // already active and 2 is chosen, no request goes out; a failed read also prevents the write.
    if (e3t3_switch_read(run, &side) == 0 && side != value) {
        SnmpResult result = my_snmp_set_int(run->box->set_session, run->box->oid, tpsg_switch_oid(run), value);
        if (result != 0)
            show_snmp_error(run->box, result, SETTING, RETRY);
    }
    end_wait_cursor();
    return 1;
}

}  // namespace

// Column 3 is read for display, but only column 4 is written. The range object has no bounds
// function, so the limits do not come from e1t1_bounds and the card's port count.
const ColumnDialog e3_line_interface_dialog = {
    IDD_SDH_E3_LINE, "E3 Line Interface Type", CONTEXT_PORT, TABLE(6, 1, 1, INDEX_GIVEN), column_range(3, 4),
    column_bit(4), "e3-card", e3_line_bindings, COUNT(e3_line_bindings), nullptr, nullptr, nullptr, &e3t3_range,
    port_row, nullptr, nullptr, nullptr};
const ColumnDialog t3_line_interface_dialog = {
    IDD_SDH_T3_LINE, "T3 Line Interface Type", CONTEXT_PORT, TABLE(7, 1, 1, INDEX_GIVEN), column_range(3, 5),
    column_range(4, 5), "t3-card", t3_line_bindings, COUNT(t3_line_bindings), nullptr, nullptr, nullptr,
    &e3t3_range, port_row, nullptr, nullptr, nullptr};
// There is no port range, as the after-write hook rebuilds the tree of the clicked entry only.
// With a range, the other ports would get a new type but keep their old children.
const ColumnDialog t3m13_line_interface_dialog = {
    IDD_SDH_T3M13_LINE, "T3-M13 Line Interface Type", CONTEXT_PORT, TABLE(7, 1, 1, INDEX_GIVEN),
    column_range(3, 5), column_range(4, 5), "t3-card", t3m13_line_bindings, COUNT(t3m13_line_bindings), nullptr,
    t3m13_after_write, nullptr, nullptr, port_row, nullptr, nullptr, nullptr};

#define TRACE241(g)                                                                                              \
    {IDD_SDH_E3T3_TRACE, "Trace Message & EPSL Setup", CONTEXT_PORT, TABLE(g, 1, 2, INDEX_GIVEN), 0, 0,          \
     "e3-card", nullptr, 0, nullptr, nullptr, nullptr, nullptr, port_row, e3t3_trace_open, e3t3_trace_ok,        \
     e3t3_trace_command}
const ColumnDialog e3t3_trace_dialog[2] = {TRACE241(6), TRACE241(7)};

#define E3T3_TPSG_MODE(fam, g)                                                                                   \
    {IDD_SDH_E3T3_TPSG_MODE, "TPSG Mode", CONTEXT_CARD, TABLE(g, 1, 4, INDEX_CARD_SLOT), column_range(2, 5),      \
     column_range(4, 5), "e3-card", e3t3_tpsg_bindings[fam], 4, nullptr, nullptr, nullptr, nullptr, nullptr,      \
     nullptr, nullptr, nullptr}
const ColumnDialog e3t3_tpsg_mode_dialog[2][2] = {{E3T3_TPSG_MODE(0, 6), E3T3_TPSG_MODE(0, 7)},
                                                  {E3T3_TPSG_MODE(1, 6), E3T3_TPSG_MODE(1, 7)}};

#define E3T3_SWITCH(g)                                                                                           \
    {IDD_SDH_E3T3_TPSG_SWITCH, "TPSG Protection Switch", CONTEXT_PORT, TABLE(g, 1, 6, INDEX_GIVEN), 0, 0,        \
     "e3-card", nullptr, 0, nullptr, nullptr, nullptr, nullptr, port_row, e3t3_switch_open, e3t3_switch_ok,      \
     nullptr}
const ColumnDialog e3t3_tpsg_switch_dialog[2] = {E3T3_SWITCH(6), E3T3_SWITCH(7)};

// --- FOM7 -------------------------------------------------------------------------------------

namespace {
// "Port Base(1:1)" can never be chosen: a card goes to Line(1+1), not back.
void fom7_tpsg_controls(ColumnDialogRun *, const DialogView *view) { view->enable(view->handle, sdh_radio_id(4, 3), 0); }
}  // namespace

// Branch 8 has two effects in the shared hooks: customer_oid builds 8.1.2.1.3.slot.port, and
// customer_open sets the limit to 64 without asking for the card's family.
const ColumnDialog fom7_customer_info_dialog = {
    IDD_SDH_CUSTOMER_INFO, "Customer Info", CONTEXT_PORT, TABLE(8, 1, 2, INDEX_GIVEN), 0, 0, "fom7-card",
    nullptr, 0, nullptr, nullptr, nullptr, nullptr, port_row, customer_open, customer_ok, nullptr};
// Only the open hook is special to FOM7. It sets e3t3_desc, and the E3/T3 command and OK hooks
// then work with whatever description is stored there.
const ColumnDialog fom7_trace_dialog = {
    IDD_SDH_E3T3_TRACE, "Trace Message & EPSL Setup", CONTEXT_PORT, TABLE(8, 1, 1, INDEX_GIVEN), 0, 0,
    "fom7-card", nullptr, 0, nullptr, nullptr, nullptr, nullptr, port_row, fom7_trace_open, e3t3_trace_ok,
    e3t3_trace_command};
// FOM7 takes the second binding set, whose status list has "start-sync" as value 3. The control
// hook is added because radio (4, 3) must stay disabled on this card.
const ColumnDialog fom7_tpsg_mode_dialog = {
    IDD_SDH_E3T3_TPSG_MODE, "TPSG Mode", CONTEXT_CARD, TABLE(8, 1, 3, INDEX_CARD_SLOT), column_range(2, 5),
    column_range(4, 5), "fom7-card", e3t3_tpsg_bindings[1], 4, nullptr, nullptr, fom7_tpsg_controls, nullptr,
    nullptr, nullptr, nullptr, nullptr};
const ColumnDialog fom7_tpsg_switch_dialog = {
    IDD_SDH_E3T3_TPSG_SWITCH, "TPSG Protection Switch", CONTEXT_PORT, TABLE(8, 1, 4, INDEX_GIVEN), 0, 0,
    "fom7-card", nullptr, 0, nullptr, nullptr, nullptr, nullptr, port_row, e3t3_switch_open, e3t3_switch_ok,
    nullptr};

// --- MSP 1+1 (232) ------------------------------------------------------------------------------

namespace {

const BindingChoice msp_protection[] = {R(3, 1), R(3, 2)};
const BindingChoice msp_revertive[] = {R(4, 1), R(4, 2)};
const BindingChoice msp_direction[] = {R(5, 1), R(5, 2)};
// Columns 3 to 5 match the masks of msp_dialog. The timer is not among them because it lives in
// another table and is handled by msp_open and msp_ok.
const ColumnBinding msp_bindings[] = {RADIO(3, msp_protection), RADIO(4, msp_revertive), RADIO(5, msp_direction)};

}  // namespace

int get_msp_wtr_timer(Box *box, int slot, int32_t *timer)
{
    *timer = 1;
    // The timer has one value for the whole card: the index is 2.24.1.3.slot with no port.
    // Changing it from one port's dialog changes it for the others too.
    int len = box_oid(box, 2, 24, 1, 3, slot);
    int size = sizeof *timer;
    SnmpResult result = my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_INTEGER, timer, &size);
    if (result != 0) {
        *timer = 1;
        show_snmp_error(box, result, READING, RETRY);
        return 1;
    }
    return 0;
}

int parse_wtr_timer(const char *text, int32_t *timer)
{
    if (!text[0])
        return 1;
    long v = 0;
    for (const char *p = text; *p; ++p) {
        // Digits only: a sign, a blank or a decimal point makes the text invalid, even at the
        // start or the end. Leading zeros are accepted, so "003" gives 3.
        if (*p < '0' || *p > '9')
            return 1;
        v = v * 10 + (*p - '0');
        // The upper limit is tested inside the loop, which also rules out an overflow however long
        // the text is: "99999999999" is refused at its third digit, when v is 999.
        if (v > 900)
            return 1;
    }
    // Accepted values run from 3 to 900. The output is set only on success, so the caller's
    // variable is unchanged after a refusal.
    if (v < 3)
        return 1;
    *timer = (int32_t)v;
    return 0;
}

namespace {

int msp_open(ColumnDialogRun *run, const DialogView *view)
{
    // The port's columns are read first and the card's timer second, and either failure makes the
    // open fail. The controls are filled only when both are known, so the dialog never shows half
    // of the settings.
    if (!run->card || !run->entry || column_dialog_read(run, 0, run->values))
        return 1;
    int32_t timer = 0;
    if (get_msp_wtr_timer(run->box, run->card->slot, &timer))
        return 1;
    char text[16];
    snprintf(text, sizeof text, "%u", (unsigned)timer);
    view->set_text(view->handle, IDC_SDH_TIMER, text);
    column_dialog_show(run, view);
    return 0;
}

int msp_ok(ColumnDialogRun *run, const DialogView *view)
{
    char text[16] = "";
    view->get_text(view->handle, IDC_SDH_TIMER, text, sizeof text);
    int32_t timer = 0;
    // Both the timer and the radios are checked before anything is sent, so a refused input leaves
    // the device exactly as it was.
    if (parse_wtr_timer(text, &timer)) {
        show_message("WTR Timer invalid.  Please correct or cancel.");
        return DIALOG_STAY_OPEN;
    }
    int32_t values[CARD_COLUMN_VALUES];
    if (column_dialog_take(run, view, values))
        return DIALOG_STAY_OPEN;
    Box *box = run->box;
    begin_wait_cursor();
    int32_t device_timer = 0;
    if (get_msp_wtr_timer(box, run->card->slot, &device_timer)) {
        // A timer that cannot be read or written is reported but does not end the work: the port's
        // own columns are still written below. The user may therefore see one part fail and the
        // other succeed.
        show_message("Failure applying WTR Timer setting to Trib %d.", run->card->slot);
    } else if (device_timer != timer) {
        int len = box_oid(box, 2, 24, 1, 3, run->card->slot);
        SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, timer);
        if (result != 0) {
            show_snmp_error(box, result, SETTING, RETRY);
            show_message("Failure applying WTR Timer setting to Trib %d.", run->card->slot);
        }
    }
    int32_t device[CARD_COLUMN_VALUES] = {};
    // A failed read skips the write, so the writer never gets an array of zeros as the device's
    // state. The message names the port here, while those for the timer name the card's slot.
    if (column_dialog_read(run, 0, device) || column_dialog_write(run, 0, values, device))
        show_message("Failure applying settings to port %d.", run->entry->port);
    end_wait_cursor();
    return 1;
}

}  // namespace

// The table path is the single number 4 under branch 2, indexed by slot and port. Opening needs a
// hook only because of the timer; the columns go through the engine's read, show, take and write
// steps.
const ColumnDialog msp_dialog = {
    IDD_SDH_MSP, "MSP1+1 Setup", CONTEXT_PORT, {2, 0, {4}, 1, INDEX_GIVEN, {}, 0, 0}, column_range(3, 5),
    column_range(3, 5), "b155-622-card", msp_bindings, COUNT(msp_bindings), nullptr, nullptr, nullptr, nullptr,
    port_row, msp_open, msp_ok, nullptr};
