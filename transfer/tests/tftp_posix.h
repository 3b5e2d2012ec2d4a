// The TFTP engine on a POSIX UDP socket, for the tests that run Debian's
// TFTP clients (curl, atftp, tftp-hpa) against it natively: the same engine
// the Win32 server window drives, with files in a real folder.
#pragma once

#include <mutex>
#include <string>
#include <thread>

#include "transfer/tftp_engine.h"

struct PosixTftpServer {
    int fd = -1;
    int port = 0;
    std::thread thread;
    volatile bool stop = false;
    std::mutex lock;
    TftpIo io;
    TftpSession session;
    int completed = 0;  // transfers ended with "Transfer Complete!"
    ~PosixTftpServer();
};

// Binds 127.0.0.1 (or ::1 with ipv6) on port (0: a free one) and serves root
// (a folder path ending with '/'). 0, or 1 with a GoogleTest failure.
int posix_tftp_start(PosixTftpServer *server, const std::string &root, int ipv6 = 0, int port = 0);
void posix_tftp_stop(PosixTftpServer *server);
std::string posix_tftp_status(PosixTftpServer *server);

// Runs a shell command line; its exit status.
int run_command(const std::string &command_line);
// A fresh temporary folder, ending with '/'.
std::string temp_folder();
std::string read_bytes(const std::string &path);
void write_bytes(const std::string &path, const std::string &bytes);
// Deterministic bytes of a length.
std::string test_bytes(size_t n, int seed = 1);
