// CSV map exchange against fixture trees and recording device operations:
// the splitter table, exported rows as exact bytes (options, DS0 pairs,
// SNCP, peers outside the trees, a device channel kind past the names, a
// failed read), Python's csv module as an outside reader, the parser's
// messages, lookups, the comparison, the run merger and the applier
// (including the one-way fan-out that must keep its other leg and the
// connection of an unnamed mode that must survive a round trip).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/box.h"
#include "shell/csv_map.h"
#include "shell/map_edit.h"
#include "shell/path_list.h"
#include "shell/tests/csv_file.h"
#include "shell/tests/map_fixture.h"
#include "tests/support/core_hooks_env.h"
#include "tests/support/ui_recorder.h"

// An empty body is enough, because no test here looks at menu state.
void update_store_activate_menu() {}

namespace {

// The splitter takes a writable, NUL-terminated buffer, so the line is copied into a vector first.
// The returned fields are char pointers, so they are copied into strings before the vector goes
// away. The pointer array has 40 places, so maximum must not be set above 40.
std::vector<std::string> split(std::string line, int maximum = 30)
{
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    char *fields[40];
    int n = split_csv_fields(buffer.data(), fields, maximum);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(fields[i]);
    return out;
}

// The rules the rows pin: blanks and tabs after a comma are dropped, a CR inside a field is
// removed ("a\rb" gives "ab"), and quotes stay in the field while the comma between them does not
// split. A field counts only when a comma or a line end closes it, so "a, b, c" without a newline
// gives two fields.
TEST(split_csv_fields, table)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(V{}, split(""));
    EXPECT_EQ((V{"a", "b", "c"}), split("a, \t b,c\n"));
    EXPECT_EQ((V{"ab", "c"}), split("a\rb,c\r\n"));
    EXPECT_EQ((V{"\"x, y\"", "z"}), split("\"x, y\", z\n"));
    EXPECT_EQ((V{"a", "b"}), split("a, b, c"));  // the last field has no line end
    // With a maximum of 2 the rest of the line is left out and is not joined to the last field.
    EXPECT_EQ((V{"a", "b"}), split("a, b, c, d\n", 2));
    EXPECT_EQ((V{"", "x"}), split(", x\n"));
    std::string row21 = "unmapped, , Tri-E1, 1, Port-01, ts06, , , , , , , , , , , , , , , # \r\n";
    // An exported row has 21 cells: the type, the channel kind, three groups of six (card, slot,
    // four labels) and the closing #. Empty cells count too, or the columns of the later groups
    // would shift.
    EXPECT_EQ(21u, split(row21).size());
    EXPECT_EQ(19u, split("a, , , , , , , , , , , , , , , , , , b\n").size());
}

// Two cards of the same name whose DS0 endpoints the tests connect. Card a has device slot 5 and
// card b device slot 6, but the CSV text calls these slots 1 and 2. A recorded call "raw
// 6.1.1->5.1.1 k1 n8 o0" therefore reads: from card b port 1 ts 1 to card a port 1 ts 1, channel
// kind 1, eight timeslots, not one-way.
struct CsvFixture : MapFixture {
    Card *a, *b;
    CsvFixture(int ports = 1, int ts = 8) : MapFixture()
    {
        a = e1_card(5, ports, ts);
        b = e1_card(6, ports, ts);
        a->name = b->name = "Tri-E1";
        // csv_options and the recorded boxes are global and outlive a test, so each fixture starts
        // them afresh: mapped and unmapped rows both exported, warnings shown.
        csv_options = {1, 1, 0, ""};
        ui_records_clear();
    }
    // Ports and timeslots count from 1 as in the labels, while child_at counts from 0.
    HsEntry *ts(Card *c, int port, int t) { return child_at(child_at(c->entries, port - 1)->child, t - 1); }
    // The fake device's two-way map between two DS0 endpoints.
    void map2(HsEntry *x, HsEntry *y, int kind = CHANNEL_DATA)
    {
        fake_xc().peers[{x->slot, x->port, x->channel}] = {y->slot, y->port, y->channel, kind};
        fake_xc().peers[{y->slot, y->port, y->channel}] = {x->slot, x->port, x->channel, kind};
    }
    void unread()
    {
        for (Card *c = box->cards; c; c = c->next)
            for (HsEntry *p = c->entries; p; p = p->next)
                for (HsEntry *e = p->child; e; e = e->next)
                    e->xc_read = 0;
    }
};

const char header[] =
    "# Cross-Connect Type, Channel Type, Destination_Card, Destination_Slot, Destination, , , , Source_Card, "
    "Source_Slot, Source, , , , Secondary_Card, Secondary_Slot, Second. Src, , , , #\r\n";

// One two-way map gives two rows, one from each end, because the export writes a row per endpoint
// and not per connection.
TEST(csv_export, rows_as_bytes_by_the_options)
{
    CsvFixture f(3, 6);
    f.map2(f.ts(f.a, 1, 5), f.ts(f.b, 3, 5));
    std::string out;
    csv_options.include_unassigned = 0;
    ASSERT_EQ(WALK_DONE, build_export(f.box, out, nullptr)) << ui_messages();
    EXPECT_EQ(std::string(header) +
                  "bidirectional, data, Tri-E1, 1, Port-01, ts05, , , Tri-E1, 2, Port-03, ts05, , , , , , , , , # \r\n"
                  "bidirectional, data, Tri-E1, 2, Port-03, ts05, , , Tri-E1, 1, Port-01, ts05, , , , , , , , , # \r\n"
                  "\r\n",
              out);
    csv_options.include_assigned = 0;
    csv_options.include_unassigned = 1;
    build_export(f.box, out, nullptr);
    // An unmapped row fills the destination group only. The CR LF at the front of the searched
    // text makes sure that the row starts a line.
    EXPECT_NE(std::string::npos,
              out.find("\r\nunmapped, , Tri-E1, 1, Port-01, ts06, , , , , , , , , , , , , , , # \r\n"));
    EXPECT_EQ(std::string::npos, out.find("bidirectional"));
    csv_options.include_unassigned = 0;
    build_export(f.box, out, nullptr);
    // With both options off, only the header and the empty end line remain. The exact match also
    // shows that build_export replaces what the string held from the call before instead of adding
    // to it.
    EXPECT_EQ(std::string(header) + "\r\n", out);
}

