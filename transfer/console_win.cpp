// The COM port list, the serial and Telnet/SSH dialogs, and the terminal
// program's start.
#include "transfer/console_win.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/box.h"
#include "core/ui.h"
#include "resources/resource.h"
#include "transfer/console.h"

namespace {

// Lists the COM ports, runs two modal dialogs and starts the terminal program by its full path.
// The serial dialog rebuilds com_ports when it opens and edits the caller's name and rate in
// place; launch_serial_console turns such a pair into a command line. Serial, Telnet and SSH lines
// all leave through start_terminal, which by default looks up the program and creates the process.
// The device query, the port probe and the starter sit behind function pointers that can be
// swapped. Those pointers, com_ports and query_bytes are shared without a lock, so calls belong on
// one thread.
std::vector<std::string> com_ports;
size_t query_bytes = 8192;

// A null device name asks QueryDosDeviceW for every name. It returns the number of characters
// stored, so 0 means failure and the error is fetched at once.
DWORD system_query(WCHAR *buffer, DWORD chars)
{
    return QueryDosDeviceW(nullptr, buffer, chars) ? 0 : GetLastError();
}

// Wide texts are kept in WCHAR arrays and handled with the Win32 string
// calls: the C library's wide functions do not match WCHAR in every build.
int system_probe(const WCHAR *name)
{
    WCHAR device[300];
    // The device prefix is needed for COM10 and above, which CreateFileW does not open by the bare
    // name.
    lstrcpyW(device, L"\\\\.\\");
    // 4 prefix characters, 290 of name and the NUL make 295, which fits the 300 of device.
    if (lstrlenW(name) > 290)
        return 0;
    lstrcatW(device, name);
    // Share mode 0 asks for exclusive use, so a port held by another program fails here and stays
    // off the list.
    HANDLE h = CreateFileW(device, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    CloseHandle(h);
    return 1;
}

DosDeviceQuery query_fn = system_query;
ComProbe probe_fn = system_probe;

std::string utf8(const WCHAR *text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::string out((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    // With length -1 the count includes the NUL: "COM5" gives n = 5, and the string is cut back to
    // 4 so that its size matches the text.
    out.resize((size_t)n - 1);
    return out;
}

// NUL-ended.
std::vector<WCHAR> wide(const char *text)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    // Holds at least one element even when the conversion fails, so callers may drop the
    // terminator with pop_back.
    std::vector<WCHAR> out((size_t)(n > 0 ? n : 1), 0);
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
    return out;
}

// Takes the program's name from the line's first word, resolves it to a full path and passes both
// on: the path decides what runs, the line only supplies the arguments. Returns without waiting
// for the program to end.
int real_start_terminal(const char *command_line)
{
    char program[64];
    command_program(command_line, program, sizeof program);
    WCHAR path[MAX_PATH];
    if (find_terminal_program(program, path, MAX_PATH) != 0) {
        show_error("The terminal program %s.exe was not found in the program folder or the PATH.", program);
        return 1;
    }
    // CreateProcessW may write into its command line, so it gets a private, writable copy.
    std::vector<WCHAR> mutable_line = wide(command_line);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(path, mutable_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        show_error("CreateProcess failed (%d)\n", (int)GetLastError());
        return 1;
    }
    // Closing the handles does not end the program; keeping them would leak two per start.
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return 0;
}

TerminalStarter starter_fn = real_start_terminal;

bool file_exists(const WCHAR *path)
{
    DWORD a = GetFileAttributesW(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool absolute_folder(const WCHAR *dir, size_t size)
{
    // Accepts "C:\..." or "C:/..." and names starting with two backslashes. "C:" and "C:tools" are
    // turned down because they depend on the drive's current directory. The size tests come first,
    // so short entries are not read past their end.
    return (size >= 3 && dir[1] == L':' && (dir[2] == L'\\' || dir[2] == L'/')) ||
           (size >= 2 && dir[0] == L'\\' && dir[1] == L'\\');
}

// Borrowed pointers to the caller's values. The struct lives on serial_console_dialog's stack,
// which lasts long enough because DialogBoxParamA returns only after the dialog has ended.
struct SerialState {
    char *name;
    size_t capacity;
    uint32_t *baud;
};

}  // namespace

void set_com_port_seams(DosDeviceQuery query, ComProbe probe)
{
    query_fn = query ? query : system_query;
    probe_fn = probe ? probe : system_probe;
}

size_t com_query_buffer_bytes() { return query_bytes; }
int com_port_count() { return (int)com_ports.size(); }
const char *com_port_name(int index)
{
    return index >= 0 && index < (int)com_ports.size() ? com_ports[(size_t)index].c_str() : "";
}

void build_com_port_list()
{
    // Cleared before the query, so after a failure the list is empty rather than stale.
    com_ports.clear();
    std::vector<WCHAR> buffer;
    int doublings = 0;
    for (;;) {
        // query_bytes counts bytes but the query counts WCHARs: 8192 bytes are 4096 characters.
        size_t chars = query_bytes / sizeof(WCHAR);
        try {
            buffer.assign(chars, 0);
        } catch (...) {
            show_error("Out of memory query building COM port list. (%d)", (int)query_bytes);
            return;
        }
        DWORD error = query_fn(buffer.data(), (DWORD)chars);
        if (error == 0)
            break;
        if (error != ERROR_INSUFFICIENT_BUFFER) {
            show_error("QueryDosDevice failed");
            return;
        }
        query_bytes *= 2;
        // One call makes at most ten queries, from 8192 to 4194304 bytes when starting fresh; the
        // tenth refusal gives up. The enlarged size is kept for the next call.
        if (++doublings >= 10) {
            show_error("Retry limit reached building COM port list.");
            return;
        }
    }
    // The answer is a sequence of NUL-ended names; never read past the buffer.
    buffer.push_back(0);
    buffer.push_back(0);
    // An empty name ends the list. For COM5, NUL, LPT1, NUL, NUL the index goes 0, 5, 10 and stops
    // there.
    for (size_t i = 0; i < buffer.size() && buffer[i];) {
        const WCHAR *name = &buffer[i];
        size_t length = 0;
        while (i + length < buffer.size() && name[length])
            length++;
        // The probe comes last, so devices without the COM prefix are not opened.
        if (length >= 3 && name[0] == L'C' && name[1] == L'O' && name[2] == L'M' && probe_fn(name))
            com_ports.push_back(utf8(name));
        i += length + 1;
    }
}

// The state pointer arrives with WM_INITDIALOG and is kept in DWLP_USER for later messages. The
// caller's values change only on OK; Cancel leaves both as they were.
INT_PTR CALLBACK serial_port_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    SerialState *s = (SerialState *)GetWindowLongPtrA(dialog, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG: {
        s = (SerialState *)lparam;
        SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)s);
        place_dialog_on_open(dialog);
        build_com_port_list();
        HWND combo = GetDlgItem(dialog, IDC_COM_PORT);
        // 259 characters plus the NUL match the 260-byte buffer read on OK.
        SendMessageA(combo, CB_LIMITTEXT, 259, 0);
        int shown = -1;
        for (int i = 0; i < com_port_count(); i++) {
            SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)com_port_name(i));
            if (shown < 0 && strcmp(com_port_name(i), s->name) == 0)
                shown = i;
        }
        // Selects the stored port when it is listed, else the first one; with no ports the box has
        // no selection.
        if (com_port_count() > 0)
            SendMessageA(combo, CB_SETCURSEL, shown >= 0 ? shown : 0, 0);
        // Relies on the six radio ids being consecutive and in the order of console_baud_rates, as
        // does the loop on OK.
        CheckDlgButton(dialog, IDC_DLG_RADIO1 + console_baud_index(*s->baud), BST_CHECKED);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            char text[260] = "";
            GetDlgItemTextA(dialog, IDC_COM_PORT, text, sizeof text);
            snprintf(s->name, s->capacity, "%s", text);
            uint32_t baud = CONSOLE_DEFAULT_BAUD;
            for (int i = 0; i < CONSOLE_BAUD_COUNT; i++)
                if (IsDlgButtonChecked(dialog, IDC_DLG_RADIO1 + i) == BST_CHECKED)
                    baud = console_baud_rates[i];
            *s->baud = baud;
            EndDialog(dialog, 1);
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

int serial_console_dialog(HWND owner, char *com_name, size_t com_name_capacity, uint32_t *com_baud)
{
    if (!com_name || !com_name_capacity || !com_baud)
        return 2;
    SerialState s = {com_name, com_name_capacity, com_baud};
    INT_PTR r = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SERIAL_PORT), owner,
                                serial_port_dlg_proc, (LPARAM)&s);
    // DialogBoxParamA gives 0 or -1 when the dialog cannot be created, which is reported to the
    // caller as Cancel.
    return r == 1 ? 1 : 2;
}

