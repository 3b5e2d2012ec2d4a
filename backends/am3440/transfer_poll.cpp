// The file-transfer poll every family runs: what differs between them (the
// two objects, how the progress gives the percentage, the reporter and the
// state table) is their TransferPoll. The SDH families judge the status by
// their description's chained tables after transfer_poll_read.
#include "backends/am3440/am3440.h"
#include "backends/am3440/am3440_request.h"

#include <cstdio>
#include <cstring>

#include "core/device_ops.h"

namespace {
const char TRANSFER[] = "performing file transfer";

// The progress variable's type for the family's kind.
bool is_progress(const netsnmp_variable_list *var, uint8_t kind)
{
    return kind == TRANSFER_PROGRESS_PERCENT ? variable_is_integer(var) : var->type == ASN_OCTET_STR;
}

// The percentage a progress variable gives. The text has no ending NUL on
// the wire: it is copied, bounded, and terminated before it is scanned.
int progress_percent(const netsnmp_variable_list *var, uint8_t kind)
{
    if (kind == TRANSFER_PROGRESS_PERCENT)
        return am3440_transfer_percent(*var->val.integer);
    char text[64];
    size_t n = var->val_len < sizeof text - 1 ? var->val_len : sizeof text - 1;
    if (n && var->val.string)
        memcpy(text, var->val.string, n);
    text[n] = '\0';
    if (kind == TRANSFER_PROGRESS_NUMBER)
        return transfer_progress_number(text);
    int value = 0;
    return sscanf(text, " %d", &value) == 1 ? value : 0;
}
}

int transfer_progress_number(const char *text)
{
    while (*text == ' ' || *text == '\t')
        text++;
    int percent = 0;
    for (int digits = 0; *text >= '0' && *text <= '9' && digits < 9; text++, digits++)
        percent = percent * 10 + (*text - '0');
    return percent;
}

int transfer_poll_read(Box *box, const TransferPoll &poll, long *status, int *state, int *percent)
{
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_GET);
    int len = box_oid_suffix(box, poll.status, poll.status_len);
    if (len > 0)
        snmp_add_null_var(request, box->oid, len);
    len = box_oid_suffix(box, poll.progress, poll.progress_len);
    if (len > 0)
        snmp_add_null_var(request, box->oid, len);
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->get_session, request, &answer);
    if (result != 0) {
        *state = TRANSFER_FAILED;
        poll.report(box, result, TRANSFER, " ");
        return 1;
    }
    // The status is the first INTEGER; the progress the first variable of
    // its type after it.
    bool have_status = false, have_progress = false;
    for (const netsnmp_variable_list *var = answer ? answer->variables : nullptr; var && !have_progress;
         var = var->next_variable) {
        if (!have_status) {
            if (variable_is_integer(var)) {
                *status = *var->val.integer;
                have_status = true;
            }
        } else if (is_progress(var, poll.progress_kind)) {
            *percent = progress_percent(var, poll.progress_kind);
            have_progress = true;
        }
    }
    if (answer)
        snmp_free_pdu(answer);
    if (!have_progress) {
        *state = TRANSFER_FAILED;
        poll.report(box, SNMP_RESULT_OK, TRANSFER, " ");
        return 1;
    }
    return 0;
}

const char *transfer_poll(Box *box, const TransferPoll &poll, int *state, int *percent)
{
    long status = 0;
    if (transfer_poll_read(box, poll, &status, state, percent) != 0)
        return nullptr;
    *state = poll.state_class(status);
    return poll.status_text(status);
}
