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
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";
const char RETRY[] = "Retry Operation";
const char TRANSFER[] = "performing file transfer";
const char NO_RESPONSE[] = "no response";
const char SNMP_TEXT[] = "A SNMP error occured with %s while %s.\nSNMP error %s.\n%s";

const int CONTROLLER_FIELDS = 13;
const uint32_t AF_INET6_WINSOCK = 23;
const long DS0_DONE = 2;
const long XC_DONE = 1;
const long EXECUTE = 2;
const long DS0_MAP = 3;
const long DS0_UNMAP = 1;
const long DS0_TWO_WAY = 1;
const long DS0_ONE_WAY = 2;
const long SNCP_FIXED_C18 = 1;
const long TRANSFER_PREPARE = 3;
const long TRANSFER_START = 1;
const long SWITCH_ON = 2;
const int32_t CARD_WORKING = 3;
const int32_t IN_SYNC = 2;
const int32_t REDUNDANT_PRESENT = 2;


// The card table P.1.7.2.1.c.s.
const unsigned long CARD_STATE_COLUMN = 5;
const unsigned long CARD_FIRMWARE_COLUMN = 7;
const unsigned long CARD_HARDWARE_COLUMN = 8;

const char *model_name(const Box *box) { return box->model ? box->model->name : ""; }

template <typename... Parts> int read_text(Box *box, char *buffer, int capacity, Parts... parts)
{
    return box_read_text(box, show_snmp_error_box, READING, RESCAN, buffer, capacity, parts...);
}
template <typename... Parts>
int write_int(Box *box, long value, const char *action, const char *advice, Parts... parts)
{
    return box_write_int(box, show_snmp_error_box, value, action, advice, parts...);
}

// Shows a failed request with the family's texts.
void report(Box *box, SnmpResult result, const char *action, const char *advice)
{
    show_snmp_error_box(box, result, action, advice);
}

// Sends a built SET request; its own failure is reported through
// show_snmp_error. 0, or 1 after the report.
int send_group(Box *box, netsnmp_pdu *request, bool added, const char *action, const char *advice)
{
    return request_send_set(box, request, added, action, advice);
}

// Adds P.1.5.group.c.0 = values[c-1] for the columns listed, in order.
bool add_columns(Box *box, netsnmp_pdu *request, unsigned long branch, unsigned long group, const long *values,
                 const int *columns, int count)
{
    bool added = true;
    for (int i = 0; i < count && added; i++)
        added = request_add_int(box, request, values[columns[i] - 1], 1, 5, branch, group, columns[i], 0);
    return added;
}

// The result column of a group: 0 and *value, or 1 after the report.
int read_result(Box *box, unsigned long branch, unsigned long group, unsigned long column, int32_t *value,
                const char *action)
{
    SnmpResult result = box_read_int(box, value, 1, 5, branch, group, column, 0);
    if (result != 0) {
        report(box, result, action, RETRY);
        return 1;
    }
    return 0;
}

void show_xc_refusal(Box *box, long value)
{
    show_error("The %s at %s reported an error for the current\n  cross-connect operation: \"%s\"", model_name(box),
               box_host(box), o9550_code_text(o9550_xc_error_texts, value));
}

// The path, clear and SNCP groups sit at P.1.5.1.group.
const unsigned long PATH_BRANCH = 1;
const unsigned long PATH_SET_GROUP = 1, PATH_CLEAR_GROUP = 2, PATH_SNCP_GROUP = 4;
const unsigned long DS0_BRANCH = 2, DS0_GROUP = 2, DS0_RESULT_COLUMN = 12;

int path_group(Box *box, unsigned long group, const long *values, int count, unsigned long result_column,
               const char *action)
{
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    bool added = true;
    for (int c = 1; c <= count && added; c++)
        added = request_add_int(box, request, values[c - 1], 1, 5, PATH_BRANCH, group, c, 0);
    if (send_group(box, request, added, action, RETRY) != 0)
        return 1;
    int32_t value = 0;
    if (read_result(box, PATH_BRANCH, group, result_column, &value, action) != 0)
        return 1;
    if (value != XC_DONE) {
        show_xc_refusal(box, value);
        return 1;
    }
    return 0;
}
}

