// The SNMP access layer: typed single GET and INTEGER SET, masked column
// reads and writes of one table row, and the reporters that turn a failed
// exchange into the user's message. Free of net-snmp types; requests of other
// shapes are built with core/snmp_exchange.h on the same Box sessions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/code_text.h"

struct Box;

// The result of every request helper and the input of the reporters:
// 0 success; low 16 bits: the exchange itself failed (SNMP_RESULT_ERROR or
// SNMP_RESULT_TIMEOUT, the status of the library's synchronous exchange);
// high 16 bits: the agent's error-status (SNMP_ERR_* of net-snmp).
// Declared here only: this header is the net-snmp-free face of the access
// layer that both halves of the program include.
typedef uint32_t SnmpResult;

enum : uint32_t {
    SNMP_RESULT_OK = 0,
    SNMP_RESULT_ERROR = 1,
    SNMP_RESULT_TIMEOUT = 2,
    SNMP_RESULT_EXCHANGE_MASK = 0xFFFF,
    SNMP_RESULT_STATUS_SHIFT = 16,
    // Error-status 2 (noSuchName), "Unknown object name": what the agent
    // answers for an object it does not have, and what the program makes of
    // an answer that does not carry the object asked for.
    SNMP_RESULT_NO_SUCH_NAME = 2u << SNMP_RESULT_STATUS_SHIFT,
    // Wrong or unsupported answer type, or a SET variable the library
    // refused: reads as error-status 2, "Unknown object name".
    SNMP_RESULT_BAD_TYPE = SNMP_RESULT_NO_SUCH_NAME,
};

// The result of an answer with error-status status.
constexpr SnmpResult snmp_status_result(uint32_t status) { return status << SNMP_RESULT_STATUS_SHIFT; }
// The exchange's own failure (0 when it worked) and the agent's error-status.
constexpr uint32_t snmp_result_exchange(SnmpResult result) { return result & SNMP_RESULT_EXCHANGE_MASK; }
constexpr uint32_t snmp_result_status(SnmpResult result) { return result >> SNMP_RESULT_STATUS_SHIFT; }

// ASN.1 types my_snmp_get asks for.
enum { SNMP_TYPE_INTEGER = 2, SNMP_TYPE_OCTET_STRING = 4, SNMP_TYPE_OID = 6 };

// Codes 1..18 in ascending order, ended by {0, ""}.
extern const CodeText snmp_error_texts[19];
// The text of an error-status; "" for a code not in the table.
const char *snmp_error_text(uint32_t code);

// GET of one object of the given type into buffer. *length holds the
// capacity in bytes on entry and the value's length on return (for an
// OBJECT IDENTIFIER its size in bytes, copied only when it fits).
SnmpResult my_snmp_get(void *session, const unsigned long *oid, int oid_len, int type, void *buffer,
                       int *length);
// SET of one INTEGER object.
SnmpResult my_snmp_set_int(void *session, const unsigned long *oid, int oid_len, int32_t value);

// Masked column read of one row: box->oid holds the full OID but the column
// sub-identifier, which sits at column_index; oid_len is the full length;
// bit k-1 of mask selects column k (1..32); values[1..32] receive them.
// 0, or 1 after the failure was reported.
int get_config_columns(Box *box, int oid_len, int column_index, uint32_t mask, int32_t *values,
                       const char *name);
// Masked column write of the columns whose new value differs from the old
// one; nothing is sent when none differs. 0, or 1 after the failure was
// reported.
int set_config_columns(Box *box, int oid_len, int column_index, uint32_t mask, const int32_t *new_values,
                       const int32_t *old_values);

// A watch over the reporters below, set for a while by a loop over many
// requests (the CSV import): every failure goes to it first, and it returns
// 1 when it keeps the report from the user (the loop sums it up), 0 to let
// it be shown. Null (the default): every report is shown.
typedef int (*SnmpReportWatch)(void *context, SnmpResult result, const char *text);
void set_snmp_report_watch(SnmpReportWatch watch, void *context);

// Reports a failed result in the main error dialog (the program's reporter).
void show_snmp_error(Box *box, SnmpResult result, const char *action, const char *advice);
// Reports a failed result in a plain message box (the AM3440 backend's).
void show_snmp_error_box(Box *box, SnmpResult result, const char *action, const char *advice);

// The texts of one reporter: its rows are tried in order and the first that
// matches the result gives the text. A row matches a failed exchange
// (exchange 1) or an error-status (exchange 0) among its statuses; a row
// without statuses matches any. In a text, {kind} stands for "timeout" or
// "error" (the exchange's failure), {host}, {action} and {advice} for the
// reporter's arguments, {text} for the error-status text; they are put in
// as they are, never read as a format.
struct SnmpReportRow {
    int exchange;
    uint32_t statuses[3];
    const char *text;
};
struct SnmpReportStyle {
    const SnmpReportRow *rows;
    int row_count;
};

// The one formatter of the reporters: the style's text for the result,
// NUL-ended into out (cut to capacity - 1).
void format_snmp_report(char *out, size_t capacity, const SnmpReportStyle *style, const char *host,
                        SnmpResult result, const char *action, const char *advice);

// Reports a value the device answered for an object outside the values the
// object takes, naming the object (its full OID, oid_len sub-identifiers)
// and the value: in a plain message box (plain_box 1, the AM3440 and O9550R
// backends') or in the main error dialog (0). The text alone for tests.
void show_snmp_bad_value(Box *box, int plain_box, const unsigned long *oid, int oid_len, long value,
                         const char *action, const char *advice);
void format_snmp_bad_value(char *out, size_t capacity, int plain_box, const char *host, const unsigned long *oid,
                           int oid_len, long value, const char *action, const char *advice);

// The texts the reporters show, written NUL-ended into out (cut to
// capacity - 1); host is the device's host text.
void format_snmp_error(char *out, size_t capacity, const char *host, SnmpResult result, const char *action,
                       const char *advice);
void format_snmp_error_box(char *out, size_t capacity, const char *host, SnmpResult result,
                           const char *action, const char *advice);

// Starts the SNMP library once (no configuration files, no MIBs); safe to
// call more than once. Declared here only (defined with the exchange seam).
void tarvo_snmp_startup();

// The host text of a box's GET session ("" when there is none).
const char *box_host(const Box *box);
