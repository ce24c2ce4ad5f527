// ActiveXObject's creation failures under Wine: each gives null and leaves
// the system's message for its error code in the context's error text,
// which scripts cannot read, so it is checked here.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "compiler/engine.h"
#include "runtime/atoms.h"
#include "runtime/context.h"
#include "runtime/registration.h"
#include "syslib/classes.h"

namespace kelpo {
namespace {

const bool kRegistered = (SetExtraRegistration(RegisterAutomationClasses), true);

// The system's text, or "Error N" for codes it has none for (Wine knows
// few COM codes).
std::string SystemMessage(DWORD code) {
    char text[1024] = {};
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                       0x800, text, sizeof text, nullptr) == 0)
        return "Error " + std::to_string(code);
    return text;
}

struct Case {
    const char* what;
    const char* source;  // stores true in `ok` when the result was right
    HRESULT code;
    HRESULT alternative;  // what another system may answer instead, or 0
};

const Case kCases[] = {
    {"a class identifier nobody registered",
     "ok = new ActiveXObject('{00000000-0000-0000-0000-00000000ABCD}') === null;",
     REGDB_E_CLASSNOTREG, 0},
    {"neither ProgID, class identifier nor moniker",
     "ok = ActiveXObject('No.Such.Thing') === null;", MK_E_CANTOPENFILE, MK_E_SYNTAX},
};

TEST(AutomationErrorsTest, CreationFailuresLeaveTheSystemMessage) {
    EngineOptions options = DefaultEngineOptions();
    ScriptRunner* runner = NewScriptRunner(&options);
    ASSERT_NE(runner, nullptr);
    for (const Case& c : kCases) {
        ASSERT_EQ(RunSource(runner, c.source), 1) << c.what << ": " << runner->context->errorText;
        const std::string text = runner->context->errorText;
        const bool expected =
            text == SystemMessage(static_cast<DWORD>(c.code)) ||
            (c.alternative != 0 && text == SystemMessage(static_cast<DWORD>(c.alternative)));
        EXPECT_TRUE(expected) << c.what << ": " << text;
        const Value ok = GetGlobal(runner->context, "ok");
        EXPECT_TRUE(ok.tag == ValueTag::Boolean && ok.boolean) << c.what;
    }
    // A name that is no String makes nothing and leaves no message.
    ASSERT_EQ(RunSource(runner, "ok = ActiveXObject(5) === null && new ActiveXObject() === null;"),
              1);
    EXPECT_EQ(std::string(runner->context->errorText), "");
    FreeScriptRunner(runner);
}

}  // namespace
}  // namespace kelpo
