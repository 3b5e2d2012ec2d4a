// The Transfer menu's commands, dialogs 283 and 284, prepare_file_transfer,
// resolve_host, pick_folder and update_transfer_menu (see
// transfer_commands_win.h).
#include "transfer/transfer_commands_win.h"

#include <commdlg.h>
#include <shobjidl.h>
#include <stdio.h>
#include <string.h>

#include "core/box.h"
#include "core/card.h"
#include "core/models.h"
#include "core/ui.h"
#include "resources/transfer_ids.h"
#include "transfer/tftp_server_win.h"
#include "transfer/transfer_logic.h"
#include "transfer/transfer_messages.h"

// Runs a Transfer menu command from the click to the start of the transfer. A command checks that
// a device is selected, asks for a card where one is needed, and describes itself in a Command
// record for run_command. That shows the configuration dialog, asks for the file or folder, and
// calls prepare_file_transfer before opening the status window. The dialog writes the global
// file_transfer_config and prepare_file_transfer reads it, so the dialog has to come first. In the
// embedded mode the TFTP server must be listening before the device is told to start, and it is
// released again if the device refuses.
Card *(*choose_card_hook)(HWND owner, Box *box, int which);

namespace {

// Remembered folders of the file dialogs, for the run of the program.
wchar_t config_folder[260];
// Empty until a firmware file has been chosen; ask_local_file then passes no initial folder and
// leaves the choice to Windows.
wchar_t firmware_folder[260];

enum { DIALOG_SAVE, DIALOG_OPEN, DIALOG_FOLDER };
// Picks both the filter list and the default extension in ask_local_file; a folder command carries
// a value too, but it has no effect there.
enum { FILTER_CFG, FILTER_RUN };

// What distinguishes one menu command from another in run_command. The commands fill it by
// position, so a field added or moved here means changing each initialiser below.
struct Command {
    // The negative values are no FileKind: those commands take their transfer code from the card's
    // type instead of kind_code, and run_command tests the sign before it asks device_sends.
    int kind;                 // FileKind, or -1 card firmware, -2 card FPGA
    const char *caption;
    int done_message;
    int note_after_seconds;
    int note_minutes;
    // Counts only when the server runs on this PC; in the remote modes run_command asks for a
    // typed name instead, whatever stands here.
    int dialog;
    const wchar_t *title;
    int filter;
    wchar_t *folder;          // remembered folder of the group, or null
};

// The text arrives whole or not at all: when it does not fit with its terminator, out becomes
// empty. "abc" needs 4 bytes, so a capacity of 3 gives "".
void utf8_of(const wchar_t *w, char *out, int capacity)
{
    if (!WideCharToMultiByte(CP_UTF8, 0, w, -1, out, capacity, nullptr, nullptr))
        out[0] = '\0';
}

// The counterpart of utf8_of with the same rule for text that does not fit. Malformed UTF-8 is no
// failure here, since the strict flag is not passed.
void wide_of(const char *s, wchar_t *out, int capacity)
{
    if (!MultiByteToWideChar(CP_UTF8, 0, s, -1, out, capacity))
        out[0] = 0;
}

// out (260) := a followed by b, cut to fit.
void join(wchar_t *out, const wchar_t *a, const wchar_t *b)
{
    // Holds both parts at their longest, 259 + 259 characters and a terminator. Building the
    // result here first also lets out be the same array as a or b, which run_command and
    // get_rtb_config rely on.
    wchar_t buffer[520];
    lstrcpynW(buffer, a, 260);
    int n = lstrlenW(buffer);
    lstrcpynW(buffer + n, b, 260);
    lstrcpynW(out, buffer, 260);
}

// Splits path at its last separator: folder (with the separator) and base
// name without the extension. 0, or 1 when there is no name.
int split_path(const wchar_t *path, wchar_t *folder, wchar_t *base)
{
    int cut = 0;
    for (int i = 0; path[i]; i++)
        if (path[i] == L'\\' || path[i] == L'/' || path[i] == L':')
            cut = i + 1;
    // The count of lstrcpynW includes the terminator, so cut + 1 copies exactly cut characters;
    // with cut 0 the folder becomes empty.
    lstrcpynW(folder, path, cut + 1 < 260 ? cut + 1 : 260);
    lstrcpynW(base, path + cut, 260);
    int dot = -1;
    for (int i = 0; base[i]; i++)
        if (base[i] == L'.')
            dot = i;
    // A dot in first place is kept, so a name like .cfg stays whole instead of becoming empty.
    if (dot > 0)
        base[dot] = 0;
    return base[0] ? 0 : 1;
}

// The base name of the device configuration file, or "config".
void device_base_name(wchar_t *out, int capacity)
{
    // Both a missing hook and a null answer lead to an empty path, and from there to the name
    // "config".
    const char *path = transfer_device_file_hook ? transfer_device_file_hook() : "";
    wchar_t wide[780];
    wide_of(path ? path : "", wide, 780);
    wchar_t dir[260], base[260];
    if (!wide[0] || split_path(wide, dir, base))
        lstrcpynW(out, L"config", capacity);
    else
        lstrcpynW(out, base, capacity);
}

// Drive and folder of path into folder (260).
void remember_folder(wchar_t *folder, const wchar_t *path)
{
    // Commands without a remembered folder pass null, as get_fae_info does.
    if (!folder)
        return;
    wchar_t base[260];
    // The result is not needed, as the folder is written even when the path has no name. A bare
    // name such as unit.cfg empties the remembered folder.
    split_path(path, folder, base);
}

}

