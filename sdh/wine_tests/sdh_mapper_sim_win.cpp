// The O9550R mapper dialogs as a user drives them, from their real
// templates, against tarvo-sim serving an O9550R (scripts/with_sim.sh): the
// DS1_View card popup opens "Mapper Type Setup", another out-of-service
// pattern is picked and OK writes that column alone; a DS0_View port popup
// opens "E1 Mapper Config" with the port's frame type checked and every copy
// range disabled, "Unframed" and "Copy to ALL" are clicked, and OK writes
// the frame type, then the copy command, and rebuilds the port from ts00.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backends/families.h"
#include "backends/o9550/o9550_cards.h"
#include "backends/sdh/sdh.h"
#include "core/box.h"
#include "core/card.h"
#include "core/models.h"
#include "sdh/sdh_config.h"
#include "sdh/sdh_mapper.h"
#include "shell/device_config.h"
#include "tests/support/test_configs.h"
#include "tests/wine_support/wine_check.h"
#include "cards/wine_tests/card_popup_drive_win.h"

namespace {

// Filled by pick_next_oos while the dialog is open and read by WinMain once the popup call has
// returned, when the controls no longer exist.
struct OosPick {
    char caption[128];
    int items;
    int chosen;  // the code picked
    int checked_e1;
};
// Runs against the open dialog and returns the ID of the button that is to close it. What the
// dialog showed on opening is recorded before the selection is moved.
int pick_next_oos(HWND dialog, void *context)
{
    OosPick *pick = static_cast<OosPick *>(context);
    GetWindowTextA(dialog, pick->caption, sizeof pick->caption);
    pick->items = (int)SendDlgItemMessageA(dialog, IDC_MAPPER_OOS, CB_GETCOUNT, 0, 0);
    pick->checked_e1 = IsDlgButtonChecked(dialog, IDC_MAPPER_E1) == BST_CHECKED;
    int index = (int)SendDlgItemMessageA(dialog, IDC_MAPPER_OOS, CB_GETCURSEL, 0, 0);
    // Moving one entry on guarantees a changed value, so OK has something to write. The last index
    // wraps, 15 to 0, and an empty selection (CB_ERR, -1) also lands on 0.
    index = (index + 1) % 16;
    // CB_SETCURSEL sends the dialog no CBN_SELCHANGE, so the new pattern can reach the device only
    // if the selection is read when OK is handled.
    SendDlgItemMessageA(dialog, IDC_MAPPER_OOS, CB_SETCURSEL, index, 0);
    // The code written is the entry's item data, which need not equal its index, so the expected
    // SET is built from this value.
    pick->chosen = (int)SendDlgItemMessageA(dialog, IDC_MAPPER_OOS, CB_GETITEMDATA, index, 0);
    return IDOK;
}

struct FramePick {
    char caption[128];
    int crc_on_checked;
    int ports_enabled, slots_enabled;
    int port_items, last_port_index;
};
// The order matters: caption, checked frame type, port range state and port list are read as the
// dialog opened, before any click changes them.
int unframed_copy_all(HWND dialog, void *context)
{
    FramePick *pick = static_cast<FramePick *>(context);
    GetWindowTextA(dialog, pick->caption, sizeof pick->caption);
    pick->crc_on_checked = IsDlgButtonChecked(dialog, 1037) == BST_CHECKED;
    pick->ports_enabled = IsWindowEnabled(GetDlgItem(dialog, IDC_MAPPER_FROM_PORT));
    pick->port_items = (int)SendDlgItemMessageA(dialog, IDC_MAPPER_THROUGH_PORT, CB_GETCOUNT, 0, 0);
    pick->last_port_index = (int)SendDlgItemMessageA(dialog, IDC_MAPPER_THROUGH_PORT, CB_GETCURSEL, 0, 0);
    SendDlgItemMessageA(dialog, 1041, BM_CLICK, 0, 0);
    SendDlgItemMessageA(dialog, 1015, BM_CLICK, 0, 0);
    // Sampled between the two clicks, because 1015 is what enables the slot range and the click on
    // 1016 then replaces that choice before OK.
    pick->slots_enabled = IsWindowEnabled(GetDlgItem(dialog, IDC_MAPPER_FROM_SLOT));
    SendDlgItemMessageA(dialog, 1016, BM_CLICK, 0, 0);
    return IDOK;
}

std::string joined(const std::vector<std::string> &v)
{
    std::string s;
    for (const std::string &x : v)
        s += x + "; ";
    return s;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    const char *port = getenv("TARVO_SIM_PORT");
    log_path = getenv("TARVO_SIM_LOG");
    if (!wine_check(port && log_path, "run by with_sim.sh"))
        return wine_check_finish();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "sdh_mapper_owner";
    RegisterClassA(&wc);
    owner = CreateWindowA("sdh_mapper_owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 500, 400, nullptr,
                          nullptr, instance, nullptr);

    bind_device_families();
    install_sdh_config(nullptr);
    DeviceConfig config = test_v1_config(std::string("127.0.0.1:") + port);
    current_box = AM_New_Box(owner, &config);
    if (!wine_check(current_box != nullptr, "device opened"))
        return wine_check_finish();
    // The base OID is joined with a dot after every number, the last included: 1, 3, 6 would give
    // "1.3.6.".
    prefix.clear();
    for (int i = 0; i < current_box->oid_base_len; i++)
        prefix += std::to_string(current_box->oid[i]) + ".";
    // The result is dropped on purpose: this consumes the SETs logged so far, so the next call
    // returns only what the first popup wrote.
    new_sets();

    // DS1_View (position 3, "VTE1") and one DS0_View port node of VS 1.
    Card *ds1 = new_card(current_box);
    ds1->slot = ds1->unit = 3;
    ds1->position = 3;
    ds1->type = O9550_CODE_DS1_VIEW;
    ds1->card_type = find_card_type(o9550_card_types, O9550_CODE_DS1_VIEW);
    Card *ds0 = new_card(current_box);
    ds0->slot = ds0->unit = 18;
    ds0->position = 4;
    ds0->type = O9550_CODE_DS0_VIEW;
    ds0->card_type = find_card_type(o9550_card_types, O9550_CODE_DS0_VIEW);
    HsEntry *node = NewHsEntry(ds0, nullptr);
    node->slot = 1;
    node->port = 1;
    node->inner_node = 1;
    // The node has leaves before its popup opens; the last check looks at the first child again
    // after OK.
    o9550_add_timeslot_leaves(node, 1);
    const SdhKindPopup *ds1_popup = sdh_popup_for(&o9550_description, SDH_POPUP_MAPPER_CARD);
    wine_check(ds1_popup && ds1_popup->card == mapper_card_popup, "the DS1_View opens the mapper popup");

    OosPick oos = {};
    // The driver is armed before the popup call, which returns only after the dialog has closed.
    // No menu choice is armed, as this popup goes straight to its dialog.
    drive_next_dialog_with(pick_next_oos, &oos, nullptr);
    wine_check_int("mapper setup popup", mapper_card_popup(owner, ds1, 10, 10), 1);
    wine_check_text("mapper setup caption", oos.caption, "Mapper Type Setup - VTE1");
    wine_check_int("sixteen OOS patterns", oos.items, 16);
    wine_check_int("E1 checked", oos.checked_e1, 1);
    std::vector<std::string> got = new_sets();
    // Comparing whole lists catches an extra SET as well as a missing one. Had the picked code
    // been 7, the only accepted list would be "1.3.1.1.3.1 7".
    wine_check(got == std::vector<std::string>{"1.3.1.1.3.1 " + std::to_string(oos.chosen)},
               "only the OOS pattern is written: %s", joined(got).c_str());

    FramePick frame = {};
    drive_next_dialog_with(unframed_copy_all, &frame, nullptr);
    wine_check_int("E1 port popup", e1_mapper_port_popup(owner, node, "VTE1 VS-01 Port-01", 10, 10), 1);
    wine_check_text("E1 caption", frame.caption, "E1 Mapper Config - VTE1 VS-01 Port-01");
    wine_check_int("CRC-ON checked", frame.crc_on_checked, 1);
    wine_check_int("port range disabled", frame.ports_enabled, 0);
    wine_check_int("slot range enabled by its radio", frame.slots_enabled, 1);
    wine_check_int("21 ports offered", frame.port_items, 21);
    // Combo box indexes start at 0, so 20 is the last of the 21 ports.
    wine_check_int("through the last port", frame.last_port_index, 20);
    got = new_sets();
    // The comparison is ordered: the frame type on the port's own row must come first, followed by
    // the three copy values, which are scalars (instance 0). The same SETs in another order fail.
    wine_check(got == std::vector<std::string>{"1.3.3.1.3.1.1 5", "1.3.2.1.0 1", "1.3.2.2.0 1", "1.3.2.7.0 3"},
               "frame type, then the copy: %s", joined(got).c_str());
    // A node left without children yields an empty label, which fails the check instead of
    // dereferencing null.
    wine_check_text("rebuilt from ts00", node->child ? node->child->label : "", "ts00");

    free_box(current_box);
    // The global is cleared so that it does not keep pointing at the freed box.
    current_box = nullptr;
    DestroyWindow(owner);
    return wine_check_finish();
}
