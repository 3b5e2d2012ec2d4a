// The device operations of the SDH families, driven by their SdhFamily
// description: card scan with the controller pseudo cards, Get Controllers,
// the cross-connect command groups and their result handling, the single
// writes, file transfer start and poll, the information texts, the silent
// state queries and the SSH switch.
#include "backends/sdh/sdh.h"

#include "backends/am3440/am3440_request.h"
#include "backends/am3440/answer_check.h"

#include <cstdio>
#include <cstring>

#include "core/box.h"
#include "core/box_io.h"
#include "core/clock.h"
#include "core/models.h"
#include "core/snmp_access.h"

namespace {
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";
const char RETRY[] = "Retry Operation";
const char TRANSFER[] = "performing file transfer";
const char NO_RESPONSE[] = "no response";

const int SCAN_SLOTS = 8;
const int SCAN_COLUMNS = 4;
const int XCU_AFTER_SLOT = 4;
// Longest text of the mismatch list; the buffer in sdh_rescan_cards has one byte more for the
// terminator.
const size_t MISMATCH_LIST_MAX = 79;
// Number of fixed variables that sdh_get_controllers asks for before the family's own words, here
// and in the extended form below. Adding a fixed variable means changing these counts as well.
const int CONTROLLER_VARS = 6;
const int CONTROLLER_VARS_EXTENDED = 8;
// The Winsock value of AF_INET6, spelled out because other platforms give that name another
// number.
const uint32_t AF_INET6_WINSOCK = 23;
const long EXECUTE = 2;
const long RESULT_DONE = 1;
// Switch objects use 2 for on; sdh_set_switch writes 1 for off.
const long SWITCH_ON = 2;
const int32_t CARD_WORKING = 1;
const int32_t CARD_TYPE_MISMATCH = 2;
const int32_t IN_SYNC = 2;

template <typename... Parts> SnmpResult read_int(Box *box, int32_t *value, Parts... parts)
{
    return box_read_int(box, value, parts...);
}
template <typename... Parts> int read_text(Box *box, char *buffer, int capacity, Parts... parts)
{
    return box_read_text(box, show_snmp_error, READING, RESCAN, buffer, capacity, parts...);
}
template <typename... Parts>
int write_int(Box *box, long value, const char *action, const char *advice, Parts... parts)
{
    return box_write_int(box, show_snmp_error, value, action, advice, parts...);
}

const char *model_name(const Box *box) { return box->model ? box->model->name : ""; }

SdhSuffix suffix(std::initializer_list<uint16_t> ids)
{
    SdhSuffix s = {};
    for (uint16_t id : ids)
        s.id[s.len++] = id;
    return s;
}

// The OID is left in box->oid and only its length is returned. The next OID built overwrites it,
// so the helpers below use it at once. The cast lets callers pass mixed integer types, which the
// initializer list would otherwise reject as narrowing.
template <typename... Tail> int object_oid(Box *box, const SdhSuffix &o, Tail... tail)
{
    return sdh_object_oid(box, o, {(unsigned long)tail...});
}
template <typename... Tail> bool add_null(Box *box, netsnmp_pdu *pdu, const SdhSuffix &o, Tail... tail)
{
    int len = object_oid(box, o, tail...);
    return len > 0 && snmp_add_null_var(pdu, box->oid, len) != nullptr;
}
template <typename... Tail>
bool add_text(Box *box, netsnmp_pdu *pdu, char type, const char *value, const SdhSuffix &o, Tail... tail)
{
    int len = object_oid(box, o, tail...);
    return len > 0 && snmp_add_var(pdu, box->oid, len, type, value) == 0;
}
// Sends the number as decimal text. A 64-bit long needs at most 20 characters and the terminator,
// so 24 bytes are enough.
template <typename... Tail> bool add_int(Box *box, netsnmp_pdu *pdu, long value, const SdhSuffix &o, Tail... tail)
{
    char text[24];
    snprintf(text, sizeof text, "%ld", value);
    return add_text(box, pdu, 'i', text, o, tail...);
}
// Returns the raw result and shows nothing, which lets the state queries stay silent while other
// callers report in their own way.
template <typename... Tail> SnmpResult read_object_int(Box *box, int32_t *value, const SdhSuffix &o, Tail... tail)
{
    int length = sizeof *value;
    int len = object_oid(box, o, tail...);
    return my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_INTEGER, value, &length);
}
template <typename... Tail>
int read_object_text(Box *box, char *buffer, int capacity, const SdhSuffix &o, Tail... tail)
{
    // Without a usable buffer it returns 1 with no dialog; a failed read also returns 1, but is
    // shown.
    if (!buffer || capacity < 1)
        return 1;
    buffer[0] = '\0';
    int length = capacity;
    int len = object_oid(box, o, tail...);
    SnmpResult result = my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_OCTET_STRING, buffer, &length);
    if (result != 0) {
        show_snmp_error(box, result, READING, RESCAN);
        return 1;
    }
    return 0;
}
// The reporter is a parameter so that file transfers can use the family's own, while
// write_object_int keeps to the main error dialog.
template <typename... Tail>
int write_object_int_by(SnmpReporter report, Box *box, long value, const char *action, const char *advice,
                        const SdhSuffix &o, Tail... tail)
{
    int len = object_oid(box, o, tail...);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, (int32_t)value);
    if (result != 0) {
        report(box, result, action, advice);
        return 1;
    }
    return 0;
}
int write_object_int(Box *box, long value, const char *action, const char *advice, const SdhSuffix &o)
{
    return write_object_int_by(show_snmp_error, box, value, action, advice, o);
}
// The family's reporter: its own, or the main error dialog's.
SnmpReporter family_report(const SdhFamily *f) { return f && f->report ? f->report : show_snmp_error; }
const long RESULT_PROCESSING = 99;

