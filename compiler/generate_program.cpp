// Code generation for whole programs: one unit per function definition, in
// function-list order, then ".main". The units can also be generated one at
// a time (BeginGeneration, then GenerateFunction per definition as it ends,
// then GenerateMain), which gives the same units in the same order.
#include <cstring>

#include "compiler/diagnostics.h"
#include "compiler/generator.h"
#include "compiler/machine/opcodes.h"

namespace kelpo {
namespace {

// Units come from the compile arena and are zeroed, so slotsUsed and withNesting start at 0 and
// grow as the unit's code is generated; the caller attaches the unit to a scope.
UnitInfo* NewUnit(ScriptContext* context, CompileState* state, const char* codeName) {
    auto* unit = static_cast<UnitInfo*>(ArenaAlloc(context, &state->arena, sizeof(UnitInfo)));
    memset(unit, 0, sizeof *unit);
    unit->codeName = codeName;
    return unit;
}

// Unlinks `ins`, which follows `previous` (or starts the list).
void RemoveInstruction(CompileState* state, Instruction* previous, Instruction* ins) {
    if (previous == nullptr) {
        state->firstInstruction = ins->next;
    } else {
        previous->next = ins->next;
    }
    // If ins was the tail, the tail moves back to previous, which is null when the list becomes
    // empty.
    if (state->lastInstruction == ins) state->lastInstruction = previous;
}

// Builds the "arguments" object in local slot d: an Object holding the
// arguments by position, with "length" and "callee".
void EmitArgumentsObject(ScriptContext* context, CompileState* state, int line, int32_t d,
                         const char* codeName) {
    // Local slot d gets the new Object first; then a counter starting at 0 stays on the stack, and
    // each turn compares it with argument slot 1, copies argument slot i + 2 into element i and
    // adds 1. With 3 arguments the loop stores slots 2, 3, 4 as elements 0, 1, 2 and leaves 3 on
    // the stack, which becomes "length".
    Instruction* loop = NewLabel(context, state);
    Instruction* done = NewLabel(context, state);
    EmitInstruction(context, state, OP_PUSH0, line);
    EmitName(context, state, OP_GETGLOBAL, line, "Object");
    EmitInstruction(context, state, OP_NEW, line);
    EmitInstruction(context, state, OP_SWAP, line);
    EmitInstruction(context, state, OP_SLIDE, line, 2);
    EmitInstruction(context, state, OP_SETLOCAL, line, d);
    EmitInstruction(context, state, OP_PUSH0, line);
    PlaceLabel(state, loop);
    EmitInstruction(context, state, OP_DUP, line);
    EmitInstruction(context, state, OP_GETARG, line, 1);
    EmitInstruction(context, state, OP_GE, line);
    EmitJump(context, state, OP_JTRUEB, line, done);
    EmitInstruction(context, state, OP_DUP, line);
    EmitInstruction(context, state, OP_DUP, line);
    EmitInstruction(context, state, OP_ADD2, line);
    EmitInstruction(context, state, OP_ARGAT, line);
    EmitInstruction(context, state, OP_SWAP, line);
    EmitInstruction(context, state, OP_GETLOCAL, line, d);
    EmitInstruction(context, state, OP_SWAP, line);
    EmitInstruction(context, state, OP_SETELEM, line);
    EmitInstruction(context, state, OP_INC1, line);
    EmitJump(context, state, OP_JMP, line, loop);
    PlaceLabel(state, done);
    EmitInstruction(context, state, OP_GETLOCAL, line, d);
    EmitName(context, state, OP_SETMEMBER, line, "length");
    // callee is the value of the global named by the function's code name.
    EmitName(context, state, OP_GETGLOBAL, line, codeName);
    EmitInstruction(context, state, OP_GETLOCAL, line, d);
    EmitName(context, state, OP_SETMEMBER, line, "callee");
}

}  // namespace

void GenerateFunction(ScriptContext* context, CompileState* state, SyntaxNode* node) {
    const char* codeName = FunctionCodeName(node);
    int line = node->line;
    bool usesArguments = FunctionUsesArguments(node) != 0;
    UnitInfo* unit = NewUnit(context, state, codeName);

    CompileScope* root = state->scope;
    PushScope(context, state);
    state->scope->unit = unit;
    int32_t parameters = 0;
    for (SyntaxNode* p = FunctionParameters(node); p != nullptr; p = p->next) {
        // Parameter k (counting from 0) lives in argument slot 2 + k; slots 0 and 1 are not named
        // here.
        DeclareName(context, state, IdentifierName(p), ArgumentSlot, p->line, 2 + parameters);
        ++parameters;
    }
    // The check runs only after every parameter has been declared.
    if (parameters > kMaxCallArguments) CompileError(context, state, line, "too many parameters");

    EmitFunctionStart(context, state, line, codeName);
    // Prologue: argument slot 1 plus 2, then OP_ARGPAD with parameters + 2; for two parameters in
    // slots 2 and 3 the operand is 4.
    EmitInstruction(context, state, OP_GETARG, line, 1);
    EmitInstruction(context, state, OP_ADD2, line);
    EmitInstruction(context, state, OP_ARGPAD, line, parameters + 2);
    // The local count is known once the body is generated.
    Instruction* beforeLocals = state->lastInstruction;
    // Placeholder with count 0; it is patched or unlinked below through beforeLocals, so it must
    // come before any code that declares locals.
    Instruction* locals = EmitInstruction(context, state, OP_LOCALS, line, 0);
    if (usesArguments) {
        int32_t d = DeclareName(context, state, "arguments", LocalSlot, line);
        EmitArgumentsObject(context, state, line, d, codeName);
    }
    GenerateStatements(context, state, FunctionBody(node));
    int endLine = static_cast<int>(FunctionEndLine(node));
    // Falling off the end of the body returns undefined, attributed to the function's closing
    // line.
    EmitInstruction(context, state, OP_PUSHUNDEF, endLine);
    EmitInstruction(context, state, OP_RETURN, endLine);

    // The instruction stays whenever the arguments object is built, since that object lives in a
    // local slot.
    if (unit->slotsUsed > 0 || usesArguments) {
        locals->operand.integer = unit->slotsUsed;
        locals->stackEffect = unit->slotsUsed;
    } else {
        RemoveInstruction(state, beforeLocals, locals);
    }
    // Restores the scope current on entry instead of popping, so the function's parameter and
    // local scopes are dropped together and the next unit starts from the same root.
    state->scope = root;
}

void GenerateMain(ScriptContext* context, CompileState* state) {
    UnitInfo* unit = NewUnit(context, state, ".main");
    // .main uses the current scope directly rather than a pushed one, so its declarations land in
    // the root scope from BeginGeneration.
    state->scope->unit = unit;
    EmitFunctionStart(context, state, 0, ".main");
    Instruction* beforeLocals = state->lastInstruction;
    Instruction* locals = EmitInstruction(context, state, OP_LOCALS, 0, 0);
    GenerateStatements(context, state, state->main.first);

    // The value of a final expression statement is the result of the run.
    Instruction* last = state->lastInstruction;
    // An expression statement ends with OP_POP; unlinking it keeps its value on the stack. The
    // instruction list is singly linked, so the predecessor is found by scanning from the first
    // instruction.
    if (last != nullptr && last->opcode == OP_POP) {
        Instruction* previous = nullptr;
        for (Instruction* i = state->firstInstruction; i != last; i = i->next) previous = i;
        RemoveInstruction(state, previous, last);
    } else {
        EmitInstruction(context, state, OP_PUSHUNDEF, last != nullptr ? last->line : 0);
    }

    if (unit->slotsUsed > 0) {
        locals->operand.integer = unit->slotsUsed;
        locals->stackEffect = unit->slotsUsed;
    } else {
        RemoveInstruction(state, beforeLocals, locals);
    }
}

void BeginGeneration(ScriptContext* context, CompileState* state) {
    // The empty root scope surrounds every unit; the root loop record is
    // always present.
    state->scope = nullptr;
    // Clearing scope first gives the root scope no parent. GenerateWith and GenerateTry update
    // depth counters on state->loops, so a record must exist even at the top level; its null
    // labels mean no break or continue matches it.
    PushScope(context, state);
    state->loops = nullptr;
    PushLoop(context, state, nullptr, nullptr, nullptr, 0);
    // A counter already above 0 is kept; a zero counter starts at 1.
    if (state->labelCounter == 0) state->labelCounter = 1;
}

void GenerateProgram(ScriptContext* context, CompileState* state) {
    BeginGeneration(context, state);
    // Every function unit is generated before .main.
    for (SyntaxNode* f = state->functions.first; f != nullptr; f = f->next) {
        GenerateFunction(context, state, f);
    }
    GenerateMain(context, state);
}

}  // namespace kelpo
