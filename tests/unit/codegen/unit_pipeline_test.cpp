// CompileScript, which compiles each function as soon as its definition
// ends, against the whole-program path: the same image bytes and the same
// messages in the same order, for clean sources and failing ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compiler/assemble_image.h"
#include "compiler/compile_state.h"
#include "compiler/diagnostics.h"
#include "compiler/engine.h"
#include "compiler/generator.h"
#include "compiler/instructions.h"
#include "compiler/optimizer.h"
#include "compiler/parser.h"
#include "compiler/script_stream.h"
#include "runtime/errors.h"
#include "tests/unit/test_support.h"

namespace kelpo {
namespace {

// Holds what one compile path produced. The image is kept as raw bytes in a string so the
// comparison is exact, and it stays empty when compiled is false.
struct Outcome {
    bool compiled = false;
    std::string image;
    std::string messages;
};

class UnitPipelineTest : public test::ContextTest {
protected:
    // Every stage over the whole program, one after the other.
    Outcome WholeProgram(const std::string& source, uint32_t options) {
        // Runs parse, generate, optimize with every pass, assign offsets and assemble in that
        // order. A CompileAbort at any stage skips the rest and leaves compiled false.
        Outcome out;
        CompileState* state = nullptr;
        // The inner try catches CompileAbort so that a failed compile still leaves state set and
        // its messages readable below.
        CatchRaise(ctx, [&] {
            state = NewCompileState(ctx);
            ScriptStream* stream = OpenScriptStream(ctx, source.c_str(), TextSourceStream);
            PrepareCompileState(ctx, state, stream, options);
            try {
                ParseProgram(ctx, state);
                GenerateProgram(ctx, state);
                OptimizeProgram(ctx, state, kAllPasses);
                AssignOffsets(ctx, state);
                std::vector<uint8_t> bytes = AssembleImageBytes(ctx, state);
                out.image.assign(bytes.begin(), bytes.end());
                out.compiled = true;
            } catch (const CompileAbort&) {}
        });
        // Messages are collected even after a failure, because failing cases compare exactly
        // these. The guards cover a state that was never created and a message stream with no
        // bytes.
        if (state != nullptr && state->messages != nullptr &&
            MemoryStreamBytes(state->messages) != nullptr) {
            out.messages.assign(reinterpret_cast<const char*>(MemoryStreamBytes(state->messages)),
                                MemoryStreamSize(state->messages));
        }
        return out;
    }

