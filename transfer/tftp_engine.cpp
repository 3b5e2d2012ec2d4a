// The built-in TFTP server's protocol engine (see tftp_engine.h). Every copy
// from a datagram is bounded by the datagram's length and by the target's
// size; nothing here trusts a NUL to be present.
#include "transfer/tftp_engine.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

namespace {

// A repeated last DATA is answered for this many seconds after a write.
const uint16_t DALLY_SECONDS = 10;

// TFTP numbers are sent high byte first: the bytes 0x01 0x02 give 258. The caller makes sure that
// two bytes are there.
uint16_t get16(const uint8_t *p) { return (uint16_t)((p[0] << 8) | p[1]); }

void put16(uint8_t *p, uint16_t v)
{
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)v;
}

// Length of the NUL-ended string at data[at], or -1 when no NUL comes
// before the end of the datagram.
long string_at(const uint8_t *data, size_t length, size_t at)
{
    // Checked first because length - at below is unsigned and would wrap to a huge count.
    if (at >= length)
        return -1;
    const void *nul = memchr(data + at, 0, length - at);
    if (!nul)
        return -1;
    return (long)((const uint8_t *)nul - (data + at));
}

// Copies up to max_chars bytes of src (length n) as printable text.
void copy_text(char *out, size_t capacity, const uint8_t *src, size_t n, size_t max_chars)
{
    if (capacity == 0)
        return;
    if (n > max_chars)
        n = max_chars;
    // Leaves room for the NUL, so out is ended even when the text is cut.
    if (n > capacity - 1)
        n = capacity - 1;
    // Control characters and DEL become '?', so text from the network cannot break the status
    // line. Bytes from 0x80 up pass unchanged.
    for (size_t i = 0; i < n; i++)
        out[i] = (src[i] < 0x20 || src[i] == 0x7f) ? '?' : (char)src[i];
    out[n] = '\0';
}

// The attribute lets the compiler check the arguments against the format.
void set_status(TftpSession *s, const char *format, ...) __attribute__((format(printf, 2, 3)));
void set_status(TftpSession *s, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(s->status_text, sizeof s->status_text, format, args);
    va_end(args);
}

// Holds one report until tftp_take_report fetches it; a later one replaces it.
void set_report(TftpSession *s, const char *text, int error)
{
    snprintf(s->report_text, sizeof s->report_text, "%s", text);
    s->report_error = error;
}

// One timer serves both the running transfer and the wait after a finished write, so it stops only
// when neither has a peer left.
void stop_timer_if_idle(TftpSession *s)
{
    if (s->timer_on && s->peer_length == 0 && s->dally_peer_length == 0) {
        s->io->timer(s->io->context, 0);
        s->timer_on = 0;
    }
}

// A file still held here while writing was not committed, so it is discarded; a file being read is
// just closed. Setting peer_length to 0 makes the session idle. The dally fields are left alone,
// because the wait after a write outlasts the transfer.
void end_transfer(TftpSession *s)
{
    if (s->file) {
        if (s->writing)
            s->io->discard(s->io->context, s->file);
        else
            s->io->close(s->io->context, s->file);
        s->file = nullptr;
    }
    s->peer_length = 0;
    s->send_length = 0;
    s->countdown = 0;
    stop_timer_if_idle(s);
}

// Sends send_buffer[0..send_length); 0, or 1 after ending the transfer and
// keeping the failure for the adapter to show.
int send_buffer(TftpSession *s, const char *failure_text)
{
    int error = s->io->send(s->io->context, s->peer, s->peer_length, s->send_buffer, s->send_length);
    if (error == 0)
        return 0;
    // Callers that ignore the result can see the failure by peer_length, which is 0 after this.
    end_transfer(s);
    set_report(s, failure_text, error);
    return 1;
}

// An ERROR packet to the peer; the transfer ends either way.
void send_error(TftpSession *s, uint16_t code, const char *message)
{
    // Two bytes of opcode, two of code, the text and its NUL make n + 5: "File not found." has 15
    // characters and gives 20 bytes.
    size_t n = strlen(message);
    put16(s->send_buffer, TFTP_ERROR);
    put16(s->send_buffer + 2, code);
    memcpy(s->send_buffer + 4, message, n + 1);
    s->send_length = n + 5;
    // A failed send has already ended the transfer inside send_buffer, so only the good case ends
    // it here.
    if (send_buffer(s, "Socket Error, tftp_send_rsp()") == 0)
        end_transfer(s);
}

