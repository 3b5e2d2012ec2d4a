// The TFTP engine against an in-memory network and file store.
#include <gtest/gtest.h>

#include <string.h>

#include "transfer/tests/tftp_fake_io.h"

namespace {

// Turns the sent packets into text, in the order of sending. Comparing the whole list also checks
// that no extra packet went out.
std::vector<std::string> described(const FakeTftp &f)
{
    std::vector<std::string> out;
    for (const auto &p : f.sent)
        out.push_back(describe(p));
    return out;
}

// A block size above 1500 is answered with 1500, while one below 8 or not a number ends the
// request with error 8. A timeout outside 1 to 255 and an unknown option are passed over. If no
// option is left to confirm, the server skips the OACK and sends DATA 1 at once.
TEST(tftp_options, answers_within_what_was_asked)
{
    // The last two fields are the session's values after the request; an option that was refused
    // or passed over leaves them at 512 and 5. For repeats, blksize 1024 followed by blksize 4
    // gives 1024, although 4 alone would be an error.
    struct Case {
        std::vector<std::string> options;
        const char *first;  // first packet the server sends for a 3000-byte read
        int block_size;
        int timeout;
    } cases[] = {
        {{"blksize", "1428"}, "OACK blksize=1428", 1428, 5},
        {{"blksize", "8"}, "OACK blksize=8", 8, 5},
        {{"blksize", "1500"}, "OACK blksize=1500", 1500, 5},
        {{"BLKSIZE", "1501"}, "OACK blksize=1500", 1500, 5},
        {{"blksize", "65464"}, "OACK blksize=1500", 1500, 5},
        {{"blksize", "4"}, "ERROR 8 Option negotiation failed.", 512, 5},
        {{"blksize", "x"}, "ERROR 8 Option negotiation failed.", 512, 5},
        {{"timeout", "0"}, "DATA 1 512", 512, 5},
        {{"timeout", "1"}, "OACK timeout=1", 512, 1},
        {{"Timeout", "255"}, "OACK timeout=255", 512, 255},
        {{"timeout", "256"}, "DATA 1 512", 512, 5},
        {{"tsize", "0"}, "OACK tsize=3000", 512, 5},
        {{"windowsize", "4"}, "DATA 1 512", 512, 5},
        {{"blksize", "1428", "windowsize", "4", "tsize", "0", "timeout", "2"},
         "OACK blksize=1428 tsize=3000 timeout=2", 1428, 2},
        {{"blksize"}, "DATA 1 512", 512, 5},  // an option without its value ends the parsing
        // A repeated option: the first occurrence, in any case, is taken.
        {{"BLKSIZE", "1024", "blksize", "16"}, "OACK blksize=1024", 1024, 5},
        {{"blksize", "1024", "blksize", "4"}, "OACK blksize=1024", 1024, 5},
        {{"timeout", "2", "TIMEOUT", "9"}, "OACK timeout=2", 512, 2},
        {{"timeout", "0", "timeout", "3"}, "DATA 1 512", 512, 5},
        {{"tsize", "0", "TSize", "0"}, "OACK tsize=3000", 512, 5},
        {{"blksize", "1428", "tsize", "0", "Blksize", "8", "tsize", "1"}, "OACK blksize=1428 tsize=3000", 1428, 5},
    };
    for (const Case &c : cases) {
        // A new engine for each case, as a session serves one transfer for each start.
        FakeTftp f;
        f.files["/srv/a.cfg"] = pattern(3000);
        f.from(request(TFTP_RRQ, "a.cfg", c.options));
        // Exactly one packet: after an OACK the server has to wait for ACK 0 before it sends data.
        ASSERT_EQ(1u, f.sent.size()) << c.first;
        EXPECT_EQ(c.first, describe(f.sent[0]));
        EXPECT_EQ(c.block_size, f.session.block_size) << c.first;
        EXPECT_EQ(c.timeout, f.session.timeout) << c.first;
    }
}

// On a write the OACK repeats the size the client announced, whereas on a read tsize is answered
// with the size of the stored file. A write with only unknown options gets the plain ACK 0.
TEST(tftp_options, write_request_tsize_and_unknown_only)
{
    FakeTftp f;
    f.from(request(TFTP_WRQ, "up.cfg", {"tsize", "3000"}));
    EXPECT_EQ((std::vector<std::string>{"OACK tsize=3000"}), described(f));
    FakeTftp g;
    g.from(request(TFTP_WRQ, "up.cfg", {"windowsize", "4"}));
    EXPECT_EQ((std::vector<std::string>{"ACK 0"}), described(g));
}

// Runs a read to its end, acknowledging every packet; the DATA sizes seen.
std::vector<size_t> read_all(FakeTftp &f, const std::string &name, const std::vector<std::string> &options,
                             std::vector<uint8_t> *got)
{
    // Plays the client: each DATA is acknowledged by its own number and its bytes are appended to
    // got. The ACK of the short last block makes the session idle, which ends the loop.
    std::vector<size_t> sizes;
    f.from(request(TFTP_RRQ, name, options));
    // The guard stops a session that does not end; 100000 rounds are more than the 65535 blocks a
    // transfer can have.
    for (int guard = 0; guard < 100000 && tftp_busy(&f.session); guard++) {
        std::vector<uint8_t> p = f.last();
        if (p[1] == TFTP_DATA) {
            sizes.push_back(p.size() - 4);
            got->insert(got->end(), p.begin() + 4, p.end());
            // The block number is sent high byte first: bytes 1 and 2 mean block 258.
            f.from(ack_packet((p[2] << 8) | p[3]));
        } else if (p[1] == TFTP_OACK) {
            // ACK 0 accepts the options and brings DATA 1.
            f.from(ack_packet(0));
        } else {
            break;
        }
    }
    return sizes;
}

// A read ends with a block shorter than the block size. So 3000 bytes at 1428 give 1428, 1428 and
// 144, but 1024 bytes at 512 need an empty third block to mark the end. An empty file is one empty
// block.
TEST(tftp_read, block_layout)
{
    struct Case {
        size_t size;
        std::vector<std::string> options;
        std::vector<size_t> sizes;
    } cases[] = {
        {3000, {"blksize", "1428", "tsize", "0"}, {1428, 1428, 144}},
        {1024, {}, {512, 512, 0}},
        {0, {}, {0}},
        {0, {"tsize", "0"}, {0}},
        {1428, {"blksize", "1428"}, {1428, 0}},
    };
    for (const Case &c : cases) {
        FakeTftp f;
        f.files["/srv/a.bin"] = pattern(c.size);
        std::vector<uint8_t> got;
        EXPECT_EQ(c.sizes, read_all(f, "a.bin", c.options, &got)) << c.size;
        EXPECT_EQ(f.files["/srv/a.bin"], got);
        EXPECT_STREQ("Transfer Complete!", f.session.status_text);
        EXPECT_FALSE(tftp_busy(&f.session));
        // A finished read must leave neither a running timer nor an open file behind.
        EXPECT_EQ(0, f.timer);
        EXPECT_EQ(0, f.open_reads);
    }
}

TEST(tftp_read, oack_then_data_and_file_size)
{
    FakeTftp f;
    f.files["/srv/a.cfg"] = pattern(3000);
    f.from(request(TFTP_RRQ, "a.cfg", {"blksize", "1428", "tsize", "0"}));
    EXPECT_EQ("OACK blksize=1428 tsize=3000", describe(f.last()));
    // The timer already runs while the OACK waits for its ACK, so a lost OACK can be sent again.
    EXPECT_EQ(1, f.timer);
    f.from(ack_packet(0));
    EXPECT_EQ("DATA 1 1428", describe(f.last()));
    f.from(ack_packet(0));  // an old ACK is not answered (no Sorcerer's Apprentice)
    // Still two packets, the OACK and DATA 1: the second ACK 0 added none.
    EXPECT_EQ(2u, f.sent.size());
    f.from(ack_packet(1));
    f.from(ack_packet(2));
    EXPECT_EQ("DATA 3 144", describe(f.last()));
    f.from(ack_packet(3));
    EXPECT_STREQ("Transfer Complete!", f.session.status_text);
}

TEST(tftp_read, refusals)
{
    // A name the path check refuses gets the same packet as a missing file, so the answer does not
    // tell the two apart. Only the missing file changes the status text.
    struct Case {
        const char *name;
        const char *packet;
        const char *status;
    } cases[] = {
        {"missing.cfg", "ERROR 1 File not found.", "File not found."},
        {"../x", "ERROR 1 File not found.", ""},
        {"CON", "ERROR 1 File not found.", ""},
    };
    for (const Case &c : cases) {
        FakeTftp f;
        f.from(request(TFTP_RRQ, c.name));
        EXPECT_EQ((std::vector<std::string>{c.packet}), described(f)) << c.name;
        EXPECT_STREQ(c.status, f.session.status_text) << c.name;
        EXPECT_FALSE(tftp_busy(&f.session));
        EXPECT_EQ(0, f.timer);
    }
    FakeTftp f;
    f.files["/srv/a.cfg"] = pattern(2000);
    // No ACK follows the request below, so the read error has to show while the request itself is
    // being answered, and the opened file must still be closed.
    f.read_error_at = 2;
    f.from(request(TFTP_RRQ, "a.cfg"));
    EXPECT_EQ("ERROR 2 File read error.", describe(f.last()));
    EXPECT_STREQ("File read error.", f.session.status_text);
    EXPECT_EQ(0, f.open_reads);
}

TEST(tftp_read, more_than_65535_blocks_is_refused_at_once)
{
    FakeTftp f;
    // 33553920 bytes are 65535 full blocks, and the empty block that marks the end would be number
    // 65536, too large for the two-byte block number.
    f.files["/srv/big.run"] = std::vector<uint8_t>(65535u * 512u);
    f.from(request(TFTP_RRQ, "big.run"));
    EXPECT_EQ("ERROR 3 Disk full or allocation exceeded.", describe(f.last()));
    FakeTftp g;
    g.files["/srv/big.run"] = std::vector<uint8_t>(65535u * 512u);
    // The same file fits at 1428 bytes a block: 23497 full blocks and one of 204 bytes. The limit
    // therefore has to be computed from the negotiated block size, not from 512.
    g.from(request(TFTP_RRQ, "big.run", {"blksize", "1428"}));
    EXPECT_EQ("OACK blksize=1428", describe(g.last()));
}

// A file of n bytes at block size b takes n / b full blocks and one short
// (perhaps empty) block: 65535 blocks hold at most 65535 * b - 1 bytes.
TEST(tftp_blocks, the_65535_block_boundary_in_both_directions)
{
    // Each pair of rows lies one byte apart. At 1428, a size of 93583979 ends with a block 65535
    // of 1427 bytes and is accepted; one byte more fills that block and is refused.
    struct Case {
        int opcode;
        uint32_t size;
        const char *block_size;
        const char *first;
    } cases[] = {
        {TFTP_RRQ, 65535u * 512u - 1, "512", "OACK blksize=512"},
        {TFTP_RRQ, 65535u * 512u, "512", "ERROR 3 Disk full or allocation exceeded."},
        {TFTP_RRQ, 65535u * 1428u - 1, "1428", "OACK blksize=1428"},
        {TFTP_RRQ, 65535u * 1428u, "1428", "ERROR 3 Disk full or allocation exceeded."},
        {TFTP_WRQ, 65535u * 512u - 1, "512", "OACK blksize=512 tsize=33553919"},
        {TFTP_WRQ, 65535u * 512u, "512", "ERROR 3 Disk full or allocation exceeded."},
        {TFTP_WRQ, 65535u * 1428u - 1, "1428", "OACK blksize=1428 tsize=93583979"},
        {TFTP_WRQ, 65535u * 1428u, "1428", "ERROR 3 Disk full or allocation exceeded."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.opcode) + " " + std::to_string(c.size));
        FakeTftp f;
        std::vector<std::string> options = {"blksize", c.block_size};
        // For a read the size comes from the stored file. For a write it is the client's tsize, so
        // a file too large is refused before any data arrives.
        if (c.opcode == TFTP_RRQ)
            f.files["/srv/big.run"] = std::vector<uint8_t>(c.size);
        else
            options.insert(options.end(), {"tsize", std::to_string(c.size)});
        f.from(request(c.opcode, "big.run", options));
        EXPECT_EQ((std::vector<std::string>{c.first}), described(f));
        // The O of OACK marks the accepted cases, and only those may leave the session busy.
        EXPECT_EQ(c.first[0] == 'O', tftp_busy(&f.session));
        // An accepted write has its temporary file open before DATA 1; a refused one must not have
        // created it.
        EXPECT_EQ(c.opcode == TFTP_WRQ && c.first[0] == 'O' ? 1 : 0, f.open_temps);
    }
}

