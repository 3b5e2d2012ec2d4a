// libFuzzer target of the device configuration reader. The first input byte
// chooses the form: odd, the rest is the text of an enciphered file built
// here under a fixed password and salt (so mutations reach the parser past
// the digest check); even, the rest is the file's raw bytes. Every record
// the reader accepts is saved, read back, and must come back the same.
// Files live in memory (device_file_io), so a run is CPU-bound.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ui.h"
#include "shell/crypto.h"
#include "shell/device_config.h"
#include "shell/prng.h"

// --- a quiet user-interface sink: formats every text, shows nothing --------

UiWindow main_window = nullptr;

namespace {

// Counts texts shown since the last reset. LLVMFuzzerTestOneInput sets it to zero before saving,
// so a count above zero after the save or the second read means one of them complained.
int dialogs = 0;

void format_text(size_t size, const char *format, va_list ap)
{
    char text[1024];
    // The result is thrown away, but formatting still walks the arguments, so a %s that points at
    // an unterminated field is read past its end here. The bound is the smaller of the caller's
    // size and the local buffer.
    vsnprintf(text, size < sizeof text ? size : sizeof text, format, ap);
    dialogs++;
}

}

void show_error(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    format_text(254, format, ap);
    va_end(ap);
}

void show_message(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    format_text(254, format, ap);
    va_end(ap);
}

void error_dialog(UiWindow, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    format_text(1024, format, ap);
    va_end(ap);
}

void main_error_dialog(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    format_text(1024, format, ap);
    va_end(ap);
}

int continue_cancel_dialog(UiWindow, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    format_text(1024, format, ap);
    va_end(ap);
    // A fixed answer, so a run never waits for a person.
    return 2;
}

void begin_wait_cursor() {}
void end_wait_cursor() {}

