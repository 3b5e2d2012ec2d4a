// The O9550R, -C and -D family's device operations: the strict card scan
// with the family's pseudo cards, Get Controllers, the DS0 map group, the
// path, clear and SNCP cross-connect groups, the single writes (clear map,
// store, activate, reset, SSH), file transfer start and poll, and the
// information and state reads. Empty slots are operations the family lacks;
// callers grey the command or skip the step.
#include "backends/o9550/o9550.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "backends/am3440/am3440_request.h"
#include "backends/families.h"
#include "core/box.h"
#include "core/box_io.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "core/snmp_access.h"

namespace {
// Carries out the family's device operations, which the rest of the program reaches through the
// o9550_ops table at the end. Most calls pass to the shared SDH code with the o9550_family
// description, or read or write a single SNMP value. DS0 map changes are handled here: a SET fills
// a command group, then a read of the group's result column tells whether the device did it. The
// map-entry, clear and activate operations check the map number first, so a number the model lacks
// is refused before anything is sent. Failures are shown to the user here or in the helpers, and
// the int operations then return 1.
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";
const char RETRY[] = "Retry Operation";

// Read back from the result column; any other value is treated as an error code and shown as text.
const long DS0_DONE = 2;
// DS0_MAP and DS0_UNMAP are the commands for column 11 of the DS0 group.
const long DS0_MAP = 3;
const long DS0_UNMAP = 1;
// Direction values for column 2 of the DS0 group.
const long DS0_TWO_WAY = 1;
const long DS0_ONE_WAY = 2;
// The device's SSH switch uses 2 for on, not 1, so values are converted in both directions.
const long SWITCH_ON = 2;


// The card table P.1.7.2.1.c.s.
const unsigned long CARD_FIRMWARE_COLUMN = 7;
const unsigned long CARD_HARDWARE_COLUMN = 8;

// A box without a model gives an empty string, so the %s in the messages never receives a null
// pointer.
const char *model_name(const Box *box) { return box->model ? box->model->name : ""; }

// parts are the OID numbers after the family prefix P, so 1, 7, 1, 3, 0 reads P.1.7.1.3.0. A
// failure is shown with the advice to rescan.
template <typename... Parts> int read_text(Box *box, char *buffer, int capacity, Parts... parts)
{
    return box_read_text(box, show_snmp_error_box, READING, RESCAN, buffer, capacity, parts...);
}
template <typename... Parts>
int write_int(Box *box, long value, const char *action, const char *advice, Parts... parts)
{
    // parts come last and form the OID after P, as in read_text; action and advice go into the
    // message of a failed write.
    return box_write_int(box, show_snmp_error_box, value, action, advice, parts...);
}

// Shows a failed request with the family's texts.
void report(Box *box, SnmpResult result, const char *action, const char *advice)
{
    show_snmp_error_box(box, result, action, advice);
}

// Adds P.1.5.group.c.0 = values[c-1] for the columns listed, in order.
bool add_columns(Box *box, netsnmp_pdu *request, unsigned long branch, unsigned long group, const long *values,
                 const int *columns, int count)
{
    bool added = true;
    // values is indexed by column number, not by position in the list, so columns can be skipped:
    // column 11 takes values[10] even as the seventh one listed. The loop stops at the first
    // column that could not be added, and the false result goes on to request_send_set.
    for (int i = 0; i < count && added; i++)
        added = request_add_int(box, request, values[columns[i] - 1], 1, 5, branch, group, columns[i], 0);
    return added;
}

// The result column of a group: 0 and *value, or 1 after the report.
int read_result(Box *box, unsigned long branch, unsigned long group, unsigned long column, int32_t *value,
                const char *action)
{
    // *value counts only when 0 is returned; the callers leave at once on 1.
    SnmpResult result = box_read_int(box, value, 1, 5, branch, group, column, 0);
    if (result != 0) {
        report(box, result, action, RETRY);
        return 1;
    }
    return 0;
}

// The DS0 map group is P.1.5.2.2; columns 1 to 11 are written and column 12 is read for the
// outcome.
const unsigned long DS0_BRANCH = 2, DS0_GROUP = 2, DS0_RESULT_COLUMN = 12;
}

