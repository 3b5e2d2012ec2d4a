// Resource identifiers of the card module dialogs.
#pragma once

// Controls of the T1/E1 and 6UDTEA dialogs: the radio button of value v of
// column c is 1100 + 10c + v, the text, edit or list of column c 1400 + c.
// The TDMoE, ECA and ABRA dialogs use 1022.. and 1037.. as named there.

#define IDD_CARD_QE1_CONFIG              191   // "E1 Configuration"
#define IDD_CARD_QT1_CONFIG              172   // "T1 Configuration"
#define IDD_CARD_TRI_T1_CONFIG           213   // "tri-T1 Configuration"
#define IDD_CARD_MT1_CONFIG              186   // "T1 Configuration"
#define IDD_CARD_ME1_CONFIG              187   // "E1 Configuration"
#define IDD_CARD_TDMOE_TRIB_MODE         180   // "Transport Mode"
#define IDD_CARD_TDMOE_PORT              181   // "TDMoE"
#define IDD_CARD_TDMOE_MISC              182   // "TDMoE Misc."
#define IDD_CARD_ECA_MODE                195   // "ECA Mode"
#define IDD_CARD_ECA_CANCELLATION        196   // "ECA Cancellation Config"
#define IDD_CARD_ABRA_FORMAT             208   // "ABRA Format"
#define IDD_CARD_ABRA_SILENCE            209   // "ABRA Silence Detection"
#define IDD_CARD_ABRA_GROUP_FUNCTION     251   // "ABRA Group Function"
#define IDD_CARD_ABRA_SWITCH             210   // "ABRA Switch Config"
#define IDD_CARD_ABRA_CONFERENCE         252   // "ABRA Conference Members"
#define IDD_CARD_UDTEA6_MODE             216   // "6UDTEA Mode"
#define IDD_CARD_UDTEA6_CONFIG           215   // "6UDTEA Configuration"
#define IDD_CARD_UDTEA6_M2_PORT          218   // "6UDTEA Port Config"
#define IDD_CARD_UDTEA6_M4_PORT          217   // "6UDTEA Port Config"

// Voice cards: radios 1100 + 10c + v and texts 1400 + c as above; the port
// dialogs' range 1022/1023, gains 1024/1025, FXO level list 1026 and
// detected level 1027; signaling cells 1101.. (fixed cells 1022..1029).
#define IDD_CARD_EM                      175   // "E&M"
#define IDD_CARD_EM_GAIN                 176   // "E&M Gain"
#define IDD_CARD_FXS                     177   // "FXS"
#define IDD_CARD_FXS_GAIN                178   // "FXS Gain"
#define IDD_CARD_FXS_SIGNALING           179
#define IDD_CARD_MAG                     183   // "Magneto"
#define IDD_CARD_MAG_PORT                184   // "Magneto"
#define IDD_CARD_MAG_SIGNALING           185
#define IDD_CARD_FXO                     188   // "FXO"
#define IDD_CARD_FXO_GAIN                189   // "FXO Gain"
#define IDD_CARD_FXO_SIGNALING           190
// 8DBRA: radios 1037.., status and count 1022, port map cells 1101..1228,
// RS-232 port list 1081, Clear-All Selected Port 1229, Clear-All 1230.
#define IDD_CARD_DBRA_BACKUP             193   // "8DBRA Backup Configuration"
#define IDD_CARD_DBRA_DATA_MODE          194   // "8DBRA Data Mode"
#define IDD_CARD_DBRA_PORT_MAP           248   // "DBRA Port Map"
#define IDD_CARD_DBRA_BAUD_RATE          249   // "DBRA RS-232 Port Baud Rate"
#define IDD_CARD_DBRA_LOOP_BACK          250   // "DBRA RS-232 LoopBack"
// Data port cards: radios 1100 + 10c + v, texts and lists 1400 + c.
#define IDD_CARD_X50_PORT                173   // "X.50 Configuration"
#define IDD_CARD_LS_OPTICAL_PORT         174   // "LS-Optical"
#define IDD_CARD_FOM1_PORT               212   // "Dialog"
#define IDD_CARD_OCUDP_PORT              214   // "OCUDP8"
