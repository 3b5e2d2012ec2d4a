// sim_tftp_client.cpp - the simulated device's TFTP client (see the header).
#include "sim/sim_tftp_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <strings.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Carries out one TFTP read or write, blocking until it ends, and reports through the job it was
// given. sim_tftp_run sends the request, then loops in lock step: receive delivers a packet from
// the server, the loop answers with an ACK or the next DATA, and `last` holds that answer for
// resending after a time-out. Every exit goes through finish, which closes the socket and stores
// the result. The result is 0 for success, -1 for time-out, cancel or a "stop" fault, -2 for a bad
// address or no socket, -3 after an error we sent, and the server's error code plus one otherwise.
// The job's fault strings make the client misbehave at set points.
enum { RRQ = 1, WRQ = 2, DATA = 3, ACK = 4, ERR = 5, OACK = 6 };

struct Link {
    int fd = -1;
    sockaddr_storage server{};  // port 69 (or the override) until the server's TID is known
    socklen_t server_length = 0;
    bool tid_known = false;
};

// High byte first, as TFTP requires: 513 becomes 02 01. Only the low 16 bits are kept.
void put16(std::string &s, int v)
{
    s.push_back((char)(v >> 8));
    s.push_back((char)v);
}

// The uint8_t casts stop bytes of 0x80 and above from being sign-extended. receive drops packets
// under 4 bytes, so offsets 0 and 2 can be read.
int get16(const std::string &s, size_t at) { return ((uint8_t)s[at] << 8) | (uint8_t)s[at + 1]; }

// A failed send is not reported; it looks like a lost packet and is covered by the resend after a
// time-out.
void send_packet(Link &l, const std::string &p)
{
    sendto(l.fd, p.data(), p.size(), 0, (const sockaddr *)&l.server, l.server_length);
}

// Waits for one packet of the server: 1 got one, 0 time-out.
int receive(Link &l, SimTftpJob *job, std::string *packet)
{
    // The wait is cut into slices of at most 100 ms so that a cancel is noticed soon.
    int waited = 0;
    while (waited < job->wait_ms && !job->cancel) {
        pollfd pfd = {l.fd, POLLIN, 0};
        int slice = job->wait_ms - waited < 100 ? job->wait_ms - waited : 100;
        int r = poll(&pfd, 1, slice);
        // The full slice is charged even if poll returns early, so stray packets cannot prolong
        // the wait: a wait_ms of 1000 allows at most ten rounds.
        waited += slice;
        if (r <= 0)
            continue;
        char buffer[65536];
        sockaddr_storage from;
        socklen_t from_length = sizeof from;
        ssize_t n = recvfrom(l.fd, buffer, sizeof buffer, 0, (sockaddr *)&from, &from_length);
        // Also covers the -1 of a failed recvfrom.
        if (n < 4)
            continue;
        if (l.tid_known) {
            if (from_length != l.server_length || memcmp(&from, &l.server, from_length) != 0)
                continue;  // not our server's transfer
        } else {
            // The server answers from a new port, not the one the request went to. The first reply
            // fixes that address, and later packets go there.
            l.server = from;
            l.server_length = from_length;
            l.tid_known = true;
        }
        packet->assign(buffer, (size_t)n);
        return 1;
    }
    return 0;
}

std::string ack(int block)
{
    std::string p;
    put16(p, ACK);
    put16(p, block);
    return p;
}

std::string error_packet(int code, const char *message)
{
    std::string p;
    put16(p, ERR);
    put16(p, code);
    p += message;
    p.push_back('\0');
    return p;
}

