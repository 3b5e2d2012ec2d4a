// The map, reset and chooser dialogs (templates 147-160, 198, 211) as
// functions the main window and the card and port popups call.
#pragma once

#include <windows.h>

#include "shell/map_dialogs.h"

// "Select Map" (157); with_cancel non-zero shows Cancel. 1 when
// box->displayed_map changed, 2 otherwise.
int select_map_dialog(HWND owner, Box *box, int with_cancel);
// "Active Map Change" (158). 1 when box->active_map changed; *previous_active
// then holds the number before, which activate_chosen_map restores when the
// device refuses the activation. 2 otherwise.
int active_map_change_dialog(HWND owner, Box *box, int *previous_active);
// "Clear All Map" (211): clears the chosen map itself. 1 when the displayed
// map was cleared, 2 otherwise.
int clear_all_map_dialog(HWND owner, Box *box);
// Notices 147 and 154 with the caption; 1 or 2.
int notice_dialog(HWND owner, int template_id, const char *caption);
// Choosers 148, 149, 152, 153, 155, 156 (labels by current_box's naming):
// 1 OK (outputs written), 2 Cancel.
int chooser_dialog(HWND owner, int template_id, ChooserParams *params);
// "System Reset" (198): 1 when a reset was sent and the dialog left after
// it, 2 otherwise.
int reset_system_dialog(HWND owner, Box *box);
// "Choose Card" (159): the chosen card, or null.
Card *choose_card_dialog(HWND owner, Box *box);
// "Choose Card" for a CardChoice (the transfer commands' firmware, FPGA
// and RTB choosers); the chosen card or null.
Card *choose_card_for(HWND owner, Box *box, int choice);
// "Card Reset" (160) for a card with the prompt text; always 2.
int card_reset_dialog(HWND owner, Box *box, Card *card, const char *text, int cold_only);
// Tools / Reset Card: Choose Card, then Card Reset with the standard prompt
// and the model's cold-only rule. Always 2.
int reset_card_command(HWND owner, Box *box);

INT_PTR CALLBACK select_map_dlg_proc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK active_map_dlg_proc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK clear_map_dlg_proc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK notice_dlg_proc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK ho_granularity_dlg_proc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK lo_granularity_dlg_proc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK ethernet_mode_dlg_proc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK wan_granularity_dlg_proc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK mapping_mode_dlg_proc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK line_type_dlg_proc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK system_reset_dlg_proc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK choose_reset_card_dlg_proc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK card_reset_dlg_proc(HWND, UINT, WPARAM, LPARAM);
