// sim_test.cpp - tarvo-sim checked from outside: Debian's snmpget, snmpgetnext,
// snmpwalk and snmpset against the simulator, started through the harness.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/sim_process.h"

namespace {

// Filled in by ToolEnvironment::SetUp before the first test and read by run_tool for each command
// line.
std::string tool_dir;

// An empty configuration and persistent dir for the snmp tools, so they read
// no user or system configuration.
class ToolEnvironment : public ::testing::Environment {
  public:
    // googletest calls this once before the first test. A fatal failure here keeps the tests from
    // running at all, so none of them runs with an empty tool_dir.
    void SetUp() override
    {
        char tmpl[] = "/tmp/tarvo-simtools-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        tool_dir = tmpl;
    }
    void TearDown() override
    {
        // The removal is recursive because the snmp tools may write persistent files into the
        // directory.
        std::string cmd = "rm -rf '" + tool_dir + "'";
        if (system(cmd.c_str()) != 0)
            fprintf(stderr, "cannot remove %s\n", tool_dir.c_str());
    }
};
// The initializer runs before main, which is early enough for googletest to pick the environment
// up. googletest owns the object from then on, so it must not be deleted here.
const ::testing::Environment *tool_env = ::testing::AddGlobalTestEnvironment(new ToolEnvironment);

struct ToolResult {
    // The tool's exit code, or -1 if it could not be started or was ended by a signal.
    int status;
    // Standard output and standard error together, so tests can look for error texts such as
    // Timeout here too.
    std::string out;
};

// Runs an snmp tool hermetically: numeric OIDs, 1 s time-out, no retry.
ToolResult run_tool(const std::string &tool, const std::string &args, const char *timeout = "1")
{
    // The command goes through the shell, so a caller has to quote values with spaces or quotes
    // itself, as in s 'x y'. With -r 0 the tool does not repeat an unanswered request, which keeps
    // the number of entries in the simulator's log predictable.
    std::string cmd = "env SNMPCONFPATH=" + tool_dir + " SNMP_PERSISTENT_DIR=" + tool_dir +
                      " MIBS= MIBDIRS=" + tool_dir + " " + tool + " -m '' -On -t " + timeout +
                      " -r 0 " + args + " 2>&1";
    ToolResult r{-1, ""};
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    // Reads to the end of the output before pclose. A tool that still had output to write into a
    // full pipe would otherwise not be able to finish.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string v1(const SimProcess &sim, const char *community = "public")
{
    return std::string("-v1 -c ") + community + " " + sim.host;
}

std::string v3(const SimProcess &sim, const std::string &user, const char *auth, const char *priv,
               const char *context = nullptr)
{
    // The security level follows from which protocols are null: no auth gives noAuthNoPriv, auth
    // alone gives authNoPriv, and both give authPriv. A priv without an auth is not a level of its
    // own and still yields noAuthNoPriv.
    std::string level = !auth ? "noAuthNoPriv" : !priv ? "authNoPriv" : "authPriv";
    std::string s = "-v3 -u " + user + " -l " + level;
    if (auth)
        s += std::string(" -a ") + auth + " -A tarvoauth";
    if (priv)
        s += std::string(" -x ") + priv + " -X tarvopriv";
    // Without a context the option is left out altogether, and the request then carries the
    // default, empty context.
    if (context)
        s += std::string(" -n ") + context;
    return s + " " + sim.host;
}

// The usual user for tests that need SNMPv3 but are not about users: authentication and privacy,
// empty context.
std::string tarvo_v3(const SimProcess &sim)
{
    return v3(sim, "tarvo", "SHA", "AES");
}

// Written without a leading dot, which is how the simulator's log shows names. The tools print one
// because of -On, so expected tool output adds it.
const char sys_object_id[] = "1.3.6.1.2.1.1.2.0";
const char sys_name[] = "1.3.6.1.2.1.1.5.0";

bool contains(const std::string &hay, const std::string &needle)
{
    return hay.find(needle) != std::string::npos;
}

// --- profiles -------------------------------------------------------------------

struct ProfileCase {
    const char *profile;
    // Has the leading dot that -On prints, unlike the plain names used in requests.
    const char *sys_object_id;
    const char *sys_name;
};

// The proper profiles have 8 sub-identifiers under 823, 953 and 3399, and 10 under 4249. The bad-
// ones break this pattern: 1.3.6.1.4.1.823.1.3448 has 9, and the two bad-enterprise ones have the
// length that belongs to the other group. The simulator is expected to serve them all as written.
const ProfileCase profile_cases[] = {
    {"am3440-a", ".1.3.6.1.4.1.823.3448", "TARVO-AM3440-A"},
    {"am3440-b", ".1.3.6.1.4.1.823.3442", "TARVO-AM3440-B"},
    {"am3440-c", ".1.3.6.1.4.1.4249.1.2.3443", "TARVO-AM3440-C"},
    {"am3440-d", ".1.3.6.1.4.1.953.3444", "TARVO-AM3440-D"},
    {"o9400r", ".1.3.6.1.4.1.3399.9400", "TARVO-O9400R"},
    {"z9400e-vir16", ".1.3.6.1.4.1.953.9404", "TARVO-Z9400E-VIR16"},
    {"d9400u-zoz", ".1.3.6.1.4.1.4249.1.2.9405", "TARVO-D9400U-ZOZ"},
    {"o9500r", ".1.3.6.1.4.1.823.9500", "TARVO-O9500R"},
    {"r9500i-vod", ".1.3.6.1.4.1.3399.9505", "TARVO-R9500I-VOD"},
    {"o9550r", ".1.3.6.1.4.1.4249.1.2.9550", "TARVO-O9550R"},
    {"o9550r-c", ".1.3.6.1.4.1.953.9551", "TARVO-O9550R-C"},
    {"o9550r-d", ".1.3.6.1.4.1.3399.9552", "TARVO-O9550R-D"},
    {"bad-9-subids", ".1.3.6.1.4.1.823.1.3448", "BAD-9-SUBIDS"},
    {"bad-enterprise-8", ".1.3.6.1.4.1.4249.3448", "BAD-ENTERPRISE-8"},
    {"bad-enterprise-10", ".1.3.6.1.4.1.823.1.2.3448", "BAD-ENTERPRISE-10"},
    {"unknown-model", ".1.3.6.1.4.1.823.4711", "UNKNOWN-MODEL"},
    {"model-0", ".1.3.6.1.4.1.823.0", "MODEL-0"},
    {"long-sysname", ".1.3.6.1.4.1.823.3448", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
};

TEST(sim_profiles, serve_sys_object_id_and_sys_name)
{
    for (const ProfileCase &c : profile_cases) {
        SCOPED_TRACE(c.profile);
        // Declared inside the loop, so each simulator is stopped by its destructor before the next
        // profile starts.
        SimProcess sim;
        ASSERT_EQ(0, sim_start(&sim, c.profile));
        ToolResult r = run_tool("snmpget", v1(sim) + " " + sys_object_id + " " + sys_name);
        EXPECT_EQ(0, r.status) << r.out;
        // The newline in the expected text closes the match. Without it, an answer ending in 34480
        // would also pass for one ending in 3448.
        EXPECT_TRUE(contains(r.out, std::string(".1.3.6.1.2.1.1.2.0 = OID: ") + c.sys_object_id + "\n"))
            << r.out;
        EXPECT_TRUE(contains(r.out, std::string(".1.3.6.1.2.1.1.5.0 = STRING: \"") + c.sys_name + "\""))
            << r.out;
    }
}

TEST(sim_profiles, bad_profile_fails_to_start_with_reason)
{
    char path[] = "/tmp/tarvo-simprof-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The fault is on the first line of the file, hence the ":1:" in the expected message.
    const char text[] = "model NO-SUCH-MODEL\n";
    ASSERT_EQ((ssize_t)sizeof text - 1, write(fd, text, sizeof text - 1));
    close(fd);
    // Started directly and not through sim_start, because the test needs the exit status and the
    // error text of a process that refuses to run.
    std::string cmd = sim_binary_path() + " --port 1 --profile " + path + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(nullptr, p);
    char buf[512] = {0};
    size_t n = fread(buf, 1, sizeof buf - 1, p);
    // fread does not terminate what it read. One byte of the buffer was held back for this null,
    // since contains() takes the buffer as a C string.
    buf[n] = 0;
    int st = pclose(p);
    unlink(path);
    EXPECT_EQ(1, WEXITSTATUS(st));
    EXPECT_TRUE(contains(buf, ":1: unknown model \"NO-SUCH-MODEL\"")) << buf;
}

// --- SNMPv1 communities ----------------------------------------------------------

TEST(sim_v1, read_community_reads_write_community_writes)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "am3440-a"));
    ToolResult r = run_tool("snmpset", v1(sim, "public") + " " + sys_name + " s changed");
    EXPECT_NE(0, r.status);
    // SNMPv1 has no status for missing write access, so the refusal arrives as noSuchName even
    // though the object can be read.
    EXPECT_TRUE(contains(r.out, "(noSuchName)")) << r.out;
    r = run_tool("snmpget", v1(sim) + " " + sys_name);
    EXPECT_TRUE(contains(r.out, "STRING: \"TARVO-AM3440-A\"")) << r.out;

