// Context lifecycle, atoms, context allocation and error frames.
#include <cstring>
#include <string>

#include "runtime/atoms.h"
#include "runtime/registration.h"
#include "runtime/native.h"
#include "runtime/strings.h"
#include "tests/unit/test_support.h"

namespace kelpo {
namespace {

using test::ContextTest;

// Atoms 0 to 4 are preassigned in this order, so AtomName gives each text for its number and
// InternAtom returns that number instead of making a new atom.
TEST_F(ContextTest, FirstFiveAtomsAreFixed) {
    const char* expected[] = {"__proto__", "prototype", "toSource", "toString", "valueOf"};
    for (Atom a = 0; a < 5; ++a) {
        EXPECT_STREQ(AtomName(ctx, a), expected[a]);
        EXPECT_EQ(InternAtom(ctx, expected[a]), a);
    }
    EXPECT_EQ(ctx->atomToString, kAtomToString);
}

// Fresh names take consecutive numbers in the order they are interned, and interning a known name
// again returns its existing number.
TEST_F(ContextTest, InterningIsIdempotentAndNumbersInOrder) {
    Atom first = InternAtom(ctx, "alpha");
    Atom second = InternAtom(ctx, "beta");
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(InternAtom(ctx, "alpha"), first);
    // InternAtomN hashes only `length` bytes of a longer buffer.
    const char buffer[] = "alpha\0junk";
    // Getting `first` back shows that the bytes after the NUL are also left out of the comparison
    // with the stored name.
    EXPECT_EQ(InternAtomN(ctx, buffer, 5), first);
}

TEST_F(ContextTest, UnassignedGlobalReadsUndefinedAndUnknownAtomIsQuestionMarks) {
    Atom a = InternAtom(ctx, "neverAssigned");
    EXPECT_EQ(ctx->atomValues[a].tag, ValueTag::Undefined);
    EXPECT_STREQ(AtomName(ctx, a), "neverAssigned");
    EXPECT_STREQ(AtomName(ctx, 999999), "???");
    EXPECT_STREQ(AtomName(ctx, -1), "???");
}

TEST_F(ContextTest, AtomNameSurvivesAssignmentOfTheGlobal) {
    Atom a = InternAtom(ctx, "assigned");
    ctx->atomValues[a] = MakeInteger(7);
    EXPECT_STREQ(AtomName(ctx, a), "assigned");  // found by searching the buckets
}

// The table starts at 1024 slots. Interning until atomCount reaches 1025 forces exactly one
// growth, to 2048, and every stored value must come through it.
TEST_F(ContextTest, GlobalTableGrowsBy1024KeepingValues) {
    Atom first = InternAtom(ctx, "g0");
    ctx->atomValues[first] = MakeInteger(42);
    EXPECT_EQ(ctx->atomCapacity, 1024u);
    std::string name;
    // This starts at 1 because g0 already exists. The loop counts atoms, not names, so atoms that
    // existed before the test also fill the table.
    int created = 1;
    while (ctx->atomCount < 1025) {
        name = "g" + std::to_string(created);
        Atom a = InternAtom(ctx, name.c_str());
        ctx->atomValues[a] = MakeInteger(created++);
    }
    EXPECT_EQ(ctx->atomCapacity, 2048u);
    EXPECT_EQ(ctx->atomValues[first].integer, 42);
    // Interning each name again finds its old atom, and that atom's value must still be the
    // integer stored before the growth.
    for (int i = 1; i < created; ++i) {
        name = "g" + std::to_string(i);
        Atom a = InternAtom(ctx, name.c_str());
        ASSERT_EQ(ctx->atomValues[a].integer, i) << name;
    }
}

TEST(ContextLifecycle, NewContextSetsDocumentedFields) {
    // The first argument becomes the slot count and the third is stored as userData unchanged. A
    // last argument of 3 must give options 1 | 4, so that field is not the argument copied as it
    // is.
    ScriptContext* ctx = NewContext(100, 2, reinterpret_cast<void*>(0x1234), 3);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->userData, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(ctx->options, 1u | 4u);
    EXPECT_EQ(ctx->engineCounter, 1);
    EXPECT_EQ(ctx->stackSlots, 100);
    // The stack pointer starts at the last of the 100 slots, base + 99, and a push subtracts from
    // it, as the frame test below does.
    EXPECT_EQ(ctx->stackPointer, ctx->stackBase + 99);
    EXPECT_EQ(ctx->heap.threshold, 0x200000u);
    EXPECT_EQ(ctx->errorFrames, nullptr);
    DestroyContext(ctx);
}

// ---- Errors during creation ---------------------------------------------------

int gFinalized = 0;

void CountFinalize(ScriptContext* context, NativeClass*, void* data) {
    ++gFinalized;
    ContextFree(data);
}

void RegisterThenFail(ScriptContext* context) {
    // Allocates a class, an instance with private data and a global before
    // failing, so the cleanup path has something of every kind to release.
    NativeClass* klass = NewNativeClass(context);
    klass->finalize = CountFinalize;
    klass->data = ContextAlloc(context, 64);
    klass->freeData = [](ScriptContext*, void* data) { ContextFree(data); };
    BindGlobalClass(context, "Doomed", klass);
    Value instance = BindNative(context, klass, ContextAlloc(context, 32));
    SetGlobal(context, "doomedInstance", instance);
    // The raise leaves NewContext through its error path while the class, the instance and both
    // globals are still allocated.
    RaiseErrorf(context, "registration failed");
}

TEST(ContextLifecycle, ErrorDuringRegistrationReleasesEverything) {
    gFinalized = 0;
    // SetExtraRegistration takes no context, so the hook it sets is shared by every later context.
    // It is cleared right after NewContext to keep RegisterThenFail out of them.
    SetExtraRegistration(RegisterThenFail);
    ScriptContext* ctx = NewContext(4096, 2, nullptr, 0);
    SetExtraRegistration(nullptr);
    // A raise during registration makes NewContext return nullptr rather than a half-built
    // context.
    EXPECT_EQ(ctx, nullptr);
    // Both the instance and the class object were finalized; leaks of the
    // data blocks would be reported by the address sanitizer.
    EXPECT_EQ(gFinalized, 2);
}

// ---- Error frames -------------------------------------------------------------

TEST_F(ContextTest, RaiseRewritesTextAndReturnsToTheFrame) {
    // Run's frame records the stack pointer when it is entered. After the raise the pointer is set
    // back to that value, which undoes the three slots taken inside.
    Value* sp = ctx->stackPointer;
    bool ok = Run([&] {
        ctx->stackPointer -= 3;  // pretend something was pushed
        RaiseErrorf(ctx, "bad thing %d", 7);
    });
    EXPECT_FALSE(ok);
    EXPECT_STREQ(ctx->errorText, "Runtime error: bad thing 7");
    EXPECT_EQ(ctx->stackPointer, sp);
    EXPECT_EQ(ctx->errorFrames, nullptr);
}

TEST_F(ContextTest, FrameAskingForAValueReceivesTheTextAsString) {
    // With storeAsValue set, the raise also puts the prefixed text into the frame's error as a
    // script string. That value is checked after the C++ exception has been caught.
    ErrorFrameGuard guard(ctx, /*storeAsValue=*/true);
    try {
        RaiseErrorf(ctx, "oops");
    } catch (const ScriptRaise&) {}
    EXPECT_TRUE(StringEquals(guard.frame().error, "Runtime error: oops"));
}

TEST_F(ContextTest, NestedFramesUnwindOnlyToTheirOwn) {
    bool outer = Run([&] {
        // The inner Run catches its own raise and returns false, and the outer frame stays intact,
        // so the outer Run finishes and returns true.
        bool inner = Run([&] { RaiseErrorf(ctx, "inner"); });
        EXPECT_FALSE(inner);
        ASSERT_NE(ctx->errorFrames, nullptr);  // the outer frame is still linked
        // Heap frames left above a frame (try handlers of a run that raised)
        // are freed when the frame's owner leaves.
        auto* handler = static_cast<ErrorFrame*>(ContextCalloc(ctx, 1, sizeof(ErrorFrame)));
        handler->onHeap = true;
        handler->previous = ctx->errorFrames;
        ctx->errorFrames = handler;
    });
    EXPECT_TRUE(outer);
    EXPECT_EQ(ctx->errorFrames, nullptr);
}

TEST_F(ContextTest, ContextAllocationFailureRaisesOutOfMemory) {
    // With no context, a failed allocation only returns nullptr. With a context, it raises "Out of
    // memory" through the current frame.
    EXPECT_EQ(ContextAlloc(nullptr, SIZE_MAX / 2), nullptr);
    bool ok = Run([&] { ContextAlloc(ctx, SIZE_MAX / 2); });
    EXPECT_FALSE(ok);
    EXPECT_STREQ(ctx->errorText, "Runtime error: Out of memory");
}

TEST_F(ContextTest, StringDuplicatesIncludeTheTerminator) {
    char* copy = ContextStrDup(ctx, "abc");
    EXPECT_STREQ(copy, "abc");
    ContextFree(copy);
    // Two characters plus the terminator are copied, so index 2 holds 0.
    char16_t* wide = ContextWcsDup(ctx, u"xy");
    EXPECT_EQ(wide[0], u'x');
    EXPECT_EQ(wide[2], 0);
    ContextFree(wide);
    ContextFree(nullptr);
}

}  // namespace
}  // namespace kelpo
