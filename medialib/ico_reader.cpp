// Icons and cursors (.ico): a directory of pictures of several sizes. The
// one nearest the wanted size (16 x 16 unless given) is read, with the most
// colours among equals, and brought to exactly that size. Its pixels are a
// packed DIB of twice the height (the colours, then a 1-bit mask whose set
// bits are transparent) or, in newer icons, a PNG file. Transparent pixels
// take the transparent colour; the result has 24 bits.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "medialib/codecs.h"
#include "medialib/dib_operations.h"
#include "medialib/little_endian.h"

namespace kelpo {
namespace {

struct IconEntry {
    int64_t width, height;
    int bitCount;
    uint32_t size, offset;
};

void SetTransparent(uint8_t* bgr, uint32_t colour) {
    bgr[0] = static_cast<uint8_t>(colour), bgr[1] = static_cast<uint8_t>(colour >> 8),
    bgr[2] = static_cast<uint8_t>(colour >> 16);
}

// The DIB form: colours, then the mask (or the alpha of 32-bit colours).
bool ReadIconDib(const uint8_t* data, size_t size, uint32_t transparent, Dib* out) {
    if (size < 40 || Le32(data) < 40 || Le32(data) > size) return false;
    int32_t width = static_cast<int32_t>(Le32(data + 4));
    int32_t height = static_cast<int32_t>(Le32(data + 8)) / 2;  // colours and mask
    int bitCount = static_cast<int>(Le16(data + 14));
    if (!DibSizeAllowed(width, height, 24) || Le32(data + 16) != 0) return false;
    // The colour part is a packed DIB of half the height.
    std::vector<uint8_t> half(data, data + size);
    half[8] = static_cast<uint8_t>(height), half[9] = static_cast<uint8_t>(height >> 8);
    half[10] = static_cast<uint8_t>(height >> 16), half[11] = static_cast<uint8_t>(height >> 24);
    Dib dib;
    if (!DibFromPacked(half.data(), half.size(), 0, &dib) || !To24Bits(&dib)) return false;

    size_t headerSize = Le32(data);
    uint32_t used = Le32(data + 32);
    size_t entries = bitCount > 8                           ? 0
                     : used != 0 && used < (1u << bitCount) ? used
                                                            : 1u << bitCount;
    size_t colourBytes = DibRowSize(width, bitCount) * height;
    size_t maskAt = headerSize + entries * 4 + colourBytes;
    size_t maskRow = DibRowSize(width, 1);
    bool hasMask = maskAt <= size && maskRow * height <= size - maskAt;
    if (bitCount == 32) {
        // 32-bit icons carry alpha in the fourth byte of each pixel.
        size_t pixelsAt = headerSize;
        if (pixelsAt + static_cast<size_t>(width) * 4 * height > size) return false;
        bool anyAlpha = false;
        for (size_t i = 0; i < static_cast<size_t>(width) * height; i++) {
            if (data[pixelsAt + 4 * i + 3] != 0) anyAlpha = true;
        }
        if (anyAlpha) {
            for (int32_t y = 0; y < height; y++) {
                const uint8_t* from = data + pixelsAt + static_cast<size_t>(y) * width * 4;
                uint8_t* to = DibRow(dib, y);
                for (int32_t x = 0; x < width; x++) {
                    uint8_t alpha = from[4 * x + 3];
                    if (alpha != 255)
                        BlendOnto(alpha, transparent, &to[3 * x], &to[3 * x + 1], &to[3 * x + 2]);
                }
            }
            hasMask = false;
        }
    }
    if (hasMask) {
        for (int32_t y = 0; y < height; y++) {
            const uint8_t* mask = data + maskAt + maskRow * y;
            uint8_t* to = DibRow(dib, y);
            for (int32_t x = 0; x < width; x++) {
                if ((mask[x / 8] >> (7 - x % 8)) & 1) SetTransparent(to + 3 * x, transparent);
            }
        }
    }
    *out = std::move(dib);
    return true;
}

}  // namespace

bool ReadIco(const uint8_t* data, size_t size, const ReadRequest& request, Dib* out) {
    if (size < 6 || Le16(data) != 0 || (Le16(data + 2) != 1 && Le16(data + 2) != 2)) return false;
    uint32_t count = Le16(data + 4);
    if (count == 0 || 6 + static_cast<size_t>(count) * 16 > size) return false;
    int64_t wantWidth = request.width > 0 ? request.width : 16;
    int64_t wantHeight = request.height > 0 ? request.height : wantWidth;
    if (!DibSizeAllowed(wantWidth, wantHeight, 24)) return false;

    const IconEntry* best = nullptr;
    IconEntry entries[64];
    for (uint32_t i = 0; i < count && i < 64; i++) {
        const uint8_t* p = data + 6 + 16 * i;
        IconEntry entry = {p[0] ? p[0] : 256, p[1] ? p[1] : 256, static_cast<int>(Le16(p + 6)),
                           Le32(p + 8), Le32(p + 12)};
        if (entry.offset > size || entry.size > size - entry.offset) continue;
        entries[i] = entry;
        if (best == nullptr) {
            best = &entries[i];
            continue;
        }
        int64_t distance =
            std::llabs(entry.width - wantWidth) + std::llabs(entry.height - wantHeight);
        int64_t bestDistance =
            std::llabs(best->width - wantWidth) + std::llabs(best->height - wantHeight);
        if (distance < bestDistance ||
            (distance == bestDistance && entry.bitCount > best->bitCount)) {
            best = &entries[i];
        }
    }
    if (best == nullptr) return false;
    const uint8_t* picture = data + best->offset;
    Dib dib;
    bool ok = best->size >= 8 && picture[0] == 0x89 && picture[1] == 'P'
                  ? ReadPng(picture, best->size, request, &dib) && To24Bits(&dib)
                  : ReadIconDib(picture, best->size, request.transparent, &dib);
    if (!ok) return false;
    if ((dib.width != wantWidth || dib.height != wantHeight) &&
        !ResizeDib(&dib, static_cast<int32_t>(wantWidth), static_cast<int32_t>(wantHeight))) {
        return false;
    }
    *out = std::move(dib);
    return true;
}

}  // namespace kelpo
