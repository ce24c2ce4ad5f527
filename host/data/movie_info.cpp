// Reading movie headers: signature, version, length, the bit-packed frame
// rectangle, rate, count, then tags up to the first SetBackgroundColor.
#include "host/data/movie_info.h"

#include <zlib.h>

#include <vector>

#include "host/data/byte_buffers.h"
#include "platform/files.h"

namespace kelpo {

namespace {

// Tag codes as they appear in the upper ten bits of a tag header.
constexpr uint16_t kTagEnd = 0;
constexpr uint16_t kTagSetBackgroundColor = 9;
// A compressed movie is inflated only this far: the header and the first
// tags are all the host needs.
constexpr size_t kInflateLimit = 1u << 20;

// Reads fields most significant bit first, across byte boundaries, as the frame rectangle is
// packed. A Read fails once a bit it needs lies past the end. BytesUsed rounds a partly used byte
// up, so byte reading resumes at the next whole byte.
class BitReader {
public:
    BitReader(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}
    bool Read(int count, uint32_t& value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (bit_ / 8 >= length_) return false;
            // Bit 0 is the top bit of byte 0, so bit_ 10 reads byte 1 shifted right by 5.
            value = (value << 1) | ((bytes_[bit_ / 8] >> (7 - bit_ % 8)) & 1);
            ++bit_;
        }
        return true;
    }
    bool ReadSigned(int count, int32_t& value) {
        uint32_t raw;
        if (!Read(count, raw)) return false;
        // A field whose top bit is set is sign-extended: the 5 bits 11110 become -2. A width of 0
        // reads 0, and a width of 32 already fills the value.
        if (count > 0 && count < 32 && (raw & (1u << (count - 1)))) raw |= ~0u << count;
        value = static_cast<int32_t>(raw);
        return true;
    }
    size_t BytesUsed() const { return (bit_ + 7) / 8; }

private:
    const uint8_t* bytes_;
    size_t length_;
    size_t bit_ = 0;
};

// Inflates the body of a compressed movie (everything after the 8-byte
// header), at most `limit` bytes of it.
std::vector<uint8_t> InflateBody(const uint8_t* bytes, size_t length, size_t limit) {
    std::vector<uint8_t> body;
    z_stream stream{};
    // When initialisation fails, the body is empty and ReadBody then fails at its first bit.
    if (inflateInit(&stream) != Z_OK) return body;
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = static_cast<uInt>(length);
    uint8_t block[4096];
    int code = Z_OK;
    // The limit is checked only between blocks, so the result can exceed it by up to 4095 bytes.
    while (code == Z_OK && body.size() < limit) {
        stream.next_out = block;
        stream.avail_out = sizeof block;
        code = inflate(&stream, Z_NO_FLUSH);
        body.insert(body.end(), block, block + (sizeof block - stream.avail_out));
        // Z_BUF_ERROR, or a block left untouched, means no more output can come, so a truncated
        // body ends with whatever inflated so far and ReadBody decides whether that is enough.
        if (code == Z_BUF_ERROR || stream.avail_out == sizeof block) break;
    }
    inflateEnd(&stream);
    return body;
}

bool ReadBody(const uint8_t* body, size_t length, MovieInfo& info) {
    BitReader bits(body, length);
    uint32_t size;
    int32_t xMin, xMax, yMin, yMax;
    if (!bits.Read(5, size) || !bits.ReadSigned(size, xMin) || !bits.ReadSigned(size, xMax) ||
        !bits.ReadSigned(size, yMin) || !bits.ReadSigned(size, yMax))
        return false;
    // Coordinates are twentieths of a pixel, truncated toward zero: xMax 11000 gives 550.
    info.left = static_cast<int>(xMin * 0.05);
    info.right = static_cast<int>(xMax * 0.05);
    info.top = static_cast<int>(yMin * 0.05);
    info.bottom = static_cast<int>(yMax * 0.05);
    // Width and height come from the truncated edges, so xMin 10 and xMax 30 (0.5 and 1.5 pixels)
    // give 0 and 1 and a width of 1.
    info.width = info.right - info.left;
    info.height = info.bottom - info.top;

    ByteReader reader = MakeByteReader(body, length);
    // 5 + 4 × 15 = 65 rectangle bits end in the ninth byte, so the rate starts at body offset 9.
    reader.position = bits.BytesUsed();
    if (RemainingBytes(reader) < 4) return false;
    // Only the high byte of the rate is kept: 0x1800 gives 24, and any fraction in the low byte is
    // dropped.
    info.frameRate = ReadU16(reader) >> 8;
    info.frameCount = ReadU16(reader);

    // The background colour, when a SetBackgroundColor tag comes before the end.
    while (RemainingBytes(reader) >= 2) {
        // Header 0x0243 is code 9 with length 3; a length field of 0x3F means a 32-bit length
        // follows.
        uint16_t header = ReadU16(reader);
        uint16_t code = header >> 6;
        uint32_t tagLength = header & 0x3F;
        if (tagLength == 0x3F) {
            if (RemainingBytes(reader) < 4) break;
            tagLength = ReadU32(reader);
        }
        // Reaching the End tag, or a tag longer than the bytes left, stops the scan without
        // failing, and background keeps the value MovieInfo{} gave it.
        if (code == kTagEnd || tagLength > RemainingBytes(reader)) break;
        // Three bytes are read as red, green and blue and packed as 0xRRGGBB; a code-9 tag shorter
        // than that is skipped.
        if (code == kTagSetBackgroundColor && tagLength >= 3) {
            const uint8_t* rgb = ReadBytes(reader, 3);
            info.background = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
            break;
        }
        SkipBytes(reader, tagLength);
    }
    return true;
}

// Callers must supply at least three readable bytes; each caller here first makes sure there are
// eight.
bool IsMovieSignature(const uint8_t* bytes) {
    return (bytes[0] == 'F' || bytes[0] == 'C') && bytes[1] == 'W' && bytes[2] == 'S';
}

}  // namespace

