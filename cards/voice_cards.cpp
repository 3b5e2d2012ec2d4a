// The E&M, FXS, FXO and Magneto card modules: card dialogs on the column
// engine (with the E&M two-step write and the n/a groups of FXS/FXO), the
// port dialogs over a port range with their gain texts, the Magneto card
// reader and writer, and the popups.
#include "cards/voice_cards.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "cards/card_framework.h"
#include "cards/card_modules.h"
#include "core/box.h"
#include "core/snmp_access.h"
#include "core/snmp_exchange.h"

// Supplies the dialogs, readers, Magneto writer and popups of four voice card kinds. Gains are
// texts in the device while the other settings are integers, so get_mixed_row and set_mixed_row
// carry both types in one request. On OK, a validate hook checks the gains and leaves their
// normalised texts in run->aux, and the write or apply hook takes them from there, so validation
// has to come first. The E&M, FXS and FXO gain dialogs share their hooks and find their columns
// through voice_kind. Requests are built in box->oid, which must hold the wanted row just before
// each one.
#define COUNT(a) static_cast<int>(sizeof(a) / sizeof(a[0]))

// E&M is the one kind here whose upper limits differ between the two directions, 7.0 and 14.0.
const GainRange em_gain_range = {-16.0, 7.0, -16.0, 14.0};
const GainRange fxs_gain_range = {-21.0, 3.0, -21.0, 3.0};
const GainRange fxo_gain_range = {-21.0, 10.0, -21.0, 10.0};
const GainRange mag_gain_range = {-21.0, 10.0, -21.0, 10.0};

// --- Gains ---------------------------------------------------------------------------------

int gain_text_value(const char *text, double min, double max, double *value)
{
    // The form of the text is judged here, before any parsing; the range is judged at the end.
    // *value is written only when both pass.
    if (check_gain_text(text))
        return 1;
    const char *p = text;
    while (*p == ' ')
        ++p;
    // The sign is taken off by hand because std::from_chars accepts no leading '+', and because
    // the zero put in front must stand before the digits, not before the sign. " -5." becomes
    // "05.0", then 5, then -5.0.
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    // std::from_chars ignores the locale; "5." and ".5" get their zeros.
    std::string digits = std::string("0") + p;
    if (digits.back() == '.')
        digits += '0';
    double v = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (negative && v != 0)  // a lone "-" is 0.0, not -0.0
        v = -v;
    // Both limits are allowed values, and the comparison uses the number before it is rounded for
    // output: with an upper limit of 3.0, 3.0 passes and 3.04 would not.
    if (v < min || v > max)
        return 1;
    *value = v;
    return 0;
}

void format_gain_text(char *out, int size, double value)
{
    // Gives one decimal whatever was typed, so "7" is sent as "7.0". The width of 1 adds no
    // padding.
    snprintf(out, static_cast<size_t>(size), "%-1.1f", value);
    // A decimal comma of a foreign locale never reaches the device.
    for (char *c = out; *c; ++c)
        if (*c == ',')
            *c = '.';
}

// Parses both gains before formatting either, so a bad Rx gain leaves both output buffers
// untouched. Each buffer must hold GAIN_TEXT_SIZE characters. The first bad gain is reported and
// ends the check.
int check_gains(const GainRange *range, const char *tx, const char *rx, char *tx_out, char *rx_out)
{
    double t = 0, r = 0;
    if (gain_text_value(tx, range->tx_min, range->tx_max, &t)) {
        show_message("Tx Gain invalid.  Please correct or cancel.");
        return 1;
    }
    if (gain_text_value(rx, range->rx_min, range->rx_max, &r)) {
        show_message("Rx Gain invalid.  Please correct or cancel.");
        return 1;
    }
    format_gain_text(tx_out, GAIN_TEXT_SIZE, t);
    format_gain_text(rx_out, GAIN_TEXT_SIZE, r);
    return 0;
}

// --- Rows of mixed types ------------------------------------------------------------------------

