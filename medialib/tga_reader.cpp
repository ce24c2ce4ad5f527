// Targa pictures: colour-mapped, true-colour and grey, plain or run-length
// encoded, either origin. Colour-mapped and grey pictures give 8 bits,
// the others 24 (an alpha channel blends onto the transparent colour).
#include <algorithm>
#include <new>

#include "medialib/codecs.h"
#include "medialib/little_endian.h"

namespace kelpo {
namespace {

// Decodes `count` pixels of `bytes` bytes each into `out`, plain or RLE;
// false when the data ends first.
bool Unpack(const uint8_t*& p, const uint8_t* end, bool rle, size_t count, int bytes,
            uint8_t* out) {
    size_t done = 0;
    while (done < count) {
        if (!rle) {
            size_t want = (count - done) * bytes;
            if (static_cast<size_t>(end - p) < want) return false;
            std::copy(p, p + want, out + done * bytes);
            p += want;
            return true;
        }
        if (p >= end) return false;
        uint8_t packet = *p++;
        size_t run = std::min<size_t>((packet & 0x7F) + 1, count - done);
        if (packet & 0x80) {
            if (end - p < bytes) return false;
            for (size_t i = 0; i < run; i++) std::copy(p, p + bytes, out + (done + i) * bytes);
            p += bytes;
        } else {
            if (static_cast<size_t>(end - p) < run * bytes) return false;
            std::copy(p, p + run * bytes, out + done * bytes);
            p += run * bytes;
        }
        done += run;
    }
    return true;
}

// A 15/16, 24 or 32-bit Targa colour as blue, green, red; its alpha.
uint8_t Colour(const uint8_t* p, int bytes, bool hasAlpha, uint8_t* bgr) {
    if (bytes == 2) {
        uint32_t v = Le16(p);
        bgr[0] = static_cast<uint8_t>((v & 31) * 255 / 31);
        bgr[1] = static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31);
        bgr[2] = static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31);
        return 255;
    }
    bgr[0] = p[0], bgr[1] = p[1], bgr[2] = p[2];
    return bytes == 4 && hasAlpha ? p[3] : 255;
}

}  // namespace

bool ReadTga(const uint8_t* data, size_t size, const ReadRequest& request, Dib* out) {
    if (size < 18) return false;
    uint8_t idLength = data[0], mapType = data[1], type = data[2];
    uint32_t mapFirst = Le16(data + 3), mapLength = Le16(data + 5), mapBits = data[7];
    uint32_t width = Le16(data + 12), height = Le16(data + 14), depth = data[16];
    uint8_t descriptor = data[17];
    bool rle = type >= 9;
    int kind = type & 7;  // 1 colour-mapped, 2 true colour, 3 grey
    if ((type & ~8) < 1 || (type & ~8) > 3 || mapType > 1) return false;
    int bytes = static_cast<int>((depth + 7) / 8);
    if (kind == 1 && (depth != 8 || mapType != 1 || mapLength == 0)) return false;
    if (kind == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
    if (kind == 3 && depth != 8) return false;
    int mapBytes = static_cast<int>((mapBits + 7) / 8);
    if (mapType == 1 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
        return false;
    if (!DibSizeAllowed(width, height, 24)) return false;

    const uint8_t* p = data + 18;
    const uint8_t* end = data + size;
    if (static_cast<size_t>(end - p) < idLength) return false;
    p += idLength;
    std::vector<uint8_t> map;  // blue, green, red, 0 per entry
    if (mapType == 1) {
        if (static_cast<size_t>(end - p) < static_cast<size_t>(mapLength) * mapBytes) return false;
        map.assign(static_cast<size_t>(mapFirst + mapLength) * 4, 0);
        for (uint32_t i = 0; i < mapLength; i++, p += mapBytes) {
            Colour(p, mapBytes, false, &map[(mapFirst + i) * 4]);
        }
    }
    // Even run-length data cannot give more than 128 pixels a byte: a
    // header claiming more is refused before the pixels are allocated.
    size_t count = static_cast<size_t>(width) * height;
    if (count / 128 > static_cast<size_t>(end - p)) return false;
    std::vector<uint8_t> pixels;
    try {
        pixels.resize(count * bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!Unpack(p, end, rle, static_cast<size_t>(width) * height, bytes, pixels.data()))
        return false;

    bool indexed = (kind == 1 && mapFirst + mapLength <= 256) || kind == 3;
    Dib dib;
    if (!MakeDib(&dib, width, height, indexed ? 8 : 24)) return false;
    if (kind == 3) dib.colours = GreyColours();
    if (kind == 1 && indexed) std::copy(map.begin(), map.end(), dib.colours.begin());
    bool topDown = descriptor & 0x20, rightToLeft = descriptor & 0x10;
    bool hasAlpha = (descriptor & 15) != 0;
    for (uint32_t y = 0; y < height; y++) {
        // File row y lands on DIB row y (bottom-up) unless the origin is the top.
        uint8_t* to = DibRow(dib, static_cast<int32_t>(topDown ? height - 1 - y : y));
        const uint8_t* from = pixels.data() + static_cast<size_t>(y) * width * bytes;
        for (uint32_t x = 0; x < width; x++) {
            uint32_t column = rightToLeft ? width - 1 - x : x;
            const uint8_t* pixel = from + static_cast<size_t>(x) * bytes;
            if (indexed) {
                to[column] = pixel[0];
                continue;
            }
            uint8_t* bgr = to + 3 * column;
            if (kind == 1) {
                size_t at = static_cast<size_t>(pixel[0]) * 4;
                if (at + 3 <= map.size()) std::copy_n(&map[at], 3, bgr);
                continue;
            }
            uint8_t alpha = Colour(pixel, bytes, hasAlpha, bgr);
            if (alpha != 255) BlendOnto(alpha, request.transparent, &bgr[0], &bgr[1], &bgr[2]);
        }
    }
    *out = std::move(dib);
    return true;
}

}  // namespace kelpo
