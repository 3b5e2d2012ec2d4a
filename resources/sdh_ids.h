// Resource identifiers of the SDH, optical and mapper dialogs.
#pragma once

// Radio button of value v of column c (or group c): 2100 + 10c + v.

#define IDD_SDH_CUSTOMER_INFO        221
#define IDD_SDH_E1_LINE              222
#define IDD_SDH_E1T1_TRACE           223
#define IDD_SDH_RDI                  224
#define IDD_SDH_LIU_HIGHZ            225
#define IDD_SDH_T1_LINE              226
#define IDD_SDH_T1_MAPPING           227
#define IDD_SDH_LINE_OVERHEAD        228
#define IDD_SDH_HO_OVERHEAD          229
#define IDD_SDH_STM_CUSTOMER         230
#define IDD_SDH_DCC                  231
#define IDD_SDH_TPSG_MODE            246
#define IDD_SDH_TPSG_SWITCH          247
// The fixed controls run from 2001 to 2033, below 2100 where the computed radio ids begin, so a
// radio never shares a number with them. The ring tool uses some of the same numbers, which works
// because a control id is looked up within one parent window.
#define IDC_SDH_FROM                 2001
#define IDC_SDH_THROUGH              2002
#define IDC_SDH_TEXT                 2003
#define IDC_SDH_LIMIT                2004
#define IDC_SDH_NOTE                 2005
#define IDC_SDH_ALL                  2006
#define IDC_SDH_ACTIVE               2007
#define IDC_SDH_STATUS               2008
#define IDC_SDH_TIMER                2009
#define IDC_TRACE_MODE               2010
#define IDC_TRACE_EXP                2020
#define IDC_TRACE_TX                 2021
#define IDC_TRACE_RX                 2022
#define IDC_TRACE_HINT               2023
#define IDC_TRACE_HINT2              2024
#define IDC_TRACE_EXP_LABEL          2025
#define IDC_TRACE_TX_LABEL           2026
#define IDC_TRACE_RX_LABEL           2027
// Adds the trace mode to the base number, so mode 1 gives 2011 and mode 6 gives 2016. Offsets must
// stay below 10, since 2020 is already IDC_TRACE_EXP.
#define IDC_TRACE_MODE_N(m)          (2010 + (m))
#define IDD_SDH_E3_LINE              240
#define IDD_SDH_E3T3_TRACE           241
#define IDD_SDH_T3_LINE              242
#define IDD_SDH_T3M13_LINE           243
#define IDD_SDH_E3T3_TPSG_MODE       244
#define IDD_SDH_E3T3_TPSG_SWITCH     245
// Numbered on from the trace labels, which end at 2027, so these can stand in one dialog with the
// trace controls without a clash.
#define IDC_TRACE_NAME_LENGTH        2030
#define IDC_TRACE_NAME_EXP           2031
#define IDC_TRACE_NAME_TX            2032
#define IDC_TRACE_NAME_RX            2033
#define IDD_SDH_MSP                  232
// The O9550R family's E1/T1 mapper dialogs.
#define IDD_MAPPER_TYPE              168
#define IDD_MAPPER_E1                169
#define IDD_MAPPER_T1                171