namespace {

// Names a column and its type. The values themselves lie in separate ints and texts arrays indexed
// by column number, not by position in the list, so those arrays need CARD_COLUMN_VALUES places.
struct MixedColumn {
    int column;
    int text;  // 1: OCTET STRING
};

// One GET of the row's columns (box->oid holds the row, the column at
// column_index); ints[c] or texts[c] receive them. All must answer with
// their column's type.
int get_mixed_row(Box *box, int length, int column_index, const MixedColumn *columns, int count, int32_t *ints,
                  char (*texts)[GAIN_TEXT_SIZE], const char *missing_message)
{
    // A length of 0 means the row's OID could not be built; it is reported like an incomplete
    // answer.
    if (!length) {
        show_error("%s", missing_message);
        return 1;
    }
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    for (int i = 0; i < count; ++i) {
        // Only this one element changes between the variables, so after the loop box->oid still
        // names the row, with the last column in it.
        box->oid[column_index] = static_cast<oid>(columns[i].column);
        snmp_add_null_var(request, box->oid, static_cast<size_t>(length));
    }
    netsnmp_pdu *response = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &response);
    if (result) {
        show_snmp_error(box, result, "reading configuration", "Retry Operation");
        return 1;
    }
    // Bit i is set once columns[i] has arrived with the right type. Four columns need the value 15
    // at the end, so a column that is absent or of another type makes the read fail.
    unsigned answered = 0;
    for (netsnmp_variable_list *var = response ? response->variables : nullptr; var; var = var->next_variable) {
        // Compares the parts before and after the column element and skips the element itself,
        // which still holds the last column requested. A variable of another row is ignored.
        if (var->name_length != static_cast<size_t>(length) ||
            memcmp(var->name, box->oid, sizeof(oid) * static_cast<size_t>(column_index)) != 0 ||
            memcmp(var->name + column_index + 1, box->oid + column_index + 1,
                   sizeof(oid) * static_cast<size_t>(length - column_index - 1)) != 0)
            continue;
        for (int i = 0; i < count; ++i) {
            if (var->name[column_index] != static_cast<oid>(columns[i].column))
                continue;
            int c = columns[i].column;
            if (columns[i].text && var->type == ASN_OCTET_STR) {
                // The string in the response has a length and no promised terminator, so it is cut
                // to GAIN_TEXT_SIZE - 1 and terminated here.
                size_t n = var->val_len < GAIN_TEXT_SIZE - 1 ? var->val_len : GAIN_TEXT_SIZE - 1;
                memcpy(texts[c], var->val.string, n);
                texts[c][n] = 0;
                answered |= 1u << i;
            } else if (!columns[i].text && var->type == ASN_INTEGER && var->val.integer) {
                ints[c] = static_cast<int32_t>(*var->val.integer);
                answered |= 1u << i;
            }
        }
    }
    // The values have been copied out by now, so the response can go before the completeness
    // check.
    if (response)
        snmp_free_pdu(response);
    // A missing response ends here too, since the loop then left no bit set.
    if (answered != (1u << count) - 1) {
        show_error("%s", missing_message);
        return 1;
    }
    return 0;
}

// One SET of the columns in the order given.
int set_mixed_row(Box *box, int length, int column_index, const MixedColumn *columns, int count, const int32_t *ints,
                  const char (*texts)[GAIN_TEXT_SIZE])
{
    // A row that could not be addressed is a failure; an empty column list has nothing to send and
    // counts as done.
    if (!length || count == 0)
        return length ? 0 : 1;
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    for (int i = 0; i < count; ++i) {
        int c = columns[i].column;
        box->oid[column_index] = static_cast<oid>(c);
        // snmp_add_var takes each value as text plus a type letter, so integers are printed first.
        // The longest, -2147483648, needs 12 bytes with its terminator.
        char text[16];
        if (columns[i].text)
            snprintf(text, sizeof text, "%s", texts[c]);
        else
            snprintf(text, sizeof text, "%d", ints[c]);
        if (snmp_add_var(request, box->oid, static_cast<size_t>(length), columns[i].text ? 's' : 'i', text)) {
            // The request has not been handed to snmp_request yet, so it is freed here. After that
            // call this function no longer frees it.
            snmp_free_pdu(request);
            show_snmp_error(box, SNMP_RESULT_BAD_TYPE, "setting configuration", "Retry Operation");
            return 1;
        }
    }
    netsnmp_pdu *response = nullptr;
    // The columns travel together in one SET, so a single result covers the whole row.
    SnmpResult result = snmp_request(box->set_session, request, &response);
    if (result) {
        show_snmp_error(box, result, "setting configuration", "Retry Operation");
        return 1;
    }
    if (response)
        snmp_free_pdu(response);
    return 0;
}

// --- Tables --------------------------------------------------------------------------------------

const CardTable em_card_table = {12, 1, {5}, 1, INDEX_CARD_SLOT, {}, 0, 0};
// INDEX_ENTRY_PORT rows are addressed by slot and port, INDEX_CARD_SLOT rows by slot alone;
// table_row_oid picks the index count from this rule.
const CardTable em_port_table = {12, 1, {6}, 1, INDEX_ENTRY_PORT, {}, 0, 0};
const CardTable fxs_card_table = {13, 1, {1}, 1, INDEX_CARD_SLOT, {}, 0, 0};
const CardTable fxs_port_table = {13, 1, {3}, 1, INDEX_ENTRY_PORT, {}, 0, 0};
const CardTable fxo_card_table = {16, 1, {1}, 1, INDEX_CARD_SLOT, {}, 0, 0};
const CardTable fxo_port_table = {16, 1, {3}, 1, INDEX_ENTRY_PORT, {}, 0, 0};
const CardTable mag_card_table = {17, 1, {1}, 1, INDEX_CARD_SLOT, {}, 0, 0};
const CardTable mag_port_table = {17, 1, {3}, 1, INDEX_ENTRY_PORT, {}, 0, 0};

// The row of a table given its indexes, in box->oid.
int table_row_oid(Box *box, const CardTable *table, int slot, int port, int *column_index)
{
    unsigned long index[2] = {static_cast<unsigned long>(slot), static_cast<unsigned long>(port)};
    // For a card table just the slot is passed on, which is why the Magneto functions can give 0
    // as the port.
    return card_table_oid(box, table, index, table->index_rule == INDEX_ENTRY_PORT ? 2 : 1, column_index);
}