// Acknowledges s->block, the last block written, or 0 as the answer to a write request without
// options. The packet stays in send_buffer, where tftp_tick finds it for a resend.
void send_ack(TftpSession *s)
{
    put16(s->send_buffer, TFTP_ACK);
    put16(s->send_buffer + 2, s->block);
    s->send_length = 4;
    send_buffer(s, "Socket Error, tftp_send_data()");
}

void send_data(TftpSession *s)
{
    // A new block is read only when block has moved past next_block. Otherwise send_buffer still
    // holds the packet for this block and goes out again as it is.
    if (s->next_block < s->block) {
        long n = s->io->read(s->io->context, s->file, s->send_buffer + 4, s->block_size);
        if (n < 0) {
            set_status(s, "File read error.");
            send_error(s, 2, "File read error.");
            return;
        }
        s->next_block = s->block;
        // A length below the block size marks the last block, which ack_packet looks for. A file
        // of 1024 bytes at block size 512 goes as 512, 512 and 0.
        s->last_data_length = (uint16_t)n;
        put16(s->send_buffer, TFTP_DATA);
        put16(s->send_buffer + 2, s->block);
        s->send_length = (size_t)n + 4;
        s->countdown = s->timeout;
        s->retries = 0;
    }
    if (send_buffer(s, "Socket Error, tftp_send_data()") == 0)
        set_status(s, "Sending %-6d", s->block);
}

// The accepted options follow the opcode directly, without a block number. The countdown starts
// here so that a lost OACK is sent again.
int send_oack(TftpSession *s, const uint8_t *answer, int answer_length)
{
    put16(s->send_buffer, TFTP_OACK);
    memcpy(s->send_buffer + 2, answer, (size_t)answer_length);
    s->send_length = (size_t)answer_length + 2;
    s->countdown = s->timeout;
    s->retries = 0;
    return send_buffer(s, "Socket Error, tftp_send_rsp()");
}

// An empty expected name accepts any name; case does not matter.
int name_matches(const TftpSession *s, const char *name)
{
    return s->expect.name[0] == '\0' || strcasecmp(s->expect.name, name) == 0;
}

// Everything that can refuse the request comes before the first answer. The data goes into a
// temporary file, which takes the real name only in data_packet, once the last block is in.
void write_request(TftpSession *s, const char *name, const uint8_t *data, size_t length)
{
    if (tftp_make_path(s->root, name, s->separator, s->path, sizeof s->path)) {
        send_error(s, 2, "Access violation.");
        return;
    }
    uint8_t answer[TFTP_MAX_BLOCK];
    int answer_length = tftp_parse_options(s, data, length, 1, 0, answer, sizeof answer);
    if (answer_length < 0) {
        set_status(s, "Option negotiation failed");
        send_error(s, 8, "Option negotiation failed.");
        return;
    }
    // Refuses an announced size that would run past block 65535: at 512 bytes a block, 33553919
    // passes and 33553920 does not. A client that announces nothing leaves tsize at 0, and
    // data_packet then finds the limit while receiving.
    if ((uint64_t)s->tsize / s->block_size >= 65535) {
        set_status(s, "File too large");
        send_error(s, 3, "Disk full or allocation exceeded.");
        return;
    }
    s->file = s->io->create_temp(s->io->context, s->path);
    if (!s->file) {
        set_status(s, "Access violation");
        send_error(s, 2, "Access violation.");
        return;
    }
    s->writing = 1;
    s->countdown = s->timeout;
    s->retries = 0;
    // Block 0 is the number of the first ACK, and the first DATA must carry 1.
    s->block = 0;
    s->next_block = 1;
    if (answer_length > 0)
        send_oack(s, answer, answer_length);
    else
        send_ack(s);
}

