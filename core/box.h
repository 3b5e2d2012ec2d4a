// The Box: the session record of the one open device, its creation from a
// device configuration (identification included) and its release.
// Free of net-snmp and windows.h so both halves of the program include it:
// sessions are opaque handles and the OID work buffer holds net-snmp's own
// sub-identifier type (unsigned long here, checked in box.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/snmp_access.h"
#include "core/ui.h"

struct Card;
struct DeviceModel;
struct DeviceConfig;

enum { BOX_OID_MAX = 128, BOX_SYS_NAME_BYTES = 22, BOX_VERSION_TEXT_BYTES = 256 };

// Values the card builders of one open or re-read share. None can change
// between two steps of the chain and each costs a round trip, so the chain's
// card loop reads each once; outside it nothing is kept and every read goes
// to the device.
enum {
    CHAIN_READ_MAPPER_TYPE = 1,    // O9550R mapper type
    CHAIN_READ_VIEW_MODE = 2,      // O9500R / R9500I-VOD DS0 view mode
    CHAIN_READ_XCU_GROUPING = 4,   // R9500I-VOD XCU grouping
};
struct BoxChainReads {
    int32_t active;  // inside a chain's card loop
    uint32_t held;   // CHAIN_READ_* bits of the values read so far
    uint8_t mapper_type;
    uint8_t view_mode;
    int32_t xcu_grouping[3];
};

struct Box {
    void *get_session;                 // GET and GETNEXT; its peer name is the host text
    void *set_session;                 // SET; same handle except SNMPv1 with its own write community
    unsigned long oid[BOX_OID_MAX];    // sysObjectID (P), then the current request's suffix
    int32_t oid_base_len;              // sub-identifiers of P: 8 or 10
    char sys_name[BOX_SYS_NAME_BYTES]; // NUL-ended, at most 21 characters
    const DeviceModel *model;
    int32_t displayed_map;
    int32_t active_map;
    int32_t comments_modified;
    void *comment_trie;                // endpoint comment store root (owned by the comment store)
    void *comment_file_seen;           // the comment file as the store last read or wrote it (the same owner)
    Card *cards;
    uint32_t controller1;
    uint32_t controller2;
    const char *psu1_text;
    const char *psu2_text;
    int32_t multicast_1n;
    int32_t sdh_naming;
    uint32_t ctrl_words[7];
    int32_t cap_sftp;
    int32_t cap_encrypted_password;
    int32_t cap_xcu_config_with_network;
    char version_text[BOX_VERSION_TEXT_BYTES];
    int32_t fw_major;
    int32_t fw_minor;
    int32_t fw_patch;
    int32_t use_putty2014;
    BoxChainReads chain_reads;
};

// The open device, NULL when none.
extern Box *current_box;

// Opens and identifies the device; NULL after the failure has been shown.
Box *AM_New_Box(UiWindow owner, const DeviceConfig *config);
// Identifies the device on box->get_session (the identification session):
// 0, or 1 after the failure has been shown.
int get_chassis(UiWindow owner, Box *box);
// Shows a failed identification request.
void show_probe_error(UiWindow owner, Box *box, SnmpResult result);
// The text show_probe_error shows, NUL-ended in out (cut to capacity - 1).
void format_probe_error(char *out, size_t capacity, const char *host, SnmpResult result);
// Frees the box, its cards and sessions; NULL is ignored.
void free_box(Box *box);
// Releases Box.comment_trie and Box.comment_file_seen in free_box; the
// comment store's, installed by the shell's install_core_hooks.
extern void (*box_comment_store_free)(Box *box);

// The card loop of an open or re-read begins (nothing held yet) or ends
// (nothing kept).
void box_chain_reads_begin(Box *box);
void box_chain_reads_end(Box *box);
// 1 with *value when the chain holds the value of bit what.
inline bool box_chain_held(const Box *box, uint32_t what) { return box->chain_reads.active && (box->chain_reads.held & what); }
// Keeps a value the chain read (bit what); nothing outside a chain.
inline void box_chain_hold(Box *box, uint32_t what)
{
    if (box->chain_reads.active)
        box->chain_reads.held |= what;
}

// Writes "P followed by suffix" into box->oid (the suffix behind the first
// oid_base_len sub-identifiers) and returns the total length in
// sub-identifiers, or 0 when it would not fit.
int box_oid_suffix(Box *box, const unsigned long *suffix, int suffix_len);
// The same with the suffix as arguments: box_oid(box, 1, 8, slot, 0) writes
// P.1.8.slot.0 and returns its length.
template <typename... Parts>
inline int box_oid(Box *box, Parts... parts)
{
    const unsigned long suffix[] = {(unsigned long)parts...};
    return box_oid_suffix(box, suffix, (int)sizeof...(parts));
}