// A write without tsize: block 65535 may only be the short last one.
TEST(tftp_blocks, a_write_ends_at_block_65535)
{
    // With 511 bytes block 65535 is short and completes the file. With 512 it is full, so a block
    // 65536 would have to follow, and the write is refused.
    struct Case {
        size_t last_bytes;  // of block 65535
        const char *answer;
    } cases[] = {
        {511, "ACK 65535"},
        {512, "ERROR 3 Disk full or allocation exceeded."},
    };
    for (const Case &c : cases) {
        FakeTftp f;
        f.from(request(TFTP_WRQ, "big.run"));
        std::vector<uint8_t> block(512, 7);
        // Sends the full blocks 1 to 65534, leaving the last number to the case.
        for (int b = 1; b < 65535; b++)
            f.from(data_packet(b, block));
        EXPECT_EQ("ACK 65534", describe(f.last()));
        f.from(data_packet(65535, std::vector<uint8_t>(c.last_bytes, 7)));
        EXPECT_EQ(c.answer, describe(f.last())) << c.last_bytes;
        EXPECT_FALSE(tftp_busy(&f.session));
        // The complete file has 33553919 bytes. After the refusal operator[] creates an empty
        // entry if there is none, so 0 means that no data reached the final name.
        EXPECT_EQ(c.last_bytes == 511 ? 65534u * 512u + 511u : 0u, f.files["/srv/big.run"].size());
    }
}

