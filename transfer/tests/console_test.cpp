// Terminal command lines, the checks of outside texts, baud rates and the
// Telnet/SSH switch decisions against a scripted family.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/box.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "transfer/console.h"

namespace {

// Checks the command line builders, the rate lookup and the switch decisions with tables of cases.
// The switch test needs no device: its fake getters answer from the global sw and its fake setters
// append a text to sw.sets. Comparing that vector therefore checks which writes were made, their
// values and their order. Because sw is shared, it has to be reset before each case.
TEST(Console, CommandLines)
{
    Box box = {};
    box.use_putty2014 = 1;
    Box newer = {};
    char out[CONSOLE_COMMAND_BYTES];
    struct Case {
        const char *kind;
        const Box *box;
        const char *text;
        uint32_t baud;
        const char *expected;  // "" refused
    } cases[] = {
        {"telnet", nullptr, "10.0.0.1", 0, "putty -telnet \"10.0.0.1\""},
        {"telnet", nullptr, "host.example:2323", 0, "putty -telnet \"host.example:2323\""},
        {"ssh", nullptr, "10.0.0.1", 0, "putty -ssh \"10.0.0.1\""},
        {"ssh", &box, "10.0.0.1", 0, "putty2014 -ssh \"10.0.0.1\""},
        {"ssh", &newer, "10.0.0.1", 0, "putty -ssh \"10.0.0.1\""},
        {"serial", nullptr, "COM5", 38400, "putty -serial \"COM5\" -sercfg 38400,8,n,1,X"},
        {"serial", nullptr, "COM5", 19200, "putty -serial \"COM5\" -sercfg 19200,8,n,1,X"},
        {"serial", nullptr, "COM5", 9600, "putty -serial \"COM5\" -sercfg 9600,8,n,1,X"},
        {"serial", nullptr, "COM5", 4800, "putty -serial \"COM5\" -sercfg 4800,8,n,1,X"},
        {"serial", nullptr, "COM5", 2400, "putty -serial \"COM5\" -sercfg 2400,8,n,1,X"},
        {"serial", nullptr, "COM10", 1200, "putty -serial \"COM10\" -sercfg 1200,8,n,1,X"},
        {"serial", nullptr, "COM5", 115200, "putty -serial \"COM5\" -sercfg 9600,8,n,1,X"},
        // Texts that would become further arguments of the terminal program.
        {"telnet", nullptr, "10.0.0.1 -m x.txt", 0, ""},
        {"telnet", nullptr, "-proxycmd", 0, ""},
        {"ssh", nullptr, "a\"b", 0, ""},
        {"ssh", nullptr, "a\tb", 0, ""},
        {"ssh", nullptr, "", 0, ""},
        {"serial", nullptr, "COM5 -load x", 9600, ""},
        {"serial", nullptr, "COM'5", 9600, ""},
    };
    // The kind picks the builder, and fields it does not use are ignored. An empty expected text
    // stands for a refusal, so both the return value of 1 and the emptied buffer are checked.
    for (const Case &c : cases) {
        std::string kind = c.kind;
        int refused = kind == "telnet" ? telnet_command_line(c.text, out, sizeof out)
                      : kind == "ssh"  ? ssh_command_line(c.box, c.text, out, sizeof out)
                                       : serial_command_line(c.text, c.baud, out, sizeof out);
        EXPECT_EQ(refused, c.expected[0] ? 0 : 1) << c.text;
        EXPECT_STREQ(out, c.expected) << c.text;
    }
    // The fixed part of the line takes 16 characters, so this host makes 271 against a limit of
    // 259; the longest host that fits has 243.
    std::string long_host(255, 'h');
    EXPECT_EQ(telnet_command_line(long_host.c_str(), out, sizeof out), 1) << "a line that does not fit is refused";
    EXPECT_STREQ(out, "");
    char program[32];
    command_program("putty2014 -ssh \"x\"", program, sizeof program);
    EXPECT_STREQ(program, "putty2014");
}

TEST(Console, BaudIndex)
{
    // The last three rates are not in the table and must land on index 2.
    const uint32_t rates[] = {38400, 19200, 9600, 4800, 2400, 1200, 115200, 0, 300};
    const int index[] = {0, 1, 2, 3, 4, 5, 2, 2, 2};
    for (size_t i = 0; i < sizeof rates / sizeof rates[0]; i++)
        EXPECT_EQ(console_baud_index(rates[i]), index[i]) << rates[i];
}

// The fake device: its switch states, and the log of writes in call order. fail_reads doubles as
// the getters' return code, so any nonzero value makes both reads fail.
struct SwitchScript {
    uint8_t telnet = 0, ssh = 0;
    int fail_reads = 0;
    std::vector<std::string> sets;
};
SwitchScript sw;

int get_telnet(Box *, uint8_t *on)
{
    *on = sw.fail_reads ? 0 : sw.telnet;
    return sw.fail_reads;
}
int set_telnet(Box *, uint8_t on)
{
    // to_string sees the uint8_t as an int, so the log holds "telnet 1" and not a raw character.
    sw.sets.push_back("telnet " + std::to_string(on));
    return 0;
}
int get_ssh(Box *, uint8_t *on)
{
    *on = sw.fail_reads ? 0 : sw.ssh;
    return sw.fail_reads;
}
int set_ssh(Box *, uint8_t on)
{
    sw.sets.push_back("ssh " + std::to_string(on));
    return 0;
}
// Slots left out of the initializer are null, which is how the console code recognises a switch
// the family lacks.
const DeviceOps both_ops = {.get_telnet_enabled = get_telnet,
                            .set_telnet_enabled = set_telnet,
                            .get_ssh_enabled = get_ssh,
                            .set_ssh_enabled = set_ssh};
const DeviceOps ssh_ops = {.get_ssh_enabled = get_ssh, .set_ssh_enabled = set_ssh};
const DeviceOps no_ops = {};

TEST(Console, SwitchesWriteOnlyChanges)
{
    DeviceModel model = {3448, "Fake", 1, nullptr, nullptr, 4, 1, &both_ops, 0, 0};
    Box box = {};
    box.model = &model;
    // telnet and ssh are what the device reports, telnet_on and ssh_on what the user picks. With
    // 1, 0 reported and 0, 1 picked both differ, so two writes are expected, Telnet first.
    struct Case {
        const DeviceOps *ops;
        uint8_t telnet, ssh;
        int telnet_on, ssh_on;
        int telnet_available, ssh_available;
        std::vector<std::string> sets;
    } cases[] = {
        {&both_ops, 1, 0, 1, 0, 1, 1, {}},
        {&both_ops, 1, 0, 0, 1, 1, 1, {"telnet 0", "ssh 1"}},
        {&both_ops, 0, 1, 1, 1, 1, 1, {"telnet 1"}},
        {&ssh_ops, 0, 1, 1, 0, 0, 1, {"ssh 0"}},   // the O9400R kind: no Telnet group
        {&ssh_ops, 0, 1, 0, 1, 0, 1, {}},
        {&no_ops, 0, 0, 1, 1, 0, 0, {}},
    };
    for (const Case &c : cases) {
        model.ops = c.ops;
        // Drops the writes logged by the previous case, which would otherwise show up in this
        // comparison.
        sw = SwitchScript();
        sw.telnet = c.telnet;
        sw.ssh = c.ssh;
        ConsoleSwitches read;
        console_switches_read(&box, &read);
        EXPECT_EQ(read.telnet_available, c.telnet_available);
        EXPECT_EQ(read.ssh_available, c.ssh_available);
        // Both sides are 0 or 1, so they can be compared directly.
        EXPECT_EQ(console_switches_available(&box), c.telnet_available || c.ssh_available);
        console_switches_write(&box, &read, c.telnet_on, c.ssh_on);
        EXPECT_EQ(sw.sets, c.sets);
    }
    // A failed read reads as off: choosing "Off" then writes nothing.
    model.ops = &both_ops;
    sw = SwitchScript();
    // The getters now return 1. The switches still count as available, because that depends on the
    // slots and not on the read.
    sw.fail_reads = 1;
    ConsoleSwitches read;
    console_switches_read(&box, &read);
    EXPECT_EQ(read.telnet_on, 0);
    // Off is picked for both and both were taken as off, so no setter is called and the count is
    // 0.
    EXPECT_EQ(console_switches_write(&box, &read, 0, 0), 0);
    EXPECT_FALSE(console_switches_available(nullptr));
}

}  // namespace