void read_request(TftpSession *s, const char *name, const uint8_t *data, size_t length)
{
    if (tftp_make_path(s->root, name, s->separator, s->path, sizeof s->path)) {
        send_error(s, 1, "File not found.");
        return;
    }
    s->file = s->io->open_read(s->io->context, s->path);
    if (!s->file) {
        set_status(s, "File not found.");
        send_error(s, 1, "File not found.");
        return;
    }
    // end_transfer chooses between close and discard by this flag, so it must be right before any
    // error below.
    s->writing = 0;
    uint64_t size = 0;
    uint8_t piece[512];
    // The size is found by reading the file to its end, as tsize must be known before the options
    // are answered. It has to fit the 32 bits of tsize.
    for (;;) {
        long n = s->io->read(s->io->context, s->file, piece, sizeof piece);
        if (n == 0)
            break;
        if (n < 0 || size + (uint64_t)n > 0xffffffffu) {
            set_status(s, "File read error.");
            send_error(s, 2, "File read error.");
            return;
        }
        size += (uint64_t)n;
    }
    // The count above left the file at its end; without this the first DATA would be empty.
    if (s->io->rewind(s->io->context, s->file)) {
        set_status(s, "File read error.");
        send_error(s, 2, "File read error.");
        return;
    }
    s->tsize = (uint32_t)size;
    uint8_t answer[TFTP_MAX_BLOCK];
    int answer_length = tftp_parse_options(s, data, length, 0, s->tsize, answer, sizeof answer);
    if (answer_length < 0) {
        set_status(s, "Option negotiation failed");
        send_error(s, 8, "Option negotiation failed.");
        return;
    }
    // Block numbers do not wrap: a file that needs more than 65535 blocks
    // at this block size is refused before anything is sent.
    if (size / s->block_size >= 65535) {
        set_status(s, "File too large");
        send_error(s, 3, "Disk full or allocation exceeded.");
        return;
    }
    // Below either starting value of block once data is due, so send_data reads the first block.
    s->next_block = 0;
    s->last_data_length = s->block_size;
    if (answer_length > 0) {
        // The client answers the OACK with an ACK of block 0; ack_packet then moves on to block 1.
        s->block = 0;
        send_oack(s, answer, answer_length);
    } else {
        // Without options the first DATA is itself the answer to the request.
        s->block = 1;
        send_data(s);
    }
}

void data_packet(TftpSession *s, const uint8_t *data, size_t length)
{
    if (!s->writing || !s->file)
        return;
    uint16_t block = get16(data + 2);
    // Any number other than the one due gets the ACK of the last block written, also one that is
    // ahead of its turn.
    if (block != s->next_block) {
        // A repeat of a block already written: acknowledge it again, once
        // more, and write nothing.
        send_ack(s);
        return;
    }
    size_t n = length - 4;
    if (n > s->block_size) {
        set_status(s, "Illegal TFTP operation");
        send_error(s, 4, "Illegal TFTP operation.");
        return;
    }
    // An empty last block has nothing to write. A short write counts as a failure.
    if (n > 0 && s->io->write(s->io->context, s->file, data + 4, n) != n) {
        set_status(s, "File write error!");
        send_error(s, 3, "File write error.");
        return;
    }
    s->block = s->next_block;
    s->next_block++;
    s->countdown = s->timeout;
    s->retries = 0;
    // Anything shorter than a full block ends the file, so one whose size is a multiple of the
    // block size ends with an empty DATA.
    if (n < s->block_size) {
        // The last block: the file is complete, so it replaces the old one
        // before the device is told.
        void *file = s->file;
        // The file now belongs to commit. Were it still set, end_transfer would discard it as
        // unfinished.
        s->file = nullptr;
        if (s->io->commit(s->io->context, file, s->path)) {
            set_status(s, "File write error!");
            send_error(s, 3, "File write error.");
            return;
        }
        send_ack(s);
        if (s->peer_length == 0)
            return;  // the send failed and ended the transfer
        set_status(s, "Transfer Complete!");
        // The last ACK may get lost and the client then repeats its last DATA, so peer and block
        // are kept for dally_packet. This must come before end_transfer, which clears peer_length;
        // the dally length set here also keeps the timer running.
        memcpy(s->dally_peer, s->peer, s->peer_length);
        s->dally_peer_length = s->peer_length;
        s->dally_block = s->block;
        s->dally_countdown = DALLY_SECONDS;
        end_transfer(s);
        return;
    }
    // A full block 65535 means more must follow, and block numbers have no room for it. A short
    // one has already finished above.
    if (s->block == 65535) {
        set_status(s, "File too large");
        send_error(s, 3, "Disk full or allocation exceeded.");
        return;
    }
    send_ack(s);
    if (s->peer_length)
        set_status(s, "Receiving %-6d", s->block);
}