void o9550_path_address(const HsEntry *e, long out[O9550_PATH_COLUMNS])
{
    out[0] = e->slot;
    out[1] = e->port;
    out[2] = e->aug;
    out[3] = e->type == ENDPOINT_VC4 ? EP_PATH_NONE : e->au;
    const bool whole = e->type == ENDPOINT_TU3 || e->type == ENDPOINT_AU3 || e->type == ENDPOINT_VC4;
    out[4] = whole ? EP_PATH_NONE : e->channel;
}

bool o9550_check_map_number(Box *box, long map, const char *action)
{
    const long count = box->model ? (long)box->model->map_count : 2;
    if (map >= 1 && map <= count)
        return true;
    show_error("The map number %ld is not a map of the %s at %s (1 to %ld) while %s.\n-Rescan device", map,
               box->model ? box->model->name : "device", box_host(box), count, action);
    return false;
}

// --- Controllers ---------------------------------------------------------------------

int o9550_get_controllers(Box *box)
{
    box->controller1 = box->controller2 = 0;
    box->psu1_text = box->psu2_text = o9550_power_texts[0];
    box->multicast_1n = 1;
    box->displayed_map = box->active_map = 0;

    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    if (!request)
        return 1;
    request_add_null(box, request, 1, 7, 1, 1, 0);
    request_add_null(box, request, 1, 7, 1, 4, 0);
    request_add_null(box, request, 1, 7, 3, 3, 0);
    request_add_null(box, request, 1, 7, 3, 4, 0);
    request_add_null(box, request, 1, 5, 3, 1, 0);
    for (unsigned long c : {1, 2, 3, 4, 5, 6, 7, 9})
        request_add_null(box, request, 1, 2, 1, c, 0);
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &answer);
    if (result != 0) {
        report(box, result, READING, RESCAN);
        return 1;
    }
    int count = 0;
    for (netsnmp_variable_list *var = answer ? answer->variables : nullptr; var && count < CONTROLLER_FIELDS;
         var = var->next_variable, count++) {
        if (!variable_is_integer(var))
            continue;
        const long v = *var->val.integer;
        switch (count) {
        case 0: box->controller1 = (uint32_t)v; break;
        case 1: box->controller2 = (uint32_t)v; break;
        case 2: box->psu1_text = o9550_power_text(v); break;
        case 3: box->psu2_text = o9550_power_text(v); break;
        case 4: box->displayed_map = box->active_map = (int32_t)v; break;
        case 5: box->sdh_naming = v == 1; break;
        default: box->ctrl_words[count - 6] = (uint32_t)v; break;
        }
    }
    if (answer)
        snmp_free_pdu(answer);
    if (count != CONTROLLER_FIELDS) {
        show_error("Get Controllers, device returned %d fields, expected 13.", count);
        return 1;
    }
    return 0;
}

// --- DS0 map group P.1.5.2.2 -----------------------------------------------------------

