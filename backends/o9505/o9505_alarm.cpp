// The R9500I-VOD's active alarm summary (slot 18 of o9505_ops): start a
// collection on the device, wait for it, read the count and each alarm's
// row, and write one line per alarm through the UI's edit-text sink.
#include "backends/o9505/o9505.h"

#include "backends/am3440/am3440_request.h"

#include <cstring>

#include "core/box.h"
#include "core/box_io.h"
#include "core/clock.h"
#include "core/snmp_access.h"

namespace {
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";

enum { CAAS_FAILED = 1, CAAS_DONE = 2, CAAS_COLLECTING = 4 };
// Waits of one second for a running collection.
const int CAAS_WAITS = 5;
const unsigned CAAS_WAIT_MS = 1000;

bool column_is_text(int c) { return c == 2 || c == 3 || c == 21 || c == 23; }

// P.1.6.12.2.1.c.n: the alarm table.
const int TABLE_LEN = 5;
const unsigned long TABLE[TABLE_LEN] = {1, 6, 12, 2, 1};
}

int get_caas_state(Box *box, int *state)
{
    *state = CAAS_FAILED;
    int32_t value = 0;
    SnmpResult result = box_read_int(box, &value, 1, 6, 12, 1, 2, 0);
    if (result == 0 && (value < 1 || value > 4))
        result = 0, value = 0;
    if (result != 0 || value == 0) {
        show_snmp_error(box, result, READING, RESCAN);
        return 1;
    }
    *state = value;
    return 0;
}

int get_caas_summary(Box *box, int n, CaasSummaryRow *row)
{
    memset(row, 0, sizeof *row);
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GETNEXT);
    for (int c = 1; c <= CAAS_COLUMNS; c++) {
        if (n > 1)
            request_add_null(box, request, 1, 6, 12, 2, 1, c, n - 1);
        else
            request_add_null(box, request, 1, 6, 12, 2, 1, c);
    }
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &answer);
    if (result == ((SnmpResult)SNMP_ERR_NOSUCHNAME << 16))
        return 1;
    if (result != 0) {
        show_snmp_error(box, result, READING, RESCAN);
        return 1;
    }
    const int base = box->oid_base_len;
    const size_t row_len = (size_t)base + TABLE_LEN + 2;
    int examined = 0;
    for (const netsnmp_variable_list *v = answer ? answer->variables : nullptr; v && examined < CAAS_COLUMNS;
         v = v->next_variable, examined++) {
        // Only a variable of this row of the alarm table counts; the first
        // other one (the next row, another table) ends the examination.
        box_oid_suffix(box, TABLE, TABLE_LEN);
        if (v->name_length != row_len || snmp_oid_compare(v->name, (size_t)base + TABLE_LEN, box->oid,
                                                          (size_t)base + TABLE_LEN) != 0 ||
            v->name[row_len - 1] != (oid)n)
            break;
        const oid c = v->name[row_len - 2];
        if (c < 1 || c > CAAS_COLUMNS)
            break;
        if (column_is_text((int)c)) {
            if (v->type != ASN_OCTET_STR)
                continue;
            size_t len = v->val_len < CAAS_TEXT_BYTES - 1 ? v->val_len : CAAS_TEXT_BYTES - 1;
            if (len && v->val.string)
                memcpy(row->texts[c], v->val.string, len);
            row->texts[c][len] = '\0';
        } else {
            if (!variable_is_integer(v))
                continue;
            row->integers[c] = (int32_t)*v->val.integer;
        }
        row->read_mask |= 1u << (c - 1);
    }
    if (answer)
        snmp_free_pdu(answer);
    if (row->read_mask != (1u << CAAS_COLUMNS) - 1) {
        show_error("get_caas_summary(), device did not return all parameters");
        return 1;
    }
    return 0;
}

int o9505_get_alarm_summary(Box *box, UiWindow edit)
{
    int state = 0;
    if (get_caas_state(box, &state) != 0)
        return 1;
    const bool started = state != CAAS_COLLECTING;
    if (started) {
        int len = box_oid(box, 1, 6, 12, 1, 1, 0);
        SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, 1);
        if (result != 0) {
            show_snmp_error(box, result, "starting CAAS summary", "Retry Operation");
            return 1;
        }
    }
    // A device that has not yet moved to "collecting" still shows the
    // previous collection's result: after a start, a first answer other
    // than 4 is given one wait to turn into the new collection.
    int waits = 0;
    bool seen_collecting = false;
    for (int reads = 0;; reads++) {
        if (get_caas_state(box, &state) != 0) {
            state = CAAS_FAILED;
            break;
        }
        if (state == CAAS_COLLECTING)
            seen_collecting = true;
        const bool maybe_stale = started && !seen_collecting && reads == 0;
        if (state != CAAS_COLLECTING && !maybe_stale)
            break;
        if (waits == CAAS_WAITS)
            break;
        tarvo_sleep_ms(CAAS_WAIT_MS);
        waits++;
    }
    if (state != CAAS_DONE) {
        ui_append_edit_text(edit, "Active alarm collection failed (code %d).\r\n", state);
        return 0;
    }
    int32_t count = 0;
    SnmpResult result = box_read_int(box, &count, 1, 6, 12, 1, 3, 0);
    if (result != 0) {
        show_snmp_error(box, result, READING, RESCAN);
        ui_append_edit_text(edit, "Active alarm collection failed (SNMP error).\r\n");
        return 0;
    }
    if (count <= 0) {
        ui_append_edit_text(edit, "No active alarms.\r\n");
        return 0;
    }
    ui_append_edit_text(edit, "=== %d active alarms ===\r\n", count);
    // Each row is a blocking request on the user-interface thread: a count
    // beyond any real alarm list is read only up to the bound.
    const int rows = count > CAAS_MAX_ROWS ? CAAS_MAX_ROWS : count;
    CaasSummaryRow *row = new CaasSummaryRow;
    int n = 1;
    for (; n <= rows; n++) {
        if (get_caas_summary(box, n, row) != 0)
            break;
        ui_append_edit_text(edit, "%3d: %s, ", row->integers[1], row->texts[3]);
        ui_append_edit_text(edit, "%s ", row->texts[2]);
        ui_append_edit_text(edit, "%s ", row->texts[21]);
        ui_append_edit_text(edit, "%s ", row->texts[23]);
        ui_append_edit_text(edit, "\r\n");
    }
    delete row;
    if (n > rows && count > rows)
        ui_append_edit_text(edit, "(%d further alarms not shown)\r\n", count - rows);
    return 0;
}
