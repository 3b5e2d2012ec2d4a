// The O9550R family's strict card scan: the controller and mapper pseudo
// cards, one GET of every I/O slot's installed and registered codes (the
// answer used only when it carries every slot asked for), the I/O cards,
// In-Band, and the list of slots whose registered card differs
// from the installed one.
#include "backends/o9550/o9550.h"

#include <cstdio>
#include <cstring>

#include "backends/am3440/am3440_request.h"
#include "backends/am3440/answer_check.h"
#include "backends/o9550/o9550_cards.h"
#include "backends/sdh/sdh.h"
#include "core/box.h"
#include "core/models.h"
#include "core/snmp_access.h"

namespace {
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";
const size_t MISMATCH_LIST_BYTES = 80;
// Card list addresses of the pseudo cards and In-Band.
const uint8_t IN_BAND_SLOT = 17;
const uint8_t IN_BAND_POSITION = 21;
const uint8_t DS0_VIEW_SLOT = 18;
const int IO_POSITION_OFFSET = 4;
// The card table P.1.7.2.1.c.s.
const unsigned long CARD_TYPE_COLUMN = 3;
const unsigned long CARD_REGISTERED_COLUMN = 2;

const char *model_name(const Box *box) { return box->model ? box->model->name : ""; }

Card *add_card(Box *box, uint8_t slot, uint8_t unit, uint8_t position, uint8_t type)
{
    Card *card = new_card(box);
    if (!card)
        return nullptr;
    card->slot = slot;
    card->unit = unit;
    card->position = position;
    card->type = type;
    card->card_type = find_card_type(o9550_card_types, type);
    card->registered = (uint8_t)card->card_type->group;
    o9550_set_card_display_name(box, card);
    return card;
}

int add_leading_cards(Box *box)
{
    const uint8_t ctrl1 = box->controller1 ? CARD_CLASS_CONTROLLER : CARD_CLASS_EMPTY;
    const uint8_t ctrl2 = box->controller2 ? CARD_CLASS_CONTROLLER : CARD_CLASS_EMPTY;
    if (!add_card(box, 1, 1, 1, ctrl1) || !add_card(box, 2, 2, 2, ctrl2))
        return 1;
    Card *ds1 = add_card(box, 3, 3, 3, CARD_CLASS_DS1_VIEW);
    if (!ds1)
        return 1;
    sdh_mark_popup(nullptr, ds1, SDH_POPUP_MAPPER_CARD);
    ds1->popup_unchecked = 1;
    return add_card(box, DS0_VIEW_SLOT, DS0_VIEW_SLOT, 4, CARD_CLASS_DS0_VIEW) ? 0 : 1;
}

void add_mismatch(char *list, size_t capacity, const Box *box, Card *card)
{
    // Bounded: a list that would not fit is cut, never overrun.
    size_t used = strnlen(list, capacity);
    if (used + 1 < capacity) {
        int n = snprintf(list + used, capacity - used, "%s, ", card_slot_name(box, card));
        card->scan_listed = n >= 0 && used + (size_t)n < capacity;
    }
}

}

int o9550_rescan_cards(Box *box)
{
    if (add_leading_cards(box) != 0)
        return 1;
    const int slots = o9550_scan_slot_count(box);
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    if (!request)
        return 1;
    for (int s = 1; s <= slots; s++) {
        request_add_null(box, request, 1, 7, 2, 1, CARD_TYPE_COLUMN, s);
        request_add_null(box, request, 1, 7, 2, 1, CARD_REGISTERED_COLUMN, s);
    }
    // Every slot's pair as asked, or a reported failure and no I/O cards.
    netsnmp_pdu *answer = nullptr;
    if (scan_request(box, request, &answer, show_snmp_error_box) != 0)
        return 1;

    char mismatch[MISMATCH_LIST_BYTES] = "";
    int rc = 0;
    netsnmp_variable_list *var = answer ? answer->variables : nullptr;
    for (int s = 1; s <= slots && var; s++) {
        netsnmp_variable_list *type_var = var;
        netsnmp_variable_list *registered_var = type_var->next_variable;
        var = registered_var->next_variable;
        Card *card = add_card(box, (uint8_t)s, (uint8_t)s, (uint8_t)(s + IO_POSITION_OFFSET),
                              card_code_from_device(*type_var->val.integer));
        if (!card) {
            rc = 1;
            break;
        }
        card->popup = o9550_card_popup(card->type, &card->popup_unchecked);
        card->registered = (uint8_t)(*registered_var->val.integer & 0xff);
        if (card->registered != card->card_type->group)
            add_mismatch(mismatch, sizeof mismatch, box, card);
    }
    if (answer)
        snmp_free_pdu(answer);
    if (rc != 0)
        return 1;
    if (!add_card(box, IN_BAND_SLOT, IN_BAND_SLOT, IN_BAND_POSITION, 0))
        return 1;
    if (mismatch[0])
        show_error("Installed cards do not match registered cards in slot:\n%s\nPlease exit and correct this "
                   "mismatch using the %s\nterminal/telnet console.",
                   mismatch, model_name(box));
    return 0;
}

