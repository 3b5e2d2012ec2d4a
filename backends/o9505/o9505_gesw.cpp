// The R9500I-VOD's 8GESW cards: one VCG node per virtual concatenation
// group by the card mode, the members of each VCG by its member type and
// the card's type code, the settings of dialog 253 (read, range check,
// the unmapped test, changed-only writes, member rebuild), and the reset.
#include "backends/o9505/o9505_cards.h"

#include "backends/am3440/am3440_request.h"

#include "core/box.h"
#include "core/snmp_access.h"

namespace {
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";
const char TABLE_NAME[] = "ge8eosCard";

// Columns 3..6 of P.13.3.1.c.slot.vcg.
const uint32_t READ_MASK = 0x3c;
// Bit c-1 selects column c, so 0x1c covers columns 3 to 5. Column 6 is read along with them but
// not written.
const uint32_t WRITE_MASK = 0x1c;

// Leaves the row's OID in box->oid and returns its length. The 0 after 13, 3, 1 holds the column's
// place, and column_index is its position in the array: oid_base_len + 3.
int vcg_row(Box *box, const HsEntry *vcg, int *column_index)
{
    *column_index = box->oid_base_len + 3;
    return box_oid(box, 13, 3, 1, 0, vcg->card->slot, vcg->port);
}

// Label and path type of a member of type 1..5.
const SdhLabelKind member_labels[6] = {SDH_LABEL_TU3_N, SDH_LABEL_TU3_N, SDH_LABEL_AU3_N,
                                       SDH_LABEL_TU11_N, SDH_LABEL_TU12_N, SDH_LABEL_VC4_N};

int build_gesw8(Box *box, Card *card)
{
    card->popup = nullptr;
    int32_t mode = 0;
    int length = sizeof mode;
    int len = box_oid(box, 13, 1, 1, 2, card->slot);
    SnmpResult result = my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_INTEGER, &mode, &length);
    if (result != 0) {
        show_snmp_error(box, result, READING, RESCAN);
        show_error("Unknown 8GESW mode %d for unit %d", 0, card->slot);
        return 1;
    }
    const int count = o9505_gesw8_vcg_count(mode);
    // A count of 0 means a mode the table does not list, such as 3, and ends the build before a
    // node is made.
    if (count == 0) {
        show_error("Unknown 8GESW mode %d for unit %d", mode, card->slot);
        return 1;
    }
    for (int v = 1; v <= count; v++) {
        HsEntry *vcg = NewHsEntry(card, nullptr);
        if (!vcg)
            return 1;
        set_hs_label(vcg, "VCG-%02d", v);
        vcg->port = (uint8_t)v;
        vcg->inner_node = 1;  // a VCG without members is no endpoint
        vcg->popup_unchecked = 0;
        sdh_mark_popup(nullptr, vcg, SDH_POPUP_VCG);
        // Only a failed allocation stops the loop here. A VCG whose member type can't be read
        // stays in the tree without members, and the next ones are still built.
        if (o9505_build_vcg_members(box, vcg) != 0)
            return 1;
    }
    return 0;
}
}  // namespace

int o9505_gesw8_vcg_count(int mode)
{
    switch (mode) {
    case 1: return 4;
    case 2: return 48;
    case 4: return 8;
    case 5: return 4;
    default: return 0;
    }
}

// Type 5 gives a members and types 1 and 2 give b, three times as many; types 3 and 4 give 63 on
// every card. Code 52 with type 1 thus gives 24, with type 5 it gives 8.
int o9505_gesw8_member_count(unsigned code, int member_type)
{
    int a, b;
    switch (code) {
    case 52: a = 8, b = 24; break;
    case 53: case 54: a = 16, b = 48; break;
    case 56: case 57: a = 4, b = 12; break;
    default: a = 2, b = 6; break;
    }
    switch (member_type) {
    case 1: case 2: return b;
    case 3: case 4: return 63;
    case 5: return a;
    default: return 0;
    }
}

// The old tree goes first, so after a failure the card holds only the nodes built up to that
// point, possibly none.
int o9505_build_gesw8_entries(Box *box, Card *card)
{
    free_hs_entries(card->entries);
    card->entries = nullptr;
    return build_gesw8(box, card);
}

int o9505_build_gesw8_prtd_entries(Box *box, Card *card)
{
    free_hs_entries(card->entries);
    card->entries = nullptr;
    // The pair's even card shows nothing; the odd one stands for both.
    if (card->slot % 2 == 0)
        return 0;
    return build_gesw8(box, card);
}

