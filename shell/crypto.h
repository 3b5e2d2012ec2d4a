// The program's hash, MAC, key-derivation and cipher calls: thin wrappers
// over OpenSSL libcrypto under the names the rest of the program uses.
// Nothing here implements a primitive itself.
#pragma once

#include <cstddef>
#include <cstdint>

typedef struct evp_md_ctx_st EVP_MD_CTX;
typedef struct evp_mac_ctx_st EVP_MAC_CTX;

enum { SHA1_DIGEST_BYTES = 20, SHA1_BLOCK_BYTES = 64 };

// A zero-initialised context is a fresh SHA-1 computation. The library
// context is made on the first update and released by sha1_final (or
// sha1_discard when a computation is abandoned).
struct Sha1Context {
    EVP_MD_CTX *md;
};

void sha1_init(Sha1Context *context);
void sha1_update(const void *data, size_t length, Sha1Context *context);
// Adds exactly one 64-byte block.
void sha1_compress(const uint8_t block[SHA1_BLOCK_BYTES], Sha1Context *context);
// Writes the digest and leaves the context fresh again.
void sha1_final(uint8_t digest[SHA1_DIGEST_BYTES], Sha1Context *context);
void sha1_discard(Sha1Context *context);
// One-shot digest of a buffer.
void sha1(const void *data, size_t length, uint8_t digest[SHA1_DIGEST_BYTES]);

// HMAC-SHA1 whose key may arrive in several parts. Up to 64 key bytes are
// kept in key; a longer key is hashed as it arrives (RFC 2104 hashes keys
// longer than the block anyway). key_length is -1 once data has fixed the key.
struct HmacSha1Context {
    uint8_t key[SHA1_BLOCK_BYTES];
    Sha1Context key_hash;
    int key_length;
    EVP_MAC_CTX *mac;
};

void hmac_sha1_init(HmacSha1Context *context);
void hmac_sha1_key(const void *key, size_t length, HmacSha1Context *context);
void hmac_sha1_data(const void *data, size_t length, HmacSha1Context *context);
// Writes the MAC, wipes the key material and leaves the context fresh.
void hmac_sha1_end(uint8_t mac[SHA1_DIGEST_BYTES], HmacSha1Context *context);

// PBKDF2 with HMAC-SHA1 (RFC 8018). Returns 0, or 1 when the library refused.
int pbkdf2_hmac_sha1(const void *password, size_t password_length, const void *salt, size_t salt_length,
                     int iterations, uint8_t *output, size_t output_length);

// AES-256 in CBC mode over whole 16-byte blocks, in place, no padding.
// Returns 0, or 1 when length is not a multiple of 16 or the library failed.
int aes256_cbc(int encrypt, const uint8_t key[32], const uint8_t iv[16], uint8_t *data, size_t length);

// Overwrites secrets so the optimiser cannot drop the store.
void wipe(void *data, size_t length);
// Constant-time comparison: 0 when equal.
int secret_compare(const void *a, const void *b, size_t length);
