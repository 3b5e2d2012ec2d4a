// What the open benchmarks share: the library's exchange, timed, so the
// part of a run that is net-snmp and the agent is measured in the same run
// as the whole.
#pragma once

#include <chrono>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

typedef std::chrono::steady_clock BenchClock;

struct ExchangeTally {
    long requests;
    double seconds;
};
inline ExchangeTally exchange_tally = {0, 0};

inline int timed_exchange(void *session, netsnmp_pdu *request, netsnmp_pdu **response)
{
    BenchClock::time_point t0 = BenchClock::now();
    *response = nullptr;
    int status = snmp_synch_response((netsnmp_session *)session, request, response);
    exchange_tally.seconds += std::chrono::duration<double>(BenchClock::now() - t0).count();
    exchange_tally.requests++;
    return status;
}
