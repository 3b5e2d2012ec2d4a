// The TPSG protection dialogs and the T1 and T3 line interfaces as a user
// drives them, against tarvo-sim serving a Z9400E-VIR16 of protected pairs
// (sdh_protection.profile): each popup item opens its dialog from the real
// template, what the dialog shows is compared with what the simulator holds,
// a radio is clicked or a range typed, OK or Cancel is pressed, and the
// request log must show exactly the reads and writes of that dialog.
#include <windows.h>

#include <string>
#include <vector>

#include "sdh/wine_tests/sdh_wine_device_win.h"

namespace {

// Shortens the lists below: r(4, 6) is the id of the radio that stands for value 6 of column 4, so
// clicking it should end in a SET of 6 to that column. The same ids serve for reading a dialog and
// for clicking in it.
constexpr int r(int column, int value) { return sdh_radio_id(column, value); }

// The inner quotes belong to the expected text, because shown_controls puts the text of anything
// but a button in quotes. The first 247 case adds "^" for a hidden note, the second expects it
// visible.
const char *const note = "\"Not available for current TPSG Type\"";

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    // A failed open has already recorded its own check, so there is nothing to add before
    // finishing.
    if (open_sim_sdh_device(instance))
        return wine_check_finish();
    // The arguments are slot numbers, and they come back in the OIDs below: the T1 card of slot 3
    // gives the 3 in 4.1.1.1.3.3.1, after the column and before the port. A slot without a card
    // gives null.
    Card *t3 = trib_card_at(1), *t1 = trib_card_at(3), *e3 = trib_card_at(5), *fom7 = trib_card_at(7);
    // Cards are tested before their entries, and the run ends here on any null, since the lines
    // below dereference the cards and hand the first entries to the dialogs.
    if (!wine_check(t3 && t1 && e3 && fom7 && t3->entries && t1->entries && e3->entries && fom7->entries,
                    "T3, T1, E3 and FOM7 cards built"))
        return wine_check_finish();
    // The result is not used: a failure is recorded and the cases still run.
    wine_check(t3->protected_pair && t1->protected_pair && e3->protected_pair && fom7->protected_pair,
               "each odd slot stands for a protected pair");
    // The head of each list serves as port 1, which is why the port cases expect OIDs that end in
    // .1 for the first port.
    HsEntry *t1_1 = t1->entries, *t3_1 = t3->entries, *e3_1 = e3->entries, *fom7_1 = fom7->entries;
    // Popups are taken from the entries and cards themselves, so the cases drive what the family
    // installed; the check below compares that with the expected functions.
    const PortPopup t1_port = sdh_popup_of(t1_1), t3_port = sdh_popup_of(t3_1), e3_port = sdh_popup_of(e3_1), fom7_port = sdh_popup_of(fom7_1);
    wine_check(t1_port == o9400x_t1_port_popup && t3_port == t3_port_popup && e3_port == e3_port_popup &&
                   fom7_port == fom7_port_popup && sdh_popup_of(t3) == t3_card_popup && sdh_popup_of(e3) == e3_card_popup &&
                   sdh_popup_of(fom7) == fom7_card_popup,
               "the family's port and card popups installed");
    // The order of a look list is the order of the words in .shown. For T1, "1 0 1 0 0 0 0 0 "01"
    // "01"" reads as value 1 of column 3, value 1 of column 4, then a range from 01 through 01.
    // Reordering a list means reordering each .shown that uses it.
    const std::vector<int> t1_line = {r(3, 1), r(3, 2), r(4, 1), r(4, 2), r(4, 3), r(4, 4), r(4, 5), r(4, 6),
                                      IDC_SDH_FROM, IDC_SDH_THROUGH};
    // Column 3 has a single radio here, expected as "1!", checked but disabled.
    const std::vector<int> t3_line = {r(3, 1), r(4, 1), r(4, 2), r(5, 1), r(5, 2), IDC_SDH_FROM, IDC_SDH_THROUGH};
    // IDOK is listed for its enabled state: as a push button it reads "0" when it can be pressed
    // and "0!" when it is disabled.
    const std::vector<int> switch_look = {r(3, 1), r(3, 2), IDC_SDH_ALL, IDC_SDH_NOTE, IDOK};
    // Column 4 offers values 3 and 4 here, column 5 values 1 and 2. The last two controls are
    // texts and so appear in quotes.
    const std::vector<int> tpsg_look = {r(4, 3), r(4, 4), r(5, 1), r(5, 2), IDC_SDH_ACTIVE, IDC_SDH_STATUS};
    const std::vector<int> side = {r(3, 1), r(3, 2)};
    // The suffix is slot and port, so the first list is GET 4.1.1.1.3.3.1 and GET 4.1.1.1.4.3.1,
    // and the second ends in .2 instead.
    const std::vector<std::string> t1_line_1 = column_gets("4.1.1.1", 3, 4, "3.1"), t1_line_2 = column_gets("4.1.1.1", 3, 4, "3.2");
    // These rows belong to a card and not to a port, so the suffix is the slot alone: GET
    // 4.1.4.1.2.3 up to GET 4.1.4.1.5.3.
    const std::vector<std::string> t1_tpsg = column_gets("4.1.4.1", 2, 5, "3");
    // Element 0 is left empty so that the index is the port number: t3_line_of[2] holds the reads
    // of columns 3 to 5 for port 2 of slot 1.
    const std::vector<std::string> t3_line_of[4] = {{}, column_gets("7.1.1.1", 3, 5, "1.1"), column_gets("7.1.1.1", 3, 5, "1.2"),
                                                    column_gets("7.1.1.1", 3, 5, "1.3")};
    // The suffixes are the E3 card's slot 5 and the T3 card's slot 1.
    const std::vector<std::string> e3_tpsg = column_gets("6.1.4.1", 2, 5, "5"), t3_tpsg = column_gets("7.1.4.1", 2, 5, "1");
    const std::vector<std::string> fom7_tpsg = column_gets("8.1.3.1", 2, 5, "7");

