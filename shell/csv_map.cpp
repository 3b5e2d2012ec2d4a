// Map export and import as CSV (csv_map.h).
#include "shell/csv_map.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "core/box.h"
#include "core/models.h"
#include "shell/map_edit.h"
#include "shell/path_list.h"

CsvOptions csv_options = {1, 1, 0, ""};

const char csv_header[] =
    "# Cross-Connect Type, Channel Type, Destination_Card, Destination_Slot, Destination, , , , Source_Card, "
    "Source_Slot, Source, , , , Secondary_Card, Secondary_Slot, Second. Src, , , , #\r\n";

int split_csv_fields(char *line, char **fields, int maximum)
{
    if (!line || !*line || maximum <= 0)
        return 0;
    int count = 0;
    int quoted = 0;
    char *start = nullptr;  // null while no character of the field was taken
    char *out = line;       // carriage returns are dropped by compacting
    for (char *p = line; *p && count < maximum; ++p) {
        char c = *p;
        if (c == '\r')
            continue;
        if (!start) {
            if (c == ' ' || c == '\t')
                continue;
            start = out;
        }
        if (c == '"') {
            quoted = !quoted;
            *out++ = c;
        } else if ((c == ',' && !quoted) || c == '\n') {
            *out++ = 0;
            fields[count++] = start;
            start = nullptr;
            quoted = 0;
        } else {
            *out++ = c;
        }
    }
    return count;
}

int next_text_line(const char *text, size_t length, size_t *at, char line[CSV_LINE_MAX + 1])
{
    if (*at >= length)
        return 0;
    size_t n = 0;
    while (*at < length && n < CSV_LINE_MAX) {
        char c = text[(*at)++];
        if (c == 0)  // an embedded NUL would end an fgets line early
            c = ' ';
        line[n++] = c;
        if (c == '\n')
            break;
    }
    line[n] = 0;
    return 1;
}

const char *csv_channel_name(unsigned kind)
{
    static const char *const names[] = {"", "data", "voice", "signal", "frame", "idle"};
    return kind < sizeof names / sizeof names[0] ? names[kind] : "";
}

// --- Export --------------------------------------------------------------------

void count_leaves(const HsEntry *first, int *counter)
{
    for (const HsEntry *e = first; e; e = e->next) {
        ++*counter;
        count_leaves(e->child, counter);
    }
}

int count_all_nodes(const Box *box)
{
    int n = 0;
    for (const Card *c = box ? box->cards : nullptr; c; c = c->next)
        count_leaves(c->entries, &n);
    return n;
}

