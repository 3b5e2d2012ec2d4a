// The Win32 glue of the card dialogs: the column-dialog procedure over a
// template built in memory (radios, check box, drop-down list, edit and
// static), driven with messages as a user would, and the popup menu.
#include <windows.h>

#include <cstring>
#include <vector>

#include "cards/card_dialog.h"
#include "cards/card_dialog_win.h"
#include "cards/voice_cards.h"
#include "core/box.h"
#include "core/card.h"
#include "core/models.h"
#include "tests/wine_support/wine_check.h"

namespace {

// Runs the column-dialog procedure and the popup menu code against real windows, with an in-memory
// template, a small binding table and a fake device standing behind the column I/O. WinMain
// creates the owner window, installs fake_io and builds one template that the dialog tests share.
// A dialog test calls reset_device, makes a run with new_run, opens the dialog and compares the
// controls, the result and the recorded reads and writes. Modal loops block the caller, so
// whatever presses keys or buttons in them has to be armed before the call that opens them.
enum { IDC_MODE_A = 1001, IDC_MODE_B = 1002, IDC_LOOP = 1003, IDC_RATE = 1004, IDC_LEVEL = 1005, IDC_STATE = 1006 };

// --- A dialog template in memory --------------------------------------------------

struct TemplateWriter {
    std::vector<WORD> words;
    // Item templates must start on a DWORD boundary. The header built below takes 35 words, so the
    // first call pads it to 36; an even count is left alone.
    void align()
    {
        if (words.size() % 2)
            words.push_back(0);
    }
    // Low word first, the order a little-endian DWORD has in memory.
    void add_dword(DWORD v)
    {
        words.push_back(LOWORD(v));
        words.push_back(HIWORD(v));
    }
    // Widens each byte to one UTF-16 unit, which is right for plain ASCII text. The inner cast
    // keeps bytes above 0x7F from being sign-extended. An empty string becomes the lone
    // terminator.
    void add_text(const char *text)
    {
        for (; *text; ++text)
            words.push_back(static_cast<WORD>(static_cast<unsigned char>(*text)));
        words.push_back(0);
    }
    void add_item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD class_atom, const char *text)
    {
        align();
        add_dword(style | WS_CHILD | WS_VISIBLE);
        add_dword(0);
        words.push_back(x);
        words.push_back(y);
        words.push_back(cx);
        words.push_back(cy);
        words.push_back(id);
        // 0xFFFF announces that a predefined class atom follows; any other nonzero word here would
        // be read as the start of a class name.
        words.push_back(0xFFFF);
        words.push_back(class_atom);
        add_text(text);
        words.push_back(0);  // no creation data
    }
};

// DLGTEMPLATE with the card dialog's controls; the words stay in writer.
const DLGTEMPLATE *build_template(TemplateWriter *w)
{
    const WORD BUTTON = 0x0080, EDIT = 0x0081, STATIC = 0x0082, COMBOBOX = 0x0085;
    w->add_dword(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    w->add_dword(0);
    // Must equal the number of add_item calls below, because the dialog manager walks exactly this
    // many items.
    w->words.push_back(9);  // items
    w->words.push_back(10);
    w->words.push_back(10);
    w->words.push_back(200);
    w->words.push_back(120);
    w->words.push_back(0);  // no menu
    w->words.push_back(0);  // default class
    w->add_text("Test Card");
    // Point size and typeface are present because the style has DS_SETFONT; without that flag
    // these words would be parsed as the first item.
    w->words.push_back(8);
    w->add_text("MS Shell Dlg");
    w->add_item(BS_AUTORADIOBUTTON | WS_GROUP, 5, 5, 60, 10, IDC_MODE_A, BUTTON, "Mode A");
    w->add_item(BS_AUTORADIOBUTTON, 70, 5, 60, 10, IDC_MODE_B, BUTTON, "Mode B");
    // WS_GROUP here also closes the radio group begun by Mode A, so the automatic radio buttons
    // clear just each other.
    w->add_item(BS_AUTOCHECKBOX | WS_GROUP, 5, 20, 60, 10, IDC_LOOP, BUTTON, "Loop");
    w->add_item(CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 5, 35, 80, 60, IDC_RATE, COMBOBOX, "");
    w->add_item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 5, 55, 40, 12, IDC_LEVEL, EDIT, "");
    w->add_item(SS_LEFT, 60, 55, 60, 10, IDC_STATE, STATIC, "");
    w->add_item(BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 95, 50, 14, IDOK, BUTTON, "OK");
    w->add_item(BS_PUSHBUTTON | WS_TABSTOP, 110, 95, 50, 14, IDCANCEL, BUTTON, "Cancel");
    w->add_item(SS_LEFT, 5, 75, 100, 10, 0xFFFF, STATIC, "Rate:");
    // Points into the vector's storage: the template is valid while the writer lives and nothing
    // more is added to it.
    return reinterpret_cast<const DLGTEMPLATE *>(w->words.data());
}