void ack_packet(TftpSession *s, const uint8_t *data)
{
    if (s->writing)
        return;
    if (get16(data + 2) != s->block)
        return;  // an old ACK: resending on it would double every packet
    // Block 0 is the ACK of the OACK, not of data, so it cannot end the transfer.
    if (s->block != 0 && s->last_data_length < s->block_size) {
        set_status(s, "Transfer Complete!");
        end_transfer(s);
        return;
    }
    s->block++;
    send_data(s);
}

void error_packet(TftpSession *s, const uint8_t *data, size_t length)
{
    long n = string_at(data, length, 4);
    // Without a NUL the rest of the datagram is taken as the message.
    size_t message_length = n < 0 ? length - 4 : (size_t)n;
    // 60 is the field's width, not a limit: the status line cuts the rest.
    char message[TFTP_STATUS_TEXT_BYTES];
    copy_text(message, sizeof message, data + 4, message_length, sizeof message - 1);
    set_status(s, "Error %-2d: %-60s", get16(data + 2), message);
    // An ERROR is not answered; the transfer just ends, and a file being written is discarded.
    end_transfer(s);
}

int same_peer(const uint8_t *a, uint32_t a_length, const void *b, uint32_t b_length)
{
    // The lengths are compared first, so memcmp stays within both addresses.
    return a_length == b_length && memcmp(a, b, a_length) == 0;
}

// The answer to a repeated last DATA after a write ended.
int dally_packet(TftpSession *s, const void *peer, uint32_t peer_length, const uint8_t *data, size_t length)
{
    if (s->dally_peer_length == 0 || !same_peer(s->dally_peer, s->dally_peer_length, peer, peer_length))
        return 0;
    if (get16(data) != TFTP_DATA || get16(data + 2) != s->dally_block)
        return 0;
    // Built in a packet of its own, since the session is idle and must stay so. If this send
    // fails, the client's next repeat brings another.
    uint8_t ack[4];
    put16(ack, TFTP_ACK);
    put16(ack + 2, s->dally_block);
    s->io->send(s->io->context, s->dally_peer, s->dally_peer_length, ack, sizeof ack);
    return 1;
}

// An ERROR to a request that starts no transfer.
void refuse_directly(TftpSession *s, const void *peer, uint32_t peer_length, uint16_t opcode)
{
    const char *message = opcode == TFTP_RRQ ? "File not found." : "Access violation.";
    // The longer message has 17 characters, so the packet takes at most 22 bytes.
    uint8_t packet[32];
    size_t n = strlen(message);
    put16(packet, TFTP_ERROR);
    put16(packet + 2, opcode == TFTP_RRQ ? 1 : 2);
    memcpy(packet + 4, message, n + 1);
    s->io->send(s->io->context, peer, peer_length, packet, n + 5);
}

int append_option(uint8_t *answer, size_t capacity, size_t *at, const char *name, unsigned long value)
{
    char text[40];
    // The %c with 0 puts the NUL between name and value, and n counts it: "blksize", NUL, "512" is
    // 11, and the closing NUL makes 12 bytes. An option that does not fit is left out whole.
    int n = snprintf(text, sizeof text, "%s%c%lu", name, 0, value);
    if (n < 0 || *at + (size_t)n + 1 > capacity)
        return 1;
    memcpy(answer + *at, text, (size_t)n);
    answer[*at + (size_t)n] = 0;
    *at += (size_t)n + 1;
    return 0;
}

// A decimal option value: 0 and *value, or 1 when it is not one.
int option_number(const char *text, unsigned long *value)
{
    if (!*text)
        return 1;
    unsigned long v = 0;
    for (const char *p = text; *p; p++) {
        // Digits only: a sign, a blank or a hex prefix makes the value bad.
        if (*p < '0' || *p > '9')
            return 1;
        v = v * 10 + (unsigned long)(*p - '0');
        if (v > 0xffffffffu)
            return 1;
    }
    *value = v;
    return 0;
}

