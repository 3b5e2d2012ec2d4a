// The text tables of the SDH configuration dialogs, the family descriptions
// of their differences, the port-range and trace checks, and the one
// trace/overhead reader and writer that every trace table's descriptor
// drives (E1/T1 J2, line J0, high-order path J1).
#include "sdh/sdh_config.h"

#include <cstdio>
#include <cstring>

#include "backends/am3440/am3440_request.h"
#include "backends/families.h"
#include "backends/o9400/o9400.h"
#include "backends/o9400x/o9400x.h"
#include "backends/o9500/o9500.h"
#include "core/box.h"
#include "core/snmp_access.h"
#include "core/ui.h"

// --- Text tables ----------------------------------------------------------------

const char *const v5_signal_label_texts[9] = {
    "0 (Unequipped)",       "1 (Equipped)",     "2 (Asynchronous)", "3 (Bit Synchronous)", "4 (Byte Synchronous)",
    "5 (Extended Signal Label)", "6 (Test signal)", "7 (VC-AIS)",    nullptr,
};

// The index is the label byte and the text begins with it in hexadecimal, so entry 19 reads "13".
// A text added or dropped in the middle would shift all that follow.
const char *const c2_signal_label_texts[256] = {
    "00 (Unequipped)",
    "01 (Equipped)",
    "02 (TUG)",
    "03 (Locked TUG)",
    "04 (Async. mapping into Container-3)",
    "05", "06", "07", "08", "09", "0A", "0B", "0C", "0D", "0E", "0F", "10", "11", "12", "13", "14",
    "15", "16", "17", "18", "19", "1A", "1B", "1C", "1D", "1E", "1F", "20", "21", "22", "23", "24",
    "25", "26", "27", "28", "29", "2A", "2B", "2C", "2D", "2E", "2F", "30", "31", "32", "33", "34",
    "35", "36", "37", "38", "39", "3A", "3B", "3C", "3D", "3E", "3F", "40", "41", "42", "43", "44",
    "45", "46", "47", "48", "49", "4A", "4B", "4C", "4D", "4E", "4F", "50", "51", "52", "53", "54",
    "55", "56", "57", "58", "59", "5A", "5B", "5C", "5D", "5E", "5F", "60", "61", "62", "63", "64",
    "65", "66", "67", "68", "69", "6A", "6B", "6C", "6D", "6E", "6F", "70", "71", "72", "73", "74",
    "75", "76", "77", "78", "79", "7A", "7B", "7C", "7D", "7E", "7F", "80", "81", "82", "83", "84",
    "85", "86", "87", "88", "89", "8A", "8B", "8C", "8D", "8E", "8F", "90", "91", "92", "93", "94",
    "95", "96", "97", "98", "99", "9A", "9B", "9C", "9D", "9E", "9F", "A0", "A1", "A2", "A3", "A4",
    "A5", "A6", "A7", "A8", "A9", "AA", "AB", "AC", "AD", "AE", "AF", "B0", "B1", "B2", "B3", "B4",
    "B5", "B6", "B7", "B8", "B9", "BA", "BB", "BC", "BD", "BE", "BF", "C0", "C1", "C2", "C3", "C4",
    "C5", "C6", "C7", "C8", "C9", "CA", "CB", "CC", "CD", "CE", "CF", "D0", "D1", "D2", "D3", "D4",
    "D5", "D6", "D7", "D8", "D9", "DA", "DB", "DC", "DD", "DE", "DF", "E0", "E1", "E2", "E3", "E4",
    "E5", "E6", "E7", "E8", "E9", "EA", "EB", "EC", "ED", "EE", "EF", "F0", "F1", "F2", "F3", "F4",
    "F5", "F6", "F7", "F8", "F9", "FA", "FB", "FC", "FD", "FE (Test signal)", "FF (VC-AIS)",
};
const char *const *const o9400x_v5_signal_label_texts = v5_signal_label_texts;
const char *const *const o9400x_c2_signal_label_texts = c2_signal_label_texts;

const char *const tpsg_active_texts[4] = {"none", "standby", "working", " "};
const char *const tpsg_status_texts[7] = {"", "sync-failed", "sync-ok", "during-sync", "update-failed", "unsync", ""};
// "start-sync" at index 3 moves the later texts up by one against tpsg_status_texts: code 4 reads
// "during-sync" here but "update-failed" there. The table therefore has to match the card's
// family.
const char *const o9400x_tpsg_status_texts[7] = {"",           "sync-failed",   "sync-ok", "start-sync",
                                                 "during-sync", "update-failed", "unsync"};

