// The map view with both kinds of endpoints against a simulated O9500R
// (scripts/with_sim.sh serves o9500r): open the device, build every card
// (the SDH cards, the pseudo cards of the mapper and the low-speed I/O
// cards), expand cards in the two lists with real mouse messages, map a run
// of DS0 timeslots between an I/O card and the mapper's DS0 view and a run of TU12
// paths between a controller and the DS1 view with "<-Map->", and check the
// simulator's request log (the exact command groups), what the lists read
// back and the lines the graph draws. Screenshots go to the test's folder.
#include <windows.h>

#include <string>
#include <vector>

#include "core/box.h"
#include "core/card.h"
#include "shell/wine_tests/map_view_drive_win.h"
#include "tests/wine_support/sim_drive.h"
#include "tests/wine_support/wine_check.h"

namespace {
const char P[] = "1.3.6.1.4.1.823.9500";

HsEntry *port_node(Card *c, int port)
{
    for (HsEntry *p = c ? c->entries : nullptr; p; p = p->next)
        if (p->port == port)
            return p;
    return nullptr;
}

HsEntry *timeslot(HsEntry *port, int ts)
{
    for (HsEntry *e = port ? port->child : nullptr; e; e = e->next)
        if (e->channel == ts)
            return e;
    return nullptr;
}
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    SimRun run;
    HWND parent = start_sim_test(instance, &run, {"o9500_map_view_test_parent", "Tarvo map view (O9500R)", 722, 634, 0},
                                 "O9500R", register_map_view_classes, "classes registered");
    if (!parent)
        return wine_check_finish();
    const char *log = run.log;
    // Any message box a read or a map puts up is closed and counted.
    start_closing_messages();
    wine_check_int("every builder succeeds", scan_and_build(current_box).failed, 0);

    MapViewLists v;
    if (open_map_view_lists(parent, &v))
        return wine_check_finish();
    HWND view = v.view, left_text = v.left_text, right_text = v.right_text;
    PathList *l = v.l, *r = v.r;

    Card *v35 = card_named("V.35-A"), *qe1 = card_named("DS0_View"), *xcu = card_named("XCU"),
         *ds1 = card_named("DS1_View");
    if (!wine_check(v35 && qe1 && xcu && ds1, "the V.35-A, DS0_View, XCU and DS1_View cards"))
        return wine_check_finish();

    // --- DS0: V.35-A Port-02 ts01..ts03 (left) with DS0_View Port-01 ts07..ts09 (right).
    press(left_text, l, v35->row[0]);
    press(left_text, l, port_node(v35, 2)->row[0]);
    press(right_text, r, qe1->row[1]);
    press(right_text, r, port_node(qe1, 1)->row[1]);
    HsEntry *a1 = timeslot(port_node(v35, 2), 1), *b7 = timeslot(port_node(qe1, 1), 7);
    if (!wine_check(a1 && b7 && a1->row[0] > 0 && b7->row[1] > 0, "the timeslots are listed"))
        return wine_check_finish();
    drag(left_text, l, a1->row[0], a1->row[0] + 2);
    drag(right_text, r, b7->row[1], b7->row[1] + 2);
    wine_check_int("left counter (DS0)", l->selected_count, 3);
    wine_check_int("right counter (DS0)", r->selected_count, 3);
    wine_check(IsWindowEnabled(GetDlgItem(view, IDC_MAP_BOTH)), "<-Map-> enabled for two free DS0 runs");
    truncate_log(log);
    click_button(view, IDC_MAP_BOTH);
    std::vector<std::string> sets = log_sets(log, P);
    std::vector<std::string> expected = {"1.102.13.1.0=1", "1.102.13.2.0=13", "1.102.13.3.0=2", "1.102.13.4.0=1",
                                         "1.102.13.5.0=3", "1.102.13.6.0=1",  "1.102.13.7.0=23", "1.102.13.8.0=1",
                                         "1.102.13.9.0=7", "1.102.13.10.0=3"};
    wine_check(sets == expected, "the DS0 map is one command group with unit bytes: %s", joined(sets).c_str());
    wine_check(a1->xc_read && a1->peer[EP_SLOT] == 23 && a1->peer[EP_PORT] == 1 && a1->peer[EP_CHANNEL] == 7,
               "the repaint read the DS0 cross-connect back (peer %d.%d.%d)", a1->peer[0], a1->peer[1], a1->peer[5]);
    HsEntry *b9 = timeslot(port_node(qe1, 1), 9);
    wine_check(b9 && b9->xc_read && b9->peer[EP_SLOT] == 13 && b9->peer[EP_CHANNEL] == 3, "and the DS0 view's end");
    LineCount ds0_lines = {0, 0, a1->row[0] - l->top_row};
    int tops[VIEW_LISTS] = {l->top_row, r->top_row, 1};
    walk_primary_graph(current_box->cards, tops, 1, 0, count_line, &ds0_lines);
    wine_check(ds0_lines.from_row_of >= 1, "the graph draws the DS0 line from ts01 (%d lines)", ds0_lines.lines);
    wine_screenshot("o9500_map_view_ds0");

