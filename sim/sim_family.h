// sim_family.h - what a device-family module of tarvo-sim builds on.
//
// The simulator core owns the SNMP agent, the profile file, fault injection
// and the request log.  A family module (sim/<family>*.cpp) adds the private
// objects of its devices: it registers itself with SIM_FAMILY, and when a
// profile of its family is loaded its build function fills the object store
// from the profile's card list, hooks objects whose reads or writes have
// behaviour, and registers subtrees answered by code (tables generated from
// state, returned in strict GETNEXT order).
//
// Everything runs on the agent's one thread; no locking anywhere.
//
// Order of a SET PDU (all varbinds of one PDU together):
//   1. check: every varbind in order - object exists (or a subtree claims
//      it), is writable, the value has the object's ASN.1 type, then the
//      object's hooks check / the subtree's check.  The first failure
//      answers that error-status with its index and nothing is stored.
//   2. commit: every varbind in order - stored (plain objects) or handed to
//      the subtree's commit.
//   3. after_set: every varbind in order - the object's after_set hook, the
//      subtree's after_set; then every sim_on_set_done function with the
//      whole PDU.  A command group keeps its parameter columns as plain
//      writable objects and hooks the command column's after_set, so it
//      sees all parameters of the same PDU already stored, and writes its
//      result column with sim_put/sim_set_value.
// A GET or GETNEXT reads plain objects through their read hook (a computed
// value such as "busy until time T"), subtrees through their get/get_next.
#pragma once

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/types.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// --- OIDs -------------------------------------------------------------------

typedef std::vector<oid> SimOid;

// P, the sysObjectID of the loaded profile (8 or 10 sub-identifiers).
const SimOid &sim_p();
// Parses "P.1.9.1.2.3" (P-relative), ".1.3.6.1.2.1.1.5.0" or "1.3.6.1.x..."
// (full; a text starting with "1.3.6.1." is taken as full) or "1.9.1.2.3"
// (any other bare text is relative to P).  Empty result on a syntax error.
SimOid sim_oid_parse(const char *text);
// base followed by tail: sim_oid_cat(sim_p(), {1, 9, 1, 2, slot}).
SimOid sim_oid_cat(const SimOid &base, std::initializer_list<oid> tail);
SimOid sim_oid_cat(const SimOid &base, const SimOid &tail);
// "1.3.6.1.4.1.823.3448" (numeric, no leading dot).
std::string sim_oid_text(const SimOid &o);
// <0, 0, >0 in SNMP (lexicographic) order.
int sim_oid_compare(const SimOid &a, const SimOid &b);
// 1 when o starts with prefix (o == prefix included).
int sim_oid_has_prefix(const SimOid &o, const SimOid &prefix);

// --- Values -----------------------------------------------------------------

// ASN.1 tags of the values the simulator serves.
enum {
    SIM_INTEGER = 0x02,
    SIM_STRING = 0x04,
    SIM_NULL = 0x05,
    SIM_OBJECT_ID = 0x06,
    SIM_IPADDRESS = 0x40,
    SIM_COUNTER32 = 0x41,
    SIM_GAUGE32 = 0x42,
    SIM_TIMETICKS = 0x43
};

struct SimValue {
    unsigned char type = SIM_NULL;  // one of the tags above
    long integer = 0;               // INTEGER, Counter32, Gauge32, TimeTicks
    std::string octets;             // OCTET STRING bytes; IpAddress: 4 bytes
    SimOid oid_value;               // OBJECT IDENTIFIER
};

SimValue sim_int(long v);
SimValue sim_str(const std::string &s);
SimValue sim_oidv(const SimOid &o);
SimValue sim_ip(unsigned char a, unsigned char b, unsigned char c, unsigned char d);
// Value from profile words: type "integer"|"string"|"oid"|"ipaddress"|
// "counter"|"gauge"|"timeticks" and its text.  0 ok, 1 bad type or text.
int sim_value_parse(const char *type, const char *text, SimValue *out);
// How the request log prints a value: "INTEGER 5", "STRING \"abc\"", ...
std::string sim_value_text(const SimValue &v);

