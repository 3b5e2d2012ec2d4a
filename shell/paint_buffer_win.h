// A window's last painted picture, kept between paints: a memory bitmap of
// the window's size and a key that describes everything the picture was
// drawn from. A paint builds the key of what it would draw; when it equals
// the kept one the picture is shown again with one blit, otherwise it is
// drawn afresh into the bitmap. So a repaint with nothing changed costs a
// blit, and any change of what is drawn (data, selection, scrolling, mode,
// size, fonts) is a new key and a fresh drawing: nothing to invalidate by
// hand.
#pragma once

#include <windows.h>

#include <string>

struct PaintBuffer {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old_bitmap;
    int width, height;
    std::string key;  // what the bitmap shows; empty: nothing yet
};

// Appends a value's bytes to a key.
template <typename T> void paint_key_add(std::string *key, const T &value)
{
    key->append((const char *)&value, sizeof value);
}

// The window's buffer, kept in its class's first window extra bytes (the
// class is registered with cbWndExtra = sizeof(void *)), made on first
// use; null when it cannot be made (the caller then draws straight into
// the window).
PaintBuffer *paint_buffer_of(HWND window);
// 1 when the buffer holds the picture of key at this size.
int paint_buffer_current(const PaintBuffer *b, int width, int height, const std::string &key);
// A memory DC of width x height compatible with target to draw key's
// picture into (the old picture is forgotten), or null when the bitmap
// cannot be made. The picture belongs to key once the drawing is done.
HDC paint_buffer_begin(PaintBuffer *b, HDC target, int width, int height, const std::string &key);
// Shows the buffer's picture in target at 0,0.
void paint_buffer_show(const PaintBuffer *b, HDC target);
// Forgets the picture, so the next paint draws afresh.
void paint_buffer_forget(HWND window);
// Frees the window's buffer (its WM_NCDESTROY).
void paint_buffer_release(HWND window);
