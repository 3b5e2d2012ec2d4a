// Device configuration files: defaults, the text-form parser and its
// messages, the enciphered form (round trip, wrong password, damage, short
// files), the replace-when-complete writer, and the outside check against
// files read and built with Debian's openssl and sha1sum.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/crypto.h"
#include "shell/device_config.h"
#include "shell/prng.h"
#include "tests/support/ui_recorder.h"

namespace {

// The script is called in two ways: "decrypt" with a file and a password, and "build" with a text
// file, a password, a salt in hex and the file to create.
const char outside_tool[] = TARVO_SOURCE_DIR "/shell/tests/lcf_outside.sh";

// Answers the prompt with the C string passed as context, so that pointer must be a valid string
// whenever this provider can be called. The 0 returned means a password was given.
int give_password(UiWindow, void *context, char *password, size_t size)
{
    snprintf(password, size, "%s", static_cast<const char *>(context));
    return 0;
}

// A nonzero result stands for Cancel; the password buffer is left untouched.
int cancel_password(UiWindow, void *, char *, size_t) { return 1; }

// Gives each test its own folder, an empty message list and a generator in a known state. The path
// to read and the generator are globals of the program, so the tests set them instead of passing
// them along.
class DeviceConfigTest : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X characters.
        char pattern[] = "/tmp/tarvo-config-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ui_records_clear();
        // A fixed generator state, so salts are known.
        uint8_t key[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe, 1, 2, 3, 4, 5, 6, 7, 8};
        // RoundTripAtEveryLimitWithAKnownSalt repeats this key to predict the salt, so a change
        // here must be made there too.
        prng_start(&prng_state, key, 1234567890, 4242);
    }

    void TearDown() override
    {
        prng_clear(&prng_state);
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }

    std::string path(const char *name) const { return dir + "/" + name; }

    void put_file(const std::string &file, const std::string &bytes) const
    {
        // Opening truncates, so a test may reuse one name for many contents. The stream closes
        // when the function returns, which puts all bytes in the file before the reader opens it.
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }

    std::string get_file(const std::string &file) const
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // Reads the bytes as t.lcf without a password provider, so it suits the plain form; an
    // enciphered file would end as a cancelled prompt.
    int read_text(const std::string &text, DeviceConfig *config)
    {
        put_file(path("t.lcf"), text);
        // The reader takes its path from this global, not from an argument, so it must be set
        // before each read of another file.
        snprintf(device_file_path, sizeof device_file_path, "%s", path("t.lcf").c_str());
        return read_device_config(nullptr, config);
    }

    int read_file(const std::string &file, DeviceConfig *config, const char *password)
    {
        snprintf(device_file_path, sizeof device_file_path, "%s", file.c_str());
        // The cast only fits the void pointer of the provider interface; give_password reads the
        // string and does not change it.
        return read_device_config(nullptr, config, give_password, const_cast<char *>(password));
    }

    // The texts in the order they were shown. Tests compare the whole list, so an extra message
    // fails them as surely as a missing one.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const UiRecord &r : ui_records())
            out.push_back(r.text);
        return out;
    }

    // Names of the entries directly in the test folder, with links and subfolders included and
    // nothing inside the subfolders. The order is whatever readdir gives, so tests that expect
    // more than one name sort the result first.
    std::vector<std::string> files() const
    {
        std::vector<std::string> out;
        DIR *d = opendir(dir.c_str());
        while (dirent *e = d ? readdir(d) : nullptr)
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
                out.push_back(e->d_name);
        if (d)
            closedir(d);
        return out;
    }
};