#define R(c, v) {card_radio_id(c, v), v, nullptr}
const BindingChoice em_line[] = {R(3, 1), R(3, 2)};
const BindingChoice em_impedance[] = {R(4, 1), R(4, 2)};
const BindingChoice em_law[] = {R(7, 1), R(7, 2)};
const BindingChoice em_signaling[] = {{0, 1, "Tx only"}, {0, 2, "Type-1"}, {0, 3, "Type-2"},
                                      {0, 4, "Type-3"},  {0, 5, "Type-4"}, {0, 6, "Type-5"}};
// There is no text for 3. With the empty fallback in em_card_bindings such a side shows as
// nothing, while 4 shows "err".
const BindingChoice em_side[] = {{0, 1, "A"}, {0, 2, "B"}, {0, 4, "err"}};
const BindingChoice em_trunk[] = {{0, 1, "off hook"}, {0, 2, "on hook"}, {0, 3, "n/a"}};
const ColumnBinding em_card_bindings[] = {
    {BIND_RADIO, 3, 0, em_line, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 4, 0, em_impedance, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_LIST, 5, IDC_EM_SIGNALING, em_signaling, 6, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 7, 0, em_law, 2, 0, 0, 0, 0, nullptr, nullptr},
    // Unknown values show an empty text.
    {BIND_DISPLAY, 2, card_text_id(2), em_side, 3, 0, 0, 0, 0, nullptr, ""},
    {BIND_DISPLAY, 9, card_text_id(9), em_trunk, 3, 0, 0, 0, 0, nullptr, ""},
};

// The impedance can be chosen only with the first line button, 2-Wire. With 4-Wire both impedance
// buttons are disabled, so em_card_command has to move the choice itself.
void em_card_controls(ColumnDialogRun *, const DialogView *view)
{
    int two_wire = view->get_check(view->handle, card_radio_id(3, 1));
    view->enable(view->handle, card_radio_id(4, 1), two_wire);
    view->enable(view->handle, card_radio_id(4, 2), two_wire);
}

void em_card_command(ColumnDialogRun *, const DialogView *view, int ctrl, int)
{
    // Choosing 4-Wire while 900 ohm is checked switches to the other impedance, so the dialog does
    // not hold the pair the device refuses. The old button is cleared explicitly along with
    // checking the new one.
    if (ctrl == card_radio_id(3, 2) && view->get_check(view->handle, card_radio_id(4, 1))) {
        view->set_check(view->handle, card_radio_id(4, 1), 0);
        view->set_check(view->handle, card_radio_id(4, 2), 1);
    }
}

// The device refuses 4-Wire with 900 ohm: the impedance goes first when the
// line becomes 4-Wire, the line first when the impedance becomes 900 ohm.
void em_card_write(ColumnDialogRun *run, const int32_t *new_values)
{
    // Reads the card again instead of using run->values, because the order of the writes depends
    // on what the device holds now. If the read fails nothing is written.
    int32_t device[CARD_COLUMN_VALUES] = {};
    if (column_dialog_read(run, 0, device))
        return;
    int first = 0;
    // From 2-Wire with 900 ohm to 4-Wire, device[4] is 1 and new_values[3] is 2, so column 4 goes
    // first. From 4-Wire to 2-Wire with 900 ohm, device[3] is 2 and new_values[4] is 1, so column
    // 3 goes first. Otherwise first stays 0 and one write is enough.
    if (new_values[3] == 2 && device[4] == 1)
        first = 4;
    else if (new_values[4] == 1 && device[3] == 2)
        first = 3;
    if (first) {
        int column_index = 0;
        int length = column_dialog_oid(run, 0, &column_index);
        if (!length)
            return;
        run->box->oid[column_index] = static_cast<oid>(first);
        // This SET must succeed before the rest is sent; if it fails, the other columns are not
        // written.
        SnmpResult result = my_snmp_set_int(run->box->set_session, run->box->oid, length, new_values[first]);
        if (result) {
            show_snmp_error(run->box, result, "setting configuration", "Retry Operation");
            return;
        }
    }
    // device was read before the separate SET, so it still holds the old value of the column sent
    // first.
    column_dialog_write(run, 0, new_values, device);
}

int em_card_ok(ColumnDialogRun *run, const DialogView *view)
{
    // Puts em_card_write in place of a plain column write, which could send line and impedance in
    // the refused order.
    return take_and_write(run, view, em_card_write);
}

// FXS and FXO share the pairs for columns 2, 3, 8 and 9. Columns 6 and 7 mean different things on
// the two cards and have lists of their own.
const BindingChoice law_pair[] = {R(2, 1), R(2, 2)};
const BindingChoice impedance_pair[] = {R(3, 1), R(3, 2)};
const BindingChoice fxs_cadence[] = {R(6, 1), R(6, 2)};
const BindingChoice fxs_ring[] = {R(7, 1), R(7, 2), R(7, 3), R(7, 4)};
const BindingChoice col8_pair[] = {R(8, 1), R(8, 2)};
const BindingChoice col9_pair[] = {R(9, 1), R(9, 2)};
const BindingChoice col10_pair[] = {R(10, 1), R(10, 2)};
const BindingChoice fxo_trunk[] = {R(6, 1), R(6, 2)};
const BindingChoice fxo_polarity[] = {R(7, 1), R(7, 2)};

