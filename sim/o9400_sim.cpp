// o9400_sim.cpp - the O9400R and the Z9400E-VIR16/D9400U-ZOZ in tarvo-sim,
// one module driven by a family description (object suffixes, command-group
// extras, card catalogue, transfer states): the card table, controllers,
// power supplies, naming, the mode and granularity objects, the three
// cross-connect command groups with their validation and result codes, the
// eight per-card cross-connect tables generated in GETNEXT order, clear /
// store / retrieve / activate, system and card resets, the transfer group
// and the SSH switch.
#include "sim/sim_family.h"
#include "sim/o9400_sim_config.h"
#include "sim/o9400_sim_tog.h"
#include "sim/o9505_sim.h"
#include "sim/o9505_sim_cards.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

// --- The family descriptions ------------------------------------------------------

enum Kind { K_EMPTY, K_E1, K_T1, K_E3, K_T3, K_T3M13, K_STM, K_ETH, K_FOM7, K_XCU, K_OTHER, K_IO, K_DS1V, K_TOG, K_PTN,
           K_B2G5, K_GESW8 };

// A catalogue is an array of these ending in a row with a null name, which is what catalogue_row
// stops at. The numbers are what the simulated card table reports; kind is what the code branches
// on, so two rows with the same kind behave alike apart from ports, augs and the few tests on
// code.
struct CardKindRow {
    int code;
    const char *name;
    // Reported in column 2 of the card table unless the profile's "registered" attribute replaces
    // it. reported_peer_type also derives peer types from it, so changing a value for a card with
    // sub bytes changes its cross-connect rows too: class 10 is reported as peer type 9.
    int cls;    // registered code
    int kind;   // Kind
    // Overridden by the profile's "ports" attribute. Some kinds ignore it when endpoints are
    // checked: E3, T3, T3-M13 and FOM7 cards use fixed port limits, which is why a FOM7 row may
    // say 0 here and still have seven usable ports.
    int ports;  // default port count reported (c5)
    int augs;   // AUG positions per STM/OC port
};

// Codes belong to one family: 19 is STM1-NP here, but OC3-NP in the next table. The array's
// address is also used as an identity, since the builder compares fam->catalogue with it to place
// the second controller's DCC objects.
const CardKindRow o9400_catalogue[] = {
    {1, "empty", 1, K_EMPTY, 0, 0},          {4, "E1-NP", 2, K_E1, 63, 0},
    {5, "E1-PRTD", 2, K_E1, 63, 0},          {7, "T1-NP", 2, K_T1, 63, 0},
    {8, "T1-PRTD", 2, K_T1, 63, 0},          {10, "E3-NP", 4, K_E3, 3, 0},
    {11, "E3-PRTD", 4, K_E3, 3, 0},          {13, "T3-NP", 4, K_T3, 3, 0},
    {14, "T3-PRTD", 4, K_T3, 3, 0},          {17, "STM4-MSP(1+1)", 6, K_STM, 1, 4},
    {19, "STM1-NP", 6, K_STM, 2, 1},         {20, "STM1-MSP(1+1)", 6, K_STM, 2, 1},
    {23, "OC12-MSP(1+1)", 6, K_STM, 1, 4},   {25, "OC3-NP", 6, K_STM, 2, 1},
    {26, "OC3-MSP(1+1)", 6, K_STM, 2, 1},    {28, "ETH-SW-NP", 10, K_ETH, 0, 0},
    {29, "ETH-SW-PRTD", 10, K_ETH, 0, 0},    {34, "ETH-NP4", 12, K_ETH, 0, 0},
    {35, "ETH-PRTD", 12, K_ETH, 0, 0},       {37, "E1-75ohm-NP", 13, K_OTHER, 0, 0},
    {38, "E1-75ohm-PRTD", 13, K_OTHER, 0, 0}, {40, "FOM7-NP", 14, K_FOM7, 7, 0},
    {41, "FOM7-PRTD", 14, K_FOM7, 7, 0},     {43, "T3-M13-NP", 15, K_T3M13, 3, 0},
    {44, "T3-M13-PRTD", 15, K_T3M13, 3, 0},  {0, nullptr, 0, 0, 0, 0},
};

// The builder registers the TOG table when the family uses this array, the one catalogue that has
// K_TOG rows. Codes 64 and 65 are tested by number in build_slot, which gives those cards a single
// port of granularity objects.
const CardKindRow o9400x_catalogue[] = {
    {1, "empty", 1, K_EMPTY, 0, 0},         {2, "E1-NP", 2, K_E1, 63, 0},
    {3, "E1-PRTD", 2, K_E1, 63, 0},         {4, "T1-NP", 2, K_T1, 63, 0},
    {5, "T1-PRTD", 2, K_T1, 63, 0},         {6, "E3-NP", 4, K_E3, 3, 0},
    {7, "E3-PRTD", 4, K_E3, 3, 0},          {8, "T3-NP", 4, K_T3, 3, 0},
    {9, "T3-PRTD", 4, K_T3, 3, 0},          {10, "STM4-NP", 6, K_STM, 1, 4},
    {11, "STM4-MSP(1+1)", 6, K_STM, 1, 4},  {64, "STM4-VERTP", 6, K_STM, 1, 4},
    {13, "STM1-NP", 6, K_STM, 2, 1},        {15, "STM1-MSP(1+1)", 6, K_STM, 2, 1},
    {16, "OC12-NP", 6, K_STM, 1, 4},        {17, "OC12-MSP(1+1)", 6, K_STM, 1, 4},
    {65, "OC12-VERTP", 6, K_STM, 1, 4},     {19, "OC3-NP", 6, K_STM, 2, 1},
    {21, "OC3-MSP(1+1)", 6, K_STM, 2, 1},   {23, "ETH-SW-NP2", 10, K_ETH, 0, 0},
    {24, "ETH-SW-NP4", 10, K_ETH, 0, 0},    {27, "ETH-SW-PRTD", 10, K_ETH, 0, 0},
    {29, "ETH-NP2", 12, K_ETH, 0, 0},       {30, "ETH-NP4", 12, K_ETH, 0, 0},
    {33, "ETH-PRTD", 12, K_ETH, 0, 0},      {34, "E1-75ohm-NP", 13, K_OTHER, 0, 0},
    {35, "E1-75ohm-PRTD", 13, K_OTHER, 0, 0}, {36, "FOM7-NP", 14, K_FOM7, 7, 0},
    {37, "FOM7-PRTD", 14, K_FOM7, 7, 0},    {38, "T3-M13-NP", 15, K_T3M13, 3, 0},
    {39, "T3-M13-PRTD", 15, K_T3M13, 3, 0}, {46, "TOG-NP", 17, K_TOG, 0, 0},
    {47, "TOG-PRTD", 17, K_TOG, 0, 0},    {52, "PTN10G-NP", 24, K_PTN, 1, 4},
    {53, "PTN10G-PRTD", 24, K_PTN, 1, 4},   {0, nullptr, 0, 0, 0, 0},
};

// The O9500R: the O9400R's SDH cards plus the low-speed I/O cards of slots
// 11..16 (registered = their code; ports reported = the card's own count).
const CardKindRow o9500_catalogue[] = {
    {1, "empty", 1, K_EMPTY, 0, 0},          {4, "E1-NP", 2, K_E1, 63, 0},
    {5, "E1-PRTD", 2, K_E1, 63, 0},          {7, "T1-NP", 2, K_T1, 63, 0},
    {8, "T1-PRTD", 2, K_T1, 63, 0},          {10, "E3-NP", 4, K_E3, 3, 0},
    {11, "E3-PRTD", 4, K_E3, 3, 0},          {13, "T3-NP", 4, K_T3, 3, 0},
    {14, "T3-PRTD", 4, K_T3, 3, 0},          {17, "STM4-MSP(1+1)", 6, K_STM, 1, 4},
    {19, "STM1-NP", 6, K_STM, 2, 1},         {20, "STM1-MSP(1+1)", 6, K_STM, 2, 1},
    {23, "OC12-MSP(1+1)", 6, K_STM, 1, 4},   {25, "OC3-NP", 6, K_STM, 2, 1},
    {26, "OC3-MSP(1+1)", 6, K_STM, 2, 1},    {28, "ETH-SW-NP", 10, K_ETH, 0, 0},
    {29, "ETH-SW-PRTD", 10, K_ETH, 0, 0},    {34, "ETH-NP", 12, K_ETH, 0, 0},
    {35, "ETH-PRTD", 12, K_ETH, 0, 0},       {40, "FOM7-NP", 14, K_FOM7, 0, 0},
    {41, "FOM7-PRTD", 14, K_FOM7, 0, 0},     {43, "T3-M13-NP", 15, K_T3M13, 3, 0},
    {44, "T3-M13-PRTD", 15, K_T3M13, 3, 0},  {108, "8-EM", 108, K_IO, 8, 0},
    {111, "12FXS", 111, K_IO, 12, 0},        {112, "12FXO", 112, K_IO, 12, 0},
    {116, "Magneto", 116, K_IO, 12, 0},      {117, "OCU/DP", 117, K_IO, 8, 0},
    {121, "Q-E1", 121, K_IO, 4, 0},          {122, "Q-T1", 122, K_IO, 4, 0},
    {125, "V.35-A", 125, K_IO, 6, 0},        {126, "X.21-A", 126, K_IO, 6, 0},
    {127, "V.36-A", 127, K_IO, 6, 0},        {137, "EIA530-A", 137, K_IO, 6, 0},
    {138, "LS-Optical", 138, K_IO, 4, 0},    {140, "8RT-B", 140, K_IO, 4, 0},
    {142, "RS232-8", 142, K_IO, 8, 0},       {152, "8DBRA", 152, K_IO, 4, 0},
    {0, nullptr, 0, 0, 0, 0},
};

// The DS0 endpoints of an I/O card: port-only cards have one channel per
// port (channel = port); the others timeslots first_ts..last_ts per port.
struct IoShape {
    // For a port_only card the two timeslot bounds stay 0 and are not read, because ds0_check
    // compares the timeslot with the port and returns first. Otherwise first_ts and last_ts are an
    // inclusive range that applies to each port.
    int code, port_only, first_ts, last_ts;
};
// Ends at code 0. An I/O card whose code has no row here gets a null shape from io_shape, and
// ds0_check then rejects its ports.
const IoShape io_shapes[] = {
    {108, 1, 0, 0}, {111, 1, 0, 0}, {112, 1, 0, 0}, {116, 1, 0, 0}, {117, 1, 0, 0}, {142, 1, 0, 0},
    {121, 0, 1, 31}, {122, 0, 1, 24}, {125, 0, 1, 32}, {137, 0, 1, 32}, {138, 0, 1, 12}, {140, 0, 1, 32},
    {152, 0, 1, 32}, {126, 0, 1, 32}, {127, 0, 1, 32}, {0, 0, 0, 0},
};

// The descriptions below fill this struct by position, so a new field belongs at the end:
// inserting one in the middle shifts the values after it. Fields an initialiser leaves out become
// 0 or null, which is how o9400_desc gets no renumbering, no overhead unit and no R9500I-VOD
// additions.
struct FamilyDesc {
    const char *name;
    const CardKindRow *catalogue;
    oid state_column, hardware_column;
    // sncp_group is both the command group number handed to the execute hook and the
    // sub-identifier of its objects under P.1.9. map_branch is used by families without low-speed
    // slots; the others keep the map scalars elsewhere.
    oid map_branch, naming_branch, sncp_group;
    // Columns of group 1 that must hold 17 when the command executes, or do_set answers
    // R_NOT_AVAILABLE. They are zeroed after each command, so a manager has to write them again
    // for the next one. Entries from set_extra_count on are unused.
    oid set_extra[2];
    int set_extra_count;
    oid sncp_extra;
    int has_sncp_extra;
    // Indexed by the results 0 to 7 of table_of. The roots of the higher table numbers are fixed
    // in xc_root. A zero fourth entry means that the prefix has three sub-identifiers.
    oid xc_prefix[8][4];  // a fourth sub-identifier when nonzero
    // Allows HO value 5 on the first AUG of a group of four, and also makes the builder register
    // the PTN10G cross-connect table.
    int vc4_4c;
    // The status object shows running_early during the first half of transfer_ms and running_late
    // during the second half.
    int running_early, running_late;  // status codes while a transfer runs
    int xcu_augs;                     // default AUG positions of each controller port
    // Low-speed I/O slots (the O9500R): OID slots 11..16 are units 11..16,
    // the DS0 table and map group, the DS1 view, map scalars P.1.102.x.0,
    // card states with 3 working and 1 empty.
    int low_speed;
    // A family on a renumbered private MIB: its objects where the O9400R's
    // suffixes would put them (null: none), the DS0 view's unit (0: 23) and
    // an overhead card's unit (0: none), and the R9500I-VOD's additions (the
    // "processing" answer of the path groups, the Telnet switch, the SFTP
    // objects of the transfer group, the alarm collection).
    const struct Renumber *renumber;
    int ds0_view_unit;
    int oh_unit;
    int r9500i;
};

