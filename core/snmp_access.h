// The SNMP access layer: typed single GET and INTEGER SET, masked column
// reads and writes of one table row, and the reporters that turn a failed
// exchange into the user's message. Free of net-snmp types; requests of other
// shapes are built with core/snmp_exchange.h on the same Box sessions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/code_text.h"

struct Box;

// 0 success; low 16 bits: the exchange failed (1 error, 2 timeout); high 16
// bits: the agent's error-status.
typedef uint32_t SnmpResult;

enum : uint32_t {
    SNMP_RESULT_ERROR = 1,
    SNMP_RESULT_TIMEOUT = 2,
    // Wrong or unsupported answer type, or a SET variable the library
    // refused: reads as error-status 2, "Unknown object name".
    SNMP_RESULT_BAD_TYPE = 0x20000,
};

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

// Reports a failed result in the main error dialog (the program's reporter).
void show_snmp_error(Box *box, SnmpResult result, const char *action, const char *advice);
// Reports a failed result in a plain message box (the AM3440 backend's).
void show_snmp_error_box(Box *box, SnmpResult result, const char *action, const char *advice);

// The texts the reporters show, written NUL-ended into out (cut to
// capacity - 1); host is the device's host text.
void format_snmp_error(char *out, size_t capacity, const char *host, SnmpResult result, const char *action,
                       const char *advice);
void format_snmp_error_box(char *out, size_t capacity, const char *host, SnmpResult result,
                           const char *action, const char *advice);

// Starts the SNMP library once (no configuration files, no MIBs).
void tarvo_snmp_startup();

// The host text of a box's GET session ("" when there is none).
const char *box_host(const Box *box);