// Collects the command's standard output up to its end, then leaves the wait status in *status: 0
// for a clean exit, -1 when the command could not be started. Standard error is not captured.
// Arguments go through a shell, which is why callers put paths and passwords in single quotes.
std::string run_command(const std::string &command, int *status)
{
    FILE *p = popen(command.c_str(), "r");
    std::string out;
    char chunk[4096];
    size_t n;
    while (p && (n = fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, n);
    *status = p ? pclose(p) : -1;
    return out;
}

// Fills the text fields up to or near the longest value the tests expect to survive a save: 255
// for the host, 39 for names, communities and password, 33 for keys. One lost or extra byte in the
// writer or parser then shows up in a comparison.
void fill_to_the_limits(DeviceConfig *c)
{
    device_config_defaults(c);
    snprintf(c->host, sizeof c->host, "%s", std::string(255, 'h').c_str());
    c->snmp_version = 3;
    // Three characters with a space among them plus 36 more make 39. The space matters: it
    // survives only because communities are written between quotes.
    snprintf(c->get_community, sizeof c->get_community, "%s", ("g c" + std::string(36, 'g')).c_str());
    snprintf(c->set_community, sizeof c->set_community, "%s", std::string(39, 's').c_str());
    snprintf(c->security_username, sizeof c->security_username, "%s", std::string(39, 'u').c_str());
    snprintf(c->context_name, sizeof c->context_name, "%s", std::string(39, 'x').c_str());
    c->auth_protocol = 2;
    c->priv_protocol = 2;
    snprintf(c->auth_key, sizeof c->auth_key, "%s", std::string(33, 'a').c_str());
    snprintf(c->priv_key, sizeof c->priv_key, "%s", std::string(33, 'p').c_str());
    // 259 UTF-16 units with characters beyond ASCII, and spaces.
    std::string comment = "C:\\Kom M\xc3\xbcller\\\xe6\x97\xa5\\";
    comment += std::string(259 - 18, 'c');
    snprintf(c->comment_file, sizeof c->comment_file, "%s", comment.c_str());
    c->encrypted = 1;
    snprintf(c->password, sizeof c->password, "%s", std::string(39, 'w').c_str());
}

// Compares just the fields that the text form carries. The path, the encrypted flag and the
// passwords are left out, so a test that cares about them checks them itself.
void expect_same_record(const DeviceConfig &a, const DeviceConfig &b)
{
    EXPECT_STREQ(a.host, b.host);
    EXPECT_EQ(a.snmp_version, b.snmp_version);
    EXPECT_STREQ(a.get_community, b.get_community);
    EXPECT_STREQ(a.set_community, b.set_community);
    EXPECT_STREQ(a.security_username, b.security_username);
    EXPECT_STREQ(a.context_name, b.context_name);
    EXPECT_EQ(a.auth_protocol, b.auth_protocol);
    EXPECT_EQ(a.priv_protocol, b.priv_protocol);
    EXPECT_STREQ(a.auth_key, b.auth_key);
    EXPECT_STREQ(a.priv_key, b.priv_key);
    EXPECT_STREQ(a.comment_file, b.comment_file);
}

// The same words serve a wrong password, a damaged file and one too short to decipher, so the user
// cannot tell these apart. The %s takes the file path.
const char decrypt_failed[] = "**File Error\r\n\r\n\r\nUnable to decrypt file %s\r\n\r\nIncorrect password or corrupt file.";

// Builds an expected message from a format with exactly one %s, for the path. Formats that also
// carry a number, like the size message, are filled in by their own test.
std::string format_path(const char *format, const std::string &file)
{
    char text[2048];
    snprintf(text, sizeof text, format, file.c_str());
    return text;
}

TEST(DeviceConfigDefaults, EveryField)
{
    DeviceConfig c;
    // Fills the record with a nonzero pattern first, so a field that device_config_defaults
    // forgets keeps 0x77 bytes and fails its check instead of passing by luck.
    memset(&c, 0x77, sizeof c);
    device_config_defaults(&c);
    EXPECT_STREQ(c.file_path, "newdevice.lcf");
    EXPECT_STREQ(c.comment_file, "");
    EXPECT_STREQ(c.host, "192.168.1.1");
    // 0 is the stored value for version 1: the text "snmp 1" reads as 0, and 0 is written back as
    // "snmp 1".
    EXPECT_EQ(c.snmp_version, 0);
    EXPECT_STREQ(c.get_community, "public");
    EXPECT_STREQ(c.set_community, "public");
    EXPECT_STREQ(c.security_username, "");
    EXPECT_STREQ(c.context_name, "");
    EXPECT_EQ(c.auth_protocol, 0);
    EXPECT_EQ(c.priv_protocol, 0);
    EXPECT_STREQ(c.auth_key, "");
    EXPECT_STREQ(c.priv_key, "");
    EXPECT_EQ(c.encrypted, 0);
    EXPECT_STREQ(c.password, "");
    EXPECT_STREQ(c.password_confirm, "");
}

TEST_F(DeviceConfigTest, TextFormKeywordsCaseCommentsAndQuotes)
{
    DeviceConfig c;
    // One file holds many syntax cases: a commented keyword whose address must not win, keywords
    // and values in mixed case, both line endings, blank lines, an empty quoted value and a quote
    // that is never closed. None of them may raise a message.
    ASSERT_EQ(read_text("# hostname 9.9.9.9\n"
                        "HOSTNAME 10.1.2.3\r\n"
                        "Snmp 3\n"
                        "auth_protocol SHA\n"
                        "PRIV_PROTOCOL aes\n"
                        "get_community \"read me\"\n"
                        "set_community plain\n"
                        "security_username \"\"\n"
                        "context_name \"ctx\n"
                        "\n"
                        "   \n"
                        "auth_key pass phrase\n"
                        "priv_key privkey\n"
                        "comment_file \"C:\\My Files\\a.epc\"\n",
                        &c),
              0);
    EXPECT_TRUE(ui_records().empty());
    EXPECT_STREQ(c.file_path, path("t.lcf").c_str());
    EXPECT_STREQ(c.host, "10.1.2.3");
    EXPECT_EQ(c.snmp_version, 3);
    EXPECT_EQ(c.auth_protocol, 2);
    EXPECT_EQ(c.priv_protocol, 2);
    EXPECT_STREQ(c.get_community, "read me");
    EXPECT_STREQ(c.set_community, "public");  // unquoted: the default stays
    EXPECT_STREQ(c.security_username, "");
    // The closing quote is missing, so the value runs to the end of its line and no further.
    EXPECT_STREQ(c.context_name, "ctx");
    EXPECT_STREQ(c.auth_key, "pass");  // written unquoted, so cut at the space
    EXPECT_STREQ(c.priv_key, "privkey");
    EXPECT_STREQ(c.comment_file, "C:\\My Files\\a.epc");
    EXPECT_EQ(c.encrypted, 0);
}

TEST(DeviceConfigText, KeywordLinesInTheirOrder)
{
    DeviceConfig c;
    device_config_defaults(&c);
    char text[2048];
    size_t length = device_config_text(&c, text, sizeof text);
    // Fixes the exact output: the order of the lines, quotes around communities, names and the
    // comment path, and none around host and keys. An empty key still leaves the space after its
    // keyword.
    EXPECT_EQ(std::string(text, length), "hostname 192.168.1.1\n"
                                         "snmp 1\n"
                                         "auth_protocol none\n"
                                         "priv_protocol none\n"
                                         "get_community \"public\"\n"
                                         "set_community \"public\"\n"
                                         "security_username \"\"\n"
                                         "context_name \"\"\n"
                                         "auth_key \n"
                                         "priv_key \n"
                                         "comment_file \"\"\n");

    snprintf(c.host, sizeof c.host, "10.0.0.1");
    snprintf(c.set_community, sizeof c.set_community, "priv ate");
    snprintf(c.security_username, sizeof c.security_username, "u");
    snprintf(c.auth_key, sizeof c.auth_key, "ak");
    snprintf(c.priv_key, sizeof c.priv_key, "pk");
    snprintf(c.comment_file, sizeof c.comment_file, "C:\\x y.epc");
    // Only version 3 is written as 3; 0, 1, 2 and -1 all come out as 1. For the protocols just 1
    // and 2 have names, so values outside the range, such as 3, -1 or 7, become "none" and never
    // an unreadable line.
    struct Case {
        int version, auth, priv;
        const char *snmp, *auth_text, *priv_text;
    } cases[] = {
        {3, 2, 1, "3", "sha", "des"}, {0, 1, 2, "1", "md5", "aes"}, {1, 0, 0, "1", "none", "none"},
        {2, 3, 3, "1", "none", "none"}, {-1, -1, 7, "1", "none", "none"},
    };
    for (const Case &k : cases) {
        c.snmp_version = k.version;
        c.auth_protocol = k.auth;
        c.priv_protocol = k.priv;
        length = device_config_text(&c, text, sizeof text);
        // The returned length is the count of text bytes without a terminating NUL; a length one
        // too large would make the strings differ.
        EXPECT_EQ(std::string(text, length), std::string("hostname 10.0.0.1\nsnmp ") + k.snmp +
                                                 "\nauth_protocol " + k.auth_text + "\npriv_protocol " +
                                                 k.priv_text +
                                                 "\nget_community \"public\"\nset_community \"priv ate\"\n"
                                                 "security_username \"u\"\ncontext_name \"\"\nauth_key ak\n"
                                                 "priv_key pk\ncomment_file \"C:\\x y.epc\"\n")
            << k.version << " " << k.auth << " " << k.priv;
    }
}

// Stands in for a reader that opens the file but fails on the way. Its result 2 leads to "Error
// reading file", while a missing file gets "Unable to open file" in RefusedSizesAndMissingFile.
int failing_read(const char *, unsigned char *, size_t, size_t *, char *error_text, size_t error_size)
{
    snprintf(error_text, error_size, "Input/output error");
    return 2;
}

TEST_F(DeviceConfigTest, ReadErrorShowsTheSystemText)
{
    // The table of file functions is global, so it is put back straight after the read. The check
    // in between is an EXPECT, which does not leave the function, so the restore is always
    // reached.
    DeviceFileIo saved = device_file_io;
    device_file_io.read_file = failing_read;
    snprintf(device_file_path, sizeof device_file_path, "%s", path("e.lcf").c_str());
    DeviceConfig c;
    // The reader's own result is 1 even though the file function returned 2; callers see just
    // success or failure.
    EXPECT_EQ(read_device_config(nullptr, &c), 1);
    device_file_io = saved;
    EXPECT_EQ(texts(), std::vector<std::string>{format_path("!!Read Error\r\n\r\n\r\nError reading file %s\r\n\r\n"
                                                            "Input/output error",
                                                            path("e.lcf"))});
}

TEST_F(DeviceConfigTest, TextFormValueMessages)
{
    struct Case {
        const char *line;
        const char *message;
    } cases[] = {
        {"hostname\n", "Config File Error\r\n\r\n\r\n\r\nhostname keyword requires an IP address or hostname."},
        {"snmp 2\n", "Config File Error\r\n\r\n\r\n\r\nsnmp version, must be 1 or 3."},
        {"SNMP\n", "Config File Error\r\n\r\n\r\n\r\nSNMP keyword requires version [1 or 3]"},
        {"auth_protocol md4\n", "Config File Error\r\n\r\n\r\nauth_protocol md4\r\n\r\ninvalid protocol"},
        {"auth_protocol\n", "Config File Error\r\n\r\n\r\nauth_protocol keyword requires protocol\r\n\r\n[MD5 | SHA | None]"},
        {"priv_protocol 3des\n", "Config File Error\r\n\r\n\r\npriv_protocol 3des\r\n\r\n invalid protocol"},
        {"priv_protocol\n", "Config File Error\r\n\r\n\r\npriv_protocol keyword requires protocol\r\n\r\n [DES | AES | None]"},
        {"frobnicate 1\n", "Config File Error\r\n\r\n\r\n\r\nUnknown keyword frobnicate"},
    };
    for (const Case &k : cases) {
        ui_records_clear();
        DeviceConfig c;
        // A single bad line is reported and skipped, and the read as a whole still succeeds. That
        // is why the result is 0 here although a message was shown.
        EXPECT_EQ(read_text(k.line, &c), 0) << k.line;
        ASSERT_EQ(texts(), std::vector<std::string>{k.message}) << k.line;
        EXPECT_EQ(ui_records()[0].kind, "error_dialog");
    }
    DeviceConfig c;
    // The good counterparts, again in mixed case: version 1 is stored as 0, and md5 and DES both
    // as 1.
    ASSERT_EQ(read_text("snmp 1\nauth_protocol md5\npriv_protocol DES\n", &c), 0);
    EXPECT_EQ(c.snmp_version, 0);
    EXPECT_EQ(c.auth_protocol, 1);
    EXPECT_EQ(c.priv_protocol, 1);
}

// Bad lines are counted over the whole file. Up to four leave the read successful with the later
// good lines applied; the fifth ends it with result 1.
TEST_F(DeviceConfigTest, FourErrorsAreAcceptedTheFifthStops)
{
    DeviceConfig c;
    const std::string unknown = "bad1 x\nbad2 x\nbad3 x\nbad4 x\n";
    ASSERT_EQ(read_text(unknown + "hostname 10.0.0.4\n", &c), 0);
    EXPECT_EQ(ui_records().size(), 4u);
    EXPECT_STREQ(c.host, "10.0.0.4");

    ui_records_clear();
    ASSERT_EQ(read_text(unknown + "bad5 x\nbad6 x\nhostname 10.0.0.5\n", &c), 1);
    std::vector<std::string> shown = texts();
    // Six messages: one for each of the five bad lines, then the closing one. bad6 has none, which
    // shows that parsing stopped before it.
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[4], "Config File Error\r\n\r\n\r\n\r\nUnknown keyword bad5");
    EXPECT_EQ(shown[5], format_path("!!Config File Error\r\n\r\n\r\nError parsing file %s\r\n\r\nToo many errors "
                                    "parsing file.\r\n\r\nVerify correct file was selected.",
                                    path("t.lcf")));
    EXPECT_STRNE(c.host, "10.0.0.5");
}

