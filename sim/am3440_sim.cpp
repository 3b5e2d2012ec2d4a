// am3440_sim.cpp - the AM3440-A to -D in tarvo-sim: the card catalogue, the
// card table of every slot, controllers and power supplies, store and
// retrieve with a busy time, system and card resets, the file-transfer
// group with its state sequence, and the Telnet/SSH switches. The DS0 maps
// are in am3440_sim_map.cpp.
#include "sim/am3440_sim.h"

#include <stdio.h>
#include <stdlib.h>
#include <strings.h>

#include <memory>
#include <thread>
#include <vector>

#include "sim/sim_tftp_client.h"

namespace {

// The device's card catalogue: the codes it reports, how its DS0 endpoints
// are addressed, and its card-reset object.
const Am3440SimCardType card_types[] = {
    // code name          ports     ts       shape                   reset: branch table col extra value
    {0, "IB", 0, 0, 1, 1, AM3440_SHAPE_TIMESLOTS, 0, 0, 0, 0, 0},
    {1, "empty", 0, 0, 0, 0, AM3440_SHAPE_NONE, 0, 0, 0, 0, 0},
    {2, "mE1", 0, 0, 1, 31, AM3440_SHAPE_TIMESLOTS, 2, 20, 5, 0, 1},
    {3, "mT1", 0, 0, 1, 24, AM3440_SHAPE_TIMESLOTS, 3, 17, 5, 0, 1},
    {4, "V.35", 0, 0, 1, 32, AM3440_SHAPE_TIMESLOTS, 0, 0, 0, 0, 0},
    {5, "X.50", 1, 8, 1, 1, AM3440_SHAPE_PORTS, 6, 7, 2, 0, 1},
    {8, "E&M", 1, 8, 1, 1, AM3440_SHAPE_PORTS, 12, 4, 3, 0, 1},
    {10, "RTR", 0, 0, 1, 32, AM3440_SHAPE_TIMESLOTS, 0, 0, 0, 0, 0},
    {11, "FXS", 1, 12, 1, 1, AM3440_SHAPE_PORTS, 13, 6, 3, 0, 1},
    {12, "FXO", 1, 12, 1, 1, AM3440_SHAPE_PORTS, 16, 6, 3, 0, 1},
    {16, "Magneto", 1, 12, 1, 1, AM3440_SHAPE_PORTS, 0, 0, 0, 0, 0},
    {21, "Q-E1", 1, 4, 0, 31, AM3440_SHAPE_PORT_TS, 21, 20, 5, 1, 1},
    {22, "Q-T1", 1, 4, 1, 24, AM3440_SHAPE_PORT_TS, 22, 17, 5, 1, 1},
    {25, "V.35-A", 1, 6, 1, 32, AM3440_SHAPE_PORT_TS, 5, 6, 3, 0, 1},
    {26, "X.21-A", 1, 6, 1, 32, AM3440_SHAPE_PORT_TS, 5, 6, 3, 0, 1},
    {27, "V.36-A", 1, 6, 1, 32, AM3440_SHAPE_PORT_TS, 5, 6, 3, 0, 1},
    {28, "G.703", 1, 8, 1, 1, AM3440_SHAPE_PORTS, 0, 0, 0, 0, 0},
    {29, "mQ-E1", 1, 4, 0, 31, AM3440_SHAPE_PORT_TS, 24, 20, 5, 1, 1},
    {31, "GSHDSL-2", 1, 3, 1, 32, AM3440_SHAPE_PORT_TS, 26, 13, 5, 0, 1},
    {32, "GSHDSL-4", 1, 4, 1, 32, AM3440_SHAPE_PORT_TS, 27, 13, 5, 0, 1},
    {34, "Dry-Contact", 0, 0, 1, 16, AM3440_SHAPE_TIMESLOTS, 0, 0, 0, 0, 0},
    {35, "FOM", 1, 4, 0, 31, AM3440_SHAPE_PORT_TS, 0, 0, 0, 0, 0},
    {36, "RTR-A", 1, 2, 1, 32, AM3440_SHAPE_PORT_TS, 30, 2, 4, 0, 1},
    {37, "EIA530-A", 1, 6, 1, 32, AM3440_SHAPE_PORT_TS, 5, 6, 3, 0, 1},
    {38, "LS-Optical", 1, 4, 1, 12, AM3440_SHAPE_PORT_TS, 0, 0, 0, 0, 0},
    {40, "8RT-B", 1, 4, 1, 32, AM3440_SHAPE_PORT_TS, 33, 2, 4, 0, 1},
    {42, "RS232-8", 1, 8, 1, 1, AM3440_SHAPE_PORTS, 6, 7, 2, 0, 1},
    {43, "qFXO", 1, 4, 1, 1, AM3440_SHAPE_PORTS, 16, 6, 3, 0, 1},
    {44, "qFXS", 1, 4, 1, 1, AM3440_SHAPE_PORTS, 13, 6, 3, 0, 1},
    {45, "q2wE&M", 1, 4, 1, 1, AM3440_SHAPE_PORTS, 12, 4, 3, 0, 1},
    {46, "q4wE&M", 1, 4, 1, 1, AM3440_SHAPE_PORTS, 12, 4, 3, 0, 1},
    {47, "Conference", 1, 2, 1, 15, AM3440_SHAPE_PORT_TS, 0, 0, 0, 0, 0},
    {48, "Tri-E1", 1, 3, 0, 31, AM3440_SHAPE_PORT_TS, 39, 20, 5, 1, 1},
    {50, "sDTE", 0, 0, 1, 32, AM3440_SHAPE_TIMESLOTS, 0, 0, 0, 0, 0},
    {51, "TDMoE", 1, 4, 0, 31, AM3440_SHAPE_PORT_TS, 51, 10, 4, 0, 1},
    {52, "8DBRA", 1, 4, 1, 32, AM3440_SHAPE_PORT_TS, 52, 6, 2, 0, 1},
    {56, "ECA", 101, 104, 1, 32, AM3440_SHAPE_PORT_TS, 56, 4, 2, 0, 2},
    {58, "ABRA", 121, 128, 1, 16, AM3440_SHAPE_PORT_TS, 58, 3, 2, 0, 2},
    {61, "6UDTEA", 1, 6, 1, 1, AM3440_SHAPE_PORTS, 61, 7, 2, 0, 2},
};

// The one instance for the whole module; am3440_sim() hands it out by reference, so the builders
// in other files work on the same cards and maps.
Am3440SimState state;

// Builds a full OID from the device's prefix and a tail, so p({1, 9, 1, 2, 3}) is the prefix
// followed by 1.9.1.2.3. Scalars need their closing 0 written out in the tail.
SimOid p(std::initializer_list<oid> tail) { return sim_oid_cat(sim_p(), tail); }

// The slot count bounds which profile slots are accepted. A model id that is not listed gets 9
// slots rather than an error.
int slot_count_of(long model_id)
{
    switch (model_id) {
    case 3448: return 16;
    case 3442: return 7;
    default: return 9;  // 3443, 3444
    }
}

// --- Card table and card resets --------------------------------------------------

const long CARD_EMPTY = 1, CARD_INITIALIZING = 2, CARD_WORKING = 3;
// Indexed by slot and in the clock of sim_now_ms(). Zero, the starting value, lies in the past, so
// a card is ready at once until a reset moves its entry forward.
long card_ready_ms[AM3440_SIM_SLOTS];  // card state reads initializing until then

// The stored state stays at working through a restart; this read only masks it until the ready
// time passes, so nothing has to run later to set it back. The slot number travels inside the
// context pointer itself.
int card_state_read(void *ctx, const SimOid &, SimValue *v)
{
    int slot = (int)(long)ctx;
    // Only a working card is masked. An empty slot, or a card given another state by the profile,
    // keeps reading its stored value during a reset.
    if (v->integer == CARD_WORKING && sim_now_ms() < card_ready_ms[slot])
        v->integer = CARD_INITIALIZING;
    return SIM_OK;
}
// The three members are the read, check and after callbacks, with nullptr where the object needs
// none. A check returns 0 to accept the value or an SNMP error code to refuse it.
const SimObjectHooks card_state_hooks = {card_state_read, nullptr, nullptr};

// The accepted value depends on the card type: 1 for a Q-E1 but 2 for an ECA. The object is
// created only for types with a reset branch, so state.cards[slot] is set before this can run.
int card_reset_check(void *ctx, const SimOid &, const SimValue &v)
{
    int slot = (int)(long)ctx;
    return v.integer == state.cards[slot]->reset_value ? 0 : SNMP_ERR_WRONGVALUE;
}
void card_reset_after(void *ctx, const SimOid &, const SimValue &)
{
    int slot = (int)(long)ctx;
    // The card reads as initializing for card_reset_ms from now, 1500 ms by default. A second
    // reset in that time starts the period again.
    card_ready_ms[slot] = (long)(sim_now_ms() + sim_profile_param_int("card_reset_ms", 1500));
}
const SimObjectHooks card_reset_hooks = {nullptr, card_reset_check, card_reset_after};

// Works in two passes: the first validates the profile and fills state.cards, the second creates
// the objects slot by slot, including those of slots the profile leaves empty. It returns nonzero
// after a profile error, before any object exists.
int build_cards(const SimProfile &profile)
{
    state.slot_count = slot_count_of(profile.model_id);
    for (int s = 1; s <= state.slot_count; s++)
        state.cards[s] = am3440_sim_card_type(1);
    // The IB entry sits at index 17, above the largest slot count of 16, so it never collides with
    // a real slot. The range check below also keeps a profile card from taking it.
    state.cards[AM3440_SIM_IB_SLOT] = am3440_sim_card_type(0);
    std::vector<const SimCard *> by_slot(AM3440_SIM_SLOTS, nullptr);
    for (const SimCard &c : profile.cards) {
        if (c.slot < 1 || c.slot > state.slot_count)
            return sim_profile_error(c.line, "slot %d outside 1..%d", c.slot, state.slot_count);
        const Am3440SimCardType *type = am3440_sim_card_word(c.type);
        if (!type)
            return sim_profile_error(c.line, "unknown AM3440 card \"%s\"", c.type.c_str());
        // If the profile names a slot twice, the later card replaces the earlier one, here and in
        // by_slot together, so type and attributes come from the same entry.
        state.cards[c.slot] = type;
        by_slot[c.slot] = &c;
    }
    for (int s = 1; s <= state.slot_count; s++) {
        const Am3440SimCardType *type = state.cards[s];
        const SimCard *c = by_slot[s];
        // An empty slot reports 99 as its registered type, not its catalogue code 1.
        long registered = type->code == 1 ? 99 : type->code;
        std::string info = type->code == 1 ? "" : std::string(type->name) + " card, firmware V1.00";
        long card_state = type->code == 1 ? CARD_EMPTY : CARD_WORKING;
        if (c) {
            const char *word = sim_card_attr(*c, "registered", nullptr);
            if (word) {
                const Am3440SimCardType *r = am3440_sim_card_word(word);
                // A word the catalogue does not know is read as a plain number, so registered=99
                // gives 99 on an occupied slot. A word that is neither a known card nor a number
                // gives 0.
                registered = r ? r->code : strtol(word, nullptr, 10);
            }
            info = sim_card_attr(*c, "info", info.c_str());
            card_state = sim_card_attr_int(*c, "state", card_state);
        }
        // The type may be any number (tests of values beyond a byte).
        long type_value = c ? sim_card_attr_int(*c, "code", type->code) : type->code;
        // The code attribute changes only this reported number. The reset object and the per-type
        // objects below still follow the catalogue type, so a Q-E1 with code=300 reports 300 and
        // behaves as a Q-E1.
        sim_put_int(p({1, 9, 1, 2, (oid)s}), type_value, SIM_READ_ONLY);
        sim_put_int(p({1, 9, 1, 7, (oid)s}), registered, SIM_READ_ONLY);
        sim_put_str(p({1, 9, 1, 3, (oid)s}), info, SIM_READ_ONLY);
        sim_put_int(p({1, 9, 1, 9, (oid)s}), card_state, SIM_READ_ONLY);
        sim_hook(p({1, 9, 1, 9, (oid)s}), &card_state_hooks, (void *)(long)s);
        if (type->reset_branch) {
            // The slot is the row index, followed by a 1 for types with reset_extra. In slot 3, an
            // mT1 gets 3.17.1.5.3 and a Q-E1 gets 21.20.1.5.3.1 below the prefix.
            SimOid o = p({(oid)type->reset_branch, (oid)type->reset_table, 1, (oid)type->reset_column, (oid)s});
            if (type->reset_extra)
                o.push_back(1);
            sim_put_int(o, 0, SIM_READ_WRITE);
            sim_hook(o, &card_reset_hooks, (void *)(long)s);
        }
        if (type->code == 38)  // LS-Optical port count, by slot
            sim_put_int(p({31, 6, 1, 4, (oid)s}), c ? sim_card_attr_int(*c, "ports", 4) : 4, SIM_READ_ONLY);
        if (type->code == 50)  // sDTE interface: 1 V.35 .. 5 RS449
            sim_put_int(p({50, 1, 1, 6, (oid)s}), c ? sim_card_attr_int(*c, "interface", 1) : 1, SIM_READ_ONLY);
    }
    return 0;
}

// --- Store and retrieve -------------------------------------------------------------

int store_read(void *, const SimOid &, SimValue *v)
{
    // While busy the object reads 11 for a store and 12 for a retrieve; afterwards it shows the
    // stored value again.
    if (am3440_sim_busy())
        v->integer = 10 + state.busy_request;
    return SIM_OK;
}
int store_check(void *, const SimOid &, const SimValue &v)
{
    if (v.integer != 1 && v.integer != 2)
        return SNMP_ERR_WRONGVALUE;
    // A second command during the busy time is refused, so the running request and its end time
    // are not overwritten.
    return am3440_sim_busy() ? SNMP_ERR_RESOURCEUNAVAILABLE : 0;
}
void store_after(void *, const SimOid &, const SimValue &v)
{
    state.busy_request = (int)v.integer;
    state.busy_until_ms = sim_now_ms() + sim_profile_param_int("store_busy_ms", 700);
    // The maps change hands at once; the busy time only keeps the device
    // from taking other map commands.
    for (int m = 1; m <= AM3440_SIM_MAPS; m++) {
        // Store copies the working maps to the backup; retrieve replaces each working map whole,
        // so cross-connects made since the last store are lost. Index 0 of both arrays is unused,
        // as maps are numbered from 1.
        if (v.integer == 1)
            state.backup[m] = state.maps[m];
        else
            state.maps[m] = state.backup[m];
    }
}
const SimObjectHooks store_hooks = {store_read, store_check, store_after};

// --- System reset ------------------------------------------------------------------

int reset_check(void *, const SimOid &, const SimValue &v)
{
    return v.integer == 1 || v.integer == 2 || v.integer == 4 || v.integer == 6 ? 0 : SNMP_ERR_WRONGVALUE;
}
void reset_after(void *, const SimOid &, const SimValue &v)
{
    if (v.integer == 2)
        return;  // the standby controller restarts; the working one keeps answering
    long silence = sim_profile_param_int("reset_silence_ms", 3000);
    sim_go_silent((unsigned)silence);
    // Cards become ready only after the silence has ended, so a manager can still see them
    // initializing. With the defaults that is 3000 + 1500 = 4500 ms from now, of which the last
    // 1500 ms can be observed.
    long ready = (long)sim_now_ms() + silence + sim_profile_param_int("card_reset_ms", 1500);
    // This covers the whole array and not just the model's slots; the extra entries do no harm,
    // because only existing slots have a state object that reads them.
    for (int s = 1; s < AM3440_SIM_SLOTS; s++)
        card_ready_ms[s] = ready;
    if (v.integer == 6) {  // a cold start loses what was not stored
        for (int m = 1; m <= AM3440_SIM_MAPS; m++)
            state.maps[m] = state.backup[m];
    }
}
const SimObjectHooks reset_hooks = {nullptr, reset_check, reset_after};

// --- File transfer -------------------------------------------------------------------
//
// A start with a server address or a file name makes the device move the
// file with its own TFTP client (sim_tftp_client.cpp) on a thread of its
// own; the state and percent objects follow that transfer. With the param
// tftp=0 nothing moves and the state runs through a fixed timed sequence.

long long transfer_start_ms = -1;
// Null unless a real transfer was started. The worker thread holds its own reference, so dropping
// this one does not free a job still in use.
std::shared_ptr<SimTftpJob> transfer_job;
// The file type taken when the transfer starts. Writing the file-type object later therefore does
// not change how a running transfer is judged.
int transfer_code = 0;

// The file-type codes of what the device sends (TFTP WRQ): current
// configuration, RTB startup and working configurations, FAE information.
bool device_sends(long code) { return code == 23 || code == 26 || code == 27 || code == 25; }
// Codes whose fetched file is an image for the flash (not a configuration).
bool is_image(long code) { return code != 13 && code != 16; }

// The device's final state for a finished real transfer.
long real_final_state(const SimTftpJob &job)
{
    int r = job.result;
    if (r == 0) {
        if (!job.write && is_image(transfer_code) && job.received.empty())
            return 25;  // checksum-error: an empty image is no image
        // The param transfer_result replaces only a success; real failures keep their own state.
        // Its default of 1 means no override, which leaves the code 11 case below in force.
        long forced = sim_profile_param_int("transfer_result", 1);
        if (forced != 1)
            return forced;
        return transfer_code == 11 ? 101 : 1;  // new mainboard firmware needs a cold reset
    }
    switch (r) {
    case -1:
        return 40;  // timed-out
    case -3:
        return 39;  // aborted-by-client-request
    case 2:
        return 31;  // ERROR 1 file-not-found
    case 3:
        return 32;  // ERROR 2 access-violation
    case 4:
        return 33;  // ERROR 3 disk-full-or-allocation-exceeded
    case 5:
        return 34;  // ERROR 4 illegal-TFTP-operation
    case 6:
        return 35;  // ERROR 5 unknown-transfer-ID
    case 7:
        return 36;  // ERROR 6 file-already-exists
    case 8:
        return 37;  // ERROR 7 no-such-user
    default:
        return 24;  // unknow-TFTP-server-error
    }
}

// What a fetched file becomes: written to the param tftp_store (a path),
// through a temporary file, so a test can compare it.
void store_received(const SimTftpJob &job)
{
    const char *store = sim_profile_param("tftp_store", "");
    if (!*store)
        return;
    std::string temp = std::string(store) + ".part";
    FILE *f = fopen(temp.c_str(), "wb");
    if (!f)
        return;
    bool ok = fwrite(job.received.data(), 1, job.received.size(), f) == job.received.size();
    // fclose() comes first in the expression so that the file is closed even after a short write.
    // Its result counts too, since buffered data may fail to reach the disk only at that point.
    ok = fclose(f) == 0 && ok;
    // The rename comes last, so a test waiting for the file finds it complete. After a failed
    // write the temporary file is removed and an earlier stored file stays as it was.
    if (ok)
        rename(temp.c_str(), store);
    else
        remove(temp.c_str());
}

// What the device sends: the file of the param tftp_send_file, or a text
// naming the device followed by tftp_send_bytes generated bytes.
std::string bytes_to_send()
{
    const char *path = sim_profile_param("tftp_send_file", "");
    std::string out;
    if (*path) {
        FILE *f = fopen(path, "rb");
        if (f) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
                out.append(buffer, n);
            fclose(f);
        }
        // A named file that cannot be opened gives empty content; it does not fall back to the
        // generated text.
        return out;
    }
    out = "AM3440 configuration of " + sim_profile().sys_name + "\n";
    long n = sim_profile_param_int("tftp_send_bytes", 3000);
    // A fixed seed makes the generated letters the same on each run, so a test can compare what it
    // received. The seed must not be zero, because the shifts and XORs would then yield zero
    // forever.
    uint32_t x = 2463534242u;
    for (long i = 0; i < n; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out.push_back((char)('a' + x % 26));
    }
    return out;
}