// Neither odd answer from the device may spoil the export. A channel kind without a name leaves
// its cell empty and keeps the connection. A peer in slot 14, which has no card in the trees,
// cannot be named, so its row is written as unmapped with empty source cells.
TEST(csv_export, multicast_peer_outside_trees_and_channel_kind_past_the_names)
{
    CsvFixture f(1, 3);
    // With this flag set the DS0 connection is exported as unidirectional; without it, as in the
    // test above, the word is bidirectional.
    f.box->multicast_1n = 1;
    fake_xc().peers[{5, 1, 1}] = {6, 1, 1, 9};   // kind 9 from the device
    fake_xc().peers[{5, 1, 2}] = {14, 1, 1, 1};  // a peer no tree holds
    std::string out;
    csv_options.include_assigned = 1;
    build_export(f.box, out, nullptr);
    EXPECT_NE(std::string::npos,
              out.find("unidirectional, , Tri-E1, 1, Port-01, ts01, , , Tri-E1, 2, Port-01, ts01, , , , , , , , , # "));
    EXPECT_NE(std::string::npos, out.find("unmapped, , Tri-E1, 1, Port-01, ts02, , , , , , , , , , , , , , , # "));
}

// VC4-1 has a peer and a second peer, so its row fills all three groups. VC4-2 has a peer in mode
// 3, which has no word: the type cell says unmapped, yet the source group is still written. Those
// filled cells are what tells such a row from one of a path that really is unmapped.
TEST(csv_export, sncp_row_and_a_path_of_an_unnamed_mode)
{
    MapFixture f;
    Card *p = f.path_card(7, 3);
    p->name = "STM-1";
    HsEntry *v1 = p->entries->child, *v2 = v1->next, *v3 = v2->next;
    set_path_peer(v1, v2, XC_ADD_DROP);
    set_path_peer2(v1, v3);
    set_path_peer(v2, v3, 3);
    std::string out;
    build_export(f.box, out, nullptr);
    EXPECT_NE(std::string::npos,
              out.find("pp_add_drop, , STM-1, 3, STM-1, VC4-1, , , STM-1, 3, STM-1, VC4-2, , , STM-1, 3, STM-1, VC4-3, "
                       ", , # \r\n"));
    EXPECT_NE(std::string::npos,
              out.find("unmapped, , STM-1, 3, STM-1, VC4-2, , , STM-1, 3, STM-1, VC4-3, , , , , , , , , # \r\n"));
}

// A read that fails and a cancel by the user end the walk with different results, and the
// cancelled text is still a well-formed file: whole rows followed by the empty end line.
TEST(csv_export, a_failed_read_ends_the_export_and_cancel_keeps_the_end_line)
{
    CsvFixture f(1, 4);
    fake_xc().fail = 1;
    std::string out;
    EXPECT_EQ(WALK_READ_FAILED, build_export(f.box, out, nullptr));
    fake_xc().fail = 0;
    struct Cancel {
        static int at4(void *, int done) { return done == 4; }
    };
    // Ports count as nodes too: Port-01 is 1, ts01 is 2, ts02 is 3 and ts03 is 4. The cancel at 4
    // comes before the row of ts03 is written, so two rows are left.
    WalkProgress progress = {Cancel::at4, nullptr, 0};
    EXPECT_EQ(WALK_CANCELLED, build_export(f.box, out, &progress));
    EXPECT_EQ(std::string(header) + "unmapped, , Tri-E1, 1, Port-01, ts01, , , , , , , , , , , , , , , # \r\n"
                                    "unmapped, , Tri-E1, 1, Port-01, ts02, , , , , , , , , , , , , , , # \r\n\r\n",
              out);
    int n = 0;
    count_leaves(f.box->cards->entries, &n);
    // Despite its name count_leaves takes in the port as well: 1 port and 4 timeslots make 5. Two
    // such cards make the 10 of the next check; the cards themselves are not counted.
    EXPECT_EQ(5, n);
    EXPECT_EQ(10, count_all_nodes(f.box));
}

// Checks the format with a reader that shares no code with the import. It needs python3 and a
// writable /tmp.
TEST(csv_export, python_csv_reads_21_columns_per_row)
{
    CsvFixture f(2, 4);
    f.map2(f.ts(f.a, 1, 2), f.ts(f.b, 2, 3), CHANNEL_VOICE);
    std::string out;
    build_export(f.box, out, nullptr);
    // Must be an array and not a pointer to a literal, because mkstemp writes the final name over
    // the X characters.
    char path[] = "/tmp/tarvo_csv_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ((ssize_t)out.size(), write(fd, out.data(), out.size()));
    close(fd);
    // skipinitialspace drops the blank that follows each comma, and newline='' hands the CR LF to
    // the csv module untouched. The set of row lengths leaves out the last row, which is the empty
    // end line and reads as []. rows[2] is the second endpoint, port 1 ts02 of card a, which was
    // mapped as voice.
    std::string cmd = std::string("python3 -c \"import csv,sys\nrows=list(csv.reader(open('") + path +
                      "',newline=''),skipinitialspace=True))\nprint(len(rows),set(len(r) for r in rows[:-1]),"
                      "rows[-1],rows[0][0],rows[2][1])\"";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(nullptr, p);
    char line[256] = "";
    ASSERT_NE(nullptr, fgets(line, sizeof line, p));
    pclose(p);
    unlink(path);
    // header, 16 endpoint rows, the empty end line
    EXPECT_STREQ("18 {21} [] # Cross-Connect Type voice\n", line);
}

// --- import ---

struct Messages {
    // Messages in the order they came. Nothing here clears them, so a Messages object used for two
    // runs holds the texts of both.
    std::vector<std::string> texts;
    int answer = 1;  // 1 OK, 0 Cancel
    // Line of the file at which the progress hook cancels; 0 never does, since lines count from 1.
    int cancel_at_line = 0;
};
// The return value is the user's answer to the box: 0 ends the import after this message, 1 goes
// on with the next line.
int record_error(void *context, const char *text)
{
    auto *m = (Messages *)context;
    m->texts.push_back(text);
    return m->answer;
}
// A nonzero return cancels the import. The first test of cancel_at_line keeps the default of 0
// from ever matching.
int cancel_progress(void *context, int line, int)
{
    auto *m = (Messages *)context;
    return m->cancel_at_line && line == m->cancel_at_line;
}

// Length and data are passed apart, so a NUL in the text does not cut it short. m is the context
// of both hooks and is only borrowed for the call.
ImportResult run(Box *box, const std::string &text, Messages &m)
{
    ImportHooks hooks = {cancel_progress, record_error, &m};
    return import_text(box, text.data(), text.size(), &hooks);
}

