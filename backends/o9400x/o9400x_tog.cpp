// The TOG card's endpoint tree, granularity probe and setters,
// cross-connect reader and reset sender. The leaves of an AU3/TUG3 node
// are the SDH library's; the TOG only differs in which LO values carry
// leaves (no TU3) and in its handlers.
#include "backends/o9400x/o9400x_tog.h"

#include "backends/am3440/am3440_request.h"
#include "backends/sdh/sdh.h"
#include "core/box.h"
#include "core/box_io.h"
#include "core/snmp_access.h"

namespace {

// Builds and reshapes a card's entry tree from the granularities the device reports. A build frees
// the old tree, then probes the positions from 1 up and hangs an HO node with its subtree on the
// card: one VC4 leaf, or three AU nodes whose type decides their leaves. The setters write to the
// device first and, on success, rebuild only what lies below the changed node, through the same
// subtree functions. node->type holds the granularity, and node->aug and node->au the indexes, so
// requests and rebuilds both rely on them.
const unsigned long TOG_BRANCH = 10;
const char SETTING[] = "setting granularity";
const char RETRY[] = "Retry Operation";

// Any other value ends the loop in build_card, so positions after it are not probed at all.
bool ho_known(uint8_t ho) { return ho == HO_VC4 || ho == HO_AU3 || ho == HO_AU4_TUG3; }

HsEntry *tog_node(Card *card, HsEntry *parent, uint8_t aug, uint8_t au, uint8_t type)
{
    HsEntry *node = NewHsEntry(card, parent);
    if (!node)
        return nullptr;
    node->port = EP_PATH_NONE;
    node->aug = aug;
    node->au = au;
    node->type = type;
    node->popup_unchecked = 1;
    return node;
}

int build_card(Box *box, Card *card)
{
    // Freed and cleared before the first probe, so an early exit leaves only new nodes on the
    // card, or none, and no dangling pointer.
    free_hs_entries(card->entries);
    card->entries = nullptr;
    card->popup_unchecked = 0;
    // The card popup opens only with SDH naming.
    sdh_mark_popup(nullptr, card, box->sdh_naming == 1 ? SDH_POPUP_TOG_CARD : SDH_POPUP_NONE);
    for (int pos = 1; pos <= TOG_POSITIONS; pos++) {
        uint8_t ho = 0, lo[3] = {};
        // A failed probe was reported; the positions built so far stay.
        if (tog_granularity_probe(box, card->slot, pos, &ho, lo) != 0 || !ho_known(ho))
            break;
        HsEntry *node = tog_node(card, nullptr, (uint8_t)pos, 0, ho);
        if (!node)
            return 1;
        set_hs_label(node, "%s-%02d", sdh_label(box, SDH_LABEL_AUG1), pos);
        sdh_mark_popup(nullptr, node, SDH_POPUP_TOG_AUG);
        if (build_tog_aug_entries(box, card, node, lo) != 0)
            return 1;
    }
    return 0;
}

}  // namespace

int build_tog_entries(Box *box, Card *card) { return build_card(box, card); }

int build_tog_prtd_entries(Box *box, Card *card)
{
    if (card->slot % 2 == 0) {
        free_hs_entries(card->entries);
        card->entries = nullptr;
        return 0;
    }
    return build_card(box, card);
}

int tog_granularity_probe(Box *box, int slot, int position, uint8_t *ho, uint8_t lo[3])
{
    // Same order as the requested columns: 3 goes to *ho, 4 to 6 go to lo[0] to lo[2]. Answers are
    // matched by their place in the reply, not by OID.
    uint8_t *out[4] = {ho, &lo[0], &lo[1], &lo[2]};
    for (uint8_t *o : out)
        *o = 0;
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    for (unsigned long c = 3; c <= 6; c++)
        request_add_null(box, request, TOG_BRANCH, 2, 1, c, slot, position);
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &answer);
    // The error status sits above bit 15, so noSuchName (2) arrives as 0x20000. It means an absent
    // position, not a failure, and the outputs keep their zeros.
    if (result == ((SnmpResult)SNMP_ERR_NOSUCHNAME << 16))
        return 0;
    if (result != 0) {
        show_snmp_error(box, result, "reading configuration", "Rescan device");
        return 1;
    }
    // noSuchInstance (SNMPv3) is no INTEGER and leaves its 0: no position.
    int answered = 0;
    for (netsnmp_variable_list *v = answer ? answer->variables : nullptr; v; v = v->next_variable) {
        // Non-integers are counted too, which keeps later values in place: without column 4,
        // column 5 still lands in lo[1]. The bound stops extra variables from writing past out.
        if (answered < 4 && variable_is_integer(v))
            *out[answered] = (uint8_t)(*v->val.integer & 0xff);
        answered++;
    }
    if (answer)
        snmp_free_pdu(answer);
    if (answered < 4) {
        show_error("TOG Granularity probe, device only returned %d fields", answered);
        return 1;
    }
    return 0;
}

