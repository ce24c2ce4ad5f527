// The COM objects through which automation objects call scripts: the event
// sink connected to an object's default source interfaces, and the
// property notification sink. Both run handlers on the thread that made
// them and never let a script error leave through COM.
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdio>
#include <map>
#include <vector>

#include "runtime/script_api.h"
#include "syslib/automation_internal_win32.h"
#include "syslib/automation_win32.h"
#include "syslib/engine_entry.h"

namespace kelpo {
namespace {

// Connects script handlers to the calls a COM object makes outward. ConnectEventSink builds an
// EventSink, advises it on each of the object's default source interfaces through
// IConnectionPointContainer, and keeps it only when at least one connection succeeded.
// SetEventHandler maps an event's lower-case name, through the class's source table, to the member
// id the object will pass to Invoke. Invoke then converts the arguments to script values, runs the
// handler, and writes boxed output parameters back. PropertyNotifySink works the same way for
// IPropertyNotifySink and passes the member's name. Close must come before the creator's Release,
// so that connections are undone and later calls reach no script; an open AutomationQuietScope
// silences every handler.
struct Connection {
    IConnectionPoint* point;
    DWORD cookie;
};

// On success the point stays referenced in `out` until Disconnect. On any failure nothing is held
// and `out` is left untouched, which PropertyNotifySink relies on to keep its null point.
bool Connect(IDispatch* dispatch, const IID& id, IUnknown* sink, Connection* out) {
    IConnectionPointContainer* container = nullptr;
    if (FAILED(dispatch->QueryInterface(IID_IConnectionPointContainer,
                                        reinterpret_cast<void**>(&container))))
        return false;
    IConnectionPoint* point = nullptr;
    HRESULT hr = container->FindConnectionPoint(id, &point);
    // The container is no longer needed once the point is found, because the point holds its own
    // reference.
    container->Release();
    if (FAILED(hr) || point == nullptr) return false;
    DWORD cookie = 0;
    // While advised, the connection point holds its own reference to the sink, so the sink's count
    // stays above the creator's single reference.
    if (FAILED(point->Advise(sink, &cookie))) {
        point->Release();
        return false;
    }
    *out = Connection{point, cookie};
    return true;
}

// Unadvise has to come before Release, because the cookie is only meaningful on a live point. The
// null point tells PropertyNotifySink::Close that nothing is connected any more.
void Disconnect(Connection& connection) {
    connection.point->Unadvise(connection.cookie);
    connection.point->Release();
    connection.point = nullptr;
}

// Runs a handler with `this` = the script object; false when it raised.
bool RunHandler(ScriptContext* context, const Value& self, const Value& handler,
                std::vector<Value>& args, Value* result) {
    EngineEntryScope entry;
    return CatchRaise(context, [&] {
        CallbackRoots roots(context);
        roots.Push(handler);
        roots.Push(self);
        // args[0] is reserved for the argument count, so only args[1..] are rooted. It is then set
        // to the number of real arguments; for example, three event arguments give a vector of
        // four with args[0] = 3.
        for (size_t i = 1; i < args.size(); ++i) roots.Push(args[i]);
        args[0] = MakeInteger(static_cast<int64_t>(args.size() - 1));
        Value function = handler;
        Value receiver = self;
        // `result` is written only when the call succeeded and the caller asked for it; otherwise
        // it keeps its previous value.
        if (CallValue(context, &receiver, &function, static_cast<int>(args.size()), args.data()) &&
            result != nullptr)
            *result = ContextResult(context);
    });
}

// Sinks run on the one user-interface thread.
int quietScopes = 0;

}  // namespace

// A counter rather than a flag, so scopes can nest and handlers stay off until the outermost scope
// ends.
AutomationQuietScope::AutomationQuietScope() { ++quietScopes; }
AutomationQuietScope::~AutomationQuietScope() { --quietScopes; }
bool AutomationIsQuiet() { return quietScopes > 0; }

class EventSink final : public IDispatch {
public:
    EventSink(AutomationObject* object, const Value& self) : object_(object), self_(self) {}

