// File transfer without windows (see transfer_logic.h).
#include "transfer/transfer_logic.h"

#include "core/transfer_cipher.h"

#include <openssl/evp.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "core/box.h"
#include "core/models.h"
#include "core/ui.h"

// Holds the rules of a file transfer that need no window. A chosen path becomes the name sent to
// the device, a password becomes hex cipher text, and menu items are matched to what the device's
// model offers. A running transfer is kept in a TransferStatus: transfer_status_init comes first,
// each poll result then goes through transfer_status_polled, and the note and button functions
// read the state it leaves. Failures come back as codes, empty strings or show_error messages.
FileTransferConfig file_transfer_config;
const char *(*transfer_device_host_hook)();
const char *(*transfer_device_file_hook)();

// Placeholders with the devices' roles (core/transfer_cipher.h, shared with
// the simulator); a build for real devices sets the values their firmware
// holds.
uint8_t transfer_cipher_key[16] = {TRANSFER_CIPHER_DEFAULT_KEY[0],  TRANSFER_CIPHER_DEFAULT_KEY[1],
                                   TRANSFER_CIPHER_DEFAULT_KEY[2],  TRANSFER_CIPHER_DEFAULT_KEY[3],
                                   TRANSFER_CIPHER_DEFAULT_KEY[4],  TRANSFER_CIPHER_DEFAULT_KEY[5],
                                   TRANSFER_CIPHER_DEFAULT_KEY[6],  TRANSFER_CIPHER_DEFAULT_KEY[7],
                                   TRANSFER_CIPHER_DEFAULT_KEY[8],  TRANSFER_CIPHER_DEFAULT_KEY[9],
                                   TRANSFER_CIPHER_DEFAULT_KEY[10], TRANSFER_CIPHER_DEFAULT_KEY[11],
                                   TRANSFER_CIPHER_DEFAULT_KEY[12], TRANSFER_CIPHER_DEFAULT_KEY[13],
                                   TRANSFER_CIPHER_DEFAULT_KEY[14], TRANSFER_CIPHER_DEFAULT_KEY[15]};
uint8_t transfer_cipher_iv_tail[12] = {
    TRANSFER_CIPHER_DEFAULT_IV_TAIL[0], TRANSFER_CIPHER_DEFAULT_IV_TAIL[1],  TRANSFER_CIPHER_DEFAULT_IV_TAIL[2],
    TRANSFER_CIPHER_DEFAULT_IV_TAIL[3], TRANSFER_CIPHER_DEFAULT_IV_TAIL[4],  TRANSFER_CIPHER_DEFAULT_IV_TAIL[5],
    TRANSFER_CIPHER_DEFAULT_IV_TAIL[6], TRANSFER_CIPHER_DEFAULT_IV_TAIL[7],  TRANSFER_CIPHER_DEFAULT_IV_TAIL[8],
    TRANSFER_CIPHER_DEFAULT_IV_TAIL[9], TRANSFER_CIPHER_DEFAULT_IV_TAIL[10], TRANSFER_CIPHER_DEFAULT_IV_TAIL[11]};

// Returns static text that the caller must not free; a code without a message of its own gives an
// empty string.
const char *transfer_name_message(int refusal)
{
    switch (refusal) {
    case TRANSFER_NAME_NOT_UNDER_ROOT:
        return "Error\r\n\r\n\r\nThe selected file path does not reside under the TFTP/SFTP server root folder.\r\n"
               "Please choose a file location within the server root folder.";
    case TRANSFER_NAME_BAD_PATH:
        return "Error\r\n\r\n\r\nThe filename path is invalid.";
    case TRANSFER_NAME_TOO_LONG:
        return "Error\r\n\r\n\r\nThe filename is too large.  The limit is 56 characters in length.";
    default:
        return "";
    }
}

namespace {
bool is_separator(char c) { return c == '\\' || c == '/'; }

// Characters of UTF-8 text (the limit counts characters, not bytes).
size_t utf8_chars(const char *s)
{
    // Continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter such as é
    // counts once.
    size_t n = 0;
    for (; *s; s++)
        if (((unsigned char)*s & 0xc0) != 0x80)
            n++;
    return n;
}
}  // namespace

