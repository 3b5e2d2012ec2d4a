// Printing a window's client area on one page: the window capture, the
// print dialog (the printer chosen last is proposed again), the modeless
// "Printing" dialog with its abort procedure, the page, and the end of the
// job. Every system call of the job goes through printer_port, which tests
// replace so that no printer is needed.
#pragma once

#include <windows.h>
#include <commdlg.h>

struct PrinterPort {
    BOOL (*print_dialog)(PRINTDLGA *pd);
    DWORD (*dialog_error)();
    int (*set_abort_proc)(HDC dc, ABORTPROC proc);
    int (*start_doc)(HDC dc, const DOCINFOA *doc);
    int (*start_page)(HDC dc);
    int (*end_page)(HDC dc);
    int (*end_doc)(HDC dc);
    int (*abort_doc)(HDC dc);
    int (*device_caps)(HDC dc, int index);
    int (*stretch_dib)(HDC dc, int x, int y, int w, int h, int src_w, int src_h, const void *bits,
                       const BITMAPINFO *info);
    BOOL (*delete_dc)(HDC dc);
    int (*message_box)(HWND owner, const char *text, const char *caption, UINT type);
};
// The real calls; tests overwrite members.
extern PrinterPort printer_port;

// The "Printing" dialog of the running job (null when none) and whether
// its Cancel was pressed.
extern HWND printing_dialog;
extern int print_aborted;

// A copy of the window's client area as shown on screen; null on failure.
HBITMAP capture_window_bitmap(HWND window);
// 1 when a printer device context is ready, 0 otherwise (after a message,
// except when the user cancelled the print dialog).
int print_setup();
// 1 when the document has been started; 0 after a message, with the dialog,
// the device context and the owner's state cleaned up.
int startPrintJob(HWND owner);
// The bitmap stretched on one page into the page rectangle.
void print_bitmap_page(HBITMAP bitmap);
// Ends the document (aborts it after Cancel), deletes the device context,
// closes the "Printing" dialog and enables the owner again.
void finish_print_job(HWND owner);
BOOL CALLBACK print_abort_proc(HDC dc, int code);
INT_PTR CALLBACK printing_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The whole job for a window: capture, choose the printer, print, end.
void print_window(HWND window);