namespace {

const char fuzz_password[] = "fuzz password";
// The first byte, 0xa5, has bit 7 set, which is what makes the reader take the file for an
// enciphered one.
const uint8_t fuzz_salt[DEVICE_FILE_SALT_BYTES] = {0xa5, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                                   0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};

// The one in-memory file.
unsigned char file_bytes[DEVICE_FILE_WRITE_BUFFER];
size_t file_size = 0;

int memory_read(const char *, unsigned char *buffer, size_t size, size_t *count, char *, size_t)
{
    // Gives at most what the caller's buffer holds. A larger file is cut without an error, and the
    // reader sees just the count.
    size_t n = file_size < size ? file_size : size;
    memcpy(buffer, file_bytes, n);
    *count = n;
    return 0;
}

int memory_replace(const char *, const unsigned char *data, size_t size, char *error_text, size_t error_size)
{
    // Refuses before anything is copied, so a failed replace leaves the earlier file and its size
    // as they were.
    if (size > sizeof file_bytes) {
        snprintf(error_text, error_size, "too large");
        return 1;
    }
    memcpy(file_bytes, data, size);
    file_size = size;
    return 0;
}

int give_password(UiWindow, void *, char *password, size_t size)
{
    snprintf(password, size, "%s", fuzz_password);
    return 0;
}

// The enciphered form of text: salt, digest, text, spaces to a whole block.
int build_enciphered(const uint8_t *text, size_t length)
{
    // Rounds up to whole cipher blocks. With the text at byte 36, a text of 10 bytes ends at 46
    // and gives 48; one of 12 ends at 48 and gets no padding.
    size_t total = (DEVICE_FILE_TEXT_AT + length + 15) / 16 * 16;
    if (total > sizeof file_bytes)
        return 1;
    // The spaces serve twice: as padding after the text, and as the content of the digest field
    // while the digest is computed.
    memset(file_bytes, ' ', total);
    memcpy(file_bytes, fuzz_salt, sizeof fuzz_salt);
    memcpy(file_bytes + DEVICE_FILE_TEXT_AT, text, length);
    // Must come after the text is in place and before enciphering. The digest covers the salt, its
    // own field still filled with spaces, the text and the padding.
    sha1(file_bytes, total, file_bytes + DEVICE_FILE_DIGEST_AT);
    uint8_t key[32];
    // The salt feeds the key derivation and also starts the cipher chain. It stays readable at the
    // front, because enciphering begins just behind it.
    if (pbkdf2_hmac_sha1(fuzz_password, strlen(fuzz_password), fuzz_salt, sizeof fuzz_salt, DEVICE_FILE_ITERATIONS,
                         key, sizeof key) ||
        aes256_cbc(1, key, fuzz_salt, file_bytes + DEVICE_FILE_SALT_BYTES, total - DEVICE_FILE_SALT_BYTES))
        abort();
    file_size = total;
    return 0;
}

// Here a is the record that was saved and b the one read back. b must also be marked encrypted,
// since a save produces the enciphered form. A difference ends in abort(), which libFuzzer reports
// as a crash.
void expect_same(const DeviceConfig &a, const DeviceConfig &b)
{
    bool same = !strcmp(a.host, b.host) && a.snmp_version == b.snmp_version &&
                !strcmp(a.get_community, b.get_community) && !strcmp(a.set_community, b.set_community) &&
                !strcmp(a.security_username, b.security_username) && !strcmp(a.context_name, b.context_name) &&
                a.auth_protocol == b.auth_protocol && a.priv_protocol == b.priv_protocol &&
                !strcmp(a.auth_key, b.auth_key) && !strcmp(a.priv_key, b.priv_key) &&
                !strcmp(a.comment_file, b.comment_file) && b.encrypted == 1 && !strcmp(a.password, b.password);
    if (!same) {
        fprintf(stderr, "saved record reads back differently:\n");
        fprintf(stderr, "host [%s] [%s]\ncommunities [%s] [%s] [%s] [%s]\nuser [%s] [%s] context [%s] [%s]\n"
                        "keys [%s] [%s] [%s] [%s]\ncomment [%s] [%s]\n",
                a.host, b.host, a.get_community, b.get_community, a.set_community, b.set_community,
                a.security_username, b.security_username, a.context_name, b.context_name, a.auth_key, b.auth_key,
                a.priv_key, b.priv_key, a.comment_file, b.comment_file);
        abort();
    }
}

}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // libFuzzer calls this once before the first input, so the hooks stay in place for the whole
    // run and no input touches the disk.
    device_file_io.read_file = memory_read;
    device_file_io.replace_file = memory_replace;
    snprintf(device_file_path, sizeof device_file_path, "C:\\Tarvo\\fuzz.lcf");
    uint8_t key[16] = {0};
    prng_start(&prng_state, key, 1, 2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 1) {
        if (build_enciphered(data + 1, size - 1))
            return 0;
    } else {
        // Raw input longer than the buffer is cut, not rejected. The selector byte is not part of
        // the file.
        file_size = size - 1 < sizeof file_bytes ? size - 1 : sizeof file_bytes;
        memcpy(file_bytes, data + 1, file_size);
    }
    DeviceConfig first;
    // Refusal is a normal outcome for a mutated file, so it ends the run quietly.
    if (read_device_config(nullptr, &first, give_password, nullptr))
        return 0;

    DeviceConfig saved = first;
    // A record from plain text carries no password. It gets the one give_password will answer
    // with, or the second read could not decipher the file.
    if (!saved.encrypted) {
        snprintf(saved.password, sizeof saved.password, "%s", fuzz_password);
        saved.encrypted = 1;
    }
    // Reset only now: the first read may accept a file and still have shown messages about bad
    // lines.
    dialogs = 0;
    // The save goes through memory_replace into file_bytes, so the next read sees exactly what was
    // written.
    if (write_device_config(nullptr, device_file_path, &saved) || dialogs) {
        fprintf(stderr, "saving an accepted record failed\n");
        abort();
    }
    DeviceConfig again;
    if (read_device_config(nullptr, &again, give_password, nullptr) || dialogs) {
        fprintf(stderr, "a saved record does not read back without messages\n");
        abort();
    }
    expect_same(saved, again);
    wipe(&first, sizeof first);
    return 0;
}
