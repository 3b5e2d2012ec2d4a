// load_settings / save_recent_files / save_settings over the in-memory
// store: defaults, round trips, the save order, the stored types and sizes,
// hostile values, and the renewed generator key.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/prng.h"
#include "shell/settings.h"

namespace {

// Runs the settings load and save functions against the in-memory store that the fixture installs
// in settings_store. Tests put values there either by saving or as raw bytes through put_raw,
// overwrite the globals with scribble, then load and compare, so that a field the load failed to
// set cannot pass by chance. stored goes the other way and reads back the type and bytes that a
// save left. One test replaces the store with one whose open fails and counts the writes.
struct Stored {
    bool present;
    unsigned type;
    std::vector<uint8_t> data;
};

Stored stored(const char *name)
{
    SettingsStore *s = settings_memory_store();
    std::vector<uint8_t> data(4096);
    // Goes in as the room in the buffer and comes back as the value's length, which the resize
    // below then applies.
    size_t size = data.size();
    unsigned type = 0;
    s->open(s->context, 0);
    int missing = s->get(s->context, name, 1, &type, data.data(), &size);
    s->close(s->context);
    // A missing value gives an empty vector, so callers can tell it from a stored one by present
    // as well as by size.
    data.resize(missing ? 0 : size);
    return {!missing, type, data};
}

// Writes the bytes exactly as given, past the save functions, so type, length and terminator can
// disagree with what a save would produce.
void put_raw(const char *name, unsigned type, const std::vector<uint8_t> &data)
{
    SettingsStore *s = settings_memory_store();
    s->open(s->context, 1);
    s->put(s->context, name, 0, type, data.data(), data.size());
    s->close(s->context);
}

// Builds UTF-16 little-endian text by adding a zero byte after each character, which is right for
// ASCII only. "AB" with its terminator becomes 41 00 42 00 00 00.
std::vector<uint8_t> wide(const std::string &ascii, bool terminated)
{
    std::vector<uint8_t> out;
    for (char c : ascii) {
        out.push_back((uint8_t)c);
        out.push_back(0);
    }
    if (terminated)
        out.insert(out.end(), {0, 0});
    return out;
}

// One byte per character, for the values that are not stored as wide text.
std::vector<uint8_t> narrow(const std::string &text, bool terminated)
{
    std::vector<uint8_t> out(text.begin(), text.end());
    if (terminated)
        out.push_back(0);
    return out;
}

// Lowest byte first: 19200 is 0x4B00 and becomes 00 4B 00 00.
std::vector<uint8_t> dword(uint32_t v) { return {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)}; }

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Argument 0 leaves a store without the settings key; tests that need the key present but
        // empty reset again with 1.
        settings_memory_reset(0);
        settings_store = settings_memory_store();
        uint8_t k[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        // Saving renews the stored generator key, so the generator has to be running. The fixed
        // key and time give every test the same starting inputs.
        prng_start(&prng_state, k, 1700000000, 12345);
    }
    void TearDown() override
    {
        // One test points this at a store on its own stack, which is gone by the time this runs,
        // so the pointer must not outlive the test.
        settings_store = nullptr;
        prng_clear(&prng_state);
    }
};

// Fills the globals with a non-zero pattern: a 32-bit number becomes 0x5a5a5a5a and the texts lose
// their terminators. Neither matches a default, so every field the load skips shows up.
void scribble()
{
    memset(&settings, 0x5a, sizeof settings);
    memset(device_file_path, 0x5a, sizeof device_file_path);
}

void expect_defaults()
{
    EXPECT_STREQ(device_file_path, "");
    EXPECT_STREQ(settings.recent_comment_file, "");
    EXPECT_EQ(settings.win_x, SETTINGS_DEFAULT_POSITION);
    EXPECT_EQ(settings.win_y, SETTINGS_DEFAULT_POSITION);
    EXPECT_EQ(settings.chassis_x, SETTINGS_DEFAULT_POSITION);
    EXPECT_EQ(settings.chassis_y, SETTINGS_DEFAULT_POSITION);
    EXPECT_EQ(settings.show_chassis, 0);
    EXPECT_EQ(settings.large_font, 0);
    EXPECT_STREQ(settings.com_name, "");
    EXPECT_EQ(settings.com_baud, 9600u);
    EXPECT_EQ(settings.caas_refresh_delay, 3u);
    // Without a stored salt the built-in key takes its place, so the salt is not left as zeros.
    EXPECT_EQ(memcmp(settings.prng_salt, prng_builtin_key, 16), 0);
    EXPECT_EQ(settings.ftc_mode, 0);
    EXPECT_STREQ(settings.ftc_root_dir, "");
    EXPECT_STREQ(settings.ftc_remote_host, "");
    EXPECT_STREQ(settings.ftc_sftp_username, "");
    EXPECT_STREQ(settings.ftc_sftp_password, "");
}

