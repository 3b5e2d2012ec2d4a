// The transfer status window (class file_transfer_win): polls the device
// every 2 s through DeviceOps slot 11, shows its status and percentage, a
// note when the percentage stands still, and on the last press of its
// button posts the command's completion message to the main window.
#include <winsock2.h>
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "core/box.h"
#include "core/card.h"
#include "core/models.h"
#include "core/ui.h"
#include "transfer/tftp_server_win.h"
#include "transfer/transfer_commands_win.h"
#include "transfer/transfer_logic.h"

namespace {

// Runs a popup whose state, a heap-allocated FileTransferWin, lives exactly as long as its window.
// open_transfer_status allocates it, WM_CREATE attaches it and posts the first MSG_XFER_POLL, and
// poll then either arms a timer for the next round or ends the cycle. Button presses arrive in
// WM_COMMAND, where the transfer logic decides between staying open and closing. WM_DESTROY
// enables the owner again and frees the state. register_transfer_classes must run first, since the
// window is created by class name.
const wchar_t CLASS_NAME[] = L"file_transfer_win";
enum { MSG_XFER_POLL = WM_USER + 2, POLL_TIMER = 1001, BUTTON_ID = 1025 };

struct FileTransferWin {
    UINT_PTR timer_id;
    TransferStatus status;
    const char *status_text;
    HWND cancel_button;
    int done_message;
    Card *card;
    HWND notify_window;
    HWND owner;
    int keep_open;
    // The device polled; it stays open while the window lives, as the
    // window keeps its owner disabled.
    Box *box;
};

// Gives the card's 1-based place in the box's list, so the third card is 3; 0 stands for no box,
// no card or one not in the list. The pointer is only compared, not followed.
int card_token(Box *box, Card *card)
{
    int i = 1;
    for (Card *c = box ? box->cards : nullptr; c; c = c->next, i++)
        if (c == card)
            return i;
    return 0;
}

void blank(HDC dc, int left, int top, int right, int bottom)
{
    RECT r = {left, top, right, bottom};
    FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
}

// Draws for both WM_PAINT and repaint. The latter does not erase the background, so each part must
// cover its own old pixels, by padding the text or by blanking its rows. Rows are multiples of the
// text height: status at 1, note at 3, cancel notice at 5 and 6.
void paint_transfer_status(HWND window, FileTransferWin *w, HDC dc)
{
    if (!w->status_text)
        return;
    SIZE size;
    GetTextExtentPoint32A(dc, "Ay", 2, &size);
    int h = size.cy;
    char line[200];
    // Padding to 80 characters lets a short status overwrite a longer one. It may run past x =
    // 380, so the percentage has to be drawn after it.
    int n = snprintf(line, sizeof line, "%-80s", w->status_text);
    // snprintf returns the full length even when it cuts the text, so the count is limited to the
    // 199 characters stored.
    TextOutA(dc, 10, h, line, n < (int)sizeof line ? n : (int)sizeof line - 1);
    n = snprintf(line, sizeof line, "%3d%%  ", w->status.percent);
    TextOutA(dc, 380, h, line, n);
    transfer_status_note(&w->status, line, sizeof line);
    if (line[0])
        TextOutA(dc, 30, 3 * h, line, (int)strlen(line));
    else
        blank(dc, 10, 3 * h, 430, 4 * h + 1);
    if (w->status.state == TRANSFER_RUNNING && w->status.cancel_pressed) {
        const char *a = "This operation cannot be stopped.  Press cancel again to close";
        const char *b = "the status window without waiting for the operation to complete.";
        TextOutA(dc, 10, 5 * h, a, (int)strlen(a));
        TextOutA(dc, 10, 6 * h, b, (int)strlen(b));
    } else {
        blank(dc, 10, 5 * h, 430, 7 * h + 1);
    }
}

void repaint(HWND window, FileTransferWin *w)
{
    HDC dc = GetDC(window);
    paint_transfer_status(window, w, dc);
    ReleaseDC(window, dc);
}

void poll(HWND window, FileTransferWin *w)
{
    Box *box = w->box;
    const DeviceOps *ops = box && box->model ? box->model->ops : nullptr;
    // Starts from the stored values, so a family without the poll slot hands the old state and
    // percentage back unchanged.
    int state = w->status.state, percent = w->status.percent;
    const char *text = "";
    int answered = 1;
    if (ops && ops->poll_file_transfer) {
        text = ops->poll_file_transfer(box, &state, &percent);
        // A null text from the device means no answer this time; transfer_status_polled decides
        // whether to go on.
        answered = text != nullptr;
    } else if (!box) {
        answered = 0;
    }
    int running = transfer_status_polled(&w->status, answered, state, percent);
    // While the transfer runs, an unanswered poll keeps the last text on screen.
    if (answered || !running)
        w->status_text = text;
    repaint(window, w);
    if (running) {
        if (!w->timer_id) {
            w->timer_id = SetTimer(window, POLL_TIMER, 2000, nullptr);
            if (!w->timer_id)
                show_error("FileTransferWin SetTimer error");
        }
        return;
    }
    repaint(window, w);
    // The posted click takes the same path as a real one. With keep_open set, as
    // open_transfer_status does, the window waits for the user under a "Done" button.
    if (w->status.state == TRANSFER_DONE && !w->keep_open)
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(BUTTON_ID, BN_CLICKED), 0);
    else
        SetWindowTextW(w->cancel_button, L"Done");
}

