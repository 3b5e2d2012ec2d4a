// ANSI X9.31 generator over OpenSSL's AES block encryption, its start-up
// keying, and the start-up known-answer tests.
//
// The generator outputs only file salts (which double as CBC IVs) and the
// next run's key; none of it needs to be secret, only unrepeated.
#include "shell/prng.h"

#include <cstring>

#include <openssl/evp.h>

#include "core/ui.h"
#include "shell/crypto.h"

// Turns an AES key, a 16-byte V and a 16-byte counter DT into a stream of output blocks.
// prng_start or prng_set_key builds the key schedule, prng_generate runs three AES encryptions,
// replaces V and steps DT, and prng_clear releases the schedule and wipes the rest. The functions
// work on the PrngState they are given, so the known-answer runs use a state of their own and
// leave prng_state as it was. run_startup_self_tests checks the generator first and PBKDF2 second.
PrngState prng_state = {nullptr, {0}, {0}};
char failing_self_test[8];

// Also the fallback of prng_generate: a state without a key schedule is keyed with these bytes on
// its first use.
const uint8_t prng_builtin_key[PRNG_BLOCK_BYTES] = {
    0x4b, 0x65, 0x73, 0x74, 0x6f, 0x76, 0x61, 0x20, 0x54, 0x61, 0x72, 0x76, 0x6f, 0x9d, 0x31, 0xe6,
};