    r = run_tool("snmpset", v1(sim, "private") + " " + sys_name + " s changed");
    EXPECT_EQ(0, r.status) << r.out;
    r = run_tool("snmpget", v1(sim) + " " + sys_name);
    EXPECT_TRUE(contains(r.out, "STRING: \"changed\"")) << r.out;

    // Two entries, because the SET refused for the public community is logged as well. The brief
    // form has no security name, so the full log is used below to tell the two apart.
    std::vector<std::string> sets = sim_log_brief(&sim, "SET");
    ASSERT_EQ(2u, sets.size());
    EXPECT_EQ("SET 1.3.6.1.2.1.1.5.0 STRING \"changed\"", sets[0]);
    std::vector<SimLogEntry> log = sim_log(&sim);
    // Four requests with one varbind each, in the order SET, GET, SET, GET. Index 2 is therefore
    // the SET made with the private community.
    ASSERT_EQ(4u, log.size());
    EXPECT_EQ("public", log[0].security);
    EXPECT_EQ("private", log[2].security);
    EXPECT_EQ("v1", log[2].version);
}

TEST(sim_v1, unknown_community_gets_no_answer)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "am3440-a"));
    // The time-out is the expected result here, so 0.2 s is used in place of the default 1 s to
    // keep the test short.
    ToolResult r = run_tool("snmpget", v1(sim, "nosuch") + " " + sys_name, "0.2");
    EXPECT_NE(0, r.status);
    EXPECT_TRUE(contains(r.out, "Timeout")) << r.out;
    // A request with an unknown community gets no answer but is still written to the log.
    ASSERT_EQ(1u, sim_log(&sim).size());
}

TEST(sim_v1, other_communities_from_the_command_line)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "am3440-a",
                           {"--read-community", "rd", "--write-community", "wr"}));
    EXPECT_EQ(0, run_tool("snmpget", v1(sim, "rd") + " " + sys_name).status);
    EXPECT_EQ(0, run_tool("snmpset", v1(sim, "wr") + " " + sys_name + " s x").status);
    // The replaced read community must stay read-only, so this SET has to fail where the same one
    // with the write community succeeded.
    EXPECT_NE(0, run_tool("snmpset", v1(sim, "rd") + " " + sys_name + " s y").status);
}

// --- SNMPv3 users ----------------------------------------------------------------

struct UserCase {
    const char *user;
    // Null means no authentication; priv below is null for no privacy. v3() derives the security
    // level from the two.
    const char *auth;
    const char *priv;
};

// The users cover noAuthNoPriv, and each of MD5 and SHA with no privacy, DES and AES. The first
// entry is the one tarvo_v3() uses, with the same protocols as shaaes.
const UserCase user_cases[] = {
    {"tarvo", "SHA", "AES"},   {"noauth", nullptr, nullptr}, {"md5none", "MD5", nullptr},
    {"shanone", "SHA", nullptr}, {"md5des", "MD5", "DES"},  {"md5aes", "MD5", "AES"},
    {"shades", "SHA", "DES"},  {"shaaes", "SHA", "AES"},
};

TEST(sim_v3, every_user_level_and_protocol_reads_and_writes)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "am3440-a"));
    for (const UserCase &c : user_cases) {
        SCOPED_TRACE(c.user);
        std::string who = v3(sim, c.user, c.auth, c.priv);
        ToolResult r = run_tool("snmpget", who + " " + sys_object_id);
        EXPECT_EQ(0, r.status) << r.out;
        EXPECT_TRUE(contains(r.out, "OID: .1.3.6.1.4.1.823.3448")) << r.out;
        // The user's own name is written, so reading it back shows that this user's SET took
        // effect and not the one from the previous round.
        r = run_tool("snmpset", who + " " + sys_name + " s " + c.user);
        EXPECT_EQ(0, r.status) << r.out;
        r = run_tool("snmpget", who + " " + sys_name);
        EXPECT_TRUE(contains(r.out, std::string("STRING: \"") + c.user + "\"")) << r.out;
    }
    // Holds for the whole log: no request of another version got in, and a request sent without a
    // context is logged with an empty one.
    for (auto &e : sim_log(&sim)) {
        EXPECT_EQ("v3", e.version);
        EXPECT_EQ("", e.context);
    }
}

TEST(sim_v3, engine_id_is_stable_per_port)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "am3440-a"));
    char id[64];
    // The last two bytes are the port as four hex digits: port 16161 is 3f21 in hex, so the ID
    // ends in 3f21. Simulators on different ports therefore have different engine IDs, and one
    // restarted on the same port keeps its own.
    snprintf(id, sizeof id, "0x80001f8880746172766f73696d%04x", sim.port);
    // A client told the engineID skips discovery: it must be the agent's.
    ToolResult r = run_tool("snmpget", "-e " + std::string(id) + " " + tarvo_v3(sim) + " " + sys_name);
    EXPECT_EQ(0, r.status) << r.out;
    // The counter-check: with an engine ID that is not the agent's, the request must fail. This
    // shows that -e really was used and that the tool did not discover the right ID by itself.
    r = run_tool("snmpget", "-e 0x80001f8880aabbccdd " + tarvo_v3(sim) + " " + sys_name);
    EXPECT_NE(0, r.status) << r.out;
}

TEST(sim_v3, a_user_one_level_above_its_minimum_is_answered)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "am3440-a"));
    // The authPriv user at authNoPriv.
    ToolResult r = run_tool("snmpget", v3(sim, "tarvo", "SHA", nullptr) + " " + sys_name);
    EXPECT_EQ(0, r.status) << r.out;
}

