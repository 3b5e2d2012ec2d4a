// The AM3440 DS0 map operations: map and unmap as one SET of the map command
// group followed by a GET of its result, clearing a whole map, store and
// retrieve with the device's busy poll, and activation; and the check that
// keeps a map number the device cannot hold from ever being sent.
#include "backends/am3440/am3440.h"
#include "backends/am3440/am3440_request.h"
#include "backends/am3440/ds0_group.h"

#include "core/clock.h"
#include "core/models.h"
#include "core/snmp_access.h"

namespace {
const char RETRY[] = "Retry Operation";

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
    return ds0_write_map(&am3440_ds0_layout, box, src_slot, src_port, src_ts, dst_slot, dst_port, dst_ts,
                         channel_kind, count);
}

int am3440_clear_map_entry_raw(Box *box, uint8_t slot, uint8_t port, uint8_t ts, uint8_t count)
{
    return ds0_write_unmap(&am3440_ds0_layout, box, slot, port, ts, count);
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
