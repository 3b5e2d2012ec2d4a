// The O9550R family's E1/T1 mapper on the device: the mapper-wide setup
// (type, out-of-service pattern, idle byte), the per-port frame setup, their
// changed-only writes with what a change implies (a device re-read after a
// type change, the port's timeslots rebuilt after a frame-type change), and
// the frame-setup copy command group.
#include "backends/o9550/o9550_cards.h"

#include "backends/am3440/am3440_request.h"

#include "core/box.h"
#include "core/snmp_access.h"

// Reads and writes the E1/T1 mapper's rows over SNMP through two shared helpers: read_columns
// sends one GET for several columns of a row, write_columns one SET. The setters first read the
// device's present values, then send just the columns that differ, so an unchanged setup causes no
// write. Follow-up work, the type-change hook or the rebuild of a port's timeslots, runs after a
// successful SET. The copy commands skip the comparison and send their whole column group. Request
// names are built in box->oid, a buffer shared by the whole box, so a name there lasts until the
// next one is built.
const char *const mapper_oos_texts[16] = {"0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111",
                                          "1000", "1001", "1010", "1011", "1100", "1101", "1110", "1111"};

// Stays null until the shell installs it, so set_mapper_setup tests it before the call.
void (*o9550_mapper_type_changed)(Box *box) = nullptr;

namespace {
const char READING[] = "reading configuration";
const char SETTING[] = "setting configuration";
const char RETRY[] = "Retry Operation";

// P.table.c.index as a suffix; the column goes at the returned position.
int row_suffix(unsigned long *suffix, const unsigned long *table, int table_len, const unsigned long *index,
               int index_len, int *column_at)
{
    int n = 0;
    for (int i = 0; i < table_len; i++)
        suffix[n++] = table[i];
    *column_at = n++;
    for (int i = 0; i < index_len; i++)
        suffix[n++] = index[i];
    return n;
}

// Adds the row's columns to a GET; the OID length of each.
int add_row(Box *box, netsnmp_pdu *request, unsigned long *suffix, int n, int column_at, const unsigned long *columns,
            int count)
{
    int len = 0;
    for (int k = 0; k < count; k++) {
        suffix[column_at] = columns[k];
        // Each name overwrites the last one in box->oid; that works because snmp_add_null_var
        // copies the name into the request. The columns differ in one number and not in length, so
        // the last len holds for the whole row.
        len = box_oid_suffix(box, suffix, n);
        snmp_add_null_var(request, box->oid, (size_t)len);
    }
    return len;
}

// Looks at the count answer variables from var on, stopping at one whose
// name is not as long as the request's; each INTEGER answer whose name is a
// requested column's goes to out (by position in columns). The mask of the
// columns filled.
uint32_t fill_row(Box *box, const netsnmp_variable_list *var, unsigned long *suffix, int n, int column_at, int len,
                  const unsigned long *columns, int count, uint8_t **out)
{
    // Bit k stands for columns[k], so the caller can tell a complete row from a partial one
    // whatever order the answers come in.
    uint32_t filled = 0;
    for (int seen = 0; var && seen < count; var = var->next_variable, seen++) {
        if (var->name_length != (size_t)len)
            break;
        for (int k = 0; k < count; k++) {
            // The expected name is rebuilt in box->oid for each candidate column, which also
            // changes suffix[column_at] for the caller.
            suffix[column_at] = columns[k];
            box_oid_suffix(box, suffix, n);
            if (snmp_oid_compare(var->name, var->name_length, box->oid, (size_t)len) != 0)
                continue;
            // An answer such as noSuchInstance carries the right name but no INTEGER; its bit
            // stays clear and its out field keeps its old value. The fields are bytes, so just the
            // low eight bits are kept: 300 would be stored as 44.
            if (variable_is_integer(var)) {
                *out[k] = (uint8_t)(*var->val.integer & 0xff);
                filled |= 1u << k;
            }
            break;
        }
    }
    return filled;
}

// One GET of P.table.c.index for the columns into out. 0 when all were
// filled; 1 after a report (message when some were missing).
int read_columns(Box *box, const unsigned long *table, int table_len, const unsigned long *index, int index_len,
                 const unsigned long *columns, int count, uint8_t **out, const char *missing)
{
    // out[k] receives columns[k], so the two arrays must run in parallel. When a value is missing,
    // the fields that did arrive have already been written, so out is complete only when 0 is
    // returned.
    unsigned long suffix[16];
    int column_at = 0;
    const int n = row_suffix(suffix, table, table_len, index, index_len, &column_at);
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    const int len = add_row(box, request, suffix, n, column_at, columns, count);
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &answer);
    if (result != 0) {
        show_snmp_error_box(box, result, READING, RETRY);
        return 1;
    }
    const uint32_t filled =
        fill_row(box, answer ? answer->variables : nullptr, suffix, n, column_at, len, columns, count, out);
    if (answer)
        snmp_free_pdu(answer);
    // The full mask has one bit per column: three columns need 0x7, four need 0xf.
    if (filled != (1u << count) - 1) {
        show_error("%s", missing);
        return 1;
    }
    return 0;
}