// --- The card dialog's table ---------------------------------------------------------

const BindingChoice mode_radios[] = {{IDC_MODE_A, 1, nullptr}, {IDC_MODE_B, 2, nullptr}};
// List rows carry no control id; position gives the item index and the number is the column value.
// Value 5 therefore shows as index 1, "128K", and choosing index 2 gives 9.
const BindingChoice rate_items[] = {{0, 3, "64K"}, {0, 5, "128K"}, {0, 9, "256K"}};
const BindingChoice state_texts[] = {{0, 1, "Up"}, {0, 2, "Down"}};
const ColumnBinding bindings[] = {
    {BIND_RADIO, 2, 0, mode_radios, 2, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_CHECK, 3, IDC_LOOP, nullptr, 0, 0, 0, 2, 1, nullptr, nullptr},
    {BIND_LIST, 4, IDC_RATE, rate_items, 3, 0, 0, 0, 0, nullptr, nullptr},
    {BIND_DECIMAL, 6, IDC_LEVEL, nullptr, 0, 0, 20, 0, 0, "Level invalid.  Please correct or cancel.", nullptr},
    {BIND_DISPLAY, 7, IDC_STATE, state_texts, 2, 0, 0, 0, 0, nullptr, nullptr},
};

int updates;
// The dialog's update hook. The counter lets a test prove that a click reached it, and the level
// edit is enabled exactly while the loop box is clear.
void count_updates(ColumnDialogRun *, const DialogView *view)
{
    ++updates;
    // The level edit follows the loop check box.
    view->enable(view->handle, IDC_LEVEL, !view->get_check(view->handle, IDC_LOOP));
}

// In both masks bit c-1 stands for column c. The first covers columns 2, 3, 4, 6 and 7; the second
// drops 7, which is bound as display text and not meant to be written.
const ColumnDialog card_dialog = {
    301, nullptr, CONTEXT_CARD, {13, 0, {5}, 1, INDEX_CARD_SLOT, {}, 0},
    (1u << 1) | (1u << 2) | (1u << 3) | (1u << 5) | (1u << 6), (1u << 1) | (1u << 2) | (1u << 3) | (1u << 5),
    "Test", bindings, 5, nullptr, nullptr, count_updates, nullptr,
};

// --- A device behind the engine's I/O ----------------------------------------------------

int32_t device[CARD_COLUMN_VALUES];
int reads, fail_read;
std::vector<std::pair<int, int32_t>> writes;

// Copies the masked columns out of device, indexed by column number from 1, and leaves the other
// entries of values alone. The call is counted even when fail_read makes it return 1, the failure
// result.
int fake_read(Box *, int, int, uint32_t mask, int32_t *values, const char *)
{
    ++reads;
    if (fail_read)
        return 1;
    for (int c = 1; c <= 32; ++c)
        if (mask & (1u << (c - 1)))
            values[c] = device[c];
    return 0;
}

// Records a column when it is in the mask and its value differs from the old one. Columns are
// visited in ascending order, which the checks on writes[0] to writes[2] rely on. The device is
// updated too, so a later read sees the new value.
int fake_write(Box *, int, int, uint32_t mask, const int32_t *new_values, const int32_t *old_values)
{
    for (int c = 1; c <= 32; ++c)
        if ((mask & (1u << (c - 1))) && new_values[c] != old_values[c]) {
            writes.push_back({c, new_values[c]});
            device[c] = new_values[c];
        }
    return 0;
}
const ColumnIo fake_io = {fake_read, fake_write};

