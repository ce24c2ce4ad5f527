// Watching the runs a host starts: a stop asked for from another thread
// ends any kind of endless script with "script stopped" and leaves the
// runner usable; polls reach the engine's thread; the watcher sees one
// begin and end per host run, with the failed run's place.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "compiler/engine.h"
#include "runtime/call.h"
#include "runtime/run_watch.h"
#include "tests/unit/test_support.h"

namespace kelpo {
namespace {

// Records what the watcher is told; stops or polls runs on request.
struct Watch {
    std::atomic<int> began{0};
    std::atomic<int> ended{0};
    std::atomic<int> polls{0};
    std::atomic<ScriptContext*> running{nullptr};
    std::vector<bool> completed;
    std::vector<std::string> errors;
    std::vector<std::string> places;  // "function:line" of failed runs
    std::thread::id pollThread;
    bool stopWhenPolled = false;
    RunWatcher watcher{this, Began, Ended, Poll};

    static void Began(void* user, ScriptContext* context) {
        auto* w = static_cast<Watch*>(user);
        w->began++;
        w->running = context;
    }
    static void Ended(void* user, ScriptContext* context, bool completed) {
        auto* w = static_cast<Watch*>(user);
        w->running = nullptr;
        w->completed.push_back(completed);
        w->errors.push_back(context->errorText);
        if (!completed) {
            int line = -1;
            context->sourceLineAt(context, &line);
            w->places.push_back(std::string(context->functionNameAt(context, context->savedCode)) +
                                ":" + std::to_string(line));
        }
        w->ended++;
    }
    static void Poll(void* user, ScriptContext* context) {
        auto* w = static_cast<Watch*>(user);
        w->pollThread = std::this_thread::get_id();
        w->polls++;
        if (w->stopWhenPolled) RequestStop(context);
    }
};

class RunWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineOptions options = DefaultEngineOptions();
        options.flags |= kEngineLineTableFlag;
        runner = NewScriptRunner(&options);
        ASSERT_NE(runner, nullptr);
        SetRunWatcher(&watch.watcher);
    }
    void TearDown() override {
        SetRunWatcher(nullptr);
        FreeScriptRunner(runner);
    }

    // Runs the source while another thread waits for the run to begin and
    // then asks it to stop (or to poll).
    int RunAndInterrupt(const char* source, bool poll) {
        std::thread other([&] {
            while (watch.running.load() == nullptr) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (ScriptContext* context = watch.running.load()) {
                if (poll) {
                    RequestPoll(context);
                } else {
                    RequestStop(context);
                }
            }
        });
        int ok = RunSource(runner, source);
        other.join();
        return ok;
    }

    ScriptRunner* runner = nullptr;
    Watch watch;
    test::TraceCapture trace;
};

struct StopCase {
    const char* name;
    const char* source;
};

const StopCase kEndless[] = {
    {"empty loop", "while (true) {}"},
    {"do loop", "var i = 0; do { i++; } while (i > 0);"},
    {"endless calls", "function f(n) { return n; } for (;;) f(1);"},
    {"comparator called by a native",
     "function order(x, y) { return x - y; } var a = [3, 1, 2]; for (;;) a.sort(order);"},
    {"catching and going on", "for (;;) { try { for (;;) {} } catch (e) {} }"},
    {"finally that returns", "function g() { try { while (true) {} } finally { return 1; } } "
                             "for (;;) g();"},
    {"eval inside", "for (;;) eval('var k = 0; while (true) k++;');"},
};

TEST_F(RunWatchTest, StopEndsEveryKindOfEndlessRun) {
    for (const StopCase& c : kEndless) {
        SCOPED_TRACE(c.name);
        watch.completed.clear();
        EXPECT_EQ(RunAndInterrupt(c.source, false), 0);
        EXPECT_STREQ(runner->context->errorText, "Runtime error: script stopped");
        ASSERT_EQ(watch.completed.size(), 1u);  // eval's runs are part of the host's
        EXPECT_FALSE(watch.completed[0]);
        // The request does not outlive the run.
        EXPECT_EQ(RunSource(runner, "var after = 1 + 1; after;"), 1);
    }
}

TEST_F(RunWatchTest, ScriptCatchesTheStopButCannotGoOn) {
    // The handler runs; with no loop or call after it the run completes.
    EXPECT_EQ(RunAndInterrupt("var seen; try { while (true) {} } catch (e) { seen = e; } seen;",
                              false),
              1);
    EXPECT_EQ(test::Utf8(runner->context->result), "Runtime error: script stopped");
    // A call in the handler meets the standing request at once.
    EXPECT_EQ(RunAndInterrupt("function note(e) { return e; } var s; "
                              "try { while (true) {} } catch (e) { s = note(e); } s;",
                              false),
              0);
    EXPECT_STREQ(runner->context->errorText, "Runtime error: script stopped");
}

TEST_F(RunWatchTest, StopLeftFromAnEndedRunDoesNotStopTheNext) {
    ASSERT_EQ(RunSource(runner, "var x = 1;"), 1);
    RequestStop(runner->context);  // too late for the run above
    EXPECT_EQ(RunSource(runner, "var s = 0; for (var i = 0; i < 1000; i++) s += i; s;"), 1);
    EXPECT_EQ(runner->context->result.integer, 499500);
}

TEST_F(RunWatchTest, PollRunsOnTheEngineThreadAndMayStop) {
    watch.stopWhenPolled = true;
    EXPECT_EQ(RunAndInterrupt("while (true) {}", true), 0);
    EXPECT_GE(watch.polls.load(), 1);
    EXPECT_EQ(watch.pollThread, std::this_thread::get_id());
    EXPECT_STREQ(runner->context->errorText, "Runtime error: script stopped");
}

TEST_F(RunWatchTest, WatcherSeesHostRunsWithTheirPlace) {
    ASSERT_EQ(RunSource(runner, "function tick(n) {\n"
                                "  var a = n;\n"
                                "  throw 'tick failed ' + a;\n"
                                "}\n"
                                "var ok = eval('x =');\n"),  // eval's failure is the script's own
              1);
    EXPECT_EQ(watch.began.load(), 1);
    ASSERT_EQ(watch.completed.size(), 1u);
    EXPECT_TRUE(watch.completed[0]);

    // A callback the host makes: its own run, failing in tick at line 2.
    Value args[2] = {MakeInteger(1), MakeInteger(7)};
    EXPECT_EQ(CallFunction(runner->context, "tick", nullptr, 2, args), 0);
    ASSERT_EQ(watch.completed.size(), 2u);
    EXPECT_FALSE(watch.completed[1]);
    EXPECT_EQ(watch.errors[1], "tick failed 7");
    ASSERT_EQ(watch.places.size(), 1u);
    EXPECT_EQ(watch.places[0], "tick:2");
    EXPECT_EQ(watch.began.load(), watch.ended.load());
}

}  // namespace
}  // namespace kelpo
