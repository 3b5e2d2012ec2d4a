// The start-up known-answer tests must notice a faulty primitive and say
// which one failed. This program (only this one) wraps the library's AES
// block call and its PBKDF2 call so that either can be made to give a wrong
// answer.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include <openssl/evp.h>

#include "shell/prng.h"
#include "tests/support/ui_recorder.h"

namespace {

// Stands in front of two OpenSSL functions by defining them under their own names: each call goes
// on to the next definition, and one bit of a successful result is flipped while the matching flag
// is set. The first test sets these flags around run_startup_self_tests, the second writes a name
// into failing_self_test instead. Both compare the return value with the messages the UI recorder
// caught, so the recorder has to be cleared before each run.
int damage_aes = 0;
int damage_pbkdf2 = 0;

template <typename Function> Function next_definition(const char *name)
{
    // RTLD_NEXT searches the objects loaded after this one, so the lookup passes over the wrapper
    // itself. A plain lookup by name could return the wrapper, which would then call itself
    // without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}

extern "C" int EVP_EncryptUpdate(EVP_CIPHER_CTX *context, unsigned char *out, int *out_length,
                                 const unsigned char *in, int in_length)
{
    typedef int (*Real)(EVP_CIPHER_CTX *, unsigned char *, int *, const unsigned char *, int);
    // Looked up once, on the first call, then kept for later ones.
    static Real real = next_definition<Real>("EVP_EncryptUpdate");
    int ok = real(context, out, out_length, in, in_length);
    // The real call runs first, and out[0] is touched only if this call produced output.
    if (damage_aes && ok && *out_length > 0)
        out[0] ^= 0x01;
    return ok;
}

extern "C" int PKCS5_PBKDF2_HMAC(const char *password, int password_length, const unsigned char *salt,
                                 int salt_length, int iterations, const EVP_MD *digest, int key_length,
                                 unsigned char *out)
{
    typedef int (*Real)(const char *, int, const unsigned char *, int, int, const EVP_MD *, int, unsigned char *);
    static Real real = next_definition<Real>("PKCS5_PBKDF2_HMAC");
    int ok = real(password, password_length, salt, salt_length, iterations, digest, key_length, out);
    // Only the last byte changes: for a 32-byte key that is out[31], so a check that compared just
    // the leading bytes would miss it.
    if (damage_pbkdf2 && ok == 1 && key_length > 0)
        out[key_length - 1] ^= 0x80;
    return ok;
}

namespace {

TEST(StartupSelfTestFailures, EachFaultyPrimitiveIsNamedAndPrngStateIsLeftAlone)
{
    uint8_t key[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    ASSERT_EQ(prng_start(&prng_state, key, 1111111111, 2222), 0);
    // Copies of the live generator's state, compared after all the runs to show that the self
    // tests work on something else.
    uint8_t v[16], dt[16];
    memcpy(v, prng_state.v, 16);
    memcpy(dt, prng_state.dt, 16);

    struct Case {
        int aes, pbkdf2;
        int result;
        const char *message;  // null: nothing shown
    } cases[] = {
        {0, 0, 0, nullptr},
        {1, 0, 1, "AES PRNG test failed."},
        {0, 1, 1, "HMAC test failed."},
        {1, 1, 1, "AES PRNG test failed."},  // the generator is tested first, and the run stops there
    };
    for (const Case &c : cases) {
        ui_records_clear();
        damage_aes = c.aes;
        damage_pbkdf2 = c.pbkdf2;
        int result = run_startup_self_tests();
        // Cleared before any check, because a failing ASSERT returns at once and would leave the
        // damage on for the next test.
        damage_aes = damage_pbkdf2 = 0;
        SCOPED_TRACE(c.message ? c.message : "no damage");
        EXPECT_EQ(result, c.result);
        if (!c.message) {
            EXPECT_TRUE(ui_records().empty());
            continue;
        }
        ASSERT_EQ(ui_records().size(), 1u);
        EXPECT_EQ(ui_records()[0].kind, "show_error");
        EXPECT_EQ(ui_records()[0].text, c.message);
    }
    EXPECT_EQ(memcmp(v, prng_state.v, 16), 0);
    EXPECT_EQ(memcmp(dt, prng_state.dt, 16), 0);
    prng_clear(&prng_state);
}

// The wine tests' seam: the named test fails with its message, any other
// value fails none.
TEST(StartupSelfTestFailures, TheSeamFailsOnlyTheNamedTest)
{
    // The upper-case "AES" row expects no failure, so names match by exact case.
    struct Case {
        const char *seam;
        int result;
        const char *message;
    } cases[] = {
        {"", 0, nullptr},
        {"aes", 1, "AES PRNG test failed."},
        {"hmac", 1, "HMAC test failed."},
        {"AES", 0, nullptr},
        {"sha", 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seam);
        ui_records_clear();
        snprintf(failing_self_test, sizeof failing_self_test, "%s", c.seam);
        int result = run_startup_self_tests();
        // Emptied before the checks for the same reason as the flags above.
        failing_self_test[0] = '\0';
        EXPECT_EQ(result, c.result);
        if (!c.message) {
            EXPECT_TRUE(ui_records().empty());
            continue;
        }
        ASSERT_EQ(ui_records().size(), 1u);
        EXPECT_EQ(ui_records()[0].text, c.message);
    }
}

}
