// Context lifecycle and plain context allocation.
#include "runtime/context.h"

#include <cstdlib>
#include <cstring>

#include "runtime/array_index.h"
#include "runtime/atoms.h"
#include "runtime/errors.h"
#include "runtime/gc.h"
#include "runtime/library_state.h"
#include "runtime/registration.h"
#include "runtime/strings.h"

namespace kelpo {
namespace {

// Entry points copied into each context by NewContext; contexts created before a Set call below
// keep the values they were given.
struct DefaultEntries {
    InterpreterEntry interpreter = nullptr;
    FunctionNameAtFn functionNameAt = nullptr;
    SourceLineAtFn sourceLineAt = nullptr;
    SourceRunEntry runSource = nullptr;
};
DefaultEntries gEntries;

// Stores the message in the context's error text, then raises, so control never returns to the
// failed allocation.
[[noreturn]] void OutOfMemory(ScriptContext* context) {
    SetErrorText(context, "Out of memory");
    RaiseError(context);
}

// Reads each entry's next link before freeing the entry, then empties the bucket so the table
// holds no freed pointers.
void FreeAtoms(ScriptContext* context) {
    for (AtomEntry*& bucket : context->atomBuckets) {
        AtomEntry* e = bucket;
        while (e != nullptr) {
            AtomEntry* next = e->next;
            ContextFree(e->name);
            ContextFree(e);
            e = next;
        }
        bucket = nullptr;
    }
}

void FreeKeywords(ScriptContext* context) {
    for (KeywordEntry*& bucket : context->keywordTable) {
        KeywordEntry* e = bucket;
        while (e != nullptr) {
            KeywordEntry* next = e->next;
            ContextFree(e->name);
            ContextFree(e);
            e = next;
        }
        bucket = nullptr;
    }
}

// String constants own their text outside the heap (the loader copies it);
// the collector never frees those buffers.
void FreeConstantTexts(ScriptContext* context) {
    for (uint32_t i = 0; i < context->constantCount; ++i) {
        Value& c = context->constants[i];
        // Only static Strings whose text is still present are freed; the pointer is then cleared,
        // so a String that appears twice in the pool is not freed twice.
        if (c.tag == ValueTag::String && IsStaticString(c.string) && c.string->chars != nullptr) {
            ContextFree(c.string->chars);
            c.string->chars = nullptr;
        }
    }
}

}  // namespace

// Contexts created before this call keep the entries they were given.
void SetDefaultInterpreterEntry(InterpreterEntry entry, FunctionNameAtFn functionNameAt,
                                SourceLineAtFn sourceLineAt) {
    gEntries.interpreter = entry;
    gEntries.functionNameAt = functionNameAt;
    gEntries.sourceLineAt = sourceLineAt;
}

void SetDefaultSourceRunEntry(SourceRunEntry entry) { gEntries.runSource = entry; }

void* ContextAlloc(ScriptContext* context, size_t size) {
    // A size of 0 is asked for as 1 byte, so a null result always means failure. With a null
    // context the null is returned to the caller instead of raising.
    void* block = malloc(size == 0 ? 1 : size);
    if (block == nullptr && context != nullptr) OutOfMemory(context);
    return block;
}

void* ContextCalloc(ScriptContext* context, size_t count, size_t size) {
    // When either count is 0, both become 1, so one byte is allocated rather than an empty block.
    if (count == 0 || size == 0) count = size = 1;
    void* block = calloc(count, size);
    if (block == nullptr && context != nullptr) OutOfMemory(context);
    return block;
}

void* ContextRealloc(ScriptContext* context, void* block, size_t size) {
    // A size of 0 becomes 1 byte, so realloc never frees the block in place of resizing it.
    void* grown = realloc(block, size == 0 ? 1 : size);
    if (grown == nullptr && context != nullptr) OutOfMemory(context);
    return grown;
}

void ContextFree(void* block) { free(block); }

// The copy includes the terminator: "ab" gives 3 bytes.
char* ContextStrDup(ScriptContext* context, const char* text) {
    size_t n = strlen(text) + 1;
    auto* copy = static_cast<char*>(ContextAlloc(context, n));
    if (copy != nullptr) memcpy(copy, text, n);
    return copy;
}

char16_t* ContextWcsDup(ScriptContext* context, const char16_t* text) {
    // Counts code units up to the terminator; with the terminator added, u"ab" gives n = 3, that
    // is 6 bytes.
    size_t n = 0;
    while (text[n] != 0) ++n;
    ++n;
    auto* copy = static_cast<char16_t*>(ContextAlloc(context, n * sizeof(char16_t)));
    if (copy != nullptr) memcpy(copy, text, n * sizeof(char16_t));
    return copy;
}

ScriptContext* NewContext(int stackSlots, int /*unused*/, void* userData, uint32_t optionBit) {
    // Allocations here pass a null context, so a failure returns null instead of raising before
    // any error frame exists.
    auto* context = static_cast<ScriptContext*>(ContextCalloc(nullptr, 1, sizeof(ScriptContext)));
    if (context == nullptr) return nullptr;
    context->userData = userData;
    // Only bit 0 of optionBit is kept and the undefined-variable warning is always on: optionBit 3
    // gives options 5.
    context->options = (optionBit & 1) | kWarnUndefinedVariableOption;
    context->engineCounter = 1;
    context->interpreter = gEntries.interpreter;
    context->functionNameAt = gEntries.functionNameAt;
    context->sourceLineAt = gEntries.sourceLineAt;
    context->runSource = gEntries.runSource;
    context->result = MakeUndefined();

    if (stackSlots < 16) stackSlots = 16;
    context->stackBase = static_cast<Value*>(ContextCalloc(nullptr, stackSlots, sizeof(Value)));
    if (context->stackBase == nullptr) {
        ContextFree(context);
        return nullptr;
    }
    context->stackSlots = stackSlots;
    // The stack grows downward from its last slot: with 16 slots the pointer starts at stackBase +
    // 15.
    context->stackPointer = context->stackBase + stackSlots - 1;
    context->heap.threshold = kGcDefaultThreshold;
    context->stackReserve = 0;
    // With no reserve yet, the floor is the stack base itself.
    context->reserveFloor = context->stackBase;

    // These names are interned before any other, which gives them atoms 0 to 4. Any error raised
    // while interning or registering ends the lambda, and CatchRaise then returns false.
    bool registered = CatchRaise(context, [&] {
        context->atomProto = InternAtom(context, "__proto__");
        context->atomPrototype = InternAtom(context, "prototype");
        context->atomToSource = InternAtom(context, "toSource");
        context->atomToString = InternAtom(context, "toString");
        context->atomValueOf = InternAtom(context, "valueOf");
        RegisterBuiltins(context);
    });
    if (!registered) {
        // Releases whatever was interned or registered before the failure.
        DestroyContext(context);
        return nullptr;
    }
    return context;
}

void DestroyContext(ScriptContext* context) {
    if (context == nullptr) return;
    // Nothing is marked, so every block is finalized: native instances
    // release their resources, classes their data.
    // Constant texts first: the sweep reuses the records' first words.
    FreeConstantTexts(context);
    ReleaseAllArrayIndexes(context);
    SweepHeap(context);
    ReleaseLibraryStates(context);
    ContextFree(context->constants);
    FreeAtoms(context);
    ContextFree(context->atomValues);
    ContextFree(context->stackBase);
    FreeHeapChunks(context);
    ContextFree(context->codeRanges);
    UnwindErrorFramesTo(context, nullptr);
    FreeKeywords(context);
    free(context->longErrorText);
    // The context block is freed last because every earlier step reads its fields.
    ContextFree(context);
}

}  // namespace kelpo
