// Script streams: the four kinds, push-back and the typed write.
#include "compiler/script_stream.h"

#include <cstdlib>
#include <cstring>

#include "runtime/context.h"
#include "runtime/gc.h"
#include "runtime/errors.h"

namespace kelpo {
namespace {

const char kStringStreamName[] = "string";

// These stubs fill the unsupported slots of the operation table; a `NoBytes` read means end of
// input, so write-only kinds read as empty.
int NotSupported(ScriptContext*, ScriptStream*) { return 0; }
int CannotPut(ScriptContext*, ScriptStream*, const void*, size_t) { return 0; }
int NoBytes(ScriptContext*, ScriptStream*) { return 0; }

// ---- Text source ------------------------------------------------------------

int TextGetByte(ScriptContext*, ScriptStream* s) {
    // `length` counts the terminator, so text "ab" (length 3) yields 'a', 'b', 0 and then 0 on
    // every later read.
    if (s->position >= s->length) return 0;
    // The cast yields 128..255 for high bytes instead of negative values, which would be confused
    // with the 0 end marker logic.
    return static_cast<unsigned char>(s->data.text[s->position++]);
}

int TextRewind(ScriptContext*, ScriptStream* s) {
    s->position = 0;
    // Pushed-back bytes belong to the old position and are dropped with it.
    s->pushBack.count = 0;
    return 1;
}

// ---- Memory buffer ----------------------------------------------------------

int MemoryPut(ScriptContext*, ScriptStream* s, const void* bytes, size_t count) {
    // A zero-length put succeeds without allocating, so the buffer may stay null.
    if (count == 0) return 1;
    // The 128-byte margin keeps both `position + count` and the rounding below from overflowing.
    if (count > SIZE_MAX - s->position - 128) return 0;
    size_t needed = s->position + count;
    if (needed > s->length) {
        // The next multiple of 64 bytes, plus 64.
        size_t capacity = (needed + 63) / 64 * 64 + 64;
        void* grown = realloc(s->data.bytes, capacity);
        // On failure the old buffer stays owned by the stream and the caller gets 0 rather than a
        // raise.
        if (grown == nullptr) return 0;
        s->data.bytes = static_cast<unsigned char*>(grown);
        s->length = capacity;
    }
    memcpy(s->data.bytes + s->position, bytes, count);
    s->position = needed;
    return 1;
}

// ---- File reader ------------------------------------------------------------

int ReaderGetByte(ScriptContext*, ScriptStream* s) {
    // A closed reader reads as end of input.
    if (s->data.file == nullptr) return 0;
    if (s->position >= s->length) {
        // The buffer is refilled only when exhausted. A 10-byte file gives n = 10, so
        // `fileBuffer[10]` = 0 and length 11. Each later refill reads 0 bytes and stores a single
        // 0 again.
        size_t n = fread(s->fileBuffer, 1, kStreamReadBufferSize, s->data.file);
        if (n < kStreamReadBufferSize) {
            // A short read: the 0 behind the data reads as end of input.
            s->fileBuffer[n] = 0;
            ++n;
        }
        s->length = n;
        s->position = 0;
    }
    return s->fileBuffer[s->position++];
}

int ReaderRewind(ScriptContext*, ScriptStream* s) {
    if (s->data.file == nullptr) return 0;
    if (fseek(s->data.file, 0, SEEK_SET) != 0) return 0;
    // Zero length forces a refill from the file start on the next read, discarding the stale
    // buffered bytes.
    s->length = 0;
    s->position = 0;
    s->pushBack.count = 0;
    return 1;
}

// ---- File writer ------------------------------------------------------------

int WriterFlush(ScriptContext*, ScriptStream* s) {
    if (s->data.file == nullptr) return 0;
    // `position` counts buffered bytes and is reset before writing, so a failed `fwrite` drops
    // them rather than keeping them for a retry.
    size_t n = s->position;
    s->position = 0;
    if (n == 0) return 1;
    return fwrite(s->fileBuffer, 1, n, s->data.file) == n ? 1 : 0;
}

// The flush operation: the buffered bytes reach the file itself.
int WriterFlushToFile(ScriptContext* context, ScriptStream* s) {
    int ok = WriterFlush(context, s);
    // The buffer is written first; an `fflush` failure also makes the result 0.
    if (s->data.file != nullptr && fflush(s->data.file) != 0) ok = 0;
    return ok;
}

int WriterPut(ScriptContext* context, ScriptStream* s, const void* bytes, size_t count) {
    if (s->data.file == nullptr) return 0;
    // Pieces of 2048 bytes or more go straight to the file, after the buffered bytes so the order
    // is kept.
    if (count >= kStreamFileBufferSize / 2) {
        // A large piece bypasses the buffer, after what is already buffered.
        if (!WriterFlush(context, s)) return 0;
        return fwrite(bytes, 1, count, s->data.file) == count ? 1 : 0;
    }
    // The buffer is flushed only when the piece does not fit: position 3000 plus 1500 exceeds
    // 4096, so it is flushed and the piece copied at 0.
    if (s->position + count > kStreamFileBufferSize && !WriterFlush(context, s)) return 0;
    memcpy(s->fileBuffer + s->position, bytes, count);
    s->position += count;
    return 1;
}

// ---- Closing and finalizing -------------------------------------------------

void FreePushBack(ScriptStream* s) {
    free(s->pushBack.bytes);
    s->pushBack.bytes = nullptr;
    s->pushBack.count = 0;
    s->pushBack.capacity = 0;
}

int FileClose(ScriptContext* context, ScriptStream* s) {
    // An already closed file answers 0, so a second close reports failure.
    if (s->data.file == nullptr) return 0;
    FreePushBack(s);
    int ok = 1;
    // Only writers hold unwritten bytes; `fclose` then flushes the stdio buffer.
    if (s->kind == FileWriterStream) ok = WriterFlush(context, s);
    if (fclose(s->data.file) != 0) ok = 0;
    // A null file marks the stream closed for every later operation.
    s->data.file = nullptr;
    return ok;
}

// Runs when the heap finds the stream unreachable: an unclosed writer still
// gets its buffered bytes written.
void FinalizeStream(ScriptContext* context, void* block) {
    auto* s = static_cast<ScriptStream*>(block);
    // The close path used here ignores the context, so a null one is enough.
    if ((s->kind == FileReaderStream || s->kind == FileWriterStream) && s->data.file != nullptr) {
        FileClose(nullptr, s);
    }
    // Only a memory stream owns `data.bytes`. Text belongs to the caller, and a file pointer was
    // already nulled by `FileClose`.
    if (s->kind == MemoryStream) free(s->data.bytes);
    s->data.bytes = nullptr;
    FreePushBack(s);
    free(s->fileBuffer);
    s->fileBuffer = nullptr;
    // Text and memory streams share the static name; file streams own a heap copy of the path.
    if (s->name != kStringStreamName) free(const_cast<char*>(s->name));
    s->name = nullptr;
}

// Indexed by stream kind; the row order must match the enum values 0 to 3, and the column order
// must match the fields of `ScriptStreamOps`.
const ScriptStreamOps kStreamOps[4] = {
    {NotSupported, TextRewind, TextGetByte, CannotPut, NotSupported},
    {NotSupported, NotSupported, NoBytes, MemoryPut, NotSupported},
    {FileClose, ReaderRewind, ReaderGetByte, CannotPut, NotSupported},
    {FileClose, NotSupported, NoBytes, WriterPut, WriterFlushToFile},
};

void AppendOpenFailure(ScriptContext* context, const char* path) {
    size_t used = strlen(context->errorText);
    // When only room for the terminator is left, nothing is appended; otherwise `snprintf`
    // truncates to fit.
    if (used >= sizeof context->errorText - 1) return;
    snprintf(context->errorText + used, sizeof context->errorText - used,
             "can't open the script file: %s\n", path);
}

// ---- Typed write ------------------------------------------------------------

int PutBigEndian(ScriptContext* context, ScriptStream* s, uint32_t value, int width) {
    unsigned char bytes[4];
    for (int i = 0; i < width; ++i) {
        // Most significant byte first: 0x1234 at width 2 gives 0x12, 0x34.
        bytes[i] = static_cast<unsigned char>(value >> (8 * (width - 1 - i)));
    }
    return s->ops->put(context, s, bytes, static_cast<size_t>(width));
}

int PutText(ScriptContext* context, ScriptStream* s, const char* format, ...) {
    // Wide enough for "%f" of any double (at most 309 digits, a sign and
    // the fraction) and for any i32.
    char text[400];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A truncated or failed format writes nothing and answers 0, rather than writing a partial
    // value.
    if (n < 0 || static_cast<size_t>(n) >= sizeof text) return 0;
    return s->ops->put(context, s, text, static_cast<size_t>(n));
}

int WriteOne(ScriptContext* context, ScriptStream* s, char letter, va_list* args) {
    // OR-ing with 0x20 folds ASCII upper-case letters onto lower case, so 'L' and 'l' behave
    // alike.
    switch (letter | 0x20) {
        case 'a': return PutText(context, s, "%d", static_cast<int32_t>(va_arg(*args, int)));
        case 'b': {
            uint32_t n = va_arg(*args, uint32_t);
            const void* bytes = va_arg(*args, const void*);
            // A null pointer is refused unless the length is 0.
            return n == 0 || bytes != nullptr ? s->ops->put(context, s, bytes, n) : 0;
        }
        case 'c': {
            unsigned char byte = static_cast<unsigned char>(va_arg(*args, int));
            return s->ops->put(context, s, &byte, 1);
        }
        case 'd': {
            double d = va_arg(*args, double);
            // The double's bytes are written in host memory order, not as text.
            return s->ops->put(context, s, &d, sizeof d);
        }
        case 'f': return PutText(context, s, "%f", va_arg(*args, double));
        // The value arrives promoted to int and is cut to its low 16 bits.
        case 'i': return PutBigEndian(context, s, static_cast<uint16_t>(va_arg(*args, int)), 2);
        case 'l': return PutBigEndian(context, s, va_arg(*args, uint32_t), 4);
        case 's': {
            const char* text = va_arg(*args, const char*);
            // A null text writes nothing and counts as success.
            return text == nullptr ? 1 : s->ops->put(context, s, text, strlen(text));
        }
        case 'x': {
            uint32_t n = va_arg(*args, uint32_t);
            const void* bytes = va_arg(*args, const void*);
            if (n != 0 && bytes == nullptr) return 0;
            // The length prefix is written first, so it stays in the stream even if the body then
            // fails.
            return PutBigEndian(context, s, n, 4) && s->ops->put(context, s, bytes, n);
        }
        default:
            // The types of the remaining arguments are unknown: stop here.
            return 0;
    }
}

}  // namespace

ScriptStream* OpenScriptStream(ScriptContext* context, const char* nameOrText, int kind) {
    if (kind < TextSourceStream || kind > FileWriterStream) return nullptr;
    FILE* file = nullptr;
    char* path = nullptr;
    unsigned char* fileBuffer = nullptr;
    if (kind == FileReaderStream || kind == FileWriterStream) {
        if (nameOrText == nullptr) {
            // Only readers record an open failure; a null path is recorded as an empty one.
            if (kind == FileReaderStream) AppendOpenFailure(context, "");
            return nullptr;
        }
        // Binary modes keep bytes untranslated, so positions match file offsets.
        file = fopen(nameOrText, kind == FileReaderStream ? "rb" : "wb");
        if (file == nullptr) {
            if (kind == FileReaderStream) AppendOpenFailure(context, nameOrText);
            return nullptr;
        }
        // One byte more than the buffer: room for the 0 behind a short read.
        size_t bufferSize =
            kind == FileReaderStream ? kStreamReadBufferSize : kStreamFileBufferSize;
        // Writers also get the extra byte, though only readers store the 0 there.
        fileBuffer = static_cast<unsigned char*>(malloc(bufferSize + 1));
        path = static_cast<char*>(malloc(strlen(nameOrText) + 1));
        // Everything acquired so far is released before the out-of-memory raise.
        if (fileBuffer == nullptr || path == nullptr) {
            free(fileBuffer);
            free(path);
            fclose(file);
            SetErrorText(context, "Out of memory");
            RaiseError(context);
        }
        strcpy(path, nameOrText);
    }

    auto* s = static_cast<ScriptStream*>(GcAllocFinalized(context, sizeof(ScriptStream)));
    s->finalizer = FinalizeStream;
    s->kind = kind;
    s->ops = &kStreamOps[kind];
    s->line = 0;
    s->fileBuffer = fileBuffer;
    switch (kind) {
        case TextSourceStream:
            s->data.text = nameOrText != nullptr ? nameOrText : "";
            // Counting the terminator lets the inline fast path also deliver the NUL as a 0 byte.
            s->length = strlen(s->data.text) + 1;
            s->name = kStringStreamName;
            break;
        case MemoryStream:
            s->data.bytes = nullptr;
            s->name = kStringStreamName;
            break;
        case FileReaderStream:
            s->data.file = file;
            s->name = path;
            break;
        case FileWriterStream:
            s->data.file = file;
            // A writer's length is its buffer capacity, not a byte count.
            s->length = kStreamFileBufferSize;
            s->name = path;
            break;
    }
    return s;
}

int CloseScriptStream(ScriptContext* context, ScriptStream* stream) {
    return stream->ops->close(context, stream);
}

int RewindScriptStream(ScriptContext* context, ScriptStream* stream) {
    return stream->ops->rewind(context, stream);
}

int StreamGetByteSlow(ScriptContext* context, ScriptStream* stream) {
    // Pushed-back bytes come out last-in first-out, ahead of the stream's own bytes.
    if (stream->pushBack.count > 0) return stream->pushBack.bytes[--stream->pushBack.count];
    return stream->ops->getByte(context, stream);
}

int StreamPushBackSlow(ScriptContext*, ScriptStream* stream, int byte) {
    auto& stack = stream->pushBack;
    // The stack grows by 32 bytes when full; on failure the stack is unchanged and 0 is returned.
    if (stack.count == stack.capacity) {
        void* grown = realloc(stack.bytes, stack.capacity + kStreamPushBackStep);
        if (grown == nullptr) return 0;
        stack.bytes = static_cast<unsigned char*>(grown);
        stack.capacity += kStreamPushBackStep;
    }
    stack.bytes[stack.count++] = static_cast<unsigned char>(byte);
    return 1;
}

int StreamWriteV(ScriptContext* context, ScriptStream* stream, const char* format, va_list args) {
    va_list cursor;
    // The copy leaves the caller's `va_list` usable. `WriteOne` advances the cursor through a
    // pointer, so each letter consumes its arguments in order.
    va_copy(cursor, args);
    int ok = 1;
    // Writing stops at the first failure, and the arguments of later letters are never read.
    for (const char* f = format; *f != '\0' && ok; ++f) ok = WriteOne(context, stream, *f, &cursor);
    va_end(cursor);
    return ok;
}

int StreamWrite(ScriptContext* context, ScriptStream* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int ok = StreamWriteV(context, stream, format, args);
    va_end(args);
    return ok;
}

int FlushScriptStream(ScriptContext* context, ScriptStream* stream) {
    return stream->ops->flush(context, stream);
}

}  // namespace kelpo
