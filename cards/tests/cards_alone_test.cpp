// The card layer linked with core alone (every object of it, no family, no
// shell): a card module's port entry is made on a card of a box.
#include <gtest/gtest.h>

#include <cstring>

#include "cards/card_modules.h"
#include "core/box.h"
#include "core/card.h"
#include "tests/support/ui_recorder.h"

TEST(cards_alone, makes_a_port_entry_without_any_family)
{
    ui_records_clear();
    Box box = {};
    Card *card = new_card(&box);
    ASSERT_NE(nullptr, card);
    card->slot = card->unit = 3;
    HsEntry *port = add_card_port_entry(card, 2, "Port-%02d", 2, nullptr, 0);
    ASSERT_NE(nullptr, port);
    EXPECT_STREQ("Port-02", port->label);
    EXPECT_EQ(3, port->slot);
    EXPECT_EQ(2, port->port);
    EXPECT_EQ(EP_PATH_NONE, port->peer[EP_SLOT]);
    EXPECT_EQ(port, card->entries);
    free_cards(&box);
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}