int is_device_name(const char *component, size_t n)
{
    // The part before the first dot decides: "con.txt" is the console too.
    size_t base = 0;
    while (base < n && component[base] != '.')
        base++;
    // Blanks before the dot are dropped as well, so "con .txt" is still found to be the console.
    while (base > 0 && component[base - 1] == ' ')
        base--;
    static const char *const plain[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char *d : plain)
        if (strlen(d) == base && strncasecmp(component, d, base) == 0)
            return 1;
    // Exactly one digit may follow: "com1.log" is a device, "com10" has five characters and is
    // not.
    if (base == 4 && (strncasecmp(component, "COM", 3) == 0 || strncasecmp(component, "LPT", 3) == 0) &&
        component[3] >= '0' && component[3] <= '9')
        return 1;
    return 0;
}

}  // namespace

int tftp_session_init(TftpSession *s, const TftpIo *io, const char *root, char separator)
{
    memset(s, 0, sizeof *s);
    // Only the pointer is kept, so io must outlive the session.
    s->io = io;
    s->separator = separator;
    s->block_size = TFTP_DEFAULT_BLOCK;
    s->timeout = TFTP_DEFAULT_TIMEOUT;
    size_t n = strlen(root);
    // The root must end with the separator because tftp_make_path puts the name straight behind
    // it.
    if (n == 0 || n >= sizeof s->root || root[n - 1] != separator)
        return 1;
    memcpy(s->root, root, n + 1);
    return 0;
}

// An empty host or name, or opcode 0, accepts any. Clearing served allows one more request; after
// that one, others are refused until this is called again.
void tftp_session_expect(TftpSession *s, const char *host, int opcode, const char *name)
{
    snprintf(s->expect.host, sizeof s->expect.host, "%s", host ? host : "");
    s->expect.opcode = opcode;
    snprintf(s->expect.name, sizeof s->expect.name, "%s", name ? name : "");
    s->expect.served = 0;
}

int tftp_busy(const TftpSession *s) { return s->peer_length != 0; }

void tftp_end_transfer(TftpSession *s)
{
    end_transfer(s);
    // Unlike end_transfer this also gives up the wait after a write. The timer has to be checked
    // again, since the call above left it running for that wait.
    s->dally_peer_length = 0;
    stop_timer_if_idle(s);
}

int tftp_take_report(TftpSession *s, char *text, size_t capacity, int *error)
{
    if (!s->report_text[0])
        return 0;
    snprintf(text, capacity, "%s", s->report_text);
    *error = s->report_error;
    // Emptied once handed over, so each report is shown a single time.
    s->report_text[0] = '\0';
    s->report_error = 0;
    return 1;
}

int tftp_make_path(const char *root, const char *name, char separator, char *path, size_t capacity)
{
    size_t root_length = strlen(root);
    size_t name_length = strlen(name);
    if (name_length == 0 || root_length + name_length > TFTP_PATH_CHARS || root_length + name_length >= capacity)
        return 1;
    // Refuses absolute names, and with the colon also drive letters and named streams of a file.
    if (name[0] == '/' || name[0] == '\\' || strchr(name, ':'))
        return 1;
    // Component by component, as Windows would read the name.
    size_t start = 0;
    // Runs up to and including the NUL, which closes the last component just as a slash closes the
    // others.
    for (size_t i = 0; i <= name_length; i++) {
        char c = name[i];
        if (c != '\0' && c != '/' && c != '\\') {
            if ((unsigned char)c < 0x20 || strchr("<>\"|?*", c))
                return 1;
            continue;
        }
        size_t n = i - start;
        const char *component = name + start;
        // An empty component comes from a doubled slash or one at the end, as in "a//b" or "a/".
        if (n == 0)
            return 1;
        if (component[n - 1] == '.' || component[n - 1] == ' ')
            return 1;  // also "..": Windows drops trailing dots and blanks
        if (is_device_name(component, n))
            return 1;
        start = i + 1;
    }
    // path is written only after the whole name has passed; both kinds of slash become the
    // separator.
    memcpy(path, root, root_length);
    for (size_t i = 0; i < name_length; i++)
        path[root_length + i] = (name[i] == '/' || name[i] == '\\') ? separator : name[i];
    path[root_length + name_length] = '\0';
    return 0;
}

