// Endpoint comments: the trie's order and lookups, storing and its change
// flag, running out of memory, the comment file's exact bytes both ways,
// the loader's table, the save sequence (backup, failures, skip, and the
// failed-save-then-next-session sequence that must keep the data), the
// rewrite of the configuration file after Connect wiped its password, the
// dialog's rules and the row popup's decisions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/box.h"
#include "shell/comments.h"
#include "shell/csv_map.h"
#include "shell/device_config.h"
#include "shell/device_select.h"
#include "shell/path_list.h"
#include "shell/shell_state.h"
#include "shell/tests/map_fixture.h"
#include "tests/support/core_hooks_env.h"
#include "tests/support/ui_recorder.h"

// Stands in for the main window's function, as these tests have no menu bar to update. It has to
// stay outside the unnamed namespace: inside, it would have internal linkage and not be the
// function shell_state.h declares.
void update_store_activate_menu() {}

namespace {

// Bytes left out of the list stay 0. The list must not be longer than the key, since the copy has
// no bound of its own, and values above 255 lose their high bits in the cast.
EndpointKey key_of(std::initializer_list<int> bytes)
{
    EndpointKey k = {};
    int i = 0;
    for (int b : bytes)
        k.b[i++] = (uint8_t)b;
    return k;
}

// The arguments follow what tests vary most, not the order in the file: the comment comes before
// the second identifier. Fields not given are empty strings because the record starts zeroed, and
// texts too long for their field are cut.
EndpointComment record(const char *id1, const char *comment, int map_specific = 0, const char *id2 = "")
{
    EndpointComment r = {};
    r.map_specific = map_specific;
    snprintf(r.identifiers[0], sizeof r.identifiers[0], "%s", id1);
    snprintf(r.identifiers[1], sizeof r.identifiers[1], "%s", id2);
    snprintf(r.comment, sizeof r.comment, "%s", comment);
    return r;
}

// Gives a test an empty box and makes it current, because store_endpoint_comment and
// find_endpoint_comment work on current_box. Fixtures may be nested: each one puts back the box it
// found, and the reverse order of destruction unwinds them.
struct CommentBox {
    Box *box;
    Box *saved;
    CommentBox()
    {
        // Zeroed memory means a null trie and a clear modified flag. It is on the heap because
        // free_box releases it at the end.
        box = (Box *)calloc(1, sizeof(Box));
        saved = current_box;
        current_box = box;
        ui_records_clear();
    }
    ~CommentBox()
    {
        // Put back before the free, so current_box does not go on pointing at released memory. The
        // free uses the member, so it works even after a test has set current_box to something
        // else.
        current_box = saved;
        free_box(box);  // releases the trie through the comment store's hook
    }
};

// Callback for walk_comment_trie; context is the vector that receives the keys in the order of the
// walk. They become vectors of int so that they can be sorted and compared directly.
void collect(const EndpointKey &key, const EndpointComment &, void *context)
{
    ((std::vector<std::vector<int>> *)context)->push_back(std::vector<int>(key.b, key.b + ENDPOINT_KEY_SIZE));
}

TEST(comment_store, random_inserts_walk_in_ascending_key_order_and_lookups_miss_between_keys)
{
    CommentBox cb;
    std::vector<std::vector<int>> keys;
    // 3 x 3 x 3 = 27 keys that differ in the first, third and last byte, so the trie branches at
    // its top, in the middle and at its last level, with single-child levels between.
    for (int a : {3, 9, 200})
        for (int c : {1, 7, 40})
            for (int t : {0, 5, 31})
                keys.push_back({a, 12, c, 255, 100, 100, t});
    std::vector<std::vector<int>> shuffled = keys;
    // The fixed seed repeats the same insertion order, so a failure can be reproduced.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (auto &k : shuffled) {
        EndpointKey key;
        for (int i = 0; i < 7; ++i)
            key.b[i] = (uint8_t)k[i];
        ASSERT_EQ(0, store_endpoint_comment(key, record("x", "")));
    }
    std::vector<std::vector<int>> walked;
    walk_comment_trie((CommentNode *)cb.box->comment_trie, collect, &walked);
    // Vectors compare element by element from the front, which is the order the walk has to
    // produce.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, walked);
    EXPECT_NE(nullptr, find_endpoint_comment(key_of({9, 12, 7, 255, 100, 100, 5})));
    // smaller than, between and larger than the stored bytes, at several levels
    for (auto k : {key_of({2, 12, 7, 255, 100, 100, 5}), key_of({9, 12, 8, 255, 100, 100, 5}),
                   key_of({9, 12, 7, 255, 100, 100, 4}), key_of({9, 12, 7, 255, 100, 100, 32}),
                   key_of({201, 12, 7, 255, 100, 100, 5}), key_of({9, 13, 7, 255, 100, 100, 5})})
        EXPECT_EQ(nullptr, find_endpoint_comment(k));
    // Without a current box a lookup finds nothing, and a store reports success though there is
    // nowhere to put the record.
    current_box = nullptr;
    EXPECT_EQ(nullptr, find_endpoint_comment(key_of({9, 12, 7, 255, 100, 100, 5})));
    EXPECT_EQ(0, store_endpoint_comment(key_of({1, 1, 1, 1, 1, 1, 1}), record("a", "")));
    current_box = cb.box;
}

// The flag is cleared by hand between the steps, so that each store is judged by itself. It
// decides whether save_comment_file writes, so a repeated, identical store must not raise it.
TEST(comment_store, only_real_changes_set_the_modified_flag)
{
    CommentBox cb;
    EndpointKey k = key_of({5, 4, 1, 255, 255, 255, 3});
    store_endpoint_comment(k, record("CKT-1", "to HQ"));
    EXPECT_EQ(1, cb.box->comments_modified);
    cb.box->comments_modified = 0;
    store_endpoint_comment(k, record("CKT-1", "to HQ"));
    EXPECT_EQ(0, cb.box->comments_modified);
    // Only the map-specific mark differs from the stored record, and that alone counts as a
    // change.
    store_endpoint_comment(k, record("CKT-1", "to HQ", 1));
    EXPECT_EQ(1, cb.box->comments_modified);
    EXPECT_EQ(1, find_endpoint_comment(k)->map_specific);
    // an empty record stored anew is still a change of nothing
    cb.box->comments_modified = 0;
    store_endpoint_comment(key_of({6, 4, 1, 1, 1, 1, 1}), record("", ""));
    EXPECT_EQ(0, cb.box->comments_modified);
}

