// o9400_sim_config.cpp - the configuration objects the SDH configuration
// dialogs read and write on the O9400R and Z9400E-VIR16/D9400U-ZOZ cards:
// E1/T1 line interface, trace and signal labels, customer information,
// TPSG state and forced side, RDI and LIU high impedance; STM/OC and
// controller line and high-order path overheads, customer information and
// DCC. Every writable object refuses values outside its set (wrongValue;
// badValue under SNMPv1) and keeps what was written.
#include "sim/o9400_sim_config.h"

#include <stdio.h>

#include <string>

namespace {

// Fills the simulator's object tree with one card's starting values and attaches the checks that
// later writes must pass. The entry point at the end of the file picks a builder by card kind;
// each builder forms OIDs with the helper below, which prefixes a tail with the simulated device's
// base OID. Values go in through small put helpers that store first and then attach a check to
// writable objects. Nothing is kept here between calls except constant tables, whose addresses the
// checks receive as context.
SimOid p(std::initializer_list<oid> tail) { return sim_oid_cat(sim_p(), tail); }

// Both bounds are inclusive, so {1, 4} accepts 1, 2, 3 and 4.
struct Allowed {
    long lo, hi;
};
// Runs with ctx pointing at the Allowed range given when the object was hooked. The type is tested
// first, because the integer member only means something for an integer value.
int allowed_check(void *ctx, const SimOid &, const SimValue &v)
{
    const Allowed *a = (const Allowed *)ctx;
    if (v.type != SIM_INTEGER)
        return SNMP_ERR_WRONGTYPE;
    return v.integer >= a->lo && v.integer <= a->hi ? 0 : SNMP_ERR_WRONGVALUE;
}
// The length counts octets: 64 pass, 65 are refused, and an empty text is accepted. The content
// itself is not examined.
int text_check(void *, const SimOid &, const SimValue &v)
{
    if (v.type != SIM_STRING)
        return SNMP_ERR_WRONGTYPE;
    return v.octets.size() <= 64 ? 0 : SNMP_ERR_WRONGLENGTH;
}
const SimObjectHooks allowed_hooks = {nullptr, allowed_check, nullptr};
const SimObjectHooks text_hooks = {nullptr, text_check, nullptr};

// These ranges live at namespace scope because hooks are handed their addresses as context, so
// they must outlive the builder that attached them. A range on a builder's stack would dangle by
// the time of a write.
const Allowed a_1_2 = {1, 2}, a_1_4 = {1, 4}, a_1_5 = {1, 5}, a_1_6 = {1, 6}, a_1_8 = {1, 8}, a_2_4 = {2, 4},
              a_byte = {0, 255};
// Trace modes of the overhead tables: 1, 2, 4, 6 (3 and 5 refused too).
int overhead_mode_check(void *, const SimOid &, const SimValue &v)
{
    if (v.type != SIM_INTEGER)
        return SNMP_ERR_WRONGTYPE;
    return v.integer == 1 || v.integer == 2 || v.integer == 4 || v.integer == 6 ? 0 : SNMP_ERR_WRONGVALUE;
}
// A separate hook is needed because the set has gaps, which a lo..hi range cannot express. The set
// is built into the check, so objects using it pass a null context.
const SimObjectHooks overhead_mode_hooks = {nullptr, overhead_mode_check, nullptr};

// The range pointer also decides access: null makes the object read-only with no hook, anything
// else makes it writable within that range. The starting value v is not compared with the range.
// The cast only drops const to fit the void pointer; allowed_check restores it.
void put_int(const SimOid &o, long v, const Allowed *allowed)
{
    sim_put_int(o, v, allowed ? SIM_READ_WRITE : SIM_READ_ONLY);
    if (allowed)
        sim_hook(o, &allowed_hooks, (void *)allowed);
}
// Pass writable as 0 for texts a manager may only read, such as the RX traces; these get no length
// hook.
void put_text(const SimOid &o, const std::string &v, int writable)
{
    sim_put_str(o, v, writable ? SIM_READ_WRITE : SIM_READ_ONLY);
    if (writable)
        sim_hook(o, &text_hooks, nullptr);
}

// The null test must come first, since the lookup takes the card by reference. A null card
// therefore starts with every fallback value.
long attr(const SimCard *card, const char *key, long fallback)
{
    return card ? sim_card_attr_int(*card, key, fallback) : fallback;
}

// E1 and T1 share one layout under different branches, 3 and 4. Rows in the loop are indexed
// slot.port; those after it belong to the whole slot.
void put_e1t1(int kind, int s, int ports, const SimCard *card)
{
    const oid g = kind == SIM_CFG_E1 ? 3 : 4;
    const oid so = (oid)s;
    for (int port = 1; port <= ports && port <= 255; port++) {
        const oid po = (oid)port;
        // The longest text is "EXP-255", seven characters and the terminator, so the buffer has
        // room to spare.
        char text[32];
        put_int(p({g, 1, 1, 1, 3, so, po}), 1, &a_1_2);
        // The same column takes 1..2 on E1 but 1..6 on T1.
        put_int(p({g, 1, 1, 1, 4, so, po}), 1, kind == SIM_CFG_E1 ? &a_1_2 : &a_1_6);
        put_int(p({g, 1, 2, 1, 3, so, po}), attr(card, "trace", 2), &a_1_5);
        snprintf(text, sizeof text, "EXP-%d", port);
        put_text(p({g, 1, 2, 1, 4, so, po}), text, 1);
        snprintf(text, sizeof text, "TX-%d", port);
        put_text(p({g, 1, 2, 1, 5, so, po}), text, 1);
        snprintf(text, sizeof text, "RX-%d", port);
        put_text(p({g, 1, 2, 1, 6, so, po}), text, 0);
        put_int(p({g, 1, 2, 1, 7, so, po}), 3, &a_1_8);
        put_int(p({g, 1, 2, 1, 8, so, po}), 6, nullptr);
        put_int(p({g, 1, 2, 1, 9, so, po}), 3, &a_1_8);
        put_text(p({g, 1, 3, 1, 3, so, po}), "", 1);
        put_int(p({g, 1, 6, 1, 3, so, po}), 1, &a_1_4);
        put_int(p({g, 1, 7, 1, 3, so, po}), 1, &a_1_2);
    }
    put_int(p({g, 1, 4, 1, 2, so}), 2, nullptr);
    put_int(p({g, 1, 4, 1, 3, so}), attr(card, "tpsg_status", 2), nullptr);
    put_int(p({g, 1, 4, 1, 4, so}), attr(card, "tpsg", 3), &a_2_4);
    put_int(p({g, 1, 4, 1, 5, so}), 1, &a_1_2);
    // The last index here is a fixed 1 or 2, not a port, so both rows exist whatever the port
    // count.
    put_int(p({g, 1, 8, 1, 3, so, 1}), 1, &a_1_2);
    put_int(p({g, 1, 8, 1, 3, so, 2}), 1, &a_1_2);
}

// E3 (g 6), T3 and T3-M13 (g 7): line interface, HO and LO path overheads
// (channels 1..28 and 100), customer information, TPSG state and side. The
// T3-M13 line type (c4) is the family module's, with its reaction.
void put_e3t3(int kind, int s, const SimCard *card)
{
    const oid g = kind == SIM_CFG_E3 ? 6 : 7;
    const oid so = (oid)s;
    // Static for the same reason as the shared ranges: the hook uses it after this function has
    // returned.
    static const Allowed e3_types = {1, 3};
    for (int port = 1; port <= 3; port++) {
        const oid po = (oid)port;
        put_int(p({g, 1, 1, 1, 3, so, po}), 1, nullptr);
        if (kind == SIM_CFG_E3)
            put_int(p({g, 1, 1, 1, 4, so, po}), 1, &e3_types);
        else if (kind == SIM_CFG_T3)
            put_int(p({g, 1, 1, 1, 4, so, po}), 1, &a_1_2);
        // Column 5 exists for both T3 kinds, so T3-M13 gets it here even though its column 4 is
        // left out above.
        if (kind != SIM_CFG_E3)
            put_int(p({g, 1, 1, 1, 5, so, po}), 1, &a_1_2);
        SimOid mode = p({g, 1, 2, 1, 1, 3, so, po});
        sim_put_int(mode, 2, SIM_READ_WRITE);
        sim_hook(mode, &allowed_hooks, (void *)&a_1_4);
        put_text(p({g, 1, 2, 1, 1, 4, so, po}), "EXP-J1", 1);
        put_text(p({g, 1, 2, 1, 1, 5, so, po}), "TX-J1", 1);
        put_text(p({g, 1, 2, 1, 1, 6, so, po}), "RX-J1", 0);
        put_int(p({g, 1, 2, 1, 1, 7, so, po}), 4, &a_byte);
        for (oid c = 8; c <= 10; c++)
            put_int(p({g, 1, 2, 1, 1, c, so, po}), 0, nullptr);
        put_int(p({g, 1, 2, 1, 1, 11, so, po}), 4, &a_byte);
        put_int(p({g, 1, 2, 1, 1, 12, so, po}), 0xfe, nullptr);
        // After 28 the step jumps to 100, and the next increment to 101 ends the loop. That gives
        // 29 rows per port: 1..28 and 100.
        for (int n = 1; n <= 100; n = n == 28 ? 100 : n + 1) {
            const oid no = (oid)n;
            SimOid m = p({g, 1, 2, 2, 1, 4, so, po, no});
            sim_put_int(m, 1, SIM_READ_WRITE);
            sim_hook(m, &allowed_hooks, (void *)&a_1_4);
            put_text(p({g, 1, 2, 2, 1, 5, so, po, no}), "EXP-J2", 1);
            put_text(p({g, 1, 2, 2, 1, 6, so, po, no}), "TX-J2", 1);
            put_text(p({g, 1, 2, 2, 1, 7, so, po, no}), "RX-J2", 0);
            put_int(p({g, 1, 2, 2, 1, 8, so, po, no}), 2, &a_byte);
            put_int(p({g, 1, 2, 2, 1, 9, so, po, no}), 2, &a_byte);
            put_int(p({g, 1, 2, 2, 1, 10, so, po, no}), 5, nullptr);
        }
        put_text(p({g, 1, 3, 1, 3, so, po}), "", 1);
        put_int(p({g, 1, 6, 1, 3, so, po}), 1, &a_1_2);
    }
    put_int(p({g, 1, 4, 1, 2, so}), 2, nullptr);
    put_int(p({g, 1, 4, 1, 3, so}), attr(card, "tpsg_status", 2), nullptr);
    put_int(p({g, 1, 4, 1, 4, so}), attr(card, "tpsg", 3), &a_2_4);
    put_int(p({g, 1, 4, 1, 5, so}), 1, &a_1_2);
}

// FOM7 (branch 8): LO overhead of channels 1..4 of ports 1..7, customer
// information, TPSG state and forced side.
void put_fom7(int s, const SimCard *card)
{
    const oid so = (oid)s;
    for (int port = 1; port <= 7; port++) {
        const oid po = (oid)port;
        for (oid ch = 1; ch <= 4; ch++) {
            SimOid m = p({8, 1, 1, 1, 4, so, po, ch});
            sim_put_int(m, 2, SIM_READ_WRITE);
            sim_hook(m, &allowed_hooks, (void *)&a_1_4);
            put_text(p({8, 1, 1, 1, 5, so, po, ch}), "EXP-J2", 1);
            put_text(p({8, 1, 1, 1, 6, so, po, ch}), "TX-J2", 1);
            put_text(p({8, 1, 1, 1, 7, so, po, ch}), "RX-J2", 0);
            put_int(p({8, 1, 1, 1, 8, so, po, ch}), 2, &a_byte);
            put_int(p({8, 1, 1, 1, 9, so, po, ch}), 2, &a_byte);
            put_int(p({8, 1, 1, 1, 10, so, po, ch}), 5, nullptr);
        }
        put_text(p({8, 1, 2, 1, 3, so, po}), "", 1);
        put_int(p({8, 1, 4, 1, 3, so, po}), 1, &a_1_2);
    }
    put_int(p({8, 1, 3, 1, 2, so}), 2, nullptr);
    // The fallback is 6 here, where the other builders use 2.
    put_int(p({8, 1, 3, 1, 3, so}), attr(card, "tpsg_status", 6), nullptr);
    put_int(p({8, 1, 3, 1, 4, so}), attr(card, "tpsg", 3), &a_2_4);
    put_int(p({8, 1, 3, 1, 5, so}), 1, &a_1_2);
}

// Line overhead row P.b.t.1.1.c.s.p and its high-order path rows.
void put_overheads(oid b, oid t, int s, int ports, int augs)
{
    const oid so = (oid)s;
    for (int port = 1; port <= ports && port <= 255; port++) {
        const oid po = (oid)port;
        SimOid mode = p({b, t, 1, 1, 3, so, po});
        sim_put_int(mode, 2, SIM_READ_WRITE);
        // Uses the set with gaps instead of a_1_4 or a_1_6, since 3 and 5 must be refused.
        sim_hook(mode, &overhead_mode_hooks, nullptr);
        put_text(p({b, t, 1, 1, 4, so, po}), "EXP-J0", 1);
        put_text(p({b, t, 1, 1, 5, so, po}), "TX-J0", 1);
        put_text(p({b, t, 1, 1, 6, so, po}), "RX-J0", 0);
        put_int(p({b, t, 1, 1, 7, so, po}), 0x1a, &a_byte);
        put_int(p({b, t, 1, 1, 8, so, po}), 0x1b, &a_byte);
        put_int(p({b, t, 1, 1, 9, so, po}), 0x1c, nullptr);
        for (int g = 1; g <= augs; g++)
            for (int a = 0; a <= 3; a++) {
                const oid go = (oid)g, ao = (oid)a;
                SimOid m = p({b, t, 2, 1, 5, so, po, go, ao});
                sim_put_int(m, 1, SIM_READ_WRITE);
                sim_hook(m, &overhead_mode_hooks, nullptr);
                put_text(p({b, t, 2, 1, 6, so, po, go, ao}), "EXP-J1", 1);
                put_text(p({b, t, 2, 1, 7, so, po, go, ao}), "TX-J1", 1);
                put_text(p({b, t, 2, 1, 8, so, po, go, ao}), "RX-J1", 0);
                put_int(p({b, t, 2, 1, 9, so, po, go, ao}), 2, &a_byte);
                put_int(p({b, t, 2, 1, 10, so, po, go, ao}), 0, &a_byte);
                put_int(p({b, t, 2, 1, 11, so, po, go, ao}), 0, &a_byte);
                put_int(p({b, t, 2, 1, 12, so, po, go, ao}), 0, nullptr);
                put_int(p({b, t, 2, 1, 13, so, po, go, ao}), 2, &a_byte);
                put_int(p({b, t, 2, 1, 14, so, po, go, ao}), 0x37, nullptr);
            }
    }
}

}  // namespace

