// A recording SNMP agent for the card tests: it stands in for the exchange,
// answers GETs from a map of INTEGER objects, stores SETs into it, records
// every request's varbinds, and fails chosen requests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/box.h"
#include "core/models.h"
#include "core/snmp_exchange.h"

struct AgentVar {
    std::vector<oid> name;
    long value;
};

struct AgentRequest {
    int command;
    std::vector<AgentVar> vars;
};

struct FakeAgent {
    std::map<std::vector<oid>, long> objects;
    std::vector<AgentRequest> seen;
    int fail_request = 0;     // 1-based request answered with fail_status
    long fail_status = 5;     // error-status, or -2 for a timeout
    bool v1 = true;           // missing objects: noSuchName (v1) or noSuchObject varbinds (v3)
};

inline FakeAgent &fake_agent()
{
    static FakeAgent agent;
    return agent;
}

inline int fake_agent_exchange(void *session, netsnmp_pdu *request, netsnmp_pdu **response)
{
    FakeAgent &agent = fake_agent();
    AgentRequest seen{request->command, {}};
    for (netsnmp_variable_list *v = request->variables; v; v = v->next_variable)
        seen.vars.push_back({std::vector<oid>(v->name, v->name + v->name_length),
                             (v->type == ASN_INTEGER && v->val.integer) ? *v->val.integer : 0});
    agent.seen.push_back(seen);
    *response = nullptr;
    int number = static_cast<int>(agent.seen.size());
    if (number == agent.fail_request && agent.fail_status == -2) {
        snmp_free_pdu(request);
        return STAT_TIMEOUT;
    }
    netsnmp_pdu *answer = snmp_pdu_create(SNMP_MSG_RESPONSE);
    answer->errstat = 0;  // the library's default is -1
    answer->errindex = 0;
    if (number == agent.fail_request) {
        answer->errstat = agent.fail_status;
        answer->errindex = 1;
    }
    int index = 0;
    for (const AgentVar &var : seen.vars) {
        ++index;
        auto found = agent.objects.find(var.name);
        if (request->command == SNMP_MSG_SET && answer->errstat == 0)
            agent.objects[var.name] = var.value;
        if (request->command == SNMP_MSG_SET || found != agent.objects.end()) {
            long value = request->command == SNMP_MSG_SET ? var.value : found->second;
            snmp_pdu_add_variable(answer, var.name.data(), var.name.size(), ASN_INTEGER, &value, sizeof value);
        } else if (agent.v1) {
            if (answer->errstat == 0) {
                answer->errstat = SNMP_ERR_NOSUCHNAME;
                answer->errindex = index;
            }
            snmp_pdu_add_variable(answer, var.name.data(), var.name.size(), ASN_NULL, nullptr, 0);
        } else {
            snmp_pdu_add_variable(answer, var.name.data(), var.name.size(), SNMP_NOSUCHOBJECT, nullptr, 0);
        }
    }
    snmp_free_pdu(request);
    *response = answer;
    return STAT_SUCCESS;
}

inline const char *fake_agent_peername(void *) { return "127.0.0.1"; }
inline void *fake_agent_open(netsnmp_session *) { return nullptr; }
inline void fake_agent_close(void *) {}

// net-snmp reads no file of this user or machine and writes nothing.
inline void fake_agent_snmp_startup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    char dir_template[] = "/tmp/tarvo_cards_snmp_XXXXXX";
    const char *dir = mkdtemp(dir_template);
    ASSERT_NE(dir, nullptr);
    setenv("SNMPCONFPATH", dir, 1);
    setenv("SNMP_PERSISTENT_DIR", dir, 1);
    setenv("MIBS", "", 1);
    setenv("MIBDIRS", dir, 1);
    tarvo_snmp_startup();
}

// Installs a fresh agent and returns it.
inline FakeAgent &use_fake_agent()
{
    static const SnmpPort port = {fake_agent_open, fake_agent_close, fake_agent_peername};
    fake_agent_snmp_startup();
    fake_agent() = FakeAgent();
    set_snmp_port(&port);
    set_snmp_exchange_hook(fake_agent_exchange);
    return fake_agent();
}

inline void stop_fake_agent()
{
    set_snmp_exchange_hook(nullptr);
    set_snmp_port(nullptr);
}

// A box of the model with P = 1.3.6.1.4.1.823.<model> and the agent's session.
inline void fake_box(Box *box, uint32_t model_id)
{
    static char session;
    *box = Box();
    box->get_session = &session;
    box->set_session = &session;
    const unsigned long p[8] = {1, 3, 6, 1, 4, 1, 823, model_id};
    for (int i = 0; i < 8; ++i)
        box->oid[i] = p[i];
    box->oid_base_len = 8;
    box->model = find_device_model(model_id);
}

// P of a fake box followed by the suffix.
inline std::vector<oid> p_oid(uint32_t model_id, std::initializer_list<oid> suffix)
{
    std::vector<oid> name = {1, 3, 6, 1, 4, 1, 823, model_id};
    name.insert(name.end(), suffix.begin(), suffix.end());
    return name;
}

inline std::string oid_string(const std::vector<oid> &name)
{
    std::string s;
    for (size_t i = 0; i < name.size(); ++i)
        s += (i ? "." : "") + std::to_string(name[i]);
    return s;
}