// Result codes of read functions.  Positive numbers are SNMP error-status
// values (SNMP_ERR_GENERR 5, SNMP_ERR_WRONGVALUE 10, ...); the agent library
// maps v2 codes to v1 codes on SNMPv1 (see sim/README.md).
enum {
    SIM_OK = 0,
    SIM_NO_SUCH_INSTANCE = -1,  // v2c/v3 noSuchInstance, v1 noSuchName
    SIM_NO_SUCH_OBJECT = -2     // v2c/v3 noSuchObject, v1 noSuchName
};

// --- Plain objects ------------------------------------------------------------

enum { SIM_READ_ONLY = 0, SIM_READ_WRITE = 1 };

// Creates or replaces an object instance.
void sim_put(const SimOid &o, const SimValue &v, int access);
void sim_put_int(const SimOid &o, long v, int access);
void sim_put_str(const SimOid &o, const std::string &s, int access);
// Changes the value of an existing object (access and hooks kept); creates
// a read-only one when absent.
void sim_set_value(const SimOid &o, const SimValue &v);
// 0 and *out filled when the object exists, 1 otherwise (hooks not run).
int sim_get(const SimOid &o, SimValue *out);
long sim_get_int(const SimOid &o, long fallback);
void sim_remove(const SimOid &o);
void sim_remove_subtree(const SimOid &prefix);

struct SimObjectHooks {
    // On GET/GETNEXT of the object: may rewrite *v.  SIM_OK, an error-status,
    // or SIM_NO_SUCH_INSTANCE (GETNEXT then skips the object).  May be NULL.
    int (*read)(void *ctx, const SimOid &o, SimValue *v);
    // SET step 1: 0 accepts, else an error-status.  May be NULL.
    int (*check)(void *ctx, const SimOid &o, const SimValue &v);
    // SET step 3, after every varbind of the PDU was stored.  May be NULL.
    void (*after_set)(void *ctx, const SimOid &o, const SimValue &v);
};
// Attaches hooks to an object (it must exist or be created later; the hook
// stays with the OID).  hooks must outlive the simulator (a static table).
void sim_hook(const SimOid &o, const SimObjectHooks *hooks, void *ctx);

// --- Subtrees answered by code ------------------------------------------------

struct SimSubtreeOps {
    // GET of exactly o: SIM_OK with *out, SIM_NO_SUCH_INSTANCE,
    // SIM_NO_SUCH_OBJECT or an error-status.
    int (*get)(void *ctx, const SimOid &o, SimValue *out);
    // The first instance strictly after `after` (which may lie before, inside
    // or after the subtree) in SNMP order: SIM_OK with *next and *out, or 1
    // when the subtree has nothing after it.  *next must lie in the subtree.
    int (*get_next)(void *ctx, const SimOid &after, SimOid *next, SimValue *out);
    // SET step 1; NULL refuses every SET with notWritable.
    int (*check)(void *ctx, const SimOid &o, const SimValue &v);
    // SET step 2; may be NULL.
    void (*commit)(void *ctx, const SimOid &o, const SimValue &v);
    // SET step 3; may be NULL.
    void (*after_set)(void *ctx, const SimOid &o, const SimValue &v);
    // (R9500I-VOD family edit) A GETNEXT from inside the subtree that finds
    // nothing after `after` in it: an error-status the device answers
    // instead of moving on past the subtree, or 0 to move on.  May be NULL.
    int (*past_end)(void *ctx, const SimOid &after);
};
// The subtree at root is answered by ops only: plain objects below root are
// hidden.  ops must outlive the simulator.
void sim_register_subtree(const SimOid &root, const SimSubtreeOps *ops, void *ctx);

// A generated table's instances in SNMP order, built again only after the
// store may have changed (a SET or a timer), so a walk of a big table costs
// a lookup per varbind rather than a rebuild and sort per request.
typedef std::vector<std::pair<SimOid, long>> SimInstances;
struct SimInstanceIndex {
    long generation = -1;
    SimInstances rows;
};
// The index's rows, from build(ctx) (in any order) when they may be stale.
const SimInstances &sim_index_rows(SimInstanceIndex *index, SimInstances (*build)(void *ctx), void *ctx);
// GET and GETNEXT over the rows, as SimSubtreeOps.get / get_next answer.
int sim_index_get(const SimInstances &rows, const SimOid &o, SimValue *out);
int sim_index_get_next(const SimInstances &rows, const SimOid &after, SimOid *next, SimValue *out);