TEST_F(SettingsTest, NoKeyGivesEveryDefault)
{
    scribble();
    load_settings();
    expect_defaults();
    // With no store at all the load must still set every default and not use the null pointer.
    settings_store = nullptr;
    scribble();
    load_settings();
    expect_defaults();
}

TEST_F(SettingsTest, EmptyKeyGivesEveryDefault)
{
    // Here the key exists but holds no values, so the open succeeds and each single read misses.
    settings_memory_reset(1);
    scribble();
    load_settings();
    expect_defaults();
}

void fill_every_value()
{
    // The longest texts each variable holds, with characters beyond ASCII
    // in the wide ones.
    std::string path = "C:\\Tarvo\\M\xc3\xbcller\\\xe6\x97\xa5\xe6\x9c\xac\\\xf0\x9f\x98\x80";
    // The units are 3 for the drive, 6 for Tarvo, 7 for the name with the umlaut, 3 for the two
    // ideographs and 2 for the emoji's surrogate pair, separators included. The 238 added letters
    // make 259, which leaves one unit of 260 for the NUL.
    std::string device_path = path + std::string(259 - 21, 'd');  // path is 21 UTF-16 units
    snprintf(device_file_path, sizeof device_file_path, "%s", device_path.c_str());
    snprintf(settings.recent_comment_file, sizeof settings.recent_comment_file, "%s", (path + ".epc").c_str());
    // A negative number, to show that the sign survives storage as an unsigned DWORD.
    settings.chassis_x = -32000;
    settings.chassis_y = 77;
    settings.show_chassis = 1;
    settings.large_font = 1;
    snprintf(settings.com_name, sizeof settings.com_name, "%s", std::string(259, 'C').c_str());
    settings.com_baud = 115200;
    settings.caas_refresh_delay = 30;
    settings.ftc_mode = 4;
    snprintf(settings.ftc_root_dir, sizeof settings.ftc_root_dir, "%s", (path + "\\root").c_str());
    // 41 characters and the NUL make 42 bytes; the user name below makes 36 the same way.
    snprintf(settings.ftc_remote_host, sizeof settings.ftc_remote_host, "%s", std::string(41, 'h').c_str());
    snprintf(settings.ftc_sftp_username, sizeof settings.ftc_sftp_username, "%s", std::string(35, 'u').c_str());
    snprintf(settings.ftc_sftp_password, sizeof settings.ftc_sftp_password, "never");
}

TEST_F(SettingsTest, SaveThenLoadRoundTripsEveryValue)
{
    // Gives known values to the fields that fill_every_value leaves alone, such as the window
    // position and the salt.
    settings_defaults();
    fill_every_value();
    ASSERT_EQ(strlen(device_file_path), 266u);  // 259 UTF-16 units, 28 bytes of them for the first 21
    save_recent_files();
    WindowOrigin origin = {-5, 640};
    save_settings(&origin);
    // Copied after the save, not before, because save_settings also replaces the salt in memory
    // and the comparison below needs the new one.
    Settings saved = settings;
    std::string saved_path = device_file_path;

    scribble();
    load_settings();
    EXPECT_EQ(saved_path, device_file_path);
    EXPECT_STREQ(saved.recent_comment_file, settings.recent_comment_file);
    EXPECT_EQ(settings.win_x, -5);
    EXPECT_EQ(settings.win_y, 640);
    EXPECT_EQ(settings.chassis_x, -32000);
    EXPECT_EQ(settings.chassis_y, 77);
    EXPECT_EQ(settings.show_chassis, 1);
    EXPECT_EQ(settings.large_font, 1);
    EXPECT_STREQ(settings.com_name, saved.com_name);
    EXPECT_EQ(settings.com_baud, 115200u);
    EXPECT_EQ(settings.caas_refresh_delay, 30u);
    EXPECT_EQ(memcmp(settings.prng_salt, saved.prng_salt, 16), 0);
    EXPECT_NE(memcmp(settings.prng_salt, prng_builtin_key, 16), 0);
    EXPECT_EQ(settings.ftc_mode, 4);
    EXPECT_STREQ(settings.ftc_root_dir, saved.ftc_root_dir);
    EXPECT_STREQ(settings.ftc_remote_host, saved.ftc_remote_host);
    EXPECT_STREQ(settings.ftc_sftp_username, saved.ftc_sftp_username);
    EXPECT_STREQ(settings.ftc_sftp_password, "");
    EXPECT_FALSE(stored("SftpPassword").present);
}

