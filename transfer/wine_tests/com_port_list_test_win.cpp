// The COM port list's failures under wine, the system's device-name query
// replaced by scripted answers: each failure shows its own text in a message
// box, the list built before is gone (every build starts from an empty
// list), a query that keeps asking for more room stops after the tenth
// refusal with the buffer doubled each time, and the serial dialog then
// shows no port.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/wine_support/wine_check.h"
#include "transfer/console_win.h"

namespace {

// The script of the next builds: the error the query answers (0 success
// with the names below), and the sizes in bytes it was offered.
DWORD answer_error;
std::vector<size_t> offered_bytes;

DWORD scripted_query(WCHAR *buffer, DWORD chars)
{
    offered_bytes.push_back(chars * sizeof(WCHAR));
    static const WCHAR names[] = L"COM3\0LPT1\0COM4\0";
    if (answer_error == 0)
        memcpy(buffer, names, sizeof names);
    return answer_error;
}
int every_port_opens(const WCHAR *) { return 1; }

std::string ports()
{
    std::string s;
    for (int i = 0; i < com_port_count(); ++i)
        s += std::string(i ? "|" : "") + com_port_name(i);
    return s;
}

// The serial dialog builds its list while it opens, so the build's message
// box comes first; then the dialog itself shows.
struct SerialSeen {
    std::string message;
    LRESULT ports;
};
int count_ports_in_dialog(HWND dialog, void *context)
{
    SerialSeen *seen = static_cast<SerialSeen *>(context);
    if (!GetDlgItem(dialog, IDC_COM_PORT)) {  // the message box still closing
        drive_next_dialog_with(count_ports_in_dialog, context);
        return 0;
    }
    seen->ports = SendDlgItemMessageA(dialog, IDC_COM_PORT, CB_GETCOUNT, 0, 0);
    return IDCANCEL;
}
int read_message_then_dialog(HWND box, void *context)
{
    char body[512] = "";
    GetDlgItemTextA(box, 0xFFFF, body, sizeof body);
    static_cast<SerialSeen *>(context)->message = body;
    drive_next_dialog_with(count_ports_in_dialog, context);
    return IDOK;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    wine_check_start();
    set_com_port_seams(scripted_query, every_port_opens);
    wine_check_int("the first query offers 8192 bytes", (long long)com_query_buffer_bytes(), 8192);

    // A list to lose: the failures below must not leave it standing.
    answer_error = 0;
    build_com_port_list();
    wine_check_text("ports found", ports().c_str(), "COM3|COM4");

    struct Case {
        const char *what;
        DWORD error;
        const char *message;
        std::vector<size_t> offered;
    };
    std::vector<size_t> doubling;
    for (size_t bytes = 8192, i = 0; i < 10; ++i, bytes *= 2)
        doubling.push_back(bytes);
    const Case cases[] = {
        {"another failure", ERROR_ACCESS_DENIED, "QueryDosDevice failed", {8192}},
        {"another failure (not found)", ERROR_FILE_NOT_FOUND, "QueryDosDevice failed", {8192}},
        {"always too small", ERROR_INSUFFICIENT_BUFFER, "Retry limit reached building COM port list.", doubling},
    };
    for (const Case &c : cases) {
        answer_error = c.error;
        offered_bytes.clear();
        SeenDialog seen = {};
        drive_next_dialog(IDOK, &seen);
        build_com_port_list();
        wine_check(seen.found, "%s: a message box", c.what);
        wine_check_text(c.what, seen.body, c.message);
        wine_check_text(c.what, ports().c_str(), "");
        std::string got;
        for (size_t b : offered_bytes)
            got += std::to_string(b) + " ";
        wine_check(offered_bytes == c.offered, "%s: the buffers offered: %s", c.what, got.c_str());
    }
    wine_check_int("the kept size stays doubled", (long long)com_query_buffer_bytes(), 8192 << 10);

    // The serial dialog shows what the failing build found: nothing.
    answer_error = ERROR_ACCESS_DENIED;
    SerialSeen serial = {"", -1};
    char com[260] = "COM3";
    uint32_t baud = 9600;
    drive_next_dialog_with(read_message_then_dialog, &serial);
    wine_check_int("serial dialog cancelled", serial_console_dialog(nullptr, com, sizeof com, &baud), 2);
    wine_check_text("the dialog's build reported", serial.message.c_str(), "QueryDosDevice failed");
    wine_check_int("no port offered", serial.ports, 0);
    wine_check_text("the stored port is kept", com, "COM3");

    set_com_port_seams(nullptr, nullptr);
    return wine_check_finish();
}
