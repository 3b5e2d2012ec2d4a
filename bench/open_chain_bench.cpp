// Benchmark: the device-open chain end to end, step by step as the main
// window posts it (identification, controllers, card scan, one builder per
// step), on the AM3440 profile with the most cards, against the bare
// net-snmp exchanges the chain makes, measured in the same run. Goal: the
// program adds at most 10 % to the exchanges.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "bench/bench_support.h"
#include "backends/families.h"
#include "core/box.h"
#include "core/card.h"
#include "core/snmp_access.h"
#include "core/snmp_exchange.h"
#include "shell/device_chain.h"
#include "shell/shell_state.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"

namespace {
DeviceConfig config;
Box *open_box(void *) { return AM_New_Box(nullptr, &config); }
void no_box(void *, Box *) {}
void no_view(void *) {}
void no_flag(void *, int) {}
const ChainWorld world = {nullptr, open_box, no_box, no_view, no_box, no_box, no_box,
                          no_box,  no_box,   no_box, no_box,  no_flag};

// Runs one open chain to its end; the number of cards with a tree.
int run_open_chain()
{
    DeviceChain chain = {};
    Box *box = nullptr;
    std::deque<ChainPost> queue = {chain_start(&chain, &world, CHAIN_OPEN)};
    while (!queue.empty()) {
        ChainPost p = queue.front();
        queue.pop_front();
        if (p.message != MSG_OPEN_DEVICE)
            break;
        ChainPost next = chain_step(&chain, &world, &box, p.message, p.wparam, p.lparam);
        if (next.message)
            queue.push_back(next);
    }
    int built = 0;
    for (Card *c = box ? box->cards : nullptr; c; c = c->next)
        built += c->entries != nullptr;
    free_box(box);
    return built;
}
}

int main(int argc, char **argv)
{
    setenv("MIBS", "", 1);
    tarvo_snmp_startup();
    bind_device_families();
    SimProcess sim;
    if (sim_start(&sim, "am3440-cards")) {
        fprintf(stderr, "open_chain_bench: the simulator did not start\n");
        return 1;
    }
    config = test_v1_config(sim.host);
    set_snmp_exchange_hook(timed_exchange);
    int built = run_open_chain();  // warm-up, and a check that the chain opens the device
    if (built == 0) {
        fprintf(stderr, "open_chain_bench: the chain built no card\n%s", ui_messages().c_str());
        return 1;
    }
    const int rounds = bench_rounds(argc, argv, 20);
    exchange_tally.requests = 0;
    exchange_tally.seconds = 0;
    BenchClock::time_point t0 = BenchClock::now();
    for (int i = 0; i < rounds; i++)
        run_open_chain();
    double total = std::chrono::duration<double>(BenchClock::now() - t0).count();
    set_snmp_exchange_hook(nullptr);
    double program = total - exchange_tally.seconds;
    printf("AM3440 open chain (profile am3440-cards, %d cards built), %d rounds\n", built, rounds);
    printf("  requests per open:          %ld\n", exchange_tally.requests / rounds);
    printf("  time per open:              %.2f ms\n", total * 1e3 / rounds);
    printf("  bare exchanges per open:    %.2f ms\n", exchange_tally.seconds * 1e3 / rounds);
    // A missed goal is printed, not a failure: a loaded machine misses it without any fault.
    printf("  program over the exchanges: %.1f %% (goal <= 10 %%: %s)\n", program * 100.0 / exchange_tally.seconds,
           program <= exchange_tally.seconds * 0.10 ? "met" : "missed");
    sim_stop(&sim);
    return 0;
}
