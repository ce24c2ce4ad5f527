// The Enumerator class (Windows only): walks an automation collection
// through its _NewEnum enumerator, counting against its Count.
#include <windows.h>
#include <oaidl.h>

#include "runtime/script_api.h"
#include "syslib/automation_internal_win32.h"
#include "syslib/classes.h"

namespace kelpo {
namespace {

// Per-instance state, allocated by NewInstanceOf and sized by instanceSize. The count is read once
// at creation, so later growth or shrinking of the collection does not change what atEnd reports.
struct EnumeratorData {
    int64_t count;
    int64_t position;
    // Holds the single reference that QueryInterface added in EnumeratorOf; FinalizeEnumerator
    // releases it.
    IEnumVARIANT* items;
    // The collection's automation class, handed to VariantToScript when an element is converted.
    AutomationClass* klass;
};

// Kept in the same order as the rows of kMethods, and EnumeratorMethod switches on these values.
enum Method { kAtEnd, kItem, kMoveFirst, kMoveNext };
const MemberRow kMethods[] = {
    {"atEnd", "atEnd() -> Boolean: whether the position has reached the collection's count"},
    {"item",
     "item() -> any: the enumerator's next element (every call advances it); undefined "
     "when none is left"},
    {"moveFirst", "moveFirst() -> nothing: starts the enumeration again at position 0"},
    {"moveNext", "moveNext() -> nothing: moves the position on by one"},
};

// The collection's enumerator, from its _NewEnum member (or the standard
// member id when the type information does not name it).
IEnumVARIANT* EnumeratorOf(IDispatch* collection) {
    BoundMember member;
    const DISPID id = LookUpMember(collection, u"_NewEnum", LookupKind::Get, &member)
                          ? member.id
                          : DISPID_NEWENUM;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    // Both the property-get and the method flags are passed, so a collection that exposes _NewEnum
    // either way answers.
    if (FAILED(collection->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none,
                                  &result, nullptr, nullptr)))
        return nullptr;
    IEnumVARIANT* items = nullptr;
    // For VT_DISPATCH the pointer sits in the same union slot as punkVal, and IDispatch derives
    // from IUnknown, so one QueryInterface serves both kinds. It adds its own reference, so
    // clearing the variant below leaves items alive.
    if ((result.vt == VT_UNKNOWN || result.vt == VT_DISPATCH) && result.punkVal != nullptr)
        result.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items));
    VariantClear(&result);
    return items;
}

bool CountOf(ScriptContext* context, AutomationClass* klass, IDispatch* collection,
             int64_t* count) {
    BoundMember member;
    // A collection with no Count member is refused. So is a Count that does not come back as an
    // Integer, a Float count for one.
    if (!LookUpMember(collection, u"Count", LookupKind::Get, &member)) return false;
    const Value none[1] = {MakeInteger(0)};
    Value out;
    if (!InvokeMember(context, klass, collection, member, none, nullptr, &out) ||
        out.tag != ValueTag::Integer)
        return false;
    *count = out.integer;
    return true;
}

void Create(ScriptContext* context, NativeClass* klass, Value* args, Value* out) {
    *out = MakeNull();
    AutomationObject* collection = HasArg(args, 1) ? AutomationObjectOf(context, args[1]) : nullptr;
    if (collection == nullptr) return;
    int64_t count = 0;
    // Count is read before the enumerator is fetched, so a failed Count leaves no enumerator
    // reference behind to release.
    if (!CountOf(context, collection->klass, collection->dispatch, &count)) return;
    IEnumVARIANT* items = EnumeratorOf(collection->dispatch);
    if (items == nullptr) return;
    auto* data = NewInstanceOf<EnumeratorData>(context, klass, out);
    data->count = count;
    data->items = items;
    data->klass = collection->klass;
}

void Construct(ScriptContext* context, NativeClass* klass, Value* args, Value* out) {
    Create(context, klass, args, out);
}

void CallClass(ScriptContext* context, NativeClass* klass, void*, Value* out, Value* args) {
    Create(context, klass, args, out);
}

int EnumeratorMethod(ScriptContext* context, NativeClass*, void* data, int member, Value* out,
                     Value*) {
    auto* e = static_cast<EnumeratorData*>(data);
    // Returns 0 (unhandled) for the class object, whose instance data is null.
    if (e == nullptr || e->items == nullptr) return 0;
    switch (member) {
        // Only moveNext moves position; item does not. A loop must call both: with count 3, atEnd
        // is false at positions 0, 1 and 2 and true after the third moveNext.
        case kAtEnd: *out = MakeBoolean(e->position >= e->count); break;
        case kItem: {
            VARIANT item;
            VariantInit(&item);
            ULONG fetched = 0;
            // Next returns S_FALSE when fewer elements remain than were asked for, so only a full
            // fetch of one element is converted; otherwise out is left as the caller passed it.
            if (e->items->Next(1, &item, &fetched) == S_OK && fetched == 1)
                *out = VariantToScript(context, e->klass, item);
            VariantClear(&item);
            break;
        }
        case kMoveFirst:
            // Position returns to 0 only when the enumerator itself restarted, which keeps the two
            // in step.
            if (SUCCEEDED(e->items->Reset())) e->position = 0;
            break;
        case kMoveNext: ++e->position; break;
    }
    return 1;
}

void FinalizeEnumerator(ScriptContext* context, NativeClass*, void* data) {
    auto* e = static_cast<EnumeratorData*>(data);
    if (e != nullptr && e->items != nullptr) e->items->Release();
}

const ClassSpec kEnumeratorClass = {
    .name = "Enumerator",
    .text = u"[object Enumerator]",
    .about =
        "Walks an automation collection: [new] Enumerator(collection); null unless the "
        "collection has _NewEnum and Count",
    .methods = kMethods,
    .method = EnumeratorMethod,
    .call = CallClass,
    .construct = Construct,
    .finalize = FinalizeEnumerator,
    .instanceSize = sizeof(EnumeratorData),
};

}  // namespace

// Makes the Enumerator class known to the context through DefineClass.
void RegisterEnumeratorClass(ScriptContext* context) { DefineClass(context, kEnumeratorClass); }

}  // namespace kelpo
