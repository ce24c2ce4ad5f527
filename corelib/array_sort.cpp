// Array sort: a stable top-down merge sort over a snapshot of the elements.
//
// Comparators and element texts run script code, which may collect garbage,
// change the array or fail. So the sort never works on the array's own
// elements: it copies the values into a private vector (rooted for the
// collector while the sort runs) and sorts positions into that snapshot,
// starting from the elements' bucket order. Only at the end is the array
// rebuilt from the sorted values, packed at indexes 0 onward. Whatever the
// comparators did to the array meanwhile is replaced by that result.
#include <cstring>
#include <exception>
#include <utility>

#include "corelib/array_methods.h"
#include "corelib/array_nodes.h"
#include "runtime/callback_roots.h"
#include "runtime/call.h"
#include "runtime/context.h"
#include "runtime/convert.h"
#include "runtime/array_index.h"
#include "runtime/errors.h"
#include "runtime/native.h"
#include "runtime/strings.h"

namespace kelpo {
namespace {

// A ContextAlloc'ed vector released when it leaves scope (also on a raise).
template <class T>
struct ScratchVector {
    T* data = nullptr;
    ScratchVector() = default;
    explicit ScratchVector(ScriptContext* context, uint32_t count)
        : data(static_cast<T*>(ContextAlloc(context, (count == 0 ? 1 : count) * sizeof(T)))) {}
    ~ScratchVector() { ContextFree(data); }
    ScratchVector(const ScratchVector&) = delete;
    ScratchVector& operator=(const ScratchVector&) = delete;
};

// The values of the array's elements, and in `order` their positions in
// bucket order (the order that decides between equal items). Through a
// valid dense index the values are read in index order, which walks the
// nodes the way they lie in memory, and the bucket order is then made by
// a count by bucket; otherwise the chains give both orders at once.
// Counting first sizes the vectors once.
void SnapshotOf(ScriptContext* context, const ScriptArray* array, ScratchVector<Value>* values,
                ScratchVector<uint32_t>* order, uint32_t* count) {
    const ArrayIndex* dense = array->index;
    bool indexed = array->buckets != nullptr && dense != nullptr && dense->nodes != nullptr;
    uint64_t n = 0;
    if (indexed) {
        for (uint64_t i = 0; i < dense->capacity; ++i) n += dense->nodes[i] != nullptr;
    } else if (array->buckets != nullptr) {
        for (int b = 0; b < kArrayBuckets; ++b) {
            for (const ElementNode* node = array->buckets[b]; node != nullptr; node = node->next)
                ++n;
        }
    }
    if (n > UINT32_MAX) RaiseErrorf(context, "Out of memory");
    *count = static_cast<uint32_t>(n);
    ScratchVector<Value> made(context, *count);
    ScratchVector<uint32_t> ranks(context, *count);
    uint32_t k = 0;
    if (indexed) {
        // Positions start at each bucket's first place in bucket order.
        uint32_t start[kArrayBuckets] = {};
        for (uint64_t i = 0; i < dense->capacity; ++i) {
            if (dense->nodes[i] != nullptr) ++start[i % kArrayBuckets];
        }
        uint32_t sum = 0;
        for (uint32_t& s : start) {
            uint32_t c = s;
            s = sum;
            sum += c;
        }
        for (uint64_t i = 0; i < dense->capacity; ++i) {
            const ElementNode* node = dense->nodes[i];
            if (node == nullptr) continue;
            made.data[k] = *node->box;
            ranks.data[start[i % kArrayBuckets]++] = k;
            ++k;
        }
    } else if (array->buckets != nullptr) {
        for (int b = 0; b < kArrayBuckets; ++b) {
            for (const ElementNode* node = array->buckets[b]; node != nullptr; node = node->next) {
                made.data[k] = *node->box;
                ranks.data[k] = k;
                ++k;
            }
        }
    }
    std::swap(values->data, made.data);
    std::swap(order->data, ranks.data);
}

// The items and texts are plain vectors of cells, which a sort reads about
// log2(count) times each.
struct SortState {
    ScriptContext* context;
    Value comparator;    // Function or Native, or Undefined for the default order
    const Value* items;  // the snapshot's values by position
    const Value* texts;  // default order: the ToString text of each item
};

int SignOf(const Value& v) {
    if (v.tag == ValueTag::Integer) return v.integer > 0 ? 1 : (v.integer < 0 ? -1 : 0);
    if (v.tag == ValueTag::Float) return v.number > 0.0 ? 1 : (v.number < 0.0 ? -1 : 0);
    return 0;  // failed calls and other results count as equal
}

// > 0 when the item at position a sorts after the one at position b.
int Compare(SortState* state, uint32_t a, uint32_t b) {
    if (state->comparator.tag != ValueTag::Undefined) {
        Value args[3] = {MakeInteger(2), state->items[a], state->items[b]};
        if (!CallFunction(state->context, nullptr, &state->comparator, 3, args)) return 0;
        return SignOf(state->context->result);
    }
    if (state->items[a].tag == ValueTag::Undefined) return 1;
    if (state->items[b].tag == ValueTag::Undefined) return -1;
    return CompareStrings(state->texts[a], state->texts[b]);
}

// Sorts positions [0, count) of `order`; the right-hand item of a merge is
// taken first only when the left one sorts after it, which keeps it stable.
void MergeSort(SortState* state, uint32_t* order, uint32_t* scratch, uint32_t count) {
    if (count < 2) return;
    uint32_t half = count / 2;
    MergeSort(state, order, scratch, half);
    MergeSort(state, order + half, scratch, count - half);
    memcpy(scratch, order, count * sizeof(uint32_t));
    uint32_t i = 0, j = half, k = 0;
    while (i < half && j < count) {
        if (Compare(state, scratch[i], scratch[j]) > 0) {
            order[k++] = scratch[j++];
        } else {
            order[k++] = scratch[i++];
        }
    }
    while (i < half) order[k++] = scratch[i++];
    while (j < count) order[k++] = scratch[j++];
}

// Comparator calls reset the context's result and error text; a sort that
// swallowed a comparator's failure leaves them as they were. A raise leaving
// the sort keeps its own error text.
struct SavedOutcome {
    ScriptContext* context;
    Value result;
    int raisesInFlight;
    char errorText[kErrorTextSize];
    explicit SavedOutcome(ScriptContext* c)
        : context(c), result(c->result), raisesInFlight(std::uncaught_exceptions()) {
        memcpy(errorText, c->errorText, sizeof errorText);
    }
    ~SavedOutcome() {
        if (std::uncaught_exceptions() > raisesInFlight) return;
        context->result = result;
        memcpy(context->errorText, errorText, sizeof errorText);
    }
    SavedOutcome(const SavedOutcome&) = delete;
    SavedOutcome& operator=(const SavedOutcome&) = delete;
};

// The array becomes the sorted items, packed at indexes 0 onward.
void Rebuild(ScriptContext* context, ScriptArray* array, const Value* values, const uint32_t* order,
             uint32_t count) {
    DropAllElements(array);
    BucketAppender to(context, array);
    ScratchVector<ElementNode*> nodes(context, count);
    for (uint32_t i = 0; i < count; ++i) nodes.data[i] = to.AppendValueNode(values[order[i]], i);
    if (array->length < count) array->length = count;
    IndexFilledArray(context, array, nodes.data, count);
}

}  // namespace

void SortMethod(ScriptContext* context, const Value& self, Value*, Value* args) {
    // Copied out before anything can run script code.
    uint32_t count = 0;
    ScratchVector<Value> values;
    ScratchVector<uint32_t> order;
    SnapshotOf(context, self.array, &values, &order, &count);
    RootedValues rootedValues(context, values.data, count);

    CallbackRoots roots(context);
    SavedOutcome saved(context);
    roots.Push(self);
    roots.Push(context->result);
    SortState state = {context, MakeUndefined(), values.data, nullptr};
    if (HasArg(args, 1) && (args[1].tag == ValueTag::Function || args[1].tag == ValueTag::Native)) {
        state.comparator = args[1];
        roots.Push(state.comparator);
    }

    // The default order compares each item's text, made once and kept
    // alive beside the items.
    uint32_t textCount = state.comparator.tag == ValueTag::Undefined ? count : 0;
    ScratchVector<Value> texts(context, textCount);
    for (uint32_t i = 0; i < textCount; ++i) texts.data[i] = MakeUndefined();
    RootedValues rootedTexts(context, texts.data, textCount);
    for (uint32_t i = 0; i < textCount; ++i) {
        if (values.data[i].tag != ValueTag::Undefined) {
            texts.data[i] = ToString(context, values.data[i]);
        }
    }
    state.texts = texts.data;

    ScratchVector<uint32_t> scratch(context, count);
    MergeSort(&state, order.data, scratch.data, count);
    Rebuild(context, self.array, values.data, order.data, count);
}

}  // namespace kelpo
