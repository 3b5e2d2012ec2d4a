// Device configuration files: the keyword text form, the enciphered form
// (AES-256-CBC under PBKDF2-HMAC-SHA1 with a SHA-1 check), the reader that
// takes both, the writer that always enciphers, and the rewrite of a plain
// file's comment_file line that keeps such a file plain.
//
// The format carries no version field, so its constants (72 iterations,
// salt doubling as IV, space padding) stay as they are for existing files.
#include "shell/device_config.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <string>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "shell/crypto.h"
#include "shell/prng.h"

DeviceConfig device_config;
char device_file_path[DEVICE_CONFIG_PATH_BYTES];
DevicePasswordProvider device_password_provider = nullptr;
void *device_password_context = nullptr;

namespace {

enum {
    KEY_BYTES = 32,
    PASSWORD_BYTES = sizeof(DeviceConfig::password),
    KEYWORD_BYTES = 26,
    // One more than the longest field (a comment-file path in UTF-8) holds,
    // so a long host or path is read whole and an overlong value is seen as
    // such instead of being cut to fit.
    VALUE_BYTES = DEVICE_CONFIG_PATH_BYTES + 1,
    MAX_ERRORS = 5,
};

#ifndef _WIN32
// POSIX paths, for the native build and its tests; on Windows the Win32
// adapter (device_file_win.cpp) installs itself in device_file_io.
void error_text_of(int error, char *text, size_t size)
{
    const char *system_text = error ? strerror(error) : nullptr;
    if (system_text && *system_text)
        snprintf(text, size, "%s", system_text);
    else
        snprintf(text, size, "Error code %d", error);
}

int posix_read_file(const char *path, unsigned char *buffer, size_t size, size_t *count, char *error_text,
                    size_t error_size)
{
    int fd = open(path, O_RDONLY);
    if (fd < 0) {
        error_text_of(errno, error_text, error_size);
        return 1;
    }
    size_t have = 0;
    while (have < size) {
        ssize_t got = read(fd, buffer + have, size - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error_text_of(errno, error_text, error_size);
            close(fd);
            return 2;
        }
        if (got == 0)
            break;
        have += (size_t)got;
    }
    close(fd);
    *count = have;
    return 0;
}

// The file a save must replace: path itself, or, when path is a symbolic
// link (through any chain of them), the file the last link names, so the
// link stays and its target gets the new contents. A dangling link names
// the file to create. Returns a malloc'd path, or null with errno set.
enum { MAX_LINK_HOPS = 40 };

char *link_target(const char *path)
{
    char *target = strdup(path);
    for (int hops = 0; target; hops++) {
        struct stat info;
        if (lstat(target, &info) || !S_ISLNK(info.st_mode))
            return target;
        if (hops == MAX_LINK_HOPS) {
            free(target);
            errno = ELOOP;
            return nullptr;
        }
        size_t room = (size_t)info.st_size + 1;
        if (room < 2 || room > 65536)
            room = 4096;
        char *link = static_cast<char *>(malloc(room));
        ssize_t length = link ? readlink(target, link, room) : -1;
        if (length < 0 || (size_t)length >= room) {
            int error = length < 0 ? errno : ENAMETOOLONG;
            free(link);
            free(target);
            errno = error ? error : ENOMEM;
            return nullptr;
        }
        link[length] = 0;
        if (link[0] == '/') {
            free(target);
            target = link;
            continue;
        }
        // A relative link is relative to the folder that holds it.
        const char *slash = strrchr(target, '/');
        size_t folder = slash ? (size_t)(slash - target) + 1 : 0;
        char *joined = static_cast<char *>(malloc(folder + (size_t)length + 1));
        if (joined) {
            memcpy(joined, target, folder);
            memcpy(joined + folder, link, (size_t)length + 1);
        }
        free(link);
        free(target);
        target = joined;
    }
    errno = ENOMEM;
    return nullptr;
}

// Temporary files are named <file>.tarvo-<process id>-<6 characters> beside
// the file they replace. A save that was killed leaves its temporary file
// behind; the next successful save of the same file removes every one whose
// process is gone (or is this process: its own save has finished), and
// leaves those of a save still running in another process.
const char temp_tag[] = ".tarvo-";

int stale_temporary(const char *name, const char *base)
{
    size_t base_length = strlen(base);
    if (strncmp(name, base, base_length) || strncmp(name + base_length, temp_tag, sizeof temp_tag - 1))
        return 0;
    const char *at = name + base_length + sizeof temp_tag - 1;
    long pid = 0;
    int digits = 0;
    for (; *at >= '0' && *at <= '9' && digits < 10; at++, digits++)
        pid = pid * 10 + (*at - '0');
    if (!digits || *at++ != '-')
        return 0;
    for (int i = 0; i < 6; i++, at++)
        if (!((*at >= '0' && *at <= '9') || (*at >= 'a' && *at <= 'z') || (*at >= 'A' && *at <= 'Z')))
            return 0;
    if (*at)
        return 0;
    return pid == (long)getpid() || pid <= 0 || (kill((pid_t)pid, 0) && errno == ESRCH);
}

void remove_stale_temporaries(const char *target)
{
    const char *slash = strrchr(target, '/');
    const char *base = slash ? slash + 1 : target;
    std::string folder = slash ? std::string(target, (size_t)(slash - target) + 1) : std::string("./");
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent *entry = readdir(dir)) {
        if (!stale_temporary(entry->d_name, base))
            continue;
        std::string stray = folder + entry->d_name;
        struct stat info;
        if (!lstat(stray.c_str(), &info) && S_ISREG(info.st_mode) && info.st_uid == geteuid())
            unlink(stray.c_str());
    }
    closedir(dir);
}

