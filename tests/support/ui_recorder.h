// Native stand-in for the user-interface sink: records every text a user
// would have seen, so tests can assert exact messages.
#pragma once

#include <string>
#include <vector>

#include "core/ui.h"

struct UiRecord {
    std::string kind;   // "show_error", "show_message", "error_dialog", "main_error_dialog", "continue_cancel_dialog"
    UiWindow owner;     // main_window for the main_* and plain boxes
    std::string text;   // the formatted text, cut as the real sink cuts it
};

// Every message shown since the last ui_records_clear().
std::vector<UiRecord> &ui_records();
void ui_records_clear();
// Every recorded message as "kind: text" lines, for test failure output.
std::string ui_messages();
// The answer continue_cancel_dialog gives next (1 OK, 2 Cancel); default 1.
void ui_set_continue_answer(int answer);
// Depth of begin/end_wait_cursor nesting.
int ui_wait_cursor_depth();