// Builds one data row. Each group string must bring a comma after each of its six cells, as in
// "Tri-E1, 1, Port-01, ts01, , , ", or the cells after it land in the wrong columns.
std::string row(const char *type, const char *kind, const char *dst, const char *src, const char *sec = ", , , , , ")
{
    return std::string(type) + ", " + kind + ", " + dst + src + sec + "# \r\n";
}

// Rows are held back while each one continues the one before, then sent as a single request that
// names the first source, the first destination and a count. Eight neighbours give n8.
TEST(csv_import, consecutive_rows_merge_into_one_request_and_a_gap_splits)
{
    CsvFixture f(1, 8);
    std::string text = header;
    for (int t = 1; t <= 8; ++t) {
        char d[64], s[64];
        snprintf(d, sizeof d, "Tri-E1, 1, Port-01, ts%02d, , , ", t);
        snprintf(s, sizeof s, "Tri-E1, 2, Port-01, ts%02d, , , ", t);
        text += row("bidirectional", "data", d, s);
    }
    Messages m;
    ImportResult r = run(f.box, text, m);
    EXPECT_EQ(0, r.errors);
    EXPECT_EQ((std::vector<std::string>{"raw 6.1.1->5.1.1 k1 n8 o0"}), op_calls()) << ui_messages();

    // A new fixture starts with an empty call list, so the request made through f is not seen
    // below. Timeslot 4 is left out, which splits the rows into 1 to 3 and 5 to 6, and the changed
    // case of the words must make no difference.
    CsvFixture g(1, 8);
    text = header;
    for (int t : {1, 2, 3, 5, 6}) {
        char d[64], s[64];
        snprintf(d, sizeof d, "TRI-E1, 1, port-01, TS%02d, , , ", t);
        snprintf(s, sizeof s, "Tri-E1, 2, Port-01, ts%02d, , , ", t);
        text += row("BiDirectional", "Data", d, s);
    }
    run(g.box, text, m);
    EXPECT_EQ((std::vector<std::string>{"raw 6.1.1->5.1.1 k1 n3 o0", "raw 6.1.5->5.1.5 k1 n2 o0"}), op_calls());
}

// Five rows become three requests. ts04 follows ts03 directly, but its kind changes from data to
// voice (k1 to k2), so a new run starts there and takes ts05 along as n2.
TEST(csv_import, type_or_channel_change_breaks_a_run_and_dropped_rows_do_not)
{
    CsvFixture f(1, 8);
    f.map2(f.ts(f.a, 1, 2), f.ts(f.b, 1, 2));  // row 2 already holds
    std::string text = header;
    const char *kinds[] = {"data", "data", "data", "voice", "voice"};
    for (int t = 1; t <= 5; ++t) {
        char d[64], s[64];
        snprintf(d, sizeof d, "Tri-E1, 1, Port-01, ts%02d, , , ", t);
        snprintf(s, sizeof s, "Tri-E1, 2, Port-01, ts%02d, , , ", t);
        text += row("bidirectional", kinds[t - 1], d, s);
    }
    Messages m;
    run(f.box, text, m);
    // ts02 already holds: dropped, and ts01 + ts03 are not neighbours
    EXPECT_EQ((std::vector<std::string>{"raw 6.1.1->5.1.1 k1 n1 o0", "raw 6.1.3->5.1.3 k1 n1 o0",
                                        "raw 6.1.4->5.1.4 k2 n2 o0"}),
              op_calls());
}

TEST(csv_import, messages_of_the_parser)
{
    CsvFixture f(1, 4);
    std::string text = std::string(header) + "# a comment line\r\n" +
                       "Cross-Connect Type, Channel Type, a, b, c, , , , , , , , , , , , , , , , #\r\n" +
                       row("bidirectional", "data", "Nope, 1, Port-01, ts01, , , ", "Tri-E1, 2, Port-01, ts01, , , ") +
                       row("bidirectional", "data", "Tri-E1, 1, Port-01, ts01, , , ", "Tri-E1, 2, Port-09, ts01, , , ") +
                       row("pp_add_drop", "", "Tri-E1, 1, Port-01, ts01, , , ", "Tri-E1, 2, Port-01, ts01, , , ",
                           "Tri-E1, 9, Port-01, ts01, , , ") +
                       row("sideways", "data", "Tri-E1, 1, Port-01, ts01, , , ", "Tri-E1, 2, Port-01, ts01, , , ") +
                       row("unidirectional", "data", "Tri-E1, 1, Port-01, ts01, , , ",
                           "Tri-E1, 2, Port-01, ts01, , , ") +
                       "too, short, line\r\n" +
                       row("bidirectional", "", "Tri-E1, 1, Port-01, ts02, , , ", ", , , , , , ") +
                       row("bidirectional", "dat", "  Tri-E1, 1,   Port-01, ts03, , , ",
                           "Tri-E1, 2, Port-01, ts03, , , ");
    Messages m;
    ImportResult r = run(f.box, text, m);
    EXPECT_EQ((std::vector<std::string>{
                  "Import file line 4, invalid target. May be due to configuration or granularity mismatch.",
                  "Import file line 5, invalid source. May be due to configuration or granularity mismatch.",
                  "Import file line 6, invalid secondary.  May be due to configuration or granularity mismatch.",
                  "Import file line 7, invalid cross-connect type.",
                  "Import file line 8, unidirectional low-speed mapping requires multicast mode.",
                  "Import file line 9, too few fields.",
              }),
              m.texts);
    EXPECT_EQ(6, r.errors);
    // an unknown channel word maps an idle channel; a row without S is dropped
    EXPECT_EQ((std::vector<std::string>{"raw 6.1.3->5.1.3 k5 n1 o0"}), op_calls());

    // suppressed: counted, nothing shown
    op_calls().clear();
    // The same text is run again on the same trees. The error hook is not called at all now, but
    // the count must come out the same, because the summary is then all that the user gets.
    csv_options.suppress_warnings = 1;
    Messages quiet;
    r = run(f.box, text, quiet);
    EXPECT_TRUE(quiet.texts.empty());
    EXPECT_EQ(6, r.errors);
    // csv_options outlives the fixture, and the tests built on MapFixture or SncpFixture do not
    // set it themselves, so the flag is put back here.
    csv_options.suppress_warnings = 0;
}