// One renumbering: an O9400R suffix prefix (exact: the whole suffix) and
// where the family keeps it.
struct Renumber {
    // The part of the suffix after from is kept and appended to to. An entry with an empty from
    // ends the array.
    std::vector<oid> from, to;
    // When set, a longer suffix that merely starts with from is left alone, so one scalar can move
    // without taking its neighbours along.
    bool exact;
};

const FamilyDesc o9400_desc = {
    "o9400", o9400_catalogue, 9, 10, 4, 42, 6, {0, 0}, 0, 0, 0,
    {{1, 9, 8, 1}, {2, 27, 1}, {3, 10, 1}, {4, 10, 1}, {5, 17, 1}, {6, 9, 1}, {7, 9, 1}, {8, 11, 1}},
    0, 17, 19, 4, 0,
};
// The SNCP command is group 3 here rather than 6, and both command groups have extra columns: 19
// and 20 in the set group, 25 in the SNCP group.
const FamilyDesc o9400x_desc = {
    "o9400x", o9400x_catalogue, 8, 9, 6, 14, 3, {19, 20}, 2, 25, 1,
    {{1, 9, 5, 1}, {2, 19, 1}, {3, 8, 1}, {4, 8, 1}, {5, 11, 1}, {6, 8, 1}, {7, 8, 1}, {8, 10, 1}},
    1, 20, 11, 8, 0,
};
// The same object layout as o9400_desc with its own catalogue and low_speed set, which limits
// tributaries to slots 1 to 4, swaps the card state codes and adds the DS0 side.
const FamilyDesc o9500_desc = {
    "o9500", o9500_catalogue, 9, 10, 4, 42, 6, {0, 0}, 0, 0, 0,
    {{1, 9, 8, 1}, {2, 27, 1}, {3, 10, 1}, {4, 10, 1}, {5, 17, 1}, {6, 9, 1}, {7, 9, 1}, {8, 11, 1}},
    0, 17, 19, 4, 1, nullptr, 0, 0, 0,
};

// The R9500I-VOD: the O9500R's device on its renumbered MIB.
const CardKindRow o9505_catalogue[] = {
    {1, "empty", 1, K_EMPTY, 0, 0},          {2, "E1-NP", 2, K_E1, 63, 0},
    {3, "E1-PRTD", 2, K_E1, 63, 0},          {4, "T1-NP", 2, K_T1, 63, 0},
    {5, "T1-PRTD", 2, K_T1, 63, 0},          {6, "E3-NP", 4, K_E3, 3, 0},
    {7, "E3-PRTD", 4, K_E3, 3, 0},           {8, "T3-NP", 4, K_T3, 3, 0},
    {9, "T3-PRTD", 4, K_T3, 3, 0},           {10, "STM4-NP", 6, K_STM, 1, 4},
    {11, "STM4-MSP(1+1)", 6, K_STM, 1, 4},   {13, "STM1-NP", 6, K_STM, 2, 1},
    {15, "STM1-MSP(1+1)", 6, K_STM, 2, 1},   {16, "OC12-NP", 6, K_STM, 1, 4},
    {19, "OC3-NP", 6, K_STM, 2, 1},          {23, "ETH-SW-NP2", 10, K_ETH, 0, 0},
    {29, "ETH-NP2", 12, K_ETH, 0, 0},        {36, "FOM7-NP", 14, K_FOM7, 0, 0},
    {38, "T3-M13-NP", 15, K_T3M13, 3, 0},    {39, "T3-M13-PRTD", 15, K_T3M13, 3, 0},
    {108, "8-EM", 108, K_IO, 8, 0},          {111, "12FXS", 111, K_IO, 12, 0},
    {112, "12FXO", 112, K_IO, 12, 0},        {116, "Magneto", 116, K_IO, 12, 0},
    {117, "OCU/DP", 117, K_IO, 8, 0},        {121, "Q-E1", 121, K_IO, 4, 0},
    {122, "Q-T1", 122, K_IO, 4, 0},          {125, "V.35-A", 125, K_IO, 6, 0},
    {131, "GSHDSL-2", 131, K_IO, 3, 0},      {132, "GSHDSL-4", 132, K_IO, 4, 0},
    {137, "EIA530-A", 137, K_IO, 6, 0},      {138, "LS-Optical", 138, K_IO, 4, 0},
    {140, "8RT-B", 140, K_IO, 4, 0},         {142, "RS232-8", 142, K_IO, 8, 0},
    {152, "8DBRA", 152, K_IO, 4, 0},         {46, "PTN10G-NP", 24, K_PTN, 1, 4},
    {52, "8GESW-NP8", 25, K_GESW8, 0, 0},    {53, "8GESW-NP16", 25, K_GESW8, 0, 0},
    {54, "8GESW-PRTD16", 25, K_GESW8, 0, 0}, {55, "8GESW-NP2", 26, K_GESW8, 0, 0},
    {56, "8GESW-NP4", 26, K_GESW8, 0, 0},    {57, "8GESW-PRTD4", 26, K_GESW8, 0, 0},
    // The b2g5 line cards (registered 19): their own granularity, table and reset.
    {60, "STM4-b2g5-MSP(1+1)", 19, K_B2G5, 1, 4}, {61, "STM4-b2g5-VERTP", 19, K_B2G5, 1, 4},
    {62, "STM4-b2g5-NP", 19, K_B2G5, 1, 4}, {63, "OC12-b2g5-MSP(1+1)", 19, K_B2G5, 1, 4},
    {64, "OC12-b2g5-VERTP", 19, K_B2G5, 1, 4}, {65, "OC12-b2g5-NP", 19, K_B2G5, 1, 4},
    {66, "STM1-b2g5-MSP(1+1)", 19, K_B2G5, 2, 1}, {67, "STM1-b2g5-VERTP", 19, K_B2G5, 2, 1},
    {68, "STM1-b2g5-NP", 19, K_B2G5, 2, 1}, {69, "OC3-b2g5-MSP(1+1)", 19, K_B2G5, 2, 1},
    {70, "OC3-b2g5-VERTP", 19, K_B2G5, 2, 1}, {71, "OC3-b2g5-NP", 19, K_B2G5, 2, 1},
    {0, nullptr, 0, 0, 0, 0},
};
// The first matching entry wins, so a longer prefix has to stand before a shorter one that it
// starts with. {1,9,8,1} becomes {1,5,1,5,1} through the first entry; were {1,9} listed first, it
// would become {1,5,1,8,1} and the controllers' table would land in the wrong place.
const Renumber o9505_renumber[] = {
    {{1, 9, 8}, {1, 5, 1, 5}, false},          // the controllers' cross-connect table
    {{1, 9}, {1, 5, 1}, false},                // the path command groups
    {{1, 1, 1}, {1, 7, 2, 1}, false},          // the card table
    {{1, 2, 1, 0}, {1, 7, 1, 1, 0}, true},     {{1, 2, 3, 0}, {1, 7, 1, 3, 0}, true},
    {{1, 2, 4, 0}, {1, 7, 1, 4, 0}, true},     {{1, 2, 8, 0}, {1, 7, 1, 8, 0}, true},
    {{1, 2, 9, 0}, {1, 7, 1, 9, 0}, true},     {{1, 2, 10, 0}, {1, 7, 1, 10, 0}, true},
    {{1, 22, 1, 2}, {1, 7, 3, 1, 2}, false},   // power supplies
    {{1, 42, 1, 0}, {1, 2, 1, 1, 0}, true},    // naming
    {{1, 102, 12, 1}, {1, 5, 2, 12, 1}, false}, {{1, 102, 13}, {1, 5, 2, 13}, false},
    {{1, 102, 1, 0}, {1, 5, 2, 1, 0}, true},   {{1, 102, 2, 0}, {1, 5, 2, 2, 0}, true},
    {{1, 101}, {1, 3}, false},                 // multicast, mapper mode, DS1 view table
    {{1, 10}, {1, 8}, false},                  // store, reset, SSH, Telnet
    {{1, 40}, {1, 11}, false},                 // the transfer group
    {{1, 13, 1}, {1, 2, 5, 1}, false},         // the controllers' granularity
    {{}, {}, false},
};
// The overhead card takes unit 23, which is the default unit of the DS0 view, so the view has to
// be given 24 here.
const FamilyDesc o9505_desc = {
    "o9505", o9505_catalogue, 9, 10, 4, 42, 3, {0, 0}, 0, 0, 0,
    {{1, 9, 8, 1}, {2, 19, 1}, {3, 8, 1}, {4, 8, 1}, {5, 11, 1}, {6, 8, 1}, {7, 8, 1}, {8, 10, 1}},
    1, 17, 19, 4, 1, o9505_renumber, 24, 23, 1,
};

// The fifteen read columns of each table (role order) and its extra column.
struct XcLayout {
    // Selects the index built by xc_instances after map and slot: shape 0 adds port, AUG, AU and
    // channel, shape 1 the port, shape 2 the port and the sub byte.
    int shape;  // 0 by path, 1 by port, 2 by channel
    // Column numbers by role as role_value defines it: peer type, the six bytes of the peer,
    // second peer type, its six bytes, then the mode. That is why the last number is often lower
    // than the ones before it.
    int columns[15];
    // Listed for each row with the value 0.
    int extra;
};
// Indexed by table_of. A new table needs an entry here, a case in table_of, a root in xc_root and
// a registration in the builder; the table number is what ties the four together.
const XcLayout layouts[13] = {
    {0, {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22}, 21},
    {0, {7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 22, 15}, 14},
    {1, {4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17, 18, 19, 12}, 11},
    {1, {4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17, 18, 19, 12}, 11},
    {2, {5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 13}, 12},
    {2, {5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 13}, 12},
    {2, {5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 13}, 12},
    {2, {5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 13}, 12},
    // The O9500R's DS1 view (table 8): the STM/OC layout.
    {0, {7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 22, 15}, 14},
    // The TOG card's table P.10.11.1 (table 9).
    {0, {6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 20, 21, 14}, 13},
    // The PTN10G's P.12.6.1 (table 10): the STM/OC layout.
    {0, {7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 22, 15}, 14},
    // The R9500I-VOD's b2g5 P.10.19.1 (table 11): the controllers' layout.
    {0, {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22}, 21},
    // The R9500I-VOD's 8GESW P.13.12.1 (table 12): by VCG and member.
    {2, {5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 13}, 12},
};

// --- State -------------------------------------------------------------------------

const int NA = 100;
// Map numbers 1 and 2 index the arrays directly, which is why they are declared with MAPS + 1
// elements and element 0 stays empty.
const int MAPS = 2;
// Values written to a command group's result object. Zero is not among them: the endpoint checks
// return 0 for "no objection", and the command functions turn that into R_DONE.
enum { R_DONE = 1, R_RANGE = 3, R_GRANULARITY = 9, R_MAPPED = 10, R_COUNT = 11, R_NOT_AVAILABLE = 16 };

// A byte that does not apply holds NA, not 0. Lookups compare the six bytes exactly, so the same
// path written with a 0 instead of NA would be a different key. Ordering is by unit first, so a
// card's rows are adjacent in a map.
typedef std::array<int, 6> Addr;  // unit, port, sub, aug, au, channel as written
// What one endpoint is connected to. mode is 1 for one-way, 2 for two-way and 5 for protected. The
// second peer is filled at the add/drop point of a protected connection; elsewhere it is NA.
struct XcRow {
    int peer_type;
    Addr peer;
    int peer2_type;
    Addr peer2;
    int mode;
};
// Keyed by the endpoint that the row belongs to. A one-way connection has one row, at its
// destination; a two-way one has a row at both ends; a protected one has three.
typedef std::map<Addr, XcRow> XcMap;

// A null row means that nothing answers for this position, and card_of_unit then returns null. An
// empty slot of the family still has a row, the catalogue's "empty" one.
struct SlotState {
    const CardKindRow *row = nullptr;
    // This is the number used in OIDs. Addresses use the unit instead: slot + 2 for tributaries,
    // the same number for controllers and for slots 11 to 16.
    int slot = 0;  // OID slot (1..8 tributaries, 1..2 controllers)
    int ports = 0;
};

// Set first thing by the builder. p, card_of_unit and the hooks read it, so the module serves one
// family at a time.
const FamilyDesc *fam = nullptr;
SlotState tribs[17];  // by OID slot
SlotState ds1_view;   // the O9500R's DS1 view (unit 11 on the path side)
SlotState xcus[3];
// maps is what the commands change and the tables show; backup holds the last store and is copied
// back by a retrieve.
XcMap maps[MAPS + 1], backup[MAPS + 1];

