// AM3440 card-type functions: the DS0 cross-connect reader (one GETNEXT of
// a row of the displayed map's cross-connect table, matched against the
// entry and the siblings after it) and the builder of port nodes with their
// timeslot entries.
#include "backends/am3440/am3440.h"
#include "backends/am3440/am3440_request.h"
#include "backends/am3440/ds0_group.h"

#include "cards/card_framework.h"
#include "cards/data_port_cards.h"
#include "core/snmp_access.h"

namespace {
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";

const unsigned LS_OPTICAL = 38;
const EntryPopup ls_optical_port_popup_entry = ls_optical_port_popup;
const unsigned GSHDSL_2 = 31;

}

const Ds0Layout am3440_ds0_layout = {
    {1, 8, 3, 1}, 4, {1, 8, 4}, 3, am3440_map_error_texts, 1, 1, 1, 0,
};

int LS_get_xc(Box *box, HsEntry *first) { return ds0_read_xc(&am3440_ds0_layout, box, first); }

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
            show_snmp_bad_value(box, 1, var->name, (int)var->name_length, *var->val.integer, READING, RESCAN);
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