// Number of allocations that still succeed before failing_calloc gives null.
int fail_after;
// The counter is tested before it is lowered: with 2, two calls succeed and the third and later
// ones fail. It runs on below zero, so the failure lasts until the counter is set again.
void *failing_calloc(size_t n, size_t size) { return fail_after-- > 0 ? calloc(n, size) : nullptr; }

TEST(comment_store, out_of_memory_stores_nothing_and_leaves_the_trie_whole)
{
    CommentBox cb;
    store_endpoint_comment(key_of({5, 4, 1, 2, 3, 4, 5}), record("kept", ""));
    cb.box->comments_modified = 0;
    // five new nodes and a record: each of the six allocations may fail
    for (int n = 0; n < 6; ++n) {
        // The key shares its first two bytes with the stored one, so five levels are new. If a
        // failed round left nodes behind, a later one would need fewer than six allocations and
        // could succeed, which the expected 1 below would catch.
        fail_after = n;
        set_comment_allocator(failing_calloc);
        EXPECT_EQ(1, store_endpoint_comment(key_of({5, 4, 9, 2, 3, 4, 5}), record("new", ""))) << n;
        // Null brings back the normal allocator, so the failure is confined to the one store.
        set_comment_allocator(nullptr);
        EXPECT_EQ(nullptr, find_endpoint_comment(key_of({5, 4, 9, 2, 3, 4, 5})));
    }
    // A store that failed must not raise the flag either, or a later save would rewrite the file
    // for no change.
    EXPECT_EQ(0, cb.box->comments_modified);
    EXPECT_STREQ("kept", find_endpoint_comment(key_of({5, 4, 1, 2, 3, 4, 5}))->identifiers[0]);
}

TEST(comment_file, exact_bytes_and_a_round_trip_through_the_loader)
{
    CommentBox cb;
    // Stored before the keys that start with 5, yet expected after them in the file: lines follow
    // key order, not the order of entry.
    store_endpoint_comment(key_of({6, 4, 1, 255, 255, 255, 3}), record("", "comment, with comma"));
    // The first identifier has 18 characters, the most the loader keeps (see loader_table), so it
    // has to come back uncut.
    store_endpoint_comment(key_of({5, 4, 1, 255, 255, 255, 3}), record("EIGHTEEN-CHARS-ID!", "", 1, "m2"));
    store_endpoint_comment(key_of({5, 4, 1, 255, 255, 255, 2}), record("", ""));  // all empty: not written
    std::string text = comment_file_text(cb.box);
    // Fixes the format byte for byte: seven numbers, M or C for the map-specific mark, four
    // identifiers and the comment in quotes, CR LF line ends and one empty line at the end.
    EXPECT_EQ("5, 4, 1, 255, 255, 255, 3, M, \"EIGHTEEN-CHARS-ID!\", \"m2\", \"\", \"\", \"\"\r\n"
              "6, 4, 1, 255, 255, 255, 3, C, \"\", \"\", \"\", \"\", \"comment, with comma\"\r\n"
              "\r\n",
              text);
    EXPECT_NE(nullptr, find_endpoint_comment(key_of({5, 4, 1, 255, 255, 255, 2})));  // stays in memory

    // This second fixture becomes the current box until the test ends, so the checks below name
    // the box they mean.
    CommentBox other;
    load_comment_text(other.box, text.data(), text.size());
    // Loading fills the trie without counting as a change; otherwise opening a device would be
    // enough to make the next save write.
    EXPECT_EQ(0, other.box->comments_modified);
    EXPECT_EQ(text, comment_file_text(other.box));
    const EndpointComment *r = find_comment_in(other.box, key_of({6, 4, 1, 255, 255, 255, 3}));
    ASSERT_NE(nullptr, r);
    // The comma inside the quotes is text, not a field separator.
    EXPECT_STREQ("comment, with comma", r->comment);
}

TEST(comment_file, loader_table)
{
    struct Case {
        // One input line and what it must leave under key 1..7. A mark other than M counts as not
        // map-specific, a line starting with # is skipped, a 25-character identifier is cut to 18,
        // and fields without quotes load as empty though the record itself is stored.
        const char *line;
        int stored;
        int map_specific;
        const char *id1;
        const char *comment;
    } cases[] = {
        {"1, 2, 3, 4, 5, 6, 7, C, \"a\", \"\", \"\", \"\", \"c\"\n", 1, 0, "a", "c"},
        {"1, 2, 3, 4, 5, 6, 7, M, \"a\", \"\", \"\", \"\", \"c\"\r\n", 1, 1, "a", "c"},
        {"1, 2, 3, 4, 5, 6, 7, X, \"a\", \"\", \"\", \"\", \"c\"\n", 1, 0, "a", "c"},
        {"1, 2, 3, 4, 5, 6, 7, C, \"a\", \"\", \"\", \"\", \"c\"", 0, 0, "", ""},  // 12 fields: no line end
        {"#1, 2, 3, 4, 5, 6, 7, C, \"a\", \"\", \"\", \"\", \"c\"\n", 0, 0, "", ""},
        {"1, 2, 3, 4, 5, 6, 7, C, \"0123456789012345678901234\", \"\", \"\", \"\", \"c\"\n", 1, 0,
         "012345678901234567", "c"},
        {"1, 2, 3, 4, 5, 6, 7, C, a, \"\", \"\", \"\", c\n", 1, 0, "", ""},
    };
    for (const Case &c : cases) {
        // A new box for each case, so that a record from the previous line cannot answer the
        // lookup.
        CommentBox cb;
        load_comment_text(cb.box, c.line, strlen(c.line));
        const EndpointComment *r = find_endpoint_comment(key_of({1, 2, 3, 4, 5, 6, 7}));
        ASSERT_EQ(c.stored, r != nullptr) << c.line;
        if (!r)
            continue;
        EXPECT_EQ(c.map_specific, r->map_specific) << c.line;
        EXPECT_STREQ(c.id1, r->identifiers[0]) << c.line;
        EXPECT_STREQ(c.comment, r->comment) << c.line;
    }
    CommentBox cb;
    const char big[] = "300, 2, 3, 4, 5, 6, 7, C, \"a\", \"\", \"\", \"\", \"c\"\n";
    load_comment_text(cb.box, big, strlen(big));
    // 300 does not fit a key byte and keeps its low eight bits: 300 - 256 = 44.
    EXPECT_NE(nullptr, find_endpoint_comment(key_of({44, 2, 3, 4, 5, 6, 7})));
}

