// Pictures: the lossless and JPEG picture tags decoded to known pixels and
// handed to the sink as bitmap fills under the shape's matrix, tinted by
// colour transforms; pictures that are damaged or too large are refused and
// their fills paint the grey stand-in.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <zlib.h>

#include "tests/unit/player/player_test_support.h"

namespace kelpo::player::testing {
namespace {

// The solid colour a refused picture's fill paints in place of its pixels; the refusal test
// compares each fill against it.
constexpr uint32_t kStandIn = 0xFF808080;

// A shape filled with `bitmap`, pixels scaled to 20 twips, placed at the origin.
std::vector<uint8_t> PictureMovie(MovieBuilder& movie, uint16_t bitmap, uint8_t type = 0x41,
                                  const Placement* placement = nullptr) {
    // 400 by 200 twips is 20 by 10 bitmap pixels at the 20-twip pixel scale set below.
    ShapeDrawing drawing = RectangleShape(0, 0, 400, 200, 0x000000);
    drawing.bitmap = bitmap;
    // The fill style type chooses repeat and smoothing: the lossless test expects 0x41 unrepeated
    // and smoothed, 0x40 repeated and smoothed, and 0x43 unrepeated and unsmoothed.
    drawing.bitmapType = type;
    drawing.bitmapMatrix.scaleX = drawing.bitmapMatrix.scaleY = 20;
    uint16_t shape = movie.Shape(drawing);
    Placement place;
    // A given placement is copied whole for its colour transform, and only its character is
    // replaced by the new shape.
    if (placement) place = *placement;
    place.character = shape;
    movie.Place(place).ShowFrame();
    return movie.Bytes();
}

// Renders the first frame at 1/20 scale, twips to pixels, and expects exactly one path; with none
// it returns an empty DrawnPath, so the callers' checks fail instead of reading past the end.
DrawnPath DrawOnlyFill(const std::vector<uint8_t>& bytes) {
    PlayerFixture fixture;
    EXPECT_TRUE(fixture.Load(bytes));
    RecordingSink sink;
    RenderFrame(fixture.get(), Matrix{0.05, 0, 0, 0.05, 0, 0}, sink.sink);
    EXPECT_EQ(1u, sink.paths.size());
    return sink.paths.empty() ? DrawnPath() : sink.paths[0];
}

// A baseline JPEG of one colour from libjpeg.
std::vector<uint8_t> SolidJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer and sets out and size; the bytes are copied out
    // before the buffer is freed below.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // Quality 100 keeps the decoded colour within the three-step tolerance that Near allows.
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row;
    // One row serves every scanline because the picture is a single colour; three bytes a pixel
    // match input_components.
    for (int x = 0; x < width; ++x) row.insert(row.end(), {r, g, b});
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The copy must come before free, and destroy before free, since out belongs to the mem
    // destination until then.
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

// Splits a JPEG into a tables stream (its DQT and DHT segments) and an
// abbreviated image stream (everything else), as DefineBits stores them.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> SplitTables(
    const std::vector<uint8_t>& jpeg) {
    std::vector<uint8_t> tables{0xFF, 0xD8}, image{0xFF, 0xD8};
    // Reading starts after the source's SOI, since each output stream already opens with its own.
    size_t i = 2;
    // Walks marker segments up to SOS, whose scan data has no length field; i + 4 keeps the two
    // length bytes in range.
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
        // The big-endian length counts itself but not the marker, so a DQT of length 67 spans 69
        // bytes.
        size_t length = 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
        // DQT (0xDB) and DHT (0xC4) go to the tables stream; frame headers and every other segment
        // stay with the image.
        bool isTable = jpeg[i + 1] == 0xDB || jpeg[i + 1] == 0xC4;
        std::vector<uint8_t>& to = isTable ? tables : image;
        to.insert(to.end(), jpeg.begin() + i, jpeg.begin() + i + length);
        i += length;
    }
    image.insert(image.end(), jpeg.begin() + i, jpeg.end());  // scan data and EOI
    // EOI closes the tables stream so it stands as a complete JPEG without an image.
    tables.insert(tables.end(), {0xFF, 0xD9});
    return {tables, image};
}

