// A device family's description: the one record its model rows and its
// card-type rows point to, so that code below the shell asks the family's
// rules here instead of testing model numbers. Each family folder under
// backends/ defines its own; backends/families.cpp binds them to the model
// table at start-up.
#pragma once

#include <cstdint>

struct CardType;
struct DeviceOps;
struct SdhFamily;

struct FamilyDesc {
    uint32_t code;                // DeviceFamily of its model rows
    const DeviceOps *ops;
    const CardType *card_types;   // ends with the row of code 255
    // The shared SDH library's description that the shared operation slots
    // and card-row functions in its tables run on; null where none is used.
    const SdhFamily *sdh;
    // Rules (all zero: none applies).
    // The I/O cards' tables lie under their own branch, and the T1/E1 and
    // TDMoE dialogs show the O9500R's layout.
    uint8_t o9500_io_cards;
    // A two-way DS0 map in 1:N multicast mode is one entry: the device adds
    // the reverse direction itself.
    uint8_t device_adds_reverse;
    // Every model shows one chassis picture; the positions past the model's
    // slot count are not drawn.
    uint8_t chassis_by_slot_count;
    // The card resets whose column depends on the family write column 2
    // (else 3).
    uint8_t reset_column_2;
};
