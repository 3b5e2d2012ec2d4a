// The configuration of the SDH families' tributary, STM/OC and controller
// cards: the signal-label and TPSG text tables, the one trace/overhead
// record with its per-table descriptors, the port-range and trace checks,
// the card and port dialogs as rows of the card-module column-dialog
// engine, the popups built from conditional item lists, the structure
// changes (path-clear test, chooser, SET, rebuild, views told) and the
// hooks through which the shell lends its choosers, notices and tree tests.
// Free of windows.h and net-snmp.
#pragma once

#include <cstdint>

#include "cards/card_dialog.h"
#include "core/card.h"
#include "resources/sdh_ids.h"

struct Box;

// --- Text tables ----------------------------------------------------------------

extern const char *const v5_signal_label_texts[9];     // 8 and a null end
extern const char *const c2_signal_label_texts[256];
extern const char *const tpsg_active_texts[4];
extern const char *const tpsg_status_texts[7];          // indexed 0..6
extern const char *const o9400x_tpsg_status_texts[7];
// The Z9400E-VIR16/-PTN family's label tables are the same texts.
extern const char *const *const o9400x_v5_signal_label_texts;
extern const char *const *const o9400x_c2_signal_label_texts;
// The C2 text of a value, "" outside 0..255.
const char *c2_label_text(int value);

// --- Family description of the configuration dialogs ----------------------------

struct SdhConfigFamily {
    const char *const *tpsg_status;  // 7 entries
    int e1t1_customer_limit;         // 19 O9400R, 20 Z9400E-VIR16/-PTN
    int xcu2_dcc_offset;             // k = p (+ offset on XCU2): 3 O9400R, 2 XCU16
    int msp_offered;                 // STM port popup offers MSP on MSP(1+1) codes
    int ho_overhead_aug_below;       // AUG popup offers HO overhead below this code
    const uint8_t *msp_codes;        // ended by 0
};
extern const SdhConfigFamily o9400_config_family;
extern const SdhConfigFamily o9400x_config_family;
// The family of the card's type table (O9400R unless the card belongs to the
// Z9400E-VIR16/-PTN table).
const SdhConfigFamily *sdh_config_family_of(const Card *card);
// The SDH library's family description of the card's table.
struct SdhFamily;
const SdhFamily *sdh_family_of_card(const Card *card);

// Customer information limit of a card by its registered code.
int customer_info_limit(const SdhConfigFamily *f, int registered);

// --- Checks ---------------------------------------------------------------------

// first..last within first_port..port_count and first <= last: 0, else 1.
int check_port_range(int first, int last, int first_port, int port_count);

// Trace modes: 1 NULL, 2 16-byte space, 3 64-byte space, 4 16-byte NULL,
// 5 64-byte NULL, 6 a single byte.
// The allowed length of a trace text in a mode (0: not checked).
int trace_text_limit(int mode);
// The hexadecimal byte of the single-byte mode: leading blanks, optional
// 0x, empty gives 0, ends at end of text or a blank. 0 and *value, or 1.
int parse_trace_byte(const char *text, uint8_t *value);

// --- The trace/overhead record and its tables -----------------------------------

struct TraceRecord {
    uint8_t trace_mode;
    char expected[65], tx[65], rx[65];       // J0/J1/J2 messages
    uint8_t expected_byte, tx_byte, rx_byte; // single-byte mode
    uint8_t expected_label, tx_label, rx_label;
    uint8_t aux_values[3];
    void *context;
};
typedef TraceRecord E1T1TraceRecord;
typedef TraceRecord LineOverheadRecord;
typedef TraceRecord HoPathOverheadRecord;
typedef TraceRecord PathOverheadRecord;

enum TraceField {
    TF_MODE, TF_EXP_TEXT, TF_TX_TEXT, TF_RX_TEXT, TF_EXP_BYTE, TF_TX_BYTE, TF_RX_BYTE,
    TF_EXP_LABEL, TF_TX_LABEL, TF_RX_LABEL, TF_AUX0, TF_AUX1, TF_AUX2, TF_FIELDS
};

struct TraceTable {
    const char *reader;              // "get_line_overhead()" of the message
    uint8_t column[TF_FIELDS];       // column of each field, 0 absent
    uint8_t read_order[12];          // columns in request order, ended by 0
    uint8_t modes[7];                // modes offered, ended by 0
    uint8_t texts_always;            // texts written in every mode
    uint8_t label_offset;            // label code = value + offset
    uint8_t labels_written;          // expected/tx labels are written
    uint8_t match_by_oid;            // answers matched by OID, not in order
};
extern const TraceTable e1t1_trace_table;
extern const TraceTable line_overhead_table;
extern const TraceTable ho_overhead_table;
extern const TraceTable e3t3_ho_overhead_table;
extern const TraceTable e3t3_lo_overhead_table;
extern const TraceTable fom7_lo_overhead_table;
int get_fom7_lo_overhead(Box *box, int slot, int port, int channel, PathOverheadRecord *record);
int set_fom7_lo_overhead(Box *box, int slot, int port, int channel, const PathOverheadRecord *record);