// --- save sequence with a fake file layer ---

std::map<std::string, std::string> &files()
{
    // Path to contents, shared by the tests in place of a disk; SaveFixture empties it. Being
    // local to the function, it is built at first use.
    static std::map<std::string, std::string> f;
    return f;
}
int fail_writes;  // replace_file fails while set
int fail_reads;   // read_file finds the file but cannot read it while set
// Result codes as the save code sees them: 0 read, 1 no such file, 2 there but unreadable. The
// last two must stay distinct, since a missing file may be created while an unreadable one must
// not be overwritten. While fail_reads is set, 2 is given even for a path that is not in the map.
int fake_read(const char *path, std::string *out, char *error_text, size_t size)
{
    if (fail_reads) {
        snprintf(error_text, size, "The network name is no longer available.");
        return 2;
    }
    auto it = files().find(path);
    if (it == files().end()) {
        snprintf(error_text, size, "missing");
        return 1;
    }
    *out = it->second;
    return 0;
}
// Fails before touching the map, so the old contents survive a failed write, which the tests rely
// on when they compare the file afterwards.
int fake_replace(const char *path, const std::string &data, char *error_text, size_t size)
{
    if (fail_writes) {
        snprintf(error_text, size, "Access is denied.");
        return 1;
    }
    files()[path] = data;
    return 0;
}
// Numbers of the dialogs shown, in order, so a test can check both which came and how often.
std::vector<std::string> dialogs;
// 1 makes fake_not_configured answer skip (0); with 0 it answers 1, and the save goes on to ask
// for a file.
int skip_answer = 0;
void fake_missing(UiWindow) { dialogs.push_back("207"); }
int fake_not_configured(UiWindow, int after_error)
{
    dialogs.push_back(after_error ? "206" : "205");
    return skip_answer ? 0 : 1;
}
const char *next_choice = "";
// Hands out next_choice once and then clears it, so a second request counts as cancelled (1).
int fake_choose(UiWindow, DeviceConfig *config)
{
    if (!next_choice[0])
        return 1;
    snprintf(config->comment_file, sizeof config->comment_file, "%s", next_choice);
    next_choice = "";
    return 0;
}

// Adds fake files and dialogs to CommentBox. The member initialisers keep the real hooks before
// the constructor body replaces them, and the destructor puts them back, so the members must stay
// initialised where they are declared.
struct SaveFixture : CommentBox {
    CommentFileOps saved_ops = comment_file_ops;
    CommentUi saved_ui = comment_ui;
    DeviceConfig config;
    SaveFixture()
    {
        files().clear();
        dialogs.clear();
        fail_writes = 0;
        fail_reads = 0;
        skip_answer = 0;
        comment_file_ops = {fake_read, fake_replace};
        comment_ui = {fake_missing, fake_not_configured, fake_choose};
        device_config_defaults(&config);
        // With no device file open, choosing a comment file has no configuration to rewrite.
        device_file_path[0] = 0;
    }
    ~SaveFixture()
    {
        comment_file_ops = saved_ops;
        comment_ui = saved_ui;
    }
};

TEST(comment_save, the_old_file_becomes_the_backup_only_after_the_new_one_is_written)
{
    SaveFixture f;
    snprintf(f.config.comment_file, sizeof f.config.comment_file, "c.epc");
    files()["c.epc"] = "old\r\n";
    files()["c.epc~"] = "older\r\n";
    store_endpoint_comment(key_of({1, 2, 3, 4, 5, 6, 7}), record("id", ""));
    EXPECT_EQ(0, save_comment_file(nullptr, &f.config));
    EXPECT_EQ("1, 2, 3, 4, 5, 6, 7, C, \"id\", \"\", \"\", \"\", \"\"\r\n\r\n", files()["c.epc"]);
    EXPECT_EQ("old\r\n", files()["c.epc~"]);
    // The caller is left to clear it; the test does so by hand before the second save.
    EXPECT_EQ(1, f.box->comments_modified);  // a successful save leaves the flag
    // nothing modified: nothing written
    f.box->comments_modified = 0;
    // Emptied so that a write of any kind in the second save would show.
    files().clear();
    EXPECT_EQ(0, save_comment_file(nullptr, &f.config));
    EXPECT_TRUE(files().empty());
}

