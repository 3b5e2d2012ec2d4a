// The consoles' Win32 side: the COM port list, dialog 161 "Select Serial
// Console Port", dialog 162 "Telnet/SSH Management", and the start of the
// terminal program found by an explicit path.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct Box;

// Rebuilds the COM port list from the system's device names: ports whose
// name begins "COM" and that open exclusively. Reports its own failures.
void build_com_port_list();
// The list as built (names in the system's order).
int com_port_count();
const char *com_port_name(int index);

// The system's device names query, replaceable by tests: fills at most
// chars WCHARs; 0 success, else the error (ERROR_INSUFFICIENT_BUFFER asks
// for a bigger buffer). And the exclusive open probe: 1 when the port opens.
typedef DWORD (*DosDeviceQuery)(WCHAR *buffer, DWORD chars);
typedef int (*ComProbe)(const WCHAR *name);
void set_com_port_seams(DosDeviceQuery query, ComProbe probe);  // nulls restore the system's
// The buffer size (bytes) the next query starts with; it doubles and stays.
size_t com_query_buffer_bytes();

// Dialog 161 over the stored port name (com_name, com_name_capacity bytes)
// and baud rate; OK stores both and gives 1, Cancel 2.
int serial_console_dialog(HWND owner, char *com_name, size_t com_name_capacity, uint32_t *com_baud);
INT_PTR CALLBACK serial_port_dlg_proc(HWND, UINT, WPARAM, LPARAM);
// Starts the serial console on the stored port and rate. 0, or 1 reported.
int launch_serial_console(const char *com_name, uint32_t com_baud);
// Telnet and SSH consoles to the device configuration's host; the SSH
// program follows box (may be null). 0, or 1 reported.
int start_telnet_console(const char *host);
int start_ssh_console(const Box *box, const char *host);

// Dialog 162 on the open device (never without one: the caller greys the
// command unless console_switches_available). 1 OK, 2 Cancel.
int telnet_ssh_dialog(HWND owner, Box *box);
INT_PTR CALLBACK telnet_ssh_dlg_proc(HWND, UINT, WPARAM, LPARAM);

// Where every console command line goes: finds the terminal program
// (command_program of the line) and starts it. Tests replace it; null
// restores the real one. 0 started, 1 reported.
typedef int (*TerminalStarter)(const char *command_line);
void set_terminal_starter(TerminalStarter starter);
int start_terminal(const char *command_line);
// The full path of a terminal program ("putty" gets ".exe"): the program's
// folder first, then the absolute folders of PATH, never the current
// directory. 0 found, 1 not.
int find_terminal_program(const char *program, WCHAR *path, size_t path_chars);
