// Reading an enciphered device configuration file against the bare key
// derivation it needs: one PKCS5_PBKDF2_HMAC call with the file's
// parameters (72 iterations, 16-byte salt, 32-byte key), timed in the same
// run. The ratio shows how much the file handling adds to the derivation.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include <openssl/evp.h>

#include "shell/device_config.h"
#include "shell/prng.h"

namespace {

// Writes an enciphered configuration to a temporary folder, then times reading it back against
// deriving a key from the same password and salt. The salt is taken from the written file, so the
// file must exist before the first derivation. Both bodies run through one timing helper, and the
// lowest mean of several rounds is what gets printed.
int give_password(UiWindow, void *context, char *password, size_t size)
{
    snprintf(password, size, "%s", static_cast<const char *>(context));
    return 0;
}

double seconds_per_call(int calls, void (*body)(void *), void *context)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; i++)
        body(context);
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / calls;
}

const char password[] = "bench password";
unsigned char salt[16];

// The requested key length arrives as a pointer to int; the buffer has room for the larger of the
// two lengths used.
void derive(void *length)
{
    unsigned char key[256];
    PKCS5_PBKDF2_HMAC(password, (int)strlen(password), salt, sizeof salt, 72, EVP_sha1(), *static_cast<int *>(length),
                      key);
}

void read_file(void *)
{
    DeviceConfig config;
    // A failed read ends the run, so that an early return is never timed as a fast one.
    if (read_device_config(nullptr, &config, give_password, const_cast<char *>(password)))
        abort();
}

}

int main(int argc, char **argv)
{
    int calls = argc > 1 ? atoi(argv[1]) : 2000;
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/tarvo-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    std::string path = std::string(folder) + "/bench.lcf";

    DeviceConfig config;
    device_config_defaults(&config);
    snprintf(config.host, sizeof config.host, "127.0.0.1");
    config.snmp_version = 3;
    snprintf(config.security_username, sizeof config.security_username, "operator");
    snprintf(config.auth_key, sizeof config.auth_key, "authentication1");
    snprintf(config.priv_key, sizeof config.priv_key, "privacy1");
    snprintf(config.password, sizeof config.password, "%s", password);
    config.encrypted = 1;
    if (write_device_config(nullptr, path.c_str(), &config))
        return 1;
    FILE *f = fopen(path.c_str(), "rb");
    // The first 16 bytes of the file serve as the salt for derive.
    if (!f || fread(salt, 1, sizeof salt, f) != sizeof salt)
        return 1;
    fclose(f);
    // read_device_config is given no path, so this global has to be set before the first read.
    snprintf(device_file_path, sizeof device_file_path, "%s", path.c_str());

    // SHA-1 yields 20 bytes per block, so 32 bytes take 2 blocks and 256 bytes take 13, which puts
    // the expected cost near 6.5 times.
    int key_32 = 32, key_256 = 256;
    read_file(nullptr);  // warm the library's fetch caches
    derive(&key_32);
    // Interleaved rounds, best of each: the machine may be busy with other work.
    double bare = 1e9, bare_256 = 1e9, reading = 1e9;
    for (int round = 0; round < 7; round++) {
        bare = std::min(bare, seconds_per_call(calls, derive, &key_32));
        // Fewer calls for the slower derivation: 2000 becomes 501. The added one keeps the count
        // above zero when calls is below 4.
        bare_256 = std::min(bare_256, seconds_per_call(calls / 4 + 1, derive, &key_256));
        reading = std::min(reading, seconds_per_call(calls, read_file, nullptr));
    }

    printf("PKCS5_PBKDF2_HMAC, 72 iterations, 32 bytes:  %8.2f us\n", bare * 1e6);
    printf("PKCS5_PBKDF2_HMAC, 72 iterations, 256 bytes: %8.2f us (%.2fx the 32-byte call)\n", bare_256 * 1e6,
           bare_256 / bare);
    printf("read_device_config, enciphered file:         %8.2f us\n", reading * 1e6);
    printf("ratio read_device_config / bare derivation:  %.2f\n", reading / bare);

    // The file goes first, as rmdir removes only an empty folder.
    unlink(path.c_str());
    rmdir(folder);
    prng_clear(&prng_state);
    return 0;
}
