// The PTN10G card of the Z9400E-VIR16/-PTN and R9500I-VOD families: its
// endpoint tree (one port with up to 16 HO positions, each a VC4 leaf or
// three AU-3/TUG-3 nodes with their low-order leaves), the granularity probe
// and writer on P.12.2.1, the HO change, the Z9400E rows' cross-connect
// reader on P.12.6.1 and the reset sender. The card is the same in both
// families, so it is described once by a card family of its own that the
// shared position builder and granularity change run on.
#include "backends/sdh/sdh.h"

#include "core/box.h"
#include "core/snmp_access.h"

// No VC4-4C, none of the O9500R-style node rules: the builder's PTN10G rules decide the rest.
const SdhFamily ptn10g_card_family = [] {
    SdhFamily f{};
    f.name = "PTN10G";
    f.peer_type_16 = 1;
    return f;
}();

namespace {
const unsigned long xc_prefix[3] = {12, 6, 1};
}

int build_ptn10g_np_entries(Box *box, Card *card)
{
    return sdh_build_card(&ptn10g_card_family, SDH_CARD_PTN10G, 0, box, card);
}

int build_ptn10g_entries(Box *box, Card *card)
{
    return sdh_build_card(&ptn10g_card_family, SDH_CARD_PTN10G, 1, box, card);
}

int ptn_granularity_probe(Box *box, uint8_t slot, uint8_t port, uint8_t position, uint8_t *ho, uint8_t *lo1,
                          uint8_t *lo2, uint8_t *lo3)
{
    uint8_t lo[3];
    int rc = sdh_probe_granularity_on(&ptn10g_card_family, box, SDH_GRAN_PTN10G, slot, port, position, ho, lo);
    *lo1 = lo[0], *lo2 = lo[1], *lo3 = lo[2];
    return rc;
}

int set_ptn10g_granularity(Box *box, HsEntry *node, uint8_t ho, uint8_t lo1, uint8_t lo2, uint8_t lo3)
{
    if (!box)
        return 1;
    return sdh_set_granularity(&ptn10g_card_family, box, SDH_GRAN_PTN10G, node, ho, lo1, lo2, lo3);
}

int build_ptn10g_aug_entries(Box *box, Card *card, HsEntry *node, uint8_t lo1, uint8_t lo2, uint8_t lo3)
{
    const uint8_t lo[3] = {lo1, lo2, lo3};
    return sdh_build_aug_entries(&ptn10g_card_family, SDH_GRAN_PTN10G, box, card, node, lo);
}

int read_ptn10g_xc(Box *box, HsEntry *first)
{
    return sdh_read_xc_walk(box, first, xc_prefix, 3, sdh_xc_layouts[SDH_XC_STM].columns, SDH_WALK_BY_PATH,
                            ptn10g_card_family.peer_type_16);
}

int reset_ptn10g_card(Box *box, int slot, int cold)
{
    int len = box_oid(box, 12, 5, 1, 2, slot);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, cold ? 2 : 1);
    if (result != 0) {
        show_snmp_error(box, result, "sending reset command", " ");
        return 1;
    }
    return 0;
}

int sdh_change_ptn10g_granularity(Box *box, UiWindow owner, HsEntry *node, const char *caption)
{
    if (!box)
        return 0;
    return sdh_change_granularity(&ptn10g_card_family, box, SDH_GRAN_PTN10G, owner, node, caption);
}

int sdh_change_ptn10g_lo_granularity(Box *box, HsEntry *node, uint8_t lo)
{
    if (!box)
        return 1;
    begin_wait_cursor();
    int rc = sdh_set_lo_granularity(&ptn10g_card_family, box, SDH_GRAN_PTN10G, node, lo);
    end_wait_cursor();
    return rc;
}
