// Binds the families' operations to the model table before any test runs,
// as the program's start-up does. Linked into every test that links the
// device families.
#include <gtest/gtest.h>

#include "backends/families.h"

namespace {
struct FamiliesEnvironment : ::testing::Environment {
    void SetUp() override { bind_device_families(); }
};
const ::testing::Environment *const families_environment =
    ::testing::AddGlobalTestEnvironment(new FamiliesEnvironment);
}
