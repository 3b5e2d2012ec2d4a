// Driving the map view in a wine test with real mouse messages: the two
// lists of a new view, pressing and drag-selecting their rows, clicking the
// view's buttons and counting the lines the graph draws from a row.
#pragma once

#include <windows.h>

#include "shell/map_view.h"
#include "shell/map_view_win.h"
#include "shell/path_list.h"
#include "shell/shell_state.h"
#include "tests/wine_support/sim_drive.h"
#include "tests/wine_support/wine_check.h"

// A map view's two lists: each list window, the text window that takes the
// mouse (child 2104) and the list's record.
struct MapViewLists {
    HWND view;
    HWND left, right;
    HWND left_text, right_text;
    PathList *l, *r;
};

inline PathList *list_record(HWND list) { return (PathList *)GetWindowLongPtrA(list, GWLP_USERDATA); }

// Creates the map view in parent (checked) and finds its two lists; checks
// "two lists with their text windows" and returns 0 when both are there.
inline int open_map_view_lists(HWND parent, MapViewLists *v)
{
    wine_check_int("create_map_view", create_map_view(parent), 0);
    v->view = (HWND)map_view_window;
    v->left = GetDlgItem(v->view, IDC_LIST_LEFT);
    v->right = GetDlgItem(v->view, IDC_LIST_RIGHT);
    v->left_text = GetDlgItem(v->left, 2104);
    v->right_text = GetDlgItem(v->right, 2104);
    v->l = list_record(v->left);
    v->r = list_record(v->right);
    return wine_check(v->l && v->r && v->left_text && v->right_text, "two lists with their text windows") ? 0 : 1;
}

// The top-level node of a port on the card in a slot, or null.
inline HsEntry *port_node(int slot, int port)
{
    Card *c = card_in(slot);
    for (HsEntry *p = c ? c->entries : nullptr; p; p = p->next)
        if (p->port == port)
            return p;
    return nullptr;
}

// The mouse position of a row's middle in the list's text window.
inline LPARAM at_row(PathList *list, int row)
{
    int y = (row - list->top_row) * list->row_height + list->row_height / 2;
    return MAKELPARAM(20, y);
}

// A click on a row: opens or closes a node, selects a leaf.
inline void press(HWND text, PathList *list, int row)
{
    SendMessageA(text, WM_LBUTTONDOWN, MK_LBUTTON, at_row(list, row));
    SendMessageA(text, WM_LBUTTONUP, 0, at_row(list, row));
    pump_messages();
}

// A drag-selection from row from down to row to.
inline void drag(HWND text, PathList *list, int from, int to)
{
    SendMessageA(text, WM_LBUTTONDOWN, MK_LBUTTON, at_row(list, from));
    for (int r = from + 1; r <= to; r++)
        SendMessageA(text, WM_MOUSEMOVE, MK_LBUTTON, at_row(list, r));
    SendMessageA(text, WM_LBUTTONUP, 0, at_row(list, to));
    pump_messages();
}

// Clicks one of the view's buttons (IDC_MAP_BOTH, IDC_UNMAP_LEFT ...).
inline void click_button(HWND view, int id)
{
    SendMessageA(view, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(view, id));
    pump_messages();
}

// The lines the primary graph draws, and those whose left row is watched.
struct LineCount {
    int lines;
    int from_row_of;  // lines whose left row is the watched row
    int watched;
};
inline void count_line(const GraphLine *l, void *c)
{
    LineCount *n = (LineCount *)c;
    n->lines++;
    if (l->left_row == n->watched)
        n->from_row_of++;
}
