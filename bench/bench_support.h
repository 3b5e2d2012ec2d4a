// What the open benchmarks share: the library's exchange, timed, so the
// part of a run that is net-snmp and the agent is measured in the same run
// as the whole.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include "bench/delay_proxy.h"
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
    int failed = ops->get_controllers(box);
    box_chain_reads_begin(box);  // as the open chain does
    failed = failed || ops->rescan_cards(box);
    for (Card *c = box->cards; c && !failed; c = c->next)
        if (c->card_type->builder)
            failed = c->card_type->builder(box, c);
    box_chain_reads_end(box);
    for (Card *c = box->cards; c && !failed; c = c->next)
        if (c->card_type->xc_reader)
            failed |= bench_read_leaves(box, c, c->entries, read_leaf);
    free_box(box);
    return failed;
}

// The rounds a benchmark runs: its own count, or the one given with
// --rounds N (the CI smoke run passes a small one).
inline int bench_rounds(int argc, char **argv, int rounds)
{
    for (int i = 1; i + 1 < argc; i++)
        if (!strcmp(argv[i], "--rounds") && atoi(argv[i + 1]) > 0)
            rounds = atoi(argv[i + 1]);
    return rounds;
}

// What one profile's open may cost on a network of 20 ms round trips.
struct BenchNetworkGoal {
    const char *profile;
    long requests;
    double seconds;
};

// The round trip of the network the open is timed on, and its one-way half.
const int BENCH_RTT_MS = 20;

inline bool bench_no_leaf(const Card *, const HsEntry *) { return false; }

// The open a user waits for (identification, controllers, card scan and
// every builder; endpoints are read later, as the views show them) through
// a relay adding BENCH_RTT_MS to each round trip: its requests and seconds.
// 0 or 1.
inline int bench_open_over_network(const SimProcess &sim, long *requests, double *seconds)
{
    DelayProxy proxy;
    if (delay_proxy_start(&proxy, sim.port, std::chrono::milliseconds(BENCH_RTT_MS / 2))) {
        delay_proxy_stop(&proxy);
        return 1;
    }
    DeviceConfig config = test_v1_config("127.0.0.1:" + std::to_string(proxy.port));
    exchange_tally.requests = 0;
    exchange_tally.seconds = 0;
    BenchClock::time_point t0 = BenchClock::now();
    const int failed = bench_open_device(&config, bench_no_leaf);
    *seconds = std::chrono::duration<double>(BenchClock::now() - t0).count();
    *requests = exchange_tally.requests;
    delay_proxy_stop(&proxy);
    return failed;
}

// The program of the per-profile open benchmarks: for each simulator
// profile a warm-up open, then `rounds` timed opens against the exchanges'
// time, and one open over a network of 20 ms round trips. 0 done, 1 a
// failed start or open. The goals (the program within a tenth of the
// exchanges' time; the network open's requests and seconds where given) are
// printed as met or missed, not turned into a failure: a loaded machine
// misses them without any fault.
inline int bench_open_profiles(const char *name, std::initializer_list<const char *> profiles,
                               BenchLeafFilter read_leaf, int rounds = 10,
                               std::initializer_list<BenchNetworkGoal> goals = {})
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
        exchange_tally.requests = 0;
        exchange_tally.seconds = 0;
        ui_records_clear();
        BenchClock::time_point t0 = BenchClock::now();
        for (int i = 0; i < rounds; i++)
            bench_open_device(&config, read_leaf);
        double total = std::chrono::duration<double>(BenchClock::now() - t0).count();
        double program = total - exchange_tally.seconds;
        printf("%s full open, %d rounds\n", profile, rounds);
        printf("  requests per open:          %ld\n", exchange_tally.requests / rounds);
        printf("  time per open:              %.2f ms\n", total * 1e3 / rounds);
        printf("  program over the exchanges: %.1f %% (goal <= 10 %%: %s)\n", program * 100.0 / exchange_tally.seconds,
               program <= exchange_tally.seconds * 0.10 ? "met" : "missed");
        long requests = 0;
        double seconds = 0;
        if (bench_open_over_network(sim, &requests, &seconds)) {
            fprintf(stderr, "%s: the open of %s over the delaying relay failed\n", name, profile);
            return 1;
        }
        set_snmp_exchange_hook(nullptr);
        printf("  open at %d ms round trip:   %ld requests, %.2f s", BENCH_RTT_MS, requests, seconds);
        for (const BenchNetworkGoal &g : goals)
            if (!strcmp(g.profile, profile))
                printf(" (goal <= %ld requests: %s, <= %.1f s: %s)", g.requests, requests <= g.requests ? "met" : "missed",
                       g.seconds, seconds <= g.seconds ? "met" : "missed");
        printf("\n");
        sim_stop(&sim);
    }
    return 0;
}
