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


// P.table.column.slot.port.aug in box->oid; the length.
int granularity_oid(Box *box, const SdhGranularityTable &t, unsigned long column, unsigned slot, unsigned port,
                    unsigned aug)
{
    // A zero fourth component marks a three-part prefix. {10, 1, 1} with column 4, slot 2, port 1,
    // aug 3 ends in 10.1.1.4.2.1.3, while a prefix with x[3] set has one more number before the
    // column.
    const unsigned long *x = t.prefix;
    return x[3] ? box_oid(box, x[0], x[1], x[2], x[3], column, slot, port, aug)
                : box_oid(box, x[0], x[1], x[2], column, slot, port, aug);
}

// Tells a position that exists from one the probe left at zero. HO_VC4_4C doesn't count here, so a
// re-probed position answering it gets no node.
bool ho_present(uint8_t ho) { return ho == HO_VC4 || ho == HO_AU3 || ho == HO_AU4_TUG3; }

// A new AUG node right after `after`, under the same port node.
HsEntry *insert_aug_after(HsEntry *after)
{
    // `after` must have a parent, since the new node is added to that parent's child list;
    // sdh_change_granularity checks this before it calls.
    HsEntry *port = after->parent;
    HsEntry *node = AddNewHsEntry(after->card, port);
    if (!node)
        return nullptr;
    // AddNewHsEntry appends; move the node behind `after`.
    HsEntry **link = &port->child;
    // The walk stops at the link that holds the new node, which is cut there and joined again
    // behind `after`. Children 1, 5, new become 1, new, 5, so the list stays in position order.
    while (*link != node)
        link = &(*link)->next;
    *link = nullptr;
    node->next = after->next;
    after->next = node;
    return node;
}

// `branch` and `table` lead to the object branch.table.1.2.slot; `cold` and `warm` are the values
// written to it for the two kinds of reset.
struct ResetObject {
    unsigned long branch, table;
    int cold, warm;
};

// Any nonzero `cold` picks the cold value. For {2, 16, 3, 2} and slot 4, a cold reset writes 3 to
// 2.16.1.2.4 and a warm one writes 2. A failure is shown to the user and returned as 1.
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

SdhGranularityTable sdh_granularity_table(const SdhFamily *f, int kind)
{
    // A kind without a case of its own falls to the last row. The two popup switches below divide
    // the kinds the same way, so a new kind needs a case in all three.
    switch (kind) {
    case SDH_GRAN_XCU:
        // Only this kind looks at the family. A null family, or one whose first component is zero,
        // gets the common prefix 1.13.1.
        if (f && f->xcu_granularity[0])
            return {{f->xcu_granularity[0], f->xcu_granularity[1], f->xcu_granularity[2], f->xcu_granularity[3]},
                    "Granularity probe, device only returned %d fields", 16, 1};
        return {{1, 13, 1}, "Granularity probe, device only returned %d fields", 16, 1};
    case SDH_GRAN_B2G5: return {{10, 1, 1}, "B2g5 Granularity probe, device only returned %d fields", 4, 1};
    case SDH_GRAN_PTN10G: return {{12, 2, 1}, "PTN Granularity probe, device only returned %d fields", 16, 0};
    default: return {{2, 1, 1}, "B155-622 Granularity probe, device only returned %d fields", 4, 1};
    }
}

int sdh_aug_popup_kind(int kind)
{
    switch (kind) {
    case SDH_GRAN_XCU: return SDH_POPUP_XCU_AUG;
    case SDH_GRAN_B2G5: return SDH_POPUP_B2G5_AUG;
    case SDH_GRAN_PTN10G: return SDH_POPUP_PTN10G_AUG;
    default: return SDH_POPUP_STM_AUG;
    }
}

int sdh_au_popup_kind(int kind)
{
    switch (kind) {
    case SDH_GRAN_XCU: return SDH_POPUP_XCU_AU3;
    case SDH_GRAN_B2G5: return SDH_POPUP_B2G5_AU3;
    case SDH_GRAN_PTN10G: return SDH_POPUP_PTN10G_AU3;
    default: return SDH_POPUP_STM_AU3;
    }
}

const SdhKindPopup *sdh_popup_row(const SdhKindPopup *rows, int kind)
{
    // The list ends at the SDH_POPUP_NONE row, so a table without it would be read past its end. A
    // null list gives null, and of two rows with one kind the first wins.
    for (const SdhKindPopup *r = rows; r && r->kind != SDH_POPUP_NONE; r++)
        if (r->kind == kind)
            return r;
    return nullptr;
}

