// The ring (ULSR) mapping tool's logic (ring_tool.h).
#include "shell/ring_tool.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/box.h"
#include "core/models.h"
#include "core/ui.h"
#include "shell/map_edit.h"
#include "shell/path_list.h"

namespace {
// Decides what the ring tool may map, carries the mapping out and judges what each ring timeslot
// shows, without touching a window. ring_run_in_range turns a selected cell range into a run of
// timeslots, ring_controls compares the runs of East, West and Drop, and the button functions hand
// runs to map_runs or unmap_run. ring_read_endpoints fetches device state beforehand, and
// ring_classify judges from that alone. A failed read sets read_latch, which blocks further reads
// here until ring_clear_read_latch.
int read_latch;
int reading;

// Reads one endpoint when unread, unless an earlier read failed.
void latched_read(HsEntry *e)
{
    if (!e || e->xc_read || read_latch)
        return;
    if (read_endpoint_xc(e) != 0)
        read_latch = 1;
}

// The endpoint among the cards that e's peer names (null: none or unknown).
HsEntry *peer_of(Card *cards, HsEntry *e)
{
    // Null for an unread endpoint too, so e must be read before its peer is asked for.
    if (!e || !e->xc_read || !endpoint_mapped(e))
        return nullptr;
    return find_peer_in_cards(cards, e);
}

int in_list(HsEntry *first, const HsEntry *e)
{
    // Compares addresses, not channel numbers: a timeslot of the same number on another port does
    // not count.
    for (HsEntry *t = first; t; t = t->next)
        if (t == e)
            return 1;
    return 0;
}

struct Leg {
    const char *name;
    int result;  // -1 not tried (nothing to do), 0 written, 1 failed
};

// After an action of several legs: when some were written and some failed,
// the user must know the ring is half configured.
void report_legs(const char *action, const Leg *legs, int n)
{
    int written = 0, failed = 0;
    for (int k = 0; k < n; k++) {
        written += legs[k].result == 0;
        failed += legs[k].result == 1;
    }
    // Only a mixture of written and failed legs needs this message.
    if (!written || !failed)
        return;
    std::string done, not_done;
    for (int k = 0; k < n; k++) {
        std::string &t = legs[k].result == 0 ? done : not_done;
        if (legs[k].result < 0)
            continue;
        if (!t.empty())
            t += ", ";
        t += legs[k].name;
    }
    show_error("%s incomplete. Written: %s. Failed: %s.", action, done.c_str(), not_done.c_str());
}
}

HsEntry *ring_first_timeslot(HsEntry *port)
{
    if (!port)
        return nullptr;
    return port->child ? port->child : port;
}

RingRun ring_run_in_range(HsEntry *first, int low, int high)
{
    RingRun r = {nullptr, 0, 0};
    // The whole list is scanned, because matching goes by channel number and not by position. An
    // empty selection arrives as -1..-1 and matches no timeslot numbered from 0 up.
    for (HsEntry *e = first; e; e = e->next) {
        if (e->channel < low || e->channel > high)
            continue;
        if (!r.first)
            r.first = e;
        // map_runs and unmap_run get just the first entry and this count, so the timeslots of a
        // range are expected to stand next to each other in the list.
        r.count++;
        if (e->xc_read && endpoint_mapped(e))
            r.mapped = 1;
        if (!e->xc_read)
            r.mapped = 1;  // unknown counts as mapped: never map over it
    }
    return r;
}

int tsi_cell_at(int x, int w)
{
    if (w <= 0 || x < RING_CELL_OFFSET)
        return 0;
    // x = 50 with 16-pixel cells gives (50 - 4) / 16 = 2. The ceiling of 254 keeps 255 free for
    // RING_NO_CELL in the range word.
    int n = (x - RING_CELL_OFFSET) / w;
    return n > 254 ? 254 : n;
}

unsigned tsi_range_word(int anchor, int current)
{
    if (anchor < 0 || current < 0)
        return RING_NO_CELL | RING_NO_CELL << 8;
    // Dragging backwards gives the same word: anchor 5 and current 2 make 0x0502, low 2 and high
    // 5.
    int low = anchor < current ? anchor : current;
    int high = anchor < current ? current : anchor;
    return (unsigned)(low & 0xff) | (unsigned)(high & 0xff) << 8;
}

