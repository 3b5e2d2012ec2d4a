// The right-click handlers of the PTN10G card and of the R9500I-VOD's own
// card kinds (PDH mapping mode and line type, XCU / STM / b2g5 granularity,
// 8GESW VCGs): chooser, write, rebuild, views told. Free of windows.h and
// net-snmp; the choosers come through the SDH configuration's shell hooks.
#pragma once

#include "core/card.h"

// HO position: chooser 148 (no VC4-4C), then the four-column write and the
// position's subtree rebuilt. AU-3/TUG-3: chooser 149, then the one-column
// write and its leaves rebuilt. 1 when a different value was chosen.
int ptn10g_aug_popup(UiWindow owner, HsEntry *node, const char *title, int x, int y);
int ptn10g_au3_popup(UiWindow owner, HsEntry *node, const char *title, int x, int y);

// The R9500I-VOD: the E3/T3 card's mapping mode (chooser 155, group 6 or 7)
// and the T3-M13 port's line type (chooser 156, after the path-clear test),
// each rebuilding what it changed.
int o9505_e3_card_popup(UiWindow owner, Card *card, int x, int y);
int o9505_t3_card_popup(UiWindow owner, Card *card, int x, int y);
int o9505_t3m13_port_popup(UiWindow owner, HsEntry *port, const char *title, int x, int y);
// HO change of an XCU, STM/OC or b2g5 AUG node with VC4-4C (chooser 148),
// and LO change of one of its AU-3/TUG-3 nodes (chooser 149).
int o9505_xcu_aug_popup(UiWindow owner, HsEntry *aug, const char *title, int x, int y);
int o9505_b155_aug_popup(UiWindow owner, HsEntry *aug, const char *title, int x, int y);
int o9505_b2g5_aug_popup(UiWindow owner, HsEntry *aug, const char *title, int x, int y);
int o9505_xcu_au_popup(UiWindow owner, HsEntry *node, const char *title, int x, int y);
int o9505_b155_au_popup(UiWindow owner, HsEntry *node, const char *title, int x, int y);
int o9505_b2g5_au_popup(UiWindow owner, HsEntry *node, const char *title, int x, int y);
// A VCG node: the one-item menu, then dialog 253 with a PortDialogContext.
int o9505_vcg_popup(UiWindow owner, HsEntry *vcg, const char *title, int x, int y);
enum { VCG_CONFIG_DIALOG = 253 };

// The handlers of the PTN10G card (every family that carries it) and of
// the R9500I-VOD's own nodes, by popup kind.
struct SdhKindPopup;
extern const SdhKindPopup ptn10g_popup_rows[];
extern const SdhKindPopup o9505_popup_rows[];
