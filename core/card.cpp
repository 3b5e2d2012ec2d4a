// Cards, card types and endpoint entries: allocation and release of the card
// list and of the endpoint trees, the card-type lookup, display names and the
// stand-in builder of cards the program does not show.
#include "core/card.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/box.h"
#include "core/models.h"
#include "core/snmp_access.h"

// Builds, names and releases the lists that hang off a Box: cards on box->cards and, under each
// card, a tree of entries joined by next, child and parent. Cards and nodes come zeroed from one
// replaceable allocator and are appended at the tail, so list order is creation order. Display
// naming works from card->card_type, so that field has to be filled first. The peer bytes written
// when a node is created or unmapped are what hs_entry_mapped later tests.
static CardAllocator card_allocator = calloc;

void set_card_allocator(CardAllocator allocator)
{
    // Cards and nodes are released with free(), so a replacement must return memory that free()
    // accepts.
    card_allocator = allocator ? allocator : calloc;
}

Card *new_card(Box *box)
{
    if (!box) {
        show_error("Null box reference in new_card()");
        return nullptr;
    }
    Card *card = static_cast<Card *>(card_allocator(1, sizeof(Card)));
    if (!card) {
        show_error("Memory allocation error in new_card()");
        return nullptr;
    }
    // link addresses the pointer to patch, so an empty list and a tail append take the same path;
    // the zeroed next of the new card ends the list.
    Card **link = &box->cards;
    while (*link)
        link = &(*link)->next;
    *link = card;
    return card;
}

// Recurses into children but loops over siblings, so stack depth follows the depth of the tree,
// not the length of a list.
void free_hs_entries(HsEntry *first)
{
    while (first) {
        HsEntry *next = first->next;
        free_hs_entries(first->child);
        free(first);
        first = next;
    }
}

void free_hs_children(HsEntry *node)
{
    if (!node)
        return;
    free_hs_entries(node->child);
    node->child = nullptr;
    // Appending increments this count, so it must restart at 0 together with the emptied list.
    node->child_count = 0;
}

void free_cards(Box *box)
{
    if (!box) {
        show_error("Null box reference in free_cards()");
        return;
    }
    Card *card = box->cards;
    while (card) {
        Card *next = card->next;
        // The tree goes first because its head pointer is stored in the card.
        free_hs_entries(card->entries);
        free(card);
        card = next;
    }
    box->cards = nullptr;
}

const CardType *find_card_type(const CardType *table, unsigned code)
{
    if (!table)
        return nullptr;
    // A code that does not fit the device's byte can only be unknown.
    if (code > 0xff)
        code = CARD_CODE_UNKNOWN;
    const CardType *row = table;
    // The scan has no length limit: a table without a row of code 255 would be read past its end.
    while (row->code != code && row->code != CARD_CODE_UNKNOWN)
        ++row;
    return row;
}

uint8_t card_code_from_device(long value)
{
    // Without the range test the cast would wrap: 306 would become 50, the sDTE code.
    if (value < 0 || value > 0xff)
        return CARD_CODE_UNKNOWN;
    return static_cast<uint8_t>(value);
}

// The interface names of an sDTE card, by the value of its interface object.
static const char *const sdte_interface_names[] = {"V.35", "EIA530", "X.21", "RS232", "RS449"};
static const unsigned SDTE_CARD_CODE = 50;

int set_card_display_name(Box *box, Card *card)
{
    const CardType *row = card->card_type;
    if (card->type == SDTE_CARD_CODE && box) {
        card->name = "sDTE";
        int32_t value = 0;
        int length = sizeof(value);
        // Overwrites the suffix in box->oid with 50.1.1.6.slot. The reply is 1-based, so 3 selects
        // index 2, "X.21".
        int oid_len = box_oid(box, 50, 1, 1, 6, card->slot);
        // A failed read or an interface outside the five names keeps "sDTE" silently.
        if (oid_len > 0 &&
            my_snmp_get(box->get_session, box->oid, oid_len, SNMP_TYPE_INTEGER, &value, &length) == 0 &&
            value >= 1 && value <= 5)
            card->name = sdte_interface_names[value - 1];
    } else {
        card->name = row ? row->name : nullptr;
    }
    card->channel_kind = row ? row->channel_kind : 0;
    return 0;
}