TEST(comment_save, a_failed_write_then_skip_then_the_next_session_keeps_the_data)
{
    std::string before = "9, 9, 9, 9, 9, 9, 9, C, \"precious\", \"\", \"\", \"\", \"\"\r\n\r\n";
    {
        SaveFixture f;
        snprintf(f.config.comment_file, sizeof f.config.comment_file, "c.epc");
        files()["c.epc"] = before;
        files()["c.epc~"] = "older\r\n";
        store_endpoint_comment(key_of({1, 2, 3, 4, 5, 6, 7}), record("id", ""));
        // The write fails and the user then skips: the save gives 1, one error notice and dialog
        // 206, and both the file and its backup stay as they were.
        fail_writes = 1;
        skip_answer = 1;
        EXPECT_EQ(1, save_comment_file(nullptr, &f.config));
        EXPECT_EQ(std::vector<std::string>{"206"}, dialogs);
        ASSERT_EQ(1u, ui_records().size());
        EXPECT_EQ("!!Error\r\n\r\n\r\nUnable to create Endpoint Comment File:\r\nc.epc\r\n\r\nAccess is denied.",
                  ui_records()[0].text);
        // Skipping drops the path from the configuration in memory, which is why the retry further
        // down sets it again.
        EXPECT_STREQ("", f.config.comment_file);
        // The unsaved change is still marked, so a later save will try again.
        EXPECT_EQ(1, f.box->comments_modified);
        EXPECT_EQ(before, files()["c.epc"]);
        EXPECT_EQ("older\r\n", files()["c.epc~"]);

        // the next session loads the file and saves a change
        auto kept = files();
        SaveFixture g;
        // The constructor of g has just emptied the map, so the contents copied beforehand are put
        // back to play the disk that outlives a session.
        files() = kept;
        snprintf(g.config.comment_file, sizeof g.config.comment_file, "c.epc");
        load_comment_file(nullptr, &g.config);
        EXPECT_TRUE(dialogs.empty());
        // The old record is now in memory, so what a later save writes contains it.
        ASSERT_NE(nullptr, find_endpoint_comment(key_of({9, 9, 9, 9, 9, 9, 9})));
        store_endpoint_comment(key_of({1, 2, 3, 4, 5, 6, 7}), record("id", ""));
        fail_writes = 1;
        skip_answer = 1;
        save_comment_file(nullptr, &g.config);
        EXPECT_EQ(before, files()["c.epc"]);
        fail_writes = 0;
        snprintf(g.config.comment_file, sizeof g.config.comment_file, "c.epc");
        EXPECT_EQ(0, save_comment_file(nullptr, &g.config));
        // Of the two failed saves neither touched the backup; the successful one moves the
        // original contents there.
        EXPECT_EQ(before, files()["c.epc~"]);
        EXPECT_NE(std::string::npos, files()["c.epc"].find("precious"));
        EXPECT_NE(std::string::npos, files()["c.epc"].find("\"id\""));
    }
}

// The box did not load this file, so writing it would lose the record in it. The save reads the
// file before replacing it, and a read error stops it there, with no backup made either.
TEST(comment_save, a_file_that_is_there_but_cannot_be_read_is_not_replaced)
{
    SaveFixture f;
    snprintf(f.config.comment_file, sizeof f.config.comment_file, "c.epc");
    files()["c.epc"] = "9, 9, 9, 9, 9, 9, 9, C, \"theirs\", \"\", \"\", \"\", \"\"\r\n\r\n";
    store_endpoint_comment(key_of({1, 2, 3, 4, 5, 6, 7}), record("id", ""));
    fail_reads = 1;
    skip_answer = 1;
    EXPECT_EQ(1, save_comment_file(nullptr, &f.config));
    EXPECT_EQ(std::vector<std::string>{"206"}, dialogs);
    ASSERT_EQ(1u, ui_records().size()) << ui_messages();
    EXPECT_EQ("!!Error\r\n\r\n\r\nError reading Endpoint Comment File:\r\nc.epc\r\n\r\nThe network name is no "
              "longer available.",
              ui_records()[0].text);
    EXPECT_EQ("9, 9, 9, 9, 9, 9, 9, C, \"theirs\", \"\", \"\", \"\", \"\"\r\n\r\n", files()["c.epc"]);
    EXPECT_EQ(0u, files().count("c.epc~"));
}

TEST(comment_save, no_file_configured_asks_and_skip_writes_nothing)
{
    SaveFixture f;
    store_endpoint_comment(key_of({1, 2, 3, 4, 5, 6, 7}), record("id", ""));
    skip_answer = 1;
    // Nothing was saved, which the result 1 and the flag checked below both keep visible to the
    // caller.
    EXPECT_EQ(1, save_comment_file(nullptr, &f.config));
    EXPECT_EQ(std::vector<std::string>{"205"}, dialogs);
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(1, f.box->comments_modified);
    // choosing a file writes it (no device file here: nothing to rewrite)
    skip_answer = 0;
    dialogs.clear();
    next_choice = "new.epc";
    EXPECT_EQ(0, save_comment_file(nullptr, &f.config));
    EXPECT_EQ(std::vector<std::string>{"205"}, dialogs);
    EXPECT_EQ(1u, files().count("new.epc"));
    // There was no earlier file under this name, so there is nothing to back up.
    EXPECT_EQ(0u, files().count("new.epc~"));
}

TEST(comment_load, missing_file_shows_207_and_an_empty_path_loads_nothing)
{
    SaveFixture f;
    load_comment_file(nullptr, &f.config);
    // No path means no comment file is wanted, and that is not reported; 207 is kept for a path
    // whose file is missing.
    EXPECT_TRUE(dialogs.empty());
    snprintf(f.config.comment_file, sizeof f.config.comment_file, "gone.epc");
    load_comment_file(nullptr, &f.config);
    EXPECT_EQ(std::vector<std::string>{"207"}, dialogs);
}

// --- configuration rewrite after Connect ---

const char *typed_passwords[4];
// Next entry to type; tests set it to 0 whenever they fill typed_passwords anew.
int typed_index;
// Plays a user from the typed_passwords script. A null entry cancels the prompt, and the index
// stays on it, so further prompts are cancelled as well.
int typed_provider(UiWindow, void *, char *password, size_t size)
{
    const char *p = typed_passwords[typed_index];
    if (!p)
        return 1;
    ++typed_index;
    snprintf(password, size, "%s", p);
    return 0;
}

