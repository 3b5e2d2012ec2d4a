// The SNMP access layer: the request helpers on a Box's sessions and the two
// reporters of failed exchanges.
#include "core/snmp_access.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "core/box.h"
#include "core/snmp_exchange.h"
#include "core/ui.h"

// Builds SNMP GET and SET requests, hands them to snmp_request and turns failures into text for
// the user. The column helpers put column numbers into box->oid, so the caller fills in the rest
// of the OID first and finds the column position changed afterwards. A report picks the first
// matching row of a style, fills in its placeholders, and offers the text to the installed watch
// before a dialog shows it. The work buffer and the watch are shared state without locking here.
static_assert(std::is_same<oid, unsigned long>::value, "Box.oid holds net-snmp sub-identifiers");
static_assert(SNMP_RESULT_ERROR == STAT_ERROR && SNMP_RESULT_TIMEOUT == STAT_TIMEOUT,
              "the low half is the exchange's own status");
static_assert(SNMP_RESULT_NO_SUCH_NAME == snmp_status_result(SNMP_ERR_NOSUCHNAME), "noSuchName in the high half");

const CodeText snmp_error_texts[19] = {
    {1, "Too Big"},
    {2, "Unknown object name"},
    {3, "Bad value"},
    {4, "Read-only access"},
    {5, "Generic Error"},
    {6, "Access violation"},
    {7, "Wrong type"},
    {8, "Wrong length"},
    {9, "Wrong encoding"},
    {10, "Wrong value"},
    {11, "No creation"},
    {12, "Inconsistent value"},
    {13, "Resource unavailable"},
    {14, "Commit failed"},
    {15, "Undo failed"},
    {16, "Authorization error"},
    {17, "Not writable"},
    {18, "Inconsistent name"},
    {0, ""},
};

const char *snmp_error_text(uint32_t code)
{
    // Status 0 and unlisted codes both stop on the end row and give an empty text.
    return ::code_text(snmp_error_texts, code, 0);
}

namespace {

// One column per bit of the 32-bit mask: bit k - 1 stands for column k, so 1u << 31 is column 32.
const int MAX_COLUMNS = 32;
const char *const READING = "reading configuration";
const char *const SETTING = "setting configuration";
const char *const RETRY = "Retry Operation";

const char *or_empty(const char *text) { return text ? text : ""; }

// Refuses zero and negative lengths before they are cast to size_t, where a negative one would
// turn huge.
bool oid_fits(int oid_len) { return oid_len > 0 && oid_len <= MAX_OID_LEN; }

// The column OIDs of a masked request: the column number goes into the work
// buffer at column_index, one column at a time.
bool column_args_valid(const Box *box, int oid_len, int column_index)
{
    // The OID must fit both the library's limit and the box's work buffer. The column position
    // must lie inside the part that is sent, or each column would name the same object.
    return box && oid_fits(oid_len) && oid_len <= BOX_OID_MAX && column_index >= 0 && column_index < oid_len;
}

int add_int_var(netsnmp_pdu *pdu, const oid *name, int oid_len, int32_t value)
{
    // snmp_add_var takes the value as text; the longest, -2147483648, needs 12 bytes with its NUL.
    char text[16];
    snprintf(text, sizeof text, "%d", (int)value);
    return snmp_add_var(pdu, name, (size_t)oid_len, 'i', text);
}

}