int transfer_state_read(void *, const SimOid &o, SimValue *v)
{
    bool percent = o.back() == 0 && o[o.size() - 2] == 6;
    // A real job takes precedence over the timed sequence, although transfer_start_ms is set for
    // both.
    if (transfer_job) {
        SimTftpJob &job = *transfer_job;
        if (!job.complete) {
            v->integer = percent ? job.percent.load() : 2;  // transmitting-data
            return SIM_OK;
        }
        // After a failure the percent stays where the transfer stopped, while a success shows 100
        // whatever the last progress value was.
        v->integer = percent ? (job.result == 0 ? 100 : job.percent.load()) : real_final_state(job);
        return SIM_OK;
    }
    // With no job and no start time the stored values stand, which are the zeros of an idle group.
    if (transfer_start_ms < 0)
        return SIM_OK;
    long long t = sim_now_ms() - transfer_start_ms;
    long total = sim_profile_param_int("transfer_ms", 1000);
    // The first three quarters count as sending, the rest as writing to flash. With transfer_ms at
    // 1000, sending lasts 750 ms, so at 300 ms the percent is 300 * 100 / 750 = 40. A total too
    // small to give a sending time is caught by the earlier branches, so the division never sees
    // zero.
    long sending = total * 3 / 4;
    if (t >= total)
        v->integer = percent ? 100 : sim_profile_param_int("transfer_result", 1);
    else if (t >= sending)
        v->integer = percent ? 100 : 4;  // writing-to-flash
    else
        v->integer = percent ? (long)(t * 100 / sending) : 2;  // transmitting-data
    return SIM_OK;
}
const SimObjectHooks transfer_state_hooks = {transfer_state_read, nullptr, nullptr};

