// o9505_sim_cards.h - the R9500I-VOD's card objects in tarvo-sim that the
// O9500R-style device does not have: the XCU grouping scalars and the
// 8GESW cards' mode, VCG rows and reset.
#pragma once

#include "sim/sim_family.h"

// 0, or 1 after a profile error.
int o9505_sim_build_cards(const SimProfile &profile);

// 0 when (port v, sub member) is a member of a VCG of the 8GESW card of
// code `code` in OID slot s and `type` is its path type; else the path
// groups' result code (3 out of range, 9 wrong granularity).
int o9505_sim_gesw8_check(int s, int code, int port, int sub, int aug, int au, int ch, int type);
// (o9400_sim.cpp) 1 when a cross-connect ends on port `port` of the card
// in OID slot `slot`.
int o9400_sim_slot_port_mapped(int slot, int port);
