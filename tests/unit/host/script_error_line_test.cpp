// The one trace line a failed script run leaves.
#include <gtest/gtest.h>

#include "host/data/script_error_line.h"

namespace kelpo {
namespace {

TEST(ScriptErrorLine, SaysWhatIsKnownOnOneLine) {
    struct Case {
        ScriptErrorPlace place;
        const char* message;
        const char* line;
    };
    // The function ".main" is left out of the text, line -1 is left out, and an empty script name
    // drops " in ...". Each CR and LF becomes a space and trailing ones are trimmed, so
    // "thrown\r\nover two lines\r\n" gives "thrown  over two lines".
    const Case cases[] = {
        {{"Initialize", ".main", 3}, "Runtime error: boom",
         "Script error in Initialize (line 3): Runtime error: boom"},
        {{"Initialize", "tick", 12}, "tick failed", "Script error in Initialize (function tick, line 12): tick failed"},
        {{"", "onTimer", -1}, "Runtime error: x", "Script error (function onTimer): Runtime error: x"},
        {{"boot.kls", ".main", -1}, "thrown\r\nover two lines\r\n",
         "Script error in boot.kls: thrown  over two lines"},
    };
    for (const Case& c : cases) EXPECT_EQ(ScriptErrorLine(c.place, c.message), c.line);
    // Folders are stripped whether they end in a backslash or a slash.
    EXPECT_EQ(BareScriptName("C:\\app\\scripts\\boot.kls"), "boot.kls");
    EXPECT_EQ(BareScriptName("src/boot.kls"), "boot.kls");
    EXPECT_EQ(BareScriptName("boot.kls"), "boot.kls");
}

}  // namespace
}  // namespace kelpo
