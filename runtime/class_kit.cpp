// The class kit: one NativeClass made from a ClassSpec, with the member
// names interned once and the answers every class shares.
#include "runtime/class_kit.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "runtime/atoms.h"
#include "runtime/context.h"
#include "runtime/convert.h"

namespace kelpo {
namespace {

// The NativeClass's `data` of a kit class.
struct KitClass {
    // Kept by address, so the spec must outlive the class.
    const ClassSpec* spec;
    // One atom per method name, in table order, or null when the table is empty.
    Atom* methodAtoms;
    Atom* propertyAtoms;
    // valueOf answers the global of this name when not asked on an instance.
    Atom nameAtom;
    // Class-wide data given to DefineClass, released through freeData when the class is freed.
    void* data;
    NativeFreeData freeData;
};

// Instance data made by NewInstance follows this header, which remembers
// the instance so valueOf can answer it.
struct alignas(16) InstanceHeader {
    // Set by NewInstance to the instance its Value refers to.
    NativeInstance* self;
};

KitClass* KitOf(NativeClass* klass) { return static_cast<KitClass*>(klass->data); }

// Valid only for data from NewInstance, where the header sits just before the data. alignas(16)
// puts the data 16 bytes into the block.
InstanceHeader* HeaderOf(void* data) {
    return reinterpret_cast<InstanceHeader*>(static_cast<char*>(data) - sizeof(InstanceHeader));
}

// A linear search; -1 when the atom is not listed.
int Find(const Atom* atoms, int count, Atom atom) {
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == atom) return i;
    }
    return -1;
}

// Atom i belongs to name i, so a found position is the member number passed to the spec's
// handlers.
Atom* InternAll(ScriptContext* context, const NameTable& table) {
    if (table.count == 0) return nullptr;
    auto* atoms = static_cast<Atom*>(ContextCalloc(context, table.count, sizeof(Atom)));
    for (int i = 0; i < table.count; ++i) atoms[i] = InternAtom(context, table.NameAt(i));
    return atoms;
}

// Declared methods are looked up first, so a class may define its own toString or valueOf. Next
// come the shared toString text and valueOf, and then otherMethods; anything else answers 0.
int KitInvoke(ScriptContext* context, NativeClass* klass, void* data, Atom atom, Value* out,
              Value* args) {
    KitClass* kit = KitOf(klass);
    const ClassSpec& spec = *kit->spec;
    *out = MakeUndefined();
    int member = Find(kit->methodAtoms, spec.methods.count, atom);
    if (member >= 0) return spec.method(context, klass, data, member, out, args);
    if (atom == kAtomToString && spec.text != nullptr) {
        *out = StaticText(context, spec.text);
        return 1;
    }
    if (atom == kAtomValueOf) {
        *out = data != nullptr && spec.instanceSize > 0 ? InstanceValue(data)
                                                        : context->atomValues[kit->nameAtom];
        return 1;
    }
    return spec.otherMethods != nullptr ? spec.otherMethods(context, klass, data, atom, out, args)
                                        : 0;
}

// Declared properties are matched first, then otherProperties. An unhandled get yields Undefined,
// an unhandled set leaves `io` alone, and both return 0.
int KitProperty(ScriptContext* context, NativeClass* klass, void* data, Atom atom, int isSet,
                Value* io) {
    KitClass* kit = KitOf(klass);
    const ClassSpec& spec = *kit->spec;
    int member = Find(kit->propertyAtoms, spec.properties.count, atom);
    if (member >= 0) return spec.property(context, klass, data, member, isSet, io);
    if (spec.otherProperties != nullptr) {
        return spec.otherProperties(context, klass, data, atom, isSet, io);
    }
    if (!isSet) *io = MakeUndefined();
    return 0;
}

void KitFinalize(ScriptContext* context, NativeClass* klass, void* data) {
    KitClass* kit = KitOf(klass);
    if (kit == nullptr) return;
    if (kit->spec->finalize != nullptr) kit->spec->finalize(context, klass, data);
    // The spec's finalizer runs first, on the data still allocated. The block is then freed from
    // its start, the header.
    if (data != nullptr && kit->spec->instanceSize > 0) ContextFree(HeaderOf(data));
}

