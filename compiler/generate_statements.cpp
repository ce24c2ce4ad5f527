// Code generation for statements.
#include <cstring>

#include "compiler/diagnostics.h"
#include "compiler/generator.h"
#include "compiler/machine/opcodes.h"
#include "compiler/tokens.h"

namespace kelpo {
namespace {

// Declares the declarators of a "var" statement or a loop head and stores
// their initial values.
void GenerateDeclarators(ScriptContext* context, CompileState* state, SyntaxNode* list,
                         bool global) {
    // Global declarators are not declared here and get slot 0, which goes unused; a local
    // declarator without an initializer still claims a slot but emits nothing.
    for (SyntaxNode* d = list; d != nullptr; d = d->next) {
        const char* name = DeclaratorName(d);
        int32_t slot = global ? 0 : DeclareName(context, state, name, LocalSlot, d->line);
        SyntaxNode* init = DeclaratorInitializer(d);
        if (init == nullptr) continue;
        GenerateExpression(context, state, init);
        if (global) {
            EmitName(context, state, OP_SETGLOBAL, d->line, name);
        } else {
            EmitInstruction(context, state, OP_SETLOCAL, d->line, slot);
        }
    }
}

void GenerateIf(ScriptContext* context, CompileState* state, SyntaxNode* node) {
    Instruction* otherwise = NewLabel(context, state);
    Instruction* done = NewLabel(context, state);
    SyntaxNode* condition = IfCondition(node);
    GenerateExpression(context, state, condition);
    // EmitCondJump with false jumps to otherwise when the condition fails; the then branch always
    // jumps to done, which sits right after otherwise when there is no else.
    EmitCondJump(context, state, condition, false, otherwise);
    GenerateNode(context, state, IfThen(node));
    EmitJump(context, state, OP_JMP, node->line, done);
    PlaceLabel(state, otherwise);
    if (IfElse(node) != nullptr) GenerateNode(context, state, IfElse(node));
    PlaceLabel(state, done);
}

void GenerateWhile(ScriptContext* context, CompileState* state, SyntaxNode* node,
                   const char* label = nullptr) {
    Instruction* top = NewLabel(context, state);
    Instruction* exit = NewLabel(context, state);
    // The condition is tested at the top of every turn, so continue, which jumps to top, re-tests
    // it; break goes to exit.
    PlaceLabel(state, top);
    SyntaxNode* condition = WhileCondition(node);
    GenerateExpression(context, state, condition);
    EmitCondJump(context, state, condition, false, exit);
    // The loop record is pushed after the condition, so only jumps from the body see it.
    PushLoop(context, state, exit, top, label, 0);
    GenerateNode(context, state, WhileBody(node));
    PopLoop(state);
    EmitJump(context, state, OP_JMP, node->line, top);
    PlaceLabel(state, exit);
}

void GenerateDo(ScriptContext* context, CompileState* state, SyntaxNode* node,
                const char* label = nullptr) {
    Instruction* top = NewLabel(context, state);
    Instruction* next = NewLabel(context, state);
    Instruction* exit = NewLabel(context, state);
    PlaceLabel(state, top);
    // continue goes to next, which evaluates the condition; EmitCondJump with true jumps back to
    // top while it holds, so the body runs at least once.
    PushLoop(context, state, exit, next, label, 0);
    GenerateNode(context, state, DoBody(node));
    PopLoop(state);
    PlaceLabel(state, next);
    SyntaxNode* condition = DoCondition(node);
    GenerateExpression(context, state, condition);
    EmitCondJump(context, state, condition, true, top);
    PlaceLabel(state, exit);
}

void GenerateFor(ScriptContext* context, CompileState* state, SyntaxNode* node,
                 const char* label = nullptr) {
    SyntaxNode* declarators = ForDeclarators(node);
    bool scoped = declarators != nullptr;
    // Declarators get their own scope, popped only after exit so the names cover the test, body
    // and step; a plain initializer's value is dropped.
    if (scoped) {
        PushScope(context, state);
        GenerateDeclarators(context, state, declarators, false);
    } else if (ForInit(node) != nullptr) {
        GenerateExpression(context, state, ForInit(node));
        EmitInstruction(context, state, OP_POP, node->line);
    }
    Instruction* top = NewLabel(context, state);
    Instruction* next = NewLabel(context, state);
    Instruction* exit = NewLabel(context, state);
    PlaceLabel(state, top);
    SyntaxNode* condition = ForTest(node);
    if (condition != nullptr) {
        GenerateExpression(context, state, condition);
        EmitCondJump(context, state, condition, false, exit);
    } else {
        // With no test, OP_PUSHTRUE feeds a false-jump that never branches, so the loop only ends
        // through break, return or an exception.
        EmitInstruction(context, state, OP_PUSHTRUE, node->line);
        EmitJump(context, state, OP_JFALSEB, node->line, exit);
    }
    // continue goes to next, which runs the step and then jumps back to top.
    PushLoop(context, state, exit, next, label, 0);
    GenerateNode(context, state, ForBody(node));
    PopLoop(state);
    PlaceLabel(state, next);
    if (ForStep(node) != nullptr) {
        GenerateExpression(context, state, ForStep(node));
        EmitInstruction(context, state, OP_POP, node->line);
    }
    EmitJump(context, state, OP_JMP, node->line, top);
    PlaceLabel(state, exit);
    if (scoped) PopScope(state);
}

void GenerateForIn(ScriptContext* context, CompileState* state, SyntaxNode* node,
                   const char* label = nullptr) {
    SyntaxNode* declarator = ForInDeclarators(node);
    int32_t slot = 0;
    if (declarator != nullptr) {
        PushScope(context, state);
        GenerateDeclarators(context, state, declarator, false);
        // The loop stores each item into the slot this DeclareName returns.
        slot = DeclareName(context, state, DeclaratorName(declarator), LocalSlot, declarator->line);
    }
    int line = node->line;
    Instruction* step = NewLabel(context, state);
    Instruction* next = NewLabel(context, state);
    Instruction* done = NewLabel(context, state);
    Instruction* exit = NewLabel(context, state);

    // Stack: object, index; each turn the step turns a copy of them into
    // item and "more".
    GenerateExpression(context, state, ForInObject(node));
    // After this the stack holds object, 0, object, 0: the pair kept for the whole loop and a copy
    // for the step.
    EmitInstruction(context, state, OP_DUP, line);
    EmitInstruction(context, state, OP_PUSH0, line);
    EmitInstruction(context, state, OP_SWAP, line);
    EmitInstruction(context, state, OP_PUSH0, line);
    PlaceLabel(state, step);
    EmitInstruction(context, state, OP_FORINSTEP, line);
    // When there are no more items the jump goes to done, leaving one value above the kept pair.
    EmitJump(context, state, OP_JFALSEB, line, done);
    if (declarator != nullptr) {
        EmitInstruction(context, state, OP_SETLOCAL, line, slot);
    } else {
        // The parser only accepts a bare identifier as the target.
        SyntaxNode* target = ForInTarget(node);
        if (target->kind == NodeIdentifier) {
            EmitStoreName(context, state, IdentifierName(target), target->line);
        } else {
            // Any other target gets no store; the item is dropped.
            EmitInstruction(context, state, OP_POP, line);
        }
    }
    // held 2: a break or continue that passes through this loop to an outer target drops the
    // object and index; one aimed at this loop keeps them, since next and exit expect them.
    PushLoop(context, state, exit, next, label, 2);
    GenerateNode(context, state, ForInBody(node));
    PopLoop(state);
    PlaceLabel(state, next);
    // Adds 1 to the kept index, then the duplications and rotations rebuild object, index, object,
    // index for the next step; after item 0 the step sees the pair with index 1.
    EmitInstruction(context, state, OP_PUSH1, line);
    EmitInstruction(context, state, OP_ADD, line);
    EmitInstruction(context, state, OP_DUP, line);
    EmitInstruction(context, state, OP_ROT, line, -3);
    EmitInstruction(context, state, OP_DUP, line);
    EmitInstruction(context, state, OP_ROT, line, 4);
    EmitInstruction(context, state, OP_SWAP, line);
    EmitJump(context, state, OP_JMP, line, step);
    PlaceLabel(state, done);
    // Only the failed step reaches done, and this POP drops the value it left; break jumps
    // straight to exit, where only the pair remains for OP_POPN 2.
    EmitInstruction(context, state, OP_POP, line);
    PlaceLabel(state, exit);
    EmitInstruction(context, state, OP_POPN, line, 2);
    if (declarator != nullptr) PopScope(state);
}

// break and continue: leave the with scopes and try handlers of every
// construct up to the target, drop what the constructs inside it hold, jump.
void GenerateJumpOut(ScriptContext* context, CompileState* state, SyntaxNode* node, bool isBreak) {
    const char* label = JumpLabel(node);
    LoopRecord* target = nullptr;
    // Finds the innermost fitting record: with a label, the one of that name; without one, the
    // innermost with the needed jump label, so an unlabeled continue passes over a switch and over
    // the records GenerateTry pushes.
    for (LoopRecord* r = state->loops; r != nullptr; r = r->next) {
        bool fits = label != nullptr
                        ? (r->labelName != nullptr && strcmp(r->labelName, label) == 0)
                        : (isBreak ? r->breakLabel != nullptr : r->continueLabel != nullptr);
        if (fits) {
            target = r;
            break;
        }
    }
    // Reports an error when no record fits or the one found lacks the needed jump label.
    if (target == nullptr || (isBreak ? target->breakLabel : target->continueLabel) == nullptr) {
        CompileError(context, state, node->line, isBreak ? "invalid break" : "invalid continue");
    }
    int32_t withs = 0, tries = 0, held = 0;
    // Walks from the innermost record to the target: with and try depths count on every record
    // including the target, since they were entered inside its body, while held values count only
    // for records inside it. A break to an outer loop from a for-in inside a switch drops 2 + 1 =
    // 3 values with OP_POPN 3.
    for (LoopRecord* r = state->loops;; r = r->next) {
        withs += r->withDepth;
        tries += r->tryDepth;
        if (r == target) break;
        held += r->held;
    }
    if (withs > 0) EmitInstruction(context, state, OP_LEAVEWITH, node->line, withs);
    if (tries > 0) EmitInstruction(context, state, OP_LEAVETRY, node->line, tries);
    // A single held value uses OP_POP rather than OP_POPN.
    if (held == 1) EmitInstruction(context, state, OP_POP, node->line);
    if (held > 1) EmitInstruction(context, state, OP_POPN, node->line, held);
    EmitJump(context, state, OP_JMP, node->line,
             isBreak ? target->breakLabel : target->continueLabel);
}

void GenerateReturn(ScriptContext* context, CompileState* state, SyntaxNode* node) {
    int32_t tries = 0;
    // Sums try depth over every record down to the root, so all handlers still open in the
    // function are left.
    for (LoopRecord* r = state->loops; r != nullptr; r = r->next) tries += r->tryDepth;
    if (tries > 0) EmitInstruction(context, state, OP_LEAVETRY, node->line, tries);
    if (ReturnValue(node) != nullptr) {
        GenerateExpression(context, state, ReturnValue(node));
    } else {
        EmitInstruction(context, state, OP_PUSHUNDEF, node->line);
    }
    EmitInstruction(context, state, OP_RETURN, node->line);
}

void GenerateWith(ScriptContext* context, CompileState* state, SyntaxNode* node) {
    GenerateExpression(context, state, WithObject(node));
    EmitInstruction(context, state, OP_WITH, node->line);
    // The depth goes on the innermost record so a break or continue leaving this body emits
    // OP_LEAVEWITH; the unit's withNesting counts the same nesting per unit. Both are undone
    // before the closing OP_LEAVEWITH of normal exit.
    state->loops->withDepth++;
    state->scope->unit->withNesting++;
    GenerateNode(context, state, WithBody(node));
    state->scope->unit->withNesting--;
    state->loops->withDepth--;
    EmitInstruction(context, state, OP_LEAVEWITH, node->line, 1);
}

void GenerateLabeled(ScriptContext* context, CompileState* state, SyntaxNode* node) {
    // A labeled loop takes the label itself, so "continue label" goes on
    // with the next turn (a for loop's update, a for-in's next item) instead
    // of starting the loop over, initializer and all.
    const char* label = LabeledName(node);
    SyntaxNode* body = LabeledStatement(node);
    // A missing statement takes the generic path (kind -1), and GenerateNode then skips it.
    switch (body != nullptr ? body->kind : -1) {
        case NodeWhile: GenerateWhile(context, state, body, label); return;
        case NodeDo: GenerateDo(context, state, body, label); return;
        case NodeFor: GenerateFor(context, state, body, label); return;
        case NodeForIn: GenerateForIn(context, state, body, label); return;
        default: break;
    }
    Instruction* start = NewLabel(context, state);
    Instruction* exit = NewLabel(context, state);
    PlaceLabel(state, start);
    // For any other statement the break label is exit and the continue label is start, so continue
    // with this label runs the statement again from the beginning.
    PushLoop(context, state, exit, start, LabeledName(node), 0);
    GenerateNode(context, state, LabeledStatement(node));
    PopLoop(state);
    PlaceLabel(state, exit);
}

void GenerateSwitch(ScriptContext* context, CompileState* state, SyntaxNode* node) {
    SyntaxNode* clauses = SwitchCases(node);
    int count = 0;
    for (SyntaxNode* c = clauses; c != nullptr; c = c->next) ++count;
    GenerateExpression(context, state, SwitchDiscriminant(node));
    Instruction* end = NewLabel(context, state);
    // The discriminant stays on the stack through every test and is dropped at end; held 1 lets a
    // jump to an outer target drop it, while a break to this switch lands on end's POP. With no
    // continue label, an unlabeled continue passes through.
    PushLoop(context, state, end, nullptr, nullptr, 1);

    // TEST and BODY labels per clause; a default clause's TEST is its entry.
    struct Clause {
        SyntaxNode* node;
        Instruction* test;
        Instruction* body;
    };
    Clause* list =
        static_cast<Clause*>(ArenaAlloc(context, &state->arena, sizeof(Clause) * (count == 0 ? 1 : count)));
    int defaultIndex = -1;
    int i = 0;
    for (SyntaxNode* c = clauses; c != nullptr; c = c->next, ++i) {
        list[i] = Clause{c, NewLabel(context, state), NewLabel(context, state)};
        // With several default clauses the last one becomes the entry.
        if (CaseTest(c) == nullptr) defaultIndex = i;
    }
    Instruction* defaultEntry = defaultIndex >= 0 ? list[defaultIndex].test : nullptr;

    for (i = 0; i < count; ++i) {
        SyntaxNode* c = list[i].node;
        bool isDefault = CaseTest(c) == nullptr;
        if (isDefault) {
            // A default written first with clauses after it is jumped over, so the case tests run
            // before its body.
            if (i == 0 && count > 1) EmitJump(context, state, OP_JMP, c->line, list[1].test);
            PlaceLabel(state, list[i].test);
        } else {
            PlaceLabel(state, list[i].test);
            EmitInstruction(context, state, OP_DUP, c->line);
            GenerateExpression(context, state, CaseTest(c));
            EmitInstruction(context, state, OP_STRICTEQ, c->line);
            Instruction* miss;
            if (i + 1 < count) {
                int j = i + 1;
                // A miss goes to the next clause's test, but when that is the default with a
                // clause after it the miss skips ahead, since a default's TEST label leads
                // straight into its body. With case 1, default, case 2: a miss on 1 tests 2, a
                // miss on 2 enters default, whose body falls into case 2's.
                if (CaseTest(list[j].node) == nullptr && j + 1 < count) ++j;
                miss = list[j].test;
            } else {
                // After the last case a miss enters the default, or goes to end when there is
                // none.
                miss = defaultEntry != nullptr ? defaultEntry : end;
            }
            EmitJump(context, state, OP_JFALSEB, c->line, miss);
        }
        PlaceLabel(state, list[i].body);
        GenerateStatements(context, state, CaseStatements(c));
        // Each body ends with a jump to the next body, giving fall-through in source order, or to
        // end after the last.
        EmitJump(context, state, OP_JMP, c->line, i + 1 < count ? list[i + 1].body : end);
    }
    PopLoop(state);
    PlaceLabel(state, end);
    // Drops the discriminant on every way out: after the last body, after a final missed test, or
    // on a break.
    EmitInstruction(context, state, OP_POP, static_cast<int>(SwitchEndLine(node)));
}

void GenerateTry(ScriptContext* context, CompileState* state, SyntaxNode* node) {
    int line = node->line;
    Instruction* handler = NewLabel(context, state);
    Instruction* finally = NewLabel(context, state);
    Instruction* rethrown = NewLabel(context, state);

    // The protected statement.
    EmitJump(context, state, OP_TRY, line, handler);
    // tryDepth on the current record makes break, continue and return inside the protected
    // statement emit OP_LEAVETRY for this handler.
    state->loops->tryDepth++;
    GenerateNode(context, state, TryProtected(node));
    state->loops->tryDepth--;
    int afterLine = static_cast<int>(TryLineAfterProtected(node));
    EmitInstruction(context, state, OP_LEAVETRY, afterLine, 1);
    // Normal completion reaches finally with the flag false, meaning nothing is rethrown.
    EmitInstruction(context, state, OP_PUSHFALSE, afterLine);
    EmitJump(context, state, OP_JMP, afterLine, finally);

    // Thrown: the exception is on the stack.
    PlaceLabel(state, handler);
    SyntaxNode* clauses = TryCatches(node);
    if (clauses != nullptr) {
        int endLine = static_cast<int>(TryLineAfterClauses(node));
        Instruction* after = NewLabel(context, state);
        Instruction* caught = NewLabel(context, state);
        // PUSHFALSE then SWAP leaves the flag false under the exception; the second TRY sends
        // exceptions raised while the clauses run to rethrown.
        EmitInstruction(context, state, OP_PUSHFALSE, line);  // caught flag
        EmitInstruction(context, state, OP_SWAP, line);
        EmitJump(context, state, OP_TRY, line, rethrown);
        // The clauses keep the flag and the exception on the stack; a
        // break or continue out of a clause drops them (held values 2).
        PushLoop(context, state, nullptr, nullptr, nullptr, 2);
        state->loops->tryDepth++;
        Instruction* test = NewLabel(context, state);
        for (SyntaxNode* c = clauses; c != nullptr; c = c->next) {
            Instruction* nextTest = c->next != nullptr ? NewLabel(context, state) : after;
            Instruction* body = NewLabel(context, state);
            PlaceLabel(state, test);
            PushScope(context, state);
            // Each clause gets a scope holding its catch name, bound to a copy of the exception so
            // the original stays for later clauses.
            int32_t slot = DeclareName(context, state, CatchName(c), LocalSlot, c->line);
            EmitInstruction(context, state, OP_DUP, c->line);
            EmitInstruction(context, state, OP_SETLOCAL, c->line, slot);
            SyntaxNode* guard = CatchGuard(c);
            // The guard runs under its own handler; a false guard goes on to the next clause's
            // test, a true one to the body.
            if (guard != nullptr) {
                Instruction* failed = NewLabel(context, state);
                EmitJump(context, state, OP_TRY, c->line, failed);
                GenerateExpression(context, state, guard);
                EmitInstruction(context, state, OP_LEAVETRY, c->line, 1);
                EmitCondJump(context, state, guard, false, nextTest);
                EmitJump(context, state, OP_JMP, c->line, body);
                // An exception in the guard counts as the guard being false.
                PlaceLabel(state, failed);
                EmitInstruction(context, state, OP_POP, c->line);
                EmitJump(context, state, OP_JMP, c->line, nextTest);
            }
            PlaceLabel(state, body);
            // SWAP, POP, PUSHTRUE, SWAP turn flag, exception into true, exception, marking that a
            // clause caught it.
            EmitInstruction(context, state, OP_SWAP, c->line);
            EmitInstruction(context, state, OP_POP, c->line);
            EmitInstruction(context, state, OP_PUSHTRUE, c->line);
            EmitInstruction(context, state, OP_SWAP, c->line);
            GenerateNode(context, state, CatchBody(c));
            EmitJump(context, state, OP_JMP, c->line, after);
            // PopScope follows the jump, so the catch name's scope covers only this clause's code.
            PopScope(state);
            test = nextTest;
        }
        // Reached when no clause matched (the last nextTest is after) or after a clause body; the
        // stack holds flag, exception.
        PlaceLabel(state, after);
        state->loops->tryDepth--;
        PopLoop(state);
        EmitInstruction(context, state, OP_LEAVETRY, endLine, 1);
        EmitInstruction(context, state, OP_SWAP, endLine);
        // The flag is now on top: true jumps to caught, which drops the exception and enters
        // finally with the flag false; false enters finally with the flag true over the exception
        // to rethrow.
        EmitJump(context, state, OP_JTRUEB, endLine, caught);
        EmitInstruction(context, state, OP_PUSHTRUE, endLine);
        EmitJump(context, state, OP_JMP, endLine, finally);
        PlaceLabel(state, caught);
        EmitInstruction(context, state, OP_POP, endLine);
        EmitInstruction(context, state, OP_PUSHFALSE, endLine);
        EmitJump(context, state, OP_JMP, endLine, finally);
        // A new exception inside a clause replaces flag and exception.
        PlaceLabel(state, rethrown);
        // Leaves only the new exception, which falls into the OP_PUSHTRUE below and is rethrown
        // after finally.
        EmitInstruction(context, state, OP_SLIDE, endLine, 2);
    }
    // Shared by both exception paths; with no catch clauses the handler arrives here with only the
    // exception on the stack.
    EmitInstruction(context, state, OP_PUSHTRUE, line);

    // The finally statement runs with the rethrow flag on top (and the
    // exception under it when the flag is true).
    PlaceLabel(state, finally);
    Instruction* done = NewLabel(context, state);
    if (TryFinally(node) != nullptr) {
        // held 1 lets a break or continue out of the finally statement drop the flag.
        PushLoop(context, state, nullptr, nullptr, nullptr, 1);
        GenerateNode(context, state, TryFinally(node));
        PopLoop(state);
    }
    // JFALSEB consumes the flag; when it is true, the exception below it is thrown again.
    EmitJump(context, state, OP_JFALSEB, line, done);
    EmitInstruction(context, state, OP_THROW, line);
    PlaceLabel(state, done);
}

}  // namespace

void GenerateStatements(ScriptContext* context, CompileState* state, SyntaxNode* list) {
    for (SyntaxNode* s = list; s != nullptr; s = s->next) GenerateNode(context, state, s);
}

void GenerateNode(ScriptContext* context, CompileState* state, SyntaxNode* node) {
    if (node == nullptr) return;
    int line = node->line;
    switch (node->kind) {
        case NodeExpression:
            // The statement's value is dropped; GenerateMain relies on this trailing OP_POP to
            // keep the last expression's value as the result.
            GenerateExpression(context, state, StatementExpression(node));
            EmitInstruction(context, state, OP_POP, line);
            return;
        case NodeEmpty: return;
        case NodeNestedFunction:
            // The new function becomes a member of the enclosing function.
            EmitName(context, state, OP_GETGLOBAL, line, NestedCodeName(node));
            EmitName(context, state, OP_GETGLOBAL, line, NestedEnclosingName(node));
            EmitName(context, state, OP_SETMEMBER, line, NestedDeclaredName(node));
            return;
        case NodeVar:
            // VarIsGlobal chooses between storing to globals and declaring locals.
            GenerateDeclarators(context, state, VarDeclarators(node), VarIsGlobal(node) != 0);
            return;
        case NodeBlock:
            // A block gets its own scope, so its local names end with it.
            PushScope(context, state);
            GenerateStatements(context, state, BlockStatements(node));
            PopScope(state);
            return;
        case NodeIf: GenerateIf(context, state, node); return;
        case NodeWhile: GenerateWhile(context, state, node); return;
        case NodeDo: GenerateDo(context, state, node); return;
        case NodeFor: GenerateFor(context, state, node); return;
        case NodeForIn: GenerateForIn(context, state, node); return;
        case NodeContinue: GenerateJumpOut(context, state, node, false); return;
        case NodeBreak: GenerateJumpOut(context, state, node, true); return;
        case NodeReturn: GenerateReturn(context, state, node); return;
        case NodeWith: GenerateWith(context, state, node); return;
        case NodeThrow:
            GenerateExpression(context, state, ThrownValue(node));
            EmitInstruction(context, state, OP_THROW, line);
            return;
        case NodeLabeled: GenerateLabeled(context, state, node); return;
        case NodeSwitch: GenerateSwitch(context, state, node); return;
        case NodeTry: GenerateTry(context, state, node); return;
        default:
            // Expressions in statement position never reach here (they are
            // wrapped in expression statements); kinds above 50 generate
            // nothing.
            return;
    }
}

}  // namespace kelpo
