// Addressing of card tables below the device's own OID (P.b.t.1.c.i), the
// table-driven card reset senders, and the text checks of the card dialogs.
#include "cards/card_framework.h"

#include <cctype>
#include <cstdlib>

#include "cards/card_modules.h"
#include "core/box.h"
#include "core/family.h"
#include "core/models.h"
#include "core/snmp_access.h"

// Turns table descriptions into device OIDs, sends card resets from constant rows, and checks
// numbers typed into dialogs. Both address builders work out a branch for the open model, append
// table, column and index numbers to a local suffix, and let box_oid_suffix put the result in
// box->oid. That buffer is shared, so a request must follow its address directly. A length of 0
// means no address, and the reset sender then skips the SET. The text parsers write their result
// only on success.
static uint32_t code_base(const Box *box)
{
    return (box && box->model) ? box->model->card_code_base : 0;
}

uint32_t card_table_branch(const Box *box, const CardTable *table)
{
    // The special branch replaces the whole sum, so the card-code base is not added to it.
    // Otherwise branch 5 with add_code_base set and a base of 100 gives 105.
    if (table->branch_on_o9500 && card_o9500_io_rules(box))
        return table->branch_on_o9500;
    return table->branch + (table->add_code_base ? code_base(box) : 0);
}

// Example: table {6} with table_len 1, index {3} and no extras gives the suffix branch.6.1.0.3.
// The column placeholder is its fourth number, so *column_index becomes oid_base_len + 3, and a
// caller can walk the columns by changing that one element of box->oid.
int card_table_oid(Box *box, const CardTable *table, const unsigned long *index, int index_len,
                   int *column_index)
{
    unsigned long suffix[BOX_OID_MAX];
    int n = 0;
    // table holds 4 numbers and extra holds 3, so larger lengths would read past them. The limits
    // also cap the suffix at 14 numbers: branch, 4 table parts, the entry 1, the column, 4 indexes
    // and 3 extras.
    if (table->table_len < 0 || table->table_len > 4 || index_len < 0 || index_len > 4 || table->extra_len < 0 ||
        table->extra_len > 3)
        return 0;
    suffix[n++] = card_table_branch(box, table);
    for (int i = 0; i < table->table_len; ++i)
        suffix[n++] = table->table[i];
    suffix[n++] = 1;
    int column_at = n;
    suffix[n++] = 0;
    for (int i = 0; i < index_len; ++i)
        suffix[n++] = index[i];
    for (int i = 0; i < table->extra_len; ++i)
        suffix[n++] = table->extra[i];
    int length = box_oid_suffix(box, suffix, n);
    // *column_index is left alone on failure, so callers must test the length before using it.
    if (length && column_index)
        *column_index = box->oid_base_len + column_at;
    return length;
}

// index needs room for two numbers. A result of 0 covers both a missing card or entry and
// INDEX_GIVEN, where the caller supplies the index itself; nothing is written in either case.
int card_table_index(const CardTable *table, const Card *card, const HsEntry *entry, unsigned long *index)
{
    switch (table->index_rule) {
    case INDEX_CARD_SLOT:
        if (!card)
            return 0;
        index[0] = card->slot;
        return 1;
    case INDEX_ENTRY_PORT:
        if (!entry)
            return 0;
        index[0] = entry->slot;
        index[1] = entry->port;
        return 2;
    default:
        return 0;
    }
}

// --- Reset senders -------------------------------------------------------------

int card_reset_oid(Box *box, const CardResetRow *row, int slot)
{
    uint32_t branch = row->branch + (row->add_code_base ? code_base(box) : 0);
    // As in card_table_branch, the special branch is used without the base. The rows below all
    // leave it 0, so for them the sum above stands.
    if (row->branch_on_o9500 && card_o9500_io_rules(box))
        branch = row->branch_on_o9500;
    uint32_t column = row->column;
    // A rule other than RESET_COLUMN_FIXED overrides row->column, which is why such rows carry 0
    // there.
    if (row->column_rule == RESET_COLUMN_6_ON_O9500)
        column = card_o9500_io_rules(box) ? 6 : 5;
    else if (row->column_rule == RESET_COLUMN_2_ON_R9505)
        column = card_family(box) && card_family(box)->reset_column_2 ? 2 : 3;
    // The extra index is always stored but only counted when nonzero. With base 100 and slot 4,
    // the QE1 row outside the O9500R rules gives 121.20.1.5.4.1, while the V35A row gives
    // 105.6.1.3.4.
    unsigned long suffix[6] = {branch, row->table, 1, column, static_cast<unsigned long>(slot), row->extra_index};
    return box_oid_suffix(box, suffix, row->extra_index ? 6 : 5);
}

