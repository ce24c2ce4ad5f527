// The script run's clock and the limits movies and hosts set (script_limits.h).
#include "player/core/script_limits.h"

#include <algorithm>

#include "player/core/movie_data.h"
#include "player/core/player_state.h"

namespace kelpo::player {

namespace {

using Clock = std::chrono::steady_clock;

double LimitSeconds(const ScriptLimits& limits) {
    return limits.hostSeconds > 0 ? limits.hostSeconds : limits.movieSeconds;
}

Clock::time_point DeadlineFrom(Clock::time_point start, double seconds) {
    return start +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

void StartScriptRun(Player& player) {
    ScriptLimits& limits = player.limits;
    limits.running = true;
    limits.started = Clock::now();
    limits.deadline = DeadlineFrom(limits.started, LimitSeconds(limits));
    limits.clockLookAt = limits.steps + kStepsBetweenClockLooks;
}

void EndScriptRun(Player& player) { player.limits.running = false; }

void ApplyMovieScriptLimits(Player& player, int level, const MovieDefinition& movie) {
    ScriptLimits& limits = player.limits;
    if (level == 0) {
        limits.disabled = false;
        limits.movieSeconds = kDefaultScriptSeconds;
        limits.callDepth = kDefaultCallDepth;
    }
    const MovieScriptLimits& asked = movie.scriptLimits;
    if (asked.present) {
        if (asked.callDepth > 0) limits.callDepth = std::min(asked.callDepth, kDeepestCallDepth);
        if (asked.seconds > 0) limits.movieSeconds = asked.seconds;
    }
    // The run that loads the movie (its first frame's actions) keeps to its limit.
    if (limits.running) limits.deadline = DeadlineFrom(limits.started, LimitSeconds(limits));
}

bool ScriptTimeLeft(Player& player) {
    ScriptLimits& limits = player.limits;
    if (limits.disabled) return false;
    limits.clockLookAt = limits.steps + kStepsBetweenClockLooks;
    // Scripts that run outside a host call (none should) time from here.
    if (!limits.running) StartScriptRun(player);
    Clock::time_point now = Clock::now();
    if (now < limits.deadline) return true;
    double ran = std::chrono::duration<double>(now - limits.started).count();
    bool stop = !player.host.scriptTimeout || player.host.scriptTimeout(player.host.user, ran);
    if (stop) {
        limits.disabled = true;
        return false;
    }
    // Waiting gives the run another period, from the answer on.
    limits.deadline = DeadlineFrom(Clock::now(), LimitSeconds(limits));
    return true;
}

void SetScriptTimeLimit(Player* player, double seconds) {
    // At most about eleven days, which the clock's arithmetic holds.
    if (player) player->limits.hostSeconds = seconds > 0 ? std::min(seconds, 1e6) : 0;
}

double ScriptTimeLimit(const Player* player) {
    return player ? LimitSeconds(player->limits) : kDefaultScriptSeconds;
}

}  // namespace kelpo::player
