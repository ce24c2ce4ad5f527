// Building the instruction list.
#include "compiler/instructions.h"

#include <cstring>

#include "compiler/compile_state.h"
#include "compiler/machine/opcodes.h"

namespace kelpo {
namespace {

// The instruction is zeroed, so the next link, operand, offset, flags and stack effect start at 0.
// Its size is one opcode byte plus the opcode's operand width; function-start and label records
// keep size 0 and take no room in the code.
Instruction* NewRecord(ScriptContext* context, CompileState* state, int opcode, int line) {
    auto* ins = static_cast<Instruction*>(ArenaAlloc(context, &state->arena, sizeof(Instruction)));
    memset(ins, 0, sizeof *ins);
    ins->opcode = opcode;
    ins->line = line;
    if (opcode != kFunctionStartRecord && opcode != kLabelRecord) {
        ins->size = 1 + OpcodeInfoOf(opcode).width;
    }
    return ins;
}

// Singly linked list kept by its two ends in the state; the first append sets both ends to the
// same record.
void Append(CompileState* state, Instruction* ins) {
    if (state->lastInstruction == nullptr) {
        state->firstInstruction = ins;
    } else {
        state->lastInstruction->next = ins;
    }
    state->lastInstruction = ins;
}

}  // namespace

// The operand type becomes Immediate only when the opcode has an operand width. The value is
// stored in every case and also goes to StackEffectOf, so an opcode whose effect depends on a
// count gets that count from here.
Instruction* EmitInstruction(ScriptContext* context, CompileState* state, int opcode, int line,
                             int64_t operand) {
    Instruction* ins = NewRecord(context, state, opcode, line);
    if (OpcodeInfoOf(opcode).width != 0) ins->operandType = OperandType::Immediate;
    ins->operand.integer = operand;
    ins->stackEffect = StackEffectOf(opcode, operand);
    Append(state, ins);
    return ins;
}

Instruction* EmitName(ScriptContext* context, CompileState* state, int opcode, int line,
                      const char* name) {
    Instruction* ins = NewRecord(context, state, opcode, line);
    ins->operandType = OperandType::Text;
    ins->operand.text = name;
    ins->stackEffect = StackEffectOf(opcode, 0);
    Append(state, ins);
    return ins;
}

Instruction* EmitJump(ScriptContext* context, CompileState* state, int opcode, int line,
                      Instruction* label) {
    Instruction* ins = NewRecord(context, state, opcode, line);
    ins->operandType = OperandType::LabelRef;
    ins->operand.label = label;
    ins->stackEffect = StackEffectOf(opcode, 0);
    Append(state, ins);
    return ins;
}

namespace {

// All constant pushes share one opcode and always add exactly one value. The record is already
// linked when it is returned, and the caller fills in the operand afterwards.
Instruction* EmitConst(ScriptContext* context, CompileState* state, int line, OperandType type) {
    Instruction* ins = NewRecord(context, state, 98 /* PUSHCONST */, line);
    ins->operandType = type;
    ins->stackEffect = 1;
    Append(state, ins);
    return ins;
}

}  // namespace

Instruction* EmitConstInteger(ScriptContext* context, CompileState* state, int line,
                              int64_t value) {
    Instruction* ins = EmitConst(context, state, line, OperandType::ConstInteger);
    ins->operand.integer = value;
    return ins;
}

Instruction* EmitConstFloat(ScriptContext* context, CompileState* state, int line, double value) {
    Instruction* ins = EmitConst(context, state, line, OperandType::ConstFloat);
    ins->operand.number = value;
    return ins;
}

Instruction* EmitConstString(ScriptContext* context, CompileState* state, int line,
                             const char* text) {
    Instruction* ins = EmitConst(context, state, line, OperandType::ConstString);
    ins->operand.text = text;
    return ins;
}

Instruction* EmitConstRegExp(ScriptContext* context, CompileState* state, int line,
                             const char* pattern, uint8_t flags) {
    Instruction* ins = EmitConst(context, state, line, OperandType::ConstRegExp);
    ins->operand.text = pattern;
    ins->regexpFlags = flags;
    return ins;
}

Instruction* EmitFunctionStart(ScriptContext* context, CompileState* state, int line,
                               const char* codeName) {
    Instruction* ins = NewRecord(context, state, kFunctionStartRecord, line);
    ins->operandType = OperandType::Text;
    ins->operand.text = codeName;
    Append(state, ins);
    return ins;
}

// A label is created unlinked, taking the counter's current value as its number before the counter
// is incremented. It enters the list only when PlaceLabel appends it, so a jump can refer to a
// label that is placed later.
Instruction* NewLabel(ScriptContext* context, CompileState* state) {
    Instruction* label = NewRecord(context, state, kLabelRecord, 0);
    label->operandType = OperandType::Immediate;
    label->operand.integer = state->labelCounter++;
    return label;
}

// Appends the label at the current end, so it marks the spot where the next emitted instruction
// goes.
void PlaceLabel(CompileState* state, Instruction* label) { Append(state, label); }

// Each entry's offset is the sum of the sizes before it. Records have size 0, so a label shares
// the offset of the instruction after it: sizes 2, 0, 3 give offsets 0, 2, 2.
void AssignOffsets(ScriptContext* /*context*/, CompileState* state) {
    uint32_t offset = 0;
    for (Instruction* ins = state->firstInstruction; ins != nullptr; ins = ins->next) {
        ins->offset = offset;
        offset += static_cast<uint32_t>(ins->size);
    }
}

}  // namespace kelpo
