// The Windows Sockets error descriptions of the TFTP server's messages.
#include "transfer/winsock_text.h"

#include <stdio.h>

namespace {
// Turns a Winsock error code into readable text by a linear search of a fixed table, with a
// numbered message as the fallback.
struct Row {
    int code;
    const char *text;
};
const Row rows[] = {
    {10013, "permission denied"},
    {10014, "invalid hostname or address"},
    {10047, "invalid hostname or address"},
    {10049, "invalid hostname or address"},
    {10050, "local networking is down"},
    {10051, "network unreachable"},
    {10053, "connection aborted"},
    {10054, "connection reset by peer"},
    {10055, "out of memory"},
    {10057, "not connected"},
    {10058, "connection shutdown"},
    {10060, "connection timed-out"},
    {10061, "connection refused"},
    {10064, "host is down"},
    {10065, "host unreachable"},
    {11001, "host not found"},
    {11004, "host not found"},
};
}  // namespace

// Callers must use the returned pointer, not buffer: 10061 yields a constant string and leaves
// buffer untouched, while 10048 is written into buffer, cut to capacity.
const char *winsock_error_description(int code, char *buffer, size_t capacity)
{
    for (const Row &r : rows)
        if (r.code == code)
            return r.text;
    snprintf(buffer, capacity, "winsock error code %d", code);
    return buffer;
}
