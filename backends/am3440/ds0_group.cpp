// The shared DS0 cross-connect reader and map command group of the
// AM3440-style devices (the AM3440 and the O9500R families), each family
// giving its objects and rules as a Ds0Layout; and the DS0 side of the
// tree (ports, timeslots, DS0_View) of the families with such an I/O shelf.
#include "backends/am3440/ds0_group.h"

#include "core/box.h"

#include "backends/am3440/am3440.h"
#include "backends/am3440/am3440_request.h"
#include "backends/am3440/answer_check.h"

#include "core/models.h"
#include "core/snmp_access.h"

namespace {
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";
const char RETRY[] = "Retry Operation";

const int XC_FIRST_COLUMN = 5;  // channel kind, then peer slot, port and timeslot
const int XC_COLUMNS = 4;
// xc_oid appends up to five numbers to the table prefix and group_oid two, so a layout's table
// prefix may have at most seven sub-identifiers and its group prefix at most ten.
const int SUFFIX_MAX = 12;

// Columns of the map command group.
enum {
    // Each number serves twice: as the column in the OID and as the index into the values array
    // handed to write_group. That is why those arrays have GROUP_COLUMNS + 1 elements and leave
    // index 0 unused.
    GROUP_MAP = 1,
    GROUP_DST_SLOT = 2,
    GROUP_DST_PORT = 3,
    GROUP_DST_TS = 4,
    GROUP_COUNT = 5,
    GROUP_CHANNEL = 6,
    GROUP_SRC_SLOT = 7,
    GROUP_SRC_PORT = 8,
    GROUP_SRC_TS = 9,
    GROUP_COMMAND = 10,
    GROUP_RESULT = 11,
    GROUP_COLUMNS = 11,
};
const long COMMAND_UNMAP = 1;
const long COMMAND_MAP = 3;
const long RESULT_DONE = 2;

// The order here is the order of the variables in the SET, with the command behind the columns it
// applies to.
const int map_columns[] = {GROUP_MAP,      GROUP_DST_SLOT, GROUP_DST_PORT, GROUP_DST_TS, GROUP_COUNT,
                           GROUP_CHANNEL,  GROUP_SRC_SLOT, GROUP_SRC_PORT, GROUP_SRC_TS, GROUP_COMMAND};
// An unmap sends neither the channel kind nor a source, only the timeslots to clear.
const int unmap_columns[] = {GROUP_MAP, GROUP_DST_SLOT, GROUP_DST_PORT, GROUP_DST_TS, GROUP_COUNT,
                             GROUP_COMMAND};

void report(const Ds0Layout *l, Box *box, SnmpResult result, const char *action, const char *advice)
{
    if (l->box_reporter)
        show_snmp_error_box(box, result, action, advice);
    else
        show_snmp_error(box, result, action, advice);
}

// P.table.column.m.slot.port[.ts] into box->oid; its length.
int xc_oid(const Ds0Layout *l, Box *box, int column, unsigned long slot, unsigned long port, const unsigned long *ts)
{
    // Builds in box->oid, which all OID helpers here share, so each call replaces the OID built
    // before it. A null ts stops at the port, which gives a prefix that sorts before all timeslots
    // of that port.
    unsigned long suffix[SUFFIX_MAX];
    int n = 0;
    for (int i = 0; i < l->xc_table_len; i++)
        suffix[n++] = l->xc_table[i];
    suffix[n++] = (unsigned long)column;
    suffix[n++] = (unsigned long)box->displayed_map;
    suffix[n++] = slot;
    suffix[n++] = port;
    if (ts)
        suffix[n++] = *ts;
    return box_oid_suffix(box, suffix, n);
}

int group_oid(const Ds0Layout *l, Box *box, int column)
{
    unsigned long suffix[SUFFIX_MAX];
    int n = 0;
    for (int i = 0; i < l->group_len; i++)
        suffix[n++] = l->group[i];
    suffix[n++] = (unsigned long)column;
    // The group's columns are scalars, so the instance is 0.
    suffix[n++] = 0;
    return box_oid_suffix(box, suffix, n);
}

// Compares the answer with the rows the entry expects; stores what matches.
// Returns the number of the four columns found.
int match_entry(const Ds0Layout *l, Box *box, HsEntry *entry, netsnmp_variable_list *vars)
{
    // In a layout with this flag, an entry that carries EP_NO_PORT has its row under port 1;
    // row_place applies the same rule, so both look at the same row.
    unsigned long port = l->port_254_is_1 && entry->port == EP_NO_PORT ? 1 : entry->port;
    const unsigned long ts = entry->channel;
    bool found[XC_COLUMNS] = {};
    int matched = 0;
    int n = 0;
    // Variables are matched by their OID, not by their position, and at most the first four are
    // looked at. A column already found is not filled a second time.
    for (netsnmp_variable_list *var = vars; var && n < XC_COLUMNS; var = var->next_variable, n++) {
        if (!variable_is_integer(var))
            continue;
        for (int k = 0; k < XC_COLUMNS; k++) {
            if (found[k])
                continue;
            int len = xc_oid(l, box, XC_FIRST_COLUMN + k, entry->slot, port, &ts);
            if (len <= 0 || var->name_length != (size_t)len ||
                snmp_oid_compare(var->name, var->name_length, box->oid, len) != 0)
                continue;
            // The entry keeps one byte for each value, so only the low eight bits survive: 300
            // would be stored as 44.
            uint8_t value = (uint8_t)(*var->val.integer & 0xff);
            switch (k) {
            case 0: entry->ds0_kind = value; break;
            case 1: entry->peer[EP_SLOT] = value; break;
            case 2: entry->peer[EP_PORT] = value; break;
            case 3: entry->peer[EP_CHANNEL] = value; break;
            }
            found[k] = true;
            matched++;
            break;
        }
    }
    // Timeslot 0 of a port that carries traffic there pairs with the peer's
    // timeslot 0; the other timeslots keep the peer timeslot the device gave.
    if (matched == XC_COLUMNS && l->ts0_peer_rule && entry->type == DS0_TYPE_TS0_USABLE && entry->channel == 0)
        entry->peer[EP_CHANNEL] = entry->channel;
    // Values are stored as they are found, so with a count from 1 to 3 the entry already holds
    // part of the row. The caller sets xc_read only when all four were found.
    return matched;
}

// Unmapped and read are separate facts: xc_read records that the device was asked and has no row,
// while an entry without it is still unread.
void mark_unmapped_read(HsEntry *entry)
{
    set_ds0_unmapped(entry);
    entry->xc_read = 1;
}

// Where the answer stands to entry's row (see answer_row_place).
RowPlace row_place(const Ds0Layout *l, Box *box, const HsEntry *entry, const netsnmp_variable_list *vars,
                   bool *integer_held = nullptr)
{
    static const unsigned long columns[XC_COLUMNS] = {XC_FIRST_COLUMN, XC_FIRST_COLUMN + 1, XC_FIRST_COLUMN + 2,
                                                      XC_FIRST_COLUMN + 3};
    unsigned long port = l->port_254_is_1 && entry->port == EP_NO_PORT ? 1 : entry->port;
    const unsigned long ts = entry->channel;
    int len = xc_oid(l, box, XC_FIRST_COLUMN, entry->slot, port, &ts);
    // With no OID to compare, the answer must not count as having passed the row, because
    // ds0_read_xc would then mark the entry unmapped.
    if (len <= 0)
        return ROW_NOT_REACHED;
    // The column number follows the base OID and the table prefix, so its index is the sum of
    // their two lengths.
    return answer_row_place(box, vars, box->oid_base_len + l->xc_table_len, len, columns, XC_COLUMNS, integer_held);
}

// Runs one map command in two exchanges: a SET of the listed columns, then a GET of the result
// column for the outcome. Returns 0 only when that column reads RESULT_DONE; each value is taken
// from values[column], so the caller must have filled every listed index.
int write_group(const Ds0Layout *l, Box *box, const int *columns, int column_count, const long *values,
                const char *action, const char *refusal)
{
    if (l->check_map_number && !am3440_check_map_number(box, values[GROUP_MAP], action))
        return 1;
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    bool added = true;
    // snmp_add_var takes the value as text; 24 bytes hold the longest 64-bit number, 20 characters
    // with its sign, and the terminator.
    char text[24];
    // The loop ends at the first column that cannot be added, and request_send_set is told through
    // added that the request is incomplete.
    for (int i = 0; i < column_count && added; i++) {
        int c = columns[i];
        int len = group_oid(l, box, c);
        snprintf(text, sizeof text, "%ld", values[c]);
        added = len > 0 && snmp_add_var(request, box->oid, len, 'i', text) == 0;
    }
    if (request_send_set(box, request, added, action, RETRY) != 0)
        return 1;
    // A SET that went through does not yet mean that the command succeeded; the group reports that
    // in its own column, read back here.
    int32_t code = 0;
    int length = sizeof code;
    int len = group_oid(l, box, GROUP_RESULT);
    SnmpResult result = my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_INTEGER, &code, &length);
    if (result != 0) {
        report(l, box, result, action, RETRY);
        return 1;
    }
    if (code == RESULT_DONE)
        return 0;
    // The refusal text must take exactly three strings, in this order: model name, host and the
    // reason given by the result code.
    show_error(refusal, box->model ? box->model->name : "", box_host(box), ds0_map_error_text(l, code));
    return 1;
}
}

