// Map editing: turns the runs selected in the map view's lists into
// cross-connect requests through the open family's DeviceOps, decides which
// Map and UnMap buttons may be pressed, and marks what a change touched as
// unread so the next paint shows what the device reports. Also used by the
// CSV import. Free of windows.h; the view applies the button states.
#pragma once

#include "core/card.h"

// The enabled and checked states of the view's buttons.
struct MapButtonStates {
    int unmap_left, unmap_right;
    int map_both, map_left, map_right;
    int pp;  // "<-PP-A&&D->" (SNCP View only)
    int data_on, voice_on;
    int radios_enabled;
};

// The button states from the selections of the lists over cards. Reads
// nothing from the device: it judges by what the lists have read.
MapButtonStates map_button_states(Card *cards, int sncp, int voice_chosen, int multicast_1n);

// Asks before a loopback (the same endpoint in both runs): 1 go on, 0 stop.
// The shell installs its dialog; null asks through continue_cancel_dialog.
typedef int (*LoopbackConfirm)(void);
extern LoopbackConfirm confirm_loopback;
// The loopback question: 1 go on, 0 stop.
int confirm_loopback_run();

// The checks a map request passes before anything is sent, whether a Map
// button or a CSV import run asks for it; the device refuses what they
// refuse, and the user must not learn that from a broken circuit.
// 1 when runs starting at a and b can be mapped onto each other: endpoints
// of one type, paths only against paths and DS0s against DS0s.
int endpoints_match(const HsEntry *a, const HsEntry *b);
// 1 when the three runs of an SNCP protected add/drop can be: paths of one type.
int sncp_endpoints_match(const HsEntry *protected_first, const HsEntry *primary_first,
                         const HsEntry *secondary_first);
// 1 when target and other are one endpoint and the loopback question was
// declined (nothing may be sent); 0 go on.
int loopback_declined(const HsEntry *target, const HsEntry *other);

// A Map button: side 0 or 1 is the list whose run receives the map, kind 1
// one-way, 2 two-way; voice_on and data_on are the channel radios. Reads the
// unread endpoints of both runs first and refuses to map over a mapping.
// 0 done or nothing to do, 1 refused or failed (already reported).
int on_map_button(Card *cards, int voice_on, int data_on, int side, int kind);
int map_runs(HsEntry *target, HsEntry *other, int count, int channel_kind, int kind);
// 1 (the default): after a failed map or unmap command the touched
// endpoints are read again and a message says what the device now holds.
// The CSV import turns it off for its run: it re-reads the whole map when
// it ends, and against a device that stopped answering each failed row
// would wait for a second time-out.
extern int verify_failed_commands;
int unmap_selected_run(Card *cards, int side);
int unmap_run(Card *cards, HsEntry *first, int count);
// The "<-PP-A&&D->" button: the runs of the three lists checked, then
// map_sncp_protected; nothing happens when the check fails.
int on_sncp_button(Card *cards);
int map_sncp_protected(HsEntry *protected_first, HsEntry *primary_first, HsEntry *secondary_first, int count);
