// Benchmark (wine): the built-in TFTP server's real thread and window, as
// the program runs it, against Debian's tftpd-hpa in the same run: curl
// (--tftp-blksize 1428) fetches the same 32 MiB file over loopback from
// each; the ratio is printed (the native engine's own figure is
// bench/tftp_server_bench.cpp). curl and tftpd-hpa run as Unix processes
// through /bin/sh, which times each fetch and stops tftpd-hpa afterwards.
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
#include "transfer/transfer_commands_win.h"

namespace {

const size_t FILE_BYTES = 32u << 20;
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

// Runs a Unix shell script; its standard output (written to a file, which
// appears whole when the script has ended: wine gives no waitable handle
// for a Unix process).
int runs;
std::string run_unix(const std::string &script)
{
    std::string base = unix_dir + "/run." + std::to_string(++runs);
    HANDLE h = CreateFileW(wine_path(base + ".sh").p, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(h, script.data(), (DWORD)script.size(), &n, nullptr);
    CloseHandle(h);
    std::string line = "/bin/sh -c \"sh " + base + ".sh > " + base + ".tmp 2>&1; mv " + base + ".tmp " + base + ".out\"";
    wchar_t wide[2048];
    MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, wide, 2048);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, wide, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return "<no process>";
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    for (int i = 0; i < 15000; i++) {
        std::string out = read_file(base + ".out");
        if (out != "<missing>")
            return out;
        Sleep(20);
    }
    return "<no answer>";
}

// The shell lines that time one curl fetch from port and compare the bytes:
// prints the seconds, or "failed".
std::string timed_fetch(int port, const std::string &out)
{
    return "rm -f " + out + "\nt0=$(date +%s.%N)\n" + "curl -s -S --max-time 300 --tftp-blksize 1428 -o " + out +
           " tftp://127.0.0.1:" + std::to_string(port) + "/big.bin || { echo failed; exit 0; }\n" +
           "t1=$(date +%s.%N)\ncmp -s " + out + " " + unix_dir + "/big.bin || { echo failed; exit 0; }\n" +
           "awk \"BEGIN { print $t1 - $t0 }\"\n";
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int)
{
    int rounds = atoi(command_line);
    if (rounds < 1)
        rounds = 3;
    wine_check_start();
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    register_transfer_classes(instance);
    char temp[MAX_PATH], name[MAX_PATH + 64];
    GetTempPathA(MAX_PATH, temp);
    snprintf(name, sizeof name, "%starvo-tftp-bench-%lu", temp, (unsigned long)GetCurrentProcessId());
    wchar_t folder[MAX_PATH + 64];
    MultiByteToWideChar(CP_ACP, 0, name, -1, folder, MAX_PATH + 64);
    wine_check(CreateDirectoryW(folder, nullptr) != 0, "folder created");
    typedef char *(CDECL * UnixName)(const wchar_t *);
    UnixName unix_name = (UnixName)GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name");
    char *u = unix_name ? unix_name(folder) : nullptr;
    if (!wine_check(u != nullptr, "unix name of the folder"))
        return wine_check_finish();
    unix_dir = u;
    win_dir = name;
    int ours_port = 20000 + (int)(GetCurrentProcessId() % 20000), hpa_port = ours_port + 1;
    std::string hpa_dir = unix_dir + "/hpa";
    std::string setup = "head -c " + std::to_string(FILE_BYTES) + " /dev/urandom > " + unix_dir + "/big.bin\n" +
                        "mkdir -p " + hpa_dir + " && cp " + unix_dir + "/big.bin " + hpa_dir + "/ && chmod 755 " +
                        hpa_dir + " && chmod 644 " + hpa_dir + "/big.bin && echo ok\n";
    wine_check(run_unix(setup) == "ok\n", "32 MiB file written");

    TftpServerParams &p = tftp_server_params;
    memset(&p, 0, sizeof p);
    SetRect(&p.owner_rect, 100, 100, 700, 500);
    WPath root = wine_path(unix_dir + "/");
    lstrcpynW(p.root_dir, root.p, 260);
    sockaddr_in *a = (sockaddr_in *)&p.local_address;
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    p.address_length = sizeof *a;
    p.port = (uint16_t)ours_port;
    if (!wine_check_int("server starts", start_tftp_server(), 0))
        return wine_check_finish();

    double best_ours = 1e9, best_hpa = 1e9;
    for (int r = 0; r < rounds; r++) {
        // The served transfer is one at a time: the next starts after "Done".
        double ours = atof(run_unix(timed_fetch(ours_port, unix_dir + "/ours.out")).c_str());
        std::string hpa_script = "/usr/sbin/in.tftpd -L -a 127.0.0.1:" + std::to_string(hpa_port) + " -s " + hpa_dir +
                                 " >/dev/null 2>&1 &\npid=$!\nsleep 0.5\n" +
                                 timed_fetch(hpa_port, unix_dir + "/hpa.out") + "kill $pid\nwait $pid\n";
        // The fetch lines may exit early: tftpd-hpa is stopped then too.
        hpa_script = "trap 'kill $pid 2>/dev/null' EXIT\n" + hpa_script;
        double hpa = atof(run_unix(hpa_script).c_str());
        if (!wine_check(ours > 0 && hpa > 0, "both fetches complete with the same bytes"))
            break;
        printf("round %d: ours (wine) %.3f s, tftpd-hpa %.3f s\n", r + 1, ours, hpa);
        if (ours < best_ours)
            best_ours = ours;
        if (hpa < best_hpa)
            best_hpa = hpa;
    }
    release_tftp_server();
    if (best_ours < 1e9 && best_hpa < 1e9) {
        double mib = (double)FILE_BYTES / (1 << 20);
        printf("tftp 32 MiB, curl --tftp-blksize 1428, loopback, best of %d\n", rounds);
        printf("  built-in server under wine: %8.1f MiB/s\n", mib / best_ours);
        printf("  tftpd-hpa (in.tftpd -L):    %8.1f MiB/s\n", mib / best_hpa);
        printf("  ratio wine server / tftpd-hpa: %.2f\n", best_hpa / best_ours);
    }
    run_unix("rm -rf " + unix_dir + "/big.bin " + unix_dir + "/*.out " + hpa_dir + "; echo");
    // The folder itself goes once this program no longer waits on it.
    std::string line = "/bin/sh -c \"sleep 2; rm -rf " + unix_dir + "\"";
    wchar_t wide[2048];
    MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, wide, 2048);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (CreateProcessW(nullptr, wide, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    return wine_check_finish();
}