const char *ds0_map_error_text(const Ds0Layout *layout, long result)
{
    return code_text_chained(layout->map_error_more, layout->map_error_texts, result);
}

// Reads with one GETNEXT over the four columns and settles as many entries as that answer allows.
// Returns 1 after a report when the answer says nothing about the first entry, otherwise 0;
// siblings it did not settle keep their state.
int ds0_read_xc(const Ds0Layout *l, Box *box, HsEntry *first, int *incomplete)
{
    // Cleared before the early returns, so the caller never sees a stale value.
    if (incomplete)
        *incomplete = 0;
    if (!box || !first)
        return 0;
    if (l->check_map_number && !am3440_check_map_number(box, box->displayed_map, READING))
        return 1;
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GETNEXT);
    for (int k = 0; k < XC_COLUMNS; k++) {
        // GETNEXT answers with the first row after the OID asked, so the row before the wanted one
        // is named: timeslot 5 asks with 4. Timeslot 0 has no number below it, so the timeslot is
        // left off and the port prefix, which sorts before timeslot 0, is asked instead.
        const unsigned long below = (unsigned long)first->channel - 1;
        int len = xc_oid(l, box, XC_FIRST_COLUMN + k, first->slot, first->port, first->channel != 0 ? &below : nullptr);
        if (len > 0)
            snmp_add_null_var(request, box->oid, len);
    }
    // Kept for the check of the answer, since the request itself is gone once sent.
    netsnmp_pdu *asked = snmp_clone_pdu(request);
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &answer);
    // An SNMPv1 device signals the end of its objects with this error instead of endOfMibView.
    // Only the first entry is marked; its siblings are left for their own reads.
    if (result == SNMP_RESULT_NO_SUCH_NAME) {
        // Past the end of the table: no row for this entry.
        if (asked)
            snmp_free_pdu(asked);
        mark_unmapped_read(first);
        return 0;
    }
    netsnmp_variable_list *vars = answer ? answer->variables : nullptr;
    // The column is the OID up to the map number.
    const size_t column_len = (size_t)(box->oid_base_len + l->xc_table_len + 1);
    const bool usable = result == 0 && getnext_answer_usable(asked, vars, column_len);
    if (asked)
        snmp_free_pdu(asked);
    // A short or mistyped answer that still holds some of the entry's row is
    // that row in part, reported as such below.
    bool row_in_part = false;
    if (!usable && result == 0)
        row_place(l, box, first, vars, &row_in_part);
    // An answer holding part of the row goes on to the loop, where match_entry counts fewer than
    // four columns and the row is reported as incomplete.
    if (!usable && !row_in_part) {
        // Neither a row nor the table's end: the entry stays unread, never
        // "unmapped" on the strength of an answer that does not say so.
        if (answer)
            snmp_free_pdu(answer);
        report(l, box, result != 0 ? result : SNMP_RESULT_NO_SUCH_NAME, READING, RESCAN);
        return 1;
    }
    int rc = 0;
    // If the first entry is timeslot 1 and the answer is the row of timeslot 4, entries 1 to 3 are
    // marked unmapped, entry 4 takes the values, and the loop ends with entry 5 untouched.
    for (HsEntry *entry = first; entry; entry = entry->next) {
        int matched = match_entry(l, box, entry, vars);
        if (matched == XC_COLUMNS) {
            entry->xc_read = 1;
            break;
        }
        // The function still returns 0 here and leaves xc_read unset, so a caller learns of the
        // incomplete row through the incomplete flag.
        if (matched > 0) {
            show_error("LS_get_xc, device did not return all requested data.");
            if (incomplete)
                *incomplete = 1;
            break;
        }
        // The answer is a later row: this entry has none, so it is unmapped,
        // and the same answer may be the row of a following sibling. A
        // sibling the answer does not pass is left for its own read.
        if (row_place(l, box, entry, vars) != ROW_PASSED) {
            // Only the first entry was asked for, so only its missing answer is a failure; for a
            // later sibling the loop just ends.
            if (entry == first) {
                report(l, box, SNMP_RESULT_NO_SUCH_NAME, READING, RESCAN);
                rc = 1;
            }
            break;
        }
        mark_unmapped_read(entry);
    }
    if (answer)
        snmp_free_pdu(answer);
    return rc;
}

