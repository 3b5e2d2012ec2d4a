// Loading and saving the per-user settings over a SettingsStore, and the
// in-memory store the tests use.
//
// Registry data is outside input: a value counts only when its type and
// size are what the program writes, and a text only when it ends in NUL
// within its variable (or is short enough to get one), so no variable is
// ever left unterminated or half-overwritten.
#include "shell/settings.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "shell/prng.h"

// Moves a fixed table of program variables to and from a key-value store reached through function
// pointers; one row per value drives both directions, so loading and saving cannot disagree on
// name or format. Loading sets defaults first, then opens the store, lets each valid value replace
// its default, and closes it. The two save calls open for writing and pick their rows by the
// moment they belong to. All of them work on global state and on the store pointer, which must be
// set beforehand: while it is null, loading gives plain defaults and saving does nothing.
SettingsStore *settings_store = nullptr;
Settings settings;

namespace {

enum Kind { WIDE_TEXT, NARROW_TEXT, DWORD_VALUE, SALT_VALUE };
// Which call writes the row: AFTER_CONNECT rows go out only in save_recent_files, the others in
// save_settings, where AT_EXIT_WINDOW rows also need a window origin.
enum Saved { AFTER_CONNECT, AT_EXIT_WINDOW, AT_EXIT };

struct ValueRow {
    const char *name;
    Kind kind;
    Saved saved;
    // Untyped, so kind must match the real type behind it: a DWORD_VALUE row copies exactly 4
    // bytes whatever variable_size says.
    void *variable;
    size_t variable_size;   // bytes of the native variable
    // For wide texts this counts UTF-16 units and may not exceed DEVICE_CONFIG_PATH_CHARS, the
    // size of the buffers in load_value. For narrow texts it may not exceed variable_size, because
    // the copy there is bounded by this number alone.
    size_t registry_chars;  // texts: characters the value may hold, NUL included
};

// Fills two fields of a row at once. The argument must be the array itself, since sizeof on a
// pointer would give the pointer's size.
#define VAR(v) &(v), sizeof(v)

// In the order save_settings writes them.
const ValueRow value_table[] = {
    {"RecentDeviceFile", WIDE_TEXT, AFTER_CONNECT, VAR(device_file_path), DEVICE_CONFIG_PATH_CHARS},
    {"RecentCommentFile", WIDE_TEXT, AFTER_CONNECT, VAR(settings.recent_comment_file), DEVICE_CONFIG_PATH_CHARS},
    {"WinX", DWORD_VALUE, AT_EXIT_WINDOW, VAR(settings.win_x), 0},
    {"WinY", DWORD_VALUE, AT_EXIT_WINDOW, VAR(settings.win_y), 0},
    {"ChassisX", DWORD_VALUE, AT_EXIT, VAR(settings.chassis_x), 0},
    {"ChassisY", DWORD_VALUE, AT_EXIT, VAR(settings.chassis_y), 0},
    {"ShowChassis", DWORD_VALUE, AT_EXIT, VAR(settings.show_chassis), 0},
    {"ComName", NARROW_TEXT, AT_EXIT, VAR(settings.com_name), SETTINGS_COM_NAME_BYTES},
    {"ComBaud", DWORD_VALUE, AT_EXIT, VAR(settings.com_baud), 0},
    {"LargeFont", DWORD_VALUE, AT_EXIT, VAR(settings.large_font), 0},
    {"CaasRefreshDelay", DWORD_VALUE, AT_EXIT, VAR(settings.caas_refresh_delay), 0},
    {"PrngSalt", SALT_VALUE, AT_EXIT, VAR(settings.prng_salt), 0},
    {"FtcMode", DWORD_VALUE, AT_EXIT, VAR(settings.ftc_mode), 0},
    {"FtcRootDir", WIDE_TEXT, AT_EXIT, VAR(settings.ftc_root_dir), DEVICE_CONFIG_PATH_CHARS},
    {"FtcRemoteHost", NARROW_TEXT, AT_EXIT, VAR(settings.ftc_remote_host), SETTINGS_REMOTE_HOST_BYTES},
    {"FtcSftpUsername", NARROW_TEXT, AT_EXIT, VAR(settings.ftc_sftp_username), SETTINGS_SFTP_USER_BYTES},
};

// Two bytes for each unit of the longest wide text. The scratch buffers of this size serve the
// narrow, number and salt rows too, so those must also fit.
enum { WIDE_BYTES = DEVICE_CONFIG_PATH_CHARS * 2 };

// Appends one code point and advances *at, or leaves both untouched when it does not fit. For
// example U+20AC takes the three-byte branch and gives e2 82 ac.
void put_utf8(uint32_t c, char *out, size_t size, size_t *at)
{
    char bytes[4];
    size_t n;
    if (c < 0x80) {
        bytes[0] = (char)c;
        n = 1;
    } else if (c < 0x800) {
        bytes[0] = (char)(0xc0 | (c >> 6));
        bytes[1] = (char)(0x80 | (c & 0x3f));
        n = 2;
    } else if (c < 0x10000) {
        bytes[0] = (char)(0xe0 | (c >> 12));
        bytes[1] = (char)(0x80 | ((c >> 6) & 0x3f));
        bytes[2] = (char)(0x80 | (c & 0x3f));
        n = 3;
    } else {
        bytes[0] = (char)(0xf0 | (c >> 18));
        bytes[1] = (char)(0x80 | ((c >> 12) & 0x3f));
        bytes[2] = (char)(0x80 | ((c >> 6) & 0x3f));
        bytes[3] = (char)(0x80 | (c & 0x3f));
        n = 4;
    }
    // The strict comparison keeps one byte free for the NUL, and testing the whole length means a
    // character is never cut in the middle.
    if (*at + n < size) {
        memcpy(out + *at, bytes, n);
        *at += n;
    }
}

// units UTF-16 code units to UTF-8 (unpaired surrogates become U+FFFD).
void utf16_to_utf8(const uint16_t *units, size_t count, char *out, size_t size)
{
    size_t at = 0;
    for (size_t i = 0; i < count; i++) {
        uint32_t c = units[i];
        // The i + 1 < count test must come before units[i + 1] is read. A pair is joined and its
        // second half skipped: d83d de00 gives 0x10000 + (0x3d << 10) + 0x200 = 0x1f600.
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < count && units[i + 1] >= 0xdc00 && units[i + 1] < 0xe000)
            c = 0x10000 + ((c - 0xd800) << 10) + (units[++i] - 0xdc00);
        else if (c >= 0xd800 && c < 0xe000)
            c = 0xfffd;
        put_utf8(c, out, size, &at);
    }
    out[at] = 0;
}

