// The O9550R family's card-type table and the card support behind it: the
// display name of a scanned card, the data-port builder, the two virtual
// cards of the E1/T1 mapper (DS1_View paths, DS0_View ports and timeslots by
// each port's frame type) and the mapper-type read, and the DS0 reader on
// the shared DS0 reader's layout.
#include "backends/o9550/o9550_cards.h"
#include "backends/families.h"

#include <cstdio>
#include <cstring>

#include "backends/am3440/am3440_request.h"
#include "backends/sdh/sdh.h"

#include "cards/card_framework.h"
#include "cards/data_port_cards.h"
#include "cards/eca_abra_cards.h"
#include "cards/t1e1_cards.h"
#include "cards/tdmoe_card.h"
#include "cards/udtea6_card.h"
#include "core/box.h"
#include "core/models.h"
#include "core/snmp_access.h"

#define ROW(code, name, fp, lp, ft, lt, builder, reader, reset, kind, fw, fpga, wide)                              \
    {code, code, name, fp, lp, ft, lt, 0, builder, reader, wide, kind, fw, fpga, reset, &o9550_description}
#define LS o9550_LS_get_xc
#define PORTS o9550_build_port_entries

const CardType o9550_card_types[O9550_CARD_TYPE_ROWS] = {
    ROW(0, "IB", 0, 0, 1, 32, build_timeslot_entries, LS, nullptr, 1, 0, 0, 0),
    ROW(1, "empty", 0, 0, 0, 0, nullptr, nullptr, nullptr, 1, 0, 0, 0),
    ROW(2, "FE1", 0, 0, 1, 31, build_me1_entries, LS, reset_me1_card, 0, 102, 0, 0),
    ROW(3, "FT1", 0, 0, 1, 24, build_timeslot_entries, LS, reset_mt1_card, 0, 103, 0, 0),
    ROW(4, "V.35", 0, 0, 1, 32, PORTS, LS, nullptr, 1, 0, 0, 0),
    ROW(5, "X.50", 1, 8, 0, 0, build_port_entries, LS, reset_x50_card, 1, 87, 0, 0),
    ROW(8, "E&M", 1, 8, 0, 0, build_port_entries, LS, reset_em_card, 0, 116, 121, 0),
    ROW(11, "FXS", 1, 12, 0, 0, build_port_entries, LS, reset_fxs_card, 2, 113, 0, 0),
    ROW(12, "FXO", 1, 12, 0, 0, build_port_entries, LS, reset_fxo_card, 2, 114, 117, 0),
    ROW(16, "Magneto", 1, 12, 0, 0, build_port_entries, LS, nullptr, 2, 115, 123, 0),
    ROW(21, "Q-E1", 1, 4, 1, 31, build_qe1_entries, LS, reset_qe1_card, 0, 81, 0, 0),
    ROW(22, "Q-T1", 1, 4, 1, 24, build_qt1_entries, LS, reset_qt1_card, 0, 81, 0, 0),
    ROW(25, "V.35-A", 1, 6, 1, 32, PORTS, LS, reset_v35a_card, 1, 85, 0, 1),
    ROW(26, "X.21-A", 1, 6, 1, 32, PORTS, LS, reset_v35a_card, 1, 85, 0, 1),
    ROW(27, "V.36-A", 1, 6, 1, 32, PORTS, LS, reset_v35a_card, 1, 85, 0, 1),
    ROW(28, "G.703", 1, 8, 0, 0, build_port_entries, LS, nullptr, 1, 0, 0, 0),
    ROW(29, "mQ-E1", 1, 4, 1, 31, PORTS, LS, reset_mqe1_card, 0, 82, 0, 0),
    ROW(31, "GSHDSL-2", 1, 3, 1, 32, PORTS, LS, reset_gshdsl2_card, 0, 83, 0, 0),
    ROW(32, "GSHDSL-4", 1, 4, 1, 32, PORTS, LS, reset_gshdsl4_card, 0, 83, 0, 0),
    ROW(34, "Dry-Contact", 0, 0, 1, 16, build_timeslot_entries, LS, nullptr, 1, 0, 0, 0),
    ROW(35, "FOM", 1, 4, 1, 31, PORTS, LS, nullptr, 0, 0, 0, 0),
    ROW(36, "RTR-A", 1, 2, 1, 32, PORTS, LS, reset_rtb8_card, 1, 96, 0, 0),
    ROW(37, "EIA530-A", 1, 6, 1, 32, PORTS, LS, reset_v35a_card, 1, 85, 0, 1),
    ROW(38, "LS-Optical", 1, 4, 1, 12, PORTS, LS, nullptr, 1, 0, 0, 0),
    ROW(40, "8RT-B", 1, 4, 1, 32, PORTS, LS, reset_rtb8_card, 1, 100, 0, 0),
    ROW(42, "RS232-8", 1, 8, 0, 0, build_port_entries, LS, reset_x50_card, 1, 88, 0, 0),
    ROW(43, "qFXO", 1, 4, 0, 0, build_port_entries, LS, reset_fxo_card, 2, 114, 0, 0),
    ROW(44, "qFXS", 1, 4, 0, 0, build_port_entries, LS, reset_fxs_card, 2, 113, 0, 0),
    ROW(45, "q2wE&M", 1, 4, 0, 0, build_port_entries, LS, reset_em_card, 0, 116, 121, 0),
    ROW(46, "q4wE&M", 1, 4, 0, 0, build_port_entries, LS, reset_em_card, 0, 116, 121, 0),
    ROW(47, "Conference", 1, 2, 1, 15, PORTS, LS, nullptr, 1, 0, 0, 0),
    ROW(48, "Tri-E1", 1, 3, 1, 31, PORTS, LS, reset_tri_e1_card, 0, 90, 0, 0),
    ROW(50, "sDTE", 0, 0, 1, 32, build_timeslot_entries, LS, nullptr, 1, 0, 0, 0),
    ROW(51, "TDMoE", 1, 4, 1, 31, build_tdmoe_entries, LS, nullptr, 0, 91, 0, 0),
    ROW(52, "8DBRA", 1, 4, 1, 32, PORTS, LS, reset_dbra_card, 1, 94, 0, 0),
    ROW(56, "ECA", 101, 104, 1, 32, build_eca_entries, LS, reset_eca_card, 0, 129, 0, 0),
    ROW(58, "ABRA", 121, 128, 1, 16, build_abra_entries, LS, reset_abra_card, 0, 131, 0, 0),
    ROW(61, "6UDTEA", 0, 0, 0, 0, build_udtea6_entries, LS, reset_udtea6_card, 1, 138, 0, 0),
    ROW(250, "DS0_View", 1, 28, 1, 24, o9550_build_ds0_view_entries, LS, nullptr, 0, 0, 0, 0),
    ROW(251, "DS1_View", 0, 0, 1, 31, o9550_build_ds1_view_entries, o9550_read_sdh_xc, nullptr, 0, 0, 0, 0),
    ROW(252, "CC4A", 1, 2, 0, 0, o9550_build_cc4a_entries, o9550_read_sdh_xc, nullptr, 0, 0, 0, 0),
    ROW(255, "unknown", 0, 12, 1, 32, report_unsupported_card, nullptr, nullptr, 0, 0, 0, 0),
};

