// Per-user settings kept under HKEY_CURRENT_USER "Software\Kestova\Tarvo":
// what load_settings, save_recent_files and save_settings read and write,
// over a small key-value store that the registry adapter
// (shell/settings_registry_win.cpp) or a test provides.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/device_config.h"

// Registry value types, with the registry's own numbers.
enum { SETTINGS_SZ = 1, SETTINGS_BINARY = 3, SETTINGS_DWORD = 4 };

// The store speaks raw registry bytes: a wide text is UTF-16LE, a narrow
// one the bytes of the ANSI call. Texts are put with their NUL counted.
struct SettingsStore {
    void *context;
    // Opens the key: for_writing 0 read access (0 open, 1 no key), 1 create
    // or open with full access (0 open, 1 failed).
    int (*open)(void *context, int for_writing);
    // Copies at most *size bytes of a value into data and sets *size and
    // *type. 0 copied, 1 missing or larger than *size.
    int (*get)(void *context, const char *name, int wide, unsigned *type, uint8_t *data, size_t *size);
    // 0 written, 1 failed.
    int (*put)(void *context, const char *name, int wide, unsigned type, const uint8_t *data, size_t size);
    void (*close)(void *context);
};

// The store in use; null stores nothing (every load gives the defaults).
extern SettingsStore *settings_store;

enum {
    SETTINGS_DEFAULT_POSITION = (int)0x80000000,  // CW_USEDEFAULT
    SETTINGS_COM_NAME_BYTES = 260,
    SETTINGS_REMOTE_HOST_BYTES = 42,
    SETTINGS_SFTP_USER_BYTES = 36,
    SETTINGS_SFTP_PASSWORD_BYTES = 36,
};

// The variables behind the values (device_file_path, RecentDeviceFile, is
// in shell/device_config.h). Texts are UTF-8.
struct Settings {
    char recent_comment_file[DEVICE_CONFIG_PATH_BYTES];  // RecentCommentFile
    int win_x, win_y;                                    // WinX, WinY
    int chassis_x, chassis_y;                            // ChassisX, ChassisY
    int show_chassis;                                    // ShowChassis
    int large_font;                                      // LargeFont
    char com_name[SETTINGS_COM_NAME_BYTES];              // ComName
    uint32_t com_baud;                                   // ComBaud
    uint32_t caas_refresh_delay;                         // CaasRefreshDelay, seconds
    uint8_t prng_salt[16];                               // PrngSalt: the generator's key
    int ftc_mode;                                        // FtcMode, 0..4
    char ftc_root_dir[DEVICE_CONFIG_PATH_BYTES];         // FtcRootDir
    char ftc_remote_host[SETTINGS_REMOTE_HOST_BYTES];    // FtcRemoteHost
    char ftc_sftp_username[SETTINGS_SFTP_USER_BYTES];    // FtcSftpUsername
    char ftc_sftp_password[SETTINGS_SFTP_PASSWORD_BYTES];  // never stored
};

extern Settings settings;

// Every variable to its default.
void settings_defaults();
// Reads every value once at start; a value that is missing, of another
// type or size, or not a terminated text that fits, keeps its default.
void load_settings();
// RecentDeviceFile and RecentCommentFile, after Connect and Save As.
void save_recent_files();
// Everything else, when the main window is destroyed. main_origin is the
// window's left and top, or null when its rectangle could not be read (WinX
// and WinY are then not written). Draws a fresh PrngSalt from prng_state.
struct WindowOrigin {
    int x, y;
};
void save_settings(const WindowOrigin *main_origin);

// An in-memory store for tests: values are kept as put.
SettingsStore *settings_memory_store();
// Forgets every value; with key_exists 0 the key itself is gone too.
void settings_memory_reset(int key_exists);
// The names put since the last reset, in order.
size_t settings_memory_put_count();
const char *settings_memory_put_name(size_t index);
