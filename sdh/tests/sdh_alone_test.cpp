// The SDH layer linked with core, cards and the families alone (every object
// of it, no transfer or shell): its plain rules answer.
#include <gtest/gtest.h>

#include "sdh/sdh_config.h"

TEST(sdh_alone, port_range_and_trace_rules_without_the_layers_above)
{
    EXPECT_EQ(0, check_port_range(1, 21, 1, 21));
    EXPECT_EQ(1, check_port_range(1, 22, 1, 21));
    EXPECT_EQ(15, trace_text_limit(2));
    EXPECT_EQ(62, trace_text_limit(3));
}
