// The drop target and the drag source are small COM objects of their own;
// the drop target lives while it is registered, the drag objects for one
// DoDragDrop.
#include "host/widgets/drop_target_win32.h"

#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>

#include "medialib/drawing_target_win32.h"

namespace kelpo {
namespace {

// Handlers and the single registered window, shared by the one drop target. A second window can't
// be registered while gWindow is set.
DropHandlers gHandlers;
HWND gWindow = nullptr;

// Checks only whether the format is available, without fetching it; null data gives false.
bool Offers(IDataObject* data, CLIPFORMAT format, DWORD medium = TYMED_HGLOBAL) {
    FORMATETC wanted{format, nullptr, DVASPECT_CONTENT, -1, medium};
    return data && data->QueryGetData(&wanted) == S_OK;
}

DragFormats FormatsOf(IDataObject* data) {
    DragFormats offered;
    offered.text = Offers(data, CF_TEXT);
    offered.files = Offers(data, CF_HDROP);
    // A picture counts as offered either as a DIB in global memory or as a GDI bitmap handle.
    offered.picture = Offers(data, CF_DIB) || Offers(data, CF_BITMAP, TYMED_GDI);
    return offered;
}

DWORD EffectFor(const DragFormats& offered) {
    // COPY whenever any of the three kinds is offered, otherwise NONE; the drop point is not
    // considered.
    return offered.text || offered.files || offered.picture ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

// A GDI bitmap copied into a picture.
bool DrawBitmap(HBITMAP bitmap, Dib* picture) {
    BITMAP shape{};
    // GetObjectA must fill the whole BITMAP, or the handle isn't treated as a bitmap.
    if (!bitmap || GetObjectA(bitmap, sizeof shape, &shape) != sizeof shape) return false;
    // The absolute height handles bottom-up bitmaps, whose bmHeight may be negative.
    const int32_t width = shape.bmWidth, height = std::abs(shape.bmHeight);
    // The drawing callback selects the bitmap into a memory DC, blits it, and puts the old
    // selection back before deleting that DC; any failure returns false.
    return DrawIntoDib(width, height, RGB(255, 255, 255), picture, [&](HDC dc) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = source ? SelectObject(source, bitmap) : nullptr;
        bool copied = old && BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY);
        if (old) SelectObject(source, old);
        if (source) DeleteDC(source);
        return copied;
    });
}

// A dropped picture: CF_DIB's block read within its size, else CF_BITMAP's
// bitmap copied.
bool DroppedPicture(IDataObject* data, Dib* picture) {
    STGMEDIUM medium{};
    FORMATETC dib{CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    // CF_DIB is preferred; CF_BITMAP is tried only when the DIB can't be fetched.
    if (data->GetData(&dib, &medium) == S_OK) {
        bool read = false;
        if (const void* bytes = GlobalLock(medium.hGlobal)) {
            // GlobalSize bounds the parse, so the DIB is read within the block's size.
            read = DibFromPacked(static_cast<const uint8_t*>(bytes), GlobalSize(medium.hGlobal), 0,
                                 picture);
            GlobalUnlock(medium.hGlobal);
        }
        ReleaseStgMedium(&medium);
        return read;
    }
    FORMATETC bitmap{CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
    if (data->GetData(&bitmap, &medium) == S_OK) {
        bool drawn = DrawBitmap(medium.hBitmap, picture);
        ReleaseStgMedium(&medium);
        return drawn;
    }
    return false;
}

// The IUnknown part of an object that has one interface besides it, made
// with a reference count of 1.
template <class Interface, const IID& kInterfaceId>
class OneInterface : public Interface {
public:
    virtual ~OneInterface() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // Only IUnknown and the single interface ID are answered, and both return the same
        // pointer.
        if (iid == IID_IUnknown || iid == kInterfaceId) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --refs_;
        // The object deletes itself when the last reference goes.
        if (left == 0) delete this;
        return left;
    }

private:
    // Starts at 1, so whoever calls `new` owns one reference and must Release it.
    ULONG refs_ = 1;
};

class DropTarget final : public OneInterface<IDropTarget, IID_IDropTarget> {
public:
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        // The offered formats are cached here because DragOver gets no data object.
        offered_ = FormatsOf(data);
        if (gHandlers.enter) gHandlers.enter(offered_);
        *effect = EffectFor(offered_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        if (gHandlers.over) gHandlers.over(offered_);
        *effect = EffectFor(offered_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        if (gHandlers.leave) gHandlers.leave();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        bool handled = false;
        STGMEDIUM medium{};
        FORMATETC text{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        FORMATETC files{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        // Text wins over files, and files over a picture; only the first one available is handled.
        if (data && data->GetData(&text, &medium) == S_OK) {
            // The block need not end in a NUL: read within its size.
            size_t size = GlobalSize(medium.hGlobal);
            if (const char* bytes = static_cast<const char*>(GlobalLock(medium.hGlobal))) {
                // strnlen stops at the first NUL or at the block size, whichever comes first.
                std::string value(bytes, strnlen(bytes, size));
                GlobalUnlock(medium.hGlobal);
                handled = gHandlers.dropText && gHandlers.dropText(value);
            }
            ReleaseStgMedium(&medium);
        } else if (data && data->GetData(&files, &medium) == S_OK) {
            std::vector<std::string> paths = DroppedPaths(static_cast<HDROP>(medium.hGlobal));
            handled = gHandlers.dropFiles && gHandlers.dropFiles(paths);
            ReleaseStgMedium(&medium);
        } else if (data && gHandlers.dropPicture) {
            Dib picture;
            handled = DroppedPicture(data, &picture) && gHandlers.dropPicture(std::move(picture));
        }
        *effect = handled ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }

private:
    DragFormats offered_;
};

// The text or picture of a drag out of the movie, in one format.
class PayloadData final : public OneInterface<IDataObject, IID_IDataObject> {
public:
    explicit PayloadData(DragPayload payload) : payload_(std::move(payload)) {}
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        // Only the payload's single format in an HGLOBAL is served.
        if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        const std::vector<uint8_t>& bytes = payload_.bytes;
        // An empty payload reports no data, even though QueryGetData accepts its format.
        if (bytes.empty()) return DV_E_FORMATETC;
        // A fresh block is made for each request; pUnkForRelease is null, so the receiver frees it
        // with ReleaseStgMedium.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (!block) return E_OUTOFMEMORY;
        void* locked = GlobalLock(block);
        if (!locked) {
            GlobalFree(block);
            return E_OUTOFMEMORY;
        }
        std::memcpy(locked, bytes.data(), bytes.size());
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return format && format->cfFormat == payload_.format && (format->tymed & TYMED_HGLOBAL)
                   ? S_OK
                   : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        // Clearing `ptd` leaves the output with no target device.
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        FORMATETC formats[] = {{static_cast<CLIPFORMAT>(payload_.format), nullptr, DVASPECT_CONTENT,
                                -1, TYMED_HGLOBAL}};
        // A one-entry enumerator built by the shell from `formats`.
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
    DragPayload payload_;
};

class DropSource final : public OneInterface<IDropSource, IID_IDropSource> {
public:
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        // Escape cancels the drag; releasing the left button drops.
        if (escape) return DRAGDROP_S_CANCEL;
        return keys & MK_LBUTTON ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

}  // namespace

void SetDropHandlers(const DropHandlers& handlers) { gHandlers = handlers; }

bool EnableDropTarget(HWND window) {
    // Only one window can be registered; a second call fails until DisableDropTarget.
    if (gWindow || !window) return false;
    DropTarget* target = new DropTarget;
    HRESULT result = RegisterDragDrop(window, target);
    // RegisterDragDrop takes its own reference, so this Release drops the creation reference; if
    // registration failed, this Release deletes the target.
    target->Release();  // the registration holds it
    if (FAILED(result)) return false;
    gWindow = window;
    return true;
}

void DisableDropTarget() {
    if (!gWindow) return;
    // Revoking is skipped for a window that no longer exists; the slot is cleared either way.
    if (IsWindow(gWindow)) RevokeDragDrop(gWindow);
    gWindow = nullptr;
}

bool DropTargetEnabled() { return gWindow != nullptr && IsWindow(gWindow); }

bool StartMovieDrag() {
    if (!DropTargetEnabled() || !gHandlers.dragData) return false;
    DragPayload payload;
    if (!gHandlers.dragData(payload)) return false;
    // Both objects start with one reference each. DoDragDrop runs the whole drag before they are
    // released.
    PayloadData* data = new PayloadData(std::move(payload));
    DropSource* source = new DropSource;
    DWORD effect = DROPEFFECT_NONE;
    DoDragDrop(data, source, DROPEFFECT_COPY, &effect);
    data->Release();
    source->Release();
    // True once a drag has run, whether it ended in a drop or a cancel.
    return true;
}

std::vector<std::string> DroppedPaths(HDROP drop) {
    std::vector<std::string> paths;
    // Index 0xFFFFFFFF asks for the number of files rather than a name.
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char path[MAX_PATH] = "";
        UINT length = DragQueryFileA(drop, i, path, MAX_PATH);
        // Only non-empty paths whose returned length is below MAX_PATH are kept, built from that
        // length.
        if (length > 0 && length < MAX_PATH) paths.emplace_back(path, length);
    }
    return paths;
}

}  // namespace kelpo