// The 1100 bytes arrive as 512, 512 and 76. Blocks go to a temporary file, and the short third
// block puts it in place of the old one.
TEST(tftp_write, receives_into_a_temporary_file_replaced_at_the_end)
{
    FakeTftp f;
    f.files["/srv/up.cfg"] = {'o', 'l', 'd'};
    std::vector<uint8_t> bytes = pattern(1100);
    f.from(request(TFTP_WRQ, "up.cfg"));
    EXPECT_EQ("ACK 0", describe(f.last()));
    f.from(data_packet(1, {bytes.begin(), bytes.begin() + 512}));
    EXPECT_EQ("ACK 1", describe(f.last()));
    EXPECT_STREQ("Receiving 1     ", f.session.status_text);
    // Counted before the repeat, so that exactly one more packet proves the new ACK. The
    // comparison with the source bytes at the end would show a block written twice.
    size_t sent = f.sent.size();
    f.from(data_packet(1, {bytes.begin(), bytes.begin() + 512}));  // duplicate: re-ACKed, written once
    EXPECT_EQ(sent + 1, f.sent.size());
    EXPECT_EQ("ACK 1", describe(f.last()));
    f.from(data_packet(2, {bytes.begin() + 512, bytes.begin() + 1024}));
    EXPECT_EQ((std::vector<uint8_t>{'o', 'l', 'd'}), f.files["/srv/up.cfg"]);  // untouched until complete
    f.from(data_packet(3, {bytes.begin() + 1024, bytes.end()}));
    EXPECT_EQ("ACK 3", describe(f.last()));
    EXPECT_STREQ("Transfer Complete!", f.session.status_text);
    EXPECT_EQ(bytes, f.files["/srv/up.cfg"]);
    EXPECT_EQ(0, f.open_temps);
    // The final ACK was lost: the device's repeat is answered for a while.
    size_t before = f.sent.size();
    f.from(data_packet(3, {bytes.begin() + 1024, bytes.end()}));
    EXPECT_EQ(before + 1, f.sent.size());
    EXPECT_EQ("ACK 3", describe(f.last()));
    // Only the last block is answered: any other DATA after the end is not.
    for (int block : {1, 2, 4}) {
        // These blocks have the 76 bytes of the real last block, so the number alone decides that
        // they get no answer.
        EXPECT_EQ(0, f.from(data_packet(block, {bytes.begin(), bytes.begin() + 76}))) << block;
        EXPECT_EQ(before + 1, f.sent.size()) << block;
    }
    EXPECT_EQ(0, f.from(data_packet(3, {bytes.begin() + 1024, bytes.end()}), "peerB"));  // nor another peer
    EXPECT_EQ(before + 1, f.sent.size());
    // After ten ticks the wait is over: the timer is off, and even the correct last block gets no
    // answer.
    f.ticks(10);
    EXPECT_EQ(0, f.timer);
    f.from(data_packet(3, {bytes.begin() + 1024, bytes.end()}));
    EXPECT_EQ(before + 1, f.sent.size());
}

