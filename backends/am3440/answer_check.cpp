// The checks of answers against what was asked (see the header).
#include "backends/am3440/answer_check.h"

#include "backends/am3440/am3440_request.h"
#include "core/box.h"
#include "core/ui.h"

namespace {
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";

// Whether the answer carries the asked variables, and how it fails when not.
enum Verdict { CARRIES_ALL, WRONG_LENGTH, NOT_ASKED };

// Walks both lists in step, so an asked variable that comes out of order counts as not asked for.
// Length is tested before the name because scan_request reports a wrong length with its own
// message; a null answer gives NOT_ASKED as soon as one variable was asked.
Verdict judge(const netsnmp_pdu *asked, const netsnmp_pdu *answer)
{
    const netsnmp_variable_list *got = answer ? answer->variables : nullptr;
    for (const netsnmp_variable_list *want = asked->variables; want; want = want->next_variable) {
        if (!got)
            return NOT_ASKED;
        if (got->name_length != want->name_length)
            return WRONG_LENGTH;
        if (snmp_oid_compare(got->name, got->name_length, want->name, want->name_length) != 0 ||
            !variable_is_integer(got))
            return NOT_ASKED;
        got = got->next_variable;
    }
    // A variable left over after the last one asked for also fails the answer.
    return got ? NOT_ASKED : CARRIES_ALL;
}
}

int scan_request(Box *box, netsnmp_pdu *request, netsnmp_pdu **answer, ScanReporter report)
{
    *answer = nullptr;
    // Sending hands the request over, so the names to compare against are copied first.
    netsnmp_pdu *asked = request ? snmp_clone_pdu(request) : nullptr;
    netsnmp_pdu *got = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &got);
    if (result != 0) {
        if (asked)
            snmp_free_pdu(asked);
        report(box, result, READING, RESCAN);
        return 1;
    }
    // Without the copy there is nothing to compare with, so the answer is refused rather than
    // accepted unchecked.
    const Verdict verdict = asked ? judge(asked, got) : NOT_ASKED;
    if (asked)
        snmp_free_pdu(asked);
    if (verdict != CARRIES_ALL) {
        if (got)
            snmp_free_pdu(got);
        if (verdict == WRONG_LENGTH)
            show_message("vars->name_length wrong size");
        else
            report(box, SNMP_RESULT_NO_SUCH_NAME, READING, RESCAN);
        return 1;
    }
    *answer = got;
    return 0;
}

bool getnext_answer_usable(const netsnmp_pdu *asked, const netsnmp_variable_list *answer, size_t column_len)
{
    const netsnmp_variable_list *got = answer;
    for (const netsnmp_variable_list *want = asked ? asked->variables : nullptr; want; want = want->next_variable) {
        if (!got)
            return false;
        // The name must be longer than the column to count as a row in it. A variable outside the
        // column may have any type, since it only marks where the column ends.
        const bool in_column = got->name_length > column_len && want->name_length >= column_len &&
                               snmp_oid_compare(got->name, column_len, want->name, column_len) == 0;
        if (in_column && got->type != SNMP_ENDOFMIBVIEW && !variable_is_integer(got))
            return false;
        got = got->next_variable;
    }
    // Both lists must end together; a null asked list makes the answer unusable, as nothing can be
    // compared with it.
    return asked && got == nullptr;
}

// Overwrites the column number in box->oid for each comparison and leaves the last one there, so a
// caller that needs the OID afterwards has to build it again.
RowPlace answer_row_place(Box *box, const netsnmp_variable_list *answer, int column_at, int len,
                          const unsigned long *columns, int count, bool *integer_held)
{
    bool before = false, held = false, held_integer = false;
    const netsnmp_variable_list *var = answer;
    for (int k = 0; k < count && var; k++, var = var->next_variable) {
        box->oid[column_at] = columns[k];
        // endOfMibView: nothing follows in the device at all.
        const int cmp = var->type == SNMP_ENDOFMIBVIEW
                            ? 1
                            : snmp_oid_compare(var->name, var->name_length, box->oid, (size_t)len);
        if (cmp == 0) {
            held = true;
            held_integer = held_integer || variable_is_integer(var);
        }
        before = before || cmp < 0;
    }
    if (integer_held)
        *integer_held = held_integer;
    // Held wins over the rest: one variable on the row is enough, even when another lies before
    // it. With no variables at all the result is ROW_PASSED, so callers must rule out an empty
    // answer first.
    return held ? ROW_HELD : before ? ROW_NOT_REACHED : ROW_PASSED;
}