TEST(csv_import, cancel_of_a_message_applies_the_run_and_progress_cancel_drops_it)
{
    CsvFixture f(1, 4);
    std::string text = std::string(header) +
                       row("bidirectional", "data", "Tri-E1, 1, Port-01, ts01, , , ", "Tri-E1, 2, Port-01, ts01, , , ") +
                       row("bidirectional", "data", "Tri-E1, 1, Port-01, ts02, , , ", "Tri-E1, 2, Port-01, ts02, , , ") +
                       row("bidirectional", "data", "Tri-E1, 1, Port-09, ts01, , , ", "Tri-E1, 2, Port-01, ts03, , , ") +
                       row("bidirectional", "data", "Tri-E1, 1, Port-01, ts04, , , ", "Tri-E1, 2, Port-01, ts04, , , ");
    Messages m;
    m.answer = 0;
    ImportResult r = run(f.box, text, m);
    EXPECT_EQ(1, r.stopped);
    EXPECT_EQ((std::vector<std::string>{"raw 6.1.1->5.1.1 k1 n2 o0"}), op_calls());

    CsvFixture g(1, 4);
    Messages c;
    c.cancel_at_line = 4;
    r = run(g.box, text, c);
    EXPECT_EQ(1, r.cancelled);
    EXPECT_TRUE(op_calls().empty());
}

TEST(csv_import, a_failed_run_reports_the_line_that_broke_it)
{
    CsvFixture f(1, 4);
    op_fail_at() = 1;
    std::string text = std::string(header) +
                       row("bidirectional", "data", "Tri-E1, 1, Port-01, ts01, , , ", "Tri-E1, 2, Port-01, ts01, , , ") +
                       row("bidirectional", "voice", "Tri-E1, 1, Port-01, ts02, , , ", "Tri-E1, 2, Port-01, ts02, , , ");
    Messages m;
    run(f.box, text, m);
    EXPECT_EQ((std::vector<std::string>{"Import file line 3, mapping error."}), m.texts);
    EXPECT_EQ(2u, op_calls().size());
}

// An export read back at once must be a no-op: each row, mapped or unmapped, is compared with the
// device and dropped if it already holds. Without that comparison a re-import would tear down and
// rebuild live connections.
TEST(csv_import, unmapped_rows_clear_and_a_fresh_export_sends_nothing)
{
    CsvFixture f(1, 4);
    f.map2(f.ts(f.a, 1, 1), f.ts(f.b, 1, 1));
    f.map2(f.ts(f.a, 1, 2), f.ts(f.b, 1, 3), CHANNEL_VOICE);
    std::string exported;
    build_export(f.box, exported, nullptr);
    op_calls().clear();
    Messages m;
    run(f.box, exported, m);
    EXPECT_TRUE(op_calls().empty()) << op_calls()[0];
    EXPECT_TRUE(m.texts.empty());
    // a file that says unmapped for a mapped endpoint unmaps it, and S and T are not used
    std::string text = std::string(header) + row("unmapped", "", "Tri-E1, 1, Port-01, ts01, , , ", ", , , , , , ",
                                                 "Tri-E1, 2, Port-01, ts04, , , ");
    run(f.box, text, m);
    EXPECT_EQ((std::vector<std::string>{"clear 5.1.1 n1"}), op_calls());
}

// The exported row starts with unmapped although the two paths are connected in mode 3. Taken at
// its word it would clear the connection, so the import must send nothing for a row that has this
// word and a named source.
TEST(csv_import, a_connection_exported_without_a_mode_word_survives_the_round_trip)
{
    MapFixture f;
    Card *p = f.path_card(7, 2);
    p->name = "STM-1";
    HsEntry *v1 = p->entries->child, *v2 = v1->next;
    set_path_peer(v1, v2, 3);
    set_path_peer(v2, v1, 3);
    std::string exported;
    build_export(f.box, exported, nullptr);
    ASSERT_NE(std::string::npos, exported.find("unmapped, , STM-1, 3, STM-1, VC4-1, , , STM-1, 3, STM-1, VC4-2"));
    Messages m;
    run(f.box, exported, m);
    EXPECT_TRUE(op_calls().empty());
}

// A mapped source is normally freed before it gets a new connection. For a one-way map on a
// multicast device that would cut the leg X already receives on, so there the only call is the new
// one, marked o1.
TEST(apply_import_run, one_way_fan_out_keeps_the_sources_own_leg)
{
    CsvFixture f(1, 4);
    f.box->multicast_1n = 1;
    HsEntry *x = f.ts(f.a, 1, 1), *y = f.ts(f.b, 1, 1), *b = f.ts(f.b, 1, 2);
    // X receives from Y (one leg); the file adds B <- X
    fake_xc().peers[{x->slot, x->port, x->channel}] = {y->slot, y->port, y->channel, CHANNEL_DATA};
    // The applier decides from the state held in the tree nodes, so both ends are read from the
    // fake before the call. X is read again further down for the same reason.
    read_endpoint_xc(x);
    read_endpoint_xc(b);
    EXPECT_EQ(0, apply_import_run(f.box, b, x, nullptr, XC_UNIDIRECTIONAL, CHANNEL_DATA, 1));
    EXPECT_EQ((std::vector<std::string>{"raw 5.1.1->6.1.2 k1 n1 o1"}), op_calls());
    // a two-way map still frees its source first
    op_calls().clear();
    read_endpoint_xc(x);
    EXPECT_EQ(0, apply_import_run(f.box, b, x, nullptr, XC_BIDIRECTIONAL, CHANNEL_DATA, 1));
    // Only the order matters here: the clear of X has to come before the map, because a two-way
    // connection gives X a new peer.
    ASSERT_GE(op_calls().size(), 2u);
    EXPECT_EQ("clear 5.1.1 n1", op_calls()[0]);
    // No destination, or a count of 0, is an empty run and returns 0, as success does.
    EXPECT_EQ(0, apply_import_run(f.box, nullptr, x, nullptr, XC_BIDIRECTIONAL, CHANNEL_DATA, 1));
    EXPECT_EQ(0, apply_import_run(f.box, b, x, nullptr, XC_BIDIRECTIONAL, CHANNEL_DATA, 0));
}