// Values outside 0 to 255 give an empty text and not a null pointer, so the result can be shown
// directly.
const char *c2_label_text(int value)
{
    return value >= 0 && value < 256 ? c2_signal_label_texts[value] : "";
}

// --- Families -------------------------------------------------------------------

static const uint8_t o9400x_msp_codes[] = {11, 15, 17, 21, 0};
// An empty list: the closing zero comes first, as it closes the list of codes above.
static const uint8_t no_codes[] = {0};
const SdhConfigFamily o9400_config_family = {tpsg_status_texts, 19, 3, 0, 21, no_codes};
const SdhConfigFamily o9400x_config_family = {o9400x_tpsg_status_texts, 20, 2, 1, 16, o9400x_msp_codes};

// The dialogs' descriptions by the family of the card's row; every other
// family's cards take the O9400R's.
namespace {
struct ConfigRow {
    const FamilyDesc *family;
    const SdhConfigFamily *config;
    const SdhFamily *sdh;
};
// The O9500 shares the O9400's configuration but has an SdhFamily of its own, which is why a row
// carries the two pointers separately.
const ConfigRow config_rows[] = {
    {&o9400x_description, &o9400x_config_family, &o9400x_family},
    {&o9500_description, &o9400_config_family, &o9500_family},
};
const ConfigRow o9400_config_row = {&o9400_description, &o9400_config_family, &o9400_family};

const ConfigRow &config_row_of(const Card *card)
{
    // A null card, a card without a type and a type without a family all end as a null family,
    // which matches no row and takes the default.
    const FamilyDesc *family = card && card->card_type ? card->card_type->family : nullptr;
    for (const ConfigRow &r : config_rows)
        if (family && r.family == family)
            return r;
    // The result refers to a static row, so the two functions below can read its members without a
    // test.
    return o9400_config_row;
}
}  // namespace

const SdhConfigFamily *sdh_config_family_of(const Card *card) { return config_row_of(card).config; }

const SdhFamily *sdh_family_of_card(const Card *card) { return config_row_of(card).sdh; }

// The family matters just for registered 2. The values 4 and 15 give 32 under any family, and
// other values give 20.
int customer_info_limit(const SdhConfigFamily *f, int registered)
{
    if (registered == 2)
        return f->e1t1_customer_limit;
    if (registered == 4 || registered == 15)
        return 32;
    return 20;
}

// --- Checks ---------------------------------------------------------------------

int check_port_range(int first, int last, int first_port, int port_count)
{
    // Returns 0 for a good range, with both ends inclusive. For ports 1 to 8, the range 2 to 5
    // gives 0, while 5 to 2 and 2 to 9 give 1.
    return (first >= first_port && first <= port_count && last >= first_port && last <= port_count && first <= last)
               ? 0
               : 1;
}

// Zero means that the mode has no trace text. sdh_set_trace relies on this to decide whether the
// texts go into the SET.
int trace_text_limit(int mode)
{
    if (mode == 2 || mode == 4)
        return 15;
    if (mode == 3 || mode == 5)
        return 62;
    return 0;
}

// The number is read as hexadecimal with or without the prefix: "10" gives 16, and "0x1F" and "1f"
// both give 31. On failure it returns 1 and leaves value as it was.
int parse_trace_byte(const char *text, uint8_t *value)
{
    const char *p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2;
    unsigned long v = 0;
    int digits = 0;
    for (; *p; ++p, ++digits) {
        int d;
        if (*p >= '0' && *p <= '9')
            d = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            d = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            d = *p - 'A' + 10;
        else
            break;
        v = v * 16 + (unsigned long)d;
        // Tested after each digit, so v cannot overflow on a long input. "100" runs through 1, 16
        // and 256 and fails at the third digit, while leading zeros as in "001F" do no harm.
        if (v > 255)
            return 1;
    }
    // Text after a blank that follows the number is ignored.
    if (*p && *p != ' ')
        return 1;
    *value = (uint8_t)v;
    return 0;
}

// --- Trace tables ---------------------------------------------------------------

