// Cross-connect reading of the SDH families: the column layouts of the
// per-card tables, the one GETNEXT walker of the three row-index shapes, and
// get_xc_parse, the match of an answer against one endpoint's row with the
// normalisation of the peer addresses.
#include "backends/sdh/sdh.h"

#include "backends/am3440/am3440_request.h"
#include "backends/am3440/answer_check.h"
#include "backends/am3440/ds0_group.h"

#include "core/box.h"
#include "core/snmp_access.h"

const SdhXcLayout sdh_xc_layouts[SDH_XC_TABLES] = {
    /* XCU  */ {SDH_WALK_BY_PATH, {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22}},
    /* STM  */ {SDH_WALK_BY_PATH, {7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 22, 15}},
    /* E1   */ {SDH_WALK_BY_PORT, {4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17, 18, 19, 12}},
    /* T1   */ {SDH_WALK_BY_PORT, {4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17, 18, 19, 12}},
    /* ETH  */ {SDH_WALK_BY_CHANNEL, {5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 13}},
    /* E3   */ {SDH_WALK_BY_CHANNEL, {5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 13}},
    /* T3   */ {SDH_WALK_BY_CHANNEL, {5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 13}},
    /* FOM7 */ {SDH_WALK_BY_CHANNEL, {5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 13}},
};

namespace {
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";

// Writes the row index of entry (minus one in its last byte when below is
// set, the last byte dropped when that would make it 0) behind `at` in
// box->oid; the new length.
int put_row_index(Box *box, int at, const HsEntry *entry, SdhWalkerShape shape, int below, int port_always)
{
    unsigned long *o = box->oid;
    o[at++] = (unsigned long)box->displayed_map;
    o[at++] = entry->card ? entry->card->slot : entry->slot;
    unsigned long last;
    switch (shape) {
    case SDH_WALK_BY_PORT:
        last = entry->port;
        break;
    case SDH_WALK_BY_CHANNEL:
        o[at++] = entry->port;
        last = entry->sub;
        break;
    default:
        if (port_always || entry->port != EP_PATH_NONE)
            o[at++] = entry->port;
        o[at++] = entry->aug;
        o[at++] = entry->au;
        last = entry->channel;
        break;
    }
    if (!below)
        o[at++] = last;
    else if (last > 1)
        o[at++] = last - 1;
    return at;
}

void store_roles(HsEntry *e, const uint8_t v[SDH_XC_ROLES])
{
    e->peer_type = v[0];
    for (int i = 0; i < ENDPOINT_ADDRESS_SIZE; i++) {
        e->peer[i] = v[1 + i];
        e->peer2[i] = v[8 + i];
    }
    e->peer2_type = v[7];
    e->xc_mode = v[14];
}
}

void sdh_mark_unmapped(HsEntry *entry)
{
    uint8_t none[SDH_XC_ROLES];
    for (uint8_t &b : none)
        b = EP_PATH_NONE;
    store_roles(entry, none);
    entry->xc_read = 1;
}

void sdh_normalise_peer(uint8_t peer[ENDPOINT_ADDRESS_SIZE], uint8_t peer_type, uint8_t own, int peer_type_16)
{
    SdhWalkRules rules = {};
    rules.peer_type_16 = (uint8_t)peer_type_16;
    sdh_normalise_peer_rules(peer, peer_type, own, rules);
}

void sdh_normalise_peer_rules(uint8_t peer[ENDPOINT_ADDRESS_SIZE], uint8_t peer_type, uint8_t own,
                              const SdhWalkRules &rules)
{
    const int peer_type_16 = rules.peer_type_16;
    const bool own_au = own == ENDPOINT_TU3 || own == ENDPOINT_AU3;
    const bool wide = rules.wide_peer_types && (peer_type == 15 || peer_type == 17 || peer_type == 24 || peer_type == 25);
    if (peer_type == 9 || peer_type == 11 || peer_type == 13 || peer_type == 14 || wide) {
        peer[EP_AUG] = peer[EP_AU] = peer[EP_CHANNEL] = EP_PATH_NONE;
        if (peer_type == 14 && own_au)
            peer[EP_SUB] = EP_PATH_NONE;
        return;
    }
    if (peer_type == 16 && peer_type_16)
        peer[EP_PORT] = EP_PATH_NONE;
    peer[EP_SUB] = EP_PATH_NONE;
    if (own_au)
        peer[EP_CHANNEL] = EP_PATH_NONE;
    else if (own == ENDPOINT_VC4)
        peer[EP_AU] = peer[EP_CHANNEL] = EP_PATH_NONE;
}

