// The low-speed data port cards: RS232-8 ports over the X.50 port table,
// LS-Optical ports, 1FOM ports with their builders and framing rebuild, and
// OCU/DP ports; their dialogs are rows of the column-dialog engine.
// Free of windows.h and net-snmp.
#pragma once

#include <cstdint>

#include "cards/card_dialog.h"

struct Box;

enum {
    IDD_X50_PORT = 173,         // "X.50 Configuration"
    IDD_LS_OPTICAL_PORT = 174,  // "LS-Optical"
    IDD_FOM1_PORT = 212,        // "Dialog"
    IDD_OCUDP_PORT = 214,       // "OCUDP8"
};

extern const ColumnDialog x50_port_dialog, ls_optical_port_dialog, fom1_port_dialog, ocudp_port_dialog;

int x50_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int ls_optical_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int fom1_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int ocudp_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);

// Columns 3 and 4 of the OCU/DP port under "ocudp8": 0 / 1.
int get_ocudp_port_config(Box *box, HsEntry *port, int32_t *values);

// CardType builders of the 1FOM (each port read for its framing) and the
// 1FOMB (no read, ts1 onwards, no popup). 0, or 1 after the report.
int build_fom1_entries(Box *box, Card *card);
int build_fom1b_entries(Box *box, Card *card);
