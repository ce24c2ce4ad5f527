// Type information of automation objects: finding a member by name with
// its declared parameter and result types, and finding an object's
// default event interfaces with their functions.
#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>

#include <cstring>

#include "syslib/automation_internal_win32.h"

namespace kelpo {
namespace {

// Reads the type information of automation objects. LookUpMember binds a name through ITypeComp,
// trying invoke kinds in a fixed order, and Bind with DescribeFunction turns the function or
// dispatch property found into a BoundMember with resolved parameter types, defaults and result.
// Objects without type information fall back to GetIDsOfNames and untyped arguments.
// FindSourceInterfaces locates coclasses, either through IProvideClassInfo or by scanning the
// object's type library, and enters each default source interface into the class table once, keyed
// by GUID bytes, with call and put ids and output positions counted from the last parameter.
// Resolve reduces each declared type to the VARTYPE a call passes.
constexpr int kMaxOutPositions = 16;
// Aliases of aliases end here: a type library that loops is not followed.
constexpr int kMaxAliasDepth = 16;

// Pointers set byRef, except pointers to interfaces: IDispatch** resolves twice to VT_DISPATCH and
// ends not by reference, while long* gives VT_I4 by reference. Enums become VT_I4, dual interfaces
// and dispinterfaces become VT_DISPATCH, and other interfaces become VT_UNKNOWN. Any other
// user-defined type, a failed lookup or too deep a chain stays VT_VARIANT.
DeclaredType Resolve(ITypeInfo* info, const TYPEDESC& type, int depth = 0) {
    DeclaredType out;
    if (depth > kMaxAliasDepth) return out;
    switch (type.vt) {
        case VT_PTR: {
            if (type.lptdesc == nullptr) return out;
            DeclaredType target = Resolve(info, *type.lptdesc, depth + 1);
            // A pointer to an interface is the interface itself.
            if (target.vt == VT_DISPATCH || target.vt == VT_UNKNOWN) return target;
            target.byRef = true;
            return target;
        }
        case VT_USERDEFINED: {
            ITypeInfo* referenced = nullptr;
            if (FAILED(info->GetRefTypeInfo(type.hreftype, &referenced))) return out;
            TYPEATTR* attributes = nullptr;
            if (SUCCEEDED(referenced->GetTypeAttr(&attributes))) {
                switch (attributes->typekind) {
                    case TKIND_ALIAS:
                        out = Resolve(referenced, attributes->tdescAlias, depth + 1);
                        break;
                    case TKIND_ENUM: out.vt = VT_I4; break;
                    case TKIND_DISPATCH:
                    case TKIND_INTERFACE:
                        out.vt = (attributes->wTypeFlags & TYPEFLAG_FDISPATCHABLE) ||
                                         attributes->typekind == TKIND_DISPATCH
                                     ? VT_DISPATCH
                                     : VT_UNKNOWN;
                        break;
                    default: break;
                }
                referenced->ReleaseTypeAttr(attributes);
            }
            referenced->Release();
            return out;
        }
        // Unsigned and machine-sized integers are all passed as VT_I4.
        case VT_UI4:
        case VT_UINT:
        case VT_INT: out.vt = VT_I4; return out;
        case VT_VOID: out.vt = VT_EMPTY; return out;
        case VT_HRESULT: out.vt = VT_ERROR; return out;
        default: out.vt = type.vt; return out;
    }
}

// VT_ERROR with DISP_E_PARAMNOTFOUND is the usual IDispatch marker for an omitted optional
// argument.
VARIANT NotFound() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

// A last parameter flagged both out and retval becomes the result, with its pointer level dropped.
// For example, Count([out, retval] long*) gives no parameters and a VT_I4 result. Otherwise the
// declared return stays the result, so an HRESULT gives VT_ERROR. Parameters and defaults are
// appended in step, so member must be reset beforehand.
void DescribeFunction(ITypeInfo* info, const FUNCDESC* function, BoundMember* member) {
    member->id = function->memid;
    member->invokeKind = static_cast<WORD>(function->invkind);
    int count = function->cParams;
    member->result = Resolve(info, function->elemdescFunc.tdesc);
    if (count > 0) {
        const PARAMDESC& last = function->lprgelemdescParam[count - 1].paramdesc;
        if ((last.wParamFlags & (PARAMFLAG_FOUT | PARAMFLAG_FRETVAL)) ==
            (PARAMFLAG_FOUT | PARAMFLAG_FRETVAL)) {
            member->result = Resolve(info, function->lprgelemdescParam[count - 1].tdesc);
            member->result.byRef = false;
            --count;
        }
    }
    for (int i = 0; i < count; ++i) {
        const ELEMDESC& element = function->lprgelemdescParam[i];
        member->parameters.push_back(Resolve(info, element.tdesc));
        VARIANT fallback = NotFound();
        const PARAMDESC& parameter = element.paramdesc;
        if ((parameter.wParamFlags & PARAMFLAG_FHASDEFAULT) && parameter.pparamdescex != nullptr) {
            VARIANT copy;
            VariantInit(&copy);
            // The member owns the copied default and clears it in Reset. A failed copy keeps the
            // not-found marker.
            if (SUCCEEDED(VariantCopy(&copy, &parameter.pparamdescex->varDefaultValue)))
                fallback = copy;
        }
        member->defaults.push_back(fallback);
    }
}

// The invoke kinds tried in turn: the one asked for, its nearest
// neighbour (a call of a property get, as in dict.Item(key), or a put by
// reference of an object property), then any kind. Trying any kind right
// after the first would find whichever accessor the library lists first,
// often the put of a property that is being read.
void KindsFor(LookupKind kind, WORD kinds[3]) {
    switch (kind) {
        case LookupKind::Call:
            kinds[0] = INVOKE_FUNC;
            kinds[1] = INVOKE_PROPERTYGET;
            break;
        case LookupKind::Get:
            kinds[0] = INVOKE_PROPERTYGET;
            kinds[1] = INVOKE_FUNC;
            break;
        case LookupKind::Put:
            kinds[0] = INVOKE_PROPERTYPUT;
            // Trying PUTREF second lets assigning an object bind to a property that has only a
            // propputref.
            kinds[1] = INVOKE_PROPERTYPUTREF;
            break;
    }
    kinds[2] = 0;
}

// One ITypeComp::Bind; true with the member filled when it is usable.
bool Bind(ITypeInfo* info, ITypeComp* compare, LPOLESTR name, ULONG hash, WORD kind,
          LookupKind asked, BoundMember* member) {
    ITypeInfo* found = nullptr;
    DESCKIND descKind = DESCKIND_NONE;
    BINDPTR bound = {};
    // `found` is the type information that actually declares the member. Types are resolved
    // against it so referenced types come from the right place, and it releases the description.
    if (FAILED(compare->Bind(name, hash, kind, &found, &descKind, &bound))) return false;
    bool usable = false;
    if (descKind == DESCKIND_FUNCDESC && bound.lpfuncdesc != nullptr) {
        DescribeFunction(found != nullptr ? found : info, bound.lpfuncdesc, member);
        usable = true;
        if (found != nullptr) found->ReleaseFuncDesc(bound.lpfuncdesc);
    } else if (descKind == DESCKIND_VARDESC && bound.lpvardesc != nullptr) {
        const VARDESC* variable = bound.lpvardesc;
        // Only dispatch properties are usable; constants and other variables give false. A put
        // binds the property as a one-parameter put with no result, and any other kind reads it.
        if (variable->varkind == VAR_DISPATCH) {
            member->id = variable->memid;
            const DeclaredType type =
                Resolve(found != nullptr ? found : info, variable->elemdescVar.tdesc);
            if (asked == LookupKind::Put) {
                member->invokeKind = DISPATCH_PROPERTYPUT;
                member->parameters.push_back(type);
                member->defaults.push_back(NotFound());
                member->result = DeclaredType{VT_EMPTY, false};
            } else {
                member->invokeKind = DISPATCH_PROPERTYGET;
                member->result = type;
            }
            usable = true;
        }
        if (found != nullptr) found->ReleaseVarDesc(bound.lpvardesc);
    } else if (descKind == DESCKIND_TYPECOMP && bound.lptcomp != nullptr) {
        bound.lptcomp->Release();
    }
    if (found != nullptr) found->Release();
    return usable;
}

void EnterInterface(AutomationClass* klass, ITypeInfo* info, const GUID& id) {
    const std::string key = GuidKey(id);
    // Each interface is entered once. The entry is created before GetTypeAttr, so an interface
    // whose attributes fail stays empty and is not read again.
    if (klass->sources.count(key) != 0) return;
    SourceInterface& entry = klass->sources[key];
    TYPEATTR* attributes = nullptr;
    if (FAILED(info->GetTypeAttr(&attributes))) return;
    for (UINT f = 0; f < attributes->cFuncs; ++f) {
        FUNCDESC* function = nullptr;
        if (FAILED(info->GetFuncDesc(f, &function))) continue;
        BSTR name = nullptr;
        UINT names = 0;
        if (SUCCEEDED(info->GetNames(function->memid, &name, 1, &names)) && names == 1 && name) {
            SourceFunction& slot = entry.functions[LowerName(
                reinterpret_cast<const char16_t*>(name), SysStringLen(name))];
            // A put and a call of the same name share one SourceFunction. A put records only
            // putId; anything else records callId and replaces the output positions.
            if (function->invkind == INVOKE_PROPERTYPUT ||
                function->invkind == INVOKE_PROPERTYPUTREF) {
                slot.putId = function->memid;
            } else {
                slot.callId = function->memid;
                slot.outPositions.clear();
                const int count = function->cParams;
                // For parameters (a, [out] b, [out] c), count is 3: b gives position 1 and c gives
                // 0. At most kMaxOutPositions are kept.
                for (int p = 0; p < count; ++p) {
                    if ((function->lprgelemdescParam[p].paramdesc.wParamFlags & PARAMFLAG_FOUT) &&
                        slot.outPositions.size() < kMaxOutPositions)
                        slot.outPositions.push_back(count - 1 - p);
                }
            }
        }
        SysFreeString(name);
        info->ReleaseFuncDesc(function);
    }
    info->ReleaseTypeAttr(attributes);
}

// The default source interfaces a class (coclass) implements.
void SourcesOfClass(AutomationClass* klass, ITypeInfo* coclass, std::vector<IID>* found) {
    TYPEATTR* attributes = nullptr;
    if (FAILED(coclass->GetTypeAttr(&attributes))) return;
    const bool isClass = attributes->typekind == TKIND_COCLASS;
    const UINT count = attributes->cImplTypes;
    // Only the kind and count are needed, so the attributes are released before the loop.
    coclass->ReleaseTypeAttr(attributes);
    if (!isClass) return;
    for (UINT i = 0; i < count; ++i) {
        INT flags = 0;
        // The low three implementation flags must be exactly default and source. A restricted one
        // (IMPLTYPEFLAG_FRESTRICTED, value 4) fails the comparison.
        if (FAILED(coclass->GetImplTypeFlags(i, &flags)) ||
            (flags & 7) != (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE))
            continue;
        HREFTYPE reference = 0;
        ITypeInfo* source = nullptr;
        if (FAILED(coclass->GetRefTypeOfImplType(i, &reference)) ||
            FAILED(coclass->GetRefTypeInfo(reference, &source)))
            continue;
        TYPEATTR* sourceAttributes = nullptr;
        if (SUCCEEDED(source->GetTypeAttr(&sourceAttributes))) {
            const IID id = sourceAttributes->guid;
            source->ReleaseTypeAttr(sourceAttributes);
            EnterInterface(klass, source, id);
            bool listed = false;
            // Each IID is listed once, even when several scanned coclasses share it.
            for (const IID& known : *found) listed = listed || IsEqualIID(known, id);
            if (!listed) found->push_back(id);
        }
        source->Release();
    }
}

// Objects that count type information but cannot give it (or have none)
// still name their members through GetIDsOfNames; their parameters are
// then taken as VARIANTs, as many as the script gives.
bool LookUpByName(IDispatch* dispatch, const std::u16string& name, LookupKind kind,
                  BoundMember* member) {
    // GetIDsOfNames takes a non-const wide string; char16_t and wchar_t are both UTF-16 units on
    // Windows, so the copy is element by element.
    std::wstring wide(name.begin(), name.end());
    LPOLESTR names[1] = {&wide[0]};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return false;
    // The member is reset only once the name is known, so a failed lookup leaves it untouched.
    member->Reset();
    member->id = id;
    member->untyped = true;
    // With no type to say which, a read is sent as both method and property get, and the object
    // chooses.
    member->invokeKind =
        kind == LookupKind::Put ? DISPATCH_PROPERTYPUT : DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    return true;
}

}  // namespace

// The raw 16 bytes of the GUID make the key, so keys compare byte by byte rather than as text.
std::string GuidKey(const GUID& id) {
    return std::string(reinterpret_cast<const char*>(&id), sizeof id);
}

// Only ASCII letters are lowered; "OnClick" becomes "onclick", and other characters stay as they
// are.
std::u16string LowerName(const char16_t* name, size_t length) {
    std::u16string lower(name, length);
    for (char16_t& c : lower) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return lower;
}

bool LookUpMember(IDispatch* dispatch, const std::u16string& name, LookupKind kind,
                  BoundMember* member) {
    ITypeInfo* info = nullptr;
    // Only missing type information falls back to GetIDsOfNames. An object with type information
    // where no kind binds gives false without trying names.
    if (FAILED(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info)) || info == nullptr)
        return LookUpByName(dispatch, name, kind, member);
    ITypeComp* compare = nullptr;
    bool found = false;
    if (SUCCEEDED(info->GetTypeComp(&compare)) && compare != nullptr) {
        std::wstring wide(name.begin(), name.end());
        const SYSKIND system = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
        // The hash is computed once for the running platform's SYSKIND and reused by all three
        // Bind attempts.
        const ULONG hash = LHashValOfNameSys(system, LOCALE_USER_DEFAULT, wide.c_str());
        WORD kinds[3];
        KindsFor(kind, kinds);
        for (WORD tried : kinds) {
            // Resetting before each try means a failed lookup leaves no stale defaults in the
            // member.
            member->Reset();
            found = Bind(info, compare, &wide[0], hash, tried, kind, member);
            if (found) break;
        }
        compare->Release();
    }
    info->Release();
    return found;
}

