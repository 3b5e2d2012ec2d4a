// Cards and endpoint trees: list order, node creation, freeing (run under
// ASan/LSan, so a node left behind fails the run), the card-type lookup, slot
// names, display names and the unsupported-card stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cards/tests/fake_agent.h"
#include "core/box.h"
#include "core/card.h"
#include "core/models.h"
#include "tests/support/ui_recorder.h"

namespace {

// Gives each test a box of model 3448 and an empty UI record list. TearDown frees whatever cards
// the test left in the box, so a test body may end, or stop at a failed ASSERT, without freeing
// its trees.
class CardTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui_records_clear();
        fake_box(&box, 3448);
    }
    void TearDown() override
    {
        free_cards(&box);
        stop_fake_agent();
    }
    Box box;
};

TEST_F(CardTree, NewCardAppendsZeroedCardsInOrder)
{
    Card *a = new_card(&box);
    Card *b = new_card(&box);
    Card *c = new_card(&box);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(box.cards, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->next, nullptr);
    Card zero;
    memset(&zero, 0, sizeof zero);
    // The compare covers every byte of the struct, so a new card must come from zeroed memory.
    // Only the last card can pass it, since the next links of a and b are already set.
    EXPECT_EQ(memcmp(c, &zero, sizeof(Card)), 0);
    EXPECT_EQ(c->slot | c->unit | c->position | c->type | c->registered | c->channel_kind, 0);
    EXPECT_EQ(c->name, nullptr);
    EXPECT_EQ(c->card_type, nullptr);
    EXPECT_EQ(c->entries, nullptr);
    EXPECT_EQ(c->popup, nullptr);
    EXPECT_TRUE(ui_records().empty());
}

TEST_F(CardTree, NullBoxIsReported)
{
    EXPECT_EQ(new_card(nullptr), nullptr);
    free_cards(nullptr);
    ASSERT_EQ(ui_records().size(), 2u);
    EXPECT_EQ(ui_records()[0].kind, "show_error");
    EXPECT_EQ(ui_records()[0].text, "Null box reference in new_card()");
    EXPECT_EQ(ui_records()[1].text, "Null box reference in free_cards()");
}

