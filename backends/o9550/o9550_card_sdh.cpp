// The O9550R family's SDH side: the path cross-connect reader of the
// DS1_View and CC4A leaves (five-component rows P.1.5.1.3.1), and the CC4A
// controller cards: their ports gated by the controller words, the AUG
// granularity probe, the AUG expansion on the shared SDH builder, and the HO
// and LO granularity setters that rebuild one subtree in place.
#include "backends/o9550/o9550_cards.h"

#include "backends/am3440/am3440_request.h"
#include "backends/am3440/answer_check.h"
#include "backends/sdh/sdh.h"

#include "core/box.h"
#include "core/box_io.h"
#include "core/snmp_access.h"

namespace {
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";
const char SETTING[] = "setting granularity";
const char RETRY[] = "Retry Operation";

// Columns of the path rows, in the order the reader asks for them: peer type,
// peer slot, port, AUG, AU, TU, second peer type and address, mode.
const int XC_COLUMNS = 13;
const unsigned long xc_columns[XC_COLUMNS] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20};
const uint32_t XC_ALL = 0x1fff;
const unsigned long xc_table[5] = {1, 5, 1, 3, 1};

// The shared AUG builder's view of this family: controller AU nodes carry
// the family's AU handler and open only when nothing below is mapped; no
// VC4-4C.
SdhFamily cc4a_family = [] {
    SdhFamily f = {};
    f.name = "O9550R";
    f.popups_checked = 1;
    f.bare_line_ports = 1;
    f.xcu_ports_are_paths = 1;
    f.e3t3_three_ports = 1;
    f.prtd_unpaired = 1;
    return f;
}();

// P.1.5.1.3.1.c.m.s.p.g.u[.t] into box->oid (column left to fill at *column_at).
int xc_row_oid(Box *box, const HsEntry *e, unsigned long channel, bool with_channel, int *column_at)
{
    int n = box->oid_base_len;
    unsigned long *o = box->oid;
    for (unsigned long part : xc_table)
        o[n++] = part;
    *column_at = n++;
    o[n++] = (unsigned long)box->displayed_map;
    o[n++] = e->slot;
    o[n++] = e->port;
    o[n++] = e->aug;
    o[n++] = e->au;
    if (with_channel)
        o[n++] = channel;
    return n;
}

// Matches the answer against one leaf's row: the mask of the columns found
// with an INTEGER value, their values in v.
uint32_t match_row(Box *box, const HsEntry *e, const netsnmp_variable_list *vars, uint8_t v[XC_COLUMNS])
{
    int column_at = 0;
    const int len = xc_row_oid(box, e, e->channel, true, &column_at);
    uint32_t mask = 0;
    int n = 0;
    for (const netsnmp_variable_list *var = vars; var && n < XC_COLUMNS; var = var->next_variable, n++) {
        if (var->name_length != (size_t)len || !variable_is_integer(var))
            continue;
        for (int k = 0; k < XC_COLUMNS; k++) {
            box->oid[column_at] = xc_columns[k];
            if (snmp_oid_compare(var->name, var->name_length, box->oid, (size_t)len) == 0) {
                v[k] = (uint8_t)(*var->val.integer & 0xff);
                mask |= 1u << k;
                break;
            }
        }
    }
    return mask;
}

void store_row(HsEntry *e, const uint8_t v[XC_COLUMNS])
{
    e->peer_type = v[0];
    const int address_bytes[5] = {EP_SLOT, EP_PORT, EP_AUG, EP_AU, EP_CHANNEL};
    for (int i = 0; i < 5; i++) {
        e->peer[address_bytes[i]] = v[1 + i];
        e->peer2[address_bytes[i]] = v[7 + i];
    }
    e->peer2_type = v[6];
    // The family's addresses have no sub level.
    e->peer[EP_SUB] = e->peer2[EP_SUB] = EP_PATH_NONE;
    e->xc_mode = v[12];
    e->xc_read = 1;
}

bool is_path_leaf(const HsEntry *e) { return e->is_path && !e->inner_node && !e->child; }

// The controller word k (1..7) as Get Controllers stored it.
uint32_t word(const Box *box, int k) { return box->ctrl_words[k - 1]; }