    // A connection point may query the sink for the source interface it serves. Every IID recorded
    // by Advise is therefore answered, and all of them share the one IDispatch table.
    STDMETHODIMP QueryInterface(REFIID id, void** out) override {
        if (out == nullptr) return E_POINTER;
        bool known = IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch);
        for (const IID& source : sources_) known = known || IsEqualIID(id, source);
        if (!known) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    // The counts are plain, not interlocked, because the sink is used only on the thread that made
    // it.
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count != nullptr) *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    // Every path returns S_OK with an empty result. Events without a function handler, a closed
    // sink (null object_) and a quiet scope are all accepted silently.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO*, UINT*) override {
        if (result != nullptr) VariantInit(result);
        if (object_ == nullptr || AutomationIsQuiet()) return S_OK;
        auto found = handlers_.find(id);
        if (found == handlers_.end() || found->second.function.tag != ValueTag::Function)
            return S_OK;
        AddRef();  // the handler may drop the object and with it this sink
        // Nothing may unwind into the object that raised the event.
        try {
            Fire(found->second, params);
        } catch (...) {}
        Release();
        return S_OK;
    }

    // Each IID is recorded before connecting, so QueryInterface already answers for it if the
    // point queries the sink during Advise. It stays recorded even when that connection fails.
    void Advise(IDispatch* dispatch) {
        for (const IID& id : object_->sourceInterfaces) {
            sources_.push_back(id);
            Connection connection;
            if (Connect(dispatch, id, this, &connection)) connections_.push_back(connection);
        }
    }
    bool Connected() const { return !connections_.empty(); }

    // The object's source interfaces are searched in order, and the handler binds to the first
    // callable function of that name; a name known only as a put is not an event. Setting a
    // handler again replaces the one stored for that call id.
    bool SetHandler(const std::u16string& lowerName, const Value& function) {
        for (const IID& id : object_->sourceInterfaces) {
            auto source = object_->klass->sources.find(GuidKey(id));
            if (source == object_->klass->sources.end()) continue;
            auto entry = source->second.functions.find(lowerName);
            if (entry == source->second.functions.end() || entry->second.callId == DISPID_UNKNOWN)
                continue;
            handlers_[entry->second.callId] = Handler{function, entry->second.outPositions};
            return true;
        }
        return false;
    }

    // Nulling object_ makes any Invoke that still arrives do nothing. Clearing the handlers stops
    // them from being marked. The sink itself lives on until its last COM reference is released.
    void Close() {
        for (Connection& connection : connections_) Disconnect(connection);
        connections_.clear();
        handlers_.clear();
        object_ = nullptr;
    }

    // Marks each stored handler function, so a collection keeps it while the sink refers to it.
    void Mark(ScriptContext* context) {
        for (auto& entry : handlers_) GcMarkValue(context, entry.second.function);
    }