void tsi_range_split(unsigned word, int *low, int *high)
{
    *low = (int)(word & 0xff);
    *high = (int)((word >> 8) & 0xff);
    // Testing the low byte is enough, since a real cell is at most 254.
    if (*low == RING_NO_CELL)
        *low = *high = -1;
}

int ring_card_offered(const Card *card, int ring)
{
    HsEntry *e = card ? card->entries : nullptr;
    // Follows first children down to the first leaf, which decides for the whole card. A card
    // without entries is not offered.
    while (e && e->child)
        e = e->child;
    if (!e || e->is_path)
        return 0;
    return !ring || card->channel_kind == CARD_CHANNEL_ANY;
}

void ring_card_text(const Box *box, const Card *card, char *text)
{
    snprintf(text, RING_TEXT_MAX + 1, "%s: %s", card_slot_name(box, card), card->name ? card->name : "");
}

RingControls ring_controls(const RingControlsInput &in)
{
    RingControls c = {0, 0, 1, 0, 0};
    // A drop card of a fixed kind overrides the user's choice and locks the radios. If its kind is
    // neither voice nor data, both stay off and, through radio below, so do Bypass and Drop.
    if (in.drop_chosen && in.drop_kind != CARD_CHANNEL_ANY) {
        c.voice_on = in.drop_kind == CARD_CHANNEL_VOICE;
        c.data_on = in.drop_kind == CARD_CHANNEL_DATA;
        c.radios_enabled = 0;
    } else {
        c.voice_on = in.voice_choice != 0;
        c.data_on = in.voice_choice == 0;
    }
    int radio = c.voice_on || c.data_on;
    // Both sides need the same number of timeslots, at least one, with none mapped or unread. Ring
    // range 2-5 with four free timeslots on each side passes; one mapped timeslot on either side
    // fails.
    c.bypass = in.east_chosen && in.west_chosen && in.east.count > 0 && in.east.count == in.west.count &&
               !in.east.mapped && !in.west.mapped && radio;
    // The counts must agree, not the numbers: ring timeslots 2-5 can drop onto 10-13.
    c.drop = c.bypass && in.drop_chosen && in.drop.count == in.east.count && !in.drop.mapped;
    return c;
}

int ring_map_range(const RingAction &a, HsEntry *target, int tlow, int thigh, HsEntry *source, int slow, int shigh)
{
    if (!target || !source)
        return 0;
    int kind;
    if (a.voice_on)
        kind = CHANNEL_VOICE;
    else if (a.data_on)
        kind = CHANNEL_DATA;
    else {
        show_error("Unable to map. Channel type not selected");
        return 1;
    }
    RingRun s = ring_run_in_range(source, slow, shigh);
    RingRun t = ring_run_in_range(target, tlow, thigh);
    // Timeslots are paired by their place in the runs, and map_runs gets one count for both, so
    // runs of unequal length are left alone.
    if (s.count != t.count || t.count <= 0)
        return 0;
    return map_runs(t.first, s.first, t.count, kind, XC_UNIDIRECTIONAL);
}

int ring_unmap_range(Card *cards, HsEntry *first, int low, int high)
{
    RingRun r = ring_run_in_range(first, low, high);
    if (r.count == 0)
        return 0;
    return unmap_run(cards, r.first, r.count);
}

int ring_bypass(const RingAction &a)
{
    // East and West on one port: each timeslot would feed itself.
    if (a.east && a.east == a.west && !confirm_loopback_run())
        return 0;
    // Braced initialisers are evaluated in order, so the legs run as listed, the second even after
    // the first has failed.
    Leg legs[] = {
        {"East from West", ring_map_range(a, a.east, a.ring_low, a.ring_high, a.west, a.ring_low, a.ring_high)},
        {"West from East", ring_map_range(a, a.west, a.ring_low, a.ring_high, a.east, a.ring_low, a.ring_high)},
    };
    report_legs("Bypass", legs, 2);
    return legs[0].result || legs[1].result;
}

