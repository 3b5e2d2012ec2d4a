// The R9500I-VOD's cross-connect readers and the views around them: the
// twelve path readers over the shared walker with the family's rules
// (noSuchName settles every later sibling, genErr at the end of the b2g5
// table, the parse stops at another OID length, its own peer types), the
// DS0 reader, the data-port builder, the mapper-mode read with the DS0_View
// builder, and the OH pseudo card of the overhead bytes.
#include "backends/o9505/o9505.h"

#include "cards/card_framework.h"
#include "core/box.h"
#include "core/models.h"
#include "core/snmp_access.h"

namespace {
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";

const unsigned LS_OPTICAL = 138;
const unsigned GSHDSL_2 = 131;
enum { MAPPER_E1 = 1, MAPPER_T1 = 2, MAPPER_E1_DS1_ONLY = 3 };

// The layouts of the family's tables (role order: peer type, peer address,
// second peer type, second peer address, mode).
const uint8_t XCU_COLUMNS[SDH_XC_ROLES] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22};
const uint8_t STM_COLUMNS[SDH_XC_ROLES] = {7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 22, 15};
const uint8_t PORT_COLUMNS[SDH_XC_ROLES] = {4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17, 18, 19, 12};
const uint8_t CHANNEL_COLUMNS[SDH_XC_ROLES] = {5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 13};

const unsigned long XCU_TABLE[5] = {1, 5, 1, 5, 1};
const unsigned long STM_TABLE[3] = {2, 19, 1};
const unsigned long B2G5_TABLE[3] = {10, 19, 1};
const unsigned long PTN10G_TABLE[3] = {12, 6, 1};
const unsigned long DS1_VIEW_TABLE[4] = {1, 3, 22, 1};
const unsigned long E1_TABLE[3] = {3, 8, 1};
const unsigned long T1_TABLE[3] = {4, 8, 1};
const unsigned long ETH_TABLE[3] = {5, 11, 1};
const unsigned long GESW8_TABLE[3] = {13, 12, 1};
const unsigned long FOM7_TABLE[3] = {8, 10, 1};
const unsigned long E3_TABLE[3] = {6, 8, 1};
const unsigned long T3_TABLE[3] = {7, 8, 1};

const char *const OH_PORT_NAMES[] = {"E1", "F1", "E2"};
const char *const OH_CHANNEL_NAMES[] = {"X1P1", "X1P2", "X2P1", "X2P2"};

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

int by_path(Box *box, HsEntry *leaf, const unsigned long *table, int len, const uint8_t *columns,
            const SdhWalkRules &rules = o9505_walk_rules)
{
    return sdh_read_xc_walk_rules(box, leaf, table, len, columns, SDH_WALK_BY_PATH, rules);
}
}

const SdhWalkRules o9505_walk_rules = {
    .port_always = 1,
    .peer_type_16 = 0,
    .settle_siblings = 1,
    .generr_at_end = 0,
    .stop_at_other_length = 1,
    .wide_peer_types = 1,
};

// The b2g5 cards answer genErr to a GETNEXT that runs past the last row of
// their table; the walker confirms that before it takes it as the end.
const SdhWalkRules o9505_b2g5_walk_rules = {
    .port_always = 1,
    .peer_type_16 = 0,
    .settle_siblings = 1,
    .generr_at_end = 1,
    .stop_at_other_length = 1,
    .wide_peer_types = 1,
};

int o9505_read_xc_by_channel(Box *box, HsEntry *leaf, const unsigned long *prefix, const uint8_t *columns)
{
    return sdh_read_xc_walk_rules(box, leaf, prefix, 3, columns, SDH_WALK_BY_CHANNEL, o9505_walk_rules);
}

int o9505_read_xc_by_port(Box *box, HsEntry *leaf, const unsigned long *prefix, const uint8_t *columns)
{
    return sdh_read_xc_walk_rules(box, leaf, prefix, 3, columns, SDH_WALK_BY_PORT, o9505_walk_rules);
}

int o9505_read_xc_by_path(Box *box, HsEntry *leaf, const unsigned long *prefix, int prefix_len,
                          const uint8_t *columns)
{
    const SdhWalkRules &rules = prefix_len > 0 && prefix[0] == 10 ? o9505_b2g5_walk_rules : o9505_walk_rules;
    return by_path(box, leaf, prefix, prefix_len, columns, rules);
}

int o9505_get_xc_parse(Box *box, HsEntry *entry, const variable_list *answer, int expected_len, int column_pos,
                       const uint8_t *columns)
{
    return sdh_xc_parse_rules(box, entry, answer, expected_len, column_pos, columns, o9505_walk_rules, nullptr);
}