// 1 when the port's AUGs are not built (the port is used otherwise).
bool port_skipped(const Box *box, uint8_t slot, int port)
{
    if (slot == 1 && port == 2)
        return word(box, 1) == 1 && word(box, 7) == 2;
    if (slot == 2 && port == 1)
        return word(box, 1) == 1 && word(box, 7) == 1;
    if (slot == 2 && port == 2)
        return word(box, 2) == 1;
    return false;
}

int aug_count(const Box *box, uint8_t slot, int port)
{
    int rate_word = 0;
    if (slot == 1)
        rate_word = port == 1 ? 3 : 4;
    else if (slot == 2)
        rate_word = port == 1 ? 5 : 6;
    return rate_word && word(box, rate_word) == 2 ? 4 : 1;
}

bool ho_present(uint8_t ho) { return ho == HO_VC4 || ho == HO_AU3 || ho == HO_AU4_TUG3; }
}


int o9550_read_sdh_xc(Box *box, HsEntry *first)
{
    if (!box || !first)
        return SDH_XC_READ_OK;
    if (!is_path_leaf(first)) {
        // Only path leaves have rows; a group that lost its children is no
        // endpoint and must not be asked for (its channel would index -1).
        sdh_mark_unmapped(first);
        return SDH_XC_READ_OK;
    }
    int column_at = 0;
    const bool below = first->channel > 1;
    const int len = xc_row_oid(box, first, (unsigned long)first->channel - 1, below, &column_at);
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GETNEXT);
    for (unsigned long c : xc_columns) {
        box->oid[column_at] = c;
        snmp_add_null_var(request, box->oid, (size_t)len);
    }
    netsnmp_pdu *asked = snmp_clone_pdu(request);
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &answer);
    const netsnmp_variable_list *vars = answer ? answer->variables : nullptr;
    const bool usable = result == 0 && getnext_answer_usable(asked, vars, (size_t)column_at + 1);
    if (asked)
        snmp_free_pdu(asked);
    if (result == SNMP_RESULT_NO_SUCH_NAME) {
        sdh_mark_unmapped(first);  // past the end of the table
        return SDH_XC_READ_OK;
    }
    // A short or mistyped answer that still holds some of the leaf's row is
    // that row in part, reported as such below.
    uint8_t first_values[XC_COLUMNS] = {};
    if (!usable && (result != 0 || match_row(box, first, vars, first_values) == 0)) {
        // Neither a row nor the table's end: the leaf stays unread.
        if (answer)
            snmp_free_pdu(answer);
        show_snmp_error_box(box, result != 0 ? result : SNMP_RESULT_NO_SUCH_NAME, READING, RESCAN);
        return SDH_XC_READ_FAILED;
    }
    int rc = SDH_XC_READ_OK;
    for (HsEntry *e = first; e && is_path_leaf(e); e = e->next) {
        uint8_t v[XC_COLUMNS] = {};
        const uint32_t mask = match_row(box, e, vars, v);
        if (mask == XC_ALL) {
            store_row(e, v);
            break;
        }
        if (mask != 0) {
            show_error("XC probe, device did not return all fields 0x%04x", mask);
            rc = SDH_XC_READ_INCOMPLETE;
            break;
        }
        // The answer is a later row: this leaf has none. A sibling the answer
        // does not pass is left for its own read.
        int row_at = 0;
        const int row_len = xc_row_oid(box, e, e->channel, true, &row_at);
        if (answer_row_place(box, vars, row_at, row_len, xc_columns, XC_COLUMNS) != ROW_PASSED) {
            if (e == first) {
                show_snmp_error_box(box, SNMP_RESULT_NO_SUCH_NAME, READING, RESCAN);
                rc = SDH_XC_READ_FAILED;
            }
            break;
        }
        sdh_mark_unmapped(e);
    }
    if (answer)
        snmp_free_pdu(answer);
    return rc;
}