// Writes name only on TRANSFER_NAME_OK. In embedded mode server_root is filled before the length
// check, so it may hold a folder even when TRANSFER_NAME_TOO_LONG is returned. Modes other than
// local and embedded pass the path on unchanged.
int transfer_device_name(int mode, const char *root_dir, const char *path, char *name, size_t name_capacity,
                         char *server_root, size_t root_capacity)
{
    const char *rest = path;
    if (server_root && root_capacity)
        server_root[0] = '\0';
    if (mode == TRANSFER_LOCAL_TFTP || mode == TRANSFER_LOCAL_SFTP) {
        size_t n = strlen(root_dir);
        if (n) {
            // The comparison ignores case. A path shorter than the root already differs at its
            // terminator, so path[n] below is read only when it exists.
            if (strncasecmp(path, root_dir, n) != 0)
                return TRANSFER_NAME_NOT_UNDER_ROOT;
            // The root must be a whole folder of the path.
            if (!is_separator(root_dir[n - 1]) && !is_separator(path[n]))
                return TRANSFER_NAME_NOT_UNDER_ROOT;
            rest = path + n;
        }
    } else if (mode == TRANSFER_EMBEDDED_TFTP) {
        const char *last = nullptr;
        for (const char *p = path; *p; p++)
            if (is_separator(*p))
                last = p;
        if (!last || !last[1] || (size_t)(last - path + 2) > root_capacity)
            return TRANSFER_NAME_BAD_PATH;
        memcpy(server_root, path, (size_t)(last - path + 1));
        server_root[last - path + 1] = '\0';
        rest = last + 1;
    }
    // Two separate limits: characters for the device name, bytes for the caller's buffer including
    // its terminator.
    if (utf8_chars(rest) > TRANSFER_NAME_LIMIT || strlen(rest) >= name_capacity)
        return TRANSFER_NAME_TOO_LONG;
    memcpy(name, rest, strlen(rest) + 1);
    return TRANSFER_NAME_OK;
}

// Returns the length of the hex text in out, which must hold TRANSFER_CIPHER_TEXT_BYTES. An empty
// password and an OpenSSL failure both return 0 with out empty; only the failure shows an error.
int encrypt_transfer_password_with(const uint8_t key[16], const uint8_t iv[16], const char *password, char *out)
{
    out[0] = '\0';
    size_t n = strlen(password);
    if (n == 0)
        return 0;
    unsigned char cipher[256];
    // Input is capped at 240 bytes, leaving one 16-byte block spare in cipher.
    if (n > sizeof cipher - 16)
        n = sizeof cipher - 16;
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    if (!ctx) {
        show_error("OpenSSL Error\r\n\r\n\r\nEVP_CIPHER_CTX_new failed.");
        return 0;
    }
    int length = 0, final_length = 0;
    const char *failure = nullptr;
    if (EVP_EncryptInit_ex(ctx, EVP_aes_128_cfb128(), nullptr, key, iv) != 1)
        failure = "OpenSSL Error\r\n\r\n\r\nEVP_EncryptInit(aes_128_cfb) failed.";
    else if (EVP_EncryptUpdate(ctx, cipher, &length, (const unsigned char *)password, (int)n) != 1)
        failure = "OpenSSL Error\r\n\r\n\r\nEVP_EncryptUpdate(aes_128_cfb) failed.";
    else if (EVP_EncryptFinal_ex(ctx, cipher + length, &final_length) != 1)
        failure = "OpenSSL Error\r\n\r\n\r\nEVP_EncryptFinal(aes_128_cfb) failed.";
    // Freed before the failure check so that both outcomes release the context.
    EVP_CIPHER_CTX_free(ctx);
    if (failure) {
        show_error("%s", failure);
        return 0;
    }
    int total = length + final_length;
    char text[3 * 256 + 1];
    size_t at = 0;
    // CFB adds no padding, so there is one hex pair per password byte. Each pair is followed by a
    // space, the last included, except that a single byte is written without one: two bytes take 6
    // characters, one byte takes 2.
    for (int i = 0; i < total; i++)
        at += (size_t)snprintf(text + at, sizeof text - at, total > 1 ? "%02x " : "%02x", cipher[i]);
    if (at > TRANSFER_CIPHER_TEXT_BYTES - 1)
        at = TRANSFER_CIPHER_TEXT_BYTES - 1;
    memcpy(out, text, at);
    out[at] = '\0';
    return (int)at;
}

int encrypt_transfer_password(Box *box, const char *password, char *out)
{
    uint8_t iv[16];
    // The first four IV bytes are controller1, high byte first: 0x0A000001 gives 0a 00 00 01.
    // Without a box they are zero. The fixed tail fills the other twelve.
    uint32_t c = box ? box->controller1 : 0;
    iv[0] = (uint8_t)(c >> 24);
    iv[1] = (uint8_t)(c >> 16);
    iv[2] = (uint8_t)(c >> 8);
    iv[3] = (uint8_t)c;
    memcpy(iv + 4, transfer_cipher_iv_tail, 12);
    return encrypt_transfer_password_with(transfer_cipher_key, iv, password, out);
}

