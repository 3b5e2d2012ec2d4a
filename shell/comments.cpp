// Endpoint comments (comments.h): store, file text, load and save, the
// configuration rewrite, the dialog's rules and the row popup decisions.
#include "shell/comments.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "core/box.h"
#include "core/models.h"
#include "sdh/sdh_config.h"
#include "shell/csv_map.h"
#include "shell/device_config.h"
#include "shell/device_select.h"
#include "shell/path_list.h"
#include "shell/shell_state.h"

namespace {

// Keeps endpoint comments in a tree hung on the Box, with one level per key byte and a sorted
// sibling list at each level. Loading parses the comment file into it; edits go through
// store_comment_in, which flags the record and the box. Saving rereads the file, merges it with
// the tree if it differs from the text last seen, writes the result and then the backup. The merge
// relies on the record flags and the SeenFile text, so both are refreshed after a load or save.
// The rest holds dialog rules and decides what a path row opens.
CommentAllocator comment_alloc = nullptr;

// A replacement allocator has to return zeroed memory that free() accepts, since the tree relies
// on null links and releases its nodes that way.
void *alloc_zeroed(size_t count, size_t size)
{
    return comment_alloc ? comment_alloc(count, size) : calloc(count, size);
}

// The root is the first sibling of the top level, not a node of its own; null is an empty store.
CommentNode *root_of(const Box *box) { return (CommentNode *)box->comment_trie; }

// What the comment file held when this session last read or wrote it, so a
// save can tell whether someone else wrote it since.
struct SeenFile {
    // Compared with the configured path on saving: text seen under another path says nothing about
    // the file to be written.
    std::string path;
    int present;  // 0: the file could not be read
    // The common ancestor for the merge: a record that differs from it was changed by someone
    // else.
    std::string text;
};

}  // namespace

// Both pointers keep their old values afterwards, so this belongs at the end of the box's life.
void free_box_comments(Box *box)
{
    free_comment_trie(box->comment_trie);
    delete (SeenFile *)box->comment_file_seen;
}

void set_comment_allocator(CommentAllocator allocator) { comment_alloc = allocator; }

// Siblings are in ascending order of key_byte, so the search of a level can stop at the first byte
// that is not smaller. The record returned stays owned by the tree.
EndpointComment *find_comment_in(Box *box, const EndpointKey &key)
{
    if (!box)
        return nullptr;
    CommentNode *node = root_of(box);
    for (int level = 0; level < ENDPOINT_KEY_SIZE; ++level) {
        while (node && node->key_byte < key.b[level])
            node = node->next;
        if (!node || node->key_byte != key.b[level])
            return nullptr;
        if (level == ENDPOINT_KEY_SIZE - 1)
            return node->record;
        node = node->child;
    }
    return nullptr;
}

EndpointComment *find_endpoint_comment(const EndpointKey &key) { return find_comment_in(current_box, key); }

