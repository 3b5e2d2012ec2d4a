// The built-in TFTP server's real thread and window under wine, against
// Debian's TFTP clients started as Unix processes: curl (options, blksize
// 1428, no options, upload), atftp with an unknown option and tftp-hpa.
// The bytes are compared; a refused name, the one-transfer restriction (one
// transfer, once, for each start), resends while datagrams flood in, a bind
// failure and the release of the thread are checked too.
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

std::string unix_dir;
int port;

// A wide path in a fixed buffer (winelib's wchar_t is 2 bytes, which the
// C++ library's wide strings do not expect).
struct WPath {
    wchar_t p[1024];
    const wchar_t *c_str() const { return p; }
};
std::string win_dir;  // the folder as Windows names it, for unix_dir
WPath wine_path(const std::string &unix_path);
std::string read_file(const std::string &unix_path);

// Runs a Unix command line through /bin/sh; its exit code. Wine gives no
// waitable handle for a Unix process, so the shell writes the exit code to
// a file when the command has ended, and the test waits for that file. The
// command is stopped before the wait gives up, so no client outlives it.
int runs;
int run_unix(const std::string &command)
{
    std::string rc_file = unix_dir + "/rc." + std::to_string(++runs);
    std::string line = "/bin/sh -c \"timeout -k 2 50 " + command + " >/dev/null 2>&1; echo $? > " + rc_file + ".tmp; mv " + rc_file +
                       ".tmp " + rc_file + "\"";
    wchar_t wide[2048];
    MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, wide, 2048);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, wide, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        printf("CreateProcess failed (%lu) for %s\n", GetLastError(), line.c_str());
        return -1;
    }
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    for (int i = 0; i < 3000; i++) {
        std::string rc = read_file(rc_file);
        if (rc != "<missing>")
            return atoi(rc.c_str());
        // The server runs on its own thread; this one only waits.
        Sleep(20);
    }
    printf("no exit code from %s\n", command.c_str());
    return -1;
}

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