TEST(csv_import, the_first_sibling_of_a_label_is_the_one_a_row_names)
{
    CsvFixture f(2, 2);
    set_hs_label(child_at(f.a->entries, 1), "PORT-01");
    set_hs_label(f.ts(f.a, 1, 2), "TS01");
    std::string text = std::string(header) +
                       row("bidirectional", "data", "Tri-E1, 1, port-01, ts01, , , ", "Tri-E1, 2, Port-02, ts02, , , ") +
                       row("bidirectional", "data", "Tri-E1, 1, Port-01, ts02, , , ", "Tri-E1, 2, Port-01, ts01, , , ");
    Messages m;
    run(f.box, text, m);
    // the second "PORT-01" is never searched, nor is the second "ts01"
    EXPECT_EQ((std::vector<std::string>{
                  "Import file line 3, invalid target. May be due to configuration or granularity mismatch."}),
              m.texts);
    EXPECT_EQ((std::vector<std::string>{"raw 6.2.2->5.1.1 k1 n1 o0"}), op_calls());
}

// The lookup the import makes, one row per group: what is sent (the
// destination's address) or the message of a group that names nothing.
TEST(csv_import, a_group_names_a_leaf_by_its_labels_and_nothing_else)
{
    const std::string invalid_target =
        "Import file line 2, invalid target. May be due to configuration or granularity mismatch.";
    struct Case {
        const char *name;
        const char *group;
        const char *sent;  // null: the row names nothing
    } cases[] = {
        {"every word in another case", "tri-e1, 1, PORT-02, TS02, , , ", "raw 6.1.1->5.2.2 k1 n1 o0"},
        {"an inner node with children", "Tri-E1, 1, Port-02, , , , ", nullptr},
        {"a leaf followed by more label text", "Tri-E1, 1, Port-01, ts01, extra, , ", nullptr},
        {"an inner node without children", "Tri-E1, 1, Port-03, grp, , , ", nullptr},
        {"past the inner node without children", "Tri-E1, 1, Port-03, grp, ts01, , ", nullptr},
        {"a label no node has", "Tri-E1, 1, Port-01, ts09, , , ", nullptr},
        {"another slot name", "Tri-E1, 3, Port-01, ts01, , , ", nullptr},
        {"another card name", "Tri-T1, 1, Port-01, ts01, , , ", nullptr},
        {"a node only another card has", "Tri-E1, 2, Port-03, grp, , , ", nullptr},
        {"a top-level leaf", "Tri-E1, 1, Port-04, , , , ", "raw 6.1.1->5.4.0 k1 n1 o0"},
        {"a top-level leaf with text after it", "Tri-E1, 1, Port-04, ts01, , , ", nullptr},
        {"four levels down", "Tri-E1, 1, Port-05, g1, g2, ts01, ", "raw 6.1.1->5.5.9 k1 n1 o0"},
        {"a top-level inner node without children", "Tri-E1, 1, Port-06, , , , ", nullptr},
    };
    for (const Case &c : cases) {
        // The nodes added below change the tree, so each case builds its own.
        CsvFixture f(2, 2);
        // Port-03 holds an inner node "grp" that has no children.
        HsEntry *p3 = f.ds0(f.a, nullptr, 3, 0, "Port-03");
        f.ds0(f.a, p3, 3, 7, "grp")->inner_node = 1;
        f.ds0(f.a, nullptr, 4, 0, "Port-04");
        // Port-05 holds g1, which holds g2, which holds ts01 with channel 9. That path uses all
        // four label cells of a group, and the leaf is found as 5.5.9.
        HsEntry *g1 = f.ds0(f.a, f.ds0(f.a, nullptr, 5, 0, "Port-05"), 5, 0, "g1");
        f.ds0(f.a, f.ds0(f.a, g1, 5, 0, "g2"), 5, 9, "ts01");
        f.ds0(f.a, nullptr, 6, 0, "Port-06")->inner_node = 1;  // a port left without timeslots
        std::string text = std::string(header) + row("bidirectional", "data", c.group,
                                                       "Tri-E1, 2, Port-01, ts01, , , ");
        Messages m;
        run(f.box, text, m);
        if (c.sent) {
            EXPECT_TRUE(m.texts.empty()) << c.name << ": " << testing::PrintToString(m.texts);
            EXPECT_EQ((std::vector<std::string>{c.sent}), op_calls()) << c.name;
        } else {
            EXPECT_EQ((std::vector<std::string>{invalid_target}), m.texts) << c.name;
            EXPECT_TRUE(op_calls().empty()) << c.name << ": " << op_calls()[0];
        }
    }
}

// Two cards of one name and slot name: the first without an answer hands
// the group on to the next.
TEST(csv_import, a_card_without_the_node_hands_the_group_to_the_next_card_of_that_name)
{
    CsvFixture f(1, 2);
    Card *twin = f.e1_card(7, 3, 3);
    twin->name = "Tri-E1";
    // The slot cell is matched through the position, so with the same position both cards answer
    // to "Tri-E1, 1" although their device slots are 5 and 7.
    twin->position = f.a->position;
    // the first card has no Port-03; its Port-01 has no ts03
    std::string text = std::string(header) +
                       row("bidirectional", "data", "Tri-E1, 1, Port-03, ts02, , , ", "Tri-E1, 2, Port-01, ts01, , , ") +
                       row("bidirectional", "data", "Tri-E1, 1, Port-01, ts03, , , ", "Tri-E1, 2, Port-01, ts02, , , ");
    Messages m;
    run(f.box, text, m);
    EXPECT_TRUE(m.texts.empty()) << testing::PrintToString(m.texts);
    EXPECT_EQ((std::vector<std::string>{"raw 6.1.1->7.3.2 k1 n1 o0", "raw 6.1.2->7.1.3 k1 n1 o0"}), op_calls());
}

// A run needs neighbours on both sides: destinations in a row with sources
// that are not is one request per row.
TEST(csv_import, a_run_needs_consecutive_sources_as_well_as_destinations)
{
    struct Case {
        const char *name;
        int sources[3];
        std::vector<std::string> sent;
    } cases[] = {
        {"both in a row", {1, 2, 3}, {"raw 6.1.1->5.1.1 k1 n3 o0"}},
        {"a source gap", {1, 3, 4}, {"raw 6.1.1->5.1.1 k1 n1 o0", "raw 6.1.3->5.1.2 k1 n2 o0"}},
        {"sources backwards", {3, 2, 1},
         {"raw 6.1.3->5.1.1 k1 n1 o0", "raw 6.1.2->5.1.2 k1 n1 o0", "raw 6.1.1->5.1.3 k1 n1 o0"}},
    };
    for (const Case &c : cases) {
        CsvFixture f(1, 4);
        std::string text = header;
        for (int t = 1; t <= 3; ++t) {
            char d[64], src[64];
            snprintf(d, sizeof d, "Tri-E1, 1, Port-01, ts%02d, , , ", t);
            snprintf(src, sizeof src, "Tri-E1, 2, Port-01, ts%02d, , , ", c.sources[t - 1]);
            text += row("bidirectional", "data", d, src);
        }
        Messages m;
        run(f.box, text, m);
        EXPECT_TRUE(m.texts.empty()) << c.name;
        EXPECT_EQ(c.sent, op_calls()) << c.name;
    }
}