void sdh_mark_popup(const SdhFamily *f, Card *card, int kind)
{
    const SdhKindPopup *own = sdh_popup_row(f ? f->own_popups : nullptr, kind);
    // The kind is stored even when the family has no row of its own. The pointer is then null,
    // which also clears a popup set by an earlier call.
    card->popup_kind = (uint8_t)kind;
    card->popup = own ? own->card : nullptr;
}

void sdh_mark_popup(const SdhFamily *f, HsEntry *entry, int kind)
{
    const SdhKindPopup *own = sdh_popup_row(f ? f->own_popups : nullptr, kind);
    entry->popup_kind = (uint8_t)kind;
    entry->popup = own ? own->entry : nullptr;
}

int sdh_probe_granularity(Box *box, int xcu, uint8_t slot, uint8_t port, uint8_t aug, uint8_t *ho, uint8_t lo[3])
{
    return sdh_probe_granularity_on(nullptr, box, xcu, slot, port, aug, ho, lo);
}

// Returns 0 in two cases: values were read, or the position doesn't exist and everything stays
// zero. Callers therefore have to test *ho as well, as sdh_change_granularity does with
// ho_present. A return of 1 means the error was already shown.
int sdh_probe_granularity_on(const SdhFamily *f, Box *box, int kind, uint8_t slot, uint8_t port, uint8_t aug,
                             uint8_t *ho, uint8_t lo[3])
{
    *ho = lo[0] = lo[1] = lo[2] = 0;
    const SdhGranularityTable t = sdh_granularity_table(f, kind);
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    // Column 4 holds the HO value and 5 to 7 the three LO values. The setters below count on the
    // same layout with c + 4 and node->au + 4.
    for (unsigned long c = 4; c <= 7; c++) {
        int len = granularity_oid(box, t, c, slot, port, aug);
        if (len > 0)
            snmp_add_null_var(request, box->oid, len);
    }
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &answer);
    // The SNMP error status sits in the upper 16 bits, so noSuchName (2) arrives as 0x20000. It
    // has to be tested before the general failure, or probing an absent position would open an
    // error dialog.
    if (result == ((SnmpResult)SNMP_ERR_NOSUCHNAME << 16))
        return 0;  // the port has no such position
    if (result != 0) {
        show_snmp_error(box, result, READING, RESCAN);
        return 1;
    }
    int count = 0;
    // Fields are told apart by their place in the answer, so `count` also advances over a variable
    // that is skipped. A non-integer leaves its field at zero, and a fifth variable is counted but
    // not stored.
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
    // The outputs may be partly filled by now: an answer with two fields has set *ho and lo[0],
    // yet it still returns 1.
    if (count != 4) {
        show_error(t.probe_message, count);
        return 1;
    }
    return 0;
}

int sdh_set_granularity(const SdhFamily *f, Box *box, int xcu, HsEntry *aug, uint8_t ho, uint8_t lo1, uint8_t lo2,
                        uint8_t lo3)
{
    Card *card = aug->card;
    const SdhGranularityTable t = sdh_granularity_table(f, xcu);
    const uint8_t values[4] = {ho, lo1, lo2, lo3};
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    // All four values travel in one SET, so the device gets the HO value together with the LO
    // values that belong to it. They go as decimal text; the largest, 255, fits the buffer easily.
    for (int c = 0; c < 4; c++) {
        char text[8];
        snprintf(text, sizeof text, "%d", values[c]);
        int len = granularity_oid(box, t, c + 4, card->slot, aug->port, aug->aug);
        if (len > 0)
            snmp_add_var(request, box->oid, len, 'i', text);
    }
    if (request_send_set(box, request, true, SETTING, RETRY) != 0)
        return 1;
    // The tree changes only after the device has accepted the values, so a refused write leaves it
    // as it was. Pointers to nodes below `aug` are invalid from here on, while `aug` itself stays
    // and already has its new type when its children are built.
    free_hs_children(aug);
    aug->type = ho;
    const uint8_t lo[3] = {lo1, lo2, lo3};
    sdh_build_aug_entries(f, xcu, box, card, aug, lo);
    return 0;
}

