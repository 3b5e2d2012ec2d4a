// Message texts and dialog placement without windows: formatting into the
// fixed message buffers, the text-dialog convention (marker, caption line,
// body) and the arithmetic that centres a dialog over its owner. The Win32
// side (shell/message_win.cpp) only applies what these functions compute.
#pragma once

#include <cstdarg>
#include <cstddef>

// Buffer sizes of the two kinds of message (text cut to size - 1).
enum {
    MESSAGE_BOX_BUFFER = 254,   // show_error, show_message
    TEXT_DIALOG_BUFFER = 1024,  // error_dialog, continue_cancel_dialog
    TEXT_DIALOG_CAPTION_MAX = 79
};

// Formats into buf of size bytes with vsnprintf semantics: the text is cut
// to size - 1 characters and always NUL-terminated (size 0 writes nothing).
// Returns the number of characters stored.
size_t format_message_v(char *buf, size_t size, const char *format, va_list ap);
size_t format_message(char *buf, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// The leading marker of a text-dialog message; it picks the dialog's small
// icon and, when doubled, the system sound of the same name.
enum TextMarker {
    MARKER_NONE = 0,
    MARKER_EXCLAMATION,  // '!'
    MARKER_ASTERISK,     // '*' (information)
    MARKER_QUESTION,     // '?'
    MARKER_HAND          // '|' (error)
};

struct TextDialogParts {
    int marker;          // TextMarker
    int beep;            // 1: the marker was doubled, sound it once
    char caption[TEXT_DIALOG_CAPTION_MAX + 1];  // first line, CR kept, at most 79
    const char *body;    // points into the text at its first line feed, or ""
};

// Marker of one character: MARKER_NONE for anything else.
int text_marker_of(char c);
// Splits a message text by the text-dialog convention. A null text gives
// no marker, an empty caption and an empty body.
void parse_text_dialog(const char *text, TextDialogParts *parts);

// A rectangle in screen pixels, right and bottom exclusive.
struct PlaceRect {
    long left, top, right, bottom;
};

// Where a window of width x height goes when centred over owner: each axis
// is centred (the halving truncated toward zero) and then pulled inside the
// area, left/top first. The area is work_area, or the whole screen
// (0, 0, screen_width, screen_height) when work_area is null; a null owner
// centres over the area itself.
void center_position(long width, long height, const PlaceRect *owner,
                     const PlaceRect *work_area, long screen_width, long screen_height,
                     long *x, long *y);
