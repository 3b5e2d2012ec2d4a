// The R9500I-VOD family's device operations table and its fillers: the path
// side and the single writes are the shared SDH library on the family's
// description (its objects table, the "processing" re-read, the scan's
// registered-code aliases), the DS0 side the shared DS0 command group on
// its layout; of its own are the firmware-dependent capabilities, the SFTP
// transfer protocol and the Telnet switch.
#include "backends/families.h"
#include "backends/o9505/o9505.h"

#include "backends/am3440/am3440_request.h"

#include <cstring>

#include "core/box.h"
#include "core/box_io.h"
#include "core/models.h"
#include "core/snmp_access.h"
#include "core/transfer_cipher.h"

namespace {
const char TRANSFER[] = "performing file transfer";
const SdhSuffix TELNET = {4, {1, 8, 22, 0}};
enum { PROTOCOL_TFTP = 1, PROTOCOL_SFTP = 2, CIPHER_TEXT_BYTES = 108 };

// P.1.11.c.0 with a value given as text and a net-snmp type letter.
bool add_transfer_var(Box *box, netsnmp_pdu *pdu, int column, char type, const char *value)
{
    int len = sdh_object_oid(box, o9505_objects.transfer, {(unsigned long)column, 0});
    return len > 0 && snmp_add_var(pdu, box->oid, len, type, value) == 0;
}
}

void o9505_apply_firmware(Box *box)
{
    const long v = ((long)box->fw_major * 100 + box->fw_minor) * 100 + box->fw_patch;
    box->cap_sftp = v >= O9505_FW_SFTP;
    box->cap_encrypted_password = v >= O9505_FW_ENCRYPTED_PASSWORD;
    box->cap_xcu_config_with_network = v >= O9505_FW_ENCRYPTED_PASSWORD;
    box->use_putty2014 = v < O9505_FW_PUTTY_CURRENT;
}

int o9505_rescan_cards(Box *box) { return sdh_rescan_cards(&o9505_family, box); }

int o9505_get_controllers(Box *box)
{
    int rc = sdh_get_controllers(&o9505_family, box);
    // Only a version text that was read and holds a "V" moves the
    // capabilities; without one they stay as they were (at connect: the
    // old console, no SFTP).
    if (rc == 0 && strchr(box->version_text, 'V'))
        o9505_apply_firmware(box);
    return rc;
}

int o9505_set_map_entry_raw(Box *box, uint8_t src_slot, uint8_t src_port, uint8_t src_ts, uint8_t dst_slot,
                            uint8_t dst_port, uint8_t dst_ts, ChannelType channel_kind, uint8_t count, int one_way)
{
    // No direction is sent: on a 1:N multicast device the map editor writes
    // a two-way map as two one-way legs.
    (void)one_way;
    return ds0_write_map(&o9505_ds0_layout, box, src_slot, src_port, src_ts, dst_slot, dst_port, dst_ts,
                         channel_kind, count);
}

int o9505_clear_map_entry_raw(Box *box, uint8_t slot, uint8_t port, uint8_t ts, uint8_t count)
{
    return ds0_write_unmap(&o9505_ds0_layout, box, slot, port, ts, count);
}

int o9505_clear_map(Box *box, int map) { return sdh_clear_map(&o9505_family, box, map); }

int o9505_set_map_entries(Box *box, HsEntry *dst, HsEntry *src, CrossConnectType direction, uint8_t count)
{
    return sdh_set_map_entries(&o9505_family, box, dst, src, direction, count);
}

int o9505_clear_map_entries(Box *box, HsEntry *first, uint8_t count)
{
    return sdh_clear_map_entries(&o9505_family, box, first, count);
}

int o9505_set_sncp_map_entries(Box *box, HsEntry *dst, HsEntry *src, HsEntry *src2, uint8_t count)
{
    return sdh_set_sncp_map_entries(&o9505_family, box, dst, src, src2, count);
}

int o9505_store_map(Box *box, int what) { return sdh_family_store_map(&o9505_family, box, what); }

int o9505_activate_map(Box *box) { return sdh_activate_map(&o9505_family, box); }

int o9505_start_file_transfer(Box *box, uint32_t family_word, const char *server, const char *file_name,
                              uint8_t file_type, uint8_t slot)
{
    return sdh_family_start_file_transfer(&o9505_family, box, family_word, server, file_name, file_type, slot);
}

const char *o9505_poll_file_transfer(Box *box, int *state, int *percent)
{
    const char *text = sdh_poll_file_transfer(&o9505_family, box, state, percent);
    // The family's table lists every state it knows; a state of none of
    // them reads as its own default rather than the shared one.
    if (text == sdh_transfer_status_texts[13].text)
        text = o9505_transfer_status_texts[O9505_TRANSFER_STATUS_ROWS - 1].text;
    return text;
}

