// The O9500R's right-click handlers that change the structure of a card's
// tree through one chooser each, with no menu: the LO granularity of an
// AU-3/TUG-3 node of a controller or STM/OC card (149), the mapping mode of
// an E3/T3 or T3-M13 card (155) and the line type of a T3-M13 port (156).
// Each writes the device under the wait cursor, rebuilds what the change
// alters and tells the views; 0 when cancelled or nothing changed, else 1
// (a failed write included, after its report).
#include "backends/o9500/o9500.h"

#include "core/box.h"
#include "core/snmp_access.h"
#include "resources/dialogs_ids.h"

namespace {
const char SETTING[] = "setting granularity";
const char RETRY[] = "Retry Operation";

int change_lo_granularity(Box *box, int xcu, UiWindow owner, HsEntry *node, const char *title)
{
    Card *card = node ? node->card : nullptr;
    if (!box || !card)
        return 0;
    const ModeChooserRequest request = {title, node->type, node->parent ? node->parent->type : 0};
    const int lo = sdh_choose_mode(owner, IDD_LO_GRANULARITY, &request);
    if (lo == 0 || lo == node->type)
        return 0;
    begin_wait_cursor();
    const int len = xcu ? box_oid(box, 1, 13, 1, node->au + 4, card->slot, node->port, node->aug)
                        : box_oid(box, 2, 1, 1, node->au + 4, card->slot, node->port, node->aug);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, lo);
    if (result != 0) {
        show_snmp_error(box, result, SETTING, RETRY);
    } else {
        free_hs_children(node);
        node->type = (uint8_t)lo;
        sdh_build_lo_path_entries(box, card, node);
        notify_subtree_replaced(card);
    }
    end_wait_cursor();
    return 1;
}

int change_mapping_mode(Box *box, int group, UiWindow owner, Card *card)
{
    if (!box || !card)
        return 0;
    // A failed read is reported and leaves mode 1 checked.
    uint8_t mode = 1;
    get_mapping_mode(box, group, card->slot, &mode);
    const ModeChooserRequest request = {card_slot_name(box, card), mode, 0};
    const int chosen = sdh_choose_mode(owner, IDD_MAPPING_MODE, &request);
    if (chosen == 0 || chosen == mode)
        return 0;
    begin_wait_cursor();
    if (set_mapping_mode(box, group, card, (uint8_t)chosen) == 0)
        notify_subtree_replaced(card);
    end_wait_cursor();
    return 1;
}
}

int o9500_xcu_au_popup(UiWindow owner, HsEntry *node, const char *title, int, int)
{
    return change_lo_granularity(current_box, 1, owner, node, title);
}

int o9500_b155_au_popup(UiWindow owner, HsEntry *node, const char *title, int, int)
{
    return change_lo_granularity(current_box, 0, owner, node, title);
}

int o9500_e3_card_popup(UiWindow owner, Card *card, int, int)
{
    return change_mapping_mode(current_box, 6, owner, card);
}

int o9500_t3_card_popup(UiWindow owner, Card *card, int, int)
{
    return change_mapping_mode(current_box, 7, owner, card);
}

int o9500_t3m13_port_popup(UiWindow owner, HsEntry *port, const char *title, int, int)
{
    Box *box = current_box;
    Card *card = port ? port->card : nullptr;
    if (!box || !card)
        return 0;
    uint8_t type = 1;
    o9500_get_t3_line_type(box, card->slot, port->port, &type);
    const ModeChooserRequest request = {title, type, 0};
    const int chosen = sdh_choose_mode(owner, IDD_LINE_TYPE, &request);
    if (chosen == 0 || chosen == type)
        return 0;
    begin_wait_cursor();
    const int len = box_oid(box, 7, 1, 1, 1, 4, card->slot, port->port);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, chosen);
    if (result != 0) {
        show_snmp_error(box, result, SETTING, RETRY);
    } else {
        free_hs_children(port);
        sdh_build_t3_port_entries(&o9500_family, box, port);
        notify_subtree_replaced(card);
    }
    end_wait_cursor();
    return 1;
}
