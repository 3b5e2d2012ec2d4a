// The SDH configuration popups and dialogs as a user drives them, against
// tarvo-sim serving the o9400r profile (scripts/with_sim.sh): E1 port and
// card popups and STM/OC port popups open their dialogs from the real
// templates, one control is clicked, OK is pressed, and the simulator's
// request log must show exactly the changed column written.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backends/families.h"
#include "cards/card_dialog.h"
#include "core/box.h"
#include "core/card.h"
#include "core/models.h"
#include "sdh/sdh_config.h"
#include "shell/device_config.h"
#include "shell/map_dialogs.h"
#include "shell/map_dialogs_win.h"
#include "shell/path_list.h"
#include "tests/support/test_configs.h"
#include "tests/wine_support/wine_check.h"
#include "cards/wine_tests/card_popup_drive_win.h"
#include "sdh/wine_tests/sdh_wine_device_win.h"

namespace {

// Notes the code of the radio checked on opening, clicks the chooser's
// radio of a code (none for 0), then OK.
struct ChooseCode {
    int code;
    char caption[128];
    int template_id = 148;
    int checked_code = -1;
};
int choose_code(HWND dialog, void *context)
{
    ChooseCode *choose = static_cast<ChooseCode *>(context);
    GetWindowTextA(dialog, choose->caption, sizeof choose->caption);
    ChooserParams params = {"", 0, 0, 0, 0, 0, 0};
    ChooserLayout layout = {};
    chooser_layout(choose->template_id, current_box->sdh_naming, &params, &layout);
    for (int i = 0; i < layout.count; ++i) {
        if (IsDlgButtonChecked(dialog, CHOOSER_FIRST_RADIO + i) == BST_CHECKED)
            choose->checked_code = layout.radios[i].code;
        if (layout.radios[i].code == choose->code)
            SendDlgItemMessageA(dialog, CHOOSER_FIRST_RADIO + i, BM_CLICK, 0, 0);
    }
    return IDOK;
}

// The first entry of the tree below e (e and its siblings included) that
// carries the popup.
HsEntry *entry_with_popup(HsEntry *e, PortPopup popup)
{
    for (; e; e = e->next) {
        if (sdh_popup_of(e) == popup)
            return e;
        if (HsEntry *below = entry_with_popup(e->child, popup))
            return below;
    }
    return nullptr;
}

// The controller pseudo card of an OID slot.
Card *xcu_at(int slot)
{
    for (Card *c = current_box->cards; c; c = c->next)
        if (c->slot == slot && c->registered == 252)
            return c;
    return nullptr;
}

// The focused field and its selection when the dialog has opened.
struct FocusSeen {
    int id;
    DWORD start, end;
    char text[64];
};
int read_focus(HWND dialog, void *context)
{
    FocusSeen *seen = static_cast<FocusSeen *>(context);
    HWND focus = GetFocus();
    seen->id = focus && GetParent(focus) == dialog ? GetDlgCtrlID(focus) : -1;
    seen->start = seen->end = 99;
    if (focus) {
        SendMessageA(focus, EM_GETSEL, (WPARAM)&seen->start, (LPARAM)&seen->end);
        GetWindowTextA(focus, seen->text, sizeof seen->text);
    }
    return IDCANCEL;
}

// Records the chooser's radio states as it opened, clicks a radio when one
// is given, then OK.
struct ChooserLook {
    int click;  // radio index, -1 none
    int checked[CHOOSER_MAX_RADIOS];
    int enabled[CHOOSER_MAX_RADIOS];
};
int look_and_ok(HWND dialog, void *context)
{
    ChooserLook *look = static_cast<ChooserLook *>(context);
    for (int i = 0; i < CHOOSER_MAX_RADIOS; ++i) {
        look->checked[i] = IsDlgButtonChecked(dialog, CHOOSER_FIRST_RADIO + i) == BST_CHECKED;
        look->enabled[i] = IsWindowEnabled(GetDlgItem(dialog, CHOOSER_FIRST_RADIO + i)) != 0;
    }
    if (look->click >= 0)
        SendDlgItemMessageA(dialog, CHOOSER_FIRST_RADIO + look->click, BM_CLICK, 0, 0);
    return IDOK;
}

// OK alone.
int press_ok(HWND, void *) { return IDOK; }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    const char *port = getenv("TARVO_SIM_PORT");
    log_path = getenv("TARVO_SIM_LOG");
    if (!wine_check(port && log_path, "run by with_sim.sh"))
        return wine_check_finish();
    if (open_sdh_device(instance, port))
        return wine_check_finish();

