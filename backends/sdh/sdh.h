// The shared SDH/SONET family library: the family description record that
// holds everything the O9400R-style families differ in (object suffixes,
// command-group layouts, text tables, transfer states, card-type tables,
// handler sets, walker and builder options), and the one implementation of
// each algorithm that such a description drives: the card scan, Get
// Controllers, the cross-connect command groups, the single writes, file
// transfer, the state queries, the cross-connect walkers with get_xc_parse,
// the endpoint-tree builders, the granularity probes and setters, and the
// card reset senders. Family backends (backends/o9400, backends/o9400x, ...)
// hold their tables and thin named entry points over these.
// Free of net-snmp and windows.h.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/card.h"
#include "core/box_io.h"
#include "core/code_text.h"
#include "core/device_ops.h"
#include "core/ui.h"

struct Box;
struct SdhFamily;

// --- Cross-connect tables --------------------------------------------------------

// The per-card cross-connect tables, by the kind of card they serve.
enum SdhXcTableKind {
    SDH_XC_XCU = 0,
    SDH_XC_STM = 1,
    SDH_XC_E1 = 2,
    SDH_XC_T1 = 3,
    SDH_XC_ETH = 4,
    SDH_XC_E3 = 5,
    SDH_XC_T3 = 6,
    SDH_XC_FOM7 = 7,
    SDH_XC_TABLES = 8,
};

// Shapes of a table's row index, after m.s.
enum SdhWalkerShape {
    SDH_WALK_BY_PATH = 0,     // [port.]aug.au.channel
    SDH_WALK_BY_PORT = 1,     // port
    SDH_WALK_BY_CHANNEL = 2,  // port.sub
};

// The fifteen values of a cross-connect row, in role order: peer type, peer
// slot..channel, second peer type, second peer slot..channel, mode. Bit k of
// the parse mask stands for role k.
enum { SDH_XC_ROLES = 15, SDH_XC_COMPLETE = 0x7fff };

struct SdhXcLayout {
    uint8_t shape;                  // SdhWalkerShape
    uint8_t columns[SDH_XC_ROLES];  // column number of each role
};
// The column layouts, the same in every family of this library.
extern const SdhXcLayout sdh_xc_layouts[SDH_XC_TABLES];

// Results of the per-card readers and walkers. The lists latch a failed read
// so a repaint does not report it again; an incomplete row is told apart from
// an SNMP failure so the latch can say which.
enum SdhXcReadResult {
    SDH_XC_READ_OK = 0,
    SDH_XC_READ_FAILED = 1,      // SNMP failure, reported; the leaf stays unread
    SDH_XC_READ_INCOMPLETE = 2,  // the row lacked values (mask message shown); the leaf stays unread
};

// The DS0 reader of an I/O shelf's cards on the shared DS0 reader, as an
// SdhXcReadResult. The incomplete row was reported; the non-zero result lets
// the lists latch it instead of reading and reporting again on every repaint.
struct Ds0Layout;
int sdh_read_ds0_xc(const Ds0Layout *layout, Box *box, HsEntry *first_unread);

// --- Popup kinds -----------------------------------------------------------------

// What a card or node the SDH builders make opens on a right click. The
// builders mark it with its kind (Card/HsEntry.popup_kind) and with the
// handler its family's backend defines for that kind, if any; every other
// handler belongs to the SDH configuration layer, which finds it by the kind
// and the family of the card's row when the menu opens.
enum SdhPopupKind : uint8_t {
    SDH_POPUP_NONE = 0,
    // Cards.
    SDH_POPUP_E1_CARD, SDH_POPUP_T1_CARD, SDH_POPUP_E3_CARD, SDH_POPUP_T3_CARD, SDH_POPUP_ETH_CARD,
    SDH_POPUP_FOM7_CARD, SDH_POPUP_TOG_CARD, SDH_POPUP_MAPPER_CARD,
    // Nodes.
    SDH_POPUP_E1_PORT, SDH_POPUP_T1_PORT, SDH_POPUP_E3_PORT, SDH_POPUP_E3_PATH, SDH_POPUP_T3_PORT,
    SDH_POPUP_T3_PATH, SDH_POPUP_T3M13_PORT, SDH_POPUP_STM_PORT, SDH_POPUP_STM_AUG, SDH_POPUP_STM_AU3,
    SDH_POPUP_XCU_PORT, SDH_POPUP_XCU_AUG, SDH_POPUP_XCU_AU3, SDH_POPUP_WAN_PORT, SDH_POPUP_FOM7_PORT,
    SDH_POPUP_FOM7_PATH,
    // The b2g5 line cards' and the PTN10G card's AUG/HO and AU/TUG3 nodes.
    SDH_POPUP_B2G5_AUG, SDH_POPUP_B2G5_AU3, SDH_POPUP_PTN10G_AUG, SDH_POPUP_PTN10G_AU3,
    SDH_POPUP_VCG,  // an 8GESW card's VCG node
    SDH_POPUP_TOG_AUG, SDH_POPUP_TOG_AU3, SDH_POPUP_TOG_LO_PATH,
    // The O9550R's DS0_View ports of an E1 or T1 mapper and its CC4A AUG nodes.
    SDH_POPUP_E1_MAPPER_PORT, SDH_POPUP_T1_MAPPER_PORT, SDH_POPUP_CC4A_AUG,
};

