// o9505_sim_cards.h - the R9500I-VOD's card objects in tarvo-sim that the
// O9500R-style device does not have: the XCU grouping scalars and the
// 8GESW cards' mode, VCG rows and reset.
#pragma once

#include "sim/sim_family.h"

// 0, or 1 after a profile error.
int o9505_sim_build_cards(const SimProfile &profile);
