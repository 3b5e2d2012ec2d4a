// The transfer rules without windows: the name the device is sent, the SFTP
// password cipher, the Transfer menu's greying and the status window's poll
// and note rules.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "backends/families.h"
#include "core/box.h"
#include "core/models.h"
#include "tests/support/ui_recorder.h"
#include "transfer/transfer_logic.h"

namespace {

// Rows run by mode: 1 and 3 want the path below the root, without regard to case; 0 splits the
// path after its last backslash into server root and name; 2 sends the path as it stands. A root
// without its closing backslash leaves that backslash at the front of the name.
TEST(transfer_name, table)
{
    struct Case {
        int mode;
        const char *root;
        const char *path;
        int refusal;
        const char *name;
        // Compared only in accepted rows, so the refused rows leave this and the name empty.
        const char *server_root;
    } cases[] = {
        {1, "C:\\tftp", "c:\\TFTP\\fw\\a.run", TRANSFER_NAME_OK, "\\fw\\a.run", ""},
        {1, "C:\\tftp\\", "c:\\TFTP\\fw\\a.run", TRANSFER_NAME_OK, "fw\\a.run", ""},
        {1, "C:\\tftp", "C:\\tftpdata\\a.run", TRANSFER_NAME_NOT_UNDER_ROOT, "", ""},
        {3, "C:\\tftp", "D:\\tftp\\a.run", TRANSFER_NAME_NOT_UNDER_ROOT, "", ""},
        {1, "", "C:\\x\\a.run", TRANSFER_NAME_OK, "C:\\x\\a.run", ""},
        {0, "", "C:\\Users\\me\\am3440.cfg", TRANSFER_NAME_OK, "am3440.cfg", "C:\\Users\\me\\"},
        {0, "", "D:\\fae\\FAE1", TRANSFER_NAME_OK, "FAE1", "D:\\fae\\"},
        {0, "", "noslash.cfg", TRANSFER_NAME_BAD_PATH, "", ""},
        {0, "", "C:\\dir\\", TRANSFER_NAME_BAD_PATH, "", ""},
        {2, "", "configs/a.cfg", TRANSFER_NAME_OK, "configs/a.cfg", ""},
    };
    for (const Case &c : cases) {
        char name[TRANSFER_PATH_BYTES] = "", root[TRANSFER_PATH_BYTES] = "";
        EXPECT_EQ(c.refusal, transfer_device_name(c.mode, c.root, c.path, name, sizeof name, root, sizeof root))
            << c.path;
        // What a refusal leaves in the two buffers is not part of the rule, so they are looked at
        // only on success.
        if (c.refusal == TRANSFER_NAME_OK) {
            EXPECT_STREQ(c.name, name) << c.path;
            EXPECT_STREQ(c.server_root, root) << c.path;
        }
    }
    // 56 characters pass, 57 are refused (characters, not bytes).
    char name[TRANSFER_PATH_BYTES], root[TRANSFER_PATH_BYTES];
    EXPECT_EQ(TRANSFER_NAME_OK, transfer_device_name(2, "", std::string(56, 'n').c_str(), name, sizeof name, root, sizeof root));
    EXPECT_EQ(TRANSFER_NAME_TOO_LONG,
              transfer_device_name(2, "", std::string(57, 'n').c_str(), name, sizeof name, root, sizeof root));
    // Each character here takes two UTF-8 bytes, so the name is 56 characters but 112 bytes; a
    // limit counted in bytes would refuse it. The folder in front does not count either, or the 61
    // characters of the whole path would be too many.
    std::string umlauts;
    for (int i = 0; i < 56; i++)
        umlauts += "\xc3\xa4";
    EXPECT_EQ(TRANSFER_NAME_OK, transfer_device_name(0, "", ("C:\\d\\" + umlauts).c_str(), name, sizeof name, root, sizeof root));
    EXPECT_STREQ("Error\r\n\r\n\r\nThe filename is too large.  The limit is 56 characters in length.",
                 transfer_name_message(TRANSFER_NAME_TOO_LONG));
}

// Drops the blanks between the pairs so that the cipher text can be compared with an unbroken run
// of hex digits. The case of the digits is kept, so both sides must be lower case.
std::string hex_of(const char *spaced)
{
    std::string out;
    for (const char *p = spaced; *p; p++)
        if (*p != ' ')
            out += *p;
    return out;
}

TEST(transfer_cipher, nist_sp800_38a_cfb128_and_format)
{
    // SP 800-38A F.3.13, CFB128-AES128.Encrypt, first block.
    const uint8_t key[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                             0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
    const uint8_t iv[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // The 17th byte ends the block as a C string, which is how the function takes the password.
    // The 16 bytes before it hold no zero that would cut it short.
    const uint8_t plain[17] = {0x6b, 0xc1, 0xbe, 0xe2, 0x2e, 0x40, 0x9f, 0x96,
                               0xe9, 0x3d, 0x7e, 0x11, 0x73, 0x93, 0x17, 0x2a, 0};
    char out[TRANSFER_CIPHER_TEXT_BYTES];
    int n = encrypt_transfer_password_with(key, iv, (const char *)plain, out);
    // 16 bytes at two digits and a blank each: 16 * 3 = 48.
    EXPECT_EQ(48, n);
    EXPECT_EQ("3b3fd92eb72dad20333449f8e83cfb4a", hex_of(out));
    EXPECT_EQ(' ', out[47]);  // every pair with its blank, the last one too
    // One character: two digits, no blank; three: "xx xx xx ".
    EXPECT_EQ(2, encrypt_transfer_password_with(key, iv, "k", out));
    EXPECT_EQ(9, encrypt_transfer_password_with(key, iv, "abc", out));
    EXPECT_EQ(0, encrypt_transfer_password_with(key, iv, "", out));
    EXPECT_STREQ("", out);
    // 36 characters would give 108: cut at 107.
    EXPECT_EQ(107, encrypt_transfer_password_with(key, iv, std::string(36, 'p').c_str(), out));
    // The returned count is also the length of the text, so the NUL stands right behind the cut.
    EXPECT_EQ(107u, strlen(out));
}

TEST(transfer_cipher, odd_lengths_match_openssl_enc)
{
    // The command-line tool as an outside reference for lengths that are not
    // whole blocks.
    const char *password = "s3cret-pass";
    Box box = {};
    // The controller address supplies the first four bytes of the initialisation vector, high byte
    // first: 0x01020304 gives the 1, 2, 3, 4 that the reference vector below starts with.
    box.controller1 = 0x01020304;
    char out[TRANSFER_CIPHER_TEXT_BYTES];
    int n = encrypt_transfer_password(&box, password, out);
    // 11 characters, less than one 16-byte block, still give 11 * 3 = 33: the cipher text is not
    // padded.
    ASSERT_EQ(33, n);
    char key_hex[33], iv_hex[33];
    // Each call writes two digits and a NUL that the next call overwrites. The last NUL lands at
    // index 32, hence the arrays of 33.
    for (int i = 0; i < 16; i++)
        snprintf(key_hex + 2 * i, 3, "%02x", transfer_cipher_key[i]);
    uint8_t iv[16] = {1, 2, 3, 4};
    memcpy(iv + 4, transfer_cipher_iv_tail, 12);
    for (int i = 0; i < 16; i++)
        snprintf(iv_hex + 2 * i, 3, "%02x", iv[i]);
    // printf '%s' adds no newline, which would be encrypted as a twelfth byte. od -v keeps
    // repeated lines from being folded into a star, and tr leaves one run of digits.
    std::string command = std::string("printf '%s' '") + password + "' | openssl enc -aes-128-cfb -K " + key_hex +
                          " -iv " + iv_hex + " -nopad | od -An -tx1 -v | tr -d ' \\n'";
    FILE *p = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, p);
    char reference[200] = "";
    // With no openssl on the machine the pipeline prints nothing and the test fails here, not with
    // a puzzling comparison further down.
    ASSERT_NE(nullptr, fgets(reference, sizeof reference, p));
    pclose(p);
    EXPECT_EQ(std::string(reference), hex_of(out));
}

// The last model of the table whose family has these operations.
const DeviceModel *model_of(const DeviceOps *ops)
{
    // Each match overwrites the one before, so the last one stays. The table ends at an entry
    // without a name, and null comes back when no model uses these operations; the callers assert
    // on that.
    const DeviceModel *found = nullptr;
    for (int i = 0; device_models[i].name; i++)
        if (device_models[i].ops == ops)
            found = &device_models[i];
    return found;
}

// An item whose file-kind code is 0 is greyed: the codes 23, 0, 13 give 1, 0, 1. The last wanted
// flag follows from whether the family has get_alarm_summary, so it stays right if the family
// gains or loses it.
TEST(transfer_menu, greying_by_file_kind_code)
{
    const DeviceModel *am3440 = model_of(&am3440_ops);
    ASSERT_NE(nullptr, am3440);
    Box box = {};
    box.model = am3440;
    // AM3440 codes: 23, 0, 13, 0, 0, 26, 27, 16, 11, 25.
    const int want[TRANSFER_MENU_ITEMS] = {1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, am3440_ops.get_alarm_summary != nullptr};
    for (int i = 0; i < TRANSFER_MENU_ITEMS; i++)
        EXPECT_EQ(want[i], transfer_menu_enabled(&box, transfer_menu_items[i])) << transfer_menu_items[i].id;
    // No device: only the card commands stay.
    for (int i = 0; i < TRANSFER_MENU_ITEMS; i++)
        EXPECT_EQ(transfer_menu_items[i].kind == -1, transfer_menu_enabled(nullptr, transfer_menu_items[i]) != 0);
}

// The network-settings item needs the firmware's capability on top of its
// file code; the items beside it do not.
TEST(transfer_menu, network_settings_item_follows_the_capability)
{
    const DeviceModel *vod = model_of(&o9505_ops);
    ASSERT_NE(nullptr, vod);
    const TransferMenuItem *network = nullptr, *send = nullptr;
    // The two items are found by command id, so the test does not depend on their place in the
    // menu.
    for (const TransferMenuItem &item : transfer_menu_items) {
        if (item.id == 32822)
            network = &item;
        if (item.id == 32797)
            send = &item;
    }
    ASSERT_TRUE(network && send);
    // The same box is tried without and with the capability: the network item must follow the flag
    // while the send item stays enabled both times.
    for (int capable : {0, 1}) {
        Box box = {};
        box.model = vod;
        box.cap_xcu_config_with_network = capable;
        EXPECT_EQ(capable, transfer_menu_enabled(&box, *network)) << capable;
        EXPECT_EQ(1, transfer_menu_enabled(&box, *send)) << capable;
    }
}

// A poll returns 1 while polling should go on and 0 when the transfer has ended. Each poll that
// finds the percentage unchanged adds 2 seconds to the time spent at it, and the note depends on
// that time.
TEST(transfer_status, poll_table)
{
    char note[200];
    {
        TransferStatus s;  // done at the first poll
        transfer_status_init(&s, 15, 0);
        EXPECT_EQ(0, transfer_status_polled(&s, 1, TRANSFER_DONE, 100));
        EXPECT_EQ(TRANSFER_DONE, s.state);
        EXPECT_EQ(1, transfer_status_button(&s));
    }
    {
        TransferStatus s;  // stalled configuration transfer
        transfer_status_init(&s, 15, 0);
        transfer_status_polled(&s, 1, TRANSFER_RUNNING, 40);
        // The first poll only sets the percentage; the seven repeats after it make 7 * 2 = 14
        // seconds, still under the limit of 15.
        for (int i = 0; i < 7; i++)
            transfer_status_polled(&s, 1, TRANSFER_RUNNING, 40);
        EXPECT_EQ(14u, s.seconds_at_percent);
        transfer_status_note(&s, note, sizeof note);
        EXPECT_STREQ("", note);
        transfer_status_polled(&s, 1, TRANSFER_RUNNING, 40);
        transfer_status_note(&s, note, sizeof note);
        EXPECT_STREQ("Note: This step may take several minutes. (00:16)  ", note);
        // A change of one percent starts the count again, so the note goes away.
        transfer_status_polled(&s, 1, TRANSFER_RUNNING, 41);
        transfer_status_note(&s, note, sizeof note);
        EXPECT_STREQ("", note);
    }
    {
        TransferStatus s;  // firmware: 30 s no note, 32 s the note
        transfer_status_init(&s, 30, 20);
        transfer_status_polled(&s, 1, TRANSFER_RUNNING, 10);
        // 15 repeats make exactly 30 seconds: the limit must be passed, not just reached. The next
        // repeat makes 32 and brings the note, whose text now names the 20 minutes given to the
        // init call.
        for (int i = 0; i < 15; i++)
            transfer_status_polled(&s, 1, TRANSFER_RUNNING, 10);
        transfer_status_note(&s, note, sizeof note);
        EXPECT_STREQ("", note);
        transfer_status_polled(&s, 1, TRANSFER_RUNNING, 10);
        transfer_status_note(&s, note, sizeof note);
        EXPECT_STREQ("Note: This step may take up to 20 minutes. (00:32)  ", note);
    }
    {
        TransferStatus s;  // 100 % never notes
        transfer_status_init(&s, 15, 0);
        // 29 repeats are 58 seconds, far beyond the limit of 15, yet at 100 percent no note may
        // appear.
        for (int i = 0; i < 30; i++)
            transfer_status_polled(&s, 1, TRANSFER_RUNNING, 100);
        transfer_status_note(&s, note, sizeof note);
        EXPECT_STREQ("", note);
    }
    {
        TransferStatus s;  // two presses while running; the state posted is 2
        transfer_status_init(&s, 15, 0);
        transfer_status_polled(&s, 1, TRANSFER_RUNNING, 5);
        // The first press only records the wish to cancel and returns 0; the second returns 1, as
        // a press after the end does. Neither changes the state.
        EXPECT_EQ(0, transfer_status_button(&s));
        EXPECT_EQ(1, s.cancel_pressed);
        EXPECT_EQ(1, transfer_status_button(&s));
        EXPECT_EQ(TRANSFER_RUNNING, s.state);
    }
    {
        TransferStatus s;  // two failed polls are survived, the third ends it
        transfer_status_init(&s, 15, 0);
        transfer_status_polled(&s, 1, TRANSFER_RUNNING, 5);
        EXPECT_EQ(1, transfer_status_polled(&s, 0, TRANSFER_FAILED, 0));
        EXPECT_EQ(1, transfer_status_polled(&s, 0, TRANSFER_FAILED, 0));
        // A good poll clears the count of failures. Without that the next failed poll would be the
        // third and end the transfer.
        EXPECT_EQ(1, transfer_status_polled(&s, 1, TRANSFER_RUNNING, 6));
        EXPECT_EQ(1, transfer_status_polled(&s, 0, TRANSFER_FAILED, 0));
        EXPECT_EQ(1, transfer_status_polled(&s, 0, TRANSFER_FAILED, 0));
        EXPECT_EQ(0, transfer_status_polled(&s, 0, TRANSFER_FAILED, 0));
        EXPECT_EQ(TRANSFER_FAILED, s.state);
        // A failure at the first poll ends at once.
        TransferStatus t;
        transfer_status_init(&t, 15, 0);
        // No poll of this transfer has succeeded yet, so there is no grace of two failures.
        EXPECT_EQ(0, transfer_status_polled(&t, 0, TRANSFER_FAILED, 0));
    }
}

}  // namespace