// Name and channel kind are copied from the type's row, so a card's type has to be changed through
// this function or the copies no longer fit it.
void fill_card(const SdhFamily *f, Card *card, uint8_t type)
{
    card->type = type;
    card->card_type = find_card_type(f->card_types, type);
    card->name = card->card_type->name;
    card->channel_kind = card->card_type->channel_kind;
}

// Both controller cards are always made, with the empty class when the controller's value is zero.
// The values come from sdh_get_controllers, so that has to run before the scan.
int add_controller_cards(const SdhFamily *f, Box *box)
{
    for (uint8_t n = 1; n <= 2; n++) {
        Card *card = new_card(box);
        if (!card)
            return 1;
        card->slot = card->unit = card->position = n;
        uint32_t value = n == 1 ? box->controller1 : box->controller2;
        fill_card(f, card, value ? CARD_CLASS_CONTROLLER : CARD_CLASS_EMPTY);
        // Registered as its own group, so the card counts as matching its registration.
        card->registered = (uint8_t)card->card_type->group;
    }
    return 0;
}

// One command group: the parameter values of columns 1..count, the extra
// columns, execute; then the result read and judged.
int write_command_group(const SdhFamily *f, Box *box, const SdhCommandGroup &g, const long *values, int count,
                        const char *action, int sncp)
{
    const SdhObjects o = sdh_family_objects(f);
    // Problems while building or sending the SET go to this reporter, while a failed read of the
    // result goes to the family's. The two can differ when the group doesn't ask for the family's
    // reporter.
    const SnmpReporter set_report = g.set_family_report ? family_report(f) : show_snmp_error;
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    bool added = true;
    // Column c takes values[c - 1] at instance 0, so the order of the caller's array is the order
    // of the columns. The first variable that can't be added ends the loops.
    for (int c = 1; c <= count && added; c++)
        added = add_int(box, request, values[c - 1], o.groups, g.group, c, 0);
    for (int k = 0; k < g.extra_count && added; k++)
        added = add_int(box, request, g.extra_value, o.groups, g.group, g.extra_columns[k], 0);
    // Execute goes in last, behind the parameters it acts on.
    added = added && add_int(box, request, EXECUTE, o.groups, g.group, g.execute_column, 0);
    if (!added) {
        // The request has not been sent, so it is still owned here and must be freed.
        snmp_free_pdu(request);
        set_report(box, SNMP_RESULT_BAD_TYPE, action, RETRY);
        return 1;
    }
    netsnmp_pdu *answer = nullptr;
    SnmpResult set_result = snmp_request(box->set_session, request, &answer);
    if (answer)
        snmp_free_pdu(answer);
    const SnmpResult GEN_ERR = (SnmpResult)SNMP_ERR_GENERR << 16;
    // For SNCP a genErr (5 in the upper 16 bits, 0x50000) doesn't end the command at once: the
    // result column is read first, as it may name the reason. The call still fails in the end,
    // either with that reason or with the general message further down.
    const bool tolerated = sncp && set_result == GEN_ERR;
    if (set_result != 0 && !tolerated) {
        set_report(box, set_result, action, RETRY);
        return 1;
    }
    int32_t value = 0;
    SnmpResult result = read_object_int(box, &value, o.groups, g.group, g.result_column, 0);
    // A device still working on the command answers exactly 99: asked again
    // each second, up to the family's number of reads in all.
    for (int reads = 1; result == 0 && value == RESULT_PROCESSING && reads < f->processing_reads; reads++) {
        tarvo_sleep_ms(1000);
        result = read_object_int(box, &value, o.groups, g.group, g.result_column, 0);
    }
    if (result != 0) {
        family_report(f)(box, result, action, RETRY);
        return 1;
    }
    if (value != RESULT_DONE) {
        show_error("The %s at %s reported an error for the current\n  cross-connect operation: \"%s\"",
                   model_name(box), box_host(box), sdh_xc_error_text(f, value));
        return 1;
    }
    // The result column says done although the SET was refused, so there is no reason to show and
    // the refusal itself is reported.
    if (tolerated) {
        set_report(box, set_result, "setting SNCP map entries",
                   "The O95xx did not report a reason for the mapping error.");
        return 1;
    }
    return 0;
}
}

