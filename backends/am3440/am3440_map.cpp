// The AM3440 DS0 map operations: map and unmap as one SET of the map command
// group followed by a GET of its result, clearing a whole map, store and
// retrieve with the device's busy poll, and activation; and the check that
// keeps a map number the device cannot hold from ever being sent.
#include "backends/am3440/am3440.h"
#include "backends/am3440/am3440_request.h"

#include "core/clock.h"
#include "core/models.h"
#include "core/snmp_access.h"

namespace {
const char RETRY[] = "Retry Operation";

// Columns of the DS0 map command group P.1.8.4.c.0.
enum {
    GROUP_MAP = 1,
    GROUP_DST_SLOT = 2,
    GROUP_DST_PORT = 3,
    GROUP_DST_TS = 4,
    GROUP_COUNT = 5,
    GROUP_CHANNEL = 6,
    GROUP_SRC_SLOT = 7,
    GROUP_SRC_PORT = 8,
    GROUP_SRC_TS = 9,
    GROUP_COMMAND = 10,
    GROUP_RESULT = 11,
    GROUP_COLUMNS = 11,
};
const long COMMAND_UNMAP = 1;
const long COMMAND_MAP = 3;
const long RESULT_DONE = 2;

// The parameter columns a command sends, in this order, the command last.
const int map_columns[] = {GROUP_MAP,      GROUP_DST_SLOT, GROUP_DST_PORT, GROUP_DST_TS, GROUP_COUNT,
                           GROUP_CHANNEL,  GROUP_SRC_SLOT, GROUP_SRC_PORT, GROUP_SRC_TS, GROUP_COMMAND};
const int unmap_columns[] = {GROUP_MAP, GROUP_DST_SLOT, GROUP_DST_PORT, GROUP_DST_TS, GROUP_COUNT,
                             GROUP_COMMAND};

struct GroupCommand {
    const int *columns;
    int column_count;
    const char *action;
    const char *refusal;  // the device's refusal, with model, host and reason
};

const GroupCommand map_command = {
    map_columns, (int)(sizeof map_columns / sizeof map_columns[0]), "setting map entries",
    "The %s at %s reported an error for the current\n  map operation: \"%s\""};
const GroupCommand unmap_command = {
    unmap_columns, (int)(sizeof unmap_columns / sizeof unmap_columns[0]), "clearing map entries",
    "The %s at %s reported an error for the current\n  unmap operation: \"%s\""};

// One SET of the command's columns (values by column number), then the read
// of the result column.
int write_command_group(Box *box, const GroupCommand *command, const long *values)
{
    if (!am3440_check_map_number(box, values[GROUP_MAP], command->action))
        return 1;
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    bool added = true;
    for (int i = 0; i < command->column_count; i++) {
        int c = command->columns[i];
        added = added && request_add_int(box, request, values[c], 1, 8, 4, c, 0);
    }
    if (!added) {
        snmp_free_pdu(request);
        show_snmp_error(box, SNMP_RESULT_BAD_TYPE, command->action, RETRY);
        return 1;
    }
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->set_session, request, &answer);
    if (answer)
        snmp_free_pdu(answer);
    if (result != 0) {
        show_snmp_error(box, result, command->action, RETRY);
        return 1;
    }

    int32_t code = 0;
    int length = sizeof code;
    int len = box_oid(box, 1, 8, 4, GROUP_RESULT, 0);
    result = my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_INTEGER, &code, &length);
    if (result != 0) {
        show_snmp_error_box(box, result, command->action, RETRY);
        return 1;
    }
    if (code == RESULT_DONE)
        return 0;
    show_error(command->refusal, box->model->name, box_host(box), am3440_map_error_text(code));
    return 1;
}

const char *store_action(int what) { return what == 1 ? "storing map" : "retrieving map"; }
}

long am3440_map_count(const Box *box)
{
    return box && box->model && box->model->map_count ? (long)box->model->map_count : (long)AM3440_MAPS;
}