void o9550_path_address(const HsEntry *e, long out[O9550_PATH_COLUMNS])
{
    // An array parameter is only a pointer, so the compiler does not check its size: the caller
    // must supply room for O9550_PATH_COLUMNS values.
    sdh_family_group_address(&o9550_family, e, out);
}

bool o9550_check_map_number(Box *box, long map, const char *action)
{
    // Without a model the limit is two maps. Map numbers start at 1, so with a count of 2 both 0
    // and 3 are refused with a message.
    const long count = box->model ? (long)box->model->map_count : 2;
    if (map >= 1 && map <= count)
        return true;
    show_error("The map number %ld is not a map of the %s at %s (1 to %ld) while %s.\n-Rescan device", map,
               box->model ? box->model->name : "device", box_host(box), count, action);
    return false;
}

// --- Controllers ---------------------------------------------------------------------

int o9550_get_controllers(Box *box) { return sdh_get_controllers(&o9550_family, box); }

// --- DS0 map group P.1.5.2.2 -----------------------------------------------------------

namespace {
int ds0_group(Box *box, const long *values, const int *columns, int count, const char *action, const char *refusal)
{
    // values[0] is the map number, as column 1 of the group. The check comes before the request is
    // created, so a refusal leaves nothing to release.
    if (!o9550_check_map_number(box, values[0], action))
        return 1;
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    bool added = add_columns(box, request, DS0_BRANCH, DS0_GROUP, values, columns, count);
    // The SET's own failure goes through show_snmp_error.
    if (request_send_set(box, request, added, action, RETRY) != 0)
        return 1;
    int32_t value = 0;
    // A successful SET means that the device took the command, not that the map changed; the
    // result column tells that.
    if (read_result(box, DS0_BRANCH, DS0_GROUP, DS0_RESULT_COLUMN, &value, action) != 0)
        return 1;
    if (value == DS0_DONE)
        return 0;
    // refusal is used as the format string and must hold exactly three %s, in this order: model,
    // host, error text.
    show_error(refusal, model_name(box), box_host(box), code_text_low_byte(o9550_map_error_texts, value));
    return 1;
}
}