int o9505_read_xcu_xc(Box *box, HsEntry *leaf) { return by_path(box, leaf, XCU_TABLE, 5, XCU_COLUMNS); }
int o9505_read_stm_xc(Box *box, HsEntry *leaf) { return by_path(box, leaf, STM_TABLE, 3, STM_COLUMNS); }
int o9505_read_b2g5_xc(Box *box, HsEntry *leaf)
{
    return by_path(box, leaf, B2G5_TABLE, 3, XCU_COLUMNS, o9505_b2g5_walk_rules);
}
int o9505_read_ptn10g_xc(Box *box, HsEntry *leaf) { return by_path(box, leaf, PTN10G_TABLE, 3, STM_COLUMNS); }
int o9505_read_ds1_view_xc(Box *box, HsEntry *leaf) { return by_path(box, leaf, DS1_VIEW_TABLE, 4, STM_COLUMNS); }
int o9505_read_e1_xc(Box *box, HsEntry *leaf) { return o9505_read_xc_by_port(box, leaf, E1_TABLE, PORT_COLUMNS); }
int o9505_read_t1_xc(Box *box, HsEntry *leaf) { return o9505_read_xc_by_port(box, leaf, T1_TABLE, PORT_COLUMNS); }
int o9505_read_eth_xc(Box *box, HsEntry *leaf)
{
    return o9505_read_xc_by_channel(box, leaf, ETH_TABLE, CHANNEL_COLUMNS);
}
int o9505_read_gesw8_xc(Box *box, HsEntry *leaf)
{
    return o9505_read_xc_by_channel(box, leaf, GESW8_TABLE, CHANNEL_COLUMNS);
}
int o9505_read_fom7_xc(Box *box, HsEntry *leaf)
{
    return o9505_read_xc_by_channel(box, leaf, FOM7_TABLE, CHANNEL_COLUMNS);
}
int o9505_read_e3_xc(Box *box, HsEntry *leaf)
{
    return o9505_read_xc_by_channel(box, leaf, E3_TABLE, CHANNEL_COLUMNS);
}
int o9505_read_t3_xc(Box *box, HsEntry *leaf)
{
    return o9505_read_xc_by_channel(box, leaf, T3_TABLE, CHANNEL_COLUMNS);
}

int o9505_LS_get_xc(Box *box, HsEntry *first_unread)
{
    int incomplete = 0;
    int rc = ds0_read_xc(&o9505_ds0_layout, box, first_unread, &incomplete);
    // An incomplete row was reported; the non-zero result lets the lists
    // latch it instead of reading and reporting again on every repaint.
    return rc != 0 ? SDH_XC_READ_FAILED : incomplete ? SDH_XC_READ_INCOMPLETE : SDH_XC_READ_OK;
}

int o9505_get_ls_optical_ports(Box *box, Card *card)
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

int o9505_build_port_entries(Box *box, Card *card)
{
    const CardType *row = card->card_type;
    const int last = o9505_get_ls_optical_ports(box, card);
    if ((row->port_only & 0xff) != 0) {
        for (int p = row->first_port; p <= last; p++) {
            HsEntry *e = NewHsEntry(card, nullptr);
            if (!e)
                return 1;
            set_hs_label(e, "Port-%02d", p);
            set_ds0_entry(e, card->unit, (uint8_t)p, (uint8_t)p);
        }
        return 0;
    }
    for (int p = row->first_port; p <= last; p++) {
        // The two-pair GSHDSL card has its lines on ports 1 and 3.
        if (row->code == GSHDSL_2 && p == 2)
            continue;
        HsEntry *port = NewHsEntry(card, nullptr);
        if (!port)
            return 1;
        set_hs_label(port, "Port-%02d", p);
        set_ds0_entry(port, card->unit, p == 0 ? EP_NO_PORT : (uint8_t)p, row->first_ts);
        if (add_timeslots(card, port, row->first_ts, row->last_ts) != 0)
            return 1;
    }
    return 0;
}

int o9505_get_ds0_view_mode(Box *box, uint8_t *mode)
{
    *mode = 0;
    int32_t value = 0;
    if (read_checked(box, &value, MAPPER_E1, MAPPER_E1_DS1_ONLY, 1, 3, 11, 0) != 0)
        return 1;
    *mode = (uint8_t)value;
    return 0;
}

int o9505_build_ds0_view_entries(Box *box, Card *card)
{
    uint8_t mode = 0;
    if (o9505_get_ds0_view_mode(box, &mode) != 0)
        return 1;
    if (mode == MAPPER_E1_DS1_ONLY) {
        // The mapper lays its E1s out in the DS1 view only: the DS0 view is
        // empty, and the cards after it (IB, OH) are still built.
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

int o9505_build_oh_entries(Box *box, Card *card)
{
    (void)box;
    free_hs_entries(card->entries);
    card->entries = nullptr;
    const CardType *row = card->card_type;
    for (int p = row->first_port; p <= row->last_port; p++) {
        const int pi = p - (int)row->first_port;
        HsEntry *node = NewHsEntry(card, nullptr);
        if (!node)
            return 1;
        set_hs_label(node, "%s", pi < 3 ? OH_PORT_NAMES[pi] : "");
        node->is_path = 0;
        for (int t = row->first_ts; t <= row->last_ts; t++) {
            const int ti = t - (int)row->first_ts;
            HsEntry *e = NewHsEntry(card, node);
            if (!e)
                return 1;
            set_hs_label(e, "%s", ti < 4 ? OH_CHANNEL_NAMES[ti] : "");
            e->is_path = 0;
            e->slot = card->unit;
            e->port = (uint8_t)p;
            e->channel = (uint8_t)t;
            e->sub = e->aug = e->au = 0xff;
            e->ds0_kind = CHANNEL_DATA;
            e->type = 0;
            for (int i = 0; i < ENDPOINT_ADDRESS_SIZE; i++)
                e->peer[i] = 0xff;
        }
    }
    return 0;
}
