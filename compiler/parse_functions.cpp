// Function definitions: code names, the nesting stack and the function list.
//
// Every function becomes a code unit of its own. Anonymous functions, and
// every function nested in another one, get the code name "@F_" plus the
// anonymous counter; a nested function keeps its own name as declared
// name. Definitions join the function list when their body ends, so inner
// functions precede the functions that contain them.
//
// With a hand-over hook (CompileState::functionEnded) a definition is passed
// on the moment it ends, and everything the arena took for it since its
// "function" keyword is released: a program is then never held in full.
#include <cstdio>
#include <cstring>

#include "compiler/parser.h"
#include "compiler/parser_internal.h"
#include "runtime/gc.h"

namespace kelpo {
namespace {

const char* NewAnonymousName(ScriptContext* context, CompileState* state) {
    char text[24];
    int length = snprintf(text, sizeof text, "@F_%d", state->anonymousCounter++);
    auto* name = static_cast<char*>(GcAlloc(context, static_cast<size_t>(length) + 1));
    memcpy(name, text, static_cast<size_t>(length) + 1);
    return name;
}

void PushNesting(ScriptContext* context, CompileState* state, const char* codeName) {
    if (state->nestingDepth == state->nestingCapacity) {
        int32_t capacity = state->nestingCapacity + 16;
        state->nesting = static_cast<const char**>(GcRealloc(
            context, state->nesting, sizeof(const char*) * static_cast<size_t>(capacity)));
        state->nestingCapacity = capacity;
    }
    state->nesting[state->nestingDepth++] = codeName;
}

// "(" identifiers separated by "," ")"; the parameters in source order.
SyntaxNode* ParseParameters(ScriptContext* context, CompileState* state) {
    Expect(context, state, '(', "missing ( before formal parameters");
    NodeList parameters = {nullptr, nullptr};
    if (Accept(context, state, ')')) return nullptr;
    for (;;) {
        if (PeekKind(context, state) != TokenIdentifier) {
            SyntaxError(context, state, state->lastLine, "illegal identifier");
        }
        Token* name = NextToken(context, state);
        SyntaxNode* parameter = NewNode(context, state, NodeIdentifier, name->line);
        IdentifierName(parameter) = name->value.text;
        AppendNode(&parameters, parameter);
        if (Accept(context, state, ',')) continue;
        if (Accept(context, state, ')')) return parameters.first;
        SyntaxError(context, state, state->lastLine, "missing ) after formal parameters");
    }
}

// Moves `length` bytes from the released part of the arena to a new place,
// which lies at or before them in carving order: copies made in the order
// the originals were carved never overwrite an original not yet copied.
void* Rescue(ScriptContext* context, CompileState* state, const void* bytes, size_t length) {
    void* copy = ArenaAlloc(context, &state->arena, length);
    memmove(copy, bytes, length);
    return copy;
}

// Hands a finished definition over and releases its records. What outlives
// them is rescued: the declared name (the callers keep it in their trees;
// an anonymous code name is a block of its own) and a pending look-ahead,
// should there be one.
SyntaxNode* HandOver(ScriptContext* context, CompileState* state, SyntaxNode* node,
                     const ArenaMark& mark) {
    state->functionEnded(context, state, node);
    state->functions = {nullptr, nullptr};
    if (state->endedFunction == nullptr) {
        state->endedFunction = static_cast<SyntaxNode*>(GcAlloc(context, sizeof(SyntaxNode)));
    }
    SyntaxNode* stub = state->endedFunction;
    *stub = *node;
    FunctionParameters(stub) = nullptr;
    FunctionBody(stub) = nullptr;
    const char* declared = FunctionDeclaredName(node);
    bool namedAfterItself = FunctionCodeName(node) == declared;
    Token* pending = state->hasPending ? state->pending : nullptr;
    bool pendingText = pending != nullptr &&
                       (pending->kind == TokenIdentifier || pending->kind == TokenString);
    ArenaRelease(&state->arena, mark);
    // In carving order: the name, then the look-ahead's text, then its token.
    if (declared != nullptr) {
        declared = static_cast<const char*>(Rescue(context, state, declared, strlen(declared) + 1));
        FunctionDeclaredName(stub) = declared;
        if (namedAfterItself) FunctionCodeName(stub) = declared;
    }
    if (pending != nullptr) {
        const char* text = pending->value.text;
        if (pendingText) {
            text = static_cast<const char*>(Rescue(context, state, text, strlen(text) + 1));
        }
        pending = static_cast<Token*>(Rescue(context, state, pending, sizeof(Token)));
        if (pendingText) pending->value.text = text;
        state->pending = pending;
    }
    return stub;
}

}  // namespace

SyntaxNode* ParseFunctionDefinition(ScriptContext* context, CompileState* state) {
    ArenaMark mark = ArenaPosition(&state->arena);
    Token* keyword = NextToken(context, state);
    int32_t argumentsBefore = state->argumentsCount;
    const char* name = nullptr;
    if (PeekKind(context, state) == TokenIdentifier) name = NextToken(context, state)->value.text;
    const char* codeName = name;
    if (name == nullptr || state->nestingDepth > 0) codeName = NewAnonymousName(context, state);
    PushNesting(context, state, codeName);

    SyntaxNode* node = NewNode(context, state, NodeFunction, keyword->line);
    FunctionCodeName(node) = codeName;
    FunctionDeclaredName(node) = name;
    FunctionParameters(node) = ParseParameters(context, state);
    if (PeekKind(context, state) != '{') {
        SyntaxError(context, state, state->lastLine, "invalid function body");
    }
    NextToken(context, state);
    FunctionBody(node) = ParseStatementList(context, state);
    Expect(context, state, '}', "missing } after block");
    FunctionEndLine(node) = state->lastLine;
    FunctionUsesArguments(node) = state->argumentsCount > argumentsBefore ? 1 : 0;
    FinishNode(context, state, node);

    --state->nestingDepth;
    AppendNode(&state->functions, node);
    if (state->functionEnded != nullptr) return HandOver(context, state, node, mark);
    return node;
}

}  // namespace kelpo