namespace {

void aes_block(PrngState *state, const uint8_t in[PRNG_BLOCK_BYTES], uint8_t out[PRNG_BLOCK_BYTES])
{
    // One ECB block: nothing chains from call to call, so a single context serves all encryptions
    // under the same key.
    int length = 0;
    if (!EVP_EncryptUpdate(state->key_schedule, out, &length, in, PRNG_BLOCK_BYTES) || length != PRNG_BLOCK_BYTES)
        memset(out, 0, PRNG_BLOCK_BYTES);
}

void xor_block(const uint8_t *a, const uint8_t *b, uint8_t *out)
{
    for (int i = 0; i < PRNG_BLOCK_BYTES; i++)
        out[i] = a[i] ^ b[i];
}

// Known-answer vectors. The three starting points (K, V, DT) are the first
// AES-128, AES-192 and AES-256 cases of the NIST RNGVS ANSI X9.31 sample
// data. The AES-128 result after 10,000 steps is the RNGVS Monte Carlo
// sample (K 9f5b...c848); the AES-192 and AES-256 results after 10,000 steps
// were computed with an independent implementation and are cross-checked by
// the tests.
struct X931Vector {
    // Selects the cipher and tells how much of key counts: 16, 24 or 32 bytes, the rest of the
    // array being zero.
    int key_length;
    uint8_t key[32];
    uint8_t v[16];
    uint8_t dt[16];
    uint8_t result[16];
};

const X931Vector x931_vectors[3] = {
    {16,
     {0x9f, 0x5b, 0x51, 0x20, 0x0b, 0xf3, 0x34, 0xb5, 0xd8, 0x2b, 0xe8, 0xc3, 0x72, 0x55, 0xc8, 0x48},
     {0x57, 0x2c, 0x8e, 0x76, 0x87, 0x26, 0x47, 0x97, 0x7e, 0x74, 0xfb, 0xdd, 0xc4, 0x95, 0x01, 0xd1},
     {0x63, 0x76, 0xbb, 0xe5, 0x29, 0x02, 0xba, 0x3b, 0x67, 0xc9, 0x25, 0xfa, 0x70, 0x1f, 0x11, 0xac},
     {0x48, 0xe9, 0xbd, 0x0d, 0x06, 0xee, 0x18, 0xfb, 0xe4, 0x57, 0x90, 0xd5, 0xc3, 0xfc, 0x9b, 0x73}},
    {24,
     {0x15, 0xd8, 0x78, 0x0d, 0x62, 0xd3, 0x25, 0x6e, 0x44, 0x64, 0x10, 0x13, 0x60, 0x2b, 0xa9, 0xbc,
      0x4a, 0xfb, 0xca, 0xeb, 0x4c, 0x8b, 0x99, 0x3b},
     {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     {0x3f, 0xd8, 0xff, 0xe8, 0x80, 0x69, 0x8b, 0xc1, 0xbf, 0x99, 0x7d, 0xa4, 0x24, 0x78, 0xf3, 0x4b},
     {0x2a, 0x25, 0x7c, 0x49, 0x36, 0x97, 0xc1, 0x25, 0xd7, 0xa5, 0xde, 0xa1, 0xf2, 0x31, 0x68, 0x9a}},
    {32,
     {0x6d, 0x14, 0x06, 0x6c, 0xb6, 0xd8, 0x21, 0x2d, 0x82, 0x8d, 0xfa, 0xf2, 0x7a, 0x03, 0xb7, 0x9f,
      0x0c, 0xc7, 0x3e, 0xcd, 0x76, 0xeb, 0xee, 0xb5, 0x21, 0x05, 0x8c, 0x4f, 0x31, 0x7a, 0x80, 0xbb},
     {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     {0xda, 0x3a, 0x41, 0xec, 0x1d, 0xa3, 0xb0, 0xd5, 0xf2, 0xa9, 0x4e, 0x34, 0x74, 0x8e, 0x9e, 0x88},
     {0xf6, 0x27, 0x8e, 0xc7, 0x65, 0xef, 0x87, 0x59, 0xca, 0xcd, 0x4c, 0x7b, 0xe3, 0x9b, 0x54, 0x7c}},
};

// RFC 6070 PBKDF2-HMAC-SHA1 cases (all but the 16,777,216-iteration one),
// compared on their first 16 bytes.
struct Pbkdf2Vector {
    const char *password;
    // Lengths are stored because strlen would stop at an embedded zero byte: the last case has a
    // 9-byte password that strlen would count as 4, and a 5-byte salt it would count as 2.
    int password_length;
    const char *salt;
    int salt_length;
    int iterations;
    uint8_t result[16];
};

const Pbkdf2Vector pbkdf2_vectors[5] = {
    {"password", 8, "salt", 4, 1,
     {0x0c, 0x60, 0xc8, 0x0f, 0x96, 0x1f, 0x0e, 0x71, 0xf3, 0xa9, 0xb5, 0x24, 0xaf, 0x60, 0x12, 0x06}},
    {"password", 8, "salt", 4, 2,
     {0xea, 0x6c, 0x01, 0x4d, 0xc7, 0x2d, 0x6f, 0x8c, 0xcd, 0x1e, 0xd9, 0x2a, 0xce, 0x1d, 0x41, 0xf0}},
    {"password", 8, "salt", 4, 4096,
     {0x4b, 0x00, 0x79, 0x01, 0xb7, 0x65, 0x48, 0x9a, 0xbe, 0xad, 0x49, 0xd9, 0x26, 0xf7, 0x21, 0xd0}},
    {"passwordPASSWORDpassword", 24, "saltSALTsaltSALTsaltSALTsaltSALTsalt", 36, 4096,
     {0x3d, 0x2e, 0xec, 0x4f, 0xe4, 0x1c, 0x84, 0x9b, 0x80, 0xc8, 0xd8, 0x36, 0x62, 0xc0, 0xe4, 0x4a}},
    {"pass\0word", 9, "sa\0lt", 5, 4096,
     {0x56, 0xfa, 0x6a, 0xa7, 0x55, 0x48, 0x09, 0x9d, 0xcc, 0x37, 0xd7, 0xf0, 0x34, 0x25, 0xe0, 0xc3}},
};

// wrong_answer (the test seam failing_self_test) makes the first vector
// expect a result off by one bit.
int x931_known_answers(bool wrong_answer)
{
    // A local state; prng_clear below frees it on both ways out of the loop, the early break
    // included.
    PrngState test = {nullptr, {0}, {0}};
    int failed = 0;
    for (const X931Vector &vector : x931_vectors) {
        uint8_t output[PRNG_BLOCK_BYTES] = {0};
        // Rekeying reuses the context of the previous vector. The break matters: with no key
        // schedule, prng_generate would fall back to the built-in key and go on.
        if (prng_set_key(&test, vector.key, vector.key_length)) {
            failed = 1;
            break;
        }
        prng_set_block(&test, vector.v, vector.dt);
        // Each step overwrites output, so just the 10,000th block is compared. It depends on V and
        // DT of all the steps before it, and DT's last byte wraps about 39 times on the way, so a
        // fault in the feedback or the carry shows up too.
        for (int i = 0; i < 10000; i++)
            prng_generate(&test, output);
        // The table is const, so the deliberate wrong bit goes into a copy.
        uint8_t expected[PRNG_BLOCK_BYTES];
        memcpy(expected, vector.result, sizeof expected);
        if (wrong_answer && &vector == &x931_vectors[0])
            expected[0] ^= 1;
        if (memcmp(output, expected, sizeof output))
            failed = 1;
    }
    prng_clear(&test);
    return failed;
}

int pbkdf2_known_answers(bool wrong_answer)
{
    for (const Pbkdf2Vector &vector : pbkdf2_vectors) {
        uint8_t output[16];
        // Nonzero means the derivation itself failed, which fails the test just as a wrong result
        // does.
        if (pbkdf2_hmac_sha1(vector.password, vector.password_length, vector.salt, vector.salt_length,
                             vector.iterations, output, sizeof output))
            return 1;
        if (wrong_answer && &vector == &pbkdf2_vectors[0])
            output[0] ^= 1;
        if (memcmp(output, vector.result, sizeof output))
            return 1;
    }
    return 0;
}

}

int prng_set_key(PrngState *state, const uint8_t *key, int key_length)
{
    // The length alone picks the cipher, and it is checked before the state is touched: a bad
    // length leaves an earlier key in force.
    const EVP_CIPHER *cipher = key_length == 16   ? EVP_aes_128_ecb()
                               : key_length == 24 ? EVP_aes_192_ecb()
                               : key_length == 32 ? EVP_aes_256_ecb()
                                                  : nullptr;
    if (!cipher)
        return 1;
    // The context is made once and kept for later keys.
    if (!state->key_schedule)
        state->key_schedule = EVP_CIPHER_CTX_new();
    if (!state->key_schedule)
        return 1;
    // On failure the context is dropped, so key_schedule is non-null only while it holds a usable
    // key, which is what prng_generate tests.
    if (!EVP_EncryptInit_ex(state->key_schedule, cipher, nullptr, key, nullptr)) {
        EVP_CIPHER_CTX_free(state->key_schedule);
        state->key_schedule = nullptr;
        return 1;
    }
    EVP_CIPHER_CTX_set_padding(state->key_schedule, 0);
    return 0;
}

void prng_set_block(PrngState *state, const uint8_t v[PRNG_BLOCK_BYTES], const uint8_t dt[PRNG_BLOCK_BYTES])
{
    memcpy(state->v, v, PRNG_BLOCK_BYTES);
    memcpy(state->dt, dt, PRNG_BLOCK_BYTES);
}

int prng_start(PrngState *state, const uint8_t key[PRNG_BLOCK_BYTES], uint64_t seconds, uint32_t tick_ms)
{
    memset(state->v, 0, PRNG_BLOCK_BYTES);
    memset(state->dt, 0, PRNG_BLOCK_BYTES);
    // Least significant byte first: seconds 0x01020304 puts 04 03 02 01 in dt[0..3] and zeros in
    // dt[4..7]. prng_advance counts from dt[15] towards dt[0], so the zero bytes 12 to 15 take
    // 2^32 steps before a carry reaches the time bytes.
    for (int i = 0; i < 8; i++)
        state->dt[i] = (uint8_t)(seconds >> (8 * i));
    for (int i = 0; i < 4; i++)
        state->dt[8 + i] = (uint8_t)(tick_ms >> (8 * i));
    return prng_set_key(state, key, PRNG_BLOCK_BYTES);
}

void prng_generate(PrngState *state, uint8_t output[PRNG_BLOCK_BYTES])
{
    if (!state->key_schedule && prng_set_key(state, prng_builtin_key, PRNG_BLOCK_BYTES)) {
        memset(output, 0, PRNG_BLOCK_BYTES);
        return;
    }
    uint8_t i[PRNG_BLOCK_BYTES], t[PRNG_BLOCK_BYTES], r[PRNG_BLOCK_BYTES];
    // I = E(DT), R = E(I ^ V), new V = E(R ^ I). t holds both XOR results in turn, so r must be
    // computed before t is overwritten, and the old V must be read before the last encryption
    // replaces it.
    aes_block(state, state->dt, i);
    xor_block(i, state->v, t);
    aes_block(state, t, r);
    xor_block(r, i, t);
    aes_block(state, t, state->v);
    memcpy(output, r, PRNG_BLOCK_BYTES);
    wipe(i, sizeof i);
    wipe(t, sizeof t);
    wipe(r, sizeof r);
    // Stepping DT last gives the next call a different counter block to encrypt.
    prng_advance(state);
}

void prng_advance(PrngState *state)
{
    // Carry from the last byte upwards: an ending of 00 ff becomes 01 00, and the loop goes on
    // only while a byte wraps to zero. Sixteen ff bytes wrap to all zeros.
    for (int k = PRNG_BLOCK_BYTES - 1; k >= 0; k--)
        if (++state->dt[k] != 0)
            break;
}

void prng_clear(PrngState *state)
{
    // Null is accepted here, so a state that was never keyed can be cleared as well.
    EVP_CIPHER_CTX_free(state->key_schedule);  // cleanses the schedule
    state->key_schedule = nullptr;
    wipe(state->v, sizeof state->v);
    wipe(state->dt, sizeof state->dt);
}

int run_startup_self_tests()
{
    // Text other than exactly these two words leaves both tests with their true answers.
    bool fail_aes = strcmp(failing_self_test, "aes") == 0;
    bool fail_hmac = strcmp(failing_self_test, "hmac") == 0;
    if (x931_known_answers(fail_aes)) {
        show_error("AES PRNG test failed.");
        return 1;
    }
    // Reached only when the generator has passed, so at most one of the two messages appears.
    if (pbkdf2_known_answers(fail_hmac)) {
        show_error("HMAC test failed.");
        return 1;
    }
    return 0;
}
