// Shapes as authored: gradient fills reach the sink with their stops,
// spread and matrix in device space; DefineShape4 line styles keep caps and
// joins; new styles inside a shape start another set; morph shapes are
// drawn at their placement's ratio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "player/core/geometry.h"
#include "tests/unit/player/player_test_support.h"

namespace kelpo::player::testing {
namespace {

// The fixture belongs to the caller, so the player stays alive while the returned paths are
// checked.
std::vector<DrawnPath> DrawMovie(const std::vector<uint8_t>& bytes, const Matrix& toDevice,
                                 PlayerFixture& fixture) {
    EXPECT_TRUE(fixture.Load(bytes));
    RecordingSink sink;
    RenderFrame(fixture.get(), toDevice, sink.sink);
    return sink.paths;
}

struct GradientCase {
    const char* name;
    uint8_t type;
    uint8_t spread;
    double focal;
    PaintKind kind;
    Spread expectedSpread;
};

TEST(ShapesTest, ShapeGradientsReachTheSinkInDeviceSpace) {
    // Types 0x10, 0x12 and 0x13 with spreads 0, 1 and 2 are expected as linear, radial and focal
    // radial with pad, reflect and repeat; only the focal case sets a focal point.
    const GradientCase cases[] = {
        {"linear, pad", 0x10, 0, 0, PaintKind::LinearGradient, Spread::Pad},
        {"radial, reflect", 0x12, 1, 0, PaintKind::RadialGradient, Spread::Reflect},
        {"focal radial, repeat", 0x13, 2, 0.5, PaintKind::RadialGradient, Spread::Repeat},
    };
    for (const GradientCase& c : cases) {
        SCOPED_TRACE(c.name);
        movies::MovieBuilder movie;
        movies::ShapeDrawing drawing = movies::RectangleShape(0, 0, 2000, 1000, 0);
        movies::ShapeGradient gradient;
        gradient.type = c.type;
        gradient.spread = c.spread;
        gradient.focal = c.focal;
        // The gradient square spans 32768 units, so a scale of 1000/32768 makes it 1000 twips
        // wide, centred at (1000, 500) in the shape.
        gradient.matrix.scaleX = gradient.matrix.scaleY = 1000.0 / 32768;  // 1000 twips wide
        gradient.matrix.translateX = 1000;
        gradient.matrix.translateY = 500;
        gradient.stops = {{0, 0xFFFF0000}, {128, 0x8000FF00}, {255, 0xFF0000FF}};
        drawing.gradient = {gradient};
        // Placed 200 twips to the right, so the gradient's centre lands at x 1200 twips, 60 pixels
        // at 1/20.
        movie.PlaceAt(1, movie.Shape(drawing), movies::Translate(200, 0)).ShowFrame();
        PlayerFixture fixture;
        auto paths = DrawMovie(movie.Bytes(), Matrix{0.05, 0, 0, 0.05, 0, 0}, fixture);
        ASSERT_EQ(1u, paths.size());
        const Paint& paint = paths[0].paint;
        EXPECT_EQ(c.kind, paint.kind);
        EXPECT_EQ(c.expectedSpread, paint.spread);
        EXPECT_NEAR(c.focal, paint.focal, 1e-9);
        ASSERT_EQ(3, paint.stopCount);
        EXPECT_EQ(0.0, paint.stops[0].position);
        // Ratios 0 to 255 become positions 0 to 1, so 128 gives about 0.502.
        EXPECT_NEAR(128 / 255.0, paint.stops[1].position, 1e-9);
        EXPECT_EQ(1.0, paint.stops[2].position);
        EXPECT_EQ(0xFFFF0000u, paint.stops[0].argb);
        EXPECT_EQ(0x8000FF00u, paint.stops[1].argb);
        // Gradient space -1..1 spans the 1000 twips around the centre: 50 pixels.
        Point left = Transform(paint.matrix, Point{-1, 0});
        Point right = Transform(paint.matrix, Point{1, 0});
        // Left edge: (200 + 1000 - 500) twips is 35 pixels; right edge 85 pixels; the centre's y
        // of 500 twips is 25 pixels.
        EXPECT_NEAR((200 + 500) * 0.05, left.x, 0.01);
        EXPECT_NEAR((200 + 1500) * 0.05, right.x, 0.01);
        EXPECT_NEAR(25, left.y, 0.01);
    }
}

TEST(ShapesTest, ColourTransformsTintEveryGradientStop) {
    movies::MovieBuilder movie;
    movies::ShapeDrawing drawing = movies::RectangleShape(0, 0, 200, 200, 0);
    movies::ShapeGradient gradient;
    gradient.stops = {{0, 0xFF204060}, {255, 0xFF6080A0}};
    drawing.gradient = {gradient};
    uint16_t shape = movie.Shape(drawing);
    movies::TimelineBuilder sprite;
    sprite.Place(1, shape).ShowFrame();
    // Placed inside a named sprite so that its _alpha can be set by target name.
    movie.Place(1, movie.Sprite(sprite), "clip").ShowFrame();
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(movie.Bytes()));
    ASSERT_TRUE(TSetPropertyNum(fixture.get(), "clip", 6, 50));  // _alpha
    RecordingSink sink;
    RenderFrame(fixture.get(), Matrix(), sink.sink);
    ASSERT_EQ(1u, sink.paths.size());
    // _alpha 50 halves each stop's alpha, 0xFF to 0x80, and leaves the colour channels as they
    // were.
    EXPECT_EQ(0x80204060u, sink.paths[0].paint.stops[0].argb);
    EXPECT_EQ(0x806080A0u, sink.paths[0].paint.stops[1].argb);
}

struct LineCase {
    uint8_t cap, join;
    LineCap expectedCap;
    LineJoin expectedJoin;
};

TEST(ShapesTest, LineFillsReachTheSinkAsPaints) {
    movies::MovieBuilder movie;
    movies::ShapeDrawing drawing = movies::RectangleShape(0, 0, 2000, 1000, 0xFF112233);
    // A DefineShape4 outline with no fill, so the only path drawn is the stroke.
    drawing.shape4 = true;
    drawing.filled = false;
    drawing.lineWidth = 100;
    movies::ShapeGradient gradient;
    // 2000/32768 makes the gradient 2000 twips wide, the rectangle's width, centred at x 1000.
    gradient.matrix.scaleX = gradient.matrix.scaleY = 2000.0 / 32768;
    gradient.matrix.translateX = 1000;
    gradient.stops = {{0, 0xFFFF0000}, {255, 0xFF0000FF}};
    drawing.lineGradient = {gradient};
    movie.Place(1, movie.Shape(drawing)).ShowFrame();
    PlayerFixture fixture;
    // The view scales by 1/20 and shifts by 10 and 20 pixels, so tx is 10 + 1000/20 = 60 and the
    // 100-twip line is 5 pixels wide.
    auto paths = DrawMovie(movie.Bytes(), Matrix{0.05, 0, 0, 0.05, 10, 20}, fixture);
    ASSERT_EQ(1u, paths.size());
    EXPECT_FALSE(paths[0].fill);
    const Paint& paint = paths[0].paint;
    EXPECT_EQ(PaintKind::LinearGradient, paint.kind);
    ASSERT_EQ(2, paint.stopCount);
    EXPECT_EQ(0xFFFF0000u, paint.stops[0].argb);
    EXPECT_EQ(0xFF0000FFu, paint.stops[1].argb);
    // The gradient's matrix in device space: centred on the line's middle.
    EXPECT_NEAR(10 + 1000 * 0.05, paint.matrix.tx, 1e-6);
    EXPECT_NEAR(5, paths[0].stroke.width, 1e-9);
}

TEST(ShapesTest, FourthVersionLineStylesKeepCapsAndJoins) {
    // Cap and join codes 0, 1 and 2 are expected as round, none and square caps and as round,
    // bevel and miter joins, with the same cap at both ends.
    const LineCase cases[] = {
        {0, 0, LineCap::Round, LineJoin::Round},
        {1, 1, LineCap::None, LineJoin::Bevel},
        {2, 2, LineCap::Square, LineJoin::Miter},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cap));
        movies::MovieBuilder movie;
        movies::ShapeDrawing drawing = movies::TriangleShape(0, 0, 400, 0, 0, 400, 0xFF112233);
        // The second edge becomes a curve with control point (400, 400), which is checked below.
        drawing.edges[1] = movies::ShapeEdge{true, 400, 400, 0, 400};
        drawing.shape4 = true;
        drawing.cap = c.cap;
        drawing.join = c.join;
        drawing.lineWidth = 60;
        drawing.lineColor = 0x80445566;
        movie.Place(1, movie.Shape(drawing)).ShowFrame();
        PlayerFixture fixture;
        auto paths = DrawMovie(movie.Bytes(), Matrix(), fixture);
        // The fill is drawn first, then the stroke.
        ASSERT_EQ(2u, paths.size());
        EXPECT_EQ(0xFF112233u, paths[0].argb);
        const Stroke& stroke = paths[1].stroke;
        EXPECT_EQ(0x80445566u, stroke.argb);
        EXPECT_EQ(60, stroke.width);
        EXPECT_EQ(c.expectedCap, stroke.startCap);
        EXPECT_EQ(c.expectedCap, stroke.endCap);
        EXPECT_EQ(c.expectedJoin, stroke.join);
        // The curve stays a curve with its control point.
        auto curve = std::find_if(paths[1].segments.begin(), paths[1].segments.end(),
                                  [](const PathSegment& s) { return s.curve; });
        ASSERT_NE(paths[1].segments.end(), curve);
        EXPECT_EQ(400, curve->control.x);
        EXPECT_EQ(400, curve->control.y);
    }
}