namespace {

// Card name, slot name and the labels from the top of the tree down to e.
void append_group(std::string &out, const Box *box, const HsEntry *e)
{
    const char *fields[CSV_GROUP_FIELDS] = {"", "", "", "", "", ""};
    const HsEntry *path[64];
    int depth = 0;
    if (e) {
        for (const HsEntry *n = e; n && depth < 64; n = n->parent)
            path[depth++] = n;
        fields[0] = e->card && e->card->name ? e->card->name : "";
        fields[1] = e->card ? card_slot_name(box, e->card) : "";
        // Trees are at most four levels deep; deeper labels are cut.
        for (int i = 0; i < depth && i < CSV_GROUP_FIELDS - 2; ++i)
            fields[2 + i] = path[depth - 1 - i]->label;
    }
    for (const char *f : fields) {
        out += f;
        out += ", ";
    }
}

const char *row_type(const Box *box, const HsEntry *e, const HsEntry *peer)
{
    if (!peer)
        return "unmapped";
    if (!e->is_path)
        return box->multicast_1n ? "unidirectional" : "bidirectional";
    switch (e->xc_mode) {
    case XC_UNIDIRECTIONAL: return "unidirectional";
    case XC_BIDIRECTIONAL: return "bidirectional";
    case XC_ADD_DROP: return "pp_add_drop";
    }
    return "unmapped";
}

int report_step(WalkProgress *progress)
{
    if (!progress)
        return 0;
    ++progress->done;
    return progress->step ? progress->step(progress->context, progress->done) : 0;
}

// The peer searches of the lists, over the one card an address can be on:
// every endpoint address of a card carries the card's unit as its slot
// byte. Keeps export and import linear in the size of the map.
HsEntry *peer_on_its_card(Card *cards, const HsEntry *e, int protection)
{
    uint8_t slot = protection ? e->peer2[EP_SLOT] : e->peer[EP_SLOT];
    for (Card *c = cards; c; c = c->next) {
        if (c->unit != slot)
            continue;
        HsEntry *found = protection ? find_protection_peer(c->entries, e) : find_peer_endpoint(c->entries, e);
        if (found)
            return found;
    }
    return nullptr;
}

// Reads an endpoint with its peer and protection peer, as the lists do.
int read_with_peers(Box *box, HsEntry *e, HsEntry **peer, HsEntry **peer2)
{
    *peer = *peer2 = nullptr;
    if (!e->xc_read && read_endpoint_xc(e))
        return 1;
    if (e->peer[EP_SLOT] != EP_PATH_NONE && e->peer[EP_SLOT] != EP_DS0_NONE) {
        *peer = peer_on_its_card(box->cards, e, 0);
        if (*peer && !(*peer)->xc_read && read_endpoint_xc(*peer))
            return 1;
    }
    if (is_sncp_endpoint(e) && e->peer2[EP_SLOT] != EP_PATH_NONE) {
        *peer2 = peer_on_its_card(box->cards, e, 1);
        if (*peer2 && !(*peer2)->xc_read && read_endpoint_xc(*peer2))
            return 1;
    }
    return 0;
}

int walk_tree(Box *box, std::string *out, HsEntry *first, WalkProgress *progress)
{
    for (HsEntry *e = first; e; e = e->next) {
        if (report_step(progress))
            return WALK_CANCELLED;
        if (e->child) {
            int r = walk_tree(box, out, e->child, progress);
            if (r)
                return r;
            continue;
        }
        if (e->inner_node)
            continue;  // a group without endpoints below it
        HsEntry *peer, *peer2;
        if (read_with_peers(box, e, &peer, &peer2))
            return WALK_READ_FAILED;
        if (!out)
            continue;
        if (peer ? csv_options.include_assigned : csv_options.include_unassigned)
            write_export_row(*out, box, e, peer, peer2);
    }
    return WALK_DONE;
}

}  // namespace

void write_export_row(std::string &out, const Box *box, const HsEntry *e, const HsEntry *peer,
                      const HsEntry *peer2)
{
    out += row_type(box, e, peer);
    out += ", ";
    out += peer && !e->is_path ? csv_channel_name(e->ds0_kind) : "";
    out += ", ";
    append_group(out, box, e);
    append_group(out, box, peer);
    append_group(out, box, is_sncp_endpoint(e) ? peer2 : nullptr);
    out += "# \r\n";
}

int export_rows(Box *box, std::string &out, HsEntry *first, WalkProgress *progress)
{
    return walk_tree(box, &out, first, progress);
}

int read_all_cross_connects(Box *box, HsEntry *first, WalkProgress *progress)
{
    return walk_tree(box, nullptr, first, progress);
}

int build_export(Box *box, std::string &out, WalkProgress *progress)
{
    out = csv_header;
    int result = WALK_DONE;
    for (Card *c = box->cards; c && result == WALK_DONE; c = c->next)
        result = export_rows(box, out, c->entries, progress);
    out += "\r\n";
    return result;
}

// --- Import --------------------------------------------------------------------

HsEntry *match_endpoint_path(HsEntry *first, char *const group[CSV_GROUP_FIELDS], int column)
{
    for (HsEntry *e = first; e; e = e->next) {
        if (strcasecmp(e->label, group[column]) != 0)
            continue;
        if (e->child) {
            if (column + 1 >= CSV_GROUP_FIELDS)
                return nullptr;
            return match_endpoint_path(e->child, group, column + 1);
        }
        if (e->inner_node)
            return nullptr;
        if (column == CSV_GROUP_FIELDS - 1 || !group[column + 1][0])
            return e;
        return nullptr;
    }
    return nullptr;
}

HsEntry *find_endpoint_by_columns(Box *box, char *const group[CSV_GROUP_FIELDS])
{
    // An empty group (every unmapped row's source and secondary) names no
    // endpoint: no card has an empty name, slot name and label at once.
    int empty = 1;
    for (int i = 0; i < CSV_GROUP_FIELDS; ++i)
        empty = empty && !group[i][0];
    if (empty)
        return nullptr;
    for (Card *c = box->cards; c; c = c->next) {
        if (strcasecmp(card_slot_name(box, c), group[1]) != 0 || !c->name || strcasecmp(c->name, group[0]) != 0)
            continue;
        HsEntry *top = c->entries;
        while (top && strcasecmp(top->label, group[2]) != 0)
            top = top->next;
        if (!top)
            continue;
        HsEntry *found = nullptr;
        if (top->child)
            found = match_endpoint_path(top->child, group, 3);
        else if (!group[3][0])
            found = top;
        if (found)
            return found;
    }
    return nullptr;
}