namespace {
int ds0_group(Box *box, const long *values, const int *columns, int count, const char *action, const char *refusal)
{
    if (!o9550_check_map_number(box, values[0], action))
        return 1;
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    bool added = add_columns(box, request, DS0_BRANCH, DS0_GROUP, values, columns, count);
    if (send_group(box, request, added, action, RETRY) != 0)
        return 1;
    int32_t value = 0;
    if (read_result(box, DS0_BRANCH, DS0_GROUP, DS0_RESULT_COLUMN, &value, action) != 0)
        return 1;
    if (value == DS0_DONE)
        return 0;
    show_error(refusal, model_name(box), box_host(box), o9550_code_text(o9550_map_error_texts, value));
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
    const long values[11] = {box->displayed_map, DS0_TWO_WAY, slot, port, ts, count, 0, 0, 0, 0, DS0_UNMAP};
    static const int columns[] = {1, 2, 3, 4, 5, 6, 11};
    return ds0_group(box, values, columns, 7, "clearing map entries",
                     "The %s at %s reported an error for the current\n  unmap operation: \"%s\"");
}

// --- Path groups P.1.5.1.g -------------------------------------------------------------

int o9550_set_map_entries(Box *box, HsEntry *first, HsEntry *second, CrossConnectType direction, uint8_t count)
{
    const char *action = "setting map entries";
    if (!first || !second || !o9550_check_map_number(box, box->displayed_map, action))
        return 1;
    long v[15];
    v[0] = second->type;
    v[1] = box->displayed_map;
    o9550_path_address(second, v + 2);
    o9550_path_address(first, v + 7);
    v[12] = direction;  // path coding: 1 one-way, 2 two-way
    v[13] = count;
    v[14] = EXECUTE;
    return path_group(box, PATH_SET_GROUP, v, 15, 16, action);
}

int o9550_clear_map_entries(Box *box, HsEntry *first, uint8_t count)
{
    const char *action = "clearing map entries";
    if (!first || !o9550_check_map_number(box, box->displayed_map, action))
        return 1;
    long v[8];
    v[0] = box->displayed_map;
    o9550_path_address(first, v + 1);
    v[6] = count;
    v[7] = EXECUTE;
    return path_group(box, PATH_CLEAR_GROUP, v, 8, 9, action);
}

int o9550_set_sncp_map_entries(Box *box, HsEntry *protected_entry, HsEntry *primary, HsEntry *secondary,
                               uint8_t count)
{
    const char *action = "setting SNCP map entries";
    if (!protected_entry || !primary || !secondary || !o9550_check_map_number(box, box->displayed_map, action))
        return 1;
    long v[20];
    v[0] = primary->type;
    v[1] = box->displayed_map;
    o9550_path_address(primary, v + 2);
    o9550_path_address(secondary, v + 7);
    o9550_path_address(protected_entry, v + 12);
    v[17] = SNCP_FIXED_C18;
    v[18] = count;
    v[19] = EXECUTE;
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    bool added = true;
    for (int c = 1; c <= 20 && added; c++)
        added = request_add_int(box, request, v[c - 1], 1, 5, PATH_BRANCH, PATH_SNCP_GROUP, c, 0);
    if (!added) {
        snmp_free_pdu(request);
        report(box, SNMP_RESULT_BAD_TYPE, action, RETRY);
        return 1;
    }
    netsnmp_pdu *answer = nullptr;
    const SnmpResult set_result = snmp_request(box->set_session, request, &answer);
    if (answer)
        snmp_free_pdu(answer);
    // The device answers genErr for some refusals and still posts its
    // reason: the result column is read before anything is reported.
    const bool gen_err = set_result == snmp_status_result(SNMP_ERR_GENERR);
    if (set_result != 0 && !gen_err) {
        report(box, set_result, action, RETRY);
        return 1;
    }
    int32_t value = 0;
    if (read_result(box, PATH_BRANCH, PATH_SNCP_GROUP, 21, &value, action) != 0)
        return 1;
    if (value != XC_DONE) {
        show_xc_refusal(box, value);
        return 1;
    }
    if (gen_err) {
        show_error(SNMP_TEXT, box_host(box), action, "Generic Error",
                   "The O95xx did not report a reason for the mapping error.");
        return 1;
    }
    return 0;
}

// --- Single writes ------------------------------------------------------------------------

int o9550_clear_map(Box *box, int map)
{
    if (!o9550_check_map_number(box, map, "clearing map entries"))
        return 1;
    return write_int(box, map, "clearing map entries", RETRY, 1, 5, 3, 2, 0);
}

int o9550_store_map(Box *box, int what)
{
    return write_int(box, what, what == 1 ? "storing map" : "retrieving map", RETRY, 1, 8, 1, 0);
}

int o9550_activate_map(Box *box)
{
    if (!o9550_check_map_number(box, box->active_map, "activating map"))
        return 1;
    return write_int(box, box->active_map, "activating map", RETRY, 1, 5, 3, 1, 0);
}

int o9550_reset_system(Box *box, int kind) { return write_int(box, kind, "sending reset command", " ", 1, 8, 3, 0); }

// --- File transfer -------------------------------------------------------------------------

int o9550_start_file_transfer(Box *box, uint32_t family_word, const char *server, const char *file_name,
                              uint8_t file_type, uint8_t slot)
{
    // The group is built first, so an address that is no IPv4 text is
    // refused before the device is told anything.
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    const char *address = server ? server : "";
    bool added;
    if ((family_word & 0xffff) == AF_INET6_WINSOCK)
        added = request_add_text(box, request, 's', address, 1, 11, 8, 0);
    else
        added = request_add_text(box, request, 'a', address, 1, 11, 1, 0);
    added = added && request_add_text(box, request, 's', file_name ? file_name : "", 1, 11, 2, 0);
    added = added && request_add_int(box, request, file_type, 1, 11, 3, 0);
    if (slot)
        added = added && request_add_int(box, request, slot, 1, 11, 4, 0);
    added = added && request_add_int(box, request, TRANSFER_START, 1, 11, 5, 0);
    if (!added) {
        snmp_free_pdu(request);
        show_snmp_error(box, SNMP_RESULT_BAD_TYPE, TRANSFER, " ");
        return 1;
    }
    if (write_int(box, TRANSFER_PREPARE, TRANSFER, " ", 1, 11, 5, 0) != 0) {
        snmp_free_pdu(request);
        return 1;
    }
    return send_group(box, request, true, TRANSFER, " ");
}

const char *o9550_poll_file_transfer(Box *box, int *state, int *percent)
{
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    request_add_null(box, request, 1, 11, 7, 0);
    request_add_null(box, request, 1, 11, 6, 0);
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &answer);
    if (result != 0) {
        *state = TRANSFER_FAILED;
        report(box, result, TRANSFER, " ");
        return nullptr;
    }
    long status = 0;
    char progress[64] = "";
    const bool have_text = transfer_poll_answer(answer, &status, progress, sizeof progress);
    if (answer)
        snmp_free_pdu(answer);
    if (!have_text) {
        *state = TRANSFER_FAILED;
        show_error(SNMP_TEXT, box_host(box), TRANSFER, "", " ");
        return nullptr;
    }
    int value = 0;
    if (sscanf(progress, " %d", &value) != 1)
        value = 0;
    *percent = value;
    *state = o9550_transfer_state_class(status);
    return o9550_code_text(o9550_transfer_status_texts, status);
}

