// The Z9400E-VIR16 and D9400U-ZOZ family (models 9404, 9405): its data
// tables, its family description for the shared SDH library (the O9400R's
// algorithms with this family's objects, texts, transfer states, card rows,
// VC4-4C, one-port VERTP cards and peer type 16) and the two HO granularity
// changes with the chooser. Free of net-snmp and windows.h.
#pragma once

#include "backends/o9400/o9400.h"

enum { O9400X_CARD_TYPE_ROWS = 37, O9400X_XC_ERROR_ROWS = 4, O9400X_TRANSFER_STATUS_ROWS = 3 };

extern const CardType o9400x_card_types[O9400X_CARD_TYPE_ROWS];
extern const char *const o9400x_power_texts[7];
extern const CodeText o9400x_xc_error_texts[O9400X_XC_ERROR_ROWS];
extern const CodeText o9400x_transfer_status_texts[O9400X_TRANSFER_STATUS_ROWS];
extern const SdhFamily o9400x_family;

// HO granularity change of an AUG node of a controller or STM/OC port on the
// open device, through the chooser: 1 when the tree changed (or the write
// failed and was reported), 0 when nothing was done.
int o9400x_change_xcu_granularity(Box *box, UiWindow owner, HsEntry *aug, const char *caption);
int o9400x_change_b155_granularity(Box *box, UiWindow owner, HsEntry *aug, const char *caption);
