// The picture readers and writers: round trips through our writers, files
// that ImageMagick writes in the variants each reader must take, and
// hostile headers that must be refused before anything is allocated.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "medialib/codecs.h"
#include "medialib/dib_operations.h"
#include "medialib/little_endian.h"

namespace kelpo {
namespace {

// Builds a 13 x 7 picture at the given depth whose bytes are i * 37 + 11 and whose table bytes are
// i * 5, so a round trip compares every byte. The odd width of 13 leaves padding at each row's end
// and, below 8 bits, a partly used last byte.
Dib Pattern(int bitCount) {
    Dib dib;
    EXPECT_TRUE(MakeDib(&dib, 13, 7, bitCount));
    for (size_t i = 0; i < dib.bits.size(); i++) dib.bits[i] = static_cast<uint8_t>(i * 37 + 11);
    for (size_t i = 0; i < dib.colours.size(); i++) {
        // Byte 3 of every 4-byte entry stays 0; the others take i * 5 cut to a byte, so byte 5
        // gets 25 and byte 60 gets 44.
        dib.colours[i] = i % 4 == 3 ? 0 : static_cast<uint8_t>(i * 5);
    }
    // Row padding is not part of the picture.
    size_t used = (13 * bitCount + 7) / 8, row = DibRowSize(13, bitCount);
    for (int32_t y = 0; y < 7; y++) {
        for (size_t b = used; b < row; b++) DibRow(dib, y)[b] = 0;
        // When the pixels end inside a byte, its unused low bits are cleared: at 1 bit 13 % 8 = 5
        // and the mask is 0xFF << 3, cut to 0xF8; at 4 bits it is 0xF0.
        if (bitCount < 8 && (13 * bitCount) % 8) {
            DibRow(dib, y)[used - 1] &= static_cast<uint8_t>(0xFF << (8 - (13 * bitCount) % 8));
        }
    }
    return dib;
}

// The success flag leaves through ok, so a caller gets both the flag and the picture; the request
// is the default one.
Dib Read(CodecRead read, const std::vector<uint8_t>& bytes, bool* ok) {
    Dib dib;
    *ok = read(bytes.data(), bytes.size(), ReadRequest(), &dib);
    return dib;
}

TEST(PictureCodecs, LosslessRoundTrips) {
    for (int bits : {1, 4, 8, 24}) {
        // Each depth goes through the BMP pair and the PNG pair, with 5 passed as the writer's
        // quality argument.
        for (auto codec : {std::make_pair(WriteBmp, ReadBmp), std::make_pair(WritePng, ReadPng)}) {
            Dib dib = Pattern(bits);
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(codec.first(dib, 5, &bytes)) << bits;
            bool ok = false;
            Dib back = Read(codec.second, bytes, &ok);
            ASSERT_TRUE(ok) << bits;
            // PNG gives palettes as one index a byte.
            ASSERT_TRUE(WidenTo8Bits(&dib));
            ASSERT_TRUE(WidenTo8Bits(&back));
            // The read table is cut or zero-padded to the written table's size, so only the
            // source's entries are compared.
            back.colours.resize(dib.colours.size());
            EXPECT_EQ(back.width, 13);
            EXPECT_EQ(back.bits, dib.bits) << bits;
            EXPECT_EQ(back.colours, dib.colours) << bits;
        }
    }
}

// The reader refuses files too short for the rows they declare; a picture
// of one colour compresses as far as deflate goes and still reads.
TEST(PictureCodecs, PngOfOneColourReads) {
    for (int bits : {1, 8, 24}) {
        Dib dib;
        ASSERT_TRUE(MakeDib(&dib, 3000, 2000, bits));
        std::vector<uint8_t> bytes;
        // Level 9 is the strongest deflate level, making the file as small as it gets against the
        // rows it declares.
        ASSERT_TRUE(WritePng(dib, 9, &bytes));
        bool ok = false;
        Dib back = Read(ReadPng, bytes, &ok);
        EXPECT_TRUE(ok) << bits << " bits in " << bytes.size() << " bytes";
        EXPECT_EQ(back.height, 2000);
    }
}

TEST(PictureCodecs, JpegKeepsThePictureNearly) {
    Dib dib;
    ASSERT_TRUE(MakeDib(&dib, 16, 16, 24));
    std::fill(dib.bits.begin(), dib.bits.end(), 0);
    for (int32_t y = 0; y < 16; y++) {
        // Only byte 2 of each pixel, the red, is 200; blue and green stay 0.
        for (int32_t x = 0; x < 16; x++) DibRow(dib, y)[3 * x + 2] = 200;  // red
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteJpeg(dib, 100, &bytes));
    bool ok = false;
    Dib back = Read(ReadJpeg, bytes, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back.bitCount, 24);
    // Row 3, bytes 3 and 5 are the blue and red of pixel 1; after lossy coding each must be within
    // 4 of what was written.
    EXPECT_NEAR(DibRow(back, 3)[5], 200, 4);
    EXPECT_NEAR(DibRow(back, 3)[3], 0, 4);
    // Pictures with a grey ramp go as grey.
    ASSERT_TRUE(MakeDib(&dib, 16, 16, 8));
    dib.colours = GreyColours();
    ASSERT_TRUE(WriteJpeg(dib, 90, &bytes));
    back = Read(ReadJpeg, bytes, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back.bitCount, 8);
}

// Extensions match regardless of case and only after the file name's last dot: "x.y/a.Png" finds
// PNG, and "png" with no dot finds nothing.
TEST(PictureCodecs, CodecsByExtension) {
    EXPECT_EQ(CodecForPath("a.JPEG")->defaultQuality, 100);
    EXPECT_EQ(CodecForPath("x.y/a.Png")->defaultQuality, 5);
    EXPECT_EQ(CodecForPath("a.bmp")->defaultQuality, 0);
    // TIFF reports frames; the GIF entry has no writer.
    EXPECT_TRUE(CodecForPath("a.tiff")->frames);
    EXPECT_EQ(CodecForPath("a.gif")->write, nullptr);
    EXPECT_EQ(CodecForPath("a.txt"), nullptr);
    EXPECT_EQ(CodecForPath("png"), nullptr);
}

// ---- Hostile files --------------------------------------------------------

std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int b : list) out.push_back(static_cast<uint8_t>(b));
    return out;
}