void write_file(const std::string &unix_path, const std::string &bytes)
{
    HANDLE h = CreateFileW(wine_path(unix_path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(h, bytes.data(), (DWORD)bytes.size(), &n, nullptr);
    CloseHandle(h);
}

std::string read_file(const std::string &unix_path)
{
    HANDLE h = CreateFileW(wine_path(unix_path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string out;
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n)
        out.append(buffer, n);
    CloseHandle(h);
    return out;
}

std::string bytes_of(size_t n, int seed)
{
    std::string v(n, '\0');
    unsigned x = 2463534242u * (unsigned)seed;
    for (size_t i = 0; i < n; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v[i] = (char)x;
    }
    return v;
}

void set_params(const char *host, int opcode, const char *name)
{
    set_loopback_params(wine_path(unix_dir + "/").p, port, host, opcode, name);
}

std::string url(const std::string &name) { return "tftp://127.0.0.1:" + std::to_string(port) + "/" + name; }

// The device's read with timeout 1 while another port of the same host
// sends junk ACKs as fast as it can: exit 0 when the server's first packet
// came again during the flood, 1 when it did not, 2 when nothing came.
const char FLOOD_CLIENT[] = R"(import socket, sys, time
server = ('127.0.0.1', int(sys.argv[1]))
c = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
c.settimeout(10)
c.sendto(b'\0\1flood.bin\0octet\0timeout\0' + b'1\0', server)
try:
    first = c.recv(2000)
except socket.timeout:
    sys.exit(2)
c.setblocking(False)
junk = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
resent = 0
end = time.monotonic() + 5
while time.monotonic() < end and resent == 0:
    for i in range(200):
        try:
            junk.sendto(b'\0\4\0\0', server)
        except OSError:
            pass
    try:
        while True:
            resent += c.recv(2000) == first
    except BlockingIOError:
        pass
sys.exit(0 if resent else 1)
)";

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    register_transfer_classes(instance);
    // A folder under the prefix's temporary folder, named for the Unix
    // clients by wine's own path conversion.
    char temp[MAX_PATH], name[MAX_PATH + 64];
    GetTempPathA(MAX_PATH, temp);
    snprintf(name, sizeof name, "%starvo-tftp-%lu-%lu", temp, (unsigned long)GetCurrentProcessId(),
             (unsigned long)GetTickCount());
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
    port = 20000 + (int)(GetCurrentProcessId() % 20000);

    // Any name, any host: every client in turn, the server started for each
    // transfer as the program starts it.
    set_params("", 0, "");
    wine_check_int("server starts", start_tftp_server(), 0);
    wine_check(FindWindowW(L"tftp_transfer_win", L"Tarvo TFTP Server") != nullptr, "server window exists");
    struct Client {
        const char *what;
        std::string get, put;
    };
    int n = 0;
    for (size_t size : {100u, 2048u, 4284u, 200000u}) {
        const Client clients[] = {
            {"curl", "curl -s -S -o DIR/got.N " + url("f.N"), "curl -s -S -T DIR/put.N " + url("up.N")},
            {"curl 1428", "curl -s -S --tftp-blksize 1428 -o DIR/got.N " + url("f.N"),
             "curl -s -S --tftp-blksize 1428 -T DIR/put.N " + url("up.N")},
            {"curl no options", "curl -s -S --tftp-no-options -o DIR/got.N " + url("f.N"),
             "curl -s -S --tftp-no-options -T DIR/put.N " + url("up.N")},
            {"atftp", "atftp --get -r f.N -l DIR/got.N --option 'blksize 1428' --option 'windowsize 4' 127.0.0.1 PORT",
             "atftp --put -r up.N -l DIR/put.N --option 'tsize 0' 127.0.0.1 PORT"},
            {"tftp-hpa", "tftp -m binary 127.0.0.1 PORT -c get f.N DIR/got.N",
             "tftp -m binary 127.0.0.1 PORT -c put DIR/put.N up.N"},
        };
        for (const Client &c : clients) {
            n++;
            auto fill = [&](std::string s) {
                for (size_t at; (at = s.find("DIR")) != std::string::npos;)
                    s.replace(at, 3, unix_dir);
                for (size_t at; (at = s.find(".N")) != std::string::npos;)
                    s.replace(at, 2, "_" + std::to_string(n));
                for (size_t at; (at = s.find("PORT")) != std::string::npos;)
                    s.replace(at, 4, std::to_string(port));
                return s;
            };
            std::string bytes = bytes_of(size, n);
            write_file(unix_dir + "/f_" + std::to_string(n), bytes);
            write_file(unix_dir + "/put_" + std::to_string(n), bytes);
            write_file(unix_dir + "/up_" + std::to_string(n), "previous");
            wine_check_int("server started for the get", start_tftp_server(), 0);
            wine_check_int((std::string(c.what) + " get " + std::to_string(size)).c_str(), run_unix(fill(c.get)), 0);
            wine_check(read_file(unix_dir + "/got_" + std::to_string(n)) == bytes, "%s fetched %zu exact bytes", c.what,
                       size);
            wine_check_int("server started for the put", start_tftp_server(), 0);
            wine_check_int((std::string(c.what) + " put " + std::to_string(size)).c_str(), run_unix(fill(c.put)), 0);
            std::string received;
            for (int i = 0; i < 50 && (received = read_file(unix_dir + "/up_" + std::to_string(n))) != bytes; i++)
                Sleep(20);
            wine_check(received == bytes, "%s sent %zu exact bytes", c.what, size);
        }
    }
    // Device names and escapes are refused.
    write_file(unix_dir + "/x.cfg", "x");
    wine_check_int("server started for CON", start_tftp_server(), 0);
    wine_check(run_unix("curl -s -o " + unix_dir + "/con.out " + url("CON")) != 0, "CON refused");
    wine_check_int("server started for ../", start_tftp_server(), 0);
    wine_check(run_unix("curl -s -o " + unix_dir + "/esc.out " + url("..%2Fx.cfg")) != 0, "../ refused");
    release_tftp_server();
    wine_check(FindWindowW(L"tftp_transfer_win", nullptr) == nullptr, "server window closed on release");

    // Only the expected transfer: another name gets an error at once, the
    // expected one is served.
    write_file(unix_dir + "/fw.run", bytes_of(3000, 99));
    set_params("127.0.0.1", 1, "fw.run");
    wine_check_int("restricted server starts", start_tftp_server(), 0);
    wine_check(run_unix("curl -s -o " + unix_dir + "/no.out " + url("x.cfg")) != 0, "other name refused");
    wine_check(run_unix("curl -s -T " + unix_dir + "/x.cfg " + url("fw.run")) != 0, "other direction refused");
    wine_check(read_file(unix_dir + "/fw.run") == bytes_of(3000, 99), "fw.run untouched");
    wine_check_int("expected fetch", run_unix("curl -s -o " + unix_dir + "/fw.out " + url("fw.run")), 0);
    wine_check(read_file(unix_dir + "/fw.out") == bytes_of(3000, 99), "expected bytes");
    // Served once: the same request again is refused while the window stays.
    wine_check(run_unix("curl -s -o " + unix_dir + "/fw2.out " + url("fw.run")) != 0, "second fetch refused");
    wine_check(read_file(unix_dir + "/fw2.out") == "<missing>", "nothing fetched the second time");
    wine_check(FindWindowW(L"tftp_transfer_win", nullptr) != nullptr, "server window still open");

    // A received file is not replaced by a second write of the same name.
    write_file(unix_dir + "/cfg.new", "device configuration");
    write_file(unix_dir + "/spoof.cfg", "another configuration");
    set_params("127.0.0.1", 2, "up.cfg");
    wine_check_int("write server starts", start_tftp_server(), 0);
    wine_check_int("expected write", run_unix("curl -s -T " + unix_dir + "/cfg.new " + url("up.cfg")), 0);
    wine_check(run_unix("curl -s -T " + unix_dir + "/spoof.cfg " + url("up.cfg")) != 0, "second write refused");
    wine_check_text("received file kept", read_file(unix_dir + "/up.cfg").c_str(), "device configuration");

    // Junk from another port of the device's host, without a pause, stops
    // neither the resends nor the time-out of the running transfer.
    write_file(unix_dir + "/flood.bin", bytes_of(3000, 7));
    write_file(unix_dir + "/flood.py", FLOOD_CLIENT);
    set_params("127.0.0.1", 1, "flood.bin");
    wine_check_int("flood server starts", start_tftp_server(), 0);
    wine_check_int("resent during a flood",
                   run_unix("python3 " + unix_dir + "/flood.py " + std::to_string(port)), 0);

    // A port already taken: the start fails with its message, no window stays.
    release_tftp_server();
    SOCKET blocker = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons((u_short)port);
    bind(blocker, (sockaddr *)&a, sizeof a);
    SeenDialog seen;
    drive_next_dialog(IDOK, &seen);
    wine_check_int("busy port refused", start_tftp_server(), 1);
    wine_check_text("bind failure text", seen.body,
                    "TFTP Server bind failed. (Another TFTP Server may be active. (winsock error code 10048)");
    wine_check(FindWindowW(L"tftp_transfer_win", nullptr) == nullptr, "no server window after a failed start");
    closesocket(blocker);

    run_unix("rm -rf " + unix_dir + "/*");
    DeleteFileW(wine_path(unix_dir + "/rc." + std::to_string(runs)).c_str());
    RemoveDirectoryW(wine_path(unix_dir).c_str());
    WSACleanup();
    return wine_check_finish();
}
