// What the kelpo command reads: the engine bound options and whether a
// typed entry is finished.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/kelpo/engine_bounds.h"
#include "tools/kelpo/source_completeness.h"

namespace kelpo {
namespace {

// Each row pairs an entry with whether it must still be treated as open. Brackets inside strings,
// comments and regular expressions must not count. Malformed input, such as an unterminated string
// or a stray closing brace, counts as finished so the compiler can report it.
TEST(SourceCompleteness, TableOfEntries) {
    const struct {
        const char* text;
        bool unfinished;
    } cases[] = {
        {"x = 1;\n", false},
        {"function f() {\n", true},
        {"function f() {\n  return 1;\n}\n", false},
        {"var a = [1,\n", true},
        {"f(1,\n", true},
        {"if (x) { y(); }\n", false},
        {"/* a comment that goes on\n", true},
        {"/* closed */ x\n", false},
        {"// a { in a line comment\n", false},
        {"s = \"{ (\";\n", false},
        {"s = '[';\n", false},
        {"s = \"a \\\n", true},         // a string continued by a final backslash
        {"s = \"unterminated\n", false},  // the compiler reports it
        {"r = /[{(]/;\n", false},        // brackets inside a regular expression
        {"r = /a\\/{/;\n", false},
        {"q = a / b / c; {\n", true},    // division, then an open block
        {"}\n", false},                  // more closed than opened: let it fail
        {"", false},
    };
    for (const auto& c : cases) {
        // Streaming the text names the failing row, since the whole table runs in one test.
        EXPECT_EQ(IsUnfinishedSource(c.text), c.unfinished) << c.text;
    }
}

// Accepted counts are positive decimals with an optional single suffix of K, M or G, each a power
// of 1024, with m shown accepted in lower case. Zero, signs, fractions, two-letter suffixes and
// values past 64 bits are refused, whether the overflow comes from the digits or from scaling, as
// in 9999999999999G.
TEST(EngineBoundOptions, ByteCounts) {
    const struct {
        const char* text;
        bool ok;
        uint64_t bytes;
    } cases[] = {
        {"1000", true, 1000},         {"64K", true, 64 * 1024},
        {"16m", true, 16u << 20},     {"2G", true, uint64_t{2} << 30},
        {"0", false, 0},              {"", false, 0},
        {"-5", false, 0},             {"12MB", false, 0},
        {"1.5M", false, 0},           {"99999999999999999999", false, 0},
        {"9999999999999G", false, 0},
    };
    for (const auto& c : cases) {
        uint64_t bytes = 0;
        EXPECT_EQ(ParseByteCount(c.text, &bytes), c.ok) << c.text;
        // The parsed value is compared only for accepted rows.
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes) << c.text;
        }
    }
}

// Turns the words into a writable argv-like array. The pointers stay valid because words belongs
// to this call and is not resized while args is in use. No terminating null is pushed, so the
// count alone bounds the array.
int Apply(std::vector<std::string> words, EngineOptions* options, std::string* error) {
    std::vector<char*> args;
    for (auto& w : words) args.push_back(&w[0]);
    return ApplyEngineBoundOption(static_cast<int>(args.size()), args.data(), options, error);
}

// The result is how many words the option used: 2 for a separate value, 1 for the name=value form,
// and 0 with error set when the word is refused. Words after the option, like "run", are left to
// the caller.
TEST(EngineBoundOptions, SetTheBoundsOrSayWhy) {
    EngineOptions options = DefaultEngineOptions();
    std::string error;
    EXPECT_EQ(Apply({"--heap-limit", "32M", "run"}, &options, &error), 2);
    EXPECT_EQ(options.heapLimit, size_t{32} << 20);
    EXPECT_EQ(Apply({"--budget=5000"}, &options, &error), 1);
    EXPECT_EQ(options.instructionBudget, 5000u);

    // A budget is a plain count, so the K suffix that heap-limit allows is refused here.
    EXPECT_EQ(Apply({"--budget", "5K"}, &options, &error), 0);
    EXPECT_EQ(error, "--budget: \"5K\" is not a positive whole number");
    EXPECT_EQ(Apply({"--heap-limit"}, &options, &error), 0);
    EXPECT_EQ(error, "--heap-limit needs a byte count");
    EXPECT_EQ(Apply({"--fast"}, &options, &error), 0);
    EXPECT_EQ(error, "unknown option --fast");
    // A refused value leaves the bounds as they were.
    EXPECT_EQ(options.instructionBudget, 5000u);
}

}  // namespace
}  // namespace kelpo
