/*
 * Copies a GDI bitmap into a packed DIB held in memory. GetObjectA gives its size, and a 24-bit
 * BI_RGB header is built and placed at the front of one buffer. GetDIBits then writes the pixels
 * after that header, reading its format from it. Any failure yields an empty vector.
 */
#include "host/bitmap_bytes_win32.h"

#include <cstring>
#include <new>

#include "medialib/dib.h"

namespace kelpo {

std::vector<uint8_t> PackedDibOfBitmap(HBITMAP bitmap) {
    BITMAP shape{};
    if (!bitmap || GetObjectA(bitmap, sizeof shape, &shape) != sizeof shape) return {};
    const int32_t width = shape.bmWidth;
    // A negative bmHeight is made positive, so the copy is always bottom-up.
    const int32_t height = shape.bmHeight < 0 ? -shape.bmHeight : shape.bmHeight;
    if (width <= 0 || height <= 0 || !DibSizeAllowed(width, height, 24)) return {};

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const size_t pixels = DibRowSize(width, 24) * static_cast<size_t>(height);
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(sizeof header + pixels);
    } catch (const std::bad_alloc&) {
        return {};
    }
    std::memcpy(bytes.data(), &header, sizeof header);
    // At 24 bits GetDIBits writes no colour table, only the header it reads.
    HDC screen = GetDC(nullptr);
    int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), bytes.data() + sizeof header,
                         reinterpret_cast<BITMAPINFO*>(bytes.data()), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // Getting fewer rows than asked counts as failure.
    if (rows != height) return {};
    return bytes;
}

}  // namespace kelpo
