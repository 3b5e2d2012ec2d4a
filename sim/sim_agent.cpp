// sim_agent.cpp - the net-snmp master agent around the object store: a
// private configuration (users, communities, views, engineID) in a temp
// dir, one handler over the whole tree in the default and the test
// context, the request log and drop rules at the parse hook, and the loop.
#include "sim/sim_internal.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>
#include <net-snmp/library/large_fd_set.h>

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// Runs the object store and the fault rules as a live SNMP agent. agent_run writes a throwaway
// configuration, lets the library read it, opens a loopback listener and loops until a signal
// arrives. A request first meets post_parse, which logs it and may drop or shorten it, and then
// sim_handler, which asks the faults and the store about each varbind. A SET takes several handler
// calls, with its accepted varbinds held in pending_set until the commit. The shared state has no
// lock, so everything but the signal flag must stay on the one thread.
const char app_name[] = "tarvo-sim";
// Requests of the context user must name this context.
const char test_context[] = "tarvoctx";

// The type a signal handler may write; main_loop tests it at the start of each pass.
volatile sig_atomic_t stop_requested = 0;
// Incremented before use, so the first logged request is 1. All varbinds of a PDU share its
// number, and dropped requests use one up too.
long pdu_seq = 0;
// Empty means there is no directory to remove.
std::string conf_dir;

// Only sets the flag, since printing or cleaning up here would not be async-signal-safe. The real
// shutdown happens in agent_run after the loop ends.
void on_signal(int)
{
    stop_requested = 1;
}

// The USM users of every simulated device (also in sim/README.md).
struct SimUser {
    const char *name;
    const char *auth;  // NULL: noAuthNoPriv
    const char *priv;  // NULL: no privacy
    const char *group; // NULL: no VACM entry at all
};

