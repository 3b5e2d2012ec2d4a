// o9550_sim.cpp - the O9550R, O9550R-C and O9550R-D agent (family word
// "o9550"): the card table P.1.7.2.1, the controller and power scalars, the
// controller option words, the map number, store, clear and activate, the
// DS0 map group P.1.5.2.2 with its sparse table P.1.5.2.3.1, the path,
// clear and SNCP groups P.1.5.1.{1,2,4} with the path table P.1.5.1.3.1,
// the SSH switch, the system reset and the transfer group P.1.11. The
// mapper and CC4A granularity come from o9550_sim_mapper.cpp, the card
// modules' objects from o9550_sim_cards.cpp. Choices: sim/README.md.
#include "sim/o9550_sim.h"
#include "sim/sim_family.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/library/snmp.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Models the device as scalars in the simulator's store, with hooks that act on writes and
// cross-connect state kept in file-level maps. A client fills a group's parameter columns first
// and writes its command column last; the after hook then reads the parameters back from the
// store, edits ds0_maps or path_maps and posts a result code. The two connection tables are
// generated from those maps when read. o9550_sim_build clears state left by a previous build,
// creates the family's objects, then runs the mapper builder and, when this pointer is set, the
// card builder.
int (*o9550_sim_build_cards)(const SimProfile &profile) = nullptr;

