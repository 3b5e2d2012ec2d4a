// The TDMoE card: four E1 or T1 tributaries over Ethernet. Its builder
// (timeslots by the card's transport mode, ts0 by each port's framing), the
// card popup with the transport-mode and miscellaneous dialogs, the port
// popup with the port dialog, and the card-level rebuild on a mode change.
// Free of windows.h and net-snmp.
#pragma once

#include <cstdint>

#include "cards/card_dialog.h"

struct Box;

enum {
    IDD_TDMOE_TRIB_MODE = 180,  // "Transport Mode"
    IDD_TDMOE_PORT = 181,       // "TDMoE"
    IDD_TDMOE_MISC = 182,       // "TDMoE Misc."
    IDC_TDMOE_E1 = 1037,
    IDC_TDMOE_T1 = 1038,
    IDC_TDMOE_BUNDLE_TIMER = 1022,
    IDC_TDMOE_ALARM_FILTER = 1023,
    IDC_TDMOE_DELAY_SWITCH = 1024,
    IDC_TDMOE_RECOVERY_DELAY = 1025,
};

extern const ColumnDialog tdmoe_trib_mode_dialog;
extern const ColumnDialog tdmoe_misc_dialog;        // AM3440 and O9550R: columns 2..5
extern const ColumnDialog tdmoe_misc_o9500_dialog;  // O9500R families: column 2 only
extern const ColumnDialog tdmoe_port_dialog;

int build_tdmoe_entries(Box *box, Card *card);
// One GET of P.(51+base).1.7.1.1.2.slot; a failure is reported ("reading
// configuration", "Rescan device") and gives 1 with the mode 1.
int get_tdmoe_trib_mode(Box *box, Card *card, int32_t *mode);
// The misc columns of the model (2, or 2..5) into values: 0 / 1.
int get_tdmoe_misc_config(Box *box, Card *card, int32_t *values);
// Sets the mode when it differs from the device's and then rebuilds the
// whole card: 0, or 1 after a reported failure.
int set_tdmoe_trib_mode(Box *box, Card *card, int32_t mode);

int tdmoe_card_popup(UiWindow owner, Card *card, int x, int y);
int tdmoe_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);

// The misc dialog of the open model.
const ColumnDialog *tdmoe_misc_dialog_of(const Box *box);
