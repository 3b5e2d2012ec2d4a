// The session matrix once more against Debian's own snmpd, an agent this
// program did not write: identification, the SNMPv1 SET only on the write
// community, every SNMPv3 level and protocol (DES included), a user without
// access and a short pass phrase.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/box.h"
#include "core/clock.h"
#include "core/models.h"
#include "core/snmp_access.h"
#include "core/tests/snmp_test_support.h"
#include "tests/support/test_configs.h"
#include "core/device_config.h"
#include "tests/support/ui_recorder.h"

namespace {

// Runs the Box code over real UDP against one snmpd process that the whole suite shares. The suite
// set-up writes a configuration, forks the agent and waits for its log; each test then opens a Box
// through AgentBoxTest, which frees the previous one first. Success is checked by writing a value
// on the agent and reading it back, failure by the texts left in the UI recorder. The written
// value outlives a test, so a test writes it before reading it. The recorder accumulates, so it is
// cleared between openings whose messages are counted separately.
UiWindow const OWNER = (UiWindow)0x99;

const char *const SNMPD = "/usr/sbin/snmpd";

// A file that cannot be opened gives an empty string, so start() may poll the log before the child
// has created it.
std::string read_all(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binds to port 0 so that the kernel picks an unused UDP port, then reads the choice back with
// getsockname. The socket is closed before returning because snmpd has to bind the same port
// itself.
int free_port()
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, (sockaddr *)&a, sizeof a);
    getsockname(fd, (sockaddr *)&a, &len);
    close(fd);
    return ntohs(a.sin_port);
}

// snmpd on a loopback port with a configuration of its own, stopped (and
// its files removed) by the destructor; it also dies with the test.
struct Snmpd {
    pid_t pid = -1;
    std::string dir, host, log;

    // Returns 0 once the agent is ready and 1 on failure. After a failure the object must still be
    // destroyed: the destructor cleans up whatever dir and pid record.
    int start()
    {
        char d[] = "/tmp/tarvo_core_snmpd_XXXXXX";
        if (!mkdtemp(d))
            return 1;
        dir = d;
        log = dir + "/snmpd.log";
        int port = free_port();
        host = "127.0.0.1:" + std::to_string(port);
        std::ofstream conf(dir + "/snmpd.conf");
        // The tests depend on these lines: the sysobjectid is what they expect to be identified as
        // AM3440-B, and only "private" may write. The user noaccess is created with valid keys but
        // has no rwuser line, so it authenticates and is then refused access.
        conf << "sysobjectid .1.3.6.1.4.1.823.3442\n"
             << "sysname core-snmpd\n"
             << "rocommunity public 127.0.0.1\n"
             << "rwcommunity private 127.0.0.1\n"
             << "createUser noauth\n"
             << "createUser md5none MD5 tarvoauth\n"
             << "createUser shanone SHA tarvoauth\n"
             << "createUser md5des MD5 tarvoauth DES tarvopriv\n"
             << "createUser md5aes MD5 tarvoauth AES tarvopriv\n"
             << "createUser shades SHA tarvoauth DES tarvopriv\n"
             << "createUser shaaes SHA tarvoauth AES tarvopriv\n"
             << "createUser noaccess SHA tarvoauth AES tarvopriv\n"
             << "rwuser noauth noauth\n"
             << "rwuser md5none auth\n"
             << "rwuser shanone auth\n"
             << "rwuser md5des priv\n"
             << "rwuser md5aes priv\n"
             << "rwuser shades priv\n"
             << "rwuser shaaes priv\n";
        // Closed before the fork so that the configuration is complete on disk when snmpd reads
        // it, and no buffered text is duplicated into the child.
        conf.close();
        pid = fork();
        if (pid < 0)
            return 1;
        if (pid == 0) {
            // Asks the kernel to terminate the child when its parent dies, for runs that crash
            // before the destructor. The setting survives the execl.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            std::string persist = dir + "/persist";
            // Replaces the value inherited from core_test_snmp_startup, so the agent's saved state
            // stays apart from that of the library in the test process.
            setenv("SNMP_PERSISTENT_DIR", persist.c_str(), 1);
            setenv("MIBS", "", 1);
            std::string conf_path = dir + "/snmpd.conf";
            std::string pid_path = dir + "/snmpd.pid";
            // -f keeps snmpd in the foreground, so pid is the agent itself and can be signalled
            // and waited for. -Lo logs to standard output, which now leads to the log file polled
            // below. -C with -c limits it to the configuration written above.
            execl(SNMPD, SNMPD, "-f", "-Lo", "-C", "-c", conf_path.c_str(), "-p", pid_path.c_str(), host.c_str(),
                  (char *)nullptr);
            // Reached only if execl fails. _exit skips the inherited atexit handlers, one of which
            // would delete the SNMP directory the parent is still using.
            _exit(127);
        }
        // Ready once it has logged its start-up line.
        for (int i = 0; i < 100; i++) {
            if (read_all(log).find("NET-SNMP version") != std::string::npos)
                return 0;
            int status;
            // An agent that exits early ends the wait at once instead of after the full 100 x 50
            // ms = 5 s. It has been reaped here, so pid is reset to keep the destructor from
            // signalling a number that may be reused.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return 1;
            }
            usleep(50000);
        }
        return 1;
    }

    ~Snmpd()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status;
            // Allows 60 x 50 ms = 3 s for an orderly exit.
            for (int i = 0; i < 60 && waitpid(pid, &status, WNOHANG) == 0; i++)
                usleep(50000);
            // If the loop already reaped the child, waitpid now returns -1 rather than 0, and
            // SIGKILL is not sent.
            if (waitpid(pid, &status, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
        }
        if (!dir.empty()) {
            std::string cmd = "rm -rf '" + dir + "'";
            if (system(cmd.c_str()) != 0)
                fprintf(stderr, "could not remove %s\n", dir.c_str());
        }
    }
};




