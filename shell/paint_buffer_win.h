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

// Appends a value's bytes to a key.
template <typename T> void paint_key_add(std::string *key, const T &value)
{
    key->append((const char *)&value, sizeof value);
}

// Shows key's picture in dc (width x height at 0,0): the kept one when it
// is current, else drawn by draw(into, context) into the kept bitmap first.
// The buffer lives in the window's first window extra bytes (its class is
// registered with cbWndExtra = sizeof(void *)); when it cannot be made the
// picture is drawn straight into dc.
void paint_buffered(HWND window, HDC dc, int width, int height, const std::string &key,
                    void (*draw)(HDC into, void *context), void *context);
// Forgets the picture, so the next paint draws afresh.
void paint_buffer_forget(HWND window);
// Frees the window's buffer (its WM_NCDESTROY).
void paint_buffer_release(HWND window);
