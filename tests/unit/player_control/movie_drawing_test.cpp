// Movies as authored, drawn by the control: gradients (their two ends and
// their middle), curves (inside and outside the curved edge), alpha blended
// colours, anti-aliased edges, line caps, texts in embedded fonts (pixels where the glyphs are, none
// between their strokes), morphs at a ratio, pictures (clipped, and
// repeating under a colour transform) and a mask. Each picture is also saved
// in the output folder for people to look at.
#include <gtest/gtest.h>

#include <functional>

#include "tests/unit/player_control/control_harness.h"
#include "tests/unit/player_control/drawing_support.h"
#include "tools/movie-writer/movie_assembler.h"

using namespace kelpo::movies;

namespace kelpo::test {
namespace {

constexpr int32_t kPx = kTwipsPerPixel;
constexpr uint32_t kWhite = 0xFFFFFF;

struct ExpectedPixel {
    int x, y;
    uint32_t rgb;
    int tolerance;
};

struct MovieCase {
    const char* name;  // also the saved picture's name
    std::function<void(MovieBuilder&)> build;
    std::vector<ExpectedPixel> pixels;
};

ShapeGradient Gradient(uint8_t type, int32_t centreX, int32_t centreY, int32_t size,
                       std::vector<std::pair<uint8_t, uint32_t>> stops) {
    ShapeGradient g;
    g.type = type;
    g.matrix.scaleX = g.matrix.scaleY = size * kPx / 32768.0;
    g.matrix.translateX = centreX * kPx;
    g.matrix.translateY = centreY * kPx;
    g.stops = std::move(stops);
    return g;
}

const MovieCase kCases[] = {
    {"linear_gradient",
     [](MovieBuilder& movie) {
         ShapeDrawing box = RectangleShape(0, 0, 200 * kPx, 100 * kPx, 0);
         box.gradient = {Gradient(0x10, 100, 50, 200, {{0, 0xFFFF0000}, {255, 0xFF0000FF}})};
         movie.Place(1, movie.Shape(box));
     },
     {{2, 50, 0xFF0000, 16}, {197, 50, 0x0000FF, 16}, {100, 10, 0x80007F, 20}}},
    {"line_fill",
     // A 20-pixel line across the frame whose line style is filled with a
     // gradient: red at its left end, blue at its right, nothing beside it.
     [](MovieBuilder& movie) {
         ShapeDrawing line = RectangleShape(20 * kPx, 50 * kPx, 180 * kPx, 50 * kPx, 0);
         line.edges.resize(1);
         line.filled = false;
         line.shape4 = true;
         line.cap = 1;  // flat ends
         line.lineWidth = 20 * kPx;
         line.lineGradient = {Gradient(0x10, 100, 50, 160, {{0, 0xFFFF0000}, {255, 0xFF0000FF}})};
         movie.Place(1, movie.Shape(line));
     },
     {{24, 50, 0xFF0000, 24}, {176, 50, 0x0000FF, 24}, {100, 50, 0x80007F, 24}, {100, 30, kWhite, 0},
      {10, 50, kWhite, 0}}},
    {"radial_gradient",
     [](MovieBuilder& movie) {
         ShapeDrawing box = RectangleShape(0, 0, 200 * kPx, 100 * kPx, 0);
         box.gradient = {Gradient(0x12, 100, 50, 80, {{0, 0xFFFFFFFF}, {255, 0xFF000000}})};
         movie.Place(1, movie.Shape(box));
     },
     {{100, 50, 0xFFFFFF, 24}, {120, 50, 0x808080, 40}, {150, 50, 0x000000, 8}, {5, 5, 0, 8}}},
    {"focal_gradient",
     // The focal point at 0.8 of the radius to the right: white there, and
     // the circle's centre already 0.8 / 1.8 of the way to black.
     [](MovieBuilder& movie) {
         ShapeDrawing box = RectangleShape(0, 0, 200 * kPx, 100 * kPx, 0);
         box.shape4 = true;
         ShapeGradient focal = Gradient(0x13, 100, 50, 80, {{0, 0xFFFFFFFF}, {255, 0xFF000000}});
         focal.focal = 0.8;
         box.gradient = {focal};
         movie.Place(1, movie.Shape(box));
     },
     {{131, 50, 0xFFFFFF, 24}, {100, 50, 0x8D8D8D, 24}, {70, 50, 0x232323, 24}, {5, 5, 0, 8}}},
    {"curve",
     [](MovieBuilder& movie) {
         ShapeDrawing round;
         round.startX = 60 * kPx;
         round.startY = 50 * kPx;
         round.edges = {{true, 60 * kPx, 10 * kPx, 100 * kPx, 10 * kPx},
                        {true, 140 * kPx, 10 * kPx, 140 * kPx, 50 * kPx},
                        {true, 140 * kPx, 90 * kPx, 100 * kPx, 90 * kPx},
                        {true, 60 * kPx, 90 * kPx, 60 * kPx, 50 * kPx}};
         round.fill = 0x2060A0;
         movie.Place(1, movie.Shape(round));
     },
     // At x = 66 the curved edge passes y = 25.
     {{100, 50, 0x2060A0, 0}, {66, 30, 0x2060A0, 0}, {66, 18, kWhite, 0}, {62, 12, kWhite, 0}}},
    {"alpha",
     [](MovieBuilder& movie) {
         movie.Place(1, movie.Shape(RectangleShape(0, 0, 100 * kPx, 100 * kPx, 0xFF0000)));
         ShapeDrawing veil = RectangleShape(50 * kPx, 0, 150 * kPx, 100 * kPx, 0x800000FF);
         veil.alpha = true;
         movie.Place(2, movie.Shape(veil));
     },
     {{25, 50, 0xFF0000, 0}, {75, 50, 0x7F0080, 6}, {125, 50, 0x7F7FFF, 6}}},
    {"text",
     [](MovieBuilder& movie) {
         uint16_t font = movie.Font("H");
         movie.Place(1, movie.Text(font, "H", 20 * kPx, 90 * kPx, 80 * kPx, 0xFF203040));
     },
     // Cells of 7.8 pixels from (20, 35.3): the stems, the bar, the gaps.
     {{23, 50, 0x203040, 0},
      {55, 40, 0x203040, 0},
      {39, 62, 0x203040, 0},
      {39, 47, kWhite, 0},
      {39, 80, kWhite, 0},
      {70, 50, kWhite, 0}}},
    {"smooth_edge",
     [](MovieBuilder& movie) {
         movie.Place(1, movie.Shape(TriangleShape(0, 0, 200 * kPx, 0, 0, 100 * kPx, 0)));
     },
     // The edge x = 200 - 2y cuts pixel (99, 50) in half: anti-aliased, it is grey.
     {{50, 50, 0, 0}, {99, 50, 0x808080, 0x40}, {150, 50, kWhite, 0}}},
    {"line_caps",
     [](MovieBuilder& movie) {
         // Lines 20 pixels wide from x 50 to 150: without caps, then with square caps.
         for (int i = 0; i < 2; ++i) {
             ShapeDrawing line;
             line.startX = 50 * kPx;
             line.startY = (25 + 50 * i) * kPx;
             line.edges = {{false, 0, 0, 150 * kPx, (25 + 50 * i) * kPx}};
             line.filled = false;
             line.shape4 = true;
             line.lineWidth = 20 * kPx;
             line.lineColor = 0xFF000000;
             line.cap = i == 0 ? 1 : 2;
             movie.Place(1 + i, movie.Shape(line));
         }
     },
     {{100, 25, 0, 0},
      {45, 25, kWhite, 0},
      {155, 25, kWhite, 0},
      {100, 75, 0, 0},
      {45, 75, 0, 0},
      {155, 75, 0, 0},
      {100, 50, kWhite, 0}}},
    {"morph",
     [](MovieBuilder& movie) {
         uint16_t morph = movie.MorphShape(RectangleShape(0, 0, 50 * kPx, 100 * kPx, 0xFF000000),
                                           RectangleShape(0, 0, 150 * kPx, 100 * kPx, 0xFFFFFF00));
         Placement place;
         place.character = morph;
         place.hasRatio = true;
         place.ratio = 32768;
         movie.Place(place);
     },
     {{90, 50, 0x808000, 2}, {110, 50, kWhite, 0}}},
    {"picture",
     [](MovieBuilder& movie) {
         // Two by two pixels, each 20 device pixels, clipped to a 40 by 40 box.
         uint16_t picture =
             movie.Bitmap(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000}, false);
         ShapeDrawing box = RectangleShape(20 * kPx, 20 * kPx, 60 * kPx, 60 * kPx, 0);
         box.bitmap = picture;
         box.bitmapType = 0x43;  // clipped, not smoothed
         box.bitmapMatrix.scaleX = box.bitmapMatrix.scaleY = 20 * kPx;
         box.bitmapMatrix.translateX = box.bitmapMatrix.translateY = 20 * kPx;
         movie.Place(1, movie.Shape(box));
     },
     {{30, 30, 0xFF0000, 8},
      {50, 30, 0x00FF00, 8},
      {30, 50, 0x0000FF, 8},
      {50, 50, 0x000000, 8},
      {70, 30, kWhite, 0}}},
    {"picture_repeat_tinted",
     [](MovieBuilder& movie) {
         // One red and one blue column of 10 pixels, repeated across the box
         // and drawn at half alpha.
         uint16_t picture = movie.Bitmap(2, 1, {0xFFFF0000, 0xFF0000FF}, true);
         ShapeDrawing box = RectangleShape(0, 0, 100 * kPx, 100 * kPx, 0);
         box.bitmap = picture;
         box.bitmapType = 0x42;  // repeating, not smoothed
         box.bitmapMatrix.scaleX = box.bitmapMatrix.scaleY = 10 * kPx;
         Placement place;
         place.character = movie.Shape(box);
         place.hasColor = true;
         place.colorMult[3] = 128;
         movie.Place(place);
     },
     {{5, 50, 0xFF7F7F, 8}, {15, 50, 0x7F7FFF, 8}, {65, 50, 0xFF7F7F, 8}, {150, 50, kWhite, 0}}},
    {"mask",
     [](MovieBuilder& movie) {
         // A 100 by 50 mask over a red box at depth 2; the blue box at depth 3 is outside it.
         Placement mask;
         mask.character = movie.Shape(RectangleShape(0, 0, 100 * kPx, 50 * kPx, 0x00FF00));
         mask.clipDepth = 2;
         movie.Place(mask);
         movie.Place(2, movie.Shape(RectangleShape(0, 0, 200 * kPx, 100 * kPx, 0xFF0000)));
         movie.Place(
             3, movie.Shape(RectangleShape(150 * kPx, 75 * kPx, 200 * kPx, 100 * kPx, 0x0000FF)));
     },
     {{50, 25, 0xFF0000, 0}, {150, 25, kWhite, 0}, {50, 75, kWhite, 0}, {175, 90, 0x0000FF, 0}}},
};

TEST(ControlMovieDrawing, ShapesGradientsTextsMorphsPicturesAndMasksAsAuthored) {
    for (const MovieCase& c : kCases) {
        SCOPED_TRACE(c.name);
        MovieHeader header;
        header.widthTwips = 200 * kPx;
        header.heightTwips = 100 * kPx;
        MovieBuilder movie(header);
        movie.Background(kWhite);
        c.build(movie);
        movie.ShowFrame();
        std::wstring name(c.name, c.name + strlen(c.name));
        std::wstring path = WriteScratchFile(name + L".swf", movie.Bytes());
        HostedControl control(false);
        ASSERT_EQ(control.Put(L"Movie", Variant(path.c_str())), S_OK);
        MemoryBitmap bitmap(200, 100);
        ASSERT_EQ(DrawInto(control, bitmap, RECTL{0, 0, 200, 100}), S_OK);
        SaveBitmap(OutputFolder() + L"movie_" + name + L".bmp", bitmap.bits(), 200, 100);
        for (const ExpectedPixel& p : c.pixels)
            EXPECT_TRUE(Near(bitmap.Pixel(p.x, p.y), p.rgb, p.tolerance))
                << "at " << p.x << "," << p.y << ": " << std::hex << bitmap.Pixel(p.x, p.y)
                << " for " << p.rgb;
    }
}

}  // namespace
}  // namespace kelpo::test
