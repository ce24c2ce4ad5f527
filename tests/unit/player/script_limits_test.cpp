// Script limits: a run past its time asks the host, which may let it wait
// or stop it (and with it the movie's actions); long loops that end in time
// are not cut short; a movie's ScriptLimits tag sets the call depth.
#include <gtest/gtest.h>

#include "tests/unit/player/player_test_support.h"

namespace kelpo::player::testing {
namespace {

// A host that answers "wait" a number of times, then "stop".
struct AskingHost {
    int waits = 0;
    int asked = 0;
    std::vector<std::string> traces;
};

Player* NewAskingPlayer(AskingHost& asking) {
    PlayerHost host;
    host.user = &asking;
    host.trace = [](void* user, const std::string& text) {
        static_cast<AskingHost*>(user)->traces.push_back(text);
    };
    host.scriptTimeout = [](void* user, double seconds) {
        auto* self = static_cast<AskingHost*>(user);
        EXPECT_GE(seconds, kShortScriptSeconds);
        return ++self->asked > self->waits;
    };
    Player* player = NewPlayer(host);
    SetScriptTimeLimit(player, kShortScriptSeconds);
    return player;
}

std::vector<uint8_t> EndlessFirstFrame() {
    movies::MovieBuilder movie;
    movie.Actions("push 'started'; trace; top: jump top").ShowFrame();
    movie.Actions("push 'second frame'; trace").ShowFrame();
    return movie.Bytes();
}

TEST(ScriptLimitsTest, ARunPastItsTimeAsksTheHostUntilItStops) {
    AskingHost asking;
    asking.waits = 2;
    Player* player = NewAskingPlayer(asking);
    std::vector<uint8_t> bytes = EndlessFirstFrame();
    ASSERT_TRUE(LoadMovieBytes(player, 0, bytes.data(), bytes.size()));
    EXPECT_EQ(3, asking.asked);
    // Stopped, the movie's actions run no more; the timeline goes on.
    AdvanceFrame(player);
    EXPECT_EQ(1, CurrentFrame(player));
    EXPECT_EQ((std::vector<std::string>{"started"}), asking.traces);
    // A new movie runs its actions again.
    std::vector<uint8_t> next = ScriptMovie("push 'next movie'; trace");
    ASSERT_TRUE(LoadMovieBytes(player, 0, next.data(), next.size()));
    EXPECT_EQ((std::vector<std::string>{"started", "next movie"}), asking.traces);
    FreePlayer(player);
}

TEST(ScriptLimitsTest, LongLoopsThatEndInTimeFinish) {
    // More than a million steps: no fixed budget cuts it short.
    EXPECT_EQ((std::vector<std::string>{"100000"}),
              RunTraces("push 'i', 0; setVariable; top: push 'i'; getVariable; push 100000; "
                        "less2; not; if done; push 'i', 'i'; getVariable; increment; "
                        "setVariable; jump top; done: push 'i'; getVariable; trace"));
}

// The deepest a recursive function gets before the call depth stops it.
std::string DeepestCall(const std::vector<uint8_t>& scriptLimitsTag) {
    movies::MovieBuilder movie;
    if (!scriptLimitsTag.empty()) movie.RawTag(65, scriptLimitsTag);
    movie
        .Actions(
            "defineFunction 'f', end, 'n'; push 'deepest', 'n'; getVariable; setVariable; "
            "push 'n'; getVariable; increment; push 1, 'f'; callFunction; pop; end: "
            "push 1, 1, 'f'; callFunction")
        .Actions("push 'deepest'; getVariable; trace")
        .ShowFrame();
    PlayerFixture fixture;
    fixture.Load(movie.Bytes());
    return fixture.recorded().traces.empty() ? "<none>" : fixture.recorded().traces.at(0);
}

TEST(ScriptLimitsTest, TheMoviesScriptLimitsSetTheCallDepth) {
    EXPECT_EQ("256", DeepestCall({}));
    EXPECT_EQ("10", DeepestCall({10, 0, 5, 0}));
    EXPECT_EQ("256", DeepestCall({0, 0, 5, 0}));  // zero keeps the default
}

}  // namespace
}  // namespace kelpo::player::testing
