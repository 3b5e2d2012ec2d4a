// o9505_sim.cpp - the R9500I-VOD's additions in tarvo-sim: the controllers'
// grouping scalars, the active alarm
// collection (start, "collecting" until a configurable time has passed,
// then the final state, the count and the rows), and the SFTP objects of
// the transfer group with the password check the device makes: from
// firmware 2.8.1 on it deciphers the password with the shared placeholder
// key (core/transfer_cipher.h) and the IV of controller 1's value, below it
// takes the text as it came.
#include "sim/o9505_sim.h"

#include "core/transfer_cipher.h"

#include <openssl/evp.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace {

SimOid p(std::initializer_list<oid> tail) { return sim_oid_cat(sim_p(), tail); }

enum { CAAS_FAILED = 1, CAAS_DONE = 2, CAAS_COLLECTING = 4 };
long long caas_done_at = -1;

bool caas_collecting() { return caas_done_at >= 0 && sim_now_ms() < caas_done_at; }

int caas_state_read(void *, const SimOid &, SimValue *v)
{
    if (caas_done_at < 0)
        return SIM_OK;
    if (caas_collecting() || sim_profile_param_int("caas_stuck", 0))
        *v = sim_int(CAAS_COLLECTING);
    else
        *v = sim_int(sim_profile_param_int("caas_final", CAAS_DONE));
    return SIM_OK;
}
const SimObjectHooks caas_state_hooks = {caas_state_read, nullptr, nullptr};

int caas_start_check(void *, const SimOid &, const SimValue &v) { return v.integer == 1 ? 0 : SNMP_ERR_WRONGVALUE; }
// The state turns to "collecting" within the SET itself, so the read that
// follows it never sees the previous collection's result.
void caas_start_after(void *, const SimOid &, const SimValue &)
{
    if (!caas_collecting())
        caas_done_at = sim_now_ms() + sim_profile_param_int("caas_ms", 1500);
}
const SimObjectHooks caas_start_hooks = {nullptr, caas_start_check, caas_start_after};

void put_alarm_rows(long count)
{
    const long gap = sim_profile_param_int("caas_gap", 0);
    static const char *const kinds[] = {"LOS", "AIS", "LOF", "RDI", "SD"};
    static const char *const places[] = {"Trib1", "Trib2", "Slot11", "XCU1", "Slot13"};
    static const char *const severities[] = {"critical", "major", "minor", "warning"};
    for (long n = 1; n <= count; n++) {
        if (n == gap)
            continue;
        char when[32];
        snprintf(when, sizeof when, "2026-12-19 05:%02ld:%02ld", (n / 60) % 60, n % 60);
        for (oid c = 1; c <= 24; c++) {
            SimOid o = p({1, 6, 12, 2, 1, c, (oid)n});
            switch (c) {
            case 1: sim_put_int(o, n, SIM_READ_ONLY); break;
            case 2: sim_put_str(o, kinds[(n - 1) % 5], SIM_READ_ONLY); break;
            case 3: sim_put_str(o, places[(n - 1) % 5], SIM_READ_ONLY); break;
            case 21: sim_put_str(o, when, SIM_READ_ONLY); break;
            case 23: sim_put_str(o, severities[(n - 1) % 4], SIM_READ_ONLY); break;
            default: sim_put_int(o, (long)c, SIM_READ_ONLY); break;
            }
        }
    }
}

// The password as the device recovers it from column 13.
std::string sftp_password_received()
{
    SimValue v;
    if (sim_get(p({1, 11, 13, 0}), &v) != 0)
        return "";
    int major = 0, minor = 0, patch = 0;
    const char *version = strchr(sim_profile().firmware.c_str(), 'V');
    if (version)
        sscanf(version, "V%d.%d.%d", &major, &minor, &patch);
    if ((major * 100 + minor) * 100 + patch < 20801 || v.octets.empty())
        return v.octets;
    unsigned char iv[16];
    const unsigned long c1 = (unsigned long)sim_get_int(p({1, 7, 1, 1, 0}), 0);
    iv[0] = (unsigned char)(c1 >> 24), iv[1] = (unsigned char)(c1 >> 16);
    iv[2] = (unsigned char)(c1 >> 8), iv[3] = (unsigned char)c1;
    memcpy(iv + 4, TRANSFER_CIPHER_DEFAULT_IV_TAIL, 12);
    std::string clear(v.octets.size() + 16, '\0');
    int n = 0, f = 0;
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_128_cfb128(), nullptr, TRANSFER_CIPHER_DEFAULT_KEY, iv) == 1 &&
              EVP_DecryptUpdate(ctx, (unsigned char *)&clear[0], &n, (const unsigned char *)v.octets.data(),
                                (int)v.octets.size()) == 1 &&
              EVP_DecryptFinal_ex(ctx, (unsigned char *)&clear[0] + n, &f) == 1;
    if (ctx)
        EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return std::string();
    clear.resize((size_t)(n + f));
    return clear;
}

}  // namespace

long o9505_sim_sftp_refusal()
{
    if (sim_get_int(p({1, 11, 11, 0}), 1) != 2)
        return 0;
    return sftp_password_received() == sim_profile_param("sftp_password", "tarvo") ? 0 : 25;
}

int o9505_sim_build_extras(const SimProfile &)
{
    caas_done_at = -1;
    sim_put_int(p({1, 6, 12, 1, 1, 0}), 0, SIM_READ_WRITE);
    sim_hook(p({1, 6, 12, 1, 1, 0}), &caas_start_hooks, nullptr);
    sim_put_int(p({1, 6, 12, 1, 2, 0}), sim_profile_param_int("caas_state", CAAS_DONE), SIM_READ_ONLY);
    sim_hook(p({1, 6, 12, 1, 2, 0}), &caas_state_hooks, nullptr);
    const long count = sim_profile_param_int("caas_count", 3);
    sim_put_int(p({1, 6, 12, 1, 3, 0}), count, SIM_READ_ONLY);
    put_alarm_rows(count < 0 ? 0 : count > 5000 ? 5000 : count);

    // The controllers' grouping g1, g2, g3, which lays out their ports.
    sim_put_int(p({1, 2, 1, 2, 0}), sim_profile_param_int("xcu_g1", 2), SIM_READ_ONLY);
    sim_put_int(p({1, 2, 1, 3, 0}), sim_profile_param_int("xcu_g2", 2), SIM_READ_ONLY);
    sim_put_int(p({1, 2, 1, 13, 0}), sim_profile_param_int("xcu_g3", 1), SIM_READ_ONLY);

    sim_put_int(p({1, 11, 11, 0}), 1, SIM_READ_WRITE);
    sim_put_str(p({1, 11, 12, 0}), "", SIM_READ_WRITE);
    sim_put_str(p({1, 11, 13, 0}), "", SIM_READ_WRITE);
    return 0;
}
