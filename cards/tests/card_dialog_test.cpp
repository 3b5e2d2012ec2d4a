// The column-dialog, range and cell-array engines and the popup contract,
// driven through a recorded dialog view and the real access layer over a
// recording agent, so each test sees exactly what would go to the device.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "cards/card_dialog.h"
#include "cards/tests/fake_agent.h"
#include "core/box.h"
#include "core/card.h"
#include "core/models.h"
#include "tests/support/ui_recorder.h"

namespace {

// --- A dialog view kept in maps --------------------------------------------------

struct FakeControls {
    // Controls a test never sets read as 0, because operator[] inserts a zero entry, so an
    // untouched radio button or check box counts as clear.
    std::map<int, int> checks;
    std::map<int, std::string> texts;
    std::map<int, int> list_index;
    std::map<int, int> list_size;
    std::map<int, int> enabled;
};

int fake_get_check(void *h, int ctrl) { return static_cast<FakeControls *>(h)->checks[ctrl]; }
void fake_set_check(void *h, int ctrl, int on) { static_cast<FakeControls *>(h)->checks[ctrl] = on; }
// The choices are ignored and only their count is kept. Filling also drops the selection to -1, so
// a selection made before the fill is lost.
void fake_fill_list(void *h, int ctrl, const BindingChoice *, int count)
{
    static_cast<FakeControls *>(h)->list_size[ctrl] = count;
    static_cast<FakeControls *>(h)->list_index[ctrl] = -1;
}
int fake_get_list_index(void *h, int ctrl)
{
    // The count() test matters: a plain m[ctrl] would insert 0 and report the first row as
    // selected, while -1 has to mean that nothing is selected.
    auto &m = static_cast<FakeControls *>(h)->list_index;
    return m.count(ctrl) ? m[ctrl] : -1;
}
void fake_set_list_index(void *h, int ctrl, int index) { static_cast<FakeControls *>(h)->list_index[ctrl] = index; }
void fake_get_text(void *h, int ctrl, char *buffer, int size)
{
    // snprintf cuts the text to the engine's buffer and still terminates it. A control without
    // text gives an empty string.
    snprintf(buffer, static_cast<size_t>(size), "%s", static_cast<FakeControls *>(h)->texts[ctrl].c_str());
}
void fake_set_text(void *h, int ctrl, const char *text) { static_cast<FakeControls *>(h)->texts[ctrl] = text; }
void fake_enable(void *h, int ctrl, int on) { static_cast<FakeControls *>(h)->enabled[ctrl] = on; }

// The initializer is positional, so the functions must stay in the member order of DialogView. The
// view only borrows the pointer to controls, which must outlive it.
DialogView view_of(FakeControls *controls)
{
    return {controls,      fake_get_check, fake_set_check, fake_fill_list, fake_get_list_index,
            fake_set_list_index, fake_get_text, fake_set_text, fake_enable};
}

// --- A card dialog of three kinds of controls ---------------------------------------

enum { IDC_MODE_A = 1001, IDC_MODE_B = 1002, IDC_LOOP = 1003, IDC_RATE = 1004, IDC_LEVEL = 1005, IDC_STATE = 1006 };

// Each choice pairs a control with the column value it stands for: value 1 checks IDC_MODE_A and
// value 2 checks IDC_MODE_B.
const BindingChoice mode_radios[] = {{IDC_MODE_A, 1, nullptr}, {IDC_MODE_B, 2, nullptr}};
// List rows have no control id of their own; their position is the list index. Value 5 is
// therefore shown as index 1, and index 2 is written as 9.
const BindingChoice rate_items[] = {{0, 3, "64K"}, {0, 5, "128K"}, {0, 9, "256K"}};
const BindingChoice state_texts[] = {{0, 1, "Up"}, {0, 2, "Down"}};

// Each row starts with the kind, the column number and the control. The radio row has control 0
// because its choices carry the ids. For the check box, 2 is the value when checked and 1 the
// value when clear. The decimal row accepts 0 to 20 and carries the message shown for other input.
const ColumnBinding test_bindings[] = {
    {BIND_RADIO, 2, 0, mode_radios, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_CHECK, 3, IDC_LOOP, nullptr, 0, 0, 0, 2, 1, nullptr, nullptr},
    {BIND_LIST, 4, IDC_RATE, rate_items, 3, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_DECIMAL, 6, IDC_LEVEL, nullptr, 0, 0, 20, 0, 0, "Level invalid.  Please correct or cancel.", nullptr},
    {BIND_DISPLAY, 7, IDC_STATE, state_texts, 2, 0, 0, 0, 0, nullptr, nullptr},
};

// Columns 2, 3, 4, 6 written; 7 (state) only read. Branch 13 + base, table 5.
const ColumnDialog test_card_dialog = {
    301, "Test Card", CONTEXT_CARD, {13, 1, {5}, 1, INDEX_CARD_SLOT, {}, 0},
    (1u << 1) | (1u << 2) | (1u << 3) | (1u << 5) | (1u << 6),
    (1u << 1) | (1u << 2) | (1u << 3) | (1u << 5),
    "Test", test_bindings, 5, nullptr, nullptr, nullptr, nullptr,
};

const CardType fxs_row = {11, 11, "FXS", 1, 12, 0, 0, 0, build_port_entries, nullptr, 0, 2, 113, 0, nullptr};

// Every test gets a new box, card, context and set of controls, with the run built over them. The
// run works on the context member itself, which is why tests can look in context.values after
// calling the engine.
class ColumnEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The UI records are shared by all tests, so they are emptied here; otherwise the checks
        // for no messages would see those of an earlier test.
        ui_records_clear();
        agent = &use_fake_agent();
        fake_box(&box, 3448);
        card.slot = card.unit = 6;
        card.position = 6;  // slot name "2"
        card.card_type = &fxs_row;
        context = CardDialogContext();
        context.slot_name = "2";
        context.card = &card;
        run = column_dialog_card_run(&test_card_dialog, &box, &context);
        view = view_of(&controls);
        // These values open as radio A checked, the loop box clear, list row 1, the text "7" and
        // the state "Down". The tests change one side or the other from this common start.
        set_device(1, 1, 5, 7, 2);
    }
    void TearDown() override
    {
        stop_fake_agent();
        set_column_io(nullptr);
    }
    // The instance is branch 13, table 5, entry 1, the column, then the card's slot 6 as the
    // index. It must agree with the address in test_card_dialog, or the agent will not find the
    // objects.
    std::vector<oid> column(int c) { return p_oid(3448, {13, 5, 1, static_cast<oid>(c), 6}); }
    void set_device(long mode, long loop, long rate, long level, long state)
    {
        agent->objects[column(2)] = mode;
        agent->objects[column(3)] = loop;
        agent->objects[column(4)] = rate;
        agent->objects[column(6)] = level;
        agent->objects[column(7)] = state;
    }
    // p_oid puts eight arcs in front of its list. Branch, table and entry take indexes 8 to 10, so
    // the column number is at index 11.
    std::vector<int> columns_of(const AgentRequest &r)
    {
        std::vector<int> out;
        for (const AgentVar &v : r.vars)
            out.push_back(static_cast<int>(v.name[8 + 3]));
        return out;
    }
    FakeAgent *agent;
    Box box;
    Card card = {};
    CardDialogContext context;
    ColumnDialogRun run;
    FakeControls controls;
    DialogView view;
};

