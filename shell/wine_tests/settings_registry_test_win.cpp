// Under wine, against wine's own registry: the settings round trip through
// HKEY_CURRENT_USER "Software\Kestova\Tarvo" with the types and sizes the
// program writes (checked with RegQueryValueEx and with wine's reg.exe),
// hostile values, and a device configuration file written and read back on
// a Windows path.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cards/card_dialog.h"
#include "shell/comments_win.h"
#include "shell/device_config.h"
#include "shell/device_select_win.h"
#include "shell/prng.h"
#include "shell/settings.h"
#include "shell/startup_win.h"

namespace {

// Both tallies run for the whole process. Any nonzero failed turns into exit code 1 in WinMain and
// also triggers the dump of reg.exe's output.
int passed = 0, failed = 0;

// A failed check is only counted and printed, so the steps after it still run on whatever state it
// left.
void check(bool ok, const char *what)
{
    if (ok)
        passed++;
    else {
        failed++;
        printf("FAILED: %s\n", what);
    }
}

const WCHAR key_path[] = L"Software\\Kestova\\Tarvo";

// The result is ignored, so calling this with no key present is fine.
void delete_key() { RegDeleteTreeW(HKEY_CURRENT_USER, key_path); }

// size counts bytes, not characters, so a wide string of n characters with its NUL has size (n +
// 1) * 2.
struct Value {
    bool present;
    DWORD type;
    DWORD size;
    BYTE data[1024];
};

Value query(const WCHAR *name)
{
    // Zeroed first, so a missing key comes back as present == false with type 0 and empty data.
    Value v = {};
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key_path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return v;
    // Goes in as the buffer's capacity and comes out as the stored byte count. A value over 1024
    // bytes makes the call fail and so reads as not present.
    v.size = sizeof v.data;
    v.present = RegQueryValueExW(key, name, nullptr, &v.type, v.data, &v.size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return v;
}

// Stores exactly the bytes given under the given type, with no check that they fit together. That
// lets a test plant values of the wrong type or length. The key is created when it is missing.
void set_raw(const WCHAR *name, DWORD type, const void *data, DWORD size)
{
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key_path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        RegSetValueExW(key, name, 0, type, static_cast<const BYTE *>(data), size);
        RegCloseKey(key);
    }
}

bool defaults_hold()
{
    // device_file_path is a separate global, not a field of settings, so it has to be tested and
    // cleared on its own.
    return device_file_path[0] == 0 && settings.win_x == SETTINGS_DEFAULT_POSITION &&
           settings.win_y == SETTINGS_DEFAULT_POSITION && settings.chassis_x == SETTINGS_DEFAULT_POSITION &&
           settings.show_chassis == 0 && settings.large_font == 0 && settings.com_name[0] == 0 &&
           settings.com_baud == 9600 && settings.caas_refresh_delay == 3 &&
           !memcmp(settings.prng_salt, prng_builtin_key, 16) && settings.ftc_mode == 0 &&
           settings.ftc_root_dir[0] == 0 && settings.ftc_remote_host[0] == 0 && settings.ftc_sftp_username[0] == 0;
}

// Runs wine's reg.exe and returns what it printed.
std::string reg_query()
{
    // The child can use the write end only if the handle is inheritable, and CreatePipe applies
    // this to both ends.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE read_end, write_end;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0))
        return "";
    // The read end stays with this process, so its inheritance is taken back before the child
    // starts.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    // A writable array, not a literal pointer, because CreateProcessW may modify the command line
    // in place.
    WCHAR command[] = L"reg.exe query \"HKCU\\Software\\Kestova\\Tarvo\"";
    std::string out;
    if (CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                       &process)) {
        // This copy of the write end must go before reading starts. While it is open the pipe
        // never reports its end, and the loop below would block forever after reg.exe exits.
        CloseHandle(write_end);
        char chunk[1024];
        DWORD got;
        // ReadFile fails once the last writer has closed, which is the normal way out of this
        // loop.
        while (ReadFile(read_end, chunk, sizeof chunk, &got, nullptr) && got)
            out.append(chunk, got);
        // Waiting comes after the pipe is drained. In the other order, a child with more output
        // than the pipe holds would block on its write while this process waited for it.
        WaitForSingleObject(process.hProcess, 30000);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    } else
        CloseHandle(write_end);
    CloseHandle(read_end);
    return out;
}