TEST(sim_v3, wrong_pass_phrase_and_unknown_user_get_reports)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "am3440-a"));
    // Spelled out by hand because v3() puts in the correct pass phrases and offers no way to
    // change them.
    ToolResult r = run_tool("snmpget",
                            "-v3 -u tarvo -l authPriv -a SHA -A wrongpass1 -x AES -X tarvopriv " +
                                sim.host + " " + sys_name);
    EXPECT_NE(0, r.status);
    EXPECT_TRUE(contains(r.out, "Authentication failure")) << r.out;
    // This user name is not configured in the simulator, and the agent says so in a different
    // report from the one for a wrong pass phrase.
    r = run_tool("snmpget", v3(sim, "nobody", "SHA", "AES") + " " + sys_name);
    EXPECT_NE(0, r.status);
    EXPECT_TRUE(contains(r.out, "Unknown user name")) << r.out;
}

TEST(sim_v3, context_user_needs_its_context)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "am3440-a"));
    ToolResult r = run_tool("snmpget", v3(sim, "ctxuser", "SHA", "AES", "tarvoctx") + " " + sys_object_id);
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_TRUE(contains(r.out, "OID: .1.3.6.1.4.1.823.3448")) << r.out;
    // The same store behind both contexts: a SET in one is read in the other.
    r = run_tool("snmpset", v3(sim, "ctxuser", "SHA", "AES", "tarvoctx") + " " + sys_name + " s inctx");
    EXPECT_EQ(0, r.status) << r.out;
    r = run_tool("snmpget", tarvo_v3(sim) + " " + sys_name);
    EXPECT_TRUE(contains(r.out, "\"inctx\"")) << r.out;

    // The same user and keys, but the empty context. The user is authenticated, so the refusal
    // comes from access control and reads authorizationError.
    r = run_tool("snmpget", v3(sim, "ctxuser", "SHA", "AES") + " " + sys_object_id);
    EXPECT_NE(0, r.status);
    EXPECT_TRUE(contains(r.out, "authorizationError")) << r.out;

    std::vector<SimLogEntry> log = sim_log(&sim);
    // Only the first entry is examined, the GET with the context; the number of later entries does
    // not matter here.
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ("tarvoctx", log[0].context);
    EXPECT_EQ("ctxuser", log[0].security);
}

TEST(sim_v3, user_without_access_gets_authorization_error)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "am3440-a"));
    // The pass phrases are right, so the request gets through authentication. The user simply has
    // no access, which gives authorizationError and not a report.
    ToolResult r = run_tool("snmpget", v3(sim, "noaccess", "SHA", "AES") + " " + sys_object_id);
    EXPECT_NE(0, r.status);
    EXPECT_TRUE(contains(r.out, "authorizationError")) << r.out;
}

TEST(sim_v3, limited_user_sees_no_private_objects)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "columns"));
    // One request asks for a name the user may see and one it may not. The hidden object does not
    // fail the PDU: it is reported as No Such Object in its own varbind, next to the normal answer
    // for the first.
    ToolResult r = run_tool("snmpget", v3(sim, "limited", "SHA", "AES") + " " + sys_object_id +
                                           " 1.3.6.1.4.1.823.3448.1.100.1.1.1");
    EXPECT_TRUE(contains(r.out, "OID: .1.3.6.1.4.1.823.3448\n")) << r.out;
    EXPECT_TRUE(contains(r.out, ".1.3.6.1.4.1.823.3448.1.100.1.1.1 = No Such Object")) << r.out;
}

// --- generic objects, multi-varbind PDUs -------------------------------------------------

const char col_prefix[] = "1.3.6.1.4.1.823.3448.1.100.1.";

// Names a cell of the test table: column(3) is 1.3.6.1.4.1.823.3448.1.100.1.3.1 and column(3, 7)
// ends in .3.7. The last number is the row.
std::string column(int c, int row = 1)
{
    return col_prefix + std::to_string(c) + "." + std::to_string(row);
}

TEST(sim_objects, get_of_32_columns_in_one_pdu_keeps_order_and_types)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "columns"));
    std::string oids;
    // Asks from 32 down to 1, the reverse of OID order, so an agent that sorted the varbinds would
    // fail the exact comparison below.
    for (int c = 32; c >= 1; c--)
        oids += " " + column(c);
    for (const char *proto : {"v1", "v3"}) {
        SCOPED_TRACE(proto);
        // The log goes on across the two rounds, so it is emptied to let each one count just its
        // own 32 entries.
        sim_clear_log(&sim);
        ToolResult r = run_tool("snmpget", (proto[1] == '1' ? v1(sim) : tarvo_v3(sim)) + oids);
        ASSERT_EQ(0, r.status) << r.out;
        std::string expect;
        // The columns profile holds ten times the column number in row 1: column 7 is 70.
        for (int c = 32; c >= 1; c--)
            expect += "." + column(c) + " = INTEGER: " + std::to_string(c * 10) + "\n";
        EXPECT_EQ(expect, r.out);
        std::vector<SimLogEntry> log = sim_log(&sim);
        ASSERT_EQ(32u, log.size());
        // The sequence number belongs to the PDU, not to the varbind. Equal numbers prove that all
        // 32 were handled as one request.
        for (auto &e : log)
            EXPECT_EQ(log[0].seq, e.seq);
        EXPECT_EQ("GET " + column(32), log[0].brief());
    }
}

TEST(sim_objects, set_of_32_columns_in_one_pdu_is_read_back)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "columns"));
    std::string args;
    // Column c is set to -c. The profile's own values in this row are positive, so a value left
    // over from the profile cannot be taken for a stored one.
    for (int c = 1; c <= 32; c++)
        args += " " + column(c) + " i " + std::to_string(-c);
    ToolResult r = run_tool("snmpset", v1(sim, "private") + args);
    ASSERT_EQ(0, r.status) << r.out;
    std::vector<std::string> sets = sim_log_brief(&sim, "SET");
    ASSERT_EQ(32u, sets.size());
    EXPECT_EQ("SET " + column(1) + " INTEGER -1", sets[0]);
    EXPECT_EQ("SET " + column(32) + " INTEGER -32", sets[31]);
    std::string oids;
    for (int c = 1; c <= 32; c++)
        oids += " " + column(c);
    // Written under v1 and read under v3, so the test also shows that both versions reach the same
    // store.
    r = run_tool("snmpget", tarvo_v3(sim) + oids);
    for (int c = 1; c <= 32; c++)
        EXPECT_TRUE(contains(r.out, "." + column(c) + " = INTEGER: " + std::to_string(-c) + "\n"))
            << c << r.out;
}

TEST(sim_objects, one_bad_varbind_stores_nothing)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "columns"));
    // Column 2 is fine, the read-only object is not: neither changes.
    ToolResult r = run_tool("snmpset", tarvo_v3(sim) + " " + column(2) + " i 99 " +
                                           "1.3.6.1.4.1.823.3448.1.101.4.0 i 8");
    EXPECT_NE(0, r.status);
    EXPECT_TRUE(contains(r.out, "notWritable")) << r.out;
    EXPECT_TRUE(contains(r.out, "Failed object: .1.3.6.1.4.1.823.3448.1.101.4.0")) << r.out;
    r = run_tool("snmpget", tarvo_v3(sim) + " " + column(2));
    // 20 is the value from the profile; 99 would mean that half of the PDU had been stored.
    EXPECT_TRUE(contains(r.out, "INTEGER: 20\n")) << r.out;
}

