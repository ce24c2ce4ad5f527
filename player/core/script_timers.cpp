// setInterval, setTimeout, clearInterval and clearTimeout, and the frame
// tick's call of the timers due. Timers run on the player's timer clock,
// which moves by one frame's time per tick: a timer fires between frames,
// once per tick at most, in the order the timers fall due (then by id).
#include <algorithm>
#include <cmath>

#include "player/core/builtins.h"

namespace kelpo::player {

namespace {

// At most this many timers wait at once; more are refused.
constexpr size_t kMaxTimers = 1000;

bool IsFunction(const Value& v) {
    return v.type == ValueType::Object && (v.object->native || v.object->function);
}

// setInterval(function, ms, args...) or setInterval(object, "method", ms,
// args...); undefined when the arguments fit neither form or the time is
// missing.
Value AddTimer(Interpreter& in, std::vector<Value>& args, bool repeat) {
    Player& player = in.player;
    ScriptTimer timer;
    size_t next = 0;
    if (IsFunction(Arg(args, 0))) {
        timer.function = args[next++];
    } else if (args.size() > 1 &&
               (args[0].type == ValueType::Object || args[0].type == ValueType::Clip)) {
        timer.object = args[next++];
        timer.method = TextArg(in, args, next++);
    } else {
        return Undefined();
    }
    if (!Given(args, next) || player.timers.size() >= kMaxTimers) return Undefined();
    double interval = NumberArg(in, args, next++);
    timer.interval = std::isfinite(interval) && interval > 0 ? interval : 0;
    timer.args.assign(args.begin() + static_cast<long>(next), args.end());
    timer.repeat = repeat;
    timer.due = player.timerClock + timer.interval;
    timer.id = player.nextTimerId++;
    player.timers.push_back(std::move(timer));
    return Number(player.timers.back().id);
}

Value SetInterval(Interpreter& in, const Value&, std::vector<Value>& args) {
    return AddTimer(in, args, true);
}

Value SetTimeout(Interpreter& in, const Value&, std::vector<Value>& args) {
    return AddTimer(in, args, false);
}

Value ClearTimer(Interpreter& in, const Value&, std::vector<Value>& args) {
    double id = NumberArg(in, args, 0);
    auto& timers = in.player.timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const ScriptTimer& t) { return t.id == id; }),
                 timers.end());
    return Undefined();
}

double FrameTime(Player& player) {
    Instance* root = RootOf(player, 0);
    double rate = root && root->movie ? root->movie->info.frameRate : 0;
    return rate > 0 ? 1000 / rate : 1000.0 / 12;
}

void CallTimer(Player& player, const ScriptTimer& timer) {
    Interpreter in{player};
    std::vector<Value> args = timer.args;
    if (timer.object.type != ValueType::Undefined) {
        Value method = GetMemberValue(in, timer.object, timer.method);
        CallFunctionValue(in, method, timer.object, args);
    } else {
        CallFunctionValue(in, timer.function, Undefined(), args);
    }
}

}  // namespace

void RunScriptTimers(Player& player) {
    player.timerClock += FrameTime(player);
    // The timers due now, in order; each is looked up again before it runs,
    // since an earlier one may have cleared it.
    std::vector<std::pair<double, int>> due;
    for (const ScriptTimer& timer : player.timers)
        if (timer.due <= player.timerClock) due.push_back({timer.due, timer.id});
    std::sort(due.begin(), due.end());
    for (const auto& [when, id] : due) {
        auto found = std::find_if(player.timers.begin(), player.timers.end(),
                                  [id = id](const ScriptTimer& t) { return t.id == id; });
        if (found == player.timers.end()) continue;
        ScriptTimer timer = *found;
        if (timer.repeat) {
            // Missed periods are skipped, not made up.
            found->due = std::max(found->due + timer.interval, player.timerClock);
            if (timer.interval <= 0) found->due = player.timerClock + FrameTime(player);
        } else {
            player.timers.erase(found);
        }
        CallTimer(player, timer);
    }
}

void InstallTimers(Player& player, Object* global) {
    Method(player, global, "setInterval", SetInterval);
    Method(player, global, "clearInterval", ClearTimer);
    Method(player, global, "setTimeout", SetTimeout);
    Method(player, global, "clearTimeout", ClearTimer);
}

}  // namespace kelpo::player