bool has_column(const std::vector<SimVarbind> &pdu, oid column)
{
    for (const SimVarbind &vb : pdu)
        if (vb.oid == p({1, 12, column, 0}))
            return true;
    return false;
}

// Asks the worker to stop and lets go of the job without waiting for it. The thread ends in its
// own time, and its result is no longer visible through the state objects.
void stop_transfer_job()
{
    if (transfer_job)
        transfer_job->cancel = 1;
    transfer_job.reset();
}

// Takes server, name and file type from the stored objects rather than from the request, so a
// column the request left out keeps its earlier value. The worker gets all of its transfer
// settings in the job.
void start_real_transfer()
{
    SimValue address, name;
    sim_get(p({1, 12, 1, 0}), &address);
    sim_get(p({1, 12, 2, 0}), &name);
    transfer_code = (int)sim_get_int(p({1, 12, 3, 0}), 0);
    auto job = std::make_shared<SimTftpJob>();
    // Only a four-byte address is turned into text; with any other length the job's server field
    // is left untouched.
    if (address.octets.size() == 4) {
        char text[32];
        snprintf(text, sizeof text, "%u.%u.%u.%u", (uint8_t)address.octets[0], (uint8_t)address.octets[1],
                 (uint8_t)address.octets[2], (uint8_t)address.octets[3]);
        job->server = text;
    }
    job->port = (int)sim_profile_param_int("tftp_port", 69);
    job->name = name.octets;
    job->write = device_sends(transfer_code);
    if (job->write)
        job->bytes = bytes_to_send();
    // The options are searched as substrings, so their order and separator do not matter:
    // "tsize,blksize=1024,timeout=3" sets all three. Both "blksize=" and "timeout=" are 8
    // characters long, hence the + 8, and atoi() stops at the first character after the number.
    std::string options = sim_profile_param("tftp_options", "tsize");
    job->no_options = options == "none";
    if (options.find("tsize") != std::string::npos)
        job->tsize = 1;
    size_t at = options.find("blksize=");
    if (at != std::string::npos)
        job->blksize = atoi(options.c_str() + at + 8);
    at = options.find("timeout=");
    if (at != std::string::npos)
        job->timeout = atoi(options.c_str() + at + 8);
    job->fault = sim_profile_param("tftp_fault", "");
    job->wait_ms = (int)sim_profile_param_int("tftp_wait_ms", 1000);
    job->tries = (int)sim_profile_param_int("tftp_tries", 6);
    transfer_job = job;
    // The lambda copies the shared pointer, so the job outlives a cancel or a new start even
    // though the thread is detached.
    std::thread([job]() {
        sim_tftp_run(job.get());
        if (!job->write && job->result == 0)
            store_received(*job);
        // Set last, after the file is stored: a manager that reads a final state can then rely on
        // the store step being over.
        job->complete = 1;
    }).detach();
}