struct SetErrorCase {
    const char *what;
    std::string args;
    // The status as sent to a v3 client. An SNMPv1 answer can carry only the older codes, so
    // v1_error holds the one it is mapped to, in the parentheses the tool prints around those.
    const char *v3_error;
    const char *v1_error;
};

TEST(sim_objects, set_errors_under_v3_and_v1)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "columns"));
    const SetErrorCase cases[] = {
        {"wrong type", column(3) + " s text", "wrongType", "(badValue)"},
        {"read-only", "1.3.6.1.4.1.823.3448.1.101.4.0 i 1", "notWritable", "(noSuchName)"},
        {"absent", column(3, 9) + " i 1", "noCreation", "(noSuchName)"},
    };
    // A refused SET stores nothing, so the same arguments can be sent twice, first under v3 and
    // then under v1.
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        ToolResult r = run_tool("snmpset", tarvo_v3(sim) + " " + c.args);
        EXPECT_TRUE(contains(r.out, c.v3_error)) << r.out;
        r = run_tool("snmpset", v1(sim, "private") + " " + c.args);
        EXPECT_TRUE(contains(r.out, c.v1_error)) << r.out;
    }
}

TEST(sim_objects, exact_types_of_string_oid_and_ipaddress)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "columns"));
    ToolResult r = run_tool("snmpget", v1(sim) + " 1.3.6.1.4.1.823.3448.1.101.1.0 "
                                                 "1.3.6.1.4.1.823.3448.1.101.2.0 "
                                                 "1.3.6.1.4.1.823.3448.1.101.3.0");
    EXPECT_EQ(".1.3.6.1.4.1.823.3448.1.101.1.0 = STRING: \"hello world\"\n"
              ".1.3.6.1.4.1.823.3448.1.101.2.0 = OID: .1.3.6.1.4.1.823.3448.7\n"
              ".1.3.6.1.4.1.823.3448.1.101.3.0 = IpAddress: 127.0.0.1\n",
              r.out);
    // The single quotes are for the shell, so the value that reaches the agent is the three
    // characters a"b.
    r = run_tool("snmpset", v1(sim, "private") + " 1.3.6.1.4.1.823.3448.1.101.3.0 a 10.1.2.3 "
                                                 "1.3.6.1.4.1.823.3448.1.101.1.0 s 'a\"b'");
    EXPECT_EQ(0, r.status) << r.out;
    std::vector<std::string> sets = sim_log_brief(&sim, "SET");
    ASSERT_EQ(2u, sets.size());
    // The entries follow the order of the varbinds in the request, not OID order: 101.3.0 was sent
    // before 101.1.0. In the second one the quote inside the value is logged with a backslash
    // before it.
    EXPECT_EQ("SET 1.3.6.1.4.1.823.3448.1.101.3.0 IPADDRESS 10.1.2.3", sets[0]);
    EXPECT_EQ("SET 1.3.6.1.4.1.823.3448.1.101.1.0 STRING \"a\\\"b\"", sets[1]);
}

TEST(sim_objects, getnext_and_walk_follow_oid_order)
{
    SimProcess sim;
    // The extra object is given on top of the profile and adds row 10 to column 1.
    ASSERT_EQ(0, sim_start(&sim, "columns", {"--object", "P.1.100.1.1.10 integer 5"}));
    // Row 10 of column 1 sorts after row 2: numeric, not text order.
    ToolResult r = run_tool("snmpgetnext", v1(sim) + " " + column(1, 2));
    EXPECT_EQ("." + column(1, 10) + " = INTEGER: 5\n", r.out);
    // The walk ends by itself when the next name leaves column 2, so exactly its two rows are
    // expected.
    r = run_tool("snmpwalk", v1(sim) + " 1.3.6.1.4.1.823.3448.1.100.1.2");
    EXPECT_EQ("." + column(2, 1) + " = INTEGER: 20\n." + column(2, 2) + " = INTEGER: 202\n", r.out);
    // This is the last object in the store, so there is no successor. Version 2c is used because
    // it reports the end of the view as a value in the varbind, where v1 would answer with an
    // error.
    r = run_tool("snmpgetnext", "-v2c -c public " + sim.host + " 1.3.6.1.4.1.823.3448.1.101.4.0");
    EXPECT_TRUE(contains(r.out, "No more variables left in this MIB View")) << r.out;
    // GETBULK (snmpwalk under v2c) goes through the same store.
    r = run_tool("snmpwalk", "-v2c -c public " + sim.host + " 1.3.6.1.4.1.823.3448.1.100.1.8");
    EXPECT_EQ("." + column(8, 1) + " = INTEGER: 80\n." + column(8, 2) + " = INTEGER: 208\n", r.out);
}

TEST(sim_objects, absent_instance_and_object)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "columns"));
    // Column 3 exists but has no row 7, while nothing exists at 9.9. SNMPv3 reports the two
    // differently and varbind by varbind; v1 would give noSuchName for either.
    ToolResult r = run_tool("snmpget", tarvo_v3(sim) + " " + column(3, 7) + " 1.3.6.1.4.1.823.3448.9.9");
    EXPECT_TRUE(contains(r.out, "." + column(3, 7) + " = No Such Instance")) << r.out;
    EXPECT_TRUE(contains(r.out, ".1.3.6.1.4.1.823.3448.9.9 = No Such Object")) << r.out;
}

// --- fault injection ----------------------------------------------------------------------

TEST(sim_faults, drop_from_command_line_and_control_file)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "columns", {"--fault", "drop P.1.100.1.5 count=1"}));
    // The rule names column 5 only, yet column 4 gets no answer either, because a drop applies to
    // the whole PDU.
    ToolResult r = run_tool("snmpget", v1(sim) + " " + column(4) + " " + column(5), "0.2");
    EXPECT_TRUE(contains(r.out, "Timeout")) << r.out;
    // count=1: the next request is answered.
    r = run_tool("snmpget", v1(sim) + " " + column(5));
    EXPECT_EQ(0, r.status) << r.out;
    // Two entries from the dropped request and one from the answered one: a dropped PDU is still
    // logged, varbind by varbind.
    ASSERT_EQ(3u, sim_log(&sim).size());

    // This rule has no count and covers the whole table by its prefix. It stays in force until the
    // rules are replaced, so sys_name, which lies elsewhere, is used to show that the simulator
    // still answers.
    ASSERT_EQ(0, sim_set_faults(&sim, {"drop P.1.100"}));
    r = run_tool("snmpget", tarvo_v3(sim) + " " + column(1), "0.2");
    EXPECT_TRUE(contains(r.out, "Timeout")) << r.out;
    r = run_tool("snmpget", tarvo_v3(sim) + " " + sys_name);
    EXPECT_EQ(0, r.status) << r.out;
    // An empty list takes all rules away, and the column that was dropped above is answered again.
    ASSERT_EQ(0, sim_set_faults(&sim, {}));
    r = run_tool("snmpget", tarvo_v3(sim) + " " + column(1));
    EXPECT_EQ(0, r.status) << r.out;
}

