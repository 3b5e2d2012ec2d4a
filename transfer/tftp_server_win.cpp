// The built-in TFTP server's thread and window (see tftp_server_win.h). The
// window feeds datagrams and one-second ticks to the engine and paints its
// state; files are opened by wide UTF-8-converted paths, and only regular
// disk files are served, so a name that Windows maps to a device (CON, COM1)
// never opens one.
#include "transfer/tftp_server_win.h"

#include <stdio.h>
#include <string.h>

#include "core/ui.h"
#include "transfer/winsock_text.h"

TftpServerParams tftp_server_params;
uint16_t tftp_server_port;
HWND tftp_server_window;

namespace {

const wchar_t CLASS_NAME[] = L"tftp_transfer_win";

struct ServerWin {
    HWND window;
    SOCKET socket;
    TftpIo io;
    TftpSession session;
    ULONGLONG last_tick;    // when the engine's clock last moved on a second
};

HANDLE server_thread;
HANDLE server_ready;        // set once the window serves or failed
volatile LONG server_ok;    // 1 serving
// Why the set-up failed, shown by the thread that started the server.
const char *setup_failure;
int setup_error;
// The release silences the socket before it closes the window, so the
// notifications still queued cost no receive each: the serving socket
// (under the lock, so the release never touches one already closed) and
// the flag that makes a notification a no-op.
CRITICAL_SECTION socket_lock;
INIT_ONCE socket_lock_once = INIT_ONCE_STATIC_INIT;
SOCKET serving_socket = INVALID_SOCKET;
volatile LONG server_closing;

BOOL CALLBACK init_socket_lock(PINIT_ONCE, PVOID, PVOID *)
{
    InitializeCriticalSection(&socket_lock);
    return TRUE;
}

void set_serving_socket(SOCKET s)
{
    InitOnceExecuteOnce(&socket_lock_once, init_socket_lock, nullptr, nullptr);
    EnterCriticalSection(&socket_lock);
    serving_socket = s;
    LeaveCriticalSection(&socket_lock);
}

// No more notifications of the serving socket to window.
void set_serving_socket_silent(HWND window)
{
    InitOnceExecuteOnce(&socket_lock_once, init_socket_lock, nullptr, nullptr);
    EnterCriticalSection(&socket_lock);
    if (window && serving_socket != INVALID_SOCKET)
        WSAAsyncSelect(serving_socket, window, 0, 0);
    LeaveCriticalSection(&socket_lock);
}

struct WinFile {
    HANDLE handle;
    wchar_t temp[300];
};

int to_wide(const char *utf8, wchar_t *out, int capacity)
{
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, out, capacity) > 0 ? 0 : 1;
}

int w_send(void *c, const void *peer, uint32_t n, const uint8_t *data, size_t length)
{
    ServerWin *w = (ServerWin *)c;
    if (sendto(w->socket, (const char *)data, (int)length, 0, (const sockaddr *)peer, (int)n) == SOCKET_ERROR) {
        int e = WSAGetLastError();
        return e == WSAEWOULDBLOCK ? 0 : e;
    }
    return 0;
}

void *w_open_read(void *, const char *path)
{
    wchar_t wide[300];
    if (to_wide(path, wide, 300))
        return nullptr;
    HANDLE h = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(h);
        return nullptr;
    }
    WinFile *f = new WinFile();
    f->handle = h;
    return f;
}

void *w_create_temp(void *, const char *path)
{
    wchar_t wide[300];
    if (to_wide(path, wide, 300))
        return nullptr;
    int folder = -1;
    for (int i = 0; wide[i]; i++)
        if (wide[i] == L'\\')
            folder = i + 1;
    if (folder < 0)
        return nullptr;
    static LONG counter;
    WinFile *f = new WinFile();
    char tail[64];
    snprintf(tail, sizeof tail, "~tftp%lu-%ld.tmp", (unsigned long)GetCurrentProcessId(),
             (long)InterlockedIncrement(&counter));
    lstrcpynW(f->temp, wide, folder + 1);
    MultiByteToWideChar(CP_ACP, 0, tail, -1, f->temp + folder, 299 - folder);
    f->handle = CreateFileW(f->temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f->handle == INVALID_HANDLE_VALUE) {
        delete f;
        return nullptr;
    }
    return f;
}

