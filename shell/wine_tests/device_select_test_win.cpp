// The device selection and configuration dialogs driven as a user would:
// "Edit Device Configuration" opened on an SNMPv1 record with its SNMPv3
// controls disabled, switched to SNMPv3 and filled in, Save As refused for
// a weak password, a mismatch, a pass phrase with a space and an existing
// file behind a replaced extension, then saved enciphered through a stand-in
// save-file dialog and read back; "Select Device Configuration" with New
// Device, Edit Device, a wrong and a right password at Connect, and Exit.
// Screenshots of both dialogs go to the test's output folder.
#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/ui.h"
#include "resources/resource.h"
#include "shell/device_config.h"
#include "shell/device_select_win.h"
#include "shell/prng.h"
#include "shell/settings.h"
#include "tests/wine_support/wine_check.h"

namespace {

// Eight characters from three character types (upper-case A, lower-case letters, numeral 1), which
// is exactly the minimum that the refusal text quoted below asks for. dev.lcf is saved with it, so
// the later read back and the prompts must use the same constant.
const char good_password[] = "Abcdefg1";
// Set once in WinMain before either test runs. Paths are built as folder + "\\name", and checks on
// a starting folder add the separator themselves.
std::string folder;  // UTF-8, ends without a separator

// Converts up to the terminator, so a filter made of several strings yields just its first one. A
// null pointer gives "", and so does text that needs more than 1024 bytes of UTF-8, because the
// conversion then fails and the buffer is emptied.
std::string narrow(const WCHAR *wide)
{
    char text[1024];
    if (!WideCharToMultiByte(CP_UTF8, 0, wide ? wide : L"", -1, text, sizeof text, nullptr, nullptr))
        text[0] = 0;
    return text;
}

// WCHAR is 16 bits here while the C++ library's wchar_t strings are built
// for 32, so wide texts are kept in plain arrays.
struct Wide {
    WCHAR text[1024];
    const WCHAR *c_str() const { return text; }
};

// The result is returned by value, so its array lives until the end of the full expression.
// Passing widen(x).c_str() straight into a call is fine; keeping that pointer in a variable would
// leave it dangling.
Wide widen(const std::string &text)
{
    Wide wide;
    if (!MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.text, 1024))
        wide.text[0] = 0;
    return wide;
}

// The stand-in save-file dialog: records what it was asked and "chooses"
// answer (empty: the user cancelled).
struct FakeSave {
    int calls;
    std::string answer;
    DWORD flags;
    std::string default_extension, initial_dir, proposed, filter_name, filter_pattern;
    DWORD max_file;
} fake;

// The stand-in open-file dialog of Browse.
struct FakeOpen {
    int calls;
    DWORD flags;
    std::string initial_dir, proposed, filter_name, answer;
} fake_open;

// The request is copied out first, because lpstrFile is both the proposed name and the place where
// the choice is written. With an empty answer the buffer stays as it was and FALSE reports a
// cancel.
BOOL WINAPI fake_open_dialog(OPENFILENAMEW *ofn)
{
    fake_open.calls++;
    fake_open.flags = ofn->Flags;
    fake_open.initial_dir = narrow(ofn->lpstrInitialDir);
    fake_open.proposed = narrow(ofn->lpstrFile);
    fake_open.filter_name = narrow(ofn->lpstrFilter);
    if (fake_open.answer.empty())
        return FALSE;
    lstrcpynW(ofn->lpstrFile, widen(fake_open.answer).c_str(), ofn->nMaxFile);
    return TRUE;
}

// Installed as device_save_file_dialog, which serves Save As and also the Browse button of the
// comment file. The recorded values are therefore those of the latest call, and checks on them
// must come before the next press that opens it.
BOOL WINAPI fake_save_dialog(OPENFILENAMEW *ofn)
{
    fake.calls++;
    fake.flags = ofn->Flags;
    fake.default_extension = narrow(ofn->lpstrDefExt);
    fake.initial_dir = narrow(ofn->lpstrInitialDir);
    fake.proposed = narrow(ofn->lpstrFile);
    fake.filter_name = narrow(ofn->lpstrFilter);
    // A filter is a run of null-terminated strings, description first and pattern next. For "Tarvo
    // Config File" the length is 17, so the pattern "*.lcf" starts at offset 18, just past the
    // terminator.
    fake.filter_pattern = ofn->lpstrFilter ? narrow(ofn->lpstrFilter + lstrlenW(ofn->lpstrFilter) + 1) : "";
    fake.max_file = ofn->nMaxFile;
    if (fake.answer.empty())
        return FALSE;
    lstrcpynW(ofn->lpstrFile, widen(fake.answer).c_str(), ofn->nMaxFile);
    return TRUE;
}

