// The model table and the slot-name and slot-kind tables of every model.
#include "core/models.h"

#include <cstddef>

#include "core/family.h"

// Index 0 of every slot table is no card position.
const char *const o9500_slot_names[O9500_SLOT_ENTRIES] = {
    "",       "XCU1",   "XCU2",   "Trib1",  "Trib2",  "Trib3", "Trib4", "Slot11",
    "Slot12", "Slot13", "Slot14", "Slot15", "Slot16", "VTE1",  "VTE1",  "In-Band",
};
const uint32_t o9500_slot_kinds[O9500_SLOT_ENTRIES] = {0, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 3, 3, 4};

const char *const o9505_slot_names[O9505_SLOT_ENTRIES] = {
    "",       "XCU1",   "XCU2",   "Trib1",  "Trib2",  "Trib3", "Trib4", "Slot11",  "Slot12",
    "Slot13", "Slot14", "Slot15", "Slot16", "VTE1",   "VTE1",  "In-Band", "SlotOH",
};
const uint32_t o9505_slot_kinds[O9505_SLOT_ENTRIES] = {0, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 3, 3, 4, 4};

const char *const o9400_slot_names[O9400_SLOT_ENTRIES] = {
    "", "XCU1", "XCU2", "Trib1", "Trib2", "Trib3", "Trib4", "Trib5", "Trib6", "Trib7", "Trib8", "In-Band",
};
const uint32_t o9400_slot_kinds[O9400_SLOT_ENTRIES] = {0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 4};

const char *const o9550_slot_names[O9550_SLOT_ENTRIES] = {
    "",  "CTRL1", "CTRL2", "VTE1", "VTE1", "A",  "B",  "C",  "D",  "1",  "2",
    "3", "4",     "5",     "6",    "7",    "8",  "9",  "10", "11", "12", "In-Band",
};
// The O9550R-D's unused positions are a single space, shown as such.
const char *const o9550d_slot_names[O9550_SLOT_ENTRIES] = {
    "",  "CTRL1", "CTRL2", "VTE1", "VTE1", "A", "B", "C", "D", "E", "F",
    "H", "J",     "K",     " ",    " ",    " ", " ", " ", " ", " ", "In-Band",
};
const uint32_t o9550_slot_kinds[O9550_SLOT_ENTRIES] = {0, 1, 1, 3, 3, 4, 4, 4, 4, 4, 4,
                                                       4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};

const char *const am3440_slot_names[AM3440_SLOT_ENTRIES] = {
    "", "A", "B", "C", "D", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "IB",
};
// The AM3440-D's unused positions are empty texts, shown as such.
const char *const am3440d_slot_names[AM3440_SLOT_ENTRIES] = {
    "", "A", "B", "C", "D", "E", "F", "H", "J", "K", "", "", "", "", "", "", "", "IB",
};
const uint32_t am3440_slot_kinds[AM3440_SLOT_ENTRIES] = {0, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};

// Scanned from the top by identification.
// The table is filled at start-up with the families' operations, once, before
// any device is opened; it is read-only after that.
static DeviceModel model_rows[DEVICE_MODEL_COUNT + 1] = {
    {9500, "O9500R", 16, o9500_slot_names, o9500_slot_kinds, 2, 0, nullptr, 1, 100, FAMILY_O9500},
    {9505, "R9500I-VOD", 16, o9505_slot_names, o9505_slot_kinds, 2, 0, nullptr, 1, 100, FAMILY_O9505},
    {9400, "O9400R", 11, o9400_slot_names, o9400_slot_kinds, 2, 0, nullptr, 1, 100, FAMILY_O9400},
    {9404, "Z9400E-VIR16", 11, o9400_slot_names, o9400_slot_kinds, 2, 0, nullptr, 1, 100, FAMILY_O9400X},
    {9405, "D9400U-ZOZ", 11, o9400_slot_names, o9400_slot_kinds, 2, 0, nullptr, 1, 100, FAMILY_O9400X},
    {9550, "O9550R", 22, o9550_slot_names, o9550_slot_kinds, 2, 0, nullptr, 0, 0, FAMILY_O9550, 16},
    {9551, "O9550R-C", 15, o9550_slot_names, o9550_slot_kinds, 2, 0, nullptr, 0, 0, FAMILY_O9550, 9},
    {9552, "O9550R-D", 15, o9550d_slot_names, o9550_slot_kinds, 2, 0, nullptr, 0, 0, FAMILY_O9550, 9},
    {3448, "AM3440-A", 16, am3440_slot_names, am3440_slot_kinds, 4, 1, nullptr, 0, 0, FAMILY_AM3440},
    {3442, "AM3440-B", 7, am3440_slot_names, am3440_slot_kinds, 4, 1, nullptr, 0, 0, FAMILY_AM3440},
    {3443, "AM3440-C", 9, am3440_slot_names, am3440_slot_kinds, 4, 1, nullptr, 0, 0, FAMILY_AM3440},
    {3444, "AM3440-D", 9, am3440d_slot_names, am3440_slot_kinds, 4, 1, nullptr, 0, 0, FAMILY_AM3440},
    {0, nullptr, 0, nullptr, nullptr, 0, 0, nullptr, 0, 0},
};

const DeviceModel (&device_models)[DEVICE_MODEL_COUNT + 1] = model_rows;

void bind_family(uint32_t family, const FamilyDesc *desc)
{
    for (DeviceModel *m = model_rows; m->id != 0; m++) {
        if (m->family == family) {
            m->description = desc;
            m->ops = desc ? desc->ops : nullptr;
        }
    }
}

const DeviceModel *find_device_model(uint32_t id)
{
    // The end row is tested before its id is compared, so a device reporting
    // model 0 is unknown rather than matched to the terminator.
    for (const DeviceModel *m = device_models; m->id != 0; m++) {
        if (m->id == id)
            return m;
    }
    return nullptr;
}

int model_slot_entries(const DeviceModel *model)
{
    if (!model)
        return 0;
    if (model->slot_names == o9500_slot_names)
        return O9500_SLOT_ENTRIES;
    if (model->slot_names == o9505_slot_names)
        return O9505_SLOT_ENTRIES;
    if (model->slot_names == o9400_slot_names)
        return O9400_SLOT_ENTRIES;
    if (model->slot_names == o9550_slot_names || model->slot_names == o9550d_slot_names)
        return O9550_SLOT_ENTRIES;
    if (model->slot_names == am3440_slot_names || model->slot_names == am3440d_slot_names)
        return AM3440_SLOT_ENTRIES;
    return 0;
}