// A DS0 row holds only when the device has the same peer with the same
// channel kind.
TEST(csv_import, a_ds0_row_holds_only_with_the_same_channel_kind)
{
    for (const char *kind : {"data", "voice"}) {
        CsvFixture f(1, 2);
        f.map2(f.ts(f.a, 1, 1), f.ts(f.b, 1, 1), CHANNEL_DATA);
        std::string text = std::string(header) +
                           row("bidirectional", kind, "Tri-E1, 1, Port-01, ts01, , , ", "Tri-E1, 2, Port-01, ts01, , , ");
        Messages m;
        run(f.box, text, m);
        EXPECT_TRUE(m.texts.empty()) << kind;
        if (!strcmp(kind, "data")) {
            EXPECT_TRUE(op_calls().empty()) << op_calls()[0];
        } else {
            ASSERT_FALSE(op_calls().empty());
            EXPECT_EQ("clear 5.1.1 n1", op_calls().front());
            EXPECT_EQ("raw 6.1.1->5.1.1 k2 n1 o0", op_calls().back());
        }
    }
}

// A row that the run before it made true is not sent again.
TEST(csv_import, a_row_the_previous_run_made_true_is_not_sent_again)
{
    CsvFixture f(1, 2);
    std::string text = std::string(header) +
                       row("bidirectional", "data", "Tri-E1, 1, Port-01, ts01, , , ", "Tri-E1, 2, Port-01, ts01, , , ") +
                       row("bidirectional", "data", "Tri-E1, 2, Port-01, ts01, , , ", "Tri-E1, 1, Port-01, ts01, , , ");
    // The device then reports what the first run mapped.
    struct Hook {
        // The plain fake only records the call. This one also enters the connection in peers both
        // ways before passing the call on. It enters one timeslot whatever n is, which is enough
        // for this single-row run.
        static int set(Box *b, uint8_t ss, uint8_t sp, uint8_t st, uint8_t ds, uint8_t dp, uint8_t dt, ChannelType k,
                       uint8_t n, int one_way)
        {
            fake_xc().peers[{ds, dp, dt}] = {ss, sp, st, (int)k};
            fake_xc().peers[{ss, sp, st}] = {ds, dp, dt, (int)k};
            return fake_set_raw(b, ss, sp, st, ds, dp, dt, k, n, one_way);
        }
    };
    f.ops.set_map_entry_raw = Hook::set;
    Messages m;
    run(f.box, text, m);
    EXPECT_TRUE(m.texts.empty()) << testing::PrintToString(m.texts);
    EXPECT_EQ((std::vector<std::string>{"raw 6.1.1->5.1.1 k1 n1 o0"}), op_calls());
}

// "Unidirectional" in any case is a one-way map on a 1:N multicast device.
TEST(csv_import, the_type_word_in_any_case)
{
    for (const char *word : {"Unidirectional", "UNIDIRECTIONAL", "uniDirectional"}) {
        CsvFixture f(1, 2);
        f.box->multicast_1n = 1;
        std::string text = std::string(header) +
                           row(word, "data", "Tri-E1, 1, Port-01, ts01, , , ", "Tri-E1, 2, Port-01, ts01, , , ");
        Messages m;
        run(f.box, text, m);
        EXPECT_TRUE(m.texts.empty()) << word << ": " << testing::PrintToString(m.texts);
        ASSERT_FALSE(op_calls().empty()) << word;
        EXPECT_EQ("raw 6.1.1->5.1.1 k1 n1 o1", op_calls().back()) << word;
    }
}

// A NUL inside a line neither ends the line nor the file: it reads as a
// blank.
TEST(csv_import, a_nul_inside_a_line_reads_as_a_blank)
{
    CsvFixture f(1, 2);
    std::string r1 = row("bidirectional", "data", "Tri-E1, 1, Port-01, ts01, , , ", "Tri-E1, 2, Port-01, ts01, , , ");
    std::string r2 = row("bidirectional", "voice", "Tri-E1, 1, Port-01, ts02, , , ", "Tri-E1, 2, Port-01, ts02, , , ");
    // Four characters of "ts01" and the comma make 5, so the NUL lands just before the blank that
    // starts the next cell.
    r1.insert(r1.find("ts01") + 5, 1, '\0');  // "ts01,\0 , ..." : a leading blank of the next field
    std::string text = std::string(header) + r1 + r2;
    Messages m;
    ImportResult r = run(f.box, through_a_file(text), m);
    EXPECT_EQ(0, r.errors) << testing::PrintToString(m.texts);
    EXPECT_EQ((std::vector<std::string>{"raw 6.1.1->5.1.1 k1 n1 o0", "raw 6.1.2->5.1.2 k2 n1 o0"}), op_calls());
}

// --- SNCP (add/drop) rows applied ---

struct SncpFixture : MapFixture {
    // An STM-1 card in device slot 7, which the CSV text calls slot 3. v is indexed from 1 so that
    // v[4] is VC4-4; v[0] is null and must not be used.
    Card *p;
    HsEntry *v[7];
    SncpFixture()
    {
        p = path_card(7, 6);
        p->name = "STM-1";
        v[0] = nullptr;
        HsEntry *e = p->entries->child;
        for (int i = 1; i <= 6; ++i, e = e->next)
            v[i] = e;
    }
};

