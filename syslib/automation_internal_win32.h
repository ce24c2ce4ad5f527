// What the automation classes share among themselves: the record behind
// every ActiveXObject, the class's table of event (source) interfaces, and
// the conversions between script values and VARIANTs.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/script_api.h"

namespace kelpo {

// A function of an event interface: its member ids and the argument
// positions (counted from the last argument) of its output parameters.
struct SourceFunction {
    MEMBERID callId = DISPID_UNKNOWN;
    MEMBERID putId = DISPID_UNKNOWN;
    std::vector<int> outPositions;
};

// The functions of one event interface by lower-case name.
struct SourceInterface {
    std::map<std::u16string, SourceFunction> functions;
};

class EventSink;
class PropertyNotifySink;

// The class data of ActiveXObject, shared by all its objects.
struct AutomationClass {
    // Event interfaces by their 16 identifier bytes, each entered once.
    std::map<std::string, SourceInterface> sources;
    // Interfaces handed to scripts as Integers (enumerators): only these
    // are taken back as interface arguments, and each stays referenced
    // until the class goes.
    std::map<uint64_t, IUnknown*> handedOut;
    NativeClass* native = nullptr;  // ActiveXObject itself
};

// The record of one ActiveXObject.
struct AutomationObject {
    ScriptContext* context = nullptr;
    AutomationClass* klass = nullptr;
    IDispatch* dispatch = nullptr;
    std::vector<IID> sourceInterfaces;
    EventSink* eventSink = nullptr;
    PropertyNotifySink* notifySink = nullptr;
};

std::string GuidKey(const GUID& id);
std::u16string LowerName(const char16_t* name, size_t length);

// ---- Instances ------------------------------------------------------------

// The record of an ActiveXObject value; null for any other value.
AutomationObject* AutomationObjectOf(ScriptContext* context, const Value& value);

// ---- Type information -----------------------------------------------------

enum class LookupKind { Call, Get, Put };

// A parameter's or result's type after aliases and pointers are resolved.
struct DeclaredType {
    VARTYPE vt = VT_VARIANT;
    bool byRef = false;
};

// A member found in the object's type information.
struct BoundMember {
    MEMBERID id = DISPID_UNKNOWN;
    WORD invokeKind = DISPATCH_METHOD;
    // Found by name alone: every argument the script gives is passed as a
    // VARIANT.
    bool untyped = false;
    std::vector<DeclaredType> parameters;  // without a trailing retval
    std::vector<VARIANT> defaults;         // VT_ERROR parameter-not-found or the declared default
    DeclaredType result;

    BoundMember() = default;
    BoundMember(const BoundMember&) = delete;
    BoundMember& operator=(const BoundMember&) = delete;
    ~BoundMember() { Reset(); }
    void Reset() {
        for (VARIANT& v : defaults) VariantClear(&v);
        defaults.clear();
        parameters.clear();
        id = DISPID_UNKNOWN;
        untyped = false;
        invokeKind = DISPATCH_METHOD;
        result = DeclaredType();
    }
};

// Finds `name` in the object's type information through ITypeComp::Bind:
// the kind asked for, its nearest neighbour, then any kind. False when the
// object has no such member.
bool LookUpMember(IDispatch* dispatch, const std::u16string& name, LookupKind kind,
                  BoundMember* member);

// Enters the object's default event interfaces into the class table and
// lists their identifiers.
void FindSourceInterfaces(AutomationClass* klass, IDispatch* dispatch, std::vector<IID>* found);

// ---- Calls ----------------------------------------------------------------

// Invokes the member with the script arguments args[first..count] (an
// ArgList); a put passes exactly `putValue`. Failures go to the trace
// output; the result is then Undefined and false is returned.
bool InvokeMember(ScriptContext* context, AutomationClass* klass, IDispatch* dispatch,
                  const BoundMember& member, const Value* args, const Value* putValue, Value* out);

// ---- Values ---------------------------------------------------------------

// Holds one argument of a call: the VARIANT passed and the storage a
// by-reference argument points into.
struct ArgumentSlot {
    VARIANT variant;
    VARIANT referenced;
    union {
        SHORT i2;
        LONG i4;
        BYTE ui1;
        float r4;
        double r8;
        CY cy;
        DATE date;
        BSTR bstr;
        VARIANT_BOOL boolean;
        IUnknown* unknown;
        SCODE error;
    } store;
};

// Fills the slot by the declared type; false when the value does not
// convert (the caller then passes the parameter's default).
bool ScriptToArgument(ScriptContext* context, AutomationClass* klass, const Value& value,
                      DeclaredType type, ArgumentSlot* slot);
void ClearArgument(ArgumentSlot* slot);

// The VARIANT the script value stands for without a declared type.
void ScriptToVariant(ScriptContext* context, const Value& value, VARIANT* out, int depth = 0);

// The script value of a VARIANT, changed to `expected` first when it is of
// another type (VT_VARIANT and VT_EMPTY expect nothing).
Value VariantToScript(ScriptContext* context, AutomationClass* klass, const VARIANT& variant,
                      VARTYPE expected = VT_VARIANT);

// Writes a handler's value back into a by-reference VARIANT of an event.
void WriteBackReference(ScriptContext* context, const Value& value, VARIANT* target);

// A new ActiveXObject around `dispatch` (AddRef'ed), with its event sink.
Value WrapDispatch(ScriptContext* context, AutomationClass* klass, IDispatch* dispatch);

// ---- Sinks ----------------------------------------------------------------

EventSink* ConnectEventSink(AutomationObject* object, const Value& self);
// Sets the handler of the event `name`; false when no source interface of
// the object has an event of that name.
bool SetEventHandler(EventSink* sink, AutomationObject* object, const std::u16string& lowerName,
                     const Value& function);
void DisconnectEventSink(EventSink* sink);
void MarkEventSink(ScriptContext* context, EventSink* sink);

PropertyNotifySink* ConnectNotifySink(AutomationObject* object, const Value& self);
void DisconnectNotifySink(PropertyNotifySink* sink);
void SetNotifyHandler(PropertyNotifySink* sink, bool willChange, const Value& handler);
void MarkNotifySink(ScriptContext* context, PropertyNotifySink* sink);

}  // namespace kelpo
