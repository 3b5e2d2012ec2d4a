// The R9500I-VOD 8GESW card's VCG configuration dialog (o9505_vcg_dialog_win.cpp).
#pragma once

// Registers the dialog's procedure with the card dialogs; made by the
// shell's start-up. 0, or 1 when the card dialog table is full.
int install_vcg_dialog();
