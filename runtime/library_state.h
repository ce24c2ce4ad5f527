// The runtime's side of the libraries' per-context states (declared for
// the libraries in script_api.h): the collector marks them, the context's
// destruction releases them.
#pragma once

#include "runtime/script_api.h"

namespace kelpo {

struct LibraryStateEntry {
    LibraryStateEntry* next;
    const LibraryStateSpec* spec;
    // The state's bytes follow, aligned for any member.
    alignas(alignof(std::max_align_t)) unsigned char state[1];
};

void MarkLibraryStates(ScriptContext* context);
// After the context's last sweep: each state's release, then its memory.
void ReleaseLibraryStates(ScriptContext* context);

}  // namespace kelpo