// Writes the address parts to `out` and returns how many there are, one fewer for a family that
// leaves out EP_SUB. Callers must advance by that count, because later values move up one column
// with each part left out.
int sdh_family_group_address(const SdhFamily *f, const HsEntry *e, long *out)
{
    long a[ENDPOINT_ADDRESS_SIZE];
    sdh_group_address(e, a);
    int n = 0;
    for (int k = 0; k < ENDPOINT_ADDRESS_SIZE; k++)
        if (k != EP_SUB || !f->group_address_no_sub)
            out[n++] = a[k];
    return n;
}

// These are texts only. Whether a code means done, running or failed is decided by
// sdh_transfer_state_class, so a new code may need an entry in the family's running list too.
const CodeText sdh_transfer_status_texts[14] = {
    {1, "O9400 Status: ok"},
    {2, "O9400 Status: checksum-error"},
    {3, "O9400 Status: timeout"},
    {4, "O9400 Status: unknown-tftp-error"},
    {5, "O9400 Status: file-not-found"},
    {6, "O9400 Status: file-already-exists"},
    {7, "O9400 Status: fail-to-read-flash"},
    {8, "O9400 Status: fail-to-program-flash"},
    {9, "O9400 Status: unmatch-firmware"},
    {10, "O9400 Status: unmatch-config"},
    {11, "O9400 processing: activating-current-config"},
    {12, "O9400 Status: copy-to-redundant-fail"},
    {13, "O9400 Status: send-firmware-to-card-fail"},
    {0, "O9500 Status: unknown response"},
};

const char *sdh_xc_error_text(const SdhFamily *f, long value)
{
    return code_text_chained(f->xc_error_more, f->xc_error_texts, value);
}

const char *sdh_transfer_status_text(const SdhFamily *f, long status)
{
    return code_text_chained(f->transfer_status_texts, sdh_transfer_status_texts, status);
}

const char *sdh_power_text(const SdhFamily *f, long value)
{
    // A value outside the table reads as entry 0, so every family needs at least one text. With
    // three texts, 3 and -1 both give the first.
    if (value < 0 || value >= f->power_text_count)
        value = 0;
    return f->power_texts[value];
}

int sdh_transfer_state_class(const SdhFamily *f, long status)
{
    if (status == 1)
        return TRANSFER_DONE;
    // The running list ends with 0, so a status of 0 can't be listed and counts as failed, like
    // any code that is neither 1 nor in the list.
    for (const uint8_t *r = f->transfer_running; *r; r++)
        if (status == *r)
            return TRANSFER_RUNNING;
    return TRANSFER_FAILED;
}

// Turns an endpoint into the address parts the command groups expect. Parts that don't apply to
// its type become EP_PATH_NONE: both AU and channel for a whole AUG, only the channel for TU3 and
// AU3. Other types keep all their parts.
void sdh_group_address(const HsEntry *e, long out[ENDPOINT_ADDRESS_SIZE])
{
    out[EP_SLOT] = e->slot;
    out[EP_PORT] = e->port;
    out[EP_SUB] = e->sub;
    out[EP_AUG] = e->aug;
    out[EP_AU] = e->au;
    out[EP_CHANNEL] = e->channel;
    // VC4-4C endpoints are addressed like VC4 ones.
    const bool whole_aug = e->type == ENDPOINT_VC4 || e->type == ENDPOINT_VC4_4C;
    if (whole_aug)
        out[EP_AU] = EP_PATH_NONE;
    if (whole_aug || e->type == ENDPOINT_TU3 || e->type == ENDPOINT_AU3)
        out[EP_CHANNEL] = EP_PATH_NONE;
}