TEST_F(SettingsTest, SaveOrderTypesAndSizes)
{
    settings_defaults();
    fill_every_value();
    save_recent_files();
    ASSERT_EQ(settings_memory_put_count(), 2u);
    EXPECT_STREQ(settings_memory_put_name(0), "RecentDeviceFile");
    EXPECT_STREQ(settings_memory_put_name(1), "RecentCommentFile");
    // Also drops the two writes recorded so far, so index 0 below is the first write of
    // save_settings.
    settings_memory_reset(1);
    WindowOrigin origin = {10, 20};
    save_settings(&origin);
    const char *order[] = {"WinX", "WinY", "ChassisX", "ChassisY", "ShowChassis", "ComName", "ComBaud", "LargeFont",
                           "CaasRefreshDelay", "PrngSalt", "FtcMode", "FtcRootDir", "FtcRemoteHost",
                           "FtcSftpUsername"};
    // The count is checked before the names, so an extra or missing write stops the test before
    // the loop indexes order.
    ASSERT_EQ(settings_memory_put_count(), sizeof order / sizeof order[0]);
    for (size_t i = 0; i < settings_memory_put_count(); i++)
        EXPECT_STREQ(settings_memory_put_name(i), order[i]);

    for (const char *name : {"WinX", "WinY", "ChassisX", "ChassisY", "ShowChassis", "ComBaud", "LargeFont",
                             "CaasRefreshDelay", "FtcMode"}) {
        Stored s = stored(name);
        EXPECT_EQ(s.type, (unsigned)SETTINGS_DWORD) << name;
        EXPECT_EQ(s.data.size(), 4u) << name;
    }
    EXPECT_EQ(stored("PrngSalt").type, (unsigned)SETTINGS_BINARY);
    EXPECT_EQ(stored("PrngSalt").data.size(), 16u);
    EXPECT_EQ(stored("ComName").type, (unsigned)SETTINGS_SZ);
    EXPECT_EQ(stored("ComName").data.size(), 260u);  // 259 characters and the NUL
    EXPECT_EQ(stored("FtcRemoteHost").data.size(), 42u);
    EXPECT_EQ(stored("FtcSftpUsername").data.size(), 36u);
    // The last two bytes must both be zero, since the terminator of wide text is a whole UTF-16
    // unit.
    std::vector<uint8_t> root = stored("FtcRootDir").data;
    ASSERT_GE(root.size(), 2u);
    EXPECT_EQ(root[root.size() - 1], 0);
    EXPECT_EQ(root[root.size() - 2], 0);
    EXPECT_EQ(stored("WinX").data, dword(10));
}

TEST_F(SettingsTest, FullWidePathIsStoredWithItsNulInFiveHundredTwentyBytes)
{
    settings_defaults();
    snprintf(device_file_path, sizeof device_file_path, "%s", std::string(259, 'p').c_str());
    save_recent_files();
    Stored s = stored("RecentDeviceFile");
    EXPECT_EQ(s.type, (unsigned)SETTINGS_SZ);
    // 259 characters of two bytes plus the two-byte NUL make 520.
    EXPECT_EQ(s.data, wide(std::string(259, 'p'), true));
    // Emptied so that the text compared below can only have come from the store.
    device_file_path[0] = 0;
    load_settings();
    EXPECT_EQ(std::string(device_file_path), std::string(259, 'p'));
}

TEST_F(SettingsTest, WindowPositionIsNotWrittenWithoutARectangle)
{
    settings_defaults();
    save_settings(nullptr);
    EXPECT_FALSE(stored("WinX").present);
    EXPECT_FALSE(stored("WinY").present);
    // A null origin skips only the main window's position; the chassis position comes from
    // settings and is still written.
    EXPECT_TRUE(stored("ChassisX").present);
}

