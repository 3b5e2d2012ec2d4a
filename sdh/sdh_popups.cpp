// The popups of the SDH families' tributary, STM/OC, controller and
// Ethernet cards as conditional item lists over the card-module popup
// contract, the structure changes behind the granularity, Ethernet and WAN
// items (path-clear test, chooser, SET, rebuild, views told), and the
// installation of the handlers and shell hooks.
#include <cstdio>
#include <cstring>

#include "backends/families.h"
#include "backends/o9400/o9400.h"
#include "backends/o9400x/o9400x.h"
#include "backends/o9500/o9500.h"
#include "backends/am3440/am3440_request.h"
#include "backends/sdh/sdh.h"
#include "core/box.h"
#include "core/family.h"
#include "core/snmp_access.h"
#include "core/ui.h"
#include "sdh/sdh_config.h"
#include "sdh/sdh_tog.h"
#include "sdh/sdh_mapper.h"
#include "sdh/sdh_card_popups.h"

namespace {

// The empty table stands in until the shell installs its own. All its members are null, so code
// that uses a hook tests the member before calling it.
const SdhShellHooks no_hooks = {};
// Not null at any time: install_sdh_config turns a null argument back into no_hooks. Only the
// pointer is kept, so the table the shell passes must stay alive as long as the popups can run.
const SdhShellHooks *hooks = &no_hooks;

// --- Conditional items -------------------------------------------------------------

typedef int (*ItemShown)(const Box *box, const Card *card, const HsEntry *entry);

// One possible menu line. collect() tests it against the box, card and entry at the moment of the
// click and turns the ones that pass into PopupItems, so the tables can list every item a kind of
// card may have.
struct SdhPopupRow {
    const char *text;
    int kind;
    const ColumnDialog *dialog;
    ItemShown shown;  // null: always
    // Runs ahead of the dialog. The two functions used here return 0 when the structure is
    // unmapped and 1 after telling the user that it is not, which is the opposite sense of
    // sdh_path_clear.
    int (*before_open)(Box *box, UiWindow owner, Card *card, HsEntry *entry, const char *title);
};

// Copies the rows that apply into items, keeping their order, and returns how many there are.
// There is no bound check: items must have room for count elements, even if some rows turn out
// hidden.
int collect(const Box *box, const SdhPopupRow *rows, int count, const Card *card, const HsEntry *entry,
            PopupItem *items)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (!rows[i].shown || rows[i].shown(box, card, entry))
            items[n++] = {rows[i].text, rows[i].kind, rows[i].dialog, 0, nullptr, rows[i].before_open};
    return n;
}

// menu: the popup shows its menu even when one item is left.
int card_popup(Box *box, UiWindow owner, Card *card, int x, int y, const SdhPopupRow *rows, int count, int menu = 0)
{
    // Room for 16 rows, while the largest table in use here has six. A table that grows past 16
    // needs this array, and the one in port_popup, enlarged first.
    PopupItem items[16];
    int n = collect(box, rows, count, card, nullptr, items);
    // The items live on this stack frame, so the popup has to be finished with them by the time
    // the call returns.
    return menu ? run_card_popup_menu(box, owner, card, x, y, items, n)
                : run_card_popup(box, owner, card, x, y, items, n);
}

int port_popup(Box *box, UiWindow owner, HsEntry *entry, const char *title, int x, int y, const SdhPopupRow *rows,
               int count)
{
    PopupItem items[16];
    // A null entry is passed on with a null card, so a condition used in a port table has to cope
    // with a missing card by itself, as protected_card does by hiding its row.
    int n = collect(box, rows, count, entry ? entry->card : nullptr, entry, items);
    return run_port_popup(box, owner, entry, title, x, y, items, n);
}

// First index of the dialog tables that differ by family: 1 for the o9400x configuration family, 0
// for any other.
int fam_index(const Card *card) { return sdh_config_family_of(card) == &o9400x_config_family; }

int protected_card(const Box *, const Card *card, const HsEntry *) { return card && card->protected_pair; }
// The three naming tests are not interchangeable. With sdh_naming 0 only sonet_naming holds; with
// 1 both this one and sdh_naming_nonzero hold; with any other value only sdh_naming_nonzero does.
// A null box hides the row in all three cases.
int sdh_naming_on(const Box *box, const Card *, const HsEntry *) { return box && box->sdh_naming == 1; }
int sdh_naming_nonzero(const Box *box, const Card *, const HsEntry *) { return box && box->sdh_naming != 0; }
int sonet_naming(const Box *box, const Card *, const HsEntry *) { return box && box->sdh_naming == 0; }
// Offers the row only if the card's family has the feature at all and the card's type is in that
// family's list.
int msp_card(const Box *, const Card *card, const HsEntry *)
{
    const SdhConfigFamily *f = sdh_config_family_of(card);
    if (!f->msp_offered || !card)
        return 0;
    // The list of type codes ends with a 0 byte, so a card of type 0 cannot match, and a list
    // without its final 0 would be read past its end.
    for (const uint8_t *c = f->msp_codes; *c; ++c)
        if (*c == card->type)
            return 1;
    return 0;
}
int aug_overhead_code(const Box *, const Card *card, const HsEntry *)
{
    // The family sets an exclusive upper limit: with a limit of 20, type 19 shows the overhead
    // item and type 20 does not. A null card is turned away before its family is looked up.
    return card && card->type < sdh_config_family_of(card)->ho_overhead_aug_below;
}
// Types 16 and up have the item, type 15 does not. This limit is fixed here, unlike the one for
// AUGs, which comes from the family.
int au3_overhead_code(const Box *, const Card *card, const HsEntry *) { return card && card->type > 15; }

