// The unit pipeline: the parser's hand-over hook and the end of a program.
#include "compiler/unit_pipeline.h"

#include "compiler/assemble_image.h"
#include "compiler/diagnostics.h"
#include "compiler/generator.h"
#include "compiler/instructions.h"
#include "compiler/optimizer.h"

namespace kelpo {
namespace {

// Points the state's messages at another stream while a unit is generated
// (also when the generation throws).
class MessagesTo {
public:
    MessagesTo(CompileState* state, ScriptStream* messages)
        : state_(state), messages_(state->messages) {
        state->messages = messages;
    }
    ~MessagesTo() { state_->messages = messages_; }
    MessagesTo(const MessagesTo&) = delete;
    MessagesTo& operator=(const MessagesTo&) = delete;

private:
    CompileState* state_;
    ScriptStream* messages_;
};

// Generates one unit with `generate`, then optimizes it and writes it into
// the image; the instruction list is empty again afterwards.
template <class Generate>
void CompileUnit(ScriptContext* context, CompileState* state, UnitPipeline* pipeline,
                 ScriptStream* messages, Generate&& generate) {
    if (pipeline->failed) return;
    try {
        MessagesTo redirect(state, messages);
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
    if (pipeline->failed) return;
    if (pipeline->generatorMessages == nullptr) {
        pipeline->generatorMessages = OpenScriptStream(context, nullptr, MemoryStream);
    }
    CompileUnit(context, state, pipeline, pipeline->generatorMessages,
                [&] { GenerateFunction(context, state, function); });
}

}  // namespace

void BeginUnitPipeline(ScriptContext* context, CompileState* state, UnitPipeline* pipeline) {
    pipeline->generatorMessages = nullptr;  // opened by the first definition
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
    ScriptStream* held = pipeline->generatorMessages;
    size_t size = held != nullptr ? MemoryStreamSize(held) : 0;
    if (size != 0 && state->messages != nullptr) {
        StreamWrite(context, state->messages, "b", static_cast<uint32_t>(size),
                    MemoryStreamBytes(held));
    }
    // The parse is over: ".main" writes its messages directly.
    CompileUnit(context, state, pipeline, state->messages, [&] { GenerateMain(context, state); });
    if (pipeline->failed) throw CompileAbort{};
}

}  // namespace kelpo