int o9550_probe_cc4a_granularity(Box *box, uint8_t slot, uint8_t port, uint8_t aug, uint8_t *ho, uint8_t *lo1,
                                 uint8_t *lo2, uint8_t *lo3)
{
    uint8_t *out[4] = {ho, lo1, lo2, lo3};
    for (uint8_t *o : out)
        *o = 0;
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    for (unsigned long c = 4; c <= 7; c++)
        request_add_null(box, request, 1, 2, 6, 1, c, slot, port, aug);
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &answer);
    if (result == SNMP_RESULT_NO_SUCH_NAME)
        return 0;  // no such AUG on this port
    if (result != 0) {
        show_snmp_error_box(box, result, READING, RESCAN);
        return 1;
    }
    int count = 0;
    for (netsnmp_variable_list *var = answer ? answer->variables : nullptr; var && count < 4;
         var = var->next_variable, count++) {
        if (variable_is_integer(var))
            *out[count] = (uint8_t)(*var->val.integer & 0xff);
    }
    if (answer)
        snmp_free_pdu(answer);
    if (count < 4) {
        show_error("Granularity probe, device only returned %d fields", count);
        return 1;
    }
    return 0;
}

int o9550_build_cc4a_aug_entries(Box *box, Card *card, HsEntry *aug, uint8_t lo1, uint8_t lo2, uint8_t lo3)
{
    const uint8_t lo[3] = {lo1, lo2, lo3};
    const int rc = sdh_build_aug_entries(&cc4a_family, 1, box, card, aug, lo);
    // AU3/AU4 nodes stay groups even when their LO value gives no leaves.
    for (HsEntry *e = aug->child; e; e = e->next) {
        if (!e->is_path)
            e->inner_node = 1;
    }
    return rc;
}

int o9550_build_cc4a_entries(Box *box, Card *card)
{
    const CardType *row = card->card_type;
    if (!row)
        return 0;
    for (int p = row->first_port; p <= row->last_port; p++) {
        HsEntry *port = NewHsEntry(card, nullptr);
        if (!port)
            return 1;
        set_hs_label(port, "Port-%02d", p);
        // A port used otherwise keeps its node without AUGs; it stays a
        // group, never an endpoint of its own.
        port->inner_node = 1;
        if (port_skipped(box, card->slot, p))
            continue;
        const int count = aug_count(box, card->slot, p);
        for (int a = 1; a <= count; a++) {
            uint8_t ho = 0, lo1 = 0, lo2 = 0, lo3 = 0;
            o9550_probe_cc4a_granularity(box, card->slot, (uint8_t)p, (uint8_t)a, &ho, &lo1, &lo2, &lo3);
            if (!ho_present(ho))
                continue;  // absent, unreadable or of no known shape: the next AUG all the same
            HsEntry *aug = NewHsEntry(card, port);
            if (!aug)
                return 1;
            set_hs_label(aug, "%s-%02d", sdh_label(box, SDH_LABEL_AUG1), a);
            aug->port = (uint8_t)p;
            aug->aug = (uint8_t)a;
            aug->type = ho;
            aug->inner_node = 1;
            sdh_mark_popup(nullptr, aug, SDH_POPUP_CC4A_AUG);
            if (o9550_build_cc4a_aug_entries(box, card, aug, lo1, lo2, lo3) != 0)
                return 1;
        }
    }
    return 0;
}

int o9550_set_cc4a_granularity(Box *box, HsEntry *aug, uint8_t ho, uint8_t lo1, uint8_t lo2, uint8_t lo3)
{
    Card *card = aug ? aug->card : nullptr;
    if (!box || !card)
        return 1;
    const uint8_t values[4] = {ho, lo1, lo2, lo3};
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    for (int c = 0; c < 4; c++)
        request_add_int(box, request, values[c], 1, 2, 6, 1, c + 4, card->slot, aug->port, aug->aug);
    if (request_send_set(box, request, true, SETTING, RETRY) != 0)
        return 1;
    free_hs_children(aug);
    aug->type = ho;
    o9550_build_cc4a_aug_entries(box, card, aug, lo1, lo2, lo3);
    return 0;
}

int o9550_set_cc4a_au_granularity(Box *box, HsEntry *au, uint8_t lo)
{
    Card *card = au ? au->card : nullptr;
    if (!box || !card)
        return 1;
    if (box_write_int(box, show_snmp_error_box, lo, SETTING, RETRY, 1, 2, 6, 1, au->au + 4, card->slot, au->port,
                      au->aug) != 0)
        return 1;
    free_hs_children(au);
    au->type = lo;
    sdh_build_lo_path_entries(box, card, au);
    return 0;
}