// The row holds only if both the peer and the second peer match. Otherwise whatever is mapped
// among destination, source and secondary is cleared in that order, and the protected connection
// is made last. An end that is free gets no clear, so the number of calls follows the state of the
// device.
TEST(csv_import, an_sncp_row_is_applied_after_freeing_its_source_and_secondary)
{
    const std::string line = row("pp_add_drop", "", "STM-1, 3, STM-1, VC4-1, , , ", "STM-1, 3, STM-1, VC4-2, , , ",
                                 "STM-1, 3, STM-1, VC4-3, , , ");
    struct Case {
        const char *name;
        void (*device)(SncpFixture &);
        std::vector<std::string> sent;
    } cases[] = {
        {"already holds",
         [](SncpFixture &f) {
             set_path_peer(f.v[1], f.v[2], XC_ADD_DROP);
             set_path_peer2(f.v[1], f.v[3]);
         },
         {}},
        {"the secondary differs on the device",
         [](SncpFixture &f) {
             set_path_peer(f.v[1], f.v[2], XC_ADD_DROP);
             set_path_peer2(f.v[1], f.v[4]);
         },
         {"clear paths VC4-1 n1", "sncp VC4-2,VC4-3->VC4-1 n1"}},
        {"the add/drop source feeds another path",
         [](SncpFixture &f) { set_path_peer(f.v[2], f.v[5], XC_BIDIRECTIONAL), set_path_peer(f.v[5], f.v[2], 2); },
         {"clear paths VC4-2 n1", "sncp VC4-2,VC4-3->VC4-1 n1"}},
        {"the secondary feeds another path",
         [](SncpFixture &f) { set_path_peer(f.v[3], f.v[6], XC_BIDIRECTIONAL), set_path_peer(f.v[6], f.v[3], 2); },
         {"clear paths VC4-3 n1", "sncp VC4-2,VC4-3->VC4-1 n1"}},
        {"all three mapped elsewhere",
         [](SncpFixture &f) {
             set_path_peer(f.v[1], f.v[4], XC_BIDIRECTIONAL), set_path_peer(f.v[4], f.v[1], 2);
             set_path_peer(f.v[2], f.v[5], XC_BIDIRECTIONAL), set_path_peer(f.v[5], f.v[2], 2);
             set_path_peer(f.v[3], f.v[6], XC_BIDIRECTIONAL), set_path_peer(f.v[6], f.v[3], 2);
         },
         {"clear paths VC4-1 n1", "clear paths VC4-2 n1", "clear paths VC4-3 n1", "sncp VC4-2,VC4-3->VC4-1 n1"}},
    };
    for (const Case &c : cases) {
        SncpFixture f;
        c.device(f);
        Messages m;
        ImportResult r = run(f.box, std::string(header) + line, m);
        EXPECT_EQ(0, r.errors) << c.name << ": " << testing::PrintToString(m.texts);
        EXPECT_EQ(c.sent, op_calls()) << c.name;
    }
}

// A path row holds only when the device has the same peer in the row's
// mode: a one-way connection named by a two-way row is sent again.
TEST(csv_import, a_path_row_holds_only_in_the_same_mode)
{
    const std::string line = row("bidirectional", "", "STM-1, 3, STM-1, VC4-1, , , ", "STM-1, 3, STM-1, VC4-2, , , ");
    struct Case {
        const char *name;
        int two_way;  // on the device; else VC4-1 is fed one-way from VC4-2
        std::vector<std::string> sent;
    } cases[] = {
        {"two-way on the device", 1, {}},
        {"one-way on the device", 0, {"clear paths VC4-1 n1", "paths VC4-2->VC4-1 d2 n1"}},
    };
    for (const Case &c : cases) {
        SncpFixture f;
        set_path_peer(f.v[1], f.v[2], c.two_way ? XC_BIDIRECTIONAL : XC_UNIDIRECTIONAL);
        if (c.two_way)
            set_path_peer(f.v[2], f.v[1], XC_BIDIRECTIONAL);
        Messages m;
        ImportResult r = run(f.box, std::string(header) + line, m);
        EXPECT_EQ(0, r.errors) << c.name << ": " << testing::PrintToString(m.texts);
        EXPECT_EQ(c.sent, op_calls()) << c.name;
    }
}

// --- the file as another editor may have saved it ---

// Eight rows ts01..ts08 of port 1 both ways, every line ended by end.
std::string eight_rows(const std::string &end)
{
    std::string text = std::string(header).substr(0, strlen(header) - 2) + end;
    for (int t = 1; t <= 8; ++t) {
        char line[160];
        snprintf(line, sizeof line,
                 "bidirectional, data, Tri-E1, 1, Port-01, ts%02d, , , Tri-E1, 2, Port-01, ts%02d, , , "
                 ", , , , , , # ",
                 t, t);
        text += line + end;
    }
    return text + end;
}

// All five files must give the same single request for eight timeslots. A line end read wrongly
// would lose rows or split the run, and a byte-order mark left in place would hide the # that
// marks the header as a comment. The line count has to agree as well, with CR LF counted once.
TEST(csv_import, line_ends_of_every_kind_and_a_byte_order_mark_read_alike)
{
    struct Case {
        const char *name;
        std::string text;
    } cases[] = {
        {"CR LF", eight_rows("\r\n")},
        {"LF", eight_rows("\n")},
        {"CR only", eight_rows("\r")},
        {"byte-order mark, CR LF", "\xEF\xBB\xBF" + eight_rows("\r\n")},
        {"byte-order mark, CR only", "\xEF\xBB\xBF" + eight_rows("\r")},
    };
    for (const Case &c : cases) {
        CsvFixture f(1, 8);
        Messages m;
        std::string text = through_a_file(c.text);
        ImportResult r = run(f.box, text, m);
        EXPECT_EQ(0, r.errors) << c.name;
        EXPECT_TRUE(m.texts.empty()) << c.name << ": " << testing::PrintToString(m.texts);
        EXPECT_EQ((std::vector<std::string>{"raw 6.1.1->5.1.1 k1 n8 o0"}), op_calls()) << c.name;
        // header, eight rows, the empty end line
        EXPECT_EQ(10, count_text_lines(text.data(), text.size())) << c.name;
    }
}

// Every kind of line end comes back as one "\n", and a last line without one comes back bare. Here
// a returned line has at most 1022 characters: 1021 and the newline fit, while 1023 are cut after
// 1022 and the rest follows as a line of its own. at carries the position from call to call and
// must start at 0.
TEST(next_text_line, ends_and_the_chunk_limit)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\nc\rd", {"a\n", "b\n", "c\n", "d"}},
        {"\r\r\n\n", {"\n", "\n", "\n"}},
        {"x\r", {"x\n"}},
        // a CR LF split by the chunk limit is still one line end
        {std::string(1021, 'y') + "\r\nz", {std::string(1021, 'y') + "\n", "z"}},
        {std::string(1023, 'y') + "\r", {std::string(1022, 'y'), "y\n"}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> got;
        size_t at = 0;
        char line[CSV_LINE_MAX + 1];
        while (next_text_line(c.text.data(), c.text.size(), &at, line))
            got.push_back(line);
        EXPECT_EQ(c.lines, got) << testing::PrintToString(c.text.substr(0, 8));
    }
}