// Turns a suffix written in the O9400R's layout into a full OID. All object access in this module
// should go through here, because this is where a renumbered family's objects are moved.
SimOid p(std::initializer_list<oid> tail)
{
    std::vector<oid> t(tail);
    for (const Renumber *r = fam ? fam->renumber : nullptr; r && !r->from.empty(); r++) {
        // The length is compared before std::equal, which would otherwise read past the end of a
        // suffix shorter than the entry's prefix.
        if (t.size() < r->from.size() || (r->exact && t.size() != r->from.size()) ||
            !std::equal(r->from.begin(), r->from.end(), t.begin()))
            continue;
        // With {1,9} mapped to {1,5,1}, the suffix {1,9,2,8,0} keeps its tail {2,8,0} and becomes
        // {1,5,1,2,8,0}.
        std::vector<oid> moved(r->to);
        moved.insert(moved.end(), t.begin() + (long)r->from.size(), t.end());
        t = moved;
        // One renumbering at most: the result is not matched again, so a new prefix may safely
        // look like another entry's old one.
        break;
    }
    return sim_oid_cat(sim_p(), t);
}
const Addr NONE = {NA, NA, NA, NA, NA, NA};

// Looks a card up by code or by name, ignoring case. Returns null when the current family does not
// have it.
const CardKindRow *catalogue_row(const std::string &word)
{
    // The word counts as a code when the whole of it is a number. "12FXS" and "8-EM" begin with
    // digits, but strtol stops before their end, so they are compared as names.
    char *end = nullptr;
    long code = strtol(word.c_str(), &end, 10);
    bool numeric = !word.empty() && end && *end == '\0';
    // The loop ends on the null name, so strcasecmp is not handed a null pointer.
    for (const CardKindRow *r = fam->catalogue; r->name; r++)
        if (numeric ? r->code == code : strcasecmp(r->name, word.c_str()) == 0)
            return r;
    return nullptr;
}

// The one-port VERTP rows of the b2g5 cards.
bool is_b2g5_vertp(int code) { return code == 61 || code == 64 || code == 67 || code == 70; }

// The card behind an address's slot byte (the unit): 1, 2 controllers, 3..10 tributaries.
const SlotState *card_of_unit(int unit)
{
    // Controllers are units 1 and 2, with the unit equal to the OID slot. One that the profile
    // switched off has a null row and is reported as no card.
    if (unit == 1 || unit == 2)
        return xcus[unit].row ? &xcus[unit] : nullptr;
    // Low-speed families have four tributary slots, so their path units end at 6 (slot 4); the
    // others have eight, ending at 10.
    const int last_trib_unit = fam->low_speed ? 6 : 10;
    if (unit >= 3 && unit <= last_trib_unit)
        return tribs[unit - 2].row ? &tribs[unit - 2] : nullptr;
    // On the path side unit 11 is the DS1 view; slots 11..16 carry DS0 only.
    if (fam->low_speed && unit == 11)
        return ds1_view.row ? &ds1_view : nullptr;
    // Callers turn null into a range error, or skip the row when they list a table.
    return nullptr;
}

// The cross-connect table in which a card's endpoints appear, as an index into layouts and
// xc_root. Empty slots, I/O cards and the 75 ohm E1 cards give -1, which matches no table.
int table_of(const SlotState *c)
{
    switch (c->row->kind) {
    case K_XCU: return 0;
    case K_STM: return 1;
    case K_E1: return 2;
    case K_T1: return 3;
    case K_ETH: return 4;
    case K_E3: return 5;
    case K_T3: case K_T3M13: return 6;
    case K_FOM7: return 7;
    case K_DS1V: return 8;
    case K_TOG: return 9;
    case K_PTN: return 10;
    case K_B2G5: return 11;
    case K_GESW8: return 12;
    default: return -1;
    }
}

long obj(std::initializer_list<oid> tail, long fallback) { return sim_get_int(p(tail), fallback); }

// The HO granularity of a position, 0 when the device has none.
// The granularity table of an STM/OC, controller or PTN10G card.
void granularity_table_of(const SlotState *c, oid *b, oid *t)
{
    *b = c->row->kind == K_XCU ? 1 : c->row->kind == K_PTN ? 12 : c->row->kind == K_B2G5 ? 10 : 2;
    *t = c->row->kind == K_XCU ? 13 : c->row->kind == K_PTN ? 2 : 1;
}
// Reads the live object, so a granularity SET takes effect at the next check. The fallback 0
// doubles as the existence test: a port or AUG for which no object was built reads as 0, and
// check_endpoint answers R_RANGE.
int ho_of(const SlotState *c, int port, int aug)
{
    oid b, t;
    granularity_table_of(c, &b, &t);
    return (int)obj({b, t, 1, 4, (oid)c->slot, (oid)port, (oid)aug}, 0);
}
// Columns 5, 6 and 7 hold the values for AU 1, 2 and 3, hence 4 + au. The caller has already
// checked that au is in that range.
int lo_of(const SlotState *c, int port, int aug, int au)
{
    oid b, t;
    granularity_table_of(c, &b, &t);
    return (int)obj({b, t, 1, (oid)(4 + au), (oid)c->slot, (oid)port, (oid)aug}, 0);
}

// 0 when the endpoint exists with this type; else the result code.
int check_endpoint(const Addr &a, int type)
{
    // Two kinds of refusal matter to callers. R_RANGE means that the position does not exist on
    // this card as configured, R_GRANULARITY that it exists but carries another path type. The
    // range tests generally come first, so a wrong position with a wrong type reports R_RANGE.
    const SlotState *c = card_of_unit(a[0]);
    if (!c)
        return R_RANGE;
    const int port = a[1], sub = a[2], aug = a[3], au = a[4], ch = a[5];
    const int s = c->slot;
    // Tells whether the address bytes from this index to the end are unused. A stray value there
    // is refused, since the address would otherwise be stored as a second key for the same
    // endpoint.
    auto all_na = [&](int from) {
        for (int i = from; i < 6; i++)
            if (a[i] != NA)
                return false;
        return true;
    };
    switch (c->row->kind) {
    case K_E1:
    case K_T1: {
        if (port < 1 || port > c->ports || !all_na(2))
            return R_RANGE;
        // The card's mode decides the type of its ports: mode 2 carries type 4, anything else type
        // 5. The object is read by OID slot, not by unit.
        long mode = obj({(oid)(c->row->kind == K_E1 ? 3 : 4), 1, 5, 1, 2, (oid)s}, 1);
        return type == (mode == 2 ? 4 : 5) ? 0 : R_GRANULARITY;
    }
    case K_E3:
    case K_T3: {
        if (port < 1 || port > 3 || !all_na(2))
            return R_RANGE;
        // As for E1 and T1, but mode 2 gives type 2 and the rest type 3.
        long mode = obj({(oid)(c->row->kind == K_E3 ? 6 : 7), 1, 5, 1, 2, (oid)s}, 1);
        return type == (mode == 2 ? 2 : 3) ? 0 : R_GRANULARITY;
    }
    case K_T3M13: {
        if (port < 1 || port > 3 || !all_na(3))
            return R_RANGE;
        long line = obj({7, 1, 1, 1, 4, (oid)s, (oid)port}, 1);
        if (line == 1 || line == 2) {
            if (sub != NA)
                return R_RANGE;
            long mode = obj({7, 1, 5, 1, 2, (oid)s}, 1);
            return type == (mode == 2 ? 2 : 3) ? 0 : R_GRANULARITY;
        }
        int n = line == 3 || line == 5 ? 28 : 21;
        if (sub < 1 || sub > n)
            return R_RANGE;
        return type == (n == 28 ? 4 : 5) ? 0 : R_GRANULARITY;
    }
    case K_ETH: {
        // Ethernet modes 1, 3 and 5 have eight WAN ports numbered 2 to 9; in the other modes the
        // single WAN port is number 1.
        long enet = obj({5, 1, 1, 2, (oid)s}, 0);
        bool eight = enet == 1 || enet == 3 || enet == 5;
        if (!all_na(3) || (eight ? (port < 2 || port > 9) : port != 1))
            return R_RANGE;
        // Both arrays are indexed by the WAN port's own setting: 4 allows 63 members of type 5,
        // and 5 allows 2 members of type 6. Entry 0 is filler, since values outside 1 to 5 are
        // refused before the lookup.
        static const int counts[6] = {0, 6, 6, 63, 63, 2}, types[6] = {0, 2, 3, 4, 5, 6};
        long wan = obj({5, 2, 1, 1, 3, (oid)s, (oid)port}, 0);
        if (wan < 1 || wan > 5 || sub < 1 || sub > counts[wan])
            return R_RANGE;
        return type == types[wan] ? 0 : R_GRANULARITY;
    }
    case K_DS1V: {
        // The view follows the mapper mode scalar: value 2 gives 28 ports of type 4, other values
        // 21 ports of type 5.
        const bool t1 = obj({1, 101, 11, 0}, 1) == 2;
        if (port < 1 || port > (t1 ? 28 : 21) || !all_na(2))
            return R_RANGE;
        return type == (t1 ? 4 : 5) ? 0 : R_GRANULARITY;
    }
    case K_TOG:
        return o9400_sim_tog_check(s, port, sub, aug, au, ch, type);
    case K_FOM7:
        // The limits are written out because the catalogues of the low-speed families give FOM7
        // cards a port count of 0.
        if (port < 1 || port > 7 || sub < 1 || sub > 4 || !all_na(3))
            return R_RANGE;
        return type == 5 ? 0 : R_GRANULARITY;
    case K_GESW8:
        return o9505_sim_gesw8_check(s, c->row->code, port, sub, aug, au, ch, type);
    case K_STM:
    case K_B2G5:
    case K_PTN:
    case K_XCU: {
        // The port count is not taken from the card row for controllers and PTN10G cards, whose
        // granularity objects are built for 2 ports and 1 port.
        int ports = c->row->kind == K_XCU ? 2 : c->row->kind == K_PTN ? 1 : c->ports;
        // build_slot gives these cards objects at port 1 alone, whatever port count they report.
        if (c->row->kind == K_B2G5 && is_b2g5_vertp(c->row->code))
            ports = 1;
        // Paths on these cards are named by AUG, AU and channel, so the sub byte has to be unused.
        if (port < 1 || port > ports || sub != NA)
            return R_RANGE;
        // Also the bound on aug: a position without a granularity object reads as 0. The
        // arithmetic below relies on having an existing AUG.
        int ho = ho_of(c, port, aug);
        if (ho == 0)
            return R_RANGE;
        // Finds the first AUG of the group of four: AUG 7 gives (7 - 1) / 4 * 4 + 1 = 5. If that
        // one is set to HO 5, AUGs 6 to 8 are part of it and have no paths of their own, even
        // though their granularity objects still exist.
        int first = (aug - 1) / 4 * 4 + 1;
        if (first != aug && ho_of(c, port, first) == 5)
            return R_RANGE;  // covered by a VC4-4C
        // Types 6 and 7 take the whole position, so AU and channel must be NA. Type 6 needs HO 2,
        // type 7 needs HO 5.
        if (type == 6 || type == 7) {
            if (au != NA || ch != NA)
                return R_RANGE;
            return ho == (type == 6 ? 2 : 5) ? 0 : R_GRANULARITY;
        }
        if (au < 1 || au > 3)
            return R_RANGE;
        // The smaller types live inside an AU, which exists when the position is divided, that is
        // with HO 3 or 4.
        if (ho != 3 && ho != 4)
            return R_GRANULARITY;
        int lo = lo_of(c, port, aug, au);
        // Each AU carries a single type, the one its LO object names.
        if (lo != type)
            return R_GRANULARITY;
        // Types 2 and 3 fill the AU and take no channel. Type 4 has channels 1 to 28, type 5
        // channels 1 to 21.
        if (type == 2 || type == 3)
            return ch == NA ? 0 : R_RANGE;
        return ch >= 1 && ch <= (type == 4 ? 28 : 21) ? 0 : R_RANGE;
    }
    default:
        return R_RANGE;
    }
}

// The i-th endpoint of a run: the byte that numbers the siblings steps.
Addr step(const Addr &a, int type, int i)
{
    // The stepped byte does not carry into the next one. Starting at channel 20 of type 5, the
    // third step gives channel 22, which the check then refuses, so a run stays among siblings.
    Addr r = a;
    const SlotState *c = card_of_unit(a[0]);
    int kind = c ? c->row->kind : K_OTHER;
    // On cards with AUG addressing the type says which byte numbers the siblings: the channel for
    // 4 and 5, the AU for 2 and 3, the AUG otherwise. Type 7 covers four AUGs, so its run goes 1,
    // 5, 9.
    if (kind == K_STM || kind == K_XCU || kind == K_TOG || kind == K_PTN || kind == K_B2G5) {
        if (type == 4 || type == 5)
            r[5] += i;
        else if (type == 2 || type == 3)
            r[4] += i;
        else
            r[3] += type == 7 ? 4 * i : i;
    } else if (a[2] != NA) {
        // A card whose paths have a sub byte, such as the members of one WAN port, steps that byte
        // and stays on its port.
        r[2] += i;
    } else {
        // With neither AUG nor sub byte, as on E1 or E3 cards, the ports are the siblings.
        r[1] += i;
    }
    return r;
}

