// The device selection and configuration dialogs (templates 135, 129, 280,
// 281) over the global device_config: filling and reading their controls,
// the common file dialogs and the file password prompt. What they decide
// without windows is in device_select.cpp.
#include "shell/device_select_win.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/ui.h"
#include "resources/resource.h"
#include "shell/comments_win.h"
#include "shell/crypto.h"
#include "shell/device_select.h"
#include "shell/message_win.h"
#include "shell/settings.h"

// While this is null the selection dialog shows its serial console button disabled and ignores a
// click on it.
SerialConsoleHook serial_console_hook = nullptr;
// The two file dialogs are called through these pointers, so a replacement can answer without a
// window. It has to follow the system functions' contract: nonzero with the name in lpstrFile, or
// zero for no name.
FileNameDialog device_open_file_dialog = GetOpenFileNameW;
FileNameDialog device_save_file_dialog = GetSaveFileNameW;

namespace {

// Read limits of the fields, in characters.
enum {
    HOST_CHARS = 255,
    NAME_CHARS = 39,        // communities, user and context names
    PASS_PHRASE_CHARS = 33,
    PATH_CHARS = DEVICE_CONFIG_PATH_CHARS - 1,
    WIDE_PATH = DEVICE_CONFIG_PATH_CHARS,
    // 39 bytes of password and a NUL, 40 in all; the password dialog and its caller both rely on
    // this size.
    PASSWORD_BYTES = CONFIG_PASSWORD_MAX_CHARS + 1,
};

// The filter list must end in two NULs: the one written out and the one the literal adds itself.
const WCHAR config_filter[] = L"Tarvo Config File\0*.lcf\0";

HINSTANCE instance() { return GetModuleHandleW(nullptr); }

// Native code keeps texts as UTF-8; bytes that are not UTF-8 (a file
// written elsewhere) are shown in the ANSI code page. Reads at most size
// bytes of text, which need not end in a NUL.
void to_wide(const char *text, size_t size, WCHAR *out, int capacity)
{
    char bounded[DEVICE_CONFIG_PATH_BYTES + 1];
    size_t length = strnlen(text, size);
    // A longer text is cut to what bounded can hold, leaving room for the NUL added below.
    if (length >= sizeof bounded)
        length = sizeof bounded - 1;
    memcpy(bounded, text, length);
    bounded[length] = 0;
    // MB_ERR_INVALID_CHARS makes the first call fail on bytes that are not UTF-8 instead of
    // replacing them, which is what triggers the second one. A text too long for capacity can fail
    // both and then reads as empty.
    if (!MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bounded, -1, out, capacity) &&
        !MultiByteToWideChar(CP_ACP, 0, bounded, -1, out, capacity))
        out[0] = 0;
    out[capacity - 1] = 0;
    // Passwords and pass phrases pass through here on their way to the controls, so the copy on
    // the stack is cleared.
    wipe(bounded, sizeof bounded);
}

// 0 converted; 1 the UTF-8 form does not fit size bytes (out empty).
int to_utf8(const WCHAR *wide, char *out, size_t size)
{
    // The length -1 includes the NUL in the conversion, so even an empty text returns 1 and counts
    // as converted; 0 means failure.
    if (WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, (int)size, nullptr, nullptr) > 0)
        return 0;
    if (size)
        out[0] = 0;
    return 1;
}

void set_field(HWND dialog, int id, const char *text, size_t size)
{
    // One more than WIDE_PATH, so that a path of WIDE_PATH characters still has room for its NUL.
    WCHAR wide[WIDE_PATH + 1];
    to_wide(text, size, wide, WIDE_PATH + 1);
    SetDlgItemTextW(dialog, id, wide);
    wipe(wide, sizeof wide);
}

// Reads at most max_chars characters of a control as UTF-8 into out. 0
// read; 1 it does not fit the field, reported naming label.
int get_field(HWND dialog, int id, int max_chars, char *out, size_t size, const char *label)
{
    WCHAR wide[WIDE_PATH + 1];
    // Keeps max_chars + 1 within the buffer, which holds WIDE_PATH + 1 characters.
    if (max_chars > WIDE_PATH)
        max_chars = WIDE_PATH;
    // Text beyond max_chars is cut silently here. The "too long" report below concerns the bytes
    // after conversion: 39 two-byte letters are within a limit of 39 characters but need 79 bytes
    // with the NUL.
    GetDlgItemTextW(dialog, id, wide, max_chars + 1);
    int failed = to_utf8(wide, out, size);
    wipe(wide, sizeof wide);
    if (failed)
        error_dialog(dialog, "!Device Configuration Error\r\n\r\n\r\n%s is too long.", label);
    return failed;
}