TEST(comment_config_rewrite, asks_for_the_password_and_never_re_enciphers_under_another)
{
    CommentBox cb;
    // A writable array, because mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/tarvo_comments_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    std::string path = std::string(dir) + "/dev.lcf";
    DeviceConfig config;
    device_config_defaults(&config);
    snprintf(config.host, sizeof config.host, "10.0.0.9");
    snprintf(config.password, sizeof config.password, "Right#Pass1");
    config.encrypted = 1;
    ASSERT_EQ(0, write_device_config(nullptr, path.c_str(), &config));
    snprintf(device_file_path, sizeof device_file_path, "%s", path.c_str());
    wipe_device_config_password(&config);  // as after Connect
    snprintf(config.comment_file, sizeof config.comment_file, "%s/new.epc", dir);

    DevicePasswordProvider saved = device_password_provider;
    device_password_provider = typed_provider;
    // a wrong password is refused by the existing file, then the prompt is cancelled
    typed_passwords[0] = "Wrong#Pass1";
    // The null entry stays for the rest of the test, so wherever the first password is refused the
    // next prompt is cancelled and the call ends with 1.
    typed_passwords[1] = nullptr;
    typed_index = 0;
    // Accepting the wrong password would encrypt the file under it and lock out the user who knows
    // the right one.
    EXPECT_EQ(1, rewrite_config_for_comment_file(nullptr, &config));
    // the right one rewrites it under that same password
    typed_passwords[0] = "Right#Pass1";
    typed_index = 0;
    ui_records_clear();
    EXPECT_EQ(0, rewrite_config_for_comment_file(nullptr, &config)) << ui_messages();
    EXPECT_STREQ("", config.password);  // wiped again

    DeviceConfig back;
    typed_passwords[0] = "Right#Pass1";
    typed_index = 0;
    // The password was wiped from memory, so reading the file back has to ask for it again.
    ASSERT_EQ(0, read_device_config(nullptr, &back)) << ui_messages();
    EXPECT_STREQ(config.comment_file, back.comment_file);
    EXPECT_STREQ("10.0.0.9", back.host);
    EXPECT_EQ(1, back.encrypted);
    typed_passwords[0] = "Wrong#Pass1";
    typed_index = 0;
    // The first prompt is refused and the second cancelled. Success here would mean that the
    // rewrite had changed the password of the file.
    EXPECT_EQ(1, read_device_config(nullptr, &back));  // still its own password, not the refused one
    device_password_provider = saved;
    device_file_path[0] = 0;
    std::string cmd = std::string("rm -rf ") + dir;
    ASSERT_EQ(0, system(cmd.c_str()));
}

// Binary mode keeps CR LF as it is on disk. The marker text tells a missing file from an empty
// one, which gives an empty string.
std::string read_whole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns void because ASSERT_NE needs it to. A failure ends this helper only; the calling test
// goes on.
void write_whole(const std::string &path, const std::string &data)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
}

// A scratch directory that is removed with its contents. An empty dir records that it could not be
// made, and the destructor then runs no command.
struct TempDir {
    char dir[64];
    TempDir()
    {
        snprintf(dir, sizeof dir, "/tmp/tarvo_comments_XXXXXX");
        if (!mkdtemp(dir))
            dir[0] = 0;
    }
    ~TempDir()
    {
        std::string cmd = std::string("rm -rf ") + dir;
        if (dir[0] && system(cmd.c_str()) != 0)
            ADD_FAILURE() << cmd;
    }
    std::string operator/(const char *name) const { return std::string(dir) + "/" + name; }
};

int prompts;
// Answers rather than cancels, so an unwanted prompt does not stop the rewrite; the count in
// prompts is what gives it away.
int counting_provider(UiWindow, void *, char *password, size_t size)
{
    ++prompts;
    snprintf(password, size, "abc");  // what a user typed at a prompt that should not have come
    return 0;
}

TEST(comment_config_rewrite, a_plain_file_stays_plain_and_only_its_comment_file_line_changes)
{
    struct Case {
        const char *name;
        const char *before;
        // A format string for snprintf, so a literal percent sign would have to be doubled. The
        // byte-order mark stands in a literal of its own because a hex escape runs on over hex
        // digits and would swallow the c of comment_file.
        const char *after;  // %s: the new comment file
    } cases[] = {
        {"LF, a note and a comment_file line in capitals",
         "# lab shelf 3\nhostname 10.0.0.9\nsnmp 1\nCOMMENT_FILE \"C:\\old dir\\old.epc\"\nget_community \"pub lic\"\n",
         "# lab shelf 3\nhostname 10.0.0.9\nsnmp 1\ncomment_file \"%s\"\nget_community \"pub lic\"\n"},
        {"CR LF without a comment_file line and without a last line end", "hostname 10.0.0.9\r\nsnmp 1",
         "hostname 10.0.0.9\r\nsnmp 1\r\ncomment_file \"%s\"\r\n"},
        {"byte-order mark, the comment_file line first", "\xef\xbb\xbf  comment_file \"a.epc\"\r\nhostname h1\r\n",
         "\xef\xbb\xbf" "comment_file \"%s\"\r\nhostname h1\r\n"},
    };
    CommentBox cb;
    TempDir dir;
    std::string path = dir / "dev.lcf";
    // The space in the name checks that the path is quoted when written and read back whole.
    std::string comment_path = dir / "new notes.epc";
    DevicePasswordProvider saved = device_password_provider;
    device_password_provider = counting_provider;
    for (const Case &c : cases) {
        write_whole(path, c.before);
        snprintf(device_file_path, sizeof device_file_path, "%s", path.c_str());
        DeviceConfig config;
        device_config_defaults(&config);
        snprintf(config.comment_file, sizeof config.comment_file, "%s", comment_path.c_str());
        prompts = 0;
        ui_records_clear();
        EXPECT_EQ(0, rewrite_config_for_comment_file(nullptr, &config)) << c.name << ui_messages();
        EXPECT_EQ(0, prompts) << c.name;
        char expected[512];
        snprintf(expected, sizeof expected, c.after, comment_path.c_str());
        // The whole file is compared: notes, other lines, line-end style and byte-order mark stay.
        // An existing comment_file line is replaced where it stands, losing its indent and
        // capitals; a missing one is appended, after a line end if the last line lacked it.
        EXPECT_EQ(std::string(expected), read_whole(path)) << c.name;
        DeviceConfig back;
        EXPECT_EQ(0, read_device_config(nullptr, &back)) << c.name << ui_messages();
        EXPECT_EQ(0, back.encrypted) << c.name;
        EXPECT_STREQ(comment_path.c_str(), back.comment_file) << c.name;
        EXPECT_EQ(0, prompts) << c.name;
    }
    device_password_provider = saved;
    device_file_path[0] = 0;
}