TEST_F(DeviceConfigTest, RefusedSizesAndMissingFile)
{
    const char size_message[] = "!!Read Error\r\n\r\n\r\nError reading file %s\r\n\r\nFile size %d is invalid.\r\n\r\n"
                                "Verify correct file was selected.";
    // The reader never looks at more than 8095 bytes, and a full buffer counts as too large. So
    // 8095 is refused, and 9000 is refused too but reported as 8095, which is what the expected
    // text below computes.
    for (size_t size : {0u, 8095u, 9000u}) {
        ui_records_clear();
        DeviceConfig c;
        EXPECT_EQ(read_text(std::string(size, '#'), &c), 1);
        char expect[512];
        snprintf(expect, sizeof expect, size_message, path("t.lcf").c_str(), (int)(size > 8095 ? 8095 : size));
        EXPECT_EQ(texts(), std::vector<std::string>{expect});
    }
    ui_records_clear();
    DeviceConfig c;
    // The host line takes 18 bytes: 8 for the keyword, 1 space, 8 for the address, 1 newline. The
    // filler brings the file to 8094 bytes, the largest size accepted.
    std::string big = "hostname 10.9.9.9\n" + std::string(8094 - 18, '#');
    EXPECT_EQ(read_text(big, &c), 0);
    EXPECT_STREQ(c.host, "10.9.9.9");

    ui_records_clear();
    snprintf(device_file_path, sizeof device_file_path, "%s", path("missing.lcf").c_str());
    EXPECT_EQ(read_device_config(nullptr, &c), 1);
    EXPECT_EQ(texts(), std::vector<std::string>{format_path("**Read Error\r\n\r\n\r\nUnable to open file %s\r\n\r\n"
                                                            "No such file or directory",
                                                            path("missing.lcf"))});
}

