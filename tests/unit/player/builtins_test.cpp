// Built-ins movies commonly use: array sorting and splicing,
// String.fromCharCode, isFinite, inverse trigonometry, Key and Mouse fed by
// the host's key input, and Date in local time. Each case runs a frame's
// actions and compares what they trace.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/unit/player/player_test_support.h"

namespace kelpo::player::testing {
namespace {

struct ScriptCase {
    const char* name;
    std::string actions;
    std::vector<std::string> traces;
};

void RunCases(const std::vector<ScriptCase>& cases) {
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.traces, RunTraces(c.actions));
    }
}

// Register 1 holds an array of the elements given last first ("2, 1, 3" is [3, 1, 2]).
std::string ArrayInRegister(const std::string& reversed, int count) {
    return "push " + reversed + ", " + std::to_string(count) +
           "; initArray; storeRegister 1; pop; ";
}

// A compare function `name` returning b - a (a descending order).
const char kDescending[] =
    "defineFunction 'byDescending', end, 'a', 'b'; push 'b'; getVariable; push 'a'; "
    "getVariable; subtract; return; end: ";

TEST(BuiltinsTest, ArraySortAndSplice) {
    RunCases({
        {"default order compares as text",
         ArrayInRegister("2, 10, 1, 'b', 'a'", 5) +
             "push 0, r:1, 'sort'; callMethod; trace; push r:1; trace",
         {"1,10,2,a,b", "1,10,2,a,b"}},
        {"numeric and descending options",
         ArrayInRegister("2, 10, 1", 3) +
             "push 'Array'; getVariable; push 'NUMERIC'; getMember; trace; "
             "push 18, 1, r:1, 'sort'; callMethod; trace",
         {"16", "10,2,1"}},
        {"case-insensitive option",
         ArrayInRegister("'a', 'B', 'c'", 3) + "push 1, 1, r:1, 'sort'; callMethod; trace",
         {"a,B,c"}},
        {"compare function",
         std::string(kDescending) + ArrayInRegister("5, 3, 9, 1", 4) +
             "push 'byDescending'; getVariable; push 1, r:1, 'sort'; callMethod; trace",
         {"9,5,3,1"}},
        {"sorted indexes leave the array alone",
         ArrayInRegister("'a', 'c', 'b'", 3) +
             "push 8, 1, r:1, 'sort'; callMethod; trace; push r:1; trace",
         {"2,0,1", "b,c,a"}},
        {"splice removes and inserts",
         ArrayInRegister("5, 4, 3, 2, 1", 5) +
             "push 'y', 'x', 2, 1, 4, r:1, 'splice'; callMethod; trace; push r:1; trace",
         {"2,3", "1,x,y,4,5"}},
        {"splice from the end to the end",
         ArrayInRegister("3, 2, 1", 3) + "push -2, 1, r:1, 'splice'; callMethod; trace; "
                                         "push r:1; trace",
         {"2,3", "1"}},
    });
}

TEST(BuiltinsTest, SortWithAnEndlessCompareFunctionEnds) {
    // The compare function loops forever: the step budget ends the sort.
    std::vector<std::string> traces = RunTraces(
        "defineFunction 'spin', end; loop: jump loop; end: " + ArrayInRegister("1, 2, 3", 3) +
        "push 'spin'; getVariable; push 1, r:1, 'sort'; callMethod; trace");
    EXPECT_TRUE(traces.empty());
}

TEST(BuiltinsTest, TextNumbersAndMath) {
    RunCases({
        {"fromCharCode",
         "push 98, 65, 2, 'String'; getVariable; push 'fromCharCode'; "
         "callMethod; trace",
         {"Ab"}},
        {"fromCharCode beyond ASCII",
         "push 233, 1, 'String'; getVariable; "
         "push 'fromCharCode'; callMethod; trace",
         {"\xC3\xA9"}},
        {"isFinite",
         "push 1, 1, 'isFinite'; callFunction; trace; push 1, 0; divide; push 1, 'isFinite'; "
         "callFunction; trace; push 'x', 1, 'isFinite'; callFunction; trace",
         {"true", "false", "false"}},
        {"asin acos atan",
         "push 1, 1, 'Math'; getVariable; push 'asin'; callMethod; push 2; multiply; trace; "
         "push 1, 1, 'Math'; getVariable; push 'acos'; callMethod; trace; "
         "push 1, 1, 'Math'; getVariable; push 'atan'; callMethod; push 4; multiply; trace",
         {"3.14159265358979", "0", "3.14159265358979"}},
        {"atan2",
         "push 0, 1, 2, 'Math'; getVariable; push 'atan2'; callMethod; push 2; "
         "multiply; trace",
         {"3.14159265358979"}},
    });
}

