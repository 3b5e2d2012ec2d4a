// Resource identifiers of the device selection and configuration dialogs.
#pragma once

// Dialog templates
#define IDD_EDIT_DEVICE             129   // "Edit Device Configuration"
#define IDD_SELECT_DEVICE           135   // "Select Device Configuration"
#define IDD_CONFIG_PASSWORD         280   // "Enter Configuration File Password"
#define IDD_PASSWORD_MISMATCH       281   // "Password Mismatch"

// "Select Device Configuration" (IDOK is "Connect to Device", IDCANCEL "Exit")
#define IDC_SELECT_BROWSE           1001
#define IDC_SELECT_EDIT_DEVICE      1003
#define IDC_SELECT_NEW_DEVICE       1006
#define IDC_SELECT_PATH             1022
#define IDC_SELECT_SERIAL_CONSOLE   1102

// "Edit Device Configuration" (IDOK is "Save As")
#define IDC_EDIT_FILE_NAME          1022
#define IDC_EDIT_HOST               1023
#define IDC_EDIT_GET_COMMUNITY      1028
#define IDC_EDIT_SET_COMMUNITY      1029
#define IDC_EDIT_USER_NAME          1030
#define IDC_EDIT_AUTH_PASS          1031
#define IDC_EDIT_PRIV_PASS          1032
#define IDC_EDIT_CONTEXT            1033
#define IDC_EDIT_PASSWORD           1035
#define IDC_EDIT_VERIFY_PASSWORD    1036
#define IDC_EDIT_SNMPV1             1037
#define IDC_EDIT_SNMPV3             1038
#define IDC_EDIT_AUTH_MD5           1039
#define IDC_EDIT_AUTH_SHA           1040
#define IDC_EDIT_AUTH_NONE          1041
#define IDC_EDIT_PRIV_DES           1042
#define IDC_EDIT_PRIV_AES           1043
#define IDC_EDIT_PRIV_NONE          1044
#define IDC_EDIT_COMMENT_BROWSE     1101
#define IDC_EDIT_COMMENT_FILE       1334
#define IDC_EDIT_SAVE_ENCRYPTED     1344
#define IDC_EDIT_VIEW_KEYS          1345

// "Enter Configuration File Password"
#define IDC_PASSWORD_FIELD          1022