//                                         mode exp tx rx  eb tb rb  el tl rl  aux
const TraceTable e1t1_trace_table = {"get_hde1t1_siglabel()",
                                     {3, 4, 5, 6, 0, 0, 0, 7, 9, 8, 0, 0, 0},
                                     {3, 4, 5, 6, 7, 8, 9, 0},
                                     {1, 2, 3, 4, 5, 0},
                                     1, 1, 1, 0};
// Columns 7 to 9 are the expected, sent and received byte, and a zero marks a field the table
// lacks. A SET carries columns 3, 4 and 5 for mode 2 or 4, columns 3, 7 and 8 for mode 6, and
// column 3 alone for mode 1.
const TraceTable line_overhead_table = {"get_line_overhead()",
                                        {3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0},
                                        {3, 4, 5, 6, 7, 8, 9, 0},
                                        {1, 2, 4, 6, 0},
                                        0, 0, 0, 0};
// The expected label sits in column 9, before the byte columns 10 to 12, and the other labels in
// 13 and 14. The first list maps fields to columns; the second gives the order of the request.
const TraceTable ho_overhead_table = {"get_ho_overhead()",
                                      {5, 6, 7, 8, 10, 11, 12, 9, 13, 14, 0, 0, 0},
                                      {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0},
                                      {1, 2, 4, 6, 0},
                                      0, 0, 1, 0};

// Here the sent and received labels are columns 11 and 12, and columns 8 to 10 go to the three aux
// values.
const TraceTable e3t3_ho_overhead_table = {"get_e3t3_ho_overhead()",
                                           {3, 4, 5, 6, 0, 0, 0, 7, 11, 12, 8, 9, 10},
                                           {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0},
                                           {1, 2, 4, 0},
                                           0, 0, 1, 0};
const TraceTable e3t3_lo_overhead_table = {"get_e3t3_lo_overhead()",
                                           {4, 5, 6, 7, 0, 0, 0, 8, 9, 10, 0, 0, 0},
                                           {4, 5, 6, 7, 8, 9, 10, 0},
                                           {1, 2, 4, 0},
                                           0, 0, 1, 0};

// Answers matched by OID: the FOM7 agent may answer in another order.
const TraceTable fom7_lo_overhead_table = {"get_fom7_lo_overhead()",
                                           {4, 5, 6, 7, 0, 0, 0, 8, 9, 10, 0, 0, 0},
                                           {4, 5, 6, 7, 8, 9, 10, 0},
                                           {1, 2, 4, 0},
                                           0, 0, 1, 1};

// The 0 at index 4 holds the place for the column, as the last number of the row says; row_oid
// puts the column there. The 8 before it is the suffix length.
int get_fom7_lo_overhead(Box *box, int slot, int port, int channel, PathOverheadRecord *record)
{
    TraceRow row = {{8, 1, 1, 1, 0, (unsigned long)slot, (unsigned long)port, (unsigned long)channel}, 8, 4};
    return sdh_get_trace(box, &fom7_lo_overhead_table, &row, record);
}
int set_fom7_lo_overhead(Box *box, int slot, int port, int channel, const PathOverheadRecord *record)
{
    TraceRow row = {{8, 1, 1, 1, 0, (unsigned long)slot, (unsigned long)port, (unsigned long)channel}, 8, 4};
    return sdh_set_trace(box, &fom7_lo_overhead_table, &row, record);
}

// The column place is index 5 here, one further than in the other rows, because five fixed numbers
// come before it.
TraceRow e3t3_ho_row(int group, int slot, int port)
{
    return {{(unsigned long)group, 1, 2, 1, 1, 0, (unsigned long)slot, (unsigned long)port}, 8, 5};
}

// Differs from the high-order row in its fourth number, 2 instead of 1, and in the extra index at
// the end, which makes nine numbers.
TraceRow e3t3_lo_row(int group, int slot, int port, int sub)
{
    return {{(unsigned long)group, 1, 2, 2, 1, 0, (unsigned long)slot, (unsigned long)port, (unsigned long)sub}, 9, 5};
}

