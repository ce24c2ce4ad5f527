// The action interpreter's state and entry points. One Interpreter runs one
// outside request (a frame's action block, a button's actions, a host
// call): the run's time limit and its call depth bound everything that
// request does, including the functions it calls (script_limits.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/native_stack.h"
#include "player/core/player_state.h"

namespace kelpo::player {

constexpr size_t kMaxStack = 1u << 16;
// Native stack a call must find left: room for its frames and for the
// natives it calls. The address sanitizer's frames are many times larger.
#if defined(__SANITIZE_ADDRESS__)
#define KELPO_LARGE_FRAMES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELPO_LARGE_FRAMES 1
#endif
#endif
#ifdef KELPO_LARGE_FRAMES
constexpr size_t kNativeStackForCall = 1024 * 1024;
#else
constexpr size_t kNativeStackForCall = 128 * 1024;
#endif
// Queued frame action blocks run per outside call, at most.
constexpr size_t kMaxQueuedBlocks = 10000;

struct WithScope {
    Value object;
    size_t end;  // the scope ends when the program counter reaches this
};

// One running block or function call.
struct CallFrame {
    Instance* original = nullptr;  // the clip the code belongs to
    Instance* target = nullptr;    // changed by SetTarget; null when the target was not found
    Object* locals = nullptr;      // function calls: the activation object
    Value thisValue;
    std::vector<Value> registers = std::vector<Value>(4);
    std::vector<WithScope> withs;
    std::shared_ptr<const std::vector<std::string>> constants;
    std::vector<Value> stack;
    Value result;
    // Function calls: the prototype the function was found on (where
    // `super` looks above), and whether `this` and `super` are names (a
    // DefineFunction2 that preloads or suppresses them leaves them out).
    Object* home = nullptr;
    bool thisByName = true;
    bool superByName = false;
    Object* superObject = nullptr;  // made at the first use of `super`
    // Whether a function defined here holds the locals as its closure, and
    // whether the code named `arguments`: else both die with the call.
    bool localsCaptured = false;
    bool argumentsNamed = false;
};

struct Interpreter {
    explicit Interpreter(Player& p) : player(p), steps(p.limits.steps) {}
    Player& player;
    // The run's steps, shared by the requests it makes: large operations add their cost.
    size_t& steps;
    int depth = 0;
    bool aborted = false;
    // A thrown value on its way to a catch: every block and call it passes
    // through ends until a handler takes it.
    bool throwing = false;
    Value thrown;
    // The registers of the timeline block the request started in: a
    // function's register numbers past its own count reach these.
    std::vector<Value>* globalRegisters = nullptr;
    // Names come from the host (the container's GetVariable and SetVariable),
    // which may index with brackets.
    bool hostNames = false;
    // Set while a native function runs as a constructor (`new Number(5)`):
    // its `this` is then the new object.
    bool constructing = false;
    // Whether the innermost running script function was called by `new`
    // (ASnative(2, 0) tells), and whether the next one called is.
    bool scriptConstructing = false;
    bool nextCallConstructs = false;
};

// Counts one step: false, with the request aborted, when the run has
// passed its time and is stopped, or the movie's actions were stopped.
inline bool CountStep(Interpreter& in) {
    ScriptLimits& limits = in.player.limits;
    if (!limits.disabled && ++in.steps < limits.clockLookAt) return true;
    if (!limits.disabled && ScriptTimeLeft(in.player)) return true;
    in.aborted = true;
    return false;
}

// Calls nest this deep at most: the movie's limit, as the original bounded recursion.
inline int MaxCallDepth(const Interpreter& in) { return in.player.limits.callDepth; }
// Whether another call would pass the movie's depth or leave the native
// stack too short for the call (the host's thread may have a small one).
inline bool CallTooDeep(const Interpreter& in) {
    return in.depth >= MaxCallDepth(in) || NativeStackLeft() < kNativeStackForCall;
}

// Register `index` as the frame sees it, or null when there is none.
Value* RegisterOf(Interpreter& in, CallFrame& frame, size_t index);

// The clip that names are looked up on: the target, or the code's own clip
// when SetTarget named nothing.
Instance* ScopeClip(const CallFrame& frame);
CallFrame FrameOn(Instance* clip);

void ExecuteBlock(Interpreter& in, CallFrame& frame, const ActionBlock& block);
// Runs a block on a clip as a request of its own.
void RunActionBlock(Player& player, Instance* clip, const ActionBlock& block);
// Runs the queued frame actions, including those queued while running.
void RunQueuedActions(Player& player);
// Runs the action blocks of a clip's frame now (the Call action, TCallFrame).
void CallFrameActions(Interpreter& in, Instance& clip, int frame);
Value CallFunctionValue(Interpreter& in, const Value& function, const Value& self,
                        std::vector<Value>& args);
// A call of a method found on `home` (a prototype, or the object itself):
// `super` inside looks above it. Null: the prototype of `self`.
Value CallMethodValue(Interpreter& in, const Value& function, const Value& self,
                      std::vector<Value>& args, Object* home);
// What `super` names in the frame: an object that looks up members above the
// frame's home and keeps the frame's `this`.
Value SuperValue(Interpreter& in, CallFrame& frame);
// Creates an object the way `new` does; undefined when `constructor` cannot construct.
Value Construct(Interpreter& in, const Value& constructor, std::vector<Value>& args);

// Variables and members (variables.cpp).
Instance* ClipOf(Player& player, const Value& value);
// A clip value's text: the path of the clip it names now, "" when none answers.
std::string ClipText(Player& player, const Value& value);
// `resolve`: an object without the member asks its __resolve function
// (conversions looking for valueOf and toString do not).
Value GetMemberValue(Interpreter& in, const Value& object, const std::string& name,
                     bool* found = nullptr, bool resolve = true);
// What a watcher of `name` on `o` (if any) makes of a value about to be stored.
Value WatchedValue(Interpreter& in, Object* o, const Value& receiver, const std::string& name,
                   const Value& value);
// A member to call as a method: also the object it was found on (`home`).
Value GetMethodValue(Interpreter& in, const Value& object, const std::string& name,
                     Object** home);
void SetMemberValue(Interpreter& in, const Value& object, const std::string& name,
                    const Value& value);
bool DeleteMember(Interpreter& in, const Value& object, const std::string& name);
Value GetVariableValue(Interpreter& in, CallFrame& frame, const std::string& name,
                       bool* found = nullptr);
// A function named for CallFunction, and the `this` it is called on when
// the name leads to an object (a path's holder, a `with` object); `self`
// is left alone otherwise.
Value GetCalleeValue(Interpreter& in, CallFrame& frame, const std::string& name, Value& self);
void SetVariableValue(Interpreter& in, CallFrame& frame, const std::string& name,
                      const Value& value);
void DefineLocalValue(Interpreter& in, CallFrame& frame, const std::string& name,
                      const Value& value);
bool DeleteVariable(Interpreter& in, CallFrame& frame, const std::string& name);
// Member names for Enumerate, in a stable order.
std::vector<std::string> MemberNames(Interpreter& in, const Value& object);
Object* NewArray(Player& player);

// The built-in objects and functions (builtins.cpp).
void InstallBuiltins(Player& player);

}  // namespace kelpo::player