void FreeKitClass(ScriptContext* context, void* block) {
    auto* kit = static_cast<KitClass*>(block);
    // The class data is released through its callback before the kit's own blocks are freed.
    if (kit->freeData != nullptr && kit->data != nullptr) kit->freeData(context, kit->data);
    ContextFree(kit->methodAtoms);
    ContextFree(kit->propertyAtoms);
    ContextFree(kit);
}

// Shared by every context in the process, behind the mutex.
struct DescribedGlobals {
    std::mutex lock;
    std::vector<std::pair<const MemberRow*, int>> tables;
};

DescribedGlobals& Described() {
    static DescribedGlobals described;
    return described;
}

}  // namespace

// Tables are told apart by address, so registering the same rows twice keeps one entry. The rows
// must stay alive, because only the pointer is stored.
void DescribeGlobals(const MemberRow* rows, int count) {
    DescribedGlobals& d = Described();
    std::lock_guard<std::mutex> hold(d.lock);
    for (const auto& table : d.tables) {
        if (table.first == rows) return;
    }
    d.tables.emplace_back(rows, count);
}

// The first row named `name` wins, in registration order; null when none matches.
const MemberRow* GlobalDescription(const char* name) {
    DescribedGlobals& d = Described();
    std::lock_guard<std::mutex> hold(d.lock);
    for (const auto& table : d.tables) {
        for (int i = 0; i < table.second; ++i) {
            if (strcmp(table.first[i].name, name) == 0) return &table.first[i];
        }
    }
    return nullptr;
}

NativeClass* DefineClass(ScriptContext* context, const ClassSpec& spec, void* data,
                         NativeFreeData freeData) {
    NativeClass* klass = NewNativeClass(context);
    auto* kit = static_cast<KitClass*>(ContextCalloc(context, 1, sizeof(KitClass)));
    kit->spec = &spec;
    kit->data = data;
    kit->freeData = freeData;
    klass->data = kit;
    klass->freeData = FreeKitClass;
    kit->methodAtoms = InternAll(context, spec.methods);
    kit->propertyAtoms = InternAll(context, spec.properties);
    kit->nameAtom = InternAtom(context, spec.name);
    klass->call = spec.call;
    klass->construct = spec.construct;
    klass->invoke = KitInvoke;
    // The property hook is installed only when the spec has a property handler. The finalize hook
    // is installed only when there is a finalizer or instance data to free.
    if (spec.property != nullptr || spec.otherProperties != nullptr) klass->property = KitProperty;
    if (spec.finalize != nullptr || spec.instanceSize > 0) klass->finalize = KitFinalize;
    klass->mark = spec.mark;
    klass->index = spec.index;
    BindGlobalClass(context, spec.name, klass);
    // An alias binds the same class under a second global name.
    if (spec.alias != nullptr) BindGlobalClass(context, spec.alias, klass);
    return klass;
}

const ClassSpec* ClassSpecOf(NativeClass* klass) {
    // Kit classes are recognized by their invoke pointer; any other class gives null.
    if (klass == nullptr || klass->invoke != KitInvoke) return nullptr;
    return KitOf(klass)->spec;
}

void* ClassDataOf(NativeClass* klass, const ClassSpec& spec) {
    // The data is given only to callers holding the very spec the class was made from.
    return ClassSpecOf(klass) == &spec ? KitOf(klass)->data : nullptr;
}

// Unchecked: `klass` must be a kit class.
void* ClassData(NativeClass* klass) { return KitOf(klass)->data; }

void* NewInstance(ScriptContext* context, NativeClass* klass, Value* out) {
    const size_t size = KitOf(klass)->spec->instanceSize;
    // One zeroed block holds the header followed by instanceSize bytes; the caller gets the part
    // after the header.
    auto* header =
        static_cast<InstanceHeader*>(ContextCalloc(context, 1, sizeof(InstanceHeader) + size));
    void* data = header + 1;
    *out = BindNative(context, klass, data);
    // Taken from the Value BindNative just made, so valueOf can answer that Value.
    header->self = out->native;
    return data;
}

Value InstanceValue(void* data) { return NativeValue(HeaderOf(data)->self); }

}  // namespace kelpo