const FamilyDesc o9550_description = {FAMILY_O9550, &o9550_ops, o9550_card_types, nullptr, 0, 1, 0, 0};

// The DS0 rows P.1.5.2.3.1.c.m.s.p.t; reported with the family's plain
// texts; rows of cards without a port level are indexed with port 254 as it
// stands. The family's DS0 map group has a direction column of its own and
// is written by the family's operations, not through this layout.
const Ds0Layout o9550_ds0_layout = {
    {1, 5, 2, 3, 1}, 5, {}, 0, nullptr, 1, 0, 0, 0,
};


namespace {
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";

const unsigned long MAPPER_TYPE_3 = 3;

// One INTEGER P.parts; failures reported with the family's texts.
template <typename... Parts>
int read_integer(Box *box, int32_t *value, Parts... parts)
{
    int length = sizeof *value;
    int len = box_oid(box, parts...);
    SnmpResult result = my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_INTEGER, value, &length);
    if (result != 0) {
        show_snmp_error_box(box, result, READING, RESCAN);
        return 1;
    }
    return 0;
}

void set_ds0_fields(HsEntry *e, uint8_t slot, uint8_t port, uint8_t channel, uint8_t type)
{
    e->is_path = 0;
    e->slot = slot;
    e->port = port;
    e->channel = channel;
    e->sub = e->aug = e->au = EP_DS0_NONE;
    e->type = type;
    set_ds0_unmapped(e);
}