// Appends to whatever children the VCG has, so a caller that rebuilds must free them first.
// Returns 1 only when a node can't be allocated.
int o9505_build_vcg_members(Box *box, HsEntry *vcg)
{
    Card *card = vcg->card;
    int32_t type = 0;
    int length = sizeof type;
    int len = box_oid(box, 13, 3, 1, 3, card->slot, vcg->port);
    SnmpResult result = my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_INTEGER, &type, &length);
    // The range test also guards the index into member_labels, which has six elements.
    if (result != 0 || type < 1 || type > 5) {
        if (result != 0)
            show_snmp_error(box, result, READING, RESCAN);
        else
            show_snmp_bad_value(box, 0, box->oid, len, type, READING, RESCAN);
        vcg->type = 0;
        return 0;
    }
    vcg->type = (uint8_t)type;
    const int n = o9505_gesw8_member_count(card->type, type);
    for (int m = 1; m <= n; m++) {
        HsEntry *e = NewHsEntry(card, vcg);
        if (!e)
            return 1;
        set_hs_label(e, sdh_label(box, member_labels[type]), m);
        e->is_path = 1;
        e->ds0_kind = CHANNEL_DATA;
        e->slot = card->unit;
        e->port = vcg->port;
        e->sub = (uint8_t)m;
        e->aug = e->au = e->channel = EP_PATH_NONE;
        // The entry's type is one above the device's value: member type 5 is stored as 6, while
        // the VCG itself keeps 5.
        e->type = (uint8_t)(type + 1);
    }
    return 0;
}

int reset_gesw8_card(Box *box, int slot, int cold)
{
    (void)cold;
    int len = box_oid(box, 13, 11, 1, 2, slot);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, 2);
    if (result != 0) {
        show_snmp_error(box, result, "sending reset command", " ");
        return 1;
    }
    return 0;
}

// The values array is indexed by column number, hence 33 elements for four columns. On failure out
// is left untouched.
int o9505_get_vcg_settings(Box *box, const HsEntry *vcg, VcgSettings *out)
{
    int column_index = 0;
    int len = vcg_row(box, vcg, &column_index);
    int32_t values[33] = {};
    if (get_config_columns(box, len, column_index, READ_MASK, values, TABLE_NAME) != 0)
        return 1;
    *out = {values[3], values[4], values[5], values[6]};
    return 0;
}

// Takes the ports of the first and last list nodes, which are the bounds because the builder adds
// VCGs in ascending order. No VCG or an empty list gives 0 and 0.
void o9505_vcg_range(const HsEntry *vcg, int *first, int *last)
{
    *first = *last = 0;
    const HsEntry *e = vcg && vcg->card ? vcg->card->entries : nullptr;
    if (e)
        *first = e->port;
    for (; e; e = e->next)
        *last = e->port;
}

// Returns 0 when done, 1 for a bad range, 2 when a read or write fails and 3 when a VCG in the
// range has mapped members. After 2, the VCGs already handled keep their new settings.
int o9505_apply_vcg_settings(Box *box, HsEntry *vcg, int from, int to, const VcgSettings *wanted,
                             int (*unmapped)(HsEntry *first))
{
    int first, last;
    o9505_vcg_range(vcg, &first, &last);
    // In mode 1 the card has VCGs 1 to 4, so a request for 3 to 5 is refused here.
    if (!(first <= from && from <= to && to <= last)) {
        show_message("Invalid VCG range.  Valid range is %d through %d.  Please correct or cancel.", first, last);
        return 1;
    }
    Card *card = vcg->card;
    // The popup tested the clicked VCG only; a range must not rewrite (and
    // free the members of) a VCG whose members are mapped.
    if (unmapped) {
        begin_wait_cursor();
        // The whole range is tested before the first write, so a refusal leaves the device
        // unchanged. VCGs without members pass.
        for (HsEntry *e = card->entries; e; e = e->next) {
            if (e->port < from || e->port > to || !e->child || unmapped(e->child))
                continue;
            end_wait_cursor();
            show_message("%s has mapped members.  Unmap them or narrow the range, then try again.", e->label);
            return 3;
        }
        end_wait_cursor();
    }
    begin_wait_cursor();
    int rc = 0;
    for (HsEntry *e = card->entries; e; e = e->next) {
        if (e->port < from || e->port > to)
            continue;
        int column_index = 0;
        int len = vcg_row(box, e, &column_index);
        int32_t old_values[33] = {};
        if (get_config_columns(box, len, column_index, READ_MASK, old_values, TABLE_NAME) != 0) {
            show_message("Failure applying settings to %s.  Aborting.", e->label);
            rc = 2;
            break;
        }
        int32_t new_values[33] = {};
        // Starting from the values read keeps every column outside the dialog equal in both
        // arrays, so only the dialog's three can differ.
        for (int c = 0; c < 33; c++)
            new_values[c] = old_values[c];
        new_values[3] = wanted->granularity;
        new_values[4] = wanted->lcas;
        new_values[5] = wanted->encapsulation;
        // The row is built again because box->oid is a shared buffer; the write then doesn't
        // depend on what the read left in it.
        len = vcg_row(box, e, &column_index);
        if (set_config_columns(box, len, column_index, WRITE_MASK, new_values, old_values) != 0) {
            show_message("Failure applying settings to %s.  Aborting.", e->label);
            rc = 2;
            break;
        }
        // Column 3 is the member type the builder reads back, so only its change alters the member
        // list. On code 52, going from type 5 to 1 replaces 8 members by 24.
        if (new_values[3] != old_values[3]) {
            free_hs_children(e);
            e->child_count = 0;
            o9505_build_vcg_members(box, e);
        }
    }
    end_wait_cursor();
    // Runs after a failure too, since VCGs earlier in the range may already have new member nodes
    // in place of freed ones.
    notify_subtree_replaced(card);
    return rc;
}