const ColumnBinding fxs_card_bindings[] = {
    {BIND_RADIO, 2, 0, law_pair, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 3, 0, impedance_pair, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 6, 0, fxs_cadence, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 7, 0, fxs_ring, 4, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 8, 0, col8_pair, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 9, 0, col9_pair, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 10, 0, col10_pair, 2, 0, 0, 0, 0, nullptr, nullptr},
};
const ColumnBinding fxo_card_bindings[] = {
    {BIND_RADIO, 2, 0, law_pair, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 3, 0, impedance_pair, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 6, 0, fxo_trunk, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 7, 0, fxo_polarity, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 8, 0, col8_pair, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 9, 0, col9_pair, 2, 0, 0, 0, 0, nullptr, nullptr},
};

// A pair whose value read matches neither button (3, not available, or any
// other) stays disabled and unchecked, so its column keeps the value read and
// is never written.
void disable_not_available(ColumnDialogRun *run, const DialogView *view, const int *columns, int count)
{
    for (int i = 0; i < count; ++i) {
        int c = columns[i];
        // Tests the value as read, not the buttons, so the result does not depend on what the user
        // has clicked.
        int available = run->values[c] == 1 || run->values[c] == 2;
        view->enable(view->handle, card_radio_id(c, 1), available);
        view->enable(view->handle, card_radio_id(c, 2), available);
    }
}

void fxs_card_controls(ColumnDialogRun *run, const DialogView *view)
{
    // These are the FXS pairs that may be missing; FXO has no column 10, so its list below is
    // shorter.
    static const int columns[] = {8, 9, 10};
    disable_not_available(run, view, columns, 3);
}

void fxo_card_controls(ColumnDialogRun *run, const DialogView *view)
{
    static const int columns[] = {8, 9};
    disable_not_available(run, view, columns, 2);
}

// --- Magneto card ----------------------------------------------------------------------------------

const BindingChoice mag_law[] = {R(3, 1), R(3, 2)};
const BindingChoice mag_impedance[] = {R(4, 1), R(4, 2)};
const BindingChoice mag_cadence[] = {R(7, 1), R(7, 2)};
// The values start at 2, so 1 shows as "unknown" like any other value outside 2 to 4. The ring
// mode is shown but not written.
const BindingChoice mag_ring_mode[] = {{0, 2, "Ring Across L1 and L2"},
                                       {0, 3, "Ring Across L1 and Gnd"},
                                       {0, 4, "Ring Across (L1 & L2) and (L1 & Gnd)"}};
const ColumnBinding mag_card_bindings[] = {
    {BIND_RADIO, 3, 0, mag_law, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 4, 0, mag_impedance, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_RADIO, 7, 0, mag_cadence, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_DISPLAY, 2, card_text_id(2), mag_ring_mode, 3, 0, 0, 0, 0, nullptr, "unknown"},
};

// Copies at most GAIN_TEXT_SIZE - 1 characters and terminates the result. The source may fill its
// whole buffer without a terminator, since strnlen stops at the limit.
void copy_gain(char *out, const char *text)
{
    size_t n = strnlen(text, GAIN_TEXT_SIZE - 1);
    memcpy(out, text, n);
    out[n] = 0;
}

// aux holds the checked gain texts between the check and the write.
char *aux_gain(ColumnDialogRun *run, int which)
{
    static_assert(sizeof(ColumnDialogRun::aux) >= 4 * GAIN_TEXT_SIZE, "room for two gains");
    // Each gain gets 2 * GAIN_TEXT_SIZE bytes: which 0 starts at byte 0, which 1 at 2 *
    // GAIN_TEXT_SIZE, and together they fill the room asserted above. Any other use of aux in
    // these dialogs would overwrite the gains.
    return reinterpret_cast<char *>(run->aux) + 2 * GAIN_TEXT_SIZE * which;
}

int take_gains(ColumnDialogRun *run, const DialogView *view, const GainRange *range, int tx_ctrl, int rx_ctrl)
{
    // The raw buffers are larger than a gain text because the user may type spaces or extra
    // digits. What reaches aux is the normalised text, and only when both gains pass.
    char tx[64], rx[64];
    dialog_text(view, tx_ctrl, tx, sizeof tx);
    dialog_text(view, rx_ctrl, rx, sizeof rx);
    return check_gains(range, tx, rx, aux_gain(run, 0), aux_gain(run, 1));
}

// Replaces the engine's integer read, as columns 5 and 6 of this row are texts. Without a card, or
// when the read fails, it returns 1 and shows nothing.
int mag_card_open(ColumnDialogRun *run, const DialogView *view)
{
    MagCardConfig config = {};
    if (!run->card || get_mag_all_config(run->box, run->card->slot, &config))
        return 1;
    run->values[2] = config.ring_mode;
    run->values[3] = config.law;
    run->values[4] = config.impedance;
    run->values[7] = config.plar_cadence;
    // The values must be in place before this call, which shows them through the bindings. The
    // gains have no binding and are put into their edit fields separately.
    column_dialog_show(run, view);
    view->set_text(view->handle, card_text_id(5), config.tx_gain);
    view->set_text(view->handle, card_text_id(6), config.rx_gain);
    return 0;
}