TEST(sim_faults, silent_drops_everything_for_a_while)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "columns"));
    // The silence would last a minute, far longer than the test. The answer further down therefore
    // comes from "silent 0" ending it early, not from its running out.
    ASSERT_EQ(0, sim_set_faults(&sim, {"silent 60000"}));
    ToolResult r = run_tool("snmpget", v1(sim) + " " + sys_name, "0.2");
    EXPECT_TRUE(contains(r.out, "Timeout")) << r.out;
    ASSERT_EQ(0, sim_set_faults(&sim, {"silent 0"}));
    r = run_tool("snmpget", v1(sim) + " " + sys_name);
    EXPECT_EQ(0, r.status) << r.out;
}

struct MappingCase {
    const char *status;
    // Statuses that SNMPv1 already had are printed as a name in parentheses, the later ones
    // without, hence the two styles in the table.
    const char *v3_text;   // what snmpget prints for the status (v3, and v1 GET)
    const char *v1_set;    // what snmpset prints under v1
};

// The agent library maps v2 error-status values to SNMPv1 ones in SET
// answers only; a v1 GET answer carries the status unchanged.
const MappingCase mapping_cases[] = {
    {"tooBig", "(tooBig)", "(tooBig)"},
    {"noSuchName", "(noSuchName)", "(noSuchName)"},
    {"badValue", "(badValue)", "(badValue)"},
    {"readOnly", "(readOnly)", "(readOnly)"},
    {"genErr", "(genError)", "(genError)"},
    {"noAccess", "noAccess", "(noSuchName)"},
    {"wrongType", "wrongType", "(badValue)"},
    {"wrongLength", "wrongLength", "(badValue)"},
    {"wrongEncoding", "wrongEncoding", "(badValue)"},
    {"wrongValue", "wrongValue", "(badValue)"},
    {"noCreation", "noCreation", "(noSuchName)"},
    {"inconsistentValue", "inconsistentValue", "(badValue)"},
    {"resourceUnavailable", "resourceUnavailable", "(genError)"},
    {"commitFailed", "commitFailed", "(genError)"},
    {"undoFailed", "undoFailed", "(genError)"},
    {"authorizationError", "authorizationError", "(noSuchName)"},
    {"notWritable", "notWritable", "(noSuchName)"},
    {"inconsistentName", "inconsistentName", "(noSuchName)"},
};

TEST(sim_faults, error_status_under_v3_and_v1)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "columns"));
    for (const MappingCase &c : mapping_cases) {
        SCOPED_TRACE(c.status);
        // Replaces the rule of the previous round. It has no count, so it answers all three
        // requests that follow with the same status.
        ASSERT_EQ(0, sim_set_faults(&sim, {std::string("error P.1.100.1.2 ") + c.status}));
        // Column 1 is not covered by the rule and comes first, so the error index has to point at
        // the second varbind for the tool to name column 2 as the failed object.
        ToolResult r = run_tool("snmpget", tarvo_v3(sim) + " " + column(1) + " " + column(2));
        EXPECT_TRUE(contains(r.out, std::string("Reason: ") + c.v3_text)) << r.out;
        EXPECT_TRUE(contains(r.out, "Failed object: ." + column(2) + "\n")) << r.out;
        r = run_tool("snmpget", v1(sim) + " " + column(2));
        EXPECT_TRUE(contains(r.out, std::string("Reason: ") + c.v3_text)) << r.out;
        r = run_tool("snmpset", v1(sim, "private") + " " + column(2) + " i 5");
        EXPECT_TRUE(contains(r.out, std::string("Reason: ") + c.v1_set)) << r.out;
    }
}

TEST(sim_faults, error_limited_to_set_and_counted)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "columns", {"--fault", "error P.1.100.1.2.1 commitFailed on=set count=1"}));
    // The rule is limited to SET, so this GET succeeds and does not use up the single count, which
    // the SET after it still needs.
    EXPECT_EQ(0, run_tool("snmpget", tarvo_v3(sim) + " " + column(2)).status);
    ToolResult r = run_tool("snmpset", tarvo_v3(sim) + " " + column(2) + " i 5");
    EXPECT_TRUE(contains(r.out, "commitFailed")) << r.out;
    // The count of 1 has been used by the failed SET, so the same object can now be written.
    r = run_tool("snmpset", tarvo_v3(sim) + " " + column(2) + " i 6");
    EXPECT_EQ(0, r.status) << r.out;
}

TEST(sim_faults, wrong_type_missing_and_value_for_n_reads)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "columns"));
    // The last rule gives the integer 1 for 2 reads, after which the stored 30 shows again. The
    // wrongtype rule answers an integer with a string and a string with an integer, so it is tried
    // on one object of each type.
    ASSERT_EQ(0, sim_set_faults(&sim, {"wrongtype P.1.100.1.1.1", "wrongtype P.1.101.1.0",
                                       "missing P.1.100.1.2.1", "value P.1.100.1.3.1 integer 1 2"}));
    // All four rules act within one PDU, each on its own varbind. This is also the first of the
    // two reads of column 3 that the value rule covers.
    ToolResult r = run_tool("snmpget", tarvo_v3(sim) + " " + column(1) + " 1.3.6.1.4.1.823.3448.1.101.1.0 " +
                                           column(2) + " " + column(3));
    EXPECT_TRUE(contains(r.out, "." + column(1) + " = STRING: \"wrongtype\"\n")) << r.out;
    EXPECT_TRUE(contains(r.out, ".1.3.6.1.4.1.823.3448.1.101.1.0 = INTEGER: 0\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "." + column(2) + " = No Such Instance")) << r.out;
    EXPECT_TRUE(contains(r.out, "." + column(3) + " = INTEGER: 1\n")) << r.out;

    // SNMPv1 has no per-varbind marker for a missing instance, so the whole request fails with
    // noSuchName.
    r = run_tool("snmpget", v1(sim) + " " + column(2));
    EXPECT_TRUE(contains(r.out, "(noSuchName)")) << r.out;
    // GETNEXT steps over the missing instance.
    r = run_tool("snmpgetnext", v1(sim) + " " + column(2).substr(0, column(2).size() - 2));
    // The request name is column(2) with its last two characters, ".1", cut off, that is the
    // column itself. Its successor would be row 1, which the rule hides, so row 2 with 202 is
    // next.
    EXPECT_EQ("." + column(2, 2) + " = INTEGER: 202\n", r.out);
    // The third read of column 3 gets the real value.
    r = run_tool("snmpget", v1(sim) + " " + column(3));
    // The second and last read that gets the substitute value, as the first was part of the
    // four-varbind request above. The next read returns the stored 30.
    EXPECT_EQ("." + column(3) + " = INTEGER: 1\n", r.out);
    r = run_tool("snmpget", v1(sim) + " " + column(3));
    EXPECT_EQ("." + column(3) + " = INTEGER: 30\n", r.out);
}

TEST(sim_faults, truncate_keeps_the_first_varbinds_and_rename_gives_another_name)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "columns"));
    // The number after the OID in a truncate rule is how many varbinds the answer keeps. A rename
    // swaps the matched prefix and keeps the rest: P.1.100.1.4.1 becomes P.1.100.1.8.1, since the
    // rule for column 4 names no row.
    ASSERT_EQ(0, sim_set_faults(&sim, {"truncate P.1.100.1.1.1 2 count=1", "truncate P.1.100.1.5.1 0 count=1",
                                       "rename P.1.100.1.3.1 P.1.100.1.9.1", "rename P.1.100.1.4 P.1.100.1.8"}));
    const std::string four = column(1) + " " + column(2) + " " + column(3) + " " + column(4);
    // The answer carries the first two varbinds only (snmpget takes it as it comes).
    ToolResult r = run_tool("snmpget", v1(sim) + " " + four);
    EXPECT_TRUE(contains(r.out, "." + column(1) + " = INTEGER: 10\n." + column(2) + " = INTEGER: 20\n")) << r.out;
    // Columns 1 and 2 are followed by nothing, so the answer was cut after the second varbind and
    // column 3 was not moved or marked in any way.
    EXPECT_FALSE(contains(r.out, column(3))) << r.out;
    // Counted: the next request is whole, with the renamed varbinds under
    // their new names and their own values.
    r = run_tool("snmpget", tarvo_v3(sim) + " " + four);
    EXPECT_EQ("." + column(1) + " = INTEGER: 10\n." + column(2) + " = INTEGER: 20\n." + column(9) +
                  " = INTEGER: 30\n." + column(8) + " = INTEGER: 40\n",
              r.out);
    // GETNEXT: the rule applies to the name answered.
    r = run_tool("snmpgetnext", v1(sim) + " " + column(3, 2));
    // The successor of row 2 in column 3 is column 4 row 1, which holds 40. The answer names
    // column 8 but keeps the 40, where column 8's own value would be 80.
    EXPECT_EQ("." + column(8) + " = INTEGER: 40\n", r.out);
    // No varbinds at all: an empty answer, every request varbind in the log.
    sim_clear_log(&sim);
    r = run_tool("snmpget", v1(sim) + " " + column(5) + " " + column(6));
    EXPECT_EQ("", r.out);
    // Both names from the request are logged although the answer carried none, so the log reflects
    // what was asked and not what was sent back.
    EXPECT_EQ(2u, sim_log(&sim).size());
}