// Bits written most significant first, as shape records are.
class BitWriter {
public:
    // Writes the low count bits of value, highest first, and starts a new zero byte whenever the
    // last one is full; Put(1, 4) twice gives 0x11.
    void Put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (used_ == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> used_);
            used_ = (used_ + 1) % 8;
        }
    }
    // Aligns to the next byte, since the unused low bits of a partial byte are already zero, then
    // appends whole bytes.
    void Bytes(std::initializer_list<uint8_t> more) {
        used_ = 0;
        bytes.insert(bytes.end(), more);
    }
    std::vector<uint8_t> bytes;

private:
    int used_ = 0;
};

// A square of 100 twips at x: a move there with fill style 1 (and line style 1), four edges.
void PutSquare(BitWriter& bits, int x, bool line) {
    // A non-edge record whose flags are 0x01 move-to, 0x04 fill style 1 and, for a line, 0x08 line
    // style.
    bits.Put(0, 1);
    bits.Put(0x01 | 0x04 | (line ? 0x08 : 0), 5);
    // Move coordinates take 12 signed bits each, so x up to 2047 fits; 1000 is the largest used.
    bits.Put(12, 5);
    bits.Put(static_cast<uint32_t>(x), 12);
    bits.Put(0, 12);
    bits.Put(1, 1);  // fill style 1
    // The line style index is written only when its flag is set, in the one line bit declared for
    // this style set.
    if (line) bits.Put(1, 1);
}