// A BMP with only its headers: 100000 x 100000 at 24 bits would need 300000 * 100000 =
// 30,000,000,000 pixel bytes, so the reader must refuse it from the header alone.
std::vector<uint8_t> HugeBmp() {
    std::vector<uint8_t> b = Bytes({'B', 'M'});
    // File size 0, reserved 0, pixels at offset 54 (14 file-header bytes plus 40 info-header
    // bytes).
    PutLe32(b, 0), PutLe32(b, 0), PutLe32(b, 54);
    // Info-header size 40, then width and height.
    PutLe32(b, 40), PutLe32(b, 100000), PutLe32(b, 100000);
    PutLe16(b, 1), PutLe16(b, 24);
    // Compression and the five fields after it, all zero.
    for (int i = 0; i < 6; i++) PutLe32(b, 0);
    return b;
}

// Writes a PNG chunk: big-endian data length, the type, the data, then the big-endian CRC-32 over
// type and data but not the length, as PNG defines it.
void PutPngChunk(std::vector<uint8_t>& b, const char* type, const std::vector<uint8_t>& data) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(data.size() >> s));
    std::vector<uint8_t> chunk(type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    b.insert(b.end(), chunk.begin(), chunk.end());
    // zlib's crc32 with a start value of 0 gives the standard CRC for one buffer.
    uint32_t crc = crc32(0, chunk.data(), static_cast<uInt>(chunk.size()));
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(crc >> s));
}