// Opening sends a single GET for the whole read mask, including the column that is only displayed,
// and returns 0 on success.
TEST_F(ColumnEngine, OpeningReadsTheMaskAndSetsTheControls)
{
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    ASSERT_EQ(agent->seen.size(), 1u);
    EXPECT_EQ(agent->seen[0].command, SNMP_MSG_GET);
    // The masks keep column c in bit c - 1, so 1u << 6 asks for column 7. The variables go out in
    // rising column order.
    EXPECT_EQ(columns_of(agent->seen[0]), (std::vector<int>{2, 3, 4, 6, 7}));
    EXPECT_EQ(oid_string(agent->seen[0].vars[0].name), oid_string(column(2)));
    EXPECT_EQ(controls.checks[IDC_MODE_A], 1);
    EXPECT_EQ(controls.checks[IDC_MODE_B], 0);
    EXPECT_EQ(controls.checks[IDC_LOOP], 0);
    EXPECT_EQ(controls.list_size[IDC_RATE], 3);
    // Filling the list sets the index to -1, so finding 1 here also proves that the engine selects
    // the row after it fills the list.
    EXPECT_EQ(controls.list_index[IDC_RATE], 1);
    EXPECT_EQ(controls.texts[IDC_LEVEL], "7");
    EXPECT_EQ(controls.texts[IDC_STATE], "Down");
    // values is indexed by column number, not by the position of the binding: column 7 is the
    // fifth binding but sits at values[7].
    EXPECT_EQ(context.values[7], 2);
    EXPECT_TRUE(ui_records().empty());
}

// OK always reads the device again before it decides what to write. With nothing different no SET
// follows, and the result is still 1, which ends the dialog.
TEST_F(ColumnEngine, UnchangedOkReadsAgainAndWritesNothing)
{
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    ASSERT_EQ(agent->seen.size(), 2u);
    EXPECT_EQ(agent->seen[1].command, SNMP_MSG_GET);
    EXPECT_EQ(columns_of(agent->seen[1]), (std::vector<int>{2, 3, 4, 6, 7}));
    EXPECT_TRUE(ui_records().empty());
    // A depth of 0 shows that each wait cursor put up during the exchange was taken down again.
    // The failure tests check the same, since an early return could skip it.
    EXPECT_EQ(ui_wait_cursor_depth(), 0);
}

