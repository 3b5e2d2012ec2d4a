// o9550_sim.h - what the O9550R simulator modules share: the family module
// (sim/o9550_sim.cpp: card table, controllers, command groups, the DS0 and
// path cross-connect tables, store/activate, resets, transfers) and the card
// module of the mapper and controllers (sim/o9550_sim_mapper.cpp) and the
// card module (sim/o9550_sim_cards.cpp: the card modules' own objects).
#pragma once

struct SimProfile;

// Installed by the card module at static initialisation; the family module
// calls it after the card table P.1.7.2.1 and the controller scalars are in
// the store (read the installed codes from P.1.7.2.1.3.s). 0 ok, 1 failed
// after sim_profile_error. Null: no card-side objects.
extern int (*o9550_sim_build_cards)(const SimProfile &profile);

// The mapper, CC4A granularity and sDTE/LS-Optical objects
// (sim/o9550_sim_mapper.cpp), built after the card table; 0 ok, 1 failed.
int o9550_sim_build_mapper(const SimProfile &profile);

// Drops every row of both maps (and their stored copies) in the DS0 and
// path tables: what the device does when the mapper type changes.
void o9550_sim_clear_all_maps();

// Rows of one virtual slot k (1..12) in both tables of every map: DS0 slot
// 17 + k and SDH slot 2 + k (a mapper reshaped under them).
void o9550_sim_clear_virtual_slot(int k);