// Checks a run; fills the endpoints. The first endpoint's failure is its
// own code; a later one means the count ran past the siblings.
int run(const Addr &a, int type, int count, std::vector<Addr> *out)
{
    // Stops at the first failure, so a huge count costs no more than the siblings that exist. out
    // may then be partly filled; the command functions return without using it.
    for (int i = 0; i < count; i++) {
        Addr e = step(a, type, i);
        int r = check_endpoint(e, type);
        if (r)
            return i == 0 ? r : R_COUNT;
        out->push_back(e);
    }
    return 0;
}

// Removes an endpoint's row together with the rows that belong to the same connection, so no half
// of a two-way or protected connection is left behind.
void clear_endpoint(XcMap &m, const Addr &e)
{
    // An endpoint without a row is left alone without an error. The clear command and clear_where
    // depend on this, as a partner's removal may already have taken the row.
    auto it = m.find(e);
    if (it == m.end())
        return;
    // Copied before the erase, because the iterator's row is gone afterwards and its peers are
    // still needed.
    XcRow row = it->second;
    m.erase(it);
    // A second peer marks the add/drop point. The source rows of the same protected connection
    // have mode 5 as well, but NA there.
    if (row.mode == 5 && row.peer2[0] != NA) {
        // The protected add/drop point: both sources go with it.
        m.erase(row.peer);
        m.erase(row.peer2);
        return;
    }
    // One of the two sources: going on to the add/drop point removes that row and the other
    // source. The recursion ends there, since the add/drop point takes the branch above.
    if (row.mode == 5) {
        clear_endpoint(m, row.peer);
        return;
    }
    // The peer's row goes only if it points back here. After a one-way connection the source may
    // hold a row of its own from some other connection, and that one has to survive.
    auto back = m.find(row.peer);
    if (back != m.end() && back->second.peer == e)
        m.erase(back);
}

// Drops the cross-connects of every endpoint on a card (unit), or of one
// position (port, aug) of it when port is nonzero.
void clear_where(int unit, int port, int aug_from, int aug_to)
{
    // Used when a mode or granularity changes, so that no row is left on a path that no longer
    // exists. With port 0 the AUG bounds are ignored and the whole card is cleared.
    for (int m = 1; m <= MAPS; m++) {
        // The keys are collected first because clear_endpoint may erase partner rows too, which
        // would invalidate the iterator of a loop over the same map.
        std::vector<Addr> gone;
        for (auto &row : maps[m])
            if (row.first[0] == unit &&
                (port == 0 || (row.first[1] == port && row.first[3] >= aug_from && row.first[3] <= aug_to)))
                gone.push_back(row.first);
        for (const Addr &a : gone)
            clear_endpoint(maps[m], a);
    }
}

// The peer type a row reports for its peer a, written with endpoint type
// type. A peer whose paths carry a sub byte (Ethernet WAN, FOM7, T3-M13,
// 8GESW VCG members) is named by its card class less one (9 ETH-SW, 11
// ETH, 13 FOM7, 14 T3-M13, 24 and 25 8GESW): the types whose sub byte the
// program's readers keep. Every other peer by its endpoint type.
int reported_peer_type(const Addr &a, int type)
{
    const SlotState *c = card_of_unit(a[0]);
    if (!c)
        return type;
    switch (c->row->kind) {
    case K_ETH: case K_FOM7: case K_T3M13: case K_GESW8: return c->row->cls - 1;
    default: return type;
    }
}

// --- Command groups -------------------------------------------------------------------

long col(oid group, oid c) { return sim_get_int(p({1, 9, group, c, 0}), 0); }
// An address is six consecutive columns in the order of Addr. In the set group the source starts
// at column 3 and the destination at column 9.
Addr addr_at(oid group, oid first)
{
    Addr a;
    for (int i = 0; i < 6; i++)
        a[i] = (int)col(group, first + i);
    return a;
}
// A nonzero xc_result in the profile replaces the command: execute_after reports it and leaves the
// maps as they were.
long forced_result() { return sim_profile_param_int("xc_result", 0); }
// One counter for the result objects of the path groups, so a read of one group's result also uses
// up an answer of another's.
long processing_left = 0;

// Connects count source paths to count destination paths. Everything is checked before the first
// row is written, so a refused command leaves the maps unchanged.
int do_set()
{
    const int type = (int)col(1, 1), m = (int)col(1, 2), dir = (int)col(1, 15), count = (int)col(1, 16);
    // Tested ahead of the parameters, so a command with both a missing 17 and a bad address
    // reports R_NOT_AVAILABLE.
    for (int k = 0; k < fam->set_extra_count; k++)
        if (col(1, fam->set_extra[k]) != 17)
            return R_NOT_AVAILABLE;
    // dir is 1 for one-way and 2 for two-way. The map number must be checked before it is used as
    // an array index below.
    if (m < 1 || m > MAPS || count < 1 || (dir != 1 && dir != 2))
        return R_RANGE;
    std::vector<Addr> src, dst;
    int r = run(addr_at(1, 3), type, count, &src);
    if (!r)
        r = run(addr_at(1, 9), type, count, &dst);
    if (r)
        return r;
    // A destination must be idle. A source needs to be idle only for a two-way connection, where
    // it gets a row of its own; this is what lets one source feed several destinations one-way.
    for (int i = 0; i < count; i++)
        if (maps[m].count(dst[i]) || (dir == 2 && maps[m].count(src[i])))
            return R_MAPPED;
    for (int i = 0; i < count; i++) {
        // The row sits at the destination and names the source. The stored peer type is the
        // reported one, which differs from the command's type for cards with sub bytes.
        maps[m][dst[i]] = XcRow{reported_peer_type(src[i], type), src[i], NA, NONE, dir};
        if (dir == 2)
            maps[m][src[i]] = XcRow{reported_peer_type(dst[i], type), dst[i], NA, NONE, dir};
    }
    return R_DONE;
}

// Clears count endpoints of one map. The address is in columns 2 to 7, and no path type is sent,
// so the stepping byte has to be derived from the address.
int do_clear()
{
    const int m = (int)col(2, 1), count = (int)col(2, 8);
    if (m < 1 || m > MAPS || count < 1)
        return R_RANGE;
    Addr first = addr_at(2, 2);
    for (int i = 0; i < count; i++) {
        // The type only decides which byte steps; any path type of the entry's shape will do.
        const SlotState *c = card_of_unit(first[0]);
        // The deepest byte in use is the one to step: a channel gives type 5, an AU without a
        // channel type 3, an AUG alone type 6.
        int type = first[5] != NA ? 5 : first[4] != NA ? 3 : 6;
        if (c && c->row->kind != K_STM && c->row->kind != K_XCU && c->row->kind != K_PTN && c->row->kind != K_B2G5)
            type = 5;
        Addr e = step(first, type, i);
        // Only a missing card is refused; clearing an idle path counts as done. step does not
        // change the unit, so if this test fails it does so on the first round, before anything is
        // cleared.
        if (!card_of_unit(e[0]))
            return R_RANGE;
        clear_endpoint(maps[m], e);
    }
    return R_DONE;
}

// Sets up a protected connection: a primary and a secondary source feeding one add/drop point.
// Column 21 has to be 1, and as in do_set the checks come before any change.
int do_sncp()
{
    const oid g = fam->sncp_group;
    const int type = (int)col(g, 1), m = (int)col(g, 2), count = (int)col(g, 22);
    if (fam->has_sncp_extra && col(g, fam->sncp_extra) != 17)
        return R_NOT_AVAILABLE;
    if (m < 1 || m > MAPS || count < 1 || col(g, 21) != 1)
        return R_RANGE;
    std::vector<Addr> primary, secondary, dst;
    int r = run(addr_at(g, 3), type, count, &primary);
    if (!r)
        r = run(addr_at(g, 9), type, count, &secondary);
    if (!r)
        r = run(addr_at(g, 15), type, count, &dst);
    if (r)
        return r;
    // All three endpoints must be idle, because each of them gets a row.
    for (int i = 0; i < count; i++)
        if (maps[m].count(dst[i]) || maps[m].count(primary[i]) || maps[m].count(secondary[i]))
            return R_MAPPED;
    for (int i = 0; i < count; i++) {
        // Only this row names two peers. clear_endpoint recognises the add/drop point by that, so
        // the source rows below must keep their second peer at NA.
        maps[m][dst[i]] = XcRow{reported_peer_type(primary[i], type), primary[i],
                                reported_peer_type(secondary[i], type), secondary[i], 5};
        maps[m][primary[i]] = XcRow{reported_peer_type(dst[i], type), dst[i], NA, NONE, 5};
        maps[m][secondary[i]] = XcRow{reported_peer_type(dst[i], type), dst[i], NA, NONE, 5};
    }
    return R_DONE;
}

// Zeroes the extra columns after a command, whether it succeeded or not. A second execute without
// writing 17 again is then answered with R_NOT_AVAILABLE.
void reset_extras(oid group)
{
    if (group == 1)
        for (int k = 0; k < fam->set_extra_count; k++)
            sim_set_value(p({1, 9, 1, fam->set_extra[k], 0}), sim_int(0));
    if (group == fam->sncp_group && fam->has_sncp_extra)
        sim_set_value(p({1, 9, group, fam->sncp_extra, 0}), sim_int(0));
}

int execute_check(void *ctx, const SimOid &, const SimValue &v)
{
    // The hook context is the group number itself stored in the pointer, not an address.
    oid group = (oid)(long)ctx;
    // The execute object starts at 1 and accepts 2 as the trigger; any other value is refused, and
    // no command runs.
    if (v.integer != 2)
        return SNMP_ERR_WRONGVALUE;
    // With sncp_generr set in the profile, the SNCP execute is refused here, in the check. Its
    // result object is written by hand with the same number, because the command itself does not
    // run.
    long generr = sim_profile_param_int("sncp_generr", 0);
    if (group == fam->sncp_group && generr) {
        // The device refuses the SET with genErr and still holds a result.
        sim_set_value(p({1, 9, group, 24, 0}), sim_int(generr));
        return SNMP_ERR_GENERR;
    }
    return 0;
}
// Runs the group's command and publishes its result code. The parameter columns keep their values
// apart from the extras.
void execute_after(void *ctx, const SimOid &, const SimValue &)
{
    oid group = (oid)(long)ctx;
    long result = forced_result();
    if (!result)
        result = group == 1 ? do_set() : group == 2 ? do_clear() : do_sncp();
    // These columns have to match the result columns that the builder passes to build_group.
    oid result_column = group == 1 ? 18 : group == 2 ? 10 : 24;
    sim_set_value(p({1, 9, group, result_column, 0}), sim_int(result));
    // Has to follow the command, which reads the extras.
    reset_extras(group);
    processing_left = fam->r9500i ? sim_profile_param_int("xc_processing", 0) : 0;
}
const SimObjectHooks execute_hooks = {nullptr, execute_check, execute_after};

// The R9500I-VOD answers 99 ("processing") for the next xc_processing reads
// of a path group's result after each command.
int result_read(void *, const SimOid &, SimValue *v)
{
    // The stored result is untouched. With xc_processing at 2, the first two reads give 99 and the
    // third gives the real code.
    if (processing_left > 0) {
        processing_left--;
        *v = sim_int(99);
    }
    return SIM_OK;
}
const SimObjectHooks result_hooks = {result_read, nullptr, nullptr};

// Creates one command group: parameter columns 1 to parameters at 0, the extras at 0, the trigger
// and the read-only result, which reads R_DONE before the first command.
void build_group(oid group, oid parameters, oid execute, oid result, std::vector<oid> extras)
{
    for (oid c = 1; c <= parameters; c++)
        sim_put_int(p({1, 9, group, c, 0}), 0, SIM_READ_WRITE);
    for (oid c : extras)
        sim_put_int(p({1, 9, group, c, 0}), 0, SIM_READ_WRITE);
    sim_put_int(p({1, 9, group, execute, 0}), 1, SIM_READ_WRITE);
    sim_hook(p({1, 9, group, execute, 0}), &execute_hooks, (void *)(long)group);
    sim_put_int(p({1, 9, group, result, 0}), R_DONE, SIM_READ_ONLY);
    if (fam->r9500i)
        sim_hook(p({1, 9, group, result, 0}), &result_hooks, nullptr);
}

