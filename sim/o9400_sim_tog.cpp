// o9400_sim_tog.cpp - the TOG card's objects (fixed branch 10): granularity
// of positions 1..N (P.10.2.1.{3..6}.s.pos; absent positions answer
// noSuchName), PDH enable per VT group, E1/T1 tributary settings, DS3/E3
// mode, HO and LO path overheads. A granularity write drops the
// cross-connects of its position; the path rows exist for every possible
// shape, so a read never depends on the present granularity.
#include "sim/o9400_sim_tog.h"

#include <stdio.h>

#include <string>

namespace {

SimOid p(std::initializer_list<oid> tail) { return sim_oid_cat(sim_p(), tail); }

const oid TOG = 10;
const int NA = 100;

struct Values {
    long lo, hi, also;  // lo..hi, or also (0: none)
};
int values_check(void *ctx, const SimOid &, const SimValue &v)
{
    const Values *a = (const Values *)ctx;
    if (v.type != SIM_INTEGER)
        return SNMP_ERR_WRONGTYPE;
    return (v.integer >= a->lo && v.integer <= a->hi) || (a->also && v.integer == a->also) ? 0
                                                                                             : SNMP_ERR_WRONGVALUE;
}
const SimObjectHooks values_hooks = {nullptr, values_check, nullptr};

// HO 2 VC4, 3 AU3-3, 4 AU4-TUG3; LO 3 whole AU3, 4 TU11, 5 TU12, 6 with VC4
// (2, TU3, is no TOG structure and is refused).
const Values ho_values = {2, 4, 0}, lo_values = {3, 6, 0}, off_on = {1, 2, 0}, frames = {1, 4, 0},
             ds3e3 = {1, 3, 0}, c2 = {0, 255, 0}, v5 = {0, 7, 0};

SimTogDrop drop_cb = nullptr;
// ctx: unit << 8 | position.
void granularity_after(void *ctx, const SimOid &, const SimValue &)
{
    long k = (long)ctx;
    if (drop_cb)
        drop_cb((int)(k >> 8), NA, (int)(k & 0xff), (int)(k & 0xff));
}
int granularity_check(void *, const SimOid &o, const SimValue &v)
{
    // The column follows P.10.2.1.
    const size_t at = sim_p().size() + 3;
    const oid column = o.size() > at ? o[at] : 0;
    return values_check((void *)(column == 3 ? &ho_values : &lo_values), o, v);
}
const SimObjectHooks granularity_hooks = {nullptr, granularity_check, granularity_after};

void put(const SimOid &o, long v, const Values *allowed)
{
    sim_put_int(o, v, allowed ? SIM_READ_WRITE : SIM_READ_ONLY);
    if (allowed)
        sim_hook(o, &values_hooks, (void *)allowed);
}

long attr(const SimCard *card, const char *key, long fallback)
{
    return card ? sim_card_attr_int(*card, key, fallback) : fallback;
}

// "HO:LO1:LO2:LO3" for every position or "pos=HO:LO1:LO2:LO3/..." per
// position; default AU3-3 with TU12, TU11 and a whole AU3.
void position_values(const SimCard *card, int pos, int v[4])
{
    v[0] = 3, v[1] = 5, v[2] = 4, v[3] = 3;
    const char *spec = card ? sim_card_attr(*card, "granularity", nullptr) : nullptr;
    if (!spec)
        return;
    std::string s = spec;
    size_t at = 0;
    while (at <= s.size()) {
        size_t end = s.find('/', at);
        std::string part = s.substr(at, end == std::string::npos ? std::string::npos : end - at);
        int a = 0, h, l1, l2, l3;
        if (sscanf(part.c_str(), "%d=%d:%d:%d:%d", &a, &h, &l1, &l2, &l3) == 5 ||
            (a = 0, sscanf(part.c_str(), "%d:%d:%d:%d", &h, &l1, &l2, &l3) == 4)) {
            if (a == 0 || a == pos)
                v[0] = h, v[1] = l1, v[2] = l2, v[3] = l3;
        }
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
}

}  // namespace

void o9400_sim_put_tog(int slot, int unit, const SimCard *card, SimTogDrop drop)
{
    drop_cb = drop;
    const oid s = (oid)slot;
    const int positions = (int)attr(card, "positions", 4);
    const long frame = attr(card, "frame", 2);
    for (int pos = 1; pos <= positions && pos <= 4; pos++) {
        const oid a = (oid)pos;
        int v[4];
        position_values(card, pos, v);
        for (oid c = 3; c <= 6; c++) {
            SimOid o = p({TOG, 2, 1, c, s, a});
            sim_put_int(o, v[c - 3], SIM_READ_WRITE);
            sim_hook(o, &granularity_hooks, (void *)((long)unit << 8 | pos));
        }
        for (oid au = 1; au <= 3; au++) {
            for (oid g = 1; g <= 7; g++)
                put(p({TOG, 5, 1, 1, 5, s, a, au, g}), 1, &off_on);
            put(p({TOG, 9, 1, 4, s, a, au}), 1, &ds3e3);
            put(p({TOG, 10, 1, 1, 4, s, a, au}), 2, &c2);
            put(p({TOG, 10, 1, 1, 5, s, a, au}), 2, &c2);
            put(p({TOG, 10, 1, 1, 6, s, a, au}), 0xfe, nullptr);
            for (oid ch = 1; ch <= 28; ch++) {
                put(p({TOG, 5, 2, 1, 5, s, a, au, ch}), frame, &frames);
                put(p({TOG, 5, 2, 1, 6, s, a, au, ch}), 2, &off_on);
                put(p({TOG, 5, 2, 1, 7, s, a, au, ch}), 2, &off_on);
                put(p({TOG, 5, 2, 1, 8, s, a, au, ch}), 1, &off_on);
                put(p({TOG, 5, 2, 1, 9, s, a, au, ch}), 1, &off_on);
                put(p({TOG, 10, 2, 1, 5, s, a, au, ch}), 2, &v5);
                put(p({TOG, 10, 2, 1, 6, s, a, au, ch}), 2, &v5);
                put(p({TOG, 10, 2, 1, 7, s, a, au, ch}), 5, nullptr);
            }
        }
    }
}

int o9400_sim_tog_check(int slot, int port, int sub, int aug, int au, int ch, int type)
{
    const int R_RANGE = 3, R_GRANULARITY = 9;
    if (port != NA || sub != NA || aug < 1 || aug > 4)
        return R_RANGE;
    const oid s = (oid)slot, a = (oid)aug;
    const long ho = sim_get_int(p({TOG, 2, 1, 3, s, a}), 0);
    if (ho == 0)
        return R_RANGE;
    if (type == 6) {
        if (au != NA || ch != NA)
            return R_RANGE;
        return ho == 2 ? 0 : R_GRANULARITY;
    }
    if (au < 1 || au > 3)
        return R_RANGE;
    if (ho != 3 && ho != 4)
        return R_GRANULARITY;
    const long lo = sim_get_int(p({TOG, 2, 1, (oid)(3 + au), s, a}), 0);
    if (lo != type || (type != 3 && type != 4 && type != 5))
        return R_GRANULARITY;
    if (type == 3)
        return ch == NA ? 0 : R_RANGE;
    return ch >= 1 && ch <= (type == 4 ? 28 : 21) ? 0 : R_RANGE;
}
