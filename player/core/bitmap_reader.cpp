// Picture tags. Pixel data is inflated with a limit of what the declared
// size needs, so a small tag cannot expand without bound; rows shorter than
// declared leave the rest of the picture transparent.
#include "player/core/bitmap_reader.h"

#include <zlib.h>

#include <algorithm>

namespace kelpo::player {

namespace {

enum LosslessFormat : uint8_t { kColorMapped = 3, kRgb15 = 4, kRgb32 = 5 };

// Inflates at most `limit` bytes of the rest of `reader`.
std::vector<uint8_t> InflateRest(ByteReader& reader, size_t limit) {
    std::vector<uint8_t> out(limit);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return {};
    stream.next_in = const_cast<Bytef*>(reader.bytes + reader.position);
    stream.avail_in = static_cast<uInt>(std::min<size_t>(Remaining(reader), UINT32_MAX));
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(limit);
    inflate(&stream, Z_FINISH);
    out.resize(limit - stream.avail_out);
    inflateEnd(&stream);
    reader.position += Remaining(reader);
    return out;
}

// Stored colours are premultiplied by their alpha.
uint32_t Unpremultiply(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    if (a == 0) return 0;
    auto scale = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return a << 24 | scale(r) << 16 | scale(g) << 8 | scale(b);
}

bool SizeAllowed(size_t width, size_t height, size_t maxPixels) {
    return width > 0 && height > 0 && width * height <= std::min(maxPixels, kMaxBitmapPixels);
}

}  // namespace

std::shared_ptr<Bitmap> ReadLosslessBitmap(ByteReader& reader, bool withAlpha, size_t maxPixels) {
    uint8_t format = ReadU8(reader);
    size_t width = ReadU16(reader);
    size_t height = ReadU16(reader);
    size_t colors = format == kColorMapped ? ReadU8(reader) + size_t{1} : 0;
    if (reader.failed || !SizeAllowed(width, height, maxPixels)) return nullptr;
    if (format != kColorMapped && format != kRgb15 && format != kRgb32) return nullptr;

    size_t bytesPerPixel = format == kColorMapped ? 1 : format == kRgb15 ? 2 : 4;
    size_t stride = (width * bytesPerPixel + 3) & ~size_t{3};  // rows are padded to 4 bytes
    size_t tableBytes = colors * (withAlpha ? 4 : 3);
    std::vector<uint8_t> data = InflateRest(reader, tableBytes + stride * height);
    if (data.size() < tableBytes) return nullptr;

    std::vector<uint32_t> table(256, 0);  // indices past the table are transparent
    for (size_t i = 0; i < colors; ++i) {
        const uint8_t* c = data.data() + i * (withAlpha ? 4 : 3);
        table[i] = withAlpha ? Unpremultiply(c[3], c[0], c[1], c[2])
                             : 0xFF000000u | uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
    }
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = static_cast<int>(width);
    bitmap->height = static_cast<int>(height);
    bitmap->argb.assign(width * height, 0);
    size_t rows = std::min(height, (data.size() - tableBytes) / stride);
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t* row = data.data() + tableBytes + y * stride;
        uint32_t* out = bitmap->argb.data() + y * width;
        for (size_t x = 0; x < width; ++x) {
            if (format == kColorMapped) {
                out[x] = table[row[x]];
            } else if (format == kRgb15) {
                uint32_t v = uint32_t{row[2 * x]} << 8 | row[2 * x + 1];
                auto channel = [v](int shift) {
                    uint32_t c = (v >> shift) & 0x1F;
                    return c << 3 | c >> 2;
                };
                out[x] = 0xFF000000u | channel(10) << 16 | channel(5) << 8 | channel(0);
            } else {
                const uint8_t* p = row + 4 * x;
                out[x] = withAlpha
                             ? Unpremultiply(p[0], p[1], p[2], p[3])
                             : 0xFF000000u | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
            }
        }
    }
    return bitmap;
}

std::shared_ptr<Bitmap> ReadJpegBitmap(ByteReader& reader, int tagCode,
                                       const std::vector<uint8_t>& jpegTables, size_t maxPixels) {
    constexpr int kDefineBits = 6, kDefineBitsJpeg3 = 35;
    size_t jpegLength = Remaining(reader);
    if (tagCode == kDefineBitsJpeg3) {
        jpegLength = ReadU32(reader);
        if (reader.failed || jpegLength > Remaining(reader)) return nullptr;
    }
    const uint8_t* jpeg = reader.bytes + reader.position;
    std::vector<uint8_t> stream;
    if (tagCode == kDefineBits) stream = jpegTables;
    stream.insert(stream.end(), jpeg, jpeg + jpegLength);
    reader.position += jpegLength;
    // Tables and image may each be a stream of its own (EOI then SOI, and
    // old writers put an empty EOI SOI pair in front): joined into one.
    std::vector<uint8_t> joined;
    joined.reserve(stream.size());
    for (size_t i = 0; i < stream.size(); ++i) {
        bool endStart = i + 3 < stream.size() && stream[i] == 0xFF && stream[i + 1] == 0xD9 &&
                        stream[i + 2] == 0xFF && stream[i + 3] == 0xD8;
        if (endStart) {
            i += 3;
            continue;
        }
        joined.push_back(stream[i]);
    }
    // A leading EOI SOI pair leaves the stream without its SOI.
    if (joined.size() < 2 || joined[0] != 0xFF || joined[1] != 0xD8)
        joined.insert(joined.begin(), {0xFF, 0xD8});

    auto bitmap = std::make_shared<Bitmap>();
    if (!DecodeJpeg(joined.data(), joined.size(), maxPixels, *bitmap)) return nullptr;
    if (tagCode == kDefineBitsJpeg3 && Remaining(reader) > 0) {
        std::vector<uint8_t> alpha = InflateRest(reader, bitmap->argb.size());
        for (size_t i = 0; i < alpha.size(); ++i) {
            uint32_t p = bitmap->argb[i];
            bitmap->argb[i] = Unpremultiply(alpha[i], (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    }
    return bitmap;
}

}  // namespace kelpo::player