    // A menu item is reached with one arrow key more than its index.
    Card *e1 = trib_card_at(3);
    Card *stm = trib_card_at(1);
    if (!wine_check(e1 && e1->entries && stm && stm->entries, "E1 and STM cards built"))
        return wine_check_finish();
    wine_check(sdh_popup_of(e1->entries) == e1_port_popup, "E1 ports carry the E1 port popup");
    port_case("E1 line interface", e1_port_popup, e1->entries, 1, sdh_radio_id(3, 2), "E1 Line Interface Setup - T",
              {"3.1.1.1.3.3.1 2"});
    port_case("E1 RDI mode", e1_port_popup, e1->entries, 4, sdh_radio_id(3, 2), "RDI Mode - T", {"3.1.7.1.3.3.1 2"});
    port_case("E1 trace NULL mode", e1_port_popup, e1->entries, 2, IDC_TRACE_MODE_N(1),
              "Trace Message & EPSL Setup - T",
              {"3.1.2.1.3.3.1 1", "3.1.2.1.4.3.1 \"EXP-1\"", "3.1.2.1.5.3.1 \"TX-1\"", "3.1.2.1.7.3.1 3",
               "3.1.2.1.9.3.1 3"});
    if (e1->protected_pair)
        card_case("E1 TPSG mode", e1_card_popup, e1, 2, sdh_radio_id(4, 4), "TPSG Protection Mode Setup - Trib3",
                  {"3.1.4.1.4.3 4"});
    port_case("STM DCC", stm_port_popup, stm->entries, 2, sdh_radio_id(3, 4), "DCC Channel Setup - T",
              {"2.3.1.3.1.1 4"});
    port_case("STM line overhead NULL", stm_port_popup, stm->entries, 1, IDC_TRACE_MODE_N(1),
              "Line Overhead Setup - T", {"2.2.1.1.3.1.1 1"});

    // HO granularity from the AUG popup through the real chooser 148: the
    // four granularity columns are written and the AUG's subtree rebuilt.
    HsEntry *aug = stm->entries->child;
    if (wine_check(aug != nullptr, "STM port has an AUG")) {
        const int target = aug->type == 4 ? 2 : 4;
        ChooseCode choose = {target, ""};
        drive_next_dialog_with(choose_code, &choose, nullptr);
        arm_menu(1);
        wine_check_int("HO granularity popup", stm_aug_popup(owner, aug, "Trib1 Port-01 AUG1-01", 10, 10), 1);
        wine_check_int("AUG granularity", stm->entries->child->type, target);
        const std::string lo = target == 2 ? "6" : "5";
        std::vector<std::string> got = new_sets();
        std::vector<std::string> want = {"2.1.1.4.1.1.1 " + std::to_string(target), "2.1.1.5.1.1.1 " + lo,
                                         "2.1.1.6.1.1.1 " + lo, "2.1.1.7.1.1.1 " + lo};
        std::string joined;
        for (const std::string &x : got)
            joined += x + "; ";
        wine_check(got == want, "granularity SET: %s", joined.c_str());
        wine_check_int("views told once", replaced_calls, 1);
        wine_check(stm->entries->child->child != nullptr, "the AUG was rebuilt");
    }

