// Mirror, flip, rotations, zoom and crop. Each builds the new picture aside
// and swaps it in, so a failure leaves the old one whole.
#include <algorithm>
#include <cmath>
#include <new>

#include "medialib/dib_operations.h"

namespace kelpo {
namespace {

// Bytes a pixel at 8 or 24 bits.
int PixelBytes(const Dib& dib) { return dib.bitCount / 8; }

// A blank picture shaped like `like` (same bit count and colour table).
bool MakeLike(const Dib& like, int64_t width, int64_t height, Dib* out) {
    if (!MakeDib(out, static_cast<int32_t>(std::min<int64_t>(width, kMaxPictureSide + 1)),
                 static_cast<int32_t>(std::min<int64_t>(height, kMaxPictureSide + 1)),
                 like.bitCount) ||
        out->width != width || out->height != height) {
        return false;
    }
    out->colours = like.colours;
    return true;
}

// Widens when needed; false when the picture cannot be used for geometry.
bool Prepare(Dib* dib) {
    return !dib->bits.empty() && WidenTo8Bits(dib) && (dib->bitCount == 8 || dib->bitCount == 24);
}

}  // namespace

bool WidenTo8Bits(Dib* dib) {
    if (dib->bitCount >= 8) return true;
    Dib wide;
    if (!MakeDib(&wide, dib->width, dib->height, 8)) return false;
    std::copy(dib->colours.begin(), dib->colours.end(), wide.colours.begin());
    int perByte = 8 / dib->bitCount, mask = (1 << dib->bitCount) - 1;
    for (int32_t y = 0; y < dib->height; y++) {
        const uint8_t* from = DibRow(*dib, y);
        uint8_t* to = DibRow(wide, y);
        for (int32_t x = 0; x < dib->width; x++) {
            // Most significant bits first: the leftmost pixel.
            int shift = (perByte - 1 - x % perByte) * dib->bitCount;
            to[x] = static_cast<uint8_t>((from[x / perByte] >> shift) & mask);
        }
    }
    *dib = std::move(wide);
    return true;
}

bool MirrorDib(Dib* dib) {
    if (!Prepare(dib)) return false;
    int bytes = PixelBytes(*dib);
    for (int32_t y = 0; y < dib->height; y++) {
        uint8_t* row = DibRow(*dib, y);
        for (int32_t l = 0, r = dib->width - 1; l < r; l++, r--) {
            std::swap_ranges(row + l * bytes, row + (l + 1) * bytes, row + r * bytes);
        }
    }
    return true;
}

bool FlipDib(Dib* dib) {
    if (!Prepare(dib)) return false;
    size_t rowSize = DibRowSize(dib->width, dib->bitCount);
    for (int32_t a = 0, b = dib->height - 1; a < b; a++, b--) {
        std::swap_ranges(DibRow(*dib, a), DibRow(*dib, a) + rowSize, DibRow(*dib, b));
    }
    return true;
}

namespace {

// Source (column j, row i) goes to (column i, row W-1-j) when clockwise,
// to (column H-1-i, row j) when counter-clockwise (rows bottom-up).
bool Rotate(Dib* dib, bool clockwise) {
    if (!Prepare(dib)) return false;
    Dib out;
    if (!MakeLike(*dib, dib->height, dib->width, &out)) return false;
    int bytes = PixelBytes(*dib);
    for (int32_t i = 0; i < dib->height; i++) {
        const uint8_t* from = DibRow(*dib, i);
        for (int32_t j = 0; j < dib->width; j++) {
            int32_t column = clockwise ? i : dib->height - 1 - i;
            int32_t row = clockwise ? dib->width - 1 - j : j;
            std::copy(from + j * bytes, from + (j + 1) * bytes, DibRow(out, row) + column * bytes);
        }
    }
    *dib = std::move(out);
    return true;
}

}  // namespace

bool Rotate90Dib(Dib* dib) { return Rotate(dib, true); }
bool Rotate270Dib(Dib* dib) { return Rotate(dib, false); }

bool ZoomDib(Dib* dib, double factor) {
    if (dib->bits.empty() || !std::isfinite(factor)) return false;
    double w = std::trunc(factor * dib->width), h = std::trunc(factor * dib->height);
    if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide) return false;
    return ResizeDib(dib, static_cast<int32_t>(w), static_cast<int32_t>(h));
}

bool ResizeDib(Dib* dib, int32_t width, int32_t height) {
    if (!DibSizeAllowed(width, height, 24) || !Prepare(dib)) return false;
    Dib out;
    if (!MakeLike(*dib, width, height, &out)) return false;
    int bytes = PixelBytes(*dib);
    // Destination row i takes source row i / (H' / H), column j takes
    // column j * W / W', in floating point, clamped to the last.
    double rowStep = static_cast<double>(height) / dib->height;
    for (int32_t i = 0; i < out.height; i++) {
        int32_t sourceRow = std::min<int32_t>(static_cast<int32_t>(i / rowStep), dib->height - 1);
        const uint8_t* from = DibRow(*dib, sourceRow);
        uint8_t* to = DibRow(out, i);
        for (int32_t j = 0; j < out.width; j++) {
            int32_t sourceColumn = std::min<int32_t>(
                static_cast<int32_t>(static_cast<double>(j) * dib->width / width), dib->width - 1);
            std::copy(from + sourceColumn * bytes, from + (sourceColumn + 1) * bytes,
                      to + j * bytes);
        }
    }
    *dib = std::move(out);
    return true;
}

bool CropDib(Dib* dib, int64_t left, int64_t top, int64_t width, int64_t height) {
    if (dib->bits.empty()) return false;
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    if (left >= dib->width || top >= dib->height || width <= 1 || height <= 1) return false;
    width = std::min<int64_t>(width, dib->width - left);
    height = std::min<int64_t>(height, dib->height - top);
    if (!Prepare(dib)) return false;
    Dib out;
    if (!MakeLike(*dib, width, height, &out)) return false;
    int bytes = PixelBytes(*dib);
    // `top` counts rows as the DIB stores them, from the bottom: scripts
    // written against the original rely on it.
    int32_t firstRow = static_cast<int32_t>(top);
    for (int32_t y = 0; y < out.height; y++) {
        const uint8_t* from = DibRow(*dib, firstRow + y) + left * bytes;
        std::copy(from, from + width * bytes, DibRow(out, y));
    }
    *dib = std::move(out);
    return true;
}

}  // namespace kelpo
