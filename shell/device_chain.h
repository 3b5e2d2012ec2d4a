// The device-open and re-read chains as a step function. The main window
// posts itself one message per step so that it repaints between steps; each
// step reads the chain state, does one thing through the ChainWorld, and
// says what to post next. The Win32 glue only posts and dispatches, so the
// chains run natively in tests with fake worlds.
//
// A posted step carries a token: the chain's generation and a card index,
// never a pointer. Closing the device or starting another chain raises the
// generation, so a step still queued from an earlier chain does nothing.
#pragma once

#include <cstdint>

struct Box;

enum ChainKind { CHAIN_NONE = 0, CHAIN_OPEN = 1, CHAIN_REREAD = 2 };

struct DeviceChain {
    uint32_t generation;  // raised by every start and every cancel
    int kind;             // the running chain, CHAIN_NONE when idle
};

// What a step does to the world: Win32 in the shell, fakes in tests. Every
// member must be set (tests may give no-ops).
struct ChainWorld {
    void *context;
    // Opens and identifies the device of the current configuration; null
    // after the failure was shown.
    Box *(*open_box)(void *context);
    // "Select Displayed Map" without Cancel.
    void (*select_displayed_map)(void *context, Box *box);
    // Destroys the map view, the chassis and ring windows, paints white.
    void (*close_views)(void *context);
    void (*set_title)(void *context, Box *box);
    // The Activate item's text and state by the model.
    void (*set_activate_item)(void *context, Box *box);
    void (*create_chassis)(void *context, Box *box);
    void (*save_comments)(void *context, Box *box);
    void (*load_comments)(void *context, Box *box);
    void (*create_map_view)(void *context, Box *box);
    void (*update_transfer_menu)(void *context, Box *box);
    // Device commands greyed (1) while a chain runs, enabled again (0).
    void (*chain_running)(void *context, int running);
};

// What to post next. message 0: nothing; CHAIN_POST_SELECT_DEVICE: the
// "Select Device" command.
enum { CHAIN_POST_NONE = 0, CHAIN_POST_SELECT_DEVICE = 32771 };
struct ChainPost {
    int message;       // MSG_OPEN_DEVICE, MSG_REREAD_MAP, CHAIN_POST_SELECT_DEVICE or 0
    uintptr_t wparam;  // the step
    uintptr_t lparam;  // the token
};

// Cards a token can address; a scan never reports more.
enum { CHAIN_MAX_CARDS = 255 };

uintptr_t chain_token(uint32_t generation, int card_index);

// Starts a chain of kind (any running one is abandoned): the step-0 post.
ChainPost chain_start(DeviceChain *chain, const ChainWorld *world, int kind);
// Abandons the running chain, if any: its queued steps will do nothing.
// Call before the Box or its cards are freed.
void chain_cancel(DeviceChain *chain, const ChainWorld *world);
// Runs one posted step of message (MSG_OPEN_DEVICE or MSG_REREAD_MAP).
// current is the open Box (step 0 of the open chain sets it).
ChainPost chain_step(DeviceChain *chain, const ChainWorld *world, Box **current, int message, uintptr_t step,
                     uintptr_t token);