// Works on true arrays only. Given a pointer, such as a rows parameter, it would divide the size
// of the pointer and yield a wrong count.
#define COUNT(a) static_cast<int>(sizeof(a) / sizeof(a[0]))

// Guards a change that affects the whole card: the test starts at the card's first entry, and a
// refusal names the slot instead of the popup's title. It needs a card that is not null.
int card_unmapped_before(Box *box, UiWindow owner, Card *card, HsEntry *, const char *)
{
    begin_wait_cursor();
    // Without the hook nothing can be tested, so the answer is "not clear" and the dialog stays
    // shut rather than opening over paths that may be mapped.
    int clear = hooks->subtree_unmapped ? hooks->subtree_unmapped(card->entries) : 0;
    end_wait_cursor();
    if (clear)
        return 0;
    if (hooks->notice)
        hooks->notice(owner, 147, card_slot_name(box, card));
    return 1;
}

// --- E1/T1 ------------------------------------------------------------------------------

int e1t1_port_popup(Box *box, UiWindow owner, HsEntry *entry, const char *title, int x, int y, int t1)
{
    // Second index of the dialog pairs: element 0 is for E1, element 1 for T1, so t1 must be
    // exactly 0 or 1.
    const int g = t1;
    const int fam = fam_index(entry ? entry->card : nullptr);
    // Built on each call because the dialogs depend on t1 and on the card's family. collect()
    // copies the text and dialog pointers, so nothing refers to this array once the items are
    // filled.
    const SdhPopupRow rows[] = {
        {"Channel Line Interface Setup", POPUP_COLUMN_DIALOG, t1 ? &t1_line_interface_dialog : &e1_line_interface_dialog,
         nullptr, nullptr},
        {"Trace Message and EPSL Setup", POPUP_COLUMN_DIALOG, &e1t1_trace_dialog[g], nullptr, nullptr},
        {"Customer Info", POPUP_COLUMN_DIALOG, &customer_info_dialog[fam][g], nullptr, nullptr},
        {"RDI Mode Setup", POPUP_COLUMN_DIALOG, &rdi_mode_dialog[g], nullptr, nullptr},
        {"TPSG Protection Switch Setup", POPUP_COLUMN_DIALOG, &e1t1_tpsg_switch_dialog[g], protected_card, nullptr},
        {"Set Endpoint Information", POPUP_ENDPOINT_INFO, nullptr, nullptr, nullptr},
    };
    return port_popup(box, owner, entry, title, x, y, rows, COUNT(rows));
}

int e1t1_card_popup(Box *box, UiWindow owner, Card *card, int x, int y, int t1)
{
    const int fam = fam_index(card);
    const SdhPopupRow e1_rows[] = {
        {"LIU HighZ Setup", POPUP_COLUMN_DIALOG, &liu_highz_dialog[0], nullptr, nullptr},
        {"TPSG Protection Mode Setup", POPUP_COLUMN_DIALOG, &e1t1_tpsg_mode_dialog[fam][0], protected_card, nullptr},
    };
    // T1 has one item more than E1: the mapping mode, offered only when sdh_naming is 1 and opened
    // only while nothing on the card is mapped.
    const SdhPopupRow t1_rows[] = {
        {"LIU HighZ Setup", POPUP_COLUMN_DIALOG, &liu_highz_dialog[1], nullptr, nullptr},
        {"Mapping Mode Setup", POPUP_COLUMN_DIALOG, &t1_mapping_mode_dialog, sdh_naming_on, card_unmapped_before},
        {"TPSG Protection Mode Setup", POPUP_COLUMN_DIALOG, &e1t1_tpsg_mode_dialog[fam][1], protected_card, nullptr},
    };
    return t1 ? card_popup(box, owner, card, x, y, t1_rows, COUNT(t1_rows))
              : card_popup(box, owner, card, x, y, e1_rows, COUNT(e1_rows));
}

// --- E3/T3 and T3-M13 -------------------------------------------------------------------

// The MIB group is the popup's own: 6 behind the e3_ popups, 7 behind the
// t3_ ones (the builder installs them by the card's type row), whatever
// registered code the scan let through.
enum { E3_GROUP = 6, T3_GROUP = 7 };

int path_popup(Box *box, UiWindow owner, HsEntry *entry, const char *title, int x, int y, int group)
{
    // Turns the MIB group into a table index: 6 gives element 0 and 7 gives element 1.
    const int g = group == E3_GROUP ? 0 : 1;
    const SdhPopupRow rows[] = {
        {"Trace Message & EPSL Setup", POPUP_COLUMN_DIALOG, &e3t3_trace_dialog[g], nullptr, nullptr},
        {"Set Endpoint Information", POPUP_ENDPOINT_INFO, nullptr, nullptr, nullptr},
    };
    return port_popup(box, owner, entry, title, x, y, rows, COUNT(rows));
}

// The line type of a T3-M13 port decides its channels: like the mapping
// mode, it may change only while none of them is mapped.
int port_channels_unmapped_before(Box *, UiWindow owner, Card *, HsEntry *entry, const char *title)
{
    // Inverts the result, since a clear path is 1 for sdh_path_clear but 0 means "go on" for a
    // before_open function. A port without children passes null to the test.
    return sdh_path_clear(owner, entry ? entry->child : nullptr, title) ? 0 : 1;
}

