// The Image class (Windows only): pictures for scripts. Image itself (the
// class object) loads, counts frames, captures and drives TWAIN; each
// instance owns one picture (a Dib) and changes it in place. `Image()` and
// `new Image()` give the class object: pictures come only from the members.
// No member raises: loaders and captures answer Null, methods false.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "medialib/classes.h"
#include "medialib/codecs.h"
#include "medialib/dib_operations.h"
#include "medialib/drawing_target_win32.h"
#include "medialib/image_objects_win32.h"
#include "medialib/twain_session_win32.h"
#include "runtime/script_api.h"
#include "syslib/engine_entry.h"
#include "syslib/host_window_win32.h"
#include "syslib/message_pump_win32.h"

namespace kelpo {
namespace {

// The values follow the row order of kMethods. ImageMethod and Change switch on them as the member
// number, so a new method needs a row and a value in the same place.
enum Method {
    kLoad,
    kSave,
    kMirror,
    kFlip,
    kRotate90,
    kRotate270,
    kZoom,
    kAdjustRGB,
    kAdjustBrightness,
    kAdjustContrast,
    kAdjustHS,
    kInvert,
    kBlur,
    kBlurGauss,
    kSharpen,
    kEmboss,
    kTo24Bits,
    kToGray,
    kCrop,
    kGetCount,
    kCaptureScreen,
    kCaptureMovie,
    kCaptureFrame,
    kLoadImage,
    kTwainInit,
    kTwainSelectSource,
    kTwainAcquire
};
// Name and help text of each script method, in Method order.
const MemberRow kMethods[] = {
    {"load",
     "load(path [, transparent [, width [, height [, frame]]]]) -> Image: the picture of a "
     ".bmp, .jpg, .jpeg, .png, .gif, .tif, .tiff, .tga, .pcx, .ico, .wmf or .emf file "
     "(transparent parts in 0xRRGGBB, white by default; icons 16 x 16 unless sized; the "
     "frame or page of a GIF or TIFF); null when it cannot be read"},
    {"save",
     "save(path [, quality]) -> Boolean: writes the picture as .bmp, .png (quality: the "
     "compression level, 5 by default) or .jpg/.jpeg (quality 1 to 100, 100 by default)"},
    {"mirror", "mirror() -> Boolean: reverses left and right"},
    {"flip", "flip() -> Boolean: turns the picture upside down"},
    {"rotate90", "rotate90() -> Boolean: turns the picture 90 degrees clockwise"},
    {"rotate270", "rotate270() -> Boolean: turns the picture 90 degrees counter-clockwise"},
    {"zoom",
     "zoom(factor) -> Boolean: resizes by the Number factor (nearest pixel); false when a "
     "side would be below 1"},
    {"adjustRGB",
     "adjustRGB(red, green, blue) -> Boolean: adds the Integers to the channels that are not 0"},
    {"adjustBrightness",
     "adjustBrightness(delta) -> Boolean: an Integer adds to every channel, a Float scales them"},
    {"adjustContrast",
     "adjustContrast(percent) -> Boolean: scales the channels' distance from 128 (100 keeps)"},
    {"adjustHS",
     "adjustHS(hue, saturation) -> Boolean: scales hue and saturation by the percentages "
     "(0, 0 keeps)"},
    {"invert", "invert() -> Boolean: inverts every colour"},
    {"blur", "blur() -> Boolean: 3 x 3 box blur; 24-bit pictures only"},
    {"blurGauss", "blurGauss() -> Boolean: 3 x 3 Gaussian blur; 24-bit pictures only"},
    {"sharpen", "sharpen() -> Boolean: 3 x 3 sharpening; 24-bit pictures only"},
    {"emboss",
     "emboss([depth]) -> Boolean: grey relief of the given depth (2); 24-bit pictures only"},
    {"to24Bits", "to24Bits() -> Boolean: converts to 24 bits a pixel"},
    {"toGray", "toGray() -> Boolean: converts to grey"},
    {"crop",
     "crop(left, top, width, height) -> Boolean: keeps that rectangle, cut to the picture; "
     "top counts rows from the bottom of the picture as stored (DIB order)"},
    {"getCount",
     "getCount(path) -> Integer: the frames of a GIF or pages of a TIFF file; undefined for "
     "other kinds"},
    {"captureScreen",
     "captureScreen([left, top, right, bottom]) -> Image: that part of the screen, all of "
     "it when empty; null on failure"},
    {"captureMovie",
     "captureMovie([left, top, right, bottom]) -> Image: the movie drawn in that part of "
     "the main window's client area, all of it when empty; null on failure"},
    {"captureFrame",
     "captureFrame(path, frame, width, height) -> Image: a frame of a movie file drawn at "
     "that size; null when the file is missing or drawing fails"},
    {"loadImage",
     "loadImage([layer]) -> Boolean: shows the picture in the movie at that level (0) "
     "through a temporary JPEG file"},
    {"twainInit",
     "twainInit() -> nothing: loads TWAIN_32.DLL and opens the source manager for the main "
     "window"},
    {"twainSelectSource", "twainSelectSource() -> nothing: lets the user choose a TWAIN source"},
    {"twainAcquire",
     "twainAcquire() -> nothing: opens the chosen (or default) source with its own dialog; "
     "each picture it sends goes to onCopyImage"},
};
// Same order as the kProperties rows. Any instance property not handled earlier in ImageProperty
// is read as width, height or bitCount.
enum Property { kWidth, kHeight, kBitCount, kTwainReady, kTwainSourceSelected, kOnCopyImage };
const MemberRow kProperties[] = {
    {"width", "Integer, read-only: the picture's width in pixels"},
    {"height", "Integer, read-only: the picture's height in pixels"},
    {"bitCount", "Integer, read-only: bits a pixel: 1, 4, 8 or 24"},
    {"twainReady", "Boolean, read-only: TWAIN_32.DLL is loaded"},
    {"twainSourceSelected", "Boolean, read-only: a source was chosen with twainSelectSource"},
    {"onCopyImage",
     "Function: called with each Image a TWAIN source sends; only Functions are kept"},
};

// Storage of each instance (see instanceSize). The Dib is on the heap, is owned by the instance
// and is deleted in FinalizeImage. The class object itself is bound with null data.
struct ImageData {
    Dib* dib;  // never null once made
};

// The class's own data: the handler of TWAIN pictures.
struct ImageClassData {
    // Holds only Functions, because ImageProperty drops other values. MarkImageClass keeps it
    // reachable for the collector.
    Value onCopyImage;
};

extern const ClassSpec kImageClass;

// The Image class of each engine, so other classes can make pictures.
struct ImageClassEntry {
    ScriptContext* context;
    NativeClass* klass;
};
// One process-wide list with one entry per engine. RegisterImageClass adds or updates an entry,
// FreeImageClassData removes it, and the last removal shuts the TWAIN session down.
std::vector<ImageClassEntry>& ImageClasses() {
    static std::vector<ImageClassEntry> classes;
    return classes;
}
// Linear search by engine. Null when that engine never registered Image or its class data was
// freed.
NativeClass* ImageClassOf(ScriptContext* context) {
    for (const auto& entry : ImageClasses()) {
        if (entry.context == context) return entry.klass;
    }
    return nullptr;
}

// Movie hooks installed by SetMediaMoviePort. While a hook is null, the members that need it
// answer null or false.
MediaMoviePort gMoviePort;

// Moves the picture to the heap and hands it to a new instance of klass. Null when the allocation
// fails, in which case the caller's Dib has not been moved from.
Value NewImage(ScriptContext* context, NativeClass* klass, Dib&& dib) {
    Dib* owned = new (std::nothrow) Dib(std::move(dib));
    if (owned == nullptr) return MakeNull();
    Value out = MakeNull();
    NewInstanceOf<ImageData>(context, klass, &out)->dib = owned;
    return out;
}

// ---- Arguments ------------------------------------------------------------

bool PathArg(ScriptContext* context, const Value* args, int k, std::string* path) {
    // Only String arguments count. BoundedAnsi, limited to kMaxPathText, decides the rest.
    return IsStringArg(args, k) && BoundedAnsi(context, args[k], kMaxPathText, *path);
}

// A rectangle of four Integer arguments from `first`; false when missing or
// empty.
bool RectArgs(const Value* args, int first, RECT* rect) {
    // All four must be Integers, or the rectangle counts as missing.
    for (int k = first; k < first + 4; k++) {
        if (!IsIntegerArg(args, k)) return false;
    }
    rect->left = static_cast<LONG>(IntegerArg(args, first, 0));
    rect->top = static_cast<LONG>(IntegerArg(args, first + 1, 0));
    rect->right = static_cast<LONG>(IntegerArg(args, first + 2, 0));
    rect->bottom = static_cast<LONG>(IntegerArg(args, first + 3, 0));
    // Empty or inverted rectangles count as missing too, so callers fall back to the whole area.
    // Example: (10, 10, 10, 50) has zero width and gives the whole screen.
    return rect->right > rect->left && rect->bottom > rect->top;
}

// ---- Class members --------------------------------------------------------

Value Load(ScriptContext* context, NativeClass* klass, Value* args) {
    std::string path;
    // Script arguments are read from index 1.
    if (!PathArg(context, args, 1, &path)) return MakeNull();
    // The codec is chosen from the path, not from the file's contents.
    const PictureCodec* codec = CodecForPath(path);
    if (codec == nullptr || codec->read == nullptr) return MakeNull();
    ReadRequest request;
    // White by default. Bits above 24 are masked off, so 0x1FF0000 becomes 0xFF0000.
    request.transparent = static_cast<uint32_t>(IntegerArg(args, 2, 0xFFFFFF)) & 0xFFFFFF;
    request.width = IntegerArg(args, 3, 0);
    request.height = IntegerArg(args, 4, 0);
    // The frame argument is read only for codecs with frames; every other codec gets frame 0.
    request.frame = codec->frames ? IntegerArg(args, 5, 0) : 0;
    std::vector<uint8_t> bytes;
    Dib dib;
    if (!ReadPictureFile(path, &bytes) || !codec->read(bytes.data(), bytes.size(), request, &dib)) {
        return MakeNull();
    }
    // swap with an empty vector releases the file bytes' capacity before the instance is made, so
    // the file and the picture are not both held.
    std::vector<uint8_t>().swap(bytes);
    return NewImage(context, klass, std::move(dib));
}

// Undefined when the path is not a String or the codec cannot count. 0 when the file cannot be
// read. A negative count, such as -1 from CountGifFrames for a non-GIF, is clamped to 0.
Value GetCount(ScriptContext* context, Value* args) {
    std::string path;
    if (!PathArg(context, args, 1, &path)) return MakeUndefined();
    const PictureCodec* codec = CodecForPath(path);
    if (codec == nullptr || codec->count == nullptr) return MakeUndefined();
    std::vector<uint8_t> bytes;
    if (!ReadPictureFile(path, &bytes)) return MakeInteger(0);
    return MakeInteger(std::max<int64_t>(0, codec->count(bytes.data(), bytes.size())));
}

Value CaptureScreen(ScriptContext* context, NativeClass* klass, Value* args) {
    RECT rect;
    // Without a rectangle, the size comes from HORZRES and VERTRES of the screen DC, starting at
    // 0, 0.
    if (!RectArgs(args, 1, &rect)) {
        HDC screen = GetDC(nullptr);
        rect = {0, 0, GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES)};
        ReleaseDC(nullptr, screen);
    }
    Dib dib;
    // The surface starts black. The copy's BitBlt result becomes draw's answer, so a failed copy
    // makes the whole capture null.
    bool ok = DrawIntoDib(
        rect.right - rect.left, rect.bottom - rect.top, RGB(0, 0, 0), &dib, [&](HDC dc) {
            HDC screen = GetDC(nullptr);
            BOOL done = BitBlt(dc, 0, 0, rect.right - rect.left, rect.bottom - rect.top, screen,
                               rect.left, rect.top, SRCCOPY | CAPTUREBLT);
            ReleaseDC(nullptr, screen);
            return done != FALSE;
        });
    return ok ? NewImage(context, klass, std::move(dib)) : MakeNull();
}

Value CaptureMovie(ScriptContext* context, NativeClass* klass, Value* args) {
    // Without a drawMovie hook there is nothing to draw the movie with.
    if (gMoviePort.drawMovie == nullptr) return MakeNull();
    RECT rect;
    if (!RectArgs(args, 1, &rect)) {
        HWND main = SyslibMainWindow();
        // GetClientRect gives the whole client area with its origin at 0, 0.
        if (main == nullptr || !GetClientRect(main, &rect)) return MakeNull();
    }
    Dib dib;
    bool ok = DrawIntoDib(rect.right - rect.left, rect.bottom - rect.top, RGB(255, 255, 255), &dib,
                          [&](HDC dc) { return gMoviePort.drawMovie(dc, rect); });
    return ok ? NewImage(context, klass, std::move(dib)) : MakeNull();
}

Value CaptureFrame(ScriptContext* context, NativeClass* klass, Value* args) {
    std::string path;
    if (!PathArg(context, args, 1, &path) || gMoviePort.drawMovieFile == nullptr) return MakeNull();
    DWORD attributes = GetFileAttributesA(path.c_str());
    // The file must exist and not be a directory before the hook is called.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return MakeNull();
    }
    // Missing arguments default to 0, so width and height must be given and positive.
    int32_t frame = HasArg(args, 2) ? ToInt32(context, args[2]) : 0;
    int32_t width = HasArg(args, 3) ? ToInt32(context, args[3]) : 0;
    int32_t height = HasArg(args, 4) ? ToInt32(context, args[4]) : 0;
    if (width <= 0 || height <= 0) return MakeNull();
    Dib dib;
    bool ok = DrawIntoDib(width, height, RGB(255, 255, 255), &dib, [&](HDC dc) {
        return gMoviePort.drawMovieFile(path.c_str(), frame, width, height, dc);
    });
    return ok ? NewImage(context, klass, std::move(dib)) : MakeNull();
}

