// The decisions behind the map, reset and chooser dialogs: which map radios
// are offered and what choosing one does to the Box, the choosers' radios
// and the codes they give, and the System Reset and Card Reset sequences as
// step functions that a dialog timer drives one exchange at a time.
// Free of windows.h; the dialogs themselves are in map_dialogs_win.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

struct Box;
struct Card;

// --- Map dialogs ----------------------------------------------------------------

enum { MAP_RADIOS = 4, MAP_LABEL_BYTES = 40 };

enum MapDialogKind {
    MAP_DIALOG_SELECT = 157,  // "Select Map"
    MAP_DIALOG_ACTIVE = 158,  // "Active Map Change"
    MAP_DIALOG_CLEAR = 211,   // "Clear All Map"
};

// The four radio labels, how many are enabled (the model's map count, at
// most 4) and which radio starts checked (1..4, 0 none; Clear All Map
// starts with "none").
struct MapRadios {
    char labels[MAP_RADIOS][MAP_LABEL_BYTES];
    int enabled;
    int checked;
};
void map_dialog_radios(const Box *box, int kind, MapRadios *out);

// OK of "Select Map" with radio n (1..4, 0 none): 1 when the displayed map
// changed (box->displayed_map is n), 2 otherwise.
int select_map_choose(Box *box, int n);
// OK of "Active Map Change" with radio n: 1 when box->active_map became n
// (the device still has to be told: activate_chosen_map), 2 otherwise.
int active_map_choose(Box *box, int n);
// Tells the device the map active_map_choose wrote (DeviceOps slot 9). When
// the family has no such operation or the operation failed (reported
// there), box->active_map goes back to previous_active and the result is 1;
// 0 when the device took it.
int activate_chosen_map(Box *box, int previous_active);
// "Clear Map" with radio n (0 "none"): clears map n on the device under the
// wait cursor; 1 when that succeeded and n is the displayed map, 2
// otherwise (nothing was cleared, or another map was).
int clear_map_choose(Box *box, int n);

// --- Choosers ---------------------------------------------------------------------

// option: chooser 148 shows the fourth choice; chooser 149 under an
// AU4-TUG3 position shows its TU3 radio disabled (a card that carries no
// TU-3, the TOG); chooser 152 allows only the e-line modes.
struct ChooserParams {
    const char *caption;
    uint8_t mode_in;
    uint8_t mode_out;
    uint8_t code_in;
    uint8_t code_out;
    uint32_t option;
    uint32_t option_enabled;
};

enum ChooserId {
    CHOOSER_HO_GRANULARITY = 148,
    CHOOSER_LO_GRANULARITY = 149,
    CHOOSER_ETHERNET_MODE = 152,
    CHOOSER_WAN_GRANULARITY = 153,
    CHOOSER_MAPPING_MODE = 155,
    CHOOSER_LINE_TYPE = 156,
};

enum { CHOOSER_MAX_RADIOS = 8, CHOOSER_FIRST_RADIO = 1037 };

struct ChooserRadio {
    const char *label;
    uint8_t code;
    uint8_t group;  // 0; in chooser 152 the mode radios are 0, the payload radios 1
    uint8_t visible;
    uint8_t enabled;
};

// The radios of a chooser in control order (control id 1037 + index); the
// initially checked radio of each group (-1 none). The radio of the
// device's value starts checked even when it is hidden or disabled: OK then
// gives nothing for that group, so the caller's value stands and an
// unchanged OK changes nothing.
struct ChooserLayout {
    ChooserRadio radios[CHOOSER_MAX_RADIOS];
    int count;
    int checked[2];
};
// 0, or 1 for a dialog id that is no chooser.
int chooser_layout(int dialog_id, int sdh_naming, const ChooserParams *params, ChooserLayout *out);
// The checked radio of each group (-1 none) from the radios' check states
// (count of them, in control order). A disabled or hidden radio checked for
// the device's value stays checked when the user clicks another one (auto
// radios skip it), so a checked usable radio wins over it.
void chooser_checked_radios(const ChooserLayout *layout, const int *states, int checked[2]);
// OK with the radios checked per group (index into radios, -1 none; a
// hidden or disabled radio counts as none): writes code_out (and mode_out of
// 152). 148 with nothing checked leaves code_out as it was.
void chooser_apply(int dialog_id, const ChooserLayout *layout, const int checked[2], ChooserParams *params);

// --- System Reset ---------------------------------------------------------------