int launch_serial_console(const char *com_name, uint32_t com_baud)
{
    char line[CONSOLE_COMMAND_BYTES];
    if (serial_command_line(com_name, com_baud, line, sizeof line) != 0) {
        // A null name is refused by the builder too, so it must be replaced before it reaches %s.
        show_error("The serial port name \"%s\" cannot be passed to the terminal program.", com_name ? com_name : "");
        return 1;
    }
    return start_terminal(line);
}

int start_telnet_console(const char *host)
{
    char line[CONSOLE_COMMAND_BYTES];
    if (telnet_command_line(host, line, sizeof line) != 0) {
        show_error("The host \"%s\" cannot be passed to the terminal program.", host ? host : "");
        return 1;
    }
    return start_terminal(line);
}

int start_ssh_console(const Box *box, const char *host)
{
    char line[CONSOLE_COMMAND_BYTES];
    if (ssh_command_line(box, host, line, sizeof line) != 0) {
        show_error("The host \"%s\" cannot be passed to the terminal program.", host ? host : "");
        return 1;
    }
    return start_terminal(line);
}

void set_terminal_starter(TerminalStarter starter) { starter_fn = starter ? starter : real_start_terminal; }
int start_terminal(const char *command_line) { return starter_fn(command_line); }

int find_terminal_program(const char *program, WCHAR *path, size_t path_chars)
{
    // A separator or colon in the name could lead out of the searched folders, so only a bare name
    // is accepted.
    if (!program || !program[0] || strpbrk(program, "\\/:") || !path_chars)
        return 1;
    std::vector<WCHAR> file = wide(program);
    // Drops the NUL so the extension can follow; "putty" becomes "putty.exe" plus a new NUL, 10
    // elements.
    file.pop_back();
    for (WCHAR c : {L'.', L'e', L'x', L'e', L'\0'})
        file.push_back(c);
    std::vector<std::vector<WCHAR>> folders;
    if (program_folder[0]) {
        std::vector<WCHAR> dir = wide(program_folder);
        dir.pop_back();
        folders.push_back(dir);
    }
    // 32767 characters is the Windows limit for an environment variable.
    std::vector<WCHAR> env(32767, 0);
    DWORD n = GetEnvironmentVariableW(L"PATH", env.data(), (DWORD)env.size());
    // 0 means PATH is missing or empty; a result not below the size would be the space required,
    // with no usable text.
    if (n > 0 && n < env.size()) {
        size_t start = 0;
        // Runs up to and including n, so a trailing ';' yields one last empty entry, which
        // absolute_folder rejects. For "C:\A;.;D:\B" n is 11, start takes 0, 5 and 7, then 12 ends
        // the loop.
        while (start <= n) {
            size_t end = start;
            while (end < n && env[end] != L';')
                end++;
            // Relative entries (".", "") would name the current directory.
            if (absolute_folder(&env[start], end - start))
                folders.push_back(std::vector<WCHAR>(env.begin() + (long)start, env.begin() + (long)end));
            start = end + 1;
        }
    }
    for (std::vector<WCHAR> candidate : folders) {
        if (!candidate.empty() && candidate.back() != L'\\' && candidate.back() != L'/')
            candidate.push_back(L'\\');
        candidate.insert(candidate.end(), file.begin(), file.end());
        // The size includes the NUL: "C:\Tools", a backslash and "putty.exe" need 8 + 1 + 10 = 19
        // WCHARs. A path too long for the caller is passed over and the search goes on.
        if (candidate.size() <= path_chars && file_exists(candidate.data())) {
            memcpy(path, candidate.data(), candidate.size() * sizeof(WCHAR));
            return 0;
        }
    }
    return 1;
}