// Writes the mode to group.1.5.1.2.slot and, once accepted, rebuilds the whole entry tree of the
// card. Callers must drop pointers to its old entries after a return of 0.
int set_mapping_mode(Box *box, int group, Card *card, uint8_t mode)
{
    int len = box_oid(box, group, 1, 5, 1, 2, card->slot);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, mode);
    if (result != 0) {
        show_snmp_error(box, result, SETTING, RETRY);
        return 1;
    }
    free_hs_entries(card->entries);
    // Cleared before the builder runs, so that a card type without a builder doesn't keep a
    // pointer to freed entries.
    card->entries = nullptr;
    if (card->card_type && card->card_type->builder)
        card->card_type->builder(box, card);
    return 0;
}

void set_ho_granularity_chooser(HoGranularityChooser chooser) { ho_chooser = chooser; }

// Returns 1 when no path endpoint below `node` is mapped, which includes a node without children.
// The first mapped or unreadable endpoint ends the search with 0. Nodes that have children are
// only descended into and not judged themselves.
int sdh_paths_unmapped(Box *box, HsEntry *node)
{
    for (HsEntry *e = node->child; e; e = e->next) {
        if (e->child) {
            if (!sdh_paths_unmapped(box, e))
                return 0;
            continue;
        }
        if (!e->is_path || e->inner_node)
            continue;
        // Cross-connect state is read on demand, so this check can trigger a read for each
        // endpoint not seen before. sdh_first_paths_unmapped shows the wait cursor for that
        // reason.
        if (!e->xc_read && e->card && e->card->card_type && e->card->card_type->xc_reader)
            e->card->card_type->xc_reader(box, e);
        // An endpoint that could not be read counts as possibly mapped.
        if (!e->xc_read || hs_entry_mapped(e))
            return 0;
    }
    return 1;
}

// A VC4-4C takes the position and the next three: all four must exist and
// carry nothing mapped, or the change would free mapped endpoints.
int sdh_first_paths_unmapped(Box *box, HsEntry *node)
{
    begin_wait_cursor();
    int unmapped = 1;
    HsEntry *e = node;
    for (int k = 0; k < 4 && unmapped; k++, e = e->next)
        unmapped = e && sdh_paths_unmapped(box, e);
    end_wait_cursor();
    return unmapped;
}

void sdh_vc4_4c_option(Box *box, int xcu, const HsEntry *aug, int *offered, int *enabled)
{
    *offered = *enabled = 0;
    const bool already = aug->type == HO_VC4_4C;
    // Positions 1, 5, 9 and 13 can start a VC4-4C: (5 - 1) % 4 is 0, whereas (6 - 1) % 4 is 1 and
    // position 6 is not offered.
    const bool first_of_four = aug->aug >= 1 && (aug->aug - 1) % 4 == 0;
    const bool room = aug->parent && aug->parent->child_count >= 4;
    // Controller ports follow the STM/OC rule too: a position that already is
    // VC4-4C is always offered, so the chooser never opens on a hidden choice.
    (void)xcu;
    if (!(first_of_four && (room || already)))
        return;
    *offered = 1;
    *enabled = already || sdh_first_paths_unmapped(box, const_cast<HsEntry *>(aug));
}

// Returns 0 when nothing was sent: no chooser, cancelled, same value, or an option that is not
// enabled. It returns 1 once a write was tried, including one the device refused, whose error has
// been shown. `f` must not be null.
int sdh_change_granularity(const SdhFamily *f, Box *box, int xcu, UiWindow owner, HsEntry *aug, const char *caption)
{
    if (!ho_chooser)
        return 0;
    HoChooserRequest request = {caption, aug->type, 0, 0};
    if (f->vc4_4c && sdh_granularity_table(f, xcu).vc4_4c)
        sdh_vc4_4c_option(box, xcu, aug, &request.option, &request.option_enabled);
    // Kept because sdh_set_granularity overwrites aug->type, and the tree work below still has to
    // know whether the position was a VC4-4C.
    const int old_ho = aug->type;
    const int new_ho = ho_chooser(owner, &request);
    if (new_ho == 0 || new_ho == old_ho)
        return 0;
    if (new_ho == HO_VC4_4C && !request.option_enabled)
        return 0;

    begin_wait_cursor();
    // All three LO columns start with the same value, chosen by the new HO type. Choosing HO_AU3
    // writes 5, 5, 5 when box->sdh_naming is set and 4, 4, 4 otherwise.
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
            // With `aug` at 1, siblings 2, 3 and 4 go and 5 ends the loop. If only 2 and 5 follow,
            // 2 goes and 5 is kept, since it lies beyond 1 + 3.
            if (covered->aug <= aug->aug || covered->aug > aug->aug + 3)
                break;
            aug->next = covered->next;
            // free_hs_entries takes a list, so the node is cut loose first; otherwise the siblings
            // behind it would be freed too.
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
            if (sdh_probe_granularity_on(f, box, xcu, aug->card->slot, aug->port, a, &ho, los) != 0 ||
                !ho_present(ho))
                continue;
            HsEntry *node = insert_aug_after(last);
            if (!node)
                break;
            // Port, position and type are filled in before sdh_build_aug_entries gets the node, as
            // its children are built for that place.
            node->port = aug->port;
            node->inner_node = 1;
            node->aug = a;
            node->type = ho;
            set_hs_label(node, "%s-%02d", sdh_label(box, SDH_LABEL_AUG1), a);
            // As the builders make them: the PTN10G and the families whose
            // handlers are checked open the popup only while nothing below is mapped.
            node->popup_unchecked = f->popups_checked || xcu == SDH_GRAN_PTN10G ? 0 : 1;
            sdh_mark_popup(f, node, sdh_aug_popup_kind(xcu));
            sdh_build_aug_entries(f, xcu, box, node->card, node, los);
            last = node;
        }
    }
    end_wait_cursor();
    return 1;
}

