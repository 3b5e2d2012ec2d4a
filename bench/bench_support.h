// What the open benchmarks share: the library's exchange, timed, so the
// part of a run that is net-snmp and the agent is measured in the same run
// as the whole.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include "backends/families.h"
#include "core/box.h"
#include "core/models.h"
#include "core/snmp_exchange.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"

typedef std::chrono::steady_clock BenchClock;

struct ExchangeTally {
    long requests;
    double seconds;
};
inline ExchangeTally exchange_tally = {0, 0};

inline int timed_exchange(void *session, netsnmp_pdu *request, netsnmp_pdu **response)
{
    BenchClock::time_point t0 = BenchClock::now();
    *response = nullptr;
    int status = snmp_synch_response((netsnmp_session *)session, request, response);
    exchange_tally.seconds += std::chrono::duration<double>(BenchClock::now() - t0).count();
    exchange_tally.requests++;
    return status;
}

// Which leaves of a card the full open reads through the card type's reader.
typedef bool (*BenchLeafFilter)(const Card *card, const HsEntry *e);

inline int bench_read_leaves(Box *box, Card *card, HsEntry *e, BenchLeafFilter read_leaf)
{
    int failed = 0;
    for (; e; e = e->next) {
        if (e->child)
            failed |= bench_read_leaves(box, card, e->child, read_leaf);
        else if (read_leaf(card, e))
            failed |= card->card_type->xc_reader(box, e);
    }
    return failed;
}

// One full open: the box, controllers, card scan, every builder, then every
// chosen leaf's cross-connect read.
inline int bench_open_device(const DeviceConfig *config, BenchLeafFilter read_leaf)
{
    Box *box = AM_New_Box(nullptr, config);
    if (!box)
        return 1;
    const DeviceOps *ops = box->model->ops;
    int failed = ops->get_controllers(box) || ops->rescan_cards(box);
    for (Card *c = box->cards; c && !failed; c = c->next)
        if (c->card_type->builder)
            failed = c->card_type->builder(box, c);
    for (Card *c = box->cards; c && !failed; c = c->next)
        if (c->card_type->xc_reader)
            failed |= bench_read_leaves(box, c, c->entries, read_leaf);
    free_box(box);
    return failed;
}

// The program of the per-profile open benchmarks: for each simulator
// profile a warm-up open, then ten timed opens against the exchanges' time.
// 0 done, 1 a failed start or open. The goal (the program within a tenth of
// the exchanges' time) is printed as met or missed, not turned into a
// failure: a loaded machine misses it without any fault.
inline int bench_open_profiles(const char *name, std::initializer_list<const char *> profiles,
                               BenchLeafFilter read_leaf)
{
    setenv("MIBS", "", 1);
    tarvo_snmp_startup();
    bind_device_families();
    for (const char *profile : profiles) {
        SimProcess sim;
        if (sim_start(&sim, profile)) {
            fprintf(stderr, "%s: the simulator did not start\n", name);
            return 1;
        }
        DeviceConfig config = test_v1_config(sim.host);
        set_snmp_exchange_hook(timed_exchange);
        if (bench_open_device(&config, read_leaf)) {
            fprintf(stderr, "%s: the open of %s failed\n", name, profile);
            return 1;
        }
        const int rounds = 10;
        exchange_tally.requests = 0;
        exchange_tally.seconds = 0;
        ui_records_clear();
        BenchClock::time_point t0 = BenchClock::now();
        for (int i = 0; i < rounds; i++)
            bench_open_device(&config, read_leaf);
        double total = std::chrono::duration<double>(BenchClock::now() - t0).count();
        set_snmp_exchange_hook(nullptr);
        double program = total - exchange_tally.seconds;
        printf("%s full open, %d rounds\n", profile, rounds);
        printf("  requests per open:          %ld\n", exchange_tally.requests / rounds);
        printf("  time per open:              %.2f ms\n", total * 1e3 / rounds);
        printf("  program over the exchanges: %.1f %% (goal <= 10 %%: %s)\n", program * 100.0 / exchange_tally.seconds,
               program <= exchange_tally.seconds * 0.10 ? "met" : "missed");
        sim_stop(&sim);
    }
    return 0;
}