// The line reg.exe prints for one value, with runs of blanks squeezed.
std::string reg_line(const std::string &all, const char *name)
{
    // The name may turn up inside another word or in the key's path, so each hit is widened to its
    // whole line and accepted only if the line starts with the name.
    size_t at = 0;
    while ((at = all.find(name, at)) != std::string::npos) {
        size_t begin = all.rfind('\n', at);
        begin = begin == std::string::npos ? 0 : begin + 1;
        // On a last line without a line break, end is npos and substr simply stops at the end of
        // the text.
        size_t end = all.find_first_of("\r\n", at);
        std::string line = all.substr(begin, end - begin), squeezed;
        // Leading blanks vanish and inner runs shrink to one: "    WinY    REG_DWORD    0xc8"
        // becomes "WinY REG_DWORD 0xc8".
        for (char c : line)
            if (!(c == ' ' && (squeezed.empty() || squeezed.back() == ' ')))
                squeezed += c;
        // The blank is part of the comparison, so a longer value name with the same beginning does
        // not match.
        if (squeezed.compare(0, strlen(name) + 1, std::string(name) + " ") == 0)
            return squeezed;
        // Steps past the rejected hit; without this, find would return the same position forever.
        at += strlen(name);
    }
    return "";
}

void settings_round_trip()
{
    check(settings_store != nullptr, "the registry store is installed");
    delete_key();
    // Filled with a value that is no default, so a field that load_settings leaves alone fails the
    // checks in defaults_hold.
    memset(&settings, 0x5a, sizeof settings);
    load_settings();
    check(defaults_hold(), "no key gives every default");

    // The two escaped bytes are one UTF-8 letter, so the path is 20 bytes here but 19 UTF-16 units
    // in the registry.
    snprintf(device_file_path, sizeof device_file_path, "C:\\Tarvo\\M\xc3\xbcller.lcf");
    snprintf(settings.recent_comment_file, sizeof settings.recent_comment_file, "C:\\Tarvo\\c.epc");
    settings.chassis_x = 300;
    // Negative on purpose: the sign has to survive storage as an unsigned DWORD.
    settings.chassis_y = -2;
    settings.show_chassis = 1;
    settings.large_font = 1;
    snprintf(settings.com_name, sizeof settings.com_name, "COM4");
    settings.com_baud = 38400;
    settings.caas_refresh_delay = 10;
    settings.ftc_mode = 3;
    snprintf(settings.ftc_root_dir, sizeof settings.ftc_root_dir, "C:\\tftp root");
    snprintf(settings.ftc_remote_host, sizeof settings.ftc_remote_host, "127.0.0.1");
    snprintf(settings.ftc_sftp_username, sizeof settings.ftc_sftp_username, "operator");
    save_recent_files();
    WindowOrigin origin = {100, 200};
    save_settings(&origin);
    // Copied after the save, because the salt compared below is the one the save left in settings,
    // and settings itself is wiped before reloading.
    Settings saved = settings;

    Value v = query(L"RecentDeviceFile");
    check(v.present && v.type == REG_SZ && v.size == (19 + 1) * 2, "RecentDeviceFile is REG_SZ, wide, with its NUL");
    // The letter is character 10, so it sits at bytes 20 and 21, low byte first. Widening the
    // UTF-8 bytes one by one would put 0xc3 there instead.
    check(v.present && v.data[2 * 10] == 0xfc && v.data[2 * 10 + 1] == 0, "RecentDeviceFile holds U+00FC");
    v = query(L"RecentCommentFile");
    check(v.present && v.type == REG_SZ && v.size == (14 + 1) * 2, "RecentCommentFile is REG_SZ with its NUL");
    v = query(L"ComName");
    check(v.present && v.type == REG_SZ && v.size == 5 * 2, "ComName is REG_SZ with its NUL");
    v = query(L"FtcRootDir");
    check(v.present && v.type == REG_SZ && v.size == 13 * 2, "FtcRootDir is REG_SZ with its NUL");
    for (const WCHAR *name : {L"WinX", L"WinY", L"ChassisX", L"ChassisY", L"ShowChassis", L"LargeFont", L"ComBaud",
                              L"CaasRefreshDelay", L"FtcMode"}) {
        v = query(name);
        check(v.present && v.type == REG_DWORD && v.size == 4, "DWORD values are REG_DWORD of 4 bytes");
    }
    v = query(L"WinX");
    check(v.present && *reinterpret_cast<DWORD *>(v.data) == 100, "WinX is the window's left");
    v = query(L"PrngSalt");
    check(v.present && v.type == REG_BINARY && v.size == 16, "PrngSalt is REG_BINARY of 16 bytes");
    check(v.present && !memcmp(v.data, saved.prng_salt, 16), "PrngSalt holds the drawn key");
    check(!query(L"SftpPassword").present, "no SFTP password is stored");

    HKEY key;
    char narrow[64];
    // The ANSI call converts the text, so the expected size is 9 characters plus the NUL, 10
    // bytes, where the wide form takes 20.
    DWORD type = 0, size = sizeof narrow;
    RegOpenKeyExW(HKEY_CURRENT_USER, key_path, 0, KEY_READ, &key);
    check(RegQueryValueExA(key, "FtcRemoteHost", nullptr, &type, reinterpret_cast<BYTE *>(narrow), &size) ==
                  ERROR_SUCCESS &&
              type == REG_SZ && size == 10 && !strcmp(narrow, "127.0.0.1"),
          "FtcRemoteHost reads back through the ANSI call with its NUL");
    RegCloseKey(key);

    std::string reg = reg_query();
    check(reg_line(reg, "PrngSalt").find("REG_BINARY") != std::string::npos, "reg.exe shows PrngSalt as REG_BINARY");
    check(reg_line(reg, "WinY") == "WinY REG_DWORD 0xc8", "reg.exe shows WinY REG_DWORD 0xc8");
    check(reg_line(reg, "ComName") == "ComName REG_SZ COM4", "reg.exe shows ComName REG_SZ COM4");
    check(reg_line(reg, "FtcMode") == "FtcMode REG_DWORD 0x3", "reg.exe shows FtcMode REG_DWORD 0x3");
    std::string salt_line = reg_line(reg, "PrngSalt");
    // After squeezing, the hex digits are the last word of the line, two per byte, so 16 bytes
    // give 32. An empty line yields npos and fails the check.
    size_t hex_at = salt_line.rfind(' ');
    check(hex_at != std::string::npos && salt_line.size() - hex_at - 1 == 32, "reg.exe shows 16 bytes of PrngSalt");
    if (failed)
        printf("reg.exe printed:\n%s\n", reg.c_str());

    // Both globals are wiped so that whatever matches below can only have come from the registry.
    memset(&settings, 0, sizeof settings);
    device_file_path[0] = 0;
    load_settings();
    check(!strcmp(device_file_path, "C:\\Tarvo\\M\xc3\xbcller.lcf"), "RecentDeviceFile round trip");
    check(!strcmp(settings.recent_comment_file, saved.recent_comment_file), "RecentCommentFile round trip");
    check(settings.win_x == 100 && settings.win_y == 200, "WinX/WinY round trip");
    check(settings.chassis_x == 300 && settings.chassis_y == -2, "ChassisX/ChassisY round trip");
    check(settings.show_chassis == 1 && settings.large_font == 1, "ShowChassis/LargeFont round trip");
    check(!strcmp(settings.com_name, "COM4") && settings.com_baud == 38400, "ComName/ComBaud round trip");
    check(settings.caas_refresh_delay == 10, "CaasRefreshDelay round trip");
    check(!memcmp(settings.prng_salt, saved.prng_salt, 16), "PrngSalt round trip");
    check(settings.ftc_mode == 3 && !strcmp(settings.ftc_root_dir, "C:\\tftp root") &&
              !strcmp(settings.ftc_remote_host, "127.0.0.1") && !strcmp(settings.ftc_sftp_username, "operator"),
          "file-transfer values round trip");

    save_settings(nullptr);
    check(memcmp(query(L"PrngSalt").data, saved.prng_salt, 16) != 0, "a second save stores another PrngSalt");

    // Hostile values written behind the program's back.
    delete_key();
    WCHAR long_path[260];
    for (int i = 0; i < 260; i++)
        long_path[i] = L'x';
    set_raw(L"RecentDeviceFile", REG_SZ, long_path, sizeof long_path);  // 520 bytes, no NUL
    // The size is right for "12" with its NUL, but the type is a string where a DWORD belongs.
    set_raw(L"WinX", REG_SZ, L"12", 6);
    set_raw(L"PrngSalt", REG_BINARY, "\1\2", 2);
    // Type and size are both correct here. Only the number is unacceptable, so this tests the
    // range check, and defaults_hold expects 0.
    DWORD seven = 7;
    set_raw(L"FtcMode", REG_DWORD, &seven, 4);
    // Labelled REG_DWORD but only 2 bytes long, so the type alone does not prove that four bytes
    // are there.
    WORD two = 2;
    set_raw(L"ComBaud", REG_DWORD, &two, 2);
    memset(&settings, 0x5a, sizeof settings);
    load_settings();
    check(defaults_hold(), "hostile values leave every default");
    delete_key();
}

