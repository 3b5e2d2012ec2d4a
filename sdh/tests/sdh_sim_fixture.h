// The SDH configuration tests' fixture: tarvo-sim with a profile, a Box
// over SNMPv1 or v3 with its cards built, the shell's hooks as a script
// (chooser answer, recorded notices, a settable tree test, the "subtree
// replaced" calls) and a fake set of controls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/families.h"
#include "backends/tests/sim_family_fixture.h"
#include "cards/tests/fake_dialog_view.h"
#include "core/box.h"
#include "core/models.h"
#include "core/tests/snmp_test_support.h"
#include "sdh/sdh_config.h"
#include "shell/map_dialogs.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"

namespace sdh_test {

// Stands in for the shell while a test works on cards built from the simulator. The hooks are
// plain functions, so their scripted answers and recorded calls live in these shared variables.
// open starts the simulator, installs the hooks, resets the script, builds the cards and readies
// the fake view; close undoes the hooks before the base teardown. A test sets its answers after
// open, which would otherwise overwrite them.
inline int chooser_code = 0;
inline std::vector<int> choosers_opened;
inline std::vector<SdhChooserParams> choosers;
inline std::vector<std::string> notices;
inline int tree_clear = 1;
inline std::vector<Card *> replaced;

inline int script_chooser(UiWindow, int id, SdhChooserParams *p)
{
    choosers_opened.push_back(id);
    // Copied before code_out is written, so the record shows what the caller passed in.
    choosers.push_back(*p);
    // A zero code means no choice: the parameters stay untouched and the result is 2.
    if (!chooser_code)
        return 2;
    p->code_out = (uint8_t)chooser_code;
    return 1;
}
inline int record_notice(UiWindow, int id, const char *caption)
{
    // Gives entries such as "147 Trib5 AUG1-02"; a null caption leaves just the number and a
    // space.
    notices.push_back(std::to_string(id) + " " + (caption ? caption : ""));
    return 1;
}
inline int scripted_tree(HsEntry *) { return tree_clear; }
inline void record_replaced(Card *card) { replaced.push_back(card); }
inline const SdhShellHooks test_hooks = {script_chooser, record_notice, scripted_tree};

// The shell's chooser logic with the radios left as it checks them, then
// OK: what an unchanged OK gives back.
inline int unchanged_ok_chooser(UiWindow, int id, SdhChooserParams *p)
{
    choosers_opened.push_back(id);
    choosers.push_back(*p);
    // params holds its own output fields, so the results must be copied back to p after
    // chooser_apply.
    ChooserParams params = {p->caption, p->mode_in, p->mode_out, p->code_in, p->code_out, p->option, p->option_enabled};
    ChooserLayout layout;
    if (chooser_layout(id, current_box && current_box->sdh_naming == 1, &params, &layout) != 0)
        return 2;
    chooser_apply(id, &layout, layout.checked, &params);
    p->mode_out = params.mode_out;
    p->code_out = params.code_out;
    return 1;
}
// open installs test_hooks, so a test that wants these must install them afterwards.
inline const SdhShellHooks unchanged_ok_hooks = {unchanged_ok_chooser, record_notice, scripted_tree};

class SdhSimTest : public SimFamilyTest {
protected:
    void open(const char *profile, int version = 1, std::vector<std::string> args = {})
    {
        snmp_version = version;
        open_sim(profile, args);
        // A fatal assertion inside open_sim returns only from that function, so the failure has to
        // be checked here.
        if (HasFatalFailure())
            return;
        install_sdh_config(&test_hooks);
        set_subtree_replaced_handler(record_replaced);
        chooser_code = 0, tree_clear = 1;
        // These outlive a fixture object, so records from an earlier test or an earlier open would
        // otherwise leak in.
        choosers_opened.clear(), choosers.clear(), notices.clear(), replaced.clear();
        ASSERT_EQ(0, box->model->ops->get_controllers(box));
        ASSERT_EQ(0, box->model->ops->rescan_cards(box));
        build();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(ui_records().empty()) << ui_messages();
        view = fake_dialog_view(&controls);
        view.show = fake_view::show;
        view.limit_text = fake_view::limit_text;
        // Cleared last, so the log a test examines starts after the building traffic.
        sim_clear_log(&sim);
    }
    // Ends what open started; the fixture's TearDown calls it too.
    void close()
    {
        set_subtree_replaced_handler(nullptr);
        install_sdh_config(nullptr);
        // The qualified name matters: a plain TearDown() would call close again without end.
        SimFamilyTest::TearDown();
    }
    void TearDown() override { close(); }
    Card *slot(int s)
    {
        // Returns the first card in list order for that slot, passing over entries whose
        // registered value is 252, or null when none is left.
        for (Card *c = box->cards; c; c = c->next)
            if (c->slot == s && c->registered != 252)
                return c;
        return nullptr;
    }
    std::string o(const std::string &suffix) { return P + "." + suffix; }
    ColumnDialogRun port_run(const ColumnDialog *d, HsEntry *e, const char *title = "Trib3 Port-01")
    {
        // The context is a fixture member reused by every port_run, so a later call replaces the
        // title and entry set for an earlier run.
        port_context = {};
        port_context.title = title;
        port_context.entry = e;
        return column_dialog_port_run(d, box, &port_context);
    }
    ColumnDialogRun card_run(const ColumnDialog *d, Card *c, const char *slot_name = "Trib3")
    {
        card_context = {};
        card_context.slot_name = slot_name;
        card_context.card = c;
        return column_dialog_card_run(d, box, &card_context);
    }

    // Tests reset this by assigning {}, which keeps the object's address and so the link that view
    // was given.
    FakeControls controls;
    DialogView view{};
    PortDialogContext port_context{};
    CardDialogContext card_context{};
};

}  // namespace sdh_test
