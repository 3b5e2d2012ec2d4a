// Win32 side of the message functions: the text-dialog and confirmation
// procedures, dialog placement, and runners for callers that hold a
// finished text or want a plain confirmation. The printf-style functions
// themselves are declared in core/ui.h.
#pragma once

#include <windows.h>

#include "core/ui.h"

// Places window over owner inside the desktop work area (the whole screen
// when the system gives no work area); a null owner centres it on the area.
// Size and Z order stay.
void center_on_owner(HWND window, HWND owner);

// place_dialog_on_open and focus_first_control, which the lower layers'
// dialogs use as well, are declared in core/ui.h.

// Dialog procedure of the text dialogs (templates 277, 278, 279). The
// creation parameter is the message text (marker, caption line, body) or
// null for the template's caption and an empty body. OK ends with 1,
// Cancel with 2.
INT_PTR CALLBACK text_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Plain OK/Cancel dialog procedure (templates 165, 167 and fixed notices):
// OK ends with 1, Cancel with 2.
INT_PTR CALLBACK confirm_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Runs a text-dialog template modally with a finished text; returns 1 (OK)
// or 2 (Cancel, or the dialog could not be opened).
int run_text_dialog(HWND owner, int template_id, const char *text);

// Runs a confirmation template with confirm_dlg_proc; returns 1 (OK) or 2.
int run_confirm_dialog(HWND owner, int template_id);