namespace {
int run_mapped(HsEntry *first, int count)
{
    for (HsEntry *e = first; e && count > 0; e = e->next, --count)
        if (endpoint_mapped(e))
            return 1;
    return 0;
}
}  // namespace

int apply_import_run(Box *box, HsEntry *d, HsEntry *s, HsEntry *t, int type, int channel_kind, int count)
{
    if (!d || count <= 0)
        return 0;
    if (run_mapped(d, count) && unmap_run(box->cards, d, count))
        return 1;
    if (type == XC_UNMAPPED || !s)
        return 0;
    // A one-way leg's source may feed other legs too (1:N multicast): only
    // two-way and protected maps need their source free.
    if ((type == XC_BIDIRECTIONAL || type == XC_ADD_DROP) && run_mapped(s, count) && unmap_run(box->cards, s, count))
        return 1;
    if (type == XC_ADD_DROP) {
        if (!t)
            return 0;
        if (run_mapped(t, count) && unmap_run(box->cards, t, count))
            return 1;
        map_sncp_protected(d, s, t, count);
        return 0;
    }
    return map_runs(d, s, count, channel_kind, type);
}

int count_text_lines(const char *text, size_t length)
{
    size_t at = 0;
    char line[CSV_LINE_MAX + 1];
    int n = 0;
    while (next_text_line(text, length, &at, line))
        ++n;
    return n;
}

