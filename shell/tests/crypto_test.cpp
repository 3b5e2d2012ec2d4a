// SHA-1, HMAC-SHA1, PBKDF2-HMAC-SHA1 and AES-256-CBC wrappers against
// published vectors (FIPS 180 / RFC 3174, RFC 2202, RFC 6070, SP 800-38A).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/crypto.h"
#include "tests/support/hex.h"

namespace {


// Hashes the whole message in one call. The split and single-block tests below compare their
// piecewise digests with this result, so it is itself checked against published values first.
std::string sha1_hex(const std::string &message)
{
    uint8_t digest[SHA1_DIGEST_BYTES];
    sha1(message.data(), message.size(), digest);
    return to_hex(digest, sizeof digest);
}

TEST(Sha1, PublishedVectors)
{
    EXPECT_EQ(sha1_hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(sha1_hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // This message is 56 bytes. The 0x80 byte and the 8-byte length need 9 more, which makes 65,
    // so the padding spills into a second block.
    EXPECT_EQ(sha1_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // 1,000,000 bytes are exactly 15625 blocks of 64, so the padding takes up a block of its own.
    EXPECT_EQ(sha1_hex(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Sha1, SplitAtEveryOffsetAcrossThePaddingEdges)
{
    std::string message;
    for (int i = 0; i < 130; i++)
        message += (char)('a' + i % 26);
    // The padding fits in the last block up to 55 bytes (55 + 1 + 8 = 64) and needs another from
    // 56. The pairs 55/56 and 119/120 sit on either side of that edge in the first and second
    // block, and 63 to 65 straddle the block boundary itself.
    for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 130u}) {
        std::string whole = sha1_hex(message.substr(0, length));
        // Both ends are included, so at split 0 the first update is empty and at split == length
        // the second one is.
        for (size_t split = 0; split <= length; split++) {
            // There is no sha1_init here: an all-zero context has to hash like an initialised one.
            Sha1Context context = {};
            sha1_update(message.data(), split, &context);
            sha1_update(message.data() + split, length - split, &context);
            uint8_t digest[SHA1_DIGEST_BYTES];
            sha1_final(digest, &context);
            ASSERT_EQ(to_hex(digest, sizeof digest), whole) << length << " split at " << split;
        }
    }
}

TEST(Sha1, CompressTakesOneBlockAndFinalLeavesAFreshContext)
{
    std::string block(64, 'q');
    Sha1Context context;
    sha1_init(&context);
    // The block bypasses sha1_update, so the digest can match only if sha1_compress also counts
    // its 64 bytes towards the length that sha1_final pads in.
    sha1_compress(reinterpret_cast<const uint8_t *>(block.data()), &context);
    uint8_t digest[SHA1_DIGEST_BYTES];
    sha1_final(digest, &context);
    EXPECT_EQ(to_hex(digest, sizeof digest), sha1_hex(block));
    // The context is reused without sha1_init, so this gives the plain "abc" digest only if
    // sha1_final has reset both state and length.
    sha1_update("abc", 3, &context);
    sha1_final(digest, &context);
    EXPECT_EQ(to_hex(digest, sizeof digest), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

struct HmacCase {
    std::vector<uint8_t> key;
    std::string data;
    const char *mac;
};

std::vector<HmacCase> rfc2202()
{
    // Order matters: the "Jefe" case is fetched elsewhere as element 1.
    return {
        {std::vector<uint8_t>(20, 0x0b), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {{'J', 'e', 'f', 'e'}, "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::vector<uint8_t>(20, 0xaa), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {hex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
         "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::vector<uint8_t>(20, 0x0c), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {std::vector<uint8_t>(80, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::vector<uint8_t>(80, 0xaa), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
}

// Feeds the key in the given part lengths (the rest in one last part) and
// the data in two halves.
std::string hmac_in_parts(const HmacCase &c, std::vector<size_t> parts)
{
    HmacSha1Context context;
    hmac_sha1_init(&context);
    size_t at = 0;
    for (size_t part : parts) {
        // Clamping lets one split list serve keys of any length. With the 4-byte key, {40, 40}
        // becomes calls of 4 and 0 bytes, so empty key calls must be harmless.
        size_t n = std::min(part, c.key.size() - at);
        hmac_sha1_key(c.key.data() + at, n, &context);
        at += n;
    }
    // With no parts this passes the whole key at once; when the parts already cover the key it is
    // an empty call.
    hmac_sha1_key(c.key.data() + at, c.key.size() - at, &context);
    size_t half = c.data.size() / 2;
    hmac_sha1_data(c.data.data(), half, &context);
    hmac_sha1_data(c.data.data() + half, c.data.size() - half, &context);
    uint8_t mac[SHA1_DIGEST_BYTES];
    hmac_sha1_end(mac, &context);
    return to_hex(mac, sizeof mac);
}

TEST(HmacSha1, Rfc2202)
{
    for (const HmacCase &c : rfc2202())
        EXPECT_EQ(hmac_in_parts(c, {}), c.mac);
}

TEST(HmacSha1, KeySuppliedInSeveralCalls)
{
    // For the 80-byte keys these stop just before, on or just past the 64-byte block, beyond which
    // HMAC hashes the key. {40, 40} crosses it inside the second call, and {63, 1} lands on it
    // before the last 16 bytes arrive.
    std::vector<std::vector<size_t>> splits = {{1}, {2, 2}, {40, 40}, {63, 1}, {64}, {64, 1}, {65}, {10, 54, 16},
                                               {1, 1, 1, 1, 1}};
    for (const HmacCase &c : rfc2202())
        for (const auto &split : splits)
            EXPECT_EQ(hmac_in_parts(c, split), c.mac) << "key of " << c.key.size() << " in parts";
}

TEST(HmacSha1, KeyIsFixedByTheFirstDataAndContextIsFreshAfterEnd)
{
    HmacCase jefe = rfc2202()[1];
    HmacSha1Context context = {};
    hmac_sha1_key("Jefe", 4, &context);
    hmac_sha1_data("what do ya", 10, &context);
    // The first data call closes the key, and -1 marks that state.
    EXPECT_EQ(context.key_length, -1);
    // These 7 bytes must have no effect, since the MAC is still expected to be that of "Jefe"
    // alone.
    hmac_sha1_key("ignored", 7, &context);
    hmac_sha1_data(" want for nothing?", 18, &context);
    uint8_t mac[SHA1_DIGEST_BYTES];
    hmac_sha1_end(mac, &context);
    EXPECT_EQ(to_hex(mac, sizeof mac), jefe.mac);
    EXPECT_EQ(hmac_in_parts(jefe, {3}), jefe.mac);
}

TEST(Pbkdf2HmacSha1, Rfc6070)
{
    struct Case {
        // Strings with explicit lengths keep embedded zero bytes, as in the 9-byte password of the
        // last case.
        std::string password, salt;
        int iterations;
        const char *result;
    } cases[] = {
        {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const Case &c : cases) {
        // Two hex digits make one byte, so the expected text sets the output length: 50 digits ask
        // for 25 bytes, which needs a second 20-byte block, and 32 digits ask for 16, a truncated
        // first block.
        std::vector<uint8_t> out(strlen(c.result) / 2);
        ASSERT_EQ(pbkdf2_hmac_sha1(c.password.data(), c.password.size(), c.salt.data(), c.salt.size(), c.iterations,
                                   out.data(), out.size()),
                  0);
        EXPECT_EQ(to_hex(out.data(), out.size()), c.result);
    }
}

TEST(Pbkdf2HmacSha1, LongOutputStartsWithTheShortOne)
{
    uint8_t salt[16] = {0x80, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    uint8_t long_out[256], short_out[32];
    ASSERT_EQ(pbkdf2_hmac_sha1("secret", 6, salt, 16, 72, long_out, sizeof long_out), 0);
    ASSERT_EQ(pbkdf2_hmac_sha1("secret", 6, salt, 16, 72, short_out, sizeof short_out), 0);
    // PBKDF2 derives each 20-byte block independently of the total length, so the 32 short bytes,
    // one block and 12 bytes of the next, must equal the start of the 256.
    EXPECT_EQ(memcmp(long_out, short_out, 32), 0);
}

TEST(Aes256Cbc, Sp800_38aVectorBothWays)
{
    std::vector<uint8_t> key = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    std::vector<uint8_t> iv = hex("000102030405060708090a0b0c0d0e0f");
    const std::string plain = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                              "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
    const std::string cipher = "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                               "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";
    std::vector<uint8_t> data = hex(plain);
    ASSERT_EQ(aes256_cbc(1, key.data(), iv.data(), data.data(), data.size()), 0);
    EXPECT_EQ(to_hex(data.data(), data.size()), cipher);
    // Decrypts in place what the first call left in data. The same iv is passed again, so the
    // first block would come out wrong if encryption had changed it.
    ASSERT_EQ(aes256_cbc(0, key.data(), iv.data(), data.data(), data.size()), 0);
    EXPECT_EQ(to_hex(data.data(), data.size()), plain);
    // 17 is not a multiple of the 16-byte AES block, so the call must report 1.
    EXPECT_EQ(aes256_cbc(0, key.data(), iv.data(), data.data(), 17), 1);
}

}
