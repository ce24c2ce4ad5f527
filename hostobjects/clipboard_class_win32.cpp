// "_Clipboard_": text to and from the clipboard, and pictures of the screen
// or of the player window copied to it as bitmaps.
#include <windows.h>

#include <algorithm>

#include <string>

#include "hostobjects/option_objects.h"
#include "hostobjects/projector_port_win32.h"
#include "medialib/image_objects_win32.h"
#include "runtime/script_api.h"

namespace kelpo {
namespace {

// Texts longer than this are not put on the clipboard.
constexpr size_t kMaxClipboardText = 64u << 20;

enum Method { kCopyBitmapScreen, kCopyBitmapMovie, kCopyText, kPaste, kPasteBitmap };
const MemberRow kMethods[] = {
    {"copyBitmap_Screen",
     "copyBitmap_Screen([x, y, width, height]) -> Boolean: copies that part of the screen, "
     "or the whole screen, to the clipboard as a bitmap"},
    {"copyBitmap_Movie",
     "copyBitmap_Movie([x, y, width, height]) -> Boolean: copies that part of the player "
     "window, or all of it, as a bitmap; false when it is empty"},
    {"copyText", "copyText(text) -> Boolean: puts the text on the clipboard"},
    {"paste", "paste() -> String: the clipboard's text; null when it holds none"},
    {"pasteBitmap",
     "pasteBitmap() -> Image or Null: the clipboard's bitmap as a picture, Null when it "
     "holds none"},
};

bool OpenOwned() {
    for (int i = 0; i < 5; ++i) {
        if (OpenClipboard(ProjectorMainWindow())) return true;
        Sleep(20);  // another program may hold it a moment
    }
    return false;
}

// The rectangle of the arguments, or empty when they are not four Integers.
RECT ArgumentRect(const Value* args) {
    for (int k = 1; k <= 4; ++k)
        if (!IsIntegerArg(args, k)) return RECT{};
    // Bounded so that the corners cannot overflow: no screen is larger.
    auto coordinate = [&](int k) {
        return static_cast<LONG>(std::clamp<int64_t>(args[k].integer, -32767, 32767));
    };
    LONG x = coordinate(1), y = coordinate(2);
    return RECT{x, y, x + coordinate(3), y + coordinate(4)};
}

// Copies `area` of the window's (or the screen's) device context.
bool CopyBitmap(HWND window, RECT area) {
    if (area.right <= area.left || area.bottom <= area.top) return false;
    HDC source = GetDC(window);
    if (!source) return false;
    HDC memory = CreateCompatibleDC(source);
    const int width = area.right - area.left, height = area.bottom - area.top;
    HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
    bool copied = false;
    if (memory && bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, source, area.left, area.top, SRCCOPY | CAPTUREBLT);
        SelectObject(memory, old);
        if (OpenOwned()) {
            EmptyClipboard();
            copied = SetClipboardData(CF_BITMAP, bitmap) != nullptr;
            CloseClipboard();
        }
    }
    if (!copied && bitmap) DeleteObject(bitmap);  // else the clipboard owns it
    if (memory) DeleteDC(memory);
    ReleaseDC(window, source);
    return copied;
}

bool CopyText(ScriptContext* context, const Value* args) {
    std::string text;
    if (!IsStringArg(args, 1) || !BoundedAnsi(context, args[1], kMaxClipboardText, text))
        return false;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!block) return false;
    void* locked = GlobalLock(block);
    if (!locked) {
        GlobalFree(block);
        return false;
    }
    memcpy(locked, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    bool copied = false;
    if (OpenOwned()) {
        EmptyClipboard();
        copied = SetClipboardData(CF_TEXT, block) != nullptr;
        CloseClipboard();
    }
    if (!copied) GlobalFree(block);
    return copied;
}

Value Paste(ScriptContext* context) {
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenOwned()) return MakeNull();
    Value result = MakeNull();
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        // Read within the block: its text need not end in a NUL.
        size_t size = GlobalSize(block);
        if (const char* text = static_cast<const char*>(GlobalLock(block))) {
            result = AnsiString(context, std::string(text, strnlen(text, size)));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return result;
}

// The clipboard's picture as an Image: the system offers any bitmap on it
// as a packed DIB too.
Value PasteBitmap(ScriptContext* context) {
    if (!OpenClipboard(nullptr)) return MakeNull();
    Value result = MakeNull();
    if (HANDLE block = GetClipboardData(CF_DIB)) {
        if (const void* bytes = GlobalLock(block)) {
            result = NewImageFromPackedDib(context, bytes, GlobalSize(block));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return result;
}

int ClipboardMethod(ScriptContext* context, NativeClass*, void*, int member, Value* out,
                    Value* args) {
    switch (member) {
        case kCopyBitmapScreen: {
            RECT area = ArgumentRect(args);
            if (area.right <= area.left || area.bottom <= area.top)
                area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            *out = MakeBoolean(CopyBitmap(nullptr, area));
            break;
        }
        case kCopyBitmapMovie: {
            HWND player = ProjectorPlayerWindow();
            RECT area = ArgumentRect(args);
            if ((area.right <= area.left || area.bottom <= area.top) && player)
                GetClientRect(player, &area);
            *out = MakeBoolean(player != nullptr && CopyBitmap(player, area));
            break;
        }
        case kCopyText: *out = MakeBoolean(CopyText(context, args)); break;
        case kPaste: *out = Paste(context); break;
        case kPasteBitmap: *out = PasteBitmap(context); break;
    }
    return 1;
}

const ClassSpec kClipboardClass = {
    .name = "_Clipboard_",
    .text = u"[object Clipboard]",
    .about = "The clipboard: text, and bitmaps of the screen or the player window",
    .methods = kMethods,
    .method = ClipboardMethod,
    .call = CallOptionObject,
    .construct = ConstructOptionObject,
};

}  // namespace

void RegisterClipboardObject(ScriptContext* context) { DefineClass(context, kClipboardClass); }

}  // namespace kelpo