HsEntry *inner(Card *card, HsEntry *parent, const char *format, int n)
{
    HsEntry *e = NewHsEntry(card, parent);
    if (!e)
        return nullptr;
    set_hs_label(e, format, n);
    e->inner_node = 1;
    return e;
}

// The LS-Optical card's last port P.31.6.1.5.s (1 or 4); 1 after a report.
int ls_optical_last_port(Box *box, Card *card)
{
    int32_t value = 0;
    if (read_integer(box, &value, 31, 6, 1, 5, card->slot) != 0)
        return 1;
    if (value != 1 && value != 4) {
        show_snmp_bad_value(box, 1, box->oid, box_oid(box, 31, 6, 1, 5, card->slot), value, READING, RESCAN);
        return 1;
    }
    return value;
}

int mapper_ports(uint8_t type) { return type == MAPPER_TYPE_T1 ? MAPPER_T1_PORTS : MAPPER_E1_PORTS; }

// Frame reads that may fail in a row before DS0_View stops asking.
const int FRAME_READS_GIVE_UP = 3;
const size_t FRAME_UNREAD_LIST_BYTES = 256;

// Appends "VS-k Port-p" and the tail to a list of ports, comma-separated;
// what does not fit is cut.
void append_port(char *list, size_t capacity, int vs, int port, const char *tail)
{
    size_t used = strnlen(list, capacity);
    if (used + 1 < capacity)
        snprintf(list + used, capacity - used, "%sVS-%02d Port-%02d%s", used ? ", " : "", vs, port, tail);
}
}

int o9550_set_card_display_name(Box *box, Card *card)
{
    // The name (with the sDTE interface) and the row's channel kind.
    set_card_display_name(box, card);
    if (card->type == O9550_CODE_108 && box) {
        int32_t value = 0;
        int length = sizeof value;
        int len = box_oid(box, 112, 5, 1, 5, card->slot);
        const bool any = len > 0 &&
                         my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_INTEGER, &value, &length) == 0 &&
                         value == 1;
        card->channel_kind = any ? CARD_CHANNEL_ANY : CARD_CHANNEL_VOICE;
    }
    return 0;
}

int o9550_build_port_entries(Box *box, Card *card)
{
    const CardType *row = card->card_type;
    if (!row)
        return 0;
    const int last = row->code == O9550_CODE_LS_OPTICAL ? ls_optical_last_port(box, card) : row->last_port;
    for (int p = row->first_port; p <= last; p++) {
        if (row->code == O9550_CODE_GSHDSL2 && p == 2)
            continue;
        HsEntry *port = inner(card, nullptr, "Port-%02d", p);
        if (!port)
            return 1;
        const uint8_t port_byte = p == 0 ? EP_NO_PORT : (uint8_t)p;
        set_ds0_fields(port, card->unit, port_byte, row->first_ts, DS0_TYPE_PLAIN);
        if (row->code == O9550_CODE_LS_OPTICAL)
            port->popup = ls_optical_port_popup;
        for (int t = row->first_ts; t <= row->last_ts; t++) {
            HsEntry *e = NewHsEntry(card, port);
            if (!e)
                return 1;
            set_hs_label(e, "ts%02d", t);
            set_ds0_fields(e, card->unit, port_byte, (uint8_t)t, DS0_TYPE_PLAIN);
        }
    }
    return 0;
}

