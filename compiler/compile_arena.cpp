// The compile arena's block chain.
#include "compiler/compile_arena.h"

#include <cstring>

#include "runtime/gc.h"

namespace kelpo {
namespace {

// Large enough that a typical function's records fit a block or two, small
// enough to be served from the heap's ordinary chunks.
constexpr size_t kArenaBlockSize = 32768;

char* PayloadOf(ArenaBlock* block) { return reinterpret_cast<char*>(block + 1); }

}  // namespace

void* ArenaAllocSlow(ScriptContext* context, CompileArena* arena, size_t size) {
    // The block after the current one is free space since the last release;
    // use it when it is large enough, else put a new block in front of it.
    ArenaBlock* following = arena->current != nullptr ? arena->current->next : arena->first;
    ArenaBlock* block = following;
    if (block == nullptr || block->size < size) {
        size_t payload = size > kArenaBlockSize - sizeof(ArenaBlock)
                             ? size
                             : kArenaBlockSize - sizeof(ArenaBlock);
        block = static_cast<ArenaBlock*>(GcAlloc(context, sizeof(ArenaBlock) + payload));
        block->size = payload;
        block->next = following;
        if (arena->current != nullptr) {
            arena->current->next = block;
        } else {
            arena->first = block;
        }
    }
    arena->current = block;
    arena->next = PayloadOf(block) + size;
    arena->left = block->size - size;
    return PayloadOf(block);
}

char* ArenaCopyText(ScriptContext* context, CompileArena* arena, const char* text, size_t length) {
    auto* copy = static_cast<char*>(ArenaAlloc(context, arena, length + 1));
    if (length != 0) memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

}  // namespace kelpo
