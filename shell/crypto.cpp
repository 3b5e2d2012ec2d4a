// Thin wrappers over OpenSSL libcrypto: SHA-1 through EVP digests, HMAC-SHA1
// through EVP_MAC, PBKDF2 through PKCS5_PBKDF2_HMAC and AES-256-CBC through
// EVP ciphers. The only logic of our own is the multi-part HMAC key.
#include "shell/crypto.h"

#include <cstring>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace {

// Streaming hash and MAC calls build their library context on demand. SHA-1 creates it at the
// first update and drops it at final or discard. HMAC gathers key parts first; the first data
// call, or the end call when there was no data, turns them into a keyed context, so the whole key
// must come before any data. Streaming calls return no status: a missing context shows up as an
// all-zero result, while key derivation and AES return 0 or 1.
EVP_MAC *hmac_algorithm()
{
    // Fetching walks the provider tables; once per run is enough.
    static EVP_MAC *mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return mac;
}

// Both the data and end calls come through here; the negative length set at the end makes every
// later call return at once, so the key is applied once per computation.
void hmac_fix_key(HmacSha1Context *context)
{
    if (context->key_length < 0)
        return;
    uint8_t hashed[SHA1_DIGEST_BYTES];
    const uint8_t *key = context->key;
    size_t length = (size_t)context->key_length;
    // Exactly 64 bytes are used as they stand; with 65 or more, the 20-byte digest gathered in
    // key_hash becomes the key.
    if (length > SHA1_BLOCK_BYTES) {
        sha1_final(hashed, &context->key_hash);
        key = hashed;
        length = SHA1_DIGEST_BYTES;
    }
    context->mac = EVP_MAC_CTX_new(hmac_algorithm());
    char digest_name[] = "SHA1";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest_name, 0),
        OSSL_PARAM_construct_end(),
    };
    // An empty key is legal HMAC; the library wants a non-null pointer for it.
    static const uint8_t no_key[1] = {0};
    if (context->mac)
        EVP_MAC_init(context->mac, length ? key : no_key, length, params);
    wipe(hashed, sizeof hashed);
    wipe(context->key, sizeof context->key);
    context->key_length = -1;
}

// Explicit fetches, kept for the run: OpenSSL 3 otherwise looks the
// algorithm up again on every initialisation.
const EVP_MD *sha1_algorithm()
{
    static EVP_MD *md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    // A failed fetch leaves null in the static for the whole run, so each call then falls back to
    // the built-in method.
    return md ? md : EVP_sha1();
}

const EVP_CIPHER *aes256_cbc_algorithm()
{
    static EVP_CIPHER *cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return cipher ? cipher : EVP_aes_256_cbc();
}

}

void wipe(void *data, size_t length) { OPENSSL_cleanse(data, length); }

// Every difference is folded to 1, so the result gives no ordering as memcmp would.
int secret_compare(const void *a, const void *b, size_t length) { return CRYPTO_memcmp(a, b, length) != 0; }

void sha1_init(Sha1Context *context) { context->md = nullptr; }

void sha1_update(const void *data, size_t length, Sha1Context *context)
{
    if (!context->md) {
        context->md = EVP_MD_CTX_new();
        if (!context->md)
            return;
        EVP_DigestInit_ex(context->md, sha1_algorithm(), nullptr);
    }
    if (length)
        EVP_DigestUpdate(context->md, data, length);
}

void sha1_compress(const uint8_t block[SHA1_BLOCK_BYTES], Sha1Context *context)
{
    sha1_update(block, SHA1_BLOCK_BYTES, context);
}

void sha1_final(uint8_t digest[SHA1_DIGEST_BYTES], Sha1Context *context)
{
    // An empty update makes the context if none exists, so hashing no data still gives the SHA-1
    // of the empty message.
    sha1_update(nullptr, 0, context);
    unsigned int length = 0;
    if (!context->md || !EVP_DigestFinal_ex(context->md, digest, &length))
        memset(digest, 0, SHA1_DIGEST_BYTES);
    sha1_discard(context);
}

void sha1_discard(Sha1Context *context)
{
    EVP_MD_CTX_free(context->md);
    context->md = nullptr;
}

void sha1(const void *data, size_t length, uint8_t digest[SHA1_DIGEST_BYTES])
{
    Sha1Context context = {};
    sha1_update(data, length, &context);
    sha1_final(digest, &context);
}

void hmac_sha1_init(HmacSha1Context *context)
{
    memset(context->key, 0, sizeof context->key);
    context->key_hash.md = nullptr;
    context->key_length = 0;
    context->mac = nullptr;
}

void hmac_sha1_key(const void *key, size_t length, HmacSha1Context *context)
{
    // Key parts arriving after data has fixed the key are ignored.
    if (context->key_length < 0 || !length)
        return;
    size_t have = (size_t)context->key_length;
    const uint8_t *part = static_cast<const uint8_t *>(key);
    if (have + length <= SHA1_BLOCK_BYTES) {
        memcpy(context->key + have, part, length);
    } else {
        // The key no longer fits the block: from here on only its hash counts.
        if (have <= SHA1_BLOCK_BYTES)
            sha1_update(context->key, have, &context->key_hash);
        sha1_update(part, length, &context->key_hash);
    }
    context->key_length = (int)(have + length);
}

void hmac_sha1_data(const void *data, size_t length, HmacSha1Context *context)
{
    hmac_fix_key(context);
    if (context->mac && length)
        EVP_MAC_update(context->mac, static_cast<const unsigned char *>(data), length);
}

void hmac_sha1_end(uint8_t mac[SHA1_DIGEST_BYTES], HmacSha1Context *context)
{
    hmac_fix_key(context);
    size_t length = 0;
    if (!context->mac || !EVP_MAC_final(context->mac, mac, &length, SHA1_DIGEST_BYTES))
        memset(mac, 0, SHA1_DIGEST_BYTES);
    // Must come before the init, which only nulls the pointer and releases nothing.
    EVP_MAC_CTX_free(context->mac);
    hmac_sha1_init(context);
}

int pbkdf2_hmac_sha1(const void *password, size_t password_length, const void *salt, size_t salt_length,
                     int iterations, uint8_t *output, size_t output_length)
{
    static const char no_password[1] = {0};
    const char *pass = password_length ? static_cast<const char *>(password) : no_password;
    int ok = PKCS5_PBKDF2_HMAC(pass, (int)password_length, static_cast<const unsigned char *>(salt),
                               (int)salt_length, iterations, sha1_algorithm(), (int)output_length, output);
    return ok == 1 ? 0 : 1;
}

int aes256_cbc(int encrypt, const uint8_t key[32], const uint8_t iv[16], uint8_t *data, size_t length)
{
    // A length of 20 is refused with data untouched; 0 succeeds without using the key.
    if (length % 16)
        return 1;
    if (!length)
        return 0;
    EVP_CIPHER_CTX *cipher = EVP_CIPHER_CTX_new();
    if (!cipher)
        return 1;
    int ok = EVP_CipherInit_ex(cipher, aes256_cbc_algorithm(), nullptr, key, iv, encrypt ? 1 : 0);
    // With padding on, encrypting 32 bytes would produce 48 and run past the caller's buffer.
    ok = ok && EVP_CIPHER_CTX_set_padding(cipher, 0);
    int out = 0, tail = 0;
    ok = ok && EVP_CipherUpdate(cipher, data, &out, data, (int)length);
    ok = ok && EVP_CipherFinal_ex(cipher, data + out, &tail);
    EVP_CIPHER_CTX_free(cipher);  // cleanses the key schedule
    return ok && (size_t)(out + tail) == length ? 0 : 1;
}
