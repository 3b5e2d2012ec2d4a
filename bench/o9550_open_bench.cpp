// Benchmark: the full open of each O9550R profile against tarvo-sim
// (identification, Get Controllers, the card scan, every builder with the
// mapper's frame reads and the CC4A granularity probes, every endpoint read
// through its card type's reader), timing the program's own work against the
// bare net-snmp exchanges it makes, measured in the same run, and counting
// the requests and the time of one open over 20 ms round trips.
#include "bench/bench_support.h"

namespace {

bool unread_endpoint(const Card *, const HsEntry *e) { return !e->xc_read && !e->inner_node; }

}  // namespace

int main(int argc, char **argv)
{
    return bench_open_profiles("o9550_open_bench", {"o9550r", "o9550r-c", "o9550r-d"}, unread_endpoint,
                               bench_rounds(argc, argv, 10), {{"o9550r", 40, 1.0}, {"o9550r-c", 45, 1.1}});
}
