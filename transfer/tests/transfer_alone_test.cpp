// The transfer layer linked with core alone (every object of it, no family
// or shell): the name the device is sent for a chosen file.
#include <gtest/gtest.h>

#include "transfer/transfer_logic.h"

TEST(transfer_alone, device_name_without_the_layers_above)
{
    char name[TRANSFER_PATH_BYTES], root[TRANSFER_PATH_BYTES];
    EXPECT_EQ(TRANSFER_NAME_OK,
              transfer_device_name(1, "C:\\tftp", "c:\\TFTP\\fw\\a.run", name, sizeof name, root, sizeof root));
    EXPECT_STREQ("\\fw\\a.run", name);
    EXPECT_EQ(TRANSFER_NAME_NOT_UNDER_ROOT,
              transfer_device_name(1, "C:\\tftp", "C:\\tftpdata\\a.run", name, sizeof name, root, sizeof root));
}
