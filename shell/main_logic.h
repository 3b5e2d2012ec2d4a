// The main window's decisions that need no window: the title text, the
// saved-position check, the card reset rule, what each map command does to
// the Store and Activate state, and what follows a finished transfer.
// The Win32 side (main_window_win.cpp) runs them and draws the result.
#pragma once

#include <cstddef>
#include <cstdint>

struct Box;
struct Card;
struct DeviceModel;

// "%s: %s - %s - Map%d (%sactive)" with the program title, the host, the
// device name, the displayed map and "in" when it is not the active map;
// cut to 79 characters.
enum { WINDOW_TITLE_CHARS = 79 };
void format_window_title(char *out, size_t capacity, const char *program_title, const char *host,
                         const char *sys_name, int displayed_map, int active_map);

// The default window position (CW_USEDEFAULT).
const int32_t WINDOW_POSITION_DEFAULT = (int32_t)0x80000000;
// A saved position that is negative or within 34 pixels of the screen's
// right or bottom edge becomes the default position (both coordinates).
void clamp_window_position(int32_t *x, int32_t *y, int screen_width, int screen_height);

// Store (what 1) and Retrieve Backup (what 2) through the family's store
// slot: 0 done (or the family has no such slot), flags cleared; 1 failed and
// reported, flags as they were.
int run_store_map(Box *box, int what);
// Top-level Activate: 0 done (or no slot), activation no longer pending and
// the map modified (the activation is to be stored); 1 failed, unchanged.
int run_activate(Box *box);
// Another device is chosen: the closed one's unstored changes and pending
// activation are no business of the next one, so both flags clear.
void forget_map_changes();
// What the main window does when a transfer has finished.
enum TransferFollowUp {
    FOLLOW_NOTHING = 0,
    FOLLOW_REREAD,            // re-read the device, map modified
    FOLLOW_EXIT,              // network settings may have changed: say so, end the program
    FOLLOW_FIRMWARE_NOTICE,   // firmware notice, then Reset System
    FOLLOW_CARD_RESET,        // card reset dialog (cold-only by the rule)
    FOLLOW_CARD_RESET_COLD,   // card reset dialog, cold only
};
// message is one of MSG_XFER_DONE_*; card may be null. Without a device
// nothing follows.
int transfer_follow_up(int message, int state, const Box *box, const Card *card);
// The card reset dialog's text for a follow-up of message, or null.
const char *transfer_follow_up_text(int message);

// The card with list index index (0 first) of box, or null.
Card *card_by_index(Box *box, int index);
int card_index(const Box *box, const Card *card);

// Cuts a UTF-8 text after at most chars characters (never inside one).
void utf8_cut_chars(char *text, size_t chars);
