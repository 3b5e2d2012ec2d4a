// am3440_sim_map.cpp - the AM3440's four DS0 maps in tarvo-sim: the map
// command group P.1.8.4.c.0 with its result column, the cross-connect table
// P.1.8.3.1.c.m.s.p.t answered from the maps in GETNEXT order (an index
// s.254.x read as s.1.x), clearing a map and the active map.
#include "sim/am3440_sim.h"

#include <algorithm>
#include <climits>

#include <stdlib.h>

#include <vector>

namespace {

// Result codes of the command group.
enum {
    RESULT_DONE = 2,
    RESULT_PROGRAMMING = 8,
    RESULT_TOTAL = 10,
    RESULT_NOT_IDLE = 11,
    RESULT_TARGET_RANGE = 12,
    RESULT_SOURCE_RANGE = 13,
    RESULT_CONFLICT = 16,
    RESULT_INBAND = 21,
    RESULT_TARGET_PORT = 28,
    RESULT_SOURCE_PORT = 29,
};

const int PORT_NONE = 254;  // how the program addresses cards without a port level

SimOid p(std::initializer_list<oid> tail) { return sim_oid_cat(sim_p(), tail); }

Am3440SimState &st() { return am3440_sim(); }

int two_way() { return sim_get_int(p({1, 8, 7, 0}), 1) != 2; }

// The timeslot byte of a whole port: 1, except on a 6UDTEA in V.110 mode,
// whose six ports carry their own number there.
int whole_port_ts(int slot, int port)
{
    const int UDTEA6 = 61, V110 = 1;
    if (st().cards[slot]->code == UDTEA6 && sim_get_int(p({61, 1, 1, 2, (oid)slot}), 0) == V110)
        return port;
    return 1;
}

// The endpoints of a run of count from (slot, port, ts) on its card, keyed
// as the device keeps them, and the addresses as written (the peers other
// rows report). 0, or the failure for this side: 1 port, 2 range.
int run_endpoints(int slot, int port, int ts, int count, std::vector<Am3440Endpoint> *keys,
                  std::vector<Am3440Endpoint> *written)
{
    if (slot < 1 || slot >= AM3440_SIM_SLOTS || !st().cards[slot])
        return 1;
    const Am3440SimCardType *c = st().cards[slot];
    switch (c->shape) {
    case AM3440_SHAPE_TIMESLOTS:
        if (port != PORT_NONE && port != 1)
            return 1;
        break;
    case AM3440_SHAPE_PORT_TS:
    case AM3440_SHAPE_PORTS:
        if (port < c->first_port || port > c->last_port)
            return 1;
        break;
    default:
        return 1;
    }
    for (int i = 0; i < count; i++) {
        int kp = port, kt = ts + i;
        if (c->shape == AM3440_SHAPE_PORTS) {
            kp = port + i;
            if (kp > c->last_port || ts != whole_port_ts(slot, port))
                return 2;
            kt = whole_port_ts(slot, kp);
        } else if (kt < c->first_ts || kt > c->last_ts) {
            return 2;
        }
        written->push_back(Am3440Endpoint(slot, kp, kt));
        keys->push_back(Am3440Endpoint(slot, c->shape == AM3440_SHAPE_TIMESLOTS ? 1 : kp, kt));
    }
    return 0;
}

Am3440Endpoint key_of(int slot, int port, int ts)
{
    return Am3440Endpoint(slot, port == PORT_NONE ? 1 : port, ts);
}

// --- Command group ------------------------------------------------------------------

SimOid group(oid c) { return p({1, 8, 4, c, 0}); }

int map_number_check(void *, const SimOid &, const SimValue &v)
{
    return v.integer >= 1 && v.integer <= AM3440_SIM_MAPS ? 0 : SNMP_ERR_WRONGVALUE;
}
const SimObjectHooks map_number_hooks = {nullptr, map_number_check, nullptr};

int command_check(void *, const SimOid &, const SimValue &v)
{
    return v.integer == 1 || v.integer == 3 ? 0 : SNMP_ERR_WRONGVALUE;
}

void command_after(void *, const SimOid &, const SimValue &v)
{
    auto col = [](oid c) { return (int)sim_get_int(group(c), 0); };
    int result;
    if (v.integer == 3)
        result = am3440_sim_map(col(1), col(2), col(3), col(4), col(5), col(6), col(7), col(8), col(9));
    else
        result = am3440_sim_unmap(col(1), col(2), col(3), col(4), col(5));
    sim_set_value(group(11), sim_int(result));
}
const SimObjectHooks command_hooks = {nullptr, command_check, command_after};

// --- Cross-connect table --------------------------------------------------------------

SimOid xc_root() { return p({1, 8, 3, 1}); }
const int XC_FIRST_COLUMN = 5, XC_LAST_COLUMN = 8;

long row_value(const Am3440XcRow &r, int column)
{
    switch (column) {
    case 5: return r.kind;
    case 6: return r.peer_slot;
    case 7: return r.peer_port;
    default: return r.peer_ts;
    }
}

SimOid row_oid(int column, int m, const Am3440Endpoint &k)
{
    return sim_oid_cat(xc_root(),
                       {(oid)column, (oid)m, (oid)std::get<0>(k), (oid)std::get<1>(k), (oid)std::get<2>(k)});
}

int xc_get(void *, const SimOid &o, SimValue *out)
{
    size_t n = xc_root().size();
    if (o.size() != n + 5)
        return SIM_NO_SUCH_OBJECT;
    int column = (int)o[n], m = (int)o[n + 1];
    if (column < XC_FIRST_COLUMN || column > XC_LAST_COLUMN || m < 1 || m > AM3440_SIM_MAPS)
        return SIM_NO_SUCH_OBJECT;
    auto it = st().maps[m].find(Am3440Endpoint((int)o[n + 2], (int)o[n + 3], (int)o[n + 4]));
    if (it == st().maps[m].end())
        return SIM_NO_SUCH_INSTANCE;
    *out = sim_int(row_value(it->second, column));
    return SIM_OK;
}

// The first row of one map whose name under base (root.column.m) comes
// after `after`, by the map's own order (slot, port, timeslot: the order of
// the names), without looking at the rows before it.
Am3440Map::const_iterator first_row_after(const Am3440Map &rows, const SimOid &base, const SimOid &after)
{
    const size_t n = base.size();
    const SimOid head(after.begin(), after.begin() + (long)std::min(after.size(), n));
    const int c = sim_oid_compare(head, base);
    if (c > 0)
        return rows.end();  // the whole map lies before `after`
    if (c < 0 || after.size() == n)
        return rows.begin();
    // An index part beyond any slot, port or timeslot sorts after them all.
    int key[3] = {INT_MIN, INT_MIN, INT_MIN};
    const size_t parts = std::min(after.size() - n, (size_t)3);
    for (size_t i = 0; i < parts; i++)
        key[i] = after[n + i] > (oid)INT_MAX ? INT_MAX : (int)after[n + i];
    const Am3440Endpoint k(key[0], key[1], key[2]);
    // With all three parts (and any more) the row named `after` itself is
    // not after it; with fewer, every row below the named prefix is.
    return parts == 3 ? rows.upper_bound(k) : rows.lower_bound(k);
}

int xc_get_next(void *, const SimOid &after_in, SimOid *next, SimValue *out)
{
    SimOid after = after_in;
    size_t n = xc_root().size();
    // The device reads port 254 (no port level) as the port 1 its rows are
    // kept at, so a GETNEXT from s.254.x answers the row after s.1.x.
    if (!st().strict_254 && sim_oid_has_prefix(after, xc_root()) && after.size() >= n + 4 &&
        after[n + 3] == (oid)PORT_NONE)
        after[n + 3] = 1;
    for (int column = XC_FIRST_COLUMN; column <= XC_LAST_COLUMN; column++) {
        for (int m = 1; m <= AM3440_SIM_MAPS; m++) {
            const Am3440Map &rows = st().maps[m];
            auto it = first_row_after(rows, sim_oid_cat(xc_root(), {(oid)column, (oid)m}), after);
            if (it != rows.end()) {
                *next = row_oid(column, m, it->first);
                *out = sim_int(row_value(it->second, column));
                return SIM_OK;
            }
        }
    }
    return 1;
}
const SimSubtreeOps xc_ops = {xc_get, xc_get_next, nullptr, nullptr, nullptr};

// --- Clear and activate -----------------------------------------------------------------

void clear_after(void *, const SimOid &, const SimValue &v) { st().maps[v.integer].clear(); }
const SimObjectHooks clear_hooks = {nullptr, map_number_check, clear_after};
const SimObjectHooks active_hooks = {nullptr, map_number_check, nullptr};

// "xc MAP DST_SLOT DST_PORT DST_TS SRC_SLOT SRC_PORT SRC_TS KIND [COUNT]": a
// cross-connect the device already holds, made as a map command would.
int apply_xc_line(const SimProfileLine &l)
{
    if (l.words.size() < 8 || l.words.size() > 9)
        return sim_profile_error(l.line, "xc needs: MAP DST_SLOT DST_PORT DST_TS SRC_SLOT SRC_PORT SRC_TS KIND [COUNT]");
    int w[9];
    for (size_t i = 0; i < l.words.size(); i++)
        w[i] = atoi(l.words[i].c_str());
    int count = l.words.size() == 9 ? w[8] : 1;
    int result = am3440_sim_map(w[0], w[1], w[2], w[3], count, w[7], w[4], w[5], w[6]);
    if (result != RESULT_DONE)
        return sim_profile_error(l.line, "the device refuses this cross-connect (result %d)", result);
    return 0;
}

}  // namespace