// The destination goes to columns 2 to 4 and the source to 7 to 9, although the parameters name
// the source first. The map is the one on display in the box.
int ds0_write_map(const Ds0Layout *l, Box *box, uint8_t src_slot, uint8_t src_port, uint8_t src_ts,
                  uint8_t dst_slot, uint8_t dst_port, uint8_t dst_ts, ChannelType channel_kind, uint8_t count)
{
    long values[GROUP_COLUMNS + 1] = {};
    values[GROUP_MAP] = box->displayed_map;
    values[GROUP_DST_SLOT] = dst_slot;
    values[GROUP_DST_PORT] = dst_port;
    values[GROUP_DST_TS] = dst_ts;
    values[GROUP_COUNT] = count;
    values[GROUP_CHANNEL] = channel_kind;
    values[GROUP_SRC_SLOT] = src_slot;
    values[GROUP_SRC_PORT] = src_port;
    values[GROUP_SRC_TS] = src_ts;
    values[GROUP_COMMAND] = COMMAND_MAP;
    return write_group(l, box, map_columns, (int)(sizeof map_columns / sizeof map_columns[0]), values,
                       "setting map entries",
                       "The %s at %s reported an error for the current\n  map operation: \"%s\"");
}

// The timeslots to clear go in the destination columns, as in a map command; the channel and
// source elements stay zero and are not sent.
int ds0_write_unmap(const Ds0Layout *l, Box *box, uint8_t slot, uint8_t port, uint8_t ts, uint8_t count)
{
    long values[GROUP_COLUMNS + 1] = {};
    values[GROUP_MAP] = box->displayed_map;
    values[GROUP_DST_SLOT] = slot;
    values[GROUP_DST_PORT] = port;
    values[GROUP_DST_TS] = ts;
    values[GROUP_COUNT] = count;
    values[GROUP_COMMAND] = COMMAND_UNMAP;
    return write_group(l, box, unmap_columns, (int)(sizeof unmap_columns / sizeof unmap_columns[0]), values,
                       "clearing map entries",
                       "The %s at %s reported an error for the current\n  unmap operation: \"%s\"");
}

