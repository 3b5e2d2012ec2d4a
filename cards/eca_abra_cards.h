// The ECA (echo cancellation) and ABRA (bridge and conference) cards of the
// AM3440 and O9550R: their builders, popups and dialogs as rows of the
// column-dialog engine, the ABRA group-function and silence rules and the
// member dialogs over single channel objects.
// Free of windows.h and net-snmp.
#pragma once

#include <cstdint>

#include "cards/card_dialog.h"

struct Box;

enum {
    IDD_ECA_MODE = 195,           // "ECA Mode"
    IDD_ECA_CANCELLATION = 196,   // "ECA Cancellation Config"
    IDD_ABRA_FORMAT = 208,        // "ABRA Format" (edits the card law)
    IDD_ABRA_SILENCE = 209,       // "ABRA Silence Detection"
    IDD_ABRA_SWITCH = 210,        // "ABRA Switch Config"
    IDD_ABRA_GROUP_FUNCTION = 251,// "ABRA Group Function"
    IDD_ABRA_CONFERENCE = 252,    // "ABRA Conference Members"
    IDC_ABRA_MEMBER_BASE = 1343,  // + channel 1..16
};

extern const ColumnDialog eca_mode_dialog;
extern const ColumnDialog eca_cancellation_dialog;
extern const ColumnDialog abra_format_dialog;
extern const ColumnDialog abra_silence_dialog;
extern const ColumnDialog abra_group_function_dialog;
extern const ColumnDialog abra_switch_dialog;
extern const ColumnDialog abra_conference_dialog;

int build_eca_entries(Box *box, Card *card);
int build_abra_entries(Box *box, Card *card);

// One GET of P.(58+base).9.1.2.slot: 0, or 1 after reporting ("Rescan
// device"), the format then 1.
int get_abra_format(Box *box, Card *card, int32_t *format);
// The 16 channel values (1 no, 2 yes) of the group entry into
// values[0..15]; all 16 must arrive. 0 / 1.
int get_abra_group_config(Box *box, const HsEntry *group, int32_t *values);
// One GET of the group mode P.58.6.1.3.slot.g: 0, or 1 after reporting
// ("Rescan device"), the mode then 1.
int get_abra_group_function(Box *box, const HsEntry *group, int32_t *mode);
// The largest silence threshold of a card law: 8159 u-Law, 4096 a-Law, else 0.
int32_t abra_largest_threshold(int32_t law);

int eca_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int eca_timeslot_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int abra_card_popup(UiWindow owner, Card *card, int x, int y);
int abra_group_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
