// Button records beyond plain shapes: DefineButtonCxform's colour transform
// on a DefineButton's records, records that show a sprite (its timeline
// plays while its state is shown) and records that show a morph shape.
#include <gtest/gtest.h>

#include "tests/unit/player/player_test_support.h"

namespace kelpo::player::testing {
namespace {

// Renders the player's current frame with an identity matrix into a recording sink and returns the
// ARGB of each filled path in draw order. Paths without a fill are skipped, so the result lists
// only the colours that were painted.
std::vector<uint32_t> Fills(Player* player) {
    RecordingSink sink;
    RenderFrame(player, Matrix(), sink.sink);
    std::vector<uint32_t> fills;
    for (const DrawnPath& path : sink.paths)
        if (path.fill) fills.push_back(path.argb);
    return fills;
}

// Every case tints a grey 0x80 face with a multiplier on a 256 scale plus an addend, clamped to 0
// to 255. For example, half red gives 0x80 * 128 / 256 = 0x40, so the result is 0xFF408080. Added
// blue gives 0x80 + 200 = 328, which clamps to 0xFF. Green removed gives 0x80 * 0 - 10, which
// clamps to 0, and blue becomes 0x80 + 16 = 0x90.
TEST(ButtonRecordsTest, ButtonCxformTintsEveryRecord) {
    const struct {
        const char* name;
        int16_t mult[3], add[3];
        uint32_t expected;
    } cases[] = {
        {"identity", {256, 256, 256}, {0, 0, 0}, 0xFF808080},
        {"half red", {128, 256, 256}, {0, 0, 0}, 0xFF408080},
        {"added blue, clamped", {256, 256, 256}, {0, 0, 200}, 0xFF8080FF},
        {"green removed", {256, 0, 256}, {0, -10, 16}, 0xFF800090},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MovieBuilder movie;
        uint16_t face = movie.Shape(RectangleShape(0, 0, 1000, 1000, 0x808080));
        // Both records show the same face and differ only in depth. The transform must reach each
        // of them, which is why the expected vector holds the tinted colour twice.
        uint16_t button = movie.Button({{0x0F, face, 1, {}, {}}, {0x0F, face, 2, {}, {}}}, "");
        movie.ButtonCxform(button, c.mult, c.add);
        movie.Place(1, button).ShowFrame();
        PlayerFixture fixture;
        ASSERT_TRUE(fixture.Load(movie.Bytes()));
        EXPECT_EQ((std::vector<uint32_t>{c.expected, c.expected}), Fills(fixture.get()));
    }
}

// The sprite's first frame runs as soon as the button is placed during load, so "red" is already
// traced before any tick.
TEST(ButtonRecordsTest, SpriteRecordsPlayWhileTheirStateIsShown) {
    // Up: a sprite showing red, then green; over: a blue square. The hit
    // area is the square at (0, 0)-(1000, 1000).
    MovieBuilder movie;
    uint16_t red = movie.Shape(RectangleShape(0, 0, 1000, 1000, 0xFF0000));
    uint16_t green = movie.Shape(RectangleShape(0, 0, 1000, 1000, 0x00FF00));
    uint16_t blue = movie.Shape(RectangleShape(0, 0, 1000, 1000, 0x0000FF));
    TimelineBuilder sprite;
    sprite.Place(1, red).Actions("push 'red'; trace").ShowFrame();
    // The sprite's second frame swaps the red square at depth 1 for the green one. Without a stop,
    // the sprite loops back to frame 1 on the next tick.
    sprite.Remove(1).Place(1, green).ShowFrame();
    uint16_t blinking = movie.Sprite(sprite);
    uint16_t button = movie.Button2(
        {{0x01, blinking, 1, {}, {}}, {0x02, blue, 2, {}, {}}, {0x08, blue, 3, {}, {}}}, {});
    movie.Place(1, button).ShowFrame();
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(movie.Bytes()));
    EXPECT_EQ((std::vector<std::string>{"red"}), fixture.recorded().traces);

    // The steps run in order on one fixture. Each expected fill depends on the ticks and mouse
    // moves of the steps before it.
    const struct {
        const char* step;
        void (*act)(Player*);
        std::vector<uint32_t> fills;
    } steps[] = {
        {"placed: the sprite's first frame", [](Player*) {}, {0xFFFF0000}},
        {"a tick: its second frame", [](Player* p) { AdvanceFrame(p); }, {0xFF00FF00}},
        {"another tick: the first again", [](Player* p) { AdvanceFrame(p); }, {0xFFFF0000}},
        {"a tick more", [](Player* p) { AdvanceFrame(p); }, {0xFF00FF00}},
        {"over: the over state only", [](Player* p) { MouseMove(p, 500, 500); }, {0xFF0000FF}},
        {"out: the sprite starts again", [](Player* p) { MouseMove(p, 5000, 5000); }, {0xFFFF0000}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act(fixture.get());
        EXPECT_EQ(s.fills, Fills(fixture.get()));
    }
    // There are three "red" traces: one at load, one when the second tick wraps the sprite back to
    // frame 1, and one when moving out restarts the sprite at frame 1. The over state never runs
    // the sprite's actions.
    EXPECT_EQ((std::vector<std::string>{"red", "red", "red"}), fixture.recorded().traces);
}

// The start rectangle is 400 by 200 and is placed at (1000, 2000), so its far corner is (1400,
// 2200). If the end shape were drawn instead, the corner would be (1800, 2800) and the colour
// would be white.
TEST(ButtonRecordsTest, MorphRecordsDrawTheirStartShape) {
    MovieBuilder movie;
    uint16_t morph = movie.MorphShape(RectangleShape(0, 0, 400, 200, 0xFF336699),
                                      RectangleShape(0, 0, 800, 800, 0xFFFFFFFF));
    TestMatrix at = Translate(1000, 2000);
    uint16_t button = movie.Button({{0x0F, morph, 1, at, {}}}, "");
    movie.Place(1, button).ShowFrame();
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(movie.Bytes()));
    RecordingSink sink;
    RenderFrame(fixture.get(), Matrix(), sink.sink);
    ASSERT_EQ(1u, sink.paths.size());
    EXPECT_EQ(0xFF336699u, sink.paths[0].argb);
    // The largest segment end point on each axis gives the drawn rectangle's far corner.
    double xMax = 0, yMax = 0;
    for (const PathSegment& s : sink.paths[0].segments) {
        xMax = std::max(xMax, s.to.x);
        yMax = std::max(yMax, s.to.y);
    }
    EXPECT_EQ(1400, xMax);
    EXPECT_EQ(2200, yMax);
}

}  // namespace
}  // namespace kelpo::player::testing
