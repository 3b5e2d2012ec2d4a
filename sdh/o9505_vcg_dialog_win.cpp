// Dialog 253 "VCG Config" of the R9500I-VOD's 8GESW cards: granularity,
// LCAS and encapsulation for a range of VCGs, the profile shown. The reads,
// the range check, the unmapped test and the changed-only writes are the
// backend's (o9505_apply_vcg_settings); this file owns the controls.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sdh/o9505_vcg_dialog_win.h"

#include "backends/o9505/o9505_cards.h"
#include "cards/card_dialog_win.h"
#include "cards/card_framework.h"
#include "core/box.h"
#include "core/ui.h"
#include "resources/sdh_ids.h"
#include "sdh/sdh_card_popups.h"
#include "sdh/sdh_config.h"

namespace {

// State of one open dialog: init_dialog allocates it, DWLP_USER holds it and WM_DESTROY frees it.
struct VcgDialog {
    // Borrowed from the caller, so it must outlive the dialog.
    PortDialogContext *context;
    // Values read at open; on_ok falls back on them for any group without a usable choice.
    VcgSettings read;
    Box *box;  // the device read at open; the modal dialog writes the same one
};

// Pairs a radio button with the value it stands for; a zero id ends each table.
struct RadioValue {
    int id, value;
};
const RadioValue granularity_radios[] = {{IDC_VCG_STS3C, 5}, {IDC_VCG_STS1, 2}, {IDC_VCG_VT2, 4},
                                         {IDC_VCG_VT15, 3},  {IDC_VCG_TU3, 1},  {0, 0}};
const RadioValue lcas_radios[] = {{IDC_VCG_NON_LCAS, 1}, {IDC_VCG_LCAS, 2}, {0, 0}};
// init_dialog disables the BCP radio, so a VCG read with value 4 shows no encapsulation checked,
// and OK passes 4 on unless another radio is picked.
const RadioValue encapsulation_radios[] = {{IDC_VCG_GFP, 1}, {IDC_VCG_LAPS, 2}, {IDC_VCG_BCP, 4}, {0, 0}};

// A value that has no enabled radio leaves the whole group unchecked, which checked_value later
// takes as "keep".
void check_value(HWND dlg, const RadioValue *radios, int value)
{
    for (const RadioValue *r = radios; r->id; r++)
        if (r->value == value && IsWindowEnabled(GetDlgItem(dlg, r->id)))
            CheckDlgButton(dlg, r->id, BST_CHECKED);
}

// The value of the checked (enabled) radio, or keep when none is.
int checked_value(HWND dlg, const RadioValue *radios, int keep)
{
    for (const RadioValue *r = radios; r->id; r++)
        if (IsWindowEnabled(GetDlgItem(dlg, r->id)) && IsDlgButtonChecked(dlg, r->id) == BST_CHECKED)
            return r->value;
    return keep;
}

BOOL init_dialog(HWND dlg, PortDialogContext *context)
{
    place_dialog_on_open(dlg);
    HsEntry *vcg = context ? context->entry : nullptr;
    Box *box = current_box;
    VcgDialog *state = static_cast<VcgDialog *>(calloc(1, sizeof(VcgDialog)));
    // The allocation is tested first because the read fills state->read. Any failure ends the
    // dialog with 2, the same result as Cancel, and free accepts the null of a failed calloc.
    if (!state || !vcg || !box || o9505_get_vcg_settings(box, vcg, &state->read) != 0) {
        free(state);
        EndDialog(dlg, 2);
        return TRUE;
    }
    state->context = context;
    state->box = box;
    // Stored only once the state is complete; from here the window owns it, and after a failed
    // start WM_DESTROY finds null.
    SetWindowLongPtrA(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(state));

    char caption[100], own[64] = "";
    GetWindowTextA(dlg, own, sizeof own);
    snprintf(caption, sizeof caption, "%s - %s", own, context->title ? context->title : "");
    SetWindowTextA(dlg, caption);

    // SDH naming changes the labels but not the ids or values, so the radio tables serve both
    // namings. TU3 is offered only here; otherwise a VCG read with value 1 shows no granularity
    // checked and keeps it.
    if (box->sdh_naming) {
        SetDlgItemTextA(dlg, IDC_VCG_STS3C, "AU4/C4");
        SetDlgItemTextA(dlg, IDC_VCG_STS1, "AU3/C3");
        SetDlgItemTextA(dlg, IDC_VCG_VT2, "TU12");
        SetDlgItemTextA(dlg, IDC_VCG_VT15, "TU11");
        ShowWindow(GetDlgItem(dlg, IDC_VCG_TU3), SW_SHOW);
        EnableWindow(GetDlgItem(dlg, IDC_VCG_TU3), TRUE);
    } else {
        ShowWindow(GetDlgItem(dlg, IDC_VCG_TU3), SW_HIDE);
        EnableWindow(GetDlgItem(dlg, IDC_VCG_TU3), FALSE);
    }
    ShowWindow(GetDlgItem(dlg, IDC_VCG_BCP), SW_HIDE);
    EnableWindow(GetDlgItem(dlg, IDC_VCG_BCP), FALSE);

    HWND combo = GetDlgItem(dlg, IDC_VCG_PROFILE);
    // Item order matters: profile n sits at index n - 1, so profile 3 is selected as index 2 and
    // on_ok adds the 1 back.
    for (int i = 1; i <= 8; i++) {
        char item[4];
        snprintf(item, sizeof item, "%d", i);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    // A profile outside 1..8 leaves the list without a selection, and on_ok then keeps the value
    // read.
    if (state->read.profile >= 1 && state->read.profile <= 8)
        SendMessageA(combo, CB_SETCURSEL, state->read.profile - 1, 0);
    EnableWindow(combo, FALSE);

    char number[8];
    // Both ends start at the clicked VCG, so an unedited range covers just that one.
    snprintf(number, sizeof number, "%02d", vcg->port);
    SetDlgItemTextA(dlg, IDC_VCG_FROM, number);
    SetDlgItemTextA(dlg, IDC_VCG_THROUGH, number);

    // Has to follow the enabling and disabling above, because check_value skips disabled radios.
    check_value(dlg, granularity_radios, state->read.granularity);
    check_value(dlg, lcas_radios, state->read.lcas);
    check_value(dlg, encapsulation_radios, state->read.encapsulation);
    return TRUE;
}

// Base 10 makes "08" read as 8. An empty field or a value above 1000 gives -1, and the bounds also
// make the cast to int lossless.
int read_number(HWND dlg, int id)
{
    char text[16] = "";
    GetDlgItemTextA(dlg, id, text, sizeof text);
    char *end = nullptr;
    long v = strtol(text, &end, 10);
    // Anything that is not a plain number fails the range check.
    if (end == text || v < -1 || v > 1000)
        return -1;
    return (int)v;
}

void on_ok(HWND dlg, VcgDialog *state)
{
    // Starting from the values read leaves whatever the user did not touch equal to the device's.
    VcgSettings wanted = state->read;
    wanted.granularity = checked_value(dlg, granularity_radios, state->read.granularity);
    wanted.lcas = checked_value(dlg, lcas_radios, state->read.lcas);
    wanted.encapsulation = checked_value(dlg, encapsulation_radios, state->read.encapsulation);
    LRESULT sel = SendDlgItemMessageA(dlg, IDC_VCG_PROFILE, CB_GETCURSEL, 0, 0);
    if (sel != CB_ERR)
        wanted.profile = (int32_t)sel + 1;
    const int from = read_number(dlg, IDC_VCG_FROM), to = read_number(dlg, IDC_VCG_THROUGH);
    const SdhShellHooks *hooks = sdh_shell_hooks();
    int rc = o9505_apply_vcg_settings(state->box, state->context->entry, from, to, &wanted,
                                      hooks ? hooks->subtree_unmapped : nullptr);
    // A refused range or a mapped VCG keeps the dialog open; an abort after
    // a failed write still ends it with 1.
    if (rc == 1 || rc == 3)
        return;
    EndDialog(dlg, 1);
}

INT_PTR CALLBACK vcg_config_proc(HWND dlg, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null for messages that arrive before init_dialog has stored the state, hence the extra test
    // on IDOK.
    VcgDialog *state = reinterpret_cast<VcgDialog *>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        return init_dialog(dlg, reinterpret_cast<PortDialogContext *>(lparam));
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK && state) {
            on_ok(dlg, state);
            return TRUE;
        }
        if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dlg, 2);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        // Cleared before the free, since the window still receives messages after WM_DESTROY.
        SetWindowLongPtrA(dlg, DWLP_USER, 0);
        free(state);
        return FALSE;
    }
    return FALSE;
}

}  // namespace

// Gives the procedure external linkage, as vcg_config_proc is local to this file.
INT_PTR CALLBACK o9505_vcg_config_dlg_proc(HWND dlg, UINT message, WPARAM wparam, LPARAM lparam)
{
    return vcg_config_proc(dlg, message, wparam, lparam);
}

int install_vcg_dialog() { return register_card_dialog(IDD_VCG_CONFIG, o9505_vcg_config_dlg_proc); }
