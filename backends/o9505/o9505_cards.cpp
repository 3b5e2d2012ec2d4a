// The R9500I-VOD's SDH card trees: the builder-side family description the
// shared SDH library builds them on (checked popups, bare port nodes,
// VC4-4C, the one-port VERTP rows, the XCU table P.1.2.5.1 laid out by the
// grouping scalars; the table's PDH, XCU, STM/OC and b2g5 rows use the
// shared row builders with it), the DS1_View, the probes, setters and AUG
// expansions, and the b2g5 reset.
#include "backends/o9505/o9505_cards.h"

#include "core/box.h"
#include "core/snmp_access.h"

namespace {
// STM4/OC12-VERTP and the b2g5 VERTP rows show port 1 only.
const uint8_t one_port_codes[] = {74, 75, 61, 64, 67, 70, 0};
}

const SdhFamily o9505_card_family = [] {
    SdhFamily f{};
    f.name = "R9500I-VOD";
    f.vc4_4c = 1;
    f.one_port_codes = one_port_codes;
    f.xcu_aug_positions = 16;
    f.t3_line_types = 4;
    f.popups_checked = 1;
    f.bare_line_ports = 1;
    f.xcu_ports_are_paths = 1;
    f.e3t3_three_ports = 1;
    f.prtd_unpaired = 1;
    f.walk_port_always = 1;
    f.xcu_granularity[0] = 1, f.xcu_granularity[1] = 2, f.xcu_granularity[2] = 5, f.xcu_granularity[3] = 1;
    f.xcu_grouping = 1;
    return f;
}();

#define F (&o9505_card_family)

int o9505_build_ds1_view_leaves(Box *box, Card *card, int mode)
{
    if (mode != 1 && mode != 2 && mode != 3)
        return 1;
    return sdh_build_ds1_view_leaves(box, card, mode == 2);
}


void Get_XCU_Grouping(Box *box, int *g1, int *g2, int *g3) { sdh_get_xcu_grouping(box, g1, g2, g3); }

namespace {
int probe(int kind, Box *box, uint8_t slot, uint8_t port, uint8_t aug, uint8_t *ho, uint8_t *lo1, uint8_t *lo2,
          uint8_t *lo3)
{
    uint8_t lo[3];
    int rc = sdh_probe_granularity_on(F, box, kind, slot, port, aug, ho, lo);
    *lo1 = lo[0], *lo2 = lo[1], *lo3 = lo[2];
    return rc;
}
int set(int kind, Box *box, HsEntry *aug, uint8_t ho, uint8_t lo1, uint8_t lo2, uint8_t lo3)
{
    return box ? sdh_set_granularity(F, box, kind, aug, ho, lo1, lo2, lo3) : 1;
}
void expand(int kind, Box *box, Card *card, HsEntry *aug, uint8_t lo1, uint8_t lo2, uint8_t lo3)
{
    const uint8_t lo[3] = {lo1, lo2, lo3};
    sdh_build_aug_entries(F, kind, box, card, aug, lo);
}
}  // namespace

int o9505_probe_xcu_granularity(Box *box, uint8_t slot, uint8_t port, uint8_t aug, uint8_t *ho, uint8_t *lo1,
                                uint8_t *lo2, uint8_t *lo3)
{
    return probe(SDH_GRAN_XCU, box, slot, port, aug, ho, lo1, lo2, lo3);
}
int o9505_probe_b2g5_granularity(Box *box, uint8_t slot, uint8_t port, uint8_t aug, uint8_t *ho, uint8_t *lo1,
                                 uint8_t *lo2, uint8_t *lo3)
{
    return probe(SDH_GRAN_B2G5, box, slot, port, aug, ho, lo1, lo2, lo3);
}
int o9505_set_xcu_granularity(Box *box, HsEntry *a, uint8_t ho, uint8_t l1, uint8_t l2, uint8_t l3)
{
    return set(SDH_GRAN_XCU, box, a, ho, l1, l2, l3);
}
int o9505_set_b155_granularity(Box *box, HsEntry *a, uint8_t ho, uint8_t l1, uint8_t l2, uint8_t l3)
{
    return set(SDH_GRAN_STM, box, a, ho, l1, l2, l3);
}
int o9505_set_b2g5_granularity(Box *box, HsEntry *a, uint8_t ho, uint8_t l1, uint8_t l2, uint8_t l3)
{
    return set(SDH_GRAN_B2G5, box, a, ho, l1, l2, l3);
}
void o9505_build_xcu_aug_entries(Box *box, Card *c, HsEntry *a, uint8_t l1, uint8_t l2, uint8_t l3)
{
    expand(SDH_GRAN_XCU, box, c, a, l1, l2, l3);
}
void o9505_build_b155_aug_entries(Box *box, Card *c, HsEntry *a, uint8_t l1, uint8_t l2, uint8_t l3)
{
    expand(SDH_GRAN_STM, box, c, a, l1, l2, l3);
}
void o9505_build_b2g5_aug_entries(Box *box, Card *c, HsEntry *a, uint8_t l1, uint8_t l2, uint8_t l3)
{
    expand(SDH_GRAN_B2G5, box, c, a, l1, l2, l3);
}

int reset_b2g5_card(Box *box, int slot, int cold)
{
    int len = box_oid(box, 10, 16, 1, 2, slot);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, cold ? 3 : 2);
    if (result != 0) {
        show_snmp_error(box, result, "sending reset command", " ");
        return 1;
    }
    return 0;
}
