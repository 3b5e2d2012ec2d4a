// The cell-array engine: dialogs whose settings are single INTEGER objects
// (signaling matrices, per-port baud and loopback cells, group members) read
// with one GET and written one SET per changed cell.
#include <cstring>
#include <vector>

#include "cards/card_dialog.h"
#include "core/box.h"
#include "core/snmp_access.h"
#include "core/snmp_exchange.h"

namespace {

// Holds its own copy of the OID, because box->oid is one shared buffer that the next cell
// overwrites.
struct CellOid {
    int cell;
    std::vector<unsigned long> oid;
};

}  // namespace

// The OIDs of the cells that are read and written, in cell order.
static std::vector<CellOid> cell_oids(Box *box, const CellArray *cells, const void *context)
{
    std::vector<CellOid> oids;
    for (int cell = 0; cell < cells->count; ++cell) {
        // The callback leaves the OID in box->oid and returns its length; zero or less leaves the
        // cell out of the request.
        int length = cells->cell_oid(box, context, cell);
        if (length > 0)
            oids.push_back({cell, std::vector<unsigned long>(box->oid, box->oid + length)});
    }
    return oids;
}

int read_cell_array(Box *box, const CellArray *cells, const void *context, int32_t *values)
{
    return read_cell_array_counted(box, cells, context, values, nullptr);
}

// Fills values for every cell and, if matched is given, counts those the device supplied. Returns
// 1 only when the request fails, so a caller that must know whether cells are missing has to look
// at matched.
int read_cell_array_counted(Box *box, const CellArray *cells, const void *context, int32_t *values, int *matched)
{
    if (matched)
        *matched = 0;
    // Set first, so that a cell with no OID or no answer holds the unread value and not leftover
    // memory.
    for (int cell = 0; cell < cells->count; ++cell)
        values[cell] = cells->unread;
    std::vector<CellOid> oids = cell_oids(box, cells, context);
    if (oids.empty())
        return 0;
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    for (const CellOid &cell : oids)
        snmp_add_null_var(request, cell.oid.data(), cell.oid.size());
    netsnmp_pdu *response = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &response);
    if (result) {
        show_snmp_error(box, result, "reading configuration", "Retry Operation");
        return 1;
    }
    if (!response)
        return 0;
    // The first OID's length stands for all of them in the comparisons below, so the cells of one
    // array must have OIDs of equal length.
    size_t length = oids[0].oid.size();
    int taken = 0;
    for (netsnmp_variable_list *var = response->variables; var && taken < cells->count;
         var = var->next_variable, ++taken) {
        // Anything but an INTEGER of the expected length ends the loop; the cells not yet filled
        // keep the unread value.
        if (var->name_length != length || var->type != ASN_INTEGER || !var->val.integer)
            break;
        // Cells are found by OID and not by position, so the order of the answer does not matter.
        for (const CellOid &cell : oids) {
            if (memcmp(cell.oid.data(), var->name, length * sizeof(oid)) == 0) {
                long value = *var->val.integer;
                // With low_byte set, a reading of 0x0103 becomes 3.
                values[cell.cell] = cells->low_byte ? static_cast<int32_t>(value & 0xff) : static_cast<int32_t>(value);
                if (matched)
                    ++*matched;
                break;
            }
        }
    }
    snmp_free_pdu(response);
    return 0;
}

// Sends one SET per changed cell and stops at the first failure; cells set before it stay changed
// on the device.
int write_cell_array(Box *box, const CellArray *cells, const void *context, const int32_t *new_values,
                     const int32_t *old_values)
{
    for (int cell = 0; cell < cells->count; ++cell) {
        if (new_values[cell] == old_values[cell])
            continue;
        // Built just before the SET, since the OID travels in the shared box->oid.
        int length = cells->cell_oid(box, context, cell);
        if (length <= 0)
            continue;
        SnmpResult result = my_snmp_set_int(box->set_session, box->oid, length, new_values[cell]);
        if (result) {
            show_snmp_error(box, result, "setting configuration", "Retry Operation");
            return 1;
        }
    }
    return 0;
}

// Reads the device again and compares with that, not with what the dialog showed at opening. A
// cell the device did not supply compares as the unread value, so any other new value is written.
int cell_array_ok(Box *box, const CellArray *cells, const void *context, const int32_t *new_values)
{
    // At least one element, so that data() is a real pointer even for an empty array.
    std::vector<int32_t> device_values(static_cast<size_t>(cells->count > 0 ? cells->count : 1));
    if (read_cell_array(box, cells, context, device_values.data()))
        return 1;
    return write_cell_array(box, cells, context, new_values, device_values.data());
}
