// A print job on a GDI printer, and the same job drawn into page metafiles
// for print preview (Windows only). The order of events and pages is the
// portable print loop's (print_loop.h); this side makes the device context,
// shows the print and progress dialogs and hands preview pages to the
// framework's preview window through a port the program fills.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "medialib/print_loop.h"

namespace kelpo {

// What a page draws with while onPrint runs: the page's device context and
// rectangle, and the font, pen and brush that were selected before the
// script chose its own, put back when the page ends.
struct PrinterDrawing {
    HDC dc = nullptr;
    RECT page = {};
    HGDIOBJ firstFont = nullptr, firstPen = nullptr, firstBrush = nullptr;
    HGDIOBJ font = nullptr, pen = nullptr, brush = nullptr;  // owned
};

// Selects a font, pen or brush the drawing owns from now on (the one it
// replaces is deleted); false when `object` is null.
bool SelectIntoDrawing(PrinterDrawing& drawing, HGDIOBJ object);

struct PrinterJob {
    PrintInfo info;
    bool preview = false;
    std::string printer;
    std::vector<BYTE> mode;             // the job's device mode; changes are applied with ResetDC
    HDC dc = nullptr;                   // the printer's, or in preview the reference for the pages
    PrinterDrawing* drawing = nullptr;  // while onPrint runs
};

// The job that runs now, or null. One at a time: a job asked for while
// another runs (from one of its handlers) does not start.
PrinterJob* ActivePrinterJob();

// The page's drawing rectangle in device units (the printable area).
RECT PrintableArea(HDC dc);

// Applies the job's device mode to its device context between pages.
bool ApplyJobDevMode(PrinterJob& job);

// Runs the handlers of one job; `event` calls the script.
using PrinterEventCall = void (*)(void* user, PrinterJob& job, PrintEvent event, int32_t page);

// print(): the print dialog unless silent, the progress dialog, the pages on
// the printer. `title` is the document's name (at most 31 characters used).
void RunPrintJob(const std::string& title, PrinterEventCall event, void* user);
// printPreview(): the pages drawn into metafiles, shown in the preview
// window titled "Print preview"; its Print button then runs RunPrintJob.
void RunPrintPreview(const std::string& title, PrinterEventCall event, void* user);

// The program's preview window: shows the pages (each `pageSize` device
// units of the printer) until it is closed; true when the person asked to
// print them.
struct PrintPreviewPort {
    bool (*show)(HWND owner, const std::vector<HENHMETAFILE>& pages, SIZE pageSize) = nullptr;
};
void SetPrintPreviewPort(const PrintPreviewPort& port);

}  // namespace kelpo
