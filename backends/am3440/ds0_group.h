// The DS0 cross-connects of the AM3440-style devices, described by a
// layout so the AM3440 and the O9500R families share one reader and one
// command-group writer: the reader's GETNEXT of the displayed map's DS0 row
// matched against an entry and its siblings, and the map/unmap command
// group with its result. Free of net-snmp and windows.h.
#pragma once

#include <cstdint>

#include "core/card.h"
#include "core/code_text.h"

struct Box;

struct Ds0Layout {
    unsigned long xc_table[6];  // P.xc_table.c.m.slot.port[.ts]: the DS0 row table
    int xc_table_len;
    unsigned long group[5];     // P.group.c.0: the map command group
    int group_len;
    const CodeText *map_error_texts;  // ends with code 0 (low bytes compared)
    // Reporter of SNMP failures: 1 the plain message box, 0 the main error dialog.
    uint8_t box_reporter;
    // The map number is checked against the model's map count before a request.
    uint8_t check_map_number;
    // Rows of cards without a port level are kept at port 1 (port 254 in the tree).
    uint8_t port_254_is_1;
    // An entry of type 101 (a port whose timeslot 0 carries traffic) takes its
    // own channel as the peer timeslot of its channel-0 row.
    uint8_t ts0_peer_rule;
    // Reasons looked up before map_error_texts (ends with code 0); may be null.
    const CodeText *map_error_more = nullptr;
};

// The reader: 0, or 1 after a reported SNMP failure. A row with only some
// of the columns shows "LS_get_xc, device did not return all requested
// data." and leaves the entry unread (*incomplete set when not null).
int ds0_read_xc(const Ds0Layout *layout, Box *box, HsEntry *first_unread, int *incomplete = nullptr);

// Map (command 3) of count channels from the first endpoint to the second
// (the target goes into columns 2..4), or unmap (command 1) of count channels
// from one endpoint; then the result column 11 (2 = done) is read.
int ds0_write_map(const Ds0Layout *layout, Box *box, uint8_t src_slot, uint8_t src_port, uint8_t src_ts,
                  uint8_t dst_slot, uint8_t dst_port, uint8_t dst_ts, ChannelType channel_kind, uint8_t count);
int ds0_write_unmap(const Ds0Layout *layout, Box *box, uint8_t slot, uint8_t port, uint8_t ts, uint8_t count);

// The reason text of a DS0 result on a layout.
const char *ds0_map_error_text(const Ds0Layout *layout, long result);

// The DS0 side of the tree shared by the families with an AM3440-style I/O
// shelf (O9500R, R9500I-VOD): the DS0 endpoint fields, the timeslot level,
// the LS-Optical port count, the data-port builder and the low-order
// mapper's DS0_View. Each family passes its own codes and object numbers.

// A DS0 endpoint (slot, port, timeslot) without a mapping yet.
void ds0_set_entry(HsEntry *e, uint8_t unit, uint8_t port, uint8_t channel);
// Timeslots first..last ("ts01", ...) under a port.
int ds0_add_timeslots(Card *card, HsEntry *port, int first, int last);

// The port count of a card: an LS-Optical card (code ls_optical) answers 1
// or 4 at P.131.6.1.5.slot; every other card has its row's last port. A
// failed or bad read is reported and gives 1.
int ds0_ls_optical_ports(Box *box, Card *card, unsigned ls_optical);

// A family's rules for its data-port builder: one card type may leave a
// port out, and card types may give their ports a popup (0 / null: none).
struct Ds0PortRules {
    unsigned skip_code;
    uint8_t skip_port;
    unsigned port_only_popup_code;  // cards without timeslots
    EntryPopup port_only_popup;
    unsigned port_popup_code;  // cards with timeslots
    EntryPopup port_popup;
};
// The ports first_port..last of a card: each port alone on port-only cards,
// otherwise a port with its row's timeslots (port 0 has no port number).
int ds0_build_port_entries(const Ds0PortRules *rules, Card *card, int last);

// The low-order mapper's mode (1 E1, 2 T1, 3 E1 in the DS1 view only) at
// P.1.mapper.11.0; a failed or bad read is reported and gives 1.
int ds0_get_view_mode(Box *box, unsigned long mapper, uint8_t *mode);
// The DS0_View card by the mapper's mode: 21 E1 ports of 31 timeslots or 28
// T1 ports of 24; in mode 3 the view is left empty, silently.
int ds0_build_view_entries(Box *box, Card *card, unsigned long mapper);
