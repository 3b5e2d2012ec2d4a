// Benchmark (wine): the map view of the AM3440 profile with the most cards,
// every card expanded in both lists. Measured in the same run:
//  - the first full paint's requests (the lazy reads of the visible rows,
//    counted in the simulator's request log) against the visible endpoint
//    rows, and a second paint that must make no request at all;
//  - one full repaint with everything read, against a baseline of filling
//    the same row rectangles with GDI. Goal: within 2x the baseline.
// Run: bash scripts/with_sim.sh build/sim/tarvo-sim am3440-cards \
//        bash scripts/wine_test.sh build/map_view_paint_bench.exe.so
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "core/box.h"
#include "core/card.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "core/snmp_access.h"
#include "core/ui.h"
#include "shell/device_config.h"
#include "shell/map_view.h"
#include "shell/map_view_win.h"
#include "shell/path_list.h"
#include "shell/shell_state.h"
#include "tests/wine_support/wine_check.h"

namespace {
// Requests (PDUs) in the simulator's log so far.
long logged_requests()
{
    const char *path = getenv("TARVO_SIM_LOG");
    std::ifstream in(path ? path : "");
    std::set<std::string> pdus;
    std::string line;
    while (std::getline(in, line))
        pdus.insert(line.substr(0, line.find(' ')));
    return (long)pdus.size();
}

// The baseline window: its paint fills the row rectangles of one list page.
int baseline_rows = 35, baseline_row_height = 15;
LRESULT CALLBACK baseline_proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT client;
        GetClientRect(w, &client);
        static HBRUSH brushes[2] = {CreateSolidBrush(RGB(240, 240, 240)), CreateSolidBrush(RGB(255, 255, 255))};
        for (int r = 0; r < baseline_rows; r++) {
            RECT row = {0, r * baseline_row_height, client.right, (r + 1) * baseline_row_height};
            FillRect(dc, &row, brushes[r & 1]);
        }
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

LRESULT CALLBACK parent_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

void CALLBACK close_messages(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = FindWindowA("#32770", nullptr);
    if (box && GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId())
        PostMessageA(box, WM_COMMAND, IDOK, 0);
}

void repaint(HWND view) { RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW); }

double seconds(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f) { return (double)(b.QuadPart - a.QuadPart) / (double)f.QuadPart; }

