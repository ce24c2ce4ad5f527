// A connection point: of the event dispinterface, where each event is
// raised synchronously through IDispatch::Invoke of every connected sink in
// the order they connected, or of IPropertyNotifySink, whose sinks hear
// OnChanged after a property changed.
#pragma once

#include <ocidl.h>
#include <olectl.h>

#include <vector>

namespace kelpo::control {

class EventConnection final : public IConnectionPoint {
public:
    // `container` owns this connection point; references to it go there.
    // `connection` is the event dispinterface or IID_IPropertyNotifySink.
    EventConnection(IConnectionPointContainer* container, const IID& connection)
        : container_(container), connection_(connection) {}
    ~EventConnection();
    EventConnection(const EventConnection&) = delete;
    EventConnection& operator=(const EventConnection&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* id) override;
    HRESULT STDMETHODCALLTYPE
    GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override;

    // `arguments` in the order of the event's parameters (they are passed
    // reversed, as DISPPARAMS wants them). Sinks may disconnect, connect or
    // release the control while an event runs.
    void Fire(DISPID event, const VARIANT* arguments, UINT count);
    // IPropertyNotifySink::OnChanged of every sink.
    void NotifyChanged(DISPID property);
    // Drops every sink (the control is closing).
    void DisconnectAll();

private:
    // `dispatch` is the sink's IPropertyNotifySink on a notification point.
    struct Sink {
        DWORD cookie;
        IDispatch* dispatch;
    };
    bool Notifies() const { return IsEqualIID(connection_, IID_IPropertyNotifySink) != 0; }

    IConnectionPointContainer* container_;
    IID connection_;
    std::vector<Sink> sinks_;
    DWORD nextCookie_ = 1;
};

}  // namespace kelpo::control