// Starting state: mode A, loop off, rate 128K, level 7, state Down. The updates counter is not
// reset, so a test has to compare it with an earlier value.
void reset_device()
{
    memset(device, 0, sizeof device);
    device[2] = 1;
    device[3] = 1;
    device[4] = 5;
    device[6] = 7;
    device[7] = 2;
    reads = 0;
    fail_read = 0;
    writes.clear();
}

Box box;
Card card;
HWND owner;

// Resets the caller's context before filling it. The context is handed on by pointer, so callers
// keep it in the same scope as the run.
ColumnDialogRun new_run(CardDialogContext *context)
{
    *context = CardDialogContext();
    context->slot_name = "2";
    context->card = &card;
    return column_dialog_card_run(&card_dialog, &box, context);
}

void test_modeless_dialog(const DLGTEMPLATE *tmpl)
{
    reset_device();
    CardDialogContext context;
    ColumnDialogRun run = new_run(&context);
    // The run travels as the creation parameter and reaches the procedure in WM_INITDIALOG. That
    // message is handled before this call returns, so the controls can be checked straight away.
    HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), tmpl, owner, column_dialog_proc,
                                             reinterpret_cast<LPARAM>(&run));
    if (!wine_check(dialog != nullptr, "column dialog created"))
        return;
    char text[128];
    GetWindowTextA(dialog, text, sizeof text);
    wine_check_text("caption", text, "Test Card - 2");
    wine_check_int("reads on open", reads, 1);
    wine_check_int("mode A checked", IsDlgButtonChecked(dialog, IDC_MODE_A), BST_CHECKED);
    wine_check_int("mode B unchecked", IsDlgButtonChecked(dialog, IDC_MODE_B), BST_UNCHECKED);
    wine_check_int("loop unchecked", IsDlgButtonChecked(dialog, IDC_LOOP), BST_UNCHECKED);
    wine_check_int("rate items", SendDlgItemMessageA(dialog, IDC_RATE, CB_GETCOUNT, 0, 0), 3);
    // device[4] is 5, the value of the second rate item, hence index 1.
    wine_check_int("rate selected", SendDlgItemMessageA(dialog, IDC_RATE, CB_GETCURSEL, 0, 0), 1);
    GetDlgItemTextA(dialog, IDC_RATE, text, sizeof text);
    wine_check_text("rate text", text, "128K");
    GetDlgItemTextA(dialog, IDC_LEVEL, text, sizeof text);
    wine_check_text("level", text, "7");
    GetDlgItemTextA(dialog, IDC_STATE, text, sizeof text);
    wine_check_text("state", text, "Down");
    wine_check(IsWindowEnabled(GetDlgItem(dialog, IDC_LEVEL)) != 0, "level enabled");

    // A click on the check box runs the enable rule.
    int before = updates;
    // BM_CLICK toggles the box and notifies the dialog as a mouse click would; BM_SETCHECK would
    // change the mark without any notification.
    SendDlgItemMessageA(dialog, IDC_LOOP, BM_CLICK, 0, 0);
    wine_check(updates > before, "a click updates the controls");
    wine_check(IsWindowEnabled(GetDlgItem(dialog, IDC_LEVEL)) == 0, "level disabled by the loop check");
    // Clicks back to unchecked, so the level edit is enabled again and column 3 keeps its old
    // value for the write count below.
    SendDlgItemMessageA(dialog, IDC_LOOP, BM_CLICK, 0, 0);

    // A refused level shows the message and leaves the dialog open.
    SetDlgItemTextA(dialog, IDC_LEVEL, "99");
    // Hidden, so the driver finds the message box and not this dialog.
    ShowWindow(dialog, SW_HIDE);
    SeenDialog seen;
    // Armed before the send, since SendMessageA does not return until the message box has been
    // closed.
    drive_next_dialog(IDOK, &seen);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    wine_check(seen.found == 1, "the message box was shown");
    wine_check(strstr(seen.body, "Level invalid.  Please correct or cancel.") != nullptr, "message text: %s",
               seen.body);
    wine_check_int("still open", run.end_result, 0);
    wine_check(writes.empty(), "nothing written after a refused text");
    ShowWindow(dialog, SW_SHOW);

    // A user's changes: mode B, rate 256K, level 12.
    SendDlgItemMessageA(dialog, IDC_MODE_B, BM_CLICK, 0, 0);
    // CB_SETCURSEL sends no selection notification to the dialog, so the new rate has to be picked
    // up from the control when OK is handled.
    SendDlgItemMessageA(dialog, IDC_RATE, CB_SETCURSEL, 2, 0);
    SetDlgItemTextA(dialog, IDC_LEVEL, "12");
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    wine_check_int("ended with 1", run.end_result, 1);
    // One read at opening and one for the accepted OK; the refused OK added none.
    wine_check_int("read again on OK", reads, 2);
    // Columns 2, 4 and 6 changed. Column 3 is back at its old value, and column 7 is outside the
    // write mask.
    wine_check_int("three columns written", static_cast<long long>(writes.size()), 3);
    // Guards the indexing below when the count check has already failed.
    if (writes.size() == 3) {
        wine_check(writes[0] == std::make_pair(2, 2), "column 2 := 2");
        wine_check(writes[1] == std::make_pair(4, 9), "column 4 := 9");
        wine_check(writes[2] == std::make_pair(6, 12), "column 6 := 12");
    }
    DestroyWindow(dialog);
}