// The row of nulls must stay last, because both loops in write_config stop at the first null name.
const SimUser sim_users[] = {
    {"tarvo", "SHA", "AES", "grp_rw"},
    {"noauth", nullptr, nullptr, "grp_rw"},
    {"md5none", "MD5", nullptr, "grp_rw"},
    {"shanone", "SHA", nullptr, "grp_rw"},
    {"md5des", "MD5", "DES", "grp_rw"},
    {"md5aes", "MD5", "AES", "grp_rw"},
    {"shades", "SHA", "DES", "grp_rw"},
    {"shaaes", "SHA", "AES", "grp_rw"},
    {"ctxuser", "SHA", "AES", "grp_ctx"},
    {"limited", "SHA", "AES", "grp_limited"},
    {"noaccess", "SHA", "AES", nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

int write_config(const AgentOptions &opt)
{
    // Made here so the library does not announce creating it on stderr.
    mkdir((conf_dir + "/cert_indexes").c_str(), 0700);
    // init_snmp is given app_name as well and looks for a file of that name plus ".conf", so the
    // two must keep using the same constant.
    std::string path = conf_dir + "/" + app_name + ".conf";
    FILE *f = fopen(path.c_str(), "w");
    if (!f) {
        perror(path.c_str());
        return 1;
    }
    // Boots grow with the wall clock, so a client that talked to an earlier
    // simulator with this engineID accepts the new one's (restarted) time;
    // the old engineID line keeps the library from resetting them to 1.
    fprintf(f, "exactEngineID 0x%s\n", opt.engine_id_hex.c_str());
    fprintf(f, "oldEngineID 0x%s\n", opt.engine_id_hex.c_str());
    // At clock time 1700000500 this gives 500; a clock at or before 1700000000 would give zero or
    // less and is raised to 1.
    long boots = (long)time(nullptr) - 1700000000L;
    fprintf(f, "engineBoots %ld\n", boots > 0 ? boots : 1);
    // The words after the name set what the user can do: none, authentication, or authentication
    // with privacy. Privacy needs authentication, so priv is ignored in a row without auth.
    for (const SimUser *u = sim_users; u->name; u++) {
        if (!u->auth)
            fprintf(f, "createUser %s\n", u->name);
        else if (!u->priv)
            fprintf(f, "createUser %s %s tarvoauth\n", u->name, u->auth);
        else
            fprintf(f, "createUser %s %s tarvoauth %s tarvopriv\n", u->name, u->auth, u->priv);
    }
    // The more specific subtree decides, so in "limited" .1.3.6.1.2.1.1.5.0 is visible while
    // everything below .1.3.6.1.4.1 is hidden.
    fputs("view all included .1\n"
          "view limited included .1\n"
          "view limited excluded .1.3.6.1.4.1\n",
          f);
    // Access is a chain: community to security name, security name to group, group to views. A
    // request is refused when one link is missing.
    fprintf(f, "com2sec readsec default %s\n", opt.read_community.c_str());
    fprintf(f, "com2sec writesec default %s\n", opt.write_community.c_str());
    fputs("group grp_read v1 readsec\n"
          "group grp_read v2c readsec\n"
          "group grp_write v1 writesec\n"
          "group grp_write v2c writesec\n",
          f);
    // A user without a group still exists for USM, so its requests decode and are logged, and VACM
    // then refuses them.
    for (const SimUser *u = sim_users; u->name; u++)
        if (u->group)
            fprintf(f, "group %s usm %s\n", u->group, u->name);
    // The last three words are the read, write and notify views. "noauth" is the minimum level, so
    // stronger levels pass too, and the empty context with "exact" matches the default context
    // alone.
    fputs("access grp_read \"\" any noauth exact all none none\n"
          "access grp_write \"\" any noauth exact all all none\n"
          "access grp_rw \"\" usm noauth exact all all none\n"
          "access grp_limited \"\" usm noauth exact limited limited none\n",
          f);
    // With the context named here, a user of this group is refused in the default context.
    fprintf(f, "access grp_ctx %s usm noauth exact all all none\n", test_context);
    fclose(f);
    return 0;
}

// Removes dir and what the library put in it (one level of subdirectories).
void remove_dir(const std::string &dir, int depth)
{
    DIR *d = opendir(dir.c_str());
    if (d) {
        while (struct dirent *e = readdir(d)) {
            if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
                continue;
            std::string path = dir + "/" + e->d_name;
            // unlink fails on a directory, and that failure is the test for descending. A symbolic
            // link is itself unlinked, never followed.
            if (unlink(path.c_str()) != 0 && depth > 0)
                remove_dir(path, depth - 1);
        }
        closedir(d);
    }
    // Must come after the entries are gone, because rmdir refuses a directory that is not empty.
    rmdir(dir.c_str());
}

void remove_conf_dir()
{
    // Lets every exit path call this freely; clearing the name below turns a second call into a
    // no-op.
    if (conf_dir.empty())
        return;
    remove_dir(conf_dir, 2);
    conf_dir.clear();
}

// name_length counts sub-identifiers, not bytes, so it can serve directly as the end of the range.
SimOid vb_oid(const netsnmp_variable_list *vb)
{
    return SimOid(vb->name, vb->name + vb->name_length);
}

// Copies the value out of the PDU, so the result stays valid after the varbind is freed. The
// pointers are tested because a varbind can arrive without a value.
SimValue vb_value(const netsnmp_variable_list *vb)
{
    SimValue v;
    v.type = vb->type;
    switch (vb->type) {
    case ASN_INTEGER:
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS:
        v.integer = vb->val.integer ? *vb->val.integer : 0;
        break;
    case ASN_OBJECT_ID:
        // val_len is in bytes: with an 8-byte oid, 80 bytes make 10 sub-identifiers.
        if (vb->val.objid)
            v.oid_value.assign(vb->val.objid, vb->val.objid + vb->val_len / sizeof(oid));
        break;
    case ASN_NULL:
        break;
    default:
        if (vb->val.string)
            v.octets.assign((const char *)vb->val.string, vb->val_len);
        break;
    }
    return v;
}

// The reverse of vb_value. The library copies the bytes it is given, so a local variable or a
// temporary is enough as the source; lengths are in bytes, for OIDs too.
void set_vb(netsnmp_variable_list *vb, const SimValue &v)
{
    switch (v.type) {
    case SIM_INTEGER:
    case SIM_COUNTER32:
    case SIM_GAUGE32:
    case SIM_TIMETICKS: {
        long n = v.integer;
        snmp_set_var_typed_value(vb, v.type, &n, sizeof n);
        break;
    }
    case SIM_OBJECT_ID:
        snmp_set_var_typed_value(vb, v.type, v.oid_value.data(), v.oid_value.size() * sizeof(oid));
        break;
    case SIM_NULL:
        snmp_set_var_typed_value(vb, ASN_NULL, nullptr, 0);
        break;
    default:
        snmp_set_var_typed_value(vb, v.type, v.octets.data(), v.octets.size());
        break;
    }
}

// A value of another type than v's, for the wrongtype fault.
SimValue wrong_type_of(const SimValue &v)
{
    // Strings need their own case, as the string returned for all other types would not be a wrong
    // type for them.
    if (v.type == SIM_STRING)
        return sim_int(0);
    return sim_str("wrongtype");
}

// The two negative store codes become exception tags on the single varbind, which under v2c and v3
// leaves the others answered. Any other status is an error-status for the whole PDU.
void answer_status(netsnmp_agent_request_info *reqinfo, netsnmp_request_info *r, int status)
{
    if (status == SIM_NO_SUCH_INSTANCE)
        netsnmp_set_request_error(reqinfo, r, SNMP_NOSUCHINSTANCE);
    else if (status == SIM_NO_SUCH_OBJECT)
        netsnmp_set_request_error(reqinfo, r, SNMP_NOSUCHOBJECT);
    else
        netsnmp_set_request_error(reqinfo, r, status);
}

// One instance read, faults first.  Returns 0 answered, 1 not answered.
void handle_get(netsnmp_agent_request_info *reqinfo, netsnmp_request_info *r)
{
    SimOid o = vb_oid(r->requestvb);
    // Asked before the store, so an error, missing or fixed-value fault also works on an object
    // that does not exist.
    FaultAction f = faults_match(SNMP_MSG_GET, o);
    SimValue v;
    int status;
    switch (f.kind) {
    case FAULT_ERROR:
        answer_status(reqinfo, r, f.status);
        return;
    case FAULT_MISSING:
        answer_status(reqinfo, r, SIM_NO_SUCH_INSTANCE);
        return;
    case FAULT_VALUE:
        set_vb(r->requestvb, f.value);
        return;
    default:
        break;
    }
    status = store_get(o, &v);
    // The wrongtype and rename faults need a real value to distort, so the store's own failure
    // takes precedence over them.
    if (status != SIM_OK) {
        answer_status(reqinfo, r, status);
        return;
    }
    set_vb(r->requestvb, f.kind == FAULT_WRONGTYPE ? wrong_type_of(v) : v);
    if (f.kind == FAULT_RENAME) {
        SimOid renamed = faults_renamed(f, o);
        snmp_set_var_objid(r->requestvb, renamed.data(), renamed.size());
    }
}

// Answers with the first object after the requested name, stepping over objects that a fault
// hides. When nothing follows, the varbind is left untouched, which is how the agent learns to go
// on or to end the walk.
void handle_getnext(netsnmp_agent_request_info *reqinfo, netsnmp_request_info *r)
{
    SimOid cur = vb_oid(r->requestvb);
    SimOid next;
    SimValue v;
    int status;
    // An inclusive request counts its own name as a candidate; if no readable object has that
    // name, the search goes on as for an ordinary GETNEXT.
    if (r->inclusive && store_get(cur, &v) == SIM_OK) {
        next = cur;
        status = SIM_OK;
    } else {
        status = store_get_next(cur, &next, &v);
    }
    // Each turn skips one hidden object, and the limit bounds the time spent when a fault hides a
    // very large range.
    for (int guard = 0; guard < 100000; guard++) {
        if (status == 1)
            return;  // past our last object: the agent answers endOfMibView
        // Matched against the object found, not the name asked for: a request for x.5 that finds
        // x.5.0 is tested as x.5.0.
        FaultAction f = faults_match(SNMP_MSG_GETNEXT, next);
        if (f.kind != FAULT_MISSING) {
            SimOid answered = faults_renamed(f, next);
            snmp_set_var_objid(r->requestvb, answered.data(), answered.size());
            // The order matters: a fixed-value fault comes before the store's status, so it
            // answers even where the read itself failed.
            if (f.kind == FAULT_ERROR)
                answer_status(reqinfo, r, f.status);
            else if (f.kind == FAULT_VALUE)
                set_vb(r->requestvb, f.value);
            else if (status != SIM_OK)
                answer_status(reqinfo, r, status);
            else
                set_vb(r->requestvb, f.kind == FAULT_WRONGTYPE ? wrong_type_of(v) : v);
            return;
        }
        cur = next;
        status = store_get_next(cur, &next, &v);
    }
}

// Varbinds of the current SET that passed their check. It has to be emptied on commit, refusal,
// free and undo, or they would be stored with the next SET.
std::vector<SimVarbind> pending_set;
// In bytes; check_answer_size does nothing while this is 0 or less.
int max_message = 0;

// The size of the answer's message: its varbinds as encoded and the
// message header around them (community or the USM parameters), which
// varies by a few bytes with the request id and so is taken generously.
size_t answer_bytes(const netsnmp_pdu *pdu, const netsnmp_request_info *requests)
{
    // A v2c request with a 6-byte community starts at 46 bytes, a v3 request at 160.
    size_t total = pdu && pdu->version == SNMP_VERSION_3 ? 160 : 40 + (pdu ? pdu->community_len : 0);
    u_char buffer[4096];
    for (const netsnmp_request_info *r = requests; r; r = r->next) {
        const netsnmp_variable_list *vb = r->requestvb;
        // The build call lowers this count, so it is reset for each varbind while the buffer is
        // reused.
        size_t left = sizeof buffer;
        size_t name_len = vb->name_length;
        u_char *end = snmp_build_var_op(buffer, vb->name, &name_len, vb->type, vb->val_len, vb->val.string, &left);
        // A varbind too big for the buffer is estimated instead: a 5000-byte value under a 12-part
        // name counts as 5000 + 24 + 8 = 5032.
        total += end ? (size_t)(end - buffer) : vb->val_len + vb->name_length * 2 + 8;
    }
    return total;
}

// A device with a small message buffer answers tooBig to a request whose
// answer would not fit in it.
void check_answer_size(netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    if (max_message > 0 && requests && reqinfo->asp &&
        answer_bytes(reqinfo->asp->pdu, requests) > (size_t)max_message)
        netsnmp_set_request_error(reqinfo, requests, SNMP_ERR_TOOBIG);
}

// The agent calls this once per list for a read, and once per phase for a SET. Failures are
// attached to the request concerned, so the return value is SNMP_ERR_NOERROR even then.
int sim_handler(netsnmp_mib_handler *, netsnmp_handler_registration *,
                netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    // Done before any fault or store call, because hooks may ask through sim_current_request who
    // is being answered.
    if (reqinfo->asp && reqinfo->asp->pdu) {
        netsnmp_pdu *pdu = reqinfo->asp->pdu;
        SimRequestInfo info;
        info.pdu_type = pdu->command;
        info.version = (int)pdu->version;
        if (pdu->version == SNMP_VERSION_3) {
            info.security_name.assign(pdu->securityName ? pdu->securityName : "",
                                      pdu->securityNameLen);
            info.context.assign(pdu->contextName ? pdu->contextName : "", pdu->contextNameLen);
        } else {
            // The length is passed explicitly because a community is counted, not zero-terminated.
            info.security_name.assign((const char *)(pdu->community ? pdu->community : (u_char *)""),
                                      pdu->community_len);
        }
        info.request_id = pdu->reqid;
        store_set_current_request(info);
    }
    switch (reqinfo->mode) {
    case MODE_GET:
        for (netsnmp_request_info *r = requests; r; r = r->next)
            if (!r->processed)
                handle_get(reqinfo, r);
        // Only possible once every varbind has its value, since the answer's size is not known
        // earlier.
        check_answer_size(reqinfo, requests);
        break;
    case MODE_GETNEXT:
        for (netsnmp_request_info *r = requests; r; r = r->next)
            if (!r->processed)
                handle_getnext(reqinfo, r);
        check_answer_size(reqinfo, requests);
        break;
    case MODE_SET_RESERVE1:
        // Appended: the agent may hand one PDU over in more than one list.
        for (netsnmp_request_info *r = requests; r; r = r->next) {
            SimVarbind vb{vb_oid(r->requestvb), vb_value(r->requestvb)};
            FaultAction f = faults_match(SNMP_MSG_SET, vb.oid);
            int status = 0;
            // These two faults refuse the varbind without asking the store; the other kinds have
            // no effect on a SET and get the normal check.
            if (f.kind == FAULT_ERROR)
                status = f.status;
            else if (f.kind == FAULT_MISSING)
                status = SNMP_ERR_NOCREATION;
            else
                status = store_set_check(vb.oid, vb.value);
            // The first failure ends the phase and discards the varbinds already accepted, so none
            // of the PDU is stored.
            if (status) {
                netsnmp_set_request_error(reqinfo, r, status);
                pending_set.clear();
                return SNMP_ERR_NOERROR;
            }
            pending_set.push_back(vb);
        }
        break;
    // The store changes here and in no earlier phase. The phases between reserve and commit have
    // nothing to do and fall to the default case.
    case MODE_SET_COMMIT:
        store_set_commit(pending_set);
        pending_set.clear();
        break;
    // Nothing has been stored when these arrive, so forgetting the list is the whole rollback.
    case MODE_SET_FREE:
    case MODE_SET_UNDO:
        pending_set.clear();
        break;
    default:
        break;
    }
    return SNMP_ERR_NOERROR;
}

// Registrations are looked up by context, so agent_run calls this once for each context served.
// HANDLER_CAN_RWRITE does not include GETBULK, so the library breaks a bulk request into GETNEXT
// calls.
int register_handler(const char *context)
{
    static const oid root[] = {1, 3, 6, 1};
    netsnmp_handler_registration *reg = netsnmp_create_handler_registration(
        "tarvo-sim", sim_handler, root, OID_LENGTH(root), HANDLER_CAN_RWRITE);
    if (!reg)
        return 1;
    // Duplicated on the heap because the registration owns its context name and frees it.
    if (context && *context)
        reg->contextName = strdup(context);
    return netsnmp_register_handler(reg) == MIB_REGISTERED_OK ? 0 : 1;
}

// Parse hook of our listening session: the log sees every request that
// decoded (including those VACM refuses later), and drop rules and the
// reboot silence discard a request before the agent answers it.
int post_parse(netsnmp_session *session, netsnmp_pdu *pdu, int result)
{
    // Returning 0 from this hook discards the request, returning 1 lets the agent go on with it.
    if (!netsnmp_agent_check_parse(session, pdu, result))
        return 0;
    // Polled before the rules are used, so a change to the control file already applies to this
    // request.
    faults_poll_control_file();
    if (pdu->command != SNMP_MSG_GET && pdu->command != SNMP_MSG_GETNEXT &&
        pdu->command != SNMP_MSG_SET && pdu->command != SNMP_MSG_GETBULK)
        return 1;
    long seq = ++pdu_seq;
    std::string security, context;
    if (pdu->version == SNMP_VERSION_3) {
        security.assign(pdu->securityName ? pdu->securityName : "", pdu->securityNameLen);
        context.assign(pdu->contextName ? pdu->contextName : "", pdu->contextNameLen);
    } else {
        security.assign((const char *)(pdu->community ? pdu->community : (u_char *)""),
                        pdu->community_len);
    }
    std::vector<SimOid> oids;
    for (netsnmp_variable_list *vb = pdu->variables; vb; vb = vb->next_variable) {
        SimOid o = vb_oid(vb);
        SimValue v = vb_value(vb);
        // Only a SET carries meaningful values; in the other types they are placeholders, so none
        // is logged.
        log_varbind(seq, pdu->command, pdu->reqid, (int)pdu->version, security, context, o,
                    pdu->command == SNMP_MSG_SET ? &v : nullptr);
        oids.push_back(o);
    }
    // Placed after the logging so that silent periods still show in the log. The drop and truncate
    // rules are not consulted during a silence.
    if (store_silent())
        return 0;
    if (faults_drop_pdu(pdu->command, oids))
        return 0;
    // An answer cut short: the agent only ever sees the first varbinds, so
    // it answers them alone (the log above holds the whole request).
    long keep = faults_truncate_pdu(pdu->command, oids);
    // A negative count means no truncation, and 0 removes every varbind.
    if (keep >= 0) {
        // Points at the link to cut rather than at a varbind, so the list head needs no special
        // case. Keeping 2 of 5 ends at the second varbind's next_variable, and the third to fifth
        // are freed; a count beyond the end frees nothing.
        netsnmp_variable_list **link = &pdu->variables;
        for (long i = 0; i < keep && *link; i++)
            link = &(*link)->next_variable;
        snmp_free_varbind(*link);
        *link = nullptr;
    }
    return 1;
}

// Binds to loopback only, so the simulator cannot be reached from another host. Returns 1 after
// printing the reason.
int open_listener(int port)
{
    char address[64];
    snprintf(address, sizeof address, "udp:127.0.0.1:%d", port);
    netsnmp_transport *t = netsnmp_transport_open_server(app_name, address);
    if (!t) {
        fprintf(stderr, "tarvo-sim: cannot bind %s (address in use?)\n", address);
        return 1;
    }
    // As netsnmp_register_agent_nsap, with our own parse hook.
    netsnmp_session sess;
    snmp_sess_init(&sess);
    sess.version = SNMP_DEFAULT_VERSION;
    sess.callback = handle_snmp_packet;
    sess.authenticator = nullptr;
    sess.flags = netsnmp_ds_get_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_FLAGS);
    // The agent is the authoritative engine for SNMPv3: its own engineID, boots and time are the
    // ones clients must match.
    sess.isAuthoritative = SNMP_SESS_AUTHORITATIVE;
    if (netsnmp_sess_config_and_open_transport(&sess, t) != SNMPERR_SUCCESS) {
        fprintf(stderr, "tarvo-sim: cannot configure %s\n", address);
        netsnmp_transport_free(t);
        return 1;
    }
    // The library keeps its own copy of the session, so the local one may go out of scope. The
    // packet check runs before decoding and post_parse after it.
    if (!snmp_add(&sess, t, netsnmp_agent_check_packet, post_parse)) {
        fprintf(stderr, "tarvo-sim: cannot open a session on %s\n", address);
        return 1;
    }
    return 0;
}

void main_loop()
{
    while (!stop_requested) {
        int numfds = 0;
        // select overwrites the set, so it is built anew and released in every pass.
        netsnmp_large_fd_set readfds;
        netsnmp_large_fd_set_init(&readfds, FD_SETSIZE);
        NETSNMP_LARGE_FD_ZERO(&readfds);
        // At most 200 ms; the library shortens it for its own alarms.
        struct timeval tv = {0, 200000};
        int block = 0;
        snmp_select_info2(&numfds, &readfds, &tv, &block);
        // Runs the timers that are due and returns the milliseconds to the next one; a negative
        // result means none is waiting.
        long next_ms = store_run_timers();
        // When block is set the library has no deadline and tv is not used. The cap also bounds
        // how long a stop request can go unnoticed if the signal lands just before select.
        long wait_us = block ? 200000 : tv.tv_sec * 1000000L + tv.tv_usec;
        if (wait_us > 200000)
            wait_us = 200000;
        // A timer due in 50 ms gives 50000 and shortens the wait; one due now gives 0, which makes
        // select a mere poll.
        if (next_ms >= 0 && next_ms * 1000 < wait_us)
            wait_us = next_ms * 1000;
        tv.tv_sec = wait_us / 1000000;
        tv.tv_usec = wait_us % 1000000;
        int count = netsnmp_large_fd_set_select(numfds, &readfds, nullptr, nullptr, &tv);
        if (count > 0)
            snmp_read2(&readfds);
        else if (count == 0)
            snmp_timeout();
        else if (errno != EINTR)
            perror("select");
        netsnmp_large_fd_set_cleanup(&readfds);
        run_alarms();
        netsnmp_check_outstanding_agent_requests();
    }
}

}  // namespace