    // Collapse both cards so that the path runs are on the visible page.
    press(left_text, l, v35->row[0]);
    press(right_text, r, qe1->row[1]);

    // --- Paths: XCU1 Port-01 AUG1-01 AU-3 1 TU12 1..2 (left) with DS1_View ports 1..2 (right).
    press(left_text, l, xcu->row[0]);
    HsEntry *xport = xcu->entries;
    press(left_text, l, xport->row[0]);
    HsEntry *aug = xport->child;
    press(left_text, l, aug->row[0]);
    HsEntry *au = aug->child;
    press(left_text, l, au->row[0]);
    press(right_text, r, ds1->row[1]);
    HsEntry *tu1 = au->child, *d1 = ds1->entries;
    if (!wine_check(tu1 && d1 && tu1->row[0] > 0 && d1->row[1] > 0 && tu1->type == d1->type,
                    "a TU12 of the controller and the DS1 view's ports are listed (types %d, %d)",
                    tu1 ? tu1->type : -1, d1 ? d1->type : -1))
        return wine_check_finish();
    drag(left_text, l, tu1->row[0], tu1->row[0] + 1);
    drag(right_text, r, d1->row[1], d1->row[1] + 1);
    wine_check_int("left counter (paths)", l->selected_count, 2);
    wine_check_int("right counter (paths)", r->selected_count, 2);
    truncate_log(log);
    click_button(view, IDC_MAP_BOTH);
    sets = log_sets(log, P);
    // The DS1 view's leaf as the source (slot byte 11, the bytes below it
    // 100), the controller's TU12 as the destination, two-way, count 2.
    const long values[17] = {5, 1, 11, 1, 100, 100, 100, 100, 1, 1, 100, 1, 1, 1, 2, 2, 2};
    expected.clear();
    for (int k = 0; k < 17; k++)
        expected.push_back("1.9.1." + std::to_string(k + 1) + ".0=" + std::to_string(values[k]));
    wine_check(sets == expected, "the path map is one command group: %s", joined(sets).c_str());
    HsEntry *tu2 = tu1->next, *d2 = d1->next;
    wine_check(tu1->xc_read && tu1->peer[EP_SLOT] == 11 && tu1->peer[EP_PORT] == 1,
               "the TU12 reads its DS1 view peer back (peer %d.%d)", tu1->peer[0], tu1->peer[1]);
    wine_check(tu2 && tu2->xc_read && tu2->peer[EP_PORT] == 2, "and the second TU12");
    wine_check(d2 && d2->xc_read && d2->peer[EP_SLOT] == 1 && d2->peer[EP_CHANNEL] == 2,
               "the DS1 view's port 2 reads the controller back (peer %d ch %d)", d2 ? d2->peer[0] : -1,
               d2 ? d2->peer[5] : -1);
    LineCount path_lines = {0, 0, tu1->row[0] - l->top_row};
    int path_tops[VIEW_LISTS] = {l->top_row, r->top_row, 1};
    walk_primary_graph(current_box->cards, path_tops, 1, 0, count_line, &path_lines);
    wine_check(path_lines.from_row_of >= 1, "the graph draws the path line from the TU12 (%d lines)",
               path_lines.lines);
    wine_check(map_modified == 1, "the map is marked modified");
    wine_screenshot("o9500_map_view_paths");

    wine_check_int("no message came up", stop_closing_messages(), 0);
    destroy_map_view();
    close_sim_box(parent);
    return wine_check_finish();
}
