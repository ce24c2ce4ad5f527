// Expression rules, from the comma level down to primary expressions.
//
// Binary levels are left-associative loops driven by one table, loosest
// first. A node's line is the line where its construct begins.
#include <cstring>

#include "compiler/parser.h"
#include "compiler/parser_internal.h"
#include "runtime/gc.h"

namespace kelpo {
namespace {

// One precedence row: the node kind its operators build, then up to four operator token kinds.
// Aggregate initialization zero-fills the unused slots, and the 0 ends the list. A full row of
// four needs no 0, because BinaryLevelOf's scan stops at the array's end.
struct BinaryLevel {
    int32_t node;
    int32_t ops[4];  // 0 ends the list
};

// A row's index is its precedence, from 0 for || up to 9 for the multiplicative operators.
// ParseBinary compares these indexes, so inserting a row changes the binding of every tighter row.
// In "a || b && c", && sits at level 1, above level 0, so b && c groups first.
const BinaryLevel kBinaryLevels[] = {
    {NodeLogical, {TokenOrOr}},
    {NodeLogical, {TokenAndAnd}},
    {NodeBitwise, {'|'}},
    {NodeBitwise, {'^'}},
    {NodeBitwise, {'&'}},
    {NodeEquality, {TokenEqual, TokenNotEqual, TokenStrictEqual, TokenStrictNotEqual}},
    {NodeRelational, {'<', '>', TokenLessEqual, TokenGreaterEqual}},
    {NodeShift, {TokenShl, TokenShr, TokenUshr}},
    {NodeAdditive, {'+', '-'}},
    {NodeMultiplicative, {'*', '/', '%'}},
};
// The row count, 10, bounds BinaryLevelOf's scan.
constexpr int kBinaryLevelCount = sizeof kBinaryLevels / sizeof kBinaryLevels[0];

// The compound operators from TokenMulAssign to TokenShlAssign are tested as one range, so those
// token kinds must stay contiguous in the token enum. The two right-shift forms are checked one by
// one.
bool IsAssignmentOperator(int32_t kind) {
    return kind == '=' || (kind >= TokenMulAssign && kind <= TokenShlAssign) ||
           kind == TokenShrAssign || kind == TokenUshrAssign;
}

// Left sides after which an assignment operator is taken.
bool IsAssignable(int32_t kind) {
    // This range test relies on the node kinds from NodeThis to NodeNew being contiguous in the
    // node enum. With any other target kind, ParseAssignmentExpression returns the target and
    // leaves the operator token unconsumed.
    return (kind >= NodeThis && kind <= NodeNew) || kind == NodeRegExp || kind == NodeArray ||
           kind == NodeUndefined;
}

// The tokens that start a prefix operation in ParseUnary. '+' and '-' also appear in the binary
// table. They are taken as unary only where an operand must begin, because ParseBinary consumes
// them itself when they follow an operand.
bool IsUnaryOperator(int32_t kind) {
    switch (kind) {
        case '!':
        case '+':
        case '-':
        case '~':
        case TokenDelete:
        case TokenTypeof:
        case TokenVoid:
        case TokenPlusPlus:
        case TokenMinusMinus: return true;
        default: return false;
    }
}

// Declared [[noreturn]], so callers can test for null and then dereference with no else branch.
// The error is reported at state->lastLine, the line of the most recently consumed token, as
// ParsePostfix's same-line test also uses it.
[[noreturn]] void InvalidExpression(ScriptContext* context, CompileState* state) {
    SyntaxError(context, state, state->lastLine, "invalid expression");
}

// Used wherever an operand is mandatory: arguments, array elements, property values and both
// conditional branches. A null from ParseAssignmentExpression means no operand could start at the
// current token, and that becomes an error here.
SyntaxNode* RequireAssignment(ScriptContext* context, CompileState* state) {
    SyntaxNode* e = ParseAssignmentExpression(context, state);
    if (e == nullptr) InvalidExpression(context, state);
    return e;
}

// Builds one binary node, which takes the left operand's line, so "a\n+ b" is dated at a. Equality
// and relational results are always StaticBoolean. A logical node is StaticBoolean only when both
// operands are, so for "x && y" with identifiers the staticType is left as NewNode set it.
SyntaxNode* MakeOperation(ScriptContext* context, CompileState* state, int32_t kind, int32_t op,
                          SyntaxNode* left, SyntaxNode* right) {
    SyntaxNode* node = NewNode(context, state, kind, left->line);
    BinaryOperator(node) = op;
    BinaryLeft(node) = left;
    BinaryRight(node) = right;
    if (kind == NodeEquality || kind == NodeRelational) {
        node->staticType = StaticBoolean;
    } else if (kind == NodeLogical && left->staticType == StaticBoolean &&
               right->staticType == StaticBoolean) {
        node->staticType = StaticBoolean;
    }
    return FinishNode(context, state, node);
}

SyntaxNode* MakeIdentifier(ScriptContext* context, CompileState* state, const char* name,
                           int line) {
    SyntaxNode* node = NewNode(context, state, NodeIdentifier, line);
    IdentifierName(node) = name;
    return FinishNode(context, state, node);
}

// After "(": arguments up to ")", built last argument first.
SyntaxNode* ParseArguments(ScriptContext* context, CompileState* state, int64_t* count) {
    // Arguments are prepended, so the returned head is the last argument. "f(a, b, c)" yields c,
    // then b, then a, with *count 3. "f()" returns null with *count 0.
    SyntaxNode* list = nullptr;
    *count = 0;
    if (Accept(context, state, ')')) return nullptr;
    for (;;) {
        // Each argument is parsed at assignment level, so a comma separates arguments instead of
        // forming a comma expression.
        SyntaxNode* argument = RequireAssignment(context, state);
        argument->next = list;
        list = argument;
        ++*count;
        Token* t = PeekToken(context, state);
        if (t->kind == ',') {
            NextToken(context, state);
        } else if (t->kind == ')') {
            NextToken(context, state);
            return list;
        } else {
            // Anything else after an argument, as in "f(a b)", is rejected at that token's line.
            SyntaxError(context, state, t->line, "missing ) after argument list");
        }
    }
}

// "[" expression "]" or "." identifier after an operand; null when neither
// follows.
SyntaxNode* ParseSelector(ScriptContext* context, CompileState* state, SyntaxNode* object) {
    // The key is a full comma expression, so "a[1, 2]" is accepted with a NodeComma key. Both
    // selector forms take the object's line. Returning null without consuming anything is what
    // ends the selector loops in ParseMember and ParseCall.
    int32_t kind = PeekKind(context, state);
    if (kind == '[') {
        NextToken(context, state);
        SyntaxNode* key = ParseCommaExpression(context, state);
        if (key == nullptr) InvalidExpression(context, state);
        Expect(context, state, ']', "missing ] in index expression");
        SyntaxNode* node = NewNode(context, state, NodeIndex, object->line);
        IndexObject(node) = object;
        IndexKey(node) = key;
        return FinishNode(context, state, node);
    }
    if (kind == '.') {
        NextToken(context, state);
        // The name is peeked before it is consumed, so the error carries the offending token's
        // line and not the dot's line.
        Token* name = PeekToken(context, state);
        if (name->kind != TokenIdentifier) {
            SyntaxError(context, state, name->line, "illegal identifier");
        }
        NextToken(context, state);
        SyntaxNode* node = NewNode(context, state, NodeMember, object->line);
        MemberObject(node) = object;
        MemberName(node) = name->value.text;
        return FinishNode(context, state, node);
    }
    return nullptr;
}

// After "[": elements and holes up to "]", built last element first.
SyntaxNode* ParseArrayLiteral(ScriptContext* context, CompileState* state, int line) {
    // Elements are prepended, as in ParseArguments, and holes become NodeEmpty nodes that count as
    // elements. Traces: "[]" gives count 0; "[1,,2]" gives 2, a hole, then 1, count 3; "[1,]"
    // gives a hole, then 1, count 2; "[,]" gives two holes, count 2.
    SyntaxNode* list = nullptr;
    int64_t count = 0;
    auto add = [&](SyntaxNode* element) {
        element->next = list;
        list = element;
        ++count;
    };
    bool elementMayFollow = true;  // just after "[" or ","
    for (;;) {
        Token* t = PeekToken(context, state);
        if (t->kind == ',') {
            NextToken(context, state);
            if (elementMayFollow) add(NewNode(context, state, NodeEmpty, t->line));
            elementMayFollow = true;
            // A comma directly before "]" adds one more hole and closes the literal. That is why
            // "[1,]" counts 2 and not 1.
            if (PeekKind(context, state) == ']') {
                add(NewNode(context, state, NodeEmpty, t->line));
                NextToken(context, state);
                break;
            }
            continue;
        }
        if (t->kind == ']') {
            NextToken(context, state);
            break;
        }
        // Two elements with no comma between them, as in "[1 2]", land here, because the flag was
        // cleared by the first element.
        if (!elementMayFollow) SyntaxError(context, state, t->line, "missing ] after element list");
        add(RequireAssignment(context, state));
        elementMayFollow = false;
    }
    // The node takes the line of "[" that the caller passes in, not the line of the first element.
    SyntaxNode* node = NewNode(context, state, NodeArray, line);
    node->staticType = StaticArray;
    ArrayCount(node) = count;
    ArrayElements(node) = list;
    return FinishNode(context, state, node);
}

// After "{": properties up to "}", built last property first.
SyntaxNode* ParseObjectLiteral(ScriptContext* context, CompileState* state, int line) {
    // Properties are prepended, so the head is the last one written. "{}" and "{a: 1,}" are both
    // accepted: the first has count 0 and the second has count 1, since a comma directly before
    // "}" closes the literal.
    SyntaxNode* list = nullptr;
    int64_t count = 0;
    if (!Accept(context, state, '}')) {
        for (;;) {
            Token* key = PeekToken(context, state);
            if (key->kind != TokenInteger && key->kind != TokenString &&
                key->kind != TokenIdentifier) {
                SyntaxError(context, state, key->line, "invalid property id");
            }
            NextToken(context, state);
            Expect(context, state, ':', "missing : after property id");
            // Each property is a NodeEmpty node finished with kPropertyLayout. PropertyKeyKind
            // records the key token's kind, which tells later stages whether the integer key or
            // the text key was set.
            SyntaxNode* property = NewNode(context, state, NodeEmpty, key->line);
            PropertyKeyKind(property) = key->kind;
            if (key->kind == TokenInteger) {
                PropertyIntegerKey(property) = key->value.integer;
            } else {
                PropertyTextKey(property) = key->value.text;
            }
            PropertyValue(property) = RequireAssignment(context, state);
            FinishNode(context, state, property, &kPropertyLayout);
            property->next = list;
            list = property;
            ++count;
            Token* t = PeekToken(context, state);
            if (t->kind == ',') {
                NextToken(context, state);
                // After a comma, "}" is checked before looping back, so a trailing comma never
                // reaches the key check as an invalid property id.
                if (Accept(context, state, '}')) break;
            } else if (t->kind == '}') {
                NextToken(context, state);
                break;
            } else {
                SyntaxError(context, state, t->line, "missing } after property list");
            }
        }
    }
    SyntaxNode* node = NewNode(context, state, NodeObject, line);
    node->staticType = StaticObject;
    ObjectCount(node) = count;
    ObjectProperties(node) = list;
    return FinishNode(context, state, node);
}

// Called after the opening token has been consumed. ScanRegExp then reads the pattern and flags
// from the scanner itself.
SyntaxNode* ParseRegExpLiteral(ScriptContext* context, CompileState* state, Token* slash) {
    RegExpLiteral literal = ScanRegExp(context, state);
    const char* source = literal.source;
    if (slash->kind == TokenDivAssign) {
        // The scanner took "/=" as one token: the "=" opens the pattern.
        size_t length = strlen(source);
        // The buffer holds length + 2 bytes: one for the "=" and one for the terminator. The
        // memcpy of length + 1 bytes carries the terminator, so a scanned source "a" becomes "=a".
        auto* text = static_cast<char*>(ArenaAlloc(context, &state->arena, length + 2));
        text[0] = '=';
        memcpy(text + 1, source, length + 1);
        source = text;
    }
    SyntaxNode* node = NewNode(context, state, NodeRegExp, slash->line);
    node->staticType = StaticRegExp;
    RegExpSource(node) = source;
    RegExpFlags(node) = literal.flags;
    return FinishNode(context, state, node);
}

// Returns null without consuming anything when the token cannot start an operand, and every caller
// uses that to detect a missing operand. A parenthesized expression returns the inner node itself,
// with no grouping node, so "(a) = 1" still has an assignable NodeIdentifier target.
SyntaxNode* ParsePrimary(ScriptContext* context, CompileState* state) {
    Token* t = PeekToken(context, state);
    int32_t kind;
    // Identifiers, this and undefined keep StaticUnknown, since their values are not known from
    // the token alone.
    int32_t type = StaticUnknown;
    switch (t->kind) {
        case '(': {
            NextToken(context, state);
            SyntaxNode* e = ParseCommaExpression(context, state);
            if (e == nullptr) InvalidExpression(context, state);
            Expect(context, state, ')', "missing ) in parenthetical");
            return e;
        }
        // At operand position a slash can only begin a regular expression. "/=" is accepted too,
        // because the scanner may have joined the slash with a following "=".
        case '/':
        case TokenDivAssign:
            NextToken(context, state);
            return ParseRegExpLiteral(context, state, t);
        case '[': NextToken(context, state); return ParseArrayLiteral(context, state, t->line);
        case '{': NextToken(context, state); return ParseObjectLiteral(context, state, t->line);
        case TokenInteger:
            kind = NodeInteger;
            type = StaticInteger;
            break;
        case TokenFloat:
            kind = NodeFloat;
            type = StaticFloat;
            break;
        case TokenString:
            kind = NodeString;
            type = StaticString;
            break;
        case TokenIdentifier: kind = NodeIdentifier; break;
        case TokenThis: kind = NodeThis; break;
        case TokenNull:
            kind = NodeNull;
            type = StaticNull;
            break;
        case TokenTrue:
            kind = NodeTrue;
            type = StaticBoolean;
            break;
        case TokenFalse:
            kind = NodeFalse;
            type = StaticBoolean;
            break;
        case TokenUndefined: kind = NodeUndefined; break;
        // Includes TokenFunction, which ParseAssignmentExpression relies on to find a function
        // expression after "=".
        default: return nullptr;
    }
    NextToken(context, state);
    SyntaxNode* node = NewNode(context, state, kind, t->line);
    node->staticType = type;
    // The token's value is the literal's value or the identifier's name.
    if (kind == NodeFloat) {
        FloatValue(node) = t->value.number;
    } else if (kind == NodeInteger) {
        IntegerValue(node) = t->value.integer;
    } else if (kind == NodeString) {
        StringLiteralText(node) = t->value.text;
    } else if (kind == NodeIdentifier) {
        IdentifierName(node) = t->value.text;
    }
    return FinishNode(context, state, node);
}

// Primary, or "new" member [arguments]; then any selectors.
SyntaxNode* ParseMember(ScriptContext* context, CompileState* state) {
    // "new" takes a member expression, selectors included, so in "new a.b(c)" the constructor is
    // a.b and (c) is its argument list. Without parentheses, no arguments are parsed. Selectors
    // after that, as in "new A().x", apply to the NodeNew node. A second call, as in "new f()()",
    // is left to ParseCall.
    SyntaxNode* e;
    Token* t = PeekToken(context, state);
    if (t->kind == TokenNew) {
        NextToken(context, state);
        // Held across the recursive ParseMember, as ParseUnary and ParseAssignmentExpression hold
        // it across their own recursion.
        ParseDepthGuard guard(context, state);
        SyntaxNode* constructor = ParseMember(context, state);
        if (constructor == nullptr) InvalidExpression(context, state);
        e = NewNode(context, state, NodeNew, t->line);
        NewConstructor(e) = constructor;
        if (Accept(context, state, '('))
            NewArguments(e) = ParseArguments(context, state, &NewArgumentCount(e));
        FinishNode(context, state, e);
    } else {
        e = ParsePrimary(context, state);
        if (e == nullptr) return nullptr;
    }
    while (SyntaxNode* selected = ParseSelector(context, state, e)) e = selected;
    return e;
}

// Member, then any sequence of calls and selectors.
SyntaxNode* ParseCall(ScriptContext* context, CompileState* state) {
    // Calls and selectors mix in any order, and each call takes its callee's line. "f(1)(2).x[0]"
    // builds call(f, 1), then a call of that with 2, then member x, then index 0.
    SyntaxNode* e = ParseMember(context, state);
    if (e == nullptr) return nullptr;
    for (;;) {
        if (Accept(context, state, '(')) {
            SyntaxNode* call = NewNode(context, state, NodeCall, e->line);
            CallCallee(call) = e;
            CallArguments(call) = ParseArguments(context, state, &CallArgumentCount(call));
            e = FinishNode(context, state, call);
            continue;
        }
        SyntaxNode* selected = ParseSelector(context, state, e);
        if (selected == nullptr) return e;
        e = selected;
    }
}

// A "++" or "--" after an operand belongs to it only on the same line.
SyntaxNode* ParsePostfix(ScriptContext* context, CompileState* state) {
    // In "a\n++b", a is returned with the ++ still pending. ParseSemicolon then inserts a
    // semicolon, because the next token is on a new line, and the ++ starts the next statement as
    // a prefix on b. The warning appears only under WarnSemicolonOption.
    SyntaxNode* e = ParseCall(context, state);
    if (e == nullptr) return nullptr;
    Token* t = PeekToken(context, state);
    if (t->kind != TokenPlusPlus && t->kind != TokenMinusMinus) return e;
    if (t->line != state->lastLine) {
        if (state->options & WarnSemicolonOption) {
            CompileWarning(context, state, t->line, "missing ;");
        }
        return e;
    }
    NextToken(context, state);
    SyntaxNode* node = NewNode(context, state, NodePostfix, e->line);
    UnaryOperator(node) = t->kind;
    UnaryOperand(node) = e;
    return FinishNode(context, state, node);
}

// The operand is parsed by ParseUnary again, so prefixes nest: "!typeof x" gives prefix(!,
// prefix(typeof, x)). A prefix binds tighter than any binary operator, so "-a * b" is (-a) * b.
// The node takes the operator's line.
SyntaxNode* ParseUnary(ScriptContext* context, CompileState* state) {
    Token* t = PeekToken(context, state);
    if (!IsUnaryOperator(t->kind)) return ParsePostfix(context, state);
    NextToken(context, state);
    ParseDepthGuard guard(context, state);
    SyntaxNode* operand = ParseUnary(context, state);
    if (operand == nullptr) InvalidExpression(context, state);
    SyntaxNode* node = NewNode(context, state, NodePrefix, t->line);
    UnaryOperator(node) = t->kind;
    UnaryOperand(node) = operand;
    return FinishNode(context, state, node);
}

// The level of a binary operator token in kBinaryLevels, or -1.
int BinaryLevelOf(int32_t op) {
    // A linear scan over the table. Any token that is not a binary operator, such as ")", ";", "?"
    // or an assignment, gives -1. Since -1 is below every lowest, such a token ends every
    // ParseBinary loop.
    for (int level = 0; level < kBinaryLevelCount; ++level) {
        for (int32_t candidate : kBinaryLevels[level].ops) {
            if (candidate == 0) break;
            if (candidate == op) return level;
        }
    }
    return -1;
}

// Operators of level `lowest` or tighter, by precedence climbing: one
// call per operand instead of one per level, with the same left-leaning
// tree the level-by-level rules give.
SyntaxNode* ParseBinary(ScriptContext* context, CompileState* state, int lowest) {
    // The right operand must bind strictly tighter than its operator, which makes each level
    // left-associative. In "a - b - c", the right side of the first "-" is parsed at level 9 and
    // stops at the second "-", giving ((a - b) - c). In "a + b * c", level 9 admits "*", giving a
    // + (b * c).
    SyntaxNode* left = ParseUnary(context, state);
    if (left == nullptr) return nullptr;
    for (;;) {
        int32_t op = PeekKind(context, state);
        int level = BinaryLevelOf(op);
        // An operator looser than lowest is left unconsumed, so the outer call that admits its
        // level can take it.
        if (level < lowest) return left;
        NextToken(context, state);
        SyntaxNode* right = ParseBinary(context, state, level + 1);
        if (right == nullptr) InvalidExpression(context, state);
        left = MakeOperation(context, state, kBinaryLevels[level].node, op, left, right);
    }
}

// The condition is a whole binary chain, and both branches are assignment expressions. The else
// branch can therefore hold another conditional or an assignment: "a ? b : c ? d : e" groups as a
// ? b : (c ? d : e). The node takes the condition's line.
SyntaxNode* ParseConditional(ScriptContext* context, CompileState* state) {
    SyntaxNode* condition = ParseBinary(context, state, 0);
    if (condition == nullptr || !Accept(context, state, '?')) return condition;
    SyntaxNode* then = RequireAssignment(context, state);
    Expect(context, state, ':', "missing : in conditional expression");
    SyntaxNode* otherwise = RequireAssignment(context, state);
    SyntaxNode* node = NewNode(context, state, NodeConditional, condition->line);
    ConditionalTest(node) = condition;
    ConditionalThen(node) = then;
    ConditionalElse(node) = otherwise;
    return FinishNode(context, state, node);
}

}  // namespace

// Right-associative by recursion, so "a = b = c" becomes a = (b = c). If the target kind is not
// assignable, the target is returned with the operator unconsumed. For "1 = 2", ParseSemicolon
// then meets "=" on the same line and reports a missing ";".
SyntaxNode* ParseAssignmentExpression(ScriptContext* context, CompileState* state) {
    ParseDepthGuard guard(context, state);
    SyntaxNode* target = ParseConditional(context, state);
    if (target == nullptr) return nullptr;
    int32_t op = PeekKind(context, state);
    if (!IsAssignmentOperator(op) || !IsAssignable(target->kind)) return target;
    NextToken(context, state);
    SyntaxNode* value = ParseAssignmentExpression(context, state);
    // ParsePrimary returns null for "function" without consuming it, so the keyword is still next
    // here. Only a plain "=" takes this path. The definition is parsed as a separate unit, and the
    // assignment's value becomes an identifier holding its code name.
    if (value == nullptr && op == '=' && PeekKind(context, state) == TokenFunction) {
        // A function expression: defined as a unit of its own, the value is
        // its code name.
        SyntaxNode* function = ParseFunctionDefinition(context, state);
        value = MakeIdentifier(context, state, FunctionCodeName(function), function->line);
    }
    if (value == nullptr) InvalidExpression(context, state);
    // The assignment takes the target's line, so a statement dated by its first operand keeps that
    // line.
    SyntaxNode* node = NewNode(context, state, NodeAssign, target->line);
    AssignOperator(node) = op;
    AssignTarget(node) = target;
    AssignValue(node) = value;
    return FinishNode(context, state, node);
}

// Left-leaning, so "a, b, c" becomes comma(comma(a, b), c), dated at a's line. A missing operand
// after a comma is an error, but a missing first operand returns null so statement rules can
// detect that no expression began.
SyntaxNode* ParseCommaExpression(ScriptContext* context, CompileState* state) {
    SyntaxNode* left = ParseAssignmentExpression(context, state);
    if (left == nullptr) return nullptr;
    while (Accept(context, state, ',')) {
        SyntaxNode* right = ParseAssignmentExpression(context, state);
        if (right == nullptr) InvalidExpression(context, state);
        SyntaxNode* node = NewNode(context, state, NodeComma, left->line);
        CommaLeft(node) = left;
        CommaRight(node) = right;
        left = FinishNode(context, state, node);
    }
    return left;
}

}  // namespace kelpo