// (AM3440 family edit) Lets the subtree at root answer a GETNEXT with an
// instance at or before the requested name, for devices that read some
// indexes as aliases of others (the AM3440 reads s.254.x as s.1.x).  The
// alias must never be an instance itself, so walks still end.
void sim_subtree_allow_alias(const SimOid &root);

struct SimVarbind {
    SimOid oid;
    SimValue value;
};
// Called after step 3 of every SET PDU that was accepted.
void sim_on_set_done(void (*fn)(void *ctx, const std::vector<SimVarbind> &pdu), void *ctx);

// The request being answered (valid inside hooks and subtree functions).
struct SimRequestInfo {
    int pdu_type;              // SNMP_MSG_GET, SNMP_MSG_GETNEXT, SNMP_MSG_SET
    int version;               // SNMP_VERSION_1 or SNMP_VERSION_3 (2c is answered too)
    std::string security_name; // community (v1/v2c) or USM user
    std::string context;       // v3 context name, "" otherwise
    long request_id;
};
const SimRequestInfo &sim_current_request();

// --- Time ---------------------------------------------------------------------

// Milliseconds on a monotonic clock.
long long sim_now_ms();
// Runs fn(ctx) once, ms from now, on the agent's thread.
void sim_after_ms(unsigned ms, void (*fn)(void *ctx), void *ctx);
// The device answers nothing (every request dropped, still logged) for ms
// from now; 0 ends a silence.  Models a reboot after a reset.
void sim_go_silent(unsigned ms);
int sim_is_silent();

// --- The profile ----------------------------------------------------------------

struct SimCard {
    int slot = 0;             // slot index from the profile
    std::string type;         // the card word, as written (a code or a name)
    std::vector<std::pair<std::string, std::string>> attrs;  // key=value words
    int line = 0;
};
// The value of key=... on the card line, or fallback.
const char *sim_card_attr(const SimCard &c, const char *key, const char *fallback);
long sim_card_attr_int(const SimCard &c, const char *key, long fallback);

struct SimProfileLine {
    std::string keyword;
    std::vector<std::string> words;  // the words after the keyword
    int line = 0;
};

struct SimProfile {
    std::string path;
    std::string model;        // "AM3440-A" (or a test model name)
    long model_id = 0;        // last sub-identifier of P (3448)
    std::string family;       // "am3440", "o9400", "o9400x", "o9500", "o9505", "o9550", "" for none
    SimOid sys_object_id;     // P
    std::string sys_name;
    std::string firmware;
    std::vector<SimCard> cards;
    std::vector<std::pair<std::string, std::string>> params;  // "param KEY VALUE"
    std::vector<SimProfileLine> extra;  // lines with a keyword the core does not know
};
const SimProfile &sim_profile();
const char *sim_profile_param(const char *key, const char *fallback);
long sim_profile_param_int(const char *key, long fallback);

// --- Families -------------------------------------------------------------------

struct SimFamily {
    const char *name;  // matches SimProfile.family
    // Fills the store for the profile: 0 ok, 1 failed (after printing why to
    // stderr; the simulator then exits with status 1).  Runs after the
    // system group and before the profile's own "object" lines, so those
    // override what the family made.
    int (*build)(const SimProfile &profile);
};
// Used through SIM_FAMILY at namespace scope in the family's .cpp:
//   static const SimFamily am3440_family = {"am3440", am3440_sim_build};
//   SIM_FAMILY(am3440_family);
int sim_register_family(const SimFamily *family);
#define SIM_FAMILY(var) static const int var##_registration = sim_register_family(&var)

// Prints "tarvo-sim: <profile path>:<line>: <text>" to stderr; returns 1.
int sim_profile_error(int line, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