// ---- Instance methods -----------------------------------------------------

bool Save(ScriptContext* context, const Dib& dib, Value* args) {
    std::string path;
    if (!PathArg(context, args, 1, &path)) return false;
    const PictureCodec* codec = CodecForPath(path);
    if (codec == nullptr || codec->write == nullptr) return false;
    // Without a quality argument, the codec's own default applies.
    int64_t quality = IntegerArg(args, 2, codec->defaultQuality);
    std::vector<uint8_t> bytes;
    return codec->write(dib, quality, &bytes) && WritePictureFile(path, bytes);
}

// Writes the picture to a temporary JPEG, loads it into the movie and
// deletes the file.
bool LoadIntoMovie(const Dib& dib, int64_t layer) {
    // The layer must fit in an int for the hook.
    if (gMoviePort.loadMovie == nullptr || layer < 0 || layer > INT_MAX) return false;
    char folder[MAX_PATH + 1], path[MAX_PATH + 1];
    // GetTempPathA returns the size it would need when the buffer is too small, so a length over
    // MAX_PATH means nothing usable was written.
    DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameA(folder, "~SPIC", 0, path) == 0) {
        return false;
    }
    DeleteFileA(path);  // GetTempFileName made it with its own extension
    // The temporary name serves only as a unique stem for the JPEG's path.
    std::string jpeg = std::string(path) + ".jpg";
    std::vector<uint8_t> bytes;
    bool ok = WriteJpeg(dib, 100, &bytes) && WritePictureFile(jpeg, bytes) &&
              gMoviePort.loadMovie(static_cast<int>(layer), jpeg.c_str());
    // The JPEG is deleted in every case once loadMovie has returned or a step before it failed.
    DeleteFileA(jpeg.c_str());
    return ok;
}

