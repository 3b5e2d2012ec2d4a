// The transfer settings between the registry variables (shell/settings.h)
// and the transfer code's own record (transfer/transfer_logic.h), and the
// device texts the transfer commands read from the shell.
#include "shell/transfer_settings.h"

#include <stdio.h>

#include "shell/device_config.h"
#include "shell/settings.h"
#include "transfer/transfer_logic.h"

namespace {
const char *device_host() { return device_config.host; }
const char *device_file() { return device_file_path; }
}  // namespace

void transfer_config_from_settings()
{
    FileTransferConfig &c = file_transfer_config;
    c.mode = settings.ftc_mode >= 0 && settings.ftc_mode <= 4 ? settings.ftc_mode : 0;
    snprintf(c.root_dir, sizeof c.root_dir, "%s", settings.ftc_root_dir);
    snprintf(c.remote_host, sizeof c.remote_host, "%s", settings.ftc_remote_host);
    snprintf(c.sftp_user, sizeof c.sftp_user, "%s", settings.ftc_sftp_username);
    c.sftp_password[0] = '\0';
    transfer_device_host_hook = device_host;
    transfer_device_file_hook = device_file;
}

void transfer_config_to_settings()
{
    const FileTransferConfig &c = file_transfer_config;
    settings.ftc_mode = c.mode;
    snprintf(settings.ftc_root_dir, sizeof settings.ftc_root_dir, "%s", c.root_dir);
    snprintf(settings.ftc_remote_host, sizeof settings.ftc_remote_host, "%s", c.remote_host);
    snprintf(settings.ftc_sftp_username, sizeof settings.ftc_sftp_username, "%s", c.sftp_user);
}