int send_card_reset(Box *box, const CardResetRow *row, int slot)
{
    int length = card_reset_oid(box, row, slot);
    SnmpResult result = length ? my_snmp_set_int(box->set_session, box->oid, length, row->value)
                               : SNMP_RESULT_BAD_TYPE;
    if (result) {
        show_snmp_error(box, result, "sending reset command", " ");
        return 1;
    }
    return 0;
}

// branch, +base, branch on O9500R families, table, column, column rule, extra index, value
static const CardResetRow reset_me1_row = {2, 0, 0, 20, 5, RESET_COLUMN_FIXED, 0, 1};
static const CardResetRow reset_mt1_row = {3, 0, 0, 17, 5, RESET_COLUMN_FIXED, 0, 1};
static const CardResetRow reset_v35a_row = {5, 1, 0, 6, 3, RESET_COLUMN_FIXED, 0, 1};
static const CardResetRow reset_x50_row = {6, 1, 0, 7, 2, RESET_COLUMN_FIXED, 0, 1};
// With no family known, RESET_COLUMN_2_ON_R9505 settles on column 3.
static const CardResetRow reset_em_row = {12, 1, 0, 4, 0, RESET_COLUMN_2_ON_R9505, 0, 1};
static const CardResetRow reset_fxs_row = {13, 1, 0, 6, 0, RESET_COLUMN_2_ON_R9505, 0, 1};
static const CardResetRow reset_fxo_row = {16, 1, 0, 6, 0, RESET_COLUMN_2_ON_R9505, 0, 1};
static const CardResetRow reset_qe1_row = {21, 1, 0, 20, 0, RESET_COLUMN_6_ON_O9500, 1, 1};
static const CardResetRow reset_qt1_row = {22, 1, 0, 17, 0, RESET_COLUMN_6_ON_O9500, 1, 1};
static const CardResetRow reset_mqe1_row = {24, 0, 0, 20, 5, RESET_COLUMN_FIXED, 1, 1};
static const CardResetRow reset_gshdsl2_row = {26, 1, 0, 13, 0, RESET_COLUMN_6_ON_O9500, 0, 1};
static const CardResetRow reset_gshdsl4_row = {27, 1, 0, 13, 0, RESET_COLUMN_6_ON_O9500, 0, 1};
static const CardResetRow reset_rtr_a_row = {30, 0, 0, 2, 4, RESET_COLUMN_FIXED, 0, 1};
static const CardResetRow reset_rtb8_row = {33, 1, 0, 2, 4, RESET_COLUMN_FIXED, 0, 1};
static const CardResetRow reset_tri_e1_row = {39, 0, 0, 20, 5, RESET_COLUMN_FIXED, 1, 1};
static const CardResetRow reset_tri_t1_row = {40, 1, 0, 17, 0, RESET_COLUMN_6_ON_O9500, 1, 1};
static const CardResetRow reset_tdmoe_row = {51, 1, 0, 10, 4, RESET_COLUMN_FIXED, 0, 1};
static const CardResetRow reset_dbra_row = {52, 1, 0, 6, 2, RESET_COLUMN_FIXED, 0, 1};
// This row and the ABRA row write 2 to trigger the reset; the others write 1.
static const CardResetRow reset_eca_row = {56, 0, 0, 4, 2, RESET_COLUMN_FIXED, 0, 2};
static const CardResetRow reset_abra_row = {58, 0, 0, 3, 2, RESET_COLUMN_FIXED, 0, 2};