// Called through pointers so that the system's dialogs can be replaced; a replacement must fill
// lpstrFile and return nonzero for a chosen file, as the Windows functions do.
TransferFileDialog transfer_open_file_dialog = GetOpenFileNameW;
TransferFileDialog transfer_save_file_dialog = GetSaveFileNameW;

namespace {
// Handed to remote_filename_dlg_proc through the dialog's creation parameter. It lives on the
// stack of ask_remote_name, which is enough because DialogBoxParamW returns only after the dialog
// has closed.
struct RemoteNameParams {
    const wchar_t *title;
    wchar_t *path;  // 260, in: proposal, out: the typed name
};
}  // namespace

// 0 when a name was accepted. Cancel ends the dialog with 2 and a dialog that cannot be created
// gives 0 or -1, so comparing with 1 turns them all into 1, with path left as it was.
int ask_remote_name(HWND owner, const wchar_t *title, wchar_t *path)
{
    RemoteNameParams p = {title, path};
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_REMOTE_FILENAME), owner,
                           remote_filename_dlg_proc, (LPARAM)&p) == 1
               ? 0
               : 1;
}

namespace {

int ask_local_file(HWND owner, const Command &c, const wchar_t *proposal, wchar_t *path)
{
    // The dialog reads this buffer as the proposed name before it writes the choice into it, so it
    // must hold a terminated string even without a proposal.
    lstrcpynW(path, proposal ? proposal : L"", 260);
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    // The filter is a list of label and pattern pairs closed by an empty string; the explicit \0
    // at the end plus the literal's own terminator make that closing pair of zeros.
    ofn.lpstrFilter = c.filter == FILTER_RUN ? L"RUN File\0*.run\0All\0*.*\0" : L"CFG File\0*.cfg\0All\0*.*\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = 260;
    ofn.lpstrTitle = c.title;
    ofn.lpstrInitialDir = c.folder && c.folder[0] ? c.folder : nullptr;
    // Added by the dialog when the user types a name without an extension.
    ofn.lpstrDefExt = c.filter == FILTER_RUN ? L"run" : L"cfg";
    // Saving asks before it overwrites a file, while opening insists that the file exists. Cancel
    // and a dialog error both come back as 1.
    if (c.dialog == DIALOG_SAVE) {
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
        return transfer_save_file_dialog(&ofn) ? 0 : 1;
    }
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    return transfer_open_file_dialog(&ofn) ? 0 : 1;
}

// Gives the direction of a transfer: these kinds travel from the device to the PC. The answer
// decides whether the embedded server expects a write or a read request, and it ignores the other
// direction, so a new "get" kind has to be listed here.
int device_sends(int kind)
{
    return kind == FILE_GET_CURRENT_CONFIG || kind == FILE_GET_BACKUP_CONFIG || kind == FILE_GET_RTB_STARTUP_CONFIG ||
           kind == FILE_GET_RTB_WORKING_CONFIG || kind == FILE_GET_FAE_INFO;
}

// The device family's own code for a file kind, or 0 when the model, its operations or this
// function is absent. box must not be null; the commands make sure of that with no_device.
uint8_t kind_code(Box *box, int kind)
{
    const DeviceOps *ops = box->model ? box->model->ops : nullptr;
    return ops && ops->file_kind_code ? ops->file_kind_code(box, (FileKind)kind) : 0;
}

// What every command shares once it knows its file kind: the transfer
// configuration dialog, the file (local, remote or a folder; its folder
// remembered), the network-settings warning, then the start of the
// transfer and its status window.
int run_command(HWND owner, Box *box, const Command &c, Card *card, uint8_t code, uint8_t slot,
                const wchar_t *proposal)
{
    // Set before the dialog opens, because the dialog looks at the session's SFTP capability and
    // prepare_file_transfer later prefers this box to the one it is passed.
    file_transfer_config.session = box;
    if (DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_TRANSFER_CONFIG), owner,
                        transfer_config_dlg_proc, (LPARAM)&file_transfer_config) != 1)
        return 1;
    wchar_t path[260] = L"";
    // Read only now, since the dialog above may have changed it.
    int mode = file_transfer_config.mode;
    if (mode == TRANSFER_REMOTE_TFTP || mode == TRANSFER_REMOTE_SFTP) {
        // The remembered folder and the proposal together form the suggested name. A missing one
        // counts as empty, so a first send command starts with a blank field.
        join(path, c.folder ? c.folder : L"", proposal ? proposal : L"");
        if (ask_remote_name(owner, c.title, path))
            return 1;
        remember_folder(c.folder, path);
    } else if (c.dialog == DIALOG_FOLDER) {
        // path is still empty here, so the folder dialog gets no starting folder, and the choice
        // is not remembered.
        if (pick_folder(path, c.title))
            return 1;
    } else {
        if (ask_local_file(owner, c, proposal, path))
            return 1;
        remember_folder(c.folder, path);
    }
    // Asked after the file is known but before prepare_file_transfer, so a refusal leaves the
    // device untouched.
    if (c.kind == FILE_SEND_CURRENT_CONFIG_WITH_NETWORK &&
        continue_cancel_dialog(
            owner,
            "Warning\r\nThis procedure applies a configuration file to the XCU.  The configuration\r\nwill include "
            "modifications to the current network settings.  If these\r\nmodifications alter the IP addressing or SNMP "
            "configuration, Tarvo will\r\nlose communication with the unit midway through the procedure.  If a "
            "communication\r\nerror does occur, Tarvo will terminate.  Restart Tarvo with a device\r\nconfiguration "
            "appropriate for the modified network configuration.\r\n\r\nDo you wish to continue?\r\n") != 1)
        return 1;
    // The device is given a name inside the chosen folder: with C:\out and a controller1 of 3 the
    // path becomes C:\out\FAE3.
    if (c.kind == FILE_GET_FAE_INFO) {
        char tail[32];
        wchar_t wide_tail[32];
        snprintf(tail, sizeof tail, "\\FAE%d", (int)box->controller1);
        wide_of(tail, wide_tail, 32);
        join(path, path, wide_tail);
    }
    // The sign test keeps the card firmware and FPGA commands, whose kinds are negative, counted
    // as sends. The status window opens only when the start succeeded.
    if (prepare_file_transfer(owner, box, path, code, slot, c.caption, c.kind >= 0 && device_sends(c.kind)) == 0)
        open_transfer_status(owner, box, c.done_message, card, owner, c.caption, c.note_after_seconds, c.note_minutes);
    // 0 says that the user went through all the dialogs, not that a transfer is running; it is
    // also returned when prepare_file_transfer failed.
    return 0;
}

