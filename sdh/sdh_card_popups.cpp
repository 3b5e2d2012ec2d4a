// The right-click handlers of the PTN10G card and of the R9500I-VOD's own
// card kinds: each opens its chooser through the SDH configuration's shell
// hooks, writes the change through the SDH library, and tells the views
// when the card's tree was rebuilt.
#include "sdh/sdh_card_popups.h"

#include "backends/o9500/o9500.h"
#include "backends/o9505/o9505_cards.h"
#include "backends/sdh/sdh.h"
#include "cards/card_dialog.h"
#include "cards/card_framework.h"
#include "core/box.h"
#include "core/snmp_access.h"
#include "core/ui.h"
#include "sdh/sdh_config.h"

namespace {

// Without hooks or a chooser the answer is 2, as if cancelled, so callers change nothing.
int run_chooser(UiWindow owner, int id, SdhChooserParams *params)
{
    const SdhShellHooks *h = sdh_shell_hooks();
    return h && h->chooser ? h->chooser(owner, id, params) : 2;
}

// Chooser 149 for an AU-3/TUG-3 node: the chosen LO value, 0 when unchanged
// or cancelled. The chooser reads the AUG's granularity from mode_out.
int choose_lo(UiWindow owner, HsEntry *node, const char *title)
{
    // code_out starts at the node's present type, so a chooser that leaves it alone counts as
    // unchanged. mode_out carries the parent's type, or 0 for a node without a parent.
    SdhChooserParams params = {title, 0, (uint8_t)(node->parent ? node->parent->type : 0), node->type, node->type,
                               0, 0};
    if (run_chooser(owner, 149, &params) != 1 || params.code_out == node->type || params.code_out == 0)
        return 0;
    return params.code_out;
}

// Shared by the three AUG handlers, with kind telling the library which sort of card it is. The
// library call does the choosing and the writing; the views are told only when it reports a
// change.
int o9505_aug_change(Box *box, int kind, UiWindow owner, HsEntry *aug, const char *title)
{
    if (!aug || !aug->card || !box)
        return 0;
    int changed = sdh_change_granularity(&o9505_card_family, box, kind, owner, aug, title);
    if (changed)
        notify_subtree_replaced(aug->card);
    return changed;
}

// Shared by the three AU handlers. The result tells that a different value was chosen, so it is 1
// even when the write fails; only a successful write tells the views.
int o9505_au_change(Box *box, int kind, UiWindow owner, HsEntry *node, const char *title)
{
    if (!node || !node->card || !box)
        return 0;
    const int lo = choose_lo(owner, node, title);
    if (lo == 0)
        return 0;
    // Begun after the chooser has closed, so the wait cursor covers just the write and the
    // rebuild.
    begin_wait_cursor();
    if (sdh_set_lo_granularity(&o9505_card_family, box, kind, node, (uint8_t)lo) == 0)
        notify_subtree_replaced(node->card);
    end_wait_cursor();
    return 1;
}

}  // namespace

// The last argument is the mapping group, 6 for E3 and 7 for T3. The click position is unused
// because no menu opens.
int o9505_e3_card_popup(UiWindow o, Card *c, int, int) { return sdh_e3t3_mapping_mode_change(current_box, o, c, 6); }
int o9505_t3_card_popup(UiWindow o, Card *c, int, int) { return sdh_e3t3_mapping_mode_change(current_box, o, c, 7); }

// Tests the paths, reads the line type, asks for a new one, writes it and then rebuilds the port's
// entries. The order keeps the tree untouched until the device has accepted the value.
int o9505_t3m13_port_popup(UiWindow owner, HsEntry *port, const char *title, int, int)
{
    Box *box = current_box;
    if (!box || !port || !port->card)
        return 0;
    // A new line type frees and rebuilds the port's paths: they must be clear.
    if (!sdh_path_clear(owner, port->child, title))
        return 0;
    // Stays 1 if the read stores nothing, since its result is not tested.
    uint8_t line = 1;
    o9500_get_t3_line_type(box, port->card->slot, port->port, &line);
    SdhChooserParams params = {title, 0, 0, line, line, 0, 0};
    // Cancel, the present type and 0 all end here, before anything is written.
    if (run_chooser(owner, 156, &params) != 1 || params.code_out == line || params.code_out == 0)
        return 0;
    begin_wait_cursor();
    // box_oid leaves the OID in box->oid and returns its length, so the set must come before
    // anything else reuses that buffer.
    int len = box_oid(box, 7, 1, 1, 1, 4, port->card->slot, port->port);
    SnmpResult result = my_snmp_set_int(box->set_session, box->oid, len, params.code_out);
    if (result != 0) {
        show_snmp_error(box, result, "setting granularity", "Retry Operation");
    } else {
        // The old entries go before the new ones are built, and the count returns to 0 with them.
        // Views may still point at freed entries until notify_subtree_replaced runs.
        free_hs_children(port);
        port->child_count = 0;
        sdh_build_t3_port_entries(&o9505_card_family, box, port);
        notify_subtree_replaced(port->card);
    }
    end_wait_cursor();
    // Also 1 after a failed set, which has been reported by then.
    return 1;
}

