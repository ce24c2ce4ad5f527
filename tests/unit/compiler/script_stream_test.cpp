// Script streams: reading with push-back, the typed write as exact bytes,
// file writer and reader round trips, rewind, close and open failures.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "compiler/script_stream.h"
#include "tests/unit/compiler/compiler_test_support.h"

namespace kelpo::test {
namespace {

// Stream helpers that write and read temporary files directly and open streams inside Run.
class ScriptStreamTest : public ContextTest {
protected:
    std::string TempPath(const char* name) { return ::testing::TempDir() + "kelpo_stream_" + name; }

    // Binary mode keeps every byte, NUL included, as given.
    void WriteFile(const std::string& path, const std::string& bytes) {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }

    // A file that cannot be opened reads as "<missing>", so it differs from an empty file.
    std::string ReadFile(const std::string& path) {
        std::string bytes;
        FILE* f = fopen(path.c_str(), "rb");
        if (f == nullptr) return "<missing>";
        for (int c = fgetc(f); c != EOF; c = fgetc(f)) bytes += static_cast<char>(c);
        fclose(f);
        return bytes;
    }

    // Opening is expected not to raise; a failed open returns null instead, as the missing-file
    // test checks.
    ScriptStream* Open(const char* nameOrText, int kind) {
        ScriptStream* s = nullptr;
        EXPECT_TRUE(Run([&] { s = OpenScriptStream(ctx, nameOrText, kind); }));
        return s;
    }

