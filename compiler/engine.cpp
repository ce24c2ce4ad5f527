// Script runners, the compile entry, the run operations and the global
// functions "eval" and "evals".
#include "compiler/engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/assemble_image.h"
#include "compiler/compile_state.h"
#include "compiler/diagnostics.h"
#include "compiler/machine/image.h"
#include "compiler/machine/interpreter.h"
#include "compiler/parser.h"
#include "compiler/unit_pipeline.h"
#include "runtime/class_kit.h"
#include "runtime/errors.h"
#include "runtime/native.h"
#include "runtime/strings.h"

namespace kelpo {
namespace {

// The stack size DefaultEngineOptions gives to new contexts.
constexpr int kDefaultStackSlots = 4096;

// Hands the compile messages back: errorText when they fit, else a copy on
// the plain process heap in longErrorText.
void HandBackMessages(ScriptContext* context, CompileState* state) {
    // With no state or no message stream the size is 0, and errorText is set to an empty string.
    const unsigned char* bytes = state != nullptr && state->messages != nullptr
                                     ? MemoryStreamBytes(state->messages)
                                     : nullptr;
    size_t size = bytes != nullptr ? MemoryStreamSize(state->messages) : 0;
    // The text plus its NUL must fit strictly inside errorText. With a 256-byte buffer, 254 bytes
    // are copied in, but 255 bytes go to the process heap and errorText is emptied. If malloc
    // fails, the text is kept nowhere.
    if (size + 1 >= sizeof context->errorText) {
        char* copy = static_cast<char*>(malloc(size + 1));
        if (copy != nullptr) {
            memcpy(copy, bytes, size);
            copy[size] = '\0';
            context->longErrorText = copy;
        }
        context->errorText[0] = '\0';
        return;
    }
    if (size != 0) memcpy(context->errorText, bytes, size);
    context->errorText[size] = '\0';
}

// Fails when the file cannot be opened, a write comes up short, or closing fails. The file is
// closed in every case after opening, and an empty image still creates or truncates it.
bool WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path, "wb");
    if (file == nullptr) return false;
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

// Compiles and runs a source stream in the runner's context.
int CompileAndRun(ScriptRunner* runner, ScriptStream* source) {
    ScriptContext* context = runner->context;
    ScriptStream* image =
        CompileScript(context, source, CompileOptionsOf(runner), nullptr, nullptr);
    // A compile failure gives 0 here, the same as a failed run.
    if (image == nullptr) return 0;
    SectionList* list = ReadImage(MemoryStreamBytes(image), MemoryStreamSize(image));
    int ok = RunImage(context, list);
    FreeSectionList(list);
    return ok;
}

// With no argument the result is undefined. A non-String argument is returned as it is without
// being run.
void EvalCall(ScriptContext* context, NativeClass* klass, void*, Value* out, Value* args) {
    *out = MakeUndefined();
    if (!HasArg(args, 1)) return;
    if (args[1].tag != ValueTag::String) {
        *out = args[1];
        return;
    }
    auto* runner = static_cast<ScriptRunner*>(klass->data);
    char* text = StringToAnsi(context, args[1]);
    // The converted text is copied before ContextFree, because the run needs it after the
    // context's buffer is gone.
    std::string copy(text);
    ContextFree(text);
    RunSourceBytes(runner, copy.data(), copy.size());
    *out = context->result;
}

void EvalsCall(ScriptContext* context, NativeClass* klass, void*, Value* out, Value* args) {
    *out = MakeUndefined();
    // A missing or non-String path gives undefined, and nothing is run.
    if (!HasArg(args, 1) || args[1].tag != ValueTag::String) return;
    auto* runner = static_cast<ScriptRunner*>(klass->data);
    char* path = StringToAnsi(context, args[1]);
    std::string copy(path);
    ContextFree(path);
    RunSourceFile(runner, copy.c_str());
    *out = context->result;
}

const MemberRow kEvalRows[] = {
    {"eval",
     "eval(x) -> any: runs the String x as script text and gives its last value; any "
     "other x unchanged; errors stay in the engine's error text"},
    {"evals", "evals(path) -> any: runs the script file at path and gives its last value"},
};

void RegisterEvalFunctions(ScriptRunner* runner) {
    DescribeGlobals(kEvalRows);
    NativeClass* eval = RegisterGlobalFunction(runner->context, "eval", EvalCall);
    // The runner pointer kept in the class data is how EvalCall and EvalsCall reach the runner to
    // run through it.
    eval->data = runner;
    NativeClass* evals = RegisterGlobalFunction(runner->context, "evals", EvalsCall);
    evals->data = runner;
}

// Only the text is lowered, so the suffix must be written in lower case. For example, "MAIN.KLC"
// matches ".klc", but "main.klc" does not match ".KLC".
bool EndsWithNoCase(const char* text, const char* suffix) {
    size_t n = strlen(text), m = strlen(suffix);
    if (m > n) return false;
    for (size_t i = 0; i < m; ++i) {
        char a = text[n - m + i], b = suffix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

}  // namespace

// Engine word 1 defaults to -1, and every other pointer, limit and budget defaults to 0 or null.
EngineOptions DefaultEngineOptions() {
    EngineOptions o{};
    o.stackSlots = kDefaultStackSlots;
    o.contextArgument = 2;
    o.userData = nullptr;
    o.flags = kDefaultEngineFlags;
    o.debugHook = nullptr;
    o.hookArgument = nullptr;
    o.engineWords[0] = 0;
    o.engineWords[1] = -1;
    o.heapLimit = 0;
    o.instructionBudget = 0;
    return o;
}

// Named flags map one to one. The remaining bit groups are moved as blocks: flag bits 15..18 go to
// 5..8, 6..8 go to 9..11, 10..11 go to 12..13, and 14 stays at 14. Example: the defaults 0x58200
// have bits 9, 15, 16 and 18 set. Only 15, 16 and 18 are moved, giving 0b1011 << 5 = 0x160. Bit 0
// is then added when userData is set.
uint32_t CompileOptionsOf(const ScriptRunner* runner) {
    uint32_t f = runner->options.flags;
    uint32_t o = 0;
    if (f & kEngineRewindListingFlag) o |= RewindListingOption;
    if (f & kEngineLineTableFlag) o |= LineTableOption;
    if (f & kEngineWarnSemicolonFlag) o |= WarnSemicolonOption;
    if (f & kEngineWarnLineTerminatorFlag) o |= WarnLineTerminatorOption;
    o |= ((f >> 15) & 0xF) << 5;  // optimizer passes 15..18 onto 5..8
    o |= ((f >> 6) & 0x7) << 9;   // flags the compiler ignores
    o |= ((f >> 10) & 0x3) << 12;
    o |= ((f >> 14) & 0x1) << 14;
    if (runner->options.userData != nullptr) o |= 1;
    return o;
}

namespace {

// What the Function class compiles through: source text run in an existing
// context with the default options.
int RunSourceInContext(ScriptContext* context, const char* text) {
    // The runner is a temporary on the stack that borrows the existing context, so nothing is
    // freed or destroyed when it goes out of scope.
    ScriptRunner runner = {DefaultEngineOptions(), context};
    return RunSource(&runner, text);
}

}  // namespace

void InstallCompiler() {
    InstallInterpreter();
    SetDefaultSourceRunEntry(RunSourceInContext);
}

ScriptRunner* NewScriptRunner(const EngineOptions* options) {
    // Installing first makes the context created below pick up the compiler's entries.
    InstallCompiler();
    // calloc zero-fills the runner, so a failure before the context exists leaves nothing else to
    // free.
    auto* runner = static_cast<ScriptRunner*>(calloc(1, sizeof(ScriptRunner)));
    if (runner == nullptr) return nullptr;
    runner->options = options != nullptr ? *options : DefaultEngineOptions();
    const EngineOptions& o = runner->options;
    runner->context = NewContext(o.stackSlots, o.contextArgument, o.userData,
                                 (o.flags & kEngineContextOptionFlag) ? 1 : 0);
    if (runner->context == nullptr) {
        free(runner);
        return nullptr;
    }
    ScriptContext* context = runner->context;
    // The warn-undefined option is set or cleared explicitly, overriding whatever NewContext
    // chose.
    if (o.flags & kEngineWarnUndefinedFlag) {
        context->options |= kWarnUndefinedVariableOption;
    } else {
        context->options &= ~kWarnUndefinedVariableOption;
    }
    // Engine flags 0 and 1 are packed into bits 0 and 1 of the context's engineFlags.
    context->engineFlags =
        ((o.flags & kEngineFlag0) ? 1u : 0u) | ((o.flags & kEngineFlag1) ? 2u : 0u);
    context->debugHook = o.debugHook;
    context->debugHookArgument = o.hookArgument;
    context->engineWords[0] = o.engineWords[0];
    context->engineWords[1] = o.engineWords[1];
    context->heap.limit = o.heapLimit;
    context->instructionBudget = o.instructionBudget;
    // Registering eval under an error frame lets a raise, such as running out of memory, free the
    // runner and its context instead of escaping to the host.
    if (!RunProtected(runner, RegisterEvalFunctions)) {
        FreeScriptRunner(runner);
        return nullptr;
    }
    return runner;
}

void FreeScriptRunner(ScriptRunner* runner) {
    if (runner == nullptr) return;
    DestroyContext(runner->context);
    free(runner);
}

int RunProtected(ScriptRunner* runner, void (*fn)(ScriptRunner* runner)) {
    return CatchRaise(runner->context, [&] { fn(runner); }) ? 1 : 0;
}

ScriptStream* CompileScript(ScriptContext* context, ScriptStream* source, uint32_t options,
                            const char* listingPath, const char* outputPath) {
    // Clearing a long text left by an earlier compilation keeps HandBackMessages from reporting
    // stale messages.
    free(context->longErrorText);
    context->longErrorText = nullptr;
    CompileState* state = nullptr;
    ScriptStream* image = nullptr;
    UnitPipeline pipeline{};
    // The steps inside must run in this order: a new state, its preparation, the pipeline start,
    // parsing, the pipeline end, then the image bytes.
    bool compiled = CatchRaise(context, [&] {
        state = NewCompileState(context);
        PrepareCompileState(context, state, source, options);
        try {
            BeginUnitPipeline(context, state, &pipeline);
            ParseProgram(context, state);
            EndUnitPipeline(context, state, &pipeline);
            if (listingPath != nullptr) {
                ScriptStream* listing = OpenScriptStream(context, listingPath, FileWriterStream);
                if (listing != nullptr) {
                    // The source is rewound before the listing only when the rewind option is set.
                    if (options & RewindListingOption) RewindScriptStream(context, source);
                    WriteListing(context, state, listing);
                    CloseScriptStream(context, listing);
                }
            }
            std::vector<uint8_t> bytes = FinishImage(&pipeline.writer);
            // The writer is reset once its bytes are taken, so the pipeline holds nothing of this
            // image afterwards.
            pipeline.writer = ImageWriter{};
            image = OpenScriptStream(context, nullptr, MemoryStream);
            if (!bytes.empty()) {
                StreamWrite(context, image, "b", static_cast<uint32_t>(bytes.size()), bytes.data());
            }
            // A failure to write the output file is ignored, and the image is still returned.
            if (outputPath != nullptr) WriteFile(outputPath, bytes);
        } catch (const CompileAbort&) {
            image = nullptr;
        }
    });
    // The source stream is closed on both paths. The compile messages are handed back only when no
    // raise occurred.
    if (!compiled) {
        // Out of memory while compiling: the runtime error text stays.
        CloseScriptStream(context, source);
        return nullptr;
    }
    HandBackMessages(context, state);
    CloseScriptStream(context, source);
    return image;
}

int RunSource(ScriptRunner* runner, const char* text) {
    ScriptContext* context = runner->context;
    ScriptStream* source = nullptr;
    // Only a raise while opening the text stream is reported here, as 0.
    if (!CatchRaise(context, [&] { source = OpenScriptStream(context, text, TextSourceStream); })) {
        return 0;
    }
    return CompileAndRun(runner, source);
}

int RunSourceBytes(ScriptRunner* runner, const char* bytes, size_t length) {
    // The copy supplies the NUL terminator that RunSource needs. A NUL byte inside the given bytes
    // therefore ends the text there.
    std::string text(bytes, length);
    return RunSource(runner, text.c_str());
}

int RunSourceFile(ScriptRunner* runner, const char* path) {
    ScriptContext* context = runner->context;
    ScriptStream* source = nullptr;
    // An open that raises and an open that returns null are both reported as -1.
    if (!CatchRaise(context, [&] { source = OpenScriptStream(context, path, FileReaderStream); }) ||
        source == nullptr) {
        return -1;
    }
    ScriptStream* image =
        CompileScript(context, source, CompileOptionsOf(runner), nullptr, nullptr);
    if (image == nullptr) return -1;
    SectionList* list = ReadImage(MemoryStreamBytes(image), MemoryStreamSize(image));
    int ok = RunImage(context, list);
    FreeSectionList(list);
    return ok;
}

int RunImageFile(ScriptRunner* runner, const char* path) {
    // 0 when the file cannot be opened or its image cannot be read. The file is closed before the
    // run starts.
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return 0;
    SectionList* list = ReadImageFile(file);
    fclose(file);
    if (list == nullptr) return 0;
    int ok = RunImage(runner->context, list);
    FreeSectionList(list);
    return ok;
}

int RunImageBytes(ScriptRunner* runner, const uint8_t* bytes, size_t length) {
    SectionList* list = ReadImage(bytes, length);
    if (list == nullptr) return 0;
    int ok = RunImage(runner->context, list);
    FreeSectionList(list);
    return ok;
}

// The status is discarded; callers that need it use RunScriptFileStatus.
void RunScriptFile(ScriptRunner* runner, const char* path) { RunScriptFileStatus(runner, path); }

int RunScriptFileStatus(ScriptRunner* runner, const char* path) {
    // The extensions are tested case-insensitively, and either one decides without reading the
    // file.
    if (EndsWithNoCase(path, ".klc")) return RunImageFile(runner, path);
    if (EndsWithNoCase(path, ".kls")) return RunSourceFile(runner, path);
    // Otherwise the content decides: the image magic, after an optional "#"
    // first line. The probe closes its file before the run opens it again.
    FILE* file = fopen(path, "r");
    // A file that cannot be opened for the probe goes to RunSourceFile, which then reports -1.
    if (file == nullptr) return RunSourceFile(runner, path);
    bool image = false;
    int c = fgetc(file);
    bool ended = false;
    // A first line starting with "#" is skipped through its newline. A file that ends inside that
    // line cannot be an image. Any other first character is pushed back so the magic comparison
    // starts at byte 0.
    if (c == '#') {
        do {
            c = fgetc(file);
        } while (c != EOF && c != '\n');
        ended = c == EOF;
    } else if (c != EOF) {
        ungetc(c, file);
    }
    if (!ended) {
        char magic[4];
        // A file shorter than four bytes after the optional first line is treated as source.
        image = fread(magic, 1, 4, file) == 4 && memcmp(magic, kImageMagic, 4) == 0;
    }
    fclose(file);
    return image ? RunImageFile(runner, path) : RunSourceFile(runner, path);
}

}  // namespace kelpo
