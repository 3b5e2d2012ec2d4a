// The built-in TFTP server's thread and its status window "Tarvo TFTP
// Server" (window class tftp_transfer_win): Winsock in, the protocol engine
// (tftp_engine.h) in between, files through Win32.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "transfer/tftp_engine.h"

// The socket notification of the server window.
enum { MSG_TFTP_SOCKET = WM_USER + 1, TFTP_TIMER_ID = 1001 };

// Written by prepare_file_transfer before it starts the thread, read only by
// the thread while its window is being created.
struct TftpServerParams {
    RECT owner_rect;
    wchar_t root_dir[260];             // drive and folder, ending with '\'
    SOCKADDR_STORAGE local_address;    // family AF_INET or AF_INET6
    int address_length;
    // The one transfer served (see TftpExpect): the device's numeric
    // address, TFTP_RRQ or TFTP_WRQ, the name the device was sent.
    char expect_host[64];
    int expect_opcode;
    char expect_name[TFTP_PATH_BYTES];
    uint16_t port;                     // 0: 69; tests use a free port
};

extern TftpServerParams tftp_server_params;
// The port prepare_file_transfer gives the server: 0 is 69; tests set a free one.
extern uint16_t tftp_server_port;

// The thread entry: 0 after its window closed, -1 when a server window
// already exists or the window or its socket could not be set up.
DWORD WINAPI tftp_server_thread(LPVOID params);
// Starts the thread on tftp_server_params and waits until its window serves
// or has failed: 0 serving, 1 failed (the server has reported why).
int start_tftp_server();
// Closes the server window and releases the thread; no server is no error.
// Called by the main window on every MSG_XFER_DONE_* and after a refused start.
void release_tftp_server();
// The server window, or null.
extern HWND tftp_server_window;

// Registers tftp_transfer_win (and is called by register_transfer_classes).
void register_tftp_class(HINSTANCE instance);
// "%s (%s)" with the text and the description of the error code.
void show_winsock_error_code(HWND owner, const char *text, int code);
// The same with WSAGetLastError().
void show_winsock_error(HWND owner, const char *text);
