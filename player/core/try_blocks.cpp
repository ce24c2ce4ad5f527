// try/catch/finally; see try_blocks.h.
#include "player/core/try_blocks.h"

#include "player/core/action_interpreter.h"

namespace kelpo::player {

namespace {

// The catch part starts with the stack as high as it was at the Try at most.
void TrimStack(CallFrame& frame, size_t height) {
    // The stack is only shrunk; one already lower than the Try's height stays as it is.
    if (frame.stack.size() > height) frame.stack.resize(height);
}

// With `catchInRegister`, the error goes to the register when RegisterOf finds one, and is
// otherwise dropped. Without it, the error becomes a local inside a function frame, or a variable
// otherwise.
void StoreCaught(Interpreter& in, CallFrame& frame, const TryHandler& h, const Value& error) {
    if (h.catchInRegister) {
        if (Value* held = RegisterOf(in, frame, h.catchRegister)) *held = error;
    } else if (frame.locals) {
        DefineLocalValue(in, frame, h.catchName, error);
    } else {
        SetVariableValue(in, frame, h.catchName, error);
    }
}

}  // namespace

// Handlers are tried from the innermost. A try part with a catch goes to the catch part. Any part
// but finally, in a handler with a finally, goes to the finally part with the throw pending.
// Otherwise the handler is popped. Both taking paths clear the interpreter's throw and trim the
// stack.
bool CatchThrow(Interpreter& in, CallFrame& frame, std::vector<TryHandler>& handlers,
                size_t& pc) {
    while (!handlers.empty()) {
        TryHandler& h = handlers.back();
        if (h.part == TryHandler::Part::Try && h.hasCatch) {
            Value error = std::move(in.thrown);
            in.throwing = false;
            in.thrown = Undefined();
            TrimStack(frame, h.stackHeight);
            h.part = TryHandler::Part::Catch;
            pc = h.tryEnd;
            StoreCaught(in, frame, h, error);
            return true;
        }
        if (h.part != TryHandler::Part::Finally && h.hasFinally) {
            h.pendingThrow = true;
            h.pendingReturn = false;
            h.pending = std::move(in.thrown);
            in.throwing = false;
            in.thrown = Undefined();
            TrimStack(frame, h.stackHeight);
            h.part = TryHandler::Part::Finally;
            pc = h.catchEnd;
            return true;
        }
        handlers.pop_back();  // thrown from a finally part, or nothing here takes it
    }
    return false;
}

// Only the innermost handler is looked at each round. Popping it lets the loop test the next outer
// one against the same `pc`.
TryFlow FlowThroughTry(Interpreter& in, CallFrame& frame, std::vector<TryHandler>& handlers,
                       size_t& pc) {
    while (!handlers.empty()) {
        TryHandler& h = handlers.back();
        if (h.part == TryHandler::Part::Try && pc == h.tryEnd) {
            h.part = TryHandler::Part::Finally;  // no throw: the catch part is skipped
            pc = h.catchEnd;
        } else if (h.part == TryHandler::Part::Catch && pc == h.catchEnd) {
            h.part = TryHandler::Part::Finally;
        }
        if (pc >= h.start && pc < h.finallyEnd) return TryFlow::Continue;
        // The handler is over: its finally part ended, or a jump left it.
        bool finished = h.part == TryHandler::Part::Finally && pc == h.finallyEnd;
        TryHandler done = std::move(handlers.back());
        handlers.pop_back();
        // A handler left by a jump drops whatever was pending.
        if (!finished) continue;
        if (done.pendingThrow) {
            in.throwing = true;
            in.thrown = std::move(done.pending);
            // The pending throw is offered to the outer handlers of this block; none taking it
            // gives Unwind.
            return CatchThrow(in, frame, handlers, pc) ? TryFlow::Continue : TryFlow::Unwind;
        }
        if (done.pendingReturn) {
            frame.result = done.pending;
            // The return's value is set, and it then runs the next outer finally part, if any,
            // before the block returns.
            if (ReturnThroughFinally(handlers, done.pending, pc)) return TryFlow::Continue;
            return TryFlow::Return;
        }
    }
    return TryFlow::Continue;
}

// The innermost handler with a finally not already running takes the return, and handlers inside
// it are closed. A return from within a finally part thus goes to the next outer finally.
bool ReturnThroughFinally(std::vector<TryHandler>& handlers, const Value& result, size_t& pc) {
    for (size_t i = handlers.size(); i-- > 0;) {
        TryHandler& h = handlers[i];
        if (!h.hasFinally || h.part == TryHandler::Part::Finally) continue;
        handlers.resize(i + 1);  // inner handlers without finally parts are left
        h.part = TryHandler::Part::Finally;
        h.pendingReturn = true;
        h.pendingThrow = false;
        h.pending = result;
        pc = h.catchEnd;
        return true;
    }
    return false;
}

}  // namespace kelpo::player
