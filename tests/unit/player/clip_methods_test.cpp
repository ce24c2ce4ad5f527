// Movie clip methods about geometry and depths: hitTest by bounds against
// points and clips, getBounds in the clip's and another space,
// localToGlobal, swapDepths and getDepth, and attachMovie of exported
// sprites. Each case runs after two sprites are placed: "a" at (100, 100)
// and "b" at (250, 100) pixels, each 100 by 50 pixels.
#include <gtest/gtest.h>

#include "tests/unit/player/player_test_support.h"

namespace kelpo::player::testing {
namespace {

std::vector<std::string> RunOnClips(const std::string& actions) {
    MovieBuilder movie;
    uint16_t box = movie.Shape(RectangleShape(0, 0, 2000, 1000, 0x808080));
    TimelineBuilder sprite;
    sprite.Place(1, box).ShowFrame();
    uint16_t clip = movie.Sprite(sprite);
    TimelineBuilder small;
    small.Place(1, movie.Shape(RectangleShape(0, 0, 200, 200, 0xFF0000))).ShowFrame();
    movie.Export(movie.Sprite(small), "ball");
    movie.PlaceAt(1, clip, Translate(2000, 2000), "a")
        .PlaceAt(2, clip, Translate(5000, 2000), "b")
        .Actions(actions)
        .ShowFrame();
    PlayerFixture fixture;
    fixture.Load(movie.Bytes());
    return fixture.recorded().traces;
}

// Calls `method` of the clip `clip` with the arguments (pushed last first) and traces it.
std::string TraceCall(const std::string& clip, const std::string& method,
                      const std::string& reversedArgs, int count) {
    return "push " + (reversedArgs.empty() ? "" : reversedArgs + ", ") + std::to_string(count) +
           ", '" + clip + "'; getVariable; push '" + method + "'; callMethod; trace; ";
}

// Traces the four members of the bounds object in register 1.
const char kTraceBounds[] =
    "push r:1, 'xMin'; getMember; trace; push r:1, 'xMax'; getMember; trace; "
    "push r:1, 'yMin'; getMember; trace; push r:1, 'yMax'; getMember; trace";

TEST(ClipMethodsTest, GeometryAndDepths) {
    const struct {
        const char* name;
        std::string actions;
        std::vector<std::string> traces;
    } cases[] = {
        {"hitTest of points by bounds",
         TraceCall("a", "hitTest", "120, 150", 2) + TraceCall("a", "hitTest", "120, 99", 2) +
             TraceCall("a", "hitTest", "151, 150", 2) + TraceCall("b", "hitTest", "100, 350", 2),
         {"true", "false", "false", "true"}},
        {"hitTest of clips",
         TraceCall("a", "hitTest", "'b'", 1) + "push 'b._x', 150; setVariable; " +
             TraceCall("a", "hitTest", "'b'", 1) + TraceCall("b", "hitTest", "'/a'", 1),
         {"false", "true", "true"}},
        {"getBounds in the root's space",
         "push '_root', 1, 'a'; getVariable; push 'getBounds'; callMethod; storeRegister 1; "
         "pop; " +
             std::string(kTraceBounds),
         {"100", "200", "100", "150"}},
        {"getBounds in its own space",
         "push 0, 'b'; getVariable; push 'getBounds'; callMethod; storeRegister 1; pop; " +
             std::string(kTraceBounds),
         {"0", "100", "0", "50"}},
        {"localToGlobal",
         "push 'x', 10, 'y', 5, 2; initObject; storeRegister 1; push 1, 'a'; getVariable; "
         "push 'localToGlobal'; callMethod; pop; push r:1, 'x'; getMember; trace; "
         "push r:1, 'y'; getMember; trace",
         {"110", "105"}},
        {"swapDepths with a sibling and with a depth",
         TraceCall("a", "swapDepths", "'b'", 1) + TraceCall("a", "getDepth", "", 0) +
             TraceCall("b", "getDepth", "", 0) + TraceCall("b", "swapDepths", "10", 1) +
             TraceCall("b", "getDepth", "", 0) + "push 'b._x'; getVariable; trace",
         // Scripts see the timeline's depths 1 and 2 less 16384.
         {"undefined", "-16382", "-16383", "undefined", "10", "250"}},
        {"attachMovie of an export",
         "push 'speed', 5, 1; initObject; push 20, 'ball1', 'ball', 4, '_root'; getVariable; "
         "push 'attachMovie'; callMethod; trace; push 'ball1._name'; getVariable; trace; "
         "push 'ball1.speed'; getVariable; trace; push 'ball1._width'; getVariable; trace; " +
             TraceCall("ball1", "getDepth", "", 0),
         {"_level0.ball1", "ball1", "5", "10", "20"}},
        {"attachMovie of a missing export",
         "push 20, 'x', 'nothing', 3, '_root'; getVariable; push 'attachMovie'; callMethod; "
         "typeOf; trace",
         {"undefined"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.traces, RunOnClips(c.actions));
    }
}

}  // namespace
}  // namespace kelpo::player::testing
