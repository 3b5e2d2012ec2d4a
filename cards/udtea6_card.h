// The 6UDTEA card: a six-port data terminal card whose ports follow a card
// mode (V.110, Nx64K, Nx64K+Oversampling, Through Clock). The mode and its
// rebuild, the mode-shaped builder, the three port dialogs, the starting-
// bit position list and the card's reset sender.
// Free of windows.h and net-snmp.
#pragma once

#include <cstdint>

#include "cards/card_dialog.h"

struct Box;

enum {
    IDD_UDTEA6_CONFIG = 215,     // "6UDTEA Configuration" (mode 1)
    IDD_UDTEA6_MODE = 216,       // "6UDTEA Mode"
    IDD_UDTEA6_M4_PORT = 217,    // "6UDTEA Port Config" (mode 4)
    IDD_UDTEA6_M2_PORT = 218,    // "6UDTEA Port Config" (modes 2 and 3)
};

extern const ColumnDialog udtea6_mode_dialog;
extern const ColumnDialog udtea6_port_dialog;
extern const ColumnDialog udtea6_m2_port_dialog;
extern const ColumnDialog udtea6_m4_port_dialog;

// The mode's MIB branch: 160 on the O9500R families, else 61.
uint32_t udtea6_branch(const Box *box);

// One GET of P.b.1.1.2.slot: 0, or 1 after reporting ("Rescan device"),
// the mode then 1.
int get_udtea6_mode(Box *box, Card *card, int32_t *mode);
// Sets the mode when it differs and rebuilds the card: 0, or 1 after a
// failed read or SET. A failed rebuild leaves the card without entries.
int set_udtea6_mode(Box *box, Card *card, int32_t mode);
int build_udtea6_entries(Box *box, Card *card);
int get_udtea6_port_config(Box *box, HsEntry *port, int32_t *values);
int get_udtea6_m2_port_config(Box *box, HsEntry *port, int32_t *values);
int get_udtea6_m4_port_config(Box *box, HsEntry *port, int32_t *values);
int reset_udtea6_card(Box *box, int slot, int cold);

int udtea6_card_popup(UiWindow owner, Card *card, int x, int y);
int udtea6_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int udtea6_m2_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int udtea6_m4_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);

// The starting-bit position step of a rate 1..9 (1, 2, 4 or 8), and the
// list of a rate: positions 0, step, ... up to 7 as item data position + 1;
// count written, *selected the index of the stored position data or 0.
int udtea6_position_step(int32_t rate);
int udtea6_position_list(int32_t rate, int32_t position_data, BindingChoice *items, int *selected);
