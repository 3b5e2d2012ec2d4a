// The O9500R's own card functions: the DS0 reader of the I/O cards, IB and
// the DS0 view; the data-port builder with the LS-Optical port count; the
// two views of the low-order mapper (DS0_View, DS1_View) by mapper mode
// with the DS1_View's path reader; the T3-M13 line-type read; and the
// Magneto reset.
#include "backends/o9500/o9500.h"

#include "backends/am3440/am3440_request.h"

#include "cards/card_framework.h"
#include "cards/data_port_cards.h"
#include "core/box.h"
#include "core/models.h"
#include "core/snmp_access.h"

namespace {
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";

const unsigned OCU_DP = 117;
const unsigned LS_OPTICAL = 138;

enum { MAPPER_E1 = 1, MAPPER_T1 = 2, MAPPER_E1_DS1_ONLY = 3 };

// The DS1_View's rows: the STM/OC columns on P.1.101.22.1.
const unsigned long ds1_view_prefix[4] = {1, 101, 22, 1};
}

int o9500_LS_get_xc(Box *box, HsEntry *first_unread)
{
    return sdh_read_ds0_xc(&o9500_ds0_layout, box, first_unread);
}

int o9500_get_ls_optical_ports(Box *box, Card *card) { return ds0_ls_optical_ports(box, card, LS_OPTICAL); }

int o9500_build_port_entries(Box *box, Card *card)
{
    static const Ds0PortRules rules = {0, 0, OCU_DP, ocudp_port_popup, LS_OPTICAL, ls_optical_port_popup};
    return ds0_build_port_entries(&rules, card, o9500_get_ls_optical_ports(box, card));
}

int o9500_get_ds0_view_mode(Box *box, uint8_t *mode) { return ds0_get_view_mode(box, 101, mode); }

int o9500_build_ds0_view_entries(Box *box, Card *card) { return ds0_build_view_entries(box, card, 101); }

int o9500_build_ds1_view_entries(Box *box, Card *card)
{
    uint8_t mode = 0;
    if (o9500_get_ds0_view_mode(box, &mode) != 0)
        return 1;
    return sdh_build_ds1_view_leaves(box, card, mode == MAPPER_T1);
}

int o9500_read_ds1_view_xc(Box *box, HsEntry *leaf)
{
    return sdh_read_xc_walk(box, leaf, ds1_view_prefix, 4, sdh_xc_layouts[SDH_XC_STM].columns, SDH_WALK_BY_PATH,
                            o9500_family.peer_type_16, o9500_family.walk_port_always);
}

int o9500_get_t3_line_type(Box *box, uint8_t slot, uint8_t port, uint8_t *type)
{
    *type = 1;
    int32_t value = 0;
    if (request_read_int_checked(box, &value, 1, 4, READING, RESCAN, 7, 1, 1, 1, 4, slot, port) != 0)
        return 1;
    *type = (uint8_t)value;
    return 0;
}

int reset_mag_card(Box *box, int slot, int cold)
{
    (void)cold;
    int len = box_oid(box, 117, 6, 1, 3, slot);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, 1);
    if (result != 0) {
        show_snmp_error(box, result, "sending reset command", " ");
        return 1;
    }
    return 0;
}
