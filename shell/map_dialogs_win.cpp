// Win32 side of the map, reset and chooser dialogs: controls from the
// decisions in map_dialogs.cpp, one-shot timers for the reset sequences.
#include "shell/map_dialogs_win.h"

#include <cstdio>
#include <cstring>

#include "cards/card_dialog.h"
#include "core/box.h"
#include "core/card.h"
#include "core/ui.h"
#include "resources/resource.h"
#include "shell/message_win.h"

namespace {

// Timer id shared by both reset dialogs. Timers belong to the window that sets them, so the same
// number in two dialogs can't clash.
const UINT_PTR RESET_TIMER = 1;

// Module handle of the running executable, where DialogBoxParamA looks for the dialog templates.
HINSTANCE instance() { return GetModuleHandleA(nullptr); }

// Lives on the stack of run_map_dialog for the length of the modal call. The dialog procedure
// reaches it through DWLP_USER.
struct MapDialogState {
    Box *box;
    int kind;
    int with_cancel;
    int result;
};

// Gives the 0-based index of the first radio that is both enabled and checked, or -1. A checked
// but disabled radio counts as none: with two maps enabled and the third radio checked, the answer
// is -1. Callers add 1, so "none" becomes 0 and the first radio becomes 1.
int checked_radio(HWND dialog, int first, int count)
{
    for (int i = 0; i < count; i++) {
        HWND radio = GetDlgItem(dialog, first + i);
        if (radio && IsWindowEnabled(radio) && IsDlgButtonChecked(dialog, first + i) == BST_CHECKED)
            return i;
    }
    return -1;
}

// Shared by the three map dialogs, which differ only in s->kind. Until WM_INITDIALOG stores the
// pointer, s is null; messages that arrive earlier, such as WM_SETFONT, match no case and never
// touch it.
INT_PTR map_dialog_common(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    MapDialogState *s = (MapDialogState *)GetWindowLongPtrA(dialog, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG: {
        s = (MapDialogState *)lparam;
        SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)s);
        place_dialog_on_open(dialog);
        MapRadios r;
        map_dialog_radios(s->box, s->kind, &r);
        for (int i = 0; i < MAP_RADIOS; i++) {
            SetDlgItemTextA(dialog, IDC_DLG_RADIO1 + i, r.labels[i]);
            // The enabled count covers the leading radios: with r.enabled 2, indexes 0 and 1 can
            // be clicked and 2 and 3 are greyed. r.checked on the next line is 1-based, so 0
            // leaves all four unchecked.
            EnableWindow(GetDlgItem(dialog, IDC_DLG_RADIO1 + i), i < r.enabled);
            CheckDlgButton(dialog, IDC_DLG_RADIO1 + i, r.checked == i + 1 ? BST_CHECKED : BST_UNCHECKED);
        }
        // The "none" button is not among the four radios of the loop, so it is checked separately.
        // OK then finds no map radio checked and passes n = 0.
        if (s->kind == MAP_DIALOG_CLEAR)
            CheckDlgButton(dialog, IDC_MAP_NONE, BST_CHECKED);
        if (s->kind == MAP_DIALOG_SELECT && !s->with_cancel)
            ShowWindow(GetDlgItem(dialog, IDCANCEL), SW_HIDE);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            // Maps the radio index to a map number: the third radio gives 2 + 1 = 3, and nothing
            // usable checked gives -1 + 1 = 0.
            int n = checked_radio(dialog, IDC_DLG_RADIO1, MAP_RADIOS) + 1;
            if (s->kind == MAP_DIALOG_SELECT)
                s->result = select_map_choose(s->box, n);
            else if (s->kind == MAP_DIALOG_ACTIVE)
                s->result = active_map_choose(s->box, n);
            else
                s->result = clear_map_choose(s->box, n);
            EndDialog(dialog, s->result);
            return TRUE;
        }
        if (LOWORD(wparam) == IDCANCEL) {
            // Select Map without Cancel still closes on Escape, choosing nothing.
            EndDialog(dialog, 2);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// Runs one map dialog modally and returns 1 or 2. The template id equals the kind value. Without a
// box no dialog opens and the result is 2.
int run_map_dialog(HWND owner, Box *box, int kind, int with_cancel)
{
    if (!box)
        return 2;
    MapDialogState s = {box, kind, with_cancel, 2};
    DLGPROC proc = kind == MAP_DIALOG_SELECT   ? select_map_dlg_proc
                   : kind == MAP_DIALOG_ACTIVE ? active_map_dlg_proc
                                               : clear_map_dlg_proc;
    INT_PTR r = DialogBoxParamA(instance(), MAKEINTRESOURCEA(kind), owner, proc, (LPARAM)&s);
    // DialogBoxParamA gives 0 or -1 when the dialog can't be created; folding everything but 1
    // into 2 makes such a failure look like a cancel to the caller.
    return r == 1 ? 1 : 2;
}

// --- Choosers ---

struct ChooserState {
    // Dialog id of the chooser; chooser_apply needs it on OK because the rules for writing the
    // codes differ per chooser.
    int id;
    ChooserParams *params;
    ChooserLayout layout;
};

// Shared by all choosers. The layout is computed before the dialog opens, so this only shows it
// and, on OK, turns the check states back into codes in s->params. Cancel leaves the params
// untouched.
INT_PTR chooser_common(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    ChooserState *s = (ChooserState *)GetWindowLongPtrA(dialog, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG: {
        s = (ChooserState *)lparam;
        SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)s);
        place_dialog_on_open(dialog);
        if (s->params->caption)
            SetWindowTextA(dialog, s->params->caption);
        for (int i = 0; i < s->layout.count; i++) {
            const ChooserRadio &r = s->layout.radios[i];
            HWND radio = GetDlgItem(dialog, CHOOSER_FIRST_RADIO + i);
            SetWindowTextA(radio, r.label);
            ShowWindow(radio, r.visible ? SW_SHOW : SW_HIDE);
            EnableWindow(radio, r.enabled);
            // One radio per group may start checked. An empty group holds -1, which no index
            // equals, so checked = {2, -1} checks only the third radio.
            bool checked = i == s->layout.checked[0] || i == s->layout.checked[1];
            CheckDlgButton(dialog, CHOOSER_FIRST_RADIO + i, checked ? BST_CHECKED : BST_UNCHECKED);
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            int states[CHOOSER_MAX_RADIOS] = {};
            // Reads every radio, including hidden and disabled ones, unlike checked_radio. Two
            // radios of a group can be checked at once here, and chooser_checked_radios decides
            // which one counts.
            for (int i = 0; i < s->layout.count; i++)
                states[i] = IsDlgButtonChecked(dialog, CHOOSER_FIRST_RADIO + i) == BST_CHECKED;
            int checked[2];
            chooser_checked_radios(&s->layout, states, checked);
            chooser_apply(s->id, &s->layout, checked, s->params);
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, 2);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// --- System Reset ---

void system_reset_show(HWND dialog, const SystemResetParams *p)
{
    SetDlgItemTextA(dialog, IDC_RESET_MESSAGE, p->message);
    SetDlgItemTextA(dialog, IDC_RESET_STATUS, p->status);
}

// Sets the enables from the current state and the radios. Call it after each change of either: a
// click, a start, or the end of a sequence. The first four radios follow main_radios, the last two
// standby_radios.
void system_reset_update(HWND dialog, const SystemResetParams *p)
{
    int any = checked_radio(dialog, IDC_DLG_RADIO1, 6) >= 0;
    SystemResetControls c = system_reset_controls(p, any);
    for (int i = 0; i < 6; i++)
        EnableWindow(GetDlgItem(dialog, IDC_DLG_RADIO1 + i), i < 4 ? c.main_radios : c.standby_radios);
    EnableWindow(GetDlgItem(dialog, IDOK), c.reset_button);
}

// --- Card Reset ---

void card_reset_update(HWND dialog, const CardResetParams *p)
{
    int cold = 0, warm = 0;
    card_reset_buttons(p, &cold, &warm);
    EnableWindow(GetDlgItem(dialog, IDC_COLD_RESET), cold);
    EnableWindow(GetDlgItem(dialog, IDC_WARM_RESET), warm);
    SetDlgItemTextA(dialog, IDC_RESET_MESSAGE, p->message);
    SetDlgItemTextA(dialog, IDC_RESET_STATUS, p->status);
}

// Filled by the dialog procedure and read by choose_card_for after the dialog closes. cards[i]
// belongs to list line i; chosen stays null unless OK or a double click picks a line.
struct ChooseCardState {
    Box *box;
    int choice;  // CardChoice
    Card *cards[64];
    int count;
    Card *chosen;
};

}  // namespace

// The three map procedures are interchangeable in behaviour: the kind comes from the state passed
// at creation, not from the procedure used.
INT_PTR CALLBACK select_map_dlg_proc(HWND d, UINT m, WPARAM w, LPARAM l) { return map_dialog_common(d, m, w, l); }
INT_PTR CALLBACK active_map_dlg_proc(HWND d, UINT m, WPARAM w, LPARAM l) { return map_dialog_common(d, m, w, l); }
INT_PTR CALLBACK clear_map_dlg_proc(HWND d, UINT m, WPARAM w, LPARAM l) { return map_dialog_common(d, m, w, l); }
INT_PTR CALLBACK ho_granularity_dlg_proc(HWND d, UINT m, WPARAM w, LPARAM l) { return chooser_common(d, m, w, l); }
INT_PTR CALLBACK lo_granularity_dlg_proc(HWND d, UINT m, WPARAM w, LPARAM l) { return chooser_common(d, m, w, l); }
INT_PTR CALLBACK ethernet_mode_dlg_proc(HWND d, UINT m, WPARAM w, LPARAM l) { return chooser_common(d, m, w, l); }
INT_PTR CALLBACK wan_granularity_dlg_proc(HWND d, UINT m, WPARAM w, LPARAM l) { return chooser_common(d, m, w, l); }
INT_PTR CALLBACK mapping_mode_dlg_proc(HWND d, UINT m, WPARAM w, LPARAM l) { return chooser_common(d, m, w, l); }
INT_PTR CALLBACK line_type_dlg_proc(HWND d, UINT m, WPARAM w, LPARAM l) { return chooser_common(d, m, w, l); }

// Plain OK/Cancel notice. lparam is the caption; null keeps the title of the template.
INT_PTR CALLBACK notice_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG:
        place_dialog_on_open(dialog);
        if (lparam)
            SetWindowTextA(dialog, (const char *)lparam);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wparam) == IDOK ? 1 : 2);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// Owns its SystemResetParams: allocated at WM_INITDIALOG and deleted on the IDCANCEL path, the