// --- Telnet/SSH Management ---

namespace {
// Keeps what was read when the dialog opened, so that OK can compare the user's choice with it.
struct SwitchState {
    Box *box;
    ConsoleSwitches read;
};
}

INT_PTR CALLBACK telnet_ssh_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    SwitchState *s = (SwitchState *)GetWindowLongPtrA(dialog, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG:
        s = (SwitchState *)lparam;
        SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)s);
        place_dialog_on_open(dialog);
        begin_wait_cursor();
        // Talks to the device before the dialog is shown, hence the wait cursor. The results set
        // both the radios and which of them are enabled.
        console_switches_read(s->box, &s->read);
        end_wait_cursor();
        CheckDlgButton(dialog, s->read.telnet_on ? IDC_TELNET_ON : IDC_TELNET_OFF, BST_CHECKED);
        CheckDlgButton(dialog, s->read.ssh_on ? IDC_SSH_ON : IDC_SSH_OFF, BST_CHECKED);
        // A switch the family cannot read shows Off and is greyed; console_switches_write skips it
        // as well.
        EnableWindow(GetDlgItem(dialog, IDC_TELNET_ON), s->read.telnet_available);
        EnableWindow(GetDlgItem(dialog, IDC_TELNET_OFF), s->read.telnet_available);
        EnableWindow(GetDlgItem(dialog, IDC_SSH_ON), s->read.ssh_available);
        EnableWindow(GetDlgItem(dialog, IDC_SSH_OFF), s->read.ssh_available);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            begin_wait_cursor();
            // The return value is not needed: the dialog closes with 1 whether or not anything was
            // written.
            console_switches_write(s->box, &s->read, IsDlgButtonChecked(dialog, IDC_TELNET_ON) == BST_CHECKED,
                                   IsDlgButtonChecked(dialog, IDC_SSH_ON) == BST_CHECKED);
            end_wait_cursor();
            EndDialog(dialog, 1);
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

int telnet_ssh_dialog(HWND owner, Box *box)
{
    // Without a readable switch there is nothing to show, so this answers like Cancel and opens no
    // dialog.
    if (!console_switches_available(box))
        return 2;
    SwitchState s = {box, {}};
    INT_PTR r = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TELNET_SSH), owner,
                                telnet_ssh_dlg_proc, (LPARAM)&s);
    return r == 1 ? 1 : 2;
}
