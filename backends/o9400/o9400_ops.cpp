// The O9400R family's device operations table and the entry points of its
// own: thin calls of the shared SDH library with the family's description.
#include "backends/families.h"
#include "backends/o9400/o9400.h"

#include "core/models.h"

// The O9500R and R9500I-VOD tables build their FOM7 cards on this family's
// rules.
int o9400_build_fom7_entries(Box *box, Card *c) { return sdh_build_card(&o9400_family, SDH_CARD_FOM7, 0, box, c); }
// Differs from o9400_build_fom7_entries just in the flag 1, which asks for the PRTD form. Both fix
// the rules to o9400_family, whatever family the box belongs to.
int o9400_build_fom7_prtd_entries(Box *box, Card *c)
{
    return sdh_build_card(&o9400_family, SDH_CARD_FOM7, 1, box, c);
}
// The O9500R reads card hardware texts and the sync state on this family's
// rules.
int o9400_get_card_hardware_info(Box *box, uint8_t slot, char *buffer, int capacity)
{
    return sdh_get_card_hardware_info(&o9400_family, box, slot, buffer, capacity);
}
// The description passed here carries the sync words: code 3 is "waitToSync" in o9400_sync_texts,
// while the O9400X family's own table spells it "wait-to-sync".
int o9400_get_sync_status(Box *box, const char **text) { return sdh_get_sync_status(&o9400_family, box, text); }

// From here to o9400_set_ssh_enabled the functions hand on their arguments and no family
// description. That is why the O9400X operations table can list them too; making one depend on
// o9400_family would change that family as well.
int o9400_store_map(Box *box, int what) { return sdh_store_map(box, what); }
int o9400_start_file_transfer(Box *box, uint32_t family_word, const char *server, const char *file_name,
                              uint8_t file_type, uint8_t slot)
{
    return sdh_start_file_transfer(box, family_word, server, file_name, file_type, slot);
}
int o9400_reset_system(Box *box, int kind) { return sdh_reset_system(box, kind); }
int o9400_get_mainboard_firmware_info(Box *box, char *buffer, int capacity)
{
    return sdh_get_mainboard_firmware_info(box, buffer, capacity);
}
int o9400_get_card_firmware_info(Box *box, uint8_t slot, char *buffer, int capacity)
{
    return sdh_get_card_firmware_info(box, slot, buffer, capacity);
}
int o9400_get_working_controller(Box *box) { return sdh_get_working_controller(box); }
int o9400_get_redundant_controller(Box *box) { return sdh_get_redundant_controller(box); }
int o9400_get_ssh_enabled(Box *box, uint8_t *on) { return sdh_get_ssh_enabled(box, on); }
int o9400_set_ssh_enabled(Box *box, uint8_t on) { return sdh_set_ssh_enabled(box, on); }

// The O9400X card rows name this builder and the PRTD one below, so their ETH cards are built with
// o9400_family and not with o9400x_family. A change to this family's description therefore reaches
// those cards.
int o9400_build_eth_entries(Box *box, Card *c) { return sdh_build_card(&o9400_family, SDH_CARD_ETH, 0, box, c); }
int o9400_build_eth_prtd_entries(Box *box, Card *c) { return sdh_build_card(&o9400_family, SDH_CARD_ETH, 1, box, c); }
int build_wan_entries(Box *box, HsEntry *wan) { return sdh_build_wan_entries(&o9400_family, box, wan); }
int build_lo_path_entries(Box *box, Card *card, HsEntry *node) { return sdh_build_lo_path_entries(box, card, node); }
// Fixes the peer-type argument to this family's peer_type_16, which is 0, and passes null as the
// last argument. Another family's walker that calls this gets the O9400R's setting, not its own.
int get_xc_parse(Box *box, HsEntry *entry, const variable_list *answer, int expected_len, int column_pos,
                 const uint8_t *columns)
{
    return sdh_xc_parse(box, entry, answer, expected_len, column_pos, columns, o9400_family.peer_type_16, nullptr);
}

// Designated initialisers must follow the member order of DeviceOps, and the numbers mark that
// order. A null slot is an operation this table does not offer, so it has to be tested before it
// is called. The family's models reach this table through o9400_description.
const DeviceOps o9400_ops = {
    /*  0 */ .rescan_cards = sdh_op_rescan_cards,
    /*  1 */ .get_controllers = sdh_op_get_controllers,
    /*  2 */ .set_map_entry_raw = nullptr,
    /*  3 */ .clear_map_entry_raw = nullptr,
    /*  4 */ .clear_map = sdh_op_clear_map,
    /*  5 */ .set_map_entries = sdh_op_set_map_entries,
    /*  6 */ .clear_map_entries = sdh_op_clear_map_entries,
    /*  7 */ .set_sncp_map_entries = sdh_op_set_sncp_map_entries,
    /*  8 */ .store_map = o9400_store_map,
    /*  9 */ .activate_map = sdh_op_activate_map,
    /* 10 */ .start_file_transfer = o9400_start_file_transfer,
    /* 11 */ .poll_file_transfer = sdh_op_poll_file_transfer,
    /* 12 */ .set_transfer_protocol = nullptr,
    /* 13 */ .reset_system = o9400_reset_system,
    /* 14 */ .get_mainboard_firmware_info = o9400_get_mainboard_firmware_info,
    /* 15 */ .get_card_firmware_info = o9400_get_card_firmware_info,
    /* 16 */ .get_card_hardware_info = sdh_op_get_card_hardware_info,
    /* 17 */ .file_kind_code = o9400_file_kind_code,
    /* 18 */ .get_alarm_summary = nullptr,
    /* 19 */ .get_sync_status = sdh_op_get_sync_status,
    /* 20 */ .get_working_controller = o9400_get_working_controller,
    /* 21 */ .get_redundant_controller = o9400_get_redundant_controller,
    /* 22 */ .get_card_state = sdh_op_get_card_state,
    /* 23 */ .get_telnet_enabled = nullptr,
    /* 24 */ .set_telnet_enabled = nullptr,
    /* 25 */ .get_ssh_enabled = o9400_get_ssh_enabled,
    /* 26 */ .set_ssh_enabled = o9400_set_ssh_enabled,
    /* 27 */ .reserved = nullptr,
};