    // Goes through CompileScript in one call. A raise while opening the source is reported as a
    // test failure, since stream would then stay null.
    Outcome Streamed(const std::string& source, uint32_t options) {
        Outcome out;
        ScriptStream* stream = nullptr;
        EXPECT_TRUE(CatchRaise(
            ctx, [&] { stream = OpenScriptStream(ctx, source.c_str(), TextSourceStream); }));
        ScriptStream* image = CompileScript(ctx, stream, options, nullptr, nullptr);
        // A null image is how CompileScript signals failure; compiled then stays false and image
        // stays empty.
        if (image != nullptr) {
            out.compiled = true;
            if (MemoryStreamBytes(image) != nullptr) {
                out.image.assign(reinterpret_cast<const char*>(MemoryStreamBytes(image)),
                                 MemoryStreamSize(image));
            }
        }
        // On this path the messages come from the context: longErrorText when set, otherwise
        // errorText. They must match the whole-program message stream text exactly.
        out.messages = ctx->longErrorText != nullptr ? ctx->longErrorText : ctx->errorText;
        return out;
    }
};

// Used to build the "many functions" source from 300 copies of one definition.
std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// ManyArguments(130) yields "0,1,...,129", past the 125-argument limit, so the call inside f is a
// generation error.
std::string ManyArguments(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i == 0 ? "" : ",") + std::to_string(i);
    return out;
}

// Each source runs through both paths twice, without and with LineTableOption, so the line table
// bytes are compared as well.
TEST_F(UnitPipelineTest, SameImageAndMessagesAsTheWholeProgramPath) {
    struct Case {
        const char* name;
        std::string source;
        bool compiles;
    } cases[] = {
        {"empty", "", true},
        {"main only", "var a = 1; a + 2", true},
        {"functions then main",
         "function f(a, b) { var x = a + 1; for (var i = 0; i < 3; i++) x += i; return x; }\n"
         "function g() { return f(1, 2) * 2.5; }\ntrace(g());",
         true},
        {"inner functions end first",
         "function outer(a) {\n  function inner(b) { return b + 1; }\n"
         "  k = function (c) { return c * 2; };\n  return inner(a) + k(a);\n}\n"
         "top = function () { return outer(1); };\n{ function inBlock() { return 3; } }\n"
         "x = function named() { return \"n\"; };\ntop();",
         true},
        {"deep nesting",
         "function a() { function b() { function c() { function d() { return 1; } return d; } "
         "return c; } return b; }\na()",
         true},
        {"constants shared across units",
         "function f() { return \"s\" + 1.5 + 100000 + /a+/g; }\n"
         "function g() { return \"s\" + 1.5 + 100000 + /a+/g + /=x/; }\nf() + g()",
         true},
        {"arguments, switch, try, with, labels",
         "function f() { var n = arguments.length; switch (n) { case 1: n++; break; default: "
         "n--; }\n  try { throw n; } catch (e) { n = e; } finally { n += 1; }\n"
         "  with (Math) { n = max(n, 2); }\n  outer: for (;;) { for (;;) { break outer; } }\n"
         "  return n; }\nf(1)",
         true},
        {"many functions", Repeat("function f() { var x = 1; if (x) { x = x + 1; } return x; }\n",
                                  300) + "f()",
         true},
        {"texts longer than an arena block",
         "function f() { return \"" + std::string(70000, 'q') + "\"; }\nvar " +
             std::string(40000, 'v') + " = f();\nfunction g() { return 1; }\ng()",
         true},
        {"warnings in several functions",
         "function f() { return \"\\q\"; }\nvar s = \"\\w\";\nfunction g() { return \"\\z\"; }",
         true},
        {"generation error", "function f() { break; }\nf()", false},
        {"parse error after a generation error",
         "function f(){ break; } function g(){ var = ; }", false},
        {"warning after a generation error", "function f(){ break; }\nvar s = \"a\\q\";\n",
         false},
        {"warnings around a generation error",
         "var s = \"\\q\";\nfunction f(){ continue; }\nvar t = \"\\w\";\n", false},
        {"generation error in an inner function",
         "function f(){ function g(){ break; } var x = \"\\k\"; }\nfunction h(a){ return a; }",
         false},
        {"only the first generation error",
         "function f() { g(" + ManyArguments(130) + "); }\nvar s = \"\\z\";\n"
         "function c() { break; }",
         false},
        {"generation error in main", "function f() { return 1; }\nbreak;", false},
        {"parse error", "function f() { return 1; }\nfunction g( { }", false},
    };
    for (const Case& c : cases) {
        for (uint32_t options : {0u, LineTableOption}) {
            // Labels any failure with the case name and whether line tables were on.
            SCOPED_TRACE(std::string(c.name) + (options != 0 ? " with lines" : ""));
            Outcome whole = WholeProgram(c.source, options);
            Outcome streamed = Streamed(c.source, options);
            // The whole-program path is first checked against the expected outcome, so the
            // streamed path is compared with a reference known to succeed or fail as intended.
            EXPECT_EQ(whole.compiled, c.compiles) << whole.messages;
            EXPECT_EQ(streamed.compiled, whole.compiled);
            EXPECT_EQ(streamed.messages, whole.messages);
            // EXPECT_TRUE on == avoids printing images that can run to tens of kilobytes when they
            // differ.
            EXPECT_TRUE(streamed.image == whole.image) << "images differ";
        }
    }
}

}  // namespace
}  // namespace kelpo
