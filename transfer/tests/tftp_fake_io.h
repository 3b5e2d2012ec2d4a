// An in-memory TftpIo for the engine's tests: files in a map, every packet
// sent kept in order, the timer a flag.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "transfer/tftp_engine.h"

struct FakeFile {
    std::string path;
    std::vector<uint8_t> bytes;
    size_t at = 0;
    bool temp = false;
};

struct FakeTftp {
    std::map<std::string, std::vector<uint8_t>> files;
    std::vector<std::vector<uint8_t>> sent;
    std::vector<std::string> sent_to;
    int timer = 0;
    int timer_fails = 0;
    int send_error = 0;       // returned by send when not 0
    int read_error_at = -1;   // read call number that fails
    int reads = 0;
    size_t write_limit = (size_t)-1;
    int open_temps = 0;
    int open_reads = 0;
    TftpIo io;
    TftpSession session;

    explicit FakeTftp(const char *root = "/srv/");
    ~FakeTftp() { tftp_end_transfer(&session); }
    FakeTftp(const FakeTftp &) = delete;
    // A datagram from peer "A" (or another) with its host text.
    int from(const std::vector<uint8_t> &packet, const std::string &peer = "peerA", const std::string &host = "10.0.0.2");
    void ticks(int n);
    std::vector<uint8_t> last() const { return sent.empty() ? std::vector<uint8_t>() : sent.back(); }
};

std::vector<uint8_t> request(int opcode, const std::string &name, const std::vector<std::string> &options = {},
                             const std::string &mode = "octet");
std::vector<uint8_t> data_packet(int block, const std::vector<uint8_t> &bytes);
std::vector<uint8_t> ack_packet(int block);
std::vector<uint8_t> error_packet(int code, const std::string &message);
// "DATA 1 512", "ACK 0", "ERROR 1 File not found.", "OACK blksize=1428 tsize=3000"
std::string describe(const std::vector<uint8_t> &packet);
std::vector<uint8_t> pattern(size_t n, int seed = 1);