void PutEdges(BitWriter& bits) {
    // Clockwise around the 100-twip square, ending where it began.
    const int d[4][2] = {{100, 0}, {0, 100}, {-100, 0}, {0, -100}};
    for (const auto& e : d) {
        // The edge and straight flags.
        bits.Put(0x3, 2);  // straight edge
        // The 4-bit field is the bit count minus 2, so 7 means 9 bits, enough for -100 in two's
        // complement.
        bits.Put(7, 4);    // 9 bits
        // The general-line flag: both dx and dy follow.
        bits.Put(1, 1);
        // Masking to 9 bits keeps a negative delta's two's complement, so -100 becomes 0x19C.
        bits.Put(static_cast<uint32_t>(e[0]) & 0x1FF, 9);
        bits.Put(static_cast<uint32_t>(e[1]) & 0x1FF, 9);
    }
}

TEST(ShapesTest, NewStylesInsideAShapeStartAnotherSet) {
    // DefineShape2: a red fill and a black line; a square; new styles with
    // one blue fill; another square. The second set paints over the first.
    BitWriter bits;
    // Shape id 1 in little-endian order; a RECT whose 5-bit size field is 0 has no coordinates, so
    // one zero byte holds it.
    bits.Bytes({1, 0, 0x00});  // id 1; bounds: an empty RECT (5 bits of zero)
    // One solid fill (type 0, RGB FF 00 00) and one line (width 20 little-endian, RGB 0 0 0);
    // DefineShape2 colours carry no alpha, so they come back opaque.
    bits.Bytes({1, 0x00, 0xFF, 0, 0, 1, 20, 0, 0, 0, 0});  // red fill; a black line 20 wide
    // One bit each for the fill and line style indices of the first style set.
    bits.Put(1, 4);
    bits.Put(1, 4);
    PutSquare(bits, 0, true);
    PutEdges(bits);
    // The new style arrays follow the flags' fields, byte aligned.
    bits.Put(0, 1);
    // Only the new-styles flag: this record has no move and no style indices.
    bits.Put(0x10, 5);
    // One blue solid fill and no line styles.
    bits.Bytes({1, 0x00, 0, 0, 0xFF, 0});
    bits.Put(1, 4);
    // Zero line bits, so the second square has no line index.
    bits.Put(0, 4);
    PutSquare(bits, 1000, false);
    PutEdges(bits);
    // End of shape: a non-edge record with all five flags clear.
    bits.Put(0, 6);
    movies::MovieBuilder movie;
    movie.RawTag(22, bits.bytes);
    movie.Place(1, 1).ShowFrame();
    PlayerFixture fixture;
    auto paths = DrawMovie(movie.Bytes(), Matrix(), fixture);
    // The first set's red fill and black stroke, then the blue fill, which is drawn over them.
    ASSERT_EQ(3u, paths.size());
    EXPECT_EQ(0xFFFF0000u, paths[0].argb);
    EXPECT_FALSE(paths[1].fill);
    EXPECT_EQ(0xFF000000u, paths[1].argb);
    EXPECT_EQ(0xFF0000FFu, paths[2].argb);
    double left = 1e9;
    for (const PathSegment& s : paths[2].segments) left = std::min(left, s.to.x);
    // The blue square starts at the move to x 1000, not at the first square's origin.
    EXPECT_EQ(1000, left);
}

