// Endpoint-tree queries (endpoint_tree.h).
#include "core/endpoint_tree.h"

#include "core/box.h"

// Finds endpoints by their six address bytes, either by a depth-first walk of the card trees or
// through a hash index built from them. Both give the first match in card and tree order, and
// endpoint_peer takes the index when it is given one. The index holds bare pointers into the
// trees, so it has to be built again after nodes are added, removed or given another address.
int endpoint_has_address(const HsEntry *e, const uint8_t *address)
{
    return e->slot == address[EP_SLOT] && e->port == address[EP_PORT] && e->sub == address[EP_SUB] &&
           e->aug == address[EP_AUG] && e->au == address[EP_AU] && e->channel == address[EP_CHANNEL];
}

static HsEntry *find_address(HsEntry *first, const uint8_t *address)
{
    for (HsEntry *e = first; e; e = e->next) {
        if (is_endpoint(e)) {
            if (endpoint_has_address(e, address))
                return e;
        } else {
            // An inner node's own address is not compared, even if its bytes match; only the
            // endpoints below it can answer.
            HsEntry *found = find_address(e->child, address);
            if (found)
                return found;
        }
    }
    return nullptr;
}

HsEntry *find_peer_endpoint(HsEntry *first, const HsEntry *node)
{
    return find_address(first, node->peer);
}

HsEntry *find_protection_peer(HsEntry *first, const HsEntry *node)
{
    return find_address(first, node->peer2);
}

// By address over every card: the slot byte of an address is not always
// its card's unit (the O9550R's DS0_View, one card, carries the DS0 slots of
// its twelve virtual slots), so no card is skipped.
HsEntry *find_address_in_cards(Card *cards, const uint8_t *address)
{
    for (Card *c = cards; c; c = c->next) {
        HsEntry *found = find_address(c->entries, address);
        if (found)
            return found;
    }
    return nullptr;
}

HsEntry *find_peer_in_cards(Card *cards, const HsEntry *node) { return find_address_in_cards(cards, node->peer); }

HsEntry *find_protection_peer_in_cards(Card *cards, const HsEntry *node)
{
    return find_address_in_cards(cards, node->peer2);
}

void count_leaves(const HsEntry *first, int *counter)
{
    for (const HsEntry *e = first; e; e = e->next) {
        // Inner nodes count as well as leaves: a parent with three childless children adds 4.
        ++*counter;
        count_leaves(e->child, counter);
    }
}

int count_all_nodes(const Box *box)
{
    int n = 0;
    for (const Card *c = box ? box->cards : nullptr; c; c = c->next)
        count_leaves(c->entries, &n);
    return n;
}

size_t tree_index_size(const Box *box)
{
    size_t nodes = (size_t)count_all_nodes(box);
    size_t size = 16;
    // At most half the slots get filled, which keeps probes short and guarantees the free slot
    // that ends a miss. 20 nodes ask for 40 slots and get 64.
    while (size < nodes * 2)
        size *= 2;
    return size;
}

// An address's bytes in the order of its EP_* indexes.
static_assert(EP_SLOT == 0 && EP_PORT == 1 && EP_SUB == 2 && EP_AUG == 3 && EP_AU == 4 && EP_CHANNEL == 5 &&
              ENDPOINT_ADDRESS_SIZE == 6);

static size_t address_slot(const uint8_t *a)
{
    // 32-bit FNV-1a. Building and lookup share it, so both start probing an address at the same
    // slot.
    uint32_t h = 2166136261u;
    const int bytes[] = {EP_SLOT, EP_PORT, EP_SUB, EP_AUG, EP_AU, EP_CHANNEL};
    for (int b : bytes)
        h = (h ^ a[b]) * 16777619u;
    return h;
}

HsEntry *indexed_endpoint(const EndpointIndex &index, const uint8_t *address)
{
    // Linear probing: the size is a power of two, so the mask wraps the last slot to 0. Only a
    // match or a free slot ends the loop, so the index must have been built.
    for (size_t i = address_slot(address) & index.mask;; i = (i + 1) & index.mask) {
        HsEntry *e = index.entry[i];
        if (!e || endpoint_has_address(e, address))
            return e;
    }
}

// Endpoints in the order find_address_in_cards visits them: an earlier
// endpoint of the same address wins.
static void index_endpoints(EndpointIndex &index, HsEntry *first)
{
    for (HsEntry *e = first; e; e = e->next) {
        if (!is_endpoint(e)) {
            index_endpoints(index, e->child);
            continue;
        }
        const uint8_t a[ENDPOINT_ADDRESS_SIZE] = {e->slot, e->port, e->sub, e->aug, e->au, e->channel};
        size_t i = address_slot(a) & index.mask;
        while (index.entry[i] && !endpoint_has_address(index.entry[i], a))
            i = (i + 1) & index.mask;
        if (!index.entry[i])
            index.entry[i] = e;
    }
}

void build_endpoint_index(EndpointIndex &index, Box *box)
{
    size_t size = tree_index_size(box);
    index.mask = size - 1;
    // Drops the entries of an earlier build, so an index can be filled again.
    index.entry.assign(size, nullptr);
    for (Card *c = box ? box->cards : nullptr; c; c = c->next)
        index_endpoints(index, c->entries);
}

HsEntry *endpoint_peer(Card *cards, const HsEntry *e, int protection, const EndpointIndex *index)
{
    const uint8_t *address = protection ? e->peer2 : e->peer;
    return index ? indexed_endpoint(*index, address) : find_address_in_cards(cards, address);
}