TEST_F(SettingsTest, HostileValuesLeaveTheDefaults)
{
    // Each row breaks one rule on type, length or range. 260 wide characters without a NUL fill
    // all 520 bytes and leave no room to add one, while 261 with a NUL take 524. The FtcMode rows
    // lie outside 0 to 4, and 0xffffffff would read as -1 in a signed int, so a check of the upper
    // bound alone would let it through.
    struct Hostile {
        const char *name;
        unsigned type;
        std::vector<uint8_t> data;
    } cases[] = {
        {"RecentDeviceFile", SETTINGS_SZ, wide(std::string(260, 'x'), false)},  // fits, but no NUL
        {"RecentDeviceFile", SETTINGS_SZ, wide(std::string(261, 'x'), true)},   // too long
        {"RecentDeviceFile", SETTINGS_DWORD, dword(7)},
        {"RecentDeviceFile", SETTINGS_SZ, {'a', 0, 'b'}},                        // odd size
        {"RecentCommentFile", SETTINGS_BINARY, wide("c:\\x.epc", true)},
        {"FtcRootDir", SETTINGS_SZ, wide(std::string(300, 'r'), false)},
        {"WinX", SETTINGS_SZ, narrow("12", true)},
        {"WinY", SETTINGS_DWORD, {1, 2}},
        {"ChassisX", SETTINGS_DWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"ComBaud", SETTINGS_BINARY, dword(19200)},
        {"PrngSalt", SETTINGS_BINARY, {1, 2}},
        {"PrngSalt", SETTINGS_BINARY, std::vector<uint8_t>(17, 9)},
        {"PrngSalt", SETTINGS_SZ, std::vector<uint8_t>(16, 9)},
        {"ComName", SETTINGS_SZ, narrow(std::string(260, 'C'), false)},
        {"ComName", SETTINGS_SZ, narrow(std::string(300, 'C'), true)},
        {"FtcRemoteHost", SETTINGS_SZ, narrow(std::string(42, 'h'), false)},
        {"FtcSftpUsername", SETTINGS_DWORD, narrow("bob", true)},
        {"FtcMode", SETTINGS_DWORD, dword(0xffffffffu)},
        {"FtcMode", SETTINGS_DWORD, dword(5)},
        {"FtcMode", SETTINGS_DWORD, dword(7)},
    };
    for (const Hostile &c : cases) {
        // Reset for each row, so exactly one bad value is present and any field that differs from
        // its default is due to it.
        settings_memory_reset(1);
        put_raw(c.name, c.type, c.data);
        scribble();
        load_settings();
        SCOPED_TRACE(c.name);
        expect_defaults();
    }
}

TEST_F(SettingsTest, ShortUnterminatedTextsGetTheirNul)
{
    settings_memory_reset(1);
    // 518 bytes, one unit short of the limit, so the load can still add the NUL; one more
    // character is refused in the test above.
    put_raw("RecentDeviceFile", SETTINGS_SZ, wide(std::string(259, 'y'), false));
    put_raw("FtcRemoteHost", SETTINGS_SZ, narrow(std::string(41, 'h'), false));
    put_raw("ComName", SETTINGS_SZ, narrow("COM3", false));
    scribble();
    load_settings();
    EXPECT_EQ(std::string(device_file_path), std::string(259, 'y'));
    EXPECT_EQ(std::string(settings.ftc_remote_host), std::string(41, 'h'));
    EXPECT_STREQ(settings.com_name, "COM3");
}

TEST_F(SettingsTest, FtcModeInRangeIsKept)
{
    // Covers both ends of the accepted range; 5 is the first value that the hostile rows expect to
    // be refused.
    for (uint32_t mode = 0; mode <= 4; mode++) {
        settings_memory_reset(1);
        put_raw("FtcMode", SETTINGS_DWORD, dword(mode));
        load_settings();
        EXPECT_EQ(settings.ftc_mode, (int)mode);
    }
}

TEST_F(SettingsTest, EachSaveStoresADifferentGeneratorKey)
{
    settings_defaults();
    save_settings(nullptr);
    std::vector<uint8_t> first = stored("PrngSalt").data;
    save_settings(nullptr);
    std::vector<uint8_t> second = stored("PrngSalt").data;
    ASSERT_EQ(first.size(), 16u);
    EXPECT_NE(first, second);
    load_settings();
    // The load must return the key of the latest save, which replaced the first one.
    EXPECT_EQ(std::vector<uint8_t>(settings.prng_salt, settings.prng_salt + 16), second);
}

// Non-zero means failure, as with the store's get.
int refuse_open(void *, int) { return 1; }
int count_puts = 0;
// Reports success, so a caller that went on after the refused open would keep writing and every
// attempt would be counted.
int counting_put(void *, const char *, int, unsigned, const uint8_t *, size_t)
{
    count_puts++;
    return 0;
}

TEST_F(SettingsTest, NothingIsWrittenWhenTheKeyCannotBeCreated)
{
    SettingsStore *memory = settings_memory_store();
    // Only open and put are replaced; reading and closing stay those of the memory store.
    SettingsStore refusing = {nullptr, refuse_open, memory->get, counting_put, memory->close};
    settings_store = &refusing;
    settings_defaults();
    PrngState before = prng_state;
    uint8_t v[16];
    memcpy(v, prng_state.v, 16);
    WindowOrigin origin = {1, 2};
    save_recent_files();
    save_settings(&origin);
    EXPECT_EQ(count_puts, 0);
    // A refused save must not use up generator output or change the key: v, the key schedule and
    // the salt in memory all stay as they were before the two calls.
    EXPECT_EQ(memcmp(v, prng_state.v, 16), 0);
    EXPECT_EQ(memcmp(settings.prng_salt, prng_builtin_key, 16), 0);
    EXPECT_EQ(before.key_schedule, prng_state.key_schedule);
    // The same refusal on the reading side falls back to the defaults, as with a store that has no
    // key.
    load_settings();
    expect_defaults();
}

}
