// Native classes and instances: creation, binding and finalization.
#include "runtime/native.h"

#include <cstring>

#include "runtime/atoms.h"
#include "runtime/context.h"
#include "runtime/gc.h"
#include "runtime/object.h"

namespace kelpo {
namespace {

// A class's `destroy` finalizer: frees the class data through `freeData` when both are set, then
// clears `data` so a repeated run frees nothing twice.
void DestroyClass(ScriptContext* context, void* block) {
    auto* klass = static_cast<NativeClass*>(block);
    if (klass->freeData != nullptr && klass->data != nullptr) klass->freeData(context, klass->data);
    klass->data = nullptr;
}

// An instance's finalizer: hands its data to the class's `finalize`. It reads the class, which
// stays valid because classes are late-finalized (GcSetLateFinalizer) and so outlive their
// instances within a sweep.
void FinalizeInstance(ScriptContext* context, void* block) {
    auto* instance = static_cast<NativeInstance*>(block);
    NativeClass* klass = instance->klass;
    if (klass != nullptr && klass->finalize != nullptr) klass->finalize(context, klass, instance->data);
    instance->data = nullptr;
}

}  // namespace

void FreeNativeData(ScriptContext*, NativeClass*, void* data) { ContextFree(data); }

// Returning 0 tells the caller that the class has no such member, so the lookup goes on to the
// property objects; only a read gets its output set.
int NoOwnProperties(ScriptContext*, NativeClass*, void*, Atom, int isSet, Value* io) {
    if (!isSet) *io = MakeUndefined();
    return 0;
}

NativeClass* NewNativeClass(ScriptContext* context) {
    // `destroy` is NativeClass's first field, so it is the first word the sweep calls as the
    // block's finalizer.
    auto* klass = static_cast<NativeClass*>(GcAllocFinalized(context, sizeof(NativeClass)));
    klass->destroy = DestroyClass;
    // A class outlives its instances within one sweep: their finalizers may
    // still read it.
    GcSetLateFinalizer(klass);
    ScriptObject* prototype = NewObject(context);
    klass->prototype = prototype;
    // The prototype's `__proto__` is set to Null, so prototype walks from an instance's property
    // object stop at the class prototype.
    PutProperty(context, prototype, kAtomProto, MakeNull());
    return klass;
}

Value BindNative(ScriptContext* context, NativeClass* klass, void* data) {
    auto* instance =
        static_cast<NativeInstance*>(GcAllocFinalized(context, sizeof(NativeInstance)));
    instance->finalizer = FinalizeInstance;
    instance->klass = klass;
    instance->data = data;
    instance->props = nullptr;
    Value v;
    v.tag = ValueTag::Native;
    v.bits = 0;
    v.native = instance;
    // A class object (null data) gets no property object; only real instances get one chained to
    // the class prototype.
    if (data != nullptr) {
        // The instance is only reachable from `v` here; nothing collects
        // during allocation, so it survives until the caller stores it.
        ScriptObject* props = NewObject(context);
        PutProperty(context, props, kAtomProto, MakeObject(klass->prototype));
        instance->props = props;
    }
    return v;
}

void BindGlobalClass(ScriptContext* context, const char* name, NativeClass* klass) {
    Atom atom = InternAtom(context, name);
    Value v = BindNative(context, klass, nullptr);
    // Replaces whatever global already had this name.
    context->atomValues[atom] = v;
}

NativeClass* RegisterGlobalFunction(ScriptContext* context, const char* name, NativeCall call) {
    NativeClass* klass = NewNativeClass(context);
    klass->call = call;
    BindGlobalClass(context, name, klass);
    return klass;
}

bool IsInstanceOf(const Value& value, ScriptContext* context, const char* className) {
    if (value.tag != ValueTag::Native || value.native == nullptr) return false;
    // FindAtom does not intern: a negative atom means the name was never seen, so no such global
    // can exist.
    Atom atom = FindAtom(context, className, strlen(className));
    if (atom < 0) return false;
    const Value& global = context->atomValues[atom];
    if (global.tag != ValueTag::Native || global.native == nullptr) return false;
    // Classes are compared, not instances: any instance of the same NativeClass as the named
    // global matches.
    return value.native->klass == global.native->klass;
}

}  // namespace kelpo