TEST(BuiltinsTest, KeyConstantsAndMouse) {
    RunCases({
        {"constants",
         "push 'Key'; getVariable; push 'LEFT'; getMember; trace; "
         "push 'Key'; getVariable; push 'RIGHT'; getMember; trace; "
         "push 'Key'; getVariable; push 'UP'; getMember; trace; "
         "push 'Key'; getVariable; push 'DOWN'; getMember; trace; "
         "push 'Key'; getVariable; push 'SPACE'; getMember; trace; "
         "push 'Key'; getVariable; push 'ENTER'; getMember; trace",
         {"37", "39", "38", "40", "32", "13"}},
        {"hide and show tell whether the pointer was shown",
         "push 0, 'Mouse'; getVariable; push 'hide'; callMethod; trace; "
         "push 0, 'Mouse'; getVariable; push 'hide'; callMethod; trace; "
         "push 0, 'Mouse'; getVariable; push 'show'; callMethod; trace",
         {"1", "0", "0"}},
    });
}

TEST(BuiltinsTest, KeyIsDownFollowsPressesAndReleases) {
    // The frame traces whether Left and Space are down and the last key code;
    // the host calls it after each key.
    MovieBuilder movie;
    movie
        .Actions(
            "push 37, 1, 'Key'; getVariable; push 'isDown'; callMethod; trace; "
            "push 32, 1, 'Key'; getVariable; push 'isDown'; callMethod; trace; "
            "push 0, 'Key'; getVariable; push 'getCode'; callMethod; trace")
        .ShowFrame();
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(movie.Bytes()));
    const struct {
        const char* step;
        int press, release;
        std::vector<std::string> traces;
    } steps[] = {
        {"left down", 37, 0, {"true", "false", "37"}},
        {"space down too", 32, 0, {"true", "true", "32"}},
        {"left up", 0, 37, {"false", "true", "32"}},
        {"space up", 0, 32, {"false", "false", "32"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        if (s.press) PressKey(fixture.get(), s.press);
        if (s.release) ReleaseKey(fixture.get(), s.release);
        fixture.recorded().traces.clear();
        ASSERT_TRUE(TCallFrame(fixture.get(), "/", 0));
        EXPECT_EQ(s.traces, fixture.recorded().traces);
    }
}

TEST(BuiltinsTest, DateReadsLocalFieldsBack) {
    RunCases({
        {"fields of a local time",
         "push 45, 30, 10, 15, 0, 2024, 6, 'Date'; newObject; storeRegister 1; pop; "
         "push 0, r:1, 'getFullYear'; callMethod; trace; "
         "push 0, r:1, 'getMonth'; callMethod; trace; "
         "push 0, r:1, 'getDate'; callMethod; trace; "
         "push 0, r:1, 'getHours'; callMethod; trace; "
         "push 0, r:1, 'getMinutes'; callMethod; trace; "
         "push 0, r:1, 'getSeconds'; callMethod; trace",
         {"2024", "0", "15", "10", "30", "45"}},
        {"a time in milliseconds",
         "push 86400123, 1, 'Date'; newObject; storeRegister 1; pop; "
         "push 0, r:1, 'getTime'; callMethod; trace; "
         "push 0, r:1, 'getMilliseconds'; callMethod; trace",
         {"86400123", "123"}},
        {"out of range is not a date",
         "push 1e20, 1, 'Date'; newObject; storeRegister 1; pop; "
         "push 0, r:1, 'getFullYear'; callMethod; trace",
         {"NaN"}},
    });
}

TEST(BuiltinsTest, NewDateIsNow) {
    double before = std::chrono::duration<double, std::milli>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    std::vector<std::string> traces = RunTraces(
        "push 0, 'Date'; newObject; storeRegister 1; pop; "
        "push 0, r:1, 'getTime'; callMethod; trace");
    ASSERT_EQ(1u, traces.size());
    double now = std::stod(traces[0]);
    EXPECT_GE(now, before - 1000);
    EXPECT_LE(now, before + 60000);
}

}  // namespace
}  // namespace kelpo::player::testing
