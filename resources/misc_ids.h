// Resource identifiers of the ring tool, alarm summary, printing, comments and CSV.
#pragma once

// Map export and import
#define IDD_EXPORT_OPTIONS          142   // "Export Options"
#define IDD_IMPORT_OPTIONS          143   // "Import"
#define IDC_EXPORT_ASSIGNED         1001
#define IDC_EXPORT_UNASSIGNED       1002
#define IDC_IMPORT_SUPPRESS         1003
#define IDC_EXPORT_CANCEL           1027  // Cancel of the export progress popup
#define IDC_IMPORT_CANCEL           1028  // Cancel of the import progress popup

// Endpoint comments
#define IDD_ENDPOINT_INFO           199   // "Set Endpoint Information"
#define IDD_COMMENT_NOT_CONFIGURED  205   // "Tarvo Comment File not configured"
#define IDD_COMMENT_FILE_ERROR      206   // "Tarvo Comment File Error"
#define IDD_COMMENT_READ_ERROR      207   // "Comment File Read Error"
#define IDC_INFO_MAP_SPECIFIC       1344
#define IDC_INFO_IDENTIFIER         1022
#define IDC_INFO_IDENTIFIER2        1024
#define IDC_INFO_IDENTIFIER3        1025
#define IDC_INFO_IDENTIFIER4        1026
#define IDC_INFO_COMMENT            1023
#define IDC_INFO_LABEL2             1034
#define IDC_INFO_LABEL3             1035
#define IDC_INFO_LABEL4             1036
#define IDC_SPECIFY_COMMENT_FILE    1040
