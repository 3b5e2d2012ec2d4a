// The settings store over the registry: HKEY_CURRENT_USER
// "Software\Kestova\Tarvo", opened for reading to load and created (or
// opened) with full access to save. Wide values go through the W calls,
// narrow ones through the A calls, byte for byte.
#include <windows.h>

#include "shell/settings_registry_win.h"

#include "shell/settings.h"

namespace {

const WCHAR key_path[] = L"Software\\Kestova\\Tarvo";
HKEY open_key = nullptr;

void wide_name(const char *name, WCHAR *wide, int size)
{
    int i = 0;
    for (; name[i] && i < size - 1; i++)
        wide[i] = (WCHAR)(unsigned char)name[i];
    wide[i] = 0;
}

int registry_open(void *, int for_writing)
{
    LONG status;
    if (for_writing)
        status = RegCreateKeyExW(HKEY_CURRENT_USER, key_path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                 nullptr, &open_key, nullptr);
    else
        status = RegOpenKeyExW(HKEY_CURRENT_USER, key_path, 0, KEY_READ, &open_key);
    if (status != ERROR_SUCCESS) {
        open_key = nullptr;
        return 1;
    }
    return 0;
}

int registry_get(void *, const char *name, int wide, unsigned *type, uint8_t *data, size_t *size)
{
    DWORD value_type = 0;
    DWORD bytes = (DWORD)*size;
    LONG status;
    if (wide) {
        WCHAR name_w[64];
        wide_name(name, name_w, 64);
        status = RegQueryValueExW(open_key, name_w, nullptr, &value_type, data, &bytes);
    } else
        status = RegQueryValueExA(open_key, name, nullptr, &value_type, data, &bytes);
    if (status != ERROR_SUCCESS)
        return 1;  // missing, or ERROR_MORE_DATA: does not fit
    *type = value_type;
    *size = bytes;
    return 0;
}

int registry_put(void *, const char *name, int wide, unsigned type, const uint8_t *data, size_t size)
{
    LONG status;
    if (wide) {
        WCHAR name_w[64];
        wide_name(name, name_w, 64);
        status = RegSetValueExW(open_key, name_w, 0, type, data, (DWORD)size);
    } else
        status = RegSetValueExA(open_key, name, 0, type, data, (DWORD)size);
    return status == ERROR_SUCCESS ? 0 : 1;
}

void registry_close(void *)
{
    if (open_key)
        RegCloseKey(open_key);
    open_key = nullptr;
}

SettingsStore registry_store = {nullptr, registry_open, registry_get, registry_put, registry_close};

}

void install_registry_store() { settings_store = &registry_store; }
