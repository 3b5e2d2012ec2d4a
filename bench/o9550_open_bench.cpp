// Benchmark: the full open of each O9550R profile against tarvo-sim
// (identification, Get Controllers, the card scan, every builder with the
// mapper's frame reads and the CC4A granularity probes, every endpoint read
// through its card type's reader), timing the program's own work against the
// bare net-snmp exchanges it makes, measured in the same run.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/bench_support.h"
#include "backends/families.h"
#include "core/box.h"
#include "core/models.h"
#include "core/snmp_exchange.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"

namespace {

int read_leaves(Box *box, Card *card, HsEntry *e)
{
    int failed = 0;
    for (; e; e = e->next) {
        if (e->child)
            failed |= read_leaves(box, card, e->child);
        else if (!e->xc_read && !e->inner_node)
            failed |= card->card_type->xc_reader(box, e);
    }
    return failed;
}

int open_device(const DeviceConfig *config)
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
            failed |= read_leaves(box, c, c->entries);
    free_box(box);
    return failed;
}

}  // namespace

int main()
{
    setenv("MIBS", "", 1);
    tarvo_snmp_startup();
    bind_device_families();
    int worst = 0;
    for (const char *profile : {"o9550r", "o9550r-c", "o9550r-d"}) {
        SimProcess sim;
        if (sim_start(&sim, profile)) {
            fprintf(stderr, "o9550_open_bench: the simulator did not start\n");
            return 1;
        }
        DeviceConfig config = test_v1_config(sim.host);
        set_snmp_exchange_hook(timed_exchange);
        if (open_device(&config)) {
            fprintf(stderr, "o9550_open_bench: the open of %s failed\n", profile);
            return 1;
        }
        const int rounds = 10;
        exchange_tally.requests = 0;
        exchange_tally.seconds = 0;
        ui_records_clear();
        BenchClock::time_point t0 = BenchClock::now();
        for (int i = 0; i < rounds; i++)
            open_device(&config);
        double total = std::chrono::duration<double>(BenchClock::now() - t0).count();
        set_snmp_exchange_hook(nullptr);
        double program = total - exchange_tally.seconds;
        printf("%s full open, %d rounds\n", profile, rounds);
        printf("  requests per open:          %ld\n", exchange_tally.requests / rounds);
        printf("  time per open:              %.2f ms\n", total * 1e3 / rounds);
        printf("  program over the exchanges: %.1f %%\n", program * 100.0 / exchange_tally.seconds);
        if (program > exchange_tally.seconds * 0.10)
            worst = 2;
        sim_stop(&sim);
    }
    return worst;
}
