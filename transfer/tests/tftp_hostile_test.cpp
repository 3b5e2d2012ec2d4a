// Hostile datagrams against the engine (run under ASan/UBSan): each datagram
// is copied into a buffer of exactly its length, so any read past its end is
// caught. A table of hand-made cases, then a bounded pseudo-random run that
// mutates valid packets in every state of a transfer.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>

#include "transfer/tests/tftp_fake_io.h"

namespace {

void feed(FakeTftp &f, const std::vector<uint8_t> &packet)
{
    uint8_t *exact = new uint8_t[packet.size() ? packet.size() : 1];
    if (!packet.empty())
        memcpy(exact, packet.data(), packet.size());
    tftp_datagram(&f.session, "peerA", 5, "10.0.0.2", exact, packet.size());
    delete[] exact;
    // Every text the window paints stays terminated within its buffer.
    EXPECT_LT(strnlen(f.session.status_text, sizeof f.session.status_text), sizeof f.session.status_text);
    EXPECT_LT(strnlen(f.session.file_name_text, sizeof f.session.file_name_text), sizeof f.session.file_name_text);
}

TEST(tftp_hostile, hand_made_cases)
{
    std::vector<std::vector<uint8_t>> cases;
    std::vector<uint8_t> no_nul(1504, 'A');
    no_nul[0] = 0;
    no_nul[1] = TFTP_RRQ;
    cases.push_back(no_nul);
    no_nul[1] = TFTP_WRQ;
    cases.push_back(no_nul);
    cases.push_back(request(TFTP_RRQ, std::string(1400, 'n')));
    cases.push_back(request(TFTP_WRQ, std::string(1400, 'n')));
    cases.push_back(request(TFTP_RRQ, "a.cfg", {"blksize"}));
    cases.push_back(request(TFTP_RRQ, "a.cfg", {"tsize", "99999999999999999999"}));
    cases.push_back({0, 1, 'a'});
    cases.push_back({0, 1, 'a', 0});  // no mode
    cases.push_back({0, 5});
    cases.push_back({});
    cases.push_back(std::vector<uint8_t>(3000, 0xff));  // longer than any datagram taken
    for (const auto &c : cases) {
        FakeTftp f;
        f.files["/srv/a.cfg"] = pattern(100);
        feed(f, c);
        tftp_end_transfer(&f.session);
        EXPECT_EQ(0, f.open_reads);
        EXPECT_EQ(0, f.open_temps);
    }
    // A client ERROR with a 1,400-byte message, with and without its NUL.
    for (int with_nul = 0; with_nul < 2; with_nul++) {
        FakeTftp f;
        f.files["/srv/a.cfg"] = pattern(1000);
        feed(f, request(TFTP_RRQ, "a.cfg"));
        std::vector<uint8_t> e = error_packet(7, std::string(1400, 'e'));
        if (!with_nul)
            e.pop_back();
        feed(f, e);
        // The status line holds 80 characters: the message fills the rest.
        EXPECT_EQ(std::string("Error 7 : ") + std::string(70, 'e'), f.session.status_text);
        EXPECT_FALSE(tftp_busy(&f.session));
    }
    // The file name text keeps at most 138 characters.
    FakeTftp f;
    feed(f, request(TFTP_RRQ, std::string(1400, 'n')));
    EXPECT_EQ(std::string(138, 'n'), f.session.file_name_text);
}

TEST(tftp_hostile, bounded_random_mutation)
{
    uint32_t x = 12345;
    auto next = [&x]() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    const std::vector<std::vector<uint8_t>> seeds = {
        request(TFTP_RRQ, "a.cfg", {"blksize", "1428", "tsize", "0", "timeout", "1"}),
        request(TFTP_WRQ, "b.cfg", {"blksize", "8", "tsize", "40"}),
        request(TFTP_RRQ, "a.cfg"),
        data_packet(1, pattern(8)),
        data_packet(2, pattern(3)),
        ack_packet(0),
        ack_packet(1),
        error_packet(0, "bye"),
    };
    for (int round = 0; round < 3000; round++) {
        FakeTftp f;
        f.files["/srv/a.cfg"] = pattern(next() % 3000);
        for (int step = 0; step < 12; step++) {
            std::vector<uint8_t> p = seeds[next() % seeds.size()];
            int mutations = (int)(next() % 4);
            for (int m = 0; m < mutations && !p.empty(); m++) {
                switch (next() % 4) {
                case 0:
                    p[next() % p.size()] = (uint8_t)next();
                    break;
                case 1:
                    p.resize(next() % (p.size() + 1));
                    break;
                case 2:
                    p.insert(p.begin() + (long)(next() % p.size()), (size_t)(next() % 40), (uint8_t)next());
                    break;
                default:
                    std::replace(p.begin(), p.end(), (uint8_t)0, (uint8_t)'Z');
                }
            }
            feed(f, p);
            if (next() % 5 == 0)
                f.ticks((int)(next() % 20));
        }
        tftp_end_transfer(&f.session);
        ASSERT_EQ(0, f.open_reads);
        ASSERT_EQ(0, f.open_temps);
        ASSERT_EQ(0, f.timer);
    }
}

}  // namespace