// The methods that change the picture. Each builds its result aside, so a
// failure (memory, a bad argument) leaves the picture as it was.
bool Change(ScriptContext* context, Dib* dib, int member, Value* args) {
    switch (member) {
        case kMirror: return MirrorDib(dib);
        case kFlip: return FlipDib(dib);
        case kRotate90: return Rotate90Dib(dib);
        case kRotate270: return Rotate270Dib(dib);
        // The argument must be a Number. The 0 passed as default is never used because of that
        // check.
        case kZoom: return IsNumberArg(args, 1) && ZoomDib(dib, NumberArg(args, 1, 0));
        case kAdjustRGB:
            // All three channels must be given as Integers.
            for (int k = 1; k <= 3; k++) {
                if (!IsIntegerArg(args, k)) return false;
            }
            return AdjustRgb(dib, IntegerArg(args, 1, 0), IntegerArg(args, 2, 0),
                             IntegerArg(args, 3, 0));
        case kAdjustBrightness:
            // The Integer test comes first, so 10 adds 10, while any other Number, such as 1.5,
            // scales the channels.
            if (IsIntegerArg(args, 1)) return AddBrightness(dib, IntegerArg(args, 1, 0));
            return IsNumberArg(args, 1) && ScaleBrightness(dib, NumberArg(args, 1, 1));
        case kAdjustContrast:
            return IsIntegerArg(args, 1) && AdjustContrast(dib, IntegerArg(args, 1, 100));
        case kAdjustHS:
            // Missing arguments are allowed and default to 0. An argument that is present must be
            // an Integer.
            if ((HasArg(args, 1) && !IsIntegerArg(args, 1)) ||
                (HasArg(args, 2) && !IsIntegerArg(args, 2))) {
                return false;
            }
            return AdjustHueSaturation(dib, IntegerArg(args, 1, 0), IntegerArg(args, 2, 0));
        case kInvert: return InvertDib(dib);
        case kBlur: return BlurDib(dib);
        case kBlurGauss: return BlurGaussDib(dib);
        case kSharpen: return SharpenDib(dib);
        case kEmboss:
            if (HasArg(args, 1) && !IsIntegerArg(args, 1)) return false;
            return EmbossDib(dib, IntegerArg(args, 1, 2));
        case kTo24Bits: return To24Bits(dib);
        case kToGray: return ToGrayDib(dib);
        case kCrop:
            for (int k = 1; k <= 4; k++) {
                if (!IsIntegerArg(args, k)) return false;
            }
            return CropDib(dib, IntegerArg(args, 1, 0), IntegerArg(args, 2, 0),
                           IntegerArg(args, 3, 0), IntegerArg(args, 4, 0));
    }
    // An unknown member number answers false.
    return false;
}