// The folder part of a UTF-8 path as a wide text; empty when there is none.
void folder_of(const char *path, WCHAR *out, int capacity)
{
    char folder[DEVICE_CONFIG_PATH_BYTES];
    size_t length = device_path_folder_length(path);
    // A folder that does not fit becomes empty rather than a cut path that could name some other
    // folder.
    if (length >= sizeof folder)
        length = 0;
    memcpy(folder, path, length);
    folder[length] = 0;
    to_wide(folder, sizeof folder, out, capacity);
}

// A common dialog that ends without a name: cancelled, or it failed (an
// unusable proposed name, say), which is reported.
void report_file_dialog_failure(HWND owner)
{
    // The code is 0 when the user simply cancelled, so a cancel stays silent.
    DWORD error = CommDlgExtendedError();
    if (error)
        error_dialog(owner, "!File Dialog Error\r\n\r\n\r\nThe file dialog could not be shown (error 0x%04lx).",
                     (unsigned long)error);
}

// Runs a template modally; a dialog that could not be created is reported
// and reads as Cancel.
INT_PTR run_dialog(HWND owner, int template_id, DLGPROC procedure, LPARAM parameter)
{
    INT_PTR result = DialogBoxParamW(instance(), MAKEINTRESOURCEW(template_id), owner, procedure, parameter);
    // DialogBoxParamW returns -1 when it fails and 0 for an invalid owner. The procedures here
    // therefore end their dialogs with 1 or 2; ending one with 0 would be reported as a failure to
    // open.
    if (result == -1 || result == 0) {
        error_dialog(owner, "||Dialog Error\r\n\r\n\r\nDialog %d could not be opened.", template_id);
        return IDCANCEL;
    }
    return result;
}

// Null until WM_INITDIALOG has stored the record. Controls can send WM_COMMAND before that, so the
// procedures test the result before using it.
DeviceConfig *dialog_config(HWND dialog) { return (DeviceConfig *)GetWindowLongPtrW(dialog, DWLP_USER); }

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// --- "Edit Device Configuration" ---------------------------------------------

struct EnableRow {
    // rule is a pointer to a member of DeviceConfigEnables, so one computed flag can drive several
    // controls, such as the three radios of a protocol.
    int id;
    int DeviceConfigEnables::*rule;
};
// Controls without a row here, such as the host and the comment file, are not touched when the
// version or a protocol changes.
const EnableRow enable_rows[] = {
    {IDC_EDIT_GET_COMMUNITY, &DeviceConfigEnables::communities},
    {IDC_EDIT_SET_COMMUNITY, &DeviceConfigEnables::communities},
    {IDC_EDIT_USER_NAME, &DeviceConfigEnables::user_and_context},
    {IDC_EDIT_CONTEXT, &DeviceConfigEnables::user_and_context},
    {IDC_EDIT_AUTH_MD5, &DeviceConfigEnables::auth_protocol},
    {IDC_EDIT_AUTH_SHA, &DeviceConfigEnables::auth_protocol},
    {IDC_EDIT_AUTH_NONE, &DeviceConfigEnables::auth_protocol},
    {IDC_EDIT_AUTH_PASS, &DeviceConfigEnables::auth_pass},
    {IDC_EDIT_PRIV_DES, &DeviceConfigEnables::priv_protocol},
    {IDC_EDIT_PRIV_AES, &DeviceConfigEnables::priv_protocol},
    {IDC_EDIT_PRIV_NONE, &DeviceConfigEnables::priv_protocol},
    {IDC_EDIT_PRIV_PASS, &DeviceConfigEnables::priv_pass},
    {IDC_EDIT_PASSWORD, &DeviceConfigEnables::password},
    {IDC_EDIT_VERIFY_PASSWORD, &DeviceConfigEnables::password},
};