// The caller picks the line dialog, because the T3 and T3-M13 ports share a group but not that
// dialog. t3m13 adds the unmapped test to the line item only; the other two items open without it.
int e3t3_port_popup(Box *box, UiWindow owner, HsEntry *entry, const char *title, int x, int y, const ColumnDialog *line,
                    int t3m13, int group)
{
    const int g = group == E3_GROUP ? 0 : 1;
    const int fam = fam_index(entry ? entry->card : nullptr);
    const SdhPopupRow rows[] = {
        {"Line Interface Type Setup", POPUP_COLUMN_DIALOG, line, nullptr,
         t3m13 ? port_channels_unmapped_before : nullptr},
        {"Customer Information Setup", POPUP_COLUMN_DIALOG, &customer_info_dialog[fam][g == 0 ? 2 : 3], nullptr,
         nullptr},
        {"TPSG Protection Switch Setup", POPUP_COLUMN_DIALOG, &e3t3_tpsg_switch_dialog[g], protected_card, nullptr},
    };
    return port_popup(box, owner, entry, title, x, y, rows, COUNT(rows));
}

// Builds its menu by hand instead of through card_popup, because the mapping mode is a structure
// change run by a function and not a dialog row. The menu is shown even when it holds one item.
int e3t3_card_popup(Box *box, UiWindow owner, Card *card, int x, int y, int group)
{
    const int fam = fam_index(card);
    const char *texts[2];
    // Runs parallel to texts and records what each position means, since hidden items shift the
    // ones below. On a protected card whose box has sdh_naming 0, the TPSG item is first, kinds[0]
    // is 2, and the first command selects it.
    int kinds[2];
    int n = 0;
    if (box && box->sdh_naming == 1)
        texts[n] = "Mapping Mode Setup", kinds[n++] = 1;
    if (card && card->protected_pair)
        texts[n] = "TPSG Protection Mode Setup", kinds[n++] = 2;
    // With neither condition met there is nothing to offer, so no menu is opened.
    if (n == 0)
        return 0;
    int chosen = 0;
    if (card_ui()->track_menu) {
        int command = card_ui()->track_menu(owner, texts, n, x, y);
        // A value outside the n commands, as when the menu is closed without a choice, leaves
        // chosen at 0 and the function returns without acting.
        if (command >= POPUP_FIRST_COMMAND && command < POPUP_FIRST_COMMAND + n)
            chosen = kinds[command - POPUP_FIRST_COMMAND];
    }
    if (chosen == 1)
        return sdh_e3t3_mapping_mode_change(box, owner, card, group);
    if (chosen == 2) {
        // The initializer leaves out the last member, before_open, which is therefore null: this
        // dialog opens without the unmapped test.
        PopupItem item = {"TPSG Protection Mode Setup", POPUP_COLUMN_DIALOG,
                          &e3t3_tpsg_mode_dialog[fam][group == 6 ? 0 : 1], 0, nullptr};
        return open_card_popup_item(box, owner, card, &item);
    }
    return 0;
}

// --- STM/OC and controllers ------------------------------------------------------------

int sdh_port_popup(Box *box, UiWindow owner, HsEntry *entry, const char *title, int x, int y, int xcu)
{
    const int fam = fam_index(entry ? entry->card : nullptr);
    // xcu, 0 or 1, selects between the STM and the controller form of each dialog. Only the
    // controller's DCC dialog also depends on the family, so it is indexed by fam.
    const SdhPopupRow rows[] = {
        {"Line Overhead Setup", POPUP_COLUMN_DIALOG, &line_overhead_dialog[xcu], nullptr, nullptr},
        {"DCC Channel Setup", POPUP_COLUMN_DIALOG, xcu ? &xcu_dcc_channel_dialog[fam] : &stm_dcc_channel_dialog,
         nullptr, nullptr},
        {"Customer Information Setup", POPUP_COLUMN_DIALOG, &stm_customer_info_dialog[xcu], nullptr, nullptr},
    };
    return port_popup(box, owner, entry, title, x, y, rows, COUNT(rows));
}

// The granularity item is the popup's first; its structure change runs in
// place of a dialog.
int granularity_popup(Box *box, UiWindow owner, HsEntry *entry, const char *title, int x, int y,
                      const char *first_text, ItemShown overhead_shown,
                      int (*change)(Box *, UiWindow, HsEntry *, const char *), const char *overhead_text, int xcu)
{
    // The overhead item is the only one that can be hidden. When its condition fails,
    // sdh_change_popup receives no dialogs and starts the structure change at once, with no menu.
    const SdhPopupRow rows[] = {
        {overhead_text, POPUP_COLUMN_DIALOG, &ho_overhead_dialog[xcu], overhead_shown, nullptr},
    };
    // Sized for the single row above; a second row needs a larger array, because collect() does
    // not check. The entry is read here without a test and must not be null.
    PopupItem items[1];
    int n = collect(box, rows, COUNT(rows), entry->card, entry, items);
    return sdh_change_popup(box, owner, entry, title, x, y, first_text, change, items, n);
}

}  // namespace

// --- Hooks and helpers -------------------------------------------------------------------

