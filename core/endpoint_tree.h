// Queries on the endpoint trees of a Box's cards, one module for the views,
// map editing, export, import and the ring tool: an endpoint by its address,
// an endpoint's peer and protection peer, the count of nodes, and an address
// index that gives the searches' answers in one probe, so a walk over the
// whole map (export, import) stays linear in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/card.h"

struct Box;

// 1 for a node without children that is not marked inner: an endpoint.
inline int is_endpoint(const HsEntry *e) { return e->child == nullptr && !e->inner_node; }

// 1 when e's own six address bytes are address (a peer or peer2 field).
int endpoint_has_address(const HsEntry *e, const uint8_t *address);
// The first endpoint among first, its siblings and their subtrees whose own
// address equals node's peer (peer2) address.
HsEntry *find_peer_endpoint(HsEntry *first, const HsEntry *node);
HsEntry *find_protection_peer(HsEntry *first, const HsEntry *node);
// The same over a card list, stopping at the first card that answers; every
// card is searched, whatever the address's slot byte.
HsEntry *find_address_in_cards(Card *cards, const uint8_t *address);
HsEntry *find_peer_in_cards(Card *cards, const HsEntry *node);
HsEntry *find_protection_peer_in_cards(Card *cards, const HsEntry *node);

// Adds the number of nodes of a subtree (all levels) to *counter.
void count_leaves(const HsEntry *first, int *counter);
// Every node of every card's tree (box may be null: 0).
int count_all_nodes(const Box *box);
// The slots of an open-addressing index over a box's nodes: a power of two,
// at least 16 and at least twice the node count.
size_t tree_index_size(const Box *box);

// The endpoints of a box by address. Built once for a walk while the trees
// keep their shape; answers exactly what find_address_in_cards would (the
// first endpoint of an address in card and tree order).
struct EndpointIndex {
    std::vector<HsEntry *> entry;  // null: free slot
    size_t mask = 0;
};
void build_endpoint_index(EndpointIndex &index, Box *box);
// The endpoint of address, or null.
HsEntry *indexed_endpoint(const EndpointIndex &index, const uint8_t *address);
// e's peer (protection 0) or protection peer (1): from the index when one is
// given, else by searching cards.
HsEntry *endpoint_peer(Card *cards, const HsEntry *e, int protection, const EndpointIndex *index);
