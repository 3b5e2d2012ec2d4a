// Map export and import as CSV (csv_map.h).
#include "shell/csv_map.h"

#include <strings.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/box.h"
#include "core/endpoint_tree.h"
#include "core/models.h"
#include "core/snmp_access.h"
#include "core/ui.h"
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
    const char *start = text + *at;
    size_t left = length - *at;
    size_t n = left < (size_t)CSV_LINE_MAX ? left : (size_t)CSV_LINE_MAX;
    // Files come from other editors too: a line ends at CR LF, LF or a lone
    // CR alike, and reaches the caller ended by one line feed.
    size_t end = 0;
    while (end < n && start[end] != '\n' && start[end] != '\r')
        ++end;
    memcpy(line, start, end);
    size_t used = end;
    if (end < n) {
        used = end + (start[end] == '\r' && end + 1 < left && start[end + 1] == '\n' ? 2 : 1);
        line[end++] = '\n';
    }
    *at += used;
    // An embedded NUL would end the line early.
    for (char *z = (char *)memchr(line, 0, end); z; z = (char *)memchr(z + 1, 0, (size_t)(line + end - (z + 1))))
        *z = ' ';
    line[end] = 0;
    return 1;
}

const char *csv_channel_name(unsigned kind)
{
    static const char *const names[] = {"", "data", "voice", "signal", "frame", "idle"};
    return kind < sizeof names / sizeof names[0] ? names[kind] : "";
}

// --- Export --------------------------------------------------------------------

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

// The import's index of the open cards, built once per import so a row's
// lookups cost a few probes instead of searches of the trees. It answers
// exactly what the searches would: the first card, the first sibling of a
// label and the first endpoint of an address, in the trees' own order.
// The trees do not change shape while an import runs (the import only maps
// and reads; the windows that could change them are disabled).
struct IndexedCard {
    Card *card;
    const char *slot_name;
    uint32_t slot_hash, name_hash;
};
struct ImportIndex {
    std::vector<IndexedCard> cards;
    std::vector<const void *> label_owner;  // the card of a top entry, else the parent
    std::vector<HsEntry *> label_entry;     // null: free slot
    size_t label_mask;
    EndpointIndex addresses;
};

// tolower of every byte, taken from the locale when an index is built, so
// names strcasecmp calls equal hash alike.
unsigned char lower_byte[256];

uint32_t lower_hash(const char *text)
{
    uint32_t h = 2166136261u;
    for (const unsigned char *p = (const unsigned char *)text; *p; ++p)
        h = (h ^ lower_byte[*p]) * 16777619u;
    return h;
}

size_t label_slot(const void *owner, const char *label)
{
    uintptr_t o = (uintptr_t)owner;
    return (size_t)(lower_hash(label) ^ (uint32_t)(o >> 4) ^ (uint32_t)(o >> 20)) * 2654435761u;
}

// The first of owner's children labelled label (case ignored), or null.
HsEntry *indexed_child(const ImportIndex &ix, const void *owner, const char *label)
{
    for (size_t i = label_slot(owner, label) & ix.label_mask;; i = (i + 1) & ix.label_mask) {
        HsEntry *e = ix.label_entry[i];
        if (!e)
            return nullptr;
        if (ix.label_owner[i] == owner && strcasecmp(e->label, label) == 0)
            return e;
    }
}

void index_children(ImportIndex &ix, const void *owner, HsEntry *first)
{
    for (HsEntry *e = first; e; e = e->next) {
        size_t i = label_slot(owner, e->label) & ix.label_mask;
        for (;; i = (i + 1) & ix.label_mask) {
            HsEntry *k = ix.label_entry[i];
            if (!k || (ix.label_owner[i] == owner && strcasecmp(k->label, e->label) == 0))
                break;
        }
        if (!ix.label_entry[i]) {  // an earlier sibling of the same label wins
            ix.label_owner[i] = owner;
            ix.label_entry[i] = e;
        }
        if (e->child)
            index_children(ix, e, e->child);
    }
}

void build_import_index(ImportIndex &ix, Box *box)
{
    for (int c = 0; c < 256; ++c)
        lower_byte[c] = (unsigned char)tolower(c);
    size_t size = tree_index_size(box);
    ix.label_mask = size - 1;
    ix.label_owner.assign(size, nullptr);
    ix.label_entry.assign(size, nullptr);
    for (Card *c = box ? box->cards : nullptr; c; c = c->next) {
        if (c->name) {  // a card without a name is never named by a row
            const char *slot = card_slot_name(box, c);
            ix.cards.push_back({c, slot, lower_hash(slot), lower_hash(c->name)});
        }
        index_children(ix, c, c->entries);
    }
    build_endpoint_index(ix.addresses, box);
}