// Returns 1 only when memory runs out; without a box nothing is stored and the result is 0. Values
// equal to the stored ones raise no flags, so confirming an unedited comment does not make the
// file count as modified.
int store_comment_in(Box *box, const EndpointKey &key, const EndpointComment &values)
{
    if (!box)
        return 0;
    // Everything that may be needed is allocated before anything is linked,
    // so running out of memory leaves the store as it was.
    CommentNode **link = (CommentNode **)&box->comment_trie;
    int level = 0;
    CommentNode *node = nullptr;
    // Follows the key as far as it exists. On a break, level is the first byte without a node and
    // link is the pointer where that node belongs. If only the last byte is new, a single node is
    // made below; in an empty store, one for each key byte.
    for (; level < ENDPOINT_KEY_SIZE; ++level) {
        while (*link && (*link)->key_byte < key.b[level])
            link = &(*link)->next;
        if (!*link || (*link)->key_byte != key.b[level])
            break;
        node = *link;
        if (level < ENDPOINT_KEY_SIZE - 1)
            link = &node->child;
    }
    CommentNode *chain = nullptr;
    EndpointComment *record = nullptr;
    if (level < ENDPOINT_KEY_SIZE) {
        // Starts as nulls, so the failure path can free each entry whether or not it was
        // allocated.
        CommentNode *made[ENDPOINT_KEY_SIZE] = {};
        int failed = 0;
        for (int l = level; l < ENDPOINT_KEY_SIZE; ++l) {
            made[l] = (CommentNode *)alloc_zeroed(1, sizeof(CommentNode));
            if (!made[l])
                failed = 1;
        }
        record = (EndpointComment *)alloc_zeroed(1, sizeof(EndpointComment));
        if (failed || !record) {
            for (int l = level; l < ENDPOINT_KEY_SIZE; ++l)
                free(made[l]);
            free(record);
            return 1;
        }
        for (int l = level; l < ENDPOINT_KEY_SIZE; ++l) {
            made[l]->key_byte = key.b[l];
            if (l + 1 < ENDPOINT_KEY_SIZE)
                made[l]->child = made[l + 1];
        }
        made[ENDPOINT_KEY_SIZE - 1]->record = record;
        chain = made[level];
        // Goes in front of the first larger sibling, which keeps the level sorted. Until the next
        // line nothing in the tree refers to the new nodes.
        chain->next = *link;
        *link = chain;
    } else {
        record = node->record;
        if (!record) {
            record = (EndpointComment *)alloc_zeroed(1, sizeof(EndpointComment));
            if (!record)
                return 1;
            node->record = record;
        }
    }
    // A new record is all zero at this point, so storing blank values into it changes nothing and
    // sets no flag.
    int changed = record->map_specific != values.map_specific;
    record->map_specific = values.map_specific;
    for (int i = 0; i < 4; ++i)
        if (strncmp(record->identifiers[i], values.identifiers[i], COMMENT_IDENTIFIER_BYTES) != 0) {
            // Longer text is cut to COMMENT_IDENTIFIER_MAX characters and stays terminated.
            snprintf(record->identifiers[i], COMMENT_IDENTIFIER_MAX + 1, "%s", values.identifiers[i]);
            changed = 1;
        }
    if (strncmp(record->comment, values.comment, COMMENT_TEXT_BYTES) != 0) {
        snprintf(record->comment, COMMENT_TEXT_MAX + 1, "%s", values.comment);
        changed = 1;
    }
    if (changed) {
        // The record's flag tells the merge whose version to keep; the box's flag makes
        // save_comment_file do its work.
        record->changed = 1;
        box->comments_modified = 1;
    }
    return 0;
}

int store_endpoint_comment(const EndpointKey &key, const EndpointComment &values)
{
    return store_comment_in(current_box, key, values);
}

// Loops along siblings and recurses only into children, so the depth is bounded by the key size
// however many endpoints there are. next is read before the node is freed.
void free_comment_trie(void *root)
{
    CommentNode *node = (CommentNode *)root;
    while (node) {
        CommentNode *next = node->next;
        free_comment_trie(node->child);
        free(node->record);
        free(node);
        node = next;
    }
}

namespace {
// One key buffer is shared by the whole walk and overwritten as it goes, so a visitor has to copy
// the key if it wants to keep it.
void walk_level(const CommentNode *node, EndpointKey &key, int level, CommentVisitor visit, void *context)
{
    for (; node; node = node->next) {
        key.b[level] = node->key_byte;
        if (level == ENDPOINT_KEY_SIZE - 1) {
            if (node->record)
                visit(key, *node->record, context);
        } else {
            walk_level(node->child, key, level + 1, visit, context);
        }
    }
}
}  // namespace

// Sorted siblings make the visits come in ascending key order, which is also the order of rows in
// the written file.
void walk_comment_trie(const CommentNode *root, CommentVisitor visit, void *context)
{
    EndpointKey key = {};
    walk_level(root, key, 0, visit, context);
}

