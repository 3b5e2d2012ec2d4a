// The alarm summary dialog's logic (alarm_summary.h).
#include "shell/alarm_summary.h"

// Blanks around the number are skipped, and it counts only if the text ends there: " 30 " gives
// 30, while "30s" and "3 0" keep old_delay.
int parse_refresh_delay(const char *text, int old_delay)
{
    if (!text)
        return old_delay;
    while (*text == ' ')
        text++;
    if (*text < '0' || *text > '9')
        return old_delay;
    unsigned long long v = 0;
    // Digits past the maximum are consumed but not added, so no length of input overflows v:
    // "9999999" stops at 99999 and is then lowered to 86400.
    for (; *text >= '0' && *text <= '9'; text++)
        if (v <= ALARM_DELAY_MAX)
            v = v * 10 + (unsigned)(*text - '0');
    while (*text == ' ')
        text++;
    if (*text)
        return old_delay;
    if (v < ALARM_DELAY_MIN)
        return ALARM_DELAY_MIN;
    if (v > ALARM_DELAY_MAX)
        return ALARM_DELAY_MAX;
    return (int)v;
}
