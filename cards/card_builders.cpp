// The generic endpoint builders of the simple cards, the timeslot step that
// the card builders hang under their ports, and the rebuilds that follow a
// mode or framing change.
#include "cards/card_framework.h"

#include <cstring>

#include "core/box.h"
#include "core/models.h"
#include "cards/data_port_cards.h"
#include "cards/voice_cards.h"

// Port popups by common card code (the row's code minus the model's card-code
// base): the voice cards and the RS232-8 (X.50 port table). Codes not listed
// (X.50, G.703, the q-cards) get none.
struct PortPopupRow {
    unsigned common_code;
    EntryPopup popup;
};
static const PortPopupRow port_popup_rows[] = {
    {8, em_port_popup},
    {11, fxs_port_popup},
    {12, fxo_port_popup},
    {16, mag_port_popup},
    {42, x50_port_popup},
};

// Returns the first row whose code matches. A null result is no error: build_port_entries stores
// it, and the entry then has no popup.
EntryPopup port_popup_for_code(unsigned common_code)
{
    for (const PortPopupRow &row : port_popup_rows)
        if (row.common_code == common_code)
            return row.popup;
    return nullptr;
}

// The fields every generic DS0 entry shares: no sub-levels, no peer.
static void set_generic_ds0(HsEntry *entry, uint8_t slot, uint8_t port, uint8_t channel, uint8_t type)
{
    // Slot, port and channel identify the entry. The three sub-level fields all get the "none"
    // value, so a caller needing one must set it after this call.
    entry->slot = slot;
    entry->port = port;
    entry->sub = EP_DS0_NONE;
    entry->aug = EP_DS0_NONE;
    entry->au = EP_DS0_NONE;
    entry->channel = channel;
    entry->is_path = 0;
    entry->type = type;
    set_ds0_unmapped(entry);
}

// Makes one card-level entry for each timeslot of the row, both ends included. A failed allocation
// returns 1 at once, and entries made before it are not undone here.
int build_timeslot_entries(Box *box, Card *card)
{
    const CardType *row = card->card_type;
    // A first_port of 0 means the row names no port, so the entries carry EP_NO_PORT.
    uint8_t port = row->first_port ? row->first_port : EP_NO_PORT;
    for (int ts = row->first_ts; ts <= row->last_ts; ++ts) {
        HsEntry *entry = NewHsEntry(card, nullptr);
        if (!entry)
            return 1;
        set_hs_label(entry, "ts%02d", ts);
        set_generic_ds0(entry, card->unit, port, static_cast<uint8_t>(ts), DS0_TYPE_PLAIN);
    }
    return 0;
}

int build_port_entries(Box *box, Card *card)
{
    const CardType *row = card->card_type;
    unsigned base = (box && box->model) ? box->model->card_code_base : 0;
    // The base is removed because the popup table holds common codes: with a base of 100, code 111
    // is looked up as 11 and gets the FXS popup.
    EntryPopup popup = port_popup_for_code(row->code - base);
    // Only the low byte counts, so a value of 0x100 is not port-only.
    bool port_only = (row->port_only & 0xff) != 0;
    for (int port = row->first_port; port <= row->last_port; ++port) {
        HsEntry *entry = NewHsEntry(card, nullptr);
        if (!entry)
            return 1;
        set_hs_label(entry, "Port-%02d", port);
        // On a port-only card the channel repeats the port number (port 3, channel 3); otherwise
        // each port entry has channel 1.
        set_generic_ds0(entry, card->unit, static_cast<uint8_t>(port),
                        port_only ? static_cast<uint8_t>(port) : 1, DS0_TYPE_PLAIN);
        entry->popup = popup;
    }
    return 0;
}

// Hangs timeslots under an existing port entry. With last_ts 31 it makes ts00 to ts31 when
// timeslot 0 is usable, else ts01 to ts31.
int add_timeslot_entries(HsEntry *port, int ts0_usable, int last_ts)
{
    int first = ts0_usable ? 0 : 1;
    uint8_t type = ts0_usable ? DS0_TYPE_TS0_USABLE : DS0_TYPE_PLAIN;
    for (int ts = first; ts <= last_ts; ++ts) {
        HsEntry *entry = NewHsEntry(port->card, port);
        if (!entry)
            return 1;
        set_hs_label(entry, "ts%02d", ts);
        set_generic_ds0(entry, port->slot, port->port, static_cast<uint8_t>(ts), type);
    }
    return 0;
}

int rebuild_card_entries(Box *box, Card *card)
{
    free_hs_entries(card->entries);
    // Cleared before the builder runs, so that it starts from an empty list and not from freed
    // entries.
    card->entries = nullptr;
    int result = 0;
    if (card->card_type && card->card_type->builder)
        result = card->card_type->builder(box, card);
    // Sent even when the builder failed, because the old entries are gone either way.
    notify_subtree_replaced(card);
    return result;
}

// Replaces only the children; the port entry itself stays valid. The notice still goes out for the
// whole card.
int rebuild_port_timeslots(HsEntry *port, int ts0_usable, int last_ts)
{
    free_hs_children(port);
    int result = add_timeslot_entries(port, ts0_usable, last_ts);
    notify_subtree_replaced(port->card);
    return result;
}

// Used where the timeslots hang directly on the card and not under a port entry.
int rebuild_card_timeslots(Card *card, int ts0_usable, int last_ts)
{
    free_hs_entries(card->entries);
    card->entries = nullptr;
    const CardType *row = card->card_type;
    uint8_t port = (row && row->first_port) ? row->first_port : EP_NO_PORT;
    uint8_t type = ts0_usable ? DS0_TYPE_TS0_USABLE : DS0_TYPE_PLAIN;
    for (int ts = ts0_usable ? 0 : 1; ts <= last_ts; ++ts) {
        HsEntry *entry = NewHsEntry(card, nullptr);
        if (!entry) {
            // The old entries are already freed, so the early return must send the notice too.
            notify_subtree_replaced(card);
            return 1;
        }
        set_hs_label(entry, "ts%02d", ts);
        set_generic_ds0(entry, card->unit, port, static_cast<uint8_t>(ts), type);
    }
    notify_subtree_replaced(card);
    return 0;
}