struct MorphCase {
    uint16_t ratio;
    double right;  // x of the right edge
    uint32_t argb;
};

TEST(ShapesTest, MorphShapesAreDrawnAtTheRatioOfTheirPlacement) {
    // Ratio 32768 is about half of 65535, so the right edge is midway at 200 and each channel is
    // about 0x80.
    const MorphCase cases[] = {
        {0, 100, 0xFF000000},
        {65535, 300, 0xFFFFFFFF},
        {32768, 200, 0xFF808080},
    };
    for (const MorphCase& c : cases) {
        SCOPED_TRACE(c.ratio);
        movies::MovieBuilder movie;
        movies::ShapeDrawing start = movies::RectangleShape(0, 0, 100, 100, 0xFF000000);
        movies::ShapeDrawing end = movies::RectangleShape(0, 0, 300, 100, 0xFFFFFFFF);
        uint16_t morph = movie.MorphShape(start, end);
        movies::Placement place;
        place.character = morph;
        place.hasRatio = true;
        place.ratio = c.ratio;
        movie.Place(place).ShowFrame();
        PlayerFixture fixture;
        auto paths = DrawMovie(movie.Bytes(), Matrix(), fixture);
        ASSERT_EQ(1u, paths.size());
        double right = 0;
        for (const PathSegment& s : paths[0].segments) right = std::max(right, s.to.x);
        EXPECT_NEAR(c.right, right, 0.01);
        EXPECT_EQ(c.argb, paths[0].argb);
    }
}

TEST(ShapesTest, AMorphFollowsItsRatioFromFrameToFrameAndBack) {
    movies::MovieBuilder movie;
    uint16_t morph = movie.MorphShape(movies::TriangleShape(0, 0, 100, 0, 0, 100, 0xFF0000FF),
                                      movies::TriangleShape(0, 0, 500, 0, 0, 500, 0xFF0000FF));
    movies::Placement place;
    place.character = morph;
    place.hasRatio = true;
    movie.Place(place).ShowFrame();
    // The same placement again with move set and no character, so it changes only the ratio of the
    // morph already placed.
    place.character = 0;
    place.move = true;
    place.ratio = 65535;
    movie.Place(place).ShowFrame();
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(movie.Bytes()));
    // Renders a fresh frame on each call and returns the right edge; at(0) throws when nothing was
    // drawn.
    auto width = [&] {
        RecordingSink sink;
        RenderFrame(fixture.get(), Matrix(), sink.sink);
        double right = 0;
        for (const PathSegment& s : sink.paths.at(0).segments) right = std::max(right, s.to.x);
        return right;
    };
    EXPECT_NEAR(100, width(), 0.01);
    GotoFrame(fixture.get(), 1);
    EXPECT_NEAR(500, width(), 0.01);
    // Going back restores the first frame's ratio, so the morph shrinks again.
    GotoFrame(fixture.get(), 0);
    EXPECT_NEAR(100, width(), 0.01);
}

}  // namespace
}  // namespace kelpo::player::testing