    // The E3/T3 trace dialog 241 opens on its "J1 Length" field with the
    // caret at the start: the field's text is not selected.
    Card *e3 = trib_card_at(6);
    HsEntry *tu3 = e3 && e3->entries ? e3->entries->child : nullptr;
    if (wine_check(tu3 && sdh_popup_of(tu3), "E3 card with a TU-3 path")) {
        FocusSeen focus = {};
        drive_next_dialog_with(read_focus, &focus, nullptr);
        arm_menu(1);
        sdh_popup_of(tu3)(owner, tu3, "T", 10, 10);
        wine_check(focus.id == IDC_TRACE_NAME_LENGTH && focus.start == 0 && focus.end == 0,
                   "241 opens on \"%s\" (control %d) with nothing selected (%lu..%lu)", focus.text, focus.id,
                   (unsigned long)focus.start, (unsigned long)focus.end);
    }

    // The ETH-NP4 (e-line modes only) in ENET mode 4: the chooser opens on
    // the device's disabled "e-lan (1GE)"; OK alone sends nothing, a click
    // on "e-line (1GE)" sends mode 2 although the disabled radio stays checked.
    Card *eth = trib_card_at(7);
    if (wine_check(eth != nullptr && sdh_popup_of(eth) == eth_card_popup, "ETH-NP4 with the Ethernet card popup")) {
        new_sets();
        ChooserLook look = {-1, {}, {}};
        drive_next_dialog_with(look_and_ok, &look, nullptr);
        wine_check_int("Ethernet mode, unchanged OK", sdh_popup_of(eth)(owner, eth, 10, 10), 0);
        wine_check(look.checked[3] && !look.enabled[3] && !look.checked[0], "e-lan (1GE) checked and disabled");
        wine_check(new_sets().empty(), "unchanged OK sends nothing");
        ChooserLook click = {1, {}, {}};
        drive_next_dialog_with(look_and_ok, &click, nullptr);
        wine_check_int("Ethernet mode, e-line (1GE)", sdh_popup_of(eth)(owner, eth, 10, 10), 1);
        std::vector<std::string> got = new_sets();
        wine_check(got.size() == 2 && got[0] == "5.1.1.2.7 2", "mode 2 and the payload mode written: %s",
                   got.empty() ? "" : got[0].c_str());
    }

    // HO-Path/STS-Path Overhead Setup on AU3-02 of the STM1's AUG1-01 (TU11
    // leaves below it): an unchanged OK sends nothing; NULL chosen writes the
    // mode and the two C2 labels on AU-3 2's own row, not the AUG's.
    HsEntry *au3_2 = stm->entries->child ? stm->entries->child->child : nullptr;
    au3_2 = au3_2 ? au3_2->next : nullptr;
    if (wine_check(au3_2 && au3_2->au == 2 && au3_2->child, "AU3-02 with its TU leaves")) {
        new_sets();
        drive_next_dialog_with(press_ok, nullptr, nullptr);
        arm_menu(2);
        wine_check_int("AU3-02 HO overhead, unchanged OK", stm_au3_popup(owner, au3_2, "T", 10, 10), 1);
        std::vector<std::string> got = new_sets();
        wine_check(got.empty(), "unchanged HO overhead OK sends nothing: %s", joined(got).c_str());
        port_case("AU3-02 HO overhead 1-byte", stm_au3_popup, au3_2, 2, IDC_TRACE_MODE_N(6),
                  "HO-Path Overhead Setup - T",
                  {"2.2.2.1.5.1.1.1.2 6", "2.2.2.1.10.1.1.1.2 0", "2.2.2.1.11.1.1.1.2 0", "2.2.2.1.9.1.1.1.2 2",
                   "2.2.2.1.13.1.1.1.2 2"});
    }

