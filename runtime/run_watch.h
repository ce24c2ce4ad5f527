// Watching the script runs a host starts, and stopping a runaway one.
//
// A host installs one process-wide watcher. The entry points that start
// runs from outside the engine (RunImage, CallFunction, CallValue,
// CallMethod) tell it when a run the host started begins and ends; runs a
// script starts itself (eval, a native calling back) are part of the run
// that is already going. Another thread may ask a run for a poll (the
// watcher's `poll` is then called on the engine's thread) or for a stop:
// both are seen at the run's next backward jump or call, so any loop of
// script code notices them.
#pragma once

#include <cstdint>

#include "runtime/value.h"

namespace kelpo {

// Debug hook: called by the interpreter with (code, argument); a non-zero
// answer stops the run with "hook break %d".
using DebugHook = int (*)(int code, void* argument);

// Bits of ScriptContext::attention.
constexpr uint32_t kAttentionBudget = 1;  // the run charges an instruction budget
constexpr uint32_t kAttentionPoll = 2;    // the watcher asked for a poll
constexpr uint32_t kAttentionStop = 4;    // the run is to stop

// What a stopped run leaves in errorText, after "Runtime error: ".
extern const char kScriptStoppedMessage[];

struct RunWatcher {
    void* user;
    // A run the host started begins. The calls nest when a run the host
    // started runs on another context while one is going (a second engine's
    // callback, for instance).
    void (*began)(void* user, ScriptContext* context);
    // It ended; `completed` is false after a runtime error or an uncaught
    // throw, whose text is in errorText and whose place is savedCode.
    void (*ended)(void* user, ScriptContext* context, bool completed);
    // On the engine's thread, at the first backward jump or call after
    // RequestPoll. It must not run script code.
    void (*poll)(void* user, ScriptContext* context);
};

// Installs the watcher (null removes it); the record must outlive it.
void SetRunWatcher(const RunWatcher* watcher);

// Any thread: asks the context's current run for a poll, or to stop. A stop
// raises kScriptStoppedMessage; a script's try sees it like any error, but
// the request stands until the run the host started has ended, so the next
// loop or call inside it raises again.
void RequestPoll(ScriptContext* context);
void RequestStop(ScriptContext* context);

// Brackets a run started from outside the engine (the host entry points use
// it): tells the watcher when no run of this context was going on already.
class HostRunScope {
public:
    // A call made while a run is going on (a sort comparator, a callback)
    // costs only the depth test: it is part of that run.
    explicit HostRunScope(ScriptContext* context);
    // Reports the end once; the destructor reports a run that was abandoned
    // by an exception of the host's own as not completed.
    void Finish(bool completed);
    ~HostRunScope() {
        if (watcher_ != nullptr) Finish(false);
    }
    HostRunScope(const HostRunScope&) = delete;
    HostRunScope& operator=(const HostRunScope&) = delete;

private:
    void Begin();
    void End(bool completed);

    ScriptContext* context_;
    const RunWatcher* watcher_;
};

// Names the runs the host starts on a context while it is alive (the
// watcher reports a failed run under this name).
class RunNameScope {
public:
    RunNameScope(ScriptContext* context, const char* name);
    ~RunNameScope();
    RunNameScope(const RunNameScope&) = delete;
    RunNameScope& operator=(const RunNameScope&) = delete;

private:
    ScriptContext* context_;
    const char* previous_;
};

// The interpreter's slow path, taken when `attention` is not zero: polls,
// raises a requested stop, then charges `units` against the budget.
// `code` is the instruction the run stands at (for the error's place).
void AttendToRun(ScriptContext* context, uint32_t units, const uint32_t* code);

}  // namespace kelpo
