// The libraries' per-context states: a short list in the context, one
// entry per library that asked for one.
#include "runtime/library_state.h"

#include <cstddef>
#include <cstring>

#include "runtime/context.h"

namespace kelpo {

// States are keyed by the address of their spec, not by its contents, so each library must pass
// the same spec object every time to get its one state back.
void* FindLibraryState(const ScriptContext* context, const LibraryStateSpec& spec) {
    for (LibraryStateEntry* entry = context->libraryStates; entry != nullptr; entry = entry->next) {
        if (entry->spec == &spec) return entry->state;
    }
    return nullptr;
}

void* LibraryState(ScriptContext* context, const LibraryStateSpec& spec) {
    if (void* found = FindLibraryState(context, spec)) return found;
    // The entry header and the state share one allocation; a spec of size 0 still gets one state
    // byte so the block is never empty, and the memset makes every new state start zeroed.
    const size_t size = offsetof(LibraryStateEntry, state) + (spec.size > 0 ? spec.size : 1);
    auto* entry = static_cast<LibraryStateEntry*>(ContextAlloc(context, size));
    std::memset(entry, 0, size);
    entry->spec = &spec;
    // New entries go at the head of the list, so FindLibraryState reaches the most recently
    // created state first.
    entry->next = context->libraryStates;
    context->libraryStates = entry;
    return entry->state;
}

void MarkLibraryStates(ScriptContext* context) {
    for (LibraryStateEntry* entry = context->libraryStates; entry != nullptr; entry = entry->next) {
        if (entry->spec->mark != nullptr) entry->spec->mark(context, entry->state);
    }
}

void ReleaseLibraryStates(ScriptContext* context) {
    while (LibraryStateEntry* entry = context->libraryStates) {
        // The entry is unlinked before its release runs, so the loop always advances even if a
        // release looks states up again.
        context->libraryStates = entry->next;
        if (entry->spec->release != nullptr) entry->spec->release(context, entry->state);
        ContextFree(entry);
    }
}

}  // namespace kelpo
