// The ANSI X9.31 AES generator: NIST RNGVS sample vectors (single steps for
// AES-128/192/256, the AES-128 Monte Carlo case), counter carries, start-up
// keying, and a cross-check against an independent Python implementation.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/prng.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/hex.h"

namespace {


// Keys a fresh state, loads V and DT, takes the given number of steps and returns the last 16-byte
// block as hex. With keep set, the state is copied out uncleared, key schedule pointer included,
// so the caller must call prng_clear on the copy. Without it the state is cleared here.
std::string run(const std::string &key, const std::string &v, const std::string &dt, int steps, PrngState *keep = nullptr)
{
    PrngState state = {};
    std::vector<uint8_t> k = hex(key), vv = hex(v), d = hex(dt);
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot be
    // used in a function that returns a string.
    EXPECT_EQ(prng_set_key(&state, k.data(), (int)k.size()), 0);
    prng_set_block(&state, vv.data(), d.data());
    uint8_t out[16] = {0};
    // Each step overwrites out, so a long run yields its final block alone. That is what the Monte
    // Carlo vector and the Python script compare against. Zero steps would return sixteen zero
    // bytes.
    for (int i = 0; i < steps; i++)
        prng_generate(&state, out);
    if (keep)
        *keep = state;
    else
        prng_clear(&state);
    return to_hex(out, 16);
}

// The rows are filled by position as key, DT, V, result. That is not the argument order of run(),
// which takes V before DT, so the call in the test swaps the two.
struct SingleStep {
    const char *key, *dt, *v, *r;
};

// RNGVS sample data, single steps (the VST cases).
const char k128[] = "f3b1666d13607242ed061cabb8d46202";
// 48 hex digits make 24 bytes. run() passes the decoded length to prng_set_key, so the length of
// the string is what selects AES-192 here and AES-256 for the 64-digit key below.
const char k192[] = "15d8780d62d3256e44641013602ba9bc4afbcaeb4c8b993b";
const char k256[] = "6d14066cb6d8212d828dfaf27a03b79f0cc73ecd76ebeeb521058c4f317a80bb";
// Within a key, V with n leading one bits goes with the first row's DT plus n - 1. For k128, V of
// 127 ones is row 127, so its DT ends in 22f9 + 7e = 2377. The rows kept are n = 1 to 5, 127 and
// 128.
const SingleStep single_steps[] = {
    {k128, "e6b3be782a23fa62d71d4afbb0e922f9", "80000000000000000000000000000000", "59531ed13bb0c05584796685c12f7641"},
    {k128, "e6b3be782a23fa62d71d4afbb0e922fa", "c0000000000000000000000000000000", "7c222cf4ca8fa24c1c9cb641a9f3220d"},
    {k128, "e6b3be782a23fa62d71d4afbb0e922fb", "e0000000000000000000000000000000", "8aaa003966675be529142881a94d4ec7"},
    {k128, "e6b3be782a23fa62d71d4afbb0e922fc", "f0000000000000000000000000000000", "88dda456302423e5f69da57e7b95c73a"},
    {k128, "e6b3be782a23fa62d71d4afbb0e922fd", "f8000000000000000000000000000000", "052592466179d2cb78c40b140a5a9ac8"},
    {k128, "e6b3be782a23fa62d71d4afbb0e92377", "fffffffffffffffffffffffffffffffe", "0dd5a0367a5926bc48d938bff0858fea"},
    {k128, "e6b3be782a23fa62d71d4afbb0e92378", "ffffffffffffffffffffffffffffffff", "ae5387ee8cd912f57353ae03f9d51333"},
    {k192, "3fd8ffe880698bc1bf997da42478f34b", "80000000000000000000000000000000", "1707d52819791eefa50cbf25e556b493"},
    {k192, "3fd8ffe880698bc1bf997da42478f34c", "c0000000000000000000000000000000", "928dbe07ddc758c06f35419b17c9bd9b"},
    {k192, "3fd8ffe880698bc1bf997da42478f34d", "e0000000000000000000000000000000", "d5def450f3b7104eb8c6f8cfe2b1caa2"},
    {k192, "3fd8ffe880698bc1bf997da42478f34e", "f0000000000000000000000000000000", "ce290843fc3441e7478fb3662b46b1bb"},
    {k192, "3fd8ffe880698bc1bf997da42478f34f", "f8000000000000000000000000000000", "b3260ff5d6caa8bf89b85e2f2256922f"},
    {k192, "3fd8ffe880698bc1bf997da42478f3c9", "fffffffffffffffffffffffffffffffe", "05eb1852344300436e5aa5fe7b32c42d"},
    {k192, "3fd8ffe880698bc1bf997da42478f3ca", "ffffffffffffffffffffffffffffffff", "153ce8d104c7ad500bf00716e7567aea"},
    {k256, "da3a41ec1da3b0d5f2a94e34748e9e88", "80000000000000000000000000000000", "35c7efa7784d29bc827999fbd0b33b72"},
    {k256, "da3a41ec1da3b0d5f2a94e34748e9e89", "c0000000000000000000000000000000", "6cf4425dc7041a41282a78a9b012c495"},
    {k256, "da3a41ec1da3b0d5f2a94e34748e9e8a", "e0000000000000000000000000000000", "1690a4ff7b7eb930db674bac2de1d175"},
    {k256, "da3a41ec1da3b0d5f2a94e34748e9e8b", "f0000000000000000000000000000000", "146ff595a1466530bc57e24af7456205"},
    {k256, "da3a41ec1da3b0d5f2a94e34748e9e8c", "f8000000000000000000000000000000", "96e2b41e665e0fa4c5cda207ccb79440"},
    {k256, "da3a41ec1da3b0d5f2a94e34748e9f06", "fffffffffffffffffffffffffffffffe", "61ce1d6a487597284b41de18444f56ec"},
    {k256, "da3a41ec1da3b0d5f2a94e34748e9f07", "ffffffffffffffffffffffffffffffff", "528959792daa28b3b08a3e70fa715984"},
};

TEST(X931Generator, RngvsSingleSteps)
{
    // Every row starts from a newly keyed state, so a wrong result in one row cannot disturb the
    // next.
    for (const SingleStep &c : single_steps)
        EXPECT_EQ(run(c.key, c.v, c.dt, 1), c.r) << c.key << " DT " << c.dt;
}

TEST(X931Generator, RngvsMonteCarloAes128)
{
    // V and DT carry over from step to step, so an error anywhere in the 10,000 steps would show
    // in the final block, although the blocks between are not compared.
    EXPECT_EQ(run("9f5b51200bf334b5d82be8c37255c848", "572c8e76872647977e74fbddc49501d1",
                  "6376bbe52902ba3b67c925fa701f11ac", 10000),
              "48e9bd0d06ee18fbe45790d5c3fc9b73");
}

TEST(X931Generator, CounterCarriesTowardsByteZero)
{
    // DT is a 128-bit big-endian counter: byte 15 is the lowest and a carry moves towards byte 0.
    // The last row checks that all ones wrap to zero.
    struct Carry {
        const char *before, *after;
    } carries[] = {
        {"000000000000000000000000000000ff", "00000000000000000000000000000100"},
        {"0000000000000000ffffffffffffffff", "00000000000000010000000000000000"},
        {"12ffffffffffffffffffffffffffffff", "13000000000000000000000000000000"},
        {"ffffffffffffffffffffffffffffffff", "00000000000000000000000000000000"},
    };
    for (const Carry &c : carries) {
        PrngState state = {};
        // One generated block must advance DT exactly once. Key and V have no part in the counter,
        // so fixed values serve for all rows.
        run(k128, "00000000000000000000000000000000", c.before, 1, &state);
        EXPECT_EQ(to_hex(state.dt, 16), c.after);
        prng_advance(&state);
        std::vector<uint8_t> plus_one = hex(c.after);
        // Adds one by hand: the increment sits in the condition, and the loop goes on to the next
        // higher byte only when the current one wrapped to 0. From ...0100 the last byte becomes
        // 01, which is not 0, so it stops at ...0101.
        for (int k = 15; k >= 0 && ++plus_one[k] == 0; k--) {
        }
        EXPECT_EQ(to_hex(state.dt, 16), to_hex(plus_one.data(), 16));
        // run() left the key schedule to this copy, so it has to be released here.
        prng_clear(&state);
    }
}

TEST(X931Generator, StartKeyingLaysOutTimeAndTicks)
{
    PrngState state = {};
    ASSERT_EQ(prng_start(&state, prng_builtin_key, 0x1122334455667788ull, 0xaabbccddu), 0);
    // The 64-bit time goes in lowest byte first, so 0x1122334455667788 gives 88 77 ... 11. The
    // 32-bit tick count follows in the same order as dd cc bb aa, and the last four bytes stay
    // zero.
    EXPECT_EQ(to_hex(state.dt, 16), "8877665544332211ddccbbaa00000000");
    EXPECT_EQ(to_hex(state.v, 16), "00000000000000000000000000000000");
    // Same K, V and DT by hand give the same output.
    uint8_t a[16], b[16];
    prng_generate(&state, a);
    std::string expect = run(to_hex(prng_builtin_key, 16), "00000000000000000000000000000000",
                             "8877665544332211ddccbbaa00000000", 1);
    EXPECT_EQ(to_hex(a, 16), expect);
    prng_generate(&state, b);
    // The second block differs because the first step changed both V and DT. An equal block would
    // mean that the state did not move on.
    EXPECT_NE(to_hex(a, 16), to_hex(b, 16));
    prng_clear(&state);
    EXPECT_EQ(state.key_schedule, nullptr);
}

TEST(X931Generator, UnkeyedStateUsesTheBuiltInKey)
{
    // A zeroed state has a null key schedule, and prng_generate has to key it on first use. V and
    // DT stay zero, which the comparison run sets explicitly.
    PrngState state = {};
    uint8_t out[16];
    prng_generate(&state, out);
    EXPECT_EQ(to_hex(out, 16), run(to_hex(prng_builtin_key, 16), "00000000000000000000000000000000",
                                   "00000000000000000000000000000000", 1));
    prng_clear(&state);
    // The length argument is what is tested: 15 bytes is not an AES key size, so keying reports 1.
    EXPECT_EQ(prng_set_key(&state, prng_builtin_key, 15), 1);
}

TEST(StartupSelfTests, PassSilently)
{
    // The record list is shared between tests, so it is emptied first. Otherwise a message left by
    // an earlier test would look like one from the self-tests.
    ui_records_clear();
    EXPECT_EQ(run_startup_self_tests(), 0);
    EXPECT_TRUE(ui_records().empty());
}

// Independent computation: the same algorithm in Python over the
// cryptography package's AES (skipped when either is missing).
const char python_x931[] = R"PY(
import sys
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
k, v, dt, n = bytes.fromhex(sys.argv[1]), bytes.fromhex(sys.argv[2]), bytes.fromhex(sys.argv[3]), int(sys.argv[4])
enc = Cipher(algorithms.AES(k), modes.ECB()).encryptor()
x = lambda a, b: bytes(p ^ q for p, q in zip(a, b))
for _ in range(n):
    i = enc.update(dt); r = enc.update(x(i, v)); v = enc.update(x(r, i))
    dt = ((int.from_bytes(dt, 'big') + 1) % (1 << 128)).to_bytes(16, 'big')
print(r.hex())
)PY";

