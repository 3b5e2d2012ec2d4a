// The endpoint-tree queries on hand-built card trees: peers and protection
// peers over the cards, an address whose slot byte is not its card's, and the
// address index giving the searches' answers (the first endpoint of an
// address in card and tree order, null for an address no endpoint has).
#include <gtest/gtest.h>

#include "core/endpoint_tree.h"
#include "shell/tests/map_fixture.h"

namespace {

TEST(endpoint_tree, peer_searches_over_cards)
{
    MapFixture f;
    Card *p = f.path_card(7, 3);
    Card *q = f.path_card(8, 3);
    HsEntry *a = child_at(p->entries->child, 1);
    HsEntry *b = child_at(q->entries->child, 2);
    set_path_peer(a, b, XC_BIDIRECTIONAL);
    set_path_peer2(a, child_at(p->entries->child, 0));
    EXPECT_EQ(b, find_peer_in_cards(f.box->cards, a));
    EXPECT_EQ(nullptr, find_peer_endpoint(p->entries, a));
    EXPECT_EQ(child_at(p->entries->child, 0), find_protection_peer_in_cards(f.box->cards, a));
    EXPECT_EQ(nullptr, find_peer_in_cards(f.box->cards, b));
}

// A DS0 peer whose slot byte names no card's unit (a view card carrying the
// timeslots of several slots) is still found: every card is searched.
TEST(endpoint_tree, an_address_is_searched_on_every_card)
{
    MapFixture f;
    Card *view = f.card(2, &f.ds0_type);
    HsEntry *far = f.ds0(view, nullptr, 1, 4, "ts04");
    far->slot = 9;
    Card *c = f.voice_card(5, 1);
    set_ds0_peer(c->entries, far);
    EXPECT_EQ(far, find_peer_in_cards(f.box->cards, c->entries));
    EXPECT_EQ(far, find_address_in_cards(f.box->cards, c->entries->peer));
}

TEST(endpoint_tree, the_index_answers_as_the_search)
{
    MapFixture f;
    Card *p = f.path_card(7, 3);
    Card *twin = f.path_card(7, 2);  // the same addresses again, later in the list
    Card *q = f.path_card(8, 3);
    HsEntry *a = child_at(p->entries->child, 2);
    set_path_peer(a, child_at(q->entries->child, 0), XC_ADD_DROP);
    set_path_peer2(a, child_at(twin->entries->child, 1));
    EndpointIndex index;
    build_endpoint_index(index, f.box);
    for (Card *c = f.box->cards; c; c = c->next) {
        for (HsEntry *e = c->entries->child; e; e = e->next) {
            uint8_t address[ENDPOINT_ADDRESS_SIZE] = {e->slot, e->port, e->sub, e->aug, e->au, e->channel};
            EXPECT_EQ(find_address_in_cards(f.box->cards, address), indexed_endpoint(index, address)) << e->label;
        }
    }
    EXPECT_EQ(child_at(p->entries->child, 1), indexed_endpoint(index, a->peer2)) << "the first card's wins";
    EXPECT_EQ(child_at(q->entries->child, 0), endpoint_peer(f.box->cards, a, 0, &index));
    EXPECT_EQ(child_at(p->entries->child, 1), endpoint_peer(f.box->cards, a, 1, &index));
    EXPECT_EQ(child_at(p->entries->child, 1), endpoint_peer(f.box->cards, a, 1, nullptr));
    const uint8_t nowhere[ENDPOINT_ADDRESS_SIZE] = {7, 1, 1, 9, EP_PATH_NONE, EP_PATH_NONE};
    EXPECT_EQ(nullptr, indexed_endpoint(index, nowhere));
    EXPECT_EQ(nullptr, find_address_in_cards(f.box->cards, nowhere));
    EXPECT_EQ(4 + 3 + 4, count_all_nodes(f.box));
    EXPECT_EQ(32u, tree_index_size(f.box));
}

}  // namespace