namespace {
// The closing 0 ends the list, and a family's own scan_slots must end the same way.
const uint8_t o9400_scan_slots[] = {1, 2, 3, 4, 5, 6, 7, 8, 0};
const uint8_t XCU_AFTER_OID_SLOT = 4;

// Adds one card per row up to the row with slot 0; a null table adds none. As with the
// controllers, `registered` is set to the card's own group. Cards made before a failure stay.
int add_pseudo_cards(const SdhFamily *f, Box *box, const SdhPseudoCard *rows)
{
    for (const SdhPseudoCard *r = rows; r && r->slot; r++) {
        Card *card = new_card(box);
        if (!card)
            return 1;
        card->slot = r->slot;
        card->unit = r->unit;
        card->position = r->position;
        fill_card(f, card, r->type);
        card->registered = (uint8_t)card->card_type->group;
        set_card_display_name(box, card);
    }
    return 0;
}

// The controllers and the family's pseudo cards that follow them.
int add_middle_cards(const SdhFamily *f, Box *box)
{
    return add_controller_cards(f, box) != 0 || add_pseudo_cards(f, box, f->pseudo_after_xcu) != 0;
}

CardPopup card_popup_of(const SdhFamily *f, uint8_t type)
{
    // A row with code 0 ends the table, so card type 0 can't have a popup here.
    for (const SdhCardPopupRow *r = f->card_popups; r && r->code; r++)
        if (r->code == type)
            return r->popup;
    return nullptr;
}

// A card matches when its registration equals its group, when T3 M13 is registered for an E3T3
// card, or when the family lists the pair as an alias. An alias with position 0 holds at any
// position, others just at their own.
bool registered_matches(const SdhFamily *f, const Card *card)
{
    const uint32_t group = card->card_type->group;
    if (card->registered == group || (card->registered == CARD_CLASS_T3_M13 && group == CARD_CLASS_E3T3))
        return true;
    for (const SdhRegisteredAlias *a = f->registered_aliases; a && a->registered; a++)
        if (card->registered == a->registered && group == a->group && (!a->position || card->position == a->position))
            return true;
    return false;
}

void add_mismatch(char *list, size_t capacity, const Box *box, Card *card)
{
    size_t used = strlen(list);
    // Each entry ends in ", " and the list may be cut at the end of the buffer. With a capacity of
    // 80 and 75 characters used, a four-character entry just fits; with 76 used it is cut, and
    // scan_listed stays false for that card.
    int n = snprintf(list + used, capacity - used, "%s, ", card_slot_name(box, card));
    card->scan_listed = n >= 0 && used + (size_t)n < capacity;
}
}

// Asks for all slots in one request and builds the cards from the order of the answer. Installed
// cards that don't fit their registration only raise a message at the end; the result is still 0.
// A return of 1 can leave some cards already added.
int sdh_rescan_cards(const SdhFamily *f, Box *box)
{
    const uint8_t *slots = f->scan_slots ? f->scan_slots : o9400_scan_slots;
    // Per slot: type, registered type, state, port count. A family that compares registrations
    // itself asks for no state, so the port count moves to third place and the roles below change
    // with it.
    unsigned long columns[SCAN_COLUMNS] = {4, 2, f->card_state_column, 5};
    int column_count = SCAN_COLUMNS;
    if (f->registered_mismatch) {
        columns[2] = 5;
        column_count = 3;
    }
    const SdhObjects objects = sdh_family_objects(f);
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    int slot_count = 0;
    for (const uint8_t *s = slots; *s; s++, slot_count++)
        for (int k = 0; k < column_count; k++)
            add_null(box, request, objects.card_table, columns[k], *s);
    // Every slot's columns as asked, or a reported failure and no cards.
    netsnmp_pdu *answer = nullptr;
    if (scan_request(box, request, &answer, show_snmp_error) != 0)
        return 1;

    char mismatch[MISMATCH_LIST_MAX + 1] = "";
    Card *card = nullptr;
    int rc = 0;
    int index = 0;
    bool middle_added = false;
    for (netsnmp_variable_list *var = answer ? answer->variables : nullptr; var && index < slot_count * column_count;
         var = var->next_variable, index++) {
        // With four columns, index 9 is role 1 of slots[2], the registered type of the third slot
        // scanned.
        const int role = index % column_count;
        const uint8_t slot = slots[index / column_count];
        // Read without a type test, which relies on scan_request having refused an answer that
        // isn't as asked.
        const long value = *var->val.integer;
        if (role == 0) {
            // The registration arrives after the type, so a card can be compared only when its
            // columns are complete. The start of the next card is the moment for that.
            if (card && f->registered_mismatch && !registered_matches(f, card))
                add_mismatch(mismatch, sizeof mismatch, box, card);
            card = new_card(box);
            if (!card) {
                rc = 1;
                break;
            }
            card->slot = slot;
            // With low_speed_slot at 5, slot 5 becomes unit 5, position 1. Below that limit unit
            // and position are slot + 2, so slot 1 becomes 3 and leaves 1 and 2 to the
            // controllers.
            if (f->low_speed_slot && slot >= f->low_speed_slot) {
                card->unit = slot;
                card->position = (uint8_t)(slot - 4);
            } else {
                card->unit = card->position = (uint8_t)(slot + 2);
            }
            // A code beyond a byte reads as unknown rather than aliasing another row.
            fill_card(f, card, card_code_from_device(value));
            if (f->registered_mismatch)
                set_card_display_name(box, card);
            card->popup = card_popup_of(f, card->type);
        } else if (role == 1) {
            card->registered = (uint8_t)(value & 0xff);
        } else if (!f->registered_mismatch && role == 2) {
            // A type mismatch is listed in any case. Other states than working are listed only
            // when the slot has a card, so an empty slot raises no message.
            if (value == CARD_TYPE_MISMATCH || (card->type != CARD_CLASS_EMPTY && value != CARD_WORKING))
                add_mismatch(mismatch, sizeof mismatch, box, card);
        } else {
            card->port_count = (int32_t)value;
        }
        // The controllers and the cards that follow them are made right after the last column of
        // slot 4, which puts them between slots 4 and 5 in the order of creation.
        if (role == column_count - 1 && slot == XCU_AFTER_OID_SLOT && !middle_added) {
            if (f->registered_mismatch && !registered_matches(f, card))
                add_mismatch(mismatch, sizeof mismatch, box, card);
            // The slot 4 card has just been compared. Without this reset, the next type column
            // would compare it again and list it twice.
            card = nullptr;
            middle_added = true;
            if (add_middle_cards(f, box) != 0) {
                rc = 1;
                break;
            }
        }
    }
    // No further type column follows the last card, so its comparison is made here.
    if (rc == 0 && card && f->registered_mismatch && !registered_matches(f, card))
        add_mismatch(mismatch, sizeof mismatch, box, card);
    if (answer)
        snmp_free_pdu(answer);
    // A family whose scan asks no slot up to 4 still gets its controllers and views.
    if (rc == 0 && !middle_added && f->pseudo_after_xcu && add_middle_cards(f, box) != 0)
        rc = 1;
    if (rc == 0 && add_pseudo_cards(f, box, f->pseudo_last) != 0)
        rc = 1;
    if (rc == 0 && mismatch[0])
        show_error("Installed cards do not match registered cards in slot:\n%s\nPlease exit and correct this "
                   "mismatch using the %s\nterminal/telnet console.",
                   mismatch, model_name(box));
    return rc;
}