TEST(tftp_write, failures_keep_the_previous_file)
{
    {
        FakeTftp f;  // time-out half way
        f.files["/srv/up.cfg"] = {'o', 'l', 'd'};
        f.from(request(TFTP_WRQ, "up.cfg"));
        f.from(data_packet(1, pattern(512)));
        // The give-up time at the default timeout of 5: waits of 5, 10, 20 and 40 ticks add up to
        // 75.
        f.ticks(75);
        EXPECT_STREQ("Timed-out", f.session.status_text);
        EXPECT_EQ((std::vector<uint8_t>{'o', 'l', 'd'}), f.files["/srv/up.cfg"]);
        EXPECT_EQ(0, f.open_temps);
    }
    {
        FakeTftp f;  // short write
        f.files["/srv/up.cfg"] = {'o', 'l', 'd'};
        // Less than the 512 bytes of the first block, so the very first write comes up short.
        f.write_limit = 100;
        f.from(request(TFTP_WRQ, "up.cfg"));
        f.from(data_packet(1, pattern(512)));
        EXPECT_EQ("ERROR 3 File write error.", describe(f.last()));
        EXPECT_STREQ("File write error!", f.session.status_text);
        EXPECT_EQ((std::vector<uint8_t>{'o', 'l', 'd'}), f.files["/srv/up.cfg"]);
        EXPECT_EQ(0, f.open_temps);
    }
    {
        FakeTftp f;  // the client gives up
        f.files["/srv/up.cfg"] = {'o', 'l', 'd'};
        f.from(request(TFTP_WRQ, "up.cfg"));
        f.from(data_packet(1, pattern(512)));
        f.from(error_packet(1, "abc"));
        EXPECT_STREQ("Error 1 : abc                                                         ", f.session.status_text);
        EXPECT_EQ((std::vector<uint8_t>{'o', 'l', 'd'}), f.files["/srv/up.cfg"]);
    }
    {
        // The 60 places are a width, not a limit: a longer message shows
        // as far as the 80-character status line reaches.
        FakeTftp f;
        f.from(request(TFTP_WRQ, "up.cfg"));
        // 67 characters, which with the 10 of the prefix make 77 and fit on the line. The longer
        // message below reaches 96 and is cut at 80.
        std::string message = "Disk quota of the device's flash file system exceeded while writing";
        f.from(error_packet(3, message.c_str()));
        EXPECT_EQ("Error 3 : " + message, std::string(f.session.status_text));
        std::string longer = message + " block 4711 of 9000";
        FakeTftp g;
        g.from(request(TFTP_WRQ, "up.cfg"));
        g.from(error_packet(3, longer.c_str()));
        EXPECT_EQ(("Error 3 : " + longer).substr(0, 80), std::string(g.session.status_text));
    }
    {
        FakeTftp f;  // more than the block size is not a block
        f.from(request(TFTP_WRQ, "up.cfg"));
        f.from(data_packet(1, pattern(600)));
        EXPECT_EQ("ERROR 4 Illegal TFTP operation.", describe(f.last()));
        // Uses count() because operator[] would itself create the entry whose absence is checked.
        EXPECT_EQ(0u, f.files.count("/srv/up.cfg"));
    }
    {
        FakeTftp f;
        f.from(request(TFTP_WRQ, "readonly.cfg"));
        EXPECT_EQ("ERROR 2 Access violation.", describe(f.last()));
        EXPECT_STREQ("Access violation", f.session.status_text);
        f.from(request(TFTP_WRQ, "../up.cfg"));
        EXPECT_EQ("ERROR 2 Access violation.", describe(f.last()));
    }
}