// UTF-8 to UTF-16LE bytes with a NUL; returns the byte count. Invalid bytes
// become U+FFFD; the text is cut to fit (limit code units, NUL included).
size_t utf8_to_utf16le(const char *text, uint8_t *out, size_t limit)
{
    size_t n = 0;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    // Writes low byte first and checks no bounds; the loop below has to make sure of the room.
    auto put = [&](uint32_t unit) {
        out[2 * n] = (uint8_t)unit;
        out[2 * n + 1] = (uint8_t)(unit >> 8);
        n++;
    };
    while (*s) {
        uint32_t c = *s++;
        // The number of continuation bytes the lead byte announces; -1 marks a continuation byte
        // found where a character should start.
        int more = c >= 0xf0 && c < 0xf8 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : c >= 0x80 ? -1 : 0;
        if (more > 0) {
            // Strips the length marker from the lead byte: the mask is 0x1f, 0x0f or 0x07 for one,
            // two or three following bytes.
            c &= 0x3f >> more;
            for (int k = 0; k < more; k++) {
                // The terminating NUL fails this test as well, so a sequence cut off at the end
                // never reads past the text. The byte that failed is not consumed and starts the
                // next character: c3 41 becomes U+FFFD and then "A".
                if ((*s & 0xc0) != 0x80) {
                    more = -1;
                    break;
                }
                c = (c << 6) | (*s++ & 0x3f);
            }
        }
        if (more < 0 || c > 0x10ffff || (c >= 0xd800 && c < 0xe000))
            c = 0xfffd;
        size_t need = c >= 0x10000 ? 2 : 1;
        // The extra 1 is the NUL. Counting both halves of a surrogate pair together means the cut
        // never separates them.
        if (n + need + 1 > limit)
            break;
        if (need == 2) {
            put(0xd800 + ((c - 0x10000) >> 10));
            put(0xdc00 + ((c - 0x10000) & 0x3ff));
        } else
            put(c);
    }
    put(0);
    return 2 * n;
}