int sdh_change_popup(Box *box, UiWindow owner, HsEntry *entry, const char *title, int x, int y,
                     const char *change_text, int (*change)(Box *, UiWindow, HsEntry *, const char *),
                     const PopupItem *dialogs, int count)
{
    // Bounds the texts array below, which has one place more for the change item. Dialogs past the
    // eighth are dropped without notice.
    const int max_dialogs = 8;
    if (count > max_dialogs)
        count = max_dialogs;
    // With only the change on offer, or with no way to show a menu, the change runs directly. In
    // the second case the dialogs cannot be reached.
    if (count <= 0 || !card_ui()->track_menu)
        return change(box, owner, entry, title);
    // The change always takes position 0, so every dialog moves down by one: dialogs[i] is shown
    // at i + 1.
    const char *texts[max_dialogs + 1] = {change_text};
    for (int i = 0; i < count; i++)
        texts[i + 1] = dialogs[i].text;
    const int command = card_ui()->track_menu(owner, texts, count + 1, x, y);
    if (command == POPUP_FIRST_COMMAND)
        return change(box, owner, entry, title);
    // Undoes that shift. For two dialogs, the command POPUP_FIRST_COMMAND + 2 gives k = 1 and
    // opens dialogs[1]; a command out of range fails the next test and nothing happens.
    const int k = command - POPUP_FIRST_COMMAND - 1;
    if (k >= 0 && k < count)
        return run_port_popup(box, owner, entry, title, x, y, &dialogs[k], 1);
    return 0;
}

const SdhShellHooks *sdh_shell_hooks() { return hooks; }

// The gate before a structure change: nonzero when nothing from first on is mapped, 0 when the
// change must not go on. The user has then already been told through notice 147, if the shell
// supplies it, so callers just return.
int sdh_path_clear(UiWindow owner, HsEntry *first, const char *caption)
{
    begin_wait_cursor();
    // A missing hook counts as mapped, which blocks the change instead of risking paths that could
    // not be tested.
    int clear = hooks->subtree_unmapped ? hooks->subtree_unmapped(first) : 0;
    end_wait_cursor();
    if (!clear && hooks->notice)
        hooks->notice(owner, 147, caption);
    return clear;
}

uint8_t lo_default_for_ho(int ho, int sdh_naming)
{
    // HO_VC4 gives 6 under either naming; the naming matters only for the other codes, which give
    // 5 when it is nonzero and 4 when it is 0.
    return ho == HO_VC4 ? 6 : sdh_naming ? 5 : 4;
}

static const SdhFamily *family_of(const Card *card) { return sdh_family_of_card(card); }

static int run_chooser(UiWindow owner, int id, SdhChooserParams *params)
{
    // Callers go on only when the answer is 1. The 2 returned without a shell therefore acts like
    // a dialog that was not confirmed, and no SET is sent.
    return hooks->chooser ? hooks->chooser(owner, id, params) : 2;
}

// Dialog 148 for the SDH library's HO change.
static int ho_chooser(UiWindow owner, const HoChooserRequest *request)
{
    // The current code is given twice, as the starting value and as the initial result, so a
    // dialog confirmed untouched hands back the current code.
    SdhChooserParams params = {request->caption, 0, 0, (uint8_t)request->current, (uint8_t)request->current,
                               (uint32_t)request->option, (uint32_t)request->option_enabled};
    // 0 stands for "no choice", so it cannot also be a granularity code.
    if (run_chooser(owner, 148, &params) != 1)
        return 0;
    return params.code_out;
}

// Tests the path, asks for the code, sends the SET and tells the views, in that order. A return of
// 0 means that nothing was tried; outside the o9400x branch, 1 means that a SET was tried, even if
// it failed.
int sdh_ho_granularity_change(Box *box, UiWindow owner, HsEntry *aug, const char *title)
{
    Card *card = aug ? aug->card : nullptr;
    // Tested before the chooser opens, so the user is not asked for a value that could not be
    // applied.
    if (!box || !card || !sdh_path_clear(owner, aug->child, title))
        return 0;
    const int xcu = card->registered == 252;
    const SdhFamily *f = family_of(card);
    // This family's change is handed whole to sdh_change_granularity, with no chooser run here
    // first. The views are told only when it reports a change.
    if (f == &o9400x_family) {
        int changed = sdh_change_granularity(f, box, xcu, owner, aug, title);
        if (changed)
            notify_subtree_replaced(card);
        return changed;
    }
    SdhChooserParams params = {title, 0, 0, aug->type, aug->type, 0, 0};
    // Three ways to leave the device alone: the dialog was not confirmed, the code is the present
    // one, or it is 0. Without the second test, confirming an unchanged value would rebuild the
    // subtree for nothing.
    if (run_chooser(owner, 148, &params) != 1 || params.code_out == aug->type || params.code_out == 0)
        return 0;
    // The new structure starts with the same low-order code in all three places. For HO_VC4 the
    // call below receives 6, 6, 6; for another code with sdh_naming 0 it receives 4, 4, 4.
    const uint8_t lo = lo_default_for_ho(params.code_out, box->sdh_naming);
    begin_wait_cursor();
    int failed = sdh_set_granularity(f, box, xcu, aug, params.code_out, lo, lo, lo);
    end_wait_cursor();
    // After a failure the views are left as they are.
    if (!failed)
        notify_subtree_replaced(card);
    return 1;
}