// Class-level members work on the class object and on instances alike. The rest need an instance's
// ImageData. The function answers 0 only when such a member is called without one.
int ImageMethod(ScriptContext* context, NativeClass* klass, void* data, int member, Value* out,
                Value* args) {
    switch (member) {
        case kLoad: *out = Load(context, klass, args); return 1;
        case kGetCount: *out = GetCount(context, args); return 1;
        case kCaptureScreen: *out = CaptureScreen(context, klass, args); return 1;
        case kCaptureMovie: *out = CaptureMovie(context, klass, args); return 1;
        case kCaptureFrame: *out = CaptureFrame(context, klass, args); return 1;
        // The TWAIN members leave `out` untouched, so the script gets nothing back.
        case kTwainInit: TwainInit(); return 1;
        case kTwainSelectSource: TwainSelectSource(); return 1;
        case kTwainAcquire: TwainAcquire(); return 1;
        default: break;
    }
    // The class object is bound with null data and has no picture.
    if (data == nullptr) return 0;  // the rest needs a picture
    Dib* dib = static_cast<ImageData*>(data)->dib;
    if (member == kSave) {
        *out = MakeBoolean(Save(context, *dib, args));
    } else if (member == kLoadImage) {
        // The layer is optional and defaults to 0. A layer that is not an Integer answers false
        // without touching the movie.
        if (HasArg(args, 1) && !IsIntegerArg(args, 1)) {
            *out = MakeBoolean(false);
        } else {
            *out = MakeBoolean(LoadIntoMovie(*dib, IntegerArg(args, 1, 0)));
        }
    } else {
        *out = MakeBoolean(Change(context, dib, member, args));
    }
    return 1;
}