// --- Cross-connect tables --------------------------------------------------------------

SimOid xc_root(int t)
{
    // The roots of tables 8 to 12 are the same suffixes in each family that registers them. They
    // still pass through p, so {1,101,22,1} becomes {1,3,22,1} on the renumbered MIB.
    if (t == 8)
        return p({1, 101, 22, 1});
    if (t == 9)
        return p({10, 11, 1});
    if (t == 10)
        return p({12, 6, 1});
    if (t == 11)
        return p({10, 19, 1});
    if (t == 12)
        return p({13, 12, 1});
    // Handles tables 0 to 7. {1,9,8,1} uses the fourth sub-identifier, while {2,27,1} leaves it at
    // zero and gets the shorter root.
    const oid *x = fam->xc_prefix[t];
    return x[3] ? p({x[0], x[1], x[2], x[3]}) : p({x[0], x[1], x[2]});
}

// Role 0 is the peer type, 1 to 6 the peer's bytes, 7 the second peer type, 8 to 13 its bytes and
// 14 the mode. The columns in layouts are listed in this order.
long role_value(const XcRow &r, int role)
{
    if (role == 0)
        return r.peer_type;
    if (role <= 6)
        return r.peer[role - 1];
    if (role == 7)
        return r.peer2_type;
    if (role <= 13)
        return r.peer2[role - 8];
    return r.mode;
}

// Every instance of table t.
std::vector<std::pair<SimOid, long>> xc_instances(int t)
{
    std::vector<std::pair<SimOid, long>> out;
    const XcLayout &l = layouts[t];
    // A profile can leave one column out of the tables; 0 matches no column and so omits nothing.
    const long omit = sim_profile_param_int("xc_omit_column", 0);
    SimOid root = xc_root(t);
    for (int m = 1; m <= MAPS; m++) {
        for (const auto &row : maps[m]) {
            const SlotState *c = card_of_unit(row.first[0]);
            if (!c || table_of(c) != t)
                continue;
            // The index uses the OID slot, although the map key starts with the unit. For unit 3,
            // port 1, AUG 2 in map 1 on an STM card, the index is 1.1.1.2.100.100, with NA written
            // out for the unused AU and channel.
            SimOid index = {(oid)m, (oid)c->slot};
            const Addr &a = row.first;
            if (l.shape == 0) {
                // An address without a port gives an index one sub-identifier shorter, instead of
                // one with NA in the port's place.
                if (a[1] != NA)
                    index.push_back((oid)a[1]);
                index.insert(index.end(), {(oid)a[3], (oid)a[4], (oid)a[5]});
            } else if (l.shape == 1) {
                index.push_back((oid)a[1]);
            } else {
                index.insert(index.end(), {(oid)a[1], (oid)a[2]});
            }
            // Emits the fifteen roles and then the extra column for one row. The instances
            // therefore come out row by row, while in a walk of the table the column comes first.
            for (int role = 0; role <= 15; role++) {
                int column = role < 15 ? l.columns[role] : l.extra;
                if (column == omit)
                    continue;
                SimOid o = sim_oid_cat(root, {(oid)column});
                o = sim_oid_cat(o, index);
                out.push_back({o, role < 15 ? role_value(row.second, role) : 0});
            }
        }
    }
    return out;
}

SimInstances build_xc_instances(void *ctx) { return xc_instances((int)(long)ctx); }
// Indexed by table number, so a new table number has to stay below 16.
SimInstanceIndex xc_indexes[16];
// Both GET and GETNEXT go through this, so they work on the same set of rows.
const SimInstances &xc_rows(void *ctx) { return sim_index_rows(&xc_indexes[(long)ctx], build_xc_instances, ctx); }

int xc_get(void *ctx, const SimOid &o, SimValue *out) { return sim_index_get(xc_rows(ctx), o, out); }
int xc_get_next(void *ctx, const SimOid &after, SimOid *next, SimValue *out)
{
    return sim_index_get_next(xc_rows(ctx), after, next, out);
}
const SimSubtreeOps xc_ops = {xc_get, xc_get_next, nullptr, nullptr, nullptr};

// The b2g5 cards answer genErr to a GETNEXT that runs from inside their
// table past its last row (b2g5_generr=0 turns the quirk off).
int b2g5_past_end(void *, const SimOid &) { return sim_profile_param_int("b2g5_generr", 1) ? SNMP_ERR_GENERR : 0; }
const SimSubtreeOps b2g5_xc_ops = {xc_get, xc_get_next, nullptr, nullptr, nullptr, b2g5_past_end};

// --- Granularity and modes ---------------------------------------------------------------

struct RangeCheck {
    // Inclusive bounds. The hook keeps a pointer to the struct as its context, so instances have
    // to outlive the build; the ones in this module are static or at namespace scope.
    long lo, hi;
};
int range_check(void *ctx, const SimOid &, const SimValue &v)
{
    const RangeCheck *r = (const RangeCheck *)ctx;
    return v.integer >= r->lo && v.integer <= r->hi ? 0 : SNMP_ERR_WRONGVALUE;
}
const SimObjectHooks range_hooks = {nullptr, range_check, nullptr};
const RangeCheck range_1_2 = {1, 2};

// A mode change drops the card's cross-connects (unit in ctx).
void mode_after(void *ctx, const SimOid &, const SimValue &) { clear_where((int)(long)ctx, 0, 0, 0); }
int mode_check_1_2(void *, const SimOid &, const SimValue &v) { return v.integer == 1 || v.integer == 2 ? 0 : SNMP_ERR_WRONGVALUE; }
int mode_check_1_6(void *, const SimOid &, const SimValue &v) { return v.integer >= 1 && v.integer <= 6 ? 0 : SNMP_ERR_WRONGVALUE; }
int mode_check_1_5(void *, const SimOid &, const SimValue &v) { return v.integer >= 1 && v.integer <= 5 ? 0 : SNMP_ERR_WRONGVALUE; }
const SimObjectHooks mode_hooks_1_2 = {nullptr, mode_check_1_2, mode_after};
const SimObjectHooks mode_hooks_1_6 = {nullptr, mode_check_1_6, mode_after};
const SimObjectHooks mode_hooks_1_5 = {nullptr, mode_check_1_5, mode_after};

// ctx: unit << 16 | port << 8 | aug.
int ho_check(void *ctx, const SimOid &, const SimValue &v)
{
    // The key packs the position into the context pointer: unit 3, port 2, AUG 1 is 0x30201. Port
    // and AUG have eight bits each.
    long k = (long)ctx;
    int aug = (int)(k & 0xff);
    if (v.integer == 2 || v.integer == 3 || v.integer == 4)
        return 0;
    const SlotState *c = card_of_unit((int)(k >> 16));
    // HO 5 covers four AUGs, so it is accepted on AUG 1, 5, 9 and so on, if the family supports it
    // and the card is not a PTN10G.
    if (v.integer == 5 && fam->vc4_4c && (aug - 1) % 4 == 0 && !(c && c->row->kind == K_PTN))
        return 0;
    return SNMP_ERR_WRONGVALUE;
}
// A changed HO value invalidates the paths of its position. Value 5 on AUG 5 also takes over AUGs
// 6 to 8, so the cross-connects of AUGs 5 to 8 are dropped together.
void ho_after(void *ctx, const SimOid &, const SimValue &v)
{
    long k = (long)ctx;
    int aug = (int)(k & 0xff), port = (int)((k >> 8) & 0xff), unit = (int)(k >> 16);
    clear_where(unit, port, aug, v.integer == 5 ? aug + 3 : aug);
}
const SimObjectHooks ho_hooks = {nullptr, ho_check, ho_after};
void lo_after(void *ctx, const SimOid &, const SimValue &)
{
    // The key does not say which AU changed, so the cross-connects of the whole AUG are dropped,
    // those of its other two AUs included.
    long k = (long)ctx;
    clear_where((int)(k >> 16), (int)((k >> 8) & 0xff), (int)(k & 0xff), (int)(k & 0xff));
}
int lo_check(void *, const SimOid &, const SimValue &v) { return v.integer >= 2 && v.integer <= 7 ? 0 : SNMP_ERR_WRONGVALUE; }
const SimObjectHooks lo_hooks = {nullptr, lo_check, lo_after};

