// The SNMP exchange seam and session port: the library's synchronous
// exchange and its session calls, each replaceable by tests.
#include "core/snmp_exchange.h"

#include <cstring>

namespace {

int library_exchange(void *session, netsnmp_pdu *request, netsnmp_pdu **response)
{
    *response = nullptr;
    return snmp_synch_response((netsnmp_session *)session, request, response);
}

// The library keeps every SNMPv3 user it has seen, per engine, with the keys
// of its first session, and reuses them for later sessions of the same name.
// A reconnect after the pass phrases were corrected (or spoiled) would then
// still use the old keys; forgetting the name first makes every opening use
// the keys of its own configuration.
void forget_usm_user(const char *name, size_t name_len)
{
    struct usmUser *user = usm_get_userList();
    while (user) {
        struct usmUser *next = user->next;
        if (user->name && strlen(user->name) == name_len && memcmp(user->name, name, name_len) == 0) {
            usm_remove_user(user);
            usm_free_user(user);
        }
        user = next;
    }
}

void *library_open(netsnmp_session *session_template)
{
    if (session_template->version == SNMP_VERSION_3 && session_template->securityName)
        forget_usm_user(session_template->securityName, session_template->securityNameLen);
    return snmp_open(session_template);
}

void library_close(void *session) { snmp_close((netsnmp_session *)session); }

const char *library_peername(void *session)
{
    const netsnmp_session *s = (const netsnmp_session *)session;
    return s ? s->peername : nullptr;
}

const SnmpPort library_port = {library_open, library_close, library_peername};

SnmpExchangeHook exchange_hook = nullptr;
const SnmpPort *port = &library_port;
bool started = false;

}

void tarvo_snmp_startup()
{
    if (started)
        return;
    started = true;
    // The program addresses every object numerically and keeps no SNMP state
    // between runs: no configuration files, persistent files or MIB modules,
    // so a user's net-snmp set-up cannot change what is sent.
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_LOAD_HOST_FILES, 1);
    netsnmp_setenv("MIBS", "", 1);
    init_snmp("tarvo");
}

int snmp_exchange(void *session, netsnmp_pdu *request, netsnmp_pdu **response)
{
    *response = nullptr;
    if (exchange_hook)
        return exchange_hook(session, request, response);
    return library_exchange(session, request, response);
}

void set_snmp_exchange_hook(SnmpExchangeHook hook) { exchange_hook = hook; }

SnmpResult snmp_result_of(int status, const netsnmp_pdu *response)
{
    if (status != STAT_SUCCESS)
        return status == STAT_TIMEOUT ? SNMP_RESULT_TIMEOUT : SNMP_RESULT_ERROR;
    if (!response || response->errstat == SNMP_ERR_NOERROR)
        return SNMP_RESULT_OK;
    // An error-status that does not fit the high half would read as success
    // or as another code: take it as a general error.
    long e = response->errstat;
    if (e < 1 || e > (long)(UINT32_MAX >> SNMP_RESULT_STATUS_SHIFT))
        e = SNMP_ERR_GENERR;
    return snmp_status_result((uint32_t)e);
}

SnmpResult snmp_request(void *session, netsnmp_pdu *request, netsnmp_pdu **response)
{
    netsnmp_pdu *answer = nullptr;
    int status = snmp_exchange(session, request, &answer);
    SnmpResult result = snmp_result_of(status, answer);
    if (result != 0) {
        if (answer)
            snmp_free_pdu(answer);
        answer = nullptr;
    }
    *response = answer;
    return result;
}

const SnmpPort *snmp_port() { return port; }

void set_snmp_port(const SnmpPort *p) { port = p ? p : &library_port; }

void *snmp_port_open(netsnmp_session *session_template) { return port->open(session_template); }

void snmp_port_close(void *session)
{
    if (session)
        port->close(session);
}

const char *snmp_port_peername(void *session)
{
    const char *name = session ? port->peername(session) : nullptr;
    return name ? name : "";
}