// The fields that the "view keys" box reveals. The two file password fields are not among them, so
// the box has no effect on those.
const int masked_fields[] = {IDC_EDIT_GET_COMMUNITY, IDC_EDIT_SET_COMMUNITY, IDC_EDIT_AUTH_PASS, IDC_EDIT_PRIV_PASS};

int chosen_version(HWND dialog) { return checked(dialog, IDC_EDIT_SNMPV3) ? 3 : 0; }
int chosen_auth(HWND dialog)
{
    // The numbers are those of the record's auth_protocol, and fill_edit_dialog maps them back to
    // radios; the two must change together. The same holds for chosen_priv and priv_protocol.
    return checked(dialog, IDC_EDIT_AUTH_MD5) ? 1 : checked(dialog, IDC_EDIT_AUTH_SHA) ? 2 : 0;
}
int chosen_priv(HWND dialog)
{
    return checked(dialog, IDC_EDIT_PRIV_DES) ? 1 : checked(dialog, IDC_EDIT_PRIV_AES) ? 2 : 0;
}

// A text field of the dialog and where it goes in the record.
struct FieldRow {
    int id;
    int max_chars;
    // offset and size locate a char array inside DeviceConfig, which lets one loop fill the
    // controls and another read them back.
    size_t offset;
    size_t size;
    const char *label;
};
// Taking the offset and size from one member name keeps them in step when a field of the record is
// resized or moved.
#define FIELD_ROW(id, chars, member, label) \
    {id, chars, offsetof(DeviceConfig, member), sizeof(DeviceConfig::member), label}
// take_controls reads in this order and stops at the first field that does not fit, so the order
// also decides which one is reported.
const FieldRow field_rows[] = {
    FIELD_ROW(IDC_EDIT_HOST, HOST_CHARS, host, "IP Address or Host Name"),
    FIELD_ROW(IDC_EDIT_GET_COMMUNITY, NAME_CHARS, get_community, "Get Community"),
    FIELD_ROW(IDC_EDIT_SET_COMMUNITY, NAME_CHARS, set_community, "Set Community"),
    FIELD_ROW(IDC_EDIT_USER_NAME, NAME_CHARS, security_username, "User Name"),
    FIELD_ROW(IDC_EDIT_AUTH_PASS, PASS_PHRASE_CHARS, auth_key, "Auth Pass"),
    FIELD_ROW(IDC_EDIT_PRIV_PASS, PASS_PHRASE_CHARS, priv_key, "Priv Pass"),
    FIELD_ROW(IDC_EDIT_CONTEXT, NAME_CHARS, context_name, "Context"),
    FIELD_ROW(IDC_EDIT_COMMENT_FILE, PATH_CHARS, comment_file, "Endpoint Comment File"),
    FIELD_ROW(IDC_EDIT_PASSWORD, CONFIG_PASSWORD_MAX_CHARS, password, "Password"),
    FIELD_ROW(IDC_EDIT_VERIFY_PASSWORD, CONFIG_PASSWORD_MAX_CHARS, password_confirm, "Verify Password"),
};
#undef FIELD_ROW

// The offset is in bytes, hence the cast to char * before adding it.
char *field_of(DeviceConfig *config, const FieldRow &row) { return (char *)config + row.offset; }

