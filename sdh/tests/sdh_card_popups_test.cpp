// The PTN10G's and the R9500I-VOD's popups against a scripted device with
// the shell hooks and the card UI stubbed: the T3-M13 line type runs the
// path-clear test before its chooser, writes its object and rebuilds only
// that port; the AU popups write the one column of the kind's table and
// rebuild the leaves; the VCG popup's one-item menu opens dialog 253 with
// the node; every rebuild tells the views.
#include "backends/families.h"
#include "backends/sdh/sdh_rows.h"
#include "backends/tests/am3440_test_support.h"

#include "backends/o9505/o9505_cards.h"
#include "cards/card_dialog.h"
#include "cards/card_framework.h"
#include "sdh/sdh_card_popups.h"
#include "sdh/sdh_config.h"
#include "shell/map_dialogs.h"

namespace {

// Given both to the TestBox and to p_oid, so the scripted objects sit under the prefix that the
// popups of a box of this model read and write.
const uint32_t M = 9505;
Oid P(std::initializer_list<oid> suffix) { return p_oid(suffix, M); }

int chooser_calls = 0, chooser_answer = 0, last_chooser = 0;
SdhChooserParams last_params;
// Copies the parameters before filling in code_out, so last_params shows what the popup handed
// over and not the answer. An answer of 0 makes it return 2 instead of 1.
int chooser(UiWindow, int id, SdhChooserParams *p)
{
    chooser_calls++;
    last_chooser = id;
    last_params = *p;
    p->code_out = (uint8_t)chooser_answer;
    return chooser_answer ? 1 : 2;
}
int notices = 0;
int notice(UiWindow, int, const char *)
{
    notices++;
    return 1;
}
// What the path-clear hook returns: 1 lets a line type change go on to its chooser, 0 makes the
// popup show the notice and stop.
int clear = 1;
int unmapped(HsEntry *) { return clear; }
const SdhShellHooks hooks = {chooser, notice, unmapped};

int replaced = 0;
void on_replaced(Card *) { replaced++; }

int menu_calls = 0, dialog_id = 0;
HsEntry *dialog_entry = nullptr;
int fake_menu(UiWindow, const char *const *items, int count, int, int)
{
    menu_calls++;
    EXPECT_EQ(1, count);
    EXPECT_STREQ("Edit VCG Granularity/LCAS/Encap/Profile", items[0]);
    return POPUP_FIRST_COMMAND;
}
// The cast holds only for dialogs whose record is a PortDialogContext. Just the entry pointer is
// kept, since the record itself belongs to the caller.
int fake_dialog(UiWindow, int id, void *record)
{
    dialog_id = id;
    dialog_entry = static_cast<PortDialogContext *>(record)->entry;
    return 1;
}
const CardUi fake_ui = {fake_menu, nullptr, fake_dialog, nullptr, nullptr};

struct PopupFixture : ::testing::Test {
    TestBox tb{M};
    ScriptedDevice device;
    // One row shared by every card a test creates: card() overwrites it, so a second card also
    // changes what the first one's card_type points to. Finish with one card before creating the
    // next.
    CardType row = {};
    void SetUp() override
    {
        use_device(&device);
        tb.box->sdh_naming = 1;
        current_box = tb.box;
        install_sdh_config(&hooks);
        set_subtree_replaced_handler(on_replaced);
        // chooser_answer is not reset here and carries over from test to test, so a test that uses
        // chooser() sets it before opening a popup.
        chooser_calls = notices = replaced = 0;
        clear = 1;
    }
    // The hooks, the replaced handler, the card UI and current_box are globals that outlive the
    // fixture. They are cleared here, before tb is destroyed, so that nothing keeps pointing at
    // its box.
    void TearDown() override
    {
        install_sdh_config(nullptr);
        set_subtree_replaced_handler(nullptr);
        set_card_ui(nullptr);
        current_box = nullptr;
    }
    // Slot, unit and position get the same number, so an object index built from any of them
    // matches the scripted one. Tests that script only port 1 narrow port_count or the row's
    // last_port before calling the builder.
    Card *card(unsigned code, CardBuilder builder, uint8_t slot)
    {
        row.code = code;
        row.name = "test";
        row.first_port = 1;
        row.last_port = 2;
        row.builder = builder;
        row.family = &o9505_description;
        Card *c = new_card(tb.box);
        c->slot = c->unit = c->position = slot;
        c->type = (uint8_t)code;
        c->card_type = &row;
        c->name = "test";
        c->port_count = 2;
        return c;
    }
    // Lists the variables of the SET requests in order as "suffix=value", dropping the first 8
    // sub-identifiers, as in "7.1.1.1.4.6.2=3". It reads the whole request log, so tests clear
    // that first to see one popup's writes alone.
    std::vector<std::string> sets()
    {
        std::vector<std::string> out;
        for (const SeenRequest &r : seen_requests())
            if (r.command == SNMP_MSG_SET)
                for (const SeenVar &v : r.vars)
                    out.push_back(oid_text(std::vector<oid>(v.name.begin() + 8, v.name.end())) + "=" +
                                  std::to_string(v.integer));
        return out;
    }
};

TEST_F(PopupFixture, T3m13LineTypeChecksThePathsThenRebuildsThePort)
{
    // Line type 4 on each port of slot 6, which builds 21 children per port; the later change to 3
    // gives 28.
    for (oid p = 1; p <= 3; p++)
        device.objects[P({7, 1, 1, 1, 4, 6, p})] = 4;
    device.objects[P({7, 1, 5, 1, 2, 6})] = 1;
    Card *c = card(38, sdh_row_build_t3m13, 6);
    ASSERT_EQ(0, c->card_type->builder(tb.box, c));
    HsEntry *port2 = c->entries->next;
    ASSERT_EQ(o9505_t3m13_port_popup, sdh_popup_of(port2));
    ASSERT_EQ(21, port2->child_count);

    // Mapped paths below: the notice, no chooser, nothing written.
    clear = 0;
    seen_requests().clear();
    EXPECT_EQ(0, sdh_popup_of(port2)(nullptr, port2, "Slot 6 Port-02", 0, 0));
    EXPECT_EQ(1, notices);
    EXPECT_EQ(0, chooser_calls);
    EXPECT_TRUE(sets().empty());

    clear = 1;
    chooser_answer = 3;
    seen_requests().clear();
    EXPECT_EQ(1, sdh_popup_of(port2)(nullptr, port2, "Slot 6 Port-02", 0, 0));
    EXPECT_EQ(156, last_chooser);
    EXPECT_EQ(4, last_params.code_in);
    EXPECT_EQ((std::vector<std::string>{"7.1.1.1.4.6.2=3"}), sets());
    EXPECT_EQ(28, port2->child_count);
    EXPECT_EQ(21, c->entries->child_count);  // the other ports stay
    EXPECT_EQ(1, replaced);

    // The same choice again: nothing written.
    chooser_answer = 3;
    // The port now holds 3 from the write above, so choosing 3 again returns 0 before any SET is
    // sent.
    seen_requests().clear();
    EXPECT_EQ(0, sdh_popup_of(port2)(nullptr, port2, "Slot 6 Port-02", 0, 0));
    EXPECT_TRUE(sets().empty());
}

TEST_F(PopupFixture, AuPopupsWriteTheirKindsColumn)
{
    // Column 4 holds the AUG's value and columns 5 to 7 those of its three AUs, so AU n is written
    // in column n + 4: the second AU below goes to column 6.
    for (oid c = 4; c <= 7; c++)
        device.objects[P({10, 1, 1, c, 3, 1, 1})] = c == 4 ? 3 : 5;
    Card *b = card(68, sdh_row_build_b2g5, 3);
    b->port_count = 1;
    ASSERT_EQ(0, b->card_type->builder(tb.box, b));
    HsEntry *au2 = b->entries->child->child->next;
    ASSERT_EQ(o9505_b2g5_au_popup, sdh_popup_of(au2));
    chooser_answer = LO_TU11;
    seen_requests().clear();
    EXPECT_EQ(1, sdh_popup_of(au2)(nullptr, au2, "AU3-02", 0, 0));
    EXPECT_EQ(149, last_chooser);
    EXPECT_EQ(3, last_params.mode_out);  // the AUG's granularity, where chooser 149 reads it
    EXPECT_EQ(0, last_params.mode_in);
    EXPECT_EQ((std::vector<std::string>{"10.1.1.6.3.1.1=4"}), sets());
    EXPECT_EQ(28, au2->child_count);
    EXPECT_EQ(1, replaced);
    // A refused write keeps the leaves.
    device.set_errstat = SNMP_ERR_BADVALUE;
    // Must differ from the TU11 now in place, or the popup would return 0 without trying the write
    // that is to be refused.
    chooser_answer = LO_TU12;
    // The popup returns 1 for a refused write as well, so the return value cannot tell the two
    // apart; the kept type and child count can.
    EXPECT_EQ(1, sdh_popup_of(au2)(nullptr, au2, "AU3-02", 0, 0));
    EXPECT_EQ(28, au2->child_count);
    EXPECT_EQ(LO_TU11, au2->type);
    device.set_errstat = 0;

    // The PTN10G's AU popup: P.12.2.1.(au + 4).
    for (oid c = 4; c <= 7; c++)
        device.objects[P({12, 2, 1, c, 5, 1, 1})] = c == 4 ? 4 : 5;
    // This call refills the shared row with the PTN builder, so b must not be rebuilt through its
    // card_type from here on.
    Card *ptn = card(46, build_ptn10g_np_entries, 5);
    row.last_port = 1;
    ASSERT_EQ(0, ptn->card_type->builder(tb.box, ptn));
    // Port, AUG, then the third AU: its column is 3 + 4 = 7, as the expected write shows. The
    // AUG's value 4 gives AU4 labels where 3 gave AU3.
    HsEntry *tug3 = ptn->entries->child->child->next->next;
    ASSERT_EQ(ptn10g_au3_popup, sdh_popup_of(tug3));
    EXPECT_STREQ("AU4-03", tug3->label);
    chooser_answer = LO_TU3;
    seen_requests().clear();
    EXPECT_EQ(1, sdh_popup_of(tug3)(nullptr, tug3, "AU4-03", 0, 0));
    EXPECT_EQ((std::vector<std::string>{"12.2.1.7.5.1.1=2"}), sets());
    EXPECT_EQ(1, tug3->child_count);
    EXPECT_STREQ("TU3", tug3->child->label);
}

// The shell's chooser 149 with its radios as it opens them, then OK.
int unchanged_ok(UiWindow, int id, SdhChooserParams *p)
{
    chooser_calls++;
    last_chooser = id;
    last_params = *p;
    // Filled by position, so the order must follow ChooserParams' fields. The chooser code works
    // on this copy, which is why code_out is handed back by hand below.
    ChooserParams params = {p->caption, p->mode_in, p->mode_out, p->code_in, p->code_out, p->option, p->option_enabled};
    ChooserLayout layout;
    if (chooser_layout(id, 1, &params, &layout) != 0)
        return 2;
    // Applies the radio that the layout itself checks, as when the user presses OK at once. If the
    // chooser opened on the wrong radio, code_out would differ from the node's type and the popup
    // would send a SET.
    chooser_apply(id, &layout, layout.checked, &params);
    p->code_out = params.code_out;
    return 1;
}
const SdhShellHooks unchanged_hooks = {unchanged_ok, notice, unmapped};

// An unchanged OK on an AU popup writes nothing: a TU3 under AU4-TUG3 stays
// a TU3 (the chooser opens on its "TU3" radio), an AU-3 an AU-3.
TEST_F(PopupFixture, AuPopupsUnchangedOkWritesNothing)
{
    install_sdh_config(&unchanged_hooks);
    // Column 7, the third AU, starts as 2 (TU3) under an AUG of value 4, so the tree already holds
    // the TU3 that the unchanged OK has to keep.
    for (oid c = 4; c <= 7; c++)
        device.objects[P({12, 2, 1, c, 5, 1, 1})] = c == 4 ? 4 : c == 7 ? 2 : 5;
    Card *ptn = card(46, build_ptn10g_np_entries, 5);
    row.last_port = 1;
    ASSERT_EQ(0, ptn->card_type->builder(tb.box, ptn));
    HsEntry *tug3 = ptn->entries->child->child->next->next;
    ASSERT_EQ(LO_TU3, tug3->type);
    seen_requests().clear();
    EXPECT_EQ(0, sdh_popup_of(tug3)(nullptr, tug3, "AU4-03", 0, 0));
    EXPECT_EQ(149, last_chooser);
    EXPECT_EQ(4, last_params.mode_out);
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(LO_TU3, tug3->type);

    for (oid c = 4; c <= 7; c++)
        device.objects[P({10, 1, 1, c, 3, 1, 1})] = c == 4 || c == 7 ? 3 : 5;
    Card *b = card(68, sdh_row_build_b2g5, 3);
    b->port_count = 1;
    ASSERT_EQ(0, b->card_type->builder(tb.box, b));
    HsEntry *au3 = b->entries->child->child->next->next;
    ASSERT_EQ(LO_AU3, au3->type);
    seen_requests().clear();
    EXPECT_EQ(0, sdh_popup_of(au3)(nullptr, au3, "AU3-03", 0, 0));
    EXPECT_TRUE(sets().empty());
    // Covers both popups of this test: without a change there is no rebuild, so the views are not
    // told of one.
    EXPECT_EQ(0, replaced);
}

TEST_F(PopupFixture, VcgPopupOpensDialog253WithTheNode)
{
    device.objects[P({13, 1, 1, 2, 3})] = 1;
    for (oid v = 1; v <= 4; v++)
        device.objects[P({13, 3, 1, 3, 3, v})] = 4;
    Card *g = card(52, o9505_build_gesw8_entries, 3);
    ASSERT_EQ(0, g->card_type->builder(tb.box, g));
    HsEntry *vcg2 = g->entries->next;
    ASSERT_EQ(o9505_vcg_popup, sdh_popup_of(vcg2));
    EXPECT_EQ(0, vcg2->popup_unchecked);
    // Only this test needs a card UI. The fake fills just the menu and dialog slots, so a popup
    // run under it may use no others.
    set_card_ui(&fake_ui);
    EXPECT_EQ(1, sdh_popup_of(vcg2)(nullptr, vcg2, "VCG-02", 0, 0));
    EXPECT_EQ(1, menu_calls);
    EXPECT_EQ(253, dialog_id);
    EXPECT_EQ(vcg2, dialog_entry);
}

}  // namespace
