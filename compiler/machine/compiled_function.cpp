// Compiled function records.
#include "compiler/machine/compiled_function.h"

namespace kelpo {
namespace {

void DestroyCompiledFunction(ScriptContext* context, void* block) {
    auto* f = static_cast<CompiledFunction*>(block);
    // A record is in the code registry only if it went through RegisterCompiledFunction (which
    // sets context) and has words, so only that case unregisters.
    if (f->context != nullptr && f->words != nullptr) GcUnregisterCode(f->context, f);
    ContextFree(f->name);
    ContextFree(f->words);
    ContextFree(f->sourceName);
    ContextFree(f->lines);
    // The pointers are cleared after freeing so the record holds no dangling parts.
    f->name = nullptr;
    f->words = nullptr;
    f->sourceName = nullptr;
    f->lines = nullptr;
}

}  // namespace

CompiledFunction* NewCompiledFunction(ScriptContext* context) {
    auto* f = static_cast<CompiledFunction*>(GcAllocFinalized(context, sizeof(CompiledFunction)));
    f->destroy = DestroyCompiledFunction;
    return f;
}

// Call this only after words and wordCount are final: the range [words, words + wordCount)
// registered here is the range FindCompiledFunction searches.
void RegisterCompiledFunction(ScriptContext* context, CompiledFunction* function) {
    function->context = context;
    GcRegisterCode(context, function->words, function->words + function->wordCount, function);
}

CompiledFunction* FindCompiledFunction(ScriptContext* context, const uint32_t* position) {
    return static_cast<CompiledFunction*>(GcFindCode(context, position));
}

}  // namespace kelpo
