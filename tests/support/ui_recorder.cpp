// Recording implementation of core/ui.h for native tests.
#include "tests/support/ui_recorder.h"

#include <cstdarg>
#include <cstdio>

// Stands in for the message boxes: a call formats its text and appends a record instead of opening
// a window, so it returns at once. The records, the preset answer and the wait depth live for the
// whole program, and ui_records_clear resets only the records.
UiWindow main_window = nullptr;

namespace {
std::vector<UiRecord> records;
int continue_answer = 1;
int wait_depth = 0;

// bufsize sets the cut: at most bufsize - 1 characters remain, 253 for the two show_ functions and
// 1023 for the dialogs. The caller starts and ends ap.
void record(const char *kind, UiWindow owner, size_t bufsize, const char *format, va_list ap)
{
    std::vector<char> buf(bufsize);
    vsnprintf(buf.data(), bufsize, format, ap);
    records.push_back({kind, owner, std::string(buf.data())});
}
}

std::vector<UiRecord> &ui_records() { return records; }
void ui_records_clear() { records.clear(); }

std::string ui_messages()
{
    std::string s;
    for (const UiRecord &r : records)
        s += r.kind + ": " + r.text + "\n";
    return s;
}
void ui_set_continue_answer(int answer) { continue_answer = answer; }
int ui_wait_cursor_depth() { return wait_depth; }

void show_error(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    record("show_error", main_window, 254, format, ap);
    va_end(ap);
}

void show_message(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    record("show_message", main_window, 254, format, ap);
    va_end(ap);
}

void error_dialog(UiWindow owner, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    record("error_dialog", owner, 1024, format, ap);
    va_end(ap);
}

void main_error_dialog(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    record("main_error_dialog", main_window, 1024, format, ap);
    va_end(ap);
}

int continue_cancel_dialog(UiWindow owner, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    record("continue_cancel_dialog", owner, 1024, format, ap);
    va_end(ap);
    // The answer stays in force for later dialogs until ui_set_continue_answer changes it.
    return continue_answer;
}

void begin_wait_cursor() { ++wait_depth; }
// There is no floor, so an end without a begin shows as -1.
void end_wait_cursor() { --wait_depth; }
