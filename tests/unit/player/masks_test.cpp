// Masks: a placement with a clip depth is not drawn; its fills become a clip
// around the depths above it up to the clip depth, nested masks nest their
// clips, and removing the mask (RemoveObject2) ends the clipping.
#include <gtest/gtest.h>

#include "tests/unit/player/player_test_support.h"

namespace kelpo::player::testing {
namespace {

using Events = std::vector<std::string>;

Placement Mask(int depth, uint16_t character, uint16_t clipDepth) {
    Placement place;
    place.depth = depth;
    place.character = character;
    place.clipDepth = clipDepth;
    return place;
}

RecordingSink Draw(const std::vector<uint8_t>& bytes, int frame = 0) {
    PlayerFixture fixture;
    EXPECT_TRUE(fixture.Load(bytes));
    GotoFrame(fixture.get(), frame);
    RecordingSink sink;
    RenderFrame(fixture.get(), Matrix{0.05, 0, 0, 0.05, 0, 0}, sink.sink);
    return sink;
}

TEST(MasksTest, AMaskClipsTheDepthsUpToItsClipDepth) {
    MovieBuilder movie;
    uint16_t mask = movie.Shape(RectangleShape(0, 0, 200, 100, 0x000000));
    uint16_t red = movie.Shape(RectangleShape(0, 0, 400, 400, 0xFF0000));
    uint16_t green = movie.Shape(RectangleShape(0, 0, 400, 400, 0x00FF00));
    uint16_t blue = movie.Shape(RectangleShape(0, 0, 400, 400, 0x0000FF));
    movie.Place(Mask(1, mask, 3)).Place(2, red).Place(3, green).Place(4, blue).ShowFrame();
    movie.Remove(1).ShowFrame();
    RecordingSink masked = Draw(movie.Bytes());
    EXPECT_EQ((Events{"push 1", "fill FFFF0000", "fill FF00FF00", "pop", "fill FF0000FF"}),
              masked.events);
    ASSERT_EQ(1u, masked.clipPaths.size());
    double right = 0, bottom = 0;
    for (const PathSegment& s : masked.clipPaths[0]) {
        right = std::max(right, s.to.x);
        bottom = std::max(bottom, s.to.y);
    }
    EXPECT_DOUBLE_EQ(10, right);  // 200 twips at 1/20
    EXPECT_DOUBLE_EQ(5, bottom);
    RecordingSink unmasked = Draw(movie.Bytes(), 1);
    EXPECT_EQ((Events{"fill FFFF0000", "fill FF00FF00", "fill FF0000FF"}), unmasked.events);
}

TEST(MasksTest, MasksNestAndSpritesMaskWithAllTheirShapes) {
    MovieBuilder movie;
    uint16_t a = movie.Shape(RectangleShape(0, 0, 100, 100, 0x000000));
    uint16_t b = movie.Shape(RectangleShape(200, 0, 300, 100, 0x000000));
    TimelineBuilder both;
    both.Place(1, a).Place(2, b).ShowFrame();
    uint16_t sprite = movie.Sprite(both);
    uint16_t red = movie.Shape(RectangleShape(0, 0, 400, 400, 0xFF0000));
    uint16_t green = movie.Shape(RectangleShape(0, 0, 400, 400, 0x00FF00));
    // The outer mask covers 2 to 5, the inner 3 to 4; a mask whose clip
    // depth lies below itself masks nothing and is not drawn.
    movie.Place(Mask(1, sprite, 5)).Place(2, red).Place(Mask(3, a, 4)).Place(4, green);
    movie.Place(Mask(6, a, 6)).Place(7, red).ShowFrame();
    RecordingSink sink = Draw(movie.Bytes());
    EXPECT_EQ((Events{"push 2", "fill FFFF0000", "push 1", "fill FF00FF00", "pop", "pop",
                      "fill FFFF0000"}),
              sink.events);
}

TEST(MasksTest, PlacementsCarryColourTransformsWithAlpha) {
    MovieBuilder movie;
    uint16_t box = movie.Shape(RectangleShape(0, 0, 100, 100, 0x204060));
    Placement place;
    place.character = box;
    place.hasColor = true;
    place.colorMult[0] = 512;  // red doubled
    place.colorMult[3] = 64;   // alpha a quarter
    place.colorAdd[2] = -0x40;
    movie.Place(place).ShowFrame();
    EXPECT_EQ((Events{"fill 40404020"}), Draw(movie.Bytes()).events);
}

}  // namespace
}  // namespace kelpo::player::testing
