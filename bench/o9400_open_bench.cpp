// Benchmark: the full open of each SDH profile against tarvo-sim
// (identification, controllers, card scan, every builder with its
// granularity probes, every cross-connect read), timing the program's own
// work against the bare net-snmp exchanges it makes, measured in the same run.
#include "bench/bench_support.h"

#include "backends/o9400x/o9400x.h"
#include "backends/o9500/o9500.h"
#include "backends/o9505/o9505.h"

namespace {

// Path leaves, and the DS0 endpoints of the O9500R's and R9500I-VOD's I/O cards and views.
bool unread_endpoint(const Card *card, const HsEntry *e)
{
    return (e->is_path || card->card_type->xc_reader == o9500_LS_get_xc ||
            card->card_type->xc_reader == o9505_LS_get_xc) &&
           !e->xc_read;
}

}  // namespace

int main(int argc, char **argv)
{
    return bench_open_profiles("o9400_open_bench",
                               {"o9400r", "z9400e-vir16", "d9400u-zoz", "o9500r", "r9500i-vod", "r9500i-vod-v271",
                                "r9500i-vod-v241"},
                               unread_endpoint, bench_rounds(argc, argv, 10));
}
