// The device families' operations tables and their binding to the model
// table. This is the level that knows every family: core only carries each
// model's family code.
#pragma once

#include "core/device_ops.h"
#include "core/family.h"
#include "core/models.h"

// The six family tables, each in backends/<family>/<family>_ops.cpp.
extern const DeviceOps am3440_ops;
extern const DeviceOps o9400_ops;
extern const DeviceOps o9400x_ops;
extern const DeviceOps o9500_ops;
extern const DeviceOps o9505_ops;
extern const DeviceOps o9550_ops;

// The six family descriptions, each in its family's folder beside its card
// table.
extern const FamilyDesc am3440_description;
extern const FamilyDesc o9400_description;
extern const FamilyDesc o9400x_description;
extern const FamilyDesc o9500_description;
extern const FamilyDesc o9505_description;
extern const FamilyDesc o9550_description;

// Binds every model of the table to its family's description and operations. Run once at
// start-up, before any device is opened; running it again changes nothing.
void bind_device_families();
