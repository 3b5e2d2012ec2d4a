// The SNMP exchange seam: every request of the program goes through
// snmp_exchange, and every session is opened and closed through the session
// port, so tests can feed crafted answers, count sessions and read the
// session template without an agent. Native code only (net-snmp types).
#pragma once

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdint>

// SnmpResult, its parts and tarvo_snmp_startup.
#include "core/snmp_access.h"

// One synchronous exchange on a session returned by snmp_port_open:
// snmp_synch_response semantics, STAT_SUCCESS 0 / STAT_ERROR 1 /
// STAT_TIMEOUT 2. The request is consumed in every case; on success
// *response is the answer (the caller frees it with snmp_free_pdu),
// otherwise *response is NULL.
int snmp_exchange(void *session, netsnmp_pdu *request, netsnmp_pdu **response);

// A replacement for the exchange. It must consume (free) the request and
// may leave *response NULL. nullptr restores the library's exchange.
typedef int (*SnmpExchangeHook)(void *session, netsnmp_pdu *request, netsnmp_pdu **response);
void set_snmp_exchange_hook(SnmpExchangeHook hook);

// The exchange plus the program's classification of its outcome:
//   STAT_ERROR / STAT_TIMEOUT -> SNMP_RESULT_ERROR / SNMP_RESULT_TIMEOUT;
//   an answer with error-status e -> snmp_status_result(e), e outside
//   1..0xFFFF -> SNMP_ERR_GENERR;
//   otherwise 0.
// On 0, *response holds the answer (may be NULL if the exchange gave none)
// and the caller frees it; on a failure the answer is already freed and
// *response is NULL.
SnmpResult snmp_request(void *session, netsnmp_pdu *request, netsnmp_pdu **response);

// Classifies an exchange status and its answer as snmp_request does.
SnmpResult snmp_result_of(int status, const netsnmp_pdu *response);

// Opening and closing sessions. open receives the filled template (as for
// snmp_open) and returns a session handle or NULL; peername gives the
// session's peer name (the device's host text).
struct SnmpPort {
    void *(*open)(netsnmp_session *session_template);
    void (*close)(void *session);
    const char *(*peername)(void *session);
};

// The port in force; set_snmp_port(nullptr) restores the library's.
const SnmpPort *snmp_port();
void set_snmp_port(const SnmpPort *port);

void *snmp_port_open(netsnmp_session *session_template);
void snmp_port_close(void *session);
// Never NULL: an empty text when the session has no peer name.
const char *snmp_port_peername(void *session);