// Returns the length of the answer, 0 when there is nothing to answer, or -1 when the block size
// asked for cannot be met. Accepted values go into the session as they are read.
int tftp_parse_options(TftpSession *s, const uint8_t *data, size_t length, int write, uint32_t file_size,
                       uint8_t *answer, size_t capacity)
{
    if (capacity > TFTP_MAX_BLOCK)
        capacity = TFTP_MAX_BLOCK;
    size_t at = 2;
    for (int skip = 0; skip < 2; skip++) {  // the name, then the mode (always binary)
        long n = string_at(data, length, at);
        if (n < 0)
            return 0;
        at += (size_t)n + 1;
    }
    size_t out = 0;
    // A repeated option (in any case) is ignored: the first occurrence is
    // the one taken and answered, so the answer never names one twice.
    int seen_blksize = 0, seen_timeout = 0, seen_tsize = 0;
    for (;;) {
        long name_length = string_at(data, length, at);
        if (name_length < 0)
            break;
        const char *name = (const char *)data + at;
        // A name without a complete value ends the list; the options before it stand.
        long value_length = string_at(data, length, at + (size_t)name_length + 1);
        if (value_length < 0)
            break;
        const char *value = (const char *)data + at + name_length + 1;
        // Moves past the pair and its two NULs before judging it, so that continue goes on to the
        // next one: "blksize" and "1024" take 7 + 4 + 2 = 13 bytes.
        at += (size_t)name_length + (size_t)value_length + 2;
        unsigned long v = 0;
        int bad = option_number(value, &v);
        int *seen = strcasecmp(name, "blksize") == 0   ? &seen_blksize
                    : strcasecmp(name, "timeout") == 0 ? &seen_timeout
                    : strcasecmp(name, "tsize") == 0   ? &seen_tsize
                                                       : nullptr;
        // Options not known here are left out of the answer, which tells the client they were not
        // taken.
        if (!seen || *seen)
            continue;
        *seen = 1;
        if (seen == &seen_blksize) {
            // The answer may not exceed what was asked: a block size below 8
            // cannot be answered at all, one above 1500 is answered 1500.
            if (bad || v < 8)
                return -1;
            if (v > TFTP_MAX_BLOCK)
                v = TFTP_MAX_BLOCK;
            s->block_size = (uint16_t)v;
            s->last_data_length = (uint16_t)v;
            if (append_option(answer, capacity, &out, "blksize", v))
                break;
        } else if (seen == &seen_timeout) {
            // A timeout out of range is just not answered and the default stays, while a bad block
            // size refuses the request.
            if (bad || v < 1 || v > 255)
                continue;
            s->timeout = (uint16_t)v;
            if (append_option(answer, capacity, &out, "timeout", v))
                break;
        } else {
            if (bad)
                continue;
            // A writing client announces its size and gets it echoed; a reading one gets the real
            // size of the file, whatever number it sent.
            if (write)
                s->tsize = (uint32_t)v;
            if (append_option(answer, capacity, &out, "tsize", write ? s->tsize : file_size))
                break;
        }
    }
    return (int)out;
}