int posix_replace_file(const char *path, const unsigned char *data, size_t size, char *error_text,
                       size_t error_size)
{
    char *target = link_target(path);
    if (!target) {
        error_text_of(errno, error_text, error_size);
        return 1;
    }
    size_t temp_size = strlen(target) + sizeof temp_tag + 24;
    char *temp = static_cast<char *>(malloc(temp_size));
    if (!temp) {
        error_text_of(ENOMEM, error_text, error_size);
        free(target);
        return 1;
    }
    snprintf(temp, temp_size, "%s%s%ld-XXXXXX", target, temp_tag, (long)getpid());
    // mkstemp makes the file 0600; said once more, since the file holds the
    // device's credentials and the replaced file's mode is not carried over.
    int fd = mkstemp(temp);
    if (fd < 0) {
        error_text_of(errno, error_text, error_size);
        free(temp);
        free(target);
        return 1;
    }
    int error = fchmod(fd, S_IRUSR | S_IWUSR) ? errno : 0;
    size_t done = 0;
    while (!error && done < size) {
        ssize_t put = write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            error = put < 0 ? errno : EIO;
        else
            done += (size_t)put;
    }
    if (!error && fsync(fd))
        error = errno;
    if (close(fd) && !error)
        error = errno;
    if (!error && rename(temp, target))
        error = errno;
    if (error) {
        unlink(temp);
        error_text_of(error, error_text, error_size);
    } else
        remove_stale_temporaries(target);
    free(temp);
    free(target);
    return error ? 1 : 0;
}

#endif

// Length of a text field that may, through a caller's fault, lack its NUL.
int field_length(const char *field, size_t size)
{
    size_t length = strnlen(field, size);
    return (int)(length < size ? length : size - 1);
}

#define FIELD_OF(text) field_length((text), sizeof(text)), (text)
#define FIELD(config, name) FIELD_OF((config)->name)

void copy_text(char *target, size_t size, const char *source)
{
    snprintf(target, size, "%s", source);
}

// --- the text-form parser ---------------------------------------------

