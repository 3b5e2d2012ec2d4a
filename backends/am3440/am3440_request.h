// Requests of several variables for the AM3440 backend: the variables are
// written as P plus a suffix in the Box's OID work buffer and copied into a
// net-snmp PDU, which goes to the device through the exchange seam.
// Native code only (net-snmp types).
#pragma once

#include "core/box.h"
#include "core/snmp_exchange.h"

#include <cstdio>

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
