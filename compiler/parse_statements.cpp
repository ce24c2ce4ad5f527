// Statement rules and automatic semicolon insertion.
//
// A statement node's line is the line of its first token.
#include "compiler/parser.h"
#include "compiler/parser_internal.h"

namespace kelpo {
namespace {

// For statement positions that must be filled: the branches of if, loop bodies, case statements
// and catch, try and finally bodies. A null from ParseStatement means the current token cannot
// begin any statement.
SyntaxNode* RequireStatement(ScriptContext* context, CompileState* state) {
    SyntaxNode* s = ParseStatement(context, state);
    if (s == nullptr) SyntaxError(context, state, state->lastLine, "invalid statement");
    return s;
}

// Parses a full comma expression, reporting the caller's context-specific message at the last
// consumed token's line when none begins.
SyntaxNode* RequireComma(ScriptContext* context, CompileState* state, const char* message) {
    SyntaxNode* e = ParseCommaExpression(context, state);
    if (e == nullptr) SyntaxError(context, state, state->lastLine, message);
    return e;
}

// After a statement that needs one: a ";" is consumed; otherwise a next
// token on the same line (other than "}" and end of input) is an error, and
// anything else gets a semicolon inserted.
void ParseSemicolon(ScriptContext* context, CompileState* state) {
    // Traces: "x = 1 y = 2" on one line reports a missing ";". "x = 1\ny = 2" inserts one, and so
    // does "{ x = 1 }" before "}". Every insertion is counted in insertedSemicolons, and the
    // warning is issued only when WarnSemicolonOption is set.
    Token* t = PeekToken(context, state);
    if (t->kind == ';') {
        NextToken(context, state);
        return;
    }
    // state->lastLine is the line of the statement's last consumed token, so a next token on that
    // same line must have been separated by ";".
    if (t->kind != '}' && t->kind != TokenEnd && t->line == state->lastLine) {
        CompileError(context, state, state->lastLine, "missing ;");
    }
    ++state->insertedSemicolons;
    if (state->options & WarnSemicolonOption) {
        CompileWarning(context, state, state->lastLine, "missing ;");
    }
}

// Fills the first three operand slots, leaving unused ones null. The slot order follows each
// caller: if stores condition, then and else; while and do store condition then body; with stores
// object then body; block, return, throw and expression statements use one slot.
SyntaxNode* MakeNode(ScriptContext* context, CompileState* state, int32_t kind, int line,
                     SyntaxNode* a = nullptr, SyntaxNode* b = nullptr, SyntaxNode* c = nullptr) {
    SyntaxNode* node = NewNode(context, state, kind, line);
    node->op[0].node = a;
    node->op[1].node = b;
    node->op[2].node = c;
    return FinishNode(context, state, node);
}

// The caller has already checked for "{", which is consumed here. "{}" yields a NodeEmpty node and
// not an empty NodeBlock. Both forms take the line of "{".
SyntaxNode* ParseBlock(ScriptContext* context, CompileState* state) {
    Token* open = NextToken(context, state);
    if (Accept(context, state, '}')) return MakeNode(context, state, NodeEmpty, open->line);
    SyntaxNode* list = ParseStatementList(context, state);
    Expect(context, state, '}', "missing } after block");
    return MakeNode(context, state, NodeBlock, open->line, list);
}

// A definition in statement position: inside another function a named one
// is stored on the enclosing function; otherwise nothing runs here.
SyntaxNode* ParseFunctionStatement(ScriptContext* context, CompileState* state) {
    // ParseFunctionDefinition has already decremented nestingDepth when it returns, so depth 0
    // here means the definition is at top level. A top-level or anonymous definition leaves only a
    // NodeEmpty in the statement list, since the definition itself goes to the function list.
    SyntaxNode* function = ParseFunctionDefinition(context, state);
    const char* declared = FunctionDeclaredName(function);
    if (state->nestingDepth == 0 || declared == nullptr) {
        return MakeNode(context, state, NodeEmpty, function->line);
    }
    SyntaxNode* node = NewNode(context, state, NodeNestedFunction, function->line);
    // The nesting stack holds code names, so the top entry is the code name of the function whose
    // body is being parsed.
    NestedEnclosingName(node) = state->nesting[state->nestingDepth - 1];
    NestedCodeName(node) = FunctionCodeName(function);
    NestedDeclaredName(node) = declared;
    return FinishNode(context, state, node);
}

// Declarators: identifier [= assignment] {, identifier [= assignment]}.
// None at all leaves *count at 0 for the caller's message.
SyntaxNode* ParseDeclarators(ScriptContext* context, CompileState* state, int64_t* count) {
    // Declarators are appended, so they stay in source order. Each initializer is parsed at
    // assignment level, so "var a = 1, b" splits at the comma into two declarators. A comma with
    // no name after it, as in "var a,", is an error.
    NodeList list = {nullptr, nullptr};
    *count = 0;
    if (PeekKind(context, state) != TokenIdentifier) return nullptr;
    for (;;) {
        Token* name = NextToken(context, state);
        SyntaxNode* declarator = NewNode(context, state, NodeDeclarator, name->line);
        DeclaratorName(declarator) = name->value.text;
        if (Accept(context, state, '=')) {
            DeclaratorInitializer(declarator) = ParseAssignmentExpression(context, state);
            if (DeclaratorInitializer(declarator) == nullptr) {
                SyntaxError(context, state, state->lastLine, "invalid variable initialization");
            }
        }
        AppendNode(&list, FinishNode(context, state, declarator));
        ++*count;
        if (!Accept(context, state, ',')) return list.first;
        if (PeekKind(context, state) != TokenIdentifier) {
            SyntaxError(context, state, state->lastLine, "illegal identifier");
        }
    }
}

// The "var" keyword is consumed first, so the node takes its line. A bare "var" leaves the count
// at 0 and is rejected before the semicolon check.
SyntaxNode* ParseVar(ScriptContext* context, CompileState* state) {
    Token* t = NextToken(context, state);
    SyntaxNode* node = NewNode(context, state, NodeVar, t->line);
    VarDeclarators(node) = ParseDeclarators(context, state, &VarCount(node));
    if (VarCount(node) == 0) SyntaxError(context, state, state->lastLine, "missing variable name");
    ParseSemicolon(context, state);
    return FinishNode(context, state, node);
}

// "(" condition ")" of "if", "while" and "do".
SyntaxNode* ParseCondition(ScriptContext* context, CompileState* state) {
    // The condition may be a comma expression, as in "if (a, b)"; the node holds a NodeComma.
    Expect(context, state, '(', "missing ( before condition");
    SyntaxNode* condition = RequireComma(context, state, "invalid condition expression");
    Expect(context, state, ')', "missing ) after condition");
    return condition;
}

// An inner if tests for else before its caller does, so in "if (a) if (b) x; else y;" the else
// binds to if (b).
SyntaxNode* ParseIf(ScriptContext* context, CompileState* state) {
    Token* t = NextToken(context, state);
    SyntaxNode* condition = ParseCondition(context, state);
    SyntaxNode* then = RequireStatement(context, state);
    SyntaxNode* otherwise = nullptr;
    if (Accept(context, state, TokenElse)) otherwise = RequireStatement(context, state);
    return MakeNode(context, state, NodeIf, t->line, condition, then, otherwise);
}

SyntaxNode* ParseWhile(ScriptContext* context, CompileState* state) {
    Token* t = NextToken(context, state);
    SyntaxNode* condition = ParseCondition(context, state);
    SyntaxNode* body = RequireStatement(context, state);
    return MakeNode(context, state, NodeWhile, t->line, condition, body);
}

// The semicolon after "while (c)" goes through ParseSemicolon, so at a line end or before "}" one
// is inserted.
SyntaxNode* ParseDo(ScriptContext* context, CompileState* state) {
    Token* t = NextToken(context, state);
    SyntaxNode* body = RequireStatement(context, state);
    Expect(context, state, TokenWhile, "missing while after do-loop body");
    SyntaxNode* condition = ParseCondition(context, state);
    ParseSemicolon(context, state);
    return MakeNode(context, state, NodeDo, t->line, condition, body);
}

// With var, any number of declarators is allowed before ";". Without var, the initializer is a
// comma expression. "for (;;)" leaves declarators, init, test and step all null. The token after
// the initializer, ";" or "in", chooses between the counted loop and the for-in form.
SyntaxNode* ParseFor(ScriptContext* context, CompileState* state) {
    Token* t = NextToken(context, state);
    Expect(context, state, '(', "missing ( after for");
    SyntaxNode* declarators = nullptr;
    int64_t count = 0;
    SyntaxNode* init = nullptr;
    if (Accept(context, state, TokenVar)) {
        declarators = ParseDeclarators(context, state, &count);
        if (count == 0) SyntaxError(context, state, state->lastLine, "missing variable name");
    } else if (PeekKind(context, state) != ';') {
        init = RequireComma(context, state, "invalid for-loop initializer or for-in expression");
    }

    SyntaxNode* node;
    if (Accept(context, state, ';')) {
        node = NewNode(context, state, NodeFor, t->line);
        ForDeclarators(node) = declarators;
        ForInit(node) = init;
        if (PeekKind(context, state) != ';') {
            ForTest(node) = RequireComma(context, state, "invalid for-loop condition expression");
        }
        Expect(context, state, ';', "missing ; after for-loop condition");
        if (PeekKind(context, state) != ')') {
            ForStep(node) = RequireComma(context, state, "invalid for-loop control expression");
        }
        ForDeclaratorCount(node) = count;
    } else if (Accept(context, state, TokenIn)) {
        // Without var, the for-in target must be a lone identifier. With var, at most one
        // declarator is allowed, so "for (var a, b in o)" is rejected.
        if (init != nullptr && init->kind != NodeIdentifier) {
            SyntaxError(context, state, state->lastLine, "illegal identifier");
        }
        if (count > 1) {
            SyntaxError(context, state, state->lastLine, "more than one variable declaration");
        }
        node = NewNode(context, state, NodeForIn, t->line);
        ForInDeclarators(node) = declarators;
        ForInTarget(node) = init;
        ForInObject(node) = RequireComma(context, state, "invalid expression");
    } else {
        // Any other token after the initializer, as in "for (a b)", is an error.
        SyntaxError(context, state, state->lastLine, "missing ; after for-loop initializer");
    }
    Expect(context, state, ')', "missing ) after for-loop control");
    (node->kind == NodeFor ? ForBody(node) : ForInBody(node)) = RequireStatement(context, state);
    return FinishNode(context, state, node);
}

// Shared by break and continue. A label is taken only from the same line, so "break\nfoo;" is an
// unlabelled break followed by the statement foo.
SyntaxNode* ParseJump(ScriptContext* context, CompileState* state, int32_t kind) {
    Token* t = NextToken(context, state);
    SyntaxNode* node = NewNode(context, state, kind, t->line);
    Token* label = PeekToken(context, state);
    if (label->kind == TokenIdentifier && label->line == t->line) {
        NextToken(context, state);
        JumpLabel(node) = label->value.text;
    }
    ParseSemicolon(context, state);
    return FinishNode(context, state, node);
}

// A value is parsed only from the keyword's line. "return\nx" yields a valueless return with a
// semicolon inserted, counted and optionally warned at the return's line, and x starts the next
// statement.
SyntaxNode* ParseReturn(ScriptContext* context, CompileState* state) {
    Token* t = NextToken(context, state);
    SyntaxNode* value = nullptr;
    Token* next = PeekToken(context, state);
    if (next->kind == ';') {
        NextToken(context, state);
    } else if (next->line == t->line) {
        value = RequireComma(context, state, "invalid return");
        ParseSemicolon(context, state);
    } else {
        ++state->insertedSemicolons;
        if (state->options & WarnSemicolonOption) {
            CompileWarning(context, state, t->line, "missing ;");
        }
    }
    return MakeNode(context, state, NodeReturn, t->line, value);
}

// Each clause is a NodeEmpty finished with kCaseLayout, and a clause's statements run until the
// next case, default or "}". In "case 1: case 2: x;" the first clause has no statements.
// CaseEndLine is the last consumed line when the clause ends, which is the colon's line for an
// empty clause.
SyntaxNode* ParseSwitch(ScriptContext* context, CompileState* state) {
    Token* t = NextToken(context, state);
    Expect(context, state, '(', "missing ( before switch expression");
    SyntaxNode* discriminant = RequireComma(context, state, "invalid switch expression");
    Expect(context, state, ')', "missing ) after switch expression");
    Expect(context, state, '{', "missing { before switch body");
    NodeList clauses = {nullptr, nullptr};
    int defaults = 0;
    for (;;) {
        Token* start = PeekToken(context, state);
        if (start->kind == '}') break;
        SyntaxNode* clause = NewNode(context, state, NodeEmpty, start->line);
        if (start->kind == TokenCase) {
            NextToken(context, state);
            CaseTest(clause) = RequireComma(context, state, "invalid case expression");
        } else if (start->kind == TokenDefault) {
            NextToken(context, state);
            ++defaults;
        } else {
            // Any token other than case, default or "}" at clause start is reported here.
            SyntaxError(context, state, start->line, "missing } after switch block");
        }
        Token* colon = PeekToken(context, state);
        if (colon->kind != ':')
            SyntaxError(context, state, colon->line, "missing : after case label");
        NextToken(context, state);
        NodeList statements = {nullptr, nullptr};
        for (;;) {
            int32_t kind = PeekKind(context, state);
            if (kind == TokenCase || kind == TokenDefault || kind == '}') break;
            AppendNode(&statements, RequireStatement(context, state));
        }
        CaseStatements(clause) = statements.first;
        CaseEndLine(clause) = state->lastLine;
        AppendNode(&clauses, FinishNode(context, state, clause, &kCaseLayout));
    }
    // Consumes the "}" that ended the loop. The default count is checked only after that, so the
    // error is dated at the closing brace.
    NextToken(context, state);
    if (defaults > 1) CompileError(context, state, state->lastLine, "more than one switch default");
    SyntaxNode* node = NewNode(context, state, NodeSwitch, t->line);
    SwitchEndLine(node) = state->lastLine;
    SwitchDiscriminant(node) = discriminant;
    SwitchCases(node) = clauses.first;
    return FinishNode(context, state, node);
}

// Unlike other bodies, a missing statement gets its own message here.
SyntaxNode* ParseWith(ScriptContext* context, CompileState* state) {
    Token* t = NextToken(context, state);
    Expect(context, state, '(', "missing ( before with-statement object");
    SyntaxNode* object = RequireComma(context, state, "invalid with-statement object");
    Expect(context, state, ')', "missing ) after with-statement object");
    SyntaxNode* body = ParseStatement(context, state);
    if (body == nullptr) SyntaxError(context, state, state->lastLine, "invalid with block");
    return MakeNode(context, state, NodeWith, t->line, object, body);
}

// A guard is accepted after the name, as in "catch (e if cond)", parsed as a comma expression. The
// clause is a NodeEmpty node finished with kCatchLayout and dated at the catch keyword.
SyntaxNode* ParseCatch(ScriptContext* context, CompileState* state) {
    Token* t = NextToken(context, state);
    Expect(context, state, '(', "missing ( before catch");
    Token* name = PeekToken(context, state);
    if (name->kind != TokenIdentifier)
        SyntaxError(context, state, name->line, "missing identifier in catch");
    NextToken(context, state);
    SyntaxNode* clause = NewNode(context, state, NodeEmpty, t->line);
    CatchName(clause) = name->value.text;
    if (Accept(context, state, TokenIf)) {
        CatchGuard(clause) = RequireComma(context, state, "invalid statement");
    }
    Expect(context, state, ')', "missing ) after catch");
    CatchBody(clause) = RequireStatement(context, state);
    return FinishNode(context, state, clause, &kCatchLayout);
}

// Needs at least one catch or finally, and any number of catch clauses are kept in source order.
// With no catch, TryLineAfterClauses equals TryLineAfterProtected and no CatchListEndLine is set,
// since catches.last stays null.
SyntaxNode* ParseTry(ScriptContext* context, CompileState* state) {
    Token* t = NextToken(context, state);
    SyntaxNode* node = NewNode(context, state, NodeTry, t->line);
    TryProtected(node) = RequireStatement(context, state);
    TryLineAfterProtected(node) = state->lastLine;
    Token* next = PeekToken(context, state);
    if (next->kind != TokenCatch && next->kind != TokenFinally) {
        SyntaxError(context, state, next->line, "missing catch or finally after try");
    }
    NodeList catches = {nullptr, nullptr};
    while (PeekKind(context, state) == TokenCatch) AppendNode(&catches, ParseCatch(context, state));
    TryLineAfterClauses(node) = state->lastLine;
    if (catches.last != nullptr) CatchListEndLine(catches.last) = state->lastLine;
    TryCatches(node) = catches.first;
    if (Accept(context, state, TokenFinally)) TryFinally(node) = RequireStatement(context, state);
    return FinishNode(context, state, node);
}

// The value is parsed with no same-line check, so "throw\nx" throws x.
SyntaxNode* ParseThrow(ScriptContext* context, CompileState* state) {
    Token* t = NextToken(context, state);
    SyntaxNode* value = RequireComma(context, state, "invalid throw");
    ParseSemicolon(context, state);
    return MakeNode(context, state, NodeThrow, t->line, value);
}

// An expression statement, or a label when the expression is a lone
// identifier followed by ":" on the same line.
SyntaxNode* ParseExpressionStatement(ScriptContext* context, CompileState* state) {
    // An expression statement is taken to be a label only if it is a NodeIdentifier and the token
    // count moved by exactly one. That count is what separates a lone "foo" from "(foo)", which
    // also yields a NodeIdentifier. The ":" must also be on the identifier's line.
    int32_t tokensBefore = state->tokenCount;
    SyntaxNode* e = ParseCommaExpression(context, state);
    if (e == nullptr) return nullptr;
    Token* next = PeekToken(context, state);
    if (e->kind == NodeIdentifier && state->tokenCount - tokensBefore == 1 && next->kind == ':' &&
        next->line == e->line) {
        NextToken(context, state);
        SyntaxNode* statement = ParseStatement(context, state);
        if (statement == nullptr) SyntaxError(context, state, state->lastLine, "invalid label");
        SyntaxNode* node = NewNode(context, state, NodeLabeled, e->line);
        LabeledName(node) = IdentifierName(e);
        LabeledStatement(node) = statement;
        return FinishNode(context, state, node);
    }
    ParseSemicolon(context, state);
    return MakeNode(context, state, NodeExpression, e->line, e);
}

}  // namespace

// Statements are appended in source order. The list stops at the first token no statement can
// begin, such as "}" or end of input, since only ParseExpressionStatement returns null. The caller
// then checks for its closing token.
SyntaxNode* ParseStatementList(ScriptContext* context, CompileState* state) {
    NodeList list = {nullptr, nullptr};
    while (SyntaxNode* s = ParseStatement(context, state)) AppendNode(&list, s);
    return list.first;
}

// Dispatches on the first token alone. Anything not led by a keyword, "{" or ";" is treated as an
// expression or a label. The depth guard is held for the whole statement, including nested bodies.
SyntaxNode* ParseStatement(ScriptContext* context, CompileState* state) {
    ParseDepthGuard guard(context, state);
    switch (PeekKind(context, state)) {
        case '{': return ParseBlock(context, state);
        case TokenFunction: return ParseFunctionStatement(context, state);
        case TokenVar: return ParseVar(context, state);
        case TokenIf: return ParseIf(context, state);
        case TokenDo: return ParseDo(context, state);
        case TokenWhile: return ParseWhile(context, state);
        case TokenFor: return ParseFor(context, state);
        // A lone ";" is an empty statement dated at its own line.
        case ';': {
            Token* t = NextToken(context, state);
            return MakeNode(context, state, NodeEmpty, t->line);
        }
        case TokenContinue: return ParseJump(context, state, NodeContinue);
        case TokenBreak: return ParseJump(context, state, NodeBreak);
        case TokenReturn: return ParseReturn(context, state);
        case TokenSwitch: return ParseSwitch(context, state);
        case TokenWith: return ParseWith(context, state);
        case TokenTry: return ParseTry(context, state);
        case TokenThrow: return ParseThrow(context, state);
        default: return ParseExpressionStatement(context, state);
    }
}

}  // namespace kelpo
