// libFuzzer target of the TFTP engine's datagram handling. One input drives
// one session through many steps, so reads and writes run their whole course
// (options, blocks, duplicates, errors, time-outs, the dally after a write)
// against the in-memory file store of the engine's tests.
//
// Input: byte 0 picks what the program expects (host, direction, name),
// byte 1 the size of the served file; then steps, each a control byte c:
//   c&7 = 0, 1  a raw datagram from peer A (0) or B (1): two length bytes,
//               then that many bytes (the fuzzer builds RRQ/WRQ with options)
//   c&7 = 2     (c>>3)+1 ticks
//   c&7 = 3     ACK of the block being sent (c&8: the one before)
//   c&7 = 4     DATA of the block expected next, two length bytes
//   c&7 = 5     DATA repeating the last acknowledged block, one length byte
//   c&7 = 6     ERROR with a message of (next byte * 8) bytes and no NUL
//   c&7 = 7     the program ends the transfer (c&8: and starts the server
//               again with the same expectation)
// After every step the engine must hold what it promises: no file left open
// when idle, every packet well formed and no larger than the largest
// datagram, every DATA of a read carrying exactly the file's bytes at its
// place, nothing sent to a host other than the expected one, nothing
// written or read that the program did not expect, texts NUL-ended, and
// one transfer at most for each start of the server.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "transfer/tests/tftp_fake_io.h"