// CardType.reset takes a plain function without a row argument, so each card needs its own
// function to bind its row. The cold parameter is there only to match that signature.
int reset_me1_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_me1_row, slot); }
int reset_mt1_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_mt1_row, slot); }
int reset_v35a_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_v35a_row, slot); }
int reset_x50_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_x50_row, slot); }
int reset_em_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_em_row, slot); }
int reset_fxs_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_fxs_row, slot); }
int reset_fxo_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_fxo_row, slot); }
int reset_qe1_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_qe1_row, slot); }
int reset_qt1_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_qt1_row, slot); }
int reset_mqe1_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_mqe1_row, slot); }
int reset_gshdsl2_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_gshdsl2_row, slot); }
int reset_gshdsl4_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_gshdsl4_row, slot); }
int reset_rtr_a_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_rtr_a_row, slot); }
int reset_rtb8_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_rtb8_row, slot); }
int reset_tri_e1_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_tri_e1_row, slot); }
int reset_tri_t1_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_tri_t1_row, slot); }
int reset_tdmoe_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_tdmoe_row, slot); }
int reset_dbra_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_dbra_row, slot); }
int reset_eca_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_eca_row, slot); }
int reset_abra_card(Box *box, int slot, int cold) { return send_card_reset(box, &reset_abra_row, slot); }

// --- Text checks ---------------------------------------------------------------

int check_gain_text(const char *text)
{
    const char *p = text;
    while (*p == ' ')
        ++p;
    // A leading dot is refused here, so ".5" fails while "0.5" and "+3.5" pass.
    if (!(*p == '+' || *p == '-' || isdigit(static_cast<unsigned char>(*p))))
        return 1;
    ++p;
    bool dot = false;
    for (; *p; ++p) {
        if (isdigit(static_cast<unsigned char>(*p)))
            continue;
        if (*p == '.' && !dot) {
            dot = true;
            continue;
        }
        // A second dot ends up here, and so does a trailing blank, which parse_decimal_text would
        // accept.
        return 1;
    }
    return 0;
}

int parse_decimal_text(const char *text, int32_t min, int32_t max, int32_t *value)
{
    const char *p = text;
    while (*p == ' ')
        ++p;
    if (!*p)
        return 1;
    char *end = nullptr;
    long v = strtol(p, &end, 10);
    // strtol leaves end at p when it finds no digits, as with a lone "-"; without this test that
    // would read as 0.
    if (end == p)
        return 1;
    while (*end == ' ')
        ++end;
    // Anything left after the trailing blanks is an error: "12 " gives 12, "12a" fails. The range
    // is tested before the value is narrowed to 32 bits.
    if (*end || v < min || v > max)
        return 1;
    *value = static_cast<int32_t>(v);
    return 0;
}

// Shared by both hex parsers; signed_text only decides whether a sign may come first. "-1F" builds
// 1 * 16 + 15 = 31 and then becomes -31.
static int parse_hex(const char *text, int signed_text, int32_t min, int32_t max, int32_t *value)
{
    const char *p = text;
    while (*p == ' ')
        ++p;
    long sign = 1;
    if (signed_text && (*p == '+' || *p == '-'))
        sign = *p++ == '-' ? -1 : 1;
    // Requires at least one digit, and refuses a sign when signed_text is 0.
    if (!isxdigit(static_cast<unsigned char>(*p)))
        return 1;
    long v = 0;
    for (; isxdigit(static_cast<unsigned char>(*p)); ++p) {
        int digit = isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : toupper(static_cast<unsigned char>(*p)) - 'A' + 10;
        v = v * 16 + digit;
        if (v > 0x7fffffffL)
            return 1;
    }
    // A blank ends the number and what follows it is not examined. A "0x" prefix fails here,
    // because the digits stop at the x.
    if (*p && *p != ' ')
        return 1;
    // The sign is applied before the range test, so min and max bound the signed value.
    v *= sign;
    if (v < min || v > max)
        return 1;
    *value = static_cast<int32_t>(v);
    return 0;
}

int parse_hex_text(const char *text, int32_t min, int32_t max, int32_t *value)
{
    return parse_hex(text, 0, min, max, value);
}

int parse_signed_hex_text(const char *text, int32_t min, int32_t max, int32_t *value)
{
    return parse_hex(text, 1, min, max, value);
}