TEST_F(ColumnEngine, ChangedOkWritesOnlyTheChangedWriteMaskColumns)
{
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    // The fake view has no radio groups, so the test must clear one button itself when it checks
    // the other.
    controls.checks[IDC_MODE_A] = 0;
    controls.checks[IDC_MODE_B] = 1;
    controls.texts[IDC_LEVEL] = "12";
    set_device(1, 1, 5, 7, 1);  // the read-only state moved meanwhile
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    ASSERT_EQ(agent->seen.size(), 3u);
    const AgentRequest &set = agent->seen[2];
    EXPECT_EQ(set.command, SNMP_MSG_SET);
    // Mode went from 1 to 2 and level from 7 to 12. Loop and rate equal the second read and are
    // left out, and column 7 differs but is outside the write mask.
    EXPECT_EQ(columns_of(set), (std::vector<int>{2, 6}));
    EXPECT_EQ(set.vars[0].value, 2);
    EXPECT_EQ(set.vars[1].value, 12);
    // After a successful write the context holds the new values, so code that uses it later sees
    // what was sent.
    EXPECT_EQ(context.values[2], 2);
    EXPECT_EQ(context.values[6], 12);
}

TEST_F(ColumnEngine, TheComparisonIsWithTheSecondRead)
{
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    set_device(2, 2, 9, 7, 2);  // someone else changed mode, loop and rate
    // The controls still show the first read: they are written back.
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    ASSERT_EQ(agent->seen.size(), 3u);
    // The controls give 1, 1, 5 and 7 while the second read gives 2, 2, 9 and 7, so the first
    // three columns differ and are sent. Comparing with the first read would have found no change.
    EXPECT_EQ(columns_of(agent->seen[2]), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(agent->seen[2].vars[0].value, 1);
    EXPECT_EQ(agent->seen[2].vars[1].value, 1);
    EXPECT_EQ(agent->seen[2].vars[2].value, 5);
}

// A radio group with no button checked and a list with no row selected yield no value, so those
// columns keep what was read and compare as unchanged. Only the check box, now 2 instead of 1, is
// written.
TEST_F(ColumnEngine, NothingCheckedOrSelectedKeepsTheValueRead)
{
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    controls.checks[IDC_MODE_A] = 0;
    controls.checks[IDC_MODE_B] = 0;
    controls.list_index[IDC_RATE] = -1;
    controls.checks[IDC_LOOP] = 1;  // the check box always gives a value
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    ASSERT_EQ(agent->seen.size(), 3u);
    EXPECT_EQ(columns_of(agent->seen[2]), (std::vector<int>{3}));
    EXPECT_EQ(agent->seen[2].vars[0].value, 2);
}

// The text is checked before the second read, so a refused OK costs no exchange: the request count
// stays at the one from opening. The dialog stays open, which lets the loop try one bad text after
// another on the same run.
TEST_F(ColumnEngine, AFailedTextCheckStaysOpenAndSendsNothing)
{
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    // The limits are 0 and 20, so "21" is just above and "-1" just below; the other two are not
    // numbers at all.
    for (const char *bad : {"21", "", "x", "-1"}) {
        ui_records_clear();
        controls.texts[IDC_LEVEL] = bad;
        controls.checks[IDC_MODE_B] = 1;
        controls.checks[IDC_MODE_A] = 0;
        EXPECT_EQ(column_dialog_ok(&run, &view), DIALOG_STAY_OPEN) << bad;
        ASSERT_EQ(ui_records().size(), 1u);
        EXPECT_EQ(ui_records()[0].kind, "show_message");
        EXPECT_EQ(ui_records()[0].text, "Level invalid.  Please correct or cancel.");
        // The radio binding comes before the decimal one and already has a valid new choice, 2. It
        // must not reach the context when a later binding fails.
        EXPECT_EQ(context.values[2], 1) << "values keep the read until OK succeeds";
    }
    EXPECT_EQ(agent->seen.size(), 1u);
}

TEST_F(ColumnEngine, AFailedSecondReadWritesNothingAndEndsWithOne)
{
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    controls.texts[IDC_LEVEL] = "3";
    // Requests are counted from 1 by what the agent has seen. Opening was the first, so the second
    // is the read made by OK.
    agent->fail_request = 2;
    agent->fail_status = -2;
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(agent->seen.size(), 2u);
    ASSERT_EQ(ui_records().size(), 1u);
    EXPECT_EQ(ui_records()[0].kind, "main_error_dialog");
    EXPECT_NE(ui_records()[0].text.find("while reading configuration."), std::string::npos);
    EXPECT_EQ(ui_wait_cursor_depth(), 0);
}

// The opening read, the second read and the SET make three requests, so the third is the write.
// SNMP status 10 is wrongValue. The dialog ends with 1 even though the write failed; the user
// learns of it only from the message.
TEST_F(ColumnEngine, AFailedWriteIsReportedAndEndsWithOne)
{
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    controls.texts[IDC_LEVEL] = "3";
    agent->fail_request = 3;
    agent->fail_status = 10;
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    ASSERT_EQ(agent->seen.size(), 3u);
    ASSERT_EQ(ui_records().size(), 1u);
    EXPECT_NE(ui_records()[0].text.find("while setting configuration."), std::string::npos);
    EXPECT_NE(ui_records()[0].text.find("Wrong value"), std::string::npos);
}

// A missing object shows up in two ways. With exceptions the exchange succeeds but one value is
// absent, and the engine must notice the short answer itself. In version 1 the error fails the
// whole request. Both must end in one message and the result 1 instead of 0.
TEST_F(ColumnEngine, AFailedOpeningReadIsReported)
{
    agent->objects.erase(column(6));
    agent->v1 = false;  // noSuchObject: the read misses a column
    EXPECT_EQ(column_dialog_open(&run, &view), 1);
    ASSERT_EQ(ui_records().size(), 1u);
    EXPECT_EQ(ui_records()[0].kind, "show_error");
    EXPECT_EQ(ui_records()[0].text, "get Test config, device did not return all parameters");

    ui_records_clear();
    agent->v1 = true;  // noSuchName: the whole request fails
    EXPECT_EQ(column_dialog_open(&run, &view), 1);
    ASSERT_EQ(ui_records().size(), 1u);
    EXPECT_NE(ui_records()[0].text.find("Unknown object name"), std::string::npos);
}

struct Rebuilds {
    int calls = 0;
    int32_t device_level = 0;
    int32_t new_level = 0;
};
// The hook is a plain function pointer without a place for test data, so its notes go to a global
// that the test resets before use.
Rebuilds rebuilds;

// Both arrays are indexed by column number. The first holds what the device had before the write,
// the second what was written.
void note_write(ColumnDialogRun *, const int32_t *device_values, const int32_t *new_values)
{
    ++rebuilds.calls;
    rebuilds.device_level = device_values[6];
    rebuilds.new_level = new_values[6];
}

TEST_F(ColumnEngine, AfterWriteSeesTheDeviceValuesAndOnlyFollowsASuccess)
{
    // The shared dialog is const, so the hook goes into a local copy. The run points to that copy,
    // which must live as long as the run is used in this test.
    ColumnDialog dialog = test_card_dialog;
    dialog.after_write = note_write;
    run.dialog = &dialog;
    rebuilds = Rebuilds();
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    controls.texts[IDC_LEVEL] = "9";
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(rebuilds.calls, 1);
    EXPECT_EQ(rebuilds.device_level, 7);
    EXPECT_EQ(rebuilds.new_level, 9);

    controls.texts[IDC_LEVEL] = "4";
    // The next OK sends its read first and its SET second, hence the current count plus 2. Three
    // requests have gone out by now, so the fifth one fails.
    agent->fail_request = static_cast<int>(agent->seen.size()) + 2;  // the write
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    // The count is still 1: a failed SET must not trigger the hook, which would otherwise act on
    // values the device never took.
    EXPECT_EQ(rebuilds.calls, 1);
}

// The caption is the title, " - " and the suffix, cut to 99 characters. The buffer here holds 128,
// so the cut comes from the function's own limit and not from the buffer. An empty title drops the
// separator too.
TEST(DialogCaption, SuffixAndCut)
{
    char out[128];
    format_dialog_caption(out, sizeof out, "FXS Card", "3");
    EXPECT_STREQ(out, "FXS Card - 3");
    std::string long_title(200, 'x');
    format_dialog_caption(out, sizeof out, "Port", long_title.c_str());
    EXPECT_EQ(strlen(out), 99u);
    EXPECT_EQ(std::string(out).substr(0, 7), "Port - ");
    // Dialogs whose caption is the slot name or endpoint title alone.
    format_dialog_caption(out, sizeof out, "", "Trib3");
    EXPECT_STREQ(out, "Trib3");
    format_dialog_caption(out, sizeof out, "", long_title.c_str());
    EXPECT_EQ(strlen(out), 99u);
}

// --- Range -------------------------------------------------------------------------

const BindingChoice plar_radios[] = {{2001, 1, nullptr}, {2002, 2, nullptr}};
const ColumnBinding plar_bindings[] = {{BIND_RADIO, 3, 0, plar_radios, 2, 0, 0, 0, 0, nullptr, nullptr}};
// Controls 2010 and 2011 hold the first and last port of the range.
const RangeSpec port_range = {RANGE_PORT, 2010, 2011, nullptr, nullptr, nullptr};
// Bit 2 in both masks is column 3, the only one this dialog reads and writes. The pointer to
// port_range at the end is what makes OK repeat its work for each port in the range.
const ColumnDialog port_range_dialog = {
    184,         "Magneto Port", CONTEXT_PORT, {17, 1, {3}, 1, INDEX_ENTRY_PORT, {}, 0}, 1u << 2, 1u << 2,
    "Mag Card",  plar_bindings,  1,            nullptr, nullptr, nullptr, &port_range,
};

// This fixture keeps the agent, box and card of ColumnEngine and replaces the run with one for a
// port. Its context has its own entry, so the card context plays no part in these tests.
class RangeEngine : public ColumnEngine {
protected:
    void SetUp() override
    {
        // The base must run first: it creates the agent that receives the port objects, and it
        // sets the run that is replaced below.
        ColumnEngine::SetUp();
        for (int p = 1; p <= 12; ++p)
            agent->objects[port_column(p)] = 1;
        port = HsEntry();
        port.card = &card;
        port.slot = 6;
        port.port = 2;
        port_context = PortDialogContext();
        port_context.title = "2, Port-02";
        port_context.entry = &port;
        run = column_dialog_port_run(&port_range_dialog, &box, &port_context);
    }
    // The index is the slot followed by the port. After the eight arcs from p_oid the port is at
    // index 13, where the trace in the first test reads it.
    std::vector<oid> port_column(int p) { return p_oid(3448, {17, 3, 1, 3, 6, static_cast<oid>(p)}); }
    HsEntry port;
    PortDialogContext port_context;
};

TEST_F(RangeEngine, EditsStartAtTheClickedPortAndEachPortIsReadAndWritten)
{
    agent->objects[port_column(4)] = 2;  // already as chosen: read, not written
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    // Both range fields start at the clicked port, written with two digits, so OK without an edit
    // applies to that port alone.
    EXPECT_EQ(controls.texts[2010], "02");
    EXPECT_EQ(controls.texts[2011], "02");
    controls.texts[2011] = "05";
    controls.checks[2001] = 0;
    controls.checks[2002] = 1;
    // Dropping the opening read leaves only the requests made by OK in the trace.
    agent->seen.clear();
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    std::vector<std::string> got;
    for (const AgentRequest &r : agent->seen)
        got.push_back((r.command == SNMP_MSG_GET ? "get " : "set ") + std::to_string(r.vars[0].name[13]));
    // Each port gets its own read and its own comparison, just before its write. Port 4 already
    // holds 2, so it has a get without a set.
    EXPECT_EQ(got, (std::vector<std::string>{"get 2", "set 2", "get 3", "set 3", "get 4", "get 5", "set 5"}));
    for (int p = 2; p <= 5; ++p)
        EXPECT_EQ(agent->objects[port_column(p)], 2) << p;
    EXPECT_EQ(agent->objects[port_column(6)], 1);
    EXPECT_TRUE(ui_records().empty());
}

TEST_F(RangeEngine, TheFirstFailureStopsTheLoop)
{
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    controls.texts[2010] = "1";
    controls.texts[2011] = "5";
    controls.checks[2001] = 0;
    controls.checks[2002] = 1;
    agent->seen.clear();
    // Every port takes a read and a write here: port 1 uses requests 1 and 2, port 2 uses 3 and 4,
    // and port 3 uses 5 and 6.
    agent->fail_request = 6;  // the write of port 3
    agent->fail_status = 17;
    EXPECT_EQ(column_dialog_ok(&run, &view), 1);
    EXPECT_EQ(agent->seen.size(), 6u);
    // Ports 1 and 2 keep their new value, because nothing is rolled back when a later port fails.
    // Ports after the failed one are not even read.
    EXPECT_EQ(agent->objects[port_column(1)], 2);
    EXPECT_EQ(agent->objects[port_column(2)], 2);
    EXPECT_EQ(agent->objects[port_column(3)], 1);
    EXPECT_EQ(agent->objects[port_column(4)], 1);
    // Two messages appear in this order: the error of the write itself, then the one that names
    // the port where the loop stopped.
    ASSERT_EQ(ui_records().size(), 2u);
    EXPECT_NE(ui_records()[0].text.find("Not writable"), std::string::npos);
    EXPECT_EQ(ui_records()[1].kind, "show_message");
    EXPECT_EQ(ui_records()[1].text, "Failure applying settings to port 3.  Aborting.");
    EXPECT_EQ(ui_wait_cursor_depth(), 0);
}

// The three cases are a reversed range, a start below the first port and an end above the last
// one. All are refused before the first request, so a bad range never changes part of the ports.
TEST_F(RangeEngine, ARefusedRangeStaysOpenWithNothingSent)
{
    ASSERT_EQ(column_dialog_open(&run, &view), 0);
    struct Case {
        const char *from, *through;
        const char *text;
    } cases[] = {{"5", "3", "Invalid port range 5 through 3.  Please correct or cancel."},
                 {"0", "3", "Invalid port range 0 through 3.  Please correct or cancel."},
                 {"12", "13", "Invalid port range 12 through 13.  Please correct or cancel."}};
    agent->seen.clear();
    for (const Case &c : cases) {
        ui_records_clear();
        controls.texts[2010] = c.from;
        controls.texts[2011] = c.through;
        EXPECT_EQ(column_dialog_ok(&run, &view), DIALOG_STAY_OPEN);
        ASSERT_EQ(ui_records().size(), 1u);
        EXPECT_EQ(ui_records()[0].text, c.text);
    }
    EXPECT_TRUE(agent->seen.empty());
}

int fail_at_unit;
std::vector<int> applied;
// The unit is noted before the result is decided, so the failing unit is in the list as well. A
// fail_at_unit of 0 matches none of the units 3 to 6 and lets the whole range pass.
int apply_unit(void *, int unit)
{
    applied.push_back(unit);
    return unit == fail_at_unit;
}

TEST(RangeLoop, StopsAtTheFirstFailureWithTheUnitsText)
{
    // The kind changes only how the unit is named in the message: "port 5" for a port but "tsi3",
    // without a space, for the other kind.
    struct Case {
        int kind;
        int fail;
        int result;
        std::vector<int> applied;
        const char *text;
    } cases[] = {
        {RANGE_PORT, 0, 0, {3, 4, 5, 6}, nullptr},
        {RANGE_PORT, 5, 1, {3, 4, 5}, "Failure applying settings to port 5.  Aborting."},
        {RANGE_TSI, 3, 1, {3}, "Failure applying settings to tsi3.  Aborting."},
    };
    for (const Case &c : cases) {
        ui_records_clear();
        applied.clear();
        fail_at_unit = c.fail;
        EXPECT_EQ(apply_to_range(c.kind, 3, 6, apply_unit, nullptr), c.result);
        EXPECT_EQ(applied, c.applied);
        if (c.text) {
            ASSERT_EQ(ui_records().size(), 1u);
            EXPECT_EQ(ui_records()[0].text, c.text);
        } else {
            EXPECT_TRUE(ui_records().empty());
        }
    }
    // The arguments are from, through, first and last, and 0 means accepted. Both limits belong to
    // the range, so 1 through 4 passes while 1 through 5 does not.
    EXPECT_EQ(check_range(1, 1, 1, 4), 0);
    EXPECT_EQ(check_range(1, 4, 1, 4), 0);
    EXPECT_EQ(check_range(2, 1, 1, 4), 1);
    EXPECT_EQ(check_range(0, 1, 1, 4), 1);
    EXPECT_EQ(check_range(1, 5, 1, 4), 1);
}

// --- Cell array -----------------------------------------------------------------------

// Cells of states 1..3, bits 1..4, at P.13.2.1.4.s.t.k; state 2 is skipped.
int test_cell_oid(Box *box, const void *context, int cell)
{
    // The cells run through the four bits of one state before the next state: cell 1 is state 1,
    // bit 2, and cell 10 is state 3, bit 3.
    int state = cell / 4 + 1, bit = cell % 4 + 1;
    // A result of 0 says that the cell has no object. Cells 4 to 7 are then left out of both the
    // read and the writes.
    if (state == 2)
        return 0;
    return box_oid(box, 13, 2, 1, 4, *static_cast<const int *>(context), state, bit);
}
// There are 12 cells, and 255 is the value left in a cell that was not read.
const CellArray test_cells = {12, test_cell_oid, 255, 1};

TEST(CellArrayEngine, ReadsWithOneGetAndWritesEachChangedCell)
{
    ui_records_clear();
    FakeAgent &agent = use_fake_agent();
    Box box;
    fake_box(&box, 3448);
    int slot = 4;
    for (int state : {1, 3})
        for (int bit = 1; bit <= 4; ++bit)
            agent.objects[p_oid(3448, {13, 2, 1, 4, 4, static_cast<oid>(state), static_cast<oid>(bit)})] =
                0x100 + bit % 2;
    int32_t cells[12];
    ASSERT_EQ(read_cell_array(&box, &test_cells, &slot, cells), 0);
    ASSERT_EQ(agent.seen.size(), 1u);
    // Twelve cells less the four without an object leave eight variables, all in one request.
    EXPECT_EQ(agent.seen[0].vars.size(), 8u);
    // The agent holds 0x101 for odd bits and 0x100 for even ones, and the cells show 1 and 0, so
    // the high part does not reach the caller. The cells of state 2 keep 255.
    const int32_t want[12] = {1, 0, 1, 0, 255, 255, 255, 255, 1, 0, 1, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(cells[i], want[i]) << i;

    int32_t changed[12];
    memcpy(changed, cells, sizeof cells);
    changed[1] = 1;
    changed[5] = 0;   // a cell that is not written
    changed[10] = 2;
    agent.seen.clear();
    ASSERT_EQ(cell_array_ok(&box, &test_cells, &slot, changed), 0);
    // OK sends one GET for the current values and then a separate SET for each changed cell. Cells
    // 1 and 10 differ; cell 5 was edited too but has no object, so it causes no request.
    ASSERT_EQ(agent.seen.size(), 3u);
    EXPECT_EQ(agent.seen[0].command, SNMP_MSG_GET);
    EXPECT_EQ(agent.seen[1].command, SNMP_MSG_SET);
    EXPECT_EQ(oid_string(agent.seen[1].vars[0].name), oid_string(p_oid(3448, {13, 2, 1, 4, 4, 1, 2})));
    EXPECT_EQ(agent.seen[1].vars[0].value, 1);
    EXPECT_EQ(oid_string(agent.seen[2].vars[0].name), oid_string(p_oid(3448, {13, 2, 1, 4, 4, 3, 3})));
    EXPECT_EQ(agent.seen[2].vars[0].value, 2);
    EXPECT_TRUE(ui_records().empty());

    // The first failed SET stops the writes.
    changed[1] = 0;
    // Cells 1 and 2 both differ from the device now. Request 2 is the SET of cell 1, and its
    // failure means that cell 2 is never sent.
    changed[2] = 0;
    agent.seen.clear();
    agent.fail_request = 2;
    agent.fail_status = 5;
    EXPECT_EQ(cell_array_ok(&box, &test_cells, &slot, changed), 1);
    EXPECT_EQ(agent.seen.size(), 2u);
    ASSERT_EQ(ui_records().size(), 1u);
    EXPECT_NE(ui_records()[0].text.find("while setting configuration."), std::string::npos);

    // A short answer (v3 exceptions) leaves the missing cells unread.
    ui_records_clear();
    agent.seen.clear();
    // Requests are counted from 1, so 0 makes none of them fail.
    agent.fail_request = 0;
    agent.v1 = false;
    agent.objects.erase(p_oid(3448, {13, 2, 1, 4, 4, 3, 1}));
    // Missing cells are not an error here, unlike in the column dialog, where a short answer is
    // reported and the opening fails.
    ASSERT_EQ(read_cell_array(&box, &test_cells, &slot, cells), 0);
    EXPECT_EQ(cells[0], 1);
    EXPECT_EQ(cells[8], 255);
    EXPECT_EQ(cells[9], 255) << "the walk stops at the first answer that is not an INTEGER";
    EXPECT_TRUE(ui_records().empty());

    // A failed exchange is reported.
    agent.fail_request = 2;
    // The read above was request 1 since the list was cleared, so this one is request 2. The
    // negative status is reported as a timeout.
    agent.fail_status = -2;
    EXPECT_EQ(read_cell_array(&box, &test_cells, &slot, cells), 1);
    ASSERT_EQ(ui_records().size(), 1u);
    EXPECT_NE(ui_records()[0].text.find("timeout"), std::string::npos);
    stop_fake_agent();
}

// --- Popups -----------------------------------------------------------------------------

struct PopupLog {
    int menu_calls = 0;
    int menu_answer = 0;
    std::vector<std::string> menu_items;
    int dialog_result = 1;
    // A null dialog and a template_id of 0 mean that nothing was opened; the tests rely on these
    // defaults after each reset of the log.
    const ColumnDialog *dialog = nullptr;
    int template_id = 0;
    std::string caption_suffix;
    Card *card = nullptr;
    HsEntry *entry = nullptr;
    std::string info_title;
};
PopupLog popup_log;

// The answer is prepared by the test instead of coming from a user. The item texts are copied, so
// the log does not depend on the menu array after the call.
int log_menu(UiWindow, const char *const *items, int count, int, int)
{
    ++popup_log.menu_calls;
    popup_log.menu_items.assign(items, items + count);
    return popup_log.menu_answer;
}
int log_column_dialog(UiWindow, ColumnDialogRun *run)
{
    popup_log.dialog = run->dialog;
    // The suffix is tested first because building a std::string from a null pointer is undefined.
    popup_log.caption_suffix = run->caption_suffix ? run->caption_suffix : "";
    popup_log.card = run->card;
    popup_log.entry = run->entry;
    return popup_log.dialog_result;
}
// The record arrives as void * and is cast without a check. That holds because the only item of
// this kind is in card_items, which is opened for a card.
int log_dialog(UiWindow, int template_id, void *record)
{
    popup_log.template_id = template_id;
    popup_log.card = static_cast<CardDialogContext *>(record)->card;
    popup_log.caption_suffix = static_cast<CardDialogContext *>(record)->slot_name;
    return popup_log.dialog_result;
}
int log_info(UiWindow, const char *title, HsEntry *entry)
{
    popup_log.info_title = title;
    popup_log.entry = entry;
    return popup_log.dialog_result;
}
const CardUi logging_ui = {log_menu, log_column_dialog, log_dialog, log_info};

// These tests replace the whole UI with the logging functions and need no agent, since no dialog
// really runs. TearDown takes back both globals because current_box points to a member that goes
// away with the fixture.
class Popups : public ::testing::Test {
protected:
    void SetUp() override
    {
        popup_log = PopupLog();
        set_card_ui(&logging_ui);
        fake_box(&box, 3448);
        current_box = &box;
        card.position = 7;
        card.card_type = &fxs_row;
    }
    void TearDown() override
    {
        set_card_ui(nullptr);
        current_box = nullptr;
    }
    Box box;
    Card card = {};
};

// Commands are numbered from 1025 in item order, so "Edit Card" answers to 1025 and "Edit
// Signaling" to 1026. One is described by a ColumnDialog, the other only by the template number
// 179.
const PopupItem card_items[] = {
    {"Edit Card", POPUP_COLUMN_DIALOG, &test_card_dialog, 0, nullptr},
    {"Edit Signaling", POPUP_DIALOG, nullptr, 179, nullptr},
};

TEST_F(Popups, NothingChosenOpensNoDialog)
{
    popup_log.menu_answer = 0;
    EXPECT_EQ(run_card_popup(&box, nullptr, &card, 10, 20, card_items, 2), 0);
    EXPECT_EQ(popup_log.menu_calls, 1);
    EXPECT_EQ(popup_log.menu_items, (std::vector<std::string>{"Edit Card", "Edit Signaling"}));
    EXPECT_EQ(popup_log.dialog, nullptr);
    EXPECT_EQ(popup_log.template_id, 0);
    // With two items the last valid command is 1026. A number past it must be ignored and not used
    // as an index into the items.
    popup_log.menu_answer = 1027;  // not an item of this menu
    EXPECT_EQ(run_card_popup(&box, nullptr, &card, 10, 20, card_items, 2), 0);
    EXPECT_EQ(popup_log.template_id, 0);
}

// The popup returns 1 only if the dialog ended with 1; a dialog result of 2 gives 0. Both kinds of
// items get the card and its slot name.
TEST_F(Popups, EachCommandOpensItsItemsDialog)
{
    struct Case {
        int command;
        int dialog_result;
        int result;
        const ColumnDialog *dialog;
        int template_id;
    } cases[] = {{1025, 1, 1, &test_card_dialog, 0}, {1025, 2, 0, &test_card_dialog, 0}, {1026, 1, 1, nullptr, 179},
                 {1026, 2, 0, nullptr, 179}};
    for (const Case &c : cases) {
        popup_log = PopupLog();
        popup_log.menu_answer = c.command;
        popup_log.dialog_result = c.dialog_result;
        EXPECT_EQ(run_card_popup(&box, nullptr, &card, 0, 0, card_items, 2), c.result);
        EXPECT_EQ(popup_log.dialog, c.dialog);
        EXPECT_EQ(popup_log.template_id, c.template_id);
        EXPECT_EQ(popup_log.card, &card);
        EXPECT_EQ(popup_log.caption_suffix, "3");  // slot name of position 7
    }
}

TEST_F(Popups, OneItemOpensWithoutAMenu)
{
    // The prepared menu answer is still 0, which would open nothing if a menu were asked. The
    // dialog opens anyway, so the single item is taken directly.
    EXPECT_EQ(run_card_popup(&box, nullptr, &card, 0, 0, card_items, 1), 1);
    EXPECT_EQ(popup_log.menu_calls, 0);
    EXPECT_EQ(popup_log.dialog, &test_card_dialog);
}

// The popups that list a menu show it for a single item too; nothing chosen
// opens nothing.
TEST_F(Popups, MenuPopupsShowTheirSingleItem)
{
    const PopupItem port_items[] = {{"Edit Port", POPUP_COLUMN_DIALOG, &port_range_dialog, 0, nullptr}};
    HsEntry entry = {};
    entry.card = &card;
    struct Case {
        int port, answer, result;
        const ColumnDialog *dialog;
    } cases[] = {{0, 1025, 1, &test_card_dialog}, {0, 0, 0, nullptr}, {1, 1025, 1, &port_range_dialog},
                 {1, 0, 0, nullptr}};
    for (const Case &c : cases) {
        popup_log = PopupLog();
        popup_log.menu_answer = c.answer;
        // The port flag selects which of the two menu functions is called, so one table covers
        // both. An answer of 0 must return 0 and leave the dialog null.
        EXPECT_EQ(c.port ? run_port_popup_menu(&box, nullptr, &entry, "3, Port-01", 0, 0, port_items, 1)
                         : run_card_popup_menu(&box, nullptr, &card, 0, 0, card_items, 1),
                  c.result);
        EXPECT_EQ(popup_log.menu_calls, 1);
        EXPECT_EQ(popup_log.menu_items, std::vector<std::string>{c.port ? "Edit Port" : "Edit Card"});
        EXPECT_EQ(popup_log.dialog, c.dialog);
    }
}

TEST_F(Popups, PortPopupsPassTheTitleAndEntry)
{
    const PopupItem port_items[] = {
        {"Edit Port", POPUP_COLUMN_DIALOG, &port_range_dialog, 0, nullptr},
        {"Edit Endpoint Information", POPUP_ENDPOINT_INFO, nullptr, 0, nullptr},
    };
    HsEntry entry = {};
    entry.card = &card;
    popup_log.menu_answer = 1025;
    EXPECT_EQ(run_port_popup(&box, nullptr, &entry, "3, Port-01", 0, 0, port_items, 2), 1);
    EXPECT_EQ(popup_log.dialog, &port_range_dialog);
    EXPECT_EQ(popup_log.entry, &entry);
    EXPECT_EQ(popup_log.card, &card);
    EXPECT_EQ(popup_log.caption_suffix, "3, Port-01");

    // The log is reset between the two commands, so the title and entry checked below can only
    // come from the second popup.
    popup_log = PopupLog();
    popup_log.menu_answer = 1026;
    EXPECT_EQ(run_port_popup(&box, nullptr, &entry, "3, Port-01", 0, 0, port_items, 2), 1);
    EXPECT_EQ(popup_log.info_title, "3, Port-01");
    EXPECT_EQ(popup_log.entry, &entry);
}

TEST(PopupsWithoutUi, NothingHappens)
{
    // The UI is removed here explicitly, so the test does not depend on which tests ran before it.
    // Two items would need the menu and one would open its dialog directly; both paths must return
    // 0, even with a null box.
    set_card_ui(nullptr);
    Card card = {};
    EXPECT_EQ(run_card_popup(nullptr, nullptr, &card, 0, 0, card_items, 2), 0);
    EXPECT_EQ(run_card_popup(nullptr, nullptr, &card, 0, 0, card_items, 1), 0);
}

}  // namespace