// On a write no ACK 0 follows the OACK; the client's DATA 1 is what confirms the options. The 2000
// bytes arrive as 1428 and 572.
TEST(tftp_write, oack_waits_for_data_1)
{
    FakeTftp f;
    f.from(request(TFTP_WRQ, "up.cfg", {"blksize", "1428", "tsize", "2000"}));
    EXPECT_EQ("OACK blksize=1428 tsize=2000", describe(f.last()));
    std::vector<uint8_t> bytes = pattern(2000);
    f.from(data_packet(1, {bytes.begin(), bytes.begin() + 1428}));
    f.from(data_packet(2, {bytes.begin() + 1428, bytes.end()}));
    EXPECT_EQ(bytes, f.files["/srv/up.cfg"]);
}

TEST(tftp_retransmission, back_off_and_give_up)
{
    // Each wait is twice the one before. From 5 the timer runs out at ticks 5, 15, 35 and 75; from
    // 1, at 1, 3, 7 and 15. The first three send the packet again, the fourth gives up.
    struct Case {
        std::vector<std::string> options;
        std::vector<int> resend_at;
        int give_up_at;
    } cases[] = {
        {{}, {5, 15, 35}, 75},
        {{"timeout", "1"}, {1, 3, 7}, 15},
    };
    for (const Case &c : cases) {
        FakeTftp f;
        f.files["/srv/a.cfg"] = pattern(100);
        f.from(request(TFTP_RRQ, "a.cfg", c.options));
        std::vector<int> resent;
        int gave_up = -1;
        for (int t = 1; t <= 100 && gave_up < 0; t++) {
            size_t before = f.sent.size();
            // One tick at a time, so that t is the exact tick of a repeat or of giving up.
            f.ticks(1);
            if (f.sent.size() > before) {
                resent.push_back(t);
                // The repeat must equal the first packet byte for byte: DATA 1 without options,
                // the OACK when a timeout was asked for.
                EXPECT_EQ(f.sent[0], f.last());
            }
            if (!tftp_busy(&f.session))
                gave_up = t;
        }
        EXPECT_EQ(c.resend_at, resent);
        EXPECT_EQ(c.give_up_at, gave_up);
        EXPECT_STREQ("Timed-out", f.session.status_text);
        EXPECT_EQ(0, f.timer);
        EXPECT_EQ(0, f.open_reads);
    }
}

