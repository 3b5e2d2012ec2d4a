// The device session: creating a Box from a device configuration (session
// set-up and identification from sysObjectID), its identification messages,
// and freeing it with everything that hangs off it.
#include "core/box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/card.h"
#include "core/clock.h"
#include "core/models.h"
#include "core/snmp_access.h"
#include "core/snmp_exchange.h"
#include "core/ui.h"
#include "core/device_config.h"

// Opens the SNMP sessions to a device, identifies it and returns a Box that free_box later
// releases. AM_New_Box first asks through a short-lived probe session, where get_chassis reads the
// system object ID, the model and the name, and then opens the working sessions with their own
// timing. The device's object ID stays at the front of box->oid as a prefix of oid_base_len
// numbers, and box_oid_suffix appends to it for later requests. When opening fails, a message is
// shown, what was acquired is released and the caller gets null.
static_assert(sizeof(((Box *)nullptr)->oid[0]) == sizeof(oid), "Box.oid holds net-snmp sub-identifiers");
// box->oid is passed to the library as an oid array, and box_oid_suffix copies unsigned longs into
// it, so the two types must be identical and not just equal in size.
static_assert(std::is_same<oid, unsigned long>::value, "Box.oid holds net-snmp sub-identifiers");
static_assert(BOX_OID_MAX == MAX_OID_LEN, "Box.oid has room for any OID the library handles");

// Neither AM_New_Box nor free_box touches this pointer; the caller sets it and must clear it after
// freeing the Box.
Box *current_box = nullptr;

namespace {

const char SYS_OBJECT_ID_TEXT[] = ".1.3.6.1.2.1.1.2.0";
const char SYS_NAME_TEXT[] = ".1.3.6.1.2.1.1.5.0";

// Pass-phrase keys must not outlive the opening on the stack.
void wipe(void *p, size_t n)
{
    // Volatile keeps the compiler from dropping the writes as dead stores to memory that is about
    // to go out of scope.
    volatile unsigned char *b = (volatile unsigned char *)p;
    while (n--)
        *b++ = 0;
}

// Accepted in the eight-number object ID; the ten-number form is checked against its own
// enterprise number in get_chassis.
bool enterprise_of_short_form(unsigned long e) { return e == 823 || e == 953 || e == 3399; }

// Fills the template's SNMPv3 security; key failures are shown and the
// opening goes on (the agent then refuses the requests).
void set_v3_security(UiWindow owner, netsnmp_session *s, const DeviceConfig *config)
{
    // The names are borrowed from config, not copied, so config must stay valid while the template
    // is in use.
    s->securityName = (char *)config->security_username;
    s->securityNameLen = strlen(config->security_username);
    s->contextName = (char *)config->context_name;
    s->contextNameLen = strlen(config->context_name);
    // Without authentication the function returns here, so the privacy settings are ignored:
    // SNMPv3 has no level with privacy alone.
    if (config->auth_protocol == 0) {
        s->securityLevel = SNMP_SEC_LEVEL_NOAUTH;
        return;
    }
    // 1 selects MD5; any other nonzero value selects SHA-1.
    if (config->auth_protocol == 1) {
        s->securityAuthProto = usmHMACMD5AuthProtocol;
        s->securityAuthProtoLen = USM_AUTH_PROTO_MD5_LEN;
    } else {
        s->securityAuthProto = usmHMACSHA1AuthProtocol;
        s->securityAuthProtoLen = USM_AUTH_PROTO_SHA_LEN;
    }
    // Goes in as the buffer's capacity and comes back from generate_Ku as the key's real length.
    s->securityAuthKeyLen = USM_AUTH_KU_LEN;
    if (generate_Ku(s->securityAuthProto, (u_int)s->securityAuthProtoLen, (const u_char *)config->auth_key,
                    strlen(config->auth_key), s->securityAuthKey, &s->securityAuthKeyLen) != SNMPERR_SUCCESS) {
        s->securityAuthKeyLen = 0;
        error_dialog(owner, "!Error\r\n\r\n\r\n\r\nError generating Ku from authentication pass phrase.");
    }
    if (config->priv_protocol == 0) {
        s->securityLevel = SNMP_SEC_LEVEL_AUTHNOPRIV;
        return;
    }
    // 2 selects AES; any other nonzero value selects DES.
    if (config->priv_protocol == 2) {
        s->securityPrivProto = usmAESPrivProtocol;
        s->securityPrivProtoLen = USM_PRIV_PROTO_AES_LEN;
    } else {
        s->securityPrivProto = usmDESPrivProtocol;
        s->securityPrivProtoLen = USM_PRIV_PROTO_DES_LEN;
    }
    s->securityPrivKeyLen = USM_PRIV_KU_LEN;
    // The privacy key is derived with the authentication hash, as the user-based security model
    // prescribes, so the authentication protocol must be chosen first.
    if (generate_Ku(s->securityAuthProto, (u_int)s->securityAuthProtoLen, (const u_char *)config->priv_key,
                    strlen(config->priv_key), s->securityPrivKey, &s->securityPrivKeyLen) != SNMPERR_SUCCESS) {
        s->securityPrivKeyLen = 0;
        error_dialog(owner, "!Error\r\n\r\n\r\n\r\nError generating Ku from privacy pass phrase.");
    }
    s->securityLevel = SNMP_SEC_LEVEL_AUTHPRIV;
}

}

