// The model table: every model identification accepts, bound to its slot
// tables, limits and its family's DeviceOps; and the family file-type codes
// of the transfer kinds.
#pragma once

#include <cstdint>

#include "core/device_ops.h"

struct Box;
struct FamilyDesc;

// Slot kinds (DeviceModel.slot_kinds).
enum SlotKind : uint32_t {
    SLOT_KIND_NONE = 0,
    SLOT_KIND_CONTROLLER = 1,
    SLOT_KIND_TRIBUTARY = 2,
    SLOT_KIND_VIRTUAL = 3,
    SLOT_KIND_IO = 4,  // I/O card, in-band or overhead
};

// The device families; the level that knows them binds each to its
// operations table (backends/families.h).
enum DeviceFamily : uint32_t {
    FAMILY_NONE = 0,
    FAMILY_AM3440,
    FAMILY_O9400,
    FAMILY_O9400X,
    FAMILY_O9500,
    FAMILY_O9505,
    FAMILY_O9550,
    FAMILY_COUNT
};

struct DeviceModel {
    uint32_t id;                  // last sub-identifier of sysObjectID; 0 ends the table
    const char *name;
    uint8_t slot_count;
    const char *const *slot_names;  // by Card.position; index 0 is never a card
    const uint32_t *slot_kinds;
    uint32_t map_count;
    uint32_t has_activate;
    const DeviceOps *ops;         // the family's operations; null until bound
    uint32_t warm_reset_rule;
    uint32_t card_code_base;      // 0 or 100
    uint32_t family;              // DeviceFamily
    uint8_t scan_slots = 0;       // card-table slots the scan reads; 0: the family's rule
    const FamilyDesc *description = nullptr;  // the family's; null until bound
};

enum { DEVICE_MODEL_COUNT = 12 };
// 12 models and the end row of id 0.
// Core knows no family: the rows carry their family code, and the family's
// description (and with it its operations) is bound by bind_family from the
// level that knows the families.
extern const DeviceModel (&device_models)[DEVICE_MODEL_COUNT + 1];

// Makes desc the description, and its operations the operations, of every
// model of family (null unbinds).
void bind_family(uint32_t family, const FamilyDesc *desc);

// The row of the model number, or NULL (the end row never matches, so a
// model number 0 is not found).
const DeviceModel *find_device_model(uint32_t id);

// Slot-name and slot-kind tables; the size is the number of entries.
enum {
    O9500_SLOT_ENTRIES = 16,
    O9505_SLOT_ENTRIES = 17,
    O9400_SLOT_ENTRIES = 12,
    O9550_SLOT_ENTRIES = 22,
    AM3440_SLOT_ENTRIES = 18,
};
extern const char *const o9500_slot_names[O9500_SLOT_ENTRIES];
extern const uint32_t o9500_slot_kinds[O9500_SLOT_ENTRIES];
extern const char *const o9505_slot_names[O9505_SLOT_ENTRIES];
extern const uint32_t o9505_slot_kinds[O9505_SLOT_ENTRIES];
extern const char *const o9400_slot_names[O9400_SLOT_ENTRIES];
extern const uint32_t o9400_slot_kinds[O9400_SLOT_ENTRIES];
extern const char *const o9550_slot_names[O9550_SLOT_ENTRIES];
extern const char *const o9550d_slot_names[O9550_SLOT_ENTRIES];
extern const uint32_t o9550_slot_kinds[O9550_SLOT_ENTRIES];
extern const char *const am3440_slot_names[AM3440_SLOT_ENTRIES];
extern const char *const am3440d_slot_names[AM3440_SLOT_ENTRIES];
extern const uint32_t am3440_slot_kinds[AM3440_SLOT_ENTRIES];

// Number of entries of a model's slot tables (bound of Card.position).
int model_slot_entries(const DeviceModel *model);

// File-type code of a transfer kind, 0 = not offered (also for any kind of
// 10 or more). The Box is ignored.
uint8_t o9500_file_kind_code(Box *box, FileKind kind);
uint8_t o9550_file_kind_code(Box *box, FileKind kind);
uint8_t o9400_file_kind_code(Box *box, FileKind kind);
uint8_t am3440_file_kind_code(Box *box, FileKind kind);
