// The Transfer menu's commands, the File Transfer Configuration (283) and
// Enter Remote Filename (284) dialogs, the start of a transfer
// (prepare_file_transfer), the status window (file_transfer_win) and the
// window classes of file transfer. Entry points the main window calls.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdint>

struct Box;
struct Card;

// Card choosers (dialog 159), filled by the shell: which is
// CHOOSE_CARD_FIRMWARE, _FPGA or _RTB; the chosen card or null (Cancel).
// While null, the card commands report that no card can be chosen.
enum { CHOOSE_CARD_FIRMWARE = 0, CHOOSE_CARD_FPGA = 1, CHOOSE_CARD_RTB = 2 };
extern Card *(*choose_card_hook)(HWND owner, Box *box, int which);

// The common file dialogs the commands run, replaceable by tests:
// GetOpenFileNameW and GetSaveFileNameW unless changed.
typedef BOOL(WINAPI *TransferFileDialog)(OPENFILENAMEW *ofn);
extern TransferFileDialog transfer_open_file_dialog;
extern TransferFileDialog transfer_save_file_dialog;

// The twelve commands; owner is the main window. 0 when the transfer was
// started, 1 when not (already reported). backup: 0 current/startup, 1
// backup/working.
int get_config_file(HWND owner, Box *box, int backup);
int send_config_file(HWND owner, Box *box, int backup);
int send_config_with_network(HWND owner, Box *box);
int get_rtb_config(HWND owner, Box *box, int working);
int send_rtb_config(HWND owner, Box *box);
int send_mainboard_firmware(HWND owner, Box *box);
int send_card_firmware(HWND owner, Box *box);
int send_card_fpga(HWND owner, Box *box);
int get_fae_info(HWND owner, Box *box);

// Greys the Transfer items by what the open device offers (box may be null).
void update_transfer_menu(HMENU menu, Box *box);
// Registers file_transfer_win and tftp_transfer_win.
void register_transfer_classes(HINSTANCE instance);

// Tells the device to start the transfer of path (a local path, or the
// remote name in modes 2 and 4) with its file code and slot; in mode 0 the
// built-in server is started first and serves only this transfer
// (device_sends: the device sends, so the server takes a write request).
// 0 started, 1 reported.
int prepare_file_transfer(HWND owner, Box *box, const wchar_t *path, uint8_t code, uint8_t slot,
                          const char *description, int device_sends);
// getaddrinfo of host (service "161", UDP): numeric text (1025), address and
// its length. 0, or 1.
int resolve_host(const char *host, char *numeric, SOCKADDR_STORAGE *address, int *length);
// The folder picker; folder (260) in and out. 0 chosen, 1 not.
int pick_folder(wchar_t *folder, const wchar_t *title);

// The status window: polls the device every 2 s and posts done_message
// (wParam the final state, lParam the card's index in box->cards + 1, 0
// none) to notify when the user closes it. 0, or 1 when it could not open.
int open_transfer_status(HWND owner, Box *box, int done_message, Card *card, HWND notify, const char *caption,
                         int note_after_seconds, int note_minutes);

// "Enter Remote Filename" (284) with title as the prompt; path (260) in:
// the proposal, out: the typed name. 0 OK, 1 cancelled.
int ask_remote_name(HWND owner, const wchar_t *title, wchar_t *path);

INT_PTR CALLBACK transfer_config_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK remote_filename_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