// 1 means stop: the message has been shown and the calling command returns at once. The commands
// run this first because the code after it uses box without a check.
int no_device(Box *box)
{
    if (box)
        return 0;
    show_error("Please select a device.");
    return 1;
}

// Null ends the command, whether no hook is installed or the hook returned no card. Only the
// missing hook gets a message here; update_transfer_menu normally greys these commands in that
// case.
Card *choose_card(HWND owner, Box *box, int which)
{
    if (!choose_card_hook) {
        show_error("No card can be chosen.");
        return nullptr;
    }
    return choose_card_hook(owner, box, which);
}

// Indexed by the transfer mode, 0 to 4, so the order must stay that of the modes and of their
// radio buttons.
const wchar_t *const help_texts[5] = {
    L"Tarvo will enable an internal TFTP server to perform the transfer.  This may cause a Windows Security Alert or "
    L"an alert from the system firewall software.  It is necessary to allow UDP port 69 (TFTP) access through the "
    L"firewall.  Also, if another TFTP server is active on the system, it will need to be disabled. ",
    L"The file transfer will be performed by a TFTP server running on the same PC that Tarvo is running on.  It is "
    L"the user's responsibility to install and start the TFTP server.\r\n\r\nPlease note most TFTP servers have the "
    L"concept of a root folder.  File transfers are relative to the location of this folder.  Tarvo must be "
    L"configured with the location of the root folder.",
    L"The file transfer will be performed by a TFTP server running on a remote host.",
    L"The file transfer will be performed by an SFTP server running on the same PC that Tarvo is running on.  It is "
    L"the user's responsibility to install and start the SFTP server.\r\n\r\nPlease note most SFTP servers have the "
    L"concept of a root folder.  File transfers are relative to the location of this folder.  Tarvo must be "
    L"configured with the location of the root folder.",
    L"The file transfer will be performed by an SFTP server running on a remote host.",
};

// Relies on the five radio buttons having consecutive ids in mode order: button
// IDC_FTC_MODE_EMBEDDED + 3 stands for mode 3. With none checked the embedded server, 0, is
// assumed.
int checked_mode(HWND dialog)
{
    for (int m = 0; m < 5; m++)
        if (IsDlgButtonChecked(dialog, IDC_FTC_MODE_EMBEDDED + m) == BST_CHECKED)
            return m;
    return 0;
}

// Enables just the fields the mode uses; a disabled field keeps its text, so switching back and
// forth loses nothing. mode must be 0 to 4, as it indexes help_texts unchecked.
void follow_mode(HWND dialog, int mode)
{
    BOOL root = mode == TRANSFER_LOCAL_TFTP || mode == TRANSFER_LOCAL_SFTP;
    BOOL host = mode == TRANSFER_REMOTE_TFTP || mode == TRANSFER_REMOTE_SFTP;
    BOOL sftp = mode == TRANSFER_LOCAL_SFTP || mode == TRANSFER_REMOTE_SFTP;
    EnableWindow(GetDlgItem(dialog, IDC_FTC_ROOT), root);
    EnableWindow(GetDlgItem(dialog, IDC_FTC_BROWSE), root);
    EnableWindow(GetDlgItem(dialog, IDC_FTC_HOST), host);
    EnableWindow(GetDlgItem(dialog, IDC_FTC_USER), sftp);
    EnableWindow(GetDlgItem(dialog, IDC_FTC_PASSWORD), sftp);
    SetDlgItemTextW(dialog, IDC_FTC_HELP, help_texts[mode]);
}

void set_text_utf8(HWND dialog, int id, const char *text)
{
    wchar_t wide[780];
    wide_of(text, wide, 780);
    SetDlgItemTextW(dialog, id, wide);
}