struct ParseLine {
    UiWindow owner;
    DeviceConfig *config;
    const char *line;      // the whole line, for the quoted rescans
    const char *keyword;   // as written
    const char *value;     // first value, or null
};

int too_long(const ParseLine *p)
{
    error_dialog(p->owner, "Config File Error\r\n\r\n\r\n\r\n%s value is too long.", p->keyword);
    return 1;
}

int store_value(const ParseLine *p, char *field, size_t size, const char *value)
{
    if (strlen(value) >= size)
        return too_long(p);
    copy_text(field, size, value);
    return 0;
}

// The value between the first double quote and the next one; 0 when there
// is a non-empty one.
int quoted_value(const char *line, char *value)
{
    char keyword[KEYWORD_BYTES];
    return sscanf(line, "%25s \"%781[^\"]", keyword, value) == 2 ? 0 : 1;
}

int parse_hostname(const ParseLine *p)
{
    if (!p->value) {
        error_dialog(p->owner, "Config File Error\r\n\r\n\r\n\r\n%s keyword requires an IP address or hostname.",
                     p->keyword);
        return 1;
    }
    return store_value(p, p->config->host, sizeof p->config->host, p->value);
}

int parse_snmp(const ParseLine *p)
{
    if (!p->value) {
        error_dialog(p->owner, "Config File Error\r\n\r\n\r\n\r\n%s keyword requires version [1 or 3]", p->keyword);
        return 1;
    }
    int version = atoi(p->value);
    if (version == 3)
        p->config->snmp_version = 3;
    else if (version == 1)
        p->config->snmp_version = 0;
    else {
        error_dialog(p->owner, "Config File Error\r\n\r\n\r\n\r\n%s version, must be 1 or 3.", p->keyword);
        return 1;
    }
    return 0;
}

int parse_auth_protocol(const ParseLine *p)
{
    if (!p->value) {
        error_dialog(p->owner, "Config File Error\r\n\r\n\r\n%s keyword requires protocol\r\n\r\n[MD5 | SHA | None]",
                     p->keyword);
        return 1;
    }
    if (!strcasecmp(p->value, "md5"))
        p->config->auth_protocol = 1;
    else if (!strcasecmp(p->value, "sha"))
        p->config->auth_protocol = 2;
    else if (!strcasecmp(p->value, "none"))
        p->config->auth_protocol = 0;
    else {
        error_dialog(p->owner, "Config File Error\r\n\r\n\r\n%s %s\r\n\r\ninvalid protocol", p->keyword, p->value);
        return 1;
    }
    return 0;
}

int parse_priv_protocol(const ParseLine *p)
{
    if (!p->value) {
        error_dialog(p->owner,
                     "Config File Error\r\n\r\n\r\n%s keyword requires protocol\r\n\r\n [DES | AES | None]",
                     p->keyword);
        return 1;
    }
    if (!strcasecmp(p->value, "des"))
        p->config->priv_protocol = 1;
    else if (!strcasecmp(p->value, "aes"))
        p->config->priv_protocol = 2;
    else if (!strcasecmp(p->value, "none"))
        p->config->priv_protocol = 0;
    else {
        error_dialog(p->owner, "Config File Error\r\n\r\n\r\n%s %s\r\n\r\n invalid protocol", p->keyword, p->value);
        return 1;
    }
    return 0;
}

// Quoted names: no value, or an empty one, keeps what the field holds.
int parse_quoted(const ParseLine *p, char *field, size_t size)
{
    char value[VALUE_BYTES];
    if (quoted_value(p->line, value))
        return 0;
    int result = store_value(p, field, size, value);
    wipe(value, sizeof value);
    return result;
}

int parse_get_community(const ParseLine *p)
{
    return parse_quoted(p, p->config->get_community, sizeof p->config->get_community);
}

int parse_set_community(const ParseLine *p)
{
    return parse_quoted(p, p->config->set_community, sizeof p->config->set_community);
}

