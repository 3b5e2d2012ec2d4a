// Win32 edge of the device configuration file: byte-exact whole-file reads
// and replace-when-complete writes on the user's (UTF-8 carried) Windows
// paths, with the system's own error texts. A save goes through symbolic
// links to their target, makes the file its owner's only, and removes the
// temporary files that killed saves left behind.
#include <windows.h>

#include <cstdio>

#include "shell/device_file_win.h"

#include "shell/device_config.h"

namespace {

int widen(const char *path, WCHAR *wide, int size)
{
    return MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, size) > 0 ? 0 : 1;
}

void error_text_of(DWORD error, char *text, size_t size)
{
    WCHAR wide[512];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  wide, sizeof wide / sizeof wide[0], nullptr);
    while (length && (wide[length - 1] == L'\r' || wide[length - 1] == L'\n' || wide[length - 1] == L' '))
        wide[--length] = 0;
    if (length && WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, (int)size, nullptr, nullptr) > 0)
        return;
    snprintf(text, size, "Error code %d", (int)error);
}

int win_read_file(const char *path, unsigned char *buffer, size_t size, size_t *count, char *error_text,
                  size_t error_size)
{
    WCHAR wide[MAX_PATH * 2];
    if (widen(path, wide, sizeof wide / sizeof wide[0])) {
        error_text_of(ERROR_INVALID_NAME, error_text, error_size);
        return 1;
    }
    HANDLE file = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error_text_of(GetLastError(), error_text, error_size);
        return 1;
    }
    size_t have = 0;
    while (have < size) {
        DWORD got = 0;
        if (!ReadFile(file, buffer + have, (DWORD)(size - have), &got, nullptr)) {
            error_text_of(GetLastError(), error_text, error_size);
            CloseHandle(file);
            return 2;
        }
        if (!got)
            break;
        have += got;
    }
    CloseHandle(file);
    *count = have;
    return 0;
}

// The file a save must replace: when path names an existing file through a
// symbolic link, the link's final target, so the link stays a link and its
// target gets the new contents; otherwise path itself.
void final_target(const WCHAR *path, WCHAR *target, DWORD size)
{
    lstrcpynW(target, path, (int)size);
    HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    WCHAR final_path[MAX_PATH * 2];
    DWORD length = GetFinalPathNameByHandleW(file, final_path, MAX_PATH * 2, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
    if (length > 0 && length < size && length < MAX_PATH * 2)
        lstrcpyW(target, final_path);
}

// The file holds the device's credentials: only its owner may open it (on
// Windows an ACL of the user alone; under wine the file's Unix mode follows).
struct PrivateFile {
    SECURITY_ATTRIBUTES attributes;
    SECURITY_DESCRIPTOR descriptor;
    BYTE user[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)];
    BYTE acl[256];
};

int private_file(PrivateFile *p)
{
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return 1;
    DWORD length = 0;
    BOOL got = GetTokenInformation(token, TokenUser, p->user, sizeof p->user, &length);
    CloseHandle(token);
    PSID sid = got ? reinterpret_cast<TOKEN_USER *>(p->user)->User.Sid : nullptr;
    PACL acl = reinterpret_cast<PACL>(p->acl);
    if (!sid || !InitializeAcl(acl, sizeof p->acl, ACL_REVISION) ||
        !AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE, sid) ||
        !InitializeSecurityDescriptor(&p->descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&p->descriptor, TRUE, acl, FALSE) ||
        !SetSecurityDescriptorControl(&p->descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
        return 1;
    p->attributes.nLength = sizeof p->attributes;
    p->attributes.lpSecurityDescriptor = &p->descriptor;
    p->attributes.bInheritHandle = FALSE;
    return 0;
}

// Temporary files are named <file>.<process id, 8 hex digits>.tmp beside the
// file they replace. A save that was killed leaves its temporary file; the
// next successful save of the same file removes every one whose process has
// ended (or is this one, whose save has finished).
int hex_value(WCHAR c)
{
    return c >= L'0' && c <= L'9' ? c - L'0' : c >= L'a' && c <= L'f' ? c - L'a' + 10 : -1;
}

int stale_temporary(const WCHAR *name, const WCHAR *base)
{
    int base_length = lstrlenW(base);
    if (lstrlenW(name) != base_length + 13 || CompareStringOrdinal(name, base_length, base, base_length, TRUE) != CSTR_EQUAL ||
        name[base_length] != L'.' || lstrcmpiW(name + base_length + 9, L".tmp"))
        return 0;
    DWORD id = 0;
    for (int i = 1; i <= 8; i++) {
        int digit = hex_value(name[base_length + i]);
        if (digit < 0)
            return 0;
        id = id << 4 | (DWORD)digit;
    }
    if (id == GetCurrentProcessId())
        return 1;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    DWORD code = 0;
    BOOL ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
}

void remove_stale_temporaries(const WCHAR *target)
{
    WCHAR pattern[MAX_PATH * 2 + 16];
    if (lstrlenW(target) > MAX_PATH * 2)
        return;
    lstrcpyW(pattern, target);
    lstrcatW(pattern, L".*.tmp");
    const WCHAR *slash = target;
    for (const WCHAR *c = target; *c; c++)
        if (*c == L'\\' || *c == L'/')
            slash = c + 1;
    int folder = (int)(slash - target);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern, &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT) ||
            !stale_temporary(found.cFileName, slash) || folder + lstrlenW(found.cFileName) >= MAX_PATH * 2 + 16)
            continue;
        WCHAR stray[MAX_PATH * 2 + 16];
        lstrcpynW(stray, target, folder + 1);
        lstrcatW(stray, found.cFileName);
        DeleteFileW(stray);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

int win_replace_file(const char *path, const unsigned char *data, size_t size, char *error_text,
                     size_t error_size)
{
    WCHAR wide[MAX_PATH * 2];
    WCHAR target[MAX_PATH * 2];
    WCHAR temp[MAX_PATH * 2 + 16];
    if (widen(path, wide, MAX_PATH * 2 - 1)) {
        error_text_of(ERROR_INVALID_NAME, error_text, error_size);
        return 1;
    }
    final_target(wide, target, MAX_PATH * 2);
    lstrcpyW(temp, target);
    int at = lstrlenW(temp);
    temp[at++] = L'.';
    DWORD id = GetCurrentProcessId();
    for (int shift = 28; shift >= 0; shift -= 4)
        temp[at++] = L"0123456789abcdef"[(id >> shift) & 15];
    temp[at] = 0;
    lstrcatW(temp, L".tmp");
    PrivateFile owner_only;
    if (private_file(&owner_only)) {
        error_text_of(GetLastError(), error_text, error_size);
        return 1;
    }
    HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, &owner_only.attributes, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error_text_of(GetLastError(), error_text, error_size);
        return 1;
    }
    DWORD error = 0;
    size_t done = 0;
    while (!error && done < size) {
        DWORD put = 0;
        if (!WriteFile(file, data + done, (DWORD)(size - done), &put, nullptr) || !put)
            error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
        done += put;
    }
    if (!error && !FlushFileBuffers(file))
        error = GetLastError();
    if (!CloseHandle(file) && !error)
        error = GetLastError();
    if (!error && !MoveFileExW(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error) {
        DeleteFileW(temp);
        error_text_of(error, error_text, error_size);
        return 1;
    }
    remove_stale_temporaries(target);
    return 0;
}

}

void install_win32_file_io()
{
    device_file_io.read_file = win_read_file;
    device_file_io.replace_file = win_replace_file;
}
