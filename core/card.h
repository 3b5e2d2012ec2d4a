// Cards, card types and endpoint entries: the records that model the open
// device below its Box (one Card per slot, each with its CardType row and its
// tree of HsEntry nodes), the endpoint address and key, the type codes kept
// in them, and the functions that create and free cards and trees.
//
// Free of windows.h and net-snmp so that both halves of the program include
// it: popups are plain function pointers taking an opaque UiWindow.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ui.h"

struct Box;
struct Card;
struct FamilyDesc;
struct CardType;
struct HsEntry;

// --- Type codes --------------------------------------------------------------

// Endpoint types of path leaves, peers and cross-connect requests.
enum EndpointType {
    ENDPOINT_TU3 = 2,     // TU-3
    ENDPOINT_AU3 = 3,     // AU-3 / STS-1
    ENDPOINT_TU11 = 4,    // TU-11 / VT1.5
    ENDPOINT_TU12 = 5,    // TU-12 / VT2
    ENDPOINT_VC4 = 6,     // VC-4 / STS-3c
    ENDPOINT_VC4_4C = 7,  // VC-4-4c / STS-12c
};

// HsEntry.type of an AUG node: its high-order granularity.
enum HighOrderGranularity {
    HO_VC4 = 2,       // VC-4 / STS-3c
    HO_AU3 = 3,       // three AU-3 / STS-1
    HO_AU4_TUG3 = 4,  // AU-4 with three TUG-3
    HO_VC4_4C = 5,    // VC-4-4c
};

// HsEntry.type of an AU-3/TUG-3 node: its low-order granularity.
enum LowOrderGranularity {
    LO_TU3 = 2,
    LO_AU3 = 3,
    LO_TU11 = 4,
    LO_TU12 = 5,
};

// HsEntry.type of DS0 entries.
enum Ds0EntryType {
    DS0_TYPE_PLAIN = 0,
    DS0_TYPE_TS0_USABLE = 101,  // framed E1/T1 port whose timeslot 0 carries traffic
};

// HsEntry.ds0_kind and the channel kind of DS0 maps.
enum ChannelType {
    CHANNEL_DATA = 1,
    CHANNEL_VOICE = 2,
    CHANNEL_SIGNAL = 3,
    CHANNEL_VOICE_NO_AU = 4,
    CHANNEL_IDLE = 5,
};

// Card.channel_kind and CardType.channel_kind.
enum CardChannelKind {
    CARD_CHANNEL_ANY = 0,
    CARD_CHANNEL_DATA = 1,
    CARD_CHANNEL_VOICE = 2,
};

// HsEntry.xc_mode and the direction of path maps.
enum CrossConnectType {
    XC_UNIDIRECTIONAL = 1,
    XC_BIDIRECTIONAL = 2,
    XC_ADD_DROP = 5,  // point-to-point add/drop, SNCP protected
    XC_UNMAPPED = 100,
};

// CardType.group of the SDH families' rows: the card class.
enum CardClass {
    CARD_CLASS_EMPTY = 1,
    CARD_CLASS_E1T1 = 2,
    CARD_CLASS_E3T3 = 4,
    CARD_CLASS_STM = 6,
    CARD_CLASS_ETH_SW = 10,
    CARD_CLASS_ETH = 12,
    CARD_CLASS_E1_75OHM = 13,
    CARD_CLASS_FOM7 = 14,
    CARD_CLASS_T3_M13 = 15,
    CARD_CLASS_GESW = 16,
    CARD_CLASS_TOG = 17,
    CARD_CLASS_B2G5 = 19,
    CARD_CLASS_PTN10G = 24,
    CARD_CLASS_GESW_25 = 25,
    CARD_CLASS_GESW_26 = 26,
    CARD_CLASS_DS0_VIEW = 250,
    CARD_CLASS_DS1_VIEW = 251,
    CARD_CLASS_CONTROLLER = 252,
    CARD_CLASS_OH = 253,
    CARD_CLASS_UNKNOWN = 255,
};