int sdh_xc_parse(Box *box, HsEntry *entry, const variable_list *answer, int expected_len, int column_pos,
                 const uint8_t *columns, int peer_type_16, uint32_t *mask_out)
{
    SdhWalkRules rules = {};
    rules.peer_type_16 = (uint8_t)peer_type_16;
    return sdh_xc_parse_rules(box, entry, answer, expected_len, column_pos, columns, rules, mask_out);
}

int sdh_xc_parse_rules(Box *box, HsEntry *entry, const variable_list *answer, int expected_len, int column_pos,
                       const uint8_t *columns, const SdhWalkRules &rules, uint32_t *mask_out)
{
    uint8_t values[SDH_XC_ROLES] = {};
    uint32_t mask = 0;
    int n = 0;
    for (const netsnmp_variable_list *var = answer; var && n < SDH_XC_ROLES; var = var->next_variable, n++) {
        // Only an OID of exactly the row's length can be one of its columns;
        // a longer one with the same prefix belongs to another table.
        if (var->name_length != (size_t)expected_len) {
            if (rules.stop_at_other_length)
                break;
            continue;
        }
        for (int k = 0; k < SDH_XC_ROLES; k++) {
            box->oid[column_pos] = columns[k];
            if (snmp_oid_compare(var->name, var->name_length, box->oid, (size_t)expected_len) != 0)
                continue;
            if (variable_is_integer(var)) {
                values[k] = (uint8_t)(*var->val.integer & 0xff);
                mask |= 1u << k;
            }
            break;
        }
    }
    if (mask_out)
        *mask_out = mask;
    if (mask == 0) {
        sdh_mark_unmapped(entry);
        return 0;
    }
    if (mask != SDH_XC_COMPLETE) {
        show_error("get_xc_parse, device did not return all fields 0x%04x", mask);
        return 1;
    }
    store_roles(entry, values);
    sdh_normalise_peer_rules(entry->peer, entry->peer_type, entry->type, rules);
    sdh_normalise_peer_rules(entry->peer2, entry->peer2_type, entry->type, rules);
    entry->xc_read = 1;
    return 1;
}

int sdh_read_xc_walk(Box *box, HsEntry *leaf, const unsigned long *prefix, int prefix_len, const uint8_t *columns,
                     SdhWalkerShape shape, int peer_type_16, int port_always)
{
    SdhWalkRules rules = {};
    rules.peer_type_16 = (uint8_t)peer_type_16;
    rules.port_always = (uint8_t)port_always;
    return sdh_read_xc_walk_rules(box, leaf, prefix, prefix_len, columns, shape, rules);
}

namespace {
const SnmpResult NO_SUCH_NAME = (SnmpResult)SNMP_ERR_NOSUCHNAME << 16;
const SnmpResult GEN_ERR = (SnmpResult)SNMP_ERR_GENERR << 16;

// After a genErr: one GETNEXT of the first role column from the same row
// index. Only when the column holds no row after the request's (the
// device's quirk of answering genErr past the end of the table) is the
// genErr the table's end; a row behind it means a real fault.
bool generr_is_table_end(Box *box, int column_pos, int request_len, const uint8_t *columns)
{
    box->oid[column_pos] = columns[0];
    netsnmp_pdu *probe = snmp_pdu_create(SNMP_MSG_GETNEXT);
    snmp_add_null_var(probe, box->oid, (size_t)request_len);
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, probe, &answer);
    if (result == GEN_ERR || result == NO_SUCH_NAME)
        return true;
    bool end = result == 0;
    if (result == 0 && answer && answer->variables) {
        const netsnmp_variable_list *v = answer->variables;
        end = !(v->name_length > (size_t)column_pos &&
                snmp_oid_compare(v->name, (size_t)column_pos + 1, box->oid, (size_t)column_pos + 1) == 0);
    }
    if (answer)
        snmp_free_pdu(answer);
    return end;
}
}

