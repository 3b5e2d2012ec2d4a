// The map view of an O9550R end to end against tarvo-sim (scripts/with_sim.sh
// serves o9550r): open the device, build its cards, create the map view,
// expand the V.35-A card and the mapper's DS0 view, drag-select three
// timeslots in each list with real mouse messages and press "<-Map->": the
// family maps a two-way DS0 run with one command (direction column 1), the
// lists read the new cross-connect back, and "UnMap" clears it again.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/box.h"
#include "core/card.h"
#include "shell/wine_tests/map_view_drive_win.h"
#include "tests/wine_support/sim_drive.h"
#include "tests/wine_support/wine_check.h"

namespace {
const char P[] = "1.3.6.1.4.1.4249.1.2.9550";

// The first node below parent (null: the card's top level) labelled text.
HsEntry *labelled(Card *c, HsEntry *parent, const char *text)
{
    for (HsEntry *e = parent ? parent->child : c ? c->entries : nullptr; e; e = e->next)
        if (strcmp(e->label, text) == 0)
            return e;
    return nullptr;
}
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    SimRun run;
    HWND parent = start_sim_test(instance, &run, {"map_view_test_parent", "Tarvo O9550R map view", 722, 634, 0},
                                 "O9550R", register_map_view_classes, "classes registered");
    if (!parent)
        return wine_check_finish();
    const char *log = run.log;
    // A message box would block the test: any is closed and counted (the
    // profile opens without one).
    start_closing_messages();
    scan_and_build(current_box, true);
    wine_check_int("no message while opening", stop_closing_messages(), 0);
    wine_check_int("1:N multicast", current_box->multicast_1n, 1);

    MapViewLists v;
    if (open_map_view_lists(parent, &v))
        return wine_check_finish();
    HWND view = v.view, left_text = v.left_text, right_text = v.right_text;
    PathList *l = v.l, *r = v.r;

    // Left: V.35-A (slot A) Port-01; right: DS0_View VS-01 Port-01.
    Card *v35 = card_at(5), *ds0 = card_at(4);
    if (!wine_check(v35 && ds0 && v35->type == 25 && ds0->type == 250, "the V.35-A and the DS0 view"))
        return wine_check_finish();
    press(left_text, l, v35->row[0]);
    HsEntry *lp = labelled(v35, nullptr, "Port-01");
    if (!wine_check(lp != nullptr, "V.35-A Port-01"))
        return wine_check_finish();
    press(left_text, l, lp->row[0]);
    press(right_text, r, ds0->row[1]);
    HsEntry *vs = labelled(ds0, nullptr, "VS-01");
    if (!wine_check(vs != nullptr, "VS-01"))
        return wine_check_finish();
    press(right_text, r, vs->row[1]);
    HsEntry *rp = labelled(ds0, vs, "Port-01");
    if (!wine_check(rp != nullptr, "VS-01 Port-01"))
        return wine_check_finish();
    press(right_text, r, rp->row[1]);
    HsEntry *a1 = labelled(v35, lp, "ts01"), *b1 = labelled(ds0, rp, "ts01");
    if (!wine_check(a1 && b1, "the timeslots"))
        return wine_check_finish();
    drag(left_text, l, a1->row[0], a1->row[0] + 2);
    drag(right_text, r, b1->row[1], b1->row[1] + 2);
    wine_check_int("left counter", l->selected_count, 3);
    wine_check_int("right counter", r->selected_count, 3);
    wine_check(IsWindowEnabled(GetDlgItem(view, IDC_MAP_BOTH)), "<-Map-> enabled for two free runs of 3");
    wine_screenshot("o9550_map_view_before");

    truncate_log(log);
    click_button(view, IDC_MAP_BOTH);
    std::vector<std::string> sets = log_sets(log, P);
    std::string got;
    int commands = 0, two_way = 0;
    for (const std::string &s : sets) {
        got += s + " ";
        commands += s == "1.5.2.2.11.0=3";
        two_way += s == "1.5.2.2.2.0=1";
    }
    wine_check(sets.size() == 11 && commands == 1 && two_way == 1, "<-Map-> sends one two-way command: %s",
               got.c_str());
    wine_check(a1->xc_read && a1->peer[EP_SLOT] == 18 && a1->peer[EP_PORT] == 1 && a1->peer[EP_CHANNEL] == 1,
               "the repaint read the new cross-connect back (peer %d.%d.%d)", a1->peer[0], a1->peer[1], a1->peer[5]);
    HsEntry *b3 = labelled(ds0, rp, "ts03");
    wine_check(b3 && b3->xc_read && b3->peer[EP_SLOT] == 1 && b3->peer[EP_CHANNEL] == 3, "and the far end's");
    wine_check(map_modified == 1, "the map is marked modified");
    wine_screenshot("o9550_map_view_after_map");

    truncate_log(log);
    click_button(view, IDC_UNMAP_LEFT);
    sets = log_sets(log, P);
    wine_check(!sets.empty() && sets.back() == "1.5.2.2.11.0=1", "UnMap sends the unmap command: %s",
               joined(sets).c_str());
    wine_check(a1->xc_read && a1->peer[EP_SLOT] == EP_DS0_NONE, "ts01 reads unmapped again (peer %d)", a1->peer[0]);
    wine_check(b3 && b3->xc_read && b3->peer[EP_SLOT] == EP_DS0_NONE, "and so does the far end");
    wine_screenshot("o9550_map_view_after_unmap");

    destroy_map_view();
    close_sim_box(parent);
    return wine_check_finish();
}
