// The ActiveXObject class (Windows only): automation objects made by ProgID,
// class identifier or moniker; every other member name is looked up in the
// object's type information and forwarded through IDispatch::Invoke.
// Assigning a function to an event's name connects it; property-change
// notifications go to two handlers. No member raises: creation failures
// give null with the system's message in the error text, call failures
// Undefined with a line in the trace output.
#include <windows.h>
#include <objbase.h>
#include <oaidl.h>

#include <string>

#include "runtime/script_api.h"
#include "syslib/automation_internal_win32.h"
#include "syslib/automation_win32.h"
#include "syslib/classes.h"
#include "syslib/system_error_win32.h"

namespace kelpo {
namespace {

struct AutomationInstance {
    AutomationObject* object;
};

enum Method { kRegister, kUnregister, kGetTypeInfoCount };
const MemberRow kMethods[] = {
    {"register",
     "register(path) -> Boolean: loads the DLL and calls its DllRegisterServer; true when it "
     "answers S_OK (also on the class object)"},
    {"unregister",
     "unregister(path) -> Boolean: the same with DllUnregisterServer (also on the class "
     "object)"},
    {"GetTypeInfoCount",
     "GetTypeInfoCount() -> Integer: the object's count of type information; undefined on "
     "failure"},
};
enum Property { kEnablePropertyNotify, kOnPropertyChanged, kOnPropertyWillChange };
const MemberRow kProperties[] = {
    {"EnablePropertyNotify",
     "Boolean: whether property-change notifications are connected; true connects them, "
     "false disconnects"},
    {"OnPropertyChanged",
     "Function, write-only: called with the property's name after it changed (only while "
     "notifications are enabled)"},
    {"OnPropertyWillChange",
     "Function, write-only: called with the property's name before it changes; a true or "
     "non-zero result allows the change"},
};
const MemberRow kOtherMembers[] = {
    {"any other name",
     "a method or property of the object's type information, called through "
     "IDispatch::Invoke; undefined (and a trace line) when the call fails. A function "
     "assigned to an event's name (any case) handles that event"},
};

extern const ClassSpec kAutomationClass;

AutomationClass* ClassOf(NativeClass* klass) {
    return static_cast<AutomationClass*>(ClassDataOf(klass, kAutomationClass));
}

std::u16string NameOf(ScriptContext* context, Atom atom) {
    const char* name = AtomName(context, atom);
    std::u16string out;
    if (name == nullptr) return out;
    const int size = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    if (size <= 1) return out;
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, name, -1, &wide[0], size);
    wide.resize(static_cast<size_t>(size - 1));
    return std::u16string(wide.begin(), wide.end());
}

std::wstring WideOf(const Value& text) {
    ScriptString* s = text.string;
    return std::wstring(reinterpret_cast<const wchar_t*>(s->chars), s->length);
}

// ---- Creating -------------------------------------------------------------

// By ProgID or class identifier, else as a moniker's display name.
HRESULT Obtain(const std::wstring& name, IDispatch** out) {
    CLSID id;
    if (SUCCEEDED(CLSIDFromProgID(name.c_str(), &id)) ||
        SUCCEEDED(CLSIDFromString(name.c_str(), &id))) {
        return CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                IID_IDispatch, reinterpret_cast<void**>(out));
    }
    IBindCtx* bind = nullptr;
    HRESULT hr = CreateBindCtx(0, &bind);
    if (FAILED(hr)) return hr;
    IMoniker* moniker = nullptr;
    ULONG eaten = 0;
    hr = MkParseDisplayName(bind, name.c_str(), &eaten, &moniker);
    if (SUCCEEDED(hr)) {
        hr = moniker->BindToObject(bind, nullptr, IID_IDispatch, reinterpret_cast<void**>(out));
        moniker->Release();
    }
    bind->Release();
    return hr;
}

void Create(ScriptContext* context, NativeClass* klass, Value* args, Value* out) {
    *out = MakeNull();
    if (!IsStringArg(args, 1) || args[1].string->length == 0) return;
    IDispatch* dispatch = nullptr;
    const HRESULT hr = Obtain(WideOf(args[1]), &dispatch);
    if (FAILED(hr) || dispatch == nullptr) {
        SetSystemError(context, static_cast<DWORD>(FAILED(hr) ? hr : E_NOINTERFACE));
        return;
    }
    *out = WrapDispatch(context, ClassOf(klass), dispatch);
    dispatch->Release();
}

void Construct(ScriptContext* context, NativeClass* klass, Value* args, Value* out) {
    Create(context, klass, args, out);
}

void CallClass(ScriptContext* context, NativeClass* klass, void*, Value* out, Value* args) {
    Create(context, klass, args, out);
}

// ---- Members --------------------------------------------------------------

