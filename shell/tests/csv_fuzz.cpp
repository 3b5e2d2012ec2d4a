// libFuzzer target of the two readers of outside text in the comment and
// CSV modules. The first input byte chooses: even, the rest is a comment
// file loaded into an empty store, whose text form is then loaded again and
// must come back the same; odd, the rest is a CSV file imported against two
// E1 cards whose device operations only count. No device, no files.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/box.h"
#include "core/card.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "core/ui.h"
#include "shell/comments.h"
#include "shell/csv_map.h"

UiWindow main_window = nullptr;

namespace {
int shown;
void quiet(const char *format, va_list ap)
{
    char text[1024];
    vsnprintf(text, sizeof text, format, ap);
    shown++;
}
}  // namespace

void show_error(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    quiet(format, ap);
    va_end(ap);
}
void show_message(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    quiet(format, ap);
    va_end(ap);
}
void error_dialog(UiWindow, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    quiet(format, ap);
    va_end(ap);
}
void main_error_dialog(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    quiet(format, ap);
    va_end(ap);
}
int continue_cancel_dialog(UiWindow, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    quiet(format, ap);
    va_end(ap);
    return 1;
}
void begin_wait_cursor() {}
void end_wait_cursor() {}
void update_store_activate_menu() {}

namespace {

int counted(...) { return 0; }
int set_raw(Box *, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, ChannelType, uint8_t, int) { return 0; }
int clear_raw(Box *, uint8_t, uint8_t, uint8_t, uint8_t) { return 0; }
int reader(Box *, HsEntry *e)
{
    // a peer for every other timeslot, with channel kinds past the names
    memset(e->peer, EP_DS0_NONE, sizeof e->peer);
    if (e->channel % 2) {
        e->peer[EP_SLOT] = (uint8_t)(e->slot == 5 ? 6 : 5);
        e->peer[EP_PORT] = e->port;
        e->peer[EP_CHANNEL] = e->channel;
        e->ds0_kind = (uint8_t)(e->channel * 37);
    }
    e->xc_read = 1;
    return 0;
}

DeviceModel model;
DeviceOps ops;
CardType type;

Box *fixture_box()
{
    model = *find_device_model(3448);
    ops.set_map_entry_raw = set_raw;
    ops.clear_map_entry_raw = clear_raw;
    model.ops = &ops;
    type.name = "Tri-E1";
    type.xc_reader = reader;
    Box *box = (Box *)calloc(1, sizeof(Box));
    box->model = &model;
    box->displayed_map = 1;
    for (int slot : {5, 6}) {
        Card *c = new_card(box);
        c->slot = c->unit = c->position = (uint8_t)slot;
        c->card_type = &type;
        c->name = type.name;
        for (int p = 1; p <= 2; ++p) {
            HsEntry *port = NewHsEntry(c, nullptr);
            set_hs_label(port, "Port-%02d", p);
            for (int t = 1; t <= 6; ++t) {
                HsEntry *e = NewHsEntry(c, port);
                set_hs_label(e, "ts%02d", t);
                e->slot = (uint8_t)slot;
                e->port = (uint8_t)p;
                e->sub = e->aug = e->au = EP_DS0_NONE;
                e->channel = (uint8_t)t;
                set_ds0_unmapped(e);
            }
        }
    }
    return box;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const char *text = (const char *)data + 1;
    size_t length = size - 1;
    Box *box = fixture_box();
    current_box = box;
    if (data[0] % 2 == 0) {
        load_comment_text(box, text, length);
        std::string once = comment_file_text(box);
        Box *again = (Box *)calloc(1, sizeof(Box));
        load_comment_text(again, once.data(), once.size());
        if (comment_file_text(again) != once)
            abort();
        free_comment_trie(again->comment_trie);
        free(again);
    } else {
        csv_options.suppress_warnings = data[0] & 2;
        import_text(box, text, length, nullptr);
        std::string out;
        build_export(box, out, nullptr);
    }
    current_box = nullptr;
    free_comment_trie(box->comment_trie);
    box->comment_trie = nullptr;
    free_cards(box);
    free(box);
    return 0;
}