// One kind's handler: card for a card kind, entry for a node kind.
struct SdhKindPopup {
    uint8_t kind;  // SDH_POPUP_NONE ends a table
    CardPopup card;
    EntryPopup entry;
};

// The row of kind in rows; null when rows is null or holds none.
const SdhKindPopup *sdh_popup_row(const SdhKindPopup *rows, int kind);
// Marks a card or node with kind and the handler f's backend defines for it
// (null when it defines none).
void sdh_mark_popup(const SdhFamily *f, Card *card, int kind);
void sdh_mark_popup(const SdhFamily *f, HsEntry *entry, int kind);

// --- Command groups ---------------------------------------------------------------

// One command group of row-0 INTEGER scalars P.1.9.group.c.0: the parameter
// columns the operation fills, then the extra columns with extra_value, then
// the execute column = 2; the result is read from result_column.
struct SdhCommandGroup {
    uint8_t group;
    uint8_t execute_column;
    uint8_t result_column;
    uint8_t extra_count;
    uint8_t extra_columns[4];
    uint8_t extra_value;
    // The SET's own failures go through the family's reporter (else
    // show_snmp_error); the result read always does.
    uint8_t set_family_report = 0;
};

// --- The family description ----------------------------------------------------------

// A pseudo card the scan adds to the list: addresses and type code.
struct SdhPseudoCard {
    uint8_t slot, unit, position, type;
};

// The card popup the scan installs for a card type code.
struct SdhCardPopupRow {
    uint8_t code;
    CardPopup popup;
};

// A private object's suffix after P (up to seven sub-identifiers); the
// operations add a column, slot or 0 behind the prefixes.
struct SdhSuffix {
    uint8_t len;
    uint16_t id[7];
};

// Where a family keeps the objects the operations use. A family without a
// table of its own gets the O9400R's suffixes (with its map_branch,
// map_group and naming_branch).
struct SdhObjects {
    SdhSuffix card_table;       // P.card_table.c.s
    SdhSuffix controller1, controller2, psu1, psu2, map_number, naming, multicast, version;  // scalars
    SdhSuffix clear_map, sync, working, redundant, store, reset, ssh;                        // scalars
    SdhSuffix groups;           // command groups P.groups.g.c.0
    SdhSuffix transfer;         // file-transfer group P.transfer.c.0
};

// A registered code the scan takes as matching a row's group besides
// equality; position 0 for any slot.
struct SdhRegisteredAlias {
    uint8_t registered, group, position;
};

struct SdhFamily {
    const char *name;
    const CardType *card_types;       // ends with the row of code 255
    const SdhKindPopup *own_popups;    // the handlers this backend defines; null: none
    // Card table columns (P.1.1.1.c.s).
    uint8_t card_state_column;
    uint8_t hardware_text_column;
    // Scalars: P.1.9.map_branch.1.0 map number, P.1.9.map_branch.2.0 clear
    // map, P.1.naming_branch.1.0 naming flag.
    uint8_t map_branch;
    uint8_t naming_branch;
    SdhCommandGroup set_group;
    SdhCommandGroup clear_group;
    SdhCommandGroup sncp_group;
    // Per-card cross-connect table prefixes: three sub-identifiers, or four
    // when the fourth is nonzero (the controllers' table P.1.9.8.1).
    unsigned long xc_prefix[SDH_XC_TABLES][4];
    // Power-supply texts by value 0..power_text_count-1 (value 0's text
    // outside).
    const char *const *power_texts;
    int power_text_count;
    const CodeText *xc_error_texts;        // ends with code 0
    const CodeText *xc_error_more;         // further reasons tried first, ends with code 0; may be null
    const CodeText *transfer_status_texts; // the family's own states, tried first; ends with code 0
    const uint8_t *transfer_running;       // running status codes, ended by 0
    const CodeText *sync_texts;            // ends with code 0 ("unknownState")
    // Options.
    uint8_t vc4_4c;          // HO granularity 5 (VC4-4C) exists
    uint8_t peer_type_16;    // get_xc_parse knows peer type 16
    uint8_t fom7_handlers;   // the FOM7 builder installs handlers and marks PRTD pairs
    const uint8_t *one_port_codes;  // STM/OC codes built with port 1 only, ended by 0

