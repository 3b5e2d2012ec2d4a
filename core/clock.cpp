// Real and fake time for sleeps, polls and SNMP time-outs.
#include "core/clock.h"

#include <chrono>
#include <thread>

namespace {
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
