// sim_profile.cpp - device profiles: the model table (name, model id,
// enterprise form, family), the profile file parser, the system group, the
// registry of family modules and the generic "object" lines.
#include "sim/sim_internal.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>

namespace {

// The sub-identifiers 8 and 9 of the 10-sub-identifier form are not examined
// by the program; the simulator always serves 4249.1.2.<model>.
const oid long_form_mid[2] = {1, 2};

// id becomes the last sub-identifier of the sysObjectID, and family names the module that builds
// the objects unless the profile has a family line of its own.
struct SimModel {
    const char *name;
    long id;
    long enterprise;  // 823, 953, 3399: 8 sub-ids; 4249: 10 sub-ids
    const char *family;
};

const SimModel sim_models[] = {
    {"AM3440-A", 3448, 823, "am3440"},
    {"AM3440-B", 3442, 823, "am3440"},
    {"AM3440-C", 3443, 4249, "am3440"},
    {"AM3440-D", 3444, 953, "am3440"},
    {"O9400R", 9400, 3399, "o9400"},
    {"Z9400E-VIR16", 9404, 953, "o9400x"},
    {"D9400U-ZOZ", 9405, 4249, "o9400x"},
    {"O9500R", 9500, 823, "o9500"},
    {"R9500I-VOD", 9505, 3399, "o9505"},
    {"O9550R", 9550, 4249, "o9550"},
    {"O9550R-C", 9551, 953, "o9550"},
    {"O9550R-D", 9552, 3399, "o9550"},
    {nullptr, 0, 0, nullptr},
};

SimProfile profile;
// The device's sysObjectID, which is also the P that OIDs in rules and object lines may start
// from. Empty until profile_load has succeeded in finding a model or a sysobjectid line.
SimOid p_oid;
std::vector<const SimFamily *> &families()
{
    // A static inside the function is built at the first call, so a family that registers during
    // static initialisation finds a ready list whatever the order of the source files.
    static std::vector<const SimFamily *> list;
    return list;
}

const SimModel *find_model(const std::string &name)
{
    for (const SimModel *m = sim_models; m->name; m++)
        if (strcasecmp(m->name, name.c_str()) == 0)
            return m;
    return nullptr;
}

// AM3440-A gives 1.3.6.1.4.1.823.3448, eight sub-identifiers; AM3440-C, under 4249, gives
// 1.3.6.1.4.1.4249.1.2.3443, ten of them.
SimOid model_oid(long enterprise, long id)
{
    SimOid o = {1, 3, 6, 1, 4, 1, (oid)enterprise};
    if (enterprise == 4249) {
        o.push_back(long_form_mid[0]);
        o.push_back(long_form_mid[1]);
    }
    o.push_back((oid)id);
    return o;
}

long start_ms;

// TimeTicks are hundredths of a second, hence the division: 12340 ms after profile_build the
// answer is 1234.
int uptime_read(void *, const SimOid &, SimValue *v)
{
    v->type = SIM_TIMETICKS;
    v->integer = (long)((sim_now_ms() - start_ms) / 10);
    return SIM_OK;
}

const SimObjectHooks uptime_hooks = {uptime_read, nullptr, nullptr};

// "object OID TYPE VALUE [rw]" from a profile line or --object.
struct ObjectLine {
    std::vector<std::string> words;
    int line;
};
std::vector<ObjectLine> object_lines;

// Without a fourth word the object is read-only. Quoting keeps a value with blanks in one word;
// unquoted it would push the count past four and be refused.
int apply_object(const ObjectLine &ol)
{
    const std::vector<std::string> &w = ol.words;
    if (w.size() < 3 || w.size() > 4 || (w.size() == 4 && w[3] != "rw" && w[3] != "ro"))
        return sim_profile_error(ol.line, "object needs: OID TYPE VALUE [rw]");
    SimOid o = sim_oid_parse(w[0].c_str());
    if (o.empty())
        return sim_profile_error(ol.line, "bad OID \"%s\"", w[0].c_str());
    SimValue v;
    if (sim_value_parse(w[1].c_str(), w[2].c_str(), &v))
        return sim_profile_error(ol.line, "bad %s value \"%s\"", w[1].c_str(), w[2].c_str());
    sim_put(o, v, w.size() == 4 && w[3] == "rw" ? SIM_READ_WRITE : SIM_READ_ONLY);
    return 0;
}

}  // namespace

const SimOid &sim_p()
{
    return p_oid;
}

const SimProfile &sim_profile()
{
    return profile;
}

SimProfile &profile_mutable()
{
    return profile;
}

// Keeps the pointer and not a copy, so the SimFamily must live as long as the program uses it. The
// fixed result lets a static variable's initialiser make the call.
int sim_register_family(const SimFamily *family)
{
    families().push_back(family);
    return 1;
}