namespace {

struct Row {
    HsEntry *d, *s, *t;
    HsEntry *named_source;  // the source the line names, kept for type 100
    int type, kind;
};

struct Importer {
    Box *box;
    const ImportHooks *hooks;
    ImportResult result;
    Row first, last;
    int count;
    int line;
};

// One import message; 1 go on, 0 stop.
int import_error(Importer &im, const char *format, int line)
{
    char text[254];
    snprintf(text, sizeof text, format, line);
    if (csv_options.suppress_warnings) {
        ++im.result.errors;
        return 1;
    }
    int go_on = im.hooks && im.hooks->error ? im.hooks->error(im.hooks->context, text) : 1;
    if (go_on)
        ++im.result.errors;
    return go_on;
}

// Step 11: 1 when the row already holds on the device (or unmaps an
// unmapped endpoint), 2 when a read failed.
int row_holds(Importer &im, const Row &r)
{
    HsEntry *peer, *peer2;
    if (read_with_peers(im.box, r.d, &peer, &peer2))
        return 2;
    if (!peer && !r.s && r.type == XC_UNMAPPED)
        return 1;
    if (r.type == XC_UNMAPPED) {
        // An export writes a connection of a mode it has no word for as
        // "unmapped" with its source filled: that row names the connection
        // as it stands, so it must not be unmapped.
        return r.named_source && peer == r.named_source && r.d->is_path && r.d->xc_mode != XC_UNIDIRECTIONAL &&
               r.d->xc_mode != XC_BIDIRECTIONAL && r.d->xc_mode != XC_ADD_DROP;
    }
    if (r.d->is_path)
        return r.d->xc_mode == r.type && peer == r.s && (r.type != XC_ADD_DROP || peer2 == r.t);
    return r.d->ds0_kind == r.kind && peer == r.s;
}

// Applies the collected run; 0 go on, 1 stop (Cancel of the message).
int flush_run(Importer &im, int breaking_line)
{
    if (!im.count)
        return 0;
    int failed = apply_import_run(im.box, im.first.d, im.first.s, im.first.t, im.first.type, im.first.kind, im.count);
    im.count = 0;
    if (failed && breaking_line && !import_error(im, "Import file line %d, mapping error.", breaking_line))
        return 1;
    return 0;
}

int continues_run(const Importer &im, const Row &r)
{
    const Row &l = im.last;
    if (r.type != l.type || r.kind != l.kind || r.d != l.d->next)
        return 0;
    if (r.type != XC_UNMAPPED && (!l.s || r.s != l.s->next))
        return 0;
    if (r.type == XC_ADD_DROP && (!l.t || r.t != l.t->next))
        return 0;
    return 1;
}

// Steps 11 and 12 for one row; 1 when the import must stop.
int offer_row(Importer &im, const Row &r)
{
    int holds = row_holds(im, r);
    if (holds == 2)
        return !import_error(im, "Import file line %d, mapping error.", im.line);
    if (holds)
        return 0;
    if (im.count && continues_run(im, r)) {
        im.last = r;
        ++im.count;
        return 0;
    }
    if (im.count) {
        if (flush_run(im, im.line))
            return 1;
        holds = row_holds(im, r);  // the applied run may have changed the row's endpoints
        if (holds == 2)
            return !import_error(im, "Import file line %d, mapping error.", im.line);
        if (holds)
            return 0;
    }
    im.first = im.last = r;
    im.count = 1;
    return 0;
}

int type_of(const char *word)
{
    if (!strcasecmp(word, "unidirectional"))
        return XC_UNIDIRECTIONAL;
    if (!strcasecmp(word, "bidirectional"))
        return XC_BIDIRECTIONAL;
    if (!strcasecmp(word, "pp_add_drop"))
        return XC_ADD_DROP;
    if (!strcasecmp(word, "unmapped") || !word[0])
        return XC_UNMAPPED;
    return 0;
}

int kind_of(const char *word)
{
    static const char *const words[] = {"data", "voice", "signal", "frame"};
    for (int i = 0; i < 4; ++i)
        if (!strcasecmp(word, words[i]))
            return i + 1;
    return CHANNEL_IDLE;
}

// One line; 1 when the import must stop (after the run was applied).
int import_line(Importer &im, char *line)
{
    if (line[0] == '#')
        return 0;
    char *f[CSV_ROW_FIELDS];
    if (split_csv_fields(line, f, CSV_ROW_FIELDS) < 20)
        return 0;
    if (!strcmp(f[0], "Cross-Connect Type") && !strcmp(f[1], "Channel Type"))
        return 0;
    Row r = {};
    r.d = find_endpoint_by_columns(im.box, f + 2);
    r.s = find_endpoint_by_columns(im.box, f + 8);
    r.t = find_endpoint_by_columns(im.box, f + 14);
    const char *message = nullptr;
    if (!r.d)
        message = "Import file line %d, invalid target. May be due to configuration or granularity mismatch.";
    else if (!r.s && f[8][0])
        message = "Import file line %d, invalid source. May be due to configuration or granularity mismatch.";
    else if (!r.t && f[14][0])
        message = "Import file line %d, invalid secondary.  May be due to configuration or granularity mismatch.";
    else if (!(r.type = type_of(f[0])))
        message = "Import file line %d, invalid cross-connect type.";
    else if (!r.d->is_path && r.type == XC_UNIDIRECTIONAL && !im.box->multicast_1n)
        message = "Import file line %d, unidirectional low-speed mapping requires multicast mode.";
    if (message) {
        if (import_error(im, message, im.line))
            return 0;
        flush_run(im, 0);
        return 1;
    }
    r.kind = r.d->is_path ? 0 : kind_of(f[1]);
    if (r.type == XC_UNMAPPED) {
        // Type 100 ignores S and T; the source is only kept to recognise a
        // connection the export could not name (see row_holds).
        r.named_source = r.s;
        r.s = r.t = nullptr;
    } else if (r.type != XC_ADD_DROP) {
        r.t = nullptr;
    }
    if (r.type != XC_UNMAPPED && !r.s)
        return 0;
    if (r.type == XC_ADD_DROP && !r.t)
        return 0;
    return offer_row(im, r);
}

}  // namespace

ImportResult import_text(Box *box, const char *text, size_t length, const ImportHooks *hooks)
{
    Importer im = {};
    im.box = box;
    im.hooks = hooks;
    size_t at = 0;
    char line[CSV_LINE_MAX + 1];
    for (im.line = 1;; ++im.line) {
        if (hooks && hooks->progress && hooks->progress(hooks->context, im.line, im.result.errors)) {
            im.result.cancelled = 1;  // the run being collected is dropped
            return im.result;
        }
        if (!next_text_line(text, length, &at, line))
            break;
        if (import_line(im, line)) {
            im.result.stopped = 1;
            return im.result;
        }
    }
    flush_run(im, 0);
    return im.result;
}
