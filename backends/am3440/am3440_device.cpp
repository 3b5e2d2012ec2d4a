// AM3440 device-wide operations: file transfer start and poll, system reset,
// the information texts, the silent state readers of the reset dialogs, and
// the Telnet and SSH server switches.
#include "backends/am3440/am3440.h"
#include "backends/am3440/am3440_request.h"

#include "core/box_io.h"
#include "core/models.h"
#include "core/snmp_access.h"

namespace {
// Carries out the AM3440 operations that concern the whole device, each with at most one SNMP
// exchange except the file-transfer start, which needs two. Objects are named by number suffixes
// that box_oid and the request helpers write into the single work buffer box->oid, so a name must
// be used before the next one is built. The information and switch functions report a failed read,
// while the card and sync state readers show nothing and give -1. A started transfer is then
// followed through the poll function.
const char TRANSFER[] = "performing file transfer";
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";
const char NO_RESPONSE[] = "no response";

// Winsock's AF_INET6 is 23 while other platforms use other numbers (10 on Linux), so the value is
// written out rather than taken from a socket header.
const uint32_t AF_INET6_WINSOCK = 23;
const long MAINBOARD_SLOT = 32;
const long TRANSFER_START = 2;
const long SWITCH_ON = 2;

// The caller decides what a failure means: get_switch opens an error box, the state readers only
// hand back a text.
template <typename... Parts> SnmpResult read_int(Box *box, int32_t *value, Parts... parts)
{
    return box_read_int(box, value, parts...);
}
template <typename... Parts> int read_text(Box *box, char *buffer, int capacity, Parts... parts)
{
    return box_read_text(box, show_snmp_error_box, READING, RESCAN, buffer, capacity, parts...);
}

// Only the value 2 counts as on; a failed read leaves *on at 0 as well, so the return value alone
// tells "off" from "not read".
int get_switch(Box *box, uint8_t *on, unsigned long object)
{
    int32_t value = 0;
    SnmpResult result = read_int(box, &value, 1, 23, object, 0);
    if (result != 0) {
        *on = 0;
        show_snmp_error_box(box, result, READING, RESCAN);
        return 1;
    }
    *on = value == SWITCH_ON;
    return 0;
}

// The argument must be 0 or 1, because it is sent as on + 1: 0 becomes 1 (off) and 1 becomes 2
// (on), the value get_switch looks for.
int set_switch(Box *box, uint8_t on, unsigned long object)
{
    int len = box_oid(box, 1, 23, object, 0);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, on + 1);
    if (result != 0) {
        show_snmp_error_box(box, result, "setting configuration", "Retry Operation");
        return 1;
    }
    return 0;
}

struct StateText {
    int32_t value;
    const char *text;
};
const StateText card_states[] = {
    {1, "empty"},    {2, "initializing"}, {3, "working"},        {4, "unplugged"},        {5, "failed"},
    {6, "unknownCard"}, {11, "brandMismatch"}, {12, "systemMismatch"}, {13, "cardTypeMismatch"},
};
const int32_t CARD_WORKING = 3;
const int32_t IN_SYNC = 2;
}

int am3440_start_file_transfer(Box *box, uint32_t family_word, const char *server, const char *file_name,
                               uint8_t file_type, uint8_t slot)
{
    const bool has_server = server && server[0];
    // Only the low 16 bits hold the family: 0x00010017 gives 0x17, which is 23 and is refused.
    // Without a server text the family is not looked at.
    if (has_server && (family_word & 0xffff) == AF_INET6_WINSOCK) {
        show_error("IPv6 TFTP transfer not supported.");
        return 1;
    }

    // The device expects this first: a mainboard start of file type 1 that
    // puts its transfer group into a known state. Its answer does not matter.
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    request_add_int(box, request, 1, 1, 12, 3, 0);
    request_add_int(box, request, MAINBOARD_SLOT, 1, 12, 4, 0);
    request_add_int(box, request, TRANSFER_START, 1, 12, 5, 0);
    netsnmp_pdu *answer = nullptr;
    snmp_request(box->set_session, request, &answer);
    if (answer)
        snmp_free_pdu(answer);

    // The first request was handed over to snmp_request, so the real start needs a PDU of its own.
    // An absent server or file name is left out of it, not written as empty text.
    request = snmp_pdu_create(SNMP_MSG_SET);
    bool added = true;
    if (has_server)
        added = request_add_text(box, request, 'a', server, 1, 12, 1, 0);
    if (added && file_name && file_name[0])
        added = request_add_text(box, request, 's', file_name, 1, 12, 2, 0);
    added = added && request_add_int(box, request, file_type, 1, 12, 3, 0);
    // Slot 0 means the mainboard, which the device knows as slot 32.
    added = added && request_add_int(box, request, slot ? (long)slot : MAINBOARD_SLOT, 1, 12, 4, 0);
    added = added && request_add_int(box, request, TRANSFER_START, 1, 12, 5, 0);
    // An unsent PDU still belongs to this function and has to be freed here.
    if (!added) {
        // An address that is not dotted IPv4 text never reaches the device.
        snmp_free_pdu(request);
        show_snmp_error(box, SNMP_RESULT_BAD_TYPE, TRANSFER, " ");
        return 1;
    }
    SnmpResult result = snmp_request(box->set_session, request, &answer);
    if (answer)
        snmp_free_pdu(answer);
    if (result != 0) {
        show_snmp_error(box, result, TRANSFER, " ");
        return 1;
    }
    return 0;
}