TEST_F(DeviceConfigTest, CommentPathInTheWindowsCodePageBecomesUtf8)
{
    DeviceConfig c;
    // In Windows code page 1252 the bytes fc, 80 and 9f are u with umlaut, the euro sign and Y
    // with diaeresis. They become two, three and two bytes of UTF-8.
    ASSERT_EQ(read_text("comment_file \"C:\\M\xfcller\\\x80 \x9f.epc\"\n", &c), 0);
    EXPECT_STREQ(c.comment_file, "C:\\M\xc3\xbcller\\\xe2\x82\xac \xc5\xb8.epc");
    // A path that already is valid UTF-8 must stay as it is; converting it again would turn each
    // of its two bytes into a character of its own.
    ASSERT_EQ(read_text("comment_file C:\\M\xc3\xbcller.epc\n", &c), 0);
    EXPECT_STREQ(c.comment_file, "C:\\M\xc3\xbcller.epc");
    EXPECT_TRUE(ui_records().empty());
}

// A value too long for its field is refused whole, not cut, and the field keeps its default. The
// read goes on and returns 0, as with other bad lines.
TEST_F(DeviceConfigTest, OverlongValuesAreRefusedNeverOverflow)
{
    struct Case {
        std::string line;
        const char *keyword;
    } cases[] = {
        {"get_community \"" + std::string(40, 'g') + "\"\n", "get_community"},
        {"context_name \"" + std::string(700, 'x') + "\"\n", "context_name"},
        {"auth_key " + std::string(34, 'a') + "\n", "auth_key"},
        {"priv_key " + std::string(5000, 'p') + "\n", "priv_key"},
        {"hostname " + std::string(256, 'h') + "\n", "hostname"},
        {"comment_file \"" + std::string(781, 'c') + "\"\n", "comment_file"},
    };
    for (const Case &k : cases) {
        ui_records_clear();
        DeviceConfig c;
        EXPECT_EQ(read_text(k.line, &c), 0);
        std::string expect = std::string("Config File Error\r\n\r\n\r\n\r\n") + k.keyword + " value is too long.";
        ASSERT_GE(ui_records().size(), 1u) << k.keyword;
        EXPECT_EQ(ui_records()[0].text, expect);
        DeviceConfig d;
        device_config_defaults(&d);
        snprintf(d.file_path, sizeof d.file_path, "%s", c.file_path);
        // Comparing with a fresh default record shows that the refused value left no trace,
        // neither in its own field nor in another one.
        expect_same_record(c, d);
    }
    // At their limits they are taken whole.
    ui_records_clear();
    DeviceConfig c;
    EXPECT_EQ(read_text("get_community \"" + std::string(39, 'g') + "\"\nauth_key " + std::string(33, 'a') +
                            "\nhostname " + std::string(255, 'h') + "\ncomment_file \"" + std::string(780, 'c') +
                            "\"\n",
                        &c),
              0);
    EXPECT_TRUE(ui_records().empty());
    EXPECT_EQ(std::string(c.get_community), std::string(39, 'g'));
    EXPECT_EQ(std::string(c.auth_key), std::string(33, 'a'));
    EXPECT_EQ(std::string(c.host), std::string(255, 'h'));
    EXPECT_EQ(std::string(c.comment_file), std::string(780, 'c'));
}

TEST_F(DeviceConfigTest, RoundTripAtEveryLimitWithAKnownSalt)
{
    DeviceConfig written;
    fill_to_the_limits(&written);
    // Keeps the generator as SetUp left it. The prediction below must not use it up, or the writer
    // would draw a later block and the salts would differ.
    PrngState copy = prng_state;
    uint8_t salt[16];
    // Without this the new key would be set up in the schedule that the copy still points to, and
    // prng_clear would then destroy the state that is to be restored.
    prng_state.key_schedule = nullptr;  // a second schedule for the prediction
    prng_set_key(&prng_state, (const uint8_t[]){0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe, 1, 2, 3, 4, 5, 6, 7, 8}, 16);
    // The first block from a generator with the same key is the salt the writer is about to draw.
    prng_generate(&prng_state, salt);
    prng_clear(&prng_state);
    prng_state = copy;

    ASSERT_EQ(write_device_config(nullptr, path("full.lcf").c_str(), &written), 0);
    std::string bytes = get_file(path("full.lcf"));
    char text[2048];
    size_t length = device_config_text(&written, text, sizeof text);
    // The size is the text plus 72, rounded up to a multiple of 16. A text of 500 bytes gives 572,
    // hence 576. Since salt and digest take 36 of the 72, at least 36 spaces follow the text.
    EXPECT_EQ(bytes.size(), (length + 72 + 15) / 16 * 16);
    EXPECT_EQ(bytes.size() % 16, 0u);
    // The writer forces bit 7 of the first salt byte, because that bit tells the reader the file
    // is enciphered. The other 15 bytes are the generator's output unchanged.
    EXPECT_EQ((uint8_t)bytes[0], salt[0] | 0x80);
    EXPECT_EQ(memcmp(bytes.data() + 1, salt + 1, 15), 0);
    // Finding just the target shows that the writer's temporary file is gone.
    EXPECT_EQ(files(), std::vector<std::string>{"full.lcf"});

    DeviceConfig read;
    ASSERT_EQ(read_file(path("full.lcf"), &read, written.password), 0);
    EXPECT_TRUE(ui_records().empty());
    expect_same_record(read, written);
    EXPECT_EQ(read.encrypted, 1);
    // A successful read keeps the password in both password fields, so the record can be saved
    // again without a new prompt.
    EXPECT_STREQ(read.password, written.password);
    EXPECT_STREQ(read.password_confirm, written.password);
    EXPECT_STREQ(read.file_path, path("full.lcf").c_str());
}

