// What native code uses of a context's memory: plain allocations that the
// context accounts for, and the collector's hooks for natives that keep
// script values (marking) or weigh on memory outside the heap.
#pragma once

#include <cstddef>

#include "runtime/value.h"

namespace kelpo {

// Called with an unreachable finalized block when the sweep finds it (or
// when the context is destroyed).
using GcFinalizer = void (*)(ScriptContext* context, void* block);

// Plain context allocation. With a context, failure writes "Out of memory"
// and raises; with a null context, failure returns null.
void* ContextAlloc(ScriptContext* context, size_t size);
void* ContextCalloc(ScriptContext* context, size_t count, size_t size);
void* ContextRealloc(ScriptContext* context, void* block, size_t size);
void ContextFree(void* block);
char* ContextStrDup(ScriptContext* context, const char* text);
char16_t* ContextWcsDup(ScriptContext* context, const char16_t* text);

// The most bytes the context's heap may take from the system; 0 when it
// has no limit.
size_t HeapLimit(const ScriptContext* context);

// The largest request the context's heap could ever serve: kGcMaxRequest,
// or less under a heap limit. Builders of long texts outside the heap check
// against it, so that a text that could never become a String is out of
// memory before it takes that much from the system.
size_t GcRequestLimit(const ScriptContext* context);

// What a native instance holds outside the heap (a stream's buffer, an open
// file) counts like an allocation of `bytes`: a script that keeps dropping
// such instances has them collected as often as if their weight lay on the
// heap, instead of piling up outside it until memory or handles run out.
void GcNoteOutsideBytes(ScriptContext* context, size_t bytes);

// Marks a value a native keeps (from a class's `mark` callback, or a
// library state's).
void GcMarkValue(ScriptContext* context, const Value& value);

}  // namespace kelpo