TEST_F(CardTree, NewHsEntryLinksAppendsAndMarksNoPeer)
{
    Card *card = new_card(&box);
    HsEntry *port = NewHsEntry(card, nullptr);
    HsEntry *port2 = NewHsEntry(card, nullptr);
    ASSERT_TRUE(port && port2);
    EXPECT_EQ(card->entries, port);
    EXPECT_EQ(port->next, port2);
    EXPECT_EQ(port->parent, nullptr);
    EXPECT_EQ(port->card, card);
    EXPECT_EQ(port->peer[EP_SLOT], 100);
    EXPECT_EQ(port->peer2[EP_SLOT], 100);
    // Index 0 is the slot byte checked just above, so the loop starts at 1. A fresh entry has 100
    // in the slot and zero in the rest of both peer addresses.
    for (int i = 1; i < ENDPOINT_ADDRESS_SIZE; ++i) {
        EXPECT_EQ(port->peer[i], 0);
        EXPECT_EQ(port->peer2[i], 0);
    }
    // With a parent given, both functions append to that parent's child list and raise its
    // child_count. With a null parent, as above, the entry joins the card's own top-level list.
    HsEntry *ts1 = NewHsEntry(card, port);
    HsEntry *ts2 = AddNewHsEntry(card, port);
    ASSERT_TRUE(ts1 && ts2);
    EXPECT_EQ(port->child, ts1);
    EXPECT_EQ(ts1->next, ts2);
    EXPECT_EQ(ts1->parent, port);
    EXPECT_EQ(ts2->parent, port);
    EXPECT_EQ(port->child_count, 2);
    EXPECT_EQ(port2->child_count, 0);

    // The 26 letters are cut to the first 15, so an overlong label is shortened and still ends in
    // a null character.
    set_hs_label(ts1, "%s", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_STREQ(ts1->label, "ABCDEFGHIJKLMNO");
    set_hs_label(ts2, "ts%02d", 7);
    EXPECT_STREQ(ts2->label, "ts07");

    set_ds0_unmapped(ts1);
    EXPECT_EQ(ts1->ds0_kind, CHANNEL_DATA);
    for (int i = 0; i < ENDPOINT_ADDRESS_SIZE; ++i)
        EXPECT_EQ(ts1->peer[i], 0xff);
    // Slot 0xff counts as unmapped only while is_path is 0, so this also relies on the entry not
    // being a path; AddressKeyAndMappedState below covers both kinds.
    EXPECT_FALSE(hs_entry_mapped(ts1));
    EXPECT_TRUE(ui_records().empty());
}

// Builds a tree depth levels deep with width nodes per level.
void build_levels(Card *card, HsEntry *parent, int depth, int width)
{
    // Depth 0 ends the recursion without adding a node. Depth 4 and width 3 give 3 + 9 + 27 + 81 =
    // 120 nodes.
    if (depth == 0)
        return;
    for (int i = 0; i < width; ++i) {
        HsEntry *node = NewHsEntry(card, parent);
        // A failed ASSERT returns from this call alone, so the outer levels and the calling test
        // still carry on.
        ASSERT_NE(node, nullptr);
        build_levels(card, node, depth - 1, width);
    }
}

TEST_F(CardTree, FreeCardsFreesEveryTreeAndEmptiesTheList)
{
    // Cards without entries stand before and after the full tree, so freeing has to step over an
    // empty card and go on to the next one.
    new_card(&box);                      // no tree
    build_levels(new_card(&box), nullptr, 4, 3);
    new_card(&box);                      // no tree
    Card *partial = new_card(&box);      // a builder that stopped half way
    build_levels(partial, nullptr, 2, 2);
    // Hangs one extra node under the first second-level node, so the branches differ in depth: 2 +
    // 4 + 1 = 7 nodes.
    NewHsEntry(partial, partial->entries->child);
    free_cards(&box);
    EXPECT_EQ(box.cards, nullptr);
    EXPECT_TRUE(ui_records().empty());
    // A second free of the empty list is harmless.
    free_cards(&box);
    EXPECT_EQ(box.cards, nullptr);
}

TEST_F(CardTree, FreeingASubtreeKeepsItsSiblingsAndParent)
{
    Card *card = new_card(&box);
    build_levels(card, nullptr, 3, 3);
    HsEntry *first = card->entries;
    HsEntry *second = first->next;
    // The second of three children, with siblings on both sides and three children of its own, so
    // damage to a neighbouring link would show.
    HsEntry *middle = second->child->next;
    // Frees what lies below the node but not the node itself, which stays linked to its parent and
    // siblings with a child_count of 0.
    free_hs_children(middle);
    EXPECT_EQ(middle->child, nullptr);
    EXPECT_EQ(middle->child_count, 0);
    EXPECT_EQ(middle->parent, second);
    EXPECT_EQ(second->child_count, 3);
    EXPECT_EQ(second->child->next, middle);
    EXPECT_EQ(first->next, second);
    // This frees middle as well, so that pointer must not be read from here on.
    free_hs_children(second);
    EXPECT_EQ(second->child_count, 0);
    EXPECT_EQ(first->child_count, 3);
    free_hs_entries(nullptr);
}

// An allocator that fails from its (n+1)-th call on.
int allocations_left;
// The counter stops at 0 and stays there, so a test must set allocations_left again before each
// use. With 2, two calls get zeroed memory and the later ones get null.
void *failing_calloc(size_t count, size_t size)
{
    // Every call from the n-th on fails.
    if (allocations_left <= 0)
        return nullptr;
    --allocations_left;
    return calloc(count, size);
}

TEST_F(CardTree, AllocationFailuresAreReportedAndKeepWhatWasBuilt)
{
    allocations_left = 0;
    set_card_allocator(failing_calloc);
    EXPECT_EQ(new_card(&box), nullptr);
    // Passing null brings the normal allocator back. It happens before the ASSERT because a failed
    // ASSERT leaves the test at once, and the failing allocator would then stay set for later
    // tests.
    set_card_allocator(nullptr);
    ASSERT_EQ(ui_records().size(), 1u);
    EXPECT_EQ(ui_records()[0].text, "Memory allocation error in new_card()");
    EXPECT_EQ(box.cards, nullptr);

    ui_records_clear();
    Card *card = new_card(&box);
    HsEntry *port = NewHsEntry(card, nullptr);
    // The card and port already exist, so the two allowed allocations go to the two children. The
    // third and fourth calls fail, one in each function, and each leaves one error record.
    allocations_left = 2;
    set_card_allocator(failing_calloc);
    EXPECT_NE(NewHsEntry(card, port), nullptr);
    EXPECT_NE(AddNewHsEntry(card, port), nullptr);
    EXPECT_EQ(NewHsEntry(card, port), nullptr);
    EXPECT_EQ(AddNewHsEntry(card, nullptr), nullptr);
    set_card_allocator(nullptr);
    // A failed call leaves the tree as it was: the refused child is not counted, and the refused
    // top-level entry is not linked after port.
    EXPECT_EQ(port->child_count, 2);
    EXPECT_EQ(port->next, nullptr);
    ASSERT_EQ(ui_records().size(), 2u);
    EXPECT_EQ(ui_records()[0].kind, "show_error");
    EXPECT_EQ(ui_records()[0].text, "Memory allocation error in NewHsEntry");
    EXPECT_EQ(ui_records()[1].text, "Memory allocation error in AddNewHsEntry");
    // The partial tree goes with the card list (LSan checks at exit).
}

TEST_F(CardTree, AddressKeyAndMappedState)
{
    Card *card = new_card(&box);
    card->registered = 21;
    HsEntry *e = NewHsEntry(card, nullptr);
    // Every field gets a different value, so two bytes swapped in the address or key would fail
    // the compare.
    e->slot = 3;
    e->port = 4;
    e->sub = 0xff;
    e->aug = 0xfe;
    e->au = 0xfd;
    e->channel = 17;
    EndpointAddress a = hs_entry_address(e);
    const uint8_t want_a[6] = {3, 4, 0xff, 0xfe, 0xfd, 17};
    EXPECT_EQ(memcmp(a.b, want_a, 6), 0);
    EndpointKey k = hs_entry_key(e);
    // The key is the address with the card's registered value, 21, put in after the slot, which
    // makes seven bytes instead of six.
    const uint8_t want_k[7] = {3, 21, 4, 0xff, 0xfe, 0xfd, 17};
    EXPECT_EQ(memcmp(k.b, want_k, 7), 0);

    struct Case {
        int is_path;
        uint8_t peer_slot;
        int mapped;
    } cases[] = {{1, 100, 0}, {1, 0xff, 1}, {1, 5, 1}, {0, 0xff, 0}, {0, 100, 1}, {0, 5, 1}};
    // The unmapped mark depends on the kind of entry: slot 100 for a path, 0xff for the others.
    // Each mark counts as mapped on the other kind, and an ordinary slot such as 5 is mapped on
    // both.
    for (const Case &c : cases) {
        e->is_path = c.is_path;
        e->peer[EP_SLOT] = c.peer_slot;
        EXPECT_EQ(hs_entry_mapped(e), c.mapped) << c.is_path << " " << int(c.peer_slot);
    }
}

int build_a(Box *, Card *) { return 0; }
int build_unknown(Box *, Card *) { return 0; }

// Row order matters: the 255 row ends the scan, and the row for 7 must stay behind it to show
// that. The unsupported-card test also takes the 255 row by its index, 3.
const CardType lookup_table[] = {
    {0, 0, "IB", 0, 0, 1, 1, 0, build_a, nullptr, 0, 1, 0, 0, nullptr},
    {44, 44, "qFXS", 1, 4, 0, 0, 0, build_a, nullptr, 0, 2, 113, 0, nullptr},
    {100, 100, "hundred", 1, 1, 0, 0, 0, build_a, nullptr, 0, 0, 0, 0, nullptr},
    {255, 255, "unknown", 0, 12, 1, 32, 0, build_unknown, nullptr, 0, 0, 0, 0, nullptr},
    {7, 7, "after the end", 1, 1, 0, 0, 0, build_a, nullptr, 0, 0, 0, 0, nullptr},
};

TEST(CardTypeLookup, ScansToTheFirstMatchOrTheUnknownRow)
{
    // The code is wider than a byte, so large values reach the lookup uncut. Compared as a byte,
    // 300 would become 300 - 256 = 44 and wrongly find qFXS.
    struct Case {
        unsigned code;
        const char *name;
    } cases[] = {
        {0, "IB"},         {44, "qFXS"},        {100, "hundred"}, {255, "unknown"},
        {7, "unknown"},    // a row after the end row never matches
        {3, "unknown"},    {300, "unknown"},    // 300 would alias to 44
        {356, "unknown"},  // 356 would alias to 100
        {256, "unknown"},  // 256 would alias to 0
        {0xffffffffu, "unknown"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(find_card_type(lookup_table, c.code)->name, c.name) << c.code;
}

TEST(CardTypeLookup, DeviceCodesOutsideAByteBecomeUnknown)
{
    // Values from 0 to 255 pass unchanged; negative or larger ones become 255, the code of the
    // unknown row, rather than being cut to their low byte.
    struct Case {
        long value;
        int code;
    } cases[] = {{0, 0}, {44, 44}, {255, 255}, {256, 255}, {300, 255}, {356, 255}, {-1, 255}, {100000, 255}};
    for (const Case &c : cases)
        EXPECT_EQ(card_code_from_device(c.value), c.code) << c.value;
}

TEST_F(CardTree, SlotNamesAreBoundChecked)
{
    Card *card = new_card(&box);
    // Positions count from 1. For model 3448 position 17 is the last with a name, and 0, 18 and
    // 255 give an empty string, not null.
    struct Case {
        uint32_t model;
        int position;
        const char *name;
    } cases[] = {
        {3448, 1, "A"}, {3448, 5, "1"}, {3448, 16, "12"}, {3448, 17, "IB"}, {3448, 18, ""}, {3448, 255, ""},
        {3448, 0, ""},  {3444, 9, "K"}, {3444, 12, ""},   {9500, 15, "In-Band"}, {9500, 16, ""},
    };
    for (const Case &c : cases) {
        box.model = find_device_model(c.model);
        card->position = static_cast<uint8_t>(c.position);
        EXPECT_STREQ(card_slot_name(&box, card), c.name) << c.model << " " << c.position;
    }
    // A box without a model also gives the empty string.
    box.model = nullptr;
    EXPECT_STREQ(card_slot_name(&box, card), "");
}

TEST_F(CardTree, UnsupportedCardIsReportedOnceAndBuildsNothing)
{
    Card *card = new_card(&box);
    card->position = 3;
    card->type = 99;
    card->registered = 7;
    card->card_type = &lookup_table[3];
    // The result is 0 even though an error is shown, so callers can't tell an unsupported card
    // from the return value.
    EXPECT_EQ(report_unsupported_card(&box, card), 0);
    EXPECT_EQ(card->entries, nullptr);
    ASSERT_EQ(ui_records().size(), 1u);
    EXPECT_EQ(ui_records()[0].kind, "show_error");
    // Each code under its own label: registered 7, card type 99.
    EXPECT_EQ(ui_records()[0].text, "Unsupported card in C. Registered Model/Mode: 7, Card Model: 99");

    ui_records_clear();
    // No slot name exists for position 40, so the message is still shown, with nothing between
    // "in" and the full stop.
    card->position = 40;  // outside the model's table
    EXPECT_EQ(report_unsupported_card(&box, card), 0);
    ASSERT_EQ(ui_records().size(), 1u);
    EXPECT_EQ(ui_records()[0].text, "Unsupported card in . Registered Model/Mode: 7, Card Model: 99");
}

// There is no 255 row to end a scan here, so the tests point card_type straight at a row and must
// not pass this table to find_card_type.
const CardType sdte_rows[] = {
    {50, 50, "sDTE", 0, 0, 1, 32, 0, build_a, nullptr, 0, 1, 0, 0, nullptr},
    {11, 11, "FXS", 1, 12, 0, 0, 0, build_a, nullptr, 0, 2, 113, 0, nullptr},
};

TEST_F(CardTree, SdteIsNamedByItsInterface)
{
    struct Case {
        long value;      // -1: the object is missing; -2: timeout
        const char *name;
    } cases[] = {{1, "V.35"}, {2, "EIA530"}, {3, "X.21"}, {4, "RS232"}, {5, "RS449"},
                 {0, "sDTE"}, {6, "sDTE"},   {-1, "sDTE"}, {-2, "sDTE"}};
    for (const Case &c : cases) {
        // Called again in each round because the checks below expect exactly one request in
        // agent.seen.
        FakeAgent &agent = use_fake_agent();
        if (c.value >= 0)
            agent.objects[p_oid(3448, {50, 1, 1, 6, 9})] = c.value;
        if (c.value == -2) {
            agent.fail_request = 1;
            agent.fail_status = -2;
        }
        // This card lives on the stack and is never linked into the box, so free_cards in TearDown
        // does not touch it.
        Card card = {};
        card.slot = 9;
        card.type = 50;
        card.card_type = &sdte_rows[0];
        // A missing object, a timeout or a value outside 1 to 5 is no failure: the call returns 0,
        // the name falls back to the row's own, and no error is shown.
        EXPECT_EQ(set_card_display_name(&box, &card), 0);
        EXPECT_STREQ(card.name, c.name) << c.value;
        // Comes from the twelfth value of the row, 1 here and 2 in the FXS row, and not from the
        // device's answer.
        EXPECT_EQ(card.channel_kind, 1);
        ASSERT_EQ(agent.seen.size(), 1u);
        EXPECT_EQ(agent.seen[0].command, SNMP_MSG_GET);
        ASSERT_EQ(agent.seen[0].vars.size(), 1u);
        EXPECT_EQ(oid_string(agent.seen[0].vars[0].name), oid_string(p_oid(3448, {50, 1, 1, 6, 9})));
        EXPECT_TRUE(ui_records().empty()) << c.value;
    }
}

TEST_F(CardTree, OtherCardsTakeTheRowsNameWithoutARequest)
{
    // The agent is set up although no request is expected, so that an unwanted one would show in
    // agent.seen.
    FakeAgent &agent = use_fake_agent();
    Card card = {};
    card.type = 11;
    card.card_type = &sdte_rows[1];
    EXPECT_EQ(set_card_display_name(&box, &card), 0);
    EXPECT_STREQ(card.name, "FXS");
    EXPECT_EQ(card.channel_kind, 2);
    EXPECT_TRUE(agent.seen.empty());
}

}  // namespace
