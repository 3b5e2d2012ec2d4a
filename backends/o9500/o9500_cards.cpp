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

// One INTEGER P.parts; a failed read or a value outside lo..hi is reported
// (a bad value as a failure of status 0) and gives 1.
template <typename... Parts>
int read_checked(Box *box, int32_t *value, int lo, int hi, Parts... parts)
{
    int length = sizeof *value;
    int len = box_oid(box, parts...);
    SnmpResult result = my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_INTEGER, value, &length);
    if (result != 0 || *value < lo || *value > hi) {
        show_snmp_error(box, result, READING, RESCAN);
        return 1;
    }
    return 0;
}

void set_ds0_entry(HsEntry *e, uint8_t unit, uint8_t port, uint8_t channel)
{
    e->is_path = 0;
    e->slot = unit;
    e->port = port;
    e->channel = channel;
    e->sub = e->aug = e->au = EP_DS0_NONE;
    e->type = DS0_TYPE_PLAIN;
    set_ds0_unmapped(e);
}

int add_timeslots(Card *card, HsEntry *port, int first, int last)
{
    for (int t = first; t <= last; t++) {
        HsEntry *e = NewHsEntry(card, port);
        if (!e)
            return 1;
        set_hs_label(e, "ts%02d", t);
        set_ds0_entry(e, card->unit, port->port, (uint8_t)t);
    }
    return 0;
}
}

int o9500_LS_get_xc(Box *box, HsEntry *first_unread)
{
    int incomplete = 0;
    int rc = ds0_read_xc(&o9500_ds0_layout, box, first_unread, &incomplete);
    // An incomplete row was reported; the non-zero result lets the lists
    // latch it instead of reading and reporting again on every repaint.
    return rc != 0 ? SDH_XC_READ_FAILED : incomplete ? SDH_XC_READ_INCOMPLETE : SDH_XC_READ_OK;
}

int o9500_get_ls_optical_ports(Box *box, Card *card)
{
    const CardType *row = card->card_type;
    if (row->code != LS_OPTICAL)
        return row->last_port;
    int32_t value = 0;
    if (read_checked(box, &value, 1, 4, 131, 6, 1, 5, card->slot) != 0)
        return 1;
    if (value != 1 && value != 4) {
        show_snmp_error(box, 0, READING, RESCAN);
        return 1;
    }
    return value;
}

int o9500_build_port_entries(Box *box, Card *card)
{
    const CardType *row = card->card_type;
    const int last = o9500_get_ls_optical_ports(box, card);
    if ((row->port_only & 0xff) != 0) {
        for (int p = row->first_port; p <= last; p++) {
            HsEntry *e = NewHsEntry(card, nullptr);
            if (!e)
                return 1;
            set_hs_label(e, "Port-%02d", p);
            set_ds0_entry(e, card->unit, (uint8_t)p, (uint8_t)p);
            if (row->code == OCU_DP)
                e->popup = ocudp_port_popup;
        }
        return 0;
    }
    for (int p = row->first_port; p <= last; p++) {
        HsEntry *port = NewHsEntry(card, nullptr);
        if (!port)
            return 1;
        set_hs_label(port, "Port-%02d", p);
        set_ds0_entry(port, card->unit, p == 0 ? EP_NO_PORT : (uint8_t)p, row->first_ts);
        if (row->code == LS_OPTICAL)
            port->popup = ls_optical_port_popup;
        if (add_timeslots(card, port, row->first_ts, row->last_ts) != 0)
            return 1;
    }
    return 0;
}

int o9500_get_ds0_view_mode(Box *box, uint8_t *mode)
{
    *mode = 0;
    int32_t value = 0;
    if (read_checked(box, &value, MAPPER_E1, MAPPER_E1_DS1_ONLY, 1, 101, 11, 0) != 0)
        return 1;
    *mode = (uint8_t)value;
    return 0;
}

int o9500_build_ds0_view_entries(Box *box, Card *card)
{
    uint8_t mode = 0;
    if (o9500_get_ds0_view_mode(box, &mode) != 0)
        return 1;
    if (mode == MAPPER_E1_DS1_ONLY) {
        // The mapper lays its E1s out in the DS1 view only: the DS0 view is
        // empty, and the cards after it are still built.
        show_message("The DS0 view has no timeslots: the %s's mapper is in mode 3 (E1 in the DS1 view only).",
                     box->model ? box->model->name : "device");
        return 0;
    }
    const int ports = mode == MAPPER_T1 ? 28 : 21;
    const int timeslots = mode == MAPPER_T1 ? 24 : 31;
    for (int p = 1; p <= ports; p++) {
        HsEntry *port = NewHsEntry(card, nullptr);
        if (!port)
            return 1;
        set_hs_label(port, "Port-%02d", p);
        set_ds0_entry(port, card->unit, (uint8_t)p, 1);
        if (add_timeslots(card, port, 1, timeslots) != 0)
            return 1;
    }
    return 0;
}

int o9500_build_ds1_view_entries(Box *box, Card *card)
{
    uint8_t mode = 0;
    if (o9500_get_ds0_view_mode(box, &mode) != 0)
        return 1;
    const bool t1 = mode == MAPPER_T1;
    const int count = t1 ? 28 : 21;
    const char *label = sdh_label(box, t1 ? SDH_LABEL_TU11_PORT : SDH_LABEL_TU12_PORT);
    for (int n = 1; n <= count; n++) {
        HsEntry *e = NewHsEntry(card, nullptr);
        if (!e)
            return 1;
        set_hs_label(e, label, n);
        e->is_path = 1;
        e->slot = card->unit;
        e->port = (uint8_t)n;
        e->sub = e->aug = e->au = e->channel = EP_PATH_NONE;
        e->type = t1 ? ENDPOINT_TU11 : ENDPOINT_TU12;
        e->ds0_kind = CHANNEL_DATA;
    }
    return 0;
}

int o9500_read_ds1_view_xc(Box *box, HsEntry *leaf)
{
    return o9500_read_xc_by_path(box, leaf, ds1_view_prefix, 4, sdh_xc_layouts[SDH_XC_STM].columns);
}

int o9500_get_t3_line_type(Box *box, uint8_t slot, uint8_t port, uint8_t *type)
{
    *type = 1;
    int32_t value = 0;
    if (read_checked(box, &value, 1, 4, 7, 1, 1, 1, 4, slot, port) != 0)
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