int mag_card_validate(ColumnDialogRun *run, const DialogView *view, int32_t *)
{
    // The new values are not touched here; the checked gains go to aux, where mag_card_write picks
    // them up.
    return take_gains(run, view, &mag_gain_range, card_text_id(5), card_text_id(6));
}

// Relies on mag_card_validate having filled aux. The ring mode is copied for completeness of the
// struct, but set_mag_all_config does not send it.
void mag_card_write(ColumnDialogRun *run, const int32_t *new_values)
{
    MagCardConfig config = {};
    config.ring_mode = static_cast<uint8_t>(new_values[2]);
    config.law = static_cast<uint8_t>(new_values[3]);
    config.impedance = static_cast<uint8_t>(new_values[4]);
    config.plar_cadence = static_cast<uint8_t>(new_values[7]);
    copy_gain(config.tx_gain, aux_gain(run, 0));
    copy_gain(config.rx_gain, aux_gain(run, 1));
    // The five writable columns go out together without a comparison with the device's present
    // values.
    set_mag_all_config(run->box, run->card->slot, &config);
}

int mag_card_ok(ColumnDialogRun *run, const DialogView *view)
{
    return take_and_write(run, view, mag_card_write);
}

// --- Port dialogs --------------------------------------------------------------------------------------

const RangeSpec voice_range_plain = {RANGE_PORT, IDC_VOICE_FROM, IDC_VOICE_THROUGH, nullptr, nullptr, nullptr};

// The values are indexes into voice_ports, so the two must keep the same order.
enum VoiceKind { VOICE_EM = 0, VOICE_FXS = 1, VOICE_FXO = 2 };

// What the shared hooks need to know about a kind: its table, its limits, where its columns lie
// and how to read a port. FXO has its gains in columns 5 and 6, the other two in 4 and 5.
struct VoicePortLayout {
    const CardTable *table;
    const GainRange *gains;
    int tx_column, rx_column;
    int int_column;        // 0: none
    int (*reader)(Box *box, int slot, int port, VoicePortConfig *out);
};

const VoicePortLayout voice_ports[] = {
    {&em_port_table, &em_gain_range, 4, 5, 0, get_em_port_config},
    {&fxs_port_table, &fxs_gain_range, 4, 5, 3, get_fxs_port_config},
    {&fxo_port_table, &fxo_gain_range, 5, 6, 3, get_fxo_port_config},
};

int voice_kind(const ColumnDialogRun *run)
{
    // Any template other than the E&M and FXS ones counts as FXO, so a further dialog using these
    // hooks needs its own case here.
    return run->dialog->template_id == IDD_EM_GAIN ? VOICE_EM : run->dialog->template_id == IDD_FXS_GAIN ? VOICE_FXS
                                                                                                          : VOICE_FXO;
}

const BindingChoice plar_pair[] = {R(3, 1), R(3, 2)};
// The only gain dialog with a binding. E&M has nothing but texts, and the FXO level list is filled
// by voice_port_open.
const ColumnBinding fxs_gain_bindings[] = {{BIND_RADIO, 3, 0, plar_pair, 2, 0, 0, 0, 0, nullptr, nullptr}};

// The FXO level list: 19..47 dB, or the single "N/A" when the level is 0.
BindingChoice fxo_levels[29];
const BindingChoice fxo_no_level[] = {{0, 0, "N/A"}};
char fxo_level_texts[29][8];
const BindingChoice *fxo_level_choices()
{
    // Index i stands for level 19 + i: "-19dB" at 0 and "-47dB" at 28. Items and texts live at
    // namespace scope because each item points to its text, which must outlast this call. A
    // repeated call writes the same content again.
    for (int i = 0; i < 29; ++i) {
        snprintf(fxo_level_texts[i], sizeof fxo_level_texts[i], "-%ddB", 19 + i);
        fxo_levels[i] = {0, 19 + i, fxo_level_texts[i]};
    }
    return fxo_levels;
}

