// Terminal command lines and the Telnet/SSH switch decisions.
#include "transfer/console.h"

#include <cstdio>
#include <cstring>

#include "core/box.h"
#include "core/device_ops.h"
#include "core/models.h"

// Builds quoted command lines for a terminal program and decides which Telnet/SSH switches to read
// and write through the device's operations table. The line builders first pass their text through
// console_argument_ok, then hand snprintf's result to finish, which turns refusal and overflow
// alike into 1 and an empty line. The switch half works in two steps: console_switches_read fills
// a ConsoleSwitches, and console_switches_write needs that same snapshot to tell what changed.
// Apart from the constant rate table, nothing is kept between calls.
const uint32_t console_baud_rates[CONSOLE_BAUD_COUNT] = {38400, 19200, 9600, 4800, 2400, 1200};

int console_baud_index(uint32_t baud)
{
    for (int i = 0; i < CONSOLE_BAUD_COUNT; i++)
        if (console_baud_rates[i] == baud)
            return i;
    // Must stay the position of 9600 in console_baud_rates; reordering the table changes the
    // fallback rate.
    return 2;
}

int console_argument_ok(const char *text)
{
    if (!text || !text[0] || text[0] == '-')
        return 0;
    // Read as unsigned so that UTF-8 bytes from 0x80 up pass; as negative chars they would compare
    // below the blank and be refused.
    for (const unsigned char *c = (const unsigned char *)text; *c; c++) {
        if (*c <= ' ' || *c == 0x7f || *c == '"' || *c == '\'' || *c == '`')
            return 0;
    }
    return 1;
}

static int finish(int written, char *out, size_t capacity)
{
    // snprintf returns the length it wanted without the NUL, so 259 characters fit a 260-byte
    // buffer and 260 already count as overflow.
    if (written < 0 || (size_t)written >= capacity) {
        if (capacity)
            out[0] = 0;
        return 1;
    }
    return 0;
}

int telnet_command_line(const char *host, char *out, size_t capacity)
{
    if (!console_argument_ok(host))
        return finish(-1, out, capacity);
    return finish(snprintf(out, capacity, "putty -telnet \"%s\"", host), out, capacity);
}

int ssh_command_line(const Box *box, const char *host, char *out, size_t capacity)
{
    if (!console_argument_ok(host))
        return finish(-1, out, capacity);
    const char *program = box && box->use_putty2014 ? "putty2014" : "putty";
    return finish(snprintf(out, capacity, "%s -ssh \"%s\"", program, host), out, capacity);
}

int serial_command_line(const char *port, uint32_t baud, char *out, size_t capacity)
{
    if (!console_argument_ok(port))
        return finish(-1, out, capacity);
    uint32_t rate = console_baud_rates[console_baud_index(baud)];
    return finish(snprintf(out, capacity, "putty -serial \"%s\" -sercfg %u,8,n,1,X", port, (unsigned)rate), out,
                  capacity);
}

void command_program(const char *command_line, char *out, size_t capacity)
{
    if (!capacity)
        return;
    size_t n = 0;
    // The last condition keeps one byte for the NUL, so a longer first word is cut.
    while (command_line && command_line[n] && command_line[n] != ' ' && n + 1 < capacity) {
        out[n] = command_line[n];
        n++;
    }
    out[n] = 0;
}

static const DeviceOps *ops_of(const Box *box) { return box && box->model ? box->model->ops : nullptr; }

int console_switches_available(const Box *box)
{
    const DeviceOps *ops = ops_of(box);
    return ops && (ops->get_telnet_enabled || ops->get_ssh_enabled);
}

void console_switches_read(Box *box, ConsoleSwitches *out)
{
    memset(out, 0, sizeof *out);
    const DeviceOps *ops = ops_of(box);
    if (!ops)
        return;
    if (ops->get_telnet_enabled) {
        out->telnet_available = 1;
        uint8_t on = 0;
        if (ops->get_telnet_enabled(box, &on) != 0)
            on = 0;
        // Only an exact 1 counts as on.
        out->telnet_on = on == 1;
    }
    if (ops->get_ssh_enabled) {
        out->ssh_available = 1;
        uint8_t on = 0;
        if (ops->get_ssh_enabled(box, &on) != 0)
            on = 0;
        out->ssh_on = on == 1;
    }
}

int console_switches_write(Box *box, const ConsoleSwitches *read, int telnet_on, int ssh_on)
{
    const DeviceOps *ops = ops_of(box);
    int sets = 0;
    if (!ops)
        return 0;
    // Both sides are reduced to true or false, so a choice of 5 equals a read 1. A switch without
    // a setter is skipped and not counted.
    if (read->telnet_available && ops->set_telnet_enabled && (telnet_on != 0) != (read->telnet_on != 0)) {
        ops->set_telnet_enabled(box, telnet_on ? 1 : 0);
        sets++;
    }
    if (read->ssh_available && ops->set_ssh_enabled && (ssh_on != 0) != (read->ssh_on != 0)) {
        ops->set_ssh_enabled(box, ssh_on ? 1 : 0);
        sets++;
    }
    return sets;
}
