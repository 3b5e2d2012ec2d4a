// Single-object reads and writes on a Box's sessions at P.suffix, shared by
// the families: the object named by its suffix parts, a failure reported
// once through the family's reporter (the access layer's show_snmp_error or
// its plain message-box variant).
#pragma once

#include <cstdint>

#include "core/box.h"
#include "core/snmp_access.h"

typedef void (*SnmpReporter)(Box *box, SnmpResult result, const char *action, const char *advice);

// Reads one INTEGER object without reporting: 0 and *value, or the result.
template <typename... Parts>
SnmpResult box_read_int(Box *box, int32_t *value, Parts... parts)
{
    int length = sizeof *value;
    int len = box_oid(box, parts...);
    return my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_INTEGER, value, &length);
}

// Reads one OCTET STRING object into buffer (NUL-ended, "" on failure):
// 0, or 1 after report(action, advice).
template <typename... Parts>
int box_read_text(Box *box, SnmpReporter report, const char *action, const char *advice, char *buffer,
                  int capacity, Parts... parts)
{
    if (!buffer || capacity < 1)
        return 1;
    buffer[0] = '\0';
    int length = capacity;
    int len = box_oid(box, parts...);
    SnmpResult result = my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_OCTET_STRING, buffer, &length);
    if (result != 0) {
        report(box, result, action, advice);
        return 1;
    }
    return 0;
}

// Writes one INTEGER object: 0, or 1 after report(action, advice).
template <typename... Parts>
int box_write_int(Box *box, SnmpReporter report, long value, const char *action, const char *advice,
                  Parts... parts)
{
    int len = box_oid(box, parts...);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, (int32_t)value);
    if (result != 0) {
        report(box, result, action, advice);
        return 1;
    }
    return 0;
}

// A state the reset dialogs poll: the INTEGER value, or -1 when the device
// did not answer (nothing is reported; the caller shows "no response").
template <typename... Parts>
int box_read_state(Box *box, Parts... parts)
{
    int32_t value = 0;
    return box_read_int(box, &value, parts...) != 0 ? -1 : value;
}