// Returns a Box the caller owns and must release with free_box, or null after a message. The
// zeroed allocation matters: fields not set below start as 0 or null.
Box *AM_New_Box(UiWindow owner, const DeviceConfig *config)
{
    Box *box = (Box *)calloc(1, sizeof(Box));
    if (!box) {
        show_error("Memory Allocation Error in AM_New_Box()");
        return nullptr;
    }

    netsnmp_session session_template;
    snmp_sess_init(&session_template);
    session_template.retries = snmp_timing().probe_retries;
    session_template.timeout = snmp_timing().probe_timeout_us;
    session_template.peername = (char *)config->host;
    session_template.version = config->snmp_version;
    if (config->snmp_version == SNMP_VERSION_3) {
        set_v3_security(owner, &session_template, config);
    } else {
        session_template.community = (u_char *)config->get_community;
        session_template.community_len = strlen(config->get_community);
    }

    // The same template serves the probe, the get session and possibly a set session, so it is
    // wiped only after the last open or on a failing exit.
    void *probe = snmp_port_open(&session_template);
    if (!probe) {
        error_dialog(owner,
                     "!Error\r\n\r\n\r\nUnable to create SNMP session with %s for probe.\r\n\r\nThis error is "
                     "usually caused by an invalid IP address or hostname. Please verify the device "
                     "configuration.  Do not insert leading spaces or pad IPv4 addresses with leading zeros.  "
                     "When using a hostname, use the \"nslookup\" command-line utility to verify the PC can "
                     "resolve the hostname.",
                     config->host);
        wipe(&session_template, sizeof session_template);
        free(box);
        return nullptr;
    }

    box->cards = nullptr;
    box->multicast_1n = 0;
    box->psu1_text = "";
    box->psu2_text = "";
    box->version_text[0] = '\0';
    box->fw_major = box->fw_minor = box->fw_patch = 0;
    box->use_putty2014 = 1;

    // Lent to the box because get_chassis sends its requests through get_session. It is closed and
    // cleared before the result is tested, so success and failure both drop it.
    box->get_session = probe;
    int failed = get_chassis(owner, box);
    snmp_port_close(probe);
    box->get_session = nullptr;
    if (failed) {
        wipe(&session_template, sizeof session_template);
        free(box);
        return nullptr;
    }

    // The probe timing served for identification; the session that stays open gets the work
    // values.
    session_template.retries = snmp_timing().work_retries;
    session_template.timeout = snmp_timing().work_timeout_us;
    box->get_session = snmp_port_open(&session_template);
    if (!box->get_session) {
        error_dialog(owner, "Error\r\n\r\n\r\nSNMP library error in snmp_open() for get.\r\n\r\nPlease exit the "
                            "Tarvo program and reboot the PC.\r\n\r\nIf the problem persists, please contact "
                            "Prall support.");
        wipe(&session_template, sizeof session_template);
        free(box);
        return nullptr;
    }

    // A second session is opened just for SNMPv1 with two different communities.
    if (config->snmp_version == SNMP_VERSION_1 && strcmp(config->get_community, config->set_community) != 0) {
        session_template.community = (u_char *)config->set_community;
        session_template.community_len = strlen(config->set_community);
        box->set_session = snmp_port_open(&session_template);
        if (!box->set_session) {
            error_dialog(owner, "Error\r\n\r\n\r\nSNMP library error in snmp_open() for set.\r\n\r\nPlease exit "
                                "the Tarvo program and reboot the PC.\r\n\r\nIf the problem persists, please "
                                "contact Prall support.");
            snmp_port_close(box->get_session);
            wipe(&session_template, sizeof session_template);
            free(box);
            return nullptr;
        }
    } else {
        // Both fields may hold the same handle, which is why free_box compares them before
        // closing.
        box->set_session = box->get_session;
    }
    wipe(&session_template, sizeof session_template);

    box->comments_modified = 0;
    box->comment_trie = nullptr;
    box->comment_file_seen = nullptr;
    box->cap_sftp = 0;
    box->cap_encrypted_password = 0;
    box->cap_xcu_config_with_network = 0;
    return box;
}

