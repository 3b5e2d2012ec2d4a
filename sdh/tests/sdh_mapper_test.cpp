// The O9550R mapper dialogs and CC4A popups over a scripted device and a
// fake dialog view: what the dialogs show when they open, the idle entry's
// check, the changed-only writes, the copy ranges and their varbinds, no
// copy after a failed port write, and the AUG/AU granularity popups.
#include "backends/tests/am3440_test_support.h"
#include "cards/tests/fake_dialog_view.h"

#include <functional>

#include "backends/o9550/o9550_cards.h"
#include "sdh/sdh_config.h"
#include "sdh/sdh_mapper.h"

namespace {

const uint32_t MODEL = 9550;
// Full OID of a private object from its suffix: p_oid puts the prefix for MODEL in front. The
// helper all_sets() cuts the same prefix off again, so the expected strings in the tests show
// suffixes only.
Oid P(std::initializer_list<oid> suffix) { return p_oid(suffix, MODEL); }

// What the user does between opening and OK; a refused OK is followed by
// Cancel.
std::function<void(FakeControls &)> user;
// Global, so a test can still look at the controls after the popup has returned and its dialog run
// is over.
FakeControls last_controls;
int ok_results[1];

// Stands in for the modal loop of a dialog: open, let the user act, press OK once. The result 2
// means closed without OK, and the popups turn it into 0, while an accepted OK gives 1.
int scripted_run(UiWindow, ColumnDialogRun *run)
{
    // Start from blank controls, or checks and texts from the previous dialog would pass for what
    // this one shows.
    last_controls = FakeControls{};
    DialogView view = fake_dialog_view(&last_controls);
    if (column_dialog_open(run, &view) != 0)
        return 2;
    if (user)
        user(last_controls);
    const int r = column_dialog_ok(run, &view);
    // Keep the raw answer, since the return value below no longer tells a refused OK from a
    // cancelled dialog.
    ok_results[0] = r;
    return r == DIALOG_STAY_OPEN ? 2 : r;
}
const CardUi scripted_ui = {nullptr, scripted_run, nullptr, nullptr, nullptr};

// Test box with a scripted device behind it and scripted_run in place of real dialogs. The hooks
// are globals, so the destructor resets them and the next test starts without this one's box or
// user step.
struct MapperBox : TestBox {
    ScriptedDevice device;
    MapperBox() : TestBox(MODEL)
    {
        use_device(&device);
        current_box = box;
        set_card_ui(&scripted_ui);
    }
    ~MapperBox()
    {
        current_box = nullptr;
        set_card_ui(nullptr);
        user = nullptr;
    }
};

// Fills the three setup objects the type dialog reads, all at index 1. The values are the device's
// own codes: type 1 checks the E1 radio, and pattern codes count from 1, so list index 15 is code
// 16.
void set_setup(ScriptedDevice &d, long type, long oos, long idle)
{
    d.objects[P({1, 3, 1, 1, 2, 1})] = type;
    d.objects[P({1, 3, 1, 1, 3, 1})] = oos;
    d.objects[P({1, 3, 1, 1, 4, 1})] = idle;
}

// Fills one port's row in the frame table. The index is virtual slot, then port, so slot 2 port 5
// has its frame type at 1.3.3.1.3.2.5.
void set_frame(ScriptedDevice &d, int vs, int port, long frame, long fdl, long ssm)
{
    d.objects[P({1, 3, 3, 1, 3, (oid)vs, (oid)port})] = frame;
    d.objects[P({1, 3, 3, 1, 4, (oid)vs, (oid)port})] = fdl;
    d.objects[P({1, 3, 3, 1, 5, (oid)vs, (oid)port})] = ssm;
    d.objects[P({1, 3, 3, 1, 11, (oid)vs, (oid)port})] = 1;
}

// Every SET sent so far, oldest first, one inner list per request and "suffix=value" per varbind.
// Comparing the whole result therefore checks the order of the writes and which varbinds shared a
// request, not just the values. It accumulates until seen_requests() is cleared.
std::vector<std::vector<std::string>> all_sets()
{
    std::vector<std::vector<std::string>> out;
    const size_t base = am3440_p(MODEL).size();
    for (const SeenRequest &r : seen_requests()) {
        if (r.command != SNMP_MSG_SET)
            continue;
        std::vector<std::string> pairs;
        for (const SeenVar &v : r.vars) {
            std::vector<oid> tail(v.name.begin() + (long)base, v.name.end());
            pairs.push_back(oid_text(tail) + "=" + std::to_string(v.integer));
        }
        out.push_back(pairs);
    }
    return out;
}

// A DS0_View port node of virtual slot vs, as the builder makes it.
HsEntry *mapper_port(Box *box, uint8_t vs, uint8_t port)
{
    Card *card = new_card(box);
    card->slot = card->unit = 18;
    card->type = O9550_CODE_DS0_VIEW;
    card->card_type = find_card_type(o9550_card_types, O9550_CODE_DS0_VIEW);
    HsEntry *node = NewHsEntry(card, nullptr);
    node->slot = vs;
    node->port = port;
    node->inner_node = 1;
    o9550_add_timeslot_leaves(node, 11);
    return node;
}
}

