// Message texts and dialog placement without windows (see message_text.h).
#include "shell/message_text.h"

#include <cstdio>
#include <cstring>

size_t format_message_v(char *buf, size_t size, const char *format, va_list ap)
{
    if (size == 0)
        return 0;
    int n = vsnprintf(buf, size, format, ap);
    if (n < 0) {
        // An encoding error leaves the buffer unspecified: show nothing.
        buf[0] = '\0';
        return 0;
    }
    // vsnprintf terminates already; repeat it so no C library's variant can
    // leave a cut text open.
    buf[size - 1] = '\0';
    return (size_t)n < size ? (size_t)n : size - 1;
}

size_t format_message(char *buf, size_t size, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    size_t n = format_message_v(buf, size, format, ap);
    va_end(ap);
    return n;
}

namespace {
struct MarkerRow {
    char c;
    int marker;
};
const MarkerRow marker_table[] = {
    {'!', MARKER_EXCLAMATION},
    {'*', MARKER_ASTERISK},
    {'?', MARKER_QUESTION},
    {'|', MARKER_HAND},
};
}

int text_marker_of(char c)
{
    for (const MarkerRow &row : marker_table)
        if (row.c == c)
            return row.marker;
    return MARKER_NONE;
}

void parse_text_dialog(const char *text, TextDialogParts *parts)
{
    parts->marker = MARKER_NONE;
    parts->beep = 0;
    parts->caption[0] = '\0';
    parts->body = "";
    if (!text)
        return;
    const char *p = text;
    parts->marker = text_marker_of(p[0]);
    if (parts->marker != MARKER_NONE) {
        if (p[1] == p[0]) {
            parts->beep = 1;
            p += 2;
        } else {
            p += 1;
        }
    }
    size_t n = 0;
    while (*p && *p != '\n') {
        if (n < TEXT_DIALOG_CAPTION_MAX)
            parts->caption[n++] = *p;
        ++p;
    }
    parts->caption[n] = '\0';
    if (*p == '\n')
        parts->body = p;
}

namespace {
// One axis: centre over the owner's span, then pull inside the area's span.
long place_axis(long size, long owner_start, long owner_size, long area_start, long area_end)
{
    long pos = owner_start + (owner_size - size) / 2;  // C++ truncates toward zero
    if (pos < area_start)
        pos = area_start;
    else if (pos + size > area_end)
        pos = area_end - size;
    return pos;
}
}

void center_position(long width, long height, const PlaceRect *owner,
                     const PlaceRect *work_area, long screen_width, long screen_height,
                     long *x, long *y)
{
    PlaceRect area = {0, 0, screen_width, screen_height};
    if (work_area)
        area = *work_area;
    // Before the main window exists a dialog has no owner: centre it on the
    // area rather than on a rectangle that does not exist.
    const PlaceRect &o = owner ? *owner : area;
    *x = place_axis(width, o.left, o.right - o.left, area.left, area.right);
    *y = place_axis(height, o.top, o.bottom - o.top, area.top, area.bottom);
}
