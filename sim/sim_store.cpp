// sim_store.cpp - the simulated device's object store: plain object
// instances with their hooks, subtrees answered by family code, the SET
// sequence (check, commit, after_set) and the simulator's timers.
#include "sim/sim_internal.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <map>

#include <net-snmp/library/snmp.h>

// Answers GET, GETNEXT and SET from file-level containers that all the functions share. A request
// goes first to the registered subtree whose root prefixes its OID, and otherwise to the plain
// object map, where optional hooks can change the answer. A SET takes two calls: store_set_check
// judges one binding without changing anything, then store_set_commit stores the whole PDU and
// runs the follow-up callbacks. Timers fire only inside store_run_timers, which returns how long
// the caller may wait before calling again. Commits and timer runs advance store_generation, which
// tells the cached row indexes to rebuild.
static int subtree_alias_allowed(const SimOid &root);  // (AM3440 family edit)

namespace {

// The stored value also fixes the object's type, since store_set_check refuses a SET of a
// different type.
struct PlainObject {
    SimValue value;
    int access = SIM_READ_ONLY;
};

// Hooks live in a map of their own, so they can be registered before or after the object and stay
// when it is replaced or removed.
struct HookEntry {
    const SimObjectHooks *hooks = nullptr;
    void *ctx = nullptr;
};

// The ops pointer is kept, not copied, so the table must outlive the registration. Its members may
// be null; the dispatch code tests them before calling.
struct Subtree {
    SimOid root;
    const SimSubtreeOps *ops;
    void *ctx;
};

// The due time is in sim_now_ms() milliseconds, not wall-clock time.
struct Timer {
    long long due;
    void (*fn)(void *);
    void *ctx;
};

struct SetDone {
    void (*fn)(void *, const std::vector<SimVarbind> &);
    void *ctx;
};

// The sorted order matters: GETNEXT relies on upper_bound, and sim_remove_subtree on related OIDs
// lying side by side.
std::map<SimOid, PlainObject> objects;
std::map<SimOid, HookEntry> hooks;
std::vector<Subtree> subtrees;
std::vector<Timer> timers;
std::vector<SetDone> set_done;
SimRequestInfo current_request;
// Silence lasts while this lies ahead of sim_now_ms(); 0 means not silent.
long long silent_until = 0;

// If roots overlap, the one registered first wins, not the longest. The pointer refers into the
// vector, so it must not be kept across another registration.
const Subtree *subtree_of(const SimOid &o)
{
    for (auto &s : subtrees)
        if (sim_oid_has_prefix(o, s.root))
            return &s;
    return nullptr;
}

const HookEntry *hook_of(const SimOid &o)
{
    auto it = hooks.find(o);
    return it == hooks.end() ? nullptr : &it->second;
}

// The plain object's value through its read hook.
int read_plain(const SimOid &o, const PlainObject &obj, SimValue *out)
{
    *out = obj.value;
    // The stored value is already in *out, so the hook may replace it or leave it. Its return code
    // becomes the status of the read, and a "no such" code hides the instance from GETNEXT.
    const HookEntry *h = hook_of(o);
    if (h && h->hooks->read)
        return h->hooks->read(h->ctx, o, out);
    return SIM_OK;
}

}  // namespace

// --- OIDs --------------------------------------------------------------------