namespace {
enum { VIEW_E1 = 1, VIEW_T1 = 2, VIEW_E1_DS1_ONLY = 3 };
}

// Gives a new entry its address and a plain, unmapped start; ds0_read_xc later looks up the row by
// the slot, port and channel set here.
void ds0_set_entry(HsEntry *e, uint8_t unit, uint8_t port, uint8_t channel)
{
    e->is_path = 0;
    e->slot = unit;
    e->port = port;
    e->channel = channel;
    e->sub = e->aug = e->au = EP_DS0_NONE;
    e->type = DS0_TYPE_PLAIN;
    set_ds0_unmapped(e);
}

// Both ends are included, and a first above last adds nothing and returns 0. The port entry must
// have been through ds0_set_entry before, because its port number is copied into each timeslot.
int ds0_add_timeslots(Card *card, HsEntry *port, int first, int last)
{
    for (int t = first; t <= last; t++) {
        HsEntry *e = NewHsEntry(card, port);
        if (!e)
            return 1;
        set_hs_label(e, "ts%02d", t);
        ds0_set_entry(e, card->unit, port->port, (uint8_t)t);
    }
    return 0;
}

// The result is the last port number, not a status: a failed read or a bad value is reported and
// then gives 1, so the card is still shown with one port.
int ds0_ls_optical_ports(Box *box, Card *card, unsigned ls_optical)
{
    const CardType *row = card->card_type;
    if (row->code != ls_optical)
        return row->last_port;
    int32_t value = 0;
    if (request_read_int_checked(box, &value, 1, 4, READING, RESCAN, 131, 6, 1, 5, card->slot) != 0)
        return 1;
    // The checked read is given the limits 1 and 4, which also admit 2 and 3; those are turned
    // down here.
    if (value != 1 && value != 4) {
        show_snmp_bad_value(box, 0, box->oid, box_oid(box, 131, 6, 1, 5, card->slot), value, READING, RESCAN);
        return 1;
    }
    return value;
}

