/*
 * Gives the engine a set of I/O callbacks that work on one FakeTftp object, so a test can drive a
 * transfer without sockets or a disk and then inspect what happened. The constructor puts the
 * object's own address into io as the context, and each callback that needs state casts it back.
 * Open files are heap FakeFile objects: close, commit and discard free them and lower the matching
 * open counter, so both counters return to zero when nothing leaks. The remaining functions build
 * raw packets to feed in, turn sent packets into short text and generate repeatable file contents.
 */
#include "transfer/tests/tftp_fake_io.h"

#include <string.h>

namespace {

FakeTftp *self(void *c) { return (FakeTftp *)c; }

int fake_send(void *c, const void *peer, uint32_t n, const uint8_t *data, size_t length)
{
    FakeTftp *f = self(c);
    // A failing send returns before anything is recorded, so sent and sent_to hold accepted
    // packets only and stay the same length.
    if (f->send_error)
        return f->send_error;
    f->sent.emplace_back(data, data + length);
    // The peer is n raw bytes with no terminator, hence the explicit length.
    f->sent_to.emplace_back((const char *)peer, n);
    return 0;
}

void *fake_open_read(void *c, const char *path)
{
    FakeTftp *f = self(c);
    auto it = f->files.find(path);
    if (it == f->files.end())
        return nullptr;
    f->open_reads++;
    // The reader gets its own copy of the bytes, so a later commit to the same path does not
    // change a read already in progress.
    return new FakeFile{path, it->second, 0, false};
}

void *fake_create_temp(void *c, const char *path)
{
    FakeTftp *f = self(c);
    // A path with "readonly" anywhere in it makes creation fail, which lets a test choose this
    // case by file name alone.
    if (std::string(path).find("readonly") != std::string::npos)
        return nullptr;
    f->open_temps++;
    return new FakeFile{path, {}, 0, true};
}

long fake_read(void *c, void *file, uint8_t *data, size_t length)
{
    FakeTftp *f = self(c);
    // The count is compared before it is raised, so read_error_at = 0 fails the first read and 2
    // the third. The default of -1 is never reached by counting up from 0.
    if (f->reads++ == f->read_error_at)
        return -1;
    FakeFile *ff = (FakeFile *)file;
    // at never passes the end of bytes, so the subtraction cannot wrap, and a read at the end
    // returns 0.
    size_t n = std::min(length, ff->bytes.size() - ff->at);
    if (n)
        memcpy(data, ff->bytes.data() + ff->at, n);
    ff->at += n;
    return (long)n;
}

int fake_rewind(void *, void *file)
{
    ((FakeFile *)file)->at = 0;
    return 0;
}

size_t fake_write(void *c, void *file, const uint8_t *data, size_t length)
{
    FakeTftp *f = self(c);
    FakeFile *ff = (FakeFile *)file;
    size_t n = std::min(length, f->write_limit);
    // write_limit is a budget shared by all files of this object, not a limit per call. With 10
    // left, two writes of 8 store 8 and then 2, and the short count tells the caller.
    f->write_limit -= n;
    ff->bytes.insert(ff->bytes.end(), data, data + n);
    return n;
}

void fake_close(void *c, void *file)
{
    self(c)->open_reads--;
    delete (FakeFile *)file;
}

int fake_commit(void *c, void *file, const char *path)
{
    FakeTftp *f = self(c);
    FakeFile *ff = (FakeFile *)file;
    // The target appears in files only here, so an unfinished or discarded upload leaves an older
    // entry untouched.
    f->files[path] = ff->bytes;
    f->open_temps--;
    delete ff;
    return 0;
}

void fake_discard(void *c, void *file)
{
    self(c)->open_temps--;
    delete (FakeFile *)file;
}

int fake_timer(void *c, int on)
{
    FakeTftp *f = self(c);
    // Only switching on can fail, and then the timer flag keeps its former value.
    if (on && f->timer_fails)
        return 1;
    f->timer = on;
    return 0;
}

void put16(std::vector<uint8_t> &v, int x)
{
    // High byte first, as TFTP needs: 258 becomes 1, 2. Only the low 16 bits are kept, so 65536 is
    // written as block 0.
    v.push_back((uint8_t)(x >> 8));
    v.push_back((uint8_t)x);
}

}  // namespace

