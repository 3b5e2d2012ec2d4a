/*
 * Checks the replaceable sleep and the SNMP timing values, which are shared by the whole program.
 * Tests that change either one put it back before they end, so later tests start from known
 * values. Timing texts give timeouts in milliseconds, while the stored values are microseconds.
 */
#include <gtest/gtest.h>

#include "core/clock.h"

namespace {
unsigned slept_total = 0;
void fake_sleep(unsigned ms)
{
    slept_total += ms;
    advance_fake_clock(ms);
}
}

TEST(Clock, SleepHookReplacesRealTimeAndAdvancesFakeClock)
{
    set_sleep_hook(fake_sleep);
    uint64_t before = tarvo_now_ms();
    // Two minutes of sleep cost no real time, because the hook moves the fake clock forward.
    tarvo_sleep_ms(120000);
    set_sleep_hook(nullptr);
    EXPECT_EQ(slept_total, 120000u);
    EXPECT_GE(tarvo_now_ms() - before, 120000u);
}

TEST(Clock, TimingDefaultsAreTheProbeAndWorkingValues)
{
    // Spoils one value first, so the defaults must really be written again.
    snmp_timing().work_timeout_us = 1;
    snmp_timing_defaults();
    EXPECT_EQ(snmp_timing().probe_retries, 2);
    EXPECT_EQ(snmp_timing().probe_timeout_us, 2000000L);
    EXPECT_EQ(snmp_timing().work_retries, 3);
    EXPECT_EQ(snmp_timing().work_timeout_us, 45000000L);
}

TEST(clock, snmp_timing_from_text)
{
    struct Case {
        const char *text;
        int ok;
    } cases[] = {
        {"1,200,0,500", 1}, {"2,2000,3,45000", 1}, {nullptr, 0}, {"", 0},       {"1,200,0", 0},
        {"1,200,0,500,", 0}, {"a,200,0,500", 0},   {"-1,2,3,4", 0}, {"11,2,3,4", 0}, {"1,2,3,700000", 0},
    };
    for (const Case &c : cases) {
        snmp_timing_defaults();
        EXPECT_EQ(c.ok ? 0 : 1, snmp_timing_from_text(c.text)) << (c.text ? c.text : "null");
        if (!c.ok)
            EXPECT_EQ(45000000L, snmp_timing().work_timeout_us) << "a refused text changes nothing";
    }
    snmp_timing_defaults();
    ASSERT_EQ(0, snmp_timing_from_text("1,200,0,500"));
    EXPECT_EQ(1, snmp_timing().probe_retries);
    EXPECT_EQ(200000L, snmp_timing().probe_timeout_us);
    EXPECT_EQ(0, snmp_timing().work_retries);
    // 500 ms times 1000 gives 500000 microseconds.
    EXPECT_EQ(500000L, snmp_timing().work_timeout_us);
    snmp_timing_defaults();
}
