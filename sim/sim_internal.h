// sim_internal.h - declarations shared by the simulator core's own modules
// (store, profile, faults, log, agent glue).  Family modules use
// sim_family.h only.
#pragma once

#include "sim/sim_family.h"

#include <string>
#include <vector>

// --- store (sim_store.cpp) ---------------------------------------------------

// GET of one instance: SIM_OK with *out, SIM_NO_SUCH_*, or an error-status.
int store_get(const SimOid &o, SimValue *out);
// First instance after `after`: SIM_OK with *next/*out, 1 at the end of the MIB.
int store_get_next(const SimOid &after, SimOid *next, SimValue *out);
// SET step 1 for one varbind: 0 or an error-status.
int store_set_check(const SimOid &o, const SimValue &v);
// SET steps 2 and 3 for the whole accepted PDU.
void store_set_commit(const std::vector<SimVarbind> &pdu);
void store_set_current_request(const SimRequestInfo &info);
// Runs timers that are due; returns ms until the next one (-1 none).
long store_run_timers();
// 1 while sim_go_silent is in force.
int store_silent();

// --- profile (sim_profile.cpp) -------------------------------------------------

// Loads name (a file under dir, or a path); 0 ok, 1 failed (reported).
int profile_load(const char *name, const char *dir);
// Builds the system group, runs the family, applies "object" lines; 0 or 1.
int profile_build();
// Adds an "object" line given on the command line; 0 ok, 1 too few words.
int profile_add_object_text(const char *text);
// The family table's names, for the usage text.
SimProfile &profile_mutable();

// --- faults (sim_faults.cpp) ----------------------------------------------------

enum FaultKind {
    FAULT_NONE = 0,
    FAULT_DROP,       // no answer at all
    FAULT_ERROR,      // answer error-status
    FAULT_WRONGTYPE,  // answer a value of another type
    FAULT_MISSING,    // noSuchInstance (v2c/v3), noSuchName (v1)
    FAULT_VALUE,      // answer a chosen value (count reads, then the real one)
    FAULT_TRUNCATE,   // answer only the PDU's first N varbinds
    FAULT_RENAME      // answer the varbind under another name (same value)
};

struct FaultAction {
    int kind = FAULT_NONE;
    int status = 0;    // FAULT_ERROR
    SimValue value;    // FAULT_VALUE / FAULT_WRONGTYPE (type set: forced value)
    SimOid from;       // FAULT_RENAME: the rule's OID ...
    SimOid to;         // ... and the name that takes its place
};

// The name a rename action gives to o (o with the rule's OID replaced).
SimOid faults_renamed(const FaultAction &a, const SimOid &o);

// Adds a command-line rule; 0 ok, 1 bad rule (reported).  P-relative OIDs
// are resolved after the profile is loaded, so rules are kept as text.
int faults_add_rule_text(const char *rule);
// Resolves the command-line rules against P; 0 or 1.
int faults_resolve();
void faults_set_control_file(const char *path);
// Re-reads the control file when it changed since the last look.
void faults_poll_control_file();
// The action for a request's varbind.  pdu_type SNMP_MSG_GET/GETNEXT/SET.
// Counted rules are consumed by this call.
FaultAction faults_match(int pdu_type, const SimOid &o);
// 1 when any varbind of the PDU must be dropped (consumes counted drops).
int faults_drop_pdu(int pdu_type, const std::vector<SimOid> &oids);
// The number of varbinds the answer keeps when a truncate rule matches a
// varbind of the PDU (consumes it), else -1.
long faults_truncate_pdu(int pdu_type, const std::vector<SimOid> &oids);

// --- request log (sim_log.cpp) ----------------------------------------------------

int log_open(const char *path);
// One line per varbind; value printed for SET only.
void log_varbind(long seq, int pdu_type, long reqid, int version, const std::string &security,
                 const std::string &context, const SimOid &o, const SimValue *set_value);

// --- agent (sim_agent.cpp) --------------------------------------------------------

struct AgentOptions {
    int port = 0;
    std::string engine_id_hex;  // without 0x
    std::string read_community = "public";
    std::string write_community = "private";
    int verbose = 0;
    std::string debug_tokens;
    int max_message = 0;  // 0: the transport's own limit
};
// Runs until SIGTERM/SIGINT; returns the exit status.
int agent_run(const AgentOptions &opt);

// --- util ---------------------------------------------------------------------------

// Splits on blanks, honouring "double quoted words" with \" and \\ escapes.
std::vector<std::string> split_words(const std::string &line);
