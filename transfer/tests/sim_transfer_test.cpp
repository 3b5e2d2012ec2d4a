// The simulated AM3440 really moves files: started over SNMP through the
// backend, its own TFTP client fetches from or sends to the engine's server
// on a real UDP socket, and the state and percent objects follow that
// transfer to the family's done or failure codes.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include "backends/am3440/am3440.h"
#include "core/box.h"
#include "core/clock.h"
#include "core/models.h"
#include "core/tests/snmp_test_support.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"
#include "transfer/tests/tftp_posix.h"

namespace {

// Each open() builds a new folder, TFTP server, simulator process and box, and run() polls that
// box to the end. The tests that loop over cases call TearDown() themselves after each case,
// because the next open() overwrites these fields. gtest calls it once more at the end of the
// test.
class SimTransfer : public ::testing::Test {
protected:
    void open(std::vector<std::string> args)
    {
        core_test_snmp_startup();
        ui_records_clear();
        // A request gets 0.4 s and no retry. These settings are shared by the whole program, so
        // TearDown() puts the defaults back.
        snmp_timing().work_timeout_us = 400000;
        snmp_timing().work_retries = 0;
        root = temp_folder();
        ASSERT_EQ(0, posix_tftp_start(&server, root));
        // The server must be running by now, since its port is only known after the start and the
        // simulator takes it as an argument.
        args.insert(args.end(), {"--param", "tftp_port=" + std::to_string(server.port), "--param",
                                 "tftp_store=" + root + "stored.bin", "--param", "tftp_wait_ms=300"});
        ASSERT_EQ(0, sim_start(&sim, "am3440-a", args));
        DeviceConfig config = test_v1_config(sim.host);
        box = AM_New_Box(nullptr, &config);
        ASSERT_NE(nullptr, box);
    }
    void TearDown() override
    {
        free_box(box);
        // Cleared because TearDown() runs a second time after a looped test, and the same box must
        // not be freed twice.
        box = nullptr;
        sim_stop(&sim);
        posix_tftp_stop(&server);
        run_command("rm -rf '" + root + "'");
        snmp_timing_defaults();
    }
    // Polls to the end: the final device state text, and every percent seen.
    std::string run(int *state, std::vector<int> *percents)
    {
        const char *text = "";
        int percent = 0;
        // At most 400 polls with 25 ms between them, so about 10 s of sleep. A transfer still
        // running then leaves *state at TRANSFER_RUNNING, which fails the callers' state checks.
        for (int i = 0; i < 400; i++) {
            text = am3440_poll_file_transfer(box, state, &percent);
            if (!text)
                return "<failed poll>";
            // Stored before the state is tested, so the last element is the percent that came with
            // the final state.
            percents->push_back(percent);
            if (*state != TRANSFER_RUNNING)
                break;
            usleep(25000);
        }
        return text;
    }
    SimProcess sim;
    PosixTftpServer server;
    std::string root;
    Box *box = nullptr;
};

TEST_F(SimTransfer, device_fetches_firmware_and_sends_its_configuration)
{
    // With 1428-byte blocks the 100000 bytes take 70 full blocks and a last one of 40.
    open({"--param", "tftp_options=blksize=1428,tsize"});
    std::string image = test_bytes(100000, 7);
    write_bytes(root + "am3440.run", image);
    // Code 11 makes the device fetch the file; code 23 below makes it send its configuration to
    // the server.
    ASSERT_EQ(0, am3440_start_file_transfer(box, 2, "127.0.0.1", "am3440.run", 11, 0));
    int state = -1;
    std::vector<int> percents;
    EXPECT_EQ("AM3440 Status: ok-need-cold-reset", run(&state, &percents));
    EXPECT_EQ(TRANSFER_DONE, state);
    EXPECT_EQ(100, percents.back());
    EXPECT_TRUE(read_bytes(root + "stored.bin") == image);

    percents.clear();
    ASSERT_EQ(0, am3440_start_file_transfer(box, 2, "127.0.0.1", "got.cfg", 23, 0));
    EXPECT_EQ("AM3440 Status: ok", run(&state, &percents));
    std::string got = read_bytes(root + "got.cfg");
    EXPECT_EQ(0u, got.find("AM3440 configuration of "));
    // The upload is one header line and then 3000 bytes: the newline's position plus 1 is the
    // length of that line.
    EXPECT_EQ(got.size(), got.find("\n") + 1 + 3000);
}

TEST_F(SimTransfer, failures_map_to_the_family_codes)
{
    struct Case {
        std::vector<std::string> args;
        const char *name;
        int code;
        const char *text;
    } cases[] = {
        {{}, "missing.run", 11, "AM3440 Status: file-not-found"},
        {{}, "empty.run", 11, "AM3440 Status: checksum-error"},
        {{"--param", "tftp_fault=stop"}, "big.run", 11, "AM3440 Status: timed-out"},
        {{"--param", "tftp_fault=send_error"}, "big.run", 11, "AM3440 Status: aborted-by-client-request"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // open() comes before the files are written because it creates the folder that root names.
        open(c.args);
        write_bytes(root + "empty.run", "");
        write_bytes(root + "big.run", test_bytes(20000));
        ASSERT_EQ(0, am3440_start_file_transfer(box, 2, "127.0.0.1", c.name, (uint8_t)c.code, 0));
        int state = -1;
        std::vector<int> percents;
        EXPECT_EQ(c.text, run(&state, &percents));
        EXPECT_EQ(TRANSFER_FAILED, state);
        TearDown();
    }
}

TEST_F(SimTransfer, faults_the_server_survives)
{
    // Each case ends with the whole file on both sides.
    const char *faults[] = {"dup_data", "drop_last_data", "drop_last_ack"};
    for (const char *fault : faults) {
        SCOPED_TRACE(fault);
        // Without options the blocks have 512 bytes, so 5000 bytes make nine full blocks and a
        // last one of 392.
        open({"--param", std::string("tftp_fault=") + fault, "--param", "tftp_options=none"});
        std::string image = test_bytes(5000, 3);
        write_bytes(root + "fw.run", image);
        ASSERT_EQ(0, am3440_start_file_transfer(box, 2, "127.0.0.1", "fw.run", 11, 0));
        int state = -1;
        std::vector<int> percents;
        run(&state, &percents);
        EXPECT_EQ(TRANSFER_DONE, state);
        EXPECT_TRUE(read_bytes(root + "stored.bin") == image);
        if (strcmp(fault, "drop_last_ack") == 0) {
            // The device has the file; the server waits for the lost ACK
            // and gives up by itself.
            TearDown();
            continue;
        }
        // A second transfer over the same server and box shows that the fault left both usable.
        ASSERT_EQ(0, am3440_start_file_transfer(box, 2, "127.0.0.1", "up.cfg", 23, 0));
        run(&state, &percents);
        EXPECT_EQ(TRANSFER_DONE, state);
        EXPECT_EQ(0u, read_bytes(root + "up.cfg").find("AM3440 configuration of "));
        TearDown();
    }
}

}  // namespace