// Needs an open get_session. Returns 0 once model, sys_name, oid_base_len and the prefix in
// box->oid are set, or 1 after showing a message itself; the caller then adds none.
int get_chassis(UiWindow owner, Box *box)
{
    const char *host = box_host(box);
    box->model = nullptr;

    // In: the room in box->oid, counted in numbers. Out: how many the text produced.
    size_t parsed = BOX_OID_MAX;
    if (!snmp_parse_oid(SYS_OBJECT_ID_TEXT, box->oid, &parsed)) {
        show_error("Invalid object ID in get_chassis()");
        return 1;
    }
    // The answer replaces the request's OID in the work buffer: it becomes P.
    int length = (int)sizeof box->oid;
    SnmpResult result = my_snmp_get(box->get_session, box->oid, (int)parsed, SNMP_TYPE_OID, box->oid, &length);
    if (result != 0) {
        show_probe_error(owner, box, result);
        return 1;
    }
    // length is now in bytes. With 4-byte sub-identifiers an answer of 32 bytes gives 8.
    box->oid_base_len = (int32_t)(length / (int)sizeof(oid));

    unsigned long enterprise = 0, model_number = 0;
    // The division truncates, so the byte length is compared as well: 34 bytes would also give 8
    // but are not a whole object ID. For 1.3.6.1.4.1.823.3448 index 6 is the enterprise 823 and
    // index 7 the model 3448.
    if (box->oid_base_len == 8 && length == 8 * (int)sizeof(oid)) {
        enterprise = box->oid[6];
        model_number = box->oid[7];
        if (!enterprise_of_short_form(enterprise))
            goto wrong_enterprise;
    } else if (box->oid_base_len == 10 && length == 10 * (int)sizeof(oid)) {
        // In the ten-number form the enterprise stays at index 6, but the model is the last
        // number, at index 9.
        enterprise = box->oid[6];
        model_number = box->oid[9];
        if (enterprise != 4249)
            goto wrong_enterprise;
    } else {
        error_dialog(owner,
                     "!Error\r\n\r\n\r\nThe device at %s did not respond with a valid system object ID.\r\n\r\n"
                     "The system object ID does not match the format used by Didi Rudaziz.  Please verify the IP.",
                     host);
        return 1;
    }

    // The range is checked before the cast, because where unsigned long has 64 bits a larger
    // number would be cut down and could match another model.
    box->model = model_number <= 0xFFFFFFFFul ? find_device_model((uint32_t)model_number) : nullptr;
    if (!box->model) {
        error_dialog(owner,
                     "!Error\r\n\r\n\r\nUnknown device (mID:%d) at %s.\r\n\r\nThe reported MIB ID is not "
                     "recognized.\r\n\r\nPlease verify the device IP address and that the device is supported by "
                     "this version of the Tarvo program.",
                     (int)model_number, host);
        return 1;
    }

    {
        // A buffer of its own: parsing into box->oid would overwrite P.
        oid name[MAX_OID_LEN];
        // The enclosing block also ends these variables' scope before the wrong_enterprise label;
        // C++ does not let a goto jump past an initialization into its scope.
        size_t name_len = MAX_OID_LEN;
        if (!snmp_parse_oid(SYS_NAME_TEXT, name, &name_len)) {
            show_error("Invalid object ID in get_chassis()");
            return 1;
        }
        box->sys_name[0] = '\0';
        int capacity = (int)sizeof box->sys_name;
        result = my_snmp_get(box->get_session, name, (int)name_len, SNMP_TYPE_OCTET_STRING, box->sys_name,
                             &capacity);
        if (result != 0) {
            show_probe_error(owner, box, result);
            return 1;
        }
    }
    return 0;

wrong_enterprise:
    error_dialog(owner,
                 "!Error\r\n\r\n\r\nUnknown device (eID:%d) at %s.\r\n\r\nThe reported enterprise ID does not "
                 "belong to Didi Rudaziz.\r\n\r\nPlease verify the IP address.",
                 (int)enterprise, host);
    return 1;
}

