// The picture record, its packed-DIB header and the packed-DIB reader that
// BMP files, icons, the clipboard and TWAIN transfers share.
#include "medialib/dib.h"

#include <algorithm>
#include <new>

#include "medialib/little_endian.h"

namespace kelpo {

size_t DibRowSize(int32_t width, int bitCount) {
    return (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
}

int DibColourCount(int bitCount) { return bitCount <= 8 ? 1 << bitCount : 0; }

bool DibSizeAllowed(int64_t width, int64_t height, int bitCount) {
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return false;
    return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

bool MakeDib(Dib* dib, int32_t width, int32_t height, int bitCount) {
    if (!DibSizeAllowed(width, height, bitCount)) return false;
    try {
        dib->bits.assign(DibRowSize(width, bitCount) * height, 0);
        dib->colours.assign(DibColourCount(bitCount) * 4, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    dib->width = width;
    dib->height = height;
    dib->bitCount = bitCount;
    return true;
}

std::vector<uint8_t> DibHeaderBytes(const Dib& dib) {
    std::vector<uint8_t> header;
    header.reserve(40 + dib.colours.size());
    PutLe32(header, 40);
    PutLe32(header, static_cast<uint32_t>(dib.width));
    PutLe32(header, static_cast<uint32_t>(dib.height));
    PutLe16(header, 1);
    PutLe16(header, dib.bitCount);
    PutLe32(header, 0);  // BI_RGB
    PutLe32(header, static_cast<uint32_t>(dib.bits.size()));
    PutLe32(header, 2835);  // 72 dots an inch
    PutLe32(header, 2835);
    PutLe32(header, static_cast<uint32_t>(dib.colours.size() / 4));
    PutLe32(header, 0);
    header.insert(header.end(), dib.colours.begin(), dib.colours.end());
    return header;
}

std::vector<uint8_t> GreyColours() {
    std::vector<uint8_t> colours(256 * 4, 0);
    for (int i = 0; i < 256; i++) {
        colours[i * 4] = colours[i * 4 + 1] = colours[i * 4 + 2] = static_cast<uint8_t>(i);
    }
    return colours;
}

namespace {

enum Compression { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// One channel of a 16- or 32-bit pixel by its mask, widened to 8 bits.
uint8_t MaskedChannel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        shift++;
    }
    int width = 0;
    while (width < 31 && (mask & (1u << width))) width++;
    uint32_t value = (pixel >> shift) & ((1u << width) - 1);
    if (width >= 8) return static_cast<uint8_t>(value >> (width - 8));
    // Repeat the bits so that the largest value becomes 255.
    uint32_t wide = 0;
    int total = 0;
    while (total < 8) {
        wide = (wide << width) | value;
        total += width;
    }
    return static_cast<uint8_t>(wide >> (total - 8));
}

// Expands RLE8 or RLE4 pixels into 8-bit indexes of a bottom-up picture.
// Runs that leave the picture are cut at its edge; the data is bounded.
void ExpandRle(const uint8_t* p, const uint8_t* end, bool four, Dib* dib) {
    // Wide enough that no run of records can wrap them; deltas stop at the edge.
    int64_t x = 0, y = 0;
    auto put = [&](uint8_t index) {
        if (x < dib->width && y < dib->height) DibRow(*dib, y)[x] = index;
        x++;
    };
    while (end - p >= 2 && y < dib->height) {
        uint8_t count = p[0], value = p[1];
        p += 2;
        if (count > 0) {
            for (int i = 0; i < count && x <= dib->width; i++) {
                put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
            }
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            y++;
        } else if (value == 1) {  // end of picture
            return;
        } else if (value == 2) {  // delta
            if (end - p < 2) return;
            x = std::min<int64_t>(x + p[0], dib->width);
            y += p[1];
            p += 2;
        } else {  // absolute run of `value` pixels, padded to 2 bytes
            size_t bytes = four ? (value + 1) / 2 : value;
            if (static_cast<size_t>(end - p) < bytes) return;
            for (int i = 0; i < value; i++) {
                put(four ? ((i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
            }
            p += (bytes + 1) & ~size_t{1};
        }
    }
}

}  // namespace

bool DibFromPacked(const uint8_t* data, size_t size, size_t bitsOffset, Dib* dib) {
    if (size < 12) return false;
    uint32_t headerSize = Le32(data);
    int64_t width, height;
    int bitCount;
    uint32_t compression = kRgb, used = 0;
    size_t entrySize = 4;
    if (headerSize == 12) {
        width = Le16(data + 4);
        height = Le16(data + 6);
        bitCount = static_cast<int>(Le16(data + 10));
        entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= size && headerSize <= 1024) {
        width = static_cast<int32_t>(Le32(data + 4));
        height = static_cast<int32_t>(Le32(data + 8));
        bitCount = static_cast<int>(Le16(data + 14));
        compression = Le32(data + 16);
        used = Le32(data + 32);
    } else {
        return false;
    }
    bool topDown = height < 0;
    if (topDown) height = -height;
    int outCount = bitCount <= 8 ? bitCount : 24;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32) {
        return false;
    }
    if (compression == kRle8 && bitCount != 8) return false;
    if (compression == kRle4 && bitCount != 4) return false;
    if (compression == kBitFields && bitCount != 16 && bitCount != 32) return false;
    if (compression > kBitFields) return false;
    if (compression == kRle4) outCount = 8;  // expanded one index a byte
    if (!DibSizeAllowed(width, height, outCount)) return false;

    size_t tableAt = headerSize;
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};  // 16 bits without masks: 5-5-5
    if (bitCount == 32 && compression != kBitFields) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    if (compression == kBitFields) {
        // The masks follow a 40-byte header; later headers hold them.
        size_t at = headerSize == 40 ? headerSize : 40;
        if (size < at + 12) return false;
        for (int i = 0; i < 3; i++) masks[i] = Le32(data + at + 4 * i);
        if (headerSize == 40) tableAt += 12;
    }
    size_t entries = 0;
    // Pictures of more than 8 bits may still carry a table (of `used`
    // entries) that the pixels follow.
    uint64_t tableEntries = used;
    if (bitCount <= 8) {
        entries = used != 0 && used < (1u << bitCount) ? used : 1u << bitCount;
        tableEntries = entries;
    }
    if (tableAt + tableEntries * entrySize > size) return false;
    size_t pixelsAt = bitsOffset != 0 ? bitsOffset : tableAt + tableEntries * entrySize;
    if (pixelsAt > size) return false;
    const bool runs = compression == kRle8 || compression == kRle4;
    // Refused before the picture is allocated: rows the data cannot hold.
    if (!runs && static_cast<uint64_t>(DibRowSize(static_cast<int32_t>(width), bitCount)) *
                         static_cast<uint64_t>(height) >
                     size - pixelsAt)
        return false;

    Dib out;
    if (!MakeDib(&out, static_cast<int32_t>(width), static_cast<int32_t>(height), outCount)) {
        return false;
    }
    for (size_t i = 0; i < entries && i < 256; i++) {
        const uint8_t* entry = data + tableAt + i * entrySize;
        out.colours[i * 4] = entry[0];
        out.colours[i * 4 + 1] = entry[1];
        out.colours[i * 4 + 2] = entry[2];
    }
    const uint8_t* pixels = data + pixelsAt;
    size_t available = size - pixelsAt;
    if (compression == kRle8 || compression == kRle4) {
        ExpandRle(pixels, pixels + available, compression == kRle4, &out);
        if (topDown) return false;  // RLE pictures are bottom-up by definition
        *dib = std::move(out);
        return true;
    }
    size_t sourceRow = DibRowSize(out.width, bitCount);
    if (sourceRow * out.height > available) return false;
    for (int32_t y = 0; y < out.height; y++) {
        const uint8_t* from = pixels + sourceRow * (topDown ? out.height - 1 - y : y);
        uint8_t* to = DibRow(out, y);
        if (bitCount <= 8 || bitCount == 24) {
            std::copy(from, from + sourceRow, to);
            continue;
        }
        for (int32_t x = 0; x < out.width; x++) {
            uint32_t pixel = bitCount == 16 ? Le16(from + 2 * x) : Le32(from + 4 * x);
            to[3 * x] = MaskedChannel(pixel, masks[2]);
            to[3 * x + 1] = MaskedChannel(pixel, masks[1]);
            to[3 * x + 2] = MaskedChannel(pixel, masks[0]);
        }
    }
    *dib = std::move(out);
    return true;
}

}  // namespace kelpo