int voice_port_open(ColumnDialogRun *run, const DialogView *view)
{
    const VoicePortLayout *layout = &voice_ports[voice_kind(run)];
    VoicePortConfig config = {};
    // Without an entry, or when the port cannot be read, the dialog gets 1 and nothing is shown.
    if (!run->entry || layout->reader(run->box, run->entry->slot, run->entry->port, &config))
        return 1;
    // E&M has no integer column, so its values stay untouched. For FXS and FXO the value read is
    // kept, and for FXO validate and apply later ask it whether the port has a level at all.
    if (layout->int_column)
        run->values[layout->int_column] = config.plar_or_level;
    // Column 4 is an integer only on FXO; on the other kinds it is the Tx gain text, so its place
    // in values is left alone.
    run->values[4] = voice_kind(run) == VOICE_FXO ? config.detected : run->values[4];
    column_dialog_show(run, view);
    view->set_text(view->handle, IDC_VOICE_TX_GAIN, config.tx_gain);
    view->set_text(view->handle, IDC_VOICE_RX_GAIN, config.rx_gain);
    if (voice_kind(run) == VOICE_FXO) {
        int32_t level = config.plar_or_level;
        if (level) {
            const BindingChoice *levels = fxo_level_choices();
            view->fill_list(view->handle, IDC_FXO_LEVEL, levels, 29);
            // Level 25 selects index 6. A level outside 19 to 47 selects nothing, and
            // voice_port_validate then leaves column 3 as it was.
            view->set_list_index(view->handle, IDC_FXO_LEVEL, level >= 19 && level <= 47 ? level - 19 : -1);
        } else {
            view->fill_list(view->handle, IDC_FXO_LEVEL, fxo_no_level, 1);
            view->set_list_index(view->handle, IDC_FXO_LEVEL, 0);
        }
        // A port without a level shows "N/A" and the list cannot be opened.
        view->enable(view->handle, IDC_FXO_LEVEL, level != 0);
        char text[16] = "N/A";
        // A detected level of 0 means there is none; others are shown with a minus sign, so 25
        // reads "-25dB".
        if (config.detected)
            snprintf(text, sizeof text, "-%ddB", config.detected);
        view->set_text(view->handle, IDC_FXO_DETECTED, text);
    }
    return 0;
}

int voice_port_validate(ColumnDialogRun *run, const DialogView *view, int32_t *new_values)
{
    const VoicePortLayout *layout = &voice_ports[voice_kind(run)];
    // Has to run for every kind, as it also stores the gain texts that voice_port_apply sends.
    if (take_gains(run, view, layout->gains, IDC_VOICE_TX_GAIN, IDC_VOICE_RX_GAIN))
        return 1;
    // Without a level the list holds the single "N/A" at index 0, which would be taken for level
    // 19 if values[3] were not tested first.
    if (voice_kind(run) == VOICE_FXO && run->values[3]) {
        int i = view->get_list_index(view->handle, IDC_FXO_LEVEL);
        if (i >= 0 && i < 29)
            new_values[3] = 19 + i;
    }
    return 0;
}

// Every port of the range gets its settings without being read first. FXO
// sends the level to every port when the clicked port has one, so a port of
// the range without a level refuses it and ends the range.
int voice_port_apply(ColumnDialogRun *run, int unit, const int32_t *new_values)
{
    const VoicePortLayout *layout = &voice_ports[voice_kind(run)];
    int column_index = 0;
    // Puts the row of this unit of the range into box->oid, where set_mixed_row expects it.
    int length = column_dialog_oid(run, unit, &column_index);
    if (!length)
        return 1;
    MixedColumn columns[3];
    int count = 0;
    // FXS sends its integer column each time, FXO only if the clicked port had a level, E&M never.
    // That makes two or three columns, which is what the array holds.
    if (layout->int_column && (voice_kind(run) != VOICE_FXO || run->values[3] != 0))
        columns[count++] = {layout->int_column, 0};
    columns[count++] = {layout->tx_column, 1};
    columns[count++] = {layout->rx_column, 1};
    char texts[CARD_COLUMN_VALUES][GAIN_TEXT_SIZE] = {};
    // The texts are placed by column number, since set_mixed_row looks them up that way. Every
    // unit gets the same pair from aux.
    copy_gain(texts[layout->tx_column], aux_gain(run, 0));
    copy_gain(texts[layout->rx_column], aux_gain(run, 1));
    return set_mixed_row(run->box, length, column_index, columns, count, new_values, texts);
}

// The gain dialogs write through voice_port_apply; the Magneto port dialog uses voice_range_plain,
// which has no apply hook, because its single column is an integer.
const RangeSpec voice_range = {RANGE_PORT, IDC_VOICE_FROM, IDC_VOICE_THROUGH, nullptr, nullptr, voice_port_apply};

const BindingChoice mag_plar[] = {R(3, 1), R(3, 2)};
const ColumnBinding mag_port_bindings[] = {{BIND_RADIO, 3, 0, mag_plar, 2, 0, 0, 0, 0, nullptr, nullptr}};
#undef R

// Reads one port row into a VoicePortConfig. The column list must end with the Tx and then the Rx
// gain, because the two are found by counting back from its end. On failure *out is not changed.
int port_reader(Box *box, const CardTable *table, int slot, int port, const MixedColumn *columns, int count,
                VoicePortConfig *out, const char *message)
{
    int column_index = 0;
    int length = table_row_oid(box, table, slot, port, &column_index);
    int32_t ints[CARD_COLUMN_VALUES] = {};
    char texts[CARD_COLUMN_VALUES][GAIN_TEXT_SIZE] = {};
    if (get_mixed_row(box, length, column_index, columns, count, ints, texts, message))
        return 1;
    // Columns that were not requested stay 0 from the initialisation: E&M gets 0 in both fields,
    // FXS gets 0 for detected.
    out->plar_or_level = ints[3];
    out->detected = ints[4];
    int tx = columns[count - 2].column, rx = columns[count - 1].column;
    memcpy(out->tx_gain, texts[tx], GAIN_TEXT_SIZE);
    memcpy(out->rx_gain, texts[rx], GAIN_TEXT_SIZE);
    return 0;
}

}  // namespace

