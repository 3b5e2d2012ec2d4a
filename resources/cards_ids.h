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
