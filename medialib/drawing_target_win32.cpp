// The drawing surface of captures and metafiles: a DIB section, whose
// pixels come out through GetDIBits with the section's own header.
#include "medialib/drawing_target_win32.h"

#include <vector>

namespace kelpo {

bool DrawIntoDibWith(int32_t width, int32_t height, COLORREF fill, Dib* out,
                     bool (*draw)(HDC dc, void* user), void* user) {
    Dib dib;
    // Checking the size and allocating the buffer come before any GDI object is made.
    if (!MakeDib(&dib, width, height, 24)) return false;
    // A positive height makes the header bottom-up at 24 bits, the same layout as the Dib. That
    // lets GetDIBits write straight into dib.bits.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    void* pixels = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    ReleaseDC(nullptr, screen);
    bool ok = false;
    // If either object is missing, drawing is skipped and ok stays false. The cleanup below frees
    // whichever object exists.
    if (dc != nullptr && section != nullptr) {
        HGDIOBJ old = SelectObject(dc, section);
        RECT all = {0, 0, width, height};
        HBRUSH brush = CreateSolidBrush(fill);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ok = draw(dc, user);
        // Flushes batched GDI drawing into the section before its pixels are read.
        GdiFlush();
        // The section is deselected first, because GetDIBits needs the bitmap not to be selected
        // into a DC.
        SelectObject(dc, old);
        // Success requires every scan line to be copied. On failure, *out is left unchanged.
        ok = ok && GetDIBits(dc, section, 0, static_cast<UINT>(height), dib.bits.data(), &info,
                             DIB_RGB_COLORS) == height;
    }
    if (section != nullptr) DeleteObject(section);
    if (dc != nullptr) DeleteDC(dc);
    if (ok) *out = std::move(dib);
    return ok;
}

}  // namespace kelpo
