// The context's member hints: where a name was last found in some object,
// tried first by property lookups (object.cpp) and inline by the
// interpreter.
#pragma once

#include "runtime/context.h"
#include "runtime/object.h"

namespace kelpo {

// The own slot of `atom` when the context's member hint for the name points
// at it (the slot where the name was last found in some object), else null.
// Lookups try it first; the interpreter tries it inline.
inline PropertySlot* HintedSlot(ScriptContext* context, ScriptObject* object, Atom atom) {
    if (atom == kAtomProto) return nullptr;
    uint32_t hint = context->memberHints[static_cast<uint32_t>(atom) % kMemberHintBuckets];
    if (hint >= object->slotCount || object->slots[hint].atom != atom) return nullptr;
    return &object->slots[hint];
}

}  // namespace kelpo