void fill_edit_dialog(HWND dialog, DeviceConfig *config)
{
    set_field(dialog, IDC_EDIT_FILE_NAME, config->file_path, sizeof config->file_path);
    for (const FieldRow &row : field_rows) {
        // EM_LIMITTEXT restricts what the user types, not a text set by the program, so a longer
        // stored value is still shown whole.
        SendDlgItemMessageW(dialog, row.id, EM_LIMITTEXT, row.max_chars, 0);
        set_field(dialog, row.id, field_of(config, row), row.size);
    }
    // CheckRadioButton clears every button from the first id to the last and checks one, so the
    // ids of a group have to form one range with no foreign control in between.
    CheckRadioButton(dialog, IDC_EDIT_SNMPV1, IDC_EDIT_SNMPV3,
                     config->snmp_version == 3 ? IDC_EDIT_SNMPV3 : IDC_EDIT_SNMPV1);
    // A number other than 1 or 2 shows as "none", and would then be saved as 0.
    CheckRadioButton(dialog, IDC_EDIT_AUTH_MD5, IDC_EDIT_AUTH_NONE,
                     config->auth_protocol == 1   ? IDC_EDIT_AUTH_MD5
                     : config->auth_protocol == 2 ? IDC_EDIT_AUTH_SHA
                                                  : IDC_EDIT_AUTH_NONE);
    CheckRadioButton(dialog, IDC_EDIT_PRIV_DES, IDC_EDIT_PRIV_NONE,
                     config->priv_protocol == 1   ? IDC_EDIT_PRIV_DES
                     : config->priv_protocol == 2 ? IDC_EDIT_PRIV_AES
                                                  : IDC_EDIT_PRIV_NONE);
    // Every file is written enciphered: the box is shown checked and
    // cannot be changed.
    CheckDlgButton(dialog, IDC_EDIT_SAVE_ENCRYPTED, BST_CHECKED);
    EnableWindow(GetDlgItem(dialog, IDC_EDIT_SAVE_ENCRYPTED), FALSE);
    CheckDlgButton(dialog, IDC_EDIT_VIEW_KEYS, BST_UNCHECKED);
    // These two calls read the radios and the "view keys" box, so they come after those have been
    // set.
    update_device_config_controls(dialog);
    toggle_masked_fields(dialog);
}

// Every control into form (a copy of the record). 0 taken; 1 a field did
// not fit, reported.
int take_controls(HWND dialog, DeviceConfig *form)
{
    // Disabled controls are read as well, so SNMPv3 names and pass phrases survive a save made
    // with SNMPv1 chosen. A failure part way leaves form half filled, which is why the caller
    // passes a copy.
    for (const FieldRow &row : field_rows)
        if (get_field(dialog, row.id, row.max_chars, field_of(form, row), row.size, row.label))
            return 1;
    form->encrypted = 1;
    form->snmp_version = chosen_version(dialog);
    form->auth_protocol = chosen_auth(dialog);
    form->priv_protocol = chosen_priv(dialog);
    return 0;
}

// A folder of that name counts as existing too.
bool file_exists(const WCHAR *path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// The save-file dialog, the ".lcf" fix-up and the write. 0 saved (path in
// saved); 1 cancelled or failed (reported), the edit dialog stays.
int save_config_file(HWND dialog, DeviceConfig *config, char *saved, size_t saved_size)
{
    WCHAR file[WIDE_PATH];
    WCHAR folder[WIDE_PATH];
    to_wide(config->file_path, sizeof config->file_path, file, WIDE_PATH);
    // The dialog starts in the folder of the file last selected, while the proposed name comes
    // from the record.
    folder_of(device_file_path, folder, WIDE_PATH);
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = config_filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = WIDE_PATH;
    ofn.lpstrInitialDir = folder[0] ? folder : nullptr;
    // The dialog adds the extension to a bare name itself, so its own
    // overwrite question is asked about the name that is written.
    ofn.lpstrDefExt = L"lcf";
    // OFN_NOCHANGEDIR keeps the process's current directory where it was, so relative paths
    // elsewhere do not shift after browsing.
    ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!device_save_file_dialog(&ofn)) {
        report_file_dialog_failure(dialog);
        return 1;
    }
    char chosen[DEVICE_CONFIG_PATH_BYTES];
    WCHAR wide[WIDE_PATH * 2];
    // fixed is -1 for a name that does not fit, 0 for one used as chosen and 1 for one whose
    // extension was changed.
    int fixed = to_utf8(file, chosen, sizeof chosen) ? -1 : fix_device_file_extension(chosen, saved, saved_size);
    // The extension can lengthen the name, so the final name is measured again: it must fit
    // WIDE_PATH wide characters, NUL included. The conversion also supplies wide for the existence
    // test below.
    if (fixed >= 0 && MultiByteToWideChar(CP_UTF8, 0, saved, -1, wide, WIDE_PATH) <= 0)
        fixed = -1;
    if (fixed < 0) {
        error_dialog(dialog, "!Write Error\r\n\r\n\r\nThe file name is too long.");
        return 1;
    }
    // Another extension was replaced after the dialog asked about the
    // name as chosen: ask about the name that is written.
    if (fixed == 1 && file_exists(wide) &&
        continue_cancel_dialog(dialog, "?Confirm Save As\r\n\r\n\r\n%s already exists.\r\n\r\nDo you want to replace it?",
                               saved) != 1)
        return 1;
    // The writer's 0 or 1 is passed on as it is, so a failed write keeps the edit dialog open for
    // another try.
    return write_device_config(dialog, saved, config);
}

