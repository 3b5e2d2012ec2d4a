// The device configuration record: how to reach one device (address, SNMP
// version and credentials, comment file, file password). The session code
// reads it; the shell reads and writes it as a device configuration file.
#pragma once

// Paths are kept as UTF-8 in native code; the Win32 edge converts them to
// and from the 260-character wide paths of the file dialogs.
enum { DEVICE_CONFIG_PATH_CHARS = 260, DEVICE_CONFIG_PATH_BYTES = 260 * 3 + 1 };

struct DeviceConfig {
    char file_path[DEVICE_CONFIG_PATH_BYTES];     // default "newdevice.lcf"
    char comment_file[DEVICE_CONFIG_PATH_BYTES];  // empty
    char host[256];                               // "192.168.1.1"
    int snmp_version;                             // 0 SNMPv1, 3 SNMPv3
    char get_community[40];                       // "public"
    char set_community[40];                       // "public"
    char security_username[40];
    char context_name[40];
    int auth_protocol;                            // 0 none, 1 MD5, 2 SHA
    int priv_protocol;                            // 0 none, 1 DES, 2 AES
    char auth_key[34];
    char priv_key[34];
    int encrypted;
    char password[40];
    char password_confirm[40];
};
