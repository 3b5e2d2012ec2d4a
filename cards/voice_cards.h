// The analogue voice cards E&M, FXS, FXO and Magneto: their card and port
// dialogs as rows of the column-dialog engine, the gain texts (OCTET
// STRING) and their checks, the mixed INTEGER/OCTET STRING port readers and
// the Magneto card reader and writer, the popups, and the FXS, FXO and
// Magneto signaling matrices over the cell-array engine.
// Free of windows.h and net-snmp.
#pragma once

#include <cstdint>

#include "cards/card_dialog.h"

struct Box;

enum {
    IDD_EM_CARD = 175,          // "E&M"
    IDD_EM_GAIN = 176,          // "E&M Gain"
    IDD_FXS_CARD = 177,         // "FXS"
    IDD_FXS_GAIN = 178,         // "FXS Gain"
    IDD_FXS_SIGNALING = 179,
    IDD_MAG_CARD = 183,         // "Magneto"
    IDD_MAG_PORT = 184,         // "Magneto"
    IDD_MAG_SIGNALING = 185,
    IDD_FXO_CARD = 188,         // "FXO"
    IDD_FXO_GAIN = 189,         // "FXO Gain"
    IDD_FXO_SIGNALING = 190,
    // Controls of the port dialogs.
    IDC_VOICE_FROM = 1022,
    IDC_VOICE_THROUGH = 1023,
    IDC_VOICE_TX_GAIN = 1024,
    IDC_VOICE_RX_GAIN = 1025,
    IDC_FXO_LEVEL = 1026,       // pulse decode level list
    IDC_FXO_DETECTED = 1027,    // detected pulse decode level text
    IDC_EM_SIGNALING = 1405,    // card_text_id(5): the E&M signaling list
};

// Gain texts live in 8-character buffers: at most 7 received characters.
const int GAIN_TEXT_SIZE = 8;

// The gain range of a card, inclusive.
struct GainRange {
    double tx_min, tx_max;
    double rx_min, rx_max;
};
extern const GainRange em_gain_range, fxs_gain_range, fxo_gain_range, mag_gain_range;

// A gain text as typed: 0 and *value when check_gain_text accepts it and it
// lies within min..max, else 1. The conversion does not follow the locale
// (a lone sign is 0).
int gain_text_value(const char *text, double min, double max, double *value);
// The text written to the device: "%-1.1f" with a '.' whatever the locale.
void format_gain_text(char *out, int size, double value);
// Tx then Rx: 0 with both reformatted into tx_out and rx_out, else 1 after
// "Tx Gain invalid.  Please correct or cancel." (or Rx).
int check_gains(const GainRange *range, const char *tx, const char *rx, char *tx_out, char *rx_out);

// The values of one voice port (port dialogs) or of the Magneto card.
struct VoicePortConfig {
    int32_t plar_or_level;  // FXS PLAR, FXO pulse decode level; unused on E&M
    int32_t detected;       // FXO detected level
    char tx_gain[GAIN_TEXT_SIZE];
    char rx_gain[GAIN_TEXT_SIZE];
};
struct MagCardConfig {
    uint8_t ring_mode, law, impedance, plar_cadence;
    char tx_gain[GAIN_TEXT_SIZE];
    char rx_gain[GAIN_TEXT_SIZE];
};

// One GET of the port's columns, every answer taken by its OID and of its
// column's type: 0 when all answered, else 1 after the reader's message.
int get_em_port_config(Box *box, int slot, int port, VoicePortConfig *out);
int get_fxs_port_config(Box *box, int slot, int port, VoicePortConfig *out);
int get_fxo_port_config(Box *box, int slot, int port, VoicePortConfig *out);
// One GET of Magneto card columns 2..7; all six must answer.
int get_mag_all_config(Box *box, int slot, MagCardConfig *out);
// One SET of columns 3, 4 (INTEGER), 5, 6 (OCTET STRING) and 7, always all
// five. 0, or 1 after the report.
int set_mag_all_config(Box *box, int slot, const MagCardConfig *config);

extern const ColumnDialog em_card_dialog, fxs_card_dialog, fxo_card_dialog, mag_card_dialog;
extern const ColumnDialog em_gain_dialog, fxs_gain_dialog, fxo_gain_dialog, mag_port_dialog;

int em_card_popup(UiWindow owner, Card *card, int x, int y);
int fxs_card_popup(UiWindow owner, Card *card, int x, int y);
int fxo_card_popup(UiWindow owner, Card *card, int x, int y);
int mag_card_popup(UiWindow owner, Card *card, int x, int y);
int em_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int fxs_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int fxo_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);
int mag_port_popup(UiWindow owner, HsEntry *entry, const char *title, int x, int y);

// --- Signaling matrices --------------------------------------------------------------

enum { SIGNALING_CELLS = 40, SIGNALING_UNREAD = 255 };

// A matrix is SIGNALING_CELLS bytes: cell (state - 1) * 4 + (bit - 1). The
// dialogs keep theirs in ColumnDialogRun.aux.
enum SignalingClick { CELL_TOGGLE = 1, CELL_CYCLE = 2, CELL_FIXED = 3, CELL_UNUSED = 4 };

// The value after a click (fixed and unused cells do not change).
uint8_t signaling_click(int click, uint8_t value);
// "0", "1", "*" or "?".
const char *signaling_cell_text(uint8_t value);

// Every cell set to 255, then one GET of the cells of the states read; a
// short answer is not an error. 0, or 1 after the report.
int get_fxs_signaling(Box *box, int slot, uint8_t *cells);
int get_fxo_signaling(Box *box, int slot, uint8_t *cells);
int get_mag_signaling(Box *box, int slot, uint8_t *cells);

extern const ColumnDialog fxs_signaling_dialog, fxo_signaling_dialog, mag_signaling_dialog;