// --- Readers and writer ------------------------------------------------------------------------------

int get_em_port_config(Box *box, int slot, int port, VoicePortConfig *out)
{
    static const MixedColumn columns[] = {{4, 1}, {5, 1}};
    return port_reader(box, &em_port_table, slot, port, columns, 2, out,
                       "get_em_port_config(), device did not return all parameters");
}

int get_fxs_port_config(Box *box, int slot, int port, VoicePortConfig *out)
{
    static const MixedColumn columns[] = {{3, 0}, {4, 1}, {5, 1}};
    return port_reader(box, &fxs_port_table, slot, port, columns, 3, out,
                       "get_fxs_port_config(), device did not return all parameters");
}

int get_fxo_port_config(Box *box, int slot, int port, VoicePortConfig *out)
{
    // Column 4 is the detected level here, which moves the gains to 5 and 6.
    static const MixedColumn columns[] = {{3, 0}, {4, 0}, {5, 1}, {6, 1}};
    return port_reader(box, &fxo_port_table, slot, port, columns, 4, out,
                       "get_fxo_port_config(), device did not return all parameters");
}

// Leaves out column 2, the ring mode, which get_mag_all_config reads but the dialog does not let
// the user change.
static const MixedColumn mag_written[] = {{3, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 0}};

int get_mag_all_config(Box *box, int slot, MagCardConfig *out)
{
    static const MixedColumn columns[] = {{2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 0}};
    int column_index = 0;
    int length = table_row_oid(box, &mag_card_table, slot, 0, &column_index);
    int32_t ints[CARD_COLUMN_VALUES] = {};
    char texts[CARD_COLUMN_VALUES][GAIN_TEXT_SIZE] = {};
    // Columns 2 to 7 must all arrive; otherwise *out keeps its former content.
    if (get_mixed_row(box, length, column_index, columns, COUNT(columns), ints, texts,
                      "get_mag_all_config(), device did not return all parameters"))
        return 1;
    out->ring_mode = static_cast<uint8_t>(ints[2]);
    out->law = static_cast<uint8_t>(ints[3]);
    out->impedance = static_cast<uint8_t>(ints[4]);
    out->plar_cadence = static_cast<uint8_t>(ints[7]);
    memcpy(out->tx_gain, texts[5], GAIN_TEXT_SIZE);
    memcpy(out->rx_gain, texts[6], GAIN_TEXT_SIZE);
    return 0;
}

int set_mag_all_config(Box *box, int slot, const MagCardConfig *config)
{
    int column_index = 0;
    int length = table_row_oid(box, &mag_card_table, slot, 0, &column_index);
    int32_t ints[CARD_COLUMN_VALUES] = {};
    char texts[CARD_COLUMN_VALUES][GAIN_TEXT_SIZE] = {};
    ints[3] = config->law;
    ints[4] = config->impedance;
    ints[7] = config->plar_cadence;
    memcpy(texts[5], config->tx_gain, GAIN_TEXT_SIZE);
    memcpy(texts[6], config->rx_gain, GAIN_TEXT_SIZE);
    // set_mixed_row prints these as C strings, so a config whose gains fill their arrays without a
    // terminator must be cut here.
    texts[5][GAIN_TEXT_SIZE - 1] = texts[6][GAIN_TEXT_SIZE - 1] = 0;
    return set_mixed_row(box, length, column_index, mag_written, COUNT(mag_written), ints, texts);
}

// --- The dialogs ----------------------------------------------------------------------------------------

const ColumnDialog em_card_dialog = {
    IDD_EM_CARD, "E&M", CONTEXT_CARD, em_card_table, column_bit(2) | column_range(3, 5) | column_range(7, 9),
    column_range(3, 5) | column_bit(7), "E&M Card", em_card_bindings, COUNT(em_card_bindings), nullptr, nullptr,
    em_card_controls, nullptr, nullptr, nullptr, em_card_ok, em_card_command,
};

// Columns 4 and 5 are left out of both sets and have no binding, so this dialog neither shows nor
// changes them.
const ColumnDialog fxs_card_dialog = {
    IDD_FXS_CARD, "FXS", CONTEXT_CARD, fxs_card_table, column_range(2, 3) | column_range(6, 10),
    column_range(2, 3) | column_range(6, 10), "FXS Card", fxs_card_bindings, COUNT(fxs_card_bindings), nullptr,
    nullptr, fxs_card_controls, nullptr, nullptr, nullptr, nullptr, nullptr,
};

