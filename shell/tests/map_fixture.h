// Card trees for the tree-list, graph and map-editing tests: a Box of an
// AM3440-A with hand-built cards (ports with timeslots, whole-port cards,
// path cards), a fake cross-connect reader that counts its calls and can
// fail, and fake device operations that record every call.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/box.h"
#include "core/card.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "tests/support/ui_recorder.h"

// What the fake device reports for an endpoint address (slot, port, channel).
struct FakeXc {
    // An address without an entry here is reported as unmapped, so a test only lists the mapped
    // endpoints.
    std::map<std::vector<int>, std::vector<int>> peers;  // own (slot,port,ch) -> peer (slot,port,ch,kind)
    std::vector<std::string> reads;                      // "slot.port.ch" of every read, in order
    int fail = 0;                                        // the reader reports a failure
};
// A static inside an inline function gives one shared object without a separate definition.
// MapFixture replaces it with an empty one for each test.
inline FakeXc &fake_xc()
{
    static FakeXc x;
    return x;
}

// Logs the read before deciding whether it fails, so failed reads are counted too. On failure it
// reports the error and leaves the peer and the read flag as they were. On success it first wipes
// the whole peer to "none", so nothing remains of an earlier one, then fills in the listed address
// and raises the flag.
inline int fake_reader(Box *, HsEntry *e)
{
    FakeXc &x = fake_xc();
    x.reads.push_back(std::to_string(e->slot) + "." + std::to_string(e->port) + "." + std::to_string(e->channel));
    if (x.fail) {
        show_error("read failed");
        return 1;
    }
    auto it = x.peers.find({e->slot, e->port, e->channel});
    if (e->is_path)
        memset(e->peer, EP_PATH_NONE, sizeof e->peer);
    else
        memset(e->peer, EP_DS0_NONE, sizeof e->peer);
    if (it != x.peers.end()) {
        e->peer[EP_SLOT] = (uint8_t)it->second[0];
        e->peer[EP_PORT] = (uint8_t)it->second[1];
        e->peer[EP_CHANNEL] = (uint8_t)it->second[2];
        e->ds0_kind = (uint8_t)it->second[3];
        if (e->is_path)
            e->peer[EP_SUB] = e->peer[EP_AUG] = e->peer[EP_AU] = EP_PATH_NONE;
    }
    e->xc_read = 1;
    return 0;
}

// Recorded DeviceOps calls as text, e.g. "raw 5.1.1->2.1.1 k2 n3 o0".
inline std::vector<std::string> &op_calls()
{
    static std::vector<std::string> c;
    return c;
}
// Returns a reference, so tests set the failing call by assigning to it.
inline int &op_fail_at()  // 1-based call number that fails; 0 none
{
    static int n = 0;
    return n;
}
// Each fake must add its text to the log before calling this, since the log's size is the number
// of the current call. With op_fail_at at 3, the third call finds size 3 and returns 1; a fourth
// would succeed again. Clearing the log restarts the count.
inline int op_result()
{
    int n = (int)op_calls().size();
    return op_fail_at() && n == op_fail_at() ? 1 : 0;
}
inline int fake_set_raw(Box *, uint8_t ss, uint8_t sp, uint8_t st, uint8_t ds, uint8_t dp, uint8_t dt,
                        ChannelType kind, uint8_t count, int one_way)
{
    char t[96];
    snprintf(t, sizeof t, "raw %d.%d.%d->%d.%d.%d k%d n%d o%d", ss, sp, st, ds, dp, dt, kind, count, one_way);
    op_calls().push_back(t);
    return op_result();
}
inline int fake_clear_raw(Box *, uint8_t s, uint8_t p, uint8_t t, uint8_t count)
{
    char b[64];
    snprintf(b, sizeof b, "clear %d.%d.%d n%d", s, p, t, count);
    op_calls().push_back(b);
    return op_result();
}
// The path operations take the target first, but the text is written source first so that it reads
// like the raw requests.
inline int fake_set_entries(Box *, HsEntry *dst, HsEntry *src, CrossConnectType dir, uint8_t count)
{
    op_calls().push_back(std::string("paths ") + src->label + "->" + dst->label + " d" + std::to_string(dir) +
                         " n" + std::to_string(count));
    return op_result();
}
inline int fake_clear_entries(Box *, HsEntry *first, uint8_t count)
{
    op_calls().push_back(std::string("clear paths ") + first->label + " n" + std::to_string(count));
    return op_result();
}
inline int fake_sncp(Box *, HsEntry *dst, HsEntry *src, HsEntry *src2, uint8_t count)
{
    op_calls().push_back(std::string("sncp ") + src->label + "," + src2->label + "->" + dst->label + " n" +
                         std::to_string(count));
    return op_result();
}