int ds0_build_port_entries(const Ds0PortRules *rules, Card *card, int last)
{
    const CardType *row = card->card_type;
    // Only the low byte decides, so a value such as 0x100 counts as not set. Cards with it set get
    // ports without timeslots below them.
    if ((row->port_only & 0xff) != 0) {
        for (int p = row->first_port; p <= last; p++) {
            HsEntry *e = NewHsEntry(card, nullptr);
            if (!e)
                return 1;
            set_hs_label(e, "Port-%02d", p);
            // With no timeslot entries, the port entry carries its own number as the channel too.
            ds0_set_entry(e, card->unit, (uint8_t)p, (uint8_t)p);
            if (rules->port_only_popup && row->code == rules->port_only_popup_code)
                e->popup = rules->port_only_popup;
        }
        return 0;
    }
    for (int p = row->first_port; p <= last; p++) {
        // A skip_port of 0 means that no port is skipped, so this rule cannot leave out port 0.
        if (rules->skip_port && row->code == rules->skip_code && p == rules->skip_port)
            continue;
        HsEntry *port = NewHsEntry(card, nullptr);
        if (!port)
            return 1;
        set_hs_label(port, "Port-%02d", p);
        // Port 0 is labelled Port-00 but stored as EP_NO_PORT, and its timeslots inherit that
        // number. The port entry itself carries the first timeslot as its channel.
        ds0_set_entry(port, card->unit, p == 0 ? EP_NO_PORT : (uint8_t)p, row->first_ts);
        if (rules->port_popup && row->code == rules->port_popup_code)
            port->popup = rules->port_popup;
        if (ds0_add_timeslots(card, port, row->first_ts, row->last_ts) != 0)
            return 1;
    }
    return 0;
}

int ds0_get_view_mode(Box *box, unsigned long mapper, uint8_t *mode)
{
    // The mode is read from the device once and then taken from the box for as long as the chain
    // holds it.
    if (box_chain_held(box, CHAIN_READ_VIEW_MODE)) {
        *mode = box->chain_reads.view_mode;
        return 0;
    }
    *mode = 0;
    int32_t value = 0;
    if (request_read_int_checked(box, &value, VIEW_E1, VIEW_E1_DS1_ONLY, READING, RESCAN, 1, mapper, 11, 0) != 0)
        return 1;
    *mode = (uint8_t)value;
    // Stored and marked as held only after a successful read, so a failure leaves mode at 0 and
    // the next call asks the device again.
    box->chain_reads.view_mode = *mode;
    box_chain_hold(box, CHAIN_READ_VIEW_MODE);
    return 0;
}

int ds0_build_view_entries(Box *box, Card *card, unsigned long mapper)
{
    uint8_t mode = 0;
    if (ds0_get_view_mode(box, mapper, &mode) != 0)
        return 1;
    if (mode == VIEW_E1_DS1_ONLY) {
        // The mapper lays its E1s out in the DS1 view only, a configuration
        // of the device and no fault: the DS0 view is empty, and the cards
        // after it are still built.
        return 0;
    }
    // T1 gives 28 ports of 24 timeslots, 672 in all; E1 gives 21 ports of 31, 651 in all. Both
    // number their timeslots from 1, so an E1 gets no entry for timeslot 0.
    const int ports = mode == VIEW_T1 ? 28 : 21;
    const int timeslots = mode == VIEW_T1 ? 24 : 31;
    for (int p = 1; p <= ports; p++) {
        HsEntry *port = NewHsEntry(card, nullptr);
        if (!port)
            return 1;
        set_hs_label(port, "Port-%02d", p);
        ds0_set_entry(port, card->unit, (uint8_t)p, 1);
        if (ds0_add_timeslots(card, port, 1, timeslots) != 0)
            return 1;
    }
    return 0;
}