// Compares each of the four bytes within 3 steps for decoding error: 0x40FF00FF and 0x41FF00FD
// match, 0x44FF00FF does not.
bool Near(uint32_t expected, uint32_t actual) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((expected >> shift) & 0xFF) - int((actual >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

TEST(PicturesTest, LosslessPicturesFillShapesUnderTheirMatrix) {
    // Opaque pixels, so the same ARGB is expected back whether the bitmap is written with alpha or
    // without.
    const std::vector<uint32_t> pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    struct Case {
        bool alpha;
        uint8_t type;
        bool repeat, smooth;
    } cases[] = {{false, 0x41, false, true}, {true, 0x40, true, true}, {false, 0x43, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        MovieBuilder movie;
        DrawnPath fill =
            DrawOnlyFill(PictureMovie(movie, movie.Bitmap(2, 2, pixels, c.alpha), c.type));
        ASSERT_EQ(PaintKind::Bitmap, fill.paint.kind);
        ASSERT_TRUE(fill.paint.bitmap);
        EXPECT_EQ(2, fill.paint.bitmap->width);
        EXPECT_EQ(2, fill.paint.bitmap->height);
        EXPECT_EQ(pixels, fill.paint.bitmap->argb);
        EXPECT_EQ(c.repeat, fill.paint.repeat);
        EXPECT_EQ(c.smooth, fill.paint.smooth);
        // One bitmap pixel is 20 twips, one device pixel at this view.
        EXPECT_DOUBLE_EQ(1.0, fill.paint.matrix.a);
        EXPECT_DOUBLE_EQ(1.0, fill.paint.matrix.d);
    }
}

TEST(PicturesTest, AlphaIsKeptStraightAndColourTransformsTintThePixels) {
    MovieBuilder movie;
    // A half-alpha red pixel and a fully transparent one, given as straight, not premultiplied,
    // colours.
    uint16_t bitmap = movie.Bitmap(2, 1, {0x80FF0000, 0x00000000}, true);
    Placement half;
    half.hasColor = true;
    half.colorMult[3] = 128;  // alpha halved
    half.colorAdd[2] = 255;   // blue added
    // Expected for the first pixel: alpha 0x80 times 128/256 is 0x40, blue 0 plus 255 is 0xFF, red
    // stays 0xFF.
    DrawnPath fill = DrawOnlyFill(PictureMovie(movie, bitmap, 0x41, &half));
    ASSERT_TRUE(fill.paint.bitmap);
    EXPECT_TRUE(Near(0x40FF00FF, fill.paint.bitmap->argb[0]))
        << std::hex << fill.paint.bitmap->argb[0];
    // The transparent pixel keeps alpha 0 yet still gets blue 255 added, which holds only while
    // colours are kept straight.
    EXPECT_EQ(0x000000FFu, fill.paint.bitmap->argb[1]);
}

TEST(PicturesTest, ColourMappedPicturesUseTheirTableAndPaddedRows) {
    // Three pixels a row (rows padded to four bytes), two rows, a table of
    // two RGBA colours (premultiplied); index 7 is past the table.
    std::vector<uint8_t> raw = {0xFF, 0, 0, 0xFF, 0, 0x80, 0, 0x80,  // red, half green
                                0,    1, 7, 0xEE, 1, 0,    0, 0xEE};
    // compressBound gives zlib's worst-case size; the buffer is then shrunk to what compress
    // wrote.
    std::vector<uint8_t> packed(compressBound(raw.size()));
    uLongf size = packed.size();
    compress(packed.data(), &size, raw.data(), raw.size());
    packed.resize(size);
    // Width 3 and height 2 are little-endian 16-bit values; the last byte 1 means a table of two
    // colours.
    std::vector<uint8_t> rest = {3, 3, 0, 2, 0, 1};  // format, width, height, colours - 1
    rest.insert(rest.end(), packed.begin(), packed.end());
    MovieBuilder movie;
    DrawnPath fill = DrawOnlyFill(PictureMovie(movie, movie.Definition(36, rest)));
    ASSERT_TRUE(fill.paint.bitmap);
    // Row one: index 0 red, 1 green, 7 past the table gives 0, then the pad byte 0xEE is skipped;
    // row two: 1, 0, 0. The green entry, 0x80 premultiplied at alpha 0x80, comes back as full
    // 0xFF.
    EXPECT_EQ(
        (std::vector<uint32_t>{0xFFFF0000, 0x8000FF00, 0, 0x8000FF00, 0xFFFF0000, 0xFFFF0000}),
        fill.paint.bitmap->argb);
}

TEST(PicturesTest, JpegPicturesDecodeWithAndWithoutSharedTables) {
    std::vector<uint8_t> jpeg = SolidJpeg(16, 8, 0x20, 0x80, 0xE0);
    // The tables stream is registered in every case below; only the DefineBits case uses the
    // abbreviated image, the others carry full JPEGs.
    auto [tables, image] = SplitTables(jpeg);
    std::vector<uint8_t> alpha = {0x80};
    // DefineBitsJPEG3: the JPEG's length, the JPEG, the zlib alpha plane.
    std::vector<uint8_t> plane(16 * 8, 0x80), packed(compressBound(plane.size()));
    uLongf size = packed.size();
    compress(packed.data(), &size, plane.data(), plane.size());
    packed.resize(size);
    // The JPEG's length in four little-endian bytes; the upper two are zero, which holds while the
    // JPEG is under 65536 bytes.
    std::vector<uint8_t> jpeg3 = {static_cast<uint8_t>(jpeg.size()),
                                  static_cast<uint8_t>(jpeg.size() >> 8), 0, 0};
    jpeg3.insert(jpeg3.end(), jpeg.begin(), jpeg.end());
    jpeg3.insert(jpeg3.end(), packed.begin(), packed.end());
    // Old writers put an empty EOI SOI pair before the stream.
    std::vector<uint8_t> prefixed = {0xFF, 0xD9, 0xFF, 0xD8};
    prefixed.insert(prefixed.end(), jpeg.begin(), jpeg.end());

    struct Case {
        const char* name;
        uint16_t code;
        const std::vector<uint8_t>& body;
        uint32_t expected;
    } cases[] = {{"DefineBits", 6, image, 0xFF2080E0},
                 {"DefineBitsJPEG2", 21, prefixed, 0xFF2080E0},
                 {"DefineBitsJPEG3", 35, jpeg3, 0x803FFFFF}};
    // For JPEG3 the expected colour is divided by the alpha 0x80: 0x20 becomes about 0x3F, 0x80
    // becomes 0xFF and 0xE0 is held at 0xFF.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovieBuilder movie;
        movie.DefinitionTag(8, tables);
        uint16_t bitmap = movie.Definition(c.code, c.body);
        DrawnPath fill = DrawOnlyFill(PictureMovie(movie, bitmap));
        ASSERT_TRUE(fill.paint.bitmap);
        EXPECT_EQ(16, fill.paint.bitmap->width);
        EXPECT_EQ(8, fill.paint.bitmap->height);
        // Row 5, column 7 is inside the image, away from its edges.
        EXPECT_TRUE(Near(c.expected, fill.paint.bitmap->argb[5 * 16 + 7]))
            << std::hex << fill.paint.bitmap->argb[5 * 16 + 7];
    }
}

TEST(PicturesTest, RefusedPicturesPaintTheStandIn) {
    std::vector<uint8_t> jpeg = SolidJpeg(8, 8, 0, 0, 0);
    // Only the first third of the stream, so decoding runs out of data.
    std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + jpeg.size() / 3);
    // An image stream without tables, and this movie has no tables tag to supply them.
    std::vector<uint8_t> abbreviated = SplitTables(jpeg).second;
    // Format 5 at 8192 x 8192, over the size limit, followed only by a zlib stream header.
    std::vector<uint8_t> huge = {5, 0x00, 0x20, 0x00, 0x20, 0x78, 0x9C};  // 8192 x 8192
    std::vector<uint8_t> unknownFormat = {9, 1, 0, 1, 0};
    // A JPEG3 length of 65535 reaches far past the six-byte body.
    std::vector<uint8_t> jpeg3Beyond = {0xFF, 0xFF, 0, 0, 0xFF, 0xD8};  // length past the tag
    struct Case {
        const char* name;
        uint16_t code;
        const std::vector<uint8_t>& body;
    } cases[] = {{"cut JPEG", 21, cut},
                 {"DefineBits without tables", 6, abbreviated},
                 {"too large", 20, huge},
                 {"unknown format", 20, unknownFormat},
                 {"JPEG3 length", 35, jpeg3Beyond}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovieBuilder movie;
        uint16_t bitmap = movie.Definition(c.code, c.body);
        DrawnPath fill = DrawOnlyFill(PictureMovie(movie, bitmap));
        EXPECT_EQ(PaintKind::Solid, fill.paint.kind);
        EXPECT_EQ(kStandIn, fill.argb);
    }
}

TEST(PicturesTest, AMoviesPicturesShareAPixelBudget) {
    // 4096 x 4096 pixels each and no pixel data (transparent): two fit, the third does not.
    std::vector<uint8_t> largest = {5, 0x00, 0x10, 0x00, 0x10};
    MovieBuilder movie;
    uint16_t first = movie.Definition(20, largest);
    // This picture is never drawn yet still spends its share, so the budget is spent when pictures
    // are defined, not when they are first drawn.
    movie.Definition(20, largest);
    uint16_t third = movie.Definition(20, largest);
    ShapeDrawing drawing = RectangleShape(0, 0, 100, 100, 0);
    drawing.bitmap = first;
    uint16_t a = movie.Shape(drawing);
    drawing.bitmap = third;
    uint16_t b = movie.Shape(drawing);
    movie.Place(1, a).Place(2, b).ShowFrame();
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(movie.Bytes()));
    RecordingSink sink;
    // An identity view, so coordinates stay in twips.
    RenderFrame(fixture.get(), Matrix(), sink.sink);
    ASSERT_EQ(2u, sink.paths.size());
    ASSERT_TRUE(sink.paths[0].paint.bitmap);
    EXPECT_EQ(4096, sink.paths[0].paint.bitmap->width);
    // No pixel data leaves the pixels transparent, so the last one reads 0.
    EXPECT_EQ(0u, sink.paths[0].paint.bitmap->argb.back());
    // The third picture is over the budget and falls back to a solid fill.
    EXPECT_EQ(PaintKind::Solid, sink.paths[1].paint.kind);
}

}  // namespace
}  // namespace kelpo::player::testing