void get_text_utf8(HWND dialog, int id, char *out, int capacity, int max_chars)
{
    wchar_t wide[780];
    // The count passed to Windows includes the terminator, hence the + 1: a limit of 41 characters
    // asks for 42. The cap keeps a larger limit inside the buffer.
    GetDlgItemTextW(dialog, id, wide, max_chars + 1 < 780 ? max_chars + 1 : 780);
    utf8_of(wide, out, capacity);
}

}  // namespace

INT_PTR CALLBACK transfer_config_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null until WM_INITDIALOG has stored the pointer, and messages do arrive before that; only
    // the initialisation and the command handling may use it.
    FileTransferConfig *ftc = (FileTransferConfig *)GetWindowLongPtrW(dialog, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG: {
        ftc = (FileTransferConfig *)lparam;
        SetWindowLongPtrW(dialog, DWLP_USER, (LONG_PTR)ftc);
        place_dialog_on_open(dialog);
        // These limits match the character counts used when OK reads the fields back, so typed
        // text is not cut there.
        SendDlgItemMessageW(dialog, IDC_FTC_ROOT, EM_LIMITTEXT, 259, 0);
        SendDlgItemMessageW(dialog, IDC_FTC_HOST, EM_LIMITTEXT, 41, 0);
        SendDlgItemMessageW(dialog, IDC_FTC_USER, EM_LIMITTEXT, 32, 0);
        SendDlgItemMessageW(dialog, IDC_FTC_PASSWORD, EM_LIMITTEXT, 32, 0);
        set_text_utf8(dialog, IDC_FTC_ROOT, ftc->root_dir);
        set_text_utf8(dialog, IDC_FTC_HOST, ftc->remote_host);
        set_text_utf8(dialog, IDC_FTC_USER, ftc->sftp_user);
        set_text_utf8(dialog, IDC_FTC_PASSWORD, ftc->sftp_password);
        // A stored mode outside 0 to 4 falls back to the embedded server, before it can select a
        // button or index the help texts.
        int mode = ftc->mode >= 0 && ftc->mode <= 4 ? ftc->mode : 0;
        CheckRadioButton(dialog, IDC_FTC_MODE_EMBEDDED, IDC_FTC_MODE_REMOTE_SFTP, IDC_FTC_MODE_EMBEDDED + mode);
        follow_mode(dialog, mode);
        // Has to come after follow_mode, which fills in the help text: the dialog opens with it
        // blank and shows it once a mode is clicked.
        SetDlgItemTextW(dialog, IDC_FTC_HELP, L"");
        // Greys only the two SFTP buttons. A mode remembered from another device can still be an
        // SFTP one and stay checked, which is why OK tests the capability again.
        if (!ftc->session || !ftc->session->cap_sftp) {
            EnableWindow(GetDlgItem(dialog, IDC_FTC_MODE_LOCAL_SFTP), FALSE);
            EnableWindow(GetDlgItem(dialog, IDC_FTC_MODE_REMOTE_SFTP), FALSE);
        }
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wparam);
        if (id >= IDC_FTC_MODE_EMBEDDED && id <= IDC_FTC_MODE_REMOTE_SFTP && HIWORD(wparam) == BN_CLICKED) {
            follow_mode(dialog, checked_mode(dialog));
            return TRUE;
        }
        // The current text serves as the starting folder, and the field changes only when a folder
        // was really picked.
        if (id == IDC_FTC_BROWSE) {
            wchar_t folder[260];
            GetDlgItemTextW(dialog, IDC_FTC_ROOT, folder, 260);
            if (pick_folder(folder, L"Select root folder for local TFTP or SFTP server") == 0)
                SetDlgItemTextW(dialog, IDC_FTC_ROOT, folder);
            return TRUE;
        }
        if (id == IDOK) {
            int mode = checked_mode(dialog);
            // The settings are stored before they are checked, because the checks below read them
            // from ftc. They therefore stay stored when a check fails and the dialog remains open.
            ftc->mode = mode;
            get_text_utf8(dialog, IDC_FTC_ROOT, ftc->root_dir, sizeof ftc->root_dir, 259);
            get_text_utf8(dialog, IDC_FTC_HOST, ftc->remote_host, sizeof ftc->remote_host, 41);
            get_text_utf8(dialog, IDC_FTC_USER, ftc->sftp_user, sizeof ftc->sftp_user, 32);
            get_text_utf8(dialog, IDC_FTC_PASSWORD, ftc->sftp_password, sizeof ftc->sftp_password, 32);
            bool sftp = mode == TRANSFER_LOCAL_SFTP || mode == TRANSFER_REMOTE_SFTP;
            bool remote = mode == TRANSFER_REMOTE_TFTP || mode == TRANSFER_REMOTE_SFTP;
            char numeric[1025];
            SOCKADDR_STORAGE address;
            int length = 0;
            // The first failing check shows its message and leaves the dialog open for correction;
            // only when none fails does it end with 1, the value run_command waits for. Resolving
            // the host may take a while, and the dialog does not respond meanwhile.
            if (sftp && (!ftc->session || !ftc->session->cap_sftp))
                error_dialog(dialog, "Error\r\n\r\n\r\nThe current device does not support SFTP transfers.\r\nPlease "
                                     "choose a TFTP transfer method.");
            else if (remote && resolve_host(ftc->remote_host, numeric, &address, &length))
                error_dialog(dialog, "Error\r\n\r\n\r\nRemote Host IP Address is invalid.");
            else if (sftp && !ftc->sftp_user[0])
                error_dialog(dialog, "Error\r\n\r\n\r\nSFTP requires a username.");
            else if (sftp && !ftc->sftp_password[0])
                error_dialog(dialog, "Error\r\n\r\n\r\nSFTP requires a password.");
            else
                EndDialog(dialog, 1);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, 2);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

INT_PTR CALLBACK remote_filename_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    RemoteNameParams *p = (RemoteNameParams *)GetWindowLongPtrW(dialog, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG:
        p = (RemoteNameParams *)lparam;
        SetWindowLongPtrW(dialog, DWLP_USER, (LONG_PTR)p);
        place_dialog_on_open(dialog);
        SetDlgItemTextW(dialog, IDC_RFN_TITLE, p->title);
        // Limits typing only: a longer proposal set by the next line is still shown in full, and
        // the 260-character buffer at OK can take it.
        SendDlgItemMessageW(dialog, IDC_RFN_NAME, EM_LIMITTEXT, 56, 0);
        SetDlgItemTextW(dialog, IDC_RFN_NAME, p->path);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            wchar_t text[260];
            GetDlgItemTextW(dialog, IDC_RFN_NAME, text, 260);
            // An empty name is not accepted; the dialog simply stays open. p->path is written only
            // on OK, so Cancel keeps the proposal.
            if (text[0]) {
                lstrcpynW(p->path, text, 260);
                EndDialog(dialog, 1);
            }
            return TRUE;
        }
        if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, 2);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// Turns a host name or numeric address into a socket address and its numeric text. numeric must
