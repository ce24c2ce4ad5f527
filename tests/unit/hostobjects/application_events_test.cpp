// Host events: which engine answers, what counts as an answer, and that
// handlers are forgotten with their engine.
#include <gtest/gtest.h>

#include "compiler/engine.h"
#include "host/data/host_events.h"
#include "hostobjects/application_events.h"
#include "runtime/atoms.h"
#include "runtime/context.h"
#include "runtime/gc.h"
#include "tests/unit/test_support.h"

namespace kelpo::test {
namespace {

// Each test gets a fresh runner whose context is the event engine that TheHostEvents calls into.
// TearDown detaches it before freeing, so no freed context stays registered.
class EventTest : public ::testing::Test {
protected:
    void SetUp() override {
        runner = NewScriptRunner(nullptr);
        ASSERT_NE(nullptr, runner);
        AttachEventEngine(runner->context);
    }
    void TearDown() override {
        DetachEventEngine(runner->context);
        FreeScriptRunner(runner);
    }
    // Runs the source in the given runner, reports the engine's error text if it fails, and
    // returns the named global.
    Value Define(ScriptRunner* in, const char* source, const char* name) {
        EXPECT_TRUE(RunSource(in, source)) << in->context->errorText;
        return GetGlobal(in->context, name);
    }
    ScriptRunner* runner = nullptr;
};

TEST_F(EventTest, AskingEventsTakeAStringValueWithATruthyResult) {
    struct Case {
        const char* handler;
        bool answered;
        const char* answer;
    } cases[] = {
        {"function h(o) { o.value = \"C:\\\\m\\\\start.swf\"; return true; }", true,
         "C:\\m\\start.swf"},
        {"function h(o) { o.value = \"x.swf\"; return 1; }", true, "x.swf"},
        {"function h(o) { o.value = \"x.swf\"; return false; }", false, ""},
        {"function h(o) { o.value = \"x.swf\"; }", false, ""},
        {"function h(o) { o.value = 42; return true; }", false, ""},
        {"function h(o) { return true; }", false, ""},
        {"function h(o) { throw \"no\"; }", false, ""},
    };
    // Every case redefines h in the same runner and stores it again, so each call sees only that
    // case's handler. A result of 1 counts as an answer, while a number value, a missing value or
    // a throw all give false and leave answer empty.
    for (const Case& c : cases) {
        Value handler = Define(runner, c.handler, "h");
        SetEventHandler(runner->context, AppEvent::GetMovie, handler);
        std::string answer;
        EXPECT_EQ(c.answered, TheHostEvents().getMovie(answer)) << c.handler;
        EXPECT_EQ(c.answer, answer) << c.handler;
    }
}

// A handler no script variable holds any more (its global was assigned
// another value) lives on in the engine's state through collections.
TEST_F(EventTest, AHandlerHeldOnlyByTheEngineSurvivesCollections) {
    Value handler =
        Define(runner, "function t(o) { o.value = \"kept.swf\"; return true; }", "t");
    SetEventHandler(runner->context, AppEvent::GetMovie, handler);
    // Clearing both the local Value and the global t leaves the engine's stored handler as the
    // only reference to the function.
    handler = MakeUndefined();
    ASSERT_TRUE(RunSource(runner, "t = null;"));
    // Each round collects and then allocates many small objects. If the handler had been freed,
    // the objects could take its memory and the call below would not answer "kept.swf".
    for (int i = 0; i < 3; ++i) {
        CollectGarbage(runner->context, nullptr, runner->context->stackPointer);
        // New objects take whatever memory the collections freed.
        ASSERT_TRUE(RunSource(runner, "var a = []; for (var i = 0; i < 2000; ++i) a[i] = {n: i};"));
    }
    std::string answer;
    EXPECT_TRUE(TheHostEvents().getMovie(answer));
    EXPECT_EQ("kept.swf", answer);
}

TEST_F(EventTest, HandlersAreFunctionsOfTheEventEngine) {
    std::string answer;
    EXPECT_FALSE(TheHostEvents().getFlashPlayer(answer));  // none stored
    // A non-function is not stored, so reading the handler back gives undefined.
    SetEventHandler(runner->context, AppEvent::GetFlashPlayer, MakeInteger(3));
    EXPECT_EQ(ValueTag::Undefined, EventHandler(runner->context, AppEvent::GetFlashPlayer).tag);

    Value mine = Define(runner, "function p(o) { o.value = \"flash.ocx\"; return true; }", "p");
    SetEventHandler(runner->context, AppEvent::GetFlashPlayer, mine);
    EXPECT_EQ(ValueTag::Function, EventHandler(runner->context, AppEvent::GetFlashPlayer).tag);
    EXPECT_TRUE(TheHostEvents().getFlashPlayer(answer));
    EXPECT_EQ("flash.ocx", answer);

    // Another engine neither replaces nor sees the handler.
    ScriptRunner* other = NewScriptRunner(nullptr);
    Value theirs = Define(other, "function q(o) { o.value = \"other\"; return true; }", "q");
    // other is not the event engine, so the handler set on it is not kept and host events still
    // reach runner's handler.
    SetEventHandler(other->context, AppEvent::GetFlashPlayer, theirs);
    EXPECT_EQ(ValueTag::Undefined, EventHandler(other->context, AppEvent::GetFlashPlayer).tag);
    EXPECT_TRUE(TheHostEvents().getFlashPlayer(answer));
    EXPECT_EQ("flash.ocx", answer);

    // Attaching it makes it the event engine with no handlers; detaching
    // it leaves no event engine at all.
    AttachEventEngine(other->context);
    EXPECT_FALSE(TheHostEvents().getFlashPlayer(answer));
    DetachEventEngine(runner->context);  // not the event engine: nothing changes
    EXPECT_EQ(other->context, EventEngine());
    DetachEventEngine(other->context);
    EXPECT_EQ(nullptr, EventEngine());
    FreeScriptRunner(other);
    // With no event engine the call fails even after other is freed, and movieLoaded below must
    // simply return.
    EXPECT_FALSE(TheHostEvents().getFlashPlayer(answer));
    TheHostEvents().movieLoaded("C:\\after.swf");  // nobody to tell: nothing happens
}

TEST_F(EventTest, MovieLoadedReceivesThePath) {
    // The handler appends each path it receives to got, so the join checks both the order of calls
    // and that backslashes arrive unchanged.
    Value loaded =
        Define(runner, "var got = []; function l(p) { got[got.length] = p; return true; }", "l");
    SetEventHandler(runner->context, AppEvent::MovieLoaded, loaded);
    TheHostEvents().movieLoaded("C:\\movies\\one.swf");
    TheHostEvents().movieLoaded("two.swf");
    // The value of the last expression is read from the context's result.
    ASSERT_TRUE(RunSource(runner, "got.join(\"|\");"));
    EXPECT_EQ("C:\\movies\\one.swf|two.swf", Utf8(runner->context->result));
}

}  // namespace
}  // namespace kelpo::test