// Every early return leaves the variable as it was, so a missing or malformed value keeps the
// default that settings_defaults put there.
void load_value(const ValueRow &row)
{
    uint8_t data[WIDE_BYTES];
    unsigned type = 0;
    size_t size;
    switch (row.kind) {
    case WIDE_TEXT: {
        // Goes in as the capacity in bytes and comes back as the size of the stored value.
        size = row.registry_chars * 2;
        if (settings_store->get(settings_store->context, row.name, 1, &type, data, &size) || type != SETTINGS_SZ ||
            size % 2)
            return;
        uint16_t units[DEVICE_CONFIG_PATH_CHARS];
        size_t count = size / 2, length = 0;
        for (size_t i = 0; i < count; i++)
            units[i] = (uint16_t)(data[2 * i] | (data[2 * i + 1] << 8));
        while (length < count && units[length])
            length++;
        if (length == row.registry_chars)
            return;  // no room left for the NUL
        utf16_to_utf8(units, length, static_cast<char *>(row.variable), row.variable_size);
        return;
    }
    case NARROW_TEXT: {
        size = row.registry_chars;
        if (settings_store->get(settings_store->context, row.name, 0, &type, data, &size) || type != SETTINGS_SZ)
            return;
        // Bounded by the stored size because the value may lack a NUL. An empty value gives length
        // 0 and so an empty text.
        size_t length = strnlen(reinterpret_cast<char *>(data), size);
        if (length == row.registry_chars)
            return;
        memcpy(row.variable, data, length);
        static_cast<char *>(row.variable)[length] = 0;
        return;
    }
    case DWORD_VALUE: {
        size = 4;
        if (settings_store->get(settings_store->context, row.name, 0, &type, data, &size) ||
            type != SETTINGS_DWORD || size != 4)
            return;
        // Low byte first, so 80 25 00 00 gives 0x2580 = 9600. The top byte is widened to unsigned
        // before the shift, as it could otherwise run into the sign bit of an int.
        uint32_t value = data[0] | (data[1] << 8) | (data[2] << 16) | ((uint32_t)data[3] << 24);
        memcpy(row.variable, &value, 4);
        return;
    }
    case SALT_VALUE:
        size = row.variable_size;
        if (settings_store->get(settings_store->context, row.name, 0, &type, data, &size) ||
            type != SETTINGS_BINARY || size != row.variable_size)
            return;
        memcpy(row.variable, data, size);
        return;
    }
}

// Writes the formats load_value accepts. The result of put is not looked at, so a value that fails
// does not keep the later rows from being written.
void save_value(const ValueRow &row)
{
    uint8_t data[WIDE_BYTES];
    switch (row.kind) {
    case WIDE_TEXT: {
        size_t size = utf8_to_utf16le(static_cast<const char *>(row.variable), data, row.registry_chars);
        settings_store->put(settings_store->context, row.name, 1, SETTINGS_SZ, data, size);
        return;
    }
    case NARROW_TEXT: {
        // Longer text is cut to leave room for the NUL; load_value would reject a value that fills
        // the whole limit without one.
        size_t length = strnlen(static_cast<const char *>(row.variable), row.registry_chars - 1);
        memcpy(data, row.variable, length);
        data[length] = 0;
        settings_store->put(settings_store->context, row.name, 0, SETTINGS_SZ, data, length + 1);
        return;
    }
    case DWORD_VALUE: {
        uint32_t value;
        memcpy(&value, row.variable, 4);
        for (int i = 0; i < 4; i++)
            data[i] = (uint8_t)(value >> (8 * i));
        settings_store->put(settings_store->context, row.name, 0, SETTINGS_DWORD, data, 4);
        return;
    }
    case SALT_VALUE:
        settings_store->put(settings_store->context, row.name, 0, SETTINGS_BINARY,
                            static_cast<const uint8_t *>(row.variable), row.variable_size);
        return;
    }
}

// --- in-memory store -----------------------------------------------------

struct MemoryValue {
    unsigned type;
    std::vector<uint8_t> data;
};

