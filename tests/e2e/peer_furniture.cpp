// The peer's side of the window furniture: tray notifications, the
// clipboard, and OLE drags of a file list or a picture onto the player
// window.
#include "peer_furniture.h"

#include <ole2.h>
#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads the CF_TEXT data and returns it, or an empty string when the clipboard cannot be opened or
// holds no text. strnlen is bounded by the block's GlobalSize, so text with no terminating NUL is
// cut at the end of the block instead of being read past it.
std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        if (const char* bytes = static_cast<const char*>(GlobalLock(block))) {
            text.assign(bytes, strnlen(bytes, GlobalSize(block)));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

// Copies the text and its NUL into a movable global block, then empties the clipboard and offers
// the block as CF_TEXT. Returns whether SetClipboardData took the block. Once it succeeds, the
// system owns the block, so it is not freed here.
bool SetClipboardText(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    bool set = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    return set;
}

// Data in one format: a block of bytes (TYMED_HGLOBAL), or for CF_BITMAP
// a bitmap made from the packed DIB the bytes hold (TYMED_GDI).
class OneFormatData final : public IDataObject {
public:
    // The bytes are taken by value and moved in. The count starts at 1, so whoever calls new holds
    // the first reference.
    OneFormatData(CLIPFORMAT format, std::vector<char> bytes)
        : format_(format), bytes_(std::move(bytes)) {}
    virtual ~OneFormatData() = default;
    // Only IUnknown and IDataObject are served. Any other id gets a null pointer and
    // E_NOINTERFACE.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDataObject) {
            *out = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    // The object deletes itself when the count reaches zero, so it must be created with new, as
    // DropFiles and DropPicture do.
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    // The request is checked through QueryGetData first. For CF_BITMAP, the packed DIB is turned
    // into a screen-compatible bitmap: the header is at the start and the pixels begin biSize
    // bytes in, with no colour table, which matches what PictureBytes builds. Any other format
    // gets a fresh copy of the bytes in a new global block on each call. pUnkForRelease is null,
    // so the receiver frees the medium.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        medium->pUnkForRelease = nullptr;
        if (Medium() == TYMED_GDI) {
            auto* info = reinterpret_cast<const BITMAPINFO*>(bytes_.data());
            HDC screen = GetDC(nullptr);
            medium->hBitmap =
                CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT,
                               bytes_.data() + info->bmiHeader.biSize, info, DIB_RGB_COLORS);
            ReleaseDC(nullptr, screen);
            medium->tymed = TYMED_GDI;
            return medium->hBitmap ? S_OK : E_FAIL;
        }
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
        std::memcpy(GlobalLock(block), bytes_.data(), bytes_.size());
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    // Accepts a request only when the clipboard format matches and the requested medium mask
    // includes this object's medium. For example, CF_DIB asked with TYMED_HGLOBAL | TYMED_ISTREAM
    // passes, but asked with TYMED_GDI alone it fails.
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return format && format->cfFormat == format_ && (format->tymed & Medium()) ? S_OK
                                                                                   : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    // Lists exactly one entry: the content aspect, lindex -1 for the whole data, on this object's
    // medium. Enumerating the formats accepted for setting is not supported.
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        FORMATETC formats[] = {{format_, nullptr, DVASPECT_CONTENT, -1, Medium()}};
        return SHCreateStdEnumFmtEtc(1, formats, out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }

private:
    // CF_BITMAP travels as a GDI bitmap handle; every other format travels as global memory.
    DWORD Medium() const { return format_ == CF_BITMAP ? TYMED_GDI : TYMED_HGLOBAL; }

    ULONG refs_ = 1;
    CLIPFORMAT format_;
    std::vector<char> bytes_;
};

// A file list as CF_HDROP: a DROPFILES header and the paths, each ending in
// a NUL, with one more NUL at the end.
std::vector<char> FileListBytes(const std::vector<std::string>& paths) {
    // For paths {"a", "bc"}, the list is "a\0bc\0\0", 6 bytes, placed right after the header.
    // pFiles gives that offset, and fWide stays 0, so the paths are read as ANSI.
    std::string list;
    for (const std::string& path : paths) list += path + '\0';
    list += '\0';
    std::vector<char> bytes(sizeof(DROPFILES) + list.size());
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, list.data(), list.size());
    return bytes;
}

// A packed 24-bit DIB of one colour (0xRRGGBB).
std::vector<char> PictureBytes(int width, int height, unsigned long colour) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // Each row is padded to a multiple of 4 bytes. For a width of 5, that is 15 bytes rounded up
    // to 16. The padding bytes stay zero from the vector's initialisation.
    const size_t row = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<char> bytes(sizeof header + row * height);
    std::memcpy(bytes.data(), &header, sizeof header);
    for (int y = 0; y < height; ++y) {
        char* pixel = bytes.data() + sizeof header + row * y;
        for (int x = 0; x < width; ++x, pixel += 3) {
            // DIB pixels are stored blue, green, red, so the low byte of 0xRRGGBB (blue) goes
            // first.
            pixel[0] = static_cast<char>(colour & 0xFF);
            pixel[1] = static_cast<char>(colour >> 8 & 0xFF);
            pixel[2] = static_cast<char>(colour >> 16 & 0xFF);
        }
    }
    return bytes;
}