// "Save As": 0 saved, 1 the dialog stays open.
int edit_save_as(HWND dialog, DeviceConfig *config)
{
    // 39 UTF-16 units take at most 3 bytes each, so 117 bytes and a NUL fit in these 120. An
    // overlong password is thus judged by config_password_acceptable and not lost in the
    // conversion.
    char password[PASSWORD_BYTES * 3];
    char confirm[PASSWORD_BYTES * 3];
    WCHAR wide[PASSWORD_BYTES];
    GetDlgItemTextW(dialog, IDC_EDIT_PASSWORD, wide, PASSWORD_BYTES);
    int failed = to_utf8(wide, password, sizeof password);
    GetDlgItemTextW(dialog, IDC_EDIT_VERIFY_PASSWORD, wide, PASSWORD_BYTES);
    failed |= to_utf8(wide, confirm, sizeof confirm);
    int acceptable = !failed && config_password_acceptable(password, confirm);
    // The copies are cleared before the message opens, so they do not stay on the stack while it
    // waits for the user.
    wipe(wide, sizeof wide);
    wipe(password, sizeof password);
    wipe(confirm, sizeof confirm);
    if (!acceptable) {
        run_confirm_dialog(dialog, IDD_PASSWORD_MISMATCH);
        return 1;
    }

    // Nothing reaches the record until every field can be stored.
    DeviceConfig form = *config;
    // The || runs the storability check only when all controls were taken, so a single failure
    // gives a single message.
    failed = take_controls(dialog, &form) || check_device_config_storable(dialog, &form);
    if (!failed)
        *config = form;
    // form holds the passwords and keys in plain text and is cleared on success and failure alike.
    wipe(&form, sizeof form);
    if (failed)
        return 1;

    char saved[DEVICE_CONFIG_PATH_BYTES];
    // By now config holds the edited values even if this save is cancelled or fails; only the two
    // paths below wait for a written file.
    if (save_config_file(dialog, config, saved, sizeof saved))
        return 1;
    // Both paths are set before save_recent_files, so that the new file is the current one when it
    // runs.
    snprintf(device_file_path, sizeof device_file_path, "%s", saved);
    snprintf(config->file_path, sizeof config->file_path, "%s", saved);
    save_recent_files();
    return 0;
}

// --- "Select Device Configuration" -------------------------------------------

// The path field into device_file_path.
void take_path_field(HWND dialog)
{
    WCHAR wide[WIDE_PATH];
    GetDlgItemTextW(dialog, IDC_SELECT_PATH, wide, WIDE_PATH);
    // A path that does not fit leaves an empty one, so that a following read cannot pick up the
    // previously selected file.
    if (to_utf8(wide, device_file_path, sizeof device_file_path))
        device_file_path[0] = 0;
}

void show_path_field(HWND dialog)
{
    set_field(dialog, IDC_SELECT_PATH, device_file_path, sizeof device_file_path);
}

void select_browse(HWND dialog)
{
    WCHAR file[WIDE_PATH];
    WCHAR folder[WIDE_PATH];
    to_wide(device_file_path, sizeof device_file_path, file, WIDE_PATH);
    folder_of(device_file_path, folder, WIDE_PATH);
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = config_filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = WIDE_PATH;
    ofn.lpstrInitialDir = folder[0] ? folder : nullptr;
    ofn.lpstrDefExt = L"lcf";
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!device_open_file_dialog(&ofn)) {
        report_file_dialog_failure(dialog);
        return;
    }
    // Converting into a local first means that a name that does not fit leaves the current path
    // and the field unchanged, unlike in take_path_field.
    char chosen[DEVICE_CONFIG_PATH_BYTES];
    if (to_utf8(file, chosen, sizeof chosen))
        return;
    snprintf(device_file_path, sizeof device_file_path, "%s", chosen);
    show_path_field(dialog);
}