void test_modal_dialog(const DLGTEMPLATE *tmpl)
{
    // An unchanged OK reads twice, at opening and on OK, but writes nothing because old and new
    // values agree. Cancel ends with 2 after the opening read alone.
    struct Case {
        const char *name;
        int fail;
        int press;
        int result;
        int reads;
    } cases[] = {{"OK unchanged", 0, IDOK, 1, 2}, {"Cancel", 0, IDCANCEL, 2, 1}};
    for (const Case &c : cases) {
        reset_device();
        CardDialogContext context;
        ColumnDialogRun run = new_run(&context);
        SeenDialog seen;
        drive_next_dialog(c.press, &seen);
        INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), tmpl, owner, column_dialog_proc,
                                                 reinterpret_cast<LPARAM>(&run));
        wine_check_int(c.name, result, c.result);
        wine_check_text("modal caption", seen.caption, "Test Card - 2");
        wine_check_int("modal reads", reads, c.reads);
        wine_check(writes.empty(), "%s writes nothing", c.name);
    }

    // A failed read at opening ends the dialog with 2 before it is used.
    reset_device();
    // Set after reset_device, which clears it. No button press is armed, so the procedure has to
    // end the dialog by itself.
    fail_read = 1;
    CardDialogContext context;
    ColumnDialogRun run = new_run(&context);
    INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), tmpl, owner, column_dialog_proc,
                                             reinterpret_cast<LPARAM>(&run));
    wine_check_int("failed read ends with 2", result, 2);

    // Without a record the dialog ends at once with 2.
    result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), tmpl, owner, column_dialog_proc, 0);
    wine_check_int("no record ends with 2", result, 2);
}

// Keys for the popup menu, posted from a thread timer inside its modal loop;
// the first item's text as the menu holds it.
std::vector<WPARAM> menu_keys;
char first_item_text[128];
// Runs from the menu's own message loop, which dispatches the thread timer. If no menu window is
// found, EndMenu closes whatever menu is active so that the tracking call can return.
void CALLBACK press_menu_keys(HWND, UINT, UINT_PTR timer, DWORD)
{
    // Timers repeat until killed; left running, this one would post the keys again into a later
    // menu.
    KillTimer(nullptr, timer);
    // "#32768" is the system's window class for popup menus.
    HWND menu = FindWindowA("#32768", nullptr);
    if (!menu) {
        EndMenu();
        return;
    }
    first_item_text[0] = 0;
    // Reads the stored string, in which a literal ampersand is still doubled; the single one
    // appears only when the menu is drawn.
    if (HMENU items = reinterpret_cast<HMENU>(SendMessageA(menu, MN_GETHMENU, 0, 0)))
        GetMenuStringA(items, 0, first_item_text, sizeof first_item_text, MF_BYPOSITION);
    for (WPARAM key : menu_keys) {
        PostMessageA(menu, WM_KEYDOWN, key, 0);
        PostMessageA(menu, WM_KEYUP, key, 0);
    }
}