// have room for 1025 bytes. The outputs count only when 0 is returned; an empty or null host gives
// 1.
int resolve_host(const char *host, char *numeric, SOCKADDR_STORAGE *address, int *length)
{
    *length = 0;
    numeric[0] = '\0';
    if (!host || !host[0])
        return 1;
    // The address family stays unspecified, so both IPv4 and IPv6 hosts are accepted; the first
    // answer is the one used.
    addrinfo hints = {};
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo *answer = nullptr;
    // The numeric service puts port 161 into the address, which local_address_for_device needs for
    // its connect.
    if (getaddrinfo(host, "161", &hints, &answer) != 0 || !answer)
        return 1;
    // Guards the memcpy below against an address larger than the caller's structure.
    int ok = answer->ai_addrlen <= sizeof(SOCKADDR_STORAGE) && answer->ai_addrlen <= 128;
    if (ok) {
        memcpy(address, answer->ai_addr, answer->ai_addrlen);
        *length = (int)answer->ai_addrlen;
        // NI_NUMERICHOST yields the address in digits without a reverse name lookup.
        ok = getnameinfo(answer->ai_addr, (socklen_t)answer->ai_addrlen, numeric, 1025, nullptr, 0, NI_NUMERICHOST) == 0;
    }
    freeaddrinfo(answer);
    return ok ? 0 : 1;
}

namespace {
// The host part of the device's host text: net-snmp peer names may carry a
// transport prefix ("udp:") and a port ("10.0.0.1:16161", "[fe80::1]:161").
void host_part(const char *text, char *out, size_t capacity)
{
    if (strncmp(text, "udp6:", 5) == 0)
        text += 5;
    else if (strncmp(text, "udp:", 4) == 0)
        text += 4;
    snprintf(out, capacity, "%s", text);
    if (out[0] == '[') {
        char *end = strchr(out, ']');
        if (end) {
            *end = '\0';
            // The length still counts the opening bracket, so this many bytes from out + 1 include
            // the terminator. For [fe80::1 it is 8: seven characters and the zero.
            memmove(out, out + 1, strlen(out));
        }
        return;
    }
    // Exactly one colon marks a port. Two or more mean a bare IPv6 address, which must stay whole.
    char *colon = strchr(out, ':');
    if (colon && !strchr(colon + 1, ':'))
        *colon = '\0';
}

// This PC's address on the route to the device, and the device's own
// numeric address: 0, or 1.
int local_address_for_device(SOCKADDR_STORAGE *local, int *local_length, char *local_text, char *device_text)
{
    const char *host_text = transfer_device_host_hook ? transfer_device_host_hook() : nullptr;
    if (!host_text)
        return 1;
    char host[256];
    host_part(host_text, host, sizeof host);
    SOCKADDR_STORAGE device;
    int device_length = 0;
    if (resolve_host(host, device_text, &device, &device_length))
        return 1;
    // The socket only serves to ask for the route: connecting a UDP socket sends nothing but makes
    // Windows choose the local address, which getsockname then reads. On a PC with several
    // networks this finds the one facing the device.
    SOCKET s = socket(device.ss_family, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET)
        return 1;
    int length = sizeof *local;
    // The order matters, as the local address is known only after connect. The first failure skips
    // the rest, and the socket is closed either way.
    int bad = connect(s, (const sockaddr *)&device, device_length) == SOCKET_ERROR ||
              getsockname(s, (sockaddr *)local, &length) == SOCKET_ERROR ||
              getnameinfo((const sockaddr *)local, length, local_text, 1025, nullptr, 0, NI_NUMERICHOST) != 0;
    closesocket(s);
    *local_length = length;
    return bad;
}
}  // namespace

