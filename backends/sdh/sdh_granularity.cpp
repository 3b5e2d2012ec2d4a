// Granularity of the SDH families' AUG positions: the probes of the HO and
// LO values, the setters that write them and rebuild the AUG node, the HO
// change with the chooser (VC4-4C included) and its tree surgery, the
// E3/T3 mapping-mode setter, and the card reset senders.
#include "backends/sdh/sdh.h"

#include "backends/am3440/am3440_request.h"

#include "core/box.h"
#include "core/snmp_access.h"

namespace {
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";
const char SETTING[] = "setting granularity";
const char RETRY[] = "Retry Operation";

HoGranularityChooser ho_chooser = nullptr;

// P.1.13.1 (controller ports) or P.2.1.1 (STM/OC ports).
void granularity_table(int xcu, unsigned long *branch, unsigned long *table)
{
    *branch = xcu ? 1 : 2;
    *table = xcu ? 13 : 1;
}

bool ho_present(uint8_t ho) { return ho == HO_VC4 || ho == HO_AU3 || ho == HO_AU4_TUG3; }

// A new AUG node right after `after`, under the same port node.
HsEntry *insert_aug_after(HsEntry *after)
{
    HsEntry *port = after->parent;
    HsEntry *node = AddNewHsEntry(after->card, port);
    if (!node)
        return nullptr;
    // AddNewHsEntry appends; move the node behind `after`.
    HsEntry **link = &port->child;
    while (*link != node)
        link = &(*link)->next;
    *link = nullptr;
    node->next = after->next;
    after->next = node;
    return node;
}

struct ResetObject {
    unsigned long branch, table;
    int cold, warm;
};

int send_reset(Box *box, const ResetObject &r, int slot, int cold)
{
    int len = box_oid(box, r.branch, r.table, 1, 2, slot);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, cold ? r.cold : r.warm);
    if (result != 0) {
        show_snmp_error(box, result, "sending reset command", " ");
        return 1;
    }
    return 0;
}
}

int sdh_probe_granularity(Box *box, int xcu, uint8_t slot, uint8_t port, uint8_t aug, uint8_t *ho, uint8_t lo[3])
{
    *ho = lo[0] = lo[1] = lo[2] = 0;
    unsigned long branch, table;
    granularity_table(xcu, &branch, &table);
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    for (unsigned long c = 4; c <= 7; c++)
        request_add_null(box, request, branch, table, 1, c, slot, port, aug);
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &answer);
    if (result == ((SnmpResult)SNMP_ERR_NOSUCHNAME << 16))
        return 0;  // the port has no such position
    if (result != 0) {
        show_snmp_error(box, result, READING, RESCAN);
        return 1;
    }
    int count = 0;
    for (netsnmp_variable_list *var = answer ? answer->variables : nullptr; var; var = var->next_variable, count++) {
        if (count >= 4 || !variable_is_integer(var))
            continue;
        uint8_t v = (uint8_t)(*var->val.integer & 0xff);
        if (count == 0)
            *ho = v;
        else
            lo[count - 1] = v;
    }
    if (answer)
        snmp_free_pdu(answer);
    if (count != 4) {
        show_error(xcu ? "Granularity probe, device only returned %d fields"
                       : "B155-622 Granularity probe, device only returned %d fields",
                   count);
        return 1;
    }
    return 0;
}

int sdh_set_granularity(const SdhFamily *f, Box *box, int xcu, HsEntry *aug, uint8_t ho, uint8_t lo1, uint8_t lo2,
                        uint8_t lo3)
{
    Card *card = aug->card;
    unsigned long branch, table;
    granularity_table(xcu, &branch, &table);
    const uint8_t values[4] = {ho, lo1, lo2, lo3};
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    for (int c = 0; c < 4; c++)
        request_add_int(box, request, values[c], branch, table, 1, c + 4, card->slot, aug->port, aug->aug);
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->set_session, request, &answer);
    if (answer)
        snmp_free_pdu(answer);
    if (result != 0) {
        show_snmp_error(box, result, SETTING, RETRY);
        return 1;
    }
    free_hs_children(aug);
    aug->type = ho;
    const uint8_t lo[3] = {lo1, lo2, lo3};
    sdh_build_aug_entries(f, xcu, box, card, aug, lo);
    return 0;
}

int sdh_set_mapping_mode(Box *box, int group, Card *card, uint8_t mode)
{
    int len = box_oid(box, group, 1, 5, 1, 2, card->slot);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, mode);
    if (result != 0) {
        show_snmp_error(box, result, SETTING, RETRY);
        return 1;
    }
    free_hs_entries(card->entries);
    card->entries = nullptr;
    if (card->card_type && card->card_type->builder)
        card->card_type->builder(box, card);
    return 0;
}

int set_mapping_mode(int group, Card *card, uint8_t mode)
{
    return current_box ? sdh_set_mapping_mode(current_box, group, card, mode) : 1;
}

void set_ho_granularity_chooser(HoGranularityChooser chooser) { ho_chooser = chooser; }