// The row suffix after P with the column at column_pos (written there).
struct TraceRow {
    unsigned long suffix[12];
    int length;
    int column_pos;
};
TraceRow e1t1_trace_row(int group, int slot, int port);
TraceRow line_overhead_row(int xcu, int slot, int port);
TraceRow ho_overhead_row(int xcu, int slot, int port, int aug, int au);
TraceRow e3t3_ho_row(int group, int slot, int port);
TraceRow e3t3_lo_row(int group, int slot, int port, int sub);
int get_e3t3_ho_overhead(Box *box, int group, int slot, int port, PathOverheadRecord *record);
int set_e3t3_ho_overhead(Box *box, int group, int slot, int port, const PathOverheadRecord *record);
int get_e3t3_lo_overhead(Box *box, int group, int slot, int port, int sub, PathOverheadRecord *record);
int set_e3t3_lo_overhead(Box *box, int group, int slot, int port, int sub, const PathOverheadRecord *record);

// 1 when the table offers the trace mode.
int trace_mode_offered(const TraceTable *table, int mode);
int sdh_get_trace(Box *box, const TraceTable *table, const TraceRow *row, TraceRecord *record);
int sdh_set_trace(Box *box, const TraceTable *table, const TraceRow *row, const TraceRecord *record);

int get_hde1t1_siglabel(Box *box, int group, int slot, int port, E1T1TraceRecord *record);
int set_hde1t1_siglabel(Box *box, int group, int slot, int port, const E1T1TraceRecord *record);
int get_line_overhead(Box *box, const Card *card, int port, LineOverheadRecord *record);
int set_line_overhead(Box *box, const Card *card, int port, const LineOverheadRecord *record);
int get_ho_overhead(Box *box, const Card *card, int port, int aug, int au, HoPathOverheadRecord *record);
int set_ho_overhead(Box *box, const Card *card, int port, int aug, int au, const HoPathOverheadRecord *record);

// LIU high impedance (l = 1, 2): value 1 Disable, 2 Enable.
int get_liu_highz_config(Box *box, int group, int slot, int liu, uint8_t *value);
int set_liu_highz_config(Box *box, int group, int slot, int liu, uint8_t value);
// Controller DCC index k of P.1.34.k.0 (controller 1 or 2, port).
int xcu_dcc_index(const SdhConfigFamily *f, int controller, int port);

// --- Dialog controls (numbered in resources/sdh_ids.h) --------------------------

constexpr int sdh_radio_id(int column, int value) { return 2100 + column * 10 + value; }
// --- The dialogs ----------------------------------------------------------------

extern const ColumnDialog customer_info_dialog[2][4];  // [family][group E1, T1, E3, T3]
extern const ColumnDialog e1_line_interface_dialog;
extern const ColumnDialog t1_line_interface_dialog;
extern const ColumnDialog rdi_mode_dialog[2];          // [E1, T1]
extern const ColumnDialog e1t1_trace_dialog[2];        // [E1, T1]
extern const ColumnDialog liu_highz_dialog[2];
extern const ColumnDialog t1_mapping_mode_dialog;
extern const ColumnDialog e1t1_tpsg_mode_dialog[2][2]; // [family][E1, T1]
extern const ColumnDialog e1t1_tpsg_switch_dialog[2];
extern const ColumnDialog line_overhead_dialog[2];     // [STM/OC, controller]
extern const ColumnDialog ho_overhead_dialog[2];
extern const ColumnDialog stm_customer_info_dialog[2];
extern const ColumnDialog stm_dcc_channel_dialog;
extern const ColumnDialog xcu_dcc_channel_dialog[2];   // [family]
extern const ColumnDialog msp_dialog;
// The card's MSP wait-to-restore timer P.2.24.1.3.s (1 when the read fails).
int get_msp_wtr_timer(Box *box, int slot, int32_t *timer);
// An unsigned number 3..900: 0 and *timer, or 1.
int parse_wtr_timer(const char *text, int32_t *timer);
extern const ColumnDialog e3_line_interface_dialog;
extern const ColumnDialog t3_line_interface_dialog;
extern const ColumnDialog t3m13_line_interface_dialog;
extern const ColumnDialog e3t3_trace_dialog[2];        // [E3 6, T3 7]
extern const ColumnDialog e3t3_tpsg_mode_dialog[2][2]; // [family][E3, T3]
extern const ColumnDialog e3t3_tpsg_switch_dialog[2];
extern const ColumnDialog fom7_customer_info_dialog;
extern const ColumnDialog fom7_trace_dialog;
extern const ColumnDialog fom7_tpsg_mode_dialog;
extern const ColumnDialog fom7_tpsg_switch_dialog;
extern const ColumnDialog msp_dialog;