TEST_F(DeviceConfigTest, UnterminatedFieldsAreWrittenBounded)
{
    DeviceConfig c;
    fill_to_the_limits(&c);
    // With no terminator the writer has to stop at the size of the field. It drops the last byte,
    // which should have been the NUL, so 39 characters of a community and 33 of a key come back.
    memset(c.get_community, 'g', sizeof c.get_community);  // no NUL: a caller's fault
    memset(c.auth_key, 'k', sizeof c.auth_key);
    ASSERT_EQ(write_device_config(nullptr, path("u.lcf").c_str(), &c), 0);
    DeviceConfig read;
    ASSERT_EQ(read_file(path("u.lcf"), &read, c.password), 0);
    EXPECT_EQ(std::string(read.get_community), std::string(39, 'g'));
    EXPECT_EQ(std::string(read.auth_key), std::string(33, 'k'));
    // The field written on the next line still holds its own value, so nothing spilled over from
    // the unterminated one.
    EXPECT_STREQ(read.set_community, c.set_community);
}

TEST_F(DeviceConfigTest, LengthIsTheNextBlockAtLeast72BytesPastTheText)
{
    DeviceConfig c;
    device_config_defaults(&c);
    // The record keeps encrypted at 0 from the defaults, yet the sizes below are those of the
    // enciphered form: the writer does not depend on that flag.
    snprintf(c.password, sizeof c.password, "pw");
    char text[2048];
    // The length of the text without its host value. Each host character adds one byte, so the
    // length is known before the text is built again.
    size_t base = device_config_text(&c, text, sizeof text) - strlen(c.host);
    // Twenty lengths in a row cover every remainder of a division by 16, including the one that
    // needs no rounding.
    for (size_t host = 1; host <= 20; host++) {
        snprintf(c.host, sizeof c.host, "%s", std::string(host, '7').c_str());
        size_t length = base + host;
        ASSERT_EQ(device_config_text(&c, text, sizeof text), length);
        ASSERT_EQ(write_device_config(nullptr, path("len.lcf").c_str(), &c), 0);
        size_t expect = length + 72;
        // The outer remainder turns 16 into 0 when the sum is already whole. A text of 200 bytes
        // gives 272, which stays; 201 gives 273, which becomes 288.
        expect += (16 - expect % 16) % 16;
        EXPECT_EQ(get_file(path("len.lcf")).size(), expect) << "text of " << length;
    }
}

TEST_F(DeviceConfigTest, WrongPasswordAndCancel)
{
    DeviceConfig c;
    fill_to_the_limits(&c);
    ASSERT_EQ(write_device_config(nullptr, path("w.lcf").c_str(), &c), 0);
    DeviceConfig read;
    EXPECT_EQ(read_file(path("w.lcf"), &read, "not the password"), 1);
    EXPECT_EQ(texts(), std::vector<std::string>{format_path(decrypt_failed, path("w.lcf"))});
    // After a failed read the record holds the defaults, so nothing from the undeciphered content
    // and no tried password is left in it.
    EXPECT_STREQ(read.host, "192.168.1.1");
    EXPECT_EQ(read.encrypted, 0);
    EXPECT_STREQ(read.password, "");

    ui_records_clear();
    snprintf(device_file_path, sizeof device_file_path, "%s", path("w.lcf").c_str());
    // Cancelling returns 1 like a failure but shows nothing, since the user already knows.
    EXPECT_EQ(read_device_config(nullptr, &read, cancel_password, nullptr), 1);
    EXPECT_EQ(read_device_config(nullptr, &read), 1);  // no provider plugged in: a cancelled prompt
    EXPECT_TRUE(ui_records().empty());

    // A read without a provider argument falls back on these two globals.
    device_password_provider = give_password;
    device_password_context = c.password;
    EXPECT_EQ(read_device_config(nullptr, &read), 0);
    // Both must be cleared again: the context points into the local record c, and a provider left
    // behind would answer prompts in later tests that count on there being none.
    device_password_provider = nullptr;
    device_password_context = nullptr;
    EXPECT_STREQ(read.host, c.host);
}

TEST_F(DeviceConfigTest, OneFlippedBitIsRefused)
{
    DeviceConfig c;
    fill_to_the_limits(&c);
    ASSERT_EQ(write_device_config(nullptr, path("f.lcf").c_str(), &c), 0);
    std::string good = get_file(path("f.lcf"));
    // The places cover each part of the file: 3 and 15 in the salt, 16, 20 and 35 in the digest,
    // 40 in the text, and the last byte in the padding. A change in the spaces at the end must be
    // refused too.
    for (size_t at : {size_t(3), size_t(15), size_t(16), size_t(20), size_t(35), size_t(40), good.size() - 1}) {
        std::string bad = good;
        // Flips bit 2 and leaves bit 7 alone, so the file is still taken for an enciphered one and
        // reaches the digest check.
        bad[at] ^= 0x04;
        put_file(path("f.lcf"), bad);
        ui_records_clear();
        DeviceConfig read;
        EXPECT_EQ(read_file(path("f.lcf"), &read, c.password), 1) << "byte " << at;
        EXPECT_EQ(texts(), std::vector<std::string>{format_path(decrypt_failed, path("f.lcf"))}) << "byte " << at;
        EXPECT_STREQ(read.host, "192.168.1.1");
    }
}

// Counts password prompts through the two counting providers below. It is shared by the tests, so
// each resets it before the read it wants to measure.
int prompts = 0;

// Leaves the answer to give_password, so the context must again be the password string.
int count_and_give_password(UiWindow owner, void *context, char *password, size_t size)
{
    prompts++;
    return give_password(owner, context, password, size);
}

int count_and_cancel(UiWindow owner, void *context, char *password, size_t size)
{
    prompts++;
    return cancel_password(owner, context, password, size);
}

