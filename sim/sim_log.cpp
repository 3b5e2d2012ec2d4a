// sim_log.cpp - the request log: one line per varbind received, flushed at
// once, so a test reads exactly what reached the device.
//
// Line: SEQ PDU REQID VERSION SECURITY CONTEXT OID [TYPE VALUE]
//   1 GET 1804289383 v1 public - 1.3.6.1.2.1.1.2.0
//   7 SET 846930886 v3 tarvo - 1.3.6.1.4.1.823.3448.1.8.1.0 INTEGER 2
#include "sim/sim_internal.h"

#include <stdio.h>

#include <net-snmp/library/snmp.h>

namespace {

FILE *log_file;

const char *pdu_name(int t)
{
    switch (t) {
    case SNMP_MSG_GET:
        return "GET";
    case SNMP_MSG_GETNEXT:
        return "GETNEXT";
    case SNMP_MSG_SET:
        return "SET";
    case SNMP_MSG_GETBULK:
        return "GETBULK";
    default:
        return "OTHER";
    }
}

const char *version_name(int v)
{
    switch (v) {
    case SNMP_VERSION_1:
        return "v1";
    case SNMP_VERSION_2c:
        return "v2c";
    case SNMP_VERSION_3:
        return "v3";
    default:
        return "v?";
    }
}

// One log word: blanks and control bytes would break the line's fields.
std::string word(const std::string &s)
{
    if (s.empty())
        return "-";
    std::string out;
    for (unsigned char c : s)
        out += (c <= ' ' || c >= 0x7f) ? '?' : (char)c;
    return out;
}

}  // namespace

int log_open(const char *path)
{
    log_file = fopen(path, "a");
    if (!log_file) {
        perror(path);
        return 1;
    }
    return 0;
}

void log_varbind(long seq, int pdu_type, long reqid, int version, const std::string &security,
                 const std::string &context, const SimOid &o, const SimValue *set_value)
{
    if (!log_file)
        return;
    std::string line = std::to_string(seq) + " " + pdu_name(pdu_type) + " " +
                       std::to_string(reqid) + " " + version_name(version) + " " + word(security) +
                       " " + word(context) + " " + sim_oid_text(o);
    if (set_value)
        line += " " + sim_value_text(*set_value);
    line += "\n";
    fputs(line.c_str(), log_file);
    fflush(log_file);
}
