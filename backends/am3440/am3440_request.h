// Requests of several variables for the AM3440 backend: the variables are
// written as P plus a suffix in the Box's OID work buffer and copied into a
// net-snmp PDU, which goes to the device through the exchange seam.
// Native code only (net-snmp types).
#pragma once

#include "core/box.h"
#include "core/box_io.h"
#include "core/snmp_access.h"
#include "core/snmp_exchange.h"

#include <cstdio>
#include <cstring>

// Adds P.parts as a NULL variable (GET, GETNEXT); false when it does not fit.
template <typename... Parts>
inline bool request_add_null(Box *box, netsnmp_pdu *pdu, Parts... parts)
{
    int len = box_oid(box, parts...);
    return len > 0 && snmp_add_null_var(pdu, box->oid, len) != nullptr;
}

// Adds P.parts with a value given as text and net-snmp's type letter ('i'
// decimal INTEGER, 's' OCTET STRING, 'a' IpAddress).
template <typename... Parts>
inline bool request_add_text(Box *box, netsnmp_pdu *pdu, char type, const char *value, Parts... parts)
{
    int len = box_oid(box, parts...);
    return len > 0 && snmp_add_var(pdu, box->oid, len, type, value) == 0;
}

// Adds P.parts as an INTEGER written as decimal text.
template <typename... Parts>
inline bool request_add_int(Box *box, netsnmp_pdu *pdu, long value, Parts... parts)
{
    char text[24];
    snprintf(text, sizeof text, "%ld", value);
    return request_add_text(box, pdu, 'i', text, parts...);
}

// True when the variable's name is P.parts.
template <typename... Parts>
inline bool variable_is(Box *box, const netsnmp_variable_list *var, Parts... parts)
{
    int len = box_oid(box, parts...);
    return len > 0 && var->name_length == (size_t)len &&
           snmp_oid_compare(var->name, var->name_length, box->oid, len) == 0;
}

inline bool variable_is_integer(const netsnmp_variable_list *var)
{
    return var && var->type == ASN_INTEGER && var->val.integer;
}

// A family's file-transfer poll: one GET of its status object (an INTEGER)
// and its progress object, the percentage taken from the progress as the
// family's device gives it, and failures through the family's reporter.
enum TransferProgress {
    TRANSFER_PROGRESS_PERCENT = 0,  // an INTEGER percentage, kept within 0..100
    TRANSFER_PROGRESS_NUMBER = 1,   // text: the decimal number at its start (leading blanks skipped), else 0
    TRANSFER_PROGRESS_SCAN = 2,     // text scanned as " %d", else 0
};
enum { TRANSFER_POLL_OID_MAX = 12 };
struct TransferPoll {
    unsigned long status[TRANSFER_POLL_OID_MAX];  // P.status
    int status_len;
    unsigned long progress[TRANSFER_POLL_OID_MAX];  // P.progress
    int progress_len;
    uint8_t progress_kind;  // TransferProgress
    SnmpReporter report;
    // The family's state table: the text of a status and its class
    // (TRANSFER_DONE / _RUNNING / _FAILED); null for transfer_poll_read alone.
    const char *(*status_text)(long status);
    int (*state_class)(long status);
};
// 0 with *status and *percent. A failed request, or an answer without the
// status INTEGER and the progress variable after it, sets *state to
// TRANSFER_FAILED and gives 1 after one report ("performing file transfer",
// " "; result 0 for the incomplete answer).
int transfer_poll_read(Box *box, const TransferPoll &poll, long *status, int *state, int *percent);
// The poll of a DeviceOps slot on the read: the status's text and class, or
// null after the report.
const char *transfer_poll(Box *box, const TransferPoll &poll, int *state, int *percent);
// The decimal number at the start of a progress text (leading blanks
// skipped), 0 when there is none.
int transfer_progress_number(const char *text);

// Sends a built SET request and frees it; added false (a variable did not
// fit or had a bad value) frees it unsent. A failure is reported through
// show_snmp_error with the action and advice: 0, or 1 after the report.
inline int request_send_set(Box *box, netsnmp_pdu *request, bool added, const char *action, const char *advice)
{
    if (!added) {
        snmp_free_pdu(request);
        show_snmp_error(box, SNMP_RESULT_BAD_TYPE, action, advice);
        return 1;
    }
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->set_session, request, &answer);
    if (answer)
        snmp_free_pdu(answer);
    if (result != 0) {
        show_snmp_error(box, result, action, advice);
        return 1;
    }
    return 0;
}

// One INTEGER P.parts; a failed read, or a value outside lo..hi (naming the
// object and the value), is reported in the main error dialog and gives 1.
template <typename... Parts>
inline int request_read_int_checked(Box *box, int32_t *value, int lo, int hi, const char *action, const char *advice,
                                    Parts... parts)
{
    int length = sizeof *value;
    int len = box_oid(box, parts...);
    SnmpResult result = my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_INTEGER, value, &length);
    if (result != 0) {
        show_snmp_error(box, result, action, advice);
        return 1;
    }
    if (*value < lo || *value > hi) {
        show_snmp_bad_value(box, 0, box->oid, len, *value, action, advice);
        return 1;
    }
    return 0;
}
