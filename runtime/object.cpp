// Script objects: slots, the name index and the prototype walk.
#include "runtime/member_hints.h"
#include "runtime/object.h"

#include <cstring>

#include "runtime/atoms.h"
#include "runtime/errors.h"
#include "runtime/gc.h"
#include "runtime/strings.h"

namespace kelpo {
namespace {

// A prototype chain longer than this is treated as cyclic: a script can link
// objects into a ring through __proto__, and lookups must still end.
constexpr int kMaxPrototypeHops = 10000;

// The mask keeps the bucket below kNameIndexBuckets; with a power-of-two count it equals the hash
// modulo the count.
inline uint32_t NameBucket(const char* name, size_t length) {
    return NameHash(name, length) & (kNameIndexBuckets - 1);
}

// Expects the name index to exist (EnsureNameIndex). Names are compared by stored length and
// bytes, so a name is never read past its length.
NameIndexNode* FindNode(ScriptObject* object, const char* name, size_t length) {
    for (NameIndexNode* node = object->nameIndex[NameBucket(name, length)]; node != nullptr;
         node = node->next) {
        if (node->length == length && memcmp(node->name, name, length) == 0) return node;
    }
    return nullptr;
}

// Inserts a name with its slot number; an existing name only moves.
void IndexInsert(ScriptContext* context, ScriptObject* object, const char* name, size_t length,
                 int32_t slot) {
    if (NameIndexNode* node = FindNode(object, name, length)) {
        node->slot = slot;
        return;
    }
    // The node is linked into its bucket only after its NUL-terminated name copy is in place; the
    // copy lets the node outlive the caller's text.
    auto* node = static_cast<NameIndexNode*>(GcAlloc(context, sizeof(NameIndexNode)));
    node->next = nullptr;
    node->name = nullptr;
    node->length = static_cast<uint32_t>(length);
    node->slot = slot;
    char* copy = static_cast<char*>(GcAlloc(context, length + 1));
    memcpy(copy, name, length);
    copy[length] = '\0';
    node->name = copy;
    uint32_t bucket = NameBucket(name, length);
    node->next = object->nameIndex[bucket];
    object->nameIndex[bucket] = node;
    // bucketCounts holds each bucket's list length, which PropertyNameAt uses to skip whole
    // buckets.
    object->bucketCounts[bucket]++;
}

void IndexInsertAtom(ScriptContext* context, ScriptObject* object, Atom atom, int32_t slot) {
    const char* name = AtomName(context, atom);
    IndexInsert(context, object, name, strlen(name), slot);
}

// Removes a name from the index when its node refers to `slot`.
void IndexRemove(ScriptContext* context, ScriptObject* object, const char* name, size_t length,
                 int32_t slot) {
    uint32_t bucket = NameBucket(name, length);
    for (NameIndexNode** link = &object->nameIndex[bucket]; *link != nullptr;
         link = &(*link)->next) {
        NameIndexNode* node = *link;
        if (node->length == length && memcmp(node->name, name, length) == 0) {
            // A name appears at most once per bucket. If its node points at a different slot, the
            // name now lives there and the node is kept.
            if (node->slot != slot) return;
            *link = node->next;
            object->bucketCounts[bucket]--;
            GcFree(context, node->name);
            GcFree(context, node);
            return;
        }
    }
}

// A deleted slot is marked free instead of removed, so every other slot keeps its number and the
// index entries and member hints that refer to slots stay valid.
void FreeSlot(ScriptContext* context, ScriptObject* object, uint32_t slot) {
    PropertySlot& s = object->slots[slot];
    Atom former = s.atom;
    s.atom = kFreeSlotAtom;
    s.value = MakeUndefined();
    if (object->nameIndex != nullptr && former != kFreeSlotAtom) {
        const char* name = AtomName(context, former);
        IndexRemove(context, object, name, strlen(name), static_cast<int32_t>(slot));
    }
}

// Grows the slot array to `count` slots; new slots are fillers (atom 0).
void GrowSlots(ScriptContext* context, ScriptObject* object, uint64_t count) {
    // The count is checked before it is multiplied, so the byte size cannot overflow size_t and
    // stays within what the heap serves; a larger count raises "Out of memory".
    if (count > kGcMaxRequest / sizeof(PropertySlot)) {
        SetErrorText(context, "Out of memory");
        RaiseError(context);
    }
    object->slots = static_cast<PropertySlot*>(
        GcRealloc(context, object->slots, static_cast<size_t>(count) * sizeof(PropertySlot)));
    for (uint32_t i = object->slotCount; i < count; ++i) {
        object->slots[i].atom = 0;
        object->slots[i].value = MakeUndefined();
    }
    // slotCount is updated only after the new slots are initialized.
    object->slotCount = static_cast<uint32_t>(count);
}

}  // namespace

// A new object has no slots and no name index; EnsureNameIndex builds the index only when a name
// or position lookup needs it.
ScriptObject* NewObject(ScriptContext* context) {
    auto* object = static_cast<ScriptObject*>(GcAlloc(context, sizeof(ScriptObject)));
    object->nameIndex = nullptr;
    object->bucketCounts = nullptr;
    object->slotCount = 0;
    object->slots = nullptr;
    return object;
}

void EnsureNameIndex(ScriptContext* context, ScriptObject* object) {
    if (object->nameIndex != nullptr) return;
    auto* heads =
        static_cast<NameIndexNode**>(GcAlloc(context, kNameIndexBuckets * sizeof(NameIndexNode*)));
    memset(heads, 0, kNameIndexBuckets * sizeof(NameIndexNode*));
    auto* counts = static_cast<uint32_t*>(GcAlloc(context, kNameIndexBuckets * sizeof(uint32_t)));
    memset(counts, 0, kNameIndexBuckets * sizeof(uint32_t));
    object->nameIndex = heads;
    object->bucketCounts = counts;
    // The index covers existing slots that are not free; from then on PutProperty, PutElement and
    // FreeSlot keep it in step.
    for (uint32_t i = 0; i < object->slotCount; ++i) {
        Atom atom = object->slots[i].atom;
        if (atom != kFreeSlotAtom) IndexInsertAtom(context, object, atom, static_cast<int32_t>(i));
    }
}

// Remembers where a name was found (HintedSlot, object.h). A name other
// than `__proto__` is held by at most one slot of an object (every store
// finds an existing slot first), so a slot that holds it is the first that
// does.
inline void NoteSlot(ScriptContext* context, ScriptObject* object, Atom atom,
                     const PropertySlot* slot) {
    // The hint table is shared by all objects and holds only a slot number per atom bucket; a
    // stale or colliding hint is harmless because HintedSlot checks the slot's atom before
    // trusting it.
    context->memberHints[static_cast<uint32_t>(atom) % kMemberHintBuckets] =
        static_cast<uint32_t>(slot - object->slots);
}

int GetProperty(ScriptContext* context, ScriptObject* object, Atom atom, Value* out) {
    if (object != nullptr) {
        // A hint is checked only against the object itself, so it answers for own slots;
        // prototypes are reached only by the walk below.
        if (PropertySlot* hinted = HintedSlot(context, object, atom)) {
            *out = hinted->value;
            return 1;
        }
    }
    // Each level scans all of its slots. The next level is the last `__proto__` slot holding an
    // Object, unless the atom is found first. After kMaxPrototypeHops levels the lookup gives up
    // and reports the member as absent.
    for (int hops = 0; object != nullptr && hops < kMaxPrototypeHops; ++hops) {
        ScriptObject* prototype = nullptr;
        PropertySlot* slot = object->slots;
        PropertySlot* end = slot + object->slotCount;
        for (; slot != end; ++slot) {
            if (slot->atom == atom) {
                *out = slot->value;
                // The hint records the slot number within whichever object held the name, a
                // prototype included.
                NoteSlot(context, object, atom, slot);
                return 1;
            }
            if (slot->atom == kAtomProto && slot->value.tag == ValueTag::Object) {
                prototype = slot->value.object;
            }
        }
        object = prototype;
    }
    *out = MakeUndefined();
    return 0;
}

void PutProperty(ScriptContext* context, ScriptObject* object, Atom atom, const Value& value) {
    // Stores always go to the object's own slots, never to a prototype. On a hinted hit the name
    // already exists, so the index needs no change.
    if (PropertySlot* hinted = HintedSlot(context, object, atom)) {
        hinted->value = value;
        return;
    }
    // The scan must run to the end to rule out an existing slot; meanwhile it remembers a free
    // slot, so a delete followed by an add reuses the slot instead of growing the array.
    int64_t freeSlot = -1;
    for (uint32_t i = 0; i < object->slotCount; ++i) {
        Atom a = object->slots[i].atom;
        if (a == atom) {
            object->slots[i].value = value;
            NoteSlot(context, object, atom, &object->slots[i]);
            return;
        }
        if (a == kFreeSlotAtom) freeSlot = i;
    }
    // `value` may live inside the slot array being grown: copy it first.
    Value copy = value;
    uint32_t slot;
    if (freeSlot >= 0) {
        slot = static_cast<uint32_t>(freeSlot);
    } else {
        slot = object->slotCount;
        GrowSlots(context, object, uint64_t{slot} + 1);
    }
    object->slots[slot].atom = atom;
    object->slots[slot].value = copy;
    // The index is kept in step only if it has been built; otherwise EnsureNameIndex picks up the
    // new slot later.
    if (object->nameIndex != nullptr)
        IndexInsertAtom(context, object, atom, static_cast<int32_t>(slot));
}

// Deletes only an own slot; prototypes are untouched.
void DeleteProperty(ScriptContext* context, ScriptObject* object, Atom atom) {
    for (uint32_t i = 0; i < object->slotCount; ++i) {
        if (object->slots[i].atom == atom) {
            FreeSlot(context, object, i);
            return;
        }
    }
}

// The pointer is into the slot array, so it must not be kept across anything that grows the array.
Value* FindOwnProperty(ScriptContext* /*context*/, ScriptObject* object, Atom atom) {
    for (uint32_t i = 0; i < object->slotCount; ++i) {
        if (object->slots[i].atom == atom) return &object->slots[i].value;
    }
    return nullptr;
}

namespace {

// Looks a String key up in the name index; -1 when absent.
int64_t SlotOfStringKey(ScriptContext* context, ScriptObject* object, const Value& key) {
    // The index is built on first string-key access. The range check rejects a node whose slot
    // number lies past the array.
    EnsureNameIndex(context, object);
    char* name = StringToAnsi(context, key);
    NameIndexNode* node = FindNode(object, name, strlen(name));
    ContextFree(name);
    if (node == nullptr || node->slot < 0 ||
        static_cast<uint32_t>(node->slot) >= object->slotCount) {
        return -1;
    }
    return node->slot;
}

}  // namespace

void GetElement(ScriptContext* context, ScriptObject* object, const Value& key, Value* out) {
    if (key.tag == ValueTag::Integer) {
        // Integer keys address slots by position, whatever their name. A negative key casts to a
        // value with high bits set, so -1 (0xFFFFFFFFFFFFFFFF) fails the shift test, as does any
        // key of 2^32 or more.
        uint64_t k = static_cast<uint64_t>(key.integer);
        if ((k >> 32) == 0 && k < object->slotCount) {
            *out = object->slots[k].value;
            return;
        }
    } else if (key.tag == ValueTag::String) {
        int64_t slot = SlotOfStringKey(context, object, key);
        if (slot >= 0) {
            *out = object->slots[slot].value;
            return;
        }
    }
    *out = MakeUndefined();
}

void PutElement(ScriptContext* context, ScriptObject* object, const Value& key,
                const Value& value) {
    // `value` may live in the slot array that GrowSlots replaces, so it is copied first.
    Value copy = value;
    if (key.tag == ValueTag::Integer) {
        if (key.integer < 0) return;
        uint64_t k = static_cast<uint64_t>(key.integer);
        // Writing past the end grows the array to fit. Key 5 on a 2-slot object gives 6 slots,
        // with slots 2 to 4 left as fillers.
        if (k >= object->slotCount) GrowSlots(context, object, k + 1);
        object->slots[k].value = copy;
        return;
    }
    if (key.tag != ValueTag::String) return;
    int64_t slot = SlotOfStringKey(context, object, key);
    if (slot >= 0) {
        object->slots[slot].value = copy;
        return;
    }
    char* name = StringToAnsi(context, key);
    size_t length = strlen(name);
    // A new string key always appends a slot and never reuses a free one. Its name is interned as
    // an atom so that atom-based lookups find it as well.
    uint32_t appended = object->slotCount;
    // Free the name on every path: interning or growing may raise.
    struct Release {
        char* p;
        ~Release() { ContextFree(p); }
    } release{name};
    Atom atom = InternAtomN(context, name, length);
    GrowSlots(context, object, uint64_t{appended} + 1);
    object->slots[appended].atom = atom;
    object->slots[appended].value = copy;
    // IndexInsert copies the name, so the Release guard can free `name` afterwards.
    IndexInsert(context, object, name, length, static_cast<int32_t>(appended));
}

void DeleteElement(ScriptContext* context, ScriptObject* object, const Value& key) {
    if (key.tag == ValueTag::Integer) {
        uint64_t k = static_cast<uint64_t>(key.integer);
        // A negative key casts to a huge number and fails the bound, so it deletes nothing.
        if (k < object->slotCount) FreeSlot(context, object, static_cast<uint32_t>(k));
        return;
    }
    if (key.tag != ValueTag::String) return;
    int64_t slot = SlotOfStringKey(context, object, key);
    if (slot >= 0) FreeSlot(context, object, static_cast<uint32_t>(slot));
}

// Gives the n-th name in bucket order, not slot order, skipping whole buckets by their counts.
// With counts 2, 0, 3 and n = 3, bucket 0 leaves n = 1, bucket 1 is skipped, and bucket 2 yields
// its second node. Free slots are not indexed, so they are never counted.
int PropertyNameAt(ScriptContext* context, ScriptObject* object, int64_t n, Value* out) {
    *out = MakeUndefined();
    if (n < 0) return 0;
    EnsureNameIndex(context, object);
    for (int b = 0; b < kNameIndexBuckets; ++b) {
        uint32_t count = object->bucketCounts[b];
        if (n >= count) {
            n -= count;
            continue;
        }
        NameIndexNode* node = object->nameIndex[b];
        while (n > 0 && node != nullptr) {
            node = node->next;
            --n;
        }
        if (node == nullptr) return 0;
        *out = NewStringFromAnsi(context, node->name, node->length);
        return 1;
    }
    return 0;
}

// Returns an array indexed by slot number, with null where a slot has no indexed name; the caller
// frees it with ContextFree. At least one entry is allocated, so an empty object still gets a
// valid array.
NameIndexNode** NamesBySlot(ScriptContext* context, ScriptObject* object) {
    EnsureNameIndex(context, object);
    auto* names = static_cast<NameIndexNode**>(ContextCalloc(
        context, object->slotCount == 0 ? 1 : object->slotCount, sizeof(NameIndexNode*)));
    for (int b = 0; b < kNameIndexBuckets; ++b) {
        for (NameIndexNode* node = object->nameIndex[b]; node != nullptr; node = node->next) {
            if (node->slot >= 0 && static_cast<uint32_t>(node->slot) < object->slotCount) {
                names[node->slot] = node;
            }
        }
    }
    return names;
}

}  // namespace kelpo