TEST_F(DeviceConfigTest, ShortOrUnalignedEncipheredFilesAreRefused)
{
    // Sizes up to 35 do not even hold salt and digest, and 36 holds them without any text. 36, 37,
    // 47 and 63 are not whole blocks; 16 is one, but holds nothing but the salt.
    for (size_t size : {1u, 15u, 16u, 35u, 36u, 37u, 47u, 63u}) {
        std::string bytes(size, 'A');
        // Sets bit 7, which the filler 'A' lacks; without it the bytes would be parsed as plain
        // text and never prompt.
        bytes[0] = (char)0x80;
        put_file(path("s.lcf"), bytes);
        snprintf(device_file_path, sizeof device_file_path, "%s", path("s.lcf").c_str());
        // Any file whose first byte has bit 7 set asks for its password
        // first; only then is it refused, as a wrong password would be.
        ui_records_clear();
        prompts = 0;
        DeviceConfig read;
        EXPECT_EQ(read_device_config(nullptr, &read, count_and_give_password, const_cast<char *>("pw")), 1) << size;
        EXPECT_EQ(prompts, 1) << size;
        EXPECT_EQ(texts(), std::vector<std::string>{format_path(decrypt_failed, path("s.lcf"))}) << size;
        // Cancel at the prompt: result 1 and no message.
        ui_records_clear();
        prompts = 0;
        EXPECT_EQ(read_device_config(nullptr, &read, count_and_cancel, nullptr), 1) << size;
        EXPECT_EQ(prompts, 1) << size;
        EXPECT_TRUE(ui_records().empty()) << size;
    }
    // Whole blocks of noise decipher to nonsense and fail the digest.
    std::string noise(48, '\x5c');
    noise[0] = (char)0xff;
    put_file(path("s.lcf"), noise);
    ui_records_clear();
    DeviceConfig read;
    EXPECT_EQ(read_file(path("s.lcf"), &read, "pw"), 1);
    EXPECT_EQ(texts(), std::vector<std::string>{format_path(decrypt_failed, path("s.lcf"))});
    // An empty file is refused by size before anything else.
    put_file(path("s.lcf"), "");
    ui_records_clear();
    EXPECT_EQ(read_file(path("s.lcf"), &read, "pw"), 1);
    ASSERT_EQ(ui_records().size(), 1u);
    EXPECT_NE(ui_records()[0].text.find("File size 0 is invalid."), std::string::npos);
}

TEST_F(DeviceConfigTest, ByteOrderMarkedTextIsPlainEveryOtherHighFirstByteEnciphered)
{
    const std::string bom = "\xef\xbb\xbf";
    const std::string text = "hostname 10.7.7.7\r\nsnmp 3\r\nget_community \"r\xc3\xa9\"\r\n"
                             "comment_file \"C:\\Kom\\M\xc3\xbcller.epc\"\r\n";
    // An editor's UTF-8 text with its byte-order mark: no prompt, no message.
    put_file(path("m.lcf"), bom + text);
    prompts = 0;
    DeviceConfig c;
    // The text has letters beyond ASCII after the mark as well, so high bytes alone do not make a
    // marked file count as enciphered.
    ASSERT_EQ(read_file(path("m.lcf"), &c, "never asked"), 0);
    EXPECT_TRUE(ui_records().empty());
    EXPECT_STREQ(c.host, "10.7.7.7");
    EXPECT_EQ(c.snmp_version, 3);
    EXPECT_STREQ(c.get_community, "r\xc3\xa9");
    EXPECT_STREQ(c.comment_file, "C:\\Kom\\M\xc3\xbcller.epc");
    EXPECT_EQ(c.encrypted, 0);

    // The mark alone holds no text: refused like an empty file.
    put_file(path("m.lcf"), bom);
    ui_records_clear();
    EXPECT_EQ(read_file(path("m.lcf"), &c, "pw"), 1);
    ASSERT_EQ(ui_records().size(), 1u);
    // The reported size is that of the file, so it counts the three bytes of the mark.
    EXPECT_NE(ui_records()[0].text.find("File size 3 is invalid."), std::string::npos);

    // Anything else whose first byte has bit 7 set is taken for enciphered
    // and asks for the password: a mark followed by a control byte, half a
    // mark, a text that starts with a letter beyond ASCII.
    for (const std::string &bytes : {bom + "hostname 10.7.7.7\n\x01\n", bom + std::string("hostname\0", 9),
                                     std::string("\xef\xbbhostname 10.7.7.7\n"), std::string("\xc3\xa9 x\n")}) {
        // Each of the four misses one condition for marked plain text. The second is built with an
        // explicit length of 9, since its NUL would otherwise end the string and drop out of the
        // file.
        put_file(path("m.lcf"), bytes);
        ui_records_clear();
        prompts = 0;
        snprintf(device_file_path, sizeof device_file_path, "%s", path("m.lcf").c_str());
        // A password is given, so the refusal comes from the content and not from the prompt.
        EXPECT_EQ(read_device_config(nullptr, &c, count_and_give_password, const_cast<char *>("pw")), 1);
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(texts(), std::vector<std::string>{format_path(decrypt_failed, path("m.lcf"))});
    }

    // An enciphered file whose salt happens to begin with the mark's bytes
    // still asks for its password and reads.
    put_file(path("text"), "hostname 10.8.8.8\n");
    int status = 0;
    // The salt starts with ef bb bf, the three bytes of the mark. It also holds 11 hex, a control
    // byte, and the cases above show that a control byte after the mark is enough to count as
    // enciphered.
    std::string out = run_command(std::string("bash ") + outside_tool + " build '" + path("text") +
                                      "' 'marked salt' efbbbf3456789abcdef0112233445566 '" + path("e.lcf") + "'",
                                  &status);
    ASSERT_EQ(status, 0) << out;
    // Makes sure the tool really produced the awkward beginning; otherwise the rest would pass
    // without testing it.
    ASSERT_EQ(get_file(path("e.lcf")).substr(0, 3), bom);
    ui_records_clear();
    prompts = 0;
    snprintf(device_file_path, sizeof device_file_path, "%s", path("e.lcf").c_str());
    ASSERT_EQ(read_device_config(nullptr, &c, count_and_give_password, const_cast<char *>("marked salt")), 0);
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(ui_records().empty());
    EXPECT_STREQ(c.host, "10.8.8.8");
    EXPECT_EQ(c.encrypted, 1);
}

// Found by the fuzz target: an unquoted comment path with a double quote
// in it was taken, then saved between quotes and read back cut at the quote.
TEST_F(DeviceConfigTest, ACommentPathWithADoubleQuoteIsRefusedNotSavedCut)
{
    for (const char *line : {"comment_file C:\\a\"b.epc\n", "comment_file \xff\"\xff\n"}) {
        ui_records_clear();
        DeviceConfig c;
        // The host line in front shows that the refusal concerns the one value: the address is
        // kept and the read succeeds.
        EXPECT_EQ(read_text(std::string("hostname 10.1.1.1\n") + line, &c), 0) << line;
        EXPECT_EQ(texts(), std::vector<std::string>{"Config File Error\r\n\r\n\r\n\r\ncomment_file path cannot "
                                                    "contain a double quote."})
            << line;
        EXPECT_STREQ(c.comment_file, "");
        EXPECT_STREQ(c.host, "10.1.1.1");
    }
    // Quoted, the value ends at the second quote as it always did.
    DeviceConfig c;
    ui_records_clear();
    EXPECT_EQ(read_text("comment_file \"C:\\a\"b.epc\"\n", &c), 0);
    EXPECT_TRUE(ui_records().empty());
    // What follows the second quote on the line is dropped without a message.
    EXPECT_STREQ(c.comment_file, "C:\\a");
}

