// The O9550R family's E1/T1 mapper and CC4A controller dialogs and popups:
// dialog 168 "Mapper Type Setup" (DS1_View card popup), dialogs 169 "E1
// Mapper Config" and 171 "T1 Mapper Config" (DS0_View port popups), as rows
// of the card-module column-dialog engine, and the CC4A AUG and AU
// right-click handlers over the shell's granularity choosers.
// Free of windows.h and net-snmp.
#pragma once

#include <cstdint>

#include "cards/card_dialog.h"
#include "core/card.h"

extern const ColumnDialog mapper_type_dialog;
extern const ColumnDialog e1_mapper_dialog;
extern const ColumnDialog t1_mapper_dialog;

// Control identifiers of the three dialogs (local to each template).
enum {
    IDC_MAPPER_E1 = 1037,
    IDC_MAPPER_T1 = 1038,
    IDC_MAPPER_OOS = 1018,
    IDC_MAPPER_IDLE = 1022,
    IDC_MAPPER_FROM_PORT = 1081,
    IDC_MAPPER_THROUGH_PORT = 1082,
    IDC_MAPPER_FROM_SLOT = 1083,
    IDC_MAPPER_THROUGH_SLOT = 1084,
};

// The idle entry: a hexadecimal number with an optional 0x prefix; text that
// is no number counts as 0. 0 and *idle, or 1 when the value is outside
// 0..0xff (negative values included).
int parse_mapper_idle(const char *text, uint8_t *idle);

int mapper_card_popup(UiWindow owner, Card *card, int x, int y);
int e1_mapper_port_popup(UiWindow owner, HsEntry *port, const char *title, int x, int y);
int t1_mapper_port_popup(UiWindow owner, HsEntry *port, const char *title, int x, int y);
int o9550_cc4a_aug_popup(UiWindow owner, HsEntry *aug, const char *title, int x, int y);
int o9550_cc4a_au_popup(UiWindow owner, HsEntry *au, const char *title, int x, int y);


