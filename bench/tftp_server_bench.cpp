// Benchmark: the built-in TFTP server's engine on a native UDP loop (the
// one the interop tests use) against Debian's tftpd-hpa, both on loopback
// in the same run, each serving the same 32 MiB file to the same client
// (curl, --tftp-blksize 1428). Goal: ours at least as fast (ratio >= 1.0).
//   tftp_server_bench [ROUNDS [spread]]   (default 6 rounds)
// Lock-step TFTP on loopback is bound by wake-ups: spread over CPUs, each
// block pays a cross-CPU wake-up whose cost swings with the machine's load,
// so by default the program, the servers and curl share one CPU and the
// figure is the work per block. "spread" leaves the scheduler free.
// The best round of each and the median of the rounds' ratios are printed.
// tftpd-hpa runs as an ordinary foreground process (in.tftpd -L) on a free
// port with its own folder and is stopped before the program ends.
#include <arpa/inet.h>
#include <sched.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include <algorithm>

#include "transfer/tests/tftp_posix.h"

extern char **environ;

namespace {

const size_t FILE_BYTES = 32u << 20;
const char FILE_NAME[] = "bench32m.bin";
const char HPA[] = "/usr/sbin/in.tftpd";

int free_udp_port()
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (fd >= 0 && bind(fd, (sockaddr *)&a, sizeof a) == 0 && getsockname(fd, (sockaddr *)&a, &n) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

// One fetch with curl: seconds, or a negative value when it failed or the
// bytes differ.
double fetch(int port, const std::string &out, const std::string &expected)
{
    unlink(out.c_str());
    std::string command = "curl -s -S --max-time 120 --tftp-blksize 1428 -o '" + out + "' tftp://127.0.0.1:" +
                          std::to_string(port) + "/" + FILE_NAME;
    auto t0 = std::chrono::steady_clock::now();
    int status = run_command(command);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (status != 0) {
        fprintf(stderr, "curl failed (%d) on port %d\n", status, port);
        return -1;
    }
    if (read_bytes(out) != expected) {
        fprintf(stderr, "the file fetched from port %d differs\n", port);
        return -1;
    }
    return seconds;
}

struct Hpa {
    pid_t pid = -1;
    int port = 0;
    ~Hpa()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status;
            waitpid(pid, &status, 0);
        }
    }
};

int start_hpa(Hpa *hpa, const std::string &folder)
{
    hpa->port = free_udp_port();
    std::string address = "127.0.0.1:" + std::to_string(hpa->port);
    const char *argv[] = {HPA, "-L", "-a", address.c_str(), "-s", folder.c_str(), nullptr};
    if (posix_spawn(&hpa->pid, HPA, nullptr, nullptr, (char **)argv, environ) != 0) {
        hpa->pid = -1;
        fprintf(stderr, "cannot start %s (scripts/deps.sh installs tftpd-hpa)\n", HPA);
        return 1;
    }
    // Ready when a request is answered (curl fails at once on "not found").
    for (int i = 0; i < 50; i++) {
        std::string probe = "curl -s --max-time 2 -o /dev/null tftp://" + address + "/no-such-file >/dev/null 2>&1";
        int status = run_command(probe);
        if (status != 28 && status != 7)  // 28 time-out, 7 no connection
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    fprintf(stderr, "tftpd-hpa did not answer on %s\n", address.c_str());
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    int rounds = argc > 1 ? atoi(argv[1]) : 6;
    if (rounds < 1)
        rounds = 1;
    bool spread = argc > 2 && std::string(argv[2]) == "spread";
    if (!spread) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0)
            spread = true;
    }
    if (access(HPA, X_OK) != 0) {
        fprintf(stderr, "%s not found (scripts/deps.sh installs tftpd-hpa)\n", HPA);
        return 1;
    }
    std::string ours_dir = temp_folder(), hpa_dir = temp_folder(), out_dir = temp_folder();
    if (ours_dir.empty() || hpa_dir.empty() || out_dir.empty())
        return 1;
    // tftpd-hpa drops to an unprivileged user when started as root.
    chmod(hpa_dir.c_str(), 0755);
    std::string bytes = test_bytes(FILE_BYTES, 7);
    write_bytes(ours_dir + FILE_NAME, bytes);
    write_bytes(hpa_dir + FILE_NAME, bytes);
    chmod((hpa_dir + FILE_NAME).c_str(), 0644);

    int result = 1;
    {
        PosixTftpServer ours;
        Hpa hpa;
        if (posix_tftp_start(&ours, ours_dir) == 0 && start_hpa(&hpa, hpa_dir) == 0) {
            double best_ours = 1e9, best_hpa = 1e9;
            std::vector<double> ratios;
            bool ok = true;
            for (int r = 0; r < rounds && ok; r++) {
                // Alternate which goes first so neither always meets a warm cache.
                double a, b;
                if (r % 2 == 0) {
                    a = fetch(ours.port, out_dir + "ours.bin", bytes);
                    b = fetch(hpa.port, out_dir + "hpa.bin", bytes);
                } else {
                    b = fetch(hpa.port, out_dir + "hpa.bin", bytes);
                    a = fetch(ours.port, out_dir + "ours.bin", bytes);
                }
                ok = a > 0 && b > 0;
                if (ok) {
                    printf("round %d: ours %.3f s, tftpd-hpa %.3f s\n", r + 1, a, b);
                    best_ours = std::min(best_ours, a);
                    best_hpa = std::min(best_hpa, b);
                    ratios.push_back(b / a);
                }
            }
            if (ok) {
                double mib = (double)FILE_BYTES / (1 << 20);
                std::sort(ratios.begin(), ratios.end());
                size_t m = ratios.size();
                double median = m % 2 ? ratios[m / 2] : (ratios[m / 2 - 1] + ratios[m / 2]) / 2;
                printf("tftp 32 MiB, curl --tftp-blksize 1428, loopback, %s, best of %d\n",
                       spread ? "CPUs spread" : "one CPU", rounds);
                printf("  built-in engine (native loop): %8.1f MiB/s\n", mib / best_ours);
                printf("  tftpd-hpa (in.tftpd -L):       %8.1f MiB/s\n", mib / best_hpa);
                printf("  ratio ours / tftpd-hpa: best %.2f, median of rounds %.2f (goal >= 1.0)\n",
                       best_hpa / best_ours, median);
                result = 0;
            }
        }
    }
    for (const std::string &dir : {ours_dir, hpa_dir, out_dir})
        run_command("rm -rf '" + dir + "'");
    return result;
}
