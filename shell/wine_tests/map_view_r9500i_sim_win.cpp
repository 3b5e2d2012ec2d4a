// The map view against a simulated R9500I-VOD whose path commands answer
// "processing" twice: every tree built, a TU12 of the E1 card and a TU12 of
// the STM-1 card selected with the mouse, <-Map-> sending the one path
// command group on P.1.5.1.1 and waiting through the 99s, the repaint
// reading both ends back, then UnMap on P.1.5.1.2.
#include <windows.h>

#include <string>
#include <vector>

#include "core/box.h"
#include "core/card.h"
#include "shell/wine_tests/map_view_drive_win.h"
#include "tests/wine_support/sim_drive.h"
#include "tests/wine_support/wine_check.h"

namespace {
const char P[] = "1.3.6.1.4.1.3399.9505";

HsEntry *first_leaf_of_type(HsEntry *e, int type)
{
    for (; e; e = e->next) {
        if (e->child) {
            if (HsEntry *f = first_leaf_of_type(e->child, type))
                return f;
        } else if (e->is_path && e->type == type) {
            return e;
        }
    }
    return nullptr;
}

// Opens the card row and every node above leaf in list k, top down.
void open_to(HWND text, PathList *list, int k, Card *card, HsEntry *leaf)
{
    press(text, list, card->row[k]);
    std::vector<HsEntry *> chain;
    for (HsEntry *n = leaf->parent; n; n = n->parent)
        chain.insert(chain.begin(), n);
    for (HsEntry *n : chain)
        press(text, list, n->row[k]);
}
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    SimRun run;
    HWND parent = start_sim_test(instance, &run, {"map_view_r9500i_parent", "Tarvo map view", 722, 634, 0},
                                 "R9500I-VOD", register_map_view_classes, "classes registered");
    if (!parent)
        return wine_check_finish();
    const char *log = run.log;
    // A message box during the open would block the run: close it and count it.
    start_closing_messages();
    int built = scan_and_build(current_box).built;
    wine_check_int("no message during the open", stop_closing_messages(), 0);
    Card *e1 = card_named("E1-NP"), *stm = card_named("STM1-NP");
    if (!wine_check(e1 && stm && built > 0, "the E1 and STM-1 cards are built (%d trees)", built))
        return wine_check_finish();
    HsEntry *a = first_leaf_of_type(e1->entries, 5), *b = first_leaf_of_type(stm->entries, 5);
    if (!wine_check(a && b, "a TU12 on each card"))
        return wine_check_finish();

    MapViewLists v;
    if (open_map_view_lists(parent, &v))
        return wine_check_finish();
    HWND view = v.view, left_text = v.left_text, right_text = v.right_text;
    PathList *l = v.l, *r = v.r;
    open_to(left_text, l, 0, e1, a);
    open_to(right_text, r, 1, stm, b);
    press(left_text, l, a->row[0]);
    press(right_text, r, b->row[1]);
    wine_check(a->xc_read && b->xc_read, "painting read both TU12s");
    wine_check(IsWindowEnabled(GetDlgItem(view, IDC_MAP_BOTH)), "<-Map-> enabled for two free TU12s");
    wine_screenshot("map_view_r9500i_before");

    truncate_log(log);
    click_button(view, IDC_MAP_BOTH);
    std::vector<std::string> sets = log_sets(log, P);
    wine_check(sets.size() == 17 && sets[0].rfind("1.5.1.1.1.0=5", 0) == 0 && sets[16] == "1.5.1.1.17.0=2",
               "Map sends the path set group: %s", joined(sets).c_str());
    wine_check(a->xc_read && a->peer[EP_SLOT] == b->slot && b->xc_read && b->peer[EP_SLOT] == a->slot,
               "after the processing answers the repaint read both ends mapped (%d, %d)", a->peer[EP_SLOT],
               b->peer[EP_SLOT]);
    wine_screenshot("map_view_r9500i_after_map");

    truncate_log(log);
    click_button(view, IDC_UNMAP_LEFT);
    sets = log_sets(log, P);
    wine_check(!sets.empty() && sets[0].rfind("1.5.1.2.", 0) == 0, "UnMap sends the path clear group: %s",
               joined(sets).c_str());
    wine_check(a->xc_read && a->peer[EP_SLOT] == 100, "the E1 end reads unmapped again (%d)", a->peer[EP_SLOT]);

    destroy_map_view();
    close_sim_box(parent);
    return wine_check_finish();
}