std::string item_text(HWND dialog, int id)
{
    WCHAR wide[600];
    GetDlgItemTextW(dialog, id, wide, 600);
    return narrow(wide);
}

void set_item(HWND dialog, int id, const char *text) { SetDlgItemTextW(dialog, id, widen(text).c_str()); }

// Goes through the button itself, so a check box or radio button changes its state before the
// dialog is notified. The version, protocol and view steps need this, since their checks read the
// new button state or what follows from it.
void click(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }

// Sends the command straight to the dialog, leaving the button's own state alone. The call is
// synchronous: when the command opens a nested dialog, it returns only after that one has closed,
// so whatever answers the nested dialog must be armed before the press.
void press(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id)); }

bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

// Checks the enabled state of every control the rules govern.
void check_enabled(HWND dialog, const char *when, const int *ids, int count, bool expected)
{
    for (int i = 0; i < count; i++)
        wine_check(enabled(dialog, ids[i]) == expected, "%s: control %d %s", when, ids[i],
                   expected ? "enabled" : "disabled");
}

// The groups follow the conditions that enable them: communities for SNMPv1, user controls for
// SNMPv3, authentication controls once MD5 or SHA is chosen, and the privacy pass phrase once a
// privacy protocol is chosen too. A new control belongs in the group whose condition it shares.
const int v1_controls[] = {IDC_EDIT_GET_COMMUNITY, IDC_EDIT_SET_COMMUNITY};
const int user_controls[] = {IDC_EDIT_USER_NAME, IDC_EDIT_CONTEXT, IDC_EDIT_AUTH_MD5, IDC_EDIT_AUTH_SHA,
                             IDC_EDIT_AUTH_NONE};
const int auth_controls[] = {IDC_EDIT_AUTH_PASS, IDC_EDIT_PRIV_DES, IDC_EDIT_PRIV_AES, IDC_EDIT_PRIV_NONE};
const int priv_controls[] = {IDC_EDIT_PRIV_PASS};
const int always_controls[] = {IDC_EDIT_HOST, IDC_EDIT_PASSWORD, IDC_EDIT_VERIFY_PASSWORD, IDC_EDIT_COMMENT_FILE,
                               IDC_EDIT_COMMENT_BROWSE, IDC_EDIT_SNMPV1, IDC_EDIT_SNMPV3};
// Works on real arrays only; on a pointer, such as the ids parameter of check_enabled, it would
// divide the pointer's size instead of counting the elements.
#define COUNT(a) (int)(sizeof(a) / sizeof((a)[0]))

// Zero means that the field shows its text in clear; another value is the character drawn in place
// of each letter.
WCHAR password_char(HWND dialog, int id) { return (WCHAR)SendDlgItemMessageW(dialog, id, EM_GETPASSWORDCHAR, 0, 0); }

// Looks at the whole buffer rather than the first byte. A buffer with just its first byte cleared
// would read as an empty string and still hold the rest of the password.
bool all_zero(const char *bytes, size_t size)
{
    for (size_t i = 0; i < size; i++)
        if (bytes[i])
            return false;
    return true;
}