namespace {
// The controller version text, bounded; from its first "V" the release
// numbers (those not found stay as they were).
void store_version_text(Box *box, const netsnmp_variable_list *var)
{
    size_t n = var->val_len < sizeof box->version_text - 1 ? var->val_len : sizeof box->version_text - 1;
    if (n && var->val.string)
        memcpy(box->version_text, var->val.string, n);
    box->version_text[n] = '\0';
    if (memchr(box->version_text, '\0', n))
        n = strlen(box->version_text);
    // The numbers are read from the first V onwards and start out as the current ones. "V2.13"
    // sets major to 2 and minor to 13 and leaves the patch number alone; a text without V changes
    // none.
    const char *v = strchr(box->version_text, 'V');
    if (v) {
        int major = box->fw_major, minor = box->fw_minor, patch = box->fw_patch;
        int got = sscanf(v, " V%d.%d.%d", &major, &minor, &patch);
        if (got >= 1)
            box->fw_major = major;
        if (got >= 2)
            box->fw_minor = minor;
        if (got >= 3)
            box->fw_patch = patch;
    }
}
}

// Fills the controller, power, map and naming fields of the box that the card scan and the map
// commands use later. Returns 1 after a failed request or a wrong number of fields.
int sdh_get_controllers(const SdhFamily *f, Box *box)
{
    // Reset first, so that a failed read doesn't leave values of an earlier one. box->sdh_naming
    // is not among them and keeps its value until the device answers.
    box->controller1 = box->controller2 = 0;
    box->psu1_text = box->psu2_text = sdh_power_text(f, 0);
    box->multicast_1n = f->multicast_1n_default;
    box->displayed_map = box->active_map = 0;

    const SdhObjects o = sdh_family_objects(f);
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    if (!request)
        return 1;
    // The order of these calls is the order of the cases in the switch below; moving one without
    // the other would store values in the wrong fields.
    add_null(box, request, o.controller1);
    add_null(box, request, o.controller2);
    add_null(box, request, o.psu1);
    add_null(box, request, o.psu2);
    add_null(box, request, o.map_number);
    add_null(box, request, o.naming);
    // An extended family with three words expects 8 + 3 = 11 variables, and ctrl_words[0] is taken
    // from index 8. Without the extension the words start at index 6.
    const int words_from = f->controllers_extended ? CONTROLLER_VARS_EXTENDED : CONTROLLER_VARS;
    const int expected = words_from + f->controller_word_count;
    if (f->controllers_extended) {
        add_null(box, request, o.multicast);
        add_null(box, request, o.version);
    }
    for (int k = 0; k < f->controller_word_count; k++)
        add_null(box, request, f->controller_words[k]);
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &answer);
    if (result != 0) {
        family_report(f)(box, result, READING, RESCAN);
        return 1;
    }
    int count = 0;
    // A family counted as asked ignores variables beyond the expected number. For the others they
    // are counted, though not stored, and lead to the error below.
    for (netsnmp_variable_list *var = answer ? answer->variables : nullptr;
         var && !(f->controllers_counted_as_asked && count >= expected); var = var->next_variable, count++) {
        // Index 7 is the version text, the one field that isn't an integer, so it has to be caught
        // before the integer test skips it.
        if (count == 7 && f->controllers_extended && var->type == ASN_OCTET_STR) {
            store_version_text(box, var);
            continue;
        }
        if (!variable_is_integer(var) || count >= expected)
            continue;
        long v = *var->val.integer;
        if (count >= words_from) {
            box->ctrl_words[count - words_from] = (uint32_t)v;
            continue;
        }
        switch (count) {
        case 0: box->controller1 = (uint32_t)v; break;
        case 1: box->controller2 = (uint32_t)v; break;
        case 2: box->psu1_text = sdh_power_text(f, v); break;
        case 3: box->psu2_text = sdh_power_text(f, v); break;
        // The device gives one map number; the displayed map starts out as the active one.
        case 4: box->displayed_map = box->active_map = (int32_t)v; break;
        case 5: box->sdh_naming = v == 1; break;
        case 6: box->multicast_1n = v == 2; break;
        default: break;
        }
    }
    if (answer)
        snmp_free_pdu(answer);
    // Values received before this point stay in the box even though the call fails.
    if (count != expected) {
        show_error("Get Controllers, device returned %d fields, expected %d.", count, expected);
        return 1;
    }
    return 0;
}