bool am3440_map_number_valid(const Box *box, long map) { return map >= 1 && map <= am3440_map_count(box); }

bool am3440_check_map_number(Box *box, long map, const char *action)
{
    if (am3440_map_number_valid(box, map))
        return true;
    show_error("The map number %ld is not a map of the %s at %s (1 to %ld) while %s.\n-Rescan device", map,
               box->model ? box->model->name : "device", box_host(box), am3440_map_count(box), action);
    return false;
}

int am3440_set_map_entry_raw(Box *box, uint8_t src_slot, uint8_t src_port, uint8_t src_ts, uint8_t dst_slot,
                             uint8_t dst_port, uint8_t dst_ts, ChannelType channel_kind, uint8_t count,
                             int one_way)
{
    // The device takes each request as it comes; the direction is the
    // caller's business (a 1:N multicast two-way map is two requests).
    (void)one_way;
    long values[GROUP_COLUMNS + 1] = {};
    values[GROUP_MAP] = box->displayed_map;
    values[GROUP_DST_SLOT] = dst_slot;
    values[GROUP_DST_PORT] = dst_port;
    values[GROUP_DST_TS] = dst_ts;
    values[GROUP_COUNT] = count;
    values[GROUP_CHANNEL] = channel_kind;
    values[GROUP_SRC_SLOT] = src_slot;
    values[GROUP_SRC_PORT] = src_port;
    values[GROUP_SRC_TS] = src_ts;
    values[GROUP_COMMAND] = COMMAND_MAP;
    return write_command_group(box, &map_command, values);
}

int am3440_clear_map_entry_raw(Box *box, uint8_t slot, uint8_t port, uint8_t ts, uint8_t count)
{
    long values[GROUP_COLUMNS + 1] = {};
    values[GROUP_MAP] = box->displayed_map;
    values[GROUP_DST_SLOT] = slot;
    values[GROUP_DST_PORT] = port;
    values[GROUP_DST_TS] = ts;
    values[GROUP_COUNT] = count;
    values[GROUP_COMMAND] = COMMAND_UNMAP;
    return write_command_group(box, &unmap_command, values);
}

int am3440_clear_map(Box *box, int map)
{
    if (!am3440_check_map_number(box, map, "clearing map entries"))
        return 1;
    int len = box_oid(box, 1, 8, 5, 5, 0);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, map);
    if (result != 0) {
        show_snmp_error_box(box, result, "clearing map entries", RETRY);
        return 1;
    }
    return 0;
}

int am3440_store_map(Box *box, int what)
{
    const char *action = store_action(what);
    int len = box_oid(box, 1, 3, 1, 0);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, what);
    if (result != 0) {
        show_snmp_error_box(box, result, action, RETRY);
        return 1;
    }
    // The device reads back the request plus 10 while it is busy.
    const int32_t busy = what + 10;
    for (int poll = 0; poll < AM3440_STORE_POLLS; poll++) {
        tarvo_sleep_ms(AM3440_STORE_POLL_MS);
        int32_t value = 0;
        int length = sizeof value;
        len = box_oid(box, 1, 3, 1, 0);
        result = my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_INTEGER, &value, &length);
        if (result != 0) {
            show_snmp_error_box(box, result, action, RETRY);
            return 1;
        }
        if (value != busy)
            return 0;
    }
    // Still busy after two minutes: the map is not known to be stored (or
    // retrieved), so the caller must not take it as done.
    show_error("The %s at %s did not finish %s within two minutes.\n-%s", box->model->name, box_host(box),
               action, RETRY);
    return 1;
}

int am3440_activate_map(Box *box)
{
    if (!am3440_check_map_number(box, box->active_map, "activating map"))
        return 1;
    int len = box_oid(box, 1, 8, 1, 0);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, box->active_map);
    if (result != 0) {
        show_snmp_error_box(box, result, "activating map", RETRY);
        return 1;
    }
    return 0;
}