// only one that ends the dialog. OK starts a sequence and leaves the dialog open; each WM_TIMER
// then runs one step until system_reset_tick returns 0.
INT_PTR CALLBACK system_reset_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    SystemResetParams *p = (SystemResetParams *)GetWindowLongPtrA(dialog, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG:
        p = new SystemResetParams;
        SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)p);
        place_dialog_on_open(dialog);
        system_reset_open(p, (Box *)lparam);
        system_reset_show(dialog, p);
        system_reset_update(dialog, p);
        return TRUE;
    case WM_TIMER: {
        if (wparam != RESET_TIMER || !p)
            return FALSE;
        // Win32 timers repeat, so the timer is stopped before the step and set again with the
        // delay the step asks for. The delay thus counts from the end of an exchange, however long
        // the device took.
        KillTimer(dialog, RESET_TIMER);
        unsigned next = system_reset_tick(p);
        system_reset_show(dialog, p);
        if (next) {
            SetTimer(dialog, RESET_TIMER, next, nullptr);
        } else {
            // The sequence is over: clearing the radios makes the user pick a type again before
            // another reset. The update must come after it, since it reads the check states.
            for (int i = 0; i < 6; i++)
                CheckDlgButton(dialog, IDC_DLG_RADIO1 + i, BST_UNCHECKED);
            system_reset_update(dialog, p);
        }
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wparam);
        if (!p)
            return FALSE;
        // A click on a radio can change whether RESET is enabled, so the controls are worked out
        // again.
        if (id >= IDC_DLG_RADIO1 && id < IDC_DLG_RADIO1 + 6 && HIWORD(wparam) == BN_CLICKED) {
            system_reset_update(dialog, p);
            return TRUE;
        }
        if (id == IDOK) {
            if (system_reset_busy(p))
                return TRUE;
            // Radio index 0..5 becomes type 1..6. With nothing checked the type is 0, for which
            // system_reset_confirm_text returns 1, and OK does nothing.
            int type = checked_radio(dialog, IDC_DLG_RADIO1, 6) + 1;
            char text[RESET_TEXT_BYTES];
            if (system_reset_confirm_text(type, text, sizeof text) != 0)
                return TRUE;
            // The text goes in as an argument of "%s", so a percent sign in it is shown as it is.
            if (continue_cancel_dialog((UiWindow)dialog, "%s", text) != 1)
                return TRUE;
            unsigned delay = system_reset_start(p, type);
            system_reset_update(dialog, p);
            SetTimer(dialog, RESET_TIMER, delay, nullptr);
            return TRUE;
        }
        // Closing while idle returns p->result, which tells the caller whether a reset was sent.
        // Closing during a reset first asks, and Continue forces the result to 2.
        if (id == IDCANCEL) {
            if (system_reset_busy(p)) {
                char text[1024];
                system_reset_cancel_text(p, text, sizeof text);
                if (continue_cancel_dialog((UiWindow)dialog, "%s", text) != 1)
                    return TRUE;
                p->result = 2;
            }
            KillTimer(dialog, RESET_TIMER);
            int result = p->result;
            // The stored pointer is cleared before the delete, so a message that still reaches the
            // window finds null and the checks of p turn it away. The result was copied out
            // beforehand for the same reason.
            SetWindowLongPtrA(dialog, DWLP_USER, 0);
            delete p;
            EndDialog(dialog, result);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

// Lists the cards for s->choice and records the picked one in s->chosen. Building the list runs
// under the wait cursor, and the first line is preselected so that Enter works at once.
INT_PTR CALLBACK choose_reset_card_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    ChooseCardState *s = (ChooseCardState *)GetWindowLongPtrA(dialog, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG: {
        s = (ChooseCardState *)lparam;
        SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)s);
        place_dialog_on_open(dialog);
        // Static keeps 64 * 120 = 7680 bytes off the stack. The limit of 64 passed below must
        // match both this array and ChooseCardState::cards.
        static char lines[64][CARD_LINE_BYTES];
        begin_wait_cursor();
        s->count = card_choice_list(s->box, s->choice, s->cards, lines, 64);
        end_wait_cursor();
        for (int i = 0; i < s->count; i++)
            SendDlgItemMessageA(dialog, IDC_CARD_LIST, LB_ADDSTRING, 0, (LPARAM)lines[i]);
        if (s->count > 0)
            SendDlgItemMessageA(dialog, IDC_CARD_LIST, LB_SETCURSEL, 0, 0);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK || (LOWORD(wparam) == IDC_CARD_LIST && HIWORD(wparam) == LBN_DBLCLK)) {
            LRESULT sel = SendDlgItemMessageA(dialog, IDC_CARD_LIST, LB_GETCURSEL, 0, 0);
            // The list index is used directly as the index into cards, so the list box must keep
            // insertion order. LB_GETCURSEL gives -1 with no selection, which leaves chosen null
            // and ends the dialog with 2.
            s->chosen = sel >= 0 && sel < s->count ? s->cards[sel] : nullptr;
            EndDialog(dialog, s->chosen ? 1 : 2);
            return TRUE;
        }
        if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, 2);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// Works on the caller's CardResetParams, already opened, so nothing is freed here. Cold or Warm
