// Window-free rules of the device selection and configuration dialogs (see
// device_select.h).
#include "shell/device_select.h"

#include <cstring>
#include <strings.h>

#include "shell/crypto.h"

namespace {

// Characters of a UTF-8 text: every byte that does not continue a sequence.
size_t utf8_chars(const char *text)
{
    size_t count = 0;
    // Counts lead bytes only: in 0xC3 0xA9 (one accented letter) 0xC3 & 0xC0 is 0xC0 and counts,
    // while 0xA9 & 0xC0 is 0x80 and does not, so the two bytes make one character.
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(text); *s; s++)
        if ((*s & 0xc0) != 0x80)
            count++;
    return count;
}

// The length is bounded by size, so a field filled to its last byte without a NUL is still read
// within its array. Stopping before the NUL matters too: strchr would find a NUL in every set, at
// the set's own end.
bool has_any(const char *field, size_t size, const char *set)
{
    size_t length = strnlen(field, size);
    for (size_t i = 0; i < length; i++)
        if (strchr(set, field[i]))
            return true;
    return false;
}

// The file's reader splits unquoted values at white space (C locale) and
// quoted ones at the next double quote; its lines end at line feeds.
const char white_space[] = " \t\r\n\v\f";
const char quote_or_line_break[] = "\"\r\n";

// The label and the reason are joined into one sentence, so why has to start with a verb, as in
// "is empty.".
void refuse(UiWindow owner, const char *label, const char *why)
{
    error_dialog(owner,
                 "!Device Configuration Error\r\n\r\n\r\n%s %s\r\n\r\n"
                 "The device configuration file cannot store it.",
                 label, why);
}

}  // namespace

int config_password_acceptable(const char *password, const char *confirm)
{
    if (!password || !confirm || strcmp(password, confirm) != 0)
        return 0;
    size_t chars = utf8_chars(password);
    // Characters and bytes are limited separately: 20 two-byte letters pass as 20 characters but
    // are refused as 40 bytes.
    if (chars < CONFIG_PASSWORD_MIN_CHARS || chars > CONFIG_PASSWORD_MAX_CHARS ||
        strlen(password) > CONFIG_PASSWORD_MAX_CHARS)
        return 0;
    int upper = 0, lower = 0, digit = 0, other = 0;
    // Plain byte ranges keep the result independent of the locale. Each byte of a multi-byte
    // character lands in the fourth kind, together with punctuation and spaces.
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(password); *s; s++) {
        if (*s >= 'A' && *s <= 'Z')
            upper = 1;
        else if (*s >= 'a' && *s <= 'z')
            lower = 1;
        else if (*s >= '0' && *s <= '9')
            digit = 1;
        else
            other = 1;
    }
    // "Passw0rd" has upper, lower and digit, which makes 3 and passes; "password1" makes 2 and is
    // refused.
    return upper + lower + digit + other >= 3 ? 1 : 0;
}

size_t device_path_folder_length(const char *path)
{
    // The result is the index just after the last separator: "C:\a.b\dev" gives 7, so path + 7 is
    // the name "dev".
    size_t folder = 0;
    for (size_t i = 0; path[i]; i++)
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':')
            folder = i + 1;
    return folder;
}

int fix_device_file_extension(const char *path, char *out, size_t size)
{
    static const char extension[] = ".lcf";
    size_t length = strlen(path);
    const char *name = path + device_path_folder_length(path);
    // Searching from the name on keeps folder dots out: "C:\a.b\dev" has no dot in its name and
    // becomes "C:\a.b\dev.lcf", while "x.cfg" keeps 1 character and becomes "x.lcf".
    const char *dot = strrchr(name, '.');
    size_t keep = length;
    int changed = 1;
    if (dot && !strcasecmp(dot, extension))
        changed = 0;
    else if (dot)
        keep = (size_t)(dot - path);
    size_t total = keep + (changed ? sizeof extension - 1 : 0);
    // A total equal to size is refused as well, because the closing NUL needs one more byte.
    if (!size || total >= size) {
        if (size)
            out[0] = 0;
        return -1;
    }
    // memmove lets out and path be the same buffer.
    memmove(out, path, keep);
    if (changed)
        memcpy(out + keep, extension, sizeof extension - 1);
    out[total] = 0;
    return changed;
}

DeviceConfigEnables device_config_enables(int snmp_version, int auth_protocol, int priv_protocol)
{
    DeviceConfigEnables e = {};
    int v3 = snmp_version == 3;
    e.communities = !v3;
    e.user_and_context = v3;
    e.auth_protocol = v3;
    // Each level needs the one before it: SNMPv3 with no authentication but priv_protocol 2 leaves
    // both privacy entries at 0, whatever privacy radio is checked.
    e.auth_pass = v3 && auth_protocol != 0;
    e.priv_protocol = e.auth_pass;
    e.priv_pass = e.auth_pass && priv_protocol != 0;
    e.password = 1;
    return e;
}

int check_device_config_storable(UiWindow owner, const DeviceConfig *config)
{
    const DeviceConfig *c = config;
    // The checks return at the first refusal, so the user gets one message at a time.
    if (!strnlen(c->host, sizeof c->host)) {
        refuse(owner, "IP Address or Host Name", "is empty.");
        return 1;
    }
    if (has_any(c->host, sizeof c->host, white_space)) {
        refuse(owner, "IP Address or Host Name", "must not contain spaces.");
        return 1;
    }
    struct Quoted {
        const char *label;
        const char *field;
        size_t size;
        int must_have_text;  // an empty one would read back as the default
    };
    const int v1 = c->snmp_version != 3;
    // Communities are searched for quotes and line breaks under SNMPv3 too, although only other
    // versions need them to have text.
    const Quoted quoted[] = {
        {"Get Community", c->get_community, sizeof c->get_community, v1},
        {"Set Community", c->set_community, sizeof c->set_community, v1},
        {"User Name", c->security_username, sizeof c->security_username, 0},
        {"Context", c->context_name, sizeof c->context_name, 0},
        {"Endpoint Comment File", c->comment_file, sizeof c->comment_file, 0},
    };
    for (const Quoted &q : quoted) {
        if (q.must_have_text && !strnlen(q.field, q.size)) {
            refuse(owner, q.label, "is empty.");
            return 1;
        }
        if (has_any(q.field, q.size, quote_or_line_break)) {
            refuse(owner, q.label, "must not contain double quotes (\") or line breaks.");
            return 1;
        }
    }
    struct Phrase {
        const char *label;
        const char *field;
        size_t size;
    };
    // Empty pass phrases are accepted here, and the check applies under each version and protocol
    // choice.
    const Phrase phrases[] = {
        {"Auth Pass", c->auth_key, sizeof c->auth_key},
        {"Priv Pass", c->priv_key, sizeof c->priv_key},
    };
    for (const Phrase &p : phrases)
        if (has_any(p.field, p.size, white_space)) {
            refuse(owner, p.label, "must not contain spaces.");
            return 1;
        }
    return 0;
}

// Both arrays are cleared over their full size, not just up to the NUL. Communities and pass
// phrases stay in the record, so it remains usable for the connection.
void wipe_device_config_password(DeviceConfig *config)
{
    wipe(config->password, sizeof config->password);
    wipe(config->password_confirm, sizeof config->password_confirm);
}
