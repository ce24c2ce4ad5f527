// The compile arena: carving, releasing to a mark, reusing released blocks,
// and the heap limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "compiler/compile_arena.h"
#include "runtime/errors.h"
#include "runtime/gc.h"
#include "tests/unit/test_support.h"

namespace kelpo {
namespace {

// Every test gets a fresh, empty arena on top of the context fixture, and all arena work runs
// inside Run, whose false result marks a raised error, as the heap-limit test relies on.
class CompileArenaTest : public test::ContextTest {
protected:
    CompileArena arena{};
};

TEST_F(CompileArenaTest, RecordsAreAlignedAndDistinct) {
    ASSERT_TRUE(Run([&] {
        char* previous = nullptr;
        // The sizes mix odd lengths, which would leave the next record misaligned without
        // rounding, with large ones well past the 1000-byte pieces used below, and end on a small
        // record right after the largest.
        for (size_t size : {1u, 3u, 8u, 13u, 72u, 5000u, 40000u, 2u}) {
            auto* record = static_cast<char*>(ArenaAlloc(ctx, &arena, size));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % kArenaAlign, 0u) << size;
            memset(record, 0x5A, size);  // the sanitizer build checks the bounds
            // Only neighbours are compared, so this catches a record handed out twice in a row,
            // not overlap in general; the fill above covers bounds.
            EXPECT_NE(record, previous);
            previous = record;
        }
    }));
}

TEST_F(CompileArenaTest, ReleaseGivesTheSpaceBackForTheNextRecords) {
    // Each case sets how much is carved before the mark and how much after it, so the release
    // rewinds within a block, across blocks, or from a block that is nearly full.
    struct Case {
        const char* name;
        size_t before;  // carved before the mark
        size_t after;   // carved after it, then released
    } cases[] = {
        {"empty arena", 0, 100},
        {"same block", 64, 100},
        {"across blocks", 64, 200000},
        {"from a full block", 32000, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompileArena fresh{};
        ASSERT_TRUE(Run([&] {
            // A zero size takes the mark on an arena that has carved nothing yet.
            if (c.before != 0) ArenaAlloc(ctx, &fresh, c.before);
            ArenaMark mark = ArenaPosition(&fresh);
            // The first record after the mark is the address the arena must hand out again once
            // released back to the mark.
            void* first = ArenaAlloc(ctx, &fresh, 24);
            // The carving after the mark goes in pieces of at most 1000 bytes, e.g. 200000 gives
            // 200 pieces and 100 gives one.
            for (size_t left = c.after; left > 0;) {
                size_t piece = left < 1000 ? left : 1000;
                ArenaAlloc(ctx, &fresh, piece);
                left -= piece;
            }
            // The heap total is taken after the first carving and before the release, so any
            // growth during the second carving would show.
            size_t heapBefore = ctx->heap.bytesFromSystem;
            ArenaRelease(&fresh, mark);
            // Releasing rewinds to the mark, so the same 24-byte request must land on exactly the
            // address it got before.
            EXPECT_EQ(ArenaAlloc(ctx, &fresh, 24), first);
            // Carving the same again takes nothing more from the heap.
            for (size_t left = c.after; left > 0;) {
                size_t piece = left < 1000 ? left : 1000;
                ArenaAlloc(ctx, &fresh, piece);
                left -= piece;
            }
            // Equal totals mean the second carving reused only the blocks the release gave back.
            EXPECT_EQ(ctx->heap.bytesFromSystem, heapBefore);
        }));
    }
}

TEST_F(CompileArenaTest, TextCopiesAreTerminated) {
    ASSERT_TRUE(Run([&] {
        // Only the given length is copied, then a terminator is added: "keyword" with length 3
        // gives "key".
        const char* copy = ArenaCopyText(ctx, &arena, "keyword", 3);
        EXPECT_STREQ(copy, "key");
        // A zero-length copy still yields a terminated empty text.
        EXPECT_STREQ(ArenaCopyText(ctx, &arena, "", 0), "");
    }));
}

TEST_F(CompileArenaTest, HeapLimitRaisesOutOfMemory) {
    // The limit sits 200000 bytes above what the heap already holds, while the loop asks for 100
    // records of 30000, 3000000 bytes in all, so an allocation must fail before the loop ends.
    ctx->heap.limit = ctx->heap.bytesFromSystem + 200000;
    bool ok = Run([&] {
        for (int i = 0; i < 100; ++i) ArenaAlloc(ctx, &arena, 30000);
    });
    // The failing allocation raises out of Run rather than returning null, so the body never
    // finishes.
    EXPECT_FALSE(ok);
    EXPECT_NE(strstr(ctx->errorText, "Out of memory"), nullptr) << ctx->errorText;
    // The limit is set back to 0 so the raised limit does not stay on the context after this test.
    ctx->heap.limit = 0;
}

}  // namespace
}  // namespace kelpo