    // Reads `count` bytes (end of input shows as 0 bytes).
    std::string Read(ScriptStream* s, size_t count) {
        std::string bytes;
        for (size_t i = 0; i < count; ++i) bytes += static_cast<char>(StreamGetByte(ctx, s));
        return bytes;
    }
};

TEST_F(ScriptStreamTest, TextSourceEndsWithZerosAndPushBackIsLastInFirstOut) {
    ScriptStream* s = Open("ab", TextSourceStream);
    // Reads past the end keep returning 0, as the fourth byte shows.
    EXPECT_EQ(s->length, 3u);  // the terminator counts
    EXPECT_STREQ(s->name, "string");
    EXPECT_EQ(Read(s, 4), std::string("ab\0\0", 4));

    ScriptStream* t = Open("ab", TextSourceStream);
    EXPECT_EQ(StreamGetByte(ctx, t), 'a');
    // Push-back answers 1 on success; y pushed last is read first, then x, then the rest of the
    // text.
    EXPECT_EQ(StreamPushBack(ctx, t, 'x'), 1);
    EXPECT_EQ(StreamPushBack(ctx, t, 'y'), 1);
    EXPECT_EQ(Read(t, 4), std::string("yxb\0", 4));
}

// Pushing back what was just read steps back in the text or file buffer;
// anything else goes onto the push-back stack. Either way reads see the
// pushed bytes last pushed first, then the rest of the stream.
TEST_F(ScriptStreamTest, PushBackOfReadAndOtherBytesKeepsTheOrder) {
    struct Case {
        const char* name;
        int reads;           // bytes read first from "abcd"
        const char* pushed;  // then pushed back in this order
        const char* expected;
    } cases[] = {
        {"the byte just read", 1, "a", "abcd"},
        {"two bytes just read", 2, "ba", "abcd"},
        {"a byte not read", 1, "z", "zbcd"},
        {"read byte then another", 1, "az", "zabcd"},
        {"another byte then the read one", 2, "zb", "bzcd"},
        {"before anything is read", 0, "a", "aabcd"},
        {"at the end", 4, "d", "d"},
    };
    std::string path = TempPath("pushback.txt");
    WriteFile(path, "abcd");
    for (const Case& c : cases) {
        // Each case runs on a text source and on a file reader over the same bytes.
        for (int kind : {TextSourceStream, FileReaderStream}) {
            SCOPED_TRACE(std::string(c.name) + (kind == TextSourceStream ? " (text)" : " (file)"));
            ScriptStream* s = Open(kind == TextSourceStream ? "abcd" : path.c_str(), kind);
            ASSERT_NE(s, nullptr);
            for (int i = 0; i < c.reads; ++i) StreamGetByte(ctx, s);
            for (const char* p = c.pushed; *p != '\0'; ++p) {
                ASSERT_EQ(StreamPushBack(ctx, s, *p), 1);
            }
            std::string expected = c.expected;
            // One read more than expected must give the 0 that marks the end.
            EXPECT_EQ(Read(s, expected.size() + 1), expected + std::string(1, '\0'));
            // Only file streams are closed, since closing a text source answers 0.
            if (kind == FileReaderStream) CloseScriptStream(ctx, s);
        }
    }
    remove(path.c_str());
}

TEST_F(ScriptStreamTest, PushBackGrowsBeyondOneStep) {
    ScriptStream* s = Open("", TextSourceStream);
    // A hundred bytes force the push-back stack to grow several times, always in whole steps.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(StreamPushBack(ctx, s, 'a' + i % 26), 1);
    EXPECT_EQ(s->pushBack.capacity % kStreamPushBackStep, 0u);
    // They come back in reverse order, then the empty text gives 0.
    for (int i = 99; i >= 0; --i) ASSERT_EQ(StreamGetByte(ctx, s), 'a' + i % 26);
    EXPECT_EQ(StreamGetByte(ctx, s), 0);
}

// One typed-write case: the call to make and the exact bytes it must leave in a memory stream.
struct TypedWriteCase {
    const char* name;
    std::function<int(ScriptContext*, ScriptStream*)> write;
    std::string bytes;
};

TEST_F(ScriptStreamTest, TypedWriteProducesExactBytes) {
    // "c" writes one byte, "i" the low 16 bits big-endian (0x12345 gives 0x23 0x45), "l" 32 bits
    // big-endian, "a" decimal text, "b" a count then raw bytes, "d" the double as it lies in
    // memory, "f" text as %f, "s" text without its terminator and "x" a 32-bit big-endian length
    // then the bytes. Upper-case letters act like lower-case; "aca" with -12, a space and
    // 2147483647 gives "-12 2147483647".
    const TypedWriteCase cases[] = {
        {"cil",
         [](ScriptContext* c, ScriptStream* s) {
             return StreamWrite(c, s, "cil", 5, 0x1234, 0x01020304u);
         },
         std::string("\x05\x12\x34\x01\x02\x03\x04", 7)},
        {"upper case letters",
         [](ScriptContext* c, ScriptStream* s) {
             return StreamWrite(c, s, "CIL", 5, 0x1234, 0x01020304u);
         },
         std::string("\x05\x12\x34\x01\x02\x03\x04", 7)},
        {"a is decimal text",
         [](ScriptContext* c, ScriptStream* s) {
             return StreamWrite(c, s, "aca", -12, ' ', 2147483647);
         },
         "-12 2147483647"},
        {"b is raw bytes",
         [](ScriptContext* c, ScriptStream* s) { return StreamWrite(c, s, "b", 3u, "x\0z"); },
         std::string("x\0z", 3)},
        {"d is the double in memory order",
         [](ScriptContext* c, ScriptStream* s) { return StreamWrite(c, s, "d", 1.0); },
         std::string("\0\0\0\0\0\0\xF0\x3F", 8)},
        {"f is %f text",
         [](ScriptContext* c, ScriptStream* s) { return StreamWrite(c, s, "f", -1.5); },
         "-1.500000"},
        {"f of a large double",
         [](ScriptContext* c, ScriptStream* s) { return StreamWrite(c, s, "f", 0x1p100); },
         "1267650600228229401496703205376.000000"},
        {"i keeps the low 16 bits",
         [](ScriptContext* c, ScriptStream* s) { return StreamWrite(c, s, "i", 0x12345); },
         "\x23\x45"},
        {"l is big-endian",
         [](ScriptContext* c, ScriptStream* s) { return StreamWrite(c, s, "l", 0xFFFEFDFCu); },
         "\xFF\xFE\xFD\xFC"},
        {"s omits the terminator",
         [](ScriptContext* c, ScriptStream* s) { return StreamWrite(c, s, "ss", "ab", ""); }, "ab"},
        {"x is a length-prefixed piece",
         [](ScriptContext* c, ScriptStream* s) { return StreamWrite(c, s, "x", 2u, "ab"); },
         std::string("\0\0\0\x02"
                     "ab",
                     6)},
        {"empty x",
         [](ScriptContext* c, ScriptStream* s) {
             // A null pointer with length 0 writes only the four-byte length.
             return StreamWrite(c, s, "x", 0u, static_cast<const char*>(nullptr));
         },
         std::string("\0\0\0\0", 4)},
    };
    for (const TypedWriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A memory stream is opened with no name and collects whatever is written.
        ScriptStream* s = Open(nullptr, MemoryStream);
        EXPECT_EQ(c.write(ctx, s), 1);
        EXPECT_EQ(MemoryText(s), c.bytes);
    }
}

TEST_F(ScriptStreamTest, TypedWriteOfTheLargestDoubleAsText) {
    ScriptStream* s = Open(nullptr, MemoryStream);
    // As %f the largest double is a sign, 309 integer digits, a point and six decimals, 317
    // characters, so the writer must not cut long text.
    EXPECT_EQ(StreamWrite(ctx, s, "f", -1.7976931348623157e308), 1);
    std::string text = MemoryText(s);
    EXPECT_EQ(text.size(), 1u + 309u + 7u);
    EXPECT_EQ(text.substr(0, 5), "-1797");
}

TEST_F(ScriptStreamTest, TypedWriteFailsOnUnknownLetterAndOnReaders) {
    ScriptStream* m = Open(nullptr, MemoryStream);
    // Writing stops at the unknown letter and answers 0, keeping what came before it.
    EXPECT_EQ(StreamWrite(ctx, m, "cqc", 'a', 'b'), 0);
    EXPECT_EQ(MemoryText(m), "a");  // written up to the unknown letter

    ScriptStream* text = Open("abc", TextSourceStream);
    // A text source refuses writes and answers 0, and its read position stays at the start.
    EXPECT_EQ(StreamWrite(ctx, text, "s", "x"), 0);
    EXPECT_EQ(Read(text, 3), "abc");
}

TEST_F(ScriptStreamTest, MemoryBufferGrowsToMultipleOf64Plus64) {
    ScriptStream* s = Open(nullptr, MemoryStream);
    // A memory stream that has written nothing has no buffer yet.
    EXPECT_EQ(MemoryStreamBytes(s), nullptr);
    StreamWrite(ctx, s, "c", 1);
    // The buffer size is the needed size rounded up to a multiple of 64, plus 64: 1 byte gives 128
    // and 131 bytes give 192 plus 64, 256.
    EXPECT_EQ(s->length, 128u);
    std::string big(130, 'q');
    StreamWrite(ctx, s, "s", big.c_str());
    EXPECT_EQ(s->position, 131u);
    EXPECT_EQ(s->length, 256u);
    EXPECT_EQ(MemoryText(s), "\x01" + big);
}

// Everything the writer buffers, writes directly or flushes at close must
// come back from the reader byte for byte, across refills of its buffer.
TEST_F(ScriptStreamTest, WriterAndReaderRoundTrip) {
    std::string path = TempPath("roundtrip.bin");
    // The writer buffers small pieces, so the 1500-byte filler is buffered and the 3000-byte piece
    // is written past the buffer.
    std::string large(3000, 'L');  // at least half the buffer: written directly
    std::string filler(1500, 'f');
    ScriptStream* expected = Open(nullptr, MemoryStream);
    ScriptStream* w = Open(path.c_str(), FileWriterStream);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->name, path.c_str());
    // The same writes go to memory, as the reference, and to the file.
    for (ScriptStream* s : {expected, w}) {
        for (int round = 0; round < 3; ++round) {
            // Each round writes 1+2+4+1500+8 bytes here and 4+3000 bytes plus one decimal digit
            // below, 4520 bytes, so three rounds give 13560.
            ASSERT_EQ(StreamWrite(ctx, s, "cilsd", round, 0xBEEF, 0xCAFEF00Du, filler.c_str(), 2.5),
                      1);
            ASSERT_EQ(
                StreamWrite(ctx, s, "xa", static_cast<uint32_t>(large.size()), large.data(), round),
                1);
        }
    }
    EXPECT_EQ(CloseScriptStream(ctx, w), 1);
    // A second close answers 0.
    EXPECT_EQ(CloseScriptStream(ctx, w), 0);  // already closed

