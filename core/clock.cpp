// Real and fake time for sleeps, polls and SNMP time-outs.
#include "core/clock.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {
// Sleeps go through one replaceable hook, and the clock is the steady clock plus an offset that
// only advance_fake_clock moves, so a hook calling it lets time pass without waiting. The SNMP
// timing is one mutable record handed out by reference, with no locking here.
const SnmpTiming default_timing = {2, 2000000L, 3, 45000000L};
SnmpTiming timing = default_timing;
SleepHook sleep_hook = nullptr;
uint64_t fake_offset_ms = 0;
}

SnmpTiming &snmp_timing() { return timing; }
void snmp_timing_defaults() { timing = default_timing; }

void set_sleep_hook(SleepHook hook) { sleep_hook = hook; }

void tarvo_sleep_ms(unsigned ms)
{
    if (sleep_hook) {
        sleep_hook(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void advance_fake_clock(unsigned ms) { fake_offset_ms += ms; }

uint64_t tarvo_now_ms()
{
    using namespace std::chrono;
    return (uint64_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() +
           fake_offset_ms;
}

int snmp_timing_from_text(const char *text)
{
    if (!text)
        return 1;
    long values[4];
    const char *p = text;
    for (int i = 0; i < 4; i++) {
        char *end = nullptr;
        long v = strtol(p, &end, 10);
        // Even positions are retry counts up to 10, odd ones milliseconds up to 600000. An
        // overflowing number comes back as LONG_MAX and fails here too.
        if (end == p || v < 0 || v > (i % 2 ? 600000L : 10L))
            return 1;
        values[i] = v;
        p = end;
        if (i < 3) {
            if (*p != ',')
                return 1;
            p++;
        }
    }
    if (*p != '\0')
        return 1;
    // Stored only once the whole text has parsed; a probe_ms of 500 becomes 500000 microseconds.
    timing.probe_retries = (int)values[0];
    timing.probe_timeout_us = values[1] * 1000L;
    timing.work_retries = (int)values[2];
    timing.work_timeout_us = values[3] * 1000L;
    return 0;
}
