// The kept pictures of the map view's painted windows (paint_buffer_win.h).
#include "shell/paint_buffer_win.h"

#include <new>

namespace {

// Keeps one memory bitmap per window, in the window's extra bytes, and answers a repaint with a
// blit from it. paint_buffered fetches or creates the buffer, compares size and key, and on a
// mismatch lets the caller draw into the memory DC before the blit. When the buffer or its bitmap
// cannot be made, the caller draws straight to the target. The key doubles as the validity flag:
// an empty one matches nothing, so forgetting a picture clears the key and keeps the bitmap.
struct PaintBuffer {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old_bitmap;
    int width, height;
    std::string key;  // what the bitmap shows; empty: nothing yet
};

void free_bitmap(PaintBuffer *b)
{
    if (b->dc) {
        // GDI does not delete a bitmap that is still selected into a DC, so the original one goes
        // back first.
        SelectObject(b->dc, b->old_bitmap);
        DeleteDC(b->dc);
    }
    if (b->bitmap)
        DeleteObject(b->bitmap);
    b->dc = nullptr;
    b->bitmap = nullptr;
    b->old_bitmap = nullptr;
    b->width = b->height = 0;
    b->key.clear();
}

PaintBuffer *paint_buffer_of(HWND window)
{
    PaintBuffer *b = (PaintBuffer *)GetWindowLongPtrA(window, 0);
    if (!b) {
        b = new (std::nothrow) PaintBuffer();
        if (b)
            SetWindowLongPtrA(window, 0, (LONG_PTR)b);
    }
    return b;
}

int paint_buffer_current(const PaintBuffer *b, int width, int height, const std::string &key)
{
    return b->dc && b->width == width && b->height == height && !b->key.empty() && b->key == key;
}

HDC paint_buffer_begin(PaintBuffer *b, HDC target, int width, int height, const std::string &key)
{
    if (!b->dc || b->width != width || b->height != height) {
        free_bitmap(b);
        if (width <= 0 || height <= 0)
            return nullptr;
        b->dc = CreateCompatibleDC(target);
        b->bitmap = CreateCompatibleBitmap(target, width, height);
        if (!b->dc || !b->bitmap) {
            free_bitmap(b);
            return nullptr;
        }
        b->old_bitmap = SelectObject(b->dc, b->bitmap);
        b->width = width;
        b->height = height;
    }
    // At an unchanged size the bitmap still holds the previous picture, so the caller's draw has
    // to cover the whole area.
    b->key = key;
    return b->dc;
}

}  // namespace

void paint_buffered(HWND window, HDC dc, int width, int height, const std::string &key,
                    void (*draw)(HDC into, void *context), void *context)
{
    PaintBuffer *b = paint_buffer_of(window);
    if (b && !paint_buffer_current(b, width, height, key)) {
        HDC memory = paint_buffer_begin(b, dc, width, height, key);
        if (memory)
            draw(memory, context);
        else
            b = nullptr;
    }
    if (b)
        BitBlt(dc, 0, 0, width, height, b->dc, 0, 0, SRCCOPY);
    else
        draw(dc, context);
}

void paint_buffer_forget(HWND window)
{
    if (PaintBuffer *b = (PaintBuffer *)GetWindowLongPtrA(window, 0))
        b->key.clear();
}

void paint_buffer_release(HWND window)
{
    PaintBuffer *b = (PaintBuffer *)GetWindowLongPtrA(window, 0);
    if (!b)
        return;
    SetWindowLongPtrA(window, 0, 0);
    free_bitmap(b);
    delete b;
}
