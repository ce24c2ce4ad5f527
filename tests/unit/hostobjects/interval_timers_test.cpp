// Interval timers over a hand-driven clock: both call forms with their
// extra arguments, argument forms that start nothing, clearing, and records
// whose values survive collections and engines that go away.
#include <gtest/gtest.h>

#include <set>

#include "compiler/engine.h"
#include "hostobjects/interval_timers.h"
#include "runtime/atoms.h"
#include "runtime/gc.h"
#include "runtime/native.h"
#include "runtime/strings.h"
#include "tests/unit/test_support.h"

namespace kelpo::test {
namespace {

// The clock the tests tick by hand.
struct ManualClock {
    // running holds the ids the clock considers live. next is never reset, so ids start at 1 and
    // keep rising across tests without repeating. refuse makes Start return 0, the way a failing
    // clock would.
    static std::set<uintptr_t> running;
    static uintptr_t next;
    static bool refuse;
    // The period is ignored; a timer ticks only when a test calls FireInterval.
    static uintptr_t Start(uint32_t) {
        if (refuse) return 0;
        running.insert(++next);
        return next;
    }
    static void Stop(uintptr_t id) { running.erase(id); }
};
std::set<uintptr_t> ManualClock::running;
uintptr_t ManualClock::next = 0;
bool ManualClock::refuse = false;

// A class whose object keeps the engine's timer values, as the Application
// class does.
void MarkEngineIntervals(ScriptContext* context, NativeClass* klass, void*) {
    // klass->data is the context that SetUp stores, so every collection that marks the TimerKeeper
    // class also marks the values held in the interval records.
    MarkIntervals(static_cast<ScriptContext*>(klass->data));
}

class IntervalTest : public ::testing::Test {
protected:
    // The clock is installed before the runner exists. refuse is reset because one test leaves it
    // set. The script defines tick, which appends "[a,b]" to log, and counter.step, which adds its
    // argument, or 1 when none is given.
    void SetUp() override {
        TimerClock clock;
        clock.start = ManualClock::Start;
        clock.stop = ManualClock::Stop;
        SetTimerClock(clock);
        ManualClock::refuse = false;
        runner = NewScriptRunner(nullptr);
        ASSERT_NE(nullptr, runner);
        NativeClass* keeper = NewNativeClass(runner->context);
        keeper->data = runner->context;
        keeper->mark = MarkEngineIntervals;
        BindGlobalClass(runner->context, "TimerKeeper", keeper);
        ASSERT_TRUE(RunSource(runner, R"(
            var log = "";
            function tick(a, b) { log = log + "[" + a + "," + b + "]"; }
            var counter = { n: 0 };
            counter.step = function(by) { this.n = this.n + (by == undefined ? 1 : by); };
        )")) << runner->context->errorText;
    }
    // Intervals are stopped before the runner is freed. The final check proves every id the clock
    // started was also stopped.
    void TearDown() override {
        StopAllIntervals();
        FreeScriptRunner(runner);
        EXPECT_TRUE(ManualClock::running.empty());
    }
    Value Global(const char* name) { return GetGlobal(runner->context, name); }
    Value Text(const char* text) { return NewStringFromCString(runner->context, text); }
    std::string Log() { return Utf8(Global("log")); }
    Value Eval(const char* source) {
        EXPECT_TRUE(RunSource(runner, source)) << runner->context->errorText;
        return runner->context->result;
    }
    // The argument count goes first as an integer, so {tick, 100, "x", 2} is passed as {4, tick,
    // 100, "x", 2}.
    uintptr_t Start(std::vector<Value> values) {
        std::vector<Value> args = {MakeInteger(static_cast<int64_t>(values.size()))};
        args.insert(args.end(), values.begin(), values.end());
        return StartInterval(runner->context, args.data());
    }
    // Roots are taken from the stack up to the current stack pointer.
    void Collect() { CollectGarbage(runner->context, nullptr, runner->context->stackPointer); }

    ScriptRunner* runner = nullptr;
};

// Function form: function, period, then the extras, which are passed on every tick. Once stopped,
// the id neither fires nor stays running at the clock.
TEST_F(IntervalTest, AFunctionIsCalledWithTheExtrasOnEveryTick) {
    uintptr_t id = Start({Global("tick"), MakeInteger(100), Text("x"), MakeInteger(2)});
    ASSERT_NE(0u, id);
    EXPECT_EQ(1u, ManualClock::running.count(id));
    FireInterval(id);
    FireInterval(id);
    EXPECT_EQ("[x,2][x,2]", Log());
    StopInterval(id);
    FireInterval(id);
    EXPECT_EQ("[x,2][x,2]", Log());
    EXPECT_EQ(0u, ManualClock::running.count(id));
    StopInterval(id);  // a second clear does nothing
    EXPECT_EQ(0u, IntervalCount());
}

// Method form: target, method name, period, then extras. plain adds 1 on each of its two ticks and
// withArgument adds 10 once, so 1 + 10 + 1 = 12.
TEST_F(IntervalTest, AMethodIsCalledOnItsTarget) {
    uintptr_t plain = Start({Global("counter"), Text("step"), MakeInteger(50)});
    uintptr_t withArgument =
        Start({Global("counter"), Text("step"), MakeInteger(50), MakeInteger(10)});
    ASSERT_NE(0u, plain);
    ASSERT_NE(0u, withArgument);
    FireInterval(plain);
    FireInterval(withArgument);
    FireInterval(plain);
    EXPECT_EQ(12, Eval("counter.n;").integer);
}

// Each form needs an Integer period in its own position, and the method form needs a non-empty
// name. A clock that refuses to start also gives 0 and leaves no record.
TEST_F(IntervalTest, ArgumentsOfNeitherFormStartNothing) {
    struct Case {
        const char* why;
        std::vector<Value> args;
    } cases[] = {
        {"no arguments", {}},
        {"a String period", {Global("tick"), Text("100")}},
        {"a Float period", {Global("tick"), MakeFloat(100.5)}},
        {"not a function", {MakeInteger(1), MakeInteger(100)}},
        {"a method without period", {Global("counter"), Text("step")}},
        {"a method with a String period", {Global("counter"), Text("step"), Text("50")}},
        {"an empty method name", {Global("counter"), Text(""), MakeInteger(50)}},
    };
    for (Case& c : cases) EXPECT_EQ(0u, Start(c.args)) << c.why;
    EXPECT_EQ(0u, IntervalCount());
    EXPECT_TRUE(ManualClock::running.empty());
    ManualClock::refuse = true;
    EXPECT_EQ(0u, Start({Global("tick"), MakeInteger(100)}));
    EXPECT_EQ(0u, IntervalCount());
}

TEST_F(IntervalTest, ATimerThatClearsItselfInItsCallStopsAtOnce) {
    Eval("function once(id) { log = log + \"once\"; clearMe(); }");
    uintptr_t id = Start({Global("once"), MakeInteger(10)});
    // The script cannot reach StopInterval here; a native global does.
    static uintptr_t toClear;
    toClear = id;
    RegisterGlobalFunction(
        runner->context, "clearMe",
        [](ScriptContext*, NativeClass*, void*, Value*, Value*) { StopInterval(toClear); });
    FireInterval(id);
    FireInterval(id);
    EXPECT_EQ("once", Log());
    EXPECT_EQ(0u, IntervalCount());
}

// Only the timer record refers to the target and the "abcd" text after tmp is nulled. Each loop
// fills the heap with junk and collects before firing, so a value the record failed to keep would
// be gone.
TEST_F(IntervalTest, ValuesHeldOnlyByATimerSurviveCollections) {
    // A fresh object and text that nothing else refers to.
    Value target = Eval(
        "tmp = { seen: \"\" }; tmp.take = function(s) { this.seen = this.seen + s; log = this.seen; }; tmp;");
    // The extra argument first: every run ends with a collection, which would
    // free a method name made before it (nothing roots it until Start).
    Value extra = Eval("\"ab\" + \"cd\";");
    uintptr_t id = Start({target, Text("take"), MakeInteger(10), extra});
    Eval("tmp = null;");
    for (int i = 0; i < 3; ++i) {
        Eval("var junk = []; for (var i = 0; i < 2000; i++) junk[i] = \"j\" + i; junk = null;");
        Collect();
        FireInterval(id);
    }
    // Each tick appends "abcd" to seen and copies seen into log, so three ticks give three copies.
    EXPECT_EQ("abcdabcdabcd", Log());
}

TEST_F(IntervalTest, StoppingEverythingStopsEveryClockTimer) {
    Start({Global("tick"), MakeInteger(10)});
    Start({Global("counter"), Text("step"), MakeInteger(10)});
    EXPECT_EQ(2u, ManualClock::running.size());
    StopAllIntervals();
    EXPECT_TRUE(ManualClock::running.empty());
    EXPECT_EQ(0u, IntervalCount());
}

}  // namespace
}  // namespace kelpo::test