    // The order matters, because the cases share one simulator and each write stays for the next.
    // "226 unchanged" sees coding 2 and value 6 left by the two cases before it. Likewise "242
    // C-bit Parity" has set column 4 of port 1 to 2, so the range case writes only column 5 there
    // but both columns on ports 2 and 3. Over a range, each port's reads are followed by its own
    // writes before the next port. .shown is taken before the clicks, so it holds the state a case
    // starts from, not the one it leaves.
    const DialogCase cases[] = {
        // T1 Line Interface Setup (226): read on opening, read again per
        // port on OK, only the columns that differ written.
        {.what = "226 coding AMI", .port_popup = t1_port, .entry = t1_1, .menu_item = 1, .look = t1_line,
         .clicks = {r(3, 2)}, .caption = "T1 Line Interface Setup - T",
         .shown = "1 0 1 0 0 0 0 0 \"01\" \"01\"", .requests = t1_line_1 + t1_line_1 + Requests{
             "SET 4.1.1.1.3.3.1 2"}},
        {.what = "226 550 - 660 ft on ports 1-2", .port_popup = t1_port, .entry = t1_1, .menu_item = 1,
         .look = t1_line, .clicks = {r(4, 6)}, .text_ctrl = IDC_SDH_THROUGH, .text = "02",
         .caption = "T1 Line Interface Setup - T", .shown = "0 1 1 0 0 0 0 0 \"01\" \"01\"",
         .requests = t1_line_1 + t1_line_1 + Requests{"SET 4.1.1.1.4.3.1 6"} + t1_line_2 +
                     Requests{"SET 4.1.1.1.3.3.2 2", "SET 4.1.1.1.4.3.2 6"}},
        {.what = "226 unchanged", .port_popup = t1_port, .entry = t1_1, .menu_item = 1, .look = t1_line,
         .caption = "T1 Line Interface Setup - T", .shown = "0 1 0 0 0 0 0 1 \"01\" \"01\"",
         .requests = t1_line_1 + t1_line_1},
        // TPSG Protection Switch (247): the card's protection type decides
        // what the dialog offers; "Apply to all ports" adds 2 to the side.
        {.what = "247 Right to all ports", .port_popup = t1_port, .entry = t1_1, .menu_item = 5,
         .look = switch_look, .clicks = {r(3, 2), IDC_SDH_ALL}, .caption = "TPSG Protection Switch - T",
         .shown = "1 0 0 " + std::string(note) + "^ 0",
         .requests = t1_tpsg + Requests{"GET 4.1.6.1.3.3.1", "SET 4.1.6.1.3.3.1 4"}},
        {.what = "247 on Card Base(1+1)", .port_popup = t1_port, .entry = t1_1, .menu_item = 5,
         .look = switch_look, .press = IDCANCEL, .faults = {"value P.4.1.4.1.4.3 integer 2"},
         .caption = "TPSG Protection Switch - T", .shown = "0! 0! 0! " + std::string(note) + " 0!",
         .requests = t1_tpsg, .result = 0},
        // TPSG Mode (244) on E3, T3 and FOM7: columns 2..5 read on opening
        // and again on OK, the changed ones among 4 and 5 written.
        {.what = "244 E3 Line(1+1)", .card_popup = sdh_popup_of(e3), .card = e3, .menu_item = 2,
         .look = tpsg_look, .clicks = {r(4, 4)}, .caption = "TPSG Mode - Trib5",
         .shown = "1 0 1 0 \"working\" \"start-sync\"",
         .requests = e3_tpsg + e3_tpsg + Requests{"SET 6.1.4.1.4.5 4"}},
        {.what = "244 E3 Revertible", .card_popup = sdh_popup_of(e3), .card = e3, .menu_item = 2,
         .look = tpsg_look, .clicks = {r(5, 2)}, .caption = "TPSG Mode - Trib5",
         .shown = "0 1 1 0 \"working\" \"start-sync\"",
         .requests = e3_tpsg + e3_tpsg + Requests{"SET 6.1.4.1.5.5 2"}},
        {.what = "244 E3 unchanged", .card_popup = sdh_popup_of(e3), .card = e3, .menu_item = 2,
         .look = tpsg_look, .caption = "TPSG Mode - Trib5", .shown = "0 1 0 1 \"working\" \"start-sync\"",
         .requests = e3_tpsg + e3_tpsg},
        {.what = "244 T3 Revertible", .card_popup = sdh_popup_of(t3), .card = t3, .menu_item = 2,
         .look = tpsg_look, .clicks = {r(5, 2)}, .caption = "TPSG Mode - Trib1",
         .shown = "1 0 1 0 \"working\" \"sync-ok\"",
         .requests = t3_tpsg + t3_tpsg + Requests{"SET 7.1.4.1.5.1 2"}},
        {.what = "244 FOM7 Revertible", .card_popup = sdh_popup_of(fom7), .card = fom7, .menu_item = 1,
         .look = tpsg_look, .clicks = {r(5, 2)}, .caption = "TPSG Mode - Trib7",
         .shown = "0! 1 1 0 \"working\" \"unsync\"",
         .requests = fom7_tpsg + fom7_tpsg + Requests{"SET 8.1.3.1.5.7 2"}},
        // TPSG Protection Switch (245): the side read on opening and again
        // on OK, written only when it differs.
        {.what = "245 E3 Right", .port_popup = e3_port, .entry = e3_1, .menu_item = 3, .look = side,
         .clicks = {r(3, 2)}, .caption = "TPSG Protection Switch - T", .shown = "1 0",
         .requests = {"GET 6.1.6.1.3.5.1", "GET 6.1.6.1.3.5.1", "SET 6.1.6.1.3.5.1 2"}},
        {.what = "245 E3 unchanged", .port_popup = e3_port, .entry = e3_1, .menu_item = 3, .look = side,
         .caption = "TPSG Protection Switch - T", .shown = "0 1",
         .requests = {"GET 6.1.6.1.3.5.1", "GET 6.1.6.1.3.5.1"}},
        {.what = "245 T3 Right", .port_popup = t3_port, .entry = t3_1, .menu_item = 3, .look = side,
         .clicks = {r(3, 2)}, .caption = "TPSG Protection Switch - T", .shown = "1 0",
         .requests = {"GET 7.1.6.1.3.1.1", "GET 7.1.6.1.3.1.1", "SET 7.1.6.1.3.1.1 2"}},
        {.what = "245 FOM7 Right", .port_popup = fom7_port, .entry = fom7_1, .menu_item = 2, .look = side,
         .clicks = {r(3, 2)}, .caption = "TPSG Protection Switch - T", .shown = "1 0",
         .requests = {"GET 8.1.4.1.3.7.1", "GET 8.1.4.1.3.7.1", "SET 8.1.4.1.3.7.1 2"}},
        {.what = "245 FOM7 unchanged", .port_popup = fom7_port, .entry = fom7_1, .menu_item = 2, .look = side,
         .caption = "TPSG Protection Switch - T", .shown = "0 1",
         .requests = {"GET 8.1.4.1.3.7.1", "GET 8.1.4.1.3.7.1"}},
        // T3 Line Interface Type (242): the coding is shown, never written;
        // the range is the card type's ports 1..3.
        {.what = "242 C-bit Parity", .port_popup = t3_port, .entry = t3_1, .menu_item = 1, .look = t3_line,
         .clicks = {r(4, 2)}, .caption = "T3 Line Interface Type - T", .shown = "1! 1 0 1 0 \"01\" \"01\"",
         .requests = t3_line_of[1] + t3_line_of[1] + Requests{"SET 7.1.1.1.4.1.1 2"}},
        {.what = "242 225~450ft on ports 1-3", .port_popup = t3_port, .entry = t3_1, .menu_item = 1,
         .look = t3_line, .clicks = {r(5, 2)}, .text_ctrl = IDC_SDH_THROUGH, .text = "03",
         .caption = "T3 Line Interface Type - T", .shown = "1! 0 1 1 0 \"01\" \"01\"",
         .requests = t3_line_of[1] + t3_line_of[1] + Requests{"SET 7.1.1.1.5.1.1 2"} +
                     t3_line_of[2] + Requests{"SET 7.1.1.1.4.1.2 2", "SET 7.1.1.1.5.1.2 2"} +
                     t3_line_of[3] + Requests{"SET 7.1.1.1.4.1.3 2", "SET 7.1.1.1.5.1.3 2"}},
        {.what = "242 ports 1-4 refused", .port_popup = t3_port, .entry = t3_1, .menu_item = 1, .look = t3_line,
         .clicks = {r(4, 1)}, .text_ctrl = IDC_SDH_THROUGH, .text = "04", .caption = "T3 Line Interface Type - T",
         .shown = "1! 0 1 0 1 \"01\" \"01\"", .requests = t3_line_of[1],
         .messages = {"Invalid port range.  Limit is 1 - 3."}, .result = 0},
    };
    // Each case clears the request log, sets its faults before the popup opens and removes them
    // afterwards, so a fault does not reach the next case. A failed case doesn't stop the loop,
    // but a write it missed can make later cases fail too. The refused range expects a message, so
    // the driver presses OK itself, reads the box and then cancels the dialog that stayed open,
    // which gives result 0 and no requests beyond the opening reads.
    for (const DialogCase &c : cases)
        check_dialog_case(c);

    // Comes after the last case, as the cases hold cards and entries that were found through
    // current_box.
    close_sdh_device();
    return wine_check_finish();
}