TEST(sim_faults, bad_rules_are_refused_on_the_command_line)
{
    SimProcess sim;
    // Among the refused forms are a missing OID, an unknown status, a value that does not fit its
    // type, an unknown keyword, negative numbers, and a rename with no target or one that is not
    // an OID.
    const char *bad[] = {"drop", "error P.1 noSuchStatus", "value P.1 integer x", "fly P.1", "drop P.1 count=-1",
                         "truncate P.1", "truncate P.1 -1", "truncate P.1 two", "rename P.1", "rename P.1 x.y"};
    for (const char *rule : bad) {
        SCOPED_TRACE(rule);
        // The single quotes keep a rule with spaces together as the one argument of --fault.
        std::string cmd = sim_binary_path() + " --port 1 --profile columns --fault '" + rule + "' 2>&1";
        FILE *p = popen(cmd.c_str(), "r");
        ASSERT_NE(nullptr, p);
        char buf[512] = {0};
        size_t n = fread(buf, 1, sizeof buf - 1, p);
        buf[n] = 0;
        int st = pclose(p);
        EXPECT_EQ(1, WEXITSTATUS(st));
        // The message has to name the option, so that a refusal for some other reason does not
        // pass for a refused rule.
        EXPECT_TRUE(contains(buf, "--fault")) << buf;
    }
}

// --- the request log ---------------------------------------------------------------------

TEST(sim_log, one_line_per_varbind_with_pdu_identity)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "columns"));
    // Three requests with 2, 2 and 1 varbinds make the five log entries checked below: entries 0
    // and 1 are the GET, 2 and 3 the SET, and 4 the GETNEXT.
    ASSERT_EQ(0, run_tool("snmpget", v1(sim) + " " + sys_object_id + " " + sys_name).status);
    ASSERT_EQ(0, run_tool("snmpset", tarvo_v3(sim) + " " + column(1) + " i 7 " + sys_name + " s 'x y'").status);
    ASSERT_EQ(0, run_tool("snmpgetnext", v1(sim) + " " + column(1)).status);
    std::vector<SimLogEntry> log = sim_log(&sim);
    ASSERT_EQ(5u, log.size());
    EXPECT_EQ(1, log[0].seq);
    EXPECT_EQ(1, log[1].seq);
    EXPECT_EQ(log[0].request_id, log[1].request_id);
    EXPECT_EQ(2, log[2].seq);
    EXPECT_EQ(3, log[4].seq);
    // The client tools choose the request IDs, so they are unknown beforehand and the expected
    // lines are built with the ones found in the log.
    std::string r0 = std::to_string(log[0].request_id), r2 = std::to_string(log[2].request_id),
                r4 = std::to_string(log[4].request_id);
    // The fields are the PDU's sequence number, its type, the request ID, the version, the
    // community or user, the context with "-" for an empty one, and the OID. Type and value follow
    // for a SET only.
    EXPECT_EQ("1 GET " + r0 + " v1 public - 1.3.6.1.2.1.1.2.0", log[0].line);
    EXPECT_EQ("2 SET " + r2 + " v3 tarvo - " + column(1) + " INTEGER 7", log[2].line);
    EXPECT_EQ("2 SET " + r2 + " v3 tarvo - 1.3.6.1.2.1.1.5.0 STRING \"x y\"", log[3].line);
    EXPECT_EQ("3 GETNEXT " + r4 + " v1 public - " + column(1), log[4].line);
    EXPECT_EQ("STRING", log[3].type);
    // The value keeps its quotes, as it is the text from the log line and not the decoded string.
    EXPECT_EQ("\"x y\"", log[3].value);

    sim_clear_log(&sim);
    EXPECT_TRUE(sim_log(&sim).empty());
    ASSERT_EQ(0, run_tool("snmpget", v1(sim) + " " + sys_name).status);
    ASSERT_EQ(1u, sim_log(&sim).size());
    // Clearing empties the log but does not restart the numbering: three PDUs came before, so this
    // one is number 4.
    EXPECT_EQ(4, sim_log(&sim)[0].seq);
}

// --- the family extension API, through the selftest family ------------------------

const char st[] = "1.3.6.1.4.1.823.3448.1.50.";
// Prefix of the family's generated table; two index numbers follow it, so st_table + "3.4" is the
// row for 3 and 4.
const char st_table[] = "1.3.6.1.4.1.823.3448.1.51.1.1.";

// Names one of the family's scalars: st_obj(3) is 1.3.6.1.4.1.823.3448.1.50.3.0.
std::string st_obj(int n)
{
    return st + std::to_string(n) + ".0";
}

TEST(sim_family, command_group_sees_all_parameters_of_its_pdu)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "selftest"));
    // Objects 1 and 2 are the parameters and object 3 is the command, all in one PDU. With 3 and
    // 4, command 1 leaves their sum, 7, in object 4 and their product, 12, in table row 3.4, so it
    // must have seen both.
    ToolResult r = run_tool("snmpset", v1(sim, "private") + " " + st_obj(1) + " i 3 " + st_obj(2) +
                                           " i 4 " + st_obj(3) + " i 1");
    ASSERT_EQ(0, r.status) << r.out;
    r = run_tool("snmpget", v1(sim) + " " + st_obj(4) + " " + st_obj(6) + " " + st_table + "3.4");
    EXPECT_EQ("." + st_obj(4) + " = INTEGER: 7\n." + st_obj(6) + " = INTEGER: 1\n." + st_table +
                  "3.4 = INTEGER: 12\n",
              r.out);
    // A refused command stores none of its PDU.
    r = run_tool("snmpset", tarvo_v3(sim) + " " + st_obj(1) + " i 50 " + st_obj(3) + " i 9");
    EXPECT_TRUE(contains(r.out, "wrongValue")) << r.out;
    // Object 1 still holds the 3 from the first command, not the 50 sent along with the refused
    // one.
    EXPECT_TRUE(contains(run_tool("snmpget", v1(sim) + " " + st_obj(1)).out, "INTEGER: 3\n"));
}