LRESULT CALLBACK file_transfer_win_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    FileTransferWin *w = (FileTransferWin *)GetWindowLongPtrW(window, GWLP_USERDATA);
    switch (message) {
    case WM_CREATE: {
        // Messages sent before WM_CREATE find no state yet, which is why the other cases test w.
        w = (FileTransferWin *)((CREATESTRUCTW *)lparam)->lpCreateParams;
        SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)w);
        RECT own, area;
        GetWindowRect(window, &own);
        if (w->owner)
            GetWindowRect(w->owner, &area);
        else
            SetRect(&area, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        // Centres on the owner, or on the screen without one: for an owner from 100 to 1100 and a
        // width of 450, x is 100 + 550 / 2 = 375. Negative positions become 0.
        int x = area.left + ((area.right - area.left) - (own.right - own.left)) / 2;
        int y = area.top + ((area.bottom - area.top) - (own.bottom - own.top)) / 2;
        SetWindowPos(window, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        if (w->owner)
            EnableWindow(w->owner, FALSE);
        w->timer_id = 0;
        w->status_text = "Waiting for response...";
        w->cancel_button = CreateWindowExW(0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_CENTER |
                                                                        BS_VCENTER,
                                           182, 125, 80, 22, window, (HMENU)(INT_PTR)BUTTON_ID, nullptr, nullptr);
        // Posted rather than called, so that open_transfer_status can show and paint the window
        // before the first device access.
        PostMessageW(window, MSG_XFER_POLL, 0, 0);
        return 0;
    }
    case MSG_XFER_POLL:
        if (w)
            poll(window, w);
        return 0;
    case WM_TIMER:
        // Each timer fires once. Stopping it here means the next 2 seconds start only after a poll
        // has finished, so slow answers do not pile up.
        if (w && wparam == w->timer_id && w->timer_id) {
            PostMessageW(window, MSG_XFER_POLL, 0, 0);
            KillTimer(window, w->timer_id);
            w->timer_id = 0;
        }
        return 0;
    case WM_COMMAND:
        if (w && LOWORD(wparam) == BUTTON_ID) {
            if (transfer_status_button(&w->status)) {
                // Must come before DestroyWindow, whose WM_DESTROY frees w.
                PostMessageW(w->notify_window, w->done_message, (WPARAM)w->status.state,
                             (LPARAM)card_token(w->box, w->card));
                DestroyWindow(window);
            } else {
                // The press may have changed the status, so the cancel notice has to be drawn now
                // rather than at the next poll.
                repaint(window, w);
            }
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (w)
            paint_transfer_status(window, w, dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_DESTROY:
        if (w) {
            // Enabled while the popup still exists, so that Windows can activate the owner when
            // the popup goes away.
            if (w->owner)
                EnableWindow(w->owner, TRUE);
            if (w->timer_id)
                KillTimer(window, w->timer_id);
            delete w;
            // Later messages to the dying window then find null instead of the freed state.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int open_transfer_status(HWND owner, Box *box, int done_message, Card *card, HWND notify, const char *caption,
                         int note_after_seconds, int note_minutes)
{
    FileTransferWin *w = new FileTransferWin();
    transfer_status_init(&w->status, note_after_seconds, note_minutes);
    w->box = box;
    w->done_message = done_message;
    w->card = card;
    w->notify_window = notify;
    w->owner = owner;
    w->keep_open = 1;
    wchar_t title[200];
    // The call fails when the caption and its NUL need more than 200 characters; the title is then
    // left empty.
    if (!MultiByteToWideChar(CP_UTF8, 0, caption, -1, title, 200))
        title[0] = 0;
    HWND window = CreateWindowExW(0, CLASS_NAME, title, WS_POPUP | WS_CAPTION, 0, 0, 450, 190, owner, nullptr,
                                  GetModuleHandleW(nullptr), w);
    if (!window) {
        delete w;
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return 0;
}

void register_transfer_classes(HINSTANCE instance)
{
    WNDCLASSW c = {};
    c.lpfnWndProc = file_transfer_win_proc;
    c.hInstance = instance;
    c.hCursor = LoadCursor(nullptr, IDC_ARROW);
    c.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    c.lpszClassName = CLASS_NAME;
    RegisterClassW(&c);
    register_tftp_class(instance);
}
