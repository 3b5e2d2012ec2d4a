// The O9500R family (model 9500): an O9400R with low-speed I/O slots. Its
// data tables (card types, path and DS0 result texts, transfer states,
// card-state words), its family description for the shared SDH library,
// its DS0 layout for the shared DS0 reader and command group, and the entry
// points of its own: the o9500_ops fillers, the DS0 reader, the data-port
// and mapper-view builders, the Ethernet builders and the Magneto reset. Free of net-snmp and windows.h.
#pragma once

#include "backends/am3440/am3440.h"
#include "backends/am3440/ds0_group.h"
#include "backends/o9400/o9400.h"

enum {
    O9500_CARD_TYPE_ROWS = 51,
    O9500_XC_ERROR_ROWS = 18,
    O9500_MAP_ERROR_ROWS = 26,
    O9500_TRANSFER_STATUS_ROWS = 21,
    O9500_CARD_STATE_ROWS = 12,
};

extern const CardType o9500_card_types[O9500_CARD_TYPE_ROWS];
// The O9500R answers with the O9400R's path reasons and the AM3440's DS0
// map reasons, word for word: one table serves each pair.
inline constexpr const CodeText *o9500_xc_error_texts = o9400_xc_error_texts;
inline constexpr const CodeText *o9500_map_error_texts = am3440_map_error_texts;
extern const CodeText o9500_transfer_status_texts[O9500_TRANSFER_STATUS_ROWS];
extern const CodeText o9500_card_state_texts[O9500_CARD_STATE_ROWS];
// The family's own handlers (granularity, mapping mode, line type); the
// Ethernet ones are the SDH configuration layer's.
extern const SdhKindPopup o9500_own_popups[];
extern const SdhFamily o9500_family;
// The card popups of the I/O cards by code, ended by code 0.
extern const SdhCardPopupRow o9500_card_popups[];
extern const Ds0Layout o9500_ds0_layout;

// The pseudo cards' addresses.
enum {
    O9500_DS1_VIEW_SLOT = 26,
    O9500_DS1_VIEW_UNIT = 11,
    O9500_DS0_VIEW_SLOT = 23,
    O9500_IB_SLOT = 21,
};


// Ethernet builders: the family's handler set on the shared builder.
int o9500_build_eth_entries(Box *box, Card *card);
int o9500_build_eth_prtd_entries(Box *box, Card *card);

// --- Device operations of its own ------------------------------------------------
int o9500_set_map_entry_raw(Box *box, uint8_t src_slot, uint8_t src_port, uint8_t src_ts, uint8_t dst_slot,
                            uint8_t dst_port, uint8_t dst_ts, ChannelType channel_kind, uint8_t count, int one_way);
int o9500_clear_map_entry_raw(Box *box, uint8_t slot, uint8_t port, uint8_t ts, uint8_t count);

// --- DS0 side ----------------------------------------------------------------------
// The DS0 reader of the I/O cards, IB and DS0_View (P.1.102.12.1).
int o9500_LS_get_xc(Box *box, HsEntry *first_unread);
// Data-port cards: port-only entries (OCU/DP) or port nodes with "ts%02d".
int o9500_build_port_entries(Box *box, Card *card);
// The last port of a card: LS-Optical reads it from the device (1 or 4).
int o9500_get_ls_optical_ports(Box *box, Card *card);
// Mapper mode P.1.101.11.0: 0 read (1..3), 1 failed and reported; *mode 0 unless read.
int o9500_get_ds0_view_mode(Box *box, uint8_t *mode);
int o9500_build_ds0_view_entries(Box *box, Card *card);
int o9500_build_ds1_view_entries(Box *box, Card *card);
int o9500_read_ds1_view_xc(Box *box, HsEntry *leaf);

// --- SDH side ------------------------------------------------------------------------
// T3-M13 line type P.7.1.1.1.4.s.p: 0 / 1; *type 1 unless a valid value was read.
int o9500_get_t3_line_type(Box *box, uint8_t slot, uint8_t port, uint8_t *type);

// Right-click handlers of the XCU and STM/OC AUG nodes: the HO chooser,
// then the granularity change with the default LO values (6 for HO 2, else
// 5 under SDH and 4 under SONET naming). 1 when the tree changed or the
// write failed after its report, 0 when nothing was done.
int o9500_xcu_aug_popup(UiWindow owner, HsEntry *aug, const char *title, int x, int y);
int o9500_b155_aug_popup(UiWindow owner, HsEntry *aug, const char *title, int x, int y);

// Right-click handlers through the mode choosers (see o9500_popups.cpp): LO
// granularity of the XCU and STM/OC AU-3/TUG-3 nodes, the E3 and T3 (and
// T3-M13) mapping mode, the T3-M13 port's line type.
int o9500_xcu_au_popup(UiWindow owner, HsEntry *node, const char *title, int x, int y);
int o9500_b155_au_popup(UiWindow owner, HsEntry *node, const char *title, int x, int y);
int o9500_e3_card_popup(UiWindow owner, Card *card, int x, int y);
int o9500_t3_card_popup(UiWindow owner, Card *card, int x, int y);
int o9500_t3m13_port_popup(UiWindow owner, HsEntry *port, const char *title, int x, int y);

// Magneto reset: P.117.6.1.3.s := 1 whatever the cold flag.
int reset_mag_card(Box *box, int slot, int cold);
