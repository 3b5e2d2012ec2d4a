// The R9500I-VOD's cross-connect readers and the views around them: the
// twelve path readers over the shared walker with the family's rules
// (noSuchName settles every later sibling, genErr at the end of the b2g5
// table, the parse stops at another OID length, its own peer types), the
// DS0 reader, the data-port builder, the mapper-mode read with the DS0_View
// builder, and the OH pseudo card of the overhead bytes.
#include "backends/o9505/o9505.h"

#include "cards/card_framework.h"
#include "cards/data_port_cards.h"
#include "core/box.h"
#include "core/models.h"
#include "core/snmp_access.h"

namespace {
const unsigned OCU_DP = 117;
const unsigned LS_OPTICAL = 138;
const unsigned GSHDSL_2 = 131;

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
    return sdh_read_ds0_xc(&o9505_ds0_layout, box, first_unread);
}

int o9505_get_ls_optical_ports(Box *box, Card *card) { return ds0_ls_optical_ports(box, card, LS_OPTICAL); }

int o9505_build_port_entries(Box *box, Card *card)
{
    // The two-pair GSHDSL card has its lines on ports 1 and 3.
    static const Ds0PortRules rules = {GSHDSL_2, 2, OCU_DP, ocudp_port_popup, LS_OPTICAL, ls_optical_port_popup};
    return ds0_build_port_entries(&rules, card, o9505_get_ls_optical_ports(box, card));
}

int o9505_get_ds0_view_mode(Box *box, uint8_t *mode) { return ds0_get_view_mode(box, 3, mode); }

// In mode 3 the DS0 view stays empty and the cards after it (IB, OH) are
// still built.
int o9505_build_ds0_view_entries(Box *box, Card *card) { return ds0_build_view_entries(box, card, 3); }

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
