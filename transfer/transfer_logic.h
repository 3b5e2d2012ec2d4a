// File transfer without windows: the transfer settings, the name the device
// is sent for a chosen file, the SFTP password's cipher text, which Transfer
// items a device offers, and the transfer status window's poll and note
// rules. The Win32 commands and windows (*_win.cpp) stand on these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/device_ops.h"

struct Box;

enum TransferMode {
    TRANSFER_EMBEDDED_TFTP = 0,
    TRANSFER_LOCAL_TFTP = 1,
    TRANSFER_REMOTE_TFTP = 2,
    TRANSFER_LOCAL_SFTP = 3,
    TRANSFER_REMOTE_SFTP = 4,
};

enum {
    TRANSFER_PATH_BYTES = 260 * 3,  // UTF-8 of 260 characters
    TRANSFER_REMOTE_HOST_BYTES = 42,
    TRANSFER_SFTP_USER_BYTES = 36,
    TRANSFER_SFTP_PASSWORD_BYTES = 36,
    TRANSFER_NAME_LIMIT = 56,
    TRANSFER_CIPHER_TEXT_BYTES = 108,
};

// The single source of the transfer settings. The shell copies mode, root,
// host and user from and to its registry settings at start and exit
// (transfer_config_from_settings / _to_settings in shell/transfer_settings.cpp);
// the password lives in memory only.
struct FileTransferConfig {
    Box *session;
    int mode;
    char root_dir[TRANSFER_PATH_BYTES];
    char remote_host[TRANSFER_REMOTE_HOST_BYTES];
    char sftp_user[TRANSFER_SFTP_USER_BYTES];
    char sftp_password[TRANSFER_SFTP_PASSWORD_BYTES];
};
extern FileTransferConfig file_transfer_config;

// The open device's host text and its device configuration file path
// (UTF-8), filled by the shell (shell/transfer_settings.cpp).
extern const char *(*transfer_device_host_hook)();
extern const char *(*transfer_device_file_hook)();

// Refusals of transfer_device_name, each with its message (error_dialog).
enum {
    TRANSFER_NAME_OK = 0,
    TRANSFER_NAME_NOT_UNDER_ROOT = 1,
    TRANSFER_NAME_BAD_PATH = 2,
    TRANSFER_NAME_TOO_LONG = 3,
};
const char *transfer_name_message(int refusal);

// The name the device is sent for path (a local file in modes 0, 1, 3; the
// typed remote name in 2, 4), and in mode 0 the folder the built-in server
// serves (server_root, ending with the separator). root_dir is the
// configured root of modes 1 and 3; a path lies under it only when the root
// is followed by a separator ("C:\tftp" does not hold "C:\tftpdata\a.run").
int transfer_device_name(int mode, const char *root_dir, const char *path, char *name, size_t name_capacity,
                         char *server_root, size_t root_capacity);

// The key and the 12 fixed IV bytes of the SFTP password cipher. The
// devices hold the same values; they are settings so a build for real
// devices installs them (and the simulator reads the same defaults).
extern uint8_t transfer_cipher_key[16];
extern uint8_t transfer_cipher_iv_tail[12];

// AES-128-CFB128 of password under key and iv, as "%02x" pairs (each with a
// blank after it when the password is longer than one character), cut at
// 107 characters. The number of characters written; 0 after a reported
// OpenSSL failure.
int encrypt_transfer_password_with(const uint8_t key[16], const uint8_t iv[16], const char *password, char *out);
// The same with the settings' key and the IV of the device: Box.controller1
// (most significant byte first) and the fixed tail.
int encrypt_transfer_password(Box *box, const char *password, char *out);

// The Transfer menu: each item and the kind whose code decides it.
struct TransferMenuItem {
    unsigned id;
    int kind;  // a FileKind, or -1: never greyed, -2: alarm summary
};
enum { TRANSFER_MENU_ITEMS = 13 };
extern const TransferMenuItem transfer_menu_items[TRANSFER_MENU_ITEMS];
// 1 when the item is offered by the open device (box may be null: none).
int transfer_menu_enabled(Box *box, const TransferMenuItem &item);

// The status window's state between polls.
struct TransferStatus {
    int percent;
    int last_percent;
    unsigned seconds_at_percent;
    int state;  // TRANSFER_DONE, _FAILED, _RUNNING
    int note_after_seconds;
    int note_minutes;
    int cancel_pressed;
    int failed_polls;  // polls in a row that got no answer
};
void transfer_status_init(TransferStatus *s, int note_after_seconds, int note_minutes);
// After a poll answered state and percent (answered 0: the poll failed).
// A running transfer survives two failed polls in a row: the third one ends
// it as failed. 1 when the next poll is due (timer), 0 when finished.
int transfer_status_polled(TransferStatus *s, int answered, int state, int percent);
// The note line ("" when none) into out (200 bytes).
void transfer_status_note(const TransferStatus *s, char *out, size_t capacity);
// A press of Cancel/Done: 1 when the window closes (post the message).
int transfer_status_button(TransferStatus *s);
