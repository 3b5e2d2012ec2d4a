// Win32 edge of the device configuration file: byte-exact whole-file reads
// and replace-when-complete writes on the user's (UTF-8 carried) Windows
// paths, with the system's own error texts.
#include <windows.h>

#include <cstdio>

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

int win_replace_file(const char *path, const unsigned char *data, size_t size, char *error_text,
                     size_t error_size)
{
    WCHAR wide[MAX_PATH * 2];
    WCHAR temp[MAX_PATH * 2 + 16];
    if (widen(path, wide, MAX_PATH * 2 - 1)) {
        error_text_of(ERROR_INVALID_NAME, error_text, error_size);
        return 1;
    }
    // path.<process id in hex>.tmp, in the same folder so the rename stays on one volume.
    lstrcpyW(temp, wide);
    int at = lstrlenW(temp);
    temp[at++] = L'.';
    DWORD id = GetCurrentProcessId();
    for (int shift = 28; shift >= 0; shift -= 4)
        temp[at++] = L"0123456789abcdef"[(id >> shift) & 15];
    temp[at] = 0;
    lstrcatW(temp, L".tmp");
    HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    if (!error && !MoveFileExW(temp, wide, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error) {
        DeleteFileW(temp);
        error_text_of(error, error_text, error_size);
        return 1;
    }
    return 0;
}

// Installed before WinMain runs.
struct InstallWin32FileIo {
    InstallWin32FileIo()
    {
        device_file_io.read_file = win_read_file;
        device_file_io.replace_file = win_replace_file;
    }
} install_win32_file_io;

}