namespace {
// The identification reporter's texts (the access layer's formatter fills them in).
const SnmpReportRow probe_rows[] = {
    {1, {},
     "!!Communication Error\r\n\r\n\r\nA communication {kind} occurred with {host}.\r\n\r\nVerify the network "
     "connection and that you can ping the target device from your PC.  Verify UDP port 161 is not "
     "blocked by a firewall.  Verify SNMP is enabled in the target device and that the SNMP "
     "settings, such as the community strings or SNMPv3 security strings, match the settings in the "
     "Tarvo configuration file."},
    {0, {SNMP_ERR_AUTHORIZATIONERROR},
     "||SNMP Error\r\n\r\n\r\nA SNMP authorization error occurred with {host}.\r\n\r\nReview the SNMPv3 "
     "view-based access controls and confirm the user's read-view permits access to the full MIB."},
    {0, {},
     "!!SNMP Error\r\n\r\n\r\nA SNMP error occurred with {host}.\r\n\r\nSNMP error: {text}\r\n\r\nVerify the "
     "Tarvo configuration file is accessing the intended device and that the SNMP configuration is "
     "correct."},
};
// The row count comes from the array itself, so a row added above is picked up here.
const SnmpReportStyle probe_style = {probe_rows, (int)(sizeof probe_rows / sizeof probe_rows[0])};
}

void format_probe_error(char *out, size_t capacity, const char *host, SnmpResult result)
{
    format_snmp_report(out, capacity, &probe_style, host, result, "", "");
}

void show_probe_error(UiWindow owner, Box *box, SnmpResult result)
{
    char text[1024];
    format_probe_error(text, sizeof text, box_host(box), result);
    // The text goes through "%s" because it contains the host and the error text; a percent sign
    // in them would otherwise be taken as a conversion.
    error_dialog(owner, "%s", text);
}

// Null until a module installs its release function. It is called while the Box is still
// allocated, so it can reach the comment fields.
void (*box_comment_store_free)(Box *box);

// Accepts null. Cards go first, while the sessions are still open, and the Box itself goes last
// because the steps before it read its fields.
void free_box(Box *box)
{
    if (!box)
        return;
    free_cards(box);
    // When get and set share one handle it is closed once, by the line after this.
    if (box->set_session && box->set_session != box->get_session)
        snmp_port_close(box->set_session);
    snmp_port_close(box->get_session);
    // The endpoint comment store belongs to the shell's comment module,
    // which installs its release here.
    if (box_comment_store_free)
        box_comment_store_free(box);
    box->comment_trie = nullptr;
    box->comment_file_seen = nullptr;
    free(box);
}

// Clears what an earlier chain left before marking the new one active; box_chain_reads_end clears
// everything again, the active mark included.
void box_chain_reads_begin(Box *box)
{
    box->chain_reads = {};
    box->chain_reads.active = 1;
}

void box_chain_reads_end(Box *box) { box->chain_reads = {}; }

// Writes the suffix behind the device prefix and returns the total length: a base of 8 and a
// suffix of 3 give 11. The prefix is untouched, but the next call overwrites this suffix, so the
// OID must be used before then.
int box_oid_suffix(Box *box, const unsigned long *suffix, int suffix_len)
{
    // Rejects a missing box, negative lengths and a total beyond the buffer with 0, before
    // anything is written.
    if (!box || suffix_len < 0 || box->oid_base_len < 0 || box->oid_base_len + suffix_len > BOX_OID_MAX)
        return 0;
    // An empty suffix may come with a null pointer, which memcpy does not allow even for zero
    // bytes.
    if (suffix_len)
        memcpy(box->oid + box->oid_base_len, suffix, (size_t)suffix_len * sizeof(unsigned long));
    return box->oid_base_len + suffix_len;
}