namespace {
// State P.1.12.7.0 and percentage P.1.12.6.0.
const TransferPoll am3440_transfer_poll = {
    {1, 12, 7, 0}, 4, {1, 12, 6, 0}, 4, TRANSFER_PROGRESS_PERCENT, show_snmp_error_box,
    am3440_transfer_status_text, am3440_transfer_state_class,
};
}

// One GET brings state and percentage together, so both describe the same moment; the caller
// repeats the call while the class is TRANSFER_RUNNING.
const char *am3440_poll_file_transfer(Box *box, int *state, int *percent)
{
    return transfer_poll(box, am3440_transfer_poll, state, percent);
}

int am3440_reset_system(Box *box, int kind)
{
    int code = am3440_reset_code(kind);
    // Kinds outside 1..6 end here with nothing sent and no message.
    if (code == 0)
        return 1;
    int len = box_oid(box, 1, 3, 5, 0);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, code);
    if (result != 0) {
        show_snmp_error_box(box, result, "sending reset command", " ");
        return 1;
    }
    return 0;
}

int am3440_get_mainboard_firmware_info(Box *box, char *buffer, int capacity)
{
    return read_text(box, buffer, capacity, 1, 4, 3, 0);
}

// The device keeps one information text per card, for firmware and hardware alike.
int am3440_get_card_firmware_info(Box *box, uint8_t slot, char *buffer, int capacity)
{
    return read_text(box, buffer, capacity, 1, 9, 1, 3, slot);
}

int am3440_get_card_hardware_info(Box *box, uint8_t slot, char *buffer, int capacity)
{
    return read_text(box, buffer, capacity, 1, 9, 1, 3, slot);
}

// Gives 1 for a working card, 0 for any other state and -1 when the read fails, with *text set
// each time: value 5 gives "failed" and 0, value 7 gives "unknownState" and 0.
int am3440_get_card_state(Box *box, uint8_t slot, const char **text)
{
    int32_t value = 0;
    if (read_int(box, &value, 1, 9, 1, 9, slot) != 0) {
        *text = NO_RESPONSE;
        return -1;
    }
    *text = "unknownState";
    for (const StateText &row : card_states) {
        if (row.value == value)
            *text = row.text;
    }
    return value == CARD_WORKING;
}

int am3440_get_sync_status(Box *box, const char **text)
{
    int32_t value = 0;
    if (read_int(box, &value, 1, 7, 3, 0) != 0) {
        *text = NO_RESPONSE;
        return -1;
    }
    *text = value == 1 ? "notSync" : value == IN_SYNC ? "sync" : "unknownState";
    return value == IN_SYNC;
}

int am3440_get_working_controller(Box *box) { return box_read_state(box, 1, 7, 4, 0); }

int am3440_get_redundant_controller(Box *box)
{
    int value = box_read_state(box, 1, 7, 1, 0);
    // The value 2 becomes 1, other non-negative values become 0, and a negative result stays apart
    // as -1.
    return value < 0 ? -1 : value == 2;
}

int am3440_get_telnet_enabled(Box *box, uint8_t *on) { return get_switch(box, on, 4); }
int am3440_set_telnet_enabled(Box *box, uint8_t on) { return set_switch(box, on, 4); }
int am3440_get_ssh_enabled(Box *box, uint8_t *on) { return get_switch(box, on, 5); }
int am3440_set_ssh_enabled(Box *box, uint8_t on) { return set_switch(box, on, 5); }
