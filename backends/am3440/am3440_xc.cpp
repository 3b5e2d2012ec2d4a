// AM3440 card-type functions: the DS0 cross-connect reader (one GETNEXT of
// a row of the displayed map's cross-connect table, matched against the
// entry and the siblings after it) and the builder of port nodes with their
// timeslot entries.
#include "backends/am3440/am3440.h"
#include "backends/am3440/am3440_request.h"

#include "cards/card_framework.h"
#include "cards/data_port_cards.h"
#include "core/snmp_access.h"

namespace {
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";

const int XC_FIRST_COLUMN = 5;  // channel kind, then peer slot, port and timeslot
const int XC_COLUMNS = 4;

const unsigned LS_OPTICAL = 38;
const EntryPopup ls_optical_port_popup_entry = ls_optical_port_popup;
const unsigned GSHDSL_2 = 31;

// Compares the answer with the rows the entry expects; stores what matches.
// Returns the number of the four columns found.
int match_entry(Box *box, HsEntry *entry, netsnmp_variable_list *vars)
{
    // The device keeps the rows of cards without a port level at port 1.
    unsigned long port = entry->port == EP_NO_PORT ? 1 : entry->port;
    bool found[XC_COLUMNS] = {};
    int matched = 0;
    int n = 0;
    for (netsnmp_variable_list *var = vars; var && n < XC_COLUMNS; var = var->next_variable, n++) {
        if (!variable_is_integer(var))
            continue;
        for (int k = 0; k < XC_COLUMNS; k++) {
            if (found[k] || !variable_is(box, var, 1, 8, 3, 1, XC_FIRST_COLUMN + k, box->displayed_map,
                                         entry->slot, port, entry->channel))
                continue;
            uint8_t value = (uint8_t)(*var->val.integer & 0xff);
            switch (k) {
            case 0: entry->ds0_kind = value; break;
            case 1: entry->peer[EP_SLOT] = value; break;
            case 2: entry->peer[EP_PORT] = value; break;
            case 3: entry->peer[EP_CHANNEL] = value; break;
            }
            found[k] = true;
            matched++;
            break;
        }
    }
    return matched;
}

void mark_unmapped_read(HsEntry *entry)
{
    set_ds0_unmapped(entry);
    entry->xc_read = 1;
}
}

int LS_get_xc(Box *box, HsEntry *first)
{
    if (!box || !first)
        return 0;
    if (!am3440_check_map_number(box, box->displayed_map, READING))
        return 1;
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GETNEXT);
    for (int k = 0; k < XC_COLUMNS; k++) {
        unsigned long c = XC_FIRST_COLUMN + k;
        if (first->channel != 0)
            request_add_null(box, request, 1, 8, 3, 1, c, box->displayed_map, first->slot, first->port,
                             first->channel - 1);
        else
            request_add_null(box, request, 1, 8, 3, 1, c, box->displayed_map, first->slot, first->port);
    }
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &answer);
    if (result == SNMP_RESULT_NO_SUCH_NAME) {
        // Past the end of the table: no row for this entry.
        mark_unmapped_read(first);
        return 0;
    }
    if (result != 0) {
        show_snmp_error_box(box, result, READING, RESCAN);
        return 1;
    }

    netsnmp_variable_list *vars = answer ? answer->variables : nullptr;
    for (HsEntry *entry = first; entry; entry = entry->next) {
        int matched = match_entry(box, entry, vars);
        if (matched == XC_COLUMNS) {
            entry->xc_read = 1;
            break;
        }
        if (matched > 0) {
            show_error("LS_get_xc, device did not return all requested data.");
            break;
        }
        // The answer is a later row: this entry has none, so it is unmapped,
        // and the same answer may be the row of a following sibling.
        mark_unmapped_read(entry);
    }
    if (answer)
        snmp_free_pdu(answer);
    return 0;
}

int am3440_build_port_entries(Box *box, Card *card)
{
    const CardType *row = card->card_type;
    int last_port = row->last_port;
    if (row->code == LS_OPTICAL) {
        last_port = 1;
        netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GETNEXT);
        request_add_null(box, request, 31, 6, 1, 4, card->position - 1);
        netsnmp_pdu *answer = nullptr;
        SnmpResult result = snmp_request(box->get_session, request, &answer);
        netsnmp_variable_list *var = answer ? answer->variables : nullptr;
        // GETNEXT answers whatever follows: only the card's own row is its
        // port count. Anything else (the next card's row, another object,
        // the end of the device's objects) means the device has none.
        if (result == 0 && (!var || !variable_is(box, var, 31, 6, 1, 4, card->position)))
            result = SNMP_RESULT_NO_SUCH_NAME;
        else if (result == 0 && !variable_is_integer(var))
            result = SNMP_RESULT_BAD_TYPE;
        if (result != 0)
            show_snmp_error_box(box, result, READING, RESCAN);
        else if (*var->val.integer == 1 || *var->val.integer == 4)
            last_port = (int)*var->val.integer;
        else
            show_snmp_error_box(box, SNMP_RESULT_OK, READING, RESCAN);
        if (answer)
            snmp_free_pdu(answer);
    }

    for (int p = row->first_port; p <= last_port; p++) {
        if (row->code == GSHDSL_2 && p == 2)
            continue;
        HsEntry *port = NewHsEntry(card, nullptr);
        if (!port)
            return 1;
        set_hs_label(port, "Port-%02d", p);
        port->slot = card->unit;
        port->port = p == 0 ? EP_NO_PORT : (uint8_t)p;
        if (row->code == LS_OPTICAL)
            port->popup = ls_optical_port_popup_entry;
        // Every row of this builder numbers its timeslots from 1.
        if (add_timeslot_entries(port, 0, row->last_ts) != 0)
            return 1;
    }
    return 0;
}