SimOid sim_oid_parse(const char *text)
{
    // An empty result means failure. "P.1.50" and "1.50" both extend sim_p(), while ".1.3.6.1.2"
    // and "1.3.6.1.2" are absolute.
    SimOid out;
    if (!text || !*text)
        return out;
    const char *p = text;
    int relative = 0;
    if (p[0] == 'P' || p[0] == 'p') {
        relative = 1;
        p++;
        if (*p == '.')
            p++;
        else if (*p != '\0')
            return SimOid();
    } else if (p[0] == '.') {
        p++;
    } else if (strncmp(p, "1.3.6.1.", 8) != 0 && strcmp(p, "1.3.6.1") != 0) {
        relative = 1;
    }
    if (relative)
        out = sim_p();
    // "P" and "P." give the base itself, but a lone "." names nothing and fails.
    if (*p == '\0')
        return relative ? out : SimOid();
    while (*p) {
        // The digit test comes before strtoul because strtoul would accept signs and leading
        // spaces. It also refuses an empty component, as in "1..2".
        if (*p < '0' || *p > '9')
            return SimOid();
        char *end;
        unsigned long v = strtoul(p, &end, 10);
        if (v > 0xFFFFFFFFUL)
            return SimOid();
        out.push_back((oid)v);
        p = end;
        if (*p == '.') {
            p++;
            // A trailing dot, as in "1.3.", is refused instead of dropped.
            if (*p == '\0')
                return SimOid();
        } else if (*p != '\0') {
            return SimOid();
        }
    }
    // The limit covers the full OID, including the part taken from sim_p().
    if (out.size() > MAX_OID_LEN)
        return SimOid();
    return out;
}

SimOid sim_oid_cat(const SimOid &base, std::initializer_list<oid> tail)
{
    SimOid o = base;
    o.insert(o.end(), tail.begin(), tail.end());
    return o;
}

SimOid sim_oid_cat(const SimOid &base, const SimOid &tail)
{
    SimOid o = base;
    o.insert(o.end(), tail.begin(), tail.end());
    return o;
}

// No leading dot is written, so sim_oid_parse reads the text back as absolute only if it starts
// with 1.3.6.1.
std::string sim_oid_text(const SimOid &o)
{
    std::string s;
    for (size_t i = 0; i < o.size(); i++) {
        if (i)
            s += '.';
        s += std::to_string((unsigned long)o[i]);
    }
    return s;
}

int sim_oid_compare(const SimOid &a, const SimOid &b)
{
    if (a < b)
        return -1;
    return a == b ? 0 : 1;
}

// The size test must come first, as it keeps std::equal from reading past the end of o. An OID is
// a prefix of itself, so a subtree's root belongs to the subtree.
int sim_oid_has_prefix(const SimOid &o, const SimOid &prefix)
{
    return o.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), o.begin());
}

// --- values ------------------------------------------------------------------

SimValue sim_int(long v)
{
    SimValue x;
    x.type = SIM_INTEGER;
    x.integer = v;
    return x;
}

SimValue sim_str(const std::string &s)
{
    SimValue x;
    x.type = SIM_STRING;
    x.octets = s;
    return x;
}

SimValue sim_oidv(const SimOid &o)
{
    SimValue x;
    x.type = SIM_OBJECT_ID;
    x.oid_value = o;
    return x;
}

SimValue sim_ip(unsigned char a, unsigned char b, unsigned char c, unsigned char d)
{
    SimValue x;
    x.type = SIM_IPADDRESS;
    x.octets = std::string{(char)a, (char)b, (char)c, (char)d};
    return x;
}

// Returns 0 on success. Base 0 takes decimal, 0x hex and octal with a leading 0, so "010" is 8.
// Trailing characters, overflow and values outside lo..hi all fail.
static int parse_long(const char *text, long lo, long hi, long *out)
{
    if (!text || !*text)
        return 1;
    char *end;
    errno = 0;
    long v = strtol(text, &end, 0);
    if (*end || errno || v < lo || v > hi)
        return 1;
    *out = v;
    return 0;
}

