// try/catch/finally in an action block. A Try action opens a handler over
// the three parts that follow it; a throw (here or in a function called
// from here) goes to the innermost catch or finally, a return passes
// through the finally parts on its way out, and leaving a finally part
// resumes what was pending (a throw or a return).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/core/values.h"

namespace kelpo::player {

struct Interpreter;
struct CallFrame;

struct TryHandler {
    enum class Part : uint8_t { Try, Catch, Finally };
    size_t start = 0;       // the try part's first action
    size_t tryEnd = 0;      // also where the catch part starts
    size_t catchEnd = 0;    // also where the finally part starts
    size_t finallyEnd = 0;
    size_t stackHeight = 0;  // a catch part starts with the stack no higher
    bool hasCatch = false, hasFinally = false;
    bool catchInRegister = false;
    uint8_t catchRegister = 0;
    std::string catchName;
    Part part = Part::Try;
    // What resumes when the finally part ends.
    bool pendingThrow = false, pendingReturn = false;
    Value pending;
};

// What the block does after the handlers have looked at the program counter.
enum class TryFlow : uint8_t { Continue, Return, Unwind };

// A throw is pending (in.throwing): moves `pc` to the catch or finally part
// that takes it; false when no handler of this block does (the throw
// leaves the block).
bool CatchThrow(Interpreter& in, CallFrame& frame, std::vector<TryHandler>& handlers,
                size_t& pc);
// At each step while handlers are open: the end of a try part skips the
// catch part, the end of a finally part resumes what was pending, and a
// jump out of a handler's parts closes it.
TryFlow FlowThroughTry(Interpreter& in, CallFrame& frame, std::vector<TryHandler>& handlers,
                       size_t& pc);
// A Return action: true when a finally part runs first (`pc` moved there).
bool ReturnThroughFinally(std::vector<TryHandler>& handlers, const Value& result, size_t& pc);

}  // namespace kelpo::player