int sdh_clear_map(const SdhFamily *f, Box *box, int map)
{
    return write_object_int(box, (uint8_t)map, "clearing map entries", RETRY, sdh_family_objects(f).clear_map);
}

int sdh_set_map_entries(const SdhFamily *f, Box *box, HsEntry *dst, HsEntry *src, CrossConnectType direction,
                        uint8_t count)
{
    // Type and map, two addresses, then direction and count: with the six parts sdh_group_address
    // fills, 2 + 6 + 6 + 2 = 16 uses the array completely. A further column needs a larger array.
    long v[16];
    int n = 0;
    v[n++] = src->type;
    v[n++] = box->displayed_map;
    n += sdh_family_group_address(f, src, v + n);
    n += sdh_family_group_address(f, dst, v + n);
    v[n++] = direction;
    v[n++] = count;
    return write_command_group(f, box, f->set_group, v, n, "setting map entries", 0);
}

int sdh_clear_map_entries(const SdhFamily *f, Box *box, HsEntry *first, uint8_t count)
{
    // Map number, one address of six parts and the count, 1 + 6 + 1 = 8. No endpoint type is sent
    // for clearing.
    long v[8];
    int n = 0;
    v[n++] = box->displayed_map;
    n += sdh_family_group_address(f, first, v + n);
    v[n++] = count;
    return write_command_group(f, box, f->clear_group, v, n, "clearing map entries", 0);
}

int sdh_set_sncp_map_entries(const SdhFamily *f, Box *box, HsEntry *dst, HsEntry *src, HsEntry *src2,
                             uint8_t count)
{
    // Three addresses of six parts with two values on either side, 2 + 18 + 2 = 22. The order is
    // source, second source, destination, which differs from the order of the parameters.
    long v[22];
    int n = 0;
    v[n++] = src->type;
    v[n++] = box->displayed_map;
    n += sdh_family_group_address(f, src, v + n);
    n += sdh_family_group_address(f, src2, v + n);
    n += sdh_family_group_address(f, dst, v + n);
    // Sits in the place where sdh_set_map_entries sends the direction; here it is fixed at 1.
    v[n++] = 1;
    v[n++] = count;
    // The final 1 makes write_command_group look for a reason in the result column after a genErr.
    return write_command_group(f, box, f->sncp_group, v, n, "setting SNCP map entries", 1);
}

int sdh_store_map(Box *box, int what) { return sdh_family_store_map(nullptr, box, what); }

int sdh_family_store_map(const SdhFamily *f, Box *box, int what)
{
    // `what` goes to the device unchanged; 2 only selects the wording for retrieving in an error
    // message.
    return write_object_int(box, what, what == 2 ? "retrieving map" : "storing map", RETRY,
                            sdh_family_objects(f).store);
}

int sdh_activate_map(const SdhFamily *f, Box *box)
{
    // Sends box->active_map as it stands, so the caller sets that field to the wanted map first.
    // The object written is the one sdh_get_controllers reads the map number from.
    return write_object_int(box, box->active_map, "activating map", RETRY, sdh_family_objects(f).map_number);
}

int sdh_start_file_transfer(Box *box, uint32_t family_word, const char *server, const char *file_name,
                            uint8_t file_type, uint8_t slot)
{
    return sdh_family_start_file_transfer(nullptr, box, family_word, server, file_name, file_type, slot);
}