int ImageProperty(ScriptContext* context, NativeClass* klass, void* data, int member, int isSet,
                  Value* io) {
    // The class data is shared by the class object and every instance of this engine's Image
    // class.
    auto* own = static_cast<ImageClassData*>(ClassData(klass));
    if (member == kOnCopyImage) {
        if (isSet) {
            // Values that are not Functions are ignored and the old handler stays. A new handler
            // also routes TWAIN pictures to this engine.
            if (io->tag == ValueTag::Function) {
                own->onCopyImage = *io;
                SetTwainHandlerContext(context);
            }
        } else {
            *io = own->onCopyImage.tag == ValueTag::Function ? own->onCopyImage : MakeUndefined();
        }
        return 1;
    }
    // Read-only: sets are accepted and ignored.
    if (member == kTwainReady || member == kTwainSourceSelected) {
        if (!isSet) *io = MakeBoolean(member == kTwainReady ? TwainReady() : TwainSourceSelected());
        return 1;
    }
    if (data == nullptr) return 0;
    const Dib& dib = *static_cast<ImageData*>(data)->dib;
    // Whatever member is left is width, height or bitCount, read from the Dib.
    if (!isSet) {
        *io = MakeInteger(member == kWidth    ? dib.width
                          : member == kHeight ? dib.height
                                              : dib.bitCount);
    }
    return 1;  // writes are accepted and ignored
}