// Pairs each menu command id with a FileKind, or with a negative marker that transfer_menu_enabled
// handles before any FileKind lookup: -1 is enabled even without a device, -2 depends on
// get_alarm_summary.
const TransferMenuItem transfer_menu_items[TRANSFER_MENU_ITEMS] = {
    {32796, FILE_GET_CURRENT_CONFIG},
    {32801, FILE_GET_BACKUP_CONFIG},
    {32797, FILE_SEND_CURRENT_CONFIG},
    {32802, FILE_SEND_BACKUP_CONFIG},
    {32822, FILE_SEND_CURRENT_CONFIG_WITH_NETWORK},
    {32803, FILE_GET_RTB_STARTUP_CONFIG},
    {32804, FILE_GET_RTB_WORKING_CONFIG},
    {32805, FILE_SEND_RTB_CONFIG},
    {32798, FILE_SEND_MAINBOARD_FIRMWARE},
    {32815, FILE_GET_FAE_INFO},
    {32799, -1},
    {32818, -1},
    {32817, -2},
};

int transfer_menu_enabled(Box *box, const TransferMenuItem &item)
{
    if (item.kind == -1)
        return 1;
    const DeviceOps *ops = box && box->model ? box->model->ops : nullptr;
    if (item.kind == -2)
        return ops && ops->get_alarm_summary;
    // A file code of 0 means the device does not offer this kind. Past this check box is known to
    // be non-null, which the next test relies on.
    if (!ops || !ops->file_kind_code || ops->file_kind_code(box, (FileKind)item.kind) == 0)
        return 0;
    if (item.kind == FILE_SEND_CURRENT_CONFIG_WITH_NETWORK && !box->cap_xcu_config_with_network)
        return 0;
    return 1;
}

void transfer_status_init(TransferStatus *s, int note_after_seconds, int note_minutes)
{
    memset(s, 0, sizeof *s);
    // The state is not running until a poll or the caller sets it, so an unanswered first poll
    // ends the transfer at once instead of being tolerated.
    s->state = TRANSFER_FAILED;
    s->note_after_seconds = note_after_seconds;
    s->note_minutes = note_minutes;
}

// Returns 1 while polling should go on and 0 once the transfer has ended. state and percent are
// used only when answered is nonzero.
int transfer_status_polled(TransferStatus *s, int answered, int state, int percent)
{
    if (!answered) {
        // A transient time-out during a long write must not end the
        // transfer: only the third failed poll in a row does.
        if (s->state == TRANSFER_RUNNING && ++s->failed_polls < 3) {
            // Each poll stands for 2 seconds, so the time counter is right only if the caller
            // polls at that interval. Failed polls 1 and 2 pass here; the third falls through,
            // keeping the last percent.
            s->seconds_at_percent += 2;
            return 1;
        }
        state = TRANSFER_FAILED;
        percent = s->percent;
    } else {
        // Any answer restarts the count, so only consecutive failures add up.
        s->failed_polls = 0;
    }
    s->state = state;
    s->percent = percent;
    if (s->percent != s->last_percent) {
        s->last_percent = s->percent;
        s->seconds_at_percent = 0;
    } else {
        s->seconds_at_percent += 2;
    }
    if (s->state == TRANSFER_RUNNING)
        return 1;
    // Clearing the counter also removes the note, since transfer_status_note needs time above its
    // threshold.
    s->seconds_at_percent = 0;
    return 0;
}

void transfer_status_note(const TransferStatus *s, char *out, size_t capacity)
{
    out[0] = '\0';
    // Strictly greater: with a threshold of 10 and 2-second polls, the note first appears at 12
    // seconds, as (00:12). At 100 percent it stays hidden.
    if (!(s->seconds_at_percent > (unsigned)s->note_after_seconds && s->percent < 100))
        return;
    unsigned m = s->seconds_at_percent / 60, sec = s->seconds_at_percent % 60;
    if (s->note_minutes > 0)
        snprintf(out, capacity, "Note: This step may take up to %d minutes. (%02u:%02u)  ", s->note_minutes, m, sec);
    else
        snprintf(out, capacity, "Note: This step may take several minutes. (%02u:%02u)  ", m, sec);
}

// The first press during a running transfer only records the cancel request and returns 0. A
// further press, or one when nothing is running, returns 1.
int transfer_status_button(TransferStatus *s)
{
    if (s->state == TRANSFER_RUNNING && !s->cancel_pressed) {
        s->cancel_pressed = 1;
        return 0;
    }
    return 1;
}
