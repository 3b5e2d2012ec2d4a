// Debian's TFTP clients against the engine on a real UDP socket: curl
// (options by default, --tftp-blksize, --tftp-no-options, uploads), atftp
// (options, an unknown option, uploads) and tftp-hpa (plain RFC 1350).
// Every file is compared byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include "transfer/tests/tftp_posix.h"

namespace {

// Both commands are printf formats with numbered arguments, because the clients want host, port
// and names in different orders while format() passes them in one fixed order.
struct Client {
    const char *name;
    const char *get;  // %1$s host, %2$d port, %3$s remote name, %4$s local path
    const char *put;
};

// The tests below also pick entries by index (0, 1 and 3), so a new client belongs at the end
// unless those indexes are changed too.
const Client clients[] = {
    {"curl", "curl -s -S -o '%4$s' tftp://%1$s:%2$d/%3$s", "curl -s -S -T '%4$s' tftp://%1$s:%2$d/%3$s"},
    {"curl blksize 1428", "curl -s -S --tftp-blksize 1428 -o '%4$s' tftp://%1$s:%2$d/%3$s",
     "curl -s -S --tftp-blksize 1428 -T '%4$s' tftp://%1$s:%2$d/%3$s"},
    {"curl no options", "curl -s -S --tftp-no-options -o '%4$s' tftp://%1$s:%2$d/%3$s",
     "curl -s -S --tftp-no-options -T '%4$s' tftp://%1$s:%2$d/%3$s"},
    {"atftp options",
     "atftp --get -r '%3$s' -l '%4$s' --option 'blksize 1428' --option 'tsize 0' --option 'timeout 2' %1$s %2$d",
     "atftp --put -r '%3$s' -l '%4$s' --option 'blksize 1428' --option 'tsize 0' %1$s %2$d"},
    {"atftp unknown option", "atftp --get -r '%3$s' -l '%4$s' --option 'windowsize 4' %1$s %2$d",
     "atftp --put -r '%3$s' -l '%4$s' --option 'windowsize 4' %1$s %2$d"},
    {"tftp-hpa", "tftp -m binary %1$s %2$d -c get '%3$s' '%4$s'", "tftp -m binary %1$s %2$d -c put '%4$s' '%3$s'"},
};

// Fills in one command and silences its output, so a test judges a client by its exit status and
// the files it leaves. The command must fit in 1023 characters, since snprintf cuts off the rest.
std::string format(const char *f, const char *host, int port, const std::string &remote, const std::string &local)
{
    char line[1024];
    snprintf(line, sizeof line, f, host, port, remote.c_str(), local.c_str());
    return std::string(line) + " >/dev/null 2>&1";
}

class TftpInterop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both folder names end in a slash, so the tests append a file name directly. root is what
        // the server serves, and work holds the client's side.
        root = temp_folder();
        work = temp_folder();
        ASSERT_EQ(0, posix_tftp_start(&server, root));
    }
    void TearDown() override
    {
        // The server stops first, so its thread is no longer using the folder when it is removed.
        posix_tftp_stop(&server);
        run_command("rm -rf '" + root + "' '" + work + "'");
    }
    PosixTftpServer server;
    std::string root, work;
};

TEST_F(TftpInterop, every_client_fetches_and_sends_exact_bytes)
{
    // Sizes: below a block, an exact multiple of 512 (and of 1428), and
    // one of several hundred blocks.
    const size_t sizes[] = {100, 512 * 4, 1428 * 3, 300000};
    // n numbers each client and size pair and also seeds its contents. Every round therefore has
    // its own names and its own bytes, and a file left by an earlier round cannot pass the
    // comparison.
    int n = 0;
    for (const Client &c : clients) {
        for (size_t size : sizes) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size));
            std::string name = "f" + std::to_string(++n) + ".run";
            std::string bytes = test_bytes(size, n);
            write_bytes(root + name, bytes);
            // Read before the client starts, because the server may count the transfer before the
            // client has even exited.
            int done = server.completed;
            std::string local = work + name;
            EXPECT_EQ(0, run_command(format(c.get, "127.0.0.1", server.port, name, local)));
            EXPECT_TRUE(read_bytes(local) == bytes) << "fetched bytes differ";
            // The server has seen the last ACK before the client ended.
            for (int i = 0; i < 50 && server.completed == done; i++)
                usleep(20000);
            EXPECT_EQ(done + 1, server.completed);

            std::string up = "up" + std::to_string(n) + ".cfg";
            // The upload targets a name that already exists with other contents, so the final
            // comparison also proves that the old file was replaced as a whole.
            write_bytes(root + up, "the previous file");
            write_bytes(work + up, bytes);
            done = server.completed;
            EXPECT_EQ(0, run_command(format(c.put, "127.0.0.1", server.port, up, work + up)));
            // Waits at most 50 times 20 ms, about one second, and stops early once the count
            // moves. Running out of time is reported by the check after the loop.
            for (int i = 0; i < 50 && server.completed == done; i++)
                usleep(20000);
            EXPECT_EQ(done + 1, server.completed);
            EXPECT_TRUE(read_bytes(root + up) == bytes) << "received bytes differ";
        }
    }
    // No temporary file is left in the served folder.
    EXPECT_EQ(0, run_command("test -z \"$(ls -A '" + root + "' | grep '^\\.tftp-')\""));
}

TEST_F(TftpInterop, refused_names_reach_the_client_as_errors)
{
    write_bytes(root + "a.cfg", "x");
    EXPECT_NE(0, run_command(format(clients[0].get, "127.0.0.1", server.port, "missing.cfg", work + "m")));
    // curl decodes %2F to a slash, so the server is asked for "../a.cfg". As a.cfg does exist in
    // root, a server that merely dropped the folder part would serve it and fail this check.
    EXPECT_NE(0, run_command(format(clients[0].get, "127.0.0.1", server.port, "..%2Fa.cfg", work + "m")));
    EXPECT_NE(0, run_command(format(clients[3].get, "127.0.0.1", server.port, "CON", work + "m")));
}

TEST(TftpInteropIpv6, curl_over_ipv6_loopback)
{
    if (run_command("ip -6 addr show dev lo 2>/dev/null | grep -q '::1'") != 0)
        GTEST_SKIP() << "no IPv6 loopback";
    // If the ASSERT below returns early, the destructor still stops the server.
    PosixTftpServer server;
    std::string root = temp_folder(), work = temp_folder();
    ASSERT_EQ(0, posix_tftp_start(&server, root, 1));
    std::string bytes = test_bytes(5000);
    write_bytes(root + "six.run", bytes);
    // The brackets are URL syntax for an IPv6 address, which is why this test uses only curl
    // entries.
    EXPECT_EQ(0, run_command(format(clients[1].get, "[::1]", server.port, "six.run", work + "six.run")));
    EXPECT_TRUE(read_bytes(work + "six.run") == bytes);
    write_bytes(work + "up.cfg", bytes);
    EXPECT_EQ(0, run_command(format(clients[0].put, "[::1]", server.port, "up.cfg", work + "up.cfg")));
    // Polls the file itself instead of the completed count. This works because the server renames
    // a finished temporary file into place, so the name does not show a half-written upload.
    for (int i = 0; i < 50 && read_bytes(root + "up.cfg") != bytes; i++)
        usleep(20000);
    EXPECT_TRUE(read_bytes(root + "up.cfg") == bytes);
    posix_tftp_stop(&server);
    run_command("rm -rf '" + root + "' '" + work + "'");
}

}  // namespace