    std::string written = MemoryText(expected);
    // More than three buffers' worth makes the reader refill its buffer several times.
    ASSERT_GT(written.size(), 3 * kStreamFileBufferSize);
    EXPECT_EQ(ReadFile(path), written);

    ScriptStream* r = Open(path.c_str(), FileReaderStream);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Read(r, written.size()), written);
    // Past the end the reader answers 0 for every read.
    EXPECT_EQ(Read(r, 3), std::string(3, '\0'));
    EXPECT_EQ(CloseScriptStream(ctx, r), 1);
    remove(path.c_str());
}

TEST_F(ScriptStreamTest, ExplicitFlushWritesBufferedBytes) {
    std::string path = TempPath("flush.bin");
    ScriptStream* w = Open(path.c_str(), FileWriterStream);
    ASSERT_NE(w, nullptr);
    StreamWrite(ctx, w, "s", "abc");
    // Until flushed, the written bytes stay in the buffer and the file is still empty.
    EXPECT_EQ(ReadFile(path), "");
    EXPECT_EQ(FlushScriptStream(ctx, w), 1);
    EXPECT_EQ(ReadFile(path), "abc");
    EXPECT_EQ(CloseScriptStream(ctx, w), 1);
    remove(path.c_str());
}

// Push-back right after a new piece of the file was read, and at its end.
TEST_F(ScriptStreamTest, ReaderPushBackAcrossPieces) {
    std::string path = TempPath("pieces.bin");
    std::string content;
    for (size_t i = 0; i < 2 * kStreamReadBufferSize + 10; ++i) {
        content += static_cast<char>('a' + i % 26);
    }
    WriteFile(path, content);
    ScriptStream* r = Open(path.c_str(), FileReaderStream);
    ASSERT_NE(r, nullptr);
    // The reads stop one byte before the end of the first piece, so the next two reads straddle a
    // refill.
    std::string read = Read(r, kStreamReadBufferSize - 1);
    int last = StreamGetByte(ctx, r);  // the last byte of the first piece
    int first = StreamGetByte(ctx, r);  // the first of the next piece
    // The two bytes are pushed back in reverse, so reading resumes in file order across the
    // refill.
    ASSERT_EQ(StreamPushBack(ctx, r, first), 1);
    ASSERT_EQ(StreamPushBack(ctx, r, last), 1);
    read += Read(r, content.size() - read.size());
    EXPECT_TRUE(read == content);
    EXPECT_EQ(StreamGetByte(ctx, r), 0);
    CloseScriptStream(ctx, r);
    remove(path.c_str());
}

