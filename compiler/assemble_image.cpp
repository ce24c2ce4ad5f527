// Image assembly: every function start opens a unit, labels write nothing,
// names and constants become pool entries, jumps byte displacements.
#include "compiler/assemble_image.h"

#include "compiler/machine/image_writer.h"
#include "compiler/instructions.h"
#include "compiler/machine/opcodes.h"

namespace kelpo {

// The line table is written only when LineTableOption is set in the compile options, and a
// compilation with no source name is named "string".
void BeginCompiledImage(ImageWriter* w, const CompileState* state) {
    BeginImage(w, (state->options & LineTableOption) != 0,
               state->sourceName != nullptr ? state->sourceName : "string");
}

// Walks the instruction list once in list order and keeps nothing between calls, so several lists
// can feed one writer in turn. Offsets must already be assigned, because jump operands are
// computed from them here.
void AssembleUnits(ImageWriter* w, const CompileState* state) {
    for (Instruction* ins = state->firstInstruction; ins != nullptr; ins = ins->next) {
        // The unit opened here takes every following instruction until the next function-start
        // record; the record's text is the unit's name.
        if (ins->opcode == kFunctionStartRecord) {
            BeginUnit(w, ins->operand.text);
            continue;
        }
        if (ins->opcode == kLabelRecord) continue;
        // Instructions with no operand are written with 0.
        int64_t operand = 0;
        switch (ins->operandType) {
            case OperandType::None: break;
            case OperandType::Immediate: operand = ins->operand.integer; break;
            case OperandType::Text: operand = PoolName(w, ins->operand.text); break;
            // The displacement counts from the end of the jump, not its start. Example: a 5-byte
            // jump at offset 10 to a label at 40 gives 40 - 15 = 25; to a label at 2 it gives 2 -
            // 15 = -13. Both sides are widened to int64_t first, so backward jumps come out
            // negative instead of wrapping.
            case OperandType::LabelRef:
                operand = static_cast<int64_t>(ins->operand.label->offset) -
                          static_cast<int64_t>(ins->offset + static_cast<uint32_t>(ins->size));
                break;
            case OperandType::ConstInteger: operand = PoolInteger(w, ins->operand.integer); break;
            case OperandType::ConstString: operand = PoolString(w, ins->operand.text); break;
            case OperandType::ConstFloat: operand = PoolFloat(w, ins->operand.number); break;
            case OperandType::ConstRegExp:
                operand = PoolRegExp(w, ins->operand.text, ins->regexpFlags);
                break;
        }
        WriteInstruction(w, ins->opcode, operand, static_cast<uint32_t>(ins->line));
    }
}

// The context is unused. The order begin, units, finish is required: FinishImage returns the bytes
// of everything written since BeginCompiledImage.
std::vector<uint8_t> AssembleImageBytes(ScriptContext* /*context*/, CompileState* state) {
    ImageWriter w;
    BeginCompiledImage(&w, state);
    AssembleUnits(&w, state);
    return FinishImage(&w);
}

ScriptStream* AssembleImage(ScriptContext* context, CompileState* state) {
    std::vector<uint8_t> bytes = AssembleImageBytes(context, state);
    ScriptStream* image = OpenScriptStream(context, nullptr, MemoryStream);
    // Null when the memory stream cannot be opened or the bytes cannot be written; an empty image
    // gives an empty stream with no write at all.
    if (image == nullptr) return nullptr;
    if (!bytes.empty() &&
        !StreamWrite(context, image, "b", static_cast<uint32_t>(bytes.size()), bytes.data())) {
        return nullptr;
    }
    return image;
}

// The state is unused, so the listing is the same for every compilation.
void WriteListing(ScriptContext* context, CompileState* /*state*/, ScriptStream* stream) {
    StreamWrite(context, stream, "s", "; -*- asm -*-\r\n");
}

}  // namespace kelpo