int parse_security_username(const ParseLine *p)
{
    return parse_quoted(p, p->config->security_username, sizeof p->config->security_username);
}

int parse_context_name(const ParseLine *p)
{
    return parse_quoted(p, p->config->context_name, sizeof p->config->context_name);
}

// Pass phrases are written unquoted, so only the first white-space-free
// token is taken: a phrase with a space comes back cut at the space.
int parse_auth_key(const ParseLine *p)
{
    return p->value ? store_value(p, p->config->auth_key, sizeof p->config->auth_key, p->value) : 0;
}

int parse_priv_key(const ParseLine *p)
{
    return p->value ? store_value(p, p->config->priv_key, sizeof p->config->priv_key, p->value) : 0;
}

int valid_utf8(const unsigned char *s)
{
    while (*s) {
        int more = *s < 0x80 ? 0 : (*s & 0xe0) == 0xc0 ? 1 : (*s & 0xf0) == 0xe0 ? 2 : (*s & 0xf8) == 0xf0 ? 3 : -1;
        if (more < 0 || (more == 1 && *s < 0xc2))
            return 0;
        for (s++; more > 0; more--, s++)
            if ((*s & 0xc0) != 0x80)
                return 0;
    }
    return 1;
}

// Files from Windows hold the comment path in the ANSI code page; a path
// that is not UTF-8 is taken as Windows-1252, the Western code page.
void cp1252_to_utf8(const char *text, char *out, size_t size)
{
    static const uint16_t high[32] = {
        0x20ac, 0xfffd, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xfffd, 0x017d, 0xfffd, 0xfffd, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
        0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0xfffd, 0x017e, 0x0178,
    };
    size_t at = 0;
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(text); *s; s++) {
        unsigned c = *s >= 0x80 && *s < 0xa0 ? high[*s - 0x80] : *s;
        char bytes[3];
        size_t n = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (n == 1)
            bytes[0] = (char)c;
        else if (n == 2) {
            bytes[0] = (char)(0xc0 | (c >> 6));
            bytes[1] = (char)(0x80 | (c & 0x3f));
        } else {
            bytes[0] = (char)(0xe0 | (c >> 12));
            bytes[1] = (char)(0x80 | ((c >> 6) & 0x3f));
            bytes[2] = (char)(0x80 | (c & 0x3f));
        }
        if (at + n >= size)
            break;
        memcpy(out + at, bytes, n);
        at += n;
    }
    out[at] = 0;
}

// The writer puts the path between double quotes and the format has no
// escape, so a path with a double quote in it would come back cut at the
// quote; Windows does not allow the character in a file name anyway.
int store_path(const ParseLine *p, const char *value)
{
    if (strchr(value, '"')) {
        error_dialog(p->owner, "Config File Error\r\n\r\n\r\n\r\n%s path cannot contain a double quote.",
                     p->keyword);
        return 1;
    }
    if (valid_utf8(reinterpret_cast<const unsigned char *>(value)))
        return store_value(p, p->config->comment_file, sizeof p->config->comment_file, value);
    char converted[3 * VALUE_BYTES];
    cp1252_to_utf8(value, converted, sizeof converted);
    return store_value(p, p->config->comment_file, sizeof p->config->comment_file, converted);
}

int parse_comment_file(const ParseLine *p)
{
    if (!p->value)
        return 0;
    if (p->value[0] != '"')
        return store_path(p, p->value);
    char value[VALUE_BYTES];
    if (quoted_value(p->line, value))
        return 0;
    return store_path(p, value);
}

struct KeywordRow {
    const char *keyword;
    int (*parse)(const ParseLine *p);
};

const KeywordRow keyword_table[] = {
    {"hostname", parse_hostname},
    {"snmp", parse_snmp},
    {"auth_protocol", parse_auth_protocol},
    {"priv_protocol", parse_priv_protocol},
    {"get_community", parse_get_community},
    {"set_community", parse_set_community},
    {"security_username", parse_security_username},
    {"context_name", parse_context_name},
    {"auth_key", parse_auth_key},
    {"priv_key", parse_priv_key},
    {"comment_file", parse_comment_file},
};