TEST(tftp_peers, one_transfer_at_a_time)
{
    FakeTftp f;
    // 700 bytes are blocks of 512 and 188, so ACK 2 ends the read.
    f.files["/srv/a.cfg"] = pattern(700);
    f.from(request(TFTP_RRQ, "a.cfg"), "peerA");
    EXPECT_EQ(0, f.from(request(TFTP_RRQ, "a.cfg"), "peerB"));  // second client: no answer
    EXPECT_EQ(0, f.from(ack_packet(1), "peerB"));
    EXPECT_EQ(0, f.from(request(TFTP_RRQ, "a.cfg"), "peerA"));  // the peer's own repeat
    // Only DATA 1 has gone out: neither the other peer's datagrams nor the repeated request
    // brought a packet, and the running read was not disturbed.
    EXPECT_EQ(1u, f.sent.size());
    f.from(ack_packet(1), "peerA");
    f.from(ack_packet(2), "peerA");
    EXPECT_FALSE(tftp_busy(&f.session));
    // One transfer, once: the next request is refused until the server is
    // started again.
    EXPECT_EQ(0, f.from(request(TFTP_RRQ, "a.cfg"), "peerB"));
    EXPECT_FALSE(tftp_busy(&f.session));
    EXPECT_EQ("ERROR 1 File not found.", describe(f.last()));
    // With no host, direction or name given, a request from another peer may start the next
    // transfer.
    tftp_session_expect(&f.session, nullptr, 0, nullptr);
    EXPECT_EQ(1, f.from(request(TFTP_RRQ, "a.cfg"), "peerB"));
    EXPECT_EQ("DATA 1 512", describe(f.last()));
    EXPECT_EQ("peerB", f.sent_to.back());
}