int get_e3t3_ho_overhead(Box *box, int group, int slot, int port, PathOverheadRecord *record)
{
    TraceRow row = e3t3_ho_row(group, slot, port);
    return sdh_get_trace(box, &e3t3_ho_overhead_table, &row, record);
}
int set_e3t3_ho_overhead(Box *box, int group, int slot, int port, const PathOverheadRecord *record)
{
    TraceRow row = e3t3_ho_row(group, slot, port);
    return sdh_set_trace(box, &e3t3_ho_overhead_table, &row, record);
}
int get_e3t3_lo_overhead(Box *box, int group, int slot, int port, int sub, PathOverheadRecord *record)
{
    TraceRow row = e3t3_lo_row(group, slot, port, sub);
    return sdh_get_trace(box, &e3t3_lo_overhead_table, &row, record);
}
int set_e3t3_lo_overhead(Box *box, int group, int slot, int port, int sub, const PathOverheadRecord *record)
{
    TraceRow row = e3t3_lo_row(group, slot, port, sub);
    return sdh_set_trace(box, &e3t3_lo_overhead_table, &row, record);
}

TraceRow e1t1_trace_row(int group, int slot, int port)
{
    return {{(unsigned long)group, 1, 2, 1, 0, (unsigned long)slot, (unsigned long)port}, 7, 4};
}

// The first two numbers select the table, 1.19 for a controller card and 2.2 for other cards; the
// rest of the row is the same.
TraceRow line_overhead_row(int xcu, int slot, int port)
{
    if (xcu)
        return {{1, 19, 1, 1, 0, (unsigned long)slot, (unsigned long)port}, 7, 4};
    return {{2, 2, 1, 1, 0, (unsigned long)slot, (unsigned long)port}, 7, 4};
}

// Uses the same 1.19 or 2.2 choice as the line table, with 2 as the third number and aug and au as
// further indexes.
TraceRow ho_overhead_row(int xcu, int slot, int port, int aug, int au)
{
    unsigned long b = xcu ? 1 : 2, t = xcu ? 19 : 2;
    return {{b, t, 2, 1, 0, (unsigned long)slot, (unsigned long)port, (unsigned long)aug, (unsigned long)au}, 9, 4};
}

namespace {
const char READING[] = "reading configuration";
const char SETTING[] = "setting configuration";
const char RETRY[] = "Retry Operation";

// Builds the OID for one column in box->oid, replacing what was there, and returns its length, or
// 0 on failure. The FOM7 row for slot 3, port 1, channel 5 and column 7 ends in 8.1.1.1.7.3.1.5.
int row_oid(Box *box, const TraceRow *row, int column)
{
    unsigned long suffix[12];
    // Works on a copy so that the row keeps its placeholder and can serve the next column. The
    // copy takes all twelve numbers, so the row's suffix array must be at least that long.
    memcpy(suffix, row->suffix, sizeof suffix);
    suffix[row->column_pos] = (unsigned long)column;
    return box_oid_suffix(box, suffix, row->length);
}

// Which field a column holds, -1 none.
int field_of(const TraceTable *t, int column)
{
    // Absent fields have column 0, so a lookup of 0 would find one of them. sdh_get_trace passes
    // columns from read_order, where 0 ends the list.
    for (int f = 0; f < TF_FIELDS; ++f)
        if (t->column[f] == column)
            return f;
    return -1;
}

bool is_text_field(int f) { return f == TF_EXP_TEXT || f == TF_TX_TEXT || f == TF_RX_TEXT; }

void store_field(const TraceTable *t, TraceRecord *r, int f, const netsnmp_variable_list *var)
{
    if (is_text_field(f)) {
        char *out = f == TF_EXP_TEXT ? r->expected : f == TF_TX_TEXT ? r->tx : r->rx;
        // Texts are cut to 64 bytes, so the three record buffers need room for 65 with the
        // terminator.
        size_t n = var->val_len > 64 ? 64 : var->val_len;
        if (var->val.string && n)
            memcpy(out, var->val.string, n);
        // Also terminates an empty text, for which the copy above is skipped.
        out[n] = 0;
        return;
    }
    // Keeps the low eight bits: an answer of 258 would be stored as 2.
    uint8_t v = (uint8_t)(*var->val.integer & 0xff);
    switch (f) {
    case TF_MODE: r->trace_mode = v; break;
    case TF_EXP_BYTE: r->expected_byte = v; break;
    case TF_TX_BYTE: r->tx_byte = v; break;
    case TF_RX_BYTE: r->rx_byte = v; break;
    case TF_EXP_LABEL: r->expected_label = v; break;
    case TF_TX_LABEL: r->tx_label = v; break;
    case TF_RX_LABEL: r->rx_label = v; break;
    // Depends on the three aux constants being consecutive: for the E3/T3 high-order table,
    // columns 8, 9 and 10 land in aux_values 0, 1 and 2.
    case TF_AUX0: case TF_AUX1: case TF_AUX2: r->aux_values[f - TF_AUX0] = v; break;
    default: break;
    }
    (void)t;
}
}  // namespace

