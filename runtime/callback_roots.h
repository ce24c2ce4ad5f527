// Keeping values alive across calls back into script code.
//
// A native that runs script (a comparator, an event handler, an element's
// toString) may see a collection inside that run; the collector keeps only
// what the roots reach, among them the value stack above the stack pointer.
// CallbackRoots pushes values there for its lifetime and restores the stack
// pointer when it ends, also when a raise passes through.
#pragma once

#include <cstddef>

#include "runtime/value.h"

namespace kelpo {

// The stack pointer to come back to, and a push above it ("stack overflow"
// is raised when the stack has no room left for the run that follows).
Value* RootMark(ScriptContext* context);
void PushRoot(ScriptContext* context, const Value& value);
void ReleaseRoots(ScriptContext* context, Value* mark);

class CallbackRoots {
public:
    explicit CallbackRoots(ScriptContext* context) : context_(context), saved_(RootMark(context)) {}
    ~CallbackRoots() { ReleaseRoots(context_, saved_); }
    CallbackRoots(const CallbackRoots&) = delete;
    CallbackRoots& operator=(const CallbackRoots&) = delete;

    void Push(const Value& value) { PushRoot(context_, value); }

private:
    ScriptContext* context_;
    Value* saved_;
};

// A run of values outside the heap that the collector reads as roots while
// it is linked into its context; runs nest.
struct ValueRoots {
    const Value* values;
    size_t count;
    ValueRoots* outer;
};

void LinkValueRoots(ScriptContext* context, ValueRoots* roots);
void UnlinkValueRoots(ScriptContext* context, ValueRoots* roots);

// Keeps a run of values outside the heap alive for its lifetime (also when
// a raise passes through): for many values, where pushing them on the
// value stack would not fit. Every value in the run must be initialized.
class RootedValues {
public:
    RootedValues(ScriptContext* context, const Value* values, size_t count)
        : context_(context), roots_{values, count, nullptr} {
        LinkValueRoots(context, &roots_);
    }
    ~RootedValues() { UnlinkValueRoots(context_, &roots_); }
    RootedValues(const RootedValues&) = delete;
    RootedValues& operator=(const RootedValues&) = delete;

private:
    ScriptContext* context_;
    ValueRoots roots_;
};

}  // namespace kelpo
