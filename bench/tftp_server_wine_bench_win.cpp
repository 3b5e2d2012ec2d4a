// Benchmark (wine): the built-in TFTP server's real thread and window, as
// the program runs it (started for each transfer, expecting the one read,
// released after it), against Debian's tftpd-hpa in the same run: curl and
// atftp (blksize 1428) fetch the same 1, 16 and 32 MiB files over loopback
// from each. Printed: the best time of each, the ratio, and the time
// release_tftp_server took after each of our transfers (goal: 100 ms at any
// size). The native engine's own figure is bench/tftp_server_bench.cpp.
// curl, atftp and tftpd-hpa run as Unix processes through /bin/sh, which
// times each fetch; every one of them runs under timeout(1), so a hang
// leaves nothing behind. The exit status fails only on a wrong result (a
// fetch that failed or bytes that differ), never on a figure.
// Run: bash scripts/wine_test.sh build/tftp_server_wine_bench.exe.so [ROUNDS]
#define NOMINMAX
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "tests/wine_support/wine_check.h"
#include "transfer/tftp_server_win.h"
#include "transfer/wine_tests/tftp_loopback_params.h"
#include "transfer/transfer_commands_win.h"

namespace {

// A client may take this long for the largest file before it is stopped.
const int CLIENT_SECONDS = 300;

std::string unix_dir, win_dir;

struct WPath {
    wchar_t p[1024];
};

WPath wine_path(const std::string &unix_path)
{
    std::string w = unix_path;
    if (w.compare(0, unix_dir.size(), unix_dir) == 0)
        w = win_dir + w.substr(unix_dir.size());
    for (char &c : w)
        if (c == '/')
            c = '\\';
    WPath out;
    MultiByteToWideChar(CP_ACP, 0, w.c_str(), -1, out.p, 1024);
    return out;
}

std::string read_file(const std::string &unix_path)
{
    HANDLE h = CreateFileW(wine_path(unix_path).p, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string out;
    static char buffer[65536];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n)
        out.append(buffer, n);
    CloseHandle(h);
    return out;
}

int start_unix(const std::string &line)
{
    wchar_t wide[4096];
    MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, wide, 4096);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, wide, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 1;
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return 0;
}

// Runs a Unix shell script; its standard output (written to a file, which
// appears whole when the script has ended: wine gives no waitable handle
// for a Unix process). Each run has an output name of its own in a folder
// of this run alone, so nothing read is left from an earlier run.
int runs;
std::string run_unix(const std::string &script)
{
    std::string base = unix_dir + "/run." + std::to_string(++runs);
    HANDLE h = CreateFileW(wine_path(base + ".sh").p, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "<no script>";
    DWORD n = 0;
    WriteFile(h, script.data(), (DWORD)script.size(), &n, nullptr);
    CloseHandle(h);
    if (start_unix("/bin/sh -c \"sh " + base + ".sh > " + base + ".tmp 2>&1; mv " + base + ".tmp " + base +
                   ".out\""))
        return "<no process>";
    // Longer than any client may run: the script has always ended by then.
    for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < (DWORD)(CLIENT_SECONDS + 60) * 1000;) {
        std::string out = read_file(base + ".out");
        if (out != "<missing>")
            return out;
        Sleep(20);
    }
    return "<no answer>";
}

// A port no socket of this host holds now.
int free_udp_port()
{
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int n = sizeof a, port = 0;
    if (s != INVALID_SOCKET && bind(s, (sockaddr *)&a, sizeof a) == 0 && getsockname(s, (sockaddr *)&a, &n) == 0)
        port = ntohs(a.sin_port);
    if (s != INVALID_SOCKET)
        closesocket(s);
    return port;
}

struct Client {
    const char *name;
    const char *line;  // %1$d port, %2$s remote name, %3$s local path
};

const Client clients[] = {
    {"curl", "curl -s -S --tftp-blksize 1428 -o %3$s tftp://127.0.0.1:%1$d/%2$s"},
    {"atftp", "atftp --get -r %2$s -l %3$s --option 'blksize 1428' 127.0.0.1 %1$d"},
};

// The shell lines that time one fetch and compare the bytes: print the
// seconds, or "failed".
std::string timed_fetch(const Client &c, int port, const std::string &name)
{
    char line[1024];
    std::string out = unix_dir + "/fetched.bin";
    snprintf(line, sizeof line, c.line, port, name.c_str(), out.c_str());
    return "rm -f " + out + "\nt0=$(date +%s.%N)\ntimeout -k 5 " + std::to_string(CLIENT_SECONDS) + " " + line +
           " >/dev/null 2>&1 || { echo failed; exit 0; }\nt1=$(date +%s.%N)\ncmp -s " + out + " " + unix_dir + "/" +
           name + " || { echo failed; exit 0; }\nawk \"BEGIN { print $t1 - $t0 }\"\n";
}

double seconds_since(const LARGE_INTEGER &t0)
{
    LARGE_INTEGER t1, f;
    QueryPerformanceCounter(&t1);
    QueryPerformanceFrequency(&f);
    return (double)(t1.QuadPart - t0.QuadPart) / (double)f.QuadPart;
}


