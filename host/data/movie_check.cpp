// The movie check: signature, version, declared length, header, inflation
// and the tag chain up to the End tag.
#include "host/data/movie_check.h"

#include <zlib.h>

#include <vector>

#include "host/data/byte_buffers.h"

namespace kelpo {

namespace {

constexpr int kHighestVersion = 50;
// Larger declared lengths are not believed: the body is inflated no further.
// The player control plays no movie larger than this either.
constexpr uint32_t kLargestBody = 64u << 20;

MovieCheck Verdict(MovieVerdict verdict, std::string problem) {
    return MovieCheck{verdict, std::move(problem)};
}

// Inflates a compressed body; `complete` tells whether the stream ended
// properly, `started` whether it inflated at all.
std::vector<uint8_t> Inflate(const uint8_t* bytes, size_t length, size_t limit, bool& started,
                             bool& complete) {
    std::vector<uint8_t> body;
    started = complete = false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return body;
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = static_cast<uInt>(length);
    uint8_t block[16384];
    int code = Z_OK;
    while (code == Z_OK && body.size() < limit) {
        stream.next_out = block;
        stream.avail_out = sizeof block;
        code = inflate(&stream, Z_NO_FLUSH);
        size_t produced = sizeof block - stream.avail_out;
        body.insert(body.end(), block, block + produced);
        if (code == Z_OK && produced == 0) break;  // input used up
    }
    started = code == Z_OK || code == Z_STREAM_END || !body.empty();
    complete = code == Z_STREAM_END;
    inflateEnd(&stream);
    return body;
}

// The frame rectangle, rate and count; false when they are cut short.
bool SkipHeader(ByteReader& reader) {
    if (RemainingBytes(reader) < 1) return false;
    int bits = reader.data[reader.position] >> 3;
    size_t rectBytes = (5 + 4 * static_cast<size_t>(bits) + 7) / 8;
    if (RemainingBytes(reader) < rectBytes + 4) return false;
    SkipBytes(reader, rectBytes + 4);
    return true;
}

MovieCheck WalkTags(ByteReader& reader) {
    while (RemainingBytes(reader) >= 2) {
        size_t at = reader.position + 8;  // offsets as in the file's own numbering
        uint16_t header = ReadU16(reader);
        uint32_t tagLength = header & 0x3F;
        if (tagLength == 0x3F) {
            if (RemainingBytes(reader) < 4)
                return Verdict(MovieVerdict::Damaged, "cut short in the tag at byte " +
                                                          std::to_string(at));
            tagLength = ReadU32(reader);
        }
        if (header >> 6 == 0) return Verdict(MovieVerdict::Whole, "");
        if (tagLength > RemainingBytes(reader))
            return Verdict(MovieVerdict::Damaged,
                           "the tag at byte " + std::to_string(at) + " runs past the end");
        SkipBytes(reader, tagLength);
    }
    return Verdict(MovieVerdict::Damaged, "cut short: it ends without its End tag");
}

}  // namespace

MovieCheck CheckMovie(const uint8_t* bytes, size_t length) {
    // A stand-alone player with a movie appended: the movie's length ends
    // the file, and the movie ends 8 bytes before it.
    if (length >= 16 && !(bytes[1] == 'W' && bytes[2] == 'S')) {
        uint32_t movieLength = LoadU32(bytes + length - 4);
        if (movieLength >= 8 && movieLength <= length - 8) {
            const uint8_t* movie = bytes + length - 8 - movieLength;
            if ((movie[0] == 'F' || movie[0] == 'C') && movie[1] == 'W' && movie[2] == 'S')
                return CheckMovie(movie, movieLength);
        }
    }
    if (length < 8 || bytes[1] != 'W' || bytes[2] != 'S' ||
        (bytes[0] != 'F' && bytes[0] != 'C')) {
        if (length >= 3 && bytes[0] == 'Z' && bytes[1] == 'W' && bytes[2] == 'S')
            return Verdict(MovieVerdict::NotAMovie, "LZMA-compressed movies cannot be played");
        return Verdict(MovieVerdict::NotAMovie, "not a movie (no FWS or CWS signature)");
    }
    int version = bytes[3];
    if (version < 1 || version > kHighestVersion)
        return Verdict(MovieVerdict::NotAMovie,
                       "not a movie (version " + std::to_string(version) + ")");
    uint32_t declared = LoadU32(bytes + 4);
    if (declared < 8 + 2 + 4)
        return Verdict(MovieVerdict::NotAMovie,
                       "not a movie (it declares " + std::to_string(declared) + " bytes)");

    std::vector<uint8_t> inflated;
    const uint8_t* body = bytes + 8;
    size_t bodyLength = length - 8;
    bool bodyComplete = true;
    if (bytes[0] == 'C') {
        bool started = false;
        size_t limit = declared - 8 < kLargestBody ? declared - 8 : kLargestBody;
        inflated = Inflate(bytes + 8, length - 8, limit, started, bodyComplete);
        if (!started || inflated.empty())
            return Verdict(MovieVerdict::NotAMovie,
                           "not a movie (its compressed body does not inflate)");
        body = inflated.data();
        bodyLength = inflated.size();
    }
    ByteReader reader = MakeByteReader(body, bodyLength);
    if (!SkipHeader(reader))
        return Verdict(MovieVerdict::NotAMovie, "not a movie (its header is cut short)");
    MovieCheck tags = WalkTags(reader);
    if (tags.verdict != MovieVerdict::Whole) return tags;
    if (!bodyComplete)
        return Verdict(MovieVerdict::Damaged, "its compressed body is cut short or broken");
    if (8 + bodyLength < declared)
        return Verdict(MovieVerdict::Damaged, "cut short: " + std::to_string(8 + bodyLength) +
                                                  " of " + std::to_string(declared) + " bytes");
    return tags;
}

}  // namespace kelpo