// On entry *length is the buffer's capacity in bytes, on success the size of the value, for a
// string without its NUL. When the result is not 0, buffer and *length are left as they were.
// Nothing is reported here except an unsupported type; the caller reports the rest.
SnmpResult my_snmp_get(void *session, const unsigned long *name, int oid_len, int type, void *buffer, int *length)
{
    if (!oid_fits(oid_len))
        return SNMP_RESULT_BAD_TYPE;
    netsnmp_pdu *pdu = snmp_pdu_create(SNMP_MSG_GET);
    if (!snmp_add_null_var(pdu, name, (size_t)oid_len)) {
        // The PDU was not handed to snmp_request, so it is freed here; after that call this code
        // no longer touches it.
        snmp_free_pdu(pdu);
        return SNMP_RESULT_BAD_TYPE;
    }
    netsnmp_pdu *response = nullptr;
    SnmpResult result = snmp_request(session, pdu, &response);
    if (result != 0)
        return result;

    // An answer without variables has nothing of the type asked for.
    const netsnmp_variable_list *var = response ? response->variables : nullptr;
    int capacity = *length;
    if (!var || var->type != type) {
        result = SNMP_RESULT_BAD_TYPE;
    } else if (type == SNMP_TYPE_INTEGER) {
        if (capacity < (int)sizeof(int32_t) || !var->val.integer) {
            result = SNMP_RESULT_BAD_TYPE;
        } else {
            // The library keeps integers as long, which may be 64 bits wide, while callers get 32.
            // The memcpy spares them any alignment demand on buffer.
            int32_t value = (int32_t)*var->val.integer;
            memcpy(buffer, &value, sizeof value);
            *length = (int)sizeof value;
        }
    } else if (type == SNMP_TYPE_OCTET_STRING) {
        if (capacity < 1) {
            result = SNMP_RESULT_BAD_TYPE;
        } else {
            size_t n = var->val_len;
            // One byte stays reserved for the NUL, so a 40-byte string in a 40-byte buffer keeps
            // 39 bytes and *length becomes 39.
            if (n >= (size_t)capacity)
                n = (size_t)capacity - 1;
            if (n)
                memcpy(buffer, var->val.string, n);
            ((char *)buffer)[n] = '\0';
            *length = (int)n;
        }
    } else if (type == SNMP_TYPE_OID) {
        // The caller learns the size from *length whether or not it fitted.
        size_t size = var->val_len;
        // Sizes count bytes, not sub-identifiers. An OID that does not fit leaves buffer untouched
        // yet still returns success, so the caller must compare *length with its capacity before
        // using it.
        if (capacity >= 0 && size <= (size_t)capacity && size)
            memcpy(buffer, var->val.objid, size);
        *length = (int)size;
    } else {
        // Reached only when the answer has the type asked for but no branch above converts it.
        show_error("my_snmp_get() add support for variable type %d\n", type);
        result = SNMP_RESULT_BAD_TYPE;
    }
    if (response)
        snmp_free_pdu(response);
    return result;
}

// Reports only an unusable OID by itself; a failed exchange is returned without a dialog, for the
// caller to handle.
SnmpResult my_snmp_set_int(void *session, const unsigned long *name, int oid_len, int32_t value)
{
    netsnmp_pdu *pdu = snmp_pdu_create(SNMP_MSG_SET);
    // The length test comes first, so add_int_var never sees a bad length.
    if (!oid_fits(oid_len) || add_int_var(pdu, name, oid_len, value) != 0) {
        snmp_free_pdu(pdu);
        show_error("invalid object ID in my_snmp_set_int()");
        return SNMP_RESULT_BAD_TYPE;
    }
    netsnmp_pdu *response = nullptr;
    SnmpResult result = snmp_request(session, pdu, &response);
    if (response)
        snmp_free_pdu(response);
    return result;
}

// Asks for all masked columns in one GET and stores column k in values[k], so values[0] stays
// unused and a mask with column 32 needs 33 elements. Mask 0x5 asks for columns 1 and 3. Returns 0
// only when each of them was answered; failures are already reported.
int get_config_columns(Box *box, int oid_len, int column_index, uint32_t mask, int32_t *values, const char *name)
{
    if (!column_args_valid(box, oid_len, column_index)) {
        show_snmp_error(box, SNMP_RESULT_BAD_TYPE, READING, RETRY);
        return 1;
    }
    if (mask == 0)
        return 0;
    netsnmp_pdu *pdu = snmp_pdu_create(SNMP_MSG_GET);
    for (int k = 1; k <= MAX_COLUMNS; k++) {
        if (!(mask & (1u << (k - 1))))
            continue;
        box->oid[column_index] = (oid)k;
        snmp_add_null_var(pdu, box->oid, (size_t)oid_len);
    }
    netsnmp_pdu *response = nullptr;
    SnmpResult result = snmp_request(box->get_session, pdu, &response);
    if (result != 0) {
        show_snmp_error(box, result, READING, RETRY);
        return 1;
    }

    // Collects the columns that came back, in the bit layout of mask, so one comparison at the end
    // finds a gap.
    uint32_t answered = 0;
    int walked = 0;
    for (const netsnmp_variable_list *var = response ? response->variables : nullptr;
         var && walked < MAX_COLUMNS; var = var->next_variable, walked++) {
        // A name of another length cannot be a requested column. The walk ends there, and columns
        // not seen by then count as missing.
        if (var->name_length != (size_t)oid_len)
            break;
        // A column answered with another type, such as a noSuchInstance marker, is passed over and
        // so counts as missing too.
        if (var->type != ASN_INTEGER || !var->val.integer)
            continue;
        for (int k = 1; k <= MAX_COLUMNS; k++) {
            if (!(mask & (1u << (k - 1))))
                continue;
            // The work buffer now serves to rebuild each requested OID for comparison, so answers
            // are matched by name and may come in any order.
            box->oid[column_index] = (oid)k;
            if (snmp_oid_compare(box->oid, (size_t)oid_len, var->name, var->name_length) == 0) {
                values[k] = (int32_t)*var->val.integer;
                answered |= 1u << (k - 1);
                break;
            }
        }
    }
    if (response)
        snmp_free_pdu(response);
    // A partial answer is a failure, though values already holds the columns that did arrive.
    if (answered != mask) {
        show_error("get %s config, device did not return all parameters", or_empty(name));
        return 1;
    }
    return 0;
}