// Looks at the whole request, because what a start means depends on which other columns came with
// it. A request that does not write 2 to the command object changes nothing here.
void transfer_set_done(void *, const std::vector<SimVarbind> &pdu)
{
    bool start = false;
    for (const SimVarbind &vb : pdu)
        if (vb.oid == p({1, 12, 5, 0}) && vb.value.integer == 2)
            start = true;
    if (!start)
        return;
    if (has_column(pdu, 1) || has_column(pdu, 2)) {
        // The old job must be dropped even when tftp=0, or the state read would keep following it
        // instead of the timed sequence.
        stop_transfer_job();
        transfer_start_ms = sim_now_ms();
        if (sim_profile_param_int("tftp", 1))
            start_real_transfer();
        return;
    }
    // A start without server or file name is how the program prepares a
    // transfer: the group returns to N/A, nothing is fetched.
    stop_transfer_job();
    transfer_start_ms = -1;
    // These stored zeros become visible because the job and the start time were cleared above;
    // otherwise the read hook would compute over them.
    sim_set_value(p({1, 12, 7, 0}), sim_int(0));
    sim_set_value(p({1, 12, 6, 0}), sim_int(0));
}

int command_check(void *, const SimOid &, const SimValue &v)
{
    // Both values are accepted, but only 2 starts anything, and that happens in
    // transfer_set_done() once the whole request is known.
    return v.integer == 1 || v.integer == 2 ? 0 : SNMP_ERR_WRONGVALUE;
}
const SimObjectHooks transfer_command_hooks = {nullptr, command_check, nullptr};