namespace {

const char ROOT[] = "/srv/";
const std::string PEER_A = "peerA", HOST_A = "10.0.0.2";
const std::string PEER_B = "peerB", HOST_B = "10.0.0.3";

[[noreturn]] void fail(const char *what)
{
    fprintf(stderr, "tftp_engine_fuzz: %s\n", what);
    abort();
}

void check(bool ok, const char *what)
{
    if (!ok)
        fail(what);
}

uint16_t get16(const uint8_t *p) { return (uint16_t)((p[0] << 8) | p[1]); }

bool nul_ended(const char *text, size_t capacity) { return memchr(text, 0, capacity) != nullptr; }

struct Fuzz {
    FakeTftp t{ROOT};
    std::string expect_host, expect_name;
    int expect_opcode = 0;
    // What the engine has opened for the running read (from its path).
    std::string read_path;
    int transfers = 0;  // started since the server was last started
};

// Every packet sent since the last step.
void check_sent(Fuzz &f, uint16_t block_size_before)
{
    const TftpSession &s = f.t.session;
    for (size_t i = 0; i < f.t.sent.size(); i++) {
        const std::vector<uint8_t> &p = f.t.sent[i];
        const std::string &to = f.t.sent_to[i];
        check(p.size() >= 4 || (p.size() >= 2 && get16(p.data()) == TFTP_OACK), "packet shorter than its header");
        check(p.size() <= TFTP_DATAGRAM_BYTES, "packet larger than the largest datagram");
        check(to == PEER_A || to == PEER_B, "packet to an unknown peer");
        if (!f.expect_host.empty())
            check(to == PEER_A, "packet to a host the program does not expect");
        uint16_t op = get16(p.data());
        switch (op) {
        case TFTP_DATA: {
            check(!s.writing, "DATA sent during a write");
            size_t n = p.size() - 4;
            uint16_t block_size = s.block_size ? s.block_size : block_size_before;
            check(n <= block_size, "DATA larger than the block size");
            auto file = f.t.files.find(f.read_path);
            check(file != f.t.files.end(), "DATA of a file that is not in the store");
            uint16_t block = get16(p.data() + 2);
            check(block >= 1, "DATA block 0");
            size_t at = (size_t)(block - 1) * block_size;
            const std::vector<uint8_t> &bytes = file->second;
            check(at <= bytes.size(), "DATA past the end of the file");
            size_t expected = std::min((size_t)block_size, bytes.size() - at);
            check(n == expected, "DATA of the wrong length");
            check(n == 0 || memcmp(p.data() + 4, bytes.data() + at, n) == 0, "DATA with the wrong bytes");
            break;
        }
        case TFTP_ACK:
            check(p.size() == 4, "ACK of the wrong length");
            break;
        case TFTP_ERROR:
            check(p.size() >= 5 && p.back() == 0 && strlen((const char *)p.data() + 4) == p.size() - 5,
                  "ERROR without one ending NUL");
            break;
        case TFTP_OACK:
            check(p.size() > 2 && p.back() == 0, "OACK not NUL-ended");
            break;
        default:
            fail("packet with an unknown opcode");
        }
    }
    f.t.sent.clear();
    f.t.sent_to.clear();
}

void check_state(Fuzz &f)
{
    const TftpSession &s = f.t.session;
    check(f.t.open_reads >= 0 && f.t.open_reads <= 1, "more than one file open for reading");
    check(f.t.open_temps >= 0 && f.t.open_temps <= 1, "more than one temporary file");
    if (!tftp_busy(&s)) {
        check(s.file == nullptr, "file kept while idle");
        check(f.t.open_reads == 0 && f.t.open_temps == 0, "file left open while idle");
    }
    check(s.block_size >= 8 && s.block_size <= TFTP_MAX_BLOCK, "block size out of range");
    check(nul_ended(s.status_text, sizeof s.status_text), "status text not NUL-ended");
    check(nul_ended(s.client_text, sizeof s.client_text), "client text not NUL-ended");
    check(nul_ended(s.file_name_text, sizeof s.file_name_text), "file name text not NUL-ended");
    check(nul_ended(s.path, sizeof s.path), "path not NUL-ended");
    check(nul_ended(s.report_text, sizeof s.report_text), "report text not NUL-ended");
    if (f.expect_opcode == TFTP_RRQ)
        check(f.t.open_temps == 0, "a file created during an expected read");
    if (f.expect_opcode == TFTP_WRQ)
        check(f.t.open_reads == 0, "a file opened during an expected write");
    if (tftp_busy(&s) && s.file && !f.expect_name.empty())
        check(std::string(s.path) == ROOT + f.expect_name, "a file other than the expected one");
    // Everything in the store stays inside the folder.
    for (const auto &file : f.t.files) {
        check(file.first.compare(0, sizeof ROOT - 1, ROOT) == 0, "a file outside the folder");
        check(file.first.find("/../") == std::string::npos, "a '..' component in a stored path");
        if (!f.expect_name.empty())
            check(file.first == ROOT + std::string("a.cfg") || file.first == ROOT + std::string("fw/b.run") ||
                      file.first == ROOT + std::string("empty") || file.first == ROOT + f.expect_name,
                  "a file written that the program did not expect");
    }
    char text[64];
    int error = 0;
    tftp_take_report(&f.t.session, text, sizeof text, &error);
}

std::vector<uint8_t> fill(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = (uint8_t)(seed + i * 7);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    Fuzz f;
    uint8_t setup = data[0];
    static const char *const names[] = {"", "a.cfg", "fw/b.run", "new.cfg"};
    f.expect_host = (setup & 1) ? HOST_A : "";
    f.expect_opcode = ((setup >> 1) & 3) == 1 ? TFTP_RRQ : ((setup >> 1) & 3) == 2 ? TFTP_WRQ : 0;
    f.expect_name = names[(setup >> 3) & 3];
    tftp_session_expect(&f.t.session, f.expect_host.c_str(), f.expect_opcode, f.expect_name.c_str());
    f.t.files["/srv/a.cfg"] = fill((size_t)data[1] * 23, data[1]);
    f.t.files["/srv/fw/b.run"] = fill(1024, 3);  // an exact multiple of 512 and of 8
    f.t.files["/srv/empty"] = {};
    if (setup & 0x20)
        f.t.write_limit = 700;  // a disk that fills up
    if (setup & 0x40)
        f.t.read_error_at = 3;

    size_t at = 2;
    while (at < size) {
        uint8_t c = data[at++];
        uint16_t block_size_before = f.t.session.block_size;
        bool was_busy = tftp_busy(&f.t.session);
        bool was_writing = f.t.session.writing;
        switch (c & 7) {
        case 0:
        case 1: {
            size_t n = 0;
            if (at + 2 <= size) {
                n = get16(data + at) % (TFTP_DATAGRAM_BYTES + 8);
                at += 2;
            }
            if (n > size - at)
                n = size - at;
            std::vector<uint8_t> packet(data + at, data + at + n);  // exactly n bytes, for ASan
            at += n;
            const std::string &peer = (c & 1) ? PEER_B : PEER_A;
            const std::string &host = (c & 1) ? HOST_B : HOST_A;
            tftp_datagram(&f.t.session, peer.data(), (uint32_t)peer.size(), host.c_str(), packet.data(),
                          packet.size());
            break;
        }
        case 2:
            f.t.ticks((c >> 3) + 1);
            break;
        case 3:
            f.t.from(ack_packet((uint16_t)(f.t.session.block - ((c & 8) ? 1 : 0))), PEER_A, HOST_A);
            break;
        case 4: {
            size_t n = 0;
            if (at + 2 <= size) {
                n = get16(data + at) % (f.t.session.block_size + 2u);
                at += 2;
            }
            f.t.from(data_packet(f.t.session.next_block, fill(n, c)), PEER_A, HOST_A);
            break;
        }
        case 5: {
            size_t n = at < size ? data[at++] : 0;
            f.t.from(data_packet(f.t.session.block, fill(n, c)), PEER_A, HOST_A);
            break;
        }
        case 6: {
            size_t n = at < size ? (size_t)data[at++] * 8 : 0;
            std::vector<uint8_t> packet = {0, TFTP_ERROR, 0, (uint8_t)(c >> 3)};
            packet.resize(4 + n, 'x');
            f.t.from(packet, PEER_A, HOST_A);
            break;
        }
        case 7:
            tftp_end_transfer(&f.t.session);
            if (c & 8) {
                tftp_session_expect(&f.t.session, f.expect_host.c_str(), f.expect_opcode, f.expect_name.c_str());
                f.transfers = 0;
            }
            break;
        }
        if (tftp_busy(&f.t.session) && !was_busy)
            check(++f.transfers == 1, "a second transfer served without a new start");
        // A read that has just started: the engine opened its path.
        if (tftp_busy(&f.t.session) && !f.t.session.writing && (!was_busy || was_writing))
            f.read_path = f.t.session.path;
        check_sent(f, block_size_before);
        check_state(f);
    }
    return 0;
}
