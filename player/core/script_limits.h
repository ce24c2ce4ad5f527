// How long scripts may run and how deep they may call, as the original
// player limited them: a movie's ScriptLimits tag sets both, else 15
// seconds and 256 calls. A run is one outside call (a frame tick, an input
// event, a host call) with every script it starts. Past its time the host
// is asked whether to stop; a stopped run ends, and the movie's actions
// run no more, as when the original's person chose to abort the script.
#pragma once

#include <chrono>
#include <cstddef>

namespace kelpo::player {

struct Player;
struct MovieDefinition;

constexpr double kDefaultScriptSeconds = 15;
constexpr int kDefaultCallDepth = 256;
// A movie may ask for deeper calls than the default, up to this: each
// level costs native stack, and the control runs on its host's thread.
constexpr int kDeepestCallDepth = 1024;
// Steps run between looks at the clock, so that timing costs nearly nothing.
constexpr size_t kStepsBetweenClockLooks = 2048;

struct ScriptLimits {
    // The movie's (its ScriptLimits tag), else the defaults.
    double movieSeconds = kDefaultScriptSeconds;
    int callDepth = kDefaultCallDepth;
    double hostSeconds = 0;  // not 0: the host's limit, in place of the movie's
    // A run stopped for its time: no action of the movie runs any more.
    bool disabled = false;

    // The run in progress: the steps it took (with the cost of large
    // operations), when it next looks at the clock, and its deadline.
    size_t steps = 0;
    size_t clockLookAt = kStepsBetweenClockLooks;
    bool running = false;
    std::chrono::steady_clock::time_point started, deadline;
};

// The outermost outside call starts and ends a run.
void StartScriptRun(Player& player);
void EndScriptRun(Player& player);
// A movie loaded into a level: level 0 starts afresh (actions enabled, the
// defaults); any movie's ScriptLimits tag then sets the limits for all.
void ApplyMovieScriptLimits(Player& player, int level, const MovieDefinition& movie);

// Looks at the clock: false when the run has passed its time and the host
// (or, without one, the player) stops it.
bool ScriptTimeLeft(Player& player);

}  // namespace kelpo::player