// Owns the box and holds the model, operations and card types that the box and its cards point to,
// so it must outlive them.
struct MapFixture {
    Box *box;
    DeviceModel model;
    DeviceOps ops;
    CardType ds0_type, port_type, path_type;
    Box *saved_box;

    // Clears the shared recorders before building, so records from an earlier test cannot leak in.
    explicit MapFixture(uint32_t model_id = 3448)
    {
        ui_records_clear();
        fake_xc() = FakeXc();
        op_calls().clear();
        op_fail_at() = 0;
        memset(&ops, 0, sizeof ops);
        ops.set_map_entry_raw = fake_set_raw;
        ops.clear_map_entry_raw = fake_clear_raw;
        ops.set_map_entries = fake_set_entries;
        ops.clear_map_entries = fake_clear_entries;
        ops.set_sncp_map_entries = fake_sncp;
        // Every model starts as a copy of the 3448 row. Only the id, the description where the id
        // has a row of its own, and the operations are replaced; other fields stay those of 3448.
        model = *find_device_model(3448);
        model.id = model_id;
        // The family's rules come with its description, not with the id.
        if (const DeviceModel *row = find_device_model(model_id))
            model.description = row->description;
        model.ops = &ops;
        // Zeroed memory means that multicast is off until a test sets multicast_1n.
        box = static_cast<Box *>(calloc(1, sizeof(Box)));
        box->model = &model;
        box->displayed_map = 1;
        memset(&ds0_type, 0, sizeof ds0_type);
        ds0_type.name = "QE1";
        ds0_type.xc_reader = fake_reader;
        // Copied after the reader is set, so the port and path types use the fake reader too.
        port_type = ds0_type;
        port_type.name = "FXS";
        port_type.port_only = 1;
        path_type = ds0_type;
        path_type.name = "STM";
        // Remembered so that fixtures can nest: a second one in the same test hands current_box
        // back to the first when it is destroyed.
        saved_box = current_box;
        current_box = box;
    }
    ~MapFixture()
    {
        // The global is restored before the box is freed so that it does not point at released
        // memory. The cards go first because free_cards needs the box.
        current_box = saved_box;
        free_cards(box);
        free(box);
    }
    // A copy would free the same box twice, and its model would still point at the operations of
    // the original.
    MapFixture(const MapFixture &) = delete;
    MapFixture &operator=(const MapFixture &) = delete;

