// The edit-window text sink of core/ui.h, the one place logic code appends
// text to a window it only knows as a handle, and the program folder.
#include "core/ui.h"

#include <cstdarg>
#include <cstdio>

EditTextWriter edit_text_writer = nullptr;
char program_folder[260 * 3];

void ui_append_edit_text(UiWindow edit, const char *format, ...)
{
    char text[254];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (edit_text_writer)
        edit_text_writer(edit, text);
}