// Sends only the masked columns whose value differs, in one SET. Both arrays are indexed by column
// number from 1: with mask 0x7, new values 5, 6, 7 and old values 5, 9, 7, changed becomes 0x2 and
// column 2 alone is written. old_values is not updated, so the caller must refresh it after a
// success.
int set_config_columns(Box *box, int oid_len, int column_index, uint32_t mask, const int32_t *new_values,
                       const int32_t *old_values)
{
    uint32_t changed = 0;
    for (int k = 1; k <= MAX_COLUMNS; k++) {
        if ((mask & (1u << (k - 1))) && new_values[k] != old_values[k])
            changed |= 1u << (k - 1);
    }
    // Nothing to write is a success, decided before box or the OID arguments are looked at.
    if (changed == 0)
        return 0;
    if (!column_args_valid(box, oid_len, column_index)) {
        show_snmp_error(box, SNMP_RESULT_BAD_TYPE, SETTING, RETRY);
        return 1;
    }
    // SNMP applies the variables of one SET together or not at all, so the changes travel in a
    // single PDU rather than one request each.
    netsnmp_pdu *pdu = snmp_pdu_create(SNMP_MSG_SET);
    for (int k = 1; k <= MAX_COLUMNS; k++) {
        if (!(changed & (1u << (k - 1))))
            continue;
        box->oid[column_index] = (oid)k;
        if (add_int_var(pdu, box->oid, oid_len, new_values[k]) != 0) {
            // Nothing has been sent yet, so giving up here leaves the device unchanged.
            snmp_free_pdu(pdu);
            show_snmp_error(box, SNMP_RESULT_BAD_TYPE, SETTING, RETRY);
            return 1;
        }
    }
    netsnmp_pdu *response = nullptr;
    SnmpResult result = snmp_request(box->set_session, pdu, &response);
    if (result != 0) {
        show_snmp_error(box, result, SETTING, RETRY);
        return 1;
    }
    // An exchange that succeeds without an answer counts as written, as the
    // library never gives one.
    if (response)
        snmp_free_pdu(response);
    return 0;
}

// Names the peer of the get session, also in reports about a failed SET.
const char *box_host(const Box *box) { return box ? snmp_port_peername(box->get_session) : ""; }