// One line (NUL-terminated, without its line feed): 0 taken or skipped, 1 an
// error was shown.
int parse_line(UiWindow owner, DeviceConfig *config, const char *line)
{
    char keyword[KEYWORD_BYTES];
    char value[VALUE_BYTES];
    int fields = sscanf(line, "%25s %781s", keyword, value);
    if (fields < 1 || keyword[0] == '#')
        return 0;
    ParseLine p = {owner, config, line, keyword, fields >= 2 ? value : nullptr};
    int result = -1;
    for (const KeywordRow &row : keyword_table)
        if (!strcasecmp(keyword, row.keyword)) {
            result = row.parse(&p);
            break;
        }
    if (result < 0) {
        error_dialog(owner, "Config File Error\r\n\r\n\r\n\r\nUnknown keyword %s", keyword);
        result = 1;
    }
    wipe(value, sizeof value);
    return result;
}

// Parses length bytes of text; text must have room for two more bytes.
int parse_text(UiWindow owner, DeviceConfig *config, const char *path, char *text, size_t length)
{
    text[length] = '\n';
    text[length + 1] = 0;
    int errors = 0;
    char *line = text;
    char *end = text + length + 1;
    while (line < end) {
        char *feed = static_cast<char *>(memchr(line, '\n', (size_t)(end - line)));
        *feed = 0;
        if (parse_line(owner, config, line) && ++errors == MAX_ERRORS) {
            error_dialog(owner,
                         "!!Config File Error\r\n\r\n\r\nError parsing file %s\r\n\r\nToo many errors parsing file."
                         "\r\n\r\nVerify correct file was selected.",
                         path);
            return 1;
        }
        line = feed + 1;
    }
    return 0;
}

// Many editors begin a UTF-8 text with a byte-order mark, whose first byte
// has bit 7 set like the first salt byte of an enciphered file. A file is
// taken for such a text only when the mark is followed by nothing but text
// bytes (no control byte other than white space): the ciphertext of an
// enciphered file that happened to start with the mark's three bytes would
// hold such a byte somewhere in its 77 or more bytes almost surely.
enum { BYTE_ORDER_MARK_BYTES = 3 };

int text_byte(unsigned char c)
{
    return c >= 0x20 ? c != 0x7f : c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int marked_text(const unsigned char *buffer, size_t count)
{
    if (count < BYTE_ORDER_MARK_BYTES || buffer[0] != 0xef || buffer[1] != 0xbb || buffer[2] != 0xbf)
        return 0;
    for (size_t i = BYTE_ORDER_MARK_BYTES; i < count; i++)
        if (!text_byte(buffer[i]))
            return 0;
    return 1;
}

void decrypt_failed(UiWindow owner, const char *path)
{
    error_dialog(owner, "**File Error\r\n\r\n\r\nUnable to decrypt file %s\r\n\r\nIncorrect password or corrupt file.",
                 path);
}

// Deciphers count bytes of buffer in place and checks the digest. 0 good
// (config takes the password), 1 failed or cancelled (reported as needed).
int decipher(UiWindow owner, DeviceConfig *config, const char *path, unsigned char *buffer, size_t count,
             DevicePasswordProvider provider, void *provider_context)
{
    char password[PASSWORD_BYTES] = {0};
    if (!provider || provider(owner, provider_context, password, sizeof password)) {
        wipe(password, sizeof password);
        return 1;
    }
    password[sizeof password - 1] = 0;
    // A whole number of blocks that holds at least the salt and digest;
    // anything else would be deciphered past its end. The user was asked
    // for the password all the same, as for any file that looks enciphered.
    if (count < DEVICE_FILE_TEXT_AT || count % 16) {
        wipe(password, sizeof password);
        decrypt_failed(owner, path);
        return 1;
    }
    uint8_t key[KEY_BYTES];
    uint8_t stored[SHA1_DIGEST_BYTES];
    uint8_t digest[SHA1_DIGEST_BYTES];
    int failed = pbkdf2_hmac_sha1(password, strlen(password), buffer, DEVICE_FILE_SALT_BYTES,
                                  DEVICE_FILE_ITERATIONS, key, sizeof key);
    failed = failed || aes256_cbc(0, key, buffer, buffer + DEVICE_FILE_SALT_BYTES, count - DEVICE_FILE_SALT_BYTES);
    if (!failed) {
        memcpy(stored, buffer + DEVICE_FILE_DIGEST_AT, sizeof stored);
        memset(buffer + DEVICE_FILE_DIGEST_AT, ' ', SHA1_DIGEST_BYTES);
        sha1(buffer, count, digest);
        failed = secret_compare(stored, digest, sizeof digest);
    }
    if (failed)
        decrypt_failed(owner, path);
    else {
        config->encrypted = 1;
        copy_text(config->password, sizeof config->password, password);
        copy_text(config->password_confirm, sizeof config->password_confirm, password);
    }
    wipe(key, sizeof key);
    wipe(password, sizeof password);
    return failed ? 1 : 0;
}

}

