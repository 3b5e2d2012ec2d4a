// The Transfer menu's side of the main window: each command id to its
// transfer command, the card choosers the transfers use, and start-up of the
// transfer windows.
#pragma once

#include <windows.h>

struct Box;

// Runs Transfer menu command id on box; 0 started, 1 not (reported).
int run_transfer_command(HWND main, Box *box, int command);
// Greys the Transfer items the family does not offer.
void update_transfer_items(HMENU menu, Box *box);
// Releases the built-in TFTP server after a finished transfer.
void release_transfer_server();
// Registers the transfer windows' classes and installs the card choosers.
int register_transfer_windows(HINSTANCE instance);