// The OACK's blksize (or the default) and tsize.
void read_oack(const std::string &p, int *blksize, long *tsize)
{
    // Starts after the opcode and reads name and value pairs, each ended by a NUL. A cut-off pair
    // ends the loop, and options that are absent leave the caller's values unchanged.
    size_t at = 2;
    while (at < p.size()) {
        size_t name_end = p.find('\0', at);
        if (name_end == std::string::npos)
            break;
        size_t value_end = p.find('\0', name_end + 1);
        if (value_end == std::string::npos)
            break;
        std::string name = p.substr(at, name_end - at), value = p.substr(name_end + 1, value_end - name_end - 1);
        if (strcasecmp(name.c_str(), "blksize") == 0)
            *blksize = atoi(value.c_str());
        else if (strcasecmp(name.c_str(), "tsize") == 0)
            *tsize = atol(value.c_str());
        at = value_end + 1;
    }
}

// Also called before a socket exists, hence the fd test.
int finish(SimTftpJob *job, Link &l, int result)
{
    if (l.fd >= 0)
        close(l.fd);
    job->result = result;
    job->finished = 1;
    return result;
}

}  // namespace

void sim_tftp_run(SimTftpJob *job)
{
    Link l;
    sockaddr_in *a4 = (sockaddr_in *)&l.server;
    sockaddr_in6 *a6 = (sockaddr_in6 *)&l.server;
    // Only numeric addresses are accepted; a host name fails both conversions and ends with -2.
    if (inet_pton(AF_INET, job->server.c_str(), &a4->sin_addr) == 1) {
        a4->sin_family = AF_INET;
        a4->sin_port = htons((uint16_t)job->port);
        l.server_length = sizeof *a4;
    } else if (inet_pton(AF_INET6, job->server.c_str(), &a6->sin6_addr) == 1) {
        a6->sin6_family = AF_INET6;
        a6->sin6_port = htons((uint16_t)job->port);
        l.server_length = sizeof *a6;
    } else {
        finish(job, l, -2);
        return;
    }
    l.fd = socket(l.server.ss_family, SOCK_DGRAM, 0);
    if (l.fd < 0) {
        finish(job, l, -2);
        return;
    }

    std::string request;
    put16(request, job->write ? WRQ : RRQ);
    request += job->name;
    request.push_back('\0');
    request += "octet";
    request.push_back('\0');
    // An OACK is accepted later only if at least one option was really sent.
    bool asked = false;
    auto option = [&](const char *name, long value) {
        request += name;
        request.push_back('\0');
        request += std::to_string(value);
        request.push_back('\0');
        asked = true;
    };
    if (!job->no_options) {
        if (job->blksize)
            option("blksize", job->blksize);
        // A read sends 0 to ask the server for the size; a write announces the real length.
        if (job->tsize)
            option("tsize", job->write ? (long)job->bytes.size() : 0);
        if (job->timeout)
            option("timeout", job->timeout);
    }

    // The protocol's default, which stays in force if the server ignores the options and sends no
    // OACK.
    int blksize = 512;
    long total = job->write ? (long)job->bytes.size() : -1;
    std::string last = request;  // the packet resent on a time-out
    send_packet(l, last);
    int tries = 0;
    std::string p;

    if (!job->write) {
        int expected = 1;
        bool first = true;
        for (;;) {
            if (!receive(l, job, &p)) {
                // Counts time-outs since the last progress: with tries at 3, the first two resend
                // and the third gives up.
                if (job->cancel || ++tries >= job->tries || job->fault == "stop")
                    return (void)finish(job, l, -1);
                send_packet(l, last);
                continue;
            }
            int op = get16(p, 0);
            // One is added so that the server's error code 0 is not taken for success.
            if (op == ERR)
                return (void)finish(job, l, get16(p, 2) + 1);
            if (op == OACK && first && asked) {
                read_oack(p, &blksize, &total);
                first = false;
                // ACK 0 accepts the options, and the server then starts with DATA 1.
                last = ack(0);
                send_packet(l, last);
                continue;
            }
            if (op != DATA)
                continue;
            first = false;
            int block = get16(p, 2);
            // The block is already stored, so it is acknowledged again but not appended twice.
            if (block == expected - 1) {
                send_packet(l, ack(block));  // our ACK was lost
                continue;
            }
            if (block != expected)
                continue;
            tries = 0;
            size_t n = p.size() - 4;
            job->received.append(p, 4, n);
            // With a known size this is a true share: 300 of 1200 bytes gives 25. Without one, the
            // block number modulo 99 merely shows movement and stays below 100.
            if (total > 0)
                job->percent = (int)(job->received.size() * 100 / (size_t)total);
            else
                job->percent = expected % 99;
            // A short block ends the file, even an empty one: 1024 bytes at 512 per block end with
            // a third block of no data.
            bool final_block = n < (size_t)blksize;
            if (job->fault == "stop" && expected == 1 && !final_block)
                return (void)finish(job, l, -1);  // goes quiet: the server times out
            if (job->fault == "send_error" && !final_block) {
                send_packet(l, error_packet(0, "aborted by the device"));
                return (void)finish(job, l, -3);
            }
            last = ack(block);
            if (!(final_block && job->fault == "drop_last_ack"))
                send_packet(l, last);
            if (job->fault == "dup_data")
                send_packet(l, last);
            if (final_block) {
                job->percent = 100;
                return (void)finish(job, l, 0);
            }
            expected++;
        }
    }

    // WRQ: wait for ACK 0 or the OACK, then send DATA 1, 2, ...
    int block = 0;
    // Start of the block now in flight; it moves on only when that block is acknowledged.
    size_t offset = 0;
    bool last_sent = false;
    bool dropped_once = false;
    for (;;) {
        if (!receive(l, job, &p)) {
            if (job->cancel || ++tries >= job->tries || job->fault == "stop")
                return (void)finish(job, l, -1);
            send_packet(l, last);
            continue;
        }
        int op = get16(p, 0);
        if (op == ERR)
            return (void)finish(job, l, get16(p, 2) + 1);
        bool acked = false;
        // On a write the OACK takes the place of ACK 0, so DATA 1 follows directly.
        if (op == OACK && block == 0 && asked) {
            long ignored = 0;
            read_oack(p, &blksize, &ignored);
            acked = true;
        } else if (op == ACK && get16(p, 2) == block) {
            acked = true;
        }
        // Repeated ACKs of earlier blocks are ignored; answering them would send every later block
        // twice.
        if (!acked)
            continue;
        tries = 0;
        // The transfer succeeds only when the short final block has been acknowledged, not when it
        // is sent.
        if (last_sent) {
            job->percent = 100;
            return (void)finish(job, l, 0);
        }
        // ACK 0 covers no data, so the first block starts at offset 0.
        if (block > 0)
            offset += (size_t)blksize;
        block++;
        // 1000 bytes at 512 go out as 512 and 488. An exact multiple needs one more, empty block,
        // because only a short block marks the end.
        size_t n = job->bytes.size() - offset < (size_t)blksize ? job->bytes.size() - offset : (size_t)blksize;
        last.clear();
        put16(last, DATA);
        put16(last, block);
        last.append(job->bytes, offset, n);
        last_sent = n < (size_t)blksize;
        // The empty file is handled apart to avoid dividing by zero. 100 is held back until the
        // final ACK arrives.
        job->percent = job->bytes.empty() ? 99 : (int)((offset + n) * 100 / job->bytes.size());
        if (job->percent >= 100)
            job->percent = 99;
        // A file that fits in one short block does not reach block 2, so this fault leaves it
        // alone.
        if (job->fault == "send_error" && block == 2) {
            send_packet(l, error_packet(0, "aborted by the device"));
            return (void)finish(job, l, -3);
        }
        if (job->fault == "stop" && block == 2)
            return (void)finish(job, l, -1);
        // `last` already holds the block, so the next time-out sends it; dropped_once limits the
        // fault to one loss.
        if (last_sent && job->fault == "drop_last_data" && !dropped_once) {
            dropped_once = true;  // the server resends its ACK; we then send it
            continue;
        }
        send_packet(l, last);
        if (job->fault == "dup_data")
            send_packet(l, last);
    }
}
