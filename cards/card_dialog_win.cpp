// Win32 half of the card popups and dialogs: TrackPopupMenu for the popup
// menus, the column-dialog procedure over a dialog template's controls, and
// the runner of card dialogs with procedures of their own. Installs itself
// as the card user interface when the program starts.
#include "cards/card_dialog_win.h"

#include <cstdio>
#include <string>

#include "core/ui.h"

// Turns the platform-independent card dialog and popup calls into Win32 calls and feeds the window
// messages back. A popup goes through the menu builder and yields a command number; a column
// dialog runs modally, with its procedure wrapping the window in a DialogView and leaving reading,
// checking and writing to the engine. The run passed at creation travels in the window's user
// data, so it must outlive the modal call. Other dialogs are looked up in a table by template id
// and have to be registered before they are opened.
int card_track_menu(HWND owner, const char *const *items, int count, int x, int y)
{
    return card_track_menu_enabled(owner, items, nullptr, count, x, y);
}

// A null enabled array greys nothing. The result is POPUP_FIRST_COMMAND plus the item's index, so
// the third item gives 1027; 0 means the menu was dismissed or could not be created.
int card_track_menu_enabled(HWND owner, const char *const *items, const int *enabled, int count, int x, int y)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return 0;
    for (int i = 0; i < count; ++i) {
        // Item texts are shown as written: a lone '&' in them ("Trace
        // Message & EPSL Setup") is no mnemonic marker, and a text that
        // already doubles its '&' ("Edit E&&M Port Configuration") keeps it.
        std::string text;
        for (const char *c = items[i]; *c; ++c) {
            // A doubled '&' is copied as a pair: this step appends the first and skips past it,
            // and the common append below adds the second. Without this branch each half would be
            // doubled again and the menu would draw two ampersands.
            if (*c == '&' && c[1] == '&')
                text += *c++;
            else if (*c == '&')
                text += '&';
            text += *c;
        }
        AppendMenuA(menu, MF_STRING | ((enabled && !enabled[i]) ? MF_GRAYED : 0), POPUP_FIRST_COMMAND + i,
                    text.c_str());
    }
    RECT rect = {};
    GetWindowRect(owner, &rect);
    // TPM_RETURNCMD makes the call return the chosen id, and TPM_NONOTIFY keeps the owner from
    // getting menu notifications. The menu is centred vertically on y, in screen coordinates.
    int command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_VCENTERALIGN, x + rect.left,
                                 y + rect.top, 0, owner, nullptr);
    DestroyMenu(menu);
    return command;
}

// --- DialogView over a window ---------------------------------------------------

static HWND view_window(void *handle)
{
    return static_cast<HWND>(handle);
}

// A three-state button in its indeterminate state counts as unchecked.
static int view_get_check(void *handle, int ctrl)
{
    return IsDlgButtonChecked(view_window(handle), ctrl) == BST_CHECKED;
}

// Changes this one button only; the other buttons of a radio group need their own calls to be
// cleared.
static void view_set_check(void *handle, int ctrl, int checked)
{
    CheckDlgButton(view_window(handle), ctrl, checked ? BST_CHECKED : BST_UNCHECKED);
}

static void view_fill_list(void *handle, int ctrl, const BindingChoice *choices, int count)
{
    HWND list = GetDlgItem(view_window(handle), ctrl);
    // Resetting also drops the current selection, so an index has to be set after the list is
    // filled.
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i) {
        LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choices[i].text));
        SendMessageA(list, CB_SETITEMDATA, at, choices[i].value);
    }
}

// Items are added unsorted, so an item's index is its choice's index.
static int view_get_list_index(void *handle, int ctrl)
{
    LRESULT at = SendDlgItemMessageA(view_window(handle), ctrl, CB_GETCURSEL, 0, 0);
    return at == CB_ERR ? -1 : static_cast<int>(at);
}

static void view_set_list_index(void *handle, int ctrl, int index)
{
    SendDlgItemMessageA(view_window(handle), ctrl, CB_SETCURSEL, index, 0);
}

static void view_get_text(void *handle, int ctrl, char *buffer, int size)
{
    // A return of 0 means empty text or a failed call; either way the caller gets a terminated
    // empty string.
    if (!GetDlgItemTextA(view_window(handle), ctrl, buffer, size) && size > 0)
        buffer[0] = 0;
}

static void view_set_text(void *handle, int ctrl, const char *text)
{
    SetDlgItemTextA(view_window(handle), ctrl, text);
}

static void view_enable(void *handle, int ctrl, int enabled)
{
    EnableWindow(GetDlgItem(view_window(handle), ctrl), enabled ? TRUE : FALSE);
}

static void view_show(void *handle, int ctrl, int shown)
{
    ShowWindow(GetDlgItem(view_window(handle), ctrl), shown ? SW_SHOW : SW_HIDE);
}