int switch_check(void *, const SimOid &, const SimValue &v)
{
    return v.integer == 1 || v.integer == 2 ? 0 : SNMP_ERR_WRONGVALUE;
}
const SimObjectHooks switch_hooks = {nullptr, switch_check, nullptr};

// --- The family ------------------------------------------------------------------------

int am3440_sim_build(const SimProfile &profile)
{
    // Assigning a fresh state clears cards, maps and busy time in place, so references from
    // am3440_sim() stay valid across a rebuild.
    state = Am3440SimState();
    transfer_start_ms = -1;
    stop_transfer_job();
    state.strict_254 = (int)sim_profile_param_int("strict_254", 0);
    // The cards come first, so state.cards is filled by the time the card-object and map builders
    // run at the end.
    if (build_cards(profile))
        return 1;

    long controller2 = sim_profile_param_int("controller2", 2);
    sim_put_int(p({1, 4, 1, 0}), sim_profile_param_int("controller1", 1), SIM_READ_ONLY);
    sim_put_int(p({1, 4, 11, 0}), controller2, SIM_READ_ONLY);
    sim_put_str(p({1, 4, 3, 0}), profile.firmware, SIM_READ_ONLY);
    sim_put_int(p({1, 10, 3, 0}), sim_profile_param_int("psu1", 5), SIM_READ_ONLY);
    sim_put_int(p({1, 10, 4, 0}), sim_profile_param_int("psu2", 2), SIM_READ_ONLY);
    sim_put_int(p({1, 8, 7, 0}), sim_profile_param_int("map_mode", 1), SIM_READ_ONLY);

    sim_put_int(p({1, 3, 1, 0}), 1, SIM_READ_WRITE);
    sim_hook(p({1, 3, 1, 0}), &store_hooks, nullptr);
    sim_put_int(p({1, 3, 5, 0}), 0, SIM_READ_WRITE);
    sim_hook(p({1, 3, 5, 0}), &reset_hooks, nullptr);

    // Follows the second controller: the default controller2 of 2 gives 2 here, and controller2=0
    // gives 1.
    sim_put_int(p({1, 7, 1, 0}), controller2 ? 2 : 1, SIM_READ_ONLY);
    sim_put_int(p({1, 7, 3, 0}), sim_profile_param_int("sync", 2), SIM_READ_ONLY);
    sim_put_int(p({1, 7, 4, 0}), sim_profile_param_int("working_controller", 1), SIM_READ_ONLY);

    for (oid c : {4, 5}) {
        sim_put_int(p({1, 23, c, 0}), c == 4 ? 2 : 1, SIM_READ_WRITE);
        sim_hook(p({1, 23, c, 0}), &switch_hooks, nullptr);
    }

    sim_put(p({1, 12, 1, 0}), sim_ip(0, 0, 0, 0), SIM_READ_WRITE);
    sim_put_str(p({1, 12, 2, 0}), "", SIM_READ_WRITE);
    sim_put_int(p({1, 12, 3, 0}), 0, SIM_READ_WRITE);
    sim_put_int(p({1, 12, 4, 0}), 32, SIM_READ_WRITE);
    sim_put_int(p({1, 12, 5, 0}), 1, SIM_READ_WRITE);
    sim_hook(p({1, 12, 5, 0}), &transfer_command_hooks, nullptr);
    sim_put_int(p({1, 12, 6, 0}), 0, SIM_READ_ONLY);
    sim_put_int(p({1, 12, 7, 0}), 0, SIM_READ_ONLY);
    sim_hook(p({1, 12, 6, 0}), &transfer_state_hooks, nullptr);
    sim_hook(p({1, 12, 7, 0}), &transfer_state_hooks, nullptr);
    // A per-object hook sees just its own value, so the decision to start is made in this
    // callback, which receives the full list of varbinds.
    sim_on_set_done(transfer_set_done, nullptr);

    if (am3440_sim_build_card_objects(profile))
        return 1;
    return am3440_sim_build_maps(profile);
}