Value RegisterServer(ScriptContext* context, Value* args, const char* entry) {
    std::string path;
    if (!HasArg(args, 1) || !BoundedAnsi(context, args[1], kMaxPathText, path) || path.empty())
        return MakeBoolean(false);
    HMODULE library = LoadLibraryA(path.c_str());
    if (library == nullptr) return MakeBoolean(false);
    using ServerEntry = HRESULT(STDAPICALLTYPE*)();
    auto call =
        reinterpret_cast<ServerEntry>(reinterpret_cast<void*>(GetProcAddress(library, entry)));
    const bool done = call != nullptr && call() == S_OK;
    FreeLibrary(library);
    return MakeBoolean(done);
}

int AutomationMethod(ScriptContext* context, NativeClass*, void* data, int member, Value* out,
                     Value* args) {
    auto* instance = static_cast<AutomationInstance*>(data);
    switch (member) {
        case kRegister: *out = RegisterServer(context, args, "DllRegisterServer"); return 1;
        case kUnregister: *out = RegisterServer(context, args, "DllUnregisterServer"); return 1;
        case kGetTypeInfoCount: {
            if (instance == nullptr || instance->object == nullptr) return 0;
            UINT count = 0;
            if (SUCCEEDED(instance->object->dispatch->GetTypeInfoCount(&count)))
                *out = MakeInteger(count);
            return 1;
        }
    }
    return 0;
}

int AutomationProperty(ScriptContext* context, NativeClass*, void* data, int member, int isSet,
                       Value* io) {
    auto* instance = static_cast<AutomationInstance*>(data);
    if (instance == nullptr || instance->object == nullptr) return 0;
    AutomationObject* object = instance->object;
    switch (member) {
        case kEnablePropertyNotify:
            if (!isSet) {
                *io = MakeBoolean(object->notifySink != nullptr);
            } else if (ToBoolean(context, *io)) {
                if (object->notifySink == nullptr)
                    object->notifySink = ConnectNotifySink(object, InstanceValue(data));
            } else {
                DisconnectNotifySink(object->notifySink);
                object->notifySink = nullptr;
            }
            return 1;
        case kOnPropertyChanged:
        case kOnPropertyWillChange:
            if (!isSet)
                *io = MakeUndefined();
            else
                SetNotifyHandler(object->notifySink, member == kOnPropertyWillChange, *io);
            return 1;
    }
    return 0;
}

// A property get that declares no parameter, called with one Integer, is
// an indexed read of the collection it gives: that collection's Item.
bool IndexCollection(ScriptContext* context, AutomationClass* klass, const BoundMember& member,
                     Value* args, Value* out) {
    if (member.invokeKind != DISPATCH_PROPERTYGET || !member.parameters.empty() ||
        ArgCount(args) != 1 || args[1].tag != ValueTag::Integer)
        return false;
    IDispatch* collection = AutomationDispatchOf(context, *out);
    if (collection == nullptr) return false;
    BoundMember item;
    if (!LookUpMember(collection, u"Item", LookupKind::Call, &item)) return false;
    InvokeMember(context, klass, collection, item, args, nullptr, out);
    return true;
}

int CallByName(ScriptContext* context, NativeClass* klass, void* data, Atom atom, Value* out,
               Value* args) {
    auto* instance = static_cast<AutomationInstance*>(data);
    if (instance == nullptr || instance->object == nullptr) return 0;
    AutomationObject* object = instance->object;
    BoundMember member;
    if (!LookUpMember(object->dispatch, NameOf(context, atom), LookupKind::Call, &member)) return 0;
    if (InvokeMember(context, ClassOf(klass), object->dispatch, member, args, nullptr, out))
        IndexCollection(context, ClassOf(klass), member, args, out);
    return 1;
}

int PropertyByName(ScriptContext* context, NativeClass* klass, void* data, Atom atom, int isSet,
                   Value* io) {
    auto* instance = static_cast<AutomationInstance*>(data);
    if (instance == nullptr || instance->object == nullptr) return 0;
    AutomationObject* object = instance->object;
    const std::u16string name = NameOf(context, atom);
    const Value none[1] = {MakeInteger(0)};
    BoundMember member;
    if (!isSet) {
        if (!LookUpMember(object->dispatch, name, LookupKind::Get, &member)) return 0;
        InvokeMember(context, ClassOf(klass), object->dispatch, member, none, nullptr, io);
        return 1;
    }
    if (io->tag == ValueTag::Function &&
        SetEventHandler(object->eventSink, object, LowerName(name.data(), name.size()), *io))
        return 1;
    if (!LookUpMember(object->dispatch, name, LookupKind::Put, &member)) return 0;
    Value ignored;
    InvokeMember(context, ClassOf(klass), object->dispatch, member, none, io, &ignored);
    return 1;
}