// snmpEnableAuthenTraps.0, a writable INTEGER (1 enabled, 2 disabled).
int set_authen_traps(Box *box, void *session, int32_t value)
{
    oid name[] = {1, 3, 6, 1, 2, 1, 11, 30, 0};
    return (int)my_snmp_set_int(session, name, 9, value);
}

// Returns -1 when the GET fails, which cannot be confused with the valid values 1 and 2.
int32_t get_authen_traps(Box *box)
{
    oid name[] = {1, 3, 6, 1, 2, 1, 11, 30, 0};
    int32_t v = -1;
    int size = 4;
    if (my_snmp_get(box->get_session, name, 9, SNMP_TYPE_INTEGER, &v, &size) != 0)
        return -1;
    return v;
}

class DebianSnmpd : public AgentBoxTest {
protected:
    DebianSnmpd() : AgentBoxTest(OWNER) {}
    static void SetUpTestSuite()
    {
        core_test_snmp_startup();
        agent = new Snmpd;
        if (agent->start() != 0) {
            // The log has to be printed before the delete, since the destructor removes the
            // directory holding it.
            fprintf(stderr, "snmpd did not start:\n%s\n", read_all(agent->log).c_str());
            delete agent;
            agent = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete agent;
        agent = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so no test dereferences a
        // null agent.
        ASSERT_NE(nullptr, agent) << "snmpd could not be started";
        AgentBoxTest::SetUp();
    }
    static Snmpd *agent;
};

Snmpd *DebianSnmpd::agent = nullptr;

TEST_F(DebianSnmpd, V1IdentifiesAndSetsOnlyOnTheWriteCommunity)
{
    ASSERT_NE(nullptr, open(test_v1_config(agent->host, "public", "private"))) << ui_messages();
    EXPECT_STREQ("AM3440-B", box->model->name);
    EXPECT_STREQ("core-snmpd", box->sys_name);
    EXPECT_NE(box->get_session, box->set_session);
    EXPECT_EQ(0, set_authen_traps(box, box->set_session, 2));
    EXPECT_EQ(2, get_authen_traps(box));
    // The read community is refused with 0x20000, and the next GET proves that the agent kept the
    // 2 written before.
    EXPECT_EQ(0x20000, set_authen_traps(box, box->get_session, 1));
    EXPECT_EQ(2, get_authen_traps(box));
    EXPECT_EQ(0, set_authen_traps(box, box->set_session, 1));
    EXPECT_EQ(1, get_authen_traps(box));

    ASSERT_NE(nullptr, open(test_v1_config(agent->host, "public", "public"))) << ui_messages();
    // With equal communities one session serves both purposes, so its SET is refused as well.
    EXPECT_EQ(box->get_session, box->set_session);
    EXPECT_EQ(0x20000, set_authen_traps(box, box->set_session, 2));
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

TEST_F(DebianSnmpd, V3EveryLevelAndProtocolIncludingDes)
{
    struct Case {
        const char *user;
        int auth, priv;
    } cases[] = {
        {"noauth", 0, 0}, {"noauth", 0, 1}, {"md5none", 1, 0}, {"shanone", 2, 0}, {"md5des", 1, 1},
        {"md5aes", 1, 2}, {"shades", 2, 1}, {"shaaes", 2, 2},
    };
    for (const Case &c : cases) {
        ui_records_clear();
        ASSERT_NE(nullptr, open(test_v3_config(agent->host, c.user, c.auth, c.priv))) << c.user << "\n" << ui_messages();
        EXPECT_STREQ("AM3440-B", box->model->name) << c.user;
        EXPECT_STREQ("core-snmpd", box->sys_name) << c.user;
        EXPECT_EQ(box->get_session, box->set_session);
        // Keeps the value within 1 and 2 while varying it between cases: md5aes gives (1 + 2) % 2
        // + 1 = 2, shaaes gives (2 + 2) % 2 + 1 = 1.
        int32_t want = (c.auth + c.priv) % 2 + 1;
        EXPECT_EQ(0, set_authen_traps(box, box->set_session, want)) << c.user;
        EXPECT_EQ(want, get_authen_traps(box)) << c.user;
        EXPECT_TRUE(ui_records().empty()) << c.user << "\n" << ui_messages();
    }
}

TEST_F(DebianSnmpd, V3UserWithoutAccessGetsTheAuthorizationText)
{
    EXPECT_EQ(nullptr, open(test_v3_config(agent->host, "noaccess", 2, 2)));
    ASSERT_EQ(1u, ui_records().size()) << ui_messages();
    EXPECT_EQ("||SNMP Error\r\n\r\n\r\nA SNMP authorization error occurred with " + agent->host +
                  ".\r\n\r\nReview the SNMPv3 view-based access controls and confirm the user's read-view permits "
                  "access to the full MIB.",
              ui_records()[0].text);
}

TEST_F(DebianSnmpd, V3ShortPassPhraseAndWrongOnes)
{
    const std::string comm_error = "!!Communication Error\r\n\r\n\r\nA communication error occurred with ";
    const std::string comm_timeout = "!!Communication Error\r\n\r\n\r\nA communication timeout occurred with ";
    // The undecryptable request is never answered.
    snmp_timing().probe_timeout_us = 200000;
    struct Case {
        const char *what;
        DeviceConfig config;
        // The expected beginnings of the messages, in order; their number must match too. The
        // seven-character phrase is below the library's minimum of eight, so it yields a key error
        // followed by the communication error.
        std::vector<std::string> starts;
    } cases[] = {
        {"short", test_v3_config(agent->host, "shanone", 2, 0, "", "1234567"),
         {"!Error\r\n\r\n\r\n\r\nError generating Ku from authentication pass phrase.", comm_error}},
        {"wrong", test_v3_config(agent->host, "md5none", 1, 0, "", "notthepassword"), {comm_error}},
        {"unknown user", test_v3_config(agent->host, "nobody", 2, 0), {comm_error}},
        // snmpd cannot decrypt the request and does not answer.
        {"wrong priv", test_v3_config(agent->host, "shaaes", 2, 2, "", "tarvoauth", "notthepassword"), {comm_timeout}},
    };
    for (const Case &c : cases) {
        ui_records_clear();
        EXPECT_EQ(nullptr, open(c.config)) << c.what;
        ASSERT_EQ(c.starts.size(), ui_records().size()) << c.what << "\n" << ui_messages();
        for (size_t i = 0; i < c.starts.size(); i++)
            EXPECT_EQ(0u, ui_records()[i].text.find(c.starts[i])) << c.what << ": " << ui_records()[i].text;
    }
}

// The library caches SNMPv3 users per engine; each opening must still use
// the pass phrases of its own configuration, in either order.
TEST_F(DebianSnmpd, ReconnectUsesThePassPhrasesOfItsOwnConfiguration)
{
    ASSERT_NE(nullptr, open(test_v3_config(agent->host, "shades", 2, 1))) << ui_messages();
    EXPECT_EQ(nullptr, open(test_v3_config(agent->host, "shades", 2, 1, "", "notthepassword")));
    ASSERT_EQ(1u, ui_records().size()) << ui_messages();
    EXPECT_EQ(0u, ui_records()[0].text.find("!!Communication Error\r\n\r\n\r\nA communication error occurred"));
    ui_records_clear();
    // Opening with the right phrase again shows that the failed attempt left no wrong key behind
    // for this user.
    ASSERT_NE(nullptr, open(test_v3_config(agent->host, "shades", 2, 1))) << ui_messages();
    EXPECT_EQ(0, set_authen_traps(box, box->set_session, 1));
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

}