#ifndef _WIN32
DeviceFileIo device_file_io = {posix_read_file, posix_replace_file};
#else
DeviceFileIo device_file_io = {nullptr, nullptr};
#endif

void device_config_defaults(DeviceConfig *config)
{
    memset(config, 0, sizeof *config);
    copy_text(config->file_path, sizeof config->file_path, "newdevice.lcf");
    copy_text(config->host, sizeof config->host, "192.168.1.1");
    copy_text(config->get_community, sizeof config->get_community, "public");
    copy_text(config->set_community, sizeof config->set_community, "public");
}

size_t device_config_text(const DeviceConfig *config, char *text, size_t size)
{
    const char *auth = config->auth_protocol == 1 ? "md5" : config->auth_protocol == 2 ? "sha" : "none";
    const char *priv = config->priv_protocol == 1 ? "des" : config->priv_protocol == 2 ? "aes" : "none";
    int length = snprintf(text, size,
                          "hostname %.*s\n"
                          "snmp %d\n"
                          "auth_protocol %s\n"
                          "priv_protocol %s\n"
                          "get_community \"%.*s\"\n"
                          "set_community \"%.*s\"\n"
                          "security_username \"%.*s\"\n"
                          "context_name \"%.*s\"\n"
                          "auth_key %.*s\n"
                          "priv_key %.*s\n"
                          "comment_file \"%.*s\"\n",
                          FIELD(config, host), config->snmp_version == 3 ? 3 : 1, auth, priv,
                          FIELD(config, get_community), FIELD(config, set_community),
                          FIELD(config, security_username), FIELD(config, context_name), FIELD(config, auth_key),
                          FIELD(config, priv_key), FIELD(config, comment_file));
    if (length < 0 || !size)
        return 0;
    return (size_t)length < size ? (size_t)length : size - 1;
}