TEST(SdhMapperIdle, HexEntryWithOptionalPrefixNoNumberIsZero)
{
    // The number is hex even without a prefix, so "100" is 256 and no longer fits the byte. Text
    // without any digits is accepted as 0, while a minus sign or a number too long for the integer
    // type is refused with 1.
    struct Case {
        const char *text;
        int rc;
        int value;
    } const cases[] = {{"ff", 0, 255}, {"0x7f", 0, 127}, {"00", 0, 0}, {"zz", 0, 0},
                       {"", 0, 0},     {"100", 1, 0},   {"-1", 1, 0}, {"fffffffffffffffff", 1, 0}};
    for (const Case &c : cases) {
        uint8_t idle = 0;
        EXPECT_EQ(c.rc, parse_mapper_idle(c.text, &idle)) << c.text;
        if (c.rc == 0)
            EXPECT_EQ(c.value, idle) << c.text;
    }
}

TEST(SdhMapperTypeDialog, ShowsTheSetupAndWritesOnlyTheChangedPattern)
{
    MapperBox t;
    set_setup(t.device, 1, 1, 0x0a);
    // An all-zero card is enough, because the setup objects sit at the fixed index 1 and not at
    // the card's slot or unit.
    Card ds1 = {};
    user = [](FakeControls &c) { c.list_index[IDC_MAPPER_OOS] = 15; };
    EXPECT_EQ(1, mapper_card_popup(nullptr, &ds1, 0, 0));
    EXPECT_EQ(1, last_controls.checks[IDC_MAPPER_E1]);
    EXPECT_EQ(0, last_controls.checks[IDC_MAPPER_T1]);
    ASSERT_EQ(16u, last_controls.lists[IDC_MAPPER_OOS].size());
    EXPECT_STREQ("1111", last_controls.lists[IDC_MAPPER_OOS][15].text);
    EXPECT_EQ(16, last_controls.lists[IDC_MAPPER_OOS][15].value);
    EXPECT_EQ("0a", last_controls.texts[IDC_MAPPER_IDLE]);
    // Type and idle value were read and left alone, so the pattern travels by itself.
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"1.3.1.1.3.1=16"}}), all_sets());
    EXPECT_TRUE(shown().empty()) << ui_messages();

    // Nothing changed: no SET at all.
    seen_requests().clear();
    // With no user step, OK compares the values just read with themselves, whatever the first pass
    // left in the device.
    user = nullptr;
    EXPECT_EQ(1, mapper_card_popup(nullptr, &ds1, 0, 0));
    EXPECT_TRUE(all_sets().empty());
}