// The code of every card-type table's last row, "unknown".
const unsigned CARD_CODE_UNKNOWN = 255;

// --- Endpoint address and key ------------------------------------------------

// Byte positions of the six-byte endpoint address.
enum EndpointAddressByte {
    EP_SLOT = 0,
    EP_PORT = 1,
    EP_SUB = 2,
    EP_AUG = 3,
    EP_AU = 4,
    EP_CHANNEL = 5,
    ENDPOINT_ADDRESS_SIZE = 6,
};
const int ENDPOINT_KEY_SIZE = 7;

const uint8_t EP_PATH_NONE = 100;  // byte not applicable / no peer, path entries
const uint8_t EP_DS0_NONE = 0xff;  // byte not applicable / no peer, DS0 entries
const uint8_t EP_NO_PORT = 254;    // port byte of cards without a port level

struct EndpointAddress {
    uint8_t b[ENDPOINT_ADDRESS_SIZE];
};

// Slot, registered code of the card, port, sub, aug, au, channel: identifies an
// endpoint across sessions.
struct EndpointKey {
    uint8_t b[ENDPOINT_KEY_SIZE];
};

// --- Records -----------------------------------------------------------------

// Right-click handlers: nonzero when the dialog they opened may have changed
// the device (the caller then marks the map modified).
typedef int (*CardPopup)(UiWindow owner, Card *card, int x, int y);
typedef int (*EntryPopup)(UiWindow owner, HsEntry *entry, const char *title, int x, int y);

// 0 done, 1 failed and reported.
typedef int (*CardBuilder)(Box *box, Card *card);
typedef int (*CrossConnectReader)(Box *box, HsEntry *first_unread);
typedef int (*CardResetSender)(Box *box, int slot, int cold);

const int VIEW_LISTS = 3;  // the map view's lists; per-list state is indexed 0..2
const int HS_LABEL_SIZE = 16;

struct Card {
    Card *next;
    uint8_t slot;          // slot number used in the card's OIDs
    uint8_t unit;          // slot byte of every endpoint address of the card
    uint8_t position;      // index into the model's slot tables; never 0
    uint8_t type;          // card type code the device reports
    uint8_t registered;    // registered code the device reports
    uint8_t channel_kind;  // CardChannelKind
    const char *name;      // display name
    const CardType *card_type;
    HsEntry *entries;      // first top-level node (null: none)
    int32_t expanded[VIEW_LISTS];
    int32_t row[VIEW_LISTS];
    int32_t popup_unchecked;  // popup opens without the "nothing mapped" test
    CardPopup popup;
    int32_t protected_pair;
    int32_t port_count;
    // The scan's one message already names this card's slot: the builder of
    // a card the program cannot show adds no message of its own.
    uint8_t scan_listed;
    // The popup a layer above the builder owns, by kind (0: none); the menu
    // finds its handler by this kind and the card row's family when it opens.
    uint8_t popup_kind;
};

struct CardType {
    uint32_t code;   // matched against Card.type; 255 ends the table
    uint32_t group;  // expected registered code (I/O rows) or CardClass (SDH rows)
    const char *name;
    uint8_t first_port;  // 0: no port level
    uint8_t last_port;
    uint8_t first_ts;
    uint8_t last_ts;
    uint32_t port_only;  // only the low byte counts
    CardBuilder builder;
    CrossConnectReader xc_reader;  // null: none
    uint8_t wide;
    uint8_t channel_kind;
    uint8_t firmware_code;
    uint8_t fpga_code;
    CardResetSender reset;  // null: the card cannot be reset
    const FamilyDesc *family = nullptr;  // the family whose table holds the row
};

