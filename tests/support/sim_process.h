// sim_process.h - starts tarvo-sim for a native test and reads what it saw.
//
//   #include "tests/support/sim_process.h"
//
//   TEST(am3440, reads_card_table) {
//       SimProcess sim;
//       ASSERT_EQ(0, sim_start(&sim, "am3440-a", {"--fault", "error P.1.9.1.2.5 genErr"}));
//       // sim.host is "127.0.0.1:PORT": put it in DeviceConfig.host.
//       ... run the program code against sim.host (community "public"/"private",
//           or user "tarvo" SHA/AES "tarvoauth"/"tarvopriv") ...
//       std::vector<SimLogEntry> log = sim_log(&sim);
//       ASSERT_EQ(1u, log.size());
//       EXPECT_EQ("SET 1.3.6.1.4.1.823.3448.1.8.1.0 INTEGER 2", log[0].brief());
//       sim_clear_log(&sim);
//       sim_set_faults(&sim, {"drop P.1.8"});   // replaces the control file's rules
//       ...
//   }   // the destructor stops the simulator (SIGTERM, then waitpid)
//
// The simulator also dies with the test process (PR_SET_PDEATHSIG), so a
// crashed test leaves nothing behind.  Fault rule syntax: sim/README.md.
#pragma once

#include <string>
#include <vector>

struct SimLogEntry {
    long seq = 0;            // per-PDU sequence number in the simulator (1, 2, ...)
    std::string pdu;         // "GET", "GETNEXT", "SET", "GETBULK"
    long request_id = 0;
    std::string version;     // "v1", "v2c", "v3"
    std::string security;    // community or USM user name
    std::string context;     // "" when none
    std::string oid;         // numeric, full, no leading dot
    std::string type;        // SET only: "INTEGER", "STRING", "OID", "IPADDRESS", ...; "" otherwise
    std::string value;       // SET only: as logged (strings quoted with C escapes)
    std::string line;        // the raw log line

    // "GET 1.3.6.1.2.1.1.2.0" or "SET 1.3.6.1.4.1.823.3448.1.8.1.0 INTEGER 2"
    std::string brief() const;
};

struct SimProcess {
    int pid = -1;
    int port = 0;
    std::string host;          // "127.0.0.1:PORT"
    std::string dir;           // private temp dir (log, control file, stderr)
    std::string log_path;      // request log
    std::string control_path;  // control file the simulator re-reads
    std::string stderr_path;   // the simulator's stderr
    std::string profile;

    SimProcess() = default;
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;
    ~SimProcess();
};

// Path of the built tarvo-sim and of the profile directory.
std::string sim_binary_path();
std::string sim_profile_dir();

// Starts tarvo-sim on a free loopback port with the profile (a name under
// sim/profiles or a path) and extra command-line arguments, and waits until
// it is ready to answer.  0 ok; 1 failed (reported as a GoogleTest failure
// with the simulator's stderr).
int sim_start(SimProcess *sim, const std::string &profile,
              const std::vector<std::string> &extra_args = {});
// SIGTERM and waitpid (SIGKILL after 3 s); safe to call twice.
void sim_stop(SimProcess *sim);
// 1 while the process runs.
int sim_running(SimProcess *sim);

// The request log, one entry per varbind received, oldest first.
std::vector<std::string> sim_log_lines(SimProcess *sim);
std::vector<SimLogEntry> sim_log(SimProcess *sim);
// sim_log filtered to one PDU type, as brief() texts.
std::vector<std::string> sim_log_brief(SimProcess *sim, const std::string &pdu = "");
void sim_clear_log(SimProcess *sim);
// Replaces the control file's fault rules (one rule per string; an empty list
// clears them).  The simulator applies them before the next request it
// receives.  0 ok, 1 failed.
int sim_set_faults(SimProcess *sim, const std::vector<std::string> &rules);
// Parses one log line; 0 ok, 1 malformed.
int sim_parse_log_line(const std::string &line, SimLogEntry *out);