void test_popup_menu()
{
    const char *items[] = {"Edit Card", "Edit Signaling", "Reset"};
    struct Case {
        const char *name;
        std::vector<WPARAM> keys;
        // Chosen items return 1025 for the first and 1026 for the second, and a dismissed menu
        // returns 0. The first Down highlights the first item, so two are needed for the second.
        int command;
    } cases[] = {
        {"escape chooses nothing", {VK_ESCAPE}, 0},
        {"first item", {VK_DOWN, VK_RETURN}, 1025},
        {"second item", {VK_DOWN, VK_DOWN, VK_RETURN}, 1026},
    };
    for (const Case &c : cases) {
        menu_keys = c.keys;
        SetForegroundWindow(owner);
        // With no window the system picks the timer id and passes it to the callback. The delay
        // leaves time for the menu opened on the next line to appear.
        SetTimer(nullptr, 0, 200, press_menu_keys);
        int command = card_track_menu(owner, items, 3, 20, 20);
        wine_check_int(c.name, command, c.command);
    }

    // An '&' of an item's text is shown, not taken as the mnemonic marker.
    const char *trace[] = {"Trace Message & EPSL Setup", "Set Endpoint Information"};
    menu_keys = {VK_DOWN, VK_RETURN};
    SetForegroundWindow(owner);
    SetTimer(nullptr, 0, 200, press_menu_keys);
    wine_check_int("ampersand item chosen", card_track_menu(owner, trace, 2, 20, 20), 1025);
    wine_check_text("ampersand doubled in the menu", first_item_text, "Trace Message && EPSL Setup");

    // The E&M port popup writes its '&' doubled already; the menu shows one.
    HsEntry port = {};
    port.card = &card;
    menu_keys = {VK_ESCAPE};
    SetForegroundWindow(owner);
    SetTimer(nullptr, 0, 200, press_menu_keys);
    wine_check_int("E&M port menu dismissed", em_port_popup(owner, &port, "T", 20, 20), 0);
    wine_check_text("E&M port item shows one ampersand", first_item_text, "Edit E&&M Port Configuration");
}

// Exists for its address: the missing template stops the dialog before any message could arrive.
INT_PTR CALLBACK never_called_proc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// The order matters, because the first check needs id 64999 to be still unregistered. The results
// differ too: 0 when nothing is registered, 2 as for Cancel when the template is missing.
void test_own_dialogs()
{
    // Nothing registered under the id: the dialog is not opened.
    wine_check_int("unregistered dialog", card_ui()->run_dialog(owner, 64999, nullptr), 0);
    // Registered, but the program has no such template: ends as cancelled.
    wine_check_int("registered", register_card_dialog(64999, never_called_proc), 0);
    wine_check_int("template missing", card_ui()->run_dialog(owner, 64999, nullptr), 2);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "card_test_owner";
    RegisterClassA(&wc);
    owner = CreateWindowA("card_test_owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                          nullptr, nullptr, instance, nullptr);
    wine_check(owner != nullptr, "owner window");

    box = Box();
    box.oid_base_len = 8;
    box.model = find_device_model(3448);
    card = Card();
    card.slot = card.unit = 6;
    card.position = 6;
    set_column_io(&fake_io);
    wine_check(card_ui() && card_ui()->track_menu && card_ui()->run_column_dialog,
               "the Win32 card interface is installed");

    // Has to outlive the dialog tests, since tmpl points into its words.
    TemplateWriter writer;
    const DLGTEMPLATE *tmpl = build_template(&writer);
    test_modeless_dialog(tmpl);
    test_modal_dialog(tmpl);
    test_popup_menu();
    test_own_dialogs();
    set_column_io(nullptr);
    DestroyWindow(owner);
    return wine_check_finish();
}