int o9550_get_mapper_type(Box *box, uint8_t *type)
{
    if (box_chain_held(box, CHAIN_READ_MAPPER_TYPE)) {
        *type = box->chain_reads.mapper_type;
        return 0;
    }
    int32_t value = 0;
    if (read_integer(box, &value, 1, 3, 1, 1, 2, 1) != 0)
        return 1;
    if (value < MAPPER_TYPE_E1 || value > (int32_t)MAPPER_TYPE_3) {
        show_snmp_bad_value(box, 1, box->oid, box_oid(box, 1, 3, 1, 1, 2, 1), value, READING, RESCAN);
        return 1;
    }
    *type = (uint8_t)value;
    box->chain_reads.mapper_type = *type;
    box_chain_hold(box, CHAIN_READ_MAPPER_TYPE);
    return 0;
}

int o9550_build_ds1_view_entries(Box *box, Card *card)
{
    uint8_t type = 0;
    if (o9550_get_mapper_type(box, &type) != 0)
        return 1;
    if (type == MAPPER_TYPE_3) {
        // A configuration of the device, not a fault: neither view has a
        // shape for it, so both stay empty and the later cards are built.
        return 0;
    }
    const bool t1 = type == MAPPER_TYPE_T1;
    const char *label = sdh_label(box, t1 ? SDH_LABEL_TU11_PORT : SDH_LABEL_TU12_PORT);
    for (int k = 1; k <= MAPPER_VIRTUAL_SLOTS; k++) {
        HsEntry *vs = inner(card, nullptr, "VS-%02d", k);
        if (!vs)
            return 1;
        for (int i = 1; i <= mapper_ports(type); i++) {
            HsEntry *e = NewHsEntry(card, vs);
            if (!e)
                return 1;
            set_hs_label(e, label, i);
            e->is_path = 1;
            e->slot = (uint8_t)(O9550_DS1_VIEW_SLOT_BASE + k);
            e->port = (uint8_t)i;
            e->sub = e->aug = e->au = e->channel = EP_PATH_NONE;
            e->type = t1 ? ENDPOINT_TU11 : ENDPOINT_TU12;
            e->ds0_kind = CHANNEL_DATA;
        }
    }
    return 0;
}

int o9550_add_timeslot_leaves(HsEntry *port, int frame_type)
{
    const bool ts0 = frame_type == MAPPER_FRAME_E1_UNFRAMED || frame_type == MAPPER_FRAME_T1_UNFRAMED;
    const int last = frame_type < 10 ? 31 : 24;
    Card *card = port->card;
    // The port node holds the virtual slot; its leaves the DS0 slot.
    const uint8_t slot = (uint8_t)((card ? card->unit : O9550_DS0_VIEW_SLOT_BASE + 1) + port->slot - 1);
    for (int t = ts0 ? 0 : 1; t <= last; t++) {
        HsEntry *e = NewHsEntry(card, port);
        if (!e)
            return 1;
        set_hs_label(e, "ts%02d", t);
        set_ds0_fields(e, slot, port->port, (uint8_t)t, ts0 ? DS0_TYPE_TS0_USABLE : DS0_TYPE_PLAIN);
    }
    return 0;
}

int o9550_add_timeslot_entries(Box *box, HsEntry *port)
{
    MapperFrameSetup setup = {};
    const int failed = get_mapper_frame_setup(box, port->slot, port->port, &setup);
    // Without a frame type the port gets the layout of frame type 0.
    return o9550_add_timeslot_leaves(port, failed ? 0 : setup.frame_type);
}