    // Families with low-speed I/O slots (all zero: the O9400R's rules).
    // Scan: the OID slots read in order (ended by 0; null: 1..8); from
    // low_speed_slot on a card's unit is its slot and its position slot - 4.
    const uint8_t *scan_slots;
    uint8_t low_speed_slot;
    // The scan reads columns 4, 2, 5 and lists a slot whose registered code
    // is not its row's group (15 tolerated for group 4); else 4, 2, state, 5
    // with the state telling the mismatch.
    uint8_t registered_mismatch;
    const SdhPseudoCard *pseudo_after_xcu;  // after the controllers, ended by slot 0
    const SdhPseudoCard *pseudo_last;       // after the walk, ended by slot 0
    const SdhCardPopupRow *card_popups;     // ended by code 0; may be null
    // P.1.map_group.1.0 / .2.0 hold the map number and the clear (0: P.1.9.map_branch.x.0).
    uint8_t map_group;
    // Get Controllers also reads 1:N multicast (P.1.101.1.0) and the version text.
    uint8_t controllers_extended;
    // Card states P.1.1.1.state.s by this table (null: the O9400R's words),
    // card_working the value of "working".
    const CodeText *card_state_texts;
    int32_t card_working;
    // Builder options.
    uint8_t xcu_aug_positions;    // 0: 16
    uint8_t t3_line_types;        // valid T3-M13 line types 1..n; 0: 6
    uint8_t popups_checked;       // every handler opens only while nothing below is mapped
    uint8_t bare_line_ports;      // E3/T3/STM port nodes carry only their label, no handler
    uint8_t xcu_ports_are_paths;  // XCU port nodes are path nodes of the card's unit
    uint8_t e3t3_three_ports;     // E3/T3 cards have ports 1..3, the card handler only under SDH naming
    uint8_t prtd_unpaired;        // PRTD rows mark no protected pair
    uint8_t walk_port_always;     // the by-path walker always puts the port into the row index

    // Families on a renumbered private MIB (null: the O9400R's suffixes).
    const SdhObjects *objects;
    // Path command groups whose result may read 99 ("processing"): re-read
    // each second up to this many reads in all (0: 99 is a refusal).
    uint16_t processing_reads;
    // Further registered codes the scan accepts, ended by registered 0; may be null.
    const SdhRegisteredAlias *registered_aliases;
    // The controllers' granularity table P.w.x.y.z (all zero: P.1.13.1), and
    // their port layout from the grouping scalars P.1.2.1.{2,3,13}.0
    // (0: two ports each).
    unsigned long xcu_granularity[4] = {0, 0, 0, 0};
    uint8_t xcu_grouping = 0;

    // Families with their own ways on the shared operations (all zero: the
    // O9400R's). The reporter of the command groups' result reads, of the
    // SETs marked so and of Get Controllers (null: show_snmp_error).
    SnmpReporter report = nullptr;
    // The command groups send five address columns: the sub is left out.
    uint8_t group_address_no_sub = 0;
    // Get Controllers: the further words stored in Box.ctrl_words after the
    // six scalars, Box.multicast_1n before the answer, and whether the answer
    // is counted up to the fields asked only.
    const SdhSuffix *controller_words = nullptr;
    uint8_t controller_word_count = 0;
    uint8_t multicast_1n_default = 0;
    uint8_t controllers_counted_as_asked = 0;
    // The transfer group's slot and start columns (0: 7 and 4), and the
    // command written alone to the start column before the group (0: none).
    uint8_t transfer_slot_column = 0;
    uint8_t transfer_start_column = 0;
    uint8_t transfer_prepare = 0;
};