// Writes the script to the build directory, runs it and returns the hex block it prints. An empty
// string stands for any failure, be it the file, the pipe, a missing interpreter or a missing
// package.
std::string python_run(const std::string &key, const std::string &v, const std::string &dt, int steps)
{
    std::string script = std::string(TARVO_BINARY_DIR) + "/x931_check.py";
    FILE *f = fopen(script.c_str(), "w");
    if (!f)
        return "";
    fputs(python_x931, f);
    fclose(f);
    // The arguments are put on the shell command line unquoted, so they must stay plain hex
    // digits. Error output is dropped because a failure is recognised by the lack of a result
    // line.
    std::string command = "python3 " + script + " " + key + " " + v + " " + dt + " " + std::to_string(steps) +
                          " 2>/dev/null";
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return "";
    char line[128] = "";
    if (!fgets(line, sizeof line, p))
        line[0] = 0;
    pclose(p);
    std::string out(line);
    // print ends the line with a newline, which has to go before the text can equal the output of
    // to_hex.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

TEST(X931Generator, MatchesAnIndependentImplementation)
{
    // A single step serves as the probe. It must come before the cases, since an empty answer
    // there would read as a wrong block instead of a missing tool.
    if (python_run(k128, "00000000000000000000000000000000", "00000000000000000000000000000000", 1).empty())
        GTEST_SKIP() << "python3 with the cryptography package is not available";
    struct Case {
        const char *key, *v, *dt;
        int steps;
    } cases[] = {
        // The start-up vectors for AES-192 and AES-256: 10,000 steps from the RNGVS inputs.
        {k192, "80000000000000000000000000000000", "3fd8ffe880698bc1bf997da42478f34b", 10000},
        {k256, "80000000000000000000000000000000", "da3a41ec1da3b0d5f2a94e34748e9e88", 10000},
        // Counter carries through many bytes, and wraps, on the way.
        {k128, "0123456789abcdef0123456789abcdef", "00ffffffffffffffffffffffffffff80", 300},
        {k256, "ffffffffffffffffffffffffffffffff", "ffffffffffffffffffffffffffffffe0", 100},
        {"000102030405060708090a0b0c0d0e0f", "00000000000000000000000000000000", "00000000000000000000000000000000", 7},
    };
    // The 300-step case passes its long carry after 128 steps, when 00ff...ff80 becomes 0100...00.
    // The 100-step case wraps to zero after 32, as its DT ends in e0.
    for (const Case &c : cases)
        EXPECT_EQ(run(c.key, c.v, c.dt, c.steps), python_run(c.key, c.v, c.dt, c.steps)) << c.key;
}

}
