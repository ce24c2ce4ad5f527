// Roots that natives hold across calls back into script code.
#include "runtime/callback_roots.h"

#include "runtime/context.h"
#include "runtime/errors.h"

namespace kelpo {

namespace {
// Room left for the frame of the run that the caller starts next.
constexpr int kReserve = 16;
}  // namespace

Value* RootMark(ScriptContext* context) { return context->stackPointer; }

void PushRoot(ScriptContext* context, const Value& value) {
    if (context->stackPointer - context->stackBase < kReserve) {
        RaiseErrorf(context, "stack overflow");
    }
    *context->stackPointer-- = value;
}

void ReleaseRoots(ScriptContext* context, Value* mark) { context->stackPointer = mark; }

void LinkValueRoots(ScriptContext* context, ValueRoots* roots) {
    roots->outer = context->valueRoots;
    context->valueRoots = roots;
}

void UnlinkValueRoots(ScriptContext* context, ValueRoots* roots) {
    context->valueRoots = roots->outer;
}

}  // namespace kelpo