// Delays of the reset dialogs, in milliseconds; tests shorten them.
struct ResetTiming {
    unsigned first_tick;        // after RESET / Cold / Warm is confirmed
    unsigned standby_delay;     // standby XCU reset, before sync polling
    unsigned switch_delay;      // working XCU cold reset with standby
    unsigned comm_delay;        // every other reset, before the first poll
    unsigned poll;              // switch-over and sync polls
    unsigned first_retry;       // the first communication retry
    unsigned later_retry;       // every later one
    unsigned card_first_poll;   // after a card reset was sent
    unsigned card_poll;
    // The requests of the polls wait for the device this long, with this
    // many retries, so a silent device blocks the dialog only briefly.
    long poll_timeout_us;
    int poll_retries;
};
ResetTiming &reset_timing();
void reset_timing_defaults();

enum { RESET_TYPE_NONE = 7, RESET_TEXT_BYTES = 512 };

struct SystemResetParams {
    Box *box;
    int standby;            // slot 21: 1 present, 0 absent, -1 no answer
    int working_before;
    int state;              // 0 idle, 1 send, 2 switch-over, 3 sync, 4 communication
    int retry_count;
    int type;               // 1..6, RESET_TYPE_NONE
    const char *name;
    int result;             // 2 until a reset was sent
    char message[RESET_TEXT_BYTES];
    char status[RESET_TEXT_BYTES];
};

// The six reset names by type 1..6 (null for any other type).
const char *system_reset_name(int type);
// Opening: reads the standby (slot 21) and the sync status (slot 19), fills
// message and status, type none, result 2.
void system_reset_open(SystemResetParams *p, Box *box);
// Enables of the controls: the system and working radios, the standby
// radios, RESET (given whether some radio is checked).
struct SystemResetControls {
    int main_radios;
    int standby_radios;
    int reset_button;
};
SystemResetControls system_reset_controls(const SystemResetParams *p, int radio_checked);
// The confirmation for type 1..6 into out; 1 for another type.
int system_reset_confirm_text(int type, char *out, size_t capacity);
// Confirmed: type and name set, state 1; the delay before the first tick.
unsigned system_reset_start(SystemResetParams *p, int type);
// One tick: one step of the sequence. The delay of the next tick, or 0 when
// the sequence ended (type back to none; message and status final).
unsigned system_reset_tick(SystemResetParams *p);
// 1 while a reset runs (Cancel then asks system_reset_cancel_text first).
int system_reset_busy(const SystemResetParams *p);
void system_reset_cancel_text(const SystemResetParams *p, char *out, size_t capacity);

// --- Choose Card and Card Reset ---------------------------------------------------

enum { CARD_LINE_BYTES = 120, CARD_FIRMWARE_BYTES = 60 };

// Cold only, unless the model's warm-reset rule is 1, the card's type code
// is below 100 and its registered code is none of 10, 12, 25 and 26.
int card_reset_cold_only(const Box *box, const Card *card);
// The Tools / Reset Card prompt for a card.
void card_reset_prompt(const Box *box, const Card *card, char *out, size_t capacity);

// The cards that can be reset (their type has a reset sender), in card
// order, with their "%s: %s - %s" lines (at most 119 characters). Returns
// how many were written (at most max).
int reset_card_list(Box *box, Card **cards, char (*lines)[CARD_LINE_BYTES], int max);
// The cards "Choose Card" lists, by what it chooses a card for.
enum CardChoice { CARD_CHOICE_RESET = 0, CARD_CHOICE_FIRMWARE, CARD_CHOICE_FPGA, CARD_CHOICE_RTB };
// Firmware: type 2..249 with a firmware code, "%s: %s - %s" with the card's
// firmware text; FPGA: the same with the FPGA code and the hardware text;
// RTB: the RTR-A and 8RT-B cards (card-code base + 36, + 40), "%s: %s";
// reset: as reset_card_list.
int card_choice_list(Box *box, int choice, Card **cards, char (*lines)[CARD_LINE_BYTES], int max);

struct CardResetParams {
    Box *box;
    Card *card;
    const char *prompt;
    int cold_only;
    int cold;
    int state;          // 0 send, 1 polling, 2 stopped
    int busy;           // a reset was confirmed and is not over
    int poll_count;
    int working_count;
    int closed;         // the card is back: the dialog closes itself
    char message[RESET_TEXT_BYTES];
    char status[RESET_TEXT_BYTES];
};
void card_reset_open(CardResetParams *p, Box *box, Card *card, const char *prompt, int cold_only);
void card_reset_confirm_text(const CardResetParams *p, int cold, char *out, size_t capacity);
// Confirmed: cold chosen, state 0, message "Resetting card..."; the delay
// before the first tick.
unsigned card_reset_start(CardResetParams *p, int cold);
// One tick; the delay of the next one, or 0 when the ticks stop (closed set
// when the card came back).
unsigned card_reset_tick(CardResetParams *p);
// Enables of Cold and Warm Reset: while no reset runs (at opening, after a
// failed send) Cold, and Warm unless cold only; none while busy.
void card_reset_buttons(const CardResetParams *p, int *cold_enabled, int *warm_enabled);