// A position's default: AUG 1 HO 3 with 5, 4, 3; AUG 2 VC4; AUG 3 AU4/TUG3
// with TU3, TU12, TU12; the rest HO 3 with TU12 throughout.
void put_granularity(oid branch, oid table, int unit, int slot, int port, int aug, const char *spec)
{
    int v[4] = {3, 5, 5, 5};
    if (aug == 1)
        v[1] = 5, v[2] = 4, v[3] = 3;
    else if (aug == 2)
        v[0] = 2, v[1] = v[2] = v[3] = 6;
    else if (aug == 3)
        v[0] = 4, v[1] = 2;
    // Starts from the defaults and lets the profile replace them. Parts are applied in order, so
    // "3:5:5:5/2=2:6:6:6" sets all positions and then gives AUG 2 its own values. A part that fits
    // neither form is skipped.
    if (spec) {
        // "HO:LO1:LO2:LO3" for every position, or "a=HO:LO1:LO2:LO3/..." per position.
        std::string s = spec;
        size_t at = 0;
        while (at < s.size()) {
            size_t end = s.find('/', at);
            std::string part = s.substr(at, end == std::string::npos ? std::string::npos : end - at);
            int a = 0, h, l1, l2, l3;
            // The a=0 before the second attempt is needed: for "3:5:5:5" the first sscanf stores 3
            // in a before it fails at the missing equals sign, and the part would otherwise apply
            // to AUG 3 alone.
            if (sscanf(part.c_str(), "%d=%d:%d:%d:%d", &a, &h, &l1, &l2, &l3) == 5 ||
                (a = 0, sscanf(part.c_str(), "%d:%d:%d:%d", &h, &l1, &l2, &l3) == 4)) {
                if (a == 0 || a == aug)
                    v[0] = h, v[1] = l1, v[2] = l2, v[3] = l3;
            }
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
    }
    // The layout that ho_check, ho_after and lo_after unpack. A port or AUG above 255 would run
    // into the neighbouring field.
    long key = (long)unit << 16 | (long)port << 8 | aug;
    // Column 4 is the HO value, 5 to 7 the LO values of the three AUs. They need different hooks
    // because HO has its own accepted values and may clear four positions.
    for (oid c = 4; c <= 7; c++) {
        SimOid o = p({branch, table, 1, c, (oid)slot, (oid)port, (oid)aug});
        sim_put_int(o, v[c - 4], SIM_READ_WRITE);
        if (c == 4)
            sim_hook(o, &ho_hooks, (void *)key);
        else
            sim_hook(o, &lo_hooks, (void *)key);
    }
}

// --- Card table, resets ------------------------------------------------------------------

long long card_down_until[17];

int card_state_read(void *ctx, const SimOid &, SimValue *v)
{
    // The context is the OID slot, which is also the index of card_down_until. After the deadline
    // the stored state shows again, so nothing has to be restored.
    int slot = (int)(long)ctx;
    if (sim_now_ms() < card_down_until[slot])
        v->integer = 4;  // unplugged while it restarts
    return SIM_OK;
}
const SimObjectHooks card_state_hooks = {card_state_read, nullptr, nullptr};

// Ties a card kind to its reset object, P.branch.table.1.2.slot, which build_slot creates for the
// cards it finds here.
struct ResetRow {
    int kind;
    oid branch, table;
    long cold, warm;
};
const ResetRow reset_rows[] = {
    {K_STM, 2, 16, 3, 2}, {K_E1, 3, 7, 2, 1},  {K_T1, 4, 7, 2, 1},    {K_ETH, 5, 12, 2, 2},
    {K_E3, 6, 7, 2, 1},   {K_T3, 7, 7, 2, 1},  {K_T3M13, 7, 7, 2, 1}, {K_FOM7, 8, 9, 2, 1},
    {K_TOG, 10, 14, 2, 2},
    {K_PTN, 12, 5, 2, 1},
    {K_B2G5, 10, 16, 3, 2},
};
int card_reset_check(void *, const SimOid &, const SimValue &v) { return v.integer == 1 || v.integer == 2 || v.integer == 3 ? 0 : SNMP_ERR_WRONGVALUE; }
void card_reset_after(void *ctx, const SimOid &, const SimValue &)
{
    // Each accepted value has the same effect: the card's state reads as unplugged for
    // card_reset_ms. The cross-connects stay in place.
    card_down_until[(long)ctx] = sim_now_ms() + sim_profile_param_int("card_reset_ms", 3000);
}
const SimObjectHooks card_reset_hooks = {nullptr, card_reset_check, card_reset_after};

// The I/O cards' reset objects on the O9500R (the card's branch plus 100):
// P.branch.table.1.column.s[.extra] := 1.
struct IoResetRow {
    // Keyed by card code, since the I/O cards share one kind. extra is appended after the slot
    // when it is nonzero: a Q-E1 in slot 11 uses P.121.20.1.6.11.1, an 8-EM there P.112.4.1.3.11.
    int code;
    oid branch, table, column, extra;
};
const IoResetRow io_reset_rows[] = {
    {108, 112, 4, 3, 0},  {111, 113, 6, 3, 0},  {112, 116, 6, 3, 0},  {116, 117, 6, 3, 0},
    {121, 121, 20, 6, 1}, {122, 122, 17, 6, 1}, {125, 105, 6, 3, 0},  {126, 105, 6, 3, 0},
    {127, 105, 6, 3, 0},  {137, 105, 6, 3, 0},  {140, 133, 2, 4, 0},  {142, 106, 7, 2, 0},
    {152, 152, 6, 2, 0},
};

// The O9500R's T3-M13 line types are 1..4.
int line_check_1_4(void *, const SimOid &, const SimValue &v) { return v.integer >= 1 && v.integer <= 4 ? 0 : SNMP_ERR_WRONGVALUE; }
// Shares mode_after with the card modes, because a new line type changes which sub-channels the
// port has.
const SimObjectHooks line_hooks_1_4 = {nullptr, line_check_1_4, mode_after};

// Fills tribs[s] and creates the objects of one slot. c is null when the profile has no card
// there, and the slot is then built as empty. Returns nonzero if the profile names a card that the
// family does not have.
int build_slot(const SimCard *c, int s)
{
    SlotState &st = tribs[s];
    st = SlotState();
    st.slot = s;
    // Each catalogue has an "empty" row, so a failed lookup means that the profile named the card,
    // and c can be used for the error below.
    st.row = catalogue_row(c ? c->type : "empty");
    if (!st.row)
        return sim_profile_error(c->line, "unknown %s card \"%s\"", fam->name, c->type.c_str());
    const CardKindRow *r = st.row;
    // The slot goes into OIDs and the reset hooks, the unit into hooks that clear cross-connects,
    // since the map keys start with it. Mixing them up would clear another card's paths.
    const int unit = s >= 11 ? s : s + 2;
    // The catalogue gives defaults; attributes on the profile's card line replace them one by one,
    // so a profile can present a card with unusual values.
    st.ports = c ? (int)sim_card_attr_int(*c, "ports", r->ports) : r->ports;
    long type_value = c ? sim_card_attr_int(*c, "code", r->code) : r->code;
    long registered = c ? sim_card_attr_int(*c, "registered", r->cls) : r->cls;
    // The O9400R codes 1 working and 3 empty; the O9500R 3 working and 1 empty.
    const long working = fam->low_speed ? 3 : 1, empty = fam->low_speed ? 1 : 3;
    long state = c ? sim_card_attr_int(*c, "state", r->kind == K_EMPTY ? empty : working) : empty;
    sim_put_int(p({1, 1, 1, 2, (oid)s}), registered, SIM_READ_ONLY);
    sim_put_int(p({1, 1, 1, 4, (oid)s}), type_value, SIM_READ_ONLY);
    sim_put_int(p({1, 1, 1, 5, (oid)s}), st.ports, SIM_READ_ONLY);
    sim_put_str(p({1, 1, 1, 6, (oid)s}), r->kind == K_EMPTY ? "" : std::string(r->name) + " firmware V2.01", SIM_READ_ONLY);
    sim_put_int(p({1, 1, 1, fam->state_column, (oid)s}), state, SIM_READ_ONLY);
    sim_hook(p({1, 1, 1, fam->state_column, (oid)s}), &card_state_hooks, (void *)(long)s);
    sim_put_str(p({1, 1, 1, fam->hardware_column, (oid)s}), r->kind == K_EMPTY ? "" : std::string(r->name) + " hardware rev B", SIM_READ_ONLY);
    // Matches by kind; a card whose kind is not in reset_rows gets no reset object in this step.
    for (const ResetRow &rr : reset_rows)
        if (rr.kind == r->kind) {
            SimOid o = p({rr.branch, rr.table, 1, 2, (oid)s});
            sim_put_int(o, 0, SIM_READ_WRITE);
            sim_hook(o, &card_reset_hooks, (void *)(long)s);
        }
    const long mode = c ? sim_card_attr_int(*c, "mode", 1) : 1;
    switch (r->kind) {
    case K_E1: case K_T1: case K_E3: case K_T3: case K_T3M13: {
        // The branch of the card's objects. T3 and T3-M13 cards share branch 7 and are told apart
        // by their kind.
        oid group = r->kind == K_E1 ? 3 : r->kind == K_T1 ? 4 : r->kind == K_E3 ? 6 : 7;
        if (r->kind == K_E1 || r->kind == K_T1)
            o9400_sim_put_card_config(r->kind == K_E1 ? SIM_CFG_E1 : SIM_CFG_T1, s, st.ports, 0, c, 0);
        else
            o9400_sim_put_card_config(r->kind == K_E3 ? SIM_CFG_E3 : r->kind == K_T3 ? SIM_CFG_T3 : SIM_CFG_T3M13, s,
                                      3, 0, c, 0);
        sim_put_int(p({group, 1, 5, 1, 2, (oid)s}), mode, SIM_READ_WRITE);
        sim_hook(p({group, 1, 5, 1, 2, (oid)s}), &mode_hooks_1_2, (void *)(long)unit);
        if (r->kind == K_T3M13) {
            const char *fallback = fam->low_speed ? "4,1,3" : "6,1,3";
            const char *lines = c ? sim_card_attr(*c, "lines", fallback) : fallback;
            // Filled beforehand so that a short "lines" attribute keeps the rest: sscanf on "3"
            // changes port 1 and leaves ports 2 and 3 at 1 and 3.
            int l[3] = {fam->low_speed ? 4 : 6, 1, 3};
            sscanf(lines, "%d,%d,%d", &l[0], &l[1], &l[2]);
            for (int port = 1; port <= 3; port++) {
                sim_put_int(p({7, 1, 1, 1, 4, (oid)s, (oid)port}), l[port - 1], SIM_READ_WRITE);
                sim_hook(p({7, 1, 1, 1, 4, (oid)s, (oid)port}), fam->low_speed ? &line_hooks_1_4 : &mode_hooks_1_6,
                         (void *)(long)unit);
            }
        }
        break;
    }
    case K_ETH: {
        // The default 4 is a mode with a single WAN port, number 1.
        long enet = c ? sim_card_attr_int(*c, "enet", 4) : 4;
        sim_put_int(p({5, 1, 1, 2, (oid)s}), enet, SIM_READ_WRITE);
        sim_hook(p({5, 1, 1, 2, (oid)s}), &mode_hooks_1_6, (void *)(long)unit);
        // Has a plain range check and no clearing hook, unlike the mode and WAN objects around it:
        // the endpoint checks do not read this setting.
        sim_put_int(p({5, 2, 8, 1, 2, (oid)s}), c ? sim_card_attr_int(*c, "payload", 1) : 1, SIM_READ_WRITE);
        sim_hook(p({5, 2, 8, 1, 2, (oid)s}), &range_hooks, (void *)&range_1_2);
        long wan = c ? sim_card_attr_int(*c, "wan", 4) : 4;
        // All nine rows are created whatever the mode, because a later SET of the mode can move
        // the card between port 1 and ports 2 to 9 without building anything.
        for (int w = 1; w <= 9; w++) {
            sim_put_int(p({5, 2, 1, 1, 3, (oid)s, (oid)w}), wan, SIM_READ_WRITE);
            sim_hook(p({5, 2, 1, 1, 3, (oid)s, (oid)w}), &mode_hooks_1_5, (void *)(long)unit);
        }
        break;
    }
    case K_FOM7:
        o9400_sim_put_card_config(SIM_CFG_FOM7, s, 7, 0, c, 0);
        break;
    case K_TOG:
        // A PRTD pair keeps its objects on the odd slot, which stands for both.
        if (r->code != 47 || s % 2 == 1)
            o9400_sim_put_tog(s, unit, c, clear_where);
        break;
    case K_STM: {
        int augs = c ? (int)sim_card_attr_int(*c, "augs", r->augs) : r->augs;
        // A one-port VERTP card keeps its rows at port 1 whatever it reports.
        int ports = r->code == 64 || r->code == 65 ? 1 : st.ports;
        // The port has to fit the eight bits it gets in the granularity key, hence the limit of
        // 255.
        for (int port = 1; port <= ports && port <= 255; port++)
            for (int a = 1; a <= augs; a++)
                put_granularity(2, 1, unit, s, port, a, c ? sim_card_attr(*c, "granularity", nullptr) : nullptr);
        o9400_sim_put_card_config(SIM_CFG_STM, s, ports, augs, c, 0);
        break;
    }
    case K_B2G5: {
        // As the STM/OC cards, on the b2g5 granularity table P.10.1.1.
        int augs = c ? (int)sim_card_attr_int(*c, "augs", r->augs) : r->augs;
        // Has to agree with check_endpoint, which also limits these codes to port 1.
        int ports = is_b2g5_vertp(r->code) ? 1 : st.ports;
        for (int port = 1; port <= ports && port <= 255; port++)
            for (int a = 1; a <= augs && a <= 16; a++)
                put_granularity(10, 1, unit, s, port, a, c ? sim_card_attr(*c, "granularity", nullptr) : nullptr);
        break;
    }
    case K_PTN: {
        // One port; positions 1..augs with the granularity spec (no VC4-4C).
        int augs = c ? (int)sim_card_attr_int(*c, "augs", r->augs) : r->augs;
        for (int a = 1; a <= augs && a <= 16; a++)
            put_granularity(12, 2, unit, s, 1, a, c ? sim_card_attr(*c, "granularity", nullptr) : nullptr);
        break;
    }
    case K_IO:
        if (r->code == 121) {
            // The Q-E1 port rows the card's builder reads (column 3 the framing:
            // 2 Off makes timeslot 0 usable).
            const long values[18] = {0, 0, 0, 1, 2, 1, 2, 1, 1, 2, 1, 0xd5, 2, 1, 1, 1, 1, 3};
            const long frame = c ? sim_card_attr_int(*c, "frame", 1) : 1;
            // values is indexed by the column number itself, so its first three entries are
            // filler, and column 3 takes the profile's framing instead of the table's entry.
            // ds0_check reads that column later.
            for (oid port = 1; port <= 4; port++)
                for (oid col = 3; col <= 17; col++)
                    sim_put_int(p({121, 1, 1, col, (oid)s, port}), col == 3 ? frame : values[col], SIM_READ_WRITE);
        }
        if (r->code == 122) {
            // The Q-T1 port rows (column 3 the framing: 4 makes timeslot 0 usable).
            const long frame = c ? sim_card_attr_int(*c, "frame", 1) : 1;
            for (oid port = 1; port <= 4; port++)
                for (oid col = 3; col <= 18; col++)
                    sim_put_int(p({122, 1, 1, col, (oid)s, port}), col == 3 ? frame : 1, SIM_READ_WRITE);
        }
        if (r->code == 138) {
            sim_put_int(p({131, 6, 1, 5, (oid)s}), st.ports, SIM_READ_ONLY);
            // The port rows of the LS-Optical port dialog.
            static const RangeCheck range_0_12 = {0, 12};
            for (oid port = 1; port <= 4; port++) {
                // Holds the starting values of columns 3 to 6 in order, hence the col - 3 below.
                const long values[4] = {1, 6, 6, 1};
                for (oid col = 3; col <= 6; col++) {
                    SimOid o = p({131, 1, 1, col, (oid)s, port});
                    sim_put_int(o, values[col - 3], col == 4 ? SIM_READ_ONLY : SIM_READ_WRITE);
                    // Column 4 is read-only and needs no check. Column 5 takes 0 to 12, columns 3
                    // and 6 take 1 or 2.
                    if (col != 4)
                        sim_hook(o, &range_hooks, (void *)(col == 5 ? &range_0_12 : &range_1_2));
                }
            }
        }
        if (r->code == 117) {
            // The OCU/DP port rows P.118.1.1.c.s.p: c3 rate 1..7, c4 transparent 1..2.
            static const RangeCheck range_1_7 = {1, 7};
            for (oid port = 1; port <= 8; port++)
                for (oid col = 3; col <= 4; col++) {
                    SimOid o = p({118, 1, 1, col, (oid)s, port});
                    sim_put_int(o, 1, SIM_READ_WRITE);
                    sim_hook(o, &range_hooks, (void *)(col == 3 ? &range_1_7 : &range_1_2));
                }
        }
        for (const IoResetRow &rr : io_reset_rows)
            if (rr.code == r->code) {
                SimOid o = rr.extra ? p({rr.branch, rr.table, 1, rr.column, (oid)s, rr.extra})
                                    : p({rr.branch, rr.table, 1, rr.column, (oid)s});
                // Uses the same hook as the other cards, so writing it makes the card read as
                // unplugged for a while.
                sim_put_int(o, 0, SIM_READ_WRITE);
                sim_hook(o, &card_reset_hooks, (void *)(long)s);
            }
        break;
    default:
        break;
    }
    return 0;
}

// --- DS0 side (O9500R) ---------------------------------------------------------------

enum { D_DONE = 2, D_NOT_IDLE = 11, D_TARGET_RANGE = 12, D_SOURCE_RANGE = 13, D_TARGET_PORT = 28,
       D_SOURCE_PORT = 29 };
// For port-only cards the third number is the channel and equals the port. Unlike Addr there is no
// marker for unused values.
typedef std::array<int, 3> Ds0Addr;  // unit, port, timeslot
// kind is copied from the command and returned in the table; nothing in this module interprets it.
struct Ds0Row {
    int kind;
    Ds0Addr peer;
};
// The DS0 counterparts of maps and backup. Store, retrieve and clear act on both pairs together.
std::map<Ds0Addr, Ds0Row> ds0_maps[MAPS + 1], ds0_backup[MAPS + 1];

const IoShape *io_shape(int code)
{
    for (const IoShape *r = io_shapes; r->code; r++)
        if (r->code == code)
            return r;
    return nullptr;
}

// 0 when the DS0 endpoint exists; else 1 for a port that does not, 2 for a
// timeslot out of range.
int ds0_check(const Ds0Addr &a)
{
    const int unit = a[0], port = a[1], ts = a[2];
    // Unit 21 is not a slot: it has a single port with timeslots 1 to 32 and needs no card in the
    // profile.
    if (unit == 21)
        return port != 1 ? 1 : ts < 1 || ts > 32 ? 2 : 0;
    // Tested before the view unit, whose default is also 23. The overhead card has ports 33 to 35
    // with timeslots 1 to 4.
    if (fam->oh_unit && unit == fam->oh_unit)
        return port < 33 || port > 35 ? 1 : ts < 1 || ts > 4 ? 2 : 0;
    if (unit == (fam->ds0_view_unit ? fam->ds0_view_unit : 23)) {
        // The mapper mode shapes the view: 3 leaves no port at all, 2 gives 28 ports of 24
        // timeslots, other values 21 ports of 31.
        long mode = obj({1, 101, 11, 0}, 1);
        if (mode == 3)
            return 1;
        int ports = mode == 2 ? 28 : 21, last = mode == 2 ? 24 : 31;
        return port < 1 || port > ports ? 1 : ts < 1 || ts > last ? 2 : 0;
    }
    // The remaining units are I/O slots, where unit and slot are the same number, so tribs can be
    // indexed directly. The range test has to come first to keep the index within the array.
    if (unit < 11 || unit > 16 || !tribs[unit].row || tribs[unit].row->kind != K_IO)
        return 1;
    const IoShape *shape = io_shape(tribs[unit].row->code);
    if (!shape || port < 1 || port > tribs[unit].ports)
        return 1;
    // Port 5 has channel 5 and nothing else. Another channel number is reported as a bad timeslot,
    // not as a bad port.
    if (shape->port_only)
        return ts == port ? 0 : 2;
    // A Q-E1 port without framing carries timeslot 0 as well.
    const int first = shape->code == 121 && sim_get_int(p({121, 1, 1, 3, (oid)unit, (oid)port}), 1) == 2 ? 0
                                                                                                     : shape->first_ts;
    return ts < first || ts > shape->last_ts ? 2 : 0;
}

long ds0_col(oid c) { return sim_get_int(p({1, 102, 13, c, 0}), 0); }

// Executes one DS0 command: 3 connects, 1 disconnects. The whole run is checked before the map
// changes. A nonzero ds0_result in the profile is returned at once and leaves the map alone.
int ds0_execute()
{
    const long forced = sim_profile_param_int("ds0_result", 0);
    if (forced)
        return (int)forced;
    const int m = (int)ds0_col(1), count = (int)ds0_col(5), command = (int)ds0_col(10);
    if (m < 1 || m > MAPS || count < 1)
        return D_TARGET_RANGE;
    // With the multicast scalar at 2 a connection is one-way: the source may be in use already and
    // gets no row. Otherwise both ends must be idle and both get a row.
    const bool multicast = obj({1, 101, 1, 0}, 1) == 2;
    std::vector<Ds0Addr> dst, src;
    for (int i = 0; i < count; i++) {
        // A run steps the timeslot and stays on one port. On a port-only card that would give port
        // 1 with channel 2, which does not exist, so there port and channel step together: (1,1),
        // (2,2), (3,3).
        Ds0Addr d = {(int)ds0_col(2), (int)ds0_col(3), (int)ds0_col(4) + i};
        // Port-only cards number their channels by port: a run steps the port.
        if (d[0] >= 11 && d[0] <= 16 && tribs[d[0]].row && io_shape(tribs[d[0]].row->code) &&
            io_shape(tribs[d[0]].row->code)->port_only)
            d = {d[0], (int)ds0_col(3) + i, (int)ds0_col(4) + i};
        // Separate codes tell the manager whether the port or the timeslot was wrong; the same
        // split is made for the source with its own pair of codes.
        int r = ds0_check(d);
        if (r)
            return r == 1 ? D_TARGET_PORT : D_TARGET_RANGE;
        dst.push_back(d);
        // The source columns 7 to 9 are read for a connect only. A disconnect finds the other end
        // in the map, so old values there do no harm.
        if (command == 3) {
            Ds0Addr s2 = {(int)ds0_col(7), (int)ds0_col(8), (int)ds0_col(9) + i};
            if (s2[0] >= 11 && s2[0] <= 16 && tribs[s2[0]].row && io_shape(tribs[s2[0]].row->code) &&
                io_shape(tribs[s2[0]].row->code)->port_only)
                s2 = {s2[0], (int)ds0_col(8) + i, (int)ds0_col(9) + i};
            r = ds0_check(s2);
            if (r)
                return r == 1 ? D_SOURCE_PORT : D_SOURCE_RANGE;
            src.push_back(s2);
        }
    }
    auto &map = ds0_maps[m];
    if (command == 3) {
        for (int i = 0; i < count; i++)
            if (map.count(dst[i]) || (!multicast && map.count(src[i])))
                return D_NOT_IDLE;
        const int kind = (int)ds0_col(6);
        for (int i = 0; i < count; i++) {
            // Written after the idle test of the whole run, so a conflict in its last timeslot
            // does not leave the earlier ones connected.
            map[dst[i]] = Ds0Row{kind, src[i]};
            if (!multicast)
                map[src[i]] = Ds0Row{kind, dst[i]};
        }
        return D_DONE;
    }
    if (command != 1)
        return D_TARGET_RANGE;
    for (int i = 0; i < count; i++) {
        // An idle timeslot in the run is skipped, so disconnecting twice still reports D_DONE.
        auto it = map.find(dst[i]);
        if (it == map.end())
            continue;
        // Copied out before the erase destroys the row it is in.
        Ds0Addr peer = it->second.peer;
        map.erase(it);
        auto back = map.find(peer);
        // The other end is removed only if its row points back here; a row that belongs to a
        // different connection stays.
        if (!multicast && back != map.end() && back->second.peer == dst[i])
            map.erase(back);
    }
    return D_DONE;
}

void ds0_command_after(void *, const SimOid &, const SimValue &)
{
    sim_set_value(p({1, 102, 13, 11, 0}), sim_int(ds0_execute()));
}
int ds0_command_check(void *, const SimOid &, const SimValue &v) { return v.integer == 1 || v.integer == 3 ? 0 : SNMP_ERR_WRONGVALUE; }
const SimObjectHooks ds0_command_hooks = {nullptr, ds0_command_check, ds0_command_after};

// Four columns per row: the kind in 5 and the peer's unit, port and timeslot in 6 to 8. The index
// is map, unit, port, timeslot, so unlike the path tables it has the unit where those have the OID
// slot.
std::vector<std::pair<SimOid, long>> ds0_instances()
{
    std::vector<std::pair<SimOid, long>> out;
    const long omit = sim_profile_param_int("ds0_omit_column", 0);
    for (int m = 1; m <= MAPS; m++)
        for (const auto &row : ds0_maps[m]) {
            const long values[4] = {row.second.kind, row.second.peer[0], row.second.peer[1], row.second.peer[2]};
            for (oid c = 5; c <= 8; c++) {
                if ((long)c == omit)
                    continue;
                out.push_back({p({1, 102, 12, 1, c, (oid)m, (oid)row.first[0], (oid)row.first[1], (oid)row.first[2]}),
                               values[c - 5]});
            }
        }
    return out;
}
SimInstances build_ds0_instances(void *) { return ds0_instances(); }
SimInstanceIndex ds0_index;
int ds0_get(void *, const SimOid &o, SimValue *out)
{
    return sim_index_get(sim_index_rows(&ds0_index, build_ds0_instances, nullptr), o, out);
}
int ds0_get_next(void *, const SimOid &after, SimOid *next, SimValue *out)
{
    return sim_index_get_next(sim_index_rows(&ds0_index, build_ds0_instances, nullptr), after, next, out);
}
const SimSubtreeOps ds0_ops = {ds0_get, ds0_get_next, nullptr, nullptr, nullptr};

void build_ds0_side()
{
    // These maps are at namespace scope and would otherwise carry the connections of an earlier
    // build into this one.
    for (int m = 0; m <= MAPS; m++)
        ds0_maps[m].clear(), ds0_backup[m].clear();
    for (oid c = 1; c <= 9; c++)
        sim_put_int(p({1, 102, 13, c, 0}), 0, SIM_READ_WRITE);
    sim_put_int(p({1, 102, 13, 10, 0}), 0, SIM_READ_WRITE);
    sim_hook(p({1, 102, 13, 10, 0}), &ds0_command_hooks, nullptr);
    sim_put_int(p({1, 102, 13, 11, 0}), D_DONE, SIM_READ_ONLY);
    sim_register_subtree(p({1, 102, 12, 1}), &ds0_ops, nullptr);
    sim_put_int(p({1, 101, 1, 0}), sim_profile_param_int("multicast", 1), SIM_READ_ONLY);
    sim_put_int(p({1, 101, 11, 0}), sim_profile_param_int("mapper_mode", 1), SIM_READ_ONLY);
    // Static because ds1_view keeps a pointer to it after this function returns.
    static const CardKindRow ds1_row = {251, "DS1_View", 251, K_DS1V, 28, 0};
    ds1_view = SlotState();
    ds1_view.row = &ds1_row;
    // The view is unit 11 in addresses, but its rows appear under slot 26 in the table index.
    ds1_view.slot = 26;
    ds1_view.ports = 28;
}

// --- Scalars: store, reset, transfer ------------------------------------------------------

void store_after(void *, const SimOid &, const SimValue &v)
{
    // Value 1 copies the live maps to the backup, value 2 copies them back and discards what
    // changed since. Both maps go together. A retrieve before the first store empties them,
    // because the backup starts out empty.
    for (int m = 1; m <= MAPS; m++) {
        if (v.integer == 1)
            backup[m] = maps[m], ds0_backup[m] = ds0_maps[m];
        else
            maps[m] = backup[m], ds0_maps[m] = ds0_backup[m];
    }
}
const SimObjectHooks store_hooks = {nullptr, mode_check_1_2, store_after};

void clear_map_after(void *, const SimOid &, const SimValue &v)
{
    // The written value is the map number. It is a valid index because the check hook lets through
    // 1 and 2 only.
    maps[v.integer].clear();
    ds0_maps[v.integer].clear();
}
const SimObjectHooks clear_map_hooks = {nullptr, mode_check_1_2, clear_map_after};
// Has no after hook: choosing the active map stores the number and changes no cross-connect. The
// SSH and Telnet switches use it as well, for its 1 or 2 check.
const SimObjectHooks map_number_hooks = {nullptr, mode_check_1_2, nullptr};

long long sync_down_until = 0;
int sync_read(void *, const SimOid &, SimValue *v)
{
    if (sim_now_ms() < sync_down_until)
        v->integer = 4;  // during sync
    return SIM_OK;
}
const SimObjectHooks sync_hooks = {sync_read, nullptr, nullptr};

void system_reset_after(void *, const SimOid &, const SimValue &v)
{
    // Written values 1 to 6 have three outcomes: a switch to the other controller, a period
    // without synchronisation, or silence of the whole agent.
    const bool standby = sim_get_int(p({1, 2, 4, 0}), 0) != 0;
    // Needs a second controller. The working controller goes from 1 to 2 or from 2 to 1 and the
    // agent keeps answering. Without a standby, 3 and 4 fall through to the silence below, like 1
    // and 2.
    if ((v.integer == 3 || v.integer == 4) && standby) {
        long working = sim_get_int(p({1, 2, 9, 0}), 1);
        sim_set_value(p({1, 2, 9, 0}), sim_int(working == 1 ? 2 : 1));
        return;
    }
    if (v.integer == 5 || v.integer == 6) {
        sync_down_until = sim_now_ms() + sim_profile_param_int("sync_ms", 3000);
        return;
    }
    sim_go_silent((unsigned)sim_profile_param_int("reset_silence_ms", 3000));
}
const SimObjectHooks system_reset_hooks = {nullptr, mode_check_1_6, system_reset_after};

// Negative until the first transfer after a build; otherwise the start time. It is not reset when
// the transfer ends, so the final result stays readable.
long long transfer_start = -1;
int transfer_read(void *, const SimOid &o, SimValue *v)
{
    // The progress text and the numeric status share this hook. The next to last sub-identifier
    // tells them apart, 5 for the text and 6 for the status, and renumbering changes the front of
    // the OID only.
    const bool text = o[o.size() - 2] == 5;
    if (transfer_start < 0) {
        if (text)
            *v = sim_str("  0%");
        return SIM_OK;
    }
    long long t = sim_now_ms() - transfer_start;
    long total = sim_profile_param_int("transfer_ms", 1000);
    // The comparison also covers a transfer_ms of 0, which would otherwise be a division by zero.
    // With 1000 ms in total, 250 ms after the start the text is " 25%" and the status is
    // running_early; from 500 ms on it is running_late.
    int percent = t >= total ? 100 : (int)(t * 100 / total);
    if (text) {
        char buf[16];
        snprintf(buf, sizeof buf, "%3d%%", percent);
        *v = sim_str(buf);
    } else if (t >= total) {
        // On the R9500I-VOD a nonzero SFTP refusal takes precedence over the transfer_result of
        // the profile, and it appears only once the time has run out.
        const long refused = fam->r9500i ? o9505_sim_sftp_refusal() : 0;
        v->integer = refused ? refused : sim_profile_param_int("transfer_result", 1);
    } else {
        v->integer = t < total / 2 ? fam->running_early : fam->running_late;
    }
    return SIM_OK;
}
const SimObjectHooks transfer_hooks = {transfer_read, nullptr, nullptr};
void transfer_start_after(void *, const SimOid &, const SimValue &v)
{
    // Writing 1 again restarts the clock, even in the middle of a transfer. Other values are
    // stored without effect.
    if (v.integer == 1)
        transfer_start = sim_now_ms();
}
const SimObjectHooks transfer_start_hooks = {nullptr, nullptr, transfer_start_after};

// --- The family ----------------------------------------------------------------------------

int o9400_sim_build_family(const SimProfile &profile, const FamilyDesc *desc)
{
    // Has to come first: the OID builder, the catalogue lookup and the unit ranges depend on the
    // family. The clearing that follows is needed because the state is at namespace scope and may
    // hold an earlier build.
    fam = desc;
    for (int m = 0; m <= MAPS; m++)
        maps[m].clear(), backup[m].clear();
    transfer_start = -1;
    sync_down_until = 0;
    for (long long &t : card_down_until)
        t = 0;

    // Indexed by OID slot, with null for a slot the profile does not mention. If two cards name
    // the same slot, the later one is built.
    std::vector<const SimCard *> by_slot(17, nullptr);
    for (const SimCard &c : profile.cards) {
        const bool valid = fam->low_speed ? (c.slot >= 1 && c.slot <= 4) || (c.slot >= 11 && c.slot <= 16)
                                          : c.slot >= 1 && c.slot <= 8;
        if (!valid)
            return sim_profile_error(c.line, fam->low_speed ? "slot %d outside 1..4 and 11..16" : "slot %d outside 1..8",
                                     c.slot);
        by_slot[c.slot] = &c;
    }
    // Includes the slots that this family skips, so a card from an earlier build with another
    // family cannot be found there.
    for (int s = 0; s <= 16; s++)
        tribs[s] = SlotState();
    ds1_view = SlotState();
    for (int s = 1; s <= 16; s++) {
        // Low-speed families have slots 1 to 4 and 11 to 16, the others 1 to 8; skipped slots get
        // no objects in the card table.
        if (fam->low_speed ? s > 4 && s < 11 : s > 8)
            continue;
        if (build_slot(by_slot[s], s))
            return 1;
    }
    // Has to follow the reset of ds1_view above, since it fills that view in.
    if (fam->low_speed)
        build_ds0_side();

    const long controller1 = sim_profile_param_int("controller1", 1);
    const long controller2 = sim_profile_param_int("controller2", 1);
    // Static because the controllers' states point to it for as long as the agent runs.
    static const CardKindRow xcu_row = {252, "XCU", 252, K_XCU, 2, 0};
    const int xcu_augs = (int)sim_profile_param_int("xcu_augs", fam->xcu_augs);
    const char *xcu_granularity = sim_profile_param("xcu_granularity", nullptr);
    for (int x = 1; x <= 2; x++) {
        xcus[x] = SlotState();
        // A controller the profile sets to 0 keeps a null row and gets no granularity objects, so
        // addresses on its unit are answered with R_RANGE.
        if (!(x == 1 ? controller1 : controller2))
            continue;
        xcus[x].row = &xcu_row;
        xcus[x].slot = x;
        xcus[x].ports = 2;
        for (int port = 1; port <= 2; port++)
            for (int a = 1; a <= xcu_augs; a++)
                put_granularity(1, 13, x, x, port, a, xcu_granularity);
        // XCU2's DCC objects follow XCU1's: 3 further on the O9400R, 2 on the XCU16 family.
        o9400_sim_put_card_config(SIM_CFG_XCU, x, 2, xcu_augs, nullptr, fam->catalogue == o9400_catalogue ? 3 : 2);
    }

    sim_put_int(p({1, 2, 1, 0}), controller1, SIM_READ_ONLY);
    sim_put_int(p({1, 2, 4, 0}), controller2, SIM_READ_ONLY);
    sim_put_str(p({1, 2, 3, 0}), profile.firmware, SIM_READ_ONLY);
    sim_put_int(p({1, 2, 8, 0}), sim_profile_param_int("sync", 2), SIM_READ_ONLY);
    sim_hook(p({1, 2, 8, 0}), &sync_hooks, nullptr);
    sim_put_int(p({1, 2, 9, 0}), sim_profile_param_int("working_controller", 1), SIM_READ_ONLY);
    sim_put_int(p({1, 2, 10, 0}), controller2 ? 2 : 1, SIM_READ_ONLY);
    sim_put_int(p({1, 22, 1, 2, 1}), sim_profile_param_int("psu1", 4), SIM_READ_ONLY);
    sim_put_int(p({1, 22, 1, 2, 2}), sim_profile_param_int("psu2", 2), SIM_READ_ONLY);
    sim_put_int(p({1, fam->naming_branch, 1, 0}), sim_profile_param_int("naming", 1), SIM_READ_ONLY);

    // Low-speed families keep the map scalars beside the DS0 command group, the others in a branch
    // of the path groups. The behaviour is the same in both places.
    const SimOid map_number = fam->low_speed ? p({1, 102, 1, 0}) : p({1, 9, fam->map_branch, 1, 0});
    const SimOid clear_map = fam->low_speed ? p({1, 102, 2, 0}) : p({1, 9, fam->map_branch, 2, 0});
    sim_put_int(map_number, sim_profile_param_int("active_map", 1), SIM_READ_WRITE);
    sim_hook(map_number, &map_number_hooks, nullptr);
    sim_put_int(clear_map, 1, SIM_READ_WRITE);
    sim_hook(clear_map, &clear_map_hooks, nullptr);

    std::vector<oid> set_extras(fam->set_extra, fam->set_extra + fam->set_extra_count);
    // Parameters, execute and result columns follow one another: 1 to 16, 17 and 18 here.
    // execute_after has the three result columns written out, so a change has to be made in both
    // places.
    build_group(1, 16, 17, 18, set_extras);
    build_group(2, 8, 9, 10, {});
    build_group(fam->sncp_group, 22, 23, 24, fam->has_sncp_extra ? std::vector<oid>{fam->sncp_extra} : std::vector<oid>{});
    // Table 8 is the DS1 view, which exists on low-speed families; the rest have tables 0 to 7
    // from this loop.
    for (int t = 0; t < (fam->low_speed ? 9 : 8); t++)
        sim_register_subtree(xc_root(t), &xc_ops, (void *)(long)t);
    if (fam->catalogue == o9400x_catalogue)
        sim_register_subtree(xc_root(9), &xc_ops, (void *)(long)9);
    if (fam->vc4_4c)
        sim_register_subtree(xc_root(10), &xc_ops, (void *)(long)10);
    if (fam->r9500i) {
        // Differs from the other tables in its operations alone, which add the genErr answer past
        // the last row.
        sim_register_subtree(xc_root(11), &b2g5_xc_ops, (void *)(long)11);
        sim_register_subtree(xc_root(12), &xc_ops, (void *)(long)12);
    }

    sim_put_int(p({1, 10, 1, 0}), 1, SIM_READ_WRITE);
    sim_hook(p({1, 10, 1, 0}), &store_hooks, nullptr);
    sim_put_int(p({1, 10, 3, 0}), 0, SIM_READ_WRITE);
    sim_hook(p({1, 10, 3, 0}), &system_reset_hooks, nullptr);
    sim_put_int(p({1, 10, 10, 0}), sim_profile_param_int("ssh", 2), SIM_READ_WRITE);
    sim_hook(p({1, 10, 10, 0}), &map_number_hooks, nullptr);

    sim_put(p({1, 40, 1, 0}), sim_ip(0, 0, 0, 0), SIM_READ_WRITE);
    sim_put_str(p({1, 40, 2, 0}), "", SIM_READ_WRITE);
    sim_put_int(p({1, 40, 3, 0}), 0, SIM_READ_WRITE);
    sim_put_int(p({1, 40, 4, 0}), 0, SIM_READ_WRITE);
    sim_hook(p({1, 40, 4, 0}), &transfer_start_hooks, nullptr);
    sim_put_str(p({1, 40, 5, 0}), "", SIM_READ_ONLY);
    sim_hook(p({1, 40, 5, 0}), &transfer_hooks, nullptr);
    // The stored 20 is the status before the first transfer; the read hook leaves it alone until
    // transfer_start is set.
    sim_put_int(p({1, 40, 6, 0}), 20, SIM_READ_ONLY);
    sim_hook(p({1, 40, 6, 0}), &transfer_hooks, nullptr);
    sim_put_int(p({1, 40, 7, 0}), 0, SIM_READ_WRITE);
    sim_put_str(p({1, 40, 8, 0}), "", SIM_READ_WRITE);
    if (fam->r9500i) {
        // A count left by an earlier build would make the first result reads answer 99.
        processing_left = 0;
        sim_put_int(p({1, 10, 22, 0}), sim_profile_param_int("telnet", 2), SIM_READ_WRITE);
        sim_hook(p({1, 10, 22, 0}), &map_number_hooks, nullptr);
        // Called last, when the slots and shared objects are in place. Nonzero means failure, as
        // for build_slot, and ends the build.
        if (o9505_sim_build_cards(profile) != 0)
            return 1;
        return o9505_sim_build_extras(profile);
    }
    return 0;
}

int o9400_sim_build(const SimProfile &profile) { return o9400_sim_build_family(profile, &o9400_desc); }
int o9400x_sim_build(const SimProfile &profile) { return o9400_sim_build_family(profile, &o9400x_desc); }

const SimFamily o9400_family = {"o9400", o9400_sim_build};
SIM_FAMILY(o9400_family);
const SimFamily o9400x_family = {"o9400x", o9400x_sim_build};
SIM_FAMILY(o9400x_family);
int o9500_sim_build(const SimProfile &profile) { return o9400_sim_build_family(profile, &o9500_desc); }
const SimFamily o9500_family = {"o9500", o9500_sim_build};
SIM_FAMILY(o9500_family);
int o9505_sim_build(const SimProfile &profile) { return o9400_sim_build_family(profile, &o9505_desc); }
const SimFamily o9505_family = {"o9505", o9505_sim_build};
SIM_FAMILY(o9505_family);

}  // namespace

// (R9500I-VOD family edit) Whether any cross-connect of either map ends
// on port `port` of the card in OID slot `slot`.
int o9400_sim_slot_port_mapped(int slot, int port)
{
    // Callers give the OID slot, while the map keys start with the unit: slot 3 is unit 5, and
    // slots from 11 up keep their number.
    const int unit = slot >= 11 ? slot : slot + 2;
    for (int m = 1; m <= MAPS; m++)
        for (const auto &row : maps[m])
            if (row.first[0] == unit && row.first[1] == port)
                return 1;
    return 0;
}