bool ReadMovieInfo(const uint8_t* bytes, size_t length, MovieInfo& info) {
    info = MovieInfo{};
    if (length < 8 || !IsMovieSignature(bytes)) return false;
    info.version = bytes[3];
    // This is the length the header declares; it is not compared with `length`.
    info.fileLength = LoadU32(bytes + 4);
    bool ok;
    if (bytes[0] == 'C') {
        std::vector<uint8_t> body = InflateBody(bytes + 8, length - 8, kInflateLimit);
        ok = ReadBody(body.data(), body.size(), info);
    } else {
        ok = ReadBody(bytes + 8, length - 8, info);
    }
    // On failure info is reset again, so a false return never leaves part of a header filled in.
    if (!ok) {
        info = MovieInfo{};
        return false;
    }
    return true;
}

bool ReadMovieInfoFromFile(const std::string& path, MovieInfo& info) {
    info = MovieInfo{};
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path, file)) return false;
    // A file that starts like a movie is read as one; only otherwise is its end examined for an
    // appended movie.
    if (file.size() >= 8 && IsMovieSignature(file.data()))
        return ReadMovieInfo(file.data(), file.size(), info);
    // A stand-alone player with the movie appended: its length ends the file.
    if (file.size() < 12) return false;
    // The last four bytes give the movie's length, and the movie ends 8 bytes before the file
    // does: a 100000-byte file that ends in 60000 holds the movie at bytes 39992 to 99991.
    uint32_t movieLength = LoadU32(&file[file.size() - 4]);
    // The upper bound keeps the start at zero or above; 8 bytes is the least that holds a header.
    if (movieLength < 8 || movieLength > file.size() - 8) return false;
    size_t start = file.size() - 8 - movieLength;
    if (!IsMovieSignature(&file[start])) return false;
    return ReadMovieInfo(&file[start], movieLength, info);
}

}  // namespace kelpo
