// Win32 side of the endpoint comments (comments_win.h).
#include "shell/comments_win.h"

#include <cstdio>
#include <cstring>

#include "cards/card_dialog.h"
#include "core/box.h"
#include "core/models.h"
#include "core/ui.h"
#include "resources/resource.h"
#include "shell/comments.h"
#include "shell/device_config.h"
#include "shell/device_select.h"
#include "shell/device_select_win.h"
#include "shell/map_dialogs_win.h"
#include "shell/message_win.h"
#include "shell/path_list.h"
#include "shell/settings.h"

namespace {

// Puts the Win32 dialogs behind the endpoint comment module, which itself knows nothing of
// windows.h. install_comments_ui fills that module's callback tables and a few hooks in other
// modules, so it has to run before they can reach these dialogs. The endpoint dialog reads its
// record from the comment store when it opens and writes it back on OK, while the file chooser
// leaves its result in the device configuration and the settings. UTF-8 paths become UTF-16 for
// the system calls, and the chosen path is turned back. The two hooks at the end only pass load
// and save requests on.
HINSTANCE instance() { return GetModuleHandleW(nullptr); }

struct EndpointInfoParams {
    const char *caption_suffix;
    HsEntry *entry;
};

const int identifier_ids[4] = {IDC_INFO_IDENTIFIER, IDC_INFO_IDENTIFIER2, IDC_INFO_IDENTIFIER3,
                               IDC_INFO_IDENTIFIER4};
const int label_ids[3] = {IDC_INFO_LABEL2, IDC_INFO_LABEL3, IDC_INFO_LABEL4};

// Entry i of the states belongs to map i + 2, hence identifier_ids[i + 1] beside label_ids[i]. The
// first identifier field is never touched here.
void apply_identifier_rules(HWND dialog)
{
    // Without a session or a model the dialog is laid out as for two maps.
    unsigned maps = current_box && current_box->model ? current_box->model->map_count : 2;
    IdentifierFieldStates s =
        identifier_field_states(IsDlgButtonChecked(dialog, IDC_INFO_MAP_SPECIFIC) == BST_CHECKED, maps);
    for (int i = 0; i < 3; ++i) {
        HWND field = GetDlgItem(dialog, identifier_ids[i + 1]);
        EnableWindow(field, s.enabled[i] ? TRUE : FALSE);
        ShowWindow(field, s.shown[i] ? SW_SHOW : SW_HIDE);
        ShowWindow(GetDlgItem(dialog, label_ids[i]), s.shown[i] ? SW_SHOW : SW_HIDE);
    }
}

// Texts are plain ASCII: the characters the rules accept.
void read_text(HWND dialog, int id, char *out, int size) { GetDlgItemTextA(dialog, id, out, size); }

// Returns 0 once the values are stored and 1 when the dialog must stay open, after a message, so
// that the user's input is kept. Nothing reaches the store unless all five texts pass.
int take_endpoint_info(HWND dialog, EndpointInfoParams *params)
{
    char identifiers[4][COMMENT_IDENTIFIER_BYTES];
    char comment[COMMENT_TEXT_BYTES];
    for (int i = 0; i < 4; ++i)
        read_text(dialog, identifier_ids[i], identifiers[i], COMMENT_IDENTIFIER_MAX + 2);
    read_text(dialog, IDC_INFO_COMMENT, comment, COMMENT_TEXT_MAX + 2);
    int ok = comment_text_acceptable(comment);
    for (auto &t : identifiers)
        ok = ok && comment_text_acceptable(t);
    if (!ok) {
        error_dialog(dialog, "%s", invalid_comment_text);
        return 1;
    }
    // Zeroed so that changed starts at 0; the store sets that flag itself.
    EndpointComment values = {};
    values.map_specific = IsDlgButtonChecked(dialog, IDC_INFO_MAP_SPECIFIC) == BST_CHECKED;
    // The size argument counts the terminator, so at most 18 characters of an identifier are kept,
    // and below at most 62 of the comment.
    for (int i = 0; i < 4; ++i)
        snprintf(values.identifiers[i], COMMENT_IDENTIFIER_MAX + 1, "%s", identifiers[i]);
    snprintf(values.comment, COMMENT_TEXT_MAX + 1, "%s", comment);
    if (store_endpoint_comment(hs_entry_key(params->entry), values)) {
        show_error("%s", comment_memory_text);
        return 1;
    }
    return 0;
}

// Ends with 1 for "Specify Comment File" and 0 for Cancel, the values CommentUi::not_configured
// promises.
INT_PTR CALLBACK comment_notice_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        place_dialog_on_open(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDC_SPECIFY_COMMENT_FILE)
            EndDialog(dialog, 1);
        else if (LOWORD(wparam) == IDCANCEL)
            EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

void missing_file_notice(UiWindow owner) { run_confirm_dialog((HWND)owner, IDD_COMMENT_READ_ERROR); }

int not_configured_dialog(UiWindow owner, int after_error)
{
    int id = after_error ? IDD_COMMENT_FILE_ERROR : IDD_COMMENT_NOT_CONFIGURED;
    // Comparing with 1 turns the -1 of a dialog that could not be created into 0, which counts as
    // Skip.
    return DialogBoxParamW(instance(), MAKEINTRESOURCEW(id), (HWND)owner, comment_notice_dlg_proc, 0) == 1;
}

int choose_adapter(UiWindow owner, DeviceConfig *config) { return choose_comment_file((HWND)owner, config); }

void row_notice(UiWindow owner, int template_id, const char *caption)
{
    notice_dialog((HWND)owner, template_id, caption);
}

// The result is always terminated: a failed conversion, such as a text too long for out, gives an
// empty string instead of a partial one.
void to_wide(const char *text, WCHAR *out, int capacity)
{
    if (!MultiByteToWideChar(CP_UTF8, 0, text, -1, out, capacity))
        out[0] = 0;
    out[capacity - 1] = 0;
}

// A folder part too long for the buffer is treated as none, which leaves out empty.
void folder_of(const char *path, WCHAR *out, int capacity)
{
    char folder[DEVICE_CONFIG_PATH_BYTES];
    size_t n = device_path_folder_length(path);
    if (n >= sizeof folder)
        n = 0;
    memcpy(folder, path, n);
    folder[n] = 0;
    to_wide(folder, out, capacity);
}

}  // namespace

