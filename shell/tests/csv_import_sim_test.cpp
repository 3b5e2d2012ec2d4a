// CSV import against tarvo-sim when the device stops answering or refuses:
// one question (stop or go on) in place of a box per row, no report of the
// backend's reporter while "Suppress warning messages" is on (the summary
// counts the lines), and the popup's Cancel acting between the requests of
// one run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/tests/sim_family_fixture.h"
#include "core/device_ops.h"
#include "shell/csv_map.h"
#include "shell/map_edit.h"
#include "shell/path_list.h"
#include "shell/shell_state.h"
#include "tests/support/core_hooks_env.h"

void update_store_activate_menu() {}

namespace {

struct Hooked {
    std::vector<std::string> questions;  // the error hook's texts
    int answer = 1;                      // its answer: 1 go on, 0 stop
    int progress_calls = 0;
    int cancel_at = 0;  // the progress call that cancels; 0 never
};
int on_progress(void *context, int, int)
{
    Hooked *h = (Hooked *)context;
    return ++h->progress_calls == h->cancel_at;
}
int on_error(void *context, const char *text)
{
    Hooked *h = (Hooked *)context;
    h->questions.push_back(text);
    return h->answer;
}

class CsvImportSim : public SimFamilyTest {
protected:
    // The device's mapped rows exported, then its map cleared and the trees
    // built again: importing the text writes every run back.
    std::string exported_then_cleared()
    {
        open_sim("am3440-a", {}, 150000);
        scan();
        build();
        csv_options = {1, 0, 0, ""};
        std::string text;
        EXPECT_EQ(WALK_DONE, build_export(box, text, nullptr)) << ui_messages();
        EXPECT_EQ(0, box->model->ops->clear_map(box, 1)) << ui_messages();
        rebuild();
        ui_records_clear();
        sim_clear_log(&sim);
        return text;
    }
    void rebuild()
    {
        free_cards(box);
        scan();
        build();
    }
    // The PDUs the device was sent since the log was cleared.
    int pdus()
    {
        int last = -1, n = 0;
        for (const auto &e : sim_log(&sim))
            if (e.seq != last)
                last = e.seq, n++;
        return n;
    }
    HsEntry *timeslot(int slot, int port, int ts)
    {
        for (Card *c = box->cards; c; c = c->next)
            if (c->slot == slot)
                for (HsEntry *p = c->entries; p; p = p->next)
                    for (HsEntry *e = p->child; e; e = e->next)
                        if (e->port == port && e->channel == ts)
                            return e;
        return nullptr;
    }
};

TEST_F(CsvImportSim, a_device_that_stops_answering_gives_one_question)
{
    struct Case {
        const char *name;
        int answer;
        int stopped;
    } cases[] = {
        {"stop", 0, 1},
        {"go on", 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = exported_then_cleared();
        ASSERT_NE(std::string::npos, text.find("bidirectional")) << text;
        sim_set_faults(&sim, {"drop P.1.8"});
        Hooked h;
        h.answer = c.answer;
        ImportHooks hooks = {on_progress, on_error, &h};
        ImportResult r = import_text(box, text.data(), text.size(), &hooks);
        ASSERT_EQ(1u, h.questions.size()) << testing::PrintToString(h.questions);
        EXPECT_NE(std::string::npos, h.questions[0].find("the device did not answer")) << h.questions[0];
        EXPECT_NE(std::string::npos, h.questions[0].find("Go on with the import?")) << h.questions[0];
        EXPECT_TRUE(ui_records().empty()) << ui_messages();
        EXPECT_EQ(c.stopped, r.stopped);
        if (c.stopped)
            EXPECT_EQ(1, pdus()) << "nothing is asked after the first request without an answer";
        else
            EXPECT_GT(r.errors, 1) << "every later line without an answer is counted";
        EXPECT_EQ(1, verify_failed_commands) << "the import gives the setting back";
        TearDown();
    }
}

TEST_F(CsvImportSim, suppressed_warnings_cover_the_backend_reporter_and_the_summary_counts)
{
    std::string text = exported_then_cleared();
    csv_options.suppress_warnings = 1;
    // the first run's SET is refused with an error-status
    sim_set_faults(&sim, {"error P.1.8.4 genErr on=set count=1"});
    Hooked h;
    ImportHooks hooks = {on_progress, on_error, &h};
    ImportResult r = import_text(box, text.data(), text.size(), &hooks);
    EXPECT_TRUE(h.questions.empty()) << testing::PrintToString(h.questions);
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    EXPECT_EQ(1, r.errors);
    report_import_summary(r);
    ASSERT_EQ(1u, ui_records().size()) << ui_messages();
    EXPECT_EQ("1 lines were not imported", ui_records()[0].text);
    csv_options.suppress_warnings = 0;
    // outside an import the reporter shows its box again
    ui_records_clear();
    sim_set_faults(&sim, {"error P.1.8.4 genErr on=set count=1"});
    EXPECT_EQ(1, map_runs(timeslot(1, 3, 1), timeslot(2, 3, 1), 1, CHANNEL_DATA, XC_BIDIRECTIONAL));
    EXPECT_FALSE(ui_records().empty());
}

// The run applied as the import ends breaks no later line: its failure is
// the device operation's own report, or, while reports are kept back, a line
// the summary counts. Never lost without a word.
TEST_F(CsvImportSim, a_failed_last_run_is_reported_or_counted)
{
    struct Case {
        const char *name;
        int suppress;
        const char *fault;
        size_t boxes;  // reports shown during the import
        int errors;
    } cases[] = {
        {"refused, warnings suppressed", 1, "error P.1.8.4 genErr on=set count=1", 0, 1},
        {"no answer, warnings suppressed", 1, "drop P.1.8.4 on=set", 0, 1},
        {"no answer, warnings shown", 0, "drop P.1.8.4 on=set", 1, 0},
        {"refused, warnings shown", 0, "error P.1.8.4 genErr on=set count=1", 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = exported_then_cleared();
        // the header and the first mapped row: the file's one run is its last
        size_t first = text.find("\r\n");
        size_t second = text.find("\r\n", first + 2);
        ASSERT_NE(std::string::npos, second) << text;
        text = text.substr(0, second + 2) + "\r\n";
        csv_options.suppress_warnings = c.suppress;
        sim_set_faults(&sim, {c.fault});
        Hooked h;
        ImportHooks hooks = {on_progress, on_error, &h};
        ImportResult r = import_text(box, text.data(), text.size(), &hooks);
        EXPECT_GE(sets().size(), 1u) << "the run was sent";
        EXPECT_TRUE(h.questions.empty()) << testing::PrintToString(h.questions);
        EXPECT_EQ(c.boxes, ui_records().size()) << ui_messages();
        EXPECT_EQ(c.errors, r.errors);
        ui_records_clear();
        report_import_summary(r);
        if (c.suppress)
            EXPECT_EQ(std::vector<std::string>{"1 lines were not imported"}, texts()) << ui_messages();
        csv_options.suppress_warnings = 0;
        TearDown();
    }
}

TEST_F(CsvImportSim, cancel_acts_between_the_requests_of_a_run)
{
    open_sim("am3440-a");
    scan();
    build();
    // Q-E1 port 2 ts01 is mapped (to the V.35-A): importing it from the
    // Tri-E1's free port 3 ts01 unmaps it first, then maps it.
    HsEntry *d = timeslot(1, 2, 1), *s = timeslot(2, 3, 1);
    ASSERT_TRUE(d && s);
    ASSERT_EQ(0, read_endpoint_xc(d));
    ASSERT_EQ(0, read_endpoint_xc(s));
    ASSERT_TRUE(endpoint_mapped(d));
    sim_clear_log(&sim);
    Hooked h;
    h.cancel_at = 1;
    ImportHooks hooks = {on_progress, on_error, &h};
    EXPECT_EQ(2, apply_import_run(box, d, s, nullptr, XC_BIDIRECTIONAL, CHANNEL_DATA, 1, &hooks, 7, 0));
    std::vector<std::string> sent = sets();
    int unmaps = 0, maps = 0;
    for (const std::string &line : sent) {
        unmaps += line.find(".1.8.4.10.0 INTEGER 1") != std::string::npos;
        maps += line.find(".1.8.4.10.0 INTEGER 3") != std::string::npos;
    }
    EXPECT_EQ(1, unmaps) << testing::PrintToString(sent);
    EXPECT_EQ(0, maps) << testing::PrintToString(sent);
}

}  // namespace
