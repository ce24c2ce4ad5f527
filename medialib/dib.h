// The picture record every Image holds: a device-independent bitmap of 1, 4,
// 8 or 24 bits per pixel, rows bottom-up, each row padded to 4 bytes, with a
// colour table of 2, 16 or 256 entries (blue, green, red, 0) below 24 bits.
// The record is portable; the Windows side sees it as a packed DIB (a
// BITMAPINFOHEADER, the colour table and the pixels) through DibHeaderBytes
// and DibFromPacked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelpo {

// The most pixels a reader or an operation makes: 64 million (a square of
// 8192 pixels a side, 192 MB at 24 bits). A file's header claiming more is
// refused before anything is allocated.
constexpr int64_t kMaxPicturePixels = int64_t{64} << 20;
constexpr int32_t kMaxPictureSide = 65535;

struct Dib {
    int32_t width = 0;
    int32_t height = 0;  // always positive: rows are stored bottom-up
    int bitCount = 24;
    std::vector<uint8_t> colours;  // 4 bytes an entry; 2, 16 or 256 entries below 24 bits
    std::vector<uint8_t> bits;     // DibRowSize(width, bitCount) * height bytes
};

// (width * bitCount + 31) / 32 * 4.
size_t DibRowSize(int32_t width, int bitCount);
// The colour table's entries for a bit count: 2, 16, 256, or 0 for 24.
int DibColourCount(int bitCount);
// Whether a picture of that size and bit count may be made.
bool DibSizeAllowed(int64_t width, int64_t height, int bitCount);

// Makes a blank picture (pixels 0, colour table 0); false when the size is
// not allowed or memory runs out.
bool MakeDib(Dib* dib, int32_t width, int32_t height, int bitCount);

// The first byte of a row, counted bottom-up as the DIB stores it.
inline uint8_t* DibRow(Dib& dib, int32_t row) {
    return dib.bits.data() + DibRowSize(dib.width, dib.bitCount) * static_cast<size_t>(row);
}
inline const uint8_t* DibRow(const Dib& dib, int32_t row) {
    return dib.bits.data() + DibRowSize(dib.width, dib.bitCount) * static_cast<size_t>(row);
}

// The 40-byte BITMAPINFOHEADER (compression 0, 2835 pixels a metre) and the
// colour table, as a packed DIB's header.
std::vector<uint8_t> DibHeaderBytes(const Dib& dib);

// Reads a packed DIB (a BITMAPINFOHEADER or BITMAPCOREHEADER, its colour
// table or masks, then `bitsOffset` bytes from the start the pixels; 0 means
// right after the table) into a picture of 1, 4, 8 or 24 bits: 16- and
// 32-bit pixels become 24, RLE4 and RLE8 are expanded, top-down rows are
// turned. `bitsOffset` comes from a file header when there is one.
bool DibFromPacked(const uint8_t* data, size_t size, size_t bitsOffset, Dib* dib);

// The grey ramp 0..255 as a colour table.
std::vector<uint8_t> GreyColours();

}  // namespace kelpo
