// Type information built from the member table with CreateDispTypeInfo (no
// type library file): IDispatch::GetTypeInfo gives the dispatch interface.
// IProvideClassInfo gives the class, made in memory with its event
// interface (FSCommand, OnReadyStateChange, OnProgress) as the default
// source, so hosts can find the events' names; IProvideClassInfo2 names
// the event interface too.
#include "player/control/player_control.h"

#include <vector>

#include "player/control/dispatch_members.h"
#include "player/control/identifiers.h"

namespace kelpo::control {

namespace {

// Descriptions of the table that CreateDispTypeInfo reads; they live as
// long as the process, so type infos never outlive them.
struct TypeDescription {
    // Holds every PARAMDATA for methods and property puts; METHODDATA entries point into this
    // vector.
    std::vector<PARAMDATA> parameters;
    std::vector<METHODDATA> methods;
    INTERFACEDATA data{};
};

const TypeDescription& Description() {
    static const TypeDescription description = [] {
        TypeDescription d;
        size_t count = 0;
        const DispatchMember* members = DispatchMembers(count);
        // Reserved up front so that the pointers taken below stay valid: a push_back beyond
        // capacity would move the storage and leave the earlier METHODDATA pointing at freed
        // memory. This holds as long as no member has more than kMaxParameters parameters, plus
        // one "value" per property.
        d.parameters.reserve(count * kMaxParameters + count);
        for (size_t m = 0; m < count; ++m) {
            const DispatchMember& member = members[m];
            auto* name = const_cast<OLECHAR*>(member.name);
            UINT methodIndex =
                static_cast<UINT>(d.methods.size()) + 7;  // after IUnknown and IDispatch
            if (member.kind == MemberKind::Method) {
                PARAMDATA* first = d.parameters.data() + d.parameters.size();
                for (int p = 0; p < member.parameterCount; ++p)
                    d.parameters.push_back(
                        PARAMDATA{const_cast<OLECHAR*>(member.parameters[p].name),
                                  member.parameters[p].type});
                // A method with no parameters passes a null parameter pointer instead of one past
                // the end.
                d.methods.push_back(METHODDATA{name, member.parameterCount ? first : nullptr,
                                               member.id, methodIndex, CC_STDCALL,
                                               static_cast<UINT>(member.parameterCount),
                                               DISPATCH_METHOD, member.type});
                continue;
            }
            // Every member that is not a method gets a property get. Only MemberKind::Property
            // also gets a put that takes one parameter, "value", and returns VT_EMPTY, so the
            // other kinds are read-only.
            d.methods.push_back(METHODDATA{name, nullptr, member.id, methodIndex, CC_STDCALL, 0,
                                           DISPATCH_PROPERTYGET, member.type});
            if (member.kind == MemberKind::Property) {
                PARAMDATA* value = d.parameters.data() + d.parameters.size();
                d.parameters.push_back(PARAMDATA{const_cast<OLECHAR*>(L"value"), member.type});
                d.methods.push_back(METHODDATA{name, value, member.id, methodIndex + 1, CC_STDCALL,
                                               1, DISPATCH_PROPERTYPUT, VT_EMPTY});
            }
        }
        // Set after the loop, once `methods` has stopped growing; moving a vector keeps its
        // buffer, so these pointers still hold in the returned copy.
        d.data.pmethdata = d.methods.data();
        d.data.cMembers = static_cast<UINT>(d.methods.size());
        return d;
    }();
    return description;
}

// The class type info; its first implemented interface is the dispatch one.
HRESULT ClassTypeInfo(ITypeInfo** info) {
    // Implemented type 0 of the resulting class info is the dispatch interface built from
    // Description().
    return CreateDispTypeInfo(const_cast<INTERFACEDATA*>(&Description().data),
                              LOCALE_SYSTEM_DEFAULT, info);
}

// One event of the event interface: its id, name and parameters.
struct EventDescription {
    DISPID id;
    // `names` holds count + 1 entries and `types` holds count, so each row's count must match how
    // many of them it fills.
    const wchar_t* names[3];  // the event's, then its parameters'
    VARTYPE types[2];
    UINT count;
};

const EventDescription kEvents[] = {
    {kEventFsCommand, {L"FSCommand", L"command", L"args"}, {VT_BSTR, VT_BSTR}, 2},
    {kEventReadyStateChange, {L"OnReadyStateChange", L"newState", nullptr}, {VT_I4}, 1},
    {kEventProgress, {L"OnProgress", L"percentDone", nullptr}, {VT_I4}, 1},
};

HRESULT AddEvents(ICreateTypeInfo* events) {
    HRESULT result = events->SetGuid(kEventsInterfaceId);
    UINT index = 0;
    for (const EventDescription& event : kEvents) {
        // Checked at the top of each pass, so a failed SetGuid or a failed earlier event stops the
        // loop before the next function is added.
        if (FAILED(result)) return result;
        ELEMDESC parameters[2] = {};
        for (UINT p = 0; p < event.count; ++p) {
            parameters[p].tdesc.vt = event.types[p];
            parameters[p].paramdesc.wParamFlags = PARAMFLAG_FIN;
        }
        FUNCDESC function = {};
        function.memid = event.id;
        function.funckind = FUNC_DISPATCH;
        function.invkind = INVOKE_FUNC;
        function.callconv = CC_STDCALL;
        function.cParams = static_cast<SHORT>(event.count);
        function.lprgelemdescParam = parameters;
        function.elemdescFunc.tdesc.vt = VT_VOID;
        result = events->AddFuncDesc(index, &function);
        if (SUCCEEDED(result))
            result = events->SetFuncAndParamNames(index, const_cast<LPOLESTR*>(event.names),
                                                  event.count + 1);
        ++index;
    }
    // The layout is built only once every function has been added without error.
    return SUCCEEDED(result) ? events->LayOut() : result;
}

// The class with the event interface as its default source, in a type
// library that lives only in memory.
HRESULT ClassWithEvents(ITypeInfo** info) {
    ICreateTypeLib2* library = nullptr;
    HRESULT result =
        CreateTypeLib2(sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32, L"kelpo-player.tlb", &library);
    if (FAILED(result)) return result;
    ICreateTypeInfo* events = nullptr;
    ICreateTypeInfo* coclass = nullptr;
    ITypeInfo* eventsInfo = nullptr;
    result = library->CreateTypeInfo(const_cast<LPOLESTR>(L"_IShockwaveFlashEvents"),
                                     TKIND_DISPATCH, &events);
    if (SUCCEEDED(result)) result = AddEvents(events);
    if (SUCCEEDED(result))
        result = events->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&eventsInfo));
    if (SUCCEEDED(result))
        result = library->CreateTypeInfo(const_cast<LPOLESTR>(L"ShockwaveFlash"), TKIND_COCLASS,
                                         &coclass);
    HREFTYPE reference = 0;
    if (SUCCEEDED(result)) result = coclass->SetGuid(kControlClassId);
    // The reference becomes implemented type 0, and the flags mark it as the default source that
    // hosts take as the event interface.
    if (SUCCEEDED(result)) result = coclass->AddRefTypeInfo(eventsInfo, &reference);
    if (SUCCEEDED(result)) result = coclass->AddImplType(0, reference);
    if (SUCCEEDED(result))
        result = coclass->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    if (SUCCEEDED(result)) result = coclass->LayOut();
    if (SUCCEEDED(result))
        result = coclass->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(info));
    // Local references are released on every path; on success, *info holds its own reference for
    // the caller.
    if (eventsInfo) eventsInfo->Release();
    if (coclass) coclass->Release();
    if (events) events->Release();
    library->Release();
    return result;
}

}  // namespace

HRESULT PlayerControl::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT PlayerControl::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    // Building Description() can throw from vector growth; the catch turns that into E_OUTOFMEMORY
    // so that no exception crosses the COM call.
    try {
        ITypeInfo* typeClass = nullptr;
        HRESULT result = ClassTypeInfo(&typeClass);
        if (FAILED(result)) return result;
        HREFTYPE reference = 0;
        // The interface is reached through the class's first implemented type; the class info is
        // released whatever the result.
        result = typeClass->GetRefTypeOfImplType(0, &reference);
        if (SUCCEEDED(result)) result = typeClass->GetRefTypeInfo(reference, info);
        typeClass->Release();
        return result;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT PlayerControl::GetClassInfo(ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    try {
        // Without a type library in memory the class still describes itself,
        // only without its events.
        if (SUCCEEDED(ClassWithEvents(info))) return S_OK;
        return ClassTypeInfo(info);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT PlayerControl::GetGUID(DWORD kind, GUID* guid) {
    if (!guid) return E_POINTER;
    // Only the default source dispatch IID is supported, and it matches the GUID that AddEvents
    // puts on the events type.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    *guid = kEventsInterfaceId;
    return S_OK;
}

}  // namespace kelpo::control
