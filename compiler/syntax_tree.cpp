// The layout table of syntax nodes and the height of a node.
#include "compiler/syntax_tree.h"

namespace kelpo {
namespace {

using R = OperandRole;

// Pairs a node kind number with its layout; the kLayouts table below is a list of these, and
// LayoutsByKind turns it into an array indexed by kind.
struct KindLayout {
    int32_t kind;
    NodeLayout layout;
};

// Lookups go by kind, not by position, so the order of entries does not matter. If a kind appeared
// twice, only its first entry would be used, and any kind outside 0 to 255 is never reached.
const KindLayout kLayouts[] = {
    {NodeComma, {"comma", {R::Node, R::Node}}},
    {NodeAssign, {"assign", {R::Token, R::Node, R::Node}}},
    {NodeConditional, {"cond", {R::Node, R::Node, R::Node}}},
    {NodeLogical, {"logic", {R::Token, R::Node, R::Node}}},
    {NodeBitwise, {"bit", {R::Token, R::Node, R::Node}}},
    {NodeEquality, {"eq", {R::Token, R::Node, R::Node}}},
    {NodeRelational, {"rel", {R::Token, R::Node, R::Node}}},
    {NodeShift, {"shift", {R::Token, R::Node, R::Node}}},
    {NodeMultiplicative, {"mul", {R::Token, R::Node, R::Node}}},
    {NodeAdditive, {"add", {R::Token, R::Node, R::Node}}},
    {NodeThis, {"this", {}}},
    {NodeNull, {"null", {}}},
    {NodeTrue, {"true", {}}},
    {NodeFalse, {"false", {}}},
    {NodeIdentifier, {"id", {R::Name}}},
    {NodeFloat, {"float", {R::Float}}},
    {NodeInteger, {"int", {R::Integer}}},
    {NodeString, {"str", {R::String}}},
    {NodeCall, {"call", {R::Node, R::List, R::Count}}},
    {NodeMember, {"member", {R::Node, R::Name}}},
    {NodeIndex, {"index", {R::Node, R::Node}}},
    {NodeNew, {"new", {R::Node, R::List, R::Count}}},
    {NodePostfix, {"postfix", {R::Token, R::Node}}},
    {NodePrefix, {"prefix", {R::Token, R::Node}}},
    {NodeRegExp, {"regexp", {R::String, R::Flag}}},
    {NodeArray, {"array", {R::Count, R::Elements}}},
    {NodeObject, {"object", {R::Count, R::Properties}}},
    {NodeBlock, {"block", {R::List}}},
    {NodeNestedFunction, {"nested", {R::Name, R::Name, R::Name}}},
    {NodeVar, {"var", {R::Flag, R::Count, R::List}}},
    {NodeEmpty, {"empty", {}}},
    {NodeExpression, {"expr", {R::Node}}},
    {NodeIf, {"if", {R::Node, R::Node, R::Node}}},
    {NodeWhile, {"while", {R::Node, R::Node}}},
    {NodeFor, {"for", {R::List, R::Node, R::Node, R::Node, R::Node, R::Count}}},
    {NodeForIn, {"forin", {R::List, R::Node, R::Node, R::Node}}},
    {NodeContinue, {"continue", {R::Name}}},
    {NodeBreak, {"break", {R::Name}}},
    {NodeReturn, {"return", {R::Node}}},
    {NodeWith, {"with", {R::Node, R::Node}}},
    {NodeTry, {"try", {R::Line, R::Line, R::Node, R::Catches, R::Node}}},
    {NodeThrow, {"throw", {R::Node}}},
    {NodeDo, {"do", {R::Node, R::Node}}},
    {NodeSwitch, {"switch", {R::Line, R::Node, R::Cases}}},
    {NodeLabeled, {"label", {R::Name, R::Node}}},
    {NodeFunction, {"function", {R::Line, R::Flag, R::Name, R::Name, R::List, R::List}}},
    {NodeUndefined, {"undefined", {}}},
    {NodeDeclarator, {"decl", {R::Name, R::Node}}},
};

// Tells which roles carry child nodes. Node holds a single child, while List, Elements,
// Properties, Cases and Catches hold a chain linked through next. Every other role holds a plain
// value and adds nothing to the height.
bool HasChildren(OperandRole role) {
    switch (role) {
        case R::Node:
        case R::List:
        case R::Elements:
        case R::Properties:
        case R::Cases:
        case R::Catches: return true;
        default: return false;
    }
}

}  // namespace

// Layouts for nodes that have no entry in kLayouts, so LayoutOfKind never returns them and they
// are used directly.
const NodeLayout kHoleLayout = {"hole", {}};
const NodeLayout kPropertyLayout = {"prop", {R::Token, R::Key, R::Node}};
const NodeLayout kCaseLayout = {"case", {R::Node, R::List, R::Line}};
const NodeLayout kCatchLayout = {"catch", {R::Name, R::Node, R::Node, R::Line}};

namespace {

// Kinds fit a byte: the parser asks for a layout at every node, so the
// table is indexed by kind once rather than searched each time.
struct LayoutsByKind {
    // A slot stays nullptr for any kind that has no row in kLayouts.
    const NodeLayout* of[256] = {};
    LayoutsByKind() {
        for (const KindLayout& k : kLayouts) {
            // When a kind is repeated, the nullptr check keeps its first layout. Kinds outside the
            // array bounds are skipped instead of writing past the end.
            if (k.kind >= 0 && k.kind < 256 && of[k.kind] == nullptr) of[k.kind] = &k.layout;
        }
    }
};

}  // namespace

const NodeLayout* LayoutOfKind(int32_t kind) {
    // The index is built once, on the first call, as a function-local static.
    static const LayoutsByKind layouts;
    // Returns nullptr for unknown kinds as well as out-of-range ones, so callers must check the
    // result before using it.
    return kind >= 0 && kind < 256 ? layouts.of[kind] : nullptr;
}

// The children's heights must already be set when this runs, so nodes get their heights bottom-up.
// A node with no child operands gets 1. An add node whose two int children have height 1 gets 2.
int32_t ComputeHeight(const SyntaxNode* node, const NodeLayout* layout) {
    int32_t highest = 0;
    for (int i = 0; i < kNodeOperands; ++i) {
        OperandRole role = layout->roles[i];
        if (!HasChildren(role)) continue;
        const SyntaxNode* child = node->op[i].node;
        // A plain node operand is one child; every other role is a list.
        for (; child != nullptr; child = role == R::Node ? nullptr : child->next) {
            // Only the tallest child counts, so a block of ten statements of height 2 has height
            // 3.
            if (child->height > highest) highest = child->height;
        }
    }
    return highest + 1;
}

}  // namespace kelpo