private:
    struct Handler {
        Value function;
        std::vector<int> outPositions;
    };

    ~EventSink() = default;

    // DISPPARAMS lists arguments last-first, so with count 3, rgvarg[2] becomes args[1]. An output
    // position p counts from the last argument and maps to args[count - p]: position 0 is args[3],
    // position 2 is args[1]. Each output argument is replaced by an object whose "value" starts as
    // the converted input. After the handler returns, "value" is written back to rgvarg[count -
    // k], the same VARIANT it came from.
    void Fire(const Handler& handler, DISPPARAMS* params) {
        ScriptContext* context = object_->context;
        AutomationClass* klass = object_->klass;
        const UINT count = params != nullptr ? params->cArgs : 0;
        // args[0] is left for RunHandler to fill with the count.
        std::vector<Value> args(count + 1, MakeUndefined());
        std::vector<ScriptObject*> boxes(count, nullptr);
        const Value function = handler.function;
        // A raise during conversion or boxing abandons the event before the handler runs.
        CatchRaise(context, [&] {
            CallbackRoots roots(context);
            roots.Push(function);
            // Declared order is the reverse of the DISPPARAMS order.
            for (UINT i = 0; i < count; ++i) {
                args[i + 1] = VariantToScript(context, klass, params->rgvarg[count - 1 - i]);
                roots.Push(args[i + 1]);
            }
            for (int position : handler.outPositions) {
                // A position outside the arguments actually passed is skipped.
                if (position < 0 || static_cast<UINT>(position) >= count) continue;
                const UINT k = count - static_cast<UINT>(position);
                ScriptObject* box = NewObject(context);
                PutProperty(context, box, InternAtom(context, "value"), args[k]);
                boxes[k - 1] = box;
                args[k] = MakeObject(box);
                roots.Push(args[k]);
            }
            // When the handler raised, nothing is written back, so the caller's output parameters
            // keep their values.
            if (!RunHandler(context, self_, function, args, nullptr)) return;
            const Atom value = InternAtom(context, "value");
            for (UINT k = 1; k <= count; ++k) {
                if (boxes[k - 1] == nullptr) continue;
                Value written = MakeUndefined();
                GetProperty(context, boxes[k - 1], value, &written);
                // A handler that never assigns .value writes back the converted input it was
                // given.
                WriteBackReference(context, written, &params->rgvarg[count - k]);
            }
        });
    }

    // Starts at 1 for the creator; that reference is given up by DisconnectEventSink, or by
    // ConnectEventSink when nothing connected.
    ULONG references_ = 1;
    AutomationObject* object_;
    // The script object, passed as `this` to every handler.
    Value self_;
    std::vector<IID> sources_;
    std::vector<Connection> connections_;
    std::map<DISPID, Handler> handlers_;
};

// OnChanged runs the changed handler, and OnRequestEdit asks the willChange handler whether an
// edit may proceed. Both receive the member's name as their only argument.
class PropertyNotifySink final : public IPropertyNotifySink {
public:
    PropertyNotifySink(AutomationObject* object, const Value& self)
        : object_(object), self_(self) {}

