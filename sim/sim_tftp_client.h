// sim_tftp_client.h - the simulated device's own TFTP client (RFC 1350 with
// the blksize, timeout and tsize options), with selectable options and
// faults, so a transfer started over SNMP really moves a file between the
// device and the server it was given. Runs on a thread of its own; the
// agent's thread reads its progress through atomics only.
#pragma once

#include <atomic>
#include <string>

struct SimTftpJob {
    // What to do, fixed before the thread starts.
    std::string server;       // numeric IPv4 or IPv6 address
    int port = 69;
    int write = 0;            // 1: WRQ (the device sends bytes), 0: RRQ
    std::string name;
    std::string bytes;        // what a WRQ sends
    int no_options = 0;
    int blksize = 0;          // 0: not asked
    int tsize = 0;            // 1: asked (a WRQ announces its size)
    int timeout = 0;          // 0: not asked
    std::string fault;        // "", drop_last_ack, drop_last_data, dup_data, send_error, stop
    int wait_ms = 1000;       // per try
    int tries = 6;

    // What happened, written by the thread.
    std::atomic<int> percent{0};
    std::atomic<int> finished{0};  // 1 once result is set
    std::atomic<int> cancel{0};
    // 0 ok; >0 the server's TFTP error code + 1; -1 time-out; -2 local failure
    std::atomic<int> result{0};
    std::string received;          // what an RRQ fetched (valid once finished)
    std::atomic<int> complete{0};  // set by the caller once it has dealt with the result
};

// Runs the transfer to its end on the calling thread.
void sim_tftp_run(SimTftpJob *job);