// One SET of the (column, value) pairs at P.table.c.index; 0 or 1 after
// show_snmp_error.
int write_columns(Box *box, const unsigned long *table, int table_len, const unsigned long *index, int index_len,
                  const unsigned long *columns, const long *values, int count)
{
    unsigned long suffix[16];
    int n = 0;
    for (int i = 0; i < table_len; i++)
        suffix[n++] = table[i];
    const int column_at = n++;
    for (int i = 0; i < index_len; i++)
        suffix[n++] = index[i];
    // All the pairs travel in one SET, so a change of several columns is a single request to the
    // device.
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    char text[24];
    for (int k = 0; k < count; k++) {
        suffix[column_at] = columns[k];
        int len = box_oid_suffix(box, suffix, n);
        // snmp_add_var takes its value as text and parses it by the type letter, here 'i' for
        // INTEGER, hence the detour through a string.
        snprintf(text, sizeof text, "%ld", values[k]);
        snmp_add_var(request, box->oid, (size_t)len, 'i', text);
    }
    return request_send_set(box, request, true, SETTING, RETRY);
}

const unsigned long setup_table[4] = {1, 3, 1, 1};
const unsigned long setup_index[1] = {1};
const unsigned long frame_table[4] = {1, 3, 3, 1};
// The order matches the fields arrays of both frame readers: frame type, FDL, SSM, column11.
// Changing it here means changing both.
const unsigned long frame_columns[4] = {3, 4, 5, 11};
const char FRAME_MISSING[] = "get_mapper_frame_setup(), device did not return all parameters";
// The copy command is a group of scalars, so its index is the single 0: column 7 is written as
// P.1.3.2.7.0.
const unsigned long copy_table[3] = {1, 3, 2};
const unsigned long copy_index[1] = {0};

int copy_frame(Box *box, const unsigned long *columns, const long *values, int count)
{
    if (!box)
        return 1;
    return write_columns(box, copy_table, 3, copy_index, 1, columns, values, count);
}
}

int get_mapper_setup(Box *box, MapperSetup *out)
{
    const unsigned long columns[3] = {2, 3, 4};
    // Same order as columns: 2 is the type, 3 the out-of-service code, 4 the idle byte.
    uint8_t *fields[3] = {&out->type, &out->oos_code, &out->idle};
    return read_columns(box, setup_table, 4, setup_index, 1, columns, 3, fields,
                        "get_mapper_setup(), device did not return all parameters");
}

int set_mapper_setup(Box *box, const MapperSetup *wanted)
{
    if (!box || !wanted)
        return 1;
    MapperSetup now = {};
    // Without the present values there is nothing to compare with, so a failed read, already
    // reported, ends the call before anything is written.
    if (get_mapper_setup(box, &now) != 0)
        return 1;
    unsigned long columns[3];
    long values[3];
    int count = 0;
    // The comma operator finishes the column's store before count++ takes effect, so both arrays
    // use the same position. If the device has type 1, code 3, idle 0xff and type 2, code 3, idle
    // 0xff is wanted, count ends at 1 and just column 2 is sent.
    if (wanted->type != now.type)
        columns[count] = 2, values[count++] = wanted->type;
    if (wanted->oos_code != now.oos_code)
        columns[count] = 3, values[count++] = wanted->oos_code;
    if (wanted->idle != now.idle)
        columns[count] = 4, values[count++] = wanted->idle;
    if (count == 0)
        return 0;
    if (write_columns(box, setup_table, 4, setup_index, 1, columns, values, count) != 0)
        return 1;
    // Both virtual cards change shape and the device clears the maps.
    if (wanted->type != now.type && o9550_mapper_type_changed)
        o9550_mapper_type_changed(box);
    return 0;
}

int get_mapper_frame_setup(Box *box, uint8_t vs, uint8_t port, MapperFrameSetup *out)
{
    // The row is P.1.3.3.1.c.vs.port, the virtual slot before the port. column11 is read with the
    // rest, so a device that leaves it out makes the whole read fail.
    const unsigned long index[2] = {vs, port};
    uint8_t *fields[4] = {&out->frame_type, &out->fdl, &out->ssm, &out->column11};
    return read_columns(box, frame_table, 4, index, 2, frame_columns, 4, fields, FRAME_MISSING);
}

void show_mapper_frame_missing() { show_error("%s", FRAME_MISSING); }

