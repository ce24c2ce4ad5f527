// Calling values from the host, and the dispatch of calls, constructions
// and method calls.
#include "runtime/call.h"

#include <cstring>

#include "runtime/atoms.h"
#include "runtime/errors.h"
#include "runtime/function.h"
#include "runtime/member.h"
#include "runtime/native.h"
#include "runtime/object.h"
#include "runtime/run_watch.h"

namespace kelpo {
namespace {

// Null for tags outside the class table and for tags that have no class.
NativeClass* TagClass(ScriptContext* context, ValueTag tag) {
    int t = static_cast<int>(tag);
    if (t < 0 || t >= kClassTagCount) return nullptr;
    return context->classForTag[t];
}

// Host entry points share their framing: reset the outputs, run inside an
// error frame, and turn a raise into a 0 return.
template <class Body>
int HostEntry(ScriptContext* context, Body&& body) {
    // The result starts as Undefined and the error text as empty. The body's answer is returned
    // only when no raise passed out of it; otherwise the answer is 0, with errorText set by the
    // raise.
    HostRunScope watch(context);
    context->result = MakeUndefined();
    context->errorText[0] = '\0';
    int answered = 0;
    bool ok = CatchRaise(context, [&] { answered = body(); });
    watch.Finish(ok);
    return ok ? answered : 0;
}

// Runs a Function or calls a Native's `call`; false when the value is
// neither (nothing ran).
bool CallCallee(ScriptContext* context, const Value* thisValue, const Value& callee, int count,
                Value* args) {
    // The receiver is used only for Functions. A Native's answer is written into context->result.
    if (callee.tag == ValueTag::Function) {
        RunFunction(context, thisValue, callee, count, args);
        return true;
    }
    return CallNative(context, callee, args, &context->result);
}

}  // namespace

void RunFunction(ScriptContext* context, const Value* receiver, const Value& function, int count,
                 Value* args) {
    // Raises when no interpreter is installed.
    if (context->interpreter == nullptr) {
        RaiseErrorf(context, "Unimplemented Kelpo Script bytecode");
    }
    // enteringFunction points at the callee while the interpreter is entered, and is nulled after
    // a normal return.
    context->enteringFunction = &function;
    context->interpreter(context, receiver, function.function->code, count, args);
    context->enteringFunction = nullptr;  // for entries that do not take it
}

bool CallNative(ScriptContext* context, const Value& callee, Value* args, Value* out) {
    if (callee.tag != ValueTag::Native) return false;
    NativeInstance* instance = callee.native;
    NativeClass* klass = instance->klass;
    if (klass == nullptr || klass->call == nullptr) return false;
    *out = MakeUndefined();
    klass->call(context, klass, instance->data, out, args);
    return true;
}

// A Native uses its instance's class and a Function gets no class, so it answers false. Every
// other tag uses the class of its tag.
bool ConstructNative(ScriptContext* context, const Value& callee, Value* args, Value* out) {
    NativeClass* klass = nullptr;
    if (callee.tag == ValueTag::Native) {
        klass = callee.native->klass;
    } else if (callee.tag != ValueTag::Function) {
        klass = TagClass(context, callee.tag);
    }
    if (klass == nullptr || klass->construct == nullptr) return false;
    klass->construct(context, klass, args, out);
    return true;
}

// `function` must be a Function.
Value NewInstanceOf(ScriptContext* context, const Value& function) {
    ScriptFunction* f = function.function;
    // Made once per function, with the Object prototype as its __proto__, or null when no Object
    // class exists.
    if (f->props == nullptr) {
        ScriptObject* props = NewObject(context);
        NativeClass* objectClass = context->classForTag[static_cast<int>(ValueTag::Object)];
        Value proto = objectClass != nullptr ? MakeObject(objectClass->prototype) : MakeNull();
        PutProperty(context, props, kAtomProto, proto);
        f->props = props;
    }
    ScriptObject* instance = NewObject(context);
    // Every instance of one function shares that function's props object as its __proto__.
    PutProperty(context, instance, kAtomProto, MakeObject(f->props));
    return MakeObject(instance);
}

// The order for Natives is the class's invoke, then a Function among the instance's own
// properties. For Objects, a found member decides alone: a non-Function gives Missing without
// asking the Object class. Other tags try their class's invoke, then a Function among the value's
// own property object.
MethodKind FindMethod(ScriptContext* context, const Value& target, Atom method, Value* args,
                      Value* out, Value* function) {
    *out = MakeUndefined();
    switch (target.tag) {
        case ValueTag::Native: {
            NativeInstance* instance = target.native;
            NativeClass* klass = instance->klass;
            if (klass != nullptr && klass->invoke != nullptr &&
                klass->invoke(context, klass, instance->data, method, out, args)) {
                return MethodKind::Answered;
            }
            if (instance->props != nullptr &&
                GetProperty(context, instance->props, method, function) &&
                function->tag == ValueTag::Function) {
                return MethodKind::Script;
            }
            return MethodKind::Missing;
        }
        case ValueTag::Object: {
            if (GetProperty(context, target.object, method, function)) {
                return function->tag == ValueTag::Function ? MethodKind::Script
                                                           : MethodKind::Missing;
            }
            NativeClass* objectClass = TagClass(context, ValueTag::Object);
            // invoke receives a pointer to a copy of the target as its data.
            Value self = target;
            if (objectClass != nullptr && objectClass->invoke != nullptr &&
                objectClass->invoke(context, objectClass, &self, method, out, args)) {
                return MethodKind::Answered;
            }
            return MethodKind::Missing;
        }
        default: break;
    }
    NativeClass* klass = TagClass(context, target.tag);
    if (klass == nullptr) return MethodKind::Missing;
    Value self = target;
    if (klass->invoke != nullptr && klass->invoke(context, klass, &self, method, out, args)) {
        return MethodKind::Answered;
    }
    if (ScriptObject* own = OwnPropertyObject(context, target, false)) {
        if (GetProperty(context, own, method, function) && function->tag == ValueTag::Function) {
            return MethodKind::Script;
        }
    }
    return MethodKind::Missing;
}

int CallFunction(ScriptContext* context, const char* globalName, const Value* function, int count,
                 Value* args) {
    return HostEntry(context, [&] {
        // A global name takes precedence over `function`. With neither, the callee is Undefined
        // and the warning below is set.
        Value callee = function != nullptr ? *function : MakeUndefined();
        if (globalName != nullptr) callee = GetGlobal(context, globalName);
        if (CallCallee(context, nullptr, callee, count, args)) return 1;
        SetErrorText(context, "Warning: call a undefined function");
        // Returned inside the error frame, so HostEntry passes 0 through with this warning as the
        // error text.
        return 0;
    });
}

int CallValue(ScriptContext* context, const Value* thisValue, const Value* function, int count,
              Value* args) {
    return HostEntry(context, [&] {
        // `function` must not be null; it is dereferenced unchecked.
        Value callee = *function;
        if (CallCallee(context, thisValue, callee, count, args)) return 1;
        SetErrorText(context, "Warning: call a undefined function");
        return 0;
    });
}

int CallMethod(ScriptContext* context, const Value* target, const char* methodName, int count,
               Value* args) {
    return HostEntry(context, [&] {
        Atom method = InternAtom(context, methodName);
        Value self = *target;
        Value found = MakeUndefined();
        NativeClass* klass = nullptr;
        void* data = nullptr;
        // Natives and other tags go straight to their class's invoke. An Object first runs a
        // Function member with itself as receiver.
        switch (self.tag) {
            case ValueTag::Native:
                klass = self.native->klass;
                data = self.native->data;
                break;
            case ValueTag::Object:
                if (GetProperty(context, self.object, method, &found)) {
                    if (found.tag == ValueTag::Function) {
                        RunFunction(context, &self, found, count, args);
                        return 1;
                    }
                    // `klass` stays null here, so no invoke is tried and the warning follows.
                    break;  // a member that is not a function: unknown method
                }
                klass = TagClass(context, ValueTag::Object);
                data = &self;
                break;
            default:
                klass = TagClass(context, self.tag);
                data = &self;
                break;
        }
        if (found.tag == ValueTag::Undefined && klass != nullptr && klass->invoke != nullptr &&
            klass->invoke(context, klass, data, method, &context->result, args)) {
            return 1;
        }
        SetErrorText(context, "Warning: unknown method \"%s\"", methodName);
        return 0;
    });
}

}  // namespace kelpo