TEST(comment_config_rewrite, specify_comment_file_at_a_save_keeps_a_plain_device_file_plain)
{
    SaveFixture f;
    // Only the file layer goes back to the real one; the dialogs remain the fakes, so next_choice
    // still answers the file chooser.
    comment_file_ops = f.saved_ops;  // real files
    TempDir dir;
    std::string path = dir / "dev.lcf";
    const char before[] = "hostname 10.0.0.9\nsnmp 1\nget_community \"public\"\nset_community \"private\"\n";
    write_whole(path, before);
    snprintf(device_file_path, sizeof device_file_path, "%s", path.c_str());
    std::string comment_path = dir / "dev.epc";
    // Points into comment_path, which must therefore live until the save has used it.
    next_choice = comment_path.c_str();
    DevicePasswordProvider saved = device_password_provider;
    device_password_provider = counting_provider;
    prompts = 0;
    store_endpoint_comment(key_of({1, 2, 3, 4, 5, 6, 7}), record("id", ""));
    // One call runs the whole chain: no path gives dialog 205, the chosen path goes into the
    // device file, and then the comments are written there.
    EXPECT_EQ(0, save_comment_file(nullptr, &f.config)) << ui_messages();
    EXPECT_EQ(std::vector<std::string>{"205"}, dialogs);
    EXPECT_EQ(0, prompts);
    EXPECT_EQ(std::string(before) + "comment_file \"" + comment_path + "\"\n", read_whole(path));
    EXPECT_EQ("1, 2, 3, 4, 5, 6, 7, C, \"id\", \"\", \"\", \"\", \"\"\r\n\r\n", read_whole(comment_path));
    device_password_provider = saved;
    device_file_path[0] = 0;
}

// --- one comment file, two writers ---

struct Instance {
    // One running program: its own box and configuration on a shared path. load, set and save make
    // this box current first, so two instances can take turns within one test.
    Box *box = (Box *)calloc(1, sizeof(Box));
    DeviceConfig config;
    explicit Instance(const std::string &path)
    {
        device_config_defaults(&config);
        snprintf(config.comment_file, sizeof config.comment_file, "%s", path.c_str());
    }
    ~Instance() { free_box(box); }
    void load()
    {
        current_box = box;
        load_comment_file(nullptr, &config);
    }
    void set(std::initializer_list<int> key, const char *id, const char *comment = "")
    {
        current_box = box;
        ASSERT_EQ(0, store_endpoint_comment(key_of(key), record(id, comment)));
    }
    int save()
    {
        current_box = box;
        return save_comment_file(nullptr, &config);
    }
    std::string id_of(std::initializer_list<int> key)
    {
        const EndpointComment *r = find_comment_in(box, key_of(key));
        return r ? r->identifiers[0] : "<none>";
    }
};

// One line as comment_file_text writes it, for keys that differ in the last byte only, so sorting
// by that number gives the file's order.
std::string row(int last, const char *id)
{
    return "1, 4, 1, 255, 255, 255, " + std::to_string(last) + ", C, \"" + id + "\", \"\", \"\", \"\", \"\"\r\n";
}

struct RealFileFixture : SaveFixture {
    TempDir dir;
    // Built from dir and so declared after it, as members are initialised in order of declaration.
    std::string path = dir / "shelf.epc";
    // This is the fixture's own box, already current when the member is set. Instances declared
    // later in a test are destroyed first and leave current_box on a freed box; the destructor
    // brings it back here.
    Box *saved_current = current_box;
    RealFileFixture() { comment_file_ops = saved_ops; }
    ~RealFileFixture() { current_box = saved_current; }
};

// Counts the notices that contain this text; the comparison adds 1 for a hit and 0 otherwise.
// Other notices are not counted, so tests that want no further message also check the size of
// ui_records.
int merge_notices()
{
    int n = 0;
    for (const UiRecord &r : ui_records())
        n += r.text.find("was changed by another program since Tarvo read it") != std::string::npos;
    return n;
}

