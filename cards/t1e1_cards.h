// The T1 and E1 access cards: the four-port Q-E1 and Q-T1, the three-port
// Tri-T1 and the single-link mT1/FT1 and mE1/FE1 cards. Their builders
// (ts0 by each port's framing), card and port popups, the dialogs as rows
// of the column-dialog engine, the Q-T1 reader and writer, and the framing
// rebuilds of a port's or the mE1 card's timeslots.
// Free of windows.h and net-snmp.
#pragma once

#include <cstdint>

#include "cards/card_dialog.h"

struct Box;

// Dialog templates.
enum {
    IDD_QT1_CONFIG = 172,    // "T1 Configuration" (Q-T1 port)
    IDD_MT1_CONFIG = 186,    // "T1 Configuration" (mT1/FT1 card)
    IDD_ME1_CONFIG = 187,    // "E1 Configuration" (mE1/FE1 card)
    IDD_QE1_CONFIG = 191,    // "E1 Configuration" (Q-E1 port)
    IDD_TRI_T1_CONFIG = 213, // "tri-T1 Configuration"
};

// The dialogs.
extern const ColumnDialog qe1_config_dialog;
extern const ColumnDialog qt1_config_dialog;
extern const ColumnDialog tri_t1_config_dialog;
extern const ColumnDialog mt1_config_dialog;
extern const ColumnDialog me1_config_dialog;

// One Q-T1 port as the Q-T1 reader returns it: columns 3..18 by column
// number. The device's INTEGER is kept whole: a value above 255 is shown
// as read and, untouched, never written back cut to its low byte.
struct Qt1PortConfig {
    int32_t values[19];
    const char *title;
    HsEntry *entry;
};

// Builders (CardType.builder).
int build_qe1_entries(Box *box, Card *card);
int build_qt1_entries(Box *box, Card *card);
int build_tri_t1_entries(Box *box, Card *card);
int build_me1_entries(Box *box, Card *card);

// Popups: one action each.
int qe1_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int qt1_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int tri_t1_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int mt1_card_popup(UiWindow owner, Card *card, int x, int y);
int me1_card_popup(UiWindow owner, Card *card, int x, int y);

// One GET of the 16 columns 3..18 of P.(22+base).1.1.c.slot.port; every one
// must come back as an INTEGER under its exact OID, else
// "get_qt1_config(), device did not return all parameters". 0 / 1.
int get_qt1_config(Box *box, uint8_t slot, uint8_t port, Qt1PortConfig *out);
// Reads the port again and writes the columns 3..16 that differ, in column
// order, in one SET; a Frame change rebuilds the port's timeslots (ts0 when
// the new Frame is 4 None). 0 / 1. The port entry gives slot and port.
int set_qt1_config(Box *box, HsEntry *port, const Qt1PortConfig *new_config);
// Writes the changed mE1/FE1 columns and rebuilds the card's timeslots when
// the Frame changed. 0 / 1 (the write's result).
int set_me1_config(Box *box, Card *card, const int32_t *new_values);

// The ts0 rules.
int qe1_ts0_usable(int32_t frame);   // Frame 2 Off
int t1_ts0_usable(int32_t frame);    // Frame 4 None
int me1_ts0_usable(int32_t frame);   // Frame 2 Off
