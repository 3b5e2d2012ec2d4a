// The device-open and re-read chains, run step by step as the main window
// posts them, over a fake world and fake family operations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "core/box.h"
#include "core/card.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "shell/device_chain.h"
#include "shell/shell_state.h"
#include "tests/support/ui_recorder.h"

namespace {
// The fakes log into `calls` and read their failure switches from here, so one ordered list shows
// how the chain interleaves world calls with device operations. Builder calls go to `built`
// instead, which keeps the expected step lists independent of the number of cards.
struct Fake {
    std::vector<std::string> calls;
    int cards = 3;
    int fail_builder_at = -1;   // card index whose builder fails
    int fail_open = 0;
    int fail_rescan = 0;
    int controllers_displayed = 1;  // what get_controllers reads
    std::vector<int> built;         // card index per builder call
    Box *opened = nullptr;
};
// The builder and the device operations are plain functions with no context argument, so they
// reach the running test's Fake through this pointer. SetUp must set it before any chain step
// runs.
Fake *fake;

// Nonzero means failure. The index is recorded before the result is decided, so a failing card
// still appears in `built`: with fail_builder_at = 1 the list ends 0, 1.
int fake_builder(Box *, Card *card)
{
    int index = card->slot;
    fake->built.push_back(index);
    return index == fake->fail_builder_at;
}

const CardType fake_type = {1, 0, "fake", 0, 0, 0, 0, 0, fake_builder, nullptr, 0, 0, 0, 0, nullptr};

// The cards are added before the result is returned, so a failed rescan still leaves `cards`
// entries on the box. The slot doubles as the card index that fake_builder records.
int fake_rescan(Box *box)
{
    fake->calls.push_back("rescan_cards");
    for (int i = 0; i < fake->cards; i++) {
        Card *card = new_card(box);
        card->slot = (uint8_t)i;
        card->card_type = &fake_type;
    }
    return fake->fail_rescan;
}

// Both map fields are overwritten, as a real read of the device could do, so a displayed map the
// user chose survives a re-read only if the chain puts it back.
int fake_controllers(Box *box)
{
    fake->calls.push_back("get_controllers");
    box->displayed_map = fake->controllers_displayed;
    box->active_map = fake->controllers_displayed;
    return 0;
}

DeviceOps fake_ops;
DeviceModel fake_model;

// The zeroed box starts with no cards. It is released with free_box, by TearDown or by the test
// itself, while its model stays a static object shared by all boxes.
Box *world_open(void *)
{
    fake->calls.push_back("open_box");
    if (fake->fail_open)
        return nullptr;
    Box *box = (Box *)calloc(1, sizeof(Box));
    box->model = &fake_model;
    fake->opened = box;
    return box;
}
void world_select_map(void *, Box *) { fake->calls.push_back("select_displayed_map"); }
void world_close_views(void *) { fake->calls.push_back("close_views"); }
void world_title(void *, Box *) { fake->calls.push_back("set_title"); }
void world_activate(void *, Box *) { fake->calls.push_back("set_activate_item"); }
void world_chassis(void *, Box *) { fake->calls.push_back("create_chassis"); }
void world_save(void *, Box *) { fake->calls.push_back("save_comments"); }
void world_load(void *, Box *) { fake->calls.push_back("load_comments"); }
void world_view(void *, Box *) { fake->calls.push_back("create_map_view"); }
void world_transfer(void *, Box *) { fake->calls.push_back("update_transfer_menu"); }
void world_running(void *, int on) { fake->calls.push_back(on ? "running" : "idle"); }

// The initialisers are positional and most of these functions share one signature, so two swapped
// entries would still compile and only show up as wrong names in `calls`.
const ChainWorld world = {nullptr,      world_open,      world_select_map, world_close_views,
                          world_title,  world_activate,  world_chassis,    world_save,
                          world_load,   world_view,      world_transfer,   world_running};

// Stands in for the window's message loop: chain_start yields the first post, and each chain_step
// yields the next one until it returns message 0. Tests can stop between two posts, which is where
// the user could act.
class ChainTest : public ::testing::Test {
protected:
    Fake f;
    DeviceChain chain = {};
    Box *current = nullptr;
    std::deque<ChainPost> queue;  // the main window's posted messages