// Returns 0 after a signal has ended the loop and 1 when startup failed. The steps depend on their
// order: configuration and settings, init_agent, handlers, init_snmp, then the listener.
int agent_run(const AgentOptions &opt)
{
    // An array rather than a pointer to a literal, because mkdtemp writes the final name over the
    // X characters.
    char tmpl[] = "/tmp/tarvo-sim-XXXXXX";
    if (!mkdtemp(tmpl)) {
        perror("mkdtemp");
        return 1;
    }
    conf_dir = tmpl;
    max_message = opt.max_message;
    if (write_config(opt)) {
        remove_conf_dir();
        return 1;
    }
    // Never the user's or the system's net-snmp files, no MIB files.
    setenv("SNMPCONFPATH", conf_dir.c_str(), 1);
    setenv("SNMP_PERSISTENT_DIR", conf_dir.c_str(), 1);
    setenv("MIBS", "", 1);
    setenv("MIBDIRS", conf_dir.c_str(), 1);
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_CONFIGURATION_DIR, conf_dir.c_str());
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_PERSISTENT_DIR, conf_dir.c_str());
    // Without loading or saving, each run starts from the generated file alone and leaves no state
    // for the next.
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIB_WARNINGS, 0);
    // 0 selects the master agent role, 1 would make this a subagent.
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 0);
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_NO_ROOT_ACCESS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_VERBOSE, opt.verbose);
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_DONT_LOG_TCPWRAPPERS_CONNECTS, 1);
    snmp_enable_stderrlog();
    if (!opt.debug_tokens.empty()) {
        debug_register_tokens(opt.debug_tokens.c_str());
        snmp_set_do_debugging(1);
    }

    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_signal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // Writing to a closed pipe then fails with an error instead of ending the process.
    signal(SIGPIPE, SIG_IGN);

    init_agent(app_name);
    if (register_handler("") || register_handler(test_context)) {
        fprintf(stderr, "tarvo-sim: cannot register the handler\n");
        remove_conf_dir();
        return 1;
    }
    // Reads the configuration file, so it must follow the settings above and precede the removal
    // of the directory.
    init_snmp(app_name);
    // Everything is read: nothing of ours stays in /tmp even after a SIGKILL.
    remove_conf_dir();
    if (open_listener(opt.port)) {
        snmp_shutdown(app_name);
        return 1;
    }
    // Printed only once the port is bound, so whoever waits for this line can send at once. The
    // flush is needed because stdout to a pipe is buffered.
    printf("ready %d\n", opt.port);
    fflush(stdout);
    main_loop();
    snmp_shutdown(app_name);
    shutdown_agent();
    return 0;
}
