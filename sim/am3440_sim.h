// am3440_sim.h - the AM3440 family module of tarvo-sim: the device's card
// catalogue and the state its two files share (cards by slot, the DS0 maps
// and their backup, the map mode and the store/retrieve busy time).
#pragma once

#include "sim/sim_family.h"

#include <map>
#include <string>
#include <tuple>

// How a card's DS0 endpoints are addressed on the device.
enum Am3440SimShape {
    AM3440_SHAPE_NONE = 0,       // no DS0 endpoints (empty slot)
    AM3440_SHAPE_TIMESLOTS = 1,  // no port level: rows at port 1, asked for as port 254
    AM3440_SHAPE_PORT_TS = 2,    // ports, each with timeslots
    AM3440_SHAPE_PORTS = 3,      // whole ports (voice, data): timeslot 1, a run steps the port
};

struct Am3440SimCardType {
    int code;
    const char *name;
    int first_port, last_port;
    int first_ts, last_ts;
    int shape;
    // The card-reset object P.branch.table.1.column.s[.1] := value; branch 0: none.
    int reset_branch, reset_table, reset_column, reset_extra, reset_value;
};

const Am3440SimCardType *am3440_sim_card_type(int code);
// A profile card word: a code ("21") or a name ("Q-E1", case-insensitive).
const Am3440SimCardType *am3440_sim_card_word(const std::string &word);

enum { AM3440_SIM_SLOTS = 18, AM3440_SIM_IB_SLOT = 17, AM3440_SIM_MAPS = 4 };

// One DS0 endpoint as the device keys it (port-less cards at port 1).
typedef std::tuple<int, int, int> Am3440Endpoint;  // slot, port, timeslot

struct Am3440XcRow {
    int kind;                      // ChannelType
    int peer_slot, peer_port, peer_ts;  // as written in the request
};
typedef std::map<Am3440Endpoint, Am3440XcRow> Am3440Map;

struct Am3440SimState {
    int slot_count = 0;
    const Am3440SimCardType *cards[AM3440_SIM_SLOTS] = {};  // by slot; IB at 17
    Am3440Map maps[AM3440_SIM_MAPS + 1];    // working maps 1..4
    Am3440Map backup[AM3440_SIM_MAPS + 1];  // what a retrieve brings back
    long long busy_until_ms = 0;            // store or retrieve in progress
    int busy_request = 0;                   // 1 store, 2 retrieve
    int strict_254 = 0;                     // 1: no s.254 -> s.1 aliasing
};
Am3440SimState &am3440_sim();

// 1 while a store or retrieve keeps the device busy.
int am3440_sim_busy();
// The DS0 map objects: command group, cross-connect table, clear, active map.
// 0, or 1 after sim_profile_error.
int am3440_sim_build_maps(const SimProfile &profile);
// The configuration objects of the T1/E1, TDMoE, ECA, ABRA and 6UDTEA
// cards (am3440_sim_cards.cpp): 0, or 1 after sim_profile_error.
int am3440_sim_build_card_objects(const SimProfile &profile);
// The voice (E&M, FXS, FXO, Magneto with their signaling matrices), 8DBRA
// and data port (RS232-8, LS-Optical) objects (am3440_sim_voice.cpp).
int am3440_sim_build_voice_data_objects(const SimProfile &profile);
// A card's objects answer genErr while it restarts (reset, mode change).
int am3440_sim_card_restarting(int slot);
void am3440_sim_card_restart(int slot, long ms);
// Runs one map command on map m; returns the result code (2 done).
int am3440_sim_map(int m, int dst_slot, int dst_port, int dst_ts, int count, int kind, int src_slot,
                   int src_port, int src_ts);
int am3440_sim_unmap(int m, int slot, int port, int ts, int count);