TEST(SdhMapperTypeDialog, IdleOutOfRangeKeepsTheDialogOpenAndAFailedWriteSaysSo)
{
    MapperBox t;
    set_setup(t.device, 2, 3, 0);
    Card ds1 = {};
    user = [](FakeControls &c) { c.texts[IDC_MAPPER_IDLE] = "100"; };
    EXPECT_EQ(0, mapper_card_popup(nullptr, &ds1, 0, 0));
    // The popup's 0 would look the same after a plain Cancel; this shows that OK itself was
    // refused.
    EXPECT_EQ(DIALOG_STAY_OPEN, ok_results[0]);
    ASSERT_EQ(1u, shown().size());
    EXPECT_EQ("show_message: Idle data value must be in the range 0 - 0xff", shown()[0]);
    EXPECT_TRUE(all_sets().empty());

    ui_records_clear();
    // From here on the device answers each SET with an error, yet the request is still recorded
    // and can be checked below.
    t.device.set_errstat = SNMP_ERR_BADVALUE;
    user = [](FakeControls &c) {
        choose(c, {IDC_MAPPER_E1, IDC_MAPPER_T1}, IDC_MAPPER_E1);
        c.texts[IDC_MAPPER_IDLE] = "ff";
    };
    // A failed write doesn't keep the dialog open: the popup still returns 1 and the user learns
    // of the failure from the message.
    EXPECT_EQ(1, mapper_card_popup(nullptr, &ds1, 0, 0));
    ASSERT_EQ(2u, shown().size()) << ui_messages();
    EXPECT_EQ("show_message: Failure applying settings.", shown()[1]);
    // Both changed values go in one request, E1 as 1 and hex ff as 255; the untouched pattern is
    // left out.
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"1.3.1.1.2.1=1", "1.3.1.1.4.1=255"}}), all_sets());
}

TEST(SdhMapperFrameDialog, E1CopyRangesAreCheckedAndSentAfterThePortsOwnWrite)
{
    MapperBox t;
    set_frame(t.device, 2, 5, 1, 1, 1);
    HsEntry *port = mapper_port(t.box, 2, 5);

    // Opening: the read values checked, "Do not copy", all ranges disabled.
    user = [](FakeControls &c) {
        // Radio 1014 copies to a range of ports and 1017 is "Do not copy". The range runs
        // backwards, from 3 through 2, so OK must refuse it before anything is sent.
        c.checks[1014] = 1;
        c.checks[1017] = 0;
        c.list_index[IDC_MAPPER_FROM_PORT] = 2;     // port3
        c.list_index[IDC_MAPPER_THROUGH_PORT] = 1;  // through port2
    };
    EXPECT_EQ(0, e1_mapper_port_popup(nullptr, port, "VTE1 VS-02 Port-05", 0, 0));
    EXPECT_EQ(1, last_controls.checks[1037]);
    EXPECT_EQ(1, last_controls.checks[1042]);
    EXPECT_EQ(1, last_controls.checks[1048]);
    EXPECT_EQ(21u, last_controls.lists[IDC_MAPPER_FROM_PORT].size());
    EXPECT_STREQ("port21", last_controls.lists[IDC_MAPPER_THROUGH_PORT][20].text);
    EXPECT_STREQ("VS12", last_controls.lists[IDC_MAPPER_THROUGH_SLOT][11].text);
    ASSERT_EQ(1u, shown().size());
    EXPECT_EQ("show_message: Copy port range is invalid.  Please correct or cancel.", shown()[0]);
    EXPECT_TRUE(all_sets().empty());

    // The whole range, no change of the port itself: only the copy.
    ui_records_clear();
    user = [](FakeControls &c) {
        choose(c, {1014, 1015, 1016, 1017}, 1014);
        c.list_index[IDC_MAPPER_FROM_PORT] = 0;
        c.list_index[IDC_MAPPER_THROUGH_PORT] = 20;
    };
    EXPECT_EQ(1, e1_mapper_port_popup(nullptr, port, "t", 0, 0));
    // The copy names its source first, slot 2 and port 5, then the range and the kind of copy.
    // List indexes 0 and 20 become ports 1 and 21, and the last varbind is 1 for a port range.
    EXPECT_EQ((std::vector<std::vector<std::string>>{
                  {"1.3.2.1.0=2", "1.3.2.2.0=5", "1.3.2.4.0=1", "1.3.2.6.0=21", "1.3.2.7.0=1"}}),
              all_sets());

    // A change plus copy to slots; the port's write first.
    seen_requests().clear();
    user = [](FakeControls &c) {
        // The fifth frame radio, which is written as frame type 5.
        choose(c, {1037, 1038, 1039, 1040, 1041}, 1041);
        choose(c, {1014, 1015, 1016, 1017}, 1015);
        c.list_index[IDC_MAPPER_FROM_SLOT] = 2;
        c.list_index[IDC_MAPPER_THROUGH_SLOT] = 11;
    };
    EXPECT_EQ(1, e1_mapper_port_popup(nullptr, port, "t", 0, 0));
    // Two requests, so the port already has its new frame type when the copy is asked for. Slot
    // indexes 2 and 11 become 3 and 12, in other objects than a port range uses, and the kind of
    // copy is 2.
    EXPECT_EQ((std::vector<std::vector<std::string>>{
                  {"1.3.3.1.3.2.5=5"}, {"1.3.2.1.0=2", "1.3.2.2.0=5", "1.3.2.3.0=3", "1.3.2.5.0=12", "1.3.2.7.0=2"}}),
              all_sets());
    // Read the child only after the popup: the port node stays, but its leaves may have been
    // replaced.
    EXPECT_STREQ("ts00", port->child->label) << "the frame-type change rebuilt the timeslots";
    EXPECT_EQ(19, port->child->slot);

    // A refused port write: no copy follows.
    seen_requests().clear();
    t.device.set_errstat = SNMP_ERR_GENERR;
    user = [](FakeControls &c) {
        choose(c, {1042, 1043, 1044, 1045, 1046, 1047}, 1044);
        choose(c, {1014, 1015, 1016, 1017}, 1016);
    };
    EXPECT_EQ(1, e1_mapper_port_popup(nullptr, port, "t", 0, 0));
    // The single request is the port's own refused write.
    EXPECT_EQ(1u, all_sets().size());
}