// obj[i]: the object's default member with the index; obj["name"]: the
// property of that name.
int IndexElement(ScriptContext* context, NativeClass* klass, void* data, const Value& key,
                 Value* out) {
    auto* instance = static_cast<AutomationInstance*>(data);
    if (instance == nullptr || instance->object == nullptr) return 0;
    if (key.tag == ValueTag::String) {
        char* name = StringToAnsi(context, key);
        const Atom atom = InternAtom(context, name);
        ContextFree(name);
        return PropertyByName(context, klass, data, atom, 0, out);
    }
    VARIANT argument;
    ScriptToVariant(context, key, &argument);
    DISPPARAMS params = {&argument, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = instance->object->dispatch->Invoke(DISPID_VALUE, IID_NULL, 0,
                                                          DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                                          &params, &result, nullptr, nullptr);
    VariantClear(&argument);
    if (FAILED(hr)) return 0;
    *out = VariantToScript(context, ClassOf(klass), result);
    VariantClear(&result);
    return 1;
}

void FinalizeAutomation(ScriptContext* context, NativeClass*, void* data) {
    auto* instance = static_cast<AutomationInstance*>(data);
    if (instance == nullptr || instance->object == nullptr) return;
    AutomationObject* object = instance->object;
    AutomationQuietScope quiet;
    DisconnectEventSink(object->eventSink);
    DisconnectNotifySink(object->notifySink);
    object->dispatch->Release();
    delete object;
    instance->object = nullptr;
}

void MarkAutomation(ScriptContext* context, NativeClass*, void* data) {
    auto* instance = static_cast<AutomationInstance*>(data);
    if (instance == nullptr || instance->object == nullptr) return;
    MarkEventSink(context, instance->object->eventSink);
    MarkNotifySink(context, instance->object->notifySink);
}

void FreeAutomationClass(ScriptContext* context, void* data) {
    auto* klass = static_cast<AutomationClass*>(data);
    for (auto& entry : klass->handedOut) entry.second->Release();
    delete klass;
}

const ClassSpec kAutomationClass = {
    .name = "ActiveXObject",
    .text = u"[object ActiveXObject]",
    .about =
        "COM automation objects by ProgID, class identifier or moniker: "
        "[new] ActiveXObject(name); null (with the system's message in the error text) "
        "when none can be made",
    .methods = kMethods,
    .method = AutomationMethod,
    .properties = kProperties,
    .property = AutomationProperty,
    .otherMethods = CallByName,
    .otherProperties = PropertyByName,
    .call = CallClass,
    .construct = Construct,
    .finalize = FinalizeAutomation,
    .mark = MarkAutomation,
    .index = IndexElement,
    .instanceSize = sizeof(AutomationInstance),
    .otherMembers = kOtherMembers,
};

}  // namespace

AutomationObject* AutomationObjectOf(ScriptContext*, const Value& value) {
    if (value.tag != ValueTag::Native || value.native == nullptr || value.native->data == nullptr ||
        ClassSpecOf(value.native->klass) != &kAutomationClass)
        return nullptr;
    return static_cast<AutomationInstance*>(value.native->data)->object;
}

IDispatch* AutomationDispatchOf(ScriptContext* context, const Value& value) {
    AutomationObject* object = AutomationObjectOf(context, value);
    return object != nullptr ? object->dispatch : nullptr;
}

Value WrapDispatch(ScriptContext* context, AutomationClass* klass, IDispatch* dispatch) {
    if (klass == nullptr || klass->native == nullptr || dispatch == nullptr) return MakeNull();
    Value out;
    auto* instance = NewInstanceOf<AutomationInstance>(context, klass->native, &out);
    auto* object = new AutomationObject;
    object->context = context;
    object->klass = klass;
    object->dispatch = dispatch;
    dispatch->AddRef();
    instance->object = object;
    FindSourceInterfaces(klass, dispatch, &object->sourceInterfaces);
    if (!object->sourceInterfaces.empty()) object->eventSink = ConnectEventSink(object, out);
    return out;
}

Value NewAutomationValue(ScriptContext* context, IDispatch* dispatch) {
    Value global = GetGlobal(context, "ActiveXObject");
    if (global.tag != ValueTag::Native || global.native == nullptr) return MakeNull();
    return WrapDispatch(context, ClassOf(global.native->klass), dispatch);
}

void RegisterAutomationClasses(ScriptContext* context) {
    // The user-interface thread's apartment, entered once for the process.
    static const HRESULT initialized = CoInitialize(nullptr);
    (void)initialized;
    auto* klass = new AutomationClass;
    klass->native = DefineClass(context, kAutomationClass, klass, FreeAutomationClass);
    RegisterEnumeratorClass(context);
}

}  // namespace kelpo
