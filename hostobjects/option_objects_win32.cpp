// Registration of the option objects and what their classes share.
#include "hostobjects/option_objects.h"

#include <vector>

#include "hostobjects/option_handlers.h"
#include "runtime/script_api.h"

namespace kelpo {

// Hands back the object already stored under the class's global name when it is a native of this
// very class with no data, so constructing an option class gives that one object; without a spec,
// or when the global holds anything else, a new data-less native is bound instead.
void ConstructOptionObject(ScriptContext* context, NativeClass* klass, Value*, Value* out) {
    const ClassSpec* spec = ClassSpecOf(klass);
    const Value global = spec ? GetGlobal(context, spec->name) : MakeUndefined();
    if (global.tag == ValueTag::Native && global.native->klass == klass &&
        global.native->data == nullptr) {
        *out = global;
        return;
    }
    *out = BindNative(context, klass, nullptr);
}

// Calling the class as a function behaves exactly like constructing it; the arguments are passed
// on, but ConstructOptionObject ignores them.
void CallOptionObject(ScriptContext* context, NativeClass* klass, void*, Value* out, Value* args) {
    ConstructOptionObject(context, klass, args, out);
}

void DefineIntegerConstants(ScriptContext* context, const IntegerConstant* constants, int count) {
    // The class pages take their lines once per process.
    static std::vector<const IntegerConstant*> described;
    bool known = false;
    // Tables are recognised by address, so a table passed again from another context is described
    // only once.
    for (const IntegerConstant* table : described) known = known || table == constants;
    if (!known) {
        described.push_back(constants);
        auto* rows = new MemberRow[count];  // kept for the process, like the tables
        for (int i = 0; i < count; ++i) rows[i] = MemberRow{constants[i].name, constants[i].text};
        DescribeGlobals(rows, count);
    }
    // The globals are set on every call, so each context gets its own constants even when the
    // description was skipped.
    for (int i = 0; i < count; ++i)
        SetGlobal(context, constants[i].name, MakeInteger(constants[i].value));
}

void RegisterOptionObjects(ScriptContext* context) {
    AttachOptionEngine(context);
    RegisterSettingsObjects(context);
    RegisterTrayObject(context);
    RegisterDragDropObject(context);
    RegisterClipboardObject(context);
    RegisterStatusBarObject(context);
}

}  // namespace kelpo
