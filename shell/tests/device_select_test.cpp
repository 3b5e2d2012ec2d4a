// Rules of the device selection and configuration dialogs: the file
// password policy, the ".lcf" fix-up of saved names, the enable rules of
// the configuration dialog, the values the file cannot store (checked
// against the real writer and reader), and the wiping of the password.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/device_config.h"
#include "shell/device_select.h"
#include "shell/prng.h"
#include "tests/support/ui_recorder.h"

namespace {

// The rows hold the policy at its edges: 8 to 39 characters, at least three of the four kinds
// (upper, lower, digit, other), and a confirmation equal to the letter. Length is counted in
// characters, not bytes: "Ab1cde" plus one two-byte letter is 8 bytes but 7 characters, and is
// refused.
TEST(ConfigPasswordPolicy, Table)
{
    const std::string long39 = "Abcdefghij" "klmnopqrst" "uvwxyz0123" "456789XYZ";
    // The pieces hold 10 + 10 + 10 + 9 characters. Checking the sum keeps an edit of the literal
    // from moving the 39/40 boundary that two rows depend on.
    ASSERT_EQ(long39.size(), 39u);
    const std::string long40 = long39 + "x";
    struct Case {
        const char *why;
        std::string password, confirm;
        int accepted;
    } cases[] = {
        {"8 characters: upper, lower and one digit", "Abcdefg1", "Abcdefg1", 1},
        {"9 characters of lower case and digits (two kinds)", "abcdefg12", "abcdefg12", 0},
        {"7 characters of all four kinds", "Ab1#cde", "Ab1#cde", 0},
        {"mismatch", "Abcdefg1", "Abcdefg2", 0},
        {"mismatch in letter case only", "Abcdefg1", "abcdefg1", 0},
        {"empty", "", "", 0},
        {"empty confirmation", "Abcdefg1", "", 0},
        {"exactly 39 characters", long39, long39, 1},
        {"40 characters", long40, long40, 0},
        {"upper, lower and other", "Abcdefg#", "Abcdefg#", 1},
        {"lower, digit and other", "abcdef1 ", "abcdef1 ", 1},
        {"upper, digit and other", "ABCDEF1!", "ABCDEF1!", 1},
        {"upper and lower only", "ABCDefgh", "ABCDefgh", 0},
        {"one kind, long", "abcdefghijklmnop", "abcdefghijklmnop", 0},
        // Non-ASCII letters count as "other" and as one character each.
        {"8 characters, four of them two bytes", "Ab1\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9fx",
         "Ab1\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9fx", 1},
        {"7 characters, one of them two bytes", "Ab1cde\xc3\xa4", "Ab1cde\xc3\xa4", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(config_password_acceptable(c.password.c_str(), c.confirm.c_str()), c.accepted) << c.why;
    // A null on either side has to give a plain refusal, the same 0 as a password that breaks the
    // policy.
    EXPECT_EQ(config_password_acceptable(nullptr, "Abcdefg1"), 0);
    EXPECT_EQ(config_password_acceptable("Abcdefg1", nullptr), 0);
}

// The extension starts at the last dot behind the last folder separator, so the dots in "my.dir"
// and "D:.x" don't count. It is replaced unless it already reads ".lcf" in any letter case.
// "site.lcf.bak" therefore loses ".bak" and gains ".lcf", which makes "site.lcf.lcf".
TEST(DeviceFileExtension, Table)
{
    struct Case {
        const char *path;
        const char *expected;
        // 1 when the name was changed, 0 when it was kept; the next test adds -1 for a result that
        // does not fit.
        int result;
    } cases[] = {
        {"a", "a.lcf", 1},
        {"a.txt", "a.lcf", 1},
        {"a.LCF", "a.LCF", 0},
        {"a.Lcf", "a.Lcf", 0},
        {"a.lcf", "a.lcf", 0},
        {"C:\\my.dir\\dev", "C:\\my.dir\\dev.lcf", 1},
        {"C:\\my.dir\\dev.north", "C:\\my.dir\\dev.lcf", 1},
        {"C:\\my.dir\\site.north.lcf", "C:\\my.dir\\site.north.lcf", 0},
        {"C:\\my.dir\\site.lcf.bak", "C:\\my.dir\\site.lcf.lcf", 1},
        {"/home/u/my.dir/dev", "/home/u/my.dir/dev.lcf", 1},
        {"C:dev", "C:dev.lcf", 1},
        {"D:.x\\dev", "D:.x\\dev.lcf", 1},
        {"dev.", "dev.lcf", 1},
        {"a.lcfx", "a.lcf", 1},
        {"", ".lcf", 1},
    };
    for (const Case &c : cases) {
        // Left uninitialized on purpose of the check below: a row with result 0 passes only if the
        // unchanged path is copied out as well.
        char out[DEVICE_CONFIG_PATH_BYTES];
        EXPECT_EQ(fix_device_file_extension(c.path, out, sizeof out), c.result) << c.path;
        EXPECT_STREQ(out, c.expected) << c.path;
    }
}

TEST(DeviceFileExtension, ResultThatDoesNotFitIsRefused)
{
    // Room for 7 characters and the terminator, so "abc.lcf" just fits, while "abcd.lcf" would
    // need 9 bytes.
    char out[8];
    EXPECT_EQ(fix_device_file_extension("abc", out, sizeof out), 1);  // "abc.lcf" is 7
    EXPECT_STREQ(out, "abc.lcf");
    EXPECT_EQ(fix_device_file_extension("abcd", out, sizeof out), -1);
    // The buffer still held "abc.lcf" from the call before; a refusal must empty it, so that a
    // caller who misses the -1 does not go on with a stale or cut name.
    EXPECT_STREQ(out, "");
    // A name that needs no change must fit too: "abcd.LCF" is 8 characters plus the terminator.
    EXPECT_EQ(fix_device_file_extension("abcd.LCF", out, sizeof out), -1);
    // The output may be the input itself.
    char in_place[16] = "C:\\x.y\\dev.txt";
    EXPECT_EQ(fix_device_file_extension(in_place, in_place, sizeof in_place), 1);
    EXPECT_STREQ(in_place, "C:\\x.y\\dev.lcf");
}

// The length includes the last separator, so the file name starts at path + length. A drive colon
// counts as a separator: "C:dev.lcf" gives 2, "C:\a.b\dev" gives 7, and a bare name gives 0.
TEST(DevicePathFolder, Table)
{
    struct Case {
        const char *path;
        size_t folder;
    } cases[] = {
        {"dev.lcf", 0}, {"C:\\dev.lcf", 3}, {"C:dev.lcf", 2}, {"C:\\a.b\\dev", 7}, {"a/b/c", 4}, {"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(device_path_folder_length(c.path), c.folder) << c.path;
}

// Versions other than 3 enable the communities alone, whatever the radios say. Under version 3 the
// user, context and authentication radios are on; the authentication pass phrase and the privacy
// radios need auth other than 0, and the privacy pass phrase needs both auth and priv other than
// 0. Row {3, 0, 2} shows that a leftover privacy choice does not open its pass phrase without
// authentication.
TEST(DeviceConfigEnableRules, VersionByAuthByPriv)
{
    // communities, user/context, auth radios, auth pass, priv radios, priv pass
    struct Case {
        int version, auth, priv;
        int enabled[6];
    } cases[] = {
        {0, 0, 0, {1, 0, 0, 0, 0, 0}}, {0, 1, 0, {1, 0, 0, 0, 0, 0}}, {0, 2, 2, {1, 0, 0, 0, 0, 0}},
        {0, 1, 1, {1, 0, 0, 0, 0, 0}}, {3, 0, 0, {0, 1, 1, 0, 0, 0}}, {3, 0, 1, {0, 1, 1, 0, 0, 0}},
        {3, 0, 2, {0, 1, 1, 0, 0, 0}}, {3, 1, 0, {0, 1, 1, 1, 1, 0}}, {3, 2, 0, {0, 1, 1, 1, 1, 0}},
        {3, 1, 1, {0, 1, 1, 1, 1, 1}}, {3, 1, 2, {0, 1, 1, 1, 1, 1}}, {3, 2, 1, {0, 1, 1, 1, 1, 1}},
        {3, 2, 2, {0, 1, 1, 1, 1, 1}}, {1, 1, 1, {1, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        DeviceConfigEnables e = device_config_enables(c.version, c.auth, c.priv);
        // The order must match the columns of the table, since a failure names the control group
        // by its index alone.
        int got[6] = {e.communities, e.user_and_context, e.auth_protocol, e.auth_pass, e.priv_protocol, e.priv_pass};
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(got[i], c.enabled[i]) << "version " << c.version << " auth " << c.auth << " priv " << c.priv
                                            << " control group " << i;
        // The file password does not depend on the SNMP settings, so it stays enabled in all the
        // rows.
        EXPECT_EQ(e.password, 1);
    }
}

// What the dialog refuses is exactly what the file would not give back:
// every accepted configuration survives the writer and the reader.
class StorableTest : public ::testing::Test {
protected:
    // A writable array, because mkdtemp replaces the X's in place; file can be built from it only
    // after that call.
    char dir[32] = "/tmp/tarvo-select-XXXXXX";
    std::string file;

    void SetUp() override
    {
        ASSERT_NE(mkdtemp(dir), nullptr);
        file = std::string(dir) + "/dev.lcf";
        // A fixed key, time and number start the global generator the same way for each test of
        // this fixture.
        uint8_t key[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
        prng_start(&prng_state, key, 1700000000, 77);
        ui_records_clear();
    }

    void TearDown() override
    {
        // The file goes first, as rmdir removes only an empty directory. If a test wrote no file,
        // unlink merely fails and its result is ignored.
        unlink(file.c_str());
        rmdir(dir);
        prng_clear(&prng_state);
    }

    // A filled-in SNMPv3 configuration that must itself be accepted, as the first row checks. The
    // cases start from it and change what they are about, so a refusal can be traced to that
    // change. The user name holds a space on purpose: names may have one, pass phrases may not.
    static DeviceConfig v3_config()
    {
        DeviceConfig c;
        device_config_defaults(&c);
        snprintf(c.host, sizeof c.host, "10.0.0.7");
        c.snmp_version = 3;
        snprintf(c.security_username, sizeof c.security_username, "ops user");
        snprintf(c.context_name, sizeof c.context_name, "ctx");
        c.auth_protocol = 2;
        c.priv_protocol = 2;
        snprintf(c.auth_key, sizeof c.auth_key, "auth-phrase-1");
        snprintf(c.priv_key, sizeof c.priv_key, "priv-phrase-2");
        snprintf(c.comment_file, sizeof c.comment_file, "C:\\my dir\\site.epc");
        snprintf(c.password, sizeof c.password, "Abcdefg1");
        snprintf(c.password_confirm, sizeof c.password_confirm, "Abcdefg1");
        c.encrypted = 1;
        return c;
    }

    // Writes and reads c back; true when every stored field came back.
    bool round_trip(const DeviceConfig &c)
    {
        if (write_device_config(nullptr, file.c_str(), &c))
            return false;
        // The reader takes no path argument; the file is named through this global, which must be
        // set before the call.
        snprintf(device_file_path, sizeof device_file_path, "%s", file.c_str());
        DeviceConfig back;
        // The lambda captures nothing and gets the password through the context pointer, which is
        // the last argument of the read call. Returning 0 hands the password over.
        auto give = [](UiWindow, void *context, char *password, size_t size) {
            snprintf(password, size, "%s", static_cast<const char *>(context));
            return 0;
        };
        if (read_device_config(nullptr, &back, give, (void *)c.password))
            return false;
        // Texts are compared with strcmp rather than as whole arrays, because bytes behind the
        // terminator carry no meaning and may differ.
        return !strcmp(back.host, c.host) && back.snmp_version == c.snmp_version &&
               !strcmp(back.get_community, c.get_community) && !strcmp(back.set_community, c.set_community) &&
               !strcmp(back.security_username, c.security_username) && !strcmp(back.context_name, c.context_name) &&
               back.auth_protocol == c.auth_protocol && back.priv_protocol == c.priv_protocol &&
               !strcmp(back.auth_key, c.auth_key) && !strcmp(back.priv_key, c.priv_key) &&
               !strcmp(back.comment_file, c.comment_file);
    }
};

TEST_F(StorableTest, RefusedValuesAreTheOnesTheFileLoses)
{
    struct Case {
        const char *why;
        void (*change)(DeviceConfig *c);
        const char *message;  // null: accepted
        // Rows that leave this out get 1. A 0 skips the round trip for a value that is accepted
        // because it is unused, though it reads back differently.
        int read_back = 1;    // accepted and read back as written
    } cases[] = {
        {"v3 configuration as it is", [](DeviceConfig *) {}, nullptr},
        {"auth pass phrase with a space", [](DeviceConfig *c) { snprintf(c->auth_key, sizeof c->auth_key, "two words"); },
         "Auth Pass must not contain spaces."},
        {"priv pass phrase with a tab", [](DeviceConfig *c) { snprintf(c->priv_key, sizeof c->priv_key, "a\tb"); },
         "Priv Pass must not contain spaces."},
        {"get community with a quote",
         [](DeviceConfig *c) {
             // Version 0 puts the communities in use; the next row shows that a quote is refused
             // under version 3 too.
             c->snmp_version = 0;
             snprintf(c->get_community, sizeof c->get_community, "pub\"lic");
         },
         "Get Community must not contain double quotes (\") or line breaks."},
        {"set community with a quote, even under SNMPv3",
         [](DeviceConfig *c) { snprintf(c->set_community, sizeof c->set_community, "\"x"); },
         "Set Community must not contain double quotes (\") or line breaks."},
        {"user name with a quote", [](DeviceConfig *c) { snprintf(c->security_username, 40, "a\"b"); },
         "User Name must not contain double quotes (\") or line breaks."},
        {"context with a line feed", [](DeviceConfig *c) { snprintf(c->context_name, 40, "a\nb"); },
         "Context must not contain double quotes (\") or line breaks."},
        {"host with a space", [](DeviceConfig *c) { snprintf(c->host, sizeof c->host, "10.0.0.7 x"); },
         "IP Address or Host Name must not contain spaces."},
        {"empty host", [](DeviceConfig *c) { c->host[0] = 0; }, "IP Address or Host Name is empty."},
        {"empty SNMPv1 community",
         [](DeviceConfig *c) {
             // An empty community is refused only where it is used; under version 3 the same
             // emptiness is accepted.
             c->snmp_version = 0;
             c->set_community[0] = 0;
         },
         "Set Community is empty."},
        // Unused under SNMPv3; it reads back as "public".
        {"empty community under SNMPv3 is not used", [](DeviceConfig *c) { c->get_community[0] = 0; }, nullptr, 0},
        {"SNMPv1 with communities holding spaces",
         [](DeviceConfig *c) {
             c->snmp_version = 0;
             snprintf(c->get_community, 40, "my read community");
             // The spaces at both ends must survive as well, so a reader that trims the value
             // fails this row.
             snprintf(c->set_community, 40, "  write ");
         },
         nullptr},
        {"empty pass phrases and names",
         [](DeviceConfig *c) {
             // Both protocols stay at 2, so empty pass phrases are accepted even with
             // authentication and privacy chosen.
             c->auth_key[0] = c->priv_key[0] = c->security_username[0] = c->context_name[0] = 0;
         },
         nullptr},
    };
    for (const Case &c : cases) {
        ui_records_clear();
        DeviceConfig config = v3_config();
        c.change(&config);
        int refused = check_device_config_storable(nullptr, &config);
        if (!c.message) {
            EXPECT_EQ(refused, 0) << c.why << "\n" << ui_messages();
            // Accepting must be silent: no dialog or other record may appear.
            EXPECT_TRUE(ui_records().empty()) << c.why;
            if (c.read_back) {
                EXPECT_TRUE(round_trip(config)) << c.why << ": accepted but not read back as written\n" << ui_messages();
            }
            continue;
        }
        EXPECT_EQ(refused, 1) << c.why;
        // An assertion that ends the test, because the lines below index the first record. It also
        // demands a single message per refusal.
        ASSERT_EQ(ui_records().size(), 1u) << c.why;
        EXPECT_EQ(ui_records()[0].kind, "error_dialog");
        EXPECT_EQ(ui_records()[0].text, std::string("!Device Configuration Error\r\n\r\n\r\n") + c.message +
                                            "\r\n\r\nThe device configuration file cannot store it.")
            << c.why;
        // Empty communities and white space in names are not faults of
        // the reader's making; the others do not come back.
        if (strstr(c.message, "spaces") || strstr(c.message, "quotes")) {
            // round_trip writes the configuration without asking the check first, so it shows that
            // the file really loses the refused value and that the rule is not stricter than
            // needed.
            EXPECT_FALSE(round_trip(config)) << c.why << ": refused although the file keeps it";
        }
    }
}

TEST(WipeConfigPassword, EveryByteZeroOthersKept)
{
    DeviceConfig c;
    device_config_defaults(&c);
    // Filled to the last byte with no terminator, so a wipe that stops at strlen or at the first
    // zero would be caught.
    memset(c.password, 'p', sizeof c.password);  // not even terminated
    memset(c.password_confirm, 'q', sizeof c.password_confirm);
    snprintf(c.auth_key, sizeof c.auth_key, "kept");
    wipe_device_config_password(&c);
    // One bound serves both arrays, so they must keep the same size.
    for (size_t i = 0; i < sizeof c.password; i++) {
        EXPECT_EQ(c.password[i], 0) << i;
        EXPECT_EQ(c.password_confirm[i], 0) << i;
    }
    // The neighbouring fields must come through: the key set above and the default host.
    EXPECT_STREQ(c.auth_key, "kept");
    EXPECT_STREQ(c.host, "192.168.1.1");
}

}  // namespace
