// The TOG card's configuration: the card, HO position, AU3/TUG3 and path
// popups, the granularity dialogs (card mode 219, HO granularity 220, the
// shell's LO chooser 149) and the path dialogs 234-239, all rows of the
// card-module column-dialog engine. Free of windows.h and net-snmp.
#pragma once

#include <cstdint>

#include "cards/card_dialog.h"
#include "core/card.h"

struct Box;

// --- Popups (found by the Z9400E's popup kinds) -------------------------------

int tog_card_popup(UiWindow owner, Card *card, int x, int y);
int tog_aug_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int tog_au3_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int tog_lo_path_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);

// --- Granularity ------------------------------------------------------------------

extern const ColumnDialog tog_mode_dialog;            // 219 "TOG Granularity Mode"
extern const ColumnDialog tog_ho_granularity_dialog;  // 220
// Dialog 220's buttons 2, 3, 4 (index 0..2): shown and enabled under the
// naming for the current HO granularity.
void tog_ho_button_state(int sdh_naming, int current, int button, int *shown, int *enabled);
// The LO change of an AU3/TUG3 node through chooser 149: 1 when a SET was
// tried (the tree changed, or the failure was reported), 0 when nothing
// was written.
int tog_lo_granularity_change(Box *box, UiWindow owner, HsEntry *node, const char *title);
// The LO value a chooser answer stands for under the HO granularity, or 0
// when it names no TOG structure (TU3 under AU4-TUG3).
int tog_lo_from_chooser(int ho, int code);

// --- Path dialogs ---------------------------------------------------------------------

extern const ColumnDialog tog_ho_overhead_dialog;   // 234
extern const ColumnDialog tog_lo_overhead_dialog;   // 235
extern const ColumnDialog tog_ds3e3_enable_dialog;  // 236
extern const ColumnDialog tog_pdh_enable_dialog;    // 237
extern const ColumnDialog tog_e1_config_dialog;     // 238
extern const ColumnDialog tog_t1_config_dialog;     // 239

// P.10.9.1.4.s.aug.au (2 until read); failure reported, 1.
int get_tog_ds3e3_mode(Box *box, int slot, int aug, int au, uint8_t *mode);
// Reads columns 5..9 of the tributary, then writes only the frame when the
// new frame is 1 (Off), else the changed columns 5..9. 0, or 1 reported.
int set_tog_e1t1_config(Box *box, int slot, int aug, int au, int channel, const int32_t *values);
void tog_e1_update_controls(ColumnDialogRun *run, const DialogView *view);
void tog_t1_update_controls(ColumnDialogRun *run, const DialogView *view);
// The kind text of a copy range: "STS1"/"AU3" for the HO dialog, else the
// label up to its first '-' (at most five characters) and '-'.
void tog_range_kind(const Box *box, const HsEntry *entry, int ho_dialog, char *out, int size);
