// Print jobs on GDI printers and their preview (see printer_job_win32.h).
//
// Printing follows the print loop: the dialog and the device context, the
// disabled main window and the "Printing" progress dialog, whose Cancel
// the abort procedure sees while it pumps messages, then StartDoc and the
// pages. Preview draws each page into an enhanced metafile whose reference
// is the printer's device context, so handlers measure and draw in printer
// units exactly as they do when printing.
#include "medialib/printer_job_win32.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>

#include "medialib/printer_setup_win32.h"
#include "syslib/host_window_win32.h"

namespace kelpo {

namespace {

// Preview keeps every page it has drawn; a job that runs on past this many
// pages is shown up to here.
constexpr size_t kMaxPreviewPages = 500;
// Id of the progress window's page label, which StartPrintedPage rewrites for each page; the other
// labels use -1 because nothing addresses them.
constexpr int kPageLabelId = 100;

// RunJob sets this for the whole print loop and clears it afterwards. While it is set, any further
// RunJob returns false, so a print or preview started from a job's own handler does nothing.
PrinterJob* gActiveJob = nullptr;
// Filled by SetPrintPreviewPort. While its show is null, RunPrintPreview still draws the pages but
// deletes them without showing them.
PrintPreviewPort gPreviewPort;

// Restores what the page had selected before and deletes the drawing's own
// font, pen and brush.
void ReleaseDrawing(PrinterDrawing& drawing) {
    // A null dc means no page is open, or the page was already released, so there is nothing to
    // restore.
    if (drawing.dc == nullptr) return;
    // The page's original objects go back in before the owned ones are deleted, which deselects
    // the owned ones first.
    for (HGDIOBJ first : {drawing.firstFont, drawing.firstPen, drawing.firstBrush}) {
        if (first != nullptr) SelectObject(drawing.dc, first);
    }
    for (HGDIOBJ own : {drawing.font, drawing.pen, drawing.brush}) {
        if (own != nullptr) DeleteObject(own);
    }
    // Clearing the first* handles matters because SelectIntoDrawing records a first object only
    // while its slot is null, so the next page records its own.
    drawing = PrinterDrawing{};
}

// ---- The progress dialog ------------------------------------------------

struct Progress {
    HWND window = nullptr;
    // Set by ProgressProc, and read by PumpWhilePrinting and Cancelled. StartPrintedDocument and
    // ReleasePrinting reset it for each job.
    bool cancelled = false;
};
Progress gProgress;

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Cancel and closing the window only set the flag; returning 0 keeps WM_CLOSE from destroying
    // the window, which ReleasePrinting does later.
    if ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE) {
        gProgress.cancelled = true;
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A plain popup window built from child controls, centred on the screen. On a 1920 by 1080 screen
// its corner is at (1920-300)/2 = 810 and (1080-150)/2 = 465.
HWND MakeProgress(HWND owner, const std::string& title, const std::string& printer,
                  const std::string& port) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ProgressProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "KelpoPrintProgress";
    RegisterClassA(&windowClass);  // fails harmlessly when registered already
    const int width = 300, height = 150;
    HWND window = CreateWindowExA(WS_EX_DLGMODALFRAME, windowClass.lpszClassName, "Printing",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                  (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                  (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                                  owner, nullptr, instance, nullptr);
    // Null means the job runs without a progress window; every user of gProgress.window checks for
    // that.
    if (window == nullptr) return nullptr;
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // Each label is one row 18 pixels high and 270 wide, starting 12 pixels from the left.
    auto add = [&](const char* kind, const std::string& text, DWORD style, int y, int id) {
        HWND item =
            CreateWindowExA(0, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, 12, y, width - 30,
                            18, window, reinterpret_cast<HMENU>(INT_PTR{id}), instance, nullptr);
        SendMessageA(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    };
    add("STATIC", title, SS_CENTER | SS_NOPREFIX, 8, -1);
    add("STATIC", "on " + printer, SS_CENTER | SS_NOPREFIX, 26, -1);
    add("STATIC", port, SS_CENTER | SS_NOPREFIX, 44, -1);
    // The page row starts empty and is found again by kPageLabelId.
    add("STATIC", "", SS_CENTER, 62, kPageLabelId);
    // The id IDCANCEL is what makes a click reach ProgressProc as the cancel command. (300-80)/2 =
    // 110 centres the 80-pixel button.
    HWND cancel = CreateWindowExA(0, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON,
                                  (width - 80) / 2, 84, 80, 24, window,
                                  reinterpret_cast<HMENU>(INT_PTR{IDCANCEL}), instance, nullptr);
    SendMessageA(cancel, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    UpdateWindow(window);
    return window;
}

// The spooler calls this while it works: messages go on being handled, and
// a cancelled job stops.
BOOL CALLBACK PumpWhilePrinting(HDC, int) {
    MSG message;
    // The pump stops as soon as the job is cancelled, and otherwise when the queue is empty.
    while (!gProgress.cancelled && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // WM_QUIT is posted again so the application's own loop still receives it after
            // printing.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        // Messages for the progress window go through IsDialogMessageA for keyboard handling; all
        // other messages are dispatched normally.
        if (gProgress.window == nullptr || !IsDialogMessageA(gProgress.window, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    // Returning FALSE from an abort procedure makes GDI abort the job.
    return !gProgress.cancelled;
}

// ---- The job's device sides ---------------------------------------------

struct JobRun {
    PrinterJob job;
    std::string title;
    // The script's handler and its context, reached through Event.
    PrinterEventCall call = nullptr;
    void* user = nullptr;
    // One drawing reused page after page. It holds objects only between a page's start and end.
    PrinterDrawing drawing;
    // Set only when this run disabled the main window, so EnableOwner never enables a window that
    // was already disabled.
    HWND disabledOwner = nullptr;
    // Preview pages in order, owned by the run until RunPrintPreview deletes them.
    std::vector<HENHMETAFILE> pages;
    // The metafile context of the preview page being drawn; null between pages.
    HDC pageDc = nullptr;
};

// Adapts the loop's callback to the script's, passing the job by reference so handlers see its dc
// and drawing.
void Event(void* user, PrintEvent event, int32_t page) {
    auto* run = static_cast<JobRun*>(user);
    run->call(run->user, run->job, event, page);
}

// The names a print dialog chose, from its DEVNAMES.
std::string DeviceNameOf(HGLOBAL names) {
    // An empty name is returned when there is no DEVNAMES block or it cannot be locked. The device
    // name sits wDeviceOffset bytes into the block and is read up to 512 characters.
    std::string name;
    if (names == nullptr) return name;
    auto* devNames = static_cast<DEVNAMES*>(GlobalLock(names));
    if (devNames != nullptr) {
        const char* base = reinterpret_cast<const char*>(devNames);
        name.assign(base + devNames->wDeviceOffset, strnlen(base + devNames->wDeviceOffset, 512));
        GlobalUnlock(names);
    }
    return name;
}

HGLOBAL GlobalCopy(const std::vector<BYTE>& bytes) {
    // An empty mode gives a null handle, which leaves the print dialog to use its default printer.
    if (bytes.empty()) return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (copy == nullptr) return nullptr;
    void* to = GlobalLock(copy);
    if (to == nullptr) {
        GlobalFree(copy);
        return nullptr;
    }
    std::memcpy(to, bytes.data(), bytes.size());
    GlobalUnlock(copy);
    return copy;
}

// The print dialog; false when it was cancelled. The printer and settings
// chosen become the application's.
bool AskForPrinter(JobRun& run, PrintInfo& info) {
    PRINTDLGA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = SyslibMainWindow();
    dialog.hDevMode = GlobalCopy(CurrentDevMode());
    // The dialog returns a device context, copies and collation go into the device mode, and the
    // Selection choice is hidden.
    dialog.Flags = PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOSELECTION;
    // A job with an open last page hides the page-range fields. Otherwise the range is handed over
    // as WORDs.
    if (info.maxPage == kOpenLastPage) {
        dialog.Flags |= PD_NOPAGENUMS;
    } else {
        dialog.nMinPage = static_cast<WORD>(info.minPage);
        dialog.nMaxPage = static_cast<WORD>(info.maxPage);
        dialog.nFromPage = static_cast<WORD>(info.fromPage);
        dialog.nToPage = static_cast<WORD>(info.toPage);
    }
    // Success needs both OK and a device context.
    bool chosen = PrintDlgA(&dialog) != FALSE && dialog.hDC != nullptr;
    if (chosen) {
        run.job.printer = DeviceNameOf(dialog.hDevNames);
        if (dialog.hDevMode != nullptr) {
            if (auto* mode = static_cast<DEVMODEA*>(GlobalLock(dialog.hDevMode))) {
                // The dialog's device mode becomes the application's set-up, so later jobs start
                // from it; the next line copies it back into the job.
                KeepDevMode(run.job.printer, mode, GlobalSize(dialog.hDevMode));
                GlobalUnlock(dialog.hDevMode);
            }
        }
        run.job.mode = CurrentDevMode();
        run.job.dc = dialog.hDC;
        // From and to are replaced only when the person chose a page range.
        if (dialog.Flags & PD_PAGENUMS) {
            info.fromPage = dialog.nFromPage;
            info.toPage = dialog.nToPage;
        }
    } else if (dialog.hDC != nullptr) {
        DeleteDC(dialog.hDC);
    }
    // Both dialog handles are freed on every path; KeepDevMode has already copied the bytes.
    if (dialog.hDevMode != nullptr) GlobalFree(dialog.hDevMode);
    if (dialog.hDevNames != nullptr) GlobalFree(dialog.hDevNames);
    return chosen;
}

bool OpenForPrinting(void* user, PrintInfo& info) {
    auto& run = *static_cast<JobRun*>(user);
    // A silent job skips the dialog and uses the current set-up. With no printer the name is
    // empty, CreatePrinterDC gives null and the job does not open.
    if (!info.silent) return AskForPrinter(run, info);
    run.job.printer = CurrentPrinterName();
    run.job.mode = CurrentDevMode();
    run.job.dc = CreatePrinterDC(run.job.printer, run.job.mode, false);
    return run.job.dc != nullptr;
}

bool StartPrintedDocument(void* user) {
    auto& run = *static_cast<JobRun*>(user);
    HWND owner = SyslibMainWindow();
    // The main window is disabled because the abort procedure keeps dispatching its messages
    // during printing.
    if (owner != nullptr && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        run.disabledOwner = owner;
    }
    // Clears the cancel flag left by any earlier job before the new window can set it.
    gProgress = Progress{};
    gProgress.window =
        MakeProgress(owner, run.title, run.job.printer, PrinterPort(run.job.printer));
    // Set before StartDocA so the pump runs for the whole document.
    SetAbortProc(run.job.dc, PumpWhilePrinting);
    DOCINFOA document = {};
    document.cbSize = sizeof document;
    document.lpszDocName = run.title.c_str();
    if (StartDocA(run.job.dc, &document) > 0) return true;
    MessageBoxA(owner, "Failed to start print job.", "Printing", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

bool StartPrintedPage(void* user, int32_t page) {
    auto& run = *static_cast<JobRun*>(user);
    if (gProgress.window != nullptr) {
        // For example, page 3 shows as "Page 3".
        SetDlgItemTextA(gProgress.window, kPageLabelId, ("Page " + std::to_string(page)).c_str());
    }
    if (StartPage(run.job.dc) <= 0) return false;
    // Handlers see job.drawing only between StartPage and EndPage.
    run.drawing.dc = run.job.dc;
    run.drawing.page = PrintableArea(run.job.dc);
    run.job.drawing = &run.drawing;
    return true;
}

bool EndPrintedPage(void* user) {
    auto& run = *static_cast<JobRun*>(user);
    // The page's objects are restored and deleted before EndPage closes the page.
    ReleaseDrawing(run.drawing);
    run.job.drawing = nullptr;
    return EndPage(run.job.dc) > 0;
}

// Reads the flag that the pump sets when Cancel is used.
bool Cancelled(void*) { return gProgress.cancelled; }

void EndPrintedDocument(void* user, bool aborted) {
    auto& run = *static_cast<JobRun*>(user);
    if (aborted) {
        // AbortDoc discards what was spooled; EndDoc sends the document.
        AbortDoc(run.job.dc);
    } else {
        EndDoc(run.job.dc);
    }
}

void EnableOwner(void* user) {
    auto& run = *static_cast<JobRun*>(user);
    if (run.disabledOwner != nullptr) EnableWindow(run.disabledOwner, TRUE);
    // Clearing the handle makes a second call do nothing.
    run.disabledOwner = nullptr;
}

void ReleasePrinting(void* user) {
    auto& run = *static_cast<JobRun*>(user);
    if (gProgress.window != nullptr) DestroyWindow(gProgress.window);
    gProgress = Progress{};
    // Deleting the DC here, after the document has ended, ends the job's use of the printer.
    if (run.job.dc != nullptr) DeleteDC(run.job.dc);
    run.job.dc = nullptr;
}

// Preview: no dialogs; the printer's device context is only the pages'
// reference.
bool OpenForPreview(void* user, PrintInfo&) {
    auto& run = *static_cast<JobRun*>(user);
    run.job.printer = CurrentPrinterName();
    run.job.mode = CurrentDevMode();
    run.job.dc = CreatePrinterDC(run.job.printer, run.job.mode, false);
    return run.job.dc != nullptr;
}

bool StartPreviewPage(void* user, int32_t) {
    auto& run = *static_cast<JobRun*>(user);
    // Past kMaxPreviewPages, starting a page fails, so preview stops at that many pages.
    if (run.pages.size() >= kMaxPreviewPages) return false;
    HDC dc = run.job.dc;
    RECT area = PrintableArea(dc);
    // The metafile's frame in hundredths of a millimetre.
    int dpiX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
    int dpiY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
    // For example, a 4800 by 6600 pixel area at 600 dpi gives 4800*2540/600 = 20320 and 27940, a
    // 203.2 by 279.4 mm frame.
    RECT frame = {0, 0, MulDiv(area.right, 2540, dpiX), MulDiv(area.bottom, 2540, dpiY)};
    // With the printer as reference and no file name, the page is an in-memory metafile measured
    // in printer units.
    run.pageDc = CreateEnhMetaFileA(dc, nullptr, &frame, nullptr);
    if (run.pageDc == nullptr) return false;
    run.drawing.dc = run.pageDc;
    run.drawing.page = area;
    run.job.drawing = &run.drawing;
    return true;
}

bool EndPreviewPage(void* user) {
    auto& run = *static_cast<JobRun*>(user);
    // Objects are released before the metafile closes so that none remain selected into it.
    ReleaseDrawing(run.drawing);
    run.job.drawing = nullptr;
    HENHMETAFILE page = CloseEnhMetaFile(run.pageDc);
    run.pageDc = nullptr;
    if (page == nullptr) return false;
    run.pages.push_back(page);
    return true;
}

// Preview cannot be cancelled and has no document to start or end and no owner window to enable.
bool Never(void*) { return false; }
bool Always(void*) { return true; }
void Nothing(void*) {}
void NoDocument(void*, bool) {}

// Runs the loop with `device` over a fresh job; false when another job runs.
bool RunJob(JobRun& run, PrintLoopDevice device) {
    if (gActiveJob != nullptr) return false;
    gActiveJob = &run.job;
    // The device's user is this run on the caller's stack, which is valid only while RunPrintLoop
    // runs.
    device.user = &run;
    device.event = Event;
    RunPrintLoop(run.job.info, device);
    gActiveJob = nullptr;
    return true;
}

}  // namespace

bool SelectIntoDrawing(PrinterDrawing& drawing, HGDIOBJ object) {
    if (object == nullptr) return false;
    HGDIOBJ* own = nullptr;
    HGDIOBJ* first = nullptr;
    // Only fonts, plain or extended pens and brushes are taken. Every other object is deleted, so
    // the caller gives up `object` in every case.
    switch (GetObjectType(object)) {
        case OBJ_FONT: own = &drawing.font, first = &drawing.firstFont; break;
        case OBJ_PEN:
        case OBJ_EXTPEN: own = &drawing.pen, first = &drawing.firstPen; break;
        case OBJ_BRUSH: own = &drawing.brush, first = &drawing.firstBrush; break;
        default: DeleteObject(object); return false;
    }
    // With no page open there is no DC, so the object is deleted and false is returned.
    HGDIOBJ previous = drawing.dc != nullptr ? SelectObject(drawing.dc, object) : nullptr;
    if (previous == nullptr || previous == HGDI_ERROR) {
        DeleteObject(object);
        return false;
    }
    // Only the first replacement is recorded, which is the page's own object. ReleaseDrawing
    // restores that one rather than an owned one.
    if (*first == nullptr) *first = previous;
    // The previously owned object was just deselected by this selection, so it can be deleted.
    if (*own != nullptr) DeleteObject(*own);
    *own = object;
    return true;
}

PrinterJob* ActivePrinterJob() { return gActiveJob; }

RECT PrintableArea(HDC dc) {
    // Width and height of the printable area in device pixels, with its corner as the origin.
    return RECT{0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
}

bool ApplyJobDevMode(PrinterJob& job) {
    const DEVMODEA* mode = DevModeOf(job.mode);
    // False when there is no DC, when the mode is shorter than a DEVMODEA, or when ResetDCA fails.
    return job.dc != nullptr && mode != nullptr && ResetDCA(job.dc, mode) != nullptr;
}

void RunPrintJob(const std::string& title, PrinterEventCall event, void* user) {
    JobRun run;
    // substr keeps at most 31 characters and leaves shorter titles as they are.
    run.title = title.substr(0, 31);
    run.call = event;
    run.user = user;
    PrintLoopDevice device;
    device.open = OpenForPrinting;
    device.startDocument = StartPrintedDocument;
    device.startPage = StartPrintedPage;
    device.endPage = EndPrintedPage;
    device.cancelled = Cancelled;
    device.endDocument = EndPrintedDocument;
    device.finish = EnableOwner;
    device.release = ReleasePrinting;
    // When another job is already running, nothing happens.
    RunJob(run, device);
}

void RunPrintPreview(const std::string& title, PrinterEventCall event, void* user) {
    JobRun run;
    run.title = title.substr(0, 31);
    run.call = event;
    run.user = user;
    run.job.preview = true;
    PrintLoopDevice device;
    device.open = OpenForPreview;
    device.startDocument = Always;
    device.startPage = StartPreviewPage;
    device.endPage = EndPreviewPage;
    device.cancelled = Never;
    device.endDocument = NoDocument;
    device.finish = Nothing;
    // Closes and deletes a page metafile still open when the loop stopped in the middle of a page.
    device.release = [](void* user) {
        auto& run = *static_cast<JobRun*>(user);
        if (run.pageDc != nullptr) DeleteEnhMetaFile(CloseEnhMetaFile(run.pageDc));
        run.pageDc = nullptr;
    };
    // Returns at once when another job is running, before anything has been made.
    if (!RunJob(run, device)) return;
    bool print = false;
    // The window is shown only when there are pages, a port and a reference DC. The page size is
    // the printer's printable area in device units.
    if (!run.pages.empty() && gPreviewPort.show != nullptr && run.job.dc != nullptr) {
        RECT area = PrintableArea(run.job.dc);
        print = gPreviewPort.show(SyslibMainWindow(), run.pages, SIZE{area.right, area.bottom});
    }
    // The pages and the DC are deleted once the window has closed, whatever it returned.
    for (HENHMETAFILE page : run.pages) DeleteEnhMetaFile(page);
    if (run.job.dc != nullptr) DeleteDC(run.job.dc);
    // Printing starts only now, after RunJob has cleared gActiveJob, so the new job is allowed to
    // run.
    if (print) RunPrintJob(title, event, user);
}

void SetPrintPreviewPort(const PrintPreviewPort& port) { gPreviewPort = port; }

}  // namespace kelpo
