// The program's random generator: ANSI X9.31 (appendix A.2.4) over AES,
// keyed at start from the registry value PrngSalt, plus the known-answer
// tests the program runs before it trusts its cryptography.
#pragma once

#include <cstdint>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

enum { PRNG_BLOCK_BYTES = 16 };

struct PrngState {
    EVP_CIPHER_CTX *key_schedule;   // AES encryption under K (128, 192 or 256 bits)
    uint8_t v[PRNG_BLOCK_BYTES];
    uint8_t dt[PRNG_BLOCK_BYTES];   // 128-bit big-endian counter
};

extern PrngState prng_state;

// The key of a first run, before the registry holds a PrngSalt.
extern const uint8_t prng_builtin_key[PRNG_BLOCK_BYTES];

// Keys the generator with a 16-, 24- or 32-byte AES key; V and DT stay.
// Returns 0, or 1 for a bad length or a library failure.
int prng_set_key(PrngState *state, const uint8_t *key, int key_length);
// Sets V and DT exactly (tests and the known-answer runs).
void prng_set_block(PrngState *state, const uint8_t v[PRNG_BLOCK_BYTES], const uint8_t dt[PRNG_BLOCK_BYTES]);
// Start-up keying: K = key, V = 0, DT = le64(seconds) | le32(tick_ms) | 0.
int prng_start(PrngState *state, const uint8_t key[PRNG_BLOCK_BYTES], uint64_t seconds, uint32_t tick_ms);
// One X9.31 step: 16 output bytes, then DT += 1. An unkeyed state is keyed
// with the built-in key first.
void prng_generate(PrngState *state, uint8_t output[PRNG_BLOCK_BYTES]);
// DT += 1 (the message loop calls it after every message).
void prng_advance(PrngState *state);
// Releases the key schedule and wipes V and DT.
void prng_clear(PrngState *state);

// The start-up known-answer tests: the generator's three AES vectors (10,000
// steps each), then five PBKDF2-HMAC-SHA1 vectors. Shows "AES PRNG test
// failed." or "HMAC test failed." and returns 1 on a difference (the caller
// then ends the program); 0 when all pass. prng_state is left untouched.
int run_startup_self_tests();

// Test seam: "aes" or "hmac" gives that known-answer test one wrong answer,
// so the wine tests can watch a failing self test end the real program.
// Start-up copies it once from the environment variable
// TARVO_TEST_FAIL_SELF_TEST; empty, as in normal use, fails none.
extern char failing_self_test[8];
