// o9505_sim_cards.cpp - the R9500I-VOD's own card objects: the XCU
// grouping P.1.2.1.{2,3,13}.0 (params xcu_g1, xcu_g2, xcu_g3; 2, 2, 1), and
// for every 8GESW card (codes 52..57) its mode P.13.1.1.2.s (attribute
// mode, 1), its VCG rows P.13.3.1.{3..6}.s.v for the mode's VCGs
// (attributes vcg_type 4, lcas 1, encap 1, profile 1; "vcg_types=5,3,1"
// sets the first VCGs' member types one by one) and its reset
// P.13.11.1.2.s. The member type, LCAS and encapsulation are writable and
// checked against their value sets (a member type change on a VCG with
// a mapped member is refused with inconsistentValue); the profile is
// read-only. The cards' path endpoints (P.13.12.1 rows: port = VCG,
// sub = member) are checked here for the path groups of o9400_sim.cpp.
#include "sim/o9505_sim_cards.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

namespace {

SimOid p(std::initializer_list<oid> tail) { return sim_oid_cat(sim_p(), tail); }

int vcg_count(long mode)
{
    switch (mode) {
    case 1: return 4;
    case 2: return 48;
    case 4: return 8;
    case 5: return 4;
    default: return 0;
    }
}

// A member type change on a VCG with mapped members is refused (ctx: slot << 8 | VCG).
int check_type(void *ctx, const SimOid &, const SimValue &v)
{
    if (v.integer < 1 || v.integer > 5)
        return SNMP_ERR_WRONGVALUE;
    const long k = (long)ctx;
    return o9400_sim_slot_port_mapped((int)(k >> 8), (int)(k & 0xff)) ? SNMP_ERR_INCONSISTENTVALUE : 0;
}
int check_lcas(void *, const SimOid &, const SimValue &v) { return v.integer == 1 || v.integer == 2 ? 0 : SNMP_ERR_WRONGVALUE; }
int check_encap(void *, const SimOid &, const SimValue &v)
{
    return v.integer == 1 || v.integer == 2 || v.integer == 4 ? 0 : SNMP_ERR_WRONGVALUE;
}
int check_reset(void *, const SimOid &, const SimValue &v) { return v.integer == 2 ? 0 : SNMP_ERR_WRONGVALUE; }
const SimObjectHooks type_hooks = {nullptr, check_type, nullptr};
const SimObjectHooks lcas_hooks = {nullptr, check_lcas, nullptr};
const SimObjectHooks encap_hooks = {nullptr, check_encap, nullptr};
const SimObjectHooks reset_hooks = {nullptr, check_reset, nullptr};

bool is_gesw8(const SimCard &c)
{
    static const char *const names[] = {"8GESW-NP8", "8GESW-NP16", "8GESW-PRTD16", "8GESW-NP2", "8GESW-NP4",
                                        "8GESW-PRTD4"};
    long code = strtol(c.type.c_str(), nullptr, 10);
    if (code >= 52 && code <= 57)
        return true;
    for (const char *n : names)
        if (strcasecmp(n, c.type.c_str()) == 0)
            return true;
    return false;
}

}  // namespace

int o9505_sim_build_cards(const SimProfile &profile)
{
    sim_put_int(p({1, 2, 1, 2, 0}), sim_profile_param_int("xcu_g1", 2), SIM_READ_ONLY);
    sim_put_int(p({1, 2, 1, 3, 0}), sim_profile_param_int("xcu_g2", 2), SIM_READ_ONLY);
    sim_put_int(p({1, 2, 1, 13, 0}), sim_profile_param_int("xcu_g3", 1), SIM_READ_ONLY);
    for (const SimCard &c : profile.cards) {
        if (!is_gesw8(c))
            continue;
        const oid s = (oid)c.slot;
        const long mode = sim_card_attr_int(c, "mode", 1);
        sim_put_int(p({13, 1, 1, 2, s}), mode, SIM_READ_ONLY);
        sim_put_int(p({13, 11, 1, 2, s}), 0, SIM_READ_WRITE);
        sim_hook(p({13, 11, 1, 2, s}), &reset_hooks, nullptr);
        const long type = sim_card_attr_int(c, "vcg_type", 4);
        const char *types = sim_card_attr(c, "vcg_types", "");
        const int count = vcg_count(mode);
        for (int v = 1; v <= count; v++) {
            long t = type;
            // The v-th number of vcg_types, when there is one.
            const char *at = types;
            for (int k = 1; at && *at && k < v; k++) {
                at = strchr(at, ',');
                if (at)
                    at++;
            }
            if (at && *at)
                t = strtol(at, nullptr, 10);
            sim_put_int(p({13, 3, 1, 3, s, (oid)v}), t, SIM_READ_WRITE);
            sim_hook(p({13, 3, 1, 3, s, (oid)v}), &type_hooks, (void *)(long)(s << 8 | (oid)v));
            sim_put_int(p({13, 3, 1, 4, s, (oid)v}), sim_card_attr_int(c, "lcas", 1), SIM_READ_WRITE);
            sim_hook(p({13, 3, 1, 4, s, (oid)v}), &lcas_hooks, nullptr);
            sim_put_int(p({13, 3, 1, 5, s, (oid)v}), sim_card_attr_int(c, "encap", 1), SIM_READ_WRITE);
            sim_hook(p({13, 3, 1, 5, s, (oid)v}), &encap_hooks, nullptr);
            sim_put_int(p({13, 3, 1, 6, s, (oid)v}), sim_card_attr_int(c, "profile", 1), SIM_READ_ONLY);
        }
    }
    return 0;
}

int o9505_sim_gesw8_check(int s, int code, int port, int sub, int aug, int au, int ch, int type)
{
    enum { NA = 100, R_RANGE = 3, R_GRANULARITY = 9 };
    const long mode = sim_get_int(p({13, 1, 1, 2, (oid)s}), 0);
    if (port < 1 || port > vcg_count(mode) || aug != NA || au != NA || ch != NA)
        return R_RANGE;
    const long member = sim_get_int(p({13, 3, 1, 3, (oid)s, (oid)port}), 0);
    // a members of type 5, b of types 1 and 2, 63 of types 3 and 4.
    const int a = code == 52 ? 8 : code == 53 || code == 54 ? 16 : code == 56 || code == 57 ? 4 : 2;
    const int n = member == 5 ? a : member == 1 || member == 2 ? 3 * a : member == 3 || member == 4 ? 63 : 0;
    if (sub < 1 || sub > n)
        return R_RANGE;
    return type == member + 1 ? 0 : R_GRANULARITY;
}
