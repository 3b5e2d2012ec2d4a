// The Z9400E-VIR16 and D9400U-ZOZ family's device operations table and its
// named entry points: thin calls of the shared SDH library with the
// family's description; the fillers it shares with the O9400R are the
// O9400R's own.
#include "backends/families.h"
#include "backends/o9400x/o9400x.h"

#include "core/box.h"
#include "core/models.h"

// Both granularity changes run through sdh_change_granularity with o9400x_family; the flag 1
// selects the XCU case and 0 the B155 case. Without an open box they return 0, the same answer as
// when nothing was changed, and the library is not entered.
int o9400x_change_xcu_granularity(Box *box, UiWindow owner, HsEntry *aug, const char *caption)
{
    return box ? sdh_change_granularity(&o9400x_family, box, 1, owner, aug, caption) : 0;
}

int o9400x_change_b155_granularity(Box *box, UiWindow owner, HsEntry *aug, const char *caption)
{
    return box ? sdh_change_granularity(&o9400x_family, box, 0, owner, aug, caption) : 0;
}

// The entries match those of o9400_ops; what differs between the families comes from their
// descriptions. The o9400_ wrappers listed here for storing, transfer, reset, firmware,
// controllers and SSH pass no description, so they can be shared. Hardware texts and sync state
// use the sdh_op_ forms instead, because the o9400_ functions of those names are tied to
// o9400_family.
const DeviceOps o9400x_ops = {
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
