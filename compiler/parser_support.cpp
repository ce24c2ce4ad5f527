// Shared parse helpers and the program rule.
#include "compiler/parser.h"
#include "compiler/parser_internal.h"
#include "runtime/gc.h"

#include <cstring>

namespace kelpo {

const char kTooDeeplyNested[] = "too deeply nested";

void SyntaxError(ScriptContext* context, CompileState* state, int line, const char* text) {
    CompileError(context, state, line, "syntax error: %s", text);
}

void Expect(ScriptContext* context, CompileState* state, int32_t kind, const char* text) {
    // The error is reported at `lastLine`, the line of the last consumed token, because the
    // unexpected token was not consumed.
    if (!Accept(context, state, kind)) SyntaxError(context, state, state->lastLine, text);
}

SyntaxNode* NewNode(ScriptContext* context, CompileState* state, int32_t kind, int line) {
    auto* node = static_cast<SyntaxNode*>(ArenaAlloc(context, &state->arena, sizeof(SyntaxNode)));
    // Zero-filling leaves every operand pointer and `next` null, so a leaf node needs no further
    // setup before `FinishNode` or `AppendNode`.
    memset(node, 0, sizeof *node);
    node->kind = kind;
    node->line = line;
    node->height = 1;
    return node;
}

SyntaxNode* FinishNode(ScriptContext* context, CompileState* state, SyntaxNode* node,
                       const NodeLayout* layout) {
    // Without an explicit layout, the layout of the node's kind decides which operands count
    // toward the height; record nodes pass their own.
    if (layout == nullptr) layout = LayoutOfKind(node->kind);
    node->height = ComputeHeight(node, layout);
    // Bounding the height here keeps every later recursive walk of the finished tree within a
    // known depth; it reports the same message as the parse-depth limit.
    if (node->height > kMaxTreeHeight) {
        SyntaxError(context, state, state->lastLine, kTooDeeplyNested);
    }
    return node;
}

void AppendNode(NodeList* list, SyntaxNode* node) {
    // Clearing `next` keeps the list terminated even if the node was linked before; an empty list
    // has null `first` and `last`.
    node->next = nullptr;
    if (list->last == nullptr) {
        list->first = node;
    } else {
        list->last->next = node;
    }
    list->last = node;
}

ParseDepthGuard::ParseDepthGuard(ScriptContext* context, CompileState* state) : state_(state) {
    // The count rises before the check, so with a limit of N the (N+1)-th nested guard reports the
    // error; the destructor undoes each increment.
    if (++state->parseDepth > kMaxParseDepth) {
        SyntaxError(context, state, state->lastLine, kTooDeeplyNested);
    }
}

void ParseProgram(ScriptContext* context, CompileState* state) {
    // A function definition is parsed but not appended to `main`; every other top-level statement
    // is.
    while (PeekKind(context, state) != TokenEnd) {
        if (PeekKind(context, state) == TokenFunction) {
            // A top-level definition only joins the function list.
            ParseFunctionDefinition(context, state);
            continue;
        }
        SyntaxNode* statement = ParseStatement(context, state);
        // Null means no statement can start at the next token, which would otherwise loop forever
        // on the same token.
        if (statement == nullptr) SyntaxError(context, state, state->lastLine, "invalid statement");
        // A top-level `var` is marked global before it joins the main list.
        if (statement->kind == NodeVar) VarIsGlobal(statement) = 1;
        AppendNode(&state->main, statement);
    }
}

}  // namespace kelpo