namespace {

// Appends text to out at *used, keeping room for the NUL.
void append_bounded(char *out, size_t capacity, size_t *used, const char *text, size_t n)
{
    // The length is passed in because the template is copied one character at a time, from the
    // middle of a longer string. Text that does not fit is cut without notice.
    while (n-- && *used + 1 < capacity)
        out[(*used)++] = *text++;
}

// An exchange failure matches any row marked exchange, whatever statuses it lists. An error status
// matches an unmarked row that lists it or that lists none.
bool row_matches(const SnmpReportRow &row, SnmpResult result)
{
    if (snmp_result_exchange(result))
        return row.exchange != 0;
    if (row.exchange)
        return false;
    bool listed = false;
    for (uint32_t status : row.statuses) {
        // Zeros only fill up the unused places of the array and do not make the row a listing one.
        if (status == 0)
            continue;
        listed = true;
        if (status == snmp_result_status(result))
            return true;
    }
    return !listed;
}

// The program's reporter (main error dialog).
const SnmpReportRow dialog_rows[] = {
    {1, {},
     "!!Communication Error\r\n\r\n\r\nA communication {kind} occurred with {host} while {action}.\r\n\r\n"
     "Verify network connection.\r\n{advice}\r\n"},
    {0, {SNMP_ERR_NOSUCHNAME},
     "!!SNMP Error\r\nA SNMP error occurred while {action}.\r\n\r\nSNMP Error: {text}\r\n\r\n"
     "This error can occur when the Tarvo program is out-of-sync with the device configuration.  "
     "Ensure all registered cards are installed and functioning.  Perform a rescan operation to "
     "re-read the configuration.  This error can also occur when the Tarvo program encounters an "
     "unsupported card or feature.  Contact Prall support if the problem persists."},
    {0, {SNMP_ERR_BADVALUE, SNMP_ERR_WRONGVALUE},
     "!!SNMP Error\r\nA SNMP error occurred while {action}.\r\n\r\nSNMP Error: {text}\r\n\r\n"
     "This error can occur when the requested action is invalid  or conflicts with the current "
     "configuration.  Ensure all registered cards are installed and functioning.  Perform a rescan "
     "operation to re-read the configuration.  Contact Prall support if the problem persists."},
    {0, {SNMP_ERR_READONLY, SNMP_ERR_NOACCESS, SNMP_ERR_AUTHORIZATIONERROR},
     "||SNMP Error\r\n\r\n\r\nA SNMP error occurred while {action}.\r\n\r\nSNMP Error: {text}\r\n\r\n"
     "Review the SNMPv3 security configuration and confirm the user's read-view and write-view "
     "allow access to the MIB sub-tree required to perform the action."},
    {0, {},
     "!!SNMP Error\r\n\r\n\r\nA SNMP error occurred while {action}.\r\n\r\nSNMP error: {text}\r\n\r\n"
     "Ensure all registered cards are installed and functioning.\r\n{advice}"},
};
// The first matching row wins, so the row without statuses must stay last. Generic error 5 passes
// the three listing rows and ends there; placed earlier, it would hide the rows after it.
const SnmpReportStyle dialog_style = {dialog_rows, (int)(sizeof dialog_rows / sizeof dialog_rows[0])};

// The AM3440 backend's reporter (plain message box): a timeout reads as an
// error there.
const SnmpReportRow box_rows[] = {
    {1, {}, "A communication error occured with {host} while {action}.\n-Verify network connection.\n-{advice}\n"},
    {0, {}, "A SNMP error occured with {host} while {action}.\nSNMP error {text}.\n{advice}"},
};
// Neither row lists a status, so all error statuses share the second text.
const SnmpReportStyle box_style = {box_rows, (int)(sizeof box_rows / sizeof box_rows[0])};

}

namespace {
// The formatter, with the error text given (null: the error-status text).
void format_report_text(char *out, size_t capacity, const SnmpReportStyle *style, const char *host,
                        SnmpResult result, const char *action, const char *advice, const char *text);
}

void format_snmp_report(char *out, size_t capacity, const SnmpReportStyle *style, const char *host,
                        SnmpResult result, const char *action, const char *advice)
{
    format_report_text(out, capacity, style, host, result, action, advice, nullptr);
}