TEST_F(DeviceConfigTest, WriteReplacesWholeOrNotAtAll)
{
    DeviceConfig c;
    fill_to_the_limits(&c);
    put_file(path("r.lcf"), "old contents");
    ASSERT_EQ(write_device_config(nullptr, path("r.lcf").c_str(), &c), 0);
    EXPECT_NE(get_file(path("r.lcf")), "old contents");
    // The list has one name: the new file took the place of the old one and the temporary file is
    // gone.
    EXPECT_EQ(files(), std::vector<std::string>{"r.lcf"});

    // A target that cannot be replaced (a folder) fails after the temporary
    // file was written: nothing changes and nothing is left behind.
    ASSERT_EQ(mkdir(path("folder.lcf").c_str(), 0700), 0);
    ui_records_clear();
    EXPECT_EQ(write_device_config(nullptr, path("folder.lcf").c_str(), &c), 1);
    EXPECT_EQ(texts(), std::vector<std::string>{format_path("!!Write Error\r\n\r\n\r\nUnable to write file %s\r\n\r\n"
                                                            "Is a directory",
                                                            path("folder.lcf"))});
    // Sorted because readdir promises no order. A leftover temporary file would appear here as a
    // third name.
    std::vector<std::string> left = files();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"folder.lcf", "r.lcf"}));

    ui_records_clear();
    // Here the failure comes earlier, as there is no folder to hold a temporary file. The message
    // has the same form, with the system's reason in it.
    EXPECT_EQ(write_device_config(nullptr, path("no/such/dir.lcf").c_str(), &c), 1);
    EXPECT_EQ(texts(), std::vector<std::string>{format_path("!!Write Error\r\n\r\n\r\nUnable to write file %s\r\n\r\n"
                                                            "No such file or directory",
                                                            path("no/such/dir.lcf"))});
}

