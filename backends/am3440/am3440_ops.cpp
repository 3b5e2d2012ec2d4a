// The AM3440-A to -D family's device operations table. Empty slots are
// operations this family does not offer; callers grey or skip them.
#include "backends/am3440/am3440.h"
#include "backends/families.h"
#include "core/device_ops.h"
#include "core/models.h"

// Binds the family's functions to the slots through which general code drives a device. The table
// is constant and reached through am3440_description, to which the card-type rows point.
// Designated initializers must follow the order in which DeviceOps declares its members, so a new
// entry belongs at its member's place. Mapping goes through the raw set and clear slots, since the
// slots for whole entry lists are null, and a caller has to test such a slot before calling it.
// Return values differ by slot: actions give 0 for success, while the card and sync state readers
// give 1, 0 or -1.
const DeviceOps am3440_ops = {
    /*  0 */ .rescan_cards = am3440_rescan_cards,
    /*  1 */ .get_controllers = am3440_get_controllers,
    /*  2 */ .set_map_entry_raw = am3440_set_map_entry_raw,
    /*  3 */ .clear_map_entry_raw = am3440_clear_map_entry_raw,
    /*  4 */ .clear_map = am3440_clear_map,
    /*  5 */ .set_map_entries = nullptr,
    /*  6 */ .clear_map_entries = nullptr,
    /*  7 */ .set_sncp_map_entries = nullptr,
    /*  8 */ .store_map = am3440_store_map,
    /*  9 */ .activate_map = am3440_activate_map,
    /* 10 */ .start_file_transfer = am3440_start_file_transfer,
    /* 11 */ .poll_file_transfer = am3440_poll_file_transfer,
    /* 12 */ .set_transfer_protocol = nullptr,
    /* 13 */ .reset_system = am3440_reset_system,
    /* 14 */ .get_mainboard_firmware_info = am3440_get_mainboard_firmware_info,
    /* 15 */ .get_card_firmware_info = am3440_get_card_firmware_info,
    /* 16 */ .get_card_hardware_info = am3440_get_card_hardware_info,
    /* 17 */ .file_kind_code = am3440_file_kind_code,
    /* 18 */ .get_alarm_summary = nullptr,
    /* 19 */ .get_sync_status = am3440_get_sync_status,
    /* 20 */ .get_working_controller = am3440_get_working_controller,
    /* 21 */ .get_redundant_controller = am3440_get_redundant_controller,
    /* 22 */ .get_card_state = am3440_get_card_state,
    /* 23 */ .get_telnet_enabled = am3440_get_telnet_enabled,
    /* 24 */ .set_telnet_enabled = am3440_set_telnet_enabled,
    /* 25 */ .get_ssh_enabled = am3440_get_ssh_enabled,
    /* 26 */ .set_ssh_enabled = am3440_set_ssh_enabled,
    /* 27 */ .reserved = nullptr,
};
