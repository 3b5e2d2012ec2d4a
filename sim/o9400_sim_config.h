// o9400_sim_config.h - the configuration objects of the O9400R-style
// families' E1/T1, STM/OC and controller cards in tarvo-sim.
#pragma once

#include "sim/sim_family.h"

enum SimConfigKind {
    SIM_CFG_E1 = 1, SIM_CFG_T1 = 2, SIM_CFG_STM = 3, SIM_CFG_XCU = 4, SIM_CFG_E3 = 5, SIM_CFG_T3 = 6, SIM_CFG_T3M13 = 7, SIM_CFG_FOM7 = 8
};

// Puts the card's configuration objects (slot s, ports 1..ports, AUG
// positions 1..augs); card attributes (may be null) choose starting values.
// xcu2_dcc_offset: P.1.34.k.0 of controller 2 port p is k = p + offset.
void o9400_sim_put_card_config(int kind, int slot, int ports, int augs, const SimCard *card, int xcu2_dcc_offset);