// Returns 1 for an unknown type or malformed text, and *out is written only on success.
int sim_value_parse(const char *type, const char *text, SimValue *out)
{
    SimValue v;
    long n;
    if (!strcmp(type, "integer") || !strcmp(type, "int") || !strcmp(type, "i")) {
        if (parse_long(text, -2147483648L, 2147483647L, &n))
            return 1;
        v = sim_int(n);
    } else if (!strcmp(type, "string") || !strcmp(type, "s")) {
        v = sim_str(text);
    } else if (!strcmp(type, "hex") || !strcmp(type, "x")) {
        std::string bytes;
        for (const char *p = text; *p;) {
            if (*p == ' ' || *p == ':') {
                p++;
                continue;
            }
            // Digits must come in pairs, with spaces or colons only between pairs: "0A:1b 2c"
            // gives three bytes. For a lone last digit p[1] is the terminating NUL, which fails
            // the test.
            if (!isxdigit((unsigned char)p[0]) || !isxdigit((unsigned char)p[1]))
                return 1;
            char h[3] = {p[0], p[1], 0};
            bytes += (char)strtol(h, nullptr, 16);
            p += 2;
        }
        v = sim_str(bytes);
    } else if (!strcmp(type, "oid") || !strcmp(type, "o")) {
        SimOid o = sim_oid_parse(text);
        if (o.empty())
            return 1;
        v = sim_oidv(o);
    } else if (!strcmp(type, "ipaddress") || !strcmp(type, "ip") || !strcmp(type, "a")) {
        unsigned a, b, c, d;
        char tail;
        if (sscanf(text, "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 || b > 255 ||
            c > 255 || d > 255)
            return 1;
        v = sim_ip((unsigned char)a, (unsigned char)b, (unsigned char)c, (unsigned char)d);
    } else if (!strcmp(type, "counter") || !strcmp(type, "gauge") || !strcmp(type, "timeticks") ||
               !strcmp(type, "unsigned")) {
        if (parse_long(text, 0, 4294967295L, &n))
            return 1;
        v.integer = n;
        // Both "gauge" and "unsigned" end up as SIM_GAUGE32.
        v.type = !strcmp(type, "counter")   ? SIM_COUNTER32
                 : !strcmp(type, "timeticks") ? SIM_TIMETICKS
                                              : SIM_GAUGE32;
    } else {
        return 1;
    }
    *out = v;
    return 0;
}

std::string sim_value_text(const SimValue &v)
{
    char buf[64];
    switch (v.type) {
    case SIM_INTEGER:
        return "INTEGER " + std::to_string(v.integer);
    case SIM_COUNTER32:
        return "COUNTER " + std::to_string(v.integer);
    case SIM_GAUGE32:
        return "GAUGE " + std::to_string(v.integer);
    case SIM_TIMETICKS:
        return "TIMETICKS " + std::to_string(v.integer);
    case SIM_OBJECT_ID:
        return "OID " + sim_oid_text(v.oid_value);
    case SIM_NULL:
        return "NULL";
    case SIM_IPADDRESS:
        // An address that is not four octets long falls through to the hex dump at the end.
        if (v.octets.size() == 4) {
            snprintf(buf, sizeof buf, "IPADDRESS %u.%u.%u.%u", (unsigned char)v.octets[0],
                     (unsigned char)v.octets[1], (unsigned char)v.octets[2],
                     (unsigned char)v.octets[3]);
            return buf;
        }
        break;
    case SIM_STRING: {
        std::string s = "STRING \"";
        for (unsigned char c : v.octets) {
            // Quotes and backslashes are escaped so that the closing quote stays unambiguous;
            // other unprintable bytes become \x and two hex digits, so a newline shows as \x0a.
            if (c == '"' || c == '\\') {
                s += '\\';
                s += (char)c;
            } else if (c < 0x20 || c >= 0x7f) {
                snprintf(buf, sizeof buf, "\\x%02x", c);
                s += buf;
            } else {
                s += (char)c;
            }
        }
        return s + "\"";
    }
    default:
        break;
    }
    // Reached for types without a case of their own and for odd-sized addresses: the type tag in
    // hex, then the octets.
    std::string s;
    snprintf(buf, sizeof buf, "0x%02x", v.type);
    s = buf;
    for (unsigned char c : v.octets) {
        snprintf(buf, sizeof buf, " %02x", c);
        s += buf;
    }
    return s;
}

// --- plain objects -------------------------------------------------------------

void sim_put(const SimOid &o, const SimValue &v, int access)
{
    // Creates the object or replaces both its value and its access; hooks on the OID are left
    // alone.
    PlainObject &obj = objects[o];
    obj.value = v;
    obj.access = access;
}

void sim_put_int(const SimOid &o, long v, int access)
{
    sim_put(o, sim_int(v), access);
}

void sim_put_str(const SimOid &o, const std::string &s, int access)
{
    sim_put(o, sim_str(s), access);
}

// Changes the value without checking access or type and without running hooks, so device code can
// update read-only objects. An existing object keeps its access; a missing one is created
// read-only.
void sim_set_value(const SimOid &o, const SimValue &v)
{
    auto it = objects.find(o);
    if (it == objects.end())
        sim_put(o, v, SIM_READ_ONLY);
    else
        it->second.value = v;
}

// Looks only at plain objects and skips the read hook, so the result can differ from what
// store_get answers. Returns 0 if found; out may be null to test for existence.
int sim_get(const SimOid &o, SimValue *out)
{
    auto it = objects.find(o);
    if (it == objects.end())
        return 1;
    if (out)
        *out = it->second.value;
    return 0;
}

// The fallback also covers objects of other types, counters and gauges included.
long sim_get_int(const SimOid &o, long fallback)
{
    SimValue v;
    if (sim_get(o, &v) || v.type != SIM_INTEGER)
        return fallback;
    return v.integer;
}

void sim_remove(const SimOid &o)
{
    objects.erase(o);
}

void sim_remove_subtree(const SimOid &prefix)
{
    // The prefix sorts before its descendants and they follow in one run, so the loop can stop at
    // the first OID without the prefix. erase returns the next valid iterator.
    auto it = objects.lower_bound(prefix);
    while (it != objects.end() && sim_oid_has_prefix(it->first, prefix))
        it = objects.erase(it);
}

// One entry per OID: a second call replaces the first. The hook table is referenced, not copied.
void sim_hook(const SimOid &o, const SimObjectHooks *h, void *ctx)
{
    hooks[o] = HookEntry{h, ctx};
}

// From here on, plain objects under root are out of reach of GET, GETNEXT and SET, though sim_get
// still reads them.
void sim_register_subtree(const SimOid &root, const SimSubtreeOps *ops, void *ctx)
{
    subtrees.push_back(Subtree{root, ops, ctx});
}

// (AM3440 family edit) Roots of subtrees whose get_next may alias.
static std::vector<SimOid> &alias_roots()
{
    // A function-local static is built on first use, so it is ready even for a call made during
    // static initialisation.
    static std::vector<SimOid> roots;
    return roots;
}

// The root must equal the registered subtree root exactly; a prefix of it has no effect.
void sim_subtree_allow_alias(const SimOid &root) { alias_roots().push_back(root); }

static int subtree_alias_allowed(const SimOid &root)
{
    for (const SimOid &r : alias_roots())
        if (r == root)
            return 1;
    return 0;
}

void sim_on_set_done(void (*fn)(void *, const std::vector<SimVarbind> &), void *ctx)
{
    set_done.push_back(SetDone{fn, ctx});
}

// Refers to the one shared record, which the next store_set_current_request overwrites.
const SimRequestInfo &sim_current_request()
{
    return current_request;
}

void store_set_current_request(const SimRequestInfo &info)
{
    current_request = info;
}

// --- dispatch ----------------------------------------------------------------------

int store_get(const SimOid &o, SimValue *out)
{
    if (const Subtree *s = subtree_of(o))
        return s->ops->get ? s->ops->get(s->ctx, o, out) : SIM_NO_SUCH_OBJECT;
    auto it = objects.find(o);
    if (it != objects.end())
        return read_plain(o, it->second, out);
    // A sibling instance of the same column means the object exists but this
    // instance does not.
    if (!o.empty()) {
        // With P.1.50.1.0 stored, a GET of P.1.50.1.7 finds a neighbour under P.1.50.1 and answers
        // "no such instance"; with nothing under P.1.50.9, a GET of P.1.50.9.0 answers "no such
        // object".
        SimOid parent(o.begin(), o.end() - 1);
        auto near = objects.lower_bound(parent);
        if (near != objects.end() && sim_oid_has_prefix(near->first, parent))
            return SIM_NO_SUCH_INSTANCE;
    }
    return SIM_NO_SUCH_OBJECT;
}

int store_get_next(const SimOid &after, SimOid *next, SimValue *out)
{
    // Takes the first visible plain object after the given OID, then lets every subtree offer a
    // candidate, and the smallest OID wins. Returns 1 when nothing follows.
    int found = 0;
    int status = SIM_OK;
    SimOid best;
    SimValue best_value;

    // Plain objects, skipping those under a subtree and hidden instances.
    for (auto it = objects.upper_bound(after); it != objects.end(); ++it) {
        if (subtree_of(it->first))
            continue;
        SimValue v;
        int r = read_plain(it->first, it->second, &v);
        if (r == SIM_NO_SUCH_INSTANCE || r == SIM_NO_SUCH_OBJECT)
            continue;
        // Other hook errors do not hide the object: it stays a candidate and carries its status
        // along.
        found = 1;
        status = r;
        best = it->first;
        best_value = v;
        break;
    }
    for (auto &s : subtrees) {
        if (!s.ops->get_next)
            continue;
        // Nothing of the subtree follows `after` once after lies beyond it.
        if (after > s.root && !sim_oid_has_prefix(after, s.root))
            continue;
        // All of the subtree's rows sort at or after its root, so none could beat a candidate that
        // comes before it.
        if (found && best < s.root)
            continue;
        SimOid n;
        SimValue v;
        if (s.ops->get_next(s.ctx, after, &n, &v) != SIM_OK) {
            // (R9500I-VOD family edit) The device's answer past the end of a table.
            int past = s.ops->past_end && sim_oid_has_prefix(after, s.root) ? s.ops->past_end(s.ctx, after) : 0;
            // A non-zero answer ends the whole search, even if a later plain object was already
            // found.
            if (past) {
                *next = after;
                *out = SimValue();
                return past;
            }
            continue;
        }
        // (AM3440 family edit) A subtree marked with sim_subtree_allow_alias
        // may answer a row at or before `after`: the device reads an alias
        // index (s.254.x) as the row it stands for (s.1.x).
        if ((!(after < n) && !subtree_alias_allowed(s.root)) || !sim_oid_has_prefix(n, s.root))
            continue;  // a family bug; never loop the client
        if (!found || n < best) {
            found = 1;
            // Clears an error status left by a plain object that this row now displaces.
            status = SIM_OK;
            best = n;
            best_value = v;
        }
    }
    if (!found)
        return 1;
    *next = best;
    *out = best_value;
    return status;
}

int store_set_check(const SimOid &o, const SimValue &v)
{
    // A subtree gets no access or type test from here, so its own check must do both, as
    // table_check does for the type.
    if (const Subtree *s = subtree_of(o))
        return s->ops->check ? s->ops->check(s->ctx, o, v) : SNMP_ERR_NOTWRITABLE;
    auto it = objects.find(o);
    if (it == objects.end())
        return SNMP_ERR_NOCREATION;
    if (it->second.access != SIM_READ_WRITE)
        return SNMP_ERR_NOTWRITABLE;
    if (it->second.value.type != v.type)
        return SNMP_ERR_WRONGTYPE;
    // The hook runs last, when the type is known to match the stored one; that is why
    // command_check can read v.integer directly.
    const HookEntry *h = hook_of(o);
    if (h && h->hooks->check)
        return h->hooks->check(h->ctx, o, v);
    return 0;
}

// Counts the changes of the store's state, for the generated tables' indexes.
long store_generation = 0;

// Caches the rows in the caller's index and calls build only when the generation has moved on.
// build may return rows in any order; they are sorted here because both lookups below use binary
// search. The returned reference is to the index's own rows, which the next rebuild replaces.
const SimInstances &sim_index_rows(SimInstanceIndex *index, SimInstances (*build)(void *ctx), void *ctx)
{
    if (index->generation != store_generation) {
        index->rows = build(ctx);
        std::sort(index->rows.begin(), index->rows.end(),
                  [](const std::pair<SimOid, long> &x, const std::pair<SimOid, long> &y) {
                      return sim_oid_compare(x.first, y.first) < 0;
                  });
        index->generation = store_generation;
    }
    return index->rows;
}

int sim_index_get(const SimInstances &rows, const SimOid &o, SimValue *out)
{
    auto it = std::lower_bound(rows.begin(), rows.end(), o, [](const std::pair<SimOid, long> &x, const SimOid &y) {
        return sim_oid_compare(x.first, y) < 0;
    });
    // lower_bound gives the first row not below o, which may be a different one, so equality must
    // still be tested.
    if (it == rows.end() || sim_oid_compare(it->first, o) != 0)
        return SIM_NO_SUCH_INSTANCE;
    *out = sim_int(it->second);
    return SIM_OK;
}

int sim_index_get_next(const SimInstances &rows, const SimOid &after, SimOid *next, SimValue *out)
{
    // upper_bound skips a row equal to `after`, and `after` need not be a row itself.
    auto it = std::upper_bound(rows.begin(), rows.end(), after, [](const SimOid &x, const std::pair<SimOid, long> &y) {
        return sim_oid_compare(x, y.first) < 0;
    });
    if (it == rows.end())
        return 1;
    *next = it->first;
    *out = sim_int(it->second);
    return SIM_OK;
}

// Checks nothing itself, so the bindings must have passed store_set_check first. Values are stored
// in one pass and after_set runs in a second, so the order of bindings in the PDU does not affect
// what the hooks see.
void store_set_commit(const std::vector<SimVarbind> &pdu)
{
    store_generation++;
    for (auto &vb : pdu) {
        if (const Subtree *s = subtree_of(vb.oid)) {
            if (s->ops->commit)
                s->ops->commit(s->ctx, vb.oid, vb.value);
        } else {
            sim_set_value(vb.oid, vb.value);
        }
    }
    for (auto &vb : pdu) {
        if (const Subtree *s = subtree_of(vb.oid)) {
            if (s->ops->after_set)
                s->ops->after_set(s->ctx, vb.oid, vb.value);
        } else if (const HookEntry *h = hook_of(vb.oid)) {
            if (h->hooks->after_set)
                h->hooks->after_set(h->ctx, vb.oid, vb.value);
        }
    }
    // Runs once per PDU, however many bindings it has, and after all the after_set calls.
    for (auto &d : set_done)
        d.fn(d.ctx, pdu);
}

// --- time -----------------------------------------------------------------------------

long long sim_now_ms()
{
    struct timespec ts;
    // The monotonic clock is unaffected by changes to the system time, which would otherwise shift
    // timers and silence.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// fn runs from a later store_run_timers, so ctx must stay valid until then. A delay of 0 is due at
// the next run.
void sim_after_ms(unsigned ms, void (*fn)(void *), void *ctx)
{
    timers.push_back(Timer{sim_now_ms() + ms, fn, ctx});
}

// Returns the milliseconds until the next timer or the end of the silence, 0 if a timer is already
// due, or -1 if nothing is pending.
long store_run_timers()
{
    long long now = sim_now_ms();
    // Due timers are moved out before any callback runs, so a callback can call sim_after_ms
    // without disturbing the loop. They run in the order they were added, not by due time.
    std::vector<Timer> due;
    for (size_t i = 0; i < timers.size();) {
        if (timers[i].due <= now) {
            due.push_back(timers[i]);
            timers.erase(timers.begin() + (long)i);
        } else {
            i++;
        }
    }
    for (auto &t : due)
        t.fn(t.ctx);
    // Callbacks may have changed values that cached indexes were built from.
    if (!due.empty())
        store_generation++;
    long next = -1;
    // The clock is read again because the callbacks may have taken time.
    now = sim_now_ms();
    for (auto &t : timers) {
        long left = t.due > now ? (long)(t.due - now) : 0;
        if (next < 0 || left < next)
            next = left;
    }
    // The end of the silence counts as an event too, so the caller wakes up for it.
    if (silent_until > now) {
        long left = (long)(silent_until - now);
        if (next < 0 || left < next)
            next = left;
    }
    return next;
}

void sim_go_silent(unsigned ms)
{
    // A new call replaces the old period, even with a shorter one, and 0 ends the silence at once.
    silent_until = ms ? sim_now_ms() + ms : 0;
}

int sim_is_silent()
{
    return silent_until > sim_now_ms();
}

int store_silent()
{
    return sim_is_silent();
}
