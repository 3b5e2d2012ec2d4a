// Export Map and Import Map driven under wine over fixture cards with
// recording device operations: the options dialogs answered, the file
// dialogs replaced by the chosen path, the written file checked as bytes
// (CR LF on every line), a changed file imported and the one unmap it asks
// for checked; an export to a folder that does not exist refused before any
// read, a failed export leaving no new file behind, and the one summary of
// an import with warnings suppressed; "Set Endpoint Information" on a
// two-map model; then the import popup's Cancel button and messages.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/box.h"
#include "core/card.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "core/snmp_access.h"
#include "resources/resource.h"
#include "shell/comments.h"
#include "shell/comments_win.h"
#include "shell/csv_map.h"
#include "shell/csv_map_win.h"
#include "shell/device_config.h"
#include "shell/device_select_win.h"
#include "shell/shell_state.h"
#include "tests/wine_support/wine_check.h"

namespace {

// Builds a small box in memory, exports its map to a file, edits that file and imports it again,
// and checks the text, the device requests and the messages on the way. The file dialogs answer
// with chosen_file, so export and import meet in the same file. Modal dialogs block their caller,
// so the answer for each must be arranged before the call that opens it. The device functions log
// into calls, and the reader also looks at that list to decide what the device now holds, so the
// order of the steps and the clearing of the list matter.
std::string unix_dir;
std::string chosen_file;  // Windows path the fake file dialogs answer

// Serves as both the open and the save dialog. The length of -1 makes the conversion include the
// terminating zero, and TRUE tells the caller that a file was chosen.
BOOL WINAPI fake_file_dialog(OPENFILENAMEW *ofn)
{
    MultiByteToWideChar(CP_UTF8, 0, chosen_file.c_str(), -1, ofn->lpstrFile, (int)ofn->nMaxFile);
    return TRUE;
}

// Binary mode keeps the CR LF pairs as they are in the file; text mode would turn them into LF and
// the line-end checks would mean nothing.
std::string read_all(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The search resumes one character after each hit, so overlapping hits count as well.
int count_of(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::vector<std::string> calls;
// Logs slot, port, timeslot and count, so timeslot 1 of port 1 in slot 5 becomes "clear 5.1.1 n1".
// Returning 0 reports success.
int fake_clear_raw(Box *, uint8_t s, uint8_t p, uint8_t t, uint8_t count)
{
    char b[64];
    snprintf(b, sizeof b, "clear %d.%d.%d n%d", s, p, t, count);
    calls.push_back(b);
    return 0;
}
// Goes into the same list as the clear requests, so an unexpected map request would upset the
// count of one that the import check demands.
int fake_set_raw(Box *, uint8_t ss, uint8_t sp, uint8_t st, uint8_t ds, uint8_t dp, uint8_t dt, ChannelType kind,
                 uint8_t count, int one_way)
{
    char t[96];
    snprintf(t, sizeof t, "raw %d.%d.%d->%d.%d.%d k%d n%d o%d", ss, sp, st, ds, dp, dt, kind, count, one_way);
    calls.push_back(t);
    return 0;
}
// Port 1 timeslots 1..4 of the cards in slots 5 and 6 are mapped both ways.
int reads, reader_fails;
// Plays the device's cross-connect table: 5.1.3 answers with 6.1.3 and the reverse, while port 2
// and timeslots 5 to 8 answer with no peer. Once calls holds a request, 5.1.1 reads as unmapped,
// as it would after the unmap. On failure it returns before xc_read is set, so the entry still
// counts as unread.
int fake_reader(Box *, HsEntry *e)
{
    ++reads;
    if (reader_fails) {
        show_error("read failed");
        return 1;
    }
    // Marks the whole peer as absent first, so the fields not set below, and entries without a
    // connection, hold EP_DS0_NONE.
    memset(e->peer, EP_DS0_NONE, sizeof e->peer);
    if (e->port == 1 && e->channel >= 1 && e->channel <= 4 && !(e->slot == 5 && e->channel == 1 && !calls.empty())) {
        e->peer[EP_SLOT] = (uint8_t)(e->slot == 5 ? 6 : 5);
        e->peer[EP_PORT] = 1;
        e->peer[EP_CHANNEL] = e->channel;
        e->ds0_kind = CHANNEL_DATA;
    }
    e->xc_read = 1;
    return 0;
}
DeviceModel model;
DeviceOps ops;
CardType e1_type;
// Makes 2 cards with 2 ports of 8 timeslots each, 32 timeslots in all, each initially unmapped;
// the connections appear when fake_reader is called. The box points to the file-level model, ops
// and card type, so a later change to model reaches the box directly.
void build_fixture_box()
{
    model = *find_device_model(3448);
    ops.clear_map_entry_raw = fake_clear_raw;
    ops.set_map_entry_raw = fake_set_raw;
    model.ops = &ops;
    e1_type.name = "Tri-E1";
    e1_type.xc_reader = fake_reader;
    // Allocated with calloc, so the fields not set here are zero; test_body releases it with free.
    current_box = (Box *)calloc(1, sizeof(Box));
    current_box->model = &model;
    current_box->displayed_map = 1;
    for (int slot : {5, 6}) {
        Card *c = new_card(current_box);
        c->slot = c->unit = c->position = (uint8_t)slot;
        c->card_type = &e1_type;
        c->name = e1_type.name;
        for (int p = 1; p <= 2; ++p) {
            HsEntry *port = NewHsEntry(c, nullptr);
            set_hs_label(port, "Port-%02d", p);
            for (int t = 1; t <= 8; ++t) {
                HsEntry *e = NewHsEntry(c, port);
                set_hs_label(e, "ts%02d", t);
                e->slot = (uint8_t)slot;
                e->port = (uint8_t)p;
                // These levels do not apply to the fixture's timeslots, which are addressed by
                // slot, port and channel alone.
                e->sub = e->aug = e->au = EP_DS0_NONE;
                e->channel = (uint8_t)t;
                set_ds0_unmapped(e);
            }
        }
    }
}

// Holds what was seen while the dialog was open, because its controls are gone by the time the
// checks run.
struct InfoSeen {
    char caption[128];
    int map3_visible, map2_enabled;
};
// Fills in the dialog as a user would and notes the state of its controls on the way.
int fill_endpoint_info(HWND dialog, void *context)
{
    auto *seen = (InfoSeen *)context;
    GetWindowTextA(dialog, seen->caption, sizeof seen->caption);
    seen->map3_visible = IsWindowVisible(GetDlgItem(dialog, IDC_INFO_IDENTIFIER3));
    CheckDlgButton(dialog, IDC_INFO_MAP_SPECIFIC, BST_CHECKED);
    // CheckDlgButton sets the mark without notifying the dialog, so the click message is sent as
    // well. Without it the dialog would not react, and the state of Identifier Map 2 read next
    // would be the old one.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_INFO_MAP_SPECIFIC, BN_CLICKED), 0);
    seen->map2_enabled = IsWindowEnabled(GetDlgItem(dialog, IDC_INFO_IDENTIFIER2));
    SetDlgItemTextA(dialog, IDC_INFO_IDENTIFIER, "CKT-7");
    SetDlgItemTextA(dialog, IDC_INFO_IDENTIFIER2, "CKT-7B");
    SetDlgItemTextA(dialog, IDC_INFO_COMMENT, "to HQ, rack 4");
    return IDOK;
}

// Wine shows the Unix root as drive Z:, so "/tmp/map.csv" becomes "Z:\tmp\map.csv".
std::string windows_path(const std::string &unix_path)
{
    std::string path = "Z:" + unix_path;
    for (char &ch : path)
        if (ch == '/')
            ch = '\\';
    return path;
}

// Clears the read mark of the timeslots, the entries below the ports, so that the next export has
// to go to the reader again. Without this the counter and the forced read failure would not test
// anything.
void forget_reads(Box *box)
{
    for (Card *c = box->cards; c; c = c->next)
        for (HsEntry *p = c->entries; p; p = p->next)
            for (HsEntry *e = p->child; e; e = e->next)
                e->xc_read = 0;
}

// Answers the next dialogs with OK, one after the other, keeping the
// caption and the message-box text of each; the import options get
// "Suppress warning messages" checked.
struct DialogChain {
    // seen is the index of the next free place in the arrays, so expected must not exceed 4.
    int seen, expected;
    std::string captions[4], bodies[4];
};
// Runs once per dialog and arms itself again until the expected number is reached.
int chain_step(HWND dialog, void *context)
{
    auto *c = (DialogChain *)context;
    // The control exists in the import options alone, so this lookup also tells that dialog from
    // the others.
    if (GetDlgItem(dialog, IDC_IMPORT_SUPPRESS))
        CheckDlgButton(dialog, IDC_IMPORT_SUPPRESS, BST_CHECKED);
    c->captions[c->seen] = text_of(dialog);
    // 0xFFFF is the id of the text control in a standard message box.
    c->bodies[c->seen] = text_of(GetDlgItem(dialog, 0xFFFF));
    // The next dialog is arranged before this one is answered, since it may open as soon as this
    // one closes.
    if (++c->seen < c->expected)
        drive_next_dialog_with(chain_step, c);
    return IDOK;
}
// Starts from an empty record and arms the first dialog; the caller then runs the operation that
// opens them. The record must stay alive until that operation has returned.
void drive_chain(DialogChain *c, int expected)
{
    *c = DialogChain();
    c->expected = expected;
    drive_next_dialog_with(chain_step, c);
}

LRESULT CALLBACK parent_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

}  // namespace

DWORD WINAPI test_body(void *)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    char temp[MAX_PATH];
    GetEnvironmentVariableA("TARVO_BINARY_DIR", temp, sizeof temp);
    std::string log = std::string(temp) + "/csv_wine_test.log";
    wine_check_int("popup classes registered", register_csv_window_classes(instance), 0);

    WNDCLASSA c = {};
    c.lpfnWndProc = parent_proc;
    c.hInstance = instance;
    c.lpszClassName = "csv_test_parent";
    RegisterClassA(&c);
    HWND parent = CreateWindowExA(0, "csv_test_parent", "Tarvo", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 722,
                                  634, nullptr, nullptr, instance, nullptr);
    main_window = parent;

    build_fixture_box();
    // the exported file lands beside the request log
    unix_dir = log;
    // Cuts the file name off, leaving the folder for the files the test writes. The streams use
    // the Unix form of the paths and the dialogs the Windows form.
    unix_dir = unix_dir.substr(0, unix_dir.rfind('/'));
    std::string unix_file = unix_dir + "/map.csv";
    chosen_file = windows_path(unix_file);
    device_save_file_dialog = fake_file_dialog;
    device_open_file_dialog = fake_file_dialog;

    SeenDialog options = {};
    // Has to precede export_map, which does not return until its options dialog is answered.
    drive_next_dialog(IDOK, &options);
    wine_check_int("export_map", export_map(parent), 0);
    wine_check_text("export options caption", options.caption, "Export Options");
    wine_check(IsWindowEnabled(parent), "the main window is enabled again");
    std::string exported = read_all(unix_file);
    // Searching backwards from position 0 can match there alone, so this is a test for a leading
    // header.
    wine_check(exported.rfind(csv_header, 0) == 0, "the file starts with the header and CR LF");
    wine_check(exported.size() > 4 && exported.substr(exported.size() - 4) == "\r\n\r\n", "the file ends in the empty line");
    int mapped = count_of(exported, "bidirectional, ");
    wine_check(mapped >= 2, "the fixture's cross-connects are exported (%d rows)", mapped);
    // Each CR LF also contains an LF, so equal counts mean that no line ends in a bare LF.
    wine_check_int("every line ends in CR LF", count_of(exported, "\n"), count_of(exported, "\r\n"));

    // Unmap the first exported connection from both of its ends.
    size_t first = exported.find("\r\nbidirectional, ");
    // The match begins at the CR LF before the row, so the replacement starts two characters on
    // and changes the first word only; the endpoints in the row stay as exported.
    std::string changed = exported;
    if (first != std::string::npos)
        changed.replace(first + 2, strlen("bidirectional"), "UNMAPPED");
    {
        // The inner block closes the stream, so the new content is on disk before the import opens
        // the file.
        std::ofstream out(unix_file, std::ios::binary | std::ios::trunc);
        out << changed;
    }
    // The reader treats 5.1.1 as unmapped when this list holds anything, so it must be empty
    // before the import starts.
    calls.clear();
    SeenDialog import_options = {};
    drive_next_dialog(IDOK, &import_options);
    wine_check_int("import_map", import_map(parent), 0);
    wine_check_text("import options caption", import_options.caption, "Import");
    wine_check(IsWindowEnabled(parent), "the main window is enabled again after the import");
    wine_check(map_modified && activation_pending, "the map is marked modified and activation pending");
    // The connection is recorded at both ends, 5.1.1 and 6.1.1, yet one request for the first end
    // is expected.
    wine_check_int("one unmap request", (int)calls.size(), 1);
    if (!calls.empty())
        wine_check_text("the unmap", calls[0].c_str(), "clear 5.1.1 n1");

    // A file that cannot be created is refused before the walk reads anything.
    std::string missing = unix_dir + "/no-such-folder/map.csv";
    chosen_file = windows_path(missing);
    // With the read marks gone, a walk over the map would have to call the reader, so a count of 0
    // shows that the refusal came first.
    forget_reads(current_box);
    reads = 0;
    DialogChain refused;
    // Two dialogs are expected: the export options and the message that the file cannot be
    // created.
    drive_chain(&refused, 2);
    wine_check_int("export to a missing folder", export_map(parent), 1);
    wine_check_text("its message", refused.bodies[1].c_str(), ("Unable to create export file " + chosen_file).c_str());
    wine_check_int("nothing was read", reads, 0);
    wine_check(IsWindowEnabled(parent), "the main window stays enabled");

    // An export that stops on a failed read leaves no new file behind.
    std::string fresh = unix_dir + "/fresh.csv";
    // Removes the file of an earlier run, which would otherwise be taken for one left behind by
    // this export.
    DeleteFileA(windows_path(fresh).c_str());
    chosen_file = windows_path(fresh);
    forget_reads(current_box);
    reader_fails = 1;
    DialogChain failed;
    // Three dialogs follow one another: the options, the message shown by fake_reader and the
    // export's own message.
    drive_chain(&failed, 3);
    wine_check_int("export with a failing read", export_map(parent), 1);
    // Reset at once, because the import below reads through the same reader.
    reader_fails = 0;
    wine_check_text("the read's own message", failed.bodies[1].c_str(), "read failed");
    wine_check_text("the export's message", failed.bodies[2].c_str(),
                    "Export stopped: a cross-connect could not be read. No file was written.");
    wine_check(GetFileAttributesA(chosen_file.c_str()) == INVALID_FILE_ATTRIBUTES, "no file is left behind");

    // With warnings suppressed, one summary after the import.
    {
        std::ofstream out(unix_file, std::ios::binary | std::ios::trunc);
        // Neither row can be applied: the first stops after four fields, and the second names
        // cards 9 and 2 while the fixture has 5 and 6. Both are counted in the summary, and
        // import_map still returns 0.
        out << csv_header << "bidirectional, data, Tri-E1, 1\r\n"
            << "bidirectional, data, Tri-E1, 9, Port-01, ts01, , , Tri-E1, 2, Port-01, ts01, , , , , , , , , # \r\n";
    }
    chosen_file = windows_path(unix_file);
    DialogChain summary;
    drive_chain(&summary, 2);
    wine_check_int("suppressed import_map", import_map(parent), 0);
    wine_check_int("two dialogs: the options and the summary", summary.seen, 2);
    wine_check_text("the summary", summary.bodies[1].c_str(), "2 lines were not imported");
    wine_check_text("its caption", summary.captions[1].c_str(), " ");
    // chain_step ticked this option and it outlasts the import, so it is switched off again.
    csv_options.suppress_warnings = 0;

    // "Set Endpoint Information" on a two-map model.
    model.map_count = 2;
    // Takes the first timeslot of the first port on the first card in the list.
    HsEntry *endpoint = current_box->cards->entries->child;
    InfoSeen info = {};
    drive_next_dialog_with(fill_endpoint_info, &info);
    wine_check_int("endpoint_info_dialog OK", endpoint_info_dialog(parent, "1, Port-01, ts01", endpoint), 1);
    wine_check_text("caption", info.caption, "Set Endpoint Information - 1, Port-01, ts01");
    wine_check(!info.map3_visible, "two maps: Identifier Map 3 hidden");
    wine_check(info.map2_enabled, "the check box enables Identifier Map 2");
    // Looks the record up by the endpoint's key, which shows that it was stored for this endpoint
    // and not just accepted by the dialog.
    const EndpointComment *stored = find_endpoint_comment(hs_entry_key(endpoint));
    wine_check(stored && stored->map_specific && !strcmp(stored->identifiers[0], "CKT-7") &&
                   !strcmp(stored->identifiers[1], "CKT-7B") && !strcmp(stored->comment, "to HQ, rack 4"),
               "the record is stored");
    wine_check_int("comments modified", current_box->comments_modified, 1);
    SeenDialog cancelled = {};
    drive_next_dialog(IDCANCEL, &cancelled);
    // Cancel is told apart from OK by the result: 2 here, 1 above.
    wine_check_int("Cancel", endpoint_info_dialog(parent, "x", endpoint), 2);

    // The popups: progress, total 0 taken as 1, and the one-shot cancel flag.
    HWND popup = CreateWindowExW(0, L"import_status_win", L"Importing...", WS_POPUP | WS_CAPTION, 0, 0, 250, 125,
                                 parent, nullptr, instance, nullptr);
    wine_check(popup != nullptr, "import_status_win opens");
    HWND cancel = GetDlgItem(popup, IDC_IMPORT_CANCEL);
    RECT r = {};
    GetWindowRect(cancel, &r);
    wine_check_int("Cancel width", r.right - r.left, 80);
    SendMessageW(popup, MSG_IMPORT_TOTAL, 0, 0);
    SendMessageW(popup, MSG_PROGRESS_POS, 0, 5);
    // Forces the pending paint now, so the drawing code runs with a total of 0 and a position of
    // 5.
    UpdateWindow(popup);
    SendMessageW(popup, WM_COMMAND, MAKEWPARAM(IDC_IMPORT_CANCEL, BN_CLICKED), (LPARAM)cancel);
    // Asking for the flag also clears it, so the same question gives 1 the first time and 0 the
    // second.
    wine_check_int("cancel requested", (int)SendMessageW(popup, MSG_IMPORT_CANCELLED, 0, 0), 1);
    wine_check_int("cancel cleared", (int)SendMessageW(popup, MSG_IMPORT_CANCELLED, 0, 0), 0);
    DestroyWindow(popup);

    // The cards and the comment trie are reached through the box, so they are released before it.
    free_cards(current_box);
    free_comment_trie(current_box->comment_trie);
    free(current_box);
    current_box = nullptr;
    DestroyWindow(parent);
    main_window = nullptr;
    return wine_check_finish();
}

// The session code keeps large buffers on the stack: the test runs on a
// thread with a stack of native size rather than the 1 MB main thread.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    // 16 << 20 is 16 MB. The flag makes this the reserved size of the stack; without it the number
    // would be the amount committed at the start.
    HANDLE thread = CreateThread(nullptr, 16 << 20, test_body, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    WaitForSingleObject(thread, INFINITE);
    // Starts as 1, so the test counts as failed if the thread's exit code cannot be read.
    DWORD code = 1;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    return (int)code;
}