TEST(csv_import, short_lines_are_reported_and_a_suppressed_import_sums_up)
{
    std::string row19 = "bidirectional, data, Tri-E1, 1, Port-01, ts01, , , Tri-E1, 2, Port-01, ts01, , , , , , , #\r\n";
    std::string text = std::string(header) + row19 + "\r\n   \r\n" +
                       row("bidirectional", "data", "Tri-E1, 1, Port-01, ts02, , , ", "Tri-E1, 2, Port-01, ts02, , , ") +
                       "bidirectional, data\r\n" +
                       row("bidirectional", "data", "Tri-E1, 9, Port-01, ts03, , , ", "Tri-E1, 2, Port-01, ts03, , , ");
    {
        CsvFixture f(1, 4);
        Messages m;
        ImportResult r = run(f.box, through_a_file(text), m);
        EXPECT_EQ((std::vector<std::string>{
                      "Import file line 2, too few fields.", "Import file line 6, too few fields.",
                      "Import file line 7, invalid target. May be due to configuration or granularity mismatch."}),
                  m.texts);
        EXPECT_EQ(3, r.errors);
        EXPECT_EQ((std::vector<std::string>{"raw 6.1.2->5.1.2 k1 n1 o0"}), op_calls());
        // With warnings shown the user has already seen a box for each bad line, so the summary
        // must stay silent although errors is 3.
        report_import_summary(r);  // warnings were shown one by one
        EXPECT_TRUE(ui_records().empty()) << ui_messages();
    }
    {
        CsvFixture f(1, 4);
        csv_options.suppress_warnings = 1;
        Messages m;
        ImportResult r = run(f.box, through_a_file(text), m);
        EXPECT_TRUE(m.texts.empty());
        EXPECT_EQ(3, r.errors);
        report_import_summary(r);
        ASSERT_EQ(1u, ui_records().size()) << ui_messages();
        EXPECT_EQ("show_message", ui_records()[0].kind);
        EXPECT_EQ("3 lines were not imported", ui_records()[0].text);
        ui_records_clear();
        // A result without errors shows no box, even while warnings are suppressed.
        ImportResult clean = {};
        report_import_summary(clean);
        EXPECT_TRUE(ui_records().empty()) << ui_messages();
        csv_options.suppress_warnings = 0;
    }
}

// --- rows the Map buttons would refuse ---

struct MixedFixture : CsvFixture {
    // Holds DS0 endpoints and paths side by side, so that a row can name two existing ends that do
    // not fit together.
    Card *p;
    MixedFixture() : CsvFixture(1, 4)
    {
        p = path_card(7, 4);
        p->name = "STM-1";
        child_at(p->entries->child, 3)->type = ENDPOINT_TU12;  // VC4-4 stands for a TU-12
    }
    // confirm_loopback is a global hook that a test may have set; leaving it would let that test's
    // answer reach later ones.
    ~MixedFixture() { confirm_loopback = nullptr; }
};

TEST(csv_import, rows_the_map_buttons_refuse_are_errors_and_send_nothing)
{
    struct Case {
        const char *name;
        std::string row;
    } cases[] = {
        {"path against DS0",
         row("bidirectional", "", "STM-1, 3, STM-1, VC4-1, , , ", "Tri-E1, 1, Port-01, ts01, , , ")},
        {"DS0 against path",
         row("bidirectional", "data", "Tri-E1, 1, Port-01, ts01, , , ", "STM-1, 3, STM-1, VC4-1, , , ")},
        {"VC4 against TU12",
         row("unidirectional", "", "STM-1, 3, STM-1, VC4-1, , , ", "STM-1, 3, STM-1, VC4-4, , , ")},
        {"protected from a DS0",
         row("pp_add_drop", "", "STM-1, 3, STM-1, VC4-1, , , ", "STM-1, 3, STM-1, VC4-2, , , ",
             "Tri-E1, 1, Port-01, ts01, , , ")},
        {"protected from a TU12",
         row("pp_add_drop", "", "STM-1, 3, STM-1, VC4-1, , , ", "STM-1, 3, STM-1, VC4-4, , , ",
             "STM-1, 3, STM-1, VC4-2, , , ")},
    };
    for (const Case &c : cases) {
        MixedFixture f;
        std::string text = std::string(header) + c.row +
                           row("bidirectional", "", "STM-1, 3, STM-1, VC4-2, , , ", "STM-1, 3, STM-1, VC4-3, , , ");
        Messages m;
        ImportResult r = run(f.box, through_a_file(text), m);
        EXPECT_EQ((std::vector<std::string>{"Import file line 2, mapping error."}), m.texts) << c.name;
        EXPECT_EQ(1, r.errors) << c.name;
        // the good row after it still goes
        EXPECT_EQ((std::vector<std::string>{"paths VC4-3->VC4-2 d2 n1"}), op_calls()) << c.name;
    }
}

// Each row connects a path to itself. The two rows are neighbours and form one run, so there is
// one question for both, and a yes sends them as n2. A no is the user's choice and not a failure:
// errors stays 0 and no message appears.
TEST(csv_import, a_loopback_run_asks_once_and_a_no_sends_nothing)
{
    // Static, because the hook is a lambda without captures and can reach no other locals. Both
    // are set again for each answer.
    static int asked, given;
    std::string text = std::string(header) +
                       row("bidirectional", "", "STM-1, 3, STM-1, VC4-1, , , ", "STM-1, 3, STM-1, VC4-1, , , ") +
                       row("bidirectional", "", "STM-1, 3, STM-1, VC4-2, , , ", "STM-1, 3, STM-1, VC4-2, , , ");
    for (int answer : {0, 1}) {
        MixedFixture f;
        asked = 0, given = answer;
        // The comma operator counts the question first and then returns the prepared answer.
        confirm_loopback = [] { return asked++, given; };
        Messages m;
        ImportResult r = run(f.box, through_a_file(text), m);
        EXPECT_EQ(1, asked) << answer;
        EXPECT_EQ(0, r.errors);
        EXPECT_TRUE(m.texts.empty());
        if (answer)
            EXPECT_EQ((std::vector<std::string>{"paths VC4-1->VC4-1 d2 n2"}), op_calls());
        else
            EXPECT_TRUE(op_calls().empty()) << op_calls()[0];
    }
}

}  // namespace
