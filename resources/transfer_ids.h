// Resource identifiers of the file transfer dialogs and windows.
#pragma once

#define IDD_TRANSFER_CONFIG 283
#define IDD_REMOTE_FILENAME 284

// Dialog 283 "File Transfer Configuration"
#define IDC_FTC_MODE_EMBEDDED 2830
#define IDC_FTC_MODE_LOCAL_TFTP 2831
#define IDC_FTC_MODE_REMOTE_TFTP 2832
#define IDC_FTC_MODE_LOCAL_SFTP 2833
#define IDC_FTC_MODE_REMOTE_SFTP 2834
#define IDC_FTC_ROOT 2835
#define IDC_FTC_BROWSE 2836
#define IDC_FTC_HOST 2837
#define IDC_FTC_USER 2838
#define IDC_FTC_PASSWORD 2839
#define IDC_FTC_HELP 2840

// Dialog 284 "Enter Remote Filename"
#define IDC_RFN_TITLE 2841
#define IDC_RFN_NAME 2842
