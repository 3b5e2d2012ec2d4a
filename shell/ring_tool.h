// The ring (ULSR) mapping tool's logic: the timeslot list of a port, the
// runs a strip selection covers, which cards the combos offer, the enable
// rules of the channel radios and of Bypass and Drop, the one-way map and
// unmap sequences of the buttons, the strip's hit test and range encoding,
// and what each ring timeslot shows (idle, bypassed, dropped, other).
// Free of windows.h; the ring_ctrl and tsi_ctrl windows live in
// ring_tool_win.cpp.
#pragma once

#include "core/card.h"

struct Box;

enum {
    RING_TEXT_MAX = 39,   // a combo item's characters
    RING_CELL_OFFSET = 4, // x of the first strip cell
    RING_NO_CELL = 0xff,  // range byte of an empty selection
};

// --- Timeslots of a port ---------------------------------------------------------

// The first timeslot of a port: its first child, or the port itself when it
// has none (then the port and its following siblings serve as timeslots).
HsEntry *ring_first_timeslot(HsEntry *port);
// The timeslots of the list from first whose number (channel) lies within
// low..high: the first of them, how many, and whether any is mapped.
struct RingRun {
    HsEntry *first;
    int count;
    int mapped;
};
RingRun ring_run_in_range(HsEntry *first, int low, int high);

// --- Strips ----------------------------------------------------------------------

// The cell under x for cells w wide (the strip's 4-pixel margin counted;
// left of the first cell is cell 0), at most 254.
int tsi_cell_at(int x, int w);
// The range word of a selection: lower cell in bits 0-7, higher in 8-15;
// an empty selection (-1) is RING_NO_CELL in both.
unsigned tsi_range_word(int anchor, int current);
void tsi_range_split(unsigned word, int *low, int *high);

// --- Combos ----------------------------------------------------------------------

// 1 when the card goes in the East/West combos (ring 1) or the Drop combo
// (ring 0): a first endpoint that is not a path, and for the ring sides
// channel kind "any".
int ring_card_offered(const Card *card, int ring);
// "slot: name", cut at RING_TEXT_MAX characters; text holds 40 bytes.
void ring_card_text(const Box *box, const Card *card, char *text);

// --- Controls ----------------------------------------------------------------

struct RingControlsInput {
    int east_chosen, west_chosen, drop_chosen;
    int drop_kind;       // the drop card's channel kind (when chosen)
    int voice_choice;    // the tool's channel choice: 0 data, 1 voice
    RingRun east, west;  // within the ring range
    RingRun drop;        // within the drop range
};
struct RingControls {
    int data_on, voice_on, radios_enabled;
    int bypass, drop;
};
RingControls ring_controls(const RingControlsInput &in);

// --- Actions -------------------------------------------------------------------

// The tool's chosen ports (first timeslots; null when no card is chosen on
// that side), the ring and drop ranges and the radios.
struct RingAction {
    Card *cards;
    HsEntry *east, *west, *drop;
    int ring_low, ring_high;
    int drop_low, drop_high;
    int voice_on, data_on;
};
// One one-way map of the target's timeslots within its range from the
// source's: 0 done or nothing to do, 1 refused or failed (reported).
int ring_map_range(const RingAction &a, HsEntry *target, int tlow, int thigh, HsEntry *source, int slow, int shigh);
int ring_unmap_range(Card *cards, HsEntry *first, int low, int high);
// The buttons. Every leg is tried even after a failed one; when some legs
// were written and some were not, a message names both.
int ring_bypass(const RingAction &a);
int ring_drop(const RingAction &a);
int ring_unmap_ring(const RingAction &a);
int ring_unmap_drop(const RingAction &a);

// --- What a ring timeslot shows ------------------------------------------------

enum RingSlotState {
    RING_IDLE,              // East and West unmapped
    RING_BYPASS,            // East and West fed from each other
    RING_DROPPED,           // West into the peer, the peer into East
    RING_DROPPED_REVERSED,  // East into the peer, the peer into West
    RING_OTHER,             // anything else (the red X)
    RING_UNKNOWN,           // not read (a read failed): nothing is drawn
};
struct RingSlotView {
    RingSlotState state;
    HsEntry *peer;  // the dropped cases: where the ring timeslot goes
    int to_drop;    // the peer is one of the drop port's timeslots
};
// Judges a pair of East and West timeslots from what has been read.
RingSlotView ring_classify(Card *cards, HsEntry *east, HsEntry *west, HsEntry *drop_first);
// The drop label of a peer: "slot,port,channel" (the port left out when it
// is 254); text holds 32 bytes.
void ring_drop_label(const Box *box, const HsEntry *peer, char *text);

// Reads every endpoint the painting needs that is unread: the East and West
// timeslots, their peers and the peers' peers, and the drop timeslots. Stops
// at the first failure (reported once) and then reads nothing until
// ring_clear_read_latch (the tool's refreshes the user asks for): a
// repaint never retries a dead device.
void ring_read_endpoints(Card *cards, HsEntry *east, HsEntry *west, HsEntry *drop);
void ring_clear_read_latch();
int ring_read_latched();
