// o9400_sim_tog.h - the TOG card of the Z9400E-VIR16/D9400U-ZOZ in
// tarvo-sim: its granularity rows, path settings and endpoint check.
#pragma once

#include "sim/sim_family.h"

// Drops the cross-connects of a card's position (unit, port byte, aug range).
typedef void (*SimTogDrop)(int unit, int port, int aug_from, int aug_to);

// Puts the card's objects under P.10 (OID slot s, address unit); the card's
// attributes (may be null) choose the positions and starting values. drop
// is called when a granularity write reshapes a position.
void o9400_sim_put_tog(int slot, int unit, const SimCard *card, SimTogDrop drop);
// 0 when (aug, au, ch) with port/sub bytes is an endpoint of the given type
// on the card of OID slot s under its present granularity, else 3 (out of
// range) or 9 (another granularity).
int o9400_sim_tog_check(int slot, int port, int sub, int aug, int au, int ch, int type);