// Gets everything ready on the PC and then tells the device to start: the server's address, the
// file name as the device must ask for it, the protocol, the embedded server, and last the
// device's own start. Each step depends on those before it, and a failure returns 1 with nothing
// started on the device.
int prepare_file_transfer(HWND owner, Box *device, const wchar_t *path, uint8_t code, uint8_t slot,
                          const char *description, int device_sends_file)
{
    Box *box = file_transfer_config.session ? file_transfer_config.session : device;
    int mode = file_transfer_config.mode;
    char server_text[1025] = "";
    // Filled only when the server runs on this PC; the embedded server uses it as the one host it
    // answers.
    char device_text[1025] = "";
    SOCKADDR_STORAGE address = {};
    int address_length = 0;
    char path8[TRANSFER_PATH_BYTES];
    utf8_of(path, path8, sizeof path8);
    char name[TRANSFER_PATH_BYTES];
    char server_root[TRANSFER_PATH_BYTES] = "";
    if (mode == TRANSFER_REMOTE_TFTP || mode == TRANSFER_REMOTE_SFTP) {
        if (resolve_host(file_transfer_config.remote_host, server_text, &address, &address_length)) {
            error_dialog(owner, "Error\r\n\r\n\r\nUnable to resolve target host to a valid IP address.");
            return 1;
        }
    } else if (local_address_for_device(&address, &address_length, server_text, device_text)) {
        error_dialog(owner, "Error\r\n\r\n\r\nUnable to determine local IP address for transfer.");
        return 1;
    }
    // Derives the name sent to the device and the root folder for the embedded server from the
    // mode, the configured root and the path. A nonzero result is a reason code that
    // transfer_name_message turns into text.
    int refusal = transfer_device_name(mode, file_transfer_config.root_dir, path8, name, sizeof name, server_root,
                                       sizeof server_root);
    if (refusal) {
        error_dialog(owner, "%s", transfer_name_message(refusal));
        return 1;
    }
    const DeviceOps *ops = box->model ? box->model->ops : nullptr;
    // Done for the TFTP modes as well, with sftp 0, so that the device's setting follows the mode
    // chosen now. Devices without SFTP are not asked.
    if (box->cap_sftp && ops && ops->set_transfer_protocol) {
        int sftp = mode == TRANSFER_LOCAL_SFTP || mode == TRANSFER_REMOTE_SFTP;
        if (ops->set_transfer_protocol(box, sftp, file_transfer_config.sftp_user, file_transfer_config.sftp_password)) {
            error_dialog(owner, "Error\r\n\r\n\r\nError setting file transfer protocol TFTP | SFTP.");
            return 1;
        }
    }
    if (mode == TRANSFER_EMBEDDED_TFTP) {
        TftpServerParams &p = tftp_server_params;
        // The server thread works on this global itself, not on a copy, so it must be filled
        // completely before start_tftp_server.
        memset(&p, 0, sizeof p);
        GetWindowRect(owner, &p.owner_rect);
        wide_of(server_root, p.root_dir, 260);
        p.local_address = address;
        p.address_length = address_length;
        snprintf(p.expect_host, sizeof p.expect_host, "%s", device_text);
        // The device is the TFTP client, so a file it sends arrives as a write request and a file
        // it fetches as a read request.
        p.expect_opcode = device_sends_file ? TFTP_WRQ : TFTP_RRQ;
        snprintf(p.expect_name, sizeof p.expect_name, "%s", name);
        p.port = tftp_server_port;
        // Returns only once the server listens or has failed, so the device's first request cannot
        // come too early.
        if (start_tftp_server())
            return 1;
    }
    uint32_t family_word = 0;
    memcpy(&family_word, &address, sizeof family_word);
    int failed = ops && ops->start_file_transfer &&
                 ops->start_file_transfer(box, family_word, server_text, name, code, slot) != 0;
    if (failed) {
        // Without this the server window would stay open, waiting for a request the device will
        // not send.
        if (mode == TRANSFER_EMBEDDED_TFTP)
            release_tftp_server();
        error_dialog(owner, "Error\r\n\r\n\r\nError starting \"%s\" file transfer.", description);
        return 1;
    }
    return 0;
}

// The item dialog's class and interfaces, spelled out so no GUID library
// is needed.
const CLSID clsid_file_open_dialog = {0xdc1c5a9c, 0xe88a, 0x4dde, {0xa5, 0xa1, 0x60, 0xf8, 0x2a, 0x20, 0xae, 0xf7}};
const IID iid_file_open_dialog = {0xd57c7288, 0xd4ad, 0x4768, {0xbe, 0x02, 0x9d, 0x96, 0x95, 0x32, 0xd9, 0x60}};
const IID iid_shell_item = {0x43826d1e, 0xe718, 0x42ee, {0xbc, 0x55, 0xa1, 0xe2, 0x61, 0xc3, 0x7b, 0xfe}};

