// The built-in TFTP server's protocol engine: RFC 1350 with the option
// extension of RFC 2347 (blksize RFC 2348, timeout and tsize RFC 2349), one
// transfer at a time, retransmission with back-off from a one-second tick.
// Datagrams come in, packets go out through TftpIo; files are opened through
// TftpIo too, so the engine knows no socket, no window and no file system.
// The Win32 server window (tftp_server_win.cpp) only feeds it datagrams and
// ticks; tests feed it directly.
#pragma once

#include <cstddef>
#include <cstdint>

enum {
    TFTP_RRQ = 1,
    TFTP_WRQ = 2,
    TFTP_DATA = 3,
    TFTP_ACK = 4,
    TFTP_ERROR = 5,
    TFTP_OACK = 6,

    TFTP_PORT = 69,
    TFTP_MAX_BLOCK = 1500,
    TFTP_DATAGRAM_BYTES = 4 + TFTP_MAX_BLOCK,  // the largest datagram taken
    TFTP_DEFAULT_BLOCK = 512,
    TFTP_DEFAULT_TIMEOUT = 5,
    TFTP_MAX_RETRIES = 4,
    TFTP_PATH_BYTES = 260 * 3,   // UTF-8; at most 259 characters are used
    TFTP_PATH_CHARS = 259,
    TFTP_CLIENT_TEXT_BYTES = 1025,
    TFTP_NAME_TEXT_BYTES = 139,
    TFTP_STATUS_TEXT_BYTES = 81,
};

// Files and the network, as the engine sees them. Every function must be set.
struct TftpIo {
    void *context;
    // Sends one packet to the peer: 0 sent (or queued), else the error code.
    int (*send)(void *context, const void *peer, uint32_t peer_length, const uint8_t *data, size_t length);
    // Opens an existing regular file for reading; null when it cannot.
    void *(*open_read)(void *context, const char *path);
    // Creates a new temporary file in the folder of path, which stays
    // untouched until commit; null when it cannot.
    void *(*create_temp)(void *context, const char *path);
    // Reads up to length bytes: the count, 0 at the end, -1 on error.
    long (*read)(void *context, void *file, uint8_t *data, size_t length);
    // Back to the first byte: 0, or 1 on error.
    int (*rewind)(void *context, void *file);
    // Writes: the number of bytes written.
    size_t (*write)(void *context, void *file, const uint8_t *data, size_t length);
    // Closes a file opened by open_read.
    void (*close)(void *context, void *file);
    // Closes a temporary file and puts it in the place of path: 0, or 1.
    int (*commit)(void *context, void *file, const char *path);
    // Closes a temporary file and removes it.
    void (*discard)(void *context, void *file);
    // Starts (on 1) or stops (on 0) the one-second tick: 0, or 1 when it
    // could not be started.
    int (*timer)(void *context, int on);
};

// The one transfer the program expects. Requests from another host, for
// another name or in the other direction get no answer at all, so a host
// on the network can neither read nor replace other files in the folder.
// The expectation is served once: after that transfer has ended, however
// it ended, every request is refused until the next tftp_session_expect, so
// a datagram claiming to be the device cannot fetch or replace the file
// again while the status window is still open.
struct TftpExpect {
    char host[64];      // numeric host of the device; empty = any host
    int opcode;         // TFTP_RRQ (the device fetches), TFTP_WRQ, 0 = any
    char name[TFTP_PATH_BYTES];  // the name the device was sent; empty = any
    int served;         // the transfer has started: nothing more is served
};

struct TftpSession {
    const TftpIo *io;
    TftpExpect expect;
    char separator;                  // '\\' (Windows) or '/'
    int timer_on;
    uint8_t send_buffer[TFTP_DATAGRAM_BYTES];
    size_t send_length;              // 0 = nothing to resend
    uint16_t countdown;              // seconds until the next resend, 0 none
    uint16_t retries;
    uint16_t block;                  // write: last acknowledged; read: being sent
    uint16_t next_block;             // write: expected next; read: last read
    uint16_t last_data_length;
    uint16_t block_size;
    uint16_t timeout;
    int writing;                     // the running transfer is a WRQ
    int last_block_read;             // read: the file's last block is in the buffer
    void *file;
    uint32_t tsize;
    char root[TFTP_PATH_BYTES];      // ends with the separator
    char path[TFTP_PATH_BYTES];
    uint8_t peer[128];
    uint32_t peer_length;            // 0 = no transfer running
    char client_text[TFTP_CLIENT_TEXT_BYTES];
    char file_name_text[TFTP_NAME_TEXT_BYTES];
    char status_text[TFTP_STATUS_TEXT_BYTES];
    // After the last ACK of a write, a repeated last DATA of the same peer
    // is acknowledged again for a while: a lost final ACK then costs the
    // device nothing.
    uint8_t dally_peer[128];
    uint32_t dally_peer_length;
    uint16_t dally_block;
    uint16_t dally_countdown;
    // A failure to show once the engine's state is settled (the adapter
    // shows it after the call that set it returned).
    char report_text[64];
    int report_error;
};

// Fills the session: idle, block size 512, timeout 5, the root folder
// (which must end with the separator; 1 when it does not fit).
int tftp_session_init(TftpSession *session, const TftpIo *io, const char *root, char separator);
// Sets the transfer expected next (see TftpExpect) and lets one transfer
// be served; null texts mean any. A fresh session serves one transfer of
// any name from any host.
void tftp_session_expect(TftpSession *session, const char *host, int opcode, const char *name);
// One datagram from a peer (its socket address bytes, compared byte for
// byte, and its numeric host text). 1 when it was taken (repaint), else 0.
int tftp_datagram(TftpSession *session, const void *peer, uint32_t peer_length, const char *peer_host,
                  const uint8_t *data, size_t length);
// The one-second tick. 1 when the window should repaint.
int tftp_tick(TftpSession *session);
// Ends the running transfer (closing, and for a write discarding, the file).
void tftp_end_transfer(TftpSession *session);
// 1 while a transfer runs.
int tftp_busy(const TftpSession *session);
// Takes the failure to report (text and error code): 1 when there was one.
int tftp_take_report(TftpSession *session, char *text, size_t capacity, int *error);

// root + name with every '/' turned into the separator, in path. 0, or 1
// when the name is refused: too long, absolute, with a drive or stream
// (':'), a ".." component, an empty component, a component that Windows
// would shorten (trailing dot or blank), a device name (CON, NUL, COM1, ...
// with any extension), or a character Windows does not allow in a name.
int tftp_make_path(const char *root, const char *name, char separator, char *path, size_t capacity);

// The options of a request in data (the whole datagram). Sets the session's
// block size, timeout and tsize and writes the OACK body (without opcode) to
// answer: its length, 0 when nothing is answered, -1 when the request must
// be refused (an option that cannot be answered within what was asked).
// file_size is the size for a read, ignored for a write.
int tftp_parse_options(TftpSession *session, const uint8_t *data, size_t length, int write, uint32_t file_size,
                       uint8_t *answer, size_t capacity);
