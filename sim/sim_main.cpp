// sim_main.cpp - tarvo-sim's command line.
#include "sim/sim_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef TARVO_SIM_PROFILE_DIR
// The build may define another directory. This default is relative, so it is found only when the
// program is started from the matching directory.
#define TARVO_SIM_PROFILE_DIR "sim/profiles"
#endif

int profile_add_object_text(const char *text);

namespace {

const char usage_text[] =
    "usage: tarvo-sim --port PORT --profile NAME|PATH [options]\n"
    "  --port PORT              UDP port on 127.0.0.1\n"
    "  --profile NAME|PATH      a profile under the profile dir, or a file path\n"
    "  --profile-dir DIR        where profile names are looked up\n"
    "  --log FILE               request log, one line per varbind (appended)\n"
    "  --control FILE           fault rules, re-read whenever the file changes\n"
    "  --fault RULE             a fault rule (repeatable), e.g. \"drop P.1.8\"\n"
    "  --object \"OID TYPE VALUE [rw]\"  an extra object (repeatable)\n"
    "  --param KEY=VALUE        set a profile parameter (repeatable)\n"
    "  --read-community TEXT    SNMPv1/v2c read community (default public)\n"
    "  --write-community TEXT   SNMPv1/v2c write community (default private)\n"
    "  --max-message BYTES      largest answer sent; a bigger one is answered tooBig\n"
    "  --engine-id HEX          snmpEngineID (default 80001f8880746172766f73696d + port as 4 hex digits)\n"
    "  --verbose                the agent library's packet dumps on stderr\n"
    "  --debug TOKENS           the agent library's debug output for TOKENS (as snmpd -D)\n";

// Gives exit status 2 for a bad command line, apart from the 1 that main returns when a profile,
// rule or log fails.
int usage(const char *why)
{
    if (why)
        fprintf(stderr, "tarvo-sim: %s\n", why);
    fputs(usage_text, stderr);
    return 2;
}

// Two digits make a byte, so 10 to 64 digits in an even number are 5 to 32 bytes. A leading "0x"
// is refused because x is not in the digit set.
int is_hex(const char *s)
{
    size_t n = strlen(s);
    if (n < 10 || n > 64 || n % 2)
        return 0;
    for (; *s; s++)
        if (!strchr("0123456789abcdefABCDEF", *s))
            return 0;
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    AgentOptions opt;
    const char *profile_name = nullptr;
    const char *profile_dir = TARVO_SIM_PROFILE_DIR;
    const char *log_path = nullptr;
    const char *control_path = nullptr;
    std::vector<std::string> params;

    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        // The following word, whatever it looks like, is taken as the value; options without a
        // value must be handled before the null check below.
        const char *v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
            fputs(usage_text, stdout);
            return 0;
        }
        if (!strcmp(a, "--verbose")) {
            opt.verbose = 1;
            continue;
        }
        if (!v)
            return usage("an option lacks its value");
        i++;
        if (!strcmp(a, "--port")) {
            char *end;
            long p = strtol(v, &end, 10);
            if (*end || p < 1 || p > 65535)
                return usage("bad port");
            opt.port = (int)p;
        } else if (!strcmp(a, "--profile")) {
            profile_name = v;
        } else if (!strcmp(a, "--profile-dir")) {
            profile_dir = v;
        } else if (!strcmp(a, "--log")) {
            log_path = v;
        } else if (!strcmp(a, "--control")) {
            control_path = v;
        } else if (!strcmp(a, "--fault")) {
            // Only stored here, as the text cannot be resolved before the profile is loaded.
            // Options may thus come in any order, and a bad rule is reported later by
            // faults_resolve.
            faults_add_rule_text(v);
        } else if (!strcmp(a, "--object")) {
            if (profile_add_object_text(v))
                return usage("--object needs \"OID TYPE VALUE [rw]\"");
        } else if (!strcmp(a, "--param")) {
            if (!strchr(v, '='))
                return usage("--param needs KEY=VALUE");
            params.push_back(v);
        } else if (!strcmp(a, "--read-community")) {
            opt.read_community = v;
        } else if (!strcmp(a, "--write-community")) {
            opt.write_community = v;
        } else if (!strcmp(a, "--debug")) {
            opt.debug_tokens = v;
        } else if (!strcmp(a, "--max-message")) {
            char *end;
            long n = strtol(v, &end, 10);
            if (*end || n < 64 || n > 65507)
                return usage("--max-message needs 64 to 65507 bytes");
            opt.max_message = (int)n;
        } else if (!strcmp(a, "--engine-id")) {
            if (!is_hex(v))
                return usage("--engine-id needs 5 to 32 bytes of hex");
            opt.engine_id_hex = v;
        } else {
            return usage("unknown option");
        }
    }
    // Port 0 can stand for "not given" because the option accepts 1 to 65535 only.
    if (!opt.port || !profile_name)
        return usage("--port and --profile are required");
    if (opt.engine_id_hex.empty()) {
        // net-snmp's enterprise 8072, format 5 (octets): "tarvosim" and the
        // port.  Stable for a port; two simulators side by side are two
        // engines, as two devices would be.
        char hex[64];
        // Port 1161 is 0489 in hex. The result has 26 + 4 = 30 digits, which meets the limits set
        // for --engine-id and fits the buffer with its end byte.
        snprintf(hex, sizeof hex, "80001f8880746172766f73696d%04x", opt.port);
        opt.engine_id_hex = hex;
    }
    if (opt.read_community.find_first_of(" \t\"") != std::string::npos ||
        opt.write_community.find_first_of(" \t\"") != std::string::npos)
        return usage("communities must not contain blanks or quotes");

    // The steps from here depend on their order: loading sets P and the file's parameters, then
    // --param changes them, the fault rules resolve against P, and the build reads the finished
    // profile.
    if (profile_load(profile_name, profile_dir))
        return 1;
    SimProfile &p = profile_mutable();
    for (auto &kv : params) {
        // Splits at the first '=', so "a=b=c" sets a to "b=c". The option check has made sure
        // there is one.
        size_t eq = kv.find('=');
        std::string key = kv.substr(0, eq), value = kv.substr(eq + 1);
        int replaced = 0;
        // Replacing in place matters because sim_profile_param returns the first match; an
        // appended duplicate would lose to the file's entry. For a repeated --param the last one
        // wins.
        for (auto &existing : p.params)
            if (existing.first == key) {
                existing.second = value;
                replaced = 1;
            }
        if (!replaced)
            p.params.push_back({key, value});
    }
    if (faults_resolve())
        return 1;
    if (control_path) {
        faults_set_control_file(control_path);
        // Loads the rules before the agent starts, so that they already hold for the first
        // request.
        faults_poll_control_file();
    }
    if (profile_build())
        return 1;
    // Opened last because opening creates the file: a start that fails on the profile or a rule
    // leaves no empty log behind.
    if (log_path && log_open(log_path))
        return 1;
    return agent_run(opt);
}
