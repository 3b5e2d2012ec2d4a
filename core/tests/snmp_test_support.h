// Shared by the core tests: a hermetic net-snmp start-up, a scripted
// exchange hook that answers with crafted PDUs, and a counting session port.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/box.h"
#include "core/clock.h"
#include "core/snmp_exchange.h"
#include "tests/support/ui_recorder.h"

// net-snmp reads no file of this user or machine and writes nothing.
inline void core_test_snmp_startup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static char dir_template[] = "/tmp/tarvo_core_snmp_XXXXXX";
    const char *dir = mkdtemp(dir_template);
    ASSERT_NE(dir, nullptr);
    atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dir_template, ignored);
    });
    setenv("SNMPCONFPATH", dir, 1);
    setenv("SNMP_PERSISTENT_DIR", dir, 1);
    setenv("MIBS", "", 1);
    setenv("MIBDIRS", dir, 1);
    tarvo_snmp_startup();
}

// One variable of a request as the hook saw it.
struct SeenVar {
    std::vector<oid> name;
    int type;
    long integer;
};

struct SeenRequest {
    void *session;
    int command;
    std::vector<SeenVar> vars;
};

// The answer builder gets the request (still owned by the hook) and returns
// the status; it may set *response.
typedef std::function<int(void *session, netsnmp_pdu *request, netsnmp_pdu **response)> ScriptedAnswer;

struct ExchangeScript {
    ScriptedAnswer answer;
    std::vector<SeenRequest> seen;
};

inline ExchangeScript &exchange_script()
{
    static ExchangeScript script;
    return script;
}

inline int scripted_exchange(void *session, netsnmp_pdu *request, netsnmp_pdu **response)
{
    SeenRequest seen{session, request->command, {}};
    for (netsnmp_variable_list *v = request->variables; v; v = v->next_variable) {
        SeenVar sv{std::vector<oid>(v->name, v->name + v->name_length), v->type, 0};
        if (v->type == ASN_INTEGER && v->val.integer)
            sv.integer = *v->val.integer;
        seen.vars.push_back(sv);
    }
    exchange_script().seen.push_back(seen);
    int status = STAT_ERROR;
    if (exchange_script().answer)
        status = exchange_script().answer(session, request, response);
    snmp_free_pdu(request);
    return status;
}

inline void use_scripted_exchange(ScriptedAnswer answer)
{
    exchange_script().answer = answer;
    exchange_script().seen.clear();
    set_snmp_exchange_hook(scripted_exchange);
}

inline std::vector<oid> oid_of(const char *text)
{
    oid buf[MAX_OID_LEN];
    size_t len = MAX_OID_LEN;
    if (!snmp_parse_oid(text, buf, &len))
        return {};
    return std::vector<oid>(buf, buf + len);
}

inline std::string oid_text(const oid *name, size_t len)
{
    std::string s;
    for (size_t i = 0; i < len; i++)
        s += (i ? "." : "") + std::to_string(name[i]);
    return s;
}

inline std::string oid_text(const std::vector<oid> &name) { return oid_text(name.data(), name.size()); }

// A response PDU with no variables and the given error-status.
inline netsnmp_pdu *make_response(long errstat = 0, long errindex = 0)
{
    netsnmp_pdu *pdu = snmp_pdu_create(SNMP_MSG_RESPONSE);
    pdu->errstat = errstat;
    pdu->errindex = errindex;
    return pdu;
}

inline void add_integer(netsnmp_pdu *pdu, const std::vector<oid> &name, long value)
{
    snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_INTEGER, &value, sizeof value);
}

inline void add_string(netsnmp_pdu *pdu, const std::vector<oid> &name, const std::string &value)
{
    snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_OCTET_STR, value.data(), value.size());
}

inline void add_objid(netsnmp_pdu *pdu, const std::vector<oid> &name, const std::vector<oid> &value)
{
    snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_OBJECT_ID, value.data(), value.size() * sizeof(oid));
}

inline void add_exception(netsnmp_pdu *pdu, const std::vector<oid> &name, u_char type)
{
    snmp_pdu_add_variable(pdu, name.data(), name.size(), type, nullptr, 0);
}

