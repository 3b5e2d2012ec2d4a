// The consoles: the terminal program's command lines for Telnet, SSH and
// serial consoles (with the checks that keep outside texts from becoming
// extra arguments), the serial baud rates, and the decisions of the device's
// Telnet/SSH switches (DeviceOps slots 23-26). Free of windows.h; the
// dialogs and the process start are in console_win.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

struct Box;

enum { CONSOLE_COMMAND_BYTES = 260, CONSOLE_BAUD_COUNT = 6, CONSOLE_DEFAULT_BAUD = 9600 };

// The rates of the serial dialog's radios 1037..1042, in that order.
extern const uint32_t console_baud_rates[CONSOLE_BAUD_COUNT];
// The radio index of a rate; a rate not offered reads as 9600.
int console_baud_index(uint32_t baud);

// 1 when a host or port name can go to the terminal program as one
// argument: not empty, no blanks, control characters or quotes, and no
// leading '-' (which the program would take as an option).
int console_argument_ok(const char *text);

// Command lines, NUL-ended in out (CONSOLE_COMMAND_BYTES). 0, or 1 when the
// text was refused or the line would not fit (out is then empty).
//   Telnet: putty -telnet "HOST"
//   SSH:    putty2014 -ssh "HOST" with an open device whose use_putty2014
//           is set, else putty -ssh "HOST"
//   Serial: putty -serial "PORT" -sercfg BAUD,8,n,1,X
int telnet_command_line(const char *host, char *out, size_t capacity);
int ssh_command_line(const Box *box, const char *host, char *out, size_t capacity);
int serial_command_line(const char *port, uint32_t baud, char *out, size_t capacity);
// The program a command line starts: its first word ("putty", "putty2014").
void command_program(const char *command_line, char *out, size_t capacity);

// --- Telnet/SSH Management -------------------------------------------------------

struct ConsoleSwitches {
    int telnet_available;  // the family reads the Telnet switch
    int ssh_available;
    uint8_t telnet_on;     // as read (a failed read reads as off)
    uint8_t ssh_on;
};
// 1 when the Telnet/SSH Management command can run: an open device whose
// family reads at least one of the switches.
int console_switches_available(const Box *box);
// Reads the switches the family has (failures are reported by the getters).
void console_switches_read(Box *box, ConsoleSwitches *out);
// OK: writes only the switches whose chosen state differs from what was
// read, Telnet first (setters report their own failures). telnet_on and
// ssh_on are the chosen states (1 "On", 0 "Off"). Returns how many SETs
// were asked for.
int console_switches_write(Box *box, const ConsoleSwitches *read, int telnet_on, int ssh_on);