// A file that cannot be opened gives an empty string, so callers test for emptiness before they
// look at the first byte. One read of at most 9000 bytes is enough for the small files written
// here.
std::string file_bytes(const std::string &path)
{
    HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "";
    char buffer[9000];
    DWORD got = 0;
    ReadFile(file, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(file);
    return std::string(buffer, got);
}

// Writes the text without its terminator and replaces an existing file. "old" becomes three bytes,
// so file_bytes returns exactly "old" for the later comparison.
void put_file(const std::string &path, const char *bytes)
{
    HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    WriteFile(file, bytes, (DWORD)strlen(bytes), &put, nullptr);
    CloseHandle(file);
}

// Reads the registry instead of a variable of the program, which shows that the setting was really
// stored. A missing key or value gives "".
std::string recent_device_file()
{
    WCHAR value[600] = L"";
    // One WCHAR is held back: of the 1200 bytes in the zeroed array at most 1198 are filled, so
    // the text stays terminated even if the stored value has no terminator of its own.
    DWORD size = sizeof value - sizeof(WCHAR);
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Kestova\\Tarvo", 0, KEY_READ, &key))
        return "";
    RegQueryValueExW(key, L"RecentDeviceFile", nullptr, nullptr, (BYTE *)value, &size);
    RegCloseKey(key);
    return narrow(value);
}

// Password provider for the direct read back: context is the password text itself, so no prompt
// has to be answered there.
int give_password(UiWindow, void *context, char *password, size_t size)
{
    snprintf(password, size, "%s", (const char *)context);
    return 0;
}

// --- "Edit Device Configuration" on an SNMPv1 record ---------------------

struct Refusal {
    // Prefix of the check messages, so that a failure names its row of the table. Each row sets
    // both password fields and the pass phrase again, so it does not depend on what the previous
    // row left behind.
    const char *why;
    const char *auth_pass;
    const char *password, *confirm;
    const char *caption;   // of the dialog that must show
    const char *text;      // in its body or static texts
};

// Runs one refused Save As inside the open edit dialog: fills the three fields, arms an answer for
// the message, presses the button, then checks that the message appeared, no save dialog followed
// and the edit dialog kept its contents.
void expect_refusal(HWND dialog, const Refusal &r)
{
    set_item(dialog, IDC_EDIT_AUTH_PASS, r.auth_pass);
    set_item(dialog, IDC_EDIT_PASSWORD, r.password);
    set_item(dialog, IDC_EDIT_VERIFY_PASSWORD, r.confirm);
    int calls = fake.calls;
    SeenDialog seen;
    // Has to be armed before the press, which does not return until the message is closed; armed
    // afterwards, nothing would close it.
    drive_next_dialog(IDOK, &seen);
    press(dialog, IDOK);
    wine_check(seen.found == 1, "%s: a dialog was shown", r.why);
    wine_check_text((std::string(r.why) + ": caption").c_str(), seen.caption, r.caption);
    // The message may hold its text in the body or in static controls, so both are searched. The
    // bar between them keeps a match from running across the two.
    std::string texts = std::string(seen.body) + "|" + seen.statics;
    wine_check(texts.find(r.text) != std::string::npos, "%s: the dialog says \"%s\" (it said \"%s\")", r.why, r.text,
               texts.c_str());
    wine_check(IsWindow(dialog) && IsWindowVisible(dialog), "%s: the edit dialog stays open", r.why);
    wine_check_int((std::string(r.why) + ": no save dialog").c_str(), fake.calls, calls);
    wine_check_text((std::string(r.why) + ": the fields keep their contents").c_str(),
                    item_text(dialog, IDC_EDIT_PASSWORD).c_str(), r.password);
}

// Runs while edit_device_dialog is waiting in test_edit_dialog. The steps build on each other:
// opening state, masking, SNMPv3 switches, field values, refusals, a cancelled save, a declined
// overwrite, and finally the returned IDOK for the Save As that succeeds.
int edit_v1_action(HWND dialog, void *)
{
    char caption[128];
    GetWindowTextA(dialog, caption, sizeof caption);
    wine_check_text("129 caption", caption, "Edit Device Configuration");
    wine_check_text("file name shown", item_text(dialog, IDC_EDIT_FILE_NAME).c_str(), "newdevice.lcf");
    wine_check_text("host shown", item_text(dialog, IDC_EDIT_HOST).c_str(), "192.168.1.1");
    wine_check_text("get community shown", item_text(dialog, IDC_EDIT_GET_COMMUNITY).c_str(), "public");
    wine_check(IsDlgButtonChecked(dialog, IDC_EDIT_SNMPV1) == BST_CHECKED, "SNMPv1 checked");
    wine_check(IsDlgButtonChecked(dialog, IDC_EDIT_AUTH_NONE) == BST_CHECKED, "Auth None checked");
    wine_check(IsDlgButtonChecked(dialog, IDC_EDIT_PRIV_NONE) == BST_CHECKED, "Priv None checked");
    wine_check(IsDlgButtonChecked(dialog, IDC_EDIT_SAVE_ENCRYPTED) == BST_CHECKED &&
                   !enabled(dialog, IDC_EDIT_SAVE_ENCRYPTED),
               "Save As encrypted file: checked and cannot be cleared");
    wine_check(IsDlgButtonChecked(dialog, IDC_EDIT_VIEW_KEYS) == BST_UNCHECKED, "view community and keys unchecked");
    wine_check(GetWindowLongW(GetDlgItem(dialog, IDC_EDIT_FILE_NAME), GWL_STYLE) & ES_READONLY,
               "file name read-only");

    check_enabled(dialog, "SNMPv1", v1_controls, COUNT(v1_controls), true);
    check_enabled(dialog, "SNMPv1", user_controls, COUNT(user_controls), false);
    check_enabled(dialog, "SNMPv1", auth_controls, COUNT(auth_controls), false);
    check_enabled(dialog, "SNMPv1", priv_controls, COUNT(priv_controls), false);
    check_enabled(dialog, "SNMPv1", always_controls, COUNT(always_controls), true);

    // Masking: '*' until "view community and keys" is checked, the text kept.
    const int masked[] = {IDC_EDIT_GET_COMMUNITY, IDC_EDIT_SET_COMMUNITY, IDC_EDIT_AUTH_PASS, IDC_EDIT_PRIV_PASS};
    for (int id : masked)
        wine_check(password_char(dialog, id) == L'*', "control %d masked at opening", id);
    wine_check(password_char(dialog, IDC_EDIT_PASSWORD) != 0, "password masked");
    click(dialog, IDC_EDIT_VIEW_KEYS);
    for (int id : masked)
        wine_check(password_char(dialog, id) == 0, "control %d in clear when viewing", id);
    // Viewing keys covers the four controls in masked only; the file password must stay hidden in
    // both states.
    wine_check(password_char(dialog, IDC_EDIT_PASSWORD) != 0, "password stays masked when viewing keys");
    wine_check_text("community text kept when shown", item_text(dialog, IDC_EDIT_GET_COMMUNITY).c_str(), "public");
    click(dialog, IDC_EDIT_VIEW_KEYS);
    for (int id : masked)
        wine_check(password_char(dialog, id) == L'*', "control %d masked again", id);

    // SNMPv3 step by step: authentication, then privacy.
    click(dialog, IDC_EDIT_SNMPV3);
    // Auth None is still checked from the opening state, so changing the version alone frees the
    // user controls but neither pass phrase.
    check_enabled(dialog, "SNMPv3, no auth", v1_controls, COUNT(v1_controls), false);
    check_enabled(dialog, "SNMPv3, no auth", user_controls, COUNT(user_controls), true);
    check_enabled(dialog, "SNMPv3, no auth", auth_controls, COUNT(auth_controls), false);
    check_enabled(dialog, "SNMPv3, no auth", priv_controls, COUNT(priv_controls), false);
    click(dialog, IDC_EDIT_AUTH_MD5);
    check_enabled(dialog, "SNMPv3, MD5", auth_controls, COUNT(auth_controls), true);
    // Privacy needs authentication first: MD5 makes the privacy choices available, yet Priv None
    // still holds the pass phrase field disabled until AES is clicked.
    check_enabled(dialog, "SNMPv3, MD5, no priv", priv_controls, COUNT(priv_controls), false);
    click(dialog, IDC_EDIT_PRIV_AES);
    check_enabled(dialog, "SNMPv3, MD5, AES", priv_controls, COUNT(priv_controls), true);
    click(dialog, IDC_EDIT_AUTH_SHA);
    wine_check(IsDlgButtonChecked(dialog, IDC_EDIT_AUTH_MD5) == BST_UNCHECKED, "SHA replaces MD5");
    // Changing from MD5 to SHA must not reset the privacy choice. This SHA and AES pair is what
    // test_edit_dialog later expects to read from the file.
    check_enabled(dialog, "SNMPv3, SHA, AES", priv_controls, COUNT(priv_controls), true);

    // The comment file Browse fills the field from the chosen name.
    fake.answer = "C:\\comments\\chosen.epc";
    press(dialog, IDC_EDIT_COMMENT_BROWSE);
    wine_check_text("comment Browse fills the field", item_text(dialog, IDC_EDIT_COMMENT_FILE).c_str(),
                    "C:\\comments\\chosen.epc");
    wine_check_text("comment Browse: filter", fake.filter_name.c_str(), "Tarvo Endpoint Comment File");
    wine_check_text("comment Browse: default extension", fake.default_extension.c_str(), "epc");
    wine_check(IsWindow(dialog) != 0, "comment Browse: the edit dialog stays open");
    fake.calls = 0;

    // These values are valid, so each refusal below comes from the field its row changes. The
    // spaces in the user name and in the comment file name are deliberate: both must survive the
    // read back, while a space in Auth Pass is refused.
    set_item(dialog, IDC_EDIT_HOST, "127.0.0.1");
    set_item(dialog, IDC_EDIT_USER_NAME, "ops user");
    set_item(dialog, IDC_EDIT_CONTEXT, "ctx1");
    set_item(dialog, IDC_EDIT_PRIV_PASS, "privpass2");
    set_item(dialog, IDC_EDIT_COMMENT_FILE, "C:\\comments\\site 1.epc");

    // Each row breaks one rule. "abcdefgh" is long enough but has one character type; "Ab1#cde"
    // has all four types but seven characters; the mismatch pairs two strong passwords; the empty
    // pair matches and is still refused. The last row has a good password, so only the pass phrase
    // can be the cause. Captions are compared whole, including the trailing \r.
    const Refusal refusals[] = {
        {"weak password", "authpass1", "abcdefgh", "abcdefgh", "Password Mismatch",
         "The Password and Verify Password fields do not match, or the password is too weak.  The password must "
         "be 8 or more characters and contain 3 of the 4 character types; upper-case, lower-case, numeral, "
         "special.  Please reenter both fields."},
        {"seven characters", "authpass1", "Ab1#cde", "Ab1#cde", "Password Mismatch", "too weak"},
        {"mismatch", "authpass1", good_password, "Abcdefg2", "Password Mismatch", "do not match"},
        {"empty password", "authpass1", "", "", "Password Mismatch", "do not match"},
        {"pass phrase with a space", "auth pass", good_password, good_password, "Device Configuration Error\r",
         "Auth Pass must not contain spaces."},
    };
    for (const Refusal &r : refusals)
        expect_refusal(dialog, r);
    wine_check(device_config.host == std::string("192.168.1.1"), "a refused Save As takes nothing into the record");

    // The save dialog cancelled: the values stay taken, the dialog open.
    set_item(dialog, IDC_EDIT_AUTH_PASS, "authpass1");
    fake.answer.clear();
    press(dialog, IDOK);
    // Exactly 1 also confirms that none of the refusals above reached the save dialog.
    wine_check_int("save dialog shown once", fake.calls, 1);
    wine_check(IsWindow(dialog) != 0, "cancelled save: the edit dialog stays open");
    wine_check_text("cancelled save: values taken", device_config.host, "127.0.0.1");
    wine_check_text("save dialog: default extension", fake.default_extension.c_str(), "lcf");
    wine_check_text("save dialog: filter", fake.filter_name.c_str(), "Tarvo Config File");
    wine_check_text("save dialog: pattern", fake.filter_pattern.c_str(), "*.lcf");
    wine_check_text("save dialog: proposed name", fake.proposed.c_str(), "newdevice.lcf");
    // The folder comes from device_file_path, which test_edit_dialog set to old.lcf, and keeps its
    // trailing separator.
    wine_check_text("save dialog: starts in the folder of the device file", fake.initial_dir.c_str(),
                    (folder + "\\").c_str());
    wine_check((fake.flags & OFN_OVERWRITEPROMPT) && (fake.flags & OFN_NOCHANGEDIR),
               "save dialog asks before overwriting and keeps the current folder");
    wine_check_int("save dialog: 260 characters", fake.max_file, 260);

    // "site.north" would become "site.lcf", which exists: asked again.
    std::string existing = folder + "\\site.lcf";
    put_file(existing, "old");
    fake.answer = folder + "\\site.north";
    SeenDialog asked;
    drive_next_dialog(IDCANCEL, &asked);
    press(dialog, IDOK);
    wine_check_text("replaced extension: asked again", asked.caption, "Confirm Save As\r");
    wine_check(std::string(asked.body).find(existing + " already exists.") != std::string::npos,
               "replaced extension: the question names %s", existing.c_str());
    wine_check_text("declined: the existing file is untouched", file_bytes(existing).c_str(), "old");
    wine_check(IsWindow(dialog) != 0, "declined: the edit dialog stays open");

    // The name without extension in a folder with a dot: saved as dev.lcf.
    fake.answer = folder + "\\dev";
    // Both password fields still hold good_password from the last refusal row and Auth Pass was
    // corrected after it, so this Save As passes the checks and writes dev.lcf with the password
    // used for reading it back.
    return IDOK;
}

// Starts from a default SNMPv1 record, lets edit_v1_action work the dialog, then checks the result
// in three places: the record and path in memory, the registry, and the file itself. It leaves
// dev.lcf behind for test_select_dialog.
void test_edit_dialog(HWND owner)
{
    device_config_defaults(&device_config);
    // old.lcf is never created. Its folder is where the save dialog should start, while the name
    // the dialog shows and proposes is newdevice.lcf.
    snprintf(device_file_path, sizeof device_file_path, "%s\\old.lcf", folder.c_str());
    drive_next_dialog_with(edit_v1_action, nullptr, "edit_device_dialog");
    int result = edit_device_dialog(owner, &device_config);
    wine_check_int("Save As ends the dialog with 1", result, 1);
    std::string saved = folder + "\\dev.lcf";
    wine_check_text("saved under the name with .lcf added", device_file_path, saved.c_str());
    wine_check_text("the record names the saved file", device_config.file_path, saved.c_str());
    wine_check_text("recent device file saved", recent_device_file().c_str(), saved.c_str());
    std::string bytes = file_bytes(saved);
    // An enciphered file is recognised by the top bit of its first byte. The emptiness test comes
    // first so that a missing file fails the check instead of being indexed.
    wine_check(!bytes.empty() && (bytes[0] & 0x80), "the file is enciphered");
    wine_check(bytes.find("127.0.0.1") == std::string::npos, "the host is not in the clear");

    DeviceConfig back;
    // read_device_config is given no path; the file to read is the one named in device_file_path.
    // Reading into a separate record keeps the values still held in device_config from hiding a
    // field that was not saved.
    snprintf(device_file_path, sizeof device_file_path, "%s", saved.c_str());
    wine_check_int("read back", read_device_config(nullptr, &back, give_password, (void *)good_password), 0);
    wine_check_text("read back: host", back.host, "127.0.0.1");
    wine_check_int("read back: SNMPv3", back.snmp_version, 3);
    // In the record, 2 is the value for SHA here and, in priv_protocol below, for AES.
    wine_check_int("read back: SHA", back.auth_protocol, 2);
    wine_check_int("read back: AES", back.priv_protocol, 2);
    wine_check_text("read back: user", back.security_username, "ops user");
    wine_check_text("read back: context", back.context_name, "ctx1");
    wine_check_text("read back: auth pass", back.auth_key, "authpass1");
    wine_check_text("read back: priv pass", back.priv_key, "privpass2");
    wine_check_text("read back: comment file", back.comment_file, "C:\\comments\\site 1.epc");
    // The community fields were disabled under SNMPv3 and never edited, so the default must come
    // through the save unchanged.
    wine_check_text("read back: communities kept", back.get_community, "public");
}

// --- "Select Device Configuration" ---------------------------------------

int new_device_action(HWND dialog, void *)
{
    wine_check_text("New Device: defaults", item_text(dialog, IDC_EDIT_HOST).c_str(), "192.168.1.1");
    wine_check_text("New Device: file name", item_text(dialog, IDC_EDIT_FILE_NAME).c_str(), "newdevice.lcf");
    wine_check(IsDlgButtonChecked(dialog, IDC_EDIT_SNMPV1) == BST_CHECKED, "New Device: SNMPv1");
    set_item(dialog, IDC_EDIT_HOST, "127.0.0.2");
    // Eleven characters with upper-case, lower-case and special but no numeral: another way to
    // reach three of the four types.
    set_item(dialog, IDC_EDIT_PASSWORD, "Second#pass");
    set_item(dialog, IDC_EDIT_VERIFY_PASSWORD, "Second#pass");
    // The extension in capitals counts as already present: the file must keep the name second.LCF,
    // with nothing replaced or added.
    fake.answer = folder + "\\second.LCF";
    return IDOK;
}

// Reached after the password prompt, whose plan arms it. It cancels, so dev.lcf is left as it was
// for the Connect steps that follow.
int edit_read_action(HWND dialog, void *)
{
    wine_check_text("Edit Device: host read from the file", item_text(dialog, IDC_EDIT_HOST).c_str(), "127.0.0.1");
    wine_check(IsDlgButtonChecked(dialog, IDC_EDIT_SNMPV3) == BST_CHECKED, "Edit Device: SNMPv3 from the file");
    wine_check(IsDlgButtonChecked(dialog, IDC_EDIT_AUTH_SHA) == BST_CHECKED, "Edit Device: SHA from the file");
    wine_check(enabled(dialog, IDC_EDIT_PRIV_PASS), "Edit Device: Priv Pass enabled for SHA and AES");
    return IDCANCEL;
}

// Describes one password prompt and what comes after it. The prompt receives a pointer to the
// plan, so the plan must still exist when the prompt opens. next takes precedence over next_press,
// and with neither set nothing further is armed.
struct PromptPlan {
    const char *password;
    DialogAction next;      // armed for the dialog after the prompt
    int next_press;         // or a plain press for it (0 none)
    SeenDialog *next_seen;
};

int prompt_action(HWND dialog, void *context)
{
    PromptPlan *plan = (PromptPlan *)context;
    char caption[128];
    GetWindowTextA(dialog, caption, sizeof caption);
    wine_check_text("280 caption", caption, "Enter Configuration File Password");
    // Several prompts follow each other in this run, so an empty field also shows that no earlier
    // password is carried over.
    wine_check_text("280 starts empty", item_text(dialog, IDC_PASSWORD_FIELD).c_str(), "");
    wine_check(password_char(dialog, IDC_PASSWORD_FIELD) != 0, "280 masks the password");
    set_item(dialog, IDC_PASSWORD_FIELD, plan->password);
    // The next dialog opens as a result of the IDOK returned below, so its answer has to be armed
    // while this prompt is still open.
    if (plan->next)
        drive_next_dialog_with(plan->next, nullptr);
    else if (plan->next_press)
        drive_next_dialog(plan->next_press, plan->next_seen);
    return IDOK;
}

// Global because select_action has already returned when the Connect prompt opens; a local plan
// would be gone by then. The other two plans can be local, since press does not return before
// their prompts are done.
PromptPlan connect_plan = {good_password, nullptr, 0, nullptr};

// Runs inside the selection dialog and takes the path field from dev.lcf to browsed.lcf, then to
// second.LCF and back to dev.lcf. Each step starts from the path the previous one left, so the
// order matters.
int select_action(HWND dialog, void *)
{
    char caption[128];
    GetWindowTextA(dialog, caption, sizeof caption);
    wine_check_text("135 caption", caption, "Select Device Configuration");
    wine_check_text("135 shows device_file_path", item_text(dialog, IDC_SELECT_PATH).c_str(),
                    (folder + "\\dev.lcf").c_str());
    wine_check(!enabled(dialog, IDC_SELECT_SERIAL_CONSOLE), "Serial Console greyed while no console is built in");
    wine_check(enabled(dialog, IDOK) && enabled(dialog, IDC_SELECT_BROWSE), "Connect and Browse enabled");

    // Browse: the open dialog starts at the current file; its choice fills the field.
    fake_open.answer = folder + "\\browsed.lcf";
    press(dialog, IDC_SELECT_BROWSE);
    wine_check_int("Browse: open dialog shown", fake_open.calls, 1);
    wine_check_text("Browse: proposed name", fake_open.proposed.c_str(), (folder + "\\dev.lcf").c_str());
    wine_check_text("Browse: starts in the file's folder", fake_open.initial_dir.c_str(), (folder + "\\").c_str());
    wine_check_text("Browse: filter", fake_open.filter_name.c_str(), "Tarvo Config File");
    wine_check((fake_open.flags & OFN_FILEMUSTEXIST) && (fake_open.flags & OFN_NOCHANGEDIR),
               "Browse: existing files only, the current folder kept");
    wine_check_text("Browse: the field shows the choice", item_text(dialog, IDC_SELECT_PATH).c_str(),
                    fake_open.answer.c_str());
    wine_check_text("Browse: device_file_path is the choice", device_file_path, fake_open.answer.c_str());
    fake_open.answer.clear();
    press(dialog, IDC_SELECT_BROWSE);
    wine_check_text("Browse cancelled: the field is kept", item_text(dialog, IDC_SELECT_PATH).c_str(),
                    (folder + "\\browsed.lcf").c_str());

    // New Device: defaults, saved; the field shows the new file.
    drive_next_dialog_with(new_device_action, nullptr);
    press(dialog, IDC_SELECT_NEW_DEVICE);
    std::string second = folder + "\\second.LCF";
    wine_check_text("New Device: the field shows the saved file", item_text(dialog, IDC_SELECT_PATH).c_str(),
                    second.c_str());
    wine_check(all_zero(device_config.password, sizeof device_config.password) &&
                   all_zero(device_config.password_confirm, sizeof device_config.password_confirm),
               "after New Device the password and confirmation are zero");
    wine_check(file_bytes(second).size() > 0, "New Device: %s written", second.c_str());

    // Edit Device reads the file named in the field (password prompt first).
    std::string first = folder + "\\dev.lcf";
    set_item(dialog, IDC_SELECT_PATH, first.c_str());
    PromptPlan edit_plan = {good_password, edit_read_action, 0, nullptr};
    drive_next_dialog_with(prompt_action, &edit_plan);
    press(dialog, IDC_SELECT_EDIT_DEVICE);
    wine_check(all_zero(device_config.password, sizeof device_config.password) &&
                   all_zero(device_config.password_confirm, sizeof device_config.password_confirm),
               "after Edit Device the password and confirmation are zero");
    wine_check_text("Edit Device cancelled: the field is kept", item_text(dialog, IDC_SELECT_PATH).c_str(),
                    first.c_str());

    // A wrong password: the reader reports it and the dialog stays.
    SeenDialog failure;
    // With no next action, the prompt arms a plain IDOK for the error message, and failure records
    // what that message said.
    PromptPlan wrong_plan = {"Wrong#pass1", nullptr, IDOK, &failure};
    drive_next_dialog_with(prompt_action, &wrong_plan);
    press(dialog, IDOK);
    wine_check(std::string(failure.body).find("Unable to decrypt file") != std::string::npos,
               "wrong password reported (\"%s\")", failure.body);
    wine_check(IsWindow(dialog) && IsWindowVisible(dialog), "a failed Connect leaves the dialog open");
    wine_check(all_zero(device_config.password, sizeof device_config.password), "failed Connect: password zero");

    // Connect with the right password ends the dialog with 1.
    drive_next_dialog_with(prompt_action, &connect_plan);
    // Presses Connect with the prompt's answer still armed. The results are checked in
    // test_select_dialog, once select_device_dialog has returned.
    return IDOK;
}

// Needs dev.lcf as test_edit_dialog saved it, with good_password. It runs the selection dialog
// three times: the full tour ending in Connect, a plain Exit, and once with a serial console hook.
void test_select_dialog(HWND owner)
{
    settings_defaults();  // RecentDeviceFile too
    snprintf(device_file_path, sizeof device_file_path, "%s\\dev.lcf", folder.c_str());
    drive_next_dialog_with(select_action, nullptr, "select_device_dialog");
    int result = select_device_dialog(owner);
    wine_check_int("Connect ends the selection with 1", result, 1);
    std::string first = folder + "\\dev.lcf";
    wine_check_text("Connect: device_file_path", device_file_path, first.c_str());
    wine_check_text("Connect: the configuration was read", device_config.host, "127.0.0.1");
    wine_check_int("Connect: SNMPv3", device_config.snmp_version, 3);
    wine_check(all_zero(device_config.password, sizeof device_config.password) &&
                   all_zero(device_config.password_confirm, sizeof device_config.password_confirm),
               "after Connect the password and confirmation are zero");
    wine_check_text("Connect: recent device file saved", recent_device_file().c_str(), first.c_str());

    SeenDialog seen;
    drive_next_dialog(IDCANCEL, &seen);
    // Exit has its own result, 2, so a caller can tell it from the 1 of a successful Connect.
    wine_check_int("Exit ends the selection with 2", select_device_dialog(owner), 2);
    wine_check(seen.found && seen.owner == owner, "the selection dialog is owned by the main window");

    // The Serial Console button calls the hook once one is set.
    static int serial_calls;
    // The counter is static, so the lambda can reach it without capturing anything. The hook is
    // set before the dialog opens, and the action then expects the button to be enabled.
    serial_console_hook = [](HWND) { serial_calls++; };
    struct Local {
        static int action(HWND dialog, void *)
        {
            wine_check(enabled(dialog, IDC_SELECT_SERIAL_CONSOLE), "Serial Console enabled with a hook");
            press(dialog, IDC_SELECT_SERIAL_CONSOLE);
            return IDCANCEL;
        }
    };
    drive_next_dialog_with(Local::action, nullptr);
    select_device_dialog(owner);
    wine_check_int("Serial Console called the hook", serial_calls, 1);
    // Put back to null so that the hook does not outlast this test.
    serial_console_hook = nullptr;
}

LRESULT CALLBACK owner_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    // Checked before any dialog runs, while the provider is still the one the program starts with.
    wine_check(device_password_provider == config_password_provider,
               "the password prompt is the reader's password provider");
    uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    prng_start(&prng_state, key, 1700000000, GetTickCount());
    device_save_file_dialog = fake_save_dialog;
    device_open_file_dialog = fake_open_dialog;

    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The temporary path already ends with a separator. The process id keeps runs apart, and the
    // dots in the name matter: for "dev" the search for an extension must not find ".dir" in the
    // folder part.
    folder = narrow(temp) + "tarvo-select." + std::to_string(GetCurrentProcessId()) + ".dir";
    CreateDirectoryW(widen(folder).c_str(), nullptr);

    WNDCLASSW wc = {};
    wc.lpfnWndProc = owner_proc;
    wc.hInstance = instance;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = L"tarvo_select_test";
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, L"tarvo_select_test", L"Tarvo v3.02", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 60,
                                 722, 634, nullptr, nullptr, instance, nullptr);
    main_window = owner;
    pump_messages();

    // The order is fixed: the selection test opens the dev.lcf that this test saves.
    test_edit_dialog(owner);
    test_select_dialog(owner);

    // The files the two tests create; old.lcf and browsed.lcf are only names. RemoveDirectoryW
    // removes an empty folder only, so a test that writes another file must add it here.
    const char *names[] = {"dev.lcf", "second.LCF", "site.lcf"};
    for (const char *name : names)
        DeleteFileW(widen(folder + "\\" + name).c_str());
    RemoveDirectoryW(widen(folder).c_str());
    DestroyWindow(owner);
    return wine_check_finish();
}