TEST(sim_family, generated_table_in_strict_oid_order)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "selftest"));
    // The rows are created out of order on purpose, so the sorted walk below cannot simply be the
    // order of creation.
    for (const char *ab : {"3 10", "3 4", "2 200"}) {
        // Splits the pair at its space: "3 10" gives a as 3 and b as 10.
        std::string a(ab, strchr(ab, ' ')), b(strchr(ab, ' ') + 1);
        ASSERT_EQ(0, run_tool("snmpset", v1(sim, "private") + " " + st_obj(1) + " i " + a + " " +
                                             st_obj(2) + " i " + b + " " + st_obj(3) + " i 1")
                         .status);
    }
    ToolResult r = run_tool("snmpwalk", v1(sim) + " 1.3.6.1.4.1.823.3448.1.51");
    // No command here creates row 10.1; the family supplies it. Numeric order puts 3.4 before 3.10
    // and 10.1 last, where text order would give 10.1 first. The final line is what the tool
    // prints when a v1 walk runs off the end of the store.
    EXPECT_EQ(std::string(".") + st_table + "2.200 = INTEGER: 400\n." + st_table +
                  "3.4 = INTEGER: 12\n." + st_table + "3.10 = INTEGER: 30\n." + st_table +
                  "10.1 = INTEGER: 10\nEnd of MIB\n",
              r.out);
    r = run_tool("snmpgetnext", "-v2c -c public " + sim.host + " " + st_table + "10.1");
    EXPECT_TRUE(contains(r.out, "No more variables")) << r.out;
    // Rows are writable, absent rows are not created.
    EXPECT_EQ(0, run_tool("snmpset", tarvo_v3(sim) + " " + st_table + "3.4 i 77").status);
    // 77 replaces the 12 that the command had put into this row, so a written row keeps the new
    // value.
    EXPECT_TRUE(contains(run_tool("snmpget", v1(sim) + " " + st_table + "3.4").out, "INTEGER: 77"));
    r = run_tool("snmpset", tarvo_v3(sim) + " " + st_table + "4.4 i 1");
    EXPECT_TRUE(contains(r.out, "noCreation")) << r.out;
    r = run_tool("snmpget", tarvo_v3(sim) + " " + st_table + "4.4");
    EXPECT_TRUE(contains(r.out, "No Such Instance")) << r.out;
}

// The generated cross-connect tables keep their sorted rows between
// requests; each map command must be seen by the next walk, whatever the
// walk before it read.
struct XcTableCase {
    const char *profile;
    std::string p;      // the profile's P
    std::string table;  // the cross-connect table, under P
    // The map command's varbinds (suffix under P, value), the one that names
    // the source's port (each of peer_ports in turn), the unmap command, and
    // the walk line of the destination row's peer port.
    std::vector<std::pair<std::string, int>> map;
    std::string peer_port_suffix;
    std::vector<std::pair<std::string, int>> unmap;
    // Stops just before the value. The same text can then be used alone to check that the row is
    // absent, or with a port added to check what it holds.
    std::string row;  // "SUFFIX = INTEGER: " of the destination's peer port
    std::vector<int> peer_ports;
};

// Turns suffixes and values into snmpset arguments: the suffix 1.9.1.1.0 with 3 becomes "
// P.1.9.1.1.0 i 3" with p in place of P. The leading space lets the result be appended directly to
// the host, and the order of the varbinds is kept.
std::string set_args(const std::string &p, const std::vector<std::pair<std::string, int>> &vbs)
{
    std::string out;
    for (const auto &vb : vbs)
        out += " " + p + "." + vb.first + " i " + std::to_string(vb.second);
    return out;
}

TEST(sim_family, map_commands_are_seen_by_the_next_walk_of_a_generated_table)
{
    const std::vector<XcTableCase> cases = {
        // O9400R path group P.1.9.1: AU-3 1.1.3 of XCU2 two-way from port 1
        // (then 2) of XCU1; the table's c9 is the peer's port byte.
        {"o9400r", "1.3.6.1.4.1.3399.9400", "1.9.8.1",
         {{"1.9.1.1.0", 3},   {"1.9.1.2.0", 1},   {"1.9.1.3.0", 1},  {"1.9.1.4.0", 1},  {"1.9.1.5.0", 100},
          {"1.9.1.6.0", 1},   {"1.9.1.7.0", 3},   {"1.9.1.8.0", 100}, {"1.9.1.9.0", 2}, {"1.9.1.10.0", 1},
          {"1.9.1.11.0", 100}, {"1.9.1.12.0", 1}, {"1.9.1.13.0", 3}, {"1.9.1.14.0", 100}, {"1.9.1.15.0", 2},
          {"1.9.1.16.0", 1},  {"1.9.1.17.0", 2}},
         "1.9.1.4.0",
         {{"1.9.2.1.0", 1}, {"1.9.2.2.0", 2}, {"1.9.2.3.0", 1}, {"1.9.2.4.0", 100}, {"1.9.2.5.0", 1},
          {"1.9.2.6.0", 3}, {"1.9.2.7.0", 100}, {"1.9.2.8.0", 1}, {"1.9.2.9.0", 2}},
         "1.9.8.1.9.1.2.1.1.3.100 = INTEGER: ", {1, 2}},
        // O9550R DS0 group P.1.5.2.2: Q-E1 slot 8 port 1 ts 1 two-way from
        // port 2 (then 3) ts 1; the table's c7 is the peer's port.
        {"o9550r", "1.3.6.1.4.1.4249.1.2.9550", "1.5.2.3.1",
         {{"1.5.2.2.1.0", 1}, {"1.5.2.2.2.0", 1}, {"1.5.2.2.3.0", 8}, {"1.5.2.2.4.0", 1}, {"1.5.2.2.5.0", 1},
          {"1.5.2.2.6.0", 1}, {"1.5.2.2.7.0", 1}, {"1.5.2.2.8.0", 8}, {"1.5.2.2.9.0", 2}, {"1.5.2.2.10.0", 1},
          {"1.5.2.2.11.0", 3}},
         "1.5.2.2.9.0",
         {{"1.5.2.2.1.0", 1}, {"1.5.2.2.3.0", 8}, {"1.5.2.2.4.0", 1}, {"1.5.2.2.5.0", 1}, {"1.5.2.2.6.0", 1},
          {"1.5.2.2.11.0", 1}},
         "1.5.2.3.1.7.1.8.1.1 = INTEGER: ", {2, 3}},
    };
    for (const XcTableCase &c : cases) {
        SCOPED_TRACE(c.profile);
        SimProcess sim;
        ASSERT_EQ(0, sim_start(&sim, c.profile));
        const std::string walk = v1(sim) + " " + c.p + "." + c.table;
        const std::string row = "." + c.p + "." + c.row;
        // Checks that the row is not there to begin with. This walk also has the table's rows
        // produced once before the first map command, so rows kept from it and not renewed would
        // be noticed below.
        EXPECT_FALSE(contains(run_tool("snmpwalk", walk).out, row));
        for (int peer_port : c.peer_ports) {
            // Works on a copy, so that the case itself stays unchanged for the next port.
            std::vector<std::pair<std::string, int>> map = c.map;
            for (auto &vb : map)
                if (vb.first == c.peer_port_suffix)
                    vb.second = peer_port;
            ToolResult r = run_tool("snmpset", v1(sim, "private") + set_args(c.p, map));
            ASSERT_EQ(0, r.status) << r.out;
            r = run_tool("snmpwalk", walk);
            // The port is followed by a newline so that port 1 is not matched by a 10. In the
            // second round the port differs, which would expose a row kept from the first.
            EXPECT_TRUE(contains(r.out, row + std::to_string(peer_port) + "\n")) << r.out;
            r = run_tool("snmpset", v1(sim, "private") + set_args(c.p, c.unmap));
            ASSERT_EQ(0, r.status) << r.out;
            r = run_tool("snmpwalk", walk);
            // After the unmap command the destination's row has to be gone, which also restores
            // the starting point for the next port.
            EXPECT_FALSE(contains(r.out, row)) << r.out;
        }
    }
}

