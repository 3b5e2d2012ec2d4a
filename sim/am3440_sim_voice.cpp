// am3440_sim_voice.cpp - the AM3440's voice, 8DBRA and data port cards in
// tarvo-sim: the E&M, FXS, FXO and Magneto card and port tables with gains
// kept as OCTET STRING, their signaling matrices, the 8DBRA backup, baud,
// loopback and port-map objects with the map command group, the data mode
// whose change restarts the card, and the RS232-8 (X.50) and LS-Optical
// port tables. Every object answers genErr while its card restarts.
#include "sim/am3440_sim.h"

#include <cstdlib>
#include <initializer_list>
#include <string>

namespace {

SimOid p(std::initializer_list<oid> tail) { return sim_oid_cat(sim_p(), tail); }

// The kind selects the rule in object_check. The last three kinds share the range test, and the
// two DBRA kinds also act in object_after_set once the value is written.
enum Kind {
    KIND_PLAIN = 0,
    KIND_GAIN = 1,        // OCTET STRING, a decimal number text
    KIND_BIT = 2,         // signaling cell: 0, 1 or 2
    KIND_RANGE = 3,       // INTEGER within the range packed in the context
    KIND_DBRA_MODE = 4,   // 8DBRA data mode: a change restarts the card
    KIND_DBRA_ACTION = 5, // the map command's action column
};

// The context packs the slot, the kind and an INTEGER range.
void *ctx_of(int slot, int kind, int lo = 0, int hi = 0)
{
    // One byte each, from the low end: slot, kind, lower limit, upper limit. Slot 3 with
    // KIND_RANGE and 19..47 packs to 0x2f130303. Limits must therefore lie in 0..255; a negative
    // one would come back as a large positive number.
    return (void *)(long)(slot | kind << 8 | (lo & 0xff) << 16 | (long)(hi & 0xff) << 24);
}
int slot_of(void *c) { return (int)((long)c & 0xff); }
int kind_of(void *c) { return (int)(((long)c >> 8) & 0xff); }
int lo_of(void *c) { return (int)(((long)c >> 16) & 0xff); }
int hi_of(void *c) { return (int)(((long)c >> 24) & 0xff); }

int gain_text_ok(const std::string &s)
{
    // Empty text has to be refused here: strtod would stop at once on the terminator, and the test
    // below would take that for a complete number.
    if (s.empty() || s.size() > 7)
        return 0;
    char *end = nullptr;
    strtod(s.c_str(), &end);
    // The whole text must have been read as a number: "-3.0" passes, while "3dB" stops at the d
    // and is refused.
    return end && *end == 0;
}

int object_read(void *c, const SimOid &, SimValue *)
{
    return am3440_sim_card_restarting(slot_of(c)) ? SNMP_ERR_GENERR : SIM_OK;
}

int object_check(void *c, const SimOid &, const SimValue &v)
{
    if (am3440_sim_card_restarting(slot_of(c)))
        return SNMP_ERR_GENERR;
    switch (kind_of(c)) {
    case KIND_GAIN:
        // The type is tested first because the text check reads the octets, which only a string
        // value fills in a meaningful way.
        if (v.type != SIM_STRING)
            return SNMP_ERR_WRONGTYPE;
        return gain_text_ok(v.octets) ? 0 : SNMP_ERR_WRONGVALUE;
    case KIND_BIT:
        return v.integer >= 0 && v.integer <= 2 ? 0 : SNMP_ERR_WRONGVALUE;
    case KIND_RANGE:
    case KIND_DBRA_MODE:
    case KIND_DBRA_ACTION:
        // Both limits are allowed values. A lower limit above the upper one refuses every value,
        // which build_fxo uses for ports without a level.
        return v.integer >= lo_of(c) && v.integer <= hi_of(c) ? 0 : SNMP_ERR_WRONGVALUE;
    default:
        return 0;
    }
}

// Declared early because object_after_set calls it, while its body stands with the other 8DBRA
// code.
void dbra_command(int slot);

void object_after_set(void *c, const SimOid &, const SimValue &v)
{
    int slot = slot_of(c);
    // The written mode is compared with column 5, the mode in force, and not with the object just
    // set. With mode 1 in force, writing 2 restarts the card; writing 2 again does nothing.
    if (kind_of(c) == KIND_DBRA_MODE && v.integer != sim_get_int(p({52, 6, 1, 5, (oid)slot}), 0)) {
        // Column 5 must follow the new mode, or the next write of the same value would count as
        // another change.
        sim_set_value(p({52, 6, 1, 5, (oid)slot}), sim_int(v.integer));
        // Without dbra_mode_reset_ms the time is 0 and no restart takes place, though the mode in
        // force has changed.
        am3440_sim_card_restart(slot, sim_profile_param_int("dbra_mode_reset_ms", 0));
    } else if (kind_of(c) == KIND_DBRA_ACTION) {
        // Either allowed action value runs the command; dbra_command reads the action back from
        // its object.
        dbra_command(slot);
    }
}

const SimObjectHooks hooks = {object_read, object_check, object_after_set};

void put_int(int slot, const SimOid &o, long value, int access, int kind = KIND_PLAIN, int lo = 0, int hi = 0)
{
    // The value is stored before the hooks are attached, so the starting value passes through
    // neither the check nor the after-set step of these hooks.
    sim_put_int(o, value, access);
    sim_hook(o, &hooks, ctx_of(slot, kind, lo, hi));
}

void put_range(int slot, const SimOid &o, long value, int lo, int hi)
{
    // The limits apply to later SETs only. A starting value, such as one from the profile, is
    // stored as given.
    put_int(slot, o, value, SIM_READ_WRITE, KIND_RANGE, lo, hi);
}

void put_gain(int slot, const SimOid &o, const std::string &value)
{
    sim_put_str(o, value, SIM_READ_WRITE);
    sim_hook(o, &hooks, ctx_of(slot, KIND_GAIN));
}

long attr(const SimCard *c, const char *key, long fallback)
{
    return c ? sim_card_attr_int(*c, key, fallback) : fallback;
}

// --- Voice ------------------------------------------------------------------------------------

// Signaling defaults: ON HOOK 0101, OFF HOOK 1111, RING 0000, the rest 0101.
void put_matrix(int s, oid branch, int states, const SimCard *c)
{
    for (oid t = 1; t <= (oid)states; t++)
        for (oid k = 1; k <= 4; k++) {
            // State 2 sets all four cells to 1 and state 3 all to 0; in the others the even cells
            // are 1, which gives 0101.
            long value = t == 2 ? 1 : t == 3 ? 0 : (k % 2 == 0);
            // The cells of one card number four times its states, so the 9 states of build_fxs
            // make 36.
            put_int(s, p({branch, 2, 1, 4, (oid)s, t, k}), value, SIM_READ_WRITE, KIND_BIT);
        }
    (void)c;
}

void build_em(int s, const SimCard *c)
{
    // Indexed by column number; entries 0 and 1 are padding.
    const long values[10] = {0, 0, 1, attr(c, "line", 1), attr(c, "impedance", 1), 2, 0, 1, 1, 2};
    for (oid col = 2; col <= 9; col++) {
        // Columns 3, 4, 5 and 7 are writable. Column 5 takes 1..6 and the other three 1..2.
        bool rw = col == 3 || col == 4 || col == 5 || col == 7;
        if (col == 5)
            put_range(s, p({12, 5, 1, col, (oid)s}), values[col], 1, 6);
        else if (rw)
            put_range(s, p({12, 5, 1, col, (oid)s}), values[col], 1, 2);
        else
            put_int(s, p({12, 5, 1, col, (oid)s}), values[col], SIM_READ_ONLY);
    }
    for (oid port = 1; port <= 8; port++) {
        put_gain(s, p({12, 6, 1, 4, (oid)s, port}), "0.0");
        put_gain(s, p({12, 6, 1, 5, (oid)s, port}), "0.0");
    }
}

void build_fxs(int s, const SimCard *c)
{
    // Columns 4 and 5 are not created; their zeros only keep the index equal to the column.
    const long values[11] = {0, 0, 1, 1, 0, 0, 1, 1, attr(c, "metering", 1), 1, 1};
    // The upper limit is 2 for columns 2, 3 and 6, 4 for column 7 and 3 for columns 8 to 10.
    for (oid col : {2, 3, 6, 7, 8, 9, 10})
        put_range(s, p({13, 1, 1, col, (oid)s}), values[col], 1, col == 7 ? 4 : col >= 8 ? 3 : 2);
    for (oid port = 1; port <= 12; port++) {
        put_range(s, p({13, 3, 1, 3, (oid)s, port}), 1, 1, 2);
        put_gain(s, p({13, 3, 1, 4, (oid)s, port}), "0.0");
        put_gain(s, p({13, 3, 1, 5, (oid)s, port}), "-3.0");
    }
    put_matrix(s, 13, 9, c);
}

// Ports from level0= on have no pulse decode level (0, refused on SET).
void build_fxo(int s, const SimCard *c)
{
    for (oid col = 2; col <= 9; col++)
        if (col != 4 && col != 5)
            put_range(s, p({16, 1, 1, col, (oid)s}), 1, 1, col >= 8 ? 3 : 2);
    // The default of 13 lies beyond the last port, so all twelve ports have a level. With
    // level0=9, ports 1..8 have one and ports 9..12 do not.
    long no_level_from = attr(c, "level0", 13);
    for (oid port = 1; port <= 12; port++) {
        bool level = (long)port < no_level_from;
        // A port with a level starts at 25 within 19..47. The others hold 0 with the empty range
        // 1..0, so the object is writable by its access but object_check answers wrongValue to any
        // number.
        if (level)
            put_range(s, p({16, 3, 1, 3, (oid)s, port}), 25, 19, 47);
        else
            put_int(s, p({16, 3, 1, 3, (oid)s, port}), 0, SIM_READ_WRITE, KIND_RANGE, 1, 0);
        put_int(s, p({16, 3, 1, 4, (oid)s, port}), level ? 30 : 0, SIM_READ_ONLY);
        put_gain(s, p({16, 3, 1, 5, (oid)s, port}), "0.0");
        put_gain(s, p({16, 3, 1, 6, (oid)s, port}), "0.0");
    }
    put_matrix(s, 16, 8, c);
}

void build_mag(int s, const SimCard *c)
{
    put_int(s, p({17, 1, 1, 2, (oid)s}), 2, SIM_READ_ONLY);
    put_range(s, p({17, 1, 1, 3, (oid)s}), 1, 1, 2);
    put_range(s, p({17, 1, 1, 4, (oid)s}), 2, 1, 2);
    put_gain(s, p({17, 1, 1, 5, (oid)s}), "1.5");
    put_gain(s, p({17, 1, 1, 6, (oid)s}), "-2.0");
    put_range(s, p({17, 1, 1, 7, (oid)s}), 1, 1, 2);
    for (oid port = 1; port <= 12; port++)
        put_range(s, p({17, 3, 1, 3, (oid)s, port}), 1, 1, 2);
    put_matrix(s, 17, 10, c);
}

// --- 8DBRA ---------------------------------------------------------------------------------------

SimOid map_cell(int s, int v, int ch) { return p({52, 5, 1, 4, (oid)s, (oid)v, (oid)ch}); }

// Carries out the command in P.52.2.1.c.s: assign (1) or clear (2) a run
// of channels (the columns of one SET are all stored before this runs).
void dbra_command(int s)
{
    // The command's columns keep their last values, so a SET of the action alone runs with the
    // parameters stored earlier. Their ranges, set in build_dbra, keep the virtual port in 1..4
    // and the first channel in 1..32, so the run starts on an existing cell.
    long v = sim_get_int(p({52, 2, 1, 2, (oid)s}), 0);
    long first = sim_get_int(p({52, 2, 1, 3, (oid)s}), 0);
    long count = sim_get_int(p({52, 2, 1, 4, (oid)s}), 0);
    long port = sim_get_int(p({52, 2, 1, 5, (oid)s}), 1);
    long action = sim_get_int(p({52, 2, 1, 6, (oid)s}), 0);
    // The run is cut at channel 32: first 30 with count 8 writes 30, 31 and 32. Assigning
    // overwrites whatever a cell held; clearing writes 255 and does not use the port.
    for (long ch = first; ch < first + count && ch <= 32; ch++)
        sim_set_value(map_cell(s, (int)v, (int)ch), sim_int(action == 1 ? port : 255));
}

void build_dbra(int s, const SimCard *c)
{
    put_range(s, p({52, 1, 1, 2, (oid)s}), attr(c, "backup", 1), 1, 4);
    put_range(s, p({52, 1, 1, 3, (oid)s}), 3, 1, 3);
    put_int(s, p({52, 1, 1, 6, (oid)s}), 1, SIM_READ_ONLY);
    // This is the mode as written. It and column 5 both start from mode=, so writing the starting
    // mode again causes no restart.
    put_int(s, p({52, 6, 1, 4, (oid)s}), attr(c, "mode", 1), SIM_READ_WRITE, KIND_DBRA_MODE, 1, 2);
    sim_put_int(p({52, 6, 1, 5, (oid)s}), attr(c, "mode", 1), SIM_READ_ONLY);  // the mode in force
    // map=P means channels 1..4 of virtual port 1 carry RS-232 port P.
    long preset = attr(c, "map", 0);
    // 4 x 32 = 128 cells, where 255 means unassigned, as after a clear. They are read only because
    // the map changes through the command group. With map=3, channels 1..4 of virtual port 1 hold
    // 3 and the rest 255.
    for (int v = 1; v <= 4; v++)
        for (int ch = 1; ch <= 32; ch++)
            put_int(s, map_cell(s, v, ch), (preset && v == 1 && ch <= 4) ? preset : 255, SIM_READ_ONLY);
    // The parameters start at valid values, so an action written first works on channel 1 of
    // virtual port 1.
    put_range(s, p({52, 2, 1, 2, (oid)s}), 1, 1, 4);
    put_range(s, p({52, 2, 1, 3, (oid)s}), 1, 1, 32);
    put_range(s, p({52, 2, 1, 4, (oid)s}), 1, 1, 32);
    put_range(s, p({52, 2, 1, 5, (oid)s}), 1, 1, 8);
    put_int(s, p({52, 2, 1, 6, (oid)s}), 2, SIM_READ_WRITE, KIND_DBRA_ACTION, 1, 2);
    for (oid r = 1; r <= 8; r++) {
        // Only port 8 takes its rate from the profile, through baud8=; the others start at 4.
        put_range(s, p({52, 3, 1, 3, (oid)s, r}), r == 8 ? attr(c, "baud8", 4) : 4, 1, 5);
        put_range(s, p({52, 4, 1, 3, (oid)s, r}), 1, 1, 3);
    }
}

// --- Data ports ------------------------------------------------------------------------------------

void build_x50(int s, const SimCard *c)
{
    // Columns 3..15 of each port; 3, 13 and 14 read only.
    const long values[16] = {0, 0, 0, 0, 2, attr(c, "sync", 1), 4, 1, 2, 1, 1, 1, 1, 24, 0, 1};
    // Upper limits by column; the zeros at 3, 13 and 14 are never used, since those columns are
    // read only. The lower limit is 1, except for column 6, which may also be 0.
    const int hi[16] = {0, 0, 0, 0, 2, 6, 8, 5, 4, 2, 2, 2, 2, 0, 0, 3};
    for (oid port = 1; port <= 8; port++)
        for (oid col = 3; col <= 15; col++) {
            SimOid o = p({6, 1, 1, col, (oid)s, port});
            if (col == 3 || col == 13 || col == 14)
                put_int(s, o, values[col], SIM_READ_ONLY);
            else
                put_range(s, o, values[col], col == 6 ? 0 : 1, hi[col]);
        }
}

void build_ls_optical(int s, const SimCard *)
{
    for (oid port = 1; port <= 4; port++) {
        put_range(s, p({31, 1, 1, 3, (oid)s, port}), 1, 1, 2);
        put_int(s, p({31, 1, 1, 4, (oid)s, port}), 6, SIM_READ_ONLY);
        // The one range here that starts at 0: column 5 takes 0..12 and begins at 6.
        put_range(s, p({31, 1, 1, 5, (oid)s, port}), 6, 0, 12);
        put_range(s, p({31, 1, 1, 6, (oid)s, port}), 1, 1, 2);
    }
}

}  // namespace

int am3440_sim_build_voice_data_objects(const SimProfile &profile)
{
    Am3440SimState &state = am3440_sim();
    // The slots and card types must already be in the shared state, as they decide what is built
    // here. The restart times belong to am3440_sim_build_card_objects, which clears them before it
    // calls this.
    for (int s = 1; s <= state.slot_count; s++) {
        const SimCard *card = nullptr;
        for (const SimCard &c : profile.cards)
            if (c.slot == s)
                card = &c;
        // These are card codes, not the branch numbers in the object names: code 16 builds branch
        // 17, while branch 16 belongs to code 12. Codes without a case, and empty slots through
        // code 1, build nothing here.
        switch (state.cards[s] ? state.cards[s]->code : 1) {
        case 8: build_em(s, card); break;
        case 11: build_fxs(s, card); break;
        case 12: build_fxo(s, card); break;
        case 16: build_mag(s, card); break;
        case 52: build_dbra(s, card); break;
        case 42: build_x50(s, card); break;
        case 38: build_ls_optical(s, card); break;
        default: break;
        }
    }
    return 0;
}
