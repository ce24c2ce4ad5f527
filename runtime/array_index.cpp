// Dense lookup indexes of large arrays (see array_index.h).
#include "runtime/array_index.h"

#include <cstdlib>
#include <cstring>

#include "runtime/gc.h"

namespace kelpo {
namespace {

// Indexes never cover more than this many slots (8 bytes each), nor an
// array whose elements would fill less than a quarter of the map.
constexpr uint64_t kMaxIndexCapacity = uint64_t{1} << 24;
// The smallest map the code builds, the fewest elements IndexFilledArray indexes, and the base
// amount of walking that NoteSlowWalk charges before a rebuild.
constexpr uint64_t kMinIndexCapacity = 256;

// Doubles from 256 until the capacity is above `highest`, so slot `highest` exists: highest 255
// gives 256, highest 300 gives 512.
uint64_t CapacityFor(uint64_t highest) {
    uint64_t capacity = kMinIndexCapacity;
    while (capacity <= highest) capacity <<= 1;
    return capacity;
}

// Lists the array in the context so ReleaseDeadArrayIndexes and ReleaseAllArrayIndexes can find
// its record. The list grows 16, 32, 64 slots; when realloc fails it is left as it was and false
// tells the caller to give up the record.
bool Register(ScriptContext* context, ScriptArray* array) {
    if (context->indexedArrayCount == context->indexedArrayCapacity) {
        uint32_t capacity =
            context->indexedArrayCapacity == 0 ? 16 : context->indexedArrayCapacity * 2;
        auto* grown = static_cast<ScriptArray**>(
            realloc(context->indexedArrays, capacity * sizeof(ScriptArray*)));
        if (grown == nullptr) return false;
        context->indexedArrays = grown;
        context->indexedArrayCapacity = capacity;
    }
    context->indexedArrays[context->indexedArrayCount++] = array;
    return true;
}

// Frees the map before the record that points to it; a dropped index has a null map.
void FreeIndex(ArrayIndex* index) {
    free(index->nodes);
    free(index);
}

// Builds the node map from the chains; leaves it dropped when the array is
// too sparse or too long for one.
void Build(ScriptArray* array, ArrayIndex* index) {
    // The first pass counts the chain nodes and finds the highest index. These are recorded even
    // when no map follows, so NoteSlowWalk's next threshold starts from this count.
    uint64_t count = 0;
    uint64_t highest = 0;
    for (int b = 0; b < kArrayBuckets; ++b) {
        for (ElementNode* node = array->buckets[b]; node != nullptr; node = node->next) {
            ++count;
            if (node->index > highest) highest = node->index;
        }
    }
    index->lastElementCount = count;
    index->slowSteps = 0;
    // No map for arrays reaching 2^24 or holding fewer elements than a quarter of their highest
    // index: 200 elements up to index 1000 gives 800 < 1000, so the index stays dropped.
    if (highest >= kMaxIndexCapacity || count * 4 < highest) return;
    uint64_t capacity = CapacityFor(highest);
    // calloc zeroes the map, so every hole reads null as the invariant requires.
    auto* nodes = static_cast<ElementNode**>(calloc(capacity, sizeof(ElementNode*)));
    if (nodes == nullptr) return;
    for (int b = 0; b < kArrayBuckets; ++b) {
        for (ElementNode* node = array->buckets[b]; node != nullptr; node = node->next) {
            // Every node index is at most `highest` and below the capacity, so this store is
            // always in range.
            nodes[node->index] = node;
        }
    }
    index->nodes = nodes;
    index->capacity = capacity;
}

}  // namespace

// Keeps the record and its lastElementCount, and zeroes slowSteps so a rebuild must again be paid
// for by new walking.
void DropArrayIndex(ScriptArray* array) {
    ArrayIndex* index = array->index;
    if (index == nullptr || index->nodes == nullptr) return;
    free(index->nodes);
    index->nodes = nullptr;
    index->capacity = 0;
    index->slowSteps = 0;
}

namespace {

// The array's index record, made (and registered with the collector) when
// it has none; null when memory runs out.
ArrayIndex* IndexRecordOf(ScriptContext* context, ScriptArray* array) {
    // A new record is zeroed, which means a dropped index. Each record is registered once, when it
    // is made.
    if (array->index != nullptr) return array->index;
    auto* index = static_cast<ArrayIndex*>(calloc(1, sizeof(ArrayIndex)));
    if (index == nullptr) return nullptr;
    if (!Register(context, array)) {
        free(index);
        return nullptr;
    }
    array->index = index;
    return index;
}

}  // namespace

ArrayIndex* NoteSlowWalk(ScriptContext* context, ScriptArray* array, uint32_t steps) {
    ArrayIndex* index = IndexRecordOf(context, array);
    if (index == nullptr) return nullptr;
    // With a valid map, the walk is not charged.
    if (index->nodes != nullptr) return index;
    index->slowSteps += steps;
    // A rebuild waits for lastElementCount + 256 steps: 256 for a fresh record, and 1256 after a
    // Build that counted 1000 elements.
    if (index->slowSteps < index->lastElementCount + kMinIndexCapacity) return nullptr;
    Build(array, index);
    // Null when Build found the array too sparse or too long, or calloc failed. Build then zeroed
    // slowSteps, so charging starts over.
    return index->nodes != nullptr ? index : nullptr;
}

void IndexFilledArray(ScriptContext* context, ScriptArray* array, ElementNode* const* nodes,
                      uint64_t count) {
    // Arrays outside 256 to 2^24 elements keep whatever index state they had.
    if (count < kMinIndexCapacity || count > kMaxIndexCapacity) return;
    ArrayIndex* index = IndexRecordOf(context, array);
    if (index == nullptr) return;
    // The old map is freed before the new one is made. A failed calloc below leaves the index
    // dropped.
    DropArrayIndex(array);
    // The highest index is count - 1: 256 elements give 256 slots and 257 give 512. calloc nulls
    // the slots past `count`.
    uint64_t capacity = CapacityFor(count - 1);
    auto* map = static_cast<ElementNode**>(calloc(capacity, sizeof(ElementNode*)));
    if (map == nullptr) return;
    // Entry i of `nodes` must be the node of index i, because it is copied straight into slot i.
    memcpy(map, nodes, count * sizeof(ElementNode*));
    index->nodes = map;
    index->capacity = capacity;
    index->lastElementCount = count;
    index->slowSteps = 0;
}

bool ArrayIndexCovers(ArrayIndex* index, uint64_t element) {
    // A dropped index has capacity 0, so it reaches the test below with a doubled capacity of 0
    // and always answers false.
    if (element < index->capacity) return true;
    // Growth by doubling serves arrays filled at their end; anything further
    // out is left to the chains.
    if (element >= index->capacity * 2 || index->capacity * 2 > kMaxIndexCapacity) return false;
    // With capacity 256, element 300 grows the map to 512, while element 600 is left uncovered.
    // The map never grows past 2^24 slots.
    uint64_t capacity = index->capacity * 2;
    auto* grown =
        static_cast<ElementNode**>(realloc(index->nodes, capacity * sizeof(ElementNode*)));
    // When realloc fails, the old map is still in place and unchanged.
    if (grown == nullptr) return false;
    // Nulls the new upper half so holes there read null.
    memset(grown + index->capacity, 0, (capacity - index->capacity) * sizeof(ElementNode*));
    index->nodes = grown;
    index->capacity = capacity;
    return true;
}

// Reads the collector's marks, so it must run while the marks of this collection are still set. It
// compacts the list in place and keeps its order.
void ReleaseDeadArrayIndexes(ScriptContext* context) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < context->indexedArrayCount; ++i) {
        ScriptArray* array = context->indexedArrays[i];
        if (GcIsMarked(array)) {
            context->indexedArrays[kept++] = array;
        } else {
            FreeIndex(array->index);
            array->index = nullptr;
        }
    }
    context->indexedArrayCount = kept;
}

// Frees every record and the list itself, leaving the context with no indexes and an empty list.
void ReleaseAllArrayIndexes(ScriptContext* context) {
    for (uint32_t i = 0; i < context->indexedArrayCount; ++i) {
        FreeIndex(context->indexedArrays[i]->index);
        context->indexedArrays[i]->index = nullptr;
    }
    free(context->indexedArrays);
    context->indexedArrays = nullptr;
    context->indexedArrayCount = 0;
    context->indexedArrayCapacity = 0;
}

}  // namespace kelpo
