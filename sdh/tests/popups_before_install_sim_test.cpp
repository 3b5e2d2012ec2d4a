// Every SDH family's trees open the same right-click handlers whether they
// were built before or after the SDH configuration was installed, over UDP
// against tarvo-sim: the handlers are found by each card's and node's popup
// kind and family when the menu opens, so the install has nothing to copy.
// This program installs nothing before its first builds.
#include <gtest/gtest.h>

#include <vector>

#include "backends/families.h"
#include "backends/tests/sim_family_fixture.h"
#include "sdh/sdh_config.h"

namespace {

struct Handlers {
    std::vector<CardPopup> cards;
    std::vector<EntryPopup> nodes;
};

void collect(const HsEntry *e, std::vector<EntryPopup> *out)
{
    for (; e; e = e->next) {
        out->push_back(sdh_popup_of(e));
        collect(e->child, out);
    }
}

size_t opening(const Handlers &h)
{
    size_t n = 0;
    for (CardPopup p : h.cards)
        n += p != nullptr;
    for (EntryPopup p : h.nodes)
        n += p != nullptr;
    return n;
}

const char *const profiles[] = {"o9400r",         "o9400r-t1", "z9400e-vir16",    "z9400e-tog",
                                "z9400e-ptn10g",  "o9500r",    "r9500i-vod-pdh",  "r9500i-vod-b2g5",
                                "r9500i-vod-cards", "o9550r"};

class PopupsBeforeInstall : public SimFamilyTest {
protected:
    // Every card's and node's handler of the profile's device, in tree order.
    void handlers_of(const char *profile, Handlers *h)
    {
        bind_device_families();
        open_sim(profile);
        if (HasFatalFailure())
            return;
        scan();
        build();
        for (Card *c = box->cards; c; c = c->next) {
            h->cards.push_back(sdh_popup_of(c));
            collect(c->entries, &h->nodes);
        }
        TearDown();
    }
};

TEST_F(PopupsBeforeInstall, TreesBuiltBeforeTheInstallOpenTheSameHandlers)
{
    const size_t count = sizeof profiles / sizeof profiles[0];
    std::vector<Handlers> before(count), after(count);
    for (size_t i = 0; i < count; i++) {
        SCOPED_TRACE(profiles[i]);
        ASSERT_NO_FATAL_FAILURE(handlers_of(profiles[i], &before[i]));
    }
    install_sdh_config(nullptr);
    for (size_t i = 0; i < count; i++) {
        SCOPED_TRACE(profiles[i]);
        ASSERT_NO_FATAL_FAILURE(handlers_of(profiles[i], &after[i]));
        EXPECT_GT(opening(after[i]), 0u) << "the device shows popups at all";
        EXPECT_EQ(after[i].cards, before[i].cards);
        EXPECT_EQ(after[i].nodes, before[i].nodes);
    }
}

}  // namespace