// starts the ticks; they go on until card_reset_tick returns 0, sets closed, or the user cancels.
INT_PTR CALLBACK card_reset_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    CardResetParams *p = (CardResetParams *)GetWindowLongPtrA(dialog, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG:
        p = (CardResetParams *)lparam;
        SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)p);
        place_dialog_on_open(dialog);
        card_reset_update(dialog, p);
        return TRUE;
    case WM_TIMER: {
        if (wparam != RESET_TIMER || !p)
            return FALSE;
        KillTimer(dialog, RESET_TIMER);
        unsigned next = card_reset_tick(p);
        card_reset_update(dialog, p);
        // Checked before the timer is set again: once the card is back the dialog ends by itself
        // and no further tick may be scheduled.
        if (p->closed) {
            EndDialog(dialog, 2);
            return TRUE;
        }
        // A delay of 0 stops the ticks but keeps the dialog open with its final status, and the
        // buttons follow card_reset_buttons again.
        if (next)
            SetTimer(dialog, RESET_TIMER, next, nullptr);
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wparam);
        if (!p)
            return FALSE;
        // While busy, both buttons fall through to FALSE, so a second reset can't be started over
        // a running one.
        if ((id == IDC_COLD_RESET || id == IDC_WARM_RESET) && !p->busy) {
            int cold = id == IDC_COLD_RESET;
            if (!cold && p->cold_only)
                return TRUE;
            char text[RESET_TEXT_BYTES];
            card_reset_confirm_text(p, cold, text, sizeof text);
            if (continue_cancel_dialog((UiWindow)dialog, "%s", text) != 1)
                return TRUE;
            unsigned delay = card_reset_start(p, cold);
            card_reset_update(dialog, p);
            SetTimer(dialog, RESET_TIMER, delay, nullptr);
            return TRUE;
        }
        // Unlike System Reset, this closes without asking, even while polling; the timer is
        // stopped first.
        if (id == IDCANCEL) {
            KillTimer(dialog, RESET_TIMER);
            EndDialog(dialog, 2);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

int select_map_dialog(HWND owner, Box *box, int with_cancel)
{
    return run_map_dialog(owner, box, MAP_DIALOG_SELECT, with_cancel);
}

// Stores the old active map before the dialog runs, because OK overwrites box->active_map. With
// map 1 active and 3 chosen, *previous_active is 1 and the result 1; the caller needs that 1 for
// activate_chosen_map to go back to on failure.
int active_map_change_dialog(HWND owner, Box *box, int *previous_active)
{
    if (previous_active)
        *previous_active = box ? box->active_map : 0;
    return run_map_dialog(owner, box, MAP_DIALOG_ACTIVE, 1);
}

int clear_all_map_dialog(HWND owner, Box *box) { return run_map_dialog(owner, box, MAP_DIALOG_CLEAR, 1); }

int notice_dialog(HWND owner, int template_id, const char *caption)
{
    INT_PTR r = DialogBoxParamA(instance(), MAKEINTRESOURCEA(template_id), owner, notice_dlg_proc, (LPARAM)caption);
    return r == 1 ? 1 : 2;
}

// Returns 1 after OK, with the codes written to params, and 2 otherwise. The naming comes from the
// global current_box, and without one it is 0. chooser_layout also rejects ids that are no
// chooser, so the last branch of the procedure choice is left with 156 alone.
int chooser_dialog(HWND owner, int template_id, ChooserParams *params)
{
    ChooserState s = {};
    s.id = template_id;
    s.params = params;
    if (!params || chooser_layout(template_id, current_box ? current_box->sdh_naming == 1 : 0, params, &s.layout) != 0)
        return 2;
    DLGPROC proc = template_id == 148   ? ho_granularity_dlg_proc
                   : template_id == 149 ? lo_granularity_dlg_proc
                   : template_id == 152 ? ethernet_mode_dlg_proc
                   : template_id == 153 ? wan_granularity_dlg_proc
                   : template_id == 155 ? mapping_mode_dlg_proc
                                        : line_type_dlg_proc;
    INT_PTR r = DialogBoxParamA(instance(), MAKEINTRESOURCEA(template_id), owner, proc, (LPARAM)&s);
    return r == 1 ? 1 : 2;
}

int reset_system_dialog(HWND owner, Box *box)
{
    if (!box)
        return 2;
    INT_PTR r = DialogBoxParamA(instance(), MAKEINTRESOURCEA(IDD_SYSTEM_RESET), owner, system_reset_dlg_proc,
                                (LPARAM)box);
    return r == 1 ? 1 : 2;
}

Card *choose_card_dialog(HWND owner, Box *box)
{
    return choose_card_for(owner, box, CARD_CHOICE_RESET);
}

// Returns the chosen card, or null on cancel, on an empty list or without a box. The pointer is
// one that card_choice_list supplied, so the caller must not free it.
Card *choose_card_for(HWND owner, Box *box, int choice)
{
    if (!box)
        return nullptr;
    ChooseCardState s = {};
    s.box = box;
    s.choice = choice;
    INT_PTR r = DialogBoxParamA(instance(), MAKEINTRESOURCEA(IDD_CHOOSE_CARD), owner, choose_reset_card_dlg_proc,
                                (LPARAM)&s);
    return r == 1 ? s.chosen : nullptr;
}

// card_reset_open has to run before the dialog, since WM_INITDIALOG shows the params at once. The
// result is 2 in every case, so it says nothing about whether a reset took place.
int card_reset_dialog(HWND owner, Box *box, Card *card, const char *text, int cold_only)
{
    if (!box || !card)
        return 2;
    CardResetParams p;
    card_reset_open(&p, box, card, text, cold_only);
    DialogBoxParamA(instance(), MAKEINTRESOURCEA(IDD_CARD_RESET), owner, card_reset_dlg_proc, (LPARAM)&p);
    return 2;
}

int reset_card_command(HWND owner, Box *box)
{
    Card *card = choose_card_dialog(owner, box);
    if (!card)
        return 2;
    // This buffer must outlive the dialog, as CardResetParams has a pointer for the prompt; the
    // modal call below guarantees that.
    char prompt[300];
    card_reset_prompt(box, card, prompt, sizeof prompt);
    return card_reset_dialog(owner, box, card, prompt, card_reset_cold_only(box, card));
}
