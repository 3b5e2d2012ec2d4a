// Map export and import as CSV: the line splitter (shared with the comment
// file), the export walk and its row writer, the import parser with its
// endpoint lookups, the comparison that drops rows that already hold, the
// run merger and the run applier over map editing. Free of windows.h: the
// dialogs and progress popups are in shell/csv_map_win.cpp, which hands
// progress, cancel and message callbacks to the loops here.
#pragma once

#include <cstddef>
#include <string>

#include "core/card.h"
#include "core/endpoint_tree.h"

struct Box;

enum {
    CSV_LINE_MAX = 1022,  // characters of a line read at once
    CSV_ROW_FIELDS = 21,
    CSV_GROUP_FIELDS = 6,
    CSV_FOLDER_BYTES = 260 * 3 + 1,
};

// Splits line in place at commas outside double quotes and at line feeds;
// leading blanks and tabs of a field are skipped, carriage returns ignored,
// quotes kept. A last field not ended by a comma or line feed is not
// counted. Returns the number of fields (at most maximum).
int split_csv_fields(char *line, char **fields, int maximum);

// The next line of text from *at, ended by CR LF, LF or a lone CR: at most
// 1,022 characters, ended by one line feed (in place of whichever end the
// text had) when the end fits. Returns 0 at the end of the text.
int next_text_line(const char *text, size_t length, size_t *at, char line[CSV_LINE_MAX + 1]);

// Session options (kept while the program runs).
struct CsvOptions {
    int include_assigned;
    int include_unassigned;
    int suppress_warnings;
    char folder[CSV_FOLDER_BYTES];
};
extern CsvOptions csv_options;

extern const char csv_header[];
// The channel name of a ds0_kind; values outside 0..5 give "".
const char *csv_channel_name(unsigned kind);

// --- Export --------------------------------------------------------------------

// The loops' progress: called for each node with the count done so far;
// returns 1 when the user cancelled. Null: never cancelled.
struct WalkProgress {
    int (*step)(void *context, int done);
    void *context;
    int done;
};

// Appends one endpoint's row (CR LF ended).
void write_export_row(std::string &out, const Box *box, const HsEntry *e, const HsEntry *peer,
                      const HsEntry *peer2);
enum { WALK_DONE = 0, WALK_CANCELLED = 1, WALK_READ_FAILED = 2 };
// Writes the rows of one card's tree; WALK_*.
int export_rows(Box *box, std::string &out, HsEntry *first, WalkProgress *progress);
// The header, every card's rows, the end line; WALK_*. After a cancel the
// text holds the rows so far and the end line; after a failed read it must
// not be written.
int build_export(Box *box, std::string &out, WalkProgress *progress);
// Reads every unread endpoint of one card's tree (with peers and protection
// peers); WALK_*.
int read_all_cross_connects(Box *box, HsEntry *first, WalkProgress *progress);
// The number of nodes of a subtree and of all cards' trees: count_leaves and
// count_all_nodes (core/endpoint_tree.h).

// --- Import --------------------------------------------------------------------

struct ImportHooks;
// One merged run on the device; 0, 1 failed (reported), or 2 when the
// hooks' progress ended the import between the run's requests (line and
// errors are what it is told).
int apply_import_run(Box *box, HsEntry *d, HsEntry *s, HsEntry *t, int type, int channel_kind, int count,
                     const ImportHooks *hooks = nullptr, int line = 0, int errors = 0);

struct ImportHooks {
    // Before each line: the line number and the error count; 1 ends the
    // import at once (the user confirmed the cancel).
    int (*progress)(void *context, int line, int errors);
    // One message (already formatted); 1 go on, 0 stop.
    int (*error)(void *context, const char *text);
    void *context;
};
struct ImportResult {
    int errors;
    int cancelled;  // ended by the progress hook (before a line or between a run's requests)
    int stopped;    // ended by Cancel of an error message
};
// The number of lines the loop will read (the total of the progress).
int count_text_lines(const char *text, size_t length);
// Runs the import of the file's text against box's cards; a leading UTF-8
// byte-order mark is skipped.
ImportResult import_text(Box *box, const char *text, size_t length, const ImportHooks *hooks);
// After an import with warning messages suppressed: the one message that
// says how many lines were left out (none when none were).
void report_import_summary(const ImportResult &result);