// The objects table in force for a family (its own, or the O9400R's
// suffixes built from its branches; f may be null for the O9400R's).
SdhObjects sdh_family_objects(const SdhFamily *f);

// --- Lookups ------------------------------------------------------------------------

const char *sdh_power_text(const SdhFamily *f, long value);
// The states every family of this library shares (1..13), ended by the
// default row.
extern const CodeText sdh_transfer_status_texts[14];
const char *sdh_transfer_status_text(const SdhFamily *f, long status);
// The reason text of a command-group result: the family's further reasons,
// then the shared ones (and their default).
const char *sdh_xc_error_text(const SdhFamily *f, long value);
int sdh_transfer_state_class(const SdhFamily *f, long status);

// --- Device operations ------------------------------------------------------------

int sdh_rescan_cards(const SdhFamily *f, Box *box);
int sdh_get_controllers(const SdhFamily *f, Box *box);
int sdh_clear_map(const SdhFamily *f, Box *box, int map);
int sdh_set_map_entries(const SdhFamily *f, Box *box, HsEntry *dst, HsEntry *src, CrossConnectType direction,
                        uint8_t count);
int sdh_clear_map_entries(const SdhFamily *f, Box *box, HsEntry *first, uint8_t count);
int sdh_set_sncp_map_entries(const SdhFamily *f, Box *box, HsEntry *dst, HsEntry *src, HsEntry *src2,
                             uint8_t count);
int sdh_store_map(Box *box, int what);
int sdh_activate_map(const SdhFamily *f, Box *box);
int sdh_start_file_transfer(Box *box, uint32_t family_word, const char *server, const char *file_name,
                            uint8_t file_type, uint8_t slot);
const char *sdh_poll_file_transfer(const SdhFamily *f, Box *box, int *state, int *percent);
int sdh_reset_system(Box *box, int kind);
int sdh_get_mainboard_firmware_info(Box *box, char *buffer, int capacity);
int sdh_get_card_firmware_info(Box *box, uint8_t slot, char *buffer, int capacity);
int sdh_get_card_hardware_info(const SdhFamily *f, Box *box, uint8_t slot, char *buffer, int capacity);
int sdh_get_sync_status(const SdhFamily *f, Box *box, const char **text);
int sdh_get_working_controller(Box *box);
int sdh_get_redundant_controller(Box *box);
int sdh_get_card_state(const SdhFamily *f, Box *box, uint8_t slot, const char **text);
int sdh_get_ssh_enabled(Box *box, uint8_t *on);
int sdh_set_ssh_enabled(Box *box, uint8_t on);

// The operations above without a family argument, on a family's objects
// (the ones above use the O9400R's suffixes).
int sdh_family_store_map(const SdhFamily *f, Box *box, int what);
int sdh_family_start_file_transfer(const SdhFamily *f, Box *box, uint32_t family_word, const char *server,
                                   const char *file_name, uint8_t file_type, uint8_t slot);
int sdh_family_reset_system(const SdhFamily *f, Box *box, int kind);
int sdh_family_get_mainboard_firmware_info(const SdhFamily *f, Box *box, char *buffer, int capacity);
int sdh_family_get_card_firmware_info(const SdhFamily *f, Box *box, uint8_t slot, char *buffer, int capacity);
int sdh_family_get_working_controller(const SdhFamily *f, Box *box);
int sdh_family_get_redundant_controller(const SdhFamily *f, Box *box);
// An on/off switch object (2 on, 1 off): the getter reports a failed read
// ("reading configuration") and gives 0; the setter writes on + 1.
int sdh_get_switch(Box *box, const SdhSuffix &object, uint8_t *on);
int sdh_set_switch(Box *box, const SdhSuffix &object, uint8_t on);
// Writes P.object.tail into box->oid; the length, 0 when it does not fit.
int sdh_object_oid(Box *box, const SdhSuffix &object, std::initializer_list<unsigned long> tail);

// The six address bytes of an entry as the command groups send them (au 100
// for type 6 and 7, channel 100 for types 2, 3, 6 and 7).
void sdh_group_address(const HsEntry *entry, long out[ENDPOINT_ADDRESS_SIZE]);
// The address columns as the family's groups send them (without the sub
// when the family says so); their count.
int sdh_family_group_address(const SdhFamily *f, const HsEntry *entry, long out[ENDPOINT_ADDRESS_SIZE]);

