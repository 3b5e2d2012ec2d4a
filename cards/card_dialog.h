// The card and port dialog engines and the popup contract, driven by
// per-dialog tables so that a card module is mostly data:
//  - the column dialog: reads its mask when it opens; on OK takes the
//    controls, validates, reads again and writes only the changed columns
//    of its write mask;
//  - the range dialog: the same settings applied to ports or timeslots one by
//    one, stopping at the first failure;
//  - the cell array: single INTEGER objects read with one GET and written one
//    SET per changed cell;
//  - card and port popups: a menu of items 1025, 1026 ... that open a
//    dialog; 1 when the dialog ended with 1.
// The dialog's controls are reached through a DialogView so the engines run
// natively; cards/card_dialog_win.cpp binds them to real windows.
// Free of windows.h and net-snmp.
#pragma once

#include <cstdint>

#include "cards/card_framework.h"

struct Box;
struct ColumnDialog;
struct ColumnDialogRun;

// --- The dialog's controls -------------------------------------------------------

// A row of a radio group (control, value), of a drop-down list (text, value)
// or of a value-to-text display (text, value).
struct BindingChoice {
    int ctrl;
    int32_t value;
    const char *text;
};

struct DialogView {
    void *handle;
    int (*get_check)(void *handle, int ctrl);
    void (*set_check)(void *handle, int ctrl, int checked);
    // Replaces the list's items; item i carries choices[i].value.
    void (*fill_list)(void *handle, int ctrl, const BindingChoice *choices, int count);
    int (*get_list_index)(void *handle, int ctrl);  // -1: no selection
    void (*set_list_index)(void *handle, int ctrl, int index);
    void (*get_text)(void *handle, int ctrl, char *buffer, int size);
    void (*set_text)(void *handle, int ctrl, const char *text);
    void (*enable)(void *handle, int ctrl, int enabled);
    // Shows or hides a control; may be null (then nothing is hidden).
    void (*show)(void *handle, int ctrl, int shown);
    // Limits an edit to a number of characters; may be null.
    void (*limit_text)(void *handle, int ctrl, int limit) = nullptr;
};

enum BindingKind {
    BIND_RADIO = 1,    // choices: (ctrl, value); none checked keeps the value read
    BIND_CHECK = 2,    // checked iff value == on_value; writes on_value or off_value
    BIND_LIST = 3,     // choices: (text, value); no selection keeps the value read
    BIND_DISPLAY = 4,  // read-only text: the choice's text of the value, else "%d"
    BIND_DECIMAL = 5,  // edit: decimal within min..max, else message
    BIND_HEX = 6,      // edit: hexadecimal within min..max, else message
};

struct ColumnBinding {
    int kind;                       // BindingKind
    int column;                     // 1..32
    int ctrl;                       // the control (not used by BIND_RADIO)
    const BindingChoice *choices;
    int choice_count;
    int32_t min, max;               // BIND_DECIMAL, BIND_HEX
    int32_t on_value, off_value;    // BIND_CHECK
    const char *message;            // shown when an edit fails its check
    const char *format;             // BIND_DECIMAL/BIND_HEX/BIND_DISPLAY text ("%d", "%02X" ...)
};

// --- Column dialog ----------------------------------------------------------------

enum DialogContextKind { CONTEXT_CARD = 0, CONTEXT_PORT = 1 };
enum RangeUnit { RANGE_NONE = 0, RANGE_PORT = 1, RANGE_TSI = 2 };

// The same settings over a range of ports or timeslots.
struct RangeSpec {
    int unit;           // RangeUnit
    int from_ctrl;
    int through_ctrl;
    // The valid units (default: CardType.first_port..last_port of the card).
    void (*bounds)(const ColumnDialogRun *run, int *first, int *last);
    // Shown with (from, through) when the range is refused.
    const char *invalid_message;
    // Writes one unit: 0, or 1 after the failure was reported. Null: read the
    // dialog's mask of that unit and write the changed write-mask columns.
    int (*apply_unit)(ColumnDialogRun *run, int unit, const int32_t *new_values);
    // 1: the refusal message is given the valid limits (first, last) in
    // place of the typed range.
    int message_shows_limits = 0;
    // The message of a unit that failed, given the unit (null: the port or
    // tsi text of apply_to_range).
    const char *failure_message = nullptr;
};