int am3440_sim_map(int m, int dst_slot, int dst_port, int dst_ts, int count, int kind, int src_slot,
                   int src_port, int src_ts)
{
    if (m < 1 || m > AM3440_SIM_MAPS || count < 1)
        return RESULT_TOTAL;
    if (am3440_sim_busy())
        return RESULT_PROGRAMMING;
    if (count > 1 && (dst_slot == AM3440_SIM_IB_SLOT || src_slot == AM3440_SIM_IB_SLOT))
        return RESULT_INBAND;
    std::vector<Am3440Endpoint> dst, dst_written, src, src_written;
    int r = run_endpoints(dst_slot, dst_port, dst_ts, count, &dst, &dst_written);
    if (r)
        return r == 1 ? RESULT_TARGET_PORT : RESULT_TARGET_RANGE;
    r = run_endpoints(src_slot, src_port, src_ts, count, &src, &src_written);
    if (r)
        return r == 1 ? RESULT_SOURCE_PORT : RESULT_SOURCE_RANGE;
    Am3440Map &map = st().maps[m];
    const bool both = two_way();
    for (int i = 0; i < count; i++) {
        for (int j = 0; j < count; j++)
            if (dst[i] == src[j])
                return RESULT_CONFLICT;
        if (map.count(dst[i]) || (both && map.count(src[i])))
            return RESULT_NOT_IDLE;
    }
    for (int i = 0; i < count; i++) {
        const Am3440Endpoint &s = src_written[i], &d = dst_written[i];
        map[dst[i]] = Am3440XcRow{kind, std::get<0>(s), std::get<1>(s), std::get<2>(s)};
        if (both)
            map[src[i]] = Am3440XcRow{kind, std::get<0>(d), std::get<1>(d), std::get<2>(d)};
    }
    return RESULT_DONE;
}

