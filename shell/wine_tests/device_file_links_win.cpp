// Under wine, on a folder that device_file_links.sh built on the Unix side:
// saving through an absolute link to a relative link to the real file, then
// reading the record back through the other link. The script checks the
// Unix side afterwards (links kept, target replaced and private, the
// temporary file of a killed save gone, look-alikes kept).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "shell/device_config.h"
#include "shell/prng.h"
#include "tests/wine_support/wine_check.h"

namespace {

int give_password(UiWindow, void *, char *password, size_t size)
{
    snprintf(password, size, "links pass");
    return 0;
}

std::string file_bytes(const std::string &path)
{
    WCHAR wide[MAX_PATH * 2];
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide, MAX_PATH * 2);
    HANDLE file = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string bytes;
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got)
        bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    const char *unix_dir = getenv("TARVO_LINK_DIR");
    if (!wine_check(unix_dir && *unix_dir == '/', "TARVO_LINK_DIR names the Unix folder"))
        return wine_check_finish();
    std::string dir = std::string("Z:") + unix_dir;
    for (char &c : dir)
        if (c == '/')
            c = '\\';

    DeviceConfig c;
    device_config_defaults(&c);
    snprintf(c.host, sizeof c.host, "10.20.30.40");
    snprintf(c.password, sizeof c.password, "links pass");
    c.encrypted = 1;
    wine_check(write_device_config(nullptr, (dir + "\\far.lcf").c_str(), &c) == 0, "save through two links");
    // Compared as bytes first: reading a file that is not the saved one would
    // open an error dialog that nobody closes.
    std::string through_near = file_bytes(dir + "\\near.lcf");
    std::string target = file_bytes(dir + "\\real\\r.lcf");
    bool saved = !target.empty() && target.size() % 16 == 0 && (target[0] & 0x80) && through_near == target;
    if (wine_check(saved, "both links and the target show the same enciphered file")) {
        snprintf(device_file_path, sizeof device_file_path, "%s", (dir + "\\near.lcf").c_str());
        DeviceConfig read;
        wine_check(read_device_config(nullptr, &read, give_password, nullptr) == 0,
                   "read back through the other link");
        wine_check_text("host read back", read.host, "10.20.30.40");
    }
    return wine_check_finish();
}