struct ColumnDialog {
    int template_id;
    const char *caption;            // the template's caption; "": the suffix alone
    int context_kind;               // DialogContextKind
    CardTable table;
    uint32_t read_mask;             // bit k-1: column k
    uint32_t write_mask;            // never wider than what the dialog may change
    const char *reader_name;        // "get %s config, ..." label
    const ColumnBinding *bindings;
    int binding_count;
    // Extra check of the taken values: 0, or 1 after a message (stay open).
    int (*validate)(ColumnDialogRun *run, const DialogView *view, int32_t *new_values);
    // After a successful write: device_values are the ones read just before.
    void (*after_write)(ColumnDialogRun *run, const int32_t *device_values, const int32_t *new_values);
    // Enables and disables controls by the shown values (also on every change).
    void (*update_controls)(ColumnDialogRun *run, const DialogView *view);
    const RangeSpec *range;         // null: a single card or port
    // The row's indexes (slot, port and further) when the table's index rule
    // does not give them: how many were written to index (0: no row). unit is
    // the range unit or 0.
    int (*row_index)(const ColumnDialogRun *run, int unit, unsigned long *index);
    // A reader of the dialog's own in place of the masked read at opening:
    // 0, or 1 after the failure was reported (the dialog ends with 2). It
    // sets the controls (column_dialog_show) itself.
    int (*open)(ColumnDialogRun *run, const DialogView *view);
    // An OK of the dialog's own: DIALOG_STAY_OPEN or the end result.
    int (*ok)(ColumnDialogRun *run, const DialogView *view);
    // Any other command of a control (BN_CLICKED, CBN_SELCHANGE ...), after
    // update_controls ran.
    void (*command)(ColumnDialogRun *run, const DialogView *view, int ctrl, int code);
};

// One opening of a column dialog.
struct ColumnDialogRun {
    const ColumnDialog *dialog;
    Box *box;
    int32_t *values;                // the context record's values
    const char *caption_suffix;     // slot name or endpoint title
    Card *card;
    HsEntry *entry;                 // port dialogs
    void *context;                  // the CardDialogContext or PortDialogContext
    int end_result;                 // 1 or 2 once the dialog ends, else 0
    int32_t aux[CARD_COLUMN_VALUES];  // a second row or object the dialog's own hooks read
};

// The run of a card or port dialog over its context record.
ColumnDialogRun column_dialog_card_run(const ColumnDialog *dialog, Box *box, CardDialogContext *context);
ColumnDialogRun column_dialog_port_run(const ColumnDialog *dialog, Box *box, PortDialogContext *context);

// The caption: template caption, " - " and the suffix, or the suffix alone
// for an empty caption; cut to 99 characters.
void format_dialog_caption(char *out, int size, const char *caption, const char *suffix);

// The OID of the dialog's row (or of a unit of its range) in box->oid:
// length, 0 when it does not fit.
int column_dialog_oid(ColumnDialogRun *run, int unit, int *column_index);

// The masked read and write of the dialog's row (or of a unit of its range)
// through column_io: 0, or 1 after the failure was reported.
int column_dialog_read(ColumnDialogRun *run, int unit, int32_t *values);
int column_dialog_write(ColumnDialogRun *run, int unit, const int32_t *new_values, const int32_t *device_values);

// Opening: reads the read mask into run->values and sets the controls.
// 0, or 1 after the read failure was reported (the dialog ends with 2).
int column_dialog_open(ColumnDialogRun *run, const DialogView *view);
// Sets the controls from run->values.
void column_dialog_show(ColumnDialogRun *run, const DialogView *view);
// Takes the controls into new_values (starting from run->values); 0, or 1
// after an edit's message.
int column_dialog_take(ColumnDialogRun *run, const DialogView *view, int32_t *new_values);

enum { DIALOG_STAY_OPEN = 0 };
// OK: take, validate, read again, write the changed write-mask columns (or
// every unit of the range). DIALOG_STAY_OPEN when a check failed and nothing
// was written, otherwise 1 (also after a failed read or write).
int column_dialog_ok(ColumnDialogRun *run, const DialogView *view);

// --- Range --------------------------------------------------------------------------

// first <= from <= through <= last: 0, else 1.
int check_range(int from, int through, int first, int last);
// Calls apply for each unit from..through in ascending order; at the first
// failure shows "Failure applying settings to port %d.  Aborting." (or the
// tsi text) and returns 1. The units before it keep their settings.
int apply_to_range(int unit_kind, int from, int through, int (*apply)(void *context, int unit),
                   void *context);
// The same with the failure message given (its %d the unit).
int apply_to_range_reporting(const char *failure_message, int from, int through,
                             int (*apply)(void *context, int unit), void *context);

// --- Cell array ---------------------------------------------------------------------

// N single INTEGER objects read with one GET and written one SET each.
struct CellArray {
    int count;
    // Writes cell's OID into box->oid and returns its length; 0: the cell is
    // neither read nor written.
    int (*cell_oid)(Box *box, const void *context, int cell);
    int32_t unread;           // value of a cell without an answer
    int low_byte;             // keep only the low byte of each value
};

// Sets every cell to unread, then one GET of the cells' objects. A failed
// exchange is reported ("reading configuration", "Retry Operation") and gives
// 1; a short answer is not an error.
int read_cell_array(Box *box, const CellArray *cells, const void *context, int32_t *values);
// The same, counting the answers stored in a cell (matched by OID).
int read_cell_array_counted(Box *box, const CellArray *cells, const void *context, int32_t *values, int *matched);
// One my_snmp_set_int per cell whose new value differs from old; the first
// failure is reported ("setting configuration", "Retry Operation") and stops
// with 1.
int write_cell_array(Box *box, const CellArray *cells, const void *context, const int32_t *new_values,
                     const int32_t *old_values);