struct HsEntry {
    HsEntry *next;
    HsEntry *child;
    HsEntry *parent;
    int32_t child_count;
    char label[HS_LABEL_SIZE];
    int32_t is_path;
    int32_t xc_read;
    uint8_t slot;
    uint8_t port;
    uint8_t sub;
    uint8_t aug;
    uint8_t au;
    uint8_t channel;
    uint8_t peer[ENDPOINT_ADDRESS_SIZE];
    uint8_t peer2[ENDPOINT_ADDRESS_SIZE];
    uint8_t ds0_kind;    // ChannelType
    uint8_t peer_type;
    uint8_t peer2_type;
    uint8_t type;
    uint8_t xc_mode;     // CrossConnectType
    int32_t expanded[VIEW_LISTS];
    int32_t row[VIEW_LISTS];
    Card *card;
    int32_t popup_unchecked;
    EntryPopup popup;
    // An inner node of the tree (a port, AUG, AU or VCG that only holds
    // others): it stays one even when it has no children, so it is never
    // selected, exported or read as an endpoint.
    int32_t inner_node;
    uint8_t popup_kind;  // as Card.popup_kind
};

// --- Cards -------------------------------------------------------------------

// Where cards and nodes come from (calloc semantics); tests install one that
// fails on a chosen call. nullptr restores calloc.
typedef void *(*CardAllocator)(size_t count, size_t size);
void set_card_allocator(CardAllocator allocator);

// A zeroed card appended at the end of box->cards; null after a message.
Card *new_card(Box *box);
// Frees every card with its tree; box->cards becomes null.
void free_cards(Box *box);

// The row of table whose code equals code, scanning from the first row and
// stopping at the row of code 255 (the answer for every code not found before
// it, and for codes that do not fit in a byte).
const CardType *find_card_type(const CardType *table, unsigned code);
// A type or registered code as the device reported it, as kept in Card:
// values outside 0..255 become 255 so they cannot alias to another row.
uint8_t card_code_from_device(long value);

// Sets card->name and card->channel_kind from card->card_type (reading the
// interface of an sDTE card). Always 0.
int set_card_display_name(Box *box, Card *card);
// Builder of the cards the program does not show: one message, no nodes, 0.
int report_unsupported_card(Box *box, Card *card);
// The slot name of a card's position, or "" when the position is outside the
// open model's table.
const char *card_slot_name(const Box *box, const Card *card);

// --- Endpoint entries --------------------------------------------------------

// A zeroed node of card appended at the end of parent's child list (or of
// card->entries when parent is null), with card set and the peer and peer2
// slot bytes 100; null after "Memory allocation error in NewHsEntry".
HsEntry *NewHsEntry(Card *card, HsEntry *parent);
// The same step, used where a granularity change adds nodes to a built tree.
HsEntry *AddNewHsEntry(Card *card, HsEntry *parent);
// Frees a sibling list and every subtree below it.
void free_hs_entries(HsEntry *first);
// Frees a node's children and empties its child list.
void free_hs_children(HsEntry *node);

// Whoever frees or rebuilds part of a card's tree calls this once the new
// nodes are in place, so no list, selection or graph keeps a freed node. The
// shell installs the handler (the map view); none installed: nothing happens.
typedef void (*SubtreeReplacedHandler)(Card *card);
void set_subtree_replaced_handler(SubtreeReplacedHandler handler);
void notify_subtree_replaced(Card *card);

// Writes the label, cut to 15 characters.
void set_hs_label(HsEntry *entry, const char *format, ...) __attribute__((format(printf, 2, 3)));
// A DS0 entry as created: channel kind data, no peer (six bytes 0xff).
void set_ds0_unmapped(HsEntry *entry);

EndpointAddress hs_entry_address(const HsEntry *entry);
EndpointKey hs_entry_key(const HsEntry *entry);
// 1 when the peer fields name a peer: a peer slot byte of 100 (path entries)
// or 0xff (DS0 entries) means unmapped.
int hs_entry_mapped(const HsEntry *entry);