// An unknown kind adds nothing. The E3/T3 and FOM7 builders fix their own port counts and ignore
// ports; augs matters only to STM and XCU, and the offset only to XCU.
void o9400_sim_put_card_config(int kind, int slot, int ports, int augs, const SimCard *card, int xcu2_dcc_offset)
{
    const oid so = (oid)slot;
    switch (kind) {
    case SIM_CFG_E1:
    case SIM_CFG_T1:
        put_e1t1(kind, slot, ports, card);
        break;
    case SIM_CFG_E3:
    case SIM_CFG_T3:
    case SIM_CFG_T3M13:
        put_e3t3(kind, slot, card);
        break;
    case SIM_CFG_FOM7:
        put_fom7(slot, card);
        break;
    case SIM_CFG_STM:
        put_overheads(2, 2, slot, ports, augs);
        {
            // One value per slot, 3 to 900 inclusive, starting at 300 unless the card has a wtr
            // attribute.
            static const Allowed wtr = {3, 900};
            put_int(p({2, 24, 1, 3, so}), attr(card, "wtr", 300), &wtr);
        }
        for (int port = 1; port <= ports && port <= 255; port++) {
            for (oid c = 3; c <= 5; c++)
                put_int(p({2, 4, 1, c, so, (oid)port}), 1, &a_1_2);
            put_text(p({2, 25, 1, 3, so, (oid)port}), "", 1);
            put_int(p({2, 3, 1, 3, so, (oid)port}), 1, &a_1_4);
        }
        break;
    case SIM_CFG_XCU:
        put_overheads(1, 19, slot, ports, augs);
        for (int port = 1; port <= ports && port <= 255; port++) {
            put_text(p({1, 39, 1, 3, so, (oid)port}), "", 1);
            // The row below carries no slot index, so the two controllers must be kept apart by k.
            // With an offset of 16, port 3 of slot 2 becomes k = 19, while port 3 of slot 1 stays
            // 3. An offset of 0 would put both controllers on the same objects.
            const oid k = (oid)(slot == 2 ? port + xcu2_dcc_offset : port);
            put_int(p({1, 34, k, 0}), 4, &a_1_4);
        }
        break;
    default:
        break;
    }
}
