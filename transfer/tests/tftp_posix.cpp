/*
 * Runs the engine as a real UDP server on the loopback address, with stdio files behind its
 * callbacks, and adds the shell and file helpers that the client tests use. posix_tftp_start sets
 * up the session, binds the socket and then starts a thread that receives datagrams, hands them to
 * the engine and ticks it about once a second. The session is shared between that thread and the
 * test, so the lock guards it while both may be running. posix_tftp_stop joins the thread before
 * it ends the transfer and closes the socket.
 */
#include "transfer/tests/tftp_posix.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

// An open file as the engine holds it. temp is empty for a file being read; for an upload it is
// the path that commit renames or discard removes.
struct PosixFile {
    FILE *f;
    std::string temp;
};

int p_send(void *c, const void *peer, uint32_t n, const uint8_t *data, size_t length)
{
    PosixTftpServer *s = (PosixTftpServer *)c;
    if (sendto(s->fd, data, length, 0, (const sockaddr *)peer, n) < 0)
        return errno;
    return 0;
}

void *p_open_read(void *, const char *path)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return nullptr;
    struct stat st;
    // On Linux fopen can open a folder for reading, so anything but a regular file is turned away
    // here. fstat looks at the file already opened, not at whatever the path names by now.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        fclose(f);
        return nullptr;
    }
    // Large reads: one system call per many blocks, not one per three.
    setvbuf(f, nullptr, _IOFBF, 1 << 16);
    return new PosixFile{f, ""};
}

void *p_create_temp(void *, const char *path)
{
    std::string dir(path);
    size_t slash = dir.rfind('/');
    // The temporary file goes into the target's own folder, so the later rename stays within one
    // file system. "/srv/a.cfg" gives "/srv/", and a path without a slash gives "./".
    dir = slash == std::string::npos ? "./" : dir.substr(0, slash + 1);
    std::string temp = dir + ".tftp-XXXXXX";
    // mkstemp replaces the X's in place, so from here on temp holds the real name.
    int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return nullptr;
    return new PosixFile{fdopen(fd, "wb"), temp};
}

long p_read(void *, void *file, uint8_t *data, size_t length)
{
    PosixFile *p = (PosixFile *)file;
    size_t n = fread(data, 1, length, p->f);
    // A short count alone means the end of the file; only ferror tells a failed read apart from
    // it.
    if (n < length && ferror(p->f))
        return -1;
    return (long)n;
}

int p_rewind(void *, void *file) { return fseek(((PosixFile *)file)->f, 0, SEEK_SET) != 0; }

size_t p_write(void *, void *file, const uint8_t *data, size_t length)
{
    // stdio buffers these bytes, so a full disk may show up only when p_commit closes the file.
    return fwrite(data, 1, length, ((PosixFile *)file)->f);
}

void p_close(void *, void *file)
{
    fclose(((PosixFile *)file)->f);
    delete (PosixFile *)file;
}

int p_commit(void *, void *file, const char *path)
{
    PosixFile *p = (PosixFile *)file;
    // The order matters: fclose flushes the last bytes, and the rename runs only if that worked.
    // The target thus changes in one step to the complete file, or keeps its old contents while
    // the temporary file is removed.
    int bad = fclose(p->f) != 0 || rename(p->temp.c_str(), path) != 0;
    if (bad)
        unlink(p->temp.c_str());
    delete p;
    return bad;
}

void p_discard(void *, void *file)
{
    PosixFile *p = (PosixFile *)file;
    fclose(p->f);
    unlink(p->temp.c_str());
    delete p;
}

// Nothing to switch, because serve() ticks the session whether or not the engine wants a timer.
int p_timer(void *, int) { return 0; }