const ColumnDialog fxo_card_dialog = {
    IDD_FXO_CARD, "FXO", CONTEXT_CARD, fxo_card_table, column_range(2, 3) | column_range(6, 9),
    column_range(2, 3) | column_range(6, 9), "FXO Card", fxo_card_bindings, COUNT(fxo_card_bindings), nullptr,
    nullptr, fxo_card_controls, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// The first column set includes the ring mode, the second does not. The open, validate and OK
// hooks belong together: each handles the gain texts at its stage.
const ColumnDialog mag_card_dialog = {
    IDD_MAG_CARD, "Magneto", CONTEXT_CARD, mag_card_table, column_range(2, 7), column_range(3, 7), "Mag Card",
    mag_card_bindings, COUNT(mag_card_bindings), mag_card_validate, nullptr, nullptr, nullptr, nullptr,
    mag_card_open, mag_card_ok, nullptr,
};

// Has no bindings, since both columns are texts that the hooks move between the row and the edit
// fields.
const ColumnDialog em_gain_dialog = {
    IDD_EM_GAIN, "E&M Gain", CONTEXT_PORT, em_port_table, column_range(4, 5), column_range(4, 5), "E&M Card",
    nullptr, 0, voice_port_validate, nullptr, nullptr, &voice_range, nullptr, voice_port_open, nullptr, nullptr,
};

const ColumnDialog fxs_gain_dialog = {
    IDD_FXS_GAIN, "FXS Gain", CONTEXT_PORT, fxs_port_table, column_range(3, 5), column_range(3, 5), "FXS Card",
    fxs_gain_bindings, COUNT(fxs_gain_bindings), voice_port_validate, nullptr, nullptr, &voice_range, nullptr,
    voice_port_open, nullptr, nullptr,
};

// Column 4 is in the first set but not in the second: the detected level is shown and never sent.
const ColumnDialog fxo_gain_dialog = {
    IDD_FXO_GAIN, "FXO Gain", CONTEXT_PORT, fxo_port_table, column_range(3, 6), column_bit(3) | column_range(5, 6),
    "FXO Card", nullptr, 0, voice_port_validate, nullptr, nullptr, &voice_range, nullptr, voice_port_open, nullptr,
    nullptr,
};

// Each port of the range is read and written only when its PLAR differs.
const ColumnDialog mag_port_dialog = {
    IDD_MAG_PORT, "Magneto", CONTEXT_PORT, mag_port_table, column_bit(3), column_bit(3), "Mag Card",
    mag_port_bindings, COUNT(mag_port_bindings), nullptr, nullptr, nullptr, &voice_range_plain, nullptr, nullptr,
    nullptr, nullptr,
};

// --- Popups ------------------------------------------------------------------------------------------------

int em_card_popup(UiWindow owner, Card *card, int x, int y)
{
    static const PopupItem items[] = {{"E&M", POPUP_COLUMN_DIALOG, &em_card_dialog, 0, nullptr}};
    return run_card_popup(current_box, owner, card, x, y, items, 1);
}

int fxs_card_popup(UiWindow owner, Card *card, int x, int y)
{
    static const PopupItem items[] = {
        {"Edit FXS Card Configuration", POPUP_COLUMN_DIALOG, &fxs_card_dialog, 0, nullptr},
        {"Edit FXS Card Signaling", POPUP_COLUMN_DIALOG, &fxs_signaling_dialog, 0, nullptr},
    };
    // The last argument is the number of items and has to follow the array when an item is added.
    return run_card_popup(current_box, owner, card, x, y, items, 2);
}

int fxo_card_popup(UiWindow owner, Card *card, int x, int y)
{
    static const PopupItem items[] = {
        {"Edit FXO Card Configuration", POPUP_COLUMN_DIALOG, &fxo_card_dialog, 0, nullptr},
        {"Edit FXO Card Signaling", POPUP_COLUMN_DIALOG, &fxo_signaling_dialog, 0, nullptr},
    };
    return run_card_popup(current_box, owner, card, x, y, items, 2);
}

int mag_card_popup(UiWindow owner, Card *card, int x, int y)
{
    static const PopupItem items[] = {
        {"Edit Magneto Card Configuration", POPUP_COLUMN_DIALOG, &mag_card_dialog, 0, nullptr},
        {"Edit Magneto Signaling", POPUP_COLUMN_DIALOG, &mag_signaling_dialog, 0, nullptr},
    };
    return run_card_popup(current_box, owner, card, x, y, items, 2);
}

static int voice_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y, const char *text,
                            const ColumnDialog *dialog)
{
    // Built on each call because text and dialog come from the caller, unlike the static arrays of
    // the card popups; it exists only until this function returns.
    const PopupItem items[] = {
        {text, POPUP_COLUMN_DIALOG, dialog, 0, nullptr},
        {"Edit Endpoint Information", POPUP_ENDPOINT_INFO, nullptr, 0, nullptr},
    };
    return run_port_popup(current_box, owner, entry, title, x, y, items, 2);
}

int em_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    // In Windows menu text a single ampersand marks the shortcut letter, so it is doubled to
    // appear as one.
    return voice_port_popup(owner, entry, title, x, y, "Edit E&&M Port Configuration", &em_gain_dialog);
}

int fxs_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    return voice_port_popup(owner, entry, title, x, y, "Edit FXS Port Configuration", &fxs_gain_dialog);
}

int fxo_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    return voice_port_popup(owner, entry, title, x, y, "Edit FXO Port Configuration", &fxo_gain_dialog);
}

int mag_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y)
{
    return voice_port_popup(owner, entry, title, x, y, "Edit Mag Port Configuration", &mag_port_dialog);
}