int get_mapper_frame_setups(Box *box, uint8_t vs, uint8_t first_port, int count, MapperFrameSetup *out,
                            uint8_t *complete)
{
    unsigned long suffix[16];
    int column_at = 0;
    unsigned long index[2] = {vs, first_port};
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    int n = 0, len = 0;
    for (int i = 0; i < count; i++) {
        // Every port's row has the same shape, so n and len from the last round serve for all the
        // ports when the answer is taken apart.
        index[1] = (unsigned long)(first_port + i);
        n = row_suffix(suffix, frame_table, 4, index, 2, &column_at);
        len = add_row(box, request, suffix, n, column_at, frame_columns, 4);
    }
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &answer);
    if (result != 0) {
        if (answer)
            snmp_free_pdu(answer);
        // On this path neither out nor complete has been written, so the caller must not look at
        // them.
        return snmp_result_status(result) == SNMP_ERR_TOOBIG ? MAPPER_FRAMES_TOO_BIG : MAPPER_FRAMES_FAILED;
    }
    // Port i's four answers start at answer variable 4 i, as asked.
    const netsnmp_variable_list *var = answer ? answer->variables : nullptr;
    for (int i = 0; i < count; i++) {
        index[1] = (unsigned long)(first_port + i);
        row_suffix(suffix, frame_table, 4, index, 2, &column_at);
        MapperFrameSetup *o = &out[i];
        uint8_t *fields[4] = {&o->frame_type, &o->fdl, &o->ssm, &o->column11};
        // An incomplete port may still have some of its fields filled; complete[i] is what tells
        // whether out[i] can be used.
        complete[i] = fill_row(box, var, suffix, n, column_at, len, frame_columns, 4, fields) == 0xf;
        // The position moves on by four even when values were missing, so one bad port does not
        // shift the next: port i = 2 is looked for from variable 8 on.
        for (int k = 0; k < 4 && var; k++)
            var = var->next_variable;
    }
    if (answer)
        snmp_free_pdu(answer);
    return MAPPER_FRAMES_READ;
}

int set_mapper_frame_setup(Box *box, uint8_t vs, uint8_t port, MapperPortContext *context, int t1)
{
    if (!box || !context)
        return 1;
    // context->setup holds the wanted values; now is read fresh, so the comparison is with the
    // device and not with what a dialog loaded earlier.
    MapperFrameSetup now = {};
    if (get_mapper_frame_setup(box, vs, port, &now) != 0)
        return 1;
    const MapperFrameSetup &wanted = context->setup;
    unsigned long columns[3];
    long values[3];
    int count = 0;
    if (wanted.frame_type != now.frame_type)
        columns[count] = 3, values[count++] = wanted.frame_type;
    if (wanted.fdl != now.fdl)
        columns[count] = 4, values[count++] = wanted.fdl;
    // A T1 port has no SSM setting: whatever was read is never written.
    if (!t1 && wanted.ssm != now.ssm)
        columns[count] = 5, values[count++] = wanted.ssm;
    if (count == 0)
        return 0;
    const unsigned long index[2] = {vs, port};
    if (write_columns(box, frame_table, 4, index, 2, columns, values, count) != 0)
        return 1;
    HsEntry *node = context->port;
    // The rebuild reads the frame type from the device again, so it has to come after the
    // successful SET. The old timeslots go first, or the port would hold both layouts, and the
    // notice comes last, when the new nodes are in place. With a null context->port just the
    // device is changed.
    if (wanted.frame_type != now.frame_type && node) {
        free_hs_children(node);
        o9550_add_timeslot_entries(box, node);
        notify_subtree_replaced(node->card);
    }
    return 0;
}

int copy_mapper_frame_to_ports(Box *box, uint8_t vs, uint8_t port, uint8_t first_port, uint8_t last_port)
{
    // Columns 1 and 2 name the source, 4 and 6 the first and last target port, 7 the command.
    // Copying VS 2 port 5 to ports 6 to 10 sends 2, 5, 6, 10 and command 1.
    const unsigned long columns[5] = {1, 2, 4, 6, 7};
    const long values[5] = {vs, port, first_port, last_port, MAPPER_COPY_TO_PORTS};
    return copy_frame(box, columns, values, 5);
}

int copy_mapper_frame_to_slots(Box *box, uint8_t vs, uint8_t port, uint8_t first_slot, uint8_t last_slot)
{
    // The slot range has its own columns, 3 and 5, in place of the port range's 4 and 6.
    const unsigned long columns[5] = {1, 2, 3, 5, 7};
    const long values[5] = {vs, port, first_slot, last_slot, MAPPER_COPY_TO_SLOTS};
    return copy_frame(box, columns, values, 5);
}

int copy_mapper_frame_to_all(Box *box, uint8_t vs, uint8_t port)
{
    // No range is sent, since command 3 needs just the source port.
    const unsigned long columns[3] = {1, 2, 7};
    const long values[3] = {vs, port, MAPPER_COPY_TO_ALL};
    return copy_frame(box, columns, values, 3);
}