namespace {
// With no style or no matching row, out becomes an empty string. A null text means the wording of
// the result's error status is used.
void format_report_text(char *out, size_t capacity, const SnmpReportStyle *style, const char *host,
                        SnmpResult result, const char *action, const char *advice, const char *text)
{
    if (!out || capacity == 0)
        return;
    out[0] = '\0';
    if (!style)
        return;
    const SnmpReportRow *row = nullptr;
    for (int i = 0; i < style->row_count && !row; i++) {
        if (row_matches(style->rows[i], result))
            row = &style->rows[i];
    }
    if (!row)
        return;

    struct Field {
        const char *name;
        const char *value;
    } const fields[] = {
        {"{kind}", snmp_result_exchange(result) == SNMP_RESULT_TIMEOUT ? "timeout" : "error"},
        {"{host}", or_empty(host)},
        {"{action}", or_empty(action)},
        {"{advice}", or_empty(advice)},
        {"{text}", text ? text : snmp_error_text(snmp_result_status(result))},
    };
    size_t used = 0;
    // Values are copied as they are and not scanned again, so a host or action that contains a
    // placeholder is not expanded. A brace that starts no known name is copied as a plain
    // character.
    for (const char *p = row->text; *p;) {
        const Field *field = nullptr;
        if (*p == '{') {
            for (const Field &f : fields) {
                // No field name is the beginning of another, so at most one matches and the order
                // of fields does not matter.
                if (strncmp(p, f.name, strlen(f.name)) == 0)
                    field = &f;
            }
        }
        if (field) {
            append_bounded(out, capacity, &used, field->value, strlen(field->value));
            p += strlen(field->name);
        } else {
            append_bounded(out, capacity, &used, p, 1);
            p++;
        }
    }
    out[used] = '\0';
}
}

void format_snmp_error(char *out, size_t capacity, const char *host, SnmpResult result, const char *action,
                       const char *advice)
{
    format_snmp_report(out, capacity, &dialog_style, host, result, action, advice);
}

void format_snmp_error_box(char *out, size_t capacity, const char *host, SnmpResult result, const char *action,
                           const char *advice)
{
    format_snmp_report(out, capacity, &box_style, host, result, action, advice);
}

namespace {
// One watch for the whole process. A nonzero return means it took the report, and the dialog is
// then left out.
SnmpReportWatch report_watch;
void *report_watch_context;

int watched(SnmpResult result, const char *text)
{
    return report_watch && report_watch(report_watch_context, result, text);
}
}  // namespace

void set_snmp_report_watch(SnmpReportWatch watch, void *context)
{
    // Only the pointer to the context is kept, so the context must live until the watch is
    // replaced or removed.
    report_watch = watch;
    report_watch_context = context;
}

void show_snmp_error(Box *box, SnmpResult result, const char *action, const char *advice)
{
    // A longer report is cut to 1023 characters. It goes to the dialog through "%s", so a percent
    // sign in it is not read as a format.
    char text[1024];
    format_snmp_error(text, sizeof text, box_host(box), result, action, advice);
    if (!watched(result, text))
        main_error_dialog("%s", text);
}

void show_snmp_error_box(Box *box, SnmpResult result, const char *action, const char *advice)
{
    char text[1024];
    format_snmp_error_box(text, sizeof text, box_host(box), result, action, advice);
    if (!watched(result, text))
        show_error("%s", text);
}

void format_snmp_bad_value(char *out, size_t capacity, int plain_box, const char *host, const unsigned long *oid,
                           int oid_len, long value, const char *action, const char *advice)
{
    // The object as the device names it, so that the user can look it up.
    char text[400];
    size_t used = (size_t)snprintf(text, sizeof text, "the device answered %ld for ", value);
    // snprintf returns the length it wanted, so used may pass the end of the buffer. Testing it
    // before each further write keeps the pointer inside and the remaining size from wrapping.
    // Value 7 for OID 1.3.6 reads "the device answered 7 for 1.3.6, a value it does not take"; a
    // very long OID loses its tail and the closing words.
    for (int i = 0; oid && i < oid_len && used < sizeof text; i++)
        used += (size_t)snprintf(text + used, sizeof text - used, i ? ".%lu" : "%lu", oid[i]);
    if (used < sizeof text)
        snprintf(text + used, sizeof text - used, ", a value it does not take");
    // Result 0 is neither an exchange failure nor a listed status, so both styles fall through to
    // their last row, where the text built here replaces the error-status wording.
    format_report_text(out, capacity, plain_box ? &box_style : &dialog_style, host, 0, action, advice, text);
}

void show_snmp_bad_value(Box *box, int plain_box, const unsigned long *oid, int oid_len, long value,
                         const char *action, const char *advice)
{
    char text[1024];
    format_snmp_bad_value(text, sizeof text, plain_box, box_host(box), oid, oid_len, value, action, advice);
    // The watch gets result 0, which elsewhere stands for success, so it must not take 0 to mean
    // that nothing failed.
    if (watched(0, text))
        return;
    if (plain_box)
        show_error("%s", text);
    else
        main_error_dialog("%s", text);
}