    // Customer Info on E1 port 4: a long text (pasted past the limit) is
    // written whole; the text left as read on a wider range is written to
    // every port of it; left as read on the port alone, nothing.
    HsEntry *e1_4 = nth(e1->entries, 3);
    if (wine_check(e1_4 && e1_4->port == 4, "E1 port 4")) {
        const std::string text(40, 'c');
        new_sets();
        port_case("Customer Info, long text", e1_port_popup, e1_4, 3, IDC_SDH_TEXT, "Customer Info - T",
                  {"3.1.3.1.3.3.4 \"" + text + "\""}, text.c_str());
        port_case("Customer Info, range 4-5", e1_port_popup, e1_4, 3, IDC_SDH_THROUGH, "Customer Info - T",
                  {"3.1.3.1.3.3.4 \"" + text + "\"", "3.1.3.1.3.3.5 \"" + text + "\""}, "05");
        drive_next_dialog_with(press_ok, nullptr, nullptr);
        arm_menu(3);
        wine_check_int("Customer Info, unchanged", e1_port_popup(owner, e1_4, "T", 10, 10), 1);
        std::vector<std::string> got = new_sets();
        wine_check(got.empty(), "unchanged customer info sends nothing: %s", joined(got).c_str());
    }

    // The controller's port, AUG and the STM/OC customer information, each
    // item with what it reads and writes; the two overhead dialogs when the
    // device refuses the write.
    Card *xcu1 = xcu_at(1), *xcu2 = xcu_at(2);
    if (wine_check(xcu1 && xcu1->entries && xcu1->entries->next && xcu1->entries->child && xcu2 && xcu2->entries,
                   "XCU1 and XCU2 with ports and AUGs")) {
        HsEntry *x1 = xcu1->entries, *x1_2 = x1->next, *x1_aug = x1->child, *x2 = xcu2->entries;
        const PortPopup xcu_port = sdh_popup_of(x1);
        const std::vector<int> dcc = {sdh_radio_id(3, 1), sdh_radio_id(3, 2), sdh_radio_id(3, 3), sdh_radio_id(3, 4)};
        const std::vector<int> customer = {IDC_SDH_TEXT, -IDC_SDH_TEXT};
        const char *snmp_set_report = "~setting configuration|Retry Operation";
        const DialogCase cases[] = {
            {.what = "XCU1 port 1 line overhead NULL", .port_popup = xcu_port, .entry = x1, .menu_item = 1,
             .look = {IDC_TRACE_MODE_N(2), IDC_TRACE_EXP, IDC_TRACE_HINT, -IDC_TRACE_EXP},
             .clicks = {IDC_TRACE_MODE_N(1)}, .caption = "Line Overhead Setup - T",
             .shown = "1 \"EXP-J0\" \"1 - 15 chars\" 15",
             .requests = column_gets("1.19.1.1", 3, 9, "1.1") + Requests{"SET 1.19.1.1.3.1.1 1"}},
            {.what = "XCU1 port 1 DCC Composite", .port_popup = xcu_port, .entry = x1, .menu_item = 2, .look = dcc,
             .clicks = {sdh_radio_id(3, 3)}, .caption = "DCC Channel Setup - T", .shown = "0 0 0 1",
             .requests = {"GET 1.34.1.0", "GET 1.34.1.0", "SET 1.34.1.0 3"}},
            {.what = "XCU1 port 1 DCC unchanged", .port_popup = xcu_port, .entry = x1, .menu_item = 2, .look = dcc,
             .caption = "DCC Channel Setup - T", .shown = "0 0 1 0", .requests = {"GET 1.34.1.0", "GET 1.34.1.0"}},
            {.what = "XCU2 port 1 DCC Section", .port_popup = xcu_port, .entry = x2, .menu_item = 2, .look = dcc,
             .clicks = {sdh_radio_id(3, 1)}, .caption = "DCC Channel Setup - T", .shown = "0 0 0 1",
             .requests = {"GET 1.34.4.0", "GET 1.34.4.0", "SET 1.34.4.0 1"}},
            {.what = "XCU1 port 2 customer info", .port_popup = xcu_port, .entry = x1_2, .menu_item = 3,
             .look = customer, .text_ctrl = IDC_SDH_TEXT, .text = "XCU-TEXT", .caption = "Customer Info - T",
             .shown = "\"\" 60", .requests = {"GET 1.39.1.3.1.2", "SET 1.39.1.3.1.2 \"XCU-TEXT\""}},
            {.what = "XCU1 AUG1-01 HO overhead 16-byte", .port_popup = sdh_popup_of(x1_aug), .entry = x1_aug,
             .menu_item = 2, .look = {IDC_TRACE_MODE_N(1), IDC_TRACE_EXP, IDC_TRACE_RX_LABEL},
             .clicks = {IDC_TRACE_MODE_N(2)}, .caption = "HO-Path Overhead Setup - T",
             .shown = "1 \"\"! \"37\"",
             .requests = column_gets("1.19.2.1", 5, 14, "1.1.1.0") +
                         Requests{"SET 1.19.2.1.5.1.1.1.0 2", "SET 1.19.2.1.6.1.1.1.0 \"EXP-J1\"",
                                  "SET 1.19.2.1.7.1.1.1.0 \"TX-J1\"", "SET 1.19.2.1.9.1.1.1.0 2",
                                  "SET 1.19.2.1.13.1.1.1.0 2"}},
            {.what = "STM port 1 customer info (230)", .port_popup = stm_port_popup, .entry = stm->entries,
             .menu_item = 3, .look = customer, .text_ctrl = IDC_SDH_TEXT, .text = "STM-TEXT",
             .caption = "Customer Info - T", .shown = "\"\" 60",
             .requests = {"GET 2.25.1.3.1.1", "SET 2.25.1.3.1.1 \"STM-TEXT\""}},
            {.what = "STM port 1 line overhead refused", .port_popup = stm_port_popup, .entry = stm->entries,
             .menu_item = 1, .clicks = {IDC_TRACE_MODE_N(2)}, .faults = {"error P.2.2.1.1.3.1.1 genErr on=set"},
             .caption = "Line Overhead Setup - T",
             .requests = column_gets("2.2.1.1", 3, 9, "1.1") +
                         Requests{"SET 2.2.1.1.3.1.1 2", "SET 2.2.1.1.4.1.1 \"EXP-J0\"", "SET 2.2.1.1.5.1.1 \"TX-J0\""},
             .messages = {snmp_set_report, "Failure applying line_overhead_settings."}},
            {.what = "STM AUG1-01 HO overhead refused", .port_popup = stm_aug_popup, .entry = stm->entries->child,
             .menu_item = 2, .clicks = {IDC_TRACE_MODE_N(2)}, .faults = {"error P.2.2.2.1.5.1.1.1.0 genErr on=set"},
             .caption = "HO-Path Overhead Setup - T",
             .requests = column_gets("2.2.2.1", 5, 14, "1.1.1.0") +
                         Requests{"SET 2.2.2.1.5.1.1.1.0 2", "SET 2.2.2.1.6.1.1.1.0 \"EXP-J1\"",
                                  "SET 2.2.2.1.7.1.1.1.0 \"TX-J1\"", "SET 2.2.2.1.9.1.1.1.0 2",
                                  "SET 2.2.2.1.13.1.1.1.0 2"},
             .messages = {snmp_set_report, "Failure applying ho_overhead_settings."}},
        };
        for (const DialogCase &c : cases)
            check_dialog_case(c);

        // HO granularity from the controller's AUG popup: the four columns
        // of the controller's granularity row.
        HsEntry *aug = xcu1->entries->child;
        const int target = aug->type == 4 ? 2 : 4;
        ChooseCode choose = {target, ""};
        drive_next_dialog_with(choose_code, &choose, nullptr);
        arm_menu(1);
        wine_check_int("XCU HO granularity popup", sdh_popup_of(aug)(owner, aug, "T", 10, 10), 1);
        const std::string lo = target == 2 ? "6" : "5";
        std::vector<std::string> got = new_sets();
        std::vector<std::string> want = {"1.13.1.4.1.1.1 " + std::to_string(target), "1.13.1.5.1.1.1 " + lo,
                                         "1.13.1.6.1.1.1 " + lo, "1.13.1.7.1.1.1 " + lo};
        wine_check(got == want, "XCU granularity SET: %s", joined(got).c_str());
        wine_check_int("XCU AUG granularity", xcu1->entries->child->type, target);

        // LO granularity from the controller's path popup (no overhead item
        // with SDH naming, so no menu): TU11 on the second TUG-3 of AUG 3
        // writes column a + 4 of the controller's row.
        HsEntry *aug3 = nth(xcu1->entries->child, 2);
        HsEntry *tug3 = aug3 ? nth(aug3->child, 1) : nullptr;
        if (wine_check(tug3 && tug3->au == 2 && sdh_popup_of(tug3) == xcu_au3_popup && tug3->type != 4,
                       "XCU1 port 1 AUG 3 with its second TUG-3")) {
            ChooseCode tu11 = {4, "", 149};
            drive_next_dialog_with(choose_code, &tu11, nullptr);
            wine_check_int("XCU LO granularity popup", sdh_popup_of(tug3)(owner, tug3, "T", 10, 10), 1);
            got = new_sets();
            want = {"1.13.1.6.1.1.3 4"};
            wine_check(got == want, "XCU LO granularity SET: %s", joined(got).c_str());
            wine_check_int("TUG-3 type", tug3->type, 4);
            wine_check(tug3->child != nullptr, "the TUG-3 rebuilt with TU11 leaves");
        }
    }