namespace {

// The file's text may hold communities and pass phrases.
void release_device_file(unsigned char *buffer)
{
    wipe(buffer, DEVICE_FILE_READ_BUFFER);
    free(buffer);
}

// Reads a device configuration file whole into a new buffer of
// DEVICE_FILE_READ_BUFFER bytes and refuses sizes no file of this format
// has. 0 read (*buffer and *count set; release_device_file frees it), 1
// failed and reported.
int read_device_file(UiWindow owner, const char *path, unsigned char **buffer, size_t *count)
{
    *buffer = static_cast<unsigned char *>(malloc(DEVICE_FILE_READ_BUFFER));
    if (!*buffer) {
        error_dialog(owner,
                     "||Read Error\r\n\r\n\r\nUnable to read file %s\r\n\r\n Insufficient memory.\r\n\r\n"
                     "System restart recommended.",
                     path);
        return 1;
    }
    char error_text[256] = "";
    int status = device_file_io.read_file(path, *buffer, DEVICE_FILE_READ_BUFFER - 1, count, error_text,
                                        sizeof error_text);
    if (status == 1)
        error_dialog(owner, "**Read Error\r\n\r\n\r\nUnable to open file %s\r\n\r\n%s", path, error_text);
    else if (status)
        error_dialog(owner, "!!Read Error\r\n\r\n\r\nError reading file %s\r\n\r\n%s", path, error_text);
    else if (*count == 0 || *count >= DEVICE_FILE_READ_BUFFER - 1 ||
             (*count == BYTE_ORDER_MARK_BYTES && marked_text(*buffer, *count)))
        error_dialog(owner,
                     "!!Read Error\r\n\r\n\r\nError reading file %s\r\n\r\nFile size %d is invalid.\r\n\r\n"
                     "Verify correct file was selected.",
                     path, (int)*count);
    else
        return 0;
    release_device_file(*buffer);
    *buffer = nullptr;
    return 1;
}

int enciphered_form(const unsigned char *buffer, size_t count)
{
    return !marked_text(buffer, count) && (buffer[0] & 0x80);
}

void write_failed(UiWindow owner, const char *path, const char *error_text)
{
    error_dialog(owner, "!!Write Error\r\n\r\n\r\nUnable to write file %s\r\n\r\n%s", path, error_text);
}

int is_comment_file_line(const char *line, size_t length)
{
    while (length && (*line == ' ' || *line == '\t' || *line == '\r' || *line == '\v' || *line == '\f')) {
        ++line;
        --length;
    }
    char copy[KEYWORD_BYTES + 2];
    size_t n = length < sizeof copy - 1 ? length : sizeof copy - 1;
    memcpy(copy, line, n);
    copy[n] = 0;
    char keyword[KEYWORD_BYTES];
    return sscanf(copy, "%25s", keyword) == 1 && !strcasecmp(keyword, "comment_file");
}

}  // namespace

int read_device_config(UiWindow owner, DeviceConfig *config, DevicePasswordProvider provider,
                       void *provider_context)
{
    device_config_defaults(config);
    snprintf(config->file_path, sizeof config->file_path, "%.*s", FIELD_OF(device_file_path));
    const char *path = config->file_path;
    if (!provider) {
        provider = device_password_provider;
        provider_context = device_password_context;
    }

    unsigned char *buffer = nullptr;
    size_t count = 0;
    if (read_device_file(owner, path, &buffer, &count))
        return 1;
    int result = 1;
    if (marked_text(buffer, count))
        result = parse_text(owner, config, path, reinterpret_cast<char *>(buffer) + BYTE_ORDER_MARK_BYTES,
                            count - BYTE_ORDER_MARK_BYTES);
    else if (buffer[0] & 0x80) {
        if (!decipher(owner, config, path, buffer, count, provider, provider_context))
            result = parse_text(owner, config, path, reinterpret_cast<char *>(buffer) + DEVICE_FILE_TEXT_AT,
                                count - DEVICE_FILE_TEXT_AT);
    } else
        result = parse_text(owner, config, path, reinterpret_cast<char *>(buffer), count);
    release_device_file(buffer);
    return result;
}