// Image() gives the class object, bound with null data, never a picture.
void CallImage(ScriptContext* context, NativeClass* klass, void*, Value* out, Value*) {
    *out = BindNative(context, klass, nullptr);
}

void ConstructImage(ScriptContext* context, NativeClass* klass, Value*, Value* out) {
    *out = BindNative(context, klass, nullptr);
}

// Only instances own a Dib; the class object has null data.
void FinalizeImage(ScriptContext* context, NativeClass*, void* data) {
    if (data != nullptr) delete static_cast<ImageData*>(data)->dib;
}

// Keeps the TWAIN handler reachable for as long as the class lives.
void MarkImageClass(ScriptContext* context, NativeClass* klass, void*) {
    GcMarkValue(context, static_cast<ImageClassData*>(ClassData(klass))->onCopyImage);
}

// Finds the engine's entry by its class data, tells TWAIN to forget that engine and removes the
// entry. The data is deleted even when no entry matches.
void FreeImageClassData(ScriptContext* context, void* data) {
    auto& classes = ImageClasses();
    for (size_t i = 0; i < classes.size(); i++) {
        if (classes[i].klass != nullptr && ClassData(classes[i].klass) == data) {
            TwainForgetContext(classes[i].context);
            classes.erase(classes.begin() + static_cast<std::ptrdiff_t>(i));
            // The session outlives short engines (hooks, resource runs):
            // it closes with the last Image class.
            if (classes.empty()) TwainShutdown();
            break;
        }
    }
    delete static_cast<ImageClassData*>(data);
}