    // WAN granularity: chooser 153 opens on the port's own code; a new code
    // is written to the port's row and the port rebuilt; OK unchanged sends
    // nothing.
    Card *eth_card = trib_card_at(7);
    HsEntry *wan = eth_card ? entry_with_popup(eth_card->entries, wan_port_popup) : nullptr;
    if (wine_check(wan != nullptr, "a WAN port with the WAN popup")) {
        const int before = wan->type;
        const int calls = replaced_calls;
        new_sets();
        ChooseCode same = {0, "", 153};
        drive_next_dialog_with(choose_code, &same, nullptr);
        wine_check_int("WAN granularity unchanged", wan_port_popup(owner, wan, "T", 10, 10), 0);
        wine_check_int("WAN chooser opens on the port's code", same.checked_code, before);
        wine_check(new_sets().empty(), "unchanged WAN granularity sends nothing");
        ChooseCode choose = {2, "", 153};
        drive_next_dialog_with(choose_code, &choose, nullptr);
        wine_check_int("WAN granularity AU3/C3", wan_port_popup(owner, wan, "Trib7 WAN-01", 10, 10), 1);
        wine_check_text("WAN chooser caption", choose.caption, "Trib7 WAN-01");
        std::vector<std::string> got = new_requests(), sets;
        for (const std::string &x : got)
            if (x.compare(0, 4, "SET ") == 0)
                sets.push_back(x);
        wine_check(!got.empty() && got[0] == "GET 5.2.8.1.2.7", "the payload mode read first: %s",
                   got.empty() ? "" : got[0].c_str());
        std::vector<std::string> want = {"SET 5.2.1.1.3.7." + std::to_string(wan->port) + " 2"};
        wine_check(sets == want, "WAN granularity SET: %s", joined(sets).c_str());
        wine_check_int("WAN port rebuilt with the new code", wan->type, 2);
        wine_check_int("views told once", replaced_calls, calls + 1);
    }

    close_sdh_device();
    return wine_check_finish();
}
