// The compile arena: every record of a compilation (tokens, their texts,
// syntax nodes, instructions, scopes, loop and unit records) is carved from
// large blocks by bumping a pointer, instead of taking a heap block each.
//
// A mark remembers the current end; releasing to it makes everything carved
// since then free again, and the blocks stay chained for the next records.
// The blocks themselves come from the collected heap (as packed records:
// never marked, freed or reallocated), so a compilation
// counts against the heap limit and fails with "Out of memory" like any
// other allocation. Nothing in the arena is ever marked: the blocks die with
// the compilation (the collector never runs during one).
#pragma once

#include <cstddef>

#include "runtime/context.h"

namespace kelpo {

struct ArenaBlock {
    ArenaBlock* next;  // the next block in carving order (reused after a release)
    size_t size;       // payload bytes behind this header
};

struct CompileArena {
    ArenaBlock* first;
    ArenaBlock* current;  // the block being carved; null before the first
    char* next;
    size_t left;
    int32_t blockCount;
};

struct ArenaMark {
    ArenaBlock* block;
    char* next;
    size_t left;
};

// Records are aligned for a Value (8 bytes).
constexpr size_t kArenaAlign = 8;

// Takes a fresh block (or a reused one) that can hold `size` bytes and
// carves them from it.
void* ArenaAllocSlow(ScriptContext* context, CompileArena* arena, size_t size);

// `size` uninitialized bytes; may raise "Out of memory".
inline void* ArenaAlloc(ScriptContext* context, CompileArena* arena, size_t size) {
    size = (size + kArenaAlign - 1) & ~(kArenaAlign - 1);
    if (arena->left >= size) {
        void* record = arena->next;
        arena->next += size;
        arena->left -= size;
        return record;
    }
    return ArenaAllocSlow(context, arena, size);
}

// A copy of `length` bytes plus a terminating NUL.
char* ArenaCopyText(ScriptContext* context, CompileArena* arena, const char* text, size_t length);

inline ArenaMark ArenaPosition(const CompileArena* arena) {
    return {arena->current, arena->next, arena->left};
}

// Everything carved after the mark becomes free space again.
inline void ArenaRelease(CompileArena* arena, const ArenaMark& mark) {
    arena->current = mark.block;
    arena->next = mark.next;
    arena->left = mark.left;
}

}  // namespace kelpo