FakeTftp::FakeTftp(const char *root)
{
    // The values are positional and must follow the member order of TftpIo.
    io = {this, fake_send, fake_open_read, fake_create_temp, fake_read, fake_rewind, fake_write,
          fake_close, fake_commit, fake_discard, fake_timer};
    tftp_session_init(&session, &io, root, '/');
}

int FakeTftp::from(const std::vector<uint8_t> &packet, const std::string &peer, const std::string &host)
{
    return tftp_datagram(&session, peer.data(), (uint32_t)peer.size(), host.c_str(), packet.data(), packet.size());
}

void FakeTftp::ticks(int n)
{
    for (int i = 0; i < n; i++)
        tftp_tick(&session);
}

std::vector<uint8_t> request(int opcode, const std::string &name, const std::vector<std::string> &options,
                             const std::string &mode)
{
    std::vector<uint8_t> v;
    put16(v, opcode);
    v.insert(v.end(), name.begin(), name.end());
    v.push_back(0);
    v.insert(v.end(), mode.begin(), mode.end());
    v.push_back(0);
    // The list is flat, name then value, so {"blksize", "8"} is one option. An odd count leaves a
    // name without a value, which tests can use on purpose.
    for (const std::string &o : options) {
        v.insert(v.end(), o.begin(), o.end());
        v.push_back(0);
    }
    return v;
}

std::vector<uint8_t> data_packet(int block, const std::vector<uint8_t> &bytes)
{
    std::vector<uint8_t> v;
    put16(v, 3);
    put16(v, block);
    v.insert(v.end(), bytes.begin(), bytes.end());
    return v;
}

std::vector<uint8_t> ack_packet(int block)
{
    std::vector<uint8_t> v;
    put16(v, 4);
    put16(v, block);
    return v;
}

std::vector<uint8_t> error_packet(int code, const std::string &message)
{
    std::vector<uint8_t> v;
    put16(v, 5);
    put16(v, code);
    v.insert(v.end(), message.begin(), message.end());
    v.push_back(0);
    return v;
}

std::string describe(const std::vector<uint8_t> &p)
{
    if (p.size() < 2)
        return "?";
    int op = (p[0] << 8) | p[1];
    int num = p.size() >= 4 ? ((p[2] << 8) | p[3]) : -1;
    switch (op) {
    case 3:
        return "DATA " + std::to_string(num) + " " + std::to_string(p.size() - 4);
    case 4:
        return "ACK " + std::to_string(num);
    case 5:
        return "ERROR " + std::to_string(num) + " " + std::string((const char *)p.data() + 4, strnlen((const char *)p.data() + 4, p.size() - 4)) +
               (p.back() == 0 && p.size() == 5 + strnlen((const char *)p.data() + 4, p.size() - 4) ? "" : " (bad length)");
    case 6: {
        std::string out = "OACK";
        size_t at = 2;
        // Strings alternate between name and value, which picks the separator: "blksize", "1428"
        // gives " blksize=1428". strnlen stops at the packet's end if the last NUL is absent.
        bool name = true;
        while (at < p.size()) {
            size_t n = strnlen((const char *)p.data() + at, p.size() - at);
            out += (name ? " " : "=") + std::string((const char *)p.data() + at, n);
            name = !name;
            at += n + 1;
        }
        return out;
    }
    default:
        return "op " + std::to_string(op);
    }
}

std::vector<uint8_t> pattern(size_t n, int seed)
{
    std::vector<uint8_t> v(n);
    // A xorshift generator, so the same seed gives the same bytes and a shorter result is a prefix
    // of a longer one. Seed 0 would give only zero bytes, because the state never leaves 0.
    uint32_t x = 2463534242u * (uint32_t)seed;
    for (size_t i = 0; i < n; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v[i] = (uint8_t)x;
    }
    return v;
}