int sdh_lo_granularity_change(Box *box, UiWindow owner, HsEntry *path, const char *title)
{
    Card *card = path ? path->card : nullptr;
    if (!box || !card || !sdh_path_clear(owner, path->child, title))
        return 0;
    // The parent's type goes to the chooser along with the path's own type; a path without a
    // parent passes 0.
    SdhChooserParams params = {title, 0, (uint8_t)(path->parent ? path->parent->type : 0), path->type, path->type,
                               0, 0};
    if (run_chooser(owner, 149, &params) != 1 || params.code_out == path->type || params.code_out == 0)
        return 0;
    const int xcu = card->registered == 252;
    begin_wait_cursor();
    // The controller and the other cards keep this setting in different tables, but both OIDs end
    // in slot, port and AUG. path->au is shifted by 4, so a value of 1 puts 5 in front of the
    // slot.
    int len = xcu ? box_oid(box, 1, 13, 1, path->au + 4, card->slot, path->port, path->aug)
                  : box_oid(box, 2, 1, 1, path->au + 4, card->slot, path->port, path->aug);
    // The SET comes before any change to the tree, so if the device refuses, the entries still
    // show what it holds.
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, params.code_out);
    if (result != 0) {
        show_snmp_error(box, result, "setting granularity", "Retry Operation");
    } else {
        // The order matters: the old children are released first, then the new type is stored,
        // then the entries are built from the path, and only then are the views told. Told
        // earlier, they could read a half-built subtree.
        free_hs_children(path);
        path->type = params.code_out;
        sdh_build_lo_path_entries(box, card, path);
        notify_subtree_replaced(card);
    }
    end_wait_cursor();
    return 1;
}

// Changes two settings of the card in one go, and on success rebuilds all its entries. Unlike the
// granularity changes, it makes no test for mapped paths here.
int sdh_ethernet_mode_change(Box *box, UiWindow owner, Card *card)
{
    if (!box || !card)
        return 0;
    // A failed read is reported by the reader; the chooser then starts from
    // defined values, never from what an earlier call left behind.
    uint8_t enet = 0, payload = 0;
    get_enet_mode(box, card->slot, &enet);
    get_eth_payload_mode(box, card->slot, &payload);
    SdhChooserParams params = {card_slot_name(box, card), enet, enet, payload, payload,
                               (uint32_t)(card->registered == 12), 0};
    // The SET goes out if either value differs; only when both are unchanged is it skipped. 0 is
    // accepted here as a choice, where the granularity changes reject it.
    if (run_chooser(owner, 152, &params) != 1 || (params.mode_out == enet && params.code_out == payload))
        return 0;
    begin_wait_cursor();
    // Both values travel in one request, because SNMP treats a SET as a unit: the card does not
    // end up with the new mode and the old payload.
    netsnmp_pdu *request = snmp_pdu_create(SNMP_MSG_SET);
    char text[8];
    snprintf(text, sizeof text, "%d", params.mode_out);
    int len = box_oid(box, 5, 1, 1, 2, card->slot);
    // net-snmp copies the OID and the value into the request. That must happen before the next
    // lines, which reuse both box->oid and text for the second variable.
    snmp_add_var(request, box->oid, len, 'i', text);
    snprintf(text, sizeof text, "%d", params.code_out);
    len = box_oid(box, 5, 2, 8, 1, 2, card->slot);
    snmp_add_var(request, box->oid, len, 'i', text);
    netsnmp_pdu *answer = nullptr;
    SnmpResult result = snmp_request(box->set_session, request, &answer);
    // The answer can be present after an error too, so it is released before the result is looked
    // at.
    if (answer)
        snmp_free_pdu(answer);
    if (result != 0) {
        show_snmp_error(box, result, "setting payload mode", "Retry Operation");
    } else {
        // The list is released and the head cleared before the rebuild, so the builder starts from
        // an empty card and not from a pointer to freed entries.
        free_hs_entries(card->entries);
        card->entries = nullptr;
        sdh_build_card(family_of(card), SDH_CARD_ETH, 0, box, card);
        notify_subtree_replaced(card);
    }
    end_wait_cursor();
    return 1;
}

// Works like the low-order change but for one WAN port: a single SET, then new children below the
// same entry. The card's payload mode is read first because the chooser is given it.
int sdh_wan_granularity_change(Box *box, UiWindow owner, HsEntry *wan, const char *title)
{
    Card *card = wan ? wan->card : nullptr;
    if (!box || !card)
        return 0;
    // Defined even when the read below fails, so the chooser does not start from an indeterminate
    // value.
    uint8_t payload = 0;
    get_eth_payload_mode(box, card->slot, &payload);
    SdhChooserParams params = {title, payload, payload, wan->type, wan->type, 0, 0};
    if (run_chooser(owner, 153, &params) != 1 || params.code_out == wan->type || params.code_out == 0)
        return 0;
    begin_wait_cursor();
    int len = box_oid(box, 5, 2, 1, 1, 3, card->slot, wan->port);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, params.code_out);
    if (result != 0) {
        show_snmp_error(box, result, "setting payload mode", "Retry Operation");
    } else {
        // Only what lies below the WAN port is replaced; the entry itself stays, so pointers to it
        // remain valid while pointers to its old children do not.
        free_hs_children(wan);
        sdh_build_wan_entries(family_of(card), box, wan);
        notify_subtree_replaced(card);
    }
    end_wait_cursor();
    return 1;
}

// --- The popups --------------------------------------------------------------------------

int e1_port_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    // The exported handlers take no box, so each passes the one that is current at the time of the
    // click.
    return e1t1_port_popup(current_box, o, e, t, x, y, 0);
}
int o9400x_e1_port_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    // The same call as for the o9400: the family difference is found from the entry's card by
    // fam_index, not from which handler was installed.
    return e1t1_port_popup(current_box, o, e, t, x, y, 0);
}
int t1_port_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    return e1t1_port_popup(current_box, o, e, t, x, y, 1);
}
int o9400x_t1_port_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    return e1t1_port_popup(current_box, o, e, t, x, y, 1);
}
int e1_card_popup(UiWindow o, Card *c, int x, int y) { return e1t1_card_popup(current_box, o, c, x, y, 0); }
int o9400x_e1_card_popup(UiWindow o, Card *c, int x, int y) { return e1t1_card_popup(current_box, o, c, x, y, 0); }
int t1_card_popup(UiWindow o, Card *c, int x, int y) { return e1t1_card_popup(current_box, o, c, x, y, 1); }
int o9400x_t1_card_popup(UiWindow o, Card *c, int x, int y) { return e1t1_card_popup(current_box, o, c, x, y, 1); }