// The limit applies to what the user types; text already present or set by the program is not cut.
static void view_limit_text(void *handle, int ctrl, int limit)
{
    SendDlgItemMessageA(view_window(handle), ctrl, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

DialogView win_dialog_view(HWND dialog)
{
    // The initializer is positional and must follow the member order of DialogView. Several
    // members share one signature, so swapping set_check with enable or show would still compile.
    DialogView view = {dialog,          view_get_check,      view_set_check, view_fill_list, view_get_list_index,
                       view_set_list_index, view_get_text, view_set_text,  view_enable,    view_show, view_limit_text};
    return view;
}

// --- Column dialogs ----------------------------------------------------------------

static void end_column_dialog(HWND dialog, ColumnDialogRun *run, int result)
{
    if (run)
        run->end_result = result;
    EndDialog(dialog, result);
}

INT_PTR CALLBACK column_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null until WM_INITDIALOG has stored the run; messages that arrive earlier must not use it.
    ColumnDialogRun *run = reinterpret_cast<ColumnDialogRun *>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
    switch (message) {
    case WM_INITDIALOG: {
        place_dialog_on_open(dialog);
        run = reinterpret_cast<ColumnDialogRun *>(lparam);
        if (!run) {
            EndDialog(dialog, 2);
            return TRUE;
        }
        // Stored before the controls are filled, because setting an edit's text sends WM_COMMAND
        // back into this procedure at once. The dialog's command hook can therefore run while the
        // dialog is still opening.
        SetWindowLongPtrA(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(run));
        char caption[100] = "";
        // A null caption takes the title from the template's window, whereas an empty one stays
        // empty and leaves only the suffix.
        if (run->dialog->caption)
            snprintf(caption, sizeof(caption), "%s", run->dialog->caption);
        else
            GetWindowTextA(dialog, caption, sizeof(caption));
        char text[100];
        format_dialog_caption(text, sizeof(text), caption, run->caption_suffix);
        SetWindowTextA(dialog, text);
        DialogView view = win_dialog_view(dialog);
        if (column_dialog_open(run, &view)) {
            end_column_dialog(dialog, run, 2);
            return TRUE;
        }
        return focus_first_control(dialog);
    }
    case WM_COMMAND: {
        if (!run)
            return FALSE;
        int id = LOWORD(wparam);
        DialogView view = win_dialog_view(dialog);
        // Enter normally arrives here as IDOK, and Escape or the close box as IDCANCEL, so neither
        // needs a case of its own.
        if (id == IDOK) {
            int result = column_dialog_ok(run, &view);
            if (result != DIALOG_STAY_OPEN)
                end_column_dialog(dialog, run, result);
            return TRUE;
        }
        if (id == IDCANCEL) {
            end_column_dialog(dialog, run, 2);
            return TRUE;
        }
        int code = HIWORD(wparam);
        // Edit notifications such as EN_CHANGE do not refresh the enabled state; they reach only
        // the command hook below, which gets every code and has to filter for itself.
        if (run->dialog->update_controls && (code == BN_CLICKED || code == CBN_SELCHANGE))
            run->dialog->update_controls(run, &view);
        if (run->dialog->command)
            run->dialog->command(run, &view, id, code);
        return FALSE;
    }
    default:
        return FALSE;
    }
}

static int win_run_column_dialog(UiWindow owner, ColumnDialogRun *run)
{
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(run->dialog->template_id),
                                     static_cast<HWND>(owner), column_dialog_proc, reinterpret_cast<LPARAM>(run));
    // -1 means the dialog could not be created; it is reported as 2, the same result as Cancel.
    return result == -1 ? 2 : static_cast<int>(result);
}

// --- Dialogs with procedures of their own -------------------------------------------

struct CardDialogRow {
    int template_id;
    DLGPROC proc;
};
static const int CARD_DIALOG_ROWS = 64;
static CardDialogRow card_dialog_rows[CARD_DIALOG_ROWS];
// Zero-initialized before any dynamic initialization, so registration also works from the
// constructors of static objects in other source files.
static int card_dialog_row_count;

// Registering a template id again replaces its procedure without using a new row. Returns 1,
// changing nothing, when a new id finds all 64 rows taken.
int register_card_dialog(int template_id, DLGPROC proc)
{
    for (int i = 0; i < card_dialog_row_count; ++i)
        if (card_dialog_rows[i].template_id == template_id) {
            card_dialog_rows[i].proc = proc;
            return 0;
        }
    if (card_dialog_row_count == CARD_DIALOG_ROWS)
        return 1;
    card_dialog_rows[card_dialog_row_count++] = {template_id, proc};
    return 0;
}

// The record reaches the procedure as the lparam of WM_INITDIALOG. An unregistered template opens
// nothing and gives 0, which differs from both 1 and the 2 of a failed creation.
static int win_run_dialog(UiWindow owner, int template_id, void *record)
{
    for (int i = 0; i < card_dialog_row_count; ++i)
        if (card_dialog_rows[i].template_id == template_id) {
            INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(template_id),
                                             static_cast<HWND>(owner), card_dialog_rows[i].proc,
                                             reinterpret_cast<LPARAM>(record));
            return result == -1 ? 2 : static_cast<int>(result);
        }
    return 0;
}

static int win_track_menu(UiWindow owner, const char *const *items, int count, int x, int y)
{
    return card_track_menu(static_cast<HWND>(owner), items, count, x, y);
}

// The endpoint information dialog is wired here when it lands.
static int win_track_menu_enabled(UiWindow owner, const char *const *items, const int *enabled, int count, int x,
                                  int y)
{
    return card_track_menu_enabled(static_cast<HWND>(owner), items, enabled, count, x, y);
}

// "Edit Endpoint Information" stays greyed until its dialog is wired here.
int (*card_endpoint_info_dialog)(UiWindow owner, const char *title, HsEntry *entry);

// The pointer is looked up at each call, so the dialog may be installed after this table has been
// handed over.
static int win_edit_endpoint_info(UiWindow owner, const char *title, HsEntry *entry)
{
    return card_endpoint_info_dialog ? card_endpoint_info_dialog(owner, title, entry) : 2;
}

// Positional as well: the entries must keep the member order of CardUi.
static const CardUi win_card_ui = {win_track_menu, win_run_column_dialog, win_run_dialog, win_edit_endpoint_info,
                                   win_track_menu_enabled};

// Only the address is passed on, which stays valid because the table has static storage.
void install_card_ui_win() { set_card_ui(&win_card_ui); }