// A map-specific record uses the identifier of the displayed map, so displayed_map 3 reads
// identifiers[2]. Otherwise, or with a map number outside 1 to 4, the first one is used. An empty
// identifier gives null, and the pointer returned belongs to the store.
const char *endpoint_identifier(Box *box, const HsEntry *entry)
{
    if (!box || !entry || !entry->card)
        return nullptr;
    const EndpointComment *record = find_comment_in(box, hs_entry_key(entry));
    if (!record)
        return nullptr;
    int index = 0;
    if (record->map_specific && box->displayed_map >= 1 && box->displayed_map <= 4)
        index = box->displayed_map - 1;
    return record->identifiers[index][0] ? record->identifiers[index] : nullptr;
}

// --- File text -------------------------------------------------------------------

namespace {
// The file leaves such a record out.
int record_empty(const EndpointComment &r)
{
    // map_specific is not looked at: a record with only that flag set counts as empty and is not
    // saved.
    int empty = !r.comment[0];
    for (int i = 0; i < 4; ++i)
        empty = empty && !r.identifiers[i][0];
    return empty;
}

}  // namespace

// Writes the key bytes, M or C, four quoted identifiers and the quoted comment. Nothing is
// escaped, so a double quote inside a text would end that field when scan_quoted reads it back.
void write_comment_row(std::string &out, const EndpointKey &key, const EndpointComment &record)
{
    if (record_empty(record))
        return;
    char line[512];
    int n = 0;
    for (int i = 0; i < ENDPOINT_KEY_SIZE; ++i)
        n += snprintf(line + n, sizeof line - n, "%u, ", (unsigned)key.b[i]);
    n += snprintf(line + n, sizeof line - n, "%c, ", record.map_specific ? 'M' : 'C');
    for (int i = 0; i < 4; ++i)
        n += snprintf(line + n, sizeof line - n, "\"%.*s\", ", COMMENT_IDENTIFIER_MAX, record.identifiers[i]);
    n += snprintf(line + n, sizeof line - n, "\"%.*s\"\r\n", COMMENT_TEXT_MAX, record.comment);
    // snprintf returns the length it wanted, so n can pass the buffer's size; the row is then cut
    // to the 511 characters that were stored.
    out.append(line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
}

namespace {
void append_row(const EndpointKey &key, const EndpointComment &record, void *context)
{
    write_comment_row(*(std::string *)context, key, record);
}

// " \"%N[^\"]": an optional run of blanks, a double quote, then up to max
// characters before the next double quote; anything else gives "".
void scan_quoted(const char *field, char *out, size_t max)
{
    // out needs room for max + 1 bytes. For example, blanks followed by "abc" in quotes give abc,
    // while abc without quotes gives an empty string.
    out[0] = 0;
    while (*field == ' ' || *field == '\t' || *field == '\n' || *field == '\r' || *field == '\v' || *field == '\f')
        ++field;
    if (*field != '"')
        return;
    ++field;
    size_t n = 0;
    // A missing closing quote is accepted, and text beyond max is dropped.
    while (field[n] && field[n] != '"' && n < max)
        ++n;
    if (n == 0)
        return;
    memcpy(out, field, n);
    out[n] = 0;
}
}  // namespace

std::string comment_file_text(const Box *box)
{
    std::string out;
    walk_comment_trie(root_of(box), append_row, &out);
    // The closing blank line is there even for an empty store; the reader skips it for having too
    // few fields.
    out += "\r\n";
    return out;
}

// Calls visit for each usable row in file order, so with duplicate keys the later row comes last.
// The record passed is a temporary and has to be copied.
void read_comment_text(const char *text, size_t length, CommentVisitor visit, void *context)
{
    size_t at = 0;
    char line[COMMENT_LINE_MAX + 2];
    while (at < length) {
        // A line as fgets reads it into 1,023 bytes: up to 1,022 characters,
        // the line feed included when it fits.
        size_t n = 0;
        // An overlong line is not skipped to its end: what is left is read as a line of its own.
        while (at < length && n < COMMENT_LINE_MAX) {
            char c = text[at++];
            line[n++] = c;
            if (c == '\n')
                break;
        }
        line[n] = 0;
        if (line[0] == '#')
            continue;
        char *fields[14];
        // The numbers used below fit seven key fields, then the M or C letter (7), the identifiers
        // (8 to 11) and the comment (12). A change of the key size would move them all.
        if (split_csv_fields(line, fields, 13) < 13)
            continue;
        EndpointKey key;
        // Values are not range checked: the cast keeps the low eight bits, so 300 becomes 44, and
        // text that is not a number becomes 0.
        for (int i = 0; i < ENDPOINT_KEY_SIZE; ++i)
            key.b[i] = (uint8_t)atoi(fields[i]);
        EndpointComment record = {};
        record.map_specific = fields[7][0] == 'M';
        for (int i = 0; i < 4; ++i)
            scan_quoted(fields[8 + i], record.identifiers[i], COMMENT_IDENTIFIER_MAX);
        scan_quoted(fields[12], record.comment, COMMENT_TEXT_MAX);
        visit(key, record, context);
    }
}

namespace {
void store_line(const EndpointKey &key, const EndpointComment &record, void *context)
{
    store_comment_in((Box *)context, key, record);  // a line that finds no memory is dropped
}

// Resets only the flags on the records; comments_modified on the box is left to the caller.
void clear_changed(CommentNode *node)
{
    for (; node; node = node->next) {
        if (node->record)
            node->record->changed = 0;
        clear_changed(node->child);
    }
}
}  // namespace

// Adds to the store without emptying it first. Rows go through store_comment_in, which flags them
// as edits, so the flags have to be cleared after the reading, not before.
void load_comment_text(Box *box, const char *text, size_t length)
{
    read_comment_text(text, length, store_line, box);
    clear_changed(root_of(box));
    box->comments_modified = 0;
}

// --- File layer ----------------------------------------------------------------

namespace {
// Tries buffers of 1, 4, 16, 64 and 256 MiB in turn.
int default_read(const char *path, std::string *out, char *error_text, size_t error_size)
{
    // Whole-file reads with a growing buffer, bounded at 256 MiB.
    for (size_t size = 1 << 20; size <= ((size_t)256 << 20); size *= 4) {
        std::vector<unsigned char> buffer(size);
        size_t count = 0;
        int r = device_file_io.read_file(path, buffer.data(), size, &count, error_text, error_size);
        if (r)
            return r;
        // A completely filled buffer may have cut the file short, so only a count below the size
        // proves that the end was reached.
        if (count < size) {
            out->assign((const char *)buffer.data(), count);
            return 0;
        }
    }
    snprintf(error_text, error_size, "The file is too large.");
    // The same code save_comment_file takes for a file that exists but cannot be read, so an
    // oversized file is not overwritten.
    return 2;
}

int default_replace(const char *path, const std::string &data, char *error_text, size_t error_size)
{
    return device_file_io.replace_file(path, (const unsigned char *)data.data(), data.size(), error_text,
                                       error_size);
}

void no_missing_notice(UiWindow) {}
int always_skip(UiWindow, int) { return 0; }
int never_chosen(UiWindow, DeviceConfig *) { return 1; }
}  // namespace

CommentFileOps comment_file_ops = {default_read, default_replace};
// With these defaults a save without a configured file gives up and returns 1, because
// not_configured answers 0.
CommentUi comment_ui = {no_missing_notice, always_skip, never_chosen};

namespace {

// Remembers what the file at path held (present 0: it could not be read);
// without memory for it the session knows nothing of the file, which a
// save treats as a file that appeared since.
void note_seen(Box *box, const char *path, int present, const std::string &text)
{
    // The old entry is deleted before text is copied, so text must not refer to the string inside
    // it.
    delete (SeenFile *)box->comment_file_seen;
    box->comment_file_seen = new (std::nothrow) SeenFile;
    SeenFile *seen = (SeenFile *)box->comment_file_seen;
    if (!seen)
        return;
    // Copying the strings can run out of memory; a half-filled entry is then removed, since it
    // would give the merge a wrong base.
    try {
        seen->path = path;
        seen->present = present;
        seen->text = text;
    } catch (const std::bad_alloc &) {
        delete seen;
        box->comment_file_seen = nullptr;
    }
}

// Equal as the file would hold them: an all-empty record is no record.
int same_record(const EndpointComment *a, const EndpointComment *b)
{
    // Null and all-empty compare as equal, so clearing a comment here matches its row being gone
    // from the file.
    int a_none = !a || record_empty(*a), b_none = !b || record_empty(*b);
    if (a_none || b_none)
        return a_none && b_none;
    if (a->map_specific != b->map_specific || strcmp(a->comment, b->comment))
        return 0;
    for (int i = 0; i < 4; ++i)
        if (strcmp(a->identifiers[i], b->identifiers[i]))
            return 0;
    return 1;
}

// A file's records by key, as the loader would leave them.
typedef std::map<std::string, EndpointComment> CommentMap;

// The length is given explicitly because key bytes can be zero.
std::string key_text(const EndpointKey &key) { return std::string((const char *)key.b, ENDPOINT_KEY_SIZE); }

// A later row replaces an earlier one with the same key, and a later empty row removes it,
// matching what loading both rows would leave.
void collect_line(const EndpointKey &key, const EndpointComment &record, void *context)
{
    CommentMap &map = *(CommentMap *)context;
    if (record_empty(record))
        map.erase(key_text(key));
    else
        map[key_text(key)] = record;
}

const EndpointComment *find_in(const CommentMap &map, const std::string &key)
{
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// theirs shrinks during the merge: keys found in the store are taken out, and what remains are
// records only the file has. An empty base means the file was not known before, so any record in
// it counts as changed there.
struct Merge {
    CommentMap theirs;
    CommentMap base;
    int ours;       // records this session changed
    int conflicts;  // of them, changed in the file as well, to something else
};

// Three-way merge in place. Records changed here stay as they are; the others take the file's
// version, or become blank when the file no longer has them. Blank records keep their nodes but
// are not written.
void merge_level(CommentNode *node, EndpointKey &key, int level, Merge *m)
{
    for (; node; node = node->next) {
        key.b[level] = node->key_byte;
        if (level < ENDPOINT_KEY_SIZE - 1) {
            merge_level(node->child, key, level + 1, m);
            continue;
        }
        EndpointComment *r = node->record;
        if (!r)
            continue;
        std::string k = key_text(key);
        const EndpointComment *t = find_in(m->theirs, k);
        if (r->changed) {
            ++m->ours;
            // A conflict needs the file to differ from both the base and our version. With base A
            // and ours C, a file holding B counts, while one holding A or C does not.
            if (!same_record(t, find_in(m->base, k)) && !same_record(t, r))
                ++m->conflicts;
        } else if (t) {
            *r = *t;
            r->changed = 0;
        } else {
            *r = EndpointComment();
        }
        m->theirs.erase(k);
    }
}

// Takes the file's records (their_text) into box's store, except for the
// records this session changed; base is the text last read or written, or
// null when there was none. 0 done, 1 out of memory (reported; the store
// may hold part of the file's records, none of ours is lost).
int merge_comment_file(UiWindow owner, Box *box, const std::string &their_text, const std::string *base,
                       Merge *m)
{
    // Parsing comes before the store is touched, so a failure there leaves the store unchanged.
    try {
        read_comment_text(their_text.data(), their_text.size(), collect_line, &m->theirs);
        if (base)
            read_comment_text(base->data(), base->size(), collect_line, &m->base);
        EndpointKey key = {};
        merge_level(root_of(box), key, 0, m);
    } catch (const std::bad_alloc &) {
        error_dialog(owner, "%s", comment_memory_text);
        return 1;
    }
    // Only records without a counterpart in the store are left here, so nothing changed in this
    // session can be overwritten.
    for (auto &row : m->theirs) {
        EndpointKey key;
        memcpy(key.b, row.first.data(), ENDPOINT_KEY_SIZE);
        if (store_comment_in(box, key, row.second)) {
            error_dialog(owner, "%s", comment_memory_text);
            return 1;
        }
        // store_comment_in has just flagged the record as an edit, but it came from the file. The
        // lookup cannot fail, because the same key was stored a moment ago.
        find_comment_in(box, key)->changed = 0;
    }
    return 0;
}

}  // namespace

void load_comment_file(UiWindow owner, DeviceConfig *config)
{
    if (!current_box || !config->comment_file[0])
        return;
    std::string text;
    char error_text[256];
    // Any failure counts as a missing file: it is noted as not present, so if a save later finds a
    // file at this path, it merges with it as unknown.
    if (comment_file_ops.read_file(config->comment_file, &text, error_text, sizeof error_text)) {
        note_seen(current_box, config->comment_file, 0, "");
        comment_ui.missing_file(owner);
        return;
    }
    load_comment_text(current_box, text.data(), text.size());
    note_seen(current_box, config->comment_file, 1, text);
}

// Returns 0 when the file is up to date or there was nothing to save, and 1 when the user declined
// to name a file or memory ran out. Flags on the records are cleared only after a successful
// write, so a failed attempt can be repeated with another file.
int save_comment_file(UiWindow owner, DeviceConfig *config)
{
    Box *box = current_box;
    if (!box || !box->comments_modified)
        return 0;
    int after_error = 0;
    // Each failed pass blanks the configured path, which makes the next pass ask for another file,
    // with after_error telling the prompt why.
    for (;;) {
        while (!config->comment_file[0]) {
            if (!comment_ui.not_configured(owner, after_error))
                return 1;
            // A result of 0 means a file was chosen, and the device configuration is then updated
            // to name it. After any other result the path is normally still empty and the question
            // comes again.
            if (comment_ui.choose_file(owner, config) == 0)
                rewrite_config_for_comment_file(owner, config);
        }
        const char *path = config->comment_file;
        std::string old_text;
        char error_text[256] = "";
        int status = comment_file_ops.read_file(path, &old_text, error_text, sizeof error_text);
        if (status == 2) {
            // The file is there but unreadable: replacing it would lose
            // whatever it holds that this session never saw.
            error_dialog(owner, "!!Error\r\n\r\n\r\nError reading Endpoint Comment File:\r\n%s\r\n\r\n%s", path,
                         error_text);
            config->comment_file[0] = 0;
            after_error = 1;
            continue;
        }
        // Statuses other than 0 and 2 are taken as no file there, so one is created without merge
        // or backup.
        int had_old = status == 0;
        const SeenFile *seen = (const SeenFile *)box->comment_file_seen;
        int known = seen && seen->path == path && seen->present;
        Merge merge = {};
        // Merges if the file holds anything other than what was last seen, which includes an
        // existing file the user has just picked.
        int merged = had_old && !(known && seen->text == old_text);
        if (merged) {
            if (merge_comment_file(owner, box, old_text, known ? &seen->text : nullptr, &merge))
                return 1;
            // The merge has already brought the store in line with the file, so there is nothing
            // to write and no backup is made.
            if (!merge.ours) {
                // Nothing of this session's is missing from the file.
                note_seen(box, path, 1, old_text);
                return 0;
            }
        }
        // Built after the merge, so it contains the file's records as well as ours.
        std::string text = comment_file_text(box);
        if (comment_file_ops.replace_file(path, text, error_text, sizeof error_text)) {
            error_dialog(owner, "!!Error\r\n\r\n\r\nUnable to create Endpoint Comment File:\r\n%s\r\n\r\n%s", path,
                         error_text);
            config->comment_file[0] = 0;
            after_error = 1;
            continue;
        }
        // The previous contents become the backup only now that the new
        // file is complete; a failure here loses nothing.
        char backup[DEVICE_CONFIG_PATH_BYTES + 2];
        snprintf(backup, sizeof backup, "%s~", path);
        if (had_old && comment_file_ops.replace_file(backup, old_text, error_text, sizeof error_text))
            error_dialog(owner,
                         "!Error\r\n\r\nError backing up Endpoint Comment File.\r\n\r\nUnable to create backup "
                         "file:\r\n%s\r\n\r\n%s",
                         backup, error_text);
        // Deletes the SeenFile that seen points to, so seen must not be used from here on.
        note_seen(box, path, 1, text);
        clear_changed(root_of(box));
        if (merged) {
            char both[DEVICE_CONFIG_PATH_BYTES + 200] = "";
            if (merge.conflicts)
                snprintf(both, sizeof both,
                         "\r\n\r\n%d endpoints were changed in both: the comments entered here were kept; the "
                         "others are in the backup file\r\n%s",
                         merge.conflicts, backup);
            error_dialog(owner,
                         "*Endpoint Comment File\r\n\r\n\r\nThe Endpoint Comment File\r\n%s\r\nwas changed by "
                         "another program since Tarvo read it. Its comments have been merged with the ones changed "
                         "here.%s",
                         path, both);
        }
        return 0;
    }
}

namespace {
struct GivenPassword {
    const char *password;
};
// Stands in for the password prompt, so read_device_config can test a password already typed
// without asking again.
int given_password(UiWindow, void *context, char *password, size_t size)
{
    snprintf(password, size, "%s", ((GivenPassword *)context)->password);
    return 0;
}
}  // namespace

// Returns 0 once the configuration file names the comment file. A plain file is rewritten
// directly; an enciphered one needs its password, and the loop asks until one opens the file or
// the prompt is cancelled.
int rewrite_config_for_comment_file(UiWindow owner, DeviceConfig *config)
{
    if (!device_file_path[0])
        return 1;
    int enciphered = 0;
    if (rewrite_plain_comment_file(owner, device_file_path, config->comment_file, &enciphered))
        return 1;
    if (!enciphered)
        return 0;
    for (;;) {
        char password[sizeof config->password] = {};
        if (!device_password_provider ||
            device_password_provider(owner, device_password_context, password, sizeof password)) {
            show_message("The device configuration file %s was not changed: it does not name the comment file "
                         "%s.",
                         device_file_path, config->comment_file);
            return 1;
        }
        // The typed password must open the existing file, so the rewrite
        // never re-enciphers the credentials under another password.
        DeviceConfig *check = new DeviceConfig;
        GivenPassword given = {password};
        int failed = read_device_config(owner, check, given_password, &given);
        // The configuration read for the test holds the password too, so it is wiped before its
        // memory is released.
        wipe_device_config_password(check);
        delete check;
        // An empty password is refused even if the read succeeded.
        if (failed || !password[0]) {
            memset(password, 0, sizeof password);
            continue;
        }
        snprintf(config->password, sizeof config->password, "%s", password);
        snprintf(config->password_confirm, sizeof config->password_confirm, "%s", password);
        memset(password, 0, sizeof password);
        config->encrypted = 1;
        int result = write_device_config(owner, device_file_path, config);
        // The password is needed in config only for the write and is removed whether or not that
        // worked.
        wipe_device_config_password(config);
        return result;
    }
}

// --- Dialog rules --------------------------------------------------------------

const char invalid_comment_text[] =
    "Error\r\n\r\n\r\nInvalid characters in input.\r\n\r\nID and comment may not contain double quote, backslash, "
    "or control characters.";
const char comment_memory_text[] = "Memory Allocation Error. Unable to store endpoint data.";

int comment_text_acceptable(const char *text)
{
    // Accepts the characters from blank to ~ apart from the two named, so bytes above 126,
    // accented letters among them, are refused. An empty text is accepted.
    for (const unsigned char *p = (const unsigned char *)text; *p; ++p)
        if (*p < ' ' || *p > '~' || *p == '"' || *p == '\\')
            return 0;
    return 1;
}

// Covers the second to fourth identifier. With three maps the first two of these fields are shown
// and the last is hidden; a shown field is enabled only for a map-specific record.
IdentifierFieldStates identifier_field_states(int map_specific, unsigned map_count)
{
    IdentifierFieldStates s = {};
    s.shown[0] = 1;
    s.shown[1] = map_count >= 3;
    s.shown[2] = map_count >= 4;
    s.enabled[0] = map_specific != 0;
    s.enabled[1] = map_specific && map_count >= 3;
    s.enabled[2] = map_specific && map_count >= 4;
    return s;
}

void endpoint_info_caption(char *out, size_t size, const char *caption, const char *suffix)
{
    // Limits the caption to 99 characters whatever the size of out. The detour also lets caption
    // or suffix point into out.
    char whole[100];
    snprintf(whole, sizeof whole, "%s - %s", caption, suffix);
    snprintf(out, size, "%s", whole);
}

// --- Row popup ----------------------------------------------------------------

namespace {
void no_notice(UiWindow, int, const char *) {}
// 2 is not the 1 that path_row_popup takes as a change, so a click then reports nothing changed.
int no_endpoint_info(UiWindow, const char *, HsEntry *) { return 2; }
}  // namespace

RowPopupUi row_popup_ui = {no_notice, no_endpoint_info};

// Finds what the row shows by going through the cards: either the card itself or a node below it.
// The result is nonzero if the popup changed something, and 0 for no change, a refusal or a row
// that matches nothing.
int path_row_popup(UiWindow window, PathList *list, int row, int x, int y)
{
    for (Card *card = list->cards; card; card = card->next) {
        const char *slot_name = current_box ? card_slot_name(current_box, card) : "";
        if (card->row[list->side] == row) {
            const CardPopup popup = sdh_popup_of(card);
            if (!popup)
                return 0;
            if (!card->popup_unchecked) {
                begin_wait_cursor();
                // A popup is opened only if nothing below the card is mapped, unless
                // popup_unchecked lifts that condition.
                int clear = subtree_unmapped(card->entries);
                end_wait_cursor();
                if (!clear) {
                    row_popup_ui.notice(window, NOTICE_CARD_TEMPLATE, slot_name);
                    return 0;
                }
            }
            int changed = popup(window, card, x, y);
            if (changed) {
                map_modified = 1;
                update_store_activate_menu();
            }
            return changed;
        }
        // Filled afresh for each card, so the slot name of the previous one cannot leak into the
        // row's text.
        char text[ROW_NODE_TEXT_MAX + 1];
        snprintf(text, sizeof text, "%s", slot_name);
        HsEntry *node = find_row_node(card->entries, list, row, text, (int)strlen(text));
        if (!node)
            continue;
        const EntryPopup popup = sdh_popup_of(node);
        if (!popup) {
            // A node without a popup opens the endpoint dialog only if it is a leaf; one with
            // children does nothing.
            if (node->child)
                return 0;
            return row_popup_ui.endpoint_info(window, text, node) == 1;
        }
        if (!node->popup_unchecked) {
            begin_wait_cursor();
            // Looks at the children only, so a mapping on the node itself does not stop the popup.
            int clear = subtree_unmapped(node->child);
            end_wait_cursor();
            if (!clear) {
                row_popup_ui.notice(window, NOTICE_PATH_TEMPLATE, text);
                return 0;
            }
        }
        int changed = popup(window, node, text, x, y);
        if (changed) {
            // Unlike the card branch, this also marks the comments, because save_comment_file
            // returns early without that flag.
            if (current_box)
                current_box->comments_modified = 1;
            map_modified = 1;
            update_store_activate_menu();
        }
        return changed;
    }
    return 0;
}

// Returns 0 if the extension was already .epc in any letter case, 1 if it was added or replaced,
// and -1 with an empty out if the result does not fit. path and out must not overlap.
int fix_comment_file_extension(const char *path, char *out, size_t size)
{
    size_t folder = device_path_folder_length(path);
    size_t length = strlen(path);
    // The search starts after the folder part, so a dot in a folder name is not taken for an
    // extension.
    const char *dot = strrchr(path + folder, '.');
    size_t stem = dot ? (size_t)(dot - path) : length;
    if (dot && !strcasecmp(dot, ".epc")) {
        if (length + 1 > size) {
            if (size)
                out[0] = 0;
            return -1;
        }
        memcpy(out, path, length + 1);
        return 0;
    }
    // The 5 bytes are .epc and its terminator: a.txt has a stem of 1 and needs a buffer of 6. Only
    // the last extension goes, so a.b.txt becomes a.b.epc.
    if (stem + 5 > size) {
        if (size)
            out[0] = 0;
        return -1;
    }
    memcpy(out, path, stem);
    memcpy(out + stem, ".epc", 5);
    return 1;
}