// OK of a cell dialog: read again (failure: nothing written), then write the
// changed cells. 0, or 1 after a reported failure.
int cell_array_ok(Box *box, const CellArray *cells, const void *context, const int32_t *new_values);

// --- Engine I/O -----------------------------------------------------------------------

// The masked reads and writes the column engine makes; the access layer's
// get_config_columns and set_config_columns unless a test replaces them.
struct ColumnIo {
    int (*read)(Box *box, int oid_len, int column_index, uint32_t mask, int32_t *values, const char *name);
    int (*write)(Box *box, int oid_len, int column_index, uint32_t mask, const int32_t *new_values,
                 const int32_t *old_values);
};
const ColumnIo *column_io();
void set_column_io(const ColumnIo *io);  // nullptr restores the access layer

// --- Popups -----------------------------------------------------------------------------

enum PopupItemKind {
    POPUP_COLUMN_DIALOG = 1,  // the engine's dialog
    POPUP_DIALOG = 2,         // a dialog of its own (template_id), given the context record
    POPUP_ENDPOINT_INFO = 3,  // "Edit Endpoint Information"
};

struct PopupItem {
    const char *text;
    int kind;                     // PopupItemKind
    const ColumnDialog *dialog;   // POPUP_COLUMN_DIALOG
    int template_id;              // POPUP_DIALOG
    // POPUP_DIALOG: fills the context record before the dialog opens.
    void (*prepare)(void *context);
    // Runs when the item is chosen, before its dialog: nonzero keeps the
    // dialog closed (the popup then gives 0). May be null.
    int (*before_open)(Box *box, UiWindow owner, Card *card, HsEntry *entry, const char *title) = nullptr;
};

const int POPUP_FIRST_COMMAND = 1025;

// The user-interface side of popups and dialogs; the Win32 half installs it,
// tests install fakes. Every hook may be null (then: nothing chosen, dialog
// not opened).
struct CardUi {
    // Shows the items as a popup menu at (x, y) relative to the owner's
    // rectangle; the chosen command (1025 + index) or 0.
    int (*track_menu)(UiWindow owner, const char *const *items, int count, int x, int y);
    // Runs a column dialog modally; its end result (1 or 2).
    int (*run_column_dialog)(UiWindow owner, ColumnDialogRun *run);
    // Runs a dialog of its own template with the record; its end result.
    int (*run_dialog)(UiWindow owner, int template_id, void *record);
    // Opens "Set Endpoint Information" for the entry; its end result.
    int (*edit_endpoint_info)(UiWindow owner, const char *title, HsEntry *entry);
    // track_menu with some items greyed (enabled[i] 0); null: track_menu.
    int (*track_menu_enabled)(UiWindow owner, const char *const *items, const int *enabled, int count, int x,
                              int y);
};
const CardUi *card_ui();
void set_card_ui(const CardUi *ui);

// "Set Endpoint Information" of the shell's endpoint comments, which
// installs it; the Win32 card UI's edit_endpoint_info opens it (null:
// nothing opens, result 2).
extern int (*card_endpoint_info_dialog)(UiWindow owner, const char *title, HsEntry *entry);

// 0 when the item is shown greyed: its dialog is not part of the program yet.
int popup_item_available(const PopupItem *item);

// A card popup on box: the menu (none when there is one item), then the chosen
// item's dialog with a CardDialogContext. 1 when the dialog ended with 1.
int run_card_popup(Box *box, UiWindow owner, Card *card, int x, int y, const PopupItem *items, int count);
// A port popup with a PortDialogContext.
int run_port_popup(Box *box, UiWindow owner, HsEntry *entry, const char *title, int x, int y, const PopupItem *items,
                   int count);
// The same for the popups whose menu is shown even for a single item.
int run_card_popup_menu(Box *box, UiWindow owner, Card *card, int x, int y, const PopupItem *items, int count);
int run_port_popup_menu(Box *box, UiWindow owner, HsEntry *entry, const char *title, int x, int y,
                        const PopupItem *items, int count);
// The parts of a popup, for popups that decide between the menu and the
// dialog: the menu of the items (shown for a single item too; greyed items
// cannot be chosen) -> the chosen index or -1; the item's dialog opened
// with its context record on box -> 1 when it ended with 1.
int choose_popup_item(UiWindow owner, int x, int y, const PopupItem *items, int count);
int open_card_popup_item(Box *box, UiWindow owner, Card *card, const PopupItem *item);
int open_port_popup_item(Box *box, UiWindow owner, HsEntry *entry, const char *title, const PopupItem *item);