void install_comments_ui()
{
    comment_ui.missing_file = missing_file_notice;
    comment_ui.not_configured = not_configured_dialog;
    comment_ui.choose_file = choose_adapter;
    row_popup_ui.notice = row_notice;
    row_popup_ui.endpoint_info = endpoint_info_dialog;
    endpoint_identifier_lookup = endpoint_identifier;
    path_row_popup_handler = path_row_popup;
    card_endpoint_info_dialog = endpoint_info_dialog;
}

INT_PTR CALLBACK endpoint_info_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null until WM_INITDIALOG has stored the pointer; Windows sends some messages, such as
    // WM_SETFONT, before that.
    auto *params = (EndpointInfoParams *)GetWindowLongPtrW(dialog, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        params = (EndpointInfoParams *)lparam;
        place_dialog_on_open(dialog);
        char caption[100], own[64];
        GetWindowTextA(dialog, own, sizeof own);
        endpoint_info_caption(caption, sizeof caption, own, params->caption_suffix ? params->caption_suffix : "");
        SetWindowTextA(dialog, caption);
        // EM_LIMITTEXT restricts only what the user enters, not text set by the program, so
        // take_endpoint_info applies the lengths again.
        for (int id : identifier_ids)
            SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, COMMENT_IDENTIFIER_MAX, 0);
        SendDlgItemMessageA(dialog, IDC_INFO_COMMENT, EM_LIMITTEXT, COMMENT_TEXT_MAX, 0);
        // An endpoint without a record leaves the fields as the dialog template has them.
        if (const EndpointComment *record = find_endpoint_comment(hs_entry_key(params->entry))) {
            CheckDlgButton(dialog, IDC_INFO_MAP_SPECIFIC, record->map_specific ? BST_CHECKED : BST_UNCHECKED);
            for (int i = 0; i < 4; ++i)
                SetDlgItemTextA(dialog, identifier_ids[i], record->identifiers[i]);
            SetDlgItemTextA(dialog, IDC_INFO_COMMENT, record->comment);
        }
        // Has to follow the filling above, because it reads the map-specific check box.
        apply_identifier_rules(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDC_INFO_MAP_SPECIFIC:
            apply_identifier_rules(dialog);
            return TRUE;
        case IDOK:
            // The dialog closes with 1 only after the values were stored.
            if (params && !take_endpoint_info(dialog, params))
                EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 2);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// Returns 1 for OK and 2 for anything else, including a null entry or a dialog that could not be