int o9505_xcu_aug_popup(UiWindow o, HsEntry *e, const char *t, int, int)
{
    return o9505_aug_change(current_box, SDH_GRAN_XCU, o, e, t);
}
int o9505_b155_aug_popup(UiWindow o, HsEntry *e, const char *t, int, int)
{
    return o9505_aug_change(current_box, SDH_GRAN_STM, o, e, t);
}
int o9505_b2g5_aug_popup(UiWindow o, HsEntry *e, const char *t, int, int)
{
    return o9505_aug_change(current_box, SDH_GRAN_B2G5, o, e, t);
}
int o9505_xcu_au_popup(UiWindow o, HsEntry *e, const char *t, int, int)
{
    return o9505_au_change(current_box, SDH_GRAN_XCU, o, e, t);
}
int o9505_b155_au_popup(UiWindow o, HsEntry *e, const char *t, int, int)
{
    return o9505_au_change(current_box, SDH_GRAN_STM, o, e, t);
}
int o9505_b2g5_au_popup(UiWindow o, HsEntry *e, const char *t, int, int)
{
    return o9505_au_change(current_box, SDH_GRAN_B2G5, o, e, t);
}

// Shows a one-item menu at the click and then the VCG dialog, which does the reading and writing
// itself.
int o9505_vcg_popup(UiWindow owner, HsEntry *vcg, const char *title, int x, int y)
{
    const CardUi *ui = card_ui();
    if (!vcg || !ui || !ui->track_menu || !ui->run_dialog)
        return 0;
    const char *items[1] = {"Edit VCG Granularity/LCAS/Encap/Profile"};
    // With one item, any other answer means that the menu was dismissed.
    if (ui->track_menu(owner, items, 1, x, y) != POPUP_FIRST_COMMAND)
        return 0;
    // Lives on this stack frame while the dialog keeps a pointer to it, so run_dialog must not
    // return before the dialog has ended.
    PortDialogContext context = {};
    context.title = title;
    context.entry = vcg;
    // The dialog's 2, for Cancel or a failed start, becomes 0 here.
    return ui->run_dialog(owner, VCG_CONFIG_DIALOG, &context) == 1 ? 1 : 0;
}

int ptn10g_aug_popup(UiWindow owner, HsEntry *node, const char *title, int, int)
{
    if (!node || !node->card)
        return 0;
    int changed = sdh_change_ptn10g_granularity(current_box, owner, node, title);
    if (changed)
        notify_subtree_replaced(node->card);
    return changed;
}

// Works like o9505_au_change but through the PTN10G write, which takes no family or kind. A failed
// write still returns 1, without telling the views.
int ptn10g_au3_popup(UiWindow owner, HsEntry *node, const char *title, int, int)
{
    Box *box = current_box;
    if (!node || !node->card || !box)
        return 0;
    const int lo = choose_lo(owner, node, title);
    if (lo == 0)
        return 0;
    if (sdh_change_ptn10g_lo_granularity(box, node, (uint8_t)lo) == 0)
        notify_subtree_replaced(node->card);
    return 1;
}

// Each row fills one handler column, the first for cards and the second for tree entries. The
// SDH_POPUP_NONE row ends the table, so new rows go above it.
const SdhKindPopup ptn10g_popup_rows[] = {
    {SDH_POPUP_PTN10G_AUG, nullptr, ptn10g_aug_popup},
    {SDH_POPUP_PTN10G_AU3, nullptr, ptn10g_au3_popup},
    {SDH_POPUP_NONE, nullptr, nullptr},
};

// Only the E3 and T3 mapping modes belong to a whole card; the other kinds act on a port, AUG,
// AU-3 or VCG entry.
const SdhKindPopup o9505_popup_rows[] = {
    {SDH_POPUP_E3_CARD, o9505_e3_card_popup, nullptr},      {SDH_POPUP_T3_CARD, o9505_t3_card_popup, nullptr},
    {SDH_POPUP_T3M13_PORT, nullptr, o9505_t3m13_port_popup}, {SDH_POPUP_XCU_AUG, nullptr, o9505_xcu_aug_popup},
    {SDH_POPUP_XCU_AU3, nullptr, o9505_xcu_au_popup},       {SDH_POPUP_STM_AUG, nullptr, o9505_b155_aug_popup},
    {SDH_POPUP_STM_AU3, nullptr, o9505_b155_au_popup},      {SDH_POPUP_B2G5_AUG, nullptr, o9505_b2g5_aug_popup},
    {SDH_POPUP_B2G5_AU3, nullptr, o9505_b2g5_au_popup},     {SDH_POPUP_VCG, nullptr, o9505_vcg_popup},
    {SDH_POPUP_NONE, nullptr, nullptr},
};