// Answers the password request without a dialog. The text must equal the password that
// device_file_round_trip puts in the record it writes.
int give_password(UiWindow, void *, char *password, size_t size)
{
    snprintf(password, size, "wine pass");
    return 0;
}

void device_file_round_trip()
{
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // One UTF-16 unit needs at most three bytes in UTF-8.
    char folder[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, temp, -1, folder, sizeof folder, nullptr, nullptr);
    // GetTempPathW ends its result with a backslash, so the name is appended directly. The blank
    // and the non-ASCII letter exercise the path conversion.
    std::string path = std::string(folder) + "tarvo wine \xc3\xa4.lcf";

    DeviceConfig c;
    device_config_defaults(&c);
    snprintf(c.host, sizeof c.host, "127.0.0.1");
    snprintf(c.comment_file, sizeof c.comment_file, "C:\\users\\x y.epc");
    snprintf(c.password, sizeof c.password, "wine pass");
    c.encrypted = 1;
    check(write_device_config(nullptr, path.c_str(), &c) == 0, "write a device file on a Windows path");
    // The second write meets an existing file, a different case from creating one.
    check(write_device_config(nullptr, path.c_str(), &c) == 0, "replace it");
    // read_device_config takes no path argument; the file to read is named through this global.
    snprintf(device_file_path, sizeof device_file_path, "%s", path.c_str());
    DeviceConfig read;
    check(read_device_config(nullptr, &read, give_password, nullptr) == 0, "read it back");
    check(!strcmp(read.host, "127.0.0.1") && !strcmp(read.comment_file, "C:\\users\\x y.epc") && read.encrypted == 1,
          "the record survives the round trip");

    WCHAR wide[MAX_PATH], pattern[MAX_PATH];
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide, MAX_PATH);
    WIN32_FILE_ATTRIBUTE_DATA data;
    // The low half of the size is enough, since the high half counts multiples of 2^32, which 16
    // divides.
    check(GetFileAttributesExW(wide, GetFileExInfoStandard, &data) && data.nFileSizeLow % 16 == 0,
          "the file is a whole number of blocks");
    // "name.*" also matches "name" itself, so look once the file is gone.
    DeleteFileW(wide);
    lstrcpyW(pattern, wide);
    lstrcatW(pattern, L".*");
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern, &found);
    check(search == INVALID_HANDLE_VALUE, "no temporary file is left behind");
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
}

}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // The Win32 hooks come from start-up's one call, not from whichever
    // modules the linker happened to keep.
    check(settings_store == nullptr && device_password_provider == nullptr && card_ui()->track_menu == nullptr,
          "no Win32 hook is set before start-up's call");
    // Must come after the check for unset hooks and before the round trips, which need
    // settings_store in place.
    install_win_hooks();
    check(settings_store != nullptr && device_password_provider == config_password_provider &&
              card_ui()->track_menu != nullptr && card_endpoint_info_dialog == endpoint_info_dialog,
          "start-up's call sets the settings store, password prompt, card menus and endpoint dialog");
    check(run_startup_self_tests() == 0, "start-up known-answer tests pass");
    settings_round_trip();
    device_file_round_trip();
    printf("%d passed, %d failed\n", passed, failed);
    fflush(stdout);
    return failed ? 1 : 0;
}
