// Included by a test program whose boxes carry what core's hooks release
// (endpoint comments): installs the hooks before any test runs, as the
// program's start-up does.
#pragma once

#include <gtest/gtest.h>

#include "shell/core_hooks.h"

struct CoreHooksEnvironment : ::testing::Environment {
    void SetUp() override { install_core_hooks(); }
};
inline const ::testing::Environment *const core_hooks_environment =
    ::testing::AddGlobalTestEnvironment(new CoreHooksEnvironment);