int sdh_paths_unmapped(Box *box, HsEntry *node)
{
    for (HsEntry *e = node->child; e; e = e->next) {
        if (e->child) {
            if (!sdh_paths_unmapped(box, e))
                return 0;
            continue;
        }
        if (!e->is_path)
            continue;
        if (!e->xc_read && e->card && e->card->card_type && e->card->card_type->xc_reader)
            e->card->card_type->xc_reader(box, e);
        // An endpoint that could not be read counts as possibly mapped.
        if (!e->xc_read || hs_entry_mapped(e))
            return 0;
    }
    return 1;
}

void sdh_vc4_4c_option(Box *box, int xcu, const HsEntry *aug, int *offered, int *enabled)
{
    *offered = *enabled = 0;
    const bool already = aug->type == HO_VC4_4C;
    const bool first_of_four = aug->aug >= 1 && (aug->aug - 1) % 4 == 0;
    const bool room = aug->parent && aug->parent->child_count >= 4;
    // Controller ports follow the STM/OC rule too: a position that already is
    // VC4-4C is always offered, so the chooser never opens on a hidden choice.
    (void)xcu;
    if (!(first_of_four && (room || already)))
        return;
    *offered = 1;
    *enabled = already || sdh_paths_unmapped(box, const_cast<HsEntry *>(aug));
}

int sdh_change_granularity(const SdhFamily *f, Box *box, int xcu, UiWindow owner, HsEntry *aug, const char *caption)
{
    if (!ho_chooser)
        return 0;
    HoChooserRequest request = {caption, aug->type, 0, 0};
    if (f->vc4_4c)
        sdh_vc4_4c_option(box, xcu, aug, &request.option, &request.option_enabled);
    const int old_ho = aug->type;
    const int new_ho = ho_chooser(owner, &request);
    if (new_ho == 0 || new_ho == old_ho)
        return 0;
    if (new_ho == HO_VC4_4C && !request.option_enabled)
        return 0;

    begin_wait_cursor();
    uint8_t lo = new_ho == HO_VC4 ? 6 : new_ho == HO_VC4_4C ? 7 : box->sdh_naming ? 5 : 4;
    if (sdh_set_granularity(f, box, xcu, aug, (uint8_t)new_ho, lo, lo, lo) != 0) {
        end_wait_cursor();
        return 1;
    }
    HsEntry *port = aug->parent;
    if (new_ho == HO_VC4_4C) {
        // The three positions the VC4-4C covers go; a sibling outside them
        // (a gap left by an earlier re-probe) is kept.
        for (int k = 0; k < 3 && aug->next; k++) {
            HsEntry *covered = aug->next;
            if (covered->aug <= aug->aug || covered->aug > aug->aug + 3)
                break;
            aug->next = covered->next;
            covered->next = nullptr;
            free_hs_entries(covered);
            if (port)
                port->child_count--;
        }
    } else if (old_ho == HO_VC4_4C && port) {
        // Each probe asks for the position after the most recently inserted
        // node: when one does not answer, the later probes ask for it again.
        HsEntry *last = aug;
        for (int k = 0; k < 3; k++) {
            const uint8_t a = (uint8_t)(last->aug + 1);
            uint8_t ho = 0, los[3] = {};
            if (sdh_probe_granularity(box, xcu, aug->card->slot, aug->port, a, &ho, los) != 0 || !ho_present(ho))
                continue;
            HsEntry *node = insert_aug_after(last);
            if (!node)
                break;
            node->port = aug->port;
            node->aug = a;
            node->type = ho;
            set_hs_label(node, "%s-%02d", sdh_label(box, SDH_LABEL_AUG1), a);
            node->popup_unchecked = 1;
            node->popup = xcu ? f->handlers->xcu_aug : f->handlers->stm_aug;
            sdh_build_aug_entries(f, xcu, box, node->card, node, los);
            last = node;
        }
    }
    end_wait_cursor();
    return 1;
}

int reset_stm_card(Box *box, int slot, int cold) { return send_reset(box, {2, 16, 3, 2}, slot, cold); }
int reset_e1_card(Box *box, int slot, int cold) { return send_reset(box, {3, 7, 2, 1}, slot, cold); }
int reset_t1_card(Box *box, int slot, int cold) { return send_reset(box, {4, 7, 2, 1}, slot, cold); }
// The Ethernet cards know one reset only.
int reset_eth_card(Box *box, int slot, int cold) { return send_reset(box, {5, 12, 2, 2}, slot, cold); }
int reset_e3_card(Box *box, int slot, int cold) { return send_reset(box, {6, 7, 2, 1}, slot, cold); }
int reset_t3_card(Box *box, int slot, int cold) { return send_reset(box, {7, 7, 2, 1}, slot, cold); }
int reset_fom7_card(Box *box, int slot, int cold) { return send_reset(box, {8, 9, 2, 1}, slot, cold); }

static ModeChooser mode_chooser = nullptr;

void set_mode_chooser(ModeChooser chooser) { mode_chooser = chooser; }

int sdh_choose_mode(UiWindow owner, int template_id, const ModeChooserRequest *request)
{
    return mode_chooser ? mode_chooser(owner, template_id, request) : 0;
}