void serve(PosixTftpServer *s)
{
    // A blocking receive with a short time-out rather than poll + receive:
    // one system call per datagram, and the stop flag is still seen.
    timeval wait = {0, 100000};
    // The receive gives up after 100 ms, so a stop request is seen within about that time and
    // ticks go on while no datagrams arrive.
    setsockopt(s->fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // The peer's host text, kept while the peer stays the same.
    sockaddr_storage last_from = {};
    socklen_t last_from_length = 0;
    char host[NI_MAXHOST] = "";
    auto last_tick = std::chrono::steady_clock::now();
    while (!s->stop) {
        // The extra byte exposes oversized datagrams: they yield TFTP_DATAGRAM_BYTES + 1 and are
        // dropped below, instead of passing as a datagram of the full allowed size.
        uint8_t buffer[TFTP_DATAGRAM_BYTES + 1];
        sockaddr_storage from;
        socklen_t from_length = sizeof from;
        ssize_t n = recvfrom(s->fd, buffer, sizeof buffer, 0, (sockaddr *)&from, &from_length);
        // Taken only after the blocking receive, so a test asking for the status does not wait for
        // the network. It is held for the rest of the pass, the tick included.
        std::lock_guard<std::mutex> guard(s->lock);
        if (n > 0 && (size_t)n <= TFTP_DATAGRAM_BYTES) {
            if (from_length != last_from_length || memcmp(&from, &last_from, from_length) != 0) {
                // Cleared first, so a failed lookup leaves an empty text and not the previous
                // peer's address.
                host[0] = '\0';
                getnameinfo((sockaddr *)&from, from_length, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
                memcpy(&last_from, &from, from_length);
                last_from_length = from_length;
            }
            // The tests' server serves transfer after transfer, as if started
            // again for each.
            if (!tftp_busy(&s->session))
                tftp_session_expect(&s->session, nullptr, 0, nullptr);
            tftp_datagram(&s->session, &from, from_length, host, buffer, (size_t)n);
            if (!tftp_busy(&s->session) && strcmp(s->session.status_text, "Transfer Complete!") == 0) {
                s->completed++;
                // Clearing the text keeps a later stray datagram from counting the same transfer
                // twice. It also means that posix_tftp_status does not keep showing the success
                // message.
                s->session.status_text[0] = '\0';
            }
        }
        auto now = std::chrono::steady_clock::now();
        // Checked after every receive, so a tick comes at most about 100 ms late on an idle
        // socket. A longer delay gives one tick, not one for each second missed.
        if (now - last_tick >= std::chrono::seconds(1)) {
            last_tick = now;
            tftp_tick(&s->session);
        }
    }
}

}  // namespace

// A std::thread that is still joinable when destroyed ends the process, so the stop must happen
// here at the latest.
PosixTftpServer::~PosixTftpServer() { posix_tftp_stop(this); }

int posix_tftp_start(PosixTftpServer *s, const std::string &root, int ipv6, int port)
{
    // The values follow the member order of TftpIo. s is the callbacks' context, so the object
    // must not move while it is in use.
    s->io = {s, p_send, p_open_read, p_create_temp, p_read, p_rewind, p_write, p_close, p_commit, p_discard, p_timer};
    if (tftp_session_init(&s->session, &s->io, root.c_str(), '/')) {
        ADD_FAILURE() << "bad root " << root;
        return 1;
    }
    s->fd = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
    sockaddr_storage a = {};
    socklen_t length;
    if (ipv6) {
        sockaddr_in6 *a6 = (sockaddr_in6 *)&a;
        a6->sin6_family = AF_INET6;
        a6->sin6_addr = in6addr_loopback;
        a6->sin6_port = htons((uint16_t)port);
        length = sizeof *a6;
    } else {
        sockaddr_in *a4 = (sockaddr_in *)&a;
        a4->sin_family = AF_INET;
        a4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a4->sin_port = htons((uint16_t)port);
        length = sizeof *a4;
    }
    // getsockname overwrites a with the bound address. With port 0 the system picks a free port,
    // and this is how the real number reaches s->port.
    if (s->fd < 0 || bind(s->fd, (sockaddr *)&a, length) != 0 || getsockname(s->fd, (sockaddr *)&a, &length) != 0) {
        ADD_FAILURE() << "bind: " << strerror(errno);
        return 1;
    }
    s->port = ntohs(ipv6 ? ((sockaddr_in6 *)&a)->sin6_port : ((sockaddr_in *)&a)->sin_port);
    // Must precede the thread's start, or a server started again after a stop would leave its loop
    // at once.
    s->stop = false;
    s->thread = std::thread(serve, s);
    return 0;
}

void posix_tftp_stop(PosixTftpServer *s)
{
    s->stop = true;
    if (s->thread.joinable())
        s->thread.join();
    // The descriptor doubles as the mark of a live server: it is set to -1 below, so a second
    // stop, such as the destructor's, does nothing.
    if (s->fd >= 0) {
        std::lock_guard<std::mutex> guard(s->lock);
        tftp_end_transfer(&s->session);
        close(s->fd);
        s->fd = -1;
    }
}

std::string posix_tftp_status(PosixTftpServer *s)
{
    std::lock_guard<std::mutex> guard(s->lock);
    // The text is copied into the returned string before the guard is released.
    return s->session.status_text;
}

int run_command(const std::string &command_line)
{
    int status = system(command_line.c_str());
    // A shell that did not exit normally, for example one killed by a signal, gives 128, so it
    // cannot be mistaken for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// Creates a new, uniquely named folder and returns it with a trailing slash, or an empty string on
// failure.
std::string temp_folder()
{
    char dir[] = "/tmp/tarvo-tftp-XXXXXX";
    if (!mkdtemp(dir))
        return "";
    return std::string(dir) + "/";
}

// A file that cannot be opened reads as an empty string, so a missing download shows up as a
// mismatch with the expected bytes.
std::string read_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces any existing contents; the stream is flushed and closed on return, so a client started
// afterwards sees the whole file.
void write_bytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Repeatable bytes from a xorshift generator: equal seeds give equal bytes, so tests vary the seed
// to tell files apart. The seed must not be 0, which would give only zero bytes.
std::string test_bytes(size_t n, int seed)
{
    std::string v(n, '\0');
    uint32_t x = 2463534242u * (uint32_t)seed;
    for (size_t i = 0; i < n; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v[i] = (char)x;
    }
    return v;
}
