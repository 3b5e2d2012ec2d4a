// Resource identifiers of the map, reset and chooser dialogs, chassis view, consoles.
#pragma once

// Dialog templates
#define IDD_NOTICE_PATH         147   // "Path not clear."
#define IDD_HO_GRANULARITY      148
#define IDD_LO_GRANULARITY      149
#define IDD_ETHERNET_MODE       152
#define IDD_WAN_GRANULARITY     153
#define IDD_NOTICE_CARD         154
#define IDD_MAPPING_MODE        155
#define IDD_LINE_TYPE           156
#define IDD_SELECT_MAP          157   // "Select Map"
#define IDD_ACTIVE_MAP          158   // "Active Map Change"
#define IDD_CHOOSE_CARD         159   // "Choose Card"
#define IDD_CARD_RESET          160   // "Card Reset"
#define IDD_SERIAL_PORT         161   // "Select Serial Console Port"
#define IDD_TELNET_SSH          162   // "Telnet/SSH Management"
#define IDD_SYSTEM_RESET        198   // "System Reset"
#define IDD_CLEAR_MAP           211   // "Clear All Map"

// Controls
#define IDC_DLG_RADIO1          1037  // first radio of the map dialogs, choosers, resets, baud rates
#define IDC_MAP_NONE            1041  // "none" of Clear All Map
#define IDC_CARD_LIST           1018  // list box of Choose Card
#define IDC_RESET_MESSAGE       1022  // message box of the reset dialogs
#define IDC_RESET_STATUS        1023  // status line of the reset dialogs
#define IDC_COLD_RESET          1008
#define IDC_WARM_RESET          1009
#define IDC_COM_PORT            1001  // editable drop-down of dialog 161
#define IDC_TELNET_ON           1050
#define IDC_TELNET_OFF          1051
#define IDC_SSH_ON              1052
#define IDC_SSH_OFF             1053

// The chassis window's child id (WM_COMMAND to the owner after a click).
#define IDC_CHASSIS_WINDOW      1100
