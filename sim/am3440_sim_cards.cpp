// am3440_sim_cards.cpp - the configuration objects of the AM3440's T1/E1,
// TDMoE, ECA, ABRA and 6UDTEA cards in tarvo-sim: the card-level tables by
// slot and the port-level tables by slot and port, kept as written; the
// mode and framing objects whose change changes what the card reports;
// the ABRA consistency checks; and the error-status the card's objects
// answer while the card restarts after a reset or a 6UDTEA mode change.
#include "sim/am3440_sim.h"

#include <initializer_list>
#include <string>

namespace {

SimOid p(std::initializer_list<oid> tail) { return sim_oid_cat(sim_p(), tail); }

// The card's objects answer genErr until then (by slot).
long long error_until_ms[AM3440_SIM_SLOTS];

// The kind travels in the hook context next to the slot and selects the rule in object_check and
// the side effect in object_after_set. KIND_PLAIN has neither, so its objects take any value while
// the card is running.
enum ObjectKind {
    KIND_PLAIN = 0,
    KIND_TDMOE_MODE = 1,
    KIND_UDTEA6_MODE = 2,
    KIND_ABRA_THRESHOLD = 3,
    KIND_ABRA_GROUP_MODE = 4,
    KIND_ONE_OR_TWO = 5,  // the ABRA member cells: 1 no, 2 yes
};

// The slot fills the low byte and the kind starts at bit 8, so slot 5 with kind 2 packs to 0x205.
// Nothing is allocated, so nothing has to be freed; a slot above 255 would run into the kind bits.
void *context_of(int slot, int kind) { return (void *)(long)(slot | kind << 8); }
int slot_of(void *ctx) { return (int)((long)ctx & 0xff); }
int kind_of(void *ctx) { return (int)((long)ctx >> 8); }

int restarting(int slot) { return am3440_sim_card_restarting(slot); }

void start_restart(int slot, long ms) { am3440_sim_card_restart(slot, ms); }

// --- TDMoE: the port framing follows the transport mode -------------------------------------

void tdmoe_mode_changed(int slot, long mode)
{
    // Only a port whose framing belongs to the other family is rewritten. With mode 2, a port at
    // framing 1 goes to 4 while a port at 3 stays at 3, so writing the mode already in force
    // changes no port.
    for (oid port = 1; port <= 4; port++) {
        SimOid o = p({51, 1, 7, 2, 1, 3, (oid)slot, port});
        long framing = sim_get_int(o, 1);
        // Framings below 3 count as E1, 3 and above as T1.
        bool e1 = framing < 3;
        if (mode == 2 && e1)
            sim_set_value(o, sim_int(4));  // T1 ESF
        else if (mode == 1 && !e1)
            sim_set_value(o, sim_int(1));  // E1 FAS
    }
}

// --- 6UDTEA: the port rows of the current mode ----------------------------------------------

void put_card_int(int slot, const SimOid &o, long value, int access, int kind = KIND_PLAIN);

// Used both at build time and after a mode SET. Each mode shows its ports in one of the three
// tables, and a mode outside 1..4 leaves all three empty for this slot.
void udtea6_build_ports(int slot, long mode)
{
    // The old rows go first, or those of the previous mode would stay beside the new ones. Columns
    // 3..19 cover the widest of the tables, and as the name stops at the slot, every port goes at
    // once while other slots keep their rows.
    for (oid table : {2, 9, 12})
        for (oid c = 3; c <= 19; c++)
            sim_remove_subtree(p({61, table, 1, c, (oid)slot}));
    if (mode == 1) {
        for (oid port = 1; port <= 6; port++)
            for (oid c = 3; c <= 19; c++) {
                // Column 5 starts at 6, column 6 at 5 and the other writable columns at 1; columns
                // 12..19 are read only and start at 0.
                long value = c == 5 ? 6 : c == 6 ? 5 : c <= 11 ? 1 : 0;
                put_card_int(slot, p({61, 2, 1, c, (oid)slot, port}), value, c <= 11 ? SIM_READ_WRITE : SIM_READ_ONLY);
            }
    } else if (mode == 2 || mode == 3) {
        // Mode 3 has six ports, mode 2 only the first four.
        for (oid port = 1; port <= (mode == 3 ? 6u : 4u); port++)
            for (oid c = 3; c <= 11; c++) {
                // Column 4 repeats the port number. Column 11 is 0 on ports 1..4 and 64 on ports 5
                // and 6, which exist in mode 3 only.
                long value = c == 4 ? (long)port : c == 11 ? (port >= 5 ? 64 : 0) : 1;
                put_card_int(slot, p({61, 9, 1, c, (oid)slot, port}), value,
                             (c == 4 || c == 11) ? SIM_READ_ONLY : SIM_READ_WRITE);
            }
    } else if (mode == 4) {
        for (oid port = 1; port <= 4; port++)
            for (oid c = 3; c <= 7; c++)
                put_card_int(slot, p({61, 12, 1, c, (oid)slot, port}), c == 4 ? 9600 : 1, SIM_READ_WRITE);
    }
}

// --- Hooks -----------------------------------------------------------------------------------

int object_read(void *ctx, const SimOid &, SimValue *)
{
    // The hook only decides whether the read may go on; it leaves the value argument untouched.
    return restarting(slot_of(ctx)) ? SNMP_ERR_GENERR : SIM_OK;
}

long abra_law(int slot) { return sim_get_int(p({58, 1, 1, 2, (oid)slot}), 1); }

int object_check(void *ctx, const SimOid &o, const SimValue &v)
{
    int slot = slot_of(ctx);
    // This comes before the checks by kind, so even a valid value gets genErr during a restart.
    if (restarting(slot))
        return SNMP_ERR_GENERR;
    switch (kind_of(ctx)) {
    case KIND_TDMOE_MODE:
    case KIND_ONE_OR_TWO:
        return v.integer == 1 || v.integer == 2 ? 0 : SNMP_ERR_WRONGVALUE;
    case KIND_UDTEA6_MODE:
        return v.integer >= 1 && v.integer <= 4 ? 0 : SNMP_ERR_WRONGVALUE;
    case KIND_ABRA_THRESHOLD: {
        // The limit follows the law stored at the moment of the check: 5000 passes under law 1 and
        // is refused under law 2.
        long largest = abra_law(slot) == 2 ? 4096 : 8159;
        return v.integer >= 0 && v.integer <= largest ? 0 : SNMP_ERR_WRONGVALUE;
    }
    case KIND_ABRA_GROUP_MODE: {
        // A value that is never valid answers wrongValue; a valid one that clashes with the
        // group's function answers inconsistentValue below.
        if (v.integer != 1 && v.integer != 2)
            return SNMP_ERR_WRONGVALUE;
        // Conference needs an analogue group: P.58.8.1.3.s.g must be 1.
        SimOid function = p({58, 8, 1, 3, (oid)slot, o.back()});
        // The name ends in slot and group, so o.back() above is the group. Mode 2 on a group whose
        // function is 2 is refused, while mode 1 passes whatever the function is.
        return v.integer == 2 && sim_get_int(function, 1) != 1 ? SNMP_ERR_INCONSISTENTVALUE : 0;
    }
    default:
        return 0;
    }
}

void object_after_set(void *ctx, const SimOid &, const SimValue &v)
{
    int slot = slot_of(ctx);
    if (kind_of(ctx) == KIND_TDMOE_MODE) {
        tdmoe_mode_changed(slot, v.integer);
    } else if (kind_of(ctx) == KIND_UDTEA6_MODE) {
        // The rows are rebuilt before the restart begins, so once it ends the card answers with
        // the tables of the new mode.
        udtea6_build_ports(slot, v.integer);
        // Without udtea6_reset_ms the time is 0, which am3440_sim_card_restart ignores, so the new
        // rows can be read at once.
        start_restart(slot, sim_profile_param_int("udtea6_reset_ms", 0));
    }
}

const SimObjectHooks object_hooks = {object_read, object_check, object_after_set};

// Read-only objects get the hooks too, because the read hook is what makes them answer genErr
// during a restart.
void put_card_int(int slot, const SimOid &o, long value, int access, int kind)
{
    sim_put_int(o, value, access);
    sim_hook(o, &object_hooks, context_of(slot, kind));
}

// A card reset (the card's reset object written) restarts the card.
void reset_set_done(void *, const std::vector<SimVarbind> &pdu)
{
    Am3440SimState &state = am3440_sim();
    // One SET may name the reset objects of several cards, so each varbind is compared with each
    // slot.
    for (const SimVarbind &vb : pdu)
        for (int s = 1; s <= state.slot_count; s++) {
            const Am3440SimCardType *type = state.cards[s];
            // Empty slots and card types without a reset object have no name to compare.
            if (!type || !type->reset_branch)
                continue;
            // The name is branch.table.1.column.slot, with a closing 1 for the types that set
            // reset_extra.
            SimOid o = p({(oid)type->reset_branch, (oid)type->reset_table, 1, (oid)type->reset_column, (oid)s});
            if (type->reset_extra)
                o.push_back(1);
            if (vb.oid == o)
                start_restart(s, sim_profile_param_int("card_error_ms", 0));
        }
}

// --- The cards ----------------------------------------------------------------------------------

long attr(const SimCard *c, const char *key, long fallback)
{
    // The card is null when the profile lists none for the slot; the fallback then applies.
    return c ? sim_card_attr_int(*c, key, fallback) : fallback;
}

// frameN= for port N, else frame=, else the card's default.
long port_frame(const SimCard *c, int port, long fallback)
{
    // With frame=2 and frame3=4, port 3 gets 4 and the other ports get 2.
    std::string key = "frame" + std::to_string(port);
    return attr(c, key.c_str(), attr(c, "frame", fallback));
}

void build_me1(int s, const SimCard *c)
{
    // Indexed by column number, so entries 0 and 1 are padding; entry 2 gives way to frame= below.
    const long values[15] = {0, 0, 1, 2, 1, 2, 1, 1, 2, 1, 0xd5, 2, 1, 1, 1};
    for (oid col = 2; col <= 14; col++) {
        long value = col == 2 ? attr(c, "frame", 1) : values[col];
        put_card_int(s, p({2, 1, 1, col, (oid)s}), value, (col == 4 || col == 10) ? SIM_READ_ONLY : SIM_READ_WRITE);
    }
}

void build_mt1(int s, const SimCard *)
{
    const long values[15] = {0, 0, 2, 2, 1, 1, 1, 1, 2, 2, 0x7f, 2, 1, 1, 1};
    for (oid col = 2; col <= 14; col++)
        put_card_int(s, p({3, 1, 1, col, (oid)s}), values[col], col == 10 ? SIM_READ_ONLY : SIM_READ_WRITE);
}

void build_qe1(int s, const SimCard *c)
{
    // Entries 0..2 are padding to keep the index equal to the column, and entry 3 gives way to
    // port_frame.
    const long values[18] = {0, 0, 0, 1, 2, 1, 2, 1, 1, 2, 1, 0xd5, 2, 1, 1, 1, 1, 3};
    for (oid port = 1; port <= 4; port++)
        for (oid col = 3; col <= 17; col++) {
            long value = col == 3 ? port_frame(c, (int)port, 1) : values[col];
            bool ro = col == 5 || col == 11 || col == 16 || col == 17;
            put_card_int(s, p({21, 1, 1, col, (oid)s, port}), value, ro ? SIM_READ_ONLY : SIM_READ_WRITE);
        }
}

void build_qt1(int s, const SimCard *c)
{
    const long values[19] = {0, 0, 0, 2, 2, 1, 1, 1, 1, 2, 2, 0x7f, 2, 1, 1, 1, 2, 1, 3};
    for (oid port = 1; port <= 4; port++)
        for (oid col = 3; col <= 18; col++) {
            // The default framing is 2 here, against 1 in build_qe1.
            long value = col == 3 ? port_frame(c, (int)port, 2) : values[col];
            put_card_int(s, p({22, 1, 1, col, (oid)s, port}), value, col >= 17 ? SIM_READ_ONLY : SIM_READ_WRITE);
        }
}

void build_tdmoe(int s, const SimCard *c)
{
    // The mode also picks the default framing of the ports below: 4 in mode 2, otherwise 1. A
    // frame= or frameN= in the profile wins and is kept as given, since tdmoe_mode_changed is not
    // called here.
    long mode = attr(c, "mode", 1);
    put_card_int(s, p({51, 1, 7, 1, 1, 2, (oid)s}), mode, SIM_READ_WRITE, KIND_TDMOE_MODE);
    const long misc[6] = {0, 0, 300, 10, 5, 30};
    for (oid col = 2; col <= 5; col++)
        put_card_int(s, p({51, 1, 1, 1, col, (oid)s}), misc[col], SIM_READ_WRITE);
    for (oid port = 1; port <= 4; port++) {
        put_card_int(s, p({51, 1, 7, 2, 1, 3, (oid)s, port}), port_frame(c, (int)port, mode == 2 ? 4 : 1),
                     SIM_READ_WRITE);
        put_card_int(s, p({51, 1, 7, 2, 1, 4, (oid)s, port}), 1, SIM_READ_WRITE);
        put_card_int(s, p({51, 1, 7, 2, 1, 5, (oid)s, port}), 1, SIM_READ_WRITE);
    }
}

void build_eca(int s, const SimCard *)
{
    // This makes 2 x (1 + 32 x 3) = 194 objects for one card.
    for (oid e = 1; e <= 2; e++) {
        put_card_int(s, p({56, 1, 1, 3, (oid)s, e}), 1, SIM_READ_WRITE);
        for (oid t = 1; t <= 32; t++) {
            put_card_int(s, p({56, 2, 1, 4, (oid)s, e, t}), 1, SIM_READ_WRITE);
            put_card_int(s, p({56, 3, 1, 4, (oid)s, e, t}), 1, SIM_READ_ONLY);
            put_card_int(s, p({56, 3, 1, 5, (oid)s, e, t}), 1, SIM_READ_ONLY);
        }
    }
}

void build_abra(int s, const SimCard *c)
{
    long format = attr(c, "format", 1);
    put_card_int(s, p({58, 9, 1, 2, (oid)s}), format, SIM_READ_ONLY);
    put_card_int(s, p({58, 1, 1, 2, (oid)s}), attr(c, "law", 1), SIM_READ_WRITE, KIND_ONE_OR_TWO);
    put_card_int(s, p({58, 5, 1, 2, (oid)s}), 1, SIM_READ_WRITE, KIND_ONE_OR_TWO);
    // The starting threshold of 0 lies within the limit of either law.
    put_card_int(s, p({58, 5, 1, 3, (oid)s}), 0, SIM_READ_WRITE, KIND_ABRA_THRESHOLD);
    put_card_int(s, p({58, 5, 1, 4, (oid)s}), 0, SIM_READ_WRITE);
    // Sixteen member channels for every group, also in the 42 x 3 format.
    oid groups = format == 2 ? 42 : 8;
    // Each group takes three objects and sixteen member cells: 8 x 19 = 152 in the short format,
    // 42 x 19 = 798 in format 2.
    for (oid g = 1; g <= groups; g++) {
        // Function 1 is the one that lets object_check accept group mode 2, so a fresh group can
        // be switched straight away.
        put_card_int(s, p({58, 8, 1, 3, (oid)s, g}), 1, SIM_READ_WRITE);
        put_card_int(s, p({58, 8, 1, 4, (oid)s, g}), 2, SIM_READ_WRITE, KIND_ONE_OR_TWO);
        put_card_int(s, p({58, 6, 1, 3, (oid)s, g}), 1, SIM_READ_WRITE, KIND_ABRA_GROUP_MODE);
        for (oid ch = 1; ch <= 16; ch++)
            put_card_int(s, p({58, 2, 1, 4, (oid)s, g, ch}), 1, SIM_READ_WRITE, KIND_ONE_OR_TWO);
    }
}

void build_udtea6(int s, const SimCard *c)
{
    long mode = attr(c, "mode", 2);
    put_card_int(s, p({61, 1, 1, 2, (oid)s}), mode, SIM_READ_WRITE, KIND_UDTEA6_MODE);
    // Called directly and not through object_after_set, so building the card starts no restart.
    udtea6_build_ports(s, mode);
}

}  // namespace

