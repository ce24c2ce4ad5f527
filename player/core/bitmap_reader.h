// Picture tags to bitmaps: DefineBitsLossless(2) (zlib; colour-mapped,
// 15-bit and 32-bit pixels) and the JPEG tags (DefineBits with the movie's
// JPEGTables, DefineBitsJPEG2, DefineBitsJPEG3 with its zlib alpha plane).
// Each returns null for a picture it cannot read or one larger than
// kMaxBitmapPixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "player/core/bit_reader.h"
#include "player/core/player.h"

namespace kelpo::player {

// 16 million pixels (64 MB decoded): larger pictures are refused.
constexpr size_t kMaxBitmapPixels = size_t{4096} * 4096;

// `reader` is the tag body after the character id.
std::shared_ptr<Bitmap> ReadLosslessBitmap(ByteReader& reader, bool withAlpha);
std::shared_ptr<Bitmap> ReadJpegBitmap(ByteReader& reader, int tagCode,
                                       const std::vector<uint8_t>& jpegTables);

// A JPEG stream (SOI to EOI) to opaque pixels; false when libjpeg refuses it.
bool DecodeJpeg(const uint8_t* bytes, size_t length, Bitmap& out);

}  // namespace kelpo::player