const SimFamily am3440_family = {"am3440", am3440_sim_build};
SIM_FAMILY(am3440_family);

}  // namespace

Am3440SimState &am3440_sim() { return state; }

// busy_request keeps its last value after the period ends, so the clock alone decides from then
// on. The zero test covers the time before the first store or retrieve.
int am3440_sim_busy() { return state.busy_request && sim_now_ms() < state.busy_until_ms; }

// The codes have gaps, so they cannot serve as an index and the table is searched. The result
// points into the static catalogue and must not be freed; an unknown code gives nullptr.
const Am3440SimCardType *am3440_sim_card_type(int code)
{
    for (const Am3440SimCardType &t : card_types)
        if (t.code == code)
            return &t;
    return nullptr;
}

const Am3440SimCardType *am3440_sim_card_word(const std::string &word)
{
    char *end = nullptr;
    long code = strtol(word.c_str(), &end, 10);
    // Only a word that is a number to its last character counts as a code. "8RT-B" and "8DBRA"
    // stop after the 8 and go on to the name search, while "21" finds the Q-E1. The empty() test
    // keeps an empty word from being read as code 0, the IB.
    if (!word.empty() && end && *end == '\0')
        return am3440_sim_card_type((int)code);
    for (const Am3440SimCardType &t : card_types)
        if (strcasecmp(t.name, word.c_str()) == 0)
            return &t;
    return nullptr;
}