// An RGB PNG of side x side; with rows, a small IDAT follows (far too
// small for the picture it declares).
std::vector<uint8_t> HugePng(uint32_t side, bool rows) {
    // The eight-byte PNG signature.
    std::vector<uint8_t> b = Bytes({0x89, 'P', 'N', 'G', 13, 10, 26, 10});
    std::vector<uint8_t> header;
    // IHDR width, then height, both side, big-endian.
    for (int i = 0; i < 2; i++) {
        for (int s = 24; s >= 0; s -= 8) header.push_back(static_cast<uint8_t>(side >> s));
    }
    // Bit depth 8, colour type 2 (RGB), then compression, filter and interlace all 0.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    PutPngChunk(b, "IHDR", header);
    if (rows) {
        // 4096 zero bytes packed as a zlib stream. An 8000 x 8000 RGB picture declares 8000 * (1 +
        // 24000) = 192,008,000 bytes of filtered rows, far past what this stream gives.
        std::vector<uint8_t> zeros(4096), packed(compressBound(4096));
        // compress reads the room in packedSize and writes back the packed length, which the
        // resize keeps.
        uLongf packedSize = packed.size();
        compress(packed.data(), &packedSize, zeros.data(), zeros.size());
        packed.resize(packedSize);
        PutPngChunk(b, "IDAT", packed);
        PutPngChunk(b, "IEND", {});
    }
    return b;
}