// A counting session port: fake handles, the templates it was given, and
// failures on chosen opens.
struct OpenedTemplate {
    long version;
    int retries;
    long timeout;
    std::string peername;
    std::string community;
    std::string security_name;
    std::string context_name;
    int security_level;
    std::vector<oid> auth_proto;
    std::vector<oid> priv_proto;
    size_t auth_key_len;
    size_t priv_key_len;
    std::vector<unsigned char> auth_key;
    std::vector<unsigned char> priv_key;
};

struct FakePort {
    std::vector<OpenedTemplate> opens;  // every open attempt
    std::vector<void *> closed;
    std::vector<int> fail_opens;        // 1-based open attempts that fail
    char handles[8];                    // handle i is &handles[i]
    int live = 0;
};

inline FakePort &fake_port()
{
    static FakePort port;
    return port;
}

inline void *fake_open(netsnmp_session *s)
{
    FakePort &p = fake_port();
    OpenedTemplate t;
    t.version = s->version;
    t.retries = s->retries;
    t.timeout = s->timeout;
    t.peername = s->peername ? s->peername : "";
    t.community = s->community ? std::string((const char *)s->community, s->community_len) : "";
    t.security_name = s->securityName ? std::string(s->securityName, s->securityNameLen) : "";
    t.context_name = s->contextName ? std::string(s->contextName, s->contextNameLen) : "";
    t.security_level = s->securityLevel;
    if (s->securityAuthProto)
        t.auth_proto.assign(s->securityAuthProto, s->securityAuthProto + s->securityAuthProtoLen);
    if (s->securityPrivProto)
        t.priv_proto.assign(s->securityPrivProto, s->securityPrivProto + s->securityPrivProtoLen);
    t.auth_key_len = s->securityAuthKeyLen;
    t.priv_key_len = s->securityPrivKeyLen;
    t.auth_key.assign(s->securityAuthKey, s->securityAuthKey + s->securityAuthKeyLen);
    t.priv_key.assign(s->securityPrivKey, s->securityPrivKey + s->securityPrivKeyLen);
    p.opens.push_back(t);
    int n = (int)p.opens.size();
    for (int f : p.fail_opens)
        if (f == n)
            return nullptr;
    if (n > 8)
        return nullptr;
    p.live++;
    return &p.handles[n - 1];
}

inline void fake_close(void *session)
{
    FakePort &p = fake_port();
    p.closed.push_back(session);
    p.live--;
}

inline const char *fake_peername(void *session)
{
    FakePort &p = fake_port();
    int i = (int)((char *)session - p.handles);
    if (i < 0 || i >= (int)p.opens.size())
        return nullptr;
    return p.opens[i].peername.c_str();
}

inline void use_fake_port()
{
    static const SnmpPort port = {fake_open, fake_close, fake_peername};
    FakePort &p = fake_port();
    p.opens.clear();
    p.closed.clear();
    p.fail_opens.clear();
    p.live = 0;
    set_snmp_port(&port);
}

// The index of a fake handle (0-based open attempt), -1 for anything else.
inline int fake_handle_index(void *session)
{
    FakePort &p = fake_port();
    int i = (int)((char *)session - p.handles);
    return (i >= 0 && i < 8) ? i : -1;
}

// Time-outs far below the real ones but generous for a loaded machine, for
// exchanges that are answered.
inline void answered_timing()
{
    snmp_timing().probe_retries = 1;
    snmp_timing().probe_timeout_us = 1000000;
    snmp_timing().work_retries = 1;
    snmp_timing().work_timeout_us = 1000000;
}

// Tests that open Boxes on a real agent over UDP, one at a time, with
// answered exchanges on short time-outs; the Box is freed and the timings
// restored after each test.
class AgentBoxTest : public ::testing::Test {
protected:
    explicit AgentBoxTest(UiWindow owner) : owner(owner) {}
    void SetUp() override
    {
        core_test_snmp_startup();
        set_snmp_port(nullptr);
        set_snmp_exchange_hook(nullptr);
        answered_timing();
        ui_records_clear();
    }
    void TearDown() override
    {
        free_box(box);
        box = nullptr;
        snmp_timing_defaults();
    }
    Box *open(const DeviceConfig &c)
    {
        free_box(box);
        box = AM_New_Box(owner, &c);
        return box;
    }
    UiWindow owner;
    Box *box = nullptr;
};