int sdh_family_start_file_transfer(const SdhFamily *f, Box *box, uint32_t family_word, const char *server,
                                   const char *file_name, uint8_t file_type, uint8_t slot)
{
    const SdhSuffix t = sdh_family_objects(f).transfer;
    // A null family or a zero column means the usual places, 7 for the slot and 4 for the start
    // command.
    const uint8_t slot_column = f && f->transfer_slot_column ? f->transfer_slot_column : 7;
    const uint8_t start_column = f && f->transfer_start_column ? f->transfer_start_column : 4;
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    const char *address = server ? server : "";
    bool added;
    // Only the low 16 bits carry the address family. IPv6 goes as text to column 8, anything else
    // as an IPv4 address to column 1.
    if ((family_word & 0xffff) == AF_INET6_WINSOCK)
        added = add_text(box, request, 's', address, t, 8, 0);
    else
        added = add_text(box, request, 'a', address, t, 1, 0);
    added = added && add_text(box, request, 's', file_name ? file_name : "", t, 2, 0);
    added = added && add_int(box, request, file_type, t, 3, 0);
    // Slot 0 means no particular card, and the slot column is then left out of the request.
    if (slot)
        added = added && add_int(box, request, slot, t, slot_column, 0);
    added = added && add_int(box, request, 1, t, start_column, 0);
    // The group is built first: an address that is not dotted IPv4 text
    // never reaches the device, not even the family's prepare command.
    if (added && f && f->transfer_prepare &&
        write_object_int_by(family_report(f), box, f->transfer_prepare, TRANSFER, " ", t, start_column, 0) != 0) {
        // The main request is dropped unsent when the prepare command fails, so it must be freed
        // here.
        snmp_free_pdu(request);
        return 1;
    }
    return request_send_set(box, request, added, TRANSFER, " ");
}

const char *sdh_poll_file_transfer(const SdhFamily *f, Box *box, int *state, int *percent)
{
    // Status P.transfer.6.0 and progress text P.transfer.5.0.
    const SdhSuffix t = sdh_family_objects(f).transfer;
    TransferPoll poll = {{}, t.len + 2, {}, t.len + 2, TRANSFER_PROGRESS_NUMBER, show_snmp_error, nullptr, nullptr};
    for (int i = 0; i < t.len; i++)
        poll.status[i] = poll.progress[i] = t.id[i];
    poll.status[t.len] = 6;
    poll.progress[t.len] = 5;
    long status = 0;
    // A null return tells the caller that the poll itself failed. Otherwise *state is decided by
    // the family's list of running codes, and the text fits the same status.
    if (transfer_poll_read(box, poll, &status, state, percent) != 0)
        return nullptr;
    *state = sdh_transfer_state_class(f, status);
    return sdh_transfer_status_text(f, status);
}

int sdh_reset_system(Box *box, int kind) { return sdh_family_reset_system(nullptr, box, kind); }

int sdh_family_reset_system(const SdhFamily *f, Box *box, int kind)
{
    return write_object_int(box, kind, "sending reset command", " ", sdh_family_objects(f).reset);
}

int sdh_get_mainboard_firmware_info(Box *box, char *buffer, int capacity)
{
    return sdh_family_get_mainboard_firmware_info(nullptr, box, buffer, capacity);
}

int sdh_family_get_mainboard_firmware_info(const SdhFamily *f, Box *box, char *buffer, int capacity)
{
    return read_object_text(box, buffer, capacity, sdh_family_objects(f).version);
}

int sdh_get_card_firmware_info(Box *box, uint8_t slot, char *buffer, int capacity)
{
    return sdh_family_get_card_firmware_info(nullptr, box, slot, buffer, capacity);
}

int sdh_family_get_card_firmware_info(const SdhFamily *f, Box *box, uint8_t slot, char *buffer, int capacity)
{
    // Column 6 of the card table holds the firmware text, indexed by slot.
    return read_object_text(box, buffer, capacity, sdh_family_objects(f).card_table, 6, slot);
}

int sdh_get_card_hardware_info(const SdhFamily *f, Box *box, uint8_t slot, char *buffer, int capacity)
{
    return read_object_text(box, buffer, capacity, sdh_family_objects(f).card_table, f->hardware_text_column,
                            slot);
}

// Returns 1 in sync, 0 not in sync and -1 when the device didn't answer, so the result must not be
// used as a plain truth value. No dialog is opened.
int sdh_get_sync_status(const SdhFamily *f, Box *box, const char **text)
{
    int32_t value = 0;
    if (read_object_int(box, &value, sdh_family_objects(f).sync) != 0) {
        *text = NO_RESPONSE;
        return -1;
    }
    *text = code_text(f->sync_texts, value > 0 ? (uint32_t)value : 0, 0);
    return value == IN_SYNC;
}

int sdh_get_working_controller(Box *box) { return sdh_family_get_working_controller(nullptr, box); }

int sdh_family_get_working_controller(const SdhFamily *f, Box *box)
{
    int32_t value = 0;
    // Hands back the device's value as it is, or -1 when it can't be read.
    return read_object_int(box, &value, sdh_family_objects(f).working) != 0 ? -1 : value;
}