int sim_profile_error(int line, const char *fmt, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (line > 0)
        fprintf(stderr, "tarvo-sim: %s:%d: %s\n", profile.path.c_str(), line, text);
    else
        fprintf(stderr, "tarvo-sim: %s: %s\n", profile.path.c_str(), text);
    return 1;
}

// The first entry wins when a key is repeated. The pointer leads into the card's own string and is
// good only while the card and its attributes stay unchanged.
const char *sim_card_attr(const SimCard &c, const char *key, const char *fallback)
{
    for (auto &a : c.attrs)
        if (a.first == key)
            return a.second.c_str();
    return fallback;
}

long sim_card_attr_int(const SimCard &c, const char *key, long fallback)
{
    const char *v = sim_card_attr(c, key, nullptr);
    if (!v || !*v)
        return fallback;
    char *end;
    // Base 0 reads "0x10" as 16 and "010" as 8. A number with anything behind it, such as "12k",
    // counts as unusable and gives the fallback.
    long n = strtol(v, &end, 0);
    return *end ? fallback : n;
}

const char *sim_profile_param(const char *key, const char *fallback)
{
    for (auto &p : profile.params)
        if (p.first == key)
            return p.second.c_str();
    return fallback;
}

// Follows the same number rules as sim_card_attr_int. An empty value gives the fallback here,
// while sim_profile_param returns it as an empty text.
long sim_profile_param_int(const char *key, long fallback)
{
    const char *v = sim_profile_param(key, nullptr);
    if (!v || !*v)
        return fallback;
    char *end;
    long n = strtol(v, &end, 0);
    return *end ? fallback : n;
}

std::vector<std::string> split_words(const std::string &line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            i++;
        // A # starts a comment only where a word would begin: a#b is one word, and "#1" in quotes
        // is kept.
        if (i >= line.size() || line[i] == '#')
            break;
        std::string w;
        // Quotes can produce an empty word, which plain text cannot. An escape yields the next
        // character as it is, so \" gives a quote and \n a plain n. A missing end quote takes the
        // rest of the line.
        if (line[i] == '"') {
            i++;
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size())
                    i++;
                w += line[i++];
            }
            i++;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                w += line[i++];
        }
        words.push_back(w);
    }
    return words;
}

// Adds an "object" line given on the command line (--object).
int profile_add_object_text(const char *text)
{
    // Only the number of words is tested at this point; OID and value wait for apply_object, when
    // P is known.
    object_lines.push_back(ObjectLine{split_words(text), 0});
    return object_lines.back().words.size() >= 3 ? 0 : 1;
}

