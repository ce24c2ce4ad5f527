// The IPConfig class (Windows only): the network interface table as
// Inet.getIPConfig read it, one record per interface. Each method takes an
// interface's position; a position that is missing, no Integer or out of
// range gives Null. An IPConfig constructed by a script holds no table and
// answers none of its members.
#include <new>
#include <string>
#include <utility>

#include "runtime/script_api.h"
#include "netlib/classes.h"
#include "netlib/ipconfig_win32.h"

namespace kelpo {
namespace {

// The class, kept where scripts cannot replace it.
const char kClassGlobal[] = "IPConfig class";

// Per-instance record. The table it points to is owned by the instance and freed in
// FinalizeIPConfig. Only NewIPConfig stores a table here.
struct IPConfigData {
    InterfaceTable* table;  // null for an instance made by a script
};

// The enum values are the member numbers IPConfigMethod switches on, so their order must follow
// the rows of kMethods.
enum Method { kIfType, kIfIP, kIfIPMask, kIfDefaultGateway, kIfMac, kIfDesc };
const MemberRow kMethods[] = {
    {"ifType",
     "ifType(n) -> String: the type of interface n: \"other\", \"ethernet\", \"token ring\", "
     "\"fddi\", \"ppp\", \"loopback\", \"slip\", or \"\" for any other; Null for no such "
     "interface"},
    {"ifIP", "ifIP(n) -> Array: the IPv4 addresses of interface n as dotted Strings (at most two)"},
    {"ifIPMask", "ifIPMask(n) -> Array: the subnet masks of interface n, in the order of ifIP"},
    {"ifDefaultGateway",
     "ifDefaultGateway(n) -> String: the default gateway of interface n, \"\" when it has none"},
    {"ifMac",
     "ifMac(n) -> String: the physical address of interface n as upper-case hexadecimal pairs "
     "joined by \"-\""},
    {"ifDesc", "ifDesc(n) -> String: the description of interface n"},
};

enum Property { kIfNum };
const MemberRow kProperties[] = {
    {"ifNum", "Integer, read-only: the number of interfaces"},
};

// Gives the instance's table, or null when there is no instance data or no table. Callers read
// null as a reason to answer nothing.
InterfaceTable* TableOf(void* data) {
    return data != nullptr ? static_cast<IPConfigData*>(data)->table : nullptr;
}

// Builds an Array of dotted Strings. The count is clamped to 0..kMaxInterfaceAddresses, so a
// negative count gives an empty Array and no more than kMaxInterfaceAddresses entries are ever
// read. The list is rooted while AnsiString allocates, so a collection during the loop cannot free
// it.
Value AddressList(ScriptContext* context, const uint32_t* addresses, int32_t count) {
    Value list = NewArray(context, 0);
    CallbackRoots roots(context);
    roots.Push(list);
    if (count < 0) count = 0;
    if (count > kMaxInterfaceAddresses) count = kMaxInterfaceAddresses;
    for (int32_t i = 0; i < count; ++i)
        ArraySet(context, list, AnsiString(context, DottedAddressText(addresses[i])),
                 static_cast<uint64_t>(i));
    // ArraySet leaves the length to its caller.
    list.array->length = static_cast<uint64_t>(count);
    return list;
}

int IPConfigMethod(ScriptContext* context, NativeClass*, void* data, int member, Value* out,
                   Value* args) {
    InterfaceTable* table = TableOf(data);
    if (table == nullptr) return 0;
    // -1 is passed as the fallback value, and the n < 0 test turns it into Null. The same happens
    // to an index past the end: with three interfaces, n = 3 gives Null.
    const int64_t n = IntegerArg(args, 1, -1);
    if (n < 0 || static_cast<uint64_t>(n) >= table->interfaces.size()) {
        *out = MakeNull();
        return 1;
    }
    const InterfaceRecord& record = table->interfaces[static_cast<size_t>(n)];
    // Each case builds one String or Array from the chosen record.
    switch (member) {
        case kIfType: *out = AnsiString(context, InterfaceTypeName(record.ifType)); break;
        case kIfIP: *out = AddressList(context, record.ip, record.ipCount); break;
        case kIfIPMask: *out = AddressList(context, record.mask, record.maskCount); break;
        // An interface whose hasGateway is false gives the empty String, not Null.
        case kIfDefaultGateway:
            *out = AnsiString(
                context, record.hasGateway ? DottedAddressText(record.gateway) : std::string());
            break;
        case kIfMac:
            *out = AnsiString(
                context, PhysicalAddressText(record.mac, static_cast<size_t>(record.macLength)));
            break;
        case kIfDesc: *out = AnsiString(context, record.description); break;
    }
    return 1;
}

// A write is accepted and ignored, which keeps ifNum read-only. Without a table the property is
// not answered.
int IPConfigProperty(ScriptContext*, NativeClass*, void* data, int, int isSet, Value* io) {
    InterfaceTable* table = TableOf(data);
    if (table == nullptr) return 0;
    if (!isSet) *io = MakeInteger(static_cast<int64_t>(table->interfaces.size()));
    return 1;
}

// Instances made from a script go through here and never receive a table.
void ConstructIPConfig(ScriptContext* context, NativeClass* klass, Value*, Value* out) {
    NewInstanceOf<IPConfigData>(context, klass, out);
}

// Frees the owned table. Clearing the pointer afterwards keeps any later call through TableOf from
// reaching freed memory.
void FinalizeIPConfig(ScriptContext* context, NativeClass*, void* data) {
    auto* self = static_cast<IPConfigData*>(data);
    if (self == nullptr) return;
    delete self->table;
    self->table = nullptr;
}

const ClassSpec kIPConfigClass = {
    .name = "IPConfig",
    .text = u"[object IPConfig]",
    .about =
        "The network interface table, read through the SNMP agent by Inet.getIPConfig; "
        "interfaces are numbered from 0.",
    .methods = kMethods,
    .method = IPConfigMethod,
    .properties = kProperties,
    .property = IPConfigProperty,
    .construct = ConstructIPConfig,
    .finalize = FinalizeIPConfig,
    .instanceSize = sizeof(IPConfigData),
};

}  // namespace

// Reads the class from the hidden global rather than from "IPConfig", so a script rebinding that
// name changes nothing here. The spec check makes sure only this class is instantiated. The table
// is moved to the heap first. If making the instance raises, that copy is deleted and Null is
// returned. The pointer is stored only once the instance exists.
Value NewIPConfig(ScriptContext* context, InterfaceTable table) {
    Value holder = GetGlobal(context, kClassGlobal);
    if (holder.tag != ValueTag::Native || ClassSpecOf(holder.native->klass) != &kIPConfigClass)
        return MakeNull();
    auto* owned = new (std::nothrow) InterfaceTable(std::move(table));
    if (owned == nullptr) return MakeNull();
    Value out;
    IPConfigData* self = nullptr;
    if (!CatchRaise(context, [&] {
            self = NewInstanceOf<IPConfigData>(context, holder.native->klass, &out);
        })) {
        delete owned;
        return MakeNull();
    }
    self->table = owned;
    return out;
}

// DefineClass must come first, because the hidden global copies the global it creates under the
// class name.
void RegisterIPConfigClass(ScriptContext* context) {
    DefineClass(context, kIPConfigClass);
    SetGlobal(context, kClassGlobal, GetGlobal(context, kIPConfigClass.name));
}

}  // namespace kelpo