TEST(comment_save, two_instances_on_one_comment_file_keep_each_others_records)
{
    RealFileFixture f;
    write_whole(f.path, row(1, "a") + row(2, "b") + row(3, "c") + "\r\n");
    // Both start from the same three rows, so what either one changed can later be told from what
    // the other wrote.
    Instance a(f.path), b(f.path);
    a.load();
    b.load();

    a.set({1, 4, 1, 255, 255, 255, 1}, "a-A");
    a.set({1, 4, 1, 255, 255, 255, 4}, "d-A");
    ui_records_clear();
    EXPECT_EQ(0, a.save());
    EXPECT_EQ(0, merge_notices()) << ui_messages();  // the file was as A had read it
    EXPECT_EQ(row(1, "a-A") + row(2, "b") + row(3, "c") + row(4, "d-A") + "\r\n", read_whole(f.path));

    // B saves over A's edits: A's records stay, B's changes (one cleared) win
    b.set({1, 4, 1, 255, 255, 255, 2}, "b-B");
    // An all-empty record is how a comment is cleared: its line is left out of the file, and the
    // merge must not bring the old "c" back.
    b.set({1, 4, 1, 255, 255, 255, 3}, "");
    ui_records_clear();
    EXPECT_EQ(0, b.save());
    EXPECT_EQ(1, merge_notices()) << ui_messages();
    EXPECT_EQ(1u, ui_records().size()) << ui_messages();
    // Rows 1 and 4 come from A's save, row 2 is B's edit, and row 3 is gone because B cleared it
    // and A had left it alone.
    EXPECT_EQ(row(1, "a-A") + row(2, "b-B") + row(4, "d-A") + "\r\n", read_whole(f.path));
    EXPECT_EQ("a-A", b.id_of({1, 4, 1, 255, 255, 255, 1}));  // B's views show A's records

    // A saves again: it takes B's records and keeps its new one
    a.set({1, 4, 1, 255, 255, 255, 5}, "e-A");
    ui_records_clear();
    EXPECT_EQ(0, a.save());
    EXPECT_EQ(1, merge_notices()) << ui_messages();
    // Row 3 stays away: A still had it unchanged from its load, so its absence from the file is
    // taken as B's deletion, not as a loss to repair.
    EXPECT_EQ(row(1, "a-A") + row(2, "b-B") + row(4, "d-A") + row(5, "e-A") + "\r\n", read_whole(f.path));
    EXPECT_EQ("b-B", a.id_of({1, 4, 1, 255, 255, 255, 2}));

    // both change one endpoint: the one saving last wins, says so, and the
    // other's text is in the backup
    a.set({1, 4, 1, 255, 255, 255, 2}, "b-A");
    b.set({1, 4, 1, 255, 255, 255, 2}, "b-B2");
    ui_records_clear();
    // A was the last to write, so the file is as A knows it and there is nothing to merge.
    EXPECT_EQ(0, a.save());
    EXPECT_EQ(0, merge_notices()) << ui_messages();
    // B last knew row 2 as "b-B"; the file now says "b-A" and B says "b-B2". That is the one
    // conflict the notice reports, while row 5 is simply taken over.
    EXPECT_EQ(0, b.save());
    ASSERT_EQ(1u, ui_records().size()) << ui_messages();
    EXPECT_EQ("*Endpoint Comment File\r\n\r\n\r\nThe Endpoint Comment File\r\n" + f.path +
                  "\r\nwas changed by another program since Tarvo read it. Its comments have been merged with the "
                  "ones changed here.\r\n\r\n1 endpoints were changed in both: the comments entered here were kept; "
                  "the others are in the backup file\r\n" + f.path + "~",
              ui_records()[0].text);
    EXPECT_EQ(row(1, "a-A") + row(2, "b-B2") + row(4, "d-A") + row(5, "e-A") + "\r\n", read_whole(f.path));
    // The backup is the file as A left it, so the text that lost is still there.
    EXPECT_EQ(row(1, "a-A") + row(2, "b-A") + row(4, "d-A") + row(5, "e-A") + "\r\n", read_whole(f.path + "~"));
}

TEST(comment_save, a_load_that_missed_the_file_then_two_saves_keep_every_record)
{
    RealFileFixture f;
    std::string hundred;
    for (int i = 1; i <= 100; ++i)
        hundred += row(i, ("id" + std::to_string(i)).c_str());
    write_whole(f.path, hundred + "\r\n");
    std::string away = f.dir / "offline";
    // Renaming the file hides it from the load without changing its contents.
    ASSERT_EQ(0, rename(f.path.c_str(), away.c_str()));  // the share is offline at load
    Instance a(f.path);
    a.load();
    EXPECT_EQ(std::vector<std::string>{"207"}, dialogs);
    ASSERT_EQ(0, rename(away.c_str(), f.path.c_str()));  // and back

    // Row 5 is also in the file that was not loaded, and row 200 is not, so the coming save meets
    // one conflict and one plain addition.
    a.set({1, 4, 1, 255, 255, 255, 5}, "mine");
    a.set({1, 4, 1, 255, 255, 255, 200}, "new");
    ui_records_clear();
    // Nothing was loaded, so the hundred records in the file count as someone else's and are
    // merged in instead of being overwritten by the two made here.
    EXPECT_EQ(0, a.save());
    EXPECT_EQ(1, merge_notices()) << ui_messages();
    EXPECT_EQ(1u, ui_records().size()) << ui_messages();  // id5 was changed in both, and said so in the one message
    std::string expected;
    for (int i = 1; i <= 100; ++i)
        expected += row(i, i == 5 ? "mine" : ("id" + std::to_string(i)).c_str());
    expected += row(200, "new");
    EXPECT_EQ(expected + "\r\n", read_whole(f.path));

    a.set({1, 4, 1, 255, 255, 255, 201}, "newer");
    ui_records_clear();
    EXPECT_EQ(0, a.save());
    // The first save has brought this instance up to date with the file, so the second finds no
    // foreign change.
    EXPECT_EQ(0, merge_notices()) << ui_messages();
    EXPECT_EQ(expected + row(201, "newer") + "\r\n", read_whole(f.path));
    EXPECT_EQ(expected + "\r\n", read_whole(f.path + "~"));
}

// --- dialog rules ---

TEST(endpoint_info_rules, refused_characters_and_identifier_fields_by_map_count)
{
    struct {
        // Refused are the quote, the backslash, control characters (a tab among them), 0x7f and
        // bytes above it, such as 0xe9. An empty text is allowed.
        const char *text;
        int ok;
    } cases[] = {{"plain text ~ 123", 1}, {"", 1},       {"a\"b", 0},   {"a\\b", 0},
                 {"a\x1f", 0},            {"a\x7f", 0}, {"caf\xe9", 0}, {"tab\there", 0}};
    for (auto &c : cases)
        EXPECT_EQ(c.ok, comment_text_acceptable(c.text)) << c.text;
    // Two maps show one identifier field and four show three. The first argument only enables the
    // fields: with 0 they are still shown but cannot be edited.
    IdentifierFieldStates two = identifier_field_states(1, 2);
    EXPECT_EQ(1, two.shown[0]);
    EXPECT_EQ(0, two.shown[1]);
    EXPECT_EQ(0, two.shown[2]);
    EXPECT_EQ(1, two.enabled[0]);
    IdentifierFieldStates four_off = identifier_field_states(0, 4);
    EXPECT_EQ(1, four_off.shown[2]);
    EXPECT_EQ(0, four_off.enabled[0] + four_off.enabled[1] + four_off.enabled[2]);
    IdentifierFieldStates four_on = identifier_field_states(1, 4);
    EXPECT_EQ(3, four_on.enabled[0] + four_on.enabled[1] + four_on.enabled[2]);
    char caption[100];
    endpoint_info_caption(caption, sizeof caption, "Set Endpoint Information", std::string(200, 'x').c_str());
    // The caption is cut to the 100-byte buffer: 99 characters and the NUL.
    EXPECT_EQ(99u, strlen(caption));
    char out[64];
    // The result tells whether the name was changed. An extension that matches apart from its case
    // is left alone, and the dot in the folder a.b is not taken for one.
    EXPECT_EQ(1, fix_comment_file_extension("C:\\a.b\\notes.txt", out, sizeof out));
    EXPECT_STREQ("C:\\a.b\\notes.epc", out);
    EXPECT_EQ(0, fix_comment_file_extension("C:\\x\\n.EPC", out, sizeof out));
    EXPECT_EQ(1, fix_comment_file_extension("C:\\a.b\\notes", out, sizeof out));
    EXPECT_STREQ("C:\\a.b\\notes.epc", out);
}