int sdh_set_lo_granularity(const SdhFamily *f, Box *box, int kind, HsEntry *node, uint8_t lo)
{
    Card *card = node->card;
    const SdhGranularityTable t = sdh_granularity_table(f, kind);
    // node->au must be 1 to 3, giving columns 5 to 7. An au of 0 would address column 4, which
    // holds the HO value.
    int len = granularity_oid(box, t, node->au + 4, card->slot, node->port, node->aug);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, lo);
    if (result != 0) {
        show_snmp_error(box, result, SETTING, RETRY);
        return 1;
    }
    // As with the HO change, the children are replaced only after the device accepted the value,
    // and `node` itself survives.
    free_hs_children(node);
    node->type = lo;
    sdh_build_lo_path_entries(box, card, node);
    return 0;
}

void sdh_get_xcu_grouping(Box *box, int *g1, int *g2, int *g3)
{
    int32_t *held = box->chain_reads.xcu_grouping;
    // A grouping already held for this chain is returned without asking the device again.
    if (box_chain_held(box, CHAIN_READ_XCU_GROUPING)) {
        *g1 = held[0], *g2 = held[1], *g3 = held[2];
        return;
    }
    *g1 = 2, *g2 = 2, *g3 = 1;
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    request_add_null(box, request, 1, 2, 1, 2, 0);
    request_add_null(box, request, 1, 2, 1, 3, 0);
    request_add_null(box, request, 1, 2, 1, 13, 0);
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &answer);
    if (result != 0) {
        if (answer)
            snmp_free_pdu(answer);
        show_snmp_error(box, result, READING, RESCAN);
        return;
    }
    int *out[3] = {g1, g2, g3};
    int count = 0;
    // Each value replaces its default of 2, 2, 1 as it arrives. After a failed request all
    // defaults remain; after a short answer only the values not received do.
    for (netsnmp_variable_list *var = answer ? answer->variables : nullptr; var; var = var->next_variable, count++)
        if (count < 3 && variable_is_integer(var))
            *out[count] = (int)*var->val.integer;
    if (answer)
        snmp_free_pdu(answer);
    if (count < 3) {
        show_error("Get_XCU_Grouping, device returned %d fields, expected 3.", count);
        return;
    }
    // Only a complete answer is held, so after a failure the next call asks the device again.
    held[0] = *g1, held[1] = *g2, held[2] = *g3;
    box_chain_hold(box, CHAIN_READ_XCU_GROUPING);
}

// With the defaults 2, 2, 1 both slots get two ports. In slot 2 with g3 at 2, one port is counted
// for each of g1 and g2 that equals 2, so the result can be 0. Slots other than 1 and 2 have two.
int sdh_xcu_port_count(int slot, int g1, int g2, int g3)
{
    if (slot == 1)
        return g3 == 2 ? 2 : g1 == 1 ? 1 : 2;
    if (slot == 2) {
        if (g3 == 2)
            return (g1 == 2) + (g2 == 2);
        return g2 == 1 ? 1 : 2;
    }
    return 2;
}

// The braces hold branch, table, cold value and warm value. This card takes 3 and 2 where the
// others with two resets take 2 and 1.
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
    // Without a chooser set, the answer is 0.
    return mode_chooser ? mode_chooser(owner, template_id, request) : 0;
}
