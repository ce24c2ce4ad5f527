// Fused instructions: internal opcodes the loader writes over the first
// word of common instruction runs in word code.
//
// A run "read a local, argument or constant; read a local, argument or
// constant; apply + - * % < > <= or >=" (optionally followed by a JFALSEB,
// JTRUEB or SETLOCAL) is what loops and expressions spend most
// instructions on, and so is "read a local, argument or constant; apply
// the operator to it and the value on top" in longer expressions. The
// loader replaces only the run's first opcode word; every other word stays
// as it was, so jumps into the middle of a run, code positions and line
// records are untouched. The interpreter's handler of a fused opcode does
// the whole run at once when the operands are plain numbers in range, and
// otherwise executes the run's first instruction as written and carries on
// one instruction at a time, so behaviour is the same either way.
//
// The numbers lie above every image opcode; image bytes can never produce
// them.
#pragma once

#include <cstdint>

#include "compiler/machine/opcode_list.h"

namespace kelpo {

// OP_FUSED_PROLOGUE (a function's prologue "GETARG 1; ADD2; ARGPAD n",
// which does nothing when the caller passed at least the declared
// parameters) and the families OP_FUSED_<place>_<operator>, numbered in
// opcode_list.h: LOCAL, ARG and CONST for runs starting with GETLOCAL,
// GETARG or PUSHCONST,
// TOP_LOCAL, TOP_ARG and TOP_CONST for one read whose operator takes the
// value on top as its left operand. Naming the operator in the opcode
// spares the handler from decoding it on every run.
#define KELPO_FUSED_CONSTANT(name, number) constexpr uint32_t OP_##name = number;
KELPO_FUSED_OPCODES(KELPO_FUSED_CONSTANT)
#undef KELPO_FUSED_CONSTANT

// LL, LK (a constant second), LN (a small integer second), KL (a constant
// first) and TOP_LL are runs whose local reads the verifier has proven in
// range on every path (the local exists below the least stack depth that
// reaches the run): their handlers skip the range checks and the decoding
// of the second read.
//
// Rewrites the first words of fusable runs in a unit's verified word code;
// `leastDepths` holds the verifier's least stack depth of each word.
void FuseInstructions(uint32_t* words, uint32_t count, const int32_t* leastDepths);

}  // namespace kelpo
