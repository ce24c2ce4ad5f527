// The print loop shared by printing and print preview: the order of the
// five script events, the page range, the continue-printing flag and what
// happens when the device fails. The device side (dialog, device context,
// pages, progress) is a table of callbacks, so the loop is portable and
// tested natively; printer_job_win32.cpp fills it for GDI.
#pragma once

#include <cstdint>

namespace kelpo {

// A page range whose end nobody set: the loop prints the first page only,
// unless a handler keeps the continue-printing flag set.
constexpr int32_t kOpenLastPage = 0xFFFE;

// The job's print information, as the handlers see and change it.
struct PrintInfo {
    int32_t minPage = 0;
    int32_t maxPage = kOpenLastPage;
    // The pages chosen (the print dialog, or all of the range).
    int32_t fromPage = 0;
    int32_t toPage = kOpenLastPage;
    int32_t currentPage = 0;
    bool continuePrinting = true;
    bool silent = false;
};

enum class PrintEvent { kPrepare, kBegin, kEnd, kNewPage, kPrint };

struct PrintLoopDevice {
    void* user = nullptr;
    // Calls the script's handler (page number for kNewPage and kPrint, else 0).
    void (*event)(void* user, PrintEvent event, int32_t page) = nullptr;
    // The print dialog (unless silent) and the device context; false ends
    // the job before it began (cancelled, no printer).
    bool (*open)(void* user, PrintInfo& info) = nullptr;
    // Starts the document (progress dialog, StartDoc); false: it could not.
    bool (*startDocument)(void* user) = nullptr;
    // Starts a page and its drawing context; false: the device failed.
    bool (*startPage)(void* user, int32_t page) = nullptr;
    // Releases the drawing context and ends the page; false: the device failed.
    bool (*endPage)(void* user) = nullptr;
    // True when the person cancelled in the progress dialog.
    bool (*cancelled)(void* user) = nullptr;
    void (*endDocument)(void* user, bool aborted) = nullptr;
    // Before onEndPrinting (enable the main window again) and after it
    // (close the progress dialog, delete the device context).
    void (*finish)(void* user) = nullptr;
    void (*release)(void* user) = nullptr;
};

// Makes the page range valid (last at least first) and the chosen pages lie
// inside it.
void ValidatePageRange(PrintInfo& info);

// Runs one job: onPreparePrinting, the dialog, onBeginPrinting, for each
// page onNewPage and (while the flag holds) onPrint, onEndPrinting.
// False when the job ended before a device context was made.
bool RunPrintLoop(PrintInfo& info, const PrintLoopDevice& device);

}  // namespace kelpo