struct MemoryStore {
    int key_exists = 0;
    int is_open = 0;
    std::map<std::string, MemoryValue> values;
    // Names in the order they were put, repeats included, which the sorted map above cannot show.
    std::vector<std::string> put_log;
};

MemoryStore &memory()
{
    static MemoryStore store;
    return store;
}

int memory_open(void *, int for_writing)
{
    // Opening for reading fails while the key does not exist, which leaves load_settings with its
    // defaults; opening for writing creates it.
    if (!for_writing && !memory().key_exists)
        return 1;
    memory().key_exists = 1;
    memory().is_open = 1;
    return 0;
}

int memory_get(void *, const char *name, int, unsigned *type, uint8_t *data, size_t *size)
{
    auto found = memory().values.find(name);
    // A value larger than the caller's buffer counts as a failure, and *size is then left
    // unchanged.
    if (!memory().is_open || found == memory().values.end() || found->second.data.size() > *size)
        return 1;
    *type = found->second.type;
    *size = found->second.data.size();
    // An empty vector may return a null data pointer, which memcpy must not be given.
    if (*size)
        memcpy(data, found->second.data.data(), *size);
    return 0;
}

int memory_put(void *, const char *name, int, unsigned type, const uint8_t *data, size_t size)
{
    if (!memory().is_open)
        return 1;
    // Replaces an earlier value of the same name and copies the bytes, because save_value passes a
    // buffer on its own stack.
    memory().values[name] = MemoryValue{type, std::vector<uint8_t>(data, data + size)};
    memory().put_log.push_back(name);
    return 0;
}

void memory_close(void *) { memory().is_open = 0; }

SettingsStore memory_store = {nullptr, memory_open, memory_get, memory_put, memory_close};

}

void settings_defaults()
{
    // Cleared separately because this path lives outside settings, where the memset does not reach
    // it.
    device_file_path[0] = 0;
    memset(&settings, 0, sizeof settings);
    settings.win_x = settings.win_y = SETTINGS_DEFAULT_POSITION;
    settings.chassis_x = settings.chassis_y = SETTINGS_DEFAULT_POSITION;
    settings.com_baud = 9600;
    settings.caas_refresh_delay = 3;
    memcpy(settings.prng_salt, prng_builtin_key, sizeof settings.prng_salt);
}

void load_settings()
{
    settings_defaults();
    if (!settings_store || settings_store->open(settings_store->context, 0))
        return;
    for (const ValueRow &row : value_table)
        load_value(row);
    // The loader accepts any 32-bit number, so the range 0 to 4 is enforced here; a stored 7
    // becomes 0.
    if (settings.ftc_mode < 0 || settings.ftc_mode > 4)
        settings.ftc_mode = 0;
    settings_store->close(settings_store->context);
}

void save_recent_files()
{
    if (!settings_store || settings_store->open(settings_store->context, 1))
        return;
    for (const ValueRow &row : value_table)
        if (row.saved == AFTER_CONNECT)
            save_value(row);
    settings_store->close(settings_store->context);
}

void save_settings(const WindowOrigin *main_origin)
{
    if (!settings_store || settings_store->open(settings_store->context, 1))
        return;
    // Must come before the loop, since the table rows point into settings. Without an origin the
    // position rows are skipped and the values already stored stay as they are.
    if (main_origin) {
        settings.win_x = main_origin->x;
        settings.win_y = main_origin->y;
    }
    // The next run keys its generator with the last bytes this one drew.
    prng_generate(&prng_state, settings.prng_salt);
    for (const ValueRow &row : value_table)
        if (row.saved == AT_EXIT || (row.saved == AT_EXIT_WINDOW && main_origin))
            save_value(row);
    settings_store->close(settings_store->context);
}

SettingsStore *settings_memory_store() { return &memory_store; }

// Puts the store back to a known start; with key_exists 0 the next load finds no key until
// something has been saved.
void settings_memory_reset(int key_exists)
{
    memory().values.clear();
    memory().put_log.clear();
    memory().key_exists = key_exists;
    memory().is_open = 0;
}

size_t settings_memory_put_count() { return memory().put_log.size(); }

// Null past the end. The pointer belongs to the log, so it should not be kept across a later put
// or reset.
const char *settings_memory_put_name(size_t index)
{
    return index < memory().put_log.size() ? memory().put_log[index].c_str() : nullptr;
}
