// The E3/T3 and FOM7 card popups show their menu whatever number of items
// the card's naming and protection leave, and open the chosen item's dialog;
// with no item left nothing is shown.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "backends/o9400/o9400.h"
#include "backends/o9400x/o9400x.h"
#include "cards/card_dialog.h"
#include "core/box.h"
#include "core/card.h"
#include "sdh/sdh_config.h"
#include "tests/support/ui_recorder.h"

namespace {

// Runs each popup against a scripted CardUi: answer_menu records the item texts and returns the
// preset answer, and note_dialog records the template id instead of showing a dialog. The
// callbacks receive no test state, so these globals carry answers in and results out. Each table
// row builds a fresh card, clears both records, sets the answer and then compares the records with
// what the row expects.
std::vector<std::vector<std::string>> menus;
int menu_answer;
std::vector<int> dialogs_opened;
int answer_menu(UiWindow, const char *const *items, int count, int, int)
{
    // Copies the texts into strings, so the record does not depend on the popup's own array.
    menus.emplace_back(items, items + count);
    return menu_answer;
}
int note_dialog(UiWindow, ColumnDialogRun *run)
{
    dialogs_opened.push_back(run->dialog->template_id);
    return 2;
}

TEST(SdhCardPopupMenus, OneItemStillComesAsAMenu)
{
    static const CardUi ui = {answer_menu, note_dialog, nullptr, nullptr, nullptr};
    set_card_ui(&ui);
    Box box = Box();
    current_box = &box;
    // Answer 0 chooses nothing, so the first row expects its menu but no dialog;
    // POPUP_FIRST_COMMAND on a one-item menu expects template 244.
    struct Case {
        const char *name;
        const CardType *row;
        int protected_pair, sdh_naming, answer;
        std::vector<std::vector<std::string>> menus;
        std::vector<int> dialogs;
    } cases[] = {
        {"E3, SDH naming, no pair", find_card_type(o9400_card_types, 11), 0, 1, 0, {{"Mapping Mode Setup"}}, {}},
        {"E3, SONET naming, a pair", find_card_type(o9400_card_types, 11), 1, 0, POPUP_FIRST_COMMAND,
         {{"TPSG Protection Mode Setup"}}, {244}},
        {"T3, SONET naming, a pair", find_card_type(o9400x_card_types, 9), 1, 0, POPUP_FIRST_COMMAND,
         {{"TPSG Protection Mode Setup"}}, {244}},
        {"E3, SONET naming, no pair", find_card_type(o9400_card_types, 11), 0, 0, POPUP_FIRST_COMMAND, {}, {}},
        {"FOM7, a pair", find_card_type(o9400x_card_types, 37), 1, 1, POPUP_FIRST_COMMAND,
         {{"TPSG Protection Mode Setup"}}, {244}},
        {"FOM7, no pair", find_card_type(o9400x_card_types, 37), 0, 1, POPUP_FIRST_COMMAND, {}, {}},
    };
    for (const Case &c : cases) {
        ASSERT_NE(nullptr, c.row) << c.name;
        Card card = {};
        card.card_type = c.row;
        card.type = (uint8_t)c.row->code;
        card.registered = (uint8_t)c.row->group;
        card.protected_pair = c.protected_pair;
        // current_box points at this box, so the next popup call sees the row's naming.
        box.sdh_naming = c.sdh_naming;
        menus.clear();
        dialogs_opened.clear();
        menu_answer = c.answer;
        // Group 14 is tested before the name; among the remaining rows, a name without "E3" gets
        // the T3 popup.
        CardPopup popup = c.row->group == 14 ? fom7_card_popup : strstr(c.row->name, "E3") ? e3_card_popup : t3_card_popup;
        EXPECT_EQ(0, popup(nullptr, &card, 0, 0)) << c.name;
        EXPECT_EQ(c.menus, menus) << c.name;
        EXPECT_EQ(c.dialogs, dialogs_opened) << c.name;
    }
    // box is a local, so the global pointer must be dropped before it goes out of scope.
    current_box = nullptr;
    set_card_ui(nullptr);
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

}  // namespace