namespace {

// The frame reads of one DS0_View build. A port whose read fails gets the
// frame-type-0 layout and the others their own. After FRAME_READS_GIVE_UP
// failed ports in a row the table is taken as dead: the remaining ports get
// that layout unasked, and one message names every port left unread, not
// one modal message per port.
struct FrameReads {
    Box *box;
    int batch;  // ports per GET: a whole virtual slot until the device says tooBig
    int failures_in_row;
    bool given_up;
    char unread[FRAME_UNREAD_LIST_BYTES];
};

void count_port(FrameReads *r, int k, int p, int ports, bool failed)
{
    r->failures_in_row = failed ? r->failures_in_row + 1 : 0;
    if (failed)
        append_port(r->unread, sizeof r->unread, k, p, "");
    if (r->failures_in_row == FRAME_READS_GIVE_UP) {
        r->given_up = true;
        const bool last_vs_port = p == ports;
        if (k < MAPPER_VIRTUAL_SLOTS || !last_vs_port)
            append_port(r->unread, sizeof r->unread, last_vs_port ? k + 1 : k, last_vs_port ? 1 : p + 1,
                        " to the last port (not asked)");
    }
}

// The frame types of the ports 1..ports of virtual slot k (0 where none was
// read). Each round trip costs more than anything else the open does, so a
// whole virtual slot is asked at once; a device with a small message buffer
// answers tooBig, and the batch is halved down to one port per GET. A batch
// that fails otherwise is asked again port by port, so that every failure
// and its report is one port's, as with one GET per port.
void read_slot_frames(FrameReads *r, int k, int ports, int *frame)
{
    MapperFrameSetup setups[MAPPER_T1_PORTS];
    uint8_t complete[MAPPER_T1_PORTS];
    for (int p = 1; p <= ports && !r->given_up;) {
        const int count = r->batch < ports - p + 1 ? r->batch : ports - p + 1;
        int rc = MAPPER_FRAMES_FAILED;
        if (count > 1)
            rc = get_mapper_frame_setups(r->box, (uint8_t)k, (uint8_t)p, count, setups, complete);
        if (rc == MAPPER_FRAMES_TOO_BIG) {
            r->batch = count / 2;
            continue;
        }
        for (int i = 0; i < count && !r->given_up; i++) {
            bool read = false;
            if (rc == MAPPER_FRAMES_READ) {
                read = complete[i] != 0;
                if (!read)
                    show_mapper_frame_missing();
            } else {
                read = get_mapper_frame_setup(r->box, (uint8_t)k, (uint8_t)(p + i), &setups[i]) == 0;
            }
            frame[p - 1 + i] = read ? setups[i].frame_type : 0;
            count_port(r, k, p + i, ports, !read);
        }
        p += count;
    }
}

}  // namespace

int o9550_build_ds0_view_entries(Box *box, Card *card)
{
    uint8_t type = 0;
    if (o9550_get_mapper_type(box, &type) != 0)
        return 1;
    if (type == MAPPER_TYPE_3)
        return 0;  // no view of this type, as DS1_View
    const int popup = type == MAPPER_TYPE_T1 ? SDH_POPUP_T1_MAPPER_PORT : SDH_POPUP_E1_MAPPER_PORT;
    const int ports = mapper_ports(type);
    FrameReads reads = {box, ports, 0, false, ""};
    for (int k = 1; k <= MAPPER_VIRTUAL_SLOTS; k++) {
        int frame[MAPPER_T1_PORTS] = {};
        read_slot_frames(&reads, k, ports, frame);
        HsEntry *vs = inner(card, nullptr, "VS-%02d", k);
        if (!vs)
            return 1;
        for (int p = 1; p <= ports; p++) {
            HsEntry *port = inner(card, vs, "Port-%02d", p);
            if (!port)
                return 1;
            set_ds0_fields(port, (uint8_t)k, (uint8_t)p, 0, DS0_TYPE_PLAIN);
            sdh_mark_popup(nullptr, port, popup);
            port->popup_unchecked = 1;
            if (o9550_add_timeslot_leaves(port, frame[p - 1]) != 0)
                return 1;
        }
    }
    if (reads.given_up)
        show_error("DS0_View: the frame setup of these ports could not be read; they show the timeslots of frame "
                   "type 0:\n%s",
                   reads.unread);
    return 0;
}

int o9550_LS_get_xc(Box *box, HsEntry *first_unread)
{
    if (first_unread && first_unread->inner_node) {
        // A group without endpoints below it has no row of its own.
        set_ds0_unmapped(first_unread);
        first_unread->xc_read = 1;
        return SDH_XC_READ_OK;
    }
    return sdh_read_ds0_xc(&o9550_ds0_layout, box, first_unread);
}
