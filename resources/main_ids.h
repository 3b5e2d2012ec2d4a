// Resource identifiers of the main window: menu, accelerators, About.
#pragma once

// Gives the main window's resources and menu commands the numbers that the resource script and the
// code handling WM_COMMAND must agree on. Menu items and accelerators report the same command
// number, so one handler can serve both.
#define IDI_MAIN_ICON               136
// Windows looks resources up by type and number, so a menu and an accelerator table can share 109.
#define IDR_MAIN_MENU               109   // menu and accelerator table
#define IDD_ABOUT                   103
// A control number has to be unique only within its own dialog.
#define IDC_ABOUT_TITLE             1007

// Menu commands
#define IDM_ABOUT                   104
#define IDM_EXIT                    105
// The numbers from here on have gaps, such as 32772, so they cannot be walked as a continuous
// range.
#define IDM_SELECT_DEVICE           32771
#define IDM_RETRIEVE_BACKUP         32773
#define IDM_RESCAN                  32775
#define IDM_EXPORT_MAP              32780
#define IDM_IMPORT_MAP              32781
#define IDM_ULSR_MAPPING            32782
#define IDM_PRINT_SCREEN            32783
#define IDM_SIMPLE_VIEW             32788
#define IDM_SHOW_CHASSIS            32789
#define IDM_SNCP_VIEW               32790
#define IDM_SELECT_DISPLAYED_MAP    32792
#define IDM_ACTIVE_MAP_CHANGE       32793
#define IDM_STORE                   32794
#define IDM_GET_CURRENT_CONFIG      32796
#define IDM_SEND_CURRENT_CONFIG     32797
#define IDM_SEND_MAINBOARD_FW       32798
#define IDM_SEND_CARD_FW            32799
#define IDM_GET_BACKUP_CONFIG       32801
#define IDM_SEND_BACKUP_CONFIG      32802
#define IDM_GET_RTB_STARTUP         32803
#define IDM_GET_RTB_WORKING         32804
#define IDM_SEND_RTB_CONFIG         32805
#define IDM_TELNET_CONSOLE          32806
#define IDM_SERIAL_CONSOLE          32807
#define IDM_SSH_CONSOLE             32808
#define IDM_READ_ALL_XC             32809
#define IDM_RESET_SYSTEM            32810
#define IDM_ACTIVATE                32811
#define IDM_LARGE_FONT              32812
#define IDM_CLEAR_ALL_MAP           32813
#define IDM_GET_FAE_INFO            32815
#define IDM_ALARM_SUMMARY           32817
#define IDM_SEND_CARD_FPGA          32818
#define IDM_RESET_CARD              32819
#define IDM_ENABLE_TELNET_SSH       32820
#define IDM_SEND_CONFIG_NETWORK     32822
// Command numbers travel in 16 bits and must be read as unsigned: as a signed short, 32824 would
// become -32712.
#define IDM_STORE_CONFIG            32824
