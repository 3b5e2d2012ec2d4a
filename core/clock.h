// The time seam: every sleep and poll interval of the program, and the SNMP
// retry and time-out values, come from here so tests can shorten them.
#pragma once

#include <cstdint>

struct SnmpTiming {
    int probe_retries;        // identification session
    long probe_timeout_us;
    int work_retries;         // working GET/SET sessions
    long work_timeout_us;
};

// The values in force; tests may change them.
SnmpTiming &snmp_timing();
void snmp_timing_defaults();

// Blocks the calling thread; goes through the installed hook when set.
void tarvo_sleep_ms(unsigned ms);
// A hook receives every sleep instead of the real clock (nullptr restores it).
typedef void (*SleepHook)(unsigned ms);
void set_sleep_hook(SleepHook hook);

// Milliseconds from an arbitrary start; follows the hook's fake time when one
// advances it through advance_fake_clock.
uint64_t tarvo_now_ms();
void advance_fake_clock(unsigned ms);

// Takes SNMP retry and time-out values from text "probe_retries,probe_ms,
// work_retries,work_ms" (the TARVO_SNMP_TIMING environment value, so tests
// of the whole program do not wait minutes on a silent device). Returns 0
// when applied; 1 when text is null or malformed (nothing changed).
int snmp_timing_from_text(const char *text);