long w_read(void *, void *file, uint8_t *data, size_t length)
{
    DWORD got = 0;
    if (!ReadFile(((WinFile *)file)->handle, data, (DWORD)length, &got, nullptr))
        return -1;
    return (long)got;
}

int w_rewind(void *, void *file)
{
    return SetFilePointer(((WinFile *)file)->handle, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER;
}

size_t w_write(void *, void *file, const uint8_t *data, size_t length)
{
    DWORD put = 0;
    if (!WriteFile(((WinFile *)file)->handle, data, (DWORD)length, &put, nullptr))
        return 0;
    return put;
}

void w_close(void *, void *file)
{
    CloseHandle(((WinFile *)file)->handle);
    delete (WinFile *)file;
}

int w_commit(void *, void *file, const char *path)
{
    WinFile *f = (WinFile *)file;
    wchar_t wide[300];
    int bad = !CloseHandle(f->handle) || to_wide(path, wide, 300) ||
              !MoveFileExW(f->temp, wide, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (bad)
        DeleteFileW(f->temp);
    delete f;
    return bad;
}

void w_discard(void *, void *file)
{
    WinFile *f = (WinFile *)file;
    CloseHandle(f->handle);
    DeleteFileW(f->temp);
    delete f;
}

int w_timer(void *c, int on)
{
    ServerWin *w = (ServerWin *)c;
    if (!on) {
        KillTimer(w->window, TFTP_TIMER_ID);
        return 0;
    }
    w->last_tick = GetTickCount64();
    return SetTimer(w->window, TFTP_TIMER_ID, 1000, nullptr) ? 0 : 1;
}

// Shows what the engine kept to report, once its state is settled.
void show_report(ServerWin *w)
{
    char text[64];
    int error = 0;
    if (tftp_take_report(&w->session, text, sizeof text, &error))
        show_winsock_error_code(w->window, text, error);
}

// The engine's one-second clock, moved on by the seconds elapsed. Called on
// every socket notification as well as on the timer: WM_TIMER comes only
// when the queue is empty, so datagrams arriving without pause (a flood
// from another host) would otherwise stop every resend and time-out.
void catch_up(ServerWin *w)
{
    ULONGLONG now = GetTickCount64();
    while (w->session.timer_on && now - w->last_tick >= 1000) {
        w->last_tick += 1000;
        if (tftp_tick(&w->session))
            InvalidateRect(w->window, nullptr, TRUE);
        show_report(w);
    }
}

void place_window(HWND window, const RECT &owner)
{
    RECT own, work;
    GetWindowRect(window, &own);
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        SetRect(&work, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    int width = own.right - own.left, height = own.bottom - own.top;
    int x = owner.left + ((owner.right - owner.left) - width) / 2;
    int y = owner.top + ((owner.bottom - owner.top) - height) / 8;
    if (x + width > work.right)
        x = work.right - width;
    if (x < work.left)
        x = work.left;
    if (y + height > work.bottom)
        y = work.bottom - height;
    if (y < work.top)
        y = work.top;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// The socket, bound and registered with the window: 0, or 1 with the
// failure kept for start_tftp_server to show.
int fail_setup(const char *text)
{
    setup_failure = text;
    setup_error = WSAGetLastError();
    return 1;
}

int set_up_socket(ServerWin *w, const TftpServerParams &p)
{
    SOCKADDR_STORAGE address = p.local_address;
    int family = address.ss_family;
    uint16_t port = htons(p.port ? p.port : (uint16_t)TFTP_PORT);
    if (family == AF_INET)
        ((sockaddr_in *)&address)->sin_port = port;
    else if (family == AF_INET6)
        ((sockaddr_in6 *)&address)->sin6_port = port;
    else
        return fail_setup("TFTP Server invalid address family.");
    w->socket = socket(family, SOCK_DGRAM, IPPROTO_UDP);
    if (w->socket == INVALID_SOCKET)
        return fail_setup("TFTP Server socket failed.");
    if (WSAAsyncSelect(w->socket, w->window, MSG_TFTP_SOCKET, FD_READ) == SOCKET_ERROR)
        return fail_setup("TFTP Server WSAAsyncSelect failed.");
    if (bind(w->socket, (const sockaddr *)&address, p.address_length) == SOCKET_ERROR)
        return fail_setup("TFTP Server bind failed. (Another TFTP Server may be active.");
    set_serving_socket(w->socket);
    return 0;
}

void on_socket(ServerWin *w, WPARAM wparam, LPARAM lparam)
{
    if ((SOCKET)wparam != w->socket || server_closing)
        return;
    int error = WSAGETSELECTERROR(lparam);
    // On UDP a connection reset only says an earlier datagram bounced (the
    // client had gone); it is no failure of the server.
    if (error && error != WSAECONNRESET)
        show_winsock_error_code(w->window, "tftp_server() WinSock error", error);
    if (WSAGETSELECTEVENT(lparam) != FD_READ)
        return;
    // One datagram a notification: the receive re-enables FD_READ, and
    // Winsock posts the next notification at once while more are waiting.
    // Reading on in a loop would leave one empty notification queued for
    // every extra datagram read, each a failed receive later.
    // One spare byte: a datagram longer than any TFTP packet is not taken.
    uint8_t buffer[TFTP_DATAGRAM_BYTES + 1];
    SOCKADDR_STORAGE from;
    int from_length = sizeof from;
    int n = recvfrom(w->socket, (char *)buffer, sizeof buffer, 0, (sockaddr *)&from, &from_length);
    if (n != SOCKET_ERROR && n >= 4 && n <= TFTP_DATAGRAM_BYTES) {
        char host[NI_MAXHOST] = "";
        getnameinfo((const sockaddr *)&from, from_length, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
        if (tftp_datagram(&w->session, &from, (uint32_t)from_length, host, buffer, (size_t)n))
            InvalidateRect(w->window, nullptr, TRUE);
        show_report(w);
    }
    catch_up(w);
}

void paint(ServerWin *w, HDC dc)
{
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    int h = tm.tmHeight;
    char line[400];
    int n;
    n = snprintf(line, sizeof line, "Client: %-15s", w->session.client_text);
    TextOutA(dc, 10, h, line, n < (int)sizeof line ? n : (int)sizeof line - 1);
    n = snprintf(line, sizeof line, "Filename: %-138s", w->session.file_name_text);
    TextOutA(dc, 10, 2 * h, line, n < (int)sizeof line ? n : (int)sizeof line - 1);
    n = snprintf(line, sizeof line, "Status: %-80s", w->session.status_text);
    TextOutA(dc, 10, 3 * h, line, n < (int)sizeof line ? n : (int)sizeof line - 1);
    n = snprintf(line, sizeof line, "Timeout: %d          ", (int)w->session.timeout - (int)w->session.countdown);
    TextOutA(dc, 10, 4 * h, line, n);
    n = snprintf(line, sizeof line, "Retries: %d          ", (int)w->session.retries);
    TextOutA(dc, 10, 5 * h, line, n);
}

LRESULT CALLBACK tftp_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    ServerWin *w = (ServerWin *)GetWindowLongPtrW(window, GWLP_USERDATA);
    switch (message) {
    case WM_CREATE: {
        const TftpServerParams *p = (const TftpServerParams *)((CREATESTRUCTW *)lparam)->lpCreateParams;
        w = new ServerWin();
        w->window = window;
        w->socket = INVALID_SOCKET;
        w->io = {w, w_send, w_open_read, w_create_temp, w_read, w_rewind, w_write, w_close, w_commit, w_discard, w_timer};
        char root[TFTP_PATH_BYTES] = "";
        WideCharToMultiByte(CP_UTF8, 0, p->root_dir, -1, root, sizeof root, nullptr, nullptr);
        tftp_session_init(&w->session, &w->io, root, '\\');
        tftp_session_expect(&w->session, p->expect_host, p->expect_opcode, p->expect_name);
        SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)w);
        place_window(window, p->owner_rect);
        return 0;
    }
    case MSG_TFTP_SOCKET:
        if (w)
            on_socket(w, wparam, lparam);
        return 0;
    case WM_TIMER:
        if (w && wparam == TFTP_TIMER_ID)
            catch_up(w);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (w)
            paint(w, dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_DESTROY:
        if (w) {
            tftp_end_transfer(&w->session);
            KillTimer(window, TFTP_TIMER_ID);
            if (w->socket != INVALID_SOCKET) {
                set_serving_socket(INVALID_SOCKET);
                closesocket(w->socket);
            }
            delete w;
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        }
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

void show_winsock_error_code(HWND owner, const char *text, int code)
{
    char buffer[40];
    char line[300];
    snprintf(line, sizeof line, "%s (%s)", text, winsock_error_description(code, buffer, sizeof buffer));
    MessageBoxA(owner, line, nullptr, MB_OK | MB_ICONERROR);
}

void show_winsock_error(HWND owner, const char *text) { show_winsock_error_code(owner, text, WSAGetLastError()); }

void register_tftp_class(HINSTANCE instance)
{
    WNDCLASSW c = {};
    c.lpfnWndProc = tftp_window_proc;
    c.hInstance = instance;
    c.hCursor = LoadCursor(nullptr, IDC_ARROW);
    c.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    c.lpszClassName = CLASS_NAME;
    RegisterClassW(&c);
}

DWORD WINAPI tftp_server_thread(LPVOID arg)
{
    const TftpServerParams *p = (const TftpServerParams *)arg;
    setup_failure = nullptr;
    if (tftp_server_window) {
        if (server_ready)
            SetEvent(server_ready);
        return (DWORD)-1;
    }
    HWND window = CreateWindowExW(0, CLASS_NAME, L"Tarvo TFTP Server", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  600, 151, nullptr, nullptr, GetModuleHandleW(nullptr), (LPVOID)p);
    if (!window) {
        setup_failure = "TFTP Server window could not be created.";
        setup_error = (int)GetLastError();
        if (server_ready)
            SetEvent(server_ready);
        return (DWORD)-1;
    }
    tftp_server_window = window;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    ServerWin *w = (ServerWin *)GetWindowLongPtrW(window, GWLP_USERDATA);
    int failed = set_up_socket(w, *p);
    if (!failed)
        InterlockedExchange(&server_ok, 1);
    if (server_ready)
        SetEvent(server_ready);
    if (failed) {
        DestroyWindow(window);
        tftp_server_window = nullptr;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            ;
        return (DWORD)-1;
    }
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    tftp_server_window = nullptr;
    return 0;
}

int start_tftp_server()
{
    release_tftp_server();
    if (!server_ready)
        server_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(server_ready);
    InterlockedExchange(&server_ok, 0);
    InterlockedExchange(&server_closing, 0);
    server_thread = CreateThread(nullptr, 0, tftp_server_thread, &tftp_server_params, 0, nullptr);
    if (!server_thread)
        return 1;
    // The device is told to start only once the server listens; a failed
    // set-up has shown its message and the thread ends by itself.
    HANDLE both[2] = {server_ready, server_thread};
    WaitForMultipleObjects(2, both, FALSE, 10000);
    if (!server_ok) {
        WaitForSingleObject(server_thread, 5000);
        CloseHandle(server_thread);
        server_thread = nullptr;
        if (setup_failure)
            show_winsock_error_code((HWND)main_window, setup_failure, setup_error);
        else
            show_error("A TFTP Server is already running.");
        return 1;
    }
    return 0;
}

void release_tftp_server()
{
    if (!server_thread)
        return;
    HWND window = tftp_server_window;
    // Silence the socket first: what it still has queued is then skipped
    // unread, and the close is taken at once whatever the transfer left.
    InterlockedExchange(&server_closing, 1);
    set_serving_socket_silent(window);
    if (window)
        PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(server_thread, 5000) != WAIT_OBJECT_0 || !CloseHandle(server_thread))
        show_error("failed to release tftp thread");
    server_thread = nullptr;
}
