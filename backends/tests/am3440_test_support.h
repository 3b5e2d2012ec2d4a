// Shared by the AM3440 backend tests: a Box for a model without an agent
// (sessions that only carry the host text), P-relative OID helpers, and a
// scripted device that answers GET, GETNEXT and SET from a table of objects
// through the exchange seam.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "backends/am3440/am3440.h"
#include "core/box.h"
#include "core/models.h"
#include "core/snmp_exchange.h"
#include "core/tests/snmp_test_support.h"
#include "tests/support/ui_recorder.h"

typedef std::vector<oid> Oid;

inline Oid am3440_p(uint32_t model_id) { return {1, 3, 6, 1, 4, 1, 823, model_id}; }

// P followed by the suffix, for the model of the test box.
inline Oid p_oid(std::initializer_list<oid> suffix, uint32_t model_id = 3448)
{
    Oid o = am3440_p(model_id);
    o.insert(o.end(), suffix.begin(), suffix.end());
    return o;
}

// A Box of an AM3440 model whose GET and SET sessions are distinct records
// that only name the host; requests go to the scripted exchange.
struct TestBox {
    netsnmp_session get_session_record;
    netsnmp_session set_session_record;
    Box *box;

    explicit TestBox(uint32_t model_id = 3448)
    {
        core_test_snmp_startup();
        memset(&get_session_record, 0, sizeof get_session_record);
        memset(&set_session_record, 0, sizeof set_session_record);
        get_session_record.peername = const_cast<char *>("127.0.0.1");
        set_session_record.peername = const_cast<char *>("127.0.0.1");
        box = static_cast<Box *>(calloc(1, sizeof(Box)));
        box->get_session = &get_session_record;
        box->set_session = &set_session_record;
        Oid p = am3440_p(model_id);
        for (size_t i = 0; i < p.size(); i++)
            box->oid[i] = p[i];
        box->oid_base_len = (int32_t)p.size();
        box->model = find_device_model(model_id);
        box->displayed_map = 1;
        box->active_map = 1;
        ui_records_clear();
    }
    ~TestBox()
    {
        free_cards(box);
        free(box);
        set_snmp_exchange_hook(nullptr);
    }
    TestBox(const TestBox &) = delete;
    TestBox &operator=(const TestBox &) = delete;
};

// A scripted device: objects in SNMP order; GET answers each requested
// object (noSuchName for the first missing one, as SNMPv1 does), GETNEXT the
// first object after each requested name, SET stores INTEGER values.
struct ScriptedDevice {
    std::map<Oid, long> objects;
    long set_errstat = 0;   // answer every SET with this error-status
    bool drop = false;      // no answer at all (timeout)

    int answer(netsnmp_pdu *request, netsnmp_pdu **response)
    {
        if (drop)
            return STAT_TIMEOUT;
        netsnmp_pdu *pdu = make_response();
        long index = 1;
        for (netsnmp_variable_list *v = request->variables; v; v = v->next_variable, index++) {
            Oid name(v->name, v->name + v->name_length);
            if (request->command == SNMP_MSG_SET) {
                if (set_errstat) {
                    pdu->errstat = set_errstat;
                    pdu->errindex = index;
                    break;
                }
                if (v->type == ASN_INTEGER)
                    objects[name] = *v->val.integer;
                add_integer(pdu, name, v->type == ASN_INTEGER ? *v->val.integer : 0);
            } else if (request->command == SNMP_MSG_GETNEXT) {
                auto it = objects.upper_bound(name);
                if (it == objects.end()) {
                    pdu->errstat = SNMP_ERR_NOSUCHNAME;
                    pdu->errindex = index;
                    break;
                }
                add_integer(pdu, it->first, it->second);
            } else {
                auto it = objects.find(name);
                if (it == objects.end()) {
                    pdu->errstat = SNMP_ERR_NOSUCHNAME;
                    pdu->errindex = index;
                    break;
                }
                add_integer(pdu, it->first, it->second);
            }
        }
        *response = pdu;
        return STAT_SUCCESS;
    }
};

inline void use_device(ScriptedDevice *device)
{
    use_scripted_exchange([device](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
        return device->answer(request, response);
    });
}

inline std::vector<SeenRequest> &seen_requests() { return exchange_script().seen; }

// The texts shown since the test box was made, as "kind: text".
inline std::vector<std::string> shown()
{
    std::vector<std::string> out;
    for (const UiRecord &r : ui_records())
        out.push_back(r.kind + ": " + r.text);
    return out;
}

inline std::vector<std::string> request_oids(const SeenRequest &r)
{
    std::vector<std::string> out;
    for (const SeenVar &v : r.vars)
        out.push_back(oid_text(v.name));
    return out;
}
