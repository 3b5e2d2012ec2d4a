// Rules of the device selection and configuration dialogs that need no
// window: the file password policy, the ".lcf" extension fix-up of saved
// names, which controls of the configuration dialog are enabled for a
// version and its protocols, the values the configuration file cannot
// store, and the wiping of the file password. The dialogs themselves are
// shell/device_select_win.cpp.
#pragma once

#include <cstddef>

#include "core/ui.h"
#include "shell/device_config.h"

enum {
    CONFIG_PASSWORD_MIN_CHARS = 8,
    CONFIG_PASSWORD_MAX_CHARS = 39,  // and at most as many bytes
};

// 1 when password and confirm are equal, not empty, 8 to 39 characters
// long (UTF-8, at most 39 bytes) and hold characters of at least three of
// the four kinds: upper-case A-Z, lower-case a-z, digits 0-9, anything
// else. 0 otherwise.
int config_password_acceptable(const char *password, const char *confirm);

// Length of the folder part of a Windows path: everything up to and
// including its last '\', '/' or drive colon; 0 when the path names no
// folder.
size_t device_path_folder_length(const char *path);

// Gives path the extension ".lcf" unless it has it already (in any letter
// case): an extension of the file-name part is replaced, a name without one
// gets ".lcf" added. Dots in folder names do not count. Writes the result
// into out (size bytes): 0 path kept as it is, 1 changed, -1 the result
// does not fit (out then holds an empty text).
int fix_device_file_extension(const char *path, char *out, size_t size);

// The controls of the configuration dialog that are enabled for a choice
// of version (0 SNMPv1, 3 SNMPv3) and protocols (0 none).
struct DeviceConfigEnables {
    int communities;        // Get and Set Community
    int user_and_context;   // User Name, Context
    int auth_protocol;      // the three Auth Protocol radios
    int auth_pass;
    int priv_protocol;      // the three Priv Protocol radios
    int priv_pass;
    int password;           // Password and Verify Password
};
DeviceConfigEnables device_config_enables(int snmp_version, int auth_protocol, int priv_protocol);

// Checks that the configuration file can hold config as it is: the host is
// one word, communities, names and the comment-file path hold no double
// quote or line break, pass phrases no white space, and SNMPv1 communities
// are not empty (an empty one would come back as "public"). 0 storable; 1
// refused, reported once with error_dialog over owner naming the field.
int check_device_config_storable(UiWindow owner, const DeviceConfig *config);

// Overwrites the file password and its confirmation with zeros.
void wipe_device_config_password(DeviceConfig *config);