TEST_F(ScriptStreamTest, ReaderAnswersZeroForNulInFile) {
    std::string path = TempPath("nul.bin");
    // A NUL in the file reads as 0, just as the end does, but reading goes on past it to "b".
    WriteFile(path, std::string("a\0b", 3));
    ScriptStream* r = Open(path.c_str(), FileReaderStream);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Read(r, 4), std::string("a\0b\0", 4));
    CloseScriptStream(ctx, r);
    remove(path.c_str());
}

TEST_F(ScriptStreamTest, RewindByKind) {
    ScriptStream* text = Open("xy", TextSourceStream);
    Read(text, 2);
    StreamPushBack(ctx, text, 'q');
    // Rewinding a text source drops the pushed-back byte and starts again from the first byte.
    EXPECT_EQ(RewindScriptStream(ctx, text), 1);
    EXPECT_EQ(Read(text, 2), "xy");

    std::string path = TempPath("rewind.bin");
    WriteFile(path, "hello");
    ScriptStream* r = Open(path.c_str(), FileReaderStream);
    ASSERT_NE(r, nullptr);
    Read(r, 6);
    // The file reader has read past its end and holds a pushed byte; rewinding clears both.
    StreamPushBack(ctx, r, 'q');
    EXPECT_EQ(RewindScriptStream(ctx, r), 1);
    EXPECT_EQ(Read(r, 5), "hello");
    CloseScriptStream(ctx, r);
    remove(path.c_str());

    ScriptStream* m = Open(nullptr, MemoryStream);
    // A memory stream cannot be rewound, closed or flushed, and a text source cannot be closed;
    // each answers 0.
    EXPECT_EQ(RewindScriptStream(ctx, m), 0);
    EXPECT_EQ(CloseScriptStream(ctx, m), 0);
    EXPECT_EQ(FlushScriptStream(ctx, m), 0);
    EXPECT_EQ(CloseScriptStream(ctx, text), 0);
}

TEST_F(ScriptStreamTest, MissingFileAppendsMessageForReadersOnly) {
    std::string path = TempPath("no/such/dir/file.kls");
    // A reader that cannot open its file appends a message with the path to the error text already
    // there.
    SetErrorText(ctx, "before; ");
    EXPECT_EQ(Open(path.c_str(), FileReaderStream), nullptr);
    EXPECT_EQ(std::string(ctx->errorText), "before; can't open the script file: " + path + "\n");

    SetErrorText(ctx, "untouched");
    // A writer failing to open leaves the error text as it was.
    EXPECT_EQ(Open(path.c_str(), FileWriterStream), nullptr);
    EXPECT_STREQ(ctx->errorText, "untouched");
}

TEST_F(ScriptStreamTest, UnclosedWriterIsFlushedWhenCollected) {
    std::string path = TempPath("dropped.bin");
    ScriptStream* w = Open(path.c_str(), FileWriterStream);
    ASSERT_NE(w, nullptr);
    StreamWrite(ctx, w, "s", "kept");
    // Destroying the context sweeps the unreachable stream.
    DestroyContext(ctx);
    ctx = NewContext(4096, 2, nullptr, 0);
    EXPECT_EQ(ReadFile(path), "kept");
    remove(path.c_str());
}

}  // namespace
}  // namespace kelpo::test
