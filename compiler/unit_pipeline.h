// Compiling a program one code unit at a time: each function definition is
// generated, optimized and assembled into the image as soon as its parse
// ends, and its records are released; ".main" follows when the source ends.
//
// The image and the messages are exactly those of the whole-program path
// (ParseProgram, GenerateProgram, OptimizeProgram, AssignOffsets,
// AssembleImageBytes): units come in the same order and are optimized
// independently either way, and what the generator writes into the messages
// is held back until the parse has ended cleanly, so every parse message
// still precedes the first generation message.
#pragma once

#include <cstdint>
#include <vector>

#include "compiler/compile_state.h"
#include "compiler/machine/image_writer.h"

namespace kelpo {

struct UnitPipeline {
    ImageWriter writer;
    // The generator's messages, held back while the parse goes on (opened
    // with the first definition).
    ScriptStream* generatorMessages;
    // A unit ended in a compile error: no further unit is generated, and the
    // compilation fails once the parse has ended.
    bool failed;
};

// Prepares the pipeline and the generator, and makes the parser hand every
// definition over (after PrepareCompileState, before ParseProgram).
void BeginUnitPipeline(ScriptContext* context, CompileState* state, UnitPipeline* pipeline);

// After ParseProgram: generates ".main", releases the held-back messages and
// throws CompileAbort when a unit failed. The image is then complete but for
// FinishImage.
void EndUnitPipeline(ScriptContext* context, CompileState* state, UnitPipeline* pipeline);

}  // namespace kelpo
