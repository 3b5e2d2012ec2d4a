// The named entry points every SDH family of this library has of its own
// (DeviceOps fillers, card-type builders and readers, sub-builders, walkers,
// probes and setters), each a thin call of the shared algorithm with the
// family's description. A family declares them in its header and defines
// them with SDH_FAMILY_ENTRY_POINTS(prefix, description) in one .cpp, so
// the families hold no copies of one another.
#pragma once

#include "backends/sdh/sdh.h"
#include "core/box.h"

// Stamps out one family's set of functions by pasting the prefix P before each name and passing
// the address of F to the shared algorithm. F must name an object, not a pointer, because the
// bodies use both &F and F.peer_type_16. The functions are ordinary external definitions, so a
// second expansion with the same prefix would clash at link time, and each signature must match
// SDH_FAMILY_DECLARATIONS. The prtd and msp builders differ from the plain ones only in passing 1
// as protected_row. In the granularity wrappers 1 selects the xcu kind and 0 b155; the setters
// return 1 for a null box.
#define SDH_FAMILY_ENTRY_POINTS(P, F)                                                                               \
    int P##_rescan_cards(Box *box) { return sdh_rescan_cards(&F, box); }                                           \
    int P##_get_controllers(Box *box) { return sdh_get_controllers(&F, box); }                                     \
    int P##_clear_map(Box *box, int map) { return sdh_clear_map(&F, box, map); }                                   \
    int P##_set_map_entries(Box *box, HsEntry *dst, HsEntry *src, CrossConnectType direction, uint8_t count)       \
    {                                                                                                               \
        return sdh_set_map_entries(&F, box, dst, src, direction, count);                                          \
    }                                                                                                               \
    int P##_clear_map_entries(Box *box, HsEntry *first, uint8_t count)                                             \
    {                                                                                                               \
        return sdh_clear_map_entries(&F, box, first, count);                                                      \
    }                                                                                                               \
    int P##_set_sncp_map_entries(Box *box, HsEntry *dst, HsEntry *src, HsEntry *src2, uint8_t count)               \
    {                                                                                                               \
        return sdh_set_sncp_map_entries(&F, box, dst, src, src2, count);                                          \
    }                                                                                                               \
    int P##_activate_map(Box *box) { return sdh_activate_map(&F, box); }                                           \
    const char *P##_poll_file_transfer(Box *box, int *state, int *percent)                                         \
    {                                                                                                               \
        return sdh_poll_file_transfer(&F, box, state, percent);                                                   \
    }                                                                                                               \
    int P##_get_card_hardware_info(Box *box, uint8_t slot, char *buffer, int capacity)                             \
    {                                                                                                               \
        return sdh_get_card_hardware_info(&F, box, slot, buffer, capacity);                                       \
    }                                                                                                               \
    int P##_get_sync_status(Box *box, const char **text) { return sdh_get_sync_status(&F, box, text); }            \
    int P##_get_card_state(Box *box, uint8_t slot, const char **text)                                              \
    {                                                                                                               \
        return sdh_get_card_state(&F, box, slot, text);                                                           \
    }                                                                                                               \
    int P##_read_xcu_xc(Box *box, HsEntry *e) { return sdh_read_xc(&F, SDH_XC_XCU, box, e); }                      \
    int P##_read_stm_xc(Box *box, HsEntry *e) { return sdh_read_xc(&F, SDH_XC_STM, box, e); }                      \
    int P##_read_e1_xc(Box *box, HsEntry *e) { return sdh_read_xc(&F, SDH_XC_E1, box, e); }                        \
    int P##_read_t1_xc(Box *box, HsEntry *e) { return sdh_read_xc(&F, SDH_XC_T1, box, e); }                        \
    int P##_read_eth_xc(Box *box, HsEntry *e) { return sdh_read_xc(&F, SDH_XC_ETH, box, e); }                      \
    int P##_read_e3_xc(Box *box, HsEntry *e) { return sdh_read_xc(&F, SDH_XC_E3, box, e); }                        \
    int P##_read_t3_xc(Box *box, HsEntry *e) { return sdh_read_xc(&F, SDH_XC_T3, box, e); }                        \
    int P##_read_fom7_xc(Box *box, HsEntry *e) { return sdh_read_xc(&F, SDH_XC_FOM7, box, e); }                    \
    int P##_read_xc_by_channel(Box *box, HsEntry *e, const unsigned long *prefix, const uint8_t *columns)          \
    {                                                                                                               \
        return sdh_read_xc_walk(box, e, prefix, 3, columns, SDH_WALK_BY_CHANNEL, F.peer_type_16);                  \
    }                                                                                                               \
    int P##_read_xc_by_port(Box *box, HsEntry *e, const unsigned long *prefix, const uint8_t *columns)             \
    {                                                                                                               \
        return sdh_read_xc_walk(box, e, prefix, 3, columns, SDH_WALK_BY_PORT, F.peer_type_16);                     \
    }                                                                                                               \
    int P##_read_xc_by_path(Box *box, HsEntry *e, const unsigned long *prefix, int prefix_len,                    \
                            const uint8_t *columns)                                                                \
    {                                                                                                               \
        return sdh_read_xc_walk(box, e, prefix, prefix_len, columns, SDH_WALK_BY_PATH, F.peer_type_16,            \
                                F.walk_port_always);            \
    }                                                                                                               \
    int P##_get_xc_parse(Box *box, HsEntry *e, const variable_list *answer, int expected_len, int column_pos,     \
                         const uint8_t *columns)                                                                   \
    {                                                                                                               \
        return sdh_xc_parse(box, e, answer, expected_len, column_pos, columns, F.peer_type_16, nullptr);           \
    }                                                                                                               \
    int P##_build_e1_entries(Box *box, Card *c) { return sdh_build_card(&F, SDH_CARD_E1, 0, box, c); }             \
    int P##_build_e1_prtd_entries(Box *box, Card *c) { return sdh_build_card(&F, SDH_CARD_E1, 1, box, c); }        \
    int P##_build_t1_entries(Box *box, Card *c) { return sdh_build_card(&F, SDH_CARD_T1, 0, box, c); }             \
    int P##_build_t1_prtd_entries(Box *box, Card *c) { return sdh_build_card(&F, SDH_CARD_T1, 1, box, c); }        \
    int P##_build_e3_entries(Box *box, Card *c) { return sdh_build_card(&F, SDH_CARD_E3, 0, box, c); }             \
    int P##_build_e3_prtd_entries(Box *box, Card *c) { return sdh_build_card(&F, SDH_CARD_E3, 1, box, c); }        \
    int P##_build_t3_entries(Box *box, Card *c) { return sdh_build_card(&F, SDH_CARD_T3, 0, box, c); }             \
    int P##_build_t3_prtd_entries(Box *box, Card *c) { return sdh_build_card(&F, SDH_CARD_T3, 1, box, c); }        \
    int P##_build_t3m13_entries(Box *box, Card *c) { return sdh_build_card(&F, SDH_CARD_T3M13, 0, box, c); }       \
    int P##_build_t3m13_prtd_entries(Box *box, Card *c) { return sdh_build_card(&F, SDH_CARD_T3M13, 1, box, c); }  \
    int P##_build_stm_entries(Box *box, Card *c) { return sdh_build_card(&F, SDH_CARD_STM, 0, box, c); }           \
    int P##_build_stm_msp_entries(Box *box, Card *c) { return sdh_build_card(&F, SDH_CARD_STM, 1, box, c); }       \
    int P##_build_fom7_entries(Box *box, Card *c) { return sdh_build_card(&F, SDH_CARD_FOM7, 0, box, c); }         \
    int P##_build_fom7_prtd_entries(Box *box, Card *c) { return sdh_build_card(&F, SDH_CARD_FOM7, 1, box, c); }    \
    int P##_build_xcu_entries(Box *box, Card *c) { return sdh_build_card(&F, SDH_CARD_XCU, 0, box, c); }           \
    int P##_build_t3_port_entries(Box *box, HsEntry *port) { return sdh_build_t3_port_entries(&F, box, port); }    \
    int P##_build_xcu_aug_entries(Box *box, Card *c, HsEntry *aug, uint8_t lo1, uint8_t lo2, uint8_t lo3)          \
    {                                                                                                               \
        const uint8_t lo[3] = {lo1, lo2, lo3};                                                                      \
        return sdh_build_aug_entries(&F, 1, box, c, aug, lo);                                                      \
    }                                                                                                               \
    int P##_build_b155_aug_entries(Box *box, Card *c, HsEntry *aug, uint8_t lo1, uint8_t lo2, uint8_t lo3)         \
    {                                                                                                               \
        const uint8_t lo[3] = {lo1, lo2, lo3};                                                                      \
        return sdh_build_aug_entries(&F, 0, box, c, aug, lo);                                                      \
    }                                                                                                               \
    int P##_probe_xcu_granularity(Box *box, uint8_t slot, uint8_t port, uint8_t aug, uint8_t *ho, uint8_t *lo1,   \
                                  uint8_t *lo2, uint8_t *lo3)                                                      \
    {                                                                                                               \
        uint8_t lo[3];                                                                                              \
        int rc = sdh_probe_granularity_on(&F, box, 1, slot, port, aug, ho, lo);                                       \
        *lo1 = lo[0], *lo2 = lo[1], *lo3 = lo[2];                                                                   \
        return rc;                                                                                                  \
    }                                                                                                               \
    int P##_probe_b155_granularity(Box *box, uint8_t slot, uint8_t port, uint8_t aug, uint8_t *ho, uint8_t *lo1,  \
                                   uint8_t *lo2, uint8_t *lo3)                                                     \
    {                                                                                                               \
        uint8_t lo[3];                                                                                              \
        int rc = sdh_probe_granularity(box, 0, slot, port, aug, ho, lo);                                           \
        *lo1 = lo[0], *lo2 = lo[1], *lo3 = lo[2];                                                                   \
        return rc;                                                                                                  \
    }                                                                                                               \
    int P##_set_xcu_granularity(Box *box, HsEntry *aug, uint8_t ho, uint8_t lo1, uint8_t lo2, uint8_t lo3)         \
    {                                                                                                               \
        return box ? sdh_set_granularity(&F, box, 1, aug, ho, lo1, lo2, lo3) : 1;                                  \
    }                                                                                                               \
    int P##_set_b155_granularity(Box *box, HsEntry *aug, uint8_t ho, uint8_t lo1, uint8_t lo2, uint8_t lo3)        \
    {                                                                                                               \
        return box ? sdh_set_granularity(&F, box, 0, aug, ho, lo1, lo2, lo3) : 1;                                  \
    }