// --- Shell hooks ----------------------------------------------------------------

// The record of the shell's choosers (148, 149, 152, 153, 155).
struct SdhChooserParams {
    const char *caption;
    uint8_t mode_in, mode_out, code_in, code_out;
    uint32_t option, option_enabled;
};
struct SdhShellHooks {
    // Runs chooser template_id: 1 OK, 2 Cancel.
    int (*chooser)(UiWindow owner, int template_id, SdhChooserParams *params);
    // Shows a notice (147 "Path not clear.") with the caption.
    int (*notice)(UiWindow owner, int template_id, const char *caption);
    // 1 when nothing among first, its siblings and subtrees is mapped.
    int (*subtree_unmapped)(HsEntry *first);
};
// Installs the hooks and wires the HO granularity and mode choosers of the
// SDH library to dialogs 148 and 155.
void install_sdh_config(const SdhShellHooks *hooks);

// The handler of a card's or node's right click, found when the menu opens:
// the one its backend set, else this layer's for its popup kind in the
// family of its card's row. Null: it opens none.
CardPopup sdh_popup_of(const Card *card);
EntryPopup sdh_popup_of(const HsEntry *entry);
// This layer's handler of a popup kind in a family (null: none).
struct FamilyDesc;
struct SdhKindPopup;
const SdhKindPopup *sdh_popup_for(const FamilyDesc *family, int kind);
const SdhShellHooks *sdh_shell_hooks();

// The path-clear test of a structure change: 1 when clear, else 0 after
// notice 147 with the caption (a missing hook counts as clear only for the
// notice; the tree test is required).
int sdh_path_clear(UiWindow owner, HsEntry *first, const char *caption);
// The LO default for a new HO value.
uint8_t lo_default_for_ho(int ho, int sdh_naming);

// --- Popups ---------------------------------------------------------------------

// A popup whose first item is a structure change (change_text, run in place
// of a dialog) followed by dialog items; without other items or a menu the
// change runs at once. The change's or the dialog's result.
int sdh_change_popup(Box *box, UiWindow owner, HsEntry *entry, const char *title, int x, int y,
                     const char *change_text, int (*change)(Box *, UiWindow, HsEntry *, const char *),
                     const PopupItem *dialogs, int count);

int e1_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int o9400x_e1_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int t1_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int o9400x_t1_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int e1_card_popup(UiWindow owner, Card *card, int x, int y);
int o9400x_e1_card_popup(UiWindow owner, Card *card, int x, int y);
int t1_card_popup(UiWindow owner, Card *card, int x, int y);
int o9400x_t1_card_popup(UiWindow owner, Card *card, int x, int y);
int stm_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int o9400x_stm_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int xcu_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int o9400x_xcu_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int stm_aug_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int o9400x_stm_aug_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int xcu_aug_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int o9400x_xcu_aug_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int stm_au3_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int o9400x_stm_au3_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int xcu_au3_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int o9400x_xcu_au3_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int eth_card_popup(UiWindow owner, Card *card, int x, int y);
int e3_path_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int t3_path_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int e3_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int t3_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int t3m13_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int e3_card_popup(UiWindow owner, Card *card, int x, int y);
int t3_card_popup(UiWindow owner, Card *card, int x, int y);
int fom7_card_popup(UiWindow owner, Card *card, int x, int y);
int fom7_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int fom7_path_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
// The E3/T3 mapping mode through chooser 155 after the path-clear test.
int sdh_e3t3_mapping_mode_change(Box *box, UiWindow owner, Card *card, int group);
int wan_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
// The O9500R's Ethernet card and WAN port handlers.
int o9500_eth_card_popup(UiWindow owner, Card *card, int x, int y);
int o9500_eth_wan_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);

// Structure changes behind the popups: 1 when the tree changed or a write
// failed after its report, 0 when nothing was done.
int sdh_ho_granularity_change(Box *box, UiWindow owner, HsEntry *aug, const char *title);
int sdh_lo_granularity_change(Box *box, UiWindow owner, HsEntry *path, const char *title);
int sdh_ethernet_mode_change(Box *box, UiWindow owner, Card *card);
int sdh_wan_granularity_change(Box *box, UiWindow owner, HsEntry *wan, const char *title);