// folder (260) is both the starting folder and the result. It changes only when 0 is returned;
// cancelling or a COM failure gives 1.
int pick_folder(wchar_t *folder, const wchar_t *title)
{
    IFileOpenDialog *dialog = nullptr;
    // COM may already be initialised on this thread. A repeated call in the same mode succeeds and
    // needs its own CoUninitialize; one in another mode fails and must not be undone, though the
    // dialog may still work. Hence the test of init at the end.
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int result = 1;
    if (SUCCEEDED(CoCreateInstance(clsid_file_open_dialog, nullptr, CLSCTX_INPROC_SERVER, iid_file_open_dialog,
                                   (void **)&dialog))) {
        FILEOPENDIALOGOPTIONS options = 0;
        dialog->GetOptions(&options);
        // Adds to the options the dialog already has instead of replacing its defaults.
        dialog->SetOptions(options | FOS_PICKFOLDERS);
        if (title && title[0])
            dialog->SetTitle(title);
        IShellItem *start = nullptr;
        // A starting folder that no longer exists is simply skipped and the dialog opens where
        // Windows chooses.
        if (folder[0] && SUCCEEDED(SHCreateItemFromParsingName(folder, nullptr, iid_shell_item, (void **)&start))) {
            dialog->SetFolder(start);
            start->Release();
        }
        IShellItem *item = nullptr;
        if (SUCCEEDED(dialog->Show(nullptr)) && SUCCEEDED(dialog->GetResult(&item))) {
            wchar_t *name = nullptr;
            if (SUCCEEDED(item->GetDisplayName(SIGDN_DESKTOPABSOLUTEPARSING, &name))) {
                lstrcpynW(folder, name, 260);
                // The shell allocated the name, and the caller has to free it once it is copied.
                CoTaskMemFree(name);
                result = 0;
            }
            item->Release();
        }
        // The dialog must be released before CoUninitialize, which may unload the code behind it.
        dialog->Release();
    }
    if (SUCCEEDED(init))
        CoUninitialize();
    return result;
}