// --- Cross-connect reading -----------------------------------------------------------

// The reader of a table kind on the family (CardType.xc_reader wrappers).
int sdh_read_xc(const SdhFamily *f, SdhXcTableKind table, Box *box, HsEntry *leaf);
// A walker: one GETNEXT of the fifteen columns from one below the leaf's row,
// then get_xc_parse over the leaf and its siblings. prefix_len is 3 or 4.
int sdh_read_xc_walk(Box *box, HsEntry *leaf, const unsigned long *prefix, int prefix_len, const uint8_t *columns,
                     SdhWalkerShape shape, int peer_type_16, int port_always = 0);

// Opaque to keep net-snmp out: the answer's variable list.
struct variable_list;
// box->oid holds the expected row OID (length expected_len, the column at
// column_pos still to be written). 0: no value of the row in the answer
// (entry marked unmapped and read); 1: stored, or the incomplete-row message
// was shown (entry stays unread; *mask tells which when not null).
int sdh_xc_parse(Box *box, HsEntry *entry, const variable_list *answer, int expected_len, int column_pos,
                 const uint8_t *columns, int peer_type_16, uint32_t *mask);
// Sets the n/a bytes of a peer address by its type, for an entry of own type.
void sdh_normalise_peer(uint8_t peer[ENDPOINT_ADDRESS_SIZE], uint8_t peer_type, uint8_t own_type, int peer_type_16);
// Marks an entry unmapped (all fifteen bytes 100) and read.
void sdh_mark_unmapped(HsEntry *entry);

// The walk and parse rules of a family whose tables answer in their own way.
struct SdhWalkRules {
    uint8_t port_always;           // the by-path row index always holds the port
    uint8_t peer_type_16;          // get_xc_parse knows peer type 16
    uint8_t settle_siblings;       // noSuchName settles the leaf and every later sibling as unmapped
    uint8_t generr_at_end;         // genErr may mean the request ran past the table's last row
    uint8_t stop_at_other_length;  // the parse ends at the first variable of another OID length
    uint8_t wide_peer_types;       // peer types 15, 17, 24 and 25 clear aug, au and channel as 9 does
};
int sdh_read_xc_walk_rules(Box *box, HsEntry *leaf, const unsigned long *prefix, int prefix_len,
                           const uint8_t *columns, SdhWalkerShape shape, const SdhWalkRules &rules);
int sdh_xc_parse_rules(Box *box, HsEntry *entry, const variable_list *answer, int expected_len, int column_pos,
                       const uint8_t *columns, const SdhWalkRules &rules, uint32_t *mask);
void sdh_normalise_peer_rules(uint8_t peer[ENDPOINT_ADDRESS_SIZE], uint8_t peer_type, uint8_t own_type,
                              const SdhWalkRules &rules);

// --- Builders ---------------------------------------------------------------------------

// 12 pairs [SONET, SDH]: entry 2k + Box.sdh_naming.
extern const char *const sonet_sdh_name_table[24];
enum SdhLabelKind {
    SDH_LABEL_TU12_PORT = 0,
    SDH_LABEL_TU11_PORT = 1,
    SDH_LABEL_TU12_N = 2,
    SDH_LABEL_TU11_N = 3,
    SDH_LABEL_TU3_N = 4,
    SDH_LABEL_VC4_N = 5,
    SDH_LABEL_AU3_N = 6,
    SDH_LABEL_TU3 = 7,
    SDH_LABEL_VC4_4C = 8,
    SDH_LABEL_VC4 = 9,
    SDH_LABEL_AU3 = 10,
    SDH_LABEL_AUG1 = 11,
};
const char *sdh_label(const Box *box, SdhLabelKind k);

// The card kinds of the builders.
enum SdhCardKind {
    SDH_CARD_E1,
    SDH_CARD_T1,
    SDH_CARD_E3,
    SDH_CARD_T3,
    SDH_CARD_T3M13,
    SDH_CARD_STM,
    SDH_CARD_ETH,
    SDH_CARD_FOM7,
    SDH_CARD_XCU,
    SDH_CARD_B2G5,    // the b2g5 STM/OC line cards (granularity P.10.1.1)
    SDH_CARD_PTN10G,  // the PTN10G card (granularity P.12.2.1)
};
// One builder for every kind; protected_row: the PRTD/MSP variant (builds
// only on an odd Card.slot).
int sdh_build_card(const SdhFamily *f, SdhCardKind kind, int protected_row, Box *box, Card *card);