int stm_port_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    return sdh_port_popup(current_box, o, e, t, x, y, 0);
}
int xcu_port_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    return sdh_port_popup(current_box, o, e, t, x, y, 1);
}
int o9400x_xcu_port_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    return sdh_port_popup(current_box, o, e, t, x, y, 1);
}

int o9400x_stm_port_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    // Static because nothing in it depends on the arguments. It repeats the plain STM rows and
    // adds the MSP item, which msp_card hides for types that are not in the family's list.
    static const SdhPopupRow rows[] = {
        {"Line Overhead Setup", POPUP_COLUMN_DIALOG, &line_overhead_dialog[0], nullptr, nullptr},
        {"DCC Channel Setup", POPUP_COLUMN_DIALOG, &stm_dcc_channel_dialog, nullptr, nullptr},
        {"Customer Information Setup", POPUP_COLUMN_DIALOG, &stm_customer_info_dialog[0], nullptr, nullptr},
        {"MSP Mode Setup", POPUP_COLUMN_DIALOG, &msp_dialog, msp_card, nullptr},
    };
    return port_popup(current_box, o, e, t, x, y, rows, COUNT(rows));
}

int stm_aug_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    // The overhead item depends on the card's type here, while the controller's handler below
    // decides by the box's naming.
    return granularity_popup(current_box, o, e, t, x, y, "HO-Path Granularity Setup", aug_overhead_code,
                             sdh_ho_granularity_change, "HO-Path Overhead Setup", 0);
}
int o9400x_stm_aug_popup(UiWindow o, HsEntry *e, const char *t, int x, int y) { return stm_aug_popup(o, e, t, x, y); }
int xcu_aug_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    return granularity_popup(current_box, o, e, t, x, y, "HO-Path Granularity Setup", sdh_naming_nonzero,
                             sdh_ho_granularity_change, "HO-Path Overhead Setup", 1);
}
int o9400x_xcu_aug_popup(UiWindow o, HsEntry *e, const char *t, int x, int y) { return xcu_aug_popup(o, e, t, x, y); }
int stm_au3_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    return granularity_popup(current_box, o, e, t, x, y, "LO-Path Granularity Setup", au3_overhead_code,
                             sdh_lo_granularity_change, "HO-Path/STS-Path Overhead Setup", 0);
}
int o9400x_stm_au3_popup(UiWindow o, HsEntry *e, const char *t, int x, int y) { return stm_au3_popup(o, e, t, x, y); }
int xcu_au3_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    // The reverse of the controller's AUG popup: the overhead item is shown at this level only
    // when sdh_naming is 0, and at the AUG level only when it is not.
    return granularity_popup(current_box, o, e, t, x, y, "LO-Path Granularity Setup", sonet_naming,
                             sdh_lo_granularity_change, "HO-Path/STS-Path Overhead Setup", 1);
}
int o9400x_xcu_au3_popup(UiWindow o, HsEntry *e, const char *t, int x, int y) { return xcu_au3_popup(o, e, t, x, y); }

// There is no menu, so the position is ignored and the click leads straight to the chooser.
int eth_card_popup(UiWindow o, Card *c, int, int) { return sdh_ethernet_mode_change(current_box, o, c); }

int e3_path_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    return path_popup(current_box, o, e, t, x, y, E3_GROUP);
}
int t3_path_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    return path_popup(current_box, o, e, t, x, y, T3_GROUP);
}
int e3_port_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    return e3t3_port_popup(current_box, o, e, t, x, y, &e3_line_interface_dialog, 0, E3_GROUP);
}
int t3_port_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    return e3t3_port_popup(current_box, o, e, t, x, y, &t3_line_interface_dialog, 0, T3_GROUP);
}
int t3m13_port_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    return e3t3_port_popup(current_box, o, e, t, x, y, &t3m13_line_interface_dialog, 1, T3_GROUP);
}
int e3_card_popup(UiWindow o, Card *c, int x, int y) { return e3t3_card_popup(current_box, o, c, x, y, E3_GROUP); }

int fom7_card_popup(UiWindow o, Card *c, int x, int y)
{
    // Without a protected pair the menu is empty and nothing happens.
    static const SdhPopupRow rows[] = {
        {"TPSG Protection Mode Setup", POPUP_COLUMN_DIALOG, &fom7_tpsg_mode_dialog, protected_card, nullptr},
    };
    // The final 1 keeps the menu even though the table has a single row, so a click on a protected
    // card does not jump straight into the dialog.
    return card_popup(current_box, o, c, x, y, rows, COUNT(rows), 1);
}
int fom7_port_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    static const SdhPopupRow rows[] = {
        {"Customer Information Setup", POPUP_COLUMN_DIALOG, &fom7_customer_info_dialog, nullptr, nullptr},
        {"TPSG Protection Switch Setup", POPUP_COLUMN_DIALOG, &fom7_tpsg_switch_dialog, protected_card, nullptr},
    };
    return port_popup(current_box, o, e, t, x, y, rows, COUNT(rows));
}
int fom7_path_popup(UiWindow o, HsEntry *e, const char *t, int x, int y)
{
    static const SdhPopupRow rows[] = {
        {"Trace Message & EPSL Setup", POPUP_COLUMN_DIALOG, &fom7_trace_dialog, nullptr, nullptr},
        {"Set Endpoint Information", POPUP_ENDPOINT_INFO, nullptr, nullptr, nullptr},
    };
    return port_popup(current_box, o, e, t, x, y, rows, COUNT(rows));
}
int t3_card_popup(UiWindow o, Card *c, int x, int y) { return e3t3_card_popup(current_box, o, c, x, y, T3_GROUP); }