int profile_load(const char *name, const char *dir)
{
    std::string path = name;
    struct stat st;
    // A name without a slash is looked up under dir only, never in the current directory. One with
    // a slash is used as given if it exists, else it is tried under dir as well.
    if (strchr(name, '/') == nullptr || stat(name, &st) != 0)
        path = std::string(dir) + "/" + name;
    // Must be set before parsing, since sim_profile_error prints it.
    profile.path = path;
    std::ifstream in(path);
    if (!in) {
        fprintf(stderr, "tarvo-sim: cannot read profile %s\n", path.c_str());
        return 1;
    }
    const SimModel *model = nullptr;
    long enterprise = 0;
    SimOid explicit_oid;
    int have_family = 0;
    std::string text;
    int lineno = 0;
    // Held back until the whole file is read, because the command line's objects are already in
    // object_lines and have to end up behind these.
    std::vector<ObjectLine> file_objects;
    while (std::getline(in, text)) {
        lineno++;
        std::vector<std::string> w = split_words(text);
        if (w.empty())
            continue;
        std::string key = w[0];
        std::vector<std::string> rest(w.begin() + 1, w.end());
        if (key == "model") {
            if (rest.size() != 1)
                return sim_profile_error(lineno, "model needs one name");
            model = find_model(rest[0]);
            profile.model = rest[0];
            if (!model)
                return sim_profile_error(lineno, "unknown model \"%s\" (use sysobjectid for test models)",
                                         rest[0].c_str());
        } else if (key == "enterprise") {
            char *end;
            // With a wrong word count the value is 0, and the test below then stops before it
            // reads end, which strtol has not set.
            enterprise = rest.size() == 1 ? strtol(rest[0].c_str(), &end, 10) : 0;
            if (enterprise <= 0 || *end)
                return sim_profile_error(lineno, "enterprise needs a number");
        } else if (key == "sysobjectid") {
            // Sub-identifiers are taken as written, so test profiles can serve
            // any length and enterprise.
            if (rest.size() != 1 || rest[0].empty() || rest[0][0] == 'P')
                return sim_profile_error(lineno, "sysobjectid needs a full OID");
            std::string t = rest[0][0] == '.' ? rest[0] : "." + rest[0];
            explicit_oid = sim_oid_parse(t.c_str());
            if (explicit_oid.size() < 2)
                return sim_profile_error(lineno, "bad OID \"%s\"", rest[0].c_str());
        } else if (key == "sysname") {
            if (rest.size() != 1)
                return sim_profile_error(lineno, "sysname needs one (quoted) text");
            profile.sys_name = rest[0];
        } else if (key == "firmware") {
            if (rest.size() != 1)
                return sim_profile_error(lineno, "firmware needs one (quoted) text");
            profile.firmware = rest[0];
        } else if (key == "family") {
            // A family line without a name selects no family at all; have_family then keeps the
            // model's default from coming back.
            profile.family = rest.size() == 1 ? rest[0] : "";
            have_family = 1;
        } else if (key == "slot") {
            if (rest.size() < 2)
                return sim_profile_error(lineno, "slot needs: NUMBER TYPE [key=value ...]");
            SimCard c;
            char *end;
            c.slot = (int)strtol(rest[0].c_str(), &end, 10);
            if (*end || c.slot < 0)
                return sim_profile_error(lineno, "bad slot number \"%s\"", rest[0].c_str());
            c.type = rest[1];
            // Kept with the card so that a later complaint about it can still name the profile
            // line.
            c.line = lineno;
            for (size_t i = 2; i < rest.size(); i++) {
                // Splits at the first '=', so the value may contain more of them.
                size_t eq = rest[i].find('=');
                if (eq == std::string::npos)
                    return sim_profile_error(lineno, "card attribute \"%s\" is not key=value",
                                             rest[i].c_str());
                c.attrs.push_back({rest[i].substr(0, eq), rest[i].substr(eq + 1)});
            }
            profile.cards.push_back(c);
        } else if (key == "param") {
            if (rest.size() != 2)
                return sim_profile_error(lineno, "param needs: KEY VALUE");
            profile.params.push_back({rest[0], rest[1]});
        } else if (key == "object") {
            file_objects.push_back(ObjectLine{rest, lineno});
        } else {
            // Unknown keywords are no error here; they are passed on in profile.extra with their
            // words and line number.
            profile.extra.push_back(SimProfileLine{key, rest, lineno});
        }
    }
    // An explicit sysobjectid beats model and enterprise. An enterprise line changes only the
    // model's form: AM3440-A with enterprise 4249 becomes 1.3.6.1.4.1.4249.1.2.3448.
    if (!explicit_oid.empty()) {
        p_oid = explicit_oid;
    } else if (model) {
        p_oid = model_oid(enterprise ? enterprise : model->enterprise, model->id);
    } else {
        return sim_profile_error(0, "no model and no sysobjectid");
    }
    profile.sys_object_id = p_oid;
    profile.model_id = (long)p_oid.back();
    // The model's family applies even when sysobjectid has replaced its OID; with neither a model
    // nor a family line there is none.
    if (!have_family)
        profile.family = model ? model->family : "";
    if (profile.model.empty())
        profile.model = "test";
    // Profile object lines come before command-line ones, so --object wins.
    object_lines.insert(object_lines.begin(), file_objects.begin(), file_objects.end());
    return 0;
}

int profile_build()
{
    // Uptime counts from here, so this must be set before uptime_read can be called.
    start_ms = (long)sim_now_ms();
    const SimOid sys = {1, 3, 6, 1, 2, 1, 1};
    std::string descr = "Tarvo simulator " + profile.model;
    if (!profile.firmware.empty())
        descr += " " + profile.firmware;
    sim_put_str(sim_oid_cat(sys, {1, 0}), descr, SIM_READ_ONLY);
    sim_put(sim_oid_cat(sys, {2, 0}), sim_oidv(p_oid), SIM_READ_ONLY);
    // Supplies the type for the instance; the hook attached below computes the number at each
    // read.
    SimValue up;
    up.type = SIM_TIMETICKS;
    sim_put(sim_oid_cat(sys, {3, 0}), up, SIM_READ_ONLY);
    sim_hook(sim_oid_cat(sys, {3, 0}), &uptime_hooks, nullptr);
    sim_put_str(sim_oid_cat(sys, {4, 0}), "", SIM_READ_WRITE);
    sim_put_str(sim_oid_cat(sys, {5, 0}), profile.sys_name, SIM_READ_WRITE);
    sim_put_str(sim_oid_cat(sys, {6, 0}), "", SIM_READ_WRITE);

    // The family comes after the system group and before the object lines, so that an object line
    // has the last word on any instance it names.
    if (!profile.family.empty()) {
        for (const SimFamily *f : families())
            if (profile.family == f->name && f->build(profile) != 0)
                return 1;
    }
    // The first bad object line ends the start, after apply_object has reported it.
    for (auto &ol : object_lines)
        if (apply_object(ol))
            return 1;
    return 0;
}