int sdh_get_trace(Box *box, const TraceTable *table, const TraceRow *row, TraceRecord *record)
{
    // The caller's context pointer has to survive the memset that clears the rest of the record.
    void *context = record->context;
    memset(record, 0, sizeof *record);
    record->context = context;
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    int count = 0;
    int length = 0;
    for (; count < 12 && table->read_order[count]; ++count) {
        // The columns' OIDs differ in one number and not in length, so the last length kept here
        // serves to check all the answers below.
        length = row_oid(box, row, table->read_order[count]);
        if (!length) {
            // The request has not been sent yet, so it is released here; after snmp_request this
            // function frees just the answer.
            snmp_free_pdu(request);
            show_error("%s, device did not return all parameters", table->reader);
            return 1;
        }
        snmp_add_null_var(request, box->oid, length);
    }
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &answer);
    if (result != 0) {
        // An answer can come along with an error result, so it is released on this path too.
        if (answer)
            snmp_free_pdu(answer);
        show_snmp_error(box, result, READING, RETRY);
        return 1;
    }
    // One bit for each column number, which limits columns to 31; the highest in these tables is
    // 14.
    uint32_t seen = 0;
    int position = 0;
    // A null answer skips the loop, leaves seen at 0 and so ends in the message about missing
    // parameters.
    for (netsnmp_variable_list *var = answer ? answer->variables : nullptr; var; var = var->next_variable) {
        int column = 0;
        if (table->match_by_oid) {
            for (int i = 0; i < count; ++i) {
                // Each pass rebuilds box->oid for one requested column and compares it with the
                // answer's name. An answer that matches none is skipped, and the order of the
                // answers does not matter.
                int len = row_oid(box, row, table->read_order[i]);
                if (var->name_length == (size_t)len && snmp_oid_compare(var->name, var->name_length, box->oid, len) == 0)
                    column = table->read_order[i];
            }
            if (!column)
                continue;
        } else {
            // In request order, up to the first answer of another OID length.
            if (var->name_length != (size_t)length || position >= count)
                break;
            // The position moves on before the type is checked, so a value of the wrong type does
            // not shift the answers after it to the wrong columns.
            column = table->read_order[position++];
        }
        int f = field_of(table, column);
        // Text fields need an octet string and the others an integer. An SNMP exception such as
        // noSuchInstance has neither type, so its column stays unseen and is reported below.
        bool right = is_text_field(f) ? var->type == ASN_OCTET_STR : (var->type == ASN_INTEGER && var->val.integer);
        if (!right)
            continue;
        if (f >= 0)
            store_field(table, record, f, var);
        seen |= 1u << column;
    }
    if (answer)
        snmp_free_pdu(answer);
    // Success needs each requested column. After a return of 1 the record may be partly filled and
    // should not be used.
    for (int i = 0; i < count; ++i)
        if (!(seen & (1u << table->read_order[i]))) {
            show_error("%s, device did not return all parameters", table->reader);
            return 1;
        }
    return 0;
}

int sdh_set_trace(Box *box, const TraceTable *table, const TraceRow *row, const TraceRecord *record)
{
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    // snmp_add_var takes its value as text, hence the conversion. The result is false when the OID
    // could not be built or the variable was refused.
    auto add_int = [&](int field, long value) {
        int len = row_oid(box, row, table->column[field]);
        char text[24];
        snprintf(text, sizeof text, "%ld", value);
        return len && snmp_add_var(request, box->oid, len, 'i', text) == 0;
    };
    auto add_text = [&](int field, const char *value) {
        int len = row_oid(box, row, table->column[field]);
        return len && snmp_add_var(request, box->oid, len, 's', value) == 0;
    };
    const int mode = record->trace_mode;
    // A mode the table does not offer carries no message of its own.
    const int offered = trace_mode_offered(table, mode);
    // The mode goes first and is sent even if the table does not offer it.
    bool ok = add_int(TF_MODE, mode);
    // On the line table, mode 2 is offered and has a limit of 15, so both texts are added. Mode 3
    // has a limit of 62 but is not offered there, so no text follows.
    if (table->texts_always || (offered && trace_text_limit(mode) > 0))
        ok = ok && add_text(TF_EXP_TEXT, record->expected) && add_text(TF_TX_TEXT, record->tx);
    else if (offered && mode == 6 && table->column[TF_EXP_BYTE])
        ok = ok && add_int(TF_EXP_BYTE, record->expected_byte) && add_int(TF_TX_BYTE, record->tx_byte);
    // Labels do not depend on the mode. As in the steps above, && stops adding after the first
    // failure.
    if (table->labels_written)
        ok = ok && add_int(TF_EXP_LABEL, record->expected_label) && add_int(TF_TX_LABEL, record->tx_label);
    // The flag tells request_send_set whether the request was built completely; the request itself
    // is handed over and not freed here.
    return request_send_set(box, request, ok, SETTING, RETRY);
}

