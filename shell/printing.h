// Printing's page geometry: where a window's picture goes on the page (six
// inches wide, its proportions kept, one inch from the paper's left edge and
// three quarters of an inch from the top). Free of windows.h; the print
// dialog, the "Printing" dialog and the page calls live in printing_win.cpp.
#pragma once

#include <cstdint>

// What the printer reports (the GetDeviceCaps values).
struct PrinterMetrics {
    int dpi_x, dpi_y;                  // pixels per inch
    int printable_width, printable_height;
    int paper_width, paper_height;     // physical, in printer pixels
};
struct PrintRect {
    int left, top, width, height;
};
// The rectangle, in printable-area coordinates, that a bitmap of
// bitmap_width x bitmap_height pixels is stretched into; all zero when the
// bitmap or the metrics are empty.
PrintRect print_page_rect(const PrinterMetrics &m, int bitmap_width, int bitmap_height);