// Holds the "button" for a few rounds over the target, then releases it.
class TimedDropSource final : public IDropSource {
public:
    virtual ~TimedDropSource() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDropSource) {
            *out = static_cast<IDropSource*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    // Escape and the key state are ignored. The first seven calls keep the drag going and the
    // eighth drops, so the drop lands wherever the cursor is, which DropData puts at the window's
    // centre.
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override {
        return ++rounds_ < 8 ? S_OK : DRAGDROP_S_DROP;
    }
    // The system's usual drag cursors are shown.
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    ULONG refs_ = 1;
    int rounds_ = 0;
};

}  // namespace

// Returns 0 once the message is queued, or 1 when PostMessageA fails. It does not wait for the
// frame to handle the message.
int PostToFrame(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageA(frame, message, wParam, lParam) ? 0 : 1;
}

// Polls every 100 ms for seconds * 10 rounds, so 1.5 seconds gives 15 polls. The last text seen is
// printed even when it never matched. The answer is written only after a match; a timeout or a
// failed write returns 1.
int ExchangeClipboard(double seconds, const char* expected, const char* answer) {
    std::string seen;
    for (int waited = 0; waited < seconds * 10; ++waited) {
        seen = ClipboardText();
        if (seen == expected) break;
        Sleep(100);
    }
    std::printf("clipboard: %s\n", seen.c_str());
    std::fflush(stdout);
    if (seen != expected) return 1;
    return SetClipboardText(answer) ? 0 : 1;
}

namespace {

// An OLE drag of `data` onto the middle of the player window.
int DropData(HWND player, OneFormatData* data, const char* what) {
    // The cursor is moved to the window's centre because the drop target is found under the
    // cursor. DoDragDrop runs its own loop on this thread until the source drops. The caller's
    // reference to data is released here afterwards. The printed effect is the one the target
    // reported.
    RECT rect{};
    GetWindowRect(player, &rect);
    SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    auto* source = new TimedDropSource;
    DWORD effect = DROPEFFECT_NONE;
    HRESULT result = DoDragDrop(data, source, DROPEFFECT_COPY, &effect);
    data->Release();
    source->Release();
    std::printf("%s: %s, effect %lu\n", what, result == DRAGDROP_S_DROP ? "dropped" : "not dropped",
                static_cast<unsigned long>(effect));
    return result == DRAGDROP_S_DROP ? 0 : 1;
}

}  // namespace

// A null player returns 1 before OLE is touched. OLE is initialised around the drag because
// DoDragDrop needs it on the calling thread.
int DropFiles(HWND player, int count, char** paths) {
    if (!player) return 1;
    OleInitialize(nullptr);
    std::vector<std::string> list(paths, paths + count);
    int status = DropData(player, new OneFormatData(CF_HDROP, FileListBytes(list)), "drop");
    OleUninitialize();
    return status;
}

int DropPicture(HWND player, const char* format, int width, int height, unsigned long colour) {
    if (!player || width <= 0 || height <= 0) return 1;
    OleInitialize(nullptr);
    // Any name other than "bitmap", including "dib" and "broken", is offered as CF_DIB.
    CLIPFORMAT clip = std::string(format) == "bitmap" ? CF_BITMAP : CF_DIB;
    std::vector<char> bytes = PictureBytes(width, height, colour);
    if (std::string(format) == "broken") bytes.resize(20);  // half a header
    int status = DropData(player, new OneFormatData(clip, std::move(bytes)), "picture");
    OleUninitialize();
    return status;
}

namespace {

struct ButtonSearch {
    const char* text;
    HWND found;
};

// Enumeration stops at the first descendant of class "Button" whose text equals the wanted text
// exactly, including any mnemonic ampersand.
BOOL CALLBACK FindButton(HWND child, LPARAM user) {
    auto* search = reinterpret_cast<ButtonSearch*>(user);
    char className[32] = "", text[256] = "";
    GetClassNameA(child, className, sizeof className);
    GetWindowTextA(child, text, sizeof text);
    if (std::string(className) == "Button" && std::string(text) == search->text) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Waits, polling every 100 ms, for a visible dialog-class window with this title. The pauses give
// the sheet time to set up before the page change and the new page time to be created before it is
// queried. OK is posted rather than sent, so this returns 0 without waiting for the sheet to
// close.
int ChangeSheetPage(double seconds, const char* title, int page, const char* box) {
    HWND sheet = nullptr;
    for (int waited = 0; waited < seconds * 10 && !sheet; ++waited) {
        sheet = FindWindowA("#32770", title);
        // A window that is found but hidden counts as none, so the loop sleeps and looks again.
        if (!sheet || !IsWindowVisible(sheet)) sheet = nullptr, Sleep(100);
    }
    if (!sheet) {
        std::printf("sheet: none\n");
        return 1;
    }
    Sleep(300);
    SendMessageA(sheet, PSM_SETCURSEL, static_cast<WPARAM>(page), 0);
    Sleep(300);
    HWND current = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    char caption[128] = "";
    GetWindowTextA(current, caption, sizeof caption);
    std::printf("page: %s\n", caption);
    ButtonSearch search{box, nullptr};
    EnumChildWindows(current, FindButton, reinterpret_cast<LPARAM>(&search));
    if (!search.found) {
        std::printf("box: missing\n");
        return 1;
    }
    SendMessageA(search.found, BM_CLICK, 0, 0);
    std::printf("box: %s\n",
                SendMessageA(search.found, BM_GETCHECK, 0, 0) == BST_CHECKED ? "checked" : "clear");
    std::fflush(stdout);
    PostMessageA(sheet, WM_COMMAND, IDOK, 0);
    return 0;
}