int am3440_sim_unmap(int m, int slot, int port, int ts, int count)
{
    if (m < 1 || m > AM3440_SIM_MAPS || count < 1)
        return RESULT_TOTAL;
    if (am3440_sim_busy())
        return RESULT_PROGRAMMING;
    std::vector<Am3440Endpoint> keys, written;
    int r = run_endpoints(slot, port, ts, count, &keys, &written);
    if (r)
        return r == 1 ? RESULT_TARGET_PORT : RESULT_TARGET_RANGE;
    Am3440Map &map = st().maps[m];
    const bool both = two_way();
    for (const Am3440Endpoint &k : keys) {
        auto it = map.find(k);
        if (it == map.end())
            continue;
        Am3440Endpoint peer = key_of(it->second.peer_slot, it->second.peer_port, it->second.peer_ts);
        map.erase(it);
        if (!both)
            continue;
        // The other end of a two-way cross-connect goes with it when it points back here.
        auto back = map.find(peer);
        if (back != map.end() &&
            key_of(back->second.peer_slot, back->second.peer_port, back->second.peer_ts) == k)
            map.erase(back);
    }
    return RESULT_DONE;
}

int am3440_sim_build_maps(const SimProfile &profile)
{
    for (oid c = 1; c <= 10; c++) {
        sim_put_int(group(c), c == 1 ? 1 : 0, SIM_READ_WRITE);
    }
    sim_hook(group(1), &map_number_hooks, nullptr);
    sim_hook(group(10), &command_hooks, nullptr);
    sim_put_int(group(11), RESULT_DONE, SIM_READ_ONLY);

    sim_register_subtree(xc_root(), &xc_ops, nullptr);
    sim_subtree_allow_alias(xc_root());

    sim_put_int(p({1, 8, 5, 5, 0}), 1, SIM_READ_WRITE);
    sim_hook(p({1, 8, 5, 5, 0}), &clear_hooks, nullptr);
    sim_put_int(p({1, 8, 1, 0}), sim_profile_param_int("active_map", 1), SIM_READ_WRITE);
    sim_hook(p({1, 8, 1, 0}), &active_hooks, nullptr);

    for (const SimProfileLine &l : profile.extra) {
        if (l.keyword != "xc")
            continue;
        if (apply_xc_line(l))
            return 1;
    }
    // What the device holds at start is also what a retrieve brings back.
    for (int m = 1; m <= AM3440_SIM_MAPS; m++)
        st().backup[m] = st().maps[m];
    return 0;
}