int o9550_set_map_entry_raw(Box *box, uint8_t src_slot, uint8_t src_port, uint8_t src_ts, uint8_t dst_slot,
                            uint8_t dst_port, uint8_t dst_ts, ChannelType channel_kind, uint8_t count, int one_way)
{
    // The direction is a column of its own, so a two-way map is one command.
    const long values[11] = {box->displayed_map, one_way ? DS0_ONE_WAY : DS0_TWO_WAY,
                             dst_slot, dst_port, dst_ts, count, channel_kind, src_slot, src_port, src_ts, DS0_MAP};
    static const int columns[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    return ds0_group(box, values, columns, 11, "setting map entries",
                     "The %s at %s reported an error for the current\n  map operation: \"%s\"");
}

int o9550_clear_map_entry_raw(Box *box, uint8_t slot, uint8_t port, uint8_t ts, uint8_t count)
{
    // The entry to clear goes into the destination columns 3 to 5. Columns 7 to 10 are not sent;
    // their zeros just hold the places, so that values[10] is still the command for column 11.
    const long values[11] = {box->displayed_map, DS0_TWO_WAY, slot, port, ts, count, 0, 0, 0, 0, DS0_UNMAP};
    static const int columns[] = {1, 2, 3, 4, 5, 6, 11};
    return ds0_group(box, values, columns, 7, "clearing map entries",
                     "The %s at %s reported an error for the current\n  unmap operation: \"%s\"");
}

// --- Path groups P.1.5.1.g -------------------------------------------------------------

// The map number is checked before anything is sent (a failed Get
// Controllers leaves 0).
int o9550_set_map_entries(Box *box, HsEntry *first, HsEntry *second, CrossConnectType direction, uint8_t count)
{
    // The null test comes first, so a missing entry returns 1 without a message, while a wrong map
    // number is reported.
    if (!first || !second || !o9550_check_map_number(box, box->displayed_map, "setting map entries"))
        return 1;
    return sdh_set_map_entries(&o9550_family, box, first, second, direction, count);
}

int o9550_clear_map_entries(Box *box, HsEntry *first, uint8_t count)
{
    // Just the first entry is passed, with a count; the checks are those of o9550_set_map_entries.
    if (!first || !o9550_check_map_number(box, box->displayed_map, "clearing map entries"))
        return 1;
    return sdh_clear_map_entries(&o9550_family, box, first, count);
}

int o9550_set_sncp_map_entries(Box *box, HsEntry *protected_entry, HsEntry *primary, HsEntry *secondary,
                               uint8_t count)
{
    // All three entries are required: the protected one and both of its sources. A null one ends
    // the call silently, before the map number is looked at.
    if (!protected_entry || !primary || !secondary ||
        !o9550_check_map_number(box, box->displayed_map, "setting SNCP map entries"))
        return 1;
    return sdh_set_sncp_map_entries(&o9550_family, box, protected_entry, primary, secondary, count);
}

// --- Single writes ------------------------------------------------------------------------

int o9550_clear_map(Box *box, int map)
{
    // Checks and clears the map passed in, which need not be box->displayed_map. The number itself
    // is the value written to P.1.5.3.2.0.
    if (!o9550_check_map_number(box, map, "clearing map entries"))
        return 1;
    return write_int(box, map, "clearing map entries", RETRY, 1, 5, 3, 2, 0);
}

int o9550_store_map(Box *box, int what)
{
    // One object serves both directions: 1 stores, and any other value is sent as it is and
    // described as retrieving in a failure message.
    return write_int(box, what, what == 1 ? "storing map" : "retrieving map", RETRY, 1, 8, 1, 0);
}

int o9550_activate_map(Box *box)
{
    // The number comes from box->active_map, so the caller must set that field to the wanted map
    // before the call.
    if (!o9550_check_map_number(box, box->active_map, "activating map"))
        return 1;
    return write_int(box, box->active_map, "activating map", RETRY, 1, 5, 3, 1, 0);
}

// kind is written unchanged to P.1.8.3.0. The advice is a blank, so a failure message offers no
// retry hint.
int o9550_reset_system(Box *box, int kind) { return write_int(box, kind, "sending reset command", " ", 1, 8, 3, 0); }

// --- File transfer -------------------------------------------------------------------------

int o9550_start_file_transfer(Box *box, uint32_t family_word, const char *server, const char *file_name,
                              uint8_t file_type, uint8_t slot)
{
    // family_word, the file type and the slot are passed on unchanged; progress is then followed
    // with o9550_poll_file_transfer.
    return sdh_family_start_file_transfer(&o9550_family, box, family_word, server, file_name, file_type, slot);
}

namespace {
// State P.1.11.7.0 and progress text P.1.11.6.0.
const TransferPoll o9550_transfer_poll = {
    {1, 11, 7, 0}, 4, {1, 11, 6, 0}, 4, TRANSFER_PROGRESS_SCAN, show_snmp_error_box,
    o9550_transfer_status_text, o9550_transfer_state_class,
};
}

const char *o9550_poll_file_transfer(Box *box, int *state, int *percent)
{
    // o9550_transfer_poll supplies what is particular to this family: the state and progress
    // objects, the reporter and the functions that interpret the state.
    return transfer_poll(box, o9550_transfer_poll, state, percent);
}

// --- Information and state reads -----------------------------------------------------------

int o9550_get_mainboard_firmware_info(Box *box, char *buffer, int capacity)
{
    // The mainboard's text is a single object, P.1.7.1.3.0, so no slot is needed, unlike the card
    // reads below.
    return read_text(box, buffer, capacity, 1, 7, 1, 3, 0);
}

int o9550_get_card_firmware_info(Box *box, uint8_t slot, char *buffer, int capacity)
{
    // The slot is the row index of the card table: slot 5 reads P.1.7.2.1.7.5. The hardware read
    // differs only in its column, 8.
    return read_text(box, buffer, capacity, 1, 7, 2, 1, CARD_FIRMWARE_COLUMN, slot);
}

int o9550_get_card_hardware_info(Box *box, uint8_t slot, char *buffer, int capacity)
{
    return read_text(box, buffer, capacity, 1, 7, 2, 1, CARD_HARDWARE_COLUMN, slot);
}

int o9550_get_card_state(Box *box, uint8_t slot, const char **text)
{
    return sdh_get_card_state(&o9550_family, box, slot, text);
}

int o9550_get_sync_status(Box *box, const char **text) { return sdh_get_sync_status(&o9550_family, box, text); }

int o9550_get_working_controller(Box *box) { return sdh_family_get_working_controller(&o9550_family, box); }

int o9550_get_redundant_controller(Box *box) { return sdh_family_get_redundant_controller(&o9550_family, box); }

int o9550_get_ssh_enabled(Box *box, uint8_t *on)
{
    // *on becomes 1 only for the device value 2; anything else counts as off. A failed read also
    // gives 0, so the caller must look at the return value to tell a switched-off SSH from an
    // unreadable one.
    int32_t value = 0;
    SnmpResult result = box_read_int(box, &value, 1, 1, 8, 1, 0);
    if (result != 0) {
        *on = 0;
        report(box, result, READING, RESCAN);
        return 1;
    }
    *on = value == SWITCH_ON;
    return 0;
}

int o9550_set_ssh_enabled(Box *box, uint8_t on)
{
    // Turns 0 and 1 into the device's 1 for off and 2 for on. on must be exactly 0 or 1: a "true"
    // of 2 would send 3.
    return write_int(box, on + 1, "setting configuration", RETRY, 1, 1, 8, 1, 0);
}

// Designated initializers must follow the order in which DeviceOps declares its members, so a new
// operation goes at its member's place. A caller must test an entry for null before calling
// through it.
const DeviceOps o9550_ops = {
    /*  0 */ .rescan_cards = o9550_rescan_cards,
    /*  1 */ .get_controllers = o9550_get_controllers,
    /*  2 */ .set_map_entry_raw = o9550_set_map_entry_raw,
    /*  3 */ .clear_map_entry_raw = o9550_clear_map_entry_raw,
    /*  4 */ .clear_map = o9550_clear_map,
    /*  5 */ .set_map_entries = o9550_set_map_entries,
    /*  6 */ .clear_map_entries = o9550_clear_map_entries,
    /*  7 */ .set_sncp_map_entries = o9550_set_sncp_map_entries,
    /*  8 */ .store_map = o9550_store_map,
    /*  9 */ .activate_map = o9550_activate_map,
    /* 10 */ .start_file_transfer = o9550_start_file_transfer,
    /* 11 */ .poll_file_transfer = o9550_poll_file_transfer,
    /* 12 */ .set_transfer_protocol = nullptr,
    /* 13 */ .reset_system = o9550_reset_system,
    /* 14 */ .get_mainboard_firmware_info = o9550_get_mainboard_firmware_info,
    /* 15 */ .get_card_firmware_info = o9550_get_card_firmware_info,
    /* 16 */ .get_card_hardware_info = o9550_get_card_hardware_info,
    /* 17 */ .file_kind_code = o9550_file_kind_code,
    /* 18 */ .get_alarm_summary = nullptr,
    /* 19 */ .get_sync_status = o9550_get_sync_status,
    /* 20 */ .get_working_controller = o9550_get_working_controller,
    /* 21 */ .get_redundant_controller = o9550_get_redundant_controller,
    /* 22 */ .get_card_state = o9550_get_card_state,
    /* 23 */ .get_telnet_enabled = nullptr,
    /* 24 */ .set_telnet_enabled = nullptr,
    /* 25 */ .get_ssh_enabled = o9550_get_ssh_enabled,
    /* 26 */ .set_ssh_enabled = o9550_set_ssh_enabled,
    /* 27 */ .reserved = nullptr,
};