const char *card_slot_name(const Box *box, const Card *card)
{
    if (!box || !box->model || !card)
        return "";
    // Positions come from the device's scan: never index past the table.
    if (card->position >= model_slot_entries(box->model) || !box->model->slot_names[card->position])
        return "";
    return box->model->slot_names[card->position];
}

int report_unsupported_card(Box *box, Card *card)
{
    if (card && card->scan_listed)
        return 0;
    // The registered code is labelled first and the card model second, so they
    // are passed in that order.
    show_error("Unsupported card in %s. Registered Model/Mode: %d, Card Model: %d",
               card_slot_name(box, card), card->registered, card->type);
    return 0;
}

static HsEntry *append_hs_entry(Card *card, HsEntry *parent, const char *caller)
{
    HsEntry *entry = static_cast<HsEntry *>(card_allocator(1, sizeof(HsEntry)));
    if (!entry) {
        show_error("Memory allocation error in %s", caller);
        return nullptr;
    }
    // Zero is a valid slot byte, so zeroed peers need an explicit "none". With is_path still 0,
    // hs_entry_mapped compares against 0xff and takes this 100 for a peer until is_path is set or
    // set_ds0_unmapped runs.
    entry->card = card;
    entry->peer[EP_SLOT] = EP_PATH_NONE;
    entry->peer2[EP_SLOT] = EP_PATH_NONE;
    HsEntry **link = parent ? &parent->child : &card->entries;
    while (*link)
        link = &(*link)->next;
    *link = entry;
    // Top-level nodes keep a null parent and are not counted anywhere.
    if (parent) {
        entry->parent = parent;
        ++parent->child_count;
    }
    return entry;
}

HsEntry *NewHsEntry(Card *card, HsEntry *parent)
{
    return append_hs_entry(card, parent, "NewHsEntry");
}

HsEntry *AddNewHsEntry(Card *card, HsEntry *parent)
{
    return append_hs_entry(card, parent, "AddNewHsEntry");
}

void set_hs_label(HsEntry *entry, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(entry->label, sizeof(entry->label), format, args);
    va_end(args);
}

void set_ds0_unmapped(HsEntry *entry)
{
    entry->ds0_kind = CHANNEL_DATA;
    // Only peer is filled; peer2 keeps the values it had.
    memset(entry->peer, EP_DS0_NONE, sizeof(entry->peer));
}

EndpointAddress hs_entry_address(const HsEntry *entry)
{
    EndpointAddress address = {{entry->slot, entry->port, entry->sub, entry->aug, entry->au, entry->channel}};
    return address;
}

EndpointKey hs_entry_key(const HsEntry *entry)
{
    // The registered code sits second, so later bytes are one place further than in
    // EndpointAddress: port is b[2] here, not b[EP_PORT]. An entry without a card gets code 0.
    uint8_t registered = entry->card ? entry->card->registered : 0;
    EndpointKey key = {{entry->slot, registered, entry->port, entry->sub, entry->aug, entry->au, entry->channel}};
    return key;
}

int hs_entry_mapped(const HsEntry *entry)
{
    uint8_t none = entry->is_path ? EP_PATH_NONE : EP_DS0_NONE;
    return entry->peer[EP_SLOT] != none;
}

static SubtreeReplacedHandler subtree_replaced_handler;

void set_subtree_replaced_handler(SubtreeReplacedHandler handler) { subtree_replaced_handler = handler; }

void notify_subtree_replaced(Card *card)
{
    if (subtree_replaced_handler)
        subtree_replaced_handler(card);
}