    STDMETHODIMP QueryInterface(REFIID id, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (!IsEqualIID(id, IID_IUnknown) && !IsEqualIID(id, IID_IPropertyNotifySink)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IPropertyNotifySink*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    // The handler's answer and any failure are ignored, because a change that already happened
    // cannot be refused.
    STDMETHODIMP OnChanged(DISPID id) override {
        Value ignored;
        Notify(changed_, id, &ignored);
        return S_OK;
    }
    // With no handler, a closed sink or a quiet scope, the edit is allowed. A handler that raised
    // refuses it. Only a true Boolean or a non-zero Integer allows it; returning a string or
    // nothing refuses.
    STDMETHODIMP OnRequestEdit(DISPID id) override {
        if (object_ == nullptr || willChange_.tag != ValueTag::Function || AutomationIsQuiet())
            return S_OK;
        Value answer = MakeUndefined();
        if (!Notify(willChange_, id, &answer)) return S_FALSE;
        const bool allowed = (answer.tag == ValueTag::Boolean && answer.boolean != 0) ||
                             (answer.tag == ValueTag::Integer && answer.integer != 0);
        return allowed ? S_OK : S_FALSE;
    }

    bool Advise(IDispatch* dispatch) {
        return Connect(dispatch, IID_IPropertyNotifySink, this, &connection_);
    }
    // The check covers a sink whose Advise failed: its connection is still the null initial one.
    void Close() {
        if (connection_.point != nullptr) Disconnect(connection_);
        changed_ = willChange_ = MakeUndefined();
        object_ = nullptr;
    }
    void SetHandler(bool willChange, const Value& handler) {
        (willChange ? willChange_ : changed_) = handler;
    }
    void Mark(ScriptContext* context) {
        GcMarkValue(context, changed_);
        GcMarkValue(context, willChange_);
    }

private:
    ~PropertyNotifySink() = default;

    // The member's name, or its id in decimal when the type information
    // has none.
    Value NameOf(ScriptContext* context, DISPID id) {
        // For example, id 7 without a name in type information index 0 gives the string "7".
        // Sixteen bytes hold any 32-bit id, since "-2147483648" is eleven characters.
        ITypeInfo* info = nullptr;
        Value name = MakeUndefined();
        if (SUCCEEDED(object_->dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info)) && info) {
            BSTR text = nullptr;
            UINT count = 0;
            if (SUCCEEDED(info->GetNames(id, &text, 1, &count)) && count == 1 && text != nullptr)
                name =
                    NewString(context, reinterpret_cast<const char16_t*>(text), SysStringLen(text));
            // `text` stays null when GetNames fails, and freeing a null BSTR does nothing.
            SysFreeString(text);
            info->Release();
        }
        if (name.tag == ValueTag::String) return name;
        char digits[16];
        snprintf(digits, sizeof digits, "%ld", static_cast<long>(id));
        return NewStringFromCString(context, digits);
    }

    // Returns true without running anything when the sink is closed, the handler is not a
    // function, or a quiet scope is open. Returns false when the handler raised. The AddRef keeps
    // the sink alive if the handler drops its object.
    bool Notify(const Value& handler, DISPID id, Value* answer) {
        if (object_ == nullptr || handler.tag != ValueTag::Function || AutomationIsQuiet())
            return true;
        ScriptContext* context = object_->context;
        AddRef();
        bool ok = false;
        const Value function = handler;
        try {
            CatchRaise(context, [&] {
                CallbackRoots roots(context);
                roots.Push(function);
                // Slot 0 is filled with the count by RunHandler; slot 1 holds the member's name.
                std::vector<Value> args(2);
                args[1] = NameOf(context, id);
                ok = RunHandler(context, self_, function, args, answer);
            });
        } catch (...) {
            ok = false;  // out of memory: the notification is lost, not the process
        }
        Release();
        return ok;
    }

    ULONG references_ = 1;
    AutomationObject* object_;
    Value self_;
    Connection connection_ = {nullptr, 0};
    Value changed_ = MakeUndefined();
    Value willChange_ = MakeUndefined();
};

// When no source interface connected, the sink is closed and its only reference released, which
// deletes it, and null is returned.
EventSink* ConnectEventSink(AutomationObject* object, const Value& self) {
    auto* sink = new EventSink(object, self);
    sink->Advise(object->dispatch);
    if (sink->Connected()) return sink;
    sink->Close();
    sink->Release();
    return nullptr;
}

// Also false for a null sink, as for an object whose events never connected.
bool SetEventHandler(EventSink* sink, AutomationObject*, const std::u16string& lowerName,
                     const Value& function) {
    return sink != nullptr && sink->SetHandler(lowerName, function);
}

// The sink may outlive this call, for example while its own Invoke holds a reference, but after
// Close it no longer reaches the object.
void DisconnectEventSink(EventSink* sink) {
    if (sink == nullptr) return;
    sink->Close();
    sink->Release();
}

void MarkEventSink(ScriptContext* context, EventSink* sink) {
    if (sink != nullptr) sink->Mark(context);
}

// A failed Advise leaves the sink with only the creator's reference, so Release deletes it.
PropertyNotifySink* ConnectNotifySink(AutomationObject* object, const Value& self) {
    auto* sink = new PropertyNotifySink(object, self);
    if (sink->Advise(object->dispatch)) return sink;
    sink->Close();
    sink->Release();
    return nullptr;
}

void DisconnectNotifySink(PropertyNotifySink* sink) {
    if (sink == nullptr) return;
    sink->Close();
    sink->Release();
}

void SetNotifyHandler(PropertyNotifySink* sink, bool willChange, const Value& handler) {
    if (sink != nullptr) sink->SetHandler(willChange, handler);
}

void MarkNotifySink(ScriptContext* context, PropertyNotifySink* sink) {
    if (sink != nullptr) sink->Mark(context);
}

}  // namespace kelpo