int sdh_read_xc_walk_rules(Box *box, HsEntry *leaf, const unsigned long *prefix, int prefix_len,
                           const uint8_t *columns, SdhWalkerShape shape, const SdhWalkRules &rules)
{
    const int port_always = rules.port_always;
    if (!box || !leaf)
        return SDH_XC_READ_OK;
    const int base = box->oid_base_len;
    for (int i = 0; i < prefix_len; i++)
        box->oid[base + i] = prefix[i];
    const int column_pos = base + prefix_len;
    const int request_len = put_row_index(box, column_pos + 1, leaf, shape, 1, port_always);

    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GETNEXT);
    for (int k = 0; k < SDH_XC_ROLES; k++) {
        box->oid[column_pos] = columns[k];
        snmp_add_null_var(request, box->oid, (size_t)request_len);
    }
    netsnmp_pdu *asked = snmp_clone_pdu(request);
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &answer);
    bool table_end = result == NO_SUCH_NAME;
    if (result == GEN_ERR && rules.generr_at_end)
        table_end = generr_is_table_end(box, column_pos, request_len, columns);
    const netsnmp_variable_list *vars = answer ? answer->variables : nullptr;
    const bool usable = !table_end && result == 0 && getnext_answer_usable(asked, vars, (size_t)column_pos + 1);
    if (asked)
        snmp_free_pdu(asked);
    if (table_end) {
        // No row follows: the leaf is unmapped, and on a family whose tables
        // hold every mapped endpoint so are its later siblings.
        for (HsEntry *e = leaf; e; e = rules.settle_siblings ? e->next : nullptr)
            sdh_mark_unmapped(e);
        return SDH_XC_READ_OK;
    }
    unsigned long column_ids[SDH_XC_ROLES];
    for (int k = 0; k < SDH_XC_ROLES; k++)
        column_ids[k] = columns[k];
    // A short or mistyped answer that still holds some of the leaf's row is
    // that row in part, reported as such by the parse.
    bool row_in_part = false;
    if (!usable && result == 0) {
        const int leaf_len = put_row_index(box, column_pos + 1, leaf, shape, 0, port_always);
        answer_row_place(box, vars, column_pos, leaf_len, column_ids, SDH_XC_ROLES, &row_in_part);
    }
    if (!usable && !row_in_part) {
        // Neither a row nor the table's end: the leaf stays unread, never
        // "unmapped" on the strength of an answer that does not say so.
        if (answer)
            snmp_free_pdu(answer);
        show_snmp_error(box, result != 0 ? result : SNMP_RESULT_NO_SUCH_NAME, READING, RESCAN);
        return SDH_XC_READ_FAILED;
    }
    int rc = SDH_XC_READ_OK;
    for (HsEntry *entry = leaf; entry; entry = entry->next) {
        const int expected_len = put_row_index(box, column_pos + 1, entry, shape, 0, port_always);
        if (answer_row_place(box, vars, column_pos, expected_len, column_ids, SDH_XC_ROLES) == ROW_NOT_REACHED) {
            // The answer lies before this row in some column: it says
            // nothing about it. The first leaf's read fails; a sibling is
            // left for its own read.
            if (entry == leaf) {
                show_snmp_error(box, SNMP_RESULT_NO_SUCH_NAME, READING, RESCAN);
                rc = SDH_XC_READ_FAILED;
            }
            break;
        }
        uint32_t mask = 0;
        if (sdh_xc_parse_rules(box, entry, vars, expected_len, column_pos, columns, rules, &mask) != 0) {
            if (mask != SDH_XC_COMPLETE)
                rc = SDH_XC_READ_INCOMPLETE;
            break;
        }
    }
    if (answer)
        snmp_free_pdu(answer);
    return rc;
}

int sdh_read_xc(const SdhFamily *f, SdhXcTableKind table, Box *box, HsEntry *leaf)
{
    const SdhXcLayout &layout = sdh_xc_layouts[table];
    const unsigned long *prefix = f->xc_prefix[table];
    return sdh_read_xc_walk(box, leaf, prefix, prefix[3] ? 4 : 3, layout.columns, (SdhWalkerShape)layout.shape,
                            f->peer_type_16, f->walk_port_always);
}

int sdh_read_ds0_xc(const Ds0Layout *layout, Box *box, HsEntry *first_unread)
{
    int incomplete = 0;
    int rc = ds0_read_xc(layout, box, first_unread, &incomplete);
    return rc != 0 ? SDH_XC_READ_FAILED : incomplete ? SDH_XC_READ_INCOMPLETE : SDH_XC_READ_OK;
}