namespace {

// Maps are numbered from 1, as on the wire, so the arrays are sized MAPS + 1 and element 0 never
// receives a connection.
const int MAPS = 2;
// Fills a path component that does not apply. path_step skips such components and path_check
// decides where they are allowed.
const int NA = 100;
const int NO_PORT = 254;
const int IB_SLOT = 17;

SimOid p(std::initializer_list<oid> tail) { return sim_oid_cat(sim_p(), tail); }
long obj(std::initializer_list<oid> tail, long fallback) { return sim_get_int(p(tail), fallback); }

// --- Card catalogue -------------------------------------------------------------

struct CardWord {
    const char *name;
    int code;
    int port_level;  // a run of N steps the port (voice and data port cards)
};
// The row with a null name ends every scan, so it must stay last. Code 1 has to remain the empty
// card, because slot_code is compared with 1 to detect an empty slot.
const CardWord catalogue[] = {
    {"empty", 1, 0},     {"FE1", 2, 0},       {"FT1", 3, 0},        {"V.35", 4, 0},      {"X.50", 5, 1},
    {"E&M", 8, 1},       {"FXS", 11, 1},      {"FXO", 12, 1},       {"Magneto", 16, 1},  {"Q-E1", 21, 0},
    {"Q-T1", 22, 0},     {"V.35-A", 25, 0},   {"X.21-A", 26, 0},    {"V.36-A", 27, 0},   {"G.703", 28, 1},
    {"mQ-E1", 29, 0},    {"GSHDSL-2", 31, 0}, {"GSHDSL-4", 32, 0},  {"Dry-Contact", 34, 0}, {"FOM", 35, 0},
    {"RTR-A", 36, 0},    {"EIA530-A", 37, 0}, {"LS-Optical", 38, 0}, {"8RT-B", 40, 0},   {"RS232-8", 42, 1},
    {"qFXO", 43, 1},     {"qFXS", 44, 1},     {"q2wE&M", 45, 1},    {"q4wE&M", 46, 1},   {"Conference", 47, 0},
    {"Tri-E1", 48, 0},   {"sDTE", 50, 0},     {"TDMoE", 51, 0},     {"8DBRA", 52, 0},    {"ECA", 56, 0},
    {"ABRA", 58, 0},     {"6UDTEA", 61, 0},   {nullptr, 0, 0},
};

// Accepts a card name in any letter case or its decimal code, so "g.703" and "28" find the same
// row. Names are tried first, which lets names that begin with a digit work; a number must fill
// the whole word, so "28x" gives null.
const CardWord *card_word(const std::string &w)
{
    for (const CardWord *r = catalogue; r->name; r++)
        if (strcasecmp(r->name, w.c_str()) == 0)
            return r;
    char *end = nullptr;
    long code = strtol(w.c_str(), &end, 10);
    if (end && !*end && !w.empty())
        for (const CardWord *r = catalogue; r->name; r++)
            if (r->code == code)
                return r;
    return nullptr;
}

int slot_count = 16;
int slot_code[17];       // installed code by slot (1 empty)
// Comes from the catalogue row of the card word, so a "code" attribute that overrides the
// installed code does not change how runs step.
int slot_port_level[17];

// Read from the store on each call, so a SET of the mapper type changes port counts and frame
// defaults at once. The fallback 1 applies while the object does not exist.
int mapper_type() { return (int)obj({1, 3, 1, 1, 2, 1}, 1); }
int mapper_ports() { return mapper_type() == 2 ? 28 : 21; }

// --- DS0 side -------------------------------------------------------------------

typedef std::array<int, 3> Ds0Addr;  // slot, port, timeslot
// One direction of a connection, stored under the receiving endpoint, with peer as its source. A
// two-way connection is two rows that name each other.
struct Ds0Row {
    int kind;
    Ds0Addr peer;
};
// The endpoint is the key, so it can hold at most one incoming connection per map. The backup is
// what store writes and activate restores.
std::map<Ds0Addr, Ds0Row> ds0_maps[MAPS + 1], ds0_backup[MAPS + 1];

// Codes for result column 12. Success is 2 here but 1 in the path groups, so the two sets must not
// be mixed.
enum { D_DONE = 2, D_NOT_IDLE = 11, D_TARGET_RANGE = 12, D_SOURCE_RANGE = 13, D_IN_BAND_ONE = 21,
       D_TARGET_PORT = 28, D_SOURCE_PORT = 29 };

// 0 when the endpoint exists; 1 no such port; 2 timeslot out of range.
int ds0_check(const Ds0Addr &a)
{
    const int s = a[0], port = a[1], ts = a[2];
    // Slot 17 must be recognised before the I/O card test below, because slot_code has no element
    // 17. Its only port value is 254, with timeslots 1..31.
    if (s == IB_SLOT)
        return port != NO_PORT ? 1 : ts < 1 || ts > 31 ? 2 : 0;
    // Slots 18..29 are the mapper's virtual slots 1..12, which is why the frame lookup uses s -
    // 17: slot 20, port 3 reads the frame setup of virtual slot 3, port 3.
    if (s >= 18 && s <= 29) {
        if (mapper_type() != 1 && mapper_type() != 2)
            return 1;
        if (port < 1 || port > mapper_ports())
            return 1;
        long frame = obj({1, 3, 3, 1, 3, (oid)(s - 17), (oid)port}, mapper_type() == 2 ? 11 : 1);
        // The frame type sets the timeslot range: frame 1 gives 1..31, frame 5 gives 0..31, frame
        // 11 gives 1..24 and frame 15 gives 0..24.
        int first = frame == 5 || frame == 15 ? 0 : 1, last = frame < 10 ? 31 : 24;
        return ts < first || ts > last ? 2 : 0;
    }
    // The bounds are tested first so that slot_code is indexed only by 1..slot_count.
    if (s < 1 || s > slot_count || slot_code[s] == 1)
        return 1;
    if (!(port == NO_PORT || (port >= 1 && port <= 64)))
        return 1;
    return ts < 0 || ts > 31 ? 2 : 0;
}

// Returns the i-th endpoint of a run. With i = 2, {3, 1, 0} becomes {3, 3, 0} on a port-level card
// and {3, 1, 2} on others. Mapper and in-band slots lie outside slot_port_level and step the
// timeslot. Nothing wraps; ds0_check refuses a run that leaves the range.
Ds0Addr ds0_step(Ds0Addr a, int i)
{
    if (a[0] >= 1 && a[0] <= 16 && slot_port_level[a[0]])
        a[1] += i;
    else
        a[2] += i;
    return a;
}

long ds0_col(oid c) { return obj({1, 5, 2, 2, c, 0}, 0); }

// Runs the command from the stored columns: 3 connects, 1 disconnects. The whole run is validated
// before the map is touched, so a refused command changes nothing.
int ds0_execute()
{
    const long forced = sim_profile_param_int("ds0_result", 0);
    // A nonzero ds0_result in the profile becomes the answer without any check or map change.
    if (forced)
        return (int)forced;
    const int m = (int)ds0_col(1), two_way = ds0_col(2) == 1, count = (int)ds0_col(6), command = (int)ds0_col(11);
    if (m < 1 || m > MAPS || count < 1)
        return D_TARGET_RANGE;
    const Ds0Addr dst0 = {(int)ds0_col(3), (int)ds0_col(4), (int)ds0_col(5)};
    const Ds0Addr src0 = {(int)ds0_col(8), (int)ds0_col(9), (int)ds0_col(10)};
    std::vector<Ds0Addr> dst, src;
    for (int i = 0; i < count; i++) {
        Ds0Addr d = ds0_step(dst0, i);
        int r = ds0_check(d);
        if (r)
            return r == 1 ? D_TARGET_PORT : D_TARGET_RANGE;
        dst.push_back(d);
        // Sources matter only when connecting; a disconnect ignores columns 8..10. At each step
        // the target is checked before the source, so the first bad endpoint in that order decides
        // the code.
        if (command == 3) {
            Ds0Addr s = ds0_step(src0, i);
            r = ds0_check(s);
            if (r)
                return r == 1 ? D_SOURCE_PORT : D_SOURCE_RANGE;
            src.push_back(s);
        }
    }
    auto &map = ds0_maps[m];
    if (command == 3) {
        // Reached only after the range checks, so an in-band run that also leaves its range
        // reports the range error instead of this one.
        if ((dst0[0] == IB_SLOT || src0[0] == IB_SLOT) && count > 1)
            return D_IN_BAND_ONE;
        // Every endpoint is tested before the first write. A one-way connection needs only its
        // targets idle, so one source can feed several targets.
        for (int i = 0; i < count; i++)
            if (map.count(dst[i]) || (two_way && map.count(src[i])))
                return D_NOT_IDLE;
        const int kind = (int)ds0_col(7);
        for (int i = 0; i < count; i++) {
            map[dst[i]] = Ds0Row{kind, src[i]};
            if (two_way)
                map[src[i]] = Ds0Row{kind, dst[i]};
        }
        return D_DONE;
    }
    if (command != 1)
        return D_TARGET_RANGE;
    // Idle targets are skipped, so clearing a run with nothing connected still reports D_DONE.
    for (const Ds0Addr &d : dst) {
        auto it = map.find(d);
        if (it == map.end())
            continue;
        // Copied out because erasing the row invalidates the iterator.
        Ds0Addr peer = it->second.peer;
        map.erase(it);
        auto back = map.find(peer);
        // The peer's row goes only if it points back here. After a one-way connection from A to B,
        // A may have its own row fed by C, and that row must survive clearing B.
        if (back != map.end() && back->second.peer == d)
            map.erase(back);
    }
    return D_DONE;
}

int ds0_command_check(void *, const SimOid &, const SimValue &v)
{
    return v.integer == 1 || v.integer == 3 ? 0 : SNMP_ERR_WRONGVALUE;
}
// ds0_execute reads the command from column 11 in the store, so this has to run once the new value
// is there.
void ds0_command_after(void *, const SimOid &, const SimValue &)
{
    sim_set_value(p({1, 5, 2, 2, 12, 0}), sim_int(ds0_execute()));
}
const SimObjectHooks ds0_command_hooks = {nullptr, ds0_command_check, ds0_command_after};

typedef std::vector<std::pair<SimOid, long>> Instances;

// Produces one instance per column and row, indexed by map, slot, port and timeslot. The profile's
// ds0_omit_column leaves out one column, 5..8; the default 0 matches none.
Instances ds0_instances()
{
    Instances out;
    const long omit = sim_profile_param_int("ds0_omit_column", 0);
    for (int m = 1; m <= MAPS; m++)
        for (const auto &row : ds0_maps[m]) {
            const long values[4] = {row.second.kind, row.second.peer[0], row.second.peer[1], row.second.peer[2]};
            for (oid c = 5; c <= 8; c++)
                if ((long)c != omit)
                    out.push_back({p({1, 5, 2, 3, 1, c, (oid)m, (oid)row.first[0], (oid)row.first[1],
                                      (oid)row.first[2]}),
                                   values[c - 5]});
        }
    return out;
}

// --- Path side ------------------------------------------------------------------

typedef std::array<int, 5> PathAddr;  // slot, port, aug, au, tu
// One path row, stored under its endpoint. mode is 1 for one-way, 2 for two-way and 5 for SNCP.
// peer2 is used only by the protected endpoint of an SNCP, which has two sources; elsewhere it is
// PATH_NONE with type 100.
struct PathRow {
    int peer_type;
    PathAddr peer;
    int peer2_type;
    PathAddr peer2;
    int mode;
};
const PathAddr PATH_NONE = {NA, NA, NA, NA, NA};
std::map<PathAddr, PathRow> path_maps[MAPS + 1], path_backup[MAPS + 1];

enum { X_DONE = 1, X_RANGE = 3, X_GRANULARITY = 9, X_NOT_FREE = 10 };

bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

// 0 when the path endpoint exists.
int path_check(const PathAddr &a)
{
    const int s = a[0];
    // Slots 1 and 2 belong to the two controllers and exist only while that controller's scalar is
    // nonzero.
    if (s == 1 || s == 2) {
        if (!obj({1, 7, 1, s == 1 ? 1u : 4u, 0}, 0))
            return X_RANGE;
        // AU and TU may be left at 100 for a higher-order path, but port and AUG must be given.
        const bool au_ok = a[3] == NA || in(a[3], 1, 3);
        const bool tu_ok = a[4] == NA || in(a[4], 1, 28);
        return in(a[1], 1, 2) && in(a[2], 1, 4) && au_ok && tu_ok ? 0 : X_RANGE;
    }
    // Slots 3..14 are the mapper's virtual slots 1..12. They are addressed by port alone, so the
    // other three components must be 100.
    if (s >= 3 && s <= 14) {
        if (mapper_type() != 1 && mapper_type() != 2)
            return X_RANGE;
        return in(a[1], 1, mapper_ports()) && a[2] == NA && a[3] == NA && a[4] == NA ? 0 : X_RANGE;
    }
    return X_RANGE;
}

// The i-th endpoint of a run: the lowest-order component that is not 100
// advances (TU, else AU, else AUG, else port).
PathAddr path_step(PathAddr a, int i)
{
    // {1, 1, 2, 100, 100} with i = 1 gives AUG 3, and {1, 1, 1, 2, 5} gives TU 6. There is no
    // carry: TU 28 steps to 29, which path_check refuses. The loop stops at 1, so the slot never
    // moves.
    for (int k = 4; k >= 1; k--)
        if (a[k] != NA) {
            a[k] += i;
            return a;
        }
    return a;
}

long group_col(oid g, oid c) { return obj({1, 5, 1, g, c, 0}, 0); }
// Reads five consecutive columns, starting at first, in the order slot, port, AUG, AU, TU.
PathAddr group_addr(oid g, oid first)
{
    PathAddr a;
    for (int k = 0; k < 5; k++)
        a[k] = (int)group_col(g, first + k);
    return a;
}

// Removes an endpoint's row together with the rows that depend on it; an idle endpoint is left
// alone.
void path_clear_endpoint(std::map<PathAddr, PathRow> &map, const PathAddr &e)
{
    auto it = map.find(e);
    if (it == map.end())
        return;
    const PathRow row = it->second;
    // Erased before the SNCP recursion below, which ends because a revisited endpoint no longer
    // has a row.
    map.erase(it);
    if (row.mode == 5) {
        // Any member of an SNCP takes the whole protection with it.
        std::vector<PathAddr> members = {row.peer, row.peer2};
        // Adds the rows that name this endpoint as a peer. Clearing the primary thus reaches the
        // protected endpoint, whose own row leads on to the secondary.
        for (auto &r : map)
            if (r.second.mode == 5 && (r.second.peer == e || r.second.peer2 == e))
                members.push_back(r.first);
        for (const PathAddr &m : members) {
            auto j = map.find(m);
            // Looked up afresh because an earlier recursion may already have removed it. PATH_NONE
            // is never a key, so an unused peer2 finds nothing.
            if (j != map.end() && j->second.mode == 5)
                path_clear_endpoint(map, m);
        }
        return;
    }
    auto back = map.find(row.peer);
    if (back != map.end() && back->second.peer == e)
        map.erase(back);
}

// Connects a run of paths. The first loop only checks and the second only writes, so a refusal
// part way through leaves the map as it was.
int path_set()
{
    const int type = (int)group_col(1, 1), m = (int)group_col(1, 2);
    const PathAddr src0 = group_addr(1, 3), dst0 = group_addr(1, 8);
    const int direction = (int)group_col(1, 13), count = (int)group_col(1, 14);
    if (m < 1 || m > MAPS || count < 1 || (direction != 1 && direction != 2))
        return X_RANGE;
    auto &map = path_maps[m];
    std::vector<PathAddr> src, dst;
    for (int i = 0; i < count; i++) {
        src.push_back(path_step(src0, i));
        dst.push_back(path_step(dst0, i));
        if (path_check(src[i]) || path_check(dst[i]))
            return X_RANGE;
        // The source must be free only for a two-way connection, since only then does it receive a
        // row of its own.
        if (map.count(dst[i]) || (direction == 2 && map.count(src[i])))
            return X_NOT_FREE;
    }
    for (int i = 0; i < count; i++) {
        map[dst[i]] = PathRow{type, src[i], NA, PATH_NONE, direction};
        if (direction == 2)
            map[src[i]] = PathRow{type, dst[i], NA, PATH_NONE, direction};
    }
    return X_DONE;
}

// Confirms that every endpoint of the run exists before clearing any. Endpoints with no connection
// are accepted, so the result is still X_DONE.
int path_clear()
{
    const int m = (int)group_col(2, 1), count = (int)group_col(2, 7);
    const PathAddr e0 = group_addr(2, 2);
    if (m < 1 || m > MAPS || count < 1)
        return X_RANGE;
    for (int i = 0; i < count; i++)
        if (path_check(path_step(e0, i)))
            return X_RANGE;
    for (int i = 0; i < count; i++)
        path_clear_endpoint(path_maps[m], path_step(e0, i));
    return X_DONE;
}

// Builds a run of protections from a primary, a secondary and a protected endpoint. All three must
// be free at every step, and column 18 must be 1.
int path_sncp()
{
    const int type = (int)group_col(4, 1), m = (int)group_col(4, 2);
    const PathAddr pri0 = group_addr(4, 3), sec0 = group_addr(4, 8), prot0 = group_addr(4, 13);
    const int count = (int)group_col(4, 19);
    if (m < 1 || m > MAPS || count < 1 || group_col(4, 18) != 1)
        return X_RANGE;
    auto &map = path_maps[m];
    for (int i = 0; i < count; i++) {
        const PathAddr a[3] = {path_step(pri0, i), path_step(sec0, i), path_step(prot0, i)};
        for (const PathAddr &e : a) {
            if (path_check(e))
                return X_RANGE;
            if (map.count(e))
                return X_NOT_FREE;
        }
    }
    for (int i = 0; i < count; i++) {
        const PathAddr pri = path_step(pri0, i), sec = path_step(sec0, i), prot = path_step(prot0, i);
        // Each protection takes three rows: the protected endpoint names both sources, and each
        // source names the protected endpoint. path_clear_endpoint follows these links to remove
        // all three.
        map[prot] = PathRow{type, pri, type, sec, 5};
        map[pri] = PathRow{type, prot, NA, PATH_NONE, 5};
        map[sec] = PathRow{type, prot, NA, PATH_NONE, 5};
    }
    return X_DONE;
}

int execute_check(void *ctx, const SimOid &, const SimValue &v)
{
    // ctx carries the group number itself, cast to a pointer by build_group; it must not be
    // dereferenced.
    const oid group = (oid)(long)ctx;
    if (v.integer != 2)
        return SNMP_ERR_WRONGVALUE;
    const long generr = sim_profile_param_int("sncp_generr", 0);
    if (group == 4 && generr) {
        // The device refuses the SET with genErr and still posts a result.
        sim_set_value(p({1, 5, 1, 4, 21, 0}), sim_int(generr));
        return SNMP_ERR_GENERR;
    }
    return 0;
}
// Runs the group's operation and posts its code. A nonzero xc_result in the profile replaces the
// operation, so the maps then stay unchanged.
void execute_after(void *ctx, const SimOid &, const SimValue &)
{
    const oid group = (oid)(long)ctx;
    long result = sim_profile_param_int("xc_result", 0);
    if (!result)
        result = group == 1 ? path_set() : group == 2 ? path_clear() : path_sncp();
    // These must match the result columns passed to build_group: 16 for set, 9 for clear and 21
    // for SNCP.
    const oid result_column = group == 1 ? 16 : group == 2 ? 9 : 21;
    sim_set_value(p({1, 5, 1, group, result_column, 0}), sim_int(result));
}
const SimObjectHooks execute_hooks = {nullptr, execute_check, execute_after};

// Creates one command group. Parameters start at 0, so an execute before they are filled fails the
// map number check with X_RANGE.
void build_group(oid branch, oid group, oid parameters, oid execute, oid result, const SimObjectHooks *hooks,
                 long initial_result)
{
    for (oid c = 1; c <= parameters; c++)
        sim_put_int(p({1, 5, branch, group, c, 0}), 0, SIM_READ_WRITE);
    sim_put_int(p({1, 5, branch, group, execute, 0}), branch == 1 ? 2 : 1, SIM_READ_WRITE);
    sim_hook(p({1, 5, branch, group, execute, 0}), hooks, (void *)(long)group);
    sim_put_int(p({1, 5, branch, group, result, 0}), initial_result, SIM_READ_ONLY);
}

Instances path_instances()
{
    Instances out;
    const long omit = sim_profile_param_int("xc_omit_column", 0);
    for (int m = 1; m <= MAPS; m++)
        for (const auto &row : path_maps[m]) {
            const PathRow &r = row.second;
            // The order must follow columns 7..20, because the loop below picks values[c - 7]:
            // type, five peer components, second type, five second-peer components, a constant 0,
            // then the mode.
            const long values[14] = {r.peer_type,  r.peer[0],  r.peer[1],  r.peer[2],  r.peer[3],
                                     r.peer[4],    r.peer2_type, r.peer2[0], r.peer2[1], r.peer2[2],
                                     r.peer2[3],   r.peer2[4], 0,          r.mode};
            for (oid c = 7; c <= 20; c++)
                if ((long)c != omit)
                    out.push_back({p({1, 5, 1, 3, 1, c, (oid)m, (oid)row.first[0], (oid)row.first[1],
                                      (oid)row.first[2], (oid)row.first[3], (oid)row.first[4]}),
                                   values[c - 7]});
        }
    return out;
}

// Generated tables (ctx: 0 DS0 rows, else path rows), indexed.
Instances table_instances(void *ctx) { return ctx ? path_instances() : ds0_instances(); }
// Each table has its own index, chosen by the same null test on ctx that table_instances uses; the
// two choices must agree.
SimInstanceIndex table_indexes[2];
const Instances &table_rows(void *ctx) { return sim_index_rows(&table_indexes[ctx ? 1 : 0], table_instances, ctx); }
int table_get(void *ctx, const SimOid &o, SimValue *out) { return sim_index_get(table_rows(ctx), o, out); }
int table_get_next(void *ctx, const SimOid &after, SimOid *next, SimValue *out)
{
    return sim_index_get_next(table_rows(ctx), after, next, out);
}
const SimSubtreeOps table_ops = {table_get, table_get_next, nullptr, nullptr, nullptr};

// --- Scalars ----------------------------------------------------------------------

int check_1_2(void *, const SimOid &, const SimValue &v) { return v.integer == 1 || v.integer == 2 ? 0 : SNMP_ERR_WRONGVALUE; }
int check_1_6(void *, const SimOid &, const SimValue &v) { return v.integer >= 1 && v.integer <= 6 ? 0 : SNMP_ERR_WRONGVALUE; }
const SimObjectHooks range_1_2_hooks = {nullptr, check_1_2, nullptr};

// Value 1 copies the live maps to the backups and 2 copies them back. The backups start empty
// after a build, so activating before any store empties the live maps.
void store_after(void *, const SimOid &, const SimValue &v)
{
    for (int m = 1; m <= MAPS; m++) {
        if (v.integer == 1)
            path_backup[m] = path_maps[m], ds0_backup[m] = ds0_maps[m];
        else
            path_maps[m] = path_backup[m], ds0_maps[m] = ds0_backup[m];
    }
}
const SimObjectHooks store_hooks = {nullptr, check_1_2, store_after};

// The written value is used directly as the array index, and check_1_2 keeps it to 1 or 2. The
// backups are kept, so activate can bring the connections back.
void clear_map_after(void *, const SimOid &, const SimValue &v)
{
    path_maps[v.integer].clear();
    ds0_maps[v.integer].clear();
}
const SimObjectHooks clear_map_hooks = {nullptr, check_1_2, clear_map_after};

long long sync_down_until = 0;
// Changes only the value returned to the reader. The stored one shows again once the deadline
// passes, with no timer needed.
int sync_read(void *, const SimOid &, SimValue *v)
{
    if (sim_now_ms() < sync_down_until)
        v->integer = 1;  // unSync
    return SIM_OK;
}
const SimObjectHooks sync_hooks = {sync_read, nullptr, nullptr};

void system_reset_after(void *, const SimOid &, const SimValue &v)
{
    // The standby scalar is 2 when the profile has a second controller. Only then does reset 3
    // swap the working controller, 1 to 2 or back, with no silence; without a standby it falls
    // through to the silent reset.
    const bool standby = obj({1, 7, 1, 9, 0}, 1) == 2;
    if (v.integer == 3 && standby) {
        const long working = obj({1, 7, 1, 8, 0}, 1);
        sim_set_value(p({1, 7, 1, 8, 0}), sim_int(working == 1 ? 2 : 1));
        return;
    }
    // These two leave the agent answering and only make the sync scalar read 1 for sync_ms.
    if (v.integer == 5 || v.integer == 6) {
        sync_down_until = sim_now_ms() + sim_profile_param_int("sync_ms", 3000);
        return;
    }
    sim_go_silent((unsigned)sim_profile_param_int("reset_silence_ms", 3000));
}
const SimObjectHooks system_reset_hooks = {nullptr, check_1_6, system_reset_after};

// The transfer: 3 prepares (state 20 "none", progress cleared), 1 starts;
// the state then runs 17 (transmitting), 19 (writing to flash) and ends on
// transfer_result.
long long transfer_start = -1;
// Serves both the progress text (11.6.0) and the state (11.7.0). The last OID component is the
// instance 0, so the one before it tells them apart.
int transfer_read(void *, const SimOid &o, SimValue *v)
{
    const bool text = o[o.size() - 2] == 6;
    if (transfer_start < 0) {
        if (text)
            *v = sim_str("");
        else
            v->integer = 20;
        return SIM_OK;
    }
    const long long t = sim_now_ms() - transfer_start;
    const long total = sim_profile_param_int("transfer_ms", 1000);
    // With transfer_ms 1000, a read at 250 ms gives 25% and state 17, at 600 ms 60% and state 19,
    // and from 1000 ms on 100% and transfer_result. A total of 0 or less counts as finished at
    // once.
    const int percent = t >= total ? 100 : (int)(t * 100 / (total > 0 ? total : 1));
    if (text) {
        char buf[16];
        snprintf(buf, sizeof buf, "%3d%%", percent);
        *v = sim_str(buf);
    } else {
        v->integer = t >= total ? sim_profile_param_int("transfer_result", 1) : t < total / 2 ? 17 : 19;
    }
    return SIM_OK;
}
const SimObjectHooks transfer_hooks = {transfer_read, nullptr, nullptr};
int transfer_command_check(void *, const SimOid &, const SimValue &v)
{
    return v.integer == 1 || v.integer == 3 ? 0 : SNMP_ERR_WRONGVALUE;
}
void transfer_command_after(void *, const SimOid &, const SimValue &v)
{
    // Only the start time is kept; progress is worked out at each read. Command 1 during a
    // transfer restarts it from 0%.
    transfer_start = v.integer == 1 ? sim_now_ms() : -1;
}
const SimObjectHooks transfer_command_hooks = {nullptr, transfer_command_check, transfer_command_after};

// --- The family -------------------------------------------------------------------

int o9550_sim_build(const SimProfile &profile)
{
    // These maps are file-level and outlive a build, so connections from an earlier profile would
    // otherwise show up in this one.
    for (int m = 0; m <= MAPS; m++) {
        ds0_maps[m].clear(), ds0_backup[m].clear();
        path_maps[m].clear(), path_backup[m].clear();
    }
    transfer_start = -1;
    sync_down_until = 0;
    slot_count = profile.model_id == 9551 || profile.model_id == 9552 ? 9 : 16;

    std::vector<const SimCard *> by_slot(17, nullptr);
    for (const SimCard &c : profile.cards) {
        if (c.slot < 1 || c.slot > slot_count)
            return sim_profile_error(c.line, "slot %d outside 1..%d", c.slot, slot_count);
        // If two cards name the same slot, the later one in the profile wins.
        by_slot[c.slot] = &c;
    }
    // Runs over all 16 slots even on the 9-slot models, so slots 10..16 are reset to empty there,
    // though they get no objects.
    for (int s = 1; s <= 16; s++) {
        slot_code[s] = 1;
        slot_port_level[s] = 0;
        if (s > slot_count)
            continue;
        const SimCard *c = by_slot[s];
        const CardWord *w = card_word(c ? c->type : "empty");
        // The word "empty" is in the catalogue, so w can be null only when the profile named a
        // card, and c is then valid.
        if (!w)
            return sim_profile_error(c->line, "unknown O9550R card \"%s\"", c->type.c_str());
        // The profile can override the installed code, the registered code and the state
        // separately. The installed code is the one that ds0_check and the card modules use.
        const long code = c ? sim_card_attr_int(*c, "code", w->code) : w->code;
        const long registered = c ? sim_card_attr_int(*c, "registered", w->code) : w->code;
        const long state = c ? sim_card_attr_int(*c, "state", w->code == 1 ? 1 : 3) : 1;
        slot_code[s] = (int)code;
        slot_port_level[s] = w->port_level;
        sim_put_int(p({1, 7, 2, 1, 2, (oid)s}), registered, SIM_READ_ONLY);
        sim_put_int(p({1, 7, 2, 1, 3, (oid)s}), code, SIM_READ_ONLY);
        sim_put_int(p({1, 7, 2, 1, 5, (oid)s}), state, SIM_READ_ONLY);
        sim_put_str(p({1, 7, 2, 1, 7, (oid)s}), w->code == 1 ? "" : std::string(w->name) + " firmware V1.02",
                    SIM_READ_ONLY);
        sim_put_str(p({1, 7, 2, 1, 8, (oid)s}), w->code == 1 ? "" : std::string(w->name) + " hardware rev A",
                    SIM_READ_ONLY);
    }

    const long controller1 = sim_profile_param_int("controller1", 1);
    const long controller2 = sim_profile_param_int("controller2", 1);
    sim_put_int(p({1, 7, 1, 1, 0}), controller1, SIM_READ_ONLY);
    sim_put_int(p({1, 7, 1, 4, 0}), controller2, SIM_READ_ONLY);
    sim_put_str(p({1, 7, 1, 3, 0}), profile.firmware, SIM_READ_ONLY);
    sim_put_int(p({1, 7, 1, 7, 0}), sim_profile_param_int("sync", 2), SIM_READ_ONLY);
    sim_hook(p({1, 7, 1, 7, 0}), &sync_hooks, nullptr);
    sim_put_int(p({1, 7, 1, 8, 0}), sim_profile_param_int("working_controller", 1), SIM_READ_ONLY);
    sim_put_int(p({1, 7, 1, 9, 0}), controller2 ? 2 : 1, SIM_READ_ONLY);
    sim_put_int(p({1, 7, 3, 3, 0}), sim_profile_param_int("psu1", 5), SIM_READ_ONLY);
    sim_put_int(p({1, 7, 3, 4, 0}), sim_profile_param_int("psu2", 2), SIM_READ_ONLY);
    sim_put_int(p({1, 2, 1, 1, 0}), sim_profile_param_int("naming", 1), SIM_READ_ONLY);
    // The controller option words 1..7 (P.1.2.1.2..7, .9); .8 is a word
    // the program never reads.
    static const oid word_columns[7] = {2, 3, 4, 5, 6, 7, 9};
    static const long word_defaults[7] = {0, 0, 1, 1, 1, 1, 0};
    for (int k = 0; k < 7; k++) {
        char key[8];
        snprintf(key, sizeof key, "word%d", k + 1);
        sim_put_int(p({1, 2, 1, word_columns[k], 0}), sim_profile_param_int(key, word_defaults[k]), SIM_READ_ONLY);
    }
    sim_put_int(p({1, 2, 1, 8, 0}), 0, SIM_READ_ONLY);

    sim_put_int(p({1, 5, 3, 1, 0}), sim_profile_param_int("active_map", 1), SIM_READ_WRITE);
    sim_hook(p({1, 5, 3, 1, 0}), &range_1_2_hooks, nullptr);
    sim_put_int(p({1, 5, 3, 2, 0}), 1, SIM_READ_WRITE);
    sim_hook(p({1, 5, 3, 2, 0}), &clear_map_hooks, nullptr);
    sim_put_int(p({1, 8, 1, 0}), 1, SIM_READ_WRITE);
    sim_hook(p({1, 8, 1, 0}), &store_hooks, nullptr);
    sim_put_int(p({1, 8, 3, 0}), 0, SIM_READ_WRITE);
    sim_hook(p({1, 8, 3, 0}), &system_reset_hooks, nullptr);
    sim_put_int(p({1, 1, 8, 1, 0}), sim_profile_param_int("ssh", 2), SIM_READ_WRITE);
    sim_hook(p({1, 1, 8, 1, 0}), &range_1_2_hooks, nullptr);

    // DS0 group: c1..c10 parameters, c11 command, c12 result.
    for (oid c = 1; c <= 10; c++)
        sim_put_int(p({1, 5, 2, 2, c, 0}), 0, SIM_READ_WRITE);
    sim_put_int(p({1, 5, 2, 2, 11, 0}), 0, SIM_READ_WRITE);
    sim_hook(p({1, 5, 2, 2, 11, 0}), &ds0_command_hooks, nullptr);
    sim_put_int(p({1, 5, 2, 2, 12, 0}), D_DONE, SIM_READ_ONLY);
    sim_register_subtree(p({1, 5, 2, 3, 1}), &table_ops, nullptr);
    // Path groups: set c1..c14, c15, c16; clear c1..c7, c8, c9; SNCP c1..c19, c20, c21.
    build_group(1, 1, 14, 15, 16, &execute_hooks, X_DONE);
    build_group(1, 2, 7, 8, 9, &execute_hooks, X_DONE);
    build_group(1, 4, 19, 20, 21, &execute_hooks, X_DONE);
    // Only the address matters: a non-null ctx selects the path rows, while the DS0 table
    // registers null. The value is not read.
    static int path_table_tag = 1;
    sim_register_subtree(p({1, 5, 1, 3, 1}), &table_ops, &path_table_tag);

    sim_put(p({1, 11, 1, 0}), sim_ip(0, 0, 0, 0), SIM_READ_WRITE);
    sim_put_str(p({1, 11, 2, 0}), "", SIM_READ_WRITE);
    sim_put_int(p({1, 11, 3, 0}), 0, SIM_READ_WRITE);
    sim_put_int(p({1, 11, 4, 0}), 0, SIM_READ_WRITE);
    sim_put_int(p({1, 11, 5, 0}), 0, SIM_READ_WRITE);
    sim_hook(p({1, 11, 5, 0}), &transfer_command_hooks, nullptr);
    sim_put_str(p({1, 11, 6, 0}), "", SIM_READ_ONLY);
    sim_hook(p({1, 11, 6, 0}), &transfer_hooks, nullptr);
    sim_put_int(p({1, 11, 7, 0}), 20, SIM_READ_ONLY);
    sim_hook(p({1, 11, 7, 0}), &transfer_hooks, nullptr);
    sim_put_str(p({1, 11, 8, 0}), "", SIM_READ_WRITE);

    // Must follow the card table and controller scalars, because the mapper builder reads the
    // installed codes and checks which controllers are present.
    if (o9550_sim_build_mapper(profile) != 0)
        return 1;
    if (o9550_sim_build_cards && o9550_sim_build_cards(profile) != 0)
        return 1;
    return 0;
}

const SimFamily o9550_family = {"o9550", o9550_sim_build};
SIM_FAMILY(o9550_family);

}  // namespace

// The backups go too, otherwise a later activate would restore connections made for the previous
// mapper type.
void o9550_sim_clear_all_maps()
{
    for (int m = 0; m <= MAPS; m++) {
        ds0_maps[m].clear(), ds0_backup[m].clear();
        path_maps[m].clear(), path_backup[m].clear();
    }
}

void o9550_sim_clear_virtual_slot(int k)
{
    // A row goes if the slot is its key or its peer, so no half of a two-way connection is left
    // behind. For k = 3 that is DS0 slot 20 here and path slot 5 below. erase returns the next
    // iterator, so the loop header does not advance.
    for (auto *maps : {ds0_maps, ds0_backup})
        for (int m = 0; m <= MAPS; m++)
            for (auto it = maps[m].begin(); it != maps[m].end();)
                it = it->first[0] == 17 + k || it->second.peer[0] == 17 + k ? maps[m].erase(it) : std::next(it);
    for (auto *maps : {path_maps, path_backup})
        for (int m = 0; m <= MAPS; m++)
            for (auto it = maps[m].begin(); it != maps[m].end();)
                it = it->first[0] == 2 + k || it->second.peer[0] == 2 + k ? maps[m].erase(it) : std::next(it);
}
