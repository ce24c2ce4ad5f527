/*
 * Keeps the script handler Functions of the option objects and menu events in the library state of
 * one engine, recorded in gOptionEngine. AttachOptionEngine makes an engine current and clears its
 * slots; DetachOptionEngine forgets it only when it is still current. Setting and reading take a
 * context and ignore other engines, while calling always uses the recorded engine, so handlers run
 * only in the engine attached last.
 */
#include "hostobjects/option_handlers.h"

#include "runtime/script_api.h"
#include "syslib/engine_entry.h"

namespace kelpo {
namespace {

constexpr int kSlotCount = static_cast<int>(OptionSlot::Count);

// The engine the handlers run in: one for the process, the one that
// registered the option objects last.
ScriptContext* gOptionEngine = nullptr;

// Its handlers, in its own state, where the collector marks them.
struct OptionHandlers {
    Value handlers[kSlotCount];
};

// Marks every slot so that a Function kept only here survives collection.
void MarkHandlers(ScriptContext* context, void* state) {
    for (const Value& handler : static_cast<OptionHandlers*>(state)->handlers)
        GcMarkValue(context, handler);
}

const LibraryStateSpec kOptionHandlersState = {sizeof(OptionHandlers), MarkHandlers, nullptr};

OptionHandlers& HandlersOf(ScriptContext* context) {
    return *LibraryStateOf<OptionHandlers>(context, kOptionHandlersState);
}

void ClearAll(ScriptContext* context) {
    // Null marks an empty slot; HasOptionHandler only accepts a Function.
    for (Value& handler : HandlersOf(context).handlers) handler = MakeNull();
}

}  // namespace

void AttachOptionEngine(ScriptContext* context) {
    gOptionEngine = context;
    ClearAll(context);
}

void DetachOptionEngine(ScriptContext* context) {
    if (gOptionEngine != context) return;
    gOptionEngine = nullptr;
    ClearAll(context);
}

void SetOptionHandler(ScriptContext* context, OptionSlot slot, const Value& handler,
                      bool clearOnOther) {
    // Calls from any engine other than the current one change nothing.
    if (context != gOptionEngine) return;
    Value& stored = HandlersOf(context).handlers[static_cast<int>(slot)];
    if (handler.tag == ValueTag::Function) {
        stored = handler;
    } else if (clearOnOther) {
        stored = MakeNull();
    }
}

Value OptionHandler(ScriptContext* context, OptionSlot slot) {
    if (context != gOptionEngine || !HasOptionHandler(slot)) return MakeUndefined();
    return HandlersOf(context).handlers[static_cast<int>(slot)];
}

bool HasOptionHandler(OptionSlot slot) {
    return gOptionEngine != nullptr &&
           HandlersOf(gOptionEngine).handlers[static_cast<int>(slot)].tag == ValueTag::Function;
}

bool CallOptionHandler(OptionSlot slot, const char* thisGlobal,
                       const std::function<int(ScriptContext*, Value*)>& arguments,
                       const std::function<void(ScriptContext*, const Value&)>& result) {
    if (!HasOptionHandler(slot)) return false;
    ScriptContext* context = gOptionEngine;
    Value handler = HandlersOf(context).handlers[static_cast<int>(slot)];
    EngineEntryScope entry;
    bool called = false;
    bool ok = CatchRaise(context, [&] {
        CallbackRoots roots(context);
        Value self = GetGlobal(context, thisGlobal);
        // args[0] holds the argument count once the callback reports it; slots 1 to 3 leave room
        // for at most three arguments.
        Value args[4] = {MakeInteger(0), MakeUndefined(), MakeUndefined(), MakeUndefined()};
        int count = arguments ? arguments(context, args) : 0;
        args[0] = MakeInteger(count);
        // The arguments are rooted so the collector keeps them during the call.
        for (int i = 1; i <= count; ++i) roots.Push(args[i]);
        if (!CallValue(context, &self, &handler, count + 1, args)) return;
        called = true;
        if (result) result(context, ContextResult(context));
    });
    // False also when CallValue fails without raising.
    return ok && called;
}

}  // namespace kelpo