TEST(SdhMapperFrameDialog, T1NeverWritesSsmAndCopyRadiosEnableTheirRanges)
{
    MapperBox t;
    set_frame(t.device, 12, 28, 11, 1, 4);
    HsEntry *port = mapper_port(t.box, 12, 28);
    user = [](FakeControls &c) { choose(c, {1040, 1041}, 1041); };
    EXPECT_EQ(1, t1_mapper_port_popup(nullptr, port, "t", 0, 0));
    EXPECT_EQ(1, last_controls.checks[1037]);
    EXPECT_EQ(1, last_controls.checks[1013]);
    EXPECT_EQ(28u, last_controls.lists[IDC_MAPPER_FROM_PORT].size());
    // Index 27 is the last of the 28 ports, and here also the port's own position.
    EXPECT_EQ(27, last_controls.list_index[IDC_MAPPER_THROUGH_PORT]);
    EXPECT_EQ(0, last_controls.enabled[IDC_MAPPER_FROM_PORT]);
    EXPECT_EQ(0, last_controls.enabled[IDC_MAPPER_FROM_SLOT]);
    // Radio codes come from the dialog's table, not from counting: the second radio of this group
    // stands for 11, not 2. Frame type 11 and the SSM value 4 were read but are not sent back.
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"1.3.3.1.4.12.28=11"}}), all_sets());

    // The radio command enables the chosen pair only.
    FakeControls c;
    DialogView view = fake_dialog_view(&c);
    // This run is opened by hand because scripted_run would go straight on to OK. The run points
    // at record and ctx, so both must outlive it, and the context has to be set before opening.
    PortDialogContext record = {};
    record.entry = port;
    MapperPortContext ctx = {{}, "t", port};
    ColumnDialogRun run = column_dialog_port_run(&t1_mapper_dialog, t.box, &record);
    run.context = &ctx;
    ASSERT_EQ(0, column_dialog_open(&run, &view));
    c.checks[1011] = 1;  // the window checked the clicked radio; "Do not copy" still checked
    t1_mapper_dialog.command(&run, &view, 1011, 0);
    EXPECT_EQ(0, c.checks[1013]) << "one copy radio at a time";
    EXPECT_EQ(1, c.checks[1011]);
    EXPECT_EQ(0, c.enabled[IDC_MAPPER_FROM_PORT]);
    EXPECT_EQ(1, c.enabled[IDC_MAPPER_FROM_SLOT]);
    EXPECT_EQ(1, c.enabled[IDC_MAPPER_THROUGH_SLOT]);

    // A failed read at opening closes the dialog with 2.
    t.device.objects.clear();
    // scripted_run returns before the user step, so the step left over from above never runs.
    EXPECT_EQ(0, t1_mapper_port_popup(nullptr, port, "t", 0, 0));
}