int sdh_e3t3_mapping_mode_change(Box *box, UiWindow owner, Card *card, int group)
{
    if (!box || !card)
        return 0;
    const char *name = card_slot_name(box, card);
    // The mode applies to the card's whole group, so the test starts at the first entry and covers
    // every port.
    if (!sdh_path_clear(owner, card->entries, name))
        return 0;
    // Stays 0 if the read does not fill it in. The chooser then starts from 0, and confirming that
    // value changes nothing.
    uint8_t mode = 0;
    get_mapping_mode(box, group, card->slot, &mode);
    SdhChooserParams params = {name, 0, 0, mode, mode, 0, 0};
    if (run_chooser(owner, 155, &params) != 1 || params.code_out == mode || params.code_out == 0)
        return 0;
    begin_wait_cursor();
    // A result of 0 means success; only then are the views told that the card's entries were
    // replaced.
    if (set_mapping_mode(box, group, card, params.code_out) == 0)
        notify_subtree_replaced(card);
    end_wait_cursor();
    return 1;
}
int wan_port_popup(UiWindow o, HsEntry *e, const char *t, int, int)
{
    return sdh_wan_granularity_change(current_box, o, e, t);
}

// The O9500R's Ethernet handlers: the same changes, rebuilt on the O9500R's
// builders (the card's family).
int o9500_eth_card_popup(UiWindow o, Card *c, int x, int y) { return eth_card_popup(o, c, x, y); }
int o9500_eth_wan_popup(UiWindow o, HsEntry *e, const char *t, int x, int y) { return wan_port_popup(o, e, t, x, y); }

// Dialogs 149, 155 and 156 for the family handlers of the SDH library.
static int mode_chooser(UiWindow owner, int template_id, const ModeChooserRequest *request)
{
    // The path's high-order code goes along with the current one. As in ho_chooser, the result
    // starts as the current code, and 0 is returned when the dialog is not confirmed.
    SdhChooserParams params = {request->caption, 0, (uint8_t)request->ho, (uint8_t)request->current,
                               (uint8_t)request->current, 0, 0};
    if (run_chooser(owner, template_id, &params) != 1)
        return 0;
    return params.code_out;
}

// --- The handlers by family and kind ------------------------------------------------------------

