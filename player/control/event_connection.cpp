// The event connection point.
#include "player/control/event_connection.h"

#include "player/control/com_enumerators.h"
#include "player/control/identifiers.h"

namespace kelpo::control {

// Any sinks still connected are released here.
EventConnection::~EventConnection() { DisconnectAll(); }

HRESULT EventConnection::QueryInterface(REFIID id, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IConnectionPoint)) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// There is no count of its own; references go to the container, which must outlive this point.
ULONG EventConnection::AddRef() { return container_->AddRef(); }

ULONG EventConnection::Release() { return container_->Release(); }

HRESULT EventConnection::GetConnectionInterface(IID* id) {
    if (!id) return E_POINTER;
    *id = connection_;
    return S_OK;
}

HRESULT EventConnection::GetConnectionPointContainer(IConnectionPointContainer** container) {
    if (!container) return E_POINTER;
    *container = container_;
    container_->AddRef();
    return S_OK;
}

// The cookie is zeroed first so every failure leaves 0. On an event point a plain IDispatch is
// accepted after the event dispinterface. On a notification point only IPropertyNotifySink is
// accepted. The reference from QueryInterface is held until Unadvise or DisconnectAll. Cookies
// start at 1.
HRESULT EventConnection::Advise(IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    IDispatch* dispatch = nullptr;
    // Sinks implement the event dispinterface; plain IDispatch sinks serve too.
    if (FAILED(sink->QueryInterface(connection_, reinterpret_cast<void**>(&dispatch))) &&
        (Notifies() ||
         FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))))
        return CONNECT_E_CANNOTCONNECT;
    try {
        sinks_.push_back(Sink{nextCookie_, dispatch});
    } catch (...) {
        // The reference just taken is given back when the list cannot grow.
        dispatch->Release();
        return E_OUTOFMEMORY;
    }
    *cookie = nextCookie_++;
    return S_OK;
}

HRESULT EventConnection::Unadvise(DWORD cookie) {
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->cookie == cookie) {
            IDispatch* dispatch = it->dispatch;
            // The entry leaves the list before Release, so code run by Release finds it already
            // gone.
            sinks_.erase(it);
            dispatch->Release();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT EventConnection::EnumConnections(IEnumConnections** connections) {
    if (!connections) return E_POINTER;
    try {
        std::vector<CONNECTDATA> list;
        for (const Sink& sink : sinks_) list.push_back(CONNECTDATA{sink.dispatch, sink.cookie});
        return NewConnectionEnumerator(list, connections);
    } catch (...) {
        *connections = nullptr;
        return E_OUTOFMEMORY;
    }
}

// Sinks are copied and each is AddRef'd, so sinks that disconnect, connect or release the control
// during an Invoke neither break the loop nor are freed in mid-call. New sinks first hear the next
// event. Arguments (a, b, c) become rgvarg {c, b, a}. Invoke's results are cleared, and its
// HRESULTs are ignored.
void EventConnection::Fire(DISPID event, const VARIANT* arguments, UINT count) {
    if (Notifies()) return;
    std::vector<Sink> targets;
    std::vector<VARIANT> reversed;
    try {
        targets = sinks_;
        reversed.assign(arguments, arguments + count);
    } catch (...) {
        return;  // out of memory: the event is lost, not the process
    }
    for (const Sink& sink : targets) sink.dispatch->AddRef();
    // The caller keeps the argument values alive; the copies share them.
    for (UINT i = 0; i < count; ++i) reversed[i] = arguments[count - 1 - i];
    DISPPARAMS params{count ? reversed.data() : nullptr, nullptr, count, 0};
    for (const Sink& sink : targets) {
        VARIANT result;
        VariantInit(&result);
        sink.dispatch->Invoke(event, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                              &result, nullptr, nullptr);
        VariantClear(&result);
    }
    for (const Sink& sink : targets) sink.dispatch->Release();
}

void EventConnection::NotifyChanged(DISPID property) {
    if (!Notifies()) return;
    std::vector<Sink> targets;
    try {
        targets = sinks_;
    } catch (...) {
        return;
    }
    for (const Sink& sink : targets) sink.dispatch->AddRef();
    // On this point each entry holds an IPropertyNotifySink, taken in Advise.
    for (const Sink& sink : targets)
        reinterpret_cast<IPropertyNotifySink*>(sink.dispatch)->OnChanged(property);
    for (const Sink& sink : targets) sink.dispatch->Release();
}

void EventConnection::DisconnectAll() {
    std::vector<Sink> dropped;
    // The list is emptied before any Release, so calls made back during a Release see no sinks.
    dropped.swap(sinks_);
    for (const Sink& sink : dropped) sink.dispatch->Release();
}

}  // namespace kelpo::control
