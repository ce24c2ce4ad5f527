// Inter-process call blocks and replies.
#include <gtest/gtest.h>

#include <cstring>

#include "compiler/engine.h"
#include "host/data/copy_data_call.h"

namespace kelpo::test {
namespace {

// A literal with its inner NULs (the literal's own terminator left out).
template <size_t N>
std::string Raw(const char (&text)[N]) {
    // N counts the literal's own terminator, so N - 1 keeps every inner NUL that a plain const
    // char* constructor would stop at; Raw("map\0\0") gives 5 bytes.
    return std::string(text, N - 1);
}

std::vector<uint8_t> Block(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(CopyDataCall, ParsesStringsWithinTheBlock) {
    struct Case {
        std::string block;
        bool ok;
        std::string function;
        std::vector<std::string> arguments;
    };
    // Each block is a mapping name, a function name and then arguments, each ended by a NUL. A
    // second NUL in a row ends the list, so "ignored" is dropped. An unterminated last string
    // still counts. An empty or absent function name makes the parse fail.
    const Case cases[] = {
        {Raw("map\0add\0"
             "1\0"
             "2\0\0"),
         true,
         "add",
         {"1", "2"}},
        {Raw("map\0noArgs\0\0"), true, "noArgs", {}},
        {Raw("map\0f\0a\0\0ignored\0"), true, "f", {"a"}},
        {Raw("map\0f\0unterminated"), true, "f", {"unterminated"}},
        {Raw("map\0f"), true, "f", {}},
        {Raw("map\0\0"), false, "", {}},
        {Raw("map"), false, "", {}},
        {std::string(), false, "", {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = Block(c.block);
        CopyDataCall call;
        EXPECT_EQ(c.ok, ParseCopyDataCall(bytes.data(), bytes.size(), call)) << c.block;
        // A failed parse promises nothing about the fields of call, so they are not checked.
        if (!c.ok) continue;
        EXPECT_EQ("map", call.mappingName);
        EXPECT_EQ(c.function, call.function);
        EXPECT_EQ(c.arguments, call.arguments);
    }
}

TEST(CopyDataCall, RepliesFitTheMappingOrBecomeEmpty) {
    // The 0xAA fill marks bytes that WriteCallReply must leave untouched.
    std::vector<uint8_t> mapping(kCallReplySize, 0xAA);
    WriteCallReply(mapping.data(), mapping.size(), "result");
    // The reply text starts at offset 4; bytes 0 to 3 come before it.
    EXPECT_STREQ("result", reinterpret_cast<const char*>(&mapping[4]));
    EXPECT_EQ(0xAA, mapping[0]);  // the window handle stays

    // kCallReplySize - 5 characters plus 4 leading bytes plus the NUL fill the mapping exactly, so
    // this is the longest reply that fits.
    std::string largest(kCallReplySize - 5, 'x');
    WriteCallReply(mapping.data(), mapping.size(), largest);
    EXPECT_EQ(0, mapping[kCallReplySize - 1]);
    EXPECT_EQ('x', mapping[kCallReplySize - 2]);

    std::fill(mapping.begin(), mapping.end(), 0xAA);
    // One character more no longer fits. Bytes 4 to 7 come out zero and byte 8 keeps its fill, so
    // no part of the text is written.
    WriteCallReply(mapping.data(), mapping.size(), largest + "y");
    EXPECT_EQ(0u, mapping[4] | mapping[5] | mapping[6] | mapping[7]);
    EXPECT_EQ(0xAA, mapping[8]);

    // The size passed in bounds the write, not kCallReplySize. Here 16 bytes leave room for 11
    // characters, so the 19-character text becomes an empty reply and byte 15 keeps its fill.
    std::vector<uint8_t> small(16, 0xAA);  // a mapping smaller than promised
    WriteCallReply(small.data(), small.size(), "far too long for it");
    EXPECT_EQ(0, small[4]);
    EXPECT_EQ(0xAA, small[15]);
}

}  // namespace
}  // namespace kelpo::test

namespace kelpo::test {
namespace {

TEST(CopyDataCall, CallsTheGlobalFunctionWithStringArguments) {
    ScriptRunner* engine = NewScriptRunner(nullptr);
    ASSERT_EQ(1,
              RunSource(engine,
                        "function join(a, b) { return a + '+' + b + ':' + typeof a; } last = 5;"));
    CopyDataCall call{"map", "join", {"1", "two"}};
    // Arguments arrive as script strings, so "1" is joined rather than added and typeof gives
    // "string".
    EXPECT_EQ("1+two:string", RunCopyDataCall(engine, call));
    call.function = "missing";
    // Calling a missing function replies "undefined" instead of failing, and so does a function
    // that throws.
    EXPECT_EQ("undefined", RunCopyDataCall(engine, call));
    RunSource(engine, "function fails() { throw 'x'; }");
    call.function = "fails";
    EXPECT_EQ("undefined", RunCopyDataCall(engine, call));
    FreeScriptRunner(engine);
}

}  // namespace
}  // namespace kelpo::test
