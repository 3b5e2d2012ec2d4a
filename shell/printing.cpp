// Printing's page geometry (printing.h).
#include "shell/printing.h"

PrintRect print_page_rect(const PrinterMetrics &m, int bitmap_width, int bitmap_height)
{
    PrintRect r = {0, 0, 0, 0};
    if (bitmap_width <= 0 || bitmap_height <= 0 || m.dpi_x <= 0 || m.dpi_y <= 0)
        return r;
    // Multiply before dividing, in 64 bits: height / width is below 1 for
    // any landscape window and would round to nothing.
    r.width = 6 * m.dpi_x;
    r.height = (int)((int64_t)bitmap_height * 6 * m.dpi_y / bitmap_width);
    r.left = m.dpi_x - (m.paper_width - m.printable_width) / 2;
    r.top = m.dpi_y * 3 / 4 - (m.paper_height - m.printable_height) / 2;
    return r;
}