    Card *card(int slot, const CardType *type, int channel_kind = CARD_CHANNEL_ANY)
    {
        Card *c = new_card(box);
        c->slot = c->unit = (uint8_t)slot;
        c->position = (uint8_t)slot;
        c->card_type = type;
        c->name = type->name;
        c->channel_kind = (uint8_t)channel_kind;
        return c;
    }
    // A ts of 0 makes the entry for a port that has timeslots below it. The read flag is not set
    // here, unlike in path_card, so tests that need DS0 endpoints read call read_all.
    HsEntry *ds0(Card *c, HsEntry *parent, int port, int ts, const char *label)
    {
        HsEntry *e = NewHsEntry(c, parent);
        set_hs_label(e, "%s", label);
        e->slot = c->unit;
        e->port = (uint8_t)port;
        e->sub = e->aug = e->au = EP_DS0_NONE;
        e->channel = (uint8_t)ts;
        set_ds0_unmapped(e);
        return e;
    }
    // Ports 1..ports, each with timeslots 1..ts.
    Card *e1_card(int slot, int ports, int ts, int channel_kind = CARD_CHANNEL_ANY)
    {
        Card *c = card(slot, &ds0_type, channel_kind);
        for (int p = 1; p <= ports; p++) {
            char l[16];
            snprintf(l, sizeof l, "Port-%02d", p);
            HsEntry *port = ds0(c, nullptr, p, 0, l);
            for (int t = 1; t <= ts; t++) {
                snprintf(l, sizeof l, "ts%02d", t);
                ds0(c, port, p, t, l);
            }
        }
        return c;
    }
    // Each port is an endpoint of its own with channel 1 and no children, which is why requests
    // for port 2 of slot 5 show 5.2.1.
    Card *voice_card(int slot, int ports, int channel_kind = CARD_CHANNEL_VOICE)
    {
        Card *c = card(slot, &port_type, channel_kind);
        for (int p = 1; p <= ports; p++) {
            char l[16];
            snprintf(l, sizeof l, "Port-%02d", p);
            ds0(c, nullptr, p, 1, l);
        }
        return c;
    }
    // Path endpoints "VC4-n" with addresses slot.1.1.n.100.100 (channel 100).
    Card *path_card(int slot, int paths)
    {
        // The paths hang below one port entry, so tests start from entries->child. The path number
        // goes into aug, and the paths count as read from the start.
        Card *c = card(slot, &path_type);
        HsEntry *port = NewHsEntry(c, nullptr);
        set_hs_label(port, "STM-1");
        for (int n = 1; n <= paths; n++) {
            HsEntry *e = NewHsEntry(c, port);
            set_hs_label(e, "VC4-%d", n);
            e->is_path = 1;
            e->type = ENDPOINT_VC4;
            e->slot = (uint8_t)slot;
            e->port = 1;
            e->sub = 1;
            e->aug = (uint8_t)n;
            e->au = EP_PATH_NONE;
            e->channel = EP_PATH_NONE;
            e->xc_read = 1;
        }
        return c;
    }
};

// Counts from 0 and returns null past the end, so it can also serve as the stop mark of a loop
// over siblings.
inline HsEntry *child_at(HsEntry *first, int k)
{
    HsEntry *e = first;
    for (int i = 0; i < k && e; i++)
        e = e->next;
    return e;
}

// A path endpoint's peer set to another endpoint's address.
inline void set_path_peer(HsEntry *e, const HsEntry *peer, int mode)
{
    // Writes one end only. A two-way map needs a second call with the endpoints swapped.
    e->peer[EP_SLOT] = peer->slot, e->peer[EP_PORT] = peer->port, e->peer[EP_SUB] = peer->sub;
    e->peer[EP_AUG] = peer->aug, e->peer[EP_AU] = peer->au, e->peer[EP_CHANNEL] = peer->channel;
    e->xc_mode = (uint8_t)mode;
    e->xc_read = 1;
}
inline void set_path_peer2(HsEntry *e, const HsEntry *peer)
{
    // Fills the protection peer only; mode and read flag stay as set_path_peer left them.
    e->peer2[EP_SLOT] = peer->slot, e->peer2[EP_PORT] = peer->port, e->peer2[EP_SUB] = peer->sub;
    e->peer2[EP_AUG] = peer->aug, e->peer2[EP_AU] = peer->au, e->peer2[EP_CHANNEL] = peer->channel;
}
// A DS0 peer as the reader leaves it.
inline void set_ds0_peer(HsEntry *e, const HsEntry *peer, int kind = CHANNEL_DATA)
{
    e->peer[EP_SLOT] = peer->slot, e->peer[EP_PORT] = peer->port, e->peer[EP_CHANNEL] = peer->channel;
    e->ds0_kind = (uint8_t)kind;
    e->xc_read = 1;
}