void update_transfer_menu(HMENU menu, Box *box)
{
    for (const TransferMenuItem &item : transfer_menu_items) {
        // The item's own rule decides first; the card test below can only switch an item off,
        // never on.
        int on = transfer_menu_enabled(box, item);
        // The card commands need the card chooser the shell installs.
        bool card_command = item.id == 32799 || item.id == 32818 || item.kind == FILE_GET_RTB_STARTUP_CONFIG ||
                            item.kind == FILE_GET_RTB_WORKING_CONFIG || item.kind == FILE_SEND_RTB_CONFIG;
        if (card_command && !choose_card_hook)
            on = 0;
        EnableMenuItem(menu, item.id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    }
}

// --- The commands ----------------------------------------------------------

int get_config_file(HWND owner, Box *box, int backup)
{
    if (no_device(box))
        return 1;
    Command c = {backup ? FILE_GET_BACKUP_CONFIG : FILE_GET_CURRENT_CONFIG,
                 backup ? "Get Backup Config" : "Get Current Config",
                 MSG_XFER_DONE_GET, 15, 0, DIALOG_SAVE, L"Save Configuration File As", FILTER_CFG, config_folder};
    // Room for a base name of 259 characters, ".cfg" and the terminator, 264 in all.
    wchar_t proposal[300];
    device_base_name(proposal, 260);
    lstrcatW(proposal, L".cfg");
    // No card and slot 0, as the file belongs to the whole unit.
    return run_command(owner, box, c, nullptr, kind_code(box, c.kind), 0, proposal);
}

int send_config_file(HWND owner, Box *box, int backup)
{
    if (no_device(box))
        return 1;
    // A sent backup finishes with the same message as the get commands, while a sent current
    // configuration has a message of its own.
    Command c = {backup ? FILE_SEND_BACKUP_CONFIG : FILE_SEND_CURRENT_CONFIG,
                 backup ? "Send Backup Config" : "Send Current Config",
                 backup ? MSG_XFER_DONE_GET : MSG_XFER_DONE_SEND_CONFIG, 15, 0, DIALOG_OPEN, L"Open Configuration File",
                 FILTER_CFG, config_folder};
    return run_command(owner, box, c, nullptr, kind_code(box, c.kind), 0, nullptr);
}

int send_config_with_network(HWND owner, Box *box)
{
    if (no_device(box))
        return 1;
    // This kind is what makes run_command show the warning about losing contact with the unit.
    Command c = {FILE_SEND_CURRENT_CONFIG_WITH_NETWORK, "Send Current Config with Network Settings",
                 MSG_XFER_DONE_NETWORK_CONFIG, 15, 0, DIALOG_OPEN, L"Open Configuration File", FILTER_CFG,
                 config_folder};
    return run_command(owner, box, c, nullptr, kind_code(box, c.kind), 0, nullptr);
}

int get_rtb_config(HWND owner, Box *box, int working)
{
    if (no_device(box))
        return 1;
    Card *card = choose_card(owner, box, CHOOSE_CARD_RTB);
    if (!card)
        return 1;
    Command c = {working ? FILE_GET_RTB_WORKING_CONFIG : FILE_GET_RTB_STARTUP_CONFIG,
                 working ? "Get Working RTB Config" : "Get Startup RTB Config",
                 MSG_XFER_DONE_GET, 15, 0, DIALOG_SAVE,
                 working ? L"Save Working RTB Configuration File As" : L"Save Startup RTB Configuration File As",
                 FILTER_CFG, config_folder};
    wchar_t base[260], slot[64], proposal[300];
    device_base_name(base, 260);
    wide_of(card_slot_name(box, card), slot, 64);
    // Builds the proposal piece by piece: the base name unit and the slot name A3 give
    // unit_A3_RTB.cfg. Each join cuts at 259 characters, so a very long base name loses the end of
    // the proposal.
    join(proposal, base, L"_");
    join(proposal, proposal, slot);
    join(proposal, proposal, L"_RTB.cfg");
    return run_command(owner, box, c, nullptr, kind_code(box, c.kind), card->slot, proposal);
}

int send_rtb_config(HWND owner, Box *box)
{
    if (no_device(box))
        return 1;
    Card *card = choose_card(owner, box, CHOOSE_CARD_RTB);
    if (!card)
        return 1;
    Command c = {FILE_SEND_RTB_CONFIG, "Sending RTB Config", MSG_XFER_DONE_RTB_CONFIG, 15, 0, DIALOG_OPEN,
                 L"Open RTB Configuration File", FILTER_CFG, config_folder};
    // Unlike get_rtb_config this passes the card on to the status window, along with its slot for
    // the device.
    return run_command(owner, box, c, card, kind_code(box, c.kind), card->slot, nullptr);
}

int send_mainboard_firmware(HWND owner, Box *box)
{
    if (no_device(box))
        return 1;
    const DeviceOps *ops = box->model ? box->model->ops : nullptr;
    char text[500] = "";
    // A model without this function skips the reading and the question below shows an empty text;
    // a reading that fails ends the command.
    if (ops && ops->get_mainboard_firmware_info) {
        if (ops->get_mainboard_firmware_info(box, text, sizeof text)) {
            show_error("Error while reading mainboard firmware information.");
            return 1;
        }
    }
    if (continue_cancel_dialog(owner, "*Current Mainboard Firmware\r\n\r\n\r\n%s\r\n\r\nProceed with transfer?\r\n",
                               text) != 1)
        return 1;
    // The firmware commands pass 30 seconds and 20 minutes for the status window's notes, where
    // the configuration commands pass 15 and 0.
    Command c = {FILE_SEND_MAINBOARD_FIRMWARE, "Sending mainboard firmware", MSG_XFER_DONE_FIRMWARE, 30, 20,
                 DIALOG_OPEN, L"Open Firmware File", FILTER_RUN, firmware_folder};
    return run_command(owner, box, c, nullptr, kind_code(box, c.kind), 0, nullptr);
}

int send_card_firmware(HWND owner, Box *box)
{
    if (no_device(box))
        return 1;
    Card *card = choose_card(owner, box, CHOOSE_CARD_FIRMWARE);
    if (!card)
        return 1;
    const DeviceOps *ops = box->model ? box->model->ops : nullptr;
    char text[200] = "";
    // The information is read before the file is asked for, so the user can compare versions and
    // still back out with nothing changed.
    if (ops && ops->get_card_firmware_info && ops->get_card_firmware_info(box, card->slot, text, sizeof text)) {
        error_dialog(owner, "Error\r\nError while reading card firmware information.");
        return 1;
    }
    if (continue_cancel_dialog(owner, "*Current Card Firmware\r\n\r\n%s\r\n\r\nProceed with transfer?\r\n", text) != 1)
        return 1;
    Command c = {-1, "Sending card firmware", MSG_XFER_DONE_CARD_FIRMWARE, 30, 20, DIALOG_OPEN, L"Open Firmware File",
                 FILTER_RUN, firmware_folder};
    // The code comes from the card's type, because kind -1 has no FileKind to translate; a card
    // without a type gives 0.
    uint8_t code = card->card_type ? card->card_type->firmware_code : 0;
    return run_command(owner, box, c, card, code, card->slot, nullptr);
}

int send_card_fpga(HWND owner, Box *box)
{
    if (no_device(box))
        return 1;
    Card *card = choose_card(owner, box, CHOOSE_CARD_FPGA);
    if (!card)
        return 1;
    const DeviceOps *ops = box->model ? box->model->ops : nullptr;
    char text[200] = "";
    if (ops && ops->get_card_hardware_info && ops->get_card_hardware_info(box, card->slot, text, sizeof text)) {
        error_dialog(owner, "Error\r\nError while reading card hardware information.");
        return 1;
    }
    if (continue_cancel_dialog(owner,
                               "*Card Hardware Info\r\n\r\n%s\r\n\r\nNote: Unless otherwise instructed, new card "
                               "firmware\r\nshould be installed before installing new FPGA code.\r\n\r\nProceed with "
                               "transfer of FPGA code?\r\n",
                               text) != 1)
        return 1;
    Command c = {-2, "Sending card FPGA", MSG_XFER_DONE_FPGA, 30, 20, DIALOG_OPEN, L"Open Firmware File", FILTER_RUN,
                 firmware_folder};
    // As for card firmware, but with the type's separate FPGA code, so the device can tell the two
    // files for one slot apart.
    uint8_t code = card->card_type ? card->card_type->fpga_code : 0;
    return run_command(owner, box, c, card, code, card->slot, nullptr);
}

int get_fae_info(HWND owner, Box *box)
{
    if (no_device(box))
        return 1;
    // The only command that asks for a folder. The null at the end means that no folder is
    // remembered, and run_command adds the FAE name to the chosen one.
    Command c = {FILE_GET_FAE_INFO, "Get FAE Info", MSG_XFER_DONE_GET, 15, 0, DIALOG_FOLDER,
                 L"Select location to save FAE Info files.", FILTER_CFG, nullptr};
    return run_command(owner, box, c, nullptr, kind_code(box, c.kind), 0, nullptr);
}
