#include "hostobjects/option_handlers.h"

#include "runtime/script_api.h"
#include "syslib/engine_entry.h"

namespace kelpo {
namespace {

constexpr int kSlotCount = static_cast<int>(OptionSlot::Count);

struct OptionHandlers {
    ScriptContext* engine = nullptr;
    Value handlers[kSlotCount];
};

OptionHandlers& Handlers() {
    static OptionHandlers handlers;
    return handlers;
}

void ClearAll(OptionHandlers& all) {
    for (Value& handler : all.handlers) handler = MakeNull();
}

}  // namespace

void AttachOptionEngine(ScriptContext* context) {
    OptionHandlers& all = Handlers();
    all.engine = context;
    ClearAll(all);
}

void DetachOptionEngine(ScriptContext* context) {
    OptionHandlers& all = Handlers();
    if (all.engine != context) return;
    all.engine = nullptr;
    ClearAll(all);
}

void SetOptionHandler(ScriptContext* context, OptionSlot slot, const Value& handler,
                      bool clearOnOther) {
    OptionHandlers& all = Handlers();
    if (context != all.engine) return;
    Value& stored = all.handlers[static_cast<int>(slot)];
    if (handler.tag == ValueTag::Function) {
        stored = handler;
    } else if (clearOnOther) {
        stored = MakeNull();
    }
}

Value OptionHandler(ScriptContext* context, OptionSlot slot) {
    OptionHandlers& all = Handlers();
    if (context != all.engine || !HasOptionHandler(slot)) return MakeUndefined();
    return all.handlers[static_cast<int>(slot)];
}

bool HasOptionHandler(OptionSlot slot) {
    OptionHandlers& all = Handlers();
    return all.engine != nullptr && all.handlers[static_cast<int>(slot)].tag == ValueTag::Function;
}

bool CallOptionHandler(OptionSlot slot, const char* thisGlobal,
                       const std::function<int(ScriptContext*, Value*)>& arguments,
                       const std::function<void(ScriptContext*, const Value&)>& result) {
    if (!HasOptionHandler(slot)) return false;
    OptionHandlers& all = Handlers();
    ScriptContext* context = all.engine;
    Value handler = all.handlers[static_cast<int>(slot)];
    EngineEntryScope entry;
    bool called = false;
    bool ok = CatchRaise(context, [&] {
        CallbackRoots roots(context);
        Value self = GetGlobal(context, thisGlobal);
        Value args[4] = {MakeInteger(0), MakeUndefined(), MakeUndefined(), MakeUndefined()};
        int count = arguments ? arguments(context, args) : 0;
        args[0] = MakeInteger(count);
        for (int i = 1; i <= count; ++i) roots.Push(args[i]);
        if (!CallValue(context, &self, &handler, count + 1, args)) return;
        called = true;
        if (result) result(context, ContextResult(context));
    });
    return ok && called;
}

}  // namespace kelpo