int o9505_set_transfer_protocol(Box *box, int sftp, const char *user, const char *password)
{
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    bool added = add_transfer_var(box, request, 11, 'i', sftp ? "2" : "1");
    if (sftp && added) {
        added = add_transfer_var(box, request, 12, 's', user ? user : "");
        const char *clear = password ? password : "";
        if (added && box->cap_encrypted_password) {
            // The device takes the cipher bytes themselves: the hexadecimal
            // text goes to the library with the type letter 'x'. A password
            // that could not be enciphered is never sent in its place.
            char cipher[CIPHER_TEXT_BYTES] = "";
            int n = 0;
            if (!transfer_password_cipher)
                show_error("The SFTP password could not be encrypted for the %s; the transfer was not started.",
                           box->model ? box->model->name : "device");
            else if ((n = transfer_password_cipher(box, clear, cipher)) <= 0 && clear[0])
                show_error("The SFTP password could not be encrypted; the transfer was not started.");
            if (!transfer_password_cipher || (n <= 0 && clear[0])) {
                snmp_free_pdu(request);
                return 1;
            }
            added = add_transfer_var(box, request, 13, n > 0 ? 'x' : 's', n > 0 ? cipher : "");
        } else if (added) {
            added = add_transfer_var(box, request, 13, 's', clear);
        }
    }
    return request_send_set(box, request, added, TRANSFER, " ");
}

int o9505_reset_system(Box *box, int kind) { return sdh_family_reset_system(&o9505_family, box, kind); }

int o9505_get_mainboard_firmware_info(Box *box, char *buffer, int capacity)
{
    return sdh_family_get_mainboard_firmware_info(&o9505_family, box, buffer, capacity);
}

int o9505_get_card_firmware_info(Box *box, uint8_t slot, char *buffer, int capacity)
{
    return sdh_family_get_card_firmware_info(&o9505_family, box, slot, buffer, capacity);
}

int o9505_get_card_hardware_info(Box *box, uint8_t slot, char *buffer, int capacity)
{
    return sdh_get_card_hardware_info(&o9505_family, box, slot, buffer, capacity);
}

int o9505_get_sync_status(Box *box, const char **text) { return sdh_get_sync_status(&o9505_family, box, text); }

int o9505_get_working_controller(Box *box) { return sdh_family_get_working_controller(&o9505_family, box); }

int o9505_get_redundant_controller(Box *box) { return sdh_family_get_redundant_controller(&o9505_family, box); }

int o9505_get_card_state(Box *box, uint8_t slot, const char **text)
{
    return sdh_get_card_state(&o9505_family, box, slot, text);
}

int o9505_get_telnet_enabled(Box *box, uint8_t *on) { return sdh_get_switch(box, TELNET, on); }

int o9505_set_telnet_enabled(Box *box, uint8_t on) { return sdh_set_switch(box, TELNET, on); }

int o9505_get_ssh_enabled(Box *box, uint8_t *on) { return sdh_get_switch(box, o9505_objects.ssh, on); }

int o9505_set_ssh_enabled(Box *box, uint8_t on) { return sdh_set_switch(box, o9505_objects.ssh, on); }

const DeviceOps o9505_ops = {
    /*  0 */ .rescan_cards = o9505_rescan_cards,
    /*  1 */ .get_controllers = o9505_get_controllers,
    /*  2 */ .set_map_entry_raw = o9505_set_map_entry_raw,
    /*  3 */ .clear_map_entry_raw = o9505_clear_map_entry_raw,
    /*  4 */ .clear_map = o9505_clear_map,
    /*  5 */ .set_map_entries = o9505_set_map_entries,
    /*  6 */ .clear_map_entries = o9505_clear_map_entries,
    /*  7 */ .set_sncp_map_entries = o9505_set_sncp_map_entries,
    /*  8 */ .store_map = o9505_store_map,
    /*  9 */ .activate_map = o9505_activate_map,
    /* 10 */ .start_file_transfer = o9505_start_file_transfer,
    /* 11 */ .poll_file_transfer = o9505_poll_file_transfer,
    /* 12 */ .set_transfer_protocol = o9505_set_transfer_protocol,
    /* 13 */ .reset_system = o9505_reset_system,
    /* 14 */ .get_mainboard_firmware_info = o9505_get_mainboard_firmware_info,
    /* 15 */ .get_card_firmware_info = o9505_get_card_firmware_info,
    /* 16 */ .get_card_hardware_info = o9505_get_card_hardware_info,
    /* 17 */ .file_kind_code = o9500_file_kind_code,
    /* 18 */ .get_alarm_summary = o9505_get_alarm_summary,
    /* 19 */ .get_sync_status = o9505_get_sync_status,
    /* 20 */ .get_working_controller = o9505_get_working_controller,
    /* 21 */ .get_redundant_controller = o9505_get_redundant_controller,
    /* 22 */ .get_card_state = o9505_get_card_state,
    /* 23 */ .get_telnet_enabled = o9505_get_telnet_enabled,
    /* 24 */ .set_telnet_enabled = o9505_set_telnet_enabled,
    /* 25 */ .get_ssh_enabled = o9505_get_ssh_enabled,
    /* 26 */ .set_ssh_enabled = o9505_set_ssh_enabled,
    /* 27 */ .reserved = nullptr,
};
