// Compile-time scopes and the loop stack.
#include <cstring>

#include "compiler/diagnostics.h"
#include "compiler/generator.h"
#include "runtime/atoms.h"

namespace kelpo {
namespace {

// The name is hashed over its full length and reduced modulo kScopeBuckets, so DeclareName and
// LookupName always pick the same chain for the same spelling.
uint32_t BucketOf(const char* name) { return NameHash(name, strlen(name)) % kScopeBuckets; }

}  // namespace

// The new scope is carved from the arena, zeroed, and becomes the innermost one. With no enclosing
// scope its slots start at 0 and it has no unit.
void PushScope(ScriptContext* context, CompileState* state) {
    auto* scope = static_cast<CompileScope*>(ArenaAlloc(context, &state->arena, sizeof(CompileScope)));
    memset(scope, 0, sizeof *scope);
    CompileScope* enclosing = state->scope;
    if (enclosing != nullptr) {
        // Block scopes continue the numbering; their slots are reused after.
        scope->nextSlot = enclosing->nextSlot;
        // Sharing the unit lets every block scope of a function raise the same slotsUsed count.
        scope->unit = enclosing->unit;
    }
    scope->enclosing = enclosing;
    state->scope = scope;
}

// Popping with no scope is a no-op. The scope's memory stays in the arena, and its entries can no
// longer be found by LookupName.
void PopScope(CompileState* state) {
    if (state->scope != nullptr) state->scope = state->scope->enclosing;
}

// Only the innermost scope is searched, so a name already declared in an enclosing scope gets a
// new entry here that shadows it. A repeat declaration of the same kind returns the existing slot
// and leaves the recorded line unchanged.
int32_t DeclareName(ScriptContext* context, CompileState* state, const char* name, int32_t kind,
                    int32_t line, int32_t argumentSlot) {
    CompileScope* scope = state->scope;
    uint32_t bucket = BucketOf(name);
    ScopeEntry* entry = nullptr;
    for (ScopeEntry* e = scope->buckets[bucket]; e != nullptr; e = e->next) {
        // Comparing the first characters skips most strcmp calls on a shared chain.
        if (e->name[0] == name[0] && strcmp(e->name, name) == 0) {
            entry = e;
            break;
        }
    }
    if (entry != nullptr && entry->kind == kind) return entry->slot;
    if (entry == nullptr) {
        entry = static_cast<ScopeEntry*>(ArenaAlloc(context, &state->arena, sizeof(ScopeEntry)));
        memset(entry, 0, sizeof *entry);
        entry->name = name;
        entry->next = scope->buckets[bucket];
        scope->buckets[bucket] = entry;
    }
    // New, or redeclared with the other kind: kind, slot and line change.
    entry->kind = kind;
    entry->line = line;
    // A local takes the next number, for example nextSlot 3 gives slot 3 and leaves nextSlot at 4;
    // an argument keeps the slot its caller passes. A local redeclared after an argument of the
    // same name therefore gets a fresh local slot.
    entry->slot = kind == LocalSlot ? scope->nextSlot++ : argumentSlot;
    if (kind == LocalSlot && scope->unit != nullptr) {
        if (entry->slot >= kMaxLocalSlots) {
            CompileError(context, state, line, "too many local variables");
        }
        // slotsUsed keeps the highest count seen, because an inner block scope starts at its
        // enclosing scope's nextSlot. Sibling blocks reuse the same numbers, and the unit needs
        // room for the deepest of them.
        if (entry->slot + 1 > scope->unit->slotsUsed) scope->unit->slotsUsed = entry->slot + 1;
    }
    return entry->slot;
}

// Searches from the innermost scope outward, so an inner declaration shadows an outer one. Each
// successful lookup counts one more use on the entry it finds.
ScopeEntry* LookupName(CompileState* state, const char* name) {
    uint32_t bucket = BucketOf(name);
    for (CompileScope* scope = state->scope; scope != nullptr; scope = scope->enclosing) {
        for (ScopeEntry* e = scope->buckets[bucket]; e != nullptr; e = e->next) {
            if (e->name[0] == name[0] && strcmp(e->name, name) == 0) {
                e->uses++;
                return e;
            }
        }
    }
    return nullptr;
}

LoopRecord* PushLoop(ScriptContext* context, CompileState* state, Instruction* breakLabel,
                     Instruction* continueLabel, const char* labelName, int32_t held) {
    auto* loop = static_cast<LoopRecord*>(ArenaAlloc(context, &state->arena, sizeof(LoopRecord)));
    memset(loop, 0, sizeof *loop);
    loop->breakLabel = breakLabel;
    loop->continueLabel = continueLabel;
    loop->labelName = labelName;
    loop->held = held;
    // The loop stack is a singly linked list with the innermost loop at its head.
    loop->next = state->loops;
    state->loops = loop;
    return loop;
}

void PopLoop(CompileState* state) {
    // A pop removes the head only when another record lies beneath it, so the bottom record is
    // never removed.
    if (state->loops != nullptr && state->loops->next != nullptr) state->loops = state->loops->next;
}

}  // namespace kelpo
