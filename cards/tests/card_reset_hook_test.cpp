// The card popups' reset item opens the shell's Card Reset through its hook.
#include <gtest/gtest.h>

#include "cards/card_dialog.h"

namespace {

Card *seen_card = nullptr;
int hook_calls = 0;
int fake_hook(UiWindow, Card *card)
{
    seen_card = card;
    hook_calls++;
    return 2;
}

TEST(CardResetHook, ResetItemCallsTheHook)
{
    PopupItem items[] = {{"Reset Card", POPUP_CARD_RESET, nullptr, 0, nullptr}};
    Card card = {};
    set_card_reset_hook(fake_hook);
    EXPECT_EQ(run_card_popup(nullptr, &card, 0, 0, items, 1), 0) << "Card Reset ends with 2: nothing to mark";
    EXPECT_EQ(seen_card, &card);
    EXPECT_EQ(hook_calls, 1);
    set_card_reset_hook(nullptr);
    EXPECT_EQ(run_card_popup(nullptr, &card, 0, 0, items, 1), 0);
    EXPECT_EQ(hook_calls, 1);
}

}  // namespace