TEST(endpoint_identifier, displayed_map_of_a_map_specific_record_else_the_first)
{
    MapFixture f;
    Card *c = f.e1_card(5, 1, 2);
    HsEntry *ts1 = c->entries->child;
    EndpointComment r = record("first", "", 1, "second");
    store_endpoint_comment(hs_entry_key(ts1), r);
    // Map 2 selects the second identifier of a map-specific record.
    f.box->displayed_map = 2;
    EXPECT_STREQ("second", endpoint_identifier(f.box, ts1));
    f.box->displayed_map = 3;
    EXPECT_EQ(nullptr, endpoint_identifier(f.box, ts1));  // empty for map 3
    // Without the mark the displayed map no longer matters: it is still 3, and the first
    // identifier is given.
    r.map_specific = 0;
    store_endpoint_comment(hs_entry_key(ts1), r);
    EXPECT_STREQ("first", endpoint_identifier(f.box, ts1));
    EXPECT_EQ(nullptr, endpoint_identifier(f.box, ts1->next));
    free_comment_trie(f.box->comment_trie);
    // Cleared after the free, so that nothing later uses or frees the trie again.
    f.box->comment_trie = nullptr;
}

// --- row popup ---

std::vector<std::string> popup_log;
// Returns 1, as a handler does that changed something; path_row_popup is expected to pass that on
// and set map_modified.
int card_popup(UiWindow, Card *card, int, int)
{
    popup_log.push_back(std::string("card ") + card->name);
    return 1;
}
// Logs the title it was given too, so the test can check the caption built for the row.
int node_popup(UiWindow, HsEntry *e, const char *title, int, int)
{
    popup_log.push_back(std::string("node ") + e->label + " [" + title + "]");
    return 1;
}
void log_notice(UiWindow, int id, const char *caption)
{
    popup_log.push_back("notice " + std::to_string(id) + " " + caption);
}
int log_info(UiWindow, const char *suffix, HsEntry *)
{
    popup_log.push_back(std::string("info ") + suffix);
    return 1;
}

TEST(path_row_popup, card_node_and_endpoint_rules)
{
    MapFixture f;
    Card *c = f.e1_card(5, 2, 2);
    c->popup = card_popup;
    HsEntry *port1 = c->entries, *port2 = port1->next;
    // Port 1 is left without a handler on purpose, for the case further down.
    port2->popup = node_popup;
    for (HsEntry *p = c->entries; p; p = p->next)
        for (HsEntry *e = p->child; e; e = e->next)
            e->xc_read = 1;
    PathList list;
    init_path_list(&list, 0);
    set_list_cards(&list, f.box->cards);
    expand_all(&list, 1);
    // Comes after the expansion, because the popup finds its target by row number and the row
    // fields used below must be those of the opened list.
    number_rows(&list);
    RowPopupUi saved = row_popup_ui;
    row_popup_ui = {log_notice, log_info};
    // A global that other tests may have left set; it has to be 0 for the later check to mean
    // something.
    map_modified = 0;

    // With one timeslot mapped, both the card and the port above it are refused: the handlers do
    // not run and a notice appears instead.
    set_ds0_peer(port2->child, port1->child);  // port 2 ts01 mapped
    popup_log.clear();
    EXPECT_EQ(0, path_row_popup(nullptr, &list, c->row[0], 0, 0));
    EXPECT_EQ(0, path_row_popup(nullptr, &list, port2->row[0], 0, 0));
    EXPECT_EQ((std::vector<std::string>{"notice 154 1", "notice 147 1, Port-02"}), popup_log);
    // Lifts the check for this card, and the next line for port 2. The mapping is still there, yet
    // now the handlers are called.
    c->popup_unchecked = 1;
    port2->popup_unchecked = 1;
    popup_log.clear();
    EXPECT_EQ(1, path_row_popup(nullptr, &list, c->row[0], 0, 0));
    EXPECT_EQ(1, map_modified);
    f.box->comments_modified = 0;
    EXPECT_EQ(1, path_row_popup(nullptr, &list, port2->row[0], 0, 0));
    // A port's popup that reports a change marks the comments as modified, besides what the card's
    // popup did to the map.
    EXPECT_EQ(1, f.box->comments_modified);
    EXPECT_EQ(0, path_row_popup(nullptr, &list, port1->row[0], 0, 0));  // a group without a handler
    // A timeslot needs no handler of its own: its row opens the endpoint information instead.
    EXPECT_EQ(1, path_row_popup(nullptr, &list, port1->child->next->row[0], 0, 0));
    // Three entries for four calls: the port without a handler gave 0 and left no trace, not even
    // a notice.
    EXPECT_EQ((std::vector<std::string>{"card QE1", "node Port-02 [1, Port-02]", "info 1, Port-01, ts02"}),
              popup_log);
    row_popup_ui = saved;
}

}  // namespace
