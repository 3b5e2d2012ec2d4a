// The transfer settings between the registry variables and the transfer
// record: mode, root, host and user go both ways, the password never.
#include <gtest/gtest.h>

#include <string.h>

#include "shell/device_config.h"
#include "shell/settings.h"
#include "shell/transfer_settings.h"
#include "transfer/transfer_logic.h"

TEST(transfer_settings, round_trip_without_the_password)
{
    settings_defaults();
    settings.ftc_mode = 3;
    strcpy(settings.ftc_root_dir, "C:\\tftp");
    strcpy(settings.ftc_remote_host, "10.1.1.1");
    strcpy(settings.ftc_sftp_username, "ops");
    strcpy(file_transfer_config.sftp_password, "left over");
    strcpy(device_config.host, "192.0.2.7");
    transfer_config_from_settings();
    EXPECT_EQ(3, file_transfer_config.mode);
    EXPECT_STREQ("C:\\tftp", file_transfer_config.root_dir);
    EXPECT_STREQ("10.1.1.1", file_transfer_config.remote_host);
    EXPECT_STREQ("ops", file_transfer_config.sftp_user);
    EXPECT_STREQ("", file_transfer_config.sftp_password);
    ASSERT_NE(nullptr, transfer_device_host_hook);
    EXPECT_STREQ("192.0.2.7", transfer_device_host_hook());

    file_transfer_config.mode = 1;
    strcpy(file_transfer_config.root_dir, "D:\\srv");
    strcpy(file_transfer_config.sftp_password, "secret");
    transfer_config_to_settings();
    EXPECT_EQ(1, settings.ftc_mode);
    EXPECT_STREQ("D:\\srv", settings.ftc_root_dir);
    EXPECT_STREQ("", settings.ftc_sftp_password);

    settings.ftc_mode = 9;  // out of range in the registry: the default
    transfer_config_from_settings();
    EXPECT_EQ(0, file_transfer_config.mode);
}