// "Connect to Device": 0 read, the dialog ends.
int select_connect(HWND dialog, DeviceConfig *config)
{
    take_path_field(dialog);
    // No provider is passed, so an enciphered file asks for its password through
    // device_password_provider.
    int failed = read_device_config(dialog, config);
    if (!failed)
        save_recent_files();
    // Cleared after a failed read too. The rest of the record stays for the connection.
    wipe_device_config_password(config);
    return failed;
}

// "Edit Device" (fresh 0: the file named by the path field) and "New
// Device" (fresh 1: the defaults).
void select_edit(HWND dialog, DeviceConfig *config, int fresh)
{
    // A new device does not read the path field, so device_file_path keeps its value until a save
    // replaces it.
    if (fresh)
        device_config_defaults(config);
    else
        take_path_field(dialog);
    // With fresh set the read is skipped; otherwise a failed or cancelled read keeps the edit
    // dialog from opening. The path field is refreshed only after a save, which is what result 1
    // means.
    if ((fresh || !read_device_config(dialog, config)) && edit_device_dialog(dialog, config) == 1)
        show_path_field(dialog);
    // The password has to last until here because the edit dialog fills its two password fields
    // from the record.
    wipe_device_config_password(config);
}

// --- the password prompt -----------------------------------------------

}  // namespace

// Has to run before the first enciphered file is read: with no provider set, each prompt counts as
// cancelled.
void install_password_provider() { device_password_provider = config_password_provider; }

// May be replaced or set to null; with null the browse button of the edit dialog does nothing.
CommentFileChooser comment_file_chooser = choose_comment_file;

// Works from the radios as they stand, not from the record, so it is to be called after each
// change to them. Disabling a control leaves its text in place.
void update_device_config_controls(HWND dialog)
{
    DeviceConfigEnables e = device_config_enables(chosen_version(dialog), chosen_auth(dialog), chosen_priv(dialog));
    for (const EnableRow &row : enable_rows)
        EnableWindow(GetDlgItem(dialog, row.id), e.*row.rule ? TRUE : FALSE);
}

void toggle_masked_fields(HWND dialog)
{
    // A mask of 0 turns masking off and shows the text as typed.
    WPARAM mask = checked(dialog, IDC_EDIT_VIEW_KEYS) ? 0 : L'*';
    for (int id : masked_fields) {
        HWND field = GetDlgItem(dialog, id);
        SendMessageW(field, EM_SETPASSWORDCHAR, mask, 0);
        InvalidateRect(field, nullptr, TRUE);
    }
}

