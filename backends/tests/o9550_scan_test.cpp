// The O9550R card scan against tarvo-sim over UDP: the card order and
// addresses of every model, the one GET of every slot's installed and
// registered codes, the strict mismatch list, unknown types, and answers
// whose names are not what was asked for (another length, another slot).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/o9550/o9550.h"
#include "backends/o9550/o9550_cards.h"
#include "core/box.h"
#include "core/models.h"
#include "core/tests/snmp_test_support.h"
#include "shell/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"
#include "backends/tests/sim_family_fixture.h"

namespace {

class O9550Scan : public SimFamilyTest {
protected:
    void open(const char *profile, std::vector<std::string> args = {})
    {
        open_sim(profile, args, 300000);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(0, o9550_get_controllers(box)) << ui_messages();
        sim_clear_log(&sim);
        ui_records_clear();
    }
    // "type@slot/unit/position" of every card, in list order.
    std::vector<std::string> cards()
    {
        std::vector<std::string> out;
        for (Card *c = box->cards; c; c = c->next)
            out.push_back(std::to_string(c->type) + "@" + std::to_string(c->slot) + "/" + std::to_string(c->unit) +
                          "/" + std::to_string(c->position));
        return out;
    }
    Card *card_at(int slot, int position)
    {
        for (Card *c = box->cards; c; c = c->next)
            if (c->slot == slot && c->position == position)
                return c;
        return nullptr;
    }
    const std::vector<std::string> LEADING = {"252@1/1/1", "252@2/2/2", "251@3/3/3", "250@18/18/4"};
};

TEST_F(O9550Scan, O9550RReadsSixteenSlotsInOneRequest)
{
    open("o9550r");
    ASSERT_EQ(0, o9550_rescan_cards(box)) << ui_messages();
    // The card table in one request (the sDTE card's interface read aside).
    std::vector<std::string> gets;
    std::vector<long> seqs;
    for (const SimLogEntry &e : sim_log(&sim))
        if (e.oid.find(P + ".1.7.2.1.") == 0) {
            gets.push_back(e.brief());
            seqs.push_back(e.seq);
        }
    ASSERT_EQ(32u, gets.size());
    EXPECT_EQ("GET " + P + ".1.7.2.1.3.1", gets[0]);
    EXPECT_EQ("GET " + P + ".1.7.2.1.2.1", gets[1]);
    EXPECT_EQ("GET " + P + ".1.7.2.1.3.16", gets[30]);
    EXPECT_EQ("GET " + P + ".1.7.2.1.2.16", gets[31]);
    EXPECT_EQ(seqs.front(), seqs.back());
    std::vector<std::string> want = LEADING;
    const int codes[16] = {25, 26, 4, 8, 11, 12, 16, 21, 43, 52, 50, 45, 38, 42, 31, 28};
    for (int s = 1; s <= 16; s++)
        want.push_back(std::to_string(codes[s - 1]) + "@" + std::to_string(s) + "/" + std::to_string(s) + "/" +
                       std::to_string(s + 4));
    want.push_back("0@17/17/21");
    EXPECT_EQ(want, cards());
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
    Card *ds1 = card_at(3, 3);
    ASSERT_NE(nullptr, ds1);
    EXPECT_EQ(1, ds1->popup_unchecked);
    EXPECT_STREQ("CC4A", card_at(1, 1)->name);
    Card *em = card_at(4, 8);
    EXPECT_NE(nullptr, em->popup);
    EXPECT_EQ(0, em->popup_unchecked);
    EXPECT_NE(nullptr, card_at(10, 14)->popup);  // 8DBRA
    EXPECT_EQ(nullptr, card_at(3, 7)->popup);  // V.35
    EXPECT_STREQ("In-Band", card_slot_name(box, card_at(17, 21)));
}

TEST_F(O9550Scan, SmallModelsReadNineSlotsAndAnAbsentControllerIsEmpty)
{
    open("o9550r-c");
    ASSERT_EQ(0, o9550_rescan_cards(box)) << ui_messages();
    EXPECT_EQ(18u, sim_log_brief(&sim, "GET").size());
    std::vector<std::string> got = cards();
    ASSERT_EQ(14u, got.size());
    EXPECT_EQ("252@1/1/1", got[0]);
    EXPECT_EQ("1@2/2/2", got[1]);
    EXPECT_EQ("8@9/9/13", got[12]);
    EXPECT_EQ("0@17/17/21", got[13]);
}

TEST_F(O9550Scan, EveryRegisteredDifferenceIsListed)
{
    open("o9550r-d", {"--fault", "value P.1.7.2.1.3.5 integer 200", "--fault", "value P.1.7.2.1.2.7 integer 4"});
    ASSERT_EQ(0, o9550_rescan_cards(box)) << ui_messages();
    // Slot 4: FXO registered as FXS; slot 5: a type the table does not know
    // (registered empty); slot 7: empty but registered as V.35.
    EXPECT_EQ((std::vector<std::string>{"Installed cards do not match registered cards in slot:\nD, E, H, \nPlease "
                                        "exit and correct this mismatch using the O9550R-D\nterminal/telnet console."}),
              texts());
    Card *unknown = card_at(5, 9);
    ASSERT_NE(nullptr, unknown);
    EXPECT_EQ(255u, unknown->card_type->code);
    EXPECT_EQ(14u, cards().size());
}

TEST_F(O9550Scan, AnswersForOtherObjectsFailTheScan)
{
    struct Case {
        const char *fault;
        const char *text;
    };
    const Case cases[] = {
        {"rename P.1.7.2.1.3.2 P.1.7.2.1.3.200", nullptr},
        {"rename P.1.7.2.1.3.2 P.1.7.2.1.3.9", nullptr},
        {"rename P.1.7.2.1.3.2 P.1.7.2.1.3.2.1", "vars->name_length wrong size"},
    };
    for (const Case &c : cases) {
        // A slot answered under another name says nothing about the slot
        // asked for: no I/O card at all rather than a phantom or a hole.
        open("o9550r", {"--fault", c.fault});
        ASSERT_EQ(1, o9550_rescan_cards(box)) << c.fault;
        EXPECT_EQ(LEADING, cards()) << c.fault;
        ASSERT_EQ(1u, ui_records().size()) << c.fault << ui_messages();
        if (c.text)
            EXPECT_EQ(c.text, ui_records()[0].text);
        for (Card *k = box->cards; k; k = k->next)
            EXPECT_LE(k->position, 21);
        TearDown();
        box = nullptr;
    }
}

TEST_F(O9550Scan, NoAnswerKeepsThePseudoCards)
{
    open("o9550r", {"--fault", "drop P.1.7.2.1"});
    EXPECT_EQ(1, o9550_rescan_cards(box));
    EXPECT_EQ(LEADING, cards());
    EXPECT_EQ((std::vector<std::string>{"A communication error occured with " + std::string(box_host(box)) +
                                        " while reading configuration.\n-Verify network connection.\n-Rescan device\n"}),
              texts());
}

}  // namespace