    void SetUp() override
    {
        fake = &f;
        fake_ops = DeviceOps{};
        fake_ops.rescan_cards = fake_rescan;
        fake_ops.get_controllers = fake_controllers;
        fake_model = DeviceModel{};
        fake_model.id = 1;
        fake_model.name = "fake";
        fake_model.map_count = 4;
        fake_model.ops = &fake_ops;
        ui_records_clear();
    }
    void TearDown() override
    {
        // A test that frees the box itself must set `current` to null, or it would be freed twice
        // here.
        if (current)
            free_box(current);
    }

    void start(int kind) { queue.push_back(chain_start(&chain, &world, kind)); }
    // Delivers the next posted message; a select-device post is recorded.
    bool deliver()
    {
        if (queue.empty())
            return false;
        ChainPost p = queue.front();
        queue.pop_front();
        // This post is meant for the window, not for the chain, so it is logged and never reaches
        // chain_step.
        if (p.message == CHAIN_POST_SELECT_DEVICE) {
            f.calls.push_back("post select device");
            return true;
        }
        ChainPost next = chain_step(&chain, &world, &current, p.message, p.wparam, p.lparam);
        if (next.message)
            queue.push_back(next);
        return true;
    }
    void run_all()
    {
        // The limit of 100 deliveries turns a chain that keeps posting forever into a failed
        // assertion instead of a hang.
        for (int guard = 0; guard < 100 && deliver(); guard++) {
        }
        ASSERT_TRUE(queue.empty());
    }
    bool called(const char *name) const
    {
        for (const std::string &c : f.calls)
            if (c == name)
                return true;
        return false;
    }
};

int card_count(const Box *box)
{
    int n = 0;
    for (const Card *c = box ? box->cards : nullptr; c; c = c->next)
        n++;
    return n;
}
}

TEST_F(ChainTest, open_chain_runs_every_step_in_order)
{
    start(CHAIN_OPEN);
    run_all();
    std::vector<std::string> expected = {"running",         "open_box",       "get_controllers", "select_displayed_map",
                                         "rescan_cards",    "set_title",      "set_activate_item", "create_chassis",
                                         "load_comments",   "create_map_view", "update_transfer_menu", "idle"};
    EXPECT_EQ(expected, f.calls);
    // One builder call per card, in the order the rescan added them.
    EXPECT_EQ((std::vector<int>{0, 1, 2}), f.built);
    EXPECT_EQ(CHAIN_NONE, chain.kind);
    EXPECT_EQ(0, ui_wait_cursor_depth());
}

TEST_F(ChainTest, failed_open_posts_select_device_and_ends)
{
    f.fail_open = 1;
    start(CHAIN_OPEN);
    run_all();
    // The post is logged only when it is delivered, one turn after the step that returned it, so
    // "idle" comes before it.
    EXPECT_EQ((std::vector<std::string>{"running", "open_box", "idle", "post select device"}), f.calls);
    EXPECT_EQ(nullptr, current);
    EXPECT_EQ(CHAIN_NONE, chain.kind);
}

