// Benchmark: the simulator's cross-connect table, read whole. The fully
// mapped profile am3440-mapped (1,984 DS0 rows) is opened and every endpoint
// read through its card type's reader, one GETNEXT per endpoint as the
// views read them; the time is the bare exchanges' (net-snmp and the agent),
// the baseline every open benchmark measures the program against, so a
// table the simulator scans per request shows here as a quadratic read.
//   sim_table_bench [--rounds N] [--baseline-sim PATH] [PROFILE ...]
// With --baseline-sim the same reads are made, round by round in turn,
// against a second simulator binary (an older build), and the ratio of the
// two is printed. Fails only on a wrong result: an open that fails, or a
// read that finds another number of mapped endpoints than the profile holds.
#include <string.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/card.h"
#include "shell/path_list.h"

namespace {

bool unread_endpoint(const Card *, const HsEntry *e) { return !e->xc_read && !e->inner_node; }

int count_mapped(const HsEntry *e)
{
    int n = 0;
    for (; e; e = e->next)
        n += e->child ? count_mapped(e->child) : endpoint_mapped(e);
    return n;
}

// What one open read: its requests, bare exchange seconds and the mapped
// endpoints it found.
struct TableRead {
    long requests;
    double seconds;
    int mapped;
};

// One open with every endpoint read. 0 or 1.
int read_table(const SimProcess &sim, TableRead *out)
{
    DeviceConfig config = test_v1_config(sim.host);
    exchange_tally.requests = 0;
    exchange_tally.seconds = 0;
    Box *box = AM_New_Box(nullptr, &config);
    if (!box)
        return 1;
    int failed = box->model->ops->get_controllers(box) || box->model->ops->rescan_cards(box);
    for (Card *c = box->cards; c && !failed; c = c->next)
        if (c->card_type->builder)
            failed = c->card_type->builder(box, c);
    out->mapped = 0;
    for (Card *c = box->cards; c && !failed; c = c->next)
        if (c->card_type->xc_reader) {
            failed |= bench_read_leaves(box, c, c->entries, unread_endpoint);
            out->mapped += count_mapped(c->entries);
        }
    free_box(box);
    out->requests = exchange_tally.requests;
    out->seconds = exchange_tally.seconds;
    return failed;
}

struct Simulator {
    const char *label;
    std::string binary;  // empty: the build's own
    TableRead total;
};

int start(const Simulator &s, const std::string &profile, SimProcess *sim)
{
    if (s.binary.empty())
        unsetenv("TARVO_SIM");
    else
        setenv("TARVO_SIM", s.binary.c_str(), 1);
    // A path, so that another build's binary serves this tree's profile.
    return sim_start(sim, sim_profile_dir() + "/" + profile);
}

}  // namespace

int main(int argc, char **argv)
{
    const int rounds = bench_rounds(argc, argv, 3);
    std::vector<Simulator> sims = {{"this build", "", {}}};
    std::vector<std::string> profiles;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--rounds") && i + 1 < argc)
            i++;
        else if (!strcmp(argv[i], "--baseline-sim") && i + 1 < argc)
            sims.push_back({"baseline", argv[++i], {}});
        else
            profiles.push_back(argv[i]);
    }
    if (profiles.empty())
        profiles.push_back("am3440-mapped");
    setenv("MIBS", "", 1);
    tarvo_snmp_startup();
    bind_device_families();
    set_snmp_exchange_hook(timed_exchange);
    for (const std::string &profile : profiles) {
        int expected = -1;
        for (Simulator &s : sims)
            s.total = {0, 0, 0};
        for (int r = 0; r < rounds; r++)
            for (Simulator &s : sims) {
                SimProcess sim;
                if (start(s, profile, &sim)) {
                    fprintf(stderr, "sim_table_bench: the %s simulator did not start\n", s.label);
                    return 1;
                }
                TableRead read;
                if (read_table(sim, &read)) {
                    fprintf(stderr, "sim_table_bench: reading %s from the %s simulator failed\n%s", profile.c_str(),
                            s.label, ui_messages().c_str());
                    return 1;
                }
                sim_stop(&sim);
                if (expected < 0)
                    expected = read.mapped;
                if (read.mapped != expected || (profile == "am3440-mapped" && read.mapped != 1984)) {
                    fprintf(stderr, "sim_table_bench: %s from the %s simulator: %d mapped endpoints, expected %d\n",
                            profile.c_str(), s.label, read.mapped, profile == "am3440-mapped" ? 1984 : expected);
                    return 1;
                }
                s.total.requests += read.requests;
                s.total.seconds += read.seconds;
                s.total.mapped = read.mapped;
            }
        printf("%s, every endpoint read (%d mapped), %d rounds\n", profile.c_str(), expected, rounds);
        for (const Simulator &s : sims)
            printf("  %-10s %ld requests, bare exchanges %.3f s per open, %.1f us per request\n", s.label,
                   s.total.requests / rounds, s.total.seconds / rounds,
                   s.total.seconds * 1e6 / (double)s.total.requests);
        if (sims.size() > 1)
            printf("  baseline / this build: %.1fx\n", sims[1].total.seconds / sims[0].total.seconds);
    }
    set_snmp_exchange_hook(nullptr);
    return 0;
}
