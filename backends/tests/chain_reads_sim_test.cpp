// The values the card builders of one open share, against tarvo-sim: inside
// the chain's card loop each is asked once (the O9550R's mapper type for its
// two virtual cards, the O9500R's and R9500I-VOD's view mode for their DS1
// and DS0 views, the R9500I-VOD's XCU grouping for its two XCU cards), and
// outside it every builder asks the device again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/families.h"
#include "backends/tests/sim_family_fixture.h"

namespace {

struct SharedRead {
    const char *profile;
    const char *suffix;  // behind P
};

class ChainReadsSim : public SimFamilyTest {
protected:
    int gets_of(const std::string &oid)
    {
        int n = 0;
        for (const std::string &l : sim_log_brief(&sim, "GET"))
            n += l == "GET " + oid;
        return n;
    }
};

}  // namespace

TEST_F(ChainReadsSim, EachSharedValueIsReadOncePerChainAndAgainOutsideIt)
{
    const SharedRead cases[] = {
        {"o9550r", ".1.3.1.1.2.1"},
        {"o9500r", ".1.101.11.0"},
        {"r9500i-vod", ".1.3.11.0"},
        {"r9500i-vod", ".1.2.1.2.0"},
    };
    bind_device_families();
    for (const SharedRead &c : cases) {
        open_sim(c.profile);
        scan();
        sim_clear_log(&sim);
        box_chain_reads_begin(box);
        build();
        box_chain_reads_end(box);
        EXPECT_EQ(1, gets_of(P + c.suffix)) << c.profile << c.suffix;
        // A card rebuilt outside a chain reads the device as it stands.
        free_cards(box);
        scan();
        sim_clear_log(&sim);
        build();
        EXPECT_EQ(2, gets_of(P + c.suffix)) << c.profile << c.suffix << " outside a chain";
        TearDown();
    }
}
