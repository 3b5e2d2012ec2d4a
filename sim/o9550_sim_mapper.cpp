// o9550_sim_mapper.cpp - the O9550R agent's E1/T1 mapper and controller
// objects: the mapper setup P.1.3.1.1.{2,3,4}.1 (a type change drops every
// map and resets the frame setups), the per-port frame setup
// P.1.3.3.1.{3,4,5,11}.v.p, the copy group P.1.3.2.{1..7}.0, the CC4A
// granularity rows P.1.2.6.1.{4..7}.s.p.a, and the few card objects the
// scan and the builders read (sDTE interface P.50.1.1.6.s, LS-Optical port
// count P.31.6.1.5.s). Called by the family module (o9550_sim.cpp) after
// the card table is in the store. Choices: sim/README.md.
#include "sim/o9550_sim.h"
#include "sim/sim_family.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/library/snmp.h>

#include <cstdio>
#include <string>

namespace {

SimOid p(std::initializer_list<oid> tail) { return sim_oid_cat(sim_p(), tail); }
long obj(std::initializer_list<oid> tail, long fallback) { return sim_get_int(p(tail), fallback); }

const int VIRTUAL_SLOTS = 12;
const int MAX_PORTS = 28;

long mapper_type() { return obj({1, 3, 1, 1, 2, 1}, 1); }

bool frame_valid(long type, long frame)
{
    return type == 2 ? frame == 11 || frame == 12 || frame == 15 : frame >= 1 && frame <= 5;
}

// Frame setups of every port to the type's defaults (E1 CRC-ON, T1 ESF).
void reset_frames(long type)
{
    for (oid v = 1; v <= VIRTUAL_SLOTS; v++)
        for (oid port = 1; port <= MAX_PORTS; port++) {
            sim_set_value(p({1, 3, 3, 1, 3, v, port}), sim_int(type == 2 ? 11 : 1));
            sim_set_value(p({1, 3, 3, 1, 4, v, port}), sim_int(1));
            sim_set_value(p({1, 3, 3, 1, 5, v, port}), sim_int(1));
        }
}

int type_check(void *, const SimOid &, const SimValue &v) { return v.integer == 1 || v.integer == 2 ? 0 : SNMP_ERR_WRONGVALUE; }
void type_after(void *, const SimOid &, const SimValue &v)
{
    // Changing the mapper type clears all maps.
    o9550_sim_clear_all_maps();
    reset_frames(v.integer);
}
const SimObjectHooks type_hooks = {nullptr, type_check, type_after};
int oos_check(void *, const SimOid &, const SimValue &v) { return v.integer >= 1 && v.integer <= 16 ? 0 : SNMP_ERR_WRONGVALUE; }
const SimObjectHooks oos_hooks = {nullptr, oos_check, nullptr};
int idle_check(void *, const SimOid &, const SimValue &v) { return v.integer >= 0 && v.integer <= 255 ? 0 : SNMP_ERR_WRONGVALUE; }
const SimObjectHooks idle_hooks = {nullptr, idle_check, nullptr};

int frame_check(void *, const SimOid &, const SimValue &v) { return frame_valid(mapper_type(), v.integer) ? 0 : SNMP_ERR_WRONGVALUE; }
const SimObjectHooks frame_hooks = {nullptr, frame_check, nullptr};
int fdl_check(void *, const SimOid &, const SimValue &v)
{
    const bool ok = mapper_type() == 2 ? v.integer == 1 || v.integer == 11 : v.integer >= 1 && v.integer <= 6;
    return ok ? 0 : SNMP_ERR_WRONGVALUE;
}
const SimObjectHooks fdl_hooks = {nullptr, fdl_check, nullptr};

long copy_col(oid c) { return obj({1, 3, 2, c, 0}, 0); }
void copy_one(long v, long port, long to_v, long to_port)
{
    for (oid c : {3, 4, 5})
        sim_set_value(p({1, 3, 3, 1, c, (oid)to_v, (oid)to_port}), sim_int(obj({1, 3, 3, 1, c, (oid)v, (oid)port}, 1)));
}
int copy_check(void *, const SimOid &, const SimValue &v) { return v.integer >= 1 && v.integer <= 3 ? 0 : SNMP_ERR_WRONGVALUE; }
void copy_after(void *, const SimOid &, const SimValue &v)
{
    const long ports = mapper_type() == 2 ? 28 : 21;
    const long sv = copy_col(1), sp = copy_col(2);
    if (sv < 1 || sv > VIRTUAL_SLOTS || sp < 1 || sp > ports)
        return;
    if (v.integer == 1) {
        for (long q = copy_col(4); q >= 1 && q <= copy_col(6) && q <= ports; q++)
            copy_one(sv, sp, sv, q);
    } else if (v.integer == 2) {
        for (long k = copy_col(3); k >= 1 && k <= copy_col(5) && k <= VIRTUAL_SLOTS; k++)
            copy_one(sv, sp, k, sp);
    } else {
        for (long k = 1; k <= VIRTUAL_SLOTS; k++)
            for (long q = 1; q <= ports; q++)
                copy_one(sv, sp, k, q);
    }
}
const SimObjectHooks copy_hooks = {nullptr, copy_check, copy_after};

int ho_check(void *, const SimOid &, const SimValue &v) { return v.integer >= 2 && v.integer <= 4 ? 0 : SNMP_ERR_WRONGVALUE; }
const SimObjectHooks ho_hooks = {nullptr, ho_check, nullptr};
int lo_check(void *, const SimOid &, const SimValue &v) { return v.integer >= 2 && v.integer <= 6 ? 0 : SNMP_ERR_WRONGVALUE; }
const SimObjectHooks lo_hooks = {nullptr, lo_check, nullptr};

int build(const SimProfile &profile)
{
    const long type = sim_profile_param_int("mapper_type", 1);
    sim_put_int(p({1, 3, 1, 1, 2, 1}), type, SIM_READ_WRITE);
    sim_hook(p({1, 3, 1, 1, 2, 1}), &type_hooks, nullptr);
    sim_put_int(p({1, 3, 1, 1, 3, 1}), sim_profile_param_int("mapper_oos", 1), SIM_READ_WRITE);
    sim_hook(p({1, 3, 1, 1, 3, 1}), &oos_hooks, nullptr);
    sim_put_int(p({1, 3, 1, 1, 4, 1}), sim_profile_param_int("mapper_idle", 0x7f), SIM_READ_WRITE);
    sim_hook(p({1, 3, 1, 1, 4, 1}), &idle_hooks, nullptr);
    for (oid v = 1; v <= VIRTUAL_SLOTS; v++)
        for (oid port = 1; port <= MAX_PORTS; port++) {
            sim_put_int(p({1, 3, 3, 1, 3, v, port}), 0, SIM_READ_WRITE);
            sim_hook(p({1, 3, 3, 1, 3, v, port}), &frame_hooks, nullptr);
            sim_put_int(p({1, 3, 3, 1, 4, v, port}), 0, SIM_READ_WRITE);
            sim_hook(p({1, 3, 3, 1, 4, v, port}), &fdl_hooks, nullptr);
            sim_put_int(p({1, 3, 3, 1, 5, v, port}), 0, SIM_READ_WRITE);
            sim_put_int(p({1, 3, 3, 1, 11, v, port}), 0, SIM_READ_ONLY);
        }
    reset_frames(type);
    // "frame=V.P:T,..." sets chosen ports' frame types.
    const char *frames = sim_profile_param("mapper_frames", "");
    for (const char *s = frames; s && *s;) {
        unsigned v = 0, port = 0;
        long t = 0;
        int used = 0;
        if (sscanf(s, "%u.%u:%ld%n", &v, &port, &t, &used) != 3 || v < 1 || v > 12 || port < 1 || port > 28)
            return sim_profile_error(0, "bad mapper_frames \"%s\"", frames);
        sim_set_value(p({1, 3, 3, 1, 3, v, port}), sim_int(t));
        s += used;
        if (*s == ',')
            s++;
    }
    for (oid c = 1; c <= 6; c++)
        sim_put_int(p({1, 3, 2, c, 0}), 0, SIM_READ_WRITE);
    sim_put_int(p({1, 3, 2, 7, 0}), 1, SIM_READ_WRITE);
    sim_hook(p({1, 3, 2, 7, 0}), &copy_hooks, nullptr);

    // CC4A granularity rows, only when the profile asks for them (AUGs 1..4
    // of ports 1 and 2 of each controller); without them every AUG probe
    // answers noSuchName and the tests add the rows they need as objects.
    int ho = 4, lo[3] = {5, 5, 5};
    const char *granularity = sim_profile_param("cc4a_granularity", nullptr);
    if (granularity && sscanf(granularity, "%d:%d:%d:%d", &ho, &lo[0], &lo[1], &lo[2]) != 4)
        return sim_profile_error(0, "bad cc4a_granularity \"%s\"", granularity);
    for (oid s = 1; s <= 2 && granularity; s++) {
        if (!obj({1, 7, 1, s == 1 ? 1u : 4u, 0}, 0))
            continue;
        for (oid port = 1; port <= 2; port++)
            for (oid a = 1; a <= 4; a++) {
                sim_put_int(p({1, 2, 6, 1, 4, s, port, a}), ho, SIM_READ_WRITE);
                sim_hook(p({1, 2, 6, 1, 4, s, port, a}), &ho_hooks, nullptr);
                for (oid u = 0; u < 3; u++) {
                    sim_put_int(p({1, 2, 6, 1, 5 + u, s, port, a}), ho == 2 ? 6 : lo[u], SIM_READ_WRITE);
                    sim_hook(p({1, 2, 6, 1, 5 + u, s, port, a}), &lo_hooks, nullptr);
                }
            }
    }

    // Card objects the scan and the builders read.
    for (oid s = 1; s <= 16; s++) {
        const long code = obj({1, 7, 2, 1, 3, s}, 1);
        if (code == 50)
            sim_put_int(p({50, 1, 1, 6, s}), 1, SIM_READ_ONLY);  // V.35
        if (code == 38)
            sim_put_int(p({31, 6, 1, 5, s}), 4, SIM_READ_ONLY);
    }
    (void)profile;
    return 0;
}

}  // namespace

int o9550_sim_build_mapper(const SimProfile &profile) { return build(profile); }
