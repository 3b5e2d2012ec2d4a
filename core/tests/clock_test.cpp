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
    tarvo_sleep_ms(120000);
    set_sleep_hook(nullptr);
    EXPECT_EQ(slept_total, 120000u);
    EXPECT_GE(tarvo_now_ms() - before, 120000u);
}

TEST(Clock, TimingDefaultsAreTheProbeAndWorkingValues)
{
    snmp_timing().work_timeout_us = 1;
    snmp_timing_defaults();
    EXPECT_EQ(snmp_timing().probe_retries, 2);
    EXPECT_EQ(snmp_timing().probe_timeout_us, 2000000L);
    EXPECT_EQ(snmp_timing().work_retries, 3);
    EXPECT_EQ(snmp_timing().work_timeout_us, 45000000L);
}