int rewrite_plain_comment_file(UiWindow owner, const char *path, const char *comment_file, int *enciphered)
{
    *enciphered = 0;
    unsigned char *buffer = nullptr;
    size_t count = 0;
    if (read_device_file(owner, path, &buffer, &count))
        return 1;
    int result = 0;
    if (enciphered_form(buffer, count))
        *enciphered = 1;
    else {
        // Every byte but the comment_file lines stays as the user wrote it:
        // notes, order, letter case and line ends.
        const char *text = reinterpret_cast<const char *>(buffer);
        size_t at = marked_text(buffer, count) ? BYTE_ORDER_MARK_BYTES : 0;
        std::string out;
        out.reserve((size_t)DEVICE_FILE_READ_BUFFER + DEVICE_CONFIG_PATH_BYTES + 32);  // no copies of the text left behind
        out.assign(text, at);
        std::string line = std::string("comment_file \"") + comment_file + "\"";
        const char *line_end = nullptr;  // the file's own, taken from its first line
        int named = 0;
        while (at < count) {
            const char *feed = static_cast<const char *>(memchr(text + at, '\n', count - at));
            size_t end = feed ? (size_t)(feed - text) : count;
            size_t body = end > at && text[end - 1] == '\r' ? end - 1 : end;
            if (feed && !line_end)
                line_end = body < end ? "\r\n" : "\n";
            if (is_comment_file_line(text + at, body - at)) {
                out += line;
                named = 1;
            } else
                out.append(text + at, body - at);
            out.append(text + body, (feed ? end + 1 : end) - body);
            at = feed ? end + 1 : end;
        }
        if (!line_end)
            line_end = "\n";
        if (!named) {
            if (!out.empty() && out.back() != '\n')
                out += line_end;
            out += line + line_end;
        }
        char error_text[256] = "";
        if (out.size() >= DEVICE_FILE_READ_BUFFER - 1) {
            snprintf(error_text, sizeof error_text, "File size %d is invalid.", (int)out.size());
            result = 1;
        } else
            result = device_file_io.replace_file(path, reinterpret_cast<const unsigned char *>(out.data()),
                                                 out.size(), error_text, sizeof error_text);
        if (result)
            write_failed(owner, path, error_text);
        wipe(&out[0], out.size());
    }
    release_device_file(buffer);
    return result;
}

int write_device_config(UiWindow owner, const char *path, const DeviceConfig *config)
{
    unsigned char *buffer = static_cast<unsigned char *>(malloc(DEVICE_FILE_WRITE_BUFFER));
    if (!buffer) {
        error_dialog(owner,
                     "||Write Error\r\n\r\n\r\nUnable to save file %s\r\n\r\n Insufficient memory.\r\n\r\n"
                     "System restart recommended.",
                     path);
        return 1;
    }
    memset(buffer, ' ', DEVICE_FILE_WRITE_BUFFER);
    enum { TEXT_ROOM = DEVICE_FILE_READ_BUFFER - DEVICE_FILE_TEXT_AT };
    char text[TEXT_ROOM + 1];
    size_t length = device_config_text(config, text, sizeof text);
    memcpy(buffer + DEVICE_FILE_TEXT_AT, text, length);
    wipe(text, sizeof text);
    size_t total = (length + 72 + 15) / 16 * 16;

    prng_generate(&prng_state, buffer);
    buffer[0] |= 0x80;
    sha1(buffer, total, buffer + DEVICE_FILE_DIGEST_AT);

    // Only the first 32 bytes of the derivation are the key, and PBKDF2's
    // blocks do not depend on the output length, so 32 bytes are derived.
    uint8_t key[KEY_BYTES];
    int password_length = field_length(config->password, sizeof config->password);
    char error_text[256] = "";
    int failed = pbkdf2_hmac_sha1(config->password, (size_t)password_length, buffer, DEVICE_FILE_SALT_BYTES,
                                  DEVICE_FILE_ITERATIONS, key, sizeof key);
    failed = failed || aes256_cbc(1, key, buffer, buffer + DEVICE_FILE_SALT_BYTES, total - DEVICE_FILE_SALT_BYTES);
    wipe(key, sizeof key);
    if (failed)
        snprintf(error_text, sizeof error_text, "Encryption failed.");
    else
        failed = device_file_io.replace_file(path, buffer, total, error_text, sizeof error_text);
    if (failed)
        write_failed(owner, path, error_text);
    wipe(buffer, DEVICE_FILE_WRITE_BUFFER);
    free(buffer);
    return failed ? 1 : 0;
}
