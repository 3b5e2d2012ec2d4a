// The device configuration record: how to reach one device. One global
// instance, device_config, read from and written to a device configuration
// file (shell/device_config.cpp).
#pragma once

#include <cstddef>

#include "core/ui.h"

#include "core/device_config.h"

extern DeviceConfig device_config;

// The file read_device_config reads (command line, RecentDeviceFile or the
// selection dialog), UTF-8.
extern char device_file_path[DEVICE_CONFIG_PATH_BYTES];

// Sets every field to its default.
void device_config_defaults(DeviceConfig *config);

// Asks for the password of an enciphered file: writes at most size - 1
// characters and a NUL into password and returns 0, or returns 1 when the
// user cancelled. The shell plugs in the "Enter Configuration File Password"
// dialog; tests hand the password over directly.
typedef int (*DevicePasswordProvider)(UiWindow owner, void *context, char *password, size_t size);
extern DevicePasswordProvider device_password_provider;  // null: every prompt is cancelled
extern void *device_password_context;

// Reads the file named by device_file_path into config. 0 read, 1 failed
// (reported) or cancelled at the password prompt. provider, when given,
// replaces device_password_provider for this call.
int read_device_config(UiWindow owner, DeviceConfig *config, DevicePasswordProvider provider = nullptr,
                       void *provider_context = nullptr);

// Writes config to path, enciphered under config->password. 0 written,
// 1 failed and reported; a failed write leaves an existing file untouched.
int write_device_config(UiWindow owner, const char *path, const DeviceConfig *config);

// Makes the file at path name comment_file. A plain-text file stays plain:
// its comment_file line is replaced (or one is added) and every other byte is
// kept. An enciphered file is left alone and *enciphered set: it can only be
// written whole, under its own password. 0 done (or enciphered), 1 failed
// and reported.
int rewrite_plain_comment_file(UiWindow owner, const char *path, const char *comment_file, int *enciphered);

// Whole-file byte I/O under the two functions above. The default works on
// POSIX paths (native tests); the Win32 edge (shell/device_file_win.cpp)
// replaces it so that paths are the user's Windows paths.
struct DeviceFileIo {
    // Reads at most size bytes. 0 read (*count set); 1 the file could not
    // be opened; 2 reading failed. On failure error_text holds the system's
    // text for the error, or "Error code %d".
    int (*read_file)(const char *path, unsigned char *buffer, size_t size, size_t *count, char *error_text,
                     size_t error_size);
    // Writes size bytes to a temporary file in path's folder and renames it
    // over path only when complete. 0 written, 1 failed (error_text set).
    int (*replace_file)(const char *path, const unsigned char *data, size_t size, char *error_text,
                        size_t error_size);
};
extern DeviceFileIo device_file_io;

// Layout of the enciphered form, for tests and tools.
enum {
    DEVICE_FILE_READ_BUFFER = 8096,
    DEVICE_FILE_WRITE_BUFFER = 8132,
    DEVICE_FILE_SALT_BYTES = 16,
    DEVICE_FILE_DIGEST_AT = 16,
    DEVICE_FILE_TEXT_AT = 36,
    DEVICE_FILE_ITERATIONS = 72,
};

// Builds the text form of config (keyword lines) into text; returns its
// length, bounded by size - 1.
size_t device_config_text(const DeviceConfig *config, char *text, size_t size);