int tftp_datagram(TftpSession *s, const void *peer, uint32_t peer_length, const char *peer_host,
                  const uint8_t *data, size_t length)
{
    // The handlers read four header bytes without checking again, and peer_length bounds the copy
    // into s->peer below.
    if (length < 4 || length > TFTP_DATAGRAM_BYTES || peer_length == 0 || peer_length > sizeof s->peer)
        return 0;
    uint16_t opcode = get16(data);
    if (s->peer_length == 0) {
        // While idle, the only other packet of interest is a repeat of the last DATA of a finished
        // write.
        if (opcode != TFTP_RRQ && opcode != TFTP_WRQ)
            return dally_packet(s, peer, peer_length, data, length);
        if (s->expect.host[0] && strcasecmp(s->expect.host, peer_host ? peer_host : "") != 0)
            return 0;
        long name_length = string_at(data, length, 2);
        if (name_length < 0)
            return 0;
        char name[TFTP_PATH_BYTES];
        if ((size_t)name_length >= sizeof name)
            name_length = -1;
        else
            memcpy(name, data + 2, (size_t)name_length + 1);
        // Checked before any state changes, so a refused request leaves the session idle and a
        // dally still running.
        if (s->expect.served || (name_length >= 0 && !name_matches(s, name)) ||
            (s->expect.opcode && s->expect.opcode != opcode)) {
            // The device itself asked for something else, or again for what
            // it has had: tell it at once rather than let it wait for a
            // time-out, and start nothing.
            refuse_directly(s, peer, peer_length, opcode);
            return 0;
        }
        // The path comes from what the program expects, not from the
        // datagram, once the two agree.
        if (name_length >= 0 && s->expect.name[0])
            snprintf(name, sizeof name, "%s", s->expect.name);
        // Set before the outcome is known: a request that fails below counts as served too.
        s->expect.served = 1;
        s->dally_peer_length = 0;
        copy_text(s->client_text, sizeof s->client_text, (const uint8_t *)(peer_host ? peer_host : ""),
                  peer_host ? strlen(peer_host) : 0, sizeof s->client_text - 1);
        memcpy(s->peer, peer, peer_length);
        s->peer_length = peer_length;
        // Back to the defaults, so that options of the last transfer do not carry over to a client
        // that asks for none.
        s->block_size = TFTP_DEFAULT_BLOCK;
        s->timeout = TFTP_DEFAULT_TIMEOUT;
        s->countdown = 0;
        s->retries = 0;
        s->tsize = 0;
        s->writing = opcode == TFTP_WRQ;
        copy_text(s->file_name_text, sizeof s->file_name_text, data + 2,
                  name_length < 0 ? strnlen((const char *)data + 2, length - 2) : (size_t)name_length,
                  sizeof s->file_name_text - 1);
        // The timer may still be running from the wait after an earlier write. One that cannot
        // start is reported, but the transfer goes on.
        if (!s->timer_on) {
            if (s->io->timer(s->io->context, 1) == 0)
                s->timer_on = 1;
            else
                set_report(s, "SetTimer error", 0);
        }
        // Refused only here because send_error needs the peer stored above.
        if (name_length < 0) {
            // A name too long to be a path in the folder.
            send_error(s, opcode == TFTP_RRQ ? 1 : 2, opcode == TFTP_RRQ ? "File not found." : "Access violation.");
            return 1;
        }
        if (opcode == TFTP_WRQ)
            write_request(s, name, data, length);
        else
            read_request(s, name, data, length);
        return 1;
    }
    // Packets from any other address are ignored while a transfer runs, so they cannot disturb it.
    if (!same_peer(s->peer, s->peer_length, peer, peer_length))
        return 0;
    switch (opcode) {
    case TFTP_DATA:
        data_packet(s, data, length);
        return 1;
    case TFTP_ACK:
        ack_packet(s, data);
        return 1;
    case TFTP_ERROR:
        error_packet(s, data, length);
        return 1;
    default:
        return 0;  // RRQ and WRQ of the peer, unknown opcodes
    }
}

// Meant to be called once a second. It runs down the wait after a write and the resend countdown,
// and returns 1 when the caller should repaint.
int tftp_tick(TftpSession *s)
{
    int repaint = 0;
    if (s->dally_countdown && --s->dally_countdown == 0) {
        s->dally_peer_length = 0;
        stop_timer_if_idle(s);
    }
    if (s->peer_length == 0 || s->countdown == 0)
        return repaint;
    if (--s->countdown)
        return 1;
    s->retries++;
    if (s->retries >= TFTP_MAX_RETRIES) {
        set_status(s, "Timed-out");
        end_transfer(s);
        return 1;
    }
    // The wait doubles with each resend: a timeout of 3 gives 3, 6, then 12 seconds. It is set
    // before the send because a failing send ends the transfer and must leave the countdown at 0.
    s->countdown = (uint16_t)(s->timeout << s->retries);
    // send_buffer still holds the last packet, be it DATA, ACK or OACK, so it goes out again
    // unchanged.
    send_buffer(s, "Socket Error, tftp_send_rsp()");
    return 1;
}