// The largest port a builder makes for a card: the device's count clamped to
// the row's last port and to the 8-bit port byte.
int sdh_last_port(const Card *card);

int sdh_build_wan_entries(const SdhFamily *f, Box *box, HsEntry *wan);
int sdh_build_t3_port_entries(const SdhFamily *f, Box *box, HsEntry *port);
// The DS1_View pseudo card of a low-order mapper: 21 TU12 (E1) or 28 TU11
// (T1) path leaves, data channels, each at its port number.
int sdh_build_ds1_view_leaves(Box *box, Card *card, bool t1);
int sdh_build_lo_path_entries(Box *box, Card *card, HsEntry *node);
// xcu: the controller (1) or STM/OC (0) handlers on the AU-3/TUG-3 nodes.
int sdh_build_aug_entries(const SdhFamily *f, int xcu, Box *box, Card *card, HsEntry *aug, const uint8_t lo[3]);

// Mode readers: 0 read, 1 failed and reported (the substitute value left).
int get_mapping_mode(Box *box, int group, uint8_t slot, uint8_t *mode);
int get_e1t1_mapping_mode(Box *box, int group, uint8_t slot, uint8_t *mode);
int get_enet_mode(Box *box, uint8_t slot, uint8_t *mode);
int get_eth_payload_mode(Box *box, uint8_t slot, uint8_t *mode);

// --- Granularity -------------------------------------------------------------------------

// xcu 1: P.1.13.1 (controller ports), 0: P.2.1.1 (STM/OC ports).
int sdh_probe_granularity(Box *box, int xcu, uint8_t slot, uint8_t port, uint8_t aug, uint8_t *ho,
                          uint8_t lo[3]);
// SET of c4..c7 of the node's row, then the node's children rebuilt.
int sdh_set_granularity(const SdhFamily *f, Box *box, int xcu, HsEntry *aug, uint8_t ho, uint8_t lo1,
                        uint8_t lo2, uint8_t lo3);
int set_mapping_mode(Box *box, int group, Card *card, uint8_t mode);

// What the HO chooser (dialog 148) is opened with.
struct HoChooserRequest {
    const char *caption;
    int current;         // the position's HO granularity
    int option;          // VC4-4C is offered
    int option_enabled;  // ... and may be chosen
};
// The chooser: the chosen HO value, or 0 for Cancel. The shell installs the
// dialog; tests install a script.
typedef int (*HoGranularityChooser)(UiWindow owner, const HoChooserRequest *request);
void set_ho_granularity_chooser(HoGranularityChooser chooser);

// Whether VC4-4C is offered and enabled for an AUG node.
void sdh_vc4_4c_option(Box *box, int xcu, const HsEntry *aug, int *offered, int *enabled);
// 1 when no leaf below node (read through its card's reader when unread) is mapped.
int sdh_paths_unmapped(Box *box, HsEntry *node);
// 1 when node and its next three siblings exist and nothing below any of
// them is mapped (under the wait cursor).
int sdh_first_paths_unmapped(Box *box, HsEntry *node);
// The HO change with the chooser: 1 when the tree changed (or the write
// failed after its report), 0 when nothing was done.
int sdh_change_granularity(const SdhFamily *f, Box *box, int xcu, UiWindow owner, HsEntry *aug,
                           const char *caption);

// --- Card resets ---------------------------------------------------------------------------

int reset_stm_card(Box *box, int slot, int cold);
int reset_e1_card(Box *box, int slot, int cold);
int reset_t1_card(Box *box, int slot, int cold);
int reset_eth_card(Box *box, int slot, int cold);
int reset_e3_card(Box *box, int slot, int cold);
int reset_t3_card(Box *box, int slot, int cold);
int reset_fom7_card(Box *box, int slot, int cold);


// --- The mode choosers ---------------------------------------------------------------------

// What the LO granularity (149), mapping-mode (155) and line-type (156)
// choosers are opened with: the caption, the value checked at first, and
// for 149 the HO value of the position's AUG (4 offers TU3, else AU3).
struct ModeChooserRequest {
    const char *caption;
    int current;
    int ho;
};
// The chooser: the chosen value, or 0 for Cancel. The shell installs the
// dialogs at start-up; tests install a script.
typedef int (*ModeChooser)(UiWindow owner, int template_id, const ModeChooserRequest *request);
void set_mode_chooser(ModeChooser chooser);
// The installed chooser's answer; 0 when none is installed.
int sdh_choose_mode(UiWindow owner, int template_id, const ModeChooserRequest *request);
// --- Granularity tables of the card kinds ----------------------------------------------------

