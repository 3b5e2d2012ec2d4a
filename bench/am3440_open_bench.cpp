// Benchmark: the full open of the largest AM3440 profile against tarvo-sim
// (identification, controllers, card scan, every builder, every DS0
// cross-connect read), counting the requests and timing the program's own
// work against the bare net-snmp exchanges it makes, measured in the same run.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "bench/bench_support.h"
#include "backends/am3440/am3440.h"
#include "backends/families.h"
#include "core/box.h"
#include "core/clock.h"
#include "core/models.h"
#include "core/snmp_exchange.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"

namespace {

// Returns nonzero as soon as a stage fails, and later stages are then skipped. Once the box
// exists, every path reaches free_box, so repeated rounds start from a new box each time.
int open_device(const DeviceConfig *config)
{
    Box *box = AM_New_Box(nullptr, config);
    if (!box)
        return 1;
    const DeviceOps *ops = box->model->ops;
    // The short circuit keeps the card scan from running when the controllers could not be read.
    int failed = ops->get_controllers(box) || ops->rescan_cards(box);
    for (Card *c = box->cards; c && !failed; c = c->next)
        if (c->card_type->builder)
            failed = c->card_type->builder(box, c);
    // A failed reader does not stop the rest of its own card, because results are or-ed together;
    // the loop condition then ends the walk before the next card.
    for (Card *c = box->cards; c && !failed; c = c->next) {
        if (!c->card_type->xc_reader)
            continue;
        // Walks two levels: a top entry with children yields each child in turn, while a childless
        // one yields itself once and then ends the inner loop. Entries below the children are not
        // visited.
        for (HsEntry *top = c->entries; top; top = top->next)
            for (HsEntry *e = top->child ? top->child : top; e; e = top->child ? e->next : nullptr)
                if (!e->xc_read)
                    failed |= c->card_type->xc_reader(box, e);
    }
    free_box(box);
    return failed;
}

}  // namespace

int main(int argc, char **argv)
{
    // Must precede the startup call: net-snmp takes its MIB list from this variable when it
    // initialises, and an empty one loads no modules.
    setenv("MIBS", "", 1);
    tarvo_snmp_startup();
    bind_device_families();
    SimProcess sim;
    if (sim_start(&sim, "am3440-a")) {
        fprintf(stderr, "am3440_open_bench: the simulator did not start\n");
        return 1;
    }
    DeviceConfig config = test_v1_config(sim.host);

    set_snmp_exchange_hook(timed_exchange);
    if (open_device(&config)) {  // warm-up, and a check that the open works
        fprintf(stderr, "am3440_open_bench: the open failed\n");
        return 1;
    }
    const int rounds = bench_rounds(argc, argv, 20);
    // The hook also tallied the warm-up, so both totals restart here to cover the timed rounds
    // only.
    exchange_tally.requests = 0;
    exchange_tally.seconds = 0;
    ui_records_clear();
    BenchClock::time_point t0 = BenchClock::now();
    for (int i = 0; i < rounds; i++)
        open_device(&config);
    double total = std::chrono::duration<double>(BenchClock::now() - t0).count();
    set_snmp_exchange_hook(nullptr);

    long per_open = exchange_tally.requests / rounds;
    // Everything outside the library call counts as program work, including creating and freeing
    // the box. With total 1.05 s and exchanges 1.00 s this is 0.05 s, printed as 5.0 % of the
    // exchange time, not of the total.
    double program = total - exchange_tally.seconds;
    printf("AM3440-A full open (profile am3440-a), %d rounds\n", rounds);
    printf("  requests per open:          %ld\n", per_open);
    printf("  time per open:              %.2f ms\n", total * 1e3 / rounds);
    printf("  time per request:           %.1f us\n", total * 1e6 / (double)exchange_tally.requests);
    printf("  bare exchange per request:  %.1f us\n", exchange_tally.seconds * 1e6 / (double)exchange_tally.requests);
    printf("  program work per request:   %.1f us\n", program * 1e6 / (double)exchange_tally.requests);
    printf("  program over the exchanges: %.1f %% (goal <= 10 %%: %s)\n", program * 100.0 / exchange_tally.seconds,
           program <= exchange_tally.seconds * 0.10 ? "met" : "missed");
    sim_stop(&sim);
    return 0;
}