namespace {
// What every family's nodes open: first the family's own rows, then the
// sets it shares. A family opens only the kinds its cards' builders show
// today; a kind it lacks opens nothing.
const SdhKindPopup eth_rows[] = {
    {SDH_POPUP_ETH_CARD, eth_card_popup, nullptr},
    {SDH_POPUP_WAN_PORT, nullptr, wan_port_popup},
    {SDH_POPUP_NONE, nullptr, nullptr},
};
// Each row fills one of the two handler columns and leaves the other null: card kinds use the
// first, port and path kinds the second. The SDH_POPUP_NONE row marks the end and must stay last.
const SdhKindPopup e3t3_rows[] = {
    {SDH_POPUP_E3_CARD, e3_card_popup, nullptr},      {SDH_POPUP_T3_CARD, t3_card_popup, nullptr},
    {SDH_POPUP_E3_PORT, nullptr, e3_port_popup},      {SDH_POPUP_T3_PORT, nullptr, t3_port_popup},
    {SDH_POPUP_T3M13_PORT, nullptr, t3m13_port_popup}, {SDH_POPUP_E3_PATH, nullptr, e3_path_popup},
    {SDH_POPUP_T3_PATH, nullptr, t3_path_popup},      {SDH_POPUP_NONE, nullptr, nullptr},
};
const SdhKindPopup fom7_rows[] = {
    {SDH_POPUP_FOM7_CARD, fom7_card_popup, nullptr},
    {SDH_POPUP_FOM7_PORT, nullptr, fom7_port_popup},
    {SDH_POPUP_FOM7_PATH, nullptr, fom7_path_popup},
    {SDH_POPUP_NONE, nullptr, nullptr},
};
const SdhKindPopup o9400_rows[] = {
    {SDH_POPUP_E1_CARD, e1_card_popup, nullptr},  {SDH_POPUP_T1_CARD, t1_card_popup, nullptr},
    {SDH_POPUP_E1_PORT, nullptr, e1_port_popup},  {SDH_POPUP_T1_PORT, nullptr, t1_port_popup},
    {SDH_POPUP_STM_PORT, nullptr, stm_port_popup}, {SDH_POPUP_STM_AUG, nullptr, stm_aug_popup},
    {SDH_POPUP_STM_AU3, nullptr, stm_au3_popup},  {SDH_POPUP_XCU_PORT, nullptr, xcu_port_popup},
    {SDH_POPUP_XCU_AUG, nullptr, xcu_aug_popup},  {SDH_POPUP_XCU_AU3, nullptr, xcu_au3_popup},
    {SDH_POPUP_NONE, nullptr, nullptr},
};
// The STM port handler has its own table, with the MSP item; the other STM, controller, E1 and T1
// handlers end in the same functions as in o9400_rows. The TOG kinds appear only in this table.
const SdhKindPopup o9400x_rows[] = {
    {SDH_POPUP_E1_CARD, o9400x_e1_card_popup, nullptr},  {SDH_POPUP_T1_CARD, o9400x_t1_card_popup, nullptr},
    {SDH_POPUP_E1_PORT, nullptr, o9400x_e1_port_popup},  {SDH_POPUP_T1_PORT, nullptr, o9400x_t1_port_popup},
    {SDH_POPUP_STM_PORT, nullptr, o9400x_stm_port_popup}, {SDH_POPUP_STM_AUG, nullptr, o9400x_stm_aug_popup},
    {SDH_POPUP_STM_AU3, nullptr, o9400x_stm_au3_popup},  {SDH_POPUP_XCU_PORT, nullptr, o9400x_xcu_port_popup},
    {SDH_POPUP_XCU_AUG, nullptr, o9400x_xcu_aug_popup},  {SDH_POPUP_XCU_AU3, nullptr, o9400x_xcu_au3_popup},
    {SDH_POPUP_TOG_CARD, tog_card_popup, nullptr},       {SDH_POPUP_TOG_AUG, nullptr, tog_aug_popup},
    {SDH_POPUP_TOG_AU3, nullptr, tog_au3_popup},         {SDH_POPUP_TOG_LO_PATH, nullptr, tog_lo_path_popup},
    {SDH_POPUP_NONE, nullptr, nullptr},
};
const SdhKindPopup o9500_rows[] = {
    {SDH_POPUP_ETH_CARD, o9500_eth_card_popup, nullptr},
    {SDH_POPUP_WAN_PORT, nullptr, o9500_eth_wan_popup},
    {SDH_POPUP_NONE, nullptr, nullptr},
};
// The AU popup is filed under the controller's AU3 kind, while the AUG has a kind of its own, so
// the entries must carry exactly these two kinds to be found.
const SdhKindPopup o9550_rows[] = {
    {SDH_POPUP_MAPPER_CARD, mapper_card_popup, nullptr},
    {SDH_POPUP_E1_MAPPER_PORT, nullptr, e1_mapper_port_popup},
    {SDH_POPUP_T1_MAPPER_PORT, nullptr, t1_mapper_port_popup},
    {SDH_POPUP_CC4A_AUG, nullptr, o9550_cc4a_aug_popup},
    {SDH_POPUP_XCU_AU3, nullptr, o9550_cc4a_au_popup},
    {SDH_POPUP_NONE, nullptr, nullptr},
};

struct FamilyPopups {
    const FamilyDesc *family;
    // Searched from left to right, and the first row found wins, so a family's own set goes first
    // to override a shared one. Unused places are null, and the lookup passes those on too.
    const SdhKindPopup *rows[4];
};
const FamilyPopups family_popups[] = {
    {&o9400_description, {o9400_rows, eth_rows, e3t3_rows, fom7_rows}},
    {&o9400x_description, {o9400x_rows, eth_rows, e3t3_rows, fom7_rows}},
    {&o9500_description, {o9500_rows, fom7_rows, nullptr, nullptr}},
    {&o9505_description, {o9505_popup_rows, eth_rows, fom7_rows, nullptr}},
    {&o9550_description, {o9550_rows, nullptr, nullptr, nullptr}},
};
}  // namespace

// Finds the row for a kind in the family's sets and then in the PTN10G rows. A family that is null
// or not in the table goes directly to those last rows.
const SdhKindPopup *sdh_popup_for(const FamilyDesc *family, int kind)
{
    // SDH_POPUP_NONE is also the kind of the closing rows, so it is refused before any table is
    // searched.
    if (kind == SDH_POPUP_NONE)
        return nullptr;
    for (const FamilyPopups &f : family_popups) {
        if (f.family != family)
            continue;
        for (const SdhKindPopup *rows : f.rows)
            if (const SdhKindPopup *r = sdh_popup_row(rows, kind))
                return r;
        break;
    }
    // The PTN10G card is the same in every family that carries it.
    return sdh_popup_row(ptn10g_popup_rows, kind);
}

static const FamilyDesc *description_of(const Card *card)
{
    // Null if the card or its type row is missing, which sdh_popup_for accepts as an unknown
    // family.
    return card && card->card_type ? card->card_type->family : nullptr;
}

CardPopup sdh_popup_of(const Card *card)
{
    // A handler set directly on the card takes precedence over the one its kind would give.
    if (!card || card->popup)
        return card ? card->popup : nullptr;
    const SdhKindPopup *r = sdh_popup_for(description_of(card), card->popup_kind);
    // A kind that belongs to ports gives a row whose card column is null, so asking for it on a
    // card opens nothing.
    return r ? r->card : nullptr;
}

EntryPopup sdh_popup_of(const HsEntry *entry)
{
    if (!entry || entry->popup)
        return entry ? entry->popup : nullptr;
    // An entry has no family of its own and takes that of its card. The kind, however, is the
    // entry's, so one card can have different popups on its ports, AUGs and paths.
    const SdhKindPopup *r = sdh_popup_for(description_of(entry->card), entry->popup_kind);
    return r ? r->entry : nullptr;
}

// --- Installation ----------------------------------------------------------------------------

void install_sdh_config(const SdhShellHooks *shell)
{
    // Passing null takes the shell out again: choosers then count as not confirmed and path tests
    // as not clear, so the structure changes here stop before any SET.
    hooks = shell ? shell : &no_hooks;
    // Both choosers are registered even without a shell. They read hooks when they are called, so
    // a later installation takes effect without further steps.
    set_ho_granularity_chooser(ho_chooser);
    set_mode_chooser(mode_chooser);
}