std::vector<uint8_t> HugeTga(int type) {
    // TGA header: no ID, no colour map, the given image type (2 plain, 10 RLE), nine zero bytes of
    // map spec and origin.
    std::vector<uint8_t> b = Bytes({0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Width and height 65535, then depth 24 and descriptor 0; the 64 bytes of 0xFF after them are
    // all the data.
    PutLe16(b, 65535), PutLe16(b, 65535);
    b.push_back(24), b.push_back(0);
    b.resize(b.size() + 64, 0xFF);
    return b;
}

std::vector<uint8_t> HugePcx() {
    // 192 bytes of 0xC1 with a 128-byte PCX header written over: maker 10, RLE encoding, 8 bits
    // per plane, three planes.
    std::vector<uint8_t> b(128 + 64, 0xC1);
    b[0] = 10, b[2] = 1, b[3] = 8, b[65] = 3;
    b[4] = b[5] = b[6] = b[7] = 0;
    // The window runs from 0 to 65535 on both axes, giving 65536 x 65536; the bytes per plane line
    // are 65535.
    b[8] = b[9] = b[10] = b[11] = 0xFF;
    b[66] = b[67] = 0xFF;
    return b;
}

std::vector<uint8_t> HugeGif() {
    // GIF89a with a 65535 x 65535 screen and no global table, then an image at 0,0 of the same
    // size: LZW minimum code size 2, one 2-byte sub-block, a terminator and the trailer 0x3B.
    std::vector<uint8_t> b = Bytes({'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0});
    std::vector<uint8_t> image =
        Bytes({0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 2, 0x4C, 1, 0, 0x3B});
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

std::vector<uint8_t> HugeIcon() {
    // ICO header with one entry: width and height bytes 0, 32 bits, 40 bytes of data at offset 22.
    std::vector<uint8_t> b = Bytes({0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0});
    PutLe32(b, 40), PutLe32(b, 22);
    // The DIB height, 200000, is twice the width, since an icon's DIB height counts the colour and
    // mask halves together.
    PutLe32(b, 40), PutLe32(b, 100000), PutLe32(b, 200000);
    PutLe16(b, 1), PutLe16(b, 32);
    for (int i = 0; i < 6; i++) PutLe32(b, 0);
    return b;
}

TEST(PictureCodecs, HostileHeadersAreRefused) {
    const struct {
        const char* name;
        CodecRead read;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"bmp 100000 x 100000", ReadBmp, HugeBmp()},
        {"png 100000 x 100000", ReadPng, HugePng(100000, false)},
        {"png 8000 x 8000 from 60 bytes", ReadPng, HugePng(8000, true)},
        {"tga 65535 x 65535", ReadTga, HugeTga(2)},
        {"tga rle 65535 x 65535", ReadTga, HugeTga(10)},
        {"pcx 65536 x 65536", ReadPcx, HugePcx()},
        {"gif 65535 x 65535", ReadGif, HugeGif()},
        {"ico 100000 x 100000", ReadIco, HugeIcon()},
        {"empty tiff", ReadTiff, Bytes({'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0})},
        {"jpeg without frames", ReadJpeg, Bytes({0xFF, 0xD8, 0xFF, 0xD9})},
    };
    for (const auto& c : cases) {
        // ok starts true, so the check fails unless the reader sets it false.
        bool ok = true;
        Read(c.read, c.bytes, &ok);
        EXPECT_FALSE(ok) << c.name;
        // Every prefix of the file is refused too, without reading past it.
        for (size_t n = 0; n < c.bytes.size(); n++) {
            std::vector<uint8_t> prefix(c.bytes.begin(), c.bytes.begin() + n);
            Dib dib;
            EXPECT_FALSE(c.read(prefix.data(), prefix.size(), ReadRequest(), &dib)) << c.name << n;
        }
    }
    // Counting frames of the same file still finds its one image, though reading it is refused.
    EXPECT_EQ(CountGifFrames(HugeGif().data(), HugeGif().size()), 1);
}

// A packed DIB: a 40-byte header for WIDTH x HEIGHT at BITS, then `rest`.
std::vector<uint8_t> PackedDib(int width, int height, int bits, uint32_t compression,
                               uint32_t used, const std::vector<uint8_t>& rest) {
    std::vector<uint8_t> b;
    // Info-header fields in order: size 40, width, height, planes 1, bits, compression, image size
    // and two resolutions (0), colours used, colours important (0); rest follows unchanged.
    PutLe32(b, 40), PutLe32(b, width), PutLe32(b, height);
    PutLe16(b, 1), PutLe16(b, bits);
    PutLe32(b, compression), PutLe32(b, 0), PutLe32(b, 0), PutLe32(b, 0);
    PutLe32(b, used), PutLe32(b, 0);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

TEST(PictureCodecs, PackedDibsFindTheirPixels) {
    // A 24-bit picture with a two-entry table before its pixels (as the
    // clipboard may hand it): the pixels start after the table.
    std::vector<uint8_t> tableThenPixel = Bytes({1, 2, 3, 0, 4, 5, 6, 0, 10, 20, 30, 0});
    Dib dib;
    // Colours used is 2, so two 4-byte entries (1,2,3 and 4,5,6) come first, then the pixel
    // 10,20,30 and one pad byte for the 4-byte row.
    std::vector<uint8_t> packed = PackedDib(1, 1, 24, 0, 2, tableThenPixel);
    ASSERT_TRUE(DibFromPacked(packed.data(), packed.size(), 0, &dib));
    EXPECT_EQ(std::vector<uint8_t>(dib.bits.begin(), dib.bits.begin() + 3), Bytes({10, 20, 30}));
    // A table that the data cannot hold is refused.
    packed = PackedDib(1, 1, 24, 0, 1000000, tableThenPixel);
    EXPECT_FALSE(DibFromPacked(packed.data(), packed.size(), 0, &dib));

    // RLE8: deltas that run far past the right edge stop there, and what
    // follows on that row is dropped, not written before the picture; the
    // next row is written as usual.
    std::vector<uint8_t> runs(256 * 4, 0);
    std::vector<uint8_t> data;
    data.insert(data.end(), runs.begin(), runs.end());  // the colour table
    // Each 0, 2 escape is a delta of 255 right and 0 up, so the 2000 of them move 510,000 pixels
    // right on row 0 of a picture only 4 wide.
    for (int i = 0; i < 2000; i++) data.insert(data.end(), {0, 2, 255, 0});
    data.insert(data.end(), {0, 3, 7, 8, 9, 0});  // an absolute run past the edge
    // End of line, then a run of two pixels of index 5, then end of picture.
    data.insert(data.end(), {0, 0, 2, 5, 0, 1});  // next row: two pixels of 5
    // Compression 1 is RLE8; with colours used 0 the table holds the full 256 entries for 8 bits.
    // Rows go from the bottom, so the first decoded row is DibRow 0.
    packed = PackedDib(4, 2, 8, 1, 0, data);
    ASSERT_TRUE(DibFromPacked(packed.data(), packed.size(), 0, &dib));
    EXPECT_EQ(std::vector<uint8_t>(DibRow(dib, 0), DibRow(dib, 0) + 4), Bytes({0, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(DibRow(dib, 1), DibRow(dib, 1) + 4), Bytes({5, 5, 0, 0}));
}

// ---- Files written by ImageMagick ----------------------------------------

class MagickFiles : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        // ImageMagick is run through a shell command, so Windows builds skip each test here.
        GTEST_SKIP() << "ImageMagick runs on the Linux side only";
#endif
    }
    static void SetUpTestSuite() {
#ifdef _WIN32
        // On Windows the folder is not made; SetUp skips every test before it is used.
        return;
#endif
        folder = ::testing::TempDir() + "medialib-magick";
        // The folder is removed and made anew, so files left by an earlier run are never read in
        // place of new ones.
        std::string make = "rm -rf '" + folder + "' && mkdir -p '" + folder + "'";
        ASSERT_EQ(std::system(make.c_str()), 0);
    }
    // Runs `convert` with `arguments`, writing `name` in the folder (with
    // a format prefix such as "BMP3:").
    static bool Convert(const std::string& arguments, const std::string& name,
                        const std::string& format = "") {
        // The format prefix goes inside the quotes before the folder, as in 'BMP3:<folder>/a.bmp';
        // stderr is dropped, and only the exit status tells success.
        std::string command =
            "convert " + arguments + " '" + format + folder + "/" + name + "' 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }
    static std::string folder;
};
std::string MagickFiles::folder;

// A 37 x 23 picture: the left half red, the right half blue.
const char kHalves[] = "-size 18x23 xc:red -size 19x23 xc:blue +append";

TEST_F(MagickFiles, EveryVariantReads) {
    const struct {
        const char* name;
        const char* options;  // after the picture
        // 0 accepts any palette depth up to 8 bits, since the writer picks how many bits it needs.
        int bitCount;  // what the reader gives (0: a palette, as few bits as the writer chose)
        bool exactColours;
    } cases[] = {
        {"a24.bmp", "-type TrueColor BMP3:", 24, true},
        {"a8.bmp", "-type Palette BMP3:", 0, true},
        {"a4.bmp", "-fill lime -draw 'point 5,5' -type Palette BMP3:", 0, true},
        {"a1.bmp", "-monochrome BMP3:", 1, false},
        {"a32.bmp", "-alpha on -type TrueColorAlpha BMP:", 24, true},
        {"a8rle.bmp", "-type Palette -compress RLE BMP3:", 8, true},
        {"a.png", "PNG24:", 24, true},
        {"ai.png", "-interlace PNG PNG24:", 24, true},
        {"ap.png", "PNG8:", 8, true},
        {"aa.png", "-alpha set -channel A -evaluate set 50% PNG32:", 24, false},
        {"ag.png", "-colorspace Gray PNG:", 8, false},
        {"a.jpg", "-quality 95", 24, false},
        {"ap.jpg", "-interlace JPEG -quality 95", 24, false},
        {"ag.jpg", "-colorspace Gray", 8, false},
        {"a.tif", "-compress None", 24, true},
        {"az.tif", "-compress Zip", 24, true},
        {"al.tif", "-compress LZW", 24, true},
        {"a.gif", "", 24, true},
        {"ai.gif", "-interlace GIF", 24, true},
        {"a.tga", "-compress None", 24, true},
        {"ar.tga", "-compress RLE", 24, true},
        {"ap.tga", "-type Palette -compress RLE", 8, true},
        {"a.pcx", "", 24, true},
        {"ap.pcx", "-type Palette", 8, true},
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        std::string options = c.options;
        // A trailing "FORMAT:" prefixes the output name.
        std::string prefix;
        // "-type TrueColor BMP3:" splits at its last space into prefix "BMP3:" and options "-type
        // TrueColor"; "PNG24:" has no space, so it all becomes the prefix and options become
        // empty. Options not ending in ':' are kept whole.
        if (!options.empty() && options.back() == ':') {
            size_t space = options.rfind(' ');
            prefix = options.substr(space == std::string::npos ? 0 : space + 1);
            options = options.substr(0, space == std::string::npos ? 0 : space);
        }
        ASSERT_TRUE(Convert(std::string(kHalves) + " " + options, name, prefix)) << name;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadPictureFile(folder + "/" + name, &bytes)) << name;
        Dib dib;
        // The reader is chosen by the file's extension, as a caller opening the file would.
        ASSERT_TRUE(CodecForPath(name)->read(bytes.data(), bytes.size(), ReadRequest(), &dib))
            << name;
        EXPECT_EQ(dib.width, 37) << name;
        EXPECT_EQ(dib.height, 23) << name;
        if (c.bitCount == 0) {
            EXPECT_LE(dib.bitCount, 8) << name;
        } else {
            EXPECT_EQ(dib.bitCount, c.bitCount) << name;
        }
        // Widening to 24 bits lets every case read colours as blue, green, red bytes.
        ASSERT_TRUE(To24Bits(&dib));
        // Top left red, bottom right blue (grey pictures: brighter red).
        const uint8_t* topLeft = TopRow(dib, 0);
        // DibRow counts from the bottom, so row 0 at 3 * 36 is the bottom-right pixel, the last of
        // 37, in the blue half.
        const uint8_t* bottomRight = DibRow(dib, 0) + 3 * 36;
        if (c.exactColours) {
            EXPECT_EQ(topLeft[2], 255) << name;
            EXPECT_EQ(topLeft[0], 0) << name;
            EXPECT_EQ(bottomRight[0], 255) << name;
            EXPECT_EQ(bottomRight[2], 0) << name;
        } else if (c.bitCount == 24 && name != "a1.bmp") {
            EXPECT_GT(topLeft[2], 120) << name;
            EXPECT_LT(topLeft[0], 130) << name;
            EXPECT_GT(bottomRight[0], 120) << name;
        }
    }
}

TEST_F(MagickFiles, FramesAndPages) {
    // Three 8 x 6 frames: red, lime, blue.
    ASSERT_TRUE(Convert("-size 8x6 xc:red xc:lime xc:blue -delay 10", "anim.gif"));
    ASSERT_TRUE(Convert("-size 8x6 xc:red xc:lime xc:blue -compress Zip", "pages.tif"));
    for (const char* name : {"anim.gif", "pages.tif"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadPictureFile(folder + "/" + name, &bytes));
        const PictureCodec* codec = CodecForPath(name);
        EXPECT_EQ(codec->count(bytes.data(), bytes.size()), 3) << name;
        for (int frame = 0; frame < 3; frame++) {
            ReadRequest request;
            request.frame = frame;
            Dib dib;
            ASSERT_TRUE(codec->read(bytes.data(), bytes.size(), request, &dib)) << name << frame;
            // red, green, blue: the frame's channel is full.
            EXPECT_EQ(DibRow(dib, 2)[2 - frame], 255) << name << frame;
        }
        ReadRequest past;
        // Frame 3 is one past the last of three and must be refused.
        past.frame = 3;
        Dib dib;
        EXPECT_FALSE(codec->read(bytes.data(), bytes.size(), past, &dib)) << name;
    }
}

TEST_F(MagickFiles, IconsComeAtTheWantedSize) {
    // The icon holds the 48, 32 and 16 pixel sizes.
    ASSERT_TRUE(Convert(std::string(kHalves) + " -define icon:auto-resize=48,32,16", "a.ico"));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadPictureFile(folder + "/a.ico", &bytes));
    // Size 0 yields 16 x 16, 32 matches a stored image, and 20, which matches none, still comes
    // back as 20 x 20; every result is 24-bit.
    for (int size : {0, 32, 20}) {
        ReadRequest request;
        request.width = size;
        request.height = size;
        Dib dib;
        ASSERT_TRUE(ReadIco(bytes.data(), bytes.size(), request, &dib)) << size;
        EXPECT_EQ(dib.width, size ? size : 16);
        EXPECT_EQ(dib.height, size ? size : 16);
        EXPECT_EQ(dib.bitCount, 24);
    }
}

}  // namespace
}  // namespace kelpo
