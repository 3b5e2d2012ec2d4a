// Endpoint comments: the session's comment store (a trie keyed by the
// seven-byte endpoint key, siblings in ascending order), the comment file's
// text form and its loader, the save sequence with its backup, the rewrite
// of the device configuration file that names a newly chosen comment file,
// the input rules of "Set Endpoint Information" and the decisions of the
// map view's row popup. Free of windows.h: the dialogs live in
// shell/comments_win.cpp and reach this module through the tables below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/card.h"
#include "core/ui.h"

struct Box;
struct DeviceConfig;
struct PathList;

enum {
    COMMENT_IDENTIFIER_BYTES = 20,
    COMMENT_IDENTIFIER_MAX = 18,
    COMMENT_TEXT_BYTES = 64,
    COMMENT_TEXT_MAX = 62,
    COMMENT_LINE_MAX = 1022,
};

struct EndpointComment {
    int map_specific;
    char identifiers[4][COMMENT_IDENTIFIER_BYTES];
    char comment[COMMENT_TEXT_BYTES];
    // Set by store_endpoint_comment when the record changed since the file
    // was last read or written: at a save such a record wins over what
    // another program wrote to the file in the meantime.
    int changed;
};

struct CommentNode {
    uint8_t key_byte;
    CommentNode *next;
    CommentNode *child;
    EndpointComment *record;  // seventh level only
};

// --- Store -------------------------------------------------------------------

// The record of key in current_box's store, or null (also without a session).
EndpointComment *find_endpoint_comment(const EndpointKey &key);
// Copies values under key into current_box's store, creating what is
// missing; sets comments_modified when a text or the flag changed.
// 0, or 1 when memory ran out (nothing stored). No session: 0.
int store_endpoint_comment(const EndpointKey &key, const EndpointComment &values);
// The same on a given box (the loader and tests).
EndpointComment *find_comment_in(Box *box, const EndpointKey &key);
int store_comment_in(Box *box, const EndpointKey &key, const EndpointComment &values);
// Frees every node and record below root; null is ignored.
void free_comment_trie(void *root);
// Releases a box's comment trie and what it knows of the comment file; core's
// free_box calls it through box_comment_store_free (shell/core_hooks.h).
void free_box_comments(Box *box);
// Visits every record in key order.
typedef void (*CommentVisitor)(const EndpointKey &key, const EndpointComment &record, void *context);
void walk_comment_trie(const CommentNode *root, CommentVisitor visit, void *context);
// Where nodes and records come from (calloc semantics); tests fail chosen calls.
typedef void *(*CommentAllocator)(size_t count, size_t size);
void set_comment_allocator(CommentAllocator allocator);

// The identifier the list shows beside an endpoint's label: the displayed
// map's for a map-specific record and a displayed map of 1..4, else the
// first; null for none. Installed as endpoint_identifier_lookup.
const char *endpoint_identifier(Box *box, const HsEntry *entry);

// --- Comment file ------------------------------------------------------------

// Appends one record's line (CR LF ended); an all-empty record appends nothing.
void write_comment_row(std::string &out, const EndpointKey &key, const EndpointComment &record);
// The whole file: every record's line in key order, then an empty line.
std::string comment_file_text(const Box *box);
// Stores every usable line of the text into box's store, then clears
// comments_modified and every record's changed flag. Lines of the file that
// do not fit are skipped.
void load_comment_text(Box *box, const char *text, size_t length);
// Visits every usable line of a comment file's text in file order.
void read_comment_text(const char *text, size_t length, CommentVisitor visit, void *context);

// The file layer under load and save; the default reads and replaces files
// through device_file_io (temporary file, then rename). Tests replace it.
struct CommentFileOps {
    // 0 read (*out filled), 1 the file could not be opened, 2 reading failed.
    int (*read_file)(const char *path, std::string *out, char *error_text, size_t error_size);
    // Writes data to a temporary file beside path and renames it over path
    // only when complete: 0 written, 1 failed (error_text set).
    int (*replace_file)(const char *path, const std::string &data, char *error_text, size_t error_size);
};
extern CommentFileOps comment_file_ops;

// The dialogs of the load and save sequences.
struct CommentUi {
    // Dialog 207 "Comment File Read Error".
    void (*missing_file)(UiWindow owner);
    // Dialog 205 (after_error 0) or 206 (1): 1 "Specify Comment File", 0 Skip.
    int (*not_configured)(UiWindow owner, int after_error);
    // choose_comment_file: 0 a file was chosen (config->comment_file set).
    int (*choose_file)(UiWindow owner, DeviceConfig *config);
};
extern CommentUi comment_ui;

// Loads config->comment_file into current_box's store (nothing without a
// path; dialog 207 when it cannot be read).
void load_comment_file(UiWindow owner, DeviceConfig *config);
// Writes the store when it was modified, asking for a file when none is
// configured. The new contents replace the file only once fully written and
// the previous contents then become "path~", so a failure never loses the
// file or its backup. When the file is not what this session last read or
// wrote (another Tarvo saved it, or it could not be read at load), the
// file's records are taken into the store first, except for the keys this
// session changed, and a message says so. 0 written or nothing to write,
// 1 skipped or not written.
int save_comment_file(UiWindow owner, DeviceConfig *config);

// After a new comment file was chosen for an open device: writes the device
// configuration file (device_file_path) again so that it names the file. A
// plain-text file stays plain, with only its comment_file line changed. An
// enciphered file's password was wiped after Connect, so it is asked for
// again and checked against the existing file first; a cancelled prompt
// leaves the file as it was and says so. 0 written, 1 not written
// (reported).
int rewrite_config_for_comment_file(UiWindow owner, DeviceConfig *config);

// --- Set Endpoint Information --------------------------------------------------

// 1 when every character is a space to "~" and none is a double quote or
// a backslash.
int comment_text_acceptable(const char *text);
extern const char invalid_comment_text[];
extern const char comment_memory_text[];
// Which of "Identifier Map 2/3/4" are enabled and shown, by the check box
// and the model's map count; index 0 is map 2.
struct IdentifierFieldStates {
    int enabled[3];
    int shown[3];
};
IdentifierFieldStates identifier_field_states(int map_specific, unsigned map_count);
// "<caption> - <suffix>" cut at 99 characters into out (100 bytes).
void endpoint_info_caption(char *out, size_t size, const char *caption, const char *suffix);

// --- Row popup -------------------------------------------------------------------

struct RowPopupUi {
    // Notices 147 and 154 with the caption.
    void (*notice)(UiWindow owner, int template_id, const char *caption);
    // "Set Endpoint Information": 1 OK, 2 Cancel.
    int (*endpoint_info)(UiWindow owner, const char *caption_suffix, HsEntry *entry);
};
extern RowPopupUi row_popup_ui;
enum { NOTICE_PATH_TEMPLATE = 147, NOTICE_CARD_TEMPLATE = 154 };

// The right button on a list row: the card's or the node's popup, or "Set
// Endpoint Information"; nonzero when something changed.
int path_row_popup(UiWindow window, PathList *list, int row, int x, int y);

// Gives path the extension ".epc" in place of another one (letter case
// ignored; dots in folder names do not count). 0 kept, 1 changed, -1 the
// result does not fit (out empty).
int fix_comment_file_extension(const char *path, char *out, size_t size);