int am3440_sim_card_restarting(int slot)
{
    // The slot is tested before it is used as an index. The comparison is strict, so the card
    // answers again in the very millisecond the time is reached.
    return slot >= 0 && slot < AM3440_SIM_SLOTS && sim_now_ms() < error_until_ms[slot];
}

void am3440_sim_card_restart(int slot, long ms)
{
    // A time of 0 or less leaves a running restart as it is. A positive one replaces the end time:
    // 1000 ms asked for at 5000 ends at 6000, even if an earlier restart would have lasted longer.
    if (ms > 0 && slot >= 0 && slot < AM3440_SIM_SLOTS)
        error_until_ms[slot] = sim_now_ms() + ms;
}

int am3440_sim_build_card_objects(const SimProfile &profile)
{
    // The times outlive a build, so a restart still running from an earlier one must not carry
    // over to the new cards.
    for (long long &t : error_until_ms)
        t = 0;
    Am3440SimState &state = am3440_sim();
    for (int s = 1; s <= state.slot_count; s++) {
        const SimCard *card = nullptr;
        // The loop does not stop at a match, so of two profile cards with the same slot the later
        // one counts.
        for (const SimCard &c : profile.cards)
            if (c.slot == s)
                card = &c;
        // An empty slot is given code 1, which has no case here and so builds nothing.
        switch (state.cards[s] ? state.cards[s]->code : 1) {
        case 2: build_me1(s, card); break;
        case 3: build_mt1(s, card); break;
        case 21: build_qe1(s, card); break;
        case 22: build_qt1(s, card); break;
        case 51: build_tdmoe(s, card); break;
        case 56: build_eca(s, card); break;
        case 58: build_abra(s, card); break;
        case 61: build_udtea6(s, card); break;
        default: break;
        }
    }
    sim_on_set_done(reset_set_done, nullptr);
    // The other card types are built last, and the result of that call is the result of the whole
    // build.
    return am3440_sim_build_voice_data_objects(profile);
}
