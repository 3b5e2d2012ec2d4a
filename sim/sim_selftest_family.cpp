// sim_selftest_family.cpp - a tiny family module that exercises every part of
// the family extension API (command group, generated table, busy state,
// silence, timers, whole-PDU hook).  Served only by profiles that say
// "family selftest"; the simulator's own tests use it, and it is the worked
// example for real family modules.
//
//   P.1.50.1.0, P.1.50.2.0  INTEGER rw  parameters a and b
//   P.1.50.3.0              INTEGER rw  command: 1 add, 2 busy a ms, 3 silent a ms,
//                                        4 result 99 after a ms; others wrongValue
//   P.1.50.4.0              INTEGER     result (1: a+b, and table row a.b = a*b)
//   P.1.50.5.0              INTEGER     state: 11 while busy, 2 otherwise
//   P.1.50.6.0              INTEGER     number of SET PDUs accepted
//   P.1.51.1.1.a.b          INTEGER rw  generated table, rows in index order
#include "sim/sim_family.h"

#include <map>

#include <net-snmp/library/snmp.h>

namespace {

struct SelftestState {
    std::map<SimOid, long> rows;  // index (a, b) -> value
    long long busy_until = 0;
    long set_pdus = 0;
};

SelftestState state;

SimOid obj(oid n)
{
    return sim_oid_cat(sim_p(), {1, 50, n, 0});
}

SimOid table_column()
{
    return sim_oid_cat(sim_p(), {1, 51, 1, 1});
}

int command_check(void *, const SimOid &, const SimValue &v)
{
    return v.integer >= 1 && v.integer <= 4 ? 0 : SNMP_ERR_WRONGVALUE;
}

void result_later(void *)
{
    sim_set_value(obj(4), sim_int(99));
}

// Runs once the whole PDU is stored, so a and b of the same SET are seen.
void command_after_set(void *, const SimOid &, const SimValue &v)
{
    long a = sim_get_int(obj(1), 0), b = sim_get_int(obj(2), 0);
    switch (v.integer) {
    case 1:
        sim_set_value(obj(4), sim_int(a + b));
        state.rows[SimOid{(oid)a, (oid)b}] = a * b;
        break;
    case 2:
        state.busy_until = sim_now_ms() + a;
        break;
    case 3:
        sim_go_silent((unsigned)a);
        break;
    case 4:
        sim_after_ms((unsigned)a, result_later, nullptr);
        break;
    }
}

const SimObjectHooks command_hooks = {nullptr, command_check, command_after_set};

int busy_read(void *, const SimOid &, SimValue *v)
{
    *v = sim_int(sim_now_ms() < state.busy_until ? 11 : 2);
    return SIM_OK;
}

const SimObjectHooks busy_hooks = {busy_read, nullptr, nullptr};

void count_set(void *, const std::vector<SimVarbind> &)
{
    sim_set_value(obj(6), sim_int(++state.set_pdus));
}

// --- the generated table -----------------------------------------------------

int row_of(const SimOid &o, SimOid *index)
{
    SimOid col = table_column();
    if (!sim_oid_has_prefix(o, col) || o.size() != col.size() + 2)
        return 1;
    *index = SimOid(o.begin() + (long)col.size(), o.end());
    return 0;
}

int table_get(void *, const SimOid &o, SimValue *out)
{
    SimOid index;
    if (row_of(o, &index))
        return SIM_NO_SUCH_OBJECT;
    auto it = state.rows.find(index);
    if (it == state.rows.end())
        return SIM_NO_SUCH_INSTANCE;
    *out = sim_int(it->second);
    return SIM_OK;
}

int table_get_next(void *, const SimOid &after, SimOid *next, SimValue *out)
{
    SimOid col = table_column();
    for (auto &row : state.rows) {
        SimOid o = sim_oid_cat(col, row.first);
        if (after < o) {
            *next = o;
            *out = sim_int(row.second);
            return SIM_OK;
        }
    }
    return 1;
}

int table_check(void *, const SimOid &o, const SimValue &v)
{
    SimOid index;
    if (row_of(o, &index) || !state.rows.count(index))
        return SNMP_ERR_NOCREATION;
    return v.type == SIM_INTEGER ? 0 : SNMP_ERR_WRONGTYPE;
}

void table_commit(void *, const SimOid &o, const SimValue &v)
{
    SimOid index;
    if (row_of(o, &index) == 0)
        state.rows[index] = v.integer;
}

const SimSubtreeOps table_ops = {table_get, table_get_next, table_check, table_commit, nullptr};

int selftest_build(const SimProfile &)
{
    sim_put_int(obj(1), 0, SIM_READ_WRITE);
    sim_put_int(obj(2), 0, SIM_READ_WRITE);
    sim_put_int(obj(3), 0, SIM_READ_WRITE);
    sim_put_int(obj(4), 0, SIM_READ_ONLY);
    sim_put_int(obj(5), 2, SIM_READ_ONLY);
    sim_put_int(obj(6), 0, SIM_READ_ONLY);
    sim_hook(obj(3), &command_hooks, nullptr);
    sim_hook(obj(5), &busy_hooks, nullptr);
    sim_on_set_done(count_set, nullptr);
    sim_register_subtree(sim_oid_cat(sim_p(), {1, 51}), &table_ops, nullptr);
    state.rows[SimOid{10, 1}] = 10;
    return 0;
}

const SimFamily selftest_family = {"selftest", selftest_build};
SIM_FAMILY(selftest_family);

}  // namespace