TEST_F(ChainTest, builder_failure_stops_the_cards_by_chain)
{
    struct Case {
        int kind;
        bool view_expected;
    } cases[] = {{CHAIN_OPEN, true}, {CHAIN_REREAD, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        f.calls.clear();
        f.built.clear();
        f.fail_builder_at = 1;
        f.cards = 4;
        // The opening run must succeed with all four trees built; only then is the failure armed
        // and the log cleared, so the checks below see the re-read alone.
        if (c.kind == CHAIN_REREAD) {
            // A re-read needs an open device.
            f.fail_builder_at = -1;
            start(CHAIN_OPEN);
            run_all();
            f.calls.clear();
            f.built.clear();
            f.fail_builder_at = 1;
        }
        start(c.kind);
        run_all();
        EXPECT_EQ((std::vector<int>{0, 1}), f.built) << "cards after the failing one get no tree";
        // A failed tree ends only the card steps when opening, and the view is still made. A
        // re-read skips the comments and the view, yet both chains finish with "idle".
        EXPECT_EQ(c.view_expected, called("create_map_view"));
        EXPECT_EQ(c.view_expected, called("load_comments"));
        EXPECT_EQ("idle", f.calls.back());
        EXPECT_EQ(CHAIN_NONE, chain.kind);
        ASSERT_NE(nullptr, current);
        // The rescan lists all four cards before any tree is built, so the failure costs trees,
        // not cards.
        EXPECT_EQ(4, card_count(current));
        free_box(current);
        current = nullptr;
    }
}

TEST_F(ChainTest, failed_rescan_goes_on_with_what_was_read)
{
    f.fail_rescan = 1;
    f.cards = 2;
    start(CHAIN_OPEN);
    run_all();
    EXPECT_EQ((std::vector<int>{0, 1}), f.built);
    EXPECT_TRUE(called("create_map_view"));
}

TEST_F(ChainTest, reread_reads_the_controllers_again_and_keeps_the_chosen_map)
{
    start(CHAIN_OPEN);
    run_all();
    ASSERT_NE(nullptr, current);
    // fake_controllers will set both maps to 1 during the re-read, so the 3 expected below proves
    // that the choice was restored.
    current->displayed_map = 3;  // "Select Displayed Map" chose map 3; the device's active map is 1
    f.calls.clear();
    f.cards = 2;
    start(CHAIN_REREAD);
    run_all();
    std::vector<std::string> expected = {"running",      "save_comments", "close_views",    "get_controllers",
                                         "rescan_cards", "set_title",     "create_chassis", "load_comments",
                                         "create_map_view", "idle"};
    EXPECT_EQ(expected, f.calls);
    EXPECT_EQ(3, current->displayed_map);
    EXPECT_EQ(1, current->active_map);
    EXPECT_EQ(2, card_count(current)) << "the old cards were freed, not kept beside the new ones";
}

// The user picks "Select Device" (or Rescan) between two card steps: the
// device and its cards are freed while a step naming the next card is still
// queued. That step must do nothing (run under ASan, a freed card read
// would stop the test).
TEST_F(ChainTest, a_step_queued_before_the_device_was_closed_does_nothing)
{
    // Five cards leave work pending after four deliveries: two trees are built and one post is
    // still queued.
    f.cards = 5;
    start(CHAIN_OPEN);
    for (int i = 0; i < 4; i++)  // steps 0, 1 and the first card step
        ASSERT_TRUE(deliver());
    ASSERT_EQ(1u, queue.size());
    ASSERT_EQ(2u, f.built.size());

    // Cancelling comes before free_box, so that the post left in the queue no longer matches a
    // live chain when it is delivered.
    chain_cancel(&chain, &world);  // what closing the device does first
    free_box(current);
    current = nullptr;
    f.calls.clear();
    run_all();
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(2u, f.built.size());

    // A new chain's steps are not confused with the old chain's either.
    start(CHAIN_OPEN);
    // The post kept here belongs to the second start, the live one. It is held back so that the
    // first start's post is delivered alone and can be seen to do nothing.
    ChainPost stale = chain_start(&chain, &world, CHAIN_OPEN);  // a second start abandons the first
    deliver();  // the first start's step 0: stale
    EXPECT_FALSE(called("open_box"));
    queue.push_back(stale);
    run_all();
    EXPECT_TRUE(called("create_map_view"));
    // Two trees from the cancelled chain plus five from the new one; a step of the abandoned start
    // that ran would add more.
    EXPECT_EQ(7u, f.built.size());
}

TEST_F(ChainTest, steps_of_the_other_chain_or_out_of_range_do_nothing)
{
    start(CHAIN_OPEN);
    run_all();
    f.calls.clear();
    ChainPost p = chain_start(&chain, &world, CHAIN_REREAD);
    // The lparam comes from the live start, so the message of the other chain is the only thing
    // that does not match.
    EXPECT_EQ(0, chain_step(&chain, &world, &current, MSG_OPEN_DEVICE, 0, p.lparam).message);
    // Here the message and lparam both fit and only step number 7 is out of range; the chain then
    // stands at CHAIN_NONE, with no rescan made.
    ChainPost bad = chain_step(&chain, &world, &current, MSG_REREAD_MAP, 7, p.lparam);
    EXPECT_EQ(0, bad.message);
    EXPECT_EQ(CHAIN_NONE, chain.kind);
    EXPECT_FALSE(called("rescan_cards"));
}
