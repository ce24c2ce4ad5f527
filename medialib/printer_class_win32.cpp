// The Printer class (Windows only): print jobs and print preview driven by
// script events. `Printer()` and `new Printer()` give the class object,
// whose print() and printPreview() run a job; each handler is called with
// a temporary Printer as `this`, through which it reads and changes the
// job and (in onPrint) draws on the page. That instance works only while
// its event runs: kept and used later, it behaves as outside a job.
// Nothing here raises: without a job or with too few arguments members
// answer Undefined (measures Null, getTextHeight 0, properties -1).
#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "medialib/classes.h"
#include "medialib/codecs.h"
#include "medialib/drawing_target_win32.h"
#include "medialib/image_objects_win32.h"
#include "medialib/print_layout.h"
#include "medialib/printer_job_win32.h"
#include "medialib/printer_setup_win32.h"
#include "runtime/script_api.h"
#include "syslib/engine_entry.h"
#include "syslib/font_object_win32.h"
#include "syslib/host_window_win32.h"

namespace kelpo {
namespace {

// The enumerators follow the rows of kMethods one for one and in the same order, so a new method
// needs its row and its enumerator at the same position, or the numbers PrinterMethod switches on
// name a different row.
enum Method {
    kPrint,
    kPrintPreview,
    kPrintText,
    kPrintText2,
    kGetTextHeight,
    kGetTextExtent,
    kGetTabbedTextExtent,
    kGetWrappedTextExtent,
    kPrintImage,
    kPrintSwf,
    kGetImageSize,
    kLine,
    kRectangle,
    kRoundRect,
    kEllipse,
    kFillRect
};
// One row per script method, in the order of Method: its name and the signature text shown for it.
const MemberRow kMethods[] = {
    {"print",
     "print() -> nothing: runs a print job: onPreparePrinting, the print dialog (unless "
     "silent), onBeginPrinting, onNewPage and onPrint for each page, onEndPrinting"},
    {"printPreview",
     "printPreview() -> nothing: runs the same events into the \"Print preview\" window; its "
     "Print button then prints"},
    {"printText",
     "printText(text, x, y, width, height, format) -> Integer: draws the text into the "
     "rectangle with DrawText's format flags; the height drawn"},
    {"printText2",
     "printText2(text, x, y, width, height [, tabChars [, wrap]]) -> String: draws the text "
     "with tabs (tabChars / 4 average characters apart, 32 when -1) and word wrap (true); the "
     "text that did not fit, or null"},
    {"getTextHeight",
     "getTextHeight(text, x, y, width, height, wrap) -> Integer: the height the text needs in "
     "that width, wrapped when wrap is true, else as one line"},
    {"getTextExtent", "getTextExtent(text) -> Object: {width, height} of the text in the font"},
    {"getTabbedTextExtent",
     "getTabbedTextExtent(text [, tabChars]) -> Object: {width, height} with tabs expanded "
     "(tabChars 32 when missing or 0 or less)"},
    {"getWrappedTextExtent",
     "getWrappedTextExtent(text, width [, tabChars]) -> Object: {width, height} of the text "
     "wrapped to the width when it is wider"},
    {"printImage",
     "printImage(image, x, y, width, height) -> Boolean: stretches an Image, or the picture "
     "file at a path, into the rectangle"},
    {"printSWF",
     "printSWF(path, frame, x, y, width, height) -> Boolean: draws that frame of a movie file "
     "into the rectangle"},
    {"getImageSize",
     "getImageSize(image) -> Object: {width, height} in printer pixels that print the Image as "
     "large as it shows on screen"},
    {"line", "line(x1, y1, x2, y2) -> Boolean: a line with the pen"},
    {"rectangle",
     "rectangle(x, y, width, height) -> Boolean: outlined with the pen, filled with the brush"},
    {"roundRect",
     "roundRect(x, y, width, height, cornerWidth, cornerHeight) -> Boolean: a rounded "
     "rectangle"},
    {"ellipse",
     "ellipse(x, y, width, height) -> Boolean: outlined with the pen, filled with the brush"},
    {"fillRect",
     "fillRect(x, y, width, height, fill) -> Boolean: fills with an Integer colour 0xBBGGRR or "
     "a brush Object {style, color, hatch}, without outline"},
};
// The enumerators follow the rows of kProperties one for one; the five handler enumerators are
// mapped to PrintEvent slots by HandlerOfProperty, not by their position here.
enum Property {
    kPageHeight,
    kPageWidth,
    kPageCount,
    kPrinterIndex,
    kPrinters,
    kTitle,
    kOrientation,
    kPaperSize,
    kCopies,
    kContinuePrinting,
    kSilent,
    kOnPreparePrinting,
    kOnBeginPrinting,
    kOnEndPrinting,
    kOnNewPage,
    kOnPrint,
    kFont,
    kBrush,
    kPen,
    kBkColor,
    kTextColor,
    kBkMode
};
// One row per script property, in the order of Property.
const MemberRow kProperties[] = {
    {"pageHeight",
     "Integer, read-only: the page's drawing height in device units; -1 outside a job"},
    {"pageWidth", "Integer, read-only: the page's drawing width in device units; -1 outside a job"},
    {"pageCount", "Integer, write-only: the job prints pages 0 to pageCount - 1"},
    {"printerIndex",
     "Integer: the current printer's index in printers (-1 when not listed); writing one "
     "chooses that printer"},
    {"printers", "Array, read-only: the names of the installed printers"},
    {"title", "String: the document's name (the main window's caption when empty)"},
    {"orientation",
     "Boolean: true for landscape; written during a job, applied to its device context"},
    {"paperSize", "Integer: the paper size code; written during a job, applied to it"},
    {"copies", "Integer: copies; written during a job (above 0), applied to it"},
    {"continuePrinting", "Boolean: false ends the job after the current page"},
    {"silent", "Boolean: print without the print dialog (set it in onPreparePrinting)"},
    {"onPreparePrinting", "Function: called before the print dialog, with 0"},
    {"onBeginPrinting", "Function: called when the device context is made, with 0"},
    {"onEndPrinting", "Function: called when the job ends, with 0"},
    {"onNewPage", "Function: called before each page, with its number"},
    {"onPrint", "Function: called to draw each page, with its number"},
    {"font", "FontObject, write-only: the font (and its colour) for text"},
    {"brush", "Object, write-only: {style (0), color (0xFFFFFF), hatch (0)} fills shapes"},
    {"pen", "Object, write-only: {style (0), width (1), color (0xFFFFFF)} draws lines"},
    {"bkColor", "Integer, write-only: the background colour 0xBBGGRR"},
    {"textColor", "Integer, write-only: the text colour 0xBBGGRR"},
    {"bkMode", "Boolean, write-only: true draws text on a transparent background"},
};

// One slot per PrintEvent enumerator, from kPrepare to kPrint.
constexpr int kHandlerCount = 5;

// The handlers each engine set, in the order of PrintEvent.
struct PrinterClassData {
    // Indexed by the PrintEvent value cast to int; every slot holds Undefined from registration
    // until a Function is assigned.
    Value handlers[kHandlerCount];
};

// A handler's `this`: the job it may touch, while its event runs.
struct PrinterData {
    // Non-null only while CallHandler runs the handler; it is cleared afterwards, so a kept
    // instance reads as being outside a job.
    PrinterJob* job;
};

// The document title, shared by every engine like the printer set-up.
std::string& Title() {
    // A function-local static: every engine reads and writes the same string, and it outlives
    // every job.
    static std::string title;
    return title;
}

// Maps a handler property to its slot in PrinterClassData::handlers, for example kOnNewPage to 3
// (PrintEvent::kNewPage); any other property gives -1, which PrinterProperty takes to mean "not a
// handler".
int HandlerOfProperty(int member) {
    switch (member) {
        case kOnPreparePrinting: return static_cast<int>(PrintEvent::kPrepare);
        case kOnBeginPrinting: return static_cast<int>(PrintEvent::kBegin);
        case kOnEndPrinting: return static_cast<int>(PrintEvent::kEnd);
        case kOnNewPage: return static_cast<int>(PrintEvent::kNewPage);
        case kOnPrint: return static_cast<int>(PrintEvent::kPrint);
    }
    return -1;
}

// ---- Events ------------------------------------------------------------------

struct EventTarget {
    // The engine in which the handlers run.
    ScriptContext* context;
    // The Printer class whose class data holds the handlers and whose instances become each
    // handler's `this`.
    NativeClass* klass;
};

// Called by the job for each event. When the handler slot for that event holds a Function, it
// makes a new Printer instance bound to the job, calls the handler with that instance as `this`,
// and unbinds it afterwards. When the slot is empty nothing is created.
void CallHandler(void* user, PrinterJob& job, PrintEvent event, int32_t page) {
    auto* target = static_cast<EventTarget*>(user);
    ScriptContext* context = target->context;
    auto* own = static_cast<PrinterClassData*>(ClassData(target->klass));
    Value handler = own->handlers[static_cast<int>(event)];
    // An event without a Function handler is skipped, and no instance is made for it.
    if (handler.tag != ValueTag::Function) return;
    Value self = MakeUndefined();
    auto* data = NewInstanceOf<PrinterData>(context, target->klass, &self);
    data->job = &job;
    // The page goes in args[1], the slot where this file's members read their first script
    // argument; it is 0 for kPrepare, kBegin and kEnd.
    Value args[2] = {MakeInteger(1), MakeInteger(page)};
    bool called = false;
    // A raise inside the handler is caught here, so the job goes on to its next event instead of
    // unwinding through the device code.
    CatchRaise(context, [&] {
        // Roots the handler and the instance for the length of the call, so a collection inside
        // the handler cannot free them.
        CallbackRoots roots(context);
        roots.Push(handler);
        roots.Push(self);
        called = CallValue(context, &self, &handler, 2, args) != 0;
    });
    // A handler that fails is only traced, together with the engine's error text.
    if (!called) TraceLinef("Printer: %s", ContextErrorText(context));
    // Unbinding after the call is what turns a saved `this` into an instance outside any job.
    data->job = nullptr;
}

// The document name: the title property when it is set, otherwise the main window's caption, cut
// to the 256-byte buffer; it is empty when there is no main window.
std::string JobTitle() {
    if (!Title().empty()) return Title();
    char caption[256] = "";
    if (HWND main = SyslibMainWindow()) GetWindowTextA(main, caption, sizeof caption);
    return caption;
}

// ---- Arguments ------------------------------------------------------------------

// Integer arguments first..first+count-1 (converted with ToInt32); false
// when one is missing.
bool IntArgs(ScriptContext* context, Value* args, int first, int count, int32_t* out) {
    // Only the last argument of the run is checked, because HasArg for that index also covers the
    // ones before it. For example, first 2 and count 4 need args[5] to exist.
    if (!HasArg(args, first + count - 1)) return false;
    // ToInt32 converts each argument whatever its type, so a string or a float is accepted here as
    // well.
    for (int i = 0; i < count; i++) out[i] = ToInt32(context, args[first + i]);
    return true;
}

// The far edge of a rectangle, kept inside the coordinate range.
int32_t Far(int32_t start, int32_t size) {
    // The sum is done in 64 bits and clamped, so an edge past the range stops at it: start
    // 2147483000 with size 1000 gives INT32_MAX instead of wrapping to a negative value.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{start} + size, INT32_MIN, INT32_MAX));
}

// An Integer property of an object argument, or `fallback`.
int32_t FieldOf(ScriptContext* context, const Value& object, const char* name, int32_t fallback) {
    // A non-object argument, a missing property and an Undefined one all give the fallback. Any
    // other value is converted with ToInt32.
    if (object.tag != ValueTag::Object) return fallback;
    Value value;
    if (!GetProperty(context, object.object, InternAtom(context, name), &value) ||
        value.tag == ValueTag::Undefined) {
        return fallback;
    }
    return ToInt32(context, value);
}

// A brush from {style, color, hatch}: solid, hollow or hatched. Pattern
// styles would take `hatch` as a bitmap handle or a memory address, so they
// are refused.
HBRUSH BrushOf(ScriptContext* context, const Value& object) {
    // The defaults give a solid white brush: style BS_SOLID, colour 0xFFFFFF and hatch 0.
    LOGBRUSH brush;
    brush.lbStyle = static_cast<UINT>(FieldOf(context, object, "style", BS_SOLID));
    // Only the low 24 bits are kept, so a value with high bits set still gives a plain 0xBBGGRR
    // colour.
    brush.lbColor = static_cast<COLORREF>(FieldOf(context, object, "color", 0xFFFFFF)) & 0xFFFFFF;
    // The hatch is cut to its low byte before use.
    brush.lbHatch = static_cast<ULONG_PTR>(FieldOf(context, object, "hatch", 0) & 0xFF);
    if (brush.lbStyle != BS_SOLID && brush.lbStyle != BS_NULL && brush.lbStyle != BS_HATCHED) {
        return nullptr;
    }
    // The caller owns the brush: Shape deletes it after FillRect, and WriteDrawing hands it to
    // SelectIntoDrawing.
    return CreateBrushIndirect(&brush);
}

// Builds a plain script object {width, height}; the 64-bit parameters let the wrapped height (line
// height times line count) pass through without narrowing.
Value SizeObject(ScriptContext* context, int64_t width, int64_t height) {
    ScriptObject* object = NewObject(context);
    Value result = MakeObject(object);
    PutProperty(context, object, InternAtom(context, "width"), MakeInteger(width));
    PutProperty(context, object, InternAtom(context, "height"), MakeInteger(height));
    return result;
}

// The text of an argument as ToString gives it.
std::u16string TextArg(ScriptContext* context, Value* args, int k) {
    // When ToString does not give a String, the text is taken as empty rather than failing.
    Value text = ToString(context, args[k]);
    if (text.tag != ValueTag::String) return std::u16string();
    return std::u16string(text.string->chars, text.string->length);
}

// ---- Text --------------------------------------------------------------------

int32_t GdiWidth(void* user, const char16_t* chars, size_t count) {
    // user carries the HDC whose selected font measures the text. Counts above INT_MAX are cut to
    // INT_MAX, the largest value GDI's int parameter can hold.
    SIZE size = {};
    GetTextExtentPoint32W(static_cast<HDC>(user), reinterpret_cast<const wchar_t*>(chars),
                          static_cast<int>(std::min<size_t>(count, INT_MAX)), &size);
    return size.cx;
}

// Tab stops `tabChars` quarters of an average character apart (32: eight).
int32_t TabStop(HDC dc, int32_t tabChars) {
    // Missing or non-positive values fall back to 32, that is eight average characters.
    if (tabChars <= 0) tabChars = 32;
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    // The product is formed in 64 bits before dividing by 4. For example, tabChars 32 with an
    // average width of 50 device units gives 32 × 50 / 4 = 400.
    return static_cast<int32_t>(int64_t{tabChars} * metrics.tmAveCharWidth / 4);
}

// The distance between the baselines of two lines: the font height plus its external leading. For
// example, 100 + 10 gives 110 device units.
int32_t LineHeight(HDC dc) {
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    return metrics.tmHeight + metrics.tmExternalLeading;
}

// printText2: the text is laid out with LayoutText, and each line is drawn piece by piece at its
// tab positions, clipped to the box. The result is the text that did not fit, or Null when
// everything fitted. Null is also the answer when x, y, width or height is missing.
Value PrintText2(ScriptContext* context, HDC dc, Value* args) {
    int32_t box[4];
    if (!IntArgs(context, args, 2, 4, box)) return MakeNull();
    std::u16string text = TextArg(context, args, 1);
    // args[6] is tabChars and args[7] is wrap. A missing tabChars gives -1, which TabStop turns
    // into 32; a missing wrap means true.
    int32_t tabChars = HasArg(args, 6) ? ToInt32(context, args[6]) : -1;
    bool wrap = HasArg(args, 7) ? ToBoolean(context, args[7]) : true;
    // The same GDI measure is used for layout and for drawing, so the breaks LayoutText chooses
    // match the widths that are drawn.
    const TextMeasure measure{GdiWidth, dc};
    const int32_t tabStop = TabStop(dc, tabChars);
    const int32_t lineHeight = LineHeight(dc);
    TextLayout layout =
        LayoutText(text.data(), text.size(), box[2], box[3], lineHeight, tabStop, wrap, measure);
    // ETO_CLIPPED with this rectangle clips the lines that run on past the right edge when wrap is
    // false, and any glyphs that stick out of the box.
    RECT clip = {box[0], box[1], Far(box[0], box[2]), Far(box[1], box[3])};
    // Kept in 64 bits, so adding lineHeight for each line cannot overflow while the loop runs.
    int64_t y = box[1];
    for (const LaidOutLine& line : layout.lines) {
        const char16_t* chars = text.data() + line.start;
        for (const TabSegment& piece : TabSegments(chars, line.length, tabStop, measure)) {
            // piece.x is relative to the line's start, so it is offset from the box's left edge
            // through Far.
            ExtTextOutW(dc, Far(box[0], piece.x), static_cast<int>(y), ETO_CLIPPED, &clip,
                        reinterpret_cast<const wchar_t*>(chars + piece.start),
                        static_cast<UINT>(piece.length), nullptr);
        }
        y += lineHeight;
    }
    // LayoutText sets rest to the text's length when every line fitted, and that case answers
    // Null.
    if (layout.rest >= text.size()) return MakeNull();
    return NewString(context, text.data() + layout.rest,
                     static_cast<uint32_t>(text.size() - layout.rest));
}

// DrawText's measure of the text in `width`.
int32_t DrawnHeight(HDC dc, const std::u16string& text, int32_t width, UINT format) {
    // With a right edge of `width` and DT_CALCRECT, DrawTextW only measures and does not draw; its
    // return value is the height the text takes.
    RECT rect = {0, 0, width, 0};
    return DrawTextW(dc, reinterpret_cast<const wchar_t*>(text.c_str()),
                     static_cast<int>(std::min<size_t>(text.size(), INT_MAX)), &rect,
                     format | DT_CALCRECT);
}

// The three extent methods. getTextExtent measures the text on one line and leaves tabs
// unexpanded. getTabbedTextExtent expands its tabs. getWrappedTextExtent returns the tabbed size
// unchanged when it fits the width; otherwise it gives that width and the height printText2 would
// take.
Value Measure(ScriptContext* context, HDC dc, int member, Value* args) {
    if (!HasArg(args, 1)) return MakeNull();
    std::u16string text = TextArg(context, args, 1);
    const wchar_t* chars = reinterpret_cast<const wchar_t*>(text.c_str());
    const int length = static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
    if (member == kGetTextExtent) {
        SIZE size = {};
        GetTextExtentPoint32W(dc, chars, length, &size);
        return SizeObject(context, size.cx, size.cy);
    }
    // tabChars is args[2] for getTabbedTextExtent(text, tabChars) and args[3] for
    // getWrappedTextExtent(text, width, tabChars).
    const int tabArg = member == kGetTabbedTextExtent ? 2 : 3;
    int32_t tabChars = HasArg(args, tabArg) ? ToInt32(context, args[tabArg]) : 32;
    // Never below 1, because GetTabbedTextExtentW takes this single value as the distance between
    // every tab stop.
    int tabStop = std::max(1, TabStop(dc, tabChars));
    DWORD extent = GetTabbedTextExtentW(dc, chars, length, 1, &tabStop);
    // GetTabbedTextExtentW packs both sides into one DWORD, so each side comes back as 16 bits.
    const int32_t width = LOWORD(extent), height = HIWORD(extent);
    if (member == kGetTabbedTextExtent) return SizeObject(context, width, height);
    if (!HasArg(args, 2)) return MakeNull();
    const int32_t wanted = ToInt32(context, args[2]);
    // A text no wider than the requested width keeps its one-line size.
    if (width <= wanted) return SizeObject(context, width, height);
    // The height printText2 takes for the text in that width.
    TextLayout layout = LayoutText(text.data(), text.size(), wanted, INT32_MAX, LineHeight(dc),
                                   tabStop, true, TextMeasure{GdiWidth, dc});
    // An unlimited height lets every line fit, so the line count alone sets the height. For
    // example, 3 lines of height 110 give 330.
    return SizeObject(context, wanted, int64_t{LineHeight(dc)} * layout.lines.size());
}

// ---- Pictures ---------------------------------------------------------------

bool StretchPicture(HDC dc, const Dib& dib, const int32_t* box) {
    // The header is built from the Dib's own fields; StretchDIBits reads the pixel format and the
    // row layout from it.
    std::vector<uint8_t> header = DibHeaderBytes(dib);
    // With HALFTONE, GDI's documentation asks for the brush origin to be set afterwards, which the
    // next line does.
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    // The whole picture (0, 0, width, height) is stretched into the box. StretchDIBits returns the
    // number of scan lines copied, so any positive count counts as success.
    return StretchDIBits(dc, box[0], box[1], box[2], box[3], 0, 0, dib.width, dib.height,
                         dib.bits.data(), reinterpret_cast<const BITMAPINFO*>(header.data()),
                         DIB_RGB_COLORS, SRCCOPY) > 0;
}

// An Image object is used directly. Otherwise a string path is read through the codec chosen for
// that path, and any step that fails gives false.
bool PrintImage(ScriptContext* context, HDC dc, Value* args) {
    int32_t box[4];
    if (!IntArgs(context, args, 2, 4, box)) return false;
    if (const Dib* dib = DibOfImage(context, args[1])) return StretchPicture(dc, *dib, box);
    std::string path;
    // The path must be a string and must convert within kMaxPathText; otherwise the call gives
    // false without touching the file system.
    if (!IsStringArg(args, 1) || !BoundedAnsi(context, args[1], kMaxPathText, path)) return false;
    const PictureCodec* codec = CodecForPath(path);
    std::vector<uint8_t> bytes;
    Dib dib;
    if (codec == nullptr || codec->read == nullptr || !ReadPictureFile(path, &bytes) ||
        !codec->read(bytes.data(), bytes.size(), ReadRequest{}, &dib)) {
        return false;
    }
    return StretchPicture(dc, dib, box);
}

struct Resolutions {
    int32_t screenX, screenY, printerX, printerY;
};
// The screen's resolution comes from the desktop DC, which is released before returning, so each
// call is balanced.
Resolutions ResolutionsOf(HDC printer) {
    HDC screen = GetDC(nullptr);
    Resolutions r = {GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY),
                     GetDeviceCaps(printer, LOGPIXELSX), GetDeviceCaps(printer, LOGPIXELSY)};
    ReleaseDC(nullptr, screen);
    return r;
}

// The movie frame is drawn at its screen size and stretched to the
// rectangle, so it prints as large as it would show.
bool PrintSwf(ScriptContext* context, HDC dc, Value* args) {
    // numbers[0] is the frame, and numbers[1..4] are x, y, width and height; the path is args[1].
    int32_t numbers[5];
    std::string path;
    if (!IsStringArg(args, 1) || !BoundedAnsi(context, args[1], kMaxPathText, path) ||
        !IntArgs(context, args, 2, 5, numbers)) {
        return false;
    }
    const int32_t* box = numbers + 1;
    const MediaMoviePort& port = CurrentMediaMoviePort();
    // An empty or negative rectangle, or no movie drawing function in the current port, gives
    // false before any file is touched.
    if (box[2] <= 0 || box[3] <= 0 || port.drawMovieFile == nullptr) return false;
    DWORD attributes = GetFileAttributesA(path.c_str());
    // A path that does not exist, or one that names a directory, is refused here.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    Resolutions r = ResolutionsOf(dc);
    // The printer-pixel box is turned back into screen pixels for drawing. For example, a width of
    // 1200 at 600 dpi with a 96 dpi screen gives 192.
    int32_t width = PrinterToScreen(box[2], r.screenX, r.printerX);
    int32_t height = PrinterToScreen(box[3], r.screenY, r.printerY);
    Dib dib;
    // The frame is drawn into a white DIB of that screen size and then stretched to the full box
    // by StretchPicture.
    bool drawn = DrawIntoDib(width, height, RGB(255, 255, 255), &dib, [&](HDC target) {
        return port.drawMovieFile(path.c_str(), numbers[0], width, height, target);
    });
    return drawn && StretchPicture(dc, dib, box);
}

// Needs only the job's device context, not a page drawing, so it answers in any handler of a job
// that has one. For example, a 100-pixel Image with a 96 dpi screen and a 600 dpi printer gives
// 625.
Value ImageSize(ScriptContext* context, HDC dc, Value* args) {
    const Dib* dib = HasArg(args, 1) ? DibOfImage(context, args[1]) : nullptr;
    if (dib == nullptr) return MakeNull();
    Resolutions r = ResolutionsOf(dc);
    return SizeObject(context, ScreenToPrinter(dib->width, r.screenX, r.printerX),
                      ScreenToPrinter(dib->height, r.screenY, r.printerY));
}

// ---- Shapes --------------------------------------------------------------------

Value Shape(ScriptContext* context, HDC dc, int member, Value* args) {
    // Room for the largest argument run, which is roundRect's 6 integers.
    int32_t n[6];
    const int count = member == kRoundRect ? 6 : member == kFillRect ? 5 : 4;
    // fillRect takes 4 integers and then a fill, which may be an Integer or an Object, so the fill
    // is checked for separately and not converted here.
    if (member == kFillRect) {
        if (!IntArgs(context, args, 1, 4, n) || !HasArg(args, 5)) return MakeUndefined();
    } else if (!IntArgs(context, args, 1, count, n)) {
        return MakeUndefined();
    }
    // right and bottom serve every shape except line, whose n[2] and n[3] are the end point rather
    // than a size.
    const int32_t right = Far(n[0], n[2]), bottom = Far(n[1], n[3]);
    bool done = false;
    switch (member) {
        // The line is drawn with the current pen, from (x1, y1) to (x2, y2).
        case kLine: done = MoveToEx(dc, n[0], n[1], nullptr) && LineTo(dc, n[2], n[3]); break;
        case kRectangle: done = Rectangle(dc, n[0], n[1], right, bottom); break;
        case kEllipse: done = Ellipse(dc, n[0], n[1], right, bottom); break;
        case kRoundRect: done = RoundRect(dc, n[0], n[1], right, bottom, n[4], n[5]); break;
        case kFillRect: {
            HBRUSH brush =
                args[5].tag == ValueTag::Object
                    ? BrushOf(context, args[5])
                    : CreateSolidBrush(static_cast<COLORREF>(ToInt32(context, args[5])) & 0xFFFFFF);
            // A refused brush leaves done false, so the call answers false.
            if (brush == nullptr) break;
            RECT rect = {n[0], n[1], right, bottom};
            done = FillRect(dc, &rect, brush) != 0;
            // The brush was made for this one call and is deleted after it.
            DeleteObject(brush);
            break;
        }
    }
    return MakeBoolean(done);
}

// ---- Members -------------------------------------------------------------------

void RunJob(ScriptContext* context, NativeClass* klass, bool preview) {
    // target is a local, so the pointer handed to the job is valid only while RunPrintPreview or
    // RunPrintJob is running.
    EventTarget target{context, klass};
    if (preview) {
        RunPrintPreview(JobTitle(), CallHandler, &target);
    } else {
        RunPrintJob(JobTitle(), CallHandler, &target);
    }
}

// Method dispatch. print and printPreview run on any instance, the class object included.
// getImageSize needs a job with a device context. Every other member needs the page drawing that
// exists during onPrint.
int PrinterMethod(ScriptContext* context, NativeClass* klass, void* data, int member, Value* out,
                  Value* args) {
    if (member == kPrint || member == kPrintPreview) {
        RunJob(context, klass, member == kPrintPreview);
        return 1;
    }
    // The class object is bound with null data, so for it, as for a kept handler instance, job is
    // null.
    PrinterJob* job = data != nullptr ? static_cast<PrinterData*>(data)->job : nullptr;
    // Measures answer Null outside onPrint, getTextHeight 0, drawing Undefined.
    const bool measure = member == kPrintText2 || member == kGetTextExtent ||
                         member == kGetTabbedTextExtent || member == kGetWrappedTextExtent;
    if (member == kGetImageSize) {
        *out =
            job != nullptr && job->dc != nullptr ? ImageSize(context, job->dc, args) : MakeNull();
        return 1;
    }
    // Outside onPrint the drawing members leave *out unset. The measures, printText2 among them,
    // answer Null, and getTextHeight answers 0.
    if (job == nullptr || job->drawing == nullptr) {
        if (measure) *out = MakeNull();
        if (member == kGetTextHeight) *out = MakeInteger(0);
        return 1;
    }
    HDC dc = job->drawing->dc;
    switch (member) {
        case kPrintText: {
            int32_t n[5];
            // args[1] is the text; args[2..6] are x, y, width, height and DrawText's format.
            if (!IntArgs(context, args, 2, 5, n)) break;
            std::u16string text = TextArg(context, args, 1);
            RECT rect = {n[0], n[1], Far(n[0], n[2]), Far(n[1], n[3])};
            // DT_MODIFYSTRING would write past the text.
            UINT format = static_cast<UINT>(n[4]) & ~static_cast<UINT>(DT_MODIFYSTRING);
            *out = MakeInteger(DrawTextW(dc, reinterpret_cast<const wchar_t*>(text.c_str()),
                                         static_cast<int>(std::min<size_t>(text.size(), INT_MAX)),
                                         &rect, format));
            break;
        }
        case kPrintText2: *out = PrintText2(context, dc, args); break;
        case kGetTextHeight: {
            int32_t n[4];
            // x and y (args[2], args[3]) are only checked for presence; the height depends on the
            // width n[2] and the wrap flag in args[6].
            if (!IntArgs(context, args, 2, 4, n) || !HasArg(args, 6)) {
                *out = MakeInteger(0);
                break;
            }
            UINT format = ToBoolean(context, args[6]) ? DT_WORDBREAK : DT_SINGLELINE;
            *out = MakeInteger(
                DrawnHeight(dc, TextArg(context, args, 1), n[2], format | DT_EXPANDTABS));
            break;
        }
        case kGetTextExtent:
        case kGetTabbedTextExtent:
        case kGetWrappedTextExtent: *out = Measure(context, dc, member, args); break;
        case kPrintImage:
            // With fewer than 5 arguments, *out is left as it was.
            if (HasArg(args, 5)) *out = MakeBoolean(PrintImage(context, dc, args));
            break;
        case kPrintSwf:
            // printSWF needs the path and five integers, so args[6] must exist.
            if (HasArg(args, 6)) *out = MakeBoolean(PrintSwf(context, dc, args));
            break;
        // Every method not handled above is a shape: line, rectangle, roundRect, ellipse or
        // fillRect.
        default: *out = Shape(context, dc, member, args); break;
    }
    return 1;
}

// The device mode a setting reads from: the job's, else the application's.
std::vector<BYTE> ModeFor(PrinterJob* job) { return job != nullptr ? job->mode : CurrentDevMode(); }

// The index of the current printer name in the installed list, compared exactly; -1 when the name
// is not in the list.
int32_t PrinterIndex() {
    std::vector<std::string> printers = InstalledPrinters();
    std::string current = CurrentPrinterName();
    for (size_t i = 0; i < printers.size(); i++) {
        if (printers[i] == current) return static_cast<int32_t>(i);
    }
    return -1;
}

// A fresh array of the installed printer names, in the order InstalledPrinters returns them.
Value PrinterList(ScriptContext* context) {
    std::vector<std::string> printers = InstalledPrinters();
    Value list = NewArray(context, printers.size());
    for (size_t i = 0; i < printers.size(); i++) {
        ArraySet(context, list, AnsiString(context, printers[i]), i);
    }
    return list;
}

// Reads from a copy of the device mode, the job's or the application's, so reading changes
// nothing. -1 when there is no device mode.
Value ReadSetting(int member, PrinterJob* job) {
    std::vector<BYTE> mode = ModeFor(job);
    const DEVMODEA* devMode = DevModeOf(mode);
    if (devMode == nullptr) return MakeInteger(-1);
    switch (member) {
        case kOrientation: return MakeBoolean(devMode->dmOrientation == DMORIENT_LANDSCAPE);
        case kPaperSize: return MakeInteger(devMode->dmPaperSize);
        // The only property left for the default branch is kCopies.
        default: return MakeInteger(devMode->dmCopies);
    }
}

// Settings written during a job change its device mode and its device
// context; outside a job they are ignored.
void WriteSetting(ScriptContext* context, int member, PrinterJob* job, const Value& value) {
    // DevModeOf is given the job's own bytes here, not a copy, so the writes below change the
    // job's device mode.
    DEVMODEA* devMode = job != nullptr ? DevModeOf(job->mode) : nullptr;
    if (devMode == nullptr) return;
    if (member == kOrientation) {
        devMode->dmOrientation = ToBoolean(context, value) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        devMode->dmFields |= DM_ORIENTATION;
    } else if (member == kPaperSize) {
        // The code is cut to a short, because dmPaperSize is one.
        devMode->dmPaperSize = static_cast<short>(ToInt32(context, value));
        devMode->dmFields |= DM_PAPERSIZE;
    } else {
        int32_t copies = ToInt32(context, value);
        // A copy count of zero or less is ignored; large counts are capped at SHRT_MAX, so 100000
        // becomes 32767.
        if (copies <= 0) return;
        devMode->dmCopies = static_cast<short>(std::min(copies, int32_t{SHRT_MAX}));
        devMode->dmFields |= DM_COPIES;
    }
    // Applied after each single change, so a change made in one handler reaches the device context
    // before the next page.
    ApplyJobDevMode(*job);
}

// The drawing's device context for the drawing properties; null outside onPrint.
HDC DrawingDc(PrinterJob* job) {
    return job != nullptr && job->drawing != nullptr ? job->drawing->dc : nullptr;
}

// The drawing properties. They act only while a page drawing exists, that is during onPrint, and
// each write changes the page's device context at once.
void WriteDrawing(ScriptContext* context, int member, PrinterJob* job, const Value& value) {
    HDC dc = DrawingDc(job);
    if (dc == nullptr) return;
    switch (member) {
        case kFont: {
            const FontRecord* record = FontRecordOf(value);
            if (record == nullptr) return;
            LOGFONTA font = record->logFont;
            if (record->size > 0)
                font.lfHeight = -MulDiv(record->size, GetDeviceCaps(dc, LOGPIXELSY), 72);
            if (SelectIntoDrawing(*job->drawing, CreateFontIndirectA(&font))) {
                const uint32_t rgb = static_cast<uint32_t>(record->color);
                // The font's colour is held as 0xRRGGBB; it is taken apart and rebuilt with RGB
                // into GDI's 0xBBGGRR order. The colour is only set when the font was selected.
                SetTextColor(dc, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
            }
            return;
        }
        case kPen:
            if (value.tag != ValueTag::Object) return;
            // The pen defaults are PS_SOLID, width 1 and white. Its colour is masked to 24 bits
            // like the brush's.
            SelectIntoDrawing(
                *job->drawing,
                CreatePen(
                    FieldOf(context, value, "style", PS_SOLID), FieldOf(context, value, "width", 1),
                    static_cast<COLORREF>(FieldOf(context, value, "color", 0xFFFFFF)) & 0xFFFFFF));
            return;
        case kBrush:
            // A brush value that is not an Object leaves the current brush in place.
            if (value.tag == ValueTag::Object) {
                SelectIntoDrawing(*job->drawing, BrushOf(context, value));
            }
            return;
        case kBkColor:
            // The colour is 0xBBGGRR as GDI takes it, and bits above 24 are dropped.
            SetBkColor(dc, static_cast<COLORREF>(ToInt32(context, value)) & 0xFFFFFF);
            return;
        case kTextColor:
            SetTextColor(dc, static_cast<COLORREF>(ToInt32(context, value)) & 0xFFFFFF);
            return;
        // true selects TRANSPARENT, anything false selects OPAQUE.
        case kBkMode: SetBkMode(dc, ToBoolean(context, value) ? TRANSPARENT : OPAQUE); return;
    }
}

// Property dispatch. The handlers live in the class data, so each engine has one set, and every
// instance reads and writes it. The other properties read the job bound to this instance, and
// without one they answer -1 or ignore the write.
int PrinterProperty(ScriptContext* context, NativeClass* klass, void* data, int member, int isSet,
                    Value* io) {
    PrinterJob* job = data != nullptr ? static_cast<PrinterData*>(data)->job : nullptr;
    const int handler = HandlerOfProperty(member);
    if (handler >= 0) {
        Value& slot = static_cast<PrinterClassData*>(ClassData(klass))->handlers[handler];
        if (!isSet) {
            *io = slot.tag == ValueTag::Function ? slot : MakeUndefined();
        } else if (io->tag == ValueTag::Function) {
            // Only a Function is stored; writing any other value leaves the handler as it was.
            slot = *io;
        }
        return 1;
    }
    switch (member) {
        case kPrinters:
            // Writes to printers are ignored.
            if (!isSet) *io = PrinterList(context);
            return 1;
        case kPrinterIndex:
            if (!isSet) {
                *io = MakeInteger(PrinterIndex());
            } else if (io->tag == ValueTag::Integer || io->tag == ValueTag::Float) {
                std::vector<std::string> printers = InstalledPrinters();
                int32_t index = ToInt32(context, *io);
                if (index >= 0 && static_cast<size_t>(index) < printers.size()) {
                    ChoosePrinter(printers[static_cast<size_t>(index)]);
                }
            }
            return 1;
        case kTitle:
            if (!isSet) {
                *io = AnsiString(context, Title());
            } else {
                // The title is kept as ANSI text, bounded by the 1024 passed to AnsiOfValue.
                Title() = AnsiOfValue(context, *io, 1024);
            }
            return 1;
        case kOrientation:
        case kPaperSize:
        case kCopies:
            if (!isSet) {
                *io = ReadSetting(member, job);
            } else {
                WriteSetting(context, member, job, *io);
            }
            return 1;
        default: break;
    }
    if (!isSet) {
        switch (member) {
            case kPageWidth:
            case kPageHeight: {
                if (job == nullptr || job->dc == nullptr) {
                    *io = MakeInteger(-1);
                    break;
                }
                // During onPrint the size is that of the page drawing; in the other handlers of a
                // job it is the printable area of the device context.
                RECT page = job->drawing != nullptr ? job->drawing->page : PrintableArea(job->dc);
                *io = MakeInteger(member == kPageWidth ? page.right - page.left
                                                       : page.bottom - page.top);
                break;
            }
            case kContinuePrinting:
            case kSilent:
                if (job == nullptr) {
                    *io = MakeInteger(-1);
                } else {
                    *io = MakeBoolean(member == kSilent ? job->info.silent
                                                        : job->info.continuePrinting);
                }
                break;
            // The write-only properties, such as font, pen, pageCount and the colours, read as
            // Undefined.
            default: *io = MakeUndefined(); break;  // write-only
        }
        return 1;
    }
    // Outside a job every remaining write is ignored.
    if (job == nullptr) return 1;
    switch (member) {
        case kPageCount: {
            int32_t count = ToInt32(context, *io);
            job->info.minPage = 0;
            job->info.maxPage =
                static_cast<int32_t>(std::min<int64_t>(int64_t{count} - 1, kOpenLastPage - 1));
            job->info.fromPage = 0;
            job->info.toPage = job->info.maxPage;
            break;
        }
        case kContinuePrinting: job->info.continuePrinting = ToBoolean(context, *io); break;
        case kSilent: job->info.silent = ToBoolean(context, *io); break;
        case kPageWidth:
        case kPageHeight: break;  // read-only
        // font, brush, pen, bkColor, textColor and bkMode.
        default: WriteDrawing(context, member, job, *io); break;
    }
    return 1;
}

// Printer() gives the class object, bound to no job.
void CallPrinter(ScriptContext* context, NativeClass* klass, void*, Value* out, Value*) {
    *out = BindNative(context, klass, nullptr);
}

// new Printer() gives the same kind of unbound object as Printer().
void ConstructPrinter(ScriptContext* context, NativeClass* klass, Value*, Value* out) {
    *out = BindNative(context, klass, nullptr);
}

// The handlers are held in native class data, which the collector cannot see, so they are marked
// here to keep them alive between jobs.
void MarkPrinterClass(ScriptContext* context, NativeClass* klass, void*) {
    for (const Value& handler : static_cast<PrinterClassData*>(ClassData(klass))->handlers) {
        GcMarkValue(context, handler);
    }
}

// Frees the handler table made by RegisterPrinterClass, when the class's data is released.
void FreePrinterClassData(ScriptContext* context, void* data) { delete static_cast<PrinterClassData*>(data); }

const ClassSpec kPrinterClass = {
    .name = "Printer",
    .text = u"[object Printer]",
    .about =
        "Print jobs and print preview driven by events: set the handlers, call Printer.print() or "
        "Printer.printPreview(); each handler's `this` draws and measures on the page",
    .methods = kMethods,
    .method = PrinterMethod,
    .properties = kProperties,
    .property = PrinterProperty,
    .call = CallPrinter,
    .construct = ConstructPrinter,
    .mark = MarkPrinterClass,
    .instanceSize = sizeof(PrinterData),
};

}  // namespace

// Defines the Printer class in one engine, with its own table of handlers, all Undefined, which
// the class owns from then on.
void RegisterPrinterClass(ScriptContext* context) {
    auto* own = new PrinterClassData;
    for (Value& handler : own->handlers) handler = MakeUndefined();
    DefineClass(context, kPrinterClass, own, FreePrinterClassData);
}

}  // namespace kelpo
