// Buttons: hit testing on the hit-test shapes through the placed matrix,
// state changes from synthesized mouse events, and their actions.
#include <gtest/gtest.h>

#include "tests/unit/player/player_test_support.h"

namespace kelpo::player::testing {
namespace {

using Command = std::pair<std::string, std::string>;

// A button whose hit area is a triangle (0,0)-(1000,0)-(0,1000) in its own
// twips, placed at (2000, 2000) with the given release and press actions.
std::vector<uint8_t> ButtonMovie(bool second, const std::string& release,
                                 const std::string& press = "") {
    // Two records make up the button: a grey square that is drawn, and a triangle used only for
    // hit tests. The triangle is the half of the square where x + y is at most 1000 twips.
    movies::MovieBuilder movie;
    uint16_t face = movie.Shape(movies::RectangleShape(0, 0, 1000, 1000, 0x808080));
    uint16_t hit = movie.Shape(movies::TriangleShape(0, 0, 1000, 0, 0, 1000, 0x000000));
    std::vector<movies::ButtonLayer> records = {{0x07, face, 1, {}}, {0x08, hit, 2, {}}};
    uint16_t button;
    // The two-handler form can hold separate press and release actions. The plain form carries
    // only the release script, so `press` is ignored for it.
    if (second) {
        std::vector<movies::ButtonHandler> actions = {{0x08, release}};
        if (!press.empty()) actions.push_back({0x04, press});
        button = movie.Button2(records, actions);
    } else {
        button = movie.Button(records, release);
    }
    // The button sits inside a sprite named "panel" rather than on the root. This lets tests check
    // that button actions run on the holding clip. The root's "stop" keeps it from replaying frame
    // 1.
    movies::TimelineBuilder sprite;
    sprite.PlaceAt(1, button, movies::Translate(0, 0)).ShowFrame();
    uint16_t holder = movie.Sprite(sprite);
    movie.PlaceAt(1, holder, movies::Translate(2000, 2000), "panel").Actions("stop").ShowFrame();
    return movie.Bytes();
}

// MouseMove returns whether the pointer is over a button after the move. (100, 100) lies outside
// the placed button, and (2200, 2200) maps to local (200, 200), which is inside the triangle. Only
// the two-handler form traces on press, and both forms raise the command only on release. The
// command name arrives without its "FSCommand:" prefix.
TEST(ButtonsTest, PressAndReleaseRaiseTheButtonsCommands) {
    for (bool second : {false, true}) {
        SCOPED_TRACE(second ? "DefineButton2" : "DefineButton");
        PlayerFixture fixture;
        ASSERT_TRUE(fixture.Load(ButtonMovie(
            second, "push 'FSCommand:Kelpo_Run', 'Init'; getURL2 0", "push 'pressed'; trace")));
        EXPECT_FALSE(MouseMove(fixture.get(), 100, 100));
        EXPECT_TRUE(MouseMove(fixture.get(), 2200, 2200));
        MouseDown(fixture.get(), 2200, 2200);
        EXPECT_EQ(second ? std::vector<std::string>{"pressed"} : std::vector<std::string>{},
                  fixture.recorded().traces);
        EXPECT_TRUE(fixture.recorded().fsCommands.empty());
        MouseUp(fixture.get(), 2200, 2200);
        EXPECT_EQ((std::vector<Command>{{"Kelpo_Run", "Init"}}), fixture.recorded().fsCommands);
    }
}

// Each point is shifted by the (2000, 2000) placement before the triangle test. For example,
// (2900, 2050) becomes (900, 50), where 900 + 50 = 950 is at most 1000, so it is over the button.
// (2900, 2900) becomes (900, 900), which lies inside the face square but has a sum of 1800, so it
// is not over.
TEST(ButtonsTest, HitTestingUsesTheHitShapeUnderThePlacedMatrix) {
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(ButtonMovie(true, "push 'FSCommand:go', ''; getURL2 0")));
    const struct {
        double x, y;
        bool over;
    } cases[] = {
        {2100, 2100, true},  // inside the triangle
        {2900, 2050, true},
        {2900, 2900, false},  // inside the face square but outside the hit triangle
        {1900, 2100, false},  // left of the placed button
        {2100, 3100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(c.over, MouseMove(fixture.get(), c.x, c.y));
    }
}

TEST(ButtonsTest, RecordsAfterAFilterListStillCount) {
    // A face with a drop shadow (23 bytes), a two-colour gradient glow
    // (1 + 2 * 5 + 19 bytes) and a 2x1 convolution (2 + 8 + 8 + 5 bytes),
    // then the hit area.
    std::vector<uint8_t> filters = {3, 0};
    // The list starts with a filter count of 3, followed by the first filter's type byte. Resizing
    // then appends zero bytes for that filter's body.
    filters.resize(filters.size() + 23);
    // The glow's type byte and its colour count of 2 are inserted together, and resize adds the
    // rest of its body. If the reader skipped a different length, the hit record after the list
    // would be misread and no command would be raised.
    filters.insert(filters.end(), {4, 2});
    filters.resize(filters.size() + 2 * 5 + 19);
    // The convolution's type byte and its 2 by 1 size are inserted, and resize then pads its
    // remaining 8 + 8 + 5 bytes.
    filters.insert(filters.end(), {5, 2, 1});
    filters.resize(filters.size() + 8 + 8 + 5);
    movies::MovieBuilder movie;
    uint16_t face = movie.Shape(movies::RectangleShape(0, 0, 1000, 1000, 0x808080));
    uint16_t hit = movie.Shape(movies::RectangleShape(0, 0, 1000, 1000, 0x000000));
    std::vector<movies::ButtonLayer> records = {{0x07, face, 1, {}, filters}, {0x08, hit, 2, {}}};
    uint16_t button = movie.Button2(records, {{0x08, "push 'FSCommand:go', ''; getURL2 0"}});
    movie.PlaceAt(1, button, movies::Translate(2000, 2000)).ShowFrame();
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(movie.Bytes()));
    // (2500, 2500) maps to local (500, 500), which is inside the square hit record that follows
    // the filters.
    EXPECT_TRUE(MouseMove(fixture.get(), 2500, 2500));
    MouseDown(fixture.get(), 2500, 2500);
    MouseUp(fixture.get(), 2500, 2500);
    EXPECT_EQ((std::vector<Command>{{"go", ""}}), fixture.recorded().fsCommands);
}

// A press inside followed by a release outside raises nothing. A press outside followed by a
// release inside raises nothing either. Only the final press and release, both inside, raise a
// command, so exactly one is recorded.
TEST(ButtonsTest, ReleasingOutsideTheButtonRunsNothing) {
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(ButtonMovie(true, "push 'FSCommand:go', ''; getURL2 0")));
    MouseMove(fixture.get(), 2100, 2100);
    MouseDown(fixture.get(), 2100, 2100);
    EXPECT_FALSE(MouseMove(fixture.get(), 5000, 5000));
    MouseUp(fixture.get(), 5000, 5000);
    EXPECT_TRUE(fixture.recorded().fsCommands.empty());
    // A press that starts outside the button does not release on it either.
    MouseDown(fixture.get(), 5000, 5000);
    MouseUp(fixture.get(), 2100, 2100);
    EXPECT_TRUE(fixture.recorded().fsCommands.empty());
    MouseDown(fixture.get(), 2100, 2100);
    MouseUp(fixture.get(), 2100, 2100);
    EXPECT_EQ(1u, fixture.recorded().fsCommands.size());
}

