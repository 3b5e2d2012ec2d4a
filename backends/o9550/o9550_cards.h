// The O9550R family's card support and its E1/T1 mapper: the card-type
// table, the display name of a scanned card, the endpoint-tree builders of
// the data-port cards, of the mapper's two virtual cards (DS1_View, DS0_View)
// and of the CC4A controllers, the DS0 and SDH cross-connect readers, the
// CC4A granularity probe and setters, and the mapper's setup and per-port
// frame setup with the copy commands. The builders mark the nodes with their
// popup kinds; the handlers live with the SDH configuration layer.
// Free of net-snmp and windows.h.
#pragma once

#include <cstdint>

#include "backends/am3440/ds0_group.h"
#include "core/card.h"
#include "core/ui.h"

struct Box;

enum { O9550_CARD_TYPE_ROWS = 42 };
extern const CardType o9550_card_types[O9550_CARD_TYPE_ROWS];
extern const Ds0Layout o9550_ds0_layout;

// Card codes the family's code treats specially.
enum {
    O9550_CODE_IB = 0,
    O9550_CODE_EMPTY = 1,
    O9550_CODE_V35 = 4,
    O9550_CODE_GSHDSL2 = 31,
    O9550_CODE_LS_OPTICAL = 38,
    O9550_CODE_SDTE = 50,
    O9550_CODE_108 = 108,
    O9550_CODE_DS0_VIEW = 250,
    O9550_CODE_DS1_VIEW = 251,
    O9550_CODE_CC4A = 252,
};

// The mapper's shape: 12 virtual slots (VS) of 21 E1 or 28 T1 ports.
enum {
    MAPPER_TYPE_E1 = 1,
    MAPPER_TYPE_T1 = 2,
    MAPPER_VIRTUAL_SLOTS = 12,
    MAPPER_E1_PORTS = 21,
    MAPPER_T1_PORTS = 28,
    O9550_DS1_VIEW_SLOT_BASE = 2,   // VS k is SDH slot 2 + k
    O9550_DS0_VIEW_SLOT_BASE = 17,  // VS k is DS0 slot 17 + k
};


// --- Cards ------------------------------------------------------------------------

// Card.name (the sDTE interface from the device) and Card.channel_kind (a
// type-108 card probes it). Always 0.
int o9550_set_card_display_name(Box *box, Card *card);

int o9550_build_port_entries(Box *box, Card *card);
int o9550_build_ds1_view_entries(Box *box, Card *card);
int o9550_build_ds0_view_entries(Box *box, Card *card);
int o9550_build_cc4a_entries(Box *box, Card *card);
// The timeslot leaves of one DS0_View port node by its frame type: 0, or 1
// after the allocation message. A failed frame-setup read was reported and
// gives the frame-type-0 layout (ts01..ts31).
int o9550_add_timeslot_entries(Box *box, HsEntry *port);
// The layout without a read: frame type given.
int o9550_add_timeslot_leaves(HsEntry *port, int frame_type);
// P.1.3.1.1.2.1: 0 with the type when it is 1, 2 or 3; 1 after a report.
int o9550_get_mapper_type(Box *box, uint8_t *type);

// Cross-connect readers (CardType.xc_reader; SdhXcReadResult values).
int o9550_LS_get_xc(Box *box, HsEntry *first_unread);
int o9550_read_sdh_xc(Box *box, HsEntry *first_unread);

// --- CC4A granularity -----------------------------------------------------------------

int o9550_probe_cc4a_granularity(Box *box, uint8_t slot, uint8_t port, uint8_t aug, uint8_t *ho, uint8_t *lo1,
                                 uint8_t *lo2, uint8_t *lo3);
int o9550_build_cc4a_aug_entries(Box *box, Card *card, HsEntry *aug, uint8_t lo1, uint8_t lo2, uint8_t lo3);
// SET c4..c7 of the AUG's row; on success the AUG is rebuilt in place. The
// failure goes through show_snmp_error.
int o9550_set_cc4a_granularity(Box *box, HsEntry *aug, uint8_t ho, uint8_t lo1, uint8_t lo2, uint8_t lo3);
// SET c(au + 4) of the AU node's AUG row; on success its children are
// rebuilt with the new type. The failure is reported with the family texts.
int o9550_set_cc4a_au_granularity(Box *box, HsEntry *au, uint8_t lo);

// --- E1/T1 mapper -------------------------------------------------------------------------

struct MapperSetup {
    uint8_t type;      // 1 E1, 2 T1
    uint8_t oos_code;  // 1..16
    uint8_t idle;      // 0x00..0xff
};

struct MapperFrameSetup {
    uint8_t frame_type;  // E1 1..5, T1 11, 12, 15
    uint8_t fdl;         // E1 1..6, T1 1 / 11
    uint8_t ssm;         // E1 1..6
    uint8_t column11;    // read and required, never shown or written
};

struct MapperPortContext {
    MapperFrameSetup setup;
    const char *title;
    HsEntry *port;  // DS0_View port node: slot = VS, port = port
};

extern const char *const mapper_oos_texts[16];

enum {
    MAPPER_FRAME_E1_UNFRAMED = 5,
    MAPPER_FRAME_T1_UNFRAMED = 15,
    MAPPER_COPY_TO_PORTS = 1,
    MAPPER_COPY_TO_SLOTS = 2,
    MAPPER_COPY_TO_ALL = 3,
};

int get_mapper_setup(Box *box, MapperSetup *out);
// Writes only the columns that differ; a type change posts the device
// re-read through o9550_mapper_type_changed.
int set_mapper_setup(Box *box, const MapperSetup *wanted);
int get_mapper_frame_setup(Box *box, uint8_t vs, uint8_t port, MapperFrameSetup *out);
// The frame setups of ports first_port .. first_port + count - 1 of one
// virtual slot in one GET: MAPPER_FRAMES_READ with complete[i] telling
// whether port i's four values all came as INTEGERs (nothing reported: the
// caller reports each incomplete port in its turn), MAPPER_FRAMES_TOO_BIG
// when the device's answer would not fit its message buffer, or
// MAPPER_FRAMES_FAILED for any other failure (not reported: the caller reads
// those ports one by one, so each failure is the port's own).
enum { MAPPER_FRAMES_READ = 0, MAPPER_FRAMES_FAILED = 1, MAPPER_FRAMES_TOO_BIG = 2 };
int get_mapper_frame_setups(Box *box, uint8_t vs, uint8_t first_port, int count, MapperFrameSetup *out,
                            uint8_t *complete);
// The message of a frame-setup read whose answer lacked a value.
void show_mapper_frame_missing();
// Writes only the differing frame type, FDL and (E1) SSM; a frame-type change
// rebuilds the port node's timeslots. ssm is never written for a T1 mapper
// port (t1 set).
int set_mapper_frame_setup(Box *box, uint8_t vs, uint8_t port, MapperPortContext *context, int t1 = 0);
int copy_mapper_frame_to_ports(Box *box, uint8_t vs, uint8_t port, uint8_t first_port, uint8_t last_port);
int copy_mapper_frame_to_slots(Box *box, uint8_t vs, uint8_t port, uint8_t first_slot, uint8_t last_slot);
int copy_mapper_frame_to_all(Box *box, uint8_t vs, uint8_t port);

// After a mapper-type change: the shell posts the re-read of the whole
// device and enables Store. Installed by the shell; null: nothing.
extern void (*o9550_mapper_type_changed)(Box *box);
