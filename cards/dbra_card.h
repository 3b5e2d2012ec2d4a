// The 8DBRA card (eight RS-232 ports over four virtual ports of 32
// channels): its popup, the port map with the difference that turns an
// edited map into clear and assign commands, the baud-rate and loopback
// cells, the backup rule and the data mode with its wait for the card.
// Free of windows.h and net-snmp.
#pragma once

#include <cstdint>

#include "cards/card_dialog.h"

struct Box;

enum {
    IDD_DBRA_BACKUP = 193,     // "8DBRA Backup Configuration"
    IDD_DBRA_DATA_MODE = 194,  // "8DBRA Data Mode"
    IDD_DBRA_PORT_MAP = 248,   // "DBRA Port Map"
    IDD_DBRA_BAUD_RATE = 249,  // "DBRA RS-232 Port Baud Rate"
    IDD_DBRA_LOOP_BACK = 250,  // "DBRA RS-232 LoopBack"
    IDC_DBRA_CELL_FIRST = 1101,  // + (v - 1) * 32 + (ch - 1)
    IDC_DBRA_PORT_LIST = 1081,
    IDC_DBRA_COUNT = 1022,
    IDC_DBRA_CLEAR_PORT = 1229,
    IDC_DBRA_CLEAR_ALL = 1230,
};

enum { DBRA_VPORTS = 4, DBRA_CHANNELS = 32, DBRA_RS232_PORTS = 8, DBRA_IDLE = 255, DBRA_PORT_LIMIT = 20 };

struct DbraPortMapContext {
    int32_t device_map[DBRA_VPORTS][DBRA_CHANNELS];
    int32_t edited_map[DBRA_VPORTS][DBRA_CHANNELS];
    int32_t port_counts[DBRA_RS232_PORTS];
    int32_t selected_port;
    const char *slot_name;
    Card *card;
};

// One command of the port-map command group.
struct DbraCommand {
    int vport, first, count, rs232_port, action;  // action 1 assign, 2 clear
};
enum { DBRA_ASSIGN = 1, DBRA_CLEAR = 2, DBRA_MAX_COMMANDS = 2 * DBRA_VPORTS * DBRA_CHANNELS };

// The difference of the maps as commands: every clear (runs of at most 20
// channels) before any assign (one per run of channels with the same
// port). device is marked idle where a clear covers it. The count.
int dbra_port_map_commands(int32_t device[DBRA_VPORTS][DBRA_CHANNELS],
                           const int32_t edited[DBRA_VPORTS][DBRA_CHANNELS], DbraCommand *out, int max);

// Four GETs of 32 channels; every cell starts idle and a virtual port
// whose 32 channels did not all answer gives "get_dbra_port_map(), device
// did not return all parameters for port %d". 0 / 1.
int get_dbra_port_map(Box *box, int slot, int32_t map[DBRA_VPORTS][DBRA_CHANNELS]);
// One SET of the command group columns 2..6. 0 / 1 after the report.
int set_dbra_port_map_run(Box *box, int slot, const DbraCommand *command);
// Reads the device map into context->device_map and sends the difference;
// a failed assign reports the channels it left idle. 0 / 1.
int apply_dbra_port_map(Box *box, int slot, DbraPortMapContext *context);
// The eight values (0 where no answer came); all eight must answer. 0 / 1.
int get_dbra_baud_rates(Box *box, int slot, int32_t *values);
int get_dbra_loop_back(Box *box, int slot, int32_t *values);

// Port-map editing: a click on the cell, Clear-All Selected Port, Clear-All.
void dbra_click_cell(DbraPortMapContext *context, int vport, int channel);
void dbra_clear_port(DbraPortMapContext *context);
void dbra_clear_all(DbraPortMapContext *context);
void dbra_count_ports(DbraPortMapContext *context);

// After a data-mode change: up to 18 GETs of the mode, the first after 30 s
// and each later one after 5 s (through the time seam), stopping at the
// first answer. 0 when the card answered, 1 after reporting that it did not.
int dbra_wait_for_card(Box *box, int slot);

extern const ColumnDialog dbra_data_mode_dialog, dbra_backup_dialog, dbra_port_map_dialog, dbra_baud_rate_dialog,
    dbra_loop_back_dialog;

int dbra_card_popup(UiWindow owner, Card *card, int x, int y);
