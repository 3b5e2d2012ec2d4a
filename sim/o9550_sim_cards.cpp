// o9550_sim_cards.cpp - the O9550R agent's card-module objects: the I/O
// cards of this family carry the AM3440 card codes and their modules'
// objects at card-code base 0, so the AM3440 card modules' objects
// (am3440_sim_cards.cpp, am3440_sim_voice.cpp: E1/T1, TDMoE, ECA, ABRA,
// 6UDTEA, voice, 8DBRA, data port cards with their reset objects) are built
// here for the codes the family module put in the card table, slot by slot.
// Hooked into the family module through o9550_sim_build_cards.
#include "sim/am3440_sim.h"
#include "sim/o9550_sim.h"
#include "sim/sim_family.h"

namespace {

const int O9550_IO_SLOTS = 16;

int build_cards(const SimProfile &profile)
{
    // The AM3440 modules read their card list from the AM3440 state; an
    // O9550R profile never loads the AM3440 family, so the state is ours.
    Am3440SimState &state = am3440_sim();
    state = Am3440SimState{};
    state.slot_count = O9550_IO_SLOTS;
    for (int s = 1; s <= O9550_IO_SLOTS; s++) {
        const long code = sim_get_int(sim_oid_cat(sim_p(), {1, 7, 2, 1, 3, (oid)s}), 1);
        state.cards[s] = code == 1 ? nullptr : am3440_sim_card_type((int)code);
    }
    return am3440_sim_build_card_objects(profile);
}

struct Install {
    Install() { o9550_sim_build_cards = build_cards; }
} install;

}  // namespace