int ring_drop(const RingAction &a)
{
    if (a.east && a.east == a.west && !confirm_loopback_run())
        return 0;
    // For one ring timeslot this chains West from East, the drop from West, and East from the
    // drop, the loop ring_classify reports as RING_DROPPED.
    Leg legs[] = {
        {"West from East", ring_map_range(a, a.west, a.ring_low, a.ring_high, a.east, a.ring_low, a.ring_high)},
        {"Drop from West", ring_map_range(a, a.drop, a.drop_low, a.drop_high, a.west, a.ring_low, a.ring_high)},
        {"East from Drop", ring_map_range(a, a.east, a.ring_low, a.ring_high, a.drop, a.drop_low, a.drop_high)},
    };
    report_legs("Drop", legs, 3);
    return legs[0].result || legs[1].result || legs[2].result;
}

int ring_unmap_ring(const RingAction &a)
{
    // Both calls are made before their results are combined; putting them straight into the ||
    // would skip West once East had failed.
    int e = a.east ? ring_unmap_range(a.cards, a.east, a.ring_low, a.ring_high) : 0;
    int w = a.west ? ring_unmap_range(a.cards, a.west, a.ring_low, a.ring_high) : 0;
    return e || w;
}

int ring_unmap_drop(const RingAction &a)
{
    return a.drop ? ring_unmap_range(a.cards, a.drop, a.drop_low, a.drop_high) : 0;
}

RingSlotView ring_classify(Card *cards, HsEntry *east, HsEntry *west, HsEntry *drop_first)
{
    RingSlotView v = {RING_UNKNOWN, nullptr, 0};
    if (!east || !west || !east->xc_read || !west->xc_read)
        return v;
    v.state = RING_OTHER;
    // Idle needs both sides unmapped. With just one side mapped no branch below matches and the
    // state stays RING_OTHER.
    if (!endpoint_mapped(east) && !endpoint_mapped(west)) {
        v.state = RING_IDLE;
        return v;
    }
    HsEntry *pe = peer_of(cards, east);
    HsEntry *pw = peer_of(cards, west);
    // Bypass: each side is the other's peer. Dropped: West's peer is East, East's peer is a third
    // endpoint, and that one's peer is West. The last branch is the same loop with East and West
    // exchanged.
    if (pw == east && pe == west) {
        v.state = RING_BYPASS;
    } else if (pw == east && pe && peer_of(cards, pe) == west) {
        v.state = RING_DROPPED;
        v.peer = pe;
    } else if (pw != east && pe == west && pw && peer_of(cards, pw) == east) {
        v.state = RING_DROPPED_REVERSED;
        v.peer = pw;
    }
    if (v.peer)
        v.to_drop = in_list(drop_first, v.peer);
    return v;
}

void ring_drop_label(const Box *box, const HsEntry *peer, char *text)
{
    char port[8] = "";
    // Port 2 and channel 7 end the label with ",2,7"; without a port it ends with ",7".
    if (peer->port != EP_NO_PORT)
        snprintf(port, sizeof port, "%d,", peer->port);
    snprintf(text, 32, "%s,%s%d", card_slot_name(box, peer->card), port, peer->channel);
}

void ring_read_endpoints(Card *cards, HsEntry *east, HsEntry *west, HsEntry *drop)
{
    if (reading)
        return;  // a report's dialog can bring us back
    reading = 1;
    // East and West are walked in step up to the end of the shorter list. The order within a pass
    // matters: peer_of gives null for an unread endpoint, so each level must be read before the
    // next can be looked up.
    for (HsEntry *e = east, *w = west; e && w && !read_latch; e = e->next, w = w->next) {
        latched_read(e);
        latched_read(w);
        HsEntry *pe = peer_of(cards, e), *pw = peer_of(cards, w);
        latched_read(pe);
        latched_read(pw);
        latched_read(peer_of(cards, pe));
        latched_read(peer_of(cards, pw));
    }
    for (HsEntry *d = drop; d && !read_latch; d = d->next)
        latched_read(d);
    reading = 0;
}

void ring_clear_read_latch() { read_latch = 0; }
int ring_read_latched() { return read_latch; }
