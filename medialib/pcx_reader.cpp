// PCX pictures (ZSoft): run-length encoded scan lines of one or more
// planes. Read: 1 bit in 1 plane (2 colours), 1 bit in 4 planes (16
// colours of the header's palette), 8 bits in 1 plane (the 256-colour
// palette at the end, or grey) and 8 bits in 3 planes (24 bits) or 4
// (24 bits, the fourth plane an alpha blended onto the transparent colour).
#include <algorithm>
#include <new>

#include "medialib/codecs.h"
#include "medialib/little_endian.h"

namespace kelpo {

bool ReadPcx(const uint8_t* data, size_t size, const ReadRequest& request, Dib* out) {
    if (size < 128 || data[0] != 10 || data[2] > 1) return false;
    bool rle = data[2] == 1;
    int bits = data[3], planes = data[65];
    int64_t width = static_cast<int64_t>(Le16(data + 8)) - Le16(data + 4) + 1;
    int64_t height = static_cast<int64_t>(Le16(data + 10)) - Le16(data + 6) + 1;
    size_t lineBytes = Le16(data + 66);
    int outBits;
    if (bits == 1 && planes == 1)
        outBits = 1;
    else if (bits == 1 && planes == 4)
        outBits = 4;
    else if (bits == 8 && planes == 1)
        outBits = 8;
    else if (bits == 8 && (planes == 3 || planes == 4))
        outBits = 24;
    else
        return false;
    if (!DibSizeAllowed(width, height, outBits)) return false;
    if (lineBytes * 8 < static_cast<size_t>(width) * bits) return false;
    // A run byte gives at most 63 bytes: a header claiming more than that
    // from the data it has is refused before anything is allocated.
    size_t scan = lineBytes * planes;
    if (static_cast<uint64_t>(scan) * static_cast<uint64_t>(height) / 63 > size) return false;

    Dib dib;
    if (!MakeDib(&dib, static_cast<int32_t>(width), static_cast<int32_t>(height), outBits))
        return false;
    std::vector<uint8_t> line;
    try {
        line.resize(scan);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const uint8_t* p = data + 128;
    const uint8_t* end = data + size;
    for (int32_t y = 0; y < dib.height; y++) {
        // Runs may cross from one scan line into the next, so count on.
        size_t filled = 0;
        while (filled < scan) {
            if (p >= end) return false;
            uint8_t byte = *p++;
            size_t run = 1;
            if (rle && (byte & 0xC0) == 0xC0) {
                run = byte & 0x3F;
                if (p >= end) return false;
                byte = *p++;
            }
            for (size_t i = 0; i < run && filled < scan; i++) line[filled++] = byte;
        }
        uint8_t* to = TopRow(dib, y);
        if (outBits == 1 || outBits == 8) {
            std::copy_n(line.begin(), std::min(scan, DibRowSize(dib.width, outBits)), to);
        } else if (outBits == 24) {
            for (int32_t x = 0; x < dib.width; x++) {
                to[3 * x + 2] = line[x];
                to[3 * x + 1] = line[lineBytes + x];
                to[3 * x] = line[2 * lineBytes + x];
                if (planes == 4 && line[3 * lineBytes + x] != 255) {
                    BlendOnto(line[3 * lineBytes + x], request.transparent, &to[3 * x],
                              &to[3 * x + 1], &to[3 * x + 2]);
                }
            }
        } else {  // four planes of one bit: the plane's bit is the index's bit
            for (int32_t x = 0; x < dib.width; x++) {
                int index = 0;
                for (int plane = 0; plane < 4; plane++) {
                    int bit = (line[plane * lineBytes + x / 8] >> (7 - x % 8)) & 1;
                    index |= bit << plane;
                }
                to[x / 2] |= static_cast<uint8_t>(x % 2 ? index : index << 4);
            }
        }
    }
    auto setColour = [&](int i, const uint8_t* rgb) {
        dib.colours[i * 4] = rgb[2], dib.colours[i * 4 + 1] = rgb[1],
                        dib.colours[i * 4 + 2] = rgb[0];
    };
    if (outBits == 1) {
        static const uint8_t kBlack[3] = {0, 0, 0}, kWhite[3] = {255, 255, 255};
        setColour(0, kBlack);
        setColour(1, kWhite);
    } else if (outBits == 4) {
        for (int i = 0; i < 16; i++) setColour(i, data + 16 + 3 * i);
    } else if (outBits == 8) {
        // The 256-colour palette: a 12 and 768 bytes at the file's end.
        if (size >= 128 + 769 && data[size - 769] == 12) {
            for (int i = 0; i < 256; i++) setColour(i, data + size - 768 + 3 * i);
        } else {
            dib.colours = GreyColours();
        }
    }
    *out = std::move(dib);
    return true;
}

}  // namespace kelpo
