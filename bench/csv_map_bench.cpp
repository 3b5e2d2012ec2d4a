// Benchmark: export and import of a fully mapped map: twelve E1 cards of
// 64 ports (eight as on the largest AM3440 with --ports 8), 31 timeslots
// each, every timeslot mapped two-way to its twin on the neighbouring card. The device
// side is a no-op reader and recording operations, so only the program's
// own work is timed; the baseline writes the same rows with a bare fprintf
// loop and parses them with strtok, in the same run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_support.h"
#include "core/box.h"
#include "core/card.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "shell/csv_map.h"
#include "tests/support/ui_recorder.h"

void update_store_activate_menu() {}

namespace {

typedef std::chrono::steady_clock Clock;
double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Raised by both recording operations and zeroed before each import, so a nonzero value afterwards
// means that this import tried to write to the device.
long requests;
int set_raw(Box *, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, ChannelType, uint8_t, int)
{
    ++requests;
    return 0;
}
int clear_raw(Box *, uint8_t, uint8_t, uint8_t, uint8_t)
{
    ++requests;
    return 0;
}
int reader(Box *, HsEntry *e)
{
    e->xc_read = 1;
    return 0;
}

DeviceModel model;
DeviceOps ops;
CardType type;
enum { CARDS = 12, SLOTS = 31 };
int PORTS = 64;  // 23,808 rows

Box *mapped_box()
{
    // A copy, so that replacing ops below leaves the looked-up model entry as it was. The copy,
    // ops and type have static storage and must not be freed with the box.
    model = *find_device_model(3448);
    ops.set_map_entry_raw = set_raw;
    ops.clear_map_entry_raw = clear_raw;
    model.ops = &ops;
    type.name = "Tri-E1";
    type.xc_reader = reader;
    Box *box = (Box *)calloc(1, sizeof(Box));
    box->model = &model;
    box->displayed_map = 1;
    for (int k = 0; k < CARDS; ++k) {
        // Flipping the lowest bit pairs the cards: k = 0 gives slot 5 with twin 6, and k = 1 gives
        // slot 6 with twin 5. CARDS must stay even, or the last card would name a twin that was
        // never made.
        int slot = 5 + k, twin = 5 + (k ^ 1);
        Card *c = new_card(box);
        c->slot = c->unit = c->position = (uint8_t)slot;
        c->card_type = &type;
        c->name = type.name;
        for (int p = 1; p <= PORTS; ++p) {
            HsEntry *port = NewHsEntry(c, nullptr);
            set_hs_label(port, "Port-%02d", p);
            for (int t = 1; t <= SLOTS; ++t) {
                HsEntry *e = NewHsEntry(c, port);
                set_hs_label(e, "ts%02d", t);
                e->slot = (uint8_t)slot;
                e->port = (uint8_t)p;
                e->sub = e->aug = e->au = EP_DS0_NONE;
                e->channel = (uint8_t)t;
                // Comes before the peer fields are filled in, so the mapping written below is what
                // the entry ends up with.
                set_ds0_unmapped(e);
                e->peer[EP_SLOT] = (uint8_t)twin;
                e->peer[EP_PORT] = (uint8_t)p;
                e->peer[EP_CHANNEL] = (uint8_t)t;
                e->ds0_kind = CHANNEL_DATA;
                e->xc_read = 1;
            }
        }
    }
    return box;
}

}  // namespace

int main(int argc, char **argv)
{
    // Stops one short of the end, since argv[i + 1] is read as the value. Values outside 1 to 99
    // leave the default in place.
    for (int i = 1; i + 1 < argc; i++)
        if (!strcmp(argv[i], "--ports") && atoi(argv[i + 1]) > 0 && atoi(argv[i + 1]) < 100)
            PORTS = atoi(argv[i + 1]);
    Box *box = mapped_box();
    current_box = box;
    const int rounds = bench_rounds(argc, argv, 5);
    double export_s = 0, import_s = 0, write_s = 0, parse_s = 0;
    std::string text;
    size_t rows = 0;
    for (int r = 0; r < rounds; ++r) {
        Clock::time_point t0 = Clock::now();
        build_export(box, text, nullptr);
        export_s += seconds_since(t0);

        t0 = Clock::now();
        requests = 0;
        ImportResult result = import_text(box, text.data(), text.size(), nullptr);
        import_s += seconds_since(t0);
        // The text came from this very box, so one error or one request already means that export
        // and import disagree, and the timings would be worthless.
        if (result.errors || requests) {
            fprintf(stderr, "re-import of a fresh export: %d errors, %ld requests\n", result.errors, requests);
            return 1;
        }

        // Baseline: the same rows with fprintf into memory, then strtok.
        char *buffer = nullptr;
        size_t size = 0;
        t0 = Clock::now();
        FILE *f = open_memstream(&buffer, &size);
        fputs(csv_header, f);
        rows = 0;
        for (int k = 0; k < CARDS; ++k)
            for (int p = 1; p <= PORTS; ++p)
                for (int t = 1; t <= SLOTS; ++t, ++rows)
                    fprintf(f, "%s, %s, %s, %s, Port-%02d, ts%02d, , , %s, %s, Port-%02d, ts%02d, , , , , , , , , # \r\n",
                            "bidirectional", "data", "Tri-E1", model.slot_names[5 + k], p, t, "Tri-E1",
                            model.slot_names[5 + (k ^ 1)], p, t);
        fputs("\r\n", f);
        // Closing flushes the stream and makes buffer and size final; strtok may read the buffer
        // only after this.
        fclose(f);
        write_s += seconds_since(t0);
        t0 = Clock::now();
        long fields = 0;
        for (char *line = strtok(buffer, "\n"); line; line = strtok(nullptr, "\n")) {
            char copy[1024];
            // The inner split works on a copy and keeps its position in save, apart from the
            // hidden state that strtok holds for the line loop.
            snprintf(copy, sizeof copy, "%s", line);
            char *save = nullptr;
            for (char *field = strtok_r(copy, ",", &save); field; field = strtok_r(nullptr, ",", &save))
                ++fields;
        }
        parse_s += seconds_since(t0);
        free(buffer);
        if (fields == 0)
            return 1;
    }
    printf("rows %zu, file %zu bytes, %d rounds\n", rows, text.size(), rounds);
    // The ratio uses the sums, as the rounds cancel out. With 30 ms against 20 ms it prints 1.50x
    // and still counts as met; a missed goal does not change the exit code.
    printf("export %.3f ms, bare fprintf %.3f ms: %.2fx (goal <= 1.5x: %s)\n", export_s * 1000 / rounds,
           write_s * 1000 / rounds, export_s / write_s, export_s <= write_s * 1.5 ? "met" : "missed");
    printf("import %.3f ms (every row compared, none sent), bare strtok %.3f ms: %.2fx\n", import_s * 1000 / rounds,
           parse_s * 1000 / rounds, import_s / parse_s);
    // Cleared first, so the global never points at a freed box.
    current_box = nullptr;
    free_cards(box);
    free(box);
    return 0;
}
