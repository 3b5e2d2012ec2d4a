// sim_process.cpp - the native tests' harness around a tarvo-sim child process.
#include "tests/support/sim_process.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#ifndef TARVO_BINARY_DIR
// Used when the build defines no path; being relative, it resolves against the directory the test
// runs in.
#define TARVO_BINARY_DIR "build"
#endif
#ifndef TARVO_SOURCE_DIR
#define TARVO_SOURCE_DIR "."
#endif

// A non-empty TARVO_SIM overrides the built path; an empty one counts as unset.
std::string sim_binary_path()
{
    const char *env = getenv("TARVO_SIM");
    if (env && *env)
        return env;
    return std::string(TARVO_BINARY_DIR) + "/sim/tarvo-sim";
}

std::string sim_profile_dir()
{
    return std::string(TARVO_SOURCE_DIR) + "/sim/profiles";
}

// Monotonic, so a change of the wall clock during a wait can neither stretch nor cut short a
// deadline computed from it.
static long now_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// A port the kernel just handed out; the simulator binds it a moment later.
// A clash is retried by sim_start.
static int free_udp_port()
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return 0;
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes bind pick an unused port, which getsockname then reads back. If either call
    // fails, port stays 0, which start_once treats as failure.
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, (struct sockaddr *)&a, sizeof a) == 0 &&
        getsockname(fd, (struct sockaddr *)&a, &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// A file that cannot be opened reads as an empty string, so a log not yet created simply yields no
// lines.
static std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Not recursive: it unlinks just the names listed, and rmdir succeeds only on an empty directory.
// A new file placed in the directory needs an entry here, or the directory stays behind.
static void remove_tree(const std::string &dir)
{
    if (dir.empty())
        return;
    static const char *names[] = {"requests.log", "control", "control.tmp", "stderr", nullptr};
    for (int i = 0; names[i]; i++)
        unlink((dir + "/" + names[i]).c_str());
    rmdir(dir.c_str());
}

// Waits for the child's "ready" line on fd; 0 ready, 1 exited or timed out.
static int wait_ready(int fd, int pid, long timeout_ms)
{
    std::string got;
    long end = now_ms() + timeout_ms;
    for (;;) {
        // Recomputed on each pass, so output arriving in small pieces cannot extend the total wait
        // beyond timeout_ms.
        long left = end - now_ms();
        if (left <= 0)
            return 1;
        struct pollfd p = {fd, POLLIN, 0};
        int r = poll(&p, 1, (int)left);
        if (r < 0)
            continue;
        if (r == 0)
            return 1;
        char buf[256];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            return 1;  // closed: the simulator exited
        got.append(buf, (size_t)n);
        // Output accumulates because a pipe may split a line: "rea" followed by "dy\n" still
        // matches on the second read.
        if (got.find("ready") != std::string::npos && got.find('\n') != std::string::npos)
            return 0;
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return 1;
    }
}

static int start_once(SimProcess *sim, const std::string &profile,
                      const std::vector<std::string> &extra_args, std::string *why)
{
    sim->port = free_udp_port();
    if (sim->port == 0) {
        *why = "no free UDP port";
        return 1;
    }
    std::vector<std::string> args = {sim_binary_path(), "--port", std::to_string(sim->port),
                                     "--profile", profile, "--log", sim->log_path,
                                     "--control", sim->control_path};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    std::vector<char *> argv;
    // The pointers refer to the strings inside args, so args must not change between here and
    // execv.
    for (auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    int pipefd[2];
    if (pipe(pipefd) != 0) {
        *why = "pipe failed";
        return 1;
    }
    // Taken before the fork, so the child can compare it with getppid. If the test process died
    // before prctl took effect, no death signal would come, and the child exits by itself.
    int parent = getpid();
    int pid = fork();
    if (pid < 0) {
        close(pipefd[0]);
        close(pipefd[1]);
        *why = "fork failed";
        return 1;
    }
    if (pid == 0) {
        // Die with the test process even when it crashes before the destructor.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        // The child's standard output becomes the pipe that wait_ready reads.
        dup2(pipefd[1], 1);
        int errfd = open(sim->stderr_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (errfd >= 0)
            dup2(errfd, 2);
        int nullfd = open("/dev/null", O_RDONLY);
        if (nullfd >= 0)
            dup2(nullfd, 0);
        // Drops descriptors inherited from the test process, including both original pipe ends;
        // the write end lives on as descriptor 1.
        for (int fd = 3; fd < 1024; fd++)
            close(fd);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied from
        // the test process, and closing the pipe ends wait_ready.
        _exit(127);
    }
    // The parent must give up its write end, or read would never report end of file when the child
    // exits.
    close(pipefd[1]);
    sim->pid = pid;
    int r = wait_ready(pipefd[0], pid, 10000);
    close(pipefd[0]);
    if (r != 0) {
        *why = read_file(sim->stderr_path);
        sim_stop(sim);
        return 1;
    }
    sim->host = "127.0.0.1:" + std::to_string(sim->port);
    return 0;
}

// Also serves as a restart: the previous process is stopped before its directory is removed, and a
// new directory means no old log or fault rules carry over. A failure is both returned as 1 and
// recorded as a test failure.
int sim_start(SimProcess *sim, const std::string &profile,
              const std::vector<std::string> &extra_args)
{
    sim_stop(sim);
    remove_tree(sim->dir);
    char tmpl[] = "/tmp/tarvo-simtest-XXXXXX";
    if (!mkdtemp(tmpl)) {
        ADD_FAILURE() << "sim_start: mkdtemp failed";
        return 1;
    }
    sim->dir = tmpl;
    sim->log_path = sim->dir + "/requests.log";
    sim->control_path = sim->dir + "/control";
    sim->stderr_path = sim->dir + "/stderr";
    sim->profile = profile;
    std::string why;
    for (int attempt = 0; attempt < 5; attempt++) {
        // The child opens this file for appending, so "bind" text left from one attempt would
        // otherwise make a different later error look like a port clash and be retried.
        unlink(sim->stderr_path.c_str());
        if (start_once(sim, profile, extra_args, &why) == 0)
            return 0;
        // Only a lost race for the port is worth another try.
        if (why.find("bind") == std::string::npos && why.find("in use") == std::string::npos)
            break;
    }
    ADD_FAILURE() << "tarvo-sim did not start (profile " << profile << "): " << why;
    return 1;
}

// Noticing an exit also reaps the child, so pid is reset to -1 and a later sim_stop does nothing.
int sim_running(SimProcess *sim)
{
    if (sim->pid <= 0)
        return 0;
    int status;
    if (waitpid(sim->pid, &status, WNOHANG) == sim->pid) {
        sim->pid = -1;
        return 0;
    }
    return 1;
}

// Asks with SIGTERM, polls for about three seconds, then uses SIGKILL and a blocking wait. The pid
// check matters because kill with -1 would signal every process the user may signal.
void sim_stop(SimProcess *sim)
{
    if (sim->pid <= 0)
        return;
    kill(sim->pid, SIGTERM);
    long end = now_ms() + 3000;
    int status;
    for (;;) {
        int r = waitpid(sim->pid, &status, WNOHANG);
        // An error other than EINTR, such as no such child, means there is nothing left to wait
        // for.
        if (r == sim->pid || (r < 0 && errno != EINTR))
            break;
        if (now_ms() > end) {
            kill(sim->pid, SIGKILL);
            waitpid(sim->pid, &status, 0);
            break;
        }
        usleep(2000);
    }
    sim->pid = -1;
}

// The process goes first, so it cannot write into the directory while it is being removed.
SimProcess::~SimProcess()
{
    sim_stop(this);
    remove_tree(dir);
}

std::vector<std::string> sim_log_lines(SimProcess *sim)
{
    std::vector<std::string> lines;
    std::istringstream in(read_file(sim->log_path));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Next space-separated word of line from *pos.
static std::string next_word(const std::string &line, size_t *pos)
{
    while (*pos < line.size() && line[*pos] == ' ')
        (*pos)++;
    size_t start = *pos;
    while (*pos < line.size() && line[*pos] != ' ')
        (*pos)++;
    // At the end of the line this is an empty string, and so is each further call; the parser
    // detects missing fields that way.
    return line.substr(start, *pos - start);
}

// Seven words are required; with fewer it returns 1 and leaves *out untouched. Type and value may
// be absent, and value keeps its inner spaces: "7 get 12 v1 public - 1.3.6 s a b" gives seq 7, an
// empty context, type "s" and value "a b".
int sim_parse_log_line(const std::string &line, SimLogEntry *out)
{
    SimLogEntry e;
    e.line = line;
    size_t pos = 0;
    std::string seq = next_word(line, &pos);
    e.pdu = next_word(line, &pos);
    std::string reqid = next_word(line, &pos);
    e.version = next_word(line, &pos);
    e.security = next_word(line, &pos);
    e.context = next_word(line, &pos);
    e.oid = next_word(line, &pos);
    if (seq.empty() || e.oid.empty())
        return 1;
    e.seq = atol(seq.c_str());
    e.request_id = atol(reqid.c_str());
    // An empty context needs a placeholder in the log, since splitting on spaces would otherwise
    // shift the later fields.
    if (e.context == "-")
        e.context = "";
    e.type = next_word(line, &pos);
    while (pos < line.size() && line[pos] == ' ')
        pos++;
    e.value = line.substr(pos);
    *out = e;
    return 0;
}

// Gives "set 1.3.6 i 5" with type and value, or "get 1.3.6" when the type is empty.
std::string SimLogEntry::brief() const
{
    std::string s = pdu + " " + oid;
    if (!type.empty())
        s += " " + type + (value.empty() ? "" : " " + value);
    return s;
}

// A malformed line fails the test but does not end the loop; the well-formed entries are still
// returned in log order.
std::vector<SimLogEntry> sim_log(SimProcess *sim)
{
    std::vector<SimLogEntry> entries;
    for (auto &line : sim_log_lines(sim)) {
        SimLogEntry e;
        if (sim_parse_log_line(line, &e) == 0)
            entries.push_back(e);
        else
            ADD_FAILURE() << "malformed simulator log line: " << line;
    }
    return entries;
}

// An empty pdu selects every entry; otherwise the match is exact.
std::vector<std::string> sim_log_brief(SimProcess *sim, const std::string &pdu)
{
    std::vector<std::string> out;
    for (auto &e : sim_log(sim))
        if (pdu.empty() || e.pdu == pdu)
            out.push_back(e.brief());
    return out;
}

void sim_clear_log(SimProcess *sim)
{
    // The simulator appends (O_APPEND), so truncating in place is safe.
    if (truncate(sim->log_path.c_str(), 0) != 0 && errno != ENOENT)
        ADD_FAILURE() << "cannot clear " << sim->log_path;
}

// Replaces the whole rule set, one rule per line; an empty vector leaves an empty control file.
// Needs an earlier sim_start, which sets the directory and control_path.
int sim_set_faults(SimProcess *sim, const std::vector<std::string> &rules)
{
    // Written aside and renamed, so the simulator never reads half a file.
    std::string tmp = sim->dir + "/control.tmp";
    {
        // The enclosing block ends before the rename, so the stream's destructor has flushed and
        // closed the file by then.
        std::ofstream out(tmp, std::ios::trunc);
        for (auto &r : rules)
            out << r << "\n";
        if (!out) {
            ADD_FAILURE() << "cannot write " << tmp;
            return 1;
        }
    }
    if (rename(tmp.c_str(), sim->control_path.c_str()) != 0) {
        ADD_FAILURE() << "cannot rename " << tmp;
        return 1;
    }
    return 0;
}