// Whether an endpoint's cross-connect is still not known after a read:
// a reader that left it unread (a row the device answered in part) gives
// no fact a row could be written from.
bool left_unread(const HsEntry *e) { return !e->xc_read && e->card && e->card->card_type && e->card->card_type->xc_reader; }

// Reads an endpoint with its peer and protection peer, as the lists do.
int read_with_peers(Box *box, HsEntry *e, HsEntry **peer, HsEntry **peer2, const EndpointIndex *index)
{
    *peer = *peer2 = nullptr;
    if (!e->xc_read && (read_endpoint_xc(e) || left_unread(e)))
        return 1;
    if (e->peer[EP_SLOT] != EP_PATH_NONE && e->peer[EP_SLOT] != EP_DS0_NONE) {
        *peer = endpoint_peer(box->cards, e, 0, index);
        if (*peer && !(*peer)->xc_read && read_endpoint_xc(*peer))
            return 1;
    }
    if (is_sncp_endpoint(e) && e->peer2[EP_SLOT] != EP_PATH_NONE) {
        *peer2 = endpoint_peer(box->cards, e, 1, index);
        if (*peer2 && !(*peer2)->xc_read && read_endpoint_xc(*peer2))
            return 1;
    }
    return 0;
}

int walk_tree(Box *box, std::string *out, HsEntry *first, WalkProgress *progress, const EndpointIndex *index)
{
    for (HsEntry *e = first; e; e = e->next) {
        if (report_step(progress))
            return WALK_CANCELLED;
        if (e->child) {
            int r = walk_tree(box, out, e->child, progress, index);
            if (r)
                return r;
            continue;
        }
        if (e->inner_node)
            continue;  // a group without endpoints below it
        HsEntry *peer, *peer2;
        if (read_with_peers(box, e, &peer, &peer2, index))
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
    EndpointIndex index;
    build_endpoint_index(index, box);
    return walk_tree(box, &out, first, progress, &index);
}

int read_all_cross_connects(Box *box, HsEntry *first, WalkProgress *progress)
{
    EndpointIndex index;
    build_endpoint_index(index, box);
    return walk_tree(box, nullptr, first, progress, &index);
}

int build_export(Box *box, std::string &out, WalkProgress *progress)
{
    out = csv_header;
    EndpointIndex index;
    build_endpoint_index(index, box);
    int result = WALK_DONE;
    for (Card *c = box->cards; c && result == WALK_DONE; c = c->next)
        result = walk_tree(box, &out, c->entries, progress, &index);
    out += "\r\n";
    return result;
}

// --- Import --------------------------------------------------------------------

namespace {

// The first of parent's children labelled as the column decides: with
// children, go on at the next column; a leaf is the answer when no label
// text follows it; an inner node without children names nothing.
HsEntry *match_endpoint_path(const ImportIndex &ix, const HsEntry *parent, char *const group[CSV_GROUP_FIELDS], int column)
{
    HsEntry *e = indexed_child(ix, parent, group[column]);
    if (!e)
        return nullptr;
    if (e->child) {
        if (column + 1 >= CSV_GROUP_FIELDS)
            return nullptr;
        return match_endpoint_path(ix, e, group, column + 1);
    }
    if (e->inner_node)
        return nullptr;
    if (column == CSV_GROUP_FIELDS - 1 || !group[column + 1][0])
        return e;
    return nullptr;
}

// The endpoint a group of six fields names: on
// each card of that name and slot name in list order, the first top-level
// node of the label (a port left without children is no endpoint either);
// a card without an answer hands over to the next.
HsEntry *find_endpoint_by_columns(const ImportIndex &ix, char *const group[CSV_GROUP_FIELDS])
{
    int empty = 1;
    for (int i = 0; i < CSV_GROUP_FIELDS; ++i)
        empty = empty && !group[i][0];
    if (empty)
        return nullptr;
    uint32_t slot_hash = lower_hash(group[1]), name_hash = lower_hash(group[0]);
    for (const IndexedCard &k : ix.cards) {
        if (k.slot_hash != slot_hash || k.name_hash != name_hash || strcasecmp(k.slot_name, group[1]) != 0 ||
            strcasecmp(k.card->name, group[0]) != 0)
            continue;
        HsEntry *top = indexed_child(ix, k.card, group[2]);
        if (!top)
            continue;
        HsEntry *found = nullptr;
        if (top->child)
            found = match_endpoint_path(ix, top, group, 3);
        else if (!group[3][0] && !top->inner_node)
            found = top;
        if (found)
            return found;
    }
    return nullptr;
}

int run_mapped(HsEntry *first, int count)
{
    for (HsEntry *e = first; e && count > 0; e = e->next, --count)
        if (endpoint_mapped(e))
            return 1;
    return 0;
}
}  // namespace

namespace {
// Between the requests of one run: the progress hook lets the popup's
// Cancel act (each request may wait for a time-out).
int cancelled_between(const ImportHooks *hooks, int line, int errors)
{
    return hooks && hooks->progress && hooks->progress(hooks->context, line, errors);
}
}  // namespace

int apply_import_run(Box *box, HsEntry *d, HsEntry *s, HsEntry *t, int type, int channel_kind, int count,
                     const ImportHooks *hooks, int line, int errors)
{
    if (!d || count <= 0)
        return 0;
    // Asked once for the run, before anything of it is cleared.
    if ((type == XC_UNIDIRECTIONAL || type == XC_BIDIRECTIONAL) && s && loopback_declined(d, s))
        return 0;
    if (run_mapped(d, count)) {
        if (unmap_run(box->cards, d, count))
            return 1;
        if (cancelled_between(hooks, line, errors))
            return 2;
    }
    if (type == XC_UNMAPPED || !s)
        return 0;
    // A one-way leg's source may feed other legs too (1:N multicast): only
    // two-way and protected maps need their source free.
    if ((type == XC_BIDIRECTIONAL || type == XC_ADD_DROP) && run_mapped(s, count)) {
        if (unmap_run(box->cards, s, count))
            return 1;
        if (cancelled_between(hooks, line, errors))
            return 2;
    }
    if (type == XC_ADD_DROP) {
        if (!t)
            return 0;
        if (run_mapped(t, count)) {
            if (unmap_run(box->cards, t, count))
                return 1;
            if (cancelled_between(hooks, line, errors))
                return 2;
        }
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
    const ImportIndex *index;
    const ImportHooks *hooks;
    ImportResult result;
    Row first, last;
    int count;
    int line;
    int no_answer;   // a request since the last row failure went unanswered
    int going_on;    // the user chose to go on after the first one
    int kept_back;   // the watch kept a report of the run being applied from the user
    char no_answer_text[256];
};

// The import's watch over the reporters: a device that does not answer is
// asked about once, when its row fails, instead of a box for every request;
// with "Suppress warning messages" the other reports are kept back too and
// the summary counts their lines.
int import_watch(void *context, SnmpResult result, const char *text)
{
    Importer *im = (Importer *)context;
    if (snmp_result_exchange(result) != 0) {
        if (!im->no_answer)
            snprintf(im->no_answer_text, sizeof im->no_answer_text, "%s", text);
        im->no_answer = 1;
        im->kept_back = 1;
        return 1;
    }
    im->kept_back |= csv_options.suppress_warnings;
    return csv_options.suppress_warnings;
}

// The import's settings of the layers below, restored on every way out.
struct ImportScope {
    int verify;
    explicit ImportScope(Importer *im) : verify(verify_failed_commands)
    {
        set_snmp_report_watch(import_watch, im);
        verify_failed_commands = 0;
    }
    ~ImportScope()
    {
        set_snmp_report_watch(nullptr, nullptr);
        verify_failed_commands = verify;
    }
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

// A row whose read or run failed: 1 go on, 0 stop. When the device did not
// answer, the first time asks whether to go on (the later ones are counted
// only); any other failure is the line's mapping error.
int row_failed(Importer &im, int line)
{
    if (!im.no_answer)
        return import_error(im, "Import file line %d, mapping error.", line);
    im.no_answer = 0;
    if (im.going_on) {
        ++im.result.errors;
        return 1;
    }
    char text[512];
    snprintf(text, sizeof text, "Import file line %d: the device did not answer.\n\n%s\nGo on with the import?", line,
             im.no_answer_text);
    int go_on = im.hooks && im.hooks->error ? im.hooks->error(im.hooks->context, text) : 1;
    if (go_on) {
        ++im.result.errors;
        im.going_on = 1;
    }
    return go_on;
}

// Whether a row can be skipped: 1 when it already holds on the device (or
// unmaps an unmapped endpoint), so no request is sent; 2 when a read failed.
int row_holds(Importer &im, const Row &r)
{
    HsEntry *peer, *peer2;
    if (read_with_peers(im.box, r.d, &peer, &peer2, &im.index->addresses))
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
    im.kept_back = 0;
    int failed = apply_import_run(im.box, im.first.d, im.first.s, im.first.t, im.first.type, im.first.kind, im.count,
                                  im.hooks, im.line, im.result.errors);
    im.count = 0;
    if (failed == 2) {
        im.result.cancelled = 1;
        return 1;
    }
    if (failed && breaking_line && !row_failed(im, breaking_line))
        return 1;
    if (failed && !breaking_line && im.kept_back)
        ++im.result.errors;  // its report held back: the summary counts it
    return 0;
}

// The run applied as the import ends (end of file, or Cancel of a line's
// message): no later line asks about it, so unless the user wants reports
// kept back (the option, or going on past a silent device) the device
// operation's own report is shown, a time-out included.
void flush_last_run(Importer &im)
{
    if (!csv_options.suppress_warnings && !im.going_on)
        set_snmp_report_watch(nullptr, nullptr);
    flush_run(im, 0);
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

// One row offered to the run being gathered: skipped when it already
// holds, added when it continues the run, else the run is applied and the
// row starts the next one; 1 when the import must stop.
int offer_row(Importer &im, const Row &r)
{
    int holds = row_holds(im, r);
    if (holds == 2)
        return !row_failed(im, im.line);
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
            return !row_failed(im, im.line);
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

// What the Map buttons refuse for the endpoints a row names (a row without
// its source or secondary is dropped later): the device would refuse it too.
int refused_by_map_checks(const Row &r)
{
    if (r.type == XC_UNMAPPED || !r.s)
        return 0;
    if (r.type == XC_ADD_DROP)
        return r.t && !sncp_endpoints_match(r.d, r.s, r.t);
    return !endpoints_match(r.d, r.s);
}

int blank_line(const char *line)
{
    while (*line == ' ' || *line == '\t' || *line == '\r' || *line == '\n')
        ++line;
    return !*line;
}

// A message of the row's line: 0 go on, 1 stop (after the run was applied).
int row_error(Importer &im, const char *message)
{
    if (import_error(im, message, im.line))
        return 0;
    flush_last_run(im);
    return 1;
}

// One line; 1 when the import must stop (after the run was applied).
int import_line(Importer &im, char *line)
{
    if (line[0] == '#' || blank_line(line))
        return 0;
    char *f[CSV_ROW_FIELDS];
    if (split_csv_fields(line, f, CSV_ROW_FIELDS) < 20)
        return row_error(im, "Import file line %d, too few fields.");
    if (!strcmp(f[0], "Cross-Connect Type") && !strcmp(f[1], "Channel Type"))
        return 0;
    Row r = {};
    r.d = find_endpoint_by_columns(*im.index, f + 2);
    r.s = find_endpoint_by_columns(*im.index, f + 8);
    r.t = find_endpoint_by_columns(*im.index, f + 14);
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
    else if (refused_by_map_checks(r))
        message = "Import file line %d, mapping error.";
    if (message)
        return row_error(im, message);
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
    ImportIndex index;
    build_import_index(index, box);
    Importer im = {};
    im.box = box;
    im.index = &index;
    im.hooks = hooks;
    ImportScope scope(&im);
    size_t at = length >= 3 && !memcmp(text, "\xEF\xBB\xBF", 3) ? 3 : 0;  // an editor's byte-order mark
    char line[CSV_LINE_MAX + 1];
    for (im.line = 1;; ++im.line) {
        if (hooks && hooks->progress && hooks->progress(hooks->context, im.line, im.result.errors)) {
            im.result.cancelled = 1;  // the run being collected is dropped
            return im.result;
        }
        if (!next_text_line(text, length, &at, line))
            break;
        if (import_line(im, line)) {
            im.result.stopped = !im.result.cancelled;
            return im.result;
        }
    }
    flush_last_run(im);
    return im.result;
}

void report_import_summary(const ImportResult &result)
{
    if (csv_options.suppress_warnings && result.errors > 0)
        show_message("%d lines were not imported", result.errors);
}
