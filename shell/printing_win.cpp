// Printing a window on one page (printing_win.h).
#include "shell/printing_win.h"

#include <cstdlib>
#include <cstring>

#include "resources/resource.h"
#include "shell/message_win.h"
#include "shell/printing.h"

namespace {
// Prints a picture of a window on one page. print_window captures the client area, print_setup
// obtains a printer DC from the print dialog, startPrintJob opens the document behind a cancel
// dialog, print_bitmap_page sends the page and finish_print_job closes it. The steps share
// printer_dc, printing_dialog and print_aborted, so they must run in that order and one job at a
// time. Calls to the printer go through the printer_port table, whose default entries are the thin
// wrappers below.
BOOL real_print_dialog(PRINTDLGA *pd) { return PrintDlgA(pd); }
DWORD real_dialog_error() { return CommDlgExtendedError(); }
int real_set_abort_proc(HDC dc, ABORTPROC proc) { return SetAbortProc(dc, proc); }
int real_start_doc(HDC dc, const DOCINFOA *doc) { return StartDocA(dc, doc); }
int real_stretch_dib(HDC dc, int x, int y, int w, int h, int sw, int sh, const void *bits, const BITMAPINFO *info)
{
    return StretchDIBits(dc, x, y, w, h, 0, 0, sw, sh, bits, info, DIB_RGB_COLORS, SRCCOPY);
}
int real_start_page(HDC dc) { return StartPage(dc); }
int real_end_page(HDC dc) { return EndPage(dc); }
int real_end_doc(HDC dc) { return EndDoc(dc); }
int real_abort_doc(HDC dc) { return AbortDoc(dc); }
int real_device_caps(HDC dc, int index) { return GetDeviceCaps(dc, index); }
BOOL real_delete_dc(HDC dc) { return DeleteDC(dc); }
int real_message_box(HWND owner, const char *text, const char *caption, UINT type)
{
    return MessageBoxA(owner, text, caption, type);
}

PRINTDLGA print_record;  // kept between jobs: the printer chosen last
int have_default;
// Set by print_setup and owned here until release_job deletes it; null between jobs.
HDC printer_dc;

void print_failed() { printer_port.message_box(nullptr, "Print request failed", "Printing error", MB_ICONERROR); }

// Common end of a job, whether it failed to start or ran through. It accepts a partly built job: a
// missing DC, dialog or owner is skipped.
void release_job(HWND owner)
{
    if (printer_dc) {
        printer_port.delete_dc(printer_dc);
        printer_dc = nullptr;
    }
    if (printing_dialog)
        DestroyWindow(printing_dialog);
    printing_dialog = nullptr;
    if (owner)
        EnableWindow(owner, TRUE);
}
}

// The entries are matched by position, so their order must follow the members of PrinterPort.
PrinterPort printer_port = {
    real_print_dialog, real_dialog_error, real_set_abort_proc, real_start_doc,  real_start_page, real_end_page,
    real_end_doc,      real_abort_doc,    real_device_caps,    real_stretch_dib, real_delete_dc,  real_message_box,
};
HWND printing_dialog;
// Set by the cancel dialog, read by the abort procedure and finish_print_job, and reset when the
// next dialog opens.
int print_aborted;

// Returns a bitmap the caller must delete, or null when the window has no client area or a GDI
// step fails.
HBITMAP capture_window_bitmap(HWND window)
{
    RECT r;
    if (!window || !GetClientRect(window, &r) || r.right <= 0 || r.bottom <= 0)
        return nullptr;
    HDC dc = GetDC(window);
    if (!dc)
        return nullptr;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, r.right, r.bottom) : nullptr;
    int ok = 0;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
        // The bitmap has to leave the memory DC before that DC is deleted and before GetDIBits
        // reads it later.
        SelectObject(memory, old);
    }
    if (memory)
        DeleteDC(memory);
    ReleaseDC(window, dc);
    if (!ok && bitmap) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    return bitmap;
}

// Returns 1 with printer_dc set, or 0 with nothing to clean up. The first call fetches the default
// printer without showing a dialog; the second shows the dialog, starting from the printer in the
// kept record.
int print_setup()
{
    if (!have_default) {
        memset(&print_record, 0, sizeof print_record);
        print_record.lStructSize = sizeof print_record;
        print_record.Flags = PD_RETURNDEFAULT;
        if (!printer_port.print_dialog(&print_record)) {
            print_failed();
            return 0;
        }
        // Set only after success, so a failed request for the default is made again next time.
        have_default = 1;
    }
    print_record.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
    // The record still holds the DC of the previous job, which release_job has deleted, so it is
    // cleared before the dialog fills it.
    print_record.hDC = nullptr;
    if (!printer_port.print_dialog(&print_record)) {
        // The dialog also returns false when the user cancels, but then the error code is 0 and no
        // message is shown.
        if (printer_port.dialog_error() != 0)
            print_failed();
        return 0;
    }
    if (!print_record.hDC) {
        print_failed();
        return 0;
    }
    printer_dc = print_record.hDC;
    return 1;
}