// The kind argument of the granularity functions above (their `xcu` flag:
// 0 STM/OC, 1 controller, and the further kinds).
enum SdhGranularityKind {
    SDH_GRAN_STM = 0,     // P.2.1.1
    SDH_GRAN_XCU = 1,     // the family's controller table
    SDH_GRAN_B2G5 = 2,    // P.10.1.1
    SDH_GRAN_PTN10G = 3,  // P.12.2.1
};
// One row per position, index slot.port.position: column 4 HO, 5..7 LO.
struct SdhGranularityTable {
    unsigned long prefix[4];    // three sub-identifiers, or four when the fourth is nonzero
    const char *probe_message;  // "... device only returned %d fields"
    uint8_t positions;          // positions per port
    uint8_t vc4_4c;             // HO 5 may exist (with the family's option)
};
// The table of a kind on a family (null family: the O9400R's).
SdhGranularityTable sdh_granularity_table(const SdhFamily *f, int kind);
// The probe of sdh_probe_granularity on the family's table of the kind.
int sdh_probe_granularity_on(const SdhFamily *f, Box *box, int kind, uint8_t slot, uint8_t port, uint8_t aug,
                             uint8_t *ho, uint8_t lo[3]);
// The LO change of one AU-3/TUG-3 node: SET of column au + 4 of its
// position, then its leaves rebuilt; 0, or 1 after the report (tree unchanged).
int sdh_set_lo_granularity(const SdhFamily *f, Box *box, int kind, HsEntry *node, uint8_t lo);
// The popup kinds of the AUG and AU nodes of a granularity kind.
int sdh_aug_popup_kind(int kind);
int sdh_au_popup_kind(int kind);

// The controllers' grouping g1, g2, g3 from P.1.2.1.2.0, P.1.2.1.3.0 and
// P.1.2.1.13.0 (2, 2, 1 when unread); a failure or a short answer is reported.
void sdh_get_xcu_grouping(Box *box, int *g1, int *g2, int *g3);
// The ports of the controller in slot by the grouping.
int sdh_xcu_port_count(int slot, int g1, int g2, int g3);

// --- PTN10G --------------------------------------------------------------------------------

// The PTN10G card of both families (its rows: Z9400E-VIR16/-PTN 52 NP and
// 53 PRTD, R9500I-VOD 46 NP). The PRTD builder builds nothing on an even slot.
int build_ptn10g_entries(Box *box, Card *card);
int build_ptn10g_np_entries(Box *box, Card *card);
int ptn_granularity_probe(Box *box, uint8_t slot, uint8_t port, uint8_t position, uint8_t *ho, uint8_t *lo1,
                          uint8_t *lo2, uint8_t *lo3);
// SET of columns 4..7 of the node's position, then its subtree rebuilt.
int set_ptn10g_granularity(Box *box, HsEntry *node, uint8_t ho, uint8_t lo1, uint8_t lo2, uint8_t lo3);
int build_ptn10g_aug_entries(Box *box, Card *card, HsEntry *node, uint8_t lo1, uint8_t lo2, uint8_t lo3);
// The Z9400E-VIR16/-PTN rows' reader of P.12.6.1.
int read_ptn10g_xc(Box *box, HsEntry *first);
// P.12.5.1.2.s = 2 cold, 1 warm.
int reset_ptn10g_card(Box *box, int slot, int cold);
// The HO change of a PTN10G position (chooser 148 through the HO hook, no
// VC4-4C) and the LO change of one of its AU-3/TUG-3 nodes with the LO
// value chosen: 1 when something changed or a write failed after its report.
int sdh_change_ptn10g_granularity(Box *box, UiWindow owner, HsEntry *node, const char *caption);
// The LO write of a PTN10G AU-3/TUG-3 node under the wait cursor (0 or 1).
int sdh_change_ptn10g_lo_granularity(Box *box, HsEntry *node, uint8_t lo);
// The PTN10G's popups, filled by the SDH configuration module.
extern const SdhFamily ptn10g_card_family;
