// The compile arena's block chain.
#include "compiler/compile_arena.h"

#include <cstring>

#include "runtime/gc.h"

namespace kelpo {
namespace {

// Blocks double from the first size to the largest: a short compilation
// (an eval of one line) takes no more of the heap than it needs, a long one
// carves a typical function from a block or two. The first block is small
// enough to be packed with other small records (GcAllocPacked), so a series
// of short compilations shares heap blocks as records packed one by one
// would; the largest is still served from the heap's ordinary chunks.
constexpr size_t kFirstArenaBlock = 1024;
constexpr size_t kLargestArenaBlock = 32768;

char* PayloadOf(ArenaBlock* block) { return reinterpret_cast<char*>(block + 1); }

}  // namespace

void* ArenaAllocSlow(ScriptContext* context, CompileArena* arena, size_t size) {
    // The block after the current one is free space since the last release;
    // use it when it is large enough, else put a new block in front of it.
    ArenaBlock* following = arena->current != nullptr ? arena->current->next : arena->first;
    ArenaBlock* block = following;
    if (block == nullptr || block->size < size) {
        size_t blockSize = kFirstArenaBlock;
        for (int32_t i = 0; i < arena->blockCount && blockSize < kLargestArenaBlock; ++i) {
            blockSize *= 2;
        }
        size_t payload = size > blockSize - sizeof(ArenaBlock) ? size : blockSize - sizeof(ArenaBlock);
        block = static_cast<ArenaBlock*>(GcAllocPacked(context, sizeof(ArenaBlock) + payload));
        block->size = payload;
        block->next = following;
        ++arena->blockCount;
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