// The matching declarations, for the family's header.
#define SDH_FAMILY_DECLARATIONS(P)                                                                                  \
    int P##_rescan_cards(Box *box);                                                                                 \
    int P##_get_controllers(Box *box);                                                                              \
    int P##_clear_map(Box *box, int map);                                                                           \
    int P##_set_map_entries(Box *box, HsEntry *dst, HsEntry *src, CrossConnectType direction, uint8_t count);      \
    int P##_clear_map_entries(Box *box, HsEntry *first, uint8_t count);                                             \
    int P##_set_sncp_map_entries(Box *box, HsEntry *dst, HsEntry *src, HsEntry *src2, uint8_t count);              \
    int P##_activate_map(Box *box);                                                                                 \
    const char *P##_poll_file_transfer(Box *box, int *state, int *percent);                                         \
    int P##_get_card_hardware_info(Box *box, uint8_t slot, char *buffer, int capacity);                             \
    int P##_get_sync_status(Box *box, const char **text);                                                           \
    int P##_get_card_state(Box *box, uint8_t slot, const char **text);                                              \
    int P##_read_xcu_xc(Box *box, HsEntry *e);                                                                      \
    int P##_read_stm_xc(Box *box, HsEntry *e);                                                                      \
    int P##_read_e1_xc(Box *box, HsEntry *e);                                                                       \
    int P##_read_t1_xc(Box *box, HsEntry *e);                                                                       \
    int P##_read_eth_xc(Box *box, HsEntry *e);                                                                      \
    int P##_read_e3_xc(Box *box, HsEntry *e);                                                                       \
    int P##_read_t3_xc(Box *box, HsEntry *e);                                                                       \
    int P##_read_fom7_xc(Box *box, HsEntry *e);                                                                     \
    int P##_read_xc_by_channel(Box *box, HsEntry *e, const unsigned long *prefix, const uint8_t *columns);         \
    int P##_read_xc_by_port(Box *box, HsEntry *e, const unsigned long *prefix, const uint8_t *columns);            \
    int P##_read_xc_by_path(Box *box, HsEntry *e, const unsigned long *prefix, int prefix_len,                     \
                            const uint8_t *columns);                                                               \
    int P##_get_xc_parse(Box *box, HsEntry *e, const variable_list *answer, int expected_len, int column_pos,      \
                         const uint8_t *columns);                                                                  \
    int P##_build_e1_entries(Box *box, Card *c);                                                                    \
    int P##_build_e1_prtd_entries(Box *box, Card *c);                                                               \
    int P##_build_t1_entries(Box *box, Card *c);                                                                    \
    int P##_build_t1_prtd_entries(Box *box, Card *c);                                                               \
    int P##_build_e3_entries(Box *box, Card *c);                                                                    \
    int P##_build_e3_prtd_entries(Box *box, Card *c);                                                               \
    int P##_build_t3_entries(Box *box, Card *c);                                                                    \
    int P##_build_t3_prtd_entries(Box *box, Card *c);                                                               \
    int P##_build_t3m13_entries(Box *box, Card *c);                                                                 \
    int P##_build_t3m13_prtd_entries(Box *box, Card *c);                                                            \
    int P##_build_stm_entries(Box *box, Card *c);                                                                   \
    int P##_build_stm_msp_entries(Box *box, Card *c);                                                               \
    int P##_build_fom7_entries(Box *box, Card *c);                                                                  \
    int P##_build_fom7_prtd_entries(Box *box, Card *c);                                                             \
    int P##_build_xcu_entries(Box *box, Card *c);                                                                   \
    int P##_build_t3_port_entries(Box *box, HsEntry *port);                                                         \
    int P##_build_xcu_aug_entries(Box *box, Card *c, HsEntry *aug, uint8_t lo1, uint8_t lo2, uint8_t lo3);          \
    int P##_build_b155_aug_entries(Box *box, Card *c, HsEntry *aug, uint8_t lo1, uint8_t lo2, uint8_t lo3);         \
    int P##_probe_xcu_granularity(Box *box, uint8_t slot, uint8_t port, uint8_t aug, uint8_t *ho, uint8_t *lo1,    \
                                  uint8_t *lo2, uint8_t *lo3);                                                     \
    int P##_probe_b155_granularity(Box *box, uint8_t slot, uint8_t port, uint8_t aug, uint8_t *ho, uint8_t *lo1,   \
                                   uint8_t *lo2, uint8_t *lo3);                                                    \
    int P##_set_xcu_granularity(Box *box, HsEntry *aug, uint8_t ho, uint8_t lo1, uint8_t lo2, uint8_t lo3);        \
    int P##_set_b155_granularity(Box *box, HsEntry *aug, uint8_t ho, uint8_t lo1, uint8_t lo2, uint8_t lo3);