// lparam of WM_INITDIALOG is the DeviceConfig to edit, which must outlive the dialog. It ends with
// 1 after a completed save and 2 on cancel.
INT_PTR CALLBACK edit_device_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        place_dialog_on_open(dialog);
        fill_edit_dialog(dialog, (DeviceConfig *)lparam);
        // The file name is read-only: typing starts at the host.
        SetFocus(GetDlgItem(dialog, IDC_EDIT_HOST));
        // FALSE tells the system that the focus has been set here; TRUE would move it to the first
        // control.
        return FALSE;
    case WM_COMMAND: {
        DeviceConfig *config = dialog_config(dialog);
        int id = LOWORD(wparam);
        // BN_CLICKED is 0, so this drops the notifications of the edit fields, such as EN_CHANGE
        // on each keystroke.
        if (HIWORD(wparam) != BN_CLICKED || !config)
            return FALSE;
        switch (id) {
        case IDC_EDIT_SNMPV1:
        case IDC_EDIT_SNMPV3:
        case IDC_EDIT_AUTH_MD5:
        case IDC_EDIT_AUTH_SHA:
        case IDC_EDIT_AUTH_NONE:
        case IDC_EDIT_PRIV_DES:
        case IDC_EDIT_PRIV_AES:
        case IDC_EDIT_PRIV_NONE:
            update_device_config_controls(dialog);
            return TRUE;
        case IDC_EDIT_SAVE_ENCRYPTED:
            CheckDlgButton(dialog, IDC_EDIT_SAVE_ENCRYPTED, BST_CHECKED);
            update_device_config_controls(dialog);
            return TRUE;
        case IDC_EDIT_VIEW_KEYS:
            toggle_masked_fields(dialog);
            return TRUE;
        case IDC_EDIT_COMMENT_BROWSE:
            // On 0 the record's comment_file is copied into the control. "Save As" later reads it
            // back from there, so without this step the old text would overwrite the choice.
            if (comment_file_chooser && !comment_file_chooser(dialog, config))
                set_field(dialog, IDC_EDIT_COMMENT_FILE, config->comment_file, sizeof config->comment_file);
            return TRUE;
        case IDOK:
            if (!edit_save_as(dialog, config))
                EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 2);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

int edit_device_dialog(HWND owner, DeviceConfig *config)
{
    // A dialog that could not be opened comes back as IDCANCEL, so callers see it as 2, the same
    // as a cancel.
    return run_dialog(owner, IDD_EDIT_DEVICE, edit_device_dlg_proc, (LPARAM)config) == 1 ? 1 : 2;
}

// Ends with 1 only after a successful read; editing, browsing and failed reads return to the open
// dialog.
INT_PTR CALLBACK select_device_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        place_dialog_on_open(dialog);
        SendDlgItemMessageW(dialog, IDC_SELECT_PATH, EM_LIMITTEXT, PATH_CHARS, 0);
        show_path_field(dialog);
        EnableWindow(GetDlgItem(dialog, IDC_SELECT_SERIAL_CONSOLE), serial_console_hook ? TRUE : FALSE);
        return TRUE;
    case WM_COMMAND: {
        DeviceConfig *config = dialog_config(dialog);
        if (HIWORD(wparam) != BN_CLICKED || !config)
            return FALSE;
        switch (LOWORD(wparam)) {
        case IDOK:
            if (!select_connect(dialog, config))
                EndDialog(dialog, 1);
            return TRUE;
        case IDC_SELECT_EDIT_DEVICE:
            select_edit(dialog, config, 0);
            return TRUE;
        case IDC_SELECT_NEW_DEVICE:
            select_edit(dialog, config, 1);
            return TRUE;
        case IDC_SELECT_BROWSE:
            select_browse(dialog);
            return TRUE;
        case IDC_SELECT_SERIAL_CONSOLE:
            if (serial_console_hook)
                serial_console_hook(dialog);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 2);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

int select_device_dialog(HWND owner)
{
    // The global record itself is handed over, so on 1 device_config already holds the file that
    // was read. After a cancel it may still hold values from an edit made in the dialog.
    return run_dialog(owner, IDD_SELECT_DEVICE, select_device_dlg_proc, (LPARAM)&device_config) == 1 ? 1 : 2;
}

// lparam is null or a buffer of at least PASSWORD_BYTES bytes, used both for the initial text and
// for the answer.
INT_PTR CALLBACK config_password_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        place_dialog_on_open(dialog);
        SendDlgItemMessageW(dialog, IDC_PASSWORD_FIELD, EM_LIMITTEXT, CONFIG_PASSWORD_MAX_CHARS, 0);
        if (lparam)
            set_field(dialog, IDC_PASSWORD_FIELD, (const char *)lparam, PASSWORD_BYTES);
        return TRUE;
    }
    case WM_COMMAND: {
        char *buffer = (char *)GetWindowLongPtrW(dialog, DWLP_USER);
        if (LOWORD(wparam) == IDOK) {
            char password[PASSWORD_BYTES];
            // A password too long in bytes has been reported by get_field, and the prompt stays
            // open for another try.
            if (get_field(dialog, IDC_PASSWORD_FIELD, CONFIG_PASSWORD_MAX_CHARS, password, sizeof password,
                          "Password"))
                return TRUE;
            // All 40 bytes are copied, not just the text, which is why the buffer may not be
            // smaller.
            if (buffer)
                memcpy(buffer, password, sizeof password);
            wipe(password, sizeof password);
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, 2);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

int config_password_provider(UiWindow owner, void *, char *password, size_t size)
{
    // Starts zeroed so that the prompt opens with an empty field.
    char buffer[PASSWORD_BYTES] = {0};
    int result = run_dialog((HWND)owner, IDD_CONFIG_PASSWORD, config_password_dlg_proc, (LPARAM)buffer) == 1 ? 0 : 1;
    // After a cancel the caller's password is left as it was. A size smaller than the text cuts it
    // to size - 1 bytes and a NUL.
    if (!result && size)
        snprintf(password, size, "%s", buffer);
    wipe(buffer, sizeof buffer);
    return result;
}