// Replacing a file by renaming would turn a link into a regular file. The writer has to follow the
// links first and replace the file at their end, whose new copy only its owner may read.
TEST_F(DeviceConfigTest, SaveWritesThroughSymbolicLinksAsAPrivateFile)
{
    DeviceConfig c;
    fill_to_the_limits(&c);
    ASSERT_EQ(mkdir(path("real").c_str(), 0700), 0);
    put_file(path("real/r.lcf"), "old contents");
    ASSERT_EQ(chmod(path("real/r.lcf").c_str(), 0644), 0);
    // A relative link, and an absolute link to that link.
    ASSERT_EQ(symlink("real/r.lcf", path("near.lcf").c_str()), 0);
    ASSERT_EQ(symlink(path("near.lcf").c_str(), path("far.lcf").c_str()), 0);
    // With an empty mask nothing is removed from the mode the writer asks for, so 0600 below must
    // be the writer's own choice.
    mode_t old_mask = umask(0);
    int written = write_device_config(nullptr, path("far.lcf").c_str(), &c);
    // Restored before the result is checked, because a failing ASSERT leaves the function at once
    // and would keep the empty mask for later tests.
    umask(old_mask);
    ASSERT_EQ(written, 0);
    EXPECT_TRUE(ui_records().empty());
    struct stat info;
    for (const char *link : {"near.lcf", "far.lcf"}) {
        // lstat looks at the link itself; stat would follow it and report the regular file behind
        // it.
        ASSERT_EQ(lstat(path(link).c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << link << " was replaced by a regular file";
    }
    ASSERT_EQ(stat(path("real/r.lcf").c_str(), &info), 0);
    // The old file had mode 0644, so this also shows that the permissions of the replaced file are
    // not carried over.
    EXPECT_EQ(info.st_mode & 07777, 0600u);  // credentials: the owner's only
    EXPECT_NE(get_file(path("real/r.lcf")), "old contents");
    std::vector<std::string> left = files();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"far.lcf", "near.lcf", "real"}));
    DeviceConfig read;
    ASSERT_EQ(read_file(path("near.lcf"), &read, c.password), 0);
    expect_same_record(c, read);

    // A dangling link names the file to create.
    ASSERT_EQ(symlink("real/new.lcf", path("dangling.lcf").c_str()), 0);
    // The target does not exist yet. The link must stay, and the new file must appear where it
    // points.
    ASSERT_EQ(write_device_config(nullptr, path("dangling.lcf").c_str(), &c), 0);
    ASSERT_EQ(lstat(path("dangling.lcf").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(stat(path("real/new.lcf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // A loop of links is an error, reported with the system's text.
    ASSERT_EQ(symlink("loop-b.lcf", path("loop-a.lcf").c_str()), 0);
    ASSERT_EQ(symlink("loop-a.lcf", path("loop-b.lcf").c_str()), 0);
    ui_records_clear();
    EXPECT_EQ(write_device_config(nullptr, path("loop-a.lcf").c_str(), &c), 1);
    EXPECT_EQ(texts(), std::vector<std::string>{format_path("!!Write Error\r\n\r\n\r\nUnable to write file %s\r\n\r\n"
                                                            "Too many levels of symbolic links",
                                                            path("loop-a.lcf"))});
}

// A process id that belongs to no running process: a child that has ended.
pid_t ended_process()
{
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    // Waiting also removes the child's entry from the process table. Until then its id would still
    // exist and the writer could take it for a running process.
    waitpid(child, &status, 0);
    return child;
}

TEST_F(DeviceConfigTest, ASaveKilledMidWriteLeavesTheFileAndTheNextSaveSweepsItsTemporary)
{
    DeviceConfig c;
    fill_to_the_limits(&c);
    put_file(path("k.lcf"), "old contents");
    // The child is killed by the file-size limit while it writes its
    // temporary file: no handler runs, as with any kill.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The signal would normally dump core; a limit of 0 prevents that.
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none);
        // Writing past 40 bytes raises SIGXFSZ, which ends the process by default. The enciphered
        // record is much larger, so the child dies with its temporary file partly written.
        struct rlimit small = {40, 40};
        setrlimit(RLIMIT_FSIZE, &small);
        write_device_config(nullptr, path("k.lcf").c_str(), &c);
        // Reached only if the limit did not strike. The child then ends normally and the
        // WIFSIGNALED check in the parent fails.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(get_file(path("k.lcf")), "old contents");
    std::vector<std::string> left = files();
    // The untouched target and one stray. Sorting puts "k.lcf" first, as it is the beginning of
    // the other name.
    ASSERT_EQ(left.size(), 2u);
    std::sort(left.begin(), left.end());
    std::string stray = left[1];
    // The name is the target's, then ".tarvo-", the id of the writing process and a suffix.
    // Searching backwards from position 0 finds a match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(stray.rfind("k.lcf.tarvo-" + std::to_string(child) + "-", 0), 0u) << stray;

    // More strays of our pattern, and look-alikes that are not ours or not stale.
    std::string dead = std::to_string(ended_process());
    std::string mine = std::to_string(getpid());
    // The parent is another process that is alive during the test, so its id marks a temporary
    // file that may still be in use.
    std::string running = std::to_string(getppid());
    // Two kinds are stale: files of a process that has ended, and files with the id of the saving
    // process itself.
    const std::vector<std::string> swept = {"k.lcf.tarvo-" + dead + "-aB3dE9", "k.lcf.tarvo-" + mine + "-zzzzzz"};
    // Each name misses one condition: the process still runs, the suffix is not six characters
    // long or has something after it, the process id is empty, or the file belongs to another
    // target.
    std::vector<std::string> kept = {
        "k.lcf.tarvo-" + running + "-aB3dE9",      // a save still running elsewhere
        "k.lcf.backup",      "k.lcf.tarvo-" + dead + "-abc",  "k.lcf.tarvo-" + dead + "-abcdef.keep",
        "k.lcf.tarvo--abcdef", "other.lcf.tarvo-" + dead + "-abcdef",
    };
    for (const std::string &name : swept)
        put_file(path(name.c_str()), "stray");
    for (const std::string &name : kept)
        put_file(path(name.c_str()), "keep");
    // A link of the pattern is not a temporary file of ours.
    std::string link = "k.lcf.tarvo-" + dead + "-LiNk00";
    // Its name fits the pattern and its process has ended, so only its being a link keeps it from
    // being swept.
    ASSERT_EQ(symlink("k.lcf", path(link.c_str()).c_str()), 0);
    kept.push_back(link);

    ASSERT_EQ(write_device_config(nullptr, path("k.lcf").c_str(), &c), 0);
    kept.push_back("k.lcf");
    std::sort(kept.begin(), kept.end());
    left = files();
    std::sort(left.begin(), left.end());
    // One comparison settles both directions: the child's stray and the swept names are gone, and
    // the others are still there.
    EXPECT_EQ(left, kept);
    DeviceConfig read;
    ASSERT_EQ(read_file(path("k.lcf"), &read, c.password), 0);
    expect_same_record(c, read);
}

TEST_F(DeviceConfigTest, OutsideToolsReadWhatTarvoWrote)
{
    DeviceConfig c;
    fill_to_the_limits(&c);
    // Replaces the long password with one that contains spaces, which reaches the script as one
    // argument thanks to the single quotes.
    snprintf(c.password, sizeof c.password, "Outside check 1");
    ASSERT_EQ(write_device_config(nullptr, path("o.lcf").c_str(), &c), 0);
    int status = 0;
    std::string plain = run_command(std::string("bash ") + outside_tool + " decrypt '" + path("o.lcf") +
                                        "' 'Outside check 1'",
                                    &status);
    ASSERT_EQ(status, 0) << plain;
    char text[2048];
    size_t length = device_config_text(&c, text, sizeof text);
    // The tool prints everything behind the first 36 bytes, which are 16 of salt and 20 of SHA-1
    // digest. That includes the padding, so the output is longer than the text.
    ASSERT_EQ(plain.size(), get_file(path("o.lcf")).size() - 36);
    EXPECT_EQ(plain.substr(0, length), std::string(text, length));
    // The rest must be spaces to the very end, since the padding is part of what is enciphered.
    EXPECT_EQ(plain.substr(length), std::string(plain.size() - length, ' '));
    EXPECT_EQ(plain.find('\r'), std::string::npos);

    // The wrong password fails the outside digest check as well.
    run_command(std::string("bash ") + outside_tool + " decrypt '" + path("o.lcf") + "' 'wrong' 2>/dev/null", &status);
    EXPECT_NE(status, 0);
}

TEST_F(DeviceConfigTest, TarvoReadsWhatOutsideToolsBuilt)
{
    const std::string text = "hostname 127.0.0.1\nsnmp 3\nauth_protocol md5\npriv_protocol des\n"
                             "get_community \"pub lic\"\nset_community \"priv\"\nsecurity_username \"user1\"\n"
                             "context_name \"\"\nauth_key authpass1\npriv_key privpass1\n"
                             "comment_file \"/tmp/x y.epc\"\n";
    put_file(path("text"), text);
    int status = 0;
    std::string out = run_command(std::string("bash ") + outside_tool + " build '" + path("text") +
                                      "' 'built outside' 8123456789abcdef0011223344556677 '" + path("b.lcf") + "'",
                                  &status);
    ASSERT_EQ(status, 0) << out;
    DeviceConfig c;
    ASSERT_EQ(read_file(path("b.lcf"), &c, "built outside"), 0);
    EXPECT_TRUE(ui_records().empty());
    EXPECT_STREQ(c.host, "127.0.0.1");
    EXPECT_EQ(c.snmp_version, 3);
    EXPECT_EQ(c.auth_protocol, 1);
    EXPECT_EQ(c.priv_protocol, 1);
    EXPECT_STREQ(c.get_community, "pub lic");
    EXPECT_STREQ(c.set_community, "priv");
    EXPECT_STREQ(c.security_username, "user1");
    EXPECT_STREQ(c.context_name, "");
    EXPECT_STREQ(c.auth_key, "authpass1");
    EXPECT_STREQ(c.priv_key, "privpass1");
    EXPECT_STREQ(c.comment_file, "/tmp/x y.epc");
    EXPECT_EQ(c.encrypted, 1);
    // The password came from the provider, not from the file; the record keeps it along with the
    // encrypted flag for the next save.
    EXPECT_STREQ(c.password, "built outside");
}

}