// --- Information and state reads -----------------------------------------------------------

int o9550_get_mainboard_firmware_info(Box *box, char *buffer, int capacity)
{
    return read_text(box, buffer, capacity, 1, 7, 1, 3, 0);
}

int o9550_get_card_firmware_info(Box *box, uint8_t slot, char *buffer, int capacity)
{
    return read_text(box, buffer, capacity, 1, 7, 2, 1, CARD_FIRMWARE_COLUMN, slot);
}

int o9550_get_card_hardware_info(Box *box, uint8_t slot, char *buffer, int capacity)
{
    return read_text(box, buffer, capacity, 1, 7, 2, 1, CARD_HARDWARE_COLUMN, slot);
}

int o9550_get_card_state(Box *box, uint8_t slot, const char **text)
{
    int32_t value = 0;
    if (box_read_int(box, &value, 1, 7, 2, 1, CARD_STATE_COLUMN, slot) != 0) {
        *text = NO_RESPONSE;
        return -1;
    }
    *text = value > 0 ? code_text(o9550_card_state_texts, (uint32_t)value, 0) : "unknownState";
    return value == CARD_WORKING;
}

int o9550_get_sync_status(Box *box, const char **text)
{
    int32_t value = 0;
    if (box_read_int(box, &value, 1, 7, 1, 7, 0) != 0) {
        *text = NO_RESPONSE;
        return -1;
    }
    *text = value > 0 ? code_text(o9550_sync_texts, (uint32_t)value, 0) : "unknownState";
    return value == IN_SYNC;
}

int o9550_get_working_controller(Box *box) { return box_read_state(box, 1, 7, 1, 8, 0); }

int o9550_get_redundant_controller(Box *box)
{
    const int value = box_read_state(box, 1, 7, 1, 9, 0);
    return value < 0 ? -1 : value == REDUNDANT_PRESENT;
}

int o9550_get_ssh_enabled(Box *box, uint8_t *on)
{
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
    return write_int(box, on + 1, "setting configuration", RETRY, 1, 1, 8, 1, 0);
}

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
