// The unit pipeline: the parser's hand-over hook and the end of a program.
#include "compiler/unit_pipeline.h"

#include "compiler/assemble_image.h"
#include "compiler/diagnostics.h"
#include "compiler/generator.h"
#include "compiler/instructions.h"
#include "compiler/optimizer.h"

namespace kelpo {
namespace {

// Points the state's messages at the held-back stream while a unit is
// generated (also when the generation throws).
class HeldBackMessages {
public:
    HeldBackMessages(CompileState* state, ScriptStream* heldBack)
        : state_(state), messages_(state->messages) {
        state->messages = heldBack;
    }
    ~HeldBackMessages() { state_->messages = messages_; }
    HeldBackMessages(const HeldBackMessages&) = delete;
    HeldBackMessages& operator=(const HeldBackMessages&) = delete;

private:
    CompileState* state_;
    ScriptStream* messages_;
};

// Generates one unit with `generate`, then optimizes it and writes it into
// the image; the instruction list is empty again afterwards.
template <class Generate>
void CompileUnit(ScriptContext* context, CompileState* state, UnitPipeline* pipeline,
                 Generate&& generate) {
    if (pipeline->failed) return;
    try {
        HeldBackMessages held(state, pipeline->generatorMessages);
        generate();
        OptimizeProgram(context, state, kAllPasses);
        AssignOffsets(context, state);
        AssembleUnits(&pipeline->writer, state);
    } catch (const CompileAbort&) {
        pipeline->failed = true;
    }
    state->firstInstruction = nullptr;
    state->lastInstruction = nullptr;
}

void FunctionEnded(ScriptContext* context, CompileState* state, SyntaxNode* function) {
    auto* pipeline = static_cast<UnitPipeline*>(state->hookData);
    CompileUnit(context, state, pipeline, [&] { GenerateFunction(context, state, function); });
}

}  // namespace

void BeginUnitPipeline(ScriptContext* context, CompileState* state, UnitPipeline* pipeline) {
    pipeline->generatorMessages = OpenScriptStream(context, nullptr, MemoryStream);
    pipeline->failed = false;
    BeginCompiledImage(&pipeline->writer, state);
    // The root scope and loop record are carved before any definition, so
    // releasing a definition's records never takes them.
    BeginGeneration(context, state);
    state->functionEnded = FunctionEnded;
    state->hookData = pipeline;
}

void EndUnitPipeline(ScriptContext* context, CompileState* state, UnitPipeline* pipeline) {
    state->functionEnded = nullptr;
    state->hookData = nullptr;
    CompileUnit(context, state, pipeline, [&] { GenerateMain(context, state); });
    ScriptStream* held = pipeline->generatorMessages;
    size_t size = MemoryStreamSize(held);
    if (size != 0 && state->messages != nullptr) {
        StreamWrite(context, state->messages, "b", static_cast<uint32_t>(size),
                    MemoryStreamBytes(held));
    }
    if (pipeline->failed) throw CompileAbort{};
}

}  // namespace kelpo
