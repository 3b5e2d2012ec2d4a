// The AM3440 card scan (one GET of every slot's type and registered code,
// the registration mismatch list, the in-band pseudo card) and Get
// Controllers (controller ids, power supplies, map mode and maps).
#include "backends/am3440/am3440.h"
#include "backends/am3440/am3440_request.h"
#include "backends/am3440/answer_check.h"

#include <cstring>

#include "core/models.h"
#include "core/snmp_access.h"

namespace {
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";

const uint8_t IB_POSITION = 17;  // the in-band channel's slot, unit and position
const size_t MISMATCH_LIST_MAX = 80;
// A registered code of 99 is what the device reports for a slot registered empty.
const long REGISTERED_EMPTY = 99;
// Columns of the card table P.1.9.1.c.s.
const unsigned long CARD_TYPE_COLUMN = 2;
const unsigned long CARD_REGISTERED_COLUMN = 7;

// Appends text to the mismatch list; what does not fit is cut. Whether all
// of it fitted.
bool append_cut(char *list, const char *text)
{
    size_t used = strlen(list);
    while (*text && used < MISMATCH_LIST_MAX)
        list[used++] = *text++;
    list[used] = '\0';
    return *text == '\0';
}

Card *make_card(Box *box, uint8_t slot, uint8_t position, uint8_t type)
{
    Card *card = new_card(box);
    if (!card)
        return nullptr;
    card->slot = slot;
    card->unit = slot;
    card->position = position;
    card->type = type;
    card->card_type = am3440_card_type(type);
    set_card_display_name(box, card);
    if (const Am3440CardPopupRow *row = am3440_card_popup(type)) {
        card->popup = row->popup;
        card->popup_unchecked = row->popup_unchecked;
    }
    return card;
}
}

int am3440_rescan_cards(Box *box)
{
    // A rescan replaces the list: the cards of an earlier scan never stay
    // behind the new ones.
    free_cards(box);
    const int slots = box->model->slot_count;
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    for (int s = 1; s <= slots; s++) {
        request_add_null(box, request, 1, 9, 1, CARD_TYPE_COLUMN, s);
        request_add_null(box, request, 1, 9, 1, CARD_REGISTERED_COLUMN, s);
    }
    // Every slot's pair as asked, or a reported failure and no cards.
    netsnmp_pdu *answer = nullptr;
    if (scan_request(box, request, &answer, show_snmp_error_box) != 0)
        return 1;

    char mismatches[MISMATCH_LIST_MAX + 1] = "";
    int failed = 0;
    netsnmp_variable_list *var = answer ? answer->variables : nullptr;
    for (int s = 1; s <= slots && !failed; s++) {
        netsnmp_variable_list *type_var = var;
        netsnmp_variable_list *registered_var = type_var->next_variable;
        var = registered_var->next_variable;
        Card *card = make_card(box, (uint8_t)s, (uint8_t)s, card_code_from_device(*type_var->val.integer));
        if (!card) {
            failed = 1;
            break;
        }
        long registered = *registered_var->val.integer;
        if (registered == REGISTERED_EMPTY)
            registered = 1;
        card->registered = card_code_from_device(registered);
        if (card->registered != card->card_type->group)
            card->scan_listed = append_cut(mismatches, card_slot_name(box, card)) && append_cut(mismatches, ", ");
    }
    if (answer)
        snmp_free_pdu(answer);

    Card *ib = failed ? nullptr : make_card(box, IB_POSITION, IB_POSITION, 0);
    if (!ib) {
        // Reported where it failed; a failed scan leaves no cards.
        free_cards(box);
        return 1;
    }
    ib->registered = (uint8_t)ib->card_type->group;

    if (mismatches[0])
        show_error("Installed cards do not match registered cards in slot:\n%s\nPlease exit and correct this "
                   "mismatch using the %s\nterminal/telnet console.",
                   mismatches, box->model->name);
    return 0;
}

int am3440_get_controllers(Box *box)
{
    box->controller1 = 0;
    box->controller2 = 0;
    box->psu1_text = " ";
    box->psu2_text = " ";
    box->multicast_1n = 0;
    box->displayed_map = 0;
    box->active_map = 0;

    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    request_add_null(box, request, 1, 4, 1, 0);
    request_add_null(box, request, 1, 4, 11, 0);
    request_add_null(box, request, 1, 10, 3, 0);
    request_add_null(box, request, 1, 10, 4, 0);
    request_add_null(box, request, 1, 8, 7, 0);
    request_add_null(box, request, 1, 8, 1, 0);
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &answer);
    if (result != 0) {
        show_snmp_error_box(box, result, READING, RESCAN);
        return 1;
    }

    int count = 0;
    int bad_map = 0;
    long bad_map_value = 0;
    for (netsnmp_variable_list *var = answer ? answer->variables : nullptr; var && count < 6;
         var = var->next_variable, count++) {
        if (!variable_is_integer(var))
            continue;  // passed over, but it holds its place
        long value = *var->val.integer;
        switch (count) {
        case 0: box->controller1 = (uint32_t)value; break;
        case 1: box->controller2 = (uint32_t)value; break;
        case 2: box->psu1_text = am3440_power_text(value); break;
        case 3: box->psu2_text = am3440_power_text(value); break;
        case 4: box->multicast_1n = value == 2; break;
        case 5:
            // The number selects the map every cross-connect read asks for
            // and activation writes back: one the device cannot hold is
            // refused, and the maps stay unset (0) until a rescan.
            if (am3440_map_number_valid(box, value)) {
                box->displayed_map = (int32_t)value;
                box->active_map = (int32_t)value;
            } else {
                bad_map = 1;
                bad_map_value = value;
            }
            break;
        }
    }
    if (answer)
        snmp_free_pdu(answer);
    box->sdh_naming = 0;
    if (count < 6) {
        show_error("Get Controllers, device returned %d fields, expected 6.", count);
        return 1;
    }
    if (bad_map) {
        show_error("Get Controllers, device returned map number %ld, expected 1 to %ld.", bad_map_value,
                   am3440_map_count(box));
        return 1;
    }
    return 0;
}