// However the expected transfer ended, the device's address asking again
// (a repeat, or a datagram claiming to come from it) is refused, and the
// file received or served stays as it is.
TEST(tftp_peers, the_expected_transfer_is_served_once)
{
    // The sizes steer the endings: a first block of 100 bytes is short and completes the write,
    // while one of 512 leaves the server waiting until it gives up at tick 75. Cases that are
    // already over use 0 ticks.
    struct Case {
        const char *what;
        int opcode;
        std::vector<std::vector<uint8_t>> then;  // after the request
        int ticks;
        const char *status;
    } cases[] = {
        {"write completed", TFTP_WRQ, {data_packet(1, pattern(100, 5))}, 0, "Transfer Complete!"},
        {"write timed out", TFTP_WRQ, {data_packet(1, pattern(512, 5))}, 75, "Timed-out"},
        {"write given up", TFTP_WRQ, {error_packet(0, "stop")}, 0, "Error 0 : stop"},
        {"read completed", TFTP_RRQ, {ack_packet(1)}, 0, "Transfer Complete!"},
        {"read timed out", TFTP_RRQ, {}, 75, "Timed-out"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeTftp f;
        f.files["/srv/cfg.bin"] = pattern(100, 1);
        tftp_session_expect(&f.session, "10.0.0.2", c.opcode, "cfg.bin");
        EXPECT_EQ(1, f.from(request(c.opcode, "cfg.bin")));
        for (const auto &p : c.then)
            f.from(p);
        f.ticks(c.ticks);
        ASSERT_FALSE(tftp_busy(&f.session));
        // Compares only the beginning, because the text of a client's error is padded with spaces.
        EXPECT_EQ(0, strncmp(c.status, f.session.status_text, strlen(c.status))) << f.session.status_text;
        // What the file holds after the first transfer: the new bytes for the completed write, the
        // original ones in the other cases.
        std::vector<uint8_t> kept = f.files["/srv/cfg.bin"];
        std::string status = f.session.status_text;
        // Both directions from both peers. After the completed write the server is still answering
        // repeats of the last block, so the refusals must hold during that time too.
        for (int opcode : {TFTP_WRQ, TFTP_RRQ}) {
            for (const char *peer : {"peerA", "peerB"}) {
                size_t sent = f.sent.size();
                EXPECT_EQ(0, f.from(request(opcode, "cfg.bin"), peer)) << opcode << peer;
                EXPECT_FALSE(tftp_busy(&f.session));
                ASSERT_EQ(sent + 1, f.sent.size());
                EXPECT_EQ(opcode == TFTP_RRQ ? "ERROR 1 File not found." : "ERROR 2 Access violation.",
                          describe(f.last()));
                // Data sent after a refused request must not reach the file; the comparison with
                // kept below would show it.
                f.from(data_packet(1, pattern(10, 9)), peer);
            }
        }
        EXPECT_EQ(kept, f.files["/srv/cfg.bin"]);
        EXPECT_EQ(0, f.open_temps);
        EXPECT_EQ(0, f.open_reads);
        // The refused requests must not overwrite the result of the transfer that did run.
        EXPECT_EQ(status, f.session.status_text);
        // Started again, the server serves the transfer once more.
        tftp_session_expect(&f.session, "10.0.0.2", c.opcode, "cfg.bin");
        EXPECT_EQ(1, f.from(request(c.opcode, "cfg.bin")));
        EXPECT_TRUE(tftp_busy(&f.session));
    }
}

// A request from another host gets no packet at all, while the expected host is told of a wrong
// name or direction by an ERROR. Refusals do not use up the one transfer, since the right request
// at the end still starts.
TEST(tftp_peers, only_the_expected_transfer_is_served)
{
    FakeTftp f;
    f.files["/srv/fw.run"] = pattern(100);
    f.files["/srv/secret.txt"] = pattern(100);
    tftp_session_expect(&f.session, "10.0.0.2", TFTP_RRQ, "fw.run");
    EXPECT_EQ(0, f.from(request(TFTP_RRQ, "fw.run"), "peerX", "10.9.9.9"));  // another host: silence
    EXPECT_TRUE(f.sent.empty());
    EXPECT_EQ(0, f.from(request(TFTP_RRQ, "secret.txt")));  // the device, another name
    EXPECT_EQ("ERROR 1 File not found.", describe(f.last()));
    EXPECT_EQ(0, f.from(request(TFTP_WRQ, "fw.run")));  // the other direction
    EXPECT_EQ("ERROR 2 Access violation.", describe(f.last()));
    EXPECT_FALSE(tftp_busy(&f.session));
    EXPECT_EQ(0, f.timer);
    // Names are compared without regard to case: the store holds fw.run, and its 100 bytes are
    // sent as one short block.
    EXPECT_EQ(1, f.from(request(TFTP_RRQ, "FW.RUN")));
    EXPECT_EQ("DATA 1 100", describe(f.last()));
}

TEST(tftp_path, confinement_table)
{
    struct Case {
        const char *name;
        const char *path;  // null: refused
    } cases[] = {
        {"a.cfg", "C:\\tftp\\a.cfg"},
        {"sub/a.cfg", "C:\\tftp\\sub\\a.cfg"},
        {"sub\\a.cfg", "C:\\tftp\\sub\\a.cfg"},
        {"...a", "C:\\tftp\\...a"},
        {"con1.txt", "C:\\tftp\\con1.txt"},
        {"../x", nullptr},
        {"a/../../x", nullptr},
        {"..\\x", nullptr},
        {"\\x", nullptr},
        {"/x", nullptr},
        {"C:x", nullptr},
        {"x:stream", nullptr},
        {"", nullptr},
        {"a//b", nullptr},
        {".. ", nullptr},
        {"...", nullptr},
        {"a.", nullptr},
        {"CON", nullptr},
        {"nul", nullptr},
        {"NUL.txt", nullptr},
        {"sub/COM1.cfg", nullptr},
        {"lpt9", nullptr},
        {"aux .x", nullptr},
        {"conout$", nullptr},
        {"a?b", nullptr},
        {"a*", nullptr},
        {"a\x01", nullptr},
    };
    for (const Case &c : cases) {
        char path[TFTP_PATH_BYTES] = "unchanged";
        int r = tftp_make_path("C:\\tftp\\", c.name, '\\', path, sizeof path);
        if (c.path) {
            EXPECT_EQ(0, r) << c.name;
            EXPECT_STREQ(c.path, path) << c.name;
        } else {
            EXPECT_EQ(1, r) << c.name;
        }
    }
    // The 259-character limit counts the root.
    std::string root = "C:\\tftp\\";
    // The root has 8 characters, so a name of 251 gives the longest path allowed and one of 252 is
    // refused.
    char path[TFTP_PATH_BYTES];
    EXPECT_EQ(0, tftp_make_path(root.c_str(), std::string(259 - root.size(), 'n').c_str(), '\\', path, sizeof path));
    EXPECT_EQ(259u, strlen(path));
    EXPECT_EQ(1, tftp_make_path(root.c_str(), std::string(260 - root.size(), 'n').c_str(), '\\', path, sizeof path));
}

// The failed send closes the file and ends the transfer, and the error waits in the session until
// tftp_take_report() fetches it. Fetching clears it: the second call returns 0.
TEST(tftp_send, failure_ends_the_transfer_then_reports)
{
    FakeTftp f;
    f.files["/srv/a.cfg"] = pattern(100);
    f.send_error = 10054;
    f.from(request(TFTP_RRQ, "a.cfg"));
    EXPECT_FALSE(tftp_busy(&f.session));
    EXPECT_EQ(0, f.open_reads);
    char text[64];
    int error = 0;
    ASSERT_EQ(1, tftp_take_report(&f.session, text, sizeof text, &error));
    EXPECT_STREQ("Socket Error, tftp_send_data()", text);
    EXPECT_EQ(10054, error);
    EXPECT_EQ(0, tftp_take_report(&f.session, text, sizeof text, &error));
}

// Unlike a failed send, a timer that cannot be set does not stop the read. The 600 bytes go out as
// 512 and 88, and the two ACKs complete it.
TEST(tftp_send, timer_failure_is_reported_and_the_transfer_runs)
{
    FakeTftp f;
    f.files["/srv/a.cfg"] = pattern(600);
    f.timer_fails = 1;
    f.from(request(TFTP_RRQ, "a.cfg"));
    char text[64];
    int error = 0;
    ASSERT_EQ(1, tftp_take_report(&f.session, text, sizeof text, &error));
    EXPECT_STREQ("SetTimer error", text);
    f.from(ack_packet(1));
    f.from(ack_packet(2));
    EXPECT_STREQ("Transfer Complete!", f.session.status_text);
}

}  // namespace