const ClassSpec kImageClass = {
    .name = "Image",
    .text = u"[object Image]",
    .about =
        "Pictures from files, the screen, the movie and TWAIN sources: Image.load(path) and the "
        "captures make them; their methods turn, resize, recolour and filter them",
    .methods = kMethods,
    .method = ImageMethod,
    .properties = kProperties,
    .property = ImageProperty,
    .call = CallImage,
    .construct = ConstructImage,
    .finalize = FinalizeImage,
    .mark = MarkImageClass,
    .instanceSize = sizeof(ImageData),
};

}  // namespace

// One Image class per engine. A second registration in the same engine only updates klass and
// returns. The first makes this engine the TWAIN target and passes every message through
// TwainProcessMessage.
void RegisterImageClass(ScriptContext* context) {
    auto* own = new ImageClassData{MakeUndefined()};
    NativeClass* klass = DefineClass(context, kImageClass, own, FreeImageClassData);
    auto& classes = ImageClasses();
    for (auto& entry : classes) {
        if (entry.context == context) {
            entry.klass = klass;
            return;
        }
    }
    classes.push_back({context, klass});
    SetTwainHandlerContext(context);
    SetMessageFilter([](MSG& message) { return TwainProcessMessage(&message); });
}

Value NewImageFromDib(ScriptContext* context, Dib&& dib) {
    NativeClass* klass = ImageClassOf(context);
    // An empty picture is refused, so every instance holds pixels.
    if (klass == nullptr || dib.bits.empty()) return MakeNull();
    return NewImage(context, klass, std::move(dib));
}

Value NewImageFromPackedDib(ScriptContext* context, const void* data, size_t size) {
    Dib dib;
    if (!DibFromPacked(static_cast<const uint8_t*>(data), size, 0, &dib)) return MakeNull();
    return NewImageFromDib(context, std::move(dib));
}

// The picture only for instances of this engine's Image class; the class object and other natives
// give null. The pointer belongs to the instance and lives as long as it does.
const Dib* DibOfImage(ScriptContext* context, const Value& value) {
    NativeClass* klass = ImageClassOf(context);
    if (klass == nullptr || value.tag != ValueTag::Native || value.native->klass != klass ||
        value.native->data == nullptr) {
        return nullptr;
    }
    return static_cast<ImageData*>(value.native->data)->dib;
}

void SetMediaMoviePort(const MediaMoviePort& port) { gMoviePort = port; }

const MediaMoviePort& CurrentMediaMoviePort() { return gMoviePort; }

// The TWAIN session delivers each picture here, in the engine that set the
// handler (or registered Image) last.
void DeliverTwainPicture(ScriptContext* context, Dib&& dib) {
    // The picture is dropped when the engine has no Image class or no Function handler.
    NativeClass* klass = ImageClassOf(context);
    if (klass == nullptr) return;
    Value handler = static_cast<ImageClassData*>(ClassData(klass))->onCopyImage;
    if (handler.tag != ValueTag::Function) return;
    Value image = NewImage(context, klass, std::move(dib));
    if (image.tag == ValueTag::Null) return;
    // The handler runs with the class object as `this` and the arguments (1, image).
    Value self = BindNative(context, klass, nullptr);
    Value args[2] = {MakeInteger(1), image};
    // Counted as a script call: a close of the projector waits for it.
    EngineEntryScope entry;
    // CatchRaise keeps a script raise from leaving this function. The roots hold the handler, the
    // image and `this` for the collector while the call runs.
    CatchRaise(context, [&] {
        CallbackRoots roots(context);
        roots.Push(handler);
        roots.Push(image);
        roots.Push(self);
        CallValue(context, &self, &handler, 2, args);
    });
}

}  // namespace kelpo
