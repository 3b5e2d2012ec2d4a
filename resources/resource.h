// Resource identifiers shared by tarvo.rc and the Win32 code.
#pragma once

// String table
#define IDS_WINDOW_TITLE        103   // "Tarvo v3.02"
#define IDS_MAIN_CLASS          109   // main window class name "TARVOv3"

// Dialog templates of the message functions and confirmations
#define IDD_CONFIRM_STORE       165   // "Confirm Store"
#define IDD_CONFIRM_RETRIEVE    167   // "Confirm"
#define IDD_ERROR               277   // text dialog "Error"
#define IDD_CONTINUE_CANCEL     278   // text dialog "Continue/Cancel"
#define IDD_FIRMWARE_NOTICE     279   // text dialog "Controller Firmware Upgrade Notice"

// Controls
#ifndef IDC_STATIC
#define IDC_STATIC              (-1)
#endif
#define IDC_MESSAGE_TEXT        1022  // read-only body of the text dialogs
#include "main_ids.h"
#include "select_ids.h"
#include "mapview_ids.h"
#include "dialogs_ids.h"
#include "transfer_ids.h"
#include "cards_ids.h"
#include "sdh_ids.h"
#include "misc_ids.h"
#include "ring_ids.h"