int trace_mode_offered(const TraceTable *table, int mode)
{
    // The list ends at its first zero or after seven entries. Mode 0 is therefore reported as not
    // offered.
    for (int i = 0; i < 7 && table->modes[i]; ++i)
        if (table->modes[i] == mode)
            return 1;
    return 0;
}

int get_hde1t1_siglabel(Box *box, int group, int slot, int port, E1T1TraceRecord *record)
{
    TraceRow row = e1t1_trace_row(group, slot, port);
    return sdh_get_trace(box, &e1t1_trace_table, &row, record);
}

int set_hde1t1_siglabel(Box *box, int group, int slot, int port, const E1T1TraceRecord *record)
{
    TraceRow row = e1t1_trace_row(group, slot, port);
    return sdh_set_trace(box, &e1t1_trace_table, &row, record);
}

// Selects the 1.19 prefix in line_overhead_row and ho_overhead_row for cards registered as 252.
static int is_controller(const Card *card) { return card && card->registered == 252; }

int get_line_overhead(Box *box, const Card *card, int port, LineOverheadRecord *record)
{
    TraceRow row = line_overhead_row(is_controller(card), card->slot, port);
    return sdh_get_trace(box, &line_overhead_table, &row, record);
}

int set_line_overhead(Box *box, const Card *card, int port, const LineOverheadRecord *record)
{
    TraceRow row = line_overhead_row(is_controller(card), card->slot, port);
    return sdh_set_trace(box, &line_overhead_table, &row, record);
}

int get_ho_overhead(Box *box, const Card *card, int port, int aug, int au, HoPathOverheadRecord *record)
{
    TraceRow row = ho_overhead_row(is_controller(card), card->slot, port, aug, au);
    return sdh_get_trace(box, &ho_overhead_table, &row, record);
}

int set_ho_overhead(Box *box, const Card *card, int port, int aug, int au, const HoPathOverheadRecord *record)
{
    TraceRow row = ho_overhead_row(is_controller(card), card->slot, port, aug, au);
    return sdh_set_trace(box, &ho_overhead_table, &row, record);
}

// --- Single objects ---------------------------------------------------------------

int get_liu_highz_config(Box *box, int group, int slot, int liu, uint8_t *value)
{
    *value = 1;
    int len = box_oid(box, group, 1, 8, 1, 3, slot, liu);
    int32_t v = 0;
    int size = sizeof v;
    SnmpResult result = my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_INTEGER, &v, &size);
    // Accepts 1 and 2. On a failed read or another number, value keeps the 1 set at the start and
    // the caller gets 1.
    if (result != 0 || (v != 1 && v != 2)) {
        // An out-of-range value reaches the reporter with its success code.
        show_snmp_error(box, result, READING, RETRY);
        return 1;
    }
    *value = (uint8_t)v;
    return 0;
}

int set_liu_highz_config(Box *box, int group, int slot, int liu, uint8_t value)
{
    // Must name the same object as get_liu_highz_config, or a later read would not show what was
    // written here.
    int len = box_oid(box, group, 1, 8, 1, 3, slot, liu);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, value);
    if (result != 0) {
        show_snmp_error(box, result, SETTING, RETRY);
        return 1;
    }
    return 0;
}

int xcu_dcc_index(const SdhConfigFamily *f, int controller, int port)
{
    // Ports of controller 2 follow after the family's offset: with an offset of 16, port 3 becomes
    // 19 there and stays 3 on the other controller.
    return controller == 2 ? port + f->xcu2_dcc_offset : port;
}