int build_tog_aug_entries(Box *box, Card *card, HsEntry *node, const uint8_t lo[3])
{
    if (node->type == HO_VC4) {
        HsEntry *e = tog_node(card, node, node->aug, EP_PATH_NONE, ENDPOINT_VC4);
        if (!e)
            return 1;
        e->is_path = 1;
        // The leaf carries the card's unit, whereas the requests here address the card by
        // card->slot.
        e->slot = card->unit;
        e->sub = EP_PATH_NONE;
        e->channel = EP_PATH_NONE;
        e->ds0_kind = CHANNEL_DATA;
        sdh_mark_popup(nullptr, e, SDH_POPUP_TOG_LO_PATH);
        set_hs_label(e, "%s", sdh_label(box, SDH_LABEL_VC4));
        return 0;
    }
    if (node->type != HO_AU3 && node->type != HO_AU4_TUG3)
        return 0;
    for (int i = 1; i <= 3; i++) {
        // AU numbers start at 1 and lo at 0, so AU 2 takes lo[1]. That value becomes the node's
        // type, from which build_tog_lo_entries picks the leaves.
        HsEntry *au = tog_node(card, node, node->aug, (uint8_t)i, lo[i - 1]);
        if (!au)
            return 1;
        if (node->type == HO_AU3)
            set_hs_label(au, "%s-%02d", sdh_label(box, SDH_LABEL_AU3), i);
        else
            set_hs_label(au, "AU4-%02d", i);
        sdh_mark_popup(nullptr, au, SDH_POPUP_TOG_AU3);
        if (build_tog_lo_entries(box, card, au) != 0)
            return 1;
    }
    return 0;
}

int build_tog_lo_entries(Box *box, Card *card, HsEntry *node)
{
    // The TOG carries no TU3: only whole AU3s and VT/TU structures have leaves.
    if (node->type != LO_AU3 && node->type != LO_TU11 && node->type != LO_TU12)
        return 0;
    if (sdh_build_lo_path_entries(box, card, node) != 0)
        return 1;
    // Runs after the library has created the leaves, to give each one the TOG's own popup.
    for (HsEntry *e = node->child; e; e = e->next) {
        sdh_mark_popup(nullptr, e, SDH_POPUP_TOG_LO_PATH);
        e->popup_unchecked = 1;
    }
    return 0;
}

int set_tog_granularity(Box *box, HsEntry *node, uint8_t ho, const uint8_t lo[3])
{
    Card *card = node->card;
    const uint8_t values[4] = {ho, lo[0], lo[1], lo[2]};
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    // HO goes to column 3 and the LO value of AU i to column i + 3, all in one PDU, so the device
    // takes or refuses the four together.
    for (int c = 0; c < 4; c++)
        request_add_int(box, request, values[c], TOG_BRANCH, 2, 1, c + 3, card->slot, node->aug);
    if (request_send_set(box, request, true, SETTING, RETRY) != 0)
        return 1;
    free_hs_children(node);
    // Must precede the rebuild, which branches on node->type.
    node->type = ho;
    build_tog_aug_entries(box, card, node, lo);
    return 0;
}

int set_tog_lo_granularity(Box *box, HsEntry *node, uint8_t lo)
{
    Card *card = node->card;
    // AU 1 to 3 map to columns 4 to 6. The node must be an AU node: an HO node has au 0 and would
    // address column 3, the HO granularity.
    if (box_write_int(box, show_snmp_error, lo, SETTING, RETRY, TOG_BRANCH, 2, 1, node->au + 3, card->slot,
                      node->aug) != 0)
        return 1;
    free_hs_children(node);
    node->type = lo;
    build_tog_lo_entries(box, card, node);
    return 0;
}

int tog_ho_nodes(Card *card, HsEntry **nodes)
{
    int n = 0;
    for (HsEntry *e = card ? card->entries : nullptr; e && n < TOG_POSITIONS; e = e->next)
        nodes[n++] = e;
    return n;
}

int read_tog_xc(Box *box, HsEntry *first)
{
    static const unsigned long prefix[3] = {TOG_BRANCH, 11, 1};
    // Indexed by role, not sorted by column: the last role reads column 14.
    static const uint8_t columns[SDH_XC_ROLES] = {6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 20, 21, 14};
    return sdh_read_xc_walk(box, first, prefix, 3, columns, SDH_WALK_BY_PATH, 1);
}

int reset_tog_card(Box *box, int slot, int cold)
{
    (void)cold;
    // box_oid leaves the OID in box->oid and returns its length, so no other box_oid call may come
    // before the SET.
    int len = box_oid(box, TOG_BRANCH, 14, 1, 2, slot);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, 2);
    if (result != 0) {
        show_snmp_error(box, result, "sending reset command", " ");
        return 1;
    }
    return 0;
}