// Needs the printer_dc of print_setup. The dialog comes first because its WM_INITDIALOG clears
// print_aborted, which the abort procedure reads. The failure text doubles as the flag that skips
// the remaining steps.
int startPrintJob(HWND owner)
{
    const char *failure = nullptr;
    printing_dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PRINTING), owner,
                                         printing_dlg_proc, 0);
    if (!printing_dialog)
        failure = "CreateDialogParam failed.";
    else if (printer_port.set_abort_proc(printer_dc, print_abort_proc) <= 0)
        failure = "SetAbortProc failed.";
    if (!failure) {
        center_on_owner(printing_dialog, owner);
        ShowWindow(printing_dialog, SW_SHOW);
        // Disabling the owner makes the modeless dialog act as a modal one, so no second job can
        // be started from that window meanwhile.
        EnableWindow(owner, FALSE);
        DOCINFOA doc = {};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = "Tarvo_Print";
        if (printer_port.start_doc(printer_dc, &doc) <= 0)
            failure = "StartDoc failed.";
    }
    if (!failure)
        return 1;
    // Nothing of the job may outlive its failure: the caller cleans up only
    // after a started document.
    release_job(owner);
    // Shown after the release, when the owner is enabled again and can take the message box.
    printer_port.message_box(owner, failure, "startPrintJob()", MB_ICONERROR);
    return 0;
}

void print_bitmap_page(HBITMAP bitmap)
{
    BITMAP bm;
    if (!printer_dc || !bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return;
    PrinterMetrics m;
    m.dpi_x = printer_port.device_caps(printer_dc, LOGPIXELSX);
    m.dpi_y = printer_port.device_caps(printer_dc, LOGPIXELSY);
    m.printable_width = printer_port.device_caps(printer_dc, HORZRES);
    m.printable_height = printer_port.device_caps(printer_dc, VERTRES);
    m.paper_width = printer_port.device_caps(printer_dc, PHYSICALWIDTH);
    m.paper_height = printer_port.device_caps(printer_dc, PHYSICALHEIGHT);
    // At 600 dpi, a bitmap of 1200 by 800 becomes 3600 by 2400 printer pixels.
    PrintRect r = print_page_rect(m, bm.bmWidth, bm.bmHeight);
    // Printer drivers take device-independent bits, not a screen bitmap.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows of a device-independent bitmap are padded to a multiple of 4 bytes: a width of 5 needs
    // 15 bytes and takes 16.
    size_t stride = ((size_t)bm.bmWidth * 3 + 3) & ~(size_t)3;
    void *bits = malloc(stride * (size_t)bm.bmHeight);
    if (!bits)
        return;
    HDC screen = GetDC(nullptr);
    int got = GetDIBits(screen, bitmap, 0, (UINT)bm.bmHeight, bits, &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // The page is started only once the bits are there, and end_page is called only for a page
    // that started.
    if (got > 0 && printer_port.start_page(printer_dc) > 0) {
        printer_port.stretch_dib(printer_dc, r.left, r.top, r.width, r.height, bm.bmWidth, bm.bmHeight, bits,
                                 &info);
        printer_port.end_page(printer_dc);
    }
    free(bits);
}

// Call only after startPrintJob returned 1. A cancelled job is aborted rather than ended.
void finish_print_job(HWND owner)
{
    if (printer_dc) {
        if (print_aborted)
            printer_port.abort_doc(printer_dc);
        else
            printer_port.end_doc(printer_dc);
    }
    release_job(owner);
}

// GDI calls this while it prints. Handling waiting messages here lets the cancel dialog respond
// although the thread is busy printing; returning 0 stops the job.
BOOL CALLBACK print_abort_proc(HDC, int)
{
    MSG m;
    while (!print_aborted && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (!printing_dialog || !IsDialogMessageA(printing_dialog, &m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    return !print_aborted;
}

INT_PTR CALLBACK printing_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        printing_dialog = dialog;
        print_aborted = 0;
        return TRUE;
    case WM_COMMAND:
        // The button just sets the flag. The dialog stays until release_job destroys it, after the
        // printing calls have returned.
        if (LOWORD(wparam) == IDCANCEL || LOWORD(wparam) == IDOK) {
            print_aborted = 1;
            return TRUE;
        }
        break;
    case WM_DESTROY:
        // Clears the handle however the dialog goes, so the abort procedure and release_job do not
        // use a destroyed window.
        if (printing_dialog == dialog)
            printing_dialog = nullptr;
        break;
    }
    return FALSE;
}

void print_window(HWND window)
{
    // The picture is taken before the print dialogs open, so they cannot appear in it.
    HBITMAP bitmap = capture_window_bitmap(window);
    if (!bitmap)
        return;
    // startPrintJob cleans up after its own failure, so finish_print_job runs only for a started
    // document. The bitmap is deleted in either case.
    if (print_setup() && startPrintJob(window)) {
        print_bitmap_page(bitmap);
        finish_print_job(window);
    }
    DeleteObject(bitmap);
}