namespace {
int chooser_answer;
int chooser_template;
SdhChooserParams chooser_seen;
// Plays the granularity chooser: 0 in chooser_answer cancels, any other value is handed back as
// the chosen code. The parameters are copied before code_out is filled, so chooser_seen holds what
// the popup passed in.
int scripted_chooser(UiWindow, int template_id, SdhChooserParams *params)
{
    chooser_template = template_id;
    chooser_seen = *params;
    if (!chooser_answer)
        return 2;
    params->code_out = (uint8_t)chooser_answer;
    return 1;
}
int all_clear(HsEntry *) { return 1; }
const SdhShellHooks chooser_hooks = {scripted_chooser, nullptr, all_clear};
}

TEST(SdhCc4aPopups, AugAndAuChoicesWriteAndRebuild)
{
    MapperBox t;
    install_sdh_config(&chooser_hooks);
    t.box->sdh_naming = 0;
    // Column 4 holds the AUG's own choice and columns 5 to 7 one code for each of its three AUs.
    // They must be in place before the builder runs, which makes the tree from them.
    for (oid c = 4; c <= 7; c++)
        t.device.objects[P({1, 2, 6, 1, c, 1, 1, 1})] = c == 4 ? HO_VC4 : 6;
    Card *card = new_card(t.box);
    card->slot = card->unit = 1;
    card->type = O9550_CODE_CC4A;
    card->card_type = find_card_type(o9550_card_types, O9550_CODE_CC4A);
    ASSERT_EQ(0, card->card_type->builder(t.box, card));
    HsEntry *aug = card->entries->child;
    ASSERT_EQ(o9550_cc4a_aug_popup, sdh_popup_of(aug));

    chooser_answer = 0;
    EXPECT_EQ(0, sdh_popup_of(aug)(nullptr, aug, "CTRL1 Port-01 STS3-01", 0, 0));
    EXPECT_EQ(148, chooser_template);
    // The chooser is offered the granularity now in force.
    EXPECT_EQ(HO_VC4, chooser_seen.code_in);
    EXPECT_EQ(0u, chooser_seen.option);

    seen_requests().clear();
    chooser_answer = HO_AU3;
    EXPECT_EQ(1, sdh_popup_of(aug)(nullptr, aug, "t", 0, 0));
    // Splitting the AUG into three also resets what lies below each AU, and all four values go in
    // one request.
    EXPECT_EQ((std::vector<std::vector<std::string>>{
                  {"1.2.6.1.4.1.1.1=3", "1.2.6.1.5.1.1.1=4", "1.2.6.1.6.1.1.1=4", "1.2.6.1.7.1.1.1=4"}}),
              all_sets())
        << "SONET naming: VT1.5 below each STS1";
    // Fetched after the popup, since the rebuild replaces what was below the AUG.
    HsEntry *au = aug->child;
    ASSERT_NE(nullptr, au);
    EXPECT_STREQ("STS1-01", au->label);
    EXPECT_EQ(o9550_cc4a_au_popup, sdh_popup_of(au));
    // An STS-1 carries 28 VT1.5s, seven groups of four.
    EXPECT_EQ(28, au->child_count);

    seen_requests().clear();
    chooser_answer = LO_TU3;
    // The second AU, so only column 6 is written; its neighbours in columns 5 and 7 keep their
    // codes.
    EXPECT_EQ(1, sdh_popup_of(au->next)(nullptr, au->next, "t", 0, 0));
    EXPECT_EQ(149, chooser_template);
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"1.2.6.1.6.1.1.1=2"}}), all_sets());
    EXPECT_STREQ("TU3", au->next->child->label);
    EXPECT_TRUE(shown().empty()) << ui_messages();
    // The hooks are global too, and MapperBox doesn't reset them.
    install_sdh_config(nullptr);
}