TEST(sim_family, busy_state_timer_and_silence)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "selftest"));
    // Sends the parameter in object 1 and the command in object 3 within one PDU, as the family
    // expects the two together.
    auto command = [&](int a, int cmd) {
        return run_tool("snmpset", v1(sim, "private") + " " + st_obj(1) + " i " + std::to_string(a) +
                                       " " + st_obj(3) + " i " + std::to_string(cmd));
    };
    // Command 2 starts the busy state with a duration of 600000, far longer than the test runs, so
    // object 5 reads 11 for certain. With a duration of 0 it reads 2 by the next request.
    ASSERT_EQ(0, command(600000, 2).status);
    EXPECT_TRUE(contains(run_tool("snmpget", v1(sim) + " " + st_obj(5)).out, "INTEGER: 11\n"));
    ASSERT_EQ(0, command(0, 2).status);
    EXPECT_TRUE(contains(run_tool("snmpget", v1(sim) + " " + st_obj(5)).out, "INTEGER: 2\n"));
    // A 0 ms timer has fired before the next request is read.
    ASSERT_EQ(0, command(0, 4).status);
    // Command 4 starts a timer whose callback leaves 99 in object 4.
    EXPECT_TRUE(contains(run_tool("snmpget", v1(sim) + " " + st_obj(4)).out, "INTEGER: 99\n"));
    // The command that starts a silence is still answered; the next is not.
    ASSERT_EQ(0, command(600000, 3).status);
    ToolResult r = run_tool("snmpget", v1(sim) + " " + sys_name, "0.2");
    EXPECT_TRUE(contains(r.out, "Timeout")) << r.out;
    // The request that timed out is the last one in the log: a silent simulator still reads and
    // logs what it receives.
    EXPECT_EQ("GET 1.3.6.1.2.1.1.5.0", sim_log(&sim).back().brief());
}

// --- the harness itself ----------------------------------------------------------------

TEST(sim_harness, stop_leaves_no_process)
{
    // Kept outside the inner block because the SimProcess, and its pid with it, is gone when the
    // block ends.
    int pid;
    {
        SimProcess sim;
        ASSERT_EQ(0, sim_start(&sim, "am3440-a"));
        pid = sim.pid;
        ASSERT_GT(pid, 0);
        EXPECT_EQ(1, sim_running(&sim));
        EXPECT_EQ("127.0.0.1:" + std::to_string(sim.port), sim.host);
    }
    // Reaped by the destructor: the pid no longer names our child.
    EXPECT_EQ(-1, waitpid(pid, nullptr, WNOHANG));
}

TEST(sim_harness, simulator_dies_with_a_crashed_test_process)
{
    // Carries the simulator's pid and directory from the forked child to this process, since the
    // child's memory is not shared.
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    int child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A test process that ends without running any destructor.
        close(fds[0]);
        // Allocated and never deleted, so the destructor that would stop the simulator does not
        // run in this process.
        SimProcess *sim = new SimProcess;
        int pid = sim_start(sim, "am3440-a") == 0 ? sim->pid : -1;
        char dir[128] = {0};
        snprintf(dir, sizeof dir, "%s", sim->dir.c_str());
        // Both items have a fixed size, with the directory sent as its whole 128-byte buffer, so
        // the parent knows exactly how much to read. They are small enough for a pipe to take each
        // in one piece.
        if (write(fds[1], &pid, sizeof pid) != (ssize_t)sizeof pid ||
            write(fds[1], dir, sizeof dir) != (ssize_t)sizeof dir)
            _exit(2);
        // _exit ends the child at once, without exit handlers or static destructors, and keeps it
        // from going on into the remaining tests.
        _exit(0);
    }
    // As long as this process holds the write end open, the reads below could not see the end of
    // the data if the child wrote nothing.
    close(fds[1]);
    int pid = -1;
    char dir[128] = {0};
    ASSERT_EQ((ssize_t)sizeof pid, read(fds[0], &pid, sizeof pid));
    ASSERT_EQ((ssize_t)sizeof dir, read(fds[0], dir, sizeof dir));
    close(fds[0]);
    dir[sizeof dir - 1] = 0;
    int status;
    // The child has to be dead before the polling starts, because its death is what triggers the
    // signal to the simulator.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_GT(pid, 0);
    // The orphan gets SIGTERM from the kernel as its parent dies; poll for it.
    int gone = 0;
    // Up to 3000 rounds with 1 ms of sleep in each, so the simulator has at least about three
    // seconds to go away.
    for (int i = 0; i < 3000 && !gone; i++) {
        // The simulator was started by the child and is not a child of this process, so waitpid
        // cannot be used on it and /proc is read instead.
        char path[64];
        snprintf(path, sizeof path, "/proc/%d/stat", pid);
        FILE *f = fopen(path, "r");
        if (!f) {
            gone = 1;
            break;
        }
        char state = 0;
        // Skips the pid and the name in the stat line and reads the state letter after them.
        // Skipped fields are not counted by fscanf, so success is 1.
        if (fscanf(f, "%*d %*s %c", &state) == 1 && state == 'Z')
            gone = 1;  // exited, waiting for its new parent to reap it
        fclose(f);
        if (!gone)
            usleep(1000);
    }
    EXPECT_TRUE(gone) << "tarvo-sim " << pid << " outlived its test process";
    // Has already been reported as a failure above; this only keeps the process from staying
    // behind after the test run.
    if (!gone)
        kill(pid, SIGKILL);
    // The child ran no destructor, so the simulator's directory is still there. The 19 characters
    // compared are the whole prefix, so rm -rf is run only on a directory with the expected name
    // and not on an empty or foreign path.
    if (strncmp(dir, "/tmp/tarvo-simtest-", 19) == 0) {
        EXPECT_EQ(0, system((std::string("rm -rf '") + dir + "'").c_str()));
    }
}

TEST(sim_harness, two_simulators_side_by_side)
{
    // Both are alive at the same time, so the harness has to give each its own port, and each
    // client call has to reach the simulator named by its host.
    SimProcess a, b;
    ASSERT_EQ(0, sim_start(&a, "o9500r"));
    ASSERT_EQ(0, sim_start(&b, "o9550r"));
    EXPECT_NE(a.port, b.port);
    EXPECT_TRUE(contains(run_tool("snmpget", v1(a) + " " + sys_object_id).out, ".823.9500"));
    EXPECT_TRUE(contains(run_tool("snmpget", v1(b) + " " + sys_object_id).out, ".4249.1.2.9550"));
}

}  // namespace
