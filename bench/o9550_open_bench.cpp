// Benchmark: the full open of each O9550R profile against tarvo-sim
// (identification, Get Controllers, the card scan, every builder with the
// mapper's frame reads and the CC4A granularity probes, every endpoint read
// through its card type's reader), timing the program's own work against the
// bare net-snmp exchanges it makes, measured in the same run.
#include "bench/bench_support.h"

namespace {

bool unread_endpoint(const Card *, const HsEntry *e) { return !e->xc_read && !e->inner_node; }

}  // namespace

int main() { return bench_open_profiles("o9550_open_bench", {"o9550r", "o9550r-c", "o9550r-d"}, unread_endpoint); }
