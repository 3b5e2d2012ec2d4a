// The checks that an answer carries what was asked, shared by every family:
// the strict GET of a card scan, whose answer is used only when it carries
// every variable asked for, in the order asked, each an INTEGER under its
// own name (a device that leaves a slot out, names another slot or column,
// or answers another type does not say which card is where, and a chassis
// built from it would be wrong); and the test of a cross-connect reader's
// GETNEXT answer. Native code only (net-snmp types).
#pragma once

#include "core/snmp_exchange.h"

struct Box;

// A family's reporter of SNMP failures (show_snmp_error, show_snmp_error_box).
typedef void (*ScanReporter)(Box *box, SnmpResult result, const char *action, const char *advice);

// Sends the request (consumed) on the GET session. 0 with *answer set (the
// caller frees it), or 1 after one report with *answer null: a failed
// exchange or an error-status through report; a variable whose name has
// another length than the one asked for shows "vars->name_length wrong
// size"; a missing, extra, renamed or mistyped variable reads as "Unknown
// object name" through report. Action and advice: "reading configuration",
// "Rescan device".
int scan_request(Box *box, netsnmp_pdu *request, netsnmp_pdu **answer, ScanReporter report);

// Whether a GETNEXT answer of a table row's columns can be read at all: one
// variable per variable asked, and each that lies in the column asked (the
// first column_len sub-identifiers of the asked OID) an INTEGER. A variable
// past its column is the column's end (as is endOfMibView). An
// answer without variables, with a column left out or with a value of
// another type says nothing about the rows asked for.
bool getnext_answer_usable(const netsnmp_pdu *asked, const netsnmp_variable_list *answer, size_t column_len);

// Where a reader's answer stands to one row whose OID is in box->oid (len
// sub-identifiers, the column at column_at): variable k is compared with the
// row in column columns[k]. Held: some variable is the row. Passed: every
// variable lies after it or is endOfMibView (the entry has no row). Not reached: some variable
// lies before it, so the answer says nothing about it. With integer_held,
// also whether some variable of the row is an INTEGER: an answer that is
// otherwise unusable still gives that row in part, which the reader reports
// as the incomplete row it is.
enum RowPlace { ROW_HELD, ROW_PASSED, ROW_NOT_REACHED };
RowPlace answer_row_place(Box *box, const netsnmp_variable_list *answer, int column_at, int len,
                          const unsigned long *columns, int count, bool *integer_held = nullptr);
