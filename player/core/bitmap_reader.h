// Picture tags to bitmaps: DefineBitsLossless(2) (zlib; colour-mapped,
// 15-bit and 32-bit pixels) and the JPEG tags (DefineBits with the movie's
// JPEGTables, DefineBitsJPEG2, DefineBitsJPEG3 with its zlib alpha plane).
// Each returns null for a picture it cannot read or one larger than
// `maxPixels` (at most kMaxBitmapPixels).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "player/core/bit_reader.h"
#include "player/core/player.h"

namespace kelpo::player {

// 16 million pixels (64 MB decoded): larger pictures are refused. A movie's
// pictures together may hold twice that, as a few bytes of zlib or JPEG
// data can declare a large picture.
constexpr size_t kMaxBitmapPixels = size_t{4096} * 4096;
constexpr size_t kMaxMoviePixels = 2 * kMaxBitmapPixels;

// `reader` is the tag body after the character id.
std::shared_ptr<Bitmap> ReadLosslessBitmap(ByteReader& reader, bool withAlpha, size_t maxPixels);
std::shared_ptr<Bitmap> ReadJpegBitmap(ByteReader& reader, int tagCode,
                                       const std::vector<uint8_t>& jpegTables, size_t maxPixels);

// A JPEG stream (SOI to EOI) to opaque pixels; false when libjpeg refuses it.
bool DecodeJpeg(const uint8_t* bytes, size_t length, size_t maxPixels, Bitmap& out);

}  // namespace kelpo::player