int visible_endpoints(const PathList *list)
{
    // Rows top_row .. top_row + page - 1 that are endpoints (path or DS0 leaves).
    int n = 0;
    int row = 0;
    for (Card *c = list->cards; c; c = c->next) {
        row++;
        for (HsEntry *top = c->entries; top; top = top->next) {
            row++;
            bool leaf = top->child == nullptr;
            if (leaf && row >= list->top_row && row < list->top_row + list->page_rows)
                n++;
            for (HsEntry *e = top->child; e; e = e->next) {
                row++;
                if (row >= list->top_row && row < list->top_row + list->page_rows)
                    n++;
            }
        }
    }
    return n;
}
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    const char *lcf = getenv("TARVO_SIM_LCF");
    if (!wine_check(lcf && getenv("TARVO_SIM_LOG"), "run by with_sim.sh"))
        return wine_check_finish();
    tarvo_snmp_startup();
    wine_check_int("view classes", register_map_view_classes(instance), 0);
    WNDCLASSA c = {};
    c.lpfnWndProc = parent_proc;
    c.hInstance = instance;
    c.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    c.lpszClassName = "paint_bench_parent";
    RegisterClassA(&c);
    HWND parent = CreateWindowExA(0, c.lpszClassName, "Tarvo", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 722, 634,
                                  nullptr, nullptr, instance, nullptr);
    main_window = parent;

    std::string path = std::string("Z:") + lcf;
    for (char &ch : path)
        if (ch == '/')
            ch = '\\';
    snprintf(device_file_path, sizeof device_file_path, "%s", path.c_str());
    if (!wine_check(read_device_config(parent, &device_config) == 0, "device file read"))
        return wine_check_finish();
    UINT_PTR closer = SetTimer(nullptr, 0, 200, close_messages);
    current_box = AM_New_Box(parent, &device_config);
    if (!wine_check(current_box != nullptr, "device opened"))
        return wine_check_finish();
    const DeviceOps *ops = current_box->model->ops;
    ops->get_controllers(current_box);
    ops->rescan_cards(current_box);
    for (Card *k = current_box->cards; k; k = k->next)
        if (k->card_type && k->card_type->builder)
            k->card_type->builder(current_box, k);
    KillTimer(nullptr, closer);

    wine_check_int("create_map_view", create_map_view(parent), 0);
    HWND view = (HWND)map_view_window;
    MapView *mv = (MapView *)GetWindowLongPtrA(view, GWLP_USERDATA);
    // The view painted once when it was made, reading what its collapsed
    // lists showed; what expanding everything shows is read by the paints
    // that follow.
    repaint(view);
    long before = logged_requests();
    PathList *lists[2] = {nullptr, nullptr};
    for (int i = 0; i < 2 && mv; i++) {
        HWND list = (HWND)mv->lists[i];
        lists[i] = (PathList *)GetWindowLongPtrA(list, GWLP_USERDATA);
        SendMessageA(list, WM_COMMAND, MAKEWPARAM(IDC_PATH_EXPAND, BN_CLICKED), 0);
    }
    if (!wine_check(lists[0] && lists[1], "both lists"))
        return wine_check_finish();

    repaint(view);
    long first = logged_requests() - before;
    int visible = visible_endpoints(lists[0]) + visible_endpoints(lists[1]);
    before = logged_requests();
    repaint(view);
    long second = logged_requests() - before;
    printf("expand all, first full paint: %ld requests for %d visible endpoint rows (their peers read with them)\n", first,
           visible);
    printf("second paint:     %ld requests\n", second);
    wine_check(second == 0, "a repaint with everything read makes no request");

    // What the view draws itself: the two list text windows and the graph
    // (the buttons, scroll bars and labels are the system's controls).
    HWND drawn[3] = {(HWND)lists[0]->text_window, (HWND)lists[1]->text_window, (HWND)mv->graph};
    LARGE_INTEGER f, t0, t1, t2;
    QueryPerformanceFrequency(&f);
    const int rounds = 50;
    QueryPerformanceCounter(&t0);
    for (int i = 0; i < rounds; i++) {
        for (HWND w : drawn)
            RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        GdiFlush();
    }
    LARGE_INTEGER t_paint_end;
    QueryPerformanceCounter(&t_paint_end);
    // Baseline: the same rectangles filled with GDI, in windows of the same
    // sizes repainted the same way: one per list page and one for the graph.
    WNDCLASSA bc = {};
    bc.lpfnWndProc = baseline_proc;
    bc.hInstance = instance;
    bc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    bc.lpszClassName = "paint_bench_baseline";
    RegisterClassA(&bc);
    baseline_rows = lists[0]->page_rows;
    baseline_row_height = lists[0]->row_height;
    HWND baseline[3];
    for (int i = 0; i < 3; i++) {
        RECT area;
        GetClientRect(drawn[i], &area);
        baseline[i] = CreateWindowExA(0, bc.lpszClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, area.right, area.bottom,
                                      parent, nullptr, instance, nullptr);
    }
    QueryPerformanceCounter(&t1);
    for (int i = 0; i < rounds; i++) {
        for (HWND w : baseline)
            RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        GdiFlush();
    }
    QueryPerformanceCounter(&t2);
    for (HWND w : baseline)
        DestroyWindow(w);
    for (HWND w : drawn) {
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        for (int i = 0; i < rounds; i++)
            RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        QueryPerformanceCounter(&b);
        char cls[32] = "";
        GetClassNameA(w, cls, sizeof cls);
        printf("  %-12s %.3f ms\n", cls, seconds(a, b, f) * 1e3 / rounds);
    }
    double paint = seconds(t0, t_paint_end, f) / rounds, fill = seconds(t1, t2, f) / rounds;
    printf("full repaint of the lists and the graph: %.3f ms\n", paint * 1e3);
    printf("GDI fill baseline:%.3f ms\n", fill * 1e3);
    printf("repaint / baseline: %.2f (goal <= 2)\n", paint / fill);

    destroy_map_view();
    free_box(current_box);
    current_box = nullptr;
    DestroyWindow(parent);
    return wine_check_finish();
}
