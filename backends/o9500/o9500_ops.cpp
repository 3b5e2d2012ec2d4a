// The O9500R family's device operations table and its named entry points:
// the path side is the shared SDH library on the family's description, the
// DS0 side the shared DS0 command group on its layout; the fillers it
// shares with the O9400R are the O9400R's own.
#include "backends/families.h"
#include "backends/o9500/o9500.h"

#include "core/box.h"
#include "core/models.h"

int o9500_build_eth_entries(Box *box, Card *c) { return sdh_build_card(&o9500_family, SDH_CARD_ETH, 0, box, c); }
int o9500_build_eth_prtd_entries(Box *box, Card *c) { return sdh_build_card(&o9500_family, SDH_CARD_ETH, 1, box, c); }

// The views drop the freed nodes once the AUG's new children are in place.
static int change_ho_granularity(Box *box, int xcu, UiWindow owner, HsEntry *aug, const char *title)
{
    if (!box || !aug)
        return 0;
    const int changed = sdh_change_granularity(&o9500_family, box, xcu, owner, aug, title);
    if (changed && aug->card)
        notify_subtree_replaced(aug->card);
    return changed;
}

int o9500_xcu_aug_popup(UiWindow owner, HsEntry *aug, const char *title, int, int)
{
    return change_ho_granularity(current_box, 1, owner, aug, title);
}

int o9500_b155_aug_popup(UiWindow owner, HsEntry *aug, const char *title, int, int)
{
    return change_ho_granularity(current_box, 0, owner, aug, title);
}

int o9500_set_map_entry_raw(Box *box, uint8_t src_slot, uint8_t src_port, uint8_t src_ts, uint8_t dst_slot,
                            uint8_t dst_port, uint8_t dst_ts, ChannelType channel_kind, uint8_t count, int one_way)
{
    // No direction is sent: on a 1:N multicast device the map editor writes
    // a two-way map as two one-way legs.
    (void)one_way;
    return ds0_write_map(&o9500_ds0_layout, box, src_slot, src_port, src_ts, dst_slot, dst_port, dst_ts,
                         channel_kind, count);
}

int o9500_clear_map_entry_raw(Box *box, uint8_t slot, uint8_t port, uint8_t ts, uint8_t count)
{
    return ds0_write_unmap(&o9500_ds0_layout, box, slot, port, ts, count);
}

const DeviceOps o9500_ops = {
    /*  0 */ .rescan_cards = sdh_op_rescan_cards,
    /*  1 */ .get_controllers = sdh_op_get_controllers,
    /*  2 */ .set_map_entry_raw = o9500_set_map_entry_raw,
    /*  3 */ .clear_map_entry_raw = o9500_clear_map_entry_raw,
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
    /* 16 */ .get_card_hardware_info = o9400_get_card_hardware_info,
    /* 17 */ .file_kind_code = o9500_file_kind_code,
    /* 18 */ .get_alarm_summary = nullptr,
    /* 19 */ .get_sync_status = o9400_get_sync_status,
    /* 20 */ .get_working_controller = o9400_get_working_controller,
    /* 21 */ .get_redundant_controller = o9400_get_redundant_controller,
    /* 22 */ .get_card_state = sdh_op_get_card_state,
    /* 23 */ .get_telnet_enabled = nullptr,
    /* 24 */ .set_telnet_enabled = nullptr,
    /* 25 */ .get_ssh_enabled = o9400_get_ssh_enabled,
    /* 26 */ .set_ssh_enabled = o9400_set_ssh_enabled,
    /* 27 */ .reserved = nullptr,
};
