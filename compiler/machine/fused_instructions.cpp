// The loader's pass that marks fusable instruction runs (see
// fused_instructions.h).
#include "compiler/machine/fused_instructions.h"

#include <cstdint>

#include "compiler/machine/opcodes.h"

namespace kelpo {
namespace {

// Above every image opcode, and within the interpreter's 256 dispatch slots.
#define KELPO_FUSED_NUMBER_CHECK(name, number) \
    static_assert(number > kLastOpcode && number <= 0xFF, #name " is out of range");
KELPO_FUSED_OPCODES(KELPO_FUSED_NUMBER_CHECK)
#undef KELPO_FUSED_NUMBER_CHECK

bool IsOperandRead(uint32_t op) {
    return op == OP_GETLOCAL || op == OP_GETARG || op == OP_PUSHCONST || op == OP_PUSH0 ||
           op == OP_PUSH1 || op == OP_PUSH2 || op == OP_PUSH3;
}

// The operator's place within a family (see opcode_list.h), or -1 for
// operators that are not fused.
int OperatorInFamily(uint32_t op) {
    switch (op) {
        case OP_ADD: return 0;
        case OP_SUB: return 1;
        case OP_MUL: return 2;
        case OP_MOD: return 3;
        case OP_LT: return 4;
        case OP_GT: return 5;
        case OP_LE: return 6;
        case OP_GE: return 7;
        default: return -1;
    }
}

uint32_t WordsOf(uint32_t op) { return OpcodeInfoOf(static_cast<int>(op)).width != 0 ? 2 : 1; }

// Whether local `operand` exists on every path that reaches a word with
// least depth `depth` (locals are the lowest values of the frame's stack).
bool LocalProven(uint32_t operand, int32_t depth) {
    auto index = static_cast<int32_t>(operand);
    return depth != INT32_MAX && index >= 0 && index < depth;
}

// The family of a run of two reads at words `first` and `second`: one
// whose reads of locals are proven where it can be, else the checked one
// of its first read. The second read runs where the first value would lie
// on top, so it is proven only below the run's own depth.
uint32_t FamilyOfTwoReads(const uint32_t* words, uint32_t first, uint32_t second, int32_t depth) {
    uint32_t op = words[first];
    uint32_t then = words[second];
    bool smallInteger = then >= OP_PUSH3 && then <= OP_PUSH0;
    if (op == OP_GETLOCAL && LocalProven(words[first + 1], depth)) {
        if (then == OP_GETLOCAL && LocalProven(words[second + 1], depth)) return OP_FUSED_LL_ADD;
        if (then == OP_PUSHCONST) return OP_FUSED_LK_ADD;
        if (smallInteger) return OP_FUSED_LN_ADD;
    }
    if (op == OP_PUSHCONST && then == OP_GETLOCAL && LocalProven(words[second + 1], depth)) {
        return OP_FUSED_KL_ADD;
    }
    return op == OP_GETLOCAL ? OP_FUSED_LOCAL_ADD
           : op == OP_GETARG ? OP_FUSED_ARG_ADD
                             : OP_FUSED_CONST_ADD;
}

}  // namespace

void FuseInstructions(uint32_t* words, uint32_t count, const int32_t* leastDepths) {
    for (uint32_t i = 0; i < count;) {
        uint32_t op = words[i];
        uint32_t next = i + WordsOf(op);
        if (op == OP_GETARG && next + 2 < count && words[i + 1] == 1 && words[next] == OP_ADD2 &&
            words[next + 1] == OP_ARGPAD) {
            words[i] = OP_FUSED_PROLOGUE;
            i = next;
            continue;
        }
        if ((op == OP_GETLOCAL || op == OP_GETARG || op == OP_PUSHCONST) && next < count &&
            IsOperandRead(words[next])) {
            uint32_t third = next + WordsOf(words[next]);
            int place = third < count ? OperatorInFamily(words[third]) : -1;
            if (place >= 0) {
                words[i] = FamilyOfTwoReads(words, i, next, leastDepths[i]) + place;
                // The run's handler decodes the second read as written.
                i = third;
                continue;
            }
        }
        int place = next < count ? OperatorInFamily(words[next]) : -1;
        if (place >= 0 && (op == OP_GETLOCAL || op == OP_GETARG || op == OP_PUSHCONST)) {
            bool proven = op == OP_GETLOCAL && LocalProven(words[i + 1], leastDepths[i]);
            words[i] = (proven              ? OP_FUSED_TOP_LL_ADD
                        : op == OP_GETLOCAL ? OP_FUSED_TOP_LOCAL_ADD
                        : op == OP_GETARG   ? OP_FUSED_TOP_ARG_ADD
                                            : OP_FUSED_TOP_CONST_ADD) +
                       place;
        }
        i = next;
    }
}

}  // namespace kelpo
