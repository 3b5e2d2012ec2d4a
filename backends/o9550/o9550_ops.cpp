// The O9550R, -C and -D family's device operations table. Empty slots are
// operations the family lacks; callers grey the command or skip the step.
#include "backends/families.h"
#include "core/device_ops.h"
#include "core/models.h"

const DeviceOps o9550_ops = {
    /*  0 */ .rescan_cards = nullptr,
    /*  1 */ .get_controllers = nullptr,
    /*  2 */ .set_map_entry_raw = nullptr,
    /*  3 */ .clear_map_entry_raw = nullptr,
    /*  4 */ .clear_map = nullptr,
    /*  5 */ .set_map_entries = nullptr,
    /*  6 */ .clear_map_entries = nullptr,
    /*  7 */ .set_sncp_map_entries = nullptr,
    /*  8 */ .store_map = nullptr,
    /*  9 */ .activate_map = nullptr,
    /* 10 */ .start_file_transfer = nullptr,
    /* 11 */ .poll_file_transfer = nullptr,
    /* 12 */ .set_transfer_protocol = nullptr,
    /* 13 */ .reset_system = nullptr,
    /* 14 */ .get_mainboard_firmware_info = nullptr,
    /* 15 */ .get_card_firmware_info = nullptr,
    /* 16 */ .get_card_hardware_info = nullptr,
    /* 17 */ .file_kind_code = o9550_file_kind_code,
    /* 18 */ .get_alarm_summary = nullptr,
    /* 19 */ .get_sync_status = nullptr,
    /* 20 */ .get_working_controller = nullptr,
    /* 21 */ .get_redundant_controller = nullptr,
    /* 22 */ .get_card_state = nullptr,
    /* 23 */ .get_telnet_enabled = nullptr,
    /* 24 */ .set_telnet_enabled = nullptr,
    /* 25 */ .get_ssh_enabled = nullptr,
    /* 26 */ .set_ssh_enabled = nullptr,
    /* 27 */ .reserved = nullptr,
};
