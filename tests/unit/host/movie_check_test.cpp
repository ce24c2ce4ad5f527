// The movie check that stands between a project's files and the player:
// movies whole, damaged or not movies at all, plain, compressed and
// appended to a stand-alone player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/data/movie_check.h"
#include "tools/movie-writer/movie_file.h"

using namespace kelpo::movies;

namespace kelpo::test {
namespace {

using Bytes = std::vector<uint8_t>;

// 12 << 8 is 12.0 frames per second in 8.8 fixed point. The 40 labels make the tag stream long
// enough that the 40-byte and half-length cuts below land among the tags rather than in the
// header.
Bytes Movie(bool compressed) {
    MovieHeader header;
    header.version = 8;
    header.widthTwips = 8000;
    header.heightTwips = 6000;
    header.frameRate = 12 << 8;
    header.frameCount = 2;
    header.compressed = compressed;
    Bytes tags = BackgroundColorTag(0x102030);
    for (int i = 0; i < 40; ++i) {
        Bytes label = FrameLabelTag("frame label number " + std::to_string(i));
        tags.insert(tags.end(), label.begin(), label.end());
    }
    Bytes frame = ShowFrameTag();
    tags.insert(tags.end(), frame.begin(), frame.end());
    return WriteMovie(header, tags);
}

// The length must not exceed bytes.size().
Bytes Cut(const Bytes& bytes, size_t length) { return Bytes(bytes.begin(), bytes.begin() + length); }

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A stand-alone player: some program bytes, the movie, 4 bytes, its length.
Bytes Appended(const Bytes& movie) {
    Bytes file = Text("MZ\x90 a program of some size.................................");
    file.insert(file.end(), movie.begin(), movie.end());
    // A fixed 4-byte marker comes first, then the movie's length in little-endian order. The top
    // byte is 0, so only lengths below 2^24 fit here.
    const uint8_t tail[8] = {0x56, 0x34, 0x12, 0xFA, static_cast<uint8_t>(movie.size()),
                             static_cast<uint8_t>(movie.size() >> 8),
                             static_cast<uint8_t>(movie.size() >> 16), 0};
    file.insert(file.end(), tail, tail + 8);
    return file;
}

struct CheckCase {
    const char* name;
    Bytes bytes;
    MovieVerdict verdict;
    // An empty part matches any problem text, because find("") returns 0.
    const char* problem;  // a part of the problem text
};

TEST(MovieCheck, TellsWholeDamagedAndForeignFilesApart) {
    Bytes plain = Movie(false), packed = Movie(true);
    Bytes badVersion = plain;
    // Byte 3 holds the version, as the expected "version 0" problem shows.
    badVersion[3] = 0;
    Bytes tinyLength = plain;
    // Bytes 4 to 7 hold the declared length in little-endian order. Setting them to 9 declares
    // less than the header itself.
    tinyLength[4] = 9, tinyLength[5] = tinyLength[6] = tinyLength[7] = 0;
    Bytes garbledBody = packed;
    // Everything after the 8-byte start is overwritten, so the compressed body no longer inflates
    // while the signature and length stay intact.
    for (size_t i = 8; i < garbledBody.size(); ++i) garbledBody[i] = static_cast<uint8_t>(i * 7);
    // NotAMovie covers files whose signature, version, length or header already rule them out.
    // Damaged covers a valid start whose tags run out before the End tag.
    const CheckCase cases[] = {
        {"plain movie", plain, MovieVerdict::Whole, ""},
        {"compressed movie", packed, MovieVerdict::Whole, ""},
        {"appended to a player", Appended(packed), MovieVerdict::Whole, ""},
        {"text file", Text("<html><body>not a movie</body></html>\n"), MovieVerdict::NotAMovie,
         "no FWS or CWS signature"},
        {"program", Text("MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff\x00\x00 program"),
         MovieVerdict::NotAMovie, "signature"},
        {"empty file", Bytes{}, MovieVerdict::NotAMovie, "signature"},
        {"LZMA movie", Text("ZWS\x0d\x40\x00\x00\x00 lzma data"), MovieVerdict::NotAMovie,
         "LZMA"},
        {"version 0", badVersion, MovieVerdict::NotAMovie, "version 0"},
        {"declared length below its header", tinyLength, MovieVerdict::NotAMovie, "declares 9"},
        {"compressed body that does not inflate", garbledBody, MovieVerdict::NotAMovie,
         "does not inflate"},
        {"header cut short", Cut(plain, 12), MovieVerdict::NotAMovie, "header is cut short"},
        {"first 40 bytes", Cut(plain, 40), MovieVerdict::Damaged, "runs past the end"},
        {"all but the End tag", Cut(plain, plain.size() - 2), MovieVerdict::Damaged,
         "without its End tag"},
        {"compressed, cut in half", Cut(packed, packed.size() / 2), MovieVerdict::Damaged,
         "runs past the end"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        MovieCheck check = CheckMovie(c.bytes.data(), c.bytes.size());
        // Verdicts are compared as ints so that gtest can print them, and the problem text is
        // shown on a mismatch.
        EXPECT_EQ(static_cast<int>(check.verdict), static_cast<int>(c.verdict)) << check.problem;
        EXPECT_NE(check.problem.find(c.problem), std::string::npos) << check.problem;
    }
}

}  // namespace
}  // namespace kelpo::test