// created.
int endpoint_info_dialog(UiWindow owner, const char *title, HsEntry *entry)
{
    if (!entry)
        return 2;
    // May live on the stack because DialogBoxParamW returns only after the dialog has closed.
    EndpointInfoParams params = {title, entry};
    INT_PTR r = DialogBoxParamW(instance(), MAKEINTRESOURCEW(IDD_ENDPOINT_INFO), (HWND)owner,
                                endpoint_info_dlg_proc, (LPARAM)&params);
    return r == 1 ? 1 : 2;
}

// Returns 0 with the path stored, or 1 when cancelled or failed. config and settings are written
// only at the very end, so every early return leaves both unchanged.
int choose_comment_file(HWND owner, DeviceConfig *config)
{
    WCHAR file[DEVICE_CONFIG_PATH_CHARS];
    WCHAR folder[DEVICE_CONFIG_PATH_CHARS];
    to_wide(config->comment_file, file, DEVICE_CONFIG_PATH_CHARS);
    folder_of(settings.recent_comment_file, folder, DEVICE_CONFIG_PATH_CHARS);
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    // Pairs of label and pattern, each ended by a null; the literal's own terminator supplies the
    // second null that closes the list.
    ofn.lpstrFilter = L"Tarvo Endpoint Comment File\0*.epc\0All\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = DEVICE_CONFIG_PATH_CHARS;
    // With a null folder Windows picks the starting folder itself.
    ofn.lpstrInitialDir = folder[0] ? folder : nullptr;
    ofn.lpstrDefExt = L"epc";
    // OFN_NOCHANGEDIR keeps the dialog from changing the process's current directory, on which
    // relative paths depend.
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT;
    if (!device_save_file_dialog(&ofn))
        return 1;
    char chosen[DEVICE_CONFIG_PATH_BYTES], fixed[DEVICE_CONFIG_PATH_BYTES];
    if (WideCharToMultiByte(CP_UTF8, 0, file, -1, chosen, sizeof chosen, nullptr, nullptr) <= 0)
        return 1;
    int changed = fix_comment_file_extension(chosen, fixed, sizeof fixed);
    if (changed < 0) {
        show_error("The file name is too long.");
        return 1;
    }
    // The dialog asked about the name before ".epc" was put in: a file of
    // the name that is written is never replaced without asking.
    if (changed == 1) {
        // Example: for "notes.txt" the dialog asked about that name, but "notes.epc" is what gets
        // written, so its existence is checked here.
        WCHAR wide[DEVICE_CONFIG_PATH_CHARS * 2];
        to_wide(fixed, wide, DEVICE_CONFIG_PATH_CHARS * 2);
        if (GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES &&
            continue_cancel_dialog(owner, "?Confirm Save As\r\n\r\n\r\n%s already exists.\r\n\r\nDo you want to replace it?",
                                   fixed) != 1)
            return 1;
    }
    snprintf(config->comment_file, sizeof config->comment_file, "%s", fixed);
    // Remembered so that the next chooser opens in the same folder.
    snprintf(settings.recent_comment_file, sizeof settings.recent_comment_file, "%s", fixed);
    return 0;
}

void load_comment_file_hook(HWND main, DeviceConfig *config) { load_comment_file((UiWindow)main, config); }

// The result of save_comment_file is dropped, so the hook's caller does not learn whether the file
// was written.
void save_comment_file_hook(HWND main, DeviceConfig *config) { save_comment_file((UiWindow)main, config); }