int sdh_get_redundant_controller(Box *box) { return sdh_family_get_redundant_controller(nullptr, box); }

int sdh_family_get_redundant_controller(const SdhFamily *f, Box *box)
{
    int32_t value = 0;
    if (read_object_int(box, &value, sdh_family_objects(f).redundant) != 0)
        return -1;
    // A value of 2 gives 1 and any other gives 0; -1 stays reserved for a failed read.
    return value == 2;
}

int sdh_get_card_state(const SdhFamily *f, Box *box, uint8_t slot, const char **text)
{
    // Indexed by the device's value, so the order matters: 1 is working and 2 a type mismatch, as
    // in the constants used by the scan.
    static const char *const states[] = {"unknownState", "working", "cardTypeMismatch", "empty", "unplugged"};
    int32_t value = 0;
    if (read_object_int(box, &value, sdh_family_objects(f).card_table, f->card_state_column, slot) != 0) {
        *text = NO_RESPONSE;
        return -1;
    }
    // A family with its own state texts also has its own code for working, so both the text and
    // the result come from the family here.
    if (f->card_state_texts) {
        *text = value > 0 ? code_text(f->card_state_texts, (uint32_t)value, 0) : "unknownState";
        return value == f->card_working;
    }
    *text = value >= 1 && value <= 4 ? states[value] : states[0];
    return value == CARD_WORKING;
}

int sdh_get_ssh_enabled(Box *box, uint8_t *on) { return sdh_get_switch(box, sdh_family_objects(nullptr).ssh, on); }

// Returns 1 after a failed read, which is shown, with *on set to 0. Callers have to check the
// result to tell that apart from a switch that is off.
int sdh_get_switch(Box *box, const SdhSuffix &object, uint8_t *on)
{
    int32_t value = 0;
    SnmpResult result = read_object_int(box, &value, object);
    if (result != 0) {
        *on = 0;
        show_snmp_error(box, result, READING, RESCAN);
        return 1;
    }
    *on = value == SWITCH_ON;
    return 0;
}

int sdh_set_ssh_enabled(Box *box, uint8_t on) { return sdh_set_switch(box, sdh_family_objects(nullptr).ssh, on); }

int sdh_set_switch(Box *box, const SdhSuffix &object, uint8_t on)
{
    // `on` must be 0 or 1, since the device takes 1 for off and 2 for on; any other value would be
    // written as it is plus one.
    return write_object_int(box, on + 1, "setting configuration", RETRY, object);
}

int sdh_object_oid(Box *box, const SdhSuffix &object, std::initializer_list<unsigned long> tail)
{
    unsigned long parts[16];
    int n = 0;
    // At most seven ids of the object are used and 16 numbers in all; tail numbers beyond that are
    // dropped without a message. The callers in this file add no more than three.
    for (int i = 0; i < object.len && i < 7; i++)
        parts[n++] = object.id[i];
    for (unsigned long t : tail)
        if (n < 16)
            parts[n++] = t;
    return box_oid_suffix(box, parts, n);
}

// Returns a copy of the object table. A family with its own table replaces it as a whole, so that
// table has to name every object used, not just those that differ.
SdhObjects sdh_family_objects(const SdhFamily *f)
{
    if (f && f->objects)
        return *f->objects;
    // The O9400R's private MIB, with the branches a family of it moves.
    const uint16_t map_branch = f ? f->map_branch : 4;
    const uint16_t naming_branch = f ? f->naming_branch : 42;
    SdhObjects o = {};
    o.card_table = suffix({1, 1, 1});
    o.controller1 = suffix({1, 2, 1, 0});
    o.controller2 = suffix({1, 2, 4, 0});
    o.psu1 = suffix({1, 22, 1, 2, 1});
    o.psu2 = suffix({1, 22, 1, 2, 2});
    if (f && f->map_group) {
        o.map_number = suffix({1, f->map_group, 1, 0});
        o.clear_map = suffix({1, f->map_group, 2, 0});
    } else {
        o.map_number = suffix({1, 9, map_branch, 1, 0});
        o.clear_map = suffix({1, 9, map_branch, 2, 0});
    }
    o.naming = suffix({1, naming_branch, 1, 0});
    o.multicast = suffix({1, 101, 1, 0});
    o.version = suffix({1, 2, 3, 0});
    o.sync = suffix({1, 2, 8, 0});
    o.working = suffix({1, 2, 9, 0});
    o.redundant = suffix({1, 2, 10, 0});
    o.store = suffix({1, 10, 1, 0});
    o.reset = suffix({1, 10, 3, 0});
    o.ssh = suffix({1, 10, 10, 0});
    // This and the transfer object are only prefixes: group, column and instance are added by the
    // callers. Entries ending in 0 are complete and must be used without a tail.
    o.groups = suffix({1, 9});
    o.transfer = suffix({1, 40});
    return o;
}