// A new folder under the temporary folder, named by the clock (a fresh
// wineserver gives every first process the same id).
int make_folder(char *name, size_t capacity)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    for (int attempt = 0; attempt < 100; attempt++) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        snprintf(name, capacity, "%starvo-tftp-bench-%llx-%d", temp, (unsigned long long)now.QuadPart, attempt);
        wchar_t folder[MAX_PATH + 64];
        MultiByteToWideChar(CP_ACP, 0, name, -1, folder, MAX_PATH + 64);
        if (CreateDirectoryW(folder, nullptr))
            return 0;
    }
    return 1;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int)
{
    int rounds = atoi(command_line);
    if (rounds < 1)
        rounds = 2;
    wine_check_start();
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    register_transfer_classes(instance);
    // A release that gives up shows a message box: it is closed and counted.
    start_dialog_answerer(nullptr, nullptr);
    char name[MAX_PATH + 64];
    if (!wine_check(make_folder(name, sizeof name) == 0, "a new folder for this run"))
        return wine_check_finish();
    wchar_t folder[MAX_PATH + 64];
    MultiByteToWideChar(CP_ACP, 0, name, -1, folder, MAX_PATH + 64);
    typedef char *(CDECL * UnixName)(const wchar_t *);
    UnixName unix_name = (UnixName)GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name");
    char *u = unix_name ? unix_name(folder) : nullptr;
    if (!wine_check(u != nullptr, "unix name of the folder"))
        return wine_check_finish();
    unix_dir = u;
    win_dir = name;
    std::string hpa_dir = unix_dir + "/hpa";
    const int sizes_mib[] = {1, 16, 32};
    std::string setup = "mkdir -p " + hpa_dir + " && chmod 755 " + hpa_dir + " || exit 1\n";
    for (int mib : sizes_mib) {
        std::string file = "big" + std::to_string(mib) + ".bin";
        setup += "head -c " + std::to_string(mib << 20) + " /dev/urandom > " + unix_dir + "/" + file + " && cp " +
                 unix_dir + "/" + file + " " + hpa_dir + "/ && chmod 644 " + hpa_dir + "/" + file + " || exit 1\n";
    }
    setup += "command -v curl atftp /usr/sbin/in.tftpd >/dev/null || { echo 'scripts/deps.sh installs the clients'; "
             "exit 1; }\necho ok\n";
    if (!wine_check_text("test files written", run_unix(setup).c_str(), "ok\n"))
        return wine_check_finish();

    printf("tftp fetches over loopback, blksize 1428, best of %d rounds\n", rounds);
    printf("  %-6s %5s  %12s  %12s  %6s  %s\n", "client", "MiB", "ours (wine)", "tftpd-hpa", "ratio",
           "release after ours (goal <= 100 ms)");
    double worst_release = 0;
    bool ok = true;
    for (int mib : sizes_mib) {
        std::string file = "big" + std::to_string(mib) + ".bin";
        for (const Client &c : clients) {
            double best_ours = 1e9, best_hpa = 1e9, max_release = 0;
            for (int r = 0; r < rounds && ok; r++) {
                // As the program does it: a server for the one transfer,
                // released once the transfer has ended.
                int ours_port = free_udp_port(), hpa_port = free_udp_port();
                set_loopback_params(wine_path(unix_dir + "/").p, ours_port, "127.0.0.1", 1, file.c_str());
                if (!wine_check_int("server starts", start_tftp_server(), 0)) {
                    ok = false;
                    break;
                }
                double ours = atof(run_unix(timed_fetch(c, ours_port, file)).c_str());
                LARGE_INTEGER t0;
                QueryPerformanceCounter(&t0);
                release_tftp_server();
                double release = seconds_since(t0);
                std::string hpa_script = "trap 'kill $pid 2>/dev/null' EXIT\ntimeout -k 5 " +
                                         std::to_string(CLIENT_SECONDS + 20) + " /usr/sbin/in.tftpd -L -a 127.0.0.1:" +
                                         std::to_string(hpa_port) + " -s " + hpa_dir +
                                         " >/dev/null 2>&1 &\npid=$!\nsleep 0.5\n" + timed_fetch(c, hpa_port, file);
                double hpa = atof(run_unix(hpa_script).c_str());
                if (!wine_check(ours > 0 && hpa > 0, "%s fetches %d MiB with the same bytes from both", c.name, mib)) {
                    ok = false;
                    break;
                }
                best_ours = ours < best_ours ? ours : best_ours;
                best_hpa = hpa < best_hpa ? hpa : best_hpa;
                max_release = release > max_release ? release : max_release;
            }
            if (!ok)
                break;
            printf("  %-6s %5d  %10.3f s  %10.3f s  %6.2f  %.1f ms (the slowest of the rounds)\n", c.name, mib,
                   best_ours, best_hpa, best_hpa / best_ours, max_release * 1e3);
            fflush(stdout);
            worst_release = max_release > worst_release ? max_release : worst_release;
        }
        if (!ok)
            break;
    }
    stop_dialog_answerer();
    if (ok)
        printf("  slowest release: %.1f ms (goal <= 100 ms: %s); message boxes shown: %s\n", worst_release * 1e3,
               worst_release <= 0.100 ? "met" : "missed",
               answered_captions().empty() ? "none" : answered_captions().c_str());
    run_unix("rm -rf " + unix_dir + "/*.bin " + hpa_dir + "; echo");
    // The folder itself goes once this program no longer waits on it.
    start_unix("/bin/sh -c \"sleep 2; rm -rf " + unix_dir + "\"");
    return wine_check_finish();
}