// The script stores the property it reads from the empty target into "where". The expected value,
// "panel", can only be set if the actions ran in the holding sprite's scope.
TEST(ButtonsTest, ButtonActionsRunOnTheClipHoldingTheButton) {
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(ButtonMovie(true, "push 'where', '', 13; getProperty; setVariable")));
    MouseDown(fixture.get(), 2100, 2100);
    MouseUp(fixture.get(), 2100, 2100);
    EXPECT_EQ("panel", fixture.Var("/panel:where"));
}

TEST(ButtonsTest, OnlyTheShownStatesAreDrawn) {
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(ButtonMovie(true, "")));
    RecordingSink idle;
    RenderFrame(fixture.get(), Matrix(), idle.sink);
    ASSERT_EQ(1u, idle.paths.size());
    // Only the grey face is drawn. The black hit triangle never reaches the sink.
    EXPECT_EQ(0xFF808080u, idle.paths[0].argb);  // the face, not the hit area
}

// Load asks for one repaint. Moving outside the button and ticking over an unchanged frame add
// none. Entering the button changes its state and adds one. Moving within the button adds none.
// The press adds one more.
TEST(ButtonsTest, RepaintsAreAskedForOnlyWhenSomethingDrawnChanges) {
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(ButtonMovie(true, "")));
    int& repaints = fixture.recorded().invalidations;
    EXPECT_EQ(1, repaints);
    MouseMove(fixture.get(), 100, 100);
    AdvanceFrame(fixture.get());
    EXPECT_EQ(1, repaints);
    MouseMove(fixture.get(), 2100, 2100);
    EXPECT_EQ(2, repaints);
    MouseMove(fixture.get(), 2110, 2110);
    EXPECT_EQ(2, repaints);
    MouseDown(fixture.get(), 2110, 2110);
    EXPECT_EQ(3, repaints);
}

}  // namespace
}  // namespace kelpo::player::testing