// With IProvideClassInfo, only that coclass is read, and the function returns even if GetClassInfo
// fails. Otherwise every coclass in the library of the object's type information is scanned, so
// `found` can include source interfaces of other classes in that library.
void FindSourceInterfaces(AutomationClass* klass, IDispatch* dispatch, std::vector<IID>* found) {
    IProvideClassInfo* provider = nullptr;
    if (SUCCEEDED(
            dispatch->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&provider)))) {
        ITypeInfo* coclass = nullptr;
        if (SUCCEEDED(provider->GetClassInfo(&coclass)) && coclass != nullptr) {
            SourcesOfClass(klass, coclass, found);
            coclass->Release();
        }
        provider->Release();
        return;
    }
    ITypeInfo* info = nullptr;
    if (FAILED(dispatch->GetTypeInfo(0, 2048, &info)) || info == nullptr) return;
    ITypeLib* library = nullptr;
    UINT index = 0;
    if (SUCCEEDED(info->GetContainingTypeLib(&library, &index)) && library != nullptr) {
        const UINT count = library->GetTypeInfoCount();
        for (UINT i = 0; i < count; ++i) {
            TYPEKIND kind;
            if (FAILED(library->GetTypeInfoType(i, &kind)) || kind != TKIND_COCLASS) continue;
            ITypeInfo* coclass = nullptr;
            if (SUCCEEDED(library->GetTypeInfo(i, &coclass)) && coclass != nullptr) {
                SourcesOfClass(klass, coclass, found);
                coclass->Release();
            }
        }
        library->Release();
    }
    info->Release();
}

}  // namespace kelpo
